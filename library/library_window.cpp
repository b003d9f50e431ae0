// The symbol library window: record, geometry, drawing, scrolling and the user's clicks and keys.
#include "library/library_window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <new>
#include <string_view>
#include <system_error>

#include "core/current_context.h"
#include "core/data_buffer.h"
#include "core/debug.h"
#include "core/edition.h"
#include "core/library_window_hooks.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "core/system_helpers.h"
#include "core/window_info_hooks.h"
#include "core/window_layer.h"
#include "library/library_actions.h"
#include "library/library_commands.h"
#include "library/library_dialogs.h"
#include "library/library_folder.h"
#include "library/library_symbols.h"
#include "library/old_library.h"
#include "library/symbol_file.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/drawing_stream.h"
#include "render/stream_drawing.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"

// Shows the open library in a window of its own and turns clicks, keys, the wheel and pop-ups into
// changes of the shared libraryState. That state holds the chosen sector, group and symbol; the
// window's record holds geometry, scroll position and controls. Opening loads the state first and
// then builds a window over it. A change of sector or group goes through Relayout, which scrolls
// to the top and redraws; callers that want the selection in sight scroll to it afterwards. Cells
// draw from a cache of symbol files kept until the window is disposed. Scrolling is the distance
// from origin.y to grid.y, counted in whole cells.
Win* LibraryWindowRef = nullptr;

namespace {

// The library folder remembered as the user's library (PrfLibraryURL with its type).
void LibrarySetPreferred(const std::string& path) {
    LibrarySetURL(path);
}
// The library folder read into the state.
OSStatusCode LibraryLoad(LibraryState& state, const std::string& libraryPath) {
    return LibraryLoadFile(state, libraryPath);
}

// Header top, header height and status bar height add up to 37 + 17 + 15 = 69, the figure taken
// from the window's height when the grid is placed. The header begins one point above the
// toolbar's lower edge at 38, so the two bars overlap by that point.
constexpr float kBarHeight = 38.0f, kHeaderTop = 37.0f, kHeaderHeight = 17.0f, kStatusHeight = 15.0f;
constexpr float kScrollWidth = 15.0f;
// Returned by the key and sector functions for input they do not take. ContentKeyDown compares
// with kStatusOK, so this value makes it report the key as not handled.
constexpr OSStatusCode kNotHandled = -9874;
constexpr int32_t kMessageNoLibrary = 1029;
// Toolbar and list-header item ids: previous group, next group, the action pop-up; the group pop-up.
constexpr int32_t kItemPreviousGroup = 135, kItemNextGroup = 137, kItemActions = 141, kItemGroups = 150;
constexpr int32_t kCursorArrow = 0, kCursorPointingHand = 10;
// The message base of writing a file ("… could not be saved"), its code the status.
constexpr int32_t kMessageWriteBase = 1792;

// Calls out of the window into the editor. Each hook is tested before it is called, so the window
// also works while none is installed.
LibraryWindowHooks gHooks;

// The reordering drag under way: the overlay that carries the dragged cell, the pointer's offset from the cell's
// corner and the range the pointer is kept in.
struct Drag {
    // Also the mark that a drag is under way: LibraryDragPass and LibraryDragEnd do nothing while
    // it is null.
    WinOverlay* overlay = nullptr;
    WinCursor* cursor = nullptr;
    GfxPoint offset{};
    // Limits for the pointer's x, not for the cell's: they include the distance at which the cell
    // was grabbed.
    double xMin = 0, xMax = 0;
};
Drag gDrag;
constexpr float kDragThreshold = 2.0f;
constexpr double kDragPass = 0.1;      // seconds between passes while the pointer rests
constexpr double kGroupStepPass = 0.3; // seconds between group steps while a group button is held still

// One symbol as its cell shows it, kept while its file stays as it was.
struct CachedSymbol {
    // Time and size together decide whether an entry still holds; the file is read again when
    // either differs.
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    // False is kept as well: a damaged file is read once and its cell stays blank until the file's
    // time or size changes.
    bool readable = false;
    // The entry owns one reference, which SymbolFor releases when it replaces the entry and
    // LibraryPreviewCacheClear when it empties the cache. Copying the struct copies only the
    // pointer, so just one copy may be treated as the owner.
    DataBuffer* stream = nullptr;
    std::string name;
    std::string article;
};
// Keyed by the symbol file's full path. A std::map keeps its elements in place when others are
// added, so a pointer from SymbolFor stays valid until the cache is cleared. Entries of files that
// have since gone also remain until then.
std::map<std::string, CachedSymbol> gCache;

// Goes through the kind check of LibraryWindowRecordOf, so it gives null while no library window
// is open; callers have to test for that.
LibraryWindowRecord* Record() {
    return LibraryWindowRecordOf(LibraryWindowRef);
}

// Rectangles that only touch do not meet: one that ends at x = 10 and one that starts at x = 10
// give false.
bool Meets(const GfxRect& a, const GfxRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

GfxColor Gray(double g) {
    return GfxColor{g, g, g, 1.0};
}

// The file of a cell, read again only when it changed on disk since it was drawn last.
const CachedSymbol* SymbolFor(const std::string& groupPath, uint32_t id) {
    // The file name is appended directly, so groupPath has to end with its separator.
    std::string path = groupPath + std::string(ShortStringView(SymbolFileName(id)));
    std::error_code error;
    // The error_code overloads keep a missing file from throwing. The size is asked for only when
    // the time could be read, so the second call cannot clear the error of the first.
    auto time = std::filesystem::last_write_time(path, error);
    uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
    auto found = gCache.find(path);
    if (found != gCache.end() && !error && found->second.time == time && found->second.size == size)
        return &found->second;
    CachedSymbol entry;
    entry.time = time;
    entry.size = size;
    SymbolRecord record{};
    if (!error && LibraryReadSymbol(groupPath, record, id) == kStatusOK) {
        entry.readable = true;
        if (record.stream) {
            entry.stream = record.stream;
            // The buffer's reference moves from the record to the cache entry. Without the null,
            // SymbolRecordRelease below would still find the buffer in the record.
            record.stream = nullptr;
            ShortString name = StreamGetName(entry.stream);
            entry.name.assign(ShortStringView(ShortStringFrom(ShortStringView(name), 63)));
        }
        ShortString key = SymbolArticleKey(record.types);
        entry.article.assign(ShortStringView(key));
    } else {
        DebugMessage(ShortStringFrom("Show: " + path));
    }
    // Reached after a failed read too, so whatever a partly filled record holds is given back on
    // both paths.
    SymbolRecordRelease(record);
    if (found != gCache.end()) {
        // The old buffer goes before its pointer is overwritten. The entry is then replaced in
        // place, so its address in the map stays the same.
        ReleaseRef(found->second.stream);
        found->second = entry;
        return &found->second;
    }
    // The map holds a copy with the same stream pointer; the local entry ends without releasing
    // it, which leaves the map as the owner.
    return &gCache.emplace(path, entry).first->second;
}

void LibraryDrawText(const std::string& text, float x, float y, float w, bool whiteBackground) {
    // Empty text leaves its strip unpainted as well, so a symbol without an article shows the
    // cell's own background there.
    if (text.empty()) return;
    if (whiteBackground) {
        GfxSetFillColor(CurrentContext, Gray(1.0));
        GfxFillRect(CurrentContext, GfxRect{x, y, w, 11});
    }
    ItemBarDrawCFText(x, y, w, 11, text, 4, 1, 1, 1);
}

// Turns an index into the cell's frame in window coordinates, scrolling included: with 3 columns,
// index 7 lies in column 1 of row 2. The result may lie above or below the grid. Frames are 3
// points larger than the cell step, so neighbours overlap by that much. A column count of 0 is
// taken as 1 to avoid dividing by zero.
GfxRect LibrarySelectionRect(const LibraryWindowRecord* r, int32_t index) {
    int32_t columns = std::max(r->columns, 1);
    float x = float(index % columns) * kLibraryCell + float(r->origin.x);
    float y = float(index / columns) * kLibraryCell + float(r->origin.y);
    return GfxRect{x, y, kLibraryCell + 3, kLibraryCell + 3};
}

GfxRect LibraryCellRect(const LibraryWindowRecord* r, int32_t index, bool* visible) {
    GfxRect f = LibrarySelectionRect(r, index);
    GfxRect rect{f.x + 3.5, f.y + 3.5, 124, 124};
    // Visible means that the frame lies wholly within the grid's height; a row cut off at the top
    // or bottom counts as hidden. The rectangle itself is returned either way.
    if (visible) *visible = rect.y >= r->grid.y && rect.y + rect.h <= r->grid.y + r->grid.h;
    return rect;
}

void LibraryDrawSymbolCell(LibraryWindowRecord* r, const std::string& groupPath, const GfxRect& frame, int32_t index,
                           bool textBackground = true) {
    GfxContext* ctx = CurrentContext;
    // There is no range check here: the callers make sure that index is below symbolCount.
    uint32_t id = libraryState.symbols[index];
    const CachedSymbol* symbol = SymbolFor(groupPath, id);
    if (!symbol->readable) return;
    GfxRect inner{frame.x + 4, frame.y + 5, frame.w - 8, frame.h - 10};
    // Stays 0 for a symbol without a drawing and for one shown at full size; LibraryCellCode then
    // leaves the percentage out. The preview gets the inner height less 33 points, which are three
    // text lines of 11: the code above it, the article and the name below.
    int32_t scale = 0;
    if (symbol->stream)
        scale = LibraryDrawPreview(ctx, DataBytes(symbol->stream), DataLength(symbol->stream),
                                   GfxRect{inner.x, inner.y + 11, inner.w, inner.h - 33});
    // Comes after the preview because its text includes the scale that LibraryDrawPreview worked
    // out.
    LibraryDrawText(LibraryCellCode(id, scale), float(inner.x + inner.w / 2 - 40), float(inner.y), 80, textBackground);
    // The smallest edition keeps no article types: no line for the symbol's first one.
    if (EditionCurrent() != Edition::Fennik)
        LibraryDrawText(symbol->article, float(inner.x), float(inner.y + inner.h - 22), float(inner.w), textBackground);
    if (!symbol->name.empty()) {
        // The translation works on a copy, so the cache keeps the name as the file has it.
        ShortString name = ShortStringFrom(symbol->name);
        LibraryTranslateName(name, 0);
        LibraryDrawText(std::string(ShortStringView(name)), float(inner.x), float(inner.y + inner.h - 11),
                        float(inner.w), textBackground);
    }
}
// One cell of the group: the symbol's drawing, its code with the scale, its first article type and its name.
constexpr auto& LibraryDrawCell = LibraryDrawSymbolCell;

void StrokeFrame(GfxContext* ctx, const GfxRect& rect, GfxColor color, double width) {
    GfxSetStrokeColor(ctx, color);
    GfxSetLineWidth(ctx, width);
    GfxStrokeRect(ctx, rect);
}

// Only the current symbol is framed, and only while its cell is wholly in sight. The frame has the
// same rectangle as the thin grey one of LibraryDrawGrid and covers it; blue marks the active
// window, grey an inactive one.
void LibraryDrawSelection(LibraryWindowRecord* r, GfxContext* ctx, bool active) {
    if (libraryState.symbolCount < 1) return;
    bool visible = false;
    GfxRect rect = LibraryCellRect(r, libraryState.currentSymbol, &visible);
    if (!visible) return;
    StrokeFrame(ctx, rect, active ? GfxColor{0.2, 0.4, 0.8, 1.0} : Gray(0.5), 3);
}

void LibraryDrawGrid(LibraryWindowRecord* r, GfxContext* ctx, const GfxRect& dirty, bool active) {
    std::string groupPath = LibraryGroupPath(libraryState);
    GfxSaveGState(ctx);
    GfxClipToRect(ctx, r->grid);
    GfxSetFillColor(ctx, Gray(0.93));
    GfxFillRect(ctx, r->grid);
    // Without a group path the grid stays a plain grey area, with neither cells nor selection.
    if (!groupPath.empty()) {
        int32_t columns = std::max(r->columns, 1);
        // Index of the first cell in sight. With 2 columns and two rows scrolled away it is 4, and
        // the cell in row 1, column 1 below it is 4 + 2 + 1 = 7.
        int32_t first = int32_t((r->grid.y - r->origin.y) / kLibraryCell) * columns;
        for (int32_t row = 0;; ++row) {
            float top = float(r->grid.y) + float(row) * kLibraryCell;
            // Ends before the first row that would not fit whole, so no cell is drawn cut off at
            // the bottom.
            if (top > r->grid.y + r->grid.h - kLibraryCell) break;
            for (int32_t column = 0; column < columns; ++column) {
                int32_t index = first + row * columns + column;
                GfxRect frame{r->grid.x + column * kLibraryCell, top, kLibraryCell + 3, kLibraryCell + 3};
                // Skipping clean cells saves more than drawing: SymbolFor asks the disk for time
                // and size each time a cell is drawn.
                if (!Meets(frame, dirty)) continue;
                GfxSetFillColor(ctx, Gray(1.0));
                GfxFillRect(ctx, frame);
                StrokeFrame(ctx, GfxRect{frame.x + 3.5, frame.y + 3.5, 124, 124}, Gray(0.7), 1);
                // Places past the last symbol keep their empty frame, so the grid looks filled up
                // to its last whole row.
                if (index < libraryState.symbolCount) LibraryDrawSymbolCell(r, groupPath, frame, index);
            }
        }
        // Drawn after the cells, whose white fill would otherwise cover the frame.
        LibraryDrawSelection(r, ctx, active);
    }
    GfxRestoreGState(ctx);
}

void DrawTriangle(GfxContext* ctx, float cx, float cy, bool left, bool pressed) {
    GfxSetFillColor(ctx, Gray(pressed ? 0.1 : 0.35));
    GfxBeginPath(ctx);
    // Mirrors the shape about cx. For the left button with cx = 26 and cy = 20 the tip lies at x =
    // 22 and the base at x = 30, from y = 15 to 25.
    float d = left ? -1.0f : 1.0f;
    GfxMoveToPoint(ctx, cx + 4 * d, cy);
    GfxAddLineToPoint(ctx, cx - 4 * d, cy - 5);
    GfxAddLineToPoint(ctx, cx - 4 * d, cy + 5);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
}

void DrawButton(GfxContext* ctx, const GfxRect& rect, bool enabled, bool pressed = false) {
    // Pressed takes precedence over enabled, so a button that looks disabled still darkens while
    // it is held.
    GfxSetFillColor(ctx, Gray(pressed ? 0.78 : enabled ? 0.97 : 0.9));
    GfxFillRect(ctx, rect);
    StrokeFrame(ctx, GfxRect{rect.x + 0.5, rect.y + 0.5, rect.w - 1, rect.h - 1}, Gray(0.6), 1);
}

// The action button's mark: three dots and a small arrow for its menu.
void DrawDots(GfxContext* ctx, const GfxRect& rect) {
    GfxSetFillColor(ctx, Gray(0.3));
    for (int i = 0; i < 3; ++i)
        GfxFillRect(ctx, GfxRect{rect.x + 12 + i * 6, rect.y + 10, 3, 3});
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, rect.x + rect.w - 13, rect.y + 9);
    GfxAddLineToPoint(ctx, rect.x + rect.w - 5, rect.y + 9);
    GfxAddLineToPoint(ctx, rect.x + rect.w - 9, rect.y + 14);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
}

// One cell of the list header: the current group's entry (value below 1), else the group pop-up's triangle with its
// apex 4 points below (x + 8, y + 7).
void LibraryDrawHeaderCell(GfxContext* ctx, const ItemBarItem& item, bool active) {
    if (item.value < 1) {
        ShortString group;
        if (LibraryGroupName(libraryState.groups, libraryState.currentGroup, group, false) > 0)
            ItemBarDrawText(item.x, item.y, item.w, item.h, group, 10, 1, 1, active ? 1 : 0);
        return;
    }
    GfxSetFillColor(ctx, Gray((item.flags & kItemPressed) ? 0.1 : 0.3));
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, item.x + 4, item.y + 7);
    GfxAddLineToPoint(ctx, item.x + 12, item.y + 7);
    GfxAddLineToPoint(ctx, item.x + 8, item.y + 11);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
}

