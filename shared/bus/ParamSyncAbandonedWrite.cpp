#include "ParamSyncAbandonedWrite.h"

#include "ParamSyncSeq.h"

void ParamSyncAbandonedWrite::observe (std::int32_t s, std::int64_t now) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;

    if (!ParamSyncSeq::isOdd (s))
    {
        oddSeq.store (0, relaxed);
        abandoned.store (0, relaxed);
        return;
    }

    if (s != oddSeq.load (relaxed))
    {
        oddSeq.store (s, relaxed);
        oddSinceMs.store (now, relaxed);
        abandoned.store (0, relaxed);
        return;
    }

    // seq only moves forward, so seeing one odd value again means it stood all along.
    if (now - oddSinceMs.load (relaxed) >= kAbandonedWriteMs)
        abandoned.store (s, relaxed);
}
