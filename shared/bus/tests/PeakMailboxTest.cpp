/*
 * Checks how a reader picks peaks for a stretch of the timeline out of a ring that holds 256
 * records. Table rows describe the ring's content and the outcome of one read; the shared test
 * body loads a RingFixture from a row, calls PeakMailbox::readWindow and compares the result, the
 * peaks and the report. The separate tests cover what carries over between reads: a report adds
 * up, and a MailboxReaderState passed in again remembers the last count, the stale reads and
 * records seen earlier.
 */
#include "PeakMailbox.h"
#include "RingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr auto kMax = std::numeric_limits<std::int64_t>::max ();
// Also stands for "no position": a reader or a newest record at kMin switches the read to mode F.
// The lowest real position used in these tests is therefore kMin + 1.
constexpr auto kMin = std::numeric_limits<std::int64_t>::min ();
constexpr auto kNaN = std::numeric_limits<float>::quiet_NaN ();
constexpr auto kInf = std::numeric_limits<float>::infinity ();
// As a write count this makes kCountMax - 1 the newest index, so doubling that index for its
// sequence number wraps around 64 bits.
constexpr std::uint64_t kCountMax = std::numeric_limits<std::uint64_t>::max ();

struct Rec
{
    std::uint64_t idx;
    std::int64_t position;
    float peak0, peak1;
};

// Replaces the sequence number of one cell. A record being written at idx carries 2 * idx + 1, so
// { 1, 3 } is torn. A number that does not fit the expected index, such as 42 for idx 1, is passed
// over without a torn note.
struct RawSeq
{
    std::uint64_t idx, seq;
};

