#pragma once

#include "RingReadCache.h"

#include <cstdint>

/** A Receiver's read position in one ring of the bus.

    Kept per ring of its column by BusColumnReader; set by the baseline resets and updated by
    PeakMailbox::readWindow in newest-record (fallback) mode, and when the ring's counter
    has gone back behind the baseline (RingRecovery). Large (the reader's copies of the ring's records):
    keep it where it is made, never copy it on the audio thread.
*/
struct MailboxReaderState
{
    std::uint64_t baseline = 0;  // publish index below which records are never read
    std::uint64_t lastCount = 0; // the ring's writeCount at the last fallback read that saw it change
    std::int32_t staleReads = 0; // fallback reads in a row that found writeCount unchanged
    std::uint64_t seenCount = 0; // the ring's writeCount at the last read or reset

    RingReadCache cache; // what earlier reads found in the ring; the reader's own memory

    /** [audio thread] Reads from the ring's current write count on, as after attach or prepare. */
    void resetTo (std::uint64_t count) noexcept { startPass (count); }

    /** [audio thread] Starts a new pass over the timeline: of what the reader kept, nothing counts
        any more; records from index from on count. */
    void startPass (std::uint64_t from) noexcept
    {
        baseline = lastCount = seenCount = from;
        staleReads = 0;
        cache.invalidate ();
    }

    /** [audio thread] As startPass, but of the records below until (those published between the
        reader's last block and now) only those with a position in [lo, hi] count: a host runs
        a Send's first block of the new pass before or after the reader's, and its last block of
        the pass before too. */
    void startPass (std::uint64_t from, std::uint64_t until, std::int64_t lo, std::int64_t hi) noexcept
    {
        startPass (from);
        cache.admitBelow (until, lo, hi);
    }
};
