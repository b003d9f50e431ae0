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
[[nodiscard]] OSStatusCode ProjectOpenLegacyDocument(const std::string& path);
// The symbol-library check's question (alert 9122): true to convert all the same.
bool LegacyConfirmMismatches(int32_t mismatches, int32_t checked);
