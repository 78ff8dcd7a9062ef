/*
 * Feeds the delay line ramps whose values encode the sample's time, so that a misplaced sample
 * shows up as a wrong number, and checks the latency rules against tables. Consecutive blocks go
 * through one prepared line, because its write position, history and crossfade carry over from
 * block to block. The switching tests request a new delay between blocks and expect the old delay,
 * then the blend, then the new delay. The LookaheadChoices tests at the end call pure functions
 * and need no set-up.
 */
#include "LookaheadChoices.h"
#include "LookaheadDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>

struct DelayRow
{
    int delay;
    // Played in this order three times through the same line, so the later rounds start at other
    // ring positions.
    std::vector<int> blockSizes;
    int bufferChannels;
    // Passed to process as numChannels, which limits it to 2; with 3, channel 2 must come out
    // unchanged.
    int delayedChannels;
};

class DelayLine : public ::testing::TestWithParam<DelayRow>
{
};

TEST_P (DelayLine, EveryDelayedChannelIsTheInputExactlyLSamplesLate)
{
    const auto row = GetParam ();
    LookaheadDelayLine line;
    // With the room equal to the delay the ring has delay + 1 cells, the tightest fit, so process
    // works in runs of a single sample (ringLength - delay = 1).
    line.prepare (row.delay, row.delay, 1);
    EXPECT_EQ (line.getDelaySamples (), row.delay);

    // Starting at 1 tells the first sample from the zeros of a cleared ring, and the quarter per
    // channel reveals swapped channels. The values are small enough to be exact in a float, which
    // allows the comparison with ASSERT_EQ.
    auto input = [] (int ch, std::int64_t t) { return (float) (t + 1) + 0.25f * (float) ch; };

    std::int64_t t0 = 0;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int n : row.blockSizes)
        {
            juce::AudioBuffer<float> block (row.bufferChannels, n);
            for (int ch = 0; ch < row.bufferChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, input (ch, t0 + i));

            line.process (block, row.delayedChannels);

            for (int ch = 0; ch < row.bufferChannels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const std::int64_t t = t0 + i;
                    const bool delayed = ch < std::min (row.delayedChannels, 2);
                    const float expected =
                        !delayed ? input (ch, t) : (t < row.delay ? 0.0f : input (ch, t - row.delay));
                    ASSERT_EQ (block.getSample (ch, i), expected) << "ch " << ch << " t " << t;
                }
            t0 += n;
            // The position wraps at the ring length, delay + 1: with a delay of 7, blocks of 3 and
            // 64 leave it at 67 % 8 = 3.
            EXPECT_EQ (line.getWritePosition (), (int) (t0 % (row.delay + 1)));
        }
}

INSTANTIATE_TEST_SUITE_P (
    Rows, DelayLine,
    ::testing::Values (DelayRow{0, {64, 7}, 2, 2},                  // no delay: untouched
                       DelayRow{1, {64, 1, 3}, 2, 2},               // one sample
                       DelayRow{7, {3, 64, 8, 7, 1}, 2, 2},         // blocks around the ring length
                       DelayRow{4800, {512, 64, 4801, 9999}, 2, 2}, // large, and blocks longer than the ring
                       DelayRow{5, {64, 13}, 1, 1},                 // mono
                       DelayRow{5, {64}, 2, 1},                     // mono input in a stereo buffer
                       DelayRow{5, {64, 17}, 3, 3}));               // only the first two channels are delayed

