#include "SendIIEdition.h"

// The wrappers' factory entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    return new QuorrinSendAudioProcessor (send2::edition ());
}
