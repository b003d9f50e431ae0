// Symbol library folders: location, index files and the state of the open library.
#include "library/library_folder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/bundle_services.h"
#include "core/debug.h"
#include "core/file_services.h"
#include "core/library_window_hooks.h"
#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "core/ui_languages.h"
#include "fileformats/key_lines.h"
#include "library/old_library.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "ui/menu_build.h"

// Keeps a symbol library as nested folders (library, two-letter sector, one-letter group), with a
// text index at each level. Loading runs from the top down: the sector index is read, a sector is
// selected and its groups are read, then a group is selected and its symbol numbers are read. Each
// step builds its path from the tables and the selection that the step before left in the state,
// so the order matters. The selected sector and group are also kept in the preferences. Edits
// change the state in memory first and reach the disk when the matching index is written.
LibraryState libraryState{};
bool libraryOpen = false;

namespace {

// The bytes of a file, or none when it cannot be opened or read whole.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    if (fd < 0) return false;
    DataBuffer* data = FileReadAll(fd);
    FileIOClose(fd);
    bytes.clear();
    // When no data comes back the bytes stay empty but the result is still true, so callers see an
    // index without lines and count 0.
    if (data) bytes.assign(DataBytes(data), DataBytes(data) + DataLength(data));
    ReleaseRef(data);
    return true;
}

// Walks the lines of an index image; `take` returns false to stop.
template <class F> void ForEachLine(const std::vector<uint8_t>& bytes, F take) {
    uint32_t size = uint32_t(bytes.size());
    uint32_t position = 0;
    while (position < size) {
        ShortString key, value;
        uint32_t next = DataParseKeyLine(bytes.data(), size, position, key, value);
        // A parser result that does not move forward ends the walk; without this test the loop
        // would never finish.
        if (next <= position) break;
        position = next;
        if (!take(ShortStringView(key), value)) break;
    }
}

int32_t CountOf(const ShortString& value) {
    // Clamping to the int32_t range still lets negative numbers through, so callers limit the
    // result to the range they can use.
    return KeyNumberClamp<int32_t>(KeyNumberFromText(ShortStringView(value)));
}

int32_t TableCount(const PStringTable* table) {
    return table ? RecordArrayCount(table) : 0;
}

ShortString Entry(const PStringTable* table, int32_t index) {
    ShortString s;
    // An index outside the table gives an empty string, which the path functions take as a missing
    // entry. Indexes here start at 0, while the table numbers its records from 1, hence the index
    // + 1 below.
    if (!table || index < 0 || index >= TableCount(table)) return s;
    PStringTableGet(table, PStringTableRecordOffset(table, index + 1), 0, s);
    return s;
}

std::string IndexPath(const std::string& folder) {
    return folder + kLibraryIndexName;
}

// The two prefix letters and the group letter of an identifier as path steps, or false when one would leave the
// library folder.
bool IdSteps(uint32_t id, std::string& prefix, std::string& letter) {
    // For 0x45544107 the steps are "ET" (0x45, 0x54) and "A" (0x41); the low byte 7 is the
    // symbol's number and no folder. An identifier of 0 gives zero bytes, which LibraryNameIsSafe
    // refuses.
    prefix = {char((id >> 24) & 0x7F), char((id >> 16) & 0x7F)};
    letter = std::string(1, char((id >> 8) & 0x7F));
    return LibraryNameIsSafe(prefix) && LibraryNameIsSafe(letter);
}

void NewTable(PStringTable*& table) {
    // The former table is released before the pointer is overwritten. Creation can fail, so
    // callers test the pointer before they read into it.
    table = ReleaseRef(table);
    table = RecordArrayCreate(1, 0);
}

} // namespace

void LibraryStateInit(LibraryState& state) {
    // The tables must be released before the assignment below wipes their pointers, so the state
    // passed in must be zeroed or hold valid tables. The counts set at the end last only until the
    // indexes are read.
    LibraryReleaseSectors(state);
    LibraryReleaseGroups(state);
    state = LibraryState{};
    state.sectorCount = 4;
    state.groupCount = kLibraryGroups;
}

// ---- Location

ShortString LibraryDefaultName() {
    return ShortStringFrom("Symbols.vrl");
}

namespace {

std::string BesideTheProgram() {
    std::string folder = BundleFolderURL();
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder + std::string(ShortStringView(LibraryDefaultName()));
}

} // namespace

