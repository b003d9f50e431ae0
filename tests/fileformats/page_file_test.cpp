// Page files: exact header bytes and section order, every object kind written and read back equal, the same
// bytes on a second save, safe replacement of the file, and damaged files refused with a status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "diagnostics/app_info.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "fileformats/clip_file.h"
#include "fileformats/key_lines.h"
#include "fileformats/page_file.h"
#include "fileformats/page_sections.h"
#include "page_dump_testutil.h"
#include "platform/dialog.h"
#include "render/drawing_stream.h"
#include "render/selection.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

class PageFile : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath();
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
    }
    void TearDown() override { TestProjectClose(); }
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
    AtScopeEnd putBack([] { DocSetPreviewMaker(nullptr); });
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 7), 0);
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
}

TEST_F(PageFile, ThePreviewHoldsThePagesPdfAndReadsAlone) {
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 3), 0);
    std::string bytes = ReadBytes(folder / "0003.vrd");
    ASSERT_EQ(bytes.substr(256, 17), "PREVIEW pdf\ndata ");
    DataBuffer* pdf = DocReadPagePreview(folder.string(), 3);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(DataBytes(pdf)), 5), "%PDF-");
    EXPECT_NE(bytes.find("\nEND\nHEADER\n"), std::string::npos);
    ReleaseRef(pdf);
    // A page file whose preview is the empty marker gives no preview.
    {
        DocSetPreviewMaker(NoPreview);
        AtScopeEnd putBack([] { DocSetPreviewMaker(nullptr); });
        ASSERT_EQ(DocWritePage(folder.string(), g.get(), 4), 0);
    }
    EXPECT_EQ(DocReadPagePreview(folder.string(), 4), nullptr);
    EXPECT_EQ(DocReadPagePreview(folder.string(), 5), nullptr);
}

TEST_F(PageFile, EveryObjectComesBackEqualAndSavesToTheSameBytes) {
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    std::string before = DumpPage(g.get());
    std::string first = ReadBytes(folder / "0001.vrd");
    GraphicHandle back = NewTestPage();
    ASSERT_EQ(DocReadPage(folder.string(), back.get(), 1), 0);
    EXPECT_EQ(DumpPage(back.get()), before);
    ASSERT_EQ(DocWritePage(folder.string(), back.get(), 1), 0);
    std::string second = ReadBytes(folder / "0001.vrd");
    EXPECT_EQ(Sections(first), Sections(second));
    EXPECT_FALSE(Sections(first).empty());
}

TEST_F(PageFile, AFailedWriteLeavesThePreviousFile) {
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 2), 0);
    std::string good = ReadBytes(folder / "0002.vrd");
    // A folder that cannot be written to: the create fails and the old file stays as it was.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    bool readOnly = !std::ofstream(folder / "probe").good();
    if (readOnly) {
        EXPECT_EQ(DocWritePage(folder.string(), g.get(), 2), kStatusCreatePageFile);
        EXPECT_EQ(ReadBytes(folder / "0002.vrd"), good);
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(DocWritePage((folder / "missing").string(), g.get(), 2), kStatusCreatePageFile);
}

// A caller that hands no drawing gets a write error from every entry point; nothing is created and a file already
// there keeps its bytes.
TEST_F(PageFile, NoDrawingIsAWriteErrorAndLeavesTheFileAlone) {
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 3), kStatusOK);
    const std::string good = ReadBytes(folder / "0003.vrd");
    EXPECT_EQ(DocWriteFile((folder / "0003.vrd").string(), nullptr), kStatusWriteError);
    EXPECT_EQ(ReadBytes(folder / "0003.vrd"), good);
    EXPECT_EQ(DocWriteFile((folder / "new.vrd").string(), nullptr), kStatusWriteError);
    EXPECT_FALSE(std::filesystem::exists(folder / "new.vrd"));
    EXPECT_EQ(DocWritePage(folder.string(), nullptr, 3), kStatusWriteError);
    EXPECT_EQ(ReadBytes(folder / "0003.vrd"), good);
    EXPECT_EQ(DocWritePage(folder.string(), nullptr, 4), kStatusWriteError);
    EXPECT_FALSE(std::filesystem::exists(folder / "0004.vrd"));
    const size_t files = size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// The save the DXF and SVG project imports share: the page record that owns the drawing learns its file number only
// when the file was written.
TEST_F(PageFile, AnImportedPageTakesItsFileNumberOnlyWhenWritten) {
    PageRecord r{};
    r.number = 5;
    uint32_t index = PgeAdd(r);
    ASSERT_NE(index, 0u);
    GraphicHandle g(MakeSamplePage());
    g->owner = int32_t(index);
    ASSERT_EQ(DocSaveImportedPage(folder.string(), g.get(), 5), kStatusOK);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "0005.vrd"));
    ASSERT_TRUE(PgeGet(index, r));
    EXPECT_EQ(r.file, 5);

    EXPECT_EQ(DocSaveImportedPage((folder / "missing").string(), g.get(), 6), kStatusCreatePageFile);
    ASSERT_TRUE(PgeGet(index, r));
    EXPECT_EQ(r.file, 5) << "a page file that was not written is not the page's file";

    // A drawing no page record owns is written and touches no record.
    GraphicHandle loose(MakeSamplePage());
    loose->owner = 0;
    EXPECT_EQ(DocSaveImportedPage(folder.string(), loose.get(), 7), kStatusOK);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "0007.vrd"));
    ASSERT_TRUE(PgeGet(index, r));
    EXPECT_EQ(r.file, 5);
}

TEST_F(PageFile, DamagedFilesGiveAStatus) {
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    std::string good = ReadBytes(folder / "0001.vrd");
    size_t objects = good.find("OBJECTS");
    struct Case {
        const char* what;
        std::string bytes;
        OSStatusCode status;
    } cases[] = {
        {"no EOF", good.substr(0, good.size() - 4), kStatusFileDamaged},
        {"cut inside the objects", good.substr(0, objects + 200), kStatusFileDamaged},
        {"empty", "", kStatusCannotOpen},
        {"header only", good.substr(0, 256), kStatusFileDamaged},
        {"old version", good.substr(0, 8) + "v001" + good.substr(12), kStatusCannotOpen},
        {"text block past the end", good.substr(0, 256) + "OBJECTS 1\nObj Text\ntext 100000\nabc", kStatusFileDamaged},
        {"absurd point count", good.substr(0, 256) + "OBJECTS 1\nObj Poly\npoly 99999999\npt 1 2\nend\nEnd\nEND\nEOF\n",
         0},
        {"garbage", good.substr(0, 256) + "\x7f\x80\x81 x\nObj\n&\nEOF\n", 0},
        {"unknown kinds", good.substr(0, 256) + "OBJECTS 1\nObj Blob\nlsize 3\nEnd\nEND\nEOF\n", 0},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / "0009.vrd", c.bytes);
        GraphicHandle r = NewTestPage();
        if (c.status) AlertScript(1);
        EXPECT_EQ(DocReadPage(folder.string(), r.get(), 9), c.status) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), 0u);
    }
}

