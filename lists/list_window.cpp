// List-window engine: opening and closing list windows, the stack of bars over the table, the scroll model, the
// drawing of bars, table and status box, and the routing of clicks, keys and wheel input to the kinds' hooks.
#include "lists/list_window.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/current_context.h"
#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/list_window_hooks.h"
#include "core/modified_marks.h"
#include "core/page_format.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/window_info_hooks.h"
#include "core/window_layer.h"
#include "lists/cabinet_window.h"
#include "lists/list_cells.h"
#include "lists/list_clipboard.h"
#include "lists/list_output.h"
#include "lists/list_row_map.h"
#include "lists/list_window_refresh.h"
#include "platform/gfx.h"
#include "platform/text.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"
#include "ui/text_field.h"
#include "ui/widget_drawing.h"

namespace {

// The open window of each kind, 0 to 10.
std::array<Win*, 11> KindWindows{};
// The modifiers of the click or key being handled.
uint32_t CurrentModifiers = 0;
ListTrackingObserver TrackingObserver = nullptr;

constexpr float kToolBarHeight = 54;
constexpr float kTabBarHeight = 32;
constexpr float kFindBarHeight = 26;
constexpr float kRowNumberWidth = 40;
constexpr float kHeaderHeight = 17;
constexpr float kBarWidth = 15;

bool Has(const ListWindowRecord* r, uint32_t flag) {
    return (r->flags & flag) != 0;
}

GfxRect ToGfx(const FloatRect& r) {
    return {r.x, r.y, r.w, r.h};
}

FloatRect ContentBounds(const ListWindowRecord* r) {
    GfxRect b = r->contentView ? ViewGetBounds(r->contentView) : GfxRect{};
    return {float(b.x), float(b.y), float(b.w), float(b.h)};
}

bool Meets(const FloatRect& a, const FloatRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const FloatRect& r, FloatPoint p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

FloatRect TableBounds(const ListWindowRecord* r) {
    FloatRect f = ListTableFrame(r);
    return {0, 0, f.w, f.h};
}

// The cabinet window follows the cabinet lists from the first list window on.
void InstallCabinetFollow() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    CabinetListsChangedSetHook([] { CabRefreshFromRail(nullptr); });
}

} // namespace

ListWindowRecord* ListWindowRecordCreate(uint32_t kind) {
    auto* r = new (std::nothrow) ListWindowRecord{};
    if (r == nullptr) return nullptr;
    r->head.kindWord = kind;
    r->rowHeight = 21;
    r->reserved = 1;
    r->secondBarHeight = 26;
    r->textHeight = 16;
    r->cellHeight = 20;
    r->footerHeight = 40;
    r->exportOptions = 2;
    r->cellFont = ListMakeCellFont();
    r->print = GraphicPrintNew(kPaperA4);
    return r;
}

void ListWindowRecordDispose(ListWindowRecord* r) {
    if (r == nullptr) return;
    if (const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head)); h && h->dispose) h->dispose(r);
    ItemBarDispose(r->toolBar);
    ItemBarDispose(r->secondBar);
    ItemBarDispose(r->tabBar);
    ItemBarDispose(r->header);
    ListRowMapDispose(r->rowMap);
    ItemBarDispose(r->findBar);
    if (r->cellFont) TextFontRelease(r->cellFont);
    GraphicPrintDispose(r->print);
    ListRowBufferClear(r);
    delete r;
}