std::string LibraryDefaultURL() {
    std::string beside = BesideTheProgram();
    if (beside.empty()) return {};
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside;
    // An installed program keeps its data apart from its binaries: <prefix>/bin beside <prefix>/share/orvanta.
    std::string installed = std::filesystem::path(BundleFolderURL()).parent_path().string() + "/share/orvanta/" +
                            std::string(ShortStringView(LibraryDefaultName()));
    if (std::filesystem::is_directory(installed, ec)) return installed;
    // With neither folder present the path beside the program is still returned, so a result that
    // is not empty does not prove that the library exists; LibraryOpenDefault tests for the folder
    // itself.
    return beside;
}

std::string LibraryTemplatesFolder() {
    std::string program = BundleFolderURL();
    if (program.empty()) return {};
    std::error_code ec;
    std::string shipped = program + "/Templates";
    if (!std::filesystem::is_directory(shipped, ec)) {
        shipped = std::filesystem::path(program).parent_path().string() + "/share/orvanta/Templates";
        if (!std::filesystem::is_directory(shipped, ec)) return {};
    }
    uint16_t language = UILanguage();
    // The language is two letters packed into 16 bits, the first in the high byte: 0x6465 gives
    // the subfolder "de". Without such a subfolder the common templates folder serves.
    std::string own = shipped + "/" + std::string{char(language >> 8), char(language & 0xFF)};
    return std::filesystem::is_directory(own, ec) ? own : shipped;
}

std::string LibraryUserFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is accepted, as a relative one would make the folder depend on where
    // the program was started.
    if (data && *data == '/') return std::string(data) + "/orvanta";
    std::string home = FilesHomeFolder();
    return home.empty() ? std::string() : home + "/.local/share/orvanta";
}

namespace {

// Flushes every file and folder of a copied tree to the disk, the tree's own folder last; false on the first
// failure.
bool SyncTree(const std::string& top) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            if (FileIOSyncFolder(it->path().string()) != 0) return false;
        } else if (it->is_regular_file(kindError)) {
            int32_t fd = FileIOOpen(it->path().string(), kFileReadOnly, 0);
            if (fd < 0) return false;
            bool synced = FileIOSync(fd) == 0;
            FileIOClose(fd);
            if (!synced) return false;
        }
    }
    // An error while walking also ends the loop, so ec is tested again here; otherwise a tree
    // walked only in part would count as flushed.
    return !ec && FileIOSyncFolder(top) == 0;
}

} // namespace

