// Page files: exact header bytes and section order, every object kind written and read back equal, the same
// bytes on a second save, safe replacement of the file, and damaged files refused with a status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "page_dump_testutil.h"
#include "platform/dialog.h"

namespace {

std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

class PageFile : public ::testing::Test {
protected:
    std::filesystem::path folder;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        folder = std::filesystem::temp_directory_path() / ("orvanta_pf_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ProZeroRecord();
        ProCreateTables();
    }
    void TearDown() override {
        ProDisposeTables();
        ProZeroRecord();
        std::filesystem::remove_all(folder);
    }
};

} // namespace

// Sections from HEADER to EOF: what two saves of the same page must agree on (the preview PDF may differ).
std::string Sections(const std::string& bytes) {
    size_t at = bytes.find("\nHEADER\n");
    return at == std::string::npos ? std::string() : bytes.substr(at);
}

DataBuffer* NoPreview(GraphicRecord*) {
    return nullptr;
}

TEST_F(PageFile, HeaderBytesAndSectionsInOrder) {
    DocSetPreviewMaker(NoPreview);
    GraphicRecord* g = MakeSamplePage();
    ASSERT_EQ(DocWritePage(folder.string(), g, 7), 0);
    EXPECT_EQ(g->pageNumber, 7);
    std::string bytes = ReadBytes(folder / "0007.vrd");
    const char start[] = {0, 0, 1, 0, 'x', 'D', 'o', 'c', 'v', '1', '0', '0', 'Q', 'R', 'B', 'Z'};
    EXPECT_EQ(bytes.substr(0, 16), std::string(start, 16));
    EXPECT_EQ(bytes[16], '\n');
    EXPECT_EQ(bytes[255], '\n');
    // Without a preview maker the empty-preview marker stands at byte 256 and HEADER follows at 265.
    EXPECT_EQ(bytes.substr(256, 9), std::string("\0\0\0\x08"
                                                "fEnd\n",
                                                9));
    EXPECT_EQ(bytes.substr(265, 7), "HEADER\n");
    size_t at = 0;
    for (const char* s : {"\nnumber 7\n", "\nformat A3_quer\n", "\nunit mm\n", "\ncoding UTF8\nEND\n", "\nLAYERS 2\n",
                          "\nstate std show plot\n", "\nflags &0041\n", "\nEXTENSION 2\n", "\nsymbol ETA001\n",
                          "\nimage png\ndata 12\n", "\nOBJECTS ", "\nObj Rect_lck\n", "\nObj Line_arr\n",
                          "\nObj SPath\n", "\nObj SBeg\n", "\nObj sPnt\n", "\nObj SEnd\n", "\nEND\nEOF\n"}) {
        size_t found = bytes.find(s, at);
        ASSERT_NE(found, std::string::npos) << s;
        at = found;
    }
    DocSetPreviewMaker(nullptr);
    GraphicDispose(g);
}

TEST_F(PageFile, ThePreviewHoldsThePagesPdfAndReadsAlone) {
    GraphicRecord* g = MakeSamplePage();
    ASSERT_EQ(DocWritePage(folder.string(), g, 3), 0);
    std::string bytes = ReadBytes(folder / "0003.vrd");
    ASSERT_EQ(bytes.substr(256, 17), "PREVIEW pdf\ndata ");
    DataBuffer* pdf = DocReadPagePreview(folder.string(), 3);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(DataBytes(pdf)), 5), "%PDF-");
    EXPECT_NE(bytes.find("\nEND\nHEADER\n"), std::string::npos);
    ReleaseRef(pdf);
    // A page file whose preview is the empty marker gives no preview.
    DocSetPreviewMaker(NoPreview);
    ASSERT_EQ(DocWritePage(folder.string(), g, 4), 0);
    DocSetPreviewMaker(nullptr);
    EXPECT_EQ(DocReadPagePreview(folder.string(), 4), nullptr);
    EXPECT_EQ(DocReadPagePreview(folder.string(), 5), nullptr);
    GraphicDispose(g);
}

TEST_F(PageFile, EveryObjectComesBackEqualAndSavesToTheSameBytes) {
    GraphicRecord* g = MakeSamplePage();
    ASSERT_EQ(DocWritePage(folder.string(), g, 1), 0);
    std::string before = DumpPage(g);
    std::string first = ReadBytes(folder / "0001.vrd");
    GraphicRecord* back = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadPage(folder.string(), back, 1), 0);
    EXPECT_EQ(DumpPage(back), before);
    ASSERT_EQ(DocWritePage(folder.string(), back, 1), 0);
    std::string second = ReadBytes(folder / "0001.vrd");
    EXPECT_EQ(Sections(first), Sections(second));
    EXPECT_FALSE(Sections(first).empty());
    GraphicDispose(back);
    GraphicDispose(g);
}

