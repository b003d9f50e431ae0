// Page formats: sheets and frames A4 to A0, landscape, oversize and custom; classification of measured sizes; path
// columns; display units pt, mm, cm, dm, m with drawing scales; print settings; hatch patterns and names.
#include "core/page_format.h"

#include "core/graphic_record.h"
#include "shell/preferences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// The label is added to each failure, since the table-driven tests below call this many times from
// the same lines.
void ExpectRect(const FloatRect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_FLOAT_EQ(r.x, x) << what;
    EXPECT_FLOAT_EQ(r.y, y) << what;
    EXPECT_FLOAT_EQ(r.w, w) << what;
    EXPECT_FLOAT_EQ(r.h, h) << what;
}
} // namespace

// Sizes are in quarter millimetres, so A4 with 210 by 297 mm becomes 840 by 1188. The frame is
// centred on the sheet: 40 + 760 + 40 = 840 and 39 + 1110 + 39 = 1188.
TEST(PaperFormat, SheetsAndFramesInQuarterMillimetres) {
    struct Case {
        const char* what;
        uint16_t format;
        float w, h, fx, fy, fw, fh;
    } cases[] = {
        {"A4", kPaperA4, 840, 1188, 40, 39, 760, 1110},
        {"A3", kPaperA3, 1188, 1680, 39, 40, 1110, 1600},
        {"A2", kPaperA2, 1680, 2376, 40, 40, 1600, 2296},
        {"A1", kPaperA1, 2376, 3364, 60, 60, 2256, 3244},
        {"A0", kPaperA0, 3364, 4756, 80, 78, 3204, 4600},
        {"A3 landscape swaps sizes and margins", kPaperA3 | kPaperLandscape, 1680, 1188, 40, 39, 1600, 1110},
        {"A0 landscape", kPaperA0 | kPaperLandscape, 4756, 3364, 78, 80, 4600, 3204},
        {"A4 oversize holds an A4 frame", kPaperA4 | kPaperOversize, 900, 1248, 30, 29, 840, 1190},
        {"A3 oversize", kPaperA3 | kPaperOversize, 1248, 1740, 29, 30, 1190, 1680},
        {"A2 oversize", kPaperA2 | kPaperOversize, 1760, 2456, 40, 40, 1680, 2376},
        {"A1 oversize landscape", kPaperA1 | kPaperOversize | kPaperLandscape, 3444, 2456, 40, 40, 3364, 2376},
        {"A0 oversize", kPaperA0 | kPaperOversize, 3484, 4876, 60, 58, 3364, 4760},
        {"size 5 is laid out as A4", 5, 840, 1188, 40, 39, 760, 1110},
        {"size 6 landscape as A4 landscape", 6 | kPaperLandscape, 1188, 840, 39, 40, 1110, 760},
    };
    for (const Case& c : cases) {
        FloatRect sheet, frame;
        // Both rectangles are results. The sheet always starts at the origin, and the frame is
        // given in the same coordinates.
        PaperGetFrame(sheet, frame, c.format);
        ExpectRect(sheet, 0, 0, c.w, c.h, c.what);
        ExpectRect(frame, c.fx, c.fy, c.fw, c.fh, c.what);
    }
}

TEST(PaperFormat, CustomSheetsInMillimetres) {
    FloatRect sheet, frame;
    // The oversize sheet is (500 + 40) * 4 = 2160 wide, and the margins of 80 on both sides leave
    // a frame of the full 500 mm, 2000 units.
    PaperGetCustomFrame(sheet, frame, 500, 300, kPaperCustom | kPaperOversize);
    ExpectRect(sheet, 0, 0, 2160, 1360, "oversize adds 40 mm each way");
    ExpectRect(frame, 80, 80, 2000, 1200, "frame 20 mm inside the sheet");
    // Without the oversize flag the given size is the sheet itself, so the same margins are taken
    // out of it: 2000 - 160 = 1840.
    PaperGetCustomFrame(sheet, frame, 500, 300, kPaperCustom);
    ExpectRect(sheet, 0, 0, 2000, 1200, "plain custom sheet");
    ExpectRect(frame, 80, 80, 1840, 1040, "plain custom frame");
}

