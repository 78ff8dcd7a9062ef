/*
 * Checks the ducking envelope, the gain and the carve filter by passing blocks through process and
 * comparing getters, readouts and samples with values worked out separately. The voice level given
 * to process is compared with the threshold and picks a target of 0 or 1; a ramp moves to that
 * target and a smoother trails the ramp. The tests call prepare before process, as it sets the
 * rate, the ramp lengths and the envelope size, and they pass later setting changes through
 * updateCoefficients. The references are a bisected Bezier curve, a cookbook filter and a
 * sample-by-sample envelope.
 */
#include "DuckingProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// One millisecond is 48 samples here, so the counts of 4800 and 48000 below mean 100 ms and one
// second.
constexpr double kRate = 48000.0;

// The other settings keep their defaults, and several tests lean on them: a threshold of -35 dB,
// an amount of 15 dB and a carve depth of 12 dB.
DuckingProcessor::Settings settingsWith (float attackMs, float releaseMs)
{
    DuckingProcessor::Settings s;
    s.attackMs = attackMs;
    s.releaseMs = releaseMs;
    return s;
}

/** Feeds `samples` samples of silence in blocks of up to 512 with the given voice level. */
void run (DuckingProcessor& ducking, float level, int samples, int channels = 2)
{
    juce::AudioBuffer<float> block (channels, 512);
    while (samples > 0)
    {
        const int n = std::min (samples, 512);
        // The last block may be shorter: 1000 samples run as 512 and then 488. The final true
        // keeps the allocated memory when the buffer shrinks.
        block.setSize (channels, n, false, false, true);
        block.clear ();
        // The processor's envelope then describes only the last block, which matters to tests that
        // index it after a run.
        ducking.process (level, block);
        samples -= n;
    }
}

/** The Bezier release curve at x, solved independently of the table (Newton on x(t)). */
double referenceRelease (double x)
{
    // The curve's control points have x values 0, 0.24, 0.35 and 1, so x grows with t and each x
    // belongs to a single t.
    auto bx = [] (double t)
    { return 3 * (1 - t) * (1 - t) * t * 0.24 + 3 * (1 - t) * t * t * 0.35 + t * t * t; };
    auto by = [] (double t)
    { return 3 * (1 - t) * (1 - t) * t * 0.23 + 3 * (1 - t) * t * t * 1.0 + t * t * t; };
    double lo = 0, hi = 1;
    // Each pass halves the interval that holds t; 200 passes go beyond what a double can resolve.
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (bx (mid) < x ? lo : hi) = mid;
    }
    return by (0.5 * (lo + hi));
}

/** The published cookbook peaking filter, normalised by a0: {b0, b1, b2, a1, a2}. */
std::array<double, 5> cookbookPeak (double sampleRate, double f0, double q, double gainDb)
{
    // The divisor is 40 because a is the square root of the linear gain: -12 dB gives a = 0.501,
    // and the gain at the centre is a squared, 0.251.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * f0 / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;
    // At 0 dB a is 1, so the b and a coefficients match and the filter passes its input unchanged.
    return {(1.0 + alpha * a) / a0, -2.0 * std::cos (w0) / a0, (1.0 - alpha * a) / a0,
            -2.0 * std::cos (w0) / a0, (1.0 - alpha / a) / a0};
}
} // namespace

// An attack setting and the time a full ramp from 0 to 1 takes with it. The two differ: a setting
// of 70 ms gives a ramp of about 409 ms.
struct AttackRow
{
    float attackMs;
    double rampMs;
};

class AttackCurve : public ::testing::TestWithParam<AttackRow>
{
};