namespace {

// The find and replace texts in their fields of the find bar, where no text view is open over them: the texts are
// the application's, so a find bar that is shown again, or in another window, shows what will be looked for.
void DrawFindBarTexts(const ListWindowRecord* r) {
    for (int32_t id : {kFindFieldId, kReplaceFieldId}) {
        if (r->openField && r->fieldRole == kListFieldFind && r->fieldItem == id) continue;
        const std::string& text = id == kReplaceFieldId ? ReplaceTextGet() : FindTextGet();
        int32_t item = 0;
        for (int32_t i = 1; i <= ItemBarCount(r->findBar) && item == 0; ++i)
            if (ItemBarGetItemId(r->findBar, i) == id) item = i;
        if (item == 0 || text.empty()) continue;
        FloatRect f;
        ItemBarGetItemRect(r->findBar, item, f);
        // Where the open field shows its text: 24 points in from the sides, 2 from the top and bottom.
        ItemBarDrawCFText(f.x + 24, f.y + 2, f.w - 48, f.h - 4, text, int32_t(TextUIFontType::SmallSystem), 0,
                          int32_t(TextTruncation::End), kDrawActive);
    }
}

// The search text in the tool bar's search field while no text view is open over it: a filter that stays in force
// shows what it filters by.
void DrawSearchFieldText(const ListWindowRecord* r) {
    if (r->openField && r->fieldRole == kListFieldSearch) return;
    const std::string& text = ListFindTextGet();
    if (text.empty()) return;
    for (int32_t i = 1; i <= ItemBarCount(r->toolBar); ++i) {
        if (ItemBarGetItemId(r->toolBar, i) != kSearchFieldId) continue;
        FloatRect f;
        ItemBarGetItemRect(r->toolBar, i, f);
        ItemBarDrawCFText(f.x + 24, f.y + 2, f.w - 48, f.h - 4, text, int32_t(TextUIFontType::SmallSystem), 0,
                          int32_t(TextTruncation::End), kDrawActive);
    }
}

// ---- Scroll bars ----

void UpdateHorizontalBar(ListWindowRecord* r) {
    if (r->horizontalBar == nullptr) return;
    int32_t b = int32_t(ListTableFrame(r).w);
    int32_t maximum = r->contentWidth + r->horizontalOrigin <= b ? -r->horizontalOrigin : r->contentWidth - b;
    ScrollBarSetRange(r->horizontalBar, 0, std::max(0, maximum), b);
    ScrollBarSetValue(r->horizontalBar, -r->horizontalOrigin);
}

void UpdateVerticalBar(ListWindowRecord* r) {
    if (r->verticalBar == nullptr) return;
    int32_t v = ListVisibleRows(r);
    int32_t maximum = (r->rowCount + r->verticalOrigin <= v || r->rowCount - v == 0 || r->rowCount < v)
                          ? -r->verticalOrigin
                          : r->rowCount - v;
    ScrollBarSetRange(r->verticalBar, 0, std::max(0, maximum), std::max(1, v));
    ScrollBarSetValue(r->verticalBar, -r->verticalOrigin);
}

void HorizontalBarAction(ListWindowRecord* r, int part) {
    int32_t before = -r->horizontalOrigin;
    int32_t page = int32_t(ListTableFrame(r).w) - 32;
    if (part == 129)
        ListScrollBy(r, -(ScrollBarGetValue(r->horizontalBar) + r->horizontalOrigin), 0, true);
    else if (ScrollBarHandlePart(r->horizontalBar, part, 16, page) != 0)
        ListScrollBy(r, before - ScrollBarGetValue(r->horizontalBar), 0, true);
}

void VerticalBarAction(ListWindowRecord* r, int part) {
    int32_t before = -r->verticalOrigin;
    if (part == 129)
        ListScrollBy(r, 0, -(ScrollBarGetValue(r->verticalBar) + r->verticalOrigin), true);
    else if (ScrollBarHandlePart(r->verticalBar, part, 1, ListVisibleRows(r)) != 0)
        ListScrollBy(r, 0, before - ScrollBarGetValue(r->verticalBar), true);
}

void PanelBarAction(ListWindowRecord* r, int part) {
    int32_t w = int32_t(ContentBounds(r).w);
    if (part == 129) {
        ListScrollPanel(r, r->panelOrigin - ScrollBarGetValue(r->panelBar), false);
    } else {
        int32_t before = ScrollBarGetValue(r->panelBar);
        if (ScrollBarHandlePart(r->panelBar, part, 16, std::max(16, w - 64)) != 0)
            ListScrollPanel(r, before - ScrollBarGetValue(r->panelBar), false);
    }
    ScrollBarSetRange(r->panelBar, 0, std::max(0, r->panelWidth - w), w);
}

FloatRect PanelBarFrame(const ListWindowRecord* r) {
    FloatRect p = ListPanelRect(r);
    return {p.x, p.y + p.h - kBarWidth, p.w, kBarWidth};
}

// ---- Views ----

// The table view's draw, click, pointer and wheel handlers.
ViewHandlers ListTableEventHandler(ListWindowRecord* r) {
    ViewHandlers table;
    table.draw = [r](GfxContext* ctx, const GfxRect& dirty) {
        ListDrawTable(r, ctx, FloatRect{float(dirty.x), float(dirty.y), float(dirty.w), float(dirty.h)});
    };
    table.mouseDown = [r](const WinMouseEvent& e) {
        CurrentModifiers = e.modifiers;
        if (ListEndEditing(r) != 0) return true;
        ListClickTable(r, FloatPoint{float(e.where.x), float(e.where.y)}, e.clickCount, e.modifiers);
        return true;
    };
    table.mouseMoved = [r](const WinMouseEvent& e) {
        FloatRect t = ListTableFrame(r);
        SetProgramCursor(ListUpdateCursor(r, FloatPoint{float(e.where.x) + t.x, float(e.where.y) + t.y}));
        return true;
    };
    table.wheel = [r](const WinWheelEvent& e) {
        ListMouseWheel(r, e.dx, e.dy);
        return true;
    };
    return table;
}

void ListCreateTableView(ListWindowRecord* r) {
    r->tableView = ViewCreate(r->contentView, ToGfx(ListTableFrame(r)), ListTableEventHandler(r));
    if (Has(r, kListHorizontalBar))
        r->horizontalBar = ScrollBarCreate(r->contentView, {}, false, [r](int part) { HorizontalBarAction(r, part); });
    if (Has(r, kListVerticalBar))
        r->verticalBar = ScrollBarCreate(r->contentView, {}, true, [r](int part) { VerticalBarAction(r, part); });
    if (Has(r, kListTopPanel))
        r->panelBar =
            ScrollBarCreate(r->contentView, ToGfx(PanelBarFrame(r)), false, [r](int part) { PanelBarAction(r, part); });
    ListLayout(r);
}

void ListLayoutHeader(ListWindowRecord* r) {
    if (r->header == nullptr) return;
    FloatRect t = ListTableFrame(r);
    float x = float(r->horizontalOrigin) - 1 + (Has(r, kListRowNumbers) ? kRowNumberWidth : 0);
    ItemBarSetFrame(r->header, FloatRect{x, t.y - kHeaderHeight, float(r->contentWidth) + 2, kHeaderHeight});
}

void DrawStatusBox(ListWindowRecord* r, GfxContext* ctx) {
    FloatRect s = ListStatusRect(r);
    WidgetDrawHeaderCell(ctx, s.x, s.y, s.w, s.h);
    ShortString text;
    ListStatusText(r, text);
    ItemBarDrawText(s.x + 4, s.y, s.w - 8, s.h, text, 4, 0, 1, kDrawActive);
}

void DrawRowNumbers(ListWindowRecord* r, GfxContext* ctx, const FloatRect& region) {
    FloatRect t = ListTableFrame(r);
    FloatRect column = ListRowNumberColumnRect(r);
    if (!Meets(column, region)) return;
    WidgetDrawBox(ctx, column, kDrawActive);
    GfxSaveGState(ctx);
    GfxClipToRect(ctx, ToGfx(FloatRect{column.x, t.y, column.w, t.h}));
    for (int32_t i = 0;; ++i) {
        float y = t.y + float(i * r->rowHeight);
        if (y > t.y + t.h) break;
        int32_t row = i + 1 - r->verticalOrigin;
        if (row > r->rowCount) break;
        ListDrawRowNumberCell(ListRowNumberRect(r, row), row, 0);
    }
    GfxRestoreGState(ctx);
}

void ListDrawBarItem(const ItemBar* bar, int32_t index, uint32_t state) {
    ItemBarDrawItemOfKind(bar, index, state);
}

// The visible items of a bar that meet the region, the active one (an open field) drawn with its text view.
void ListDrawBar(ItemBar* bar, const FloatRect& region) {
    if (bar == nullptr || CurrentContext == nullptr) return;
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        if (!ItemBarTestItemFlags(bar, i, kItemVisible)) continue;
        FloatRect frame;
        ItemBarGetItemRect(bar, i, frame);
        if (!Meets(frame, region)) continue;
        ListDrawBarItem(bar, i, kDrawActive | (i == bar->active ? kDrawCurrent : 0));
    }
}

// Keys of the window that no view took.
bool WindowKey(ListWindowRecord* r, const WinKeyEvent& e) {
    CurrentModifiers = e.modifiers;
    if (e.modifiers & WinModCommand) {
        const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head));
        return h && h->commandKey && r->openField == nullptr && h->commandKey(r, e.character);
    }
    return ListKeyDown(r, e.character, e.modifiers);
}

} // namespace

// ---- Life of a window ----

int32_t ListWindowOffset(uint32_t kind) {
    // The fullest edition staggers its seven lists; the middle edition keeps the device and parts lists apart and
    // opens the connection list and the article master on the inset frame itself.
    static constexpr int32_t kStep[] = {0, 0, 0, 0, 20, 40, 60, 80, 100, 0, 0};
    if (kind >= std::size(kStep)) return 0;
    if (EditionCurrent() != Edition::Zarvo) return kind == kWindowDeviceList ? 20 : kind == kWindowPartsList ? 40 : 0;
    return kStep[kind];
}

Win* ListOpenWindow(uint32_t kind) {
    const ListKindHooks* hooks = ListHooksOf(kind);
    if (hooks == nullptr) return nullptr;
    InstallCabinetFollow();
    ListWindowRecord* r = ListWindowRecordCreate(kind);
    if (r == nullptr) return nullptr;
    r->flags = kListExportTitles;
    ListInitKind(r);
    // The project's name goes into the record only where there is a project.
    if (EditionCurrent() == Edition::Zarvo) static_cast<void>(ProGetString(r->title, 0, 63));
    return ListCreateWindow(r);
}

