/*
 * Draws one stored item at a time through the graphics context, taking colours, text style,
 * rotation and scale from the shared Pen and asking DrawMode what to show. The text drawers first
 * fetch a string and its frame, work the frame out again when the entry is flagged for relayout,
 * and then hand both to a common routine that saves the state, turns, places and draws the text
 * and restores the state. PDF links are added after the text they belong to. The table drawer
 * copies its head and columns out of the item, draws lines, titles and rows in that order, and
 * puts the pen's text style back at the end, because each column overwrites it.
 */
#include "render/composite_drawing.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "core/data_buffer.h"
#include "core/draw_feedback.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "core/project.h"
#include "platform/locale.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/line_styles.h"
#include "render/list_table.h"
#include "render/pdf_links.h"
#include "render/rail_editing.h"
#include "render/rail_object.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/slot_symbols.h"
#include "render/stream_drawing.h"
#include "render/text_box.h"
#include "render/text_drawing.h"

namespace {

FloatRect FrameOf(const uint8_t* item) {
    return ItemRect(item);
}

// A pen without a positive scale counts as 1, so callers can divide by the result.
float Scale() {
    return Pen.drawingScale > 0 ? Pen.drawingScale : 1.0f;
}

// The limit is compared with the pen's own text size; the drawing scale plays no part, so zooming
// in does not bring such text back.
bool HiddenSmallText() {
    return (DrawMode & kModeHideSmallText) && Pen.textSize <= 11;
}

// The frame's corner goes into the transform and the text is then laid out from 0, 0. A negative
// width or height is passed on as a factor of -1 for that axis.
void DrawUTF8InFrame(GfxContext* ctx, const FloatRect& f, const std::string& utf8) {
    DrawConcatTextFlip(ctx, f.x, f.y, f.w < 0 ? -1 : 1, f.h < 0 ? -1 : 1);
    // The comparison is exact and ignores the sign: with text size 12, heights 12 and -12 are
    // drawn as a single line, while 12.5 goes through the box layout.
    if (std::fabs(f.h) == Pen.textSize)
        TextDrawSingle(ctx, 0, 0, f.w, f.h, utf8);
    else
        TextDrawBox(ctx, 0, 0, f.w, f.h, utf8);
}

// Leaves a saved graphics state open, so the caller must end with GfxRestoreGState on each path.
// The turn is about the frame's corner and comes before the editing-aid frame, which therefore
// turns with the text. Its line width is divided by the scale: at scale 4 it is 0.25 units, one
// unit after scaling.
void BeginText(GfxContext* ctx, const FloatRect& f) {
    GfxSaveGState(ctx);
    if (Pen.rotation != 0) DrawConcatRotation(ctx, f.x, f.y, Pen.rotation);
    if (DrawMode & kModeEditAids) DrawTextFrame(ctx, f, 1 / Scale());
}

// Adds a link only in output mode and for an entry with the link flag. The text is cut to 255
// bytes, the most a short string's length byte can count.
void URLLinkOfText(GfxContext* ctx, ObjectEntry* entry, const FloatRect& f, std::string_view text) {
    if (!(DrawMode & kModeOutput) || !(entry->status & kFlagLink)) return;
    PdfAddURLLink(ctx, f, ShortStringFrom(text.substr(0, 255)));
}

} // namespace

// ---- The drawers the renderer's table names ----

void DrawTextItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    // A text whose pen names no font or size is laid out and drawn in the default text style.
    PenTextStyleDefaultsScope style;
    const uint8_t* bytes = ItemTextBytes(item);
    int32_t length = ItemTextLength(item);
    FloatRect f = FrameOf(item);
    // The new frame is worked out into the local f and used for this drawing; this path returns
    // before the link is added.
    if (entry->status & kStatusRelayout) {
        TextGetFrame(item, f, bytes, length, 0);
        DrawCountedText(ctx, f, bytes, length);
        return;
    }
    DrawCountedText(ctx, f, bytes, length);
    URLLinkOfText(ctx, entry, f, std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)));
}

void DrawFieldItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    // A field whose pen names no font or size is laid out and drawn in the default text style.
    PenTextStyleDefaultsScope style;
    ShortString text;
    // The returned kind travels on as the flags of DrawLabelText, where it decides whether the
    // text is offered for translation.
    int32_t kind = FieldGetText(g, text, item, DrawMode);
    FloatRect f = FrameOf(item);
    if (entry->status & kStatusRelayout) {
        TextGetFrame(item, f, reinterpret_cast<const uint8_t*>(text.text), text.length, 0);
        DrawLabelText(ctx, f, text, kind);
        return;
    }
    DrawLabelText(ctx, f, text, kind);
    // The owner is raised to at least 0 before the cast, since a negative one would turn into a
    // huge unsigned page number.
    if (DrawMode & kModePdfLinks)
        PdfAddPageFieldLink(ctx, f, ItemU16(item, offsetof(TextItemHead, fieldCode)), uint32_t(std::max(g->owner, 0)));
    URLLinkOfText(ctx, entry, f, ShortStringView(text));
}

void DrawSymFieldItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    // A label whose pen names no font or size is laid out and drawn in the default text style.
    PenTextStyleDefaultsScope style;
    ShortString text;
    FloatRect f = FrameOf(item);
    bool relayout = entry->status & kStatusRelayout;
    // On a canvas record the label shows its canvas text instead of the project's, gets no links
    // and is left out of output. This branch comes before the SymFieldIsShown test, so that test
    // does not hide labels there.
    if (g->kind & kGraphicCanvas) {
        if (DrawMode & kModeOutput) return;
        int32_t kind = SymFieldGetCanvasText(g, item, text);
        if (relayout) SymFieldGetStoredFrame(g, item, f, 0);
        DrawLabelText(ctx, f, text, kind);
        return;
    }
    if (!SymFieldIsShown(g, item)) return;
    int32_t kind = SymFieldGetDisplayText(g, text, item);
    // Relayout overwrites f, so the stored frame is kept aside: the field link covers the frame
    // the text was drawn in, the URL link the stored one.
    FloatRect stored = f;
    if (relayout) SymFieldGetFrame(g, item, f, 0);
    DrawLabelText(ctx, f, text, kind);
    if (DrawMode & kModePdfLinks)
        PdfAddFieldLink(ctx, f, uint8_t(ItemCode(item)), ItemU32(item, offsetof(FieldItemHead, reference)), text);
    URLLinkOfText(ctx, entry, stored, ShortStringView(text));
}

void DrawMemoItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    if (!(DrawMode & kModeMemos)) return;
    // Bubble and text stay upright whatever rotation the object carries. The pen is left at 0 and
    // not put back here.
    Pen.rotation = 0;
    FloatRect f = FrameOf(item);
    // The low four bits choose the side of the tail; values other than 1 to 4 give a bubble
    // without one.
    DrawMemoBubble(ctx, f, ItemU16(item, offsetof(TextItemHead, fieldCode)) & 0xF);
    // The text keeps 4 units from each edge: a bubble of 100 by 40 leaves 92 by 32. Relayout below
    // changes this inner frame only, as the bubble has already been drawn from the stored one.
    FloatRect t{f.x + 4, f.y + 4, f.w - 8, f.h - 8};
    if (entry->status & kStatusRelayout) MemoGetFrame(item, t, 0);
    DrawCountedText(ctx, t, ItemTextBytes(item), ItemTextLength(item));
}

void DrawLogoItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    FloatRect f = FrameOf(item);
    // Drawn ahead of the checks below, so the frame also appears for a logo that turns out to have
    // no drawing.
    if (DrawMode & kModeEditAids) DrawLogoFrame(ctx, f, 1 / Scale());
    LogoItem logo{};
    if (!ItemLoad(item, logo) || (logo.sign & 0xFFFF) == 0) return;
    // The logo's drawing as the project keeps it. Symbols of the open library are not read here: a logo whose
    // drawing the project does not hold shows only its editing-aid frame.
    if (!pro.extensions) return;
    auto index = int32_t(logo.index);
    const uint8_t* data = GraphicExtData(pro.extensions, index);
    int32_t n = GraphicExtDataSize(pro.extensions, index);
    // The header is copied out next, so data shorter than a header must stop here.
    if (!data || n < kStreamHeaderSize) return;
    StreamHeader head;
    std::memcpy(&head, data, sizeof head);
    StreamFitFrame(f, head.frame.w, head.frame.h);
    // A damaged logo draws its items up to the damage; a redraw has no one to tell.
    static_cast<void>(StreamDrawData(ctx, data, size_t(n), f, 0));
}

