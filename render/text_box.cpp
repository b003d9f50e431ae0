// Text boxes: line counts and frames of texts, memos and placed boxes.
#include "render/text_box.h"

#include "core/geometry.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "render/render_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The x of a box of width bw inside the item by the anchor: anchor 0 follows the pen's justification.
float BoxX(const FloatRect& item, float bw, int32_t anchor) {
    // For an item at x 10, 100 wide, and a box 40 wide, justification 0 gives 10, 1 gives 40 and
    // any other value 70. The justification counts for anchor 0 alone.
    if (anchor == 0) {
        if (Pen.justification == 0) return item.x;
        if (Pen.justification == 1) return item.x + (item.w - bw) / 2;
        return item.x + item.w - bw;
    }
    if (anchor == 3 || anchor == 9) return item.x + item.w - bw;
    return item.x;
}
} // namespace

float TableCellInset(const uint8_t* tableItem) {
    float height = ItemF32(tableItem, offsetof(ListItemHead, height));
    // In the default rounding mode rint takes halves to the even number: a height of 25 gives 8.5
    // and so 8, while 27 gives 9.5 and so 10.
    return std::rint((height - 8) / 2);
}

void TextPlaceBox(const uint8_t* item, FloatRect& frame, float bw, float bh, int32_t anchor) {
    FloatRect r = ItemRect(item);
    // A box exactly as wide as the item needs no placing, so anchor, justification and rotation
    // are passed over.
    if (std::fabs(r.w) == bw) {
        frame.x = r.x;
        frame.w = r.w;
    } else {
        float x = BoxX(r, bw, anchor);
        if (Pen.rotation != 0) {
            FloatPoint anchorPoint = {x, r.y};
            PointsRotate(&anchorPoint, r.x, r.y, Pen.rotation, 1);
            x = anchorPoint.x;
        }
        frame.x = x;
        frame.w = bw;
    }
    // The y stays unrotated: a box with a negative height hangs from the item's bottom edge.
    frame.y = bh < 0 ? r.y + r.h + bh : r.y;
    // With bh -20 and an item at y 100, 50 high, the frame starts at 130 and is 20 high, ending on
    // the item's bottom edge at 150.
    frame.h = std::fabs(bh);
}

int32_t TextCountLinesPen(float width, const uint8_t* text, int32_t length) {
    int32_t lines = TextCountLinesBytes(text, length, Pen.textSize, width, Pen.font, Pen.face, RenderTextEncoding);
    // The tests for null and length come first because the last byte is read here.
    if (text != nullptr && length > 0 && text[length - 1] == 13) ++lines;
    return lines;
}

void MemoGetFrame(const uint8_t* memoItem, FloatRect& frame, int32_t anchor) {
    FloatRect r = ItemRect(memoItem);
    frame.y = r.y;
    // Growing to the right anchors keeps the right edge: x 100 and width 20 become x 88 and width
    // 32, still ending at 120.
    if (r.w < 32) {
        frame.x = (anchor == 3 || anchor == 9) ? r.x + r.w - 32 : r.x;
        frame.w = 32;
    } else {
        frame.x = r.x;
        frame.w = r.w;
    }
    // The wrap width is the settled frame width less 8, so this must follow the widening above; a
    // 32 wide memo wraps at 24.
    int32_t lines = TextCountLinesPen(frame.w - 8, ItemTextBytes(memoItem), ItemTextLength(memoItem));
    frame.h = float(lines) * TextScale256(Pen.textSize, Pen.lineSpacing) + 8;
}

void TextGetFrame(const uint8_t* textItem, FloatRect& frame, const uint8_t* text, int32_t length, int32_t anchor) {
    FloatRect r = ItemRect(textItem);
    float size = Pen.textSize;
    if (size > std::fabs(r.w)) {
        FloatPoint origin = {BoxX(r, size, anchor), r.y};
        // The turn is about the item's own corner and both coordinates are kept, unlike in
        // TextPlaceBox, which takes only x.
        if (Pen.rotation != 0) PointsRotate(&origin, r.x, r.y, Pen.rotation, 1);
        frame = {origin.x, origin.y, size, 0};
    } else {
        frame = {r.x, r.y, r.w, 0};
    }
    // The height comes last since the line count depends on the width chosen above.
    frame.h = float(TextCountLinesPen(frame.w, text, length)) * TextScale256(size, Pen.lineSpacing);
}

float TextMinLineWidth(const ShortString& s, float minimum) {
    float width = TextMeasurePString(s, Pen.textSize, Pen.font, Pen.face, RenderTextEncoding);
    // Size 12, a measured width of 30.5 and a minimum of 20 give 3 + 30.5 = 33.5, cut to 33.
    return std::trunc(std::max(minimum, Pen.textSize / 4 + width));
}

// Both w and h carry values in: w acts as a minimum, and h grows only at returns, so the caller's
// starting h has to cover the first line.
void TextMeasureLines(const ShortString& s, float& w, float& h, TextEncoding encoding) {
    float size = Pen.textSize;
    std::string_view text = ShortStringView(s);
    size_t start = 0;
    while (true) {
        size_t end = text.find('\r', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        float width = TextMeasureBytes(line.data(), int32_t(line.size()), size, Pen.font, Pen.face, encoding);
        w = std::max(w, size / 4 + width);
        // Leaving before h grows means "A\rB" adds one size, not two. A trailing return still adds
        // one, with an empty last line measured.
        if (end == std::string_view::npos) break;
        h += size;
        start = end + 1;
    }
    w = std::trunc(w);
}
