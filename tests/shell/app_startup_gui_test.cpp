// Start-up and shut-down run in-process: preferences read and stored around a run, the Shift start that keeps the
// stored preferences untouched, the menus in the user's language and per edition, the first-event rule, the print
// event's refusals, and the quit that closes windows front to back until one is cancelled.
#include "shell/startup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/locale.h"
#include "platform/menu.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "render/translation.h"
#include "shell/menu_bar.h"
#include "shell/preferences.h"
#include "shell/project_reset.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"
#include "ui/menu_build.h"

namespace {

class AppStartup : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? v : "", v != nullptr});
        }
        SetLanguages("en_GB.UTF-8", "en");
        PrefsSetFilePath(tmp_ / "prefs.conf");
        EditionSet(Edition::Zarvo);
    }
    void TearDown() override {
        ShellKeepWindowShown(false);
        for (Win* w : WinList())
            WinDispose(w);
        WinScriptModifiers(-1);
        MenuBarSet(nullptr);
        // The shared record a smaller edition's start made goes with the test.
        ProjectDispose();
        PrefsDiscard();
        PrefsSetFilePath("");
        EditionSet(Edition::Zarvo);
        for (const Saved& s : saved_) {
            if (s.had)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }
    static void SetLanguages(const char* lang, const char* language) {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang, 1);
        setenv("LANGUAGE", language, 1);
    }
    // One start of the program as far as the event loop, with a fresh menu bar.
    void Start(bool shiftHeld = false) {
        PrefsDiscard();
        MenuBarSet(nullptr);
        // The record the last start made goes first: a start in another edition would zero it without letting go.
        ProjectDispose();
        WinScriptModifiers(shiftHeld ? WinModShift : 0);
        AppInit();
        WinScriptModifiers(-1);
    }
    std::string FileText() {
        std::ifstream in(tmp_ / "prefs.conf");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string MenuTitle(int32_t id) {
        Menu* m = MenuFindInMainMenu(id);
        return m ? MenuGetTitle(m) : std::string();
    }
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved_;
    // The menu bar goes with each test; so does the list of symbol windows that its Window menu registers.
    Override<Menu*> symWindowsMenu_{SymWindowsMenu};
    TempFolder tmp_;
};

// A symbol-editor window with its record, as the document window code will make it.
struct SymbolWindow {
    explicit SymbolWindow(const std::string& title, bool modified) {
        WinOptions options;
        options.title = title;
        win = WinCreate(options);
        record->head.kindWord = kWindowSymbolEditor;
        record->head.window = win;
        WindowSetRecord(win, &record->head);
        WinSetModified(win, modified);
    }
    // The window owns its record, which goes with it when the window closes; one the test left open goes here.
    ~SymbolWindow() {
        for (Win* w : WinList())
            if (w == win) {
                GraphicWindowDispose(win);
                return;
            }
    }
    SymbolWindow(const SymbolWindow&) = delete;
    SymbolWindow& operator=(const SymbolWindow&) = delete;
    // A symbol editor's record is a drawing window's record: the menus read its drawing (none here).
    GraphicWindowRecord* record = new GraphicWindowRecord{};
    Win* win = nullptr;
};

// The window as the screen shows it, frame and menu bar included, written into the build folder.
bool WriteScreenPNG(Win* w, const std::string& name) {
    if (!WinRunUntil([&] { return gtk_widget_get_mapped(w->window); }, 5)) return false;
    for (int i = 0; i < 20; ++i)
        WinProcessEvents();
    GdkWindow* window = gtk_widget_get_window(w->window);
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
    if (!shot) return false;
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "shell";
    std::filesystem::create_directories(folder);
    bool written = gdk_pixbuf_save(shot, (folder / name).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return written;
}

bool IsOpen(Win* w) {
    for (Win* x : WinList())
        if (x == w) return true;
    return false;
}

} // namespace

