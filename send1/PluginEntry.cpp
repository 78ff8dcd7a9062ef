#include "SendFirstEdition.h"

// The wrappers' factory entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    return new QuorrinSendAudioProcessor (send1::edition ());
}
