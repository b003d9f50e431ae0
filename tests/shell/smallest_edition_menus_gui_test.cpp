// The smallest edition's menu bar over its page documents, symbol windows and the library: no Page and no Special
// menu, a File menu without the article master, an Object menu without list tables, a Window menu of the library, the
// symbol windows and the page documents, and Edit commands that act on drawing windows only. Each menu's state is
// checked for each kind of front window; the File and Window menus are also opened and chosen from with real clicks.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/text_edit_hooks.h"
#include "fileformats/page_file.h"
#include "library/library_folder.h"
#include "library/library_names.h"
#include "library/library_print.h"
#include "library/library_window.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/pasteboard.h"
#include "platform/print.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "render/selection.h"
#include "shell/edit_commands.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "support/overrides.h"
#include "support/page_document_windows.h"
#include "support/temp_folder.h"
#include "support/test_library.h"
#include "support/test_paths.h"
#include "support/x_input.h"
#include "ui/menu_build.h"

// Last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

constexpr int64_t kSeparatorTag = -1;

int64_t Tag(const char (&s)[5]) {
    return int64_t(FourCC(s));
}

// The width and height of the first page of a PDF file as pdfinfo reads them; zero when it cannot.
std::pair<double, double> PdfPageSize(const std::string& pdf) {
    std::string out = pdf + ".info";
    ChildOptions options;
    options.stdoutPath = out;
    ChildProcess child({"/usr/bin/pdfinfo", pdf}, options);
    if (!child.Started() || child.Wait(std::chrono::seconds(60)).exitStatus != 0) return {0, 0};
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Page size:", 0) != 0) continue;
        std::istringstream words(line.substr(10));
        double w = 0, h = 0;
        std::string by;
        words >> w >> by >> h;
        return {w, h};
    }
    return {0, 0};
}

class SmallestEditionMenus : public ::testing::Test {
protected:
    void SetUp() override {
        edition_.Start(Edition::Fennik, tmp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
        // The menus in English, whatever language the start chose.
        MenuBarSet(nullptr);
        AppBuildMenus();
        PasteboardUsePrivateClipboard(true);
    }
    void TearDown() override {
        for (int i = 0; i < 4 && PrintScriptedLeft() > 0; ++i)
            PrintScriptedDrop();
        wm_.reset();
        if (symbol_) GraphicWindowDispose(symbol_);
        if (canvas_) GraphicDispose(canvas_);
        LibraryCloseWindow();
        edition_.Stop();
        library_.reset();
        LibraryNamesForget();
        LibraryPreviewCacheClear();
        PasteboardUsePrivateClipboard(false);
    }

    // Every alert is counted and answered with its first button.
    int Answer(const AlertSpec&) {
        ++alerts_;
        return 1;
    }
    // Takes a scripted page-setup answer that a failed case left.
    static void PrintScriptedDrop() {
        PrintSession* session = PrintSessionCreate();
        static_cast<void>(PrintSessionPageSetupDialog(session));
        PrintSessionRelease(session);
    }

    Menu* M(int64_t id) { return MenuFindInMainMenu(id); }
    MenuItem* At(int64_t menu, int position) { return MenuGetItem(M(menu), position); }
    static std::vector<int64_t> Tags(Menu* menu) {
        std::vector<int64_t> tags;
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i) {
            MenuItem* item = MenuGetItem(menu, i);
            tags.push_back(MenuItemIsSeparator(item) ? kSeparatorTag : MenuItemGetTag(item));
        }
        return tags;
    }
    static std::vector<int> Enabled(Menu* menu) {
        std::vector<int> on;
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
            if (MenuItemIsEnabled(MenuGetItem(menu, i)) && !MenuItemIsSeparator(MenuGetItem(menu, i))) on.push_back(i);
        return on;
    }
    static std::vector<int> Checked(Menu* menu) {
        std::vector<int> checked;
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
            if (MenuItemGetState(MenuGetItem(menu, i)) == 1) checked.push_back(i);
        return checked;
    }
    // The schematic windows, front to back.
    static std::vector<Win*> Documents() { return PageDocumentWindows(); }
    static Win* Document(const std::string& title) { return PageDocumentTitled(title); }
    static GraphicRecord* Page(Win* w) { return PageDocumentGraphic(w); }
    // A page file of the number, written as the program writes its pages.
    std::string WritePage(const std::string& name, int16_t number) {
        std::string path = tmp_ / name;
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
        GraphicAddDefaultLayer(g);
        EXPECT_EQ(DocWriteFile(path, g), kStatusOK);
        GraphicDispose(g);
        return path;
    }
    // Page documents a.vrd and b.vrd open, b in front.
    void OpenTwoDocuments() {
        ShellOpenFiles({WritePage("a.vrd", 1), WritePage("b.vrd", 2)});
        ASSERT_EQ(Documents().size(), 2u);
        ASSERT_NE(Document("a"), nullptr);
        ASSERT_NE(Document("b"), nullptr);
        WinSelect(Document("b"));
    }
    // A symbol window "Motor" on an empty canvas.
    void OpenSymbolWindow() {
        canvas_ = GraphicCreateCanvas(0);
        symbol_ = SymbolWindowOpen(canvas_, ShortStringFrom("Motor"));
        ASSERT_NE(symbol_, nullptr);
    }
    // A generated library in its window.
    void OpenLibrary() {
        library_ = std::make_unique<TestLibrary>();
        library_->Add(TestLibrary::Mixed());
        library_->Reload();
        ASSERT_EQ(LibraryOpenFile(library_->path), kStatusOK);
        ASSERT_NE(LibraryWindowRef, nullptr);
    }
    // Brings the window to the front and computes the menu state as the program does after every change.
    static void Front(Win* w) {
        if (w) WinSelect(w);
        MenuUpdateAll(w);
    }
    // Chooses an item as the user does: the menu state first, then the item, which must be enabled.
    static void Choose(MenuItem* item) {
        MenuUpdateFront();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(MenuItemIsEnabled(item)) << MenuItemGetTitle(item);
        ASSERT_TRUE(MenuItemPerform(item)) << MenuItemGetTitle(item);
    }

