/*
 * Checks the Send as a host and a reader of the shared bus see it. The first tests cover
 * parameters, channel layouts and the numbering of new Sends; the others push blocks through
 * processBlock and compare the audio, the peak records in the shared segment and the meters. With
 * preProcess off, peaks are taken from the incoming audio and the strip works behind the delay;
 * with it on, peaks are taken after the strip. An adopted lookahead changes the latency at once
 * but the delay only later, so tests that need a delay prepare after adopting.
 */
#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include "SendParameters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace send_test;

namespace
{
// The numbering counter and the rings are shared by all processors within a test, so which ring a
// Send writes depends on how many were created before it. The expected numbers start from 1 in
// each test.
class SendProcessorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    ScopedClocks clocks;

    /** One block of a constant value on both channels, through processBlock. */
    static void run (QuorrinSendAudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    static juce::AudioBuffer<float> constant (int n, float v0, float v1)
    {
        juce::AudioBuffer<float> b (2, n);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), v0, n);
        juce::FloatVectorOperations::fill (b.getWritePointer (1), v1, n);
        return b;
    }

    /** The first ring of the processor's own row. */
    static int firstRing (QuorrinSendAudioProcessor& p) { return 4 * (int) getValue (p, "bus"); }

    // The write count never wraps to the ring's size, so the newest record is at count minus one,
    // modulo 256: after 257 writes that is slot 0. Call it only after a block was published, since
    // a count of 0 would lead to slot 255, which nobody has written.
    static const PeakRecord& newest (const QuorrinSendAudioProcessor& p, int ring)
    {
        const auto& bus = p.getBus ().getSegment ()->buses[ring];
        const auto n = bus.writeCount.load ();
        return bus.ring[(n - 1) & 255];
    }
};

// What one float parameter should look like. Range and default are in the parameter's own units,
// not normalised.
struct ParamRow
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
};

// Changing a range or skew here means that automation stored by hosts as 0..1 values would land on
// other settings, so these numbers are fixed on purpose.
const ParamRow floatRows[] = {
    {"gate", "Gate", -60, 0, 1, 1.2f, -60},
    {"compThreshold", "Threshold", 0, 100, 0.25f, 1, 40},
    {"compMakeup", "Makeup Gain", -18, 18, 0.1f, 1, 0},
    {"lowShelfFreq", "Low Shelf Freq", 20, 500, 0.1f, 0.4f, 100},
    {"lowShelfGain", "Low Shelf Gain", -18, 18, 0.1f, 1, 0},
    {"peakFreq", "Peak Freq", 200, 8000, 1, 0.3f, 1000},
    {"peakGain", "Peak Gain", -18, 18, 0.1f, 1, 0},
    {"peakQ", "Peak Bandwidth", 0.1f, 10, 0.01f, 0.5f, 0.7f},
    {"highShelfFreq", "High Shelf Freq", 1000, 20000, 1, 0.3f, 8000},
    {"highShelfGain", "High Shelf Gain", -18, 18, 0.1f, 1, 0},
};
} // namespace

