// Item bar records: creation and filling, accessors, redraw requests, visibility, hit tests, press tracking, Tab
// order, layout and the find-and-replace bar.
#include "ui/item_bar.h"

#include "core/debug.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "platform/text.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/text_field.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The items follow the header directly in the same memory block, so the first one sits at bar + 1.
// The const_cast lets const accessors and writers share this one helper.
ItemBarItem* Items(const ItemBar* bar) {
    return reinterpret_cast<ItemBarItem*>(const_cast<ItemBar*>(bar) + 1);
}

// Works the capacity back from the byte size that ItemBarCreate stored: a bar for nine items has
// size 320, and (320 - 32) / 32 gives 9.
int32_t Capacity(const ItemBar* bar) {
    return int32_t((bar->size - 32) / 32);
}

// Item numbers run from 1 to count. Number 0 stands for no item, so an active item of 0 gives null
// here like any other number out of range.
ItemBarItem* ItemAt(const ItemBar* bar, int32_t i) {
    if (bar == nullptr || i < 1 || i > bar->count) return nullptr;
    return &Items(bar)[i - 1];
}

bool IsVisible(const ItemBarItem* item) {
    return (item->flags & kItemVisible) != 0;
}

// The left and top edges belong to the rectangle, the right and bottom edges do not, so of two
// cells that just touch only one claims a point on their border.
bool InRect(float x, float y, float w, float h, float px, float py) {
    return x <= px && px < x + w && y <= py && py < y + h;
}

// The point must be relative to the bar, as the item's own x and y are.
bool InItem(const ItemBarItem* item, float px, float py) {
    return InRect(item->x, item->y, item->w, item->h, px, py);
}

// Width of a kind text's label in a user-interface font; an id without a text measures as an empty label. Bars are
// laid out again by their shown labels before every draw, so each text is measured once.
int32_t LabelWidth(int32_t group, int32_t id, int32_t uiFontType) {
    // The cache is keyed by font and text instead of group and id, so a text that changes for the
    // same id is measured afresh. Once 4096 entries are held, new texts are still measured but no
    // longer stored.
    ShortString label;
    GetKindText(label, group, id);
    static std::map<std::pair<int32_t, std::string>, int32_t> measured;
    auto key = std::make_pair(uiFontType, ShortStringToStd(label));
    auto found = measured.find(key);
    if (found != measured.end()) return found->second;
    int32_t width = TextMeasureUIWidth(label, uiFontType);
    if (measured.size() < 4096) measured.emplace(std::move(key), width);
    return width;
}

// Items whose width follows their label carry this in their reserved word, with the label's text group below it.
constexpr uint32_t kLabelSized = 0x4C00;
// These numbers serve both as text groups for GetKindText and as the low byte of the reserved
// word: an icon button carries 0x4C02 and a text button 0x4C0C. Masking off the low byte gives
// kLabelSized back for both.
constexpr uint32_t kLabelGroupIcon = 2, kLabelGroupText = 12;

// A label 50 wide gives 66; one 30 wide would give 46 and is raised to 56.
int32_t IconButtonWidth(int32_t id) {
    return std::max(56, LabelWidth(kLabelGroupIcon, id, 4) + 16);
}

// A label 36 wide gives 56; labels of 20 or less end at the minimum of 40.
int32_t TextButtonWidth(int32_t id) {
    return std::max(40, LabelWidth(kLabelGroupText, id, 4) + 20);
}

// Marks the item appended last, when the append before took (a full bar adds nothing).
void MarkLabelSized(ItemBar* bar, int32_t countBefore, uint32_t group) {
    // AppendItem reports nothing to its caller, so the count is compared with the one taken
    // before. Without this test a full bar would have its old last item marked instead.
    if (bar != nullptr && bar->count == countBefore + 1) Items(bar)[bar->count - 1].reserved = kLabelSized | group;
}

// Does nothing when the flag already has the wanted state, which saves a needless redraw. The
// redraw does not look at visibility, so hiding an item also repaints the place it leaves.
void SetFlag(ItemBar* bar, int32_t i, uint32_t flag, bool on, bool redraw) {
    ItemBarItem* item = ItemAt(bar, i);
    if (item == nullptr || ((item->flags & flag) != 0) == on) return;
    item->flags = on ? item->flags | flag : item->flags & ~flag;
    if (redraw) ItemBarInvalidateItem(bar, item);
}

// Unlike ItemBarInvalidateItem, this adds no margin around fields.
void InvalPlainFrame(const ItemBar* bar, const ItemBarItem* item) {
    FloatRect frame;
    ItemBarGetItemFrame(bar, item, frame);
    ItemBarInvalRect(bar, frame);
}

} // namespace

// ---- Creation and filling ----

