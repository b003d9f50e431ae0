// Line and fill attribute commands: gathering, window attributes and appliers.
#include "editing/attribute_commands.h"
#include "editing/graphic_styles.h"
#include "editing/text_attributes.h"

#include <algorithm>
#include <cstring>

#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/palette.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "editing/undo.h"
#include "render/bounds.h"
#include "render/fills.h"
#include "render/line_styles.h"
#include "render/selection.h"
#include "ui/menu_build.h"
#include "ui/popup_menus.h"
#include "ui/swatch_grid.h"
#include "ui/value_dialogs.h"

namespace {

// The top four bits of a fill kind choose its type: 0 is a pattern, or no fill when the whole
// value is 0; 1 is a hatch with its number in the low byte; 2 is a gradient. So 5 is pattern 5,
// 0x1003 is hatch 3, and both 0x2034 and 0x2846 mask to the gradient type.
constexpr uint16_t kFillTypeMask = 0xF000;
constexpr uint16_t kFillHatch = 0x1000;
constexpr uint16_t kFillGradient = 0x2000;
// Line kinds from 32 up are wires. Gathering turns them into 32 plus a colour code, so two wires
// of different colours count as different kinds; WindowToggleWireDash tests the same value as bit
// 0x20.
constexpr uint16_t kWireKind = 32;

// The widths behind the width menu, where item n takes entry n - 1. They are in document units of
// a quarter millimetre, so 4.0 is 1 mm. Adding or moving an entry shifts the item numbers that
// LineSizeCommand tests for the metric.
constexpr float kLineWidths[] = {0, 0.0625f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};

// Views the raw value storage as line or fill slots. A set must stay with one slot type from
// gathering to marking, because the same slot bit stands for different values in the two: slot 3
// is the line width but is not used by the fill code.
template <class T> T& Slots(AttributeSet& set) {
    static_assert(sizeof(T) == sizeof(set.values));
    return *reinterpret_cast<T*>(set.values);
}

template <class T> const T& Slots(const AttributeSet& set) {
    static_assert(sizeof(T) == sizeof(set.values));
    return *reinterpret_cast<const T*>(set.values);
}

// Bit 163, for example, is bit 3 of byte 20. Bits outside 0 to 255 are dropped, so an odd hatch
// number such as 0x10FF (bit 40 + 255) cannot write past the array.
void SetMark(AttributeSet& set, int32_t bit) {
    if (bit >= 0 && bit < 256) set.marks[bit / 8] |= uint8_t(1u << (bit % 8));
}

// Notes a value: the first fills the slot, a different later one sets the slot's mixed bit.
template <class V> void Note(AttributeSet& set, uint32_t slot, V& stored, V value) {
    // The stored value stays the first one seen, even when the slot becomes mixed; the slot bit
    // shifted by kMixedShift is what tells readers that other values follow.
    if (!(set.mask & slot)) {
        stored = value;
        set.mask |= slot;
    } else if (stored != value) {
        set.mask |= slot << kMixedShift;
    }
}

// Notes a value that the pen follows as the walk runs: the first value loads the pen field; a later different value
// that the pen does not hold yet gets the mixed mark in the pop-up being prepared and loads the pen. So every
// distinct value after the first is dash-marked while walking and the first one is marked at the end.
template <class V, class P, class Mark>
void NoteTracked(AttributeSet& set, uint32_t slot, V& stored, V value, P& penField, Mark mark) {
    // For the values A, B, B, C the pen goes A, B, B, C: B and C are each dash-marked once and A
    // stays in the slot. The pen therefore ends on the last differing value, and callers that want
    // the gathered first values must load it again from the set.
    if (!(set.mask & slot)) {
        stored = value;
        set.mask |= slot;
        penField = P(value);
        return;
    }
    // A return to the first value leaves the pen alone, since that value gets its mark at the end
    // from LinePopupMarks.
    if (stored == value) return;
    set.mask |= slot << kMixedShift;
    // The pen doubles as the memory of the last marked value, which spares a repeated menu call
    // for runs of equal objects. The mixed bit is already set above, so it does not depend on this
    // shortcut.
    if (P(value) == penField) return;
    if (AttributeMarkMenu) mark(AttributeMarkMenu, value);
    penField = P(value);
}

void NoteLineKind(AttributeSet& set, LineSlots& s, int16_t kind) {
    NoteTracked(set, kSlot1, s.kind, kind, Pen.lineKind, [](Menu* m, int16_t v) { LineDashMenuCheck(m, v, -1); });
}
void NoteLineCaps(AttributeSet& set, LineSlots& s, int16_t caps) {
    NoteTracked(set, kSlot2, s.caps, caps, Pen.lineCaps, [](Menu* m, int16_t v) { LineCapsMenuCheck(m, v, -1); });
}
void NoteLineSize(AttributeSet& set, LineSlots& s, float size) {
    NoteTracked(set, kSlot3, s.size, size, Pen.lineWidth, [](Menu* m, float v) { LineSizeMenuCheck(m, v, -1); });
}
// The arrow numbers 5 and 6 passed to ArrowMenuCheck must match those in LinePopupMarks, or the
// dashes set during gathering and the final mark land in different menus.
void NoteFore(AttributeSet& set, LineSlots& s, uint16_t fore) {
    NoteTracked(set, kSlot5, s.fore, fore, Pen.beginArrow, [](Menu* m, uint16_t v) { ArrowMenuCheck(m, 5, v, -1); });
}
void NoteBack(AttributeSet& set, LineSlots& s, uint16_t back) {
    NoteTracked(set, kSlot6, s.back, back, Pen.endArrow, [](Menu* m, uint16_t v) { ArrowMenuCheck(m, 6, v, -1); });
}
void NoteArrows(AttributeSet& set, LineSlots& s, uint16_t fore, uint16_t back) {
    NoteFore(set, s, fore);
    NoteBack(set, s, back);
}

// Besides the slot, which holds just the first kind, the mark bits collect every kind met, so the
// fill pop-up can dash them all without a tracked pen. Bits 161 to 165 belong to items 1 to 5 of
// the pop-up, bits from 0 to the patterns, 41 to 56 to the hatches, 169 and 170 to the two
// gradient families.
void AttrNoteFillKind(AttributeSet& set, FillSlots& s, uint16_t kind) {
    Note(set, kSlot1, s.kind, int16_t(kind));
    uint16_t low = kind & 0xFF;
    if (kind == 0) {
        SetMark(set, 161);
    } else if ((kind & kFillTypeMask) == 0) {
        SetMark(set, 162);
        SetMark(set, int32_t(kind) - 1);
    } else if ((kind & kFillTypeMask) == kFillHatch) {
        SetMark(set, 163);
        SetMark(set, 40 + low);
    } else {
        SetMark(set, 165);
        // The swatch of the first gradient family is a row of nine from bits 1 to 3 and a column
        // from the high nibble. For 0x2034 the row is 2 and the column 3, giving bit 80 + 2 * 9 +
        // 3 = 101.
        if ((kind & 0xFF00) == 0x2000) {
            SetMark(set, 169);
            SetMark(set, 80 + ((low >> 1) & 7) * 9 + (low >> 4));
        } else if ((kind & 0xFF00) == 0x2800) {
            // The second family has rows of five and takes its column from the top three bits. For
            // 0x2846 the row is 3 and the column 2, giving bit 120 + 3 * 5 + 2 = 137.
            SetMark(set, 170);
            SetMark(set, 120 + ((low >> 1) & 7) * 5 + (low >> 5));
        }
    }
}

// Replaces a stored wire kind by 32 plus the code of its colour, so that the kind alone identifies
// the wire entry in the dash menu. Kinds below 32 pass unchanged and ignore the colour.
uint16_t GatheredLineKind(uint16_t kind, uint32_t color) {
    return kind >= kWireKind ? uint16_t(kWireKind + WireColorCode(color)) : kind;
}

bool Editable(GraphicRecord* g, ObjectEntry* e) {
    return ObjIsEditable(g, e) != 0;
}

// The selected entries and the members of the groups they open, locked ones included.
template <class Visit> void WalkSelectionWithMembers(GraphicRecord* g, bool skipLocked, Visit visit) {
    // The status and layer tests apply to the entry that opens a group; its members are visited
    // whatever their own status. A visitor that must spare locked members has to test them itself,
    // as GraphicSetLineColor does.
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusSelected) || (e->status & kStatusDeleted) || !Editable(g, e)) continue;
        // A skipped locked group does not skip its members: the loop goes on to them one by one,
        // and each is judged by its own status.
        if (skipLocked && (e->status & kStatusLocked)) continue;
        visit(e);
        int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
        // The member loop advances the outer index, so no member is visited a second time on its
        // own account. The bound on i ends the walk when the index runs out before the group
        // closes.
        while (depth > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            visit(member);
            depth = GroupNestingStep(ObjStatusKind(member->status), depth);
        }
    }
}

