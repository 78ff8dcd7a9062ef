#include "MonotonicClock.h"

#include <time.h>

std::uint64_t MonotonicClock::now() noexcept
{
    timespec ts {};
    ::clock_gettime (CLOCK_MONOTONIC, &ts);
    return (std::uint64_t) ts.tv_sec * 1000000000ull + (std::uint64_t) ts.tv_nsec;
}
