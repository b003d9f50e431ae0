// Clipping files: the selection written and read back into another page, placed in view, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "editing/clipboard.h"
#include "editing_testutil.h"
#include "fileformats/clip_file.h"
#include "fileformats/file_header.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

struct ClippingFile : EditFixture {
    TempFolder folder;
    GraphicRecord* other = nullptr;

    void SetUp() override {
        EditFixture::SetUp();
        other = GraphicCreatePage(2, 0);
        ASSERT_NE(other, nullptr);
        other->page = {0, 0, 2000, 1400};
    }
    void TearDown() override {
        GraphicDispose(other);
        EditFixture::TearDown();
    }

    int32_t Picture(const uint8_t* bytes, int32_t n) {
        int32_t ext = GraphicExtAdd(g, bytes, n, kExtPng);
        PictItem item{0x8AC, 32, {600, 200, 80, 60}, kExtPng, 0, uint32_t(ext)};
        ObjNewPict(g, item, 0);
        return Count();
    }
};

TEST_F(ClippingFile, TheSelectionComesBackWithItsGroupMembersAndItsPictureData) {
    // Picture bytes holding a line that begins with "End": the reader passes the data over by its count.
    const uint8_t bytes[12] = {'\n', 'E', 'n', 'd', '\n', 'E', 'N', 'D', '\n', 'x', 'y', 'z'};
    int32_t rect = Rect(100, 100, 90, 50);
    Rect(900, 900, 10, 10); // not selected: stays behind
    int32_t group = Group(2, 300, 300);
    int32_t pict = Picture(bytes, 12);
    SelectOnly({rect, group, pict});
    std::string path = folder / "selection.vrc";
    ASSERT_EQ(ClipWriteFile(path, g), kStatusOK);
    std::string file = ReadBytes(path);
    ASSERT_GT(file.size(), 256u);
    EXPECT_EQ(file.substr(4, 8), "xClpv100");
    EXPECT_NE(file.find("\nOBJECTS 0\n"), std::string::npos);

    ASSERT_EQ(ClipImportFile(path, other), kStatusOK);
    // rect, group head, two members, group end, picture
    ASSERT_EQ(ObjIndexCount(other), 6);
    const uint32_t kinds[] = {kKindRect, kKindBegGroup, kKindRect, kKindRect, kKindGroupEnd, kKindPict};
    for (int32_t i = 1; i <= 6; ++i)
        EXPECT_EQ(ObjStatusKind(ObjIndexEntry(other, i)->status), kinds[i - 1] & 0xFF) << i;
    for (int32_t i : {1, 2, 6})
        EXPECT_TRUE(ObjIndexEntry(other, i)->status & kStatusSelected) << i;
    uint8_t* main = ObjFindMainItem(other, ObjIndexEntry(other, 6)->offset);
    uint32_t ext;
    std::memcpy(&ext, main + 28, 4);
    ASSERT_GE(int32_t(ext), 1);
    ASSERT_GE(GraphicExtDataSize(other->extensions, int32_t(ext)), 12);
    EXPECT_EQ(std::memcmp(GraphicExtData(other->extensions, int32_t(ext)), bytes, 12), 0);
    // The rect keeps its size; its place moved by whole 40-unit steps.
    FloatRect r = ItemRect(ObjFindMainItem(other, ObjIndexEntry(other, 1)->offset));
    EXPECT_FLOAT_EQ(r.w, 90.0f);
    EXPECT_FLOAT_EQ(r.h, 50.0f);
    EXPECT_FLOAT_EQ(std::fmod(r.x - 100.0f, 40.0f), 0.0f);
    EXPECT_FLOAT_EQ(std::fmod(r.y - 100.0f, 40.0f), 0.0f);
}

TEST_F(ClippingFile, ANothingSelectedPageWritesAnEmptyObjectsSection) {
    Rect(100, 100, 90, 50);
    GraphicDeselectAll(g);
    std::string path = folder / "empty.vrc";
    ASSERT_EQ(ClipWriteFile(path, g), kStatusOK);
    std::string file = ReadBytes(path);
    EXPECT_NE(file.find("HEADER\n"), std::string::npos);
    EXPECT_NE(file.find("OBJECTS 0\nEND\n"), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 4), "EOF\n");
}

TEST_F(ClippingFile, ADamagedOrTruncatedFileAddsNothing) {
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int32_t rect = Rect(100, 100, 90, 50);
    int32_t text = Text(300, 300, 100, "Motor");
    int32_t pict = Picture(bytes, 8);
    SelectOnly({rect, text, pict});
    std::string path = folder / "whole.vrc";
    ASSERT_EQ(ClipWriteFile(path, g), kStatusOK);
    std::string file = ReadBytes(path);
    const auto* body = reinterpret_cast<const uint8_t*>(file.data()) + kFileHeaderSize;
    const int32_t size = int32_t(file.size()) - kFileHeaderSize;
    FloatRect frame;
    ASSERT_EQ(ClipReadImage(body, size, other, frame), kStatusOK);
    ASSERT_EQ(ObjIndexCount(other), 3);
    GraphicDispose(other);
    other = GraphicCreatePage(2, 0);
    // Every cut before "EOF" is damage; nothing of the file stays in the page.
    int32_t objectsStart = int32_t(file.find("\nOBJECTS")) - kFileHeaderSize;
    for (int32_t n = 0; n < size - 4; n += (n < objectsStart ? 97 : 1)) {
        ASSERT_EQ(ClipReadImage(body, n, other, frame), kStatusFileDamaged) << n;
        ASSERT_EQ(ObjIndexCount(other), 0) << n;
        ASSERT_EQ(GraphicExtCount(other->extensions), 0) << n;
    }
    // A data count that runs past the end of the file.
    std::string bad = file;
    size_t data = bad.rfind("data 8");
    ASSERT_NE(data, std::string::npos);
    bad.replace(data, 6, "data 999999");
    ASSERT_EQ(ClipReadImage(reinterpret_cast<const uint8_t*>(bad.data()) + kFileHeaderSize,
                            int32_t(bad.size()) - kFileHeaderSize, other, frame),
              kStatusFileDamaged);
    EXPECT_EQ(ObjIndexCount(other), 0);
}

