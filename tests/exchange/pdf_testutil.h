// Small PDF documents written in memory for the import tests, and the objects an import made, read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "exchange/pdf_import_state.h"

struct PdfDoc;

struct TestPdfPage {
    std::string content;   // the page's content stream
    std::string resources; // the Resources dictionary's entries, e.g. "/ColorSpace << /CS0 [/ICCBased 5 0 R] >>"
    std::string mediaBox = "0 0 612 792";
    int rotate = 0;
};

// A PDF with the pages and extra objects (numbered from 100 on: extra[0] is "100 0 obj"), with a correct cross
// reference table; `catalog` holds further entries of the catalog dictionary.
std::string MakeTestPdf(const std::vector<TestPdfPage>& pages, const std::vector<std::string>& extra = {},
                        const std::string& info = "", const std::string& catalog = "");
// A stream object of the bytes with further dictionary entries.
std::string TestStream(const std::string& bytes, const std::string& entries = "");
PdfDoc* OpenTestPdf(const std::string& bytes);

// One object of a drawing as the tests compare it.
struct MadeObject {
    uint8_t kind = 0;
    std::vector<FloatPoint> points; // point lists and lines
    FloatRect rect{};               // rect, picture, text
    float rotation = 0;
    float lineWidth = 0;
    uint16_t lineKind = 0;
    uint32_t lineColor = 0;
    uint16_t fillKind = 0;
    uint32_t fillColor = 0;
};
std::vector<MadeObject> ObjectsOf(GraphicRecord* g);

// Runs the content of page 1 into the drawing (no placement); the working storage is returned for its counts.
struct ContentRun {
    std::vector<MadeObject> objects;
    PdfSkipCounts skipped;
    int64_t operators = 0;
};
ContentRun RunTestContent(GraphicRecord* g, const TestPdfPage& page, const std::vector<std::string>& extra = {});
