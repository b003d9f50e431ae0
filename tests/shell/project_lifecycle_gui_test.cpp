// The project's life through the program: a package opened, paged, a page added and deleted, saved, closed and
// opened again, with the File menu's state after each step; the save-changes question; saves that fail keep the
// project open and modified and the package as it was.
#include "shell/project_lifecycle.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/file_header.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/pdf.h"
#include "platform/prefs.h"
#include "platform/print.h"
#include "platform/win.h"
#include "shell/file_menu.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/page_index_commands.h"
#include "shell/preferences.h"
#include "shell/print_commands.h"
#include "shell/project_reset.h"
#include "shell/startup.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "ui/alerts.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";

// Every file of the package with its bytes.
std::map<std::string, std::string> PackageFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
    return files;
}

// A scripted dialog answer: the fields by tag get the texts, then OK.
DialogAnswer TypeAndOK(std::vector<std::pair<int64_t, std::string>> fields) {
    return {[fields](Win* d) {
                for (const auto& [tag, text] : fields)
                    ControlSetText(ViewFindByTag(WinGetContentView(d), tag), text);
                ControlClick(WinGetDefaultButton(d));
            },
            0};
}
const DialogAnswer kCancel{[](Win* d) { ControlClick(WinGetCancelButton(d)); }, 0};

class ProjectLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        PrefsSetFilePath(tmp_ / "prefs.conf");
        EditionSet(Edition::Zarvo);
        PrefsDiscard();
        MenuBarSet(nullptr);
        AppInit();
        prf.PrfAppOption &= ~kPrfAppSaveOnClose;
        package_ = tmp_ / "Works.vrf";
        fs::copy(kSample, package_, fs::copy_options::recursive);
    }
    void TearDown() override {
        if (ProjectWindow) {
            pro.flags &= ~kProModified;
            static_cast<void>(ProjectCloseWindow(ProjectWindow));
        }
        for (Win* w : WinList())
            WinDispose(w);
        MenuBarSet(nullptr);
        PrefsDiscard();
        PrefsSetFilePath("");
    }
    // The File menu items enabled now, by number.
    std::vector<int> FileItemsEnabled() {
        MenuUpdateFront();
        std::vector<int> enabled;
        Menu* file = MenuFindInMainMenu(257);
        for (int i = 1; file && i <= MenuCountItems(file); ++i)
            if (MenuItemIsEnabled(MenuGetItem(file, i))) enabled.push_back(i);
        return enabled;
    }
    int32_t ShownPage() { return ProjectWindow ? WindowGetPageNumber(ProjectWindow) : 0; }
    // The page numbers in use.
    std::vector<int32_t> Pages() {
        std::vector<int32_t> numbers;
        for (uint32_t n = 1; n <= 999; ++n)
            if (PgeMapGet(n)) numbers.push_back(int32_t(n));
        return numbers;
    }
    // Chooses the Page menu item as the user would; false when it is disabled.
    bool ChoosePageItem(int item) {
        MenuUpdateFront();
        MenuItem* entry = MenuGetItem(MenuFindInMainMenu(261), item);
        if (!entry || !MenuItemIsEnabled(entry)) return false;
        return MenuItemPerform(entry);
    }
    // The Page menu's items by number: enabled, and checked.
    std::vector<int> PageItems(bool checked) {
        MenuUpdateFront();
        std::vector<int> items;
        Menu* page = MenuFindInMainMenu(261);
        for (int i = 1; page && i <= MenuCountItems(page); ++i) {
            MenuItem* entry = MenuGetItem(page, i);
            if (checked ? MenuItemGetState(entry) == 1 : MenuItemIsEnabled(entry)) items.push_back(i);
        }
        return items;
    }
    GraphicRecord* Shown() {
        GraphicWindowRecord* w = GraphicWindowRecordOf(ProjectWindow);
        return w ? w->graphic : nullptr;
    }

    TempFolder tmp_;
    std::string package_;
};

