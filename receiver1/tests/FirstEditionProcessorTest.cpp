/*
 * Checks the first edition's processor without an editor: what it reports to the host, its attack
 * ramp, its gain and measured readout, and how it restores saved state. In the audio tests a Send
 * publishes levels at the receiver's own play position, the receiver then processes a block, and
 * the result is read back from its output, its ducking state or its readout. Model recomputes the
 * same envelope in double precision as a reference, so it has to be fed the same blocks from the
 * moment the receiver first reacts.
 */
#include "ProcessorTestSupport.h"
#include "Receiver1Edition.h"
#include "SharedAudioBusManager.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace receiver2_test;

namespace
{
constexpr double kRate = 48000.0;
// Seconds of ramp per second of attack setting for a full swing from 0 to 1. At 48 kHz a setting
// of 70 ms gives 0.07 x 5.8411 x 48000, about 19626 samples.
constexpr double kAttackRampPerSecond = 5.841121495327103;

/** A Send in this process, publishing into row 0. */
struct Send
{
    SharedAudioBusManager bus;
};

/** The first edition's envelope, gain and readout written out from its formulas, in double
    precision: raised-cosine attack of 5.8411 x the setting per full swing, 5 ms smoother,
    gain 10^(-amount x e / 20), readout |20 log10 (output peak / input peak)|. */
struct Model
{
    // The milliseconds are scaled in float before widening, so the ramp length carries
    // single-precision rounding. The threshold becomes a linear level: -35 dB gives 10^-1.75,
    // about 0.0178.
    explicit Model (double attackMs, double amountDb, double thresholdDb)
        : attackSamples (static_cast<double> (static_cast<float> (attackMs) * 0.001f) * kAttackRampPerSecond *
                         kRate)
        , amount (amountDb)
        , threshold (std::pow (10.0, thresholdDb * 0.05))
    {
    }

    /** Processes a block of constant input; returns the readout. */
    double block (double level, double input, int n, std::vector<double>& out)
    {
        // The comparison is strict, so a level exactly at the threshold does not duck.
        const double newTarget = level > threshold ? 1.0 : 0.0;
        EXPECT_EQ (newTarget, 1.0) << "the model covers attacks only";
        if (newTarget != target)
        {
            // A ramp starts from wherever the last one stood, and its length shrinks with the
            // distance left: from 0.5 to 1 takes half the full time. The floor of one sample keeps
            // the division by rampLength valid.
            target = newTarget;
            rampStart = rampValue;
            rampLength = std::max (1.0, std::abs (target - rampValue) * attackSamples);
            rampPos = 0.0;
        }
        out.assign (static_cast<size_t> (n), 0.0);
        double outPeak = 0.0;
        for (int i = 0; i < n; ++i)
        {
            if (rampLength > rampPos)
            {
                rampPos += 1.0;
                // Half a cosine wave, rising from 0 to 1 and passing 0.5 midway. The end is set to
                // exactly 1.0, so no rounding is left over when the ramp stops.
                const double shape =
                    rampPos >= rampLength
                        ? 1.0
                        : 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * rampPos / rampLength);
                rampValue = rampStart + (target - rampStart) * shape;
            }
            // Runs on every sample, even after the ramp has ended, because the smoothed value lags
            // behind and still has to catch up.
            smoothed += (rampValue - smoothed) * smoothing;
            // With an amount of 20 and a full envelope, the factor is 10^-1, so an input of 0.5
            // comes out as 0.05.
            out[(size_t) i] = input * std::pow (10.0, -amount * smoothed / 20.0);
            outPeak = std::max (outPeak, std::abs (out[(size_t) i]));
        }
        // The input is constant, so its magnitude is also its peak. It must not be zero, or the
        // ratio has no value.
        return std::abs (20.0 * std::log10 (outPeak / std::abs (input)));
    }

    double attackSamples, amount, threshold;
    // The 5 ms time constant is 240 samples at 48 kHz, so each sample closes about 0.42 percent of
    // the remaining gap.
    double smoothing = 1.0 - std::exp (-1.0 / (0.005 * kRate));
    double target = 0.0, rampStart = 0.0, rampValue = 0.0, smoothed = 0.0, rampPos = 0.0, rampLength = 0.0;
};

void prepareFirstEdition (Receiver& r, int block)
{
    prepare (*r.processor, kRate, block);
    ASSERT_TRUE (r.processor->getBus ().isAttached ());
}
} // namespace

