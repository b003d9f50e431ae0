// The Edit menu on drawing windows, routed to a bar field, the in-place editor or the drawing.
#include "shell/edit_commands.h"

#include <string>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/preferences_record.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/clipboard.h"
#include "editing/info_bar_hooks.h"
#include "editing/selection_commands.h"
#include "editing/text_attributes.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "fileformats/clip_file.h"
#include "fileformats/pdf_export.h"
#include "lists/list_cells.h"
#include "platform/locale.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/selection.h"
#include "render/translation.h"
#include "shell/exchange_commands.h"
#include "shell/find_commands.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/menu_build.h"
#include "ui/panels.h"
#include "ui/text_field.h"

namespace {

// The chosen dictionary run over the open project's pages.
int32_t TranslationScanProject(Win* window) {
    return TranslateCollectAllPages(window);
}

constexpr uint32_t C(const char (&s)[5]) {
    return FourCC(s);
}

constexpr int32_t kMessageNothingSelected = 528;
constexpr int32_t kMessageCannotOpen = 841;
constexpr int32_t kPanelExportClipping = 64;
constexpr int32_t kPanelTranslation = 22;
constexpr int32_t kBarFieldPasteMax = 250;
constexpr int kDateFormats = 10;

bool IsDrawingWindow(Win* window) {
    uint32_t kind = GetWindowKind(window);
    return kind == kWindowSymbolEditor || kind == kWindowSchematic;
}

// Pastes the clipboard's text in place of the selection, cut at a character boundary so that the text stays within
// `max` characters; a full field beeps.
void TextPasteLimited(View* view, int32_t max) {
    std::string text;
    if (!ClipboardGetText(text)) return;
    int32_t room = max - TextFieldLengthWithoutSelection(view);
    if (room <= 0) {
        WinBeep();
        return;
    }
    std::u16string units;
    LocaleUTF8ToUTF16(text, units);
    if (int32_t(units.size()) > room) {
        size_t keep = size_t(room);
        // Never between the two halves of a surrogate pair.
        if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
        units.resize(keep);
        LocaleUTF16ToUTF8(units, text);
    }
    TextFieldReplaceSelection(view, text);
}

// The text commands of a text view: a bar field or the in-place editor.
void TextCommand(View* view, uint32_t code, int32_t pasteMax) {
    switch (code) {
    case C("undo"):
        TextFieldUndo(view);
        break;
    case C("cut "):
        TextFieldCut(view);
        break;
    case C("copy"):
        TextFieldCopy(view);
        break;
    case C("past"):
    case C("PPos"):
        TextPasteLimited(view, pasteMax);
        break;
    case C("clea"):
        TextFieldClear(view);
        break;
    case C("sall"):
        TextFieldSelectAll(view);
        break;
    case C("DSel"):
        TextFieldMoveToStart(view);
        break;
    default:
        break;
    }
}

// The Edit commands of the open in-place editor: its own operations keep the field's key filter and paste limit and
// refit the editor.
void EditorUndo(GraphicRecord* g) {
    static_cast<void>(EditUndo(g));
}
void EditorCut(GraphicRecord* g) {
    static_cast<void>(EditCut(g));
}
void EditorCopy(GraphicRecord* g) {
    static_cast<void>(EditCopy(g));
}
void EditorPaste(GraphicRecord* g) {
    static_cast<void>(EditPaste(g));
}
void EditorClear(GraphicRecord* g) {
    static_cast<void>(EditClear(g));
}
void EditorSelectAll(GraphicRecord* g) {
    EditSelectAll(g);
}
void EditorMoveToStart(GraphicRecord* g) {
    EditDeselectAll(g);
}
// The in-place editor checks spelling as typed while the preference says so (EditSpellCheckChanged).
void EditorUpdateSpelling(GraphicRecord* g) {
    TextFieldSetSpellCheck(g->textField);
}

void EditorCommand(GraphicRecord* g, uint32_t code) {
    switch (code) {
    case C("undo"):
        EditorUndo(g);
        break;
    case C("cut "):
        EditorCut(g);
        break;
    case C("copy"):
        EditorCopy(g);
        break;
    case C("past"):
    case C("PPos"):
        EditorPaste(g);
        break;
    case C("clea"):
        EditorClear(g);
        break;
    case C("sall"):
        EditorSelectAll(g);
        break;
    case C("DSel"):
        EditorMoveToStart(g);
        break;
    default:
        break;
    }
}

// Undoes the drawing's last step, or redoes it when it was just undone.
void GraphicUndoLast(GraphicRecord* g) {
    UndoPerform(g);
}

void DrawingCommand(Win* window, GraphicWindowRecord* w, GraphicRecord* g, uint32_t code) {
    switch (code) {
    case C("undo"):
        if (!g->undo || !UndoCurrentAction(g)) return;
        GraphicUndoLast(g);
        GraphicWindowUpdateMenus(g);
        GraphicMarkModified(g);
        GraphicUpdatePreview(g);
        break;
    case C("cut "):
        static_cast<void>(EditDrawingCut(g, w->option));
        break;
    case C("copy"):
        static_cast<void>(GraphicCopyToClipboard(g));
        break;
    case C("past"):
    case C("PPos"):
        if (GraphicPasteFromClipboard(g, code == C("PPos") ? 1 : 0) > 0) GraphicSetTool(g, 0);
        break;
    case C("clea"):
        GraphicDeleteSelection(g, w->option);
        break;
    case C("sall"):
        GraphicSelectAll(g);
        GraphicWindowUpdateMenus(g);
        GraphicRefreshInfo(g);
        GraphicSetTool(g, 0);
        break;
    case C("DSel"):
        GraphicDeselectAllLayers(g);
        GraphicWindowUpdateMenus(g);
        GraphicRefreshInfo(g);
        GraphicSetTool(g, 0);
        break;
    case C("Dupl"):
        GraphicDuplicateSelection(g, w->option);
        GraphicSetTool(g, 0);
        break;
    default:
        break;
    }
}

// Today's date as a date field in the window's drawing, the selection tool chosen again.
void GraphicWindowInsertDate(GraphicWindowRecord* w) {
    DateInsert(w->graphic);
    GraphicSetTool(w->graphic, 0);
}

void SpellingCommand(Win* window) {
    prf.PrfAppOption ^= kPrfAppSpelling;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // Only the in-place editor checks spelling; the bar fields hold search texts and values, never prose.
    if (w && w->graphic && EditIsActive(w->graphic)) EditorUpdateSpelling(w->graphic);
}

void RedrawSchematicWindows() {
    for (Win* w = FrontDocumentWindow(); w; w = WinNext(w))
        if (GetWindowKind(w) == kWindowSchematic) WindowInvalRect(w, ViewGetBounds(WinGetContentView(w)));
}

void TranslateCommand() {
    if (Translation.state & kTranslationAvailable)
        Translation.state ^= kTranslationOn;
    else
        Translation.state &= ~kTranslationOn;
    TranslationSync();
    RedrawSchematicWindows();
}

void TranslationFileCommand() {
    TranslationReset();
    std::string path = PanelOpenFile("txt", kPanelTranslation);
    if (path.empty()) return;
    Translation.url = path;
    if (TranslationLoad()) {
        Translation.state |= kTranslationAvailable;
        // The chosen file takes the open project's texts it lacks at once, and the count is told. The page documents
        // of the smaller editions are no project: their texts are collected when they are drawn translated.
        if (Win* project = EditionCurrent() == Edition::Zarvo ? GraphicSchematicWindow() : nullptr)
            static_cast<void>(TranslationScanProject(project));
    } else {
        Translation.url.clear();
        AlertFileMessage(path, kMessageCannotOpen);
    }
}

} // namespace

