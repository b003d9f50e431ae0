// Exporting a list window as text: one line per output row of the exported columns, separated by tabs (txt) or
// commas (csv), in Mac OS Roman, Windows Latin 1, UTF-8 or UTF-8 with a byte-order mark, optionally after a line
// of column titles.
#pragma once

#include <cstdint>
#include <string>

#include "core/record_array.h"
#include "core/short_string.h"

struct ListWindowRecord;

// Export format codes: 4 x comma-separated + encoding (0 Mac OS Roman, 1 Windows Latin 1, 2 UTF-8, 3 UTF-8 with
// BOM). The encoding also decides the line end: CR, CR LF, LF, LF.
constexpr uint32_t kExportCommaSeparated = 4;
// The notice after an export whose encoding lacked some of the texts' characters: ^1 how many, ^2 the file.
constexpr int32_t kMessageExportReplaced = 580;

// A UTF-8 text in the format's encoding: Mac OS Roman for 0, Windows Latin 1 for 1, unchanged for 2 and 3. A
// character the encoding lacks (or a byte that is no UTF-8 character) becomes "?"; returns how many were replaced.
int32_t ListEncodeText(ShortString& text, uint32_t options);
// Makes a cell text a comma-separated field: a double quote becomes an apostrophe, a comma before a digit becomes a
// point (a decimal comma), any other comma makes the field quoted. The field without its separator.
std::string CsvPrepareField(const ShortString& text);

// Appends the line of column titles, the output rows, or one row to the buffer. Each returns the number of
// characters the format's encoding could not hold.
int32_t ListExportTitleLine(ListWindowRecord* r, TextOutputBuffer* buffer);
int32_t ListExportRows(ListWindowRecord* r, TextOutputBuffer* buffer);
int32_t ListExportRow(ListWindowRecord* r, TextOutputBuffer* buffer, int32_t record);

// Writes the export of the window in its format code to the file (a temporary file renamed into place). 0, 41 when
// no text buffer could be made, or -1 when the file could not be written. The number of replaced characters goes
// to replaced when given.
int32_t ListExportToURL(ListWindowRecord* r, const std::string& path, int32_t* replaced = nullptr);
// The export command behind the export form: the save panel with the list's name, then the file; a failure is
// told with the file's name, and so are characters the encoding could not hold. Cancelling the panel does nothing. 0, 128 when cancelled, or the failure.
int32_t ListExportJob(ListWindowRecord* r);
