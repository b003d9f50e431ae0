// The in-place text editor: opening it over an object, the key filters, commit and cancel, Tab, clicks, following
// the view, and the Edit menu while it is open.
#include "editing/text_edit_hooks.h"

#include "core/attribute_items.h"
#include "core/data_buffer.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "editing/apply_page_fields.h"
#include "editing/find_replace.h"
#include "editing/info_bar_hooks.h"
#include "editing/info_fields.h"
#include "editing/info_typing.h"
#include "editing/page_number_field.h"
#include "editing/text_edit_keys.h"
#include "editing/undo.h"
#include "lists/apply_texts.h"
#include "platform/locale.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_editing.h"
#include "render/selection.h"
#include "render/text_box.h"
#include "render/text_drawing.h"
#include "render/text_lines.h"
#include "ui/text_field.h"

#include <algorithm>
#include <cmath>

void (*EditScrollPageView)(GraphicWindowRecord* w, float dx, float dy) = nullptr;

namespace {

constexpr uint32_t kDXFImportMark = 0x8000;

// The text the editor starts from and where it lies, as the opening decides by the object's main item.
struct Opening {
    bool editable = false;
    bool cell = false;      // a list-table cell: the cell of the unturned table, no white background
    FloatRect rect{};       // document units
    FloatPoint anchor{};    // a cell's: the corner the table is turned about
    std::string utf8;       // the text shown
    uint32_t options = 0;   // text-field option word
    int16_t fldKind = 0;    // refinement of the object kind
    ShortString undoText{}; // the text kept for the undo step
};

ShortString ShortOfUtf8(const GraphicRecord* g, std::string_view utf8) {
    std::string bytes;
    TextEncoding coding = g ? TextEncoding(g->coding) : kTextEncodingUTF8;
    if (!LocaleEncodeFromUTF8(utf8, coding, bytes)) bytes.clear();
    size_t n = std::min<size_t>(bytes.size(), 255);
    // A UTF-8 text is cut at a character boundary.
    if (coding == kTextEncodingUTF8)
        while (n > 0 && n < bytes.size() && (uint8_t(bytes[n]) & 0xC0) == 0x80)
            --n;
    return ShortStringFrom(std::string_view(bytes).substr(0, n));
}

std::string Utf8OfShort(const GraphicRecord* g, const ShortString& s) {
    std::string out;
    if (!LocaleDecodeToUTF8(ShortStringView(s), g ? TextEncoding(g->coding) : kTextEncodingUTF8, out)) out.clear();
    return out;
}

// Line breaks as the page keeps them (CR).
std::string StoredLineBreaks(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

FloatRect EntryArea(const ObjectEntry* e) {
    return FloatRect{float(e->left) - 4, float(e->top) - 4, float(e->right - e->left) + 8,
                     float(e->bottom - e->top) + 8};
}

uint32_t DisplayFlags(const GraphicRecord* g) {
    return KenGetDisplayFlags(g ? g->window : nullptr);
}

// The label field rules of a page.
// Where Tab goes next from an object of the kind: the next one of the same kind; in the smallest edition, whose
// labels are all typed by hand, the next text, field or label of any kind.
bool TabStopsAt(uint8_t candidate, uint8_t from) {
    if (EditionCurrent() == Edition::Fennik)
        return candidate == kKindText || candidate == kKindFeld || KindIsLabelField(candidate);
    return candidate == from;
}

// The smallest edition's labels open with their stored text, one line for the short ones.
void EditOpenLabelField(GraphicRecord* g, const uint8_t* item, Opening& o) {
    uint8_t kind = uint8_t(ItemCode(item));
    bool single =
        kind == 0xC1 || kind == 0xC3 || kind == 0xC4 || kind == 0xC5 || kind == 0xC6 || kind == 0xC7 || kind == 0xCE;
    o.options = single ? 256 : 8193;
    o.fldKind = 0;
    ShortString text = SymFieldStoredText(item);
    SymFieldGetFrame(g, item, o.rect, 0);
    o.undoText = text;
    o.utf8 = Utf8OfShort(g, text);
    o.editable = true;
}

void OpenPageLabel(GraphicRecord* g, const uint8_t* item, Opening& o) {
    if (EditionCurrent() == Edition::Fennik) return EditOpenLabelField(g, item, o);
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = ItemU32(item, offsetof(FieldItemHead, argument));
    uint32_t ref = ItemU32(item, offsetof(FieldItemHead, reference));
    uint32_t flags = DisplayFlags(g);
    ShortString text{};
    o.options = 256;
    const bool middle = EditionCurrent() == Edition::Dornel;
    switch (kind) {
    case 0xC1:
        if (middle) {
            // Without cross-page links a designation may stand without a reference: it starts with its own text.
            if (ref != 0) {
                o.fldKind = int16_t(BmkFlagsForKind(flags, SymRefGetKind(ref)));
                SymFieldGetText(text, item, flags);
            }
            if (text.length == 0) text = SymFieldStoredText(item);
            break;
        }
        if (ref == 0) return;
        o.fldKind = int16_t(BmkFlagsForKind(flags, SymRefGetKind(ref)));
        EditGetDesignationText(text, ref, flags);
        break;
    case 0xC3:
    case 0xC7:
        if (ref == 0) return;
        SymFieldGetText(text, item, flags);
        if (kind == 0xC7) {
            int32_t field = int32_t(arg & 15);
            o.options = (field == 7 || field == 11) ? 257 : 256;
            o.fldKind = int16_t(arg);
        }
        break;
    case 0xC4:
        if ((arg & 0xF00) != 0x100 && !middle) return;
        SymFieldGetText(text, item, flags);
        break;
    case 0xC5:
        if (ref != 0) SymFieldGetText(text, item, flags);
        if (text.length == 0) text = SymFieldStoredText(item);
        if (ref != 0) o.fldKind = int16_t(SymRefGetKind(ref));
        break;
    case 0xC6:
        if (ref == 0 || (!(g->importWord & kDXFImportMark) && !middle)) return;
        SymFieldGetText(text, item, flags);
        break;
    case 0xC8:
        if (ref != 0)
            SymFieldGetText(text, item, flags);
        else
            text = SymFieldStoredText(item);
        o.options = 8193;
        o.fldKind = int16_t(arg);
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        if (ref != 0)
            SymFieldGetText(text, item, flags);
        else
            text = SymFieldStoredText(item);
        o.options = 8193;
        o.fldKind = int16_t(kind - 0xC8);
        break;
    case 0xCE:
        if (ref == 0) return;
        SymFieldGetText(text, item, flags);
        break;
    case 0xCF:
        if (ref == 0) return;
        SymFieldGetText(text, item, flags);
        o.options = (arg & 7) == 0 ? 256 : 8192;
        o.fldKind = int16_t(arg);
        break;
    default:
        text = SymFieldStoredText(item);
        o.options = 8193;
        break;
    }
    SymFieldGetFrame(g, item, o.rect, 0);
    o.undoText = text;
    o.utf8 = Utf8OfShort(g, text);
    o.editable = true;
}

// The label field rules of the symbol editor's canvas: the stored text.
void OpenCanvasLabel(GraphicRecord* g, const uint8_t* item, Opening& o) {
    uint8_t kind = uint8_t(ItemCode(item));
    switch (kind) {
    case 0xC5:
    case 0xC7:
    case 0xCE:
        o.options = 256;
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
    case 0xCD:
        o.options = 8193;
        break;
    case 0xC8:
        if ((g->symKind & 0xF00) == 0x100) return;
        o.options = 8192;
        break;
    default:
        return;
    }
    o.fldKind = int16_t(ItemU32(item, offsetof(FieldItemHead, argument)));
    ShortString text = SymFieldStoredText(item);
    SymFieldGetStoredFrame(g, item, o.rect, 0);
    o.undoText = text;
    o.utf8 = Utf8OfShort(g, text);
    o.editable = true;
}

void OpenByMainItem(GraphicRecord* g, ObjectEntry* e, const uint8_t* item, Opening& o) {
    uint8_t kind = uint8_t(ItemCode(item));
    switch (kind) {
    case kKindText: {
        const uint8_t* bytes = ItemTextBytes(item);
        int32_t length = ItemTextLength(item);
        o.rect = ItemRect(item);
        if (e->status & kStatusRelayout) TextGetFrame(item, o.rect, bytes, length, 0);
        if (!TextBytesToUTF8(bytes, length, o.utf8)) o.utf8.clear();
        o.undoText = ShortOfUtf8(g, o.utf8);
        o.options = 8193;
        o.editable = true;
        return;
    }
    case kKindMemo: {
        Pen.rotation = 0;
        FloatRect f = ItemRect(item);
        o.rect = {f.x + 4, f.y + 4, f.w - 8, f.h - 8};
        if (!TextBytesToUTF8(ItemTextBytes(item), ItemTextLength(item), o.utf8)) o.utf8.clear();
        o.undoText = ShortOfUtf8(g, o.utf8);
        o.options = 8192;
        o.editable = true;
        return;
    }
    case kKindFeld: {
        uint16_t code = ItemU16(item, offsetof(TextItemHead, fieldCode));
        if (!FieldIsEditable(code)) return;
        ShortString text;
        int32_t editKind = FieldGetText(g, text, item, 0);
        o.rect = ItemRect(item);
        if (e->status & kStatusRelayout)
            TextGetFrame(item, o.rect, reinterpret_cast<const uint8_t*>(text.text), text.length, 0);
        o.undoText = text;
        o.utf8 = Utf8OfShort(g, text);
        o.options = uint32_t(editKind);
        o.fldKind = int16_t(code);
        o.editable = true;
        return;
    }
    case kKindList: {
        // Only the fullest edition types into tables: elsewhere they keep the cells and titles they were drawn with.
        if (!(g->kind & kGraphicPage) || EditionCurrent() != Edition::Zarvo) return;
        int32_t part = g->objPart & 0x1FFF;
        int32_t column = (part >> 8) & 0x1F, row = part & 0xFF;
        if (column < 1) column = 1;
        if (!ListCellEditable(item, g, e->offset, column, row)) {
            int32_t next = ListNextCell(g, e, column, row, 0);
            column = (next >> 8) & 0x1F;
            row = next & 0xFF;
            if (!ListCellEditable(item, g, e->offset, column, row)) return;
        }
        g->objPart = (column << 8) | row;
        ShortString text;
        int32_t flags = ListEditCellText(g, e, text);
        // The cell as the table lays it out, and the corner the table is turned about: the editor is turned with it.
        static_cast<void>(ListCurrentCellUnturned(g, e, o.rect, o.anchor));
        o.undoText = text;
        o.utf8 = Utf8OfShort(g, text);
        o.options = 8192 | (uint32_t(flags) & kTextFieldSuperscript);
        o.fldKind = g->fldKind;
        o.cell = true;
        o.editable = true;
        return;
    }
    default:
        if (!KindIsLabelField(kind)) return;
        if (g->kind & kGraphicPage)
            OpenPageLabel(g, item, o);
        else
            OpenCanvasLabel(g, item, o);
        return;
    }
}

// Up (30) and Down (31) in a turned text's editor go a line up or down the text as the page draws it, not as the
// hidden view breaks it; true when the key was one of them there.
bool TurnedLineKey(GraphicRecord* g, uint32_t key, bool extend) {
    if ((key != 30 && key != 31) || !EditorIsTurned(g)) return false;
    EditorTurnedMoveLine(g, key == 30 ? -1 : 1, extend);
    return true;
}

// The editor's text view reports its own changes and keys here.
void InstallEditorHandlers(GraphicRecord* g, View* view) {
    TextViewHandlers handlers;
    handlers.changed = [g] {
        if (!g->textField) return;
        g->kind |= kGraphicEditTextChanged;
        TextFieldFitToText(g->textField);
        TextFieldUpdateEditMenu(g->textField);
    };
    // The page draws a turned text's editor: every move of the caret redraws it there.
    handlers.selectionChanged = [g] {
        if (EditorIsTurned(g)) EditorInvalidate(g);
    };
    handlers.keyDown = [g](const WinKeyEvent& key) {
        if (!g->textField || (key.modifiers & (WinModCommand | WinModControl))) return false;
        uint32_t c = key.character;
        bool control = c < 32 || c == 127;
        if (TurnedLineKey(g, c, (key.modifiers & WinModShift) != 0)) return true;
        if (!control || c == 8 || c == 127 || (c >= 28 && c <= 31)) return false; // the text view's own
        GraphicWindowRecord* w = GraphicWindowRecordOf(g->window);
        uint32_t modifiers = (key.modifiers & WinModShift) ? kKeyShift : 0;
        if (w) {
            (void)EditHandleKey(w, c, c, modifiers);
        } else if (c == 27) {
            EditCancel(g);
        } else if (c == 3) {
            (void)EditCommit(g);
        }
        return true;
    };
    TextViewSetHandlers(view, handlers);
    TextViewSetTypingFilter(view,
                            [g](int caret, const std::string& typed) { return EditFilterTyped(g, caret, typed); });
}

void InvalEntry(GraphicRecord* g, const ObjectEntry* e) {
    if (g && e) GraphicInvalRect(g, EntryArea(e));
}

// Inserts one filtered character (or a line break) under the rule's limit; beeps when the text is full.
bool InsertByRule(GraphicRecord* g, const EditKeyRule& rule) {
    char16_t c = rule.action == EditKeyAction::LineBreak ? char16_t('\r') : rule.character;
    return EditorInsertUniChar(g, c, rule.maxLength);
}

} // namespace

// The open editor's text view, by the name the editing state gives it.
constexpr View* GraphicRecord::*editView = &GraphicRecord::textField;

bool EditIsActive(GraphicRecord* g) {
    return g != nullptr && g->*editView != nullptr;
}

int32_t EditOpenObject(GraphicRecord* g) {
    if (g == nullptr) return 0;
    if (EditIsActive(g)) return -1;
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    if (e == nullptr || (e->status & kStatusDeleted)) return 0;
    GraphicWindowRecord* w = GraphicWindowRecordOf(g->window);
    if (w == nullptr || w->pageView == nullptr) return 0;
    PenState savedPen = Pen;
    uint32_t savedMode = DrawMode;
    PenReset();
    PenSetMode(w->option);
    // The attribute items before the main item give the editor the object's look.
    Opening o;
    const uint8_t* main = nullptr;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        if (ItemIsMain(ItemCode(item))) {
            main = item;
            break;
        }
        PenApplyAttribute(item);
    }
    if (main != nullptr) OpenByMainItem(g, e, main, o);
    View* view = nullptr;
    if (o.editable) {
        if (o.cell)
            view = EditorOpenCellField(g, o.anchor.x, o.anchor.y, o.rect, o.utf8, o.options);
        else
            view = EditorOpenTextField(g, o.rect, o.utf8, o.options);
    }
    Pen = savedPen;
    DrawMode = savedMode;
    if (view == nullptr) {
        GraphicDisposeTextField(g);
        return 0;
    }
    InstallEditorHandlers(g, view);
    e = ObjIndexEntry(g, g->selIndex);
    uint8_t kind = uint8_t(ItemCode(main));
    g->objKind = int16_t(kind);
    g->fldKind = o.fldKind;
    UndoRecordTextEdit(g, o.undoText);
    g->kind &= ~kGraphicEditTextChanged;
    g->editIndex = g->selIndex;
    // The editor stands in for the object: a list table stays (the editor covers one cell), a memo only loses its
    // selection, everything else is left out of the drawing until the commit.
    if (kind != kKindList) {
        e->status &= ~kStatusSelected;
        if (kind != kKindMemo) e->status |= kStatusDeleted;
        int32_t current = g->selIndex;
        GraphicRecountSelection(g);
        g->selIndex = current;
    }
    InvalEntry(g, e);
    TextFieldUpdateEditMenu(view);
    return -1;
}