TEST_F (SendProcessorTest, SeventeenParametersInOrderWithTheirNamesRangesAndDefaults)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    // Hosts may address parameters by index, so the order is checked as well as the IDs.
    const char* order[] = {"bus",           "gate",         "compEnabled",   "eqEnabled",  "compressorFirst",
                           "preProcess",    "sendBypass",   "compThreshold", "compMakeup", "compLimit",
                           "lowShelfFreq",  "lowShelfGain", "peakFreq",      "peakGain",   "peakQ",
                           "highShelfFreq", "highShelfGain"};
    const auto& params = p.getParameters ();
    // An ASSERT, because the loop below indexes both lists up to 17.
    ASSERT_EQ (params.size (), 17);
    for (int i = 0; i < 17; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID (), order[i]);
        EXPECT_EQ (ranged->getVersionHint (), 1);
        EXPECT_TRUE (ranged->isAutomatable ());
        EXPECT_EQ (ranged->getLabel (), "");
    }

    for (const auto& r : floatRows)
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (p.apvts.getParameter (r.id));
        ASSERT_NE (f, nullptr) << r.id;
        // The argument is the longest name the caller accepts; 100 is enough for none of these to
        // be cut.
        EXPECT_EQ (f->getName (100), r.name);
        EXPECT_EQ (f->range.start, r.start) << r.id;
        EXPECT_EQ (f->range.end, r.end) << r.id;
        EXPECT_FLOAT_EQ (f->range.interval, r.interval) << r.id;
        EXPECT_FLOAT_EQ (f->range.skew, r.skew) << r.id;
        EXPECT_FALSE (f->range.symmetricSkew);
        EXPECT_FLOAT_EQ (f->get (), r.defaultValue) << r.id;
        // The normalised default is the default's share of the range raised to the skew. The call
        // goes through the base class, because JUCE makes the override private in
        // AudioParameterFloat.
        EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (f)->getDefaultValue (),
                     std::pow ((r.defaultValue - r.start) / (r.end - r.start), r.skew), 1e-6f)
            << r.id;
    }
    // Two rows worked out by hand, as a check on the formula above: peakQ gives the square root of
    // 0.6 / 9.9, about 0.246, and lowShelfFreq gives (80 / 480) to the power 0.4, about 0.488.
    EXPECT_NEAR (p.apvts.getParameter ("peakQ")->getDefaultValue (), std::sqrt ((0.7f - 0.1f) / 9.9f), 1e-6f);
    EXPECT_NEAR (p.apvts.getParameter ("lowShelfFreq")->getDefaultValue (), std::pow (80.0f / 480.0f, 0.4f),
                 1e-6f);
    // The gate's default is the bottom of its range, so it is exactly 0 whatever the skew.
    EXPECT_EQ (p.apvts.getParameter ("gate")->getDefaultValue (), 0.0f);

    const struct
    {
        const char* id;
        const char* name;
        bool defaultValue;
    } bools[] = {{"compEnabled", "Compressor", false},          {"eqEnabled", "Equalizer", false},
                 {"compressorFirst", "Compressor First", true}, {"preProcess", "Pre-Process", false},
                 {"sendBypass", "Send Bypass", false},          {"compLimit", "Limit", false}};
    for (const auto& b : bools)
    {
        auto* param = dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter (b.id));
        ASSERT_NE (param, nullptr) << b.id;
        EXPECT_EQ (param->getName (100), b.name);
        EXPECT_EQ (param->get (), b.defaultValue) << b.id;
    }

    auto* bus = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("bus"));
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->getName (100), "Send ");
    // Exact texts: the name ends in a blank and each choice has two blanks before its digit.
    EXPECT_EQ (bus->choices, juce::StringArray ({"Send  1", "Send  2", "Send  3", "Send  4"}));
}

TEST_F (SendProcessorTest, EveryGroupMemberIsTheTreesParameterAtItsPlace)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    const auto& common = p.parameters.common;
    // The strip group is optional, so it has to be there before it is dereferenced.
    ASSERT_TRUE (p.parameters.strip.has_value ());
    const auto& strip = *p.parameters.strip;
    // In declaration order, which is the order hosts see.
    const juce::AudioProcessorParameter* members[] = {
        &common.bus,          &common.gate,           &strip.compEnabled,
        &strip.eqEnabled,     &strip.compressorFirst, &strip.preProcess,
        &strip.sendBypass,    &strip.compThreshold,   &strip.compMakeup,
        &strip.compLimit,     &strip.lowShelfFreq,    &strip.lowShelfGain,
        &strip.peakFreq,      &strip.peakGain,        &strip.peakQ,
        &strip.highShelfFreq, &strip.highShelfGain};
    const auto& params = p.getParameters ();
    ASSERT_EQ (params.size (), (int) std::size (members));
    for (int i = 0; i < params.size (); ++i)
    {
        SCOPED_TRACE (i);
        // Compares addresses, not values, so two members of the same type that were swapped would
        // be noticed.
        EXPECT_EQ (members[i], params[i]);
    }
}

