// Files larger than the format can hold: a page file or project index with a valid header and 2 GiB or more behind
// it is refused as a damaged file, at once and without allocating its size, instead of ending the program. The
// files are sparse: nothing of their size is written to the disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/status.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/dialog.h"
#include "project_dump_testutil.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

constexpr int64_t kGiB = int64_t(1) << 30;

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Repeat(const std::string& line, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += line;
    return all;
}

} // namespace

TEST(OversizedFiles, PageFilesAndIndexesOfTwoGibibytesOrMoreAreRefusedAsDamaged) {
    EditionSet(Edition::Zarvo);
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath() / "Big.vrf";
    std::filesystem::create_directories(folder);
    OpenTestProject project;
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeSetFileNumber(i, 0);
        PgeSetView(i, MakeSamplePage());
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    const std::filesystem::path page = folder / "0001.vrd", index = folder / "main.vrm";
    for (int64_t size : {2 * kGiB, 2 * kGiB + 4096, 5 * kGiB}) {
        SCOPED_TRACE(size);
        // The files keep their header and content; the rest up to the size reads as zero bytes.
        ASSERT_EQ(truncate(page.c_str(), off_t(size)), 0);
        // Each refusal is told in an alert naming the file it read; the test answers it, so that no alert waits
        // for a user where a display is at hand.
        GraphicRecord* g = GraphicCreatePage(0, 0);
        AlertScript(1);
        EXPECT_EQ(DocReadPage(folder.string(), g, 1), kStatusFileDamaged);
        EXPECT_EQ(AlertScriptedLeft(), 0u) << "the damaged page file is told";
        EXPECT_NE(AlertLastShown().informative.find("0001.vrd"), std::string::npos) << AlertLastShown().informative;
        GraphicDispose(g);
        ASSERT_EQ(truncate(index.c_str(), off_t(size)), 0);
        TestProjectClose();
        TestProjectOpen();
        pro.url = folder.string();
        AlertScript(1);
        EXPECT_EQ(ProOpenMain(folder.string()), kStatusFileDamaged);
        EXPECT_EQ(AlertScriptedLeft(), 0u) << "the damaged index is told";
        EXPECT_NE(AlertLastShown().informative.find("main.vrm"), std::string::npos) << AlertLastShown().informative;
        // An answer left over would answer an alert of a later case.
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
    }
}

TEST(OversizedFiles, ARunOfBytesWithoutALineEndLongerThanTheFormatHasIsRefusedAsDamaged) {
    EditionSet(Edition::Zarvo);
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath() / "Long.vrf";
    std::filesystem::create_directories(folder);
    OpenTestProject project;
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeSetFileNumber(i, 0);
        PgeSetView(i, MakeSamplePage());
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    const std::string whole = ReadBytes(folder / "0001.vrd");
    struct Case {
        const char* name;
        std::string run;
        OSStatusCode status;
    };
    const Case cases[] = {
        {"lines of the format", "", kStatusOK},
        {"a value cut at 250 bytes, as the format reads it", "key " + std::string(4000, 'v') + "\n", kStatusOK},
        {"lines ended by carriage returns", std::string(100000, '\r'), kStatusOK},
        // Past the first bytes looked through for a preview, so that the check steps over its block of a run of
        // bytes longer than any line.
        {"a data block longer than a line",
         Repeat("note 1\n", 1000) + "PREVIEW pdf\ndata 100000\n" + std::string(100000, 'x') + "\nEND\n", kStatusOK},
        {"a line of a mebibyte behind a data block",
         Repeat("note 1\n", 1000) + "PREVIEW pdf\ndata 100\n" + std::string(100, 'x') + "\nEND\nkey " +
             std::string(1 << 20, 'v') + "\n",
         kStatusFileDamaged},
        {"a line of a mebibyte", "key " + std::string(1 << 20, 'v') + "\n", kStatusFileDamaged},
        {"a mebibyte of zero bytes", std::string(1 << 20, '\0') + "\n", kStatusFileDamaged},
    };
    for (const Case& c : cases) {
        // The run stands between the header and the page's sections, which follow whole.
        WriteFileBytes(folder / "0001.vrd", whole.substr(0, 256) + c.run + whole.substr(256));
        GraphicRecord* g = GraphicCreatePage(0, 0);
        AlertScript(1);
        EXPECT_EQ(DocReadPage(folder.string(), g, 1), c.status) << c.name;
        // A refused file is told in an alert, which the test answers; a file read whole tells nothing.
        EXPECT_EQ(AlertScriptedLeft(), c.status == kStatusOK ? 1u : 0u) << c.name;
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        GraphicDispose(g);
    }
}

TEST(OversizedFiles, ALongRunIsRefusedWhereItIsNotAfterTheWholeFile) {
    EditionSet(Edition::Zarvo);
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath() / "Run.vrf";
    std::filesystem::create_directories(folder);
    OpenTestProject project;
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeSetFileNumber(i, 0);
        PgeSetView(i, MakeSamplePage());
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    const std::filesystem::path page = folder / "0001.vrd";
    const std::string whole = ReadBytes(page);
    struct Case {
        const char* name;
        std::string before; // what stands between the header and the run
    };
    const Case cases[] = {
        {"a run right behind the header", "key "},
        {"a run behind the page's own lines", whole.substr(256, whole.find("\nEOF") - 256 + 1) + "key "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A gibibyte without a line end (sparse: it reads as zero bytes and takes no disk).
        WriteFileBytes(page, whole.substr(0, 256) + c.before);
        ASSERT_EQ(truncate(page.c_str(), off_t(kGiB)), 0);
        int fd = open(page.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, 256, SEEK_SET), 256);
        GraphicRecord* g = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocRead(fd, g), kStatusFileDamaged);
        off_t at = lseek(fd, 0, SEEK_CUR);
        EXPECT_LT(at, off_t(16) << 20) << "read up to " << at << " bytes";
        GraphicDispose(g);
        close(fd);
    }
}
