/*
 * Checks the lookahead delay line sample by sample, and the arithmetic that turns the lookahead
 * choice into milliseconds and samples. The delay test pushes a known signal through one line in
 * blocks of changing length and compares each output sample with the input computed for an earlier
 * time. The remaining tests are tables of inputs and expected results, chosen around the caps, the
 * fallbacks and values that are not finite.
 */
#include "LookaheadChoices.h"
#include "LookaheadDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>

struct DelayRow
{
    // In samples; the ring behind it has one slot more.
    int delay;
    // Run through three times without a new prepare, so the ring position carries over from block
    // to block.
    std::vector<int> blockSizes;
    int bufferChannels;
    // How many channels, counted from channel 0, process is asked to delay; it delays two at the
    // most.
    int delayedChannels;
};

class DelayLine : public ::testing::TestWithParam<DelayRow>
{
};

TEST_P (DelayLine, EveryDelayedChannelIsTheInputExactlyLSamplesLate)
{
    const auto row = GetParam();
    LookaheadDelayLine line;
    line.prepare (row.delay);
    EXPECT_EQ (line.getDelaySamples(), row.delay);

    // Each value tells its time and channel: the + 1 keeps the signal off zero, so a zero can only
    // be the initial silence, and the 0.25 shows up swapped channels. The values stay small enough
    // for a float to hold them exactly, which allows the exact comparison below.
    auto input = [] (int ch, std::int64_t t) { return (float) (t + 1) + 0.25f * (float) ch; };

    std::int64_t t0 = 0;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int n : row.blockSizes)
        {
            juce::AudioBuffer<float> block (row.bufferChannels, n);
            for (int ch = 0; ch < row.bufferChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, input (ch, t0 + i));

            // Works in place, so the expected values are computed again from input () and not read
            // from the block.
            line.process (block, row.delayedChannels);

            for (int ch = 0; ch < row.bufferChannels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const std::int64_t t = t0 + i;
                    const bool delayed = ch < std::min (row.delayedChannels, 2);
                    // The first row.delay samples are silence: with a delay of 7, t = 6 gives 0
                    // and t = 7 gives the input of t = 0.
                    const float expected =
                        ! delayed ? input (ch, t) : (t < row.delay ? 0.0f : input (ch, t - row.delay));
                    ASSERT_EQ (block.getSample (ch, i), expected) << "ch " << ch << " t " << t;
                }
            t0 += n;
            // The position moves once per sample, not once per channel, and wraps at delay + 1.
            // With a delay of 7, blocks of 3 and 64 leave it at 67 % 8 = 3.
            EXPECT_EQ (line.getWritePosition(), (int) (t0 % (row.delay + 1)));
        }
}

INSTANTIATE_TEST_SUITE_P (
    Rows, DelayLine,
    ::testing::Values (DelayRow {0, {64, 7}, 2, 2},                  // no delay: untouched
                       DelayRow {1, {64, 1, 3}, 2, 2},               // one sample
                       DelayRow {7, {3, 64, 8, 7, 1}, 2, 2},         // blocks around the ring length
                       DelayRow {4800, {512, 64, 4801, 9999}, 2, 2}, // large, and blocks longer than the ring
                       DelayRow {5, {64, 13}, 1, 1},                 // mono
                       DelayRow {5, {64}, 2, 1},                     // mono input in a stereo buffer
                       DelayRow {5, {64, 17}, 3, 3})); // only the first two channels are delayed

TEST (DelayLine, PrepareClearsTheRingAndRestartsTheIndex)
{
    LookaheadDelayLine line;
    line.prepare (4);
    juce::AudioBuffer<float> block (2, 7);
    for (int i = 0; i < 7; ++i)
        block.setSample (0, i, 1.0f);
    line.process (block, 2);
    // Seven samples in a ring of five slots leave the position at 2, so the zero after the second
    // prepare is a real reset.
    ASSERT_NE (line.getWritePosition(), 0);

    line.prepare (4);
    EXPECT_EQ (line.getWritePosition(), 0);
    // With silent input, any sample that is not zero could only be a leftover from the ring.
    block.clear();
    line.process (block, 2);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (block.getSample (0, i), 0.0f);
}

TEST (LookaheadChoices, DelayLengthIsCappedAt240BlocksAndNeverNegative)
{
    // The cap is 240 times the largest block: 100 ms at 48 kHz is 4800 samples, but blocks of 16
    // allow only 3840. A block size below 1 counts as 1, which gives 240, and a rate of zero or
    // less gives no delay.
    struct Row
    {
        int ms;
        double rate;
        int maxBlock;
        int expected;
    } rows[] = {
        {100, 48000, 512, 4800}, {100, 48000, 16, 3840}, {1000, 48000, 0, 240},  {1000, 48000, 1, 240},
        {1000, 48000, -5, 240},  {0, 48000, 512, 0},     {50, 44100, 512, 2205}, {1000, 96000, 512, 96000},
        {200, -48000, 512, 0},   {500, 0, 512, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ (LookaheadChoices::delaySamplesFor (r.ms, r.rate, r.maxBlock), r.expected)
            << r.ms << " ms at " << r.rate << ", block " << r.maxBlock;
}

TEST (LookaheadChoices, AnnouncedLatencyIsUncappedWithA48kFallback)
{
    // A rate of zero or less is read as 48 kHz here, so 200 ms gives 9600, where delaySamplesFor
    // would return 0.
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (200, 0.0), 9600);
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (200, -1.0), 9600);
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (200, 44100.0), 8820);
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (1000, 96000.0), 96000);
    EXPECT_EQ (LookaheadChoices::samplesFor (50, 44100.5), 2205); // llround of 2205.025
}

TEST (LookaheadChoices, IndexIsRoundedAndClamped)
{
    // Finite values are clamped to 0..5 however large they are, but NaN and infinity go to index
    // 0, so infinity does not end at 5 as 1.0e9 does.
    const std::pair<float, int> rows[] = {
        {0.0f, 0},
        {2.4f, 2},
        {2.6f, 3},
        {5.0f, 5},
        {7.0f, 5},
        {-3.0f, 0},
        {1.0e9f, 5},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (auto [value, index] : rows)
        EXPECT_EQ (LookaheadChoices::indexForValue (value), index) << value;

    const int table[] = {0, 50, 100, 200, 500, 1000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (LookaheadChoices::msForIndex (i), table[i]);
    // Indices beyond the table take its nearest end, and a missing parameter counts as index 0,
    // which is 0 ms.
    EXPECT_EQ (LookaheadChoices::msForIndex (9), 1000);
    EXPECT_EQ (LookaheadChoices::msForIndex (-1), 0);
    EXPECT_EQ (LookaheadChoices::indexOf (nullptr), 0);
}