TEST_P (AttackCurve, FullRampLastsTheCurveLengthAndFollowsARaisedCosine)
{
    const auto row = GetParam ();
    EXPECT_NEAR (EnvelopeShapes::attackRampSeconds (row.attackMs) * 1000.0, row.rampMs, row.rampMs * 1.0e-4);

    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, settingsWith (row.attackMs, 400.0f));
    const double length = row.rampMs * 0.001 * kRate;
    // getAttackRate is the length of a full ramp in samples: for the 5 ms setting, 29.2056 ms * 48
    // = about 1401.9.
    EXPECT_NEAR (ducking.getAttackRate (), length, length * 1.0e-4);

    // Threshold -35 dB is 0.01778: a level of 0.02 starts an attack.
    const int half = (int) (length / 2);
    run (ducking, 0.02f, half);
    EXPECT_EQ (ducking.getTarget (), 1.0f);
    EXPECT_NEAR (ducking.getRampValue (), EnvelopeShapes::attackShape (half / ducking.getRampLength ()),
                 1.0e-6);
    // A raised cosine passes 0.5 halfway. Cutting the half length to a whole sample shifts it
    // slightly: 700 of 1401.9 samples gives about 0.499.
    EXPECT_NEAR (ducking.getRampValue (), 0.5f, 2.0e-3f);
    EXPECT_LT (ducking.getSmoothedValue (), ducking.getRampValue ()); // the 5 ms smoother trails

    // Stops at 98% of the ramp, then runs on to the first whole sample at or past its end. For
    // 1401.9 samples that is 1373 and then 29 more, so the ramp must be unfinished at the first
    // stop and exactly 1 at the second.
    run (ducking, 0.02f, (int) std::floor (length * 0.98) - half);
    EXPECT_LT (ducking.getRampValue (), 1.0f);
    run (ducking, 0.02f, (int) std::ceil (length) - (int) std::floor (length * 0.98));
    EXPECT_EQ (ducking.getRampValue (), 1.0f);
}

// The settings 5 and 1000 are the ends of the attack parameter's range; 70 and 140 are where the
// pieces of the length formula join.
INSTANTIATE_TEST_SUITE_P (Lengths, AttackCurve,
                          ::testing::Values (AttackRow{5.0f, 29.2056075}, AttackRow{70.0f, 408.8785},
                                             AttackRow{140.0f, 627.7099388}, AttackRow{1000.0f, 1000.0}));

TEST (AttackCurveShape, PiecesJoinWithoutAJump)
{
    for (double ms : {70.0, 140.0})
    {
        // The two points lie a billionth on either side of the join, so the curve's own slope adds
        // far less than the tolerance and only a jump can fail the check.
        const double below = EnvelopeShapes::attackRampSeconds (ms * (1.0 - 1.0e-9));
        const double above = EnvelopeShapes::attackRampSeconds (ms * (1.0 + 1.0e-9));
        EXPECT_NEAR (below, above, below * 1.0e-6) << ms;
    }
    // Zero and negative settings must give a length of exactly 0, not a negative one.
    EXPECT_EQ (EnvelopeShapes::attackRampSeconds (0.0), 0.0);
    EXPECT_EQ (EnvelopeShapes::attackRampSeconds (-3.0), 0.0);
}

TEST (ReleaseCurve, TableMatchesTheBezierAndEndsOnTheTarget)
{
    // The table has 1025 entries, with entry k at x = k / 1024. The last one has to be exactly 1,
    // or a finished release would stop short of its target.
    const auto curve = EnvelopeShapes::makeReleaseCurve ();
    EXPECT_NEAR (curve[0], 0.0f, 1.0e-9f);
    EXPECT_EQ (curve[1024], 1.0f);
    for (int k : {1, 100, 256, 512, 700, 1000, 1023})
        EXPECT_NEAR (curve[(size_t) k], referenceRelease (k / 1024.0), 1.0e-6) << k;
    // The table must not fall anywhere, or the envelope would turn back up during a release.
    for (int k = 1; k <= 1024; ++k)
        ASSERT_GE (curve[(size_t) k], curve[(size_t) k - 1]) << k;

    // 0.5 falls on entry 512, so the lookup must return it unchanged; 512.25 / 1024 lies a quarter
    // of the way to entry 513 and checks the interpolation.
    EXPECT_EQ (EnvelopeShapes::releaseShape (curve, 0.5), curve[512]);
    EXPECT_EQ (EnvelopeShapes::releaseShape (curve, 1.0), 1.0f);
    EXPECT_NEAR (EnvelopeShapes::releaseShape (curve, (512.25) / 1024.0),
                 curve[512] + 0.25f * (curve[513] - curve[512]), 1.0e-7);
}

