// DXF import of entity attributes and the named tables: common groups, colours, line weights, line types, layers,
// text styles with their fonts, dimension styles, and blocks found and placed by name.
#include "dxf/dxf_tables_in.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/font_numbers.h"
#include "core/graphic_stores.h"
#include "core/pstring_table.h"
#include "dxf/dxf_reader.h"
#include "render/drawing_stream.h"

// Translates DXF attributes and named table entries into the drawing state held in the import
// context. The table readers share one pattern: collect groups up to the next group 0, keep its
// value as the entity name, store the entry, and stop at the end of the table. Entities later
// refer to those entries by name, and the look-ups copy the entry's values into the current
// colour, width, font or size. Line types have to be read before layers, since a layer stores the
// dash number found at that moment. Blocks are held as drawing streams until they are released at
// the end.
void DXFResetEntity(DXFImportContext& c) {
    c.entityName.length = 0;
    c.lineKind = 0;
    c.lineWidth = defaultLineWidth(c);
    c.color = 0;
    c.hidden = 0;
    c.rotation = 0;
}

uint32_t DXFColor(const DXFImportContext& c, int32_t number) {
    // Colour 7 is the DXF colour shown black or white depending on the background; it becomes 0,
    // as does any number outside 1 to 255 or a missing palette.
    if (number < 1 || number > 255 || number == 7 || !c.palette) return 0;
    return PaletteGetColor(c.palette, number, kPaletteDXF) & 0xFFFFFF;
}

uint32_t DXFEntityColor(DXFImportContext& c, int32_t number) {
    // A negative number marks something switched off: -3 sets the hidden bit and then counts as
    // colour 3.
    if (number < 0) {
        c.hidden |= 1;
        // INT32_MIN has no positive counterpart, so negating it would overflow.
        number = number == INT32_MIN ? 0 : -number;
    }
    return DXFColor(c, number);
}

float DXFLineWeight(const DXFImportContext& c, int32_t weight) {
    // Weights are hundredths of a millimetre. Zero and the negative special values, such as "by
    // layer", fall back to the default width.
    if (!(c.options & DXFImportOptions::ShowLineWeight) || weight <= 0) return defaultLineWidth(c);
    switch (weight) {
    case 18:
        return 0.75f;
    case 25:
        return 1.0f;
    case 35:
        return 1.5f;
    case 50:
        return 2.0f;
    case 70:
        return 3.0f;
    case 100:
        return 4.0f;
    case 140:
        return 6.0f;
    case 200:
        return 8.0f;
    default:
        // Other weights follow 4 units per millimetre, so 30 gives 1.2. The listed ones are partly
        // rounded to handier widths: 35 would give 1.4 and gets 1.5.
        return float(weight) * 4.0f / 100.0f;
    }
}

// ASCII upper case of a short string.
static std::string UpperAscii(const ShortString& s) {
    std::string out(s.text, s.length);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    return out;
}

uint16_t DXFFindLineType(const DXFImportContext& c, const ShortString& name) {
    // This one name matches in any letter case, while the names in the table are compared byte by
    // byte. A name not found also gives 0, the same as a continuous line.
    if (UpperAscii(name) == "CONTINUOUS") return 0;
    for (const DXFLineTypeRecord& record : c.lineTypes)
        if (ShortStringView(record.name) == ShortStringView(name)) return record.dash;
    return 0;
}