WinHandlers ListWindowEventHandler(Win* window, ListWindowRecord* r) {
    const ListKindHooks* hooks = ListHooksOf(WindowRecordKind(&r->head));
    WinHandlers handlers;
    handlers.closeRequested = [window, hooks] {
        if (ListRecordOf(window) && hooks->closeWindow)
            hooks->closeWindow(ListRecordOf(window));
        else
            ListCloseWindow(window);
        GraphicWindowUpdateMenus(nullptr);
        return false;
    };
    handlers.keyDown = [r](const WinKeyEvent& e) { return WindowKey(r, e); };
    // A list coming to the front, by a click on it as by its menu item, is the front window of the menus: the Window
    // menu checks it and the other menus follow it.
    handlers.activated = [r](bool active) {
        if (r->contentView) ViewInvalidate(r->contentView);
        if (active) GraphicWindowUpdateMenus(nullptr);
    };
    return handlers;
}

Win* ListCreateWindow(ListWindowRecord* r) {
    const uint32_t kind = WindowRecordKind(&r->head);
    const bool project = EditionCurrent() == Edition::Zarvo;
    // Inset from the available area, and moved down and right by the kind's step.
    GfxRect screen = WinScreenAvailableBounds();
    double d = ListWindowOffset(kind);
    GfxRect bounds{screen.x + 64 + d, screen.y + 16 + 22 + d, screen.w - 128 - d, screen.h - 32 - 22 - d};
    if (bounds.w < 400) bounds.w = 400;
    if (bounds.h < 300) bounds.h = 300;
    WinOptions options;
    options.content = bounds;
    Win* window = WinCreate(options);
    if (window == nullptr) {
        ListWindowRecordDispose(r);
        return nullptr;
    }
    r->head.window = window;
    r->contentView = WinGetContentView(window);
    WindowSetRecord(window, &r->head);
    WindowSetTag(window, WindowTagForKind(kind));
    ListBindWindow(r);
    r->findBar = ItemBarCreateFindBar(window, ListFindBarRect(r));
    // A window wider than its columns is narrowed to them.
    float needed = float(r->contentWidth) + kBarWidth + (Has(r, kListRowNumbers) ? kRowNumberWidth : 0);
    if (needed > 200 && bounds.w > needed) {
        bounds.w = needed;
        WinSetContentBounds(window, bounds);
    }
    ListSetTitle(window, project ? WindowCopyProxyURL(GraphicSchematicWindow()) : std::string());

    ViewHandlers content;
    content.draw = [r](GfxContext* ctx, const GfxRect& dirty) {
        ListDrawContent(r, ctx, FloatRect{float(dirty.x), float(dirty.y), float(dirty.w), float(dirty.h)});
    };
    content.mouseDown = [r](const WinMouseEvent& e) {
        CurrentModifiers = e.modifiers;
        return ListContentClick(r, FloatPoint{float(e.where.x), float(e.where.y)}, e.clickCount, e.modifiers);
    };
    content.mouseMoved = [r](const WinMouseEvent& e) {
        SetProgramCursor(ListUpdateCursor(r, FloatPoint{float(e.where.x), float(e.where.y)}));
        return true;
    };
    content.resized = [r](double, double) { ListLayout(r); };
    // Wheel input beside the table scrolls the top panel, when there is one.
    content.wheel = [r](const WinWheelEvent& e) {
        return ListPanelWheel(r, FloatPoint{float(e.where.x), float(e.where.y)}, e.dx);
    };
    ViewSetHandlers(r->contentView, content);
    ListCreateTableView(r);
    ListLayoutBars(r);

    WinSetHandlers(window, ListWindowEventHandler(window, r));
    KindWindows[kind] = window;
    WinShow(window);
    return window;
}

Win* ListWindowShow(uint32_t kind) {
    if (Win* w = ListWindowOfKind(kind)) {
        WindowShowAndSelect(w);
        return w;
    }
    return ListOpenWindow(kind);
}

Win* ListWindowOfKind(uint32_t kind) {
    return kind < KindWindows.size() ? KindWindows[kind] : nullptr;
}

void ListCloseWindow(Win* window) {
    ListCloseKindWindow(window);
}

void ListCloseKindWindow(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return;
    uint32_t kind = WindowRecordKind(&r->head);
    const bool kindWindow = kind < KindWindows.size() && KindWindows[kind] == window;
    ListDisposeWindow(window);
    if (kindWindow) KindWindows[kind] = nullptr;
}

void ListDisposeWindow(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return;
    ListStoreColumnSets(r);
    ListCloseField(r);
    WinSetHandlers(window, {});
    ViewSetHandlers(r->contentView, {});
    if (r->tableView) ViewSetHandlers(r->tableView, {});
    WindowSetRecord(window, nullptr);
    ListWindowRecordDispose(r);
    WinDispose(window);
}

namespace {
// The count word of the window's row map; 0 without a map.
int32_t ListRowCount(const ListWindowRecord* r) {
    return r && r->rowMap ? ListRowMapCount(r->rowMap) : 0;
}

// What the diagnostics viewer shows of a list window.
bool ListWindowInfoOf(Win* window, ListWindowInfo& out) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return false;
    out.rows = ListRowCount(r);
    out.count = r->rowCount;
    out.entry = r->recordCount;
    out.col = r->currentColumn;
    out.row = r->currentRow;
    return true;
}
} // namespace

void ListWindowInfoInstall() {
    ListWindowSetInfoReader(ListWindowInfoOf);
}

ListWindowRecord* ListRecordOf(Win* window) {
    WindowRecord* head = WindowGetRecord(window);
    uint32_t kind = WindowRecordKind(head);
    if (kind < kWindowPageIndex || kind > kWindowArticles || ListHooksOf(kind) == nullptr) return nullptr;
    return reinterpret_cast<ListWindowRecord*>(head);
}

void ListSetTitle(Win* window, const std::string& packagePath) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return;
    int32_t kind = int32_t(WindowRecordKind(&r->head));
    ShortString title;
    if (!packagePath.empty()) {
        std::string name = packagePath;
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
        title = ShortStringFrom(name, 63);
        GetListText(title, kind, 1, 0);
    } else {
        GetListText(title, kind, 10, 0);
    }
    WinSetTitle(window, ShortStringToStd(title));
}

int32_t WindowGetListPage(Win* window) {
    uint32_t kind = GetWindowKind(window);
    if (kind == kWindowSchematic) return WindowGetPageNumber(window);
    if (kind == kWindowDeviceList)
        if (ListWindowRecord* r = ListRecordOf(window)) return r->pageNumber;
    int32_t first = PgeMapFirstUsed();
    return first > 0 ? first : 1;
}

// ---- Areas ----

FloatRect ListToolbarRect(const ListWindowRecord* r) {
    FloatRect c = ContentBounds(r);
    return {c.x, c.y, c.w, kToolBarHeight};
}

FloatRect ListTabBarRect(const ListWindowRecord* r) {
    FloatRect c = ContentBounds(r);
    float h = 33 + (Has(r, kListSecondBar) ? float(r->secondBarHeight) : 0);
    return {c.x, Has(r, kListToolBar) ? 53.0f : -1.0f, c.w, h};
}

FloatRect ListSecondBarRect(const ListWindowRecord* r) {
    FloatRect c = ContentBounds(r);
    float y = (Has(r, kListToolBar) ? kToolBarHeight : 0) + (Has(r, kListTabBar) ? kTabBarHeight : 0);
    return {c.x, y, c.w, float(r->secondBarHeight)};
}

