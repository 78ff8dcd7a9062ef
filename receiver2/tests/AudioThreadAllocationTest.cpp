// Replaces the global allocation functions of this test executable with counting ones, so a
// test can show that the audio path allocates nothing once prepareToPlay has run.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting {false};
std::atomic<long> allocations {0};

void* countedAlloc (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAlloc (std::size_t size, std::align_val_t alignment)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    void* p = nullptr;
    if (::posix_memalign (&p, std::max (sizeof (void*), (std::size_t) alignment), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAlloc (size);
}
void* operator new[] (std::size_t size)
{
    return countedAlloc (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAlloc (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAlloc (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return countedAlignedAlloc (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return countedAlignedAlloc (size, a);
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
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

using namespace receiver2_test;

namespace
{
/** Counts allocations made while it lives. */
struct AllocationCounter
{
    AllocationCounter()
    {
        allocations = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    long count() const { return allocations.load(); }
};
} // namespace

TEST (AudioThreadAllocation, CountingCatchesAnAllocation)
{
    AllocationCounter counter;
    auto* p = new int (3);
    delete p;
    EXPECT_EQ (counter.count(), 1);
}

TEST (AudioThreadAllocation, ProcessingAllocatesNothingAfterPrepare)
{
    Receiver r;
    auto& p = *r.processor;
    setReal (p, "lookahead", 2);
    setReal (p, "eq_carve", 1);
    setReal (p, "attack", 1000);
    prepare (p, 48000, 512);

    // Four rings of the column full of records inside the window.
    SharedAudioBusManager send;
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 256; ++i)
            send.publish (r.playHead.position - 256 + i, 512, 0.5f, 0.25f, g);

    AllocationCounter counter;
    for (int b = 0; b < 200; ++b)
    {
        const int n = b % 3 == 0 ? 64 : (b % 3 == 1 ? 512 : 17);
        if (b == 50)
            setReal (p, "amount", 25); // coefficients recomputed on the audio thread
        if (b == 80)
            setReal (p, "receiver", 1); // a column change
        if (b == 120)
            setReal (p, "bypass", 1);
        if (b == 140)
            setReal (p, "bypass", 0);
        if (b == 160)
            r.playHead.known = false; // fallback reads
        send.publish (r.playHead.position, n, b % 20 < 10 ? 0.5f : 0.0f, 0.1f, b % 4);
        r.block (n, 0.3f, b % 37 == 36); // now and then processBlockBypassed
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_GT (p.getDucking().getSmoothedValue(), 0.0f) << "the run did duck";
}
