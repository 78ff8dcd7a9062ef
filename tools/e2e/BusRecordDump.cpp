// Prints the held entries of the presence table as "presence <Receiver|Send> <lookahead ms>"
// lines, then the complete records of every ring of the bus object that has been written to,
// oldest first, as "record <ring> <position> <samples>" lines (position "unknown" when the
// Send had none). Reads a read-only mapping, so looking cannot change what plug-ins do.
//
// usage: quorrin-bus-records   (exit 1 when the bus object does not exist)

#include "SharedAudioBusSegment.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace
{
constexpr const char* kSystemName = "/qwSharedAudioBus_v8";

void printRing (int index, const SharedAudioBus& bus)
{
    const std::uint64_t count = bus.writeCount.load (std::memory_order_acquire);
    if (count == 0)
        return;

    std::printf ("ring %d writes %" PRIu64 " rate %.1f\n", index, count,
                 bus.sampleRate.load (std::memory_order_relaxed));
    const std::uint64_t first = count > SharedAudioBus::kRingSize ? count - SharedAudioBus::kRingSize : 0;
    for (std::uint64_t n = first; n < count; ++n)
    {
        const auto& r = bus.ring[n % SharedAudioBus::kRingSize];
        const std::uint64_t before = r.seq.load (std::memory_order_acquire);
        const std::int64_t position = r.position.load (std::memory_order_relaxed);
        const std::int32_t samples = r.numSamples.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        // Only record n itself, finished and not overwritten while it was read.
        if (before != 2 * n + 2 || r.seq.load (std::memory_order_relaxed) != before)
            continue;
        if (position == quorrin::kUnknownPosition)
            std::printf ("record %d unknown %d\n", index, samples);
        else
            std::printf ("record %d %" PRId64 " %d\n", index, position, samples);
    }
}
} // namespace

int main ()
{
    const int fd = ::shm_open (kSystemName, O_RDONLY, 0);
    if (fd < 0)
    {
        std::fprintf (stderr, "no bus object %s\n", kSystemName);
        return 1;
    }
    struct stat info
    {
    };
    if (::fstat (fd, &info) != 0 || static_cast<size_t> (info.st_size) < sizeof (SharedAudioBusSegment))
    {
        std::fprintf (stderr, "bus object too small\n");
        ::close (fd);
        return 1;
    }
    void* base = ::mmap (nullptr, sizeof (SharedAudioBusSegment), PROT_READ, MAP_SHARED, fd, 0);
    ::close (fd);
    if (base == MAP_FAILED)
        return 1;

    const auto* segment = static_cast<const SharedAudioBusSegment*> (base);
    for (const auto& entry : segment->presence)
        if (entry.instanceId.load (std::memory_order_acquire) != 0)
        {
            const auto kind = entry.kind.load (std::memory_order_relaxed);
            if (kind == PresenceEntry::kReceiver || kind == PresenceEntry::kSend)
                std::printf ("presence %s %d\n", kind == PresenceEntry::kReceiver ? "Receiver" : "Send",
                             entry.lookaheadMs.load (std::memory_order_relaxed));
        }
    for (int g = 0; g < SharedAudioBusSegment::kNumBuses; ++g)
        printRing (g, segment->buses[g]);

    ::munmap (base, sizeof (SharedAudioBusSegment));
    return 0;
}
