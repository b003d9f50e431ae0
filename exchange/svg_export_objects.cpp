// SVG export of the objects that need more than one shape writer: texts (one line, box texts broken into lines as
// the page breaks them, links, fields and label fields), lines, curves and arcs with arrowheads and dimension
// texts, polygons, paths and forms, list tables with their grid and cell texts, and mounting rails with their bars,
// articles and labels.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/length_format.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "core/point_buffer.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"
#include "core/text_encoding.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "exchange/svg_export.h"
#include "fileformats/key_names.h"
#include "render/cabinet_lists.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "render/rail_articles.h"
#include "render/rail_object.h"
#include "render/render_state.h"
#include "render/shape_drawing.h"
#include "render/slot_symbols.h"
#include "render/text_box.h"

namespace {

constexpr uint32_t kArrowDimension = 0x4000;
constexpr uint32_t kArrowOutside = 0x8000;
constexpr uint16_t kArrowCodeMask = 0xFFF;

float LineHeight() {
    return TextScale256(Pen.textSize, Pen.lineSpacing);
}

// The page's text bytes as UTF-8 (texts of older pages may be in another encoding).
std::string TextAsUTF8(const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0) return {};
    if (RenderTextEncoding == kTextEncodingUTF8)
        return std::string(reinterpret_cast<const char*>(bytes), size_t(length));
    DataBuffer* converted = DataConvertEncoding(bytes, size_t(length), RenderTextEncoding, kTextEncodingUTF8);
    if (!converted) return {};
    std::string text(reinterpret_cast<const char*>(DataBytes(converted)), DataLength(converted));
    ReleaseRef(converted);
    return text;
}

std::string ShortAsUTF8(const ShortString& s) {
    return TextAsUTF8(reinterpret_cast<const uint8_t*>(s.text), s.length);
}

void EndTag(SVGBuffer& out, std::string_view text) {
    out += '>';
    SVGWriteEscaped(out, text.data(), int32_t(text.size()));
    SVGAppendLine(out, "</text>");
}

// A line of a box without the line break the typesetter counts into it.
std::string_view WithoutBreak(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

// The opening attributes of a box text's element, with its first line; the element stays open.
void SVGWriteTextStart(SVGWriter& w, float x, float y, float width, float height, std::string_view first) {
    SVGBuffer& out = w.out;
    float J = SVGTextAlignOffset(width, first.data(), int32_t(first.size()));
    float B = TextBaselineOffset(Pen.textSize, LineHeight());
    SVGWriteAttributeNumber(out, "x=", x + J);
    SVGWriteAttributeNumber(out, "y=", y + B);
    SVGWriteAttributeNumber(out, "width=", width);
    SVGWriteAttributeNumber(out, "height=", height);
    SVGWriteType(out, w.tag);
    SVGWriteKind(out, w.kind);
    SVGWriteFont(out);
    SVGWriteTextAlign(out);
    SVGWriteLineIncrement(out);
    out += '>';
    SVGWriteEscaped(out, first.data(), int32_t(first.size()));
}

void SVGWriteTspan(SVGBuffer& out, float x, float y, std::string_view line) {
    out += "<tspan ";
    SVGWriteAttributeNumber(out, "x=", x);
    SVGWriteAttributeNumber(out, "y=", y);
    out += '>';
    SVGWriteEscaped(out, line.data(), int32_t(line.size()));
    SVGAppendLine(out, "</tspan>");
}

// Breaks the text into the lines the page shows and writes them; false when no typesetter could be made.
bool WriteBrokenLines(SVGWriter& w, float x, float y, float width, float height, std::string_view text) {
    (void)height;
    TextAttrString* string = TextCreateStyled(text, Pen.textSize, Pen.font, Pen.face, 0);
    TextTypesetter* typesetter = string ? TextTypesetterCreate(string) : nullptr;
    if (!typesetter) {
        if (string) TextAttrStringRelease(string);
        return false;
    }
    double flush = double(std::clamp<int16_t>(int16_t(Pen.justification), 0, 2)) / 2;
    double lineWidth = std::fabs(width);
    float LH = LineHeight(), Y = TextBaselineOffset(Pen.textSize, LH);
    size_t start = 0;
    bool first = true;
    // Every line is written, also those below the box: the page draws a box text unclipped, and a line left out
    // would be text lost from the file.
    while (start < text.size()) {
        size_t n = TextTypesetterSuggestLineBreak(typesetter, start, lineWidth);
        if (n == 0) break;
        {
            n = std::min(n, text.size() - start);
            std::string_view line = WithoutBreak(text.substr(start, n));
            if (first) {
                SVGWriteTextStart(w, x, y, width, height, line);
            } else {
                TextLine* l = TextTypesetterCreateLine(typesetter, start, n);
                float P = l ? float(TextLineGetPenOffsetForFlush(l, flush, lineWidth)) : 0.0f;
                if (l) TextLineRelease(l);
                SVGWriteTspan(w.out, x + P, y + Y, line);
            }
            first = false;
            start += n;
        }
        Y += LH;
    }
    if (first) SVGWriteTextStart(w, x, y, width, height, {});
    TextTypesetterRelease(typesetter);
    TextAttrStringRelease(string);
    return true;
}

// The fields of a contact image: a contact (its slot), its pins and its texts.
bool IsContactField(uint8_t code) {
    return code == 0xC6 || code == 0xCE || code == 0xCF;
}

} // namespace

