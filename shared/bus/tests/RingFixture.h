#pragma once

#include "SharedAudioBusSegment.h"

#include <cstdint>
#include <memory>

/** A bus ring in ordinary memory, filled by hand the way a writer (or a hostile process) would. */
struct RingFixture
{
    std::unique_ptr<SharedAudioBus> bus{new SharedAudioBus ()}; // value-initialised: all zero

    SharedAudioBus& ring () { return *bus; }

    PeakRecord& cell (std::uint64_t idx) { return bus->ring[idx & 255]; }

    /** Record idx, complete. */
    void put (std::uint64_t idx, std::int64_t position, float peak0, float peak1 = 0.0f)
    {
        auto& c = cell (idx);
        c.position.store (position);
        c.numSamples.store (512);
        c.peak0.store (peak0);
        c.peak1.store (peak1);
        c.seq.store (2 * (idx + 1));
    }

    void setSeq (std::uint64_t idx, std::uint64_t seq) { cell (idx).seq.store (seq); }
    void setCount (std::uint64_t count) { bus->writeCount.store (count); }
};
