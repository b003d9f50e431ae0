// Short strings: the 255-byte limit of every append, the "^1"/"^2" substitution, loose comparison and the small
// in-place edits.
#include "core/short_string.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Checks strings that keep their length in one byte and so hold at most 255 bytes. The two helpers
// convert between standard strings and short strings, and the tests edit a short string in place
// and compare it as a standard string. Appending, substituting and copying each meet the limit in
// their own way: some calls cut, others refuse the whole text. Character positions start at 1, and
// 0 means not found.
ShortString S(std::string_view s) {
    return ShortStringFrom(s);
}
std::string T(const ShortString& s) {
    return ShortStringToStd(s);
}

TEST(PStringSubstitute, ReplacesPlaceholdersAsMessagesExpect) {
    ShortString one = S("Page 12");
    ShortString two = S("x");
    // A null parameter counts as absent. If just one is absent, its placeholder is removed, so "a
    // ^1 b" keeps two blanks; if both are absent, the text is left as it is. A caret is ordinary
    // text unless 1 or 2 follows it, which is why "^^1" keeps its first caret.
    struct Case {
        const char* name;
        const char* text;
        const ShortString* first;
        const ShortString* second;
        const char* expected;
    } cases[] = {
        {"first parameter", "Delete ^1?", &one, nullptr, "Delete Page 12?"},
        {"absent parameter removes only its two bytes", "a ^1 b", nullptr, &two, "a  b"},
        {"both parameters, reversed order", "^2-^1", &one, &two, "x-Page 12"},
        {"repeated placeholder", "^1/^1", &two, nullptr, "x/x"},
        {"other digit stays", "^3 and ^1", &two, nullptr, "^3 and x"},
        {"caret before caret", "^^1", &two, nullptr, "^x"},
        {"trailing caret stays", "end^", &two, nullptr, "end^"},
        {"both absent leaves the text", "keep ^1 ^2", nullptr, nullptr, "keep ^1 ^2"},
        {"empty text", "", &one, &two, ""},
    };
    for (const Case& c : cases) {
        // The substitution writes into its argument, so each case starts from a new copy.
        ShortString text = S(c.text);
        PStringSubstitute(text, c.first, c.second);
        EXPECT_EQ(T(text), c.expected) << c.name;
    }
}

TEST(PStringSubstitute, CutsAt255BytesAndDropsTheRest) {
    const std::string textBytes = std::string(200, 'a') + "^1tail";
    const std::string parameterBytes(100, 'b');
    ShortString text = S(textBytes);
    ShortString parameter = S(parameterBytes);
    // The 200 leading bytes leave room for 55 of the 100 parameter bytes. The string is then full,
    // so "tail" is lost and does not overwrite the end of the parameter.
    PStringSubstitute(text, &parameter, nullptr);
    EXPECT_EQ(text.length, 255);
    EXPECT_EQ(T(text), std::string(200, 'a') + std::string(55, 'b'));
}

TEST(ShortString, AppendsRespectTheLimit) {
    const std::string x255(255, 'x'), a250(250, 'a'), a253(253, 'a');
    ShortString full = S(x255);
    ShortString s = full;
    // A length byte cannot count beyond 255, so the append has to leave a full string alone.
    PStringAppendChar(s, 'y');
    EXPECT_EQ(T(s), T(full)) << "a full string refuses another byte";

    ShortString base = S(a250);
    ShortString five = S("12345");
    ShortString six = S("123456");
    s = base;
    // 250 + 6 would be 256, one byte too many, so nothing is added. Five bytes reach 255 exactly
    // and are accepted.
    PStringAppendIfFits(s, six);
    EXPECT_EQ(s.length, 250) << "a text that does not fit is refused whole";
    PStringAppendIfFits(s, five);
    EXPECT_EQ(s.length, 255);
    EXPECT_EQ(T(s).substr(250), "12345");

    s = base;
    // This append takes what fits: five of the six bytes.
    PStringAppend(s, six);
    EXPECT_EQ(T(s), std::string(250, 'a') + "12345") << "the run-time append cuts";
}