// ---- Texts

void SVGWriteTextRun(SVGBuffer& out, float x, float y, std::string_view text) {
    out += "<text ";
    SVGWriteAttributeNumber(out, "x=", x);
    SVGWriteAttributeNumber(out, "y=", y);
    SVGWriteFont(out);
    EndTag(out, text);
}

void SVGWriteTextAt(SVGWriter& w, float x, float y, float width, float, std::string_view text) {
    SVGBuffer& out = w.out;
    out += "<text ";
    FloatPoint at{x, y};
    SVGWriteRotation(out, at, Pen.rotation);
    float J = SVGTextAlignOffset(width, text.data(), int32_t(text.size()));
    SVGWriteAttributeNumber(out, "x=", at.x + J);
    SVGWriteAttributeNumber(out, "y=", at.y + TextBaselineOffset(Pen.textSize, LineHeight()));
    SVGWriteFont(out);
    EndTag(out, text);
}

void SVGWriteTextAnchored(SVGWriter& w, float x, float y, float width, float height, std::string_view text, float rx,
                          float ry) {
    SVGBuffer& out = w.out;
    out += "<text ";
    FloatPoint at{x, y};
    SVGWriteRotation(out, at, Pen.rotation);
    float J = SVGTextAlignOffset(width, text.data(), int32_t(text.size()));
    SVGWriteAttributeNumber(out, "x=", at.x + J);
    SVGWriteAttributeNumber(out, "y=", at.y + TextBaselineOffset(Pen.textSize, LineHeight()));
    SVGWriteAttributeNumber(out, "width=", width);
    SVGWriteAttributeNumber(out, "height=", height);
    SVGWriteAttributeNumber(out, "rx=", rx);
    SVGWriteAttributeNumber(out, "ry=", ry);
    SVGWriteType(out, w.tag);
    SVGWriteFont(out);
    SVGWriteTextAlign(out);
    EndTag(out, text);
}

void SVGWriteTextBox(SVGWriter& w, float x, float y, float width, float height, std::string_view text) {
    if (text.empty()) return;
    SVGBuffer& out = w.out;
    out += "<text ";
    FloatPoint at{x, y};
    SVGWriteRotation(out, at, Pen.rotation);
    // A box one line high holds its text on one line, unless the text breaks lines itself.
    if (height <= LineHeight() && text.find_first_of("\r\n") == std::string_view::npos) {
        SVGWriteTextStart(w, at.x, at.y, width, height, text);
    } else if (!WriteBrokenLines(w, at.x, at.y, width, height, text)) {
        out += '>'; // the element is still closed, empty
    }
    SVGAppendLine(out, "</text>");
}

void SVGWriteHref(SVGBuffer& out, std::string_view text) {
    bool bare = text.substr(0, 4) == "www.";
    SVGWriteAttributeEscaped(out, "xlink:href=", bare ? "http://" + std::string(text) : std::string(text));
}

void SVGWriteLink(SVGWriter& w, float x, float y, float width, float height, std::string_view text) {
    w.out += "<a ";
    SVGWriteHref(w.out, text.substr(0, 255));
    SVGAppendLine(w.out, ">");
    SVGWriteTextBox(w, x, y, width, height, text.substr(0, 255));
    SVGAppendLine(w.out, "</a>");
}

void SVGWriteTextObject(SVGWriter& w, const uint8_t* item, uint32_t status) {
    PenTextStyleDefaultsScope style; // a text without font or size in the default text style, as drawn
    FloatRect r = ItemRect(item);
    if (status & kFlagLink) {
        ShortString own;
        FieldGetOwnText(own, item);
        SVGWriteLink(w, r.x, r.y, r.w, r.h, ShortAsUTF8(own));
        return;
    }
    std::string text = TextAsUTF8(ItemTextBytes(item), ItemTextLength(item));
    SVGWriteTextBox(w, r.x, r.y, r.w, r.h, text);
}

void SVGWriteFieldObject(SVGWriter& w, const uint8_t* item, uint32_t status) {
    PenTextStyleDefaultsScope style; // a field without font or size in the default text style, as drawn
    FloatRect r = ItemRect(item);
    ShortString shown;
    FieldGetText(w.record, shown, item, 0);
    std::string text = ShortAsUTF8(shown);
    if (status & kFlagLink) {
        SVGWriteLink(w, r.x, r.y, r.w, r.h, text);
        return;
    }
    w.kind = ShortStringToStd(SVGFieldName(ItemU16(item, 20)));
    SVGWriteTextBox(w, r.x, r.y, r.w, r.h, text);
    w.kind.clear();
}

