// Keyword tables, part two: symbol kinds, contact kinds and labels, symbol text field kinds, rail and label words,
// object kind lines, dynamic field kinds, list kinds, choices, columns and article field names.
#include <string>

#include "core/dates.h"
#include "core/debug.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "fileformats/key_lines.h"
#include "fileformats/key_names.h"

namespace {

// The view refers to the string's own characters, so that string must outlive it. Where a name
// part comes back as a temporary, the readers below keep it in a local or copy it into a
// std::string first.
std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

// Hands f the tokens of the text in order. The view f receives refers to a token that is replaced
// on the next pass, so f must not keep it.
template <class F> void ForEachToken(std::string_view text, F f) {
    size_t index = 0;
    while (index < text.size()) {
        ShortString token;
        index = NameNextToken(text, index, token);
        // An empty token ends the walk, even with text left over.
        if (token.length == 0) break;
        f(SV(token));
    }
}

// Codes 0 and 22 to 29 have no name, and codes above 31 give the same empty string, so callers can
// append the result unchecked. The position in the table is the code that gets stored, so entries
// must not be reordered.
const char* ContactName(uint32_t code) {
    static constexpr const char* names[32] = {"",   "NC", "NO", "NS", "TC", "TO", "TS", "SC", "SO", "SS", "L1",
                                              "L2", "L3", "L4", "3L", "4L", "DI", "DO", "AI", "AO", "XI", "XO",
                                              "",   "",   "",   "",   "",   "",   "",   "",   "GA", "GZ"};
    return code < 32 ? names[code] : "";
}

// Indexed by the class bits of a main kind: 0x800 is word 0 and 0xE00 is word 6. Writer and reader
// share this order.
constexpr const char* kMainClassWords[7] = {"MCom", "MAbb", "MKab", "MKle", "MGer", "MKon", "MMod"};

// The first four characters with the first letter taken as upper case.
std::string Head4(std::string_view text) {
    std::string head(text.substr(0, 4));
    if (!head.empty() && head[0] >= 'a' && head[0] <= 'z') head[0] = char(head[0] - 32);
    return head;
}

// The case of a kind name: upper case with bit 12 (the symbol is drawn), lower case without.
ShortString KindNameWithCase(std::string name, uint32_t kind) {
    // Setting bit 0x20 turns an ASCII capital into its small letter and leaves a small letter as
    // it is. The name must not be empty, since its first character is written directly.
    if (!(kind & 0x1000)) name[0] = char(name[0] | 0x20);
    return ShortStringFrom(name);
}

} // namespace

// ---- Contact kinds and symbol kinds

uint32_t ContactKindAppendName(ShortString& name, uint32_t code) {
    PStringAppend(name, ContactName(code));
    return code;
}

// The search starts at code 1 and an empty part is turned away first, so the unnamed codes can
// never match. Zero means that the part is missing or unknown.
uint32_t ContactKindFromName(std::string_view text, int n) {
    ShortString part = NameGetPart(text, n);
    if (part.length == 0) return 0;
    for (uint32_t code = 1; code < 32; ++code)
        if (SV(part) == ContactName(code)) return code;
    return 0;
}

// Reverses the letter made by char(64 + number): the last character 'A' gives base + 1 and 'C'
// gives base + 3. An empty text leaves the base unchanged.
uint32_t NameLetterValue(std::string_view text, uint32_t base) {
    return text.empty() ? base : base + uint32_t(uint8_t(text.back())) - 64;
}

// Characters other than digits are skipped, not treated as the end of the number, and the result
// is kept to one byte: "042" gives 42 and "300" gives 44. A part without digits gives 0.
uint32_t NamePartToByte(std::string_view text, int n) {
    ShortString part = NameGetPart(text, n);
    uint32_t v = 0;
    for (int k = 0; k < part.length; ++k)
        if (part.text[k] >= '0' && part.text[k] <= '9') v = v * 10 + uint32_t(part.text[k] - '0');
    return v & 0xFF;
}

// Overwrites digits from the right and leaves the rest of the text as padding, so "lMod_000" with
// 42 becomes "lMod_042". The placeholder must have enough zeros for the largest value, because
// further digits would run into the letters before them; the first character is never touched.
void TextSetTailNumber(ShortString& text, uint32_t value) {
    for (int k = text.length - 1; k >= 1; --k) {
        text.text[k] = char('0' + value % 10);
        value /= 10;
        if (value == 0) break;
    }
}

