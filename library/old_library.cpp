// Old resource libraries into library folders: sector and group names and indexes, one symbol file per symbol.
#include "library/old_library.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/file_services.h"
#include "core/library_window_hooks.h"
#include "core/symbol_id.h"
#include "core/text_encoding.h"
#include "fileformats/key_lines.h"
#include "library/library_folder.h"
#include "library/old_symbol_writer.h"
#include "platform/file_io.h"
#include "platform/rsrc.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/progress_window.h"

namespace {

// Converts a library kept as resources in one file into a tree of folders, then opens the result.
// LibraryOpenResourceLibrary opens the resources, moves the old file aside and passes the open
// RsrcFile down through package, sectors and groups to the single symbols. One LibraryConversion
// travels along and gathers the count of written symbols, the identifiers that failed and the
// progress callback. Name indexes are written before the folders they describe, while a group's
// symbol index follows its symbols because it lists only those that succeeded. Resolving the
// sector names also fills the shared SectorPrefixes table.
std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

// Built byte by byte, so neither the host's byte order nor alignment matters: the bytes 01 02 give
// 0x0102, which is 258.
uint16_t BigU16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Slots count from 0 but the resource types from 1: slot 0 reads 'Gru1' and slot 3 reads 'Gru4'.
uint32_t GroupType(int32_t slot) {
    return FourCC('G', 'r', 'u', char('1' + slot));
}

ShortString MacRomanToUTF8(std::string_view bytes) {
    ShortString s = ShortStringFrom(bytes, 255);
    PStringConvert(s, kTextEncodingMacRoman, kTextEncodingUTF8);
    return s;
}

// The head line takes `count` as given and not names.size(), so a caller must pass exactly as many
// names as it announces.
std::string IndexText(std::string_view section, int32_t count, const std::vector<ShortString>& names) {
    std::string text = std::string(section) + " " + KeyDecimalText(count) + "\n";
    for (const ShortString& n : names)
        text += "name " + std::string(SV(n)) + "\n";
    return text + "END\nEOF\n";
}

// Moves the old library aside to "*" + its name, with the AppleDouble file that may hold its resources.
int FileRenameBackupRef(const std::string& path) {
    // The sidecar is touched only after the library itself has moved, and the first move alone
    // decides the result.
    int status = FileRenameToBackup(path);
    if (status != 0) return status;
    // A path without a slash works too: npos + 1 wraps to 0, which leaves the folder empty and the
    // whole path as the name.
    size_t slash = path.rfind('/');
    std::string folder = path.substr(0, slash + 1), name = path.substr(slash + 1);
    ShortString sidecar = ShortStringFrom("._" + name), moved = ShortStringFrom("._*" + name);
    if (FolderFileExists(folder, sidecar)) FolderRenameFile(folder, sidecar, moved);
    return 0;
}

// The group's index of the symbols it holds: "SYMBOLS" with their count, their "item" lines, "END" and "EOF".
OSStatusCode ResGroupIndex(const std::string& groupPath, int32_t count, const std::string& items) {
    return LibraryWriteIndexFile(groupPath, "SYMBOLS " + KeyDecimalText(count) + "\n" + items + "END\nEOF\n");
}

// The group's folder, its symbols converted into it, and its index.
void ResGroupSymbols(const std::string& sectorPath, int32_t slot, int32_t group, const RsrcFile* file,
                     LibraryConversion& c) {
    ShortString letter{};
    letter.length = 1;
    letter.text[0] = uint8_t(SymbolGroupLetter(group));
    ShortString parent = ShortStringFrom(sectorPath);
    if (PathMakeSubfolder(parent, letter) != 0) return;
    std::string groupPath = sectorPath + char(letter.text[0]) + "/";
    std::vector<int16_t> ids = ResGroupIds(slot, group, file);
    std::string items;
    int32_t written = 0;
    for (int16_t id : ids) {
        // One unreadable symbol does not stop its group: it is noted as damaged and left out of
        // both the count and the item lines.
        if (ResSymbolToFile(groupPath, file, id) != kStatusOK) {
            c.damaged.push_back(id);
            continue;
        }
        ++written;
        ++c.symbols;
        // The item number is the identifier's low byte, 0x2305 giving 5. ResSymbolToFile names the
        // file with the same mask, so both must change together.
        items += "item " + std::string(SV(SymbolNumberText(uint32_t(uint16_t(id)) & 0xFF))) + "\n";
    }
    // Without its index the group lists none of its files, so all its identifiers count as
    // damaged; one that failed above is then in the list twice.
    if (ResGroupIndex(groupPath, written, items) != kStatusOK)
        c.damaged.insert(c.damaged.end(), ids.begin(), ids.end());
}

// The sector's group index, then its groups; false when the index could not be written.
// The sector's index of its 32 group names.
OSStatusCode ResSectorIndex(const std::string& sectorPath, int32_t slot, const RsrcFile* file) {
    std::vector<ShortString> names;
    for (int32_t g = 0; g < kLibraryGroups; ++g)
        names.push_back(ResGroupName(slot, g, file));
    return LibraryWriteIndexFile(sectorPath, IndexText("GROUPS", kLibraryGroups, names));
}

bool ResConvertSector(const std::string& sectorPath, int32_t slot, const RsrcFile* file, LibraryConversion& c) {
    // The name index comes first; when it fails, no group folder of this sector is made.
    if (ResSectorIndex(sectorPath, slot, file) != kStatusOK) return false;
    for (int32_t g = 0; g < kLibraryGroups; ++g) {
        ResGroupSymbols(sectorPath, slot, g, file, c);
        // Groups are counted across all sectors: slot 1, group 0 reports 1 * 32 + 0 + 1 = 33 of
        // 128.
        if (c.progress) c.progress(slot * kLibraryGroups + g + 1, kOldLibrarySectors * kLibraryGroups);
    }
    return true;
}

} // namespace

