/*
 * Follows a Send's lookahead, in milliseconds, from where it can come from to where it is
 * reported. A Receiver's entry in the presence table or a restored state supplies the value, a
 * timer tick or setStateInformation takes it over, and the tests then read back lookaheadMs, the
 * state tree, the presence entry and the latency. The delay line follows only at a later block or
 * preparation, so delay and latency are checked apart. The later tests save and restore whole
 * states, then feed in damaged and random bytes.
 */
#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include "SendParameters.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <random>

using namespace send_test;

namespace
{
class SendLookaheadStateTest : public ::testing::Test
{
protected:
    // Declared first, so it is built before the other two members and destroyed after them. The
    // processors are locals of the test bodies and are gone before any of the three.
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    ScopedClocks clocks;

    // Snapshot of the parameters by ID, holding the normalised 0..1 values that hosts see, so two
    // snapshots can be compared exactly.
    static std::map<juce::String, float> values (QuorrinSendAudioProcessor& p)
    {
        std::map<juce::String, float> v;
        for (auto* param : p.getParameters ())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (param))
                v[r->getParameterID ()] = r->getValue ();
        return v;
    }

    // Saves the current state of p and rewrites only its lookahead attribute, so restoring the
    // result into p changes no parameter. The value goes in as text, which lets callers plant
    // something that is not a number; a void var removes the attribute.
    static juce::MemoryBlock stateWithLookahead (QuorrinSendAudioProcessor& p, const juce::var& ms)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        auto xml = StateBlob::read (block.getData (), (int) block.getSize ());
        if (ms.isVoid ())
            xml->removeAttribute ("lookaheadMs");
        else
            xml->setAttribute ("lookaheadMs", ms.toString ());
        StateBlob::write (*xml, block);
        return block;
    }

    // Works out the expected samples separately from the processor's own function, rounded to the
    // nearest: 200 ms at 48000 Hz is 9600, 700 ms at 44100 Hz is 30870.
    static int samplesAt (int ms, double rate) { return (int) std::llround (ms * 0.001 * rate); }
};
} // namespace

TEST_F (SendLookaheadStateTest, StoppedSendAdoptsTheLookaheadOfTheReceiverThatPlayedWithIt)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    prepare (p, 48000.0, 480);
    // Taken before the first block, so the Receiver's run starts together with the Send's.
    const auto start = ScopedClocks::wallNow ();
    putReceiver (p, 100, 200, start, start + 1000);

    play (p, 1000);
    EXPECT_EQ (p.lookaheadMs.load (), 0) << "nothing is adopted while blocks arrive";
    ASSERT_NE (p.getPresence ().heldEntry (), nullptr);

    stopAndTick (p);
    EXPECT_EQ (p.lookaheadMs.load (), 200);
    EXPECT_EQ ((int) p.apvts.state.getProperty ("lookaheadMs"), 200);
    EXPECT_EQ (p.getLatencySamples (), samplesAt (200, 48000.0));
    EXPECT_EQ (p.getPresence ().heldEntry ()->lookaheadMs.load (), 200);
    EXPECT_EQ (p.getDelaySamples (), 0) << "the delay changes at a block boundary";
    play (p, 10);
    // The tick has already raised the latency to 9600 samples; the delay line catches up here,
    // once blocks arrive again.
    EXPECT_EQ (p.getDelaySamples (), samplesAt (200, 48000.0)) << "without a new prepare";
    prepare (p, 48000.0, 480);
    EXPECT_EQ (p.getDelaySamples (), samplesAt (200, 48000.0));

    // The Receiver changes to 500 while all are stopped: the next tick follows it.
    p.getBus ().getPresenceTable ()[100].lookaheadMs = 500;
    stopAndTick (p);
    EXPECT_EQ (p.lookaheadMs.load (), 500);

    // A second Receiver at 1000 whose run overlapped: the largest wins.
    putReceiver (p, 101, 1000, start + 900, start + 5000);
    // The table now holds 500 from entry 100 and 1000 from entry 101. Entry 101 starts at 900 ms,
    // inside the second that the Send played.
    stopAndTick (p);
    EXPECT_EQ (p.lookaheadMs.load (), 1000);
}