// Gives the user's copy, making it when the name is still free. The test looks at a link itself
// and not at its target, so a dangling link or a plain file also occupies the name; the result is
// then empty, and LibraryOpenDefault goes on with the shipped library.
std::string LibraryUserCopy(const std::string& shipped) {
    namespace fs = std::filesystem;
    std::string folder = LibraryUserFolder();
    if (folder.empty()) return {};
    std::string own = folder + "/" + std::string(ShortStringView(LibraryDefaultName()));
    std::error_code ec;
    // The user's copy, once made, is theirs: it is never replaced, whatever it holds.
    if (fs::exists(fs::symlink_status(own, ec))) return fs::is_directory(own, ec) ? own : std::string();
    if (shipped.empty() || !fs::is_directory(shipped, ec)) return {};
    // Copied whole into a temporary folder of this process's own (another program starting at the same moment makes
    // its own), flushed to the disk and then renamed, so that an interrupted copy is never taken for the library;
    // files from a read-only installation become the user's to change.
    std::string part;
    std::error_code ignored;
    // The temporary folder lies beside the final one because a rename works only within one file
    // system.
    if (FilesMakeFolder(folder) != 0 || FilesMakeTemporaryFolder(own + ".part-", part) != 0) {
        DebugMessage2(ShortStringFrom("LibraryUserCopy: "), ShortStringFrom(own));
        return {};
    }
    // The top folder already exists when its contents are copied in, so the shipped folder's
    // permissions are read here and set on it afterwards, with full access for the owner added.
    fs::perms top = fs::status(shipped, ec).permissions();
    if (!ec) fs::copy(shipped, part, fs::copy_options::recursive, ec);
    if (!ec) fs::permissions(part, top | fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!ec) {
        for (auto it = fs::recursive_directory_iterator(part, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // The owner needs write and search permission on a folder to create or replace files
            // in it; a file needs only read and write. The bits are added to those copied, so the
            // others stay as they were.
            fs::perms add =
                it->is_directory(ignored) ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write;
            fs::permissions(it->path(), add, fs::perm_options::add, ec);
        }
    }
    if (ec || !SyncTree(part) || FilesRename(part, own) != 0) {
        fs::remove_all(part, ignored);
        // A copy that another start put in place first is as good (a rename never replaces a folder that holds
        // anything).
        if (fs::is_directory(own, ignored)) return own;
        DebugMessage2(ShortStringFrom("LibraryUserCopy: "), ShortStringFrom(own));
        return {};
    }
    // The rename is an entry in the parent folder, so that folder is flushed too. A failure is
    // ignored, since the copy is already in place and usable.
    FileIOSyncFolder(folder);
    return own;
}

void LibrarySetURL(const std::string& path) {
    std::error_code ec;
    // The stored path must not depend on the current folder, so it is made absolute and
    // normalised: "/home/b/../c/lib/" ends as "/home/c/lib". If that fails, the path is kept as
    // given.
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string clean = ec ? path : absolute.lexically_normal().string();
    // Trailing slashes go, but a path that is only "/" keeps its one character.
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    PrfURLRelease(prf.PrfLibraryURL);
    prf.PrfLibraryURL = PrfURLCreate(clean);
    URLSetTypeIdentifier(clean, ShortStringFrom("com.brenlow.vrl"));
}

void LibraryForgetURL() {
    PrfURLRelease(prf.PrfLibraryURL);
    // With the reference at 0, LibraryGetPath falls back to the default location.
    prf.PrfLibraryURL = 0;
}

std::string LibraryGetPath() {
    std::string path = prf.PrfLibraryURL ? PrfURLGetPath(prf.PrfLibraryURL) : LibraryDefaultURL();
    if (path.empty()) return {};
    if (path.back() != '/') path += '/';
    // The result ends in a slash, so callers can append a name directly. The limit of 255 bytes is
    // the longest text a ShortString holds, and the added slash counts: a path of 255 bytes
    // without one is refused.
    return path.size() <= 255 ? path : std::string();
}

bool LibraryNameIsSafe(std::string_view name) {
    // Sector and group names from an index become folder names, so each must be exactly one step
    // below its parent. A slash or ".." would lead elsewhere, and a zero byte would end the path
    // early in a system call.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// ---- Loading and selection

int32_t LibraryReadIndex(const std::string& folder, PStringTable* table, std::string_view section) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(IndexPath(folder), bytes)) return 0;
    // The count comes from the section's own line, such as "SECTORS 4", and not from the "name"
    // lines that follow, so it can differ from the number of table entries. A null table reads the
    // count alone; a missing file or section gives 0.
    int32_t count = 0;
    bool inside = false;
    ForEachLine(bytes, [&](std::string_view key, const ShortString& value) {
        if (key == "EOF") return false;
        if (!inside) {
            if (key == section) {
                inside = true;
                count = CountOf(value);
            }
            return true;
        }
        if (key == "END") return false;
        if (key == "name" && table) PStringTableAppendString(table, value);
        return true;
    });
    return std::max(count, 0);
}

OSStatusCode LibraryLoadSectors(LibraryState& state, const std::string& libraryPath) {
    if (libraryPath.empty()) {
        DebugMessage2(ShortStringFrom("LibraryLoadSectors: "), ShortStringFrom(libraryPath));
        return kStatusSilent;
    }
    // The former sector table is gone from here on, even if reading the new index fails.
    NewTable(state.sectors);
    if (!state.sectors) return kStatusSilent;
    std::string folder = libraryPath.back() == '/' ? libraryPath : libraryPath + "/";
    state.sectorCount = LibraryReadIndex(folder, state.sectors, "SECTORS");
    return state.sectorCount > 0 ? kStatusOK : kStatusSilent;
}

OSStatusCode LibrarySelectSector(LibraryState& state, int32_t index) {
    if (index < 0 || index >= state.sectorCount) return kStatusSilent;
    // The selection is stored before the folder is read and stays on the new index if reading
    // fails. An index outside the sectors was refused above and changes nothing.
    state.currentSector = index;
    prf.PrfLibSector = index;
    std::string path = LibrarySectorPath(state, index);
    if (path.empty()) return kStatusSilent;
    NewTable(state.groups);
    if (!state.groups) return kStatusSilent;
    state.groupCount = LibraryReadIndex(path, state.groups, "GROUPS");
    return state.groupCount > 0 ? kStatusOK : kStatusSilent;
}

