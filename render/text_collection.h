// Page text collection: every text of a drawing record that drawing would offer to the translation dictionary is
// offered to it, in the same order, without drawing anything, so that the dictionary collects what it lacks.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/short_string.h"

void GraphicCollectTexts(GraphicRecord* g);
// One short string (nothing when empty), with the length limit 256.
void TextCollect(const ShortString& s);
// A counted text in the encoding in force, with the length limit twice its UTF-16 length.
void TextCollectCounted(const uint8_t* bytes, int32_t length);
