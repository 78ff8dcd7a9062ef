#pragma once

#include "MailboxReadReport.h"
#include "MailboxReaderState.h"
#include "SharedAudioBusSegment.h"

#include <cstdint>

/** The reader side of one bus ring.

    Takes the largest peak of the consistent records whose timeline position lies in a window
    around the reader's own position (or, with readWindowBeforeBlock, in the part of it before
    the reader's block; with readWindowByArrival, around the reader's own clock); except by
    arrival, when either side has no position, takes the newest record instead and goes silent
    once the ring has not moved for more than eight reads. The window of one reader state may only move
   forward; a reader whose timeline goes back starts a new pass (MailboxReaderState::startPass).

    The ring lives in shared memory that any process may write, so every value read from it
    is treated as untrusted: the scan is bounded by the ring size, the window arithmetic
    saturates, non-finite peaks are delivered as 0, and a damaged write counter moves the
    baseline (RingRecovery).
*/
class PeakMailbox
{
public:
    PeakMailbox () = delete;

    /** [audio thread] Reads one ring.

        position:          the reader's timeline position, quorrin::kUnknownPosition if none
        halfWindow:        A, samples the window reaches either side of position
        lookaheadSamples:  L, the reader's own delay; the window reaches L further back (< 0 counts as 0)
        out:               two floats, always set; {0, 0} when nothing is delivered
        report:            may be null

        Returns true when it delivered peaks. Never writes to the ring; no allocation, lock or
        system call; reads at most the 256 records the ring holds, and takes the older ones from
        the copies the reader keeps of what it found before (RingReadCache).
    */
    static bool readWindow (const SharedAudioBus& ring, std::int64_t position, std::int64_t halfWindow,
                            std::int64_t lookaheadSamples, float* out, MailboxReaderState& state,
                            MailboxReadReport* report) noexcept;

    /** [audio thread] As readWindow, but the window ends just before position: only blocks that
        began before the reader's own count. A host that runs its tracks on several threads
        may run a Send's block of the same cycle before or after the reader's, so a record at
        the reader's own position may or may not be there yet; one from an earlier cycle always is. */
    static bool readWindowBeforeBlock (const SharedAudioBus& ring, std::int64_t position,
                                       std::int64_t halfWindow, std::int64_t lookaheadSamples, float* out,
                                       MailboxReaderState& state, MailboxReadReport* report) noexcept;

    /** [audio thread] As readWindow for a reader whose host does not play (a stopped host that
        keeps running blocks with live input), where the records carry one standing position or
        none: a record counts where the reader's own clock stood when it was first found (the
        clock runs on by the reader's block lengths), in the window [clock - A - L, clock + A],
        whatever its position; there is no newest-record fallback. position only goes into the
        report's lead. */
    static bool readWindowByArrival (const SharedAudioBus& ring, std::int64_t position, std::int64_t clock,
                                     std::int64_t halfWindow, std::int64_t lookaheadSamples, float* out,
                                     MailboxReaderState& state, MailboxReadReport* report) noexcept;

private:
    static RingReadCache::Window windowFor (std::int64_t position, std::int64_t halfWindow,
                                            std::int64_t lookaheadSamples, bool beforeBlockOnly) noexcept;

    static bool read (const SharedAudioBus& ring, std::int64_t position, const RingReadCache::Window& window,
                      float* out, MailboxReaderState& state, MailboxReadReport* report) noexcept;
};