TEST_F (SendLookaheadStateTest, AHostThatSaysItIsStoppedWhileCallingBlocksLetsTheSendAdopt)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    FixedPlayHead head;
    p.setPlayHead (&head);
    prepare (p, 48000.0, 480);
    const auto start = ScopedClocks::wallNow ();
    // The run ends far in the future, so this Receiver still counts as playing with the Send
    // throughout the test.
    putReceiver (p, 100, 200, start, start + 100000);

    play (p, 1000);
    EXPECT_EQ (p.lookaheadMs.load (), 0) << "the host says it plays";

    head.playing = false;
    // Only 20 ms pass, well short of the 250 ms of silence that would otherwise mean stopped, so
    // it is the play head's answer that allows the adoption.
    play (p, 20); // the host keeps calling blocks, and ticks come between them
    p.timerCallback ();
    EXPECT_EQ (p.lookaheadMs.load (), 200);
    EXPECT_EQ (p.getLatencySamples (), samplesAt (200, 48000.0));
    play (p, 10);
    EXPECT_EQ (p.getDelaySamples (), samplesAt (200, 48000.0));

    // Playing again: a restored state only stores its lookahead, the latency stays.
    head.playing = true;
    // A block has to run after the switch, because the processor reads the play head while it
    // processes; the restore below then meets a Send that is playing.
    play (p, 10);
    // Data and size come from two separate temporaries. Both live until the call ends and hold the
    // same bytes, since nothing changes p between them.
    p.setStateInformation (stateWithLookahead (p, 500).getData (),
                           (int) stateWithLookahead (p, 500).getSize ());
    EXPECT_EQ (p.lookaheadMs.load (), 500);
    EXPECT_EQ (p.getLatencySamples (), samplesAt (200, 48000.0));
    // The play head is declared after the processor and so is destroyed first; the pointer to it
    // has to be cleared before that.
    p.setPlayHead (nullptr);
}

TEST_F (SendLookaheadStateTest, NothingChangesWhilePlayingWhateverTheReceiversDo)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    prepare (p, 48000.0, 480);
    const auto start = ScopedClocks::wallNow ();
    auto& receiver = putReceiver (p, 7, 200, start, start + 100000);
    for (int ms : {100, 500, 1000})
    {
        // Changed in the table directly, as a Receiver would do it, followed by a full second of
        // blocks that must not pick it up.
        receiver.lookaheadMs = ms;
        play (p, 1000);
        EXPECT_EQ (p.lookaheadMs.load (), 0);
        EXPECT_EQ (p.getLatencySamples (), 0);
    }
    // 249 ms after the last block still counts as playing; 250 ms does not.
    ScopedClocks::advance (249);
    p.timerCallback ();
    EXPECT_EQ (p.lookaheadMs.load (), 0);
    // Now exactly 250 ms since the last block, the first moment that counts as stopped. The tick
    // adopts 1000, the Receiver's current value, and not one of those it passed through.
    ScopedClocks::advance (1);
    p.timerCallback ();
    EXPECT_EQ (p.lookaheadMs.load (), 1000);
}

TEST_F (SendLookaheadStateTest, AShortRunAloneKeepsTheLookaheadAndALongOneAdoptsZero)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    prepare (p, 48000.0, 480);
    // A start value other than zero, so that keeping the lookahead and adopting 0 give different
    // results.
    p.adoptLookaheadMs (500, "test");

    play (p, 1000);
    stopAndTick (p);
    EXPECT_EQ (p.lookaheadMs.load (), 500);

    // With no Receiver around, one second of playing was too short to decide anything; two seconds
    // are enough to conclude that no lookahead is needed.
    play (p, 2000); // a new run, since the gap was over 250 ms
    stopAndTick (p);
    EXPECT_EQ (p.lookaheadMs.load (), 0);
    EXPECT_EQ (p.getLatencySamples (), 0);
}

