#pragma once

#include "QuorrinSendAudioProcessor.h"

namespace send1
{
/** The first-edition Send: "bus" and "gate" only, no channel strip, the 333 x 600 editor. */
const SendEdition& edition ();
} // namespace send1
