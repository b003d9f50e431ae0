// Text attribute commands: gathering, appliers by object kind, the Hyperlink toggle and date formats.
#include "editing/text_attributes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/edition.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "editing/graphic_styles.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_editing.h"
#include "render/list_table.h"
#include "render/selection.h"
#include "ui/menu_build.h"
#include "ui/popup_menus.h"
#include "ui/text_field.h"
#include "ui/value_dialogs.h"

// OR of all the face bits NoteFace has met since WindowGatherTextAttributes last set it to zero.
// TextFaceCommand reads it to choose between setting and clearing a face, so it relies on a
// gathering having run for the same window and selection before the command.
int32_t TextFaceUnion = 0;

namespace {

// Bit in an object's status word. HyperlinkToggle flips it, and ChangeObject lets a line or an arc
// take text changes only while it is set.
constexpr uint32_t kHyperlinkFlag = 0x400;
constexpr uint32_t kHyperlinkColor = 0x000000FF;
constexpr int16_t kFaceUnderline = 4;
// Indexed by the size menu's item number less one, so item 1 is 9 and item 13 is 72. The order
// must match the menu.
constexpr float kTextSizes[] = {9, 11, 12, 15, 18, 20, 24, 30, 36, 40, 48, 60, 72};
// Line spacing counts in 1/256 of the text size: 256 is single, 384 one and a half, 512 double
// spacing.
constexpr int16_t kLineSteps[] = {256, 384, 512};
// Face bits for menu items 2 to 6; item 1 clears the face and has no entry here.
constexpr int32_t kFaceBits[] = {1, 2, 4, 32, 64};

// Reads the set's raw value storage as the six text values. A value means something only once its
// slot bit is in the mask.
TextSlots& Slots(AttributeSet& set) {
    return *reinterpret_cast<TextSlots*>(set.values);
}

const TextSlots& Slots(const AttributeSet& set) {
    return *reinterpret_cast<const TextSlots*>(set.values);
}

// The low mask bit says that a slot holds a value, the same bit shifted by kMixedShift that a
// different one was met later. The first value stays: sizes 12, 12, 18 leave 12 stored and the
// mixed bit set.
template <class V> void Note(AttributeSet& set, uint32_t slot, V& stored, V value) {
    if (!(set.mask & slot)) {
        stored = value;
        set.mask |= slot;
    } else if (stored != value) {
        set.mask |= slot << kMixedShift;
    }
}

// As Note, with the pen following the walk: a later different value the pen does not hold yet gets the mixed mark
// in the pop-up being prepared and loads the pen.
template <class V, class P, class Mark>
void NoteTracked(AttributeSet& set, uint32_t slot, V& stored, V value, P& penField, Mark mark) {
    // The first value also loads the pen, so later comparisons start from it and not from whatever
    // the pen held before the walk.
    if (!(set.mask & slot)) {
        stored = value;
        set.mask |= slot;
        penField = P(value);
        return;
    }
    if (stored == value) return;
    set.mask |= slot << kMixedShift;
    // Saves marking the same value again for a run of equal objects. With sizes 12, 18, 18, 12 the
    // 18 is marked once; the last 12 equals the stored value and returns earlier, so the pen ends
    // at 18 while the set holds 12. That is why callers load the pen from the set after gathering.
    if (P(value) == penField) return;
    if (AttributeMarkMenu) mark(AttributeMarkMenu, value);
    penField = P(value);
}

// Font 0 is noted like the others but gets no menu mark; TextPopupMarks leaves it out in the same
// way.
void NoteFont(AttributeSet& set, TextSlots& s, int16_t font) {
    NoteTracked(set, kSlot1, s.font, font, Pen.font, [](Menu* m, int16_t v) {
        if (v != 0) TextFontMenuCheck(m, v, -1);
    });
}
void NoteFace(AttributeSet& set, TextSlots& s, int16_t face) {
    // Done before the tracking, which returns early for repeated values, so that the union takes
    // in each face noted.
    TextFaceUnion |= face;
    NoteTracked(set, kSlot2, s.face, face, Pen.face, [](Menu* m, int16_t v) { TextFaceMenuCheck(m, v, -1); });
}
void NoteSize(AttributeSet& set, TextSlots& s, float size) {
    NoteTracked(set, kSlot3, s.size, size, Pen.textSize, [](Menu* m, float v) { TextSizeMenuCheck(m, v, -1); });
}
void NoteJust(AttributeSet& set, TextSlots& s, int16_t just) {
    NoteTracked(set, kSlot5, s.justification, just, Pen.justification,
                [](Menu* m, int16_t v) { TextJustMenuCheck(m, v, -1); });
}
void NoteSpacing(AttributeSet& set, TextSlots& s, int16_t spacing) {
    NoteTracked(set, kSlot6, s.lineSpacing, spacing, Pen.lineSpacing,
                [](Menu* m, int16_t v) { TextLineMenuCheck(m, v, -1); });
}

// Line spacings are stored with a sign that is not part of the distance. Gathering compares
// magnitudes, so 256 and -256 do not count as mixed.
int16_t Magnitude(int16_t v) {
    return v < 0 ? int16_t(-v) : v;
}

// Puts a new line spacing under the sign of the old one: old -256 with magnitude 384 gives -384.
// An old value of 0 has no sign and stays 0. The clamp keeps the product inside the 16-bit item
// field.
int16_t WithSign(int16_t old, int32_t magnitude) {
    int32_t sign = old > 0 ? 1 : old < 0 ? -1 : 0;
    return int16_t(std::clamp(sign * magnitude, -32768, 32767));
}

// What a change does to one object's text items: which attribute, and the value.
enum class TextAttr { Font, Face, Size, Just, LineStep, LineValue, Color, Pen };

// One request carried from the Graphic... functions through Route to the editor and the objects.
// Apart from attr, only the fields belonging to that attribute are read; TextAttr::Pen uses none
// of them and takes its values from the global pen.
struct TextChange {
    TextAttr attr;
    int16_t font = 0;
    uint32_t face = 0;
    float size = 0;
    uint16_t just = 0;
    // Spacing in 1/256 of the text size, used by LineStep; LineValue uses lineValue, an absolute
    // height converted for each object by its own text size.
    int16_t line = 0;
    float lineValue = 0;
    uint32_t color = 0;
    // Bits of the old colour word to leave alone. The new colour is added to them, so color must
    // have no bits in common with keep.
    uint32_t keep = 0;
};

// Writes the change into the object's text attribute items; true when a matching item was met.
bool WriteTextItems(GraphicRecord* g, ObjectEntry* e, const TextChange& c) {
    bool wrote = false;
    float size = 0;
    bool haveSize = false;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        // Lets through the range of text attribute codes. The cases below rely on the style, font,
        // size, view and colour codes lying inside it.
        if (code < kItemTextStyle || code > kItemTextColor) continue;
        bool style = code == kItemTextStyle;
        // A style item holds all attributes together: font at 4, face at 6, size at 8,
        // justification at 12, line spacing at 14, colour at 16. The separate items start their
        // own fields at byte 4, so the offset depends on which sort was met.
        size_t fontAt = 4, faceAt = 6;
        size_t sizeAt = style ? 8 : 4, justAt = style ? 12 : 4, lineAt = style ? 14 : 6, colorAt = style ? 16 : 4;
        switch (c.attr) {
        case TextAttr::Font:
            if (style || code == kItemTextFont) {
                ItemSetU16(item, fontAt, uint16_t(c.font));
                wrote = true;
            }
            break;
        case TextAttr::Face:
            if (style || code == kItemTextFont) {
                // The face is combined with the item's own old face, so texts with different faces
                // are not all forced to one value.
                ItemSetU16(item, faceAt, TextFaceApply(ItemU16(item, faceAt), c.face));
                wrote = true;
            }
            break;
        case TextAttr::Size:
            if (style || code == kItemTextSize) {
                ItemSetF32(item, sizeAt, c.size);
                wrote = true;
            }
            break;
        case TextAttr::Just:
            if (style || code == kItemTextView) {
                ItemSetU16(item, justAt, c.just);
                wrote = true;
            }
            break;
        case TextAttr::LineStep:
            if (style || code == kItemTextView) {
                // Only the magnitude is replaced; WithSign carries over the sign found in the
                // item.
                ItemSetU16(item, lineAt, uint16_t(WithSign(ItemI16(item, lineAt), c.line)));
                wrote = true;
            }
            break;
        case TextAttr::LineValue:
            if (style || code == kItemTextSize) {
                // The size is remembered across items because a separate view item has none of its
                // own. A style item supplies both, so it passes this test and the next in one
                // round.
                size = ItemF32(item, sizeAt);
                haveSize = true;
            }
            // Without a size met before the view item there is nothing to convert with: the item stays.
            if ((style || code == kItemTextView) && haveSize && size > 0) {
                // Turns a height into 1/256 steps of this object's size: 18 at size 12 is 18 / (12
                // / 256) = 384. It is capped at 32767 while still a double, since a tiny size
                // could otherwise exceed what the integer conversion can hold.
                double magnitude = std::trunc(double(c.lineValue) / (double(size) / 256.0));
                ItemSetU16(item, lineAt,
                           uint16_t(WithSign(ItemI16(item, lineAt), int32_t(std::min(magnitude, 32767.0)))));
                wrote = true;
            }
            break;
        case TextAttr::Color:
            if (style || code == kItemTextColor) {
                // With keep 0xFF000000 an old 0x33112233 and a new 0x000000FF give 0x330000FF. The
                // sum acts as a bitwise OR because the two parts do not overlap.
                ItemSetU32(item, colorAt, (ItemU32(item, colorAt) & c.keep) + c.color);
                wrote = true;
            }
            break;
        // Copies each value an item can hold from the pen. The colour word is replaced whole, top
        // byte included, and only the sign of the line spacing survives from the old item.
        case TextAttr::Pen:
            switch (code) {
            case kItemTextStyle:
                ItemSetU16(item, 4, uint16_t(Pen.font));
                ItemSetU16(item, 6, uint16_t(Pen.face));
                ItemSetF32(item, 8, Pen.textSize);
                ItemSetU16(item, 12, Pen.justification);
                ItemSetU16(item, 14, uint16_t(WithSign(ItemI16(item, 14), int16_t(Pen.lineSpacing))));
                ItemSetU32(item, 16, Pen.textColor);
                break;
            case kItemTextFont:
                ItemSetU16(item, 4, uint16_t(Pen.font));
                ItemSetU16(item, 6, uint16_t(Pen.face));
                break;
            case kItemTextSize:
                ItemSetF32(item, 4, Pen.textSize);
                break;
            case kItemTextView:
                ItemSetU16(item, 4, Pen.justification);
                ItemSetU16(item, 6, uint16_t(WithSign(ItemI16(item, 6), int16_t(Pen.lineSpacing))));
                break;
            case kItemTextColor:
                ItemSetU32(item, 4, Pen.textColor);
                break;
            }
            wrote = true;
            break;
        }
    }
    return wrote;
}

