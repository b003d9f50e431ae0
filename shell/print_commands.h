// The print commands: File > Page Setup, File > Print (the project's pages), its alternate (the shown page), and
// the print-documents event for a project package given on the command line.
#pragma once

#include <string>

#include "core/status.h"

struct Win;

// Prints the project package at the path: the open project when it is that package, else the package opened for
// the job and closed again. The open's and the print's failures are shown as alerts. 0, 128 cancelled, or the
// failure.
OSStatusCode ProjectPrintFile(const std::string& path);

// The open project's pages in the range the Print dialog asks for, after the window's edit ended.
OSStatusCode ProjectPrint(Win* window);
// The page shown in the window.
OSStatusCode ProjectPrintPage(Win* window);
// The pages marked in the page index (nothing when none is marked).
OSStatusCode PageIndexPrintPages();

void FilePageSetupCommand();
void FilePrintCommand();
void FilePrintPageCommand();
