// The clipboard of pages and symbol canvases: Copy puts the selection on it as a one-page PDF for other programs and
// as the program's own object stream; Paste takes, item by item, the best flavour it understands (the own stream,
// PDF, PNG, JPEG, JPEG 2000 or text) and places what it made in the middle of the visible part of the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/status.h"

struct Pasteboard;

// The object stream's header: {u32 header length 32, u32 'scrp', u32 0, u32 block count, frame x, y, w, h}, then
// the blocks back to back, each starting with its own u32 length. An object's extension record follows its block.
constexpr uint32_t kScrapHeaderSize = 32;
constexpr uint32_t kScrapTag = FourCC('s', 'c', 'r', 'p');
// Longest text a pasted text object takes, in bytes.
constexpr int32_t kPasteTextMax = 32000;

// Copy: the selection on the general clipboard. 0, or -1 when the clipboard could not be had or taken (then nothing
// of the selection reached it).
OSStatusCode ClipboardCopy(GraphicRecord* g);
OSStatusCode ClipboardWrite(GraphicRecord* g, Pasteboard* board);

// The clipboard's object stream: the header above, then the blocks.
using ScrapStream = std::vector<uint8_t>;

// The stream of the selection, with the selection's frame in its header.
ScrapStream ScrapStreamCreate(const FloatRect& frame);
void ScrapAppendSelection(GraphicRecord* g, ScrapStream& stream);
// The two flavours Copy puts on item 1: the selected objects as PDF, and the stream (its status decides the copy).
void ScrapWritePDF(GraphicRecord* g, Pasteboard* board, const FloatRect& frame);
OSStatusCode ScrapWriteStream(GraphicRecord* g, Pasteboard* board, const FloatRect& frame);

// Paste (inPlace 0) and Paste at same position (inPlace 1) from the general clipboard: the number of clipboard
// items pasted. The caller records the undo step over what is selected afterwards.
int32_t ClipboardPaste(GraphicRecord* g, int32_t inPlace);
int32_t ClipboardRead(GraphicRecord* g, Pasteboard* board, int32_t inPlace);
// One object stream pasted: true when it was sound and read.
bool ScrapPaste(GraphicRecord* g, const uint8_t* data, size_t size, int32_t inPlace);
// Text as a 256-unit wide text object at the insert point: made valid UTF-8 and cut at a character boundary to
// kPasteTextMax bytes. False for empty data.
bool PasteText(GraphicRecord* g, const uint8_t* data, size_t size);
// A picture of its natural size at the insert point; false when the data could not be stored.
bool PasteImage(GraphicRecord* g, const uint8_t* data, size_t size, uint32_t type);
// The extension type of an image flavour, 0 for none.
uint32_t ImageTypeForFlavour(std::string_view flavour);
// Bytes made valid UTF-8 (each broken sequence becomes U+FFFD) and cut at a character boundary to at most max bytes.
std::vector<uint8_t> TextValidUTF8(const uint8_t* data, size_t size, size_t max);

// Where pasted and imported objects go: the centre of the visible part of the page (the page's centre without a
// window), snapped to 40 units from (0, 0).
void GraphicVisibleCenterSnapped(GraphicRecord* g, FloatPoint& out);
// Moves the selection from the frame's snapped centre to that point.
void ScrapPlaceCentred(GraphicRecord* g, const FloatRect& frame);
// Pulls the selection back into the drawing frame in steps of 40 units.
void ScrapPlaceInPage(GraphicRecord* g, const FloatRect& frame);

// File > Import of a clipping file: its objects join the page selected, moved from the snapped centre of their
// frame to the snapped centre of the visible part of the page. The reader's status; a damaged file adds nothing.
OSStatusCode ClipImportFile(const std::string& url, GraphicRecord* g);
