/*
 * Replaces the global operator new and delete so that a test can count allocations made inside a
 * chosen stretch of code. The count and its switch belong to the thread, so work on other threads
 * does not disturb the result. The test first brings a presence to the point of holding an entry,
 * then proves that the counter reacts, and only then measures the block steps.
 */
#include "CoordinationTestSupport.h"
#include "LookaheadPresence.h"
#include "OwnSharedObjects.h"
#include "ParamSyncTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// Counts allocations made by the current thread while counting is on.
namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;
} // namespace

// Kept out of line, so the compiler does not pair malloc and free across inlined calls.
__attribute__ ((noinline)) void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    // malloc may return null for size 0, which would be taken for a failure here, so at least one
    // byte is requested.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc ();
}

__attribute__ ((noinline)) void operator delete (void* p) noexcept
{
    std::free (p);
}
__attribute__ ((noinline)) void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

namespace
{
template <typename Fn>
int allocationsDuring (Fn&& fn)
{
    // The count restarts for each measurement, so an earlier one cannot leak into the result.
    allocationCount = 0;
    countingAllocations = true;
    fn ();
    countingAllocations = false;
    return allocationCount;
}
} // namespace

TEST (CoordinationRealtime, AudioThreadStepsDoNotAllocate)
{
    OwnSharedObjects objects;
    coordination_test::FakeWallClock clock (1'700'000'000'000);
    coordination_test::TestSegment segment;
    ParamSyncReceiver receiver;

    LookaheadPresence presence;
    presence.setup (segment.presence (), LookaheadPresence::kReceiver, 100);
    presence.noteBlock ();
    presence.upkeep ();
    ASSERT_NE (presence.heldEntry (), nullptr);

    ASSERT_GT (allocationsDuring ([] { std::vector<int> v (16); }), 0); // the counter works

    EXPECT_EQ (allocationsDuring (
                   [&]
                   {
                       for (int block = 0; block < 1000; ++block)
                       {
                           // Steps alternate between 5 and 300 ms, which moves the clock by
                           // 152,500 ms over the 1000 blocks.
                           coordination_test::FakeWallClock::advance (
                               block % 2 == 0 ? 5 : 300); // runs start and end
                           presence.noteBlock ();
                           receiver.sync.noteBlock ();
                       }
                   }),
               0);

    // Entry 0 must carry the time of the last block, which shows that the measured steps really
    // wrote to the segment.
    EXPECT_EQ (segment.presence ()[0].lastBlockMs.load (), coordination_test::FakeWallClock::get ());
}