TEST_F(AppStartup, StoredValuesAreClampedAtStartAndDefaultsAreStoredAtQuit) {
    PrefsSetInt("PrfMaxPages", 500);
    PrefsSetInt("PrfGridSpace", 10);
    PrefsSetFloat("PrfWaterSize", 6.0f);
    PrefsSetFloat("PrfSnap", 3.0f);
    ASSERT_EQ(PrefsSynchronize(), 0);
    Start();
    EXPECT_EQ(prf.PrfMaxPages, 999);
    EXPECT_EQ(prf.PrfGridSpace, 40);
    EXPECT_EQ(prf.PrfWaterSize, 48.0f);
    EXPECT_EQ(prf.PrfSnap, 8.0f);
    AppShutdown();

    // No stored preferences at all: the quit stores the loaded values, the grid width of a missing key included.
    std::remove((tmp_ / "prefs.conf").c_str());
    Start();
    AppShutdown();
    PrefsDiscard();
    float gridWidth = 0, snap = 0;
    ASSERT_TRUE(PrefsGetFloat("PrfGridWidth", gridWidth));
    ASSERT_TRUE(PrefsGetFloat("PrfSnap", snap));
    EXPECT_EQ(gridWidth, 20.0f);
    EXPECT_EQ(snap, 8.0f);
}

TEST_F(AppStartup, AShiftStartUsesTheDefaultsAndLeavesTheStoredPreferencesAlone) {
    PrefsSetInt("PrfMaxPages", 3999);
    PrefsSetFloat("PrfGridWidth", 5.0f);
    ASSERT_EQ(PrefsSynchronize(), 0);
    std::string before = FileText();
    Start(true);
    EXPECT_TRUE(StartedWithDefaults);
    EXPECT_EQ(prf.PrfMaxPages, 999);
    EXPECT_EQ(prf.PrfGridWidth, 10.0f);
    EXPECT_EQ(prf.PrfSnap, 6.0f);
    prf.PrfAppOption ^= kPrfAppSaveOnClose; // a change during the run is not stored either
    AppShutdown();
    EXPECT_EQ(FileText(), before);
    Start();
    EXPECT_FALSE(StartedWithDefaults);
    EXPECT_EQ(prf.PrfMaxPages, 3999);
}

TEST_F(AppStartup, MenusComeInTheUserInterfaceLanguage) {
    struct Case {
        const char* what;
        const char* lang;
        const char* language;
        const char* stored; // PrfLanguage, or null
        const char* file;   // expected title of menu 257
        const char* help;   // expected title of menu 264
    } cases[] = {
        {"German system", "de_CH.UTF-8", "de", nullptr, "Ablage", "Hilfe"},
        {"English system", "en_GB.UTF-8", "en", nullptr, "File", "Help"},
        {"French after an unknown language", "it_IT.UTF-8", "it:fr", nullptr, "Fichier", "Aide"},
        {"the preference wins over the system", "en_GB.UTF-8", "en:de", "fr", "Fichier", "Aide"},
    };
    for (const Case& c : cases) {
        SetLanguages(c.lang, c.language);
        PrefsDiscard();
        if (c.stored)
            PrefsSetString("PrfLanguage", c.stored);
        else
            PrefsRemove("PrfLanguage");
        PrefsSynchronize();
        Start();
        EXPECT_EQ(MenuTitle(257), c.file) << c.what;
        EXPECT_EQ(MenuTitle(264), c.help) << c.what;
        // Every item of the File menu carries its title from the same language.
        Menu* file = MenuFindInMainMenu(257);
        ASSERT_NE(file, nullptr);
        EXPECT_NE(MenuItemGetTitle(MenuGetItem(file, 2)), "") << c.what;
    }
}

TEST_F(AppStartup, EachEditionBuildsItsMenus) {
    struct Case {
        Edition edition;
        std::vector<int64_t> menus;
    } cases[] = {
        {Edition::Zarvo, {256, 257, 258, 259, 260, 261, 262, 263, 264}},
        {Edition::Dornel, {256, 257, 258, 259, 260, 262, 263, 264}},
        {Edition::Fennik, {256, 257, 258, 259, 260, 263, 264}},
    };
    for (const Case& c : cases) {
        EditionSet(c.edition);
        Start();
        Menu* main = MenuBarGet();
        ASSERT_NE(main, nullptr);
        std::vector<int64_t> tags;
        for (int i = 1; i <= MenuCountItems(main); ++i)
            tags.push_back(MenuItemGetTag(MenuGetItem(main, i)));
        EXPECT_EQ(tags, c.menus) << EditionName();
    }
}

