// The symbol editor's guide.
#include "shell/symbol_info.h"

#include <string>

#include "core/short_string.h"
#include "core/ui_languages.h"
#include "platform/files.h"
#include "platform/win.h"
#include "shell/help_menu.h"
#include "ui/alerts.h"

namespace {

constexpr const char* kGuideName = "Info.pdf";
constexpr int32_t kMessageDocumentNotFound = 530;

const char* UILocalization() {
    uint16_t language = UILanguage();
    return language == kLanguageFrench ? "fr" : language == kLanguageEnglish ? "en" : "de";
}

} // namespace

void SymbolInfoOpen() {
    const char* localization = UILocalization();
    if (HelpOpenDocument(kGuideName, localization)) return;
    if (!FilesLocalizedResourcePath(kGuideName, localization).empty()) {
        WinBeep(); // there, but no application opened it
        return;
    }
    // The folder the guide belongs in: the language's folder of the resources the program reads.
    std::string resources = FilesResourceFolder();
    if (resources.empty()) resources = FilesExecutableFolder() + "/resources";
    ShortString folder = ShortStringFrom(resources + "/" + localization);
    ShortString name = ShortStringFrom(kGuideName);
    AlertMessageBeep(kMessageDocumentNotFound, &folder, &name);
}
