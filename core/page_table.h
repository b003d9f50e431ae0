// Page table of the open project (pgeData with 8 texts per page) and the page map from page number to record.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/short_string.h"

struct GraphicRecord;

// Page state bits.
constexpr uint16_t kPageInIndex = 0x80; // attribute shown in the page index
constexpr uint16_t kPageUsed = 0x100;   // the page is in use
constexpr uint16_t kPageKeep = 0x200;   // keep the loaded drawing record
constexpr uint16_t kPageKeepSymbol = 0x400;
constexpr uint16_t kPageModified = 0x800;
constexpr uint16_t kPageMarked = 0x1000;  // marked in the page index
constexpr uint16_t kPageShown = 0x2000;   // the page shown in the schematic window
constexpr uint16_t kPageDeleted = 0x8000; // deleted; the record goes when the project is saved

constexpr int kPageMapSlots = 10000;
// The single-page editions number their pages 1 to 999: their page map has 1,000 entries (words in the middle
// edition, bytes in the smallest, where an entry only says that an open document carries the number).
constexpr int kPageMapSlotsSmall = 1000;
constexpr uint32_t kPageNumberLimitSmall = 999;
constexpr int kPageTextMax = 250;

// One page, 36 bytes. The drawing record and the preview document are handles into this module's registry
// (0 none); they are never written out.
struct PageRecord {
    uint16_t state;   // kPage* bits
    int16_t format;   // pageFormat: paper code in the low 3 bits (0 A4 .. 4 A0, 7 custom)
    int16_t number;   // page number 1..pages; 0 none
    int16_t file;     // number of the page file in the package
    uint32_t create;  // PackedDate
    uint32_t modify;  // PackedDate
    uint32_t anlRef;  // "=" name
    uint32_t ortRef;  // "+" name
    uint32_t context; // loaded drawing record (handle), 0 none
    uint32_t preview; // cached preview PDF document (handle), 0 none
    uint32_t offset;  // byte offset of the 8 texts
};
static_assert(sizeof(PageRecord) == 36);

// The page-range record of the export: the first and last page numbers chosen and the highest page number in use.
struct PageRangeRecord {
    int32_t first;
    int32_t last;
    int32_t highest;
};

// Page map. The fullest edition maps page numbers 0 to 9999 to page records; the middle edition 1 to 999, where a
// number carried by two pages maps to the newest of them. In the smallest edition the map holds bytes: an entry is
// non-zero while an open document carries the number (it counts the documents, up to 255, so that closing one of two
// documents with one number leaves the number marked; a count that reached 255 stays until PgeMapRebuild).
// PgeMapSet(number, index) takes the index in the smallest edition as the one-argument form does.
void PgeMapSet(uint32_t number, uint32_t index);
// Smallest edition: marks a number in 1..999 and counts it; other numbers and other editions: nothing.
void PgeMapSet(uint32_t number);
// Smallest edition: takes one mark of a number in 1..999 away. Middle and fullest editions: clears the number's
// entry. The mapped-page count goes down when a mark or entry was there.
void PgeMapRelease(uint32_t number);
void PgeMapClear();
// The fullest edition maps the number of every page record (the lowest record wins a shared number); the middle
// edition every number in 1..999 (the newest record wins); the smallest edition marks the page number of the drawing
// record of every schematic window.
void PgeMapRebuild();
// The entry of a number: the page record (fullest and middle editions) or the mark count (smallest); 0 none.
uint32_t PgeMapGet(uint32_t number);
// The lowest page number from 1 upward whose entry is empty, up to the largest page number of `pro` (at most 999 in
// the single-page editions); 0 when every number is taken, which the caller reports instead of using.
int32_t PgeMapFindFree();
// Middle edition: the page record `index` was removed from the table (the records above it moved down by one). The
// entry of its number, when it held the record, passes to the newest other page record with that number or is
// cleared; the mapped-page count goes down by one; every entry above the removed record moves down by one.
void PgeMapDropRecord(uint32_t number, uint32_t index);