OSStatusCode EditCommit(GraphicRecord* g) {
    if (!EditIsActive(g)) return kStatusOK;
    View* view = g->textField;
    int32_t status = 0;
    int32_t index = g->editIndex;
    ObjectEntry* e = index > 0 ? ObjIndexEntry(g, index) : nullptr;
    bool modified = false;
    if (e != nullptr) {
        e->status &= ~kStatusDeleted;
        uint8_t kind = ObjStatusKind(e->status);
        std::string utf8 = StoredLineBreaks(TextFieldCopyUTF8(view));
        bool page = (g->kind & kGraphicPage) != 0;
        if (g->kind & kGraphicEditTextChanged) {
            ShortString text = ShortOfUtf8(g, utf8);
            if (KindIsLabelField(kind)) {
                if (page && EditionCurrent() == Edition::Fennik) {
                    // Kept as typed: no designation is parsed and no table changes.
                    ObjSetItemString(g, e->offset, text);
                    ObjNormalize(g, ObjIndexEntry(g, index));
                } else if (page)
                    status = EditApplyLabelField(g, e, text);
                else
                    EditApplyCanvasField(g, e, text);
            } else if (kind == kKindList) {
                status = EditApplyListCell(g, e, text);
            } else if (kind == kKindFeld) {
                status = EditApplyPageField(g, e, text);
            } else if (kind == kKindText || kind == kKindMemo) {
                if (kind == kKindMemo) InvalEntry(g, e);
                if (utf8.empty()) {
                    ObjMarkDeleted(g, e);
                } else {
                    ObjSetTextData(g, e->offset, utf8.data(), int32_t(utf8.size()));
                    if (kind == kKindText) ObjLayoutText(g, index);
                }
            }
            g->kind &= ~kGraphicEditTextChanged;
            GraphicMarkModified(g);
            modified = true;
        } else if (kind == kKindText && TextFieldGetLength(view) == 0) {
            // A new text that got no characters goes away.
            ObjMarkDeleted(g, e);
        }
        e = ObjIndexEntry(g, index);
        if (e) {
            if (!(e->status & kStatusDeleted)) ObjUpdateBounds(g, e);
            InvalEntry(g, e);
        }
        GraphicRecountSelection(g);
    }
    uint64_t selection = TextFieldGetSelection(view);
    g->editRangeLoc = int32_t(selection & 0xFFFFFFFF);
    g->editRangeLen = int32_t(selection >> 32);
    EditorInvalidate(g);
    GraphicDisposeTextField(g);
    if (EditorWindow == g->window) EditorWindow = nullptr;
    g->kind &= ~kGraphicEditTextChanged;
    if (modified) GraphicUpdatePreview(g);
    TextFieldUpdateEditMenu(nullptr);
    return status;
}

