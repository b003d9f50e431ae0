// Find and replace from the schematic window's find bar and the Edit menu, across the pages of the project.
#include "shell/find_commands.h"

#include <memory>

#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "editing/find_replace.h"
#include "editing/text_edit_hooks.h"
#include "fileformats/page_loading.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/selection.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/page_view.h"
#include "shell/schematic_window.h"
#include "ui/item_bar.h"
#include "ui/popup_menus.h"
#include "ui/text_field.h"

namespace {

constexpr int32_t kButtonPrevious = 135, kButtonNext = 137;
constexpr int32_t kButtonReplace = 120, kButtonReplaceAll = 121, kButtonReplaceFind = 122;
constexpr int32_t kSearchMenuId = 72;

uint32_t ShownPage(const GraphicRecord* g) {
    return g && (g->kind & kGraphicPage) && g->owner > 0 ? uint32_t(g->owner) : 0;
}

// Scrolls the page view so that the object is in sight, when it is not.
void RevealObject(GraphicWindowRecord* w, GraphicRecord* g, int32_t index) {
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (!e || !w->pageView || g->page.w <= 0 || g->page.h <= 0 || g->view.w <= 0 || g->view.h <= 0) return;
    GfxRect bounds = ViewGetBounds(w->pageView);
    float sx = g->view.w / g->page.w, sy = g->view.h / g->page.h;
    float left = g->view.x + (e->left - g->page.x) * sx, right = g->view.x + (e->right - g->page.x) * sx;
    float top = g->view.y + (e->top - g->page.y) * sy, bottom = g->view.y + (e->bottom - g->page.y) * sy;
    bool inside = left >= bounds.x && right <= bounds.x + bounds.w && top >= bounds.y && bottom <= bounds.y + bounds.h;
    if (!inside) PageViewCentreOn(w, (e->left + e->right) * 0.5f, (e->top + e->bottom) * 0.5f);
}

// The object with the match becomes the current one, in sight and selected; the in-place editor opens on it with
// the match selected when the object has an editor.
int32_t ShowMatch(GraphicWindowRecord* w, GraphicRecord* g, int32_t index) {
    int32_t loc = g->editRangeLoc, len = g->editRangeLen;
    RevealObject(w, g, index);
    ObjSelectOnly(g, index);
    g->selIndex = index;
    g->editRangeLoc = loc;
    g->editRangeLen = len;
    if (EditOpenObject(g) != 0) EditSelectMatch(g);
    return index;
}

// The page's drawing in memory, read from its file when it is not; 0 or the read's status.
OSStatusCode FindLoadPage(uint32_t page) {
    return DocLoadPage(page);
}

// The window shows the page of that number; false when it cannot.
bool FindShowPage(GraphicWindowRecord* w, int32_t number) {
    return GraphicWindowShowPageNumber(w, number);
}

// A find-bar field over the item opens; closing it takes its text as the find or replacement text.
int32_t FindBarOpenField(GraphicWindowRecord* w, int16_t item) {
    return GraphicWindowOpenFindField(w, item);
}
int32_t FindBarCloseField(GraphicWindowRecord* w) {
    return GraphicWindowCommitFindField(w);
}

} // namespace

int32_t FindInOtherPages(GraphicWindowRecord* w, int32_t direction) {
    GraphicRecord* shown = w ? w->graphic : nullptr;
    uint32_t shownPage = ShownPage(shown);
    if (!shownPage) return 0;
    uint32_t number = uint32_t(PgeGetNumber(shownPage));
    if (pro.findStartPage == 0) pro.findStartPage = uint16_t(number);
    uint32_t start = pro.findStartPage, highest = PgeHighestNumber();
    bool backward = direction == kFindBackward;
    for (uint32_t steps = 0; highest > 0 && steps <= highest + 1; ++steps) {
        number = backward ? (number <= 1 ? highest : number - 1) : (number >= highest ? 1 : number + 1);
        if (number == start) break;
        uint32_t page = PgeMapGet(number);
        if (page == 0) continue;
        if (FindLoadPage(page) != 0) break;
        GraphicRecord* g = PgeGetView(page);
        if (!g) break;
        FindRewindPage(g, direction);
        int32_t found = FindInPage(g, direction);
        if (found == 0) {
            PgeDisposeViewIfIdle(page);
            continue;
        }
        int32_t loc = g->editRangeLoc, len = g->editRangeLen;
        if (!FindShowPage(w, int32_t(number)) || w->graphic != g) {
            PgeDisposeViewIfIdle(page);
            break;
        }
        g->editRangeLoc = loc;
        g->editRangeLen = len;
        return ShowMatch(w, g, found);
    }
    pro.findStartPage = 0;
    WinBeep();
    return 0;
}