TEST_F(AppStartup, EachEditionCallsItselfByItsOwnName) {
    struct Case {
        Edition edition;
        const char* lang;
        const char* language;
        const char* name;
        const char* about;
        const char* quit;
    } cases[] = {
        {Edition::Zarvo, "en_GB.UTF-8", "en", "Orvanta Zarvo", "About Orvanta Zarvo", "Quit Orvanta Zarvo"},
        {Edition::Dornel, "de_DE.UTF-8", "de", "Orvanta Dornel", "Über Orvanta Dornel", "Orvanta Dornel beenden"},
        {Edition::Fennik, "fr_FR.UTF-8", "fr", "Orvanta Fennik", "À propos Orvanta Fennik", "Quitter Orvanta Fennik"},
    };
    for (const Case& c : cases) {
        EditionSet(c.edition);
        SetLanguages(c.lang, c.language);
        Start();
        AppEventOpenApplication();
        ASSERT_EQ(WinList().size(), 1u) << c.name;
        EXPECT_EQ(WinGetTitle(WinList().front()), c.name) << "window title";
        Menu* app = MenuFindInMainMenu(256);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(MenuGetTitle(app), c.name) << "application menu";
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(app, 1)), c.about);
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(app, MenuCountItems(app))), c.quit);
        for (Win* w : WinList())
            WinDispose(w);
    }
}

// Every item of every menu of the bar, down through the submenus, has a title in each language: an item whose text
// the tables lack would show as an empty line.
TEST_F(AppStartup, EveryMenuItemHasATitleInEachLanguage) {
    std::function<void(Menu*, const std::string&)> walk = [&](Menu* menu, const std::string& path) {
        for (int i = 1; i <= MenuCountItems(menu); ++i) {
            MenuItem* item = MenuGetItem(menu, i);
            if (MenuItemIsSeparator(item)) continue;
            std::string where = path + " > " + std::to_string(i);
            if (Menu* sub = MenuItemGetSubmenu(item)) walk(sub, where);
            if (MenuItemHasImage(item) || MenuItemHasView(item)) continue;
            EXPECT_NE(MenuItemGetTitle(item), "") << where;
        }
    };
    for (const char* language : {"de", "en", "fr"}) {
        SetLanguages((std::string(language) + "_CH.UTF-8").c_str(), language);
        Start();
        Menu* main = MenuBarGet();
        ASSERT_NE(main, nullptr);
        for (int i = 1; i <= MenuCountItems(main); ++i) {
            MenuItem* head = MenuGetItem(main, i);
            walk(MenuItemGetSubmenu(head), std::string(language) + " menu " + std::to_string(MenuItemGetTag(head)));
        }
    }
}