TEST_F (SendProcessorTest, HostFacingMembersAndLayouts)
{
    // Not prepared, since a host may ask all of this before it knows the sample rate.
    QuorrinSendAudioProcessor p{send2::edition ()};
    EXPECT_EQ (p.getName (), "SEND+QuorrinPLUS");
    EXPECT_EQ (p.getTailLengthSeconds (), 0.0);
    EXPECT_FALSE (p.acceptsMidi ());
    EXPECT_FALSE (p.producesMidi ());
    EXPECT_FALSE (p.isMidiEffect ());
    EXPECT_TRUE (p.hasEditor ());
    EXPECT_EQ (p.getNumPrograms (), 1);
    EXPECT_EQ (p.getCurrentProgram (), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    // The sendBypass parameter is not offered as the host's bypass; host bypass arrives through
    // processBlockBypassed.
    EXPECT_EQ (p.getBypassParameter (), nullptr);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing ());
    EXPECT_EQ (p.getLatencySamples (), 0);
    EXPECT_EQ (p.getTotalNumInputChannels (), 2);

    using Set = juce::AudioChannelSet;
    const struct
    {
        Set in, out;
        bool ok;
    } rows[] = {
        {Set::mono (), Set::mono (), true},        {Set::stereo (), Set::stereo (), true},
        {Set::stereo (), Set::mono (), false},     {Set::mono (), Set::stereo (), false},
        {Set::disabled (), Set::stereo (), false}, {Set::create5point1 (), Set::create5point1 (), false}};
    // Input and output must match and be mono or stereo. The 5.1 row shows that matching alone is
    // not enough.
    for (const auto& r : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (r.in);
        layout.outputBuses.add (r.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), r.ok)
            << r.in.getDescription () << " -> " << r.out.getDescription ();
    }
}

TEST_F (SendProcessorTest, NewSendsNumberThemselvesAndAChoiceMovesTheCounterOn)
{
    // Held by pointer, since a processor can be neither copied nor moved, and all five stay alive
    // while they are compared.
    std::vector<std::unique_ptr<QuorrinSendAudioProcessor>> sends;
    for (int i = 0; i < 5; ++i)
        sends.push_back (std::make_unique<QuorrinSendAudioProcessor> (send2::edition ()));
    // Values of the choice parameter, which start at 0: the Sends get numbers 1 to 4 and the fifth
    // wraps round to 1.
    const int expected[] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (getValue (*sends[(size_t) i], "bus"), (float) expected[i]) << i;

    // A user's choice of number 3 makes the next new Send number 4.
    setValue (*sends[0], "bus", 2.0f);
    // Choice index 2 is number 3, and the assignment stores the number.
    EXPECT_EQ (sends[0]->getAssignment ().assigned, 3);
    QuorrinSendAudioProcessor next{send2::edition ()};
    EXPECT_EQ (getValue (next, "bus"), 3.0f);
}

TEST_F (SendProcessorTest, ARestoreThatKeepsTheBusChoiceLeavesTheNumberingAlone)
{
    QuorrinSendAudioProcessor first{send2::edition ()},
        second{send2::edition ()}; // numbers 1 and 2: the next new Send gets 3
    juce::MemoryBlock state;
    first.getStateInformation (state);
    // The saved choice is the one the Send already has. Counted as a new choice of number 1, it
    // would make the next Send number 2.
    first.setStateInformation (state.getData (), (int) state.getSize ());
    EXPECT_EQ (first.getAssignment ().assigned, 1);

    // Created only after the restore, because a Send takes its number from the shared counter as
    // it is built.
    QuorrinSendAudioProcessor third{send2::edition ()};
    EXPECT_EQ (getValue (third, "bus"), 2.0f) << "the restore must not have moved the counter back";
}

