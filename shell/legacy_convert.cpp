// Legacy documents converted from the File menu and opened as packages.
#include "shell/legacy_convert.h"

#include <filesystem>

#include "core/file_services.h"
#include "core/project.h"
#include "core/xref_links.h"
#include "exchange/legacy_documents.h"
#include "fileformats/project_package.h"
#include "shell/file_menu.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"
#include "shell/project_restore.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {

// The message that names an item that exists already.
constexpr int32_t kMessageNameExists = 520;
constexpr int32_t kAlertSymbolLibraryCheck = 9122;
constexpr int32_t kPanelConvert = 81; // "Convert Schematics"

LegacyFinishFault gFinishFault = nullptr;

OSStatusCode Fault(const char* step, const std::string& package) {
    return gFinishFault ? gFinishFault(step, package) : kStatusOK;
}

} // namespace

void LegacySetFinishFault(LegacyFinishFault fault) {
    gFinishFault = fault;
}

OSStatusCode LegacyFinishPackage(const std::string& package) {
    ProjectNewAt(package);
    // The index reader tells its own failure.
    OSStatusCode status = ProReadIndex(pro.url);
    if (status == kStatusOK) status = Fault("relink", pro.url);
    // The converted symbol table links contacts to their coils; interruption points find their partners on other
    // pages only now that every page is in the project.
    if (status == kStatusOK) SymRefRelinkAllPages();
    if (status == kStatusOK) status = Fault("rewrite", pro.url);
    // The pages were written from the legacy files alone: read again with the whole project, their fields show the
    // links (the partner's page and column) and they are written as the program writes its own pages.
    if (status == kStatusOK) status = ProjectRewritePages(pro.url, 0);
    if (status == kStatusOK) status = Fault("preview", pro.url);
    if (status == kStatusOK) status = PackageWritePreview(pro.url);
    if (status != kStatusOK) {
        // Nothing half-made stays behind: the package was made by the conversion and is the user's in no part.
        std::string made = pro.url;
        ProjectDispose();
        URLDeleteRecursive(made);
    }
    return status;
}

bool LegacyConfirmMismatches(int32_t mismatches, int32_t checked) {
    ShortString a = ShortStringFrom(std::to_string(mismatches));
    ShortString b = ShortStringFrom(std::to_string(checked));
    return AlertConfirm(kAlertSymbolLibraryCheck, &a, &b);
}

namespace {

// The import of the document; `path` is the file the user named (the document or one of its pages).
OSStatusCode ImportDocumentFile(const std::string& document, const std::string& path) {
    if (!LegacyIsDocument(document)) {
        AlertFileMessage(path, kMessageCannotOpenDocument);
        return kStatusSilent;
    }
    std::string target = document + ".vrf";
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        AlertFileMessage(target, kMessageNameExists);
        return kStatusSilent;
    }
    // The open project is closed first, so that the converted one can take its place; a project whose save failed
    // stays open with its changes, and nothing is converted.
    if (OSStatusCode closed = ProjectClose(ProjectWindow); closed != kStatusOK) return closed;
    LegacySetConfirm(LegacyConfirmMismatches);
    std::string package;
    OSStatusCode status = LegacyImportToPackage(document, package);
    LegacySetConfirm(nullptr);
    if (status == kStatusCancel) return status;
    if (status == kStatusPackageExists) {
        AlertFileMessage(target, kMessageNameExists);
        return kStatusSilent;
    }
    if (status == kStatusOK) status = LegacyFinishPackage(package);
    if (status != kStatusOK) {
        AlertFileError(document, kMessageConvertError, status);
        return status;
    }
    return ProjectOpenWindow(pro.url);
}

} // namespace

OSStatusCode LegacyImportFromPage(const std::string& pagePath) {
    return ImportDocumentFile(LegacyDocumentOfPage(pagePath), pagePath);
}

OSStatusCode LegacyImportDocument(const std::string& path) {
    if (LegacyIsPageName(path)) return LegacyImportFromPage(path);
    return ImportDocumentFile(path, path);
}

void LegacyConvertCommand() {
    std::string path = PanelOpenFile("", kPanelConvert);
    if (!path.empty()) static_cast<void>(LegacyImportDocument(path));
}
