// Article import from separated text: recognising a file's layout and encoding, reading its column titles and rows,
// the rules that turn a read value into its field's stored form, the merge into the article master data, and the
// closing report. The readers work on the file's bytes in memory and never look past them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/pstring_table.h"
#include "core/short_string.h"
#include "platform/locale.h"

// Options of an import.
constexpr uint32_t kArtImportSkipFirstLine = 0x1000; // the first line holds column titles
constexpr uint32_t kArtImportAsRead = 0x4000;        // values are stored as read (no number rules)

// Recognised layouts.
constexpr uint32_t kArtImportKindCsv = 0x2E637376;    // '.csv': a separator and quoted values
constexpr uint32_t kArtImportKindTxt = 0x2E747874;    // '.txt': tab-separated
constexpr uint32_t kArtImportKindTagged = 0x65506C6E; // 'ePln': tagged records

// Messages of the import command: the counts, and files that cannot be imported.
constexpr int32_t kMessageArticlesImported = 561;
constexpr int32_t kMessageCannotImport = 834;
constexpr int32_t kMessageNoExtension = 840;
constexpr int32_t kMessageWindowsProgram = 850;
constexpr int32_t kMessageSpreadsheet = 851;

constexpr int32_t kArtImportColumns = 64; // columns with an entry in the column map

struct ArtImport {
    std::string url;              // absolute path of the file
    uint32_t options;             // kArtImportSkipFirstLine, kArtImportAsRead
    uint32_t kind;                // kArtImportKind...; 0 until recognised
    TextEncoding encoding;        // the file's text encoding
    std::array<ShortString, 32> record; // the working record: the article being assembled, field 0 its status byte
    int32_t columns;              // columns of the line shown in the assignment dialog
    int32_t counter;              // parts or spreadsheet rows read
    uint32_t quote;               // '"' for '.csv', 0 for '.txt'
    uint32_t separator;           // 9, ',', ':', ';', '|', or 0: each line is one column
    uint32_t lineEnd;             // 10 or 13
    int32_t updated;              // existing articles updated
    int32_t added;                // articles added
    uint8_t columnMap[kArtImportColumns]; // the field receiving file column i + 1; 0 ignored
    std::vector<uint8_t> bytes;   // the file's bytes
    size_t start;                 // where the text begins (after a UTF-8 byte-order mark)
    size_t position;              // read position in bytes
    bool (*updateOnly)();         // asked at every row that would add an article: true skips it; none adds
    // Keys of the master data (letter case folded) to their display index, built at the first merge, so that a
    // row finds its article without a search through all articles.
    std::unordered_map<std::string, int32_t> keys;
    bool keysBuilt;
    // While a reader runs, the changes to existing articles are collected and made in one pass at its end
    // (ArtImportFlush) instead of moving the rest of the data once per changed field.
    bool deferring;
    std::vector<PStringEdit> pending;
};

// ---- Context
// Clears the context and takes an absolute form of the path; releases what the context holds.
void ArtImportBegin(ArtImport& context, const std::string& path);
void ArtImportEnd(ArtImport& context);
// Reads the file and recognises its layout and encoding. 34 when it cannot be read, else 0.
int32_t ArtImportSniff(ArtImport& context);
// The same recognition for bytes already in the context (from `start` on).
void ArtImportRecognise(ArtImport& context);

// ---- Reading
// Reads the first line as column titles and fills the column map; the number of titles not recognised.
int32_t ArtImportReadTitles(ArtImport& context);
// Reads every data line and merges each.
void ArtImportReadRows(ArtImport& context);
// One row into the working record; the byte that ended its last field (the line end, or 0 at the end).
uint32_t ArtImportReadRow(ArtImport& context);
// One field's raw bytes (at most 255 taken); the byte that ended it (separator, line end, or 0 at the end).
uint32_t ArtImportReadField(ArtImport& context, std::string& out);
// The article field a column title names, 0 when none.
int32_t ArtImportClassifyTitle(std::string_view title);

