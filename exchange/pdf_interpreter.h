// The PDF import's own content reader: it walks the bytes of a page's content, keeps the graphics and text state
// per q level, collects path points and hands painted paths to the path output. Text, fonts, images, shadings,
// patterns and optional content go to the hooks of gPdfImportHooks; without them they are skipped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/pdf_import_state.h"

// q levels kept at most; a q beyond them is ignored together with its Q, and counted.
constexpr int32_t kPdfMaxNesting = 64;

// Prepares the state for the page (the state's drawing, page, mediaBox, rotation and unitScale are set) and runs
// its content. The content stream made here is released before returning.
void PDFBeginPage(GraphicRecord* drawing, PDFImportState& state, PdfImportWork& work);
// The page's resources, none when it has none.
void PDFGetResources(PDFImportState& state);
// Runs the decoded bytes of all content streams of the page, one after the other.
void PDFRunPageContent(PDFImportState& state);
// Runs content bytes from start to end on a copy of the state; returns end, or the position after a Q that matches
// no q of this run.
size_t PDFRunContent(const PDFImportState& state, const uint8_t* bytes, size_t start, size_t end);
// Resets the pen and the working storage for a new page.
void PDFResetPen(PdfImportWork& work);
// Tf: the font of the name at the size.
void PDFSetFont(PDFImportState& state, std::string_view name, float size);
// Outputs the pending text run (as Tj, or as TJ) through the text hook, or counts it; the run is empty afterwards.
void PDFFlushTextRun(PDFImportState& state);
void PDFShowTextRun(PDFImportState& state);
