// Texts of old pages whose font number names no font: the old system font (0), a drawing-stream text before any
// font item, and list columns in font 0 are drawn in the default face as soon as the page is converted, and again
// after it is saved and reopened. Each text is measured by the ink the renderer leaves inside its object.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/font_numbers.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "fileformats/old_pages.h"
#include "fileformats/page_file.h"
#include "support/drawn_page_ink.h"
#include "support/graphic_handle.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

// A drawing stream holding one text, with a font item of that number first unless it is negative.
std::vector<uint8_t> TextStream(uint32_t id, int font) {
    const int16_t bounds[4] = {0, 0, 40, 200};
    std::vector<std::vector<uint8_t>> items;
    if (font >= 0) items.push_back(OldItem(65, BigBytes{}.U16(uint16_t(font)).U16(0)));
    items.push_back(OldItem(66, BigBytes{}.U32(20u << 16)));
    items.push_back(OldRectItem(158, 0, 0, 200, 40, BigBytes{}.PStr("MOTOR")));
    return OldStream(id, 0x1802, items, bounds);
}

// A graphic symbol of a page no newer version wrote: it becomes a picture of extension `ext` (the word at 24).
OldObject StreamPicture(double y, uint16_t ext) {
    return {
        0xB1,
        "symb",
        OldItems({OldPointItem(98, 100, y), OldRectItem(177, 100, y, 200, 40, BigBytes{}.U16(0x1802).U16(0).U32(ext))}),
        {}};
}

OldObject TextObject(double y, uint16_t font) {
    return {0xAE,
            "text",
            OldItems({OldItem(64, BigBytes{}.U16(font).U16(0).U32(20u << 16).U16(0).U16(256).U32(0)),
                      OldRectItem(174, 100, y, 200, 40, BigBytes{}.U16(0).U16(0).PStr("MOTOR"))}),
            {}};
}

// A list of pages whose cell and title fonts are `font`.
OldObject ListObject(double y, uint16_t font) {
    return {
        0xB6,
        "list",
        OldItems(
            {OldRectItem(
                 182, 100, y, 300, 120,
                 BigBytes{}.Fixed(12).Fixed(10).U16(0x400).U16(0).U16(0).U16(7).U16(1).U16(2).U16(1).U16(0).U16(5).U16(
                     6)),
             OldItem(102, BigBytes{}
                              .Fixed(60)
                              .U16(8)
                              .U16(0)
                              .U16(font)
                              .U16(0)
                              .Fixed(9)
                              .U16(0)
                              .U16(0)
                              .U32(0)
                              .U16(font)
                              .U16(1)
                              .Fixed(9)
                              .U16(0)
                              .U16(1)
                              .U32(0)
                              .U16(0)
                              .U16(0)
                              .PStr("Name", 4))}),
        {}};
}

struct Case {
    const char* what;
    OldObject object;
    int32_t like; // the case drawn in the default face whose ink this one must match
};

class OldPageFonts : public ::testing::Test {
protected:
    TempFolder temp;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        FontsRefLoad(); // the program's font-number list, as at start-up
    }
    void TearDown() override {
        FontsRefRelease();
        TestProjectClose();
    }
};

// Ink inside the object's bounds.
int32_t InkOf(GraphicRecord* g, int32_t i, const std::string& picture = "") {
    ObjectEntry* e = ObjIndexEntry(g, i);
    if (!e) return -1;
    FloatRect area{float(e->left), float(e->top), float(e->right - e->left), float(e->bottom - e->top)};
    return DrawnPageInk(g, area, 2, picture).Count();
}

} // namespace

TEST_F(OldPageFonts, TextsWithoutANamedFontDrawInTheDefaultFaceAtOnceAndAfterSaving) {
    // A list in font 0 comes first, before any other object has named a font; then stream texts without a font
    // item, in the old system font 0, in the application font 1 and in a number that names no font; an object text in
    // font 0; a list in the default face.
    std::vector<Case> cases = {
        {"list in font 0", ListObject(60, 0), 7},
        {"stream text without a font", StreamPicture(200, 1), 4},
        {"stream text in font 0", StreamPicture(260, 2), 4},
        {"stream text in font 1", StreamPicture(320, 3), 4},
        {"stream text in unnamed font 200", StreamPicture(380, 4), 4},
        {"object text in font 0", TextObject(440, 0), 4},
        {"list in the default face", ListObject(500, 21), 7},
    };
    OldPageContent content;
    content.release = 0; // graphic symbols become pictures of their streams
    content.extensions = {{"xStm", 1, TextStream(0x101, -1)},
                          {"xStm", 1, TextStream(0x102, 0)},
                          {"xStm", 1, TextStream(0x103, 1)},
                          {"xStm", 1, TextStream(0x104, 200)}};
    for (const Case& c : cases)
        content.objects.push_back(c.object);
    std::string old = temp / "Fonts.vrd";
    std::ofstream(old, std::ios::binary) << OldPageFile(content);

    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocOpenOldPage(old, g.get(), 1), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g.get()), int32_t(cases.size()));
    ObjectEntry* first = ObjIndexEntry(g.get(), 1);
    ObjectEntry* last = ObjIndexEntry(g.get(), ObjIndexCount(g.get()));
    FloatRect page{float(first->left) - 20, float(first->top) - 20, float(last->right - first->left) + 40,
                   float(last->bottom - first->top) + 40};
    DrawnPageInk(g.get(), page, 2, "old_page_fonts_converted");

    std::string saved = temp / "saved.vrd";
    ASSERT_EQ(DocWriteFile(saved, g.get()), kStatusOK);
    GraphicHandle back = NewTestPage();
    ASSERT_EQ(DocReadFile(saved, back.get()), kStatusOK);
    ASSERT_EQ(ObjIndexCount(back.get()), int32_t(cases.size()));
    DrawnPageInk(back.get(), page, 2, "old_page_fonts_reopened");

    // The same text in the default face leaves the same ink.
    EXPECT_GT(InkOf(g.get(), 4), 1000);
    EXPECT_GT(InkOf(g.get(), 7), 200);
    for (int32_t i = 1; i <= int32_t(cases.size()); ++i) {
        const Case& c = cases[size_t(i - 1)];
        int32_t expected = InkOf(g.get(), c.like);
        EXPECT_EQ(InkOf(g.get(), i), expected) << c.what << ", converted";
        EXPECT_EQ(InkOf(back.get(), i), expected) << c.what << ", saved and reopened";
    }
}
