#include "SendCompressor.h"

#include <cmath>

namespace
{
constexpr float kDbPerNeper = 8.6858896380650365f;    // 20 / ln(10)
constexpr float kNepersPerDb = -0.11512925464970229f; // -ln(10) / 20
} // namespace

float SendCompressor::thresholdDbFor (float amount) noexcept
{
    return (-0.01f * amount) * 47.0f + (-3.0f);
}

float SendCompressor::onePoleCoefficient (float seconds, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / ((double) seconds * sampleRate)));
}

void SendCompressor::prepare (double sampleRate) noexcept
{
    compSampleRate = sampleRate;
    meanSquare = 0.0f;
    compGainReductionDb = 0.0f;
}

void SendCompressor::process (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept
{
    compThresholdDb = thresholdDbFor (settings.thresholdAmount);
    compRatio = settings.limit ? kLimitRatio : kRatio;
    compKneeDb = kKneeDb;

    // Both only change with the makeup setting or the rate, and cost more than a small block.
    if (!(settings.makeupDb == makeupDbUsed))
    {
        makeupDbUsed = settings.makeupDb;
        compMakeupGain = settings.makeupDb > -100.0f ? std::pow (10.0f, settings.makeupDb * 0.05f) : 0.0f;
    }

    if (!(compSampleRate == coefficientRate))
    {
        coefficientRate = compSampleRate;
        detectorCoeff = onePoleCoefficient (0.03f, compSampleRate);
        attackCoeff = onePoleCoefficient (0.01f, compSampleRate);
        releaseFastCoeff = onePoleCoefficient (0.1f, compSampleRate);
        releaseSlowCoeff = onePoleCoefficient (0.4f, compSampleRate);
    }

    const int numChannels = buffer.getNumChannels ();
    const int numSamples = buffer.getNumSamples ();
    if (numChannels < 1 || numSamples < 1)
    {
        if (numChannels > 0)
            buffer.getWritePointer (0); // marks the buffer as not clear
        return;
    }

    float* const* channels = buffer.getArrayOfWritePointers (); // also marks it as not clear
    for (int start = 0; start < numSamples; start += kChunkSize)
        processChunk (channels, numChannels, start, std::min (kChunkSize, numSamples - start));
}

void SendCompressor::processChunk (float* const* channels, int numChannels, int start, int n) noexcept
{
    float* v = scratch.data ();

    // 1. Detector: smoothed square of the signed channel mean (serial).
    {
        const float count = (float) numChannels;
        float ms = meanSquare;
        const float dc = detectorCoeff;
        for (int i = 0; i < n; ++i)
        {
            float sum = channels[0][start + i];
            for (int ch = 1; ch < numChannels; ++ch)
                sum += channels[ch][start + i];
            const float x = sum / count;
            ms = ms + dc * (x * x - ms);
            v[i] = ms;
        }
        meanSquare = ms;
    }

    // 2. Level in dB and the static curve's target reduction (independent per sample).
    {
        const float slope = 1.0f - 1.0f / compRatio;
        const float threshold = compThresholdDb;
        for (int i = 0; i < n; ++i)
        {
            const float rms = std::sqrt (v[i] + 0.000000000001f) + 0.000000001f;
            // 20 log10(x) through the natural logarithm, which the C library computes
            // several times faster; the two agree to within float rounding.
            const float level = rms > 0.0f ? std::max (kDbPerNeper * std::log (rms), -100.0f) : -100.0f;
            v[i] = targetReductionDb (level - threshold, slope);
        }
    }

    // 3. Attack or blended release towards the target (serial).
    {
        const float attack = attackCoeff, fast = releaseFastCoeff, span = releaseSlowCoeff - releaseFastCoeff;
        float gr = compGainReductionDb;
        for (int i = 0; i < n; ++i)
        {
            const float t = v[i];
            // Both coefficients, then a select: on a noisy signal the direction is a coin toss,
            // which a branch would keep guessing wrong. A product by 1/6 keeps the divider off
            // this serial chain.
            const float release = fast + span * std::min ((gr - t) * (1.0f / 6.0f), 1.0f);
            const float coeff = t > gr ? attack : release;
            gr = gr + (t - gr) * coeff;
            v[i] = gr;
        }
        compGainReductionDb = gr;
    }

    // 4. One gain for every channel.
    {
        const float makeup = compMakeupGain;
        for (int i = 0; i < n; ++i)
            v[i] = (v[i] < 100.0f ? std::exp (kNepersPerDb * v[i]) : 0.0f) * makeup; // 10^(-dB/20)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = channels[ch] + start;
            for (int i = 0; i < n; ++i)
                x[i] *= v[i];
        }
    }
}