TEST (ReleaseRamp, FullReleaseFollowsTheCurveOverItsLength)
{
    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, settingsWith (5.0f, 400.0f));
    run (ducking, 1.0f, 48000); // settle at 1
    ASSERT_EQ (ducking.getRampValue (), 1.0f);

    // At 48 kHz this is about 71142 samples.
    const double length = 0.24722 * 5.995203836930456 * kRate; // about 1.482 s
    EXPECT_NEAR (ducking.getReleaseRate (), length, length * 1.0e-4);

    // One sample below the threshold starts the release. The ramp starts from 1, so it covers the
    // whole distance and gets the full length.
    run (ducking, 0.0f, 1);
    EXPECT_TRUE (ducking.isReleasing ());
    EXPECT_NEAR (ducking.getRampLength (), ducking.getReleaseRate (), 1.0e-6);

    const int half = (int) std::lround (ducking.getRampLength () / 2);
    // One sample of the release has already run, so half - 1 more bring the position to half.
    run (ducking, 0.0f, half - 1);
    const auto& curve = ducking.getReleaseCurve ();
    EXPECT_NEAR (ducking.getRampValue (),
                 1.0f - EnvelopeShapes::releaseShape (curve, half / ducking.getRampLength ()), 1.0e-6f);
    // Brings the total to the length rounded up, where the ramp must stand at exactly 0.
    run (ducking, 0.0f, (int) std::ceil (ducking.getRampLength ()) - half);
    EXPECT_EQ (ducking.getRampValue (), 0.0f);
}

TEST (RampRestart, AnInterruptedRampRestartsFromWhereItStandsWithAProportionalLength)
{
    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, settingsWith (70.0f, 400.0f));

    // A full ramp takes about 19626 samples here, so 6000 are 0.306 of it, and the raised cosine
    // puts the value near 0.21.
    run (ducking, 1.0f, 6000); // part of an attack
    const float midAttack = ducking.getRampValue ();
    ASSERT_GT (midAttack, 0.05f);
    ASSERT_LT (midAttack, 0.95f);

    run (ducking, 0.0f, 1);
    EXPECT_TRUE (ducking.isReleasing ());
    // The length shrinks with the distance left: from 0.21 down to 0 takes about 0.21 of a full
    // release, so the speed does not depend on where the ramp was interrupted.
    EXPECT_NEAR (ducking.getRampLength (), midAttack * ducking.getReleaseRate (), 1.0e-3);
    EXPECT_NEAR (ducking.getRampValue (),
                 midAttack - midAttack * EnvelopeShapes::releaseShape (ducking.getReleaseCurve (),
                                                                       1.0 / ducking.getRampLength ()),
                 1.0e-6f);

    run (ducking, 0.0f, 3000);
    const float midRelease = ducking.getRampValue ();
    // Going back up, the distance is what is missing to 1, and the attack length applies.
    run (ducking, 1.0f, 1);
    EXPECT_FALSE (ducking.isReleasing ());
    EXPECT_NEAR (ducking.getRampLength (), (1.0f - midRelease) * ducking.getAttackRate (), 1.0e-2);

    // The same target again does not restart the ramp.
    const double pos = ducking.getRampPosition ();
    run (ducking, 1.0f, 10);
    EXPECT_DOUBLE_EQ (ducking.getRampPosition (), pos + 10);

    // A ramp over almost no distance still lasts one sample.
    DuckingProcessor quick;
    quick.prepare (kRate, 512, settingsWith (5.0f, 50.0f));
    run (quick, 1.0f, 48000);
    // A single release sample leaves the ramp just under 1, so the attack after it has almost
    // nothing to cover. The floor keeps the length that the position is divided by from nearing 0.
    run (quick, 0.0f, 1);
    run (quick, 1.0f, 1);
    EXPECT_GE (quick.getRampLength (), 1.0);
}

