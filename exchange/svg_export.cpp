// SVG export frame: the document of one page (declaration, root with the sheet's own attributes, definition groups
// of the drawing streams, the objects in index order), the walk that hands every item of an object or a stream to
// its writer, the references and markers of placed symbols, and the files of one page or a range of pages.
#include "exchange/svg_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/attribute_items.h"
#include "core/dates.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "fileformats/key_names.h"
#include "fileformats/page_loading.h"
#include "fileformats/page_read_ahead.h"
#include "fileformats/pdf_export.h"
#include "platform/files.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/render_state.h"

namespace {

// These tags go out as the type of the desk elements. kDeskConnection is also compared with an
// object's block tag in WriteMainItem, where it selects the writer for connection fields.
constexpr uint32_t kDeskBegin = FourCC("sBeg");
constexpr uint32_t kDeskConnection = FourCC("sAns");
constexpr uint32_t kDeskPoint = FourCC("sPnt");
constexpr uint32_t kDeskEnd = FourCC("sEnd");

void WriteReference(SVGBuffer& out, uint32_t index) {
    // The name must match the id that SVGWriteStreamGroup and SVGWriteEmptyDef give the group of
    // the same extension index: index 3 is "#ext_3" here and "ext_3" there.
    SVGWriteAttribute(out, "xlink:href=", "#ext_" + std::to_string(index));
}

void WriteKindName(SVGBuffer& out, uint32_t symKind) {
    ShortString name = SymKindGetName(symKind);
    SVGWriteKind(out, ShortStringView(name));
}

// The sheet's frame: the page's own, else the frame of its paper format, else the sheet.
FloatRect FrameRect(const GraphicRecord* g, const FloatRect& sheet) {
    FloatRect frame = g->draw;
    if (frame.w <= 0 || frame.h <= 0) {
        FloatRect paper{};
        PaperGetFrame(paper, frame, uint16_t(g->pageFormat));
        // The result is tested again because the paper format may yield no usable frame either;
        // the sheet is the last resort, which makes the border in SVGWriteRoot zero.
        if (frame.w <= 0 || frame.h <= 0) frame = sheet;
    }
    return frame;
}

void SVGWriteObject(SVGWriter& w, GraphicRecord* g, ObjectEntry* entry);

} // namespace

// ---- Code tables

std::string_view SVGFormatName(int32_t pageFormat) {
    static constexpr std::string_view kNames[] = {"A4", "A3", "A2", "A1", "A0"};
    // Only the low three bits name the format, so higher bits do not matter: 0 to 4 pick A4 to A0,
    // and 5 to 7 give "own".
    int32_t code = pageFormat & 7;
    return code <= 4 ? kNames[code] : "own";
}

ShortString SVGFieldName(uint32_t code) {
    // Bits 4 to 7 choose the group and bits 0 to 3 the item; the date items also take a pattern
    // number from bits 8 to 15. Code 0x14 becomes "Pro_4" and 0x30 becomes "Pge_cnt". A code of
    // any other group gives an empty name.
    uint32_t group = code & 0xF0, item = code & 0xF;
    std::string name;
    if (group == 0x10) {
        name = "Pro_" + std::to_string(code & 7);
    } else if (group == 0x20) {
        static constexpr const char* kItems[16] = {"num", "idx", "vis", "0",   "tit_0", "tit_1", "tit_2", "tit_3",
                                                   "0",   "0",   "anl", "ort", "cre_",  "mod_",  "0",     "fmt"};
        name = std::string("Pge_") + kItems[item];
        if (item == 12 || item == 13) {
            uint32_t pattern = (code >> 8) & 0xFF;
            // A pattern number beyond the table adds nothing, so the name stays at "Pge_cre_" or
            // "Pge_mod_".
            if (pattern < uint32_t(kDateFormatCount)) name += ShortStringView(DateFormatTable[pattern]);
        }
    } else if (group == 0x30) {
        static constexpr const char* kItems[16] = {"cnt",  "prv",  "nxt",  "fst", "lst", "0", "0", "0",
                                                   "path", "file", "link", "0",   "0",   "0", "0", "0"};
        name = std::string("Pge_") + kItems[item];
    } else if (group == 0x80) {
        name = item == 9 ? "Mod_tx1" : "Mod_all";
    }
    return ShortStringFrom(name);
}

