// Small PDF files built as bytes for the tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct PdfDoc;
struct PdfDict;

// A PDF of object bodies numbered from 1 (object 1 is the catalog), with a correct cross-reference table.
std::string PdfTestMake(const std::vector<std::string>& objects);
// A stream object body: the dictionary entries, /Length and the data.
std::string PdfTestStream(const std::string& dictEntries, const std::string& data);
// A one-page document: media box, further page entries and the page's content.
std::string PdfTestOnePage(const std::string& mediaBox, const std::string& pageEntries, const std::string& content);
// The pages of a PDF file; 0 when it cannot be read.
size_t PdfTestPageCount(const std::string& path);
// The dictionary of page n (from 1) as the catalog's page tree holds it; none when there is no such page.
PdfDict* PdfTestPageDict(PdfDoc* doc, size_t pageNumber);
