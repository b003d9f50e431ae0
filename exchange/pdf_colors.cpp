/*
 * Turns the colour, transparency and dash operands of PDF content into the drawing's 24-bit
 * colours and line kinds. A colour space is reduced to a kind code; the colours it names go as a
 * side effect into the import work's colour table, which PDFColorToRGB reads back later, so the
 * space must be set before its operands are converted. All spaces share that table: Indexed
 * entries start at 0, Separation and DeviceN colorants at 200, and a later space overwrites what
 * an earlier one left. Dash arrays are scaled by the line width, then matched against the built-in
 * styles before one is added to the drawing.
 */
#include "exchange/pdf_colors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/graphic_stores.h"
#include "exchange/pdf_import_utils.h"
#include "platform/pdf.h"
#include "render/line_styles.h"

namespace {

// Nested colour spaces (an Indexed base, a Separation alternate, ...) are read this deep at most.
constexpr int kMaxSpaceDepth = 8;

// A component 0 .. 1 as a byte, truncated; values outside are held to the range. Operands are 32-bit floats, in
// which a decimal such as 0.6 lies a little below its value: the small allowance lets 1 - 0.6 give 102 as the
// written number does, without moving any value that lies a visible step away from the next byte.
uint32_t Component(double v) {
    // Written as a negated comparison so that NaN also ends here and gives 0 instead of reaching
    // the integer cast.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return std::min(uint32_t(v * 255.0 + 1e-3), 255u);
}

// Holds an operand to 0 .. 1, NaN giving 0, and widens it so that the products in PDFCmykToRGB are
// formed in double.
double Clamped(float v) {
    return v > 0 ? (v < 1 ? double(v) : 1.0) : 0.0;
}

struct NamedColorant {
    std::string_view name;
    uint32_t color;
};
constexpr NamedColorant kColorants[] = {
    {"Black", 0x000000}, {"White", 0xFFFFFF}, {"Red", 0xFF0000},     {"Green", 0x00FF00},
    {"Blue", 0x0000FF},  {"Cyan", 0x00FFFF},  {"Magenta", 0xFF00FF}, {"Yellow", 0xFFFF00},
};

// Leaves the output untouched when the name is unknown; callers then fall back to the alternate
// space.
bool ColorantColor(std::string_view name, uint32_t* color) {
    for (const NamedColorant& c : kColorants)
        if (c.name == name) {
            *color = c.color;
            return true;
        }
    return false;
}

uint32_t DeviceKind(std::string_view name) {
    if (name == "DeviceGray") return kPdfSpaceGray;
    if (name == "DeviceRGB") return kPdfSpaceRGB;
    if (name == "DeviceCMYK") return kPdfSpaceCMYK;
    return 0;
}

// The kind of element k of a colour space array read as a space of its own: a device name or an array.
uint32_t ElementKind(PdfImportWork& work, const PdfArray* array, size_t k, int depth) {
    std::string name;
    if (PdfArrayGetName(array, k, &name)) return DeviceKind(name);
    PdfArray* inner = nullptr;
    if (PdfArrayGetArray(array, k, &inner)) return PDFColorSpaceFromArray(work, inner, depth + 1);
    return 0;
}

// ICCBased: the Alternate name decides the kind; an array or no Alternate keeps ICC.
uint32_t IccKind(const PdfStream* stream) {
    // An Alternate that is a name but no device name gives 0, not ICC.
    PdfDict* dict = PdfStreamGetDictionary(stream);
    std::string alternate;
    if (dict && PdfDictGetName(dict, "Alternate", &alternate)) return DeviceKind(alternate);
    return kPdfSpaceICC;
}

// Table words are 0xRRGGBB00, so the shift yields 0x00RRGGBB. The index is not checked here;
// callers pass 200, 201 or a value already held to 0 .. 255.
uint32_t Entry(const PdfImportWork& work, int32_t k) {
    return work.colorTable[k] >> 8;
}

} // namespace

// The factor copies one byte into all three channels: 0.5 gives 127, hence 0x7F7F7F.
uint32_t PDFGrayToRGB(float v) {
    return Component(v) * 0x010101u;
}

uint32_t PDFComponentsToRGB(float r, float g, float b) {
    return (Component(r) << 16) + (Component(g) << 8) + Component(b);
}

// Each channel is (1 - ink) * (1 - k). For c 0, m 0.5, y 1, k 0.2 the factors are 0.8, 0.4 and 0,
// giving 204, 102 and 0: 0xCC6600.
uint32_t PDFCmykToRGB(float c, float m, float y, float k) {
    double kk = 1 - Clamped(k);
    return (Component((1 - Clamped(c)) * kk) << 16) + (Component((1 - Clamped(m)) * kk) << 8) +
           Component((1 - Clamped(y)) * kk);
}

uint32_t PDFTintColor(uint32_t color, int32_t tint) {
    if (tint <= 0) return 0;
    if (tint >= 255) return color & 0xFFFFFF;
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        uint32_t channel = (color >> shift) & 0xFF;
        // Truncated, not rounded: 0xFF8000 at tint 128 gives 128, 64 (from 64.25) and 0, so
        // 0x804000.
        out |= uint32_t(double(channel) / 255.0 * tint) << shift;
    }
    return out;
}

