// The diagnostics viewer: a modal developer window that prints one record of the program's internal stores as plain
// text (project tables, a page's drawing record, window state, the editing clock, machine facts). It only reads;
// nothing it shows is changed. Alt+About opens it over the front document window.
//
// Every dump appends to a UTF-8 text in blocks of at most 255 bytes whose lines end with CR (13); numbers, hex and
// binary values are written in the fixed forms below so that two dumps of the same record read alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/short_string.h"

struct Win;
struct View;
struct Menu;
struct GraphicRecord;
struct GraphicPrint;
struct WindowRecord;
struct ArtDatabase;
struct DataBuffer;

// Topics of the viewer, in the order of its pop-up (27 is a separator).
enum AppInfoTopic : int32_t {
    kInfoPage = 1,
    kInfoObject = 2,
    kInfoSymbol = 3,
    kInfoKen = 4,
    kInfoAnl = 5,
    kInfoOrt = 6,
    kInfoPins = 7,
    kInfoQue = 8,
    kInfoKle = 9,
    kInfoPotential = 10,
    kInfoConnection = 11,
    kInfoTyp = 12,
    kInfoArticle = 13,
    kInfoStream = 14,
    kInfoExtension = 15,
    kInfoLayer = 16,
    kInfoGraphicStyle = 17,
    kInfoPrint = 18,
    kInfoUndo = 19,
    kInfoGraphicInfos = 20,
    kInfoProjectStyle = 21,
    kInfoProjectExtension = 22,
    kInfoCabinet = 23,
    kInfoProjectData = 24,
    kInfoLibrary = 25,
    kInfoWindow = 26,
    kInfoMachine = 28,
};
constexpr int32_t kInfoTopicCount = 28;
constexpr int32_t kAppInfoDialog = 8910;
constexpr int32_t kAppInfoTextGroup = 512;

// Controls of the viewer window, found again by their tags.
constexpr int64_t kAppInfoTopicTag = 6;
constexpr int64_t kAppInfoIndexTag = 7;
constexpr int64_t kAppInfoStepperTag = 8;
constexpr int64_t kAppInfoTextTag = 9;

// The viewer's state: cleared at every opening, kept between the choices made while it is open.
struct AppInfosState {
    int32_t topic;
    Win* window;                // the inspected document window
    WindowRecord* windowRecord; // its record
    int32_t index;              // the index shown last
    int32_t remembered[16];     // per topic 1..15 (only 1..12 and 15 are used): the index a dump pointed at
};
extern AppInfosState appInfos;

// ---- Value forms ----
// Decimal: a blank before a value that is not negative, then the value rounded to max(1, 5 - 12e/39) fraction
// digits (e the binary exponent) with trailing zeros and point removed; values outside 2^-8 <= |v| < 2^31 (and not
// 0) in an exponent form.
std::string AppInfoNumber(double v);
std::string AppInfoHex4(uint32_t v); // low 16 bits, four upper-case digits
std::string AppInfoHex8(uint32_t v); // eight upper-case digits
std::string AppInfoBinary32(uint32_t v);
std::string AppInfoUnsigned10(uint32_t v);
std::string AppInfoCode(uint32_t fourCC); // the four characters in reading order

// One block of lines: at most 255 bytes, the excess dropped at a character boundary.
class AppInfoBlock {
public:
    AppInfoBlock& Add(std::string_view s);
    AppInfoBlock& Line(std::string_view label, std::string_view value = {}); // label, value, CR
    AppInfoBlock& Number(std::string_view label, double v);                  // label, number, CR
    AppInfoBlock& Point(std::string_view label, float x, float y);
    AppInfoBlock& Rect(std::string_view label, const float (&values)[4]);
    AppInfoBlock& CR() { return Add("\r"); }
    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(); }

private:
    std::string text_;
};
// Appends a finished block to the viewer text.
void AppInfoAppend(std::string& text, const AppInfoBlock& block);

// The table head line: title, index, " von", count, "  bytes", the second header word, "  size", the data length,
// CR; a missing table gives the title and "  Nicht vorhanden!" without a line end. Returns the record count.
int32_t AppInfoTableHead(std::string& text, std::string_view title, const DataBuffer* table, int32_t index);

