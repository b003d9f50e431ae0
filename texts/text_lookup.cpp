// Text lookup: the twelve entry points over the text tables, with the composition rules they share (the caller's
// text wrapped by a table text, numbers inserted with their leading blank, norm-dependent words, cuts at 255 bytes).
#include "texts/text_lookup.h"

#include <algorithm>
#include <string>

#include "core/edition.h"
#include "core/status.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "texts/text_context.h"
#include "texts/text_tables.h"

// ---- Table search

static bool TextRowBefore(const TextRow& row, uint32_t group, int32_t part) {
    // This order, group first and then part, is the order the tables must be sorted in, or the
    // binary search lands in the wrong place. A row (257, 99) comes before (258, 0).
    return row.group < group || (row.group == group && row.part < part);
}

// Finds the first row of the group and part by binary search, then walks that run. An exact row
// wins wherever it stands, then the first fitting range, then the first catch-all; null when none
// fits. With rows "at least 5", "any" and "exactly 9", item 9 takes the exact row, 7 the range and
// 2 the catch-all.
const TextRow* TextTableFind(TextTable table, uint32_t group, int32_t part, uint32_t item) {
    auto first = std::partition_point(table.begin(), table.end(),
                                      [&](const TextRow& row) { return TextRowBefore(row, group, part); });
    const TextRow* ranged = nullptr;
    const TextRow* any = nullptr;
    for (auto it = first; it != table.end() && it->group == group && it->part == part; ++it) {
        switch (it->match) {
        case kTextMatchExact:
            if (it->item == item) return &*it;
            break;
        case kTextMatchAtLeast:
            // The comparison is signed, so an item passed as -1 does not count as a huge number.
            // The first fitting range is kept, so of two lower bounds the higher must stand first:
            // with 10 before 5, item 12 takes the row for 10.
            if (!ranged && int32_t(item) >= int32_t(it->item)) ranged = &*it;
            break;
        case kTextMatchNegative:
            if (!ranged && int32_t(item) < 0) ranged = &*it;
            break;
        case kTextMatchAny:
            if (!any) any = &*it;
            break;
        }
    }
    // Decided only after the whole run has been walked, because an exact row may follow the range
    // and catch-all rows.
    return ranged ? ranged : any;
}

// Looks at the group alone, whatever its parts, so that GetMenuText can tell an unknown menu from
// an unknown item of a known one.
static bool TextTableHasGroup(TextTable table, uint32_t group) {
    auto it = std::partition_point(table.begin(), table.end(), [&](const TextRow& row) { return row.group < group; });
    return it != table.end() && it->group == group;
}

// ---- Language and row texts

// The table set of the UI language: 0 German, 1 English, 2 French; -1 for any other language.
static int TextLanguage() {
    switch (UILanguage()) {
    case kLanguageGerman:
        return kTextGerman;
    case kLanguageEnglish:
        return kTextEnglish;
    case kLanguageFrench:
        return kTextFrench;
    default:
        // Must not be used as an index into a row's texts; the entry points return before any
        // lookup when they get it.
        return -1;
    }
}

// The row's text in the language, in its norm form when the designation norm is not DIN 40719-2.
static const char* TextOf(const TextRow* row, int lang) {
    // A missing row passes through as a missing text, so a search result can be handed in
    // directly.
    if (!row) return nullptr;
    // Norms 1 and 2 share the one norm form; a row without it uses its ordinary text under every
    // norm.
    if (row->normText[lang] && TextContextNormIndex() != 0) return row->normText[lang];
    return row->text[lang];
}

static const char* TextFind(TextTable table, uint32_t group, int32_t part, uint32_t item, int lang) {
    return TextOf(TextTableFind(table, group, part, item), lang);
}

// A number as the tables insert it: a leading blank when it is zero or positive, a '-' when negative.
static std::string TextNumber(int32_t value) {
    std::string digits = std::to_string(value);
    return value >= 0 ? " " + digits : digits;
}

