#include "ProcessorTestSupport.h"
#include "Receiver2Edition.h"

#include <gtest/gtest.h>

using namespace receiver2_test;

namespace
{
/** Presence entries written by hand, as Sends in other processes would; freed afterwards. */
class FakeSends
{
public:
    explicit FakeSends (const QuorrinReceiverAudioProcessor& p)
        : table (p.getBus ().getPresenceTable ())
    {
    }

    ~FakeSends ()
    {
        for (int i : used)
        {
            table[i].kind.store (0);
            table[i].instanceId.store (0);
        }
    }

    PresenceEntry& add (int lookaheadMs, std::int64_t runStartMs, std::int64_t lastBlockMs, int kind = 2)
    {
        for (int i = 0; i < SharedAudioBusSegment::kNumPresenceEntries; ++i)
        {
            std::uint64_t expected = 0;
            if (table[i].instanceId.compare_exchange_strong (expected, 0xABC000 + (std::uint64_t) i))
            {
                used.push_back (i);
                table[i].kind.store (kind);
                table[i].lookaheadMs.store (lookaheadMs);
                table[i].runStartMs.store (runStartMs);
                table[i].lastBlockMs.store (lastBlockMs);
                return table[i];
            }
        }
        throw std::runtime_error ("presence table full");
    }

    PresenceEntry* table;
    std::vector<int> used;
};

/** A Receiver that has played a few blocks and holds its presence entry. */
void playAndClaim (Receiver& r, int blockSize = 512)
{
    prepare (*r.processor, r.sampleRate, blockSize);
    for (int b = 0; b < 5; ++b)
        r.block (blockSize);
    r.processor->runTimerTick ();
    ASSERT_NE (r.processor->getPresence ().heldEntry (), nullptr);
}
} // namespace

TEST (ReceiverLatency, LookaheadChangeWhileStoppedIsAnnouncedAtOnceAndWhilePlayingWaits)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;

    // Never prepared, never played: the new figure at 48000 Hz, uncapped.
    setReal (p, "lookahead", 3);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getLatencySamples (), 9600);

    prepare (p, 44100, 64);
    EXPECT_EQ (p.getLatencySamples (), 8820);

    // Blocks arriving: the presence takes the new lookahead, the latency stays.
    r.sampleRate = 44100;
    playAndClaim (r, 64);
    r.block (64);
    TestClocks::advance (100);
    setReal (p, "lookahead", 4);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getLatencySamples (), 8820);
    EXPECT_EQ (p.getPresence ().heldEntry ()->lookaheadMs.load (), 500);
    EXPECT_EQ (p.getPresence ().lookaheadMs.load (), 500);
    r.block (64);
    EXPECT_EQ (p.getDelayLine ().getDelaySamples (), 8820) << "the delay keeps the latency the host has";

    // 249 ms after the last block still counts as playing; 250 ms does not.
    TestClocks::advance (249 - 1); // the block moved the clock on by 1 ms
    p.announceLookaheadLatency ();
    EXPECT_EQ (p.getLatencySamples (), 8820);
    TestClocks::advance (1);
    p.announceLookaheadLatency ();
    EXPECT_EQ (p.getLatencySamples (), 22050) << "the whole 500 ms, also at a block of 64";
    r.block (64);
    EXPECT_EQ (p.getDelayLine ().getDelaySamples (), 22050) << "the delay follows at the next block";

    prepare (p, 44100, 64);
    EXPECT_EQ (p.getLatencySamples (), 22050);
}

