#include "PeakMailbox.h"

#include "RingRecovery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max ();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min ();

struct RecordCopy
{
    std::int64_t position;
    float peak0, peak1;
};

enum class CellRead
{
    consistent,
    torn,    // caught while record idx was being written
    otherLap // holds an older or newer record than idx
};

/** One sequence-checked copy of the cell that should hold record idx. */
inline CellRead readCell (const PeakRecord& cell, std::uint64_t expectedSeq, RecordCopy& copy) noexcept
{
    const auto before = cell.seq.load (std::memory_order_acquire);

    if (before != expectedSeq)
        return before == expectedSeq - 1 ? CellRead::torn : CellRead::otherLap;

    copy.position = cell.position.load (std::memory_order_relaxed);
    copy.peak0 = cell.peak0.load (std::memory_order_relaxed);
    copy.peak1 = cell.peak1.load (std::memory_order_relaxed);

    std::atomic_thread_fence (std::memory_order_acquire);

    return cell.seq.load (std::memory_order_relaxed) == expectedSeq ? CellRead::consistent : CellRead::torn;
}

// Positions come from other processes and may lie anywhere in the 64-bit range, so the window
// edges and the lead clamp at the range ends instead of overflowing.
inline std::int64_t saturatingAdd (std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t result;
    if (__builtin_add_overflow (a, b, &result))
        return b > 0 ? kInt64Max : kInt64Min;
    return result;
}

inline std::int64_t saturatingSub (std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t result;
    if (__builtin_sub_overflow (a, b, &result))
        return b < 0 ? kInt64Max : kInt64Min;
    return result;
}

inline std::uint64_t magnitude (std::int64_t v) noexcept
{
    return v < 0 ? std::uint64_t (0) - (std::uint64_t) v : (std::uint64_t) v;
}

/** A peak as a candidate for a maximum, as an integer that orders like the float: the bit
    pattern of a finite non-negative float. Negative values (sign bit set), NaN and infinities
    give 0, so they never win. Integer maxima also keep the column read's chain short. */
inline std::int32_t peakOrderKey (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits < 0x7f800000u ? (std::int32_t) bits : 0;
}

inline float fromOrderKey (std::int32_t key) noexcept
{
    float v;
    std::memcpy (&v, &key, sizeof (v));
    return v;
}

/** A peak delivered as it is, except that a non-finite value must never reach an envelope. */
inline float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

constexpr std::uint64_t kRingSize = (std::uint64_t) SharedAudioBus::kRingSize;
constexpr std::uint64_t kRingMask = kRingSize - 1;
} // namespace

bool PeakMailbox::readWindow (const SharedAudioBus& ring, std::int64_t position, std::int64_t halfWindow,
                              std::int64_t lookaheadSamples, float* out, MailboxReaderState& state,
                              MailboxReadReport* report) noexcept
{
    out[0] = 0.0f;
    out[1] = 0.0f;

    const std::uint64_t count = ring.writeCount.load (std::memory_order_acquire);

    // Records idx = count-1 down, newest first: at most one lap, never below the baseline.
    // Indices wrap like the counter does, so an empty ring (count 0, baseline 0) reads nothing
    // and a counter that has just wrapped to 0 still reads the records before it.
    std::uint64_t left = RingRecovery::readableRecords (count, state.baseline);

    RecordCopy latest{};
    std::uint64_t idx = count;
    bool found = false, sawTorn = false;

    while (left > 0)
    {
        --idx;
        --left;
        const auto result = readCell (ring.ring[idx & kRingMask], 2 * (idx + 1), latest);

        if (result == CellRead::consistent)
        {
            found = true;
            break;
        }

        sawTorn = sawTorn || result == CellRead::torn;
    }

    if (!found)
    {
        if (sawTorn && report != nullptr)
            report->mode = 'T';
        return false;
    }

    if (report != nullptr)
        report->found += 1;

    if (position == quorrin::kUnknownPosition || latest.position == quorrin::kUnknownPosition)
    {
        if (report != nullptr)
            report->mode = 'F';

        if (count == state.lastCount)
        {
            const auto before = state.staleReads;

            if (before < std::numeric_limits<std::int32_t>::max ()) // a ring idle for ages must not overflow
                state.staleReads = before + 1;

            if (before > 7)
                return false;
        }
        else
        {
            state.lastCount = count;
            state.staleReads = 0;
        }

        out[0] = finiteOrZero (latest.peak0);
        out[1] = finiteOrZero (latest.peak1);

        if (report != nullptr)
            report->hits += 1;

        return true;
    }

    if (report != nullptr)
    {
        const auto lead = saturatingSub (latest.position, position);

        if (magnitude (lead) >= magnitude (report->lead))
            report->lead = lead;

        report->mode = 'S';
    }

    const auto back = lookaheadSamples > 0 ? lookaheadSamples : 0;
    auto lo = saturatingSub (saturatingSub (position, halfWindow), back);
    const auto hi = saturatingAdd (position, halfWindow);

    // An unknown position never counts, so a window reaching the bottom of the range starts
    // one above it; then a single unsigned comparison tests both ends.
    if (lo == kInt64Min)
        lo = kInt64Min + 1;
    if (hi < lo)
        return false;

    const std::uint64_t span = (std::uint64_t) hi - (std::uint64_t) lo;
    const auto inWindow = [lo, span] (std::int64_t p)
    { return (std::uint64_t) p - (std::uint64_t) lo <= span; };

    // -1 until a record lies in the window; peak keys are never negative.
    std::int32_t best0 = -1, best1 = -1;

    if (inWindow (latest.position))
    {
        best0 = peakOrderKey (latest.peak0);
        best1 = peakOrderKey (latest.peak1);
    }

    const auto consider = [&] (const PeakRecord& cell, std::uint64_t expectedSeq)
    {
        RecordCopy r;

        if (readCell (cell, expectedSeq, r) == CellRead::consistent && inWindow (r.position))
        {
            best0 = std::max (best0, peakOrderKey (r.peak0));
            best1 = std::max (best1, peakOrderKey (r.peak1));
        }
    };

    // The hot loop of a full column read, up to 255 records per ring: taken in runs of
    // neighbouring cells, newest first, so that no index has to be wrapped per record, and
    // two records per step.
    std::uint64_t expectedSeq = 2 * (idx + 1);

    while (left > 0)
    {
        const auto topCell = (int) ((idx - 1) & kRingMask);
        const auto run = (int) std::min<std::uint64_t> (left, (std::uint64_t) topCell + 1);
        idx -= (std::uint64_t) run;
        left -= (std::uint64_t) run;

        int c = topCell;
        const int end = topCell - run;

        for (; c - 1 > end; c -= 2, expectedSeq -= 4)
        {
            consider (ring.ring[c], expectedSeq - 2);
            consider (ring.ring[c - 1], expectedSeq - 4);
        }

        if (c > end)
        {
            consider (ring.ring[c], expectedSeq - 2);
            expectedSeq -= 2;
        }
    }

    if (best0 < 0)
        return false;

    out[0] = fromOrderKey (best0);
    out[1] = fromOrderKey (best1);

    if (report != nullptr)
        report->hits += 1;

    return true;
}
