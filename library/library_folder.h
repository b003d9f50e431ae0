// Symbol library folders: where the program finds its library, the three kinds of "_index.txt" (sectors, groups,
// symbols), and the library state of the open library: sector and group tables, current sector and group and the
// current group's symbol list. Every path made from an index entry or an identifier stays inside the library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/pstring_table.h"
#include "core/short_string.h"
#include "core/status.h"
#include "core/symbol_id.h"

struct Menu;

constexpr int32_t kLibrarySymbolSlots = 256;
constexpr int32_t kLibraryGroups = 32;
constexpr const char* kLibraryIndexName = "_index.txt";

struct LibraryState {
    int32_t currentSector;                 // 0-based index into the sector table
    int32_t sectorCount;                   // count from the SECTORS line; 4 when made
    PStringTable* sectors;                 // one sector entry per string: "ET Elektrotechnik"
    uint32_t sectorCode;                   // prefix letters of the sector whose prefix was taken last, high bytes
    int32_t currentGroup;                  // 0-based group index
    int32_t groupCount;                    // count from the GROUPS line; 32 when made
    PStringTable* groups;                  // one group entry per string: "A", or "A Motors"
    int32_t currentSymbol;                 // 0-based index into the symbol list
    int32_t symbolCount;                   // list entries in use
    uint32_t symbols[kLibrarySymbolSlots]; // the current group's SymbolIds in index order
};

// The library opened at start-up (none until then); the library window shows it.
extern LibraryState libraryState;
extern bool libraryOpen;

void LibraryStateInit(LibraryState& state);

// ---- Location
ShortString LibraryDefaultName();
// The article master that comes with a library, in its folder: the library's articles with their size and picture in
// a cabinet.
constexpr const char* kLibraryArticles = "Articles.vra";
// The library shipped with the program: "Symbols.vrl" beside it, else in the installed data folder
// (<prefix>/share/orvanta beside <prefix>/bin); the path beside the program when neither exists.
std::string LibraryDefaultURL();
// The page templates shipped beside the default library ("Templates", beside the program or in the installation's
// share/orvanta): the folder of the interface language when it has one, else the templates' own folder; empty when
// none is there.
std::string LibraryTemplatesFolder();
// The user's data folder: $XDG_DATA_HOME/orvanta, else ~/.local/share/orvanta; empty when neither is known.
std::string LibraryUserFolder();
// The user's own copy of the default library in the user's data folder, copied from the shipped library when there
// is none yet; an existing copy is never replaced. Starts copying at the same time each copy into a temporary folder
// of their own and all take the one copy renamed into place first. Empty when there is none and none could be made
// (a failed copy leaves nothing behind).
std::string LibraryUserCopy(const std::string& shipped);
void LibrarySetURL(const std::string& path);
void LibraryForgetURL();
// The remembered library's path (or the default one) with a trailing "/"; empty when there is none.
std::string LibraryGetPath();

// ---- Names that may become one step of a path inside the library: not empty, no "/", no NUL, not "." or "..".
bool LibraryNameIsSafe(std::string_view name);

// ---- Loading and selection
int32_t LibraryReadIndex(const std::string& folder, PStringTable* table, std::string_view section);
[[nodiscard]] OSStatusCode LibraryLoadSectors(LibraryState& state, const std::string& libraryPath);
[[nodiscard]] OSStatusCode LibrarySelectSector(LibraryState& state, int32_t index);
[[nodiscard]] OSStatusCode LibrarySelectGroup(LibraryState& state, int32_t index);
[[nodiscard]] OSStatusCode LibraryReadSymbols(LibraryState& state, int32_t fd);
[[nodiscard]] OSStatusCode LibraryLoadFile(LibraryState& state, const std::string& libraryPath);
void LibraryReleaseSectors(LibraryState& state);
void LibraryReleaseGroups(LibraryState& state);
// At the first event: the remembered library, else the default one (LibraryOpenDefault); its indexes loaded into
// libraryState. 0, or the failure of loading the default library.
OSStatusCode LibraryOpenAtStart();
// The default library: the user's copy (made from the shipped library on the first start), else the shipped one,
// else an old library file beside the program, converted; the one loaded is remembered. 0, or the last failure.
OSStatusCode LibraryOpenDefault();

// ---- Names and paths
ShortString LibraryGetEntryPrefix(const PStringTable* table, int32_t index, int32_t n);
inline constexpr auto& LibraryEntryCode = LibraryGetEntryPrefix;
ShortString LibrarySectorPrefix(LibraryState& state, int32_t index);
char LibraryGroupLetter(const LibraryState& state, int32_t index);
int32_t LibrarySectorName(const PStringTable* table, int32_t index, ShortString& out, bool strip);
int32_t LibraryGroupName(const PStringTable* table, int32_t index, ShortString& out, bool strip);
int32_t LibraryFindSector(const LibraryState& state, uint32_t id);
// Paths end with "/"; each is empty when there is no library or an entry would leave the library folder.
std::string LibrarySectorPath(LibraryState& state, int32_t index);
std::string LibraryGroupPath(LibraryState& state);
std::string LibrarySymbolPath(LibraryState& state, uint32_t id);
std::string LibrarySymbolFilePath(uint32_t id);
std::string LibraryOldSymbolPath(OldSymbolId oldId);
void LibraryTouch();

// ---- Symbol list
uint32_t LibraryMakeSymbolId(LibraryState& state, uint32_t number);
uint32_t LibraryCurrentSymbol(const LibraryState& state);
uint32_t LibraryNewSymbolId(LibraryState& state);
void LibraryAddSymbolId(LibraryState& state, uint32_t id);
void LibraryRemoveCurrentSymbol(LibraryState& state);
void LibrarySelectSymbolId(LibraryState& state, uint32_t id);
// Rewrites the current group's index; 0, or -1 when it could not be written (the former index stays).
[[nodiscard]] OSStatusCode LibraryWriteSymbols(LibraryState& state);
int32_t LibraryCountGroupSymbols(const std::string& sectorPath, int32_t group);
int32_t LibraryCountSectorSymbols(LibraryState& state);

// ---- Sector and group tables
void LibraryWriteNames(std::string& text, const PStringTable* table);
[[nodiscard]] OSStatusCode LibraryWriteSectors(LibraryState& state);
[[nodiscard]] OSStatusCode LibraryWriteGroups(LibraryState& state);
// Each rewrites the library's index; when that fails the table is put back as it was and -1 returned.
[[nodiscard]] OSStatusCode LibraryAddSector(LibraryState& state, const ShortString& entry);
[[nodiscard]] OSStatusCode LibraryRemoveSector(LibraryState& state);

// Appends one item per sector entry (translated, with its prefix); the first nine get Command-Option-1 to 9.
void LibrarySectorMenu(LibraryState& state, Menu* menu);
// Appends one item per group entry (translated, with its letter).
void LibraryGroupMenu(LibraryState& state, Menu* menu);

// Writes an index file ("_index.txt" in the folder) under a temporary name and renames it into place; 0 or -1.
[[nodiscard]] OSStatusCode LibraryWriteIndexFile(const std::string& folder, const std::string& text);
