// Saving the symbol editor's canvas into the open library.
#include "editing/symbol_library_save.h"

#include <algorithm>
#include <cstring>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_fields.h"
#include "library/library_commands.h"
#include "library/library_dialogs.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"
#include "ui/alerts.h"

namespace {

constexpr int32_t kDialogSaveSymbol = 8600;

// symName holds its length in the first byte and the text after it. The cast to uint8_t keeps a
// length above 127 from turning negative where char is signed; the result is then limited to 63.
ShortString CanvasName(const GraphicRecord* canvas) {
    ShortString name;
    name.length = uint8_t(std::min<int>(uint8_t(canvas->symName[0]), 63));
    std::memcpy(name.text, canvas->symName + 1, name.length);
    return name;
}

// Counterpart of CanvasName with the same limit of 63. Bytes behind the new length keep their old
// content, so readers must go by the length byte.
void SetCanvasName(GraphicRecord* canvas, const ShortString& name) {
    uint8_t length = std::min<uint8_t>(name.length, 63);
    canvas->symName[0] = char(length);
    std::memcpy(canvas->symName + 1, name.text, length);
}

// Builds the record and stores it; the identifier stored under, or 0.
uint32_t Store(GraphicRecord* canvas, const ShortString& name, int result, int32_t group, uint32_t id) {
    // The canvas takes the chosen name before the record is built from it, and keeps that name
    // when storing fails.
    SetCanvasName(canvas, name);
    SymbolRecord record{};
    if (SymbolRecordFromCanvas(canvas, record, false) != 1) {
        // Released on failure too, since the record may already be partly filled.
        SymbolRecordRelease(record);
        return 0;
    }
    record.name = name;
    uint32_t stored = 0;
    // Result 2 overwrites the symbol stored under id, which therefore stays the same; other
    // results that get here store a new symbol in the group.
    if (result == 2)
        stored = LibraryReplaceSymbol(record, id) == kStatusOK ? id : 0;
    else
        stored = LibraryStoreNewSymbol(record, group, std::string(ShortStringView(name)));
    SymbolRecordRelease(record);
    return stored;
}

} // namespace

int32_t SymbolCheckFields(GraphicRecord* canvas) {
    return canvas ? SymbolCheckDesignationField(canvas) : 0;
}

OSStatusCode LibrarySaveCanvas(GraphicRecord* canvas) {
    if (!canvas) return kStatusSilent;
    if (!libraryOpen) return AlertMessageBeep(kStatusNoLibraryOpen);
    ShortString name = CanvasName(canvas);
    uint32_t id = canvas->symId;
    if (int32_t check = SymbolCheckFields(canvas); check != 0) return AlertMessageBeep(check, nullptr, &name);
    // The upper 16 bits are compared with the open library's sector code. When they differ, the
    // low half is cleared before the identifier reaches the dialog and Store: 0x00030012 becomes
    // 0x00030000.
    if ((id & 0xFFFF0000u) != libraryState.sectorCode) id &= 0xFFFF0000u;
    SaveSymbolRecord save{};
    // Group and name go into the dialog as its starting values and are read back from the same
    // record afterwards.
    save.group = int32_t(id);
    save.name = name;
    int result = DialogSaveSymbol(save, kDialogSaveSymbol);
    // Name and identifier have not been written yet, so cancelling leaves both alone; the check
    // above may already have changed the designation bit in symKind.
    if (result == 0) return kStatusCancel;
    uint32_t stored = Store(canvas, save.name, result, save.group, id);
    if (stored == 0) return kStatusSilent;
    // Both fields follow the stored identifier, so the next save starts from the symbol just
    // written.
    canvas->symId = stored;
    canvas->owner = int32_t(stored);
    return kStatusOK;
}
