// The key filters of the in-place editor: one small rule per kind of text, so that a designation, a location or a
// page number can only receive what its apply routine accepts.
#include "editing/text_edit_keys.h"

#include "core/edition.h"
#include "platform/locale.h"

#include <string>

namespace {

constexpr int16_t kText = 0xAE, kList = 0xB6, kFeld = 0xB8, kMemo = 0xB9;
constexpr int16_t kKen = 0xC1, kOrt = 0xC3, kLge = 0xC4, kAns = 0xC5, kQue = 0xC6, kTyp = 0xC7, kBez = 0xC8;
constexpr int16_t kPin = 0xCE, kQueBez = 0xCF;

constexpr char16_t kReturn = 13;

bool IsControl(char16_t c) {
    return c < 32 || c == 127;
}
bool IsAsciiLetter(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char16_t c) {
    return c >= '0' && c <= '9';
}
char16_t Upper(char16_t c) {
    return (c >= 'a' && c <= 'z') ? char16_t(c - 'a' + 'A') : c;
}

// Whether the character has a place in the classic 8-bit character set the 8-bit fields keep.
bool FitsEightBit(char16_t c) {
    if (c < 128) return true;
    std::string utf8, bytes;
    std::u16string one(1, c);
    return LocaleUTF16ToUTF8(one, utf8) && LocaleEncodeFromUTF8(utf8, kTextEncodingMacRoman, bytes) &&
           bytes.size() == 1;
}

EditKeyRule Insert(char16_t c, int32_t max, bool eightBit) {
    if (eightBit && !FitsEightBit(c)) return {};
    return {EditKeyAction::Insert, c, max, eightBit};
}

EditKeyRule Commit() {
    return {EditKeyAction::Commit, 0, 0, false};
}

// Any character; Return makes a new line.
EditKeyRule Unicode(char16_t c, int32_t max) {
    if (c == kReturn) return {EditKeyAction::LineBreak, kReturn, max, false};
    if (IsControl(c)) return {};
    return Insert(c, max, false);
}

// The key byte as typed, control keys included.
EditKeyRule EightBitAny(char16_t c, int32_t max) {
    return Insert(c, max, true);
}

// Printable characters only.
EditKeyRule EightBitPrintable(char16_t c, int32_t max) {
    if (IsControl(c)) return {};
    return Insert(c, max, true);
}

// Installation ("=") and location ("+") names: upper case, digits, "." and the name's own sign.
EditKeyRule NameRule(char16_t c, char16_t sign) {
    if (c == ',') c = '.';
    c = Upper(c);
    if (IsDigit(c) || (c >= 'A' && c <= 'Z') || c == '.' || c == sign) return Insert(c, 30, true);
    return {};
}

// The page's index letter: one letter, or "-" for anything typed below "A".
EditKeyRule IndexLetterRule(char16_t c) {
    if (IsControl(c)) return {};
    if (c < 'A') c = '-';
    if (c == '-' || IsAsciiLetter(c)) return Insert(c, 1, true);
    return {};
}

EditKeyRule ListCellRule(int16_t fldKind, uint32_t displayFlags, char16_t c) {
    int32_t listClass = fldKind & 0xF00;
    int32_t column = fldKind & 0xFF;
    if (listClass == 0) return Unicode(c, 250);
    if (IsControl(c)) return Commit();
    if (listClass == 0x100) {
        if (column == 11) return NameRule(c, '+');
        if (column == 10) return NameRule(c, '=');
        if (column == 1) return IndexLetterRule(c);
        return Unicode(c, 250);
    }
    if (column == 7) return EightBitAny(c, 63);
    if (column == 5) return EightBitAny(c, 30);
    if (column == 1) return EditDesignationRule(displayFlags, c);
    return Unicode(c, 250);
}

// The digits a page number may have: up to 9999 pages in the fullest edition, up to 999 in the smaller ones.
int32_t PageNumberDigits() {
    return EditionCurrent() == Edition::Zarvo ? 4 : 3;
}

EditKeyRule FieldRule(int16_t code, char16_t c) {
    int32_t group = code & 0xF0;
    if (group == 0x20) {
        switch (code & 0xF) {
        case 0:
            return IsDigit(c) ? Insert(c, PageNumberDigits(), true) : EditKeyRule{};
        case 1:
            return IndexLetterRule(c);
        case 10:
            return NameRule(c, '=');
        case 11:
            return NameRule(c, '+');
        default:
            return Unicode(c, 250);
        }
    }
    if (group == 0x00 || group == 0x10) return EightBitAny(c, 250);
    return {};
}

} // namespace

EditKeyRule EditDesignationRule(uint32_t displayFlags, char16_t c) {
    if (displayFlags & 0x400) c = Upper(c);
    uint32_t mode = displayFlags & 7;
    if (mode == 4 || mode == 5) {
        if (c == kReturn) return Commit();
        if (c == ',') c = '.';
        if (IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '-' || c == '+') return Insert(c, 30, true);
        return {};
    }
    if (mode == 2) {
        if (c == ',') c = '.';
        if (IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '+' || c == '-' || c == '=') return Insert(c, 30, true);
        return {};
    }
    if (c == kReturn) return Commit();
    return EightBitAny(c, 30);
}

