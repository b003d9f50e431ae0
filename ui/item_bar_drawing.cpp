// Item bar drawing: per-kind drawers over the widget painters and icons, and the shared text primitives.
#include "ui/item_bar_drawing.h"

#include "core/current_context.h"
#include "core/number_text.h"
#include "platform/gfx.h"
#include "render/text_lines.h"
#include "texts/text_lookup.h"
#include "ui/icons.h"
#include "ui/widget_drawing.h"

#include <cmath>
#include <string>

namespace {

constexpr int32_t kUIFontSystem = 2;
constexpr int32_t kUIFontSmall = 4;
constexpr int32_t kUIFontLabel = 10;

FloatRect Frame(float x, float y, float w, float h) {
    return {x, y, w, h};
}

// Looks at bit 7 alone, so ids 128 to 255 pass and the higher bytes don't matter: 0x82 passes,
// 0x203 does not.
bool HasMarkBit(int32_t id) {
    return (id & 0x80) != 0;
}

// The drawer of each kind; kinds without one draw nothing.
using Drawer = void (*)(const ItemBarItem*, float, float, float, float, uint32_t);
struct KindDrawer {
    uint32_t kind;
    Drawer draw;
};

void DrawInfoIcon(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    IconDrawById(Frame(x, y, w, h), item->id, state);
}

// Serves both field kinds: an edit field returns after its frame, anything else gets the search
// frame. The magnifier is drawn after that frame so that it lies on top, starting 2 points further
// right. The state goes through unchanged, so item flags don't alter a field's look.
void DrawFieldFrame(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    if (ItemBarKindOf(item) == kItemKindEditField) {
        WidgetDrawEditFrame(ctx, Frame(x, y, w, h), state);
        return;
    }
    WidgetDrawSearchFrame(ctx, Frame(x, y, w, h), state);
    DrawSearchGlass(ctx, Frame(x + 2, y, w, h), state);
}

// Searched by kind, so the order of the rows is free, but each kind may appear once, since the
// loop in ItemBarDrawItemOfKind calls every match. Flexible spaces and list labels have no row and
// so draw nothing. A new kind that should show a press also needs a case in ItemBarEffectiveState.
constexpr KindDrawer kDrawers[] = {
    {kItemKindIcon, DrawInfoIcon},
    {kItemKindTool, ItemBarDrawToolButton},
    {kItemKindToggle, ItemBarDrawToggleIcon},
    {kItemKindPopupCell, ItemBarDrawCellBackground},
    {kItemKindMark, ItemBarDrawMarkButton},
    {kItemKindSegment, ItemBarDrawSegment},
    {kItemKindTab, ItemBarDrawTabCell},
    {kItemKindIconButton, ItemBarDrawIconButton},
    {kItemKindIconCell, ItemBarDrawIconCell},
    {kItemKindTextButton, ItemBarDrawTextButton},
    {kItemKindCloseBox, ItemBarDrawPlainCell},
    {kItemKindListText, ItemBarDrawListText},
    {kItemKindEditField, DrawFieldFrame},
    {kItemKindSearchField, DrawFieldFrame},
};

// The comparisons are strict, so rectangles that merely share an edge don't meet: an item from x 0
// to 32 is skipped for a region that starts at 32.
bool Meets(const FloatRect& a, const FloatRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

// Black when the active or the pressed bit is set, mid grey otherwise. The current bit doesn't
// count: 0x4 alone, the open item of an inactive window, gives grey.
TextColor ItemBarCreateTextColor(uint32_t state) {
    double g = (state & (kDrawActive | kDrawPressed)) ? 0.0 : 0.5;
    return {g, g, g, 1.0};
}

// ---- Text primitives ----

void ItemBarDrawCFText(float x, float y, float w, float h, std::string_view utf8, int32_t uiFontType, int32_t alignment,
                       int32_t truncation, uint32_t state) {
    // The font is created for each call and released at the end; a return added in between must
    // release it too.
    TextFont* font = TextFontCreateUI(TextUIFontType(uiFontType), 0);
    if (font == nullptr) return;
    TextColor color = ItemBarCreateTextColor(state);
    // The baseline lies three quarters of the way down the box: with y 10 and h 16 it is at 22.
    // Drawers that pass h - 1 thereby raise their text by 0.75 points.
    float baseline = y + 0.75f * h;
    // Alignment 0, 1 or 2 becomes a flush factor of 0, 0.5 or 1: left, centred or right.
    float flush = float(alignment) * 0.5f;
    if (truncation == 0)
        TextDrawLineAt(x, baseline, w, h, utf8, font, &color, flush);
    else
        TextDrawLine(x, baseline, w, h, utf8, font, &color, flush, TextTruncation(truncation));
    TextFontRelease(font);
}

void ItemBarDrawText(float x, float y, float w, float h, const ShortString& text, int32_t uiFontType, int32_t alignment,
                     int32_t truncation, uint32_t state) {
    std::string_view utf8 = ShortStringView(text);
    std::string check;
    // The decoded copy is thrown away; decoding serves as a check that the bytes are valid UTF-8.
    // Text that fails it is not drawn at all, and text that passes is drawn from its original
    // bytes.
    if (!LocaleDecodeToUTF8(utf8, kTextEncodingUTF8, check)) return;
    ItemBarDrawCFText(x, y, w, h, utf8, uiFontType, alignment, truncation, state);
}

// Mode 2 aligns right, mode 1 centres, any other mode aligns left. Centred text gets 4 more points
// on either side before it is truncated, and its middle stays put: x 100 and w 40 become 96 and
// 48, both centred on 120.
void ItemBarDrawSmallText(float x, float y, float w, float h, const ShortString& text, int32_t mode, uint32_t state) {
    if (mode == 2)
        ItemBarDrawText(x, y, w, h, text, kUIFontSmall, 2, 1, state);
    else if (mode == 1)
        ItemBarDrawText(x - 4, y, w + 8, h, text, kUIFontSmall, 1, 2, state);
    else
        ItemBarDrawText(x, y, w, h, text, kUIFontSmall, 0, 2, state);
}

void ItemBarDrawNumber(float x, float y, float w, float h, int32_t number, uint32_t state) {
    ShortString text = ShortStringFrom("#####");
    FillNumberTemplate(text, number);
    ItemBarDrawText(x, y, w, h, text, kUIFontLabel, 2, 0, state);
}

// Builds the list text for n, preceded by "m/" when both numbers are at least 1. With n 3 and m 2
// the result is "2/" followed by the text for 3 with the number filled in. For n below 2 the list
// text is taken as it stands, without a number put in.
void ItemBarFormatCountText(ShortString& text, int32_t windowKind, int32_t n, int32_t m) {
    ShortString count;
    GetListText(count, windowKind, 9, n);
    if (n >= 2) FillNumberTemplate(count, n);
    if (n >= 1 && m >= 1) {
        text = ShortStringFrom("######/");
        FillNumberTemplate(text, m);
    } else
        text.length = 0;
    PStringAppend(text, count);
}

void ItemBarDrawCountText(float x, float y, float w, float h, int32_t windowKind, int32_t n, int32_t m,
                          uint32_t state) {
    ShortString text;
    ItemBarFormatCountText(text, windowKind, n, m);
    ItemBarDrawText(x, y, w, h, text, kUIFontLabel, 1, 0, state);
}

void ItemBarGetPopupTextRect(FloatRect& r) {
    // Centres a 15-point line on the cell's rounded middle. This must come before r.h is
    // overwritten, as it needs the cell's full height: y 10 and h 22 give a middle of 21 and a top
    // of 13. The sides then lose 8 points at the left and 24 at the right, so a width of 100
    // leaves 68.
    r.y = float(std::nearbyint(r.y + r.h / 2.0f)) - 8;
    r.h = 15;
    r.x += 8;
    r.w -= 32;
}

// ---- Drawers ----

ItemBarState ItemBarEffectiveState(const ItemBarItem* item, ItemBarState state) {
    // A press replaces the incoming state rather than adding to it, so the current bit is lost
    // while the button is down. Text stays black, because ItemBarCreateTextColor also accepts the
    // pressed bit.
    bool pressed = (item->flags & kItemPressed) != 0;
    switch (ItemBarKindOf(item)) {
    case kItemKindTool:
    case kItemKindToggle:
    case kItemKindMark:
    case kItemKindIconButton:
    case kItemKindTextButton:
        // Tested before the press, so a disabled item looks disabled even while its press bit is
        // set.
        if (!(item->flags & kItemEnabled)) return 0;
        return pressed ? kDrawPressed : state;
    // These kinds don't look at the enabled flag: a disabled tab or column header draws like an
    // enabled one.
    case kItemKindSegment:
    case kItemKindTab:
    case kItemKindIconCell:
    case kItemKindCloseBox:
        return pressed ? kDrawPressed : state;
    case kItemKindPopupCell:
        // Unlike the other kinds, a pressed pop-up cell keeps the active bit, giving 0x20001 even
        // in an inactive window.
        return pressed ? (kDrawPressed | kDrawActive) : state;
    default:
        return state;
    }
}

void ItemBarDrawToolButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    FloatRect r = Frame(x, y, w, h);
    WidgetDrawToolButton(ctx, r, state);
    // Ids without bit 7 in their low byte get the bare button. The icon and the pop-up mark follow
    // the background, which would otherwise cover them.
    if ((item->id & 0xFF) & 0x80) ToolIconDraw(item, r, state);
    if (item->flags & kItemPopup) ToolIconDrawPopupMark(r, state);
}

void ItemBarDrawToggleIcon(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    FloatRect r = Frame(x, y, w, h);
    WidgetDrawToolButton(ctx, r, state);
    switch (item->id) {
    case 143:
        IconDrawGrid(ctx, r, state);
        break;
    case 144:
        IconDrawMagnet(ctx, r, state);
        break;
    case 145:
        IconDrawConnection(ctx, r, state);
        break;
    case 146:
        IconDrawBolt(ctx, r, state);
        break;
    default:
        break;
    }
    // Drawn after the icon so that the cross lies over it. It depends on the flag alone, so an id
    // without an icon above gets the cross too.
    if (!(item->flags & kItemOn)) IconDrawOffCross(ctx, r, state);
    if (item->flags & kItemPopup) IconDrawCornerPopupMark(ctx, r, state);
}

void ItemBarDrawCellBackground(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    if (CurrentContext == nullptr) return;
    WidgetDrawPopupCell(CurrentContext, Frame(x, y, w, h), ItemBarEffectiveState(item, state));
}

// The reserve affects the triangle only; the gear is always centred in a frame 10 points narrower,
// whichever reserve the caller passes.
static void DrawGearWithTriangle(GfxContext* ctx, const FloatRect& r, float reserve, uint32_t state) {
    DrawPopupTriangleAtRight(ctx, r, reserve, state);
    IconDrawGear(ctx, FloatRect{r.x, r.y, r.w - 10, r.h}, state);
}

void ItemBarDrawMarkButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    FloatRect r = Frame(x, y, w, h);
    WidgetDrawSegment(ctx, r, state);
    // Ids outside the range leave a plain segment, and so do 134 to 140, which have no case below.
    if (item->id < 130 || item->id > 141 || !HasMarkBit(item->id)) return;
    switch (item->id) {
    case 130:
        IconDrawPlus(ctx, r, state);
        break;
    case 131:
        IconDrawMinus(ctx, r, state);
        break;
    case 132:
        IconDrawChevronUp(ctx, r, state);
        break;
    case 133:
        IconDrawChevronDown(ctx, r, state);
        break;
    case 141:
        DrawGearWithTriangle(ctx, r, 10, state);
        break;
    default:
        break;
    }
}