// Expects bit 0x800 to be set, as SymKindGetName makes sure; without it the table index would
// wrap. For 0x1A03 the class 0xA00 picks word 2 and the low five bits pick 'C', giving "MKab_C";
// 0xA03 gives "mKab_C".
ShortString SymKindGetMainName(uint32_t kind) {
    uint32_t cls = kind & 0xF00;
    // Class 0xF00 would index word 7, one past the end of the table.
    if (cls == 0xF00) return {};
    std::string name = kMainClassWords[(cls - 0x800) >> 8];
    name += "_";
    name.push_back(char(64 + (kind & 0x1F)));
    return KindNameWithCase(name, kind);
}

// Bits 8 to 10 choose the word and the low byte supplies the detail, whose meaning depends on the
// class. An empty result means the kind has no name, and DataWriteSymKind then writes no line.
ShortString SymKindGetLocalName(uint32_t kind) {
    uint32_t cls = kind & 0xF00;
    std::string name;
    {
        switch (cls) {
        case 0x000:
            // The whole kind is compared here, not just its low byte, so 0x1020 gets no name. The
            // early return also bypasses the case rule, and the reader matches this by returning a
            // plain 32.
            return kind == 32 ? ShortStringFrom("lCom") : ShortString{};
        case 0x100:
            // Bit 0x80 is masked off before the four special values are compared; other values
            // fall back to the bare word.
            switch (kind & 0x7F) {
            case 0x01:
                name = "LAbb_prv";
                break;
            case 0x02:
                name = "LAbb_nxt";
                break;
            case 0x11:
                name = "LAbb_inp";
                break;
            case 0x12:
                name = "LAbb_out";
                break;
            default:
                name = "LAbb";
                break;
            }
            break;
        case 0x200:
            name = "LKab_";
            name.push_back(char(64 + (kind & 0x1F)));
            break;
        case 0x300:
            name = "LKle";
            break;
        case 0x400:
            name = (kind & 0x80) ? "LZus" : "LGer";
            break;
        case 0x500:
            name = std::string("LKon_") + ContactName(kind & 0x1F);
            break;
        case 0x600:
            // The drawn form carries a contact name from the low five bits, the other form a
            // three-digit number from the whole low byte. SymKindFromLocalName must look at the
            // same bit to know how to read the second part.
            if (kind & 0x1000) {
                name = std::string("LMod_") + ContactName(kind & 0x1F);
            } else {
                ShortString numbered = ShortStringFrom("lMod_000");
                TextSetTailNumber(numbered, kind & 0xFF);
                name = SV(numbered);
            }
            break;
        default:
            return {};
        }
    }
    return KindNameWithCase(name, kind);
}

ShortString SymKindGetName(uint32_t kind) {
    return (kind & 0x800) ? SymKindGetMainName(kind) : SymKindGetLocalName(kind);
}

// Returns 0 whether or not a line was written, so the result does not tell a caller that the kind
// had no name.
int32_t DataWriteSymKind(DataBuffer* buffer, std::string_view key, uint32_t kind) {
    ShortString name = SymKindGetName(kind);
    if (name.length > 0) DataWriteText(buffer, key, SV(name));
    return 0;
}

// Six characters is the shortest full name, a four-letter word, an underscore and a letter.
// "mKab_C" comes in with base 0 and gives 0x800 + 0x200 + 3 = 0xA03. An unknown word keeps only
// the base and the letter's number, without a class.
uint32_t SymKindFromMainName(std::string_view text, uint32_t base) {
    if (text.size() < 6) return base;
    std::string head = Head4(text);
    for (uint32_t k = 0; k < 7; ++k)
        if (head == kMainClassWords[k]) return NameLetterValue(text, base + 0x800 + (k << 8));
    return NameLetterValue(text, base);
}

uint32_t AbbKindFromName(std::string_view text, uint32_t base) {
    ShortString part = NameGetPart(text, 1);
    if (SV(part) == "prv") return base + 0x101;
    if (SV(part) == "nxt") return base + 0x102;
    if (SV(part) == "inp") return base + 0x111;
    if (SV(part) == "out") return base + 0x112;
    return base + 0x100;
}

