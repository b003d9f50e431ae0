// Start-up, event loop and shut-down of the program: the globals are reset, the event handlers installed, the
// start-up services run in their fixed order, the menus built; at quit every window is closed front to back and
// the preferences stored.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "core/dates.h"
#include "core/edition.h"
#include "core/font_numbers.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/palette.h"
#include "core/pen_state.h"
#include "core/symbol_id.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "editing/attribute_commands.h"
#include "editing/graphic_styles.h"
#include "editing/info_fields.h"
#include "editing/undo.h"
#include "library/article_file.h"
#include "library/library_folder.h"
#include "library/library_window.h"
#include "lists/label_formats.h"
#include "lists/labels_dialog.h"
#include "lists/list_output.h"
#include "lists/list_window.h"
#include "platform/app.h"
#include "platform/locale.h"
#include "platform/menu.h"
#include "platform/prefs.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "render/translation.h"
#include "shell/app_services.h"
#include "shell/article_commands.h"
#include "shell/doc_commands.h"
#include "shell/edit_commands.h"
#include "shell/exchange_commands.h"
#include "shell/file_menu.h"
#include "shell/graphic_window_bars.h"
#include "shell/help_menu.h"
#include "shell/layer_list.h"
#include "shell/library_commands.h"
#include "shell/menu_bar.h"
#include "shell/menu_state_hooks.h"
#include "shell/page_editing.h"
#include "shell/page_index_commands.h"
#include "shell/page_registry.h"
#include "shell/preferences.h"
#include "shell/print_commands.h"
#include "shell/project_reset.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "shell/tool_tracking.h"
#include "texts/text_context.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/panels.h"
#include "ui/text_field.h"

bool StartedWithDefaults = false;

