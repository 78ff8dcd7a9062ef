/*
 * Drives LookaheadPresence objects against a table of PresenceEntry slots and checks who holds
 * which entry as a fake clock moves. An instance records played blocks with noteBlock, and its
 * periodic upkeep turns that activity into a claim, a refreshed heartbeat or a release. The
 * fixture keeps the table in process memory, so tests can plant foreign owners with occupy and
 * read results back with valuesOf. The clock is steered through static calls, so an advance
 * reaches the table's instances at once. The last test repeats the life cycle with owners in
 * separate processes, each given its own clock, on one shared segment.
 */
#include "CoordinationPeerProcess.h"
#include "CoordinationTestSupport.h"
#include "LookaheadPresence.h"
#include "OwnSharedObjects.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using coordination_test::FakeWallClock;

namespace
{
using coordination_test::kStart;
// The tests address entries as high as 200 by number, so they need a table of at least 201
// entries.
constexpr int kEntries = SharedAudioBusSegment::kNumPresenceEntries;

// Plain copy of an entry's fields, so a test can compare them later, after the atomics in the
// table have moved on.
struct EntryValues
{
    std::uint64_t id;
    std::int32_t kind, lookaheadMs;
    std::int64_t runStartMs, lastBlockMs, heartbeatMs;
};

// Loads each atomic separately, so the copy is consistent only while nobody else writes the entry.
// The tests meet this by reading between calls, not during them.
EntryValues valuesOf (const PresenceEntry& e)
{
    return {e.instanceId.load (), e.kind.load (),        e.lookaheadMs.load (),
            e.runStartMs.load (), e.lastBlockMs.load (), e.heartbeatMs.load ()};
}

// Plants a foreign owner without going through LookaheadPresence. Times are absolute, not ages,
// and the run starts at the last block, as if one block had been played.
void occupy (PresenceEntry& e, std::uint64_t id, std::int64_t lastBlock, std::int64_t heartbeat)
{
    e.instanceId = id;
    e.kind = PresenceEntry::kSend;
    e.lookaheadMs = 100;
    e.runStartMs = lastBlock;
    e.lastBlockMs = lastBlock;
    e.heartbeatMs = heartbeat;
}

// A presence table in process memory, zero-filled like a fresh segment, on a fake clock.
class PresenceTable : public ::testing::Test
{
protected:
    // The trailing parentheses zero the entries, and an instanceId of 0 marks an entry as free.
    // Without them the ids would not be reliably zero.
    std::unique_ptr<PresenceEntry[]> table{new PresenceEntry[kEntries]()};
    FakeWallClock clock{kStart};

    // Every entry held by a foreign owner last heard at `heard`.
    void fillTable (std::int64_t heard)
    {
        // Each id is 0xF000 plus the index, so entry 37 carries 0xF025 and a takeover anywhere
        // shows up as a changed id.
        for (int i = 0; i < kEntries; ++i)
            occupy (table[i], 0xF000 + (std::uint64_t) i, heard, heard);
    }

    // An instance that has played a block now and ticked once.
    std::unique_ptr<LookaheadPresence> playingInstance (int kind, int lookaheadMs = 0)
    {
        // The order matters: upkeep claims an entry only once a block has been noted. The result
        // may still hold nothing (index -1) when the table is full and no entry is stale. It lives
        // on the heap so that a test can choose when the owner dies.
        auto p = std::make_unique<LookaheadPresence> ();
        p->setup (table.get (), kind, lookaheadMs);
        p->noteBlock ();
        p->upkeep ();
        return p;
    }
};
} // namespace