// Reverses SymKindGetLocalName. The base holds just the drawn bit or 0, so the class and detail
// can be added to it without a carry. An unknown word gives the base alone.
uint32_t SymKindFromLocalName(std::string_view text, uint32_t base) {
    std::string head = Head4(text);
    if (head == "LCom") return 32;
    if (head == "LAbb") return AbbKindFromName(text, base);
    if (head == "LKab") return NameLetterValue(text, base + 0x200);
    if (head == "LKle") return base + 0x300;
    if (head == "LGer") return base + 0x400;
    if (head == "LZus") return base + 0x480;
    if (head == "LKon") return base + 0x500 + ContactKindFromName(text, 1);
    if (head == "LMod") {
        if (base & 0x1000) return base + 0x600 + ContactKindFromName(text, 1);
        return base + 0x600 + NamePartToByte(text, 1);
    }
    return base;
}

// The case of the first letter is the only carrier of bit 0x1000, so it is taken here, before
// Head4 evens out the case for the word comparison.
uint32_t SymKindFromName(std::string_view text) {
    if (text.size() < 4) return 0;
    char first = text[0];
    uint32_t base = (first == 'L' || first == 'M') ? 0x1000 : 0;
    if (first == 'M' || first == 'm') return SymKindFromMainName(text, base);
    if (first != 'L' && first != 'l') return 0;
    return SymKindFromLocalName(text, base);
}

// ---- Contact labels and field kinds

ShortString ContactLabelGetName(uint32_t word) {
    std::string name = ContactName(word & 0x1F);
    name += "_" + KeyDecimalText((word >> 8) & 0xFF);
    uint32_t variant = (word >> 5) & 7;
    if (variant != 0) name += "_" + KeyDecimalText(variant);
    return ShortStringFrom(name);
}

int32_t DataWriteContactLabel(DataBuffer* buffer, std::string_view key, uint32_t word) {
    return DataWriteText(buffer, key, SV(ContactLabelGetName(word)));
}

// The masks keep the number and variant inside their own bits, so adding them is the same as
// combining the bits: "NC_3_2" gives 1 + 0x300 + 0x40 = 0x0341.
uint32_t ContactLabelFromName(std::string_view text) {
    // The variant is read back as well, so that a contact label survives a save and an open.
    return ContactKindFromName(text, 0) + ((uint32_t(NameGetNumber(text, 1)) & 0xFF) << 8) +
           ((uint32_t(NameGetNumber(text, 2)) & 7) << 5);
}

int32_t DataWriteTextFieldKind(DataBuffer* buffer, std::string_view key, uint32_t kind) {
    switch (kind) {
    case 16:
        return DataWriteText(buffer, key, "abb");
    case 18:
        return DataWriteText(buffer, key, "inp");
    case 19:
        return DataWriteText(buffer, key, "out");
    case 64:
        return DataWriteText(buffer, key, "knx");
    default:
        // Kinds without a word are written as the number in their low four bits; the higher bits
        // are dropped.
        return DataWriteText(buffer, key, KeyDecimalText(kind & 15));
    }
}

uint32_t TextFieldKindFromName(std::string_view text) {
    if (text == "abb") return 16;
    if (text == "inp") return 18;
    if (text == "out") return 19;
    // The number 8 is accepted as another spelling of "knx", so this test has to come before the
    // general number is read.
    if (text == "knx" || text == "8") return 64;
    double v = KeyNumberFromText(text);
    // The range is checked while the value is still a double, because converting one that does not
    // fit the integer type is undefined. Negative and oversized numbers give 0, and a fraction is
    // cut off.
    return v > 0 && v < 65536 ? uint32_t(v) : 0;
}

int32_t DataWriteRailKind(DataBuffer* buffer, std::string_view key, uint32_t code) {
    if (code == 209) return DataWriteText(buffer, key, "rail");
    if (code == 210) return DataWriteText(buffer, key, "cond");
    // Other codes still get a line, with the key alone and no value; the key is cut to kKeyMax
    // characters.
    return DataWriteLine(buffer, key.substr(0, kKeyMax));
}

uint32_t RailKindFromName(std::string_view text) {
    return text == "rail" ? 209 : text == "cond" ? 210 : 0;
}

int32_t DataWriteLabelKind(DataBuffer* buffer, std::string_view key, uint32_t kind) {
    return DataWriteText(buffer, key, kind == 1 ? "ken" : kind == 2 ? "pos" : "0");
}

uint32_t LabelKindFromName(std::string_view text) {
    return text == "ken" ? 1 : text == "pos" ? 2 : 0;
}