// Saves into the package while every file written may hold only a few hundred bytes, as on a full disk.
OSStatusCode SaveOnFullDisk(Win* window) {
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
    OSStatusCode status = ProjectSave(window, 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return status;
}

TEST_F(ProjectLifecycle, OpenPageAddDeleteSaveCloseAndReopenWithTheMenuStateAfterEachStep) {
    const std::vector<int> noProject = FileItemsEnabled();
    EXPECT_EQ(noProject, (std::vector<int>{1, 2, 8, 10, 11}))
        << "without a window New, Open, Restore, Open Library and Open Articles";

    FileOpenByKind(package_);
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(FrontDocumentWindow(), ProjectWindow);
    EXPECT_TRUE(pro.flags & kProWindowOpen);
    EXPECT_EQ(ShownPage(), 1);
    std::vector<int> open = FileItemsEnabled();
    for (int item : {3, 4, 5, 6}) // Close, Save, Save completely, Save As
        EXPECT_NE(std::find(open.begin(), open.end(), item), open.end()) << "item " << item;
    for (int item : {1, 2}) // New and Open wait until the project is closed
        EXPECT_EQ(std::find(open.begin(), open.end(), item), open.end()) << "item " << item;

    // Paging by keys: End goes to the last page, End again beeps.
    EXPECT_EQ(PageNavigateKey(Shown(), 0, 4), kStatusOK);
    EXPECT_EQ(ShownPage(), 2);
    uint32_t beeps = WinBeepCount();
    EXPECT_EQ(PageNavigateKey(Shown(), 0, 4), kStatusOK);
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    EXPECT_EQ(PageNavigateKey(Shown(), 0, 'x'), kEventNotHandled);
    EXPECT_EQ(PageNavigateKey(Shown(), kPageKeyCommand, '-'), kStatusOK);
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(PageNavigateKey(Shown(), 0, '/'), kStatusOK) << "back to the page visited last";
    EXPECT_EQ(ShownPage(), 2);
    // The page cells and thumbnails go by number.
    EXPECT_TRUE(GraphicWindowShowPageNumber(GraphicWindowRecordOf(ProjectWindow), 1));
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_FALSE(GraphicWindowShowPageNumber(GraphicWindowRecordOf(ProjectWindow), 9)) << "no page 9";
    EXPECT_TRUE(GraphicWindowShowPageNumber(GraphicWindowRecordOf(ProjectWindow), 2));

    // A new page after the shown one is shown and makes the project modified.
    PageNewCommand(ProjectWindow, {true, 3, pro.newPageFormat});
    EXPECT_EQ(ShownPage(), 3);
    EXPECT_TRUE(pro.flags & kProModified);
    EXPECT_EQ(FileItemsEnabled(), open);

    // Deleting page 2 leaves the shown page alone; deleting the shown page moves to the nearest one below.
    PageDeleteCommand(ProjectWindow, {true, 2, 2, 0});
    EXPECT_EQ(ShownPage(), 3);
    PageDeleteCommand(ProjectWindow, {true, 3, 3, 0});
    EXPECT_EQ(ShownPage(), 1);
    PageNewCommand(ProjectWindow, {true, 5, pro.newPageFormat});
    EXPECT_EQ(ShownPage(), 5);

    ASSERT_EQ(ProjectSave(ProjectWindow, 0), kStatusOK);
    EXPECT_FALSE(pro.flags & kProModified);
    EXPECT_TRUE(fs::exists(fs::path(package_) / "0005.vrd"));
    EXPECT_FALSE(fs::exists(fs::path(package_) / "0002.vrd")) << "the deleted page's file goes with the save";

    // Closing a saved project asks nothing.
    FileCloseCommand();
    EXPECT_EQ(ProjectWindow, nullptr);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_EQ(pro.url, "");
    EXPECT_EQ(FileItemsEnabled(), noProject);

    FileOpenByKind(package_);
    ASSERT_NE(ProjectWindow, nullptr);
    std::vector<int16_t> numbers;
    for (uint32_t n = 1; n <= 999; ++n)
        if (PgeMapGet(n)) numbers.push_back(int16_t(n));
    EXPECT_EQ(numbers, (std::vector<int16_t>{1, 5}));
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(FileItemsEnabled(), open);

    // The package shown already opens nothing and asks nothing.
    Win* window = ProjectWindow;
    EXPECT_EQ(ProjectOpenPackage(package_), kStatusCancel);
    EXPECT_EQ(ProjectWindow, window);
}

// The project's list windows close with it, each through the close operation that start-up gives its kind, and are
// forgotten as their kind's window.
// Going to a page from the page index leaves the page shown before: only the new page carries the shown mark, so
// the page left is let go and no longer counts as shown (a deletion asks that mark whether the window must move).
TEST_F(ProjectLifecycle, GoingToAPageFromThePageIndexLeavesThePageShownBefore) {
    FileOpenByKind(package_);
    ASSERT_NE(ProjectWindow, nullptr);
    ASSERT_EQ(ShownPage(), 1);
    const uint32_t first = PgeMapGet(1), second = PgeMapGet(2);
    ASSERT_TRUE(first && second);
    CatalogGoToPage(2);
    EXPECT_EQ(ShownPage(), 2);
    EXPECT_TRUE(PgeGetFlags(second) & kPageShown);
    EXPECT_FALSE(PgeGetFlags(first) & kPageShown) << "the page left still counts as shown";
    CatalogGoToPage(9);
    EXPECT_EQ(ShownPage(), 2) << "no page 9";
}

TEST_F(ProjectLifecycle, ClosingTheProjectClosesItsListWindows) {
    FileOpenByKind(package_);
    ASSERT_NE(ProjectWindow, nullptr);
    const uint32_t kinds[] = {kWindowDeviceList, kWindowPartsList, kWindowCabinet};
    for (uint32_t kind : kinds)
        ASSERT_NE(ListWindowShow(kind), nullptr) << kind;
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    EXPECT_EQ(ProjectWindow, nullptr);
    for (uint32_t kind : kinds)
        EXPECT_EQ(ListWindowOfKind(kind), nullptr) << kind;
}

TEST_F(ProjectLifecycle, TheSaveChangesQuestionDecidesTheClose) {
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    auto modify = [] { ProMarkModified(); };
    struct Case {
        const char* what;
        int answer;
        OSStatusCode status;
        bool closed;
        bool saved;
    } cases[] = {
        {"cancel", kSaveChangesCancel, kStatusCancel, false, false},
        {"don't save", kSaveChangesDontSave, kStatusOK, true, false},
        {"save", kSaveChangesSave, kStatusOK, true, true},
    };
    for (const Case& c : cases) {
        if (!ProjectWindow) {
            ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK) << c.what;
        }
        PageNewCommand(ProjectWindow, {true, 7, pro.newPageFormat});
        modify();
        fs::remove(fs::path(package_) / "0007.vrd");
        AlertScript(c.answer);
        EXPECT_EQ(ProjectCloseWindow(ProjectWindow), c.status) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << c.what << ": the question is asked";
        EXPECT_EQ(ProjectWindow == nullptr, c.closed) << c.what;
        EXPECT_EQ(fs::exists(fs::path(package_) / "0007.vrd"), c.saved) << c.what;
        if (!c.closed) {
            EXPECT_TRUE(pro.flags & kProModified) << c.what;
            PageDeleteCommand(ProjectWindow, {true, 7, 7, 0});
        }
    }
    // Opening another package asks about the open one first; cancel keeps it.
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    ProMarkModified();
    std::string other = tmp_ / "Other.vrf";
    fs::copy(kSample, other, fs::copy_options::recursive);
    AlertScript(kSaveChangesCancel);
    EXPECT_EQ(ProjectOpenPackage(other), kStatusCancel);
    EXPECT_EQ(pro.url, fs::path(package_).lexically_normal().string());
}