// The selected, unlocked entries on editable layers, without group members.
template <class Visit> bool ForSelected(GraphicRecord* g, Visit visit) {
    // The visitor returns whether it wrote anything, and the walk returns whether any visitor did;
    // the setters use that to decide on the modified mark. A null record is accepted and counts as
    // unchanged.
    bool changed = false;
    if (!g || !g->objects) return false;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // One comparison demands the selected bit and the absence of both the locked and the
        // deleted bit.
        if (!e || (e->status & (kStatusSelected | kStatusLocked | kStatusDeleted)) != kStatusSelected) continue;
        if (!Editable(g, e)) continue;
        if (visit(e)) changed = true;
    }
    return changed;
}

bool HasSelection(GraphicWindowRecord* w) {
    return w && w->graphic && w->graphic->selCount > 0;
}

// An applier that found nothing to write leaves the document unmodified and its preview as it was.
void AfterChange(GraphicRecord* g, bool changed, bool preview) {
    if (!changed) return;
    GraphicMarkModified(g);
    if (preview) GraphicUpdatePreview(g);
}

// When bounds changed, the selection is invalidated both before and after it is recomputed, so
// that the area it gives up is redrawn as well as the area it takes. Without a bounds change one
// invalidation is enough.
void RefreshBounds(GraphicRecord* g, bool anyBounds) {
    GraphicInvalSelection(g);
    if (anyBounds) {
        GraphicUpdateSelection(g);
        GraphicInvalSelection(g);
    }
}

// Gives null when there is no front document window; the swatch entry points then do nothing.
GraphicWindowRecord* FrontGraphicWindow() {
    Win* front = FrontDocumentWindow();
    return front ? GraphicWindowRecordOf(front) : nullptr;
}

// Swaps the two halves of the byte at the given shift: for 0x1200 and shift 8 the result is 0x21,
// already shifted down.
uint16_t SwapNibbles(uint32_t c, int shift) {
    uint32_t byte = (c >> shift) & 0xFF;
    return uint16_t(((byte & 0x0F) << 4) | ((byte & 0xF0) >> 4));
}

// A gradient packs both its end colours into 32 bits, one in the high nibble of each byte and the
// other in the low nibble. Swapping the nibbles of all four bytes exchanges the ends with their
// transparencies: 0x12345678 becomes 0x21436587, and a second swap restores it.
uint32_t SwapGradient(uint32_t c) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(SwapNibbles(c, shift)) << shift;
    return out;
}

} // namespace

// While this is set, NoteTracked dash-marks differing values in that menu. LinePopupUpdate sets it
// just for its own gathering; with null here, gathering touches no menu.
Menu* AttributeMarkMenu = nullptr;

bool AttributeMarked(const AttributeSet& set, int32_t bit) {
    return bit >= 0 && bit < 256 && (set.marks[bit / 8] & (1u << (bit % 8)));
}

// ---- Gathering

void ObjGatherLineAttributes(GraphicRecord* g, ObjectEntry* e, AttributeSet& set) {
    // One object can carry its line attributes in a single style item or in separate kind, size
    // and colour items, so both forms feed the same slots. The walk does not stop at the first
    // item, and two items that disagree within one object also make a slot mixed.
    LineSlots& s = Slots<LineSlots>(set);
    bool arrows = false;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        switch (ItemCode(item)) {
        case kItemLineStyle: {
            uint32_t color = ItemU32(item, 12);
            NoteLineKind(set, s, int16_t(GatheredLineKind(ItemU16(item, 4), color)));
            NoteLineCaps(set, s, ItemI16(item, 6));
            NoteLineSize(set, s, ItemF32(item, 8));
            Note(set, kSlot4, s.color, color);
            break;
        }
        case kItemLineKind:
            // This item has no colour of its own, so a wire kind is coded with colour 0.
            NoteLineKind(set, s, int16_t(GatheredLineKind(ItemU16(item, 4), 0)));
            NoteLineCaps(set, s, ItemI16(item, 6));
            break;
        case kItemLineSize:
            NoteLineSize(set, s, ItemF32(item, 4));
            break;
        case kItemLineColor:
            Note(set, kSlot4, s.color, ItemU32(item, 4));
            break;
        case kItemLineArrow:
            arrows = true;
            // The low twelve bits hold the arrow's three nibbles, which the arrow menus choose;
            // the bits above them are dropped so that they cannot make equal arrows look
            // different.
            NoteArrows(set, s, uint16_t(ItemU16(item, 4) & 0xFFF), uint16_t(ItemU16(item, 6) & 0xFFF));
            break;
        default:
            break;
        }
    }
    // An object without an arrow item counts as having no arrows. Otherwise a selection of one
    // arrowed and one plain line would be reported as uniformly arrowed.
    if (!arrows) NoteArrows(set, s, 0, 0);
}

void GraphicGatherLineAttributes(GraphicRecord* g, AttributeSet& set) {
    if (!g || g->selCount < 1) return;
    WalkSelectionWithMembers(g, false, [&](ObjectEntry* e) { ObjGatherLineAttributes(g, e, set); });
}

