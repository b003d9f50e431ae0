// Selection handles of the selected objects, in view units over the drawn page.
#include "render/handles.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/attribute_items.h"
#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "render/fields.h"
#include "render/text_box.h"

namespace {

constexpr GfxColor kHandleStroke{0.2, 0.2, 0.8, 1};
constexpr GfxColor kHandleFill{0, 1, 0, 0.5};
constexpr GfxColor kHandleLockedFill{1, 1, 1, 1};
constexpr GfxColor kOutlineColor{0, 1, 0, 0.5};

// The page box is mapped onto the view box, so handles come out in view units whatever the
// record's own drawing matrix holds.
AffineMatrix HandleMatrix(const GraphicRecord* g) {
    AffineMatrix m;
    MatrixSetBoxToBox(m, g->page, g->view);
    return m;
}

// Draws handles at document points: rotated about the origin by the pen's rotation when asked, then mapped. Points
// from index firstRound on are round.
struct HandleWriter {
    GfxContext* ctx;
    AffineMatrix m;

    // The points are taken by value because PointsRotate turns them in place; the rotation comes
    // first, in document units, since the origin is a document point too. A firstRound equal to
    // the count makes every handle square, 0 makes every one round, and a null origin leaves the
    // points unrotated.
    void Draw(std::vector<FloatPoint> pts, size_t firstRound, const FloatPoint* origin) {
        if (origin && Pen.rotation != 0)
            PointsRotate(pts.data(), origin->x, origin->y, Pen.rotation, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i) {
            FloatPoint p = pts[i];
            MatrixMapPoint(m, p);
            if (i >= firstRound)
                HandleDrawRound(ctx, p);
            else
                HandleDrawSquare(ctx, p);
        }
    }
    void Corners(const FloatRect& r, const FloatPoint* origin) {
        Draw({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, 4, origin);
    }
};

// Copies the points out, because the next PolyBuf call refills the shared buffer. from must not
// exceed the buffer's count.
std::vector<FloatPoint> BufferPoints(int32_t from = 0) {
    return std::vector<FloatPoint>(gPointBuffer.points + from, gPointBuffer.points + gPointBuffer.count);
}

// The outline of a list table's current cell (column in the high byte of the word at +46, 1-based; a low byte
// other than 0 selects the body below the header, else the header): that column's width at the sum of the widths
// of the columns before it, turned with the table.
void DrawCellOutline(GfxContext* ctx, GraphicRecord* g, uint32_t block, uint8_t* table, const AffineMatrix& m) {
    ListItemHead head{};
    if (!ItemLoad(table, head)) return;
    // For example 0x0201 selects the body of column 2 and 0x0200 its header. A high byte of 0
    // means no current cell, and nothing is drawn.
    uint16_t cell = uint16_t(head.cell);
    int32_t column = cell >> 8;
    if (column < 1) return;
    FloatRect r = head.frame;
    float header = head.header;
    float x = r.x, width = -1;
    int32_t seen = 0;
    // Items that aren't columns are stepped over without being counted. With widths 40, 60 and 50
    // and column 2, the loop ends with x = r.x + 40 and width = 60.
    for (uint8_t* c = ObjItemNext(g, block, table); c; c = ObjItemNext(g, block, c)) {
        if (ItemCode(c) != kItemColumn) continue;
        float w = ItemF32(c, offsetof(ColumnItemHead, width));
        if (++seen == column) {
            width = w;
            break;
        }
        x += w;
    }
    // The width is still -1 when the table has fewer columns than the cell word asks for.
    if (width < 0) return;
    FloatRect cellRect =
        (cell & 0xFF) ? FloatRect{x, r.y + header, width, r.h - header} : FloatRect{x, r.y, width, header};
    FloatPoint corners[4] = {{cellRect.x, cellRect.y},
                             {cellRect.x + cellRect.w, cellRect.y},
                             {cellRect.x + cellRect.w, cellRect.y + cellRect.h},
                             {cellRect.x, cellRect.y + cellRect.h}};
    // The cell turns about the table's corner, not its own, so that it stays in place within the
    // rotated table.
    if (Pen.rotation != 0) PointsRotate(corners, r.x, r.y, Pen.rotation, 4);
    for (FloatPoint& p : corners)
        MatrixMapPoint(m, p);
    HandleDrawOutline(ctx, corners, 4);
}

// Walks the object's items in order: attribute items go to the pen, and main items draw their
// handles by kind. The order matters, because a main item is drawn with the pen state the
// attributes before it have left, above all Pen.rotation.
void ObjDrawHandles(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const AffineMatrix& m) {
    HandleWriter w{ctx, m};
    // The pen is shared, so a rotation left by the object drawn before must not turn this one.
    Pen.rotation = 0;
    // Set once for the whole object. HandleDrawOutline changes its colour and width inside a saved
    // state, so this fill still holds for the handles drawn after an outline.
    GfxSetFillColor(ctx, (entry->status & kStatusLocked) ? kHandleLockedFill : kHandleFill);
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = ItemCode(item);
        if (!ItemIsMain(code)) {
            PenApplyTextAttribute(item);
            continue;
        }
        uint8_t kind = uint8_t(code);
        // The origin and rectangle are read before the kind is examined, so items too short for
        // even one point are dropped here.
        if (!ItemFits(item) || ItemSize(item) < sizeof(PointItem)) continue;
        FloatPoint origin = ItemPointAt(item, 0);
        FloatRect r = ItemRect(item);
        switch (kind) {
        case kKindPnt:
            w.Draw({origin}, 1, nullptr);
            break;
        case kKindLine:
            w.Draw({origin, ItemPointAt(item, 1)}, 2, nullptr);
            break;
        case kKindCrve:
            // The ends are squares, the control point is round.
            w.Draw({origin, ItemPointAt(item, 2)}, 2, nullptr);
            // The stored order is start, control point, end. The control point gets its own call,
            // with firstRound 0, to come out round.
            w.Draw({ItemPointAt(item, 1)}, 0, nullptr);
            break;
        case kKindRRct:
            PolyBufSetCorners(r);
            // The four corners fill indexes 0 to 3, so passing 4 as firstRound makes just the
            // appended radius point round. The arc and form cases below rely on the same layout.
            PolyBufAddRadiusHandle(r, ItemF32(item, offsetof(RRectItem, radius)));
            w.Draw(BufferPoints(), 4, &origin);
            break;
        case kKindArc:
            PolyBufSetCorners(r);
            PolyBufAddArcEnds(r, ItemF32(item, offsetof(ArcItem, start)), ItemF32(item, offsetof(ArcItem, sweep)));
            w.Draw(BufferPoints(), 4, &origin);
            break;
        case kKindForm:
            PolyBufSetCorners(r);
            PolyBufAddFormHandles(r, int16_t(ItemU16(item, offsetof(FormItem, corners))),
                                  int16_t(ItemU16(item, offsetof(FormItem, depth))));
            w.Draw(BufferPoints(), 4, &origin);
            break;
        case kKindPoly:
        case kKindFree: {
            auto pts = ItemPoints(item);
            w.Draw(pts, pts.size(), nullptr);
            break;
        }
        case kKindPath: {
            auto pts = ItemPoints(item);
            // A smooth path has its squares at even indexes and round points between them. A cubic
            // path has squares at 0, 3, 6 and so on, with two round control points after each.
            // Each point is drawn by its own call, since a single firstRound can't express
            // alternating shapes.
            for (size_t i = 0; i < pts.size(); ++i) {
                bool square;
                if (code & kFlagSmooth)
                    square = i % 2 == 0;
                else if (code & kFlagCubic)
                    square = i % 3 == 0;
                else
                    square = i % 2 == 0;
                w.Draw({pts[i]}, square ? 1 : 0, nullptr);
            }
            break;
        }
        case kKindText:
        case kKindFeld: {
            // With the relayout flag set, the frame is measured again from the text, so the
            // handles don't rest on the rectangle stored in the item. A field is first resolved to
            // the text it shows under the current DrawMode.
            if (entry->status & kStatusRelayout) {
                ShortString text{};
                if (kind == kKindFeld) {
                    FieldGetText(g, text, item, DrawMode);
                    TextGetFrame(item, r, reinterpret_cast<const uint8_t*>(text.text), text.length, 0);
                } else {
                    TextGetFrame(item, r, ItemTextBytes(item), ItemTextLength(item), 0);
                }
            }
            w.Corners(r, &origin);
            break;
        }
        case kKindMemo: {
            // Memos have handles only while the display mode shows them, and their corners are not
            // rotated.
            if (!(DrawMode & kModeMemos)) break;
            if (entry->status & kStatusRelayout) MemoGetFrame(item, r, 0);
            w.Corners(r, nullptr);
            break;
        }
        case kKindList: {
            PolyBufSetCorners(r);
            uint8_t* blockStart = ObjGetBlock(g, block);
            // The bytes from this item to the end of its block, given to the column walk as its
            // limit; 0 when the block can't be found.
            int32_t available = blockStart ? int32_t(blockStart + ObjBlockSize(g, block) - item) : 0;
            // Taken before the columns are added, so that the test below can tell whether anything
            // was appended. With 4 corners and 3 added points, firstRound is 6 and the seventh
            // point is round; with none added, the four corners are squares.
            int32_t corners = gPointBuffer.count;
            PolyBufAddTableColumns(item, available);
            std::vector<FloatPoint> pts = BufferPoints();
            // Corners and column ends are squares; the header-height point (the last) is round.
            w.Draw(pts, pts.size() > size_t(corners) ? pts.size() - 1 : pts.size(), &origin);
            DrawCellOutline(ctx, g, block, item, m);
            break;
        }
        case kKindWork: {
            // The element is shown as an outline, without corner handles; the handles belong to
            // the entries on it.
            PolyBufSetCorners(r);
            std::vector<FloatPoint> outline = BufferPoints();
            if (Pen.rotation != 0) PointsRotate(outline.data(), r.x, r.y, Pen.rotation, 4);
            for (FloatPoint& p : outline)
                MatrixMapPoint(m, p);
            HandleDrawOutline(ctx, outline.data(), 4);
            // The rail's entries follow the element's item: each one's centre line, relative to the element.
            uint8_t* sub = item;
            while ((sub = ObjItemNext(g, block, sub)) != nullptr) {
                // Attribute items and items without a rectangle are passed over. The frame is
                // moved by the element's corner before its centre line is taken, and the ends are
                // then rotated about the element's origin, so that they turn together with the
                // outline.
                FloatRect f;
                if (!ItemIsMain(ItemCode(sub)) || !ItemGetRect(sub, f)) continue;
                f.x += r.x;
                f.y += r.y;
                PolyBufSetCenterLine(f);
                std::vector<FloatPoint> line = BufferPoints();
                if (line.size() < 2) continue;
                // The two ends of an entry are told apart by shape: the second point is square,
                // the first round.
                w.Draw({line[1]}, 1, &origin);
                w.Draw({line[0]}, 0, &origin);
            }
            // Leaves the whole walk, not just the switch: the following items were handled above
            // as entries, and the outer loop would draw them again at their element-relative
            // positions.
            return;
        }
        default:
            if (KindIsLabelField(kind)) {
                bool canvas = g->kind & kGraphicCanvas;
                // Outside a canvas record, a label field that isn't shown gets no handles. A
                // canvas record skips that test and, on relayout, takes the stored frame instead
                // of the computed one.
                if (!canvas && !SymFieldIsShown(g, item)) break;
                if (entry->status & kStatusRelayout) {
                    if (canvas)
                        SymFieldGetStoredFrame(g, item, r, 0);
                    else
                        SymFieldGetFrame(g, item, r, 0);
                }
                w.Corners(r, &origin);
            } else if (kind >= 0xD0 && kind <= 0xDF) {
                // These kinds have handles only in canvas records: two squares at the ends of the
                // frame's centre line, unrotated.
                if (!(g->kind & kGraphicCanvas) || ItemSize(item) < sizeof(FrameItem)) break;
                PolyBufSetCenterLine(r);
                w.Draw(BufferPoints(), 2, nullptr);
            } else if (kind == kKindRect || kind == kKindOval || kind == kKindPict || kind == kKindBegGroup ||
                       kind == kKindBegSymbol || kind == kKindSymb || kind == kKindLogo ||
                       (kind >= 0xB3 && kind <= 0xB5) || kind == 0xB7 || (kind >= 0xBB && kind <= 0xBF)) {
                // Kinds not named in this switch draw nothing, and a listed kind too short to hold
                // a frame is skipped.
                if (ItemSize(item) >= sizeof(FrameItem)) w.Corners(r, &origin);
            }
            break;
        }
    }
}

} // namespace

