// Modified marks of a drawing record, its page and the project, and the check of a new page number.
#pragma once

#include <cstdint>

struct GraphicRecord;

// modifyDate := today; the record's window gets its modified mark; a page view also marks its page and the project.
// Single-page editions: only the record's window gets its modified mark (no date, no page or project flag).
void GraphicMarkModified(GraphicRecord* g);
// Clears the modified mark of the record's window.
void GraphicClearModified(GraphicRecord* g);
// Page views: the schematic window redraws the page's thumbnail and the page's cached preview is made again.
// Single-page editions: nothing (there are no page previews).
void GraphicUpdatePreview(GraphicRecord* g);
// The project's modify date := today; the schematic window's modified mark and the project's flag are set.
// Single-page editions: only the front window's modified mark, when it is a schematic window.
void ProMarkModified();
// The schematic window's modified mark and the project's flag are cleared.
void ProMarkSaved();

// Message numbers of PgeCheckNumber.
constexpr int32_t kMessagePageNumberRange = 16642; // outside 1..the project's largest page number
constexpr int32_t kMessagePageNumberUsed = 16643;  // a page with that number exists
// 0 when a new page may take the number, else the message number that says why not.
int32_t PgeCheckNumber(int32_t number);