// Changes after which the object has to be normalized. Justification and colour are left out; the
// line attributes have their own test because several kinds of object refuse them.
bool RelayoutAttr(TextAttr a) {
    return a == TextAttr::Font || a == TextAttr::Face || a == TextAttr::Size || a == TextAttr::Pen;
}

bool LineAttr(TextAttr a) {
    return a == TextAttr::LineStep || a == TextAttr::LineValue;
}

// Searches backwards from a member for the nearest symbol head before it. End marks are not looked
// at, so the index must be that of an entry inside a symbol; null means that no head comes before
// it.
ObjectEntry* HeadOf(GraphicRecord* g, int32_t index) {
    for (int32_t i = index - 1; i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) == kKindBegSymbol) return e;
    }
    return nullptr;
}

// Invalidates once before ObjNormalize and once after it, so that both the area covered until now
// and the area covered afterwards are redrawn when the bounds move.
void Refresh(GraphicRecord* g, ObjectEntry* e, bool normalize) {
    GraphicInvalEntry(g, e);
    if (!normalize) return;
    ObjNormalize(g, e);
    GraphicInvalEntry(g, e);
}

// A label field written and refreshed; on a page the owning symbol's frame follows.
bool ChangeLabelField(GraphicRecord* g, int32_t index, ObjectEntry* e, const TextChange& c, bool updateSymbol) {
    uint8_t kind = ObjStatusKind(e->status);
    // Only the label kinds 0xC8 to 0xCD take line spacing; the others are turned down before
    // anything is written.
    if (LineAttr(c.attr) && !(kind >= 0xC8 && kind <= 0xCD)) return false;
    if (!WriteTextItems(g, e, c)) return false;
    bool normalize = RelayoutAttr(c.attr) || LineAttr(c.attr);
    Refresh(g, e, normalize);
    // updateSymbol is false when the whole symbol is being changed: ChangeObject then updates the
    // frame itself after the loop instead of once for each label.
    if (normalize && updateSymbol && (g->kind & kGraphicPage))
        if (ObjectEntry* head = HeadOf(g, index)) SymbolUpdateFrame(g, head);
    return true;
}

