#pragma once

#include "ParamSyncEdition.h"

namespace receiver1
{
/** The first-edition Receiver's settings sync: five values in the 48-byte record
    "tvelmar3_ParamSync_v4", apart from Receiver II's. */
const ParamSyncEdition& syncEdition ();
} // namespace receiver1
