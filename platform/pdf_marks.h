// Link annotations and named destinations added to a finished PDF document with qpdf. Kept apart from the drawing
// contexts because qpdf's headers compile only as C++17 under clang, and the contexts' headers need C++20.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A link rectangle on a page (numbered from 0) in PDF page coordinates, to a URL or else to a named destination.
struct PdfMarkLink {
    int page = 0;
    double x = 0, y = 0, w = 0, h = 0;
    std::string url;
    std::string destination;
};

// A named destination: a point on a page (numbered from 0) in PDF page coordinates.
struct PdfMarkDestination {
    int page = 0;
    double x = 0, y = 0;
    std::string name;
};

// Adds the link annotations and the destination name tree to the document in `bytes`. False when qpdf cannot read
// the document or fails to write it again.
bool PdfAddMarks(std::vector<uint8_t>* bytes, const std::vector<PdfMarkLink>& links,
                 const std::vector<PdfMarkDestination>& destinations);
