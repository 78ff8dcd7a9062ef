/*
 * Turns a moving block count into a wall-clock activity time, dated when check notices the change
 * rather than when the block ran.
 */
#include "ParamSyncActivity.h"

#include "WallClock.h"

void ParamSyncActivity::forget () noexcept
{
    lastActive.store (0, std::memory_order_relaxed);
    // Otherwise the next check would count earlier blocks as new activity.
    lastSeenCounter.store (blockCounter.load (std::memory_order_relaxed), std::memory_order_relaxed);
}

void ParamSyncActivity::check () noexcept
{
    const auto count = blockCounter.load (std::memory_order_relaxed);

    if (count != lastSeenCounter.load (std::memory_order_relaxed))
    {
        lastSeenCounter.store (count, std::memory_order_relaxed);
        lastActive.store (WallClock::nowMs (), std::memory_order_relaxed);
    }
}
