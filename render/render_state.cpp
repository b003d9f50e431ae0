// Render state shared by the drawing operations during one drawing pass.
#include "render/render_state.h"

#include <algorithm>

GfxContext* RenderContext = nullptr;
TextEncoding RenderTextEncoding = kTextEncodingUTF8;
RecordArray* RenderStyles = nullptr;
float LineWidthDivisor = 1.0f;
RenderTranslationProc RenderTranslationPrepare = nullptr;
RenderTranslationProc RenderTranslationRelease = nullptr;
RenderTranslateProc RenderTranslate = nullptr;

namespace {

// Counts the open scopes. The one that finds 0 here is the outermost and alone fills and reads
// gScratchPoints, so a single buffer is enough.
int gPassDepth = 0;
PointBuffer gScratchPoints{};

// The clamp keeps a negative or oversized count from running past either array; the restore puts
// back the clamped count.
void ScratchSave() {
    int32_t n = std::clamp(gPointBuffer.count, 0, kPointBufferCapacity);
    gScratchPoints.count = n;
    std::copy_n(gPointBuffer.points, n, gScratchPoints.points);
}

void ScratchRestore() {
    int32_t n = gScratchPoints.count;
    std::copy_n(gScratchPoints.points, n, gPointBuffer.points);
    gPointBuffer.count = n;
}

} // namespace

RenderPassScope::RenderPassScope() {
    outermost_ = gPassDepth++ == 0;
    if (!outermost_) return;
    pen_ = Pen;
    drawMode_ = DrawMode;
    paper_ = PaperColor;
    ink_ = InkColor;
    context_ = RenderContext;
    encoding_ = RenderTextEncoding;
    styles_ = RenderStyles;
    divisor_ = LineWidthDivisor;
    ScratchSave();
}

// An outermost scope has its context saved by the delegated constructor. A nested one must save it
// here, or its destructor would put back null.
RenderPassScope::RenderPassScope(GfxContext* ctx) : RenderPassScope() {
    if (!outermost_) context_ = RenderContext;
    contextSet_ = true;
    RenderContext = ctx;
}

RenderPassScope::~RenderPassScope() {
    --gPassDepth;
    // A nested scope undoes only its own context change; pen and mode stay as its drawing left
    // them for the enclosing pass.
    if (!outermost_) {
        if (contextSet_) RenderContext = context_;
        return;
    }
    Pen = pen_;
    DrawMode = drawMode_;
    PaperColor = paper_;
    InkColor = ink_;
    RenderContext = context_;
    RenderTextEncoding = encoding_;
    RenderStyles = styles_;
    LineWidthDivisor = divisor_;
    ScratchRestore();
}