TEST_F (SendLookaheadStateTest, TheFirstTickAfterAnUnclaimedRunClaimsAndDecidesAndWithoutABusNothingIsAdopted)
{
    // No timer tick while playing, so no presence entry yet: the first tick after the run
    // claims one and then decides on the run it just saw.
    QuorrinSendAudioProcessor p{send2::edition ()};
    prepare (p, 48000.0, 480);
    p.adoptLookaheadMs (300, "test");
    juce::MidiBuffer midi;
    // 200 blocks of 480 samples at 48 kHz, with the clock moved 10 ms for each, make a run of 2 s.
    // The blocks are called directly so that no tick comes in between.
    for (int i = 0; i < 200; ++i)
    {
        ScopedClocks::advance (10);
        juce::AudioBuffer<float> b (2, 480);
        b.clear ();
        p.processBlock (b, midi);
    }
    ScopedClocks::advance (300);
    p.timerCallback (); // claims now, and goes on to adopt 0 after a 2 s run alone
    EXPECT_EQ (p.lookaheadMs.load (), 0);

    // Without a bus there is no table at all: only restores change the lookahead. A bus
    // object one byte short leaves the instance unattached.
    OwnSharedObjects shortBus;
    // Has to exist before the processor below is built, so that the processor meets an object too
    // small for the segment.
    QWSharedMemory tooSmall (SharedAudioBusManager::kObjectName, (int) sizeof (SharedAudioBusSegment) - 1);
    QuorrinSendAudioProcessor unattached{send2::edition ()};
    EXPECT_FALSE (unattached.getBus ().isAttached ());
    unattached.adoptLookaheadMs (300, "test");
    // The same two seconds alone made the attached Send above adopt 0; here 300 has to survive.
    play (unattached, 2000);
    stopAndTick (unattached);
    EXPECT_EQ (unattached.lookaheadMs.load (), 300);
}

TEST_F (SendLookaheadStateTest, SavedStateRoundTripsEveryParameterAndTheLookahead)
{
    QuorrinSendAudioProcessor a{send2::edition ()};
    // Each value differs from the parameter's default, so one that was not restored would show.
    // The map sorts its keys by address, so the order in which the values are set is not the order
    // listed.
    const std::map<const char*, float> settings = {
        {"bus", 3.0f},
        {"gate", -30.0f},
        {"compEnabled", 1.0f},
        {"eqEnabled", 1.0f},
        {"compressorFirst", 0.0f},
        {"preProcess", 1.0f},
        {"sendBypass", 1.0f},
        {"compThreshold", 62.5f},
        {"compMakeup", -4.5f},
        {"compLimit", 1.0f},
        {"lowShelfFreq", 230.5f},
        {"lowShelfGain", 3.3f},
        {"peakFreq", 2500.0f},
        {"peakGain", -7.7f},
        {"peakQ", 2.5f},
        {"highShelfFreq", 12000.0f},
        {"highShelfGain", 9.9f},
    };
    for (const auto& [id, v] : settings)
        setValue (a, id, v);
    a.adoptLookaheadMs (300, "test");

    juce::MemoryBlock block;
    a.getStateInformation (block);
    auto xml = StateBlob::read (block.getData (), (int) block.getSize ());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName (), "Parameters");
    EXPECT_EQ (xml->getIntAttribute ("lookaheadMs"), 300);
    EXPECT_EQ (xml->getNumChildElements (), 17);
    for (auto* child : xml->getChildIterator ())
    {
        EXPECT_EQ (child->getTagName (), "PARAM");
        const auto id = child->getStringAttribute ("id");
        // The state holds values in their own units, such as -30 for the gate, not the normalised
        // ones.
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), getValue (a, id.toRawUTF8 ())) << id;
    }

    // After a's choice of number 4 the numbering wraps, so b starts as number 1. The 4 expected at
    // the end can therefore only come from the restore.
    QuorrinSendAudioProcessor b{send2::edition ()};
    b.setStateInformation (block.getData (), (int) block.getSize ());
    for (const auto& [id, v] : settings)
        EXPECT_NEAR (getValue (b, id), v, 1e-4f) << id;
    EXPECT_EQ (b.lookaheadMs.load (), 300);
    EXPECT_EQ (b.getLatencySamples (), samplesAt (300, 48000.0)); // no rate yet: 48 kHz
    EXPECT_EQ (b.getAssignment ().assigned, 4);                   // the restored "bus" reached the counter
}