TEST_F(PageFile, GroupsComeBackAsGroups) {
    GraphicHandle g = NewTestPage();
    std::string fixture = std::string(TestSourceDir()) + "/tests/corpus/page_with_group.vrd";
    ASSERT_EQ(DocReadFile(fixture, g.get()), 0);
    ASSERT_EQ(ObjIndexCount(g.get()), 4);
    const uint32_t kinds[4] = {0x83, 0xA4, 0xA6, 0x7C};
    for (int32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(ObjIndexEntry(g.get(), i)->status & 0xFF, kinds[i - 1]) << i;
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    std::string bytes = ReadBytes(folder / "0001.vrd");
    EXPECT_NE(bytes.find("Obj GBeg\nbound 100 500 200 100\nEnd\n"), std::string::npos);
    EXPECT_NE(bytes.find("Obj GEnd\nEnd\n"), std::string::npos);
}

// Numbers beyond what their fields hold are held at the fields' ends: the read ends (an arc of 1e17 degrees once
// stepped for ever), and what was read is written and read back unchanged, 28-digit coordinates included.
TEST_F(PageFile, NumbersBeyondTheirFieldsAreReadWrittenAndReadBackUnchanged) {
    std::string bytes = ReadBytes(std::filesystem::path(TestFixturesDir()) / "page_numbers_out_of_range.vrd");
    GraphicRecord* g = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), g), 0);
    DocReadFinish(g);
    ASSERT_EQ(LayerCount(g), 1);
    EXPECT_EQ(LayerRecord(g->layers, 0)->flags, -1) << "flags beyond 16 bits keep all 16";
    DocSetPreviewMaker(NoPreview);
    ASSERT_EQ(DocWritePage(folder.string(), g, 1), 0);
    DocSetPreviewMaker(nullptr);
    std::string written = ReadBytes(folder / "0001.vrd");
    EXPECT_NE(written.find("secs 4294967295\n"), std::string::npos) << "stamp held at the largest";
    GraphicRecord* back = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(written.data()), int32_t(written.size()), back), 0);
    DocReadFinish(back);
    EXPECT_EQ(DumpPage(back), DumpPage(g));
    GraphicDispose(back);
    GraphicDispose(g);
}

// A page file that is a FIFO, or a link to something that is not a readable file, is a read error (32) at once;
// only a page file that is not there is "not found" (34).
TEST_F(PageFile, APageFileThatCannotBeReadIsAReadErrorWithoutWaiting) {
    std::filesystem::create_directory(folder / "sub");
    ASSERT_EQ(::mkfifo((folder / "0001.vrd").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink(folder / "sub", folder / "0002.vrd");
    std::filesystem::create_symlink(folder / "missing.vrd", folder / "0003.vrd");
    WriteBytes(folder / "locked.vrd", "x");
    std::filesystem::permissions(folder / "locked.vrd", std::filesystem::perms::none);
    std::filesystem::create_symlink(folder / "locked.vrd", folder / "0004.vrd");
    struct Case {
        const char* what;
        int32_t n;
        OSStatusCode status;
    } cases[] = {
        {"FIFO", 1, 32},          {"link to a folder", 2, 32},
        {"dangling link", 3, 34}, {"link to an unreadable file", 4, 32},
        {"no file", 5, 34},
    };
    for (const Case& c : cases) {
        // Root reads any file whatever its permissions.
        if (c.n == 4 && ::geteuid() == 0) continue;
        GraphicRecord* g = GraphicCreatePage(0, 0);
        AlertScript(1);
        EXPECT_EQ(DocReadPage(folder.string(), g, c.n), c.status) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << c.what << ": the failure is shown";
        EXPECT_EQ(DocReadPagePreview(folder.string(), c.n), nullptr) << c.what;
        GraphicDispose(g);
    }
    std::filesystem::permissions(folder / "locked.vrd", std::filesystem::perms::owner_all);
}

namespace {

// The page with lines of the format the reader steps over put between its header and its sections, so that the file
// is `size` bytes long.
std::string PaddedTo(const std::string& page, size_t size) {
    const std::string line = "note " + std::string(94, 'x') + "\n";
    size_t fill = size - page.size();
    std::string lines;
    while (fill - lines.size() > 2 * line.size())
        lines += line;
    lines += "note " + std::string(fill - lines.size() - 6, 'x') + "\n";
    return page.substr(0, 256) + lines + page.substr(256);
}

} // namespace

// A page file is read whole with its open, without asking for its status first, where it fits the buffer kept for
// page files (256 KiB and one byte); what that read cannot take as a page file is read as any open file is. At each
// edge of that read (sizes about the buffer's, a preview block, files that are no page file, FIFOs, devices and
// links) the page reads as through the open that looks at the status first: the same status, the same drawing.
TEST_F(PageFile, APageFileReadWithItsOpenReadsAsAfterALookAtItsStatus) {
    GraphicHandle g(MakeSamplePage());
    {
        DocSetPreviewMaker(NoPreview);
        AtScopeEnd putBack([] { DocSetPreviewMaker(nullptr); });
        ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    }
    const std::string good = ReadBytes(folder / "0001.vrd");
    const std::string preview = "PREVIEW pdf\ndata 100\n" + std::string(100, 'p') + "\nEND\n";
    const std::string previewed = good.substr(0, 256) + preview + good.substr(256);
    constexpr size_t kKept = 256 * 1024 + 1;
    std::filesystem::create_directory(folder / "sub");
    enum class Kind { Bytes, Fifo, Folder, Link };
    struct Case {
        const char* what;
        Kind kind;
        std::string bytes; // the file's bytes, or where the link points
        OSStatusCode status;
    } cases[] = {
        {"a page", Kind::Bytes, good, kStatusOK},
        {"a page with a preview block", Kind::Bytes, previewed, kStatusOK},
        {"one byte less than the buffer takes", Kind::Bytes, PaddedTo(good, kKept - 1), kStatusOK},
        {"as long as the buffer", Kind::Bytes, PaddedTo(good, kKept), kStatusOK},
        {"one byte longer than the buffer", Kind::Bytes, PaddedTo(good, kKept + 1), kStatusOK},
        {"longer than the buffer by its last lines", Kind::Bytes, PaddedTo(good, kKept + 100), kStatusOK},
        {"as long as the buffer, with a preview block", Kind::Bytes, PaddedTo(previewed, kKept), kStatusOK},
        {"one byte less, with a preview block", Kind::Bytes, PaddedTo(previewed, kKept - 1), kStatusOK},
        {"empty", Kind::Bytes, "", kStatusCannotOpen},
        {"one byte", Kind::Bytes, "x", kStatusCannotOpen},
        {"header only", Kind::Bytes, good.substr(0, 256), kStatusFileDamaged},
        {"cut inside the objects", Kind::Bytes, good.substr(0, good.size() / 2), kStatusFileDamaged},
        {"old version", Kind::Bytes, good.substr(0, 8) + "v001" + good.substr(12), kStatusCannotOpen},
        {"a run without line ends", Kind::Bytes, good.substr(0, 256) + std::string(100000, 'v') + good.substr(256),
         kStatusFileDamaged},
        {"FIFO", Kind::Fifo, "", kStatusFileDamaged},
        {"folder", Kind::Folder, "", kStatusFileDamaged},
        {"link to a page", Kind::Link, (folder / "0001.vrd").string(), kStatusOK},
        {"link to a folder", Kind::Link, (folder / "sub").string(), kStatusFileDamaged},
        {"link to nothing", Kind::Link, (folder / "missing.vrd").string(), kStatusCannotOpen},
        {"link to a device that reads nothing", Kind::Link, "/dev/null", kStatusFileDamaged},
        {"link to a device that never ends", Kind::Link, "/dev/zero", kStatusFileDamaged},
    };
    const std::filesystem::path path = folder / "0009.vrd";
    for (const Case& c : cases) {
        std::filesystem::remove_all(path);
        switch (c.kind) {
        case Kind::Bytes:
            WriteBytes(path, c.bytes);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Kind::Folder:
            std::filesystem::create_directory(path);
            break;
        case Kind::Link:
            std::filesystem::create_symlink(c.bytes, path);
            break;
        }
        GraphicHandle looked = NewTestPage(), read = NewTestPage();
        EXPECT_EQ(DocReadURL(path.string(), looked.get()), c.status) << c.what;
        AlertScript(1);
        EXPECT_EQ(DocReadPage(folder.string(), read.get(), 9), c.status) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), c.status == kStatusOK ? 1u : 0u) << c.what << ": a failure is shown";
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        if (c.status == kStatusOK) {
            EXPECT_EQ(DumpPage(read.get()), DumpPage(looked.get())) << c.what;
        }
    }
}

