// Project packages: a project with pages saved and opened again equal, page files kept named by page number
// through renumbering, edits of loaded pages kept through renumbering and repeated saves, only changed pages
// written, failed saves that leave the package as it was, and interrupted saves completed or undone on opening.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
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
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "fileformats/project_index.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "project_dump_testutil.h"
#include "shell/preferences.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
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

TEST_F(ProjectPackage, APackageOnAReadOnlyMediumShowsAndSavesTheVersionItsJournalCommitted) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    const std::string old1 = ReadBytes(folder / "0001.vrd"), old2 = ReadBytes(folder / "0002.vrd");
    const std::string objects2 = Objects(PageDump(2));
    // The committed version: page 1 holds page 2's drawing and the project has a title.
    pro.titles[0] = ShortStringFrom("Committed");
    std::filesystem::path scratch = temp.FsPath() / "scratch";
    std::filesystem::create_directories(scratch);
    ASSERT_EQ(ProWriteMain(scratch.string()), 0);
    WriteBytes(folder / ".0001.vrd.new", old2);
    WriteBytes(folder / ".main.vrm.new", ReadBytes(scratch / "main.vrm"));
    WriteBytes(folder / ".save-journal", PackageJournalText({{false, "0001.vrd"}, {false, "main.vrm"}}));
    // Nothing on the medium can be changed.
    AtScopeEnd unhook([] { FilesSetStepHook(nullptr); });
    FilesSetStepHook([] { return EROFS; });
    Reopen();
    EXPECT_TRUE(pro.flags & kProReadOnly);
    EXPECT_EQ(ShortStringToStd(pro.titles[0]), "Committed") << "the committed index is shown";
    EXPECT_EQ(Objects(PageDump(1)), objects2) << "the committed page is shown";
    EXPECT_EQ(ReadBytes(folder / "0001.vrd"), old1) << "the medium is not touched";
    FilesSetStepHook(nullptr);
    // Saved under a new name elsewhere, the committed version is what the new package holds.
    std::filesystem::path other = temp.FsPath() / "Whole.vrf";
    ASSERT_EQ(ProSaveAs(other.string()), 0);
    Close();
    Fresh();
    pro.url = other.string();
    ASSERT_EQ(ProOpenMain(other.string()), 0);
    EXPECT_EQ(ShortStringToStd(pro.titles[0]), "Committed");
    GraphicRecord* g = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadPage(other.string(), g, 1), 0);
    EXPECT_EQ(Objects(DumpPage(g)), objects2);
    GraphicDispose(g);
}

// A save committed while the package is open whose renames then fail (the medium went read-only after the commit
// point): its journal stays, and a page released and read again shows the version the save committed, not the file
// the rename did not replace; the next save completes the journal first.
TEST_F(ProjectPackage, APageReadAgainAfterASaveWhoseRenamesFailedShowsTheCommittedVersion) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    const std::string old1 = ReadBytes(folder / "0001.vrd");
    const uint32_t page = PgeMapGet(1);
    const int32_t file = PgeGetFileNumber(page);
    PgeDisposeView(page);
    GraphicRecord* g = LoadPage(page);
    EditPage(g, 40);
    const std::string edited = Objects(DumpPage(g));
    ASSERT_NE(edited, Objects(PageDump(file)));
    static std::filesystem::path journal;
    journal = folder / ".save-journal";
    {
        AtScopeEnd unhook([] { FilesSetStepHook(nullptr); });
        FilesSetStepHook([] { return std::filesystem::exists(journal) ? EROFS : 0; });
        EXPECT_NE(ProSavePackage(folder.string(), 0), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(journal)) << "the committed save stays journalled";
    EXPECT_EQ(ReadBytes(folder / "0001.vrd"), old1) << "the rename did not happen";
    PgeDisposeView(page);
    EXPECT_EQ(Objects(PageDump(file)), edited) << "the page reads the version the save committed";
    EXPECT_EQ(Objects(DumpPage(LoadPage(page))), edited);
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(Objects(PageDump(file)), edited);
    ExpectNoTemporaryFiles();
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

namespace {

// Counts the file-system changes and makes the one numbered `failAt` (from 1) fail as a full disk or a medium gone
// away does; 0 counts only.
int gStepsMade = 0;
int gFailAt = 0;
int FailAtStep() {
    ++gStepsMade;
    return gStepsMade == gFailAt ? ENOSPC : 0;
}

// What the save needs from the page records: numbers, file numbers, change marks, dates, index texts, drawings.
std::string PageRecords() {
    std::string out;
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PageRecord r;
        PgeGet(i, r);
        ShortString index;
        PgeGetText(index, i, 1);
        out += std::to_string(r.number) + " file " + std::to_string(r.file) + " state " + std::to_string(r.state) +
               " dates " + std::to_string(r.create) + " " + std::to_string(r.modify) + " index " +
               ShortStringToStd(index) + (PgeGetView(i) ? " loaded" : "") + "\n";
    }
    return out;
}

} // namespace