void WindowGatherLineAttributes(GraphicWindowRecord* w, AttributeSet& set) {
    if (!w) return;
    // The selection must be gathered first. With nothing selected, all six slots then come from
    // the window.
    GraphicGatherLineAttributes(w->graphic, set);
    LineSlots& s = Slots<LineSlots>(set);
    // The window's values only fill the slots the selection left empty.
    if (!(set.mask & kSlot1)) NoteLineKind(set, s, int16_t(GatheredLineKind(w->lineDash, w->lineColor)));
    // Each slot is tested before it is noted, so a window value that differs from the selection
    // can never set a mixed bit.
    if (!(set.mask & kSlot2)) NoteLineCaps(set, s, int16_t(w->lineCaps));
    if (!(set.mask & kSlot3)) NoteLineSize(set, s, w->lineSize);
    if (!(set.mask & kSlot4)) Note(set, kSlot4, s.color, w->lineColor);
    if (!(set.mask & kSlot5)) NoteFore(set, s, uint16_t(w->lineFore & 0xFFF));
    if (!(set.mask & kSlot6)) NoteBack(set, s, uint16_t(w->lineBack & 0xFFF));
}

void ObjGatherFillAttributes(GraphicRecord* g, ObjectEntry* e, AttributeSet& set) {
    FillSlots& s = Slots<FillSlots>(set);
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        switch (ItemCode(item)) {
        case kItemFillKind:
            AttrNoteFillKind(set, s, ItemU16(item, 4));
            Note(set, kSlot2, s.wide, ItemI16(item, 6));
            break;
        case kItemFillStyle: {
            uint16_t kind = ItemU16(item, 4);
            AttrNoteFillKind(set, s, kind);
            Note(set, kSlot2, s.wide, ItemI16(item, 6));
            // The 32-bit value at offset 8 is a pair of gradient colours for a gradient and a
            // plain colour otherwise. The kind decides the slot, so the two meanings are never
            // compared with each other.
            if (kind & kFillGradient)
                Note(set, kSlot5, s.gradient, ItemU32(item, 8));
            else
                Note(set, kSlot4, s.color, ItemU32(item, 8));
            break;
        }
        case kItemFillColor:
            Note(set, kSlot4, s.color, ItemU32(item, 4));
            break;
        default:
            break;
        }
    }
}

void GraphicGatherFillAttributes(GraphicRecord* g, AttributeSet& set) {
    if (!g || g->selCount < 1) return;
    WalkSelectionWithMembers(g, false, [&](ObjectEntry* e) { ObjGatherFillAttributes(g, e, set); });
}

void WindowGatherFillAttributes(GraphicWindowRecord* w, AttributeSet& set) {
    if (!w) return;
    // A selection of gradients fills the gradient slot but may leave the colour slot empty; the
    // window's own colour then fills it, and the reverse holds for plain fills.
    GraphicGatherFillAttributes(w->graphic, set);
    FillSlots& s = Slots<FillSlots>(set);
    if (!(set.mask & kSlot1)) AttrNoteFillKind(set, s, w->fillKind);
    if (!(set.mask & kSlot2)) Note(set, kSlot2, s.wide, int16_t(w->fillWide));
    if (!(set.mask & kSlot4)) Note(set, kSlot4, s.color, w->fillColor);
    if (!(set.mask & kSlot5)) Note(set, kSlot5, s.gradient, w->gradColors);
}

void WindowLoadLinePen(GraphicWindowRecord* w) {
    AttributeSet set{};
    WindowGatherLineAttributes(w, set);
    const LineSlots& s = Slots<LineSlots>(set);
    // Gathering has left the pen on the last differing values it met, so all six fields are set
    // again from the slots, which hold the first ones.
    PenSetLineStyle(LineAttributes{uint16_t(s.kind), uint16_t(s.caps), s.size, s.color, s.fore, s.back});
}

void WindowLoadFillPen(GraphicWindowRecord* w) {
    AttributeSet set{};
    WindowGatherFillAttributes(w, set);
    const FillSlots& s = Slots<FillSlots>(set);
    PenSetFillStyle(FillAttributes{uint16_t(s.kind), uint16_t(s.wide), s.color});
}

// ---- Marking the pop-ups

void MenuMarkFromBits(Menu* menu, const AttributeSet& set, int32_t base, int32_t count) {
    // Bit base + i belongs to item i. A single set bit gets a check mark; several get a dash each.
    // With bits 162 and 163 set and base 160, items 2 and 3 are both dashed. With none set the
    // menu is left as it is.
    if (!menu) return;
    int32_t set_bits = 0;
    for (int32_t i = 1; i <= count; ++i)
        if (AttributeMarked(set, base + i)) ++set_bits;
    if (set_bits == 0) return;
    for (int32_t i = 1; i <= count; ++i)
        if (AttributeMarked(set, base + i)) MenuSetItemState(menu, i, set_bits == 1 ? 1 : -1);
}

// Packs 64 marks for a swatch grid, bit i standing for mark first + i. With first 80, the gradient
// mark 101 becomes bit 21.
uint64_t AttributeMarkWord(const AttributeSet& set, int32_t first) {
    uint64_t word = 0;
    for (int32_t i = 0; i < 64; ++i)
        if (AttributeMarked(set, first + i)) word |= uint64_t(1) << i;
    return word;
}

// An inverted window exchanges black and white and leaves other colours alone. The top byte
// survives in both directions: 0x11000000 is shown as 0x11FFFFFF and the reverse.
uint32_t WindowShownColor(const GraphicWindowRecord* w, uint32_t color) {
    if (!w || !(w->option & kModeInverted)) return color;
    uint32_t rgb = color & 0xFFFFFF;
    if (rgb == 0) return (color & 0xFF000000) | 0xFFFFFF;
    if (rgb == 0xFFFFFF) return color & 0xFF000000;
    return color;
}

namespace {

// The result follows the menu state convention used here: 1 for a check mark, -1 for the dash of a
// mixed slot.
int SlotState(const AttributeSet& set, uint32_t slot) {
    return (set.mask & (slot << kMixedShift)) ? -1 : 1;
}

} // namespace

void ColorMenuMarkShown(Menu* colors, const GraphicWindowRecord* w, uint32_t color) {
    if (!colors) return;
    // The colour is converted first, so the preselected swatch is the one the user sees in an
    // inverted window rather than the stored value.
    color = WindowShownColor(w, color);
    if (SwatchGrid* grid = SwatchGridOfItem(colors, 1)) ColorSwatchPreselect(colors, color, grid->paletteId);
    ShadeSwatchPreselect(colors, color);
}

// Marks the first value of every filled slot. For a mixed slot this adds the last missing dash,
// the other values having been dashed during gathering if AttributeMarkMenu was set; without that,
// just the first value shows.
void LinePopupMarks(Menu* menu, const GraphicWindowRecord* w, const AttributeSet& set) {
    if (!menu) return;
    const LineSlots& s = Slots<LineSlots>(set);
    if (set.mask & kSlot1) LineDashMenuCheck(menu, s.kind, SlotState(set, kSlot1));
    if (set.mask & kSlot3) LineSizeMenuCheck(menu, s.size, SlotState(set, kSlot3));
    if (set.mask & kSlot4) ColorMenuMarkShown(MenuGetItemSubmenu(menu, 3), w, s.color);
    if (set.mask & kSlot2) LineCapsMenuCheck(menu, s.caps, SlotState(set, kSlot2));
    if (set.mask & kSlot5) ArrowMenuCheck(menu, 5, s.fore, SlotState(set, kSlot5));
    if (set.mask & kSlot6) ArrowMenuCheck(menu, 6, s.back, SlotState(set, kSlot6));
}