TEST_F(PageFile, EveryTruncationAndFlippedByteIsReadWithoutHarm) {
    GraphicHandle g(MakeSamplePage());
    {
        DocSetPreviewMaker(NoPreview);
        AtScopeEnd putBack([] { DocSetPreviewMaker(nullptr); });
        ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    }
    std::string good = ReadBytes(folder / "0001.vrd");
    // Every cut before the last line's LF (a cut there leaves the "EOF" line whole).
    for (size_t cut = 256; cut + 1 < good.size(); cut += 7) {
        GraphicHandle r = NewTestPage();
        EXPECT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(good.data()), int32_t(cut), r.get()),
                  kStatusFileDamaged)
            << cut;
    }
    for (size_t at = 256; at < good.size(); at += 5) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        GraphicHandle r = NewTestPage();
        OSStatusCode status = DocReadImage(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size()), r.get());
        EXPECT_TRUE(status == kStatusOK || status == kStatusFileDamaged) << at << ": " << status;
    }
}

TEST_F(PageFile, RailLocationsComeBackByName) {
    OrtAppend(ShortStringFrom("Cab1"));
    OrtAppend(ShortStringFrom("Cab2"));
    GraphicHandle g = NewTestPage(1);
    uint8_t work[116] = {};
    StoreU16(work, 0x8B2);
    StoreU16(work + 2, 116);
    StoreU32(work + 36, 2);
    StoreF32(work + 48, 35);
    ObjNewWork(g.get(), work, {0, 0});
    uint8_t comp[116] = {};
    StoreU16(comp, 0xD1);
    StoreU16(comp + 2, 116);
    StoreU32(comp + 36, 2);
    ObjAddItem(g.get(), comp);
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    EXPECT_NE(ReadBytes(folder / "0001.vrd").find("\nort Cab2\n"), std::string::npos);
    GraphicHandle back = NewTestPage();
    ASSERT_EQ(DocReadPage(folder.string(), back.get(), 1), 0);
    ObjectEntry* e = ObjIndexEntry(back.get(), 1);
    ASSERT_NE(e, nullptr);
    uint8_t* main = ObjFindMainItem(back.get(), e->offset);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(LoadU32(main + 36), 2u) << "the rail's location is found by its name, not taken as entry 1";
    uint8_t* last = nullptr;
    for (uint8_t* it = ObjItemFirst(back.get(), e->offset); it; it = ObjItemNext(back.get(), e->offset, it))
        if (LoadU16(it) == 0xD1) last = it;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(LoadU32(last + 36), 2u);
}

TEST_F(PageFile, AProjectPageIsReadFromTheProjectsPackage) {
    GraphicHandle g = NewTestPage();
    pro.url.clear();
    EXPECT_EQ(DocReadProjectPage(g.get(), 1), -1) << "no package yet: silent";
    GraphicHandle page(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), page.get(), 5), 0);
    pro.url = folder.string();
    EXPECT_EQ(DocReadProjectPage(g.get(), 5), 0);
    EXPECT_EQ(g->pageNumber, 5);
    pro.url.clear();
}