// Set-up alone gives the instance an id but no entry. The claim waits for a tick after the first
// block, then takes the lowest free index.
TEST_F (PresenceTable, ClaimsOnlyAfterPlayingAndTakesFreeEntriesInOrder)
{
    LookaheadPresence receiver;
    receiver.setup (table.get (), LookaheadPresence::kReceiver, 200);
    EXPECT_NE (receiver.instanceId, 0u);

    // Twenty seconds of ticks without a block: neither an id nor a heartbeat may reach the table.
    for (int tick = 0; tick < 20; ++tick)
    {
        FakeWallClock::advance (1000);
        receiver.upkeep ();
    }

    EXPECT_EQ (receiver.index.load (), -1);
    EXPECT_EQ (table[0].instanceId.load (), 0u);
    EXPECT_EQ (table[0].heartbeatMs.load (), 0);

    // The claim comes 500 ms after the first block but must carry the times noted before it: run
    // start at +0, last block at +100, heartbeat at +500. The 100 ms gap keeps both blocks in one
    // run.
    const auto firstBlock = FakeWallClock::get ();
    receiver.noteBlock ();
    FakeWallClock::advance (100);
    receiver.noteBlock ();
    FakeWallClock::advance (400);
    receiver.upkeep ();

    ASSERT_EQ (receiver.index.load (), 0);
    const auto entry = valuesOf (table[0]);
    EXPECT_EQ (entry.id, receiver.instanceId);
    EXPECT_EQ (entry.kind, PresenceEntry::kReceiver);
    EXPECT_EQ (entry.lookaheadMs, 200);
    EXPECT_EQ (entry.runStartMs, firstBlock);
    EXPECT_EQ (entry.lastBlockMs, firstBlock + 100);
    EXPECT_EQ (entry.heartbeatMs, firstBlock + 500);

    // Entry 0 is held and freshly heard, so the next claimant gets entry 1.
    auto send = playingInstance (LookaheadPresence::kSend);
    EXPECT_EQ (send->index.load (), 1);
    EXPECT_EQ (table[1].kind.load (), PresenceEntry::kSend);
    EXPECT_NE (send->instanceId, receiver.instanceId);

    // Held: each tick refreshes the heartbeat, each block the last-block time.
    FakeWallClock::advance (1000);
    receiver.upkeep ();
    EXPECT_EQ (table[0].heartbeatMs.load (), FakeWallClock::get ());
    FakeWallClock::advance (10);
    receiver.noteBlock ();
    EXPECT_EQ (table[0].lastBlockMs.load (), FakeWallClock::get ());
}

