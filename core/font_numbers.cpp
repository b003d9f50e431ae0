// Font numbers: the built-in font table, the Fonts.txt line reader and the PostScript face names of numbers.
#include "core/font_numbers.h"

#include "core/debug.h"
#include "platform/files.h"

#include <string>
#include <string_view>
#include <vector>

// Translates between font numbers, font names and PostScript face names, trying the constant
// tables first and then scanning the lines of Fonts.txt from the top. FontsRefLoad has to run
// before FontGetName and FontPostScriptName can answer from the list, because they read
// FontsRefData directly; the other list lookups take the buffer as a parameter. Numbers appear in
// two forms, signed 16-bit in results and in the built-in tables, unsigned 16-bit in the face
// rules, so each lookup converts before it compares. Style is a pair of bits, 1 bold and 2 italic,
// which also serves as the index into every array of four faces.
DataBuffer* FontsRefData = nullptr;

namespace {

// Numbers are kept sign-extended, as FontNumberForName returns them: Courier New is -2240 here and
// 63296 in the unsigned tables below.
struct BuiltinFont {
    int32_t number;
    const char* name;        // the name given for the number
    const char* altName;     // a second name that gives the number, or none
    const char* displayName; // none: the family from Fonts.txt
};

constexpr BuiltinFont kBuiltinFonts[] = {
    {3, "Geneva", nullptr, "Geneva"},
    {4, "Monaco", nullptr, "Monaco"},
    {20, "Times-Roman", "Times", "Times"},
    {21, "Helvetica", nullptr, "Helvetica"},
    {22, "Courier", nullptr, "Courier"},
    {23, "Symbol", nullptr, "Symbol"},
    {-2240, "CourierNew", nullptr, "Courier New"},
    {1024, "LucidaGrande", nullptr, "Lucida Grande"},
    {4684, "HelveticaNeue", nullptr, "Helvetica Neue"},
    {4846, kFontNeueLightName, nullptr, nullptr},
    {-18400, "Arial", nullptr, "Arial"},
    {-25408, "ArialNarrow", nullptr, "Arial Narrow"},
    {-20992, "ArialBlack", nullptr, "Arial Black"},
};

// Compares all 32 bits, so -2240 finds Courier New while 63296 finds nothing here and falls
// through to Fonts.txt in FontGetName.
const BuiltinFont* BuiltinByNumber(int32_t number) {
    for (const BuiltinFont& f : kBuiltinFonts)
        if (f.number == number) return &f;
    return nullptr;
}

// Fonts the font menu leaves out, as unsigned 16-bit numbers.
constexpr uint16_t kMenuExcluded[] = {
    32960, 33440, 33472, 33504, 33536, 33600, 33632, 33664, 33696, 33699, 33728, 34051, 34080, 34304, 34560, 35939,
    37952, 39264, 40960, 42048, 43040, 43424, 44256, 45376, 45475, 46432, 48771, 48832, 50624, 50848, 50880, 50976,
    53568, 54944, 55395, 55587, 57696, 57728, 58592, 60643, 60736, 61760, 61891, 64384, 64419, 65088,
};

// The faces of the common fonts by PostScript name: plain, bold, italic, bold italic; a second spelling per face
// where the fonts exist under two names.
struct PostScriptFaces {
    int32_t number;
    // Indexed by the style bits: 0 plain, 1 bold, 2 italic, 3 both.
    const char* faces[4];
    // An empty initialiser leaves four null pointers, which ExactFace skips.
    const char* altFaces[4];
};
constexpr PostScriptFaces kPostScriptFaces[] = {
    {21, {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}, {}},
    {4684, {"HelveticaNeue", "HelveticaNeue-Bold", "HelveticaNeue-Italic", "HelveticaNeue-BoldItalic"}, {}},
    {4846, {kFontNeueLightName, "HelveticaNeue-Medium", kFontNeueLightItalicName, "HelveticaNeue-MediumItalic"}, {}},
    {-18400,
     {"Arial", "Arial-Bold", "Arial-Italic", "Arial-BoldItalic"},
     {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
    {-25408, {"ArialNarrow", "ArialNarrow-Bold", "ArialNarrow-Italic", "ArialNarrow-BoldItalic"}, {}},
    {22, {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}, {}},
    {-2240, {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}, {}},
    {20, {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}, {}},
};

// How the faces of a number are named from its Fonts.txt line, by the number read as unsigned 16-bit.
enum class FaceRule { Line, BoldItalic, BoldOblique, BoldOnly, Fixed };
// A number in no group keeps FaceRule::Line, so its style does not change the name taken from its
// line.
struct FaceGroup {
    FaceRule rule;
    std::vector<uint16_t> numbers;
};
const FaceGroup kFaceGroups[] = {
    {FaceRule::BoldItalic,
     {20, 6376, 33216, 33568, 33984, 36608, 37504, 37568, 40416, 41696, 42208, 54528, 55584, 58144, 63168, 65024}},
    {FaceRule::BoldOblique, {19492}},
    {FaceRule::BoldOnly, {1024, 3044, 38816, 42624, 46087, 55587}},
};
// Faces whose names are spelled out, such as HoeflerText-Black for bold. FontPostScriptName looks
// here before it applies any group rule. The numbers are unsigned, so 63296 stands for -2240.
struct FixedFaces {
    uint16_t number;
    const char* faces[4];
};
constexpr FixedFaces kFixedPostScriptFaces[] = {
    {168, {"Futura-Book", "Futura-Bold", "Futura-BookOblique", "Futura-BoldOblique"}},
    {2013, {"HoeflerText-Regular", "HoeflerText-Black", "HoeflerText-Italic", "HoeflerText-BlackItalic"}},
    {4242, {"GillSans", "GillSans-SemiBold", "GillSans-Italic", "GillSans-SemiBoldItalic"}},
    {4846, {kFontNeueLightName, "HelveticaNeue-Medium", kFontNeueLightItalicName, "HelveticaNeue-MediumItalic"}},
    {50656, {"Avenir-Roman", "Avenir-Black", "Avenir-Oblique", "Avenir-BlackOblique"}},
    {61504,
     {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPS-BoldItalicMT"}},
    {63296, {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}},
};

void ReportMissingList() {
    DebugMessage(ShortStringFrom("FontsRef File fehlt!"));
}

// The number at the start of a line: every byte above '/' counts as a digit.
uint32_t LineNumber(const uint8_t* p, const uint8_t* end) {
    uint32_t n = 0;
    while (p<end&& * p> '/') {
        n = n * 10 + uint32_t(*p - '0');
        ++p;
    }
    // Keeps the low 16 bits, the form in which FontsRefGetName compares numbers.
    return n & 0xFFFF;
}

// The end of the line starting at p: its first byte below 32, or the end of the data.
const uint8_t* LineEnd(const uint8_t* p, const uint8_t* end) {
    while (p < end && *p >= 32)
        ++p;
    return p;
}

// Tests one line against a name that starts at byte 6, behind five digits and a space. The whole
// name has to match, not just its beginning.
bool LineMatches(const uint8_t* line, const uint8_t* lineEnd, const uint8_t* dataEnd, std::string_view name) {
    const uint8_t* p = line + 6;
    size_t n = name.size();
    // The name and the byte after it (the carriage return at the latest) lie within the line.
    if (lineEnd - line < std::ptrdiff_t(6 + n) || p + n >= dataEnd) return false;
    // Setting bit 0x20 on both sides makes upper and lower case letters equal.
    for (size_t i = 0; i < n; ++i)
        if ((p[i] | 0x20) != (uint8_t(name[i]) | 0x20)) return false;
    uint8_t next = p[n];
    // A higher byte means the line's name goes on: "Arial" must not match a line for
    // "ArialNarrow".
    if (next > '/') return false;
    // A family name may stand for its regular face only: "Times" matches "Times-Roman" but not
    // "Times-Bold". A dash at the very end of the line is refused.
    if (next == '-') {
        if (p + n + 1 >= lineEnd) return false;
        uint8_t r = p[n + 1];
        if (r != 'r' && r != 'R') return false;
    }
    return true;
}

// Compares with regard to case and writes style only on a match, so a failed call leaves the
// caller's value alone.
const char* ExactFace(const char* const faces[4], std::string_view name, int32_t& style) {
    for (int s = 0; s < 4; ++s)
        if (faces[s] != nullptr && name == faces[s]) {
            style = s;
            return faces[s];
        }
    return nullptr;
}

bool SuffixIn(std::string_view suffix, std::initializer_list<std::string_view> list) {
    for (std::string_view s : list)
        if (suffix == s) return true;
    return false;
}

// Returns the length of the stored short string rather than that of the name passed in.
int32_t SetName(ShortString& out, std::string_view name) {
    out = ShortStringFrom(name);
    return out.length;
}

} // namespace

// Releasing first lets the list be loaded again without leaking the old buffer. If the file is
// missing or unreadable, FontsRefData stays null, and the lookups then report the missing list.
void FontsRefLoad() {
    FontsRefRelease();
    std::vector<uint8_t> bytes;
    std::string path = FilesResourcePath("Fonts.txt");
    if (path.empty() || FilesReadAll(path, bytes) != 0) return;
    // The size is taken before the move empties the vector.
    FontsRefData = DataCreate(bytes.size());
    FontsRefData->bytes = std::move(bytes);
}

// Resetting the pointer makes a second call harmless; any copy of the old pointer is dead
// afterwards.
void FontsRefRelease() {
    delete FontsRefData;
    FontsRefData = nullptr;
}

int32_t FontNumberForName(const DataBuffer* data, const ShortString& name) {
    if (data == nullptr) {
        ReportMissingList();
        return 0;
    }
    const uint8_t* p = DataBytes(data);
    if (p == nullptr) return 0;
    const uint8_t* end = p + DataLength(data);
    std::string_view text = ShortStringView(name);
    while (p < end) {
        const uint8_t* lineEnd = LineEnd(p, end);
        // The casts restore the signed form: a line numbered 47136 returns -18400, the number the
        // built-in table has for Arial.
        if (LineMatches(p, lineEnd, end, text)) return int16_t(uint16_t(LineNumber(p, lineEnd)));
        p = lineEnd + 1;
    }
    return 0;
}

int32_t FontsRefGetName(const DataBuffer* data, ShortString& out, int32_t number, int32_t stop) {
    // Cleared first, so every early return leaves an empty name.
    out.length = 0;
    if (data == nullptr) {
        ReportMissingList();
        return 0;
    }
    const uint8_t* p = DataBytes(data);
    if (p == nullptr) return 0;
    const uint8_t* end = p + DataLength(data);
    // Signed and unsigned callers reach the same line: -18400 and 47136 both become 47136.
    uint32_t wanted = uint32_t(number) & 0xFFFF;
    while (p < end) {
        const uint8_t* lineEnd = LineEnd(p, end);
        // The length test passes over lines that end before a name begins, including empty ones,
        // which would otherwise count as number 0.
        if (LineNumber(p, lineEnd) == wanted && lineEnd - p > 6) {
            const uint8_t* q = p + 6;
            const uint8_t* stopAt = q;
            // With stop 47 "Times-Roman" ends at the dash and gives "Times"; with 31 it is copied
            // whole, since no byte of a line is below 32.
            while (stopAt<lineEnd&& * stopAt> stop)
                ++stopAt;
            return SetName(out, std::string_view(reinterpret_cast<const char*>(q), size_t(stopAt - q)));
        }
        p = lineEnd + 1;
    }
    return 0;
}

// Built-in names must match in case; "arial" therefore goes on to the list, where case is ignored.
int32_t FontGetNumber(const DataBuffer* data, const ShortString& name) {
    std::string_view text = ShortStringView(name);
    for (const BuiltinFont& f : kBuiltinFonts)
        if (text == f.name || (f.altName != nullptr && text == f.altName)) return f.number;
    return FontNumberForName(data, name);
}

int32_t FontGetName(ShortString& out, int32_t number, int32_t stop) {
    // The stop code has no effect on built-in names: number 20 gives "Times-Roman" even with
    // kFontStopFamily.
    if (const BuiltinFont* f = BuiltinByNumber(number)) return SetName(out, f->name);
    return FontsRefGetName(FontsRefData, out, number, stop);
}

int32_t FontNumberForMenu(int32_t number) {
    // Either form of a number is recognised: -32576 and 32960 are the same entry.
    uint16_t u = uint16_t(number);
    for (uint16_t excluded : kMenuExcluded)
        if (u == excluded) return 0;
    return number;
}

int32_t FontStyleFromPostScriptName(ShortString& name, int32_t style) {
    // A separate copy is needed because name is overwritten below while suffix still views these
    // characters.
    std::string whole = ShortStringToStd(name);
    size_t dash = whole.find('-');
    // A name without a dash, or with nothing after it, is left uncut.
    if (dash == std::string::npos || dash + 1 >= whole.size()) return style;
    std::string_view suffix = std::string_view(whole).substr(dash + 1);
    // The cut is made before the suffix is known, so an unrecognised word is dropped from the name
    // as well, with the style unchanged.
    name = ShortStringFrom(std::string_view(whole).substr(0, dash));
    if (suffix.size() > 63) return style;
    if (SuffixIn(suffix, {"Bold", "BoldMT", "SemiBold", "Black"})) return style | 1;
    if (SuffixIn(suffix, {"Italic", "Oblique", "ItalicMT"})) return style | 2;
    if (SuffixIn(suffix,
                 {"BoldItalic", "BoldOblique", "BoldItalicMT", "SemiBoldItalic", "BlackItalic", "BlackOblique"}))
        return style | 3;
    // The sizeof counts the terminating zero, 14 in all, which also skips the dash and leaves
    // "Light".
    std::string_view light = std::string_view(kFontNeueLightName).substr(sizeof("HelveticaNeue"));
    // These words name a plain weight that belongs to the font's own name, so the cut is undone:
    // "Avenir-Roman" is looked up whole.
    if (SuffixIn(suffix, {"Roman", "Regular", "Book", light})) name = ShortStringFrom(whole);
    return style;
}

// An exact face replaces style and leaves name uncut: "Arial-BoldMT" gives -18400 and 1. The
// fallback instead adds bits to the style passed in and may shorten name.
void FontNumberForPostScriptName(const DataBuffer* data, ShortString& name, int32_t& number, int32_t& style) {
    std::string_view text = ShortStringView(name);
    for (const PostScriptFaces& f : kPostScriptFaces) {
        int32_t s = 0;
        if (ExactFace(f.faces, text, s) != nullptr || ExactFace(f.altFaces, text, s) != nullptr) {
            number = f.number;
            style = s;
            return;
        }
    }
    // Has to come before the lookup, which searches for the shortened name. "HoeflerText-Black"
    // becomes "HoeflerText" with the bold bit and can then match a line for "HoeflerText-Regular".
    style = FontSplitStyle(name, style);
    number = FontNumberForName(data, name);
}

// Tries the fixed faces, then builds the name from the Fonts.txt line by the number's rule.
// Built-in names are not consulted, so without the list only the fixed numbers give a result.
int32_t FontPostScriptName(ShortString& out, int32_t number, int32_t style) {
    uint16_t u = uint16_t(number);
    int32_t s = style & 3;
    for (const FixedFaces& f : kFixedPostScriptFaces)
        if (f.number == u) return SetName(out, f.faces[s]);
    FaceRule rule = FaceRule::Line;
    for (const FaceGroup& g : kFaceGroups)
        for (uint16_t n : g.numbers)
            if (n == u) rule = g.rule;
    // Plain faces, and italic where the font has only a bold, use the line's name unchanged.
    if (rule == FaceRule::Line || s == 0 || (rule == FaceRule::BoldOnly && s == 2))
        return FontsRefGetName(FontsRefData, out, number, kFontStopWhole);
    FontsRefGetName(FontsRefData, out, number, kFontStopFamily);
    // Without a family the suffix alone would be returned as a name.
    if (out.length == 0) return 0;
    static constexpr const char* kBoldItalic[4] = {"", "-Bold", "-Italic", "-BoldItalic"};
    static constexpr const char* kBoldOblique[4] = {"", "-Bold", "-Oblique", "-BoldOblique"};
    // BoldOnly arrives here with style 1 or 3, and both give "-Bold".
    const char* suffix = rule == FaceRule::BoldOblique ? kBoldOblique[s]
                         : rule == FaceRule::BoldOnly  ? "-Bold"
                                                       : kBoldItalic[s];
    PStringAppend(out, suffix);
    return out.length;
}
