// The readers as the fuzz targets and the regression test drive them: each entry takes one input of outside bytes,
// runs it through a reader (and what the program does next with what was read) and releases everything again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

using FuzzEntry = void (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name; // the target's name, also its regression folder under fuzz/regressions
    FuzzEntry feed;
};

void FuzzFeedPage(const uint8_t* data, size_t size);        // a page file: read, finished, written back
void FuzzFeedIndex(const uint8_t* data, size_t size);       // a project index main.vrm: read, repaired, written back
void FuzzFeedKeyLines(const uint8_t* data, size_t size);    // key/value lines, numbers, names and data blocks
void FuzzFeedHeader(const uint8_t* data, size_t size);      // the file header and the PREVIEW block from a descriptor
void FuzzFeedStream(const uint8_t* data, size_t size);      // a drawing stream: checked, made into objects, drawn
void FuzzFeedTranslation(const uint8_t* data, size_t size); // a translation dictionary: title and look-ups
void FuzzFeedPdf(const uint8_t* data, size_t size);         // a PDF: pages, boxes, objects, content, drawing
void FuzzFeedImage(const uint8_t* data, size_t size);       // PNG, JPEG or JPEG 2000 data decoded
void FuzzFeedDxfGroup(const uint8_t* data, size_t size);    // a DXF file imported into a new page
void FuzzFeedPdfContent(const uint8_t* data, size_t size);  // PDF page content: read into objects and placed
void FuzzFeedSvg(const uint8_t* data, size_t size);         // an SVG file imported into a new page
void FuzzFeedSymbol(const uint8_t* data, size_t size);      // a symbol file, current or older: read, written back
void FuzzFeedArticles(const uint8_t* data, size_t size);    // an article database file: read, listed, written back
void FuzzFeedScrap(const uint8_t* data, size_t size);       // a clipboard object stream pasted into a page and a canvas
void FuzzFeedClip(const uint8_t* data, size_t size);        // a clipping file read into a page, written back
void FuzzFeedArticleImport(const uint8_t* data, size_t size); // an article import file: recognised, read, merged
void FuzzFeedOldPage(const uint8_t* data, size_t size);     // an older binary page: read, converted, read as a page
void FuzzFeedOldClip(const uint8_t* data, size_t size);     // an older binary clipping: read and converted
void FuzzFeedLegacy(const uint8_t* data, size_t size);      // a legacy page read into a page, a legacy document's index written
void FuzzFeedOldProject(const uint8_t* data, size_t size);  // an older single-file project: read, converted, read

std::span<const FuzzTarget> FuzzTargets();

// The settings every fuzz target runs under, and the regression replay with them: PDF streams are refused at 2 MB
// instead of 256 MB. Decompression bombs up to the program's own ceiling take about a minute each under the
// sanitizers, longer than the fuzzer's time-out, and the same checks refuse them at either size.
void FuzzSetUp();