TEST_F(ProjectPackage, SaveAsThatFailsAtAnyStepKeepsTheEditsForTheNextSave) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    // A package already at the new name, which a failed save must leave as it was.
    const std::filesystem::path other = folder.string() + "_new.vrf", kept = folder.string() + "_kept.vrf",
                                pristine = folder.string() + "_pristine.vrf";
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(other);
    ASSERT_EQ(ProSavePackage(other.string(), 0), 0);
    std::filesystem::copy(other, kept, std::filesystem::copy_options::recursive);
    std::filesystem::copy(folder, pristine, std::filesystem::copy_options::recursive);
    const std::string otherMain = ReadBytes(other / "main.vrm");
    // Page 1 edited and kept in memory with a new index text, page 2 only in its file.
    std::string edited;
    auto edit = [&] {
        std::filesystem::remove_all(folder);
        std::filesystem::copy(pristine, folder, std::filesystem::copy_options::recursive);
        Reopen();
        GraphicRecord* g = LoadPage(PgeMapGet(1));
        EditPage(g, 11);
        PgeSetText(ShortStringFrom("A1"), PgeMapGet(1), 1);
        edited = Objects(DumpPage(g));
    };
    ASSERT_NO_FATAL_FAILURE(edit());
    const std::string records = PageRecords();
    AtScopeEnd unhook([] { FilesSetStepHook(nullptr); });
    // A save that goes through counts its steps.
    std::filesystem::path probe = folder.string() + "_probe.vrf";
    gStepsMade = 0;
    gFailAt = 0;
    FilesSetStepHook(FailAtStep);
    ASSERT_EQ(ProSaveAs(probe.string()), 0);
    FilesSetStepHook(nullptr);
    const int steps = gStepsMade;
    ASSERT_GT(steps, 10);
    std::filesystem::remove_all(probe);
    int failed = 0;
    for (int at = 1; at <= steps; ++at) {
        SCOPED_TRACE("failing at step " + std::to_string(at));
        ASSERT_NO_FATAL_FAILURE(edit());
        ASSERT_EQ(PageRecords(), records);
        gStepsMade = 0;
        gFailAt = at;
        FilesSetStepHook(FailAtStep);
        OSStatusCode status = ProSaveAs(other.string());
        FilesSetStepHook(nullptr);
        if (status == kStatusOK) {
            // The step was one the save can do without (a flush of a folder, the removal of the old package).
            EXPECT_EQ(pro.url, other.string());
            GraphicRecord* saved = GraphicCreatePage(0, 0);
            EXPECT_EQ(DocReadPage(other.string(), saved, 1), 0);
            EXPECT_EQ(Objects(DumpPage(saved)), edited);
            GraphicDispose(saved);
            std::filesystem::remove_all(other);
            std::filesystem::copy(kept, other, std::filesystem::copy_options::recursive);
            // The package it replaced goes with this process's next run when its removal was the step that failed.
            for (const auto& entry : std::filesystem::directory_iterator(temp.FsPath()))
                if (entry.path().filename().string().find(".saving-") != std::string::npos)
                    std::filesystem::remove_all(entry.path());
            continue;
        }
        ++failed;
        for (const auto& entry : std::filesystem::directory_iterator(temp.FsPath()))
            EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos)
                << "left: " << entry.path().filename();
        EXPECT_EQ(pro.url, folder.string());
        EXPECT_EQ(PageRecords(), records) << "the records still name the current package and its changes";
        EXPECT_EQ(ReadBytes(other / "main.vrm"), otherMain) << "the package at the new name stays as it was";
        // The next save keeps the edit.
        ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
        EXPECT_EQ(Objects(PageDump(1)), edited);
    }
    EXPECT_GT(failed, 10);
    std::filesystem::remove_all(other);
    std::filesystem::remove_all(kept);
    std::filesystem::remove_all(pristine);
}

TEST_F(ProjectPackage, AFullDiskDuringSaveAsIsAWriteError) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    Reopen();
    EditPage(LoadPage(1), 11);
    std::filesystem::path other = folder.string() + "_full.vrf";
    // Files can be made, but no byte can be written into them.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    OSStatusCode status = ProSaveAs(other.string());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(status == kStatusSectionNotWritten || status == kStatusCannotCreate) << status;
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_TRUE(PgeGetFlags(1) & kPageModified);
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