// A small page written from HEADER on equals a reference file written by hand from the format; a drawing-stream
// entry of the EXTENSION section ends with its own "End" and nothing more.
// A page read from a file that has no layers, styles or undo step yet holds those stores without making them; each
// is made when first written. Every road through them must go as it goes on a page whose stores were all made with
// it: counts and listings of the empty stores, a save, an undo step recorded, undone and reset, layers and dashes
// added, the page's objects copied into other pages, the close.
TEST_F(PageFile, StoresMadeWhenFirstWrittenActAsStoresMadeWithThePage) {
    DocSetPreviewMaker(NoPreview);
    AtScopeEnd putBack([] { DocSetPreviewMaker(nullptr); });
    const std::string file = (folder / "plain.vrd").string();
    {
        GraphicHandle source(GraphicCreatePage(1, 8));
        source->page = {0, 0, 1188, 840};
        ObjNewRect(source.get(), 10, 20, 300, 200, 0);
        ObjNewLine(source.get(), 5, 5, 400, 300, 0);
        ASSERT_EQ(ObjIndexCount(source.get()), 2);
        ASSERT_EQ(DocWriteFile(file, source.get()), 0);
    }
    auto withStores = [](GraphicRecord* g) {
        GraphicCreateLayers(g);
        GraphicCreateStyles(g);
        GraphicCreateUndo(g);
        return g;
    };
    auto read = [&](bool storesAtOnce) {
        GraphicRecord* g = GraphicCreatePage(1, 8);
        if (storesAtOnce) withStores(g);
        EXPECT_EQ(DocReadFile(file, g), 0);
        return g;
    };
    auto bytes = [](const DataBuffer* b) {
        return b ? std::string(reinterpret_cast<const char*>(DataBytes(b)), DataLength(b)) : std::string("none");
    };
    // What callers see of the record's stores and objects, and of its file saved now. A save compacts the record,
    // which resets the undo store: the roads through an undo step look without saving.
    int saves = 0;
    auto seen = [&](GraphicRecord* g, bool save) {
        std::string text = "layers " + std::to_string(LayerCount(g)) + " live " + std::to_string(LayerCountLive(g)) +
                           " first live " + std::to_string(LayerLiveToIndex(g, 1)) + " has " +
                           std::to_string(GraphicHasLayers(g)) + " dashes " +
                           std::to_string(GraphicStyleCount(g, kStyleDash)) + " step " +
                           (UndoCurrentAction(g) ? "yes" : "no") + "\n" + bytes(g->objects) + bytes(g->stream);
        if (!save) return text;
        std::string saved = (folder / ("saved" + std::to_string(++saves) + ".vrd")).string();
        EXPECT_EQ(DocWriteFile(saved, g), 0);
        return text + Sections(ReadBytes(saved));
    };

    // The listings of the diagnostic window show a store not made yet as the empty store it stands for.
    {
        GraphicHandle later(read(false)), atOnce(read(true));
        std::string listed[2];
        for (int k = 0; k < 2; ++k)
            for (int32_t i : {0, 1, 2}) {
                GraphicRecord* g = k == 0 ? later.get() : atOnce.get();
                AppInfoDumpLayer(listed[k], g, i);
                AppInfoDumpGraphicStyle(listed[k], g, i);
                AppInfoDumpUndo(listed[k], g, i);
            }
        EXPECT_EQ(listed[0], listed[1]);
        EXPECT_EQ(listed[0].find("Nicht vorhanden"), std::string::npos) << listed[0];
    }

    GraphicHandle later(read(false)), atOnce(read(true));
    ASSERT_EQ(later->layers, nullptr) << "the file writes none of these stores: the read must not make them";
    ASSERT_EQ(later->styles, nullptr);
    ASSERT_EQ(later->undo, nullptr);
    ASSERT_NE(atOnce->layers, nullptr);
    auto same = [&](const char* road, bool save = true) {
        EXPECT_EQ(seen(later.get(), save), seen(atOnce.get(), save)) << road;
    };
    same("read");
    EXPECT_NE(Sections(ReadBytes(folder / "saved1.vrd")).find("\nLAYERS 0\nEND\n"), std::string::npos)
        << "a table not made yet is saved as the empty one it stands for";
    EXPECT_EQ(later->undo, nullptr) << "looking and saving make nothing";

    for (GraphicRecord* g : {later.get(), atOnce.get()}) {
        GraphicSelectAll(g);
        UndoRecordMove(g, 7, 9, 0);
        GraphicMoveSelection(g, 7, 9);
    }
    ASSERT_NE(UndoCurrentAction(later.get()), nullptr);
    EXPECT_EQ(bytes(later->undo), bytes(atOnce->undo));
    same("a move recorded", false);
    for (GraphicRecord* g : {later.get(), atOnce.get()})
        UndoPerform(g);
    EXPECT_EQ(bytes(later->undo), bytes(atOnce->undo));
    same("the move undone", false);
    same("saved, which resets the undo store");
    EXPECT_EQ(bytes(later->undo), bytes(atOnce->undo));

    DashPattern dash{};
    dash.count = 2;
    dash.lengths[0] = 6;
    dash.lengths[1] = 2;
    for (GraphicRecord* g : {later.get(), atOnce.get()}) {
        EXPECT_EQ(LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, ShortStringFrom("Wires")), 1);
        EXPECT_EQ(StyleAddDash(g, dash), 257);
    }
    EXPECT_EQ(bytes(later->layers), bytes(atOnce->layers));
    EXPECT_EQ(bytes(later->layerNames), bytes(atOnce->layerNames));
    EXPECT_EQ(bytes(later->styles), bytes(atOnce->styles));
    same("a layer and a dash added");

    // The objects copied through a clipping file into a new page of each kind.
    const std::string clip = (folder / "copy.clp").string();
    GraphicSelectAll(later.get());
    ASSERT_EQ(ClipWriteFile(clip, later.get()), 0);
    GraphicHandle copyLater(GraphicCreatePage(2, 8)), copyAtOnce(withStores(GraphicCreatePage(2, 8)));
    for (GraphicRecord* g : {copyLater.get(), copyAtOnce.get()}) {
        FloatRect frame{};
        EXPECT_EQ(ClipReadFile(clip, g, frame), 0);
    }
    EXPECT_EQ(ObjIndexCount(copyLater.get()), 2);
    EXPECT_EQ(seen(copyLater.get(), true), seen(copyAtOnce.get(), true)) << "copied";
}

