// The info fields: values from the selection, the bar's layout for the kind of object, the field texts.
#include "editing/info_fields.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "editing/info_bar_hooks.h"
#include "editing/text_edit_hooks.h"
#include "render/bounds.h"
#include "render/rail_editing.h"
#include "ui/item_bar.h"

namespace {

// The layout code shown and the fields changed since the bar was drawn, by the names the info bar gives them.
constexpr int16_t GraphicRecord::*infoLayout = &GraphicRecord::infoField;
// Both aliases name words that other functions here reach directly as infoField and infoFlags, so
// a search for users of either word has to cover both spellings.
constexpr uint16_t GraphicRecord::*infoChanged = &GraphicRecord::infoFlags;

constexpr uint16_t kItemRotationCode = 19;
constexpr uint16_t kItemRadiusCode = 22;

// Stores a value and marks its field changed when it differs from the one kept.
void Store(GraphicRecord* g, InfoValue slot, int32_t field, float value) {
    // A kept value leaves its bit alone rather than clearing it, so bits gather over several calls
    // until a caller zeroes infoFlags or InfoBarUpdate does.
    if (g->infoValues[slot] == value) return;
    g->infoValues[slot] = value;
    g->infoFlags = uint16_t(g->infoFlags | field);
}

void StoreBox(GraphicRecord* g, float x, float y, float w, float h) {
    Store(g, kInfoValueX, kInfoX, x);
    Store(g, kInfoValueY, kInfoY, y);
    Store(g, kInfoValueW, kInfoW, w);
    Store(g, kInfoValueH, kInfoH, h);
}

// A line from a to b: its start, its vector, length and direction with the y axis turned upward.
void StoreVector(GraphicRecord* g, FloatPoint a, FloatPoint b) {
    // The vector is signed and document y grows downward, so only the angle gets h negated: from
    // (0, 10) to (10, 0) the stored H is -10 while the angle is taken from (10, 10).
    float w = b.x - a.x, h = b.y - a.y;
    StoreBox(g, a.x, a.y, w, h);
    Store(g, infoLength, kInfoLength, float(GeoHypot(w, h)));
    Store(g, infoAngle, kInfoAngle, float(GeoVectorAngle(w, -h)));
}

// The box round every point of a point list.
void StorePointBox(GraphicRecord* g, const uint8_t* item) {
    int32_t n = ItemPointCount(item);
    // An empty list has no point 0 to start the box from, so it gives an all-zero box.
    if (n <= 0) {
        StoreBox(g, 0, 0, 0, 0);
        return;
    }
    // Starting from the first point instead of zero keeps the document origin out of the box.
    // Points (10, 40) and (30, 20) give x 10, y 20, w 20, h 20; a single point gives a box of no
    // size.
    FloatPoint lo = ItemPointAt(item, 0), hi = lo;
    for (int32_t k = 1; k < n; ++k) {
        FloatPoint p = ItemPointAt(item, k);
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    StoreBox(g, lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// Gives the window only if it currently shows this very record and has its info bar part on;
// otherwise null, which callers take as nothing to arrange or redraw.
GraphicWindowRecord* ShownIn(const GraphicRecord* g) {
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (w == nullptr || w->graphic != g || !(w->head.partFlags & kWindowPartInfoBar)) return nullptr;
    return w;
}

} // namespace

// Masking with 0xF drops the pending-redraw bit. Bits 0 to 3 serve X and Y, 4 to 7 W and H, then
// come pairs for length (8), radius (10), angle (12), sweep (14) and rotation (16); bits 18 to 21
// are in every mask. A line thus takes 0x0F + 0x300 + 0x3000 + 0x3C0000 = 0x3C330F.
uint32_t InfoLayoutMask(int32_t layout) {
    switch (layout & 0xF) {
    case kInfoLayoutPoint:
        return 0x3C000F;
    case kInfoLayoutLine:
        return 0x3C330F;
    case kInfoLayoutBox:
        return 0x3F00FF;
    case kInfoLayoutRounded:
        return 0x3F0CFF;
    case kInfoLayoutRadiused:
        return 0x3C0CFF;
    case kInfoLayoutArc:
        return 0x3FF0FF;
    default: // nothing selected, point lists and paths, several objects
        return 0x3C00FF;
    }
}

// Bar items count from 1 and mask bits from 0, hence i - 1. x is the right edge of the last placed
// item: an icon 10 wide at the start goes to 8 and ends at 18, and an edit field after it goes to
// 22. Hidden items keep their old place and take no room.
void InfoBarArrange(ItemBar* bar, uint32_t mask) {
    if (bar == nullptr) return;
    float x = 0;
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        ItemBarItem* item = ItemBarGetItem(bar, i);
        if (!(mask & (1u << (i - 1)))) {
            item->flags &= ~kItemVisible;
            continue;
        }
        item->flags |= kItemVisible;
        switch (ItemBarKindOf(item)) {
        case kItemKindIcon:
            item->x = x + 8;
            x = item->x + item->w;
            break;
        case kItemKindEditField:
            item->x = x + 4;
            x = item->x + item->w;
            break;
        case kItemKindPopupCell:
            item->x = x + 12;
            x = item->x + item->w;
            break;
        case kItemKindSpace: {
            // The flexible space keeps its right edge: the close box after it stays at the bar's end.
            float right = item->x + item->w;
            item->x = x + 12;
            // With the space ending at 300 and the items before it now ending at 150, it starts at
            // 162 and becomes 138 wide, so it still ends at 300. The clamp keeps the width from
            // going negative when the packed items reach past that edge.
            item->w = std::max(0.0f, right - item->x);
            x = item->x + item->w;
            break;
        }
        default:
            item->x = x;
            break;
        }
    }
}

// While a redraw is pending the word holds the code plus 0x1000, such as 0x1004 for the box
// layout, which differs from the plain code, so a repeated call arranges the bar again. The code
// is stored even when no window shows the record; the pending bit then waits for InfoBarUpdate.
void InfoSetLayout(GraphicRecord* g, int32_t layout) {
    if (g == nullptr || g->*infoLayout == layout) return;
    if (GraphicWindowRecord* w = ShownIn(g)) InfoBarArrange(w->infoBar, InfoLayoutMask(layout));
    g->*infoLayout = int16_t(layout | kInfoRedrawAll);
}

void InfoFromObject(GraphicRecord* g, int32_t entry) {
    ObjectEntry* e = ObjIndexEntry(g, entry);
    if (e == nullptr) return;
    // Cleared here as well as in InfoFromSelection, because InfoFromDraggedObject comes here
    // directly; the bits then describe this computation alone.
    g->infoFlags = 0;
    // The -1 stands until a radius item or a rounded rect supplies a value. The two layouts with a
    // radius field are chosen only after that has happened.
    Store(g, infoRadius, kInfoRadius, -1);
    // An object without a rotation item is not turned; it must not show the rotation of the one shown before.
    Store(g, infoRotation, kInfoRotation, 0);
    bool radiusItem = false, connection = false;
    const uint8_t* main = nullptr;
    // Rotation, radius and connection point are read from the items ahead of the main item; the
    // loop stops at the first main item, so anything behind it is not looked at.
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (ItemIsMain(code)) {
            main = item;
            break;
        }
        if (code == kItemRotationCode) {
            Store(g, infoRotation, kInfoRotation, ItemF32(item, 4));
        } else if (code == kItemRadiusCode) {
            Store(g, infoRadius, kInfoRadius, ItemF32(item, 4));
            radiusItem = true;
        } else if (code == kItemAnsPnt) {
            FloatPoint p = ItemPointAt(item, 0);
            Store(g, kInfoValueX, kInfoX, p.x);
            Store(g, kInfoValueY, kInfoY, p.y);
            connection = true;
        }
    }
    if (main == nullptr) {
        // A bare connection point has no main item.
        if (connection) InfoSetLayout(g, kInfoLayoutPoint);
        return;
    }
    uint8_t kind = uint8_t(ItemCode(main) & 0xFF);
    switch (kind) {
    case kKindPnt: {
        FloatPoint p = ItemPointAt(main, 0);
        Store(g, kInfoValueX, kInfoX, p.x);
        Store(g, kInfoValueY, kInfoY, p.y);
        InfoSetLayout(g, kInfoLayoutPoint);
        break;
    }
    case kKindLine:
        StoreVector(g, ItemPointAt(main, 0), ItemPointAt(main, 1));
        InfoSetLayout(g, kInfoLayoutLine);
        break;
    case kKindCrve:
        // A curve is measured along the straight line from its point 0 to its point 2; point 1
        // does not enter into the length or angle.
        StoreVector(g, ItemPointAt(main, 0), ItemPointAt(main, 2));
        InfoSetLayout(g, kInfoLayoutLine);
        break;
    case kKindRRct:
        InfoSetRect(g, ItemRect(main));
        Store(g, infoRadius, kInfoRadius, ItemF32(main, 20));
        InfoSetLayout(g, kInfoLayoutRounded);
        break;
    case kKindArc:
        InfoSetRect(g, ItemRect(main));
        Store(g, infoAngle, kInfoAngle, ItemF32(main, 20));
        Store(g, infoSweep, kInfoSweep, ItemF32(main, 24));
        InfoSetLayout(g, kInfoLayoutArc);
        break;
    case kKindPoly:
    case kKindFree:
        StorePointBox(g, main);
        InfoSetLayout(g, radiusItem ? kInfoLayoutRadiused : kInfoLayoutPoints);
        break;
    case kKindPath:
        StorePointBox(g, main);
        InfoSetLayout(g, kInfoLayoutPoints);
        break;
    case kKindRail:
    case kKindCond: {
        // A mark wider than high is placed by its left end's middle, else by its top end's middle.
        FloatRect r = ItemRect(main);
        // A mark 40 wide and 10 high at (100, 50) shows (100, 55); one 10 wide and 40 high there
        // shows (105, 50). Equal sides count as upright. W and H stay those of the whole rect.
        if (r.w > r.h)
            StoreBox(g, r.x, r.y + r.h / 2, r.w, r.h);
        else
            StoreBox(g, r.x + r.w / 2, r.y, r.w, r.h);
        InfoSetLayout(g, kInfoLayoutBox);
        break;
    }
    default:
        // Other drawing kinds (0xA0 to 0xAF, 0xD0 to 0xDF) show nothing more; every other object by its frame.
        if ((kind & 0xF0) == 0xA0 && kind != kKindRect && kind != kKindOval && kind != kKindForm && kind != kKindPict &&
            kind != kKindText)
            break;
        if ((kind & 0xF0) == 0xD0) break;
        InfoSetRect(g, ItemRect(main));
        InfoSetLayout(g, kInfoLayoutBox);
        break;
    }
}

void InfoFromSelection(GraphicRecord* g) {
    if (g == nullptr) return;
    g->infoFlags = 0;
    if (!EditIsActive(g) && g->selCount > 0) {
        ObjectEntry* current = ObjIndexEntry(g, g->selIndex);
        // The count alone does not say which object is selected, so the current one must carry the
        // selected status itself; if it does not, the selection box is used even for a single
        // object.
        if (g->selCount == 1 && current != nullptr && (current->status & kStatusSelected)) {
            InfoFromObject(g, g->selIndex);
            return;
        }
        FloatBounds b{};
        GraphicGetSelectionBox(g, b);
        StoreBox(g, b.left, b.top, b.right - b.left, b.bottom - b.top);
        InfoSetLayout(g, kInfoLayoutSeveral);
        return;
    }
    // The values are document coordinates and InfoFieldText subtracts the user origin, so storing
    // the origin itself amounts to a position of zero.
    StoreBox(g, g->null.x, g->null.y, 0, 0);
    InfoSetLayout(g, kInfoLayoutNothing);
}

void InfoFromDraggedObject(GraphicRecord* g, int32_t entry) {
    ObjectEntry* e = g ? ObjIndexEntry(g, entry) : nullptr;
    if (e == nullptr) return;
    const uint8_t* main = ObjFindMainItem(g, e->offset);
    const uint8_t kind = main ? uint8_t(ItemCode(main) & 0xFF) : 0;
    const int32_t n = main ? ItemPointCount(main) : 0;
    // A point list being drawn shows the segment that follows the pointer, as a line does.
    if ((kind == kKindPoly || kind == kKindFree) && n >= 2) {
        g->*infoChanged = 0;
        Store(g, infoRotation, kInfoRotation, 0);
        StoreVector(g, ItemPointAt(main, n - 2), ItemPointAt(main, n - 1));
        InfoSetLayout(g, kInfoLayoutLine);
        return;
    }
    InfoFromObject(g, entry);
}

void GraphicRefreshDragInfo(GraphicRecord* g) {
    GraphicWindowRecord* w = ShownIn(g);
    if (w == nullptr) return;
    ObjectEntry* current = ObjIndexEntry(g, g->selIndex);
    // The same test as in InfoFromSelection, so the two must change together; only the
    // single-object case differs while dragging.
    if (!EditIsActive(g) && g->selCount == 1 && current != nullptr && (current->status & kStatusSelected))
        InfoFromDraggedObject(g, g->selIndex);
    else
        InfoFromSelection(g);
    InfoBarUpdate(g, w);
}

// Leaves infoFlags uncleared and the layout alone, since InfoFromObject calls it after it has
// already marked other fields and chooses the layout itself.
void InfoSetRect(GraphicRecord* g, const FloatRect& r) {
    StoreBox(g, r.x, r.y, r.w, r.h);
}

void InfoBarUpdate(GraphicRecord* g, GraphicWindowRecord* w) {
    if (g == nullptr || w == nullptr) return;
    // The sign test comes first because -1, meaning no layout chosen, has every bit set, the
    // 0x1000 one included; clearing that bit would turn it into another negative number. A full
    // redraw covers the changed fields too, so the single-field pass is skipped.
    if (g->infoField >= 0 && (g->infoField & kInfoRedrawAll)) {
        g->infoField = int16_t(g->infoField & ~kInfoRedrawAll);
        GraphicWindowRedrawInfoBar(w);
    } else if (g->infoFlags != 0 && w->infoBar != nullptr) {
        InfoBarRedrawChanged(g, w->infoBar);
    }
    // Dropped whether or not anything was drawn, so that the next round of stores starts with no
    // marks.
    g->infoFlags = 0;
}

void InfoBarRedrawChanged(GraphicRecord* g, ItemBar* bar) {
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        const ItemBarItem* item = ItemBarGetItem(bar, i);
        // A field's id is also its bit in infoFlags: a value of 5 redraws the fields with ids 1
        // and 4. Both item flags must be set, which keeps hidden fields and items that are not
        // fields out of the test.
        if ((item->flags & (kItemVisible | kItemField)) == (kItemVisible | kItemField) && (g->infoFlags & item->id))
            ItemBarRedrawItem(bar, i);
    }
}

