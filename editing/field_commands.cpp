// The "Insert" pop-up's dynamic fields and the "Show" pop-up's label and view toggles.
#include "editing/field_commands.h"

#include <algorithm>
#include <cstring>

#include "core/dates.h"
#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/number_text.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "editing/info_bar_hooks.h"
#include "editing/undo.h"
#include "lists/label_refresh.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "texts/text_lookup.h"

namespace {

constexpr float kFieldWidth = 160.0f;
constexpr float kNumberFieldWidth = 40.0f;
constexpr uint16_t kCentred = 1;
constexpr uint32_t kMemoFillColor = 0xFF8888;
// The low 16 bits set. LabelToggle compares the whole mask with this value to see whether
// everything is shown already.
constexpr uint32_t kAllLabels = 65535;
constexpr uint32_t kLabelPoints = 0x4000;     // connection points ("Points of Connections")
constexpr uint32_t kLabelConductors = 0x2000; // conductor numbers
// This bit and the next belong to the window's option word, not to the record's label mask, so
// 0x2000 here does not clash with kLabelConductors.
constexpr uint32_t kViewNotes = 0x800;
constexpr uint32_t kViewWatermark = 0x2000;

// What an inserted dynamic field starts as: its width and text; width 0 inserts nothing.
struct FieldStart {
    // Stays 0 for a code FieldStartFor does not know, which FieldInsert takes as a refusal.
    float width = 0;
    ShortString text;
    bool centred = false;
};

// Groups that share one start are settled first, then single codes by their low byte. A start
// without text gives a field that is stored empty.
FieldStart FieldStartFor(GraphicRecord* g, uint16_t code) {
    FieldStart start;
    // The code must be cut to its low byte before it is compared, as a date code carries its
    // format in the high byte.
    const uint16_t low = code & 0xFF;
    switch (FieldGroup(low)) {
    case kFieldGroupOwn:
    case kFieldGroupDocString:
        start.width = kFieldWidth;
        return start;
    default:
        break;
    }
    switch (low) {
    case 0x20: {
        start.width = kNumberFieldWidth;
        start.text = ShortStringFrom("####");
        FillNumberTemplate(start.text, g->pageNumber);
        return start;
    }
    case 0x21:
        start.width = 20.0f;
        start.text = ShortStringFrom("-");
        return start;
    case 0x22:
        start.width = 80.0f;
        return start;
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x2A:
    case 0x2B:
        start.width = kFieldWidth;
        return start;
    case 0x2C:
    case 0x2D:
        // The date format travels in the code's high byte.
        start.width = kFieldWidth;
        DateFormatText(start.text, low == 0x2C ? g->createDate : g->modifyDate, code >> 8);
        return start;
    case 0x2F: {
        start.width = kNumberFieldWidth;
        // The sizes count down from A4: paper 0 gives "A4" and paper 1 gives "A3".
        uint16_t paper = uint16_t(g->pageFormat) & kPaperSizeMask;
        // A custom sheet has no A size: its field starts empty.
        if (paper <= kPaperA0) start.text = ShortStringFrom(std::string("A") + char('0' + 4 - paper));
        return start;
    }
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34:
        start.width = kNumberFieldWidth;
        return start;
    case 0x38:
        // As wide as the drawing frame; together with the centring this puts the text in the
        // middle of that width.
        start.width = g->draw.w;
        start.centred = true;
        return start;
    case 0x39:
        start.width = kFieldWidth;
        start.text = ShortStringFrom(WindowCopyDocumentName(g->window));
        return start;
    default:
        return start;
    }
}

// What every insertion ends with: the new object is normalised and drawn, the step can be undone, and the menus,
// the modified marks, the preview and the info fields follow.
void FieldInsertDone(GraphicRecord* g) {
    // Takes the last index entry as the new object, so this may run only after an object was
    // really added; FieldInsert compares the counts first.
    int32_t last = ObjIndexCount(g);
    if (ObjectEntry* e = ObjIndexEntry(g, last)) {
        ObjNormalize(g, e);
        GraphicInvalEntry(g, e);
    }
    GraphicUpdateSelection(g);
    UndoRecordSelection(g);
    GraphicWindowUpdateMenus(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    GraphicRefreshInfo(g);
}

// Lays the label fields of one kind (all kinds with -1) out again: their old places and their new ones are redrawn.
void LabelFieldsRelayout(GraphicRecord* g, int32_t kind) {
    // The same call stands before and after the bounds are recomputed: the first marks the places
    // the labels leave, the second those they move to.
    GraphicInvalLabelFields(g, kind);
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e == nullptr || (e->status & kStatusDeleted)) continue;
        uint8_t k = ObjStatusKind(e->status);
        // 0xC1 to 0xCF are the label-field kinds. A negative kind lets the whole range through,
        // otherwise just the one asked for.
        if (k >= 0xC1 && k <= 0xCF && (kind < 0 || k == kind)) ObjUpdateBounds(g, e);
    }
    GraphicInvalLabelFields(g, kind);
}

} // namespace