TEST (Threshold, LinearThresholdAndNonNumbers)
{
    DuckingProcessor ducking;
    EXPECT_FLOAT_EQ (ducking.getThresholdLinear (), 0.1f); // before the first update

    auto s = settingsWith (70, 400);
    s.thresholdDb = -50.0f;
    ducking.prepare (kRate, 512, s);
    // -50 dB is 10^(-50 / 20) = 0.0031623.
    EXPECT_NEAR (ducking.getThresholdLinear (), 0.0031623f, 1.0e-6f);
    // -100 dB counts as silence, so the threshold becomes exactly 0 instead of 0.00001.
    s.thresholdDb = -100.0f;
    ducking.updateCoefficients (s);
    EXPECT_EQ (ducking.getThresholdLinear (), 0.0f);

    s.thresholdDb = -35.0f;
    ducking.updateCoefficients (s);
    // A comparison with NaN is false, so such a level must count as below the threshold and start
    // no attack.
    run (ducking, std::numeric_limits<float>::quiet_NaN (), 512);
    EXPECT_EQ (ducking.getTarget (), 0.0f);
    // -35 dB is 0.017783, so 0.0177 stays just below the threshold and 0.0178 just passes it.
    run (ducking, 0.0177f, 512);
    EXPECT_EQ (ducking.getTarget (), 0.0f);
    run (ducking, 0.0178f, 512);
    EXPECT_EQ (ducking.getTarget (), 1.0f);
}

TEST (GainLaw, FastFactorStaysWithinFloatRoundingOfThePowerOfTen)
{
    // The amounts 99 and 150 lie on either side of the cut to silence at -100 dB. 99 does not
    // reach it even at a full envelope, while 150 crosses it at an envelope of two thirds, where
    // the factor must drop to 0.
    for (float amount : {0.0f, 0.1f, 6.0f, 15.0f, 40.0f, 99.0f, 150.0f})
        for (int k = 0; k <= 200; ++k)
        {
            const float e = (float) k / 200.0f;
            const float gainDb = -amount * e;
            const double reference = gainDb <= -100.0f ? 0.0 : std::pow (10.0, gainDb * 0.05);
            const float fast = DuckingProcessor::gainFactor (-amount, e);
            // The float argument of the exponential carries a relative rounding of 6e-8 times
            // |ln gain| (up to 11.5): a few float ulps of the result.
            ASSERT_NEAR (fast, reference, reference * 1.0e-6 + 1.0e-30) << amount << " " << e;
        }
}

// One combination of the duck amount in dB with the carve switch and the carve depth in dB.
struct GainRow
{
    float amount;
    bool carveOn;
    float carveDepth;
};

class GainAndReadouts : public ::testing::TestWithParam<GainRow>
{
};

