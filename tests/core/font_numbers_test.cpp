// Font numbers: name matching in the font-number list, names and PostScript faces of numbers, styles of names.
#include "core/font_numbers.h"

#include "core/text_measure.h"
#include "support/overrides.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the lookups between font numbers, names, styles and PostScript faces, using a small list,
// no list and the shipped one. MakeList wraps text as a list whose lines hold five digits, a space
// and a name. Some functions take the list as an argument and others read the shared FontsRefData,
// which tests set through Override or fill with FontsRefLoad. A new test has to know which kind it
// calls, or it may be answered from the wrong list.
DataBuffer MakeList(const std::string& text) {
    DataBuffer data;
    data.bytes.assign(text.begin(), text.end());
    return data;
}

// A small list in the shipped line format; HelveticaNeue comes before Helvetica and Times-Bold before Times-Roman
// so that a match by prefix would show.
const std::string kList = "04684 HelveticaNeue\r"
                          "00021 Helvetica\r"
                          "00019 Times-Bold\r"
                          "00020 Times-Roman\r"
                          "47136 ArialMT\r"
                          "47296 Arial-BoldMT\r"
                          "01234 Arial Unicode\r"
                          "01024 LucidaGrande\r"
                          "19492 Fixture-Regular\r"
                          "50656 Avenir-Roman\r"
                          "63296 CourierNewPSMT\r"
                          "00003 Geneva\r";

} // namespace

