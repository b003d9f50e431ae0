// Open and save panels with their texts by panel code and a remembered folder per kind of file.
#include "ui/panels.h"

#include <array>

#include "core/short_string.h"
#include "platform/panel.h"
#include "platform/prefs.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"

namespace {

// The folders in use while the program runs, one per slot. Opening a panel reads only this copy;
// the preferences are read just by PrfGetDirURLs.
std::array<std::string, kPanelSlotCount> gPanelFolders;

std::string PanelSlotKey(int slot) {
    return "PrfDirURL" + std::to_string(slot);
}

int PanelSlot(PanelCode panelCode) {
    // Code 13 gives slot 5, and so does code 5: codes with equal low bits share a folder. The mask
    // keeps the result within 0 to 7, so it can index the array unchecked, provided
    // kPanelSlotCount stays at 8.
    return panelCode & 7;
}

std::string PanelFolderOf(const std::string& file) {
    std::string path = file;
    // A package may arrive as a folder path ending in a slash. Without the trimming, "/a/b.vrf/"
    // would give the package itself instead of "/a". A file directly under the root gives "/", and
    // a name without a slash gives an empty string.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The common starting point of the panels; the callers then override single fields, such as the
// prompt or the package types.
PanelOptions PanelOptionsFor(PanelCode panelCode) {
    PanelOptions options;
    options.title = PanelCopyText(1, panelCode);
    options.prompt = PanelCopyText(29, panelCode);
    options.startFolder = gPanelFolders[size_t(PanelSlot(panelCode))];
    // Project packages and symbol libraries are folders that are chosen as one document.
    options.packageTypes = {"vrf", "vrl"};
    return options;
}

} // namespace

std::string PanelCopyText(int32_t group, PanelCode panelCode) {
    ShortString text;
    text.length = 0;
    GetFileDialogText(text, group, panelCode);
    return ShortStringToStd(text);
}

void PrfGetDirURLs() {
    for (int slot = 0; slot < kPanelSlotCount; ++slot) {
        // A new empty string for each slot, so that a key that is not stored cannot pass on the
        // previous slot's folder.
        std::string folder;
        PrefsGetString(PanelSlotKey(slot), folder);
        gPanelFolders[size_t(slot)] = folder;
    }
}

// Empties only the copy in memory; the stored folders stay and come back with the next
// PrfGetDirURLs.
void PanelClearFolders() {
    for (std::string& folder : gPanelFolders)
        folder.clear();
}

std::string PanelRememberFolder(const std::string& chosenFile, int slot) {
    std::string folder = PanelFolderOf(chosenFile);
    // An empty folder or a slot out of range stores nothing, but the folder is still returned.
    if (folder.empty() || slot < 0 || slot >= kPanelSlotCount) return folder;
    gPanelFolders[size_t(slot)] = folder;
    PrefsSetString(PanelSlotKey(slot), folder);
    PrefsSynchronize();
    return folder;
}

std::string PanelOpenFile(const std::string& type, PanelCode panelCode) {
    PanelOptions options = PanelOptionsFor(panelCode);
    if (!type.empty()) options.allowedTypes = {type};
    std::vector<std::string> chosen = PanelChooseFiles(options);
    // Cancelling returns before the folder is remembered, so the slot keeps its old one.
    if (chosen.empty()) return {};
    PanelRememberFolder(chosen.front(), PanelSlot(panelCode));
    return chosen.front();
}

std::string PanelOpenDocument(const std::vector<std::string>& documentTypes, PanelCode panelCode) {
    PanelOptions options = PanelOptionsFor(panelCode);
    options.documentTypes = documentTypes;
    ShortString name;
    name.length = 0;
    GetMiscText(name, 10, 0);
    options.documentFilterName = ShortStringToStd(name);
    std::vector<std::string> chosen = PanelChooseFiles(options);
    if (chosen.empty()) return {};
    PanelRememberFolder(chosen.front(), PanelSlot(panelCode));
    return chosen.front();
}

std::vector<std::string> PanelOpenFiles(const std::string& type, PanelCode panelCode) {
    PanelOptions options = PanelOptionsFor(panelCode);
    // The panel code's own prompt is dropped for this panel.
    options.prompt.clear();
    if (!type.empty()) options.allowedTypes = {type};
    options.multiple = true;
    std::vector<std::string> chosen = PanelChooseFiles(options);
    // The first file alone decides the folder, however many were chosen.
    if (!chosen.empty()) PanelRememberFolder(chosen.front(), PanelSlot(panelCode));
    return chosen;
}

std::string PanelOpenAny(const std::vector<std::string>& types, PanelCode panelCode, const std::string& startWhenNone) {
    PanelOptions options = PanelOptionsFor(panelCode);
    // The substitute serves this one panel and is not written to the slot.
    if (options.startFolder.empty()) options.startFolder = startWhenNone;
    options.prompt.clear();
    options.allowedTypes = types;
    // Packages are browsed as folders here, so that a page file inside a project can be chosen.
    options.packageTypes.clear();
    std::vector<std::string> chosen = PanelChooseFiles(options);
    if (chosen.empty()) return {};
    PanelRememberFolder(chosen.front(), PanelSlot(panelCode));
    return chosen.front();
}

std::string PanelSaveFile(const std::string& defaultName, const std::string& type, PanelCode panelCode) {
    PanelOptions options = PanelOptionsFor(panelCode);
    if (!type.empty()) options.allowedTypes = {type};
    options.defaultName = defaultName;
    // The dialog's edit menu is in place only while the panel runs. It is put back before the
    // result is looked at, so a cancelled panel restores it too.
    EditMenuInstallDialog();
    std::string chosen = PanelChooseSavePath(options);
    EditMenuRestore();
    if (!chosen.empty()) PanelRememberFolder(chosen, PanelSlot(panelCode));
    return chosen;
}

std::string PanelSaveNamed(const std::string& defaultName, PanelCode panelCode) {
    PanelOptions options = PanelOptionsFor(panelCode);
    options.message = PanelCopyText(17, panelCode);
    options.defaultName = defaultName;
    EditMenuInstallDialog();
    std::string chosen = PanelChooseSavePath(options);
    EditMenuRestore();
    return chosen;
}

std::string PanelChooseFolderFor(PanelCode panelCode) {
    PanelOptions options = PanelOptionsFor(panelCode);
    options.message = PanelCopyText(17, panelCode);
    EditMenuInstallDialog();
    std::string chosen = PanelChooseFolder(options);
    EditMenuRestore();
    if (chosen.empty()) return chosen;
    int slot = PanelSlot(panelCode);
    // The chosen folder itself is stored. PanelRememberFolder would not do here, as it keeps the
    // parent: for "/a/b" it would store "/a".
    gPanelFolders[size_t(slot)] = chosen;
    PrefsSetString(PanelSlotKey(slot), chosen);
    PrefsSynchronize();
    return chosen;
}