// The line appears only when the bit is set, so a missing mark line stands for an unmarked object.
int32_t DataWriteMark(DataBuffer* buffer, std::string_view key, uint32_t flags) {
    if (flags & 0x1000) DataWriteText(buffer, key, "sel");
    return 0;
}

uint32_t MarkFromName(std::string_view text) {
    uint32_t result = 0;
    ForEachToken(text, [&](std::string_view token) {
        if (token == "sel") result = 0x1000;
    });
    return result;
}

// ---- Object kinds

void ObjKindAppendFlags(ShortString& name, uint32_t status) {
    if (status & kStatusLocked) PStringAppend(name, "_lck");
    if (status & kFlagArrows) PStringAppend(name, "_arr");
}

// Writes the "Obj" line for the kind in the low byte of status; the higher bits only refine the
// word or add suffixes. A kind without a word writes nothing and returns 0, while a written line
// returns a positive value, such as 9 for "Obj Rect".
int32_t DataWriteObjKind(DataBuffer* buffer, uint32_t status, uint32_t firstItemCode) {
    uint32_t code = status & 0xFF;
    const char* word = nullptr;
    switch (code) {
    case 0x83:
        word = "GBeg";
        break;
    case 0x84:
        word = "SBeg";
        break;
    case 0x7B:
        word = "SEnd";
        break;
    case 0x7C:
        word = "GEnd";
        break;
    case 0xA1:
        word = "Point";
        break;
    case 0xA2:
        word = "Line";
        break;
    case 0xA3:
        word = "Curve";
        break;
    case 0xA4:
        word = "Rect";
        break;
    case 0xA5:
        word = "RRect";
        break;
    case 0xA6:
        word = "Oval";
        break;
    case 0xA7:
        word = "Arc";
        break;
    case 0xA8:
        word = "Poly";
        break;
    case 0xA9:
        // The cubic flag is tested first, so it wins when the smooth flag is set as well.
        word = (status & kFlagCubic) ? "CPath" : (status & kFlagSmooth) ? "SPath" : "QPath";
        break;
    case 0xAA:
        word = "Free";
        break;
    case 0xAB:
        word = "Form";
        break;
    case 0xAC:
        word = "Pict";
        break;
    case 0xAE:
        word = "Text";
        break;
    case 0xB1:
        word = "Symb";
        break;
    case 0xB2:
        word = "Work";
        break;
    case 0xB6:
        word = "List";
        break;
    case 0xB8:
        word = "Feld";
        break;
    case 0xB9:
        word = "Memo";
        break;
    case 0xBA:
        word = "Logo";
        break;
    case 0xC1:
        word = "sKen";
        break;
    case 0xC2:
        word = "sAnl";
        break;
    case 0xC3:
        word = "sOrt";
        break;
    case 0xC4:
        word = "sLge";
        break;
    case 0xC5:
        // Code 0xC5 is shared by two kinds of block, and the code of the first item decides
        // between them.
        word = firstItemCode == 355 ? "sPnt" : "sAns";
        break;
    case 0xC6:
        word = "sQue";
        break;
    case 0xC7:
        word = "sTyp";
        break;
    case 0xC8:
        word = "sBez";
        break;
    case 0xC9:
        word = "sTx1";
        break;
    case 0xCA:
        word = "sTx2";
        break;
    case 0xCB:
        word = "sTx3";
        break;
    case 0xCC:
        word = "sTx4";
        break;
    case 0xCD:
        word = "sBem";
        break;
    case 0xCE:
        word = "qPin";
        break;
    case 0xCF:
        word = "qBez";
        break;
    case 0xD1:
        word = "Rail";
        break;
    case 0xD2:
        word = "Cond";
        break;
    default:
        // Codes in these ranges have no word of their own and are recognised only by a first item
        // of 355. Codes 0x7B and 0x7C also lie below 0x80 but are caught by their own cases above.
        if (firstItemCode == 355 && (code < 0x80 || (code >= 0x90 && code <= 0x9F) || code >= 0xE0)) word = "sPnt";
        break;
    }
    if (!word) return 0;
    ShortString name = ShortStringFrom("Obj ");
    PStringAppend(name, word);
    // Suffixes go only on the two opening kinds and on 0xA1 to 0xBA. The closing kinds and the
    // codes from 0xC1 up are written bare, whatever their status bits say.
    if (code == 0x83 || code == 0x84 || (code >= 0xA1 && code <= 0xBA)) {
        uint32_t flags = status;
        // For these three kinds bit 0x400 must not lead to a suffix. It is cleared in a copy, so
        // the caller's status is unaffected.
        if (code == 0xA8 || code == 0xA9 || code == 0xAA) flags &= ~0x400u;
        ObjKindAppendFlags(name, flags);
    }
    DataWriteLine(buffer, SV(name));
    return name.length + 1;
}