TEST (DelayLine, ShorterDelayThanTheRingAndASwitchMidBlockKeepEverySampleInPlace)
{
    // A ring of 100 with delays below it, blocks shorter and longer than the ring, and a switch
    // whose 16-sample fade ends inside a block.
    auto input = [] (std::int64_t t) { return (float) (t + 1); };
    for (const int delay : {0, 3, 60, 99})
        for (const int n : {1, 37, 100, 150, 512})
        {
            SCOPED_TRACE (testing::Message () << "delay " << delay << " block " << n);
            LookaheadDelayLine line;
            line.prepare (100, delay, 16);
            // Differs from delay in each case and goes both ways: 0 becomes 41 and 3 becomes 44,
            // while 60 becomes 1 and 99 becomes 40.
            const int next = (delay + 41) % 100;

            std::int64_t t0 = 0, switchedAt = -1;
            for (int b = 0; b < 8; ++b)
            {
                // Blocks have to pass before the request, since a line that has not run yet
                // switches without a fade.
                if (b == 4)
                {
                    line.requestDelaySamples (next);
                    switchedAt = t0;
                }
                juce::AudioBuffer<float> block (2, n);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        block.setSample (ch, i, input (t0 + i));
                line.process (block, 2);

                for (int i = 0; i < n; ++i)
                {
                    const std::int64_t t = t0 + i;
                    // The blend itself is checked by DelaySwitch below. With blocks of 1 the four
                    // samples after the request all fall in this window, so those cases compare
                    // just the samples before it.
                    if (switchedAt >= 0 && t < switchedAt + 16)
                        continue; // fading
                    const int d = switchedAt >= 0 ? next : delay;
                    const float expected = t < d ? 0.0f : input (t - d);
                    ASSERT_EQ (block.getSample (0, i), expected) << "t " << t;
                    ASSERT_EQ (block.getSample (1, i), expected) << "t " << t;
                }
                t0 += n;
            }
        }
}

TEST (DelayLine, PrepareClearsTheRingAndRestartsTheIndex)
{
    LookaheadDelayLine line;
    line.prepare (4, 4, 1);
    juce::AudioBuffer<float> block (2, 7);
    for (int i = 0; i < 7; ++i)
        block.setSample (0, i, 1.0f);
    line.process (block, 2);
    // Seven samples in a ring of 5 cells leave the position at 2, so the second prepare has
    // something to reset.
    ASSERT_NE (line.getWritePosition (), 0);

    line.prepare (4, 4, 1);
    EXPECT_EQ (line.getWritePosition (), 0);
    // With silent input and a delay of 4, the first four outputs come from cells written before
    // this block; ones surviving the second prepare would appear there.
    block.clear ();
    line.process (block, 2);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (block.getSample (0, i), 0.0f);
}

namespace
{
/** Runs a ramp (sample t is t + 1) through the line in blocks of the given sizes and checks
    every output sample against the crossfade the line promises: from the old read position
    to the new one over `fade` samples, starting at the first block after the request. */
struct SwitchRow
{
    int maxDelay, from, request, fade, expectedDelay;
    // The sizes must add up to at least fade, because the test ends by expecting no running
    // crossfade: {1, 511} gives 512 samples for a fade of 240.
    std::vector<int> blocks;
};

class DelaySwitch : public ::testing::TestWithParam<SwitchRow>
{
};

// Times before 0 stand for the silence of the cleared ring, so an expectation may look back past
// the start of the input.
float ramp (std::int64_t t)
{
    return t < 0 ? 0.0f : (float) (t + 1);
}
} // namespace

TEST_P (DelaySwitch, ChangesAtTheNextBlockThroughACrossfadeThenIsExact)
{
    const auto row = GetParam ();
    LookaheadDelayLine line;
    line.prepare (row.maxDelay, row.from, row.fade);

    // Some history at the old delay first.
    std::int64_t t0 = 0;
    // Sends the next n ramp samples through and compares them. fadeStartedAt is a time on the
    // ramp, not an index into the block, so a fade can be followed across several blocks.
    auto run = [&] (int n, int oldDelay, int newDelay, int fadeStartedAt)
    {
        juce::AudioBuffer<float> block (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, ramp (t0 + i));
        line.process (block, 2);
        for (int i = 0; i < n; ++i)
        {
            const std::int64_t t = t0 + i;
            const std::int64_t k = t - fadeStartedAt;
            float expected = ramp (t - newDelay);
            if (k < row.fade)
            {
                // Mirrors the weights in process: the first faded sample already has 1/fade of the
                // new delay and the last has all of it, so a fade of 1 is a hard switch.
                const float g = (float) (k + 1) / (float) row.fade;
                expected = ramp (t - newDelay) * g + ramp (t - oldDelay) * (1.0f - g);
            }
            // Allows a few units in the last place, since the blended values are rounded.
            ASSERT_FLOAT_EQ (block.getSample (1, i), expected) << "t " << t;
        }
        t0 += n;
    };

    // A fade start this far back makes k exceed any row's fade, so the plain old delay is
    // expected. The length overwrites all maxDelay + 1 cells, so no read after the request meets
    // the initial zeros.
    run (row.maxDelay + 100, row.from, row.from, -1'000'000);
    line.requestDelaySamples (row.request);
    // The request is picked up inside process, so the applied delay still reads as the old one.
    EXPECT_EQ (line.getDelaySamples (), row.from) << "nothing changes between blocks";

    // Taken once, before the loop, as the fade begins with the first sample after the request and
    // runs on over block boundaries.
    const int switchAt = (int) t0;
    for (int n : row.blocks)
        run (n, row.from, row.expectedDelay, switchAt);
    EXPECT_EQ (line.getDelaySamples (), row.expectedDelay);
    EXPECT_FALSE (line.isCrossfading ());
}

