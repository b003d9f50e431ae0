// The in-place editor's key filters and paste limits, kind by kind.
#include "editing/text_edit_keys.h"

#include <gtest/gtest.h>

namespace {

using A = EditKeyAction;

// Checks two lookups of the in-place text editor against tables, without opening an editor or a
// canvas. EditInsertChar takes the object kind, the field kind, the display flags and a typed
// character, and returns a rule: what to do, which character goes in and how long the text may
// become. EditPasteLimit takes just the two kinds and returns the length limit for a paste. A kind
// listed in both tables should have the same limit in each, so a changed limit usually means
// editing a row in both.
struct KeyCase {
    const char* what;
    int16_t objKind;
    // What this number means depends on objKind. For a page field (0xB8) it is the item, for a
    // denotation (0xC8) the symbol's kind, and for a list cell (0xB6) the list class in the high
    // byte and the column in the low byte: 0x10B is class 1, column 0x0B.
    int16_t fldKind;
    uint32_t flags; // designation display flags
    char16_t typed;
    A action;
    char16_t inserted; // what goes in (Insert only)
    int32_t max;       // the length limit (Insert and LineBreak)
};

// The inserted character can differ from the typed one: in designation mode 4 a comma goes in as a
// point, flag 0x400 turns k into K, and in the page index a 3, which lies below A, becomes a
// minus. Rows that ignore the key or commit have 0 in the last two columns, which the test does
// not compare.
const KeyCase kKeys[] = {
    // Texts, memos and the plain texts of symbols: any character; Return makes a new line.
    {"text letter", 0xAE, 0, 0, u'a', A::Insert, u'a', 32000},
    {"text Return", 0xAE, 0, 0, 13, A::LineBreak, 0, 32000},
    {"text umlaut", 0xAE, 0, 0, u'\u00E4', A::Insert, u'\u00E4', 32000},
    {"text beyond 8 bits", 0xAE, 0, 0, u'\u20AC', A::Insert, u'\u20AC', 32000},
    {"memo", 0xB9, 0, 0, u'x', A::Insert, u'x', 250},
    {"text 1 of a symbol", 0xC9, 1, 0, 13, A::LineBreak, 0, 250},
    // Designation: the rule by the display mode.
    {"designation mode 0: any byte", 0xC1, 0, 0, u'/', A::Insert, u'/', 30},
    {"designation mode 0: Return commits", 0xC1, 0, 0, 13, A::Commit, 0, 0},
    {"designation upper case by the flags", 0xC1, 0, 0x400, u'k', A::Insert, u'K', 30},
    {"designation mode 4: comma is a point", 0xC1, 0, 4, u',', A::Insert, u'.', 30},
    {"designation mode 4: Return commits", 0xC1, 0, 4, 13, A::Commit, 0, 0},
    {"designation mode 5: equals refused", 0xC1, 0, 5, u'=', A::Ignore, 0, 0},
    {"designation mode 2: comma is a point", 0xC1, 0, 2, u',', A::Insert, u'.', 30},
    {"designation mode 2: equals goes in", 0xC1, 0, 2, u'=', A::Insert, u'=', 30},
    {"designation mode 2: Return does nothing", 0xC1, 0, 2, 13, A::Ignore, 0, 0},
    {"designation mode 2: slash ignored", 0xC1, 0, 2, u'/', A::Ignore, 0, 0},
    {"designation beyond 8 bits ignored", 0xC1, 0, 0, u'\u0416', A::Ignore, 0, 0},
    // Location, position and cross-reference.
    {"location letter", 0xC3, 0, 0, u'b', A::Insert, u'b', 30},
    {"location plus", 0xC3, 0, 0, u'+', A::Insert, u'+', 30},
    {"location comma", 0xC3, 0, 0, u',', A::Insert, u'.', 30},
    {"location minus ignored", 0xC3, 0, 0, u'-', A::Ignore, 0, 0},
    {"location Return", 0xC3, 0, 0, 13, A::Commit, 0, 0},
    {"position digit", 0xC4, 0, 0, u'7', A::Insert, u'7', 14},
    {"position letter ignored", 0xC4, 0, 0, u'a', A::Ignore, 0, 0},
    {"cross-reference comma", 0xC6, 0, 0, u',', A::Insert, u'.', 14},
    // Connection labels and pins take every key byte, Return too.
    {"connection Return", 0xC5, 0, 0, 13, A::Insert, 13, 30},
    {"pin letter", 0xCE, 0, 0, u'A', A::Insert, u'A', 30},
    // Article data: the key (field 0) 8-bit printable, other fields any character.
    {"article key", 0xC7, 0, 0, u'Z', A::Insert, u'Z', 63},
    {"article key control ignored", 0xC7, 0, 0, 1, A::Ignore, 0, 0},
    {"article field 3", 0xC7, 3, 0, u'\u20AC', A::Insert, u'\u20AC', 250},
    {"article Return", 0xC7, 3, 0, 13, A::Commit, 0, 0},
    // Denotation: interruption points and class 0x600 8-bit, others any character.
    {"denotation of a point", 0xC8, 0x100, 0, 13, A::Ignore, 0, 0},
    {"denotation of a point, letter", 0xC8, 0x100, 0, u'q', A::Insert, u'q', 250},
    {"denotation of a device", 0xC8, 0x900, 0, 13, A::LineBreak, 0, 250},
    {"contact description 0", 0xCF, 0, 0, 9, A::Ignore, 0, 0},
    {"contact description 1", 0xCF, 1, 0, u'\u20AC', A::Insert, u'\u20AC', 250},
    // Page fields by their item.
    {"page number digit", 0xB8, 0x20, 0, u'5', A::Insert, u'5', 4},
    {"page number letter", 0xB8, 0x20, 0, u'a', A::Ignore, 0, 0},
    {"page index letter", 0xB8, 0x21, 0, u'b', A::Insert, u'b', 1},
    {"page index below A", 0xB8, 0x21, 0, u'3', A::Insert, u'-', 1},
    {"page installation", 0xB8, 0x2A, 0, u'a', A::Insert, u'A', 30},
    {"page installation plus", 0xB8, 0x2A, 0, u'+', A::Ignore, 0, 0},
    {"page location plus", 0xB8, 0x2B, 0, u'+', A::Insert, u'+', 30},
    {"page title", 0xB8, 0x24, 0, u'\u20AC', A::Insert, u'\u20AC', 250},
    {"document string", 0xB8, 0x13, 0, u'x', A::Insert, u'x', 250},
    {"date field", 0xB8, 0x30, 0, u'x', A::Ignore, 0, 0},
    // List cells by the list class and the column.
    {"page list location", 0xB6, 0x10B, 0, u'c', A::Insert, u'C', 30},
    {"page list installation", 0xB6, 0x10A, 0, u'=', A::Insert, u'=', 30},
    {"page list index", 0xB6, 0x101, 0, u'x', A::Insert, u'x', 1},
    {"page list control commits", 0xB6, 0x104, 0, 13, A::Commit, 0, 0},
    {"device list designation", 0xB6, 0x201, 2, u',', A::Insert, u'.', 30},
    {"device list article", 0xB6, 0x207, 0, u'x', A::Insert, u'x', 63},
    {"device list column 5", 0xB6, 0x205, 0, u'x', A::Insert, u'x', 30},
    {"device list text", 0xB6, 0x209, 0, u'\u20AC', A::Insert, u'\u20AC', 250},
    {"list without class", 0xB6, 0x009, 0, 13, A::LineBreak, 0, 250},
};

TEST(EditKeyFilters, EachKindTakesWhatItsRuleAllows) {
    for (const KeyCase& c : kKeys) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        EditKeyRule rule = EditInsertChar(c.objKind, c.fldKind, c.flags, c.typed);
        // The enum values are compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(rule.action), int(c.action));
        if (c.action == A::Insert) {
            EXPECT_EQ(rule.character, c.inserted);
        }
        // An inserted character and a line break both make the text longer, so both carry a limit;
        // the other actions add nothing.
        if (c.action == A::Insert || c.action == A::LineBreak) {
            EXPECT_EQ(rule.maxLength, c.max);
        }
    }
}

