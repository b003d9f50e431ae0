// DXF import of TEXT, ATTDEF and ATTRIB: the group reader, the placement of a text by its alignment points,
// rotation and mirroring, and the consumers of the three passes. Which page object a text becomes depends on its
// tag and on whether an INSERT with attributes has opened a symbol.
#include "dxf/dxf_texts_in.h"

#include <cmath>

#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/text_measure.h"
#include "dxf/dxf_blocks_symbols.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "render/drawing_stream.h"

namespace {

// Multiplies degrees into radians: 90 becomes about 1.5708.
constexpr double kRadians = 0.017453292519943;

// An infinite or not-a-number value becomes 0, so it can't spread into the coordinates, sizes and
// angles computed from it.
double Number(const ShortString& value) {
    double v = DXFNumber(value);
    return std::isfinite(v) ? v : 0.0;
}

// The text attributes every text entity starts from.
void ResetText(DXFImportContext& c) {
    DXFResetEntity(c);
    c.textSize = 0;
    c.textFont = 0;
    c.textFace = 0;
    c.textJust = 0;
    c.textLineSpacing = 256;
    c.textColor = 0;
    // Multiplied by the text size this gives the box height, so it starts at one line and not at
    // 0.
    c.textLines = 1;
    c.text.length = 0;
    c.tagName.length = 0;
}

// The value of group 1 decoded as one line into the context's text (kept as read until then).
void DecodeText(DXFImportContext& c) {
    // The decoder gets a copy because its result goes into c.text, the very string that is being
    // read.
    ShortString raw = c.text;
    DXFReadText(c, raw);
}

// The size stays 0 when no group 40 was read, so a text without a height is dropped just like an
// empty one.
bool HasText(const DXFImportContext& c) {
    return c.text.length > 0 && c.textSize > 0;
}

// The placement works relative to the insertion point, which is added only here. A rotation
// therefore turns the box offset around that point and not around the page origin.
void PlaceAtInsertion(DXFImportContext& c, const DXFTextRecord& r, TextBox& box) {
    DXFTextPlacement(c, r, box);
    box.x = DXFPageCoordinate(double(box.x) + r.insertX);
    box.y = DXFPageCoordinate(double(box.y) + r.insertY);
}

void AddBlockText(DXFImportContext& c, const DXFTextRecord& r, DataBuffer* s) {
    // Decoding has to come first, as both the emptiness test and the measured width use the
    // decoded text.
    DecodeText(c);
    if (!HasText(c)) return;
    TextBox box;
    PlaceAtInsertion(c, r, box);
    DXFStreamText(s, c, box, c.rotation);
}

} // namespace