// Lists keep text attributes in their columns rather than in text items, hence the separate
// setters. Line spacing has no setter here and gives 0, which the caller reads as unchanged.
int32_t ListChange(GraphicRecord* g, ObjectEntry* e, const TextChange& c) {
    switch (c.attr) {
    case TextAttr::Font:
        return ObjListSetFont(g, e, uint16_t(c.font));
    case TextAttr::Face:
        return ObjListSetFace(g, e, c.face);
    case TextAttr::Size:
        return ObjListSetSize(g, e, c.size);
    case TextAttr::Just:
        return ObjListSetJust(g, e, c.just);
    case TextAttr::Color:
        return ObjListSetColor(g, e, c.color, c.keep);
    case TextAttr::Pen:
        return ObjListSetTextStyle(g, e);
    default:
        return 0;
    }
}

// One object by its kind; true when it changed.
bool ChangeObject(GraphicRecord* g, int32_t index, const TextChange& c) {
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (!e) return false;
    uint8_t kind = ObjStatusKind(e->status);
    bool line = LineAttr(c.attr);
    if (KindIsLabelField(kind)) return ChangeLabelField(g, index, e, c, true);
    switch (kind) {
    case kKindBegSymbol: {
        // A symbol refuses line spacing as a whole; a label field reached on its own can still
        // take it through ChangeLabelField.
        if (line) return false;
        bool lastChanged = false, any = false;
        int32_t n = ObjIndexCount(g);
        // Members lie between the head and its end mark in index order. The walk changes the label
        // fields among them and passes over the symbol's other shapes.
        for (int32_t i = index + 1; i <= n; ++i) {
            ObjectEntry* member = ObjIndexEntry(g, i);
            uint8_t memberKind = ObjStatusKind(member->status);
            if (memberKind == kKindSymbolEnd) break;
            if (!KindIsLabelField(memberKind)) continue;
            lastChanged = ChangeLabelField(g, i, member, c, false);
            any = any || lastChanged;
        }
        if (lastChanged) {
            if (RelayoutAttr(c.attr) && (g->kind & kGraphicPage)) SymbolUpdateFrame(g, e);
            GraphicInvalEntry(g, e);
        }
        return any;
    }
    case kKindLine:
    case kKindArc:
        // The order of the tests matters: WriteTextItems comes last, so nothing is written to a
        // line or an arc that is no hyperlink, or for a line spacing change.
        if (!(e->status & kHyperlinkFlag) || line || !WriteTextItems(g, e, c)) return false;
        Refresh(g, e, RelayoutAttr(c.attr));
        return true;
    case kKindText:
    case kKindFeld:
    case kKindMemo:
        if (!WriteTextItems(g, e, c)) return false;
        Refresh(g, e, RelayoutAttr(c.attr) || line);
        return true;
    case kKindWork:
        if (line || !WriteTextItems(g, e, c)) return false;
        GraphicInvalEntry(g, e);
        return true;
    case kKindList:
        // Without projects a list table keeps its columns' and cells' attributes.
        if (EditionCurrent() != Edition::Zarvo) return false;
        if (line || !ListChange(g, e, c)) return false;
        GraphicInvalEntry(g, e);
        return true;
    default:
        return false;
    }
}

