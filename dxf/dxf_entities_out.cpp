// DXF entity writers: exact group sequences of the entities the export writes, the groups every entity shares
// (layer, colour, line type, lineweight, text style), double lines and hatches.
#include "dxf/dxf_entities_out.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/page_format.h"
#include "core/pen_state.h"
#include "dxf/dxf_export.h"
#include "dxf/dxf_objects_out.h"
#include "fileformats/key_names.h"

namespace {

void WritePoint3(DXFExportContext& c, int32_t code, DXFPoint p) {
    DXFWriteGroupPoint(c, code, p.x, p.y);
}

// 50 = 360 - rotation for a turned entity (the file's angles run the other way round).
void WriteRotation(DXFExportContext& c) {
    // DXF takes a missing group 50 as no rotation, so an unturned entity leaves it out. A rotation
    // of 30 is written as 330.
    if (Pen.rotation != 0) DXFWriteGroupReal(c, 50, 360.0 - double(Pen.rotation));
}

// Group 41 is the width factor and 51 the slant in degrees. A face with none of these bits writes
// nothing here.
void DXFWriteTextFace(DXFExportContext& c, int32_t face) {
    if (face & 0x20) DXFWriteGroupString(c, 41, "0.92");
    if (face & 0x40) DXFWriteGroupString(c, 41, "1.08");
    if (face & 0x02) DXFWriteGroupString(c, 51, "15.0");
}

// 7: the style of the font and face, as the STYLE table names it.
void DXFWriteTextStyle(DXFExportContext& c, int32_t font, int32_t face) {
    DXFWriteGroupString(c, 7, DXFTextStyleName(font, face));
}

// The groups TEXT and ATTRIB share from the colour to the alignment point.
void WriteTextBody(DXFExportContext& c, std::string_view utf8, DXFPoint p1, DXFPoint p2, double height, int32_t just,
                   bool attrib) {
    // Colour and visibility belong to the common entity groups, so they have to come before the
    // AcDbText marker that opens the text's own data.
    DXFWriteColor(c, Pen.textColor);
    if (attrib && c.invisible > 0) DXFWriteGroupInt(c, 60, c.invisible);
    DXFWriteGroupString(c, 100, "AcDbText");
    WritePoint3(c, 10, p1);
    DXFWriteGroupReal(c, 40, height);
    DXFWriteGroupText(c, 1, utf8);
    WriteRotation(c);
    DXFWriteTextFace(c, Pen.face);
    DXFWriteTextStyle(c, Pen.font, Pen.face);
    // DXF uses the second alignment point only when group 72 is not zero. With just at 0 the text
    // is placed by p1 alone and p2 is ignored.
    if (just > 0) {
        DXFWriteGroupInt(c, 72, just);
        WritePoint3(c, 11, p2);
    }
}

void WriteLWPolylineIn(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed) {
    DXFWriteEntityHead(c, "LWPOLYLINE");
    DXFWriteLineGroups(c);
    DXFWriteGroupString(c, 100, "AcDbPolyline");
    DXFWriteGroupInt(c, 90, n);
    DXFWriteGroupInt(c, 70, closed ? 1 : 0);
    // Constant width 0: the visible thickness comes from the lineweight in group 370, not from the
    // polyline's geometry.
    DXFWriteGroupString(c, 43, "0.0");
    for (int32_t k = 0; k < n; ++k) {
        DXFWriteGroupReal(c, 10, p[k].x);
        DXFWriteGroupReal(c, 20, p[k].y);
    }
}

// The two colours of a double line: outer and inner, four bits per channel.
void DoubleLineColours(uint32_t colour, uint32_t& outer, uint32_t& inner) {
    // The high four bits of each channel give the outer colour, the low four the inner one.
    // 0x123456 gives outer 0x103050 and inner 0x204060.
    outer = colour & 0xF0F0F0;
    inner = (colour << 4) & 0xF0F0F0;
}

} // namespace

