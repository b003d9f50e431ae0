// Old binary pages assembled here byte by byte from their layout, not by any writer of the program or of the tests:
// the object index addresses each block from the start of the stream chunk, a closed polygon is told by its index
// entry, and every drawable kind comes out with its pen, fill, colours, text and layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/attribute_items.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "fileformats/old_pages.h"
#include "fileformats/page_document_files.h"
#include "fileformats/page_file.h"
#include "platform/dialog.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Bytes(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A page of two objects. Everything after the 256-byte file header is written out here as the file holds it.
std::string TwoObjectPage() {
    std::string file = OldFileHeader("ePge", "v001");
    // clang-format off
    file += Bytes({
        // 'gObj' chunk: length 48 (its own 8 bytes, the 8-byte head, two entries of 16), tag.
        0x00, 0x00, 0x00, 0x30, 'g', 'O', 'b', 'j',
        0x00, 0x01,             // release 1
        0x00, 0x10,             // element size 16
        0x00, 0x00, 0x00, 0x02, // two entries
        // Entry 1: status 0xA4 (a rectangle on layer 0), its block at 16 from the start of the 'gStm' chunk (after
        // the chunk's length and tag and the stream's own head), bounds.
        0x00, 0x00, 0x00, 0xA4, 0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0,
        // Entry 2: status 0x04A8: kind flag 0x400 (closed), a polygon; its block at 16 + 40.
        0x00, 0x00, 0x04, 0xA8, 0x00, 0x00, 0x00, 0x38, 0, 0, 0, 0, 0, 0, 0, 0,
        // 'gStm' chunk: length 96 (8, the 8-byte head, two blocks of 40), tag.
        0x00, 0x00, 0x00, 0x60, 'g', 'S', 't', 'm',
        0x00, 0x00, 0x00, 0x00, // release, element size
        0x00, 0x00, 0x00, 0x02, // two blocks
        // Block 1 (chunk offset 16): size 40, tag 'rect'.
        0x00, 0x00, 0x00, 0x28, 'r', 'e', 'c', 't',
        0x00, 0x22, 0x00, 0x08, 0x00, 0x01, 0x6A, 0xD5, // item 34, line width 0x16AD5 (two units)
        0x00, 0xA4, 0x00, 0x14,                         // item 164, size 20: the frame
        0x00, 0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, // x 100, y 100 (16.16 points)
        0x00, 0x28, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, // w 40, h 20
        0x00, 0x0F, 0x00, 0x04,                         // end
        // Block 2 (chunk offset 56): size 40, tag 'poly'.
        0x00, 0x00, 0x00, 0x28, 'p', 'o', 'l', 'y',
        0x00, 0xA8, 0x00, 0x1C,                         // item 168 (no flag in its code), size 28: three points
        0x00, 0x30, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, // (48, 48)
        0x00, 0x58, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, // (88, 48)
        0x00, 0x44, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, // (68, 80)
        0x00, 0x0F, 0x00, 0x04,                         // end
        // 'fEnd'
        0x00, 0x00, 0x00, 0x08, 'f', 'E', 'n', 'd',
    });
    // clang-format on
    return file;
}

// Chunk assembly for the table below: [u32 length][tag][payload], big-endian.
std::string Chunk(const char tag[5], const std::string& payload) {
    return ToString(BigBytes{}.U32(uint32_t(8 + payload.size())).Tag(tag).b) + payload;
}

struct LayoutObject {
    uint32_t status;
    const char* tag;
    std::vector<uint8_t> items; // without the end item
};

// A page of these objects: three layers, an index whose offsets count from the start of the 'gStm' chunk, and the
// blocks in the stream in the same order.
std::string PageOf(const std::vector<LayoutObject>& objects) {
    BigBytes layers;
    layers.U32(40).U32(3);
    for (const char* name : {"Base", "Wires", "Notes"})
        layers.U16(1).U16(0x300).U32(0).PStr(name, 32);
    BigBytes index, stream;
    index.U16(1).U16(16).U32(uint32_t(objects.size()));
    stream.U16(0).U16(0).U32(uint32_t(objects.size()));
    for (const LayoutObject& o : objects) {
        uint32_t blockSize = uint32_t(8 + o.items.size() + 4);
        index.U32(o.status).U32(uint32_t(8 + stream.size())).U32(0).U32(0);
        stream.U32(blockSize).Tag(o.tag).Raw(o.items).U16(15).U16(4);
    }
    return OldFileHeader("ePge", "v001") + Chunk("layr", ToString(layers.b)) + Chunk("gObj", ToString(index.b)) +
           Chunk("gStm", ToString(stream.b)) + ToString(BigBytes{}.U32(8).Tag("fEnd").b);
}