// ---- Dynamic field kinds

namespace {

// The names of the page fields (group 0x20), with the date pattern of the creation and modification dates.
void FeldPageFieldAppendName(std::string& value, uint32_t kind) {
    static constexpr const char* items[16] = {"Pge_num",   "Pge_idx",   "Pge_vis", "Pge_0",  "Pge_tit_0", "Pge_tit_1",
                                              "Pge_tit_2", "Pge_tit_3", "Pge_0",   "Pge_0",  "Pge_anl",   "Pge_ort",
                                              "Pge_cre_",  "Pge_mod_",  "Pge_0",   "Pge_fmt"};
    uint32_t item = kind & 0xF;
    value += items[item];
    // These two names end in an underscore that waits for the date pattern. Bits 8 to 15 hold its
    // index: 0x032C appends entry 3 of the table to "Pge_cre_". An index past the table appends
    // nothing.
    if (item == 12 || item == 13) {
        uint32_t index = (kind >> 8) & 0xFF;
        if (index < uint32_t(kDateFormatCount)) value += SV(DateFormatTable[index]);
    }
}
[[maybe_unused]] constexpr auto& PageFieldName = FeldPageFieldAppendName;

// The names of the navigation fields (group 0x30).
void FeldNavFieldAppendName(std::string& value, uint32_t kind) {
    static constexpr const char* items[16] = {"Pge_cnt", "Pge_prv", "Pge_nxt",  "Pge_fst",  "Pge_lst",  "Pge_0",
                                              "Pge_0",   "Pge_0",   "Pge_path", "Pge_file", "Pge_link", "Pge_0",
                                              "Pge_0",   "Pge_0",   "Pge_0",    "Pge_0"};
    value += items[kind & 0xF];
}
[[maybe_unused]] constexpr auto& NavFieldName = FeldNavFieldAppendName;

// The names of the module fields (group 0x80).
void FeldModFieldAppendName(std::string& value, uint32_t kind) {
    value += (kind & 0xF) == 9 ? "Mod_tx1" : "Mod_all";
}
[[maybe_unused]] constexpr auto& ModuleFieldName = FeldModFieldAppendName;

} // namespace

// The high half of the low byte selects the group and the low half the field, so 0x13 gives "kind
// Pro_3". A group not handled here is written as "0", which FeldKindFromName reads back as 0. The
// finished line is cut to 63 characters.
int32_t DataWriteFeldKind(DataBuffer* buffer, uint32_t kind) {
    uint32_t group = kind & 0xF0;
    std::string value = "0";
    if (group == 0x10) {
        value = "Pro_" + KeyDecimalText(kind & 7);
    } else if (group == 0x20) {
        value.clear();
        FeldPageFieldAppendName(value, kind);
    } else if (group == 0x30) {
        value.clear();
        FeldNavFieldAppendName(value, kind);
    } else if (group == 0x80) {
        value.clear();
        FeldModFieldAppendName(value, kind);
    }
    std::string line = "kind " + value;
    if (line.size() > 63) line.resize(63);
    return DataWriteLine(buffer, line);
}

uint32_t DateFormatFromPart(std::string_view text, int n) {
    return uint32_t(DateGetFormatIndex(NameGetPart(text, n)));
}

uint32_t FeldModKindFromName(std::string_view text, uint32_t base, int n) {
    return SV(NameGetPart(text, n)) == "tx1" ? base + 9 : base;
}