void InfoRelayout(GraphicRecord* g) {
    if (g == nullptr) return;
    // Stores compare values only, so they cannot notice a change of unit or user origin, which
    // enter when the texts are made. With -1 no layout code matches, and the next refresh arranges
    // and redraws the whole bar. If the bar is not shown, the -1 stays until it is.
    g->infoField = -1;
    GraphicRefreshInfo(g);
}

void InfoForceLayout(GraphicWindowRecord* w) {
    if (w != nullptr) InfoRelayout(w->graphic);
}

void GraphicRefreshInfo(GraphicRecord* g) {
    GraphicWindowRecord* w = ShownIn(g);
    if (w == nullptr) return;
    InfoFromSelection(g);
    InfoBarUpdate(g, w);
}

void InfoFormatLength(const GraphicRecord* g, ShortString& out, float value) {
    out = ShortString{};
    if (g == nullptr || g->unitRecord == nullptr) return;
    const UnitRecord& unit = *g->unitRecord;
    std::string templ(UnitFieldText(unit.numberTemplate));
    // The sign goes into the template because the digits come from the absolute value.
    if (value < 0) templ = "-" + templ;
    out = ShortStringFrom(templ);
    float scaled = FloatRoundBias(std::fabs(value) * unit.factor);
    // Converting a float beyond the range of int64_t is undefined in C++, so infinite, NaN and
    // huge values become 0 digits. The template places the decimals: 40 units reading "10.00mm"
    // are the digits 1000, a factor of 25.
    int64_t digits = std::isfinite(scaled) && scaled < 9.0e15f ? int64_t(scaled) : 0;
    FillNumberTemplate(out, digits);
    PStringAppend(out, std::string(UnitFieldText(unit.name)));
}