void LinePopupUpdate(Menu* menu, GraphicWindowRecord* w) {
    if (!menu) return;
    if (prf.PrfColorTable == 0) MenuAppendEllipsis(menu, 3);
    AttributeSet set{};
    // The menu has to be in place before gathering, which marks the differing values as it runs,
    // and is cleared right after so that a later gathering does not mark this menu.
    AttributeMarkMenu = menu;
    WindowGatherLineAttributes(w, set);
    AttributeMarkMenu = nullptr;
    const LineSlots& s = Slots<LineSlots>(set);
    LinePopupMarks(menu, w, set);
    // This load must come before StyleMarkLine, which is handed no attribute values, and it is
    // also the state that LineStyleCommand relies on when a style is deleted.
    PenSetLineStyle(LineAttributes{uint16_t(s.kind), uint16_t(s.caps), s.size, s.color, s.fore, s.back});
    // Styles are compared only with a whole, unmixed set of kind, caps, size and colour.
    if ((set.mask & 0x3F0F) == 0x0F) StyleMarkLine(StyleList, menu, kLineFirstStyleItem);
}

void FillPopupMarks(Menu* menu, const GraphicWindowRecord* w, const AttributeSet& set) {
    if (!menu) return;
    const FillSlots& s = Slots<FillSlots>(set);
    // The bases must agree with the bits set in AttrNoteFillKind: 160 + item for the pop-up
    // itself, 40 + item for the hatches, 168 + item for the two gradient families, and 0, 80 and
    // 120 for the first swatch of each grid.
    MenuMarkFromBits(menu, set, 160, 5);
    PatternSwatchPreselect(MenuGetItemSubmenu(menu, 2), AttributeMarkWord(set, 0));
    MenuMarkFromBits(MenuGetItemSubmenu(menu, 3), set, 40, 16);
    if (set.mask & kSlot4) ColorMenuMarkShown(MenuGetItemSubmenu(menu, 4), w, s.color);
    if (Menu* gradient = MenuGetItemSubmenu(menu, 5)) {
        MenuMarkFromBits(gradient, set, 168, 2);
        GradientSwatchPreselect(MenuGetItemSubmenu(gradient, 1), AttributeMarkWord(set, 80));
        GradientSwatchPreselect(MenuGetItemSubmenu(gradient, 2), AttributeMarkWord(set, 120));
        if (set.mask & kSlot5) {
            ColorMenuMarkShown(MenuGetItemSubmenu(gradient, 4), w, GradientStartColor(s.gradient));
            ColorMenuMarkShown(MenuGetItemSubmenu(gradient, 5), w, GradientEndColor(s.gradient));
        }
    }
}

// Unlike the line pop-up, this one needs no mark menu while gathering, because the mark bits
// already remember every fill kind that was met.
void FillPopupUpdate(Menu* menu, GraphicWindowRecord* w) {
    if (!menu) return;
    if (prf.PrfColorTable == 0) MenuAppendEllipsis(menu, 4);
    AttributeSet set{};
    WindowGatherFillAttributes(w, set);
    const FillSlots& s = Slots<FillSlots>(set);
    FillPopupMarks(menu, w, set);
    PenSetFillStyle(FillAttributes{uint16_t(s.kind), uint16_t(s.wide), s.color});
    // Styles are compared only when kind, width and colour are each filled and unmixed. The
    // gradient slot is left out of the test, so mixed gradient colours do not prevent a match.
    if ((set.mask & 0xB0B) == 0x0B) StyleMarkFill(StyleList, menu, kFillFirstStyleItem);
}

// ---- Value helpers

uint16_t ArrowCombine(uint16_t old, uint16_t keep, uint16_t value) {
    // Replaces the chosen part of an arrow and keeps the rest of the old value.
    uint16_t r = uint16_t((old & keep) | value);
    // A keep of 0x70FF means the shape nibble is being set. An arrow whose low byte is still empty
    // then gets the default 0x43: shape 0x200 on an old value of 0 gives 0x243, while on 0x125 it
    // gives 0x225. Clearing the arrow uses keep 0x7000 and so stays 0.
    if (keep == 0x70FF && (r & 0xFF) == 0) r = uint16_t(r + 0x43);
    return r;
}

// Setting a colour turns no fill, kind 8 and gradients into kind 1. Hatches lie outside the 0xE000
// mask and stay: 0x1003 is returned unchanged, 0x2034 becomes 1.
uint16_t FillKindForColor(uint16_t kind) {
    if ((kind & 0xE000) != 0 || kind == 0 || kind == 8) return 1;
    return kind;
}

uint16_t FillDefaultWide(uint16_t kind) {
    switch (kind) {
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
    case 20:
    case 23:
    case 24:
    case 29:
    case 30:
        return 4;
    default:
        return 8;
    }
}

// ---- Appliers

bool GraphicSetLineAttribute(GraphicRecord* g, uint16_t keep, uint32_t code) {
    // The new values come from the pen, so the caller must set the matching pen field first; keep
    // matters for arrows alone. Group members are reached only when they are selected themselves,
    // unlike in GraphicSetLineColor.
    bool anyBounds = false;
    bool changed = ForSelected(g, [&](ObjectEntry* e) {
        bool wrote = false, bounds = false;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t itemCode = ItemCode(item);
            // Both item types hold the kind at offset 4 and the caps at offset 6, which lets one
            // branch serve them.
            bool style = itemCode == kItemLineStyle || itemCode == kItemLineKind;
            if (code == kLineAttrKind && style) {
                ItemSetU16(item, 4, Pen.lineKind);
                wrote = true;
            } else if (code == kLineAttrCaps && style) {
                ItemSetU16(item, 6, Pen.lineCaps);
                wrote = true;
            } else if (code == kLineAttrSize && itemCode == kItemLineStyle) {
                ItemSetF32(item, 8, Pen.lineWidth);
                wrote = bounds = true;
            } else if (code == kLineAttrSize && itemCode == kItemLineSize) {
                ItemSetF32(item, 4, Pen.lineWidth);
                wrote = bounds = true;
            } else if (itemCode == kItemLineArrow &&
                       (code == kLineAttrFore || code == kLineAttrBack || code == kLineAttrArrows)) {
                // The code for both ends passes both tests, while a single end fails the other's.
                // Each item is combined with its own old value, so setting a shape on several
                // lines leaves their other arrow parts different.
                if (code != kLineAttrBack) ItemSetU16(item, 4, ArrowCombine(ItemU16(item, 4), keep, Pen.beginArrow));
                if (code != kLineAttrFore) ItemSetU16(item, 6, ArrowCombine(ItemU16(item, 6), keep, Pen.endArrow));
                wrote = bounds = true;
            }
        }
        // Width and arrows change the space an object takes, kind and caps do not. The entry is
        // invalidated before and after the new bounds are computed, so a line made thinner leaves
        // no remains.
        if (bounds) {
            GraphicInvalEntry(g, e);
            ObjUpdateBounds(g, e);
            GraphicInvalEntry(g, e);
            anyBounds = true;
        }
        return wrote;
    });
    if (g) RefreshBounds(g, anyBounds);
    return changed;
}

