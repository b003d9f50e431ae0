// Placed images: the kind of a block of picture data recognised from its first bytes, and the drawing of pictures
// placed on a page or embedded in a drawing stream.
#pragma once

#include <cstddef>
#include <cstdint>

// 'xPdf', 'xPng', 'xJpg', 'xJp2', 'xStm' (a sound drawing stream of exactly that many bytes) or 'xPic'. Bytes beyond
// the size are never read: data too short for a test fails that test.
uint32_t ImageDataType(const uint8_t* data, size_t size);

struct GfxContext;
struct GfxImage;
struct PdfDoc;
struct GraphicRecord;
struct ObjectEntry;
struct FloatRect;

// Draws the picture of an objPict item by its type word: images, the first page of a PDF, a drawing stream.
// Pictures whose data is missing or cannot be decoded draw nothing. A PDF picture whose content asks for more work
// than drawing allows (PdfPageWithinDrawLimits) is left out wherever it is drawn (window, print, export, the
// previews written at saving); once found beyond them, a picture is left out for the rest of the run without being
// read again, and the first time it is left out the user is told with message kMessagePdfPictureLeftOut, shown once
// the drawing is done.
constexpr int32_t kMessagePdfPictureLeftOut = 601;
void GraphicDrawPicture(GfxContext* ctx, GraphicRecord* g, const uint8_t* item);
// The image into the frame, upright, turned by the pen's rotation about the frame's origin, mirrored for a negative
// width.
void DrawImageInFrame(GfxContext* ctx, const FloatRect& frame, const GfxImage* image);
// Page 1 of the document: its media box's size mapped onto the frame (the box's origin is not moved to 0). Vector
// content stays vector in PDF contexts.
void DrawPDFInFrame(GfxContext* ctx, const FloatRect& frame, PdfDoc* doc);
// The PDF picture of the data ready to draw (its first page within the drawing ceilings, as above), for a caller
// that keeps it for many draws and releases it (PdfDocRelease); none when it cannot be read or is left out.
PdfDoc* PdfPictureOpen(const uint8_t* data, size_t size);
// Data of a stream's picture item, recognised and drawn.
void DrawDataInFrame(GfxContext* ctx, const FloatRect& frame, const uint8_t* data, size_t size);

// Drawers of placed pictures (kKindPict) and placed symbols (kKindSymb), named by the renderer's table of drawers.
void DrawPictItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawSymbItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
