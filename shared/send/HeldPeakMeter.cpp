/*
 * Each update jumps straight to a block peak above the held value; otherwise the held value falls
 * by a factor matched to the block's length. Until prepare supplies a rate above 0, it can rise
 * but not fall.
 */
#include "HeldPeakMeter.h"

#include <cmath>

void HeldPeakMeter::prepare (double sampleRate) noexcept
{
    inputHeld = 0.0f;
    meterSampleRate = sampleRate;
    // No block that decays has length 0, so the next one recomputes the factor for the new rate.
    decayBlockSize = 0;
    decayFactor = 1.0f;
}

float HeldPeakMeter::blockLevel (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels (), 2);
    const int n = buffer.getNumSamples ();
    if (buffer.hasBeenCleared () || numChannels < 1 || n < 1)
        return 0.0f;

    float level = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch), n);
        level = std::max ({level, std::abs (range.getStart ()), std::abs (range.getEnd ())});
    }
    return level;
}

float HeldPeakMeter::update (const juce::AudioBuffer<float>& buffer) noexcept
{
    const float level = blockLevel (buffer);
    const int n = buffer.getNumSamples ();

    if (level > inputHeld)
    {
        inputHeld = level;
    }
    else if (n > 0 && meterSampleRate > 0.0)
    {
        if (n != decayBlockSize)
        {
            decayBlockSize = n;
            // 480 samples at 48000 Hz give -0.2 dB, a factor of about 0.977.
            decayFactor = (float) std::pow (10.0, (-20.0 * n / meterSampleRate) / 20.0);
        }
        inputHeld *= decayFactor;
        // Multiplying alone would only creep towards silence; below -120 dB this ends it at
        // exactly 0.
        if (inputHeld < kFloor)
            inputHeld = 0.0f;
    }
    return inputHeld;
}
