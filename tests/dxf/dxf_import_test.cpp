// DXF import frame: sections, header placement, tolerant header reading, failures with their status, removal of
// what lies outside the sheet, and a rendering of an imported page.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/preferences_record.h"
#include "core/system_helpers.h"
#include "dxf/dxf_import.h"
#include "dxf_testutil.h"
#include "support/temp_folder.h"

namespace {

// Builds small DXF texts from group pairs, imports them into a fresh page and checks the status,
// the objects made and where they lie. Header, Line and Entities return pieces to be joined in
// file order, with Entities last because it ends the file. A PageHolder owns the page and disposes
// of it at the end of its scope, also when an ASSERT leaves the test early. Drawing y grows upward
// and page y downward, so the checks on positions turn the axis over. A few tests skip the full
// import and call the pre-scan or the unit scaling directly.
struct PageHolder {
    GraphicRecord* g = DXFTestNewPage();
    ~PageHolder() { GraphicDispose(g); }
};

// Returns a complete HEADER section, so further sections can follow directly. The extents are
// written as given, without a check, and the numbers get six decimals: 100 becomes "100.000000".
// Unit code 4 is millimetres.
std::string Header(double minX, double minY, double maxX, double maxY, int units = 4) {
    return DXFGroups({{0, "SECTION"},
                      {2, "HEADER"},
                      {9, "$ACADVER"},
                      {1, "AC1015"},
                      {9, "$INSUNITS"},
                      {70, std::to_string(units)},
                      {9, "$EXTMIN"},
                      {10, std::to_string(minX)},
                      {20, std::to_string(minY)},
                      {9, "$EXTMAX"},
                      {10, std::to_string(maxX)},
                      {20, std::to_string(maxY)},
                      {0, "ENDSEC"}});
}

// Gives one LINE entity with no section around it. It has to go through Entities, or between
// hand-written section groups, before it can be imported. Groups 10 and 20 are the start, 11 and
// 21 the end.
std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "0") {
    return DXFGroups({{0, "LINE"},
                      {8, layer},
                      {10, std::to_string(x1)},
                      {20, std::to_string(y1)},
                      {11, std::to_string(x2)},
                      {21, std::to_string(y2)}});
}

// Adds the end of the section and of the file after the body, so nothing may be appended to the
// result. The body has to consist of whole group pairs, or the ENDSEC after it would be read as a
// value.
std::string Entities(const std::string& body) {
    return DXFGroups({{0, "SECTION"}, {2, "ENTITIES"}}) + body + DXFGroups({{0, "ENDSEC"}, {0, "EOF"}});
}

// The first point of the page's only line object.
FloatPoint FirstLinePoint(GraphicRecord* g) {
    // The object index counts from 1, so the last valid number is the count itself.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // Other kinds are passed over, so a circle or block ahead of the line does no harm.
        if (!e || ObjStatusKind(e->status) != kKindLine) continue;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (item) return ItemPointAt(item, 0);
    }
    // No line was found. The pair looks like an ordinary point, so a test that merely compares two
    // results cannot tell a miss from a hit.
    return FloatPoint{-1, -1};
}

