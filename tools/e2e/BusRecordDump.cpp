// Prints the held entries of the presence table as "presence <Receiver|Send> <lookahead ms>"
// lines, then the complete records of every ring of the bus object that has been written to,
// oldest first, as "record <ring> <position> <samples>" lines (position "unknown" when the
// Send had none). Reads a read-only mapping, so looking cannot change what plug-ins do.
//
// usage: quorrin-bus-records   (exit 1 when the bus object does not exist)

#include "ReadOnlyBus.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace
{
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
        const auto r = ReadOnlyBus::record (bus, n);
        if (!r.complete)
            continue;
        if (r.position == quorrin::kUnknownPosition)
            std::printf ("record %d unknown %d\n", index, r.numSamples);
        else
            std::printf ("record %d %" PRId64 " %d\n", index, r.position, r.numSamples);
    }
}
} // namespace

int main ()
{
    const ReadOnlyBus bus;
    const auto* segment = bus.segment ();
    if (segment == nullptr)
    {
        std::fprintf (stderr, "%s\n", bus.error ());
        return 1;
    }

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
    return 0;
}
