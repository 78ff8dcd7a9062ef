#pragma once

#include "ReceiverEdition.h"

namespace receiver1
{
/** The first-edition Receiver, "RECEIVE-Quorrin": eight parameters, the fixed attack law and
    the 1000 x 600 editor. */
const ReceiverEdition& edition ();
} // namespace receiver1