TEST(DXFImportFrame, LineEndsOfEveryKindImportAlike) {
    std::vector<int32_t> objects;
    std::vector<float> firstX;
    for (const char* end : {"\n", "\r\n", "\r"}) {
        // The first character singles out LF; for the other two the second one decides, '\n' in
        // CRLF and the closing zero in CR.
        SCOPED_TRACE(end[0] == '\n' ? "LF" : end[1] ? "CRLF" : "CR");
        std::string text =
            DXFGroups({{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "0"},      {20, "0"},       {9, "$EXTMAX"},
                       {10, "100"},    {20, "50"},    {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
                       {10, "0"},      {20, "0"},     {11, "100"},    {21, "50"},     {0, "CIRCLE"},   {10, "50"},
                       {20, "25"},     {40, "10"},    {0, "ENDSEC"},  {0, "EOF"}},
                      end);
        // A new page for each line end, so that the counts do not add up over the rounds.
        PageHolder page;
        ASSERT_EQ(DXFTestImport(text, page.g), kStatusOK);
        objects.push_back(ObjIndexCount(page.g));
        firstX.push_back(FirstLinePoint(page.g).x);
    }
    // One LINE and one CIRCLE per text, whichever line end was used.
    EXPECT_EQ(objects, (std::vector<int32_t>{2, 2, 2}));
    // Equal positions show that the header's numbers were read alike too, since the extents decide
    // where the line lands.
    EXPECT_EQ(firstX[0], firstX[1]);
    EXPECT_EQ(firstX[0], firstX[2]);
}

TEST(DXFImportFrame, FailuresReturnTheirStatusAndLeaveThePageAlone) {
    struct Case {
        const char* what;
        std::string text;
        OSStatusCode status;
    };
    // The cases differ in how far reading gets. "hello" and "world" are proper lines but open no
    // section; the third text has the right words but no line end to split them at; the fourth is
    // well formed, yet its box runs from (5, 5) to (5, 5) and there are no entities to measure
    // instead.
    const Case cases[] = {
        {"text without a section", "hello\nworld\n", kDXFStatusNoSection},
        {"empty file", "", kDXFStatusNoLineEnd},
        {"no line end at all", "0 SECTION 2 HEADER", kDXFStatusNoLineEnd},
        {"header without usable extents and no entities",
         DXFGroups({{0, "SECTION"},
                    {2, "HEADER"},
                    {9, "$EXTMIN"},
                    {10, "5"},
                    {20, "5"},
                    {9, "$EXTMAX"},
                    {10, "5"},
                    {20, "5"},
                    {0, "ENDSEC"},
                    {0, "EOF"}}),
         kDXFStatusNoExtents},
        {"file ending inside the blocks section", DXFGroups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}}), 6},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PageHolder page;
        EXPECT_EQ(DXFTestImport(test.text, page.g), test.status);
        // The page was new in this round, so a count of 0 means that the failed import left
        // nothing behind.
        EXPECT_EQ(ObjIndexCount(page.g), 0);
    }
}

// The third LINE breaks off after the group code 10, before its value. Unlike an end inside
// BLOCKS, which is a failure in the test above, this still counts as a successful import.
TEST(DXFImportFrame, AFileEndingInsideTheEntitiesKeepsWhatWasRead) {
    // The objects read so far stay, and nothing is removed as outside the sheet (the clean-up does not run).
    std::string text = Header(0, 0, 100, 50) + DXFGroups({{0, "SECTION"}, {2, "ENTITIES"}}) + Line(0, 0, 10, 10) +
                       Line(0, 0, 100000, 100000) + DXFGroups({{0, "LINE"}}) + " 10\n";
    PageHolder page;
    EXPECT_EQ(DXFTestImport(text, page.g), kStatusOK);
    // The two whole lines, including the one that runs to (100000, 100000); the broken third makes
    // no object.
    EXPECT_EQ(DXFTestCountKind(page.g, kKindLine), 2);
}

// Two ENDSEC groups follow the one SECTION. The first must not end the header, because the extents
// and the units come after it; the second does.
TEST(DXFImportFrame, OldWritersEndSecInsideTheHeaderIsReadPast) {
    // An old writer closes the header right after $HANDSEED and goes on with the extents; they still count.
    std::string text = DXFGroups({{0, "SECTION"},
                                  {2, "HEADER"},
                                  {9, "$ACADVER"},
                                  {1, "AC1015"},
                                  {9, "$HANDSEED"},
                                  {5, "FFFF"},
                                  {0, "ENDSEC"},
                                  {9, "$EXTMIN"},
                                  {10, "0"},
                                  {20, "0"},
                                  {9, "$EXTMAX"},
                                  {10, "200"},
                                  {20, "100"},
                                  {9, "$INSUNITS"},
                                  {70, "4"},
                                  {0, "ENDSEC"}}) +
                       Entities(Line(0, 0, 200, 100) + Line(0, 100, 200, 0));
    PageHolder page;
    std::vector<DXFEntityCount> counts;
    ASSERT_EQ(DXFTestImport(text, page.g, 0, 0, &counts), kStatusOK);
    EXPECT_EQ(DXFTestCountKind(page.g, kKindLine), 2);
    // The header's extents placed the drawing: the first line starts at the drawing frame's bottom-left part.
    FloatPoint p = FirstLinePoint(page.g);
    EXPECT_GE(p.x, page.g->draw.x - 0.5f);
    // The line starts at (0, 0), the lowest point of the drawing. On the page that is the largest
    // y, so it is held against the lower edge of the frame, with half a unit to spare.
    EXPECT_LE(p.y, page.g->draw.y + page.g->draw.h + 0.5f);
}

