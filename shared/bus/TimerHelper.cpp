#include "TimerHelper.h"
