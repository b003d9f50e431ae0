// DXF import of symbols from blocks and attributes, and of page and title-block fields. Names carrying meaning
// (XDATA strings, block names, attribute tags) are split into fields at '_'.
#include "dxf/dxf_blocks_symbols.h"

#include <algorithm>
#include <string_view>

#include "core/edition.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/project.h"
#include "dxf/dxf_import.h"
#include "dxf/dxf_import_page.h"
#include "dxf/dxf_reader.h"
#include "fileformats/key_names.h"

namespace {

using std::string_view;

// The view points into s and owns nothing. A view that is kept in a variable therefore needs a
// named ShortString behind it, which is why callers store a field before viewing it; a temporary
// will do for a comparison within one expression.
string_view NameView(const ShortString& s) {
    return ShortStringView(s);
}

// Works on its own copy, so the context's names keep their spelling. Bytes outside a to z pass
// unchanged, whatever the locale.
ShortString Upper(ShortString s) {
    for (int i = 0; i < s.length; ++i)
        if (s.text[i] >= 'a' && s.text[i] <= 'z') s.text[i] = char(s.text[i] - 'a' + 'A');
    return s;
}

// A text that is empty or starts with a space or control character does not count. The unsigned
// comparison lets bytes from 0x80 up pass where char is signed.
bool Placeable(const ShortString& text) {
    return text.length > 0 && uint8_t(text.text[0]) >= 33;
}

// A kind with the letter of an own symbol added: the last character of the XDATA string, A = 1.
uint32_t SymKindAddLetter(const ShortString& s, uint32_t kind) {
    // A string ending in C adds 67 - 64 = 3; an empty string leaves the kind as it is.
    return kind + (s.length ? uint32_t(uint8_t(s.text[s.length - 1])) - 64u : 0u);
}

// The contact kind code of field n of a '_'-separated name.
uint32_t ContactKindFromPart(const ShortString& name, int field) {
    return ContactKindFromName(NameView(name), field);
}

// Field n of a name, a to z upper-cased.
ShortString DXFNameFieldUpper(const ShortString& name, int32_t n) {
    return Upper(DXFNameField(name, n));
}

// The fallback for attributes that no rule claims: their text stays with the symbol as a remark.
void Remark(DXFImportContext& c, const FloatRect& box) {
    DXFEmitField(c, box, 0, kFieldRemark, FourCC("sBem"));
}

// Handles one attribute of a symbol whose tag starts with QRB; field 1 of the tag picks the kind
// of field and field 2 refines it. The box comes by value because a designation may enlarge it.
void DXFOwnSymbolField(DXFImportContext& c, FloatRect box) {
    const ShortString tag = c.tagName;
    ShortString f1 = DXFNameField(tag, 1), f2 = DXFNameField(tag, 2);
    string_view name = NameView(f1);
    if (name == "opSymStr") {
        // Nothing: the symbol's own string.
    } else if (name == "opSymKen") {
        if (NameView(f2) == "Anlage") {
            // Nothing is placed yet: the text is kept, cut to 31 bytes, for a designation that
            // comes later in the same symbol. DXFInsertSymbol empties the prefix when a new symbol
            // starts, so it does not carry over.
            c.kenPrefix = ShortStringFrom(NameView(c.text), 31);
        } else {
            if (c.kenPrefix.length) {
                // Prefix and text become two lines parted by character 13. The box grows to match:
                // with text size 10 and y at 100 it ends up at y 90 with a height of 20. The
                // context's text is replaced, as DXFEmitField reads it from there.
                ShortString joined = c.kenPrefix;
                PStringAppendChar(joined, 13);
                PStringAppendIfFits(joined, c.text);
                c.text = joined;
                box.y -= c.textSize;
                box.h = 2 * c.textSize;
            }
            DXFEmitField(c, box, 0, kFieldDesignation, FourCC("sKen"));
        }
    } else if (name == "opSymOrt") {
        DXFEmitField(c, box, 0, kFieldLocation, FourCC("sOrt"));
    } else if (name == "opSymLge") {
        DXFEmitField(c, box, 0, kFieldPosition, FourCC("sLge"));
    } else if (name == "opSymAns") {
        // Connection number 0 means that DXFEmitAns makes no handle record for this connection.
        DXFEmitAns(c, box, c.xdataPoint, 0);
    } else if (name == "opSymQue") {
        DXFEmitField(c, box, ContactKindFromPart(tag, 2), kFieldContact, FourCC("sQue"));
    } else if (name == "opSymTyp") {
        DXFEmitField(c, box, DXFArticleFieldIndex(f2), kFieldArticle, FourCC("sTyp"));
    } else if (name == "opSymBez") {
        // The same tag twice in a row: the second is a remark.
        if (NameView(tag) != NameView(c.lastTag))
            DXFEmitField(c, box, f2.length ? uint32_t(uint8_t(f2.text[0]) - '0') : 0u, kFieldDescription,
                         FourCC("sBez"));
        else
            Remark(c, box);
    } else if (name.size() == 8 && name.substr(0, 7) == "opSymTx" && name[7] >= '1' && name[7] <= '4') {
        // The length and digit tests above make this index safe to use: "opSymTx3" gives n = 2,
        // the field code kFieldText1 + 2 and the tag 'sTx3'.
        int n = name[7] - '1';
        DXFEmitField(c, box, 0, uint16_t(kFieldText1 + n), FourCC('s', 'T', 'x', char('1' + n)));
    } else {
        Remark(c, box);
    }
    // Stored after the branches, since the opSymBez case compares the tag with the one before it.
    // Other tags are stored too, so just a direct repetition counts as the second one.
    c.lastTag = tag;
}

void DXFEcsSymbolField(DXFImportContext& c, const FloatRect& box) {
    const ShortString& tag = c.tagName;
    // Field 1 must be T in either case; otherwise the attribute is kept as a remark. Past this
    // test, a name that matches none of the branches places nothing.
    if (NameView(DXFNameFieldUpper(tag, 1)) != "T") {
        Remark(c, box);
        return;
    }
    ShortString f2 = DXFNameFieldUpper(tag, 2);
    string_view name = NameView(f2);
    if (name == "DEVID") {
        // A DEVID whose field 3 is anything but "1" is passed over without a remark.
        if (NameView(DXFNameField(tag, 3)) == "1") DXFEmitKen(c, box);
    } else if (name == "CPOINT") {
        // The number in field 3 goes along as the connection number; when it is above 0,
        // DXFEmitAns records the new object under it.
        DXFEmitAns(c, box, c.symbolOrigin, DXFNameFieldNumber(tag, 3));
    } else if (name == "TEXT" || name == "DUMMY") {
        Remark(c, box);
    } else if (name == "CRP") {
        // The number in field 4 moves up one byte: 2 becomes 0x200.
        DXFEmitField(c, box, uint32_t(DXFNameFieldNumber(tag, 4)) << 8, kFieldContact, FourCC("sQue"));
    } else if (name == "CRC" || name == "PCR") {
        DXFEmitField(c, box, 0, kFieldPosition, FourCC("sLge"));
    }
}

void DXFOtherSymbolField(DXFImportContext& c, const FloatRect& box) {
    const ShortString f0Name = DXFNameField(c.tagName, 0);
    string_view f0 = NameView(f0Name);
    if (f0 == "BMK")
        DXFEmitField(c, box, 0, kFieldDesignation, FourCC("sKen"));
    else if (f0 == "TEXT")
        DXFEmitText(c, box, reinterpret_cast<const uint8_t*>(c.text.text), c.text.length);
    else
        Remark(c, box);
}

// Document string i and, when asked, the page's number from a placed field's text. Where a page is a document of
// its own there is no project whose strings the title block could fill: only the page number is taken.
void FillDocument(DXFImportContext& c, int string, bool pageNumber) {
    bool project = EditionCurrent() == Edition::Zarvo;
    // The result is dropped, so a string that is not taken does not keep the page number below
    // from being read.
    if (project) (void)ProSetString(c.text, string, 250);
    if (!pageNumber) return;
    double largest = project ? double(pro.pages) : double(kDXFDocumentMaxPage);
    double n = DXFNumber(c.text);
    // The range is checked on the double before the conversion, so 0, negative numbers and values
    // that are not a number leave the old page number in place. A fraction is cut off: 12.7 gives
    // 12.
    if (n >= 1 && n <= largest) c.page->pageNumber = int16_t(n);
}

} // namespace

