#pragma once

#include "QWSharedMemory.h"
#include "SharedAudioBusSegment.h"

#include <cstdint>

/** An instance's attachment to the bus object "SharedAudioBus_v8".

    The constructor opens the object and, if this is the first instance on the machine to get
    there, initialises it (one 32-bit compare-and-swap decides). A missing object or one
    shorter than the segment leaves the instance not attached for its whole life: then
    nothing is published, stamped or read, and nothing is reported.

    A Receiver's reader states live with its column reader (BusColumnReader), not here: they
    are large, and only the four rings of its column are read.
*/
class SharedAudioBusManager
{
public:
    static constexpr const char* kObjectName = "SharedAudioBus_v8";
    static constexpr int kNumRings = SharedAudioBusSegment::kNumBuses;
    static constexpr int kRingsPerRow = 4;

    /** [message thread] Attaches; may wait up to about 500 ms for another initialiser. */
    SharedAudioBusManager ();
    ~SharedAudioBusManager () = default;

    SharedAudioBusManager (const SharedAudioBusManager&) = delete;
    SharedAudioBusManager& operator= (const SharedAudioBusManager&) = delete;

    /** [any thread] */
    bool isAttached () const noexcept { return segment != nullptr; }

    /** [any thread] The attached segment, null when not attached. */
    SharedAudioBusSegment* getSegment () const noexcept { return segment; }

    /** [any thread] The presence table (segment + 8), null when not attached. */
    PresenceEntry* getPresenceTable () const noexcept;

    /** [any thread] True when this instance initialised the segment. Informational. */
    bool didInitialise () const noexcept { return initialisedHere; }

    /** [prepareToPlay, audio thread] Stamps the sample rate into all 16 rings. */
    void storeSampleRate (double sampleRate) noexcept;

    /** [audio thread] Stamps the sample rate unless ring 0 already holds it. A Send calls this
        right before publish, every block. */
    void storeSampleRateIfChanged (double sampleRate) noexcept;

    /** [audio thread] Writes one record into each of the four rings 4g..4g+3 of bus row g
        (rings beyond 15 are skipped). No allocation, lock or system call. */
    void publish (std::int64_t position, int numSamples, float peak0, float peak1, int g) noexcept;

    /** [audio thread] Moves the sequence number of record n's cell to 2n+1 unless it may
        belong to a live writer (RingRecovery states the rule); false when the cell is left
        alone. writeCount is the ring's counter. Gives up after a few exchanges lost to other
        writers, so a process rewriting the cell cannot hold the audio thread. */
    static bool claimCell (std::atomic<std::uint64_t>& seq, std::uint64_t n,
                           const std::atomic<std::uint64_t>& writeCount) noexcept;

private:
    void initialiseSegment (SharedAudioBusSegment& seg) noexcept;

    QWSharedMemory shm;
    SharedAudioBusSegment* segment = nullptr;
    bool initialisedHere = false;
};
