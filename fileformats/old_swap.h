// Host byte order for the items of the older program generation: the payload layouts of attribute items and of
// drawing-stream items, shared by the old-page and the old-symbol readers. The two readers differ in two
// conventions, which the caller names: pages look main items up by the low byte of their code and skip a word that
// passes the item's end before going on; symbols look them up by the whole code and stop a run of words at the end.
#pragma once

#include <cstddef>
#include <cstdint>

enum class OldSwapCodes { Page, Symbol };

// `words32` 32-bit words from `at`, then `words16` 16-bit words, none beyond `size`; the offset after the run.
size_t OldSwapRun(uint8_t* item, size_t size, size_t at, int words32, int words16, OldSwapCodes codes);
// An attribute item (code below 0x80): in a drawing stream (`stream`) or in an object.
void OldSwapAttribute(uint8_t* item, size_t size, uint16_t code, bool stream, OldSwapCodes codes);
// One item of a drawing stream: shape items and the attributes a stream carries.
// An attribute item of a drawing stream.
void DocSwapStreamAttribute(uint8_t* item, size_t size, uint16_t code, OldSwapCodes codes);
void OldSwapStreamPayload(uint8_t* item, size_t size, uint16_t code, OldSwapCodes codes);
