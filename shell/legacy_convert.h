// File > Convert Schematic: a document of the previous program generation (its document file or one of its page
// files) is converted into a project package beside it, which then opens as the current project.
#pragma once

#include <string>

#include "core/status.h"

// Asks for the document or one of its page files and converts it.
void LegacyConvertCommand();
// The document file itself, or one of its page files ("Name:  7"): 0 opened; 128 the user kept the open project or
// declined after the symbol-library check; otherwise the failure, told with the conversion's message and the
// document's name (a package of that name that exists already is told by its name, and nothing is changed).
[[nodiscard]] OSStatusCode LegacyImportDocument(const std::string& path);
// The same for one of the document's page files: the document is the page file's name without its last four
// characters.
[[nodiscard]] OSStatusCode LegacyImportFromPage(const std::string& pagePath);
// Completes a package just converted from a legacy document and makes it the open project (without a window): its
// index read, the interruption points of all pages linked to their partners, every page read and written again with
// its fields refreshed, and the Quick Look preview written. 0; otherwise the first failure, after which the package
// is removed and no project is open.
[[nodiscard]] OSStatusCode LegacyFinishPackage(const std::string& package);
// A test seam: when set, it is called before each step of LegacyFinishPackage ("relink", "rewrite", "preview") with
// the package, and a result other than 0 fails that step with it. None in the program.
using LegacyFinishFault = OSStatusCode (*)(const char* step, const std::string& package);
void LegacySetFinishFault(LegacyFinishFault fault);
// The symbol-library check's question (alert 9122): true to convert all the same.
bool LegacyConfirmMismatches(int32_t mismatches, int32_t checked);