void DXFWriteLayer(DXFExportContext& c, int32_t layer) {
    // Layer 0, negative numbers and numbers past the end of layerNames all go to layer "0", which
    // exists in every drawing.
    bool known = layer >= 0 && size_t(layer) < c.layerNames.size();
    DXFWriteGroupString(c, 8, layer < 1 || !known ? std::string("0") : c.layerNames[size_t(layer)]);
}

void DXFWriteEntityHead(DXFExportContext& c, std::string_view name) {
    // The sink chosen here also takes all groups that follow, until the next head. While an INSERT
    // waits for its attributes, only ATTRIB goes straight out. Other entities collect in c.held,
    // because DXF expects nothing but attributes between such an INSERT and its SEQEND.
    c.sink = (c.options & kDXFInsertOpen) && name != "ATTRIB" ? &c.held : nullptr;
    DXFWriteGroupString(c, 0, name);
    DXFWriteHandle(c);
    DXFWriteGroupString(c, 100, "AcDbEntity");
    DXFWriteLayer(c, c.layer);
}

// An exact match anywhere in the table wins, lowest index first. Otherwise the nearest entry from
// 8 up is taken, by the sum of the three channel differences. Without a table the result is 0,
// which DXFWriteColor turns into 7.
uint32_t DXFNearestColor(const DXFExportContext& c, uint32_t colour) {
    if (!c.colorTable) return 0;
    colour &= 0xFFFFFF;
    for (uint32_t i = 0; i < 256; ++i)
        if ((c.colorTable[i] & 0xFFFFFF) == colour) return i;
    // Entries 0 to 7 can be found only by the exact search above; an approximate match never
    // yields one of them.
    uint32_t best = 8;
    int32_t bestDistance = 0x7FFFFFFF;
    for (uint32_t i = 8; i < 256; ++i) {
        uint32_t e = c.colorTable[i];
        int32_t d = std::abs(int32_t((e >> 16) & 255) - int32_t((colour >> 16) & 255)) +
                    std::abs(int32_t((e >> 8) & 255) - int32_t((colour >> 8) & 255)) +
                    std::abs(int32_t(e & 255) - int32_t(colour & 255));
        // The strict comparison keeps the lowest index on a tie. The largest possible distance is
        // 765, so entry 8 always replaces the starting value.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void DXFWriteColor(DXFExportContext& c, uint32_t colour) {
    // Black goes to index 7, which viewers draw in black or white to contrast with the background.
    // The top byte of the colour is masked off and plays no part.
    uint32_t n = (colour & 0xFFFFFF) == 0 ? 7 : DXFNearestColor(c, colour);
    // 0 means "by block" in a file; a colour that only matched entry 0 is shown as white on black.
    DXFWriteGroupInt(c, 62, n == 0 ? 7 : int32_t(n));
}

// Returns the weight of the first bound that is not below w, in hundredths of a millimetre as
// group 370 wants it. A width of 0.75 falls under the bound 1.0 and gives 25; 7 passes all bounds
// and gives 200. DXF accepts only a fixed set of weights, so new entries must come from that set,
// and both arrays must stay the same length.
int32_t DXFLineWeight(float w) {
    constexpr float kBound[] = {0.1f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f};
    constexpr int32_t kWeight[] = {0, 18, 25, 35, 50, 70, 100, 140};
    for (size_t k = 0; k < std::size(kBound); ++k)
        if (w <= kBound[k]) return kWeight[k];
    return 200;
}

void DXFWriteLineWeight(DXFExportContext& c, float w) {
    if (w > 0 && c.lineWeights) DXFWriteGroupInt(c, 370, DXFLineWeight(w));
}

void DXFWriteLineType(DXFExportContext& c, uint32_t dash) {
    std::string type = DXFLineTypeName(c, dash);
    // Without group 6 a reader uses the line type of the entity's layer.
    if (!type.empty()) DXFWriteGroupString(c, 6, type);
}

// Call this after DXFWriteEntityHead and before the entity's own subclass marker, since these
// groups belong to the common part of an entity.
void DXFWriteLineGroups(DXFExportContext& c) {
    DXFWriteLineType(c, Pen.lineKind);
    DXFWriteColor(c, Pen.lineColor);
    DXFWriteLineWeight(c, Pen.lineWidth);
}

void DXFWritePoint(DXFExportContext& c, DXFPoint p) {
    DXFWriteEntityHead(c, "POINT");
    // Colour 0 is "by block": a point inside a block takes the colour of the INSERT that places
    // it.
    DXFWriteGroupInt(c, 62, 0);
    DXFWriteGroupString(c, 100, "AcDbPoint");
    WritePoint3(c, 10, p);
}

void DXFWriteLine(DXFExportContext& c, DXFPoint p0, DXFPoint p1) {
    DXFWriteEntityHead(c, "LINE");
    DXFWriteLineGroups(c);
    DXFWriteGroupString(c, 100, "AcDbLine");
    WritePoint3(c, 10, p0);
    WritePoint3(c, 11, p1);
}

// Unlike DXFWriteCircleAt, this writes no line type and takes the width for the lineweight from
// the caller instead of the pen.
void DXFWriteCircle(DXFExportContext& c, DXFPoint p, double radius, float weightWidth) {
    DXFWriteEntityHead(c, "CIRCLE");
    DXFWriteColor(c, Pen.lineColor);
    DXFWriteLineWeight(c, weightWidth);
    DXFWriteGroupString(c, 100, "AcDbCircle");
    WritePoint3(c, 10, p);
    DXFWriteGroupReal(c, 40, radius);
}

void DXFWriteCircleAt(DXFExportContext& c, DXFPoint p, double radius) {
    DXFWriteEntityHead(c, "CIRCLE");
    DXFWriteLineGroups(c);
    DXFWriteGroupString(c, 100, "AcDbCircle");
    WritePoint3(c, 10, p);
    DXFWriteGroupReal(c, 40, radius);
}

// ARC carries two subclass parts: centre and radius under AcDbCircle, the angles under AcDbArc.
// DXF reads the angles as degrees, counterclockwise from start to end; they are written as given,
// so the caller must already have turned them to that sense.
void DXFWriteArc(DXFExportContext& c, DXFPoint p, double radius, double start, double end) {
    DXFWriteEntityHead(c, "ARC");
    DXFWriteLineGroups(c);
    DXFWriteGroupString(c, 100, "AcDbCircle");
    WritePoint3(c, 10, p);
    DXFWriteGroupReal(c, 40, radius);
    DXFWriteGroupString(c, 100, "AcDbArc");
    DXFWriteGroupReal(c, 50, start);
    DXFWriteGroupReal(c, 51, end);
}

// In DXF, major is the end of the major axis relative to the centre, not a point on the page. The
// ratio is minor to major axis, and start and end are parameters in radians, unlike the degrees of
// ARC.
void DXFWriteEllipse(DXFExportContext& c, DXFPoint centre, DXFPoint major, double ratio, double start, double end) {
    DXFWriteEntityHead(c, "ELLIPSE");
    DXFWriteLineGroups(c);
    DXFWriteGroupString(c, 100, "AcDbEllipse");
    WritePoint3(c, 10, centre);
    WritePoint3(c, 11, major);
    DXFWriteGroupString(c, 210, "0.0");
    DXFWriteGroupString(c, 220, "0.0");
    DXFWriteGroupString(c, 230, "1.0");
    DXFWriteGroupReal(c, 40, ratio);
    DXFWriteGroupReal(c, 41, start);
    DXFWriteGroupReal(c, 42, end);
}

void DXFWriteSolid(DXFExportContext& c, const DXFPoint p[4]) {
    DXFWriteEntityHead(c, "SOLID");
    DXFWriteLineType(c, Pen.lineKind);
    // Pure white goes straight to index 255. A table search could stop at a lower white entry such
    // as 7, which viewers may show as black.
    if ((Pen.fillColor & 0xFFFFFF) == 0xFFFFFF)
        DXFWriteGroupInt(c, 62, 255);
    else
        DXFWriteColor(c, Pen.fillColor);
    DXFWriteLineWeight(c, Pen.lineWidth);
    DXFWriteGroupString(c, 100, "AcDbTrace");
    WritePoint3(c, 10, p[0]);
    WritePoint3(c, 11, p[1]);
    // SOLID expects its third and fourth corners crosswise, while p runs round the outline, so the
    // last two are swapped. The square (0,0), (1,0), (1,1), (0,1) is written as (0,0), (1,0),
    // (0,1), (1,1); in outline order it would fill as a bow tie.
    WritePoint3(c, 12, p[3]);
    WritePoint3(c, 13, p[2]);
}

void DXFWritePolyline(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed) {
    DXFWriteEntityHead(c, "POLYLINE");
    DXFWriteLineGroups(c);
    DXFWriteGroupString(c, 100, "AcDb2dPolyline");
    // Group 66 announces that VERTEX entities follow; the reader collects them until the SEQEND
    // below, so nothing else may be written in between.
    DXFWriteGroupInt(c, 66, 1);
    DXFWriteGroupPoint(c, 10, 0, 0);
    DXFWriteGroupInt(c, 70, closed ? 1 : 0);
    for (int32_t k = 0; k < n; ++k) {
        DXFWriteEntityHead(c, "VERTEX");
        DXFWriteGroupString(c, 100, "AcDbVertex");
        DXFWriteGroupString(c, 100, "AcDb2dVertex");
        WritePoint3(c, 10, p[k]);
    }
    DXFWriteEntityHead(c, "SEQEND");
}

void DXFWriteLWPolyline(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed) {
    WriteLWPolylineIn(c, p, n, closed);
}

void DXFWritePolyAuto(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed) {
    // Bit 0x20 of the line kind marks a double line.
    if (Pen.lineKind & 0x20)
        DXFWriteDoubleLWPolyline(c, p, n, closed);
    else
        DXFWriteLWPolyline(c, p, n, closed);
}

// A double line: the wide outer pass, then the narrower inner pass over it.
void DXFWriteDoubleLWPolyline(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed) {
    uint32_t outer, inner;
    DoubleLineColours(Pen.lineColor, outer, inner);
    float width = Pen.lineWidth;
    // With two distinct colours the second pass has 0.4 of the width: a width of 5 is drawn again
    // at 2. Otherwise, as for 0x800000 whose inner colour is 0, a first pass in colour 0 is
    // covered by the line's own colour at 0.8 of the width.
    if (inner != 0 && inner != outer) {
        Pen.lineColor = outer;
        DXFWriteLWPolyline(c, p, n, closed);
        Pen.lineColor = inner;
        Pen.lineWidth = width * 0.4f;
    } else {
        Pen.lineColor = 0;
        DXFWriteLWPolyline(c, p, n, closed);
        Pen.lineColor = outer;
        Pen.lineWidth = width * 0.8f;
    }
    DXFWriteLWPolyline(c, p, n, closed);
}

void DXFWriteLineAuto(DXFExportContext& c, DXFPoint p0, DXFPoint p1) {
    if (Pen.lineKind & 0x20)
        DXFWriteDoubleLine(c, p0, p1);
    else
        DXFWriteLine(c, p0, p1);
}

void DXFWriteDoubleLine(DXFExportContext& c, DXFPoint p0, DXFPoint p1) {
    uint32_t outer, inner;
    DoubleLineColours(Pen.lineColor, outer, inner);
    bool single = inner == 0 || inner == outer;
    uint16_t dash = Pen.lineKind;
    float width = Pen.lineWidth;
    // The first pass is drawn without the dash kind, so it stays an unbroken base under the
    // second.
    Pen.lineKind = 0;
    if (c.lineWeights) {
        // A dark colour that is not zero goes through the colour table; zero would become index 7
        // in DXFWriteColor.
        Pen.lineColor = single ? 0x260000 : outer;
        DXFWriteLine(c, p0, p1);
        if (single) {
            Pen.lineColor = outer;
            Pen.lineWidth = width * 0.8f;
        } else {
            Pen.lineColor = inner;
            // The low five bits tell whether the line is dashed. A dashed line repeats its dashes
            // in the inner colour at 0.8 of the width over the solid base; an undashed one gets a
            // core of 0.4.
            bool dashed = (dash & 31) != 0;
            Pen.lineKind = dashed ? dash : 0;
            Pen.lineWidth = width * (dashed ? 0.8f : 0.4f);
        }
        DXFWriteLine(c, p0, p1);
    } else {
        Pen.lineColor = outer;
        DXFWriteLine(c, p0, p1);
        if (!single) {
            // Without lineweights both passes come out equally thick, and a plain second pass
            // would hide the first. It therefore gets a line kind of its own instead of a smaller
            // width.
            Pen.lineKind = 33;
            Pen.lineColor = inner;
            DXFWriteLine(c, p0, p1);
        }
    }
    // Only the line kind is put back. Colour and width may still hold the values of the last pass,
    // so set them again before drawing on.
    Pen.lineKind = dash;
}

void DXFWriteText(DXFExportContext& c, std::string_view utf8, DXFPoint p1, DXFPoint p2, double height, int32_t just) {
    DXFWriteEntityHead(c, "TEXT");
    WriteTextBody(c, utf8, p1, p2, height, just, false);
    // TEXT repeats its subclass marker after the alignment data; ATTRIB has AcDbAttribute in this
    // place.
    DXFWriteGroupString(c, 100, "AcDbText");
}

void DXFWriteTextUTF8(DXFExportContext& c, const uint8_t* bytes, int32_t length, DXFPoint p1, DXFPoint p2,
                      double height, int32_t just) {
    // The length counts bytes, not characters. Null or empty text writes no entity at all.
    if (!bytes || length <= 0) return;
    DXFWriteText(c, std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)), p1, p2, height, just);
}