TEST_F(ProjectLifecycle, AFailedSaveKeepsTheProjectOpenModifiedAndThePackageAsItWas) {
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    auto before = PackageFiles(package_);
    PageNewCommand(ProjectWindow, {true, 3, pro.newPageFormat});
    PageDeleteCommand(ProjectWindow, {true, 2, 2, 0});

    AlertScript(1);
    EXPECT_NE(SaveOnFullDisk(ProjectWindow), kStatusOK);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the failure is shown";
    EXPECT_TRUE(pro.flags & kProModified);
    EXPECT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(PackageFiles(package_), before) << "nothing on disk changed";

    // Closing with the automatic save on: the save fails again, and the project stays open with its changes.
    prf.PrfAppOption |= kPrfAppSaveOnClose;
    AlertScript(1);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
    OSStatusCode status = ProjectCloseWindow(ProjectWindow);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    prf.PrfAppOption &= ~kPrfAppSaveOnClose;
    EXPECT_NE(status, kStatusOK);
    EXPECT_NE(ProjectWindow, nullptr) << "the changes are not closed away";
    EXPECT_NE(PgeMapGet(3), 0u);
    EXPECT_EQ(PackageFiles(package_), before);

    // Once the disk has room the same project saves.
    ASSERT_EQ(ProjectSave(ProjectWindow, 0), kStatusOK);
    EXPECT_TRUE(fs::exists(fs::path(package_) / "0003.vrd"));
    EXPECT_FALSE(fs::exists(fs::path(package_) / "0002.vrd"));
}