// A rail object (WorkDrawElement): the element's symbol picture first, then its rails and devices.
void DrawWorkItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    // Drawing the picture can change the pen, so the text style and rotation are saved before it
    // and put back for WorkDraw. Other pen attributes are not restored here.
    float rotation = Pen.rotation;
    TextAttributes text;
    PenGetTextStyle(text);
    GraphicDrawExtStream(ctx, g, item, Pen.lineColor);
    PenSetTextStyle(text);
    Pen.rotation = rotation;
    // The two modes differ in the single bit 0x100000, which is set for a selected entry.
    uint32_t mode = (entry->status & kStatusSelected) ? 0x1F0000 : 0x0F0000;
    WorkDraw(ctx, g, entry->offset, const_cast<uint8_t*>(item), mode);
}

// Rounds the frame to whole units and, above scale 1, shifts it by half a scaled pixel so that
// thin lines fall on pixels. At scale 4 the shift is 0.125, so x = 10.3 becomes 10.125.
static FloatRect CanvasMarkFrame(const uint8_t* item) {
    FloatRect f = FrameOf(item);
    f = {std::rint(f.x), std::rint(f.y), std::rint(f.w), std::rint(f.h)};
    if (Pen.drawingScale > 1) {
        f.x += 0.5f / Pen.drawingScale;
        f.y += 0.5f / Pen.drawingScale;
    }
    return f;
}

void DrawRailItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    FloatRect f = CanvasMarkFrame(item);
    DrawRailMark(ctx, f.x, f.y, f.w, f.h, ItemU32(item, offsetof(RailItem, type)), Pen.fillColor);
    RailDrawNumber(ctx, item);
}

void DrawCondItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    FloatRect f = CanvasMarkFrame(item);
    DrawConductorMark(ctx, f.x, f.y, f.w, f.h, Pen.fillColor);
}

namespace {

// What CellText needs to find a cell. It passes through an untyped pointer and lives on the stack
// of ObjListDrawRows for one column, so the pointer must not be kept beyond that call.
struct CellSource {
    const uint8_t* item;
    uint32_t code;
};

// Callback for DrawTableColumnText. It returns true for each row, so an empty cell comes back as
// an empty string and not as the end of the column; the list's return value becomes the cell's
// flags.
bool CellText(void* info, int32_t row, std::string& bytes, uint32_t& flags) {
    auto* source = static_cast<CellSource*>(info);
    ShortString s;
    flags = uint32_t(ListGetCellText(s, source->item, row, source->code));
    bytes.assign(s.text, size_t(s.length));
    return true;
}

// Overwrites five text fields of the shared pen and restores none of them; ObjListDraw saves the
// style before and sets it again after the whole table.
void ColumnTextStyle(const ColumnItemHead& c, bool title) {
    Pen.font = title ? c.titleFont : c.cellFont;
    Pen.face = title ? c.titleFace : c.cellFace;
    Pen.textSize = title ? c.titleSize : c.cellSize;
    Pen.justification = title ? c.titleJust : c.cellJust;
    Pen.textColor = title ? c.titleColor : c.cellColor;
}

} // namespace

void DrawTextFrame(GfxContext* ctx, const FloatRect& frame, float width) {
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 0.5, 1);
    GfxSetLineWidth(ctx, width);
    FloatRect f = frame;
    // A thin line is moved inwards by half its width so that its outer edge lies on the frame:
    // width 0.25 shifts it by 0.125. Lines of width 1 or more stay centred on the frame.
    if (width < 1) {
        f.x += width / 2;
        f.y += width / 2;
    }
    GfxStrokeRect(ctx, {f.x, f.y, f.w, f.h});
    GfxRestoreGState(ctx);
}