TEST_F (SendProcessorTest, PublishesGatedPeaksIntoTheFourRingsOfItsRowWithThePosition)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    ASSERT_TRUE (p.getBus ().isAttached ());
    FixedPlayHead head;
    p.setPlayHead (&head);
    prepare (p, 48000.0, 512);
    setValue (p, "bus", 2.0f);
    setValue (p, "gate", -20.0f);
    // 10 to the power -20/20, about 0.1. The row that expects equality to be gated needs the same
    // float as the processor computes, to the last bit, so the form of this expression matters.
    const float threshold = std::pow (10.0f, -20.0f * 0.05f);

    // The gate decides for both channels together: in the first row 0.05 lies under the threshold
    // but passes because the other channel is above it. The third row uses the smallest float
    // above the threshold.
    const struct
    {
        const char* what;
        float v0, v1;
        bool sendBypass;
        float want0, want1;
    } rows[] = {
        {"above the gate", 0.5f, 0.05f, false, 0.5f, 0.05f},
        {"equal to the threshold is gated", threshold, -threshold, false, 0.0f, 0.0f},
        {"just above passes both peaks", std::nextafter (threshold, 1.0f), 0.01f, false,
         std::nextafter (threshold, 1.0f), 0.01f},
        {"Send Bypass publishes zeros", 0.9f, 0.9f, true, 0.0f, 0.0f},
    };
    std::int64_t position = 96000;
    for (const auto& r : rows)
    {
        setValue (p, "sendBypass", r.sendBypass ? 1.0f : 0.0f);
        head.position = position;
        // Counts of all 16 rings, so that a write into another Send's row would be seen.
        std::uint64_t before[16];
        for (int k = 0; k < 16; ++k)
            before[k] = p.getBus ().getSegment ()->buses[k].writeCount.load ();

        auto b = constant (512, r.v0, r.v1);
        run (p, b);

        for (int k = 0; k < 16; ++k)
        {
            // Choice 2 owns the rings from 4 * 2 = 8 to 11.
            const bool inRow = k >= 8 && k < 12;
            ASSERT_EQ (p.getBus ().getSegment ()->buses[k].writeCount.load (), before[k] + (inRow ? 1 : 0))
                << r.what << " ring " << k;
            if (!inRow)
                continue;
            const auto& rec = newest (p, k);
            // The sequence number grows by 2 per record and is tied to the write count: the first
            // record in a ring ends at 2, the second at 4.
            EXPECT_EQ (rec.seq.load (), 2 * before[k] + 2);
            EXPECT_EQ (rec.position.load (), position) << r.what;
            EXPECT_EQ (rec.numSamples.load (), 512);
            EXPECT_EQ (rec.peak0.load (), r.want0) << r.what;
            EXPECT_EQ (rec.peak1.load (), r.want1) << r.what;
        }
        // Publishing never changes the audio, bypassed or not.
        EXPECT_EQ (b.getSample (0, 100), r.v0);
        EXPECT_EQ (b.getSample (1, 100), r.v1);
        // Moves on by one block, so a record left from the row before could not pass the position
        // check.
        position += 512;
    }

    // No play head position since the last prepare: the record says so.
    head.hasPosition = false;
    prepare (p, 48000.0, 512);
    auto b = constant (64, 0.5f, 0.5f);
    run (p, b);
    EXPECT_EQ (newest (p, 8).position.load (), quorrin::kUnknownPosition);
    // The rate is found at ring 0 although this Send publishes into rings 8 to 11.
    EXPECT_EQ (p.getBus ().getSegment ()->buses[0].sampleRate.load (), 48000.0);
    // The head is destroyed before the processor, so the pointer is cleared first.
    p.setPlayHead (nullptr);
}

TEST_F (SendProcessorTest, PreProcessDecidesWhetherPeaksAndMeterSeeTheStrip)
{
    // Makeup of +18 dB on a quiet signal (well under the knee) is a pure gain of 7.94.
    const float makeup = std::pow (10.0f, 18.0f * 0.05f);
    for (bool pre : {false, true})
    {
        // A new processor for each pass takes the next number, so the second pass publishes into
        // another row; firstRing looks it up each time.
        QuorrinSendAudioProcessor p{send2::edition ()};
        prepare (p, 48000.0, 256);
        setValue (p, "compEnabled", 1.0f);
        setValue (p, "compMakeup", 18.0f);
        setValue (p, "preProcess", pre ? 1.0f : 0.0f);

        auto b = constant (256, 0.01f, -0.01f);
        run (p, b);

        const auto& rec = newest (p, firstRing (p));
        // With preProcess the strip runs first, giving about 0.0794; without it the untouched 0.01
        // is published.
        const float published = pre ? 0.01f * makeup : 0.01f;
        EXPECT_NEAR (rec.peak0.load (), published, 1e-6f) << "pre " << pre;
        EXPECT_NEAR (p.inputLevel.load (), published, 1e-6f) << "pre " << pre;
        EXPECT_NEAR (b.getSample (0, 255), 0.01f * makeup, 1e-6f) << "the output has the strip either way";
        // The signal stays below the threshold, so the compressor contributes its makeup and no
        // reduction.
        EXPECT_EQ (p.getCompressorGainReductionDb (), 0.0f);
    }
}

