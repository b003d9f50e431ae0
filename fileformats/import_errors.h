// The count of incorrect objects left out while pages were read or converted, kept until the next save, which
// reports it when Shift is held and then clears it.
#pragma once

#include <cstdint>

extern uint32_t ImportErrorCount;
