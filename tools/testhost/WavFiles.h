#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** 32-bit float WAV files at the scene rate, for the demo's outputs and the exchange
    between test processes. [any thread] */
struct WavFiles
{
    static bool write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

    /** Reads a whole file; an empty buffer when it cannot. */
    static juce::AudioBuffer<float> read (const juce::File& file, double* sampleRate = nullptr);
};