TEST_F (SendProcessorTest, StripRunsInEitherOrder)
{
    // Runs ten blocks through a whole processor and returns the left channel; the reduction is the
    // one reported after the last block.
    auto runOrder = [] (bool compFirst, bool eqOn, float& reduction)
    {
        QuorrinSendAudioProcessor p{send2::edition ()};
        prepare (p, 48000.0, 480);
        setValue (p, "compEnabled", 1.0f);
        setValue (p, "eqEnabled", eqOn ? 1.0f : 0.0f);
        setValue (p, "compressorFirst", compFirst ? 1.0f : 0.0f);
        setValue (p, "compThreshold", 80.0f);
        setValue (p, "peakGain", 18.0f);
        setValue (p, "peakFreq", 1000.0f);
        juce::AudioBuffer<float> out (2, 4800);
        for (int block = 0; block < 10; ++block)
        {
            juce::AudioBuffer<float> b (2, 480);
            for (int i = 0; i < 480; ++i)
            {
                // The phase counts on across blocks, so the sine has no jump at the block edges.
                // Its 1000 Hz is the centre of the bell, which therefore lifts it by close to the
                // full 18 dB.
                const float v = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f *
                                                 (block * 480 + i) / 48000.0f);
                b.setSample (0, i, v);
                b.setSample (1, i, v);
            }
            run (p, b);
            out.copyFrom (0, block * 480, b, 0, 0, 480);
        }
        reduction = p.getCompressorGainReductionDb ();
        return out;
    };

    // Reference: the two stages on their own, in each order.
    auto reference = [] (bool compFirst, float& reduction)
    {
        // Drives the strip's stages directly, without gate, delay or parameters. Settings not
        // named here keep their defaults, which must agree with the parameter defaults, or the
        // exact comparison below fails.
        SendChannelStrip strip;
        strip.prepare (48000.0, 2);
        SendChannelStrip::Settings s;
        s.compEnabled = s.eqEnabled = true;
        s.compressor.thresholdAmount = 80.0f;
        s.peakGain = 18.0f;
        juce::AudioBuffer<float> out (2, 4800);
        for (int block = 0; block < 10; ++block)
        {
            juce::AudioBuffer<float> b (2, 480);
            for (int i = 0; i < 480; ++i)
            {
                const float v = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f *
                                                 (block * 480 + i) / 48000.0f);
                b.setSample (0, i, v);
                b.setSample (1, i, v);
            }
            // Both stages keep state from block to block, so the order stays the same for the
            // whole run.
            if (compFirst)
            {
                strip.compressor.process (b, s.compressor);
                strip.runEq (b, s);
            }
            else
            {
                strip.runEq (b, s);
                strip.compressor.process (b, s.compressor);
            }
            out.copyFrom (0, block * 480, b, 0, 0, 480);
        }
        reduction = strip.getGainReductionDb ();
        return out;
    };

    float rCompFirst, rEqFirst, rCompOnly, refCompFirst, refEqFirst;
    const auto compFirst = runOrder (true, true, rCompFirst);
    const auto eqFirst = runOrder (false, true, rEqFirst);
    runOrder (true, false, rCompOnly);
    const auto wantCompFirst = reference (true, refCompFirst);
    const auto wantEqFirst = reference (false, refEqFirst);

    for (int i = 0; i < 4800; ++i)
    {
        // Exact equality, not a tolerance: both sides run the same code on the same samples, so
        // any difference means another order or other settings.
        ASSERT_EQ (compFirst.getSample (0, i), wantCompFirst.getSample (0, i)) << i;
        ASSERT_EQ (eqFirst.getSample (0, i), wantEqFirst.getSample (0, i)) << i;
    }
    // The bell boosts the compressor's input only when it comes first.
    EXPECT_GT (rEqFirst, rCompFirst + 3.0f);
    EXPECT_EQ (rCompFirst, rCompOnly); // an equaliser after the compressor does not change its reduction
    EXPECT_EQ (rCompFirst, refCompFirst);
}