// Command-Q runs the quit sequence: the program asks every window to close front to back, a cancelled save question
// keeps it running, and once every window has closed the run ends.
TEST_F(AppStartup, CommandQQuitsThroughTheQuitSequence) {
    Start();
    Menu* app = MenuFindInMainMenu(256);
    ASSERT_NE(app, nullptr);
    MenuItem* quit = MenuGetItem(app, MenuCountItems(app));
    EXPECT_EQ(MenuItemGetKeyEquivalent(quit), "q");
    EXPECT_EQ(MenuItemGetKeyModifiers(quit), uint32_t(WinModCommand));
    EXPECT_TRUE(MenuItemIsEnabled(quit));

    std::optional<SymbolWindow> back, front;
    int asked = 0;
    std::vector<std::string> steps;
    AppHandlers handlers;
    handlers.quitRequested = [&] {
        ++asked;
        return AppEventQuit() == 0;
    };
    handlers.openApplication = [&] {
        back.emplace("Back", false);
        front.emplace("Front", true);
        WinSelect(front->win);
        WinKeyEvent key;
        key.character = 'q';
        key.text = "q";
        key.modifiers = WinModCommand;
        AlertScript(2); // Cancel: the modified window stays, and so does the program
        EXPECT_TRUE(MenuBarHandleKey(key));
        steps.push_back(IsOpen(front->win) && IsOpen(back->win) ? "both open" : "closed");
        AlertScript(3); // Don't Save
        EXPECT_TRUE(MenuBarHandleKey(key));
        steps.push_back(!IsOpen(front->win) && !IsOpen(back->win) ? "all closed" : "open");
    };
    setenv("ORVANTA_NON_UNIQUE", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    AppConfig config;
    config.applicationId = "com.brenlow.orvanta.quittest";
    config.placeholderWindow = false;
    std::string arg0 = "shell_gui_tests";
    char* argv[] = {arg0.data(), nullptr};
    EXPECT_EQ(AppRun(config, handlers, 1, argv), 0);
    EXPECT_FALSE(AppIsRunning()) << "the run ended";
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(steps, (std::vector<std::string>{"both open", "all closed"}));
}

TEST_F(AppStartup, WithoutAWindowOnlyTheFileItemsThatNeedNoneAreOffered) {
    Start();
    Menu* file = MenuFindInMainMenu(257);
    ASSERT_NE(file, nullptr);
    // Open needs no window; Close needs one.
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(file, 2)));
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(file, 3)));
    for (int32_t id : {258, 259, 260, 261, 262}) {
        Menu* m = MenuFindInMainMenu(id);
        ASSERT_NE(m, nullptr) << id;
        for (int i = 1; i <= MenuCountItems(m); ++i)
            EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(m, i))) << id << " item " << i;
    }
}

TEST_F(AppStartup, PreferencesItemsChangeTheRecordAndTheirCheckMarks) {
    Start();
    Menu* app = MenuFindInMainMenu(256);
    ASSERT_NE(app, nullptr);
    Menu* prefs = MenuGetItemSubmenu(app, 3);
    ASSERT_NE(prefs, nullptr);
    uint32_t before = prf.PrfAppOption;
    ASSERT_TRUE(MenuItemPerform(MenuGetItem(prefs, 12))); // Auto Save
    EXPECT_EQ(prf.PrfAppOption ^ before, kPrfAppSaveOnClose);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(prefs, 12)), 1);

    Menu* maxPages = MenuGetItemSubmenu(prefs, 14);
    ASSERT_TRUE(MenuItemPerform(MenuGetItem(maxPages, 3)));
    EXPECT_EQ(prf.PrfMaxPages, 3999);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(maxPages, 3)), 1);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(maxPages, 1)), 0);

    // Brighter steps the grid until the light level reaches its limit, then beeps and changes nothing.
    Menu* grid = MenuGetItemSubmenu(prefs, 3);
    prf.PrfGridDark = 0.5625f;
    ASSERT_TRUE(MenuItemPerform(MenuGetItem(grid, 9)));
    EXPECT_EQ(prf.PrfGridDark, 0.625f);
    EXPECT_EQ(prf.PrfGridLight, 0.8125f);
    for (int i = 0; i < 10; ++i)
        MenuItemPerform(MenuGetItem(grid, 9));
    EXPECT_GE(prf.PrfGridLight, 0.9275f);
    uint32_t beeps = WinBeepCount();
    float dark = prf.PrfGridDark;
    MenuItemPerform(MenuGetItem(grid, 9));
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    EXPECT_EQ(prf.PrfGridDark, dark);

    // A new language is kept for the next start and announced; choosing the same one again says nothing.
    Menu* language = MenuGetItemSubmenu(prefs, 17);
    size_t alertsBefore = AlertScriptedLeft();
    AlertScript(1);
    ASSERT_TRUE(MenuItemPerform(MenuGetItem(language, 5)));
    EXPECT_EQ(std::string(prf.PrfLanguage, 2), "fr");
    EXPECT_EQ(AlertScriptedLeft(), alertsBefore);
    AlertScript(1);
    MenuItemPerform(MenuGetItem(language, 5));
    EXPECT_EQ(AlertScriptedLeft(), alertsBefore + 1) << "no message for the language already chosen";
    while (AlertScriptedLeft() > alertsBefore)
        AlertRun(AlertSpec{});
}

