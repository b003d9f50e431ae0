// Page file: one drawing record as key/value text behind the file header (PREVIEW, HEADER, LAYERS, EXTENSION,
// OBJECTS, EOF), its writer and its reader. Page files in a package are named "0000.vrd" by page number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/data_buffer.h"
#include "core/status.h"
#include "fileformats/key_lines.h"
#include "fileformats/project_index.h"

struct GraphicRecord;
struct ObjectEntry;

constexpr int32_t kPageFileRelease = 2;

// The one-page PDF of a page for its PREVIEW block, or none (then the file carries the empty-preview marker). The
// page's own PDF by default; none puts the default back.
using PagePreviewMaker = DataBuffer* (*)(GraphicRecord* g);
void DocSetPreviewMaker(PagePreviewMaker maker);

// The page file name of a page number: "0007.vrd".
ShortString PageFileName(int32_t number);

// Writing. Every entry point writes to a temporary name in the same folder and renames it into place only when
// the whole file was written; a failure leaves the file that was there before. No drawing is a write error (41).
[[nodiscard]] OSStatusCode DocWriteFile(const std::string& url, GraphicRecord* g);               // 0, 35, 33, 41
[[nodiscard]] OSStatusCode DocWritePage(const std::string& folder, GraphicRecord* g, int32_t n); // 0, 38, 33, 41
[[nodiscard]] OSStatusCode DocWriteOpenFile(int32_t fd, GraphicRecord* g);                       // 0, 33, 41
// A page an import made, saved into the package being built: written as page file n (as DocWritePage); then the
// page record that owns the drawing, when it has one, takes n as its file number. A failure is logged and returned,
// and the record keeps the file number it had.
[[nodiscard]] OSStatusCode DocSaveImportedPage(const std::string& folder, GraphicRecord* g, int32_t n); // 0, 38, 33, 41
[[nodiscard]] OSStatusCode DocWrite(KeyWriter& w, GraphicRecord* g);
void DocWriteHeader(KeyWriter& w, GraphicRecord* g);
void DocWriteLayers(KeyWriter& w, GraphicRecord* g);
void DocWriteObjects(KeyWriter& w, GraphicRecord* g);
// The PREVIEW block of the page, or the empty-preview marker, straight to the file.
void DocWritePreview(KeyWriter& w, GraphicRecord* g);
void DocWriteObject(KeyWriter& w, GraphicRecord* g, const ObjectEntry& entry);

// Reading into an empty drawing record. 0; 34 when there is no such file or it is not of version 'v100'; 32 when it
// is there but cannot be read (no permission, not a regular file), cannot be loaded or its data end before "EOF"
// (what was read stays in the record).
[[nodiscard]] OSStatusCode DocReadFile(const std::string& url, GraphicRecord* g);
// A page file of version 'v100' read and finished, the version read from the file first: the same statuses, 34 for
// any other version.
[[nodiscard]] OSStatusCode DocReadURL(const std::string& url, GraphicRecord* g);
// The page file of that number in a package; a failure is shown as an alert (message group 5120).
[[nodiscard]] OSStatusCode DocReadPage(const std::string& folder, GraphicRecord* g, int32_t n);
// A page of the open project from its package; -1 (and nothing shown) when the project has no package yet.
[[nodiscard]] OSStatusCode DocReadProjectPage(GraphicRecord* g, int32_t n);
[[nodiscard]] OSStatusCode DocRead(int32_t fd, GraphicRecord* g);
[[nodiscard]] OSStatusCode DocReadImage(const uint8_t* image, int32_t size, GraphicRecord* g);
void DocReadFinish(GraphicRecord* g);
// Whether the read finished last was of this record and left nothing for DocRefreshPageObjects to change: every object
// a plain line, rectangle, oval or text laid out as stored, none marked by a wire trace, no text spaced tighter than
// single.
bool DocReadSettled(const GraphicRecord* g);
// Text of a file written before the first release (release 0 or below) from Mac OS Roman to UTF-8, in place.
void DocConvertOldText(int32_t release, ShortString& text);
// The designation display flags the page read last says its label texts were written with (its HEADER "bmk");
// false when it said nothing.
bool DocReadWrittenBmk(uint32_t& flags);
// For a record whose import word asks for it: the symbol of the group that starts at entry `head` takes the kind
// its library symbol stands for today (PLC cross points and PLC points of older pages), in its placed-symbol item and
// in its reference; a cross point found with its PLC point is linked to it.
void DocConvertSymbolKinds(GraphicRecord* g, int32_t head);
// One object after its "Obj" line, with status flags to add (the clipping reader adds Selected).
int32_t DocReadObjects(KeyReader& r, uint32_t addedFlags);

// The PDF bytes of a page file's PREVIEW block (reading only the start of the file), or none.
DataBuffer* DocReadPreview(int32_t fd);
DataBuffer* DocReadPagePreview(const std::string& folder, int32_t fileNumber);
