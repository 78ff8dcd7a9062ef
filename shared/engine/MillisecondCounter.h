#pragma once

#include <atomic>
#include <cstdint>

/** The framework's monotonic millisecond counter, behind a seam so that the 250 ms
    "is the host playing" rules can be tested on a clock of the test's own.

    [any thread] now; [test code] setSourceForTesting.
*/
class MillisecondCounter
{
public:
    using Source = std::uint32_t (*) ();

    static std::uint32_t now () noexcept;

    /** now(), with 0 replaced by 1, so that a stored 0 can mean "no block yet". */
    static std::uint32_t nowNonZero () noexcept;

    /** True when a block stamped at lastBlock (0 = never) ran less than 250 ms ago. */
    static bool isRecent (std::uint32_t lastBlock) noexcept;

    /** Replaces the counter (nullptr restores it). */
    static void setSourceForTesting (Source source) noexcept;

private:
    static std::atomic<Source> source;
};
