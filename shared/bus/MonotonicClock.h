#pragma once

#include <cstdint>

/** A monotonic tick count (nanoseconds), the platform's stand-in for mach_absolute_time. */
struct MonotonicClock
{
    static std::uint64_t now() noexcept;
};