INSTANTIATE_TEST_SUITE_P (
    Rows, DelaySwitch,
    ::testing::Values (SwitchRow{9600, 0, 9600, 240, 9600, {512, 512}},      // from none to the longest
                       SwitchRow{9600, 4800, 2400, 240, 2400, {64, 300, 7}}, // shorter
                       SwitchRow{9600, 2400, 0, 240, 0, {1, 511}},           // back to none
                       SwitchRow{9600, 100, 20000, 240, 9600, {512}},        // limited to the room
                       SwitchRow{4800, 4800, 4799, 1, 4799, {16, 16}},       // a one-sample fade
                       SwitchRow{480, 10, 470, 100, 470, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}}));

TEST (DelaySwitch, ARequestBeforeTheFirstBlockTakesEffectAtOnce)
{
    // A state restored between prepare and the first block: the host's first samples must
    // not leave early through a fade.
    LookaheadDelayLine line;
    line.prepare (1000, 0, 100);
    line.requestDelaySamples (300);
    juce::AudioBuffer<float> block (1, 64);
    block.clear ();
    block.setSample (0, 0, 1.0f);
    line.process (block, 1);
    EXPECT_FALSE (line.isCrossfading ());
    // A fade would have mixed in the old delay of 0 with a weight of 0.99 and let most of the
    // impulse out here.
    EXPECT_EQ (block.getSample (0, 0), 0.0f);
    EXPECT_EQ (line.getDelaySamples (), 300);
}

TEST (DelaySwitch, ARequestDuringACrossfadeWaitsForTheBlockAfterIt)
{
    LookaheadDelayLine line;
    line.prepare (1000, 0, 100);
    juce::AudioBuffer<float> block (2, 40);
    // Marks the line as having run; otherwise the request for 500 would take effect without a
    // crossfade.
    line.process (block, 2);
    line.requestDelaySamples (500);
    line.process (block, 2);
    line.requestDelaySamples (800);
    // This block brings the fade to 80 of its 100 samples, so the request for 800 stays pending.
    line.process (block, 2);
    EXPECT_EQ (line.getDelaySamples (), 500);
    EXPECT_TRUE (line.isCrossfading ());
    line.process (block, 2); // the fade ends inside this block
    // Requests are looked at when a block starts, and this one started with the fade at 80, so 500
    // holds to its end.
    EXPECT_EQ (line.getDelaySamples (), 500);
    line.process (block, 2);
    // The pending value was kept in requestedDelay, so no second request is needed; this block
    // starts the fade from 500 to 800.
    EXPECT_EQ (line.getDelaySamples (), 800);
}