    TempFolder tmp_;
    Override<uint16_t> language_{UILanguages[0]};
    std::unique_ptr<TestLibrary> library_;
    std::unique_ptr<xinput::WindowManager> wm_;
    GraphicRecord* canvas_ = nullptr;
    Win* symbol_ = nullptr;
    int alerts_ = 0;
    PageDocumentEdition edition_;
};

} // namespace

// The bar without Page and Special; File without the article master and its separator moved up; Object ending in
// Multiple Lines at 21; Window with its three fixed items.
TEST_F(SmallestEditionMenus, TheMenusHoldTheSmallestEditionsItems) {
    std::vector<int64_t> bar;
    for (int i = 1; i <= MenuCountItems(MenuBarGet()); ++i)
        bar.push_back(MenuItemGetTag(MenuGetItem(MenuBarGet(), i)));
    EXPECT_EQ(bar, (std::vector<int64_t>{256, 257, 258, 259, 260, 263, 264}));

    const int64_t S = kSeparatorTag;
    EXPECT_EQ(Tags(M(257)),
              (std::vector<int64_t>{Tag("new "), Tag("open"), Tag("clos"), 4, Tag("save"), 6, Tag("svas"), S,
                                    Tag("OLib"), S, Tag("Impt"), Tag("Expt"), 13, S, Tag("page"), 16, 17}));
    // Keys: Command, and for the alternates Command-Option (with Shift for Export all), each after its item.
    struct Key {
        int position;
        const char* key;
        uint32_t modifiers;
        bool alternate;
    } keys[] = {
        {1, "n", 0x100000, false},  {2, "o", 0x100000, false},  {3, "w", 0x100000, false}, {4, "w", 0x180000, true},
        {5, "s", 0x100000, false},  {6, "s", 0x180000, true},   {7, "S", 0x100000, false}, {9, "", 0x100000, false},
        {11, "I", 0x100000, false}, {12, "E", 0x100000, false}, {13, "E", 0x1A0000, true}, {15, "P", 0x100000, false},
        {16, "p", 0x100000, false}, {17, "p", 0x180000, true},
    };
    for (const Key& k : keys) {
        MenuItem* item = At(257, k.position);
        EXPECT_EQ(MenuItemGetKeyEquivalent(item), k.key) << k.position;
        EXPECT_EQ(MenuItemGetKeyModifiers(item) & 0x1E0000u, k.modifiers) << k.position;
        EXPECT_EQ(MenuItemIsAlternate(item), k.alternate) << k.position;
    }

    // Object: the list-table items and their separator are gone; the two submenus keep their places.
    EXPECT_EQ(Tags(M(259)),
              (std::vector<int64_t>{Tag("Frnt"), Tag("Fwrd"), Tag("Bwrd"), Tag("Back"), S,           Tag("Scal"),
                                    Tag("Scto"), Tag("Orig"), S,           Tag("FlpH"), Tag("FlpV"), 0,
                                    Tag("Roto"), S,           Tag("Algn"), 0,           S,           Tag("Lock"),
                                    Tag("Ulck"), S,           Tag("MLin")}));
    EXPECT_NE(MenuItemGetSubmenu(At(259, 12)), nullptr) << "rotation";
    EXPECT_NE(MenuItemGetSubmenu(At(259, 16)), nullptr) << "distribution";

    // Window: library, symbol windows, separator; no article master, no lists.
    EXPECT_EQ(Tags(M(263)), (std::vector<int64_t>{Tag("WLib"), 0, S}));
    EXPECT_NE(MenuItemGetSubmenu(At(263, 2)), nullptr) << "the symbol windows' submenu";

    // Edit: the middle edition's 22 items.
    EXPECT_EQ(MenuCountItems(M(258)), 22);
}