FloatRect ListFindBarRect(const ListWindowRecord* r) {
    FloatRect c = ContentBounds(r);
    float y = (Has(r, kListToolBar) ? kToolBarHeight : 0) + (Has(r, kListTabBar) ? kTabBarHeight : 0) +
              (Has(r, kListSecondBar) ? float(r->secondBarHeight) : 0);
    return {c.x, y, c.w, kFindBarHeight};
}

FloatRect ListPanelRect(const ListWindowRecord* r) {
    FloatRect c = ContentBounds(r);
    return {c.x, Has(r, kListToolBar) ? kToolBarHeight : 0, c.w, Has(r, kListTopPanel) ? r->panelHeight : 0};
}

FloatRect ListRowNumberColumnRect(const ListWindowRecord* r) {
    FloatRect t = ListTableFrame(r);
    return {-1, t.y - kHeaderHeight, kRowNumberWidth + 1, t.h + kHeaderHeight + 1};
}

FloatRect ListRowNumberRect(const ListWindowRecord* r, int32_t row) {
    FloatRect t = ListTableFrame(r);
    return {-1, t.y + float((row + r->verticalOrigin - 1) * r->rowHeight), kRowNumberWidth, float(r->rowHeight - 1)};
}

int32_t ListRowNumberAt(const ListWindowRecord* r, FloatPoint point) {
    if (!Has(r, kListRowNumbers)) return 0;
    FloatRect t = ListTableFrame(r);
    if (point.x < -1 || point.x >= kRowNumberWidth || point.y < t.y || point.y >= t.y + t.h) return 0;
    int32_t row = int32_t((point.y - t.y) / float(r->rowHeight) + 1) - r->verticalOrigin;
    return row >= 1 && row <= r->rowCount ? row : 0;
}

FloatRect ListTableArea(const ListWindowRecord* r) {
    FloatRect c = ContentBounds(r);
    float y = (Has(r, kListToolBar) ? kToolBarHeight : 0) + (Has(r, kListTabBar) ? kTabBarHeight : 0) +
              (Has(r, kListSecondBar) ? float(r->secondBarHeight) : 0) + (Has(r, kListFindBar) ? kFindBarHeight : 0) +
              (Has(r, kListTopPanel) ? r->panelHeight : 0);
    return {c.x, y, c.w, std::max(0.0f, c.h - y)};
}

FloatRect ListTableFrame(const ListWindowRecord* r) {
    FloatRect a = ListTableArea(r);
    float left = Has(r, kListRowNumbers) ? kRowNumberWidth : 0;
    return {a.x + left, a.y + 16, std::max(0.0f, a.w - left - kBarWidth), std::max(0.0f, a.h - 31)};
}

FloatRect ListHeaderRect(const ListWindowRecord* r) {
    FloatRect t = ListTableFrame(r);
    return {t.x - 1, t.y - kHeaderHeight, t.w + 17, kHeaderHeight};
}

FloatRect ListStatusRect(const ListWindowRecord* r) {
    FloatRect c = ContentBounds(r);
    return {-1, c.h - 15, 121, 16};
}

FloatRect ListFooterRect(const ListWindowRecord* r) {
    FloatRect t = TableBounds(r);
    return {0, t.h - float(r->footerHeight), t.w, float(r->footerHeight)};
}

// ---- Scrolling and size ----

int32_t ListVisibleRows(const ListWindowRecord* r) {
    float h = ListTableFrame(r).h - (Has(r, kListFooter) ? 26.0f : 0.0f);
    return std::max(0, int32_t(h / float(r->rowHeight) - 1));
}

void ListScrollBy(ListWindowRecord* r, int32_t dx, int32_t dy, bool updateBars) {
    if (r == nullptr || (dx == 0 && dy == 0)) return;
    r->cellRect.x += float(dx);
    r->cellRect.y += float(dy * r->rowHeight);
    r->horizontalOrigin += dx;
    r->verticalOrigin += dy;
    if (r->openField) {
        GfxRect f = ViewGetFrame(r->openField);
        ViewSetFrame(r->openField, {f.x + dx, f.y + dy * r->rowHeight, f.w, f.h});
    }
    if (r->tableView) {
        FloatRect b = TableBounds(r);
        if (Has(r, kListFooter) && dy != 0) b.h -= float(r->footerHeight);
        ViewScrollRect(r->tableView, ToGfx(b), dx, double(dy) * r->rowHeight);
        if (Has(r, kListFooter)) ViewInvalRect(r->tableView, ToGfx(ListFooterRect(r)));
    }
    if (dx != 0) {
        ListLayoutHeader(r);
        if (r->contentView) ViewInvalRect(r->contentView, ToGfx(ListHeaderRect(r)));
    }
    if (dy != 0 && Has(r, kListRowNumbers) && r->contentView) {
        FloatRect t = ListTableFrame(r);
        ViewInvalRect(r->contentView, {-1, t.y, kRowNumberWidth + 1, t.h});
    }
    if (updateBars) {
        if (dx != 0) UpdateHorizontalBar(r);
        if (dy != 0) UpdateVerticalBar(r);
    }
}

void ListSetRowCount(ListWindowRecord* r, int32_t rows) {
    if (r == nullptr) return;
    if (rows != r->rowCount) {
        if (rows > r->rowCount && r->header) ItemBarClearActive(r->header);
        r->rowCount = rows;
        if (r->verticalBar || r->tableView) {
            int32_t v = ListVisibleRows(r);
            if (r->verticalOrigin + rows < v) r->verticalOrigin = std::min(v - rows, 0);
            if (r->verticalOrigin > 0) r->verticalOrigin = 0;
            UpdateVerticalBar(r);
        }
    }
    ListRedrawTable(r->head.window);
    ListWindowInvalidateStatus(r);
}

void ListSetContentWidth(ListWindowRecord* r, int32_t width) {
    if (r == nullptr) return;
    if (width != r->contentWidth) {
        r->contentWidth = width;
        if (r->horizontalBar) {
            int32_t b = int32_t(ListTableFrame(r).w);
            int32_t lowest = std::min(0, b - width);
            if (r->horizontalOrigin < lowest) r->horizontalOrigin = lowest;
            UpdateHorizontalBar(r);
        }
        ListLayoutHeader(r);
        if (r->contentView) ViewInvalRect(r->contentView, ToGfx(ListHeaderRect(r)));
    }
    ListRedrawTable(r->head.window);
}

void ListSetRowHeight(ListWindowRecord* r) {
    bool large = Has(r, kListLargeRows);
    r->rowHeight = large ? 35 : 21;
    r->textHeight = large ? 28 : 16;
    r->cellHeight = large ? 34 : 20;
    UpdateVerticalBar(r);
}

