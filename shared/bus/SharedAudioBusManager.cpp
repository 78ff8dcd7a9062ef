#include "SharedAudioBusManager.h"

#include "RingRecovery.h"

#include <chrono>
#include <thread>

SharedAudioBusManager::SharedAudioBusManager ()
    : shm (kObjectName, (int) sizeof (SharedAudioBusSegment))
{
    if (shm.base == nullptr || shm.size < (int) sizeof (SharedAudioBusSegment))
        return;

    auto* seg = static_cast<SharedAudioBusSegment*> (shm.base);

    std::int32_t expected = SharedAudioBusSegment::kFresh;

    if (seg->initState.compare_exchange_strong (expected, SharedAudioBusSegment::kInitialising,
                                                std::memory_order_acq_rel, std::memory_order_acquire))
    {
        initialiseSegment (*seg);
        initialisedHere = true;
    }
    else if (expected != SharedAudioBusSegment::kReady)
    {
        // Another instance is initialising. If it died half-way the state stays 1 for good,
        // so give up waiting after about half a second: a half-initialised segment is still
        // zero-filled or initialised, and both read as empty rings.
        for (int i = 0; i < 500; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

            if (seg->initState.load (std::memory_order_acquire) == SharedAudioBusSegment::kReady)
                break;
        }
    }

    segment = seg;
}

void SharedAudioBusManager::initialiseSegment (SharedAudioBusSegment& seg) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;

    for (auto& bus : seg.buses)
    {
        bus.writeCount.store (0, relaxed);
        bus.sampleRate.store (0.0, relaxed);

        for (auto& record : bus.ring)
        {
            record.seq.store (0, relaxed);
            record.position.store (quorrin::kUnknownPosition, relaxed);
            record.numSamples.store (0, relaxed);
            record.peak0.store (0.0f, relaxed);
            record.peak1.store (0.0f, relaxed);
        }
    }

    for (auto& entry : seg.presence)
    {
        entry.instanceId.store (0, relaxed);
        entry.kind.store (0, relaxed);
        entry.lookaheadMs.store (0, relaxed);
        entry.runStartMs.store (0, relaxed);
        entry.lastBlockMs.store (0, relaxed);
        entry.heartbeatMs.store (0, relaxed);
    }

    seg.magic.store (SharedAudioBusSegment::kMagic, relaxed);

    // Publishes everything above to instances that read 2 with acquire ordering.
    seg.initState.store (SharedAudioBusSegment::kReady, std::memory_order_release);
}

PresenceEntry* SharedAudioBusManager::getPresenceTable () const noexcept
{
    return segment != nullptr ? segment->presence : nullptr;
}

void SharedAudioBusManager::storeSampleRate (double sampleRate) noexcept
{
    if (segment == nullptr)
        return;

    for (auto& bus : segment->buses)
        bus.sampleRate.exchange (sampleRate, std::memory_order_relaxed);
}

void SharedAudioBusManager::storeSampleRateIfChanged (double sampleRate) noexcept
{
    if (segment == nullptr)
        return;

    // Written as a negated equality so that a NaN in the field counts as different.
    if (!(segment->buses[0].sampleRate.load (std::memory_order_relaxed) == sampleRate))
        storeSampleRate (sampleRate);
}

bool SharedAudioBusManager::claimCell (std::atomic<std::uint64_t>& seq, std::uint64_t n,
                                       const std::atomic<std::uint64_t>& writeCount) noexcept
{
    // Acquire on the sequence number and release on the claim: a claim we see then comes with
    // its writer's counter increment, so the counter read after it allows for that writer.
    auto seen = seq.load (std::memory_order_acquire);

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        if (RingRecovery::isLiveCell (seen, n, writeCount.load (std::memory_order_relaxed)))
            return false;

        if (seq.compare_exchange_weak (seen, 2 * n + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
    }

    return false;
}

void SharedAudioBusManager::publish (std::int64_t position, int numSamples, float peak0, float peak1,
                                     int g) noexcept
{
    if (segment == nullptr)
        return;

    for (int k = kRingsPerRow * g; k < kRingsPerRow * g + kRingsPerRow; ++k)
    {
        if (k < 0 || k >= kNumRings)
            continue;

        auto& bus = segment->buses[k];

        // The index only has to be unique; the record's own sequence number orders its fields.
        const std::uint64_t n = bus.writeCount.fetch_add (1, std::memory_order_relaxed);
        auto& record = bus.ring[n & (SharedAudioBus::kRingSize - 1)];

        // Writers meet in one cell only when one of them is a lap behind. A late writer that
        // stored its fields over a newer record would hand readers a mix under a valid
        // sequence number, so a cell that may still be in a live writer's hands keeps its
        // contents, and this record skips that ring.
        if (!claimCell (record.seq, n, bus.writeCount))
            continue;

        std::atomic_thread_fence (std::memory_order_release);

        record.position.store (position, std::memory_order_relaxed);
        record.numSamples.store (numSamples, std::memory_order_relaxed);
        record.peak0.store (peak0, std::memory_order_relaxed);
        record.peak1.store (peak1, std::memory_order_relaxed);

        record.seq.store (2 * n + 2, std::memory_order_release);
    }
}