void EditMenuCommandOn(Win* window, uint32_t code) {
    if (!window) return;
    if (code == C("aspc")) {
        if (IsDrawingWindow(window)) SpellingCommand(window);
        MenuUpdateFront();
        return;
    }
    if (code == 21 || code == 22) {
        if (code == 21)
            TranslateCommand();
        else
            TranslationFileCommand();
        MenuUpdateFront();
        return;
    }
    uint32_t kind = GetWindowKind(window);
    if (!IsDrawingWindow(window)) {
        // The smallest edition has no list windows: its Edit commands act on drawing windows only.
        if (EditionCurrent() == Edition::Fennik) return;
        // List windows have their own operations (find included for the lists that search).
        bool finds = kind == kWindowPageIndex || kind == kWindowDeviceList || kind == kWindowPartsList ||
                     kind == kWindowArticles;
        if (code >= 16 && code <= 18 && !finds) return;
        static_cast<void>(ListEditMenuCommand(window, code));
        MenuUpdateFront();
        return;
    }
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g) return;
    if (code >= 16 && code <= 18) {
        if (kind != kWindowSchematic) return;
        if (code == 16)
            FindBarToggleCommand(window);
        else if (code == 17)
            FindNextCommand(window);
        else
            FindPreviousCommand(window);
        return;
    }
    if (w->barField && w->fieldMode != 0) {
        TextCommand(static_cast<View*>(w->barField), code, kBarFieldPasteMax);
    } else if (EditIsActive(g)) {
        if (code == C("DIns"))
            DateInsert(g);
        else
            EditorCommand(g, code);
    } else if (code == C("DIns")) {
        GraphicWindowInsertDate(w);
    } else {
        DrawingCommand(window, w, g, code);
    }
    MenuUpdateFront();
}