// The limits are 420 by 297, an A3 sheet in millimetres, and the extents keep 10 mm away from each
// edge: 400 by 277. That header alone makes the import choose the format, the scale and three
// options.
TEST(DXFImportFrame, ALimitsSheetOfTheProgramItselfSetsFormatScaleAndOptions) {
    std::string text = DXFGroups({{0, "SECTION"},
                                  {2, "HEADER"},
                                  {9, "$LIMMIN"},
                                  {10, "0"},
                                  {20, "0"},
                                  {9, "$LIMMAX"},
                                  {10, "420"},
                                  {20, "297"},
                                  {9, "$EXTMIN"},
                                  {10, "10"},
                                  {20, "10"},
                                  {9, "$EXTMAX"},
                                  {10, "410"},
                                  {20, "287"},
                                  {0, "ENDSEC"}}) +
                       Entities(Line(10, 10, 410, 287));
    PageHolder page;
    // Starts empty, so the options checked below can only have been set by the import.
    uint32_t options = 0;
    DXFTextFile file(text);
    ASSERT_EQ(DXFImportDescriptor(file.fd, page.g, options, "a3.dxf", 0), kStatusOK);
    EXPECT_EQ(page.g->pageFormat, 1 | 8); // A3 landscape
    // Masked to the three options in question, so the test does not depend on what else the import
    // sets.
    EXPECT_EQ(options & (DXFImportOptions::SheetMatch | DXFImportOptions::ObjectDefinition |
                         DXFImportOptions::ShowLineWeight),
              DXFImportOptions::SheetMatch | DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowLineWeight);
    // Scale 4 from the top-left of the drawing frame: (10, 287) lands on the frame's corner.
    FloatPoint p = FirstLinePoint(page.g);
    EXPECT_NEAR(p.x, page.g->draw.x, 0.01);
    // The first point is (10, 10), the lower left corner. It lies on the left edge of the frame
    // and 277 mm below the top of the extents, which is 4 * 277 = 1108 page units.
    EXPECT_NEAR(p.y, page.g->draw.y + 4 * (287 - 10), 0.01);
}

TEST(DXFImportFrame, AHeaderWithoutExtentsIsPrescanned) {
    // No $EXTMIN/$EXTMAX: the entities give the extents; the drawing fills the drawing frame on its tighter axis.
    std::string text = DXFGroups({{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "4"}, {0, "ENDSEC"}}) +
                       Entities(Line(-50, -50, 150, 50));
    PageHolder page;
    ASSERT_EQ(DXFTestImport(text, page.g), kStatusOK);
    ASSERT_EQ(DXFTestCountKind(page.g, kKindLine), 1);
    // The line runs from corner to corner of the extents, so the object's rectangle is the size of
    // the whole drawing, 200 by 100 before scaling.
    ObjectEntry* e = ObjIndexEntry(page.g, 1);
    float width = float(e->right - e->left), height = float(e->bottom - e->top);
    FloatRect frame = page.g->draw;
    // Which axis is the tighter one depends on the frame's shape, so one axis within 4 units of
    // the frame is enough. The message prints both sizes and the format for the case that neither
    // fits.
    EXPECT_TRUE(std::abs(width - frame.w) < 4 || std::abs(height - frame.h) < 4)
        << width << " x " << height << " in " << frame.w << " x " << frame.h << " format " << page.g->pageFormat;
}

// The line starting at (0.8, 0.8) comes first on purpose. No later point reaches that height, so
// the upper y of the box can come from the first point alone. Had it been taken as a minimum only,
// the top would never become 0.8.
TEST(DXFImportFrame, AnEmptyHeaderBoxIsPrescannedFromItsFirstPointOn) {
    // Writers mark "no extents" with an inverted box; the first point the pre-scan meets is a maximum as well as a
    // minimum on both axes.
    std::string text = DXFGroups({{0, "SECTION"},
                                  {2, "HEADER"},
                                  {9, "$EXTMIN"},
                                  {10, "1E+20"},
                                  {20, "1E+20"},
                                  {9, "$EXTMAX"},
                                  {10, "-1E+20"},
                                  {20, "-1E+20"},
                                  {0, "ENDSEC"}}) +
                       Entities(Line(0.8, 0.8, 0, 0) + Line(0, 0, 0.8, 0));
    PageHolder page;
    ASSERT_EQ(DXFTestImport(text, page.g), kStatusOK);
    EXPECT_EQ(DXFTestCountKind(page.g, kKindLine), 2);
}

