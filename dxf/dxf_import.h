// DXF import frame: the entries that read an ASCII DXF file into a page's drawing record, the section loop, the
// HEADER with the choice of scale and placement, the TABLES, BLOCKS, ENTITIES and OBJECTS sections, and the
// clean-up of the page afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/short_string.h"
#include "core/status.h"
#include "dxf/dxf_import_context.h"

// The options dialog shown when the header gives no known sheet: 1 to go on with the context's options (which it
// may change), 0 to cancel. Without one installed the import goes on with the options it was given.
using DXFImportDialogHook = int32_t (*)(DXFImportContext& c);
void DXFSetImportDialog(DXFImportDialogHook hook);

// Inserts a DXF file as a new page or into an existing one; dxfOptions is merged in and takes the dialog bits
// back. 34 when the file cannot be opened, else the import's status (0, 128, or a failure).
[[nodiscard]] OSStatusCode DXFImportURL(const std::string& url, GraphicRecord* page, uint32_t options);
// A DXF file read into a page document's new drawing record: the same reading.
inline constexpr auto& DXFReadURL = DXFImportURL;
// File > Import into the front page.
[[nodiscard]] OSStatusCode DXFImportFile(const std::string& url, GraphicRecord* page);
// One numbered file of a folder (a new project from a folder of DXF files); options are the run's word.
[[nodiscard]] OSStatusCode DXFImportFolderFile(const std::string& folder, const ShortString& name, GraphicRecord* page,
                                               uint32_t& options);
// Writes an imported page as its page file in the project package and sets its file number.
[[nodiscard]] OSStatusCode DXFSavePage(const std::string& folder, GraphicRecord* page, int32_t number);

// One import on an open descriptor. The keys are those held (Shift keeps objects outside the sheet, Control fits
// to the whole sheet); counts, when given, receives what was read per entity kind.
[[nodiscard]] OSStatusCode DXFImportDescriptor(int32_t fd, GraphicRecord* page, uint32_t& options,
                                               const std::string& url, uint32_t modifiers,
                                               std::vector<DXFEntityCount>* counts = nullptr);

// The pieces of the frame, for the header reader and the tests.
int32_t DXFReadSections(DXFImportContext& c);
int32_t DXFReadHeader(DXFImportContext& c);
int32_t DXFTryOwnSheet(DXFImportContext& c);
int32_t DXFChooseScale(DXFImportContext& c);
int32_t DXFPrescan(DXFImportContext& c);
bool DXFExtentsValid(double minX, double minY, double maxX, double maxY);
double DXFUnitScale(double& w, double& h, int32_t units);
void DXFFitRect(DXFImportContext& c, double w, double h, const FloatRect& rect);
// Deletes the selected objects that lie outside the sheet (a group or symbol whose head lies outside goes whole)
// and dissolves selected symbols that hold a 'feld' object or have no member with an extent.
void DXFRemoveOutside(GraphicRecord* page);
// Gives every selected symbol the kind word of its element, extended by its designation field, passes it on to its
// label fields, numbers its connection fields from 0 and clears their references.
void DXFRepairSymbols(GraphicRecord* page);
// The kind word of a symbol element with the designation fields among the entries from..end: 0x1000 added, and
// a word without a sub-kind takes the field's kind word.
int32_t DXFKindFromKenField(GraphicRecord* page, int32_t from, int32_t end, uint32_t word);
int32_t DXFParseNumbers(const ShortString& text, double* values, int32_t max);
ShortString DXFNameField(const ShortString& name, int32_t n);
int32_t DXFNameFieldNumber(const ShortString& name, int32_t n);
