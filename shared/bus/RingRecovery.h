#pragma once

#include "SharedAudioBusSegment.h"

#include <cstdint>

/** How writers and readers of a bus ring get past values no live writer could have left.

    Any process of the user may write anything into a ring, and a writer may die in the middle
    of a record. All arithmetic on indices and sequence numbers is modulo 2^64, like the
    counter itself.

    Writer: record n claims its cell (n & 255) by moving the cell's sequence number s to
    2n+1. The cell is left alone, and the record skips this ring, only while s may belong to
    a live writer of this ring:
      - s lies a lap or more ahead of 2n+1, but no further than the write counter allows (a
        writer with a later index of this cell that got there first:
        512 <= s - (2n+1) <= 2 (count - n) - 1), or
      - s is odd and exactly one lap behind (2n+1 - 512: record n - 256 still being written).
    Anything else is taken: a finished older record (the normal case), an odd number older
    than one lap (a writer that died mid-record, or garbage), an odd number off the lap grid,
    a number less than a lap ahead, and any number ahead of the counter. So a cell holds
    garbage for at most two laps after the garbage stops.

    Mixed records: a cell is taken from under a writer only when that writer is two laps or
    more behind the one taking it (both wrote an index of this cell, 512 publishes apart).
    A live writer is never that far behind within the twenty-odd stores of one record unless
    its thread stalls for two laps of other writers' publishes.

    Reader: it examines the newest min(256, count - baseline) indices. A counter below the
    baseline has been damaged (a live counter only grows; wrapping through 0 takes 2^64
    publishes): the baseline moves to the counter, and records from then on count.
*/
struct RingRecovery
{
    static constexpr std::uint64_t kLap = (std::uint64_t) SharedAudioBus::kRingSize;

    /** [any thread] True while sequence number s in the cell of record n may still belong to a
        live writer; count is the ring's write counter, read after s. */
    static constexpr bool isLiveCell (std::uint64_t s, std::uint64_t n, std::uint64_t count) noexcept
    {
        const std::uint64_t claim = 2 * n + 1;
        const std::uint64_t ahead = s - claim;
        const std::uint64_t issuedSince = count - n; // indices handed out from n on, n's own included

        if (issuedSince != 0 && issuedSince <= kMaxPlausibleIssued && ahead >= 2 * kLap &&
            ahead <= 2 * issuedSince - 1)
            return true;

        return (s & 1) != 0 && claim - s == 2 * kLap;
    }

    /** [audio thread] The number of newest indices a reader may examine, at most one lap; moves
        a baseline that the counter lies behind to the counter. */
    static std::uint64_t readableRecords (std::uint64_t count, std::uint64_t& baseline) noexcept
    {
        if (count < baseline)
        {
            baseline = count;
            return 0;
        }

        const std::uint64_t fresh = count - baseline;
        return fresh < kLap ? fresh : kLap;
    }

private:
    // Larger gaps between an index and the counter can only come from a damaged counter; the
    // bound also keeps 2 * issuedSince from wrapping.
    static constexpr std::uint64_t kMaxPlausibleIssued = std::uint64_t (1) << 62;
};