// Runs through the whole index without stopping at the first success, since each selected object
// must get the change. Returns whether at least one took it.
bool ApplyToSelection(GraphicRecord* g, const TextChange& c) {
    if (!g || !g->objects) return false;
    bool changed = false;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // One comparison for three conditions: the masked status equals kStatusSelected only if
        // the object is selected and neither locked nor deleted.
        if (!e || (e->status & (kStatusSelected | kStatusLocked | kStatusDeleted)) != kStatusSelected) continue;
        if (!ObjIsEditable(g, e)) continue;
        if (ChangeObject(g, i, c)) changed = true;
    }
    return changed;
}

// The open in-place editor takes a change as its text view shows it: sizes and spacings at the view's zoom (the
// page frame's width over the view frame's), faces by the same rule as the items so that the editor and the edited
// object agree. A transparency is the object's alone. False when the editor did not take the change.
bool ChangeEditor(GraphicRecord* g, const TextChange& c) {
    View* view = g->textField;
    if (!view) return false;
    // Document size per displayed size. A page frame 400 wide shown in a view frame 800 wide gives
    // 0.5, so a text of size 12 appears at 12 / 0.5 = 24. Without usable widths the zoom counts as
    // 1.
    float ratio = g->view.w > 0 && g->page.w > 0 ? g->page.w / g->view.w : 1.0f;
    switch (c.attr) {
    case TextAttr::Font:
        TextFieldSetFontKeepFace(view, c.font);
        return true;
    case TextAttr::Face: {
        int32_t font = 0, face = 0;
        TextFieldGetFontAndFace(view, font, face);
        // The view reports its face in two places; both are joined before the change is applied so
        // that no bit known to only one of them is lost.
        TextFieldSetFont(view, font, TextFaceApply(uint16_t(face | TextFieldGetFace(view)), c.face));
        return true;
    }
    case TextAttr::Size:
        TextFieldSetSizeScaled(view, c.size / ratio, 1.0f);
        return true;
    case TextAttr::Just:
        TextFieldSetJust(view, c.just);
        return true;
    case TextAttr::LineStep:
        TextFieldSetLineFactor(view, float(c.line) / 256.0f);
        return true;
    case TextAttr::LineValue:
        TextFieldSetLineHeight(view, c.lineValue, 1.0f / ratio);
        return true;
    case TextAttr::Color:
        // A colour change keeps only the top byte, a transparency change keeps all the colour bits
        // and so does not reach the view. True is returned either way, because Route changes the
        // edited object only after the editor has agreed.
        if ((c.keep & 0x00FFFFFF) == 0) TextFieldSetColor(view, c.color & 0x00FFFFFF);
        return true;
    case TextAttr::Pen:
        TextFieldSetFont(view, Pen.font, Pen.face);
        TextFieldSetSizeScaled(view, Pen.textSize / ratio, 1.0f);
        TextFieldSetJust(view, Pen.justification);
        TextFieldSetLineFactor(view, float(Magnitude(int16_t(Pen.lineSpacing))) / 256.0f);
        TextFieldSetColor(view, Pen.textColor & 0x00FFFFFF);
        return true;
    }
    return false;
}

// The drawing-level route: the editor and the edited object while the editor is open (no undo step: the edit's own
// step puts the object back), else undo step and selection.
void Route(GraphicRecord* g, const TextChange& c, bool recount) {
    if (!g) return;
    if (EditIsActive(g)) {
        if (!ChangeEditor(g, c)) return;
        // Works on the edited object by its index, whatever the selection is, so that closing the
        // editor finds the object already in agreement with the view.
        if (ChangeObject(g, g->editIndex, c)) GraphicMarkModified(g);
        return;
    }
    if (g->selCount < 1) return;
    // Must come before ApplyToSelection, which overwrites the items in place; afterwards the old
    // values would be gone. The step is recorded even if no object then takes the change.
    UndoRecordTextStyle(g);
    if (!ApplyToSelection(g, c)) return;
    if (recount) GraphicUpdateSelection(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
}

// Null both when there is no document window in front and when GraphicWindowRecordOf gives no
// record for it.
GraphicWindowRecord* FrontGraphicWindow() {
    Win* front = FrontDocumentWindow();
    return front ? GraphicWindowRecordOf(front) : nullptr;
}

} // namespace

// ---- Gathering