// Whether item n of a bar is drawn pressed.
bool BarItemPressed(const ItemBar* bar, int32_t n) {
    const ItemBarItem* item = bar ? ItemBarGetItem(bar, n) : nullptr;
    return item && (item->flags & kItemPressed);
}

// Paints the toolbar from fixed rectangles instead of the items' own frames. They repeat the
// positions given in LibraryCreateToolbar (x = 13, 38 and 80), so a button moved in one place has
// to be moved in the other, or clicks and picture part.
void DrawBars(LibraryWindowRecord* r, GfxContext* ctx, double width, double height, bool active) {
    // Toolbar: previous and next group.
    GfxSetFillColor(ctx, Gray(0.86));
    GfxFillRect(ctx, GfxRect{0, 0, width, kBarHeight});
    GfxRect previous{13, 9, 26, 22}, next{38, 9, 26, 22}, actions{80, 9, 48, 22};
    // The enabled state here is only a look. A click at the first or last group still reaches
    // TrackGroupButton, which answers with a beep.
    DrawButton(ctx, previous, libraryState.currentGroup > 0, BarItemPressed(r->toolbar, 1));
    DrawButton(ctx, next, libraryState.currentGroup < kLibraryGroups - 1, BarItemPressed(r->toolbar, 2));
    DrawTriangle(ctx, 26, 20, true, false);
    DrawTriangle(ctx, 51, 20, false, false);
    DrawButton(ctx, actions, true, BarItemPressed(r->toolbar, 3));
    DrawDots(ctx, actions);
    // List header: the group's letter and translated name, and the group pop-up.
    GfxSetFillColor(ctx, Gray(0.95));
    GfxFillRect(ctx, GfxRect{0, kHeaderTop, width, kHeaderHeight});
    StrokeFrame(ctx, GfxRect{-1, kHeaderTop + 0.5, width + 2, kHeaderHeight - 1}, Gray(0.7), 1);
    if (r->listHeader) {
        for (int32_t i = 1; i <= ItemBarCount(r->listHeader); ++i) {
            ItemBarItem item{};
            if (ItemBarCopyItem(r->listHeader, item, i) && (item.flags & kItemVisible))
                LibraryDrawHeaderCell(ctx, item, active);
        }
    } else {
        // Without a header bar the same two cells are drawn from temporary items: the one filled
        // with zeros shows the group's name, the one carrying 290 the triangle.
        float cell = float(width - 13);
        LibraryDrawHeaderCell(ctx, ItemBarItem{kItemVisible, 0, 0, 0, -1, kHeaderTop, cell, kHeaderHeight}, active);
        LibraryDrawHeaderCell(
            ctx, ItemBarItem{kItemVisible, kItemGroups, 290, 0, cell - 2, kHeaderTop, 16, kHeaderHeight}, active);
    }
    // Status bar: the symbol count.
    float y = float(height - kStatusHeight);
    GfxSetFillColor(ctx, Gray(0.92));
    GfxFillRect(ctx, GfxRect{0, y, width, kStatusHeight});
    ItemBarDrawCountText(4, y, float(width - 14 - 8), kStatusHeight, 1, libraryState.symbolCount, 0, active ? 1 : 0);
    (void)r;
}