TEST_F (SendProcessorTest, DelaysTheAudioByTheAdoptedLookaheadFromTheNextPreparation)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    prepare (p, 48000.0, 256);
    // 10 ms at 48 kHz are 480 samples, not a multiple of the 256 sample blocks, so the delay has
    // to carry audio across block edges.
    p.adoptLookaheadMs (10, "test");
    EXPECT_EQ (p.getLatencySamples (), 480); // at once
    EXPECT_EQ (p.getDelaySamples (), 0);     // the delay line waits for the next preparation

    prepare (p, 48000.0, 256);
    EXPECT_EQ (p.getDelaySamples (), 480);
    EXPECT_EQ (p.getLatencySamples (), 480);

    // An impulse on each channel comes out 480 samples later; the peaks were published at once.
    juce::AudioBuffer<float> all (2, 1024);
    all.clear ();
    for (int start = 0; start < 1024; start += 256)
    {
        auto b = constant (256, 0.0f, 0.0f);
        if (start == 0)
        {
            // Different places and values on each channel, so mixed-up channels or a lost sign
            // would show.
            b.setSample (0, 5, 1.0f);
            b.setSample (1, 7, -0.5f);
        }
        run (p, b);
        if (start == 0)
        {
            EXPECT_EQ (newest (p, firstRing (p)).peak0.load (), 1.0f);
            // The peak is a magnitude, so the impulse of -0.5 is published as 0.5.
            EXPECT_EQ (newest (p, firstRing (p)).peak1.load (), 0.5f);
            EXPECT_EQ (p.inputLevel.load (), 0.0f); // the meter reads the delayed audio
        }
        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom (ch, start, b, ch, 0, 256);
    }
    for (int i = 0; i < 1024; ++i)
    {
        // The places are the input positions plus 480: 5 becomes 485 and 7 becomes 487. Every
        // other sample has to be exactly zero.
        ASSERT_EQ (all.getSample (0, i), i == 485 ? 1.0f : 0.0f) << i;
        ASSERT_EQ (all.getSample (1, i), i == 487 ? -0.5f : 0.0f) << i;
    }
    // The impulses came out in the second block. Two silent blocks later the meter is still above
    // zero, because it falls gradually.
    EXPECT_EQ (p.inputLevel.load () > 0.0f, true);
}

TEST_F (SendProcessorTest, DelayIsTheRoundedLookaheadAndEqualsTheLatencyReportedOnAdoption)
{
    const struct
    {
        int ms;
        double rate;
        int samples;
    } rows[] = {
        {10, 48000.0, 480},     {7, 44100.0, 309}, // 308.7 rounds up
        {1, 600.0, 1},                             // 0.6 of a sample still rounds to one
        {1, 400.0, 0},                             // 0.4 rounds to none
        {5000, 48000.0, 48000}, {-20, 48000.0, 0}, // limited to 0..1000 ms
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (QuorrinSendAudioProcessor::delaySamplesFor (r.ms, r.rate), r.samples)
            << r.ms << " ms at " << r.rate;

        QuorrinSendAudioProcessor p{send2::edition ()};
        // Gives the processor the row's rate before the adoption; without it the latency would be
        // worked out for 48 kHz.
        p.setRateAndBufferSizeDetails (r.rate, 64);
        p.adoptLookaheadMs (r.ms, "test");
        // Kept from before the preparation, so that what the host was told first can be compared
        // with the delay that is really set up.
        const int announced = p.getLatencySamples ();
        p.prepareToPlay (r.rate, 64);
        EXPECT_EQ (announced, r.samples) << r.ms << " ms at " << r.rate;
        EXPECT_EQ (p.getDelaySamples (), r.samples) << r.ms << " ms at " << r.rate;
        EXPECT_EQ (p.getLatencySamples (), r.samples) << r.ms << " ms at " << r.rate;
    }
    // A rate of 0, as before any preparation, gives no delay at all.
    EXPECT_EQ (QuorrinSendAudioProcessor::delaySamplesFor (1000, 0.0), 0);
}

TEST_F (SendProcessorTest, HostBypassOnlyDelaysAndStampsAndZeroesTheMeters)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    // Adopted before preparing, so the delay line already has its 48 samples when the first block
    // arrives.
    p.adoptLookaheadMs (1, "test"); // 48 samples
    prepare (p, 48000.0, 64);
    setValue (p, "compEnabled", 1.0f);
    setValue (p, "compMakeup", 6.0f);

    auto warm = constant (64, 0.5f, 0.5f);
    // The line starts with 48 samples of silence, so 16 samples of signal come out here and warm
    // samples 16 to 63 stay inside. The meter rises above zero, which gives the later check for 0
    // a meaning.
    run (p, warm);
    ASSERT_GT (p.inputLevel.load (), 0.0f);
    const auto count = p.getBus ().getSegment ()->buses[0].writeCount.load ();

    juce::AudioBuffer<float> b (2, 64);
    b.clear ();
    b.setSample (0, 0, 0.25f);
    juce::MidiBuffer midi;
    const auto lastBlockBefore = p.getTransport ().lastBlockMs ();
    // Without this step the bypassed block would carry the same time as the warm one, and the new
    // stamp could not be told from the old.
    ScopedClocks::advance (10);
    p.processBlockBypassed (b, midi);

    EXPECT_EQ (p.getBus ().getSegment ()->buses[0].writeCount.load (), count); // nothing published
    EXPECT_EQ (p.inputLevel.load (), 0.0f);
    EXPECT_EQ (p.gainReductionDb.load (), 0.0f);
    EXPECT_NE (p.getTransport ().lastBlockMs (), lastBlockBefore);
    EXPECT_EQ (p.getPresence ().lastBlockMs.load (), ScopedClocks::wallNow ());
    // The audio is delayed (first 16 samples are the tail of the warm block), not compressed.
    EXPECT_EQ (b.getSample (0, 0), 0.5f);
    // Sample 0 comes out 48 samples later. At index 0 above, the stored 0.5 appears without the 6
    // dB of makeup, so the line holds audio from before the strip.
    EXPECT_EQ (b.getSample (0, 48), 0.25f);
}