void ObjGatherTextAttributes(GraphicRecord* g, ObjectEntry* e, AttributeSet& set) {
    TextSlots& s = Slots(set);
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        switch (ItemCode(item)) {
        case kItemTextStyle:
            NoteFont(set, s, ItemI16(item, 4));
            NoteFace(set, s, ItemI16(item, 6));
            NoteSize(set, s, ItemF32(item, 8));
            NoteJust(set, s, ItemI16(item, 12));
            NoteSpacing(set, s, Magnitude(ItemI16(item, 14)));
            Note(set, kSlot4, s.color, ItemU32(item, 16));
            break;
        case kItemTextFont:
            NoteFont(set, s, ItemI16(item, 4));
            NoteFace(set, s, ItemI16(item, 6));
            break;
        case kItemTextSize:
            NoteSize(set, s, ItemF32(item, 4));
            break;
        case kItemTextView:
            NoteJust(set, s, ItemI16(item, 4));
            NoteSpacing(set, s, Magnitude(ItemI16(item, 6)));
            break;
        case kItemTextColor:
            Note(set, kSlot4, s.color, ItemU32(item, 4));
            break;
        default:
            // A list's values sit in its columns, so its main item leads to the column walk. The
            // edition test matches the one in ChangeObject: attributes that cannot be changed are
            // not reported either.
            if (ItemIsMain(ItemCode(item)) && (ItemCode(item) & 0xFF) == kKindList &&
                EditionCurrent() == Edition::Zarvo)
                ListGatherTextAttributes(g, e->offset, item, set);
            break;
        }
    }
}

void ListGatherTextAttributes(GraphicRecord* g, uint32_t blockOffset, uint8_t* listItem, AttributeSet& set) {
    TextSlots& s = Slots(set);
    std::vector<uint8_t*> columns = ListColumns(g, blockOffset, listItem);
    int16_t cell = ItemI16(listItem, offsetof(ListItemHead, cell));
    // The current cell packs the column into bits 8 to 12 and the part into the low byte, with
    // part 0 the column's title. 0x0203 means column 2, part 3, and 0x0200 the title of column 2.
    // Zero or a negative value means no current cell.
    int32_t column = cell > 0 ? (cell >> 8) & 0x1F : 0;
    int32_t part = cell > 0 ? cell & 0xFF : 0;
    auto note = [&](const uint8_t* c, bool title) {
        // Title and cell attributes have the same layout from their font on: face at +2, size at
        // +4, justification at +8, colour at +12. Line spacing is not noted for a list.
        size_t base = title ? offsetof(ColumnItemHead, titleFont) : offsetof(ColumnItemHead, cellFont);
        NoteFont(set, s, ItemI16(c, base));
        NoteFace(set, s, ItemI16(c, base + 2));
        NoteSize(set, s, ItemF32(c, base + 4));
        NoteJust(set, s, ItemI16(c, base + 8));
        Note(set, kSlot4, s.color, ItemU32(c, base + 12));
    };
    // With a valid current cell only its column counts. A column number past the end falls through
    // to the walk over all columns.
    if (column >= 1 && size_t(column) <= columns.size()) {
        note(columns[size_t(column - 1)], part == 0);
        return;
    }
    for (const uint8_t* c : columns) {
        // Cells are noted before titles, so where they differ the first column's cell values are
        // the ones stored and the titles make the slot mixed.
        note(c, false);
        note(c, true);
    }
}

void GraphicGatherTextAttributes(GraphicRecord* g, AttributeSet& set) {
    if (!g || !g->objects || g->selCount < 1) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!(e->status & kStatusSelected) || (e->status & kStatusDeleted) || !ObjIsEditable(g, e)) continue;
        ObjGatherTextAttributes(g, e, set);
        // A selected group brings in its members, whether or not they are selected themselves. The
        // walk moves i along with it, so the outer loop goes on behind the group and does not read
        // a member twice.
        int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
        while (depth > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            ObjGatherTextAttributes(g, member, set);
            depth = GroupNestingStep(ObjStatusKind(member->status), depth);
        }
    }
}

void EditGatherTextAttributes(GraphicRecord* g, AttributeSet& set) {
    View* view = g ? g->textField : nullptr;
    if (!view) return;
    TextSlots& s = Slots(set);
    int32_t font = 0, face = 0;
    TextFieldGetFontAndFace(view, font, face);
    NoteFont(set, s, int16_t(font));
    NoteFace(set, s, int16_t(face | TextFieldGetFace(view)));
    // The view shows the text at the page view's zoom; the document size is the view's size at 1:1.
    float ratio = g->view.w > 0 ? g->page.w / g->view.w : 1.0f;
    // Reverses the scaling done in ChangeEditor: displayed size 24 at ratio 0.5 is noted as 12.
    NoteSize(set, s, float(TextFieldGetFontSize(view)) * ratio);
    NoteJust(set, s, int16_t(TextFieldGetJust(view)));
    NoteSpacing(set, s, int16_t(TextFieldGetLineFactor256(view)));
    Note(set, kSlot4, s.color, TextFieldGetColor(view));
}

