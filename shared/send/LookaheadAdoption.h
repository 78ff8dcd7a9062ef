#pragma once

#include "SharedAudioBusSegment.h"

#include <cstdint>

/** The rule by which a stopped Send takes its lookahead from the Receivers that played with
    it: the largest lookahead among the Receivers whose last run overlapped the Send's own
    within 500 ms, or 0 after a run of 1.5 s or more with no such Receiver.

    Other instances' entries are read with relaxed loads and no lock: a stale value only
    delays the decision to a later tick.

    [message thread] all members.
*/
class LookaheadAdoption
{
public:
    static constexpr std::int64_t kOverlapMs = 500;
    static constexpr std::int64_t kAloneRunMs = 1500;
    static constexpr int kMaxLookaheadMs = 1000;
    static constexpr int kNoChange = -1;

    /** The Send's own side of the decision. */
    struct Own
    {
        int index = -1;               // own presence entry, skipped in the scan
        std::int64_t runStartMs = 0;  // start of the own last run
        std::int64_t lastBlockMs = 0; // own last block
    };

    /** The lookahead the Send should use now (0..1000), or kNoChange when the scan found no
        Receiver and the own run was too short to conclude that it plays alone. The caller
        has already checked that the Send is stopped, holds its entry and has played. */
    static int chooseLookaheadMs (const PresenceEntry* table, const Own& own) noexcept;
};