void LibraryUpdateScrollBar(LibraryWindowRecord* r) {
    if (!r->scrollBar) return;
    // Counts in rows. The extent is grid.y + 3 points taller than its rows, and the division drops
    // that remainder; this holds as long as grid.y + 3 stays below one cell.
    int32_t all = int32_t(r->extent.height / kLibraryCell);
    int32_t visible = int32_t(r->grid.h / kLibraryCell);
    int32_t scrolled = int32_t((r->grid.y - r->origin.y) / kLibraryCell);
    // With 10 rows and 4 in sight the highest value is 6. When everything fits, the present
    // position becomes the maximum, so the value set next is still within the range.
    ScrollBarSetRange(r->scrollBar, 0, all > visible ? all - visible : scrolled, visible);
    ScrollBarSetValue(r->scrollBar, scrolled);
}

void LibraryLayoutContent(LibraryWindowRecord* r) {
    int32_t columns = std::max(r->columns, 1);
    // Rounds up so that a last, partly filled row counts: 7 symbols in 3 columns give (7 + 2) / 3
    // = 3 rows.
    int32_t rows = (libraryState.symbolCount + columns - 1) / columns;
    // Puts the scroll position back to the top. Whoever wants the selection in sight calls
    // LibraryScrollToSelection after the layout.
    r->origin = GfxPoint{r->grid.x, r->grid.y};
    r->extent = GfxSize{columns * kLibraryCell + r->grid.x + 3, rows * kLibraryCell + r->grid.y + 3};
}

void LibraryInvalidateBelowToolbar(LibraryWindowRecord* r) {
    if (!r->content) return;
    GfxRect bounds = ViewGetBounds(r->content);
    ViewInvalRect(r->content, GfxRect{0, kHeaderTop, bounds.w, std::max(bounds.h - kHeaderTop, 0.0)});
}

void Relayout(LibraryWindowRecord* r) {
    LibraryInvalidateBelowToolbar(r);
    // The group buttons look disabled at the first and the last group.
    if (r->toolbar)
        for (int32_t i = 1; i <= 2; ++i)
            ItemBarInvalidateItem(r->toolbar, ItemBarGetItem(r->toolbar, i));
    // Has to come before the scroll bar's update, which takes its range and value from the extent
    // and origin set here.
    LibraryLayoutContent(r);
    LibraryUpdateScrollBar(r);
}

// The bars and the selection frame drawn again after the window's active state changed.
void LibraryRedrawBars(LibraryWindowRecord* r) {
    if (!r->content) return;
    GfxRect bounds = ViewGetBounds(r->content);
    ViewInvalRect(r->content, GfxRect{0, 0, bounds.w, kHeaderTop + kHeaderHeight});
    ViewInvalRect(r->content, GfxRect{0, bounds.h - kStatusHeight, bounds.w, kStatusHeight});
    if (libraryState.symbolCount > 0) ViewInvalRect(r->content, LibrarySelectionRect(r, libraryState.currentSymbol));
}

void LibrarySetWindowTitle(LibraryWindowRecord* r) {
    ShortString name;
    // When no name is found the window keeps the title it had.
    if (LibrarySectorName(libraryState.sectors, libraryState.currentSector, name, true) > 0 && r->head.window)
        WinSetTitle(r->head.window, std::string(ShortStringView(name)));
}

// Sets the grid from the window's size and fits the scroll bar and both bars to it.
// LibraryWindowBind calls it first when none of these exist yet, so each is tested; the grid is
// then the only result.
void LibraryPlaceScrollBar(LibraryWindowRecord* r, double width, double height) {
    r->grid = GfxRect{0, kLibraryGridTop, std::max(width - kScrollWidth, 0.0), std::max(height - 69, 0.0)};
    if (r->scrollBar) ViewSetFrame(r->scrollBar, GfxRect{r->grid.x + r->grid.w, r->grid.y, kScrollWidth, r->grid.h});
    // The header's group entry spans the grid and two points more; the bars follow the window's width.
    if (r->listHeader) {
        // The grid is 15 points narrower than the window, so this is the window's width less 13,
        // the same width LibraryCreateListHeader starts with.
        ItemBarSetItemWidth(r->listHeader, 1, float(r->grid.w + 2));
        ItemBarLayout(r->listHeader);
    }
    if (r->toolbar) ItemBarSetWidth(r->toolbar, float(width));
}

// The toolbar: previous group, next group (its left edge one point over the first) and the action pop-up.
ItemBar* LibraryCreateToolbar(Win* window, double width) {
    ItemBar* bar = ItemBarCreate(window, 0, 0, float(width), kBarHeight, 3);
    if (!bar) return nullptr;
    constexpr uint32_t flags = kItemVisible | kItemEnabled | kItemKindIconCell;
    // The order of appending fixes the item numbers: 1 previous, 2 next, 3 actions. DrawBars,
    // Relayout and the arrow keys use these numbers directly.
    ItemBarAppendCell(bar, 13, 9, 26, 22, kItemPreviousGroup, 1, flags);
    ItemBarAppendCell(bar, 38, 9, 26, 22, kItemNextGroup, 3, flags);
    ItemBarAppendCell(bar, 80, 9, 48, 22, kItemActions, 0, flags | kItemPopup);
    return bar;
}

// The list header under the toolbar: the current group's entry as wide as the grid and two points more, then the
// group pop-up's triangle.
ItemBar* LibraryCreateListHeader(Win* window, double width) {
    ItemBar* bar = ItemBarCreate(window, -1, kHeaderTop, float(width + 2), kHeaderHeight, 2);
    if (!bar) return nullptr;
    // This cell lacks kItemEnabled, so LibraryHitBarItem passes over it and a click on the group's
    // name does nothing; only the triangle opens the pop-up.
    ItemBarAppendListCell(bar, float(width - 13), 0, 0, kItemVisible);
    ItemBarAppendListCell(bar, 16, kItemGroups, 290, kItemVisible | kItemEnabled);
    ItemBarLayout(bar);
    return bar;
}

// Steps the groups while the button is held: one step at the press, then one for each pointer move or each 0.3
// seconds the pointer rests, as long as the pointer stays over the button. At the first group (previous) or the
// highest group index (next) it beeps and stops; past the library's last group the first follows.
void TrackGroupButton(LibraryWindowRecord* r, float x, float y, int32_t number, int32_t delta) {
    ItemBarItem* item = r->toolbar ? ItemBarGetItem(r->toolbar, number) : nullptr;
    if (!item || !r->content) return;
    FloatRect frame{};
    ItemBarGetItemFrame(r->toolbar, item, frame);
    GfxPoint where{x, y};
    bool pressed = false;
    auto show = [&](bool on) {
        pressed = on;
        // Keeps the item's low 16 bits and replaces what lies above them, where the pressed mark
        // is held.
        item->flags = (item->flags & 0xFFFF) | (on ? kItemPressed : 0);
        ItemBarInvalRect(r->toolbar, frame);
        SetProgramCursor(on ? kCursorPointingHand : kCursorArrow);
    };
    for (;;) {
        bool inside = ItemBarHitItemRect(item, frame, FloatPoint{float(where.x), float(where.y)});
        // Redraws and changes the cursor only when the pointer crosses the button's edge, not on
        // every pass.
        if (inside != pressed) show(inside);
        // Tested before the step, so currentGroup + delta stays between 0 and kLibraryGroups - 1.
        // When a step reaches the end and the button is still held, the next pass beeps and leaves
        // the loop.
        bool atLimit = delta < 0 ? libraryState.currentGroup < 1 : libraryState.currentGroup > kLibraryGroups - 2;
        if (atLimit) {
            WinBeep();
            break;
        }
        if (pressed) LibraryShowGroup(libraryState.currentGroup + delta);
        if (WinTrackMouse(r->content, &where, kGroupStepPass) == WinTrackMouseUp) break;
    }
    // Both ways out of the loop come here, so the button does not stay drawn as pressed.
    item->flags &= 0xFFFF;
    ItemBarInvalRect(r->toolbar, frame);
}