// The smallest edition parses nothing it is given: its label fields and page fields only bound what is typed. A page
// or document field: the page number's digits, the index's one letter, other texts up to 250 characters.
EditKeyRule EditInsertFieldChar(int16_t fldKind, char16_t c) {
    int32_t item = fldKind & 0xF;
    if ((fldKind & 0xF0) == 0x20 && item == 0) return IsDigit(c) ? Insert(c, PageNumberDigits(), true) : EditKeyRule{};
    if ((fldKind & 0xF0) == 0x20 && item == 1) return IndexLetterRule(c);
    return Unicode(c, 250);
}

// A label field: its text as typed, within the limit of its kind.
EditKeyRule EditInsertLabelChar(int16_t objKind, int16_t fldKind, char16_t c) {
    switch (objKind) {
    case kKen:
    case kOrt:
    case kLge:
    case kQue:
        if (c == kReturn) return Commit();
        return IsControl(c) ? EditKeyRule{} : Insert(c, 30, false);
    case kAns:
    case kPin:
        return EightBitAny(c, 30);
    case kTyp:
        if ((fldKind & 0xF) > 0) return Unicode(c, 250);
        if (c == kReturn) return Commit();
        return IsControl(c) ? EditKeyRule{} : Insert(c, 63, false);
    default:
        return Unicode(c, 250);
    }
}

EditKeyRule EditInsertChar(int16_t objKind, int16_t fldKind, uint32_t displayFlags, char16_t c) {
    const bool plain = EditionCurrent() == Edition::Fennik;
    if (plain && objKind == kFeld) return EditInsertFieldChar(fldKind, c);
    if (plain && objKind >= 0xC1 && objKind <= 0xCF) return EditInsertLabelChar(objKind, fldKind, c);
    switch (objKind) {
    case kText:
        return Unicode(c, 32000);
    case kMemo:
        return Unicode(c, 250);
    case kList:
        return ListCellRule(fldKind, displayFlags, c);
    case kFeld:
        return FieldRule(fldKind, c);
    case kKen:
        return EditDesignationRule(displayFlags, c);
    case kOrt:
        if (c == kReturn) return Commit();
        if (c == ',') c = '.';
        if (IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '+') return Insert(c, 30, true);
        return {};
    case kLge:
    case kQue:
        if (c == kReturn) return Commit();
        if (c == ',') c = '.';
        if (IsDigit(c) || c == '.') return Insert(c, 14, true);
        return {};
    case kAns:
    case kPin:
        return EightBitAny(c, 30);
    case kTyp:
        if (c == kReturn) return Commit();
        if ((fldKind & 0xF) > 0) return Unicode(c, 250);
        return EightBitPrintable(c, 63);
    case kBez: {
        int32_t symbolClass = fldKind & 0xF00;
        if (symbolClass == 0x100 || symbolClass == 0x600) return EightBitPrintable(c, 250);
        return Unicode(c, 250);
    }
    case kQueBez:
        if (fldKind != 0) return Unicode(c, 250);
        return EightBitPrintable(c, 250);
    default:
        return Unicode(c, 250);
    }
}

int32_t EditPasteLimit(int16_t objKind, int16_t fldKind) {
    switch (objKind) {
    case kText:
        return 32000;
    case kList: {
        int32_t listClass = fldKind & 0xF00, column = fldKind & 0xFF;
        if (listClass == 0) return 250;
        if (listClass == 0x100) return column == 1 ? 1 : (column == 10 || column == 11) ? 30 : 250;
        return (column == 1 || column == 5) ? 30 : column == 7 ? 63 : 250;
    }
    case kFeld: {
        int32_t group = fldKind & 0xF0;
        if (EditionCurrent() == Edition::Fennik && group != 0x20) return 250;
        if (group == 0x00 || group == 0x10) return 250;
        if (group != 0x20) return 0;
        static constexpr int32_t kPageItems[14] = {4, 1, 0, 0, 250, 250, 250, 250, 0, 0, 30, 30, 250, 250};
        int32_t item = fldKind & 0xF;
        if (item == 0) return PageNumberDigits();
        if (EditionCurrent() == Edition::Fennik) return item == 1 ? 1 : 250;
        return item < 14 ? kPageItems[item] : 250;
    }
    case kMemo:
    case kBez:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
    case 0xCD:
    case kQueBez:
        return 250;
    case kKen:
    case kOrt:
    case kAns:
    case kPin:
        return 30;
    case kLge:
    case kQue:
        return EditionCurrent() == Edition::Fennik ? 30 : 14;
    case 0xC2:
        return EditionCurrent() == Edition::Fennik ? 250 : 0;
    case kTyp:
        return (fldKind & 0xF) > 0 ? 250 : 63;
    default:
        return 0;
    }
}
