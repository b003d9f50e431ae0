// Commands on the open library.
#include "library/library_commands.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "core/file_services.h"
#include "core/library_window_hooks.h"
#include "core/symbol_id.h"
#include "core/window_kinds.h"
#include "fileformats/key_lines.h"
#include "library/library_folder.h"
#include "library/library_sectors.h"
#include "library/library_window.h"
#include "library/old_symbol_writer.h"
#include "platform/dialog.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"

namespace {

// Covers a declined question as well as a failure, so a caller learns from it only that the
// deletion did not run to its end.
constexpr OSStatusCode kNotHandled = -9874;
constexpr int32_t kAlertDeleteSymbol = 9150, kAlertDeleteSector = 9145, kMessageSectorNotDeleted = 547;

OSStatusCode WriteWithoutPreview(int32_t fd, SymbolRecord& record) {
    KeyWriter writer{};
    KeyWriterInit(writer, fd, 0, kTextEncodingUTF8);
    return SymbolWriteFile(writer, record);
}

int MoveToTrash(std::string_view path) {
    return FilesMoveToTrash(path);
}

// Neither this pointer nor gTrash is ever null: the install functions put the built-in default
// back when given null, so the calls through them need no test.
LibrarySymbolWriter gWriter = WriteWithoutPreview;
LibraryTrashMover gTrash = MoveToTrash;

// The file name of the message: the full group is told with the file that did not find room.
void TellGroupFull(const std::string& name) {
    ShortString title, text;
    title.length = text.length = 0;
    GetMessageText(title, text, kMessageGroupFull);
    AlertSpec alert;
    alert.message = std::string(ShortStringView(title));
    // The byte escapes are the UTF-8 curly quotes around the name. A hex digit placed directly
    // after such an escape would be read as part of it.
    alert.informative = "\xE2\x80\x9C" + name + "\xE2\x80\x9D: " + std::string(ShortStringView(text));
    WinBeep();
    AlertRun(alert);
}

std::string FileNameOf(const std::string& path) {
    std::string name = path;
    // Trailing slashes go first, or the part after the last slash would be empty: "/a/b.vrs/"
    // gives "b.vrs". A path without a slash comes back whole, because npos + 1 is 0.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name.substr(name.rfind('/') + 1);
}

void Changed() {
    LibraryWindowContentChanged();
}

} // namespace

std::string LibraryPlainFileName(std::string_view name) {
    std::string plain;
    for (char c : name)
        plain += (c == '/' || c == '\0') ? '-' : c;
    if (!plain.empty() && plain.front() == '.') plain.front() = '_';
    if (plain.size() > 63) {
        // A byte of the form 10xxxxxx at the cut belongs to a character begun earlier, so the cut
        // moves back to that character's first byte. With 62 ASCII letters and a two-byte "é",
        // byte 63 is a continuation byte, the cut becomes 62 and the whole "é" is dropped.
        size_t cut = 63;
        while (cut > 0 && (uint8_t(plain[cut]) & 0xC0) == 0x80)
            --cut;
        plain.resize(cut);
    }
    return plain.empty() ? std::string("Symbol") : plain;
}

// Returns the writer in force until now, so that the caller can install it again afterwards; null
// brings back WriteWithoutPreview.
LibrarySymbolWriter LibrarySymbolWriterInstall(LibrarySymbolWriter writer) {
    LibrarySymbolWriter previous = gWriter;
    gWriter = writer ? writer : WriteWithoutPreview;
    return previous;
}

LibraryTrashMover LibraryTrashMoverInstall(LibraryTrashMover mover) {
    LibraryTrashMover previous = gTrash;
    gTrash = mover ? mover : MoveToTrash;
    return previous;
}