void ListLayout(ListWindowRecord* r) {
    if (r == nullptr || r->contentView == nullptr) return;
    FloatRect t = ListTableFrame(r);
    if (r->tableView) ViewSetFrame(r->tableView, ToGfx(t));
    if (r->horizontalBar) {
        float left = 120 + (Has(r, kListRowNumbers) ? 80.0f : 0.0f);
        ViewSetFrame(r->horizontalBar, {t.x + left - t.x, t.y + t.h, std::max(0.0f, t.w - (left - t.x)), kBarWidth});
        UpdateHorizontalBar(r);
    }
    if (r->verticalBar) {
        ViewSetFrame(r->verticalBar, {t.x + t.w, t.y, kBarWidth, t.h});
        UpdateVerticalBar(r);
    }
    if (r->panelBar) {
        ViewSetFrame(r->panelBar, ToGfx(PanelBarFrame(r)));
        ListUpdatePanelBar(r);
    }
    ListLayoutHeader(r);
    ListLayoutBars(r);
    ViewInvalidate(r->contentView);
}

void ListLayoutBars(ListWindowRecord* r) {
    if (r == nullptr) return;
    if (r->toolBar) {
        // A flexible space keeps the items after it (the search field) at the right edge.
        FloatRect bar = ListToolbarRect(r);
        ItemBarSetFrame(r->toolBar, bar);
        ItemBarLayoutFlexible(r->toolBar, bar);
    }
    if (r->tabBar) {
        FloatRect tab = ListTabBarRect(r);
        tab.h = kTabBarHeight + 1;
        ItemBarSetFrame(r->tabBar, tab);
    }
    if (r->secondBar) ItemBarSetFrame(r->secondBar, ListSecondBarRect(r));
    if (r->findBar) {
        FloatRect f = ListFindBarRect(r);
        ItemBarSetFrame(r->findBar, f);
        ItemBarLayoutFlexible(r->findBar, f);
    }
}

bool ListScrollKeyDelta(ListWindowRecord* r, uint32_t ch) {
    int32_t v = ListVisibleRows(r);
    int32_t first = 1 - r->verticalOrigin;
    int32_t lastTop = std::max(1, r->rowCount - v); // the first visible row with the last row at the bottom
    int32_t dy = 0, dx = 0;
    switch (ch) {
    case 1:
        dy = first - 1;
        dx = -r->horizontalOrigin;
        break;
    case 4: {
        dy = first - lastTop;
        int32_t b = int32_t(ListTableFrame(r).w);
        dx = std::min(0, b - r->contentWidth) - r->horizontalOrigin;
        break;
    }
    case 11:
        dy = std::min(v, first - 1);
        break;
    case 12:
        dy = -std::min(v, std::max(0, lastTop - first));
        break;
    case 28:
        dy = first - 1;
        break;
    case 29:
        dy = first - lastTop;
        break;
    case 30:
        dy = first > 1 ? 1 : 0;
        break;
    case 31:
        dy = first < lastTop ? -1 : 0;
        break;
    default:
        return false;
    }
    if (r->horizontalBar == nullptr) dx = 0;
    ListScrollBy(r, dx, dy, true);
    return true;
}

void ListMouseWheel(ListWindowRecord* r, double dx, double dy) {
    if (r == nullptr) return;
    int32_t rows = int32_t(std::lround(dy));
    int32_t first = 1 - r->verticalOrigin;
    int32_t lastTop = std::max(1, r->rowCount - ListVisibleRows(r));
    int32_t target = std::clamp(first + rows, 1, lastTop);
    int32_t points = int32_t(std::lround(2 * dx));
    int32_t b = int32_t(ListTableFrame(r).w);
    int32_t origin = std::clamp(r->horizontalOrigin - points, std::min(0, b - r->contentWidth), 0);
    ListScrollBy(r, origin - r->horizontalOrigin, first - target, true);
}

bool ListScrollToEndDelta(const ListWindowRecord* r, uint32_t what, int32_t& dy, int32_t& dx) {
    dx = dy = 0;
    if (r == nullptr) return false;
    if (what & 1) dx = -r->horizontalOrigin;
    if ((what & 2) && r->rowHeight > 0) {
        int32_t fit = int32_t(ListTableFrame(r).h / float(r->rowHeight));
        int32_t shown = r->rowCount + r->verticalOrigin; // the first visible row to the last
        if (shown > fit) dy = fit - shown;
    }
    return dx != 0 || dy != 0;
}

void ListShowCurrentCell(ListWindowRecord* r) {
    ListCurrentCellRect(r);
    ListScrollIntoView(r);
    ListCurrentCellRect(r);
}

void ListScrollIntoView(ListWindowRecord* r) {
    FloatRect c = r->cellRect;
    FloatRect t = TableBounds(r);
    int32_t dx = 0, dy = 0;
    if (r->horizontalBar) {
        if (c.x < 40)
            dx = std::min(int32_t(40 - c.x), -r->horizontalOrigin);
        else if (c.x + c.w > t.w - 40) {
            dx = int32_t(t.w - 40 - (c.x + c.w));
            if (t.w > float(dx + r->contentWidth + r->horizontalOrigin))
                dx = std::min(0, int32_t(t.w) - r->contentWidth - r->horizontalOrigin);
        }
    }
    if (r->verticalBar) {
        float h = t.h - (Has(r, kListFooter) ? float(r->footerHeight) : 0);
        if (c.y < 40)
            dy = std::min(int32_t((40 - c.y) / float(r->rowHeight)) + (c.y < 0 ? 1 : 0), -r->verticalOrigin);
        else if (c.y + c.h > h - 40)
            dy = int32_t((h - 40 - (c.y + c.h)) / float(r->rowHeight)) - 1;
    }
    ListScrollBy(r, dx, dy, true);
}

void ListAutoScrollDelta(const ListWindowRecord* r, FloatPoint point, int32_t& dx, int32_t& dy) {
    dx = dy = 0;
    FloatRect t = TableBounds(r);
    if (point.y < t.y && r->verticalOrigin < 0)
        dy = 1;
    else if (point.y >= t.y + t.h && int32_t(t.h / float(r->rowHeight)) < r->verticalOrigin + r->rowCount)
        dy = -1;
    if (point.x < t.x && r->horizontalOrigin < 0) {
        dx = std::min(16, -r->horizontalOrigin);
    } else if (point.x >= t.x + t.w) {
        int32_t overflow = r->contentWidth + r->horizontalOrigin - int32_t(t.w);
        if (overflow > 0) dx = -std::min(16, overflow);
    }
}

void ListAutoScroll(ListWindowRecord* r, FloatPoint point, int32_t& dx, int32_t& dy) {
    ListAutoScrollDelta(r, point, dx, dy);
    ListScrollBy(r, dx, dy, true);
}

void ListUpdatePanelBar(ListWindowRecord* r) {
    if (r == nullptr || r->panelBar == nullptr) return;
    int32_t w = int32_t(ContentBounds(r).w);
    int32_t maximum = r->panelWidth - r->panelOrigin > w ? r->panelWidth - w : r->panelOrigin;
    ScrollBarSetRange(r->panelBar, 0, std::max(0, maximum), std::max(1, w));
    ScrollBarSetValue(r->panelBar, r->panelOrigin);
}

void ListScrollPanel(ListWindowRecord* r, int32_t dx, bool updateBar) {
    if (r == nullptr || !Has(r, kListTopPanel) || dx == 0) return;
    // Never before the panel's start nor past its content.
    int32_t w = int32_t(ContentBounds(r).w);
    int32_t origin = std::clamp(r->panelOrigin - dx, 0, std::max(0, r->panelWidth - w));
    dx = r->panelOrigin - origin;
    if (dx == 0) return;
    r->panelOrigin = origin;
    if (r->contentView) {
        FloatRect p = ListPanelRect(r);
        ViewScrollRect(r->contentView, ToGfx(FloatRect{p.x, p.y, p.w, std::max(0.0f, p.h - 16)}), dx, 0);
    }
    if (updateBar) ListUpdatePanelBar(r);
}

