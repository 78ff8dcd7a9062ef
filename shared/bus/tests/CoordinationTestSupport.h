#pragma once

#include "QWSharedMemory.h"
#include "SharedAudioBusManager.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace coordination_test
{
/** Where the coordination tests start the wall clock: an ordinary time of day in ms. */
inline constexpr std::int64_t kStart = 1'700'000'000'000;

/** A wall clock the test sets by hand, with the monotonic clock of the time rules beside it;
    installed while an instance lives. set() moves the wall clock alone, as a user or a time
    server may; advance() moves both, as time passing does. */
class FakeWallClock
{
public:
    explicit FakeWallClock (std::int64_t startMs);
    ~FakeWallClock ();

    static void set (std::int64_t ms) noexcept { now.store (ms); }
    static void advance (std::int64_t ms) noexcept
    {
        now.fetch_add (ms);
        monotonicMs.fetch_add (ms);
    }
    static std::int64_t get () noexcept { return now.load (); }

private:
    static std::atomic<std::int64_t> now;
    static std::atomic<std::int64_t> monotonicMs;
};

/** An attachment to the bus segment, as a processor makes it; a fresh segment has all its
    presence entries free. */
class TestSegment
{
public:
    PresenceEntry* presence () const noexcept { return bus.getPresenceTable (); }

    SharedAudioBusManager bus;
};

} // namespace coordination_test
