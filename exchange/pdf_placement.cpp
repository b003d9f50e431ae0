/*
 * Rewrites the coordinates of the selected objects in place, in two passes over their item blocks:
 * a turn by the page's rotation, then a fit that scales, mirrors y and centres. Point lists are
 * mapped whole, while boxes move by their origin and leave the turn to the rotate item. During the
 * fit the global Pen carries rotation and text style from earlier items to the main item and to
 * the text measuring after it. The turn has to come first, because its matrices are made for y
 * pointing up.
 */
#include "exchange/pdf_placement.h"

#include <cmath>
#include <cstddef>

#include "core/debug.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/text_measure.h"
#include "render/bounds.h"

// Both passes add to it, so an unknown main item on a turned page counts twice.
int32_t gPdfPlacementUnknownItems = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;

FloatPoint Apply(const PdfMatrix& m, FloatPoint p) {
    return {float(m.a * p.x + m.c * p.y + m.tx), float(m.b * p.x + m.d * p.y + m.ty)};
}

bool PlacedByPoint(uint8_t kind) {
    switch (kind) {
    case kKindPnt:
    case kKindRect:
    case kKindRRct:
    case kKindOval:
    case kKindArc:
    case kKindPict:
    case kKindText:
        return true;
    default:
        return false;
    }
}

void TransformItemPoints(uint8_t* item, const PdfMatrix& m) {
    int32_t n = ItemPointCount(item);
    for (int32_t k = 0; k < n; ++k)
        ItemSetPointAt(item, k, Apply(m, ItemPointAt(item, k)));
}

// Entries are numbered from 1, and the count is read once, so entries appended by visit would be
// missed.
template <class Visit> void ForSelected(GraphicRecord* g, Visit visit) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* entry = ObjIndexEntry(g, i);
        if (entry && (entry->status & kStatusSelected) && !(entry->status & kStatusDeleted)) visit(entry);
    }
}

} // namespace

// The box is the one after the turn. For 90 the map is x' = y, y' = box.h - x: a 612 by 792 page
// has the exchanged box 792 by 612, and its corner (612, 0) lands on (0, 0). The angle is returned
// as given, even when it got the identity.
int32_t PDFRotationMatrix(PdfMatrix& m, const FloatRect& box, int32_t rotation) {
    switch (rotation) {
    case 90:
        m = {0, -1, 1, 0, 0, box.h};
        break;
    case 180:
        m = {-1, 0, 0, -1, box.w, box.h};
        break;
    case 270:
        m = {0, 1, -1, 0, box.w, 0};
        break;
    default:
        m = PdfMatrix{};
        break;
    }
    return rotation;
}

void PDFRotateObject(GraphicRecord* g, ObjectEntry* entry, const PdfMatrix& m, float angle) {
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate && ItemFits(item)) {
            float v = ItemF32(item, offsetof(ValueItem, value));
            // The added 360 keeps the result from going negative: 30 turned by -90 gives 300, not
            // -60.
            ItemSetF32(item, offsetof(ValueItem, value), float(std::fmod(double(v) + 360 + angle, 360.0)));
            continue;
        }
        if (!ItemIsMain(code)) continue;
        uint8_t kind = uint8_t(code);
        if (!ItemFits(item)) continue;
        if (PlacedByPoint(kind)) {
            FloatRect r = ItemRect(item);
            FloatPoint p = Apply(m, {r.x, r.y});
            r.x = p.x;
            r.y = p.y;
            ItemSetRect(item, r);
            if (kind == kKindPnt) ItemSetPointAt(item, 0, p);
        } else if (kind == kKindLine || kind == kKindCrve || kind == kKindPoly || kind == kKindPath) {
            TransformItemPoints(item, m);
        } else {
            ++gPdfPlacementUnknownItems;
        }
    }
}

void PDFRotateObjects(GraphicRecord* g, const FloatRect& box, int32_t rotation) {
    PdfMatrix m;
    if (PDFRotationMatrix(m, box, rotation) == 0) return;
    // An angle such as 45 has the identity matrix, but without this exit it would still change the
    // rotate items.
    if (rotation != 90 && rotation != 180 && rotation != 270) return;
    // The page turns clockwise, against the stored angle, hence the minus: on a 90 page an angle
    // of 0 becomes 270 here, and 90 once PDFTransformObject mirrors it.
    ForSelected(g, [&](ObjectEntry* entry) { PDFRotateObject(g, entry, m, -float(rotation)); });
}

// Expects a negative height. Without an angle, y 92 and height -20 become y 72 and height 20; at
// 90 degrees x grows by 20 instead and y stays.
void PDFFlipRect(FloatRect& r, float degrees) {
    if (degrees == 0) {
        r.y += r.h;
        r.h = -r.h;
        return;
    }
    double a = degrees * kPi / 180.0;
    r.x = float(r.x - std::sin(a) * r.h);
    r.y = float(r.y + std::cos(a) * r.h);
    r.h = -r.h;
}