// Expands the composition marks of a table text into a short string, cut at 255 bytes.
static ShortString TextCompose(const char* pattern, std::string_view caller, int32_t number, int lang) {
    // Built in a growing string, because a single insertion can push the text past what a short
    // string holds.
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p == kTextMarkCaller)
            out += caller;
        else if (*p == kTextMarkNumber)
            out += TextNumber(number);
        else if (*p == kTextMarkAddress) {
            // The address is itself a table text and goes in as it stands: marks inside it are not
            // expanded. Without one the mark simply disappears.
            if (const char* address = TextFind(kMenuTexts, 264, 0, 3, lang)) out += address;
        } else if (*p == kTextMarkProgram)
            out += EditionProgramName();
        else
            out += *p;
        // Nothing after byte 255 can be kept, so the rest of the pattern need not be expanded.
        if (out.size() > 255) break;
    }
    return ShortStringFrom(out);
}

// Puts a table text into the output; no text leaves the output unchanged. The output's old contents are the
// caller's text for the patterns that wrap it.
static bool TextSet(ShortString& out, const char* pattern, int lang, int32_t number = 0) {
    // The false result lets a caller try a fallback, clear the output or beep.
    if (!pattern) return false;
    // The old text goes in at the caller mark. If the output holds "Plan" and the pattern is
    // "Print ", the mark and " now", the result is "Print Plan now"; a pattern without the mark
    // replaces the old text altogether.
    ShortString caller = out;
    out = TextCompose(pattern, ShortStringView(caller), number, lang);
    return true;
}

// Like TextSet, but the wrapped text comes from the argument and the old output is lost. The
// number is fixed at 0, so a number mark would insert " 0".
static bool TextSetWrapping(ShortString& out, const char* pattern, std::string_view inner, int lang) {
    if (!pattern) return false;
    out = TextCompose(pattern, inner, 0, lang);
    return true;
}

static void TextAppend(ShortString& out, std::string_view more) {
    PStringAppend(out, more);
}

// ---- Shared vocabularies

static const char* TextTitleField(int32_t item, int lang) {
    // Masked here so that a caller may pass a code with higher bits set: 0x23 names field 3.
    return TextFind(kTitleFieldTexts, 0, 0, item & 15, lang);
}

static const char* TextLabelField(int32_t item, int lang) {
    return TextFind(kLabelFieldTexts, 0, 0, item & 15, lang);
}

static const char* TextArticleField(int32_t item, int lang) {
    // Not masked, unlike the two above, because dialog 8230 asks for fields up to 23, which a
    // 4-bit mask would fold onto the low ones. Callers with a packed code mask it themselves.
    return TextFind(kArticleFieldTexts, 0, 0, item, lang);
}

// The header label of a list column code: kind in bits 8-11, column group in bits 4-7, field in bits 0-3.
static const char* TextColumnLabel(int32_t code, int lang, std::string& composed) {
    // A null result means that the code has no label; the callers decide whether that clears the
    // text or leaves an empty place in a pattern.
    const uint32_t kind = code & 0xF00;
    const uint32_t group = code & 0xF0;
    const uint32_t field = code & 0xF;
    // The column group plays no part in this kind: 0x123 and 0x103 both give title field 3.
    if (kind == 0x100) return field == 0 ? TextFind(kColumnLabelTexts, 0, 0, 0x100, lang) : TextTitleField(field, lang);
    if (kind == 0x900) {
        if (group == 0x60)
            return field == 1 ? TextFind(kColumnLabelTexts, 0, 0, 0x961, lang)
                              : TextFind(kColumnLabelTexts, 0, 0, field, lang);
        // These two fields have complete labels of their own and must be caught before the prefix
        // is put in front: 0x916 reads row 0x906.
        if (field == 6 || field == 8) return TextFind(kColumnLabelTexts, 0, 0, 0x900 | field, lang);
        const char* prefix = TextFind(kColumnLabelTexts, 0, 0, 0x900, lang);
        const char* label = TextFind(kColumnLabelTexts, 0, 0, field, lang);
        // Without a prefix the bare label is still usable; without a label the result is null.
        if (!prefix || !label) return label;
        // The text is built in the caller's string so that the returned pointer outlives this
        // function. It stays valid only while that string exists unchanged.
        composed = ShortStringToStd(TextCompose(prefix, label, 0, lang));
        return composed.c_str();
    }
    if (kind == 0x700 || kind == 0xA00 || kind == 0xC00 || kind == 0xE00) {
        // The full 12-bit code comes first, so one of these kinds can have its own label for a
        // column that otherwise shares one.
        if (const TextRow* row = TextTableFind(kColumnLabelTexts, 0, 0, code & 0xFFF)) return TextOf(row, lang);
        // Of kind 0xA00 only groups 0x80 and 0x90 go on to the shared labels: 0xA83 is looked up
        // as 0x83, while 0xA35 without a row of its own has no label.
        if (kind == 0xA00 && group != 0x80 && group != 0x90) return nullptr;
    }
    // The kind is dropped here, so 0x345 and 0x245 share the row 0x45.
    return TextFind(kColumnLabelTexts, 0, 0, code & 0xFF, lang);
}