int32_t FindNext(GraphicWindowRecord* w, int32_t direction) {
    if (!w || !w->graphic) return 0;
    GraphicRecord* g = w->graphic;
    // The search goes on behind the match shown in an open editor: its object stays the current one after the
    // editor is committed, and the range is the editor's selection.
    int32_t current = EditIsActive(g) ? g->editIndex : g->selIndex;
    if (GraphicWindowEndEditing(w) != 0 || !FindTextIsSet()) return 0;
    g->selIndex = current;
    int32_t found = FindInPage(g, direction);
    if (found) return ShowMatch(w, g, found);
    // A page document searches its own page only: at its end the search starts again from the top.
    if ((SearchOptions & kFindAllPages) && EditionCurrent() == Edition::Zarvo) return FindInOtherPages(w, direction);
    WinBeep();
    FindRewindPage(g, direction);
    return 0;
}

void FindReplace(GraphicWindowRecord* w) {
    if (!w || !w->graphic) return;
    if (!FindTextIsSet()) {
        WinBeep();
        return;
    }
    FindReplaceMatch(w->graphic);
}

void FindReplaceAndFind(GraphicWindowRecord* w, bool backward) {
    if (!w || !w->graphic) return;
    if (!FindTextIsSet()) {
        WinBeep();
        return;
    }
    FindReplaceMatch(w->graphic);
    FindNext(w, backward ? kFindBackward : kFindForward);
}

void FindReplaceAll(GraphicWindowRecord* w) {
    if (!w || !w->graphic) return;
    if (!FindTextIsSet()) {
        WinBeep();
        return;
    }
    // The round through the pages starts here, whatever an earlier search left. An editor still open on a match is
    // committed first: the search would otherwise go on behind its object and skip the matches before it.
    pro.findStartPage = 0;
    if (GraphicWindowEndEditing(w) != 0) return;
    FindRewindPage(w->graphic, kFindForward);
    // Every step moves the search behind the last match or replacement, so the loop ends also when the replacement
    // holds the find text; the bound only guards against a page that keeps growing under it.
    for (int64_t steps = 0; steps < 10'000'000; ++steps) {
        if (FindNext(w, kFindForward) == 0) break;
        FindReplaceMatch(w->graphic);
    }
    pro.findStartPage = 0;
    static_cast<void>(GraphicWindowEndEditing(w));
    if (w->pageView) ViewInvalidate(w->pageView);
    MenuUpdateFront();
}

void FindBarReturnKey(GraphicWindowRecord* w) {
    int32_t item = FindBarCloseField(w);
    if (item == kReplaceFieldItem && w->graphic)
        FindReplace(w);
    else if (item == kFindFieldItem)
        FindNext(w, kFindForward);
}

void FindOptionsPopup(GraphicWindowRecord* w, int32_t barIndex) {
    if (!w || !w->findBar) return;
    // Searching all pages is the fullest edition's: the other editions' documents hold one page.
    Menu* menu =
        EditionCurrent() == Edition::Zarvo ? SearchMenu(kSearchMenuId, true) : FindSearchMenuBuild(kSearchMenuId);
    if (!menu) return;
    SearchMenuUpdate(menu, true);
    FloatPoint at{};
    ItemBarGetPopupPoint(w->findBar, barIndex, at);
    if (MenuPopUp(menu, w->contentView, GfxPoint{at.x, at.y})) {
        int chosen = MenuGetChosenIndex(menu);
        if (chosen > 0) SearchOptionToggle(chosen);
    }
    MenuRelease(menu);
}

