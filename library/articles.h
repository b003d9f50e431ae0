// Article master data in memory: the application-wide catalogue of articles, 32 short-string fields per article,
// with the offset index that gives the display order, and the lookups that copy articles into a project's types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/data_buffer.h"
#include "core/pstring_table.h"
#include "core/short_string.h"
#include "core/status.h"

struct Win;

constexpr int32_t kArtFields = 32;         // fields per article
constexpr uint32_t kArtModified = 0x800;   // the data changed since it was loaded or saved
constexpr int32_t kArtFieldStatus = 0;     // the status byte as a one-character string
constexpr int32_t kArtFieldGroup = 2;      // the article's group
constexpr int32_t kArtFieldType = 4;       // the type designation: the article's key
constexpr int32_t kArtFieldDenotation = 5; // the article's description
constexpr int32_t kArtFieldWidth = 20;     // the width in millimetres, as a cabinet holds the article
constexpr int32_t kArtFieldHeight = 21;    // the height in millimetres
constexpr int32_t kArtFieldSymbol = 23;    // a symbol code text: the article's picture in a cabinet
constexpr uint8_t kArtColorMask = 0x07;    // colour mark 0 none, 1 red, 2 orange, 3 green, 4 blue
constexpr uint8_t kArtCheckMark = 0x10;    // checked in the article master window
constexpr uint8_t kArtImportMark = 0x20;   // added or updated by the last import
constexpr uint32_t kArtWindowKind = 10;    // the article master window

struct ArtDatabase {
    uint32_t flags;            // kArtModified; other bits unused
    std::string file;          // absolute path of the database file, empty when none is chosen
    PStringTable* articles;    // 32 strings per record, records in the order they were added; none when not loaded
    DataBuffer* index;         // {u32 count, count u32 record offsets in display order}; none when not built
    uint16_t columnWidths[32]; // per field code: the column's width in the article master window, 0 not set
    uint8_t columnFlags[32];   // per field code: bits 0-1 the column's two marks, bit 2 shown
};

extern ArtDatabase artDatabase;

// ---- Life and index
void ArtCreateTable();
void ArtFree();
void ArtIndexRebuild();
int32_t ArtIndexCount();
int32_t ArtRecordAt(int32_t index);
void ArtIndexShift(int32_t record, int32_t delta);
// Inserts the offset so that it becomes entry `index`; an index of count + 1 appends. Nothing below 1 or beyond.
void ArtIndexInsert(int32_t record, int32_t index);
void ArtIndexRemove(int32_t index);

// ---- Articles
int32_t ArtRecordCount();
int32_t ArtAppendRecord();
int32_t ArtInsertRecord(int32_t index, uint8_t statusChar);
int32_t ArtDeleteRecord(int32_t index);

// ---- Fields
int32_t ArtGetField(ShortString& out, int32_t record, int32_t field);
std::optional<std::string> ArtGetFieldCFString(int32_t record, int32_t field);
inline constexpr auto& ArtGetFieldString = ArtGetFieldCFString;
bool ArtFieldEquals(const ShortString& text, int32_t record, int32_t field);
int32_t ArtGetFieldAt(ShortString& out, int32_t index, int32_t field);
std::optional<std::string> ArtGetFieldCFStringAt(int32_t index, int32_t field);
void ArtReplaceField(const ShortString& text, int32_t record, int32_t field);
void ArtClearField(int32_t record, int32_t field);
void ArtFillField(const ShortString& text, int32_t record, int32_t field);
void ArtSetFlagsChar(int32_t record, uint8_t character);
void ArtEnsureFlagsChar(int32_t record);

// ---- Status byte (field 0 of length 1)
uint8_t ArtGetColorMark(int32_t record);
void ArtSetColorMark(int32_t record, uint8_t value);
uint8_t ArtGetFlags(int32_t record);
void ArtSetMarks(int32_t record, uint8_t value);
uint8_t ArtToggleFlags(int32_t record, uint8_t mask);

// ---- Loading on demand
// 0 when the data is in memory or could be loaded from its file, else the load's status (5 no file chosen). The data
// stays in memory after the call; a file changed on disk since it was read is read again (ArtChangedOnDisk).
[[nodiscard]] OSStatusCode ArtEnsureLoaded();

// ---- Lookups
// The first article, in the order they were added, whose field equals the text (letter case ignored); 0 when none.
int32_t ArtFindRecord(const ShortString& text, int32_t field);
ShortString ArtStripBrackets(const ShortString& text);
// An article's data in one line: field 12, then each non-empty field of 13 to 15 after ", ".
std::string ArtMenuItemText(int32_t record);
// The text becomes the type of the first article of the group that has one (cut to 63 bytes); unchanged otherwise.
void ArtResolveGroupReference(ShortString& text, const ShortString& group);
// Copies the master record of the key into the project's article type (non-empty fields only).
void ArtApplyToType(const ShortString& key, uint32_t type);
// ArtApplyToType for every article type of the project whose key names an article; with a list window, the project
// is marked modified. False when there is no master data to apply; else true, and the window's owner redraws it.
bool ArtApplyToAllTypes(Win* window);