TEST(FontNumbers, NamesMatchListLinesByTheirFollowingByte) {
    DataBuffer list = MakeList(kList);
    struct Case {
        // Space and carriage return sort below '/', digits and letters above it. So "Arial"
        // matches before a space but not before the M of ArialMT.
        const char* name;
        // The list's digits read as a signed 16-bit number: 47136 - 65536 = -18400.
        int32_t number;
        const char* why;
    } cases[] = {
        {"Helvetica", 21, "HelveticaNeue is passed over: the byte after the name must be at most '/'"},
        {"helveticaneue", 4684, "letters compare without regard to case"},
        {"times", 20, "a hyphen matches only before r: Times-Bold is passed over for Times-Roman"},
        {"Arial", 1234, "neither ArialMT nor Arial-BoldMT matches, a space after the name does"},
        {"ArialMT", -18400, "numbers at or above 32768 are negative"},
        {"CourierNewPSMT", -2240, "63296 is -2240"},
        {"Avenir", -14880, "Avenir-Roman by the hyphen-r rule"},
        {"Geneva", 3, "the last line without anything after it"},
        {"Gen", 0, "a prefix of a name is no match"},
        {"Geneva Extra Long Name", 0, "a line too short for the name"},
        {"Nowhere", 0, "a name that no line holds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontNumberForName(&list, ShortStringFrom(c.name)), c.number) << c.name << ": " << c.why;

    // An empty list and no list at all both answer 0, the same as a name that is not found.
    DataBuffer empty;
    EXPECT_EQ(FontNumberForName(&empty, ShortStringFrom("Helvetica")), 0);
    EXPECT_EQ(FontNumberForName(nullptr, ShortStringFrom("Helvetica")), 0) << "no list: 0, reported to the sink";
}

TEST(FontNumbers, ListsWithLineFeedsReadLikeCarriageReturns) {
    // The line feed after each carriage return must not count as the first byte of the next line,
    // or the five digits and the name would be read one byte off.
    DataBuffer crlf = MakeList("00020 Times-Roman\r\n00021 Helvetica\r\n01024 LucidaGrande\r\n");
    EXPECT_EQ(FontNumberForName(&crlf, ShortStringFrom("Helvetica")), 21);
    EXPECT_EQ(FontNumberForName(&crlf, ShortStringFrom("LucidaGrande")), 1024);
    ShortString name;
    // 12 is the length of "LucidaGrande" alone, so neither byte of the line end gets into the
    // name.
    EXPECT_EQ(FontsRefGetName(&crlf, name, 1024, kFontStopWhole), 12);
    EXPECT_EQ(ShortStringToStd(name), "LucidaGrande");
}

TEST(FontNumbers, NamesOfNumbersFromTheList) {
    DataBuffer list = MakeList(kList);
    struct Case {
        // The family stop ends a name at its hyphen or space. Negative numbers find their line by
        // adding 65536: -18240 is 47296, Arial-BoldMT, whose family is Arial.
        int32_t number, stop;
        const char* name;
    } cases[] = {
        {20, kFontStopWhole, "Times-Roman"},
        {20, kFontStopFamily, "Times"},
        {-2240, kFontStopWhole, "CourierNewPSMT"},
        {1234, kFontStopFamily, "Arial"},
        {1234, kFontStopWhole, "Arial Unicode"},
        {-18240, kFontStopFamily, "Arial"},
        {777, kFontStopWhole, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a number without a line, such as 777, is seen to clear the
        // output and not leave the old name.
        ShortString out = ShortStringFrom("stale");
        EXPECT_EQ(FontsRefGetName(&list, out, c.number, c.stop), int32_t(std::string(c.name).size())) << c.number;
        EXPECT_EQ(ShortStringToStd(out), c.name) << c.number << " stop " << c.stop;
    }
    ShortString out = ShortStringFrom("stale");
    EXPECT_EQ(FontsRefGetName(nullptr, out, 20, kFontStopWhole), 0);
    EXPECT_EQ(out.length, 0);

    DataBuffer longName = MakeList("00042 " + std::string(300, 'N') + "\r");
    EXPECT_EQ(FontsRefGetName(&longName, out, 42, kFontStopWhole), 255) << "a name is cut at 255 bytes";
}

TEST(FontNumbers, BuiltinFontsWorkWithoutAList) {
    // FontGetName takes no list and could otherwise answer from a loaded one, which would hide a
    // gap in the built-in names.
    Override<DataBuffer*> noList(FontsRefData, nullptr);
    struct Case {
        int32_t number;
        const char* name;
    } cases[] = {
        {20, "Times-Roman"},        {21, "Helvetica"}, {-2240, "CourierNew"},   {1024, "LucidaGrande"},
        {4684, "HelveticaNeue"},    {-18400, "Arial"}, {-25408, "ArialNarrow"}, {-20992, "ArialBlack"},
        {4846, kFontNeueLightName}, {12345, ""},
    };
    for (const Case& c : cases) {
        ShortString name;
        FontGetName(name, c.number, kFontStopWhole);
        EXPECT_EQ(ShortStringToStd(name), c.name) << c.number;
        // 12345 has no name, so there is nothing to map back.
        if (*c.name) {
            EXPECT_EQ(FontGetNumber(nullptr, name), c.number) << "the name gives the number back";
        }
    }
    EXPECT_EQ(FontGetNumber(nullptr, ShortStringFrom("Times")), 20);
    EXPECT_EQ(FontGetNumber(nullptr, ShortStringFrom("times")), 0) << "lower case is left to the list";
    DataBuffer list = MakeList(kList);
    // The same lower-case name is found once a list is passed in, although FontsRefData is still
    // null here.
    EXPECT_EQ(FontGetNumber(&list, ShortStringFrom("times")), 20);
}

TEST(FontNumbers, TheShippedListMapsBothWays) {
    FontsRefLoad();
    // Set up before the first ASSERT, which returns from the test when it fails, so the list is
    // released on that way out too.
    AtScopeEnd release([] { FontsRefRelease(); });
    ASSERT_NE(FontsRefData, nullptr) << "Fonts.txt is among the resources";
    const uint8_t* bytes = DataBytes(FontsRefData);
    size_t length = DataLength(FontsRefData);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(bytes[length - 1], 13) << "lines end with a carriage return";
    uint32_t previous = 0;
    for (size_t start = 0; start < length;) {
        size_t end = start;
        while (end < length && bytes[end] != 13) {
            ASSERT_NE(bytes[end], 10) << "no line feeds";
            ++end;
        }
        // Five digits, the space and at least one byte of name; line[5] and substr(6) below rely
        // on it.
        ASSERT_GT(end - start, 6u);
        std::string line(reinterpret_cast<const char*>(bytes + start), end - start);
        ASSERT_EQ(line[5], ' ') << line;
        uint32_t number = uint32_t(std::stoul(line.substr(0, 5)));
        // Strictly rising numbers rule out duplicates, and starting from 0 rules out 0 itself,
        // which stands for no font.
        EXPECT_GT(number, previous) << "numbers rise: " << line;
        previous = number;
        ShortString name = ShortStringFrom(line.substr(6));
        // The cast undoes the sign, so -18400 compares as 47136. It also shows that no other line
        // answers to this name first, for instance by the hyphen rule.
        EXPECT_EQ(uint16_t(FontNumberForName(FontsRefData, name)), number) << line;
        ShortString back;
        // Passed as it stands in the list, up to 65535 and not negative, so the lookup has to
        // accept both forms of a number.
        FontsRefGetName(FontsRefData, back, int32_t(number), kFontStopWhole);
        EXPECT_EQ(ShortStringToStd(back), line.substr(6));
        start = end + 1;
    }
}

TEST(FontNumbers, StylesFromPostScriptSuffixes) {
    struct Case {
        const char* name;
        int32_t style;
        // What is left in name after the call, which cuts the suffix off in place. A suffix that
        // is not taken as a style, such as "-Regular", stays.
        const char* family;
        // Bit 1 is bold and bit 2 italic, added to the style passed in: "Foo-Oblique" with 1 gives
        // 3. "-Condensed" is cut off but adds nothing.
        int32_t result;
    } cases[] = {
        {"Arial-BoldMT", 0, "Arial", 1},
        {"Times-Roman", 0, "Times-Roman", 0},
        {"Helvetica", 2, "Helvetica", 2},
        {"Helvetica-Condensed", 0, "Helvetica", 0},
        {"Futura-", 0, "Futura-", 0},
        {kFontNeueLightName, 0, kFontNeueLightName, 0},
        {"GillSans-SemiBoldItalic", 0, "GillSans", 3},
        {"Foo-Oblique", 1, "Foo", 3},
        {"Foo-Black", 0, "Foo", 1},
        {"Foo-Regular", 2, "Foo-Regular", 2},
    };
    for (const Case& c : cases) {
        ShortString name = ShortStringFrom(c.name);
        EXPECT_EQ(FontStyleFromPostScriptName(name, c.style), c.result) << c.name;
        EXPECT_EQ(ShortStringToStd(name), c.family) << c.name;
    }
}

TEST(FontNumbers, NumbersAndStylesOfPostScriptNames) {
    DataBuffer list = MakeList(kList);
    struct Case {
        const char* name;
        // The style is found even without a number, as "Unknown-Italic" shows with 0 and 2.
        // Avenir-Black has no line of its own and gets the number of Avenir-Roman, with black
        // counted as bold.
        int32_t number, style;
    } cases[] = {
        {"Arial-BoldItalicMT", -18400, 3},
        {"Arial-Italic", -18400, 2},
        {"CourierNewPS-ItalicMT", -2240, 2},
        {"HelveticaNeue-MediumItalic", 4846, 3},
        {"ArialNarrow-Bold", -25408, 1},
        {"Times-Roman", 20, 0},
        {"Avenir-Black", -14880, 1},
        {"LucidaGrande-Bold", 1024, 1},
        {"Unknown-Italic", 0, 2},
    };
    for (const Case& c : cases) {
        ShortString name = ShortStringFrom(c.name);
        // Starts at -1 so that the 0 for an unknown font must have been written by the call.
        int32_t number = -1, style = 0;
        FontNumberForPostScriptName(&list, name, number, style);
        EXPECT_EQ(number, c.number) << c.name;
        EXPECT_EQ(style, c.style) << c.name;
    }
}

TEST(FontNumbers, PostScriptFacesOfNumbersAndStyles) {
    DataBuffer list = MakeList(kList);
    // FontPostScriptName and FontCreateCTFont take no list argument, so the test list has to be
    // put in the shared place.
    Override<DataBuffer*> useList(FontsRefData, &list);
    struct Case {
        int32_t number, style;
        // A style that a font has no face for is dropped: LucidaGrande gives its bold face for 3
        // and the plain one for 2, and Geneva keeps its list name for 1. An unknown number gives
        // an empty name.
        const char* face;
    } cases[] = {
        {20, 0, "Times-Roman"},
        {20, 1, "Times-Bold"},
        {20, 3, "Times-BoldItalic"},
        {1024, 3, "LucidaGrande-Bold"},
        {1024, 2, "LucidaGrande"},
        {19492, 2, "Fixture-Oblique"},
        {168, 2, "Futura-BookOblique"},
        {-2240, 1, "CourierNewPS-BoldMT"},
        {4846, 0, kFontNeueLightName},
        {3, 1, "Geneva"},
        {12345, 0, ""},
        {61504, 3, "TimesNewRomanPS-BoldItalicMT"},
    };
    for (const Case& c : cases) {
        ShortString face;
        FontPostScriptName(face, c.number, c.style);
        EXPECT_EQ(ShortStringToStd(face), c.face) << c.number << " style " << c.style;
    }
    TextFont* geneva = FontCreateCTFont(3, 0, 12);
    ASSERT_NE(geneva, nullptr) << "numbers outside the fixed faces are made by their list name";
    EXPECT_EQ(TextFontGetName(geneva), "Geneva");
    TextFontRelease(geneva);
    // A number with neither a fixed face nor a line in the list makes no font, so callers have to
    // expect null.
    EXPECT_EQ(FontCreateCTFont(12345, 0, 12), nullptr);
}

TEST(FontNumbers, MenuLeavesOutItsExcludedFonts) {
    struct Case {
        // The casts give the signed form, so 32960 is passed as -32576. An excluded font comes
        // back as 0, the others unchanged.
        int32_t number, result;
    } cases[] = {{int16_t(32960), 0}, {int16_t(65088), 0}, {int16_t(45475), 0}, {-18400, -18400}, {21, 21}};
    for (const Case& c : cases)
        EXPECT_EQ(FontNumberForMenu(c.number), c.result) << c.number;
}
