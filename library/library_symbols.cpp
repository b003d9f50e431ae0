// Reading symbols of the open library, the project's logo slot, and the article kinds and keys of symbols.
#include "library/library_symbols.h"

#include <filesystem>
#include <functional>
#include <string>

#include "core/debug.h"
#include "core/graphic_extension.h"
#include "core/project.h"
#include "core/symbol_id.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "platform/file_io.h"
#include "render/pdf_pages.h"

namespace {

// The PREVIEW block of a symbol file (same form as a page file's), or none.
DataBuffer* ReadPreview(const std::string& path) {
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    if (fd < 0) return nullptr;
    DataBuffer* preview = DocReadPreview(fd);
    FileIOClose(fd);
    return preview;
}

} // namespace

OSStatusCode LibraryGetSymbol(SymbolRecord& record, uint32_t id) {
    if (!libraryOpen) return kStatusSilent;
    std::string path = LibrarySymbolFilePath(id);
    if (path.empty()) return kStatusCannotOpen;
    OSStatusCode status = SymbolReadPath(path, record, kSymbolReadLibrary);
    if (status == kStatusOK) {
        // The read may have left a preview in the record; it is released before being replaced,
        // and the field becomes null when the file has no preview block.
        ReleaseRef(record.preview);
        record.preview = ReadPreview(path);
    }
    return status;
}

DataBuffer* LibraryGetSymbolPreview(uint32_t id) {
    if (!libraryOpen) return nullptr;
    std::string path = LibrarySymbolFilePath(id);
    if (path.empty()) return nullptr;
    if (DataBuffer* stored = ReadPreview(path)) return stored;
    // A symbol file that stores no preview (the shipped library's) is drawn from its drawing.
    SymbolRecord record{};
    DataBuffer* drawn = nullptr;
    if (SymbolReadPath(path, record, kSymbolReadLibrary) == kStatusOK && record.stream)
        drawn = StreamToPDFData(record.stream);
    SymbolRecordRelease(record);
    // An empty drawing is released and reported as no preview, so callers need not test the
    // length.
    if (drawn && DataLength(drawn) == 0) drawn = ReleaseRef(drawn);
    return drawn;
}

uint64_t LibraryGetSymbolVersion(uint32_t id) {
    if (!libraryOpen) return 0;
    std::string path = LibrarySymbolFilePath(id);
    std::error_code ec;
    std::uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(path, ec);
    if (path.empty() || ec) return 0;
    auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return 0;
    // Path, size and time of writing are mixed in turn; the multiplication before each xor makes
    // the order count. Any of them changing is expected to change the value, which is meant for
    // comparison within one run, since std::hash may differ between runs. 0 stands for no readable
    // file, so a computed 0 becomes 1.
    uint64_t version = std::hash<std::string>{}(path);
    version = version * 0x9E3779B97F4A7C15ull ^ uint64_t(size);
    version = version * 0x9E3779B97F4A7C15ull ^ uint64_t(written.time_since_epoch().count());
    return version ? version : 1;
}

OSStatusCode LibraryGetSymbolTypes(SymbolRecord& record, uint32_t id) {
    if (!libraryOpen) return kStatusSilent;
    std::string path = LibrarySymbolFilePath(id);
    if (path.empty()) return kStatusSilent;
    return SymbolReadTypes(path, record);
}

OSStatusCode LibraryGetTypes(SymbolRecord& record, uint32_t id) {
    return LibraryGetSymbolTypes(record, id);
}

bool LibraryCopyCurrentSymbol(SymbolRecord& record) {
    return LibraryGetChosenSymbol(record) == 1;
}

int32_t LibraryGetChosenSymbol(SymbolRecord& record) {
    if (!libraryOpen) return 0;
    return LibraryReadCurrentSymbol(libraryState, record) == kStatusOK ? 1 : 0;
}

OSStatusCode LibraryReadSymbol(const std::string& groupPath, SymbolRecord& record, uint32_t id) {
    // Nothing is put between folder and file name, so groupPath must end with "/".
    std::string path = groupPath + std::string(ShortStringView(SymbolFileName(id)));
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    if (fd < 0) {
        DebugMessage(ShortStringFrom(path));
        return 1;
    }
    uint8_t header[kFileHeaderSize];
    OSStatusCode status;
    if (FileReadHeader(fd, header) != kFileVersionText) {
        DebugMessage(ShortStringFrom("LibraryReadSymbol: Header Error"));
        status = 1;
    } else {
        status = SymbolReadFile(fd, record, kSymbolReadLibrary);
    }
    FileIOClose(fd);
    return status;
}

OSStatusCode LibraryReadCurrentSymbol(LibraryState& state, SymbolRecord& record) {
    uint32_t id = LibraryCurrentSymbol(state);
    std::string group = LibraryGroupPath(state);
    if (id == 0 || group.empty()) return 1;
    return LibraryReadSymbol(group, record, id);
}

OSStatusCode LibraryLoadSymbol(SymbolRecord& record, OldSymbolId oldId) {
    // The record's former contents are released first, so the caller must pass an initialised
    // record, never one with stray pointers.
    SymbolRecordRelease(record);
    record = SymbolRecord{};
    std::string group = LibraryOldSymbolPath(oldId);
    if (group.empty()) return kStatusSilent;
    // The low byte of the old id picks the file within the folder: an id ending in 0x05 reads
    // symbol 5.
    return LibraryReadSymbol(group, record, uint32_t(oldId) & 0xFF);
}

uint32_t ProjectExtLoadSymbol(uint32_t id, uint32_t slot) {
    if (id < 1) {
        ProjectExtClearSlot(slot);
        return slot;
    }
    SymbolRecord record{};
    // When the symbol cannot be read or has no stream, the slot keeps what it had; the slot number
    // is returned either way.
    if (LibraryGetSymbol(record, id) == kStatusOK && record.stream) ProjectExtPutStream(record.stream, slot);
    SymbolRecordRelease(record);
    return slot;
}

int32_t ProjectExtResetLogo() {
    if (!pro.extensions) return 0;
    ExtensionHead empty{uint32_t(kProjectExtHeadSize), 0, 1, 0, 0};
    GraphicExtAppendRecord(pro.extensions, empty, nullptr, 0);
    // Slot 1 takes the logo. The empty record is appended before this, so a project without a logo
    // symbol is left with that record alone.
    if (pro.logo >= 1) ProjectExtLoadSymbol(pro.logo, 1);
    return 0;
}

bool SymKindHasArticles(uint32_t kind) {
    // Bit 0x800 must be set and the four bits from 0x100 to 0x800 must not read 9: 0x800 and 0xA00
    // have articles, 0x900 and 0x700 do not. Bits outside these four play no part.
    return (kind & 0x800) != 0 && (kind & 0xF00) != 0x900;
}

ShortString SymbolArticleKey(const PStringTable* types) {
    ShortString key;
    if (!types || RecordArrayCount(types) < 1) return key;
    // The key comes from record 1, which the count test above makes sure exists, and is cut to 63
    // characters on return.
    PStringTableGet(types, PStringTableRecordOffset(types, 1), 0, key);
    return ShortStringFrom(ShortStringView(key), 63);
}