namespace {

// The ink of each page of a PDF file drawn at its size on white: the count of dark points in every second row and
// column; empty when the file is no PDF.
std::vector<int> PdfPageInk(const std::string& path) {
    std::vector<int> pages;
    PdfDoc* doc = PdfDocCreateWithFile(path);
    if (!doc) return pages;
    for (uint32_t n = 1; n <= PdfDocGetPageCount(doc); ++n) {
        PdfPage* page = PdfDocGetPage(doc, n);
        PdfRect media = page ? PdfPageGetBoxRect(page, PdfBox::Media) : PdfRect{};
        GfxContext* ctx = page ? GfxBitmapContextCreate(int(media.width), int(media.height)) : nullptr;
        int ink = 0;
        if (ctx) {
            GfxSetGrayFillColor(ctx, 1, 1);
            GfxFillRect(ctx, GfxRect{0, 0, media.width, media.height});
            PdfPageDraw(ctx, page);
            GfxContextFlush(ctx);
            for (int y = 0; y < int(media.height); y += 2)
                for (int x = 0; x < int(media.width); x += 2) {
                    GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
                    ink += p.r < 128 || p.g < 128 || p.b < 128;
                }
            GfxContextRelease(ctx);
        }
        pages.push_back(ink);
    }
    PdfDocRelease(doc);
    return pages;
}

} // namespace

// The package's preview shows the pages as saved once the project closes, after a save with Option and in a package
// saved under a new name, also when nothing changed: the file manager's thumbnail shows the pages, not the blank page
// a new package starts with. A plain save leaves it for the close: a save costs what it writes.
TEST_F(ProjectLifecycle, ThePackagesPreviewShowsThePagesOnCloseOnASaveWithOptionAndAfterSaveAs) {
    Override<uint32_t> previews(prf.PrfAppOption, prf.PrfAppOption | 0x400u);
    const std::string preview = package_ + "/QuickLook/Preview.pdf";
    auto writeBlank = [&] {
        fs::create_directories(package_ + "/QuickLook");
        GfxRect box{0, 0, 596, 842};
        GfxContext* blank = GfxPDFContextCreateFile(preview, box, GfxPDFInfo{});
        ASSERT_NE(blank, nullptr);
        GfxPDFBeginPage(blank, &box);
        GfxPDFEndPage(blank);
        bool written = false;
        GfxPDFContextFinish(blank, &written);
        GfxContextRelease(blank);
        ASSERT_TRUE(written);
        ASSERT_EQ(PdfPageInk(preview), std::vector<int>{0}) << "one blank page to begin with";
    };
    size_t pages = 0;
    auto expectPagesDrawn = [&](const std::string& file, const char* when) {
        std::vector<int> ink = PdfPageInk(file);
        ASSERT_EQ(ink.size(), pages) << when << ": one preview page per page";
        for (size_t i = 0; i < ink.size(); ++i)
            EXPECT_GT(ink[i], 200) << when << ": page " << i + 1 << " is drawn";
    };
    writeBlank();
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    ASSERT_FALSE(pro.flags & kProModified);
    pages = Pages().size();
    ASSERT_GE(pages, 2u);
    ASSERT_EQ(ProjectSave(ProjectWindow, 0), kStatusOK);
    EXPECT_EQ(PdfPageInk(preview), std::vector<int>{0}) << "a plain save leaves the preview for the close";
    EXPECT_TRUE(pro.flags & kProPreviewDue);
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    expectPagesDrawn(preview, "closed");

    writeBlank();
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    ASSERT_EQ(ProjectSave(ProjectWindow, kSaveOptionKey), kStatusOK);
    expectPagesDrawn(preview, "saved with Option");
    EXPECT_FALSE(pro.flags & kProPreviewDue);

    writeBlank();
    ASSERT_EQ(ProjectSave(ProjectWindow, 0), kStatusOK);
    const std::string copy = tmp_ / "Copy.vrf";
    ASSERT_EQ(ProjectSaveAs(ProjectWindow, copy), kStatusOK);
    expectPagesDrawn(preview, "before Save As, the package left");
    expectPagesDrawn(copy + "/QuickLook/Preview.pdf", "the package saved as");
}

