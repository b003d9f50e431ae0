// List row map: the growable table of 32-bit words through which a list window shows a filtered or reordered
// subset of its kind's records. Word 0 is the entry count n, then n signed entries: the record index shown at that
// position, its negation while a filter hides it, 0 for an empty entry.
#pragma once

#include <cstdint>

struct DataBuffer;

// A map of n zero entries; none for n < 0 or when the memory cannot be had.
DataBuffer* ListRowMapCreate(int32_t n);
void ListRowMapDispose(DataBuffer* map);
int32_t ListRowMapCount(const DataBuffer* map);

// Entries by 1-based position; outside 1..n Set does nothing and Get answers 0.
void ListRowSet(DataBuffer* map, int32_t position, int32_t value);
int32_t ListRowGet(const DataBuffer* map, int32_t position);
// The position of the n-th entry that is >= 1; 0 for n < 1 and when there are fewer such entries.
int32_t ListRowMapPosition(const DataBuffer* map, int32_t n);
// Adds d to every entry >= v.
void ListRowMapShift(DataBuffer* map, int32_t v, int32_t d);
// Appends the value; the new count.
int32_t ListRowAppend(DataBuffer* map, int32_t value);
// For 1 <= position <= n: every entry >= v is raised by 1, then v goes in before the entry at the position; the
// position, 0 when out of range.
int32_t ListRowInsert(DataBuffer* map, int32_t position, int32_t v);
// For 1 <= position <= n: the entry v there is removed and every entry >= v lowered by 1; the position, 0 when out
// of range.
int32_t ListRowDelete(DataBuffer* map, int32_t position);
// n entries; new ones are 0.
void ListRowMapResize(DataBuffer* map, int32_t n);
// Negates a positive entry / a negative one.
void ListRowHide(DataBuffer* map, int32_t position);
void ListRowShow(DataBuffer* map, int32_t position);
// Every entry made positive; the count.
int32_t ListRowShowAll(DataBuffer* map);
// Entries >= 1.
int32_t ListRowCountShown(const DataBuffer* map);