// Two blocks for the pre-scan: B, a line from (5, 5) to (15, 10) around its base point (5, 5), so that it covers
// (0, 0) to (10, 5) from it; OUTER, B placed at (100, 0).
std::string PrescanBlocks() {
    // A whole BLOCKS section, to be put ahead of the entities. OUTER has its base point at (0, 0),
    // so the insert inside it moves B's box from (0, 0)-(10, 5) to (100, 0)-(110, 5).
    return DXFGroups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"},      {70, "0"},    {10, "5"},
                      {20, "5"},      {0, "LINE"},   {10, "5"},    {20, "5"},     {11, "15"},   {21, "10"},
                      {0, "ENDBLK"},  {0, "BLOCK"},  {2, "OUTER"}, {10, "0"},     {20, "0"},    {0, "INSERT"},
                      {2, "B"},       {10, "100"},   {20, "0"},    {0, "ENDBLK"}, {0, "ENDSEC"}});
}

// Calls the pre-scan directly and compares the box in drawing units, before any placement or
// scaling on a page could blur it.
TEST(DXFImportFrame, ThePrescanCoversTheBlocksThatInsertsPlace) {
    // Mirroring turns B's x range 0 to 10 into -10 to 0, so at x = 20 it covers 10 to 20. Doubling
    // in x gives 20 by 5, and the quarter turn after it makes that 5 to the left and 20 up: 15 to
    // 20 and 30 to 50. With columns 20 apart and rows 10 apart the far corner is 20 + 2 * 20 + 10
    // = 70 and 30 + 10 + 5 = 45.
    const struct {
        const char* what;
        // Groups left out take their defaults: the OUTER case has no 10 and 20 and is therefore
        // placed at (0, 0).
        std::vector<std::pair<int, std::string>> insert; // groups after "0 INSERT"
        // An insert of an unknown block still counts with its own point, so the last box has no
        // size: (7, 8) to (7, 8).
        float minX, minY, maxX, maxY;
    } cases[] = {
        {"placed as drawn", {{2, "B"}, {10, "20"}, {20, "30"}}, 20, 30, 30, 35},
        {"mirrored", {{2, "B"}, {10, "20"}, {20, "30"}, {41, "-1"}}, 10, 30, 20, 35},
        {"doubled and turned a quarter", {{2, "B"}, {10, "20"}, {20, "30"}, {41, "2"}, {50, "90"}}, 15, 30, 20, 50},
        {"three columns and two rows",
         {{2, "B"}, {10, "20"}, {20, "30"}, {70, "3"}, {71, "2"}, {44, "20"}, {45, "10"}},
         20,
         30,
         70,
         45},
        {"nested in another block", {{2, "OUTER"}}, 100, 0, 110, 5},
        {"of a block never defined", {{2, "NONE"}, {10, "7"}, {20, "8"}}, 7, 8, 7, 8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::string insert = DXFGroups({{0, "INSERT"}});
        for (const auto& [code, value] : k.insert)
            insert += DXFGroups({{code, value}});
        // There is no HEADER section here, so the box can only come from the blocks and entities.
        DXFTestContext t(PrescanBlocks() + Entities(insert));
        ASSERT_EQ(DXFPrescan(t.c), 0);
        EXPECT_NEAR(t.c.extMinX, k.minX, 1e-4);
        EXPECT_NEAR(t.c.extMinY, k.minY, 1e-4);
        EXPECT_NEAR(t.c.extMaxX, k.maxX, 1e-4);
        EXPECT_NEAR(t.c.extMaxY, k.maxY, 1e-4);
    }
}

TEST(DXFImportFrame, AnEmptyHeaderBoxWithOnlyAnInsertTakesTheBlocksExtents) {
    // Symbol libraries write a header box of no size and one mirrored INSERT: the drawing is the placed block, and
    // it fills the drawing frame on its tighter axis.
    std::string header = DXFGroups({{0, "SECTION"},
                                    {2, "HEADER"},
                                    {9, "$EXTMIN"},
                                    {10, "0"},
                                    {20, "0"},
                                    {9, "$EXTMAX"},
                                    {10, "0"},
                                    {20, "0"},
                                    {9, "$LIMMIN"},
                                    {10, "0"},
                                    {20, "0"},
                                    {9, "$LIMMAX"},
                                    {10, "420"},
                                    {20, "297"},
                                    {0, "ENDSEC"}});
    std::string text =
        header + PrescanBlocks() + Entities(DXFGroups({{0, "INSERT"}, {2, "B"}, {10, "20"}, {20, "0"}, {41, "-1"}}));
    PageHolder page;
    ASSERT_EQ(DXFTestImport(text, page.g), kStatusOK);
    // The placed block arrives as a single object, not as the line it contains.
    ASSERT_EQ(DXFTestCountKind(page.g, kKindPict), 1);
    ObjectEntry* e = ObjIndexEntry(page.g, 1);
    double width = e->right - e->left, height = e->bottom - e->top;
    FloatRect frame = page.g->draw;
    // Mirrored at (20, 0), the block covers x 10 to 20 and y 0 to 5. That is 10 by 5, and the
    // scaling has to keep the ratio of 2.
    EXPECT_NEAR(width / height, 2.0, 0.05);
    EXPECT_NEAR(width, frame.w, 4) << width << " x " << height << " in " << frame.w << " x " << frame.h;
    // The axis that does not fill the frame leaves room over, and the drawing has to sit in the
    // middle of it; hence both centres are compared.
    EXPECT_NEAR((e->left + e->right) / 2.0, frame.x + frame.w / 2, 2);
    EXPECT_NEAR((e->top + e->bottom) / 2.0, frame.y + frame.h / 2, 2);
}

TEST(DXFImportFrame, TrueToScaleCentresTheDrawingAtFourUnitsPerMillimetre) {
    std::string text = Header(0, 0, 100, 50) + Entities(Line(0, 0, 100, 50));
    PageHolder page;
    ASSERT_EQ(DXFTestImport(text, page.g, DXFImportOptions::TrueToScale), kStatusOK);
    ObjectEntry* e = ObjIndexEntry(page.g, 1);
    ASSERT_NE(e, nullptr);
    // 100 mm at four units each. No fitting to the frame takes place here.
    EXPECT_NEAR(e->right - e->left, 400, 2);
    // The centre is that of the whole page, whereas a fitted drawing is centred in the drawing
    // frame.
    EXPECT_NEAR((e->right + e->left) / 2.0, page.g->page.w / 2, 2);
    EXPECT_NEAR((e->bottom + e->top) / 2.0, page.g->page.h / 2, 2);
}

// At four units per millimetre the second line starts (5000 - 50) * 4 = 19800 units to the right
// of the sheet's centre, because the header's box puts (50, 25) there.
TEST(DXFImportFrame, ObjectsOutsideTheSheetAreRemovedUnlessShiftIsHeld) {
    // The header's extents cover the first line only; true to scale, the far one lands beyond the sheet.
    std::string text = Header(0, 0, 100, 50) + Entities(Line(0, 0, 100, 50) + Line(5000, 5000, 5100, 5100));
    for (uint32_t keys : {0u, kKeyShift}) {
        PageHolder page;
        ASSERT_EQ(DXFTestImport(text, page.g, DXFImportOptions::TrueToScale, keys), kStatusOK);
        // Without Shift the far line goes and one is left; with Shift both stay.
        EXPECT_EQ(DXFTestCountKind(page.g, kKindLine), keys ? 2 : 1);
    }
}

// Runs once on the page as it was created and once with format 0 set beforehand; -1 stands for
// leaving the page as it is.
TEST(DXFImportFrame, AFileWithoutHeaderIsPlacedByItsEntities) {
    // Simple writers leave the header out: the entities give the extents, so the drawing lands on the sheet.
    for (int16_t format : {int16_t(-1), int16_t(0)}) {
        PageHolder page;
        if (format >= 0) GraphicSetFormatRects(page.g, 0, 0, uint16_t(format));
        ASSERT_EQ(DXFTestImport(Entities(Line(10, 10, 20, 20) + Line(10, 20, 20, 10)), page.g), kStatusOK);
        EXPECT_EQ(DXFTestCountKind(page.g, kKindLine), 2);
        ObjectEntry* e = ObjIndexEntry(page.g, 1);
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e->left, page.g->draw.x - 1);
        // The rectangle's bottom is its largest y, so this checks it against the lower edge of the
        // frame, with one unit allowed.
        EXPECT_LE(e->bottom, page.g->draw.y + page.g->draw.h + 1);
    }
}

