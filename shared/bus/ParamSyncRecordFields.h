#pragma once

#include "ParamSyncRecord.h"

#include <atomic>
#include <cstdint>

/** The fields of a mapped settings-sync record, whatever its number of values, so one
    reader and writer serve the records of both Receiver editions. */
struct ParamSyncRecordFields
{
    std::atomic<std::int32_t>* seq = nullptr;
    std::atomic<std::uint32_t>* publisherId = nullptr;
    std::atomic<std::int64_t>* publishTimeMs = nullptr;
    std::atomic<std::int64_t>* publisherActiveMs = nullptr;
    std::atomic<float>* values = nullptr;
    std::atomic<std::uint32_t>* beacon = nullptr;

    template <int NumValues>
    static ParamSyncRecordFields of (void* base)
    {
        auto* r = static_cast<ParamSyncRecord<NumValues>*> (base);
        return {&r->seq, &r->publisherId, &r->publishTimeMs, &r->publisherActiveMs, r->values, &r->beacon};
    }
};
