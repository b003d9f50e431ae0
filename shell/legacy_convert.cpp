// Legacy documents converted from the File menu and opened as packages.
#include "shell/legacy_convert.h"

#include <filesystem>

#include "core/project.h"
#include "exchange/legacy_documents.h"
#include "shell/file_menu.h"
#include "shell/project_lifecycle.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {

// The message that names an item that exists already.
constexpr int32_t kMessageNameExists = 520;
constexpr int32_t kAlertSymbolLibraryCheck = 9122;
constexpr int32_t kPanelConvert = 81; // "Convert Schematics"

} // namespace

bool LegacyConfirmMismatches(int32_t mismatches, int32_t checked) {
    ShortString a = ShortStringFrom(std::to_string(mismatches));
    ShortString b = ShortStringFrom(std::to_string(checked));
    return AlertConfirm(kAlertSymbolLibraryCheck, &a, &b);
}

OSStatusCode ProjectOpenLegacyDocument(const std::string& path) {
    std::string document = LegacyIsPageName(path) ? LegacyDocumentOfPage(path) : path;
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
    // The open project is closed first, so that the converted one can take its place.
    if ((pro.flags & kProWindowOpen) && ProjectWindow) {
        OSStatusCode closed = ProjectCloseWindow(ProjectWindow);
        if (closed == kStatusCancel) return closed;
    }
    LegacySetConfirm(LegacyConfirmMismatches);
    std::string package;
    OSStatusCode status = LegacyConvertDocument(document, package);
    LegacySetConfirm(nullptr);
    if (status == kStatusCancel) return status;
    if (status == kStatusPackageExists) {
        AlertFileMessage(target, kMessageNameExists);
        return kStatusSilent;
    }
    if (status != kStatusOK) {
        AlertFileError(document, kMessageConvertError, status);
        return status;
    }
    return ProjectOpenPackage(package);
}

void LegacyConvertCommand() {
    std::string path = PanelOpenFile("", kPanelConvert);
    if (!path.empty()) static_cast<void>(ProjectOpenLegacyDocument(path));
}