// Only an exact match with the table gives a fixed prefix; any other name is numbered by its slot,
// so "Lager" in slot 2 becomes "S3 Lager 3".
void LibraryConvertSectorName(ShortString& name, int32_t slot) {
    struct Known {
        const char* name;
        const char* prefix;
    };
    static constexpr Known kKnown[] = {{"Elektrotechnik", "ET"},      {"Schaltschrank", "ES"},
                                       {"HLK-Technik", "KT"},         {"Hausinstallation", "EI"},
                                       {"Verfahrenstechnik", "VT"},   {"Sicherheitstechnik", "ST"},
                                       {"Hydraulik, Pneumatik", "FT"}};
    std::string entry;
    for (const Known& k : kKnown)
        if (SV(name) == k.name) entry = std::string(k.prefix) + " " + k.name;
    if (entry.empty()) {
        std::string n = KeyDecimalText(slot + 1);
        entry = "S" + n + " " + std::string(SV(name)) + " " + n;
    }
    name = ShortStringFrom(entry, 255);
    // The first two bytes go into the upper half of the word, "ET" giving 0x45540000. Both forms
    // of entry have at least two bytes. A slot outside the table still gets its name but stores no
    // prefix.
    if (slot >= 0 && slot < kSectorPrefixSlots)
        SectorPrefixes[slot] = uint32_t(uint8_t(entry[0])) << 24 | uint32_t(uint8_t(entry[1])) << 16;
}

ShortString ResSectorName(int32_t slot, const RsrcFile* file) {
    std::string raw;
    ShortString name;
    if (file && RsrcGetName(file, FourCC("SBER"), int16_t(slot), raw))
        name = MacRomanToUTF8(raw);
    else
        GetListText(name, 1, 10, 1);
    // This must run before the translation, because the table of known names is compared with the
    // untranslated name and the stored prefix comes from it.
    LibraryConvertSectorName(name, slot);
    LibraryTranslateName(name, 0);
    return name;
}

ShortString ResGroupName(int32_t slot, int32_t group, const RsrcFile* file) {
    std::string raw;
    // The bare letter is returned as it is, without conversion or translation.
    if (!file || !RsrcGetName(file, GroupType(slot), int16_t(group), raw)) {
        ShortString letter{};
        letter.length = 1;
        letter.text[0] = uint8_t(SymbolGroupLetter(group));
        return letter;
    }
    ShortString name = MacRomanToUTF8(raw);
    LibraryTranslateName(name, 2);
    return name;
}

bool OldGroupSwap(const std::vector<uint8_t>& data, OldGroup& group) {
    // Cleared first, so a refused resource leaves zeros and identifiers beyond the data read as 0.
    group = OldGroup{};
    if (data.size() < 16) return false;
    for (size_t k = 0; k < 2; ++k)
        group.words[k] = uint32_t(BigU16(data.data() + 4 * k)) << 16 | BigU16(data.data() + 4 * k + 2);
    for (size_t k = 0; k < 4; ++k)
        group.shorts[k] = BigU16(data.data() + 8 + 2 * k);
    // Two 32-bit and four 16-bit words make the 16 bytes in front. 20 bytes of data therefore hold
    // (20 - 16) / 2 = 2 identifiers, and an odd last byte is dropped.
    size_t listed = std::min<size_t>(size_t(kOldGroupSymbols), (data.size() - 16) / 2);
    for (size_t k = 0; k < listed; ++k)
        group.ids[k] = int16_t(BigU16(data.data() + 16 + 2 * k));
    return true;
}

std::vector<int16_t> ResGroupIds(int32_t slot, int32_t group, const RsrcFile* file) {
    std::vector<uint8_t> data;
    std::vector<int16_t> ids;
    OldGroup resource{};
    // OldGroupSwap has refused anything under 16 bytes, so the subtraction below cannot wrap. A
    // count word of 40 in a resource of 36 bytes yields (36 - 16) / 2 = 10 identifiers.
    if (!file || !RsrcGet(file, GroupType(slot), int16_t(group), data) || !OldGroupSwap(data, resource)) return ids;
    // The fourth 16-bit word counts the symbols; only the identifiers the resource holds are taken.
    size_t count = std::min<size_t>({resource.shorts[3], size_t(kOldGroupSymbols), (data.size() - 16) / 2});
    ids.assign(resource.ids, resource.ids + count);
    return ids;
}