void ItemBarDrawSegment(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    FloatRect r = Frame(x, y, w, h);
    WidgetDrawSegment(ctx, r, state);
    // A header cell with bit 7 in its id shows a mark chosen by its value, or stays blank for
    // other values; it returns before the title lookup, since its id doesn't encode a title.
    if (HasMarkBit(item->id)) {
        if (item->value == 149)
            DrawPadlockOpen(ctx, r, state);
        else if (item->value == 147)
            DrawCrossMark(ctx, r, state);
        return;
    }
    ShortString title;
    // The id packs two numbers: the part above the low byte selects the list, the low five bits
    // the title. Id 0x0503 asks for title 3 of list 5.
    GetListText(title, item->id >> 8, 3, item->id & 31);
    ItemBarDrawText(x + 2, y, w - 4, h - 1, title, kUIFontLabel, 1, 2, state);
}

void ItemBarDrawTabCell(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    WidgetDrawTab(ctx, Frame(x, y, w, h), state);
    ShortString label;
    GetKindText(label, 4, item->id);
    ItemBarDrawText(x, y, w, h - 1, label, kUIFontSystem, 1, 0, state);
}

void ItemBarDrawIconButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    // Paired with the restore at the end; a return added in between would leave the saved state on
    // the context's stack.
    GfxSaveGState(ctx);
    // The picture is centred across the button and sits at its top: a width of 56 leaves 12 points
    // on either side. With a height of 48 the label strip starts at y + 32, right below the
    // picture.
    FloatRect square{x + (w - 32) / 2, y, 32, 32};
    CGDrawTaskImage(square, item->id, state);
    if (item->flags & kItemPopup) DrawPopupTriangle(ctx, square.x + square.w, y + 27, 4, state);
    ShortString label;
    GetKindText(label, 2, item->id);
    // A label longer than its button (a narrow window) is cut at its end.
    ItemBarDrawText(x, y + h - 16, w, 16, label, kUIFontSmall, 1, 1, state);
    GfxRestoreGState(ctx);
}