// The File items whose places moved keep the middle edition's titles, in the three languages.
TEST_F(SmallestEditionMenus, TheMovedFileItemsKeepTheirTitlesInEveryLanguage) {
    struct Case {
        uint16_t language;
        std::vector<std::string> titles; // positions 9, 11, 12, 13, 15, 16, 17
    } cases[] = {
        {kLanguageGerman,
         {"Symbolbibliothek öffnen …", "Importieren …", "Exportieren …", "Alle exportieren …", "Papierformat …",
          "Drucken …", "Alle drucken …"}},
        {kLanguageEnglish,
         {"Open Library …", "Import …", "Export …", "Export all …", "Page Setup …", "Print …", "Print all …"}},
        {kLanguageFrench,
         {"Ouvrir une bibliothèque de symboles …", "Importer …", "Exporter …", "Exporter tous …",
          "Format d'impression …", "Imprimer …", "Imprimer tous …"}},
    };
    ASSERT_NO_FATAL_FAILURE(OpenTwoDocuments());
    for (const Case& c : cases) {
        UILanguages[0] = c.language;
        MenuBarSet(nullptr);
        AppBuildMenus();
        Front(Document("b"));
        std::vector<std::string> titles;
        for (int position : {9, 11, 12, 13, 15, 16, 17})
            titles.push_back(MenuItemGetTitle(At(257, position)));
        EXPECT_EQ(titles, c.titles) << c.language;
    }
}

