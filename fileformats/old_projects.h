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
    kOldPages, kOldAnl, kOldOrt, kOldSym, kOldKen, kOldAns, kOldQue, kOldKle,
    kOldTyp, kOldTit, kOldBez, kOldDev, kOldExt, kOldTableCount
};

struct OldProjectRecord {
    uint32_t create, modify; // seconds since 1904
    uint32_t option;
    uint32_t hide;           // hidden-fields word, old meaning of the bits
    uint16_t kenFormat, norm;
    uint16_t logo;           // company-logo symbol, old 16-bit identifier
    DataBuffer* tables[kOldTableCount];
};
void ProImportRelease(OldProjectRecord& r);

// Reads an old project file from its bytes: 0; 16 when it is no 'v001' file; 32 when the directory, a chunk or a
// table count does not fit the data.
[[nodiscard]] OSStatusCode ProImportImage(const uint8_t* image, size_t size, OldProjectRecord& r);
// The same from a file: 34 when it cannot be opened.
[[nodiscard]] OSStatusCode ProImportFile(const std::string& path, OldProjectRecord& r);

// The old project file a page file belongs to: Motor_003.vrp gives Motor.vrm in the same folder; empty when the name
// gives none.
std::string ProOldProjectOfPage(const std::string& pagePath);
// The project name N of an old project file (its name without an extension of three letters beginning with "vr").
std::string ProOldProjectName(const std::string& projectPath);

// Whether the package N.vrf or the backup folder *N of the old project exists already (then it is not converted).
bool ProOldConversionBlocked(const std::string& projectPath);

// Writes the project index of today's format from the old tables to an open descriptor: 0, or below 0.
[[nodiscard]] OSStatusCode ProConvertWriteIndex(int32_t fd, const OldProjectRecord& r);

// Converts an old project into the package N.vrf beside it, its pages included, and moves the old files into the
// folder "*N" beside it. Nothing is written into or removed from a folder that was there before: when N.vrf or *N
// exists, kStatusPackageExists and nothing changes. 0 with `package` set; 34 or 32 when the old file cannot be read; 38 when the
// package or one of its files cannot be made or an old page file cannot be opened; 17 when pictures of an outdated
// kind were left out (the package is kept); on a failure other than 17 the new package is removed again.
[[nodiscard]] OSStatusCode ProConvertOldProject(const std::string& projectPath, std::string& package);

// The package or the backup folder of the conversion exists already.
constexpr OSStatusCode kStatusPackageExists = -48;