TEST_P (GainAndReadouts, FullEnvelopeLowersByAmountAndReadoutsFollowTheEnvelopePeak)
{
    const auto row = GetParam ();
    auto s = settingsWith (5.0f, 400.0f);
    s.amountDb = row.amount;
    s.carveOn = row.carveOn;
    s.carveDepth = row.carveDepth;
    // A peaking filter leaves a constant signal unchanged once settled, so the samples show the
    // duck gain alone.
    s.carveFreq = 20000.0f; // far from the DC test signal

    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, s);
    run (ducking, 1.0f, 48000);

    juce::AudioBuffer<float> block (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.5f, 256);
    ducking.process (1.0f, block);

    // The last sample of the 256 has the most settled envelope, so the samples are compared there.
    const float env = ducking.getEnvelope ()[255];
    EXPECT_NEAR (env, 1.0f, 1.0e-5f);
    // For an amount of 15 dB and an envelope of 1 this is 0.5 * 0.1778 = 0.0889.
    const float expected = 0.5f * (float) std::pow (10.0, -row.amount * env / 20.0);
    // The filter has been fed only silence so far, so the step to 0.5 causes a transient that the
    // wider tolerance allows for.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (block.getSample (ch, 255), expected, row.carveOn ? 1.0e-3f : 1.0e-6f);
    EXPECT_NEAR (ducking.gainReductionDb.load (), row.amount, 1.0e-3f);
    // A carve that is off must read 0 whatever its depth setting, which the rows with a depth of
    // 12 and no carve check.
    EXPECT_NEAR (ducking.carveReductionDb.load (), row.carveOn ? row.carveDepth : 0.0f, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Rows, GainAndReadouts,
                          ::testing::Values (GainRow{15.0f, false, 12.0f}, GainRow{0.0f, false, 12.0f},
                                             GainRow{40.0f, true, 12.0f}, GainRow{15.0f, true, 36.0f}));

// The carve depth follows the same envelope, so an amount of 0 must not keep the envelope from
// moving.
TEST (GainAndReadoutsSteps, AmountZeroStillMovesTheEnvelope)
{
    auto s = settingsWith (5.0f, 400.0f);
    s.amountDb = 0.0f;
    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, s);
    run (ducking, 1.0f, 4800);
    EXPECT_GT (ducking.getSmoothedValue (), 0.9f);
    EXPECT_EQ (ducking.gainReductionDb.load (), 0.0f);
}

// The carve settings of one case, with the centre and Q the filter should end up using once the
// limits are applied.
struct CarveRow
{
    double sampleRate;
    float freq, depth, width;
    double expectedCentre, expectedQ;
};

class CarveCoefficients : public ::testing::TestWithParam<CarveRow>
{
};

TEST_P (CarveCoefficients, MatchTheCookbookPeakingDesignAtTheEnvelopeDepth)
{
    const auto row = GetParam ();
    auto s = settingsWith (5.0f, 400.0f);
    s.carveOn = true;
    s.carveFreq = row.freq;
    s.carveDepth = row.depth;
    s.carveWidth = row.width;

    DuckingProcessor ducking;
    ducking.prepare (row.sampleRate, 512, s);
    run (ducking, 1.0f, (int) row.sampleRate); // settled envelope
    ducking.updateCoefficients (s);            // forces a recompute at the next chunk
    // A block of 32 samples, so index 31 below is its last envelope value, the one the
    // coefficients are expected to follow.
    run (ducking, 1.0f, 32);

    const double depth = (double) ducking.getEnvelope ()[31] * row.depth;
    // The depth is a positive number of dB to cut, so the reference filter takes it negated.
    const auto expected = cookbookPeak (row.sampleRate, row.expectedCentre, row.expectedQ, -depth);
    const auto& c = ducking.getCarveCoefficients ();
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (c[(size_t) i], expected[(size_t) i], 2.0e-5) << i;
}

INSTANTIATE_TEST_SUITE_P (
    Rows, CarveCoefficients,
    ::testing::Values (CarveRow{48000, 1000, 12, 0.7f, 1000, 0.7}, CarveRow{44100, 5000, 36, 5.0f, 5000, 5.0},
                       CarveRow{48000, 30000, 12, 0.7f, 21600, 0.7}, // centre clamped to 0.45 fs
                       CarveRow{48000, 10, 12, 0.7f, 20, 0.7},       // raised to 20 Hz
                       CarveRow{48000, 2000, 12, 0.01f, 2000, 0.05}, // Q floor
                       CarveRow{96000, 2000, 0, 0.7f, 2000, 0.7}));  // depth 0: unity