// ---- The document

void SVGWriteDeclaration(SVGBuffer& out) {
    out += "<?xml ";
    SVGWriteAttribute(out, "version=", "1.0");
    SVGWriteAttribute(out, "encoding=", "UTF-8");
    SVGAppendLine(out, "?>");
}

void SVGWriteRoot(SVGWriter& w, GraphicRecord* g) {
    SVGBuffer& out = w.out;
    FloatRect sheet = PageSheetRect(g);
    FloatRect frame = FrameRect(g, sheet);
    out += "<svg ";
    SVGWriteAttribute(out, "xmlns=", "http://www.w3.org/2000/svg");
    SVGWriteAttribute(out, "xmlns:xlink=", "http://www.w3.org/1999/xlink");
    SVGWriteAttribute(out, "version=", "1.2");
    SVGWriteAttribute(out, "baseProfile=", "tiny");
    // Document units are quarter millimetres: 40 of them make a centimetre.
    SVGWriteAttribute(out, "width=", std::string(ShortStringView(SVGFormatNumber(sheet.w / 40))) + "cm");
    SVGWriteAttribute(out, "height=", std::string(ShortStringView(SVGFormatNumber(sheet.h / 40))) + "cm");
    SVGWriteAttribute4(out, "viewBox=", sheet.x, sheet.y, sheet.w, sheet.h);
    SVGWriteAttribute(out, "format=", SVGFormatName(g->pageFormat));
    // The border is half of what the sheet has over the frame, which takes the frame as centred: a
    // sheet 840 wide with a frame of 800 gives 20 on each side.
    SVGWriteAttribute2(out, "border=", (sheet.w - frame.w) / 2, (sheet.h - frame.h) / 2);
    SVGWriteAttribute(out, "page=", std::to_string(g->pageNumber));
    SVGWriteAttribute(out, "unit=", "pt");
    SVGWriteAttributeNumber(out, "grid=", g->grid);
    SVGWriteAttribute4(out, "plan=", g->pfad.x, g->pfad.y, g->pfad.w, g->pfad.h);
    SVGAppendLine(out, ">");
    SVGWriteComment(out, "Created with Orvanta (https://orvanta.example.org)");
}

// A drawing stream of the extension store as the group its uses refer to.
void SVGWriteStreamDef(SVGWriter& w, const uint8_t* stream, size_t size, int32_t index) {
    SVGWriteStreamGroup(w, stream, size, index);
}

void SVGWriteDefs(SVGWriter& w, RecordArray* extensions) {
    SVGAppendLine(w.out, "<defs>");
    int32_t n = extensions ? GraphicExtCount(extensions) : 0;
    // Extension indices start at 1, and the same number becomes the id, so skipped records leave
    // gaps in the numbering and must not shift the others.
    for (int32_t i = 1; i <= n; ++i) {
        ExtensionHead* head = GraphicExtRecord(extensions, i);
        if (!head || head->type == 0 || head->uses == 0) continue;
        int32_t size = GraphicExtDataSize(extensions, i);
        // The size test guards the header copy in SVGWriteStreamGroup, which reads a whole header
        // without checking. Used records that are no stream, or are too short for one, still get
        // an empty group, so that references to them find an id.
        if (head->type == kExtStream && size >= kStreamHeaderSize)
            SVGWriteStreamDef(w, GraphicExtData(extensions, i), size_t(size), i);
        else
            SVGWriteEmptyDef(w, i);
    }
    SVGAppendLine(w.out, "</defs>");
}

