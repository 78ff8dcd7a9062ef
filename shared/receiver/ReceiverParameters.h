#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The eight parameters both Receiver editions have, from "receiver" to "lookahead", in the
    order hosts list them. They are created with the layout and held as references, so none
    can be missing; the processor owns them.

    [message thread] construction; the parameters themselves are read on any thread. */
struct ReceiverParameters
{
    static constexpr int kNumParameters = 8;

    /** Adds the eight to the layout. The editions differ only in the receiver choice's items:
        itemPrefix followed by the digits 1 to 4. */
    ReceiverParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::String& itemPrefix);

    /** An ID with the version hint every Receiver parameter carries. */
    static juce::ParameterID idOf (const char* id);

    juce::AudioParameterChoice& receiver;
    juce::AudioParameterBool& syncEnabled;
    juce::AudioParameterFloat& attack;
    juce::AudioParameterFloat& release;
    juce::AudioParameterFloat& amount;
    juce::AudioParameterFloat& threshold;
    juce::AudioParameterBool& bypass;
    juce::AudioParameterChoice& lookahead;
};