void InfoFormatAngle(ShortString& out, float angle) {
    out = ShortStringFrom(angle < 0 ? "-##0.00\u00B0" : "##0.00\u00B0");
    // Hundredths of a degree become whole digits for the template: -12.25 gives 1225 and reads
    // "-12.25°".
    float scaled = FloatRoundBias(std::fabs(angle) * 100);
    int64_t digits = std::isfinite(scaled) && scaled < 9.0e15f ? int64_t(scaled) : 0;
    FillNumberTemplate(out, digits);
}

void InfoFieldText(const GraphicRecord* g, int32_t field, ShortString& out) {
    out = ShortString{};
    // The negative test is needed besides the low four bits, since -1 & 0xF is 15 and would pass
    // for the layout of several objects.
    if (g == nullptr || g->unitRecord == nullptr || g->infoField < 0 || (g->infoField & 0xF) == 0) return;
    switch (field) {
    case kInfoX:
        // Only the position is relative to the user origin: a stored X of 120 with the origin at
        // 100 reads as 20. Sizes, radius and length are shown as stored.
        InfoFormatLength(g, out, g->infoValues[kInfoValueX] - g->null.x);
        break;
    case kInfoY:
        InfoFormatLength(g, out, g->infoValues[kInfoValueY] - g->null.y);
        break;
    case kInfoW:
        InfoFormatLength(g, out, g->infoValues[kInfoValueW]);
        break;
    case kInfoH:
        InfoFormatLength(g, out, g->infoValues[kInfoValueH]);
        break;
    case kInfoRadius:
        InfoFormatLength(g, out, g->infoValues[infoRadius]);
        break;
    case kInfoLength:
        InfoFormatLength(g, out, g->infoValues[infoLength]);
        break;
    case kInfoAngle:
        InfoFormatAngle(out, g->infoValues[infoAngle]);
        break;
    case kInfoSweep:
        InfoFormatAngle(out, g->infoValues[infoSweep]);
        break;
    case kInfoRotation:
        InfoFormatAngle(out, g->infoValues[infoRotation]);
        break;
    default:
        break;
    }
}

// A dragged rail or duct: its rect in the fields, shown at once.
static void WorkShowSubItemInfo(GraphicRecord* g, const FloatRect& rect) {
    // The layout is left as it is, so after the first step only the position and size fields that
    // changed are redrawn.
    GraphicWindowRecord* w = ShownIn(g);
    if (w == nullptr) return;
    InfoSetRect(g, rect);
    InfoBarUpdate(g, w);
}

// Until this has run, WorkInfoHook does not lead to this file's function, so it must come before
// the first drag that should show in the bar.
void InfoInstallHooks() {
    WorkInfoHook = WorkShowSubItemInfo;
}