// Every on/off item of the Preferences submenu flips its bit and its check mark, and a second choice puts both
// back; the antialiasing item is checked while its "no antialiasing" bit is clear.
TEST_F(AppStartup, PreferencesTogglesTurnOnAndOffAgain) {
    Start();
    Menu* app = MenuFindInMainMenu(256);
    ASSERT_NE(app, nullptr);
    Menu* prefs = MenuGetItemSubmenu(app, 3);
    ASSERT_NE(prefs, nullptr);
    struct Case {
        int item;
        uint32_t bit;
        bool checkedWhenClear;
    } cases[] = {
        {6, kPrfAppInstalledFonts, false}, {7, 0x4000, false},
        {8, kPrfAppNoAntialias, true},     {12, kPrfAppSaveOnClose, false},
        {13, kPrfAppQuickLook, false},     {16, kPrfAppUpdateCheck, false},
    };
    for (const Case& c : cases) {
        const uint32_t before = prf.PrfAppOption;
        auto mark = [&] { return MenuItemGetState(MenuGetItem(prefs, c.item)); };
        auto expectedMark = [&] { return ((prf.PrfAppOption & c.bit) != 0) != c.checkedWhenClear ? 1 : 0; };
        EXPECT_EQ(mark(), expectedMark()) << "item " << c.item << " at start";
        ASSERT_TRUE(MenuItemPerform(MenuGetItem(prefs, c.item))) << c.item;
        EXPECT_EQ(prf.PrfAppOption ^ before, c.bit) << "item " << c.item << " flips its bit only";
        EXPECT_EQ(mark(), expectedMark()) << "item " << c.item << " after the first choice";
        ASSERT_TRUE(MenuItemPerform(MenuGetItem(prefs, c.item))) << c.item;
        EXPECT_EQ(prf.PrfAppOption, before) << "item " << c.item << " chosen twice";
        EXPECT_EQ(mark(), expectedMark()) << "item " << c.item << " after the second choice";
    }
}

TEST_F(AppStartup, OnlyTheFirstEventOfTheRunOpensTheApplicationWindow) {
    Start();
    EXPECT_EQ(FirstEventCounter, 0);
    // Neither package exists: each open tells so.
    AlertScript(1);
    AppEventOpenDocuments({tmp_ / "a.vrf"});
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_EQ(FirstEventCounter, -1);
    size_t windows = WinList().size();
    EXPECT_EQ(windows, 1u);
    AlertScript(1);
    AppEventOpenDocuments({tmp_ / "b.vrf"});
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    AppEventOpenApplication();
    EXPECT_EQ(FirstEventCounter, -3);
    EXPECT_EQ(WinList().size(), windows);
}

// The window with the menu bar that the first event opens stands in for the document windows: it goes when one is
// shown and comes back when the last has gone, also when it was closed itself; only the quit leaves no window.
TEST_F(AppStartup, TheStartWindowStandsInForTheDocumentWindowsOnly) {
    Start();
    ShellKeepWindowShown(true);
    auto shown = [] {
        std::string text;
        for (Win* w : WinList())
            if (WinIsVisible(w)) text += (GetWindowKind(w) == 0 ? "start " : WinGetTitle(w) + " ");
        return text;
    };
    AppEventOpenApplication();
    EXPECT_EQ(shown(), "start ");
    ASSERT_EQ(WinList().size(), 1u);
    EXPECT_TRUE(WriteScreenPNG(WinList().front(), "start-window.png"));
    SymbolWindow first("First", false);
    EXPECT_EQ(shown(), "start ") << "a window not yet shown";
    WinSelect(first.win);
    EXPECT_EQ(shown(), "First ");
    EXPECT_TRUE(WriteScreenPNG(first.win, "document-window.png")) << "its menu bar";
    SymbolWindow second("Second", false);
    WinSelect(second.win);
    EXPECT_EQ(shown(), "Second First ");
    GraphicWindowDispose(first.win);
    EXPECT_EQ(shown(), "Second ");
    GraphicWindowDispose(second.win);
    EXPECT_EQ(shown(), "start ");
    // The start window closed on its own, without the quit: it is put back.
    ASSERT_EQ(WinList().size(), 1u);
    WinDispose(WinList().front());
    EXPECT_EQ(shown(), "start ");
    // A quit cancelled at a modified window keeps that window and no start window beside it.
    SymbolWindow modified("Modified", true);
    WinSelect(modified.win);
    AlertScript(2); // Cancel
    EXPECT_EQ(AppEventQuit(), kStatusCancel);
    EXPECT_EQ(shown(), "Modified ");
    AlertScript(3); // Don't Save
    EXPECT_EQ(AppEventQuit(), 0);
    EXPECT_TRUE(WinList().empty()) << shown();
}

