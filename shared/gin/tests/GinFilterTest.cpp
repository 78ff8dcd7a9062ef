/*
 * Checks the filter section and the EQ built from it against independent references. The
 * parameterised tests compare coefficients, magnitude and sample output with the matched_z model;
 * the plain filter tests check gains at chosen frequencies, the gain floor and how channel state
 * behaves. The EQ tests use separately configured filters as their reference and demand exactly
 * equal samples. Processing works in place, so a test that needs the input afterwards copies it,
 * or computes the expected output, before calling process.
 */
#include <gin/EQ.h>
#include <gin/Filter.h>

#include "MatchedZModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using matched_z::analogue;
using matched_z::analoguePoles;
using matched_z::cd;
using matched_z::kPi;

// Takes an amplitude ratio, not a power ratio: 2 gives about 6.02 dB. Zero gives minus infinity.
double toDb (double x)
{
    return 20.0 * std::log10 (x);
}

// The gain is held in decibels and each test converts it to the linear factor setParams expects: 6
// becomes about 1.995 and -18 about 0.126.
struct DesignCase
{
    gin::Filter::Type type;
    double sampleRate, frequency, q, gainDb;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails; it has to stay in the namespace of DesignCase.
std::ostream& operator<< (std::ostream& os, const DesignCase& c)
{
    return os << "type " << (int) c.type << " fs " << c.sampleRate << " f " << c.frequency << " q " << c.q
              << " gain " << c.gainDb << " dB";
}

class GinFilterDesign : public ::testing::TestWithParam<DesignCase>
{
};
} // namespace

TEST_P (GinFilterDesign, PolesAreTheAnaloguePolesMappedThroughExpSTAndMagnitudeFollowsThePrototype)
{
    const auto c = GetParam ();
    const double gain = std::pow (10.0, c.gainDb / 20.0);

    gin::Filter f;
    f.setSampleRate (c.sampleRate);
    f.setType (c.type);
    // setParams takes floats, so the model below gets the same rounded values. As a float, 0.71 is
    // off by about 2e-8, which is more than the 1e-9 allowed for the coefficients.
    f.setParams ((float) c.frequency, (float) c.q, (float) gain);

    // Matched-Z: z = exp(s T) for each analogue pole (not the bilinear map).
    const auto [p1, p2] = analoguePoles (c.type, (float) c.frequency, (float) c.q, (float) gain);
    const cd z1 = std::exp (p1 / c.sampleRate), z2 = std::exp (p2 / c.sampleRate);
    const auto& k = f.getCoefficients ();
    // Expanding (1 - z1 z^-1)(1 - z2 z^-1) gives a1 = -(z1 + z2) and a2 = z1 z2. Both are real,
    // since the poles are either a conjugate pair or two real numbers.
    EXPECT_NEAR (k.a1, -(z1 + z2).real (), 1e-9);
    EXPECT_NEAR (k.a2, (z1 * z2).real (), 1e-9);

    // Well below Nyquist the digital section follows the prototype.
    for (double hz = 20.0; hz <= c.sampleRate / 8.0; hz *= 1.25)
    {
        // The prototype is evaluated on the imaginary axis, s = j 2 pi hz, where a frequency
        // response is read. At 48 kHz the loop visits 26 frequencies from 20 Hz to about 5.3 kHz.
        const double want = toDb (std::abs (
            analogue (c.type, (float) c.frequency, (float) c.q, (float) gain, cd (0.0, 2.0 * kPi * hz))));
        EXPECT_NEAR (toDb (f.getMagnitudeAt (hz)), want, 0.06) << "at " << hz << " Hz";
    }
}

TEST_P (GinFilterDesign, NoiseThroughTheSectionFollowsTheMatchedZModelSampleBySample)
{
    const auto c = GetParam ();
    const float gain = (float) std::pow (10.0, c.gainDb / 20.0);

    gin::Filter f;
    f.setSampleRate (c.sampleRate);
    // Needed before process: a new filter has no channel state, and process handles no more
    // channels than it has state for, so the buffer would come back unchanged.
    f.setNumChannels (1);
    f.setType (c.type);
    f.setParams ((float) c.frequency, (float) c.q, gain);
    matched_z::Section model (c.type, c.sampleRate, (float) c.frequency, (float) c.q, gain);

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (1, 4000);
    for (int i = 0; i < 4000; ++i)
        buffer.setSample (0, i, noise (rng));
    // The model has to read the noise before f.process overwrites the buffer with the filtered
    // samples.
    std::vector<double> want;
    for (int i = 0; i < 4000; ++i)
        want.push_back (model.process (buffer.getSample (0, i)));
    f.process (buffer);

    // The section stores its output as a float: half a unit in the last place of it.
    for (int i = 0; i < 4000; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), want[(size_t) i],
                     1e-6 * std::max (1.0, std::abs (want[(size_t) i])))
            << "sample " << i;
}