OSStatusCode LibrarySelectGroup(LibraryState& state, int32_t index) {
    // Unlike a sector, a group out of range gives way to the first one, so a number remembered
    // from a sector with more groups still works.
    if (index < 0 || index >= state.groupCount) index = 0;
    state.currentGroup = index;
    prf.PrfLibGroup = index;
    std::string path = LibraryGroupPath(state);
    if (path.empty()) return kStatusSilent;
    int32_t fd = FileIOOpen(IndexPath(path), kFileReadOnly, 0);
    if (fd < 0) return kStatusSilent;
    // LibraryReadSymbols fills only the slots that have an "item" line, so the rest must be
    // cleared first. An index that could not be opened has already returned above and leaves the
    // former symbols in the slots.
    std::fill(std::begin(state.symbols), std::end(state.symbols), 0u);
    OSStatusCode status = LibraryReadSymbols(state, fd);
    FileIOClose(fd);
    return status;
}

OSStatusCode LibraryReadSymbols(LibraryState& state, int32_t fd) {
    DataBuffer* data = FileReadAll(fd);
    // No data from a file whose size is not 0 is a failed read; an empty file passes as a group
    // without symbols.
    if (!data && FileGetSize(fd) != 0) return kStatusFileDamaged;
    std::vector<uint8_t> bytes;
    if (data) bytes.assign(DataBytes(data), DataBytes(data) + DataLength(data));
    ReleaseRef(data);
    int32_t slot = 0;
    bool inside = false;
    state.symbolCount = 0;
    ForEachLine(bytes, [&](std::string_view key, const ShortString& value) {
        if (key == "EOF") return false;
        if (key == "SYMBOLS") {
            inside = true;
            state.symbolCount = std::clamp(CountOf(value), 0, kLibrarySymbolSlots);
            return true;
        }
        if (!inside) return true;
        if (key == "END") return false;
        // The index holds bare numbers. The letters are added from the current sector and group,
        // which must therefore be selected before this runs. Items beyond the last slot are passed
        // over.
        if (key == "item" && slot < kLibrarySymbolSlots)
            state.symbols[slot++] = LibraryMakeSymbolId(state, uint32_t(CountOf(value)));
        return true;
    });
    state.currentSymbol = 0;
    return kStatusOK;
}

OSStatusCode LibraryLoadFile(LibraryState& state, const std::string& libraryPath) {
    // Each step needs what the one before it loaded, so the first failure ends the loading and its
    // status is returned.
    OSStatusCode status = LibraryLoadSectors(state, libraryPath);
    if (status != kStatusOK) return status;
    status = LibrarySelectSector(state, prf.PrfLibSector);
    if (status != kStatusOK) return status;
    return LibrarySelectGroup(state, prf.PrfLibGroup);
}

void LibraryReleaseSectors(LibraryState& state) {
    state.sectors = ReleaseRef(state.sectors);
}

void LibraryReleaseGroups(LibraryState& state) {
    state.groups = ReleaseRef(state.groups);
}

namespace {

// Loads the library; a sector or group remembered from another library, or one that is gone, gives way to the
// first one rather than failing the whole library.
OSStatusCode LoadAtStart(const std::string& path) {
    LibraryStateInit(libraryState);
    OSStatusCode status = LibraryLoadFile(libraryState, path);
    // A second attempt makes sense only if the sector index was read and a remembered number other
    // than 0 can be dropped; otherwise it would repeat the same load.
    if (status != kStatusOK && libraryState.sectors && libraryState.sectorCount > 0 &&
        (prf.PrfLibSector != 0 || prf.PrfLibGroup != 0)) {
        prf.PrfLibSector = 0;
        prf.PrfLibGroup = 0;
        status = LibraryLoadFile(libraryState, path);
    }
    return status;
}

} // namespace

OSStatusCode LibraryOpenAtStart() {
    libraryOpen = false;
    if (prf.PrfLibraryURL) {
        if (LoadAtStart(PrfURLGetPath(prf.PrfLibraryURL)) == kStatusOK) {
            libraryOpen = true;
            return kStatusOK;
        }
        // The URL must go before the default is tried, because LibraryGetPath prefers it and would
        // keep building sector and group paths inside the library that failed.
        LibraryForgetURL();
    }
    return LibraryOpenDefault();
}

