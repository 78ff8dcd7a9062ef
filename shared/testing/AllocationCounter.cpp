/*
 * Replaces the global operator new and delete and counts allocations while the shared switch is
 * on. The forms of new end in countedAlloc or countedAlignedAlloc; an AllocationCounter only
 * resets, flips and reads the two atomics. With the switch off, memory is served the same way,
 * uncounted.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Process-wide state: a second live counter would zero the first one's total and stop its counting
// when destroyed.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* countedAlloc (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);

    // malloc (0) may return null, which would read as failure here, so a zero size asks for one
    // byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc ();
}

void* countedAlignedAlloc (std::size_t size, std::align_val_t alignment)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);

    void* p = nullptr;

    // posix_memalign accepts only multiples of sizeof (void*): with 8-byte pointers, an alignment
    // of 4 is raised to 8, while 64 stays 64.
    if (::posix_memalign (&p, std::max (sizeof (void*), (std::size_t) alignment), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc ();

    return p;
}

void* countedAllocNoThrow (std::size_t size) noexcept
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
} // namespace

AllocationCounter::AllocationCounter () noexcept
{
    // Zero first, then switch on: the other way round, an allocation another thread makes between
    // the two stores would be lost.
    allocations.store (0);
    counting.store (true);
}

AllocationCounter::~AllocationCounter () noexcept
{
    counting.store (false);
}

long AllocationCounter::count () const noexcept
{
    return allocations.load ();
}

// clang-format off
void* operator new (std::size_t size)                                  { return countedAlloc (size); }
void* operator new[] (std::size_t size)                                { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return countedAllocNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocNoThrow (size); }
void* operator new (std::size_t size, std::align_val_t a)              { return countedAlignedAlloc (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)            { return countedAlignedAlloc (size, a); }
// free takes back memory from both malloc and posix_memalign, so every form of delete can ignore
// size and alignment.
void operator delete (void* p) noexcept                                { std::free (p); }
void operator delete[] (void* p) noexcept                              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                 { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept              { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept            { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
// clang-format on