// Belongs between DXFWriteSymbolInsert with attributes and DXFWriteSeqend. The tag comes from
// c.tagName, which must be set beforehand.
void DXFWriteAttrib(DXFExportContext& c, std::string_view utf8, DXFPoint p1, DXFPoint p2, double height, int32_t just) {
    DXFWriteEntityHead(c, "ATTRIB");
    WriteTextBody(c, utf8, p1, p2, height, just, true);
    DXFWriteGroupString(c, 100, "AcDbAttribute");
    DXFWriteGroupString(c, 2, DXFNameFromUTF8(c.tagName));
    DXFWriteGroupInt(c, 70, c.invisible > 0 ? 1 : 0);
}

void DXFWriteSeqend(DXFExportContext& c) {
    // The flag has to go before the head is written, or SEQEND itself would land in c.held.
    c.options &= ~kDXFInsertOpen;
    DXFWriteEntityHead(c, "SEQEND");
    DXFWriteGroupInt(c, 62, 7);
    // Entities held back since the INSERT follow only now, after SEQEND, in the order they were
    // drawn.
    c.out += c.held;
    c.held.clear();
}

namespace {
void WriteInsertPlacement(DXFExportContext& c, DXFPoint p, double sx, double sy) {
    WritePoint3(c, 10, p);
    // DXF takes missing scales as 1. If either differs, all three are written: 1 and -1 give 41 =
    // 1, 42 = -1 and 43 = 1.0.
    if (sx != 1 || sy != 1) {
        DXFWriteGroupReal(c, 41, sx);
        DXFWriteGroupReal(c, 42, sy);
        DXFWriteGroupString(c, 43, "1.0");
    }
    WriteRotation(c);
}
} // namespace

