// Optional content of the PDF import: the document's groups become layers of the page, and marked content whose
// property name carries a number lands on that layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "exchange/pdf_import.h"
#include "pdf_testutil.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"

namespace {

// Layers are counted from 0, so entry 0 is the layer every drawing here has, and the text is taken
// by its stored length.
std::vector<std::string> LayerNames(GraphicRecord* g) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < LayerCount(g); ++i) {
        ShortString name{};
        LayerGetName(g, i, name);
        out.emplace_back(name.text, name.length);
    }
    return out;
}

// Object indices run from 1 up to and including the count, unlike layers. An index without an
// entry is skipped, which shortens the list instead of leaving a gap in it.
std::vector<int32_t> ObjectLayers(GraphicRecord* g) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        if (ObjectEntry* entry = ObjIndexEntry(g, i)) out.push_back(ObjStatusLayer(entry->status));
    return out;
}

// Four lines in a row: name oc2, no marked content, oc1, and MC, which has no digit. With layers 1
// and 2 present they land on 2, 0, 1 and 0, the list the tests expect.
const char* const kMarked = "/OC /oc2 BDC 0 0 m 10 10 l S EMC 0 0 m 20 20 l S "
                            "/OC /oc1 BDC 0 0 m 30 30 l S EMC /OC /MC BDC 0 0 m 40 40 l S EMC";

// The argument is the inside of the /OCGs array. The extra objects are numbered from 100: Walls is
// 100, Doors 101, the unnamed group 102 and the group named 0 is 103; a test picks among them by
// reference. The caller releases the document.
PdfDoc* LayeredPdf(const std::string& groups) {
    TestPdfPage page;
    page.content = kMarked;
    return OpenTestPdf(MakeTestPdf({page},
                                   {"<< /Type /OCG /Name (Walls) >>", "<< /Type /OCG /Name (Doors) >>",
                                    "<< /Type /OCG >>", "<< /Type /OCG /Name (0) >>"},
                                   "", "/OCProperties << /OCGs [" + groups + "] /D << >> >>"));
}

TEST(PdfLayers, GroupsBecomeLayersAndMarkedContentLandsOnThem) {
    PdfDoc* doc = LayeredPdf("100 0 R 101 0 R");
    ASSERT_NE(doc, nullptr);
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    EXPECT_EQ(LayerNames(g.get()), (std::vector<std::string>{"0", "Walls", "Doors"}));
    EXPECT_EQ(ObjectLayers(g.get()), (std::vector<int32_t>{2, 0, 1, 0}));
    // The page's own layer is 0 after the import, although marked content chose layers 2 and 1 on
    // the way.
    EXPECT_EQ(g->layer, 0);
}

TEST(PdfLayers, UnnamedGroupsGetNumberedNamesAndAGroupNamed0RenamesLayer0) {
    // Four array entries give only two new layers: the string is passed over, and the group named
    // 0 falls on layer 0 instead of adding one.
    PdfDoc* doc = LayeredPdf("100 0 R 102 0 R (not a group) 103 0 R");
    ASSERT_NE(doc, nullptr);
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    std::vector<std::string> names = LayerNames(g.get());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "0");
    EXPECT_EQ(names[1], "Walls");
    // Just the number is checked, 2 being the index of the unnamed group's layer; the rest of the
    // name is left open.
    EXPECT_NE(names[2].find('2'), std::string::npos) << names[2];
}

TEST(PdfLayers, AnExistingPageKeepsItsLayersAndGetsTheGroupsAppended) {
    PdfDoc* doc = LayeredPdf("100 0 R 101 0 R");
    ASSERT_NE(doc, nullptr);
    GraphicHandle g = NewTestPage(1, 0);
    // Filling up to three layers puts the two groups at 3 and 4, whatever number the test page
    // starts with.
    while (LayerCount(g.get()) < 3)
        LayerAdd(g.get(), GraphicLayer{0x300, 0, 0, 0, 0, 0, 0}, ShortStringFrom("Own"));
    std::vector<std::string> before = LayerNames(g.get());
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    std::vector<std::string> after = LayerNames(g.get());
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[3], "Walls");
    EXPECT_EQ(after[4], "Doors");
    EXPECT_EQ(after[1], before[1]);
    // The property numbers still select layers 1 and 2.
    EXPECT_EQ(ObjectLayers(g.get()), (std::vector<int32_t>{2, 0, 1, 0}));
}

TEST(PdfLayers, ADocumentWithoutGroupsChangesNoLayer) {
    TestPdfPage page;
    page.content = kMarked;
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}));
    ASSERT_NE(doc, nullptr);
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    EXPECT_EQ(LayerCount(g.get()), 1);
    // The fresh page's own name for layer 0 stays; it reads "0" in the tests above because their
    // documents have groups.
    EXPECT_NE(LayerNames(g.get())[0], "0");
    // Numbers of layers that do not exist put the objects on layer 0.
    EXPECT_EQ(ObjectLayers(g.get()), (std::vector<int32_t>{0, 0, 0, 0}));
}

} // namespace