TEST(DXFImportFrame, ObjectsAlreadyOnThePageAreLeftAlone) {
    PageHolder page;
    GraphicSetFormatRects(page.g, 0, 0, 0);
    ObjNewLine(page.g, -100, -100, -50, -50, 0); // outside the sheet, not made by the import
    std::string text = Header(0, 0, 100, 50) + Entities(Line(0, 0, 100, 50) + Line(5000, 5000, 5100, 5100));
    // Three lines are involved: the old one and a far one both lie off the sheet, and just the far
    // one may go. The clean-up therefore has to know which objects this import added; the position
    // alone would take the old line as well.
    ASSERT_EQ(DXFTestImport(text, page.g, DXFImportOptions::TrueToScale), kStatusOK);
    EXPECT_EQ(DXFTestCountKind(page.g, kKindLine), 2); // the old one and the imported one on the sheet
}

TEST(DXFImportFrame, DialogCancelAddsNothingAndReturnsTheSilentStatus) {
    // Returning 0 is the dialog's answer for Cancel; no window is needed for it.
    DXFSetImportDialog([](DXFImportContext&) { return int32_t(0); });
    PageHolder page;
    OSStatusCode status = DXFTestImport(Header(0, 0, 100, 50) + Entities(Line(0, 0, 100, 50)), page.g);
    // The hook is bound to neither page nor context. Left in place, it would cancel later imports
    // as well.
    DXFSetImportDialog(nullptr);
    EXPECT_EQ(status, kStatusCancel);
    EXPECT_EQ(ObjIndexCount(page.g), 0);
}