void ItemBarDrawIconCell(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    FloatRect r = Frame(x, y, w, h);
    WidgetDrawSegmentCell(ctx, r, item->value, state);
    switch (item->id) {
    case 134:
        IconDrawFirst(ctx, r, state);
        break;
    case 135:
        IconDrawPrevious(ctx, r, state);
        break;
    case 136:
        IconDrawReturn(ctx, r, state);
        break;
    case 137:
        IconDrawNext(ctx, r, state);
        break;
    case 138:
        IconDrawLast(ctx, r, state);
        break;
    case 140:
        IconDrawTwoPages(ctx, r, state);
        break;
    case 139:
        // With a pop-up the page icon keeps to the left 30 points, so that the triangle has the
        // right end to itself; without one it gets the whole cell.
        if (item->flags & kItemPopup) {
            DrawPopupTriangleAtRight(ctx, r, 10, state);
            IconDrawPage(ctx, FloatRect{x, y, 30, h}, state);
        } else {
            IconDrawPage(ctx, r, state);
        }
        break;
    case 141:
        DrawGearWithTriangle(ctx, r, 12, state);
        break;
    default:
        break;
    }
}

void ItemBarDrawTextButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    state = ItemBarEffectiveState(item, state);
    FloatRect r = Frame(x, y, w, h);
    WidgetDrawTextButton(ctx, r, item->value, state);
    // Three ids show an icon instead of words; every other id is looked up as a label, set one
    // point higher than the button's frame.
    switch (item->id) {
    case 139:
        IconDrawPageSmall(ctx, r, state);
        break;
    case 137:
        IconDrawNext(ctx, r, state);
        break;
    case 135:
        IconDrawPrevious(ctx, r, state);
        break;
    default: {
        ShortString label;
        GetKindText(label, 12, item->id);
        ItemBarDrawText(x, y - 1, w, h, label, kUIFontSmall, 1, 0, state);
        break;
    }
    }
}