bool ListPanelWheel(ListWindowRecord* r, FloatPoint point, double dx) {
    if (r == nullptr || !Has(r, kListTopPanel) || !Contains(ListPanelRect(r), point)) return false;
    ListScrollPanel(r, -int32_t(std::lround(9 * dx)), true);
    return true;
}

void ListSetTrackingObserver(ListTrackingObserver observer) {
    TrackingObserver = observer;
}

void ListTrackingStep(ListWindowRecord* r) {
    if (TrackingObserver) TrackingObserver(r);
}

// ---- Redraw ----

void ListRedrawTable(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r && r->tableView) ViewInvalidate(r->tableView);
}

void ListRedrawTableArea(ListWindowRecord* r) {
    if (r && r->contentView) ViewInvalRect(r->contentView, ToGfx(ListTableArea(r)));
    if (r && r->tableView) ViewInvalidate(r->tableView);
}

void ListWindowInvalidateStatus(ListWindowRecord* r) {
    if (r && r->contentView && Has(r, kListStatusBox)) ViewInvalRect(r->contentView, ToGfx(ListStatusRect(r)));
}

void ListRedrawMarkColumn(ListWindowRecord* r) {
    if (r == nullptr || r->tableView == nullptr || r->header == nullptr) return;
    FloatRect t = TableBounds(r);
    ViewInvalRect(r->tableView, {double(r->horizontalOrigin), 0, ItemBarGetItemWidth(r->header, 1) - 1.0, t.h});
}

void ListRedrawCurrentCell(ListWindowRecord* r) {
    if (r && r->tableView) ViewInvalRect(r->tableView, ToGfx(r->cellRect));
}

void ListRedrawPanel(ListWindowRecord* r) {
    if (r && r->contentView && Has(r, kListTopPanel)) ViewInvalRect(r->contentView, ToGfx(ListPanelRect(r)));
}

void ListRedrawFooter(ListWindowRecord* r) {
    if (r && r->tableView && Has(r, kListFooter)) ViewInvalRect(r->tableView, ToGfx(ListFooterRect(r)));
}

// The project's tables changed: the redraw requests the rest of the program sends to list windows.
void ListWindowRedrawItems(Win* window, uint32_t mask) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr || r->header == nullptr || r->tableView == nullptr) return;
    int32_t active = ItemBarGetActive(r->header);
    FloatRect t = TableBounds(r);
    // Item edges are in content-view coordinates; the table's own start at its frame.
    float left = -ListTableFrame(r).x;
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
        if (!ItemBarTestItemFlags(r->header, i, kItemVisible)) continue;
        if (!(mask & (1u << ListColumnCode(r->header, i)))) continue;
        if (i == active) ItemBarClearActive(r->header);
        ViewInvalRect(r->tableView,
                      {left + ItemBarGetItemLeft(r->header, i), 0, ItemBarGetItemWidth(r->header, i), t.h});
    }
}

void ListWindowRedrawTable(Win* window) {
    ListRedrawTable(window);
    if (ListWindowRecord* r = ListRecordOf(window)) ListWindowInvalidateStatus(r);
}

void ListRedrawColumn(Win* window, uint32_t column) {
    if (column < 32) ListWindowRedrawItems(window, 1u << column);
}

// ---- Clicks and keys ----

uint32_t ListCurrentModifiers() {
    return CurrentModifiers;
}

namespace {

const ListKindHooks* KindHooks(const ListWindowRecord* r) {
    return ListHooksOf(WindowRecordKind(&r->head));
}

} // namespace

void ListInitKind(ListWindowRecord* r) {
    if (const ListKindHooks* h = KindHooks(r); h && h->init) h->init(r);
}

void ListBindWindow(ListWindowRecord* r) {
    if (const ListKindHooks* h = KindHooks(r); h && h->bind) h->bind(r);
}

void ListDrawRows(ListWindowRecord* r, const FloatRect& region) {
    if (const ListKindHooks* h = KindHooks(r); h && h->drawRows) h->drawRows(r, region);
}

void ListDrawFooter(ListWindowRecord* r) {
    if (const ListKindHooks* h = KindHooks(r); h && h->drawFooter) h->drawFooter(r);
}

int32_t ListCommitCell(ListWindowRecord* r, const ShortString& text) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->commitCell ? h->commitCell(r, text) : 0;
}

uint32_t ListCellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->cellKey ? h->cellKey(r, ch, maxLength) : ch;
}

bool ListEditCell(ListWindowRecord* r) {
    const ListKindHooks* h = KindHooks(r);
    if (h == nullptr || h->editCell == nullptr) return false;
    h->editCell(r);
    return true;
}

bool ListCellString(ListWindowRecord* r, int32_t record, uint32_t code, std::string& out) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->cellString && h->cellString(r, record, code, out);
}

int32_t ListRowRecord(ListWindowRecord* r, int32_t row) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->rowRecord ? h->rowRecord(r, row) : row;
}

bool ListCellReplaceable(ListWindowRecord* r) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->cellReplaceable && h->cellReplaceable(r);
}

int32_t ListCursorAt(ListWindowRecord* r, FloatPoint point) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->cursorAt ? h->cursorAt(r, point) : 0;
}

void ListUnmarkAll(ListWindowRecord* r) {
    if (const ListKindHooks* h = KindHooks(r); h && h->unmarkAll) h->unmarkAll(r);
}

void ListSelectAll(ListWindowRecord* r) {
    if (const ListKindHooks* h = KindHooks(r); h && h->selectAll) h->selectAll(r);
}

void ListClickCell(ListWindowRecord* r, FloatPoint point) {
    if (const ListKindHooks* h = KindHooks(r); h && h->clickCell) h->clickCell(r, point);
}

void ListClickCellButton(ListWindowRecord* r) {
    if (const ListKindHooks* h = KindHooks(r); h && h->clickCellButton) h->clickCellButton(r);
}

void ListClickColumnEdge(ListWindowRecord* r) {
    if (const ListKindHooks* h = KindHooks(r); h && h->clickColumnEdge) h->clickColumnEdge(r);
}

int32_t ListFitColumn(ListWindowRecord* r, uint32_t code) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->fitColumn ? h->fitColumn(r, code) : 32;
}

void ListClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    if (const ListKindHooks* h = KindHooks(r); h && h->clickHeader) h->clickHeader(r, point, item);
}

void ListToolbarPopup(ListWindowRecord* r, int32_t item) {
    if (const ListKindHooks* h = KindHooks(r); h && h->toolbarPopup) h->toolbarPopup(r, item);
}

void ListToolbarMenu(ListWindowRecord* r, int32_t item) {
    if (const ListKindHooks* h = KindHooks(r); h && h->toolbarMenu) h->toolbarMenu(r, item);
}

int32_t ListKindKey(ListWindowRecord* r, uint32_t ch) {
    const ListKindHooks* h = KindHooks(r);
    return h && h->kindKey ? h->kindKey(r, ch) : 0;
}

