// A DXF file read into a page drawing record of its own: the editions whose pages are documents of their own open
// a DXF file as a new page document, where the fullest edition reads it into a page of the open project.
#pragma once

#include <cstdint>
#include <string>

#include "core/graphic_record.h"

// The largest page number a page of these editions may carry.
constexpr int32_t kDXFDocumentMaxPage = 999;

// Makes a page drawing record numbered pageNumber with no page format yet and reads the file into it with the
// interactive option bits (the stored options are merged in and keep the dialog's bits afterwards). None when the
// record cannot be made or the import fails: the failure has been told (a file that cannot be opened with the open
// message, one the reader rejects by the reader) and the record is released. Otherwise nothing is selected, the
// info fields are refreshed, and the page number may have been taken from a page-number field of the file.
GraphicRecord* DXFReadNewPage(const std::string& url, uint16_t pageNumber);

// The page number that a page-number field (a 'feld' object with field code 32) among the selected objects gives:
// the numeric value of its own text, taken when it lies in 1 to the largest page number. The last such field wins;
// the record keeps its number when none qualifies. Called by the reader's final step in the editions above.
void DXFPageNumberFromFields(GraphicRecord* g, int32_t largest);