// Serves both groups 0x20 and 0x30, since their names share the "Pge" prefix and only the part
// after it tells them apart. Unknown names, among them the "0" of unnamed fields, give 0.
uint32_t FeldPageKindFromName(std::string_view text, int n) {
    ShortString part1 = NameGetPart(text, n);
    std::string_view p1 = SV(part1);
    // The pattern is looked up only when a date field asks for it. The shift puts its index above
    // the field's own byte, where FeldPageFieldAppendName expects it.
    auto dateIndex = [&]() { return DateFormatFromPart(text, n + 1) << 8; };
    if (p1 == "num") return 0x20;
    if (p1 == "idx") return 0x21;
    if (p1 == "vis") return 0x22;
    if (p1 == "tit") {
        // Inside this block n is the length of the text and hides the part number. The digit is
        // taken from the end of the text: "Pge_tit_2" gives 0x26, and a missing or larger digit
        // gives 0x24.
        size_t n = text.size();
        if (n >= 2 && text[n - 2] == '_' && text[n - 1] >= '0' && text[n - 1] <= '3') return 0x24 + (text[n - 1] - '0');
        return 0x24;
    }
    if (p1 == "anl") return 0x2A;
    if (p1 == "ort") return 0x2B;
    if (p1 == "cre") return 0x2C + dateIndex();
    if (p1 == "mod") return 0x2D + dateIndex();
    if (p1 == "fmt") return 0x2F;
    if (p1 == "cnt") return 0x30;
    if (p1 == "prv") return 0x31;
    if (p1 == "nxt") return 0x32;
    if (p1 == "fst") return 0x33;
    if (p1 == "lst") return 0x34;
    if (p1 == "path") return 0x38;
    if (p1 == "file") return 0x39;
    if (p1 == "link") return 0x3A;
    return 0;
}

// The first part picks the family and must match in case. For "Pro" the mask keeps the number
// within group 0x10, so "Pro_3" gives 0x13.
uint32_t FeldKindFromName(std::string_view text) {
    ShortString part0 = NameGetPart(text, 0);
    if (SV(part0) == "Pro") return 16 + uint32_t(NameGetNumber(text, 1) & 0xF);
    if (SV(part0) == "Mod") return FeldModKindFromName(text, 0x80, 1);
    if (SV(part0) != "Pge") return 0;
    return FeldPageKindFromName(text, 1);
}

// ---- Lists

namespace {

// One pair type serves three tables: cls is a class value in kListClasses, a single flag bit in
// kListFlags and a plain number in kChoices. It must be compared accordingly, by equality or by
// bit test.
struct ClassName {
    uint32_t cls;
    const char* name;
};
constexpr ClassName kListClasses[] = {{0x100, "Pge"}, {0x400, "Abb"}, {0x500, "Ger"}, {0x600, "Kle"}, {0x700, "Kab"},
                                      {0x900, "Mod"}, {0xA00, "Stk"}, {0xC00, "Dev"}, {0xE00, "Con"}};
constexpr ClassName kListFlags[] = {
    {kListFrame, "box"}, {kListColumnLines, "col"}, {kListRowLines, "row"}, {kListCableMark, "kab"}};
constexpr ClassName kChoices[] = {{0, "all"}, {1, "sel"}, {2, "man"}, {16, "ken"}, {32, "ort"}};

// In the item tables the position is the low four bits of a stored column and an empty string
// marks a slot without a name. Moving an entry would change the meaning of saved columns.
constexpr const char* kPageItems[16] = {"num", "idx", "vis", "",    "txt", "tx1", "tx2", "tx3",
                                        "",    "",    "anl", "ort", "cre", "mod", "",    "fmt"};
constexpr const char* kDeviceItems[16] = {"",    "ken", "anl", "ort", "lge", "ans", "ver", "typ",
                                          "txt", "tx1", "tx2", "tx3", "tx4", "",    "",    ""};
constexpr const char* kCountItems[16] = {"", "pos", "cnt", "", "", "", "", "", "", "", "", "", "", "", "", ""};
constexpr const char* kProjectItems[16] = {"num", "tx1", "tx2", "tx3", "tx4", "tx5", "tx6", "tx7",
                                           "",    "",    "",    "",    "",    "",    "",    ""};
// Holds 24 fields, but a list column has only four bits for the item and so reaches just the first
// sixteen.
constexpr const char* kArticleFields[24] = {"typ", "bez", "num", "her", "lie", "pre", "eno", "bem",
                                            "pow", "amp", "vol", "qmm", "ver", "",    "",    "mon",
                                            "wid", "hig", "dep", "sym", "wei", "",    "",    "ean"};

uint32_t ItemFromName(const char* const table[16], std::string_view name, bool alsoQue = false) {
    // Without this test an empty name would match the first unnamed slot, such as slot 3 of the
    // page items, instead of giving 0.
    if (name.empty()) return 0;
    for (uint32_t k = 0; k < 16; ++k)
        if (name == table[k]) return k;
    if (alsoQue && name == "que") return 6;
    return 0;
}

uint32_t ListPageItemFromName(std::string_view name) {
    return ItemFromName(kPageItems, name);
}

uint32_t ListProjectItemFromName(std::string_view name) {
    return ItemFromName(kProjectItems, name);
}

// "que" reads as the connection labels too.
uint32_t ListDeviceItemFromName(std::string_view name) {
    return ItemFromName(kDeviceItems, name, true);
}

// "pos" and "cnt", else an article field of part n.
uint32_t ListArticleColumnFromName(std::string_view text, std::string_view name, int n) {
    if (name == "pos") return 0x91;
    if (name == "cnt") return 0x92;
    return 0x80 + uint32_t(ArticleFieldFromName(text, n) & 0xF);
}

// The flag suffixes of a list kind ("_box", "_col", "_row", "_kab").
void ListKindAppendFlags(std::string& name, uint32_t kind) {
    for (const ClassName& f : kListFlags)
        if (kind & f.cls) name += std::string("_") + f.name;
}

} // namespace