void DrawLogoFrame(GfxContext* ctx, const FloatRect& frame, float width) {
    GfxSaveGState(ctx);
    FloatRect f = frame;
    if (width < 1) {
        f.x += 0.5f;
        f.y += 0.5f;
    }
    // The turn comes after the shift, so the pivot is the shifted corner.
    if (Pen.rotation != 0) DrawConcatRotation(ctx, f.x, f.y, Pen.rotation);
    GfxSetGrayStrokeColor(ctx, 0.5, 1);
    GfxSetLineWidth(ctx, width);
    GfxBeginPath(ctx);
    // The rectangle and both diagonals share one path, so a single stroke draws them.
    GfxAddRect(ctx, {f.x, f.y, f.w, f.h});
    GfxMoveToPoint(ctx, f.x, f.y);
    GfxAddLineToPoint(ctx, f.x + f.w, f.y + f.h);
    GfxMoveToPoint(ctx, f.x + f.w, f.y);
    GfxAddLineToPoint(ctx, f.x, f.y + f.h);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void DrawMemoBubble(GfxContext* ctx, const FloatRect& r, int32_t side) {
    GfxSaveGState(ctx);
    float rgb[3];
    ColorToRGB(rgb, Pen.fillColor);
    GfxSetFillColor(ctx, {rgb[0], rgb[1], rgb[2], 1.0});
    float s = Scale();
    // Set inside the saved state, so the restore at the end also takes the shadow off for whatever
    // is drawn next.
    DrawSetShadow(ctx, 6.0f * s, 6.0f * s, 2.0f * s); // down and to the right of the bubble
    double x = r.x, y = r.y, w = r.w, h = r.h;
    GfxBeginPath(ctx);
    // The outline starts in the middle of the top edge, which gives each of the four corner arcs,
    // radius 4, a straight run on both sides.
    GfxMoveToPoint(ctx, x + w / 2, y);
    GfxAddArcToPoint(ctx, x + w, y, x + w, y + h, 4);
    GfxAddArcToPoint(ctx, x + w, y + h, x, y + h, 4);
    GfxAddArcToPoint(ctx, x, y + h, x, y, 4);
    GfxAddArcToPoint(ctx, x, y, x + w, y, 4);
    GfxAddLineToPoint(ctx, x + w / 2, y);
    // Adds the tail as a closed triangle of its own, with a base of 8 on the bubble's edge and its
    // tip 8 outside. For side 1 with y = 0 and h = 40 the base runs from y 16 to 24 and the tip is
    // at x - 8, 20. Tail and body are filled in one call, so they cast one common shadow.
    auto tail = [&](double ax, double ay, double bx, double by, double cx, double cy) {
        GfxMoveToPoint(ctx, ax, ay);
        GfxAddLineToPoint(ctx, bx, by);
        GfxAddLineToPoint(ctx, cx, cy);
        GfxClosePath(ctx);
    };
    switch (side) {
    case 1:
        tail(x, y + (h - 8) / 2, x - 8, y + h / 2, x, y + (h + 8) / 2);
        break;
    case 2:
        tail(x + (w - 8) / 2, y, x + w / 2, y - 8, x + (w + 8) / 2, y);
        break;
    case 3:
        tail(x + w, y + (h - 8) / 2, x + w + 8, y + h / 2, x + w, y + (h + 8) / 2);
        break;
    case 4:
        tail(x + (w - 8) / 2, y + h, x + w / 2, y + h + 8, x + (w + 8) / 2, y + h);
        break;
    default:
        break;
    }
    GfxClosePath(ctx);
    GfxFillPath(ctx);
    GfxRestoreGState(ctx);
}

void StreamFitFrame(FloatRect& frame, float bw, float bh) {
    float w = frame.w, h = frame.h, nw = bw, nh = bh;
    // A stream that fits both ways keeps its size: 40 by 20 in a frame of 100 by 100 moves the
    // corner by 30 and 40. A stream without a positive width and height is not scaled either,
    // which keeps the divisions below away from zero.
    if ((bw > w || bh > h) && bw > 0 && bh > 0) {
        // Compares the proportions by cross products. A stream of 200 by 100 in 100 by 100 gives
        // 20000 > 10000, so the width rules: the result is 100 by 50, moved down by 25.
        if (bw * h > bh * w) {
            nw = w;
            nh = bh * w / bw;
        } else {
            nw = bw * h / bh;
            nh = h;
        }
    }
    frame.x += (w - nw) / 2;
    frame.y += (h - nh) / 2;
    frame.w = nw;
    frame.h = nh;
}

void DrawCountedText(GfxContext* ctx, const FloatRect& frame, const uint8_t* bytes, int32_t length) {
    if (!ctx || HiddenSmallText()) return;
    BeginText(ctx, frame);
    std::string utf8;
    int32_t units = 0;
    // The unit count is asked for only when a translation is installed; it sizes the limit given
    // to it, twice the count but at least 256. If the bytes cannot be converted, just the
    // editing-aid frame from BeginText remains and the state is still restored.
    if (TextBytesToUTF8(bytes, length, utf8, RenderTranslate ? &units : nullptr)) {
        if (RenderTranslate) RenderTranslate(utf8, std::max(256, 2 * units));
        DrawUTF8InFrame(ctx, frame, utf8);
    }
    GfxRestoreGState(ctx);
}

void DrawLabelText(GfxContext* ctx, const FloatRect& frame, const ShortString& text, int32_t flags) {
    if (!ctx || HiddenSmallText()) return;
    BeginText(ctx, frame);
    std::string utf8;
    // An empty or undecodable string draws nothing itself, but BeginText has already run, so its
    // frame can still show and the restore below is still due.
    if (text.length > 0 && LocaleDecodeToUTF8(ShortStringView(text), RenderTextEncoding, utf8) && !utf8.empty()) {
        if ((flags & 2) && RenderTranslate) RenderTranslate(utf8, 256);
        DrawUTF8InFrame(ctx, frame, utf8);
    }
    GfxRestoreGState(ctx);
}

namespace {

// A line across the table at y.
void ObjListLineAcross(GfxContext* ctx, const ListItemHead& h, float y) {
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, h.frame.x, y);
    GfxAddLineToPoint(ctx, h.frame.x + h.frame.w, y);
    GfxStrokePath(ctx);
}

// The table's frame and the line under its header row (header is signed as the frame's height).
void ObjListDrawFrame(GfxContext* ctx, const ListItemHead& h, float header) {
    GfxStrokeRect(ctx, {h.frame.x, h.frame.y, h.frame.w, h.frame.h});
    ObjListLineAcross(ctx, h, h.frame.y + header);
}

// The grid (row and column lines, as the table's kind asks) and the header row's titles.
void ObjListDrawHeader(GfxContext* ctx, const ListItemHead& h, const std::vector<ColumnItemHead>& columns,
                       const std::vector<const uint8_t*>& titles, float header, float height, float inset) {
    // A zero row height must not enter the loop, because the offset would never reach the frame's
    // height.
    if ((h.kind & kListRowLines) && height != 0) {
        DrawSetLineWidth(ctx, 0.0625f);
        // Header, row height and frame height carry the same sign, hence the absolute values. With
        // a frame of 100, a header of 20 and rows of 20 the lines fall at 40, 60, 80 and 100, the
        // last one on the bottom edge. The line at 20 belongs to ObjListDrawFrame.
        for (float offset = header; std::fabs(h.frame.h) > std::fabs(offset);) {
            offset += height;
            ObjListLineAcross(ctx, h, h.frame.y + offset);
        }
    }
    if ((h.kind & kListColumnLines) && columns.size() >= 2) {
        // Sets the pen's width again, since the row lines may have left 0.0625 behind. Lines are
        // drawn between columns only, so three columns get two.
        DrawSetLineWidth(ctx, Pen.lineWidth);
        float x = h.frame.x;
        GfxBeginPath(ctx);
        for (size_t i = 0; i + 1 < columns.size(); ++i) {
            x += columns[i].width;
            GfxMoveToPoint(ctx, x, h.frame.y);
            GfxAddLineToPoint(ctx, x, h.frame.y + h.frame.h);
        }
        GfxStrokePath(ctx);
    }
    if (h.header > 0) {
        GfxSaveGState(ctx);
        DrawConcatTextFlip(ctx, h.frame.x + inset, h.frame.y, 1, 1);
        for (size_t i = 0; i < columns.size(); ++i) {
            float tw = columns[i].width - 2 * inset;
            // A title with less than 24 units of room is left out: with an inset of 2 a column of
            // 30 shows its title, one of 27 does not.
            if (tw >= 24) {
                ColumnTextStyle(columns[i], true);
                TextDrawFieldBox(ctx, 0, 0, tw, h.header, titles[i], columns[i].titleLength, columns[i].titleLines);
            }
            // Done for skipped titles too, otherwise the following ones would slide to the left.
            GfxTranslateCTM(ctx, columns[i].width, 0);
        }
        GfxRestoreGState(ctx);
    }
}

// The rows of a project page's table, column by column, from the project's lists.
void ObjListDrawRows(GfxContext* ctx, const uint8_t* item, const ListItemHead& h,
                     const std::vector<ColumnItemHead>& columns, float inset) {
    const bool terminals = EditionCurrent() == Edition::Zarvo;
    GfxSaveGState(ctx);
    // Rows start past the header in the direction the table grows: with y = 500 and a header of 20
    // that is 520, or 480 when the frame's height is negative.
    DrawConcatTextFlip(ctx, h.frame.x + inset, h.frame.h < 0 ? h.frame.y - h.header : h.frame.y + h.header, 1, 1);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnItemHead& c = columns[i];
        float tw = c.width - 2 * inset;
        // The mask drops bits 4 to 7, so 0x61E is handled like 0x60E. The full column code still
        // goes to the cell source.
        uint32_t kind = c.column & 0xF0F;
        // Only the fullest edition keeps terminals: elsewhere the slot-symbol and bridge columns of a terminal
        // strip stay empty, at their width.
        if (kind == 0x60E) {
            if (terminals) DrawSlotSymbolColumn(ctx, item, 0, 0, tw, h.height);
        } else if (kind == 0x60F) {
            if (terminals) DrawTableBridges(ctx, item, 0, 0, tw, h.height);
        } else {
            ColumnTextStyle(c, false);
            // The style has to be set first, because the test uses the cell's text size: a column
            // narrower than that size shows no text.
            if (tw >= Pen.textSize) {
                CellSource source{item, c.column};
                DrawTableColumnText(ctx, h.rows, 0, 0, tw, h.height, CellText, &source);
            }
        }
        GfxTranslateCTM(ctx, c.width, 0);
    }
    GfxRestoreGState(ctx);
}

} // namespace