void EditCancel(GraphicRecord* g) {
    if (!EditIsActive(g)) return;
    g->kind &= ~kGraphicEditTextChanged;
    (void)EditCommit(g);
}

OSStatusCode GraphicWindowEndEditing(GraphicWindowRecord* w) {
    if (w == nullptr || w->graphic == nullptr) return kStatusOK;
    (void)GraphicWindowCommitField(w);
    return EditCommit(w->graphic);
}

OSStatusCode GraphicWindowCommitField(GraphicWindowRecord* w) {
    // An open info-bar field is closed without applying its text.
    if (w != nullptr && w->fieldMode == 3) InfoFieldClose(w);
    if (w != nullptr && w->fieldMode == 4) GraphicWindowCommitFindField(w);
    // A page document's page-number field applies the typed number; a refusal has been shown and the page keeps
    // its number.
    if (w != nullptr && w->fieldMode == kFieldModePageNumber) static_cast<void>(PageNumberFieldCommit(w));
    return kStatusOK;
}

std::string EditFilterTyped(GraphicRecord* g, int32_t caret, std::string_view typed) {
    if (!EditIsActive(g)) return std::string(typed);
    g->kind |= kGraphicEditTextChanged;
    View* view = g->textField;
    std::u16string units;
    if (!LocaleUTF8ToUTF16(typed, units) || units.empty()) return {};
    int32_t free = 0;
    bool single = units.size() == 1 || (units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00);
    if (single) {
        EditKeyRule rule = EditInsertChar(g->objKind, g->fldKind, DisplayFlags(g), units[0]);
        if (rule.action == EditKeyAction::Ignore || rule.action == EditKeyAction::Commit) return {};
        if (TextFieldLengthWithoutSelection(view) + int32_t(units.size()) > rule.maxLength) {
            WinBeep();
            return {};
        }
        if (rule.action == EditKeyAction::LineBreak) return "\r";
        if (units.size() == 2) return std::string(typed);
        std::u16string current;
        LocaleUTF8ToUTF16(TextFieldCopyUTF8(view), current);
        char16_t c = TextSuperscriptDigit(current, caret, rule.character, TextFieldGetOptions(view));
        std::string out;
        LocaleUTF16ToUTF8(std::u16string_view(&c, 1), out);
        return out;
    }
    // A paste: as much as the object's length allows, cut at a character boundary.
    free = EditPasteLimit(g->objKind, g->fldKind) - TextFieldLengthWithoutSelection(view);
    if (free <= 0) {
        WinBeep();
        return {};
    }
    if (int32_t(units.size()) > free) {
        size_t n = size_t(free);
        if (n > 0 && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00) --n;
        units.resize(n);
    }
    std::string out;
    LocaleUTF16ToUTF8(units, out);
    return out;
}