// Produces a complete set for any window: first the editor or the selection, then the window's own
// defaults for the slots still empty. The caller passes a zeroed set, as bits already in the mask
// would be taken for gathered values.
void WindowGatherTextAttributes(GraphicWindowRecord* w, AttributeSet& set) {
    if (!w) return;
    TextFaceUnion = 0;
    // While a text is edited in place, its editor says what the text looks like; the selection does not count.
    if (w->graphic && w->graphic->textField)
        EditGatherTextAttributes(w->graphic, set);
    else
        GraphicGatherTextAttributes(w->graphic, set);
    TextSlots& s = Slots(set);
    // The defaults go through the same Note functions, so they load the pen as well, and a default
    // face enters TextFaceUnion. They cannot make a slot mixed, because each is used only when its
    // slot is empty.
    if (!(set.mask & kSlot1)) NoteFont(set, s, w->textFont);
    if (!(set.mask & kSlot2)) NoteFace(set, s, w->textFace);
    if (!(set.mask & kSlot3)) NoteSize(set, s, w->textSize);
    if (!(set.mask & kSlot5)) NoteJust(set, s, int16_t(w->textJust));
    if (!(set.mask & kSlot6)) NoteSpacing(set, s, Magnitude(int16_t(w->textLine)));
    if (!(set.mask & kSlot4)) Note(set, kSlot4, s.color, w->textColor);
}

// Sets the pen to the stored values of the set, since tracking may have left it at a later,
// different one. The window must not be null here: the set would stay zeroed and the pen would be
// loaded with zeros.
void WindowLoadTextPen(GraphicWindowRecord* w) {
    AttributeSet set{};
    WindowGatherTextAttributes(w, set);
    const TextSlots& s = Slots(set);
    PenSetTextStyle(
        TextAttributes{s.font, s.face, s.size, uint16_t(s.justification), uint16_t(s.lineSpacing), s.color});
}

// ---- Marking the Text pop-up

void TextPopupMarks(Menu* menu, const GraphicWindowRecord* w, const AttributeSet& set) {
    if (!menu) return;
    const TextSlots& s = Slots(set);
    // -1 marks a value as one of several in the selection, 1 as the only one. The other values of
    // a mixed slot were already marked with -1 by NoteTracked during gathering.
    auto state = [&](uint32_t slot) { return (set.mask & (slot << kMixedShift)) ? -1 : 1; };
    if ((set.mask & kSlot1) && s.font != 0) TextFontMenuCheck(menu, s.font, state(kSlot1));
    if (set.mask & kSlot2) TextFaceMenuCheck(menu, s.face, state(kSlot2));
    if (set.mask & kSlot3) TextSizeMenuCheck(menu, s.size, state(kSlot3));
    if (set.mask & kSlot5) TextJustMenuCheck(menu, s.justification, state(kSlot5));
    if (set.mask & kSlot6) TextLineMenuCheck(menu, s.lineSpacing, state(kSlot6));
    if (set.mask & kSlot4) ColorMenuMarkShown(MenuGetItemSubmenu(menu, 4), w, s.color);
}

void TextPopupMark(Menu* menu, GraphicWindowRecord* w) {
    AttributeSet set{};
    // Set only for the time of the gathering, so that NoteTracked marks this menu; cleared again
    // at once, otherwise a later WindowLoadTextPen would go on marking a menu no longer being
    // prepared.
    AttributeMarkMenu = menu;
    WindowGatherTextAttributes(w, set);
    AttributeMarkMenu = nullptr;
    const TextSlots& s = Slots(set);
    TextPopupMarks(menu, w, set);
    // Comes before the styles are marked: StyleMarkText is not given the set, so the pen must
    // already hold the gathered values.
    PenSetTextStyle(
        TextAttributes{s.font, s.face, s.size, uint16_t(s.justification), uint16_t(s.lineSpacing), s.color});
    // Styles are compared only with all six values present and none mixed.
    if (menu && (set.mask & 0x3F3F) == 0x3F) StyleMarkText(StyleList, menu, kTextFirstStyleItem);
}

// Items 8 and 9 save and delete a style; from kTextFirstStyleItem on the styles themselves follow,
// counted from 1, so the first style item applies style 1. Other numbers do nothing.
void TextStyleCommand(GraphicWindowRecord* w, int32_t item) {
    if (item == 8)
        TextStyleSaveCommand(w);
    else if (item == 9)
        static_cast<void>(StyleDeleteText(StyleList));
    else if (item >= kTextFirstStyleItem)
        TextStyleApply(w, item - kTextFirstStyleItem + 1);
}

void TextPopupCommand(GraphicWindowRecord* w, int32_t item) {
    if (item == 4)
        TextColorPick(w);
    else
        TextStyleCommand(w, item);
}

void TextPopupUpdate(Menu* menu, GraphicWindowRecord* w) {
    if (!menu) return;
    if (prf.PrfColorTable == 0) MenuAppendEllipsis(menu, 4);
    TextPopupMark(menu, w);
}

// ---- Appliers

// ---- Drawing-level operations

void GraphicTextFont(GraphicRecord* g, int16_t font) {
    // As in the other operations here, only the field that belongs to the attribute is filled; the
    // rest keep their zero defaults and are not read.
    TextChange c{TextAttr::Font};
    c.font = font;
    Route(g, c, true);
}

void GraphicTextFace(GraphicRecord* g, uint32_t face) {
    TextChange c{TextAttr::Face};
    c.face = face;
    Route(g, c, true);
}