// A DXF name in the file's encoding as UTF-8 (layer names are kept in UTF-8).
static ShortString NameToUTF8(const DXFImportContext& c, const ShortString& name) {
    // The name is taken literally: only the encoding changes, no control code is read.
    uint32_t encoding = c.textEncoding;
    // The copy is returned unchanged for ASCII and for well-formed UTF-8; only the Latin 1 branch
    // below rewrites it.
    ShortString out = name;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(name.text);
    bool ascii = true;
    for (int i = 0; i < name.length; ++i)
        ascii = ascii && s[i] < 0x80;
    if (!ascii) {
        bool utf8 = encoding == kTextEncodingUTF8;
        if (utf8) {
            // Well-formed UTF-8 stays.
            int i = 0;
            while (i < name.length && utf8) {
                uint8_t b = s[i];
                int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
                // A bad lead byte or a sequence cut off by the end clears utf8, which ends the
                // loop and sends the name through the Latin 1 conversion instead.
                if (more < 0 || i + more >= name.length) utf8 = false;
                for (int k = 1; utf8 && k <= more; ++k)
                    utf8 = (s[i + k] & 0xC0) == 0x80;
                i += more + 1;
            }
        }
        if (!utf8) {
            int o = 0;
            for (int i = 0; i < name.length; ++i) {
                uint8_t b = s[i];
                // Bytes 0x80 to 0x9F are mapped through the code table first, and the result is
                // then encoded like any other byte; E4, for instance, becomes C3 A4.
                if (b >= 0x80 && b <= 0x9F) b = c.codeTable[b];
                if (b < 0x80) {
                    if (o + 1 > 255) break;
                    out.text[o++] = char(b);
                } else {
                    if (o + 2 > 255) break;
                    out.text[o++] = char(0xC0 | (b >> 6));
                    out.text[o++] = char(0x80 | (b & 0x3F));
                }
            }
            out.length = uint8_t(o);
        }
    }
    return out;
}

namespace {

// A name as the layer table compares names: each byte without its bits 0x20 and 0x80.
std::string LayerNameKey(const uint8_t* bytes, size_t n) {
    std::string key(reinterpret_cast<const char*>(bytes), n);
    // Clearing bit 0x20 makes "Wall" and "WALL" one key. Different names can share a key too, so a
    // hit still has to be checked against the stored name.
    for (char& b : key)
        b = char(uint8_t(b) & 0x5F);
    return key;
}

// The first layer of the name, or of the name among the DXF layers (dxfOnly); -1 when none. The layers added since
// the last look-up are taken in first; a layer found whose name no longer equals the name (renamed since it was
// taken in) has every layer taken in afresh.
int32_t FindLayer(DXFImportContext& c, const ShortString& name, bool dxfOnly, bool afresh = false) {
    GraphicRecord* g = c.page;
    if (!g) return -1;
    int32_t count = LayerCount(g);
    // The index belongs to one page. It is rebuilt for another page, and when the page has fewer
    // layers than were taken in, since the stored indices could then point at the wrong layers.
    if (afresh || c.layersOf != g || c.layersTaken > count) {
        c.layersOf = g;
        c.layersTaken = 0;
        c.layerByName.clear();
        c.dxfLayerByName.clear();
    }
    // Only layers added since the last call are taken in, so importing many entities does not scan
    // the whole layer list for each look-up.
    for (; c.layersTaken < count; ++c.layersTaken) {
        GraphicLayer* layer = LayerRecord(g->layers, c.layersTaken);
        const uint8_t* stored =
            layer && layer->offset >= 1 ? PStringTableFieldPtr(g->layerNames, int32_t(layer->offset), 0) : nullptr;
        if (!stored) continue;
        std::string key = LayerNameKey(stored + 1, stored[0]);
        // try_emplace keeps the entry already there, so the lowest layer index wins among equal
        // keys. The key is copied here and may be moved only in the next step.
        if (layer->bits & kLayerDXF) c.dxfLayerByName.try_emplace(key, c.layersTaken);
        c.layerByName.try_emplace(std::move(key), c.layersTaken);
    }
    auto& names = dxfOnly ? c.dxfLayerByName : c.layerByName;
    auto found = names.find(LayerNameKey(reinterpret_cast<const uint8_t*>(name.text), size_t(name.length)));
    if (found == names.end()) return -1;
    GraphicLayer* layer = LayerRecord(g->layers, found->second);
    if (layer && LayerNameEquals(g, layer->offset, name)) return found->second;
    // The flag limits this to one repeat: the second call rebuilds the index, and if the name
    // still does not match it returns -1.
    return afresh ? -1 : FindLayer(c, name, dxfOnly, true);
}

} // namespace