TEST(PaperFormat, SheetsLaidOutInPoints) {
    struct Case {
        const char* what;
        uint16_t format;
        float w, h, fw, fh;
    } cases[] = {
        {"A4 at 90 units per inch", kPaperA4, 744, 1052, 680, 980},
        {"A3", kPaperA3, 1052, 1488, 980, 1420},
        {"A0 landscape", kPaperA0 | kPaperLandscape, 4200, 2980, 4080, 2840},
    };
    for (const Case& c : cases) {
        FloatRect sheet, frame;
        // With 72 points to the inch, a scale of 1.25 gives 90 units per inch.
        PaperGetFramePt(sheet, frame, c.format, 1.25f);
        ExpectRect(sheet, 0, 0, c.w, c.h, c.what);
        // The margins are not listed in the table, because the frame is centred: for A4 they are
        // (744 - 680) / 2 = 32 and (1052 - 980) / 2 = 36.
        ExpectRect(frame, (c.w - c.fw) / 2, (c.h - c.fh) / 2, c.fw, c.fh, c.what);
    }
    FloatRect sheet, frame;
    PaperGetFramePt(sheet, frame, kPaperA4, 1.0f);
    // A4 is 842 points high, exactly between 840 and 844. That is 210.5 steps of 4, and the tie
    // goes to the even 210, hence 840.
    ExpectRect(sheet, 0, 0, 596, 840, "scale 1 keeps points, rounded to multiples of 4 with ties to even");
}