void GraphicTextSize(GraphicRecord* g, float size) {
    // Rejects NaN, infinity, zero and negative sizes before anything is recorded for undo. The
    // size later serves as a divisor when a line height is converted.
    if (!std::isfinite(size) || !(size > 0)) return;
    TextChange c{TextAttr::Size};
    c.size = size;
    Route(g, c, true);
}

void GraphicTextJust(GraphicRecord* g, uint16_t justification) {
    TextChange c{TextAttr::Just};
    c.just = justification;
    Route(g, c, false);
}

void GraphicTextLineStep(GraphicRecord* g, int16_t spacing) {
    TextChange c{TextAttr::LineStep};
    c.line = spacing;
    Route(g, c, true);
}

void GraphicTextLineValue(GraphicRecord* g, float value) {
    // Unlike a text size, a height of zero is accepted.
    if (!std::isfinite(value) || value < 0) return;
    TextChange c{TextAttr::LineValue};
    c.lineValue = value;
    Route(g, c, true);
}

void GraphicTextColor(GraphicRecord* g, uint32_t value, uint32_t keep) {
    TextChange c{TextAttr::Color};
    c.color = value;
    c.keep = keep;
    Route(g, c, false);
}

// Shares the colour path because both parts live in one 32-bit word; keep alone decides which part
// is replaced, and ChangeEditor tells the two apart by it.
void GraphicTextTransparency(GraphicRecord* g, uint32_t value, uint32_t keep) {
    GraphicTextColor(g, value, keep);
}

void GraphicTextPen(GraphicRecord* g) {
    Route(g, TextChange{TextAttr::Pen}, true);
}

// ---- Commands

void TextFontCommand(GraphicWindowRecord* w, int32_t fontTag) {
    if (!w || fontTag == 0) return;
    w->textFont = int16_t(fontTag);
    GraphicTextFont(w->graphic, int16_t(fontTag));
}

void TextFaceCommand(GraphicWindowRecord* w, int32_t item) {
    if (!w) return;
    if (item == 1) {
        w->textFace = 0;
        GraphicTextFace(w->graphic, 0);
        return;
    }
    if (item < 2 || item > 6) return;
    int32_t bit = kFaceBits[item - 2];
    // If at least one gathered text has the face, the command removes it from all of them; only
    // when none has it is it added.
    if (TextFaceUnion & bit) {
        w->textFace = int16_t(w->textFace & ~bit);
        // Removal is sent as the complement in 16 bits, addition as the bit itself: item 3 stands
        // for bit 2 and sends 0xFFFD or 2. TextFaceApply gets both forms through the same
        // argument.
        GraphicTextFace(w->graphic, uint32_t(~bit) & 0xFFFF);
    } else {
        w->textFace = int16_t(w->textFace | bit);
        GraphicTextFace(w->graphic, uint32_t(bit));
    }
}

void TextSizeCommand(GraphicWindowRecord* w, int32_t item) {
    if (w && item == kTextSizeOtherItem) {
        // Gathers first so that the dialog opens with the size of the current selection instead of
        // one left in the pen. A result other than 1 leaves both window and drawing as they were.
        WindowLoadTextPen(w);
        ValueDialogRecord record{Pen.textSize, 1, 999, 1};
        if (DialogRunValue(record, 8360) != 1) return;
        w->textSize = record.value;
        GraphicTextSize(w->graphic, record.value);
        return;
    }
    if (!w || item < 1 || item > int32_t(std::size(kTextSizes))) return;
    w->textSize = kTextSizes[item - 1];
    GraphicTextSize(w->graphic, w->textSize);
}

void TextJustCommand(GraphicWindowRecord* w, int32_t item) {
    if (!w || item < 1 || item > 3) return;
    w->textJust = uint16_t(item - 1);
    GraphicTextJust(w->graphic, w->textJust);
}

void TextLineCommand(GraphicWindowRecord* w, int32_t item) {
    if (w && item == kTextLineOtherItem) {
        // A spacing in points for the selected texts; the window's own step stays as it is.
        WindowLoadTextPen(w);
        // Shows the 1/256 steps as a height: size 12 with spacing 384 gives 12 * 384 / 256 = 18.
        // WriteTextItems converts back with each object's own size, so one height can become
        // different steps in different texts.
        ValueDialogRecord record{Pen.textSize * Pen.lineSpacing / 256.0f, 0, 999, 1};
        if (DialogRunValue(record, 8350) == 1) GraphicTextLineValue(w->graphic, record.value);
        return;
    }
    if (!w || item < 1 || item > 3) return;
    w->textLine = uint16_t(kLineSteps[item - 1]);
    GraphicTextLineStep(w->graphic, kLineSteps[item - 1]);
}

void TextAlignCommand(GraphicWindowRecord* w, int32_t item) {
    // The style bar's alignment entries are the Text pop-up's alignment menu.
    TextJustCommand(w, item);
}

void TextSpacingCommand(GraphicWindowRecord* w, int32_t item) {
    // The style bar's spacing entries are the Text pop-up's line-spacing menu.
    TextLineCommand(w, item);
}