TEST_F(PageFile, AWrittenPageEqualsItsReferenceFile) {
    DocSetPreviewMaker(NoPreview);
    AtScopeEnd putBack([] { DocSetPreviewMaker(nullptr); });
    for (int k = 0; k < kDateFormatCount; ++k)
        DateFormatTable[k] = ShortStringFrom(kDateFormatBuiltIn[k]);
    GraphicHandle page(GraphicCreatePage(3, 8));
    GraphicRecord* g = page.get();
    GraphicDisposeLayers(g);
    g->pageFormat = 8;
    g->createDate = (2024u << 16) | (3 << 8) | 4;
    g->modifyDate = (2025u << 16) | (6 << 8) | 7;
    g->unit = 1;
    g->scale = 1;
    g->res = 100;
    g->page = {0, 0, 1188, 840};
    g->draw = {20, 20, 1148, 800};
    g->pfad = {0, 0, 0, 0};
    g->null = {0, 0};
    g->dateFormat = 3;
    g->grid = 5;
    g->flags = 0xFFFF;
    DataBuffer* s = StreamCreate(0, 0, 20, 10, 0x45544101, 777, 32);
    StreamAddName(s, ShortStringFrom("Coil"));
    StreamAddOrigin(s, 0, 0);
    StreamSetLineSize(s, 0.25f);
    StreamAddRect(s, 0, 0, 20, 10);
    StreamAddLine(s, {0, 5}, {-4, 5});
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    int32_t ext = GraphicExtAddStream(g, s);
    ReleaseRef(s);
    ASSERT_EQ(ext, 1);
    GraphicExtRecord(g->extensions, ext)->uses = 1;
    PenReset();
    Pen.lineCaps = 0;
    Pen.fillKind = 0;
    Pen.fillWide = 0;
    Pen.lineWidth = 2;
    Pen.lineColor = 0xFF0000;
    ObjNewRect(g, 10, 20, 100, 50, 0);
    ASSERT_EQ(DocWritePage(folder.string(), g, 3), 0);
    std::string expected =
        ReadBytes(std::filesystem::path(TestSourceDir()) / "tests" / "fixtures" / "page_stream_entry_ends_once.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadBytes(folder / "0003.vrd").substr(265), expected);
}

// The same reference file, behind a file header laid out here byte by byte, read by the page reader: the page it
// describes comes back, without the writer having made any of its bytes.
TEST_F(PageFile, TheReferenceFileReadsIntoThePageItDescribes) {
    for (int k = 0; k < kDateFormatCount; ++k)
        DateFormatTable[k] = ShortStringFrom(kDateFormatBuiltIn[k]);
    // Length 256 big-endian, type 'xDoc', version 'v100', the writing edition, LF, no text lines, LF at byte 255.
    std::string file(256, '\0');
    file.replace(0, 16, std::string("\0\0\1\0xDocv100QRBZ", 16));
    file[16] = '\n';
    file[255] = '\n';
    file +=
        ReadBytes(std::filesystem::path(TestSourceDir()) / "tests" / "fixtures" / "page_stream_entry_ends_once.txt");
    const std::string path = (folder / "by_hand.vrd").string();
    WriteBytes(path, file);
    GraphicHandle page(GraphicCreatePage(3, 0));
    GraphicRecord* g = page.get();
    ASSERT_EQ(DocReadFile(path, g), kStatusOK);

    // HEADER: A4 landscape (8), the dates as year << 16 | month << 8 | day, millimetres, the paper and the frame,
    // the date format "dd.MM.yyyy" (3), a 5-point grid.
    EXPECT_EQ(g->pageFormat, 8);
    EXPECT_EQ(g->createDate, (2024u << 16) | (3 << 8) | 4);
    EXPECT_EQ(g->modifyDate, (2025u << 16) | (6 << 8) | 7);
    EXPECT_EQ(g->unit, 1);
    EXPECT_EQ(g->res, 100);
    EXPECT_EQ(g->dateFormat, 3);
    EXPECT_EQ(g->grid, 5);
    const FloatRect paper{0, 0, 1188, 840}, frame{20, 20, 1148, 800};
    for (const auto& [got, want] : {std::pair{g->page, paper}, std::pair{g->draw, frame}}) {
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.w, want.w);
        EXPECT_FLOAT_EQ(got.h, want.h);
    }

    // EXTENSION: one drawing stream, symbol ETA001 (0x45544101), stamp 777, 20 x 10 points, named "Coil".
    ASSERT_EQ(GraphicExtCount(g->extensions), 1);
    EXPECT_EQ(GraphicExtRecord(g->extensions, 1)->type, kExtStream);
    ASSERT_GE(GraphicExtDataSize(g->extensions, 1), kStreamHeaderSize);
    StreamHeader head;
    std::memcpy(&head, GraphicExtData(g->extensions, 1), sizeof head);
    EXPECT_EQ(head.stream, 0x45544101u);
    EXPECT_EQ(head.secs, 777u);
    EXPECT_FLOAT_EQ(head.frame.w, 20);
    EXPECT_FLOAT_EQ(head.frame.h, 10);

    // OBJECTS: the rect written as x, page height - (y + h), w, h: (10, 840 - 70) is (10, 20) on the page; its pen.
    ASSERT_EQ(ObjIndexCount(g), 1);
    ObjectEntry* e = ObjIndexEntry(g, 1);
    EXPECT_EQ(ObjStatusKind(e->status), kKindRect & 0xFF);
    uint8_t* main = ObjFindMainItem(g, e->offset);
    ASSERT_NE(main, nullptr);
    FloatRect r = ItemRect(main);
    EXPECT_FLOAT_EQ(r.x, 10);
    EXPECT_FLOAT_EQ(r.y, 20);
    EXPECT_FLOAT_EQ(r.w, 100);
    EXPECT_FLOAT_EQ(r.h, 50);
}

// Column items shorter than their fixed head are damaged: the list writes the sound columns only.
TEST_F(PageFile, AListWritesOnlyColumnsThatHoldTheirHead) {
    GraphicHandle page(GraphicCreatePage(1, 9));
    GraphicRecord* g = page.get();
    ListItemHead head{};
    head.head.code = kKindList;
    head.frame = {10, 10, 100, 40};
    head.columns = 2;
    ObjNewList(g, reinterpret_cast<const uint8_t*>(&head), nullptr, 0);
    ColumnItemHead column{};
    column.width = 30;
    ObjAddColumn(g, reinterpret_cast<const uint8_t*>(&column), nullptr);
    const uint8_t shortColumn[8] = {102, 0, 8, 0, 0, 0, 0x20, 0x41}; // code 102, size 8, width 10
    ObjAddItem(g, shortColumn);
    ASSERT_EQ(DocWritePage(folder.string(), g, 1), 0);
    std::string bytes = Sections(ReadBytes(folder / "0001.vrd"));
    // Each column block has one "width" line; the list head has none.
    size_t columns = 0;
    for (size_t at = bytes.find("\nwidth "); at != std::string::npos; at = bytes.find("\nwidth ", at + 1))
        ++columns;
    EXPECT_EQ(columns, 1u);
    EXPECT_NE(bytes.find("\nwidth 30\n"), std::string::npos);
}