TEST (ReceiverLatency, AHostThatSaysItIsStoppedGetsTheNewLatencyWhileItKeepsCallingBlocks)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    prepare (p, 48000, 512);
    r.playHead.playing = false;
    r.block (512);

    setReal (p, "lookahead", 3);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getLatencySamples (), 9600) << "blocks keep coming, but the host is stopped";
    r.block (512);
    EXPECT_EQ (p.getDelayLine ().getDelaySamples (), 9600);
    EXPECT_EQ (p.getLookaheadSamples (), 9600) << "the reader's window follows the delay";

    // Rolling: the latency stays, whatever the lookahead.
    r.playHead.playing = true;
    r.block (512);
    setReal (p, "lookahead", 1);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getLatencySamples (), 9600);
    EXPECT_EQ (p.getPresence ().lookaheadMs.load (), 50);

    // A play head without a word on the transport: the age of the last block decides.
    r.playHead.known = false;
    r.block (512);
    setReal (p, "lookahead", 2);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getLatencySamples (), 9600);
    TestClocks::advance (250);
    p.announceLookaheadLatency ();
    EXPECT_EQ (p.getLatencySamples (), 4800);
}

TEST (ReceiverLatency, CounterWrapIsHandledAsAnUnsignedDifference)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    prepare (p, 48000, 512);
    TestClocks::counterMs.store (0xFFFFFF00u);
    r.block (512);
    TestClocks::counterMs.store (0x00000010u); // 0x110 - 11 ms later, across the wrap: 261 ms
    setReal (p, "lookahead", 2);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getLatencySamples (), 4800);

    r.block (512);
    TestClocks::counterMs.store (0);
    r.block (512); // a counter reading 0 is stored as 1, still "a block ran"
    EXPECT_EQ (p.getTransport ().lastBlockMs (), 1u);
    setReal (p, "lookahead", 3);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getLatencySamples (), 4800);
    TestClocks::counterMs.store (5000);
}

TEST (ReceiverInSync, OffIsAlwaysInSyncAndAnUnplayedReceiverIsNot)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    EXPECT_TRUE (p.areLookaheadSendsInSync ());
    setReal (p, "lookahead", 2);
    EXPECT_FALSE (p.areLookaheadSendsInSync ());
    EXPECT_EQ (p.getPresence ().lastInSyncMs, -1);
}

TEST (ReceiverInSync, VerdictFollowsOverlappingSendsAndRepeatsWhenNoneCount)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "lookahead", 3); // 200 ms
    playAndClaim (r);

    const auto& presence = p.getPresence ();
    const std::int64_t runStart = presence.runStartMs.load ();
    const std::int64_t lastBlock = presence.lastBlockMs.load ();

    FakeSends sends (p);
    auto& a = sends.add (200, runStart - 1000, lastBlock);
    auto& b = sends.add (100, runStart + 20, lastBlock);
    EXPECT_FALSE (p.areLookaheadSendsInSync ());
    EXPECT_EQ (presence.lastInSyncMs, -1);

    b.lookaheadMs.store (200);
    EXPECT_TRUE (p.areLookaheadSendsInSync ());
    EXPECT_EQ (presence.lastInSyncMs, 200);

    // Receivers and released entries do not count, whatever their lookahead.
    sends.add (0, runStart, lastBlock, 1);
    sends.add (0, runStart, lastBlock, 0);
    EXPECT_TRUE (p.areLookaheadSendsInSync ());

    // Overlap limits. With no Send counting, the cached verdict answers; a Send at 1000 ms
    // (or 0 ms) shows whether it counted.
    b.runStartMs.store (0); // never ran: ignored
    a.runStartMs.store (runStart - 2000);
    a.lastBlockMs.store (runStart - 500); // ended 500 ms before our run began: counts
    a.lookaheadMs.store (0);
    EXPECT_FALSE (p.areLookaheadSendsInSync ());
    EXPECT_EQ (presence.lastInSyncMs, -1);
    a.lookaheadMs.store (1000);
    a.lastBlockMs.store (runStart - 501); // 501 ms: does not count, the cached -1 answers
    EXPECT_FALSE (p.areLookaheadSendsInSync ());
    a.lastBlockMs.store (runStart - 500);
    EXPECT_TRUE (p.areLookaheadSendsInSync ());

    a.lookaheadMs.store (0);
    a.runStartMs.store (lastBlock + 501); // began 501 ms after our last block: the cached 200 answers
    a.lastBlockMs.store (lastBlock + 600);
    EXPECT_TRUE (p.areLookaheadSendsInSync ());
    a.runStartMs.store (lastBlock + 500);
    EXPECT_FALSE (p.areLookaheadSendsInSync ());

    // A verdict confirmed for this lookahead stands while no Send counts.
    a.runStartMs.store (runStart);
    a.lastBlockMs.store (lastBlock);
    a.lookaheadMs.store (1000);
    EXPECT_TRUE (p.areLookaheadSendsInSync ());
    a.runStartMs.store (0);
    EXPECT_TRUE (p.areLookaheadSendsInSync ());

    // A changed lookahead reads false until a counting Send confirms it.
    setReal (p, "lookahead", 4);
    EXPECT_FALSE (p.areLookaheadSendsInSync ());

    // Times scribbled by another process do not overflow the overlap test.
    a.runStartMs.store (std::numeric_limits<std::int64_t>::max ());
    a.lastBlockMs.store (std::numeric_limits<std::int64_t>::max ());
    b.runStartMs.store (std::numeric_limits<std::int64_t>::min ());
    b.lastBlockMs.store (std::numeric_limits<std::int64_t>::min ());
    EXPECT_FALSE (p.areLookaheadSendsInSync ());
}

