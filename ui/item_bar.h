// Item bar: the program's own strip of buttons, cells and fields (toolbars, the tool column, the info bar). A bar is
// a flat record of item rectangles with a kind, an id, a value and flags, kept by the window that owns it; the owner
// draws it in its draw event, and redraw requests mark the bar's items in the window's content view.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

struct Win;

// One item: kind in bits 0-7 of the flags, item flags in bits 8-15, the press state in bits 16-31.
struct ItemBarItem {
    uint32_t flags;
    int32_t id;    // what the item stands for: a command, a text id, a field id
    int32_t value; // kind-dependent value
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
    int32_t active; // the bar's current item; 0 none
    float x;        // origin in the content view's coordinates
    float y;
    float w;
    float h;
};

// Item flags.
constexpr uint32_t kItemEnabled = 0x100;
constexpr uint32_t kItemField = 0x800; // an edit field: its redraw area includes a 4-point focus margin
constexpr uint32_t kItemPopup = 0x1000;
constexpr uint32_t kItemVisible = 0x4000;
constexpr uint32_t kItemOn = 0x8000;

// A new zero-filled bar for capacity items; none when the memory cannot be had. Freed with ItemBarDispose.
ItemBar* ItemBarCreate(Win* window, float x, float y, float w, float h, int32_t capacity);
void ItemBarDispose(ItemBar* bar);
// Copies a complete item into the next slot; a full bar adds nothing and reports it to the diagnostic sink.
void AppendItem(ItemBar* bar, const ItemBarItem& item);
// Appends a cell (the caller's flags) or an enabled cell; returns x + w, where the next item of a row starts.
float ItemBarAppendCell(ItemBar* bar, float x, float y, float w, float h, int32_t id, int32_t value, uint32_t flags);
float ItemBarAppendEnabledCell(ItemBar* bar, float x, float y, float w, float h, int32_t id, int32_t value,
                               uint32_t flags);
// A 33 x 27 tool button of the tool column (kind 33, enabled); returns y + 26, where the next button starts.
float ItemBarAppendToolButton(ItemBar* bar, float x, float y, int32_t id, uint32_t flags);

int32_t ItemBarCount(const ItemBar* bar);
int32_t ItemBarGetActive(const ItemBar* bar);
void ItemBarSetActive(ItemBar* bar, int32_t i);
Win* ItemBarGetWindow(const ItemBar* bar);
// Item i (1 to count); none out of range.
ItemBarItem* ItemBarGetItem(ItemBar* bar, int32_t i);
// The item's absolute frame in the content view.
void ItemBarGetItemFrame(const ItemBar* bar, const ItemBarItem* item, FloatRect& out);

// Redraw requests, marked in the content view of the bar's window.
void ItemBarInvalidate(const ItemBar* bar);
void ItemBarInvalidateItem(const ItemBar* bar, const ItemBarItem* item);
void ItemBarInvalRect(const ItemBar* bar, const FloatRect& rect);
// Item i, or the first visible item with the id, when it is visible.
void ItemBarRedrawItem(ItemBar* bar, int32_t i);
void ItemBarRedrawId(ItemBar* bar, int32_t id);
// Makes item i the bar's active item; when it changes, the old and the new active item are redrawn.
void ItemBarSetActiveRedraw(ItemBar* bar, int32_t i);
