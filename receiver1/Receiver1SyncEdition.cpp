#include "Receiver1SyncEdition.h"

#include "ReceiverParameterIDs.h"

const ParamSyncEdition& receiver1::syncEdition ()
{
    namespace ids = ReceiverParameterIDs;

    // "lookahead", the last, travels as 0 when the tree lacks it.
    static const auto edition = ParamSyncEdition::forRecord<ParamSyncRecordI> (
        kParamSyncRecordIObjectName, {ids::attack, ids::release, ids::amount, ids::threshold, ids::lookahead},
        ParamSyncRecordI::kNumValues - 1, {ids::receiver, ids::syncEnabled, ids::bypass});
    return edition;
}
