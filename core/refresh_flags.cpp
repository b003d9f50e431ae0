// List refresh flags of the open program.
#include "core/refresh_flags.h"

uint16_t RefreshFlags = 0;