static void InstallFieldKeys(GraphicWindowRecord* w);

// The keys of an open find-bar field that the bar answers itself: Return finds, Tab (backwards with Shift) moves to
// the next field. Other keys are the field's own.
static bool FindBarFieldKey(GraphicWindowRecord* w, char16_t key, bool backward) {
    if (key == u'\r') {
        FindBarReturnKey(w);
        return true;
    }
    if (key == u'\t') {
        GraphicWindowFieldTab(w, backward);
        InstallFieldKeys(w);
        return true;
    }
    return false;
}

static void InstallFieldKeys(GraphicWindowRecord* w) {
    View* field = static_cast<View*>(w->barField);
    if (!field) return;
    TextViewHandlers handlers;
    handlers.returnKey = [w] { return FindBarFieldKey(w, u'\r', false); };
    handlers.tabKey = [w](bool backward) { return FindBarFieldKey(w, u'\t', backward); };
    // The typed text is the find (or replacement) text at once, as the Edit menu's find items need it.
    auto deleting = std::make_shared<bool>(false);
    handlers.keyDown = [deleting](const WinKeyEvent& key) {
        *deleting = key.character == 8 || key.character == 127;
        return false;
    };
    handlers.changed = [w, deleting] {
        if (*deleting)
            GraphicWindowFieldDelete(w);
        else
            GraphicWindowFieldChar(w);
        *deleting = false;
    };
    TextViewSetHandlers(field, handlers);
}

void FindBarFieldClick(GraphicWindowRecord* w, int32_t hit, int32_t barIndex) {
    if (!w || !w->findBar) return;
    int32_t id = ItemBarGetItemId(w->findBar, barIndex);
    if (hit == kHitPopup && id == kFindFieldItem) {
        FindOptionsPopup(w, barIndex);
        return;
    }
    if (hit == kHitClearSearch && id == kFindFieldItem) {
        // An empty find text: nothing is searched until a new one is typed.
        if (FindBarOpenField(w, kFindFieldItem) != 0) {
            TextFieldSetText(static_cast<View*>(w->barField), "");
            static_cast<void>(FindBarCloseField(w));
        }
        return;
    }
    if (hit == kHitField && (id == kFindFieldItem || id == kReplaceFieldItem)) {
        if (FindBarOpenField(w, int16_t(id)) != 0) InstallFieldKeys(w);
    }
}

bool GraphicWindowFindCommand(GraphicWindowRecord* w, int32_t id, uint32_t modifiers) {
    switch (id) {
    case kButtonPrevious:
        FindBarCloseField(w);
        FindNext(w, kFindBackward);
        return true;
    case kButtonNext:
        FindBarCloseField(w);
        FindNext(w, kFindForward);
        return true;
    case kButtonReplace:
        FindBarCloseField(w);
        FindReplace(w);
        return true;
    case kButtonReplaceAll:
        FindBarCloseField(w);
        FindReplaceAll(w);
        return true;
    case kButtonReplaceFind:
        FindBarCloseField(w);
        FindReplaceAndFind(w, (modifiers & kKeyShift) != 0);
        return true;
    default:
        return false;
    }
}

void FindBarToggleCommand(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return;
    if (w->fieldMode == 4) FindBarCloseField(w);
    WindowToggleFindBar(w);
}

void FindNextCommand(Win* window) {
    if (FindNext(GraphicWindowRecordOf(window), kFindForward) == 0) return;
    MenuUpdateFront();
}

void FindPreviousCommand(Win* window) {
    if (FindNext(GraphicWindowRecordOf(window), kFindBackward) == 0) return;
    MenuUpdateFront();
}
