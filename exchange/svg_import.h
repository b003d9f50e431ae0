// SVG import: an SVG file read tag by tag into objects of one drawing record. Files written by this program (a root
// with "format") come back at one user unit per document unit with their sheet, fields, symbols and desk markers;
// any other file is scaled from its width, height and viewBox and centred on a sheet of its size.
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"
#include "core/status.h"
#include "exchange/svg_scan.h"
#include "exchange/svg_values.h"

struct GraphicRecord;

// The largest file the import reads; a larger one is refused before it is read.
constexpr int64_t kSVGMaxFileBytes = 64 * 1024 * 1024;
// Elements nested deeper than this (groups, texts, definitions, markers, re-read definitions) are passed over.
constexpr uint32_t kSVGMaxDepth = 64;
// Markers and reused definitions drawn inside one another: deeper ones are passed over (each level can multiply
// the work of the one above it).
constexpr uint32_t kSVGMaxRereads = 6;
// Elements one import reads at most, re-read ones included; the import ends there.
constexpr int64_t kSVGMaxElements = 400000;
// Objects one import adds to a page at most; the import ends there.
constexpr int32_t kSVGMaxObjects = 200000;

// What one import did, for the callers that report it.
struct SVGImportReport {
    uint32_t error = 0;   // the import error word at the end: 2 path overflow
    int32_t objects = 0;  // objects the import added
    int32_t skipped = 0;  // elements passed over because they were nested too deep
    bool stopped = false; // reading ended early: the root's size rule failed or the element limit was reached
};

// Imports the bytes into the drawing. Always 0: the content is never refused, only what cannot be used is passed.
OSStatusCode SVGImportData(GraphicRecord* g, const uint8_t* bytes, int32_t length, SVGImportReport* report = nullptr);
// Reads the file and imports it. kStatusCannotOpen when it cannot be read, is empty, larger than the limit or not SVG
// markup (its first element is not "svg").
[[nodiscard]] OSStatusCode SVGImportURL(const std::string& path, GraphicRecord* g, SVGImportReport* report = nullptr);
// File > Import into the front page: as SVGImportURL, then an import error is shown as a note and the info fields are
// refreshed; the File menu's import refreshes the page and its selection after every reader.
[[nodiscard]] OSStatusCode SVGImportIntoPage(const std::string& path, GraphicRecord* g);
// A new page record (page number 0, paper unset) filled from the file; none when it cannot be made or read.
GraphicRecord* SVGImportNewPage(const std::string& path);
// One numbered file of a folder into the record: 0, or kStatusCannotOpen when it cannot be read; points a path could
// not hold are told once the file is read.
[[nodiscard]] OSStatusCode SVGImportFolderPage(const std::string& folder, const ShortString& name, GraphicRecord* g);
// Writes an imported page as its page file in the project package and sets its file number.
[[nodiscard]] OSStatusCode SVGSavePageFile(const std::string& folder, GraphicRecord* g, int32_t n);
// The note an import error gives ("SVG Import Error" and the kind of overflow); nothing for 0.
void SVGReportError(uint32_t error);

// ---- The markup's code tables
uint16_t SVGFormatCode(std::string_view name);
uint32_t SVGFourChar(const ShortString& value);
uint16_t SVGFieldCode(uint32_t tag);

// ---- Element readers (each reads one element whose start tag has just been read; the source's position is
// behind that tag)
void SVGReadElement(SVGState& state, const SVGTag& tag);
void SVGReadChildren(SVGState& state, std::string_view closing);
// The view box's size mapped by the context's matrix: a page without a format gets a sheet of that size, and the
// drawing is centred on the sheet. -1 when the size is not finite.
int32_t SVGFitPage(SVGState& state, float boxW, float boxH);
int32_t SVGReadRoot(SVGState& state, const SVGTag& tag);
void SVGReadGroup(SVGState& state, const SVGTag& tag);
void SVGReadRect(SVGState& state, const SVGTag& tag);
void SVGReadEllipse(SVGState& state, const SVGTag& tag);
void SVGReadLine(SVGState& state, const SVGTag& tag);
void SVGReadPointList(SVGState& state, const SVGTag& tag, bool closed);
void SVGReadPath(SVGState& state, const SVGTag& tag);
void SVGMakeRect(SVGState& state, float x, float y, float w, float h, float radius);
void SVGMakeEllipse(SVGState& state, float cx, float cy, float rx, float ry);
int32_t SVGMakePointList(SVGState& state, FloatPoint* points, int32_t count, bool closed);
void SVGMakePath(SVGState& state, const FloatPoint* points, const uint8_t* kinds, int32_t count);
// The state's rotation folded into its matrix (matrix x rotate).
AffineMatrix SVGMatrixWithRotation(const SVGState& state);
// Applies the style-sheet rule whose selector is the name (element or class).
void SVGApplyStyleRule(SVGState& state, const ShortString& name);

// Texts
void SVGReadTextElement(SVGState& state, const SVGTag& tag);
void SVGReadTextArea(SVGState& state, const SVGTag& tag);
void SVGReadForeignObject(SVGState& state, const SVGTag& tag);

// Definitions
void SVGReadDefs(SVGState& state, const SVGTag& tag);
// The definitions up to "/defs", read in the context that holds the "defs" element.
void SVGWalkDefs(SVGState& state);
// A switch: only the first child whose conditions hold is read.
void SVGReadSwitch(SVGState& state, const SVGTag& tag);
// A gradient, pattern or marker read as a definition wherever it stands (a paint server or marker outside "defs"
// is a definition too); false for any other element.
bool SVGReadDefinition(SVGState& state, const SVGTag& tag);
void SVGReadEntities(SVGState& state, int32_t start, int32_t end);
// One ENTITY declaration: its name and the place of its value.
void SVGStoreEntity(SVGState& state, const SVGTag& tag);

// Symbols, use references, desk markers
void SVGReadUse(SVGState& state, const SVGTag& tag);
void SVGReadDesk(SVGState& state, const SVGTag& tag);
void SVGReadSymbolDef(SVGState& state, const SVGTag& tag, int32_t number, std::string_view closing);
int32_t SVGFindStream(GraphicRecord* g, const ShortString& name);

// Markers
void SVGPlaceMarkers(const SVGState& state, const FloatPoint* points, int32_t count);
void SVGPlacePathMidMarkers(const SVGState& state, const FloatPoint* points, const uint8_t* kinds, int32_t count);
void SVGPlaceStartEndMarkers(const SVGState& state, const FloatPoint* points, int32_t count);

// Element nesting of the running import (bounded by kSVGMaxDepth) and what was passed over for it.
extern uint32_t gSVGNesting;
extern uint32_t gSVGRereads;
extern int64_t gSVGElements;
extern int32_t gSVGSkipped;
// The page the running import reads into, a new one or one File > Import adds to (not a symbol's drawing); none
// otherwise.
extern GraphicRecord* gSVGTargetPage;

// Releases what an import's definition store still owns: the paths of patterns not carried into a page.
void SVGReleaseDefinitions(RecordArray* defs);
