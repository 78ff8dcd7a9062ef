/*
 * Compares this Receiver's run of audio blocks with each Send's run in the shared presence table
 * and reports whether the overlapping Sends have at least the given lookahead. A run is the span
 * from an entry's start time to its last block. Each scan that finds an overlapping Send refreshes
 * the cached verdict, which answers later calls when there is nothing to compare.
 */
#include "LookaheadSyncVerdict.h"

#include <limits>

namespace
{
/** a <= b + 500, without overflowing on times another process may have scribbled. */
bool startsNoLaterThanOverlapAfter (std::int64_t a, std::int64_t b) noexcept
{
    // When b is within 500 of the largest value, b + 500 would overflow, and every a satisfies the
    // comparison anyway.
    return b > std::numeric_limits<std::int64_t>::max () - LookaheadSyncVerdict::kOverlapMs ||
           a <= b + LookaheadSyncVerdict::kOverlapMs;
}
} // namespace

bool LookaheadSyncVerdict::sendsInSync (const LookaheadPresence& presence, std::int32_t ms) noexcept
{
    const PresenceEntry* table = presence.table;
    const int ownIndex = presence.index.load (std::memory_order_acquire);

    // Without an entry there is no own run to compare, so only a cached success for this same
    // lookahead counts.
    if (presence.heldEntry () == nullptr)
        return presence.lastInSyncMs == ms;

    const std::int64_t ownRunStart = presence.runStartMs.load (std::memory_order_relaxed);
    const std::int64_t ownLastBlock = presence.lastBlockMs.load (std::memory_order_relaxed);
    // A start of 0 means no run has been recorded, so nothing can have overlapped it yet.
    if (ownRunStart == 0)
        return false;

    bool anyCounted = false;
    bool allCaughtUp = true;

    for (int i = 0; i < SharedAudioBusSegment::kNumPresenceEntries; ++i)
    {
        if (i == ownIndex)
            continue;

        const auto& entry = table[i];
        if (entry.instanceId.load (std::memory_order_relaxed) == 0 ||
            entry.kind.load (std::memory_order_relaxed) != PresenceEntry::kSend)
            continue;

        const std::int64_t runStart = entry.runStartMs.load (std::memory_order_relaxed);
        const std::int64_t lastBlock = entry.lastBlockMs.load (std::memory_order_relaxed);
        // Two runs overlap when each starts no later than the other's end, plus the margin. For an
        // own run of 10000 to 20000, a Send starting at 20400 counts and one starting at 20600
        // does not.
        if (runStart == 0 || !startsNoLaterThanOverlapAfter (runStart, ownLastBlock) ||
            !startsNoLaterThanOverlapAfter (ownRunStart, lastBlock))
            continue;

        anyCounted = true;
        // A Send with a larger lookahead also counts as caught up; only a smaller one fails the
        // verdict.
        if (entry.lookaheadMs.load (std::memory_order_relaxed) < ms)
            allCaughtUp = false;
    }

    if (!anyCounted)
        return presence.lastInSyncMs == ms;

    // A failure is stored as -1, which matches no lookahead above 0, so a later call with no
    // overlapping Send repeats the failure.
    presence.lastInSyncMs = allCaughtUp ? ms : -1;
    return allCaughtUp;
}