void LibraryTrackPreviousGroup(LibraryWindowRecord* r, float x, float y, int32_t number) {
    TrackGroupButton(r, x, y, number, -1);
}

void LibraryTrackNextGroup(LibraryWindowRecord* r, float x, float y, int32_t number) {
    TrackGroupButton(r, x, y, number, 1);
}

// The action pop-up with its state, 1 point left of its button and 5 below it; the chosen item is carried out.
void LibraryPopUpActionMenu(LibraryWindowRecord* r, const FloatRect& frame) {
    Menu* menu = LibraryActionMenu();
    if (!menu) return;
    // The index is read while the menu still exists, and the menu is released before the action
    // runs. Dismissing the menu gives 0, which starts no action.
    int chosen =
        MenuPopUp(menu, r->content, GfxPoint{frame.x - 1, frame.y + frame.h + 5}) ? MenuGetChosenIndex(menu) : 0;
    MenuRelease(menu);
    if (chosen > 0) LibraryDoAction(chosen);
}

// The action button shown pressed while its pop-up is open.
void LibraryClickActionButton(LibraryWindowRecord* r, int32_t number) {
    // Preset to the button's place as DrawBars paints it, so the pop-up has a position even when
    // no item gets pressed.
    FloatRect frame{80, 9, 48, 22};
    ItemBarItem* item = r->toolbar ? ItemBarPressItem(r->toolbar, number, frame) : nullptr;
    LibraryPopUpActionMenu(r, frame);
    if (item) ItemBarReleaseItem(r->toolbar, item, frame);
}

// The group pop-up 1 point right of its triangle and 4 below it; the chosen group is shown.
void LibraryPopUpGroupMenu(LibraryWindowRecord* r, const FloatRect& frame) {
    Menu* menu = LibGroupMenu(290, 0);
    if (!menu) return;
    int chosen =
        MenuPopUp(menu, r->content, GfxPoint{frame.x + 1, frame.y + frame.h + 4}) ? MenuGetChosenIndex(menu) : 0;
    MenuRelease(menu);
    LibraryChooseGroup(chosen);
}

// The list header's triangle shown pressed while the group pop-up is open.
void LibraryClickGroupButton(LibraryWindowRecord* r, int32_t number) {
    FloatRect frame{};
    ItemBarItem* item = ItemBarPressItem(r->listHeader, number, frame);
    if (!item) return;
    LibraryPopUpGroupMenu(r, frame);
    ItemBarReleaseItem(r->listHeader, item, frame);
}

void ScrollAction(int part) {
    LibraryWindowRecord* r = Record();
    if (!r) return;
    int32_t scrolled = int32_t((r->grid.y - r->origin.y) / kLibraryCell);
    // A page is one row less than the grid shows, so one row stays in sight as a guide: 4 visible
    // rows move by 3. At least one row is moved, or a grid of a single row could not be paged.
    int32_t page = std::max(int32_t(r->grid.h / kLibraryCell - 1), 1);
    switch (part) {
    case ScrollPartStepBack:
        LibraryScrollRows(-1);
        break;
    case ScrollPartStepForward:
        LibraryScrollRows(1);
        break;
    case ScrollPartPageBack:
        LibraryScrollRows(-page);
        break;
    case ScrollPartPageForward:
        LibraryScrollRows(page);
        break;
    default:
        // For the other parts the bar already has its new value, and the difference to the present
        // row becomes a relative move: value 5 with 2 rows scrolled moves by 3.
        LibraryScrollRows(ScrollBarGetValue(r->scrollBar) - scrolled);
        break;
    }
}

// The bars: the group steps, the action pop-up and the group pop-up.
void LibraryClickBars(LibraryWindowRecord* r, float x, float y) {
    int32_t number = 0;
    switch (LibraryHitBarItem(r->toolbar, x, y, number)) {
    case kItemActions:
        LibraryClickActionButton(r, number);
        return;
    case kItemNextGroup:
        LibraryTrackNextGroup(r, x, y, number);
        return;
    case kItemPreviousGroup:
        LibraryTrackPreviousGroup(r, x, y, number);
        return;
    default:
        break;
    }
    if (LibraryHitBarItem(r->listHeader, x, y, number) == kItemGroups) LibraryClickGroupButton(r, number);
}

// A zero-filled record of one column and one row; none when the memory cannot be had.
LibraryWindowRecord* LibraryCreateReferenz() {
    auto* r = new (std::nothrow) LibraryWindowRecord{};
    if (!r) return nullptr;
    r->head.kindWord = kWindowLibrary;
    r->columns = r->rows = 1;
    return r;
}

void LibraryDisposeRecord(LibraryWindowRecord* r) {
    if (!r) return;
    if (r->print) GraphicPrintDispose(r->print);
    ItemBarDispose(r->toolbar);
    ItemBarDispose(r->listHeader);
    delete r;
}

bool ContentMouseDown(Win* window, const WinMouseEvent& event) {
    // The first click into an inactive window acts at once, with the cursor first set for where it lands.
    if (!WinIsActive(window)) LibraryMouseMoved(window, float(event.where.x), float(event.where.y));
    LibraryClick(window, float(event.where.x), float(event.where.y), event.clickCount);
    return true;
}

bool ContentKeyDown(Win* window, const WinKeyEvent& event) {
    // Command keys end in this branch, handled or not. They do not reach LibraryKeyDown, where the
    // same letter without Command would switch the group.
    if (event.modifiers & WinModCommand) {
        if (LibraryCommandKey(window, event.character) == kStatusOK) return true;
        if ((event.modifiers & WinModOption) && LibraryKeySector(event.keyCode, event.modifiers) == kStatusOK)
            return true;
        return false;
    }
    return LibraryKeyDown(window, event.character) == kStatusOK;
}

void Resized(Win* window, double width, double height) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    if (!r) return;
    // The window's size steps keep it at whole cells; the layout follows the size it has.
    int32_t columns = 1, rows = 1;
    LibraryWindowSnapSize(GfxSize{width, height}, columns, rows);
    // Set before Relayout, which divides the symbols into rows by this column count.
    r->columns = columns;
    r->rows = rows;
    LibraryPlaceScrollBar(r, width, height);
    Relayout(r);
    // Relayout has scrolled to the top, so the selected cell is brought back into view last.
    LibraryScrollToSelection(libraryState.currentSymbol);
}

void LibraryCreateScrollBar(LibraryWindowRecord* r) {
    r->scrollBar = ScrollBarCreate(r->content, GfxRect{r->grid.x + r->grid.w, r->grid.y, kScrollWidth, r->grid.h}, true,
                                   ScrollAction);
    // Passes the size that yields the present grid again, adding the 15 and 69 points that
    // LibraryPlaceScrollBar subtracts. The bars exist by now, so this call also sets their widths.
    LibraryPlaceScrollBar(r, r->grid.w + kScrollWidth, r->grid.h + 69);
    LibraryUpdateScrollBar(r);
}

// The record bound to its window: window and content view into the record, the record as the window's own, the
// grid from the content size, the content laid out, the two bars and the scroll bar.
void LibraryWindowBind(Win* window, LibraryWindowRecord* r, const GfxRect& bounds) {
    r->head.window = window;
    // LibraryWindowRecordOf finds the record through this binding. Both handler installers look it
    // up that way, so the window has to be bound before they run.
    WindowSetRecord(window, &r->head);
    r->content = WinGetContentView(window);
    // Comes first because the content's layout and the scroll bar's frame are taken from the grid
    // it sets.
    LibraryPlaceScrollBar(r, bounds.w, bounds.h);
    LibraryLayoutContent(r);
    r->toolbar = LibraryCreateToolbar(window, bounds.w);
    r->listHeader = LibraryCreateListHeader(window, bounds.w);
    LibraryCreateScrollBar(r);
}

// The content view's drawing, clicks, keys, wheel and pointer moves.
void LibraryInstallViewHandler(Win* window) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    ViewHandlers view;
    // This handler holds the record itself, while the others hold the window and look the record
    // up at each call. The record therefore has to live as long as the view draws.
    view.draw = [r](GfxContext* ctx, const GfxRect& dirty) { LibraryDraw(r, ctx, dirty); };
    view.mouseDown = [window](const WinMouseEvent& e) { return ContentMouseDown(window, e); };
    view.keyDown = [window](const WinKeyEvent& e) { return ContentKeyDown(window, e); };
    view.wheel = [window](const WinWheelEvent& e) {
        // Only the wheel's direction counts: a dy of 12 becomes -1, which LibraryWheel takes as
        // the next symbol, and a dy of 0 does nothing.
        LibraryWheel(window, float(e.where.x), float(e.where.y), e.dy > 0 ? -1 : e.dy < 0 ? 1 : 0);
        return true;
    };
    view.mouseMoved = [window](const WinMouseEvent& e) {
        LibraryMouseMoved(window, float(e.where.x), float(e.where.y));
        return true;
    };
    // A pointing hand left over a button does not follow the pointer into other windows.
    view.mouseExited = [] { SetProgramCursor(kCursorArrow); };
    ViewSetHandlers(r->content, view);
    ViewSetAcceptsFocus(r->content, true);
}

