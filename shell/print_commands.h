// The print commands: File > Page Setup, File > Print (the project's pages), its alternate (the shown page), and
// the print-documents event for a project package given on the command line.
#pragma once

#include <string>

#include "core/status.h"

// Prints the project package at the path: the open project when it is that package, else the package opened for
// the job and closed again. The open's and the print's failures are shown as alerts. 0, 128 cancelled, or the
// failure.
OSStatusCode ShellPrintProjectFile(const std::string& path);

void FilePageSetupCommand();
void FilePrintCommand();
void FilePrintPageCommand();