void ListClickRowNumber(ListWindowRecord* r, int32_t row) {
    if (const ListKindHooks* h = KindHooks(r); h && h->clickRowNumber) h->clickRowNumber(r, row);
}

void ListRowDragEnd(ListWindowRecord* r, int32_t target) {
    if (const ListKindHooks* h = KindHooks(r); h && h->rowDragEnd) h->rowDragEnd(r, target);
}

void ListPrepareClick(ListWindowRecord* r, int32_t area) {
    if (r == nullptr) return;
    uint32_t kind = WindowRecordKind(&r->head);
    const ListKindHooks* h = ListHooksOf(kind);
    // The cabinet is the fullest edition's alone: the other editions' engine has no step for it.
    if (h && h->prepareClick && (kind != kWindowCabinet || EditionCurrent() == Edition::Zarvo)) {
        h->prepareClick(r, area);
        return;
    }
    if (area != kListAreaCell) ListClearSelection(r);
}

void ListToolbarCommand(ListWindowRecord* r, int32_t command) {
    if (r == nullptr) return;
    // Every kind prints and exports through the shared forms.
    const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head));
    if (command == kListCommandPrint)
        static_cast<void>(ListPrint(r));
    else if (command == kListCommandExport)
        static_cast<void>(ListExport(r));
    else if (h && h->toolbarCommand)
        h->toolbarCommand(r, command);
}

bool ListContentClick(ListWindowRecord* r, FloatPoint point, int clickCount, uint32_t modifiers) {
    if (r == nullptr) return false;
    CurrentModifiers = modifiers;
    if (ListEndEditing(r) != 0) return true;
    const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head));
    if (Has(r, kListTopPanel) && Contains(ListPanelRect(r), point) && h && h->clickPanel) {
        ListPrepareClick(r, kListAreaPanel);
        if (h->clickPanel(r, point, clickCount)) return true;
    }
    if (int32_t row = ListRowNumberAt(r, point); row >= 1) {
        ListClickRowNumber(r, row);
        return true;
    }
    if (ListClickBars(r, point)) return true;
    if (r->header && Contains(ListHeaderRect(r), point)) {
        ListClickHeaderBar(r, point, clickCount);
        return true;
    }
    return false;
}

int32_t ListBarHit(ItemBar* bar, FloatPoint point, int32_t& item) {
    item = 0;
    FloatPoint local = point;
    if (bar == nullptr || !ItemBarToLocal(bar, local)) return kHitNone;
    // A column header's divider reaches 5 points either side of a column's right edge, also into the next column,
    // which the plain item test would take as a press on that column.
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        const ItemBarItem* it = ItemBarGetItem(bar, i);
        if (!(it->flags & kItemVisible) || ItemBarKindOf(it) != kItemKindSegment) continue;
        if (local.y < it->y || local.y >= it->y + it->h) continue;
        if (ItemBarHitSegment(it, local.x, local.y) == kHitResize) {
            item = i;
            return kHitResize;
        }
    }
    return ItemBarHitTest(bar, point.x, point.y, item);
}

int32_t ListBarsHit(ListWindowRecord* r, FloatPoint point, int32_t& item) {
    item = 0;
    if (r == nullptr) return kHitNone;
    ItemBar* bars[] = {Has(r, kListToolBar) ? r->toolBar : nullptr, Has(r, kListTabBar) ? r->tabBar : nullptr,
                       Has(r, kListSecondBar) ? r->secondBar : nullptr, Has(r, kListFindBar) ? r->findBar : nullptr,
                       r->header};
    for (ItemBar* bar : bars)
        if (int32_t hit = ListBarHit(bar, point, item); hit != kHitNone) return hit;
    return kHitNone;
}

int32_t ListUpdateCursor(ListWindowRecord* r, FloatPoint point) {
    if (r == nullptr || r->head.window == nullptr || !WinIsActive(r->head.window)) return 0;
    FloatRect t = ListTableFrame(r);
    if (Contains(t, point)) return ListCursorAt(r, FloatPoint{point.x - t.x, point.y - t.y});
    if (ListRowNumberAt(r, point) >= 1) return 10;
    int32_t item = 0;
    int32_t hit = ListBarsHit(r, point, item);
    if (hit >= kHitIconCell && hit < kHitIconCell + 256) return 10;
    switch (hit) {
    case kHitPress:
    case kHitPopup:
    case kHitClearSearch:
        return 10;
    case kHitResize:
        return 17;
    case kHitField:
        return 4;
    default:
        return 0;
    }
}

bool ListClickBars(ListWindowRecord* r, FloatPoint point) {
    const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head));
    int32_t item = 0;
    // Tool bar.
    if (r->toolBar && Has(r, kListToolBar) && Contains(ListToolbarRect(r), point)) {
        ListPrepareClick(r, kListAreaToolBar);
        int32_t hit = ListBarHit(r->toolBar, point, item);
        if (hit == kHitPress) {
            if (int32_t command = ItemBarTrack(r->toolBar, point, item)) ListToolbarCommand(r, command);
        } else if (hit == kHitPopup) {
            int32_t id = ItemBarGetItemId(r->toolBar, item);
            if (id == 526) ListToolbarMenu(r, item);
            if (id == 525) ListToolbarPopup(r, item);
        } else if (hit >= kHitIconCell && hit < kHitIconCell + 256) {
            int32_t id = ItemBarTrack(r->toolBar, point, item);
            if (id && h && h->clickIconCell) h->clickIconCell(r, id);
        } else if (hit == kHitClearSearch) {
            ListClearSearch(r);
        } else if (hit == kHitField && ItemBarGetItemId(r->toolBar, item) == kSearchFieldId) {
            static_cast<void>(ListOpenSearchField(r, item));
        }
        return true;
    }
    if (r->tabBar && Has(r, kListTabBar)) {
        int32_t hit = ListBarHit(r->tabBar, point, item);
        if (hit != kHitNone) {
            if (hit == kHitPress && item != ItemBarGetActive(r->tabBar)) {
                int32_t id = ItemBarTrack(r->tabBar, point, item);
                if (id) {
                    ListSetActiveItem(r->tabBar, item);
                    if (h && h->clickTab) h->clickTab(r, id);
                }
            }
            if (hit != -1 || !(r->secondBar && Has(r, kListSecondBar))) return true;
        }
    }
    if (r->secondBar && Has(r, kListSecondBar)) {
        int32_t hit = ListBarHit(r->secondBar, point, item);
        if (hit != kHitNone) {
            if (hit == kHitPress || (hit >= kHitIconCell && hit < kHitIconCell + 256)) {
                int32_t id = ItemBarTrack(r->secondBar, point, item);
                if (id && h && h->clickSecondBar) h->clickSecondBar(r, id);
            } else if (hit == kHitField && h && h->clickSecondBarField) {
                h->clickSecondBarField(r, item);
            }
            return true;
        }
    }
    if (r->findBar && Has(r, kListFindBar) && Contains(ListFindBarRect(r), point)) {
        ListClickFindBar(r, point);
        return true;
    }
    return false;
}

