/*
 * Runs the Receiver processor block by block against the shared bus and checks what comes out: the
 * delayed music, the gain reduction, the voice level and the report of what was read. A Send in
 * the same process publishes peaks for a stretch of the timeline, then the Receiver processes the
 * block at the play head, so a cycle is publish first, block second. Lookahead is set before
 * prepare, which takes the delay from it. The last test leaves a bus that cannot be attached and
 * expects the same delay without ducking.
 */
#include "OwnSharedObjects.h"
#include "ProcessorTestSupport.h"
#include "Receiver2Edition.h"

#include <gtest/gtest.h>

#include <cmath>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace receiver2_test;
using Layout = juce::AudioProcessor::BusesLayout;

namespace
{
Layout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    Layout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

/** A Send's side of the bus in this process: publishes into row g. */
struct Send
{
    // g picks a row of rings. The ring a Receiver hears is 4 x g plus its column, so g = 3 on
    // column 2 is ring 14.
    void publish (std::int64_t position, int n, float peak0, float peak1, int g = 0)
    {
        bus.publish (position, n, peak0, peak1, g);
    }
    SharedAudioBusManager bus;
};
} // namespace

TEST (ReceiverHost, TellsTheHostWhatItIs)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    EXPECT_EQ (p.getName (), "RECEIVE+QuorrinPLUS");
    EXPECT_EQ (p.getBypassParameter (), p.apvts.getParameter ("bypass"));
    EXPECT_FALSE (p.acceptsMidi ());
    EXPECT_FALSE (p.producesMidi ());
    EXPECT_FALSE (p.isMidiEffect ());
    EXPECT_EQ (p.getTailLengthSeconds (), 0.0);
    EXPECT_EQ (p.getNumPrograms (), 1);
    EXPECT_EQ (p.getCurrentProgram (), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_TRUE (p.hasEditor ());
    EXPECT_EQ (p.getTotalNumInputChannels (), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels (), 2);

    using S = juce::AudioChannelSet;
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (S::stereo (), S::stereo ())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (S::mono (), S::mono ())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (S::mono (), S::stereo ())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (S::stereo (), S::mono ())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (S::disabled (), S::stereo ())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (S::create5point1 (), S::create5point1 ())));
}

// lookaheadIndex is the position in the choice list, not milliseconds; latency is the expected
// delay in samples at this rate.
struct PrepareRow
{
    int lookaheadIndex;
    double rate;
    int maxBlock;
    int latency;
};

class ReceiverPrepare : public ::testing::TestWithParam<PrepareRow>
{
};

TEST_P (ReceiverPrepare, DelayLineAndLatencyAreTheWholeLookaheadAtAnyBlockSize)
{
    const auto row = GetParam ();
    Receiver r{receiver2::edition ()};
    setReal (*r.processor, "lookahead", (float) row.lookaheadIndex);
    prepare (*r.processor, row.rate, row.maxBlock);
    // The latency told to the host, the delay of the music and the window of the reader have to be
    // one figure, or the ducking would slip against the music.
    EXPECT_EQ (r.processor->getLatencySamples (), row.latency);
    EXPECT_EQ (r.processor->getDelayLine ().getDelaySamples (), row.latency);
    EXPECT_EQ (r.processor->getLookaheadSamples (), row.latency);
}

// Index 2 is 100 ms, so 48000 x 0.1 = 4800; index 4 is 500 ms, so 44100 x 0.5 = 22050. Blocks of
// 0, 1 and 16 samples check that a short block does not cap the delay.
INSTANTIATE_TEST_SUITE_P (Rows, ReceiverPrepare,
                          ::testing::Values (PrepareRow{2, 48000, 512, 4800}, PrepareRow{2, 48000, 16, 4800},
                                             PrepareRow{5, 48000, 0, 48000}, PrepareRow{5, 48000, 1, 48000},
                                             PrepareRow{5, 96000, 16, 96000}, PrepareRow{0, 48000, 512, 0},
                                             PrepareRow{4, 44100, 4096, 22050}));