// Every case runs through both parameterised tests. The peaks with Q 0.1 at +12 dB and Q 0.7 at
// -12 dB have real poles, because sqrt(gain) * Q is below 0.5 (about 0.2 and 0.35); the other
// cases have complex pairs. Keep both kinds when changing the list, as the root mapping handles
// each.
INSTANTIATE_TEST_SUITE_P (Bands, GinFilterDesign,
                          ::testing::Values (DesignCase{gin::Filter::lowshelf, 48000, 100, 0.71, 6},
                                             DesignCase{gin::Filter::lowshelf, 48000, 20, 0.71, -18},
                                             DesignCase{gin::Filter::lowshelf, 44100, 500, 0.71, 18},
                                             DesignCase{gin::Filter::highshelf, 48000, 1000, 0.71, 12},
                                             DesignCase{gin::Filter::highshelf, 44100, 2000, 0.71, -18},
                                             DesignCase{gin::Filter::peak, 48000, 1000, 0.1, 12},
                                             DesignCase{gin::Filter::peak, 48000, 1000, 0.7, -12},
                                             DesignCase{gin::Filter::peak, 48000, 1000, 10, 18},
                                             DesignCase{gin::Filter::peak, 96000, 200, 0.7, 6},
                                             DesignCase{gin::Filter::peak, 44100, 3000, 10, -18}));

TEST (GinFilter, ZeroDecibelsIsUnityForEveryType)
{
    for (auto type : {gin::Filter::lowshelf, gin::Filter::peak, gin::Filter::highshelf})
    {
        gin::Filter f;
        f.setSampleRate (48000);
        f.setType (type);
        // With a gain of 1 the prototype's numerator and denominator are identical, so their
        // mapped roots cancel and the response is flat right up to Nyquist, not just where the
        // magnitude is matched.
        f.setParams (1000.0f, 0.71f, 1.0f);
        for (double hz : {5.0, 100.0, 1000.0, 5000.0, 15000.0, 23000.0})
            EXPECT_NEAR (f.getMagnitudeAt (hz), 1.0, 1e-9) << (int) type << " at " << hz;

        // ... and processing leaves the signal as it was.
        f.setNumChannels (2);
        juce::AudioBuffer<float> buffer (2, 256);
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        // Holds the channels one after the other, so sample 10 of channel 1 is at 1 * 256 + 10 =
        // 266.
        std::vector<float> original;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                original.push_back (buffer.getWritePointer (ch)[i] = dist (rng));
        f.process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), original[(size_t) (ch * 256 + i)], 1e-6);
    }
}

TEST (GinFilter, ShelvesReachTheirGainOnOneSideAndUnityOnTheOther)
{
    // bandHz lies well inside the shelf and farHz well on the other side of the corner. For the
    // 200 Hz low shelf, 2 Hz is a hundred times below the corner; 23900 Hz is just under the 24000
    // Hz Nyquist limit.
    struct Row
    {
        gin::Filter::Type type;
        float frequency, gainDb;
        double bandHz, farHz;
    };
    const Row rows[] = {
        {gin::Filter::lowshelf, 200.0f, 6.0f, 2.0, 20000.0},
        {gin::Filter::lowshelf, 100.0f, -18.0f, 1.0, 20000.0},
        {gin::Filter::highshelf, 1000.0f, 6.0f, 23900.0, 2.0},
        {gin::Filter::highshelf, 2000.0f, -12.0f, 23900.0, 2.0},
    };
    for (const auto& r : rows)
    {
        gin::Filter f;
        f.setSampleRate (48000);
        f.setType (r.type);
        f.setParams (r.frequency, 0.71f, std::pow (10.0f, r.gainDb / 20.0f));
        EXPECT_NEAR (toDb (f.getMagnitudeAt (r.bandHz)), r.gainDb, 0.1) << (int) r.type << " " << r.gainDb;
        EXPECT_NEAR (toDb (f.getMagnitudeAt (r.farHz)), 0.0, 0.05) << (int) r.type << " " << r.gainDb;
    }
}

