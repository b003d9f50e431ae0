// Project packages: a project with pages saved and opened again equal, page files kept named by page number
// through renumbering, and failed saves that leave the package as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/dates.h"
#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/project.h"
#include "editions/edition.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/pdf.h"
#include "project_dump_testutil.h"
#include "shell/preferences.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

// A page file from its HEADER on: two saves of a page agree there (the preview PDF may differ).
std::string Sections(const std::filesystem::path& p) {
    std::string bytes = ReadBytes(p);
    size_t at = bytes.find("\nHEADER\n");
    return at == std::string::npos ? std::string() : bytes.substr(at);
}

class ProjectPackage : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath() / "Project.vrf";
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        std::filesystem::create_directories(folder);
        Fresh();
    }
    void TearDown() override { Close(); }
    static void Fresh() { TestProjectOpen(); }
    static void Close() { TestProjectClose(); }
    // The sample project with a drawing on each page; the pages have no files yet.
    static void FillWithDrawings() {
        FillSampleProject();
        for (uint32_t i = 1; i <= PgeCount(); ++i) {
            PgeSetFileNumber(i, 0);
            PgeSetView(i, MakeSamplePage());
        }
    }
    std::string PageDump(int32_t n) const {
        GraphicRecord* g = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocReadPage(folder.string(), g, n), 0) << n;
        std::string dump = DumpPage(g);
        GraphicDispose(g);
        return dump;
    }
};

} // namespace

TEST_F(ProjectPackage, AProjectWithPagesComesBackAndSavesToTheSameBytes) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_TRUE(pro.flags & kProPreviewDue);
    EXPECT_TRUE(std::filesystem::exists(folder / "0001.vrd"));
    EXPECT_TRUE(std::filesystem::exists(folder / "0002.vrd"));
    std::string project = DumpProject();
    std::string page1 = PageDump(1), page2 = PageDump(2);
    std::string main1 = ReadBytes(folder / "main.vrm"), file1 = Sections(folder / "0001.vrd");
    Close();
    Fresh();
    ASSERT_EQ(ProOpenMain(folder.string()), 0);
    EXPECT_EQ(DumpProject(), project);
    EXPECT_EQ(PageDump(1), page1);
    EXPECT_EQ(PageDump(2), page2);
    // Saving again with every page loaded rewrites the same bytes apart from the header's date line.
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        GraphicRecord* g = GraphicCreatePage(0, 0);
        ASSERT_EQ(DocReadPage(folder.string(), g, PgeGetFileNumber(i)), 0);
        PgeSetView(i, g);
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_EQ(ReadBytes(folder / "main.vrm").substr(256), main1.substr(256));
    EXPECT_EQ(Sections(folder / "0001.vrd"), file1);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

TEST_F(ProjectPackage, RenumberedAndRemovedPagesKeepFilesNamedByNumber) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    std::string one = ReadBytes(folder / "0001.vrd"), two = ReadBytes(folder / "0002.vrd");
    // Swap the two pages' numbers; nothing is loaded, so the files are only renamed.
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeDisposeView(i);
        PageRecord r;
        PgeGet(i, r);
        r.number = int16_t(3 - r.number);
        PgePut(i, r);
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_EQ(ReadBytes(folder / "0002.vrd"), one);
    EXPECT_EQ(ReadBytes(folder / "0001.vrd"), two);
    // Page 1 removed and page 2 renumbered to 1 in the same save.
    PageRecord r;
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeGet(i, r);
        if (r.number == 1) {
            r.number = 0;
            r.state |= 0x8000;
        } else {
            r.number = 1;
        }
        PgePut(i, r);
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_EQ(PgeCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / "0002.vrd"));
    EXPECT_EQ(ReadBytes(folder / "0001.vrd"), one);
}