bool GraphicSetLineColor(GraphicRecord* g, uint32_t value, uint32_t keep) {
    if (!g || !g->objects) return false;
    bool changed = false;
    WalkSelectionWithMembers(g, true, [&](ObjectEntry* e) {
        // The walk tests the lock of the group's first entry only, so locked members have to be
        // left out here.
        if (e->status & kStatusLocked) return;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            // Offset 0 serves as the sign for an item without a colour, as no colour is stored
            // there.
            size_t at = code == kItemLineStyle ? 12 : code == kItemLineColor ? 4 : 0;
            if (!at) continue;
            // The value is ORed in, so it must have no bits inside keep. With keep 0xFF000000, an
            // old 0x22FF0000 and the value 0x0000FF give 0x220000FF: the colour changes and the
            // transparency stays.
            ItemSetU32(item, at, (ItemU32(item, at) & keep) | value);
            changed = true;
        }
    });
    GraphicInvalSelection(g);
    return changed;
}

bool GraphicApplyLinePen(GraphicRecord* g) {
    bool anyBounds = false;
    bool changed = ForSelected(g, [&](ObjectEntry* e) {
        bool wrote = false, bounds = false;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            switch (ItemCode(item)) {
            case kItemLineStyle: {
                LineStyleItem s;
                // An item that cannot be loaded as a whole style is left untouched and does not
                // count as written.
                if (!ItemLoad(item, s)) break;
                s.dash = Pen.lineKind;
                s.caps = Pen.lineCaps;
                s.width = Pen.lineWidth;
                s.color = Pen.lineColor;
                ItemStore(item, s);
                wrote = bounds = true;
                break;
            }
            case kItemLineKind:
                ItemSetU16(item, 4, Pen.lineKind);
                ItemSetU16(item, 6, Pen.lineCaps);
                wrote = true;
                break;
            case kItemLineSize:
                ItemSetF32(item, 4, Pen.lineWidth);
                wrote = bounds = true;
                break;
            case kItemLineColor:
                ItemSetU32(item, 4, Pen.lineColor);
                wrote = true;
                break;
            case kItemLineArrow:
                // Arrows are written only when the pen has at least one, so applying a pen without
                // arrows keeps those the line already has.
                if (Pen.beginArrow > 0 || Pen.endArrow >= 1) {
                    ItemSetU16(item, 4, Pen.beginArrow);
                    ItemSetU16(item, 6, Pen.endArrow);
                    wrote = bounds = true;
                }
                break;
            default:
                break;
            }
        }
        if (bounds) {
            ObjUpdateBounds(g, e);
            anyBounds = true;
        }
        return wrote;
    });
    if (g) RefreshBounds(g, anyBounds);
    return changed;
}

namespace {

// Writes the fill items of every selected object through the given rule; the rule returns whether it wrote.
template <class Rule> bool ForFillItems(GraphicRecord* g, Rule rule) {
    return ForSelected(g, [&](ObjectEntry* e) {
        bool wrote = false;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            // The rule stands to the left of the OR, so it runs for every fill item of the object
            // even after an earlier one has written.
            if (code == kItemFillStyle || code == kItemFillKind || code == kItemFillColor)
                wrote = rule(item, code) || wrote;
        }
        if (wrote) GraphicInvalEntry(g, e);
        return wrote;
    });
}

} // namespace

bool GraphicApplyFillKind(GraphicRecord* g) {
    return ForFillItems(g, [](uint8_t* item, uint16_t code) {
        if (code == kItemFillColor) return false;
        ItemSetU16(item, 4, Pen.fillKind);
        ItemSetU16(item, 6, Pen.fillWide);
        return true;
    });
}

bool GraphicSetHatchSpacing(GraphicRecord* g, uint16_t wide) {
    return ForFillItems(g, [wide](uint8_t* item, uint16_t code) {
        // Objects with a pattern or a gradient are left alone, because for them the same field is
        // not a hatch spacing.
        if (code == kItemFillColor || (ItemU16(item, 4) & kFillTypeMask) != kFillHatch) return false;
        ItemSetU16(item, 6, wide);
        return true;
    });
}

bool GraphicSetFillColor(GraphicRecord* g, uint32_t value, uint32_t keep) {
    return ForFillItems(g, [value, keep](uint8_t* item, uint16_t code) {
        if (code == kItemFillColor) {
            ItemSetU32(item, 4, (ItemU32(item, 4) & keep) | value);
            return true;
        }
        // Only the style item has room for a colour at offset 8; a kind item gets just the change
        // of kind, its colour being in a separate item.
        if (code == kItemFillStyle) ItemSetU32(item, 8, (ItemU32(item, 8) & keep) | value);
        ItemSetU16(item, 4, FillKindForColor(ItemU16(item, 4)));
        return true;
    });
}

bool GraphicApplyFillPen(GraphicRecord* g) {
    return ForFillItems(g, [](uint8_t* item, uint16_t code) {
        if (code == kItemFillColor) {
            ItemSetU32(item, 4, Pen.fillColor);
            return true;
        }
        ItemSetU16(item, 4, Pen.fillKind);
        ItemSetU16(item, 6, Pen.fillWide);
        if (code == kItemFillStyle) ItemSetU32(item, 8, Pen.fillColor);
        return true;
    });
}

bool GraphicSetGradientKind(GraphicRecord* g) {
    return ForFillItems(g, [](uint8_t* item, uint16_t code) {
        if (code == kItemFillColor) {
            ItemSetU32(item, 4, Pen.fillColor);
            return true;
        }
        // A fill that is already a gradient keeps its own colours and changes only its kind. Any
        // other takes the colour pair from the pen. This must run before the new kind is written,
        // since it tests the old one.
        if (code == kItemFillStyle && (ItemU16(item, 4) & kFillTypeMask) != kFillGradient)
            ItemSetU32(item, 8, Pen.fillColor);
        ItemSetU16(item, 4, Pen.fillKind);
        ItemSetU16(item, 6, 0);
        return true;
    });
}

bool GraphicSetGradientColors(GraphicRecord* g, uint32_t value, uint32_t keep) {
    return ForFillItems(g, [value, keep](uint8_t* item, uint16_t code) {
        // Plain fills use the same offset for an ordinary colour, so the kind is checked before
        // gradient nibbles are written there.
        if (code != kItemFillStyle || (ItemU16(item, 4) & kFillTypeMask) != kFillGradient) return false;
        ItemSetU32(item, 8, (ItemU32(item, 8) & keep) | value);
        return true;
    });
}

