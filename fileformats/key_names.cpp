// Keyword tables, part one: name helpers, attribute value names (dashes, arrows, wire colours, fills, units,
// embedded-data kinds) and header value words (paper, norm, designation flags, options, shown fields, numbering,
// grid, memo side, symbol identifiers).
#include "fileformats/key_names.h"

#include <algorithm>
#include <string>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/page_format.h"
#include "core/status.h"
#include "core/symbol_id.h"
#include "fileformats/key_lines.h"

namespace {

// The result borrows the characters of the argument, so a view taken from a temporary, as in
// SV(DataFormatFloat(...)), must be used before the full expression ends.
std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

// The cut counts bytes and uses the same limit of 31 as NameNextToken, so a part and a token of
// the same long text end at the same place.
ShortString Cut31(std::string_view text) {
    return ShortStringFrom(text.substr(0, text.size() < 31 ? text.size() : 31));
}

// An empty word gives a line that holds the key alone, cut to kKeyMax. DataWriteNorm and
// DataWriteConnum use this for codes that have no word.
void WriteKeyWord(DataBuffer* buffer, std::string_view key, std::string_view word) {
    if (word.empty())
        DataWriteLine(buffer, key.substr(0, kKeyMax));
    else
        DataWriteText(buffer, key, word);
}

// Calls f for each token of a word list, up to the first empty token.
template <class F> void ForEachToken(std::string_view text, F f) {
    // Two separators in a row, or one at the start, yield an empty token and end the walk:
    // "A3__quer" delivers just "A3". The view given to f points into the shared token, so f must
    // not keep it after returning.
    size_t index = 0;
    ShortString token; // made once: each token overwrites the one before from its start
    while (index < text.size()) {
        index = NameNextToken(text, index, token);
        if (token.length == 0) break;
        f(SV(token));
    }
}

// The position is the dash code, and both DashGetName and DashFromName depend on it. Reordering
// entries would change the meaning of stored codes.
constexpr const char* kDashNames[13] = {
    "0",        "1_2",         "5_3",         "9_3",          "13_3",         "8_3_1_3",        "12_3_1_3",
    "16_3_1_3", "8_3_8_3_1_3", "8_3_1_3_1_3", "12_3_1_3_1_3", "16_3_1_3_1_3", "8_3_8_3_1_3_1_3"};

// Entry 0 is the fallback word. Entries 13 to 16 are the four-letter names, the ones that
// WireColorGetName may extend with "_4".
constexpr const char* kWireColors[17] = {"co", "sw", "br", "rt", "or",   "ge",   "gn",   "bl",  "vi",
                                         "gr", "ws", "rs", "tk", "gnge", "rtws", "blws", "gnws"};

constexpr const char* kUnits[5] = {"pt", "mm", "cm", "dm", "m"};

struct WordBit {
    std::string_view word; // compared without measuring its length each time
    uint32_t bit;
};

// Writing follows the order of this table, while reading accepts the words in any order. For
// "watermark" the reader sets one bit more than is listed here.
constexpr WordBit kOptionWords[] = {{"snap", 0x8},    {"grid", 0x10},       {"lines", 0x20},   {"trace", 0x40},
                                    {"break", 0x80},  {"color", 0x100},     {"invers", 0x200}, {"frame", 0x400},
                                    {"memos", 0x800}, {"watermark", 0x2000}};

// The bits mean hidden but the words in a file name what is shown, so both directions invert. Bit
// 0x8000 has no word. A new word must have three bytes, or the assertion in HideFromName stops the
// build.
constexpr WordBit kHideWords[] = {{"ken", 0x1},   {"anl", 0x2},   {"ort", 0x4},    {"lge", 0x8},    {"ans", 0x10},
                                  {"que", 0x20},  {"typ", 0x40},  {"bem", 0x1000}, {"txt", 0x80},   {"tx1", 0x100},
                                  {"tx2", 0x200}, {"tx3", 0x400}, {"tx4", 0x800},  {"pnt", 0x4000}, {"anr", 0x2000}};

// The alias is accepted when reading but is not written; nullptr means there is none.
struct GridWord {
    float size;
    const char* written;
    const char* alias;
};

// These sizes are exactly representable as float, which is what lets DataWriteGrid compare them
// with ==.
constexpr GridWord kGridWords[] = {{0.5f, "0.5pt", nullptr}, {1, "1pt", nullptr},  {2, "2pt", nullptr},
                                   {4, "4pt", "1mm"},        {5, "5pt", "1.25mm"}, {8, "8pt", "2mm"},
                                   {10, "10pt", "2.5mm"},    {20, "20pt", "5mm"}};

} // namespace