void SVGWriteStreamGroup(SVGWriter& w, const uint8_t* stream, size_t size, int32_t index) {
    PenResetAttributes(1.0f, 0); // every run of the export starts with a black pen one unit wide
    SVGBuffer& out = w.out;
    StreamHeader header{};
    // The header is copied out instead of being read through a cast pointer, so the stream bytes
    // need no particular alignment.
    std::memcpy(&header, stream, sizeof header);
    float scale = StreamItemScale(stream, size, kStreamHeaderSize);
    out += "<g ";
    SVGWriteAttribute(out, "id=", "ext_" + std::to_string(index));
    WriteKindName(out, header.kind);
    SVGWriteAttribute4(out, "viewBox=", header.frame.x, header.frame.y, header.frame.w, header.frame.h);
    // The sign and the size of the scale are written apart: the sign selects unit 1 or 0, and the
    // reciprocal goes out with its sign. A scale of 0.5 gives unit 1 and 2, one of -0.5 gives unit
    // 0 and -2. Zero writes neither and avoids the division.
    if (scale != 0) {
        SVGWriteUnit(out, scale > 0 ? 1 : 0);
        SVGWriteScale(out, 1.0f / scale);
    }
    SVGAppendLine(out, ">");
    // The flag is global and is held only around the items of the definition. It must be cleared
    // before the page's own objects are written; the uses supply the colour through
    // WriteDrawingColor.
    SVGBlackIsCurrentColor = true;
    SVGWriteStreamItems(w, stream, size);
    SVGBlackIsCurrentColor = false;
    SVGAppendLine(out, "</g>");
}

void SVGWriteStreamItems(SVGWriter& w, const uint8_t* stream, size_t size) {
    SVGBuffer& out = w.out;
    size_t limit = StreamLimit(stream, size);
    // The walk ends at a next offset of 0, at an item with no span inside the limit, or at the end
    // code. The span is checked before the code is loaded, so nothing is read from an item that
    // runs over the limit.
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(stream, limit, at)) {
        if (StreamItemSpan(stream, limit, at) == 0) break;
        const uint8_t* item = stream + at;
        uint16_t code = LoadU16(item);
        if (code == kStmEnd) break;
        // Codes without bit 0x80 draw nothing: they change the pen for the items behind them, so
        // the items have to be taken in stream order.
        if (!(code & 0x80)) {
            StreamApplyAttribute(item, 0);
            continue;
        }
        if (!StreamItemFits(item)) continue;
        FloatRect r = ItemRect(item);
        switch (uint8_t(code)) {
        case kStmPoint: {
            FloatPoint p = ItemPointAt(item, 0);
            SVGWritePoint(out, p.x, p.y);
            break;
        }
        case kStmLine: {
            FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1);
            SVGWriteLine(out, a.x, a.y, b.x, b.y);
            break;
        }
        case kStmCurve: {
            FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1), c = ItemPointAt(item, 2);
            SVGWriteCurve(out, a.x, a.y, b.x, b.y, c.x, c.y);
            break;
        }
        case kStmRect:
            SVGWriteRect(out, r.x, r.y, r.w, r.h);
            break;
        case kStmRRect:
            SVGWriteRoundRect(out, r.x, r.y, r.w, r.h, ItemF32(item, 20));
            break;
        case kStmOval:
            // The sides are compared by magnitude, as a frame may have a negative width or height:
            // 20 by -20 is still a circle.
            if (std::fabs(r.w) == std::fabs(r.h))
                SVGWriteCircle(out, r.x, r.y, r.w, r.h);
            else
                SVGWriteEllipse(out, r.x, r.y, r.w, r.h);
            break;
        case kStmArc: {
            // The arc becomes points in the shared gPointBuffer, with the flag telling whether the
            // pen fills. The rotation is worked into the points about the frame's corner, and the
            // buffer has to be written out before the next shape overwrites it.
            PolyBufSetArc(r, ItemF32(item, 20), ItemF32(item, 24), (Pen.fillKind & 0xFF) != 0);
            if (Pen.rotation != 0) PolyBufRotate(r.x, r.y, Pen.rotation);
            SVGWritePolyline(out, gPointBuffer.points, gPointBuffer.count);
            break;
        }
        case kStmPoly: {
            std::vector<FloatPoint> points = ItemPoints(item);
            if (points.empty()) break;
            if (Pen.radius > 0) {
                PolyBufSetRoundedPolyline(points.data(), int32_t(points.size()), Pen.radius);
                SVGWritePolyline(out, gPointBuffer.points, gPointBuffer.count);
            } else {
                SVGWritePolyline(out, points.data(), int32_t(points.size()));
            }
            break;
        }
        case kStmPath: {
            std::vector<FloatPoint> points = ItemPoints(item);
            if (points.empty()) break;
            if (code & kStmCubic)
                SVGWriteCubicPath(out, points.data(), int32_t(points.size()));
            else
                SVGWriteQuadPath(out, points.data(), int32_t(points.size()));
            break;
        }
        case kStmComp: {
            // The item is drawn as a rectangle with a line of half a unit and fill kind 1. Width
            // and fill are put back afterwards because the pen carries over to the following
            // items, which expect the values set by the stream's attributes.
            float width = Pen.lineWidth;
            uint16_t fill = Pen.fillKind;
            Pen.lineWidth = 0.5f;
            Pen.fillKind = 1;
            SVGWriteRect(out, r.x, r.y, r.w, r.h);
            Pen.lineWidth = width;
            Pen.fillKind = fill;
            break;
        }
        case kStmText: {
            w.tag = 0;
            ShortString text = StreamItemText(item);
            SVGWriteTextAt(w, r.x, r.y, r.w, r.h, ShortStringView(text));
            break;
        }
        default:
            break; // embedded images and origin marks have no SVG form here
        }
    }
}

