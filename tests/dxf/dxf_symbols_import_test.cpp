// A whole DXF drawing with a title block, a symbol with attributes, texts, a multi-line text and a dimension read
// into a page: what each becomes, the document strings the title block fills, and a rendering of the page.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/project.h"
#include "dxf/dxf_import.h"
#include "dxf_page_run_testutil.h"
#include "support/overrides.h"
#include "support/test_paths.h"

namespace {

// The drawing of tests/fixtures/dxf_texts_symbols.dxf (CR LF line ends), which also seeds the DXF fuzz target: a
// title block with its attributes, a contactor symbol with a designation, a note and a connection point whose
// reference point an XRECORD moves, the same contactor turned as a picture, a block nesting it in a 2 x 2 array,
// texts (one carrying an own page-field name), a multi-line text with formatting codes, and a linear, a radius and
// an angular dimension.
std::string Drawing() {
    std::ifstream in(std::string(TestFixturesDir()) + "/dxf_texts_symbols.dxf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reference point of the first connection field, and that of the symbol it belongs to.
void ConnectionAndOrigin(GraphicRecord* g, FloatPoint& pin, FloatPoint& origin) {
    auto refPoint = [&](ObjectEntry* e, uint16_t code) {
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            if (ItemCode(item) == code) return ItemPointAt(item, 0);
        return FloatPoint{-1, -1};
    };
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint32_t tag = e ? ObjBlockTag(g, e->offset) : 0;
        if (tag == FourCC("symb")) origin = refPoint(e, kItemSymRefPt);
        if (tag == FourCC("sAns")) {
            pin = refPoint(e, kItemAnsRefPt);
            return;
        }
    }
}

TEST(DXFSymbolImport, TitleBlockSymbolsTextsAndDimensionsComeInAndRender) {
    Override<ProjectRecord> project(pro, ProjectRecord{});
    pro.pages = 999;
    GraphicRecord* g = DXFTestNewPage();
    ASSERT_NE(g, nullptr);
    std::vector<DXFEntityCount> counts;
    ASSERT_EQ(
        DXFTestImport(Drawing(), g, DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowLineWeight, 0, &counts),
        kStatusOK);

    std::map<uint32_t, int> tags;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        if (ObjectEntry* e = ObjIndexEntry(g, i); e && !(e->status & kStatusDeleted)) ++tags[ObjBlockTag(g, e->offset)];
    // The title block (a symbol of no kind) is taken apart by the repair after the import; the contactor stays.
    EXPECT_EQ(tags[FourCC("sBeg")], 1);
    EXPECT_EQ(tags[FourCC("symb")], 1);
    EXPECT_EQ(tags[FourCC("sEnd")], 1);
    EXPECT_EQ(tags[FourCC("feld")], 3); // the title, the page number and the own page title
    EXPECT_EQ(tags[FourCC("sKen")], 1);
    EXPECT_EQ(tags[FourCC("sBem")], 1);
    EXPECT_EQ(tags[FourCC("sAns")], 1);
    EXPECT_EQ(tags[FourCC("pict")], 2);     // the turned contactor and the nesting block
    EXPECT_EQ(tags[FourCC("text")], 2 + 3); // two texts, three lines of notes
    // Linear: two extension lines and its line; radius: its line. The angular arc crosses both measured lines, so
    // it needs no extension lines.
    EXPECT_EQ(tags[FourCC("line")], 3 + 1);
    EXPECT_EQ(tags[FourCC("arc ")], 1);
    // The XRECORD moved the connection's reference point off the symbol's origin by (1.5, 2) drawing units.
    FloatPoint origin{}, pin{};
    ConnectionAndOrigin(g, pin, origin);
    EXPECT_GT(pin.x - origin.x, 0);
    EXPECT_NEAR((pin.y - origin.y) / (pin.x - origin.x), 2 / 1.5, 1e-3);
    EXPECT_EQ(ShortStringView(pro.titles[1]), "Pump station");
    EXPECT_EQ(ShortStringView(pro.titles[0]), "12");
    EXPECT_EQ(g->pageNumber, 12);
    for (const DXFEntityCount& c : counts)
        EXPECT_EQ(c.skipped, 0) << ShortStringView(c.name);

    int32_t inked = DXFTestRenderPNG(g, 1.0f, "dxf-symbols-texts");
    EXPECT_GT(inked, 2000);
    GraphicDispose(g);
}

} // namespace