TEST (Carve, CutsASineAtTheCentreByTheDepthOnBothChannelsAndStopsCleanly)
{
    auto s = settingsWith (5.0f, 400.0f);
    // With no duck gain, the whole drop in level comes from the carve.
    s.amountDb = 0.0f;
    s.carveOn = true;
    s.carveFreq = 1000.0f;
    s.carveDepth = 12.0f;

    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, s);

    juce::AudioBuffer<float> block (2, 480);
    double phase = 0;
    float peak[2] = {0, 0};
    // 200 blocks of 480 samples are two seconds, enough for the envelope and the filter to settle
    // before the last block is measured.
    for (int b = 0; b < 200; ++b)
    {
        // The phase runs on from block to block; starting it again could put a click into the
        // signal if the block length changed. A block now holds ten whole cycles of 48 samples.
        for (int i = 0; i < 480; ++i, phase += 2 * M_PI * 1000 / kRate)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, (float) std::sin (phase));
        ducking.process (1.0f, block);
        if (b == 199)
            for (int ch = 0; ch < 2; ++ch)
                peak[ch] = block.getMagnitude (ch, 0, 480);
    }
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (juce::Decibels::gainToDecibels (peak[ch]), -12.0f, 0.1f) << ch;
    EXPECT_NEAR (ducking.carveReductionDb.load (), 12.0f, 1.0e-3f);

    // Switched off while cutting: the next block passes the music and reads 0.
    s.carveOn = false;
    // Changing s alone has no effect on the processor; the new switch takes hold through this
    // call.
    ducking.updateCoefficients (s);
    for (int i = 0; i < 480; ++i, phase += 2 * M_PI * 1000 / kRate)
        for (int ch = 0; ch < 2; ++ch)
            block.setSample (ch, i, (float) std::sin (phase));
    // process writes into the buffer it is given, so the input is copied first.
    juce::AudioBuffer<float> original (block);
    ducking.process (1.0f, block);
    EXPECT_EQ (ducking.carveReductionDb.load (), 0.0f);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (block.getSample (0, i), original.getSample (0, i), 1.0e-6f);
}

// Checks that a buffer with one channel gets the same cut; the depth is the default of 12 dB.
TEST (Carve, MonoBufferCarvesItsOnlyChannel)
{
    auto s = settingsWith (5.0f, 400.0f);
    s.amountDb = 0.0f;
    s.carveOn = true;
    s.carveFreq = 1000.0f;
    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, s);

    juce::AudioBuffer<float> block (1, 480);
    double phase = 0;
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < 480; ++i, phase += 2 * M_PI * 1000 / kRate)
            block.setSample (0, i, (float) std::sin (phase));
        ducking.process (1.0f, block);
    }
    EXPECT_NEAR (juce::Decibels::gainToDecibels (block.getMagnitude (0, 0, 480)), -12.0f, 0.1f);
}

// A block of 512 is below the minimum envelope length, so the minimum applies; a prepared block
// size of 10000 is above it and sets the length itself.
TEST (Envelope, BlockLongerThanTheEnvelopeIsDuckedOnlyOverTheEnvelopeLength)
{
    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, settingsWith (5.0f, 400.0f));
    ASSERT_EQ (ducking.getEnvelopeLength (), DuckingProcessor::kMinEnvelopeLength);
    run (ducking, 1.0f, 48000);

    const int length = DuckingProcessor::kMinEnvelopeLength + 100;
    juce::AudioBuffer<float> block (2, length);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, length);
    ducking.process (1.0f, block);
    // The last sample the envelope covers is down by 15 dB, a factor of 0.17783, and the one after
    // it keeps its input value of 1.
    EXPECT_NEAR (block.getSample (1, DuckingProcessor::kMinEnvelopeLength - 1), 0.17783f, 1.0e-4f);
    EXPECT_EQ (block.getSample (1, DuckingProcessor::kMinEnvelopeLength), 1.0f);

    DuckingProcessor large;
    large.prepare (kRate, 10000, settingsWith (5.0f, 400.0f));
    EXPECT_EQ (large.getEnvelopeLength (), 10000);
}