OSStatusCode LibraryWriteCanvas(SymbolRecord& record, uint32_t id) {
    std::string path = LibrarySymbolPath(libraryState, id);
    if (path.empty()) return kStatusCannotCreate;
    std::filesystem::path file(path);
    int32_t fd = FileCreateIn(file.parent_path().string(), ShortStringFrom(file.filename().string()));
    if (fd < 0) return AlertFileError(path, kMessageSaveError, kStatusCannotCreate);
    OSStatusCode status = gWriter(fd, record);
    // A failed write is abandoned before the descriptor is closed, and the close is made in either
    // case. A close that fails turns a good status into an error, but never replaces an earlier
    // one.
    if (status != kStatusOK) FileIOAbandon(fd);
    if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    if (status != kStatusOK)
        return AlertFileError(path, kMessageSaveError, status < 0 ? kStatusSectionNotWritten : status);
    LibraryTouch();
    return kStatusOK;
}

// The group is shown first because the free number is sought in libraryState, and the record gets
// its identifier before it is written. The list is extended only after the file exists, so a
// failed write leaves no entry without a file.
uint32_t LibraryStoreNewSymbol(SymbolRecord& record, int32_t group, const std::string& sourceName) {
    if (!libraryOpen) return 0;
    LibraryShowGroup(group);
    uint32_t id = LibraryNewSymbolId(libraryState);
    if (id == 0) {
        TellGroupFull(sourceName);
        return 0;
    }
    SymbolRecordSetId(record, id);
    if (LibraryWriteCanvas(record, id) != kStatusOK) return 0;
    LibraryAddSymbolId(libraryState, id);
    // A failed index write is told but does not undo the symbol: its file and list entry exist, so
    // the identifier is still returned.
    if (LibraryWriteSymbols(libraryState) != kStatusOK)
        AlertFileError(LibraryGroupPath(libraryState) + kLibraryIndexName, kMessageSaveError, kStatusSectionNotWritten);
    Changed();
    return id;
}

// The upper 16 bits of the identifier must equal the current sector's code: 0x41420141 is accepted
// only where sectorCode is 0x41420000. The group index is not rewritten here, since the set of
// identifiers stays the same.
OSStatusCode LibraryReplaceSymbol(SymbolRecord& record, uint32_t id) {
    if (!libraryOpen) return kStatusSilent;
    if ((id & 0xFFFF0000u) != libraryState.sectorCode || id == 0) {
        WinBeep();
        return kStatusSilent;
    }
    LibraryShowGroup(SymbolGroupIndex(id));
    SymbolRecordSetId(record, id);
    OSStatusCode status = LibraryWriteCanvas(record, id);
    if (status != kStatusOK) return status;
    LibrarySelectSymbolId(libraryState, id);
    Changed();
    return kStatusOK;
}

uint32_t LibraryImportSymbolFile(const std::string& path) {
    if (!libraryOpen) return 0;
    SymbolRecord record{};
    OSStatusCode status = SymbolLoadURL(path, record);
    if (status != kStatusOK) {
        SymbolRecordRelease(record);
        AlertFileError(path, kMessageOpenError, status < 0 ? kStatusCannotOpen : status);
        return 0;
    }
    // From here on only the drawing and its name are needed. The record stays owned by this
    // function, which releases it on the failure path above as well as after storing.
    SymbolRecordReleasePreview(record);
    std::string name = SymbolRecordName(record);
    record.name = ShortStringFrom(name, 63);
    uint32_t id = LibraryStoreNewSymbol(record, libraryState.currentGroup, FileNameOf(path));
    SymbolRecordRelease(record);
    return id;
}

// One symbol of the group as a symbol file in the folder, named by the symbol and numbered on from 2 where that
// name is taken; false (told) when it could not be read or written.
bool LibraryExportSymbolToFolder(const std::string& group, uint32_t id, const std::string& base,
                                 std::set<std::string>& used) {
    std::string source = group + std::string(ShortStringView(SymbolFileName(id)));
    SymbolRecord record{};
    OSStatusCode status = SymbolReadPath(source, record, kSymbolReadLibrary);
    // A read that reports success but yields no stream counts as a damaged file.
    if (status != kStatusOK || !record.stream) {
        SymbolRecordRelease(record);
        AlertFileError(source, kMessageOpenError, status == kStatusOK ? kStatusFileDamaged : status);
        return false;
    }
    std::string stem = LibraryPlainFileName(SymbolRecordName(record));
    std::string file = stem + ".vrs";
    std::error_code error;
    // Both the names used in this run and the files already in the folder are passed over, so
    // nothing there is overwritten: "Gate.vrs", then "Gate 2.vrs", then "Gate 3.vrs". With the
    // error_code overload a failed lookup throws nothing and counts as a free name.
    for (int n = 2; used.count(file) || std::filesystem::exists(base + file, error); ++n)
        file = stem + " " + std::to_string(n) + ".vrs";
    // Entered before saving, so the name stays reserved even if the save fails.
    used.insert(file);
    status = SymbolSaveRecord(base + file, record);
    SymbolRecordRelease(record);
    if (status != kStatusOK) {
        AlertFileError(base + file, kMessageSaveError, status);
        return false;
    }
    return true;
}