// ---- Values
// A read value into the working record: made UTF-8 from the file's encoding (cut to 255 bytes at a character
// boundary), then shaped by its field's number rule unless values are stored as read.
void ArtImportStoreValue(ArtImport& context, std::string_view value, int32_t field);
// The number rules: a decimal comma becomes a point and a zero value empties the text; a scaled value is rounded to
// the template's places and emptied when not above zero. Texts that start with a letter stay as they are.
void ArtImportDecimal(ShortString& text);
void ArtImportScaled(ShortString& text, const char* templ, double factor);
// A text in the encoding as valid UTF-8 of at most 255 bytes, cut at a character boundary.
ShortString ArtImportTextUTF8(std::string_view bytes, TextEncoding encoding);

// ---- Merge and report
// Updates the article with the working record's key or adds one; nothing for a record without a key.
void ArtImportMerge(ArtImport& context);
// Makes the collected changes and stops collecting.
void ArtImportFlush(ArtImport& context);
// Message 561 with the counts when anything was updated or added.
void ArtImportReport(const ArtImport& context);

// Imports a separated-text file into the article master data without a window: recognition, titles (an unknown
// title makes the import use the column assignment hook, or stop when none is installed), rows and merge. 0 when
// rows were read; 34 when the file cannot be read; -1 when nothing was imported.
int32_t ArtImportTextBytes(ArtImport& context);

// The column assignment dialog, installed by the window that owns it: true when confirmed, with the context's column
// map, options and encoding set.
using ArtImportAssignHook = bool (*)(ArtImport& context);
ArtImportAssignHook ArtImportSetAssignHook(ArtImportAssignHook hook);

// ---- Commands
// True while the Option key is held: the import then only updates articles.
bool ArtImportOptionKeyHeld();
// Takes the check and dash marks off every article (colours stay), before an import marks what it touches.
void ArtImportClearMarks();
// Imports a separated-text file into the loaded article master data and reports the counts. A file that cannot be
// read is told with the open alert. 0 when rows were read, -1 otherwise.
int32_t ArtImportTextFile(const std::string& path);
// The import of a chosen file by its extension (letter case ignored): txt and csv are imported; a Windows program,
// a spreadsheet, a file without extension and every other kind are told with their message. -1 when not imported.
int32_t ArtImportFile(const std::string& path);

// ---- Tagged records: lines of an eight-byte block whose first three bytes are the record code, then the value
// The next record's code (0 at the end) and its value.
int32_t ArtImportReadTaggedLine(ArtImport& context, std::string& value);
// Reads every record of the context's bytes and merges each finished article. 0, or -1 when the file does not
// begin with record 10.
int32_t ArtImportReadTagged(ArtImport& context);
// The tagged records of the context's file: its bytes read when the context holds none yet (34 when the file cannot
// be read), then ArtImportReadTagged.
int32_t ArtImportTaggedFile(ArtImport& context);

// ---- Parts XML: a parts list (root "partsmanagement") or a spreadsheet (root "Workbook")
// Byte-level readers from the context's position: the next tag's name (0, -1 at the end), the next attribute of
// the tag (1, 0 at the tag's end, -1 at the end of the bytes), an element's text (0, -1 at the end).
int32_t XMLNextTag(ArtImport& context, std::string& name);
int32_t XMLNextAttribute(ArtImport& context, std::string& name, std::string& value);
int32_t XMLElementText(ArtImport& context, std::string& text);
// -2 for a parts list, -3 for a spreadsheet, else negative; the position goes back to the start.
int32_t ArtImportXMLRoot(ArtImport& context);
// Imports the context's bytes as XML: 0, or -1 for an unknown root.
int32_t ArtImportXMLData(ArtImport& context);
void ArtImportParts(ArtImport& context);
int32_t ArtImportPart(ArtImport& context);
// The German text of a list of "code@text;" entries into the working record's denotation.
void ArtImportDescription(ArtImport& context, std::string_view value);
void ArtImportWorkbook(ArtImport& context);
// The XML import command: message 849 for a file that is no known XML, the open alert for one that cannot be read,
// the counts afterwards. 0 when imported.
int32_t ArtImportXML(const std::string& path);