TEST (GinFilter, BellReachesItsGainAtTheCentreForBroadMediumAndNarrowQ)
{
    for (float q : {0.1f, 0.7f, 10.0f})
        for (float gainDb : {-18.0f, -6.0f, 6.0f, 12.0f})
        {
            gin::Filter f;
            f.setSampleRate (48000);
            f.setType (gin::Filter::peak);
            f.setParams (1000.0f, q, std::pow (10.0f, gainDb / 20.0f));
            // At the centre the s^2 and constant terms cancel, leaving the ratio of the middle
            // terms, (A / q) / (1 / (A q)) = A^2, which is the gain whatever the Q.
            EXPECT_NEAR (toDb (f.getMagnitudeAt (1000.0)), gainDb, 0.1) << "q " << q << " gain " << gainDb;
            // A narrow bell leaves an octave away nearly alone, a broad one does not.
            const double octave = toDb (f.getMagnitudeAt (2000.0));
            // For +12 dB the prototype still has about 11.7 dB an octave up at Q 0.1, but only
            // about 0.07 dB at Q 10. The medium Q is checked at the centre alone.
            if (q >= 10.0f)
            {
                EXPECT_LT (std::abs (octave), 0.1 * std::abs (gainDb));
            }
            if (q <= 0.1f)
            {
                EXPECT_GT (std::abs (octave), 0.8 * std::abs (gainDb));
            }
        }
}

TEST (GinFilter, GainOfZeroOrLessIsMinus100Decibels)
{
    // The design replaces both values by 1e-5, which is -100 dB. Used directly, 0 would divide by
    // zero in the peak's denominator and -1 would give the square root of a negative number.
    for (float gain : {0.0f, -1.0f})
    {
        gin::Filter f;
        f.setSampleRate (48000);
        f.setType (gin::Filter::peak);
        f.setParams (1000.0f, 0.7f, gain);
        EXPECT_NEAR (toDb (f.getMagnitudeAt (1000.0)), -100.0, 0.5);
        EXPECT_TRUE (std::isfinite (f.getCoefficients ().b0));
    }
}

TEST (GinFilter, SteadySineComesOutWithTheDesignedGainAndChannelsKeepTheirOwnState)
{
    constexpr double fs = 48000, hz = 1000;
    gin::Filter f;
    f.setSampleRate (fs);
    f.setNumChannels (2);
    f.setType (gin::Filter::peak);

    // Channel 0 carries the sine, channel 1 silence: the silent channel must stay silent.
    juce::AudioBuffer<float> buffer (2, 480);
    // The phase runs on across blocks, so the filter sees one continuous sine; restarting it with
    // a jump would excite a new transient.
    double phase = 0, peak = 0;
    for (int block = 0; block < 40; ++block)
    {
        // Only the first call designs coefficients; the later ones find the values unchanged and
        // return early. The channel state is kept in either case.
        f.setParams ((float) hz, 0.7f, 2.0f); // set at every block, as the Send does
        for (int i = 0; i < 480; ++i, phase += 2.0 * kPi * hz / fs)
        {
            buffer.setSample (0, i, (float) (0.25 * std::sin (phase)));
            buffer.setSample (1, i, 0.0f);
        }
        f.process (buffer);
        // The first 30 blocks, 14400 samples or 0.3 s, are left out so that the start-up transient
        // does not count towards the peak.
        if (block >= 30)
            peak = std::max (peak, (double) buffer.getMagnitude (0, 0, 480));
        // The two channels are filtered in the same loop, so an exact zero shows that no state
        // crosses from one to the other.
        ASSERT_EQ (buffer.getMagnitude (1, 0, 480), 0.0f);
    }
    EXPECT_NEAR (peak / 0.25, f.getMagnitudeAt (hz), 1e-3);
    EXPECT_NEAR (peak / 0.25, 2.0, 0.01);
}