TEST (Envelope, ResetAndPrepareClearRampEnvelopeAndReadouts)
{
    auto s = settingsWith (5.0f, 400.0f);
    s.carveOn = true;
    DuckingProcessor ducking;
    ducking.prepare (kRate, 512, s);
    // 100 ms is long enough for the attack to finish, so there is state for reset to clear.
    run (ducking, 1.0f, 4800);
    ASSERT_GT (ducking.gainReductionDb.load (), 1.0f);

    ducking.reset ();
    EXPECT_EQ (ducking.getRampValue (), 0.0f);
    EXPECT_EQ (ducking.getSmoothedValue (), 0.0f);
    EXPECT_EQ (ducking.getTarget (), 0.0f);
    EXPECT_EQ (ducking.gainReductionDb.load (), 0.0f);
    EXPECT_EQ (ducking.carveReductionDb.load (), 0.0f);
    EXPECT_EQ (ducking.getEnvelope ()[100], 0.0f);

    // Prepared at another rate, the ramp lengths follow the rate; 0 Hz falls back to 48000.
    ducking.prepare (96000.0, 512, s);
    // Ramp lengths are counted in samples: 29.2056 ms is about 2804 at 96 kHz and 1402 at 48 kHz.
    EXPECT_NEAR (ducking.getAttackRate (), 0.0292056 * 96000.0, 0.1);
    ducking.prepare (0.0, 512, s);
    EXPECT_NEAR (ducking.getAttackRate (), 0.0292056 * 48000.0, 0.1);
    // The 240 is the smoother's 5 ms in samples at 48 kHz, so this also shows that the fallback
    // rate reaches the smoother.
    EXPECT_NEAR (ducking.getSmoothingCoeff (), 1.0 - std::exp (-1.0 / 240.0), 1.0e-7);
    run (ducking, 1.0f, 4800, 2); // carve at a fallback rate stays finite
    juce::AudioBuffer<float> block (2, 64);
    block.clear ();
    // A single impulse makes the filter's own response visible; a bad coefficient would show up as
    // NaN or infinity in the samples after it.
    block.setSample (0, 0, 1.0f);
    ducking.process (1.0f, block);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
}

namespace
{
/** The envelope and gain exactly as written out: a cosine per attack sample, a power of ten
    per sample and channel, no shortcuts. The processor's faster form must stay within float
    rounding of it. */
struct ReferenceEnvelope
{
    // Takes the lengths, the smoothing and the threshold from a processor that is already
    // prepared, so the comparison covers the processing alone and not how those values are
    // derived. Build it after prepare; later setting changes do not reach it.
    explicit ReferenceEnvelope (const DuckingProcessor& d)
        : curve (EnvelopeShapes::makeReleaseCurve ())
        , attackRate (d.getAttackRate ())
        , releaseRate (d.getReleaseRate ())
        , coeff (d.getSmoothingCoeff ())
        , threshold (d.getThresholdLinear ())
    {
    }

    void process (float level, float fullScaleDb, juce::AudioBuffer<float>& buffer,
                  std::vector<float>& envOut)
    {
        const float t = level > threshold ? 1.0f : 0.0f;
        // Only a change of target starts a new ramp. It starts from the current value, with a
        // length in proportion to the distance and at least one sample.
        if (t != target)
        {
            releasing = t == 0.0f;
            target = t;
            rampStart = rampValue;
            rampLength = std::max (1.0, (double) std::abs (target - rampValue) *
                                            (releasing ? releaseRate : attackRate));
            rampPos = 0.0;
        }
        envOut.clear ();
        for (int i = 0; i < buffer.getNumSamples (); ++i)
        {
            if (rampLength > rampPos)
            {
                rampPos += 1.0;
                const double u = std::min (rampPos / rampLength, 1.0);
                float s;
                if (releasing)
                {
                    const double q = u * 1024.0;
                    // At the end of the ramp q is 1024, and k is held at 1023 so that k + 1 stays
                    // inside the table; the fraction is then 1 and yields the last entry.
                    const int k = std::min (1023, (int) q);
                    s = (float) (curve[(size_t) k] + (curve[(size_t) k + 1] - curve[(size_t) k]) * (q - k));
                }
                else
                {
                    s = (float) (0.5 - 0.5 * std::cos (M_PI * u));
                }
                rampValue = rampStart + (target - rampStart) * s;
            }
            else
            {
                // With no ramp running, the value sits exactly on the target, so no rounding is
                // left over from the last step.
                rampValue = target;
            }
            // A one-pole smoother: each sample closes the same fraction of the gap to the ramp. It
            // runs on after the ramp has ended.
            smoothed += (rampValue - smoothed) * coeff;
            envOut.push_back (smoothed);
            // fullScaleDb is the negative amount: -40 at an envelope of 0.5 gives -20 dB, a factor
            // of 0.1.
            const float gainDb = fullScaleDb * smoothed;
            for (int ch = 0; ch < buffer.getNumChannels (); ++ch)
                buffer.setSample (ch, i,
                                  buffer.getSample (ch, i) *
                                      (gainDb <= -100.0f ? 0.0f : (float) std::pow (10.0, gainDb * 0.05)));
        }
    }