TEST (ReceiverAudio, BypassPassesTheDelayedMusicAndRestartsTheEnvelope)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "lookahead", 1); // 50 ms = 2400 samples
    prepare (p, 48000, 512);
    ASSERT_TRUE (p.getBus ().isAttached ());

    Send send;
    // 40 x 512 = 20480 samples, well past the 2400 of lookahead, so the envelope is open before
    // bypass and its reset can be told from never having moved.
    for (int b = 0; b < 40; ++b)
    {
        send.publish (r.playHead.position, 512, 0.5f, 0.5f);
        r.block (512, 0.25f);
    }
    ASSERT_GT (p.getGainReductionDb (), 1.0f);
    ASSERT_GT (p.sidechainLevel.load (), 0.4f);

    setReal (p, "bypass", 1);
    // Input: a ramp, so the exact delay shows.
    std::vector<float> history;
    for (int b = 0; b < 4; ++b)
    {
        send.publish (r.playHead.position, 1000, 0.5f, 0.5f);
        // 1000 samples is more than the 512 given to prepare, so the delay is also tried with a
        // block larger than announced.
        r.buffer.setSize (2, 1000);
        // The ramp holds sample index + 1. Whole numbers this small are exact in a float, which
        // allows ASSERT_EQ below: output 2400 has to be 1 and output 3999 has to be 1600.
        for (int i = 0; i < 1000; ++i)
            for (int ch = 0; ch < 2; ++ch)
                r.buffer.setSample (ch, i, (float) (b * 1000 + i + 1));
        p.processBlock (r.buffer, r.midi);
        // processBlock is called directly because the input is not a constant, so the play head
        // has to be moved on by hand before the next record is published.
        r.playHead.position += 1000;
        for (int i = 0; i < 1000; ++i)
            history.push_back (r.buffer.getSample (1, i));
    }
    // After the 2400 samples still in the ring from before bypass, the ramp comes out 2400 late.
    for (int t = 2400; t < 4000; ++t)
        ASSERT_EQ (history[(size_t) t], (float) (t - 2400 + 1)) << t;
    EXPECT_EQ (p.getGainReductionDb (), 0.0f);
    EXPECT_EQ (p.sidechainLevel.load (), 0.0f);
    EXPECT_EQ (p.getDucking ().getSmoothedValue (), 0.0f);

    // Bypass off: the envelope starts again from 0.
    setReal (p, "bypass", 0);
    // One block after a restart the value has only begun to rise; an envelope kept from before
    // bypass would show as a larger one.
    send.publish (r.playHead.position, 512, 0.5f, 0.5f);
    r.block (512);
    EXPECT_GT (p.getDucking ().getSmoothedValue (), 0.0f);
    EXPECT_LT (p.getDucking ().getSmoothedValue (), 0.01f);
}

TEST (ReceiverAudio, ProcessBlockBypassedDelaysStampsAndReadsNothing)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "lookahead", 1);
    prepare (p, 48000, 512);

    Send send;
    std::vector<float> out;
    for (int b = 0; b < 10; ++b)
    {
        send.publish (r.playHead.position, 512, 0.9f, 0.9f);
        const auto before = p.getPresence ().lastBlockMs.load ();
        r.buffer.setSize (2, 512);
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                r.buffer.setSample (ch, i, (float) (b * 512 + i + 1));
        p.processBlockBypassed (r.buffer, r.midi);
        EXPECT_GT (p.getPresence ().lastBlockMs.load (), before);
        EXPECT_NE (p.getTransport ().lastBlockMs (), 0u);
        // Without this step two blocks could carry the same time, and the EXPECT_GT on the next
        // stamp would fail.
        TestClocks::advance (11);
        for (int i = 0; i < 512; ++i)
            out.push_back (r.buffer.getSample (0, i));
    }
    for (int t = 0; t < 5120; ++t)
        ASSERT_EQ (out[(size_t) t], t < 2400 ? 0.0f : (float) (t - 2400 + 1)) << t;
    EXPECT_EQ (p.getGainReductionDb (), 0.0f);
    EXPECT_EQ (p.sidechainLevel.load (), 0.0f);
    EXPECT_EQ (p.getLastReadReport ().reads, 0);
}