// ---- Entry points

int32_t GetMiscText(ShortString& text, int32_t group, int32_t item) {
    // In an unsupported language the caller's text comes back untouched.
    int lang = TextLanguage();
    if (lang < 0) return 0;
    if (group == 10) {
        // Style 0 is the name alone; the others append the version in that style.
        if (TextSet(text, TextFind(kMiscTexts, 10, 0, 0, lang), lang) && item != 0) AppendVersionSuffix(text, item);
        return 0;
    }
    // A number without a row leaves the text as the caller passed it.
    TextSet(text, TextFind(kMiscTexts, group, 0, item, lang), lang);
    return 0;
}

int32_t GetFileDialogText(ShortString& text, int32_t group, int32_t code) {
    int lang = TextLanguage();
    if (lang < 0) return text.length;
    const char* pattern = TextFind(kFileDialogTexts, group, 0, code, lang);
    // The code also serves as the number a pattern can insert. Only groups 1, 17 and 29 clear the
    // text when there is no row; elsewhere the old text stays and its length is returned.
    if (!TextSet(text, pattern, lang, code) && (group == 1 || group == 17 || group == 29)) text.length = 0;
    return text.length;
}

// Pop-ups 97 and 336: a title-block field by the item's low 4 bits behind the language's page word; a field
// without a name keeps the caller's text behind the page word.
static void TextMenuPageField(ShortString& text, int32_t menu, uint32_t item, int lang) {
    const char* pattern = TextFind(kMenuStateTexts, menu, 0, 0, lang);
    // Without a page word nothing is written, even if the field has a name.
    if (!pattern) return;
    const char* field = TextTitleField(int32_t(item & 15), lang);
    if (field)
        TextSetWrapping(text, pattern, field, lang);
    else
        TextSet(text, pattern, lang);
}

// The list tables of the smaller editions are numbered 1 to 3 (devices, parts, connections) where the fullest
// edition numbers its nine from 1 to 11; their list-kind codes are the same. Any other number names no list, which
// gives the general word ("Liste …").
static uint32_t TextSmallEditionListNumber(uint32_t item) {
    // To be applied once per number, since results are also valid inputs: 1 gives 3, but 3 given
    // again would become 9.
    switch (item) {
    case 1:
        return 3;
    case 2:
        return 5;
    case 3:
        return 9;
    case 0x500:
    case 0xA00:
    case 0xE00:
        return item;
    default:
        return 0;
    }
}

