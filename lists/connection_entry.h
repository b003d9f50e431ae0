// Typed connections of the terminal plan and the connection list: a designation with a ":" pin part, or ":" and
// a pin label of the device in the row above, turned into a connection word (reference << 8 | pin).
#pragma once

#include <cstdint>

#include "core/short_string.h"

// Message numbers of a failed entry.
constexpr int32_t kMessageConnectionNotFound = 12309;
constexpr int32_t kMessageConnectionNoPin = 12310;

// The connection word of the last symbol of the device tag, from the end of symData, whose pin list has the
// label; 0 none.
uint32_t KenFindConnection(uint32_t tag, const ShortString& label);
// The same for the device tag of the symbol that a connection word names.
uint32_t ConnectionFindPin(const ShortString& label, uint32_t word);

// The connection word for the typed text on a page: empty text gives 0; ":pin" looks the pin up among the symbols
// of the device of `above` (a connection word, 0 none); any other text is parsed as a designation with a pin part.
// 0 with the word, else the message number with its "^2" in `argument`.
int32_t ConnectionFromText(const ShortString& text, uint32_t page, uint32_t above, uint32_t& word,
                           ShortString& argument);
// The designation and ":" pin of a connection word; empty for 0.
void ConEndText(ShortString& out, uint32_t word, uint32_t flags);