TEST_F (SendProcessorTest, GainReductionMeterFollowsTheDelayOnlyWithPreProcess)
{
    for (int lookaheadMs : {0, 100})
        for (bool pre : {false, true})
        {
            QuorrinSendAudioProcessor p{send2::edition ()};
            p.adoptLookaheadMs (lookaheadMs, "test");
            prepare (p, 48000.0, 512);
            setValue (p, "compEnabled", 1.0f);
            // The far end of the threshold range, where a constant 0.5 is clearly reduced.
            setValue (p, "compThreshold", 100.0f);
            setValue (p, "preProcess", pre ? 1.0f : 0.0f);
            const int L = p.getDelaySamples ();
            ASSERT_EQ (L, lookaheadMs * 48);

            // Twelve blocks make 6144 samples, more than the longest delay of 4800, so both phases
            // are seen: block 9 ends at 4608 and still shows 0, block 10 ends at 5120.
            for (int block = 1; block <= 12; ++block)
            {
                auto b = constant (512, 0.5f, 0.5f);
                run (p, b);
                const float current = p.getCompressorGainReductionDb ();
                if (pre || L == 0)
                {
                    ASSERT_GT (current, 0.0f); // without preProcess and with a delay it sees silence first
                }
                if (L == 0 || !pre)
                {
                    // Without preProcess the compressor works on the delayed audio, so its
                    // reduction already matches what is heard and must not be delayed a second
                    // time.
                    EXPECT_EQ (p.gainReductionDb.load (), current) << block;
                }
                else if (block * 512 <= L)
                {
                    EXPECT_EQ (p.gainReductionDb.load (), 0.0f) << block;
                }
                else
                {
                    // The reduction is still growing under the constant signal, so a value from
                    // 4800 samples earlier is smaller than the current one.
                    EXPECT_LT (p.gainReductionDb.load (), current) << block;
                }
            }
        }
}

TEST_F (SendProcessorTest, MonoSendPublishesChannelZeroOnlyAndRunsItsStripOnOneChannel)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono ());
    mono.outputBuses.add (juce::AudioChannelSet::mono ());
    // The layout is set before preparing, so the strip and the delay line are prepared for one
    // channel.
    ASSERT_TRUE (p.setBusesLayout (mono));
    ASSERT_EQ (p.getTotalNumInputChannels (), 1);
    prepare (p, 48000.0, 256);
    setValue (p, "eqEnabled", 1.0f);
    setValue (p, "lowShelfGain", 6.0f);
    // Makes the published peak come from after the strip, which is how the test sees the equaliser
    // at work.
    setValue (p, "preProcess", 1.0f);

    // A low-frequency square wave: the low shelf lifts it by about 6 dB once it settles.
    float published = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> b (1, 256);
        // The sign changes every 4 blocks, or 1024 samples. A full cycle of 2048 samples at 48 kHz
        // is about 23 Hz, well below the shelf's default of 100 Hz.
        juce::FloatVectorOperations::fill (b.getWritePointer (0), (block / 4) % 2 == 0 ? 0.1f : -0.1f, 256);
        run (p, b);
        published = newest (p, firstRing (p)).peak0.load ();
        // The second peak has no channel behind it and must stay 0, not repeat the first.
        EXPECT_EQ (newest (p, firstRing (p)).peak1.load (), 0.0f);
    }
    // Uses the peak of the last block only. A lift of 6 dB turns 0.1 into about 0.2; the 1 dB of
    // tolerance leaves room for the filter's overshoot and sag on the square wave.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (published / 0.1f), 6.0f, 1.0f);
}