// The menu texts in which the smaller editions differ: their own File and Preferences texts, the list tables they
// keep, and in the smallest edition no Special menu, no list tables and the rail items of the symbol editor's
// insert pop-up under 901 and 902. True when the text is settled; otherwise the fullest edition's lookup goes on
// with the item, which may have been renumbered.
static bool TextSmallEditionMenu(ShortString& text, int32_t menu, uint32_t& item, int lang) {
    const Edition edition = EditionCurrent();
    if (edition == Edition::Zarvo) return false;
    if (edition == Edition::Fennik) {
        // An emptied text counts as settled. GetDialogText also reads menu 262 and relies on its
        // length to notice that there is no item.
        if (menu == 262 || menu == 344) {
            text.length = 0;
            return true;
        }
        if (menu == 104) {
            // Must come before the renumbering below, which turns 901 into 16 and 902 into 17; in
            // the other order those two would be held back here as well.
            if (item == 16 || item == 17) return true; // held under 901 and 902 here: the output stays
            if (item == 901 || item == 902) item -= 901 - 16;
            return false;
        }
    }
    switch (menu) {
    case 257: {
        // Fixed items come first, and only the print titles depend on the window. With kind 5 in
        // front, 17 finds "Print Table …", while 18 has no row for that kind and takes "Print all
        // …" from part 99.
        const TextRow* row = TextTableFind(kSmallEditionMenuTexts, 257, 0, item);
        if (!row && (item == 17 || item == 18)) {
            row = TextTableFind(kSmallEditionMenuTexts, 257, TextContextFrontWindowKind(), item);
            if (!row) row = TextTableFind(kSmallEditionMenuTexts, 257, 99, item);
        }
        // False when no row was found, which sends the item on to the fullest edition's table.
        return row && TextSet(text, TextOf(row, lang), lang);
    }
    case 272:
        return TextSet(text, TextFind(kSmallEditionMenuTexts, 272, 0, item, lang), lang);
    case 344:
        // The item is passed by reference, so the caller's lookup continues with the new number.
        item = TextSmallEditionListNumber(item);
        return false;
    default:
        return false;
    }
}

int32_t GetMenuText(ShortString& text, int32_t menu, uint32_t item) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    // Must run before the menus are told apart, because it may settle the text or change the item.
    if (TextSmallEditionMenu(text, menu, item, lang)) return 0;
    switch (menu) {
    case 113:
    case 114:
    case 115: {
        int32_t norm = TextContextNormIndex();
        // The norm selects the table group, so a value outside 0 to 2 has no letters and leaves
        // the text alone.
        if (norm >= 0 && norm <= 2) TextSet(text, TextFind(kDeviceLetterTexts, norm, 0, item, lang), lang);
        return 0;
    }
    case 257:
        // The row for the front window's kind wins over the one for any other window in part 99.
        // An item with neither is an ordinary item of the plain table.
        if (const TextRow* row = TextTableFind(kMenuStateTexts, 257, TextContextFrontWindowKind(), item)) {
            TextSet(text, TextOf(row, lang), lang);
            return 0;
        }
        if (const TextRow* row = TextTableFind(kMenuStateTexts, 257, 99, item)) {
            TextSet(text, TextOf(row, lang), lang);
            return 0;
        }
        break;
    case 258:
        if (item == 21) {
            TextSet(text, TextFind(kMenuStateTexts, 258, 0, 21, lang), lang);
            ShortString title = TranslationTitle();
            // The second piece, the title in its own wrapping, is added only when a translation
            // table is loaded; otherwise the item keeps its first piece alone.
            if (title.length > 0) {
                ShortString more;
                if (TextSetWrapping(more, TextFind(kMenuStateTexts, 258, 1, 21, lang), ShortStringView(title), lang))
                    TextAppend(text, ShortStringView(more));
            }
            return 0;
        }
        break;
    case 44:
        if (item == 31) {
            // Bit 0 of the preference serves as the part number, so the item has one text per
            // state.
            TextSet(text, TextFind(kMenuStateTexts, 44, TextContextWireDash() & 1, 31, lang), lang);
            return 0;
        }
        break;
    case 259:
        if (item == FourCC("Roto") || item == FourCC("Scto")) {
            TextSet(text, TextFind(kMenuStateTexts, 259, 0, item, lang), lang);
            return 0;
        }
        break;
    case 97:
    case 336:
        // An item with a row of its own is not a title-block field and is read from the plain
        // table below.
        if (!TextTableFind(kMenuTexts, menu, 0, item)) {
            TextMenuPageField(text, menu, item, lang);
            return 0;
        }
        break;
    case 105:
    case 625:
        // Tried with the full number first, then with its low four bits: 0x23 without a row is
        // read as item 3.
        if (!TextTableFind(kMenuTexts, menu, 0, item)) item &= 15;
        break;
    case 344:
        // Also takes the 0 that the renumbering gives for a number that names no list.
        if (!TextTableFind(kMenuTexts, menu, 0, item)) {
            TextSet(text, TextFind(kMenuStateTexts, 344, 0, 0, lang), lang);
            return 0;
        }
        break;
    case 347: {
        // Declared beside the label because the label may point into it; it must live until the
        // wrapping is done.
        std::string composed;
        const char* label = TextColumnLabel(int32_t(item), lang, composed);
        // A column without a label still gets the pattern, with nothing in the label's place.
        TextSetWrapping(text, TextFind(kMenuStateTexts, 347, 0, 0, lang), label ? label : "", lang);
        return 0;
    }
    default:
        break;
    }
    // An unknown menu empties the text, while an unknown item of a known menu leaves it as it was.
    if (!TextTableHasGroup(kMenuTexts, menu)) {
        text.length = 0;
        return 0;
    }
    TextSet(text, TextFind(kMenuTexts, menu, 0, item, lang), lang);
    return 0;
}