// A page file read from disk leaves its preview block there; what it reads must be what the reader makes of the
// whole file, also where the preview block is not as written: a data count off by one either way or beyond the end,
// an empty preview, no preview, the END line missing, the preview after the header, the file cut inside it.
TEST_F(PageFile, APageReadWithoutItsPreviewEqualsTheWholeFileRead) {
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    std::string good = ReadBytes(folder / "0001.vrd");
    size_t preview = good.find("PREVIEW pdf\ndata ");
    ASSERT_NE(preview, std::string::npos);
    size_t countAt = preview + 17, countEnd = good.find('\n', countAt);
    long count = std::stol(good.substr(countAt, countEnd - countAt));
    ASSERT_GT(count, 0);
    size_t dataEnd = countEnd + 1 + size_t(count) + 1;
    ASSERT_EQ(good.substr(dataEnd, 4), "END\n");
    auto withCount = [&](long n) { return good.substr(0, countAt) + std::to_string(n) + good.substr(countEnd); };
    size_t header = good.find("HEADER\n");
    const struct {
        const char* what;
        std::string bytes;
        bool intact = false; // the page's sections are all there as written
    } cases[] = {
        {"as written", good, true},
        {"count one short", withCount(count - 1)},
        {"count one over", withCount(count + 1)},
        {"count beyond the end", withCount(long(good.size()) * 2)},
        {"empty preview", good.substr(0, countAt) + "0\nEND\n" + good.substr(dataEnd + 4), true},
        {"no preview", good.substr(0, preview) + good.substr(dataEnd + 4), true},
        {"no END line", good.substr(0, dataEnd) + good.substr(dataEnd + 4)},
        {"after the header",
         good.substr(0, preview) + good.substr(dataEnd + 4, header - dataEnd - 4) +
             good.substr(preview, dataEnd + 4 - preview) + good.substr(header),
         true},
        {"cut inside the preview", good.substr(0, countEnd + 1 + size_t(count) / 2)},
    };
    // A small file is read whole and its preview left out in memory, a large one (here the same bytes followed by
    // lines the reader never reaches after EOF) steps over its preview on disk: both must read the same.
    std::string padding;
    for (int k = 0; k < 40000; ++k)
        padding += "pad 12345678\n";
    for (const auto& c : cases) {
        for (const std::string& bytes : {c.bytes, c.bytes + padding}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << bytes.size() << " bytes");
            WriteBytes(folder / "0002.vrd", bytes);
            GraphicHandle whole = NewTestPage();
            OSStatusCode expected =
                DocReadImage(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), whole.get());
            if (expected == kStatusOK) DocReadFinish(whole.get());
            GraphicHandle read = NewTestPage();
            OSStatusCode status = DocReadFile((folder / "0002.vrd").string(), read.get());
            EXPECT_EQ(status, expected);
            if (status == kStatusOK && expected == kStatusOK) {
                EXPECT_EQ(DumpPage(read.get()), DumpPage(whole.get()));
            }
            if (c.intact) {
                EXPECT_EQ(status, kStatusOK);
                EXPECT_EQ(DumpPage(whole.get()), DumpPage(g.get()));
            }
        }
    }
}

// A page file that changes size between its opening and its reading: cut, it is damaged; grown behind its end, the
// page reads as written; the bytes read are the file's whole content of the moment, wherever the descriptor stood.
TEST_F(PageFile, APageFileThatChangesSizeWhileOpenReadsWhatItHoldsWhenRead) {
    GraphicHandle g(MakeSamplePage());
    ASSERT_EQ(DocWritePage(folder.string(), g.get(), 1), 0);
    const std::filesystem::path page = folder / "0001.vrd";
    const std::string good = ReadBytes(page);
    const struct {
        const char* what;
        std::string after; // the file's content once opened
        OSStatusCode status;
    } cases[] = {
        {"cut before its end", good.substr(0, good.size() / 2), kStatusFileDamaged},
        {"cut to its header", good.substr(0, 256), kStatusFileDamaged},
        {"grown behind its end", good + "more 1\n", kStatusOK},
        {"the same", good, kStatusOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(page, good);
        int fd = open(page.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(pwrite(fd, c.after.data(), c.after.size(), 0), ssize_t(c.after.size()));
        GraphicHandle read = NewTestPage();
        OSStatusCode status = DocRead(fd, read.get());
        close(fd);
        EXPECT_EQ(status, c.status);
        if (status == kStatusOK) {
            DocReadFinish(read.get());
            EXPECT_EQ(DumpPage(read.get()), DumpPage(g.get()));
        }
    }
}

// A page of the first releases (no "release" line, or release 0) wrote its article keys in Mac OS Roman and kept
// no reliable count of a column title's lines: the reader converts the key and counts the lines again. A page of a
// later release is read as it stands.
TEST_F(PageFile, PagesOfTheFirstReleasesHaveKeysConvertedAndTitleLinesRecounted) {
    struct Case {
        const char* release;
        std::string key;
        uint16_t titleLines;
    } cases[] = {
        // Mac OS Roman 0x9F is a u with diaeresis; the title "Tag" takes one line at the column's width.
        {"", "M\xC3\xBCller", 1},
        {"release 0\n", "M\xC3\xBCller", 1},
        {"release 2\n", std::string("M\x9F") + "ller", 7},
    };
    for (const Case& c : cases) {
        std::string page = std::string(256, '\0') + "HEADER\n" + c.release +
                           "paper 0 0 1000 800\nEND\nOBJECTS 2\n"
                           "Obj Symb\npt 10 10\nkind MGer_A\nrect 0 0 20 10\nsym 0\nref 0\next 0\ntyp M\x9F"
                           "ller\nEnd\n"
                           "Obj List\nrect 50 50 300 100\nkind Ger\ncolumns 1\nend\n"
                           "column ger_ken\nwidth 200\ntitle\ntsize 10\ntlines 7\ntext 3\nTag\nend\nEnd\n"
                           "END\nEOF\n";
        GraphicHandle g(GraphicCreatePage(0, 0));
        ASSERT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(page.data()), int32_t(page.size()), g.get()), 0)
            << c.release;
        std::string key;
        int32_t lines = -1;
        for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i) {
            ObjectEntry* e = ObjIndexEntry(g.get(), i);
            for (uint8_t* item = ObjItemFirst(g.get(), e->offset); item && ItemCode(item) != kItemEnd;
                 item = ObjItemNext(g.get(), e->offset, item)) {
                if ((ItemCode(item) & 0xFF) == kKindSymb)
                    key = ShortStringView(ItemShortString(item, sizeof(SymbItem), 63));
                if (ItemCode(item) == 102) lines = ItemU16(item, offsetof(ColumnItemHead, titleLines));
            }
        }
        EXPECT_EQ(key, c.key) << c.release;
        EXPECT_EQ(lines, c.titleLines) << c.release;
    }
}

// The word of an "Obj" line picks the object's reader whether it stands alone, is followed by flag words after a
// blank or '_', or is a longer word that only begins like a known one; an unknown word's object is stepped over.
TEST_F(PageFile, ObjectWordsPickTheirReaderWithOrWithoutFlags) {
    std::string image = std::string(256, '\0') + "HEADER\nrelease 2\nEND\nOBJECTS 9\n"
                                                 "Obj Line\nline 0 0 10 10\nEnd\n"
                                                 "Obj Line lck\nline 0 0 10 10\nEnd\n"
                                                 "Obj Line_arr\nline 0 0 10 10\nEnd\n"
                                                 "Obj Rectangle\nrect 0 0 5 5\nEnd\n"
                                                 "Obj LineLine\nline 0 0 1 1\nEnd\n"
                                                 "Obj Lines\nline 0 0 1 1\nEnd\n"
                                                 "Obj\nline 0 0 1 1\nEnd\n"
                                                 "Obj Rect\nrect 0 0 5 5\nEnd\n"
                                                 "Obj Text_lck_arr\nrect 0 0 10 10\ntext 2\nab\nEnd\n"
                                                 "END\nEOF\n";
    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()), g.get()), 0);
    struct Made {
        uint32_t kind, flags;
    };
    const Made made[] = {{kKindLine, 0},
                         {kKindLine, kStatusLocked},
                         {kKindLine, kFlagArrows},
                         {kKindRect, 0},
                         {kKindText, kStatusLocked | kFlagArrows}};
    ASSERT_EQ(ObjIndexCount(g.get()), int32_t(std::size(made)));
    for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i) {
        uint32_t status = ObjIndexEntry(g.get(), i)->status;
        EXPECT_EQ(status & 0xFF, made[i - 1].kind) << i;
        EXPECT_EQ(status & (kStatusLocked | kFlagArrows), made[i - 1].flags) << i;
    }
}