TEST(PaperFormat, ClassifyMeasuredSizes) {
    struct Case {
        float w, h;
        // The result is a sum: 0 to 4 for A4 to A0 or 7 for custom, plus 8 for landscape and plus
        // 16 for oversize. So 20 is A0 oversize, and a sheet counts as landscape when its width is
        // the longer side.
        uint16_t format;
        const char* what;
    } cases[] = {
        {210, 297, 0, "A4 portrait"},
        {297, 210, 8, "A4 landscape"},
        {225, 312, 1, "the short side is not below 225: A3"},
        {211, 300, 16, "A4 oversize"},
        {297, 420, 1, "A3"},
        {300, 430, 17, "A3 oversize"},
        {594, 420, 2 + 8, "A2 landscape"},
        {594, 841, 3, "A1"},
        {841, 1189, 4, "A0"},
        {850, 1200, 20, "A0 oversize"},
        {1000, 1300, 7, "custom"},
        {1300, 800, 7 + 8, "custom landscape by its long side"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaperClassify(c.w, c.h), c.format) << c.what;
}

// Checks the first path cell and then the zero point derived from it. The cells are square, so one
// width serves for both directions.
TEST(PaperFormat, PathColumns) {
    struct Case {
        const char* what;
        uint16_t format;
        int32_t columns;
        float x, y, w;
        // A coordinate of the first cell that lies before the frame moves on by one column width,
        // once. For A4 portrait 0 becomes 80 and 34 becomes 114; with 8 columns on A3 landscape
        // -160 becomes 40, while 94 is already inside and stays.
        FloatPoint zero;
    } cases[] = {
        {"A4 portrait: ten 20 mm columns ending at the frame", kPaperA4, 10, 0, 34, 80, {80, 114}},
        {"A3 landscape with 8 columns numbered from 1", kPaperA3 | kPaperLandscape, 8, -160, 94, 200, {40, 94}},
        {"A3 landscape with 10 columns", kPaperA3 | kPaperLandscape, 10, 40, 34, 160, {40, 194}},
        {"fewer than 8 columns count as 8", kPaperA3 | kPaperLandscape, 3, -160, 94, 200, {40, 94}},
        {"A4 landscape: frame below 300 mm", kPaperA4 | kPaperLandscape, 10, -6, 0, 120, {114, 120}},
        {"too many columns stay one grid step wide", kPaperA3 | kPaperLandscape, 100, -1160, 14, 40, {-1120, 54}},
    };
    for (const Case& c : cases) {
        FloatRect sheet, frame;
        PaperGetFrame(sheet, frame, c.format);
        // The columns are laid out from the right edge of the frame. For A4 portrait that edge is
        // 40 + 760 = 800, and ten columns of 80 reach back to 0.
        FloatRect pfad = PaperPathColumns(c.format, sheet, frame, c.columns);
        ExpectRect(pfad, c.x, c.y, c.w, c.w, c.what);
        FloatPoint zero = PaperZeroFromPathColumns(pfad, frame);
        EXPECT_FLOAT_EQ(zero.x, c.zero.x) << c.what;
        EXPECT_FLOAT_EQ(zero.y, c.zero.y) << c.what;
    }
}

TEST(Units, EachUnitAtOneToOne) {
    struct Case {
        int32_t unit;
        const char* name;
        // The step is the length of one ruler step in the unit itself, while stepUnits is the same
        // length on the sheet. At 1:1 in millimetres 10 mm are 40 quarter millimetres.
        float step, factor;
        uint16_t subdivisions, decimals;
        const char* numberTemplate;
    } cases[] = {
        {kUnitPoints, "pt", 40, 100, 8, 2, "####0.00"},     {kUnitMillimetres, "mm", 10, 25, 10, 2, "####0.00"},
        {kUnitCentimetres, "cm", 1, 25, 10, 3, "###0.000"}, {kUnitDecimetres, "dm", 0.1f, 25, 10, 4, "##0.0000"},
        {kUnitMetres, "m", 0.01f, 25, 10, 5, "#0.00000"},
    };
    for (const Case& c : cases) {
        UnitRecord u{};
        UnitInit(u, c.unit, 1.0f);
        EXPECT_EQ(UnitFieldText(u.name), c.name);
        EXPECT_EQ(UnitFieldText(u.scaleText), "1:1") << c.name;
        // The template shows as many places after the point as the decimals field says, and each
        // one is eight characters long in total.
        EXPECT_EQ(UnitFieldText(u.numberTemplate), c.numberTemplate) << c.name;
        EXPECT_FLOAT_EQ(u.step, c.step) << c.name;
        EXPECT_FLOAT_EQ(u.stepUnits, 40) << c.name;
        EXPECT_NEAR(u.factor, c.factor, 1e-3) << c.name;
        EXPECT_EQ(u.subdivisions, c.subdivisions) << c.name;
        EXPECT_EQ(u.decimals, c.decimals) << c.name;
    }
}

// A reduction enlarges the step and keeps its length on the sheet: at 1:2 the 40 units stand for
// 20 mm. An enlargement such as 5:1 keeps 10 mm and stretches the step to 200 units.
TEST(Units, DrawingScales) {
    struct Case {
        const char* what;
        int32_t unit;
        float scale;
        const char* text;
        // Odd reductions change both values. At 0.3 a step of 20 mm is 6 mm on paper, which is 24
        // units; at 0.75 a step of 10 mm is 7.5 mm, or 30 units.
        float step, stepUnits, factor, scaleStored;
        // The decimals follow the scale: 1:100 takes two places off, from 2 to 0 for millimetres
        // and from 5 to 3 for metres, while 5:1 adds one.
        uint16_t decimals;
    } cases[] = {
        {"mm at 1:2", kUnitMillimetres, 0.5f, "1:2", 20, 40, 50, 0.5f, 2},
        {"mm at 5:1", kUnitMillimetres, 5, "5:1", 10, 200, 50, 5, 3},
        {"mm at 2:1", kUnitMillimetres, 2, "2:1", 10, 80, 12.5f, 2, 2},
        {"mm at 10:1", kUnitMillimetres, 10, "10:1", 10, 400, 25, 10, 3},
        {"mm at 1:100", kUnitMillimetres, 0.01f, "1:100", 1000, 40, 25, 0.01f, 0},
        {"m at 1:100", kUnitMetres, 0.01f, "1:100", 1, 40, 25, 0.01f, 3},
        {"cm at 1:20", kUnitCentimetres, 0.05f, "1:20", 20, 40, 50, 0.05f, 2},
        {"cm at 1:5", kUnitCentimetres, 0.2f, "1:5", 5, 40, 12.5f, 0.2f, 2},
        {"scale 0 is 1:1", kUnitMillimetres, 0, "1:1", 10, 40, 25, 1, 2},
        {"pt ignores the scale", kUnitPoints, 0.5f, "1:1", 40, 40, 100, 1, 2},
        {"odd scale 0.3", kUnitMillimetres, 0.3f, "0.300", 20, 24, 83.333f, 0.3f, 2},
        {"odd scale 0.75", kUnitMillimetres, 0.75f, "0.750", 10, 30, 33.333f, 0.75f, 2},
        {"odd scale 0.03", kUnitMillimetres, 0.03f, "0.030", 200, 24, 83.333f, 0.03f, 1},
        {"odd scale 3 shows one more decimal", kUnitMillimetres, 3, "3.000", 10, 40, 83.333f, 3, 3},
        {"odd scale 1.5 changes nothing else", kUnitMillimetres, 1.5f, "1.500", 10, 40, 16.667f, 1.5f, 2},
        {"a huge scale is cut to seven characters", kUnitMillimetres, 123456.0f, "123456.", 10, 40, 0.002f, 123456, 3},
        {"a negative scale counts as 1:1", kUnitMillimetres, -2, "1:1", 10, 40, 25, 1, 2},
    };
    for (const Case& c : cases) {
        UnitRecord u{};
        UnitInit(u, c.unit, c.scale);
        EXPECT_EQ(UnitFieldText(u.scaleText), c.text) << c.what;
        EXPECT_NEAR(u.step, c.step, 1e-4) << c.what;
        EXPECT_NEAR(u.stepUnits, c.stepUnits, 1e-3) << c.what;
        EXPECT_NEAR(u.factor, c.factor, 1e-3) << c.what;
        // The stored scale can differ from the one passed in: 0, a negative value and any scale
        // given with points are all kept as 1.
        EXPECT_FLOAT_EQ(u.scale, c.scaleStored) << c.what;
        EXPECT_EQ(u.decimals, c.decimals) << c.what;
    }
}

TEST(PrintSettings, ResetFollowsTheOrientation) {
    GraphicPrint* portrait = GraphicPrintNew(kPaperA3);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->orientation, kPrintPortrait);
    EXPECT_EQ(portrait->adjPaper.bottom, 824);
    EXPECT_EQ(portrait->adjPage.right, 559);
    EXPECT_EQ(portrait->scale, 100.0);
    EXPECT_EQ(portrait->lastPage, -1);
    EXPECT_EQ(portrait->copies, 1u);
    // The reset works in place on the same settings, so values left from portrait would show up in
    // the checks below.
    GraphicPrintReset(*portrait, kPaperA3 | kPaperLandscape);
    EXPECT_EQ(portrait->orientation, kPrintLandscape);
    // Turning the sheet swaps its sides: 824 was the bottom edge in portrait and is the right edge
    // now.
    EXPECT_EQ(portrait->adjPaper.bottom, 577);
    EXPECT_EQ(portrait->adjPaper.right, 824);
    EXPECT_EQ(portrait->adjPage.bottom, 559);
    EXPECT_EQ(portrait->orgPaper.bottom, 824) << "the page-setup rects keep portrait";
    GraphicPrintDispose(portrait);
}