TEST_F (SendLookaheadStateTest, RestoreAdoptsWhileStoppedAndOnlyStoresWhilePlaying)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    prepare (p, 44100.0, 441);
    auto seven = stateWithLookahead (p, 700);

    // Prepared but without a block so far, which counts as stopped, so the latency moves together
    // with the stored value.
    p.setStateInformation (seven.getData (), (int) seven.getSize ());
    EXPECT_EQ (p.lookaheadMs.load (), 700);
    EXPECT_EQ (p.getLatencySamples (), samplesAt (700, 44100.0));

    QuorrinSendAudioProcessor playing{send2::edition ()};
    prepare (playing, 48000.0, 480);
    play (playing, 500);
    ASSERT_NE (playing.getPresence ().heldEntry (), nullptr);
    auto state = stateWithLookahead (playing, 700);
    playing.setStateInformation (state.getData (), (int) state.getSize ());
    EXPECT_EQ (playing.lookaheadMs.load (), 700);
    EXPECT_EQ (playing.getPresence ().lookaheadMs.load (), 700);
    EXPECT_EQ (playing.getPresence ().heldEntry ()->lookaheadMs.load (), 700);
    EXPECT_EQ (playing.getLatencySamples (), 0); // until the next adoption or preparation
    // Preparing reports the stored 700 ms as 33600 samples, which the restore had held back while
    // blocks were arriving.
    prepare (playing, 48000.0, 480);
    EXPECT_EQ (playing.getLatencySamples (), samplesAt (700, 48000.0));
}

TEST_F (SendLookaheadStateTest, RestoredLookaheadIsLimitedAndAbsentMeansZero)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    // Covers both limits, values at and inside them, a number too long for 64 bits, which must end
    // at 1000 and not wrap, text that is no number, and a missing attribute.
    const struct
    {
        juce::var property;
        int expected;
    } rows[] = {{5000, 1000}, {-20, 0},         {1000, 1000},
                {0, 0},       {250, 250},       {"99999999999999999999", 1000},
                {"abc", 0},   {juce::var (), 0}};
    for (const auto& r : rows)
    {
        // Starts each row from 100, a value no row expects, so a restore that did nothing would
        // fail.
        p.adoptLookaheadMs (100, "test");
        auto block = stateWithLookahead (p, r.property);
        p.setStateInformation (block.getData (), (int) block.getSize ());
        EXPECT_EQ (p.lookaheadMs.load (), r.expected) << r.property.toString ();
        EXPECT_EQ (p.getLatencySamples (), samplesAt (r.expected, 48000.0)) << r.property.toString ();
    }
}