ItemBar* ItemBarCreate(Win* window, float x, float y, float w, float h, int32_t capacity) {
    // Header and items share one zeroed block, so count and active start at 0. A negative capacity
    // is refused first, because it would turn into a huge size_t in the allocation. The array
    // never grows afterwards, so item pointers stay valid until the bar is disposed of.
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

// One call frees the items too, as they are part of the bar's block. The window is only referred
// to and is left alone.
void ItemBarDispose(ItemBar* bar) {
    std::free(bar);
}

// A full bar drops the new item with a debug message; callers that need to know must compare the
// count.
void AppendItem(ItemBar* bar, const ItemBarItem& item) {
    if (bar->count >= Capacity(bar)) {
        DebugMessage(ShortStringFrom("AppendItem Error"));
        return;
    }
    Items(bar)[bar->count] = item;
    ++bar->count;
}

// Returns the right edge, so that calls can be chained from left to right. It does so even when
// the bar was full and nothing was added.
float ItemBarAppendCell(ItemBar* bar, float x, float y, float w, float h, int32_t id, int32_t value, uint32_t flags) {
    AppendItem(bar, ItemBarItem{flags, id, value, 0, x, y, w, h});
    return x + w;
}

float ItemBarAppendCustomCell(ItemBar* bar, float x, float y, float w, int32_t id, int32_t value, uint32_t flags) {
    return ItemBarAppendCell(bar, x, y, w, 22, id, value, flags | 0x1123);
}

float ItemBarAppendEditField(ItemBar* bar, float x, float y, float w, int32_t id, uint32_t flags) {
    return ItemBarAppendCell(bar, x, y, w, 17, id, 0, flags | 0x831);
}

// Returns the next y instead of an x, because these buttons are stacked. The step of 26 is one
// less than the height of 27, so neighbours share a one-point border.
float ItemBarAppendToolButton(ItemBar* bar, float x, float y, int32_t id, uint32_t flags) {
    AppendItem(bar, ItemBarItem{flags | 0x121, id, 0, 0, x, y, 33, 27});
    return y + 26;
}

// The width comes from the label, and the mark lets ItemBarFitLabels size the item again when the
// label changes.
float ItemBarAppendIconButton(ItemBar* bar, float x, float y, int32_t id, int32_t value, uint32_t flags) {
    float w = float(IconButtonWidth(id));
    int32_t before = bar != nullptr ? bar->count : 0;
    float right = ItemBarAppendCell(bar, x, y, w, 48, id, value, flags | kItemKindIconButton);
    MarkLabelSized(bar, before, kLabelGroupIcon);
    return right;
}

// The returned x is one point short of the right edge, so that the next tab overlaps this one: a
// label 40 wide at x 0 gives a width of 72 and returns 71. Tabs are not marked, so
// ItemBarFitLabels leaves their width alone.
float ItemBarAppendTab(ItemBar* bar, float x, float y, int32_t id, int32_t value, uint32_t flags) {
    float w = float(LabelWidth(4, id, 2) + 32);
    return ItemBarAppendCell(bar, x, y, w, 21, id, value, flags | 0x126) - 1;
}

// The button starts one point higher and is one point taller than a 17-point cell, so both end
// level: with y 4, the button covers 3 to 21 and the cell 4 to 21.
float ItemBarAppendTextButton(ItemBar* bar, float x, float y, int32_t id, int32_t value, uint32_t flags) {
    float w = float(TextButtonWidth(id));
    int32_t before = bar != nullptr ? bar->count : 0;
    float right = ItemBarAppendCell(bar, x, y - 1, w, 18, id, value, flags | 0x12C);
    MarkLabelSized(bar, before, kLabelGroupText);
    return right;
}

// The smallest width a label-sized item is narrowed to when its bar has to fit: its icon or a short label.
constexpr float kNarrowIconButton = 56, kNarrowTextButton = 40;

// Gives the marked items their label widths and moves the rest along. A width of 0 or less sets no
// limit. A bar with a spacer is never cut; it is laid out again instead. Returns whether an item's
// width changed.
bool ItemBarFitLabels(ItemBar* bar, float width) {
    if (bar == nullptr) return false;
    bool changed = false, flexible = false;
    for (int32_t i = 1; i <= bar->count; ++i)
        flexible = flexible || ItemBarKindOf(&Items(bar)[i - 1]) == kItemKindSpace;
    // Each label-sized item's width for its label; when the bar is to fit a width and would run past it, the widest
    // labels are cut to one common width (not below the item's narrowest) until the bar fits or none can give more.
    std::vector<float> wanted(size_t(bar->count), 0.0f), narrowest(size_t(bar->count), 0.0f);
    // Unmarked items get their present width as both wanted and narrowest, so they can give up
    // nothing in the search below.
    for (int32_t i = 1; i <= bar->count; ++i) {
        const ItemBarItem& item = Items(bar)[i - 1];
        const bool sized = (item.reserved & ~0xFFu) == kLabelSized;
        const bool icon = (item.reserved & 0xFF) == kLabelGroupIcon;
        wanted[size_t(i - 1)] = !sized ? item.w : float(icon ? IconButtonWidth(item.id) : TextButtonWidth(item.id));
        narrowest[size_t(i - 1)] =
            !sized ? item.w : std::min(wanted[size_t(i - 1)], icon ? kNarrowIconButton : kNarrowTextButton);
    }
    // The net change if every marked item got its wanted width; it is negative when labels became
    // shorter.
    float natural = 0;
    for (int32_t i = 1; i <= bar->count; ++i)
        natural += wanted[size_t(i - 1)] - Items(bar)[i - 1].w;
    // The excess is the last item's future right edge plus one point, less the limit. With the
    // edge at 500, a growth of 20 and a limit of 480, it is 41. The edge includes the bar's own x.
    float over = width > 0 && !flexible ? ItemBarGetItemRight(bar, bar->count) + natural + 1 - width : 0;
    if (over > 0) {
        // The common width c at which cutting every wider item to c (or its narrowest) frees `over`.
        float low = 0, high = 0;
        for (float w : wanted)
            high = std::max(high, w);
        // Halving search in which low always frees enough, as far as that is possible, and high
        // does not. For text buttons wanting 100, 80 and 60 with 50 to free, c nears 65: the first
        // two give 35 and 15, the third keeps its 60. If even the narrowest widths free too
        // little, low stays 0.
        for (int step = 0; step < 40; ++step) {
            float c = (low + high) / 2, freed = 0;
            for (size_t k = 0; k < wanted.size(); ++k)
                freed += std::max(0.0f, wanted[k] - std::max(c, narrowest[k]));
            if (freed >= over)
                low = c;
            else
                high = c;
        }
        // Uses low, the side of the search that frees enough. With low at 0 every marked item
        // drops to its narrowest width.
        for (size_t k = 0; k < wanted.size(); ++k)
            wanted[k] = std::min(wanted[k], std::max(low, narrowest[k]));
    }
    for (int32_t i = 1; i <= bar->count; ++i) {
        ItemBarItem& item = Items(bar)[i - 1];
        if ((item.reserved & ~0xFFu) != kLabelSized) continue;
        // Rounding down keeps widths whole and cannot push the bar past its limit again. With
        // unchanged labels and limit the result equals the stored width, and the item is skipped.
        float w = std::floor(wanted[size_t(i - 1)]);
        float grow = w - item.w;
        if (grow == 0) continue;
        // The items to the right of this one move with its right edge; those left of it stay.
        float right = item.x + item.w;
        // The comparison uses the right edge from before the change. The one-point allowance
        // includes neighbours that overlap this item by a point, and hidden items move as well.
        for (int32_t j = 1; j <= bar->count; ++j) {
            ItemBarItem& other = Items(bar)[j - 1];
            if (j != i && other.x >= right - 1) other.x += grow;
        }
        item.w = w;
        // A bar fitted to a width keeps the frame it was given.
        if (!flexible && width <= 0) bar->w += grow;
        changed = true;
    }
    // The spacer has to take up the changed widths. The layout writes to the rectangle it is
    // given, so it gets a copy of the frame.
    if (changed && flexible) {
        FloatRect frame = ItemBarGetFrame(bar);
        ItemBarLayoutFlexible(bar, frame);
    }
    return changed;
}

// The cell is added at position 0, 0 because ItemBarLayout works out x from the widths later. The
// result is always 0 and, unlike other append calls, cannot be used for chaining.
float ItemBarAppendListCell(ItemBar* bar, float w, int32_t id, int32_t value, uint32_t flags) {
    ItemBarAppendCell(bar, 0, 0, w, 17, id, value, flags | kItemKindSegment);
    return 0;
}

// An empty text measures 0, while a failure to create the font, string or line gives 32 so that
// the item keeps a usable width.
int32_t TextMeasureUIWidth(const ShortString& text, int32_t uiFontType) {
    std::string utf8 = ShortStringToStd(text);
    TextFont* font = TextFontCreateUI(TextUIFontType(uiFontType), 0);
    if (font == nullptr) return 32;
    double width = 0;
    if (!utf8.empty()) {
        TextAttrString* s = TextAttrStringCreate(utf8);
        if (s == nullptr) {
            TextFontRelease(font);
            return 32;
        }
        TextAttrStringSetFont(s, 0, TextAttrStringGetLength(s), font);
        TextLine* line = TextLineCreate(s);
        width = line ? TextLineGetTypographicBounds(line, nullptr, nullptr, nullptr) : 32;
        TextLineRelease(line);
        TextAttrStringRelease(s);
    }
    TextFontRelease(font);
    // Drops the fraction and the lowest bit, so widths are even: 37.8 becomes 36.
    return int32_t(width) & 0x7FFE;
}

// ---- Accessors ----

int32_t ItemBarCount(const ItemBar* bar) {
    return bar->count;
}

int32_t ItemBarGetActive(const ItemBar* bar) {
    return bar->active;
}

// Changes the number only; ItemBarSetActiveRedraw also repaints the two items concerned.
void ItemBarSetActive(ItemBar* bar, int32_t i) {
    bar->active = i;
}

// Items are stored relative to the bar, so this moves all of them without touching any. No redraw
// is requested.
void ItemBarSetOrigin(ItemBar* bar, float x, float y) {
    bar->x = x;
    bar->y = y;
}

void ItemBarMoveBy(ItemBar* bar, float dx, float dy) {
    bar->x += dx;
    bar->y += dy;
}

FloatRect ItemBarGetFrame(const ItemBar* bar) {
    return {bar->x, bar->y, bar->w, bar->h};
}

void ItemBarSetFrame(ItemBar* bar, const FloatRect& rect) {
    bar->x = rect.x;
    bar->y = rect.y;
    bar->w = rect.w;
    bar->h = rect.h;
}

void ItemBarSetWidth(ItemBar* bar, float w) {
    bar->w = w;
}

void ItemBarSetHeight(ItemBar* bar, float h) {
    bar->h = h;
}

// Changes the point only when it lies in the bar; otherwise the caller still has its window
// coordinates.
bool ItemBarToLocal(const ItemBar* bar, FloatPoint& point) {
    if (!InRect(bar->x, bar->y, bar->w, bar->h, point.x, point.y)) return false;
    point.x -= bar->x;
    point.y -= bar->y;
    return true;
}

ItemBarItem* ItemBarGetItem(ItemBar* bar, int32_t i) {
    return ItemAt(bar, i);
}

const ItemBarItem* ItemBarGetItem(const ItemBar* bar, int32_t i) {
    return ItemAt(bar, i);
}

// The copy is in window coordinates, unlike the stored item. The result is 0 on failure and
// otherwise 32 times the number, such as 96 for item 3, so it can be used as a truth value.
int32_t ItemBarCopyItem(const ItemBar* bar, ItemBarItem& out, int32_t i) {
    const ItemBarItem* item = ItemAt(bar, i);
    if (item == nullptr) return 0;
    out = *item;
    out.x += bar->x;
    out.y += bar->y;
    return 32 * i;
}

void ItemBarGetItemFrame(const ItemBar* bar, const ItemBarItem* item, FloatRect& out) {
    out = {bar->x + item->x, bar->y + item->y, item->w, item->h};
}

// Leaves out unchanged when there is no such item, so the caller should give it a starting value.
void ItemBarGetItemRect(const ItemBar* bar, int32_t i, FloatRect& out) {
    if (const ItemBarItem* item = ItemAt(bar, i)) ItemBarGetItemFrame(bar, item, out);
}

// Takes the first item with this id, visible or not, and leaves out unchanged when there is none.
void ItemBarFindItemRect(const ItemBar* bar, int32_t id, FloatRect& out) {
    if (bar == nullptr) return;
    for (int32_t i = 1; i <= bar->count; ++i)
        if (Items(bar)[i - 1].id == id) {
            ItemBarGetItemFrame(bar, &Items(bar)[i - 1], out);
            return;
        }
}

float ItemBarGetItemLeft(const ItemBar* bar, int32_t i) {
    const ItemBarItem* item = ItemAt(bar, i);
    return item ? bar->x + item->x : 0.0f;
}

float ItemBarGetItemRight(const ItemBar* bar, int32_t i) {
    const ItemBarItem* item = ItemAt(bar, i);
    return item ? bar->x + item->x + item->w : 0.0f;
}

// A missing item reports a width of 64 here, where the edge functions report 0.
float ItemBarGetItemWidth(const ItemBar* bar, int32_t i) {
    const ItemBarItem* item = ItemAt(bar, i);
    return item ? item->w : 64.0f;
}

// Neighbours keep their place and nothing is redrawn; a layout call has to follow if they are to
// move.
void ItemBarSetItemWidth(ItemBar* bar, int32_t i, float w) {
    if (ItemBarItem* item = ItemAt(bar, i)) item->w = w;
}

uint32_t ItemBarTestItemFlags(const ItemBar* bar, int32_t i, uint32_t mask) {
    const ItemBarItem* item = ItemAt(bar, i);
    return item ? item->flags & mask : 0;
}

int32_t ItemBarGetItemId(const ItemBar* bar, int32_t i) {
    const ItemBarItem* item = ItemAt(bar, i);
    return item ? item->id : 0;
}

int32_t ItemBarGetItemValue(const ItemBar* bar, int32_t i) {
    const ItemBarItem* item = ItemAt(bar, i);
    return item ? item->value : 0;
}

// Stores the value silently; ItemBarChangeItemValue also redraws, and only when the value differs.
void ItemBarSetItemValue(ItemBar* bar, int32_t i, int32_t value) {
    if (ItemBarItem* item = ItemAt(bar, i)) item->value = value;
}

void ItemBarChangeItemValue(ItemBar* bar, int32_t i, int32_t value) {
    ItemBarItem* item = ItemAt(bar, i);
    if (item == nullptr || item->value == value) return;
    item->value = value;
    ItemBarInvalidateItem(bar, item);
}

// Gives a point one left of the item and five below it: for a bar at 10, 20 and an item at 30, 4
// with height 17, that is 39, 46.
void ItemBarGetPopupPoint(const ItemBar* bar, int32_t i, FloatPoint& out) {
    // Pop-ups open relative to the window, never at global screen positions.
    if (const ItemBarItem* item = ItemAt(bar, i)) out = {bar->x + item->x - 1, bar->y + item->y + item->h + 5};
}

// ---- Redraw requests ----

void ItemBarInvalRect(const ItemBar* bar, const FloatRect& rect) {
    WindowInvalContentRect(bar->window, rect);
}

void ItemBarInvalidate(const ItemBar* bar) {
    ItemBarInvalRect(bar, FloatRect{bar->x, bar->y, bar->w, bar->h});
}

// A field is redrawn with four extra points on every side, so a 200 by 17 field asks for 208 by
// 25.
void ItemBarInvalidateItem(const ItemBar* bar, const ItemBarItem* item) {
    FloatRect frame;
    ItemBarGetItemFrame(bar, item, frame);
    if (item->flags & kItemField) frame = {frame.x - 4, frame.y - 4, frame.w + 8, frame.h + 8};
    ItemBarInvalRect(bar, frame);
}

void ItemBarRedrawItem(ItemBar* bar, int32_t i) {
    ItemBarItem* item = ItemAt(bar, i);
    if (item != nullptr && IsVisible(item)) ItemBarInvalidateItem(bar, item);
}

// Stops at the first visible item with the id; a hidden one before it is passed over.
void ItemBarRedrawId(ItemBar* bar, int32_t id) {
    if (bar == nullptr) return;
    for (int32_t i = 1; i <= bar->count; ++i) {
        const ItemBarItem& item = Items(bar)[i - 1];
        if (item.id == id && IsVisible(&item)) {
            ItemBarInvalidateItem(bar, &item);
            return;
        }
    }
}

// The old item is redrawn while its number is still known, then the new one. Number 0 is allowed
// and simply leaves no item active.
void ItemBarSetActiveRedraw(ItemBar* bar, int32_t i) {
    if (bar == nullptr || i == bar->active) return;
    ItemBarRedrawItem(bar, bar->active);
    bar->active = i;
    ItemBarRedrawItem(bar, i);
}

void ItemBarClearActive(ItemBar* bar) {
    ItemBarItem* item = ItemAt(bar, bar ? bar->active : 0);
    if (item == nullptr) return;
    bar->active = 0;
    ItemBarInvalidateItem(bar, item);
}

// ---- Enabling, visibility, check state ----

void ItemBarEnableItem(ItemBar* bar, int32_t i, bool redraw) {
    SetFlag(bar, i, kItemEnabled, true, redraw);
}

void ItemBarDisableItem(ItemBar* bar, int32_t i, bool redraw) {
    SetFlag(bar, i, kItemEnabled, false, redraw);
}

void ItemBarShowItem(ItemBar* bar, int32_t i, bool redraw) {
    SetFlag(bar, i, kItemVisible, true, redraw);
}

void ItemBarHideItem(ItemBar* bar, int32_t i, bool redraw) {
    SetFlag(bar, i, kItemVisible, false, redraw);
}

// Touches only items whose id has 5 as its third hex digit from the right. The low five bits of
// the id choose the mask bit: 0x503 follows bit 3, and so does 0x523. Nothing is redrawn, so the
// caller must request that.
void ItemBarShowByMask(ItemBar* bar, uint32_t mask) {
    if (bar == nullptr) return;
    for (int32_t i = 1; i <= bar->count; ++i) {
        int32_t id = Items(bar)[i - 1].id;
        if ((id & 0xF00) != 0x500) continue;
        if ((mask >> (id & 31)) & 1)
            ItemBarShowItem(bar, i, false);
        else
            ItemBarHideItem(bar, i, false);
    }
}

// Only the first item with the id changes, even if it is hidden; a hidden one is not redrawn.
void ItemBarCheckItem(ItemBar* bar, int32_t id, bool on) {
    if (bar == nullptr) return;
    for (int32_t i = 1; i <= bar->count; ++i) {
        ItemBarItem& item = Items(bar)[i - 1];
        if (item.id != id) continue;
        item.flags = on ? item.flags | kItemOn : item.flags & ~kItemOn;
        if (IsVisible(&item)) ItemBarInvalidateItem(bar, &item);
        return;
    }
}

// ---- Hit testing ----

bool ItemBarHitIconShape(const FloatRect& r, FloatPoint p) {
    // The shape is a 32-point square centred at the top plus a full-width strip of 16 at the
    // bottom. In a 56 by 48 button the square spans x 12 to 44, and the corners beside it do not
    // count.
    return InRect(r.x + r.w / 2 - 16, r.y, 32, 32, p.x, p.y) || InRect(r.x, r.y + r.h - 16, r.w, 16, p.x, p.y);
}

// The tab is a trapezoid, widest at the bottom. The test amounts to: the distance from the centre
// is less than w / 2 - 0.3 times the height above the bottom edge. A tab 72 wide and 21 high
// reaches 36 to each side at the bottom and 29.7 at the top.
bool ItemBarHitTabShape(const FloatRect& r, FloatPoint p) {
    if (!(r.y <= p.y && p.y < r.y + r.h)) return false;
    double lhs = 6.0 * (10.0 * double(r.w) / 6.0 + double(p.y) - (double(r.y) + double(r.h)));
    double rhs = std::fabs(20.0 * (double(p.x) - (double(r.x) + double(r.w) / 2.0)));
    return lhs > rhs;
}

// The rectangle is passed apart from the item so that the point may be in bar or window
// coordinates, as long as both agree.
bool ItemBarHitItemRect(const ItemBarItem* item, const FloatRect& rect, FloatPoint point) {
    if (!IsVisible(item)) return false;
    switch (ItemBarKindOf(item)) {
    case kItemKindTab:
        return ItemBarHitTabShape(rect, point);
    case kItemKindIconButton:
        return ItemBarHitIconShape(rect, point);
    default:
        return InRect(rect.x, rect.y, rect.w, rect.h, point.x, point.y);
    }
}

bool ItemBarHitItem(const ItemBarItem* item, FloatPoint point) {
    return ItemBarHitItemRect(item, FloatRect{item->x, item->y, item->w, item->h}, point);
}

// The resize strip overrides the press and reaches almost five points to either side of the right
// edge, so it can hit outside the item. It depends on px alone.
int32_t ItemBarHitSegment(const ItemBarItem* item, float px, float py) {
    int32_t code = kHitNone;
    if (InItem(item, px, py)) code = (item->flags & kItemEnabled) ? kHitPress : kHitDisabled;
    float right = item->x + item->w;
    if ((item->flags & kItemResizable) && right - 5 < px && px < right + 5) code = kHitResize;
    return code;
}

int32_t ItemBarHitIconButton(const ItemBarItem* item, float px, float py) {
    if (!(item->flags & kItemEnabled)) return kHitNone;
    if (!ItemBarHitIconShape(FloatRect{item->x, item->y, item->w, item->h}, FloatPoint{px, py})) return kHitNone;
    return (item->flags & kItemPopup) ? kHitPopup : kHitPress;
}

// Does not look at the enabled flag; ItemBarHitTest calls it only for enabled cells.
int32_t ItemBarHitIconCell(const ItemBarItem* item, float px, float py) {
    if (!InItem(item, px, py)) return kHitNone;
    return (item->flags & kItemPopup) ? kHitPopup : kHitIconCell;
}

// The outer 20 points at each end act as buttons in one particular field each and are dead in the
// others. For a field at x 28 and 200 wide, text starts at 48 and ends at 208. The right end is
// tested first.
int32_t ItemBarHitEditField(const ItemBarItem* item, float px, float py) {
    if (!InItem(item, px, py)) return kHitNone;
    if (px > item->x + item->w - 20) return item->id == kSearchFieldId ? kHitClearSearch : kHitNone;
    if (px < item->x + 20) return item->id == kFindFieldId ? kHitPopup : kHitNone;
    return kHitField;
}

// ---- Tracking and pressing ----

int32_t ItemBarHitTest(const ItemBar* bar, float x, float y, int32_t& item) {
    item = 0;
    FloatPoint p{x, y};
    if (bar == nullptr || !ItemBarToLocal(bar, p)) return kHitNone;
    for (int32_t i = 1; i <= bar->count; ++i) {
        const ItemBarItem* it = ItemBarGetItem(bar, i);
        if (!(it->flags & kItemVisible) || !ItemBarHitItem(it, p)) continue;
        item = i;
        uint32_t kind = ItemBarKindOf(it);
        if (it->flags & kItemEnabled) {
            if (kind == kItemKindPopupCell) return kHitPopup;
            if (kind == kItemKindIconCell) return ItemBarHitIconCell(it, p.x, p.y);
            if (kind == kItemKindIconButton) return ItemBarHitIconButton(it, p.x, p.y);
            return kHitPress;
        }
        // Reached only by items that are not enabled; a field still answers to a click in that
        // state.
        if (it->flags & kItemField) return kind == kItemKindSearchField ? ItemBarHitEditField(it, p.x, p.y) : kHitField;
        return -1;
    }
    return -1;
}

// Runs its own mouse loop and returns only after the release: the item's id if that happened
// inside, else 0. The item must stay in place meanwhile, as its rectangle is worked out once at
// the start.
int32_t ItemBarTrack(ItemBar* bar, FloatPoint point, int32_t i) {
    ItemBarItem* item = ItemAt(bar, i);
    if (item == nullptr) return 0;
    FloatRect rect;
    ItemBarGetItemFrame(bar, item, rect);
    // Icon cells take one more point at the left; the right edge stays where it was because x and
    // w change together.
    if (ItemBarKindOf(item) == kItemKindIconCell) {
        rect.x -= 1;
        rect.w += 1;
    }
    bool pressed = false;
    GfxPoint where{point.x, point.y};
    for (;;) {
        bool inside = ItemBarHitItemRect(item, rect, FloatPoint{float(where.x), float(where.y)});
        // Redraws and sets the cursor only when the mouse crosses the edge, not on each move.
        if (inside != pressed) {
            pressed = inside;
            // The low 16 bits hold the lasting flags and the kind; the draw state above them is
            // replaced.
            item->flags = (item->flags & 0xFFFF) | (pressed ? kItemPressed : 0);
            ItemBarInvalRect(bar, rect);
            SetProgramCursor(pressed ? 10 : 0);
        }
        if (WindowTrackMouse(bar->window, where, -1.0) == 2) break;
    }
    // The release point decides, as the last move may have happened with the release.
    bool inside = ItemBarHitItemRect(item, rect, FloatPoint{float(where.x), float(where.y)});
    item->flags &= 0xFFFF;
    if (pressed || inside) ItemBarInvalRect(bar, rect);
    return inside ? item->id : 0;
}

// Shows the item pressed without tracking the mouse. Hand the returned item and out to
// ItemBarReleaseItem to undo it; a null result leaves out unchanged and must not be passed on.
ItemBarItem* ItemBarPressItem(ItemBar* bar, int32_t i, FloatRect& out) {
    ItemBarItem* item = ItemAt(bar, i);
    if (item == nullptr) return nullptr;
    item->flags = (item->flags & 0xFFFF) | kItemPressed;
    ItemBarGetItemFrame(bar, item, out);
    ItemBarInvalRect(bar, out);
    return item;
}

void ItemBarReleaseItem(ItemBar* bar, ItemBarItem* item, const FloatRect& rect) {
    item->flags &= 0xFFFF;
    ItemBarInvalRect(bar, rect);
}

// A state other than 0 handles events at once, so that the new look can appear before the caller
// goes on. A second call with 0 ends the flash and leaves its redraw to normal event handling.
void ItemBarFlashItem(ItemBar* bar, int32_t i, uint32_t state) {
    ItemBarItem* item = ItemAt(bar, i);
    if (item == nullptr) return;
    item->flags = (item->flags & 0xFFFF) | state;
    InvalPlainFrame(bar, item);
    if (state != 0) WinProcessEvents();
}

void SetProgramCursorIf(int32_t cursorId, bool condition) {
    SetProgramCursor(condition ? cursorId : 0);
}

// ---- Edit fields ----

bool ItemBarIsEditField(const ItemBar* bar, int32_t i) {
    const ItemBarItem* item = ItemAt(bar, i);
    return item != nullptr && (item->flags & (kItemVisible | kItemField)) == (kItemVisible | kItemField);
}

// Steps through the items and wraps at both ends. In the find bar, whose fields are items 1 and 4,
// going forwards from 4 passes 5 to 9 and returns 1.
int32_t ItemBarNextField(const ItemBar* bar, int32_t i, bool backwards) {
    int32_t start = i;
    // One full cycle at most: a bar without any visible field gives the start back.
    for (int32_t steps = 0; steps <= bar->count; ++steps) {
        if (backwards)
            i = i < 2 ? bar->count : i - 1;
        else
            i = i < bar->count ? i + 1 : 1;
        if (ItemBarIsEditField(bar, i)) return i;
    }
    return start;
}

// Returns null without changing the active item if the item, the content view or the new field is
// missing. Only after success does the item become active and its window the EditorWindow.
View* ItemBarOpenField(ItemBar* bar, const ShortString& text, int32_t i, float dx, float dy) {
    ItemBarItem* item = ItemAt(bar, i);
    View* content = item ? WindowGetContentView(bar->window) : nullptr;
    if (content == nullptr) return nullptr;
    FloatRect frame;
    ItemBarGetItemFrame(bar, item, frame);
    RectInset(frame, dx, dy);
    View* field = TextFieldCreateBarField(content, frame, text);
    if (field == nullptr) return nullptr;
    bar->active = i;
    ItemBarInvalidateItem(bar, item);
    EditorWindow = bar->window;
    return field;
}

// Pen is shared state, so this runs before the field is opened, and the values stay set
// afterwards.
static void ItemBarSetFieldAttributes() {
    Pen.font = 1024;
    Pen.face = 0;
    Pen.textSize = 11.0f;
    Pen.justification = 0;
}

View* ItemBarEditField(ItemBar* bar, const ShortString& text, int32_t i) {
    ItemBarSetFieldAttributes();
    return ItemBarOpenField(bar, text, i, 2, 2);
}

// The side inset of 24 keeps the text clear of the 20-point end zones that ItemBarHitEditField
// treats separately.
View* ItemBarEditSearchField(ItemBar* bar, const ShortString& text, int32_t i) {
    ItemBarSetFieldAttributes();
    return ItemBarOpenField(bar, text, i, 24, 2);
}

// ---- Layout ----

float ItemBarLayout(ItemBar* bar) {
    // Places visible items from the left, each overlapping the last by one point; hidden ones take
    // no room. Widths 100 and 80 give x 0 and 99 and a bar width of 178. The returned width is a
    // separate figure of at least 512.
    if (bar == nullptr) return 0;
    float running = 0;
    for (int32_t i = 1; i <= bar->count; ++i) {
        ItemBarItem& item = Items(bar)[i - 1];
        if (!IsVisible(&item)) continue;
        item.x = running;
        running += item.w - 1;
    }
    bar->w = running;
    return running < 512.0f ? 512.0f : running - 1.0f;
}

// Items before the first spacer keep their x, since running is still 0 there; those after it are
// packed one behind the other. Without a visible spacer nothing moves and the result is 0. On
// return rect.x holds the x of the last visible spacer.
float ItemBarLayoutFlexible(ItemBar* bar, FloatRect& rect) {
    if (bar == nullptr) return 0;
    float running = 0;
    float available = rect.w;
    for (int32_t i = 1; i <= bar->count; ++i) {
        ItemBarItem& item = Items(bar)[i - 1];
        if (!IsVisible(&item)) continue;
        switch (ItemBarKindOf(&item)) {
        case kItemKindSpace:
            // The spacer's value is the room kept free to its right. With 900 available, x 700 and
            // value 22, it becomes 178 wide and the next item starts at 878. If no room is left,
            // the next item starts at the spacer's own x.
            item.w = float(double(available) - double(item.value) - double(item.x));
            running = item.w > 0 ? item.x + item.w : item.x;
            rect.x = item.x;
            break;
        case kItemKindToggle:
            // Toggles overlap by one point like cells in ItemBarLayout, and stay put while running
            // is 8 or less.
            if (running > 8.0f) {
                item.x = running;
                running += item.w - 1;
            }
            break;
        default:
            if (running > 0.0f) {
                item.x = running;
                running += item.w;
            }
            break;
        }
    }
    return running;
}

// ---- The find-and-replace bar ----

// The nine items of the find bar: the find field with its previous and next arrows, the replace field, the three
// replace buttons, a spacer and the close box.
static void ItemBarFindBar(ItemBar* bar) {
    // The order fixes the item numbers, and each button's x follows from the label width of the
    // one before, with gaps of 8.
    ItemBarAppendCell(bar, 28, 4, 200, 17, kFindFieldId, 0, 0x4832);
    ItemBarAppendCell(bar, 236, 4, 20, 16, 135, 1, 0x412C);
    ItemBarAppendCell(bar, 256, 4, 20, 16, 137, 3, 0x412C);
    ItemBarAppendCell(bar, 296, 4, 200, 17, kReplaceFieldId, 0, 0x4831);
    float x = ItemBarAppendTextButton(bar, 504, 4, 120, 0, kItemVisible);
    x = ItemBarAppendTextButton(bar, x + 8, 4, 121, 0, kItemVisible);
    x = ItemBarAppendTextButton(bar, x + 8, 4, 122, 0, kItemVisible);
    // The spacer keeps 22 points: 17 for the close box and 5 beyond it. The close box starts at
    // the same x, and the layout then moves it to the right.
    ItemBarAppendCell(bar, x + 16, 4, 0, 0, 0, 22, 0x4001);
    ItemBarAppendCell(bar, x + 16, 4, 17, 17, 142, 0, 0x412F);
}

// The capacity of 9 must match the number of items ItemBarFindBar adds, or the last would be
// dropped. The layout runs on a copy because it overwrites the x of its rectangle.
ItemBar* ItemBarCreateFindBar(Win* window, const FloatRect& frame) {
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 9);
    if (bar == nullptr) return nullptr;
    ItemBarFindBar(bar);
    FloatRect layout = frame;
    ItemBarLayoutFlexible(bar, layout);
    return bar;
}
