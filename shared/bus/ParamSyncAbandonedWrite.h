#pragma once

#include <atomic>
#include <cstdint>

/** Judges whether the writer holding the record died mid-write.

    A writer that dies between its entry and its last store (a host killed mid-publish)
    leaves seq odd for good, and every other publisher would give up on it. The tick
    therefore remembers an odd seq and the monotonic time it first saw it; once the same odd
    value has stood for kAbandonedWriteMs, far longer than any publish takes, it is judged
    abandoned and the next publish may take the record over from exactly that value.

    [tick] observe; [any thread] abandonedSeq.
*/
class ParamSyncAbandonedWrite
{
public:
    /** How long one odd seq must stand before its writer counts as dead. */
    static constexpr std::int64_t kAbandonedWriteMs = 1000;

    /** The seq the tick read, at nowMs of the monotonic clock. */
    void observe (std::int32_t seq, std::int64_t nowMs) noexcept;

    /** The odd seq that stood for kAbandonedWriteMs; 0: none. */
    std::int32_t abandonedSeq () const noexcept { return abandoned.load (std::memory_order_relaxed); }

private:
    // [tick] the odd seq last seen and the monotonic ms when it was first seen; 0: none.
    std::atomic<std::int32_t> oddSeq{0};
    std::atomic<std::int64_t> oddSinceMs{0};
    // [tick writes, publishers read]
    std::atomic<std::int32_t> abandoned{0};
};