int32_t GetKindText(ShortString& text, int32_t group, int32_t item) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    // The text is left alone when no row fits; the beep is given only for group 2 and only in
    // German.
    if (!TextSet(text, TextFind(kKindTexts, group, 0, item, lang), lang) && group == 2 && lang == kTextGerman)
        TextContextBeep();
    return 0;
}

int32_t GetLineTextKindText(ShortString& text, uint32_t kind, int32_t item) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    TextSet(text, TextFind(kLineTextKindTexts, kind, 0, item, lang), lang);
    return 0;
}

// The "=" aspect word by norm, cut to three characters in German and four in English and French.
static void TextAspectShort(ShortString& text, int lang) {
    const char* word = TextFind(kAspectTexts, TextContextNormIndex() != 0 ? 1 : 0, 0, 0, lang);
    if (!word) return;
    // Counted in characters, not bytes, so that an umlaut or accent is not cut in half.
    size_t characters = lang == kTextGerman ? 3 : 4;
    std::string_view all(word);
    size_t end = 0;
    while (end < all.size() && characters > 0) {
        ++end;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken along with its first
        // byte. Three characters of "Höhe" are "Höh", four bytes long. A word shorter than the
        // limit is kept whole.
        while (end < all.size() && (uint8_t(all[end]) & 0xC0) == 0x80)
            ++end;
        --characters;
    }
    text = ShortStringFrom(all.substr(0, end));
}

int32_t GetFieldLabel(ShortString& text, int32_t group, int32_t code) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    switch (group) {
    case 182: {
        std::string composed;
        const char* label = TextColumnLabel(code, lang, composed);
        // A column without a label clears the text here, while most other groups leave it
        // unchanged.
        if (label)
            text = ShortStringFrom(label);
        else
            text.length = 0;
        return 0;
    }
    case 184: {
        // Bits 4-7 choose the set and bits 0-3 the field: 0x25 is field 5 of set 2. Sets other
        // than 0, 2 and 3 leave the text alone.
        int32_t sub = (code >> 4) & 15;
        int32_t field = code & 15;
        if (sub == 0) {
            TextSet(text, TextFind(kFieldLabelTexts, 184, 0, field, lang), lang);
        } else if (sub == 2) {
            const char* label = TextFind(kFieldLabelTexts, 184, 2, field, lang);
            // The title-block names stand in for a missing label in German and English; in French
            // the caller's text stays.
            if (!label && lang != kTextFrench) label = TextTitleField(field, lang);
            TextSet(text, label, lang);
        } else if (sub == 3) {
            TextSet(text, TextFind(kFieldLabelTexts, 184, 3, field, lang), lang);
        }
        return 0;
    }
    case 194:
        TextAspectShort(text, lang);
        return 0;
    case 199:
        // Tested on the unmasked code: 8 to 11 are read from this group's own rows, while 24 is
        // masked to 8 and names an article field.
        if (code >= 8 && code <= 11) break;
        TextSet(text, TextArticleField(code & 15, lang), lang);
        return 0;
    case 198:
        // Reduced to five bits before the general lookup, so 33 reads the same row as 1.
        code &= 31;
        break;
    case 200:
        // Shifts the sixteen fields by half a turn: code 0 is label field 8, and code 8 is field
        // 0.
        TextSet(text, TextLabelField((code + 8) & 15, lang), lang);
        return 0;
    default:
        break;
    }
    TextSet(text, TextFind(kFieldLabelTexts, group, 0, code, lang), lang);
    return 0;
}

