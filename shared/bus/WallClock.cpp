/*
 * Gives milliseconds from a replaceable function, else from the system clock.
 */
#include "WallClock.h"

#include <chrono>

std::atomic<WallClock::Source> WallClock::source{nullptr};

std::int64_t WallClock::nowMs () noexcept
{
    // Loaded once, so a concurrent reset cannot null s before the call.
    if (auto s = source.load (std::memory_order_acquire))
        return s ();

    using namespace std::chrono;
    return duration_cast<milliseconds> (system_clock::now ().time_since_epoch ()).count ();
}

void WallClock::setSourceForTesting (Source s) noexcept
{
    source.store (s, std::memory_order_release);
}
