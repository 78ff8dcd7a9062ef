#include "PeakMailbox.h"
