#pragma once

#include <atomic>
#include <cstdint>

/** Wall-clock milliseconds since 1970, as stamped into shared records.

    Time rules (run gaps, overlaps, staleness, activity) read the clock only through here,
    so tests can put a clock of their own in place instead of sleeping.

    [any thread] nowMs; [test code] setSourceForTesting.
*/
class WallClock
{
public:
    using Source = std::int64_t (*) ();

    static std::int64_t nowMs () noexcept;

    /** Replaces the system clock (nullptr restores it). */
    static void setSourceForTesting (Source source) noexcept;

private:
    static std::atomic<Source> source;
};