namespace {

// Test hooks, all off unless their environment variable is set:
// ORVANTA_EVENT_LOG names a file to which every application event received is appended as one line;
// ORVANTA_QUIT_AFTER_EVENTS=N makes the program ask itself to quit once it has handled N events, so that a test can
// run it unattended; ORVANTA_MENU_LOG names a file into which the menu bar's titles are written, one menu a line
// with its items after a tab, once the first event has been handled.
struct ShellEventHooks {
    std::string logPath;
    std::string menuLogPath;
    long quitAfter = 0;
    long handled = 0;
};

ShellEventHooks gHooks;
Win* gApplicationWindow = nullptr;
bool gKeepWindowShown = false; // the start window stands in for the document windows while none is shown
bool gKeepingWindowShown = false;
bool gQuitClosing = false; // the quit closes every window: none is put in their place

void ShellReadEventHooks() {
    gHooks = ShellEventHooks{};
    if (const char* log = std::getenv("ORVANTA_EVENT_LOG")) gHooks.logPath = log;
    if (const char* log = std::getenv("ORVANTA_MENU_LOG")) gHooks.menuLogPath = log;
    if (const char* quit = std::getenv("ORVANTA_QUIT_AFTER_EVENTS")) gHooks.quitAfter = std::strtol(quit, nullptr, 10);
}

void ShellAppendLine(const std::string& path, const std::string& text) {
    if (path.empty()) return;
    if (std::FILE* f = std::fopen(path.c_str(), "a")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void ShellLogEvent(const std::string& name, const std::vector<std::string>& paths = {}) {
    std::string line = name;
    for (const std::string& p : paths)
        line += " " + p;
    ShellAppendLine(gHooks.logPath, line + "\n");
}

void ShellLogMenus() {
    if (gHooks.menuLogPath.empty()) return;
    Menu* main = MenuBarGet();
    std::string text;
    for (int i = 1; main && i <= MenuCountItems(main); ++i) {
        MenuItem* item = MenuGetItem(main, i);
        Menu* menu = MenuItemGetSubmenu(item);
        text += std::to_string(MenuItemGetTag(item)) + " " + (menu ? MenuGetTitle(menu) : std::string());
        for (int k = 1; menu && k <= MenuCountItems(menu); ++k) {
            MenuItem* entry = MenuGetItem(menu, k);
            text += "\t" + (MenuItemIsSeparator(entry) ? std::string("-") : MenuItemGetTitle(entry));
        }
        text += "\n";
    }
    ShellAppendLine(gHooks.menuLogPath, text);
}

// Called after each open or print event has been handled.
void ShellEventHandled() {
    ++gHooks.handled;
    if (gHooks.handled == 1) ShellLogMenus();
    if (gHooks.quitAfter > 0 && gHooks.handled >= gHooks.quitAfter) AppRequestQuit();
}

bool ShellQuitRequested() {
    ShellLogEvent("quit");
    return AppEventQuit() == 0;
}

// The window that shows the menu bar while no document window is open: it stands where the symbol library window
// opens at the first event. Closing it asks the program to quit.
void ShellOpenApplicationWindow() {
    if (gApplicationWindow) return;
    WinOptions options;
    ShortString name;
    name.length = 0;
    GetMiscText(name, 10, 0);
    options.title = ShortStringToStd(name);
    options.content = GfxRect{80, 80, 720, 420};
    WinHandlers handlers;
    handlers.closeRequested = [] {
        AppRequestQuit();
        return false; // the quit closes it with every other window
    };
    handlers.disposed = [] { gApplicationWindow = nullptr; };
    handlers.activated = [](bool) { MenuUpdateFront(); };
    gApplicationWindow = WinCreate(options, handlers);
    if (gApplicationWindow) WinSelect(gApplicationWindow);
}

int32_t ShellFrontWindowKind() {
    return int32_t(FrontWindowKind());
}

// A desktop without a menu bar of its own shows the menus in the document windows: the start window gives way to the
// first document window shown, and comes back when the last one has gone, so that the program never runs without a
// window whose menus the user can reach (New, Open, Preferences, Help, Quit). The library window, a column of cells
// without a menu bar, does not stand in for it.
void ShellKeepAWindowShown() {
    if (!gKeepWindowShown || gKeepingWindowShown || gQuitClosing || FirstEventCounter >= 0) return;
    gKeepingWindowShown = true;
    bool documentShown = false;
    for (Win* w : WinList())
        if (w != gApplicationWindow && WinIsVisible(w) && GetWindowKind(w) != 0 && WinShowsMenuBar(w))
            documentShown = true;
    if (documentShown && gApplicationWindow)
        WinDispose(gApplicationWindow);
    else if (!documentShown && !gApplicationWindow)
        ShellOpenApplicationWindow();
    gKeepingWindowShown = false;
}

} // namespace

void AppInitGlobals() {
    FirstEventCounter = 0;
    CurrentPaletteId = 1001;
    SwatchPaletteId = 1001;
    Pen.opacity = 1.0f;
    CountryCode = kCountrySwitzerland;
    UILanguages[0] = kLanguageGerman;
    UILanguages[1] = kLanguageEnglish;
    UILanguages[2] = kLanguageFrench;
    UILanguageCount = 3;
    SystemVersion = 0;
    OldDataSwapFlag = 0;
    StartedWithDefaults = false;
    for (uint32_t& prefix : SectorPrefixes)
        prefix = 0;
    for (int i = 0; i < kDateFormatCount; ++i)
        DateFormatTable[i].length = 0;
    for (int16_t& step : ZoomSteps)
        step = 0;
    PanelClearFolders();
    PgeMapClear();
    // The texts that name the front window's kind read it through the window layer, the Edit menu's translation
    // item the dictionary's title; the beep is the system's.
    TextContext context;
    context.frontWindowKind = ShellFrontWindowKind;
    context.translationTitle = TranslationGetTitle;
    context.beep = WinBeep;
    TextContextInstall(context);
    GraphicWindowBarsInstall();
    UndoInstallHooks();
    LayerListInstall();
    InfoInstallHooks();
    SwatchChoiceInstall();
    TextFieldSetChangedHandler(EditMenuUpdateTextBar);
    SchematicWindowInstall();
    PageEditingInstall();
    ToolTrackingInstall();
    ExchangeCommandsInstall();
    ListWindowInfoInstall();
    ListWindowsCloseInstall();
    LabelDialogInstall();
    PageIndexCommandsInstall();
    LibraryCommandsInstall();
    ArticleCommandsInstall();
}

void AppInitServices() {
    SystemReadVersion();
    OldDataSwapFlag = 1;
    LanguageListInit();
    CharTableSetMacRoman(0);
    DateFormatTableInit();
    ZoomStepsInit();
    SymbolInitSectorPrefixes();
    // Shift held at start-up: the defaults are used, and kept out of the stored preferences at quit.
    StartedWithDefaults = KeyIsShiftDown() != 0;
    PrfInit();
    // The smallest edition has no marker labels: their sheet formats are not set up.
    if (EditionCurrent() != Edition::Fennik) LabelFormatsInit();
    StyleListInit();
    if (!StartedWithDefaults) PrfGetDirURLs();
    PaperColor = prf.PrfBackColor;
    InkColor = prf.PrfForeColor;
    CurrentPaletteId = prf.PrfColorTable;
    SwatchPaletteId = prf.PrfColorTable == 0 ? 1001 : prf.PrfColorTable;
    PatternTableInit();
    TranslationInit();
    // The smaller editions make the one project record that all their page documents share.
    if (EditionCurrent() == Edition::Zarvo)
        ProjectReset();
    else
        ProReset();
    ProjectLifecycleInstall();
    // The font-number list is read whole last, once the other services stand.
    FontsRefLoad();
    FindTextCreate();
    ReplaceTextCreate();
    ListFindTextCreate();
}

int AppInit() {
    AppInitGlobals();
    // The four application events reach their handlers through the run-time, which AppMain starts with the
    // handlers AppInstallEvents binds.
    AppInitServices();
    if (EditionCurrent() == Edition::Zarvo)
        AppBuildMenus();
    else
        MenuBarBuild();
    return 0;
}

int AppShutdown() {
    // Texts collected for the translation dictionary are written back before the preferences remember its file.
    TranslationFinish();
    // The article database's location goes into the preferences that are stored next.
    ArticleStoreAndRelease();
    LibraryStateInit(libraryState);
    libraryOpen = false;
    // The library window's drawn symbols are kept between its redraws; they go with the library.
    LibraryPreviewCacheClear();
    if (!StartedWithDefaults)
        PrfFinish();
    else
        PrfReleaseURLs(prf);
    LabelFormatsFinish();
    StyleListFinish();
    if (EditionCurrent() == Edition::Zarvo)
        ProjectDispose();
    else
        ProRelease();
    FontsRefRelease();
    FindTextRelease();
    ReplaceTextRelease();
    ListFindTextRelease();
    return 0;
}

void AppFirstEvent() {
    if (FirstEventCounter != -1) return;
    // The library is loaded before any document opens, so that logos and symbols can be read from it; a missing
    // library is the library window's to report.
    (void)LibraryOpenAtStart();
    ShellOpenApplicationWindow();
    // The library window shows the loaded library; without one the user learns of it from Window > Library, so
    // that a start without a library (a first run, a batch print) is not held up by an alert.
    if (libraryOpen) LibraryWindowOpenAtStart();
    MenuUpdateFront();
    // Once a week, with a server set: the read runs apart from the first window.
    UpdateCheckWeeklyAtStart();
}

int AppEventOpenApplication() {
    --FirstEventCounter;
    AppFirstEvent();
    return 0;
}

int AppEventOpenDocuments(const std::vector<std::string>& paths) {
    --FirstEventCounter;
    AppFirstEvent();
    ShellOpenFiles(paths);
    return 0;
}

int AppEventPrintDocuments(const std::vector<std::string>& paths) {
    --FirstEventCounter;
    AppFirstEvent();
    for (const std::string& path : paths) {
        // The single-page editions print page files; a project package is not theirs.
        if (EditionCurrent() != Edition::Zarvo) {
            static_cast<void>(AppPrintDocumentURL(path));
            continue;
        }
        std::string name = path;
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        std::string base = name.substr(name.rfind('/') + 1);
        size_t dot = base.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : base.substr(dot + 1);
        if (extension.empty())
            AlertFileMessage(path, 840);
        else if (extension == "vrl")
            continue;
        else if (extension == "vrf")
            static_cast<void>(ProjectPrintFile(path));
        else
            AlertFileMessage(path, 841);
    }
    return 0;
}

OSStatusCode AppEventQuit() {
    gQuitClosing = true;
    OSStatusCode status = AppQuitClosingWindows();
    gQuitClosing = false;
    // A cancelled quit may have closed the start window with the windows in front of the refusing one.
    if (status != 0) ShellKeepAWindowShown();
    return status;
}

void ShellKeepWindowShown(bool on) {
    gKeepWindowShown = on;
    WinSetShownObserver(on ? std::function<void()>(ShellKeepAWindowShown) : std::function<void()>());
}

AppHandlers AppInstallEvents() {
    AppHandlers handlers;
    handlers.openApplication = [] {
        ShellLogEvent("open-application");
        AppEventOpenApplication();
        ShellEventHandled();
    };
    handlers.openDocuments = [](const std::vector<std::string>& paths) {
        ShellLogEvent("open-documents", paths);
        AppEventOpenDocuments(paths);
        ShellEventHandled();
    };
    handlers.printDocuments = [](const std::vector<std::string>& paths) {
        ShellLogEvent("print-documents", paths);
        AppEventPrintDocuments(paths);
        ShellEventHandled();
    };
    handlers.quitRequested = ShellQuitRequested;
    return handlers;
}

int AppMain(int argc, char** argv) {
    SysKeepFreedMemory();
    // The user's locale is set before anything else, as the toolkit would set it when it starts.
    LocaleStartUp();
    ShellReadEventHooks();
    PrefsSetDomain(EditionShortName());
    AppInit();

    AppConfig config;
    config.applicationId = "com.brenlow.orvanta." + std::string(EditionShortName());
    config.windowTitle = std::string(EditionName());
    config.placeholderWindow = false;
    AppHandlers handlers = AppInstallEvents();
    ShellKeepWindowShown(true);
    int status = AppRun(config, handlers, argc, argv);
    ShellKeepWindowShown(false);

    // A start that only handed its files to the running instance saw no event of its own: it stores nothing.
    if (FirstEventCounter == 0) StartedWithDefaults = true;
    AppShutdown();
    return status;
}
