// Device list window: one row per symbol reference of the open project, in seven tabs by symbol class, filtered
// to one page on request, sorted by a column, with marks kept in the references and in-place edits of location,
// article and texts.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct ListKindHooks;
struct ListWindowRecord;
struct Win;

extern const ListKindHooks kDeviceListHooks;

// Column codes of the device list.
enum DeviceColumn : uint32_t {
    kGerMark = 0,
    kGerKind = 1,
    kGerSymbol = 2,
    kGerName = 3,
    kGerPath = 4,
    kGerInstallation = 5,
    kGerLocation = 6,
    kGerDesignation = 7,
    kGerConnection = 8,
    kGerReferences = 9,
    kGerType = 10,
    kGerDenotation = 11,
    kGerText1 = 12,
};

// The mark of a reference in the device list.
constexpr uint16_t kGerMarked = 0x1000;

// The cell text of a reference in a column (article columns by their parts-list code with 0x600); the length.
int32_t GerCellText(ShortString& out, uint32_t ref, uint32_t code);
// Builds the row map from the tab, the sort column and the page filter; the number of rows shown.
int32_t GerFilterRows(ListWindowRecord* r);
// The reference shown in a row.
int32_t GerRowRecord(ListWindowRecord* r, int32_t row);
// Shows the devices of one page (with the page filter on).
void GerSetPage(ListWindowRecord* r, int32_t page);
// Switches to a tab (1 to 7).
void GerChooseTab(ListWindowRecord* r, int32_t tab);
// Turns the page filter on or off.
void GerSetPageFilter(ListWindowRecord* r, bool on);
// A digit typed for the page filter at a time in ticks: the page to show.
int32_t GerPageFromKey(ListWindowRecord* r, uint32_t digit, uint32_t ticks);
// Marks or unmarks every reference that shares the clicked reference's value in the column.
void GerMarkSameValue(ListWindowRecord* r, uint32_t ref, uint32_t code, bool unmark);
