/*
 * Feeds the wall and monotonic clocks from static atomics while a FakeWallClock lives, then passes
 * nullptr as their source.
 */
#include "CoordinationTestSupport.h"

#include "MonotonicClock.h"
#include "WallClock.h"

namespace coordination_test
{
std::atomic<std::int64_t> FakeWallClock::now{0};
// The constructor leaves this alone, so it carries on across instances.
std::atomic<std::int64_t> FakeWallClock::monotonicMs{1'000'000};

FakeWallClock::FakeWallClock (std::int64_t startMs)
{
    now.store (startMs);
    WallClock::setSourceForTesting ([] { return now.load (); });
    MonotonicClock::setMsSourceForTesting ([] { return monotonicMs.load (); });
}

FakeWallClock::~FakeWallClock ()
{
    WallClock::setSourceForTesting (nullptr);
    MonotonicClock::setMsSourceForTesting (nullptr);
}
} // namespace coordination_test