// The window's keys, resizing, activation and disposal.
void LibraryInstallWindowHandler(Win* window) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    WinHandlers handlers;
    handlers.keyDown = [window](const WinKeyEvent& e) { return ContentKeyDown(window, e); };
    handlers.resized = [window](double w, double h) { Resized(window, w, h); };
    handlers.activated = [r](bool) { LibraryRedrawBars(r); };
    handlers.disposed = [window] {
        LibraryWindowRecord* record = LibraryWindowRecordOf(window);
        // The record is detached before it is freed, so a later lookup through the window gives
        // null and not a pointer to freed memory.
        WindowSetRecord(window, nullptr);
        if (LibraryWindowRef == window) LibraryWindowRef = nullptr;
        LibraryDisposeRecord(record);
        // The cells' symbols are kept for this window's redraws only.
        if (!LibraryWindowRef) LibraryPreviewCacheClear();
    };
    WinSetHandlers(window, handlers);
}

// What the diagnostics viewer shows of the library window: the current sector, group and symbol and their counts.
bool LibraryWindowInfoOf(Win* window, LibraryWindowInfo& out) {
    if (LibraryWindowRecordOf(window) == nullptr) return false;
    // Filled by position, so the order has to follow the members of LibraryWindowInfo.
    out = {libraryState.currentSector, libraryState.sectorCount,   libraryState.currentGroup,
           libraryState.groupCount,    libraryState.currentSymbol, libraryState.symbolCount};
    return true;
}

Win* LibraryWindowCreate(const std::string& path) {
    LibraryWindowSetInfoReader(LibraryWindowInfoOf);
    LibraryWindowRecord* r = LibraryCreateReferenz();
    if (!r) {
        DebugMessage(ShortStringFrom("LibraryOpenFile: LibraryCreateReferenz"));
        return nullptr;
    }
    // Also writes the columns and rows that fit into the record, from which the later layout
    // counts.
    GfxRect bounds = LibraryWindowPreferredBounds(WinScreenAvailableBounds(), prf.PrfLibOption, r->columns, r->rows);
    WinOptions options;
    options.content = bounds;
    options.title = "Library";
    // A column of cells is narrower than the menu bar; the menus stay with the document windows.
    options.menuBar = false;
    Win* window = WinCreate(options);
    if (!window) {
        LibraryDisposeRecord(r);
        return nullptr;
    }
    // Smallest size, base size and step. The base width of 18 is the 15 points of the scroll bar
    // plus the 3 by which a frame exceeds its cell; the base height of 72 is the bars' 69 plus the
    // same 3.
    WinSetSizeSteps(window, GfxSize{kLibraryCell + 18, kLibraryCell + 72}, GfxSize{18, 72},
                    GfxSize{kLibraryCell, kLibraryCell});
    WindowSetTag(window, WindowTagForKind(kWindowLibrary));
    LibraryWindowBind(window, r, bounds);
    LibraryInstallWindowHandler(window);
    LibraryInstallViewHandler(window);
    Relayout(r);
    LibrarySetWindowTitle(r);
    WindowSetProxyURL(window, path);
    return window;
}

} // namespace

LibraryWindowRecord* LibraryWindowRecordOf(Win* window) {
    WindowRecord* head = window ? WindowGetRecord(window) : nullptr;
    if (WindowRecordKind(head) != kWindowLibrary) return nullptr;
    // The window keeps a pointer to head, so this cast needs head to stay the first member of
    // LibraryWindowRecord. The kind test above keeps other windows' records out.
    return reinterpret_cast<LibraryWindowRecord*>(head);
}

LibraryWindowHooks LibraryWindowHooksInstall(const LibraryWindowHooks& hooks) {
    // The hooks in place are handed back, so a caller can install its own for a while and restore
    // these afterwards.
    LibraryWindowHooks previous = gHooks;
    gHooks = hooks;
    return previous;
}

// ---- Geometry

GfxRect LibraryWindowPreferredBounds(const GfxRect& available, uint32_t option, int32_t& columns, int32_t& rows) {
    GfxRect screen{available.x + 6, available.y + 22, available.w - 12, available.h - 22};
    // At least 1 even on a narrow screen: std::clamp below needs an upper limit no smaller than
    // its lower one.
    int32_t fit = std::max(int32_t((screen.w - 18) / kLibraryCell), 1);
    // The low four bits of the option are the wanted columns and 0x100 puts the window at the
    // right edge: 0x103 asks for 3 columns on the right. A count of 0 becomes 1, and more than the
    // screen holds is cut to what fits.
    columns = std::clamp(int32_t(option & 15), 1, fit);
    rows = std::max(int32_t((screen.h - 72) / kLibraryCell), 1);
    double width = columns * kLibraryCell + 18, height = rows * kLibraryCell + 72;
    double left = (option & 0x100) ? screen.x + screen.w - width : screen.x;
    return GfxRect{left, screen.y, width, height};
}

GfxSize LibraryWindowSnapSize(GfxSize size, int32_t& columns, int32_t& rows) {
    // Subtracts 14 where the returned size adds 18, so a window up to 4 points short of a whole
    // cell still counts that cell. Neither count falls below 1.
    rows = std::max(int32_t((size.height - 14 - kLibraryGridTop) / kLibraryCell), 1);
    columns = std::max(int32_t((size.width - 14) / kLibraryCell), 1);
    return GfxSize{columns * kLibraryCell + 18, rows * kLibraryCell + kLibraryGridTop + 18};
}

int32_t LibraryIndexAt(const LibraryWindowRecord* r, float x, float y) {
    // Points outside the grid hit nothing. Without this test the truncating divisions below would
    // turn a point slightly above or left of the origin into row or column 0.
    if (!r || x < r->grid.x || y < r->grid.y || x >= r->grid.x + r->grid.w || y >= r->grid.y + r->grid.h) return -1;
    int32_t column = int32_t((x - r->origin.x) / kLibraryCell);
    // The grid is a few points wider than its columns; a point in that strip would otherwise count
    // as the first cell of the next row.
    if (column >= std::max(r->columns, 1)) return -1;
    int32_t index = column + int32_t((y - r->origin.y) / kLibraryCell) * std::max(r->columns, 1);
    return index < libraryState.symbolCount ? index : -1;
}

int32_t LibraryDropIndex(const LibraryWindowRecord* r, float x, float y) {
    int32_t columns = std::max(r->columns, 1);
    // Unlike LibraryIndexAt, this pulls a point outside to the nearest cell. The 1 point
    // subtracted keeps it within the last column; at the exact right edge the division would
    // already give the next row.
    float cx = std::clamp(x, float(r->grid.x), float(r->grid.x + columns * kLibraryCell - 1));
    float cy = std::clamp(y, float(r->grid.y), float(r->grid.y + r->grid.h - 1));
    int32_t index = int32_t((cx - r->origin.x) / kLibraryCell) + int32_t((cy - r->origin.y) / kLibraryCell) * columns;
    // A drop on an empty place behind the symbols means the last position. Without symbols the
    // result is 0.
    return std::clamp(index, 0, std::max(libraryState.symbolCount - 1, 0));
}

// ---- Opening and closing

// The window over the loaded library, remembered as the library window and shown.
void LibraryShowWindow(const std::string& path) {
    Win* window = LibraryWindowCreate(path);
    // Becomes null when the window could not be created; the library stays loaded all the same.
    LibraryWindowRef = window;
    if (window) WinShow(window);
}

OSStatusCode LibraryOpenFile(const std::string& path) {
    // The state is emptied before the load, so after a failure the former library is no longer
    // there. Callers that want it back have to load it again, as FileOpenLibraryFolder does.
    LibraryStateInit(libraryState);
    OSStatusCode status = LibraryLoad(libraryState, path);
    if (status != kStatusOK) {
        DebugMessage(ShortStringFrom("LibraryOpenFile: LibraryLoadFile"));
        libraryOpen = false;
        return status;
    }
    libraryOpen = true;
    LibraryShowWindow(path);
    return kStatusOK;
}

void LibraryWindowOpenAtStart() {
    if (LibraryWindowRef) return;
    // The library data are loaded at start-up; the window shows them.
    if (!libraryOpen) static_cast<void>(LibraryOpenAtStart());
    if (!libraryOpen) {
        ShortString name = LibraryDefaultName();
        AlertMessageBeep(kMessageNoLibrary, nullptr, &name);
        return;
    }
    LibraryShowWindow(LibraryGetPath());
}

void LibraryDisposeWindow(Win* window) {
    if (!LibraryWindowRef || !window) return;
    LibraryDragCancel(); // its overlay goes with the window
    // The window's disposal frees its record.
    WinDispose(window);
}

void LibraryCloseWindow() {
    LibraryDragCancel();
    if (Win* window = LibraryWindowRef) {
        LibraryDisposeWindow(window);
        LibraryWindowRef = nullptr;
    }
}

