// System facts: ticks, system version, machine and user names.
#include "platform/sys.h"

#include <chrono>

uint32_t SysTicks() {
    using namespace std::chrono;
    auto now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    return uint32_t(now * 60 / 1000000);
}
