// PeakMailbox::readWindow keeps what it took into its window, also records the ring no longer
// holds, and looks only at cells that can have changed. These tests run it next to a plain
// reader that scans the ring's newest lap every time and keeps what it counted in a list, over
// seeded random histories of writers that keep to the protocol (several per ring, some killed
// mid-record, counters near 2^64, a timeline that loops, jumps and goes unknown), with the
// three windows (around and before the reader's block, around its clock), and demand the same
// answer block by block;
// and over garbage written behind the counter's back, where the copies may differ for a while
// but must agree again once the garbage has left the kept history and two more laps have passed.

#include "PeakMailbox.h"
#include "RingFixture.h"
#include "RingRecovery.h"
#include "SharedAudioBusManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace
{
constexpr auto kEarliest = std::numeric_limits<std::int64_t>::min ();
constexpr auto kLatest = std::numeric_limits<std::int64_t>::max ();

/** The reading rule as written: every read scans the ring's newest records from scratch and
    takes each one it has not taken before that is complete now, oldest first, into the window:
    below it dropped, above it waiting until the window reaches it (dropped at a read that finds
    it not reached and no longer among the ring's newest 256), inside it counted (by arrival: at the reader's
   clock, with a position or without, and never the newest-record fallback), at a key that never falls below
   the last one counted, for as long as it is one of the newest kHistory counted and the window has not left
   it. A window that moves back, or comes after reads without one, starts over from what the ring holds. */
struct PlainReader
{
    struct Copy
    {
        std::int64_t position;
        std::int32_t numSamples;
        float peak0, peak1;
    };

    struct Waiting
    {
        std::uint64_t index;
        std::int64_t key, reach;
        float peak0, peak1;
    };

    /** A record of a Send block longer than the reader's stays in the window for as much longer
        as 1.5 times its length exceeds the half width (lengths capped at 65536). */
    static std::int64_t reachOf (std::int64_t key, std::int32_t numSamples, std::int64_t A)
    {
        const __int128 n = std::clamp<std::int32_t> (numSamples, 0, 65536);
        return clamp ((__int128) key + std::max<__int128> (0, n + n / 2 - A));
    }

    struct Counted
    {
        std::int64_t key;
        float peak0, peak1;
    };

    enum class Kind
    {
        around,
        before,
        arrival
    };

    std::uint64_t baseline = 0, lastCount = 0;
    std::int32_t staleReads = 0;

    std::uint64_t low = 0, high = 0; // the baseline taken from, and the count at the last read
    bool fresh = true, placing = false;
    std::int64_t lastLo = 0, lastHi = 0;
    std::map<std::uint64_t, Copy> taken; // by index, while among the ring's newest 256
    std::vector<Counted> counted;        // in the order counted
    std::vector<Waiting> waiting;        // in the order found
    bool backValid = false;              // the last one counted still lay in the window at the last read

    void resetTo (std::uint64_t count)
    {
        baseline = lastCount = count;
        staleReads = 0;
        fresh = true;
    }

    static std::int64_t clamp (__int128 v)
    {
        return (std::int64_t) std::clamp<__int128> (v, kEarliest, kLatest);
    }

    void startOver ()
    {
        fresh = false;
        low = high = baseline;
        taken.clear ();
        counted.clear ();
        waiting.clear ();
        backValid = false;
    }

    void count (std::int64_t key, float peak0, float peak1)
    {
        if (backValid && key < counted.back ().key)
            key = counted.back ().key;
        counted.push_back ({key, peak0, peak1});
        backValid = true;
    }

    bool read (const SharedAudioBus& ring, std::int64_t P, std::int64_t clock, std::int64_t A, std::int64_t L,
               Kind kind, float* out, MailboxReadReport& report)
    {
        out[0] = out[1] = 0.0f;
        const std::uint64_t c = ring.writeCount.load ();

        if (c < baseline) // a counter only grows: it was damaged, so read on from where it is
            baseline = c;

        const std::int64_t at = kind == Kind::arrival ? clock : P;
        const auto lo = std::max (clamp ((__int128) at - A - std::max<std::int64_t> (L, 0)), kEarliest + 1);
        const auto hi = kind == Kind::before ? clamp ((__int128) at - 1) : clamp ((__int128) at + A);
        const bool byArrival = kind == Kind::arrival;
        const bool valid = (byArrival || P != kEarliest) && hi >= lo;

        const std::uint64_t covered = std::min<std::uint64_t> (c - baseline, 256);
        const std::uint64_t readLow = c - covered;
        const bool countWentBack = c - low < high - low;

        if (fresh || baseline != low || countWentBack || (valid && (!placing || lo < lastLo || hi < lastHi)))
            startOver ();
        else if (!valid && placing)
        {
            counted.clear ();
            waiting.clear ();
            backValid = false;
        }
        placing = valid;
        lastLo = lo;
        lastHi = hi;

        for (auto it = taken.begin (); it != taken.end ();)
            it = it->first - low >= readLow - low ? std::next (it) : taken.erase (it);

        if (placing)
        {
            std::vector<Waiting> still;
            for (const auto& w : waiting)
                if (w.key > hi)
                {
                    if (w.index - low >= readLow - low) // else it left the ring before the window reached it
                        still.push_back (w);
                }
                else if (w.reach >= lo)
                    count (w.reach, w.peak0, w.peak1);
            waiting = still;
        }

        bool torn = false;
        for (std::uint64_t j = covered; j > 0; --j)
        {
            const auto idx = c - j;
            if (taken.count (idx) != 0)
                continue;
            const auto& cell = ring.ring[idx & 255];
            const std::uint64_t e = 2 * (idx + 1);
            const auto s = cell.seq.load ();
            if (s != e)
            {
                torn = torn || s == e - 1;
                continue;
            }
            const Copy copy{cell.position.load (), cell.numSamples.load (), cell.peak0.load (),
                            cell.peak1.load ()};
            if (cell.seq.load () != e)
            {
                torn = true;
                continue;
            }
            taken[idx] = copy;
            if (!placing || (!byArrival && copy.position == kEarliest))
                continue;
            const auto key = byArrival ? clock : copy.position;
            const auto reach = reachOf (key, copy.numSamples, A);
            if (reach < lo)
                continue;
            if (key > hi)
            {
                waiting.push_back ({idx, key, reach, copy.peak0, copy.peak1});
                continue;
            }
            count (reach, copy.peak0, copy.peak1);
        }
        high = c;
        if (placing)
            backValid = !counted.empty () && counted.back ().key >= lo;

        const Copy* latest = taken.empty () ? nullptr : &taken.rbegin ()->second;

        if (latest == nullptr)
        {
            if (torn)
                report.mode = 'T';
            return false;
        }

        report.found += 1;

        if (!byArrival && (P == kEarliest || latest->position == kEarliest))
        {
            report.mode = 'F';
            if (c == lastCount)
            {
                const auto before = staleReads;
                if (staleReads < std::numeric_limits<std::int32_t>::max ())
                    ++staleReads;
                if (before > 7)
                    return false;
            }
            else
            {
                lastCount = c;
                staleReads = 0;
            }
            out[0] = std::isfinite (latest->peak0) ? latest->peak0 : 0.0f;
            out[1] = std::isfinite (latest->peak1) ? latest->peak1 : 0.0f;
            report.hits += 1;
            return true;
        }

        if (P != kEarliest && latest->position != kEarliest)
        {
            const auto lead = clamp ((__int128) latest->position - P);
            const auto mag = [] (std::int64_t v) { return v < 0 ? -(__int128) v : (__int128) v; };
            if (mag (lead) >= mag (report.lead))
                report.lead = lead;
        }
        report.mode = byArrival ? 'A' : 'S';

        if (!placing)
            return false;

        // The newest kHistory counted, in the window.
        float acc0 = 0.0f, acc1 = 0.0f;
        bool hit = false;
        const size_t first = counted.size () > (size_t) RingReadCache::kHistory
                                 ? counted.size () - (size_t) RingReadCache::kHistory
                                 : 0;
        for (size_t i = first; i < counted.size (); ++i)
        {
            const auto& r = counted[i];
            if (r.key < lo)
                continue;
            hit = true;
            if (std::isfinite (r.peak0) && r.peak0 > acc0)
                acc0 = r.peak0;
            if (std::isfinite (r.peak1) && r.peak1 > acc1)
                acc1 = r.peak1;
        }

        if (!hit)
            return false;
        out[0] = acc0;
        out[1] = acc1;
        report.hits += 1;
        return true;
    }
};

/** One Send publishing into a ring, one protocol step at a time, so that readers and other
    writers can come between its steps. */
struct SteppedWriter
{
    enum Step
    {
        idle,
        counted,  // has its index
        claimed,  // seq = 2n+1
        halfDone, // position stored, peaks not yet
    };

    Step step = idle;
    std::uint64_t n = 0;
    std::int64_t position = 0;
    std::int32_t numSamples = 64;
    float peak0 = 0, peak1 = 0;

    /** Does the next step; false when the record is finished (or skipped this ring). */
    void advance (SharedAudioBus& ring)
    {
        switch (step)
        {
            case idle:
                n = ring.writeCount.fetch_add (1);
                step = counted;
                return;
            case counted:
                step = SharedAudioBusManager::claimCell (ring.ring[n & 255].seq, n, ring.writeCount) ? claimed
                                                                                                     : idle;
                return;
            case claimed:
                ring.ring[n & 255].position.store (position);
                ring.ring[n & 255].numSamples.store (numSamples);
                step = halfDone;
                return;
            case halfDone:
                ring.ring[n & 255].peak0.store (peak0);
                ring.ring[n & 255].peak1.store (peak1);
                ring.ring[n & 255].seq.store (2 * n + 2);
                step = idle;
                return;
        }
    }
};

struct Ring
{
    RingFixture fixture;
    std::vector<SteppedWriter> writers;
    MailboxReaderState fast;
    PlainReader plain;
};

/** A seeded history of a two-ring column: writers, reader blocks, prepares. */
class History
{
public:
    explicit History (std::uint64_t seed)
        : rng (seed)
    {
        const std::uint64_t start = pick (3) == 0 ? std::uint64_t (0) - 1 - pick (700) : pick (50);
        readChance = 1 + (int) pick (40); // percent: from bursts of writes to a read every few steps
        for (auto& r : rings)
        {
            r.fixture.setCount (start);
            r.writers.resize (1 + pick (3));
            r.fast.resetTo (start);
            r.plain.resetTo (start);
        }
        timeline = pick (4) == 0 ? kLatest - 100000 : (std::int64_t) pick (1'000'000);
        // Some writers' timelines run far ahead of the reader's: their records wait for the window.
        lead = pick (3) == 0 ? (std::int64_t) pick (200'000) : 0;
    }

    std::uint64_t pick (std::uint64_t n)
    {
        return std::uniform_int_distribution<std::uint64_t> (0, n - 1) (rng);
    }

    float peak ()
    {
        switch (pick (16))
        {
            case 0:
                return std::numeric_limits<float>::quiet_NaN ();
            case 1:
                return std::numeric_limits<float>::infinity ();
            case 2:
                return -0.25f;
            case 3:
                return -0.0f;
            default:
                return (float) pick (1000) / 1000.0f;
        }
    }

    /** A Send's block length: mostly one a host runs, now and then one that a damaged record holds. */
    std::int32_t writerBlock ()
    {
        switch (pick (20))
        {
            case 0:
                return -5;
            case 1:
                return std::numeric_limits<std::int32_t>::max ();
            default:
                return 16 << pick (9);
        }
    }

    std::int64_t writerPosition ()
    {
        switch (pick (24))
        {
            case 0:
                return kEarliest;
            case 1:
                return kLatest;
            case 2:
                return kEarliest + 1;
            default:
            {
                const auto offset = (std::int64_t) pick (6000) - 3000 + lead;
                return timeline > kLatest - 3000 - lead ? kLatest - (std::int64_t) pick (6000)
                                                        : timeline + offset;
            }
        }
    }

    /** One event; false when the block read disagreed (the failure is already reported). */
    bool step (int& reads)
    {
        const auto event = pick (100);
        auto& ring = rings[pick (2)];

        if (event < (std::uint64_t) readChance)
            return readBlock (reads);

        if (event == 99 && prepares) // prepare: a new lookahead, the block length forgotten, baselines reset
        {
            const std::int64_t lookaheads[] = {0, 48, 4800, -7};
            lookahead = lookaheads[pick (4)];
            maxBlock = 0;
            for (auto& r : rings)
            {
                r.fast.resetTo (r.fixture.ring ().writeCount.load ());
                r.plain.resetTo (r.fixture.ring ().writeCount.load ());
            }
            return true;
        }

        auto& w = ring.writers[pick (ring.writers.size ())];

        if (event == 98 && w.step != SteppedWriter::idle) // the writer's process dies
        {
            w = SteppedWriter{};
            return true;
        }

        if (w.step == SteppedWriter::idle)
        {
            w.position = writerPosition ();
            w.numSamples = writerBlock ();
            w.peak0 = peak ();
            w.peak1 = peak ();
            finishLaggards (ring);
        }
        w.advance (ring.fixture.ring ());
        return true;
    }

    /** Writers keep up: none is still inside a claimed record two laps later. */
    void finishLaggards (Ring& ring)
    {
        const auto count = ring.fixture.ring ().writeCount.load ();
        for (auto& w : ring.writers)
            while ((w.step == SteppedWriter::claimed || w.step == SteppedWriter::halfDone) &&
                   count - w.n >= 400)
                w.advance (ring.fixture.ring ());
    }

    bool readBlock (int& reads)
    {
        // The reader's timeline: mostly forward, sometimes looping, jumping or unknown.
        const int blockSizes[] = {16, 32, 64, 128, 512, 1024};
        const int block = blockSizes[pick (6)];
        switch (pick (40))
        {
            case 0:
                timeline -= 20000;
                break; // loop back
            case 1:
                timeline = timeline < kLatest - 200000 ? timeline + (std::int64_t) pick (100000) : 0;
                break; // relocate
            case 2:
                timeline = (std::int64_t) pick (1000);
                break; // back to the start
            default:
                timeline = timeline < kLatest - 4096 ? timeline + block : timeline;
                break;
        }
        const std::int64_t P = pick (12) == 0 ? kEarliest : timeline;
        maxBlock = std::max (maxBlock, block);
        const std::int64_t A = maxBlock + maxBlock / 2;

        // Mostly one kind of window for a while, as a host plays or stands for a while.
        if (pick (30) == 0)
            kind = (PlainReader::Kind) pick (3);
        clock += block;

        MailboxReadReport fastReport, plainReport;
        for (auto& r : rings)
        {
            float fastOut[2], plainOut[2];
            const auto& ring = r.fixture.ring ();
            const bool fastHit =
                kind == PlainReader::Kind::arrival
                    ? PeakMailbox::readWindowByArrival (ring, P, clock, A, lookahead, fastOut, r.fast,
                                                        &fastReport)
                : kind == PlainReader::Kind::before
                    ? PeakMailbox::readWindowBeforeBlock (ring, P, A, lookahead, fastOut, r.fast, &fastReport)
                    : PeakMailbox::readWindow (ring, P, A, lookahead, fastOut, r.fast, &fastReport);
            const bool plainHit = r.plain.read (ring, P, clock, A, lookahead, kind, plainOut, plainReport);
            ++reads;

            const bool same = fastHit == plainHit && std::memcmp (fastOut, plainOut, sizeof (fastOut)) == 0 &&
                              fastReport.found == plainReport.found && fastReport.hits == plainReport.hits &&
                              fastReport.lead == plainReport.lead && fastReport.mode == plainReport.mode &&
                              r.fast.baseline == r.plain.baseline && r.fast.lastCount == r.plain.lastCount &&
                              r.fast.staleReads == r.plain.staleReads;
            if (!same)
            {
                ADD_FAILURE () << "read " << reads << " P " << P << " A " << A << " L " << lookahead
                               << " kind " << (int) kind << " clock " << clock << " count "
                               << r.fixture.ring ().writeCount.load () << ": fast " << fastHit << " {"
                               << fastOut[0] << ", " << fastOut[1] << "} mode " << fastReport.mode << " lead "
                               << fastReport.lead << "; plain " << plainHit << " {" << plainOut[0] << ", "
                               << plainOut[1] << "} mode " << plainReport.mode << " lead "
                               << plainReport.lead;
                return false;
            }
        }
        return true;
    }

    Ring rings[2];
    std::mt19937_64 rng;
    int readChance = 10;
    bool prepares = true;
    std::int64_t timeline = 0, lookahead = 0, clock = 0, lead = 0;
    PlainReader::Kind kind = PlainReader::Kind::around;
    int maxBlock = 0;
};

TEST (PeakMailboxEquivalence, SameAnswerAsThePlainRuleOverProtocolHistories)
{
    int reads = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE (testing::Message () << "seed " << seed);
        History h (seed);
        for (int i = 0; i < 4000; ++i)
            if (!h.step (reads))
                return;
    }
    EXPECT_GT (reads, 10000); // the histories did read, a lot
}

TEST (PeakMailboxEquivalence, SameAnswerOverHistoriesLongerThanTheKeptRecords)
{
    // The rings pass their kept history several times over, without a prepare: reads now and
    // then, and between them pauses in which hundreds to thousands of records go by unread.
    for (std::uint64_t seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE (testing::Message () << "seed " << seed);
        History h (5000 + seed);
        h.prepares = false;
        int reads = 0;
        for (int round = 0; round < 16; ++round)
        {
            h.readChance = 0;
            const auto pause = h.pick (4 * RingReadCache::kHistory);
            for (std::uint64_t i = 0; i < pause; ++i)
                h.step (reads);

            h.readChance = 1 + (int) h.pick (20);
            for (int i = 0; i < 2000; ++i)
                if (!h.step (reads))
                    return;
        }
    }
}

TEST (PeakMailboxEquivalence, GarbageBehindTheCounterIsSafeAndForgottenOnceOutOfTheHistory)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE (testing::Message () << "seed " << seed);
        History h (1000 + seed);
        h.readChance = 20;
        int reads = 0;
        for (int i = 0; i < 1000; ++i)
            h.step (reads); // the caches fill (agreement is checked by the test above)

        // Another process scribbles over cells, counters included, between the reader's blocks.
        for (int i = 0; i < 400; ++i)
        {
            auto& ring = h.rings[h.pick (2)].fixture;
            auto& cell = ring.cell (h.pick (256));
            const auto count = ring.ring ().writeCount.load ();
            switch (h.pick (6))
            {
                case 0:
                    cell.seq.store (h.rng ());
                    break;
                case 1:
                    cell.seq.store (2 * (count - h.pick (300)) + h.pick (2));
                    break;
                case 2:
                    cell.position.store ((std::int64_t) h.rng ());
                    break;
                case 3:
                    cell.peak0.store (h.peak () * 1e30f);
                    break;
                case 4:
                    ring.setCount (count + h.pick (5) - 2);
                    break;
                default:
                {
                    float out[2];
                    MailboxReadReport report;
                    for (auto& r : h.rings)
                    {
                        PeakMailbox::readWindow (r.fixture.ring (), h.timeline, 768, 0, out, r.fast, &report);
                        ASSERT_TRUE (std::isfinite (out[0]) && std::isfinite (out[1]));
                        r.plain.read (r.fixture.ring (), h.timeline, 0, 768, 0, PlainReader::Kind::around,
                                      out, report);
                    }
                }
            }
        }

        // Writers that died in the garbage are gone; the live ones go on until every index of the
        // garbage's time has left the kept history, and two more laps.
        for (auto& r : h.rings)
            for (auto& w : r.writers)
                w = SteppedWriter{};
        for (auto& r : h.rings)
            for (int i = 0; i < (RingReadCache::kHistory + 2 * 256) * 4; ++i)
            {
                auto& w = r.writers[0];
                if (w.step == SteppedWriter::idle)
                {
                    w.position = h.writerPosition ();
                    w.numSamples = h.writerBlock ();
                    w.peak0 = h.peak ();
                    w.peak1 = h.peak ();
                }
                w.advance (r.fixture.ring ());
            }

        // From here on the two readers agree again. Their fallback bookkeeping may differ from
        // the garbage; the first newest-record read, which sees the counter moved, settles it.
        {
            float fastOut[2], plainOut[2];
            for (auto& r : h.rings)
            {
                MailboxReadReport fastReport, plainReport;
                const bool fastHit = PeakMailbox::readWindow (r.fixture.ring (), kEarliest, 768, 0, fastOut,
                                                              r.fast, &fastReport);
                const bool plainHit = r.plain.read (r.fixture.ring (), kEarliest, 0, 768, 0,
                                                    PlainReader::Kind::around, plainOut, plainReport);
                ASSERT_EQ (fastHit, plainHit);
                ASSERT_EQ (0, std::memcmp (fastOut, plainOut, sizeof (fastOut)));
            }
        }
        for (int i = 0; i < 600; ++i)
            if (!h.step (reads))
                break;
    }
}
} // namespace