int32_t GetListText(ShortString& text, int32_t kind, int32_t item, int32_t value) {
    int lang = TextLanguage();
    if (lang < 0) return text.length;
    // Bits outside the kind mask are dropped, since the tables are keyed by the bare kind.
    kind &= kWindowKindMask;
    if (item == 2) {
        TextSet(text, TextFind(kKindTexts, 2, 0, value, lang), lang);
    } else if (item == 3) {
        // The page index uses four bits for the column, other lists five: 0x13 is column 3 there
        // and column 19 elsewhere.
        int32_t column = value & (kind == kWindowPageIndex ? 0x0F : 0x1F);
        // The row is fetched separately because a missing row clears the text, whereas a row
        // without a text in this language leaves it.
        const TextRow* row = TextTableFind(kListTexts, kind, 3, column);
        if (!row)
            text.length = 0;
        else
            TextSet(text, TextOf(row, lang), lang);
    } else {
        // The value both selects the row and is the number its pattern can insert.
        TextSet(text, TextFind(kListTexts, kind, item, value, lang), lang, value);
    }
    return text.length;
}

int32_t GetExtraMenuText(ShortString& text, int32_t item) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    // Clears rather than keeps the old text; dialog 8080 gets the same behaviour through
    // GetDialogText.
    if (!TextSet(text, TextFind(kExtraMenuTexts, 0, 0, item, lang), lang)) text.length = 0;
    return 0;
}

// Dialog 8430, part 3: a list-content choice named by a column code, a prefix by list kind and column group
// followed by the field's name.
static void TextListContent(ShortString& text, int32_t code, int lang) {
    const uint32_t kind = code & 0xF00;
    const uint32_t group = code & 0xF0;
    const uint32_t field = code & 0xF;
    const TextRow* prefixRow = TextTableFind(kListContentPrefixTexts, kind, 0, group);
    // Group 0 holds the prefixes shared by all kinds. It is read only when the kind has no row; a
    // row without a text means no prefix.
    if (!prefixRow) prefixRow = TextTableFind(kListContentPrefixTexts, 0, 0, group);
    const char* prefix = TextOf(prefixRow, lang);

    const char* name = nullptr;
    if (kind == 0x100) {
        name = TextTitleField(field, lang);
        if (!name) return;
    } else if (const TextRow* row = TextTableFind(kListContentFieldTexts, kind, group, field)) {
        name = TextOf(row, lang);
    } else if (const TextRow* row0 = TextTableFind(kListContentFieldTexts, 0, group, field)) {
        name = TextOf(row0, lang);
    } else if (group == 0x80) {
        name = TextArticleField(field, lang);
    } else {
        name = TextLabelField(field, lang);
    }
    // Without a name the caller's text stays; a prefix alone is not written.
    if (!name) return;
    // Joined as plain strings, so composition marks in a prefix would not be expanded.
    std::string out = prefix ? prefix : "";
    out += name;
    text = ShortStringFrom(out);
}

