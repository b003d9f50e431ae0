// DXF exchange of the editions whose pages are documents of their own: a file read into a new page record of its
// own (numbered by a page-number field of the file, no project strings filled by a title block), and the writer's
// differences for label fields, list tables and rails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "core/edition.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/project.h"
#include "core/preferences_record.h"
#include "dxf/dxf_import.h"
#include "dxf/dxf_import_page.h"
#include "dxf_page_run_testutil.h"
#include "dxf_testutil.h"
#include "support/overrides.h"
#include "support/temp_folder.h"

namespace {

// Each test runs in the edition it names and puts the edition back afterwards.
class DXFPageDocuments : public ::testing::TestWithParam<Edition> {
protected:
    Edition before = EditionCurrent();
    void SetUp() override { EditionSet(GetParam()); }
    void TearDown() override { EditionSet(before); }
};

std::string Attrib(const std::string& tag, const std::string& value) {
    return DXFGroups({{0, "ATTRIB"}, {1, value}, {2, tag}, {10, "0"}, {20, "0"}, {40, "5"}});
}

// An attribute standing inside the drawing.
std::string AttribAt(const std::string& tag, const std::string& value, double x, double y) {
    return DXFGroups({{0, "ATTRIB"}, {1, value}, {2, tag}, {10, std::to_string(x)}, {20, std::to_string(y)}, {40, "5"}});
}

std::string Entities(const std::string& body) {
    return DXFGroups({{0, "SECTION"}, {2, "ENTITIES"}}) + body + DXFGroups({{0, "ENDSEC"}, {0, "EOF"}});
}

std::string Line(double x1, double y1, double x2, double y2) {
    return DXFGroups({{0, "LINE"},
                      {8, "0"},
                      {10, std::to_string(x1)},
                      {20, std::to_string(y1)},
                      {11, std::to_string(x2)},
                      {21, std::to_string(y2)}});
}

int32_t SelectedCount(GraphicRecord* g) {
    int32_t n = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && !(e->status & kStatusDeleted) && (e->status & kStatusSelected)) ++n;
    }
    return n;
}