// The table is global and changed by this test, so it is set up afresh at the start and again at
// the end to keep tests independent of their order.
TEST(HatchPatterns, TableLookupAndAdding) {
    PatternTableInit();
    uint8_t e[8];
    // A valid index is returned as given and its eight bytes are copied out. An index beyond the
    // table, such as 32, comes back as 0.
    EXPECT_EQ(PatternGet(e, 13), 13);
    const uint8_t hsdf[8] = {2, 32, 24, 8, 2, 16, 8, 8};
    EXPECT_EQ(std::memcmp(e, hsdf, 8), 0);
    EXPECT_EQ(PatternGet(e, 0), 0);
    EXPECT_EQ(PatternGet(e, 32), 0);

    EXPECT_EQ(PatternAdd(hsdf, gPatternTable.count), 0x1000 + 13) << "an existing pattern is found";
    EXPECT_EQ(gPatternTable.count, 17) << "and nothing is added";
    const uint8_t mine[8] = {1, 12, 4, 4, 0, 0, 0, 0};
    // The table starts with 17 entries, 0 to 16, so the first new pattern gets index 17. The
    // result is that index plus 0x1000.
    EXPECT_EQ(PatternAdd(mine, gPatternTable.count), 0x1000 + 17);
    // Adding the same bytes again must find the entry just made and not use up another one.
    EXPECT_EQ(PatternAdd(mine, gPatternTable.count), 0x1000 + 17);
    for (int i = 0; i < 40; ++i) {
        // The second byte runs from 100 to 139, so the 40 patterns all differ and none can be
        // answered with an existing entry. They are more than the table has room for.
        uint8_t other[8] = {0, uint8_t(100 + i), 0, 0, 0, 0, 0, 0};
        PatternAdd(other, gPatternTable.count);
    }
    EXPECT_EQ(gPatternTable.count, kPatternEntries);
    const uint8_t late[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(PatternAdd(late, gPatternTable.count), 0x1000) << "a full table names no pattern";

    // The return value is the index after the one set, so a caller can fill entries in a row.
    EXPECT_EQ(PatternSet(20, 0x01020304, 0x05060708), 21);
    PatternGet(e, 20);
    const uint8_t set[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(e, set, 8), 0) << "words are stored with their high byte first";
    // The index still moves on to 33 although nothing is stored, so a row of calls that runs past
    // the end keeps counting.
    EXPECT_EQ(PatternSet(32, 1, 1), 33) << "an entry beyond the table is not written";
    EXPECT_EQ(PatternSet(-1, 1, 1), 0);
    PatternTableInit();
}

// Scalable hatches are numbered 1 to 16 and fixed ones 9 to 32. The rows with an empty name test
// the numbers just outside each range.
TEST(HatchPatterns, Names) {
    struct Case {
        int32_t k;
        const char* name;
    } scalable[] = {{1, "HLh"}, {5, "HLx"}, {13, "HSDf"}, {16, "HLbb"}, {0, ""}, {17, ""}};
    for (const Case& c : scalable) {
        EXPECT_EQ(ShortStringToStd(HatchNameForIndex(c.k)), c.name) << c.k;
        // The way back from name to index is tried only for real names. An empty name gives 0,
        // which would not match row 17.
        if (*c.name) {
            EXPECT_EQ(HatchIndexForName(ShortStringFrom(c.name)), c.k);
        }
    }
    EXPECT_EQ(HatchIndexForName(ShortStringFrom("hlbb")), 0) << "names compare exactly";
    // This 17-character name begins with a valid one. A comparison that stopped early or cut the
    // text would wrongly find it.
    EXPECT_EQ(HatchIndexForName(ShortStringFrom("HLbbHLbbHLbbHLbbX")), 0);
    EXPECT_EQ(HatchIndexForName(ShortStringFrom("")), 0);

    // The same table type is used again, but these numbers belong to the fixed hatches: 9 is HLh_8
    // here, while the scalable names start at 1.
    Case fixed[] = {{9, "HLh_8"}, {20, "HLx_4"}, {29, "HLhf_4"}, {32, "HDs_8"}, {8, ""}, {33, ""}};
    for (const Case& c : fixed)
        EXPECT_EQ(ShortStringToStd(HatchNameForFixedIndex(c.k)), c.name) << c.k;
}

TEST(PageGeometry, DrawingRecordSheetsAndPathColumns) {
    GraphicRecord g{};
    GraphicSetFormatRects(&g, 0, 0, kPaperA3 | kPaperLandscape);
    // Four units to the millimetre times 25.4 mm to the inch gives 101.6 units per inch.
    EXPECT_FLOAT_EQ(g.res, 101.6f);
    ExpectRect(g.page, 0, 0, 1680, 1188, "A3 landscape sheet");
    ExpectRect(g.draw, 40, 39, 1600, 1110, "A3 landscape frame");
    // Needs the page and frame set by the call before it, since the columns are placed against
    // them. It also sets the zero point checked below.
    GraphicSetPfad(&g, 8);
    ExpectRect(g.pfad, -160, 94, 200, 200, "columns numbered from 1");
    EXPECT_EQ(g.null.x, 40);
    EXPECT_EQ(g.null.y, 94);

    // The width and height in millimetres count only for the custom format; the standard format
    // above was set with 0 and 0.
    GraphicSetFormatRects(&g, 500, 300, kPaperCustom | kPaperOversize);
    ExpectRect(g.page, 0, 0, 2160, 1360, "custom oversize sheet");
    ExpectRect(g.draw, 80, 80, 2000, 1200, "custom oversize frame");
    EXPECT_EQ(g.pageFormat, kPaperCustom | kPaperOversize);

    // Switching to points replaces the resolution as well as the rectangles, so lengths worked out
    // with the old 101.6 no longer hold.
    GraphicSetFormatRectsPt(&g, kPaperA4);
    EXPECT_FLOAT_EQ(g.res, 90);
    ExpectRect(g.page, 0, 0, 744, 1052, "A4 in points");

    // A canvas is centred on the origin. The frame reaches 100 and 50 to each side, and the margin
    // of 20 widens the sheet to 2 * 120 = 240 by 2 * 70 = 140.
    GraphicSetCanvasRects(&g, 100, 50, 20);
    ExpectRect(g.page, -120, -70, 240, 140, "canvas sheet");
    ExpectRect(g.draw, -100, -50, 200, 100, "canvas frame");
    ExpectRect(g.pfad, 0, 0, 40, 40, "canvas cells");
}

TEST(PageGeometry, UnitRecordOfADrawingRecord) {
    GraphicRecord g{};
    ShortString text;
    GraphicGetUnitName(&g, text);
    EXPECT_EQ(ShortStringToStd(text), "pt") << "no unit record";
    GraphicGetScaleText(&g, text);
    EXPECT_EQ(ShortStringToStd(text), "1:1");
    EXPECT_EQ(GraphicGetScale(&g), 1.0f);
    // The menu item follows the unit field of the drawing record even while it has no unit record.
    g.unit = kUnitCentimetres;
    EXPECT_EQ(GraphicUnitMenuItem(&g), 3);
    EXPECT_EQ(GraphicGetUnit(nullptr), 0);

    g.unit = kUnitMillimetres;
    g.scale = 0.5f;
    // Builds the unit record from the unit and scale fields, so both have to be set first.
    GraphicCreateUnit(&g);
    ASSERT_NE(g.unitRecord, nullptr);
    GraphicGetScaleText(&g, text);
    EXPECT_EQ(ShortStringToStd(text), "1:2");
    EXPECT_EQ(GraphicGetScale(&g), 0.5f);
    EXPECT_EQ(GraphicUnitMenuItem(&g), 2);
    g.unit = kUnitMetres;
    g.scale = 1;
    // Changing the fields alone does not touch the existing unit record; this call brings it into
    // line with them.
    GraphicRefreshUnit(&g);
    GraphicGetUnitName(&g, text);
    EXPECT_EQ(ShortStringToStd(text), "m");
    EXPECT_EQ(GraphicUnitMenuItem(&g), 5);
    EXPECT_NEAR(g.unitRecord->factor, 25, 1e-3) << "refreshing starts from the unit again, not from the old scale";
    GraphicDisposeUnit(&g);
    // The pointer must be cleared along with the record, since null is what the getters take as
    // having no unit record.
    EXPECT_EQ(g.unitRecord, nullptr);

    g.pageFormat = kPaperA2 | kPaperLandscape;
    GraphicResetPrint(&g); // no print settings: nothing to do
    // The settings are made for portrait A2 although the page is landscape, so the reset has to
    // take the orientation from the page format.
    g.print = GraphicPrintNew(kPaperA2);
    GraphicResetPrint(&g);
    EXPECT_EQ(g.print->orientation, kPrintLandscape);
    GraphicDisposePrint(&g);
    EXPECT_EQ(g.print, nullptr);
}

TEST(PageGeometry, SettingUnitAndScaleRebuildsTheUnitRecord) {
    // The preferences are global. They are saved here and put back at the end so that the unit
    // chosen in this test does not reach others.
    PrfRecord savedPrefs = prf;
    GraphicRecord g{};
    g.kind = kGraphicPage;
    g.unit = kUnitMillimetres;
    g.scale = 1;
    GraphicCreateUnit(&g);
    // Starts from a value that differs from the units set below, so that a write to the preference
    // can be seen.
    prf.PrfUnit = 0;

    GraphicSetUnit(&g, kUnitMillimetres);
    EXPECT_EQ(g.modifyDate, 0u) << "the same unit changes nothing";
    EXPECT_EQ(prf.PrfUnit, kUnitMillimetres) << "but a page view still keeps it as the default of new pages";

    GraphicSetUnit(&g, kUnitCentimetres);
    EXPECT_NE(g.modifyDate, 0u) << "a new unit marks the record modified";
    ShortString name;
    GraphicGetUnitName(&g, name);
    EXPECT_EQ(ShortStringToStd(name), "cm");
    EXPECT_EQ(prf.PrfUnit, kUnitCentimetres);

    // Cleared before each further call, so a date other than 0 can only come from that call.
    g.modifyDate = 0;
    GraphicSetScale(&g, 0.5f);
    EXPECT_NE(g.modifyDate, 0u);
    ShortString text;
    GraphicGetScaleText(&g, text);
    EXPECT_EQ(ShortStringToStd(text), "1:2");
    // At 1:1 the step is 1 cm and 1:2 makes it 2. Applying the scale on top of an already scaled
    // record would give 4.
    EXPECT_FLOAT_EQ(g.unitRecord->step, 2) << "cm at 1:2: the step doubles once, not twice";
    g.modifyDate = 0;
    GraphicSetScale(&g, 0.5f);
    // Setting the scale it already has must not mark the drawing as modified.
    EXPECT_EQ(g.modifyDate, 0u);

    // The canvas starts with no unit record, which also tests that setting a unit copes with a
    // null pointer.
    GraphicRecord canvas{};
    canvas.kind = kGraphicCanvas;
    prf.PrfUnit = 3;
    GraphicSetUnit(&canvas, kUnitMillimetres);
    EXPECT_EQ(prf.PrfUnit, 3) << "a canvas leaves the default of new pages";
    EXPECT_NE(canvas.unitRecord, nullptr) << "refreshing makes the missing unit record";
    GraphicDisposeUnit(&canvas);
    GraphicDisposeUnit(&g);
    prf = savedPrefs;
}