// One item: u16 code, u16 size (its head included), payload.
std::vector<uint8_t> Item(uint16_t code, const BigBytes& payload) {
    return BigBytes{}.U16(code).U16(uint16_t(4 + payload.size())).Raw(payload.b).b;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Pen, fill and text attributes: line kind 0, round caps, width 0x16AD5, colour; fill spacing 0, fill word 9 (a
// horizontal hatch), colour; font 21, face 0, size 12 points, justification 1, single spacing, colour.
std::vector<uint8_t> LinePen() {
    return Item(32, BigBytes{}.U16(0).U16(1).U32(0x16AD5).U32(0x00C01020));
}
std::vector<uint8_t> FillPen() {
    return Item(48, BigBytes{}.U16(0).U16(9).U32(0x0030A040));
}
std::vector<uint8_t> TextPen() {
    return Item(64, BigBytes{}.U16(21).U16(0).U32(12u << 16).U16(1).U16(256).U32(0x00506070));
}

BigBytes Frame(double x, double y, double w, double h) {
    return BigBytes{}.Fixed(x).Fixed(y).Fixed(w).Fixed(h);
}

class OldPageLayout : public ::testing::Test {
protected:
    TempFolder temp;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
    }
    void TearDown() override {
        TestProjectClose();
        EditionSet(Edition::Zarvo);
    }
    // Converts the old bytes into today's page file: its path.
    std::string Convert(const std::string& bytes, uint32_t* dropped = nullptr) {
        OldPageImport page{};
        EXPECT_EQ(DocImportImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), page), kStatusOK);
        std::string out = temp / "converted.vrd";
        EXPECT_EQ(DocConvertWriteFile(out, page), kStatusOK);
        if (dropped) *dropped = page.dropped;
        DocImportRelease(page);
        return out;
    }
};

// The object's attributes as the pen takes them before its main item.
void LoadPen(GraphicRecord* g, int32_t i) {
    PenReset();
    uint32_t offset = ObjIndexEntry(g, i)->offset;
    for (uint8_t* item = ObjItemFirst(g, offset); item; item = ObjItemNext(g, offset, item)) {
        if (ItemIsMain(LoadU16(item))) break;
        PenApplyAttribute(item);
    }
}

std::vector<float> MainFloats(GraphicRecord* g, int32_t i, int n) {
    uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, i)->offset);
    std::vector<float> v(size_t(n), NAN);
    if (item)
        for (int k = 0; k < n; ++k)
            std::memcpy(&v[size_t(k)], item + 4 + 4 * k, 4);
    return v;
}

} // namespace

TEST_F(OldPageLayout, BlocksAreFoundFromTheStreamChunksStart) {
    uint32_t dropped = 99;
    std::string path = Convert(TwoObjectPage(), &dropped);
    EXPECT_EQ(dropped, 0u) << "no block was missed";
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("\nOBJECTS 2\n"), std::string::npos) << text;

    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g.get()), 2);
    EXPECT_EQ(ObjIndexEntry(g.get(), 1)->status & 0xFF, 0xA4u);
    EXPECT_EQ(ObjIndexEntry(g.get(), 2)->status & 0xFF, 0xA8u);
    // The drawing area's corner (8, 8) is the frame's corner; one point is 1.25 units.
    float fx = g->draw.x, fy = g->draw.y;
    std::vector<float> rect = MainFloats(g.get(), 1, 4);
    EXPECT_FLOAT_EQ(rect[0], fx + 115);
    EXPECT_FLOAT_EQ(rect[1], fy + 115);
    EXPECT_FLOAT_EQ(rect[2], 50);
    EXPECT_FLOAT_EQ(rect[3], 25);
    LoadPen(g.get(), 1);
    EXPECT_FLOAT_EQ(Pen.lineWidth, 2.0f);

    // The polygon is closed by its index entry: every point after the first lands in place, and the first comes
    // again at the end.
    EXPECT_NE(text.find("\npoly 4\n"), std::string::npos) << text;
    std::vector<float> poly = MainFloats(g.get(), 2, 8);
    const float expected[8] = {fx + 50, fy + 50, fx + 100, fy + 50, fx + 75, fy + 90, fx + 50, fy + 50};
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(poly[size_t(k)], expected[k]) << "coordinate " << k;
}