OSStatusCode LibraryOpenDefault() {
    libraryOpen = false;
    std::string shipped = LibraryDefaultURL();
    if (shipped.empty()) return kStatusSilent;
    // The shipped library may lie in a folder the user cannot write to; the user's own copy, made the first time,
    // takes their symbols. The shipped one serves when no copy can be made.
    OSStatusCode status = kStatusSilent;
    // Both paths are worked out before the first pass, so the user's copy is made here if need be.
    // An empty path, meaning that no copy could be made, is skipped.
    for (const std::string& path : {LibraryUserCopy(shipped), shipped}) {
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_directory(path, ec)) continue;
        status = LoadAtStart(path);
        if (status == kStatusOK) {
            LibrarySetURL(path);
            libraryOpen = true;
            return kStatusOK;
        }
    }
    // A library of the older program generation (one file of resources) beside the program is converted into a
    // library folder in its place, which is then remembered and loaded.
    std::string old = BesideTheProgram();
    std::error_code ec;
    if (!old.empty() && std::filesystem::is_regular_file(old, ec)) {
        status = LibraryOpenResourceLibrary(old);
        // Success is read from libraryOpen, which was set to false at the top; the returned status
        // is passed on only when it is still false.
        if (libraryOpen) return kStatusOK;
    }
    return status;
}

// ---- Names and paths

ShortString LibraryGetEntryPrefix(const PStringTable* table, int32_t index, int32_t n) {
    ShortString entry = Entry(table, index);
    // A negative length counts as 0, and an entry shorter than n gives a shorter prefix, so
    // callers check the length they get back.
    return ShortStringFrom(ShortStringView(entry), size_t(std::max(n, 0)));
}

ShortString LibrarySectorPrefix(LibraryState& state, int32_t index) {
    ShortString prefix = LibraryGetEntryPrefix(state.sectors, index, 2);
    // Besides returning the prefix this sets the state's sector code: "ET" gives 0x45540000.
    // Asking for a sector that is not selected changes the code as well, which is why
    // LibraryMakeSymbolId asks again for the current one. A prefix that is too short leaves the
    // former code.
    if (prefix.length == 2) state.sectorCode = (uint32_t(prefix.text[0]) << 24) | (uint32_t(prefix.text[1]) << 16);
    return prefix;
}

char LibraryGroupLetter(const LibraryState& state, int32_t index) {
    ShortString entry = Entry(state.groups, index);
    return entry.length ? char(entry.text[0]) : 0;
}

namespace {

// Works on a copy, so the table keeps its untranslated entry. An entry no longer than its prefix
// has no name: with strip the result is empty and 0, without it the entry comes back as it is. "A
// Motors" with a prefix of 2 and strip gives "Motors" and 6, if translation leaves it unchanged.
int32_t EntryName(const PStringTable* table, int32_t index, ShortString& out, bool strip, int32_t prefixLength) {
    out = Entry(table, index);
    if (out.length > prefixLength) {
        LibraryTranslateName(out, prefixLength);
    } else if (strip) {
        out.length = 0;
        return 0;
    }
    if (strip) out = ShortStringFrom(ShortStringView(out).substr(size_t(std::min<int>(prefixLength, out.length))));
    return out.length;
}

} // namespace

int32_t LibrarySectorName(const PStringTable* table, int32_t index, ShortString& out, bool strip) {
    // The prefix is two letters and a space, as in "ET Electrical engineering"; a group has one
    // letter and a space, hence 2 below.
    return EntryName(table, index, out, strip, 3);
}

int32_t LibraryGroupName(const PStringTable* table, int32_t index, ShortString& out, bool strip) {
    return EntryName(table, index, out, strip, 2);
}

int32_t LibraryFindSector(const LibraryState& state, uint32_t id) {
    // The count from the index can exceed the names actually read, so the smaller one limits the
    // search. An unknown prefix gives sectorCount, not -1, and callers must compare against that.
    int32_t n = std::min(state.sectorCount, TableCount(state.sectors));
    for (int32_t i = 0; i < n; ++i) {
        ShortString prefix = LibraryGetEntryPrefix(state.sectors, i, 2);
        if (prefix.length == 2 && uint8_t(prefix.text[0]) == ((id >> 24) & 0xFF) &&
            uint8_t(prefix.text[1]) == ((id >> 16) & 0xFF))
            return i;
    }
    return state.sectorCount;
}