void DXFWriteInsert(DXFExportContext& c, std::string_view templ, uint32_t number, DXFPoint p, double sx, double sy) {
    DXFWriteEntityHead(c, "INSERT");
    DXFWriteGroupString(c, 100, "AcDbBlockReference");
    DXFWriteGroupNumbered(c, 2, templ, number);
    WriteInsertPlacement(c, p, sx, sy);
}

void DXFWriteSymbolInsert(DXFExportContext& c, uint32_t number, DXFPoint p, double sx, double sy, bool attributes) {
    DXFWriteEntityHead(c, "INSERT");
    DXFWriteGroupString(c, 100, "AcDbBlockReference");
    DXFWriteGroupInt(c, 66, attributes ? 1 : 0);
    DXFWriteGroupNumbered(c, 2, "SYM_0000", number);
    WriteInsertPlacement(c, p, sx, sy);
    // Group 999 is a comment in DXF, which readers skip.
    if (!c.tagName.empty()) DXFWriteGroupString(c, 999, DXFStringFromUTF8(c.tagName));
    // Set after the INSERT is written, so that the INSERT goes straight out and only later
    // entities are held. Each insert with attributes needs a DXFWriteSeqend, or the held entities
    // never reach c.out.
    if (attributes) c.options |= kDXFInsertOpen;
}

