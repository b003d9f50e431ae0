// Projects of the older program generation: one binary project file (version 'v001': a directory block and
// big-endian chunks of page, designation, symbol, pin, contact and terminal records and text tables) beside one old
// page file per page, read into host order and converted into a project package beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/short_string.h"
#include "core/status.h"

// The tables of an old project, each {u32 count, u32 element size} and its records in host order, then (for the
// text tables) the short-string runs as they stood; none when the chunk was absent.
enum OldProjectTable {
    kOldPages,
    kOldAnl,
    kOldOrt,
    kOldSym,
    kOldKen,
    kOldAns,
    kOldQue,
    kOldKle,
    kOldTyp,
    kOldTit,
    kOldBez,
    kOldDev,
    kOldExt,
    kOldTableCount
};

// Renumbering settings of terminals or cables as the project record keeps them: the reserve word (reserve sign in the
// low byte, numbering mode in the high byte: 1 renumbers only labels that are plain numbers), the number last typed,
// which new terminals take, and the first number of a renumbering.
struct OldNumbering {
    uint16_t option, last, start;
    bool operator==(const OldNumbering&) const = default;
};
struct OldProjectNumbering {
    OldNumbering terminals, cables;
};

struct OldProjectRecord {
    uint32_t create, modify; // seconds since 1904
    uint32_t option;
    uint32_t hide; // hidden-fields word, old meaning of the bits
    uint16_t kenFormat, norm;
    uint16_t logo;             // company-logo symbol, old 16-bit identifier
    uint32_t bmk;              // designation display flags from the old format code
    uint16_t nkle[4], nkab[4]; // terminal and cable numbering as the old file gives them, 0 where absent
    DataBuffer* tables[kOldTableCount];
};
// Releases every table of a record read from an old project file.
void ProImportRelease(OldProjectRecord& r);

// The numbering settings of an old 'nkle' or 'nkab' sub-chunk. Its four words are the reserve sign, the numbering
// mode, the number last typed and the first number of a renumbering; the project record folds the sign and the mode
// into its one reserve word. A sign the renumbering dialog cannot show (a control or non-ASCII character) is left
// out, so that the dialog offers its own; any mode other than 0 renumbers only plain numbers.
OldNumbering ProOldNumbering(const uint16_t words[4]);
OldProjectNumbering ProOldProjectNumbering(const OldProjectRecord& r);
// Gives the open project the converted numbering settings.
void ProSetNumbering(const OldProjectNumbering& numbering);

// Completes a record after reading: a tagged main reference gives its kind to its designation (a tag index of 4000 or
// more clears the reference), the article types' use counts are counted again from the references, and a missing
// plant or location table is told to the diagnostic sink. Every reader of older projects runs it last.
void OldProjectFinish(OldProjectRecord& r);
// The completion of a record read from an old project file (OldProjectFinish).
void ProImportFixups(OldProjectRecord& r);

// The record (1-based) whose texts a symbol reference of the old tables uses: tagged references and their devices,
// contacts through a contactor to its main reference, a reference without a link itself.
uint32_t ProConvertMainRef(const OldProjectRecord& r, uint32_t record);

// Looks up a library symbol by its old 16-bit identifier for the conversion: its kind and the name its drawing
// carries; false when it cannot be loaded. Installed by the shell before a conversion; without it, kinds stay as the
// old file has them and no symbol names are written.
using OldSymbolLookup = bool (*)(uint32_t oldId, uint32_t& kind, ShortString& name);
void ProConvertSetSymbolLookup(OldSymbolLookup lookup);

// Reads an old project file from its bytes: 0; 16 when it is no 'v001' file; 32 when the directory, a chunk or a
// table count does not fit the data.
[[nodiscard]] OSStatusCode ProImportChunks(const uint8_t* image, size_t size, OldProjectRecord& r);
// The same from a file: 34 when it cannot be opened.
[[nodiscard]] OSStatusCode ProImportFile(const std::string& path, OldProjectRecord& r);

// The old project file a page file belongs to: Motor_003.vrp gives Motor.vrm in the same folder; empty when the name
// gives none.
std::string ProOldProjectOfPage(const std::string& pagePath);
// The project name N of an old project file (its name without an extension of three letters beginning with "vr").
std::string ProOldProjectName(const std::string& projectPath);
// Whether the old project's files carry extensions (Motor.vrm, Motor_001.vrp): the opened file's name has one. The
// conversion reads and moves the page files under names of that form.
bool ProjectNoteOldExtensions(const std::string& projectPath);

// Whether the package N.vrf or the backup folder *N of the old project exists already (then it is not converted).
bool ProOldConversionBlocked(const std::string& projectPath);

// Writes the project index of today's format from the old tables to an open descriptor: 0, or below 0.
[[nodiscard]] OSStatusCode ProConvertWriteIndex(int32_t fd, const OldProjectRecord& r);
// Writes the project index from the old tables as "main.vrm" of the package folder: 0; 38 when the file cannot be
// created; otherwise the writer's failure, and no file is left behind.
[[nodiscard]] OSStatusCode OldProjectWriteIndex(const std::string& package, const OldProjectRecord& r);

// Converts an old project into the package N.vrf beside it, its pages included, and moves the old files into the
// folder "*N" beside it. Nothing is written into or removed from a folder that was there before: when N.vrf or *N
// exists, kStatusPackageExists and nothing changes. Objects of the pages left out because their data did not fit are
// added to ImportErrorCount. 0 with `package` set; 34 or 32 when the old file cannot be read; 38 when the
// package or one of its files cannot be made or an old page file cannot be opened; 17 when pictures of an outdated
// kind were left out (the package is kept); on a failure other than 17 the new package is removed again. The project
// index has no place for the renumbering settings: when `numbering` is given, it receives them for the caller to give
// the opened project.
[[nodiscard]] OSStatusCode ProConvertFile(const std::string& projectPath, std::string& package,
                                          OldProjectNumbering* numbering = nullptr);

// The conversion of an old project file under a progress window without steps ("Convert Schematic …"): -1 when the
// file is no 'v001' file; else ImportErrorCount starts at 0 and ProConvertFile runs. With Option held, the
// field-code conversion is switched over first (for this and every later conversion until the program quits). The
// caller installs the library lookup (ProConvertSetSymbolLookup) and tells a failure.
[[nodiscard]] OSStatusCode ProConvertOld(const std::string& projectPath, std::string& package,
                                         OldProjectNumbering* numbering = nullptr);
// Opening the old project file itself: ProConvertOld on it.
[[nodiscard]] OSStatusCode ProOpenOldProject(const std::string& projectPath, std::string& package,
                                             OldProjectNumbering* numbering = nullptr);
[[nodiscard]] inline OSStatusCode ProjectConvertOld(const std::string& projectPath, std::string& package,
                                                    OldProjectNumbering* numbering = nullptr) {
    return ProOpenOldProject(projectPath, package, numbering);
}
// Opening one of its old page files converts the whole project: ProConvertOld on the project file the page's name
// gives (ProOldProjectOfPage); -1 when the name gives none.
[[nodiscard]] OSStatusCode ProOpenOldPage(const std::string& pagePath, std::string& package,
                                          OldProjectNumbering* numbering = nullptr);
[[nodiscard]] inline OSStatusCode PageConvertOld(const std::string& pagePath, std::string& package,
                                                 OldProjectNumbering* numbering = nullptr) {
    return ProOpenOldPage(pagePath, package, numbering);
}

// The package or the backup folder of the conversion exists already.
constexpr OSStatusCode kStatusPackageExists = -48;