TEST(ShortString, CutsNeverSplitACharacter) {
    struct Case {
        std::string bytes;
        size_t limit;
        size_t length;
    } cases[] = {
        {std::string(30, 'a') + "\xC3\xA4", 31, 30},        // a two-byte letter across the limit goes whole
        {std::string(29, 'a') + "\xC3\xA4", 31, 31},        // ... and stays when it fits
        {std::string(254, 'a') + "\xE2\x82\xAC", 255, 254}, // the 255-byte limit
        {std::string(300, 'a'), 999, 255},                  // a larger limit is still 255
    };
    // The limit counts bytes, and a cut inside a UTF-8 sequence moves back to where the sequence
    // starts. With 30 letters and a limit of 31, just the first byte of the two-byte letter would
    // fit, so the length is 30.
    for (const Case& c : cases)
        EXPECT_EQ(ShortStringFrom(c.bytes, c.limit).length, c.length) << c.bytes.size() << " bytes, limit " << c.limit;
}

TEST(ShortString, FieldCopiesKeepOneByteLess) {
    uint8_t field[16];
    // One of the 16 field bytes holds the length, which leaves 15 for text: 20 letters are cut
    // after O.
    PStringCopyToField(field, sizeof field, S("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(field[0], 15);
    EXPECT_EQ(T(PStringFromField(field, sizeof field)), "ABCDEFGHIJKLMNO");
    field[0] = 200; // a damaged length byte is bounded by the field
    EXPECT_EQ(PStringFromField(field, sizeof field).length, 15);
}

TEST(ShortString, FromBytesCutAt255) {
    std::string big(300, 'q');
    ShortString s;
    PStringFromBytes(s, big.data(), big.size());
    EXPECT_EQ(s.length, 255);
}

TEST(ShortString, EditsInPlace) {
    struct Case {
        const char* name;
        // PStringLeft returns a new string instead of editing its argument, so its lambdas assign
        // the result. Upper-casing leaves bytes above ASCII alone, because changing one byte of a
        // multi-byte letter would damage it.
        void (*edit)(ShortString&);
        const char* in;
        const char* out;
    } cases[] = {
        {"delete first", [](ShortString& s) { PStringDeleteChar(s, 1); }, "abc", "bc"},
        {"delete last", [](ShortString& s) { PStringDeleteChar(s, 3); }, "abc", "ab"},
        {"delete outside is refused", [](ShortString& s) { PStringDeleteChar(s, 4); }, "abc", "abc"},
        {"delete at 0 is refused", [](ShortString& s) { PStringDeleteChar(s, 0); }, "abc", "abc"},
        {"upper ASCII only", [](ShortString& s) { PStringToUpper(s); }, "abz\xC3\xA4", "ABZ\xC3\xA4"},
        {"controls to blanks", [](ShortString& s) { PStringControlToBlank(s); }, "a\tb\r", "a b "},
        {"left cut", [](ShortString& s) { s = PStringLeft(s, 2); }, "abc", "ab"},
        {"left longer than string", [](ShortString& s) { s = PStringLeft(s, 9); }, "abc", "abc"},
    };
    for (const Case& c : cases) {
        ShortString s = S(c.in);
        c.edit(s);
        EXPECT_EQ(T(s), c.out) << c.name;
    }
}

TEST(ShortString, Queries) {
    // The last dot is the fourth character, counted from 1.
    EXPECT_EQ(PStringFindLast(S("a.b.c"), '.'), 4);
    EXPECT_EQ(PStringFindLast(S("abc"), '.'), 0);
    // The prefix is the first argument and the string to search is the second. An empty prefix
    // matches.
    EXPECT_EQ(PStringHasPrefixNoCase(S("ab"), S("ABC")), 1);
    EXPECT_EQ(PStringHasPrefixNoCase(S(""), S("x")), 1);
    EXPECT_EQ(PStringHasPrefixNoCase(S("abcd"), S("abc")), 0) << "a prefix longer than the string";
}

TEST(CompareTextLoose, SortsWithoutCaseAndAccents) {
    // The comparison works on Mac OS Roman bytes, and a string that is the start of a longer one
    // sorts first. "\x80" is a literal of its own because B and C are hex digits and would
    // otherwise be read as part of the escape.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "ABD", -1},
        {"ABD", "abc", 1},
        {"AB", "ABC", -1},
        {"ABC", "ab", 1},
        {"\x80"
         "BC",
         "abc", 0},         // Mac OS Roman A with diaeresis counts as A
        {"x\x01", "X ", 0}, // control bytes count as blanks
        {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareTextLoose(S(c.a), S(c.b)), c.expected) << c.a << " vs " << c.b;
}

} // namespace