void EditMenuCommand(uint32_t code) {
    EditMenuCommandOn(FrontDocumentWindow(), code);
}

void EditUndoCommand() {
    EditMenuCommand(C("undo"));
}
void EditCutCommand() {
    EditMenuCommand(C("cut "));
}
void EditCopyCommand() {
    EditMenuCommand(C("copy"));
}
void EditPasteCommand() {
    EditMenuCommand(C("past"));
}
void EditPasteInPlaceCommand() {
    EditMenuCommand(C("PPos"));
}
void EditDeleteCommand() {
    EditMenuCommand(C("clea"));
}
void EditSelectAllCommand() {
    EditMenuCommand(C("sall"));
}
void EditDeselectAllCommand() {
    EditMenuCommand(C("DSel"));
}
void EditDuplicateCommand() {
    EditMenuCommand(C("Dupl"));
}
void EditInsertDateCommand() {
    EditMenuCommand(C("DIns"));
}
void EditFindCommand() {
    EditMenuCommand(16);
}
void EditFindNextCommand() {
    EditMenuCommand(17);
}
void EditFindPreviousCommand() {
    EditMenuCommand(18);
}
void EditSpellingCommand() {
    EditMenuCommand(C("aspc"));
}
void EditTranslateCommand() {
    EditMenuCommand(21);
}
void EditTranslationFileCommand() {
    EditMenuCommand(22);
}

bool EditMenuItemEnabled(Win* window, uint32_t code) {
    if (!window) return false;
    if (code == 22) return true;
    if (code == 21) return (Translation.state & kTranslationAvailable) != 0;
    if (!IsDrawingWindow(window)) return false;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g) return false;
    if (code >= 16 && code <= 18)
        return GetWindowKind(window) == kWindowSchematic && (code == 16 || FindTextIsSet());
    if (code == C("aspc") || code == C("DFmt")) return true;
    bool text = (w->barField && w->fieldMode != 0) || EditIsActive(g);
    if (text) return code != C("Dupl") && (code != C("DIns") || EditIsActive(g));
    switch (code) {
    case C("undo"):
        return g->undo != nullptr && UndoCurrentAction(g) != nullptr;
    case C("cut "):
    case C("copy"):
    case C("clea"):
    case C("Dupl"):
    case C("DSel"):
        return g->selCount > 0;
    default:
        return true;
    }
}