TEST_F (SendLookaheadStateTest, DamagedStatesChangeNoParameter)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    setValue (p, "gate", -12.0f);
    setValue (p, "peakQ", 3.0f);
    p.adoptLookaheadMs (300, "test");
    juce::MemoryBlock good;
    p.getStateInformation (good);
    const auto before = values (p);

    auto bytes = [&]
    {
        return std::vector<char> ((const char*) good.getData (),
                                  (const char*) good.getData () + good.getSize ());
    };
    // Each copy is damaged in one place. This one changes the last of the four bytes in front of
    // the length field.
    auto wrongMagic = bytes ();
    wrongMagic[3] = '?';
    // Bytes 4 to 7 hold the length of the text that follows.
    auto zeroLength = bytes ();
    ASSERT_GT (zeroLength.size (), 8u);
    for (size_t i = 4; i < 8; ++i)
        zeroLength.at (i) = 0;
    auto otherRoot = bytes ();
    const auto at = std::string (otherRoot.begin (), otherRoot.end ()).find ("<Parameters");
    // Turns the opening tag into <Qarameters without changing the size, so the length field still
    // fits.
    otherRoot[at + 1] = 'Q';
    auto broken = bytes ();
    // The length field still names the full size, more than the bytes that are left.
    broken.resize (broken.size () / 2);

    auto eightBytes = bytes ();
    eightBytes.resize (8);

    const struct
    {
        const char* what;
        std::vector<char> data;
    } rows[] = {{"empty", {}},
                {"eight bytes", eightBytes},
                {"wrong magic", wrongMagic},
                {"length 0", zeroLength},
                {"other root", otherRoot},
                {"cut in half", broken}};

    // Other values on the live parameters, to see that nothing is restored.
    setValue (p, "gate", -40.0f);
    const auto live = values (p);
    for (const auto& r : rows)
    {
        p.setStateInformation (r.data.data (), (int) r.data.size ());
        EXPECT_EQ (values (p), live) << r.what;
        // The lookahead step still runs on the current tree's property.
        EXPECT_EQ (p.lookaheadMs.load (), 300) << r.what;
    }
    // The good state has the gate at -12 and the live one at -40. If the two were equal, the loop
    // above could not notice a state that was restored after all.
    EXPECT_NE (before, live);
}

TEST_F (SendLookaheadStateTest, FuzzedStatesNeverCrashAndRejectedOnesChangeNothing)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    juce::MemoryBlock good;
    p.getStateInformation (good);
    const std::vector<unsigned char> seed ((const unsigned char*) good.getData (),
                                           (const unsigned char*) good.getData () + good.getSize ());

    // The fixed seed repeats the same edits on each run, so an iteration number in a failure
    // message can be reproduced.
    std::mt19937 rng (20261216);
    // Uses the real clock, not the test clock, to bound the time on slow builds; such a run may
    // stop before 4000 iterations.
    const auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (5);
    for (int iteration = 0; iteration < 4000 && std::chrono::steady_clock::now () < deadline; ++iteration)
    {
        auto data = seed;
        const int edits = 1 + (int) (rng () % 8);
        // Stops once the data is empty, because the position below is taken modulo the size.
        // Cutting at position 0 is what empties it.
        for (int e = 0; e < edits && !data.empty (); ++e)
        {
            const size_t at = rng () % data.size ();
            switch (rng () % 5)
            {
                case 0:
                    data[at] ^= (unsigned char) (1u << (rng () % 8));
                    break;
                case 1:
                    data[at] = (unsigned char) rng ();
                    break;
                case 2:
                    data.resize (at);
                    break;
                case 3:
                    data.insert (data.begin () + (long) at, (unsigned char) rng ());
                    break;
                default: // the length field
                    if (data.size () >= 8)
                        for (int i = 4; i < 8; ++i)
                            data[(size_t) i] = (unsigned char) rng ();
                    break;
            }
        }

        // Taken anew each time, since a damaged state that is still readable may be restored and
        // change the values.
        const auto before = values (p);
        p.setStateInformation (data.data (), (int) data.size ());

        // Reads the same bytes again to learn whether the processor had to reject them. The case
        // of the root name is ignored, so a state differing only in case is not held to the
        // no-change rule.
        auto xml = StateBlob::read (data.data (), (int) data.size ());
        if (xml == nullptr || !xml->getTagName ().equalsIgnoreCase ("Parameters"))
        {
            ASSERT_EQ (values (p), before) << "iteration " << iteration;
        }
        // Holds for accepted states too. A NaN fails both comparisons, so it would be caught here
        // as well.
        for (const auto& [id, v] : values (p))
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << id << " at iteration " << iteration;
        ASSERT_GE (p.lookaheadMs.load (), 0);
        ASSERT_LE (p.lookaheadMs.load (), 1000);
    }
}