// A save whose package was written but whose preview could not be written then (here the place of the preview is
// taken by a file) is told and not reported as a success; the package stays as saved, the project unmodified. The
// preview written when the project closes is told too, and the project closes.
TEST_F(ProjectLifecycle, APreviewThatCannotBeWrittenAfterThePackageIsToldAndKeepsThePackageSaved) {
    Override<uint32_t> previews(prf.PrfAppOption, prf.PrfAppOption | 0x400u);
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    PageNewCommand(ProjectWindow, {true, 3, pro.newPageFormat});
    fs::remove_all(package_ + "/QuickLook");
    std::ofstream(package_ + "/QuickLook") << "not a folder";
    auto told = std::make_shared<std::vector<AlertSpec>>();
    for (int i = 0; i < 2; ++i)
        AlertScriptWith([told](const AlertSpec& a) {
            told->push_back(a);
            return 1;
        });
    // A save with Option writes the preview.
    EXPECT_NE(ProjectSave(ProjectWindow, kSaveOptionKey), kStatusOK) << "not a success";
    ASSERT_EQ(told->size(), 1u) << "the failure is told";
    EXPECT_NE((*told)[0].message.find("Works"), std::string::npos) << "it names the package: " << (*told)[0].message;
    EXPECT_FALSE(pro.flags & kProModified) << "the pages are saved";
    EXPECT_TRUE(fs::exists(fs::path(package_) / "0003.vrd")) << "the package as saved";
    EXPECT_TRUE(fs::is_regular_file(package_ + "/QuickLook"));
    // Closing writes the preview that is still due: told again, and closed.
    pro.flags |= kProPreviewDue;
    EXPECT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    EXPECT_EQ(told->size(), 2u);
    EXPECT_EQ(ProjectWindow, nullptr);
    // With its place free again the package opens as saved and its next save writes the preview.
    fs::remove(package_ + "/QuickLook");
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    EXPECT_NE(PgeMapGet(3), 0u);
    EXPECT_EQ(ProjectSave(ProjectWindow, kSaveOptionKey), kStatusOK);
    EXPECT_TRUE(fs::is_regular_file(package_ + "/QuickLook/Preview.pdf"));
}

TEST_F(ProjectLifecycle, SaveAsMovesTheProjectAndLeavesTheFormerPackage) {
    Override<uint32_t> previews(prf.PrfAppOption, prf.PrfAppOption | 0x400u);
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    PageNewCommand(ProjectWindow, {true, 4, pro.newPageFormat});
    std::string copy = tmp_ / "Copy.vrf";
    ASSERT_EQ(ProjectSaveAs(ProjectWindow, copy), kStatusOK);
    EXPECT_EQ(pro.url, copy);
    EXPECT_FALSE(pro.flags & kProModified);
    EXPECT_TRUE(fs::exists(fs::path(copy) / "0004.vrd"));
    EXPECT_FALSE(fs::exists(fs::path(package_) / "0004.vrd")) << "the former package is left as it was";
    EXPECT_TRUE(fs::is_regular_file(fs::path(copy) / "QuickLook/Preview.pdf")) << "the preview comes with the save";
}

// What a file manager hands over from inside a package: its index opens the package, a page file the package at
// that page, also when the package is open already; a page file outside any package still needs a project.
TEST_F(ProjectLifecycle, FilesInsideAPackageOpenTheirPackage) {
    // Page 2 becomes page 5, so that the page file's name is not the place of the page in the project.
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    uint32_t second = PgeMapGet(2);
    ASSERT_NE(second, 0u);
    PageRecord r;
    PgeGet(second, r);
    r.number = 5;
    PgePut(second, r);
    PgeMapRebuild();
    ASSERT_EQ(ProjectSave(ProjectWindow, 0), kStatusOK);
    ASSERT_TRUE(fs::exists(fs::path(package_) / "0005.vrd"));
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    struct Case {
        const char* what;
        std::string file;
        bool openFirst;
        int16_t page; // the page shown afterwards
    } cases[] = {
        {"the index", package_ + "/main.vrm", false, 1},
        {"a page file", package_ + "/0005.vrd", false, 5},
        {"a page file of the package shown", package_ + "/0005.vrd", true, 5},
        {"the first page file", package_ + "/0001.vrd", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.openFirst) {
            ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
        }
        const uint32_t pages = PgeCount();
        FileOpenByKind(c.file);
        ASSERT_NE(ProjectWindow, nullptr);
        EXPECT_EQ(pro.url, package_);
        EXPECT_EQ(ShownPage(), c.page);
        EXPECT_TRUE(!c.openFirst || PgeCount() == pages) << "no page added";
        EXPECT_FALSE(pro.flags & kProModified);
        ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    }
}