void LibraryOpenURL(const std::string& path) {
    // A library already on show is left alone, which keeps its group, selection and scroll
    // position; replacing it would load everything anew.
    if (LibraryWindowRef && WindowIsShowingURL(LibraryWindowRef, path)) return;
    LibraryReplaceURL(path);
}

void LibraryReplaceURL(const std::string& path) {
    LibraryCloseWindow();
    // Read before the steps below can set another path, since it is the way back when opening
    // fails.
    std::string previous = LibraryGetPath();
    std::error_code ec;
    // An error also gives false, so a path that does not exist takes the conversion branch too.
    if (!std::filesystem::is_directory(path, ec)) {
        // Anything but a library folder is taken for a library of the older program generation: converted into a
        // library folder under its name (the file itself is kept under "*" and its name) and shown. The conversion
        // tells the user itself what went wrong.
        if (LibraryOpenResourceLibrary(path) != kStatusOK && !libraryOpen) {
            if (!previous.empty()) {
                LibrarySetURL(previous);
                static_cast<void>(LibraryOpenFile(previous));
            }
            return;
        }
        Win* window = LibraryWindowCreate(LibraryGetPath());
        LibraryWindowRef = window;
        if (window) WinShow(window);
        return;
    }
    FileOpenLibraryFolder(path);
}

void FileOpenLibraryFolder(const std::string& path) {
    // Has to be read before LibrarySetPreferred replaces the remembered path.
    std::string previous = LibraryGetPath();
    LibrarySetPreferred(path);
    if (LibraryOpenFile(path) != kStatusOK) {
        AlertFileError(path, kMessageOpenError, kStatusCannotOpen);
        // Restores the remembered path first and then the library itself, because the failed
        // attempt has already emptied the state. If this second load fails as well, no further
        // alert is shown.
        if (!previous.empty()) {
            LibrarySetPreferred(previous);
            static_cast<void>(LibraryOpenFile(previous));
        }
    }
}

double LibraryWindowWidth(Win* window) {
    GfxRect bounds = WinGetContentBounds(window);
    return bounds.w > 0 ? bounds.w : 154.0;
}

void LibraryWindowApplyLayout() {
    LibraryWindowRecord* r = Record();
    if (!r) return;
    // Reads the preference afresh and overwrites the record's columns and rows, so the placement
    // and layout below already count with the new values.
    GfxRect bounds = LibraryWindowPreferredBounds(WinScreenAvailableBounds(), prf.PrfLibOption, r->columns, r->rows);
    WinSetContentBounds(r->head.window, bounds);
    LibraryPlaceScrollBar(r, bounds.w, bounds.h);
    Relayout(r);
}

// ---- Showing

OSStatusCode LibraryShowSector(int32_t index) {
    if (LibrarySelectSector(libraryState, index) != kStatusOK) return kNotHandled;
    // A newly chosen sector starts at its first group. The state changes even when no window is
    // open; only the layout and the title need the record.
    if (LibrarySelectGroup(libraryState, 0) != kStatusOK) return kNotHandled;
    if (LibraryWindowRecord* r = Record()) {
        Relayout(r);
        LibrarySetWindowTitle(r);
    }
    return kStatusOK;
}

OSStatusCode LibraryShowSectorOfWindow(Win* window, int32_t index) {
    // Choosing the sector already on show counts as not handled and keeps group and scroll
    // position as they are.
    if (!LibraryWindowRecordOf(window) || index == libraryState.currentSector) return kNotHandled;
    return LibraryShowSector(index);
}

void LibraryShowGroup(int32_t index) {
    // Choosing the present group again must not run Relayout, which would scroll back to the top.
    if (index == libraryState.currentGroup) return;
    if (LibrarySelectGroup(libraryState, index) != kStatusOK) return;
    if (LibraryWindowRecord* r = Record()) Relayout(r);
}

bool LibraryShowSymbol(Win* window, uint32_t id) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    if (!r) return false;
    int32_t sector = LibraryFindSector(libraryState, id);
    // The sector has to be selected before the group, which is looked up within it; the || chain
    // keeps that order and stops at the first failure.
    if (sector < 0 || LibrarySelectSector(libraryState, sector) != kStatusOK ||
        LibrarySelectGroup(libraryState, SymbolGroupIndex(id)) != kStatusOK) {
        WinBeep();
        return false;
    }
    LibrarySelectSymbolId(libraryState, id);
    LibrarySetWindowTitle(r);
    Relayout(r);
    // Has to follow Relayout, which has put the scroll position at the top.
    LibraryScrollToSelection(libraryState.currentSymbol);
    return true;
}

bool LibraryRevealSymbol(uint32_t id) {
    if (!LibraryWindowRef) {
        WinBeep();
        return false;
    }
    WinSelect(LibraryWindowRef);
    return LibraryShowSymbol(LibraryWindowRef, id);
}

// The current symbol's frame back to the plain cell frame.
void LibraryEraseSelection(LibraryWindowRecord* r) {
    if (r && r->content) ViewInvalRect(r->content, LibrarySelectionRect(r, libraryState.currentSymbol));
}

void LibrarySetSelection(int32_t index) {
    if (index < 0 || index >= libraryState.symbolCount) return;
    LibraryWindowRecord* r = Record();
    // Marks the old cell for redrawing, so it has to run while currentSymbol still holds the old
    // index.
    LibraryEraseSelection(r);
    if (r && r->content) ViewInvalRect(r->content, LibrarySelectionRect(r, index));
    libraryState.currentSymbol = index;
}

void LibraryScrollRows(int32_t rows) {
    LibraryWindowRecord* r = Record();
    if (!r || rows == 0) return;
    int32_t all = int32_t(r->extent.height / kLibraryCell);
    int32_t visible = int32_t(r->grid.h / kLibraryCell);
    int32_t scrolled = int32_t((r->grid.y - r->origin.y) / kLibraryCell);
    // Keeps the position between the first row and the last full page. With 10 rows, 4 in sight
    // and 5 scrolled away, a move by 3 stops at 6.
    int32_t target = std::clamp(scrolled + rows, 0, std::max(all - visible, 0));
    if (target == scrolled) return;
    // The origin moves against the scrolling: going one row down, from 5 to 6, gives dy = -1 cell
    // and shifts the content up.
    LibraryScrollBy(r, double(scrolled - target) * kLibraryCell);
    LibraryUpdateScrollBar(r);
}

// Shifts only the origin and asks for a redraw; it neither checks limits nor updates the scroll
// bar, which LibraryScrollRows does. dy has to be a whole number of cells, because the row at the
// top is worked out by truncating division.
void LibraryScrollBy(LibraryWindowRecord* r, double dy) {
    if (!r || dy == 0) return;
    r->origin.y += dy;
    if (r->content) ViewInvalRect(r->content, r->grid);
}

void LibraryScrollToSelection(int32_t index) {
    LibraryWindowRecord* r = Record();
    if (!r || index < 0) return;
    int32_t columns = std::max(r->columns, 1);
    int32_t row = index / columns;
    int32_t top = int32_t((r->grid.y - r->origin.y) / kLibraryCell);
    int32_t visible = std::max(int32_t(r->grid.h / kLibraryCell), 1);
    // Scrolls no further than needed. With rows 2 to 5 in sight, row 7 moves by 7 - 6 + 1 = 2 and
    // becomes the last one shown, while row 1 moves by -1 and becomes the first. A row already in
    // sight moves nothing.
    if (row >= top + visible)
        LibraryScrollRows(row - (top + visible) + 1);
    else if (row < top)
        LibraryScrollRows(row - top);
}

// ---- Interaction

void LibraryClick(Win* window, float x, float y, int32_t clickCount) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    if (!r) return;
    if (y < kHeaderTop + kHeaderHeight) {
        LibraryClickBars(r, x, y);
        return;
    }
    int32_t index = LibraryIndexAt(r, x, y);
    // A click on an empty cell or the status bar leaves the selection as it is.
    if (index < 0) return;
    if (index != libraryState.currentSymbol) LibrarySetSelection(index);
    // Returns before the drag test, so the second click of a double click cannot start a
    // reordering.
    if (clickCount >= 2) {
        static_cast<void>(LibraryModifySymbol());
        return;
    }
    // The press becomes a reordering drag once the pointer moves more than two points before the release.
    if (r->content && WindowDragThreshold(window, x, y, kDragThreshold) != 0) LibraryDragSymbol(window, x, y);
    // Reached after a simple click on a symbol and after a finished drag alike; clicks on the
    // bars, on empty places and double clicks have returned before.
    if (gHooks.selectTool) gHooks.selectTool(2);
}

// ---- Reordering drag

