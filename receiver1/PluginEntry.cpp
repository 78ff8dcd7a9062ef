#include "Lv2ParameterPorts.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "Receiver1Edition.h"

// The wrappers' factory entry point; an LV2 instance takes the processor made for it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    return Lv2ParameterPorts::noteCreated (new QuorrinReceiverAudioProcessor (receiver1::edition ()));
}