// The single-page editions open page files as documents: a page file that is not there is told as a read error, a
// project package with the message that this edition does not support it, each by name.
TEST_F(AppStartup, TheSinglePageEditionsSayWhichFilesTheyCannotOpen) {
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        EditionSet(edition);
        Start();
        std::vector<AlertSpec> shown;
        for (int i = 0; i < 2; ++i)
            AlertScriptWith([&shown](const AlertSpec& a) {
                shown.push_back(a);
                return 1;
            });
        AppEventOpenDocuments({tmp_ / "page.vrd", tmp_ / "other.vrf"});
        ASSERT_EQ(shown.size(), 2u) << int(edition);
        EXPECT_NE((shown[0].message + shown[0].informative).find("page.vrd"), std::string::npos) << shown[0].message;
        EXPECT_NE(shown[1].message.find("other.vrf"), std::string::npos) << shown[1].message;
        EXPECT_NE((shown[0].message + shown[0].informative).find("File open error"), std::string::npos)
            << shown[0].message << " / " << shown[0].informative;
        EXPECT_EQ(shown[1].informative, "This document is not supported by this Orvanta variant!");
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        for (Win* w : WinList())
            WinDispose(w);
    }
}

TEST_F(AppStartup, PrintingRefusesFilesItCannotPrintByName) {
    Start();
    struct Case {
        const char* what;
        std::string path;
        int messages; // alerts shown
        const char* named;
    } cases[] = {
        {"a PDF file", tmp_ / "drawing.pdf", 1, "drawing.pdf"},
        {"a file without extension", tmp_ / "drawing", 1, "drawing"},
        {"a symbol library", tmp_ / "Symbols.vrl/", 0, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<AlertSpec> shown;
        AlertScriptWith([&shown](const AlertSpec& a) {
            shown.push_back(a);
            return 1;
        });
        AppEventPrintDocuments({c.path});
        ASSERT_EQ(int(shown.size()), c.messages) << c.what;
        if (c.named) {
            std::string text = shown[0].message + " " + shown[0].informative;
            EXPECT_NE(text.find(c.named), std::string::npos) << c.what << ": " << text;
        }
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
    }
}

TEST_F(AppStartup, QuitClosesWindowsFrontToBackAndStopsAtACancel) {
    Start();
    SymbolWindow back("Back", false);
    SymbolWindow middle("Middle", true);
    SymbolWindow front("Front", false);
    WinSelect(front.win);
    ASSERT_EQ(WinList().front(), front.win);

    std::vector<std::string> asked;
    AlertScriptWith([&asked](const AlertSpec& a) {
        asked.push_back(a.message);
        return 2; // Cancel
    });
    EXPECT_EQ(AppEventQuit(), kStatusCancel);
    EXPECT_FALSE(IsOpen(front.win)) << "the window in front of the refusing one was closed";
    EXPECT_TRUE(IsOpen(middle.win));
    EXPECT_TRUE(IsOpen(back.win)) << "nothing behind the refusing window is closed";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Middle"), std::string::npos) << asked[0];
    EXPECT_EQ(LastAlertAnswer, 2);

    AlertScript(3); // Don't Save
    EXPECT_EQ(AppEventQuit(), 0);
    EXPECT_FALSE(IsOpen(middle.win));
    EXPECT_FALSE(IsOpen(back.win));
}

TEST_F(AppStartup, SavingASymbolWindowThatCannotBeSavedKeepsItOpen) {
    Start();
    SymbolWindow editor("Motor", true);
    AlertScript(1); // Save, with no library open to save into
    AlertScript(1); // which the program tells
    EXPECT_EQ(WindowCloseByKind(editor.win), kStatusNoLibraryOpen);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_TRUE(IsOpen(editor.win));
    SymbolWindowSetOperations([](Win*) { return 0; }, GraphicWindowDispose);
    AlertScript(1);
    EXPECT_EQ(WindowCloseByKind(editor.win), 0);
    EXPECT_FALSE(IsOpen(editor.win));
    SymbolWindowSetOperations({}, {});
}

TEST_F(AppStartup, TheFileAndWindowMenusFollowTheFrontWindow) {
    Start();
    Menu* file = MenuFindInMainMenu(257);
    Menu* window = MenuFindInMainMenu(263);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(file, 3))) << "nothing to close";
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(window, 2))) << "no symbol window listed";

    // Building the Window menu registered its Symbol submenu as the list of symbol windows.
    ASSERT_NE(SymWindowsMenu, nullptr);
    EXPECT_EQ(SymWindowsMenu, MenuGetItemSubmenu(window, 2));
    SymbolWindow motor("Motor", false);
    WinShow(motor.win);
    WinSelect(motor.win);
    WindowMenuAddWindow(motor.win, ShortStringFrom("Motor"));
    MenuUpdateFront();
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(file, 3)));
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(file, 2))) << "open stays while no project is open";
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(window, 2)));
    EXPECT_EQ(MenuItemGetState(MenuGetItem(SymWindowsMenu, 1)), 1) << "the front symbol window is checked";

    // Close from the File menu closes the front window and the menus follow.
    ASSERT_TRUE(MenuItemPerform(MenuGetItem(file, 3)));
    EXPECT_FALSE(IsOpen(motor.win));
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(file, 3)));
    EXPECT_EQ(MenuCountItems(SymWindowsMenu), 0) << "the closed window left the Window menu";
}