TEST (DelaySwitch, ASineStaysSmoothAcrossTheSwitchWhereAHardSwitchClicks)
{
    // The largest step between neighbouring samples: a 375 Hz cosine (128 samples a period at
    // 48 kHz) moves by at most 0.05 per sample; the new read position lies half a period from
    // the old one, and the switch comes at a crest.
    const double rate = 48000.0;
    // Returns the largest step between neighbouring output samples around a switch that uses the
    // given fade length.
    auto largestStep = [&] (int fade)
    {
        LookaheadDelayLine line;
        line.prepare (4800, 0, fade);
        float previous = 0.0f, largest = 0.0f;
        std::int64_t t = 0;
        for (int b = 0; b < 40; ++b)
        {
            // Block 20 starts at sample 2560, exactly 20 periods in, where the cosine is 1; the
            // new read position is at sample 64, where it is -1.
            if (b == 20)
                line.requestDelaySamples (2496); // 19.5 periods
            juce::AudioBuffer<float> block (1, 128);
            for (int i = 0; i < 128; ++i, ++t)
                block.setSample (
                    0, i, (float) std::cos (2.0 * juce::MathConstants<double>::pi * (double) t / 128.0));
            line.process (block, 1);
            for (int i = 0; i < 128; ++i)
            {
                // Starting one block before the switch includes the step across the boundary and
                // leaves out the jump from the initial 0 to the cosine's first value of 1, which
                // would break the 0.07 limit.
                if (b >= 19)
                    largest = std::max (largest, std::abs (block.getSample (0, i) - previous));
                previous = block.getSample (0, i);
            }
        }
        return largest;
    };
    // The fade is 240 samples here. As the two reads are opposite in sign, the blend is the cosine
    // times 1 - 2g, which adds at most 2/240, about 0.008, to the cosine's own step of about
    // 0.049.
    EXPECT_LT (largestStep (LookaheadDelayLine::crossfadeSamplesFor (rate)), 0.07f);
    EXPECT_GT (largestStep (1), 1.5f) << "without a crossfade the jump would be heard";
}

TEST (LookaheadChoices, DelayLengthIsTheWholeLookaheadAtAnyRateAndNeverNegative)
{
    struct Row
    {
        int ms;
        double rate;
        // The milliseconds are limited to 0..1000 first, so 1500 ms gives 48000 at 48 kHz. A
        // negative rate gives 0, and 1.0e300 runs into the cap of half the int range.
        int expected;
    } rows[] = {
        {100, 48000, 4800}, {1000, 48000, 48000}, {1000, 44100, 44100}, {0, 48000, 0},
        {50, 44100, 2205},  {1000, 96000, 96000}, {500, 96000, 48000},  {200, -48000, 0},
        {500, 0, 0},        {1500, 48000, 48000}, {-20, 48000, 0},      {1000, 1.0e300, 1073741824},
    };
    for (const auto& r : rows)
        EXPECT_EQ (LookaheadChoices::delaySamplesFor (r.ms, r.rate), r.expected)
            << r.ms << " ms at " << r.rate;
    EXPECT_EQ (LookaheadChoices::delaySamplesFor (1000, std::numeric_limits<double>::quiet_NaN ()), 0);
}

TEST (LookaheadChoices, AnnouncedLatencyHasA48kFallback)
{
    // A rate of 0 or below counts as not set, so 200 ms is converted at 48000 Hz: 0.2 x 48000 =
    // 9600.
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (200, 0.0), 9600);
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (200, -1.0), 9600);
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (200, 44100.0), 8820);
    EXPECT_EQ (LookaheadChoices::announcedLatencyFor (1000, 96000.0), 96000);
    EXPECT_EQ (LookaheadChoices::samplesFor (50, 44100.5), 2205); // llround of 2205.025
}

TEST (LookaheadChoices, IndexIsRoundedAndClamped)
{
    // Finite values beyond the table go to its nearest end, so 7 gives 5, but infinity gives 0
    // because non-finite values are turned away before the clamping.
    const std::pair<float, int> rows[] = {
        {0.0f, 0},
        {2.4f, 2},
        {2.6f, 3},
        {5.0f, 5},
        {7.0f, 5},
        {-3.0f, 0},
        {1.0e9f, 5},
        {std::numeric_limits<float>::quiet_NaN (), 0},
        {std::numeric_limits<float>::infinity (), 0},
    };
    for (auto [value, index] : rows)
        EXPECT_EQ (LookaheadChoices::indexForValue (value), index) << value;

    // A second copy of the choices, so that a changed entry in kLookaheadChoicesMs fails here.
    const int table[] = {0, 50, 100, 200, 500, 1000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (LookaheadChoices::msForIndex (i), table[i]);
    EXPECT_EQ (LookaheadChoices::msForIndex (9), 1000);
    EXPECT_EQ (LookaheadChoices::msForIndex (-1), 0);
    EXPECT_EQ (LookaheadChoices::indexOf (nullptr), 0);
}