int32_t DXFReadTextEntity(DXFImportContext& c, DXFTextRecord& r) {
    ResetText(c);
    r = DXFTextRecord{};
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        switch (c.groupCode) {
        case 0:
            DXFSetName(c.entityName, value);
            break;
        case 1:
            c.text = value;
            break;
        // These three groups share one target, so whichever is read last supplies the tag.
        case 2:
        case 999:
        case 1000:
            DXFSetName(c.tagName, value);
            break;
        case 3:
            break;
        case 7:
            DXFApplyTextStyle(c, value);
            break;
        case 10:
            // The alignment point starts as a copy of the insertion point. Without groups 11 and
            // 21 the two stay equal, and DXFTextPlacement then makes no alignment shift. Groups 11
            // and 21 must follow 10 and 20, or they would be overwritten here.
            r.insertX = r.alignX = DXFMapX(c, Number(value));
            break;
        case 20:
            r.insertY = r.alignY = DXFMapY(c, Number(value));
            break;
        case 11:
            r.alignX = DXFMapX(c, Number(value));
            break;
        case 21:
            r.alignY = DXFMapY(c, Number(value));
            break;
        case 40: {
            double h = Number(value);
            // Two measures come from one height: r.height positions the box vertically, while
            // c.textSize, with its own factor and scale, is the font size.
            r.height = DXFPageCoordinate(h * c.scaleY);
            c.textSize = DXFPageCoordinate(c.textSizeFactor * h * c.scale);
            break;
        }
        case 41: {
            double f = Number(value);
            // Width factors from 1.0 to 1.2 leave the face alone: 0.8 condenses, 1.1 changes
            // nothing, 1.5 extends.
            if (f < 1.0) c.textFace = int16_t(c.textFace | kFaceCondensed);
            if (f > 1.2) c.textFace = int16_t(c.textFace | kFaceExtended);
            break;
        }
        case 51:
            // Slant is only on or off: any positive oblique angle gives italic, whatever its size.
            if (Number(value) > 0) c.textFace = int16_t(c.textFace | kFaceItalic);
            break;
        case 50:
            // Reverses the sense of rotation: 30 becomes 330, and 0 becomes 360 and then 0. An
            // angle above 360 may stay negative, 400 giving -40, which is the same turn.
            c.rotation = float(std::fmod(std::fmod(360.0 - Number(value), 360.0), 360.0));
            break;
        case 62:
            c.textColor = DXFColor(c, DXFInteger(value));
            DXFReadCommonGroup(c, value); // a negative number hides the text
            break;
        case 70:
            r.attribFlags = uint16_t(DXFInteger(value));
            break;
        case 71:
            r.generation = uint16_t(DXFInteger(value));
            break;
        case 72:
            r.horizontal = uint16_t(DXFInteger(value));
            break;
        // TEXT has its vertical alignment in group 73, attributes have theirs in 74; one reader
        // serves both, and the later group wins.
        case 73:
        case 74:
            r.vertical = uint16_t(DXFInteger(value));
            break;
        case 1010:
            c.xdataPoint.x = DXFMapX(c, Number(value));
            break;
        case 1020:
            c.xdataPoint.y = DXFMapY(c, Number(value));
            break;
        default:
            DXFReadCommonGroup(c, value);
            break;
        }
        // The break inside the switch leaves only the switch, so the loop needs its own exit at
        // the next entity.
        if (c.groupCode == 0) break;
    }
    // Has to run before the condensed step below: that sets a non-zero font, after which the
    // default look-up would return at once.
    DXFDefaultTextFont(c);
    // A condensed face is shown by the narrow font.
    if (c.textFace & kFaceCondensed) {
        c.textFont = kDXFFontArialNarrow;
        c.textFace = int16_t(c.textFace & 0xF);
    }
    return result;
}

float DXFTextWidth(const DXFImportContext& c, const ShortString& text) {
    float w = TextMeasurePString(text, c.textSize, c.textFont, c.textFace, kTextEncodingUTF8);
    // Written as a negated comparison so that a not-a-number width also falls back to the text
    // size. An empty text thus still gets a box one text size wide.
    if (!(w >= c.textSize)) w = c.textSize;
    // Adds an eighth as a margin and drops the fraction: 40 becomes 45, 10 becomes 11. Widths up
    // to 2 stay as measured, where truncating would cost too much.
    if (w > 2.0f) w = std::trunc(w * 1.125f);
    return w;
}

// Unlike DXFTextWidth this sets no minimum width, and a width that is not finite counts as 0.
float DXFTextBytesWidth(const DXFImportContext& c, const uint8_t* bytes, int32_t length) {
    float w = TextMeasureBytes(bytes, length, c.textSize, c.textFont, c.textFace, kTextEncodingUTF8);
    if (!std::isfinite(w)) w = 0;
    if (w > 2.0f) w = std::trunc(w * 1.125f);
    return w;
}

// Turns only the box's corner around (0, 0); width and height stay unrotated, as the angle is
// handed on separately. At 90 degrees the offset (0, 10) becomes about (-10, 0).
void DXFRotateOffset(FloatRect& box, double degrees) {
    if (degrees == 0) return;
    double a = degrees * kRadians;
    double x = box.x, y = box.y;
    box.x = float(x * std::cos(a) - y * std::sin(a));
    box.y = float(y * std::cos(a) + x * std::sin(a));
}

