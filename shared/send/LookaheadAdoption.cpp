#include "LookaheadAdoption.h"

#include <algorithm>

int LookaheadAdoption::chooseLookaheadMs (const PresenceEntry* table, const Own& own) noexcept
{
    if (table == nullptr)
        return kNoChange;

    bool counted = false;
    int maxMs = 0;
    for (int i = 0; i < SharedAudioBusSegment::kNumPresenceEntries; ++i)
    {
        if (i == own.index)
            continue;

        const auto& e = table[i];
        if (e.instanceId.load (std::memory_order_relaxed) == 0 ||
            e.kind.load (std::memory_order_relaxed) != PresenceEntry::kReceiver)
            continue;

        const auto runStart = e.runStartMs.load (std::memory_order_relaxed);
        const auto lastBlock = e.lastBlockMs.load (std::memory_order_relaxed);
        // The entry's times come from another process: only our own (sane) times take part
        // in the arithmetic, so no value there can overflow it.
        if (runStart == 0 || runStart > own.lastBlockMs + kOverlapMs ||
            lastBlock < own.runStartMs - kOverlapMs)
            continue;

        maxMs = std::max (maxMs, (int) e.lookaheadMs.load (std::memory_order_relaxed));
        counted = true;
    }

    if (!counted && own.lastBlockMs - own.runStartMs < kAloneRunMs)
        return kNoChange;

    return std::clamp (maxMs, 0, kMaxLookaheadMs);
}