OSStatusCode ResSymbolToFile(const std::string& groupPath, const RsrcFile* file, int16_t id) {
    std::string path = groupPath + std::string(SV(SymbolFileName(uint32_t(uint16_t(id)) & 0xFF)));
    int32_t fd = FileIOCreateAtomic(path, kFileMode);
    if (fd < 0) return kStatusCannotCreate;
    KeyWriter w{};
    KeyWriterInit(w, fd, 0, kTextEncodingMacRoman);
    OSStatusCode status = ResSymbolConvert(w, file, id);
    // A symbol that could not be converted leaves no file, so that the group lists no unreadable symbol.
    if (status != kStatusOK) FileIOAbandon(fd);
    // The close also runs after abandoning, and its failure replaces only a good status, so the
    // first error is the one returned.
    if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    return status;
}

// The library's index of its four sector names.
OSStatusCode LibraryConvertSectors(const std::string& library, const std::vector<ShortString>& names) {
    return LibraryWriteIndexFile(library, IndexText("SECTORS", kOldLibrarySectors, names));
}

OSStatusCode LibraryConvertFolders(const std::string& libraryPath, const RsrcFile* file, LibraryConversion& c) {
    std::string library = libraryPath.empty() || libraryPath.back() == '/' ? libraryPath : libraryPath + "/";
    std::vector<ShortString> names;
    // All four names are needed before any folder is made, since the index lists them together.
    // This also sets the prefixes of sectors whose folders are skipped below.
    for (int32_t slot = 0; slot < kOldLibrarySectors; ++slot)
        names.push_back(ResSectorName(slot, file));
    if (library.empty() || LibraryConvertSectors(library, names) != kStatusOK) return kStatusSilent;
    bool made = false;
    ShortString parent = ShortStringFrom(library);
    for (int32_t slot = 0; slot < kOldLibrarySectors; ++slot) {
        // The folder takes the first two bytes of the entry, so an entry beginning "S3 " goes into
        // "S3".
        ShortString prefix = ShortStringFrom(SV(names[size_t(slot)]), 2);
        // A sector folder that is there already keeps what it holds; the sector stays in the index.
        if (PathMakeSubfolder(parent, prefix) != 0) {
            // A skipped sector reports its last group as done: slot 1 gives 64 of 128.
            if (c.progress) c.progress((slot + 1) * kLibraryGroups, kOldLibrarySectors * kLibraryGroups);
            continue;
        }
        made = true;
        ResConvertSector(library + std::string(SV(prefix)) + "/", slot, file, c);
    }
    return made ? kStatusOK : kStatusSilent;
}

OSStatusCode LibraryConvertResFile(const std::string& path, const RsrcFile* file, LibraryConversion& c) {
    int error = 0;
    std::string library = URLCreatePackageFolder(path, &error);
    if (error != 0) return kStatusSilent;
    // Remembered only once the package folder exists; LibraryOpenResourceLibrary later loads the
    // sectors from the remembered path.
    LibrarySetURL(path);
    URLSetTypeIdentifier(path, ShortStringFrom("com.brenlow.vrl"));
    return LibraryConvertFolders(library, file, c);
}

OSStatusCode LibraryOpenResourceLibrary(const std::string& path) {
    // The probe separates a path that cannot be opened, which fails without an alert, from a file
    // whose resources cannot be read, which shows one.
    int32_t probe = FileIOOpen(path, kFileReadOnly, 0);
    if (probe < 0) return kStatusSilent;
    FileIOClose(probe);
    RsrcFile* file = RsrcOpen(path);
    if (!file) return AlertFileError(path, 1024, kStatusFileDamaged);
    // The package is created at this same path, so the old file must be out of the way first. Its
    // resources were opened before the move and are read through `file` from here on.
    if (int moved = FileRenameBackupRef(path); moved != 0) {
        RsrcClose(file);
        return AlertFileError(path, 1024, kStatusCannotRename);
    }
    LibraryConversion c;
    ProgressOpen(kOldLibrarySectors * kLibraryGroups, 0);
    c.progress = [](int32_t, int32_t) { ProgressIncrement(); };
    OSStatusCode status = LibraryConvertResFile(path, file, c);
    ProgressClose();
    // The resources are needed only for the conversion; everything after this reads the new
    // folders.
    RsrcClose(file);
    if (status != kStatusOK) return status;
    LibraryStateInit(libraryState);
    status = LibraryLoadSectors(libraryState, LibraryGetPath());
    if (status == kStatusOK) status = LibrarySelectSector(libraryState, 0);
    if (status == kStatusOK) status = LibrarySelectGroup(libraryState, 0);
    libraryOpen = status == kStatusOK;
    // Reported last, when libraryOpen is already true: this status does not mean that the library
    // stayed closed.
    if (status == kStatusOK && !c.damaged.empty()) return AlertFileError(path, 1024, kStatusFileDamaged);
    return status;
}