TEST(DXFImportFrame, TheDialogMaySwitchOptionsBeforeThePlacement) {
    // The hook gets the context the import goes on working with. A bit set here is therefore seen
    // by the placement, provided the dialog is asked first.
    DXFSetImportDialog([](DXFImportContext& c) {
        c.options |= DXFImportOptions::TrueToScale;
        return int32_t(1);
    });
    PageHolder page;
    uint32_t options = 0;
    DXFTextFile file(Header(0, 0, 100, 50) + Entities(Line(0, 0, 100, 50)));
    OSStatusCode status = DXFImportDescriptor(file.fd, page.g, options, "x.dxf", 0);
    DXFSetImportDialog(nullptr);
    EXPECT_EQ(status, kStatusOK);
    EXPECT_TRUE(options & DXFImportOptions::TrueToScale);
    // 400 units for 100 mm proves that the new option was used for the scale, not just handed back
    // in options.
    EXPECT_NEAR(ObjIndexEntry(page.g, 1)->right - ObjIndexEntry(page.g, 1)->left, 400, 2);
}

TEST(DXFImportFrame, TheUrlEntryKeepsOnlyTheDialogOptionsBetweenImports) {
    TempFolder temp;
    std::string path = temp / "drawing.dxf";
    // The plus signs bind before the <<, so the whole text is joined and then written. The stream
    // is a temporary that closes at the end of this statement, so the file is complete when the
    // import opens it.
    std::ofstream(path, std::ios::binary) << DXFGroups({{0, "SECTION"},
                                                        {2, "HEADER"},
                                                        {9, "$FILLMODE"},
                                                        {70, "1"},
                                                        {9, "$EXTMIN"},
                                                        {10, "0"},
                                                        {20, "0"},
                                                        {9, "$EXTMAX"},
                                                        {10, "10"},
                                                        {20, "10"},
                                                        {0, "ENDSEC"}}) +
                                                 Entities(Line(0, 0, 10, 10));
    PageHolder page;
    // The preferences are global; the value found here is put back at the end for the tests that
    // follow.
    uint32_t saved = prf.dxfOptions;
    prf.dxfOptions = DXFImportOptions::ShowLineWeight;
    EXPECT_EQ(DXFImportURL(path, page.g, kDXFInteractive), kStatusOK);
    // The header has $FILLMODE 1, and ShowFillings is the one bit that joins the saved options.
    // Bits that the import uses only for itself must not turn up here, or they would carry over
    // into the next file.
    EXPECT_EQ(prf.dxfOptions, DXFImportOptions::ShowLineWeight | DXFImportOptions::ShowFillings);
    EXPECT_EQ(DXFImportURL(temp / "missing.dxf", page.g, 0), kStatusCannotOpen);
    prf.dxfOptions = saved;
}