// File and Window by the front window's kind, with the edge cases: no window; a symbol editor with Save and Save all
// but no Save As; the library with its print titles; two page documents listed at 4 and 5.
TEST_F(SmallestEditionMenus, FileAndWindowItemsFollowTheFrontWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenLibrary());
    ASSERT_NO_FATAL_FAILURE(OpenSymbolWindow());
    ASSERT_NO_FATAL_FAILURE(OpenTwoDocuments());
    Win* a = Document("a");
    Win* b = Document("b");
    struct Case {
        const char* what;
        Win* front;
        std::vector<int> file;
        const char* print;    // the title of position 16
        const char* printAll; // the title of position 17
        std::vector<int> window;
        std::vector<int> windowChecked;
        std::vector<int> symbolsChecked;
    } cases[] = {
        {"no window", nullptr, {1, 2, 9}, "Print …", "Print all …", {1, 2, 4, 5}, {}, {}},
        {"page document a",
         a,
         {1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 15, 16, 17},
         "Print …",
         "Print all …",
         {1, 2, 4, 5},
         {4},
         {}},
        {"page document b",
         b,
         {1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 15, 16, 17},
         "Print …",
         "Print all …",
         {1, 2, 4, 5},
         {5},
         {}},
        {"symbol editor",
         symbol_,
         {1, 2, 3, 4, 5, 6, 9, 11, 12, 13, 15},
         "Print …",
         "Print all …",
         {1, 2, 4, 5},
         {},
         {1}},
        {"library",
         LibraryWindowRef,
         {1, 2, 3, 4, 9, 12, 15, 16, 17},
         "Print Library Sector …",
         "Print Library Group …",
         {1, 2, 4, 5},
         {1},
         {}},
    };
    for (const Case& c : cases) {
        if (c.front) {
            Front(c.front);
            ASSERT_EQ(FrontDocumentWindow(), c.front) << c.what;
        } else {
            MenuUpdateAll(nullptr);
        }
        EXPECT_EQ(Enabled(M(257)), c.file) << c.what;
        EXPECT_EQ(MenuItemGetTitle(At(257, 16)), c.print) << c.what;
        EXPECT_EQ(MenuItemGetTitle(At(257, 17)), c.printAll) << c.what;
        if (!c.front) continue; // the Window menu follows the front window of the program, which has windows open
        ASSERT_EQ(MenuCountItems(M(263)), 5) << c.what;
        EXPECT_EQ(MenuItemGetTitle(At(263, 4)), "a.vrd") << c.what;
        EXPECT_EQ(MenuItemGetTitle(At(263, 5)), "b.vrd") << c.what;
        EXPECT_EQ(Enabled(M(263)), c.window) << c.what;
        EXPECT_EQ(Checked(M(263)), c.windowChecked) << c.what;
        EXPECT_EQ(Checked(MenuItemGetSubmenu(At(263, 2))), c.symbolsChecked) << c.what;
    }
}

// Without a library set and without symbol windows, the Window menu's first two items are off; a document closed
// takes its item along.
TEST_F(SmallestEditionMenus, TheWindowMenusFixedItemsNeedALibraryAndSymbolWindows) {
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    ASSERT_NO_FATAL_FAILURE(OpenTwoDocuments());
    Front(Document("a"));
    EXPECT_EQ(Enabled(M(263)), (std::vector<int>{4, 5}));
    EXPECT_EQ(Checked(M(263)), std::vector<int>{4});
    ASSERT_NO_FATAL_FAILURE(OpenSymbolWindow());
    Front(Document("a"));
    EXPECT_EQ(Enabled(M(263)), (std::vector<int>{2, 4, 5}));

    // Choosing b brings it to the front and checks it; closing a leaves b at 4.
    Choose(At(263, 5));
    EXPECT_EQ(FrontDocumentWindow(), Document("b"));
    EXPECT_EQ(Checked(M(263)), std::vector<int>{5});
    ASSERT_EQ(DocClose(Document("a")), kStatusOK);
    MenuUpdateFront();
    ASSERT_EQ(MenuCountItems(M(263)), 4);
    EXPECT_EQ(MenuItemGetTitle(At(263, 4)), "b.vrd");
}

// Page Setup: the library's own page format, kept for its print jobs; nothing with a symbol editor in front.
TEST_F(SmallestEditionMenus, PageSetupShowsTheLibrarysPageFormatAndNothingForASymbolEditor) {
    ASSERT_NO_FATAL_FAILURE(OpenLibrary());
    ASSERT_NO_FATAL_FAILURE(OpenSymbolWindow());
    ASSERT_EQ(LibraryPageFormat(), nullptr);

    Front(symbol_);
    PrintScriptPageSetup(PageSetupAnswer{true, kPrintLandscape, 50});
    Choose(At(257, 15));
    EXPECT_EQ(PrintScriptedLeft(), 1u) << "no page-setup dialog for a symbol editor";

    Front(LibraryWindowRef);
    Choose(At(257, 15));
    EXPECT_EQ(PrintScriptedLeft(), 0u) << "the page-setup dialog ran";
    ASSERT_NE(LibraryPageFormat(), nullptr);
    EXPECT_EQ(LibraryPageFormat()->orientation, kPrintLandscape);
    EXPECT_EQ(LibraryPageFormat()->scale, 50);

    // A cancelled dialog keeps the format chosen before.
    PrintScriptPageSetup(PageSetupAnswer{false, 1, 100});
    Choose(At(257, 15));
    EXPECT_EQ(PrintScriptedLeft(), 0u);
    EXPECT_EQ(LibraryPageFormat()->orientation, kPrintLandscape);
    EXPECT_EQ(LibraryPageFormat()->scale, 50);
}