TEST_F(PageFile, AFailedWriteLeavesThePreviousFile) {
    GraphicRecord* g = MakeSamplePage();
    ASSERT_EQ(DocWritePage(folder.string(), g, 2), 0);
    std::string good = ReadBytes(folder / "0002.vrd");
    // A folder that cannot be written to: the create fails and the old file stays as it was.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    bool readOnly = !std::ofstream(folder / "probe").good();
    if (readOnly) {
        EXPECT_EQ(DocWritePage(folder.string(), g, 2), 38);
        EXPECT_EQ(ReadBytes(folder / "0002.vrd"), good);
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(DocWritePage((folder / "missing").string(), g, 2), 38);
    GraphicDispose(g);
}

TEST_F(PageFile, DamagedFilesGiveAStatus) {
    GraphicRecord* g = MakeSamplePage();
    ASSERT_EQ(DocWritePage(folder.string(), g, 1), 0);
    GraphicDispose(g);
    std::string good = ReadBytes(folder / "0001.vrd");
    size_t objects = good.find("OBJECTS");
    struct Case {
        const char* what;
        std::string bytes;
        OSStatusCode status;
    } cases[] = {
        {"no EOF", good.substr(0, good.size() - 4), 32},
        {"cut inside the objects", good.substr(0, objects + 200), 32},
        {"empty", "", 34},
        {"header only", good.substr(0, 256), 32},
        {"old version", good.substr(0, 8) + "v001" + good.substr(12), 34},
        {"text block past the end", good.substr(0, 256) + "OBJECTS 1\nObj Text\ntext 100000\nabc", 32},
        {"absurd point count", good.substr(0, 256) + "OBJECTS 1\nObj Poly\npoly 99999999\npt 1 2\nend\nEnd\nEND\nEOF\n",
         0},
        {"garbage", good.substr(0, 256) + "\x7f\x80\x81 x\nObj\n&\nEOF\n", 0},
        {"unknown kinds", good.substr(0, 256) + "OBJECTS 1\nObj Blob\nlsize 3\nEnd\nEND\nEOF\n", 0},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / "0009.vrd", c.bytes);
        GraphicRecord* r = GraphicCreatePage(0, 0);
        if (c.status) AlertScript(1);
        EXPECT_EQ(DocReadPage(folder.string(), r, 9), c.status) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), 0u);
        GraphicDispose(r);
    }
}

TEST_F(PageFile, GroupsComeBackAsGroups) {
    GraphicRecord* g = GraphicCreatePage(0, 0);
    std::string fixture = std::string(ORVANTA_SOURCE_DIR) + "/tests/corpus/page_with_group.vrd";
    ASSERT_EQ(DocReadFile(fixture, g), 0);
    ASSERT_EQ(ObjIndexCount(g), 4);
    const uint32_t kinds[4] = {0x83, 0xA4, 0xA6, 0x7C};
    for (int32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(ObjIndexEntry(g, i)->status & 0xFF, kinds[i - 1]) << i;
    ASSERT_EQ(DocWritePage(folder.string(), g, 1), 0);
    std::string bytes = ReadBytes(folder / "0001.vrd");
    EXPECT_NE(bytes.find("Obj GBeg\nbound 100 500 200 100\nEnd\n"), std::string::npos);
    EXPECT_NE(bytes.find("Obj GEnd\nEnd\n"), std::string::npos);
    GraphicDispose(g);
}

TEST_F(PageFile, EveryTruncationAndFlippedByteIsReadWithoutHarm) {
    GraphicRecord* g = MakeSamplePage();
    DocSetPreviewMaker(NoPreview);
    ASSERT_EQ(DocWritePage(folder.string(), g, 1), 0);
    DocSetPreviewMaker(nullptr);
    GraphicDispose(g);
    std::string good = ReadBytes(folder / "0001.vrd");
    for (size_t cut = 256; cut < good.size(); cut += 7) {
        GraphicRecord* r = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(good.data()), int32_t(cut), r), 32) << cut;
        GraphicDispose(r);
    }
    for (size_t at = 256; at < good.size(); at += 5) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        GraphicRecord* r = GraphicCreatePage(0, 0);
        DocReadImage(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size()), r);
        GraphicDispose(r);
    }
}

TEST_F(PageFile, RailLocationsComeBackByName) {
    OrtAppend(ShortStringFrom("Cab1"));
    OrtAppend(ShortStringFrom("Cab2"));
    GraphicRecord* g = GraphicCreatePage(1, 0);
    uint8_t work[116] = {};
    StoreU16(work, 0x8B2);
    StoreU16(work + 2, 116);
    StoreU32(work + 36, 2);
    StoreF32(work + 48, 35);
    ObjNewWork(g, work, {0, 0});
    uint8_t comp[116] = {};
    StoreU16(comp, 0xD1);
    StoreU16(comp + 2, 116);
    StoreU32(comp + 36, 2);
    ObjAddItem(g, comp);
    ASSERT_EQ(DocWritePage(folder.string(), g, 1), 0);
    EXPECT_NE(ReadBytes(folder / "0001.vrd").find("\nort Cab2\n"), std::string::npos);
    GraphicRecord* back = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadPage(folder.string(), back, 1), 0);
    ObjectEntry* e = ObjIndexEntry(back, 1);
    ASSERT_NE(e, nullptr);
    uint8_t* main = ObjFindMainItem(back, e->offset);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(LoadU32(main + 36), 2u) << "the rail's location is found by its name, not taken as entry 1";
    uint8_t* last = nullptr;
    for (uint8_t* it = ObjItemFirst(back, e->offset); it; it = ObjItemNext(back, e->offset, it))
        if (LoadU16(it) == 0xD1) last = it;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(LoadU32(last + 36), 2u);
    GraphicDispose(back);
    GraphicDispose(g);
}

TEST_F(PageFile, AProjectPageIsReadFromTheProjectsPackage) {
    GraphicRecord* g = GraphicCreatePage(0, 0);
    pro.url.clear();
    EXPECT_EQ(DocReadProjectPage(g, 1), -1) << "no package yet: silent";
    GraphicRecord* page = MakeSamplePage();
    ASSERT_EQ(DocWritePage(folder.string(), page, 5), 0);
    pro.url = folder.string();
    EXPECT_EQ(DocReadProjectPage(g, 5), 0);
    EXPECT_EQ(g->pageNumber, 5);
    pro.url.clear();
    GraphicDispose(page);
    GraphicDispose(g);
}
