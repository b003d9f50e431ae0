// Library sectors: the skeleton of a new sector (its group index and 32 empty groups), removing a sector, choosing
// a free two-letter prefix, and copying a sector of another library into the open one.
#pragma once

#include <cstdint>
#include <string>

#include "core/pstring_table.h"
#include "core/short_string.h"
#include "core/status.h"
#include "library/library_folder.h"

// Folder paths end with "/". Each writer returns 0, or -1 when the index could not be written.
[[nodiscard]] OSStatusCode LibraryWriteEmptyGroup(const std::string& groupPath);
[[nodiscard]] OSStatusCode LibraryWriteDefaultGroups(const std::string& sectorPath);
[[nodiscard]] OSStatusCode LibraryMakeSectorFolders(const std::string& sectorPath);
// -1 when the prefix is not a name inside the library or its folder cannot be made (for instance it exists).
[[nodiscard]] OSStatusCode LibraryCreateSector(const std::string& libraryPath, const ShortString& prefix);

bool LibraryHasPrefix(const PStringTable* table, int32_t count, const ShortString& prefix);
// Makes the prefix free in the library by varying its second character (ET, E1 ... E9). The sector count, or 0 when
// no variant is free or the library lists no sectors.
int32_t LibraryFreePrefix(const std::string& libraryPath, ShortString& prefix);
// Copies every visible file below the source folder to the same place below the target folder (which must have
// the folders already); links are not followed. 0, or -1 at the first file that cannot be read or written.
[[nodiscard]] OSStatusCode FolderCopyFiles(const std::string& sourceFolder, const std::string& targetFolder);

// Copies sector `index` of the source library's sector table into the open library under a free prefix.
[[nodiscard]] OSStatusCode LibraryImportSector(LibraryState& state, const std::string& sourceLibrary,
                                               const PStringTable* sourceSectors, int32_t index);
// Lets `choose` pick a sector of the source library when it has two or more (the index, or -1 when cancelled),
// imports it and shows the import message on failure.
using LibrarySectorChooser = int32_t (*)(const PStringTable* sectors, int32_t count);
[[nodiscard]] OSStatusCode LibraryImportSectorFrom(LibraryState& state, const std::string& sourceLibrary,
                                                   LibrarySectorChooser choose);
