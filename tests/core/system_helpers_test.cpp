// System helpers: bit sets, block operations, rounding rules, rectangle arithmetic and the version texts.
#include "core/system_helpers.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/win.h"

namespace {

// Checks the small system helpers, mostly through tables of inputs and expected results: bit
// words, rounding, rectangles, version texts, names and modifier keys. T turns a ShortString into
// a std::string so that results can be compared with literals. Two tests work on state that
// outlives them, the global SystemVersion and the scripted modifier keys, and each resets it after
// its last case.
std::string T(const ShortString& s) {
    return ShortStringToStd(s);
}

TEST(BitWords, SetClearToggle) {
    // The three calls work on the same word in turn: setting gives 0x10D30, clearing 0x0100 gives
    // 0x10C30, and toggling the two low bits, both clear before, gives 0x10C33.
    uint32_t w32 = 0x0D30;
    FlagsSet(w32, 0x10000);
    FlagsClear(w32, 0x0100);
    FlagsToggle(w32, 0x3);
    EXPECT_EQ(w32, 0x10C33u);
}

TEST(Rounding, AnglesAndEnclosingIntegers) {
    // A negative angle gets 360 added only once: -90 becomes 270, but -450 stops at -90, so a
    // result can still be negative. Upwards, several turns are dropped: 725 - 720 = 5.
    struct AngleCase {
        float in, out;
    } angles[] = {{-90, 270}, {360, 0}, {-450, -90}, {725, 5}, {0, 0}};
    for (const AngleCase& c : angles)
        EXPECT_FLOAT_EQ(AngleNormalize(c.in), c.out) << c.in;
    // These are not plain floor and ceil; the values fit floor(x - 0.5) and ceil(x + 0.5). A whole
    // 3.0 therefore gives 2 and 4, and 3.6 gives 3 and 5 because 3.1 rounds down and 4.1 rounds
    // up.
    struct IntCase {
        float x;
        int32_t below, above;
    } ints[] = {{3.0f, 2, 4}, {3.4f, 2, 4}, {3.6f, 3, 5}, {-0.5f, -1, 0}, {0.0f, -1, 1}};
    for (const IntCase& c : ints) {
        EXPECT_EQ(FloatToIntBelow(c.x), c.below) << c.x;
        EXPECT_EQ(FloatToIntAbove(c.x), c.above) << c.x;
    }
}

TEST(Rects, EdgesAndOverlaps) {
    // Covers x from 10 to 40 and y from 20 to 60. The left and top edges belong to the rectangle,
    // the right and bottom edges do not, so neighbouring rectangles never share a point.
    FloatRect r = {10, 20, 30, 40};
    struct Case {
        float x, y;
        bool inside;
    } points[] = {{10, 20, true}, {39.9f, 59.9f, true}, {40, 30, false}, {20, 60, false}, {9.9f, 30, false}};
    for (const Case& c : points)
        EXPECT_EQ(RectContainsPoint(c.x, c.y, r), c.inside) << c.x << "," << c.y;

    FloatRect touching = {40, 20, 10, 10}, out;
    EXPECT_EQ(RectIntersect(r, touching, out), 0) << "rectangles that only touch do not overlap";
    // The overlap runs from x 35 to 40 and from y 50 to 60, hence 5 wide and 10 high. Success is
    // -1, not 1.
    FloatRect overlapping = {35, 50, 100, 100};
    EXPECT_EQ(RectIntersect(r, overlapping, out), -1);
    EXPECT_FLOAT_EQ(out.x, 35);
    EXPECT_FLOAT_EQ(out.w, 5);
    EXPECT_FLOAT_EQ(out.h, 10);

    // Changes r itself: a positive inset shrinks both sides, so x is 10 + 5 and the width 30 - 10,
    // while a negative one grows the rectangle, making the height 40 + 10.
    RectInset(r, 5, -5);
    EXPECT_FLOAT_EQ(r.x, 15);
    EXPECT_FLOAT_EQ(r.w, 20);
    EXPECT_FLOAT_EQ(r.h, 50);

    // Mapping scales by 2 across and 4 down, then adds the target's origin: 50 * 2 + 10 and 25 * 4
    // + 10 both give 110. The 10 by 10 rectangle becomes 20 by 40 by the same factors.
    FloatRect source = {0, 0, 100, 50}, target = {10, 10, 200, 200};
    FloatPoint p = {50, 25};
    PointMapRect(p, source, target);
    EXPECT_FLOAT_EQ(p.x, 110);
    EXPECT_FLOAT_EQ(p.y, 110);
    FloatRect m = {0, 0, 10, 10};
    RectMapRect(m, source, target);
    EXPECT_FLOAT_EQ(m.w, 20);
    EXPECT_FLOAT_EQ(m.h, 40);

    FloatPoint q = {-5, 500};
    PointClampToRect(q, 0, 0, 100, 50);
    EXPECT_FLOAT_EQ(q.x, 0);
    EXPECT_FLOAT_EQ(q.y, 50);
}

TEST(Versions, TextsOfSystemAndProgram) {
    // The version number holds two decimal digits for each part: 100905 splits into 10, 09 and 05.
    // The major number is padded with a space, the others with a zero, so 60105 has two spaces
    // before the 6. Zero gives a text without any number.
    struct Case {
        uint32_t systemVersion;
        const char* text;
    } cases[] = {{100905, "MacOS X 10.09.05"}, {120000, "MacOS X 12.00.00"}, {60105, "MacOS X  6.01.05"}, {0, "OS X"}};
    uint32_t saved = SystemVersion;
    for (const Case& c : cases) {
        SystemVersion = c.systemVersion;
        ShortString text;
        SystemGetVersionText(text);
        EXPECT_EQ(T(text), c.text);
    }
    SystemVersion = saved;

    ShortString version;
    AppGetVersionText(version);
    EXPECT_EQ(T(version), "6.4.0 (419)");
    // version still holds the full text from the call before, so the zero length shows that a
    // refused kind also empties the output.
    EXPECT_FALSE(AppGetShortVersion(version, 3));
    EXPECT_EQ(version.length, 0);

    // Kinds 1 to 3 give the number of version parts appended, and 0 appends the whole version text
    // with the number in parentheses. These literals must change together with the program's
    // version.
    struct SuffixCase {
        int kind;
        const char* text;
    } suffixes[] = {{1, "Orvanta 6"}, {2, "Orvanta 6.4"}, {3, "Orvanta 6.4.0"}, {0, "Orvanta 6.4.0 (419)"}};
    for (const SuffixCase& c : suffixes) {
        ShortString name = ShortStringFrom("Orvanta");
        AppendVersionSuffix(name, c.kind);
        EXPECT_EQ(T(name), c.text);
    }
}

TEST(Names, MachineAndUserWithinTheirLimits) {
    ShortString name;
    // The machine name may be unavailable, so its limit is checked only on success; the user's
    // short name is required.
    if (MachineGetName(name)) {
        EXPECT_LE(name.length, 31);
    }
    ASSERT_TRUE(UserGetShortName(name));
    EXPECT_LE(name.length, 31);
    ShortString full;
    EXPECT_FALSE(UserGetFullName(full, 1, kTextEncodingUTF8)) << "no room for any byte";
    EXPECT_EQ(full.length, 0);
    if (UserGetFullName(full, 256, kTextEncodingUTF8)) {
        EXPECT_GT(full.length, 0);
    }
}

TEST(Keys, ExactCombinationsOfTheFourModifiers) {
    // controlCommand and secondary expect exactly -1 for yes and 0 for no. A further modifier
    // turns the yes into a no: adding Option to Control and Command, or Shift to Control alone,
    // gives 0.
    struct Case {
        const char* name;
        uint32_t held;
        uint32_t mask;
        int commandOnly, controlCommand, secondary;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, 0},
        {"Command", WinModCommand, kKeyCommand, -1, 0, 0},
        {"Command and Shift", WinModCommand | WinModShift, kKeyCommand | kKeyShift, 0, 0, 0},
        {"Control and Command", WinModControl | WinModCommand, kKeyControl | kKeyCommand, 0, -1, 0},
        {"Control, Command and Option", WinModControl | WinModCommand | WinModOption,
         kKeyControl | kKeyCommand | kKeyOption, 0, 0, 0},
        {"Control alone is a context click", WinModControl, kKeyControl, 0, 0, -1},
        {"Control and Shift is none", WinModControl | WinModShift, kKeyControl | kKeyShift, 0, 0, 0},
        {"Option", WinModOption, kKeyOption, 0, 0, 0},
    };
    for (const Case& c : cases) {
        WinScriptModifiers(c.held);
        EXPECT_EQ(KeyGetModifiers(), c.mask) << c.name;
        EXPECT_EQ(KeyIsControlCommand(), c.controlCommand) << c.name;
        EXPECT_EQ(ClickIsSecondary(), c.secondary) << c.name;
        EXPECT_EQ(KeyIsCommandDown() != 0, (c.mask & kKeyCommand) != 0) << c.name;
        EXPECT_EQ(KeyIsControlDown() != 0, (c.mask & kKeyControl) != 0) << c.name;
    }
    // The last case leaves Option held, so the script has to be replaced before anything else
    // reads the keys.
    WinScriptModifiers(-1);
}

} // namespace