void SVGWriteLabelField(SVGWriter& w, const uint8_t* item, uint32_t status) {
    PenTextStyleDefaultsScope style; // a label without font or size in the default text style, as drawn
    FloatRect r = ItemRect(item);
    ShortString shown;
    SymFieldGetText(shown, item, w.labelFlags);
    std::string text = ShortAsUTF8(shown);
    if (text.empty() && IsContactField(uint8_t(ItemCode(item)))) {
        // A contact image keeps every field in its place, also one that shows nothing yet (a contact that no
        // contact symbol took): the reader rebuilds the contact slots and counts the pins and texts from them.
        SVGBuffer& out = w.out;
        out += "<text ";
        FloatPoint at{r.x, r.y};
        SVGWriteRotation(out, at, Pen.rotation);
        SVGWriteTextStart(w, at.x, at.y, r.w, r.h, {});
        SVGAppendLine(out, "</text>");
        return;
    }
    if (status & kFlagLink)
        SVGWriteLink(w, r.x, r.y, r.w, r.h, text);
    else
        SVGWriteTextBox(w, r.x, r.y, r.w, r.h, text);
}

void SVGWriteConnectionField(SVGWriter& w, const uint8_t* item, float x, float y) {
    PenTextStyleDefaultsScope style; // a label without font or size in the default text style, as drawn
    FloatRect r = ItemRect(item);
    ShortString shown;
    SymFieldGetText(shown, item, w.labelFlags);
    SVGWriteTextAnchored(w, r.x, r.y, r.w, r.h, ShortAsUTF8(shown), x, y);
}

// ---- Lines, curves, arcs and outlines

namespace {

void SVGWriteArrowLine(SVGWriter& w, FloatPoint p1, FloatPoint p2, const std::string* text) {
    SVGBuffer& out = w.out;
    FloatPoint d;
    float L = float(GeoVectorOfLength(d, p2.x - p1.x, p2.y - p1.y, std::max(0.5f, Pen.lineWidth)));
    if (text) {
        std::string shown = *text;
        if (shown.empty()) {
            ShortString measured;
            GraphicFormatLength(w.record, measured, L);
            shown = ShortAsUTF8(measured);
        }
        SVGWriteDimensionText(out, p1.x, p1.y, p2.x, p2.y, shown);
    }
    uint32_t outside = PenArrowExtent(1.5f * Pen.lineWidth) > L ? kArrowOutside : 0;
    if (Pen.beginArrow & kArrowCodeMask) SVGWriteArrowhead(out, p1, d.x, d.y, Pen.beginArrow | outside);
    if (Pen.endArrow & kArrowCodeMask) SVGWriteArrowhead(out, p2, -d.x, -d.y, Pen.endArrow | outside);
    SVGWriteLine(out, p1.x, p1.y, p2.x, p2.y);
}

void SVGWriteArrowCurve(SVGWriter& w, FloatPoint p1, FloatPoint c, FloatPoint p3) {
    float width = std::max(0.5f, Pen.lineWidth);
    FloatPoint d;
    if (Pen.beginArrow & kArrowCodeMask) {
        GeoVectorOfLength(d, c.x - p1.x, c.y - p1.y, width);
        SVGWriteArrowhead(w.out, p1, d.x, d.y, Pen.beginArrow & kArrowCodeMask);
    }
    if (Pen.endArrow & kArrowCodeMask) {
        GeoVectorOfLength(d, c.x - p3.x, c.y - p3.y, width);
        SVGWriteArrowhead(w.out, p3, d.x, d.y, Pen.endArrow & kArrowCodeMask);
    }
    SVGWriteCurve(w.out, p1.x, p1.y, c.x, c.y, p3.x, p3.y);
}

bool TurnedRadiusKind(uint16_t code) {
    uint16_t kind = code & 0xF00;
    return kind == 0x300 || kind == 0x400 || kind == 0x500;
}

void SVGWriteArrowArc(SVGWriter& w, FloatRect r, float start, float sweep, const std::string* text) {
    SVGBuffer& out = w.out;
    out += "<g ";
    FloatPoint at{r.x, r.y};
    SVGWriteRotation(out, at, Pen.rotation);
    SVGAppendLine(out, ">");
    // The group carries the rotation: the arc and its heads are written unrotated in its frame.
    Pen.rotation = 0;
    r.x = at.x;
    r.y = at.y;
    float lw = Pen.lineWidth;
    double rx = r.w / 2.0, cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
    double a0 = GeoDegToRad(start), a1 = GeoDegToRad(double(start) + sweep);
    double A = GeoDegToRad(sweep) * rx;
    double hw = std::max(lw / 2.0, 0.25);
    double E = PenArrowExtent(1.5f * lw);
    if (text) SVGWriteArcDimensionText(out, float(cx), float(cy), float(rx), a0 + GeoDegToRad(sweep) / 2, *text);
    double s = std::max(0.5, double(lw)) / (rx != 0 ? rx : 1);
    auto head = [&](uint16_t word, double angle, bool begin) -> double {
        uint16_t code = word & kArrowCodeMask;
        if (!code || rx == 0) return 0;
        double da = PenArrowLength(code) * hw / rx;
        FloatPoint p{float(cx + rx * std::cos(angle)), float(cy + rx * std::sin(angle))};
        float ux, uy;
        uint32_t full = word;
        if (TurnedRadiusKind(code)) {
            ux = float((cy - p.y) * s);
            uy = float((p.x - cx) * s);
            full &= ~kArrowOutside;
        } else {
            bool fits = A >= E;
            double a = begin ? (fits ? angle + da : angle - da) : (fits ? angle - da : angle + da);
            ux = float(-std::sin(a) * lw);
            uy = float(std::cos(a) * lw);
            if (!begin) ux = -ux, uy = -uy;
            if (!fits) full |= kArrowOutside;
        }
        float f = SVGWriteArrowhead(out, p, ux, uy, full);
        return da * f;
    };
    a0 += head(Pen.beginArrow, a0, true);
    a1 -= head(Pen.endArrow, a1, false);
    SVGWriteArc(out, r.x, r.y, r.w, r.h, float(GeoRadToDeg(a0)), float(GeoRadToDeg(a1)));
    SVGAppendLine(out, "</g>");
}

// The item's own text after its fixed fields, when it has one.
bool OwnString(const uint8_t* item, size_t at, std::string& text) {
    if (ItemSize(item) <= at) return false;
    text = ShortAsUTF8(ItemShortString(item, at));
    return true;
}

} // namespace

