/*
 * Starts and stops the program inside a test process and looks up its page documents there. Start
 * sets the preferences file, the edition and an empty menu bar before AppInit, then scripts an
 * alert answer that renews itself for as long as the run lasts. Stop ends that renewal, uses up
 * what is still scripted, closes the windows and puts the globals back, so that a later run begins
 * afresh. The lookups read the window list anew at each call and keep nothing.
 */
#include "support/page_document_windows.h"

#include <utility>

#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "shell/page_documents.h"
#include "shell/startup.h"

PageDocumentEdition::~PageDocumentEdition() {
    if (running_) Stop();
}

void PageDocumentEdition::Start(Edition edition, const std::string& prefs,
                                std::function<int(const AlertSpec&)> answer) {
    if (running_) Stop();
    PrefsSetFilePath(prefs);
    EditionSet(edition);
    PrefsDiscard();
    MenuBarSet(nullptr);
    static_cast<void>(AppInit());
    // Untitled names would count on from the documents earlier cases opened.
    DocUntitledCounter(kWindowSchematic) = 0;
    UILanguages[0] = kLanguageEnglish;
    answer_ = std::move(answer);
    closing_ = false;
    running_ = true;
    AlertScriptWith([this](const AlertSpec& a) { return Answer(a); });
}

// Without a callback the answer is 1. Once `closing_` is set no new answer is scripted.
int PageDocumentEdition::Answer(const AlertSpec& alert) {
    // Scripted again first: the answer may itself run an alert.
    if (!closing_) AlertScriptWith([this](const AlertSpec& next) { return Answer(next); });
    return answer_ ? answer_(alert) : 1;
}

void PageDocumentEdition::Stop() {
    // Must come before the loop: an answer that renewed itself would keep it from ending. Emptying
    // the script also leaves no lambda holding `this` behind.
    closing_ = true;
    while (AlertScriptedLeft() > 0)
        static_cast<void>(AlertRun(AlertSpec{}));
    // A scripted dialog answer is used up only by running a dialog, hence the throwaway window.
    while (DialogScriptedLeft() > 0) {
        Win* unused = DialogWindowCreate(GfxSize{20, 20}, "", false, false);
        static_cast<void>(DialogRunModal(unused));
        WinDispose(unused);
    }
    // Marked as unmodified first, so that there are no changes to ask about. The loop runs over a
    // copy of the list, which closing a window does not alter.
    for (Win* w : PageDocumentWindows()) {
        WindowSetModified(w, false);
        static_cast<void>(DocDisposeWindow(w));
    }
    // List windows likewise, through their own close, which releases their records.
    for (Win* w : WinList())
        if (ListRecordOf(w)) ListCloseWindow(w);
    // Whatever is left has neither a document nor a list record to release.
    for (Win* w : WinList())
        WinDispose(w);
    AppShutdown();
    MenuBarSet(nullptr);
    PrefsDiscard();
    PrefsSetFilePath("");
    EditionSet(Edition::Zarvo);
    answer_ = nullptr;
    running_ = false;
}

std::vector<Win*> PageDocumentWindows() {
    std::vector<Win*> docs;
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowSchematic) docs.push_back(w);
    return docs;
}

std::vector<std::string> PageDocumentTitles() {
    std::vector<std::string> titles;
    for (Win* w : PageDocumentWindows())
        titles.push_back(WinGetTitle(w));
    return titles;
}

// Matches at the start of the title only; an empty prefix finds the first document.
Win* PageDocumentTitled(const std::string& prefix) {
    for (Win* w : PageDocumentWindows())
        if (WinGetTitle(w).rfind(prefix, 0) == 0) return w;
    return nullptr;
}

GraphicRecord* PageDocumentGraphic(Win* window) {
    GraphicWindowRecord* r = GraphicWindowRecordOf(window);
    return r ? r->graphic : nullptr;
}

// Entries are recognised by their tag, which holds a window's number, and not by title, so other
// entries in that part of the menu are passed over. The result keeps the menu's order and is empty
// when the menu is not found.
std::vector<std::string> WindowMenuDocumentItems(bool marks) {
    std::vector<std::string> items;
    Menu* menu = MenuFindInMainMenu(263);
    std::vector<Win*> documents = PageDocumentWindows();
    for (int i = DocWindowMenuFirstPosition() + 1; menu && i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        bool document = false;
        for (Win* w : documents)
            document = document || MenuItemGetTag(item) == int64_t(WindowGetNumber(w));
        if (document) items.push_back((marks && MenuItemGetState(item) ? "*" : "") + MenuItemGetTitle(item));
    }
    return items;
}