std::string LibrarySectorPath(LibraryState& state, int32_t index) {
    std::string library = LibraryGetPath();
    ShortString prefix = LibrarySectorPrefix(state, index);
    if (library.empty() || prefix.length != 2 || !LibraryNameIsSafe(ShortStringView(prefix))) return {};
    return library + std::string(ShortStringView(prefix)) + "/";
}

std::string LibraryGroupPath(LibraryState& state) {
    std::string sector = LibrarySectorPath(state, state.currentSector);
    char letter = LibraryGroupLetter(state, state.currentGroup);
    // A missing group has the letter 0, which is turned into an empty name here so that the check
    // refuses it.
    if (sector.empty() || !LibraryNameIsSafe(std::string_view(&letter, letter ? 1 : 0))) return {};
    return sector + letter + "/";
}

std::string LibrarySymbolPath(LibraryState& state, uint32_t id) {
    // The folder comes from the current selection and the identifier supplies only the file name.
    // LibrarySymbolFilePath takes the folders from the identifier's own letters instead and needs
    // no selection.
    std::string group = LibraryGroupPath(state);
    if (group.empty()) return {};
    return group + std::string(ShortStringView(SymbolFileName(id)));
}

std::string LibrarySymbolFilePath(uint32_t id) {
    std::string library = LibraryGetPath();
    std::string prefix, letter;
    if (library.empty() || !IdSteps(id, prefix, letter)) return {};
    return library + prefix + "/" + letter + "/" + std::string(ShortStringView(SymbolFileName(id)));
}

std::string LibraryOldSymbolPath(OldSymbolId oldId) {
    if (!libraryOpen) return {};
    std::string library = LibraryGetPath();
    if (library.empty()) return {};
    // The old identifier packs the sector index into the top 3 bits and the group index into the
    // next 5: 0x2305 is sector 1 and group 3, both counted from 0. The low byte plays no part, as
    // the result is the group's folder and not a file.
    uint32_t id = uint32_t(oldId) & 0xFFFF;
    ShortString prefix = LibraryGetEntryPrefix(libraryState.sectors, int32_t(id >> 13), 2);
    ShortString group = LibraryGetEntryPrefix(libraryState.groups, int32_t((id >> 8) & 31), 1);
    if (prefix.length != 2 || !LibraryNameIsSafe(ShortStringView(prefix)) || group.length != 1 ||
        !LibraryNameIsSafe(ShortStringView(group)))
        return {};
    return library + std::string(ShortStringView(prefix)) + "/" + std::string(ShortStringView(group)) + "/";
}

void LibraryTouch() {
    std::string path = LibraryGetPath();
    if (path.empty()) return;
    // LibraryGetPath ends the path in a slash, which is removed to name the folder itself; its
    // limit of 255 bytes also makes the path fit a ShortString.
    path.pop_back();
    if (PathTouch(ShortStringFrom(path)) != 0) DebugMessage2(ShortStringFrom("LibraryTouch"), ShortStringFrom(path));
}

// ---- Symbol list

uint32_t LibraryMakeSymbolId(LibraryState& state, uint32_t number) {
    LibrarySectorPrefix(state, state.currentSector);
    uint32_t letter = uint8_t(LibraryGroupLetter(state, state.currentGroup));
    // Sector "ET", group "A" and number 7 give 0x45540000 + 0x4100 + 7 = 0x45544107. The number
    // must stay within 0 to 255, or it would carry into the group letter.
    return state.sectorCode + (letter << 8) + number;
}

uint32_t LibraryCurrentSymbol(const LibraryState& state) {
    // A result of 0 means that no symbol is selected.
    if (state.symbolCount < 1 || state.currentSymbol < 0 || state.currentSymbol >= kLibrarySymbolSlots) return 0;
    return state.symbols[state.currentSymbol];
}

uint32_t LibraryNewSymbolId(LibraryState& state) {
    // Numbers run from 1 to 255, so 255 symbols leave none free and the result is 0. Otherwise the
    // lowest unused number is taken, and gaps are filled again: with 1, 2 and 4 in use the next is
    // 3. The identifier is not entered in the list; LibraryAddSymbolId does that.
    if (state.symbolCount > 254) return 0;
    bool used[256] = {};
    for (int32_t i = 0; i < state.symbolCount && i < kLibrarySymbolSlots; ++i)
        used[state.symbols[i] & 0xFF] = true;
    for (uint32_t n = 1; n <= 255; ++n)
        if (!used[n]) return LibraryMakeSymbolId(state, n);
    return 0;
}

