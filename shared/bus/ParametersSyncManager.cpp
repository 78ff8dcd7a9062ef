#include "ParametersSyncManager.h"