void SVGWriteEmptyDef(SVGWriter& w, int32_t index) {
    w.out += "<g ";
    SVGWriteAttribute(w.out, "id=", "ext_" + std::to_string(index));
    SVGAppendLine(w.out, ">");
    SVGAppendLine(w.out, "</g>");
}

void SVGWriteObjects(SVGWriter& w, GraphicRecord* g) {
    // The definitions leave the pen as their last stream set it, so it is reset before the first
    // object. Between objects only the rotation is reset, in SVGWriteObject.
    PenResetAttributes(1.0f, 0);
    // WritePlacedUse looks up the extensions through this record, so it has to be set before any
    // symbol or picture is written.
    w.record = g;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        SVGWriteObject(w, g, e);
    }
}

void SVGPageToData(SVGWriter& w, GraphicRecord* g) {
    // The writer is started afresh, so output, tag and reference point of an earlier page cannot
    // carry over when the same writer is used again.
    w = SVGWriter{};
    w.out.reserve(64 * 1024);
    // The export walks objects with the program's pen; the scope gives the pen and the render state back.
    RenderPassScope pass;
    // The styles and the text encoding are set after the scope is opened, since the scope gives
    // back the render state it found. A record with coding 0 is taken as UTF-8.
    RenderStyles = g->styles;
    RenderTextEncoding = g->coding ? TextEncoding(g->coding) : kTextEncodingUTF8;
    w.labelFlags = KenGetDisplayFlags(g->window);
    // Gradient numbers run through the whole document: a number used again inside one file would let a reference
    // find the other gradient of that number (the first in the file), painted in the wrong colours.
    SVGDefinitionCounter = 0;
    SVGWriteDeclaration(w.out);
    SVGWriteRoot(w, g);
    SVGWriteDefs(w, g->extensions);
    SVGWriteObjects(w, g);
    SVGAppendLine(w.out, "</svg>");
}

