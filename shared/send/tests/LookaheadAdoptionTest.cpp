/*
 * Checks which lookahead a Send takes over from the Receivers that played alongside it. Each row
 * describes the Send's own run and some presence entries; the test writes them into a full-size
 * table and compares the choice with the expected value.
 */
#include "LookaheadAdoption.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
// One occupied slot of the table, placed at index. An id of 0 stands for a free entry, and a
// runStartMs of 0 for a Receiver that has not played.
struct Entry
{
    int index;
    std::uint64_t id;
    int kind, lookaheadMs;
    std::int64_t runStartMs, lastBlockMs;
};

// An expected value of 0 is a real choice of no lookahead; kNoChange means the Send keeps what it
// has.
struct Row
{
    const char* what;
    std::int64_t ownRunStart, ownLastBlock;
    std::vector<Entry> entries;
    int expected;
};

constexpr int R = PresenceEntry::kReceiver, S = PresenceEntry::kSend;
// Adding or subtracting the 500 ms tolerance at these limits would overflow a signed 64-bit
// integer, so the last row needs comparisons that cope with them.
constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max ();
constexpr std::int64_t kSmall = std::numeric_limits<std::int64_t>::min ();

// The Send holds entry 3 and played from 10000 to 12000 ms unless a row says otherwise.
const Row rows[] = {
    {"alone for 2 s adopts 0", 10000, 12000, {}, 0},
    {"alone for 1 s keeps its lookahead", 10000, 11000, {}, LookaheadAdoption::kNoChange},
    {"alone for exactly 1.5 s adopts 0", 10000, 11500, {}, 0},
    {"one overlapping Receiver", 10000, 11000, {{0, 7, R, 200, 10100, 11900}}, 200},
    {"the largest of two", 10000, 12000, {{0, 7, R, 100, 9000, 12500}, {9, 8, R, 500, 11000, 11200}}, 500},
    {"Receiver stopped 500 ms before the run: counts", 10000, 12000, {{0, 7, R, 200, 5000, 9500}}, 200},
    {"Receiver stopped 501 ms before the run: ignored", 10000, 12000, {{0, 7, R, 200, 5000, 9499}}, 0},
    {"Receiver began 500 ms after the last block: counts", 10000, 12000, {{0, 7, R, 200, 12500, 13000}}, 200},
    {"Receiver began 501 ms after the last block: ignored", 10000, 12000, {{0, 7, R, 200, 12501, 13000}}, 0},
    {"late Receiver after a short run: keeps",
     10000,
     11000,
     {{0, 7, R, 200, 11501, 13000}},
     LookaheadAdoption::kNoChange},
    {"Sends, free entries and unplayed Receivers do not count",
     10000,
     12000,
     {{0, 7, S, 700, 10000, 12000}, {1, 0, R, 800, 10000, 12000}, {2, 9, R, 900, 0, 12000}},
     0},
    {"the own entry is skipped", 10000, 12000, {{3, 7, R, 600, 10000, 12000}}, 0},
    {"a Receiver at 0 counts and yields 0", 10000, 11000, {{0, 7, R, 0, 10000, 11000}}, 0},
    {"out-of-range lookaheads are limited", 10000, 12000, {{0, 7, R, 5000, 10000, 12000}}, 1000},
    {"negative lookahead never wins", 10000, 11000, {{0, 7, R, -20, 10000, 11000}}, 0},
    {"entries from another process with extreme times",
     10000,
     12000,
     {{0, 7, R, 300, kSmall, kBig}, {1, 8, R, 400, kBig, kSmall}, {255, 9, R, 100, 1, kBig}},
     300},
};
} // namespace

// The tolerance applies at both ends and includes its limits: for a run from 10000 to 12000 ms, a
// Receiver counts if it stopped at 9500 or later and began at 12500 or earlier.
TEST (LookaheadAdoption, ChoosesFromTheReceiversWhoseRunsOverlappedWithin500Ms)
{
    for (const auto& row : rows)
    {
        // make_unique value-initialises the array, so slots the row does not mention hold no
        // leftovers from the previous row.
        auto table = std::make_unique<PresenceEntry[]> (SharedAudioBusSegment::kNumPresenceEntries);
        for (const auto& e : row.entries)
        {
            auto& p = table[(size_t) e.index];
            p.instanceId = e.id;
            p.kind = e.kind;
            p.lookaheadMs = e.lookaheadMs;
            p.runStartMs = e.runStartMs;
            p.lastBlockMs = e.lastBlockMs;
        }
        LookaheadAdoption::Own own;
        // Matches the slot used by the row whose own entry must be skipped.
        own.index = 3;
        own.runStartMs = row.ownRunStart;
        own.lastBlockMs = row.ownLastBlock;
        EXPECT_EQ (LookaheadAdoption::chooseLookaheadMs (table.get (), own), row.expected) << row.what;
    }
    EXPECT_EQ (LookaheadAdoption::chooseLookaheadMs (nullptr, {}), LookaheadAdoption::kNoChange);
}