TEST_P(DXFPageDocuments, TitleBlocksPlaceTheirFieldsButFillNoProjectStrings) {
    Override<ProjectRecord> project(pro, ProjectRecord{});
    // The largest page number of these editions is fixed; the record's own word plays no part.
    pro.pages = 0;
    struct Case {
        const char* tag;
        const char* value;
        uint16_t code;
        int16_t page; // page number afterwards (the run starts at 1)
    };
    const Case cases[] = {
        {"QRB_opObjFeld_proProject", "Anlage Nord", 0x11, 1},
        {"QRB_opObjFeld_proClient", "Kunde", 0x12, 1},
        {"QRB_opObjFeld_proNumber", "42", 0x10, 42},
        {"?PAGE", "999", 0x20, 999},
        {"?PAGE", "1000", 0x20, 1},
        {"?TITLE01", "Projekt", 0x11, 1},
        {"?TITLE02", "Client", 0x14, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.tag);
        for (ShortString& s : pro.titles)
            s = ShortStringFrom("kept");
        DXFPageRun r(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
        r.g->pageNumber = 1;
        r.Run(Attrib(test.tag, test.value));
        ASSERT_EQ(r.Objects(), 1);
        EXPECT_EQ(r.Kind(1), kKindFeld);
        EXPECT_EQ(ItemU16(r.Main(1), 20), test.code);
        // The field shows its own text; no project string changed.
        EXPECT_EQ(r.Text(1), test.value);
        for (const ShortString& s : pro.titles)
            EXPECT_EQ(ShortStringView(s), "kept");
        EXPECT_EQ(r.g->pageNumber, test.page);
    }
}

TEST_P(DXFPageDocuments, ASelectedPageNumberFieldNumbersThePage) {
    struct Case {
        const char* text;
        int16_t page; // the page was made with number 3
    };
    const Case cases[] = {{"7", 7}, {"  12", 12}, {"999", 999}, {"0", 3}, {"1000", 3}, {"-4", 3}, {"abc", 3}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        GraphicRecord* g = GraphicCreatePage(3, 0xFFFF);
        ASSERT_NE(g, nullptr);
        TextItemHead head{0xB8, 0, {10, 10, 40, 12}, 0x20, 0};
        ShortString text = ShortStringFrom(test.text);
        head.length = int16_t(text.length);
        ObjNewText(g, head, text.text, FourCC("feld"), kStatusSelected);
        // An unselected page-number field and a selected field of another code are not read.
        TextItemHead other{0xB8, 0, {10, 30, 40, 12}, 0x21, 2};
        ObjNewText(g, other, reinterpret_cast<const uint8_t*>("55"), FourCC("feld"), kStatusSelected);
        TextItemHead quiet{0xB8, 0, {10, 50, 40, 12}, 0x20, 2};
        ObjNewText(g, quiet, reinterpret_cast<const uint8_t*>("66"), FourCC("feld"), 0);
        DXFPageNumberFromFields(g, kDXFDocumentMaxPage);
        EXPECT_EQ(g->pageNumber, test.page);
        GraphicDispose(g);
    }
}

TEST_P(DXFPageDocuments, AFileBecomesANewPageRecordWithNothingSelected) {
    TempFolder temp;
    std::string path = temp / "motor.dxf";
    // Attributes are shown (and so read) under the header's attribute mode 1.
    std::ofstream(path, std::ios::binary)
        << DXFGroups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ATTMODE"}, {70, "1"}, {0, "ENDSEC"}}) + Entities(Line(0, 0, 100, 50) + Line(0, 50, 100, 0) + AttribAt("QRB_opObjFeld_pgeNumber", "17", 50, 20));
    // Tags rebuild fields only with the stored option that asks for it; a bit outside the dialog's is not kept.
    Override<uint32_t> options(prf.dxfOptions, DXFImportOptions::ObjectDefinition | 0x4000u);
    GraphicRecord* g = DXFReadNewPage(path, 4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(DXFTestCountKind(g, kKindLine), 2);
    EXPECT_EQ(DXFTestCountKind(g, kKindFeld), 1);
    EXPECT_EQ(SelectedCount(g), 0);
    // The page-number field of the file numbers the page; the stored options keep only the dialog's bits.
    EXPECT_EQ(g->pageNumber, 17);
    EXPECT_TRUE(prf.dxfOptions & DXFImportOptions::ObjectDefinition);
    EXPECT_EQ(prf.dxfOptions & ~kDXFDialogOptions, 0u);
    GraphicDispose(g);

    // Without a page-number field the page keeps the number it was made with.
    std::ofstream(path, std::ios::binary) << Entities(Line(0, 0, 100, 50));
    g = DXFReadNewPage(path, 4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pageNumber, 4);
    GraphicDispose(g);
}

INSTANTIATE_TEST_SUITE_P(SmallerEditions, DXFPageDocuments, ::testing::Values(Edition::Dornel, Edition::Fennik),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                             return info.param == Edition::Dornel ? std::string("Dornel") : std::string("Fennik");
                         });

TEST(DXFPageDocumentsFullest, TheFullestEditionKeepsFillingProjectStringsAndLeavesThePageNumberAlone) {
    Edition before = EditionCurrent();
    EditionSet(Edition::Zarvo);
    Override<ProjectRecord> project(pro, ProjectRecord{});
    pro.pages = 999;
    DXFPageRun r(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
    r.g->pageNumber = 1;
    r.Run(Attrib("QRB_opObjFeld_proProject", "Anlage Nord"));
    EXPECT_EQ(ShortStringView(pro.titles[1]), "Anlage Nord");
    TempFolder temp;
    std::string path = temp / "motor.dxf";
    std::ofstream(path, std::ios::binary) << Entities(Line(0, 0, 100, 50) + Attrib("QRB_opObjFeld_pgeNumber", "17"));
    GraphicRecord* g = DXFTestNewPage();
    g->pageNumber = 4;
    EXPECT_EQ(DXFImportURL(path, g, 0), kStatusOK);
    EXPECT_EQ(g->pageNumber, 4);
    GraphicDispose(g);
    EditionSet(before);
}

TEST(DXFPageDocumentsFailure, AFileThatCannotBeReadLeavesNoRecord) {
    Edition before = EditionCurrent();
    EditionSet(Edition::Dornel);
    TempFolder temp;
    EXPECT_EQ(DXFReadNewPage(temp / "missing.dxf", 1), nullptr);
    // A file without any line end cannot be read as groups.
    std::string path = temp / "flat.dxf";
    std::ofstream(path, std::ios::binary) << "0 SECTION 2 ENTITIES";
    EXPECT_EQ(DXFReadNewPage(path, 1), nullptr);
    EditionSet(before);
}

// The outside corpus (folder from ORVANTA_DXF_CORPUS; skipped when unset): the symbol drawings each open as a page
// record of their own, or are refused; a record holds what was read, nothing selected, and a page number in range.
TEST(DXFPageDocumentsCorpus, SymbolDrawingsOpenAsPagesOfTheirOwn) {
    const char* folder = std::getenv("ORVANTA_DXF_CORPUS");
    if (!folder || !*folder) GTEST_SKIP() << "ORVANTA_DXF_CORPUS is not set";
    std::filesystem::path symbols = std::filesystem::path(folder) / "symbols";
    if (!std::filesystem::is_directory(symbols)) GTEST_SKIP() << "no symbols folder in the corpus";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(symbols))
        if (entry.path().extension() == ".dxf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    Edition before = EditionCurrent();
    EditionSet(Edition::Dornel);
    int opened = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        GraphicRecord* g = DXFReadNewPage(file, 5);
        if (!g) continue;
        ++opened;
        EXPECT_GT(ObjIndexCount(g), 0);
        EXPECT_EQ(SelectedCount(g), 0);
        EXPECT_GE(g->pageNumber, 1);
        EXPECT_LE(g->pageNumber, kDXFDocumentMaxPage);
        GraphicDispose(g);
    }
    EditionSet(before);
    EXPECT_GT(opened, int(files.size()) / 2);
}

} // namespace
