/*
 * Checks the two decisions that keep a 256-cell ring usable when its contents may be stale or
 * damaged. isLiveCell tells a writer whether a cell's sequence number could belong to another live
 * writer, and readableRecords tells a reader how many records to examine. Both work on unsigned
 * 64-bit counters, so the tables include values at the wrap-around.
 */
#include "RingRecovery.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr std::uint64_t kLargestSeq = std::numeric_limits<std::uint64_t>::max ();
// Record n is claimed with 10001 and finished with 10002. One lap back is record 4744, whose claim
// is 9489.
constexpr std::uint64_t n = 5000; // the writer's index; its claim is 2n+1

struct CellCase
{
    const char* what;
    // The cell's sequence number, the index about to be written, and the write counter as seen at
    // that moment.
    std::uint64_t seq, index, count;
    // True if the writer must leave the cell alone.
    bool live;
};

// The boundary rows of the writer's rule: what a live writer can leave, and the nearest
// values that no live writer can.
const CellCase cellCases[] = {
    {"never written", 0, n, n + 1, false},
    {"finished, one lap older", 2 * (n - 256) + 2, n, n + 1, false},
    {"being written, one lap older", 2 * (n - 256) + 1, n, n + 1, true},
    {"being written, two laps older (its writer died)", 2 * (n - 512) + 1, n, n + 1, false},
    {"odd off the lap grid", 2 * (n - 255) + 1, n, n + 1, false},
    {"odd, just under one lap older", 2 * (n - 256) + 3, n, n + 1, false},
    {"our own claim", 2 * n + 1, n, n + 1, false},
    {"our own record, finished", 2 * n + 2, n, n + 300, false},
    {"ahead by less than a lap", 2 * (n + 255) + 2, n, n + 300, false},
    {"newer lap finished, counter allows it", 2 * (n + 256) + 2, n, n + 257, true},
    {"newer lap being written, counter allows it", 2 * (n + 256) + 1, n, n + 257, true},
    {"newer lap finished, one beyond the counter", 2 * (n + 256) + 2, n, n + 256, false},
    {"largest value", kLargestSeq, n, n + 1, false},
    {"largest value, writer just below the edge", kLargestSeq, kLargestSeq - 3, kLargestSeq - 2, false},
    {"one lap older across the 64-bit edge", 2 * (std::uint64_t) (2 - 256) + 1, 2, 3, true},
    {"writer at the edge, one lap older", 2 * (kLargestSeq - 256) + 1, kLargestSeq, 0, true},
    {"counter behind the writer's own index", 2 * (n + 1) + 2, n, n - 1000, false},
};

// Record 5256 shares the cell with 5000, so its 10514 counts as live once the counter reaches
// 5257, but not at 5256.
TEST (RingRecovery, WriterLeavesOnlyCellsALiveWriterMayHold)
{
    for (const auto& c : cellCases)
        EXPECT_EQ (RingRecovery::isLiveCell (c.seq, c.index, c.count), c.live) << c.what;
}

TEST (RingRecovery, ReaderExaminesAtMostOneLapAndMovesABaselineTheCounterFellBehind)
{
    struct Case
    {
        std::uint64_t count, baseline, records, baselineAfter;
    } cases[] = {
        {0, 0, 0, 0},
        {10, 0, 10, 0},
        {300, 0, 256, 0},
        {300, 100, 200, 100},
        {10, 10, 0, 10},
        {kLargestSeq, 0, 256, 0},
        {kLargestSeq, kLargestSeq - 3, 3, kLargestSeq - 3},
        {9, 10, 0, 9}, // set back: from now on
        {5, std::uint64_t (1) << 62, 0, 5},
    };

    // With counter 300 and baseline 0 the answer is capped at 256 and the baseline stays; with
    // counter 9 and baseline 10 it is 0 and the baseline drops to 9.
    for (const auto& c : cases)
    {
        // A copy, because the call may change the baseline it is given.
        auto baseline = c.baseline;
        EXPECT_EQ (RingRecovery::readableRecords (c.count, baseline), c.records)
            << c.count << " " << c.baseline;
        EXPECT_EQ (baseline, c.baselineAfter) << c.count << " " << c.baseline;
    }
}
} // namespace
