// List refresh flags of the open program.
#include "lists/refresh_flags.h"

uint16_t RefreshFlags = 0;