uint16_t DXFApplyLayer(DXFImportContext& c, const ShortString& name) {
    GraphicRecord* g = c.page;
    ShortString utf8 = NameToUTF8(c, name);
    if (int32_t i = FindLayer(c, utf8, false); i >= 0) {
        GraphicLayer* layer = LayerRecord(g->layers, i);
        // FindLayer returns an index only after it has seen the layer's record, so the pointer
        // needs no test here.
        if (layer->bits & kLayerDXF) {
            // The layer's stored number may be negative, in which case this call also hides the
            // entity being read.
            c.color = DXFEntityColor(c, layer->color);
            c.lineKind = uint16_t(layer->lType);
            c.lineWidth = DXFLineWeight(c, layer->lsize);
            c.textColor = c.color;
        } else {
            // A layer that does not come from DXF carries no DXF attributes to inherit, so the
            // entity gets the defaults.
            c.color = 0;
            c.lineKind = 0;
            c.lineWidth = defaultLineWidth(c);
        }
        return uint16_t(i);
    }
    // An unknown layer: the entity goes to the layer that was current when the import began.
    return uint16_t(c.layerBase);
}

// Groups take effect in file order. Group 8 can set colour, line type and width from the layer, so
// the entity's own groups 6, 62 and 370 override the layer only when they come after it.
void DXFReadCommonGroup(DXFImportContext& c, const ShortString& value) {
    switch (c.groupCode) {
    case 0:
        DXFSetName(c.entityName, value);
        break;
    case 6:
        c.lineKind = DXFFindLineType(c, value);
        break;
    case 8:
        c.layer = DXFApplyLayer(c, value);
        break;
    case 48:
        c.lineTypeScale = float(DXFNumber(value));
        break;
    case 60:
        c.hidden = uint16_t(DXFInteger(value));
        break;
    case 62:
        c.color = DXFEntityColor(c, DXFInteger(value));
        break;
    case 370:
        c.lineWidth = DXFLineWeight(c, DXFInteger(value));
        break;
    case 420:
        // Group 420 holds a 24-bit true colour as a decimal number: 16711680 is 0xFF0000. The
        // number limit of 1e9 lies above the largest such value, so nothing is cut off.
        c.color = uint32_t(DXFInteger(value)) & 0xFFFFFF;
        break;
    default:
        break;
    }
}

// Table entries: every reader loops entry by entry up to "ENDTAB" or the end of the input.
static bool TableEnded(const DXFImportContext& c, int32_t result) {
    // A result of 0, a code without its value line, does not end the table by itself; the next
    // read then fails with -1 and does. "ENDSEC" stops a table that lacks its "ENDTAB".
    return result < 0 || DXFNameIs(c.entityName, "ENDTAB") || DXFNameIs(c.entityName, "ENDSEC");
}

// The working record of one LTYPE entry: the element count, the total length, the lengths as absolute values.
using DXFDashPattern = DashPattern;

