#pragma once

#include "ReceiverEdition.h"

namespace receiver2
{
/** Receiver II, "RECEIVE+QuorrinPLUS": thirteen parameters, the carve, the bent attack law
    and the 800 x 600 editor. */
const ReceiverEdition& edition ();
} // namespace receiver2
