#pragma once

#include "PeakWindowQueue.h"
#include "SharedAudioBusSegment.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

/** What one reader has taken from one bus ring: the newest consistent record, and the records
    that lie in its window, kept for as long as they do (up to kHistory of them), so that a
    window can reach further back than the ring's 256 records (a long lookahead at a small
    block holds thousands of a Send's blocks).

    Every index is read once when it is new, and again only while its cell was not consistent
    (a writer still busy, killed, or not there yet) and the index is among the newest 256. A
    complete record idx among the newest 256 indices keeps its cell and contents until a writer
    with index idx + 256 or later claims the cell (RingRecovery), so a copy taken once is right.

    The window [lo, hi] may only move forward from one update to the next (a reader that plays
    on, or whose clock runs on); a window that moves back starts over from what the ring still
    holds. A record found below the window never counts, one above it (a Send whose timeline
    runs ahead of the reader's) waits until the window reaches it while the ring still holds it
    (its index among the newest 256), so up to a lap of a Send's blocks ahead; one inside joins a
    queue per channel whose front is the largest peak
    (PeakWindowQueue). With a stamp, records are placed at the stamp instead of their
    positions: the reader's own clock when it found them, for a timeline that stands still.

    Lives in the reader's own memory, never in the shared segment. Large: keep it where it is
    made. [audio thread] everything.
*/
class RingReadCache
{
public:
    struct Record
    {
        std::int64_t position;
        std::int32_t numSamples; // the Send's block length, as published (outside input)
        float peak0, peak1;
    };

    /** How many of the records a reader took into its window it keeps, the newest. */
    static constexpr int kHistory = PeakWindowQueue::kCapacity;

    static constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min (); // no position

    /** Where the records of one update go: positions in [lo, hi] (lo above kUnknown) count;
        with stamp other than kUnknown, each record found in this update is placed at stamp,
        with a position or without. valid false: no window (a reader without a position),
        nothing is placed. halfWindow: how far the window reaches either side of the reader's
        block for the reader's own block length; a record of a Send's longer block stays in it
        by as much longer as the half width for that block length is larger (reachOf). */
    struct Window
    {
        std::int64_t lo = kUnknown, hi = kUnknown, stamp = kUnknown;
        std::int64_t halfWindow = 0;
        bool valid = false;
    };

    /** Where a record placed at key leaves the window: key, or later for a Send whose block
        (numSamples) is longer than the reader's, so that its peak covers the whole block,
        which the next record only follows that much later. */
    static std::int64_t reachOf (std::int64_t key, std::int32_t numSamples, std::int64_t halfWindow) noexcept
    {
        const std::int64_t n = numSamples;
        if (n + n / 2 <= halfWindow)
            return key; // a block no longer than the reader's, or a nonsense length

        // A length no host runs caps what a damaged record can hold the window by.
        const std::int64_t capped = std::min<std::int64_t> (n, kLongestBlock);
        const std::int64_t extra = capped + capped / 2 - halfWindow;
        if (extra <= 0)
            return key;
        return key > std::numeric_limits<std::int64_t>::max () - extra
                   ? std::numeric_limits<std::int64_t>::max ()
                   : key + extra;
    }

    static constexpr std::int32_t kLongestBlock = 1 << 16;

    /** Makes the next update read the ring from scratch (the segment or baseline changed). */
    void invalidate () noexcept
    {
        stale = true;
        admitting = false;
    }

    /** Of the records with indices below end, only those with a position in [lo, hi] are taken
        from now on, until the next invalidate. */
    void admitBelow (std::uint64_t end, std::int64_t lo, std::int64_t hi) noexcept
    {
        admitEnd = end;
        admitLo = lo;
        admitHi = hi;
        admitting = true;
    }

    /** Brings the copies to the records [low, count) of ring, reading the cells, among the
        newest 256 indices, of indices not read before and of those not consistent at the last
        update, and places them for window. Returns true when a cell it read that is still not
        consistent was caught while its record was being written (a torn note). */
    bool update (const SharedAudioBus& ring, std::uint64_t low, std::uint64_t count,
                 const Window& window) noexcept;

    /** The newest consistent record taken among the newest 256 indices; false when there is none. */
    bool newest (Record& out) const noexcept;

    /** The per-channel largest peak keys (peakOrderKey) of the records in the window of the
        last update; -1 each when none lies there. */
    void windowMaximum (std::int32_t& best0, std::int32_t& best1) const noexcept
    {
        best0 = queue0.largest ();
        best1 = queue1.largest ();
    }

    /** A peak as a candidate for a maximum, as an integer that orders like the float: the bit
        pattern of a finite non-negative float. Negative values (sign bit set), NaN and
        infinities give 0, so they never win. */
    static std::int32_t peakOrderKey (float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits < 0x7f800000u ? (std::int32_t) bits : 0;
    }

private:
    static constexpr std::uint64_t kLap = (std::uint64_t) SharedAudioBus::kRingSize;

    void startOver (const SharedAudioBus& ring, std::uint64_t low) noexcept;
    void readCell (const SharedAudioBus& ring, std::uint64_t idx, const Window& window, bool& torn) noexcept;
    void take (std::uint64_t idx, const Record& r, const Window& window) noexcept;
    void readPending (const SharedAudioBus& ring, std::uint64_t from, std::uint64_t to, std::uint64_t readLow,
                      const Window& window, bool& torn) noexcept;
    void placeWaiting (const Window& window, std::uint64_t readLow) noexcept;
    void placeWaitingOutOfOrder (const Window& window, std::uint64_t readLow) noexcept;

    /** Index order relative to the baseline, so that comparisons survive the counter wrapping. */
    std::uint64_t rel (std::uint64_t idx) const noexcept { return idx - low; }

    bool stale = true;
    const SharedAudioBus* ringSeen = nullptr;
    std::uint64_t low = 0;  // the baseline the copies were taken from
    std::uint64_t high = 0; // indices below it were read, or have left the ring unread
    std::int64_t lastLo = kUnknown, lastHi = kUnknown;
    bool placing = false; // the last update had a window

    std::uint64_t pending[kLap / 64] = {}; // per cell: its index below high was not consistent yet

    bool haveLatest = false;
    std::uint64_t latestIndex = 0;
    Record latest{};

    bool admitting = false;
    std::uint64_t admitEnd = 0;
    std::int64_t admitLo = 0, admitHi = 0;

    struct Waiting
    {
        std::uint64_t index;
        std::int64_t key, reach;
        float peak0, peak1;
    };

    // Found above the window, in the order found, oldest at waitHead: a circle of a lap, since
    // only the newest 256 indices may wait. In order while neither keys nor indices ever fell
    // from one to the next (a Send that plays on): then the window reaches them, and they leave
    // the ring, front first.
    static constexpr int kWaitMask = (int) kLap - 1;

    static bool inOrder (const Waiting& a, const Waiting& b) noexcept
    {
        return b.key >= a.key && b.index - a.index - 1 < kLap - 1;
    }

    bool waits (const Waiting& w, const Window& window, std::uint64_t readLow) noexcept;

    Waiting waiting[kLap];
    int waitHead = 0, numWaiting = 0;
    bool waitingInOrder = true;

    PeakWindowQueue queue0, queue1;
};
