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

} // namespace

bool PeakMailbox::readWindow (const SharedAudioBus& ring, std::int64_t position, std::int64_t halfWindow,
                              std::int64_t lookaheadSamples, float* out, MailboxReaderState& state,
                              MailboxReadReport* report) noexcept
{
    return read (ring, position, windowFor (position, halfWindow, lookaheadSamples, false), out, state,
                 report);
}

bool PeakMailbox::readWindowBeforeBlock (const SharedAudioBus& ring, std::int64_t position,
                                         std::int64_t halfWindow, std::int64_t lookaheadSamples, float* out,
                                         MailboxReaderState& state, MailboxReadReport* report) noexcept
{
    return read (ring, position, windowFor (position, halfWindow, lookaheadSamples, true), out, state,
                 report);
}

bool PeakMailbox::readWindowByArrival (const SharedAudioBus& ring, std::int64_t position, std::int64_t clock,
                                       std::int64_t halfWindow, std::int64_t lookaheadSamples, float* out,
                                       MailboxReaderState& state, MailboxReadReport* report) noexcept
{
    auto window = windowFor (clock, halfWindow, lookaheadSamples, false);
    window.stamp = clock;
    return read (ring, position, window, out, state, report);
}

RingReadCache::Window PeakMailbox::windowFor (std::int64_t position, std::int64_t halfWindow,
                                              std::int64_t lookaheadSamples, bool beforeBlockOnly) noexcept
{
    RingReadCache::Window window;

    if (position == quorrin::kUnknownPosition)
        return window;

    const auto back = lookaheadSamples > 0 ? lookaheadSamples : 0;
    window.lo = saturatingSub (saturatingSub (position, halfWindow), back);
    window.hi = beforeBlockOnly ? saturatingSub (position, 1) : saturatingAdd (position, halfWindow);
    window.halfWindow = halfWindow;

    // An unknown position never counts, so a window reaching the bottom of the range starts
    // one above it.
    if (window.lo == kInt64Min)
        window.lo = kInt64Min + 1;
    window.valid = window.hi >= window.lo;
    return window;
}

bool PeakMailbox::read (const SharedAudioBus& ring, std::int64_t position,
                        const RingReadCache::Window& window, float* out, MailboxReaderState& state,
                        MailboxReadReport* report) noexcept
{
    out[0] = 0.0f;
    out[1] = 0.0f;

    const std::uint64_t count = ring.writeCount.load (std::memory_order_acquire);

    // Records idx = count-1 down, never below the baseline: the ring's newest lap, and before it
    // what the cache kept of the window. Indices wrap like the counter does, so an empty ring
    // (count 0, baseline 0) reads nothing and a counter that has just wrapped to 0 still reads
    // the records before it. The cache reads only the cells that may differ from what it found
    // before. A baseline the counter fell behind moves to the counter first.
    RingRecovery::readableRecords (count, state.baseline);
    auto& cache = state.cache;
    const bool sawTorn = cache.update (ring, state.baseline, count, window);
    state.seenCount = count;

    RingReadCache::Record latest;

    if (!cache.newest (latest))
    {
        if (sawTorn && report != nullptr)
            report->mode = 'T';
        return false;
    }

    if (report != nullptr)
        report->found += 1;

    const bool byArrival = window.stamp != RingReadCache::kUnknown;

    if (!byArrival && (position == quorrin::kUnknownPosition || latest.position == quorrin::kUnknownPosition))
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
        if (position != quorrin::kUnknownPosition && latest.position != quorrin::kUnknownPosition)
        {
            const auto lead = saturatingSub (latest.position, position);

            if (magnitude (lead) >= magnitude (report->lead))
                report->lead = lead;
        }

        report->mode = byArrival ? 'A' : 'S';
    }

    if (!window.valid)
        return false;

    std::int32_t best0, best1; // -1 until a record lies in the window; keys are never negative
    cache.windowMaximum (best0, best1);

    if (best0 < 0)
        return false;

    out[0] = fromOrderKey (best0);
    out[1] = fromOrderKey (best1);

    if (report != nullptr)
        report->hits += 1;

    return true;
}