// The library's print job takes the page format chosen in Page Setup: portrait paper by default, landscape once
// chosen, for as long as the library window stays open.
TEST_F(SmallestEditionMenus, TheLibrarysPrintJobTakesItsPageFormat) {
    ASSERT_NO_FATAL_FAILURE(OpenLibrary());
    Front(LibraryWindowRef);
    auto print = [&](const std::string& name) {
        std::string pdf = tmp_ / name;
        PrintDialogAnswer answer;
        answer.pdfPath = pdf;
        PrintScriptDialog(answer);
        Choose(At(257, 16));
        EXPECT_EQ(PrintScriptedLeft(), 0u);
        return PdfPageSize(pdf);
    };
    auto [w0, h0] = print("before.pdf");
    ASSERT_GT(w0, 0);
    EXPECT_LT(w0, h0) << "the print service's default: portrait";
    PrintScriptPageSetup(PageSetupAnswer{true, kPrintLandscape, 0});
    Choose(At(257, 15));
    auto [w1, h1] = print("after.pdf");
    EXPECT_GT(w1, h1) << "landscape, as chosen";

    // The format belongs to the library window: opened anew, the library prints on the default again.
    LibraryCloseWindow();
    ASSERT_EQ(LibraryOpenFile(library_->path), kStatusOK);
    EXPECT_EQ(LibraryPageFormat(), nullptr);
    Front(LibraryWindowRef);
    auto [w2, h2] = print("reopened.pdf");
    EXPECT_LT(w2, h2);
}

// With the library window in front, File > Print prints the group shown and Print all every group, in both editions
// whose pages are documents of their own (the items stand one place further down in the middle edition's menu).
TEST_F(SmallestEditionMenus, TheLibrarysPrintItemPrintsTheGroupShownAndPrintAllEveryGroup) {
    ASSERT_NO_FATAL_FAILURE(OpenLibrary());
    struct Case {
        Edition edition;
        int print, printAll;
    } cases[] = {{Edition::Fennik, 16, 17}, {Edition::Dornel, 17, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition == Edition::Fennik ? "smallest edition" : "middle edition");
        EditionSet(c.edition);
        MenuBarSet(nullptr);
        AppBuildMenus();
        Front(LibraryWindowRef);
        const int32_t shownPages = LibraryPrintPageCount(libraryState.symbolCount);
        auto print = [&](int item, const char* name) {
            PrintDialogAnswer answer;
            answer.allPages = true;
            answer.pdfPath = tmp_ / name;
            PrintScriptDialog(answer);
            Choose(At(257, item));
            EXPECT_EQ(PrintScriptedLeft(), 0u);
            return PrintLastJobPages();
        };
        EXPECT_EQ(print(c.print, "group.pdf"), shownPages) << "the group shown, not the whole library";
        const int32_t shown = libraryState.currentGroup;
        ASSERT_LT(shown, libraryState.groupCount - 1) << "a group before the last one is shown";
        EXPECT_GE(print(c.printAll, "all.pdf"), libraryState.groupCount) << "every group, one page at least each";
        EXPECT_GT(libraryState.groupCount, 1);
        EXPECT_EQ(libraryState.currentGroup, shown) << "after printing every group the one shown before is back";
    }
    EditionSet(Edition::Fennik);
    MenuBarSet(nullptr);
    AppBuildMenus();
}

// Edit acts on drawing windows only: Copy with the library in front leaves the clipboard alone, with a page document
// in front it copies the selection; the find items reach only a page document.
TEST_F(SmallestEditionMenus, EditCommandsActOnDrawingWindowsOnly) {
    ASSERT_NO_FATAL_FAILURE(OpenLibrary());
    ASSERT_NO_FATAL_FAILURE(OpenTwoDocuments());
    Win* doc = Document("b");
    GraphicRecord* g = Page(doc);
    ASSERT_NE(g, nullptr);
    ObjNewRect(g, g->null.x + 100, g->null.y + 100, 40, 20, 0);
    GraphicSelectAll(g);
    ASSERT_EQ(g->selCount, 1);

    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(PasteboardClear(board), kPasteboardOK);
    Front(LibraryWindowRef);
    EXPECT_EQ(Enabled(M(258)), std::vector<int>{}) << "nothing to edit in the library";
    EditMenuCommandOn(LibraryWindowRef, FourCC("copy"));
    EXPECT_EQ(PasteboardGetItemCount(board), 0) << "the library copies nothing";

    Front(doc);
    Choose(At(258, 4));
    EXPECT_GT(PasteboardGetItemCount(board), 0) << "the page's selection was copied";
    PasteboardRelease(board);
}