// The objects a page image makes, each as its kind and its Locked and Arrows flags; "damaged" when the read failed.
std::string ObjectKinds(const std::string& image) {
    GraphicHandle g = NewTestPage();
    OSStatusCode status = DocReadImage(reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()), g.get());
    std::string kinds = status == kStatusOK ? "" : "damaged";
    for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i) {
        uint32_t status = ObjIndexEntry(g.get(), i)->status;
        kinds += " " + std::to_string(status & 0xFF) + "/" + std::to_string(status & (kStatusLocked | kFlagArrows));
    }
    return kinds;
}

// An "Obj" line's word picks the same reader whether eight bytes from its start lie in the file (the word looked at
// in one piece) or the line ends the file (looked at byte by byte), and the same one the split into words picks: a
// word that only begins like a known one, a longer word, a word ended by a blank, a control byte or '_', a word in
// other case, bytes of UTF-8 and an empty word.
TEST_F(PageFile, ObjectWordsReadTheSameInsideTheFileAndAtItsEnd) {
    struct Case {
        std::string word;
        std::string made; // by the line inside the file
    };
    auto made = [](uint32_t kind, uint32_t flags) {
        return " " + std::to_string(kind) + "/" + std::to_string(flags);
    };
    const Case cases[] = {{"Line", made(kKindLine, 0)},
                          {"Rect", made(kKindRect, 0)},
                          {"Oval", made(kKindOval, 0)},
                          {"Curve", made(kKindCrve, 0)},
                          {"Line_arr", made(kKindLine, kFlagArrows)},
                          {"Line lck", made(kKindLine, kStatusLocked)},
                          {"Oval\tlck", made(kKindOval, kStatusLocked)},
                          {"Rect_", made(kKindRect, 0)},
                          {"Rect x", made(kKindRect, 0)},
                          {"Oval\t", made(kKindOval, 0)},
                          {"Oval_lck_arr", made(kKindOval, kStatusLocked | kFlagArrows)},
                          {"Line\x7f", ""},
                          {"Lines", ""},
                          {"LineLine", ""},
                          {"Rectangle", ""},
                          {"Lin", ""},
                          {"line", ""},
                          {"LINE", ""},
                          {"Rect\xC3\xA9", ""},
                          {"\xC3\xA9", ""},
                          {"_Line", ""},
                          {"", ""}};
    const std::string head = std::string(256, '\0') + "HEADER\nrelease 2\nEND\nOBJECTS 1\nObj ";
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectKinds(head + c.word + "\nEnd\nEND\nEOF\n"), c.made) << c.word;
        // The object block is cut short: the object is made, and the file is damaged.
        EXPECT_EQ(ObjectKinds(head + c.word), c.made.empty() ? "damaged" : "damaged" + c.made) << c.word;
    }
}

// An attribute line sets its own field of the reader's attributes and no other; every key that is not an attribute's
// (one that only begins or ends like one, is one byte longer or shorter, in other case, with UTF-8 bytes, empty) is
// refused and changes nothing. Each line is read from the middle of an image and as its last bytes.
TEST_F(PageFile, AttributeLinesSetTheirFieldAndOnlyTheirKeysDo) {
    struct Field {
        std::string key;
        size_t offset, size;
    };
#define FIELD(key, member) {key, offsetof(KeyReaderAttributes, member), sizeof(KeyReaderAttributes::member)}
    const Field fields[] = {FIELD("layer", layer),      FIELD("lkind", lineKind),  FIELD("lcaps", caps),
                            FIELD("ljoin", join),       FIELD("lsize", lineSize),  FIELD("lcolor", lineColor),
                            FIELD("rotate", rotation),  FIELD("radius", radius),   FIELD("arrbeg", arrowBegin),
                            FIELD("arrend", arrowEnd),  FIELD("fkind", fillKind),  FIELD("fcolor", fillColor),
                            FIELD("tfont", font),       FIELD("tface", face),      FIELD("tkern", kern),
                            FIELD("tsize", textSize),   FIELD("tjust", textJust),  FIELD("tline", textLine),
                            FIELD("tcolor", textColor)};
#undef FIELD
    std::vector<std::string> probes = {"", "l", "End", "rect", "line", "text", "kind", "lsizes", "tcolour", "fkin",
                                       "Ljoin", "LAYER", "lay\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3", "layer1", "rotate2"};
    for (const Field& f : fields) {
        const std::string& k = f.key;
        size_t n = k.size();
        std::string upper = k;
        upper[0] = char(upper[0] - 'a' + 'A');
        // The same first four and last two bytes with one byte more between them.
        std::string longer = k.substr(0, n - 1) + k[n - 2] + k[n - 1];
        std::string shorter = k.substr(0, n - 2) + k[n - 1];
        std::string middle = k;
        middle[n - 3] = '0';
        for (const std::string& p : {k, k + "x", k.substr(0, n - 1), k.substr(1), upper, longer, shorter, middle,
                                     k.substr(0, n - 1) + "\xC3"})
            probes.push_back(p);
    }
    GraphicHandle g = NewTestPage();
    for (const std::string& probe : probes) {
        const std::string line = probe + " 7";
        for (const std::string& image : {std::string(256, '\0') + line + "\nEnd\nEnd\nEnd\nEnd\nEnd\nEnd\nEnd\nEnd\n",
                                         std::string(256, '\0') + line}) {
            KeyReader r;
            KeyReaderInit(r, -1, reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()));
            r.record = g.get();
            ReadKeyLine(r);
            ASSERT_EQ(ShortStringView(r.key), probe);
            std::memset(&r.attr, 0xA5, sizeof r.attr);
            KeyReaderAttributes before = r.attr;
            bool taken = ReadObjectAttribute(r, true);
            std::string expected, changed;
            for (const Field& f : fields) {
                if (f.key == probe) expected = f.key;
                if (std::memcmp(reinterpret_cast<const uint8_t*>(&r.attr) + f.offset,
                                reinterpret_cast<const uint8_t*>(&before) + f.offset, f.size) != 0)
                    changed += f.key;
            }
            EXPECT_EQ(taken, !expected.empty()) << probe;
            EXPECT_EQ(changed, expected) << probe;
            EXPECT_EQ(std::memcmp(&r.attr, &before, sizeof before) != 0, !expected.empty()) << probe;
        }
    }
}

