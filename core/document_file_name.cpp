// File names of per-document exports.
#include "core/document_file_name.h"

#include "core/window_layer.h"

// Builds export file names from document names; the window variants go through the same clean-up
// and can put a folder in front.
std::string DocumentFileNameFor(std::string_view documentName, std::string_view extension) {
    std::string name(documentName);
    for (char& ch : name)
        if (ch == '/' || ch == '\0') ch = '_';
    if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
    name += '.';
    name += extension;
    return name;
}

std::string WindowDocumentFileName(Win* window, std::string_view extension) {
    return DocumentFileNameFor(WindowCopyDocumentName(window), extension);
}

std::string WindowDocumentFileInFolder(Win* window, const std::string& folder, std::string_view extension) {
    std::string path = folder;
    // An empty folder gets no '/', which would turn the relative name into a path from the root.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + WindowDocumentFileName(window, extension);
}