int32_t DXFReadLineTypes(DXFImportContext& c) {
    ShortString value;
    int32_t result = 1;
    do {
        ShortString name;
        DXFDashPattern pattern{};
        int32_t elements = 0;
        while ((result = DXFReadGroup(c, value)) > 0 && c.groupCode != 0) {
            switch (c.groupCode) {
            case 2:
                DXFSetName(name, value);
                break;
            case 3:
                c.text = value;
                break;
            case 40:
                pattern.period = float(DXFNumber(value));
                break;
            case 49:
                // DXF marks gaps with negative lengths. Only the size is kept, and elements beyond
                // the tenth are ignored because the pattern takes ten.
                if (pattern.count < 10) pattern.lengths[pattern.count++] = float(std::fabs(DXFNumber(value)));
                break;
            case 73:
                elements = DXFInteger(value);
                break;
            default:
                break;
            }
        }
        // The group 0 just read already names the next entry or the table's end. It has to be
        // stored before any continue, because TableEnded looks at it.
        if (result > 0) DXFSetName(c.entityName, value);
        // In a do-while loop, continue jumps to the condition, so the end of the table is still
        // noticed. Groups ahead of the first entry land here unless they include a name and an
        // element count.
        if (name.length == 0 || elements < 2) continue;
        // The pattern scaled to page units; a dot (length 0) keeps a length of one unit.
        int32_t count = std::min<int32_t>(std::min(elements, 10), pattern.count);
        // The count is the smallest of the announced number, ten and the lengths really read: 4
        // announced but 3 given makes 3.
        if (count <= 0) continue;
        double s = double(c.lineTypeScale) * c.scale;
        float total = 0;
        for (int32_t i = 0; i < count; ++i) {
            // With a line type scale of 1 and a page scale of 2, a length of 12.5 becomes 25, and
            // a dot of 0 is raised to 1.
            float length = float(std::max(1.0, double(pattern.lengths[i]) * s));
            if (!std::isfinite(length)) length = 1.0f;
            pattern.lengths[i] = length;
            total += length;
        }
        pattern.count = count;
        // The total of the scaled lengths replaces the period read from group 40, so the period
        // agrees with lengths that were raised to 1 or left out.
        pattern.period = total;
        uint16_t dash = 0;
        std::string_view text = ShortStringView(name);
        // Such a name carries the dash number itself: "dash_0012" gives 12, and no new dash is
        // added to the page.
        if (text.substr(0, 7) == "dash_00") {
            uint32_t number = 0;
            for (char ch : text)
                if (ch >= '0' && ch <= '9' && number < 6553) number = number * 10 + uint32_t(ch - '0');
            dash = uint16_t(number);
        } else if (c.page) {
            dash = uint16_t(StyleAddDash(c.page, pattern));
        }
        // Entries with the same name are all appended; DXFFindLineType takes the first.
        DXFRecordAppend(c.lineTypes, DXFLineTypeRecord{name, dash});
    } while (!TableEnded(c, result));
    return result;
}

int32_t DXFReadLayers(DXFImportContext& c) {
    ShortString value;
    int32_t result = 1;
    do {
        GraphicLayer layer{};
        layer.bits = kLayerDXF | kLayerShow | kLayerPlot;
        ShortString name;
        c.hidden = 0;
        while ((result = DXFReadGroup(c, value)) > 0 && c.groupCode != 0) {
            switch (c.groupCode) {
            case 2:
                // Names are converted before they are stored, because DXFApplyLayer converts the
                // name of an entity's layer in the same way before looking it up.
                name = NameToUTF8(c, value);
                break;
            case 6:
                // The name is resolved to a dash number right here, so a line type read later
                // would not reach this layer.
                layer.lType = int16_t(DXFFindLineType(c, value));
                break;
            case 62:
                // Clamping comes before the narrowing to 16 bits, which would otherwise wrap large
                // numbers. The sign is kept, since it tells that the layer is off.
                layer.color = int16_t(std::clamp(DXFInteger(value), -32768, 32767));
                break;
            case 70:
                layer.flags = int16_t(DXFInteger(value) & 255);
                break;
            case 290:
                if (DXFInteger(value) == 0) layer.bits &= ~kLayerPlot;
                break;
            case 370:
                // The raw weight is stored; DXFApplyLayer turns it into a width for each entity
                // that uses the layer.
                layer.lsize = int16_t(std::clamp(DXFInteger(value), -32768, 32767));
                break;
            default:
                break;
            }
        }
        if (result > 0) DXFSetName(c.entityName, value);
        if (name.length == 0 || !c.page) continue;
        // An existing DXF layer of this name keeps its attributes. A layer of the page without the
        // DXF bit does not count, so a DXF layer is added beside it.
        if (FindLayer(c, name, true) < 0) LayerAdd(c.page, layer, name);
    } while (!TableEnded(c, result));
    return result;
}

