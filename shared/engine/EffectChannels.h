#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The channels every plug-in of the family runs on: mono or stereo in, the same out. */
struct EffectChannels
{
    static bool isSupported (const juce::AudioProcessor::BusesLayout& layouts);

    /** Silences the output channels that have no input, which the host may hand over
        holding anything. */
    static void clearOutputsWithoutInput (const juce::AudioProcessor& processor,
                                          juce::AudioBuffer<float>& buffer) noexcept;
};