void PageFieldPopupMarks(Menu* menu, const GraphicWindowRecord* w) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (menu == nullptr || g == nullptr) return;
    // The edition decides which lookup supplies the item number; 0 or less leaves the menu without
    // a mark.
    int32_t item = EditionCurrent() == Edition::Dornel ? FieldCurrentMenuItem(g) : FieldGetPopupItem(g);
    if (item > 0) MenuSetItemState(menu, item, 1);
}

void FieldPopupState(Menu* menu, const GraphicWindowRecord* w) {
    if (menu == nullptr) return;
    if (w == nullptr || w->graphic == nullptr) {
        MenuEnableAll(menu, false);
        return;
    }
    PageFieldPopupMarks(menu, w);
}

// Finds the insertion point and the field code, then builds one of three objects by the code's low
// byte: 0x40 to 0x44 a note, 0x50 the logo, anything else a text field with the start from
// FieldStartFor. FieldInsertDone finishes them alike.
bool FieldInsert(GraphicRecord* g, int32_t item) {
    if (g == nullptr) return false;
    PenLoadFromWindow(g);
    GraphicDeselectAll(g);
    FloatPoint at{};
    GraphicGetInsertPoint(g, at);
    uint16_t code = FieldMenuItemToCode(item, g->dateFormat); // beeps for an item without a code
    // Code 0 is valid for item 1 alone, the field with its own text; for other items it means that
    // there is no such field.
    if (item != 1 && code == 0) return false;
    const uint16_t low = code & 0xFF;
    // The constructors' results are not looked at; a count that has not grown afterwards shows
    // that nothing was stored.
    int32_t before = ObjIndexCount(g);
    if (low >= 0x40 && low <= 0x44) {
        // A note: its tail side is the memo kind.
        ShortString text;
        GetMiscText(text, 5, 21);
        // Pen is shared state. It is saved and put back around the constructor so that the note's
        // fill colour does not carry over to objects drawn later.
        PenState saved = Pen;
        Pen.fillColor = kMemoFillColor;
        // The low byte less 0x40 becomes the note's tail side, so 0x42 gives side 2. The frame is
        // one text line high plus 8 units.
        TextItemHead head{
            kKindMemo, 0, {at.x, at.y, kFieldWidth, Pen.textSize + 8.0f}, uint16_t(low - 0x40), int16_t(text.length)};
        ObjNewMemo(g, head, text.text, kStatusSelected);
        Pen = saved;
    } else if (low == 0x50) {
        LogoItem logo{};
        logo.frame = FloatRect{at.x, at.y, 160.0f, 80.0f};
        logo.sign = pro.logo;
        logo.align = 85;
        logo.index = 1; // the project's first logo
        ObjNewLogo(g, reinterpret_cast<const uint8_t*>(&logo), kStatusSelected);
    } else {
        FieldStart start = FieldStartFor(g, code);
        if (start.width <= 0) {
            Beep();
            return false;
        }
        // Saved here for the same reason as for the note: the centring is meant for this one
        // field.
        PenState saved = Pen;
        if (start.centred) Pen.justification = kCentred;
        TextItemHead head{kKindFeld, 0, {at.x, at.y, start.width, Pen.textSize}, code, int16_t(start.text.length)};
        ObjNewText(g, head, start.text.text, FourCC("feld"), kStatusSelected);
        Pen = saved;
    }
    if (ObjIndexCount(g) == before) return false; // no room for the object
    FieldInsertDone(g);
    return true;
}

