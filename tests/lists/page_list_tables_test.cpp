// List tables on project pages against the list windows: a terminal-strip table saved with its page and read back
// shows, row for row, the terminals the terminal plan window shows, and so do its SVG and DXF output.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "dxf/dxf_export.h"
#include "exchange/svg_export.h"
#include "exchange/svg_writer.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "lists/terminal_plan.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "render/list_table.h"
#include "render/pdf_pages.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

class PageListTables : public ProjectTest {
protected:
    TempFolder temp;
    uint32_t strip = 0;
    std::vector<uint32_t> terminals;

    void SetUp() override {
        EditionSet(Edition::Zarvo);
        ProjectTest::SetUp();
        PenReset();
        for (int16_t n = 1; n <= 5; ++n)
            AddPage(n);
        uint32_t ort = AddOrt("S1");
        strip = AddTag("X1", ort);
        uint32_t other = AddTag("X2", ort);
        // Six terminals of X1 on page 2, with a terminal of another strip between them.
        for (int k = 1; k <= 6; ++k) {
            uint32_t t = AddTaggedRef(kSymTerminal | kSymMain, strip, 20 + k, 2);
            SymRefSetText(S("T" + std::to_string(k)), t, 0);
            terminals.push_back(KleAdd(t));
            if (k == 3) KleAdd(AddTaggedRef(kSymTerminal | kSymMain, other, 30, 2));
        }
    }

    // A new terminal-strip table of the template's first columns on the page, its rows for strip X1.
    void AddTerminalTable(GraphicRecord* g) {
        int32_t n = ListGetTemplate(kListKle);
        ASSERT_GE(n, 8);
        ASSERT_NE(ListCreate(g, kListKle, 8, 80), 0u);
        ASSERT_EQ(ListAddColumns(g, kListKle, 8, 80), 8);
        ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
        uint8_t* item = ObjFindMainItem(g, e->offset);
        ItemSetU16(item, offsetof(ListItemHead, number), uint16_t(strip));
        ObjListRefresh(g, e, true);
    }

    static ObjectEntry* TableEntry(GraphicRecord* g) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) == kKindList) return e;
        }
        return nullptr;
    }
};

// The page is saved in the package and read back as opening the project reads it; every row of the table then
// shows the terminal the plan window shows in the same place: the terminal's designation and its texts.
TEST_F(PageListTables, TerminalTableReadFromItsPageShowsThePlansTerminals) {
    GraphicHandle page(GraphicCreatePage(2, 0));
    AddTerminalTable(page.get());
    ASSERT_EQ(DocWritePage(temp.Path(), page.get(), 2), 0);

    GraphicHandle read(GraphicCreatePage(2, 0));
    read->owner = int32_t(PgeMapGet(2));
    ASSERT_EQ(DocReadPage(temp.Path(), read.get(), 2), 0);
    DocRefreshPageObjects(read.get());
    ObjectEntry* entry = TableEntry(read.get());
    ASSERT_NE(entry, nullptr);
    uint8_t* item = ObjFindMainItem(read.get(), entry->offset);
    std::vector<uint8_t*> columns = ListColumns(read.get(), entry->offset, item);
    ASSERT_EQ(columns.size(), 8u);

    // Rows 1 to 6 are the records of X1's terminals in table order, the terminal of X2 left out.
    for (int32_t row = 1; row <= 6; ++row)
        EXPECT_EQ(ListGetRowRef(item, row), terminals[size_t(row - 1)]) << "row " << row;
    EXPECT_EQ(ListGetRowRef(item, 7), 0u);

    // Every column keeps the table's class in its code; the cells take their texts by it.
    for (size_t k = 0; k < columns.size(); ++k)
        EXPECT_EQ(ItemU32(columns[k], offsetof(ColumnItemHead, column)) & 0xF00, kListKle) << "column " << k + 1;
    struct Column {
        size_t index;                       // the table's column
        uint32_t plan;                      // the terminal plan window's column
    } const compared[] = {{0, 3}, {6, 30}}; // the terminal's designation; its denotation (text 0)
    for (const Column& c : compared) {
        uint32_t code = ItemU32(columns[c.index], offsetof(ColumnItemHead, column));
        for (int32_t row = 1; row <= 6; ++row) {
            ShortString shown, plan;
            ListGetCellText(shown, item, row, code);
            KleCellText(plan, ListGetRowRef(item, row), c.plan);
            EXPECT_NE(plan.length, 0) << "row " << row;
            EXPECT_EQ(Str(shown), Str(plan)) << "column " << c.index + 1 << ", row " << row;
        }
    }

    // The page as PDF, and that PDF drawn, into the build folder.
    DataBuffer* pdf = GraphicPageToPDFData(read.get(), 0);
    ASSERT_NE(pdf, nullptr);
    std::string pdfPath = std::string(TestBinaryDir()) + "/page-terminal-table.pdf";
    std::ofstream(pdfPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(DataBytes(pdf)), std::streamsize(DataLength(pdf)));
    PdfDoc* doc = PdfDocCreateWithData(DataBytes(pdf), DataLength(pdf));
    ReleaseRef(pdf);
    ASSERT_NE(doc, nullptr);
    PdfRect media = PdfPageGetBoxRect(PdfDocGetPage(doc, 1), PdfBox::Media);
    GfxContext* bitmap = GfxBitmapContextCreate(int(media.width * 2), int(media.height * 2));
    ASSERT_NE(bitmap, nullptr);
    GfxSetGrayFillColor(bitmap, 1, 1);
    GfxFillRect(bitmap, GfxRect{0, 0, media.width * 2, media.height * 2});
    GfxScaleCTM(bitmap, 2, 2);
    EXPECT_TRUE(PdfPageDraw(bitmap, PdfDocGetPage(doc, 1)));
    PdfDocRelease(doc);
    GfxImage* image = GfxBitmapContextCreateImage(bitmap);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/page-terminal-table.png"));
    GfxImageRelease(image);
    GfxContextRelease(bitmap);

    // The SVG and DXF output of the page carry the same cells.
    SVGWriter svg;
    SVGPageToData(svg, read.get());
    std::string dxfFile = temp.Path() + "/page.dxf";
    ASSERT_EQ(DXFExportPageFile(read.get(), dxfFile, 0), kStatusOK);
    std::string dxf = ReadBytes(dxfFile);
    for (int k = 1; k <= 6; ++k) {
        std::string denotation = "T" + std::to_string(k);
        EXPECT_NE(svg.out.find(">" + denotation + "<"), std::string::npos) << denotation;
        EXPECT_NE(dxf.find("\n" + denotation + "\r\n"), std::string::npos) << denotation; // a text's value line
    }
}

} // namespace