bool ListKeyDown(ListWindowRecord* r, uint32_t ch, uint32_t modifiers) {
    if (r == nullptr || ch == 0) return false;
    CurrentModifiers = modifiers;
    if (r->openField) return ListFieldKey(r, ch);
    const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head));
    if (ListKindKey(r, ch)) return false;
    // Backspace and Delete clear the selected rows of a kind with a row clipboard.
    if (ch == 8 || ch == 127)
        return r->selection[2] >= 1 && h && h->rowClipboard && h->rowClipboard(r, 0x636C6561); // 'clea'
    if (ListScrollKeyDelta(r, ch)) return true;
    if (ch == 13 || ch == 3) return ListEditCurrentCell(r);
    if (Has(r, kListCellRanges)) return ListTypeToEdit(r, ch);
    return false;
}

// ---- Drawing ----

void ListDrawContent(ListWindowRecord* r, GfxContext* ctx, const FloatRect& region) {
    if (r == nullptr || ctx == nullptr) return;
    CurrentContextScope scope(ctx);
    bool active = r->head.window && WinIsActive(r->head.window);
    uint32_t state = active ? kDrawActive : 0;
    GfxSaveGState(ctx);
    FloatRect c = ContentBounds(r);
    GfxSetGrayFillColor(ctx, 0.93, 1);
    GfxFillRect(ctx, ToGfx(c));
    if (r->toolBar && Has(r, kListToolBar) && Meets(ListToolbarRect(r), region)) {
        WidgetDrawBarBackground(ctx, ListToolbarRect(r), state);
        ListDrawBar(r->toolBar, region);
        DrawSearchFieldText(r);
    }
    if (Has(r, kListTabBar) && r->tabBar) {
        FloatRect tabs = ListTabBarRect(r);
        WidgetDrawTabBarBackground(ctx, tabs.x, tabs.y, tabs.w, tabs.h, state);
        ListDrawBar(r->tabBar, region);
        if (Has(r, kListSecondBar) && r->secondBar) ListDrawBar(r->secondBar, region);
    } else if (Has(r, kListSecondBar) && r->secondBar) {
        WidgetDrawBarBackground(ctx, ListSecondBarRect(r), state);
        ListDrawBar(r->secondBar, region);
    }
    if (Has(r, kListSecondBar) && r->secondBar) {
        const ListKindHooks* kind = ListHooksOf(WindowRecordKind(&r->head));
        if (kind && kind->drawSecondBar) kind->drawSecondBar(r);
    }
    if (Has(r, kListFindBar) && r->findBar) {
        WidgetDrawBarBackground(ctx, ListFindBarRect(r), state);
        ListDrawBar(r->findBar, region);
        DrawFindBarTexts(r);
    }
    if (Has(r, kListTopPanel) && Meets(ListPanelRect(r), region)) {
        const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head));
        if (h && h->drawPanel) {
            GfxSaveGState(ctx);
            GfxClipToRect(ctx, ToGfx(ListPanelRect(r)));
            h->drawPanel(r, ctx);
            GfxRestoreGState(ctx);
        }
    }
    if (r->header) {
        FloatRect hr = ListHeaderRect(r);
        GfxSaveGState(ctx);
        GfxClipToRect(ctx, ToGfx(hr));
        WidgetDrawSegment(ctx, hr, state);
        ItemBarDrawItems(r->header, true, &region);
        GfxRestoreGState(ctx);
    }
    if (Has(r, kListRowNumbers)) DrawRowNumbers(r, ctx, region);
    if (Has(r, kListStatusBox)) DrawStatusBox(r, ctx);
    GfxRestoreGState(ctx);
}

void ListDrawTable(ListWindowRecord* r, GfxContext* ctx, const FloatRect& region) {
    if (r == nullptr || ctx == nullptr) return;
    CurrentContextScope scope(ctx);
    FloatRect b = TableBounds(r);
    if (!Meets(b, region)) return;
    GfxSaveGState(ctx);
    GfxClipToRect(ctx, ToGfx(b));
    GfxSetGrayFillColor(ctx, 1, 1);
    GfxFillRect(ctx, ToGfx(b));
    // The grid: a line after every visible column and under every row.
    GfxSetGrayStrokeColor(ctx, 0.86, 1);
    GfxSetLineWidth(ctx, 1);
    GfxBeginPath(ctx);
    if (r->header) {
        float left = -ListTableFrame(r).x;
        for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
            if (!ItemBarTestItemFlags(r->header, i, kItemVisible)) continue;
            float x = left + ItemBarGetItemRight(r->header, i) - 0.5f;
            if (x >= b.w) break;
            GfxMoveToPoint(ctx, x, 0);
            GfxAddLineToPoint(ctx, x, b.h);
        }
    }
    for (float y = float(r->rowHeight) - 0.5f; y < b.h; y += float(r->rowHeight)) {
        GfxMoveToPoint(ctx, 0, y);
        GfxAddLineToPoint(ctx, b.w, y);
    }
    GfxStrokePath(ctx);
    ListSetCellTextColor(nullptr);
    ListDrawRows(r, region);
    bool active = r->head.window && WinIsActive(r->head.window);
    if (r->openField && r->fieldRole == kListFieldCell) {
        // The cell editor stands on white, so that rows under an editor that grew do not show through its text.
        GfxRect f = ViewGetFrame(r->openField);
        FloatRect around{float(f.x) - 2, float(f.y) - 2, float(f.w) + 4, float(f.h) + 4};
        if (Meets(around, region)) {
            GfxSetGrayFillColor(ctx, 1, 1);
            GfxFillRect(ctx, ToGfx(around));
            if (active) WidgetDrawFocusRing(ctx, around.x, around.y, around.w, around.h, 2);
        }
    }
    if (r->selection[2] >= 1 && r->openField == nullptr) {
        FloatRect s = ListSelectionRect(r);
        GfxSetLineWidth(ctx, 2);
        if (active)
            GfxSetStrokeColor(ctx, GfxColor{0.2, 0.4, 0.8, 1});
        else
            GfxSetGrayStrokeColor(ctx, 0.4, 1);
        GfxStrokeRect(ctx, {s.x + 2, s.y + 2, s.w - 4, s.h - 4});
    }
    if (Has(r, kListFooter)) {
        FloatRect f = ListFooterRect(r);
        if (Meets(f, region)) {
            WidgetDrawBox(ctx, f, active ? kDrawActive : 0);
            ListDrawFooter(r);
        }
    }
    if (Has(r, kListCellPressed)) {
        GfxSetBlendMode(ctx, GfxBlendMode::Multiply);
        GfxSetFillColor(ctx, GfxColor{1, 1, 0, 1});
        GfxFillRect(ctx, ToGfx(r->cellRect));
    }
    GfxRestoreGState(ctx);
}

// ---- Status ----

void ListStatusText(const ListWindowRecord* r, ShortString& out) {
    uint32_t kind = WindowRecordKind(&r->head);
    int32_t count = r->rowCount;
    if (kind == kWindowPageIndex) count = r->recordCount;
    if (kind >= kWindowTerminalPlan && kind <= kWindowCabinet) count = r->statusCount;
    ItemBarFormatCountText(out, int32_t(kind), count, r->markedCount);
}

void ListMarkModified() {
    ProMarkModified();
}