bool LibraryDragBegin(LibraryWindowRecord* r, float x, float y) {
    // The drag carries the current symbol, not the one under the point; LibraryClick has selected
    // the clicked cell before it starts a drag.
    int32_t current = libraryState.currentSymbol;
    if (!r || !r->head.window || current < 0 || current >= libraryState.symbolCount) return false;
    LibraryDragCancel();
    GfxRect cell = LibrarySelectionRect(r, current);
    gDrag.overlay = OverlayCreate(r->head.window, cell.x, cell.y, cell.w, cell.h, 0.8);
    // Tested before the cursor is created, so a failed start leaves gDrag as empty as
    // LibraryDragCancel made it.
    if (!gDrag.overlay) return false;
    gDrag.cursor = WinCursorCreate(WinCursorKind::ClosedHand);
    WinSetCursor(gDrag.cursor);
    gDrag.offset = GfxPoint{cell.x - x, cell.y - y};
    // The pointer stays where the cell it carries stays within the grid's columns.
    int32_t columns = std::max(r->columns, 1);
    // A cell grabbed 30 points from its left edge gives xMin = grid.x + 30, whichever column it
    // came from. xMax lies columns - 1 cells further right, so with one column the pointer's x is
    // fixed.
    gDrag.xMin = r->grid.x + (x - cell.x);
    gDrag.xMax = gDrag.xMin + double(columns - 1) * kLibraryCell;
    if (GfxContext* ctx = OverlayBeginDraw(gDrag.overlay)) {
        LibraryDrawDragImage(ctx, current);
        OverlayEndDraw(gDrag.overlay, ctx);
    }
    return true;
}

// Moves the overlay to the corrected pointer and returns that point, not the one given; the drop
// has to use it to land where the overlay is seen.
GfxPoint LibraryDragPass(LibraryWindowRecord* r, GfxPoint where) {
    if (!r || !gDrag.overlay) return where;
    GfxPoint p = LibraryConstrainDrag(r, where);
    OverlayMoveTo(gDrag.overlay, p.x + gDrag.offset.x, p.y + gDrag.offset.y);
    return p;
}

GfxPoint LibraryConstrainDrag(LibraryWindowRecord* r, GfxPoint where) {
    GfxPoint p{std::clamp(where.x, gDrag.xMin, std::max(gDrag.xMin, gDrag.xMax)), where.y};
    int32_t all = int32_t(r->extent.height / kLibraryCell);
    int32_t visible = int32_t(r->grid.h / kLibraryCell);
    int32_t scrolled = int32_t((r->grid.y - r->origin.y) / kLibraryCell);
    if (p.y < r->grid.y) {
        // One row for each call. LibraryDragSymbol calls again every 0.1 seconds while the pointer
        // rests, so holding it beyond the grid keeps scrolling until the first or last row is
        // reached.
        if (scrolled > 0) LibraryScrollRows(-1);
        p.y = r->grid.y;
    } else if (p.y > r->grid.y + r->grid.h) {
        if (scrolled + visible < all) LibraryScrollRows(1);
        // The last row shown whole: the grid's few points below it belong to the row out of sight.
        p.y = r->grid.y + std::max(visible, 1) * kLibraryCell - 1;
    }
    return p;
}

void LibraryDragEnd(LibraryWindowRecord* r, GfxPoint where) {
    if (!r || !gDrag.overlay) return;
    // Overlay and cursor go before the drop, because LibraryDropAt can end in an alert when the
    // new order cannot be written.
    LibraryDragCancel();
    LibraryDropAt(r, where);
}

void LibraryDropAt(LibraryWindowRecord* r, GfxPoint where) {
    int32_t target = LibraryDropIndex(r, float(where.x), float(where.y));
    // A symbol dropped on its own place changes nothing and writes no file.
    if (target != libraryState.currentSymbol) LibraryMoveSymbol(libraryState.currentSymbol, target);
}

void LibraryDragCancel() {
    if (gDrag.overlay) OverlayClose(gDrag.overlay);
    if (gDrag.cursor) {
        // The cursor is taken out of use before its object is released.
        WinSetCursor(nullptr);
        WinCursorRelease(gDrag.cursor);
    }
    gDrag = Drag{};
}

WinOverlay* LibraryDragOverlay() {
    return gDrag.overlay;
}

void LibraryDragSymbol(Win* window, float x, float y) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    if (!r || !r->content || !LibraryDragBegin(r, x, y)) return;
    // The pointer as the user holds it; each pass works on it, also when it rests past the grid's top or bottom
    // and only the time-out ends the wait.
    GfxPoint pointer{x, y};
    LibraryDragPass(r, pointer);
    for (;;) {
        // A copy is handed to the tracking, and pointer takes it over only on a real event. It is
        // also kept unconstrained: fed back from LibraryDragPass it would lie inside the grid, and
        // scrolling would stop after one row.
        GfxPoint p = pointer;
        WinTrackResult result = WinTrackMouse(r->content, &p, kDragPass);
        if (result != WinTrackTimedOut) pointer = p;
        if (result == WinTrackMouseUp) break;
        LibraryDragPass(r, pointer);
    }
    LibraryDragEnd(r, LibraryDragPass(r, pointer));
}

OSStatusCode LibraryKeyDown(Win* window, uint32_t character) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    if (!r) return kNotHandled;
    // The arrow keys step through the groups as the toolbar's arrow buttons do, and show that button pressed.
    auto step = [r](int32_t item, int32_t group) {
        ItemBarFlashItem(r->toolbar, item, kItemPressed);
        LibraryShowGroup(group);
        ItemBarFlashItem(r->toolbar, item, 0);
    };
    // 28 and 29 step through the groups, 30 and 31 through the symbols. They count as handled even
    // at either end, where nothing moves.
    switch (character) {
    case 28:
        if (libraryState.currentGroup >= 1) step(1, libraryState.currentGroup - 1);
        return kStatusOK;
    case 29:
        if (libraryState.currentGroup < kLibraryGroups - 1) step(2, libraryState.currentGroup + 1);
        return kStatusOK;
    case 30:
        LibraryPreviousSymbol();
        return kStatusOK;
    case 31:
        LibraryNextSymbol();
        return kStatusOK;
    default:
        break;
    }
    // Letters choose groups 0 to 25 in either case: 'c' (99) becomes 'C' (67) and shows group 2.
    if (character >= 'a' && character <= 'z') character -= 32;
    if (character >= 'A' && character <= 'Z') {
        LibraryShowGroup(int32_t(character - 'A'));
        return kStatusOK;
    }
    if (character >= '1' && character <= '6') {
        // The digits go on after the letters: '1' is group 26, '3' is 28 and '6' is 31.
        LibraryShowGroup(int32_t(character - '1') + 26);
        return kStatusOK;
    }
    return kNotHandled;
}

OSStatusCode LibraryCommandKey(Win* window, uint32_t character) {
    // 8 is the backspace character. The key counts as handled whatever LibraryDeleteSymbol
    // returns.
    if (!LibraryWindowRecordOf(window) || character != 8) return kNotHandled;
    static_cast<void>(LibraryDeleteSymbol(true));
    return kStatusOK;
}

int32_t LibraryHitBarItem(const ItemBar* bar, float x, float y, int32_t& number) {
    number = 0;
    FloatPoint p{x, y};
    if (!bar || !ItemBarToLocal(bar, p)) return 0;
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        const ItemBarItem* item = ItemBarGetItem(bar, i);
        // Both flags have to be set. The first match in the bar's order wins, which settles the
        // one point where the two group buttons overlap.
        if ((item->flags & (kItemVisible | kItemEnabled)) != (kItemVisible | kItemEnabled) || !ItemBarHitItem(item, p))
            continue;
        number = i;
        return item->id;
    }
    return 0;
}

void LibraryMouseMoved(Win* window, float x, float y) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    bool overItem = false;
    bool inGrid = r && x >= r->grid.x && y >= r->grid.y && x < r->grid.x + r->grid.w && y < r->grid.y + r->grid.h;
    // In the grid and in an inactive window the bars are not asked and the arrow is set.
    if (r && !inGrid && WinIsActive(window)) {
        int32_t number = 0;
        LibraryHitBarItem(r->toolbar, x, y, number);
        if (number == 0) LibraryHitBarItem(r->listHeader, x, y, number);
        overItem = number != 0;
    }
    SetProgramCursor(overItem ? kCursorPointingHand : kCursorArrow);
}

OSStatusCode LibraryKeySector(uint16_t keyCode, uint32_t modifiers) {
    if ((modifiers & (WinModCommand | WinModOption)) != (WinModCommand | WinModOption)) return kNotHandled;
    // Compares key codes instead of characters, since Option changes the character a digit key
    // types. The position in the table is the sector's index: key 3 on either block means sector
    // 2.
    static constexpr uint16_t kMainRow[] = {WinKey1, WinKey2, WinKey3, WinKey4, WinKey5,
                                            WinKey6, WinKey7, WinKey8, WinKey9};
    static constexpr uint16_t kKeypad[] = {WinKeyPad1, WinKeyPad2, WinKeyPad3, WinKeyPad4, WinKeyPad5,
                                           WinKeyPad6, WinKeyPad7, WinKeyPad8, WinKeyPad9};
    int32_t sector = -1;
    for (int32_t i = 0; i < 9; ++i)
        if (kMainRow[i] == keyCode || kKeypad[i] == keyCode) sector = i;
    if (sector < 0 || !LibraryWindowRef) return kNotHandled;
    WinSelect(LibraryWindowRef);
    return LibraryShowSectorOfWindow(LibraryWindowRef, sector);
}

