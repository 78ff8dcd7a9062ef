/*
 * Checks the peak meter through the values update() returns and the decay factor it exposes. A
 * louder block raises the held value at once; otherwise it falls by a factor that depends on block
 * length and sample rate.
 */
#include "HeldPeakMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> block (int n, float peak, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, n);
    b.clear ();
    // One negative sample in the last channel: the meter has to use magnitudes and look beyond
    // channel 0 to find it.
    if (peak > 0.0f)
        b.setSample (channels - 1, n / 2, -peak);
    return b;
}
} // namespace

TEST (HeldPeakMeter, HoldsThePeakThenFallsTwentyDecibelsPerSecond)
{
    HeldPeakMeter meter;
    meter.prepare (48000.0);
    EXPECT_EQ (meter.update (block (480, 0.5f)), 0.5f);

    float held = 0.5f;
    for (int i = 0; i < 100; ++i) // one second of silence in 10 ms blocks
        held = meter.update (block (480, 0.0f));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (held / 0.5f), -20.0f, 0.01f);

    // A louder block lifts it at once.
    EXPECT_EQ (meter.update (block (480, 0.8f)), 0.8f);
}

TEST (HeldPeakMeter, AlternatingBlockLengthsRecomputeTheFactorAndStillFallAtTheSameRate)
{
    HeldPeakMeter meter;
    meter.prepare (48000.0);
    meter.update (block (64, 1.0f));
    int samples = 0;
    float held = 1.0f;
    // The loop ends after 47808 samples, so the expected total fall is scaled to -19.92 dB.
    for (int i = 0; samples < 48000 - 576; ++i)
    {
        const int n = i % 2 == 0 ? 64 : 512;
        held = meter.update (block (n, 0.0f));
        samples += n;
        // The fall in decibels over n samples, turned into a gain: 512 samples give -0.213 dB, a
        // factor of about 0.9757.
        const double expected = std::pow (10.0, -20.0 * n / 48000.0 / 20.0);
        ASSERT_NEAR (meter.getDecayFactor (), expected, 1e-7) << "block " << i;
    }
    EXPECT_NEAR (juce::Decibels::gainToDecibels (held), -20.0f * samples / 48000.0f, 0.01f);
}

TEST (HeldPeakMeter, SteadyLevelFallsOneFactorThenRisesAndTinyValuesSnapToZero)
{
    HeldPeakMeter meter;
    meter.prepare (48000.0);
    meter.update (block (512, 0.5f));
    const float once = meter.update (block (512, 0.5f)); // equal: not above, so it falls
    EXPECT_FLOAT_EQ (once, 0.5f * meter.getDecayFactor ());
    // The held value has just dropped below 0.5, so the same block is now louder and lifts it
    // back.
    EXPECT_EQ (meter.update (block (512, 0.5f)), 0.5f);

    HeldPeakMeter tiny;
    tiny.prepare (48000.0);
    // One 512-sample step takes this to about 9.85e-7, which must read as exactly 0.
    tiny.update (block (512, 1.01e-6f));
    EXPECT_EQ (tiny.update (block (512, 0.0f)), 0.0f);

    // Without a rate it holds.
    HeldPeakMeter noRate;
    noRate.prepare (0.0);
    noRate.update (block (512, 0.3f));
    EXPECT_EQ (noRate.update (block (512, 0.0f)), 0.3f);

    // Only the first two channels count.
    juce::AudioBuffer<float> three (3, 16);
    three.clear ();
    three.setSample (2, 0, 1.0f);
    EXPECT_EQ (HeldPeakMeter::blockLevel (three), 0.0f);
}
