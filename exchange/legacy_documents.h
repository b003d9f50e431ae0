// Documents of the previous program generation: one big-endian document file of project tables and one page file
// per page beside it. The document is read into the reading record of older projects, its symbol kinds are brought to
// today's codes and checked against the symbol library, and the whole is written as a project package beside the
// document: the index file from the tables, then every page converted into a page file of the package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/status.h"
#include "fileformats/old_projects.h"

// The question asked when symbol kinds of the document differ from the library: true to convert all the same. None
// (the default) converts without asking; the shell installs the alert.
using LegacyConfirmFn = bool (*)(int32_t mismatches, int32_t checked);
void LegacySetConfirm(LegacyConfirmFn confirm);

// Reads a document file image into the record (zeroed by the caller): 0; 32 when the header or a table reaches past
// the data; 128 when the user declined to convert after the symbol-library check. The tables are left in the host
// layouts the old-project index writer reads.
[[nodiscard]] OSStatusCode LegacyParseDocument(OldProjectRecord& r, const uint8_t* image, size_t size);
// Converts the legacy symbol kinds of the record's symbol table and counts those that differ from their library
// symbol's kind; the number of differences.
int32_t LegacyCheckSymbolKinds(OldProjectRecord& r);
// A legacy symbol kind (v) with the function and index word of its device tag (t) as today's symbol kind.
uint32_t LegacySymbolKind(uint32_t v, uint32_t t);

// The page file name of a page number from a template (the document's name, a separator and blank, blank, "0"): the
// number's digits are written from the end over blanks and zeros.
// The document file read and parsed into the record; kStatusCannotOpen when it cannot be read.
OSStatusCode LegacyReadDocument(const std::string& documentPath, OldProjectRecord& r);
// The package folder "<name>.vrf" made in the folder, marked as a package; "" when it cannot be made.
std::string LegacyMakePackage(const std::string& folder, const std::string& name);
std::string LegacyPageName(const std::string& templ, int32_t number);
// The page file of page `number` of the document at `documentPath`: "Name:  7" beside the document, or "  7" in a
// folder called like the document; empty when neither exists.
std::string LegacyFindPage(const std::string& documentPath, int32_t number);
// The document file a page file belongs to (its name without the last four characters, when the fourth from the end
// is a separator); empty when the name gives none.
std::string LegacyDocumentOfPage(const std::string& pagePath);
// Whether a file's name has the form of a legacy page file ("Name:  7").
bool LegacyIsPageName(const std::string& path);
// Whether the file has the shape of a legacy document: a header whose twelve table sizes add up to the file's size.
bool LegacyIsDocument(const std::string& path);

// Converts page `number` of the document: its page file is found beside the document (LegacyFindPage), read into a
// new page record and written as that page of the package (a folder path ending in "/"). 0; -1 when the page file is
// missing or no record can be made; otherwise the reader's or the writer's failure.
[[nodiscard]] OSStatusCode LegacyConvertPage(const std::string& documentPath, const std::string& package,
                                             int32_t number);
// Converts the pages of a document's page table (its 32-byte records) in order, under the progress window titled
// "Convert Schematic …", which is closed whatever the outcome; the first failure stops the loop and is the result.
[[nodiscard]] OSStatusCode LegacyConvertPages(const std::string& documentPath, const std::string& package,
                                              const DataBuffer* pages);
// Converts the document into the package Name.vrf beside it: 0 with `package` set (ending in "/"); 34 when the
// document cannot be read; 32 when it is damaged; 128 when the user declined; 38 when the package or one of its files
// cannot be made; -1 when a page file is missing or cannot be read; 17 when a page holds a picture that cannot be
// converted. On every failure the package made here is removed again. The package goes into the folder that holds
// the document, where the user chose it, rather than one level up, which the user never chose and may not be allowed
// to write into; a folder of that name that exists already is the user's own: it is neither written into nor
// removed, and the result is kStatusPackageExists with nothing changed.
[[nodiscard]] OSStatusCode LegacyImportToPackage(const std::string& documentPath, std::string& package);