TEST_F(ProjectPackage, SavesThatCannotCompleteReportAndKeepTheFiles) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    std::string main1 = ReadBytes(folder / "main.vrm");
    // A new page whose drawing is gone cannot be saved, Shift held or not.
    PageRecord p{};
    p.number = 3;
    p.state = kPageUsed;
    PgeAdd(p);
    EXPECT_EQ(ProSavePackage(folder.string(), kSaveKeepGoingMask), kStatusCreatePageFile);
    EXPECT_EQ(ReadBytes(folder / "main.vrm"), main1);
    PgeDelete(PgeCount());
    // A package that cannot be written to: the update fails, the old page file and index stay.
    std::string page1 = ReadBytes(folder / "0001.vrd");
    GraphicRecord* g = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadPage(folder.string(), g, 1), 0);
    PgeSetView(1, g);
    PgeSetFlags(1, kPageModified);
    // Writes that stop short (a full disk): files may not grow past a few hundred bytes while saving.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OSStatusCode status = ProSavePackage(folder.string(), 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, 39);
    EXPECT_EQ(ReadBytes(folder / "0001.vrd"), page1);
    EXPECT_EQ(ReadBytes(folder / "main.vrm"), main1);
    EXPECT_TRUE(PgeGetFlags(1) & kPageModified) << "the page stays marked for the next save";
    EXPECT_NE(ProSaveLog().length, 0);
    // A keep-going save logs the page and goes on to the index, which cannot be written either: reported too.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    status = ProSavePackage(folder.string(), kSaveKeepGoingMask);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(status, 0) << "a short write is never counted as success";
    EXPECT_EQ(ReadBytes(folder / "main.vrm"), main1);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

TEST_F(ProjectPackage, SaveAsWritesEveryPageIntoTheNewPackage) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    std::string objects1 = PageDump(1);
    objects1 = objects1.substr(objects1.find("\nlayer"));
    Close();
    Fresh();
    pro.url = folder.string();
    ASSERT_EQ(ProOpenMain(folder.string()), 0);
    std::filesystem::path other = folder.string() + "_copy.vrf";
    std::filesystem::remove_all(other);
    ASSERT_EQ(ProSaveAs(other.string()), 0);
    EXPECT_EQ(pro.url, other.string());
    EXPECT_TRUE(std::filesystem::is_directory(other / "QuickLook"));
    GraphicRecord* g = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadPage(other.string(), g, 1), 0);
    std::string dump = DumpPage(g);
    EXPECT_EQ(dump.substr(dump.find("\nlayer")), objects1) << "the page's content is carried over";
    EXPECT_EQ(g->createDate, DateGetToday());
    GraphicDispose(g);
    ShortString index;
    PgeGetText(index, 1, 1);
    EXPECT_EQ(ShortStringToStd(index), "-");
    Close();
    Fresh();
    EXPECT_EQ(ProOpenMain(other.string()), 0);
    EXPECT_EQ(PgeCount(), 2u);
    std::filesystem::remove_all(other);
}

TEST_F(ProjectPackage, QuickLookPreviewCollectsThePagePreviews) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    uint32_t option = prf.PrfAppOption;
    prf.PrfAppOption = option & ~0x400u;
    ProWriteQuickLookPreview(folder.string());
    EXPECT_FALSE(pro.flags & kProPreviewDue);
    EXPECT_FALSE(std::filesystem::exists(folder / "QuickLook" / "Preview.pdf")) << "switched off: nothing written";
    prf.PrfAppOption = option | 0x400u;
    pro.flags |= kProPreviewDue;
    ProWriteQuickLookPreview(folder.string());
    prf.PrfAppOption = option;
    EXPECT_FALSE(pro.flags & kProPreviewDue);
    PdfDoc* doc = PdfDocCreateWithFile((folder / "QuickLook" / "Preview.pdf").string());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PdfDocGetPageCount(doc), 2u);
    PdfRect media = PdfPageGetBoxRect(PdfDocGetPage(doc, 1), PdfBox::Media);
    EXPECT_EQ(media.width, 1192) << "a landscape page widens every preview page";
    EXPECT_EQ(media.height, 842);
    PdfDocRelease(doc);
    double s, tx, ty;
    QuickLookFitPage(842, 596, 1192, 842, s, tx, ty);
    EXPECT_NEAR(s, 842.0 / 596, 1e-9);
    EXPECT_EQ(ty, 0);
    QuickLookFitPage(596, 842, 1192, 842, s, tx, ty);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(tx, 298);
}