void SVGWriteLineObject(SVGWriter& w, const uint8_t* item) {
    FloatPoint p1 = ItemPointAt(item, 0), p2 = ItemPointAt(item, 1);
    if (!(ItemCode(item) & kFlagArrows)) {
        SVGWriteLine(w.out, p1.x, p1.y, p2.x, p2.y);
        return;
    }
    std::string text;
    bool dimension = Pen.beginArrow & kArrowDimension;
    if (dimension) OwnString(item, sizeof(LineItem), text);
    SVGWriteArrowLine(w, p1, p2, dimension ? &text : nullptr);
}

void SVGWriteCurveObject(SVGWriter& w, const uint8_t* item) {
    FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1), c = ItemPointAt(item, 2);
    if (ItemCode(item) & kFlagArrows)
        SVGWriteArrowCurve(w, a, b, c);
    else
        SVGWriteCurve(w.out, a.x, a.y, b.x, b.y, c.x, c.y);
}

void SVGWriteOvalObject(SVGWriter& w, const uint8_t* item) {
    FloatRect r = ItemRect(item);
    if (std::fabs(r.w) == std::fabs(r.h))
        SVGWriteCircle(w.out, r.x, r.y, r.w, r.h);
    else
        SVGWriteEllipse(w.out, r.x, r.y, r.w, r.h);
}

void SVGWriteArcObject(SVGWriter& w, const uint8_t* item) {
    FloatRect r = ItemRect(item);
    float start = ItemF32(item, 20), sweep = ItemF32(item, 24);
    if (!(ItemCode(item) & kFlagArrows)) {
        SVGWriteArc(w.out, r.x, r.y, r.w, r.h, start, start + sweep);
        return;
    }
    std::string text;
    bool dimension = Pen.beginArrow & kArrowDimension;
    if (dimension && !OwnString(item, sizeof(ArcItem), text)) {
        ShortString angle;
        FormatAngle(angle, sweep);
        text = ShortAsUTF8(angle);
    }
    SVGWriteArrowArc(w, r, start, sweep, dimension ? &text : nullptr);
}

void SVGWritePolyObject(SVGWriter& w, const uint8_t* item) {
    std::vector<FloatPoint> points = ItemPoints(item);
    if (points.empty()) return;
    // A closed outline the page draws back to its first point is written with that point again.
    if ((ItemCode(item) & kFlagClosed) && points.size() > 2 &&
        (points.back().x != points.front().x || points.back().y != points.front().y))
        points.push_back(points.front());
    if (Pen.radius > 0) {
        Pen.fillKind = 0; // the rounded outline is written unfilled
        PolyBufSetRoundedPolyline(points.data(), int32_t(points.size()), Pen.radius);
        SVGWritePolyline(w.out, gPointBuffer.points, gPointBuffer.count);
        return;
    }
    SVGWritePolyline(w.out, points.data(), int32_t(points.size()));
}

void SVGWritePathObject(SVGWriter& w, const uint8_t* item) {
    std::vector<FloatPoint> points = ItemPoints(item);
    if (points.empty()) return;
    if (ItemCode(item) & kFlagCubic)
        SVGWriteCubicPath(w.out, points.data(), int32_t(points.size()));
    else
        SVGWriteQuadPath(w.out, points.data(), int32_t(points.size()));
}

void SVGWriteFormObject(SVGWriter& w, const uint8_t* item) {
    FormItem form{};
    if (!ItemLoad(item, form)) return;
    PolyBufSetForm(form.frame, form.corners, form.depth);
    SVGWritePolyline(w.out, gPointBuffer.points, gPointBuffer.count);
}

void SVGWriteDimensionText(SVGBuffer& out, float x1, float y1, float x2, float y2, std::string_view text) {
    float angle = float(GeoVectorAngle(x2 - x1, y2 - y1));
    float tw = TextMeasureWidth(text, Pen.textSize, Pen.font, Pen.face);
    FloatPoint m{(x1 + x2) / 2, (y1 + y2) / 2};
    out += "<g ";
    SVGWriteRotation(out, m, angle);
    SVGAppendLine(out, ">");
    SVGWriteTextRun(out, m.x - tw / 2, m.y - Pen.textSize / 4, text);
    SVGAppendLine(out, "</g>");
}

void SVGWriteArcDimensionText(SVGBuffer& out, float cx, float cy, float radius, double angle, std::string_view text) {
    FloatPoint p{float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle))};
    float tw = TextMeasureWidth(text, Pen.textSize, Pen.font, Pen.face);
    out += "<g ";
    SVGWriteRotation(out, p, float(GeoRadToDeg(angle) + 90));
    SVGAppendLine(out, ">");
    SVGWriteTextRun(out, p.x - tw / 2, p.y - Pen.textSize / 4, text);
    SVGAppendLine(out, "</g>");
}

