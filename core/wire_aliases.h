// Alias wire numbers: references that repeat the number of a wire number drawn elsewhere.
#pragma once

#include <cstdint>

#include "core/short_string.h"

// Sets label 0 of every alias wire number whose main reference is `wire` to the text and marks its pins changed.
void SymRefSetAliasWireNumber(uint32_t wire, const ShortString& text);