// Table and records.
uint32_t PgeCount();
uint32_t PgeAdd(const PageRecord& record);
uint32_t PgeAddForView(GraphicRecord* drawing, uint16_t flags);
// Removes the record from the table: later records move down one place, and the page indexes of loaded drawing
// records and of symbol references follow. Page actions delete a page with PgeDelete (lists/reference_sync.h).
void PgeRemoveRecord(uint32_t i);
void PgeDropUnnumbered();
void PgeDispose();
void PgeGrow(uint32_t n);
void PgePut(uint32_t i, const PageRecord& record);
bool PgeGet(uint32_t i, PageRecord& out);
uint32_t PgeAppendTextRecord();
// Appends a text record that holds a page's texts (one for each text of a record, each at most kPageTextMax bytes,
// empty for none) in one step, as appending an empty record and setting each text would leave it; its offset.
uint32_t PgeAppendTextRecord(std::span<const std::string_view> texts);
void PgeGetTextAt(uint32_t offset, int n, ShortString& out);
inline constexpr auto& PgeTextTableGet = PgeGetTextAt;
void PgeSetTextAt(uint32_t offset, int n, const ShortString& text);
void PgeClearTexts(uint32_t offset);
// A page's texts removed (PgeClearTexts on the texts the record names).
inline void PgeRemoveTexts(uint32_t offset) {
    PgeClearTexts(offset);
}
void PgeGetText(ShortString& out, uint32_t i, int n);
void PgeSetText(const ShortString& text, uint32_t i, int n);
void PgeShiftTextOffsets(uint32_t offset, int32_t change);
uint16_t PgeGetFlags(uint32_t i);
void PgeSetFlags(uint32_t i, uint16_t mask);
void PgeClearFlags(uint32_t i, uint16_t mask);
int16_t PgeGetFormat(uint32_t i);
int16_t PgeGetNumber(uint32_t i);
int16_t PgeGetFileNumber(uint32_t i);
void PgeSetFileNumber(uint32_t i, int16_t file);
uint32_t PgeGetCreate(uint32_t i);
void PgeSetCreate(uint32_t i, uint32_t date);
uint32_t PgeGetModify(uint32_t i);
void PgeSetModify(uint32_t i, uint32_t date);
uint32_t PgeGetAnl(uint32_t i);
uint32_t PgeGetOrt(uint32_t i);
uint32_t PgeSetAnl(uint32_t i, uint32_t index);
uint32_t PgeSetOrt(uint32_t i, uint32_t index);
GraphicRecord* PgeGetView(uint32_t i);
void PgeSetView(uint32_t i, GraphicRecord* drawing);
// The preview is a handle that its maker registered (core/handle_registry.h) with the function that releases it.
uint32_t PgeGetPreview(uint32_t i);
inline constexpr auto& PgeGetPDF = PgeGetPreview;
uint32_t PgeSetPreview(uint32_t i, uint32_t document);
inline constexpr auto& PgeSetPDF = PgeSetPreview;
void PgeDisposeView(uint32_t i);
// Disposes the page's drawing record unless the page is kept, modified or shown; unused indexes are ignored.
void PgeDisposeViewIfIdle(uint32_t i);
inline constexpr auto& PgeReleaseView = PgeDisposeViewIfIdle;
void PgeReleasePreview(uint32_t i);
void PgeGetNumberText(ShortString& out, uint32_t i);
void PgeGetFormatText(ShortString& out, uint32_t i);
void PgeGetAnlText(ShortString& out, uint32_t i, uint32_t flags);
void PgeGetOrtText(ShortString& out, uint32_t i, uint32_t flags);
void PgeNumberToText(ShortString& out, int32_t number);
void PgeGetCreateText(ShortString& out, uint32_t i, int dateFormat);
void PgeGetModifyText(ShortString& out, uint32_t i, int dateFormat);

// Queries by page number.
uint32_t PgeCountNumbered();
uint32_t PgeLowestNumber();
uint32_t PgeHighestNumber();
uint32_t PgePrevNumber(uint32_t i);
uint32_t PgeNextNumber(uint32_t i);
uint32_t PgeFindFirst();
uint32_t PgeFindLast();
uint32_t PgeFindPrev(uint32_t i);
uint32_t PgeFindNext(uint32_t i);
uint32_t PgeFindShown();
void PgeClearMarks();
inline constexpr auto& PgeUnmarkAll = PgeClearMarks;
uint32_t PgeCountMarked();
// Record index of the nearest used page number below `number`, looked up in the page map.
uint32_t PgeNearestBelow(uint32_t number);
