// Line kinds of 256 and more in old pages name a dash style of the page's own style table: the converted page names
// the dash by its lengths and reads back with that pattern; a kind without such a style becomes the empty dash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "fileformats/old_pages.h"
#include "fileformats/page_file.h"
#include "support/graphic_handle.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

OldObject Line(uint16_t kind, double y) {
    OldObject o;
    o.status = 0xA2;
    o.tag = "line";
    std::vector<uint8_t> style = OldItem(32, BigBytes{}.U16(kind).U16(0).U32(0x10000).U32(0));
    std::vector<uint8_t> line = OldItem(162, BigBytes{}.Fixed(8).Fixed(y).Fixed(108).Fixed(y));
    o.items = style;
    o.items.insert(o.items.end(), line.begin(), line.end());
    return o;
}

} // namespace

TEST(OldPageDashes, KindsFrom256NameTheStyleTablesDashes) {
    EditionSet(Edition::Zarvo);
    OpenTestProject project;
    TempFolder temp;
    OldPageContent s;
    s.styles = {BigBytes{}.U32(16).Tag("fill").U32(0).U32(0).b, // another style first: dashes count by themselves
                BigBytes{}.U32(36).Tag("dash").U32(0).U32(0).U32(3).U32(0).U32(4).U32(2).U32(1).b,
                BigBytes{}.U32(32).Tag("dash").U32(0).U32(0).U32(2).U32(0).U32(6).U32(3).b,
                BigBytes{}.U32(28).Tag("dash").U32(0).U32(0).U32(1).U32(0).U32(0).b};
    s.objects = {Line(257, 10), Line(258, 20), Line(259, 30), Line(260, 40), Line(2, 50)};
    std::string bytes = OldPageFile(s);
    OldPageImport page{};
    ASSERT_EQ(DocImportImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), page), kStatusOK);
    std::string out = temp / "dashes.vrd";
    ASSERT_EQ(DocConvertWriteFile(out, page), kStatusOK);
    DocImportRelease(page);
    std::string text = ReadFile(out);
    for (const char* line : {"\nlkind 4_2_1\n", "\nlkind 6_3\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text.substr(text.find("OBJECTS"));

    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocReadFile(out, g.get()), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g.get()), 5);
    uint16_t expected[] = {257, 258, 0, 0, 2}; // a zero first length and a missing style draw solid
    for (int32_t i = 1; i <= 5; ++i) {
        ObjectEntry* e = ObjIndexEntry(g.get(), i);
        const uint8_t* items = ObjGetItems(g.get(), e->offset);
        LineStyleItem ls{};
        ASSERT_EQ(ItemCode(items), kItemLineStyle) << i;
        ASSERT_TRUE(ItemLoad(items, ls));
        EXPECT_EQ(ls.dash, expected[i - 1]) << i;
    }
    DashPattern first{};
    StyleGetDash(g->styles, first, 1);
    ASSERT_EQ(first.count, 3);
    EXPECT_EQ(first.lengths[0], 4.0f);
    EXPECT_EQ(first.lengths[2], 1.0f);
}
