#pragma once

#include "QuorrinSendAudioProcessor.h"

namespace send2
{
/** Send II: seventeen parameters, the channel strip and the 800 x 600 editor. */
const SendEdition& edition ();
} // namespace send2