// ---- List tables

namespace {

void SVGWriteListGrid(SVGWriter& w, const ListItemHead& head, const std::vector<const uint8_t*>& columns, FloatRect r) {
    Pen.rotation = 0;
    if (!(head.kind & 0xF000)) return;
    // The grid is drawn as the page draws it: solid and unfilled, whatever the pen held before.
    Pen.fillKind = 0;
    Pen.lineKind = 0;
    float header = head.header, height = head.height;
    if (r.h <= 0) header = -header, height = -height;
    if (head.kind & kListFrame) {
        SVGWriteRect(w.out, r.x, r.y, r.w, r.h);
        SVGWriteLine(w.out, r.x, r.y + header, r.x + r.w, r.y + header);
    }
    if ((head.kind & kListColumnLines) && columns.size() >= 2) {
        float x = r.x;
        for (size_t k = 0; k + 1 < columns.size(); ++k) {
            x += ItemF32(columns[k], 4);
            SVGWriteLine(w.out, x, r.y, x, r.y + r.h);
        }
    }
    // Row lines one row height after another below the title row, inside the frame, as the page shows them.
    if ((head.kind & kListRowLines) && height != 0) {
        float width = Pen.lineWidth;
        Pen.lineWidth = 0.0625f;
        for (float offset = header + height; std::fabs(offset) < std::fabs(r.h); offset += height)
            SVGWriteLine(w.out, r.x, r.y + offset, r.x + r.w, r.y + offset);
        Pen.lineWidth = width;
    }
}

void SetTextStyle(uint16_t font, uint16_t face, float size, uint16_t justification, uint32_t color) {
    Pen.font = int16_t(font);
    Pen.face = face;
    Pen.textSize = size;
    Pen.justification = justification;
    Pen.textColor = color;
}

void SVGWriteListCell(SVGWriter& w, const uint8_t* column, const ColumnItemHead& col, float x, float y, float width,
                      float height) {
    int32_t length = ItemCountedLength(column, offsetof(ColumnItemHead, titleLength), sizeof(ColumnItemHead));
    std::string title = TextAsUTF8(column + sizeof(ColumnItemHead), length);
    if (col.titleLines > 1 && Pen.textSize > 0) {
        Pen.lineSpacing = uint16_t(std::trunc(height * 256 / float(col.titleLines) / Pen.textSize));
        SVGWriteTextBox(w, x, y, width, height, title);
    } else {
        float J = SVGTextAlignOffset(width, title.data(), int32_t(title.size()));
        SVGWriteTextRun(w.out, x + J, y + TextBaselineOffset(Pen.textSize, height), title);
    }
}

// The text of row r of a list table for a column kind.
int32_t ObjListCellText(ShortString& out, const uint8_t* item, int32_t row, uint32_t columnKind) {
    return ListGetCellText(out, item, row, columnKind);
}

// The column titles, each in its column's header style, where the column has room for them.
void SVGWriteListHeader(SVGWriter& w, const ListItemHead& head, const std::vector<const uint8_t*>& columns, FloatRect r,
                        float inset) {
    if (!(head.header > 0) || columns.empty()) return;
    float left = r.x + inset;
    for (const uint8_t* column : columns) {
        ColumnItemHead col{};
        if (!ItemLoad(column, col)) break;
        float room = col.width - 2 * inset;
        if (room >= 24) {
            SetTextStyle(col.titleFont, col.titleFace, col.titleSize, col.titleJust, col.titleColor);
            SVGWriteListCell(w, column, col, left, r.y, room, head.header);
        }
        left += col.width;
    }
}

// The text of one column, row by row from the top, one line per cell at the column's left edge.
void SVGWriteListColumnRows(SVGWriter& w, const uint8_t* item, const ListItemHead& head, uint32_t columnKind,
                            float left, float top, float room, float height) {
    float y = top;
    for (int32_t row = 1; row <= head.rows; ++row) {
        ShortString text;
        ObjListCellText(text, item, row, columnKind);
        if (text.length) {
            // Placed by the column's justification, as the page places it.
            std::string cell = ShortAsUTF8(text);
            float J = SVGTextAlignOffset(room, cell.data(), int32_t(cell.size()));
            SVGWriteTextRun(w.out, left + J, y + TextBaselineOffset(Pen.textSize, height), cell);
        }
        y += height;
    }
}

// The rows below the title row, column by column in each column's cell style.
void SVGWriteListRows(SVGWriter& w, const uint8_t* item, const ListItemHead& head,
                      const std::vector<const uint8_t*>& columns, FloatRect r, float inset) {
    float height = r.h <= 0 ? -head.height : head.height;
    float top = r.h <= 0 ? r.y - head.header : r.y + head.header;
    float left = r.x + inset;
    for (const uint8_t* column : columns) {
        ColumnItemHead col{};
        if (!ItemLoad(column, col)) break;
        float room = col.width - 2 * inset;
        if ((col.column & 0xF0E) != 0x60E) {
            SetTextStyle(col.cellFont, col.cellFace, col.cellSize, col.cellJust, col.cellColor);
            if (room >= Pen.textSize) SVGWriteListColumnRows(w, item, head, col.column, left, top, room, height);
        }
        left += col.width;
    }
}

} // namespace

