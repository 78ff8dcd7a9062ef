#pragma once

#include "ReceiverSelectorComponent.h"

/** The first-edition Send chooses its bus with the Receiver's four-button selector. */
using SendSelectorComponent = ReceiverSelectorComponent;
