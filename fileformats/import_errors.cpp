/*
 * Defines the one shared counter, which starts at zero.
 */
#include "fileformats/import_errors.h"

uint32_t ImportErrorCount = 0;
