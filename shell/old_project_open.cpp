// Old projects converted on opening and then opened as packages.
#include "shell/old_project_open.h"

#include <cerrno>

#include "core/number_text.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/xref_links.h"
#include "fileformats/file_header.h"
#include "fileformats/import_errors.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_projects.h"
#include "fileformats/project_package.h"
#include "library/library_symbols.h"
#include "platform/files.h"
#include "render/drawing_stream.h"
#include "shell/file_menu.h"
#include "shell/project_lifecycle.h"
#include "ui/alerts.h"

namespace {

// The message that names an item that exists already.
constexpr int32_t kMessageNameExists = 520;
// The report of incorrect objects left out ("Clean up schematic").
constexpr int32_t kMessageCleanUpBase = 512, kMessageCleanUp = 568;

// The kind and drawing name of a library symbol named by an old identifier, for the conversion.
bool LookupLibrarySymbol(uint32_t oldId, uint32_t& kind, ShortString& name) {
    SymbolRecord record{};
    bool found = LibraryLoadSymbol(record, int32_t(oldId)) == kStatusOK;
    if (found) {
        kind = record.kind;
        name = record.stream ? StreamGetName(record.stream) : ShortString{};
    }
    SymbolRecordRelease(record);
    return found;
}

// Renames a file, never over one that is there: 0, or an error number.
int RenameKeeping(const std::string& from, const std::string& to) {
    if (FilesExists(to)) return EEXIST;
    int linked = FilesLink(from, to);
    if (linked == 0) return FilesRemove(from);
    if (linked == EEXIST || linked == ENOENT) return linked;
    // A file system without hard links: the plain rename, checked just before.
    return FilesRename(from, to);
}

} // namespace

std::string ProjectConvertOldNames(const std::string& path) {
    std::string project = path + ".vrm";
    if (RenameKeeping(path, project) != 0) return path;
    for (int32_t n = 1; n <= 999; ++n) {
        ShortString suffix = ShortStringFrom("_000");
        FillNumberTemplate(suffix, n);
        std::string page = path + std::string(ShortStringView(suffix));
        if (FilesExists(page)) static_cast<void>(RenameKeeping(page, page + ".vrp"));
    }
    return project;
}

void ProjectReportImportErrors(const std::string& package) {
    if (ImportErrorCount == 0) return;
    std::string name = package;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    AlertFileErrorNumber(name, kMessageCleanUpBase, kMessageCleanUp, int32_t(ImportErrorCount));
}

namespace {

using OldConvert = OSStatusCode (*)(const std::string& path, std::string& package, OldProjectNumbering* numbering);

// Converts the old project file `path` through `convert`, which is given `named`, the file the user opened, and opens
// the package it makes.
OSStatusCode OpenOld(const std::string& path, const std::string& named, OldConvert convert) {
    if (FileReadVersion(path) != kFileVersionOld1) {
        AlertFileMessage(path, kMessageCannotOpenDocument);
        return kStatusSilent;
    }
    if (ProOldConversionBlocked(path)) {
        std::string name = path.substr(0, path.find_last_of('/') + 1) + ProOldProjectName(path) + ".vrf";
        AlertFileMessage(name, kMessageNameExists);
        return kStatusSilent;
    }
    // The open project is closed first, so that the converted one can take its place; a project whose save failed
    // stays open with its changes, and nothing is converted.
    if (OSStatusCode closed = ProjectClose(ProjectWindow); closed != kStatusOK) return closed;
    std::string package;
    OldProjectNumbering numbering{};
    ProConvertSetSymbolLookup(LookupLibrarySymbol);
    OSStatusCode status = convert(named, package, &numbering);
    if (status == kStatusPackageExists) {
        std::string name = path.substr(0, path.find_last_of('/') + 1) + ProOldProjectName(path) + ".vrf";
        AlertFileMessage(name, kMessageNameExists);
        return kStatusSilent;
    }
    if (status != kStatusOK) AlertFileError(path, kMessageConvertError, status);
    if (package.empty()) return status == kStatusOK ? kStatusSilent : status;
    OSStatusCode opened = ProjectOpenPackage(package);
    // The renumbering settings have no place in the project index: the opened project takes them from the old file.
    if (opened == kStatusOK) ProSetNumbering(numbering);
    // The interruption points find their partners on the other pages only now that every page is in the project;
    // the relinked project is marked modified, so that it is saved with its links.
    if (opened == kStatusOK) {
        SymRefRelinkAllPages();
        if (ProjectWindow && SchematicWindowOpsGet().refreshPage) SchematicWindowOpsGet().refreshPage(ProjectWindow);
    }
    // Objects of the old pages that had to be left out are reported once the converted project is open; the count
    // stays for the next save.
    if (opened == kStatusOK) ProjectReportImportErrors(package);
    return opened;
}

} // namespace

OSStatusCode ProjectOpenOldProject(const std::string& path) {
    return OpenOld(path, path, ProjectConvertOld);
}

OSStatusCode ProjectOpenOldPage(const std::string& path) {
    std::string project = ProOldProjectOfPage(path);
    if (project.empty()) {
        AlertFileMessage(path, kMessageCannotOpenDocument);
        return kStatusSilent;
    }
    return OpenOld(project, path, PageConvertOld);
}
