/*
 * Reads the monotonic clock in nanoseconds and derives milliseconds from it, unless a replacement
 * source is set.
 */
#include "MonotonicClock.h"

#include <time.h>

std::atomic<MonotonicClock::MsSource> MonotonicClock::msSource{nullptr};

std::uint64_t MonotonicClock::now () noexcept
{
    timespec ts{};
    ::clock_gettime (CLOCK_MONOTONIC, &ts);
    return (std::uint64_t) ts.tv_sec * 1000000000ull + (std::uint64_t) ts.tv_nsec;
}

std::int64_t MonotonicClock::nowMs () noexcept
{
    if (auto s = msSource.load (std::memory_order_acquire))
        return s ();

    // Division rounds down: 1999999 ns gives 1 ms.
    return (std::int64_t) (now () / 1000000ull);
}

void MonotonicClock::setMsSourceForTesting (MsSource s) noexcept
{
    msSource.store (s, std::memory_order_release);
}