bool GraphicSwapGradientColors(GraphicRecord* g) {
    return ForFillItems(g, [](uint8_t* item, uint16_t code) {
        if (code != kItemFillStyle || (ItemU16(item, 4) & kFillTypeMask) != kFillGradient) return false;
        ItemSetU32(item, 8, SwapGradient(ItemU32(item, 8)));
        return true;
    });
}

// ---- Window-level setters

namespace {

// The steps of a line command on the selection: pen, undo, applier, then the modified mark (and preview).
template <class Apply> void LineOnSelection(GraphicWindowRecord* w, bool arrows, bool preview, Apply apply) {
    // Without a selection the command ends here, and the caller has changed just the window's
    // attributes for objects drawn later. Undo is recorded before the applier overwrites the old
    // values.
    if (!HasSelection(w)) return;
    GraphicRecord* g = w->graphic;
    if (arrows)
        UndoRecordArrows(g);
    else
        UndoRecordLineStyle(g);
    AfterChange(g, apply(g), preview);
}

template <class Apply> void FillOnSelection(GraphicWindowRecord* w, bool undo, Apply apply) {
    if (!HasSelection(w)) return;
    GraphicRecord* g = w->graphic;
    if (undo) UndoRecordFill(g);
    AfterChange(g, apply(g), true);
}

} // namespace

void WindowSetLineKind(GraphicWindowRecord* w, uint16_t kind) {
    if (!w) return;
    w->lineDash = kind;
    // The applier reads the kind from the pen, so the pen is set before the selection is touched.
    Pen.lineKind = kind;
    LineOnSelection(w, false, false, [](GraphicRecord* g) { return GraphicSetLineAttribute(g, 0, kLineAttrKind); });
}

void WindowSetWireColor(GraphicWindowRecord* w, int32_t colorCode) {
    if (!w) return;
    // A wire takes its kind from the preference rather than from the menu; the menu item supplies
    // only the colour.
    w->lineDash = uint16_t(prf.PrfWireDash);
    w->lineColor = WireColorRGB(colorCode);
    Pen.lineKind = w->lineDash;
    Pen.lineColor = w->lineColor;
    if (!HasSelection(w)) return;
    GraphicRecord* g = w->graphic;
    // Kind and colour are written by two appliers under a single undo record, so this does not go
    // through LineOnSelection, which records one for each call.
    UndoRecordLineStyle(g);
    GraphicSetLineAttribute(g, 0, kLineAttrKind);
    // Keeping the top byte lets every object retain its transparency while it takes the wire
    // colour.
    GraphicSetLineColor(g, w->lineColor, 0xFF000000);
    GraphicMarkModified(g);
}

void WindowToggleWireDash(GraphicWindowRecord* w) {
    if (!w) return;
    prf.PrfWireDash ^= 1;
    // The preference changes in any case, but window and selection follow only when the window's
    // current line is a wire.
    if (!(w->lineDash & 0x20)) return;
    WindowSetLineKind(w, uint16_t(prf.PrfWireDash));
}

void WindowSetLineSize(GraphicWindowRecord* w, float size, uint16_t metric) {
    // Written as a negated comparison, the test also refuses NaN. The upper limit is 3996 units,
    // which is 999 mm and matches the range of the dialog in WindowAskLineSize.
    if (!w || !(size >= 0) || size > 4 * 999) return;
    w->lineSize = size;
    w->sizeMetric = metric;
    Pen.lineWidth = size;
    LineOnSelection(w, false, true, [](GraphicRecord* g) { return GraphicSetLineAttribute(g, 0, kLineAttrSize); });
}

void WindowSetLineCaps(GraphicWindowRecord* w, uint16_t caps) {
    if (!w) return;
    w->lineCaps = caps;
    Pen.lineCaps = caps;
    LineOnSelection(w, false, false, [](GraphicRecord* g) { return GraphicSetLineAttribute(g, 0, kLineAttrCaps); });
}

void WindowSetLineColor(GraphicWindowRecord* w, uint32_t value, uint32_t keep) {
    if (!w) return;
    w->lineColor = (w->lineColor & keep) | value;
    LineOnSelection(w, false, true, [&](GraphicRecord* g) { return GraphicSetLineColor(g, value, keep); });
}

static void SetArrow(GraphicWindowRecord* w, uint16_t mask, uint16_t value, bool fore) {
    if (!w) return;
    bool both = (KeyGetModifiers() & kKeyOption) != 0;
    // Keeps all arrow bits except the part being chosen: the shape mask 0xF00 gives 0x70FF, the
    // value ArrowCombine looks for when it adds its default.
    uint16_t keep = uint16_t(0x7FFF ^ mask);
    uint16_t& mine = fore ? w->lineFore : w->lineBack;
    uint16_t& other = fore ? w->lineBack : w->lineFore;
    mine = ArrowCombine(mine, keep, value);
    // With Option held, the other end becomes a copy of this one in the window. In the selection
    // each end of each line is combined separately, so the ends there may still differ in the
    // parts that were not chosen.
    if (both) other = mine;
    (fore ? Pen.beginArrow : Pen.endArrow) = value;
    // The pen receives the bare choice, not the window's combined arrow, because the applier
    // combines it with every line's own value.
    if (both) (fore ? Pen.endArrow : Pen.beginArrow) = value;
    uint32_t code = both ? kLineAttrArrows : fore ? kLineAttrFore : kLineAttrBack;
    LineOnSelection(w, true, true, [&](GraphicRecord* g) { return GraphicSetLineAttribute(g, keep, code); });
}

void WindowSetArrowFore(GraphicWindowRecord* w, uint16_t mask, uint16_t value) {
    SetArrow(w, mask, value, true);
}

void WindowSetArrowBack(GraphicWindowRecord* w, uint16_t mask, uint16_t value) {
    SetArrow(w, mask, value, false);
}

void WindowSetFillKind(GraphicWindowRecord* w, uint16_t kind) {
    if (!w) return;
    w->fillKind = kind;
    Pen.fillKind = kind;
    // Only the pen takes the default width. The window's fillWide stays as it is and still
    // supplies the spacing when a hatch is chosen later.
    Pen.fillWide = FillDefaultWide(kind);
    FillOnSelection(w, true, [](GraphicRecord* g) { return GraphicApplyFillKind(g); });
}

void WindowSetHatch(GraphicWindowRecord* w, uint16_t hatch) {
    if (!w || hatch < 1 || hatch > 16) return;
    w->fillKind = uint16_t(kFillHatch + hatch);
    // A window without a spacing gets 10, so the hatch is not applied with a spacing of 0.
    if (w->fillWide == 0) w->fillWide = 10;
    Pen.fillKind = w->fillKind;
    Pen.fillWide = w->fillWide;
    FillOnSelection(w, true, [](GraphicRecord* g) { return GraphicApplyFillKind(g); });
}

