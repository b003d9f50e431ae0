// Pages written as DXF and read back by the program's own import, compared as drawn: the program's own sheets come
// back in place and at their size, ovals as ovals, column titles of list tables where the table draws them, and a
// cabinet page with its enclosure, rails, ducts and articles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "dxf/dxf_export.h"
#include "dxf_testutil.h"
#include "fileformats/page_loading.h"
#include "fileformats/pdf_export.h"
#include "fileformats/project_package.h"
#include "render/list_table.h"
#include "support/cabinet_page.h"
#include "support/drawn_page_ink.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"
#include "support/sample_project.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

std::string ExportPage(GraphicRecord* g, uint32_t options = kDXFOptionsPage) {
    DXFExportContext c;
    DXFContextInitPage(c, g, options);
    DXFWriteDocument(c);
    DXFContextDispose(c);
    return c.out;
}

// The page written as DXF and read into a new page without a format, as a file dropped on an empty page is.
GraphicHandle RoundTrip(GraphicRecord* g, uint32_t options = kDXFOptionsPage) {
    GraphicHandle back(DXFTestNewPage());
    EXPECT_EQ(DXFTestImport(ExportPage(g, options), back.get()), kStatusOK);
    return back;
}

GraphicHandle FormattedPage(uint16_t format) {
    GraphicHandle g = NewTestPage(1, format);
    GraphicSetFormatRects(g.get(), 0, 0, format);
    return g;
}

// Each page drawn over the same area; the share of either's ink the other meets within two pixels.
struct InkMatch {
    double pageMet = 0, backMet = 0;
    int32_t pageInk = 0, backInk = 0;
};
InkMatch CompareDrawn(GraphicRecord* page, GraphicRecord* back, const FloatRect& area, float scale,
                      const std::string& name) {
    DrawnInk a = DrawnPageInk(page, area, scale, name + "_page");
    DrawnInk b = DrawnPageInk(back, area, scale, name + "_back");
    return {DrawnInkCovered(a, b, 2), DrawnInkCovered(b, a, 2), a.Count(), b.Count()};
}

class DXFRoundTrip : public ::testing::Test {
protected:
    OpenTestProject project;
    void SetUp() override { PenReset(); }
};

