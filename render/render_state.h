// Render state shared by the drawing operations during one drawing pass: the current graphics context, the text
// encoding, the style definitions in force and the line-width divisor. The pen (core/pen_state.h) holds the
// opacity and the drawing scale; DrawMode says for whom the pass draws.
#pragma once

#include <cstdint>
#include <string>

#include "core/record_array.h"
#include "platform/gfx.h"
#include "platform/locale.h"

// The context every drawing operation of a pass draws into; a pass's caller sets it.
extern GfxContext* RenderContext;

// The text encoding in force: the encoding of the drawing record being drawn or laid out (UTF-8 for the records
// this program makes); texts are decoded with it.
extern TextEncoding RenderTextEncoding;

// The style store of the record being drawn (named dashes, patterns and gradients); none outside a pass.
extern RecordArray* RenderStyles;

// Line widths are divided by it: 1 while a drawing record is drawn, the picture's scale inside a scaled picture.
extern float LineWidthDivisor;

// Translation of drawn texts. The translation dictionary installs these while it serves the program; without them
// texts are drawn as stored. Prepare is called when a pass begins, release when it ends; translate replaces a text
// (UTF-8) by its translation, cut to the length limit in characters.
using RenderTranslationProc = void (*)();
using RenderTranslateProc = void (*)(std::string& utf8, int32_t lengthLimit);
extern RenderTranslationProc RenderTranslationPrepare;
extern RenderTranslationProc RenderTranslationRelease;
extern RenderTranslateProc RenderTranslate;