TEST_F(OldPageLayout, PolygonsCloseByTheirIndexEntry) {
    auto three = BigBytes{}.Fixed(10).Fixed(10).Fixed(30).Fixed(10).Fixed(20).Fixed(30);
    struct Case {
        const char* what;
        uint32_t status;
        uint16_t code;
        const char* line;
    } cases[] = {
        {"closed entry, plain code", 0x4A8, 168, "\npoly 4\n"},
        {"open entry, flag in the code", 0xA8, 168 | 0x400, "\npoly 3\n"},
        {"open entry, plain code", 0xA8, 168, "\npoly 3\n"},
        {"a freehand line is never closed", 0x4AA, 170, "\npnts 3\n"},
    };
    for (const Case& c : cases) {
        std::string text = ReadFile(Convert(PageOf({{c.status, "poly", Item(c.code, three)}})));
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << "\n" << text;
    }
}

// Every drawable kind that a page converts, each with a line pen, a fill and (for texts) a text pen, on a layer of
// its own: read back, each keeps its kind and layer, and the pens its kind carries: line width and colour, fill and
// fill colour, text size and colour.
TEST_F(OldPageLayout, EveryKindKeepsItsPensFillsColoursAndLayer) {
    struct Case {
        const char* what;
        uint32_t kind;
        const char* tag;
        std::vector<uint8_t> main;
        bool line, fill, text; // which pens the kind carries
        const char* lines;     // lines of the converted object
    } cases[] = {
        {"point", 0xA1, "pnt ", Item(161, BigBytes{}.Fixed(20).Fixed(30)), true, false, false, "\npt "},
        {"line", 0xA2, "line", Item(162, Frame(20, 30, 60, 70)), true, false, false, "\nline "},
        {"curve", 0xA3, "curv", Item(163, Frame(20, 30, 40, 50).Fixed(60).Fixed(70)), true, false, false, "\ncurve "},
        {"rectangle", 0xA4, "rect", Item(164, Frame(20, 30, 40, 50)), true, true, false, "\nrect "},
        {"rounded rectangle", 0xA5, "rrct", Item(165, Frame(20, 30, 40, 50).Fixed(4)), true, true, false,
         "\nradius 5\nrect "},
        {"oval", 0xA6, "oval", Item(166, Frame(20, 30, 40, 50)), true, true, false, "\nrect "},
        {"arc", 0xA7, "arc ", Item(167, Frame(20, 30, 40, 50).Fixed(0).Fixed(90)), true, true, false,
         "\nang 270\narc 90\n"},
        {"polygon", 0xA8, "poly", Item(168, Frame(20, 30, 40, 50).Fixed(60).Fixed(30)), true, true, false,
         "\npoly 3\n"},
        {"path", 0xA9, "path", Item(169, Frame(20, 30, 40, 50).Fixed(60).Fixed(30)), true, true, false, "\npnts 3\n"},
        {"freehand line", 0xAA, "poly", Item(170, Frame(20, 30, 40, 50).Fixed(60).Fixed(30)), true, true, false,
         "\npnts 3\n"},
        {"form", 0xAB, "form", Item(171, Frame(20, 30, 40, 50).U16(6).U16(0)), true, true, false, "\ncount 6\n"},
        // Texts are short strings after the frame and two words: the first and the last character arrive.
        {"text", 0xAE, "text", Item(174, Frame(20, 30, 80, 14).U16(0).U16(0).PStr("Motor 3", 8)), false, false, true,
         "\ntext 7\nMotor 3\n"},
        {"field", 0xB8, "feld", Item(184, Frame(20, 30, 80, 14).U16(0x210).U16(0).PStr("Pump", 8)), false, false, true,
         "\nkind Pge_num\nrect 47 970 100 18\ntext 4\nPump\n"},
        {"memo", 0xB9, "memo", Item(185, Frame(20, 30, 80, 14).U16(2).U16(0).PStr("Check it", 12)), false, false, true,
         "\ntext 8\nCheck it\n"},
    };
    std::vector<LayoutObject> objects;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        uint32_t layer = uint32_t(k % 3);
        std::vector<uint8_t> items = Join({LinePen(), FillPen()});
        if (c.text) items = Join({items, TextPen()});
        items = Join({items, c.main});
        objects.push_back({layer << 24 | c.kind, c.tag, items});
    }
    std::string path = Convert(PageOf(objects));
    std::string text = ReadFile(path);
    for (const char* line : {"\nlsize 2\n", "\nfkind HLh_8\n", "\ntsize 15\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g.get()), int32_t(std::size(cases))) << text;
    size_t at = 0;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        size_t start = text.find("\nObj ", at), end = text.find("\nEnd\n", start);
        ASSERT_NE(start, std::string::npos) << c.what;
        std::string object = text.substr(start, end + 1 - start);
        at = end;
        EXPECT_NE(object.find(c.lines), std::string::npos) << c.what << "\n" << object;
        ObjectEntry* e = ObjIndexEntry(g.get(), int32_t(k + 1));
        EXPECT_EQ(e->status & 0xFF, c.kind) << c.what;
        EXPECT_EQ(e->status >> 24, uint32_t(k % 3)) << c.what;
        LoadPen(g.get(), int32_t(k + 1));
        if (c.line) {
            EXPECT_FLOAT_EQ(Pen.lineWidth, 2.0f) << c.what;
            EXPECT_EQ(Pen.lineColor & 0xFFFFFF, 0xC01020u) << c.what;
        }
        if (c.fill) {
            EXPECT_EQ(Pen.fillColor & 0xFFFFFF, 0x30A040u) << c.what;
            EXPECT_NE(Pen.fillKind, 0) << c.what;
        }
        if (c.text) {
            EXPECT_EQ(Pen.textColor & 0xFFFFFF, 0x506070u) << c.what;
            EXPECT_FLOAT_EQ(Pen.textSize, 15.0f) << c.what;
        }
    }
}