int32_t EditHandleKey(GraphicWindowRecord* w, uint32_t unicode, uint32_t keyByte, uint32_t modifiers) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!EditIsActive(g)) return kEditKeyNotHandled;
    View* view = g->textField;
    switch (keyByte) {
    case 1:
    case 4:
        return TextFieldMoveCaretHomeEnd(view, int32_t(keyByte));
    case 30:
    case 31:
        return TurnedLineKey(g, keyByte, (modifiers & kKeyShift) != 0) ? 0 : kEditKeyNotHandled;
    case 28:
    case 29:
    case 8:
    case 127:
        return kEditKeyNotHandled;
    case 3:
        return EditCommit(g);
    case 9:
        return EditTabToNext(w, g, (modifiers & kKeyShift) != 0);
    case 27:
        EditCancel(g);
        return 0;
    default:
        break;
    }
    EditKeyRule rule = EditInsertChar(g->objKind, g->fldKind, DisplayFlags(g), char16_t(unicode));
    switch (rule.action) {
    case EditKeyAction::Commit:
        g->kind |= kGraphicEditTextChanged;
        return EditCommit(g);
    case EditKeyAction::Insert:
    case EditKeyAction::LineBreak:
        InsertByRule(g, rule);
        break;
    case EditKeyAction::Ignore:
        break;
    }
    if (g->textField) g->kind |= kGraphicEditTextChanged;
    return 0;
}

