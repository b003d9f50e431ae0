// Symbol identifiers: the 32-bit SymbolId and its six-character code text (two sector letters, a group letter and a
// three-digit number, as ETA001).
#pragma once

#include <cstdint>

#include "core/short_string.h"

// The code text of an identifier: bytes 3, 2 and 1 (low 7 bits each) as characters, byte 0 as three digits.
ShortString SymbolGetCode(uint32_t id);
// The identifier of a code text of five or six characters; 0 for any other length.
uint32_t SymbolGetSign(const ShortString& code);