// ---- References and markers

// The colour the placed drawing's black parts take: the placing object's line colour.
static void WriteDrawingColor(SVGBuffer& out) {
    // Only the low 24 bits are tested, so black is left out whatever the top byte holds.
    if (Pen.lineColor & 0xFFFFFFu) SVGWriteAttribute(out, "color=", ShortStringView(SVGFormatColor(Pen.lineColor)));
}

// Finds the origin and scales that map the stream's bounds onto the frame. It returns false and
// leaves the placement untouched when the extension is missing, is no stream, or has bounds
// without width or height, which would be divided by.
bool SVGDrawingPlacement(const GraphicRecord* g, uint32_t extension, const FloatRect& frame, float angle,
                         SVGPlacement& placement) {
    if (!g || !g->extensions) return false;
    ExtensionHead* record = GraphicExtRecord(g->extensions, int32_t(extension));
    if (!record || record->type != kExtStream) return false;
    FloatRect b = GraphicExtStreamBounds(g->extensions, int32_t(extension));
    if (b.w == 0 || b.h == 0) return false;
    // As the page draws it: the bounds scaled onto the frame, then turned about the frame's corner.
    double sx = double(frame.w) / b.w, sy = double(frame.h) / b.h;
    // Scales that miss 1 only by rounding are set to exactly 1, because WritePlacedUse compares
    // them with 1 to decide whether a transform is needed.
    if (std::fabs(sx - 1) < 1e-5) sx = 1;
    if (std::fabs(sy - 1) < 1e-5) sy = 1;
    double r = double(angle) * 0.017453292519943, co = std::cos(r), si = std::sin(r);
    if (angle == 0) co = 1, si = 0;
    double bx = sx * b.x, by = sy * b.y;
    // The origin is the frame's corner less the scaled and turned corner of the bounds. Bounds
    // (10, 20, 100, 50) on a frame (200, 300, 200, 50) without rotation give scales 2 and 1 and
    // the origin (180, 280).
    placement.origin = {float(frame.x - (co * bx - si * by)), float(frame.y - (si * bx + co * by))};
    placement.sx = float(sx);
    placement.sy = float(sy);
    return true;
}

namespace {

// A use of a drawing placed at the point (rotation transform and x, y): where the page draws the drawing differs
// from that point, at the place and size the page draws it.
void WritePlacedUse(SVGWriter& w, const uint8_t* item, FloatPoint at, const FloatRect& frame) {
    SVGBuffer& out = w.out;
    SVGPlacement placed;
    bool transformed = false;
    // Offset 28 of the item holds the extension index, the same one the callers write as the
    // reference. When no placement can be worked out, the use stays at the given point with the
    // pen's rotation.
    if (SVGDrawingPlacement(w.record, ItemU32(item, 28), frame, Pen.rotation, placed)) {
        bool scaled = placed.sx != 1 || placed.sy != 1;
        // A drawing whose origin the page keeps at the point is written by the point (exact, where the page file
        // keeps it); the page then draws it nowhere else.
        if (scaled || std::fabs(placed.origin.x - at.x) > 1e-3f || std::fabs(placed.origin.y - at.y) > 1e-3f)
            at = placed.origin;
        if (scaled) {
            // SVG applies the rightmost transform first, so the drawing is scaled, then turned,
            // then moved, the order SVGDrawingPlacement reckons with. The position is now in the
            // translation, so x and y are written as 0 to keep it from counting twice.
            std::string t = "translate(" + ShortStringToStd(SVGFormatNumber(at.x)) + " " +
                            ShortStringToStd(SVGFormatNumber(at.y)) + ")";
            if (Pen.rotation != 0) t += " rotate(" + ShortStringToStd(SVGFormatNumber(Pen.rotation)) + ")";
            t += " scale(" + ShortStringToStd(SVGFormatNumber(placed.sx)) + " " +
                 ShortStringToStd(SVGFormatNumber(placed.sy)) + ")";
            SVGWriteAttribute(out, "transform=", t);
            at = {0, 0};
            transformed = true;
        }
    }
    if (!transformed) SVGWriteRotation(out, at, Pen.rotation);
    SVGWriteAttributeNumber(out, "x=", at.x);
    SVGWriteAttributeNumber(out, "y=", at.y);
}

} // namespace