// Text styles

struct FontRow {
    std::string_view name;
    // 0 in the rows that name a PostScript font; the number is then looked up when the row is
    // used.
    int16_t font;
    // Style bits: 1 is bold and 2 is italic, so 3 is both.
    int16_t face;
    const char* postScript; // a font found by name, else none
};

// Matched against the name of the text style. The keys of all three tables are upper case, because
// the search is exact and callers fold the name first.
constexpr FontRow kStyleNameFonts[] = {
    {"HELVETICA", kDXFFontHelvetica, 0, nullptr},   {"HELVETICAB", kDXFFontHelvetica, 1, nullptr},
    {"HELVETICABI", kDXFFontHelvetica, 3, nullptr}, {"HELVETICAI", kDXFFontHelvetica, 2, nullptr},
    {"COURIER", kDXFFontCourier, 0, nullptr},       {"COURIERB", kDXFFontCourier, 1, nullptr},
    {"TIMES", kDXFFontTimes, 0, nullptr},           {"TIMESB", kDXFFontTimes, 1, nullptr},
};

// Used for files ending in "SHX", AutoCAD's stroke fonts, each of which is replaced by an outline
// font.
constexpr FontRow kShapeFonts[] = {
    {"TXT", kDXFFontArialNarrow, 0, nullptr},   {"ISO", kDXFFontArialNarrow, 0, nullptr},
    {"ISOCP", kDXFFontArialNarrow, 0, nullptr}, {"ROMANS", kDXFFontArialNarrow, 0, nullptr},
    {"ROMAND", kDXFFontArial, 1, nullptr},      {"HELVL", kDXFFontNeueLight, 0, nullptr},
    {"ITALIC", kDXFFontArial, 2, nullptr},
};

// Matched against the file name without its extension, for files other than "SHX". Bold is listed
// under both "B" and "BD" endings where both occur.
constexpr FontRow kFileFonts[] = {
    {"TXT", kDXFFontArialNarrow, 0, nullptr},
    {"ARIAL", kDXFFontArial, 0, nullptr},
    {"ARIALK", kDXFFontArialBlack, 0, nullptr},
    {"ARIALB", kDXFFontArial, 1, nullptr},
    {"ARIALBD", kDXFFontArial, 1, nullptr},
    {"ARIALBI", kDXFFontArial, 3, nullptr},
    {"ARIALI", kDXFFontArial, 2, nullptr},
    {"ARIALN", kDXFFontArialNarrow, 0, nullptr},
    {"ARIALNB", kDXFFontArialNarrow, 1, nullptr},
    {"ARIALNBD", kDXFFontArialNarrow, 1, nullptr},
    {"ARIALNBI", kDXFFontArialNarrow, 3, nullptr},
    {"ARIALNI", kDXFFontArialNarrow, 2, nullptr},
    {"SWISS", kDXFFontHelvetica, 0, nullptr},
    {"SWISSB", kDXFFontHelvetica, 1, nullptr},
    {"SWISSBD", kDXFFontHelvetica, 1, nullptr},
    {"SWISSBI", kDXFFontHelvetica, 3, nullptr},
    {"SWISSI", kDXFFontHelvetica, 2, nullptr},
    {"SWISSEB", kDXFFontArialBlack, 1, nullptr},
    {"SWISSL", kDXFFontNeueLight, 0, nullptr},
    {"COUR", kDXFFontCourier, 0, nullptr},
    {"COURB", kDXFFontCourier, 1, nullptr},
    {"COURBD", kDXFFontCourier, 1, nullptr},
    {"COURBI", kDXFFontCourier, 3, nullptr},
    {"COURI", kDXFFontCourier, 2, nullptr},
    {"TIMES", kDXFFontTimes, 0, nullptr},
    {"TIMESB", kDXFFontTimes, 1, nullptr},
    {"TIMESBD", kDXFFontTimes, 1, nullptr},
    {"TIMESBI", kDXFFontTimes, 3, nullptr},
    {"TIMESI", kDXFFontTimes, 2, nullptr},
    {"SYMBOL", kDXFFontSymbol, 0, nullptr},
    {"BGOTHL", 0, 0, "BankGothic-Light"},
    {"PALA", 0, 0, "Palatino-Roman"},
    {"PALAB", 0, 0, "Palatino-Bold"},
    {"PALABD", 0, 0, "Palatino-Bold"},
    {"PALABI", 0, 0, "Palatino-BoldItalic"},
    {"PALAI", 0, 0, "Palatino-Italic"},
    {"VERDANA", 0, 0, "Verdana"},
    {"VERDANAB", 0, 0, "Verdana-Bold"},
    {"VERDANAZ", 0, 0, "Verdana-BoldItalic"},
    {"VERDANAI", 0, 0, "Verdana-Italic"},
    {"TREBUC", 0, 0, "TrebuchetMS"},
    {"TREBUCB", 0, 0, "TrebuchetMS-Bold"},
    {"TREBUCBD", 0, 0, "TrebuchetMS-Bold"},
    {"TREBUCBI", 0, 0, "Trebuchet-BoldItalic"},
    {"TREBUCI", 0, 0, "TrebuchetMS-Italic"},
};