// Symbol kinds

uint32_t DXFOwnSymbolKind(const ShortString& xdata) {
    // Field 1 must be opSymPict, field 2 names the class and field 3 the part within it. A result
    // of 0 means that no kind was recognised; field 0 has been tested by DXFSymbolKind.
    if (NameView(DXFNameField(xdata, 1)) != "opSymPict") return 0;
    const ShortString clsName = DXFNameField(xdata, 2);
    string_view cls = NameView(clsName);
    ShortString f3 = DXFNameField(xdata, 3);
    string_view part = NameView(f3);
    if (cls == "LAbb") {
        if (part == "Prev" || part == "prv") return 257;
        if (part == "Next" || part == "nxt") return 258;
        if (part == "Input" || part == "inp") return 273;
        if (part == "Output" || part == "out") return 274;
        // An unknown part still gives the general kind of its class, not 0.
        return 256;
    }
    // The letter is the last character of the whole string, so one ending in B gives 512 + 2 =
    // 514.
    if (cls == "LKab") return SymKindAddLetter(xdata, 512);
    if (cls == "LKle") return 768;
    if (cls == "LGer") return part == "Z" ? 1024 + 128 : 1024;
    if (cls == "LZus") return 1152;
    if (cls == "LKon") return 1280 + ContactKindFromPart(xdata, 3);
    if (cls == "LMod") return 1536 + ContactKindFromPart(xdata, 3);
    // The six bases have bit 0x800 set, which DXFInsertSymbol and DXFKenKind take as the mark of a
    // device symbol. "MGer" with a final K gives 3072 + 11 = 3083, or 0xC0B.
    constexpr std::pair<string_view, uint32_t> kMain[] = {{"MAbb", 2304}, {"MKab", 2560}, {"MKle", 2816},
                                                          {"MGer", 3072}, {"MKon", 3328}, {"MMod", 3584}};
    for (const auto& [name, base] : kMain)
        if (cls == name) return SymKindAddLetter(xdata, base);
    return 0;
}