// Object item state: none selected leaves Multiple Lines only; two enable all but Distribute; three enable all; an
// open in-place editor disables everything.
TEST_F(SmallestEditionMenus, ObjectItemsFollowTheSelection) {
    std::string page = tmp_ / "texts.vrd";
    fs::copy_file(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf/0001.vrd", page);
    ShellOpenFiles({page});
    ASSERT_EQ(Documents().size(), 1u);
    Win* doc = Documents()[0];
    GraphicRecord* g = Page(doc);
    ASSERT_NE(g, nullptr);
    std::vector<int32_t> rects;
    for (int i = 0; i < 3; ++i) {
        ObjNewRect(g, g->null.x + 100 + 60 * float(i), g->null.y + 100, 40, 20, 0);
        rects.push_back(ObjIndexCount(g));
    }
    const std::vector<int> all = {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 15, 16, 18, 19, 21};
    struct Case {
        int selected;
        std::vector<int> enabled;
    } cases[] = {
        {0, {21}},
        {1, {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 15, 18, 19, 21}},
        {2, {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 15, 18, 19, 21}},
        {3, all},
    };
    for (const Case& c : cases) {
        GraphicDeselectAll(g);
        for (int i = 0; i < c.selected; ++i)
            ObjSelect(g, ObjIndexEntry(g, rects[size_t(i)]));
        ASSERT_EQ(g->selCount, c.selected);
        Front(doc);
        EXPECT_EQ(Enabled(M(259)), c.enabled) << c.selected << " selected";
    }
    EXPECT_EQ(MenuItemGetTitle(At(259, 7)).find("###"), std::string::npos) << "the scale title carries its value";

    // A text opened in place takes every Object item away.
    int32_t text = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g) && !text; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) == kKindText && !(e->status & kStatusDeleted)) text = i;
    }
    ASSERT_NE(text, 0) << "the sample page has texts";
    GraphicDeselectAll(g);
    g->selIndex = text;
    ASSERT_EQ(EditOpenObject(g), -1);
    ASSERT_TRUE(EditIsActive(g));
    Front(doc);
    EXPECT_EQ(Enabled(M(259)), std::vector<int>{});
}

// ---- Real input: the File and Window menus opened with a click in a document window's menu bar

namespace {

// The widget's centre on the screen.
xinput::Point ScreenCentre(GtkWidget* widget) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    return {x + a.x + a.width / 2, y + a.y + a.height / 2};
}

// The n-th (from 1) child of a menu shell: the widget of the item at that position.
GtkWidget* ShellChild(GtkWidget* shell, int n) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    GList* at = g_list_nth(children, guint(n - 1));
    GtkWidget* child = at ? GTK_WIDGET(at->data) : nullptr;
    g_list_free(children);
    return child;
}

} // namespace