void PDFSetIndexedColor(PdfImportWork& work, const uint8_t* lookup, size_t length, int32_t count) {
    if (count < 1) return;
    // Entries beyond the table's 256 are not stored.
    int32_t n = std::min(count, 256);
    // The length is tested against the full count, not the 256 stored. Two entries are CMYK with 8
    // bytes or more and RGB with 6 or 7; shorter data leaves the table as it was.
    if (length >= 4 * size_t(count)) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* p = lookup + 4 * i;
            // The inks are inverted first, then scaled by the remaining light: bytes 0, 255, 255,
            // 55 give k = 200 and the word 0xC8000000.
            uint32_t k = 255 - p[3];
            uint32_t r = (255 - p[0]) * k / 255, g = (255 - p[1]) * k / 255, b = (255 - p[2]) * k / 255;
            work.colorTable[i] = (r << 24) | (g << 16) | (b << 8);
        }
    } else if (length >= 3 * size_t(count)) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* p = lookup + 3 * i;
            work.colorTable[i] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8);
        }
    }
}

uint32_t PDFColorSpaceFromArray(PdfImportWork& work, const PdfArray* array, int depth) {
    std::string family;
    if (depth > kMaxSpaceDepth || !PdfArrayGetName(array, 0, &family)) return 0;
    if (family == "CalRGB") return kPdfSpaceCalRGB;
    if (family == "CalGray") return kPdfSpaceCalGray;
    if (family == "Lab") return kPdfSpaceLab;
    if (uint32_t device = DeviceKind(family)) return device;
    if (family == "ICCBased") {
        PdfStream* stream = nullptr;
        return PdfArrayGetStream(array, 1, &stream) ? IccKind(stream) : kPdfSpaceICC;
    }
    if (family == "Separation") {
        std::string colorant;
        uint32_t color = 0;
        // A known colorant needs neither the alternate space nor the tint transform: its full
        // colour is kept and PDFTintColor scales it per operand.
        if (PdfArrayGetName(array, 1, &colorant) && ColorantColor(colorant, &color)) {
            work.colorTable[200] = color << 8;
            return kPdfSpaceSeparation;
        }
        return ElementKind(work, array, 2, depth);
    }
    if (family == "Indexed") {
        int64_t hival = 0;
        // Without a usable highest index the kind is still Indexed, but the table keeps its
        // earlier contents.
        if (!PdfArrayGetInteger(array, 2, &hival) || hival < 0) return kPdfSpaceIndexed;
        std::vector<uint8_t> lookup;
        std::string text;
        PdfStream* stream = nullptr;
        PdfDataFormat format = PdfDataFormat::Raw;
        if (PdfArrayGetStream(array, 3, &stream)) {
            // Data that fails to decode or is still in an image format must not be taken for
            // colour entries.
            if (!PDFDecodeStream(&work, stream, lookup, format) || format != PdfDataFormat::Raw) lookup.clear();
        } else if (PdfArrayGetString(array, 3, &text)) {
            lookup.assign(text.begin(), text.end());
        }
        // The highest index is capped before the narrowing cast, so a huge value cannot overflow
        // the count. The base space, element 1, is not read; the lookup's length alone tells CMYK
        // from RGB.
        int32_t count = int32_t(std::min<int64_t>(hival, 4095) + 1);
        if (!lookup.empty()) PDFSetIndexedColor(work, lookup.data(), lookup.size(), count);
        return kPdfSpaceIndexed;
    }
    if (family == "Pattern") {
        PdfArray* under = nullptr;
        std::string name;
        PdfStream* stream = nullptr;
        // Only an ICCBased underlying space whose Alternate is a name changes the result, so
        // DeviceRGB there makes the pattern space count as RGB.
        if (PdfArrayGetArray(array, 1, &under) && PdfArrayGetName(under, 0, &name) && name == "ICCBased" &&
            PdfArrayGetStream(under, 1, &stream)) {
            uint32_t kind = IccKind(stream);
            if (kind != kPdfSpaceICC) return kind;
        }
        return kPdfSpacePattern;
    }
    if (family == "DeviceN" || family == "NChannel") {
        PdfArray* names = nullptr;
        if (!PdfArrayGetArray(array, 1, &names)) return 0;
        size_t n = PdfArrayGetCount(names);
        bool allKnown = true;
        for (size_t i = 0; i < n; ++i) {
            std::string colorant;
            uint32_t color = 0;
            if (PdfArrayGetName(names, i, &colorant) && ColorantColor(colorant, &color)) {
                // Names past the 56th have no entry. Known names are stored even when a later
                // unknown one makes the alternate space decide the kind.
                if (200 + i <= 255) work.colorTable[200 + i] = color << 8;
            } else {
                allKnown = false;
            }
        }
        return allKnown ? kPdfSpaceDeviceN : ElementKind(work, array, 2, depth);
    }
    return 0;
}

