#pragma once

#include "ParamSyncEdition.h"

namespace coordination_test
{
/** The two Receiver editions' settings sync as the bus tests know it, with the editions'
    object names and parameter IDs, so these tests link no edition. */
inline const ParamSyncEdition& receiverIISync ()
{
    static const auto edition = ParamSyncEdition::forRecord<ParamSyncRecordII> (
        kParamSyncRecordIIObjectName,
        {"attack", "release", "amount", "threshold", "eq_carve", "carve_freq", "carve_depth", "carve_width",
         "lookahead"},
        8, {"receiver", "sync_enabled", "bypass", "meter_source"});
    return edition;
}

inline const ParamSyncEdition& receiverISync ()
{
    static const auto edition = ParamSyncEdition::forRecord<ParamSyncRecordI> (
        kParamSyncRecordIObjectName, {"attack", "release", "amount", "threshold", "lookahead"}, 4,
        {"receiver", "sync_enabled", "bypass"});
    return edition;
}
} // namespace coordination_test
