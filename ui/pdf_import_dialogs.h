// Dialogs asking which pages of a PDF document to import before the importer reads them: a range of pages, or one
// page, each optionally inserted as pictures. A result of 0 means nothing is imported.
#pragma once

#include <cstdint>

constexpr uint32_t kPdfAsPictures = 0x1; // options bit: insert the pages as pictures

struct PdfPageRangeRecord {
    int32_t first;
    int32_t last;
    int32_t pageCount; // the document's pages: the upper bound of the fields
    uint32_t options;
};

struct PdfPageRecord {
    int32_t page;
    int32_t pageCount; // the upper bound of the field
    int32_t unused;
    uint32_t options;
};

// Dialog 8150: "All" takes pages 1 to the page count; "From" the two fields, the end raised to the start with a beep
// while the dialog stays open. 1 OK, 0 Cancel.
int DialogRunPdfRange(PdfPageRangeRecord& record, int32_t dialogId);
inline constexpr auto& DialogRunPDFRange = DialogRunPdfRange;
// The same dialog as the page-range choice of opening a PDF document (8150).
int DialogRunPdfPageRange(PdfPageRangeRecord& record);
// Dialog 8210: one page of the document. 1 OK, 0 Cancel.
int DialogRunPdfPage(PdfPageRecord& record, int32_t dialogId);
