/*
 * Maps POSIX shared memory, copies the values it needs and unmaps it before returning, so results
 * are snapshots that do not follow later changes. presence and counter read through
 * ReadOnlyMapping, while runsOverlap and sendsInSyncWith work on entries already copied.
 */
#include "SharedBusView.h"

#include "SharedAudioBusSegment.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A read-only mapping of an existing object, unmapped on destruction. */
struct ReadOnlyMapping
{
    // Leaves base null when the object is missing, too small or cannot be mapped; callers test
    // base alone.
    ReadOnlyMapping (const juce::String& objectName, size_t minimumSize)
    {
        const auto name = "/qw" + juce::File::createLegalFileName (objectName);
        const int fd = ::shm_open (name.toRawUTF8 (), O_RDONLY, 0);
        if (fd < 0)
            return;

        struct stat info
        {
        };
        // Touching pages beyond the end of a shorter object would raise SIGBUS. A newly created
        // object has size zero until it is given one, and counts as absent here.
        if (::fstat (fd, &info) == 0 && static_cast<size_t> (info.st_size) >= minimumSize)
        {
            size = static_cast<size_t> (info.st_size);
            // The mapping stays valid after the descriptor is closed below.
            void* p = ::mmap (nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
            base = p == MAP_FAILED ? nullptr : p;
        }
        ::close (fd);
    }

    ~ReadOnlyMapping ()
    {
        if (base != nullptr)
            ::munmap (base, size);
    }

    // A copy would unmap the same region twice.
    ReadOnlyMapping (const ReadOnlyMapping&) = delete;
    ReadOnlyMapping& operator= (const ReadOnlyMapping&) = delete;

    void* base = nullptr;
    size_t size = 0;
};
} // namespace

std::vector<SharedBusView::Presence> SharedBusView::presence ()
{
    std::vector<Presence> result;
    ReadOnlyMapping map ("SharedAudioBus_v8", sizeof (SharedAudioBusSegment));
    if (map.base == nullptr)
        return result;

    const auto* segment = static_cast<const SharedAudioBusSegment*> (map.base);
    for (int i = 0; i < SharedAudioBusSegment::kNumPresenceEntries; ++i)
    {
        const auto& e = segment->presence[i];
        Presence p;
        p.index = i;
        // The acquire load comes first so that the relaxed loads below cannot move ahead of it.
        // Fields are still read one by one, so an entry being updated may mix old and new values.
        p.instanceId = e.instanceId.load (std::memory_order_acquire);
        if (p.instanceId == 0)
            continue;
        p.kind = e.kind.load (std::memory_order_relaxed);
        p.lookaheadMs = e.lookaheadMs.load (std::memory_order_relaxed);
        p.runStartMs = e.runStartMs.load (std::memory_order_relaxed);
        p.lastBlockMs = e.lastBlockMs.load (std::memory_order_relaxed);
        p.heartbeatMs = e.heartbeatMs.load (std::memory_order_relaxed);
        result.push_back (p);
    }
    return result;
}

std::optional<int> SharedBusView::counter (const juce::String& objectName)
{
    ReadOnlyMapping map (objectName, sizeof (std::int32_t));
    if (map.base == nullptr)
        return std::nullopt;

    return static_cast<const std::atomic<std::int32_t>*> (map.base)->load ();
}

// A zero start time rules out an overlap. A run from 1000 to 3000 counts with one from 3400 to
// 5000, since 3400 is within 3500, but not with one that starts at 3600.
bool SharedBusView::runsOverlap (const Presence& a, const Presence& b) noexcept
{
    return a.runStartMs != 0 && b.runStartMs != 0 && a.runStartMs <= b.lastBlockMs + 500 &&
           b.runStartMs <= a.lastBlockMs + 500;
}

std::optional<bool> SharedBusView::sendsInSyncWith (const Presence& receiver,
                                                    const std::vector<Presence>& table)
{
    // inSync starts out true, so counted is needed to tell an empty match from agreement. One
    // counted Send at 5 ms against a Receiver at 10 ms makes the verdict false.
    bool counted = false, inSync = true;
    for (const auto& e : table)
        if (e.index != receiver.index && e.kind == PresenceEntry::kSend && runsOverlap (e, receiver))
        {
            counted = true;
            inSync = inSync && e.lookaheadMs >= receiver.lookaheadMs;
        }

    if (!counted)
        return std::nullopt;
    return inSync;
}