uint32_t DXFForeignSymbolKind(const ShortString& blockName) {
    ShortString code = DXFNameFieldUpper(blockName, 1);
    // When field 1 starts with 2, the code is taken from field 2: "SCH-D_2X_KSP" is looked up as
    // KSP and gives 0x1D0B.
    if (code.length && code.text[0] == '2') code = DXFNameField(blockName, 2);
    string_view s = NameView(code);
    if (s.empty()) return 0;
    // A code of one letter gets a zero here, which matches none of the second letters tested
    // below.
    char second = s.size() > 1 ? s[1] : '\0';
    switch (s[0]) {
    case 'C':
        if (second == 'S' || second == 'K') return 0xD0B;
        return second == 'Q' ? 0xD11 : 0;
    case 'F':
        return 0xC06;
    case 'H':
        return 0xC08;
    case 'K':
        if (s == "KSP") return 0x1D0B;
        if (s == "KSO") return 0x1502;
        if (s == "KSS") return 0x1501;
        if (s == "KSW" || s == "KSWO") return 0x1503;
        return 0;
    case 'L':
        // These two compare the first four characters, so a longer code such as "LABW1" matches as
        // well.
        if (s.substr(0, 4) == "LABW") return 258;
        if (s.substr(0, 4) == "LANW") return 257;
        return 0;
    case 'P':
    case 'Q':
    case 'R':
    case 'T':
    case 'V':
        // The low part is the letter's place in the alphabet: P is 80 - 64 = 16, giving 0x1D10.
        return 0x1D00 + uint32_t(s[0] - '@');
    case 'S':
        return 0xC13;
    case 'W':
        return 0xA17;
    case 'X':
        return second == 'K' ? 0xB18 : 0xC18;
    default:
        return 0;
    }
}

