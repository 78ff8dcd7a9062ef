#pragma once

#include <atomic>
#include <cstdint>

/** The platform's monotonic clock (the stand-in for mach_absolute_time): it never jumps
    with the wall clock and does not run while the machine sleeps.

    [any thread] now, nowMs; [test code] setMsSourceForTesting.
*/
class MonotonicClock
{
public:
    using MsSource = std::int64_t (*) ();

    /** The raw tick count in nanoseconds; never replaced (instance ids mix it in). */
    static std::uint64_t now () noexcept;

    /** Milliseconds for time rules, so tests can put a clock of their own in place. */
    static std::int64_t nowMs () noexcept;

    /** Replaces nowMs (nullptr restores it). */
    static void setMsSourceForTesting (MsSource source) noexcept;

private:
    static std::atomic<MsSource> msSource;
};