int32_t LibraryExportGroupFiles(const std::string& folder) {
    std::string group = LibraryGroupPath(libraryState);
    if (group.empty() || folder.empty()) return 0;
    std::string base = folder.back() == '/' ? folder : folder + "/";
    std::set<std::string> used;
    int32_t written = 0;
    for (int32_t i = 0; i < libraryState.symbolCount; ++i)
        if (LibraryExportSymbolToFolder(group, libraryState.symbols[i], base, used)) ++written;
    return written;
}

// The file goes first; if it cannot be removed, list and index stay as they were. Once it is gone
// the command counts as done, and an index that cannot be written is told without changing the
// result.
OSStatusCode LibraryDeleteSymbol(bool ask) {
    uint32_t id = LibraryCurrentSymbol(libraryState);
    std::string group = LibraryGroupPath(libraryState);
    if (!libraryOpen || id == 0 || group.empty()) return kNotHandled;
    if (ask) {
        ShortString code = SymbolGetCode(id);
        if (!AlertConfirm(kAlertDeleteSymbol, &code)) return kNotHandled;
    }
    std::string path = group + std::string(ShortStringView(SymbolFileName(id)));
    if (FileRemoveIn(group, SymbolFileName(id)) != 0) {
        AlertFileError(path, kMessageSaveError, kStatusCannotDelete);
        return kNotHandled;
    }
    LibraryRemoveCurrentSymbol(libraryState);
    if (LibraryWriteSymbols(libraryState) != kStatusOK)
        AlertFileError(group + kLibraryIndexName, kMessageSaveError, kStatusSectionNotWritten);
    Changed();
    return kStatusOK;
}

OSStatusCode LibraryAskDeleteSector(bool ask) {
    if (!libraryOpen) return kNotHandled;
    ShortString name;
    LibrarySectorName(libraryState.sectors, libraryState.currentSector, name, true);
    if (ask) {
        int32_t count = LibraryCountSectorSymbols(libraryState);
        ShortString amount;
        GetListText(amount, kWindowLibrary, 5, count);
        std::string text(ShortStringView(amount));
        // The run of six "#" is the place of the number: "###### symbols" with a count of 12
        // becomes "12 symbols". A text without it is shown unchanged.
        if (size_t at = text.find("######"); at != std::string::npos) text.replace(at, 6, std::to_string(count));
        amount = ShortStringFrom(text);
        if (!AlertConfirm(kAlertDeleteSector, &name, &amount)) return kNotHandled;
    }
    std::string sector = LibrarySectorPath(libraryState, libraryState.currentSector);
    // The test must come before pop_back, which is undefined on an empty string.
    if (sector.empty()) return kNotHandled;
    sector.pop_back();
    if (gTrash(sector) != 0) {
        // Without a Trash the folder would be gone for good; it stays, and the user learns why.
        AlertFileError(sector, kMessageSaveError, kStatusCannotDelete);
        return kNotHandled;
    }
    // The index is touched only after the folder has been moved, so a failed move leaves the
    // library as it was. A failure at this point gets its own message, with the sector name
    // fetched before the removal.
    if (LibraryRemoveSector(libraryState) != kStatusOK) {
        WinBeep();
        AlertShowMessage(kMessageSectorNotDeleted, nullptr, &name);
        return kNotHandled;
    }
    // The sector that is current after the removal is shown. Its status is dropped on purpose,
    // because the result tells about the deletion alone.
    static_cast<void>(LibraryShowSector(libraryState.currentSector));
    Changed();
    return kStatusOK;
}
