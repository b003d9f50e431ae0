// The shell's side of the symbol library window.
#include "shell/library_commands.h"

#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/library_window_hooks.h"
#include "core/modified_marks.h"
#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "core/window_layer.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_fields.h"
#include "editing/symbol_library_save.h"
#include "library/library_folder.h"
#include "library/library_names.h"
#include "library/library_symbols.h"
#include "library/library_window.h"
#include "library/old_symbol_writer.h"
#include "library/symbol_file.h"
#include "platform/win.h"
#include "render/rail_object.h"
#include "shell/file_menu.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/menu_build.h"

namespace {

// Connects the symbol library and the symbol editor windows to the rest of the shell.
// LibraryCommandsInstall hands the file-local functions over as callbacks, so the library window
// reaches the editor through them. To open a symbol, its file is read into a temporary
// SymbolRecord, a canvas is filled from it, and a window is made around the canvas. From then on
// the canvas lives as long as its window, while the record is released at once. Titles are built
// from the canvas, not from the file.
constexpr int32_t kMiscSingleTexts = 5, kMiscQuotedName = 23;

// The symbol's code and its name in the quotation marks of the interface language: ETA001 “Motor” in English.
ShortString CodeAndQuotedName(uint32_t id, const std::string& name) {
    // The length is cleared first, so a lookup that writes nothing leaves an empty pattern, and
    // the bare name is used.
    ShortString pattern;
    pattern.length = 0;
    GetMiscText(pattern, kMiscSingleTexts, kMiscQuotedName);
    std::string quoted = ShortStringToStd(pattern);
    // Only the first ^2 is replaced: the pattern “^2” with the name Motor gives “Motor”, and the
    // code and a blank go in front.
    size_t at = quoted.find("^2");
    if (at == std::string::npos)
        quoted = name;
    else
        quoted.replace(at, 2, name);
    return ShortStringFrom(std::string(ShortStringView(SymbolGetCode(id))) + " " + quoted);
}

void SchematicSelectTool(uint32_t tool) {
    SchematicWindowSelectTool(tool);
}

// The result is -1 both when a window shows the symbol already, which SymbolWindowFind has then
// brought to the front, and when opening fails.
OSStatusCode EditSymbol(const std::string& path, uint32_t id) {
    if (SymbolWindowFind(id)) return -1;
    OSStatusCode status = SymbolOpenLibrarySymbol(path, id);
    MenuUpdateFront();
    return status == kStatusOK ? kStatusOK : -1;
}

// A canvas for the record in a new symbol window; none (the canvas disposed) when the window cannot be made.
Win* OpenCanvasWindow(SymbolRecord& record, uint32_t id, const ShortString& title) {
    GraphicRecord* canvas = GraphicCreateCanvas(id);
    if (!canvas) return nullptr;
    // The note about removed fields only informs the user; the window is still opened.
    if (SymbolRecordToCanvas(canvas, record) == kNoteSymbolFieldsRemoved) AlertMessage(kNoteSymbolFieldsRemoved);
    // Set after the conversion, so the caller's identifier stands whatever the record brought
    // along. SymbolWindowFind and the title rely on it.
    canvas->symId = id;
    Win* window = SymbolWindowOpen(canvas, title);
    if (!window) {
        GraphicDispose(canvas);
        return nullptr;
    }
    WindowSetModified(window, false);
    return window;
}

// An empty graphic symbol in a new symbol window titled "untitled".
void NewSymbol() {
    // A new symbol has identifier 0, which SymbolWindowFind never looks up.
    GraphicRecord* canvas = GraphicCreateCanvas(0);
    if (!canvas) return;
    canvas->symKind = 0;
    CanvasFieldDefaults(canvas);
    ShortString name;
    DocGetUntitledName(name, kWindowSymbolEditor);
    if (!SymbolWindowCreate(canvas, name)) {
        // Without a window nothing else would own the canvas, so it is disposed here.
        GraphicDispose(canvas);
        return;
    }
    MenuUpdateFront();
}

int LibrarySaveSymbol(Win* window) {
    if (!libraryOpen) return AlertMessageBeep(kStatusNoLibraryOpen);
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic) return kStatusSilent;
    OSStatusCode status = LibrarySaveCanvas(w->graphic);
    // The title and the modified mark change only after a successful save; a failed one leaves
    // both as they were.
    if (status == kStatusOK) {
        GraphicRecord* g = w->graphic;
        // Byte 0 of symName holds the length, read as unsigned so that lengths above 127 do not
        // turn negative. For Motor it is 5, and bytes 1 to 5 are copied.
        std::string name(size_t(uint8_t(g->symName[0])), '\0');
        std::copy(g->symName + 1, g->symName + 1 + name.size(), name.begin());
        WindowSetTitle(window, CodeAndQuotedName(g->symId, name));
        GraphicClearModified(g);
    }
    return status;
}