// Compares the whole upper-cased field 1, with no match on a beginning. The values are the same
// sort of kind words as in DXFForeignSymbolKind, written in decimal: 3339 is 0xD0B, 2840 is 0xB18
// and 3096 is 0xC18.
uint32_t DXFLibrarySymbolKind(const ShortString& blockName) {
    ShortString code = DXFNameFieldUpper(blockName, 1);
    string_view s = NameView(code);
    if (s == "CK3W" || s == "CK4WNIVUPLUS" || s == "NIVUPLUS") return 3339;
    if (s == "FS1") return 7174;
    if (s == "NIVO" || s == "SHS" || s == "SHO" || s == "SSS") return 7187;
    if (s == "XKSQO") return 2840;
    if (s == "XSBO" || s == "XSBU") return 3096;
    return 0;
}

uint32_t DXFBoxSymbolKind(const ShortString& blockName) {
    // The match is exact, case included. The kind has no sub-kind in its low five bits, so
    // DXFKenKind later takes the letter from the designation text.
    return NameView(blockName) == "BOX" ? 0xC00 : 0;
}

// The XDATA string goes before the block name. The call has to come while the text in the context
// is still that of the INSERT, since the attributes that follow are read from the same field.
// Without the ObjectDefinition option each symbol has kind 0.
uint32_t DXFSymbolKind(const DXFImportContext& c) {
    if (!(c.options & DXFImportOptions::ObjectDefinition)) return 0;
    if (NameView(DXFNameField(c.text, 0)) == "QRB") return DXFOwnSymbolKind(c.text);
    const ShortString familyName = DXFNameField(c.tagName, 0);
    string_view family = NameView(familyName);
    if (family == "SCH-D" || family == "SEBO5" || family == "SDYNAMIC") return DXFForeignSymbolKind(c.tagName);
    if (family == "SBIB1") return DXFLibrarySymbolKind(c.tagName);
    return DXFBoxSymbolKind(c.tagName);
}

uint32_t DXFArticleFieldIndex(const ShortString& name) {
    constexpr std::pair<string_view, uint32_t> kNames[] = {
        {"typType", 0},      {"typBezeichnung", 1}, {"typArtikel", 2},      {"typHersteller", 3},
        {"typLieferant", 4}, {"typPreis", 5},       {"typBemerkung", 7},    {"typLeistung", 8},
        {"typStrom", 9},     {"typSpannung", 10},   {"typQuerschnitt", 11}, {"typVerlust", 12}};
    for (const auto& [n, index] : kNames)
        if (NameView(name) == n) return index;
    // An unknown name yields the same index as "typType". Index 6 has no name in the table.
    return 0;
}

// Attributes and tagged texts

void DXFSymbolAttrib(DXFImportContext& c, FloatRect box) {
    // Without a tag nothing is placed, and the first character below may be read.
    if (!c.tagName.length) return;
    char first = c.tagName.text[0];
    // Tested ahead of the option, so title-block attributes are recognised even when object
    // definitions are switched off.
    if (first == '?') {
        DXFTitleBlockField(c, box, kDXFFieldStatus);
        return;
    }
    // A tag starting with '$' is kept as a remark even with the option on.
    if (!(c.options & DXFImportOptions::ObjectDefinition) || first == '$') {
        Remark(c, box);
        return;
    }
    const ShortString f0Name = DXFNameField(c.tagName, 0);
    string_view f0 = NameView(f0Name);
    if (f0 == "QRB")
        DXFOwnSymbolField(c, box);
    else if (f0 == "ECS")
        DXFEcsSymbolField(c, box);
    else
        DXFOtherSymbolField(c, box);
}

void DXFTaggedText(DXFImportContext& c, const FloatRect& box) {
    // Here the option comes before the '?' test, unlike in DXFSymbolAttrib: without it, a tagged
    // text becomes a field without a code, whatever its tag says.
    if (!(c.options & DXFImportOptions::ObjectDefinition)) {
        DXFEmitFeld(c, box, 0, kStatusSelected);
        return;
    }
    if (c.tagName.length && c.tagName.text[0] == '?') {
        DXFTitleBlockField(c, box, kDXFFieldStatus);
        return;
    }
    const ShortString f0Name = DXFNameField(c.tagName, 0);
    string_view f0 = NameView(f0Name);
    // A tag of another family places nothing here, whereas DXFSymbolAttrib would keep it as a
    // remark.
    if (f0 == "QRB")
        DXFOwnPageField(c, box, kDXFFieldStatus);
    else if (f0 == "ECS")
        DXFEcsPageField(c, box, kDXFFieldStatus);
}

