#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The two parameters both Send editions have, "bus" and "gate", first in the order hosts
    list them. They are created with the layout and held as references, so neither can be
    missing; the processor owns them.

    [message thread] construction; the parameters themselves are read on any thread. */
struct SendParameters
{
    static constexpr int kNumParameters = 2;
    static constexpr int kNumBuses = 4;
    static constexpr const char* kStateType = "Parameters";

    /** Adds the two to the layout. The editions differ only in the bus choice's items:
        itemPrefix followed by the digits 1 to 4. */
    SendParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                    const juce::String& itemPrefix);

    /** An ID with the version hint every Send parameter carries. */
    static juce::ParameterID idOf (const char* id);

    juce::AudioParameterChoice& bus;
    juce::AudioParameterFloat& gate;
};