class SmallestEditionMenusRealInput : public SmallestEditionMenus {
protected:
    bool PumpUntil(const std::function<bool()>& condition) {
        return xinput::WaitUntil([&] {
            WinProcessEvents();
            return condition();
        });
    }
    // Brings the document window to the front with the keyboard focus.
    void Reach(Win* window) {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        if (!wm_) wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        std::string title = WinGetTitle(window);
        xinput::XWindow xw = 0;
        ASSERT_TRUE(PumpUntil([&] {
            for (xinput::XWindow candidate : x_.WindowsOf(getpid()))
                if (x_.Title(candidate) == title) xw = candidate;
            return xw != 0;
        })) << title;
        WinSelect(window);
        ASSERT_TRUE(PumpUntil([&] { return x_.Managed(xw) && WinIsActive(window) && x_.HasFocus(xw); }))
            << title << " did not become active";
    }
    // Opens the menu of the bar of the window with a click on its title; the open menu's widget.
    GtkWidget* OpenMenu(Win* window, int64_t menuId) {
        int index = 0;
        for (int i = 1; i <= MenuCountItems(MenuBarGet()); ++i)
            if (MenuItemGetTag(MenuGetItem(MenuBarGet(), i)) == menuId) index = i;
        GtkWidget* title = index && window->menuBar ? ShellChild(window->menuBar, index) : nullptr;
        if (!title) return nullptr;
        GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
        if (!menu) return nullptr;
        // The window is raised and drawn where the title stands before the click.
        xinput::Point at = ScreenCentre(title);
        xinput::Image before;
        bool still = PumpUntil([&] {
            xinput::Image now = x_.Grab(Root(), xinput::Rect{at.x - 30, at.y - 8, 60, 16});
            bool same = !before.Empty() && xinput::DifferingPixels(now, before) == 0;
            before = now;
            return same;
        });
        if (!still) return nullptr;
        x_.Click(Root(), at);
        if (!PumpUntil([&] {
                GtkWidget* first = ShellChild(menu, 1);
                return gtk_widget_get_mapped(menu) && first && gtk_widget_get_mapped(first);
            }))
            return nullptr;
        return menu;
    }
    // Clicks the item at the position of the open menu.
    void ClickItem(GtkWidget* menu, int position) {
        GtkWidget* item = ShellChild(menu, position);
        ASSERT_NE(item, nullptr) << position;
        ASSERT_TRUE(gtk_widget_get_mapped(item)) << position;
        x_.Click(Root(), ScreenCentre(item));
    }
    xinput::XWindow Root() { return xinput::XWindow(DefaultRootWindow(x_.XDisplay())); }

    xinput::XSession x_;
};

// Window > a brings document a to the front and checks its item; File > Close then closes it and takes its item
// away.
TEST_F(SmallestEditionMenusRealInput, TheFileAndWindowMenusOpenWithAClickAndRunTheChosenItem) {
    ASSERT_NO_FATAL_FAILURE(OpenTwoDocuments());
    Win* a = Document("a");
    Win* b = Document("b");
    ASSERT_NO_FATAL_FAILURE(Reach(b));

    GtkWidget* window = OpenMenu(b, 263);
    ASSERT_NE(window, nullptr) << "the Window menu opened";
    ASSERT_EQ(MenuItemGetTitle(At(263, 4)), "a.vrd");
    EXPECT_EQ(Checked(M(263)), std::vector<int>{5}) << "b is in front";
    x_.Grab(Root()).WritePNG(xinput::ScreenshotPath("smallest_edition_window_menu_real.png"));
    ClickItem(window, 4);
    ASSERT_TRUE(PumpUntil([&] { return FrontDocumentWindow() == a && WinIsActive(a); })) << "a came to the front";
    ASSERT_TRUE(PumpUntil([&] { return !gtk_widget_get_mapped(window); })) << "the menu closed";
    MenuUpdateFront();
    EXPECT_EQ(Checked(M(263)), std::vector<int>{4});
    ASSERT_NO_FATAL_FAILURE(Reach(a));

    // The open File menu shows the page document's state: Save As and Close are on.
    GtkWidget* file = OpenMenu(a, 257);
    ASSERT_NE(file, nullptr) << "the File menu opened";
    EXPECT_TRUE(gtk_widget_get_sensitive(ShellChild(file, 7))) << "Save As";
    EXPECT_TRUE(gtk_widget_get_sensitive(ShellChild(file, 3))) << "Close";
    EXPECT_EQ(MenuItemGetTitle(At(257, 3)), "Close");
    x_.Grab(Root()).WritePNG(xinput::ScreenshotPath("smallest_edition_file_menu_real.png"));
    ClickItem(file, 3);
    ASSERT_TRUE(PumpUntil([&] { return Document("a") == nullptr; })) << "File > Close closed a";
    EXPECT_EQ(alerts_, 0) << "an unmodified page closes without a question";
    ASSERT_EQ(Documents().size(), 1u);
    MenuUpdateFront();
    ASSERT_EQ(MenuCountItems(M(263)), 4);
    EXPECT_EQ(MenuItemGetTitle(At(263, 4)), "b.vrd");
    EXPECT_EQ(FrontDocumentWindow(), b);
}