namespace {

// The article type a placed main symbol carries: its reference's type in a project, else the key its item stores.
ShortString PlacedArticle(const uint8_t* item) {
    ShortString key;
    // Symbols without the main flag have no article, and the empty key makes SVGWriteSymbolUse
    // leave out the attribute.
    if (!(ItemU32(item, offsetof(SymbItem, kind)) & kSymMain)) return key;
    uint32_t ref = ItemU32(item, offsetof(SymbItem, symbol));
    // A reference that is in range and has a kind settles the matter: without a type the key stays
    // empty, and the key stored in the item is not consulted. That one counts only when the
    // reference is 0, out of range or without a kind.
    if (ref >= 1 && ref <= SymRefCount() && SymRefGetKind(ref) != 0) {
        if (uint32_t typ = SymRefGetTyp(ref)) TypGetField(key, typ, 0);
        return key;
    }
    // Only items of the longer form hold a key behind the SymbItem part, so the size is checked
    // before reading there.
    if (ItemSize(item) >= sizeof(SymbMainItem)) key = ItemShortString(item, sizeof(SymbItem));
    return key;
}

} // namespace

void SVGWriteSymbolUse(SVGWriter& w, const uint8_t* item, float x, float y) {
    SVGBuffer& out = w.out;
    out += "<use ";
    WriteReference(out, ItemU32(item, 28));
    // The symbol's point comes from the object's reference point, while the frame comes from the
    // item; WritePlacedUse weighs the one against the other.
    WritePlacedUse(w, item, {x, y}, ItemRect(item));
    WriteKindName(out, ItemU32(item, 20));
    // The article type goes with the symbol, so that the symbol read back takes it again.
    ShortString article = PlacedArticle(item);
    if (article.length > 0) SVGWriteAttributeEscaped(out, "article=", ShortStringView(article));
    WriteDrawingColor(out);
    SVGAppendLine(out, "/>");
}

void SVGWritePictureUse(SVGWriter& w, const uint8_t* item) {
    SVGBuffer& out = w.out;
    FloatRect r = ItemRect(item);
    out += "<use ";
    WriteReference(out, ItemU32(item, 28));
    // A picture has no reference point of its own, so the corner of its frame serves as the point.
    WritePlacedUse(w, item, {r.x, r.y}, r);
    SVGWriteAttributeNumber(out, "width=", r.w);
    SVGWriteAttributeNumber(out, "height=", r.h);
    WriteDrawingColor(out);
    SVGAppendLine(out, "/>");
}

// The desk element is closed at once and encloses nothing: the parts of the symbol follow as
// siblings, up to the end marker from SVGWriteDeskEnd. A reader has to pair the two by their order
// in the file.
void SVGWriteDeskBegin(SVGWriter& w, float x, float y, float width, float height) {
    SVGBuffer& out = w.out;
    out += "<desk ";
    SVGWriteType(out, kDeskBegin);
    FloatPoint at{x, y};
    SVGWriteRotation(out, at, Pen.rotation);
    SVGWriteAttributeNumber(out, "x=", at.x);
    SVGWriteAttributeNumber(out, "y=", at.y);
    SVGWriteAttributeNumber(out, "width=", width);
    SVGWriteAttributeNumber(out, "height=", height);
    out += ">";
    SVGAppendLine(out, "</desk>");
}