void DXFWriteBlockBegin(DXFExportContext& c, const std::string& name) {
    // BLOCK does not pass through DXFWriteEntityHead, so the sink left by the last entity must be
    // reset here.
    c.sink = nullptr;
    DXFWriteGroupString(c, 0, "BLOCK");
    DXFWriteHandle(c);
    DXFWriteGroupString(c, 100, "AcDbEntity");
    DXFWriteGroupString(c, 8, "0");
    DXFWriteGroupString(c, 100, "AcDbBlockBegin");
    DXFWriteGroupString(c, 2, name);
    DXFWriteGroupInt(c, 70, 0);
    DXFWriteGroupReal(c, 10, c.blockBase.x);
    DXFWriteGroupReal(c, 20, c.blockBase.y);
    DXFWriteGroupString(c, 30, "0.0");
    DXFWriteGroupString(c, 3, name);
    DXFWriteGroupString(c, 1, "");
}

void DXFWriteBlockEnd(DXFExportContext& c) {
    c.sink = nullptr;
    DXFWriteGroupString(c, 0, "ENDBLK");
    DXFWriteHandle(c);
    DXFWriteGroupString(c, 100, "AcDbEntity");
    DXFWriteGroupString(c, 8, "0");
    DXFWriteGroupString(c, 100, "AcDbBlockEnd");
}