struct PasteCase {
    const char* what;
    int16_t objKind;
    int16_t fldKind;
    // A limit of 0 means that nothing can be pasted, as for a date field or an object without
    // editable text such as the rectangle.
    int32_t limit;
};

// Neighbouring field kinds can have very different limits, so the rows take both sides of a
// change: page items 0x20, 0x21 and 0x22 allow 4, 1 and 0 characters, and list column 1 allows 1
// character in class 1 but 250 in a list without class.
const PasteCase kPastes[] = {
    {"text", 0xAE, 0, 32000},
    {"memo", 0xB9, 0, 250},
    {"page number", 0xB8, 0x20, 4},
    {"page index", 0xB8, 0x21, 1},
    {"page field 2", 0xB8, 0x22, 0},
    {"page installation", 0xB8, 0x2A, 30},
    {"page item 15", 0xB8, 0x2F, 250},
    {"document string", 0xB8, 0x12, 250},
    {"date field", 0xB8, 0x31, 0},
    {"designation", 0xC1, 0, 30},
    {"location", 0xC3, 0, 30},
    {"position", 0xC4, 0, 14},
    {"cross-reference", 0xC6, 0, 14},
    {"connection", 0xC5, 0, 30},
    {"pin", 0xCE, 0, 30},
    {"article key", 0xC7, 0, 63},
    {"article field", 0xC7, 2, 250},
    {"denotation", 0xC8, 0, 250},
    {"text 4", 0xCC, 4, 250},
    {"page list index", 0xB6, 0x101, 1},
    {"page list location", 0xB6, 0x10B, 30},
    {"device list designation", 0xB6, 0x201, 30},
    {"device list article", 0xB6, 0x207, 63},
    {"list without class", 0xB6, 0x001, 250},
    {"rectangle", 0xA4, 0, 0},
};

TEST(EditKeyFilters, APasteMayFillEachKindUpToItsLimit) {
    for (const PasteCase& c : kPastes) {
        SCOPED_TRACE(c.what);
        // No display flags are passed, so a designation has the same paste limit of 30 in every
        // display mode, though the keys it takes differ by mode.
        EXPECT_EQ(EditPasteLimit(c.objKind, c.fldKind), c.limit);
    }
}

} // namespace