// A gap of exactly 250 ms still continues the run, while 251 ms starts a new one at the current
// block. The object's own times and those in its entry must agree either way.
TEST_F (PresenceTable, BlocksFormOneRunUntilAGapOfMoreThan250Ms)
{
    struct Row
    {
        std::int64_t gapMs;
        bool newRun;
    };

    for (const auto row : {Row{1, false}, Row{200, false}, Row{250, false}, Row{251, true}, Row{5000, true}})
    {
        SCOPED_TRACE (row.gapMs);
        // A new object per row, destroyed at the end of the iteration, so its entry is free again
        // for the next row.
        LookaheadPresence p;
        p.setup (table.get (), LookaheadPresence::kReceiver, 0);
        p.noteBlock ();
        const auto runStart = FakeWallClock::get ();
        p.upkeep ();
        ASSERT_GE (p.index.load (), 0);

        FakeWallClock::advance (row.gapMs);
        p.noteBlock ();
        const auto now = FakeWallClock::get ();
        const auto& entry = table[p.index.load ()];

        EXPECT_EQ (p.runStartMs.load (), row.newRun ? now : runStart);
        EXPECT_EQ (entry.runStartMs.load (), row.newRun ? now : runStart);
        EXPECT_EQ (p.lastBlockMs.load (), now);
        EXPECT_EQ (entry.lastBlockMs.load (), now);
        EXPECT_EQ (p.prevBlockMs.load (), now);
        // Spaces the rows out, so that a time left from one row cannot pass for a time of the
        // next.
        FakeWallClock::advance (10'000);
    }
}

// The limit depends on the kind: 600,000 ms without a block for kSend and 900,000 ms for
// kReceiver, and it must be exceeded, not just reached. Ticks alone do not extend it.
TEST_F (PresenceTable, IdleOwnerReleasesAtItsLimitKeepingTheHeartbeat)
{
    struct Row
    {
        int kind;
        std::int64_t idleMs;
        bool released;
    };

    const Row rows[] = {
        {LookaheadPresence::kSend, 600'000, false},     {LookaheadPresence::kSend, 600'001, true},
        {LookaheadPresence::kReceiver, 600'001, false}, {LookaheadPresence::kReceiver, 900'000, false},
        {LookaheadPresence::kReceiver, 900'001, true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message () << "kind " << row.kind << " idle " << row.idleMs);
        // Rewinds the clock, because the previous row left it 10 to 15 minutes ahead.
        FakeWallClock::set (kStart);
        auto p = playingInstance (row.kind, 500);
        const auto lastBlock = FakeWallClock::get ();
        ASSERT_EQ (p->index.load (), 0);

        // This tick puts the heartbeat 1000 ms after the block. The check after the release can
        // then tell a heartbeat that was kept from one that was cleared or refreshed by the
        // releasing tick.
        FakeWallClock::advance (1000);
        p->upkeep ();
        const auto lastHeartbeat = FakeWallClock::get ();

        // Idle time counts from the last block, not from the last tick: at 600,001 ms idle the
        // latest heartbeat is only 599,001 ms old, yet a kSend owner must let go.
        FakeWallClock::set (lastBlock + row.idleMs);
        p->upkeep ();

        if (row.released)
        {
            EXPECT_EQ (p->index.load (), -1);
            const auto entry = valuesOf (table[0]);
            EXPECT_EQ (entry.id, 0u);
            EXPECT_EQ (entry.kind, 0);
            EXPECT_EQ (entry.lookaheadMs, 0);
            EXPECT_EQ (entry.runStartMs, 0);
            EXPECT_EQ (entry.lastBlockMs, 0);
            EXPECT_EQ (entry.heartbeatMs, lastHeartbeat);

            // Still idle: no new claim.
            FakeWallClock::advance (1000);
            p->upkeep ();
            EXPECT_EQ (p->index.load (), -1);
            EXPECT_EQ (table[0].instanceId.load (), 0u);
        }
        else
        {
            EXPECT_EQ (p->index.load (), 0);
            EXPECT_EQ (table[0].instanceId.load (), p->instanceId);
            EXPECT_EQ (table[0].heartbeatMs.load (), lastBlock + row.idleMs);
        }

        // Destroying the owner frees entry 0 in the rows where it was still held, so the next row
        // can expect index 0 again.
        p.reset ();
        // A release keeps the heartbeat, which would lie ahead of the clock once the next row
        // rewinds it.
        table[0].heartbeatMs = 0;
    }
}

// Lookahead is limited to 0..1000 ms both at set-up and in setLookaheadMs: 1500 is stored as 1000
// and -5 as 0. The entry follows only while it is held.
TEST_F (PresenceTable, LookaheadIsClampedAndWrittenIntoTheHeldEntry)
{
    struct Row
    {
        int ms, stored;
    };

    for (const auto row : {Row{1500, 1000}, Row{-5, 0}, Row{200, 200}, Row{1000, 1000}, Row{0, 0}})
    {
        SCOPED_TRACE (row.ms);
        LookaheadPresence p;
        p.setup (table.get (), LookaheadPresence::kReceiver, row.ms);
        EXPECT_EQ (p.lookaheadMs.load (), row.stored);

        p.setLookaheadMs (50); // not held: the object only
        EXPECT_EQ (p.lookaheadMs.load (), 50);
        // Holds for later rows too, because the previous row's object zeroed this field when it
        // was destroyed.
        EXPECT_EQ (table[0].lookaheadMs.load (), 0);

        // The claim copies the object's current value, 50, and not the one given at set-up.
        p.noteBlock ();
        p.upkeep ();
        ASSERT_EQ (p.index.load (), 0);
        EXPECT_EQ (table[0].lookaheadMs.load (), 50);

        p.setLookaheadMs (row.ms);
        EXPECT_EQ (p.lookaheadMs.load (), row.stored);
        EXPECT_EQ (table[0].lookaheadMs.load (), row.stored);
    }
}

TEST_F (PresenceTable, DestroyedOwnerLeavesItsEntryFreeForTheNextClaimant)
{
    // Fills entries 0 to 6, so that the owner under test lands on 7 with an occupied neighbour
    // that must stay untouched.
    for (int i = 0; i < 7; ++i)
        occupy (table[i], 0xA000 + (std::uint64_t) i, kStart, kStart);

    auto owner = playingInstance (LookaheadPresence::kReceiver, 100);
    ASSERT_EQ (owner->index.load (), 7);
    const auto heartbeat = table[7].heartbeatMs.load ();

    // The destructor releases: the fields go back to 0, and the heartbeat alone keeps its last
    // value.
    owner.reset ();

    const auto entry = valuesOf (table[7]);
    EXPECT_EQ (entry.id, 0u);
    EXPECT_EQ (entry.kind, 0);
    EXPECT_EQ (entry.lookaheadMs, 0);
    EXPECT_EQ (entry.runStartMs, 0);
    EXPECT_EQ (entry.lastBlockMs, 0);
    EXPECT_EQ (entry.heartbeatMs, heartbeat);
    EXPECT_EQ (table[6].instanceId.load (), 0xA006u);

    FakeWallClock::advance (1000);
    auto next = playingInstance (LookaheadPresence::kSend);
    EXPECT_EQ (next->index.load (), 7);

    // A second set-up releases what the object held before.
    next->setup (table.get (), LookaheadPresence::kReceiver, 0);
    EXPECT_EQ (next->index.load (), -1);
    EXPECT_EQ (table[7].instanceId.load (), 0u);
}

// An entry counts as heard at the later of its last block and its heartbeat. A full table yields
// an entry only if that moment lies more than 60,000 ms back; among several, the one heard longest
// ago goes first, and the lower index breaks a tie.
TEST_F (PresenceTable, FullTableIsTakenOverOnlyAtTheOldestEntrySilentForMoreThan60s)
{
    struct Stale
    {
        int index;
        // Ages in milliseconds before the row's current time, not absolute times.
        std::int64_t lastBlockAgo, heartbeatAgo;
    };

    struct Row
    {
        const char* name;
        std::vector<Stale> stale;
        // Index the newcomer should get, or -1 if no entry is stale enough.
        int expected;
    };

    const Row rows[] = {
        {"one silent for 60001 ms", {{37, 60'001, 60'001}}, 37},
        {"silent for exactly 60000 ms", {{37, 60'000, 60'000}}, -1},
        {"heartbeat keeps an idle owner", {{37, 900'000, 1'000}}, -1},
        {"late block keeps a silent timer", {{37, 1'000, 900'000}}, -1},
        {"oldest wins", {{12, 70'000, 70'000}, {40, 80'000, 80'000}}, 40},
        {"tie goes to the lowest index", {{40, 70'000, 70'000}, {12, 70'000, 70'000}}, 12},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto now = kStart + 1'000'000;
        FakeWallClock::set (now);
        // Rewrites the whole table, so nothing from the previous row's takeover remains. At 1000
        // ms old, these owners are far from stale.
        fillTable (now - 1000);

        for (const auto& s : row.stale)
            occupy (table[s.index], 0xF000 + (std::uint64_t) s.index, now - s.lastBlockAgo,
                    now - s.heartbeatAgo);

        auto p = playingInstance (LookaheadPresence::kReceiver, 200);
        EXPECT_EQ (p->index.load (), row.expected);

        for (int i = 0; i < kEntries; ++i)
        {
            if (i == row.expected)
                continue;

            // Planted stale owners use the same id pattern as fillTable, so one check covers them
            // as well, such as entry 12 in the row where 40 wins.
            ASSERT_EQ (table[i].instanceId.load (), 0xF000 + (std::uint64_t) i) << i;
        }

        if (row.expected >= 0)
        {
            const auto entry = valuesOf (table[row.expected]);
            EXPECT_EQ (entry.id, p->instanceId);
            EXPECT_EQ (entry.kind, PresenceEntry::kReceiver);
            EXPECT_EQ (entry.lookaheadMs, 200);
            EXPECT_EQ (entry.lastBlockMs, now);
            EXPECT_EQ (entry.heartbeatMs, now);
        }
        else
        {
            // Retries on every tick: once an owner falls silent, the next tick claims.
            FakeWallClock::advance (1000);
            p->noteBlock ();
            // By this tick entry 99 has been silent for 101,000 ms. In the row with exactly 60,000
            // ms, entry 37 has meanwhile reached 61,000 and is stale too, but 99 is older and
            // wins.
            occupy (table[99], 0xF000 + 99, now - 100'000, now - 100'000);
            p->upkeep ();
            EXPECT_EQ (p->index.load (), 99);
            EXPECT_EQ (table[99].instanceId.load (), p->instanceId);
        }

        p->index = -1; // leave the table as the next row fills it
    }
}

// An owner is not told when its entry is taken over. Each later write must therefore respect the
// id now in the entry, or it would corrupt the new owner's data.
TEST_F (PresenceTable, EvictedOwnerStopsWritingAndClaimsAgainAtItsNextTick)
{
    auto first = playingInstance (LookaheadPresence::kReceiver, 100);
    ASSERT_EQ (first->index.load (), 0);

    // The first owner falls silent for a minute while the table fills up.
    FakeWallClock::advance (61'000);
    // These owners are heard at the current time, so entry 0, last heard 61,000 ms ago, is the one
    // stale entry.
    for (int i = 1; i < kEntries; ++i)
        occupy (table[i], 0xF000 + (std::uint64_t) i, FakeWallClock::get (), FakeWallClock::get ());

    auto second = playingInstance (LookaheadPresence::kSend);
    ASSERT_EQ (second->index.load (), 0);
    const auto takenOver = valuesOf (table[0]);

    FakeWallClock::advance (10);
    first->noteBlock (); // no longer its entry: nothing is written
    EXPECT_EQ (table[0].lastBlockMs.load (), takenOver.lastBlockMs);
    EXPECT_EQ (table[0].runStartMs.load (), takenOver.runStartMs);

    first->setLookaheadMs (500);
    EXPECT_EQ (table[0].lookaheadMs.load (), takenOver.lookaheadMs);

    first->release (); // releasing someone else's entry frees nothing
    EXPECT_EQ (table[0].instanceId.load (), second->instanceId);
    EXPECT_EQ (table[0].kind.load (), PresenceEntry::kSend);

    table[5].instanceId = 0; // room again
    first->upkeep ();
    EXPECT_EQ (first->index.load (), 5);
    // The 500 was kept out of entry 0 but stored in the object, so it arrives with the new claim.
    EXPECT_EQ (table[5].lookaheadMs.load (), 500);
    EXPECT_EQ (table[0].instanceId.load (), second->instanceId);
}

TEST_F (PresenceTable, ForeignGarbageInTheTableIsHarmless)
{
    for (int i = 0; i < kEntries; ++i)
    {
        // Inverting the index gives distinct ids, none of them 0, so no entry looks free.
        table[i].instanceId = ~(std::uint64_t) i;
        table[i].kind = 77;
        table[i].lookaheadMs = -9;
        // The time fields sit at the ends of the 64-bit range. For a clock at zero or later, now
        // minus the smallest value does not fit in a signed 64-bit number, so judging staleness
        // has to cope with that.
        table[i].runStartMs = std::numeric_limits<std::int64_t>::min ();
        table[i].lastBlockMs = std::numeric_limits<std::int64_t>::max ();
        table[i].heartbeatMs = std::numeric_limits<std::int64_t>::min ();
    }

    auto p = playingInstance (LookaheadPresence::kSend);
    EXPECT_EQ (p->index.load (), -1); // all "heard" in the far future: none stale

    // With both times at the minimum, entry 3 is now the one silent owner. Its odd kind and its
    // lookahead of -9 must be replaced by the claim.
    table[3].lastBlockMs = std::numeric_limits<std::int64_t>::min ();
    FakeWallClock::advance (250);
    p->noteBlock ();
    p->upkeep ();
    EXPECT_EQ (p->index.load (), 3);
    EXPECT_EQ (table[3].kind.load (), PresenceEntry::kSend);
    EXPECT_EQ (table[3].lookaheadMs.load (), 0);
}

TEST (Presence, UnattachedInstanceNeverTouchesAnything)
{
    FakeWallClock clock (kStart);
    LookaheadPresence p;
    // Without a table the object still keeps its own state: 2000 is limited to 1000, and noteBlock
    // records the time. Nothing is ever held.
    p.setup (nullptr, LookaheadPresence::kReceiver, 2000);
    EXPECT_EQ (p.lookaheadMs.load (), 1000);
    EXPECT_EQ (p.lastInSyncMs, -1);

    p.noteBlock ();
    p.upkeep ();
    p.setLookaheadMs (100);
    p.release ();

    EXPECT_EQ (p.index.load (), -1);
    EXPECT_EQ (p.heldEntry (), nullptr);
    EXPECT_EQ (p.lastBlockMs.load (), kStart);
}

// Owners in other processes claim, refresh, lose and release entries of one real segment.
TEST (PresenceAcrossProcesses, EntriesAreClaimedRefreshedTakenOverAndReleased)
{
    // Declared first and so destroyed last, after the segment and the peers. Its prefix goes to
    // each peer so that they open the same segment.
    OwnSharedObjects objects;
    coordination_test::TestSegment segment;
    auto* table = segment.presence ();
    ASSERT_NE (table, nullptr);

    coordination_test::PeerProcess a (objects.prefix), b (objects.prefix);
    const std::int64_t t = kStart;

    // Each peer runs on the clock set by its own command, so the test must move every peer's time
    // separately.
    ASSERT_EQ (a.call ("clock " + std::to_string (t)), "ok");
    // The arguments are kind and lookahead, and the reply is the new instance's id. The later
    // upkeep reply is the index held, or -1.
    const auto idA = std::stoull (a.call ("presence 1 200"));
    ASSERT_EQ (a.call ("block"), "ok");
    EXPECT_EQ (a.callInt ("upkeep"), 0);

    ASSERT_EQ (b.call ("clock " + std::to_string (t + 100)), "ok");
    const auto idB = std::stoull (b.call ("presence 2 0"));
    ASSERT_EQ (b.call ("block"), "ok");
    EXPECT_EQ (b.callInt ("upkeep"), 1);

    auto entryA = valuesOf (table[0]);
    EXPECT_EQ (entryA.id, idA);
    EXPECT_EQ (entryA.kind, 1);
    EXPECT_EQ (entryA.lookaheadMs, 200);
    EXPECT_EQ (entryA.runStartMs, t);
    EXPECT_EQ (entryA.lastBlockMs, t);
    EXPECT_EQ (entryA.heartbeatMs, t);
    EXPECT_EQ (table[1].instanceId.load (), idB);
    EXPECT_EQ (table[1].kind.load (), 2);

    // Refreshed: a heartbeat, then a block after a pause starts a new run.
    a.call ("clock " + std::to_string (t + 1000));
    EXPECT_EQ (a.callInt ("upkeep"), 0);
    EXPECT_EQ (table[0].heartbeatMs.load (), t + 1000);
    // The last block was at t, so this one follows a gap of 1100 ms, well over 250, and restarts
    // the run.
    a.call ("clock " + std::to_string (t + 1100));
    a.call ("block");
    EXPECT_EQ (table[0].runStartMs.load (), t + 1100);
    EXPECT_EQ (table[0].lastBlockMs.load (), t + 1100);

    // Released: free again, the heartbeat stays.
    EXPECT_EQ (a.call ("drop"), "ok");
    entryA = valuesOf (table[0]);
    EXPECT_EQ (entryA.id, 0u);
    EXPECT_EQ (entryA.kind, 0);
    EXPECT_EQ (entryA.lookaheadMs, 0);
    EXPECT_EQ (entryA.runStartMs, 0);
    EXPECT_EQ (entryA.lastBlockMs, 0);
    EXPECT_EQ (entryA.heartbeatMs, t + 1000);

    // Taken over: with every entry held, the one whose owner (B) fell silent for more than
    // a minute goes to a newcomer in a third process.
    const auto later = t + 1'000'000;
    // Refills entry 0, which A has just freed, as otherwise the newcomer would take it. B's entry
    // 1 was last heard at t + 100, which makes it 999,900 ms silent.
    for (int i = 0; i < kEntries; ++i)
        if (i != 1)
            occupy (table[i], 0xF000 + (std::uint64_t) i, later - 5000, later - 5000);

    coordination_test::PeerProcess c (objects.prefix);
    c.call ("clock " + std::to_string (later));
    const auto idC = std::stoull (c.call ("presence 1 500"));
    c.call ("block");
    EXPECT_EQ (c.callInt ("upkeep"), 1);
    EXPECT_EQ (table[1].instanceId.load (), idC);
    EXPECT_EQ (table[1].lookaheadMs.load (), 500);

    // None stale: a fourth process holds nothing, and claims once an entry goes stale.
    coordination_test::PeerProcess d (objects.prefix);
    d.call ("clock " + std::to_string (later));
    d.call ("presence 2 0");
    d.call ("block");
    EXPECT_EQ (d.callInt ("upkeep"), -1);
    // The id is the one entry 200 already has (0xF000 + 200), so only its age changes, to 61,000
    // ms.
    occupy (table[200], 0xF0C8, later - 61'000, later - 61'000);
    EXPECT_EQ (d.callInt ("upkeep"), 200);

    // B, idle past its limit, finds its entry gone and does not claim again.
    b.call ("clock " + std::to_string (later));
    EXPECT_EQ (b.callInt ("upkeep"), -1);
    EXPECT_EQ (table[1].instanceId.load (), idC);
}
