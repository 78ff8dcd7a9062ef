/*
 * Reduces an audio block to two peaks and decides whether they are published. apply() turns the
 * gate into a linear threshold, asks isGated(), and returns either zeros or the peaks it was
 * given, so both channels pass or are masked together.
 */
#include "SendGate.h"

#include <cmath>

namespace
{
float channelPeak (const float* data, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
    return std::max (std::abs (range.getStart ()), std::abs (range.getEnd ()));
}
} // namespace

SendGate::Peaks SendGate::measure (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels ();
    const int numSamples = buffer.getNumSamples ();
    if (buffer.hasBeenCleared () || numChannels < 1 || numSamples < 1)
        return {};

    Peaks p;
    p.peak0 = channelPeak (buffer.getReadPointer (0), numSamples);
    if (numChannels >= 2)
        p.peak1 = channelPeak (buffer.getReadPointer (1), numSamples);
    return p;
}

float SendGate::thresholdFor (float gateDb) noexcept
{
    // The strict comparison makes exactly -60 dB the off position; a gate of -20 dB gives 10^-1 =
    // 0.1.
    return gateDb > kGateOffDb ? std::pow (10.0f, gateDb * 0.05f) : 0.0f;
}

bool SendGate::isGated (Peaks peaks, float threshold) noexcept
{
    const float m = std::max ({peaks.peak0, peaks.peak1, 0.0f});
    // Equality counts as gated, so with the gate off (threshold 0) only silence is masked.
    return m <= threshold;
}

SendGate::Peaks SendGate::apply (Peaks peaks, float gateDb, bool sendBypass) noexcept
{
    if (sendBypass || isGated (peaks, thresholdFor (gateDb)))
        return {};
    return peaks;
}
