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

    RingReadCache cache; // what earlier reads found in the ring; the reader's own memory

    /** [audio thread] Reads from the ring's current write count on, as after attach or prepare. */
    void resetTo (std::uint64_t count) noexcept
    {
        baseline = lastCount = count;
        staleReads = 0;
        cache.invalidate ();
    }
};
