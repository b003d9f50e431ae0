// Designations: parsing "=plant+location-device:pin" texts, display flags, and resolving a parsed designation
// against the project's name and tag tables.
#include "core/designations.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "core/device_tags.h"
#include "core/names.h"
#include "core/numbering.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"

namespace {

enum class PartKind { Name, Anl, Ort, Pin };

void AppendByte(ShortString& s, uint8_t c) {
    if (s.length < 255) s.text[s.length++] = char(c);
}

// A part cut by the byte limit may end inside a multi-byte character; drop the incomplete tail so that every
// part stays valid UTF-8.
void TrimIncompleteUtf8(ShortString& s) {
    int n = s.length;
    int i = n;
    while (i > 0 && (uint8_t(s.text[i - 1]) & 0xC0) == 0x80)
        --i;
    if (i == 0) return;
    uint8_t lead = uint8_t(s.text[i - 1]);
    int need = 1;
    if (lead >= 0xF0)
        need = 4;
    else if (lead >= 0xE0)
        need = 3;
    else if (lead >= 0xC0)
        need = 2;
    if (lead >= 0x80 && n - (i - 1) < need) s.length = uint8_t(i - 1);
}

// Adds one decimal digit to a device number; digits that would overflow the number are ignored.
void AddDigit(int32_t& number, uint8_t c) {
    int32_t d = c - '0';
    if (number > (INT32_MAX - d) / 10) return;
    number = number * 10 + d;
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Device names such as K12A or K1.2.
void LetterSplitDin(Designation& d, uint8_t c) {
    if (IsDigit(c)) {
        if (d.letter2 == 0)
            AddDigit(d.number, c);
        else if (d.char3 == 0)
            d.char3 = c;
    } else if (c == '.') {
        if (d.letter2 == 0) d.letter2 = c;
    } else if (c >= 'A') {
        if (d.letter1 == 0)
            d.letter1 = c;
        else if (d.letter2 == 0)
            d.letter2 = c;
        else if (d.char3 == 0)
            d.char3 = c;
    }
}

// Device names such as KF12 or QA1.2.
void LetterSplitEn(Designation& d, uint8_t c) {
    if (IsDigit(c)) {
        if (d.dot == 0)
            AddDigit(d.number, c);
        else if (d.char3 == 0)
            d.char3 = c;
    } else if (c == '.') {
        d.dot = '.';
    } else if (c >= 'A') {
        if (d.letter1 == 0)
            d.letter1 = c;
        else if (d.letter2 == 0)
            d.letter2 = c;
    }
}

// A manual name shown with signs is what the label shows: "=" and "+" lines (each ended by a CR) in front of the
// name when the tag's names differ from the page's, and the "-" that the display puts before every name. Those are the
// display's, not the name's: taken as their parts and dropped, so that a shown name read back is the name it shows and
// does not gain a sign each time it is stored and read again. Signs inside the name stay.
void TakeDisplayedParts(Designation& out, std::string_view& rest) {
    auto takeLine = [&rest](char sign, ShortString& part) {
        if (rest.empty() || rest.front() != sign) return;
        size_t end = rest.find(char(13));
        std::string_view line = rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        part = ShortStringFrom(line.substr(0, kDesignationPartMax));
        TrimIncompleteUtf8(part);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    };
    takeLine('=', out.anlText);
    takeLine('+', out.ortText);
    if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
}

bool UsableWithoutOrt(const Designation& d, uint32_t mode) {
    if (mode == kBmkStyleNumbered) return d.number > 0 && d.letter1 != 0;
    return d.letter1 != 0;
}

} // namespace

bool KenParseDesignation(Designation& out, const ShortString& text, uint32_t flags) {
    out = Designation{};
    uint32_t mode = flags & kBmkStyleMask;
    if (mode == 0) {
        std::string_view rest(text.text, text.length);
        if (flags & kBmkShowSigns) TakeDisplayedParts(out, rest);
        // A text that held only the display's signs leaves no name (and a view that points nowhere).
        std::string_view name = rest.substr(0, kDesignationNameMax);
        if (!name.empty()) out.name = ShortStringFrom(name);
        TrimIncompleteUtf8(out.name);
        return out.name.length > 0;
    }
    if (text.length == 0) return UsableWithoutOrt(out, mode);

    const bool en = pro.norm != 0;
    PartKind part = PartKind::Name;
    for (int i = 0; i < text.length; ++i) {
        uint8_t c = uint8_t(text.text[i]);
        switch (c) {
        case '=':
            part = PartKind::Anl;
            continue;
        case '+':
            part = PartKind::Ort;
            continue;
        case ':':
            part = PartKind::Pin;
            continue;
        case '-':
        case 13:
            part = PartKind::Name;
            continue;
        default:
            break;
        }
        if ((flags & kBmkCapitals) && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
        ShortString* target = &out.name;
        if (part == PartKind::Anl)
            target = &out.anlText;
        else if (part == PartKind::Ort)
            target = &out.ortText;
        else if (part == PartKind::Pin)
            target = &out.pinText;
        uint8_t lowest = part == PartKind::Pin ? 32 : 33;
        if (c < lowest || target->length >= kDesignationPartMax) continue;
        AppendByte(*target, c);
        if (part == PartKind::Name) {
            if (en)
                LetterSplitEn(out, c);
            else
                LetterSplitDin(out, c);
        }
    }
    TrimIncompleteUtf8(out.name);
    TrimIncompleteUtf8(out.anlText);
    TrimIncompleteUtf8(out.ortText);
    TrimIncompleteUtf8(out.pinText);
    out.position = out.number;
    if (out.ortText.length > 0) return true;
    return UsableWithoutOrt(out, mode);
}

uint32_t KenCompactFlags(uint32_t flags) {
    if (flags & kBmkNormTerminals) return (flags & 0x4410) | kBmkStyleNumbered;
    return flags;
}

void ProSetBmkFlags(uint32_t flags) {
    pro.bmk = flags;
    pro.bmkCompact = KenCompactFlags(flags);
}

uint32_t BmkFlagsForKind(uint32_t flags, uint32_t kind) {
    if (((kind | 0x100) & 0x700) == 0x300 && (flags & kBmkNormTerminals)) return KenCompactFlags(flags);
    return flags;
}

uint32_t ProOldBmkFlags(uint16_t code, uint32_t flags) {
    static constexpr uint32_t kModes[4] = {0, 0x4012, kBmkStyleByPath, kBmkStyleByPage};
    if ((code & kBmkStyleMask) < 4) flags = kModes[code & kBmkStyleMask];
    return flags | (code & (kBmkShowSigns | kBmkCapitals | kBmkNormTerminals));
}

uint32_t BmkFlagsFromOld(uint32_t old) {
    uint32_t bmk = ProOldBmkFlags(uint16_t(old), pro.bmk);
    ProSetBmkFlags(bmk);
    return bmk;
}

int32_t KenNumberFromText(const ShortString& text, uint32_t page) {
    int32_t number = 0;
    for (int i = 0; i < text.length; ++i)
        if (IsDigit(uint8_t(text.text[i]))) AddDigit(number, uint8_t(text.text[i]));
    if (number < 10 && page >= 1 && page <= PgeCount()) return PgeGetNumber(page) * 10 + number;
    return number;
}

int AnlCleanText(ShortString& text, uint32_t flags) {
    int n = 0;
    for (int i = 0; i < text.length; ++i) {
        uint8_t c = uint8_t(text.text[i]);
        if ((flags & kBmkCapitals) && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
        if (c < 'A' && !IsDigit(c) && c != '.') continue;
        text.text[n++] = char(c);
    }
    text.length = uint8_t(n);
    return n;
}

int OrtCleanText(ShortString& text, uint32_t flags) {
    return AnlCleanText(text, flags);
}

// ---- Resolving against the project ----

namespace {

int32_t PageNumber(uint32_t page) {
    return PgeGetNumber(page);
}

void ResolveNames(Designation& d, uint32_t page) {
    d.anl = AnlFind(d.anlText, page);
    d.ort = OrtFind(d.ortText, page);
}

int32_t PositionFromNumber(int32_t number, uint32_t page) {
    return number > 9 ? number : PageNumber(page) * 10 + number;
}

int16_t ClampNumber(int32_t n) {
    return int16_t(n > INT16_MAX ? INT16_MAX : n < INT16_MIN ? INT16_MIN : n);
}

void AppendPart(ShortString& out, char sign, const ShortString& part) {
    if (part.length == 0) return;
    if (out.length < 255) out.text[out.length++] = sign;
    for (int k = 0; k < part.length && out.length < 255; ++k)
        out.text[out.length++] = part.text[k];
}

} // namespace

void KenResolveForRef(Designation& d, uint32_t ref, uint32_t page, uint32_t flags) {
    uint32_t tag = SymRefGetKen(ref);
    ResolveNames(d, page);
    // A designation that names no "=" or "+" keeps the device's own: renaming -K1 of +B2 does not move it to the
    // page's location (and does not drop the location's name with its last use).
    if (tag) {
        if (d.anlText.length == 0) d.anl = KenGetAnl(tag);
        if (d.ortText.length == 0) d.ort = KenGetOrt(tag);
    }
    if (flags & kBmkStyleMask) {
        bool asTyped = KenNameKeptAsTyped(d, flags);
        if (d.letter1 == 0) d.letter1 = uint8_t(KenGetKind(tag) & 31);
        if (d.number == 0) d.number = KenGetNumber(tag);
        d.position = SymRefGetLage(ref);
        if (d.name.length > 0 && !asTyped) KenFormatName(d, flags);
    }
}

void KenResolveForTag(Designation& d, uint32_t tag, uint32_t page, uint32_t flags) {
    if (flags & kBmkStyleMask) {
        if (d.letter1 == 0) d.letter1 = uint8_t(KenGetKind(tag) & 31);
        d.position = PositionFromNumber(d.number, page);
        ResolveNames(d, page);
        KenFormatName(d, flags);
        return;
    }
    ResolveNames(d, page);
}

void KenCompleteDesignation(Designation& d, uint32_t flags) {
    if ((flags & kBmkStyleMask) && d.name.length > 0) KenFormatName(d, flags);
}

void KenResolveForPage(Designation& d, uint32_t page, uint32_t flags) {
    if (flags & kBmkStyleMask) d.position = PositionFromNumber(d.number, page);
    ResolveNames(d, page);
    KenCompleteDesignation(d, flags);
}

bool KenNameKeptAsTyped(const Designation& d, uint32_t flags) {
    return (flags & kBmkPositional) && d.number != 0 && d.name.length > 0;
}

bool KenResolveTypedForPage(Designation& d, uint32_t page, uint32_t flags) {
    if (!KenNameKeptAsTyped(d, flags)) {
        KenResolveForPage(d, page, flags);
        return false;
    }
    d.position = PositionFromNumber(d.number, page);
    ResolveNames(d, page);
    return true;
}

void KenResolveDesignation(Designation& d, uint32_t page, uint32_t flags) {
    // A name a rename keeps as typed names that device; otherwise the name is completed for the page.
    Designation typed = d;
    if (KenResolveTypedForPage(typed, page, flags)) {
        typed.tag = KenFindExact(typed.anl, typed.ort, typed.name);
        if (typed.tag != 0) {
            d = typed;
            return;
        }
    }
    if (flags & kBmkStyleMask) {
        d.position = PositionFromNumber(d.number, page);
        KenFormatName(d, flags);
    }
    ResolveNames(d, page);
    d.tag = KenFindExact(d.anl, d.ort, d.name);
}

int32_t KenCheckDesignation(const Designation& d, ShortString& out) {
    return KenDesignationMissing(d, out);
}

int32_t KenDesignationMissing(const Designation& d, ShortString& out) {
    if (d.anl == 0) {
        out.length = 0;
        AppendPart(out, '=', d.anlText);
        if (out.length == 0) out = ShortStringFrom("=");
        return kMsgAnlNotFound;
    }
    if (d.ort == 0) {
        out.length = 0;
        AppendPart(out, '+', d.ortText);
        if (out.length == 0) out = ShortStringFrom("+");
        return kMsgOrtNotFound;
    }
    if (d.tag == 0) {
        out.length = 0;
        AppendPart(out, '=', d.anlText);
        AppendPart(out, '+', d.ortText);
        AppendPart(out, '-', d.name);
        return kMsgDesignationNotFound;
    }
    return 0;
}

// ---- Writing into device tags ----

uint32_t KenCreate(const Designation& d, uint32_t kind) {
    uint32_t letter = d.letter1 ? (d.letter1 & 31) : (kind & 31);
    KenRecord r{};
    r.used = 1;
    r.kind = letter | (kind & 0x1F00);
    r.keys = uint16_t((uint32_t(d.letter2) << 8) | d.char3);
    r.number = ClampNumber(d.number);
    r.anlRef = d.anl;
    r.ortRef = d.ort;
    uint32_t tag = KenAdd(r, d.name);
    if (tag) {
        AnlRetain(d.anl);
        OrtRetain(d.ort);
    }
    return tag;
}

uint32_t KenNewFromDesignation(const Designation& d, uint32_t kind) {
    return KenCreate(d, kind);
}

void KenApplyDesignation(uint32_t tag, const Designation& d) {
    KenRecord r;
    if (!KenGetRecord(tag, r)) return;
    if (d.letter1) r.kind = (d.letter1 & 31) | (r.kind & 0x1F00);
    if (d.number) r.number = ClampNumber(d.number);
    r.keys = uint16_t((uint32_t(d.letter2) << 8) | d.char3);
    KenPut(tag, r);
    uint32_t anl = AnlReplace(d.anlText, d.anl, r.anlRef);
    KenGetRecord(tag, r);
    r.anlRef = anl;
    KenPut(tag, r);
    uint32_t ort = OrtReplace(d.ortText, d.ort, r.ortRef);
    KenGetRecord(tag, r);
    r.ortRef = ort;
    KenPut(tag, r);
    KenSetName(d.name, tag);
}