// Besides the box, this may change c.textJust and, for fitted text, c.textSize. Pen or stream
// attributes must therefore be set after it, and the text, font and size must be final before it.
void DXFTextPlacement(DXFImportContext& c, const DXFTextRecord& r, TextBox& box) {
    box = FloatRect{0, r.height, DXFTextWidth(c, c.text), c.textSize * float(c.textLines)};
    if (c.rotation != 0) {
        // A turned text keeps its insertion point; only the justification follows the alignment.
        c.textJust = int16_t(r.horizontal <= 2 ? r.horizontal : 0);
    } else {
        if (r.alignX != r.insertX) {
            float dx = r.alignX - r.insertX;
            float adx = std::fabs(dx);
            // A span wider than the text widens the box, with the same margin as a measured width:
            // a distance of 100 against a width of 60 gives 112.
            if (r.horizontal != 0 && adx > box.w) box.w = adx > 2 ? std::trunc(adx * 1.125f) : adx;
            switch (r.horizontal) {
            case 0:
                c.textJust = 0;
                break;
            case 1:
            case 4:
                // Centres the box on the alignment point: distance 40 and width 60 give x = 10, so
                // the box runs from 10 to 70.
                box.x = dx - box.w / 2;
                c.textJust = 1;
                break;
            case 2:
            case 3:
                // Puts the right edge on the alignment point: distance 40 and width 60 give x =
                // -20.
                box.x = dx - box.w;
                c.textJust = 2;
                break;
            case 5:
                // Fitted between the two points: the size follows the width.
                c.textJust = 0;
                // With 30 between the points and a measured width of 60, size 12 becomes 6. The
                // box height was computed from the old size and has to be renewed.
                if (box.w > 0) c.textSize = dx / box.w * c.textSize;
                box.h = c.textSize * float(c.textLines);
                break;
            default:
                break;
            }
        }
        if (r.alignY != r.insertY) {
            float dy = r.alignY - r.insertY;
            // With height 10 and dy 4 the cases 1, 2 and 3 give y = 17, 9 and 4. Case 0 ignores dy
            // and keeps the starting y.
            switch (r.vertical) {
            case 0:
                box.y = r.height;
                break;
            case 1:
                box.y = r.height * 1.3f + dy;
                break;
            case 2:
                box.y = r.height * 0.5f + dy;
                break;
            case 3:
                box.y = dy;
                break;
            default:
                box.y = dy + r.height;
                break;
            }
        }
    }
    DXFRotateOffset(box, c.rotation);
    // Mirroring moves the origin to the opposite edge and negates the extent, so the box covers
    // the same area: x 10, width 60 becomes x 70, width -60. Bit 2 mirrors horizontally, bit 4
    // vertically.
    if (r.generation & 2) {
        box.x += box.w;
        box.w = -box.w;
    }
    if (r.generation & 4) {
        box.y += box.h;
        box.h = -box.h;
    }
}

// A font already set is kept. The second spelling is tried only when the first style isn't found,
// and Helvetica also steps in when a style was found but left the font at 0.
void DXFDefaultTextFont(DXFImportContext& c) {
    if (c.textFont != 0) return;
    if (!DXFApplyTextStyle(c, ShortStringFrom("Standard"))) DXFApplyTextStyle(c, ShortStringFrom("STANDARD"));
    if (c.textFont == 0) c.textFont = kDXFFontHelvetica;
}

// Copies the context into the shared Pen, so it must follow DXFTextPlacement and precede the
// emitting call. A single line gets spacing 256 whatever the context holds.
void DXFTextPen(DXFImportContext& c) {
    c.page->layer = int16_t(c.layer);
    Pen.font = c.textFont;
    Pen.face = c.textFace;
    Pen.textSize = c.textSize;
    Pen.textColor = c.textColor;
    Pen.justification = uint16_t(c.textJust);
    Pen.lineSpacing = c.textLines < 2 ? 256 : uint16_t(c.textLineSpacing);
    Pen.rotation = c.rotation;
}

void DXFStreamText(DataBuffer* s, const DXFImportContext& c, const FloatRect& box, float rotation) {
    StreamSetTextFont(s, c.textFont, c.textFace);
    StreamSetTextSize(s, c.textSize);
    StreamSetTextView(s, uint16_t(c.textJust));
    StreamSetTextColor(s, c.textColor);
    StreamSetRotate(s, rotation);
    StreamAddText(s, box.x, box.y, box.w, box.h, c.text);
}

// Mode 2 shows every definition. Mode 1 shows only constant, visible ones: flags 2 passes, 0 and 3
// don't. Any other mode shows none.
bool DXFAttDefShown(const DXFImportContext& c, uint16_t flags) {
    return c.attribMode == 2 || (c.attribMode == 1 && (flags & 3) == 2);
}

// In mode 1 only the invisible bit matters here, so flags 0 and 2 both pass.
bool DXFAttribShown(const DXFImportContext& c, uint16_t flags) {
    return c.attribMode == 2 || (c.attribMode == 1 && !(flags & 1));
}

