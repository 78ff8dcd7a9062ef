/*
 * Checks the compressor from its static curve up to whole blocks of audio. The first tests call
 * the static functions directly, the next ones feed signals whose reduction can be worked out by
 * hand, and the noise test compares process() with CompressorModel block by block. Several tests
 * read or set meanSquare and compGainReductionDb directly, because these two values are the state
 * that carries over between calls.
 */
#include "SendCompressor.h"
#include "CompressorModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using send_test::CompressorModel;

// A constant signal has a steady mean square, so the detector settles without ripple and the
// expected reduction is exact.
juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

float slopeFor (bool limit)
{
    return 1.0f - 1.0f / (limit ? 10.0f : 2.618f);
}
} // namespace

TEST (SendCompressor, ThresholdAmountMapsToDecibels)
{
    const struct
    {
        float amount, db;
    } rows[] = {{0.0f, -3.0f}, {40.0f, -21.8f}, {100.0f, -50.0f}, {50.0f, -26.5f}};
    for (auto r : rows)
        EXPECT_NEAR (SendCompressor::thresholdDbFor (r.amount), r.db, 1e-5f) << r.amount;
}

// The knee spans 4 dB on either side of the threshold. At the threshold itself the curve gives s *
// 4 * 4 / 16 = s, and from +4 dB on it is the straight line over * s.
TEST (SendCompressor, StaticCurveIsContinuousThroughTheKnee)
{
    for (bool limit : {false, true})
    {
        const float s = slopeFor (limit);
        const struct
        {
            float over, want;
        } rows[] = {{-10.0f, 0.0f},    {-4.0f, 0.0f},    {-3.999f, s * 0.001f * 0.001f / 16.0f},
                    {0.0f, s},         {4.0f, 4.0f * s}, {4.001f, 4.001f * s},
                    {10.0f, 10.0f * s}};
        for (auto r : rows)
            EXPECT_NEAR (SendCompressor::targetReductionDb (r.over, s), r.want, 1e-5f) << r.over;
        // No jump at either knee edge.
        EXPECT_NEAR (SendCompressor::targetReductionDb (4.0f, s),
                     SendCompressor::targetReductionDb (4.0001f, s), 1e-3f);
        EXPECT_NEAR (SendCompressor::targetReductionDb (-4.0f, s),
                     SendCompressor::targetReductionDb (-3.9999f, s), 1e-6f);
    }
}

TEST (SendCompressor, SettlesAtTheStaticCurveTenDecibelsOverTheThreshold)
{
    const struct
    {
        bool limit;
        float want;
    } rows[] = {{false, 10.0f * (1.0f - 1.0f / 2.618f)}, {true, 9.0f}};
    for (auto r : rows)
    {
        SendCompressor comp;
        comp.prepare (48000.0);
        // Amount 40 puts the threshold at -21.8 dB, so the input sits at -11.8 dB, well past the
        // knee.
        const float level = std::pow (10.0f, (SendCompressor::thresholdDbFor (40.0f) + 10.0f) / 20.0f);
        // The run lasts over a hundred times the 30 ms detector time, so what is left is the
        // static curve alone.
        for (int block = 0; block < 300; ++block) // 3.2 s
        {
            auto b = constant (2, 512, level);
            comp.process (b, {40.0f, r.limit, 0.0f});
            if (block == 299) // the output carries the reduction
            {
                // Makeup is 0 dB here, so output over input shows the reduction and nothing else.
                EXPECT_NEAR (juce::Decibels::gainToDecibels (b.getSample (0, 511) / level), -r.want, 0.01f);
            }
        }
        EXPECT_NEAR (comp.compGainReductionDb, r.want, 0.01f);
    }
    EXPECT_NEAR (10.0f * (1.0f - 1.0f / 2.618f), 6.18f, 0.005f);
}

// The detector listens to the mean of the channels, which is zero for v and -v. Even the lowest
// threshold with limiting on then asks for no reduction.
TEST (SendCompressor, OppositePhaseChannelsAreNotCompressedAndMakeupStillApplies)
{
    SendCompressor comp;
    comp.prepare (48000.0);
    juce::AudioBuffer<float> b (2, 4800);
    for (int i = 0; i < 4800; ++i)
    {
        const float v = 0.9f * std::sin (0.05f * (float) i);
        b.setSample (0, i, v);
        b.setSample (1, i, -v);
    }
    // process() overwrites its buffer, so the input is copied first for the comparison.
    juce::AudioBuffer<float> original (b);
    comp.process (b, {100.0f, true, 6.0f});
    EXPECT_EQ (comp.compGainReductionDb, 0.0f);
    // 6 dB is 10^(6 * 0.05) = 10^0.3, about 1.995.
    const float makeup = std::pow (10.0f, 0.3f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            ASSERT_FLOAT_EQ (b.getSample (ch, i), original.getSample (ch, i) * makeup);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (makeup), 6.0f, 1e-4f);
}

