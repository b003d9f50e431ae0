// Drawing-stream rendering through the shape drawers of page objects.
#include "render/stream_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/attribute_items.h"
#include "core/char_table.h"
#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "platform/locale.h"
#include "render/drawing_stream.h"
#include "render/line_styles.h"
#include "render/placed_images.h"
#include "render/render_state.h"
#include "render/shape_drawing.h"
#include "render/slot_symbols.h"
#include "render/text_drawing.h"

namespace {

FloatRect RectAt(const uint8_t* p) {
    FloatRect r;
    std::memcpy(&r, p, 16);
    return r;
}

// A stream shape drawn as the page object it stands for (object codes are the stream codes plus 0x10), without
// arrows: the item is copied with its code moved to the object range. Fill kinds stay in force for the following
// shapes of the stream, so the object drawers' reset of the fill is undone.
void DrawAsObject(GfxContext* ctx, GraphicRecord* g, const uint8_t* item) {
    uint16_t code = LoadU16(item);
    uint8_t shape = uint8_t(code);
    uint16_t flags = code & 0xF00;
    // Lines, curves and arcs carry no arrows in a stream; polygons and paths keep their closed flag.
    if (shape == kStmLine || shape == kStmCurve || shape == kStmArc) flags &= ~kFlagArrows;
    std::string copy(reinterpret_cast<const char*>(item), ItemSize(item));
    StoreU16(copy.data(), uint16_t((shape + 0x10) | flags));
    uint16_t fillKind = Pen.fillKind, lineKind = Pen.lineKind;
    // A stream draws no wire lines.
    if (lineKind == kLineKindWire) Pen.lineKind = 0;
    DrawShapeItem(ctx, g, reinterpret_cast<const uint8_t*>(copy.data()));
    Pen.fillKind = fillKind;
    Pen.lineKind = lineKind;
}

void DrawStreamText(GfxContext* ctx, const uint8_t* item) {
    FloatRect r = ItemRect(item);
    // {frame, text as a short string}
    ShortString text = ItemShortString(item, sizeof(FrameItem));
    if (text.length == 0) return;
    std::string utf8;
    if (!LocaleDecodeToUTF8(ShortStringView(text), RenderTextEncoding, utf8)) return;
    GfxSaveGState(ctx);
    if (Pen.rotation != 0) DrawConcatRotation(ctx, r.x, r.y, Pen.rotation);
    DrawConcatTextFlip(ctx, r.x, r.y, 1, 1);
    if (RenderTranslate) RenderTranslate(utf8, 256);
    TextDrawSingle(ctx, 0, 0, r.w, r.h, utf8);
    GfxRestoreGState(ctx);
}

} // namespace

OSStatusCode StreamDraw(GfxContext* ctx, const uint8_t* stream, size_t size, const FloatRect& frame, float rotation,
                        uint32_t defaultColor, bool components) {
    if (!ctx || !stream || size < size_t(kStreamHeaderSize)) return kStatusStreamDamaged;
    FloatRect b = RectAt(stream + 16);
    if (b.w == 0 || b.h == 0) return kStatusOK;
    float savedScale = Pen.drawingScale;
    StreamResetPen(defaultColor);
    GfxSetLineCap(ctx, GfxLineCap::Butt);
    GfxSetLineJoin(ctx, GfxLineJoin::Round);
    if (rotation != 0) DrawConcatRotation(ctx, frame.x, frame.y, rotation);
    double sx = double(frame.w) / b.w, sy = double(frame.h) / b.h;
    GfxConcatCTM(ctx, GfxMatrix{sx, 0, 0, sy, frame.x - sx * b.x, frame.y - sy * b.y});
    LineWidthDivisor = float(std::max(1.0, std::fabs(sx)));
    Pen.drawingScale = float(savedScale * std::fabs(sx));

    OSStatusCode status = kStatusStreamDamaged;
    size_t limit = StreamLimit(stream, size);
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(stream, limit, at)) {
        if (StreamItemSpan(stream, limit, at) == 0) break;
        const uint8_t* item = stream + at;
        uint16_t code = LoadU16(item);
        if (code == kStmEnd) {
            status = kStatusOK;
            break;
        }
        if (!(code & 0x80)) {
            StreamApplyAttribute(item, defaultColor);
            continue;
        }
        uint8_t shape = uint8_t(code);
        size_t itemSize = ItemSize(item);
        // A component item too short for its fields ends the walk as damage.
        if (shape == kStmComp && itemSize < 28) break;
        switch (shape) {
        case kStmPoint:
        case kStmLine:
        case kStmCurve:
        case kStmRect:
        case kStmRRect:
        case kStmOval:
        case kStmArc:
        case kStmPoly:
        case kStmPath:
            DrawAsObject(ctx, nullptr, item);
            break;
        case kStmPict:
            if (itemSize >= 24) {
                // The data follows the item only when its flag says so; the walk has checked that it fits.
                StreamPictData data = StreamItemPictData(item);
                GfxSaveGState(ctx);
                DrawDataInFrame(ctx, ItemRect(item), data.bytes, data.length);
                GfxRestoreGState(ctx);
            }
            break;
        case kStmComp: {
            // {x, y, w, h, kind, extra}: a rail or conductor mark of a symbol, shown only where asked for.
            if (!components) break;
            FloatRect r = ItemRect(item);
            uint32_t kind = ItemU32(item, sizeof(FrameItem));
            if (kind == kKindCond)
                DrawConductorMark(ctx, r.x, r.y, r.w, r.h, Pen.fillColor);
            else if (kind == kKindRail)
                DrawRailMark(ctx, r.x, r.y, r.w, r.h, 0, Pen.fillColor);
            break;
        }
        case kStmText:
            if (itemSize >= 24) DrawStreamText(ctx, item);
            break;
        default:
            break;
        }
    }
    Pen.drawingScale = savedScale;
    LineWidthDivisor = 1.0f;
    Pen.fillKind = 0;
    return status;
}

OSStatusCode StreamDrawData(GfxContext* ctx, const uint8_t* stream, size_t size, const FloatRect& frame,
                            float rotation) {
    if (!ctx) return kStatusStreamDamaged;
    GfxSaveGState(ctx);
    OSStatusCode status = StreamDraw(ctx, stream, size, frame, rotation, 0, false);
    GfxRestoreGState(ctx);
    return status;
}

void GraphicDrawExtStream(GfxContext* ctx, GraphicRecord* g, const uint8_t* item, uint32_t defaultColor) {
    // A symbol's or a cabinet element's drawing, named by the extension index both keep at the same place.
    static_assert(offsetof(SymbItem, extension) == offsetof(WorkItem, ext));
    constexpr size_t kExtension = offsetof(SymbItem, extension);
    if (!ctx || !g || !g->extensions || !ItemHas(item, kExtension, sizeof(uint32_t))) return;
    auto index = int32_t(ItemU32(item, kExtension));
    const uint8_t* data = GraphicExtData(g->extensions, index);
    int32_t n = GraphicExtDataSize(g->extensions, index);
    if (!data || n < kStreamHeaderSize) return;
    GfxSaveGState(ctx);
    // A damaged stream draws its items up to the damage; a redraw has no one to tell.
    static_cast<void>(StreamDraw(ctx, data, size_t(n), ItemRect(item), Pen.rotation, defaultColor, false));
    GfxRestoreGState(ctx);
}