void LibraryAddSymbolId(LibraryState& state, uint32_t id) {
    // A full list is left unchanged without any notice. The new symbol becomes the current one,
    // and only in memory until LibraryWriteSymbols is called.
    if (state.symbolCount < 0 || state.symbolCount >= kLibrarySymbolSlots) return;
    state.symbols[state.symbolCount] = id;
    state.currentSymbol = state.symbolCount++;
}

void LibraryRemoveCurrentSymbol(LibraryState& state) {
    int32_t n = std::min(state.symbolCount, kLibrarySymbolSlots);
    int32_t at = state.currentSymbol;
    if (n < 1 || at < 0 || at >= n) return;
    // Closes the gap: with 5 symbols and the second one removed (at = 1), 5 - 1 - 1 = 3
    // identifiers move down. The last slot is then cleared, as it would otherwise still hold a
    // copy of the one that moved.
    std::memmove(&state.symbols[at], &state.symbols[at + 1], size_t(n - at - 1) * sizeof(uint32_t));
    state.symbols[n - 1] = 0;
    state.currentSymbol = 0;
    --state.symbolCount;
}

void LibrarySelectSymbolId(LibraryState& state, uint32_t id) {
    // The search runs from the end, so of two equal identifiers the later one is selected; an
    // unknown identifier leaves the selection as it is.
    for (int32_t i = std::min(state.symbolCount, kLibrarySymbolSlots) - 1; i >= 0; --i)
        if (state.symbols[i] == id) {
            state.currentSymbol = i;
            return;
        }
}

OSStatusCode LibraryWriteIndexFile(const std::string& folder, const std::string& text) {
    int32_t fd = FileIOCreateAtomic(IndexPath(folder), kFileMode);
    if (fd < 0) return kStatusSilent;
    if (FileIOWrite(fd, text.data(), int64_t(text.size())) != int64_t(text.size())) FileIOAbandon(fd);
    // The file is closed after a short write too, and the result of closing alone decides the
    // status, so an error that shows only at that point is reported as well.
    return FileIOClose(fd) == 0 ? kStatusOK : kStatusSilent;
}

OSStatusCode LibraryWriteSymbols(LibraryState& state) {
    std::string path = LibraryGroupPath(state);
    if (path.empty()) return kStatusSilent;
    int32_t n = std::clamp(state.symbolCount, 0, kLibrarySymbolSlots);
    std::string text = "SYMBOLS " + KeyDecimalText(n) + "\n";
    // Only the low byte is written; the sector and group letters follow from the folder the index
    // lies in and are added again by LibraryReadSymbols.
    for (int32_t i = 0; i < n; ++i)
        text += "item " + std::string(ShortStringView(SymbolNumberText(state.symbols[i] & 0xFF))) + "\n";
    text += "END\nEOF\n";
    return LibraryWriteIndexFile(path, text);
}

int32_t LibraryCountGroupSymbols(const std::string& sectorPath, int32_t group) {
    std::vector<uint8_t> bytes;
    // The folder letter is derived from the group's position and not from a group table, so any
    // sector can be counted without selecting it. Reading stops at the "SYMBOLS" line, whose
    // number is trusted without counting the items.
    if (!ReadWhole(sectorPath + SymbolGroupLetter(group) + "/" + kLibraryIndexName, bytes)) return 0;
    int32_t count = 0;
    ForEachLine(bytes, [&](std::string_view key, const ShortString& value) {
        if (key == "EOF") return false;
        if (key != "SYMBOLS") return true;
        count = std::max(CountOf(value), 0);
        return false;
    });
    return count;
}

int32_t LibraryCountSectorSymbols(LibraryState& state) {
    if (!state.groups) return 0;
    std::string sector = LibrarySectorPath(state, state.currentSector);
    if (sector.empty()) return 0;
    int32_t sum = 0;
    // The count from the index, the names actually read and the possible group letters may differ,
    // so the smallest of the three sets the limit.
    int32_t n = std::min({state.groupCount, TableCount(state.groups), kLibraryGroups});
    for (int32_t i = 0; i < n; ++i)
        sum += LibraryCountGroupSymbols(sector, i);
    return sum;
}

// ---- Sector and group tables

void LibraryWriteNames(std::string& text, const PStringTable* table) {
    for (int32_t i = 0; i < TableCount(table); ++i)
        text += "name " + std::string(ShortStringView(Entry(table, i))) + "\n";
    text += "END\n";
}