struct ReadCase
{
    // Becomes the printed form of the row, so a failure can be traced back to it.
    const char* name;
    // The window runs from P - A - L to P + A, both ends included, and a negative L does not widen
    // it. Near the ends of the 64-bit range the bounds must clamp: kMax - 10 + 768 would wrap, yet
    // a record at kMax has to count.
    std::int64_t P, A, L;
    // Indices below baseline are ignored. A count at or below it leaves nothing to read, as with
    // count 5 and baseline 100.
    std::uint64_t count, baseline;
    std::vector<Rec> records;
    std::vector<RawSeq> rawSeqs; // applied after the records
    bool hit;
    // The largest finite peak per channel, so the two may come from different records: 0.2/0.7 and
    // 0.5/0.1 give 0.5/0.7. Negative peaks come out as 0, and a miss expects zeros.
    float out0, out1;
    // S when positions were compared, F when the newest record was taken because a position is
    // unknown, E when no usable record was found, T when none was found but one was being written.
    char mode;
    // Counts a readable newest record even if it lies outside the window, so a miss can still
    // expect 1.
    int found;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing row would be printed as raw bytes.
void PrintTo (const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadWindowCase : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P (ReadWindowCase, DeliversWhatTheRuleSays)
{
    const auto& c = GetParam ();
    RingFixture f;

    for (const auto& r : c.records)
        f.put (r.idx, r.position, r.peak0, r.peak1);
    // Has to follow the puts, because a put leaves its cell readable: in newestTorn, record 1 is
    // stored complete and then marked 3, and the reverse order would lose the mark.
    for (const auto& s : c.rawSeqs)
        f.setSeq (s.idx, s.seq);
    f.setCount (c.count);

    MailboxReaderState state;
    state.baseline = c.baseline;
    // Starts the reader level with its baseline. The mode F rows have a count above it, so their
    // single read sees the ring move and delivers.
    state.lastCount = c.baseline;
    MailboxReadReport report;
    // A value that no row expects, so a read that misses without writing zeros is noticed.
    float out[2] = {-1.0f, -1.0f};

    EXPECT_EQ (PeakMailbox::readWindow (f.ring (), c.P, c.A, c.L, out, state, &report), c.hit);
    EXPECT_FLOAT_EQ (out[0], c.out0);
    EXPECT_FLOAT_EQ (out[1], c.out1);
    EXPECT_EQ (report.mode, c.mode);
    EXPECT_EQ (report.found, c.found);
    EXPECT_EQ (report.hits, c.hit ? 1 : 0);
    EXPECT_EQ (f.ring ().writeCount.load (), c.count); // the reader never writes
}

// The usual reader position. With 768 to each side and a lookahead of 4800 the window spans 94432
// to 100768, far from the clamping that the Garbage rows provoke.
const std::int64_t kAt = 100000;

// clang-format off
INSTANTIATE_TEST_SUITE_P (Window, ReadWindowCase, ::testing::Values (
    // A = 768 for a 512-sample block: both ends count, one sample beyond does not.
    ReadCase { "lowerEdge",          kAt, 768, 0,    1, 0, { { 0, kAt - 768, 0.3f, 0.1f } }, {}, true,  0.3f, 0.1f, 'S', 1 },
    ReadCase { "upperEdge",          kAt, 768, 0,    1, 0, { { 0, kAt + 768, 0.3f, 0.1f } }, {}, true,  0.3f, 0.1f, 'S', 1 },
    ReadCase { "beyondUpper",        kAt, 768, 0,    1, 0, { { 0, kAt + 769, 0.3f, 0.1f } }, {}, false, 0, 0, 'S', 1 },
    ReadCase { "beyondLower",        kAt, 768, 0,    1, 0, { { 0, kAt - 769, 0.3f, 0.1f } }, {}, false, 0, 0, 'S', 1 },
    // The lookahead widens the window into the past only.
    ReadCase { "lookaheadBack",      kAt, 768, 4800, 1, 0, { { 0, kAt - 768 - 4800, 0.4f, 0 } }, {}, true, 0.4f, 0, 'S', 1 },
    ReadCase { "lookaheadBeyond",    kAt, 768, 4800, 1, 0, { { 0, kAt - 768 - 4801, 0.4f, 0 } }, {}, false, 0, 0, 'S', 1 },
    ReadCase { "lookaheadNotAhead",  kAt, 768, 4800, 1, 0, { { 0, kAt + 769, 0.4f, 0 } }, {}, false, 0, 0, 'S', 1 },
    ReadCase { "negativeLookahead",  kAt, 768, -500, 1, 0, { { 0, kAt - 769, 0.4f, 0 } }, {}, false, 0, 0, 'S', 1 },
    // Latest outside, older records inside: the maximum of the older ones, per channel.
    ReadCase { "olderInWindow",      kAt, 768, 0,    3, 0, { { 0, kAt, 0.2f, 0.7f }, { 1, kAt + 10, 0.5f, 0.1f }, { 2, kAt + 5000, 0.9f, 0.9f } }, {}, true, 0.5f, 0.7f, 'S', 1 },
    // Records below the baseline never count, even in the window.
    ReadCase { "belowBaseline",      kAt, 768, 0,    3, 2, { { 0, kAt, 0.8f, 0 }, { 1, kAt, 0.8f, 0 }, { 2, kAt + 5000, 0.1f, 0 } }, {}, false, 0, 0, 'S', 1 },
    ReadCase { "allBelowBaseline",   kAt, 768, 0,   10, 10, { { 9, kAt, 0.8f, 0 } }, {}, false, 0, 0, 'E', 0 },
    ReadCase { "emptyRing",          kAt, 768, 0,    0, 0, {}, {}, false, 0, 0, 'E', 0 },
    // The newest record is being written: skipped, the next older one is latest.
    ReadCase { "newestTorn",         kAt, 768, 0,    2, 0, { { 0, kAt, 0.25f, 0 }, { 1, kAt, 0.9f, 0 } }, { { 1, 3 } }, true, 0.25f, 0, 'S', 1 },
    ReadCase { "onlyTorn",           kAt, 768, 0,    2, 0, {}, { { 0, 1 }, { 1, 3 } }, false, 0, 0, 'T', 0 },
    // A cell still holding the previous lap is skipped without a torn note.
    ReadCase { "previousLap",        kAt, 768, 0,  257, 0, { { 0, kAt, 0.6f, 0 } }, {}, false, 0, 0, 'E', 0 },
    // Only the newest 256 records are examined: idx 299 down to 44.
    ReadCase { "oneLapOnly",         kAt, 768, 0,  300, 0, { { 44, kAt, 0.6f, 0 }, { 299, kAt + 9999, 0.1f, 0 } }, {}, true, 0.6f, 0, 'S', 1 },
    // Without a position on either side: the newest record's peaks.
    ReadCase { "readerUnknown",      kMin, 768, 0, 2, 0, { { 0, kAt, 0.9f, 0.9f }, { 1, kAt + 99999, 0.3f, 0.2f } }, {}, true, 0.3f, 0.2f, 'F', 1 },
    ReadCase { "recordUnknown",      kAt, 768, 0,    2, 0, { { 0, kAt, 0.9f, 0.9f }, { 1, kMin, 0.3f, 0.2f } }, {}, true, 0.3f, 0.2f, 'F', 1 },
    // An older record without a position never counts in strict mode.
    ReadCase { "olderUnknownSkipped", kAt, kMax, 0,  2, 0, { { 0, kMin, 0.9f, 0.9f }, { 1, kAt + 99999, 0.3f, 0.2f } }, {}, true, 0.3f, 0.2f, 'S', 1 }
));

// Bytes another process may have left: the reader must stay bounded, in range and finite.
INSTANTIATE_TEST_SUITE_P (Garbage, ReadWindowCase, ::testing::Values (
    ReadCase { "hugeCountGarbageSeqs", kAt, 768, 0, kCountMax, 0, {}, { { 0, 12345 }, { 7, 0xdeadbeef }, { 255, kCountMax } }, false, 0, 0, 'E', 0 },
    ReadCase { "hugeCountOddSeq",      kAt, 768, 0, kCountMax, 0, {}, { { kCountMax - 1, 2 * kCountMax - 1 } }, false, 0, 0, 'T', 0 },
    ReadCase { "hugeCountConsistent",  kAt, 768, 0, kCountMax, 0, { { kCountMax - 1, kAt, 0.5f, 0.5f } }, {}, true, 0.5f, 0.5f, 'S', 1 },
    ReadCase { "oddSeqEverywhere",     kAt, 768, 0, 3, 0, {}, { { 0, 1 }, { 1, 3 }, { 2, 5 } }, false, 0, 0, 'T', 0 },
    ReadCase { "foreignEvenSeq",       kAt, 768, 0, 3, 0, { { 0, kAt, 0.5f, 0 } }, { { 0, 0x1000 }, { 1, 42 }, { 2, 8 } }, false, 0, 0, 'E', 0 },
    ReadCase { "countWentBackwards",   kAt, 768, 0, 5, 100, { { 4, kAt, 0.5f, 0 } }, {}, false, 0, 0, 'E', 0 },
    ReadCase { "nanStrictNeverWins",   kAt, 768, 0, 2, 0, { { 0, kAt, 0.4f, 0.3f }, { 1, kAt, kNaN, kNaN } }, {}, true, 0.4f, 0.3f, 'S', 1 },
    ReadCase { "infStrictNeverWins",   kAt, 768, 0, 2, 0, { { 0, kAt, 0.4f, 0.3f }, { 1, kAt, kInf, kInf } }, {}, true, 0.4f, 0.3f, 'S', 1 },
    ReadCase { "negativeStrictIsZero", kAt, 768, 0, 1, 0, { { 0, kAt, -0.4f, -kInf } }, {}, true, 0, 0, 'S', 1 },
    ReadCase { "nanFallbackIsZero",    kMin, 768, 0, 1, 0, { { 0, kAt, kNaN, kInf } }, {}, true, 0, 0, 'F', 1 },
    ReadCase { "negInfFallbackIsZero", kMin, 768, 0, 1, 0, { { 0, kAt, -kInf, 0.5f } }, {}, true, 0, 0.5f, 'F', 1 },
    ReadCase { "windowAtTopOfRange",   kMax - 10, 768, 0, 1, 0, { { 0, kMax, 0.5f, 0 } }, {}, true, 0.5f, 0, 'S', 1 },
    ReadCase { "windowAtBottomOfRange", kMin + 1, kMax, kMax, 1, 0, { { 0, kMin + 1, 0.5f, 0 } }, {}, true, 0.5f, 0, 'S', 1 },
    ReadCase { "hugeHalfWindowBothWays", 0, kMax, kMax, 2, 0, { { 0, kMax, 0.5f, 0 }, { 1, kMin + 1, 0.25f, 0 } }, {}, true, 0.5f, 0, 'S', 1 },
    ReadCase { "farAwayRecord",        kMax, 768, 0, 1, 0, { { 0, kMin + 1, 0.5f, 0 } }, {}, false, 0, 0, 'S', 1 }
));
// clang-format on

TEST (ReadWindow, LeadKeepsTheLargestMagnitudeAndSaturates)
{
    // One report and one state serve all four reads, since the lead is kept from read to read. It
    // is the newest record's position minus the reader's, signed, and gives way to a value of
    // equal or larger magnitude.
    RingFixture f;
    f.put (0, kAt + 300, 0.1f);
    f.setCount (1);
    MailboxReaderState state;
    MailboxReadReport report;
    float out[2];

    PeakMailbox::readWindow (f.ring (), kAt, 768, 0, out, state, &report);
    EXPECT_EQ (report.lead, 300);

    f.put (1, kAt - 100, 0.1f); // smaller magnitude: the lead stays
    f.setCount (2);
    PeakMailbox::readWindow (f.ring (), kAt, 768, 0, out, state, &report);
    EXPECT_EQ (report.lead, 300);

    f.put (2, kAt - 300, 0.1f); // equal magnitude takes over
    f.setCount (3);
    PeakMailbox::readWindow (f.ring (), kAt, 768, 0, out, state, &report);
    EXPECT_EQ (report.lead, -300);

    f.put (3, kMin + 1, 0.1f); // a difference beyond the 64-bit range clamps
    f.setCount (4);
    // The reader jumps to the top of the range, so the difference is kMin + 1 - kMax, about twice
    // what 64 bits can hold.
    PeakMailbox::readWindow (f.ring (), kMax, 768, 0, out, state, &report);
    EXPECT_EQ (report.lead, kMin);

    // The fourth read found a newest record but had none in its window near kMax, hence four found
    // and three hits.
    EXPECT_EQ (report.found, 4);
    EXPECT_EQ (report.hits, 3);
}

TEST (ReadWindow, FallbackDeliversNineReadsAfterTheRingLastMovedThenSilence)
{
    RingFixture f;
    f.put (0, kMin, 0.5f, 0.25f);
    f.setCount (1);
    MailboxReaderState state; // baseline 0, lastCount 0: the first read sees a change
    float out[2];

    // The first read sees the count go from 0 to 1 and resets the stale counter; the eight after
    // it see no change and still deliver.
    for (int read = 0; read < 9; ++read)
    {
        ASSERT_TRUE (PeakMailbox::readWindow (f.ring (), kMin, 768, 0, out, state, nullptr)) << read;
        EXPECT_FLOAT_EQ (out[0], 0.5f);
    }

    // Repeated to show that silence lasts while the count stands still, and that out is zeroed on
    // each miss instead of keeping the last peak.
    for (int read = 0; read < 20; ++read)
    {
        ASSERT_FALSE (PeakMailbox::readWindow (f.ring (), kMin, 768, 0, out, state, nullptr)) << read;
        EXPECT_EQ (out[0], 0.0f);
        EXPECT_EQ (out[1], 0.0f);
    }

    // A new record alone revives the fallback: the count differs from lastCount, so staleReads
    // returns to 0.
    f.put (1, kMin, 0.75f);
    f.setCount (2);
    ASSERT_TRUE (PeakMailbox::readWindow (f.ring (), kMin, 768, 0, out, state, nullptr));
    EXPECT_FLOAT_EQ (out[0], 0.75f);
    EXPECT_EQ (state.lastCount, 2u);
    EXPECT_EQ (state.staleReads, 0);
}

// Both calls start at P - A - L, but readWindowBeforeBlock ends at P - 1. The rows sit on and just
// beyond each edge: a record at kAt counts around the block and not before it.
TEST (ReadWindow, BeforeTheBlockTakesTheSameWindowButEndsJustBeforeTheReadersPosition)
{
    struct Row
    {
        std::int64_t position;
        bool around, before;
    } rows[] = {
        {kAt - 768 - 4800, true, true}, {kAt - 768 - 4801, false, false},
        {kAt - 1, true, true},          {kAt, true, false},
        {kAt + 768, true, false},       {kAt + 769, false, false},
    };

    for (const auto& row : rows)
    {
        RingFixture f;
        f.put (0, row.position, 0.5f, 0.25f);
        f.setCount (1);
        // Separate states, because a state keeps records from earlier reads and the second call
        // must not profit from the first.
        MailboxReaderState aroundState, beforeState;
        float out[2];

        EXPECT_EQ (PeakMailbox::readWindow (f.ring (), kAt, 768, 4800, out, aroundState, nullptr), row.around)
            << row.position - kAt;
        EXPECT_EQ (PeakMailbox::readWindowBeforeBlock (f.ring (), kAt, 768, 4800, out, beforeState, nullptr),
                   row.before)
            << row.position - kAt;
        // Both calls write to out, so this sees the peaks of the second one.
        EXPECT_EQ (out[0], row.before ? 0.5f : 0.0f);
    }
}

TEST (ReadWindow, ReachesBackThroughTheRecordsItKeptNotFurther)
{
    // A Send with 16-sample blocks, read after every block: the window (reaching a long lookahead
    // back) holds far more blocks than the ring. The loud first record counts for as long as the
    // reader keeps it.
    constexpr std::int64_t kBlock = 16;
    // The number of records a state retains, which sets how far back a regular reader reaches.
    constexpr std::uint64_t kKept = RingReadCache::kHistory;
    RingFixture f;
    MailboxReaderState state;
    float out[2];

    for (std::uint64_t idx = 0; idx < kKept + 10; ++idx)
    {
        f.put (idx, (std::int64_t) idx * kBlock, idx == 0 ? 1.0f : 0.125f);
        f.setCount (idx + 1);
        // P is the end of the block just written. Passing it as the lookahead too puts the
        // window's start at P - 24 - P = -24, so position 0 stays inside and just the history size
        // can drop the loud record.
        const std::int64_t P = (std::int64_t) (idx + 1) * kBlock;
        ASSERT_TRUE (PeakMailbox::readWindowBeforeBlock (f.ring (), P, 24, P, out, state, nullptr)) << idx;
        // At idx = kKept - 1 the history holds records 0 to kKept - 1, the loud one included; one
        // block later record 0 is gone and 0.125 remains.
        ASSERT_EQ (out[0], idx < kKept ? 1.0f : 0.125f) << idx;
    }

    // A reader that was not there while the first records were in the ring never hears them.
    MailboxReaderState late;
    f.setCount (300);
    // Indices 256 to 299 land on the cells of 0 to 43, so the loud records are overwritten before
    // the first read with this state.
    for (std::uint64_t idx = 0; idx < 300; ++idx)
        f.put (idx, (std::int64_t) idx * kBlock, idx < 44 ? 1.0f : 0.125f);
    ASSERT_TRUE (PeakMailbox::readWindow (f.ring (), 300 * kBlock, 24, 300 * kBlock, out, late, nullptr));
    EXPECT_EQ (out[0], 0.125f) << "records 0 to 43 left the ring before this reader came";
}

TEST (ReadWindow, StaleCounterOfARingIdleForAgesDoesNotOverflow)
{
    RingFixture f;
    f.put (0, kMin, 0.5f);
    f.setCount (1);
    MailboxReaderState state;
    // Equal to the ring's count, so the read sees no movement and would have to raise the counter,
    // which is already at its maximum.
    state.lastCount = 1;
    state.staleReads = std::numeric_limits<std::int32_t>::max ();
    float out[2];

    EXPECT_FALSE (PeakMailbox::readWindow (f.ring (), kMin, 768, 0, out, state, nullptr));
    EXPECT_EQ (state.staleReads, std::numeric_limits<std::int32_t>::max ());
}

TEST (ReadWindow, StrictReadsLeaveTheFallbackStateAlone)
{
    RingFixture f;
    f.put (0, kAt, 0.5f);
    f.setCount (1);
    MailboxReaderState state;
    state.staleReads = 5;
    float out[2];

    EXPECT_TRUE (PeakMailbox::readWindow (f.ring (), kAt, 768, 0, out, state, nullptr));
    // Still 0 although the count is 1: a strict read does not use up the change that a later
    // fallback read looks for.
    EXPECT_EQ (state.lastCount, 0u);
    EXPECT_EQ (state.staleReads, 5);
}
} // namespace