void WindowStepHatchSpacing(GraphicWindowRecord* w, int32_t step) {
    if (!w) return;
    int32_t wide = int32_t(w->fillWide) + step;
    // Steps up stop at 255 and steps down at 2. The sum is formed in 32 bits, so stepping down
    // from 0 gives -1 and then 2 instead of wrapping around.
    w->fillWide = uint16_t(step > 0 ? std::min(wide, 255) : std::max(wide, 2));
    Pen.fillWide = w->fillWide;
    uint16_t spacing = w->fillWide;
    // Hatched objects all take the window's new spacing; their own spacings are not stepped one by
    // one.
    FillOnSelection(w, true, [spacing](GraphicRecord* g) { return GraphicSetHatchSpacing(g, spacing); });
}

void WindowSetFillColor(GraphicWindowRecord* w, uint32_t value, uint32_t keep) {
    if (!w) return;
    w->fillColor = (w->fillColor & keep) | value;
    // The window's kind is adjusted like that of the objects, so after a colour is chosen the next
    // object is not drawn with no fill or a gradient.
    w->fillKind = FillKindForColor(w->fillKind);
    FillOnSelection(w, true, [&](GraphicRecord* g) { return GraphicSetFillColor(g, value, keep); });
}

void WindowSetGradientKind(GraphicWindowRecord* w, uint16_t kind) {
    if (!w) return;
    w->fillKind = kind;
    Pen.fillKind = kind;
    Pen.fillWide = 0;
    // The pen's fill colour carries the packed gradient pair here, for the objects that were not
    // gradients before.
    Pen.fillColor = w->gradColors;
    FillOnSelection(w, true, [](GraphicRecord* g) { return GraphicSetGradientKind(g); });
}

void WindowSetGradientColors(GraphicWindowRecord* w, uint32_t value, uint32_t keep) {
    if (!w) return;
    w->gradColors = (w->gradColors & keep) | value;
    FillOnSelection(w, true, [&](GraphicRecord* g) { return GraphicSetGradientColors(g, value, keep); });
}

void WindowSwapGradientColors(GraphicWindowRecord* w) {
    if (!w) return;
    FillOnSelection(w, false, [](GraphicRecord* g) { return GraphicSwapGradientColors(g); });
    w->gradColors = SwapGradient(w->gradColors);
}

// ---- Pop-up commands

void LineKindCommand(GraphicWindowRecord* w, int32_t item) {
    // Items 1 to 13 are the kinds 0 to 12, items 15 to 30 the wire colour codes 1 to 16. Item 14
    // does nothing.
    if (item >= 1 && item <= 13)
        WindowSetLineKind(w, uint16_t(item - 1));
    else if (item >= 15 && item <= 30)
        WindowSetWireColor(w, item - 14);
    else if (item == 31)
        WindowToggleWireDash(w);
}

void WindowAskLineSize(GraphicWindowRecord* w) {
    // Any width in millimetres; the window keeps it in document units of a quarter millimetre.
    if (!w) return;
    // Loads the first width of the selection, or the window's when there is none, as the dialog's
    // starting value: a pen width of 2 appears as 0.5 mm, and an entered 0.75 comes back as 3.
    WindowLoadLinePen(w);
    ValueDialogRecord record{Pen.lineWidth * 0.25f, 0, 999, 2};
    if (DialogRunValue(record, 8370) == 1) WindowSetLineSize(w, record.value * 4, 1);
}

void LineSizeCommand(GraphicWindowRecord* w, int32_t item) {
    if (item == kLineSizeOtherItem) {
        WindowAskLineSize(w);
        return;
    }
    if (item < 1 || item > int32_t(std::size(kLineWidths))) return;
    // Item 5, for example, sets 1.0, a quarter millimetre, with metric 1; items 2 and 3 are stored
    // with metric 0.
    WindowSetLineSize(w, kLineWidths[item - 1], (item == 2 || item == 3) ? 0 : 1);
}

void LineWidthCommand(GraphicWindowRecord* w, int32_t item) {
    // The style bar's width entries are the Line pop-up's width menu.
    LineSizeCommand(w, item);
}

void LineCapsCommand(GraphicWindowRecord* w, int32_t item) {
    WindowSetLineCaps(w, uint16_t(item - 1));
}

static bool ArrowItem(int32_t item, uint16_t& mask, uint16_t& value) {
    // The shape codes jump from 0x500 to 0xD00, so they need a table: item 7 gives 0x500 and item
    // 8 gives 0xD00.
    static constexpr uint16_t kShapes[] = {0x000, 0x100, 0x200, 0x300, 0x400, 0x500, 0xD00, 0xE00};
    // Item 1 clears all three nibbles. The others set one nibble each: 2 to 9 the shape, 11 to 15
    // the values 0x10 to 0x50, and 17 to 22 the values 2 to 7. The default 0x43 thus equals items
    // 14 and 18. Items 10 and 16 are refused, and then mask and value stay unset.
    if (item == 1) {
        mask = 0xFFF;
        value = 0;
    } else if (item >= 2 && item <= 9) {
        mask = 0xF00;
        value = kShapes[item - 2];
    } else if (item >= 11 && item <= 15) {
        mask = 0x0F0;
        value = uint16_t((item - 10) * 16);
    } else if (item >= 17 && item <= 22) {
        mask = 0x00F;
        value = uint16_t(item - 15);
    } else {
        return false;
    }
    return true;
}

void ArrowForeCommand(GraphicWindowRecord* w, int32_t item) {
    uint16_t mask, value;
    if (ArrowItem(item, mask, value)) WindowSetArrowFore(w, mask, value);
}

void ArrowBackCommand(GraphicWindowRecord* w, int32_t item) {
    uint16_t mask, value;
    if (ArrowItem(item, mask, value)) WindowSetArrowBack(w, mask, value);
}

void ArrowBeginCommand(GraphicWindowRecord* w, int32_t item) {
    ArrowForeCommand(w, item);
}

void ArrowEndCommand(GraphicWindowRecord* w, int32_t item) {
    ArrowBackCommand(w, item);
}

void LineStyleCommand(GraphicWindowRecord* w, int32_t item) {
    // The pen still holds what the pop-up's update gathered: "Delete Style" removes the style it marked.
    if (item == 8)
        LineStyleSaveCommand(w);
    else if (item == 9)
        static_cast<void>(StyleDeleteLine(StyleList));
    else if (item >= kLineFirstStyleItem)
        LineStyleApply(w, item - kLineFirstStyleItem + 1);
}

void LinePopupCommand(GraphicWindowRecord* w, int32_t item) {
    if (item == 3)
        LineColorPick(w);
    else
        LineStyleCommand(w, item);
}

// Deleting a style is given no item, so it depends on the pen that FillPopupUpdate loaded when the
// pop-up opened. Style items are passed on counted from 1.
void FillStyleCommand(GraphicWindowRecord* w, int32_t item) {
    if (item == 7)
        FillStyleSaveCommand(w);
    else if (item == 8)
        static_cast<void>(StyleDeleteFill(StyleList));
    else if (item >= kFillFirstStyleItem)
        FillStyleApply(w, item - kFillFirstStyleItem + 1);
}

