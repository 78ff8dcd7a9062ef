#include "SharedAudioBusManager.h"