TEST_F(AppStartup, QuitWritesCollectedTranslationTextsBackAndRemembersTheDictionary) {
    // A dictionary named in the preferences: a title line and one entry, as UTF-16 with its byte-order mark.
    const std::string dict = tmp_ / "dict.txt";
    auto utf16 = [](const std::string& text) {
        std::u16string u;
        LocaleUTF8ToUTF16(text, u);
        u.insert(u.begin(), char16_t(0xFEFF));
        std::string bytes;
        for (char16_t c : u) {
            bytes.push_back(char(uint16_t(c) & 0xFF));
            bytes.push_back(char(uint16_t(c) >> 8));
        }
        return bytes;
    };
    {
        std::ofstream out(dict, std::ios::binary);
        out << utf16("Deutsch\n*Motor\n>Motor\n");
    }
    PrefsSetString(kPrfTranslateURL, dict);
    ASSERT_EQ(PrefsSynchronize(), 0);

    Start();
    ASSERT_TRUE(Translation.state & kTranslationAvailable);
    // The Edit menu's translation item names the dictionary by its title line.
    ShortString item;
    GetMenuText(item, 258, 21);
    EXPECT_NE(ShortStringToStd(item).find("Deutsch"), std::string::npos) << ShortStringToStd(item);
    Translation.state |= kTranslationOn;
    TranslationSync();
    std::u16string text;
    LocaleUTF8ToUTF16("Pump", text);
    TranslateText(text); // unknown: collected as a new entry
    AppShutdown();

    std::ifstream in(dict, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find(utf16("*Pump").substr(2)), std::string::npos) << "collected text not written back";
    EXPECT_NE(written.find(utf16("*Motor").substr(2)), std::string::npos) << "old entry lost";
    PrefsDiscard();
    std::string remembered;
    ASSERT_TRUE(PrefsGetString(kPrfTranslateURL, remembered));
    EXPECT_EQ(remembered, dict);
}
