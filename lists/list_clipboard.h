// Rows of a list as plain text: the clipboard text of copied rows (cells separated by tabs, each row ended by a
// carriage return) and the reading of such a table back into rows and cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/short_string.h"

struct ListWindowRecord;

// Replaces the clipboard's contents with the text; false when the clipboard cannot be had.
bool ListPasteboardPutData(const std::string& utf8);
// The clipboard's plain text with every line end (LF, CR LF or CR) as CR: its UTF-8 text, or else its UTF-16 text
// converted; false when it holds neither.
bool ListPasteboardCopyData(std::string& utf8);
// UTF-16 text as UTF-8: a byte-order mark chooses the byte order (little-endian without one) and is dropped, the text
// ends at a NUL character, a surrogate without its partner becomes U+FFFD and an odd last byte is dropped. Empty
// data gives empty text.
std::string ListTextFromUTF16(const std::vector<uint8_t>& data);

// The size of a pasted table: rows = the number of CR characters (1 when there is none), columns = 1 + the tabs
// before the first CR. False for empty text.
bool ListTextTableSize(const std::string& text, int32_t& rows, int32_t& columns);
// Cell (row, column), both from 0: `row` CRs are skipped, then `column` tabs (a CR does not stop that walk), then
// the characters from code 32 up to the next control character are taken (at most 255 bytes). Empty when the text
// is empty or the cell starts with a control character.
void ListTextTableCell(const std::string& text, ShortString& out, int32_t row, int32_t column);

// ---- Row buffer (the Undo of row edits) ----
// Releases the buffer; the count becomes 0.
void ListRowBufferClear(ListWindowRecord* r);
// Starts a new buffer in place of the old one: for a count of 1 or more an empty buffer with that count and the
// current selection; for less none. Returns the count.
int32_t ListRowBufferNew(ListWindowRecord* r, int32_t count);
// Whether the buffer holds an edit to undo.
bool ListRowBufferHolds(const ListWindowRecord* r);