int32_t GetDialogText(ShortString& text, int32_t dialog, int32_t part, int32_t item) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    if (dialog == 8080) return GetExtraMenuText(text, item);

    if ((dialog == 8410 || dialog == 8411 || dialog == 8420 || dialog == 8421) && part == 1) {
        uint32_t command = 0;
        // In German the short numbers 10 and 11 name the same two commands as 8410 and 8411.
        if (item == 8410 || (lang == kTextGerman && item == 10))
            command = FourCC("EAnl");
        else if (item == 8411 || (lang == kTextGerman && item == 11))
            command = FourCC("EOrt");
        else if (item == 8420)
            command = FourCC("KleR");
        else if (item == 8421)
            command = FourCC("KabR");
        if (command == 0) return 0;
        ShortString menuText;
        // Goes through the menu lookup so that edition rules apply. Where the edition has no such
        // menu the result is empty, and the dialog text is left unchanged.
        GetMenuText(menuText, 262, command);
        // The Special-menu item without its closing "…" (three bytes); the blank before it stays.
        if (menuText.length >= 3) {
            menuText.length -= 3;
            text = menuText;
        }
        return 0;
    }
    if ((dialog == 8410 || dialog == 8411) && part == 16 && (item == 10 || item == 11)) {
        // The mask depends on the norm, the text around it on the dialog. Without a mask the
        // caller's text stays.
        const char* mask = TextFind(kMaskTexts, TextContextNormIndex() != 0 ? 1 : 0, 0, item, lang);
        if (mask) TextSetWrapping(text, TextFind(kDialogTexts, dialog, 16, 0, lang), mask, lang);
        return 0;
    }
    if (dialog == 8280 && part == 1) {
        // Bit 8192 of the item chooses between two patterns, and the window kind in the same
        // number supplies the name. For a kind outside the range the pattern is filled with the
        // caller's text instead.
        const char* pattern = TextFind(kDialogStateTexts, 8280, 1, (item & 8192) ? 8192 : 0, lang);
        const uint32_t kind = uint32_t(item) & kWindowKindMask;
        const char* name =
            kind >= kWindowLibrary && kind <= kWindowArticles ? TextFind(kWindowKindTexts, 0, 0, kind, lang) : nullptr;
        if (name)
            TextSetWrapping(text, pattern, name, lang);
        else
            TextSet(text, pattern, lang);
        return 0;
    }
    // Converted before the table is read, because dialog texts are keyed by the fullest edition's
    // list numbers.
    if ((dialog == 8430 || dialog == 8440) && part == 1 && EditionCurrent() != Edition::Zarvo)
        item = int32_t(TextSmallEditionListNumber(uint32_t(item)));
    if (dialog == 8430 && part == 3) {
        TextListContent(text, item, lang);
        return 0;
    }
    if (dialog == 8230 && part == 3) {
        if (item == 2 || item == 4) {
            // Items 2 and 4 have fixed texts; 5 to 27 below stand for article fields 1 to 23, so
            // item 7 wraps the name of field 3.
            TextSet(text, TextFind(kDialogStateTexts, 8230, 3, item, lang), lang);
        } else if (item >= 5 && item <= 27) {
            const char* name = TextArticleField(item - 4, lang);
            TextSetWrapping(text, TextFind(kDialogStateTexts, 8230, 3, 0, lang), name ? name : "", lang);
        }
        return 0;
    }
    if (dialog == 8000) {
        // This dialog has texts only for items 4 to 6 of part 8. Anything else returns with the
        // caller's text and does not reach the general table.
        if (part == 8 && item == 5) {
            ShortString version;
            AppGetVersionText(version);
            TextSetWrapping(text, TextFind(kDialogStateTexts, 8000, 8, 5, lang), ShortStringView(version), lang);
        } else if (part == 8 && (item == 4 || item == 6)) {
            TextSet(text, TextFind(kDialogStateTexts, 8000, 8, item, lang), lang);
        }
        return 0;
    }
    int32_t number = 0;
    // The one place in the general lookup that has a number to insert; elsewhere a number mark
    // would show " 0".
    if ((dialog == 8100 || dialog == 8110) && part == 8 && item == 15) number = TextContextPageLimit();
    TextSet(text, TextFind(kDialogTexts, dialog, part, item, lang), lang, number);
    return 0;
}

int32_t GetAlertTexts(ShortString& message, ShortString& informative, ShortString& button1, ShortString& button2,
                      int32_t alert) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    // The default buttons are set first so that the alert's own texts can replace them; a button
    // the alert does not name keeps its default.
    TextSet(button1, TextFind(kAlertDefaultTexts, 0, 0, 0, lang), lang);
    TextSet(button2, TextFind(kAlertDefaultTexts, 0, 0, 1, lang), lang);
    // The order is that of the part numbers in the alert table: 0 message, 1 informative text, 2
    // and 3 the buttons.
    ShortString* outputs[4] = {&message, &informative, &button1, &button2};
    for (int part = 0; part < 4; ++part)
        TextSet(*outputs[part], TextFind(kAlertTexts, alert, part, 0, lang), lang);
    return 0;
}