void SVGWriteDeskPoint(SVGWriter& w, float x, float y, uint32_t type) {
    SVGBuffer& out = w.out;
    out += "<desk ";
    SVGWriteType(out, type);
    SVGWriteAttributeNumber(out, "x=", x);
    SVGWriteAttributeNumber(out, "y=", y);
    out += ">";
    SVGAppendLine(out, "</desk>");
}

void SVGWriteDeskEnd(SVGWriter& w) {
    w.out += "<desk ";
    SVGWriteType(w.out, kDeskEnd);
    w.out += ">";
    SVGAppendLine(w.out, "</desk>");
}

namespace {

// The four-character tag of the object block at an offset.
uint32_t ObjGetTag(GraphicRecord* g, uint32_t offset) {
    return ObjBlockTag(g, offset);
}

void WriteMainItem(SVGWriter& w, GraphicRecord* g, ObjectEntry* entry, uint8_t* block, uint8_t* item) {
    SVGBuffer& out = w.out;
    uint8_t kind = uint8_t(ItemCode(item));
    // The block's tag is handed on through w.tag to the field and text writers; it describes the
    // whole object, not the single item.
    uint32_t blockTag = ObjGetTag(g, entry->offset);
    if (KindIsLabelField(kind)) {
        if (!SymFieldIsShown(g, item)) return;
        w.tag = blockTag;
        // A connection's field is placed by the reference point that an earlier kItemAnsRefPt item
        // of the block stored in w.reference.
        if (blockTag == kDeskConnection)
            SVGWriteConnectionField(w, item, w.reference.x, w.reference.y);
        else
            SVGWriteLabelField(w, item, entry->status);
        return;
    }
    FloatRect r = ItemRect(item);
    switch (kind) {
    case kKindBegSymbol:
        SVGWriteDeskBegin(w, r.x, r.y, r.w, r.h);
        break;
    case kKindPnt: {
        FloatPoint p = ItemPointAt(item, 0);
        SVGWritePoint(out, p.x, p.y);
        break;
    }
    case kKindLine:
        SVGWriteLineObject(w, item);
        break;
    case kKindCrve:
        SVGWriteCurveObject(w, item);
        break;
    case kKindRect:
        SVGWriteRect(out, r.x, r.y, r.w, r.h);
        break;
    case kKindRRct:
        SVGWriteRoundRect(out, r.x, r.y, r.w, r.h, ItemF32(item, 20));
        break;
    case kKindOval:
        SVGWriteOvalObject(w, item);
        break;
    case kKindArc:
        SVGWriteArcObject(w, item);
        break;
    case kKindPoly:
    case kKindFree:
        SVGWritePolyObject(w, item);
        break;
    case kKindPath:
        SVGWritePathObject(w, item);
        break;
    case kKindForm:
        SVGWriteFormObject(w, item);
        break;
    case kKindPict:
        SVGWritePictureUse(w, item);
        break;
    case kKindText:
        w.tag = blockTag;
        SVGWriteTextObject(w, item, entry->status);
        break;
    case kKindSymb:
        // The reference item has to come before the symbol in the block: w.reference is not reset
        // per object and would otherwise still hold the point of an earlier one.
        SVGWriteSymbolUse(w, item, w.reference.x, w.reference.y);
        break;
    case kKindWork:
        SVGWriteRailUse(w, block, item, w.reference.x, w.reference.y);
        break;
    case kKindList:
        SVGWriteListObject(w, block, item);
        break;
    case kKindFeld:
        w.tag = blockTag;
        SVGWriteFieldObject(w, item, entry->status);
        break;
    case kKindLogo:
        Pen.rotation = 0;
        break;
    default:
        break; // group marks, memos and the parts of rails write nothing of their own
    }
}

// Walks one object's items in stored order. Attribute items set up the pen and reference items the
// point, and the main items behind them are written with what has been gathered so far, so the
// order must be kept.
void SVGWriteObject(SVGWriter& w, GraphicRecord* g, ObjectEntry* entry) {
    Pen.rotation = 0;
    w.tag = 0;
    uint8_t* block = ObjGetBlock(g, entry->offset);
    if (!block) return;
    for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemEnd) break;
        // Items that are not main either set the reference point, write a marker, or go to the
        // pen. The symbol's reference point is only remembered; the connection points are also
        // written as desk elements of their own.
        if (!ItemIsMain(code)) {
            switch (code) {
            case kItemSymRefPt:
                w.reference = ItemPointAt(item, 0);
                break;
            case kItemAnsRefPt:
                w.reference = ItemPointAt(item, 0);
                SVGWriteDeskPoint(w, w.reference.x, w.reference.y, kDeskConnection);
                break;
            case kItemSymbolEnd:
                SVGWriteDeskEnd(w);
                break;
            case kItemAnsPnt:
                w.reference = ItemPointAt(item, 0);
                SVGWriteDeskPoint(w, w.reference.x, w.reference.y, kDeskPoint);
                break;
            default:
                PenApplyAttribute(item);
                break;
            }
            continue;
        }
        if (!ItemFits(item)) continue; // a damaged item is left out
        WriteMainItem(w, g, entry, block, item);
    }
}

} // namespace

