#include "LookaheadPresence.h"