TEST (ReceiverAudio, PeaksPublishedOnTheColumnDriveTheEnvelope)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    // Chosen by hand, because the number a new Receiver gets depends on the instances made before
    // it. Column 2 reads rings 2, 6, 10 and 14, hence the 4 reads below.
    setReal (p, "receiver", 2);
    setReal (p, "attack", 5);
    prepare (p, 48000, 512);

    Send send;
    send.publish (r.playHead.position, 512, 1.0f, 1.0f, 3);
    r.block (512); // the first block takes up its column: what was there before is not heard
    EXPECT_EQ (p.getLastReadReport ().reads, 4);
    EXPECT_EQ (p.getLastReadReport ().hitMask, 0u);

    send.publish (r.playHead.position, 512, 1.0f, 1.0f, 3);
    r.block (512);
    EXPECT_EQ (p.getLastReadReport ().hitMask, 1u << 14); // ring 4 x 3 + 2

    for (int b = 0; b < 40; ++b)
    {
        send.publish (r.playHead.position, 512, 0.3f, 0.6f, 3);
        r.block (512, 1.0f);
    }
    // These 40 blocks last 427 ms. The peak of 1.0 heard before falls 20 dB per second, so by now
    // it would be at about 0.37, and the level shown comes from the new records.
    EXPECT_NEAR (p.sidechainLevel.load (), 0.6f, 1.0e-6f) << "the larger channel, held";
    EXPECT_EQ (p.getDucking ().getTarget (), 1.0f);
    // 15 dB is the default amount; an input of 1.0 then leaves 10^(-15/20) = 0.17783.
    EXPECT_NEAR (p.getGainReductionDb (), 15.0f, 0.01f);
    EXPECT_NEAR (r.buffer.getSample (0, 511), 0.17783f, 1.0e-3f);

    // Records far outside the window (another place on the timeline) are not heard.
    for (int b = 0; b < 200; ++b)
    {
        // 10000000 samples are more than 200 s at 48000 Hz. The 200 blocks last about 2.1 s, which
        // gives the release time to bring the reduction back under 0.1 dB.
        send.publish (r.playHead.position + 10000000, 512, 0.9f, 0.9f, 3);
        r.block (512, 1.0f);
    }
    EXPECT_EQ (p.getLastReadReport ().mode, 'S');
    EXPECT_EQ (p.getLastReadReport ().hits, 0);
    EXPECT_EQ (p.getDucking ().getTarget (), 0.0f);
    EXPECT_LT (p.getGainReductionDb (), 0.1f);
}

TEST (ReceiverAudio, MonoReceiverIgnoresTheSendsSecondChannel)
{
    // Both rounds publish the same two peaks, the loud one on the second channel. The mono
    // Receiver may see just the 0.001, which is -60 dB and too quiet to open the envelope.
    for (int channels : {1, 2})
    {
        Receiver r{receiver2::edition ()};
        r.channels = channels;
        auto& p = *r.processor;
        const auto set = channels == 1 ? juce::AudioChannelSet::mono () : juce::AudioChannelSet::stereo ();
        ASSERT_TRUE (p.setBusesLayout (layoutOf (set, set)));
        prepare (p, 48000, 512);

        Send send;
        for (int b = 0; b < 10; ++b)
        {
            send.publish (r.playHead.position, 512, 0.001f, 0.8f);
            r.block (512);
        }
        EXPECT_EQ (p.getDucking ().getTarget (), channels == 1 ? 0.0f : 1.0f) << channels;
        EXPECT_NEAR (p.sidechainLevel.load (), channels == 1 ? 0.001f : 0.8f, 1.0e-6f);
    }
}

TEST (ReceiverAudio, NonFiniteBusValuesNeverReachTheEnvelope)
{
    // In a recursive smoother a NaN would stay for good, as arithmetic on NaN gives NaN, so one
    // bad record would spoil the blocks after it.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN (), std::numeric_limits<float>::infinity (),
                         -std::numeric_limits<float>::infinity ()};
    // Records with and without a timeline position are both tried, so a bad value has to be
    // stopped whether or not the host gives a position.
    for (bool knownPosition : {true, false})
        for (float value : bad)
        {
            Receiver r{receiver2::edition ()};
            r.playHead.known = knownPosition;
            auto& p = *r.processor;
            prepare (p, 48000, 512);
            Send send;
            for (int b = 0; b < 5; ++b)
            {
                send.publish (knownPosition ? r.playHead.position : quorrin::kUnknownPosition, 512, value,
                              value);
                const auto& out = r.block (512);
                ASSERT_TRUE (std::isfinite (out.getSample (0, 0)));
            }
            EXPECT_EQ (p.getDucking ().getTarget (), 0.0f) << value << " known " << knownPosition;
            EXPECT_TRUE (std::isfinite (p.sidechainLevel.load ()));
            EXPECT_EQ (p.getGainReductionDb (), 0.0f);
        }
}