// Works on the front graphic window, since the caller passes none. A swatch below 1 stands for
// colour 0, and the top byte of the window's colour, its transparency, is preserved.
void TextColorChoose(int32_t swatch, int32_t palette) {
    GraphicWindowRecord* w = FrontGraphicWindow();
    if (!w) return;
    uint32_t colour = swatch < 1 ? 0 : PaletteColorAt(swatch, palette) & 0xFFFFFF;
    // In an inverted window ink and paper change places, so the pick is swapped before it is
    // stored; other colours pass unchanged.
    if (w->option & kModeInverted) {
        if (colour == kColorInk)
            colour = kColorPaper;
        else if (colour == kColorPaper)
            colour = kColorInk;
    }
    w->textColor = (w->textColor & 0xFF000000) + colour;
    GraphicTextColor(w->graphic, colour, 0xFF000000);
}

void TextTransparencyChoose(int32_t swatch) {
    GraphicWindowRecord* w = FrontGraphicWindow();
    if (!w) return;
    // Each swatch adds 0x11 to the top byte: swatch 1 gives 0, swatch 4 gives 0x33000000 and
    // swatch 16 gives 0xFF000000. Sixteen swatches fill the byte; a higher number would wrap
    // round.
    uint32_t transparency = swatch < 1 ? 0 : uint32_t(swatch - 1) * 0x11000000u;
    w->textColor = (w->textColor & 0x00FFFFFF) + transparency;
    GraphicTextTransparency(w->graphic, transparency, 0x00FFFFFF);
}

// ---- Hyperlinks and date formats

void HyperlinkToggle(GraphicRecord* g) {
    if (!g) return;
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    if (!e) return;
    uint8_t kind = ObjStatusKind(e->status);
    if (kind == kKindFeld) {
        uint16_t group = FieldGroup(ObjGetFieldCode(g, e));
        if (group != 0x00 && group != 0x10) {
            Beep();
            return;
        }
    } else if (kind != kKindText && kind != 0xCD) {
        return;
    }
    // The new state is read back from the status after the flip, so colour and underline below
    // always follow the flag, whatever the text looked like before.
    e->status ^= kHyperlinkFlag;
    bool on = (e->status & kHyperlinkFlag) != 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        // The whole colour word is replaced, transparency included. Switching off sets 0 and does
        // not bring back an earlier colour.
        if (code == kItemTextColor) ItemSetU32(item, 4, on ? kHyperlinkColor : 0);
        if (code == kItemTextStyle) ItemSetU32(item, 16, on ? kHyperlinkColor : 0);
        if (code == kItemTextStyle || code == kItemTextFont) {
            uint16_t face = ItemU16(item, 6);
            // Font and style items both have the face at byte 6, so one write serves both. Only
            // the underline bit changes; bold and the other bits stay.
            ItemSetU16(item, 6, on ? uint16_t(face | kFaceUnderline) : uint16_t(face & ~kFaceUnderline));
        }
    }
    GraphicInvalEntry(g, e);
    GraphicMarkModified(g);
}

namespace {

// The kind of field is told by the low part of the code alone; the high byte carries the date
// format, so changing the format does not alter what this returns.
bool IsDateFieldCode(uint16_t code) {
    return FieldGroup(code) == 0x20 && ((code & 0xF) == 12 || (code & 0xF) == 13);
}

// Calls visit for each selected, editable field that is not deleted. The count is taken once
// before the loop, so the visitor must not add or remove entries.
template <class Visit> void ForSelectedFields(GraphicRecord* g, Visit visit) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!(e->status & kStatusSelected) || (e->status & kStatusDeleted)) continue;
        if (ObjStatusKind(e->status) != kKindFeld || !ObjIsEditable(g, e)) continue;
        visit(e);
    }
}

} // namespace

bool GraphicSetDateFormat(GraphicRecord* g, int32_t format) {
    if (!g || !g->objects) return false;
    bool changed = false;
    ForSelectedFields(g, [&](ObjectEntry* e) {
        bool mine = false;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (!ItemIsMain(code)) continue;
            uint16_t fieldCode = ItemU16(item, offsetof(TextItemHead, fieldCode));
            if (!IsDateFieldCode(fieldCode)) continue;
            // The low byte stays and the format becomes the high byte: low byte 0x2C with format 5
            // gives 0x052C.
            uint16_t next = uint16_t((fieldCode & 0x00FF) | ((uint32_t(format) & 0xFF) << 8));
            if (next == fieldCode) continue;
            ItemSetU16(item, offsetof(TextItemHead, fieldCode), next);
            mine = true;
        }
        if (!mine) return;
        // Normalized because another format can change the length of the shown date. Fields that
        // already have the format are skipped and do not count as changed.
        Refresh(g, e, true);
        changed = true;
    });
    return changed;
}

// Returns one bit per format found, format 3 being 1 << 3 = 8, for marking a menu of formats.
// Without a selected date field the drawing's own default format supplies the only bit.
uint32_t DateFormatMarks(GraphicRecord* g) {
    if (!g) return 0;
    uint32_t fallback = 1u << (g->dateFormat & 15);
    if (g->selCount < 1 || !g->objects) return fallback;
    uint32_t marks = 0;
    bool met = false;
    ForSelectedFields(g, [&](ObjectEntry* e) {
        if (met) marks |= kDateFormatMixed;
        uint16_t fieldCode = ObjGetFieldCode(g, e);
        if (!IsDateFieldCode(fieldCode)) return;
        marks |= 1u << ((fieldCode >> 8) & 15);
        met = true;
    });
    return met ? marks : fallback;
}
