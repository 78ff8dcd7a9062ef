#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

/*  The cross-process layout of the bus object "SharedAudioBus_v8".

    Every field is accessed as an atomic of its width: other processes write these bytes
    while we read them, so plain copies would be data races. Offsets and sizes are pinned
    below; a change of layout needs a new object name.
*/

namespace quorrin
{
constexpr std::int64_t kUnknownPosition = std::numeric_limits<std::int64_t>::min ();
}

/** One published block of a Send: two channel peaks stamped with the timeline position. */
struct PeakRecord
{
    std::atomic<std::uint64_t> seq;     // 2n+1 while record n is written, 2n+2 when complete
    std::atomic<std::int64_t> position; // timeline position in samples, kUnknownPosition if none
    std::atomic<std::int32_t> numSamples;
    std::atomic<float> peak0;
    std::atomic<float> peak1;
    std::uint8_t padding[4];
};

/** One ring of the bus: a write counter, the last stamped sample rate and 256 records. */
struct SharedAudioBus
{
    static constexpr int kRingSize = 256;

    std::atomic<std::uint64_t> writeCount;
    std::atomic<double> sampleRate;
    std::uint8_t reserved[48];
    PeakRecord ring[kRingSize];
};

/** One entry of the presence table through which instances agree on a lookahead. */
struct PresenceEntry
{
    static constexpr std::int32_t kReceiver = 1;
    static constexpr std::int32_t kSend = 2;

    std::atomic<std::uint64_t> instanceId; // 0 = free
    std::atomic<std::int32_t> kind;        // 1 Receiver, 2 Send, 0 released
    std::atomic<std::int32_t> lookaheadMs;
    std::atomic<std::int64_t> runStartMs;
    std::atomic<std::int64_t> lastBlockMs;
    std::atomic<std::int64_t> heartbeatMs;
};

/** The whole bus object. */
struct SharedAudioBusSegment
{
    static constexpr int kNumPresenceEntries = 256;
    static constexpr int kNumBuses = 16;
    static constexpr std::int32_t kFresh = 0, kInitialising = 1, kReady = 2;
    static constexpr std::uint32_t kMagic = 0x51524E38; // 'QRN8'

    std::atomic<std::int32_t> initState;
    std::atomic<std::uint32_t> magic;
    PresenceEntry presence[kNumPresenceEntries];
    std::uint8_t reserved[56];
    SharedAudioBus buses[kNumBuses];
};

static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
static_assert (std::atomic<std::int64_t>::is_always_lock_free);
static_assert (std::atomic<std::int32_t>::is_always_lock_free);
static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
static_assert (std::atomic<float>::is_always_lock_free);
static_assert (std::atomic<double>::is_always_lock_free);
static_assert (sizeof (std::atomic<std::uint64_t>) == 8 && sizeof (std::atomic<double>) == 8);
static_assert (sizeof (std::atomic<std::int32_t>) == 4 && sizeof (std::atomic<float>) == 4);

static_assert (offsetof (PeakRecord, seq) == 0x00);
static_assert (offsetof (PeakRecord, position) == 0x08);
static_assert (offsetof (PeakRecord, numSamples) == 0x10);
static_assert (offsetof (PeakRecord, peak0) == 0x14);
static_assert (offsetof (PeakRecord, peak1) == 0x18);
static_assert (offsetof (PeakRecord, padding) == 0x1C);
static_assert (sizeof (PeakRecord) == 32);

static_assert (offsetof (SharedAudioBus, writeCount) == 0x00);
static_assert (offsetof (SharedAudioBus, sampleRate) == 0x08);
static_assert (offsetof (SharedAudioBus, reserved) == 0x10);
static_assert (offsetof (SharedAudioBus, ring) == 0x40);
static_assert (sizeof (SharedAudioBus) == 8256);

static_assert (offsetof (PresenceEntry, instanceId) == 0x00);
static_assert (offsetof (PresenceEntry, kind) == 0x08);
static_assert (offsetof (PresenceEntry, lookaheadMs) == 0x0C);
static_assert (offsetof (PresenceEntry, runStartMs) == 0x10);
static_assert (offsetof (PresenceEntry, lastBlockMs) == 0x18);
static_assert (offsetof (PresenceEntry, heartbeatMs) == 0x20);
static_assert (sizeof (PresenceEntry) == 40);

static_assert (offsetof (SharedAudioBusSegment, initState) == 0x0000);
static_assert (offsetof (SharedAudioBusSegment, magic) == 0x0004);
static_assert (offsetof (SharedAudioBusSegment, presence) == 0x0008);
static_assert (offsetof (SharedAudioBusSegment, reserved) == 0x2808);
static_assert (offsetof (SharedAudioBusSegment, buses) == 0x2840);
static_assert (sizeof (SharedAudioBusSegment) == 142400);
