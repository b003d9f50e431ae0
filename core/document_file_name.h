// The name of the file that an export of one page document writes into a folder: the document's name with the
// export's extension.
#pragma once

#include <string>
#include <string_view>

struct Win;

// The document name of the window (its file's name without extension, or its title without the paper suffix)
// made fit to be one file name in a folder: a '/' or NUL becomes '_', and a name that is empty, "." or ".." (or
// would start with a dot and so be hidden) is prefixed with '_'. Then "." and the extension.
std::string DocumentFileNameFor(std::string_view documentName, std::string_view extension);
// The same for the page document of the window.
std::string WindowDocumentFileName(Win* window, std::string_view extension);
// folder + "/" + WindowDocumentFileName (no second '/' when the folder ends with one).
std::string WindowDocumentFileInFolder(Win* window, const std::string& folder, std::string_view extension);