int32_t EditHandleClick(GraphicRecord* g, float x, float y) {
    if (!EditIsActive(g)) return 0;
    GfxRect f = ViewGetFrame(g->textField);
    // A turned text's editor takes the press where the page draws it, turned; the caret goes where it lies.
    bool inside = EditorIsTurned(g) ? EditorTurnedPress(g, x, y)
                                    : x >= f.x - 2 && x < f.x + f.w + 2 && y >= f.y - 2 && y < f.y + f.h + 2;
    if (inside) {
        uint64_t selection = TextFieldGetSelection(g->textField);
        g->editRangeLoc = int32_t(selection & 0xFFFFFFFF);
        g->editRangeLen = int32_t(selection >> 32);
        TextFieldUpdateEditMenu(g->textField);
        return 128;
    }
    return EditCommit(g);
}

// The entry Tab moves to from `index`, forward or backward with wrap-around; `index` itself when none takes it.
static int32_t EditNextTextObject(GraphicRecord* g, int32_t index, uint8_t kind, bool backward) {
    int32_t n = ObjIndexCount(g);
    int32_t i = index;
    for (int32_t step = 0; step < n; ++step) {
        i = backward ? (i > 1 ? i - 1 : n) : (i < n ? i + 1 : 1);
        ObjectEntry* c = ObjIndexEntry(g, i);
        if (c && !(c->status & kStatusDeleted) && TabStopsAt(ObjStatusKind(c->status), kind)) return i;
    }
    return index;
}