void DXFPrescanText(DXFImportContext& c, const DXFTextRecord& r) {
    // Only the insertion point enters the extents; the text is neither decoded nor measured in
    // this pass.
    if (!(c.hidden & 1)) DXFGrowExtents(c, r.insertX, r.insertY);
}

void DXFBlockText(DXFImportContext& c, const DXFTextRecord& r, DataBuffer* s) {
    if (!(c.hidden & 1) && s) AddBlockText(c, r, s);
}

void DXFPageText(DXFImportContext& c, const DXFTextRecord& r) {
    if (c.hidden & 1) return;
    DecodeText(c);
    if (!HasText(c)) return;
    TextBox box;
    PlaceAtInsertion(c, r, box);
    DXFTextPen(c);
    if (c.tagName.length)
        DXFTaggedText(c, box);
    else
        DXFEmitText(c, box, reinterpret_cast<const uint8_t*>(c.text.text), c.text.length);
}

void DXFBlockAttDef(DXFImportContext& c, const DXFTextRecord& r, DataBuffer* s) {
    if (!(c.hidden & 1) && DXFAttDefShown(c, r.attribFlags) && s) AddBlockText(c, r, s);
}

void DXFPageAttDef(DXFImportContext& c, const DXFTextRecord& r) {
    if ((c.hidden & 1) || !DXFAttDefShown(c, r.attribFlags)) return;
    DecodeText(c);
    if (!HasText(c)) return;
    TextBox box;
    PlaceAtInsertion(c, r, box);
    DXFTextPen(c);
    DXFEmitFeld(c, box, 0, kStatusSelected);
}

void DXFBlockAttrib(DXFImportContext& c, const DXFTextRecord& r, DataBuffer* s) {
    if (!(c.hidden & 1) && DXFAttribShown(c, r.attribFlags) && s) AddBlockText(c, r, s);
}

void DXFPageAttrib(DXFImportContext& c, const DXFTextRecord& r) {
    if ((c.hidden & 1) || !DXFAttribShown(c, r.attribFlags)) return;
    // An attribute is placed even with an empty value: inside a symbol it still makes the symbol's field.
    DecodeText(c);
    TextBox box;
    PlaceAtInsertion(c, r, box);
    DXFTextPen(c);
    // UntaggedAsRemark counts only inside a symbol and UntaggedAsField only outside one; a tag
    // takes precedence over both.
    if (c.options & DXFImportOptions::insideSymbol) {
        if (c.tagName.length)
            DXFSymbolAttrib(c, box);
        else if (c.options & DXFImportOptions::UntaggedAsRemark)
            DXFEmitField(c, box, 0, kFieldRemark, FourCC("sBem"));
        else
            DXFEmitText(c, box, reinterpret_cast<const uint8_t*>(c.text.text), c.text.length);
    } else if (c.tagName.length) {
        DXFTaggedText(c, box);
    } else if (c.options & DXFImportOptions::UntaggedAsField) {
        DXFEmitFeld(c, box, 0, kStatusSelected);
    } else {
        DXFEmitText(c, box, reinterpret_cast<const uint8_t*>(c.text.text), c.text.length);
    }
}

namespace {

// TEXT, ATTDEF and ATTRIB share the group reader; the consumer of the pass follows.
int32_t ReadTextAndConsume(DXFImportContext& c, DXFPass pass, DataBuffer* s,
                           void (*block)(DXFImportContext&, const DXFTextRecord&, DataBuffer*),
                           void (*page)(DXFImportContext&, const DXFTextRecord&)) {
    DXFTextRecord r;
    // The groups are read in every pass, even if the consumer then drops the text, because the
    // reader must end up at the next entity.
    int32_t result = DXFReadTextEntity(c, r);
    if (pass == DXFPass::Prescan)
        DXFPrescanText(c, r);
    else if (pass == DXFPass::Block)
        block(c, r, s);
    else
        page(c, r);
    return result;
}

} // namespace

int32_t DXFEntityText(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadTextAndConsume(c, pass, s, DXFBlockText, DXFPageText);
}

int32_t DXFEntityAttDef(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadTextAndConsume(c, pass, s, DXFBlockAttDef, DXFPageAttDef);
}

int32_t DXFEntityAttrib(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadTextAndConsume(c, pass, s, DXFBlockAttrib, DXFPageAttrib);
}