TEST_F(ClippingFile, AFrameCentreHalfwayBetweenStepsIsSnappedAwayFromZero) {
    int32_t rect = Rect(80, 80, 40, 40); // centre (100, 100): half-way between 80 and 120
    SelectOnly({rect});
    std::string path = folder / "half.vrc";
    ASSERT_EQ(ClipWriteFile(path, g), kStatusOK);
    ASSERT_EQ(ClipImportFile(path, other), kStatusOK);
    // Without a window the target is the page's centre (1000, 700) snapped: (1000, 720), 700 lying half-way too;
    // the frame's centre snaps to (120, 120), so the rect moves by (880, 600).
    FloatRect r = ItemRect(ObjFindMainItem(other, ObjIndexEntry(other, 1)->offset));
    EXPECT_FLOAT_EQ(r.x, 80.0f + 880.0f);
    EXPECT_FLOAT_EQ(r.y, 80.0f + 600.0f);
}

TEST_F(ClippingFile, TheReadObjectsArePlacedByTheCentreOfTheHeadersFrame) {
    int32_t rect = Rect(100, 100, 90, 50);
    SelectOnly({rect});
    std::string path = folder / "frame.vrc";
    ASSERT_EQ(ClipWriteFile(path, g), kStatusOK);
    const std::string written = ReadBytes(path);
    const size_t line = written.find("\nframe ");
    ASSERT_NE(line, std::string::npos);
    const size_t end = written.find('\n', line + 1);
    // The target is the page's centre (1000, 700) snapped: (1000, 720).
    struct Case {
        const char* frameLine; // "frame" x, y, width, height in document units
        float dx, dy;
    };
    const Case cases[] = {
        {"frame 100 100 440 120", 1000 - 320, 720 - 160}, // wide: centre (320, 160)
        {"frame 100 100 120 440", 1000 - 160, 720 - 320}, // tall: centre (160, 320)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameLine);
        std::string file = written.substr(0, line + 1) + c.frameLine + written.substr(end);
        WriteBytes(path, file);
        GraphicDispose(other);
        other = GraphicCreatePage(2, 0);
        ASSERT_NE(other, nullptr);
        other->page = {0, 0, 2000, 1400};
        ASSERT_EQ(ClipImportFile(path, other), kStatusOK);
        ASSERT_EQ(ObjIndexCount(other), 1);
        FloatRect r = ItemRect(ObjFindMainItem(other, ObjIndexEntry(other, 1)->offset));
        EXPECT_FLOAT_EQ(r.x, 100.0f + c.dx);
        EXPECT_FLOAT_EQ(r.y, 100.0f + c.dy);
    }
}

TEST_F(ClippingFile, AFileAssembledByHandIsReadSelectedAndPlaced) {
    // The 256-byte file header: length 256 big-endian, type 'xClp', version 'v100', the writing edition, LF, text
    // lines (none here), zero bytes, LF at byte 255.
    std::string file(256, '\0');
    file.replace(0, 16, std::string("\0\0\1\0xClpv100QRBZ", 16));
    file[16] = '\n';
    file[255] = '\n';
    // No preview; the frame of the objects in document units; the objects with their y axis turned but not shifted:
    // a rect (x, y, w, h) is written as x, -(y + h), w, h, a minus sign beginning the next number without a blank; a
    // locked oval; the count after OBJECTS is not read.
    file += "HEADER\n"
            "frame 100 100 90 50\n"
            "END\n"
            "OBJECTS 0\n"
            "Obj Rect\n"
            "rect 100-150 90 50\n"
            "End\n"
            "Obj Oval_lck\n"
            "rect 110-140 20 20\n"
            "End\n"
            "END\n"
            "EOF\n";
    std::string path = folder / "by_hand.vrc";
    WriteBytes(path, file);
    ASSERT_EQ(ClipImportFile(path, other), kStatusOK);
    ASSERT_EQ(ObjIndexCount(other), 2);
    // The frame's centre (145, 125) snaps to (160, 120); the page's centre (1000, 700) to (1000, 720): both objects
    // move by (840, 600).
    struct Case {
        int32_t entry;
        uint32_t kind;
        bool locked;
        FloatRect rect;
    };
    const Case cases[] = {
        {1, kKindRect, false, {940, 700, 90, 50}}, // (100, 100, 90, 50) in the page
        {2, kKindOval, true, {950, 720, 20, 20}},  // (110, 120, 20, 20) in the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ObjectEntry* e = ObjIndexEntry(other, c.entry);
        EXPECT_EQ(ObjStatusKind(e->status), c.kind & 0xFF);
        EXPECT_TRUE(e->status & kStatusSelected);
        EXPECT_EQ((e->status & kStatusLocked) != 0, c.locked);
        FloatRect r = ItemRect(ObjFindMainItem(other, e->offset));
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.w, c.rect.w);
        EXPECT_FLOAT_EQ(r.h, c.rect.h);
    }
}

} // namespace
