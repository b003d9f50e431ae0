// The shared project record of the single-page editions: one `pro` made at start-up serves every open page
// document. In the middle edition each document adds its page record, its page-map entry and its symbols'
// references when it opens and takes them out again when it closes, so that the device, parts and connection lists
// cover every open page. In the smallest edition a document only marks its page number in the byte page map.
//
// The page map itself (PgeMapSet, PgeMapRelease, PgeMapClear, PgeMapRebuild, PgeMapFindFree, PgeMapNextFree,
// PgeCheckNumber) lives with the page table in core/.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/window_layer.h"

struct Win;

// The status of a registration whose page record could not be appended; the caller releases the drawing record.
constexpr int32_t kStatusPageNotRegistered = 41;

// Start-up: zeroes `pro`, fills it from the preferences with the largest page number fixed at 999, makes the tables
// of the current edition (the smallest edition: only the symbol references) and clears the page map. 0.
int32_t ProReset();
// Shut-down: releases the tables, the print settings and the extensions, zeroes `pro` and clears the page map. 0.
int32_t ProRelease();

// Middle edition. An opened page document's page and contents added to `pro`: its page record, its objects'
// references, the designations of every open page applied again and its number mapped (the newest page wins a
// number two documents carry). 0, or kStatusPageNotRegistered when no page record could be made.
int32_t PgeRegisterView(GraphicRecord* g);
// A page imported from a PDF file: its page record, which keeps the drawing record loaded (the document's window owns
// it), and its number mapped. The page record's index, or 0 when none could be made.
uint32_t PDFRegisterPage(GraphicRecord* g);
// A new, empty page document's page record with the page format, its number mapped. 0 or kStatusPageNotRegistered.
int32_t PgeRegisterNewView(GraphicRecord* g, uint16_t pageFormat);
// A closing page document's references unlinked and removed, its page record removed (the page indexes that
// drawing records, references and the page map hold above it move down by one) and its map entry released: a page
// of another open document that carries the same number keeps, or takes over, the entry. The drawing record is
// neither disposed nor detached from its window. 0.
int32_t PgeUnregisterView(GraphicRecord* g);
// The references of one placed symbol group (its 'symb' or 'work' block and its label fields) made and its
// designation fields applied to the device tags. 0.
int32_t PgeRegisterSymbolGroup(GraphicRecord* g, ObjectEntry* entry);
// The same for a symbol group read from a drawing file into a page: its wire numbers keep the labels the file shows.
int32_t PgeRegisterImportedSymbolGroup(GraphicRecord* g, ObjectEntry* entry);
// The page fields (codes 32 to 47) of one field object applied to the drawing record and its page record: the page
// number (32), the page texts 4 to 7 (36 to 39), the page's "=" plant (42) and "+" location (43). 0.
int32_t PgeApplyPageFields(GraphicRecord* g, ObjectEntry* entry);
// Walks the page's objects: symbol groups, list tables, page fields and logos registered; then the page's links. 0.
int32_t PgeRegisterObjects(GraphicRecord* g);
// The designation fields of every open page applied again to the device tags, so that contacts and other
// references without their own tag find a device that a page opened later carries. 0.
int32_t PgeApplyDesignationsAll();
// Special > Enter references: the front page's designations applied again, its links rebuilt, every page relinked
// and the lists refreshed. Nothing unless the window is a schematic window with a registered page. 0.
int32_t DocEnterReferences(Win* window);

// Smallest edition: an opened page document's print settings reset from its page format, the label fields of its
// symbols refreshed and its page number marked in the byte map. Cannot fail. 0.
int32_t DocRegisterView(GraphicRecord* g);
// Smallest edition: the counterpart on close: the page number's mark released. 0.
int32_t DocUnregisterView(GraphicRecord* g);
