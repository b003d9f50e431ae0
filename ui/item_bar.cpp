// Item bar records: creation, appending, accessors and redraw requests.
#include "ui/item_bar.h"

#include "core/debug.h"
#include "core/shape_geometry.h"

#include <cstdlib>

namespace {
ItemBarItem* Items(const ItemBar* bar) {
    return reinterpret_cast<ItemBarItem*>(const_cast<ItemBar*>(bar) + 1);
}

int32_t Capacity(const ItemBar* bar) {
    return int32_t((bar->size - 32) / 32);
}
} // namespace

ItemBar* ItemBarCreate(Win* window, float x, float y, float w, float h, int32_t capacity) {
    if (capacity < 0) return nullptr;
    auto* bar = static_cast<ItemBar*>(std::calloc(1, sizeof(ItemBar) + sizeof(ItemBarItem) * size_t(capacity)));
    if (bar == nullptr) return nullptr;
    bar->size = uint32_t(32 + 32 * capacity);
    bar->window = window;
    bar->x = x;
    bar->y = y;
    bar->w = w;
    bar->h = h;
    return bar;
}

void ItemBarDispose(ItemBar* bar) {
    std::free(bar);
}

void AppendItem(ItemBar* bar, const ItemBarItem& item) {
    if (bar->count >= Capacity(bar)) {
        DebugMessage(ShortStringFrom("AppendItem Error"));
        return;
    }
    Items(bar)[bar->count] = item;
    ++bar->count;
}

float ItemBarAppendCell(ItemBar* bar, float x, float y, float w, float h, int32_t id, int32_t value, uint32_t flags) {
    AppendItem(bar, ItemBarItem{flags, id, value, 0, x, y, w, h});
    return x + w;
}

float ItemBarAppendEnabledCell(ItemBar* bar, float x, float y, float w, float h, int32_t id, int32_t value,
                               uint32_t flags) {
    return ItemBarAppendCell(bar, x, y, w, h, id, value, flags | kItemEnabled);
}

float ItemBarAppendToolButton(ItemBar* bar, float x, float y, int32_t id, uint32_t flags) {
    AppendItem(bar, ItemBarItem{flags | 0x121, id, 0, 0, x, y, 33, 27});
    return y + 26;
}

int32_t ItemBarCount(const ItemBar* bar) {
    return bar->count;
}

int32_t ItemBarGetActive(const ItemBar* bar) {
    return bar->active;
}

void ItemBarSetActive(ItemBar* bar, int32_t i) {
    bar->active = i;
}

Win* ItemBarGetWindow(const ItemBar* bar) {
    return bar->window;
}

ItemBarItem* ItemBarGetItem(ItemBar* bar, int32_t i) {
    if (bar == nullptr || i < 1 || i > bar->count) return nullptr;
    return &Items(bar)[i - 1];
}

void ItemBarGetItemFrame(const ItemBar* bar, const ItemBarItem* item, FloatRect& out) {
    out = {bar->x + item->x, bar->y + item->y, item->w, item->h};
}

void ItemBarInvalRect(const ItemBar* bar, const FloatRect& rect) {
    WindowInvalContentRect(bar->window, rect);
}

void ItemBarInvalidate(const ItemBar* bar) {
    ItemBarInvalRect(bar, FloatRect{bar->x, bar->y, bar->w, bar->h});
}

void ItemBarInvalidateItem(const ItemBar* bar, const ItemBarItem* item) {
    FloatRect frame;
    ItemBarGetItemFrame(bar, item, frame);
    if (item->flags & kItemField) frame = {frame.x - 4, frame.y - 4, frame.w + 8, frame.h + 8};
    ItemBarInvalRect(bar, frame);
}

void ItemBarRedrawItem(ItemBar* bar, int32_t i) {
    ItemBarItem* item = ItemBarGetItem(bar, i);
    if (item != nullptr && (item->flags & kItemVisible)) ItemBarInvalidateItem(bar, item);
}

void ItemBarRedrawId(ItemBar* bar, int32_t id) {
    if (bar == nullptr) return;
    for (int32_t i = 1; i <= bar->count; ++i) {
        const ItemBarItem& item = Items(bar)[i - 1];
        if (item.id == id && (item.flags & kItemVisible)) {
            ItemBarInvalidateItem(bar, &item);
            return;
        }
    }
}

void ItemBarSetActiveRedraw(ItemBar* bar, int32_t i) {
    if (bar == nullptr || i == bar->active) return;
    ItemBarRedrawItem(bar, bar->active);
    bar->active = i;
    ItemBarRedrawItem(bar, i);
}