TEST (ReceiverInSync, WithoutItsEntryTheReceiverRepeatsItsLastVerdict)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "lookahead", 2);
    playAndClaim (r);
    FakeSends sends (p);
    sends.add (100, p.getPresence ().runStartMs.load (), p.getPresence ().lastBlockMs.load ());
    ASSERT_TRUE (p.areLookaheadSendsInSync ());

    // Idle beyond 900 s: the timer releases the entry; the cached verdict answers.
    TestClocks::advance (900001);
    p.runTimerTick ();
    ASSERT_EQ (p.getPresence ().heldEntry (), nullptr);
    EXPECT_TRUE (p.areLookaheadSendsInSync ());
    setReal (p, "lookahead", 3);
    EXPECT_FALSE (p.areLookaheadSendsInSync ());
}

TEST (ReceiverTimer, ClaimsAnEntryOnlyAfterPlayingAndTeardownFreesIt)
{
    auto r = std::make_unique<Receiver> (receiver2::edition ());
    auto& p = *r->processor;
    setReal (p, "lookahead", 2);
    prepare (p, 48000, 512);
    for (int t = 0; t < 5; ++t)
    {
        p.runTimerTick ();
        TestClocks::advance (1000);
    }
    EXPECT_EQ (p.getPresence ().heldEntry (), nullptr);

    r->block (512);
    p.runTimerTick ();
    ASSERT_NE (p.getPresence ().heldEntry (), nullptr);
    SharedAudioBusManager observer; // a mapping of its own, to look after the processor is gone
    PresenceEntry* entry = observer.getPresenceTable () + p.getPresence ().index.load ();
    EXPECT_EQ (entry->kind.load (), 1);
    EXPECT_EQ (entry->lookaheadMs.load (), 100);
    EXPECT_EQ (entry->lastBlockMs.load (), p.getPresence ().lastBlockMs.load ());

    const int number = p.getNumbering ().assigned;
    EXPECT_GE (number, 1);
    EXPECT_LE (number, 4);

    r.reset ();
    EXPECT_EQ (entry->instanceId.load (), 0u);
    EXPECT_EQ (entry->kind.load (), 0);
}

TEST (ReceiverNumbering, NewReceiversTakeTheNextNumberAndAChoiceMovesTheCounterOn)
{
    Receiver a{receiver2::edition ()};
    Receiver b{receiver2::edition ()};
    const int first = a.processor->getNumbering ().assigned;
    const int second = b.processor->getNumbering ().assigned;
    EXPECT_EQ (second, first % 4 + 1);
    EXPECT_EQ (getReal (*b.processor, "receiver"), (float) (second - 1));

    setReal (*b.processor, "receiver", 1); // number 2: the next new one is number 3
    Receiver c{receiver2::edition ()};
    EXPECT_EQ (c.processor->getNumbering ().assigned, 3);
    EXPECT_EQ (getReal (*c.processor, "receiver"), 2.0f);
}