void SVGWriteListObject(SVGWriter& w, uint8_t* block, const uint8_t* item) {
    ListItemHead head{};
    if (!ItemLoad(item, head)) return;
    SVGBuffer& out = w.out;
    out += "<g ";
    FloatRect r = head.frame;
    FloatPoint at{r.x, r.y};
    SVGWriteRotation(out, at, Pen.rotation);
    SVGAppendLine(out, ">");
    r.x = at.x;
    r.y = at.y;
    float inset = TableCellInset(item);
    std::vector<const uint8_t*> columns = ListBlockColumns(block, item);
    SVGWriteListGrid(w, head, columns, r);
    SVGWriteListHeader(w, head, columns, r, inset);
    // The smallest edition keeps no tables and writes no rows.
    if (EditionCurrent() != Edition::Fennik) SVGWriteListRows(w, item, head, columns, r, inset);
    SVGAppendLine(out, "</g>");
}

// ---- Mounting rails

namespace {

struct RailWriter {
    SVGWriter& w;
    RailLayoutState s;
    uint32_t listOffset;
};

void SVGWriteRailBox(RailWriter& rw, FloatRect box) {
    float width = Pen.lineWidth, rotation = Pen.rotation;
    uint32_t lineColor = Pen.lineColor, fillColor = Pen.fillColor;
    uint16_t fill = Pen.fillKind, kind = Pen.lineKind;
    Pen.lineColor = 0;
    Pen.lineWidth = 0.5f;
    Pen.lineKind = 0;
    Pen.fillKind = 1;
    Pen.fillColor = 0xFFFFFF;
    Pen.rotation = 0;
    SVGWriteRect(rw.w.out, box.x, box.y, box.w, box.h);
    Pen.lineWidth = width;
    Pen.lineColor = lineColor;
    Pen.fillColor = fillColor;
    Pen.fillKind = fill;
    Pen.lineKind = kind;
    Pen.rotation = rotation;
}

// The numeric value of an article field times the scale, 0 when missing.
float TypGetFieldScaled(uint32_t type, int field, float scale) {
    return TypGetDimension(type, field, scale);
}

// An accessory mounted on its device's article: by the mounting code left, centred or right on it, or above or
// below it.
void SVGWriteRailMount(RailWriter& rw, int32_t code, float aw, float ah, float x, float y, float cw, float ch) {
    FloatRect box{x, y - ah / 2, aw, ah};
    if (code == 18) box.x = x + (cw - aw) / 2;
    if (code == 19) box.x = x + cw - aw;
    if (code == 20) box.y = y - ch / 2 - ah;
    if (code == 21) box.y = y + ch / 2;
    SVGWriteRailBox(rw, box);
}

// Accessories mounted on a device's article: flush left, centred or right on the rail, above or below the box.
void SVGWriteRailLinked(RailWriter& rw, int32_t index, uint32_t ref, float x, float y, float cw, float ch) {
    uint32_t tag = SymRefGetKen(ref);
    int32_t n = int32_t(CabGetWord(rw.listOffset));
    for (int32_t k = index + 1; k <= n; ++k) {
        uint32_t* p = CabGetEntryPtr(rw.listOffset, k);
        uint32_t other = p ? (*p & kCabRefMask) : 0;
        if (!other || (SymRefGetKind(other) & kSymOwnTag) || SymRefGetKen(other) != tag) continue;
        uint32_t type = SymRefGetTyp(other);
        int32_t code = TypGetMountingCode(type);
        if (code < 17 || code > 21) continue;
        float aw = TypGetFieldScaled(type, kArticleWidth, rw.s.scale),
              ah = TypGetFieldScaled(type, kArticleHeight, rw.s.scale);
        SVGWriteRailMount(rw, code, aw, ah, x, y, cw, ch);
        *p |= kCabAccessory; // as the page marks it: no rail length of its own
    }
}

void SVGWriteRailLabel(RailWriter& rw, const ShortString& text, float x, float y, float length, bool above);

// The label of a device, reading upwards beside its article; consecutive entries of one device share it.
void SVGWriteRailNumber(RailWriter& rw, uint32_t ref, float x, float y, float w, float h) {
    RailLayoutState& s = rw.s;
    if (s.numbering < 1) return;
    int32_t tag = int32_t(SymRefGetKen(ref));
    if (tag == s.lastTag) return;
    s.lastTag = tag;
    s.counter += 1;
    ShortString text;
    if (s.numbering == 1)
        KenGetName(text, uint32_t(tag), pro.bmk);
    else
        FillNumberTemplateText(text, "#####", s.counter);
    if (text.length == 0) return;
    float size = s.labelSize;
    bool narrow = size > w;
    float length = float(text.length) * size * (narrow ? 0.5f : 1.0f);
    bool above = narrow && s.labelSide;
    s.labelSide = narrow ? uint8_t(!s.labelSide) : 0;
    float top = above ? y - h / 2 - size / 4 - length : y + h / 2 + size / 4;
    SVGWriteRailLabel(rw, text, x + 1, top + length, length, above);
}

// A label text turned to read upwards, in the layout's label style.
void SVGWriteRailLabel(RailWriter& rw, const ShortString& text, float x, float y, float length, bool above) {
    RailLayoutState& s = rw.s;
    float size = s.labelSize;
    float rotation = Pen.rotation;
    Pen.font = s.labelFont;
    Pen.face = s.labelFace;
    Pen.textSize = size;
    Pen.textColor = s.labelColor;
    Pen.lineSpacing = 256;
    Pen.justification = above ? 0 : 2;
    Pen.rotation = 270;
    SVGWriteTextAt(rw.w, x, y, length, size, ShortAsUTF8(text));
    Pen.rotation = rotation;
}

// One entry the layout placed: its article's box with the accessories mounted on it, and its label, as the page
// draws them.
float SVGWriteRailEntry(RailLayoutState& s, uint32_t listOffset, int32_t index, float x, float y, float width,
                        uint32_t ref) {
    static_cast<void>(listOffset);
    if (!ref || ref > SymRefCount() || !SymRefGetKind(ref)) return s.railHeight / 2;
    RailWriter& rw = *static_cast<RailWriter*>(s.placeData);
    float h = TypGetFieldScaled(SymRefGetTyp(ref), kArticleHeight, s.scale);
    if (h > 0) {
        SVGWriteRailBox(rw, {x, y - h / 2, width, h});
        if ((SymRefGetKind(ref) & 0x1F00) == 0x1D00) SVGWriteRailLinked(rw, index, ref, x, y, width, h);
    }
    SVGWriteRailNumber(rw, ref, x, y, width, h);
    return h / 2;
}

// transform="rotate(angle x y)": a turn about a point that the group's content keeps in page coordinates.
void WriteRotationAbout(SVGBuffer& out, float angle, float x, float y) {
    std::string value = "rotate(" + std::string(ShortStringView(SVGFormatNumber(angle))) + " " +
                        std::string(ShortStringView(SVGFormatNumber(x))) + " " +
                        std::string(ShortStringView(SVGFormatNumber(y))) + ")";
    SVGWriteAttribute(out, "transform=", value);
}

// The side of the next narrow label carries over from one rail of the object to the next, as the page draws them.
int32_t SVGWriteRailList(RailWriter& rw, uint8_t* railItem, float ox, float oy, int32_t counter) {
    RailLayoutState& s = rw.s;
    RailItem rail{};
    if (!ItemLoad(railItem, rail) || rw.listOffset == 0) return counter;
    ItemSetU32(railItem, offsetof(RailItem, first), uint32_t(counter + 1));
    ItemSetU32(railItem, offsetof(RailItem, count), 0);
    s.module = rail.module * s.scale;
    s.railHeight = rail.height * s.scale;
    bool horizontal = RectIsHorizontal(rail.rect);
    float x, y, room;
    SVGBuffer& out = rw.w.out;
    if (horizontal) {
        // As on the page, the row runs half the rail type's height (not the drawn thickness) below the top edge.
        x = ox + rail.rect.x;
        y = oy + rail.rect.y + s.railHeight / 2;
        room = rail.rect.w;
    } else {
        // A vertical rail is laid out as a horizontal one turned a quarter about its start.
        x = ox + rail.rect.x + rail.rect.w / 2;
        y = oy + rail.rect.y;
        room = rail.rect.h;
        out += "<g ";
        WriteRotationAbout(out, 90, x, y);
        SVGAppendLine(out, ">");
    }
    // The page's own layout places the entries: one longer than the rest of the rail ends it and stands on no
    // rail, the next rail going on after it.
    s.remaining = room;
    s.place = SVGWriteRailEntry;
    s.placeData = &rw;
    int32_t next = RailLayoutRow(x, y, s, counter + 1);
    if (!horizontal) SVGAppendLine(out, "</g>");
    ItemSetU32(railItem, offsetof(RailItem, count), uint32_t(s.shown));
    return next - 1;
}

} // namespace

