/*
 * Opens the named shared-memory object, checks that it is large enough and maps it for reading; a
 * failure at each step leaves the segment null and a reason in the error text. Ring records are
 * then read without locks, by checking a sequence number before and after.
 */
#include "ReadOnlyBus.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace
{
constexpr const char* kSystemName = "/qwSharedAudioBus_v8";
}

ReadOnlyBus::ReadOnlyBus ()
{
    const int fd = ::shm_open (kSystemName, O_RDONLY, 0);
    if (fd < 0)
    {
        error_ = "no bus object /qwSharedAudioBus_v8";
        return;
    }
    struct stat info
    {
    };
    // Reading mapped pages past the object's end would raise SIGBUS, so the size is checked before
    // mapping.
    if (::fstat (fd, &info) != 0 || static_cast<size_t> (info.st_size) < sizeof (SharedAudioBusSegment))
    {
        error_ = "bus object too small";
        ::close (fd);
        return;
    }
    // The mapping outlives the descriptor, which can be closed at once.
    void* base = ::mmap (nullptr, sizeof (SharedAudioBusSegment), PROT_READ, MAP_SHARED, fd, 0);
    ::close (fd);
    if (base == MAP_FAILED)
    {
        error_ = "cannot map the bus object";
        return;
    }
    segment_ = static_cast<const SharedAudioBusSegment*> (base);
}

ReadOnlyBus::~ReadOnlyBus ()
{
    if (segment_ != nullptr)
        ::munmap (const_cast<SharedAudioBusSegment*> (segment_), sizeof (SharedAudioBusSegment));
}

ReadOnlyBus::Record ReadOnlyBus::record (const SharedAudioBus& bus, std::uint64_t n)
{
    const auto& r = bus.ring[n % SharedAudioBus::kRingSize];
    const std::uint64_t before = r.seq.load (std::memory_order_acquire);
    Record out;
    out.position = r.position.load (std::memory_order_relaxed);
    out.numSamples = r.numSamples.load (std::memory_order_relaxed);
    // Keeps the second read of seq from moving ahead of the field reads. Record 3 counts as
    // complete only if both reads give 8.
    std::atomic_thread_fence (std::memory_order_acquire);
    // Only record n itself, finished and not overwritten while it was read.
    out.complete = before == 2 * n + 2 && r.seq.load (std::memory_order_relaxed) == before;
    return out;
}