void DXFWriteStreamBlock(DXFExportContext& c, RecordArray* store, std::string_view templ, int32_t i) {
    // The page transform is replaced while the stream is written and put back at the end. At scale
    // 2 the stream point (3, 4) becomes (6, -8).
    DXFMatrix saved = c.transform;
    c.blockBase = {0, 0};
    // The block keeps the stream's own coordinates, y flipped, without the page's offset.
    c.transform = {c.scale, 0, 0, -c.scale, 0, 0};
    DXFWriteBlockBegin(c, DXFNumberedName(templ, uint32_t(i)));
    const uint8_t* data = GraphicExtData(store, i);
    int32_t size = GraphicExtDataSize(store, i);
    // An empty store entry still gets its BLOCK and ENDBLK, so an INSERT that names it finds a
    // definition.
    if (data && size > 0) DXFWriteStream(c, data, size_t(size));
    DXFWriteBlockEnd(c);
    c.transform = saved;
}

// ---- Hatches

namespace {

// Indexed by the same direction codes that DXFGetHatchAngle returns on import.
constexpr double kAngleOfCode[4] = {0, 90, 45, 135};

double AngleOfCode(uint8_t code) {
    return code < 4 ? kAngleOfCode[code] : 0;
}

void DXFWriteHatchPattern(DXFExportContext& c, const DXFPoint* p, int32_t n, int32_t index, double factor) {
    // The pattern starts at the lowest x and lowest y of the outline, so it moves along with the
    // shape. Reading p[0] relies on the check for three points in DXFWriteHatch.
    DXFPoint base = p[0];
    for (int32_t k = 1; k < n; ++k) {
        base.x = std::min(base.x, p[k].x);
        base.y = std::min(base.y, p[k].y);
    }
    uint8_t e[8];
    // Bytes 0 and 1 hold the direction code and spacing of the first line family, bytes 4 and 5
    // those of the second. A second spacing of 0 means there is only one family.
    if (index < 1 || index > 31 || !PatternGet(e, index)) return;
    auto spacing = [&](uint8_t code, uint8_t s) {
        // Spacing 8 at scale 1 and factor 0.5 gives 4; for a diagonal it is multiplied by 1/√2 and
        // gives about 2.83.
        double d = double(c.scale) * s * factor;
        return code == 2 || code == 3 ? d * 0.70711 : d;
    };
    double d1 = spacing(e[0], e[1]);
    DXFWriteGroupInt(c, 78, e[5] ? 2 : 1);
    DXFWriteGroupReal(c, 53, AngleOfCode(e[0]));
    DXFWriteGroupReal(c, 43, base.x);
    DXFWriteGroupReal(c, 44, base.y);
    DXFWriteGroupReal(c, 45, d1);
    DXFWriteGroupReal(c, 46, d1);
    // No dash lengths follow: the pattern lines are continuous.
    DXFWriteGroupInt(c, 79, 0);
    if (e[5]) {
        double d2 = spacing(e[4], e[5]);
        DXFWriteGroupReal(c, 53, AngleOfCode(e[4]));
        DXFPoint b = base;
        double offset = d2;
        if (e[0] == e[4]) {
            // A doubled family: the second set of lines lies between those of the first.
            if (e[4] == 2 || e[4] == 3)
                b.x -= d2;
            else if (e[4] == 1)
                b.x += d2;
            else
                b.y += d2;
            // Both families must repeat at the same step to keep their gap. Horizontal lines with
            // d1 = 8 and d2 = 3 lie at 0, 8, 16 and at 3, 11, 19.
            offset = d1;
        }
        DXFWriteGroupReal(c, 43, b.x);
        DXFWriteGroupReal(c, 44, b.y);
        DXFWriteGroupReal(c, 45, offset);
        DXFWriteGroupReal(c, 46, offset);
        DXFWriteGroupInt(c, 79, 0);
    }
}

void DXFWriteHatch(DXFExportContext& c, const DXFPoint* p, int32_t n, int32_t index, int32_t wide) {
    // An outline needs at least three points; with fewer, or with hatches switched off, nothing is
    // written.
    if (!(c.options & kDXFHatches) || n < 3) return;
    DXFWriteEntityHead(c, "HATCH");
    if ((Pen.fillColor & 0xFFFFFF) == 0xFFFFFF)
        DXFWriteGroupInt(c, 62, 255);
    else
        DXFWriteColor(c, Pen.fillColor);
    if (c.lineWeights) DXFWriteGroupInt(c, 370, 18);
    DXFWriteGroupString(c, 100, "AcDbHatch");
    DXFWriteGroupPoint(c, 10, 0, 0);
    DXFWriteGroupString(c, 210, "0.0");
    DXFWriteGroupString(c, 220, "0.0");
    DXFWriteGroupString(c, 230, "1.0");
    DXFWriteGroupNumbered(c, 2, "Hatch_000", uint32_t(index));
    bool solid = Pen.fillKind == 1;
    DXFWriteGroupInt(c, 70, solid ? 1 : 0);
    DXFWriteGroupInt(c, 71, 0);
    DXFWriteGroupInt(c, 91, 1);
    // The single boundary path is external (1) and a polyline (2), together 3. Group 72 says it
    // has no bulges and 73 that it is closed, so the first point need not be repeated at the end.
    DXFWriteGroupInt(c, 92, 3);
    DXFWriteGroupInt(c, 72, 0);
    DXFWriteGroupInt(c, 73, 1);
    DXFWriteGroupInt(c, 93, n);
    for (int32_t k = 0; k < n; ++k) {
        DXFWriteGroupReal(c, 10, p[k].x);
        DXFWriteGroupReal(c, 20, p[k].y);
    }
    DXFWriteGroupInt(c, 97, 0);
    DXFWriteGroupInt(c, 75, 0);
    // A solid fill has no pattern lines; a pattern fill names a user-defined pattern and lists its lines.
    DXFWriteGroupInt(c, 76, solid ? 1 : 2);
    if (!solid) {
        // Angle 0 and scale 1, because the pattern lines below already carry their final angles
        // and distances.
        DXFWriteGroupString(c, 52, "0.0");
        DXFWriteGroupString(c, 41, "1.0");
        DXFWriteGroupInt(c, 77, 0);
        // Width is counted in sixteenths: 16 keeps the pattern's spacing, and the 8 passed by
        // DXFWritePatternHatch halves it.
        DXFWriteHatchPattern(c, p, n, index, double(wide) / 16.0);
    }
    DXFWriteGroupInt(c, 98, 0);
}

} // namespace

