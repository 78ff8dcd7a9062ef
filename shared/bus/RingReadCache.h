#pragma once

#include "SharedAudioBusSegment.h"

#include <cstdint>
#include <cstring>
#include <limits>

/** What one reader has learnt about one bus ring: its copies of the records it has found, kept
    for longer than the ring keeps them, so that a window can reach further back than the ring's
    256 records (a long lookahead at a small block holds thousands of a Send's blocks).

    A complete record idx that lies among the newest 256 indices keeps its cell and contents until
    a writer with index idx + 256 or later claims the cell: a writer with an older index leaves a
    newer record alone (RingRecovery), and the counter has not handed out idx + 256 yet while idx
    is still among the newest 256. So once a read has found record idx consistent, its copy is
    right, and it is kept until idx falls kHistory indices behind the counter; only the cells of
    new indices and the cells that were not consistent yet (a writer still busy, killed, or not
    there yet) are read again, and only while they are among the newest 256. A record that was
    never found consistent while it was there stays missing.

    While every record kept is consistent and the positions never fall from one index to the
    next (a timeline that plays on), the records in a window are a run of indices found by
    walking down from the newest one. Otherwise, and for long runs, the copies sit in a tree over
    groups of cells that keeps, per subtree, the range of positions and the largest peaks, so a
    window that holds a whole subtree costs one step. The tree is brought up to date only when a
    read needs it.

    Lives in the reader's own memory, never in the shared segment. Contents a writer that keeps
    to the protocol cannot leave (garbage behind the counter's back) can be missed, or kept, for
    as long as the record stays in the history.
*/
class RingReadCache
{
public:
    struct Record
    {
        std::int64_t position;
        float peak0, peak1;
    };

    /** How many of a ring's newest records a reader keeps: one Send at a 16-sample block
        and 96 kHz puts about 6000 blocks into the longest lookahead's window. */
    static constexpr int kHistory = 8192;

    /** [any thread] Makes the next update read the ring from scratch (the segment or baseline changed). */
    void invalidate () noexcept { stale = true; }

    /** [audio thread] Brings the copies to the records [low, count) of ring (at most kHistory of
        them), reading the cells, among the newest 256 indices, of indices not covered before
        and of those not consistent at the last update. Returns true when a cell it read that is
        still not consistent was caught while its record was being written (a torn note). */
    bool update (const SharedAudioBus& ring, std::uint64_t low, std::uint64_t count) noexcept;

    /** [audio thread] The newest consistent record among the newest 256 indices of the range;
        false when there is none. */
    bool newest (Record& out) const noexcept;

    /** [audio thread] The per-channel largest peak keys (peakOrderKey) of the consistent records
        with a known position in [lo, hi]; -1 each when none lies there. Needs lo > INT64_MIN. */
    void windowMaximum (std::int64_t lo, std::int64_t hi, std::int32_t& best0, std::int32_t& best1) noexcept;

    /** A peak as a candidate for a maximum, as an integer that orders like the float: the bit
        pattern of a finite non-negative float. Negative values (sign bit set), NaN and
        infinities give 0, so they never win. */
    static std::int32_t peakOrderKey (float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits < 0x7f800000u ? (std::int32_t) bits : 0;
    }

    static constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min (); // no position

private:
    static constexpr int kCells = kHistory; // idx lives in cell idx & (kCells - 1)
    static constexpr int kWords = kCells / 64;
    static constexpr int kGroupCells = 32; // cells under one leaf of the tree
    static constexpr int kGroups = kCells / kGroupCells;
    static constexpr std::uint64_t kLap = (std::uint64_t) SharedAudioBus::kRingSize;
    static_assert (kCells % kGroupCells == 0 && kCells >= SharedAudioBus::kRingSize &&
                   (kCells & (kCells - 1)) == 0);

    struct Node
    {
        std::int64_t minPosition, maxPosition; // an empty subtree has min > max
        std::int32_t best0, best1;             // -1 when empty
    };

    void clearAll () noexcept;
    bool readCell (const SharedAudioBus& ring, std::uint64_t idx, bool& torn) noexcept;

    void markDirty (int cell) noexcept
    {
        const int group = cell / kGroupCells;
        if (!testBit (dirty, group))
        {
            setBit (dirty, group);
            ++numDirty;
        }
    }

    static int cellOf (std::uint64_t idx) noexcept { return (int) (idx & (kCells - 1)); }

    /** The cell's record can lie in a window: consistent, with a position. */
    bool inWindows (int cell) const noexcept
    {
        return testBit (consistent, cell) && records[cell].position != kUnknown;
    }

    // Order bookkeeping: breaks counts the indices covered that are not consistent or have no
    // position, and the neighbouring pairs whose position falls.
    bool usable (std::uint64_t idx) const noexcept { return inWindows (cellOf (idx)); }

    /** 1 when idx - 1 and idx are both usable and the position falls from one to the other. */
    int fallsAt (std::uint64_t idx) const noexcept
    {
        return usable (idx - 1) && usable (idx) &&
                       records[cellOf (idx - 1)].position > records[cellOf (idx)].position
                   ? 1
                   : 0;
    }

    int breaksAround (std::uint64_t idx) const noexcept
    {
        return (usable (idx) ? 0 : 1) + (idx != low ? fallsAt (idx) : 0) +
               (idx + 1 != high ? fallsAt (idx + 1) : 0);
    }

    void setLeaf (int group) noexcept;
    void refresh () noexcept;
    void addCell (int cell, std::int64_t lo, std::int64_t hi, std::int32_t& best0,
                  std::int32_t& best1) const noexcept;

    static bool testBit (const std::uint64_t* bits, int cell) noexcept
    {
        return (bits[cell >> 6] >> (cell & 63)) & 1u;
    }
    static void setBit (std::uint64_t* bits, int cell) noexcept
    {
        bits[cell >> 6] |= std::uint64_t (1) << (cell & 63);
    }
    static void clearBit (std::uint64_t* bits, int cell) noexcept
    {
        bits[cell >> 6] &= ~(std::uint64_t (1) << (cell & 63));
    }

    bool stale = true;
    const SharedAudioBus* ringSeen = nullptr;
    std::uint64_t low = 0, high = 0; // the indices covered: [low, high), at most kHistory
    std::uint64_t readLow = 0;       // the oldest of them still in the ring: [readLow, high), at most 256
    int breaks = 0;

    // Per cell, for the one index of [low, high) that maps to it.
    std::uint64_t consistent[kWords];         // its record was found complete and copied into records
    std::uint64_t pending[kWords];            // it was not: read again while it is among the newest 256
    std::uint64_t dirty[(kGroups + 63) / 64]; // per group: its leaf is out of date
    int numDirty = 0;
    Record records[kCells];

    Node tree[2 * kGroups]; // tree[1] is the root, tree[kGroups + group] the leaves
};