TEST (GinFilter, StateSurvivesParameterChangesAndBlockSplits)
{
    // One long run equals the same run cut into blocks with the coefficients reset between them.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    juce::AudioBuffer<float> whole (1, 1000);
    for (int i = 0; i < 1000; ++i)
        whole.setSample (0, i, dist (rng));
    // Copied while whole still holds the unfiltered noise, so both filters start from the same
    // input.
    juce::AudioBuffer<float> split (whole);

    gin::Filter a, b;
    for (auto* f : {&a, &b})
    {
        f->setSampleRate (44100);
        f->setNumChannels (1);
        f->setType (gin::Filter::lowshelf);
        f->setParams (150.0f, 0.71f, 3.0f);
    }
    a.process (whole);
    for (int start = 0; start < 1000; start += 100)
    {
        b.setParams (150.0f, 0.71f, 3.0f);
        // This buffer refers to the samples of split instead of copying them, so process writes
        // its result straight back: start 300 covers samples 300 to 399.
        juce::AudioBuffer<float> part (split.getArrayOfWritePointers (), 1, start, 100);
        b.process (part);
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (whole.getSample (0, i), split.getSample (0, i));

    // reset clears it: an impulse after reset gives the same response as on a fresh filter.
    gin::Filter fresh;
    fresh.setSampleRate (44100);
    fresh.setNumChannels (1);
    fresh.setType (gin::Filter::lowshelf);
    fresh.setParams (150.0f, 0.71f, 3.0f);
    // Clears the state left by the 1000 noise samples but keeps the coefficients, so a needs no
    // new setup to match the fresh filter.
    a.reset ();
    juce::AudioBuffer<float> x (1, 64), y (1, 64);
    x.clear ();
    y.clear ();
    x.setSample (0, 0, 1.0f);
    y.setSample (0, 0, 1.0f);
    a.process (x);
    fresh.process (y);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (x.getSample (0, i), y.getSample (0, i));
}

TEST (GinEQ, RunsTheBandsThatAreOnAndOnlyAsManyChannelsAsPrepared)
{
    gin::EQ eq;
    eq.setSampleRate (48000);
    eq.setNumChannels (1);
    // With one band on, the cascade gets a single section and falls back to that filter's own
    // process instead of the fused loop.
    eq.getFilter (1).setType (gin::Filter::peak);
    eq.getFilter (1).setParams (1000.0f, 0.7f, 0.5f);
    // Bands 0 and 2 stay off.

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear ();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    eq.process (buffer);

    gin::Filter reference;
    reference.setSampleRate (48000);
    reference.setNumChannels (1);
    reference.setType (gin::Filter::peak);
    reference.setParams (1000.0f, 0.7f, 0.5f);
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear ();
    impulse.setSample (0, 0, 1.0f);
    reference.process (impulse);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), impulse.getSample (0, i));
    EXPECT_EQ (buffer.getSample (1, 0), 1.0f); // the second channel was not prepared
    // Start 1 and length 63 cover the rest of the channel after the impulse, where any filtering
    // would have left a tail.
    EXPECT_EQ (buffer.getMagnitude (1, 1, 63), 0.0f);
}

TEST (GinEQ, ThreeBandsInOnePassGiveTheSamplesOfThreePassesForAnyChannelCount)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    // One channel takes the single-channel loop, two take the pair loop, and three take a pair
    // followed by a single. All three bands are on with equal channel counts, which the fused path
    // requires.
    for (const int channels : {1, 2, 3})
    {
        SCOPED_TRACE (channels);
        gin::EQ eq;
        gin::Filter bands[3];
        const gin::Filter::Type types[] = {gin::Filter::lowshelf, gin::Filter::peak, gin::Filter::highshelf};
        const float freqs[] = {120.0f, 1500.0f, 9000.0f}, gains[] = {1.6f, 0.5f, 1.3f};
        for (int b = 0; b < 3; ++b)
            for (auto* f : {&eq.getFilter (b), &bands[b]})
            {
                f->setSampleRate (48000);
                f->setNumChannels (channels);
                f->setType (types[b]);
                f->setParams (freqs[b], 0.71f, gains[b]);
            }

        // Several blocks, so the state carried between them is compared too.
        for (int block = 0; block < 4; ++block)
        {
            juce::AudioBuffer<float> fused (channels, 37), passes (channels, 37);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 37; ++i)
                    fused.setSample (ch, i, noise (rng));
            // Copied before the EQ overwrites the input.
            passes.makeCopyOf (fused);

            eq.process (fused);
            // The bands run in the EQ's index order. The signal is rounded to float after each
            // section, so another order could change the last bits and fail the exact comparison.
            for (auto& f : bands)
                f.process (passes);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 37; ++i)
                    ASSERT_EQ (fused.getSample (ch, i), passes.getSample (ch, i)) << ch << ", " << i;
        }
    }
}
