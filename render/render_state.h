// Render state shared by the drawing operations during one drawing pass: the current graphics context, the text
// encoding, the style definitions in force and the line-width divisor. The pen (core/pen_state.h) holds the
// opacity and the drawing scale; DrawMode says for whom the pass draws.
#pragma once

#include <cstdint>
#include <string>

#include "core/pen_state.h"
#include "core/point_buffer.h"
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

// The state a drawing pass changes: the pen, DrawMode with paper and ink, the render context, the text encoding,
// the style store, the line-width divisor and the point buffer (the tool's points wait in the renderer's own
// scratch buffer while the pass flattens its shapes there). Every draw entry opens a scope; the outermost one saves
// that state and puts it back when it closes, on every path, so that a redraw the platform runs while a tool
// tracks the mouse leaves the tool's pen, mode and points as they were. Scopes opened inside a pass change nothing,
// so the objects of one pass still hand the pen on to each other as they always have.
class RenderPassScope {
public:
    RenderPassScope();
    // Also makes ctx the render context for the scope's life (a pass that draws into a context of its own).
    explicit RenderPassScope(GfxContext* ctx);
    ~RenderPassScope();
    RenderPassScope(const RenderPassScope&) = delete;
    RenderPassScope& operator=(const RenderPassScope&) = delete;

private:
    bool outermost_ = false;
    bool contextSet_ = false;
    GfxContext* context_ = nullptr;
    PenState pen_{};
    uint32_t drawMode_ = 0, paper_ = 0, ink_ = 0;
    TextEncoding encoding_ = kTextEncodingUTF8;
    RecordArray* styles_ = nullptr;
    float divisor_ = 1.0f;
};
