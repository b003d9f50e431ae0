#include "project_window_testutil.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "lists/list_window.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/schematic_window.h"
#include "shell/startup.h"
#include "support/test_paths.h"
#include "support/window_shot.h"

namespace fs = std::filesystem;

void ProjectWindowTest::SetUp() {
    PrefsSetFilePath(tmp_ / "prefs.conf");
    EditionSet(Edition::Zarvo);
    PrefsDiscard();
    MenuBarSet(nullptr);
    static_cast<void>(AppInit());
    // The start-up takes the language of the system; the tests read the English texts.
    UILanguages[0] = kLanguageEnglish;
    savedOps_ = SchematicWindowOpsGet();
    prf.PrfAppOption &= ~kPrfAppSaveOnClose;
}

void ProjectWindowTest::TearDown() {
    // Alert answers no alert took (a CountAlerts before a cancel) hold this fixture: they go with it, so that no later
    // test hands an alert to a fixture that is gone.
    while (AlertScriptedLeft() > 0)
        static_cast<void>(AlertRun(AlertSpec{}));
    if (ProjectWindow) {
        pro.flags &= ~kProModified;
        static_cast<void>(ProjectCloseWindow(ProjectWindow));
    }
    // List windows leave through their own close, which also forgets them as the window of their kind; a later
    // test would otherwise reach a window that is gone.
    for (Win* w : WinList())
        if (ListRecordOf(w)) ListCloseWindow(w);
    // A symbol window a test left open goes with its record and its drawing, which it owns.
    for (Win* w : WinList()) {
        if (GetWindowKind(w) != kWindowSymbolEditor) continue;
        GraphicWindowRecord* record = GraphicWindowRecordOf(w);
        GraphicRecord* canvas = record ? record->graphic : nullptr;
        GraphicWindowDispose(w);
        if (canvas && !(canvas->kind & kGraphicPage)) GraphicDispose(canvas);
    }
    for (Win* w : WinList())
        WinDispose(w);
    SchematicWindowOpsInstall(savedOps_);
    MenuBarSet(nullptr);
    PrefsDiscard();
    PrefsSetFilePath("");
}

namespace {

// Runs `open` with the alerts it shows answered by their cancel button (else their first) and noted in `shown`, so
// that none stands unanswered until the modal guard ends it; a case that scripted answers of its own keeps them.
// Whether the alerts were caught.
bool CatchingAlerts(const std::function<void()>& open, std::vector<std::string>& shown) {
    if (AlertScriptedLeft() > 0) {
        open();
        return false;
    }
    bool opening = true;
    AlertScriptWith([&shown, &opening](const AlertSpec& a) {
        if (opening) shown.push_back("\"" + a.message + (a.informative.empty() ? "" : " " + a.informative) + "\"");
        return a.cancelButton > 0 ? a.cancelButton : 1;
    });
    const size_t before = shown.size();
    open();
    opening = false;
    if (shown.size() == before) static_cast<void>(AlertRun(AlertSpec{})); // the catcher went unused: it goes
    return true;
}

} // namespace

void ProjectWindowTest::OpenSample() {
    std::string package = tmp_ / "Works.vrf";
    fs::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", package, fs::copy_options::recursive);
    std::vector<std::string> shown;
    const bool caught = CatchingAlerts([&] { FileOpenByKind(package); }, shown);
    if (ProjectWindow) {
        EXPECT_TRUE(shown.empty()) << "opening the sample showed the alert " << shown.front();
        return;
    }
    // Why no window came: the alert shown, the toolkit's display, and the status a second opening returns.
    std::string why;
    for (const std::string& alert : shown)
        why += "the alert " + alert + "; ";
    if (!caught)
        why += "alerts were answered by the case's own script (last shown: \"" + AlertLastShown().message + "\"); ";
    if (!WinEnsureGtk()) {
        const char* display = std::getenv("DISPLAY");
        why += std::string("the toolkit could not open the display DISPLAY=") + (display ? display : "") +
               " (it tries once per process); ";
    }
    OSStatusCode status = kStatusOK;
    std::vector<std::string> again;
    CatchingAlerts([&] { status = ProjectOpenPackage(package); }, again);
    FAIL() << "FileOpenByKind opened no project window for " << package << ": " << why
           << "ProjectOpenPackage returns status " << status << " on a second try"
           << (ProjectWindow ? ", which opened the window" : "");
}

GraphicRecord* ProjectWindowTest::Shown() {
    GraphicWindowRecord* w = GraphicWindowRecordOf(ProjectWindow);
    return w ? w->graphic : nullptr;
}

int32_t ProjectWindowTest::Live() {
    GraphicRecord* g = Shown();
    int32_t n = 0;
    for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i)
        n += !(ObjIndexEntry(g, i)->status & kStatusDeleted);
    return n;
}

int32_t ProjectWindowTest::LiveSelected() {
    GraphicRecord* g = Shown();
    int32_t n = 0;
    for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i) {
        uint32_t status = ObjIndexEntry(g, i)->status;
        n += !(status & kStatusDeleted) && (status & kStatusSelected);
    }
    return n;
}

std::vector<int32_t> ProjectWindowTest::Pages() {
    std::vector<int32_t> numbers;
    for (uint32_t n = 1; n <= 999; ++n)
        if (PgeMapGet(n)) numbers.push_back(int32_t(n));
    return numbers;
}

void ProjectWindowTest::CountAlerts() {
    alerts_.clear();
    AlertScriptWith([this](const AlertSpec& a) {
        alerts_.push_back(a.message + " " + a.informative);
        return 1;
    });
}

void ProjectWindowTest::Screenshot(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    std::string path = std::string(TestBinaryDir()) + "/" + name + ".png";
    EXPECT_TRUE(WriteWindowPNG(ProjectWindow, path)) << path;
}