// ---- Dates

Menu* EditDateMenuCreate() {
    Menu* sub = MenuCreate("Date");
    if (!sub) return nullptr;
    const PackedDate sample = DatePack(2010, 1, 4);
    for (int i = 0; i < kDateFormats; ++i) {
        ShortString title;
        DateSampleText(title, sample, i);
        int format = i;
        MenuAddTextItem(sub, title, int64_t(i + 1),
                        [format] { EditSetDateFormatCommand(FrontDocumentWindow(), format); });
    }
    return sub;
}

void EditSetDateFormatCommand(Win* window, int32_t format) {
    if (!IsDrawingWindow(window)) return;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic) return;
    static_cast<void>(DateFormatCommand(w->graphic, format));
    MenuUpdateFront();
}

// The checks of the date-format submenu for a drawing record: the formats of its selected date fields, or its own.
static void DateFormatMenuUpdate(Menu* sub, GraphicRecord* g) {
    uint32_t marks = g ? DateFormatMarks(g) : 0;
    int inUse = 0;
    for (int i = 0; i < kDateFormats; ++i)
        if (marks & (1u << i)) ++inUse;
    for (int i = 0; i < kDateFormats && i < MenuCountItems(sub); ++i) {
        MenuItem* item = MenuGetItem(sub, i + 1);
        bool on = (marks & (1u << i)) != 0;
        // Selected date fields of different formats: each of their formats carries the mixed mark.
        MenuItemSetState(item, !on ? 0 : inUse > 1 ? -1 : 1);
        MenuItemSetEnabled(item, g != nullptr);
    }
}

void EditMenuUpdateDateFormat(Menu* edit, Win* window) {
    Menu* sub = nullptr;
    // The Date submenu is the Edit menu's only submenu.
    for (int i = 1; edit && i <= MenuCountItems(edit) && !sub; ++i)
        sub = MenuItemGetSubmenu(MenuGetItem(edit, i));
    if (!sub) return;
    GraphicWindowRecord* w = IsDrawingWindow(window) ? GraphicWindowRecordOf(window) : nullptr;
    DateFormatMenuUpdate(sub, w ? w->graphic : nullptr);
}

// The spelling item's check, or the translation item's title and check; other items are left alone.
static void EditMenuUpdateItem(MenuItem* item) {
    int64_t tag = MenuItemGetTag(item);
    if (tag == int64_t(C("aspc"))) MenuItemSetState(item, (prf.PrfAppOption & kPrfAppSpelling) ? 1 : 0);
    if (tag != 21) return;
    // The menu text already names the available dictionary, in the language's own words and quotes.
    ShortString title;
    GetMenuText(title, 258, 21);
    MenuItemSetTitle(item, std::string(ShortStringView(title)));
    MenuItemSetState(item, (Translation.state & kTranslationOn) ? 1 : 0);
}

void EditMenuUpdateTextItems(Menu* edit) {
    for (int i = 1; edit && i <= MenuCountItems(edit); ++i)
        EditMenuUpdateItem(MenuGetItem(edit, i));
}

// ---- Clipping files

OSStatusCode SelectionExportClip(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return kStatusOK;
    OSStatusCode ended = GraphicWindowEndEditing(w);
    if (ended != kStatusOK) return ended;
    GraphicRecord* g = w->graphic;
    if (!g) return kStatusOK;
    if (g->selCount < 1) {
        AlertMessage(kMessageNothingSelected);
        return kMessageNothingSelected;
    }
    ShortString name;
    GetFileDialogText(name, 0, 0);
    std::string defaultName = name.length > 0 ? std::string(ShortStringView(name)) : WindowCopyDocumentName(window);
    std::string path = PanelSaveFile(defaultName, "vrc", kPanelExportClipping);
    if (path.empty()) return kStatusCancel;
    OSStatusCode status = ClipWriteFile(path, g);
    if (status != kStatusOK) AlertFileError(path, kMessageExportError, status);
    return status;
}