// A page field of the foreign family: a 'feld' object without a code, whatever the rest of the name is.
void DXFEcsPageField(DXFImportContext& c, const FloatRect& box, uint32_t status) {
    DXFEmitFeld(c, box, 0, status);
}

void DXFOwnPageField(DXFImportContext& c, const FloatRect& box, uint32_t status) {
    const ShortString& name = c.tagName;
    // A name that is not recognised leaves code 0 and string -1: the text is still placed as a
    // field, but no document string is filled.
    uint16_t code = 0;
    int string = -1;
    bool pageNumber = false;
    if (NameView(DXFNameField(name, 1)) == "opObjFeld") {
        const ShortString f2Name = DXFNameField(name, 2);
        string_view f2 = NameView(f2Name);
        constexpr std::pair<string_view, uint16_t> kCodes[] = {
            {"pgeNumber", 0x20}, {"pgeIndex", 0x21},  {"pgeVisum", 0x22},  {"pgeAnlage", 0x2A},
            {"pgeOrt", 0x2B},    {"pgeCreate", 0x2C}, {"pgeModify", 0x2D}, {"pgeFormat", 0x2F},
            {"pgeCount", 0x30},  {"pgePrev", 0x31},   {"pgeNext", 0x32},   {"pgeFirst", 0x33},
            {"pgeLast", 0x34},   {"pgePath", 0x38},   {"pgePfad", 0x38},   {"pgeFile", 0x39}};
        if (f2 == "proNumber") {
            code = 0x10, string = 0, pageNumber = true;
        } else if (f2 == "proProject") {
            code = 0x11, string = 1;
        } else if (f2 == "proClient") {
            code = 0x12, string = 2;
        } else if (f2 == "pgeTitle") {
            // Field 3 picks the title line: 2 gives 0x26. The number is clamped first, so a
            // negative or huge one cannot run below 0x24 or past 0x123.
            code = uint16_t(0x24 + std::clamp(DXFNameFieldNumber(name, 3), 0, 0xFF));
        } else {
            // The loop runs on after a match, which is harmless as the names differ. "pgePath" and
            // "pgePfad" share one code.
            for (const auto& [n, value] : kCodes)
                if (f2 == n) code = value;
        }
    }
    // A blank text stops here, so neither a field is placed nor a document string overwritten.
    if (!Placeable(c.text)) return;
    DXFEmitFeld(c, box, code, status);
    if (string >= 0) FillDocument(c, string, pageNumber);
}

void DXFTitleBlockField(DXFImportContext& c, const FloatRect& box, uint32_t status) {
    // The name is upper-cased first, so the tags match in either case.
    ShortString f0 = DXFNameFieldUpper(c.tagName, 0);
    string_view name = NameView(f0);
    uint16_t code = 0;
    int string = -1;
    bool pageNumber = false;
    if (name == "?PAGE") {
        // The one title-block name that also sets the page number; "?TITLE03" fills the same
        // string 0 without doing so.
        code = 0x20, string = 0, pageNumber = true;
    } else if (name == "?PGDESCR01") {
        const ShortString f1Name = DXFNameFieldUpper(c.tagName, 1);
        string_view f1 = NameView(f1Name);
        // The second field chooses among four codes, the same as for "pgeTitle" with 0 to 3: "0.2"
        // gives 0x26. Another value gives a field without a code.
        code = f1 == "0.0" ? 0x24 : f1 == "0.1" ? 0x25 : f1 == "0.2" ? 0x26 : f1 == "0.3" ? 0x27 : 0;
    } else if (name == "?PGDESCR02") {
        code = 0x2C;
    } else if (name == "?INSTALL") {
        code = 0x2A;
    } else if (name == "?LOCATION") {
        code = 0x2B;
    } else if (name == "?TITLE01") {
        code = 0x11, string = 1;
    } else if (name == "?TITLE02") {
        code = 0x14, string = 4;
    } else if (name == "?TITLE03") {
        code = 0x10, string = 0;
    } else if (name == "?TITLE04") {
        code = 0x16, string = 6;
    } else if (name == "?INPGNO") {
        code = 0x30;
    } else if (name == "?PREVPGNO") {
        code = 0x31;
    } else if (name == "?NEXTPGNO") {
        code = 0x32;
    }
    if (!Placeable(c.text)) return;
    DXFEmitFeld(c, box, code, status);
    // Comes after the field is placed and works from the same text, so the page object and the
    // document string agree.
    if (string >= 0) FillDocument(c, string, pageNumber);
}