namespace {
void WriteRailContent(SVGWriter& w, uint8_t* block, uint8_t* item, const WorkItem& work);
} // namespace

void SVGWriteRailUse(SVGWriter& w, uint8_t* block, uint8_t* item, float x, float y) {
    WorkItem work{};
    if (!ItemLoad(item, work)) return;
    SVGBuffer& out = w.out;
    out += "<use ";
    SVGWriteAttribute(out, "xlink:href=", "#ext_" + std::to_string(work.ext));
    FloatPoint at{x, y};
    // The page draws the enclosure's drawing stretched onto the object's frame, whatever the rail scale: so does
    // the file. A drawing the page does not hold keeps the reference point.
    SVGPlacement placed;
    if (SVGDrawingPlacement(w.record, work.ext, work.frame, Pen.rotation, placed)) {
        at = placed.origin;
        std::string t = "translate(" + ShortStringToStd(SVGFormatNumber(at.x)) + " " +
                        ShortStringToStd(SVGFormatNumber(at.y)) + ") rotate(" +
                        ShortStringToStd(SVGFormatNumber(Pen.rotation)) + ") scale(" +
                        ShortStringToStd(SVGFormatNumber(placed.sx));
        if (placed.sy != placed.sx) t += " " + ShortStringToStd(SVGFormatNumber(placed.sy));
        SVGWriteAttribute(out, "transform=", t + ")");
        at = {0, 0};
    } else {
        SVGWriteRotationScale(out, at, Pen.rotation, work.scale / 4);
    }
    SVGWriteAttributeNumber(out, "x=", at.x);
    SVGWriteAttributeNumber(out, "y=", at.y);
    SVGWriteKind(out, ShortStringView(SymKindGetName(work.kind)));
    // The enclosure's article type goes with it, as a placed symbol's does.
    ShortString article;
    if (work.sym >= 1 && work.sym <= SymRefCount() && SymRefGetKind(work.sym) != 0) {
        if (uint32_t typ = SymRefGetTyp(work.sym)) TypGetField(article, typ, 0);
    } else {
        article = ShortStringFrom(std::string_view(work.typeKey + 1, std::min<size_t>(uint8_t(work.typeKey[0]), 63)));
    }
    if (article.length > 0) SVGWriteAttributeEscaped(out, "article=", ShortStringView(article));
    SVGAppendLine(out, "/>");
    // The smaller editions keep no cabinet lists: their rail objects are written as the drawing alone.
    if (EditionCurrent() != Edition::Zarvo) return;

    // Bars, ducts and articles turn with the object about its origin.
    float turn = Pen.rotation;
    if (turn != 0) {
        out += "<g ";
        WriteRotationAbout(out, turn, work.frame.x, work.frame.y);
        SVGAppendLine(out, ">");
        Pen.rotation = 0;
    }
    WriteRailContent(w, block, item, work);
    if (turn != 0) {
        SVGAppendLine(out, "</g>");
        Pen.rotation = turn;
    }
}

