// Item bar: the program's own strip of buttons, cells and fields (toolbars, the tool column, the info and find
// bars, tab bars and list-column headers). A bar is one flat block of 32-byte slots, the header and its items, kept
// by the window that owns it; the owner draws it in its draw event, hit-tests clicks against it and tracks presses,
// and redraw requests mark the bar's items in the window's content view.
#pragma once

#include "core/geometry_types.h"
#include "core/short_string.h"

#include <cstdint>

struct Win;
struct View;

// One item: kind in bits 0-7 of the flags, item flags in bits 8-15, the press state in bits 16-31.
struct ItemBarItem {
    uint32_t flags;
    int32_t id;    // what the item stands for: a command, a text id, a field id
    int32_t value; // kind-dependent: segment position, reserve width, window kind, current value
    uint32_t reserved;
    float x; // rectangle relative to the bar's origin
    float y;
    float w;
    float h;
};
static_assert(sizeof(ItemBarItem) == 32);

// The bar's header; its items follow it in the same block.
struct ItemBar {
    uint32_t size;  // 32 + 32 x capacity: the logical size of the header slot and the item slots
    Win* window;    // the owner window; redraws go to its content view
    int32_t count;  // items appended, numbered 1 to count
    int32_t active; // the bar's current item (open field, selected tab, sorted column); 0 none
    float x;        // origin in the content view's coordinates
    float y;
    float w;
    float h;
};

// Item flags.
constexpr uint32_t kItemEnabled = 0x100;
constexpr uint32_t kItemResizable = 0x200; // column headers: a resize zone of 5 points either side of the right edge
constexpr uint32_t kItemField = 0x800;     // an edit field: a Tab stop with a 4-point focus margin
constexpr uint32_t kItemPopup = 0x1000;
constexpr uint32_t kItemVisible = 0x4000;
constexpr uint32_t kItemOn = 0x8000;
constexpr uint32_t kItemPressed = 0x20000; // the press state in the high half of the flags

// Item kinds, the low byte of the flags.
enum ItemBarKind : uint32_t {
    kItemKindSpace = 1,        // flexible space, not drawn
    kItemKindIcon = 16,        // vector icon before an info field
    kItemKindListLabel = 24,   // a label the list window draws itself
    kItemKindTool = 33,        // tool button of the tool column
    kItemKindToggle = 34,      // toggle icon (view option)
    kItemKindPopupCell = 35,   // pop-up cell with owner-drawn content
    kItemKindMark = 36,        // button with a vector mark
    kItemKindSegment = 37,     // list-column header cell
    kItemKindTab = 38,         // tab
    kItemKindIconButton = 40,  // 32 x 32 picture above a label
    kItemKindIconCell = 42,    // cell of a segmented icon control
    kItemKindTextButton = 44,  // text button or arrow segment
    kItemKindCloseBox = 47,    // close box
    kItemKindListText = 48,    // a label from the list texts
    kItemKindEditField = 49,   // edit field
    kItemKindSearchField = 50, // search field: magnifier at the left, clear button at the right
};

inline uint32_t ItemBarKindOf(const ItemBarItem* item) {
    return item->flags & 0xFF;
}

// Draw-state word of item drawers, widget painters and icons: 0x1 the window is active, 0x4 the item is current or
// has the focus, 0x20000 pressed (pressed wins); 0 draws the inactive and disabled look.
using ItemBarState = uint32_t;
constexpr ItemBarState kDrawActive = 0x1;
constexpr ItemBarState kDrawCurrent = 0x4;
constexpr ItemBarState kDrawPressed = 0x20000;

// Hit codes the owners act on.
constexpr int32_t kHitNone = 0;
constexpr int32_t kHitDisabled = 256;
constexpr int32_t kHitPress = 512;
constexpr int32_t kHitResize = 768;
constexpr int32_t kHitPopup = 1024;
constexpr int32_t kHitIconCell = 1280;
constexpr int32_t kHitClearSearch = 1792;
constexpr int32_t kHitField = 2048;

// Ids of the find-and-replace bar.
constexpr int32_t kFindFieldId = 112;
constexpr int32_t kReplaceFieldId = 113;
constexpr int32_t kSearchFieldId = 111; // the list windows' search field, whose clear button answers 1792

