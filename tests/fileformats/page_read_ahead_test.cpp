// Page files asked of the kernel ahead of a loop that loads the pages of the open package: each file of the loop once,
// up to 16 ahead of the page being read, none when the system holds them already, none for pages passed over or in
// memory; the loop reads every page file itself, so that its drawings and statuses are those of the plain reads,
// also of a file changed after it was asked for.
#include "fileformats/page_read_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "platform/files.h"
#include "support/project_fixture.h"

namespace {

constexpr int kPages = 6;

DataBuffer* NoPreview(GraphicRecord*) {
    return nullptr;
}

// The page files the tests write are in the page cache; the read-ahead is to ask for them as if they were on the disk.
bool NotCached(std::string_view) {
    return false;
}
bool Cached(std::string_view) {
    return true;
}

class PageReadAheadTest : public ::testing::Test {
protected:
    std::string folder;

    // The files asked of the kernel, in the order asked, as names (0003.vrd).
    static inline std::vector<std::string> asked;
    static void Note(std::string_view path) { asked.push_back(std::filesystem::path(path).filename().string()); }
    static std::vector<std::string> Names(int first, int last) {
        std::vector<std::string> names;
        for (int n = first; n <= last; ++n)
            names.push_back(std::string(ShortStringView(PageFileName(n))));
        return names;
    }

    void SetUp() override {
        TestProjectOpen();
        DocSetPreviewMaker(NoPreview);
        PageReadAheadSetCacheProbe(NotCached);
        asked.clear();
        PageReadAheadSetAdvisor(Note);
        folder = (std::filesystem::temp_directory_path() /
                  ("orvanta-read-ahead-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vrf"))
                     .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        pro.url = folder;
        pro.pages = 999;
        AddPages(1, kPages);
    }
    // Pages first to last, page n with page file n of n rectangles.
    void AddPages(int first, int last) {
        for (int n = first; n <= last; ++n) {
            PageRecord r{};
            r.state = kPageUsed;
            r.number = int16_t(n);
            r.file = int16_t(n);
            PgeAdd(r);
            WritePage(n, n);
        }
        PgeMapRebuild();
    }
    void TearDown() override {
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        pro.url.clear();
        DocSetPreviewMaker(nullptr);
        PageReadAheadSetCacheProbe(nullptr);
        PageReadAheadSetAdvisor(nullptr);
        TestProjectClose();
        std::filesystem::remove_all(folder);
    }

    // Page file n holding `rects` rectangles, written as the program writes page files.
    void WritePage(int n, int rects) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(n), 0);
        for (int k = 0; k < rects; ++k)
            ObjNewRect(g, float(10 * k), float(n), 5, 5, 0);
        ASSERT_EQ(DocWritePage(folder, g, n), 0);
        GraphicDispose(g);
    }

    // The page loaded, as its bytes in memory, and released again.
    static std::vector<uint8_t> Load(uint32_t page) {
        EXPECT_EQ(DocLoadPage(page), 0) << page;
        GraphicRecord* g = PgeGetView(page);
        if (!g) return {};
        const uint8_t* bytes = DataBytes(g->stream);
        std::vector<uint8_t> stream(bytes, bytes + DataLength(g->stream));
        bytes = DataBytes(g->objects);
        stream.insert(stream.end(), bytes, bytes + DataLength(g->objects));
        PgeDisposeView(page);
        return stream;
    }
    static int32_t Objects(uint32_t page) {
        EXPECT_EQ(DocLoadPage(page), 0) << page;
        GraphicRecord* g = PgeGetView(page);
        int32_t n = g ? ObjIndexCount(g) : -1;
        PgeDisposeView(page);
        return n;
    }
    static std::vector<uint32_t> AllPages() { return PageReadAheadNumbered(1, kPages); }
};

} // namespace

// A loop over many pages: the first 16 files are asked for as it starts, then each page read asks for the file 16
// pages on, every file once and in the loop's order; the drawings are those the plain reads give.
TEST_F(PageReadAheadTest, TheLoopAsksForTheFilesAheadOnceEachAndReadsThePagesAsAlways) {
    constexpr int kMany = 40;
    AddPages(kPages + 1, kMany);
    std::vector<std::vector<uint8_t>> plain;
    for (uint32_t page = 1; page <= kMany; ++page)
        plain.push_back(Load(PgeMapGet(page)));
    ASSERT_TRUE(asked.empty()) << "no loop, nothing asked for";
    {
        PageReadAhead ahead(PageReadAheadNumbered(1, kMany));
        EXPECT_EQ(asked, Names(1, 16)) << "as the loop starts";
        EXPECT_EQ(Load(PgeMapGet(1)), plain[0]);
        EXPECT_EQ(asked, Names(1, 17)) << "page 1 read: up to 16 ahead of it";
        for (int n = 2; n <= kMany; ++n)
            EXPECT_EQ(Load(PgeMapGet(uint32_t(n))), plain[size_t(n - 1)]) << n;
        EXPECT_EQ(asked, Names(1, kMany)) << "each file once";
    }
    asked.clear();
    EXPECT_EQ(Objects(PgeMapGet(3)), 3);
    EXPECT_TRUE(asked.empty()) << "the loop is over: nothing more is asked for";
    EXPECT_EQ(PageReadAheadNumbered(2, 4), (std::vector<uint32_t>{PgeMapGet(2), PgeMapGet(3), PgeMapGet(4)}));
}

