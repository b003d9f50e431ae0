// Diagnostic sinks for internal errors: they take the text and discard it; nothing is shown or written.
#pragma once

#include <cstdint>

#include "core/short_string.h"

int32_t DebugMessage(const ShortString& text);
int32_t DebugMessage2(const ShortString& text1, const ShortString& text2);