// ---- Creation and filling ----
// A new zero-filled bar for capacity items; none when the memory cannot be had. Freed with ItemBarDispose.
ItemBar* ItemBarCreate(Win* window, float x, float y, float w, float h, int32_t capacity);
void ItemBarDispose(ItemBar* bar);
// Copies a complete item into the next slot; a full bar adds nothing and reports it to the diagnostic sink.
void AppendItem(ItemBar* bar, const ItemBarItem& item);
// The append operations OR their own bits into the caller's flags and return where the next item of a row (or of
// the tool column) starts.
float ItemBarAppendCell(ItemBar* bar, float x, float y, float w, float h, int32_t id, int32_t value, uint32_t flags);
// A pop-up cell w x 22.
float ItemBarAppendCustomCell(ItemBar* bar, float x, float y, float w, int32_t id, int32_t value, uint32_t flags);
// An edit field w x 17.
float ItemBarAppendEditField(ItemBar* bar, float x, float y, float w, int32_t id, uint32_t flags);
// A 33 x 27 tool button of the tool column (kind 33, enabled); returns y + 26, where the next button starts.
float ItemBarAppendToolButton(ItemBar* bar, float x, float y, int32_t id, uint32_t flags);
// An icon button as wide as its command name needs (at least 56) and 48 high.
float ItemBarAppendIconButton(ItemBar* bar, float x, float y, int32_t id, int32_t value, uint32_t flags);
// A tab as wide as its label + 32 and 21 high; returns x + w - 1 (tabs share a border).
float ItemBarAppendTab(ItemBar* bar, float x, float y, int32_t id, int32_t value, uint32_t flags);
// A text button one point above y, as wide as its label + 20 (at least 40) and 18 high.
float ItemBarAppendTextButton(ItemBar* bar, float x, float y, int32_t id, int32_t value, uint32_t flags);
// Gives the icon and text buttons the widths of the labels they show now (the language may have changed since the
// bar was laid out); the items to the right of a button that grew or shrank move with it, and a bar with a flexible
// space lays it out again. With a width, a bar without a flexible space that would run past it has its widest labels
// cut to one common width, down to the narrowest an icon or text button takes, so that every button shows. True when
// anything moved.
bool ItemBarFitLabels(ItemBar* bar, float width = 0);
// A column-header cell w x 17, placed later by ItemBarLayout; returns 0.
float ItemBarAppendListCell(ItemBar* bar, float w, int32_t id, int32_t value, uint32_t flags);
// Width of a UTF-8 short string in a user-interface font (2 system, 4 small system, 10 label) at its standard
// size, truncated and made even; 32 when it cannot be measured.
int32_t TextMeasureUIWidth(const ShortString& text, int32_t uiFontType);

// ---- Accessors (no redraw) ----
int32_t ItemBarCount(const ItemBar* bar);
int32_t ItemBarGetActive(const ItemBar* bar);
void ItemBarSetActive(ItemBar* bar, int32_t i);
void ItemBarSetOrigin(ItemBar* bar, float x, float y);
void ItemBarMoveBy(ItemBar* bar, float dx, float dy);
FloatRect ItemBarGetFrame(const ItemBar* bar);
void ItemBarSetFrame(ItemBar* bar, const FloatRect& rect);
void ItemBarSetWidth(ItemBar* bar, float w);
void ItemBarSetHeight(ItemBar* bar, float h);
// True, with the point made relative to the bar origin, when the window point lies in the bar frame.
bool ItemBarToLocal(const ItemBar* bar, FloatPoint& point);
// Item i (1 to count); none out of range.
ItemBarItem* ItemBarGetItem(ItemBar* bar, int32_t i);
const ItemBarItem* ItemBarGetItem(const ItemBar* bar, int32_t i);
// Copies item i with its rectangle made absolute; returns 32 x i, 0 out of range.
int32_t ItemBarCopyItem(const ItemBar* bar, ItemBarItem& out, int32_t i);
// The item's absolute frame in the content view.
void ItemBarGetItemFrame(const ItemBar* bar, const ItemBarItem* item, FloatRect& out);
void ItemBarGetItemRect(const ItemBar* bar, int32_t i, FloatRect& out);   // untouched out of range
void ItemBarFindItemRect(const ItemBar* bar, int32_t id, FloatRect& out); // first item with the id, visible or not
float ItemBarGetItemLeft(const ItemBar* bar, int32_t i);                  // 0.0 out of range
float ItemBarGetItemRight(const ItemBar* bar, int32_t i);                 // 0.0 out of range
float ItemBarGetItemWidth(const ItemBar* bar, int32_t i);                 // 64.0 out of range
void ItemBarSetItemWidth(ItemBar* bar, int32_t i, float w);
uint32_t ItemBarTestItemFlags(const ItemBar* bar, int32_t i, uint32_t mask);
int32_t ItemBarGetItemId(const ItemBar* bar, int32_t i);
int32_t ItemBarGetItemValue(const ItemBar* bar, int32_t i);
void ItemBarSetItemValue(ItemBar* bar, int32_t i, int32_t value);
// Stores the value and redraws the item when it differs.
void ItemBarChangeItemValue(ItemBar* bar, int32_t i, int32_t value);
// Where the item's pop-up menu opens: 1 point left of the item and 5 points below it, in window coordinates.
void ItemBarGetPopupPoint(const ItemBar* bar, int32_t i, FloatPoint& out);