// Descriptor 0 is a file like any other: with standard input closed, the next file opened takes descriptor 0, and
// both file entries must import it rather than take it for a failed open.
TEST(DXFImportFrame, AFileOpenedAsDescriptorZeroIsImported) {
    TempFolder temp;
    // The temporary stream closes at the end of this line, before any descriptor is counted below.
    std::ofstream(temp / "drawing.dxf", std::ios::binary) << Header(0, 0, 100, 50) + Entities(Line(0, 0, 100, 50));
    struct Case {
        const char* entry;
        std::function<OSStatusCode(GraphicRecord*)> import;
    } cases[] = {
        {"DXFImportURL", [&](GraphicRecord* g) { return DXFImportURL(temp / "drawing.dxf", g, 0); }},
        {"DXFImportFolderFile",
         [&](GraphicRecord* g) {
             uint32_t options = 0;
             return DXFImportFolderFile(temp.Path(), ShortStringFrom("drawing.dxf"), g, options);
         }},
    };
    // The URL entry writes to these preferences, so they are kept and restored around the loop.
    uint32_t savedOptions = prf.dxfOptions;
    for (const Case& c : cases) {
        PageHolder page;
        // Standard input is put back after the import, also when it was closed before the test.
        int savedInput = dup(0);
        // A newly opened file gets the lowest free descriptor, so closing 0 makes the next open
        // return 0.
        close(0);
        // A trial open confirms this. It has to be closed again at once, or it would occupy 0
        // itself and the import would get a higher number.
        int probe = open("/dev/null", O_RDONLY);
        bool zeroIsNext = probe == 0;
        if (probe >= 0) close(probe);
        OSStatusCode status = c.import(page.g);
        // Fails with -1 on a closed descriptor. It has to run before the dup2 below, which opens 0
        // again and would hide the answer.
        bool zeroLeftOpen = fcntl(0, F_GETFD) != -1;
        // If standard input was closed from the start, dup gave -1 and there is nothing to put
        // back.
        if (savedInput >= 0) {
            dup2(savedInput, 0);
            close(savedInput);
        }
        // A failing ASSERT leaves the test at once, so it waits until standard input is back in
        // place.
        ASSERT_TRUE(zeroIsNext) << "descriptor 0 was not the next free one";
        EXPECT_EQ(status, kStatusOK) << c.entry;
        EXPECT_EQ(ObjIndexCount(page.g), 1) << c.entry;
        EXPECT_FALSE(zeroLeftOpen) << c.entry << " closes the file it opened";
    }
    prf.dxfOptions = savedOptions;
}

TEST(DXFImportFrame, UnitsReduceHugeDrawingsByPowersOfTen) {
    struct Case {
        double w, h;
        int units;
        double factor;
    };
    const Case cases[] = {
        {100, 50, 4, 1},     // millimetres stay
        {10, 5, 1, 25.4},    // inches
        {5000, 100, 6, 0.1}, // 5 km in metres: 5,000,000 mm, reduced to 500 mm (10,000 times less)
        {300, 100, 5, 1},    // 3 m in centimetres: 3000 mm, reduced to 300 mm
        {10, 10, 99, 1},     // unknown code
    };
    for (const Case& test : cases) {
        // The function shrinks the two sizes in place through references, so it gets copies of the
        // constant case values.
        double w = test.w, h = test.h;
        double factor = DXFUnitScale(w, h, test.units);
        // After scaling, the longer side is at most 2000 mm: 3000 becomes 300 after one division
        // by ten, and 5,000,000 becomes 500 after four.
        EXPECT_LE(std::max(w, h), 2000.0 + 1e-9);
        if (test.units == 6) {
            // The factor joins both steps, from metres to millimetres and then the reduction: 1000
            // / 10000 = 0.1. For centimetres the two cancel out, 10 / 10 = 1.
            EXPECT_NEAR(factor, 1000.0 / 10000, 1e-9);
        } else if (test.units == 5) {
            EXPECT_NEAR(factor, 1.0, 1e-9);
        } else {
            EXPECT_NEAR(factor, test.factor, 1e-9);
        }
    }
}

