// New projects made from foreign files opened by kind: the pages of a PDF document, or a folder of numbered DXF or
// SVG files (1.dxf, 2.dxf, ...), each page read, registered and saved into a new package, which then opens in the
// schematic window.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

// Panel code of the save panel that names the new package.
constexpr int32_t kPanelNewProjectFrom = 33;
// The designation display flags (and their compact form) a project made from drawing files starts with.
constexpr uint32_t kImportedProjectBmk = 0x4000;

// The open project closed (its save question answered), the package named in the save panel, then the PDF's pages
// chosen in the range dialog become its pages and the project opens. 0; 128 when the user cancelled; else the
// failure, shown with the file-error alert naming the PDF (the half-made project is released).
OSStatusCode ProjectNewFromPDF(const std::string& pdf);
// As ProjectNewFromPDF, with the pages read from the files 1.dxf, 2.dxf, ... in the folder of the given file, up to
// the project's largest page number; a number whose file is missing or unreadable is left out, a folder without any
// is told. When the DXF options ask for symbols to be rebuilt the designations are checked afterwards. The project
// opens saved: everything made is in the package.
OSStatusCode ProjectNewFromDXF(const std::string& dxf);
// As ProjectNewFromDXF with 1.svg, 2.svg, ...; the designations are always checked.
OSStatusCode ProjectNewFromSVG(const std::string& svg);
