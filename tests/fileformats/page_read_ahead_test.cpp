// Page files read ahead while a loop loads the pages of the open package: the drawings are those the plain reads
// give, files the loop passes over or asks for out of turn are read as always, and a page file the program or another
// one changes after it was read ahead is read anew.
#include "fileformats/page_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/sys.h"
#include "support/project_fixture.h"

namespace {

constexpr int kPages = 6;

DataBuffer* NoPreview(GraphicRecord*) {
    return nullptr;
}

// The page files the tests write are in the page cache; the read-ahead is to take them as if they were on the disk.
bool NotCached(std::string_view) {
    return false;
}
bool Cached(std::string_view) {
    return true;
}

class PageReadAheadTest : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        TestProjectOpen();
        DocSetPreviewMaker(NoPreview);
        PageReadAheadSetCacheProbe(NotCached);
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

bool TwoProcessors() {
    return SysProcessorsAvailable() >= 2;
}

TEST_F(PageReadAheadTest, PagesReadAheadAreThePagesThePlainReadGives) {
    if (!TwoProcessors()) GTEST_SKIP() << "one processor: nothing is read ahead";
    std::vector<std::vector<uint8_t>> plain;
    for (uint32_t page = 1; page <= kPages; ++page)
        plain.push_back(Load(page));
    PageReadAhead ahead(AllPages());
    for (uint32_t page = 1; page <= kPages; ++page)
        EXPECT_EQ(Load(page), plain[page - 1]) << page;
    EXPECT_EQ(ahead.Taken(), kPages);
    EXPECT_EQ(PageReadAheadNumbered(2, 4), (std::vector<uint32_t>{PgeMapGet(2), PgeMapGet(3), PgeMapGet(4)}));
}

// Page files the system holds in memory already are read by the loop itself: the second thread would only hand them
// over. The probe looks at a few files spread over the loop, and one not held is enough to read ahead.
TEST_F(PageReadAheadTest, FilesInThePageCacheAreLeftToTheLoop) {
    if (!TwoProcessors()) GTEST_SKIP() << "one processor: nothing is read ahead";
    PageReadAheadSetCacheProbe(Cached);
    {
        PageReadAhead ahead(AllPages());
        for (uint32_t page = 1; page <= kPages; ++page)
            EXPECT_EQ(Objects(PgeMapGet(page)), int32_t(page));
        EXPECT_EQ(ahead.Taken(), 0);
    }
    static std::string notHeld;
    notHeld = folder + "/" + std::string(ShortStringView(PageFileName(kPages)));
    PageReadAheadSetCacheProbe([](std::string_view path) { return path != notHeld; });
    PageReadAhead ahead(AllPages());
    for (uint32_t page = 1; page <= kPages; ++page)
        EXPECT_EQ(Objects(PgeMapGet(page)), int32_t(page));
    EXPECT_EQ(ahead.Taken(), kPages) << "the last file is not held: the loop's files are read ahead";
}

TEST_F(PageReadAheadTest, FilesPassedOverOrAskedAgainAreReadAsAlways) {
    if (!TwoProcessors()) GTEST_SKIP() << "one processor: nothing is read ahead";
    // A page whose drawing is in memory is not read ahead; one loaded out of turn is read from its file.
    ASSERT_EQ(DocLoadPage(PgeMapGet(2)), 0);
    {
        PageReadAhead ahead(AllPages());
        EXPECT_EQ(Objects(PgeMapGet(1)), 1);
        EXPECT_EQ(Objects(PgeMapGet(4)), 4); // 3 passed over
        EXPECT_EQ(Objects(PgeMapGet(3)), 3); // behind the loop now
        EXPECT_EQ(Objects(PgeMapGet(1)), 1); // asked again
        EXPECT_EQ(ahead.Taken(), 2);
        // The read-ahead ends with files 5 and 6 read and never taken.
    }
    EXPECT_EQ(Objects(PgeMapGet(5)), 5);
    // Another read-ahead while one is active reads nothing.
    PageReadAhead outer(AllPages());
    PageReadAhead inner(AllPages());
    EXPECT_EQ(Objects(PgeMapGet(1)), 1);
    EXPECT_EQ(inner.Taken(), 0);
    EXPECT_EQ(outer.Taken(), 1);
}

// More files than the thread reads ahead at once: it waits for the loop and goes on, also after the loop passed
// over more files than it holds.
TEST_F(PageReadAheadTest, ALongLoopIsCarriedThroughTheWindowOfFilesAhead) {
    if (!TwoProcessors()) GTEST_SKIP() << "one processor: nothing is read ahead";
    constexpr int kMany = 60;
    AddPages(kPages + 1, kMany);
    {
        PageReadAhead ahead(PageReadAheadNumbered(1, kMany));
        for (int n = 1; n <= kMany; ++n)
            EXPECT_EQ(Objects(PgeMapGet(uint32_t(n))), n);
        EXPECT_EQ(ahead.Taken(), kMany);
    }
    PageReadAhead ahead(PageReadAheadNumbered(1, kMany));
    EXPECT_EQ(Objects(PgeMapGet(1)), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the thread fills its window and waits
    for (int n = 40; n <= kMany; ++n)
        EXPECT_EQ(Objects(PgeMapGet(uint32_t(n))), n);
    EXPECT_EQ(ahead.Taken(), 1 + kMany - 40 + 1);
}

TEST_F(PageReadAheadTest, APageFileRewrittenAfterItWasReadAheadIsReadAnew) {
    if (!TwoProcessors()) GTEST_SKIP() << "one processor: nothing is read ahead";
    PageReadAhead ahead(AllPages());
    EXPECT_EQ(Objects(PgeMapGet(1)), 1);
    // Time for the thread to read the files after the first before one of them is saved again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WritePage(3, 9);
    EXPECT_EQ(Objects(PgeMapGet(2)), 2);
    EXPECT_EQ(Objects(PgeMapGet(3)), 9);
    EXPECT_EQ(Objects(PgeMapGet(4)), 4);
    EXPECT_EQ(ahead.Taken(), 1) << "after the change nothing more is taken from memory";
}

// Another program changes a page file after the thread read it and before the loop asks for it: the loop gets what
// a plain read of the file gives now, not the bytes read ahead, and nothing more is taken from memory.
TEST_F(PageReadAheadTest, APageFileChangedByAnotherProgramAfterItWasReadAheadIsReadAnew) {
    if (!TwoProcessors()) GTEST_SKIP() << "one processor: nothing is read ahead";
    enum class Change { Replaced, WrittenOver, Cut, Removed };
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"replaced by a file of 99 objects", Change::Replaced},
        {"written over in place with 99 objects", Change::WrittenOver},
        {"cut in half", Change::Cut},
        {"removed", Change::Removed},
    };
    const std::string path = folder + "/" + std::string(ShortStringView(PageFileName(3)));
    // Page file 3 with 99 rectangles, kept beside the package for the second writer to copy from.
    WritePage(3, 99);
    const std::string bigger = folder + ".bigger";
    std::filesystem::copy_file(path, bigger, std::filesystem::copy_options::overwrite_existing);
    // The second writer: a shell of its own that changes the file through the usual tools.
    auto secondWriter = [&](Change change) {
        std::vector<std::string> args = {"/bin/sh", "-c"};
        switch (change) {
        case Change::Replaced: args.push_back("cp \"$1\" \"$2.new\" && mv \"$2.new\" \"$2\""); break;
        case Change::WrittenOver: args.push_back("cat \"$1\" > \"$2\""); break;
        case Change::Cut: args.push_back("truncate -s $(($(stat -c %s \"$2\") / 2)) \"$2\""); break;
        case Change::Removed: args.push_back("rm \"$2\""); break;
        }
        args.insert(args.end(), {"sh", bigger, path});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What a plain read gives after the change.
        WritePage(3, 3);
        secondWriter(c.change);
        OSStatusCode plainStatus = DocLoadPage(PgeMapGet(3));
        GraphicRecord* g = PgeGetView(PgeMapGet(3));
        int32_t plainObjects = g ? ObjIndexCount(g) : -1;
        PgeDisposeView(PgeMapGet(3));
        if (c.change == Change::Cut || c.change == Change::Removed)
            EXPECT_NE(plainStatus, 0);
        else
            EXPECT_EQ(plainObjects, 99);

        WritePage(3, 3);
        PageReadAhead ahead(AllPages());
        EXPECT_EQ(Objects(PgeMapGet(1)), 1);
        // Time for the thread to read the files after the first before the other program changes one of them.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        secondWriter(c.change);
        EXPECT_EQ(Objects(PgeMapGet(2)), 2);
        EXPECT_EQ(DocLoadPage(PgeMapGet(3)), plainStatus);
        g = PgeGetView(PgeMapGet(3));
        EXPECT_EQ(g ? ObjIndexCount(g) : -1, plainObjects);
        PgeDisposeView(PgeMapGet(3));
        EXPECT_EQ(Objects(PgeMapGet(4)), 4);
        EXPECT_EQ(ahead.Taken(), 1) << "after the change nothing more is taken from memory";
    }
    std::filesystem::remove(bigger);
}

