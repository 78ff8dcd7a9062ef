#pragma once

#include <atomic>
#include <cstdint>

/** When a Receiver last processed audio, as settings sync judges it: the audio thread counts
    blocks, and an activity check (at each publish and tick) takes the wall-clock time when it
    sees the count move. Settings are exchanged only between Receivers whose activity lies
    within kMaxActivityGapMs, so an idle project elsewhere does not disturb a playing one.

    [audio thread] noteBlock; [publishing thread or tick] check; [any thread] the rest.
*/
class ParamSyncActivity
{
public:
    static constexpr std::int64_t kMaxActivityGapMs = 2000;

    /** Once per processed block: one relaxed increment. */
    void noteBlock () noexcept { blockCounter.fetch_add (1, std::memory_order_relaxed); }

    /** Forgets the activity seen so far: blocks processed before now do not count. */
    void forget () noexcept;

    /** Takes the wall-clock time as the activity time when blocks were processed since the
        last check. */
    void check () noexcept;

    /** The wall-clock ms of the last activity seen; 0: none since forget(). */
    std::int64_t lastActiveMs () const noexcept { return lastActive.load (std::memory_order_relaxed); }

    /** The gap between two activity times, which may come from another process and be
        anything: taken in unsigned arithmetic, so it never overflows. */
    static std::uint64_t distance (std::int64_t a, std::int64_t b) noexcept
    {
        return a > b ? (std::uint64_t) a - (std::uint64_t) b : (std::uint64_t) b - (std::uint64_t) a;
    }

    /** Whether a record published by a Receiver active at publisherActiveMs may be applied by
        one active at ownActiveMs: both active, within kMaxActivityGapMs. */
    static bool mayExchange (std::int64_t ownActiveMs, std::int64_t publisherActiveMs) noexcept
    {
        return ownActiveMs != 0 && publisherActiveMs != 0 &&
               distance (ownActiveMs, publisherActiveMs) <= (std::uint64_t) kMaxActivityGapMs;
    }

private:
    std::atomic<std::int32_t> blockCounter{0};
    std::atomic<std::int32_t> lastSeenCounter{0};
    std::atomic<std::int64_t> lastActive{0};
};