// An attribute value stands for the very double the number conversion gives, whatever its form: the short decimals
// and eight-digit colours read in place, and every form next to them that must take the general conversion.
TEST_F(PageFile, AttributeValuesReadAsTheNumberConversionReadsThem) {
    const std::string values[] = {
        "",          "0",         "-0",        "8",         "0.5",       "0.7",       "-0.7",      ".5",
        "-.5",       "5.",        "-5.",       "-",         ".",         "-.",        "1234",      "12345",
        "-9999",     "00012",     "0012",      "0.05",      "0.123",     "12.34",     "1234.56",   "1234.567",
        "99.99",     "0.01",      "9999.99",   "+3",        " 4",        "4 ",        "1e1",       "1.5e2",
        "2E-1",      "4a",        "a4",        "1.2.3",     "1-2",       "--1",       "0x10",      "1\x7f",
        "&00C00000", "&000000C0", "&FFFFFFFF", "&ffffffff", "&AbCdEf01", "&0",        "&7",        "&12",
        "&123",      "&1234",     "&12345",    "&123456",   "&1234567",  "&12345678", "&123456789", "&",
        "&H0000FFF", "&h1234567", "&O1234567", "&X1010101", "&0000000G", "&G0000000", "&0000 000", "&0000000g",
        "&-1234567", "& 1234567", "\xD9\xA3",  "8\xD9\xA3", "-123.4",    "-1234.56",  "-12345",    "99999999"};
    for (const std::string& v : values) {
        double expected = KeyNumberFromText(v), got = AttributeValueNumber(v);
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << '"' << v << "\" " << expected << " != " << got;
    }
    // Every value of up to six digits with a point and a sign placed anywhere.
    for (int whole = 0; whole <= 5; ++whole)
        for (int fraction = -1; fraction <= 3; ++fraction)
            for (uint32_t seed : {0u, 1u, 7u, 42u, 99u, 12345u, 67890u, 999999u, 500000u, 100001u}) {
                std::string digits = std::to_string(seed);
                digits = std::string(size_t(std::max(0, whole + std::max(fraction, 0) - int(digits.size()))), '0') +
                         digits;
                std::string v = digits.substr(0, size_t(whole));
                if (fraction >= 0) v += "." + digits.substr(size_t(whole), size_t(fraction));
                for (const std::string& s : {v, "-" + v}) {
                    double expected = KeyNumberFromText(s), got = AttributeValueNumber(s);
                    EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << '"' << s << '"';
                }
            }
}

// A text's byte count reads as the number conversion reads its value, whether it is a few plain digits or any other
// form (leading zeros, signs, blanks, a fraction, an exponent, hexadecimal, digits of other scripts, more digits); the
// text then holds that many bytes, and a count below zero is a damaged file.
TEST_F(PageFile, TextByteCountsReadAsTheNumberConversionReadsThem) {
    const std::string values[] = {"0",   "7",    "12",    "0012",  "9999", "10000", "31999", "",    "1a",
                                  "a1",  "-1",   "-0",    "+3",    " 4",   "5 ",    "2.0",   "2.7", "1e1",
                                  "&10", "0x10", "1\x7f", "\xD9\xA3", "0003", "00000", "1/2"};
    const std::string head = std::string(256, '\0') + "HEADER\nrelease 2\nEND\nOBJECTS 1\nObj Text\nrect 0 0 10 10\n";
    for (const std::string& v : values) {
        std::string line = "text " + v + "\n";
        KeyReader r;
        KeyReaderInit(r, -1, reinterpret_cast<const uint8_t*>(line.data()), int32_t(line.size()));
        r.position = 0;
        ReadKeyLine(r);
        ASSERT_EQ(ShortStringView(r.value), v);
        int32_t count = KeyReaderValueInt(r);
        std::string image = head + line + std::string(size_t(std::max(count, 0)), 'x') + "\nEnd\nEND\nEOF\n";
        GraphicHandle g = NewTestPage();
        OSStatusCode status =
            DocReadImage(reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()), g.get());
        if (count < 0) {
            EXPECT_NE(status, kStatusOK) << v;
            EXPECT_EQ(ObjIndexCount(g.get()), 0) << v;
            continue;
        }
        EXPECT_EQ(status, kStatusOK) << v;
        ASSERT_EQ(ObjIndexCount(g.get()), 1) << v;
        int32_t length = -1;
        uint32_t offset = ObjIndexEntry(g.get(), 1)->offset;
        for (uint8_t* item = ObjItemFirst(g.get(), offset); item; item = ObjItemNext(g.get(), offset, item))
            if (ItemCode(item) == kKindText) length = ItemU16(item, offsetof(TextItemHead, length));
        EXPECT_EQ(length, count) << v;
    }
}

// A text's line spacing is its "tline" value in 1/256 of a line, rounded half away from zero and held to 0..65535;
// 0 is single spacing. Whole numbers of 1/256 and every other value read alike.
TEST_F(PageFile, TextLineSpacingsAreRoundedToTheirStep) {
    const std::string values[] = {"0",    "1",     "1.5",   "1.3",  "0.999", "2.00390625", "1.001953125", "0.5",
                                  "255.99", "256", "300",   "-1",   "-0.001", "1e-9",      "0.00390625",  "-0"};
    const std::string head = std::string(256, '\0') + "HEADER\nrelease 2\nEND\nOBJECTS 1\nObj Text\n";
    for (const std::string& v : values) {
        std::string image = head + "tline " + v + "\nrect 0 0 10 10\ntext 1\nx\nEnd\nEND\nEOF\n";
        GraphicHandle g = NewTestPage();
        ASSERT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()), g.get()), 0);
        ASSERT_EQ(ObjIndexCount(g.get()), 1) << v;
        int32_t spacing = -1;
        uint32_t offset = ObjIndexEntry(g.get(), 1)->offset;
        for (uint8_t* item = ObjItemFirst(g.get(), offset); item; item = ObjItemNext(g.get(), offset, item))
            if (ItemCode(item) == kItemTextStyle) spacing = ItemU16(item, offsetof(TextStyleItem, lineSpacing));
        double step = double(std::stof(v)) * 256;
        int32_t expected = step == 0 ? 256 : int32_t(std::clamp(std::round(step), 0.0, 65535.0));
        EXPECT_EQ(spacing, expected) << v;
    }
}
