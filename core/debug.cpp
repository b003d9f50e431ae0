// Diagnostic sinks: silent in the shipped program.
#include "core/debug.h"

int32_t DebugMessage(const ShortString&) {
    return 0;
}
int32_t DebugMessage2(const ShortString&, const ShortString&) {
    return 0;
}