// The class must match exactly while the flags are tested bit by bit, and they are appended even
// after the "0" of an unknown class.
int32_t DataWriteListKind(DataBuffer* buffer, std::string_view key, uint32_t kind) {
    std::string name = "0";
    for (const ClassName& c : kListClasses)
        if ((kind & 0xF00) == c.cls) name = c.name;
    ListKindAppendFlags(name, kind);
    return DataWriteText(buffer, key, name);
}

uint32_t ListKindFromName(std::string_view text) {
    uint32_t result = 0;
    bool first = true;
    ForEachToken(text, [&](std::string_view token) {
        // Position decides how a token is read: the first can only name a class, later ones only
        // flags. An unknown first token leaves the class at 0, but the flags after it still count.
        if (first) {
            for (const ClassName& c : kListClasses)
                if (token == c.name) result = c.cls;
            first = false;
            return;
        }
        for (const ClassName& f : kListFlags)
            if (token == f.name) result |= f.cls;
    });
    return result;
}

int32_t WriteListChoice(DataBuffer* buffer, std::string_view key, uint32_t choice) {
    for (const ClassName& c : kChoices)
        if (choice == c.cls) return DataWriteText(buffer, key, c.name);
    // A choice outside the table is reported and written as "all", which is also the 0 that
    // ListChoiceFromName returns for an unknown word.
    DebugMessage(ShortStringFrom("WriteListChoice"));
    return DataWriteText(buffer, key, "all");
}

uint32_t ListChoiceFromName(std::string_view text) {
    ShortString part = NameGetPart(text, 0);
    for (const ClassName& c : kChoices)
        if (SV(part) == c.name) return c.cls;
    return 0;
}

// A field out of range or without a name leaves the text as it was, so a caller can test for an
// empty result.
void ArticleFieldAppendName(ShortString& name, int32_t field) {
    if (field >= 0 && field < 24) PStringAppend(name, kArticleFields[field]);
}

// Zero is both the number of "typ" and the answer for a missing or unknown part; the caller cannot
// tell them apart.
int32_t ArticleFieldFromName(std::string_view text, int n) {
    ShortString part = NameGetPart(text, n);
    if (part.length == 0) return 0;
    for (int32_t k = 0; k < 24; ++k)
        if (SV(part) == kArticleFields[k]) return k;
    return 0;
}

int32_t DataWriteArticleField(DataBuffer* buffer, std::string_view key, int32_t field) {
    ShortString name;
    ArticleFieldAppendName(name, field & 15);
    // Fields 13 and 14 have empty names; they are written as "typ", so that the line always has a
    // value.
    if (name.length == 0) name = ShortStringFrom("typ");
    return DataWriteText(buffer, key, SV(name));
}

