#include "QuorrinReceiverAudioProcessor.h"

// The wrappers' factory entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    return new QuorrinReceiverAudioProcessor (ReceiverEdition::receiverI ());
}
