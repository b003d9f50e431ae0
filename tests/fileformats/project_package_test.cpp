// Project packages: a project with pages saved and opened again equal, page files kept named by page number
// through renumbering, edits of loaded pages kept through renumbering and repeated saves, only changed pages
// written, failed saves that leave the package as it was, and interrupted saves completed or undone on opening.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/pdf.h"
#include "project_dump_testutil.h"
#include "shell/preferences.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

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
    void TearDown() override {
        DocSetPreviewMaker(nullptr);
        Close();
    }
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
    // Opens the package again into a fresh project.
    void Reopen() {
        Close();
        Fresh();
        pro.url = folder.string();
        ASSERT_EQ(ProOpenMain(folder.string()), 0);
    }
    // Reads the page file of record i into the drawing record the page keeps.
    GraphicRecord* LoadPage(uint32_t i) {
        GraphicRecord* g = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocReadPage(folder.string(), g, PgeGetFileNumber(i)), 0);
        g->owner = int32_t(i);
        PgeSetView(i, g);
        return g;
    }
    // An edit as the tools make one: a new object, and the page marked modified.
    static void EditPage(GraphicRecord* g, float at) {
        PenReset();
        ObjNewRect(g, at, at, 10, 10, 0);
        GraphicMarkModified(g);
    }
    // The objects of a page dump (header values such as the dates left out).
    static std::string Objects(const std::string& dump) {
        size_t at = dump.find("\nlayer");
        return at == std::string::npos ? dump : dump.substr(at);
    }
    static void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Every save's staged files, journals and writers' temporary files are gone.
    void ExpectNoTemporaryFiles() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name[0] != '.' && name.find(".tmp") == std::string::npos) << "left in the package: " << name;
        }
    }
    static inline std::vector<int> previewed;
    static DataBuffer* CountPreview(GraphicRecord* g) {
        previewed.push_back(g->pageNumber);
        return nullptr;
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
    // Dated today, so that the modified pages of the second save below are written with the same dates.
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeSetModify(i, DateGetToday());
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
    // Saving again with every page loaded and marked modified rewrites the same bytes apart from the header's date
    // line.
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        GraphicRecord* g = GraphicCreatePage(0, 0);
        ASSERT_EQ(DocReadPage(folder.string(), g, PgeGetFileNumber(i)), 0);
        PgeSetView(i, g);
        PgeSetFlags(i, kPageModified);
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_EQ(ReadBytes(folder / "main.vrm").substr(256), main1.substr(256));
    EXPECT_EQ(Sections(folder / "0001.vrd"), file1);
    EXPECT_EQ(PgeGetView(1), nullptr) << "a written page that nothing keeps gives up its drawing";
    ExpectNoTemporaryFiles();
}

TEST_F(ProjectPackage, EditsOfAPageRenumberedInTheSameSaveAreKept) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    Reopen();
    GraphicRecord* g = LoadPage(1);
    EditPage(g, 11);
    std::string edited = Objects(DumpPage(g));
    PageRecord r;
    PgeGet(1, r);
    r.number = 5;
    PgePut(1, r);
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "0001.vrd"));
    Reopen();
    EXPECT_EQ(Objects(PageDump(5)), edited);
    ExpectNoTemporaryFiles();
}

TEST_F(ProjectPackage, APageKeptOpenIsSavedAfterEveryEdit) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    Reopen();
    GraphicRecord* g = LoadPage(2);
    PgeSetFlags(2, kPageShown);
    std::string before = Objects(DumpPage(g));
    EditPage(g, 11);
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_EQ(PgeGetView(2), g) << "the page shown stays the page that is saved";
    EXPECT_EQ(PgeGetFlags(2) & kPageModified, 0);
    EditPage(g, 22);
    std::string edited = Objects(DumpPage(g));
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    Reopen();
    EXPECT_EQ(Objects(PageDump(2)), edited);
    EXPECT_NE(edited, before);
}

TEST_F(ProjectPackage, OnlyChangedPagesAreWrittenAndPreviewed) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    std::string one = ReadBytes(folder / "0001.vrd");
    Reopen();
    DocSetPreviewMaker(CountPreview);
    // Both pages loaded; page 1 unchanged and moved to number 3, page 2 edited.
    LoadPage(1);
    EditPage(LoadPage(2), 11);
    PageRecord r;
    PgeGet(1, r);
    r.number = 3;
    PgePut(1, r);
    previewed.clear();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_EQ(previewed, std::vector<int>{2}) << "only the edited page is written";
    EXPECT_EQ(ReadBytes(folder / "0003.vrd"), one) << "the moved page keeps its file as it was";
    EXPECT_FALSE(std::filesystem::exists(folder / "0001.vrd"));
    // Nothing changed since: nothing is written.
    previewed.clear();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_TRUE(previewed.empty());
    Reopen();
    EXPECT_EQ(PgeCount(), 2u);
    EXPECT_NE(PgeMapGet(3), 0u);
}