    EnvelopeShapes::ReleaseCurve curve;
    double attackRate, releaseRate;
    float coeff, threshold;
    bool releasing = false;
    float target = 0, rampStart = 0, rampValue = 0, smoothed = 0;
    // Length and position both start at 0, so no ramp runs until the level first passes the
    // threshold.
    double rampPos = 0, rampLength = 0;
};
} // namespace

TEST (Envelope, FastFormStaysWithinFloatRoundingOfTheWrittenOutForm)
{
    for (float attackMs : {5.0f, 70.0f, 1000.0f})
    {
        auto s = settingsWith (attackMs, 400.0f);
        s.amountDb = 40.0f;
        DuckingProcessor ducking;
        ducking.prepare (kRate, 512, s);
        ReferenceEnvelope reference (ducking);

        // Attack, interrupted, release, interrupted, attack to the end, settle, release to the end.
        const std::pair<float, int> script[] = {{1, 3000},  {0, 5000}, {1, 20000}, {1, 60000},
                                                {0, 30000}, {1, 700},  {0, 100000}};
        std::vector<float> refEnv;
        float worstEnv = 0, worstGain = 0;
        // The block sizes take turns, so ramps start and end at varying places within a block, and
        // blocks of a single sample occur too.
        int sizes[] = {512, 64, 17, 333, 1};
        int sizeIndex = 0;
        // The pair is copied, so counting samples down leaves the script as it is.
        for (auto [level, samples] : script)
            while (samples > 0)
            {
                const int n = std::min (samples, sizes[sizeIndex++ % 5]);
                samples -= n;
                juce::AudioBuffer<float> fast (2, n), slow (2, n);
                // The channels hold 0.5 and 0.25, so a mix-up between them would show. Neither is
                // 0, and the gain stays at or above about 0.01, so dividing by the expected sample
                // is defined.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        fast.setSample (ch, i, 0.5f - 0.25f * (float) ch);
                slow.makeCopyOf (fast);
                ducking.process (level, fast);
                reference.process (level, -40.0f, slow, refEnv);
                for (int i = 0; i < n; ++i)
                {
                    worstEnv = std::max (worstEnv, std::abs (ducking.getEnvelope ()[i] - refEnv[(size_t) i]));
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const float expected = slow.getSample (ch, i);
                        worstGain =
                            std::max (worstGain, std::abs (fast.getSample (ch, i) - expected) / expected);
                    }
                }
            }
        EXPECT_LT (worstEnv, 1.0e-6f) << attackMs;
        EXPECT_LT (worstGain, 2.0e-5f) << attackMs; // 40 dB: a 1e-6 envelope difference is 5e-6 of gain
        // Equality is exact because the last release is long enough for both smoothers to come to
        // rest.
        EXPECT_EQ (ducking.getSmoothedValue (), reference.smoothed) << "both settle on the same float";
    }
}