template <size_t N> static const FontRow* FindFontRow(const FontRow (&rows)[N], std::string_view name) {
    for (const FontRow& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

void DXFFontFromStyleName(const ShortString& name, int16_t& font, int16_t& face) {
    const FontRow* row = FindFontRow(kStyleNameFonts, UpperAscii(name));
    // An unknown style name sets the font to 0, which leaves the choice to DXFFontFromFile when
    // the font file follows in group 3.
    font = row ? row->font : 0;
    if (row) face = int16_t(face | row->face);
}

ShortString DXFSplitExtension(ShortString& name) {
    ShortString extension;
    // Only a dot followed by three characters counts, with at least one character before it:
    // "ARIAL.TTF" is split into "ARIAL" and "TTF", while ".TTF" stays whole.
    if (name.length >= 5 && name.text[name.length - 4] == '.') {
        extension = ShortStringFrom(std::string_view(name.text + name.length - 3, 3));
        name.length = uint8_t(name.length - 4);
    }
    return extension;
}

void DXFFontFromFile(const ShortString& fileName, int16_t& font, int16_t& face) {
    // A font chosen earlier, by style name for example, takes precedence over the file.
    if (font != 0) return;
    ShortString base = ShortStringFrom(UpperAscii(fileName));
    ShortString extension = DXFSplitExtension(base);
    std::string_view key = ShortStringView(base);
    // The extension picks the table, since "TXT" and other short names may stand for a stroke font
    // or for an ordinary font file.
    const FontRow* row = DXFNameIs(extension, "SHX") ? FindFontRow(kShapeFonts, key) : FindFontRow(kFileFonts, key);
    if (!row) {
        font = kDXFFontHelvetica;
        return;
    }
    if (row->postScript) {
        int32_t number = FontGetNumber(FontsRefData, ShortStringFrom(row->postScript));
        // A font number of 0 means the font was not found, so Helvetica stands in. The face is
        // left alone because names such as "Verdana-Bold" already include the style.
        font = number ? int16_t(number) : kDXFFontHelvetica;
        return;
    }
    font = row->font;
    face = int16_t(face | row->face);
}

int32_t DXFReadTextStyles(DXFImportContext& c) {
    ShortString value;
    int32_t result = 1;
    do {
        // Values for groups an entry leaves out: Helvetica, plain, 2.5 high.
        DXFTextStyleRecord record{ShortString{}, kDXFFontHelvetica, 0, 2.5f};
        while ((result = DXFReadGroup(c, value)) > 0 && c.groupCode != 0) {
            switch (c.groupCode) {
            case 2:
                DXFSetName(record.name, value);
                DXFFontFromStyleName(value, record.font, record.face);
                break;
            case 3:
                DXFFontFromFile(value, record.font, record.face);
                break;
            case 40:
                record.height = float(DXFNumber(value));
                break;
            case 41: {
                double width = DXFNumber(value);
                // A width factor below 1 is kept as bit 32, which DXFTextStyleFill turns into a
                // narrow font, and one above 1.2 as bit 64. Factors from 1 to 1.2 count as normal.
                if (width < 1.0) record.face = int16_t(record.face | 32);
                if (width > 1.2) record.face = int16_t(record.face | 64);
                break;
            }
            case 50:
                // A positive slant angle of any size becomes plain italic.
                if (DXFNumber(value) > 0) record.face = int16_t(record.face | 2);
                break;
            default:
                break;
            }
        }
        if (result > 0) DXFSetName(c.entityName, value);
        if (record.name.length) DXFRecordAppend(c.textStyles, record);
    } while (!TableEnded(c, result));
    return result;
}

void DXFTextStyleFill(DXFImportContext& c, const DXFTextStyleRecord& record) {
    // Only values that are still 0 are filled in, so a font, face or size the entity has set
    // itself wins over the style.
    if (c.textFont == 0) c.textFont = record.font;
    if (c.textFace == 0) c.textFace = record.face;
    // With a size factor of 4 and a page scale of 1, a height of 2.5 gives a text size of 10.
    if (c.textSize == 0) c.textSize = record.height * c.textSizeFactor * c.scale;
    // Bit 32 replaces even a font that was set before. The mask then drops bits 32 and 64: a face
    // of 33 becomes 1, narrow and bold.
    if (c.textFace & 32) {
        c.textFont = kDXFFontArialNarrow;
        c.textFace = int16_t(c.textFace & (1 | 2 | 4 | 8));
    }
}

// Returns -1 when the style was found and 0 when not; in the second case the context is unchanged.
int32_t DXFApplyTextStyle(DXFImportContext& c, const ShortString& name) {
    for (const DXFTextStyleRecord& record : c.textStyles)
        if (ShortStringView(record.name) == ShortStringView(name)) {
            DXFTextStyleFill(c, record);
            return -1;
        }
    return 0;
}

// Dimension styles

int32_t DXFReadDimStyles(DXFImportContext& c) {
    ShortString value;
    int32_t result = 1;
    // Clamps before narrowing, so that a number too large for 16 bits ends at the limit and does
    // not wrap.
    auto small = [](const ShortString& v) { return int16_t(std::clamp(DXFInteger(v), -32768, 32767)); };
    do {
        DXFDimStyleRecord record;
        while ((result = DXFReadGroup(c, value)) > 0 && c.groupCode != 0) {
            // Computed for every group, names included; text that is not a number simply gives 0.
            double number = DXFNumber(value);
            switch (c.groupCode) {
            case 2:
                DXFSetName(record.name, value);
                break;
            case 40:
                // A scale of 0 is a special value in DXF and not a real factor, so it is stored as
                // 1.
                record.dimScale = number == 0 ? 1.0f : float(number);
                break;
            case 41:
                record.dimArrowSize = float(number);
                break;
            case 45:
                record.dimRound = float(number);
                break;
            case 140:
                record.dimText = float(number);
                break;
            case 144:
                record.dimLinearFactor = float(number);
                break;
            case 75:
                if (number == 1.0) record.flags |= 1;
                break;
            case 76:
                if (number == 1.0) record.flags |= 2;
                break;
            case 175:
                if (number == 1.0) record.flags |= 8;
                break;
            case 176:
                // Colours and weights stay raw numbers here; DXFDimStyleFill translates them when
                // the style is applied.
                record.colorDim = small(value);
                break;
            case 177:
                record.colorExt = small(value);
                break;
            case 178:
                record.colorText = small(value);
                break;
            case 371:
                record.weightDim = small(value);
                break;
            case 372:
                record.weightExt = small(value);
                break;
            default:
                break;
            }
        }
        if (result > 0) DXFSetName(c.entityName, value);
        if (record.name.length) DXFRecordAppend(c.dimStyles, record);
    } while (!TableEnded(c, result));
    return result;
}

// Overwrites the context's values without testing them, unlike DXFTextStyleFill. Overrides from
// the dimension itself therefore have to be applied afterwards.
void DXFDimStyleFill(DXFImportContext& c, const DXFDimStyleRecord& record) {
    c.dimLinearFactor = record.dimLinearFactor;
    c.dimRound = record.dimRound;
    c.dimFlags = record.flags;
    // A fixed factor of 4 applies here, so a dimension text of 2.5 gives a size of 10.
    c.textSize = record.dimText * 4.0f;
    // DXFColor is used and not DXFEntityColor, so a negative number gives colour 0 and does not
    // hide the dimension.
    c.color = DXFColor(c, record.colorDim);
    c.dimExtLineColor = DXFColor(c, record.colorExt);
    c.textColor = DXFColor(c, record.colorText);
    c.lineWidth = DXFLineWeight(c, record.weightDim);
    c.dimExtLineWidth = DXFLineWeight(c, record.weightExt);
}

// An unknown name changes nothing, so the values of the style applied before stay in force.
void DXFApplyDimStyle(DXFImportContext& c, const ShortString& name) {
    for (const DXFDimStyleRecord& record : c.dimStyles)
        if (ShortStringView(record.name) == ShortStringView(name)) {
            DXFDimStyleFill(c, record);
            return;
        }
}

// Blocks

DataBuffer* DXFFindBlock(const DXFImportContext& c, const ShortString& name) {
    // The stream still belongs to the record, as no reference is added here; it must not be
    // released by the caller on the strength of this look-up.
    for (const DXFBlockRecord& record : c.blocks)
        if (ShortStringView(record.name) == ShortStringView(name)) return record.stream;
    return nullptr;
}

void DXFRotateVector(FloatPoint& v, double degrees) {
    if (degrees == 0) return;
    double a = degrees * 0.017453292519943;
    // Both old coordinates are copied first, because v.x is overwritten before v.y is computed.
    // Turning (1, 0) by 90 degrees gives (0, 1).
    double x = v.x, y = v.y;
    v.x = float(x * std::cos(a) - y * std::sin(a));
    v.y = float(y * std::cos(a) + x * std::sin(a));
}

DataBuffer* DXFPlaceBlock(DXFImportContext& c, const DXFInsertPlacement& insert, FloatRect& box, FloatPoint& origin) {
    // The block's name and the rotation come from the context, so tagName and rotation must be set
    // before the call. If the block is unknown, box and origin are left untouched.
    DataBuffer* stream = DXFFindBlock(c, c.tagName);
    if (!stream) return nullptr;
    FloatRect bounds = StreamGetBounds(stream);
    FloatPoint o = StreamGetOrigin(stream);
    // The vector from the block's origin to the corner of its bounds is scaled first and then
    // turned, so the scales act along the block's own axes. With bounds.x 10, origin 4, scale 2,
    // no rotation and an insert at 100, the box starts at 112.
    FloatPoint v{(bounds.x - o.x) * insert.scaleX, (bounds.y - o.y) * insert.scaleY};
    DXFRotateVector(v, c.rotation);
    // Only the corner has been turned; width and height are scaled but not rotated.
    box = FloatRect{insert.x + v.x, insert.y + v.y, bounds.w * insert.scaleX, bounds.h * insert.scaleY};
    origin = FloatPoint{insert.scaleX * o.x + insert.x, insert.scaleY * o.y + insert.y};
    return stream;
}

void DXFReleaseBlocks(DXFImportContext& c) {
    for (DXFBlockRecord& record : c.blocks) {
        record.stream = ReleaseRef(record.stream);
        // The records keep their names after the release, so the pointer is cleared: DXFFindBlock
        // then returns null for them and not a stream that was given up.
        record.stream = nullptr;
    }
}
