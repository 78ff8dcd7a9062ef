#pragma once

#include <cstdint>

/** The payload the stress writers publish: every field follows from one counter value v drawn
    from a counter that all writers share, so positions grow with time across writers.

    A consistent record has peak0 == peak1 == position (exact in a float below 2^24), so the
    per-channel maxima a reader delivers are equal and never above the newest position it
    could have seen. A record torn between two writes breaks one of the two. */
namespace stress
{
constexpr const char* kCounterObjectName = "BusStressCounter";

inline std::int64_t positionFor (std::uint64_t v)
{
    return (std::int64_t) (v + 1);
}
inline int numSamplesFor (std::uint64_t v)
{
    return (int) (v & 0x7fff);
}
inline float peakFor (std::uint64_t v)
{
    return (float) positionFor (v);
}
} // namespace stress
