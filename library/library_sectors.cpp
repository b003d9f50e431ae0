// Library sectors: creating the folder skeleton, removing, free prefixes and importing from another library.
#include "library/library_sectors.h"

#include <algorithm>
#include <vector>

#include "core/library_window_hooks.h"
#include "core/symbol_id.h"
#include "fileformats/key_lines.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "ui/alerts.h"

namespace {

// Builds sector folders on disk and brings sectors of other libraries into the open one. A sector
// is a folder named by its prefix, with an index of 32 groups and one folder per group. An import
// first settles a free prefix, then makes this skeleton, copies the source files into it and
// enters the sector in the library's table last, so that a sector whose copying failed is not
// listed. The skeleton has to come before the copy, which makes no folders itself.
constexpr int32_t kMessageImportSector = 546;

std::string WithSlash(std::string path) {
    // An empty path turns into "/", the root folder; LibraryCreateSector therefore turns an empty
    // library path away before it gets here.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

} // namespace

OSStatusCode LibraryWriteEmptyGroup(const std::string& groupPath) {
    return LibraryWriteIndexFile(WithSlash(groupPath), "SYMBOLS 0\nEND\nEOF\n");
}

OSStatusCode LibraryWriteDefaultGroups(const std::string& sectorPath) {
    std::string text = "GROUPS " + KeyDecimalText(kLibraryGroups) + "\n";
    for (int32_t g = 0; g < kLibraryGroups; ++g)
        text += std::string("name ") + SymbolGroupLetter(g) + "\n";
    text += "END\nEOF\n";
    return LibraryWriteIndexFile(WithSlash(sectorPath), text);
}

OSStatusCode LibraryMakeSectorFolders(const std::string& sectorPath) {
    std::string sector = WithSlash(sectorPath);
    if (LibraryWriteDefaultGroups(sector) != kStatusOK) return kStatusSilent;
    for (int32_t g = 0; g < kLibraryGroups; ++g) {
        std::string group = sector + SymbolGroupLetter(g) + "/";
        // Only a folder made just now gets an empty index. A group that fails here does not change
        // the result, which depends on the sector's own index alone.
        if (FilesMakeFolder(group) == 0) (void)LibraryWriteEmptyGroup(group);
    }
    return kStatusOK;
}

OSStatusCode LibraryCreateSector(const std::string& libraryPath, const ShortString& prefix) {
    std::string_view name = ShortStringView(prefix);
    if (libraryPath.empty() || name.size() > 15 || !LibraryNameIsSafe(name)) return kStatusSilent;
    std::string sector = WithSlash(libraryPath) + std::string(name);
    // The folder must be new: an existing one belongs to another sector.
    if (FilesExists(sector) || FilesMakeFolder(sector) != 0) return kStatusSilent;
    return LibraryMakeSectorFolders(sector);
}

bool LibraryHasPrefix(const PStringTable* table, int32_t count, const ShortString& prefix) {
    // The count comes from the index's SECTORS line and can be larger than the number of entries
    // read, so the smaller of the two bounds the loop; no table counts as no entries.
    int32_t n = std::min(count, table ? RecordArrayCount(table) : 0);
    for (int32_t i = 0; i < n; ++i) {
        ShortString entry = LibraryGetEntryPrefix(table, i, prefix.length);
        if (entry.length == prefix.length && ShortStringView(entry) == ShortStringView(prefix)) return true;
    }
    return false;
}

int32_t LibraryFreePrefix(const std::string& libraryPath, ShortString& prefix) {
    PStringTable* table = RecordArrayCreate(1, 0);
    int32_t count = LibraryReadIndex(WithSlash(libraryPath), table, "SECTORS");
    int32_t result = count;
    if (count <= 0 || prefix.length < 2) {
        result = 0;
    } else {
        while (LibraryHasPrefix(table, count, prefix)) {
            char& second = reinterpret_cast<char&>(prefix.text[1]);
            // A letter in second place becomes '1', then the digit counts up: if ET is taken, E1
            // is tried, then E2 and so on to E9. When E9 is taken too the result is 0, and the
            // caller's prefix has been changed all the same.
            if (second >= 'A')
                second = '1';
            else if (second <= '8')
                ++second;
            else {
                result = 0;
                break;
            }
        }
    }
    ReleaseRef(table);
    return result;
}

namespace {

OSStatusCode CopyFile(const std::string& from, const std::string& to) {
    int32_t in = FileIOOpen(from, kFileReadOnly, 0);
    if (in < 0) return kStatusSilent;
    int32_t out = FileIOCreateFresh(to, "", 0666);
    if (out < 0) {
        FileIOClose(in);
        return kStatusSilent;
    }
    OSStatusCode status = kStatusOK;
    uint8_t chunk[4096];
    for (;;) {
        int64_t n = FileIORead(in, chunk, sizeof chunk);
        if (n == 0) break;
        // A write that takes fewer bytes than were read counts as a failure, like a read error.
        if (n < 0 || FileIOWrite(out, chunk, n) != n) {
            status = kStatusSilent;
            break;
        }
    }
    FileIOClose(in);
    // Written data may be reported as lost only at the close, so the target's close counts towards
    // the result; the source's does not.
    if (FileIOClose(out) != 0) status = kStatusSilent;
    return status;
}

OSStatusCode CopyTree(const std::string& source, const std::string& target) {
    std::vector<FolderEntry> entries;
    if (FilesListFolder(source, entries) != 0) return kStatusSilent;
    for (const FolderEntry& e : entries) {
        if (e.name.empty() || e.name[0] == '.') continue;
        if (e.kind == FileKind::Folder) {
            // The target folder is not made here: a file in a source folder that the target lacks
            // ends the whole copy with a failure.
            OSStatusCode status = CopyTree(source + e.name + "/", target + e.name + "/");
            if (status != kStatusOK) return status;
        } else if (e.kind == FileKind::File) {
            OSStatusCode status = CopyFile(source + e.name, target + e.name);
            if (status != kStatusOK) return status;
        }
        // Links and special files are left behind: nothing outside the source sector is copied.
    }
    return kStatusOK;
}

} // namespace

OSStatusCode FolderCopyFiles(const std::string& sourceFolder, const std::string& targetFolder) {
    return CopyTree(WithSlash(sourceFolder), WithSlash(targetFolder));
}

OSStatusCode LibraryImportSector(LibraryState& state, const std::string& sourceLibrary,
                                 const PStringTable* sourceSectors, int32_t index) {
    std::string library = LibraryGetPath();
    if (library.empty()) return kStatusSilent;
    ShortString prefix = LibraryGetEntryPrefix(sourceSectors, index, 2);
    if (prefix.length != 2 || !LibraryNameIsSafe(ShortStringView(prefix))) return kStatusSilent;
    // The source path must be put together before LibraryFreePrefix, which changes the prefix in
    // place: sector ET may be read from "ET/" and written to "E1/".
    std::string source = WithSlash(sourceLibrary) + std::string(ShortStringView(prefix)) + "/";
    if (LibraryFreePrefix(library, prefix) == 0) return kStatusSilent;
    OSStatusCode status = LibraryCreateSector(library, prefix);
    if (status != kStatusOK) return status;
    status = FolderCopyFiles(source, library + std::string(ShortStringView(prefix)) + "/");
    if (status != kStatusOK) return status;
    ShortString name;
    LibrarySectorName(sourceSectors, index, name, true);
    if (name.length == 0) return kStatusOK;
    // The entry joins the new prefix to the old name, so "ET Elektrotechnik" can arrive as "E1
    // Elektrotechnik".
    ShortString entry = prefix;
    PStringAppend(entry, " ");
    PStringAppend(entry, ShortStringView(name));
    return LibraryAddSector(state, ShortStringFrom(ShortStringView(entry), 63));
}

OSStatusCode LibraryImportSectorFrom(LibraryState& state, const std::string& sourceLibrary,
                                     LibrarySectorChooser choose) {
    PStringTable* sectors = RecordArrayCreate(1, 0);
    int32_t announced = LibraryReadIndex(WithSlash(sourceLibrary), sectors, "SECTORS");
    int32_t count = std::min(announced, RecordArrayCount(sectors));
    OSStatusCode status = kStatusSilent;
    if (count > 0) {
        // A single sector is taken without asking. Without a chooser, or when it returns -1,
        // nothing is imported and no message appears, yet the result is still kStatusSilent.
        int32_t index = count == 1 ? 0 : (choose ? choose(sectors, count) : -1);
        if (index >= 0 && index < count) {
            status = LibraryImportSector(state, sourceLibrary, sectors, index);
            if (status != kStatusOK) {
                std::string base = sourceLibrary;
                // Trailing slashes go first so that the last step of the path is the name shown:
                // "/data/Symbols.vrl/" gives "Symbols.vrl". A path without a slash is used whole,
                // as npos + 1 is 0.
                while (base.size() > 1 && base.back() == '/')
                    base.pop_back();
                ShortString name = ShortStringFrom(base.substr(base.rfind('/') + 1));
                AlertMessage(kMessageImportSector, nullptr, &name);
            }
        }
    }
    ReleaseRef(sectors);
    return status;
}
