// Closing windows by kind, the quit walk over the window list, and the routing of files handed to the program.
#include "shell/shell_state.h"

#include <map>
#include <set>

#include "core/edition.h"
#include "core/short_string.h"
#include "core/status.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "lists/list_window.h"
#include "platform/app.h"
#include "platform/win.h"
#include "shell/file_menu.h"
#include "ui/alerts.h"
#include "ui/menu_build.h"

int32_t FirstEventCounter = 0;
int16_t OldDataSwapFlag = 0;
int LastAlertAnswer = 0;

namespace {
std::function<void(const std::string&)> gOpenByKind;
std::map<uint32_t, std::function<int(Win*)>> gCloseOperations;
std::function<int(Win*)> gSymbolSave;
std::function<void(Win*)> gSymbolDispose;

// The front window that is not a floating palette, hidden windows included, as the window list orders them.
Win* FrontNonFloatingWindow() {
    for (Win* w : WinList()) {
        if (WinGetClass(w) != WinClass::Floating) return w;
    }
    return nullptr;
}
} // namespace

void ShellSetOpenByKind(std::function<void(const std::string& path)> open) {
    gOpenByKind = std::move(open);
}

void ShellOpenFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // An edition that opens no documents of its own yet says so for each file instead of passing over it.
        if (gOpenByKind)
            gOpenByKind(path);
        else
            AlertFileMessage(path, kMessageNotInVariant);
    }
}

void WindowCloseSetOperation(uint32_t kind, std::function<int(Win*)> close) {
    gCloseOperations[kind] = std::move(close);
}

namespace {

// A list window's close: it goes without asking.
int ListWindowClose(Win* w) {
    ListCloseWindow(w);
    return 0;
}

} // namespace

void ListWindowsCloseInstall() {
    for (uint32_t kind = kWindowDeviceList; kind <= kWindowCabinet; ++kind)
        WindowCloseSetOperation(kind, ListWindowClose);
}

void SymbolWindowSetOperations(std::function<int(Win*)> save, std::function<void(Win*)> dispose) {
    gSymbolSave = std::move(save);
    gSymbolDispose = std::move(dispose);
}

OSStatusCode SymbolWindowSave(Win* window) {
    return gSymbolSave ? gSymbolSave(window) : kStatusNoLibraryOpen;
}

OSStatusCode SymbolWindowSaveAll(Win* first) {
    for (Win* w = first; w; w = WinNext(w)) {
        if (GetWindowKind(w) == kWindowSymbolEditor && SymbolWindowSave(w) == kStatusCancel) break;
    }
    return 0;
}

void SymbolWindowDispose(Win* window) {
    if (!window) return;
    WindowMenuRemoveWindow(window);
    if (gSymbolDispose)
        gSymbolDispose(window);
    else
        WinDispose(window);
}

OSStatusCode SymbolWindowClose(Win* window) {
    if (!window) return 0;
    if (!WinIsModified(window)) {
        SymbolWindowDispose(window);
        return 0;
    }
    ShortString title;
    WindowGetTitle(window, title, 255);
    int answer = AlertSaveChangesFor(title);
    LastAlertAnswer = answer;
    if (answer == kSaveChangesDontSave) {
        SymbolWindowDispose(window);
        return 0;
    }
    if (answer == kSaveChangesCancel) return kStatusCancel;
    int status = SymbolWindowSave(window);
    if (status != 0) return status;
    SymbolWindowDispose(window);
    return 0;
}

OSStatusCode SymbolWindowCloseAll(Win* first) {
    int last = 0;
    std::set<Win*> asked; // a window that stays open after its answer is not asked again
    Win* w = first;
    while (w) {
        if (GetWindowKind(w) != kWindowSymbolEditor || asked.count(w)) {
            w = WinNext(w);
            continue;
        }
        asked.insert(w);
        last = SymbolWindowClose(w);
        if (last == kStatusCancel) break;
        // Go on from the front document window, hidden windows included: closing changed the list.
        w = FrontDocumentWindowAny();
    }
    return last;
}

OSStatusCode WindowCloseByKind(Win* window) {
    if (!window) return 0;
    uint32_t kind = GetWindowKind(window);
    if (kind == kWindowSymbolEditor) {
        // Option closes every symbol window in the fullest edition only.
        if ((WinGetModifiers() & WinModOption) && EditionCurrent() == Edition::Zarvo)
            return SymbolWindowCloseAll(window);
        return SymbolWindowClose(window);
    }
    auto it = gCloseOperations.find(kind);
    if (kind != 0 && it != gCloseOperations.end() && it->second) return it->second(window);
    WinDispose(window);
    return 0;
}

OSStatusCode AppQuitClosingWindows() {
    for (;;) {
        Win* front = FrontNonFloatingWindow();
        if (!front) {
            AppQuit();
            return 0;
        }
        int status = WindowCloseByKind(front);
        if (status != 0) return status;
    }
}