void HandleDrawSquare(GfxContext* ctx, FloatPoint p) {
    // Rounding the centre keeps the box on whole units: p.x = 10.4 gives 10, so the square runs
    // from 7 to 13. The stroke comes after the fill so that the border stays on top.
    GfxRect r{std::nearbyint(p.x) - 3.0, std::nearbyint(p.y) - 3.0, 6, 6};
    GfxFillRect(ctx, r);
    GfxStrokeRect(ctx, r);
}

void HandleDrawRound(GfxContext* ctx, FloatPoint p) {
    GfxRect r{std::nearbyint(p.x) - 3.0, std::nearbyint(p.y) - 3.0, 6, 6};
    GfxBeginPath(ctx);
    GfxAddEllipseInRect(ctx, r);
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
}

void HandleDrawOutline(GfxContext* ctx, const FloatPoint* points, int32_t n) {
    if (!ctx || !points || n < 2) return;
    GfxSaveGState(ctx);
    GfxSetLineWidth(ctx, 5);
    GfxSetStrokeColor(ctx, kOutlineColor);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, points[0].x, points[0].y);
    for (int32_t i = 1; i < n; ++i)
        GfxAddLineToPoint(ctx, points[i].x, points[i].y);
    GfxClosePath(ctx);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

// Sets up the state shared by the handles, then calls ObjDrawHandles for each object that passes
// the tests. An empty region draws nothing.
void GraphicDrawHandles(GfxContext* ctx, GraphicRecord* g, std::span<const GfxRect> region) {
    if (!ctx || !g || g->selCount <= 0 || !g->objects) return;
    GfxSaveGState(ctx);
    GfxSetShouldAntialias(ctx, false);
    // Handle boxes have whole coordinates; the half-unit shift puts their border lines on the
    // middle of a unit instead of on the boundary between two.
    GfxTranslateCTM(ctx, 0.5, 0.5);
    GfxSetLineJoin(ctx, GfxLineJoin::Miter);
    GfxSetStrokeColor(ctx, kHandleStroke);
    AffineMatrix m = HandleMatrix(g);
    int32_t n = ObjIndexCount(g);
    // Object indexes are 1-based, so the loop includes n.
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusSelected) || !ObjIsEditable(g, e)) continue;
        // The bounds are mapped by scale and offset alone, which holds because the matrix takes
        // one box to another without rotation. The margin of 4 covers the 3 units a handle reaches
        // beyond its point, plus its border. With m.a = 2, m.tx = 10, left 5 and right 25, the box
        // runs from 16 to 64.
        GfxRect r{m.tx + m.a * e->left - 4.0, m.ty + m.d * e->top - 4.0, (e->right - e->left) * double(m.a) + 8,
                  (e->bottom - e->top) * double(m.d) + 8};
        bool meets = false;
        for (const GfxRect& u : region)
            meets = meets || (r.x < u.x + u.w && u.x < r.x + r.w && r.y < u.y + u.h && u.y < r.y + r.h);
        if (meets) ObjDrawHandles(ctx, g, e, m);
    }
    GfxSetShouldAntialias(ctx, true);
    GfxRestoreGState(ctx);
}
