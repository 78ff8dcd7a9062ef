#pragma once

#include "LookaheadPresence.h"

/** Whether every Send that ran with this Receiver has caught up with its lookahead, judged
    from the presence table; shared by both Receiver editions.

    [message thread] Scans the 256 entries without allocating; updates the presence's
    cached verdict lastInSyncMs.
*/
class LookaheadSyncVerdict
{
public:
    static constexpr std::int64_t kOverlapMs = 500;

    /** The verdict for a lookahead above 0 ms. A Send counts when its run overlapped this
        Receiver's run within 500 ms; with none counting, the last verdict for this same
        lookahead stands. */
    static bool sendsInSync (const LookaheadPresence& presence, std::int32_t lookaheadMs) noexcept;
};
