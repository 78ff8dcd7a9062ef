#pragma once

#include "SidechainMeter.h"

/** The Sends' input meter is the Receivers' sidechain meter under the Sends' name. */
using InputMeter = SidechainMeter;
