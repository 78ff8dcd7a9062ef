#include "RingReadCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max ();
constexpr auto kInt64Min = RingReadCache::kUnknown;
constexpr std::uint64_t kLap = (std::uint64_t) SharedAudioBus::kRingSize;

// More dirty leaves than this and one pass over the whole tree is cheaper than a walk up per leaf.
constexpr int kWholeTreeRefresh = 24;
} // namespace

void RingReadCache::clearAll () noexcept
{
    std::fill (std::begin (consistent), std::end (consistent), 0);
    std::fill (std::begin (pending), std::end (pending), 0);
    std::fill (std::begin (dirty), std::end (dirty), 0);
    numDirty = 0;
    breaks = 0;
    std::fill (std::begin (tree), std::end (tree), Node{kInt64Max, kInt64Min, -1, -1});
}

bool RingReadCache::readCell (const SharedAudioBus& ring, std::uint64_t idx, bool& torn) noexcept
{
    const int cell = (int) (idx & (kLap - 1));
    const auto& r = ring.ring[cell];
    const std::uint64_t expected = 2 * (idx + 1);

    // The reader half of the sequence lock: both loads of seq must equal 2(idx+1).
    const auto before = r.seq.load (std::memory_order_acquire);
    bool ok = false;

    if (before == expected)
    {
        Record copy;
        copy.position = r.position.load (std::memory_order_relaxed);
        copy.peak0 = r.peak0.load (std::memory_order_relaxed);
        copy.peak1 = r.peak1.load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);

        if (r.seq.load (std::memory_order_relaxed) == expected)
        {
            records[cell] = copy;
            ok = true;
        }
        else
        {
            torn = true;
        }
    }
    else if (before == expected - 1)
    {
        torn = true;
    }

    const bool wasConsistent = testBit (consistent, cell);

    if (ok)
    {
        setBit (consistent, cell);
        clearBit (pending, cell);
    }
    else
    {
        clearBit (consistent, cell);
        setBit (pending, cell);
    }

    if (ok || wasConsistent)
        markDirty (cell);

    return ok;
}

void RingReadCache::setLeaf (int cell) noexcept
{
    auto& leaf = tree[kCells + cell];
    const auto& r = records[cell];

    // A record without a position never lies in a window, so it stays out of the tree.
    if (testBit (consistent, cell) && r.position != kInt64Min)
        leaf = Node{r.position, r.position, peakOrderKey (r.peak0), peakOrderKey (r.peak1)};
    else
        leaf = Node{kInt64Max, kInt64Min, -1, -1};
}

void RingReadCache::refresh () noexcept
{
    if (numDirty == 0)
        return;

    const auto combine = [] (const Node& a, const Node& b) noexcept
    {
        return Node{std::min (a.minPosition, b.minPosition), std::max (a.maxPosition, b.maxPosition),
                    std::max (a.best0, b.best0), std::max (a.best1, b.best1)};
    };
    const auto same = [] (const Node& a, const Node& b) noexcept
    {
        return a.minPosition == b.minPosition && a.maxPosition == b.maxPosition && a.best0 == b.best0 &&
               a.best1 == b.best1;
    };

    if (numDirty > kWholeTreeRefresh)
    {
        for (int cell = 0; cell < kCells; ++cell)
            setLeaf (cell);
        for (int i = kCells - 1; i >= 1; --i)
            tree[i] = combine (tree[2 * i], tree[2 * i + 1]);
    }
    else
    {
        for (int w = 0; w < kWords; ++w)
            for (auto bits = dirty[w]; bits != 0; bits &= bits - 1)
            {
                const int cell = w * 64 + __builtin_ctzll (bits);
                int i = kCells + cell;
                const Node before = tree[i];
                setLeaf (cell);
                if (same (before, tree[i]))
                    continue; // a record like the one it replaced: nothing above changes

                // Up to the root with the subtree's value in hand; stops where it no longer changes.
                Node value = tree[i];
                for (; i > 1; i >>= 1)
                {
                    value = combine (value, tree[i ^ 1]);
                    if (same (tree[i >> 1], value))
                        break;
                    tree[i >> 1] = value;
                }
            }
    }

    std::fill (std::begin (dirty), std::end (dirty), 0);
    numDirty = 0;
}