uint32_t PDFSetColorSpaceByName(PDFImportState& state, std::string_view name) {
    PdfObject* object = state.contentStream ? PdfContentGetResource(state.contentStream, "ColorSpace", name) : nullptr;
    // The content stream's own resources come first; the state's dictionary is asked only when
    // they lack the name.
    if (!object && state.resources) {
        PdfDict* spaces = nullptr;
        if (PdfDictGetDictionary(state.resources, "ColorSpace", &spaces)) object = PdfDictGetObject(spaces, name);
    }
    PdfArray* array = nullptr;
    if (!object || !PdfObjectGetArray(object, &array) || !state.work) return 0;
    return PDFColorSpaceFromArray(*state.work, array);
}

uint32_t PDFColorToRGB(const PDFImportState& state, const float* o, int32_t count) {
    uint32_t kind = state.fillSpace;
    const PdfImportWork* work = state.work;
    // The operand count picks the conversion and the kind only refines it. ICC gives black for
    // one, three or four operands, as no profile is evaluated.
    switch (count) {
    case 1:
        if (kind == kPdfSpaceICC) return 0;
        if (kind == kPdfSpaceIndexed) {
            // Indexes outside the table give black.
            if (!work || !(o[0] >= 0 && o[0] < 256)) return 0;
            return Entry(*work, int32_t(o[0]));
        }
        if (kind == kPdfSpaceSeparation || kind == kPdfSpaceDeviceN)
            return work ? PDFTintColor(Entry(*work, 200), int32_t(Component(o[0]))) : 0;
        return PDFGrayToRGB(o[0]);
    case 2:
        if (!work) return 0;
        // Each operand tints its own colorant and the results are merged bitwise: full Red with
        // Blue at tint 128 gives 0xFF0080.
        return PDFTintColor(Entry(*work, 200), int32_t(Component(o[0]))) |
               PDFTintColor(Entry(*work, 201), int32_t(Component(o[1])));
    case 3:
        return kind == kPdfSpaceICC ? 0 : PDFComponentsToRGB(o[0], o[1], o[2]);
    case 4:
        return kind == kPdfSpaceICC ? 0 : PDFCmykToRGB(o[0], o[1], o[2], o[3]);
    default:
        return 0;
    }
}

uint32_t PDFRenderingIntent(std::string_view name) {
    if (name == "AbsoluteColorimetric") return 1;
    if (name == "RelativeColorimetric") return 2;
    if (name == "Perceptual") return 3;
    if (name == "Saturation") return 4;
    return 0;
}

void PDFSetExtGState(PDFImportState& state, std::string_view name) {
    // Unlike the colour space lookup, this has no fallback to the state's resources. Whenever a
    // step fails, the earlier transparency stays.
    if (!state.contentStream) return;
    PdfObject* object = PdfContentGetResource(state.contentStream, "ExtGState", name);
    PdfDict* dict = nullptr;
    double ca = 0;
    if (object && PdfObjectGetDictionary(object, &dict) && PdfDictGetNumber(dict, "ca", &ca))
        state.fillTransparency = float(1 - ca);
}

// The dash array handed to the line style lookup: count, total length, lengths.
using PDFDashRecord = DashPattern;

// The built-in line style (1 to 12) with this pattern at the width; 0 when none has it.
static int32_t LineStyleMatchDash(const PDFDashRecord& dash, float width) {
    return DashKindForPattern(dash, width);
}

uint16_t PDFSetDash(PDFImportState& state) {
    if (!state.work) return 0;
    const PdfTokens& t = state.work->tokens;
    // The last operand is the phase and is left out; the cap matches the local buffer of ten. An
    // empty array leaves n at 0 and means solid.
    int32_t n = std::min(t.count - 1, 10);
    if (n < 1) return 0;
    PDFDashRecord dash{};
    float lengths[10];
    for (int32_t k = 0; k < n; ++k)
        lengths[k] = t.operands[k];
    // A single length serves as both dash and gap, so 3 becomes 3 on, 3 off.
    if (n == 1) {
        lengths[1] = lengths[0];
        n = 2;
    }
    // Lengths are stored relative to the line width, with widths below 1 counted as 1. At width 2
    // the lengths 6 and 3 become 3 and 1.5, with period 4.5.
    float divisor = std::max(state.lineWidth, 1.0f);
    dash.count = n;
    for (int32_t k = 0; k < n; ++k) {
        dash.lengths[k] = lengths[k] / divisor;
        dash.period += dash.lengths[k];
    }
    // A pattern without length draws as a solid line; it is not stored.
    if (!(dash.period > 0) || !std::isfinite(dash.period)) return 0;
    // The width passed is 1 because the lengths are already divided by it. Trying the built-in
    // styles first keeps the drawing from gaining definitions for patterns they cover.
    if (int32_t kind = LineStyleMatchDash(dash, 1.0f)) return uint16_t(kind);
    if (!state.drawing) return 0;
    return uint16_t(StyleFindOrAddDash(state.drawing, dash));
}