// ---- Dumps; each appends to the text ----
// Project tables.
void AppInfoDumpSymRef(std::string& text, AppInfosState& state, int32_t index);
void AppInfoDumpKen(std::string& text, AppInfosState& state, int32_t index);
void AppInfoDumpAnl(std::string& text, int32_t index);
void AppInfoDumpOrt(std::string& text, int32_t index);
void AppInfoDumpPins(std::string& text, int32_t index);
void AppInfoDumpQue(std::string& text, int32_t index);
void AppInfoDumpKle(std::string& text, AppInfosState& state, int32_t index);
void AppInfoDumpConnection(std::string& text, int32_t index);
void AppInfoDumpTyp(std::string& text, int32_t index);
void AppInfoDumpArticle(std::string& text, const ArtDatabase& database, int32_t index);
void AppInfoDumpCabinet(std::string& text, int32_t index);
void AppInfoDumpPage(std::string& text, int32_t index);

// Drawing-record and style stores.
void AppInfoDumpObjectEntry(std::string& text, GraphicRecord* g, AppInfosState& state, int32_t index);
void AppInfoDumpStreamBlock(std::string& text, GraphicRecord* g, int32_t index);
void AppInfoDumpExtension(std::string& text, DataBuffer* store, int32_t index);
void AppInfoDumpLayer(std::string& text, GraphicRecord* g, int32_t index);
void AppInfoDumpGraphicStyle(std::string& text, GraphicRecord* g, int32_t index);
void AppInfoDumpProjectStyle(std::string& text, DataBuffer* styles, int32_t index);
void AppInfoDumpDash(std::string& text, const uint8_t* body, size_t size);
void AppInfoDumpPattern(std::string& text, const uint8_t* body, size_t size);
void AppInfoDumpLineStyle(std::string& text, const uint8_t* body, size_t size);
void AppInfoDumpFillStyle(std::string& text, const uint8_t* body, size_t size);
void AppInfoDumpTextStyle(std::string& text, const uint8_t* body, size_t size);
void AppInfoDumpPrint(std::string& text, const GraphicPrint* print);
void AppInfoDumpUndo(std::string& text, GraphicRecord* g, int32_t index);

// Edit, window, library, timing and machine state.
void AppInfoDumpGraphicWindow(std::string& text, WindowRecord* record);
void AppInfoDumpEditState(std::string& text, const GraphicRecord* g);
void AppInfoDumpListWindow(std::string& text, Win* window);
void AppInfoDumpArticleWindow(std::string& text, Win* window, const ArtDatabase& database);
void AppInfoDumpLibraryWindow(std::string& text, Win* libraryWindow);
void AppInfoDumpProjectTime(std::string& text);
void AppInfoDumpMachine(std::string& text);

// Object blocks: the raw item listing and the dump by object kind. `limit` is the number of bytes of the block
// that may be read (the block's place in its stream); a damaged size word never leads a dump past it.
void AppInfoDumpObjectBlock(std::string& text, const uint8_t* block, size_t limit);
void AppInfoDumpObject(std::string& text, GraphicRecord* g, const uint8_t* block, size_t limit, AppInfosState* state);

// ---- The viewer window ----
// Opens the viewer over the document window, runs it modally and returns when OK closes it.
void AppInfoOpen(Win* window, int32_t dialogId);
inline void AppInfosShow(Win* window, int32_t dialogId) {
    AppInfoOpen(window, dialogId);
}
// The topic pop-up's menu: topics 1..26, a separator, topic 28; texts of the group.
Menu* AppInfoTopicMenu(int32_t textGroup);
void AppInfoSelectTopic(View* view, AppInfosState& state, int32_t topic);
// Builds the current topic's text for the index and puts it into the text area.
void AppInfoShow(View* view, AppInfosState& state, int32_t index);
// The text the current topic gives for the index, as AppInfoShow puts it into the text area.
std::string AppInfoTopicText(AppInfosState& state, int32_t index);
// The text as the text area shows it: CR line ends as line breaks, other control bytes as '.', bytes that are no
// UTF-8 as '?' (records hold raw bytes, and a damaged one must still show).
std::string AppInfoDisplayText(std::string_view text);
// First topic by the inspected window's kind.
int32_t AppInfoFirstTopic(uint32_t windowKind);

// Control handlers.
void AppInfoTopicChosen(View* control);
void AppInfoIndexTyped(View* control);
void AppInfoIndexStepped(View* control);
void AppInfoClose(View* control);