// Splits the column into class, group and item, then picks a prefix and the table that names the
// item. For 0x585, class 0x500 and group 0x80 lead to the article fields, and item 5 gives
// "art_pre". ListColumnFromName must be kept in step with each case here.
int32_t DataWriteListColumn(DataBuffer* buffer, std::string_view key, uint32_t column) {
    uint32_t cls = column & 0xF00, group = column & 0xF0, item = column & 0xF;
    const char* prefix = nullptr;
    const char* const* table = kDeviceItems;
    bool article = false;
    auto pick = [&](const char* p, const char* const* t) {
        prefix = p;
        table = t;
    };
    switch (cls) {
    case 0x100:
        pick("pge_", kPageItems);
        break;
    case 0x500:
        if (group == 0x00)
            pick("ger_", kDeviceItems);
        else if (group == 0x80)
            prefix = "art_", article = true;
        else if (group == 0xE0)
            pick("pro_", kProjectItems);
        else if (group == 0xF0)
            pick("pge_", kPageItems);
        break;
    case 0x900:
        pick(group == 0x60 ? "mod_" : "con_", kDeviceItems);
        break;
    case 0xA00:
        if (group == 0x80)
            prefix = "art_", article = true;
        else if (group == 0x90)
            pick("stk_", kCountItems);
        break;
    case 0xC00:
        if (group == 0x00)
            pick("ger_", kDeviceItems);
        else if (group == 0x80)
            prefix = "art_", article = true;
        else if (group == 0x90)
            pick("box_", kCountItems);
        break;
    case 0xE00:
        if (group == 0x00)
            pick("sym_", kDeviceItems);
        else if (group == 0x30)
            pick("fst_", kDeviceItems);
        else if (group == 0x40)
            pick("sec_", kDeviceItems);
        break;
    default: {
        static constexpr const char* prefixes[6] = {"ger_", "kle_", "kab_", "ext_", "int_", "ver_"};
        // The bound keeps the index within the six prefixes: 0x727 has group 0x20, so it picks
        // "kab_" and, with item 7, gives "kab_typ".
        if (group <= 0x50)
            pick(prefixes[group >> 4], kDeviceItems);
        else if (group == 0x80)
            prefix = "art_", article = true;
        break;
    }
    }
    if (!prefix) return DataWriteText(buffer, key, "0"); // a class and group that lists never carry
    ShortString name = ShortStringFrom(prefix);
    if (article)
        ArticleFieldAppendName(name, int32_t(item));
    else
        PStringAppend(name, table[item]);
    return DataWriteText(buffer, key, SV(name));
}

// The group and item are added to listKind, so its low byte must be zero or the sum would carry
// into the wrong bits. With class 0x700, "kab_typ" gives 0x700 + 0x20 + 7 = 0x727. What an unknown
// prefix gives depends on the class: the bare listKind, or the item read as a device item in group
// 0.
uint32_t ListColumnFromName(std::string_view text, uint32_t listKind, int n) {
    // Both parts are copied, because a view of the returned temporary would be left dangling after
    // this statement.
    std::string prefix(SV(NameGetPart(text, n)));
    std::string item(SV(NameGetPart(text, n + 1)));
    auto device = [&]() { return ListDeviceItemFromName(item); };
    auto article = [&]() { return ListArticleColumnFromName(text, item, n + 1); };
    uint32_t cls = listKind & 0xF00;
    switch (cls) {
    case 0x100:
        return prefix == "pge" ? listKind + ListPageItemFromName(item) : listKind;
    case 0x500:
        if (prefix == "ger") return listKind + device();
        if (prefix == "art") return listKind + article();
        if (prefix == "pro") return listKind + 0xE0 + ListProjectItemFromName(item);
        if (prefix == "pge") return listKind + 0xF0 + ListPageItemFromName(item);
        return listKind;
    case 0x900:
        return prefix == "mod" ? listKind + 0x60 + device() : listKind + device();
    case 0xA00:
        // Both prefixes may share one call because the item name picks the group: "stk_pos" gives
        // 0xA91 and "art_pre" gives 0xA85.
        return prefix == "stk" || prefix == "art" ? listKind + article() : listKind;
    case 0xC00:
        if (prefix == "ger") return listKind + device();
        if (prefix == "box" || prefix == "art") return listKind + article();
        return listKind;
    case 0xE00:
        if (prefix == "sym") return listKind + device();
        if (prefix == "fst") return listKind + 0x30 + device();
        if (prefix == "sec") return listKind + 0x40 + device();
        return listKind;
    default: {
        static constexpr const char* prefixes[6] = {"ger", "kle", "kab", "ext", "int", "ver"};
        for (uint32_t k = 0; k < 6; ++k)
            if (prefix == prefixes[k]) return listKind + (k << 4) + device();
        if (prefix == "art") return listKind + article();
        return listKind + device();
    }
    }
}
