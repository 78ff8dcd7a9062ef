#include "RingReadCache.h"

#include <algorithm>

void RingReadCache::startOver (const SharedAudioBus& ring, std::uint64_t newLow) noexcept
{
    stale = false;
    ringSeen = &ring;
    low = high = newLow;
    std::fill (std::begin (pending), std::end (pending), 0);
    haveLatest = false;
    numWaiting = 0;
    queue0.clear ();
    queue1.clear ();
}

inline bool RingReadCache::waits (const Waiting& w, const Window& window, std::uint64_t readLow) noexcept
{
    // A record the window reaches now counts, also when its cell was claimed again since the
    // last update; one the window has not reached leaves once the ring no longer holds it.
    if (w.key > window.hi)
        return rel (w.index) >= rel (readLow);

    if (w.reach >= window.lo)
    {
        queue0.push (w.reach, peakOrderKey (w.peak0));
        queue1.push (w.reach, peakOrderKey (w.peak1));
    }
    return false;
}

inline void RingReadCache::placeWaiting (const Window& window, std::uint64_t readLow) noexcept
{
    if (!waitingInOrder)
    {
        placeWaitingOutOfOrder (window, readLow);
        return;
    }

    // The front is the oldest and the lowest: the first one that stays holds the rest.
    while (numWaiting > 0 && !waits (waiting[waitHead], window, readLow))
    {
        waitHead = (waitHead + 1) & kWaitMask;
        --numWaiting;
    }
}

void RingReadCache::placeWaitingOutOfOrder (const Window& window, std::uint64_t readLow) noexcept
{
    int kept = 0;

    for (int i = 0; i < numWaiting; ++i)
    {
        const auto& w = waiting[(waitHead + i) & kWaitMask];
        if (waits (w, window, readLow))
            waiting[(waitHead + kept++) & kWaitMask] = w;
    }

    numWaiting = kept;
    waitingInOrder = true;

    for (int i = 1; i < numWaiting; ++i)
        waitingInOrder = waitingInOrder && inOrder (waiting[(waitHead + i - 1) & kWaitMask],
                                                    waiting[(waitHead + i) & kWaitMask]);
}

bool RingReadCache::update (const SharedAudioBus& ring, std::uint64_t newLow, std::uint64_t count,
                            const Window& window) noexcept
{
    // All index arithmetic is modulo 2^64, like the counter's.
    const bool movedBack = window.valid && placing && (window.lo < lastLo || window.hi < lastHi);

    if (stale || &ring != ringSeen || newLow != low || rel (count) < rel (high) || movedBack ||
        (window.valid && !placing))
    {
        // A window that moves back, or comes after reads without one, takes the records the ring
        // still holds afresh.
        startOver (ring, newLow);
    }
    else if (!window.valid && placing)
    {
        numWaiting = 0;
        queue0.clear ();
        queue1.clear ();
    }

    placing = window.valid;
    lastLo = window.lo;
    lastHi = window.hi;

    // Only the newest 256 indices can still be read from the ring; older ones never read, or
    // never found consistent, stay missing.
    const std::uint64_t readLow = count - std::min<std::uint64_t> (rel (count), kLap);

    if (haveLatest && rel (latestIndex) < rel (readLow))
        haveLatest = false;

    bool torn = false;

    if (placing && numWaiting > 0)
        placeWaiting (window, readLow);

    // Cells whose index below high was not consistent: their writers may have finished since.
    // Oldest first; those that have left the ring stay missing.
    if (rel (high) < rel (readLow))
        high = readLow;
    if ((pending[0] | pending[1] | pending[2] | pending[3]) != 0)
        readPending (ring, high - std::min<std::uint64_t> (rel (high), kLap), high, readLow, window, torn);

    for (; high != count; ++high)
        readCell (ring, high, window, torn);

    if (placing)
    {
        queue0.expire (window.lo);
        queue1.expire (window.lo);
    }

    return torn;
}

