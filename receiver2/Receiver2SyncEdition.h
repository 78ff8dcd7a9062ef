#pragma once

#include "ParamSyncEdition.h"

namespace receiver2
{
/** Receiver II's settings sync: nine values in the 64-byte record "tvelmar3_ParamSyncII_v2". */
const ParamSyncEdition& syncEdition ();
} // namespace receiver2
