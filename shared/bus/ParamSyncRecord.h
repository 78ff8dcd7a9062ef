#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

/** The settings-sync record of one Receiver edition: a sequence lock with several writers
    around the real values of the synced parameters. Receiver II keeps nine values
    (64 bytes, "tvelmar3_ParamSyncII_v2"), the first edition five (48 bytes,
    "tvelmar3_ParamSync_v4"); only the number of values between header and last word
    differs.

    The last word, which older builds leave alone, is the beacon: the latest activity stamp
    of one of the Receivers with sync on (see ParamSyncBeacon). It lies outside the
    sequence lock: it is only ever loaded and stored whole, relaxed, and readers of the
    record never copy it.
*/
template <int NumValues>
struct ParamSyncRecord
{
    static constexpr int kNumValues = NumValues;

    std::atomic<std::int32_t> seq; // 0 never published, odd while written
    std::atomic<std::uint32_t> publisherId;
    std::atomic<std::int64_t> publishTimeMs;
    std::atomic<std::int64_t> publisherActiveMs;
    std::atomic<float> values[NumValues];
    std::atomic<std::uint32_t> beacon; // 0 never stamped
};

static_assert (std::atomic<std::uint32_t>::is_always_lock_free && sizeof (std::atomic<std::uint32_t>) == 4);

using ParamSyncRecordII = ParamSyncRecord<9>;
using ParamSyncRecordI = ParamSyncRecord<5>;

/** The shared-memory objects the two records live in. */
inline constexpr const char* kParamSyncRecordIIObjectName = "tvelmar3_ParamSyncII_v2";
inline constexpr const char* kParamSyncRecordIObjectName = "tvelmar3_ParamSync_v4";

static_assert (offsetof (ParamSyncRecordII, seq) == 0);
static_assert (offsetof (ParamSyncRecordII, publisherId) == 4);
static_assert (offsetof (ParamSyncRecordII, publishTimeMs) == 8);
static_assert (offsetof (ParamSyncRecordII, publisherActiveMs) == 16);
static_assert (offsetof (ParamSyncRecordII, values) == 24);
static_assert (offsetof (ParamSyncRecordII, beacon) == 60);
static_assert (sizeof (ParamSyncRecordII) == 64);

static_assert (offsetof (ParamSyncRecordI, seq) == 0);
static_assert (offsetof (ParamSyncRecordI, publisherId) == 4);
static_assert (offsetof (ParamSyncRecordI, publishTimeMs) == 8);
static_assert (offsetof (ParamSyncRecordI, publisherActiveMs) == 16);
static_assert (offsetof (ParamSyncRecordI, values) == 24);
static_assert (offsetof (ParamSyncRecordI, beacon) == 44);
static_assert (sizeof (ParamSyncRecordI) == 48);
