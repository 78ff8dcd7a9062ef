#include "RingReadCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max ();
constexpr auto kInt64Min = RingReadCache::kUnknown;

// More dirty leaves than this and one pass over the whole tree is cheaper than a walk up per leaf.
constexpr int kWholeTreeRefresh = 32;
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
    const int cell = cellOf (idx);
    const auto& r = ring.ring[idx & (kLap - 1)];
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

void RingReadCache::setLeaf (int group) noexcept
{
    Node leaf{kInt64Max, kInt64Min, -1, -1};

    // A record without a position never lies in a window, so it stays out of the tree.
    for (int cell = group * kGroupCells; cell < (group + 1) * kGroupCells; ++cell)
        if (inWindows (cell))
        {
            const auto& r = records[cell];
            leaf.minPosition = std::min (leaf.minPosition, r.position);
            leaf.maxPosition = std::max (leaf.maxPosition, r.position);
            leaf.best0 = std::max (leaf.best0, peakOrderKey (r.peak0));
            leaf.best1 = std::max (leaf.best1, peakOrderKey (r.peak1));
        }

    tree[kGroups + group] = leaf;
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
        for (int group = 0; group < kGroups; ++group)
            if (testBit (dirty, group))
                setLeaf (group);
        for (int i = kGroups - 1; i >= 1; --i)
            tree[i] = combine (tree[2 * i], tree[2 * i + 1]);
    }
    else
    {
        for (int w = 0; w < (int) std::size (dirty); ++w)
            for (auto bits = dirty[w]; bits != 0; bits &= bits - 1)
            {
                const int group = w * 64 + __builtin_ctzll (bits);
                int i = kGroups + group;
                const Node before = tree[i];
                setLeaf (group);
                if (same (before, tree[i]))
                    continue; // a group like it was: nothing above changes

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
    if (count - newLow > (std::uint64_t) kCells)
        newLow = count - kCells;

    const std::uint64_t covered = high - low;
    const bool sameRing = !stale && &ring == ringSeen;

    // Indices before the covered range were never seen, so there is nothing of them to keep.
    if (sameRing && count - newLow > count - low)
        newLow = low;

    // Pending cells lie in [readLow, high); of the indices that leave it, the ring holds no more.
    std::uint64_t wasReadLow = readLow;

    // Unless the range moved forward and keeps part of what was covered, start over.
    if (!sameRing || newLow - low >= covered || count - high > (std::uint64_t) kCells)
    {
        // Nothing carries over (or the indices went back: a damaged counter, another segment).
        if (!sameRing || covered != 0)
            clearAll ();

        stale = false;
        ringSeen = &ring;
        // Of what lies further back, the ring holds nothing any more.
        low = high = wasReadLow = count - std::min<std::uint64_t> (count - newLow, kLap);
    }
    else
    {
        // Indices that left the range: their cells now belong to no index, or to a new one.
        for (; low != newLow; ++low)
        {
            const int cell = cellOf (low);
            breaks -= (usable (low) ? 0 : 1) + (low + 1 != high ? fallsAt (low + 1) : 0);
            clearBit (pending, cell);

            if (testBit (consistent, cell))
            {
                clearBit (consistent, cell);
                markDirty (cell);
            }
        }
    }

    // Only the newest 256 indices can still be read from the ring; an older index whose cell was
    // never read stays missing.
    readLow = count - std::min<std::uint64_t> (count - low, kLap);

    // Indices that left the ring before they were found complete: missing for good.
    const std::uint64_t range = high - low;
    for (auto at = std::min (wasReadLow - low, range); at < std::min (readLow - low, range); ++at)
        clearBit (pending, cellOf (low + at));

    if (readLow - low > range)
    {
        // Cells of these indices last belonged to indices that have left the range: empty.
        breaks += (int) (readLow - high);
        high = readLow;
    }

    bool torn = false;

    // Cells still in the ring that were not consistent: their writers may have finished since.
    // They lie among the at most 256 cells from readLow on, in one or two runs of cells.
    const auto readPending = [&] (int from, int to) noexcept
    {
        for (int w = from >> 6; w <= (to - 1) >> 6; ++w)
        {
            auto bits = pending[w];
            if (w == from >> 6)
                bits &= ~std::uint64_t (0) << (from & 63);
            if (w == (to - 1) >> 6 && (to & 63) != 0)
                bits &= ~(~std::uint64_t (0) << (to & 63));

            for (; bits != 0; bits &= bits - 1)
            {
                const int cell = w * 64 + __builtin_ctzll (bits);
                const auto idx = readLow + (((std::uint64_t) cell - readLow) & (kCells - 1));
                const int before = breaksAround (idx);
                if (readCell (ring, idx, torn))
                    breaks += breaksAround (idx) - before;
            }
        }
    };
    if (high != readLow)
    {
        const int first = cellOf (readLow);
        const int last = cellOf (high - 1) + 1;
        if (first < last)
            readPending (first, last);
        else
        {
            readPending (first, kCells);
            readPending (0, last);
        }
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
    for (std::uint64_t idx = high; idx != readLow;)
    {
        --idx;
        const int cell = cellOf (idx);

        if (testBit (consistent, cell))
        {
            out = records[cell];
            return true;
        }
    }

    return false;
}

void RingReadCache::addCell (int cell, std::int64_t lo, std::int64_t hi, std::int32_t& best0,
                             std::int32_t& best1) const noexcept
{
    if (!inWindows (cell))
        return;

    const auto& r = records[cell];

    if (r.position < lo || r.position > hi)
        return;

    best0 = std::max (best0, peakOrderKey (r.peak0));
    best1 = std::max (best1, peakOrderKey (r.peak1));
}

void RingReadCache::windowMaximum (std::int64_t lo, std::int64_t hi, std::int32_t& best0,
                                   std::int32_t& best1) noexcept
{
    best0 = best1 = -1;

    if (low == high)
        return;

    constexpr int kLongestWalk = 16;
    const auto& oldest = records[cellOf (low)];
    const auto& newest = records[cellOf (high - 1)];

    // Positions in index order: the window holds a run of indices, found from the newest down.
    // A run that may be long (the whole range in the window) goes to the tree's root instead.
    if (breaks == 0 && !(lo <= oldest.position && newest.position <= hi))
    {
        std::uint64_t idx = high;
        for (int walked = 0; idx != low && walked < kLongestWalk; ++walked)
        {
            --idx;
            const auto& r = records[cellOf (idx)];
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
    // per level when positions grow with the index. A leaf that straddles one is a group of
    // cells, looked at one by one.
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

        if (i >= kGroups)
        {
            const int first = (i - kGroups) * kGroupCells;
            for (int cell = first; cell < first + kGroupCells; ++cell)
                addCell (cell, lo, hi, best0, best1);
            continue;
        }

        stack[top++] = 2 * i + 1;
        stack[top++] = 2 * i;
    }
}
