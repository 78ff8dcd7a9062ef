#include "BusAssignmentManager.h"
