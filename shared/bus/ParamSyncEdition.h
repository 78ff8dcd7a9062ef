#pragma once

#include "ParamSyncRecordFields.h"

#include <array>

/** What one Receiver edition syncs, and where: the shared object, its record's size and
    field map, and the parameter IDs. Each edition defines its own; Receivers of different
    editions never meet, since their objects differ. */
struct ParamSyncEdition
{
    static constexpr int kMaxValues = 9;
    static constexpr int kMaxNeverPublishIds = 4;

    const char* objectName;
    int recordSize;
    int numValues;
    std::array<const char*, kMaxValues> syncedIds;                // in record order
    int numRequiredForPublish;                                    // leading syncedIds a publisher needs;
                                                                  // the rest travel as 0 when missing
    std::array<const char*, kMaxNeverPublishIds> neverPublishIds; // unused slots null
    ParamSyncRecordFields (*fieldsOf) (void* base);

    /** An edition whose record is Record, so size, number of values and field map agree. */
    template <typename Record>
    static ParamSyncEdition
    forRecord (const char* objectName, const std::array<const char*, Record::kNumValues>& syncedIds,
               int numRequiredForPublish, const std::array<const char*, kMaxNeverPublishIds>& neverPublishIds)
    {
        static_assert (Record::kNumValues <= kMaxValues);
        ParamSyncEdition edition{objectName,
                                 (int) sizeof (Record),
                                 Record::kNumValues,
                                 {},
                                 numRequiredForPublish,
                                 neverPublishIds,
                                 &ParamSyncRecordFields::of<Record::kNumValues>};
        for (int i = 0; i < Record::kNumValues; ++i)
            edition.syncedIds[(size_t) i] = syncedIds[(size_t) i];
        return edition;
    }
};