TEST (FirstEditionReceiver, TellsTheHostItsNameAndItsEightParameters)
{
    Receiver r (receiver1::edition ());
    auto& p = *r.processor;
    EXPECT_EQ (p.getName (), "RECEIVE-Quorrin");

    struct Row
    {
        const char* id;
        const char* name;
        float start, end, defaultValue;
    };
    // Rows are compared by index, so they also fix the order in which the host sees the
    // parameters. The space after \"Receive \" is part of the expected name.
    const Row rows[] = {
        {"receiver", "Receive ", 0, 3, 0}, {"sync_enabled", "Sync Parameters", 0, 1, 0},
        {"attack", "Attack", 5, 1000, 70}, {"release", "Release", 50, 2000, 400},
        {"amount", "Amount", 0, 40, 15},   {"threshold", "Threshold", -50, 0, -35},
        {"bypass", "Bypass", 0, 1, 0},     {"lookahead", "Lookahead", 0, 5, 0},
    };
    const auto& params = p.getParameters ();
    ASSERT_EQ (params.size (), 8);
    for (int i = 0; i < 8; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID (), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange ().start, row.start);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange ().end, row.end);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue ()), row.defaultValue);
    }
    auto* receiver = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("receiver"));
    EXPECT_EQ (receiver->choices, juce::StringArray ({"Receive 1", "Receive 2", "Receive 3", "Receive 4"}));
    // The host's own bypass control must be this very parameter object, not a second switch beside
    // it.
    EXPECT_EQ (p.getBypassParameter (), p.apvts.getParameter ("bypass"));
}

TEST (FirstEditionReceiver, PingsWithItsOwnProductAndVersion)
{
    // The product also names the cache file: "usage_ping_Quorrin.json".
    EXPECT_EQ (receiver1::edition ().ping.product, juce::String ("Quorrin"));
    EXPECT_EQ (receiver1::edition ().ping.version, juce::String ("3.1.0"));
}

class FirstEditionAttack : public ::testing::TestWithParam<float>
{
};

TEST_P (FirstEditionAttack, AFullSwingLasts5Point84TimesTheSettingAtEverySetting)
{
    const float attackMs = GetParam ();
    // The same edition with the bent law Receiver II plays by.
    const ReceiverEdition& firstEdition = receiver1::edition ();
    // All else is copied from the first edition, so a difference in ramp length can come only from
    // the attack law.
    const ReceiverEdition bentLaw{
        firstEdition.pluginName, firstEdition.createParameters,      firstEdition.sync,
        firstEdition.ping,       DuckingProcessor::bentAttackLaw (), firstEdition.createEditor};
    Receiver first (firstEdition);
    Receiver second (bentLaw);
    Send send;
    double lengths[2] = {};
    int i = 0;
    for (Receiver* r : {&first, &second})
    {
        setReal (*r->processor, "attack", attackMs);
        prepareFirstEdition (*r, 512);
        // The reader takes its first blocks to find the ring's newest records.
        for (int b = 0; b < 8 && r->processor->getDucking ().getRampLength () == 0.0; ++b)
        {
            // The level of 1.0 lies far above the threshold, so the first block read starts a
            // swing from 0 to 1. The loop stops there, and the length read is that of a full
            // swing.
            send.bus.publish (r->playHead.position, 512, 1.0f, 1.0f, 0);
            r->block (512);
        }
        lengths[i++] = r->processor->getDucking ().getRampLength ();
    }

    // For 140 ms this is about 39252 samples, and the bent law must then stay below nine tenths of
    // it, about 35327.
    const double expected = static_cast<double> (attackMs * 0.001f) * kAttackRampPerSecond * kRate;
    EXPECT_NEAR (lengths[0], expected, 1e-6);
    // Receiver II keeps the same ramp up to 70 ms and bends it above.
    if (attackMs <= 70.0f)
        EXPECT_NEAR (lengths[1], expected, expected * 1e-6);
    else
        EXPECT_LT (lengths[1], expected * 0.9);
}

// 5 and 1000 are the ends of the attack range, 70 is the last setting where both laws agree, and
// 140 lies above it.
INSTANTIATE_TEST_SUITE_P (Settings, FirstEditionAttack, ::testing::Values (5.0f, 70.0f, 140.0f, 1000.0f));

