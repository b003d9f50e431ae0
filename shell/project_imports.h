// New projects made from foreign files opened by kind: the pages of a PDF document, each read and saved into a new
// package, which then opens in the schematic window.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

// Panel code of the save panel that names the new package.
constexpr int32_t kPanelNewProjectFrom = 33;

// The open project closed (its save question answered), the package named in the save panel, then the PDF's pages
// chosen in the range dialog become its pages and the project opens. 0; 128 when the user cancelled; else the
// failure, shown with the file-error alert naming the PDF (the half-made project is released).
OSStatusCode ProjectNewFromPDF(const std::string& pdf);
