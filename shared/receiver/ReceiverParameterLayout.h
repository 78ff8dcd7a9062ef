#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The thirteen host-automatable parameters of Receiver II, in the order hosts list them;
    the first eight are those of both editions. [message thread] */
class ReceiverParameterLayout
{
public:
    static constexpr int kNumParameters = 13;

    /** Skews that put 12 dB in the middle of the depth range and 1.0 in the middle of the width range. */
    static constexpr float kCarveDepthSkew = 0.6309297680854797f;
    static constexpr float kCarveWidthSkew = 0.3640024960041046f;

    static constexpr int kNumSharedParameters = 8;

    static juce::AudioProcessorValueTreeState::ParameterLayout create();

    /** The eight parameters both editions have, from "receiver" to "lookahead"; the editions
        differ only in the receiver choice's item texts. */
    static void addShared (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::StringArray& receiverItems);
};