void RingReadCache::readPending (const SharedAudioBus& ring, std::uint64_t from, std::uint64_t to,
                                 std::uint64_t readLow, const Window& window, bool& torn) noexcept
{
    // The indices [from, to) lie in at most one lap, so in two runs of cells at most.
    for (std::uint64_t idx = from; idx != to;)
    {
        const int cell = (int) (idx & (kLap - 1));
        const int run = (int) std::min<std::uint64_t> (to - idx, kLap - (std::uint64_t) cell);

        for (int w = cell >> 6; w <= (cell + run - 1) >> 6; ++w)
        {
            auto bits = pending[w];
            if (w == cell >> 6)
                bits &= ~std::uint64_t (0) << (cell & 63);
            if (w == (cell + run - 1) >> 6 && ((cell + run) & 63) != 0)
                bits &= ~(~std::uint64_t (0) << ((cell + run) & 63));

            for (; bits != 0; bits &= bits - 1)
            {
                const int c = w * 64 + __builtin_ctzll (bits);
                const std::uint64_t at = idx + (std::uint64_t) (c - cell);
                pending[w] &= ~(std::uint64_t (1) << (c & 63));
                if (rel (at) >= rel (readLow))
                    readCell (ring, at, window, torn);
            }
        }

        idx += (std::uint64_t) run;
    }
}

void RingReadCache::readCell (const SharedAudioBus& ring, std::uint64_t idx, const Window& window,
                              bool& torn) noexcept
{
    const auto& r = ring.ring[idx & (kLap - 1)];
    const std::uint64_t expected = 2 * (idx + 1);

    // The reader half of the sequence lock: both loads of seq must equal 2(idx+1).
    const auto before = r.seq.load (std::memory_order_acquire);

    if (before == expected)
    {
        Record copy;
        copy.position = r.position.load (std::memory_order_relaxed);
        copy.numSamples = r.numSamples.load (std::memory_order_relaxed);
        copy.peak0 = r.peak0.load (std::memory_order_relaxed);
        copy.peak1 = r.peak1.load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);

        if (r.seq.load (std::memory_order_relaxed) == expected)
        {
            take (idx, copy, window);
            return;
        }
        torn = true;
    }
    else if (before == expected - 1)
    {
        torn = true;
    }

    const int cell = (int) (idx & (kLap - 1));
    pending[cell >> 6] |= std::uint64_t (1) << (cell & 63);
}

void RingReadCache::take (std::uint64_t idx, const Record& r, const Window& window) noexcept
{
    // Records published before the reader's pass began that do not belong to it.
    if (admitting && rel (idx) < rel (admitEnd) && (r.position < admitLo || r.position > admitHi))
        return;

    if (!haveLatest || rel (idx) > rel (latestIndex))
    {
        haveLatest = true;
        latestIndex = idx;
        latest = r;
    }

    if (!placing || (window.stamp == kUnknown && r.position == kUnknown))
        return;

    const auto key = window.stamp != kUnknown ? window.stamp : r.position;
    const auto reach = reachOf (key, r.numSamples, window.halfWindow);

    if (reach < window.lo)
        return; // the window only moves on: it never reaches this record again

    if (key > window.hi)
    {
        // Only the newest lap of indices waits (placeWaiting drops the older ones first), so the
        // circle is full only for a counter that went wild: then the oldest goes.
        if (numWaiting == (int) kLap)
        {
            waitHead = (waitHead + 1) & kWaitMask;
            --numWaiting;
        }

        auto& slot = waiting[(waitHead + numWaiting) & kWaitMask];
        slot = Waiting{idx, key, reach, r.peak0, r.peak1};
        waitingInOrder = numWaiting == 0 ||
                         (waitingInOrder && inOrder (waiting[(waitHead + numWaiting - 1) & kWaitMask], slot));
        ++numWaiting;
        return;
    }

    queue0.push (reach, peakOrderKey (r.peak0));
    queue1.push (reach, peakOrderKey (r.peak1));
}

bool RingReadCache::newest (Record& out) const noexcept
{
    if (!haveLatest)
        return false;
    out = latest;
    return true;
}