// A symbol window owns its drawing: both go when it closes.
void DisposeSymbolWindow(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // The canvas pointer is fetched before the window is disposed, because it is reached through
    // the window's record. A drawing with the kGraphicPage bit is not disposed here.
    GraphicRecord* canvas = w ? w->graphic : nullptr;
    GraphicWindowDispose(window);
    if (canvas && !(canvas->kind & kGraphicPage)) GraphicDispose(canvas);
}

} // namespace

void LibraryCommandsInstall() {
    LibraryTranslateNameInstall(LibraryTranslateWithBundle);
    RailSetSymbolPreviewReader(LibraryGetSymbolPreview, LibraryGetSymbolVersion);
    LibraryWindowHooks hooks;
    hooks.selectTool = SchematicSelectTool;
    hooks.editSymbol = EditSymbol;
    hooks.newSymbol = NewSymbol;
    LibraryWindowHooksInstall(hooks);
    SymbolWindowSetOperations(LibrarySaveSymbol, DisposeSymbolWindow);
    WindowCloseSetOperation(kWindowLibrary, [](Win*) {
        LibraryCloseWindow();
        MenuUpdateFront();
        return 0;
    });
}

void WindowLibraryCommand() {
    if (LibraryWindowRef) {
        WinSelect(LibraryWindowRef);
        return;
    }
    // When no library is remembered or it does not open, control falls through to
    // LibraryWindowOpenAtStart.
    if (prf.PrfLibraryURL && LibraryOpenFile(LibraryGetPath()) == kStatusOK) return;
    LibraryWindowOpenAtStart();
}

Win* SymbolWindowFind(uint32_t id) {
    if (id == 0) return nullptr;
    for (Win* window : WinList()) {
        if (GetWindowKind(window) != kWindowSymbolEditor) continue;
        GraphicWindowRecord* w = GraphicWindowRecordOf(window);
        // Either the canvas's symId or its owner may match. A match also selects the window, so
        // this is more than a query.
        if (w && w->graphic && (w->graphic->symId == id || uint32_t(w->graphic->owner) == id)) {
            WinSelect(window);
            return window;
        }
    }
    return nullptr;
}

OSStatusCode SymbolOpenFile(const std::string& path) {
    if (WindowSelectForURL(path, kWindowSymbolEditor)) return kStatusOK;
    return SymbolOpenWindow(path, 0);
}

OSStatusCode SymbolOpenWindow(const std::string& path, uint32_t id) {
    SymbolRecord record{};
    OSStatusCode status = SymbolLoadURL(path, record);
    if (status != kStatusOK) {
        // The record is released after a failed read too, since the read may have filled part of
        // it.
        SymbolRecordRelease(record);
        // Unlike a damaged page, a symbol that does not open would otherwise leave the user guessing.
        AlertFileError(path, kMessageOpenError, status);
        return status;
    }
    ShortString title;
    URLGetFileNameFromPath(path, title);
    // Longer file names are cut to their first 63 bytes.
    if (title.length > 63) title.length = 63;
    Win* window = OpenCanvasWindow(record, id, title);
    // Released before the window is checked, so both outcomes free the record.
    SymbolRecordRelease(record);
    if (!window) return kStatusSilent;
    WindowSetProxyURL(window, path);
    return kStatusOK;
}

ShortString SymbolWindowTitle(const GraphicRecord* canvas) {
    std::string name(size_t(uint8_t(canvas->symName[0])), '\0');
    std::copy(canvas->symName + 1, canvas->symName + 1 + name.size(), name.begin());
    return CodeAndQuotedName(canvas->symId, name);
}

void SymbolWindowSetTitle(GraphicRecord* canvas) {
    for (Win* window : WinList()) {
        // The window's kind is tested before its record is fetched, so other windows are passed
        // over.
        GraphicWindowRecord* w = GetWindowKind(window) == kWindowSymbolEditor ? GraphicWindowRecordOf(window) : nullptr;
        if (!w || w->graphic != canvas) continue;
        ShortString title = SymbolWindowTitle(canvas);
        WindowSetTitle(window, title);
        WindowMenuRenameWindow(window, title);
        return;
    }
}

OSStatusCode SymbolOpenLibrarySymbol(const std::string& path, uint32_t id) {
    SymbolRecord record{};
    OSStatusCode status = SymbolReadPath(path, record, kSymbolReadWindow);
    if (status != kStatusOK) {
        SymbolRecordRelease(record);
        AlertFileError(path, kMessageOpenError, status);
        return status;
    }
    // The window opens with an empty title, because code and name are read from the canvas, which
    // exists only after this call.
    Win* window = OpenCanvasWindow(record, id, ShortString{});
    SymbolRecordRelease(record);
    if (!window) return kStatusSilent;
    SymbolWindowSetTitle(GraphicWindowRecordOf(window)->graphic);
    return kStatusOK;
}