TEST_F(PageReadAheadTest, AMissingOrDamagedPageFileGivesTheStatusOfThePlainRead) {
    std::filesystem::remove(folder + "/" + std::string(ShortStringView(PageFileName(2))));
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
    EXPECT_NE(plain[1], 0);
    EXPECT_NE(plain[3], 0);
    PageReadAhead ahead(AllPages());
    for (uint32_t page = 1; page <= kPages; ++page) {
        EXPECT_EQ(DocLoadPage(page), plain[page - 1]) << page;
        EXPECT_EQ(PgeGetView(page) != nullptr, plain[page - 1] == 0) << page;
        PgeDisposeView(page);
    }
}

// The platform piece: a folder watch sees changes of its items, not reads.
TEST_F(PageReadAheadTest, FolderWatchesSeeChangesNotReads) {
    std::string path = folder + "/" + std::string(ShortStringView(PageFileName(1)));
    FolderWatch* watch = FolderWatchStart(folder);
    ASSERT_NE(watch, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(FilesReadAll(path, bytes), 0);
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    ASSERT_GE(fd, 0);
    FileIOClose(fd);
    EXPECT_FALSE(FolderWatchChanged(watch));
    ASSERT_EQ(FilesWriteAtomic(path, bytes.data(), bytes.size()), 0); // the same bytes, a new file
    EXPECT_TRUE(FolderWatchChanged(watch));
    EXPECT_TRUE(FolderWatchChanged(watch)) << "stays changed";
    FolderWatchStop(watch);
    EXPECT_EQ(FolderWatchStart(folder + "/none"), nullptr);
    EXPECT_TRUE(FolderWatchChanged(nullptr)) << "without a watch nothing is certain";
}

} // namespace