int32_t EditTabToNext(GraphicWindowRecord* w, GraphicRecord* g, bool backward) {
    if (g == nullptr) return 2;
    int32_t index = g->editIndex;
    int16_t kind = g->objKind;
    int32_t status = EditCommit(g);
    if (status != 0) return status;
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (e == nullptr) return 2;
    int32_t next = index;
    if (kind == kKindList) {
        int32_t part = g->objPart & 0x1FFF;
        g->objPart = ListNextCell(g, e, (part >> 8) & 0x1F, part & 0xFF, backward ? kModifierShift : 0) & 0x1FFF;
    } else {
        next = EditNextTextObject(g, index, uint8_t(kind), backward);
    }
    g->selIndex = next;
    GraphicRefreshInfo(g);
    GraphicWindowRevealObject(w, next);
    if (EditOpenObject(g) != -1) return 2;
    TextFieldSelectAll(g->textField);
    return 0;
}

void EditFollowView(GraphicRecord* g, const FloatRect& oldView) {
    if (!EditIsActive(g)) return;
    TextFieldSetVisible(g->textField, false);
    EditorRescale(g, oldView);
    TextFieldFitToText(g->textField);
    TextFieldSetVisible(g->textField, true);
}

void GraphicWindowRevealObject(GraphicWindowRecord* w, int32_t index) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    if (e == nullptr) return;
    g->selIndex = index;
    if (w->pageView == nullptr) return;
    FloatRect frame{float(e->left), float(e->top), float(e->right - e->left), float(e->bottom - e->top)};
    if (ObjStatusKind(e->status) == kKindList) ListCurrentCellFrame(g, e, frame);
    PenState saved = Pen;
    Pen.rotation = 0;
    RectToView(g, frame);
    Pen = saved;
    frame = {frame.x - 8, frame.y - 8, frame.w + 16, frame.h + 16};
    GfxRect bounds = ViewGetBounds(w->pageView);
    float dx = 0, dy = 0;
    if (frame.x < bounds.x || frame.x + frame.w > bounds.x + bounds.w)
        dx = float(bounds.w - frame.w) / 2 - (frame.x - float(bounds.x));
    if (frame.y < bounds.y || frame.y + frame.h > bounds.y + bounds.h)
        dy = float(bounds.h - frame.h) / 2 - (frame.y - float(bounds.y));
    if ((dx != 0 || dy != 0) && EditScrollPageView) EditScrollPageView(w, std::trunc(dx), std::trunc(dy));
}