void ItemBarDrawPlainCell(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    if (CurrentContext == nullptr) return;
    WidgetDrawCloseBox(CurrentContext, Frame(x, y, w, h), ItemBarEffectiveState(item, state));
}

void ItemBarDrawListText(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    ShortString text;
    // A lookup that returns 0 or less draws nothing. The state is used as it comes, so the enabled
    // flag doesn't grey the label.
    if (GetListText(text, item->value, 5, item->id) > 0) ItemBarDrawText(x, y, w, h, text, kUIFontSmall, 0, 0, state);
}

// Redraws just a label strip, at a fixed 36 to 52 whatever y and h are given; that is where a
// 48-point icon button with its top at 4 has its label. The fill comes first to clear the old
// text.
void ItemBarDrawIconLabel(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state) {
    (void)y;
    (void)h;
    if (CurrentContext == nullptr) return;
    WidgetFillRect(CurrentContext, FloatRect{x, 36, w, 16}, state);
    ShortString label;
    GetKindText(label, 2, item->id);
    ItemBarDrawText(x, 36, w, 16, label, kUIFontSmall, 1, 0, state);
}

// ---- The owner's draw loop ----

void ItemBarDrawItemOfKind(const ItemBar* bar, int32_t index, uint32_t state) {
    // Item numbers start at 1. Visibility is not checked here, so a caller that draws a single
    // item must test it beforehand; ItemBarDrawItems does.
    if (bar == nullptr || CurrentContext == nullptr || index < 1 || index > bar->count) return;
    const ItemBarItem* item = ItemBarGetItem(bar, index);
    FloatRect frame;
    ItemBarGetItemFrame(bar, item, frame);
    for (const KindDrawer& d : kDrawers)
        if (d.kind == ItemBarKindOf(item)) d.draw(item, frame.x, frame.y, frame.w, frame.h, state);
}

void ItemBarDrawItems(const ItemBar* bar, bool windowActive, const FloatRect* region) {
    if (bar == nullptr || CurrentContext == nullptr) return;
    // Items are drawn in ascending order, so where neighbours share a border the later one is
    // painted over the earlier. Without a region every visible item is drawn.
    for (int32_t i = 1; i <= bar->count; ++i) {
        const ItemBarItem* item = ItemBarGetItem(bar, i);
        if (!(item->flags & kItemVisible)) continue;
        FloatRect frame;
        ItemBarGetItemFrame(bar, item, frame);
        if (region != nullptr && !Meets(frame, *region)) continue;
        // The current item gets 0x5 in an active window and 0x4 in an inactive one. An active
        // index of 0 matches nothing, since i starts at 1. Presses are not added here; the drawers
        // take them from the item's flags.
        ItemBarDrawItemOfKind(bar, i, (windowActive ? kDrawActive : 0) | (i == bar->active ? kDrawCurrent : 0));
    }
}
