// Clipping files ('xClp' 'v100'): a selection of objects in the page file's syntax, with a PDF preview, the
// selection's frame, and each object's extension written right after it. The writer and the reader; placing what
// was read belongs to the caller.
#pragma once

#include <string>

#include "core/geometry_types.h"
#include "core/status.h"
#include "fileformats/key_lines.h"

struct GraphicRecord;

// Writes the selected objects of the record's editable layers (a group whole with its members) to the file, through
// a temporary name that replaces the file only when all was written. 0; 38 when the file cannot be created; -1 when
// the header or a section could not be written.
[[nodiscard]] OSStatusCode ClipWriteFile(const std::string& url, GraphicRecord* g);
[[nodiscard]] OSStatusCode ClipWrite(KeyWriter& w, GraphicRecord* g);

// Reads the file's objects into the record, selected (everything else is deselected first), and gives the frame
// they were written with. 0; 34 when the file cannot be opened or is not of version 'v100'; 32 when it cannot be
// loaded or ends before "EOF". A damaged file adds nothing: the objects read up to the damage are taken out again.
[[nodiscard]] OSStatusCode ClipReadFile(const std::string& url, GraphicRecord* g, FloatRect& frame);
// The same for the file's body (everything after its 256-byte header) in memory.
[[nodiscard]] OSStatusCode ClipReadImage(const uint8_t* image, int32_t size, GraphicRecord* g, FloatRect& frame);