// ---- Edit menu ----

namespace {
bool Changed(GraphicRecord* g, bool done) {
    if (done && g->textField) {
        g->kind |= kGraphicEditTextChanged;
        TextFieldFitToText(g->textField);
    }
    return done;
}
} // namespace

bool EditUndo(GraphicRecord* g) {
    if (!EditIsActive(g)) return false;
    bool done = TextFieldUndo(g->textField);
    TextFieldFitToText(g->textField);
    return done;
}

bool EditCut(GraphicRecord* g) {
    return EditIsActive(g) && Changed(g, TextFieldCut(g->textField));
}

bool EditCopy(GraphicRecord* g) {
    return EditIsActive(g) && TextFieldCopy(g->textField);
}

bool EditPaste(GraphicRecord* g) {
    if (!EditIsActive(g)) return false;
    int32_t limit = EditPasteLimit(g->objKind, g->fldKind);
    return Changed(g, TextFieldPaste(g->textField, limit));
}

bool EditClear(GraphicRecord* g) {
    return EditIsActive(g) && Changed(g, TextFieldClear(g->textField));
}

void EditSelectAll(GraphicRecord* g) {
    if (EditIsActive(g)) TextFieldSelectAll(g->textField);
}

void EditDeselectAll(GraphicRecord* g) {
    if (EditIsActive(g)) TextFieldMoveToStart(g->textField);
}

bool EditInsertText(GraphicRecord* g, std::string_view utf8) {
    if (!EditIsActive(g)) return false;
    TextFieldReplaceSelectionUTF8(g->textField, utf8.data(), int32_t(utf8.size()));
    return Changed(g, true);
}
