// DXF import of MTEXT. The chunks of the text are decoded one paragraph at a time ("\P" ends a line); formatting
// codes, font codes and braces are handled by the text decoder.
#include "dxf/dxf_mtext_in.h"

#include <algorithm>
#include <cmath>

#include "core/object_store.h"
#include "core/text_encoding.h"
#include "dxf/dxf_blocks_symbols.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "dxf/dxf_texts_in.h"

namespace {

constexpr double kRadians = 0.017453292519943;

double Number(const ShortString& value) {
    double v = DXFNumber(value);
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// The box moved by the attachment point: columns left, centre, right; rows top, middle, bottom.
void DXFMTextAttach(DXFImportContext& c, FloatRect& box) {
    float w = box.w, h = box.h;
    int a = c.mtextAttach;
    if (a < 1 || a > 9) {
        box.x = box.y = 0;
        return;
    }
    int column = (a - 1) % 3, row = (a - 1) / 3;
    box.x = column == 0 ? 0 : column == 1 ? -w / 2 : -w;
    box.y = row == 0 ? 0 : row == 1 ? h / 2 : h;
    c.textJust = int16_t(column);
}

int32_t DXFReadMText(DXFImportContext& c, DXFMTextRecord& r, std::vector<uint8_t>& mtextData) {
    DXFResetEntity(c);
    c.textSize = 0;
    c.textFont = 0;
    c.textFace = 0;
    c.textJust = 0;
    c.textLineSpacing = 426; // 5/3 of a line
    c.textColor = 0;
    c.text.length = 0;
    c.mtextAttach = 0;
    c.mtextDirection = 0;
    r = DXFMTextRecord{};
    mtextData.clear();
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        switch (c.groupCode) {
        case 0:
            DXFSetName(c.entityName, value);
            break;
        case 1:
        case 3:
            mtextData.insert(mtextData.end(), value.text, value.text + value.length);
            break;
        case 7:
            DXFApplyTextStyle(c, value);
            break;
        case 10:
            r.insertX = DXFMapX(c, Number(value));
            break;
        case 20:
            r.insertY = DXFMapY(c, Number(value));
            break;
        case 11:
            r.dirX = float(Number(value));
            break;
        case 21:
            r.dirY = float(Number(value));
            break;
        case 40: {
            double h = Number(value);
            r.height = DXFPageCoordinate(h * c.scaleY);
            c.textSize = DXFPageCoordinate(c.textSizeFactor * h * c.scale);
            break;
        }
        case 41:
            r.refWidth = DXFPageCoordinate(Number(value) * c.scaleX);
            break;
        case 42:
            r.charWidth = DXFPageCoordinate(Number(value) * c.scaleX);
            break;
        case 43:
            r.charHeight = DXFPageCoordinate(Number(value) * c.scaleY);
            break;
        case 44:
            c.textLineSpacing = int16_t(std::clamp(std::trunc(Number(value) * 256 + 256), -32768.0, 32767.0));
            break;
        case 50:
            // The angle is in degrees, as every writer of MTEXT puts it (a margin text reads 90); taken as radians,
            // such a text would come out slanted and away from its place. The sense is TEXT's: minus the angle.
            c.rotation = float(-std::fmod(Number(value), 360.0));
            break;
        case 62:
            c.textColor = DXFColor(c, DXFInteger(value));
            DXFReadCommonGroup(c, value);
            break;
        case 71:
            c.mtextAttach = int16_t(std::clamp(DXFInteger(value), -32768, 32767));
            break;
        case 72:
            c.mtextDirection = int16_t(std::clamp(DXFInteger(value), -32768, 32767));
            break;
        case 73:
            break;
        default:
            DXFReadCommonGroup(c, value);
            break;
        }
        if (c.groupCode == 0) break;
    }
    return result;
}

void DXFMTextPlacement(DXFImportContext& c, const DXFMTextRecord& r, FloatRect& box, const uint8_t* line,
                       int32_t length) {
    box = FloatRect{0, 0, r.refWidth, r.height};
    if (r.refWidth == 0) box.w = DXFTextBytesWidth(c, line, length);
    // A direction turns the text; a plain arctangent keeps it between -90 and 90 degrees.
    if (r.dirX != 0 && r.dirY != 0) c.rotation = float(std::atan(-r.dirY / r.dirX) * 180 / 3.14159265359);
    DXFMTextAttach(c, box);
    DXFRotateOffset(box, c.rotation);
    box.x = DXFPageCoordinate(double(box.x) + r.insertX);
    box.y = DXFPageCoordinate(double(box.y) + r.insertY);
    box.h = c.textSize;
}

void DXFPrescanMText(DXFImportContext& c, const DXFMTextRecord& r) {
    if (c.hidden & 1) return;
    DXFGrowExtents(c, r.insertX, r.insertY);
}

namespace {

// Each non-empty paragraph as one text in the block stream (when s is given) or one text object on the page.
void MTextParagraphs(DXFImportContext& c, DXFMTextRecord& r, std::vector<uint8_t>& mtextData, DataBuffer* s) {
    int32_t n = int32_t(std::min<size_t>(mtextData.size(), size_t(INT32_MAX)));
    int32_t pos = 0;
    while (pos < n) {
        // A paragraph that decodes to more than 255 bytes leaves the text empty and is skipped.
        c.text.length = 0;
        pos = DXFDecodeText(c, mtextData.data(), n, pos, false);
        if (c.text.length == 0 || c.textSize <= 0) continue;
        DXFDefaultTextFont(c); // after the paragraph's own font code
        (void)PStringConvert(c.text, c.textEncoding, kTextEncodingUTF8);
        FloatRect box;
        DXFMTextPlacement(c, r, box, reinterpret_cast<const uint8_t*>(c.text.text), c.text.length);
        if (s) {
            DXFStreamText(s, c, box, c.rotation);
        } else {
            DXFTextPen(c);
            DXFEmitText(c, box, reinterpret_cast<const uint8_t*>(c.text.text), c.text.length);
        }
        double step = c.textLineSpacing * double(r.height) / 256;
        r.insertX = DXFPageCoordinate(r.insertX + step * std::sin(c.rotation * kRadians));
        r.insertY = DXFPageCoordinate(r.insertY - step * std::cos(c.rotation * kRadians));
    }
}

} // namespace

void DXFBlockMText(DXFImportContext& c, DXFMTextRecord& r, std::vector<uint8_t>& mtextData, DataBuffer* s) {
    if ((c.hidden & 1) || !s) return;
    MTextParagraphs(c, r, mtextData, s);
}

void DXFPageMText(DXFImportContext& c, DXFMTextRecord& r, std::vector<uint8_t>& mtextData) {
    if (c.hidden & 1) return;
    MTextParagraphs(c, r, mtextData, nullptr);
}

int32_t DXFEntityMText(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    DXFMTextRecord r;
    std::vector<uint8_t> mtextData;
    int32_t result = DXFReadMText(c, r, mtextData);
    if (pass == DXFPass::Prescan)
        DXFPrescanMText(c, r);
    else if (pass == DXFPass::Block)
        DXFBlockMText(c, r, mtextData, s);
    else
        DXFPageMText(c, r, mtextData);
    return result;
}