namespace {

// Bars and ducts in their fill colours; the rails among them are handed back for the articles.
std::vector<uint8_t*> SVGWriteRailBars(SVGWriter& w, uint8_t* block, uint8_t* item, const WorkItem& work) {
    SVGBuffer& out = w.out;
    std::vector<uint8_t*> rails;
    for (uint8_t* p = ObjBlockItemNext(block, item); p; p = ObjBlockItemNext(block, p)) {
        uint16_t code = ItemCode(p);
        if (code != kKindRail && code != kKindCond) continue;
        RailItem r{};
        if (!ItemLoad(p, r)) continue;
        uint16_t fill = Pen.fillKind;
        uint32_t fillColor = Pen.fillColor, lineColor = Pen.lineColor;
        float width = Pen.lineWidth, rotation = Pen.rotation;
        uint16_t dash = Pen.lineKind;
        Pen.lineColor = 0;
        Pen.lineWidth = 0.5f;
        Pen.lineKind = 0;
        Pen.fillKind = 1;
        Pen.fillColor = r.color;
        Pen.rotation = 0;
        FloatRect at{work.frame.x + r.rect.x, work.frame.y + r.rect.y, r.rect.w, r.rect.h};
        SVGWriteRect(out, at.x, at.y, at.w, at.h);
        // A rail's profile edges and centre line, a duct's lines and slots, over the bar as the page draws them.
        if (code == kKindRail) {
            Pen.fillKind = 0;
            for (const RailMarkLine& l : RailMarkLines(at.x, at.y, at.w, at.h, r.type)) {
                Pen.lineWidth = l.kind == RailMarkLine::Slot ? 0.25f : 0.5f;
                Pen.lineKind = l.kind == RailMarkLine::Centre ? 5 : 0;
                SVGWriteLine(out, l.from.x, l.from.y, l.to.x, l.to.y);
            }
        }
        Pen.fillKind = fill;
        Pen.fillColor = fillColor;
        Pen.lineColor = lineColor;
        Pen.lineWidth = width;
        Pen.lineKind = dash;
        Pen.rotation = rotation;
        if (code == kKindRail) rails.push_back(p);
    }
    return rails;
}

// Articles, the entries that do not fit on one rail going on the next.
void SVGWriteRailArticles(SVGWriter& w, const std::vector<uint8_t*>& rails, const WorkItem& work) {
    RailWriter rw{w, RailLayoutState{}, 0};
    RailLayoutState& s = rw.s;
    s.mode = kWorkArticles | kWorkNumbers;
    s.numbering = int16_t(work.label);
    s.scale = work.scale;
    s.module = 17.5f * work.scale;
    s.halfBand = 50 * work.scale;
    s.originX = work.frame.x;
    s.originY = work.frame.y;
    s.list = int32_t(SymRefGetLink(work.sym));
    s.labelFont = uint16_t(Pen.font);
    s.labelFace = uint16_t(Pen.face);
    s.labelSize = Pen.textSize;
    s.labelFlush = float(Pen.justification) / 2;
    s.labelColor = Pen.textColor;
    rw.listOffset = s.list > 0 ? CabGetListOffset(uint32_t(s.list)) : 0;
    if (rw.listOffset == 0) return;
    int32_t counter = 0;
    for (uint8_t* rail : rails)
        counter = SVGWriteRailList(rw, rail, work.frame.x, work.frame.y, counter);
}

void WriteRailContent(SVGWriter& w, uint8_t* block, uint8_t* item, const WorkItem& work) {
    SVGWriteRailArticles(w, SVGWriteRailBars(w, block, item, work), work);
}

} // namespace