TEST (FirstEditionAudio, EnvelopeGainAndMeasuredReadoutFollowTheModel)
{
    Receiver r (receiver1::edition ());
    auto& p = *r.processor;
    // Above 70 ms, where Receiver II's ramp would be shorter.
    setReal (p, "attack", 150.0f);
    setReal (p, "amount", 20.0f);
    setReal (p, "threshold", -35.0f);
    prepareFirstEdition (r, 256);
    Send send;

    Model model (150.0, 20.0, -35.0);
    std::vector<double> expected;
    // Until the reader has found the ring's newest records, the music passes untouched.
    int quiet = 0;
    for (; quiet < 8; ++quiet)
    {
        send.bus.publish (r.playHead.position, 256, 0.8f, 0.8f, 0);
        const auto& out = r.block (256, 0.5f);
        if (p.getDucking ().getRampLength () > 0.0)
        {
            // The model starts with the very block in which the receiver begins its ramp. A block
            // earlier or later would shift all the comparisons that follow.
            model.block (0.8, 0.5, 256, expected);
            ASSERT_NEAR (out.getSample (0, 255), expected[255], 1e-5);
            break;
        }
        ASSERT_EQ (out.getSample (0, 255), 0.5f);
        ASSERT_EQ (p.getGainReductionDb (), 0.0f);
    }
    // Reaching 8 would mean that the loop ran out without the receiver ever reacting.
    ASSERT_LT (quiet, 8);
    // 150 ms x 5.84 = 42056 samples: the ramp, and blocks after it where the smoother settles.
    for (int b = 0; b < 180; ++b)
    {
        SCOPED_TRACE (b);
        // 180 blocks are 46080 samples. About 4280 samples remain after the ramp, nearly 18 time
        // constants of the smoother, so it has settled by the last check.
        send.bus.publish (r.playHead.position, 256, 0.8f, 0.8f, 0);
        const auto& out = r.block (256, 0.5f);
        const double readout = model.block (0.8, 0.5, 256, expected);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; i += 17)
                ASSERT_NEAR (out.getSample (ch, i), expected[(size_t) i], 1e-5) << ch << " " << i;
        EXPECT_NEAR (p.getGainReductionDb (), readout, 0.01);
    }
    // Fully ducked: the readout is the amount, never more.
    EXPECT_NEAR (p.getGainReductionDb (), 20.0f, 0.05f);
}

TEST (FirstEditionAudio, ReadoutIsZeroForSilentMusicAndWhileBypassed)
{
    Receiver r (receiver1::edition ());
    auto& p = *r.processor;
    setReal (p, "amount", 40.0f);
    prepareFirstEdition (r, 512);
    Send send;
    for (int b = 0; b < 60; ++b)
    {
        send.bus.publish (r.playHead.position, 512, 1.0f, 1.0f, 0);
        r.block (512, 0.5f);
    }
    EXPECT_NEAR (p.getGainReductionDb (), 40.0f, 0.05f);
    // The small margin allows for float rounding only: the readout may not exceed the amount.
    EXPECT_LE (p.getGainReductionDb (), 40.0f + 1e-3f);

    // Silent music: nothing measured, whatever the envelope holds.
    send.bus.publish (r.playHead.position, 512, 1.0f, 1.0f, 0);
    r.block (512, 0.0f);
    EXPECT_EQ (p.getGainReductionDb (), 0.0f);
    // The envelope is still almost full, so the zero above comes from the silent input and not
    // from a release.
    EXPECT_GT (p.getDucking ().getSmoothedValue (), 0.9f);

    send.bus.publish (r.playHead.position, 512, 1.0f, 1.0f, 0);
    r.block (512, 0.5f);
    // Music brings the readout back first, so the zero after bypass cannot be left over from the
    // silent block.
    ASSERT_GT (p.getGainReductionDb (), 30.0f);
    setReal (p, "bypass", 1.0f);
    send.bus.publish (r.playHead.position, 512, 1.0f, 1.0f, 0);
    r.block (512, 0.5f);
    EXPECT_EQ (p.getGainReductionDb (), 0.0f);
}

TEST (FirstEditionState, NonFiniteOrOutOfRangeValuesNeverReachAParameter)
{
    Receiver r (receiver1::edition ());
    auto& p = *r.processor;
    juce::XmlElement state ("Parameters");
    // State values are in plain units, unlike the 0 to 1 positions in preset files: 300 stands for
    // a release of 300.
    const std::pair<const char*, const char*> values[] = {
        {"attack", "nan"},  {"amount", "1e9"},   {"threshold", "-inf"},
        {"release", "300"}, {"lookahead", "77"}, {"eq_carve", "1"},
    };
    for (const auto& [id, value] : values)
    {
        auto* param = state.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }
    juce::MemoryBlock blob;
    StateBlob::write (state, blob);
    p.setStateInformation (blob.getData (), (int) blob.getSize ());

    for (auto* param : p.getParameters ())
        EXPECT_TRUE (std::isfinite (param->getValue ())) << param->getName (100);
    // Values that are not finite fall back to the default, here 70 and -35. Finite ones outside
    // the range are held at its end: 1e9 becomes 40 and 77 becomes 5.
    EXPECT_EQ (getReal (p, "attack"), 70.0f);
    EXPECT_EQ (getReal (p, "threshold"), -35.0f);
    EXPECT_EQ (getReal (p, "amount"), 40.0f);
    EXPECT_EQ (getReal (p, "release"), 300.0f);
    EXPECT_EQ (getReal (p, "lookahead"), 5.0f);
    EXPECT_EQ (p.getParameters ().size (), 8) << "a foreign parameter adds nothing";
}