TEST_F(ProjectPackage, OpeningCompletesACommittedSaveAndDropsAnUncommittedOne) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    const std::string old1 = ReadBytes(folder / "0001.vrd"), old2 = ReadBytes(folder / "0002.vrd");
    const std::string main = ReadBytes(folder / "main.vrm");
    // The save being interrupted replaces page 1 by page 2's drawing and removes page 2's file.
    const std::vector<PackageSaveStep> steps = {{false, "0001.vrd"}, {true, "0002.vrd"}, {false, "main.vrm"}};
    struct Case {
        const char* name;
        const char* journal; // the journal in the package, or none
        bool pageRenamed;    // the first step was carried out
        bool opensNew;
    };
    const std::string committed = PackageJournalText(steps);
    const Case cases[] = {
        {"staged files without a journal", nullptr, false, false},
        {"a journal, no step done", committed.c_str(), false, true},
        {"a journal, the first step done", committed.c_str(), true, true},
        {"a journal naming main.vrm to remove is refused", "remove main.vrm\nend\n", false, false},
        {"a journal cut short is refused", "rename 0001.vrd\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "0001.vrd", old1);
        WriteBytes(folder / "0002.vrd", old2);
        WriteBytes(folder / ".0001.vrd.new", old2);
        WriteBytes(folder / ".main.vrm.new", main);
        WriteBytes(folder / ".0002.vrd.tmp123456", "partial");
        std::filesystem::create_directories(folder / "QuickLook");
        WriteBytes(folder / "QuickLook" / "Preview.pdf.tmp77", "partial");
        if (c.journal) WriteBytes(folder / ".save-journal", c.journal);
        if (c.pageRenamed) std::filesystem::rename(folder / ".0001.vrd.new", folder / "0001.vrd");
        bool refused = c.journal && !c.opensNew;
        EXPECT_EQ(PackageRecover(folder.string()), refused ? 1 : 0);
        Reopen();
        EXPECT_EQ(ReadBytes(folder / "0001.vrd"), c.opensNew ? old2 : old1);
        EXPECT_EQ(std::filesystem::exists(folder / "0002.vrd"), !c.opensNew);
        if (refused) {
            // Nothing is carried out on a guess; the journal is set aside for a person to look at, so that it no
            // longer stops the saves that follow.
            EXPECT_FALSE(std::filesystem::exists(folder / ".save-journal"));
            EXPECT_EQ(ReadBytes(folder / ".save-journal.damaged"), c.journal);
            GraphicMarkModified(LoadPage(PgeMapGet(1)));
            EXPECT_EQ(ProSavePackage(folder.string(), 0), 0) << "a later save is not stopped";
            EXPECT_FALSE(std::filesystem::exists(folder / ".save-journal"));
            std::filesystem::remove(folder / ".save-journal.damaged");
        }
        ExpectNoTemporaryFiles();
    }
}

TEST_F(ProjectPackage, APackageLeftBetweenTwoVersionsOpensReadOnlyAndIsSavedOnlyUnderANewName) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    const std::string old2 = ReadBytes(folder / "0002.vrd");
    // A committed save whose removal cannot be carried out, as on a medium that became read-only: the file to
    // remove is a folder that is not empty.
    const std::vector<PackageSaveStep> steps = {{false, "0001.vrd"}, {true, "0003.vrd"}, {false, "main.vrm"}};
    WriteBytes(folder / ".0001.vrd.new", old2);
    WriteBytes(folder / ".main.vrm.new", ReadBytes(folder / "main.vrm"));
    std::filesystem::create_directories(folder / "0003.vrd" / "inside");
    WriteBytes(folder / ".save-journal", PackageJournalText(steps));
    Reopen();
    EXPECT_TRUE(pro.flags & kProReadOnly) << "the package is told to be incomplete and opened read-only";
    EXPECT_TRUE(std::filesystem::exists(folder / ".save-journal"));
    const std::string main = ReadBytes(folder / "main.vrm");
    GraphicMarkModified(LoadPage(PgeMapGet(2)));
    EXPECT_NE(ProSavePackage(folder.string(), 0), 0) << "never saved in place";
    EXPECT_EQ(ReadBytes(folder / "main.vrm"), main);
    EXPECT_EQ(ReadBytes(folder / "0002.vrd"), old2);
    std::filesystem::path other = folder.string() + "_whole.vrf";
    std::filesystem::remove_all(other);
    ASSERT_EQ(ProSaveAs(other.string()), 0);
    EXPECT_FALSE(pro.flags & kProReadOnly) << "saved under a new name, the project is whole again";
    EXPECT_EQ(ProSavePackage(other.string(), 0), 0);
    std::filesystem::remove_all(other);
    std::filesystem::remove_all(folder / "0003.vrd");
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
    PgeRemoveRecord(PgeCount());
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
    ExpectNoTemporaryFiles();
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
