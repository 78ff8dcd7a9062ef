// The settings sync's rules on their own, without a record, threads or timers: the cases the
// whole-manager tests in ParamSyncTest.cpp do not reach.

#include "ParamSyncAbandonedWrite.h"
#include "ParamSyncBeacon.h"
#include "ParamSyncSeq.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST (ParamSyncSeqRules, WhichValuesMayBeEntered)
{
    using Entry = ParamSyncSeq::Entry;

    struct Row
    {
        const char* name;
        std::int32_t current, abandoned;
        Entry::Kind kind;
        std::int32_t to, entrySeq;
    };

    const Row rows[] = {
        {"a negative complete value", -100, 0, Entry::enter, -99, -100},
        {"odd, another odd value abandoned", 7, 5, Entry::wait, 7, 7},
        {"the abandoned odd value", 7, 7, Entry::takeOver, 9, 8},
        {"the abandoned odd value below zero", -1, -1, Entry::takeOver, 1, 0},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto entry = ParamSyncSeq::entryFrom (row.current, row.abandoned);
        EXPECT_EQ (entry.kind, row.kind);
        if (row.kind == Entry::wait)
            continue;
        EXPECT_EQ (entry.to, row.to);
        EXPECT_EQ (entry.entrySeq, row.entrySeq);
        EXPECT_FALSE (ParamSyncSeq::isOdd (ParamSyncSeq::plus (entry.entrySeq, 2))) << "completes even";
    }
}

// What the tick saw, in order: seq and the monotonic ms; then what it judges abandoned.
TEST (ParamSyncAbandonedWriteRules, OnlyOneOddValueThatStoodASecondIsAbandoned)
{
    using Seen = std::vector<std::pair<std::int32_t, std::int64_t>>;

    struct Row
    {
        const char* name;
        Seen seen;
        std::int32_t abandoned;
    };

    const Row rows[] = {
        {"judged, then completed", {{5, 0}, {5, 1000}, {8, 1500}}, 0},
        {"judged, then another odd value", {{5, 0}, {5, 1000}, {7, 1000}}, 0},
        {"an even value between starts the wait anew", {{5, 0}, {6, 500}, {5, 1000}, {5, 1999}}, 0},
        {"and it stands a second from there", {{5, 0}, {6, 500}, {5, 1000}, {5, 2000}}, 5},
        {"a first sighting later than the next", {{5, 1000}, {5, 0}}, 0},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ParamSyncAbandonedWrite watch;
        for (const auto& [seq, ms] : row.seen)
            watch.observe (seq, ms);
        EXPECT_EQ (watch.abandonedSeq (), row.abandoned);
    }
}

// One look at the beacon, with another Receiver's stamp in the word; kUnit is the beacon's
// unit and a wrap 2^16 of them.
TEST (ParamSyncBeaconRules, AnotherCountsWithinTheGapEitherSideAndAcrossTheWrap)
{
    constexpr std::int64_t kWrapMs = 65536 * ParamSyncBeacon::kUnitMs;
    constexpr std::int64_t kActive = 1'700'000'000'000 / kWrapMs * kWrapMs + 100; // one unit after a wrap

    struct Row
    {
        const char* name;
        std::int64_t otherMs; // the other's stamped activity
        std::int64_t nowMs;   // this Receiver's wall clock; its activity is kActive
        bool joined, stamps;
    };

    const Row rows[] = {
        {"another stamped one unit before the wrap", kActive - 200, kActive, true, true},
        {"another 2100 ms ahead", kActive + 2100, kActive, true, true},
        {"another 2200 ms ahead", kActive + 2200, kActive, false, true},
        {"idle 2001 ms", kActive, kActive + 2001, false, false},
        {"the wall clock set back 2001 ms", kActive, kActive - 2001, false, false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        constexpr std::uint32_t ownId = 0x00010003, otherId = 0x00020007;
        ParamSyncBeacon beacon (ownId);
        const auto seen = ParamSyncBeacon::stampOf (ParamSyncBeacon::tagOf (otherId), row.otherMs);

        const auto stamp = beacon.look (seen, kActive, row.nowMs, false);

        EXPECT_EQ (beacon.isJoined (), row.joined);
        EXPECT_EQ (stamp,
                   row.stamps ? ParamSyncBeacon::stampOf (ParamSyncBeacon::tagOf (ownId), kActive) : 0u);
    }
}
