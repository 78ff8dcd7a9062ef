// The audio-thread paths of the bus must not allocate: this executable replaces the global
// operator new to count allocations while those paths run.

#include "BusColumnReader.h"
#include "BusTestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* countedAllocation (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc ();
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocation (size);
}
void* operator new[] (std::size_t size)
{
    return countedAllocation (size);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

namespace
{
TEST (BusRealtime, PublishingAndColumnReadsDoNotAllocate)
{
    BusTestNames names;
    SharedAudioBusManager send, receiver;
    ASSERT_TRUE (send.isAttached () && receiver.isAttached ());
    BusColumnReader reader;
    MailboxReadReport report;
    long delivered = 0;

    counting = true;
    for (int block = 0; block < 2000; ++block)
    {
        const std::int64_t position = block % 700 == 0 ? quorrin::kUnknownPosition : block * 256;
        send.storeSampleRateIfChanged (block < 1000 ? 48000.0 : 44100.0);
        send.publish (position, 256, 0.5f, 0.25f, block % 4);

        report = {};
        if (reader.readColumn (receiver, (block / 500) % 4, position, 256, 4800, 2, report) > 0.0f)
            ++delivered;
    }
    counting = false;

    EXPECT_EQ (allocations.load (), 0);
    EXPECT_GT (delivered, 1000); // the loop really went through the delivering paths
}
} // namespace
