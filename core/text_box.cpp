// Text boxes: line counts and frames of texts, memos and placed boxes.
#include "core/text_box.h"

#include "core/geometry.h"
#include "core/pen_state.h"

#include <cmath>
#include <cstring>

namespace {
FloatRect ItemRect(const uint8_t* item) {
    FloatRect r;
    std::memcpy(&r, item + 4, sizeof r);
    return r;
}

// The x of a box of width bw inside the item by the anchor: anchor 0 follows the pen's justification.
float BoxX(const FloatRect& item, float bw, int32_t anchor) {
    if (anchor == 0) {
        if (Pen.justification == 0)
            return item.x;
        if (Pen.justification == 1)
            return item.x + (item.w - bw) / 2;
        return item.x + item.w - bw;
    }
    if (anchor == 3 || anchor == 9)
        return item.x + item.w - bw;
    return item.x;
}
} // namespace

float TableCellInset(const uint8_t* tableItem) {
    float height;
    std::memcpy(&height, tableItem + 24, sizeof height);
    return std::rint((height - 8) / 2);
}

void TextPlaceBox(const uint8_t* item, FloatRect& frame, float bw, float bh, int32_t anchor) {
    FloatRect r = ItemRect(item);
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
    frame.h = std::fabs(bh);
}
