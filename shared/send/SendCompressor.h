#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

/** The channel strip's compressor: an RMS detector on the signed mean of the channels,
    a soft knee, a fixed 10 ms attack and a release that blends from 100 ms to 400 ms as
    the reduction has further to fall. One gain is applied to every channel.

    The per-sample work is split into a serial detector pass, a vectorisable pass for the
    level and the static curve, a serial smoothing pass and a vectorisable gain pass, over
    chunks of kChunkSize samples held in fixed member arrays (no allocation). Decibels are
    taken through the natural logarithm and exponential, which agree with log10 and powers
    of ten to within float rounding and cost less.

    [audio thread] everything; prepare runs in prepareToPlay.
*/
class SendCompressor
{
public:
    static constexpr float kKneeDb = 8.0f;
    static constexpr float kRatio = 2.618f;
    static constexpr float kLimitRatio = 10.0f;
    static constexpr int kChunkSize = 256;

    /** The user-facing settings read once per block. */
    struct Settings
    {
        float thresholdAmount = 40.0f; // 0..100, mapped to -3..-50 dB
        bool limit = false;
        float makeupDb = 0.0f;
    };

    SendCompressor () = default;

    /** Takes the host rate and clears the detector and the reduction. */
    void prepare (double sampleRate) noexcept;

    /** Compresses the buffer in place; marks it as not clear. */
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept;

    /** The threshold in dB for a 0..100 amount. */
    static float thresholdDbFor (float amount) noexcept;

    /** The target reduction (dB, 0 or more) of the static curve for a level over the threshold. */
    static float targetReductionDb (float overDb, float slope) noexcept
    {
        if (overDb > kKneeDb / 2.0f)
            return overDb * slope;
        if (overDb > -kKneeDb / 2.0f)
        {
            const float x = overDb + kKneeDb / 2.0f;
            return slope * x * x / (2.0f * kKneeDb);
        }
        return 0.0f;
    }

    /** 1 - exp(-1 / (T * rate)), computed in double precision. */
    static float onePoleCoefficient (float seconds, double sampleRate) noexcept;

    double compSampleRate = 44100.0;
    float compThresholdDb = 0.0f;
    float compRatio = kRatio;
    float compKneeDb = kKneeDb;
    float compMakeupGain = 1.0f;
    float detectorCoeff = 0.0f;
    float attackCoeff = 0.0f;
    float releaseFastCoeff = 0.0f;
    float releaseSlowCoeff = 0.0f;
    float meanSquare = 0.0f;
    float compGainReductionDb = 0.0f;

private:
    float makeupDbUsed = std::numeric_limits<float>::quiet_NaN (); // compMakeupGain is for this setting
    double coefficientRate = 0.0; // the one-pole coefficients are for this rate

    void processChunk (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    alignas (32) std::array<float, kChunkSize> scratch{};
};