// Every sheet the import knows as the program's own comes back on a page of the same format, each shape where it
// was drawn and as large; the ovals (two ellipses, one turned, and a circle) come back as ovals.
TEST_F(DXFRoundTrip, OwnSheetsComeBackInPlaceAndAtTheirSize) {
    struct Case {
        const char* name;
        uint16_t format;
    };
    const Case cases[] = {{"a4", 0}, {"a4_landscape", 8}, {"a3", 1}, {"a3_landscape", 9}, {"a2_landscape", 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GraphicHandle page = FormattedPage(k.format);
        GraphicRecord* g = page.get();
        FloatRect d = g->draw;
        Pen.lineWidth = 1;
        ObjNewRect(g, d.x + 20, d.y + 20, d.w - 40, d.h - 40, 0);
        ObjNewLine(g, d.x + 20, d.y + 20, d.x + d.w - 20, d.y + d.h - 20, 0);
        ObjNewOval(g, {d.x + 100, d.y + 100, 160, 80}, 0);
        Pen.rotation = 30;
        ObjNewOval(g, {d.x + 300, d.y + 300, 200, 60}, 0);
        Pen.rotation = 0;
        ObjNewOval(g, {d.x + 100, d.y + 300, 80, 80}, 0);

        GraphicHandle back = RoundTrip(g);
        EXPECT_EQ(back->pageFormat, g->pageFormat) << "the sheet is recognised as the program's own";
        EXPECT_EQ(DXFTestCountKind(back.get(), kKindOval), 3);
        EXPECT_EQ(DXFTestCountKind(back.get(), kKindArc), 0);
        InkMatch m = CompareDrawn(g, back.get(), PageSheetRect(g), 1, std::string("dxf_round_trip_") + k.name);
        EXPECT_GT(m.pageInk, 1000);
        EXPECT_GT(m.pageMet, 0.97) << "of the page's ink, the share the page read back draws too";
        EXPECT_GT(m.backMet, 0.97) << "of the read-back page's ink, the share the page draws too";
        PenReset();
    }
}

// A terminal table's column titles, one line and two lines high, drawn from the file stand where the table draws
// them: centred in the title row. Only the title row's inside is compared (frame and column lines left out).
TEST_F(DXFRoundTrip, ColumnTitlesStandWhereTheTableDrawsThem) {
    GraphicHandle page = FormattedPage(8);
    GraphicRecord* g = page.get();
    const float x = g->draw.x + 100, y = g->draw.y + 100, header = 64;
    ListItemHead h{};
    h.kind = kListKle | kListFrame | kListColumnLines;
    h.frame = {x, y, 300, header};
    h.header = header;
    h.height = 16;
    h.rows = 0;
    h.columns = 2;
    uint8_t head[48];
    std::memcpy(head, &h, sizeof head);
    Pen.lineWidth = 1;
    ObjNewList(g, head, nullptr, 0);
    struct Column {
        float width;
        uint16_t lines;
        const char* title;
    };
    const Column columns[] = {{140, 1, "Terminal"}, {160, 2, "Target of the wire"}};
    for (const Column& col : columns) {
        ColumnItemHead c{};
        c.width = col.width;
        c.column = 0x100;
        c.titleFont = c.cellFont = 21;
        c.titleSize = c.cellSize = 12;
        c.titleLines = col.lines;
        c.titleLength = int16_t(std::strlen(col.title));
        uint8_t ch[48];
        std::memcpy(ch, &c, sizeof ch);
        ObjAddColumn(g, ch, col.title);
    }
    GraphicHandle back = RoundTrip(g);
    ASSERT_EQ(back->pageFormat, g->pageFormat);

    constexpr float kScale = 4;
    DrawnInk a = DrawnPageInk(g, {x, y, 300, header}, kScale, "dxf_round_trip_titles_page");
    DrawnInk b = DrawnPageInk(back.get(), {x, y, 300, header}, kScale, "dxf_round_trip_titles_back");
    // The mean row of the ink inside each title cell, in document units from the table's top.
    auto middle = [&](const DrawnInk& ink, float left, float right, int32_t& count) {
        double sum = 0;
        count = 0;
        for (int py = int(3 * kScale); py < int((header - 3) * kScale); ++py)
            for (int px = int((left + 3) * kScale); px < int((right - 3) * kScale); ++px)
                if (ink.At(px, py)) {
                    sum += py;
                    ++count;
                }
        return count ? sum / count / kScale : -1.0;
    };
    float left = 0;
    for (const Column& col : columns) {
        SCOPED_TRACE(col.title);
        int32_t drawn = 0, read = 0;
        double want = middle(a, left, left + col.width, drawn), got = middle(b, left, left + col.width, read);
        ASSERT_GT(drawn, 50);
        ASSERT_GT(read, 50);
        EXPECT_NEAR(got, want, 2.5) << "a title a millimetre or more off the table's own stands elsewhere";
        EXPECT_NEAR(want, header / 2, 6) << "the table centres its titles in the row";
        left += col.width;
    }
}

class DXFCabinetRoundTrip : public CabinetPageTest {};

// The cabinet page read back draws what the page draws: the enclosure at its size, the rail profiles with their
// centre lines, the ducts with their slots, the conductor bar and the articles on the rails.
TEST_F(DXFCabinetRoundTrip, EnclosureRailsDuctsAndArticlesComeBack) {
    GraphicHandle page = FormattedPage(8);
    GraphicRecord* g = page.get();
    FloatRect frame = BuildCabinet(g, {g->draw.x + 80, g->draw.y + 80});
    GraphicHandle back = RoundTrip(g);
    ASSERT_EQ(back->pageFormat, g->pageFormat);
    FloatRect area{frame.x - 10, frame.y - 10, frame.w + 20, frame.h + 20};
    InkMatch m = CompareDrawn(g, back.get(), area, 2, "dxf_round_trip_cabinet");
    EXPECT_GT(m.pageInk, 5000);
    EXPECT_GT(m.pageMet, 0.95);
    EXPECT_GT(m.backMet, 0.95);
}

// Each page of the sample project (symbols, texts, fields, tables, hatches, a rail object) written as DXF, plain and
// with HATCH entities, and read back into a page without a format: it comes back on its own sheet and draws what
// the page draws.
class DXFSampleRoundTrip : public SampleProjectTest {};

TEST_F(DXFSampleRoundTrip, PagesComeBackOnTheirSheetsAndDrawTheSame) {
    for (uint32_t index = 1; index <= PgeCount(); ++index) {
        ASSERT_EQ(DocLoadPage(index), kStatusOK);
        GraphicRecord* g = PgeGetView(index);
        ASSERT_NE(g, nullptr);
        for (uint32_t options : {kDXFOptionsPage, kDXFOptionsFull}) {
            std::string name =
                "dxf_round_trip_sample_" + std::to_string(index) + (options == kDXFOptionsFull ? "_full" : "");
            SCOPED_TRACE(name);
            GraphicHandle back = RoundTrip(g, options);
            EXPECT_EQ(back->pageFormat, g->pageFormat);
            InkMatch m = CompareDrawn(g, back.get(), PageSheetRect(g), 1, name);
            std::printf("%s: %.3f of the page's ink met, %.3f of the read-back page's\n", name.c_str(), m.pageMet,
                        m.backMet);
            EXPECT_GT(m.pageInk, 1000);
            // Without HATCH entities (the plain export) the hatched and pattern-filled shapes come back as their
            // outlines: about a fifth of the sample pages' ink is their fills.
            EXPECT_GT(m.pageMet, options == kDXFOptionsFull ? 0.97 : 0.75);
            EXPECT_GT(m.backMet, 0.97) << "nothing is drawn where the page draws nothing";
        }
        PgeDisposeViewIfIdle(index);
    }
}

} // namespace