void FillPopupCommand(GraphicWindowRecord* w, int32_t item) {
    if (item == 1)
        WindowSetFillKind(w, 0);
    else if (item == 4)
        FillColorPick(w);
    else
        FillStyleCommand(w, item);
}

void FillHatchCommand(GraphicWindowRecord* w, int32_t item) {
    if (item >= 1 && item <= 16)
        WindowSetHatch(w, uint16_t(item));
    else if (item == 18)
        WindowStepHatchSpacing(w, +1);
    else if (item == 19)
        WindowStepHatchSpacing(w, -1);
}

void FillPatternCommand(GraphicWindowRecord* w, int32_t item) {
    // The style bar's pattern entries are the Fill pop-up's hatch menu; the pattern grid chooses by itself.
    FillHatchCommand(w, item);
}

void FillGradientCommand(GraphicWindowRecord* w, int32_t item) {
    if (item == 6) WindowSwapGradientColors(w);
}

// ---- Swatches

void LineColorChoose(int32_t swatch, int32_t palette) {
    // A swatch below 1 means colour 0. Only the low three bytes are replaced, so the transparency
    // chosen earlier stays.
    if (GraphicWindowRecord* w = FrontGraphicWindow())
        WindowSetLineColor(w, swatch < 1 ? 0 : PaletteColorAt(swatch, palette) & 0xFFFFFF, 0xFF000000);
}

void LineTransparencyChoose(int32_t swatch) {
    // Swatch n sets the top byte to (n - 1) * 0x11: swatch 1 gives 0x00, 2 gives 0x11 and 16 gives
    // 0xFF. The colour in the low three bytes is kept.
    if (GraphicWindowRecord* w = FrontGraphicWindow())
        WindowSetLineColor(w, swatch < 1 ? 0 : uint32_t(swatch - 1) * 0x11000000u, 0x00FFFFFF);
}

void FillColorChoose(int32_t swatch, int32_t palette) {
    if (GraphicWindowRecord* w = FrontGraphicWindow())
        WindowSetFillColor(w, swatch < 1 ? 0 : PaletteColorAt(swatch, palette) & 0xFFFFFF, 0xFF000000);
}

void FillTransparencyChoose(int32_t swatch) {
    if (GraphicWindowRecord* w = FrontGraphicWindow())
        WindowSetFillColor(w, swatch < 1 ? 0 : uint32_t(swatch - 1) * 0x11000000u, 0x00FFFFFF);
}

void FillPatternChoose(int32_t swatch) {
    // Swatch n is pattern kind n, and anything below 1 becomes kind 0, no fill.
    if (GraphicWindowRecord* w = FrontGraphicWindow()) WindowSetFillKind(w, uint16_t(std::max(swatch, 0)));
}

void GradientKindChoose(uint16_t kind) {
    if (GraphicWindowRecord* w = FrontGraphicWindow()) WindowSetGradientKind(w, kind);
}

void GradientColorChoose(int32_t swatch, uint32_t mask, int32_t palette) {
    if (GraphicWindowRecord* w = FrontGraphicWindow()) {
        // The mask takes the nibbles of one gradient end and its complement keeps the other end
        // and both transparencies. With mask 0xF0F0F0 the colour 0x12AB34 is reduced to 0x10A030,
        // four bits per channel.
        uint32_t colour = swatch < 1 ? 0 : PaletteColorAt(swatch, palette);
        WindowSetGradientColors(w, colour & mask, ~mask);
    }
}

void GradientTransparencyChoose(int32_t swatch, uint32_t mask) {
    if (GraphicWindowRecord* w = FrontGraphicWindow()) {
        // The factor 0x11 puts the step into both nibbles of the top byte, so the same value
        // serves either end: swatch 3 gives 0x22000000, and the mask 0xF0000000 leaves 0x20000000.
        uint32_t transparency = swatch < 1 ? 0 : uint32_t(swatch - 1) * 0x11000000u;
        WindowSetGradientColors(w, transparency & mask, ~mask);
    }
}

// The swatch grids' names of the entry points.
static void LineSetColor(int32_t swatch, int32_t palette) {
    LineColorChoose(swatch, palette);
}
static void LineSetShade(int32_t swatch) {
    LineTransparencyChoose(swatch);
}
static void FillSetColor(int32_t swatch, int32_t palette) {
    FillColorChoose(swatch, palette);
}
static void FillSetShade(int32_t swatch) {
    FillTransparencyChoose(swatch);
}
static void FillSetPattern(int32_t swatch) {
    FillPatternChoose(swatch);
}
static void FillSetGradient(uint16_t kind) {
    GradientKindChoose(kind);
}
static void GradientSetColor(int32_t swatch, uint32_t mask, int32_t palette) {
    GradientColorChoose(swatch, mask, palette);
}
static void GradientSetShade(int32_t swatch, uint32_t mask) {
    GradientTransparencyChoose(swatch, mask);
}
static void TextSetColor(int32_t swatch, int32_t palette) {
    TextColorChoose(swatch, palette);
}
static void TextSetShade(int32_t swatch) {
    TextTransparencyChoose(swatch);
}

void SwatchApplyChoice(const SwatchGrid& grid) {
    // The hovered swatch is the choice, counted from 1; with none under the pointer nothing is
    // changed. The grid's kind and attribute number together pick the setter, and a pair not
    // listed below is ignored.
    int32_t h = grid.hover;
    if (h < 1) return;
    switch (grid.kind) {
    case SwatchKind::Pattern:
        if (grid.attribute == 49) FillSetPattern(h);
        break;
    case SwatchKind::Color:
        switch (grid.attribute) {
        case 36:
            LineSetColor(h, CurrentPaletteId);
            break;
        case 52:
            FillSetColor(h, CurrentPaletteId);
            break;
        case 54:
            // The two gradient ends differ only in their nibble masks: 54 writes the high nibbles
            // and 55 the low ones, which must match the layout that SwapGradient exchanges.
            GradientSetColor(h, 0xF0F0F0, SwatchPaletteId);
            break;
        case 55:
            GradientSetColor(h, 0x0F0F0F, SwatchPaletteId);
            break;
        case 68:
            TextSetColor(h, CurrentPaletteId);
            break;
        default:
            break;
        }
        break;
    case SwatchKind::Shade:
        switch (grid.attribute) {
        case 36:
            LineSetShade(h);
            break;
        case 52:
            FillSetShade(h);
            break;
        case 54:
            GradientSetShade(h, 0xF0000000);
            break;
        case 55:
            GradientSetShade(h, 0x0F000000);
            break;
        case 68:
            TextSetShade(h);
            break;
        default:
            break;
        }
        break;
    case SwatchKind::Gradient:
        // The raw swatch number is not a gradient kind; it is first converted with the help of the
        // grid, because the two gradient grids share this branch.
        if (grid.attribute == 58 || grid.attribute == 59) FillSetGradient(uint16_t(SwatchGradientCode(grid, h)));
        break;
    }
}

// Connects the swatch grids to the setters here; it has to run before a choice in a grid can reach
// them through this handler.
void SwatchChoiceInstall() {
    SwatchSetChooseHandler(SwatchApplyChoice);
}