// The old start angle counts from the top; today's from the right: start + 270 degrees, within 0 to 360.
TEST_F(OldPageLayout, ArcsTurnTheirStartAngle) {
    struct Case {
        double oldStart, sweep;
        float start;
    } cases[] = {{0, 90, 270}, {90, 45, 0}, {135, 30, 45}, {-30, 60, 240}, {-300, 20, 330}, {450, 10, 0}};
    std::vector<LayoutObject> objects;
    for (const Case& c : cases)
        objects.push_back({0xA7, "arc ", Item(167, Frame(20, 30, 40, 40).Fixed(c.oldStart).Fixed(c.sweep))});
    std::string path = Convert(PageOf(objects));
    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g.get()), int32_t(std::size(cases)));
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::vector<float> arc = MainFloats(g.get(), int32_t(k + 1), 6);
        EXPECT_FLOAT_EQ(arc[4], cases[k].start) << cases[k].oldStart;
        EXPECT_FLOAT_EQ(arc[5], float(cases[k].sweep)) << cases[k].oldStart;
    }
}

// The middle edition converts a page document in place when it opens it: the page keeps its objects, the old file
// stays beside it under its backup name, and only a failure is told.
TEST_F(OldPageLayout, TheMiddleEditionConvertsALonePageInPlaceWithItsObjects) {
    std::string path = temp / "Plan_002.vrp";
    std::string old = TwoObjectPage();
    WriteBytes(path, old);
    EditionSet(Edition::Dornel);
    std::vector<AlertSpec> shown;
    AlertScriptWith([&](const AlertSpec& a) {
        shown.push_back(a);
        return 1;
    });
    GraphicHandle g = NewTestPage(0, 0xFFFF);
    ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
    EXPECT_EQ(ObjIndexCount(g.get()), 2);
    EXPECT_TRUE(shown.empty()) << shown.front().message;
    EXPECT_EQ(ReadBytes(temp / "*Plan_002.vrp"), old);
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});
}

// Open and save is idempotent for an old page converted once: the converted page, opened and saved, writes the same
// bytes after the file header (which records the time of writing) when it is saved again unchanged, and when the
// saved file is opened and saved once more.
TEST_F(OldPageLayout, ASecondSaveOfTheConvertedPageWritesTheSameBytes) {
    std::vector<LayoutObject> objects = {
        {0x4A8, "poly", Join({LinePen(), FillPen(), Item(168, Frame(20, 30, 40, 50).Fixed(60).Fixed(30))})},
        {1u << 24 | 0xA5, "rrct", Join({LinePen(), Item(165, Frame(20, 30, 40, 50).Fixed(4))})},
        {2u << 24 | 0xAE, "text", Join({TextPen(), Item(174, Frame(20, 30, 80, 14).U16(0).U16(0).PStr("Motor 3", 8))})},
    };
    std::string converted = Convert(PageOf(objects));
    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocReadFile(converted, g.get()), kStatusOK);
    std::string first = temp / "first.vrd", second = temp / "second.vrd", third = temp / "third.vrd";
    ASSERT_EQ(DocWriteFile(first, g.get()), kStatusOK);
    ASSERT_EQ(DocWriteFile(second, g.get()), kStatusOK);
    GraphicHandle again = NewTestPage();
    ASSERT_EQ(DocReadFile(first, again.get()), kStatusOK);
    ASSERT_EQ(ObjIndexCount(again.get()), 3);
    ASSERT_EQ(DocWriteFile(third, again.get()), kStatusOK);
    std::string a = SavedBytes(first), b = SavedBytes(second), c = SavedBytes(third);
    ASSERT_GT(a.size(), 256u);
    EXPECT_EQ(b, a) << "saved twice unchanged";
    EXPECT_EQ(c, a) << "opened from the first save and saved";
}