namespace {

// The pixels of a page of a PDF file drawn at half its size on white; empty when there is no such page.
std::vector<uint32_t> PdfPagePixels(const std::filesystem::path& path, uint32_t n) {
    std::vector<uint32_t> pixels;
    PdfDoc* doc = PdfDocCreateWithFile(path.string());
    PdfPage* page = doc && n <= PdfDocGetPageCount(doc) ? PdfDocGetPage(doc, n) : nullptr;
    PdfRect media = page ? PdfPageGetBoxRect(page, PdfBox::Media) : PdfRect{};
    GfxContext* ctx = page ? GfxBitmapContextCreate(int(media.width / 2), int(media.height / 2)) : nullptr;
    if (ctx) {
        GfxSetGrayFillColor(ctx, 1, 1);
        GfxFillRect(ctx, GfxRect{0, 0, media.width, media.height});
        GfxScaleCTM(ctx, 0.5, 0.5);
        PdfPageDraw(ctx, page);
        GfxContextFlush(ctx);
        for (int y = 0; y < int(media.height / 2); ++y)
            for (int x = 0; x < int(media.width / 2); ++x) {
                GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
                pixels.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        GfxContextRelease(ctx);
    }
    if (doc) PdfDocRelease(doc);
    return pixels;
}

size_t DarkPixels(const std::vector<uint32_t>& pixels) {
    return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 16) < 128; }));
}

} // namespace

// The preview draws a page that is not in memory from its file, read with its page record: the title block's page
// number shows the number the page has now (it was renumbered, its file carried unchanged), exactly as the same
// page drawn from memory shows it; and a page edited since the save shows as it was saved.
TEST_F(ProjectPackage, ThePreviewOfAPageNotInMemoryShowsItsRecordsFields) {
    Override<uint32_t> previews(prf.PrfAppOption, prf.PrfAppOption | 0x400u);
    FillWithDrawings();
    PenReset();
    Pen.textSize = 120;
    const std::string empty;
    ObjNewText(PgeGetView(2), TextItemHead{kKindFeld, 0, FloatRect{40, 300, 700, 160}, 0x20, 0}, empty.data(),
               FourCC("feld"), 0);
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    PageRecord r;
    ASSERT_TRUE(PgeGet(2, r));
    r.number = 8;
    PgePut(2, r);
    PgeMapRebuild();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    ASSERT_EQ(PgeGetFileNumber(2), 8);
    ASSERT_EQ(PgeGetView(2), nullptr) << "the renumbered page is not in memory";
    const std::filesystem::path preview = folder / "QuickLook" / "Preview.pdf";
    ASSERT_EQ(ProWriteQuickLookPreview(folder.string()), 0);
    std::vector<uint32_t> fromFile = PdfPagePixels(preview, 2);
    ASSERT_FALSE(fromFile.empty());
    LoadPage(2);
    ASSERT_EQ(ProWriteQuickLookPreview(folder.string()), 0);
    std::vector<uint32_t> fromMemory = PdfPagePixels(preview, 2);
    EXPECT_GT(DarkPixels(fromMemory), DarkPixels(PdfPagePixels(preview, 1))) << "the number field is drawn";
    EXPECT_TRUE(fromFile == fromMemory) << "the page read from its file shows what the page in memory shows";
    EditPage(PgeGetView(2), 30);
    ObjNewRect(PgeGetView(2), 10, 10, 800, 500, 0);
    ASSERT_EQ(ProWriteQuickLookPreview(folder.string()), 0);
    EXPECT_TRUE(PdfPagePixels(preview, 2) == fromMemory) << "an unsaved edit is not in the preview";
}

TEST_F(ProjectPackage, APreviewIsNeverWrittenWhereALinkedQuickLookFolderLeads) {
    FillWithDrawings();
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    Override<uint32_t> previews(prf.PrfAppOption, prf.PrfAppOption | 0x400u);
    std::filesystem::path elsewhere = temp.FsPath() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::remove_all(folder / "QuickLook");
    std::filesystem::create_directory_symlink(elsewhere, folder / "QuickLook");
    pro.flags |= kProPreviewDue;
    EXPECT_NE(ProWriteQuickLookPreview(folder.string()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing written into the linked folder";
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "QuickLook"));
    EXPECT_FALSE(pro.flags & kProPreviewDue);
}