void LibraryWheel(Win* window, float x, float y, int32_t delta) {
    LibraryWindowRecord* r = LibraryWindowRecordOf(window);
    if (!r || x < r->grid.x || y < r->grid.y || x >= r->grid.x + r->grid.w || y >= r->grid.y + r->grid.h) return;
    // The wheel moves the selection, not the grid; the grid scrolls only when the selected cell
    // would leave the view.
    if (delta >= 1)
        LibraryPreviousSymbol();
    else if (delta < 0)
        LibraryNextSymbol();
}

void LibraryPreviousSymbol() {
    if (libraryState.currentSymbol <= 0) return;
    LibrarySetSelection(libraryState.currentSymbol - 1);
    LibraryScrollToSelection(libraryState.currentSymbol);
}

void LibraryNextSymbol() {
    // Holds for an empty group as well: with no symbols, index 0 is not below -1 and nothing is
    // selected.
    if (libraryState.currentSymbol >= libraryState.symbolCount - 1) return;
    LibrarySetSelection(libraryState.currentSymbol + 1);
    LibraryScrollToSelection(libraryState.currentSymbol);
}

void LibraryMoveSymbol(int32_t from, int32_t to) {
    int32_t count = libraryState.symbolCount;
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
    uint32_t id = libraryState.symbols[from];
    // Closes the gap at from and opens one at to. Moving 0 to 2 in A B C D shifts B and C left and
    // gives B C A D; moving 3 to 1 shifts B and C right and gives A D B C. The ranges overlap, so
    // a shift to the right has to copy from the end or it would overwrite entries not yet moved.
    if (from < to)
        std::copy(libraryState.symbols + from + 1, libraryState.symbols + to + 1, libraryState.symbols + from);
    else
        std::copy_backward(libraryState.symbols + to, libraryState.symbols + from, libraryState.symbols + from + 1);
    libraryState.symbols[to] = id;
    // The selection follows the moved symbol to its new place.
    libraryState.currentSymbol = to;
    // The order in memory is changed first and stays changed when writing fails; the alert then
    // tells that the group's index file does not have it.
    if (LibraryWriteSymbols(libraryState) != kStatusOK)
        AlertFileError(LibraryGroupPath(libraryState) + kLibraryIndexName, kMessageWriteBase, kStatusSectionNotWritten);
    if (LibraryWindowRecord* r = Record(); r && r->content) ViewInvalRect(r->content, r->grid);
}

// ---- Drawing

void LibraryDraw(LibraryWindowRecord* r, GfxContext* ctx, const GfxRect& dirty) {
    if (!r || !ctx) return;
    // The text and cell functions draw into CurrentContext and not into a context passed along, so
    // it has to be set before anything is drawn.
    CurrentContextScope scope(ctx);
    // Without a view the size is worked back from the grid, adding the scroll bar's width and the
    // 69 points of the bars.
    GfxRect bounds = r->content ? ViewGetBounds(r->content) : GfxRect{0, 0, r->grid.w + kScrollWidth, r->grid.h + 69};
    bool active = r->head.window ? WindowIsActive(r->head.window) : true;
    DrawBars(r, ctx, bounds.w, bounds.h, active);
    LibraryDrawGrid(r, ctx, dirty, active);
}

// Draws the symbol centred in rect, made smaller if needed, and returns the scale in percent, with
// 0 for full size. The scale is returned even when empty bounds leave nothing to draw.
int32_t LibraryDrawPreview(GfxContext* ctx, const uint8_t* stream, size_t size, const GfxRect& rect) {
    // StreamGetBounds takes a DataBuffer, so the bytes are copied into a temporary one; it can go
    // at once because the bounds are held by value.
    DataBuffer* buffer = DataCreate(size);
    DataSetLength(buffer, size);
    if (size) std::copy(stream, stream + size, DataBytes(buffer));
    FloatRect b = StreamGetBounds(buffer);
    ReleaseRef(buffer);
    int32_t scale = 0;
    float bx = b.x, by = b.y, bw = b.w, bh = b.h;
    if (bw > 120 || bh > 120) {
        // Whole tenths while they reach 10 %; a larger symbol (a page frame, a mounting plate) would stay at full
        // size at a tenth of 0 and show nothing of itself in the cell, so it takes whole percents.
        float larger = std::max(bw, bh);
        // A size of 500 gives int(2.4) * 10 = 20 %, which is 100 points, and 130 gives 90 %, which
        // is 117. Above 1200 single percents are used: 3000 gives 4 %. The lower limit of 1 % lets
        // a size over 12000 exceed 120 points, and the clip then cuts it.
        scale = larger <= 1200 ? int32_t(1200 / larger) * 10 : std::max(int32_t(12000 / larger), 1);
        float f = float(scale) * 0.01f;
        bx *= f;
        by *= f;
        bw *= f;
        bh *= f;
    }
    // Returns before the graphics state is saved, so there is nothing to restore on this path.
    if (bw <= 0 || bh <= 0) return scale;
    GfxSaveGState(ctx);
    GfxTranslateCTM(ctx, 0.5, 0.5);
    GfxClipToRect(ctx, rect);
    // Whole points, together with the half point of the translation above, put one-point lines on
    // the middle of a pixel, where they stay sharp.
    float px = std::rint(float((rect.w - bw) * 0.5 + rect.x));
    float py = std::rint(float((rect.h - bh) * 0.5 + rect.y));
    // The symbol's origin as a small red cross.
    GfxSetStrokeColor(ctx, GfxColor{1, 0, 0, 1});
    GfxSetLineWidth(ctx, 1);
    GfxBeginPath(ctx);
    // The symbol's own zero point lies -bx from the left edge of its bounds: with bx = -20 and px
    // = 40 the cross stands at x = 60. It is drawn before the symbol, whose lines therefore lie
    // over it.
    GfxMoveToPoint(ctx, px - bx - 3, py - by);
    GfxAddLineToPoint(ctx, px - bx + 3, py - by);
    GfxMoveToPoint(ctx, px - bx, py - by - 3);
    GfxAddLineToPoint(ctx, px - bx, py - by + 3);
    GfxStrokePath(ctx);
    static_cast<void>(StreamDraw(ctx, stream, size, FloatRect{px, py, bw, bh}, 0, 0, true));
    GfxRestoreGState(ctx);
    return scale;
}

std::string LibraryCellCode(uint32_t id, int32_t percent) {
    std::string code(ShortStringView(SymbolGetCode(id)));
    // At 30 percent the text " (30%)" follows the code; 0 adds nothing. The whole is then cut to
    // 15 bytes, so with a long code the percentage is what gets shortened.
    if (percent > 0) code += " (" + std::to_string(percent) + "%)";
    if (code.size() > 15) code.resize(15);
    return code;
}

// Gives back the reference each entry owns before the entries go. Pointers obtained from SymbolFor
// are invalid afterwards, so this must not run while a cell is being drawn.
void LibraryPreviewCacheClear() {
    for (auto& [path, entry] : gCache)
        ReleaseRef(entry.stream);
    gCache.clear();
}

void LibraryWindowContentChanged() {
    LibraryWindowRecord* r = Record();
    if (!r) return;
    // Counts rows and range anew from libraryState and returns to the top, which is why the
    // selection is scrolled to afterwards.
    Relayout(r);
    LibraryScrollToSelection(libraryState.currentSymbol);
}

OSStatusCode LibraryModifySymbol() {
    uint32_t id = LibraryCurrentSymbol(libraryState);
    // Gives -1 when no editor is installed or there is no current symbol, for which the id is 0.
    if (!gHooks.editSymbol || !id) return -1;
    return gHooks.editSymbol(LibrarySymbolPath(libraryState, id), id);
}

void LibraryWindowNewSymbol() {
    if (gHooks.newSymbol) gHooks.newSymbol();
}

void LibraryDrawDragImage(GfxContext* ctx, int32_t index) {
    if (!ctx || index < 0 || index >= libraryState.symbolCount) return;
    CurrentContextScope scope(ctx);
    // Starts at 0, 0 and has the size of LibrarySelectionRect, which is also the size
    // LibraryDragBegin gives the overlay.
    GfxRect frame{0, 0, kLibraryCell + 3, kLibraryCell + 3};
    StrokeFrame(ctx, GfxRect{3.5, 3.5, 124, 124}, Gray(0.5), 1);
    LibraryWindowRecord none{};
    // Drawn without white strips behind the texts, so the overlay stays transparent around them. A
    // blank record is enough because the cell's position comes from frame.
    LibraryDrawCell(&none, LibraryGroupPath(libraryState), frame, index, false);
}

void LibraryDrawCellAt(GfxContext* ctx, const std::string& groupPath, const GfxRect& frame, int32_t index) {
    // The index is checked against the current group in libraryState, and the symbol's id is taken
    // from there too, so groupPath has to be the path of that same group.
    if (!ctx || index < 0 || index >= libraryState.symbolCount) return;
    CurrentContextScope scope(ctx);
    LibraryWindowRecord none{};
    LibraryDrawCell(&none, groupPath, frame, index, true);
}
