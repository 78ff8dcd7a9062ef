/*
 * Describes, once, which parameters take part in settings sync and in what order. The receiver
 * number, the sync switch, bypass and the meter source go in a list of their own, apart from the
 * values of the record.
 */
#include "Receiver2SyncEdition.h"

#include "Receiver2Parameters.h"
#include "ReceiverParameterIDs.h"

const ParamSyncEdition& receiver2::syncEdition ()
{
    namespace ids = ReceiverParameterIDs;
    using carve = Receiver2Parameters;

    // "lookahead", the last, travels as 0 when the tree lacks it.
    static const auto edition = ParamSyncEdition::forRecord<ParamSyncRecordII> (
        kParamSyncRecordIIObjectName,
        {ids::attack, ids::release, ids::amount, ids::threshold, carve::eqCarve, carve::carveFreq,
         carve::carveDepth, carve::carveWidth, ids::lookahead},
        ParamSyncRecordII::kNumValues - 1,
        {ids::receiver, ids::syncEnabled, ids::bypass, carve::meterSource});
    return edition;
}
