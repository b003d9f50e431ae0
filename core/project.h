// The open project's record `pro`: option and format words, dates, the editing-time clock, the title strings and the
// handles of its record tables, with the operations that create and release the tables.
#pragma once

#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/short_string.h"

struct GraphicPrint;

// Flag bits of pro.flags.
constexpr uint32_t kProFromSingleFile = 0x80; // opened from an older single-file project whose name has an extension
constexpr uint32_t kProWindowOpen = 0x100;    // the project's schematic window exists
constexpr uint32_t kProPreviewDue = 0x400;    // index file written, Quick Look preview still to be made
constexpr uint32_t kProModified = 0x800;      // modified since the last save

// Element sizes and texts per record of the project tables.
constexpr int32_t kPageRecordSize = 36, kPageTexts = 8;
constexpr int32_t kNameRecordSize = 8, kNameTexts = 1;
constexpr int32_t kSymRefSize = 48, kSymRefTexts = 6;
constexpr int32_t kKenRecordSize = 24, kKenTexts = 1;
constexpr int32_t kPinListSize = 8, kPinTexts = 1;
constexpr int32_t kQueRecordSize = 20, kQueTexts = 4;
constexpr int32_t kTypRecordSize = 12, kTypTexts = 24;
constexpr int32_t kKleRecordSize = 28;
constexpr int32_t kConRecordSize = 16;
constexpr int32_t kBoxWordSize = 4;

constexpr int kProTitleCount = 10;

// The project record. Plain data: zero-filled when no project is open. Every table is a record array (or, for the
// texts, a string table) on a growable byte buffer; a null handle is a missing table.
// The project's extension store: records shaped as a drawing record's extension store, holding 'xStm' drawing streams.
using ProjectExtension = DataBuffer;

struct ProjectRecord {
    uint32_t flags;       // kPro* bits
    uint32_t option;      // view-option word of the schematic window ("option")
    std::string url;      // absolute path of the project package; empty when none
    DataBuffer* pgeData;  // page records
    DataBuffer* pgeTexts; // their 8 texts each
    DataBuffer* anlData;  // "=" names
    DataBuffer* anlNames;
    DataBuffer* ortData; // "+" names
    DataBuffer* ortNames;
    DataBuffer* symData; // symbol references
    DataBuffer* symTexts;
    DataBuffer* kenData; // device tags
    DataBuffer* kenNames;
    DataBuffer* pinData; // pin lists
    DataBuffer* pinLabels;
    DataBuffer* queData; // contact slots
    DataBuffer* queTexts;
    DataBuffer* typData; // article types
    DataBuffer* typFields;
    DataBuffer* kleData;             // terminals
    DataBuffer* boxData;             // cabinet lists
    DataBuffer* conData;             // connections
    ProjectExtension* extensions;    // project extension store ('xStm' drawing streams)
    GraphicPrint* print;             // the project's print settings (owned)
    uint32_t timeStart;              // editing clock: seconds at the start of the current interval
    uint32_t timeDelay;              // editing clock: seconds of the last user event seen
    uint32_t docTime;                // accumulated editing seconds ("time")
    uint32_t norm;                   // designation norm: 0 DIN style, other values EN style ("norm")
    uint32_t bmk;                    // BmkFlags ("bmk")
    uint32_t bmkCompact;             // compact form of bmk
    uint32_t create;                 // PackedDate of creation
    uint32_t modify;                 // PackedDate of the last modification
    uint32_t hide;                   // label-field mask given to new pages; 65535 in a fresh record
    int16_t newPageFormat;           // paper format offered for new pages
    uint16_t findStartPage;          // page number where a find across pages started; 0 none
    uint32_t connum;                 // conductor numbering: 0 none, 1 per path, other values per page
    uint32_t deviceSort;             // 1 sorted lists by column key, else by position; 4 in a fresh record
    uint16_t terminalRenumberOption; // high byte set: only plain-number labels are renumbered
    uint16_t lastTerminalStrip;      // number of the terminal strip last typed
    uint16_t terminalRenumberStart;
    uint16_t cableRenumberOption;
    uint16_t lastCable;
    uint16_t cableRenumberStart;
    uint32_t mappedPages;               // number of page numbers entered in the page map
    uint32_t pages;                     // largest allowed page number ("pages")
    uint32_t logo;                      // SymbolId of the title-block logo ("logo"); 0 none
    ShortString titles[kProTitleCount]; // title-block texts ("txt", "tx1" .. "tx9")
    uint32_t symFreeHint;               // every symbol reference below this index is in use (0 as 1)
    uint32_t kenFreeHint;               // every device tag below this index is in use (0 as 1)
};

// The one open project.
extern ProjectRecord pro;

// Table lifecycle.
int32_t ProCreateTables();
int32_t ProDisposeTables();
// Zeroes the record without releasing anything (the record must hold no tables).
void ProZeroRecord();
// Frees the project's print settings.
void ProFreePrint();

// Title strings 0..9, cut to n bytes.
int32_t ProSetString(const ShortString& text, int i, int n);
int32_t ProGetString(ShortString& out, int i, int n);
std::string ProGetCFString(int i);
inline constexpr auto& ProCopyString = ProGetCFString;

// Editing clock, in whole seconds of the tick count.
int32_t ProTimeStart();
int32_t ProTimeCheckIdle();
int32_t ProTimeFold();

// Project extension store: 'xStm' drawing streams; record 1 is the title-block logo.
constexpr int32_t kProjectExtHeadSize = 16;
int32_t ProjectExtCreate();
int32_t ProjectExtFree();
int32_t ProjectExtPutStream(const DataBuffer* stream, uint32_t slot);
int32_t ProjectExtClearSlot(uint32_t slot);