TEST (SendCompressor, ReleaseBlendsFromFastToSlowByDistanceToTarget)
{
    // A silent sample has target 0; what the reduction falls by shows the coefficient used.
    const float fast = SendCompressor::onePoleCoefficient (0.1f, 48000.0);
    const float slow = SendCompressor::onePoleCoefficient (0.4f, 48000.0);
    // The blend is the distance to the target divided by 6 dB and limited to 1: from 3 dB it is
    // 0.5, from 0.6 dB it is 0.1, and 9 dB gives the same slow rate as 6 dB.
    const struct
    {
        float from, coefficient;
    } rows[] = {
        {9.0f, slow}, {6.0f, slow}, {3.0f, fast + (slow - fast) * 0.5f}, {0.6f, fast + (slow - fast) * 0.1f}};
    for (auto r : rows)
    {
        SendCompressor comp;
        comp.prepare (48000.0);
        // Sets the reduction by hand after prepare(), which would otherwise reset it to 0.
        comp.compGainReductionDb = r.from;
        auto b = constant (1, 1, 0.0f);
        comp.process (b, {40.0f, false, 0.0f});
        EXPECT_FLOAT_EQ (comp.compGainReductionDb, r.from - r.from * r.coefficient) << r.from;
    }
    EXPECT_GT (fast, slow); // 100 ms is the quicker of the two

    // Attack: a reduction below its target rises at the 10 ms rate.
    SendCompressor comp;
    comp.prepare (48000.0);
    // An input of 1 keeps a mean square of 1 where it is, so the level is 0 dB and the target is
    // 21.8 * 0.618, about 13.5 dB.
    comp.meanSquare = 1.0f; // 0 dBFS, 21.8 dB over the default threshold
    auto b = constant (1, 1, 1.0f);
    comp.process (b, {40.0f, false, 0.0f});
    const float t = (0.0f - SendCompressor::thresholdDbFor (40.0f)) * slopeFor (false);
    EXPECT_NEAR (comp.compGainReductionDb, t * SendCompressor::onePoleCoefficient (0.01f, 48000.0), 1e-4f);
}

TEST (SendCompressor, ChunkedFormMatchesTheSampleBySampleReference)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int channels : {1, 2, 3})
        for (int blockSize : {1, 7, 64, 256, 300, 1031})
        {
            SendCompressor comp;
            CompressorModel ref;
            comp.prepare (48000.0);
            ref.rate = 48000.0;
            for (int block = 0; block < 20; ++block)
            {
                // Bursts and silence so that attack, both releases and the knee all occur.
                const float level = (block / 3) % 2 == 0 ? 0.8f : 0.01f;
                juce::AudioBuffer<float> a (channels, blockSize);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        a.setSample (ch, i, level * noise (rng));
                // Copied before either version runs, since both work in place and must get the
                // same input.
                juce::AudioBuffer<float> b (a);
                // Settings change with every block: block 5, for example, has amount 25, limiting
                // on and 2 dB of makeup.
                const SendCompressor::Settings s{block * 5.0f, block % 4 == 1, block % 3 * 2.0f - 2.0f};
                comp.process (a, s);
                ref.process (b, s.thresholdAmount, s.limit, s.makeupDb);
                // The tolerance has a fixed part for reductions near 0 and a part that grows with
                // the value, as float rounding does.
                ASSERT_NEAR (comp.compGainReductionDb, ref.gr, 2e-5f + 2e-6f * ref.gr);
                ASSERT_NEAR (comp.meanSquare, ref.meanSquare, 1e-6f * ref.meanSquare);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i),
                                     2e-6f * std::abs (b.getSample (ch, i)) + 1e-9f)
                            << channels << " ch, block " << blockSize << ", sample " << i;
            }
        }
}

TEST (SendCompressor, UsesTheDefaultRateBeforePreparationAndLeavesStateAloneOnEmptyBuffers)
{
    SendCompressor comp;
    auto one = constant (1, 1, 0.5f);
    comp.process (one, {});
    // Without prepare() the 30 ms detector coefficient must already be the one for 44100 Hz.
    EXPECT_FLOAT_EQ (comp.detectorCoeff, (float) (1.0 - std::exp (-1.0 / (0.03 * 44100.0))));
    const float ms = comp.meanSquare, gr = comp.compGainReductionDb;
    EXPECT_GT (ms, 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    comp.process (empty, {});
    // No channels is a separate case from no samples: a mean over zero channels would divide by
    // zero and spoil the state for later blocks.
    juce::AudioBuffer<float> none (0, 16);
    comp.process (none, {});
    EXPECT_EQ (comp.meanSquare, ms);
    EXPECT_EQ (comp.compGainReductionDb, gr);

    // Preparing again starts from silence, so nothing of the earlier signal is left.
    comp.prepare (96000.0);
    EXPECT_EQ (comp.meanSquare, 0.0f);
    EXPECT_EQ (comp.compGainReductionDb, 0.0f);
}