bool RingReadCache::update (const SharedAudioBus& ring, std::uint64_t newLow, std::uint64_t count) noexcept
{
    // All index arithmetic is modulo 2^64, like the counter's.
    if (count - newLow > kLap)
        newLow = count - kLap;

    const std::uint64_t covered = high - low;
    const bool sameRing = !stale && &ring == ringSeen;

    // Unless the range moved forward and keeps part of what was covered, start over.
    if (!sameRing || newLow - low >= covered || count - high > kLap)
    {
        // Nothing carries over (or the indices went back: a damaged counter, another segment).
        if (!sameRing || covered != 0)
            clearAll ();

        stale = false;
        ringSeen = &ring;
        low = high = newLow;
    }
    else
    {
        // Indices that left the range: their cells now belong to no index, or to a new one.
        for (; low != newLow; ++low)
        {
            const int cell = (int) (low & (kLap - 1));
            breaks -= (usable (low) ? 0 : 1) + (low + 1 != high ? fallsAt (low + 1) : 0);
            clearBit (pending, cell);

            if (testBit (consistent, cell))
            {
                clearBit (consistent, cell);
                markDirty (cell);
            }
        }
    }

    bool torn = false;

    // Cells still in the range that were not consistent: their writers may have finished since.
    for (int w = 0; w < kWords; ++w)
        for (auto bits = pending[w]; bits != 0; bits &= bits - 1)
        {
            const int cell = w * 64 + __builtin_ctzll (bits);
            const auto idx = low + ((std::uint64_t) cell - low) % kLap;
            const int before = breaksAround (idx);
            if (readCell (ring, idx, torn))
                breaks += breaksAround (idx) - before;
        }

    while (high != count)
    {
        readCell (ring, high, torn);
        ++high;
        breaks += (usable (high - 1) ? 0 : 1) + (high - 1 != low ? fallsAt (high - 1) : 0);
    }

    return torn;
}

bool RingReadCache::newest (Record& out) const noexcept
{
    // Only cells that are not consistent lie above the newest consistent record, and those are
    // few: writers still busy, or killed.
    for (std::uint64_t idx = high; idx != low;)
    {
        --idx;
        const int cell = (int) (idx & (kLap - 1));

        if (testBit (consistent, cell))
        {
            out = records[cell];
            return true;
        }
    }

    return false;
}

void RingReadCache::windowMaximum (std::int64_t lo, std::int64_t hi, std::int32_t& best0,
                                   std::int32_t& best1) noexcept
{
    best0 = best1 = -1;

    if (low == high)
        return;

    constexpr int kLongestWalk = 16;
    const auto& oldest = records[low & (kLap - 1)];
    const auto& newest = records[(high - 1) & (kLap - 1)];

    // Positions in index order: the window holds a run of indices, found from the newest down.
    // A run that may be long (the whole range in the window) goes to the tree's root instead.
    if (breaks == 0 && !(lo <= oldest.position && newest.position <= hi))
    {
        std::uint64_t idx = high;
        for (int walked = 0; idx != low && walked < kLongestWalk; ++walked)
        {
            --idx;
            const auto& r = records[idx & (kLap - 1)];
            if (r.position > hi)
                continue;
            if (r.position < lo)
                return; // every older record lies further back still
            best0 = std::max (best0, peakOrderKey (r.peak0));
            best1 = std::max (best1, peakOrderKey (r.peak1));
        }

        if (idx == low)
            return;

        best0 = best1 = -1;
    }

    refresh ();

    // Depth-first over the subtrees that straddle an end of the window; at most two of them
    // per level when positions grow with the index.
    int stack[2 * 9 + 2];
    int top = 0;
    stack[top++] = 1;

    while (top > 0)
    {
        const int i = stack[--top];
        const auto& node = tree[i];

        if (node.maxPosition < lo || node.minPosition > hi)
            continue; // also every empty subtree

        if (lo <= node.minPosition && node.maxPosition <= hi)
        {
            best0 = std::max (best0, node.best0);
            best1 = std::max (best1, node.best1);
            continue;
        }

        // Partly in the window, so not a leaf (a leaf holds one position).
        stack[top++] = 2 * i + 1;
        stack[top++] = 2 * i;
    }
}