void FieldChangeOrInsert(GraphicRecord* g, int32_t item) {
    if (g == nullptr) return;
    // A positive item number means that a single dynamic field is selected, the only case in which
    // a code can be changed instead of a field inserted.
    if (FieldGetPopupItem(g) > 0) {
        uint16_t code = FieldMenuItemToCode(item, g->dateFormat);
        uint16_t group = FieldGroup(code & 0xFF);
        // Dates, notes, the logo and other groups fail this test and are inserted even while a
        // field is selected. Item 1 is let through with its code 0.
        bool recodable = (item == 1 || code != 0) &&
                         (group == kFieldGroupOwn || group == kFieldGroupDocString || group == kFieldGroupPage);
        if (recodable) {
            // The field's present block is kept for Undo before its code changes; a field that already has the
            // code is left as it is and records nothing.
            int32_t field = 0;
            // The count test in the loop condition makes the search find nothing unless exactly
            // one object is selected.
            for (int32_t i = 1; i <= ObjIndexCount(g) && g->selCount == 1; ++i) {
                ObjectEntry* e = ObjIndexEntry(g, i);
                if (e && (e->status & kStatusSelected) && ObjIsEditable(g, e)) {
                    field = i;
                    break;
                }
            }
            ObjectEntry* chosen = field > 0 ? ObjIndexEntry(g, field) : nullptr;
            if (chosen && ObjStatusKind(chosen->status) == kKindFeld && ObjGetFieldCode(g, chosen) != code) {
                g->selIndex = field;
                UndoRecordObject(g);
            }
            // On success the selected dynamic fields are laid out again and redrawn. Whether or
            // not the code changed, the return below keeps a second field from being inserted.
            if (FieldSetCode(g, code)) {
                for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
                    ObjectEntry* e = ObjIndexEntry(g, i);
                    if (e && (e->status & kStatusSelected) && ObjStatusKind(e->status) == kKindFeld) {
                        ObjNormalize(g, e);
                        GraphicInvalEntry(g, e);
                    }
                }
                GraphicRefreshSelection(g);
                GraphicMarkModified(g);
            }
            return;
        }
    }
    (void)FieldInsert(g, item);
}

// Returns true just when the mask changed, which ShowPopupChoose relies on to decide whether the
// project has to follow. Items 2 and 17 and numbers outside 1 to 16 change nothing.
bool LabelToggle(GraphicRecord* g, int32_t item) {
    if (g == nullptr) return false;
    if (item == 1) {
        if (g->flags == kAllLabels) return false;
        g->flags = kAllLabels;
        LabelFieldsRelayout(g, -1);
        return true;
    }
    if (item >= 3 && item <= 14) {
        // Item 3 flips bit 0 and lays out kind 193 (0xC1); item 14 flips bit 11 and lays out kind
        // 204 (0xCC).
        g->flags ^= 1u << (item - 3);
        LabelFieldsRelayout(g, 190 + item);
        return true;
    }
    if (item == 15 || item == 16) {
        // These two sit above the run of bits for items 3 to 14, and both affect how fields of
        // kind kKindAns are laid out.
        g->flags ^= item == 15 ? kLabelPoints : kLabelConductors;
        LabelFieldsRelayout(g, kKindAns);
        return true;
    }
    return false;
}

void ShowPopupChoose(GraphicWindowRecord* w, int32_t item) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (g == nullptr) return;
    if (item >= 1 && item <= 16) {
        if (!LabelToggle(g, item)) return;
        // Copied after the toggle, so the project holds the new mask; an unchanged mask has
        // already returned and does not mark the project modified.
        pro.hide = g->flags;
        ProMarkModified();
    } else {
        ShowOptionCommand(w, item);
    }
}

void ShowOptionCommand(GraphicWindowRecord* w, int32_t item) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (g == nullptr || (item != 18 && item != 19)) return;
    // Other items were turned away above, so anything but 18 is 19 here.
    uint32_t bit = item == 18 ? kViewNotes : kViewWatermark;
    w->option ^= bit;
    if (item == 18)
        GraphicRefreshMemos(g);
    else
        GraphicInvalFrame(g);
    // Called after the flip, when the window's option word already holds the new state of the bit.
    WindowSyncViewFlag(w, bit);
}