TEST(DXFImportFrame, ImportedPageRendersItsEntities) {
    // Every kind of geometry this import makes, on two layers with colours, line weights and a hatch.
    std::string tables = DXFGroups({{0, "SECTION"},
                                    {2, "TABLES"},
                                    {0, "TABLE"},
                                    {2, "LAYER"},
                                    {0, "LAYER"},
                                    {2, "Red"},
                                    {62, "1"},
                                    {370, "50"},
                                    {0, "LAYER"},
                                    {2, "Blue"},
                                    {62, "5"},
                                    {0, "ENDTAB"},
                                    {0, "ENDSEC"}});
    // Some shapes depend on a single group. The bulge of 1 after (60, 10) makes the side up to
    // (60, 40) a half circle. The SOLID repeats (105, 35) as its fourth corner and so becomes a
    // triangle. The ellipse runs from 0 to 6.283185307, a full turn, and its second axis is 0.4 of
    // the first. In the hatch each of the four corners has its own 42, with 0 for a straight side.
    std::string body = DXFGroups({// A frame of lines on the red layer.
                                  {0, "LINE"},
                                  {8, "Red"},
                                  {10, "0"},
                                  {20, "0"},
                                  {11, "200"},
                                  {21, "0"},
                                  {0, "LINE"},
                                  {8, "Red"},
                                  {10, "200"},
                                  {20, "0"},
                                  {11, "200"},
                                  {21, "100"},
                                  {0, "LINE"},
                                  {8, "Red"},
                                  {10, "200"},
                                  {20, "100"},
                                  {11, "0"},
                                  {21, "100"},
                                  {0, "LINE"},
                                  {8, "Red"},
                                  {10, "0"},
                                  {20, "100"},
                                  {11, "0"},
                                  {21, "0"},
                                  // A circle, a quarter arc in the upper right of its centre, a tilted ellipse.
                                  {0, "CIRCLE"},
                                  {8, "Blue"},
                                  {10, "30"},
                                  {20, "70"},
                                  {40, "15"},
                                  {0, "ARC"},
                                  {8, "Blue"},
                                  {10, "80"},
                                  {20, "60"},
                                  {40, "20"},
                                  {50, "0"},
                                  {51, "90"},
                                  {0, "ELLIPSE"},
                                  {10, "150"},
                                  {20, "82"},
                                  {11, "20"},
                                  {21, "8"},
                                  {40, "0.4"},
                                  {41, "0"},
                                  {42, "6.283185307"},
                                  // A closed light polyline with a bulged segment, a solid triangle, a spline.
                                  {0, "LWPOLYLINE"},
                                  {62, "3"},
                                  {90, "4"},
                                  {70, "1"},
                                  {10, "20"},
                                  {20, "10"},
                                  {10, "60"},
                                  {20, "10"},
                                  {42, "1"},
                                  {10, "60"},
                                  {20, "40"},
                                  {10, "20"},
                                  {20, "40"},
                                  {0, "SOLID"},
                                  {62, "6"},
                                  {10, "90"},
                                  {20, "10"},
                                  {11, "120"},
                                  {21, "10"},
                                  {12, "105"},
                                  {22, "35"},
                                  {13, "105"},
                                  {23, "35"},
                                  {0, "SPLINE"},
                                  {71, "3"},
                                  {10, "130"},
                                  {20, "10"},
                                  {10, "150"},
                                  {20, "40"},
                                  {10, "170"},
                                  {20, "0"},
                                  {10, "190"},
                                  {20, "30"},
                                  // A solid hatch: a square with a rounded corner.
                                  {0, "HATCH"},
                                  {8, "Blue"},
                                  {70, "1"},
                                  {91, "1"},
                                  {92, "2"},
                                  {72, "1"},
                                  {73, "1"},
                                  {93, "4"},
                                  {10, "150"},
                                  {20, "45"},
                                  {42, "0"},
                                  {10, "185"},
                                  {20, "45"},
                                  {42, "0.4"},
                                  {10, "185"},
                                  {20, "65"},
                                  {42, "0"},
                                  {10, "150"},
                                  {20, "65"},
                                  {42, "0"},
                                  {97, "0"},
                                  {75, "0"},
                                  {76, "1"},
                                  {98, "0"}});
    // The layer table comes before the entities that refer to Red and Blue by name. The header's
    // box, 200 by 100, is exactly the red frame.
    std::string text = Header(0, 0, 200, 100) + tables + Entities(body);
    PageHolder page;
    // Both options start switched on, so that the solid areas and the line weight of the Red layer
    // take part in the picture.
    ASSERT_EQ(DXFTestImport(text, page.g, DXFImportOptions::ShowFillings | DXFImportOptions::ShowLineWeight),
              kStatusOK);
    EXPECT_EQ(DXFTestCountKind(page.g, kKindLine), 4);
    // The full ellipse counts as an oval like the circle, while the ARC has a kind of its own. The
    // four counts add up to 11, one object for each entity in the body.
    EXPECT_EQ(DXFTestCountKind(page.g, kKindOval), 2);
    EXPECT_EQ(DXFTestCountKind(page.g, kKindArc), 1);
    EXPECT_EQ(DXFTestCountKind(page.g, kKindPoly), 4); // polyline, solid, spline, hatch
    EXPECT_GT(DXFTestRenderPNG(page.g, 0.5f, "dxf-import-page"), 1000);
}

} // namespace