TEST_F(ProjectLifecycle, MissingAndDamagedPackagesAreToldAndOpenNothing) {
    fs::create_directories(tmp_ / "Damaged.vrf");
    fs::copy_file(std::string(TestSourceDir()) + "/tests/corpus/damaged_truncated.vrd", tmp_ / "Damaged.vrf/main.vrm");
    for (const std::string& path : {tmp_ / "Missing.vrf", tmp_ / "Damaged.vrf"}) {
        AlertScript(1);
        FileOpenByKind(path);
        EXPECT_EQ(AlertScriptedLeft(), 0u) << path;
        EXPECT_NE(AlertLastShown().informative.find("main.vrm"), std::string::npos) << path;
        EXPECT_EQ(ProjectWindow, nullptr) << path;
        EXPECT_EQ(pro.url, "") << path << ": the project record is released";
    }
}

TEST_F(ProjectLifecycle, NewMakesThePackageAndItsFirstPage) {
    std::string path = tmp_ / "Fresh.vrf";
    ASSERT_EQ(ProjectNew(path, [](Win* window) { PageNewCommand(window, {true, 1, 0}); }), kStatusOK);
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_TRUE(fs::is_directory(fs::path(path) / "QuickLook"));
    EXPECT_EQ(ShownPage(), 1);
    ASSERT_EQ(ProjectSave(ProjectWindow, 0), kStatusOK);
    EXPECT_TRUE(fs::exists(fs::path(path) / "main.vrm"));
    EXPECT_TRUE(fs::exists(fs::path(path) / "0001.vrd"));
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);

    // The folder cannot be made where a file stands.
    std::ofstream(tmp_ / "Blocked.vrf") << "x";
    AlertScript(1);
    EXPECT_EQ(ProjectNew(tmp_ / "Blocked.vrf", {}), 9);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_EQ(ProjectWindow, nullptr);
}

TEST_F(ProjectLifecycle, ThePageMenuAsksItsDialogsAndFollowsTheShownPage) {
    EXPECT_EQ(PageItems(false), std::vector<int>{}) << "no project: no page command";
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    ASSERT_EQ(Pages(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(PageItems(false), (std::vector<int>{1, 2, 4, 5, 6, 8, 9, 10, 11, 13})) << "on the first page";
    EXPECT_EQ(PageItems(true), std::vector<int>{2});

    // New Page: the dialog's number and format make the page, which is shown; Cancel makes nothing.
    DialogScript(kCancel);
    EXPECT_TRUE(ChoosePageItem(8));
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 2}));
    DialogScript(TypeAndOK({{6, "7"}}));
    EXPECT_TRUE(ChoosePageItem(8));
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 2, 7}));
    EXPECT_EQ(ShownPage(), 7);
    EXPECT_EQ(PageItems(false), (std::vector<int>{1, 2, 3, 4, 6, 8, 9, 10, 11, 13})) << "on the last page";
    EXPECT_EQ(PageItems(true), std::vector<int>{6});

    // Move Page: pages 7 to 7 go to 9.
    DialogScript(TypeAndOK({{6, "7"}, {8, "7"}, {10, "9"}}));
    EXPECT_TRUE(ChoosePageItem(11));
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 2, 9}));

    // Open Page: the first row of the list is page 1.
    DialogScript({nullptr, 1});
    EXPECT_TRUE(ChoosePageItem(1));
    EXPECT_EQ(ShownPage(), 1);

    // Delete Page: the range asked for goes; a cancelled dialog deletes nothing.
    DialogScript(kCancel);
    EXPECT_TRUE(ChoosePageItem(10));
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 2, 9}));
    DialogScript(TypeAndOK({{6, "2"}, {8, "9"}}));
    EXPECT_TRUE(ChoosePageItem(10));
    EXPECT_EQ(Pages(), std::vector<int32_t>{1});
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
}