// Message groups whose numbers name fixed messages, and the file groups whose low byte is a status code.
static bool TextIsFixedMessageGroup(int32_t group, int lang) {
    switch (group) {
    case 512:
    case 4096:
    case 4608:
    case 8448:
    case 8704:
    case 12288:
    case 12800:
    case 13568:
    case 13824:
    case 16640:
    case 16896:
    case 17408:
    case 21248:
        return true;
    // In the other languages this group ends in the general message of GetMessageText.
    case 8192: // only the German table has the object errors
        return lang == kTextGerman;
    default:
        return false;
    }
}

static bool TextIsFileMessageGroup(int32_t group) {
    return group == 768 || group == 1024 || group == 1536 || group == 1792 || group == 2048 || group == 2304 ||
           group == 5120;
}

int32_t GetMessageText(ShortString& title, ShortString& text, int32_t number) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    // The high byte names the group and the low byte the code within it: 1795 is code 3 of group
    // 1792.
    const int32_t group = number & 0xFF00;
    const int32_t code = number & 0xFF;
    const TextRow* titleRow = TextTableFind(kMessageTexts, number, 0, 0);
    const TextRow* textRow = TextTableFind(kMessageTexts, number, 1, 0);

    if (TextIsFileMessageGroup(group)) {
        // Written first as the default; a title for the exact number then replaces it.
        TextSet(title, TextFind(kMessageGroupTexts, group, 0, 0, lang), lang);
        if (titleRow) TextSet(title, TextOf(titleRow, lang), lang);
        // The text of the exact number wins, then the fixed text of group 5120, then the one for
        // the status code. Group 2304 has that last step only in German; in the other languages
        // the text stays as passed.
        if (textRow) {
            TextSet(text, TextOf(textRow, lang), lang);
        } else if (group == 5120) {
            TextSet(text, TextFind(kMessageGroupTexts, 5120, 1, 0, lang), lang);
        } else if (group != 2304 || lang == kTextGerman) {
            TextSet(text, TextFind(kFileErrorTexts, 0, 0, code, lang), lang);
        }
        return 0;
    }
    if (TextIsFixedMessageGroup(group, lang)) {
        // One row for the exact number is enough to rule out the group's texts: the half without a
        // row keeps the caller's text and is not filled from the group.
        if (titleRow || textRow) {
            TextSet(title, TextOf(titleRow, lang), lang);
            TextSet(text, TextOf(textRow, lang), lang);
        } else {
            // Some groups give a title, and a text or an emptied text, for every number.
            TextSet(title, TextFind(kMessageGroupTexts, group, 0, 0, lang), lang);
            TextSet(text, TextFind(kMessageGroupTexts, group, 1, 0, lang), lang);
        }
        return 0;
    }
    // Every group not handled above gets the same general title and text, whatever its code.
    TextSet(title, TextFind(kMessageGroupTexts, 0, 0, 0, lang), lang);
    TextSet(text, TextFind(kMessageGroupTexts, 0, 1, 0, lang), lang);
    return 0;
}

int32_t GetPageOfText(ShortString& text, int32_t page, int32_t count, int32_t style) {
    int lang = TextLanguage();
    if (lang < 0) return 0;
    // Both words must exist in every language, since they are joined below without a test for
    // null.
    const char* word = TextFind(kPageOfTexts, 0, 0, 0, lang);
    const char* joining = TextFind(kPageOfTexts, 0, 0, 1, lang);
    std::string out;
    if (style == 1) {
        // This style leaves out the page word but shows both numbers, even a count of 0. With "
        // of" as the joining word, page 3 of 12 gives " 3 of 12"; the blank in front belongs to
        // the number.
        out = TextNumber(page) + joining + TextNumber(count);
    } else {
        out = word + TextNumber(page);
        // A count below 1 means that the total is not known or not wanted, and only the page is
        // shown.
        if (count >= 1) out += joining + TextNumber(count);
    }
    text = ShortStringFrom(out);
    return 0;
}