// Emitters

void DXFEmitText(DXFImportContext& c, const FloatRect& box, const uint8_t* bytes, int32_t length) {
    // The length is limited to 255, and bytes must hold at least that many characters when a
    // longer length is passed.
    TextItemHead head{0xAE, 0, box, 0, int16_t(std::clamp(length, 0, 255))};
    ObjNewText(c.page, head, bytes, FourCC("text"), kStatusSelected);
}

void DXFEmitFeld(DXFImportContext& c, const FloatRect& box, uint16_t fieldCode, uint32_t status) {
    // Tested here as well because DXFTaggedText and DXFEcsPageField call in without checking the
    // text themselves.
    if (!Placeable(c.text)) return;
    TextItemHead head{0xB8, 0, box, fieldCode, int16_t(c.text.length)};
    ObjNewText(c.page, head, c.text.text, FourCC("feld"), status);
}

void DXFEmitField(DXFImportContext& c, const FloatRect& box, uint32_t kind, uint16_t code, uint32_t tag) {
    // Fields are placed even with an empty text: the symbol keeps its field for the user to fill.
    FieldItemHead head{code, 0, box, kind, 0};
    ObjNewField(c.page, head, c.text, tag, kStatusSelected);
}

void DXFEmitAns(DXFImportContext& c, const FloatRect& box, FloatPoint reference, int32_t connection) {
    if (!Placeable(c.text)) return;
    // The count before and after shows whether the page took the object. As entries count from 1,
    // the new count is also the new entry: 41 before and 42 after records entry 42. If the count
    // did not rise, no handle record is made, so none points at an older object.
    int32_t before = ObjIndexCount(c.page);
    FieldItemHead head{0xC5, 0, box, 0, 0};
    ObjNewAns(c.page, head, reference, c.text, kStatusSelected);
    int32_t entry = ObjIndexCount(c.page);
    // The OBJECTS section may move the reference point of this connection later, found by owner and number.
    if (connection > 0 && entry > before)
        c.handleMap.push_back(DXFHandleMapRecord{c.ownerHandle, uint32_t(connection), uint32_t(entry)});
}

void DXFEmitKen(DXFImportContext& c, const FloatRect& box) {
    // These are the kinds given to the "Prev" and "Next" parts and to the LANW and LABW codes;
    // symbolKind was set when the symbol was opened.
    if (c.symbolKind == 257 || c.symbolKind == 258) {
        // Interruption points show their designation as a connection field.
        if (Placeable(c.text)) {
            FieldItemHead head{0xC5, 0, box, 0, 0};
            // Calls the constructor directly and not through DXFEmitAns, so this connection leaves
            // no handle record. A blank text places nothing, while the ordinary designation below
            // is placed even when empty.
            ObjNewAns(c.page, head, c.symbolOrigin, c.text, kStatusSelected);
        }
        return;
    }
    DXFEmitField(c, box, DXFKenKind(c), kFieldDesignation, FourCC("sKen"));
}

// The kind word of a designation field: a device symbol without a sub-kind takes the first capital of the text
// (A = 1), and every device symbol's designation gets flag 0x1000.
uint32_t DXFKenKind(const DXFImportContext& c) {
    uint32_t kind = c.symbolKind;
    if (kind & 0x800) {
        // Kind 0xC00 with the text "-K12" takes K = 11 and becomes 0xC0B, then 0x1C0B with the
        // flag. Kind 0xC06 has a sub-kind already and becomes 0x1C06 whatever the text is.
        if ((kind & 0x1F) == 0)
            for (int i = 0; i < c.text.length; ++i)
                if (c.text.text[i] >= 'A' && c.text.text[i] <= 'Z') {
                    kind += uint32_t(c.text.text[i] - '@');
                    break;
                }
        kind |= 0x1000;
    }
    // A kind without bit 0x800 comes back unchanged, and so does a device kind's sub-kind when the
    // text has no capital.
    return kind;
}
