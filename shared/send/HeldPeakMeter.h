#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The Send's input meter: the largest |sample| of the first two channels, held and then
    falling at 20 dB per second. The fall factor is cached for the last block length.

    [prepareToPlay thread] prepare; [audio thread] update.
*/
class HeldPeakMeter
{
public:
    static constexpr float kFloor = 0.000001f;

    void prepare (double sampleRate) noexcept;

    /** Takes one block and returns the new held value. */
    float update (const juce::AudioBuffer<float>& buffer) noexcept;

    float getHeld () const noexcept { return inputHeld; }
    float getDecayFactor () const noexcept { return decayFactor; }

    /** Largest |sample| of channels 0 and 1; 0 when flagged clear or without channels. */
    static float blockLevel (const juce::AudioBuffer<float>& buffer) noexcept;

private:
    float inputHeld = 0.0f;
    double meterSampleRate = 0.0;
    int decayBlockSize = 0;
    float decayFactor = 1.0f;
};