// Page files the system holds in memory already are not asked for: it would cost a call per file and save nothing.
// The probe looks at a few files spread over the loop, and one not held is enough to ask for them.
TEST_F(PageReadAheadTest, FilesInThePageCacheAreNotAskedFor) {
    PageReadAheadSetCacheProbe(Cached);
    {
        PageReadAhead ahead(AllPages());
        for (uint32_t page = 1; page <= kPages; ++page)
            EXPECT_EQ(Objects(PgeMapGet(page)), int32_t(page));
        EXPECT_TRUE(asked.empty());
    }
    static std::string notHeld;
    notHeld = folder + "/" + std::string(ShortStringView(PageFileName(kPages)));
    PageReadAheadSetCacheProbe([](std::string_view path) { return path != notHeld; });
    PageReadAhead ahead(AllPages());
    for (uint32_t page = 1; page <= kPages; ++page)
        EXPECT_EQ(Objects(PgeMapGet(page)), int32_t(page));
    EXPECT_EQ(asked, Names(1, kPages)) << "the last file is not held: the loop's files are asked for";
}

// A page whose drawing is in memory is not asked for; a page loaded out of turn moves the loop on, one behind it or
// asked again asks for nothing; a second read-ahead while one is active asks for nothing.
TEST_F(PageReadAheadTest, PagesInMemoryPassedOverOrAskedAgainAskForNothingMore) {
    constexpr int kMany = 30;
    AddPages(kPages + 1, kMany);
    ASSERT_EQ(DocLoadPage(PgeMapGet(2)), 0);
    {
        PageReadAhead ahead(PageReadAheadNumbered(1, kMany));
        std::vector<std::string> first = Names(1, 17);
        first.erase(first.begin() + 1);
        EXPECT_EQ(asked, first) << "page 2 is in memory";
        EXPECT_EQ(Objects(PgeMapGet(5)), 5); // 1, 3 and 4 passed over
        std::vector<std::string> on = first;
        for (const std::string& name : Names(18, 21))
            on.push_back(name);
        EXPECT_EQ(asked, on) << "up to 16 files after page 5";
        EXPECT_EQ(Objects(PgeMapGet(3)), 3); // behind the loop now
        EXPECT_EQ(Objects(PgeMapGet(5)), 5); // asked again
        EXPECT_EQ(asked, on);
        PageReadAhead inner(PageReadAheadNumbered(1, kMany));
        EXPECT_EQ(asked, on) << "another read-ahead while one is active asks for nothing";
    }
}

// The loop reads each file as it is when the loop reaches it: one saved again after it was asked for gives its new
// drawing.
TEST_F(PageReadAheadTest, AFileSavedAgainAfterItWasAskedForIsReadAsItIsNow) {
    PageReadAhead ahead(AllPages());
    EXPECT_EQ(Objects(PgeMapGet(1)), 1);
    WritePage(3, 30);
    EXPECT_EQ(Objects(PgeMapGet(2)), 2);
    EXPECT_EQ(Objects(PgeMapGet(3)), 30);
}

// The loop opens its page files through the package folder it holds open: a file that is missing, damaged, a FIFO or
// a link to a folder gives the status of the plain read by path (a FIFO at once), whether the files are asked for or
// held in memory already.
TEST_F(PageReadAheadTest, AMissingOrDamagedPageFileGivesTheStatusOfThePlainRead) {
    auto path = [&](int n) { return folder + "/" + std::string(ShortStringView(PageFileName(n))); };
    std::filesystem::remove(path(2));
    std::filesystem::remove(path(5));
    ASSERT_EQ(::mkfifo(path(5).c_str(), 0600), 0);
    std::filesystem::remove(path(6));
    std::filesystem::create_directory(folder + "/sub");
    std::filesystem::create_directory_symlink(folder + "/sub", path(6));
    {
        std::string damaged = folder + "/" + std::string(ShortStringView(PageFileName(4)));
        std::vector<uint8_t> bytes;
        ASSERT_EQ(FilesReadAll(damaged, bytes), 0);
        bytes.resize(bytes.size() / 2); // cut before its objects end
        ASSERT_EQ(FilesWriteAtomic(damaged, bytes.data(), bytes.size()), 0);
    }
    std::vector<OSStatusCode> plain;
    for (uint32_t page = 1; page <= kPages; ++page) {
        plain.push_back(DocLoadPage(page));
        PgeDisposeView(page);
    }
    EXPECT_EQ(plain, (std::vector<OSStatusCode>{0, kStatusCannotOpen, 0, kStatusFileDamaged, kStatusFileDamaged,
                                                kStatusFileDamaged}));
    for (PageReadAheadCacheProbe probe : {NotCached, Cached}) {
        PageReadAheadSetCacheProbe(probe);
        PageReadAhead ahead(AllPages());
        for (uint32_t page = 1; page <= kPages; ++page) {
            EXPECT_EQ(DocLoadPage(page), plain[page - 1]) << page;
            EXPECT_EQ(PgeGetView(page) != nullptr, plain[page - 1] == 0) << page;
            PgeDisposeView(page);
        }
    }
}