void ObjListDraw(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    ListItemHead h{};
    if (!ctx || !g || !entry || !ItemLoad(item, h)) return;
    std::vector<ColumnItemHead> columns;
    std::vector<const uint8_t*> titles;
    for (uint8_t* c : ListColumns(g, entry->offset, const_cast<uint8_t*>(item))) {
        ColumnItemHead col{};
        ItemLoad(c, col);
        // The stored length is replaced by the one ItemCountedLength works out for this item, and
        // the header drawer relies on that. The title pointers collected here point into the item
        // itself, so the item must stay in place until drawing ends.
        col.titleLength = int16_t(ItemCountedLength(c, offsetof(ColumnItemHead, titleLength), sizeof(ColumnItemHead)));
        columns.push_back(col);
        titles.push_back(c + sizeof(ColumnItemHead));
    }
    TextAttributes saved;
    PenGetTextStyle(saved);
    GfxSaveGState(ctx);
    if (Pen.rotation != 0) DrawConcatRotation(ctx, h.frame.x, h.frame.y, Pen.rotation);
    float inset = TableCellInset(item);
    float header = h.header, height = h.height;
    if (h.kind & (kListFrame | kListColumnLines | kListRowLines)) {
        // The signed copies serve the grid lines, which must run in the frame's direction; h keeps
        // the plain values for titles and rows.
        if (h.frame.h < 0) {
            header = -header;
            height = -height;
        }
        DrawSetLineWidth(ctx, Pen.lineWidth);
        DrawSetStrokeColor(ctx, Pen.lineColor);
        if (h.kind & kListFrame) ObjListDrawFrame(ctx, h, header);
    }
    ObjListDrawHeader(ctx, h, columns, titles, header, height, inset);
    // Rows come from a project's tables; the smallest edition has none and shows a table's frame and header only.
    bool projectPage = (g->kind & kGraphicPage) && g->owner > 0 && EditionCurrent() != Edition::Fennik;
    if (projectPage) ObjListDrawRows(ctx, item, h, columns, inset);
    GfxRestoreGState(ctx);
    // GfxRestoreGState does not cover the shared pen, so the text style is set back separately.
    PenSetTextStyle(saved);
    // Added after the restore, outside the table's rotation.
    if (projectPage && (DrawMode & kModePdfLinks)) PdfAddTableLinks(ctx, g, entry->offset, const_cast<uint8_t*>(item));
}