// ---- Files

OSStatusCode SVGExportPageToFile(const std::string& path, GraphicRecord* g) {
    if (!g) return kStatusSilent;
    SVGWriter w;
    SVGPageToData(w, g);
    return FilesWriteAtomic(path, w.out) == 0 ? kStatusOK : kStatusCannotCreate;
}

OSStatusCode SVGExportPageToFolder(const std::string& folder, GraphicRecord* g) {
    if (!g) return kStatusSilent;
    std::string name = std::to_string(g->pageNumber) + ".svg";
    return SVGExportPageToFile((std::filesystem::path(folder) / name).string(), g);
}

OSStatusCode SVGExportPages(const std::string& path, int32_t first, int32_t last, int32_t* files, void (*step)()) {
    if (files) *files = 0;
    // The map is rebuilt before it is counted, since the count decides between one file and a
    // folder.
    PgeMapRebuild();
    // The range is cut to the slots of the page map, so the loop below cannot ask for a page
    // outside it. A range that is empty after this, or holds no page, returns OK with no file
    // written.
    first = std::max(first, 1);
    last = std::min(last, kPageMapSlots - 1);
    uint32_t used = first <= last ? PgeMapCountRange(first, last) : 0;
    if (used == 0) return kStatusOK;
    // With a single page the path is the file itself; from two pages on it is a folder that gets
    // one numbered file per page, such as 12.svg.
    bool folder = used >= 2;
    if (folder) {
        // A new folder only: the pages are never mixed into a folder that holds something already.
        std::error_code error;
        // An existing path of any sort, a failed creation and a reported error all end here,
        // before any page is loaded.
        if (std::filesystem::exists(path, error) || !std::filesystem::create_directory(path, error) || error)
            return kStatusFolderNotMade;
    }
    PageReadAhead ahead(PageReadAheadNumbered(first, last));
    for (int32_t n = first; n <= last; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        // A page that fails to load ends the export. Files written before it stay, and *files
        // tells how many there are.
        if (OSStatusCode status = DocLoadPage(index)) return status;
        GraphicRecord* g = PgeGetView(index);
        // A page without a drawing counts as written.
        OSStatusCode status = !g ? kStatusOK : folder ? SVGExportPageToFolder(path, g) : SVGExportPageToFile(path, g);
        // The view is released before the status is looked at, so a failed write does not leave
        // the page loaded.
        PgeDisposeViewIfIdle(index);
        if (status != kStatusOK) return status;
        // Pages without a drawing are passed over in the count, but step is still called for them,
        // so progress follows the pages and not the files.
        if (files && g) ++*files;
        if (step) step();
        if (!folder) break;
    }
    return kStatusOK;
}
