// System facts: ticks, system version, machine and user names.
#pragma once

#include <cstdint>

// Ticks of 1/60 s from a monotonic clock.
uint32_t SysTicks();