OSStatusCode LibraryWriteSectors(LibraryState& state) {
    std::string library = LibraryGetPath();
    if (library.empty()) return kStatusSilent;
    // The number written comes from the state and the names from the table, so whoever changes one
    // must change the other before calling this. LibraryWriteGroups has the same condition.
    std::string text = "SECTORS " + KeyDecimalText(state.sectorCount) + "\n";
    LibraryWriteNames(text, state.sectors);
    text += "EOF\n";
    return LibraryWriteIndexFile(library, text);
}

OSStatusCode LibraryWriteGroups(LibraryState& state) {
    std::string sector = LibrarySectorPath(state, state.currentSector);
    if (sector.empty()) return kStatusSilent;
    std::string text = "GROUPS " + KeyDecimalText(state.groupCount) + "\n";
    LibraryWriteNames(text, state.groups);
    text += "EOF\n";
    return LibraryWriteIndexFile(sector, text);
}

OSStatusCode LibraryAddSector(LibraryState& state, const ShortString& entry) {
    if (!state.sectors || !PStringTableAppendString(state.sectors, entry)) return kStatusSilent;
    // The count goes up before writing because it is part of the index. If writing fails, the new
    // last entry and the count are both taken back.
    ++state.sectorCount;
    if (LibraryWriteSectors(state) == kStatusOK) return kStatusOK;
    int32_t last = PStringTableRecordOffset(state.sectors, TableCount(state.sectors));
    PStringTableDeleteString(state.sectors, last, 0);
    --state.sectorCount;
    return kStatusSilent;
}

OSStatusCode LibraryRemoveSector(LibraryState& state) {
    int32_t offset = PStringTableRecordOffset(state.sectors, state.currentSector + 1);
    if (!offset) return kStatusSilent;
    // The text and the selection are saved before the deletion, as both are needed to undo it if
    // the index cannot be written.
    ShortString removed = Entry(state.sectors, state.currentSector);
    int32_t formerCurrent = state.currentSector;
    if (PStringTableDeleteString(state.sectors, offset, 0) == 0) return kStatusSilent;
    --state.sectorCount;
    // Removing the last of 4 sectors moves the selection from 3 to 2; with no sector left it is 0.
    // The group table and the symbols are not reloaded here, so a sector must be selected again
    // afterwards.
    if (state.currentSector >= state.sectorCount) state.currentSector = std::max(state.sectorCount - 1, 0);
    if (LibraryWriteSectors(state) == kStatusOK) return kStatusOK;
    // Put the entry back where it was, so that the table matches the index that stayed on disk.
    uint8_t bytes[256];
    // A table record is a length byte followed by the text, at most 1 + 255 bytes, which is the
    // size of the buffer.
    bytes[0] = removed.length;
    std::memcpy(bytes + 1, removed.text, removed.length);
    // If the removed entry was the last, its offset is now the end of the data, so the bytes are
    // appended; otherwise they are inserted before the entry that moved into its place.
    if (size_t(offset) == DataLength(state.sectors))
        DataAppendBytes(state.sectors, bytes, removed.length + 1);
    else
        DataInsertRange(state.sectors, offset, removed.length + 1, bytes);
    // The bytes were added beneath the table's own functions, so its record count has to be raised
    // by hand.
    RecordArraySetCount(state.sectors, RecordArrayCount(state.sectors) + 1);
    ++state.sectorCount;
    state.currentSector = formerCurrent;
    return kStatusSilent;
}

void LibrarySectorMenu(LibraryState& state, Menu* menu) {
    if (!menu) return;
    int32_t n = TableCount(state.sectors);
    // Items follow the table's order, and only the first nine get a shortcut: i = 8 gives
    // 0x180039, the digit "9", and one more would leave the digits.
    for (int32_t i = 0; i < n; ++i) {
        ShortString title;
        LibrarySectorName(state.sectors, i, title, false);
        MenuAppendItem(menu, ShortStringToStd(title));
        // Command-Option and the digit: key '1' in the low byte, the modifier mask above.
        if (i < 9) MenuSetItemKey(menu, MenuCountItems(menu), MenuKey(0x180031 + i));
    }
}

void LibraryGroupMenu(LibraryState& state, Menu* menu) {
    if (!menu) return;
    int32_t n = TableCount(state.groups);
    for (int32_t i = 0; i < n; ++i) {
        ShortString title;
        LibraryGroupName(state.groups, i, title, false);
        MenuAppendItem(menu, ShortStringToStd(title));
    }
}