// ---- Name helpers

ShortString NameGetPart(std::string_view text, int n) {
    if (n < 0) return {};
    size_t start = 0;
    // Each pass steps over one separator, so part n begins after the n-th '_'. For "S1_12_3", part
    // 0 is "S1" and part 2 is "3"; asking for part 3 gives an empty string.
    for (int k = 0; k < n; ++k) {
        size_t u = text.find('_', start);
        if (u == std::string_view::npos) return {};
        start = u + 1;
    }
    size_t end = text.find('_', start);
    return Cut31(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Reads the leading digits of the part and stops at the first other character, so "12pt" gives 12.
// A missing part, or one that starts with a letter or a sign, gives 0.
int32_t NameGetNumber(std::string_view text, int n) {
    ShortString part = NameGetPart(text, n);
    int64_t v = 0;
    for (int k = 0; k < part.length && part.text[k] >= '0' && part.text[k] <= '9'; ++k) {
        v = v * 10 + (part.text[k] - '0');
        // Clamping after each digit keeps the next multiplication well inside 64 bits, however
        // many digits the part has.
        if (v > INT32_MAX) v = INT32_MAX;
    }
    return int32_t(v);
}

// The returned index lies behind the separator or at the end of the text, so a loop that feeds it
// back always advances. An empty token with index < text.size() on entry means that a separator
// stood right there.
size_t NameNextToken(std::string_view text, size_t index, ShortString& token) {
    token.length = 0;
    while (index < text.size()) {
        // Without the unsigned conversion, bytes from 0x80 up could compare as negative and be
        // taken for separators.
        uint8_t b = uint8_t(text[index]);
        if (b <= ' ' || b == '_') return index + 1;
        // Bytes beyond the limit are dropped but still consumed, so the rest of a long token does
        // not come back as a token of its own.
        if (token.length < 31) token.text[token.length++] = char(b);
        ++index;
    }
    return index;
}

void NameFillPlaces(ShortString& templ, int32_t value, char placeholder) {
    std::string text(SV(templ));
    uint32_t v = value < 0 ? 0 : uint32_t(value);
    bool written = false;
    // Going from right to left puts the lowest digit last, and erasing at k leaves the places
    // still to be visited where they are. "HLh_##" becomes "HLh_5" for 5, "HLh_0" for 0 and
    // "HLh_25" for 125, since digits without a place are lost.
    for (size_t k = text.size(); k-- > 0;) {
        if (text[k] != placeholder) continue;
        if (v > 0) {
            text[k] = char('0' + v % 10);
            v /= 10;
            written = true;
        } else if (!written) {
            text[k] = '0';
            written = true;
        } else {
            text.erase(k, 1);
        }
    }
    templ = ShortStringFrom(text);
}

// ---- Dashes

ShortString DashGetName(uint32_t code) {
    return ShortStringFrom(code <= 12 ? kDashNames[code] : "0");
}

// Builds the lengths as one name with a leading blank, such as " 8_3". DashFromName needs the text
// without that blank, because a separator at the start ends its token loop at once.
ShortString DashGetCustomName(GraphicRecord* g, int32_t n) {
    DashPattern dash{};
    if (g) StyleGetDash(g->styles, dash, n);
    // With a null record the pattern stays zeroed and ends here as " 0". The negated comparison
    // also catches a NaN length.
    if (dash.count < 1 || !(dash.lengths[0] > 0)) return ShortStringFrom(" 0");
    std::string name;
    int count = dash.count < 10 ? dash.count : 10;
    for (int k = 0; k < count; ++k) {
        std::string length(SV(DataFormatFloat(dash.lengths[k])));
        // The separator replaces the first character of the formatted number, so this relies on
        // the formatter putting a non-digit there. If 8 and 3 format as " 8" and " 3", the name
        // grows to "_8_3", and its first '_' then becomes the blank.
        length[0] = '_';
        name += length;
    }
    name[0] = ' ';
    return ShortStringFrom(name);
}

// The fixed names are tried first, so "8_3_1_3" gives code 5 without touching the record. Other
// texts are read as a list of lengths, which may add a dash to the record: "10_4" gives two
// lengths and a period of 14.
uint32_t DashFromName(GraphicRecord* g, std::string_view text) {
    for (uint32_t code = 0; code <= 12; ++code)
        if (text == kDashNames[code]) return code;
    DashPattern dash{};
    ForEachToken(text, [&](std::string_view token) {
        if (dash.count >= 10) return; // a definition holds ten lengths; the rest are dropped
        float length = float(KeyNumberFromText(token));
        dash.lengths[dash.count++] = length;
        dash.period += length;
    });
    // A list of fewer than two lengths names no usable pattern: it reads as a solid line.
    if (dash.count < 2 || !g) return 0;
    // A result of zero or less from the lookup is turned into code 0, the same as for an unusable
    // list.
    int32_t code = StyleFindOrAddDash(g, dash);
    return code > 0 ? uint32_t(code) : 0;
}

// ---- Arrows

ShortString ArrowGetName(uint16_t arrow) {
    // Bits 8 to 11 select the shape, and bit 15 chooses between the two variants of shapes 0x300,
    // 0x400 and 0x500. For other shapes that bit does not affect the name.
    uint32_t shape = arrow & 0xF00;
    bool flag = (arrow & 0x8000) != 0;
    const char* prefix = "Af";
    switch (shape) {
    case 0x100:
        prefix = "Bf";
        break;
    case 0x200:
        prefix = "As";
        break;
    case 0x300:
        prefix = flag ? "S1" : "S0";
        break;
    case 0x400:
        prefix = flag ? "T1" : "T0";
        break;
    case 0x500:
        prefix = flag ? "P1" : "P0";
        break;
    case 0xD00:
        prefix = "Ff";
        break;
    case 0xE00:
        prefix = "Es";
        break;
    default:
        break;
    }
    int32_t width = arrow & 0xF;
    // The word stores the length as a multiple of the width, while the name holds the product.
    // 0x8343 has width 3 and factor 4 and becomes "S1_12_3".
    int32_t factor = (arrow >> 4) & 0xF;
    ShortString name = ShortStringFrom(std::string(prefix) + "_xx_y");
    // The letters x and y serve as placeholders, so a prefix must contain neither. A length below
    // ten takes one place and the other is removed.
    NameFillPlaces(name, (factor * width) % 100, 'x');
    NameFillPlaces(name, width % 10, 'y');
    return name;
}

// Reverses ArrowGetName: "S1_12_3" gives 0x8300 + 3 + (12 / 3 << 4) = 0x8343. An unknown shape
// keeps 0, the bits of "Af".
uint16_t ArrowFromName(std::string_view text) {
    struct Shape {
        const char* name;
        uint16_t bits;
    } shapes[] = {{"Af", 0},      {"Bf", 0x100}, {"As", 0x200},  {"S0", 0x300}, {"S1", 0x8300}, {"T0", 0x400},
                  {"T1", 0x8400}, {"P0", 0x500}, {"P1", 0x8500}, {"Ff", 0xD00}, {"Es", 0xE00}};
    ShortString part = NameGetPart(text, 0);
    uint16_t word = 0;
    for (const Shape& s : shapes)
        if (SV(part) == s.name) word = s.bits;
    int32_t width = NameGetNumber(text, 2);
    int32_t length = NameGetNumber(text, 1);
    word = uint16_t(word + (width & 0xF));
    // A width of zero would divide by zero, so the factor is then left at 0. The division
    // truncates, and just four bits of the quotient are kept.
    if (width != 0) word = uint16_t(word + (((length / width) & 0xF) << 4));
    return word;
}

// ---- Wire colours

ShortString WireColorGetName(uint32_t kind) {
    uint32_t code = kind & 0xFF;
    // The low byte alone selects the colour; 0 and values above 16 read as "co".
    if (code < 1 || code > 16) return ShortStringFrom("co");
    std::string name = kWireColors[code];
    if (code >= 13 && (kind & 0x800)) name += "_4";
    return ShortStringFrom(name);
}

// The colour is looked for in part 1, so the text needs some part and a '_' before the colour
// word. Without a match the code stays 0, but 0x1000 is still set.
uint32_t WireColorFromName(std::string_view text) {
    ShortString part = NameGetPart(text, 1);
    uint32_t code = 0;
    for (uint32_t k = 1; k <= 16; ++k)
        if (SV(part) == kWireColors[k]) code = k;
    code |= 0x1000;
    // The length of the whole text decides this bit; the characters at the end are not examined.
    if (text.size() >= 7) code |= 0x800;
    return code;
}

// ---- Fills

uint32_t FillFromName(std::string_view text) {
    // The result is the position plus one, so "F_50" gives 4. An unknown name gives 1, the same as
    // "F".
    constexpr const char* names[] = {"F", "F_12", "F_25", "F_50", "F_75", "F_87", "F_94", "Fwh"};
    for (uint32_t k = 0; k < 8; ++k)
        if (text == names[k]) return k + 1;
    return 1;
}

ShortString HatchGetName(uint32_t kind) {
    return kind >= 9 && kind <= 32 ? HatchNameForFixedIndex(int32_t(kind)) : ShortString{};
}

ShortString PatternGetName(uint32_t kind) {
    // Kinds up to 8 are written as plain numbers, kinds 9 to 32 by name, and higher ones come back
    // empty.
    if (kind <= 8) return DataFormatInt(int32_t(kind));
    return HatchGetName(kind);
}

// The result packs the size from part 1 into the upper 16 bits and the kind into the lower ones.
// An unknown name keeps its size with kind 0.
uint32_t HatchFromName(std::string_view text) {
    uint32_t size = uint32_t(NameGetNumber(text, 1));
    // The four exact names are tested before the general search, so they take precedence. For the
    // first two the size is fixed at 8 whatever the name says; "HBf_4" keeps its own 4 and gives
    // (4 << 16) | 29.
    if (text == "HSh_4") return (8u << 16) | 21;
    if (text == "HSv_4") return (8u << 16) | 22;
    if (text == "HBf_4") return (size << 16) | 29;
    if (text == "HBb_4") return (size << 16) | 30;
    for (int32_t kind = 9; kind <= 32; ++kind)
        if (SV(HatchNameForFixedIndex(kind)) == text) return (size << 16) | uint32_t(kind);
    return size << 16;
}

namespace {

// Returns a template whose "##" the caller fills with the size, or the plain "0" or "1" when no
// line name fits. Those two have no places, so the size does not show in them.
const char* HatchDescriptorGetName(int32_t index) {
    uint8_t entry[8] = {};
    if (PatternGet(entry, index) == 0) return "0";
    int d1 = entry[0], d2 = entry[4];
    // A zero in entry[5] means that entry[4] is ignored and entry[0] alone picks the name.
    if (entry[5] == 0) {
        constexpr const char* single[] = {"HLh_##", "HLv_##", "HLf_##", "HLb_##"};
        return d1 <= 3 ? single[d1] : "0";
    }
    if (d1 == d2) {
        constexpr const char* doubled[] = {"HLvv_##", "HLhh_##", "HLff_##", "HLbb_##"};
        return d1 <= 3 ? doubled[d1] : "1";
    }
    // Sorting the two values makes the name independent of their order. Unequal pairs not listed
    // below, such as 0 with 2, end as "1".
    int lo = d1 < d2 ? d1 : d2, hi = d1 < d2 ? d2 : d1;
    if (lo == 0 && hi == 1) return "HLc_##";
    if (lo == 2 && hi == 3) return "HLx_##";
    if (lo == 1 && hi == 2) return "HBf_##";
    if (lo == 1 && hi == 3) return "HBb_##";
    return "1";
}

} // namespace

// Indexes 1 to 16 take their name from the hatch table and get the two places appended. Others go
// through the pattern descriptor, which supplies its own places.
ShortString PatternGetSizedName(int32_t index, int32_t size) {
    ShortString name;
    if (index >= 1 && index <= 16) {
        name = HatchNameForIndex(index);
        PStringAppend(name, "_##");
    } else {
        // The mask keeps the index within 0 to 31, so 33 is looked up as 1.
        name = ShortStringFrom(HatchDescriptorGetName(index & 31));
    }
    NameFillPlaces(name, size, '#');
    return name;
}

// Adds 4096 to the hatch index and puts the size above bit 15. An index of 3 with size 10 gives
// 0xA1003.
uint32_t PatternFromName(std::string_view text) {
    return 4096u + uint32_t(HatchIndexForName(NameGetPart(text, 0))) + (uint32_t(NameGetNumber(text, 1)) << 16);
}

// The two nibbles of the low byte are written as multiples of 16: 0x2043 becomes "GL_64_48". A
// second byte other than 0x20 gives "GR_".
ShortString GradientGetName(uint32_t kind) {
    uint32_t n = kind & 0xFF;
    std::string name = ((kind >> 8) & 0xFF) == 0x20 ? "GL_" : "GR_";
    name += KeyDecimalText(n & 0xF0) + "_" + KeyDecimalText((n & 0xF) * 16);
    return ShortStringFrom(name);
}

// The second character decides the base, and "GL_64_48" gives 0x2000 + 64 + 3 = 0x2043. Both
// numbers must stay below 256, or they carry into bits outside their nibble. Their low four bits
// are discarded.
uint32_t GradientFromName(std::string_view text) {
    uint32_t kind = text.size() >= 2 && text[1] == 'R' ? 0x2800 : 0x2000;
    kind += uint32_t(NameGetNumber(text, 1)) & ~15u;
    kind += uint32_t(NameGetNumber(text, 2)) >> 4;
    return kind;
}

// ---- Units and embedded-data kinds

int32_t DataWriteUnit(DataBuffer* buffer, std::string_view key, int32_t unit) {
    // A unit outside 0 to 4 is written as "pt", which UnitCodeFromName reads as 0.
    return DataWriteText(buffer, key, unit >= 0 && unit <= 4 ? kUnits[unit] : "pt");
}

int32_t UnitCodeFromName(std::string_view text) {
    for (int32_t k = 0; k < 5; ++k)
        if (text == kUnits[k]) return k;
    return 0;
}

// Known tags get a short word, while others are spelled out as their own four characters so that
// ExtensionKindFromValue can rebuild them.
ShortString ExtensionKindName(uint32_t tag) {
    switch (tag) {
    case 0:
        return ShortStringFrom("0");
    case FourCC('x', 'S', 't', 'm'):
        return ShortStringFrom("stm");
    case FourCC('x', 'I', 'm', 'g'):
        return ShortStringFrom("img");
    case FourCC('x', 'J', 'p', 'g'):
        return ShortStringFrom("jpg");
    case FourCC('x', 'J', 'p', '2'):
        return ShortStringFrom("jp2");
    case FourCC('x', 'P', 'n', 'g'):
        return ShortStringFrom("png");
    // Both tags share one word, and reading "pdf" gives the xPdf tag, so xPic does not survive a
    // write and read.
    case FourCC('x', 'P', 'd', 'f'):
    case FourCC('x', 'P', 'i', 'c'):
        return ShortStringFrom("pdf");
    default:
        break;
    }
    // The highest byte comes first, the order in which ExtensionKindFromValue passes the
    // characters to FourCC.
    char chars[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    return ShortStringFrom(std::string_view(chars, 4));
}

int32_t DataWriteExtensionKind(DataBuffer* buffer, std::string_view key, uint32_t tag) {
    return DataWriteText(buffer, key, SV(ExtensionKindName(tag)));
}

uint32_t ExtensionKindFromValue(std::string_view text) {
    struct Kind {
        const char* name;
        uint32_t tag;
    } kinds[] = {{"0", 0},
                 {"stm", FourCC('x', 'S', 't', 'm')},
                 {"img", FourCC('x', 'I', 'm', 'g')},
                 {"jpg", FourCC('x', 'J', 'p', 'g')},
                 {"jp2", FourCC('x', 'J', 'p', '2')},
                 {"png", FourCC('x', 'P', 'n', 'g')},
                 {"pdf", FourCC('x', 'P', 'd', 'f')}};
    for (const Kind& k : kinds)
        if (text == k.name) return k.tag;
    // The words in the table have at most three bytes, so a text of four bytes cannot be confused
    // with them and is taken as the tag itself. Other lengths give 0.
    if (text.size() == 4) return FourCC(text[0], text[1], text[2], text[3]);
    return 0;
}

// ---- Header value words

int32_t DataWritePaper(DataBuffer* buffer, std::string_view key, int32_t format) {
    std::string word = "A";
    // 52 is the character code of '4', so the low three bits count down from A4: 0 gives "A4" and
    // 4 gives "A0". The value 7 gives "A-", which PaperFromName also accepts. Format 9 becomes
    // "A3_quer".
    word.push_back(char(52 - (format & 7)));
    word += (format & 8) ? "_quer" : "_hoch";
    return DataWriteText(buffer, key, word);
}

// The size token assigns and "quer" adds 8, so the size has to come first, as DataWritePaper
// writes it. "A3_quer" gives 1 + 8 = 9; "hoch" matches nothing and leaves the value alone.
int32_t PaperFromName(std::string_view text) {
    int32_t result = 0;
    ForEachToken(text, [&](std::string_view token) {
        if (token.size() == 2 && token[0] == 'A' && ((token[1] >= '0' && token[1] <= '4') || token[1] == '-'))
            result = token[1] == '-' ? 7 : 52 - token[1];
        else if (token == "quer")
            result += 8;
    });
    return result;
}

namespace {
// These names contain blanks, which the token helpers would split at, so NormFromName compares the
// whole text.
constexpr const char* kNorms[3] = {"DIN 40719-2", "EN 61346-2", "EN 81346-2"};
}

// A norm above 2 writes the key alone, which reads back as 0. The result is 0 rather than the
// count from the writer.
int32_t DataWriteNorm(DataBuffer* buffer, std::string_view key, uint32_t norm) {
    WriteKeyWord(buffer, key, norm <= 2 ? kNorms[norm] : "");
    return 0;
}

uint32_t NormFromName(std::string_view text) {
    for (uint32_t k = 0; k < 3; ++k)
        if (text == kNorms[k]) return k;
    return 0;
}

// The low three bits select one mode word, with "man" for modes other than 2, 4 and 5. The flags
// follow as suffixes: 0x4012 gives "knn_pre_anl".
int32_t DataWriteBmk(DataBuffer* buffer, std::string_view key, uint32_t flags) {
    uint32_t mode = flags & 7;
    std::string word = mode == 2 ? "knn" : mode == 4 ? "kbs" : mode == 5 ? "bks" : "man";
    if (flags & 0x10) word += "_pre";
    if (flags & 0x4000) word += "_anl";
    if (flags & 0x2000) word += "_ort";
    if (flags & 0x400) word += "_upr";
    if (flags & 0x800) word += "_din";
    return DataWriteText(buffer, key, word);
}

// A mode word replaces the whole result, including flags already collected, so it must stand
// before the flag words. Flags are combined with OR, so their order and repeats do not matter.
uint32_t BmkFromName(std::string_view text) {
    uint32_t result = 0;
    ForEachToken(text, [&](std::string_view token) {
        if (token == "man")
            result = 0;
        else if (token == "knn")
            result = 2;
        else if (token == "kbs")
            result = 4;
        else if (token == "bks")
            result = 5;
        else if (token == "pre")
            result |= 0x10;
        else if (token == "anl")
            result |= 0x4000;
        else if (token == "ort")
            result |= 0x2000;
        else if (token == "upr")
            result |= 0x400;
        else if (token == "din")
            result |= 0x800;
    });
    return result;
}

// Words are appended for set bits: 0x18 adds " snap grid". With no listed bit set, the line is
// just the key, and bits without a word are left out.
int32_t DataWriteOptions(DataBuffer* buffer, std::string_view key, uint32_t option) {
    std::string line(key.substr(0, kKeyMax));
    for (const WordBit& w : kOptionWords)
        if (option & w.bit) {
            line += ' ';
            line += w.word;
        }
    return DataWriteLine(buffer, line);
}

uint32_t OptionsFromName(std::string_view text) {
    uint32_t result = 0;
    ForEachToken(text, [&](std::string_view token) {
        // "watermark" also sets bit 0, giving 0x2001, although DataWriteOptions looks at 0x2000
        // alone.
        for (const WordBit& w : kOptionWords)
            if (token == w.word) result |= w.bit == 0x2000 ? 0x2001 : w.bit;
    });
    return result;
}

// Words are written for the clear bits, so a hide value of 0 lists all the fields and a fully
// hidden set leaves just the key.
int32_t DataWriteHide(DataBuffer* buffer, std::string_view key, uint32_t hide) {
    std::string line(key.substr(0, kKeyMax));
    for (const WordBit& w : kHideWords)
        if (!(hide & w.bit)) {
            line += ' ';
            line += w.word;
        }
    return DataWriteLine(buffer, line);
}

uint32_t HideFromName(std::string_view text) {
    // Every word of the list has three bytes: a token is compared as its three bytes in one number, and only a
    // three-byte token can be one of them.
    auto packed = [](std::string_view word) {
        // The unsigned casts stop a byte from 0x80 up from spreading its sign into the other
        // positions.
        return uint32_t(uint8_t(word[0])) | uint32_t(uint8_t(word[1])) << 8 | uint32_t(uint8_t(word[2])) << 16;
    };
    static_assert(
        std::all_of(std::begin(kHideWords), std::end(kHideWords), [](const WordBit& w) { return w.word.size() == 3; }));
    uint32_t shown = 0;
    ForEachToken(text, [&](std::string_view token) {
        // This check must come before packing, which reads three bytes without testing the length.
        if (token.size() != 3) return;
        uint32_t key = packed(token);
        for (const WordBit& w : kHideWords)
            if (key == packed(w.word)) shown |= w.bit;
    });
    // Fields not named become hidden: "ken anl" gives 0xFFFC and an empty text 0xFFFF. Bit 0x8000
    // has no word, so it is set in each result.
    return ~shown & 0xFFFF;
}

// The low three bits are the mode. Values 3 to 7 write the key alone, which ConnumFromName reads
// as 0, the same as "man".
int32_t DataWriteConnum(DataBuffer* buffer, std::string_view key, uint32_t mode) {
    constexpr const char* words[3] = {"man", "path", "page"};
    WriteKeyWord(buffer, key, (mode & 7) <= 2 ? words[mode & 7] : "");
    return 0;
}

uint32_t ConnumFromName(std::string_view text) {
    if (text == "path") return 1;
    if (text == "page") return 2;
    return 0;
}

// The size must equal a table entry exactly; others, such as 3, are written as "1pt".
int32_t DataWriteGrid(DataBuffer* buffer, std::string_view key, float size) {
    for (const GridWord& g : kGridWords)
        if (g.size == size) return DataWriteText(buffer, key, g.written);
    return DataWriteText(buffer, key, "1pt");
}

// Both spellings give the table size, so "4pt" and "1mm" return 4. An unknown text gives 1,
// matching the writer's fallback.
float GridFromName(std::string_view text) {
    for (const GridWord& g : kGridWords)
        if (text == g.written || (g.alias && text == g.alias)) return g.size;
    return 1;
}

// The low four bits count, and values 5 to 15 are written as "0".
int32_t DataWriteSide(DataBuffer* buffer, std::string_view key, uint32_t side) {
    constexpr const char* words[5] = {"0", "L", "T", "R", "B"};
    uint32_t s = side & 0xF;
    return DataWriteText(buffer, key, s <= 4 ? words[s] : "0");
}

uint32_t SideFromName(std::string_view text) {
    if (text == "L") return 1;
    if (text == "T") return 2;
    if (text == "R") return 3;
    if (text == "B") return 4;
    return 0;
}

int32_t DataWriteSymbolId(DataBuffer* buffer, std::string_view key, uint32_t id) {
    // The signed view makes identifiers with the top bit set count as none, just like 0.
    if (int32_t(id) < 1) return DataWriteText(buffer, key, "0");
    ShortString code = SymbolGetCode(id);
    // The code is kept in a local variable because the shortened view still points into it during
    // the call.
    return DataWriteText(buffer, key, SV(code).substr(0, 15));
}

// Leaves out the line when there is no symbol, where DataWriteSymbolId would write "0".
int32_t DataWriteSymbolIdIfAny(DataBuffer* buffer, std::string_view key, uint32_t id) {
    if (int32_t(id) >= 1) DataWriteSymbolId(buffer, key, id);
    return 0;
}

// An empty text and "0" give 0 without a lookup, so the "0" of DataWriteSymbolId reads back as no
// symbol.
uint32_t SymbolIdFromText(std::string_view text) {
    if (text.empty() || text == "0") return 0;
    return SymbolGetSign(Cut31(text));
}

// A zero writes no line, so a reader has to take a missing key as 0.
int32_t DataWriteNonZero(DataBuffer* buffer, std::string_view key, int32_t value) {
    if (value != 0) DataWriteInt(buffer, key, value);
    return 0;
}

// The low byte of the code picks the writer, and the kind is masked to the bits that writer takes.
// With code 0xCF, a kind of 0x2B is written as 3.
void DataWriteFieldItemKind(DataBuffer* buffer, uint32_t code, uint32_t kind) {
    switch (code & 0xFF) {
    case 0xC5:
    case 0xCE:
        DataWriteInt(buffer, "kind", int32_t(kind & 0xFF));
        break;
    case 0xCF:
        DataWriteInt(buffer, "kind", int32_t(kind & 7));
        break;
    case 0xC6:
        DataWriteContactLabel(buffer, "kind", kind & 0xFFFF);
        break;
    case 0xC7:
        DataWriteArticleField(buffer, "kind", int32_t(kind & 15));
        break;
    case 0xC8:
        DataWriteTextFieldKind(buffer, "kind", kind & 0xFF);
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        DataWriteFeldKind(buffer, kind & 0xFFFF);
        break;
    default:
        break;
    }
}