// Depends on item order: a rotate item acts through Pen on the items after it, so it has to
// precede the main item. Widths and text sizes are scaled by m.a alone, which suits a matrix with
// the same scale both ways.
void PDFTransformObject(GraphicRecord* g, ObjectEntry* entry, const PdfMatrix& m) {
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = ItemCode(item);
        if (!ItemFits(item)) continue;
        switch (code) {
        case kItemRotate: {
            float v = ItemF32(item, offsetof(ValueItem, value));
            // Mirroring y reverses the sense of an angle: 30 becomes 330, and fmod keeps 0 at 0
            // instead of 360.
            float flipped = float(std::fmod(360.0 - v, 360.0));
            ItemSetF32(item, offsetof(ValueItem, value), flipped);
            Pen.rotation = flipped;
            continue;
        }
        case kItemRadius:
            Pen.radius = ItemF32(item, offsetof(ValueItem, value));
            continue;
        case kItemLineStyle:
            ItemSetF32(item, offsetof(LineStyleItem, width),
                       float(ItemF32(item, offsetof(LineStyleItem, width)) * m.a));
            continue;
        case kItemTextStyle: {
            float size = float(ItemF32(item, offsetof(TextStyleItem, size)) * m.a);
            ItemSetF32(item, offsetof(TextStyleItem, size), size);
            // The text's own style measures it again once it is placed.
            Pen.textSize = size;
            Pen.font = ItemI16(item, offsetof(TextStyleItem, font));
            Pen.face = ItemI16(item, offsetof(TextStyleItem, face));
            continue;
        }
        case kItemLineKind:
            DebugMessage(ShortStringFrom("_opLineType"));
            continue;
        case kItemLineSize:
            DebugMessage(ShortStringFrom("_opLineSize"));
            continue;
        case kItemTextSize:
            DebugMessage(ShortStringFrom("_opTextSize"));
            continue;
        case kItemTextView:
            DebugMessage(ShortStringFrom("_opTextView"));
            continue;
        default:
            break;
        }
        if (!ItemIsMain(code)) continue;
        uint8_t kind = uint8_t(code);
        switch (kind) {
        case kKindPnt:
        case kKindLine:
        case kKindCrve:
        case kKindPoly:
        case kKindPath:
            TransformItemPoints(item, m);
            break;
        case kKindRect:
        case kKindRRct:
        case kKindOval:
        case kKindPict:
        case kKindText:
        case kKindArc: {
            FloatRect r = ItemRect(item);
            // The size takes only the linear part, without tx and ty. The fit matrix has a
            // negative d, so the height comes out negative until PDFFlipRect turns it; arcs keep
            // it.
            FloatRect t{float(m.a * r.x + m.c * r.y + m.tx), float(m.b * r.x + m.d * r.y + m.ty),
                        float(m.a * r.w + m.c * r.h), float(m.b * r.w + m.d * r.h)};
            if (kind != kKindArc) PDFFlipRect(t, Pen.rotation);
            ItemSetRect(item, t);
            break;
        }
        default:
            ++gPdfPlacementUnknownItems;
            DebugMessage(ShortStringFrom("PDFTransformObject"));
            break;
        }
    }
}

// Must follow PDFTransformObject for the same object, since size, font, face and rotation come
// from Pen. Only the width of the rectangle is replaced.
void PDFRefitText(GraphicRecord* g, ObjectEntry* entry) {
    uint32_t at = ObjMainItemOffset(g, entry->offset);
    uint8_t* item = at ? StreamPtr(g, at, 4) : nullptr;
    if (!item || uint8_t(ItemCode(item)) != kKindText || !ItemFits(item)) return;
    FloatRect r = ItemRect(item);
    r.w = TextMeasureBytes(ItemTextBytes(item), ItemTextLength(item), Pen.textSize, Pen.font, Pen.face,
                           kTextEncodingUTF8);
    ItemSetRect(item, r);
    QDRect bounds{};
    RectToShortRect(bounds, r, Pen.rotation);
    entry->top = bounds.top;
    entry->left = bounds.left;
    entry->bottom = bounds.bottom;
    entry->right = bounds.right;
}

void PDFFitObjects(GraphicRecord* g, const FloatRect& box, float unitScale) {
    double s = unitScale;
    double w = box.w * s, h = box.h * s;
    // A page read from its file gets its sheet only when it is shown; its format gives the size until then.
    FloatRect sheet = g->page;
    if (!(sheet.w > 0 && sheet.h > 0)) {
        FloatRect frame{};
        PaperGetFrame(sheet, frame, uint16_t(g->pageFormat));
    }
    double W = sheet.w, H = sheet.h;
    // Maps y to (H + h) / 2 - s * y. At scale 1, a 612 by 792 box on a 700 by 800 sheet shifts x
    // by 44 and puts y 792 at 4 and y 0 at 796.
    PdfMatrix m{s, 0, 0, -s, (W - w) / 2, (H + h) / 2};
    ForSelected(g, [&](ObjectEntry* entry) {
        // An object without a rotate item must not inherit the angle of the one before it.
        Pen.rotation = 0;
        PDFTransformObject(g, entry, m);
        ObjUpdateBounds(g, entry);
        // Comes after ObjUpdateBounds because it overwrites the entry's bounds with those of the
        // measured text.
        if (ObjStatusKind(entry->status) == kKindText) PDFRefitText(g, entry);
    });
}