TEST_F(ProjectLifecycle, APageSavedAsTemplateIsAPageFileAndComesBackAsAPage) {
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    std::string folder = tmp_ / "templates";
    fs::create_directory(folder);
    std::string file = folder + "/Frame.vrd";
    PanelScript({file});
    EXPECT_TRUE(ChoosePageItem(13));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(FileReadVersion(file), kFileVersionText);
    EXPECT_EQ(AlertScriptedLeft(), 0u);

    // Cancelled and unwritable targets: nothing written, the failure told.
    PanelScript({""});
    EXPECT_EQ(PageSaveTemplate(ProjectWindow), kStatusCancel);
    AlertScript(1);
    PanelScript({(fs::path(tmp_ / "missing") / "Frame.vrd").string()});
    EXPECT_NE(PageSaveTemplate(ProjectWindow), kStatusOK);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the failure is told";
    EXPECT_FALSE(fs::exists(tmp_ / "missing"));

    // Opened while the project is open, the page file becomes the page the dialog asks for; cancelled, nothing.
    DialogScript(kCancel);
    FileOpenByKind(file);
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 2}));
    DialogScript(TypeAndOK({{6, "12"}}));
    FileOpenByKind(file);
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 2, 12}));
    EXPECT_EQ(ShownPage(), 12);
    EXPECT_TRUE(pro.flags & kProModified);
}

// A project left without a page (the panel cancelled, or a name typed that names no page file) says so, naming
// the project; one that got its page says nothing.
TEST_F(ProjectLifecycle, FileNewStartsWithAPageFileOrWithOptionAnEmptyPage) {
    std::string pageFile = package_ + "/0002.vrd";
    struct Case {
        const char* what;
        int64_t modifiers;
        std::vector<std::string> panels; // the package, then (without Option) the page file: one answer each
        DialogAnswer answer;
        std::vector<int32_t> pages;
        const char* told; // the project the message of a project without a page names; none when not shown
    } cases[] = {
        {"a page file inserted as page 4", 0, {tmp_ / "A.vrf", pageFile}, TypeAndOK({{6, "4"}}), {4}, nullptr},
        {"an empty page 3", WinModOption, {tmp_ / "B.vrf"}, TypeAndOK({{6, "3"}}), {3}, nullptr},
        {"the insert cancelled in the panel", 0, {tmp_ / "C.vrf", ""}, {}, {}, "C.vrf"},
        {"a page file that is not there", 0, {tmp_ / "D.vrf", tmp_ / "missing.vrd"}, {}, {}, "D.vrf"},
        {"the empty page's dialog cancelled", WinModOption, {tmp_ / "E.vrf"}, {}, {}, "E.vrf"},
    };
    for (const Case& c : cases) {
        for (const std::string& answer : c.panels)
            PanelScript({answer});
        if (c.answer.act)
            DialogScript(c.answer);
        else if (c.modifiers == WinModOption)
            DialogScript(DialogAnswer{[](Win*) {}, 2});
        if (c.told) AlertScript(1);
        AlertSpec before = AlertLastShown();
        WinScriptModifiers(c.modifiers);
        FileNewCommand();
        WinScriptModifiers(-1);
        ASSERT_NE(ProjectWindow, nullptr) << c.what;
        EXPECT_EQ(Pages(), c.pages) << c.what;
        if (!c.pages.empty()) {
            EXPECT_EQ(ShownPage(), c.pages.front()) << c.what;
        }
        EXPECT_EQ(PanelScriptedLeft(), 0u) << c.what;
        EXPECT_EQ(DialogScriptedLeft(), 0u) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << c.what;
        if (c.told) {
            // The message names the project, and its text says what to do.
            EXPECT_NE(AlertLastShown().message.find(c.told), std::string::npos) << c.what;
            EXPECT_FALSE(AlertLastShown().informative.empty()) << c.what;
        } else {
            EXPECT_EQ(AlertLastShown().message, before.message) << c.what << ": nothing is told";
        }
        pro.flags &= ~kProModified;
        ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    }
}

TEST_F(ProjectLifecycle, PrintingMarkedPagesNeedsMarkedPagesAndPrintsOnlyThem) {
    ASSERT_EQ(ProjectOpenPackage(package_), kStatusOK);
    EXPECT_EQ(PageIndexPrintPages(), kStatusSilent) << "nothing is marked";
    EXPECT_EQ(PrintScriptedLeft(), 0u);
    PgeSetFlags(PgeMapGet(2), kPageMarked);
    PrintScriptDialog({false});
    EXPECT_EQ(PageIndexPrintPages(), kStatusCancel) << "the Print dialog is shown and cancelled";
    EXPECT_EQ(PrintScriptedLeft(), 0u);
}

} // namespace