TEST (ReceiverAudio, RecordsPublishedBeforePrepareAreIgnored)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    Send send;
    // Written before prepare and before the first block, so it lies behind the point from which
    // the reader starts to listen.
    send.publish (0, 512, 0.9f, 0.9f);
    prepare (p, 48000, 512);
    r.block (512);
    EXPECT_EQ (p.getDucking ().getTarget (), 0.0f);
    EXPECT_EQ (p.getLastReadReport ().found, 0);
}

TEST (ReceiverAudio, ChangingTheReceiverDuringPlaybackIgnoresWhatTheNewColumnHeldBefore)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "receiver", 0);
    setReal (p, "attack", 5);
    prepare (p, 48000, 512);
    r.block (512);

    // A loud record waits in ring 1 (column 1) while the Receiver plays on column 0.
    Send send;
    send.publish (r.playHead.position, 512, 0.9f, 0.9f, 0);
    setReal (p, "receiver", 1);
    // The block that notices the new column listens from where its rings stand now. Otherwise the
    // 0.9 from before the switch would duck the music at once.
    r.block (512);
    EXPECT_EQ (p.getLastReadReport ().found, 0) << "baselines of rings 1, 5, 9, 13 moved at this block";
    EXPECT_EQ (p.getDucking ().getTarget (), 0.0f);

    send.publish (r.playHead.position - 512, 512, 0.9f, 0.9f, 0); // the Send's block of the cycle before
    r.block (512);
    EXPECT_EQ (p.getLastReadReport ().hitMask, 1u << 1);
    EXPECT_EQ (p.getDucking ().getTarget (), 1.0f);
}

TEST (ReceiverAudio, VoiceMeterHoldsThePeakAndFalls20DbPerSecond)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    // 480 samples at 48000 Hz are 10 ms, so the 100 blocks below are one second, in which 20 dB
    // takes 1.0 down to 0.1.
    prepare (p, 48000, 480);
    r.block (480); // takes up the column
    Send send;
    send.publish (r.playHead.position - 480, 480, 1.0f, 0.0f); // the Send's block of the cycle before
    r.block (480);
    ASSERT_FLOAT_EQ (p.sidechainLevel.load (), 1.0f);

    for (int b = 0; b < 100; ++b) // one second of silence
    {
        send.publish (r.playHead.position, 480, 0.0f, 0.0f);
        r.block (480);
    }
    EXPECT_NEAR (p.sidechainLevel.load (), 0.1f, 1.0e-4f);

    // Another 6 s would take the level 120 dB further down, from 0.1 to 1e-7, which is under the
    // floor.
    for (int b = 0; b < 600; ++b)
    {
        send.publish (r.playHead.position, 480, 0.0f, 0.0f);
        r.block (480);
    }
    EXPECT_EQ (p.sidechainLevel.load (), 0.0f); // below 1e-6 it drops to 0
}

TEST (ReceiverAudio, SoundParameterChangesReachTheEnvelopeAtTheNextBlock)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "attack", 5);
    prepare (p, 48000, 512);
    Send send;
    for (int b = 0; b < 60; ++b)
    {
        send.publish (r.playHead.position, 512, 1.0f, 1.0f);
        r.block (512);
    }
    ASSERT_NEAR (p.getGainReductionDb (), 15.0f, 0.01f);

    // Setting a parameter only raises the flag; the next block takes up the new value and clears
    // it.
    setReal (p, "amount", 30);
    EXPECT_TRUE (p.coefficientsDirty.load ());
    send.publish (r.playHead.position, 512, 1.0f, 1.0f);
    r.block (512);
    EXPECT_FALSE (p.coefficientsDirty.load ());
    // The envelope is already fully open, so the new amount applies in full within one block
    // instead of going through the attack again.
    EXPECT_NEAR (p.getGainReductionDb (), 30.0f, 0.01f);

    setReal (p, "eq_carve", 1);
    setReal (p, "carve_depth", 20);
    send.publish (r.playHead.position, 512, 1.0f, 1.0f);
    r.block (512);
    EXPECT_NEAR (p.getCarveReductionDb (), 20.0f, 0.01f);

    // "bypass" and "meter_source" are not sound parameters.
    setReal (p, "meter_source", 1);
    EXPECT_FALSE (p.coefficientsDirty.load ());
}