// ---- Redraw requests, marked in the content view of the bar's window ----
void ItemBarInvalidate(const ItemBar* bar);
// The item's frame, grown by 4 for fields so that the focus ring is covered.
void ItemBarInvalidateItem(const ItemBar* bar, const ItemBarItem* item);
void ItemBarInvalRect(const ItemBar* bar, const FloatRect& rect);
// Item i, the first visible item with the id, or every visible item of the kind, when visible.
void ItemBarRedrawItem(ItemBar* bar, int32_t i);
void ItemBarRedrawId(ItemBar* bar, int32_t id);
// The same, redrawing with the field margins.
void ItemBarSetActiveRedraw(ItemBar* bar, int32_t i);
// Clears a valid active index and redraws that item.
void ItemBarClearActive(ItemBar* bar);

// ---- Enabling, visibility, check state ----
// Each changes the flag only when it differs, and then redraws the item when asked.
void ItemBarEnableItem(ItemBar* bar, int32_t i, bool redraw);
void ItemBarDisableItem(ItemBar* bar, int32_t i, bool redraw);
void ItemBarShowItem(ItemBar* bar, int32_t i, bool redraw);
void ItemBarHideItem(ItemBar* bar, int32_t i, bool redraw);
// Items with ids 0x500-0x5FF become visible by bit (id AND 31) of the mask; others are untouched; no redraw.
void ItemBarShowByMask(ItemBar* bar, uint32_t mask);
// Ticks or clears the first item with the id, redrawn when visible.
void ItemBarCheckItem(ItemBar* bar, int32_t id, bool on);

// ---- Hit testing (point and rectangles both bar-relative or both absolute) ----
bool ItemBarHitItem(const ItemBarItem* item, FloatPoint point);
bool ItemBarHitItemRect(const ItemBarItem* item, const FloatRect& rect, FloatPoint point);
// The icon button's 32 x 32 picture square and its label strip.
bool ItemBarHitIconShape(const FloatRect& rect, FloatPoint point);
// A tab's trapezoid: full width at the bottom, the sides leaning in by 3 points per 10 upwards.
bool ItemBarHitTabShape(const FloatRect& rect, FloatPoint point);
int32_t ItemBarHitSegment(const ItemBarItem* item, float px, float py);
int32_t ItemBarHitIconButton(const ItemBarItem* item, float px, float py);
int32_t ItemBarHitIconCell(const ItemBarItem* item, float px, float py);
int32_t ItemBarHitEditField(const ItemBarItem* item, float px, float py);

// The hit code of a window point over the bar, the item hit in item (0 none). 0 for no bar or a point outside its
// frame; otherwise the first visible item containing the point decides: enabled pop-up cells 1024, icon cells and
// icon buttons by their shape, other enabled items 512, fields 2048 (search fields by their zones); an item that
// does nothing, or no item, -1.
int32_t ItemBarHitTest(const ItemBar* bar, float x, float y, int32_t& item);

// ---- Tracking and pressing ----
// Tracks item i while the button is held (the point is the mouse-down location in content-view coordinates); the
// item's id when the button is released over it, else 0.
int32_t ItemBarTrack(ItemBar* bar, FloatPoint point, int32_t i);
// Shows item i pressed and returns it with its absolute frame; none out of range.
ItemBarItem* ItemBarPressItem(ItemBar* bar, int32_t i, FloatRect& out);
// Clears the press state and redraws the rectangle.
void ItemBarReleaseItem(ItemBar* bar, ItemBarItem* item, const FloatRect& rect);
// Sets the press state (0x20000 or 0) and redraws; a pressed look is let show before the command runs.
void ItemBarFlashItem(ItemBar* bar, int32_t i, uint32_t state);
void SetProgramCursorIf(int32_t cursorId, bool condition);

// ---- Edit fields ----
// True when item i is a visible edit field.
bool ItemBarIsEditField(const ItemBar* bar, int32_t i);
// Opens a single-line text field with the text over item i inset by dx and dy; the item becomes the active one and
// the bar's window the editor window. The field's view, or none (nothing changed).
View* ItemBarOpenField(ItemBar* bar, const ShortString& text, int32_t i, float dx, float dy);
// The same in the bar fields' font (Lucida Grande 11, plain, left aligned), inset for an edit field or for a search
// field with its magnifier and clear button.
View* ItemBarEditField(ItemBar* bar, const ShortString& text, int32_t i);
View* ItemBarEditSearchField(ItemBar* bar, const ShortString& text, int32_t i);
// The next visible edit field after i in Tab order (before i going backward, as Shift-Tab does), wrapping around;
// i when the bar shows none.
int32_t ItemBarNextField(const ItemBar* bar, int32_t i, bool backward);

// ---- Layout ----
// Places the visible items in a row sharing their borders; returns the bar's minimum width (at least 512).
float ItemBarLayout(ItemBar* bar);
// Widens the flexible space to fill the rectangle's width and packs the items after it to the right; returns the
// right end of the last item placed. rect.x receives the flexible space's x.
float ItemBarLayoutFlexible(ItemBar* bar, FloatRect& rect);

// ---- The find-and-replace bar ----
// A bar of nine items: find field, previous and next, replace field, the three replace buttons, a flexible space
// and the close box at the right end. None when the memory cannot be had.
ItemBar* ItemBarCreateFindBar(Win* window, const FloatRect& frame);