void DXFWriteHatchFill(DXFExportContext& c, const DXFPoint* p, int32_t n) {
    // With kFillPattern in the top four bits, the low byte is the pattern index. Other kinds with
    // those bits clear go to DXFWritePatternHatch; kind 0 and the remaining groups draw nothing.
    uint32_t k = Pen.fillKind;
    if ((k & 0xF000) == kFillPattern)
        DXFWriteHatch(c, p, n, int32_t(k & 255), Pen.fillWide);
    else if ((k & 0xF000) == 0 && k != 0)
        DXFWritePatternHatch(c, p, n);
}

void DXFWritePatternHatch(DXFExportContext& c, const DXFPoint* p, int32_t n) {
    uint32_t k = Pen.fillKind;
    if (k > 8) {
        ShortString name = PatternGetName(k);
        std::string_view text = ShortStringView(name);
        ShortString part;
        // Only the part before the first underscore is looked up. Without an underscore, find
        // returns npos and substr keeps the whole name.
        std::string_view first = text.substr(0, text.find('_'));
        part.length = uint8_t(std::min<size_t>(first.size(), 255));
        std::copy(first.begin(), first.begin() + part.length, part.text);
        int32_t index = HatchIndexForName(part);
        // A name that leads to no index from 1 to 16 writes no hatch.
        if (index >= 1 && index <= 16) DXFWriteHatch(c, p, n, index, 8);
    } else if (k >= 2 && k <= 7) {
        // Kinds 2 to 7 become crossed diagonals with spacings 2 to 12; kind 4 gives 6. They are
        // built in pattern slot 20, which each call overwrites, so the slot must be set right
        // before the hatch is written.
        uint32_t s = 2 * (k - 1);
        PatternSet(20, (2u << 24) | (s << 16), (3u << 24) | (s << 16));
        DXFWriteHatch(c, p, n, 20, 8);
    } else if (k == 8) {
        // Solid white: the outline that follows is filled white as well.
        Pen.fillKind = 1;
        // Both pen values must be set before the call, since DXFWriteHatch reads the solid flag
        // and the colour from the pen.
        Pen.fillColor = 0xFFFFFF;
        DXFWriteHatch(c, p, n, 20, 8);
    } else {
        // Kind 1 arrives here. It is solid, so no pattern lines are read and 20 serves only to
        // form the hatch name.
        DXFWriteHatch(c, p, n, 20, 8);
    }
}