TEST (ReceiverAudio, EveryPrepareGivesAllSixteenRingsTheSampleRate)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    ASSERT_TRUE (p.getBus ().isAttached ());
    const auto& buses = p.getBus ().getSegment ()->buses;

    // Two rates in turn, because the second prepare has to overwrite what the first one left. All
    // rings are checked, not just the four of this Receiver's column.
    for (double rate : {44100.0, 96000.0})
    {
        prepare (p, rate, 512);
        for (int k = 0; k < SharedAudioBusManager::kNumRings; ++k)
            EXPECT_EQ (buses[k].sampleRate.load (), rate) << "ring " << k;
    }
}

// Settings sync counts as activity the blocks the Receiver processed since sync was switched
// on: processBlock counts, processBlockBypassed does not, and an offline render never counts.
TEST (ReceiverSync, SwitchFollowsItsParameterAndOnlyProcessedBlocksCountAsActivity)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    ASSERT_TRUE (p.getSync ().hasRecord ());
    EXPECT_FALSE (p.getSync ().isEnabled ());

    setReal (p, "sync_enabled", 1);
    EXPECT_TRUE (p.getSync ().isEnabled ());
    prepare (p, 48000, 512);

    r.block (512, 0.5f, true);
    setReal (p, "attack", 120); // a synced change looks for activity
    EXPECT_EQ (p.getSync ().getLastActiveMs (), 0) << "a bypassed block is no activity";

    r.block (512);
    setReal (p, "attack", 130);
    EXPECT_NE (p.getSync ().getLastActiveMs (), 0);

    setReal (p, "sync_enabled", 0);
    EXPECT_FALSE (p.getSync ().isEnabled ());

    // Rendering offline: blocks run, but the instance neither publishes nor counts as active.
    p.setNonRealtime (true);
    prepare (p, 48000, 512);
    // Switching on again starts the count afresh; otherwise the time recorded at the change to
    // attack 130 would still stand at the check below.
    setReal (p, "sync_enabled", 1);
    r.block (512);
    setReal (p, "attack", 140);
    EXPECT_EQ (p.getSync ().getLastActiveMs (), 0);
}

// A bus object that another process left too small: the Receiver never attaches, delays and
// passes its music untouched, shows no voice level and still reports its latency.
TEST (ReceiverAudio, WithoutTheBusTheMusicIsOnlyDelayed)
{
    const OwnSharedObjects objects;

    // O_EXCL makes the call fail if the object already exists, so a valid fd proves that the
    // undersized object is the one made here.
    const int fd =
        ::shm_open (QWSharedMemory::systemNameFor (SharedAudioBusManager::kObjectName).toRawUTF8 (),
                    O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::ftruncate (fd, 4096), 0);
    ::close (fd);

    {
        Receiver r{receiver2::edition ()};
        auto& p = *r.processor;
        ASSERT_FALSE (p.getBus ().isAttached ());

        setReal (p, "lookahead", 2); // 100 ms
        p.runPendingLookaheadUpdate ();
        EXPECT_EQ (p.getLatencySamples (), 4800) << "announced without a bus";
        prepare (p, 48000, 512);
        EXPECT_EQ (p.getLatencySamples (), 4800);

        std::vector<float> out;
        for (int b = 0; b < 20; ++b)
        {
            r.buffer.setSize (2, 512);
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    r.buffer.setSample (ch, i, (float) (b * 512 + i + 1));
            p.processBlock (r.buffer, r.midi);
            for (int i = 0; i < 512; ++i)
                out.push_back (r.buffer.getSample (0, i));
        }
        for (int t = 0; t < (int) out.size (); ++t)
            ASSERT_EQ (out[(size_t) t], t < 4800 ? 0.0f : (float) (t - 4800 + 1)) << t;

        EXPECT_EQ (p.sidechainLevel.load (), 0.0f);
        EXPECT_EQ (p.getGainReductionDb (), 0.0f);
        p.runTimerTick (); // no table: the upkeep does nothing
        EXPECT_EQ (p.getPresence ().heldEntry (), nullptr);
        // With a lookahead set and no table, no Send can confirm it, so the answer is no. With
        // lookahead 0 there is nothing to confirm.
        EXPECT_FALSE (p.areLookaheadSendsInSync ());
        setReal (p, "lookahead", 0);
        EXPECT_TRUE (p.areLookaheadSendsInSync ());
    }
}
