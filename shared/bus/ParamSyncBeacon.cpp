#include "ParamSyncBeacon.h"

#include "ParamSyncActivity.h"

namespace
{
// The beacon's 16-bit time: the wall clock in kUnitMs units, modulo 2^16.
std::uint32_t beaconUnits (std::int64_t ms) noexcept
{
    return (std::uint32_t) ((std::uint64_t) ms / (std::uint64_t) ParamSyncBeacon::kUnitMs) & 0xffffu;
}
} // namespace

std::uint16_t ParamSyncBeacon::tagOf (std::uint32_t id) noexcept
{
    const auto t = (std::uint16_t) ((id ^ (id >> 16)) & 0xffffu);
    return t == 0 ? 1 : t;
}

std::uint32_t ParamSyncBeacon::stampOf (std::uint16_t t, std::int64_t activeMs) noexcept
{
    return ((std::uint32_t) t << 16) | beaconUnits (activeMs);
}

void ParamSyncBeacon::forget () noexcept
{
    joined.store (false, std::memory_order_relaxed);
    otherActiveMs.store (0, std::memory_order_relaxed);
}

std::uint32_t ParamSyncBeacon::look (std::uint32_t seen, std::int64_t activeMs, std::int64_t nowMs,
                                     bool offline) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    constexpr auto gap = ParamSyncActivity::kMaxActivityGapMs;

    // Offline or idle: neither joined nor stamping, so no other counts this one either.
    if (offline || activeMs == 0 || ParamSyncActivity::distance (nowMs, activeMs) > (std::uint64_t) gap)
    {
        joined.store (false, relaxed);
        return 0;
    }

    const auto seenTag = (std::uint16_t) (seen >> 16);
    const auto ownUnits = beaconUnits (activeMs);

    if (seenTag != 0 && seenTag != tag)
    {
        // The other's activity time nearest this one's: how far it lies behind, as a signed
        // 16-bit difference of the units.
        const auto behind = (ownUnits - (seen & 0xffffu)) & 0xffffu;
        const auto behindUnits = behind < 0x8000u ? (std::int64_t) behind : (std::int64_t) behind - 0x10000;
        otherActiveMs.store (activeMs - behindUnits * kUnitMs, relaxed);
    }

    const auto otherMs = otherActiveMs.load (relaxed);
    joined.store (otherMs != 0 &&
                      ParamSyncActivity::distance (activeMs, otherMs) <= (std::uint64_t) (gap + kUnitMs),
                  relaxed);

    return stampOf (tag, activeMs);
}
