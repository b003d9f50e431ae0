// The Help menu and the update check.
#include "shell/help_menu.h"

#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

#include "core/bundle_services.h"
#include "core/dates.h"
#include "core/edition.h"
#include "core/overlay_menu_items.h"
#include "core/preferences_record.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/menu.h"
#include "platform/net.h"
#include "platform/prefs.h"
#include "platform/sys.h"
#include "shell/menu_bar.h"
#include "shell/preferences.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/menu_build.h"

// The result tells whether the document opened; OpenInLanguageOrder relies on it to decide whether
// to try the next language.
bool HelpOpenDocument(const std::string& name, const char* localization) {
    return BundleOpenLocalized(ShortStringFrom(name), localization);
}

namespace {

constexpr int32_t kAlertNewerVersion = 9210, kAlertUpToDate = 9211;
constexpr int32_t kHelpMenu = 264;
// Marks a separator row in HelpMenuBuild's table; it lies far outside the HelpItem ids, so it
// cannot be taken for one.
constexpr uint32_t kSeparatorCode = 0xFFFFFFFFu;
constexpr int32_t kMiscSingleTexts = 5, kMiscDownloadsPage = 22;
// The ids equal the items' positions in the menu: the gaps 2, 6 and 9 are the separators of
// HelpMenuBuild's table. The downloads id also selects the menu text that holds its path, so
// moving an entry means keeping ids, table and texts in step.
enum HelpItem {
    kHelpMail = 1,
    kHelpDownloads = 3,
    kHelpUpdate = 4,
    kHelpReleaseNotes = 5,
    kHelpShortInstructions = 7,
    kHelpUserGuide = 8,
    kHelpNews = 10,
    kHelpLicence = 11,
};

// A missing key reads as an empty string, whatever the failed lookup left in the value.
std::string PrefString(std::string_view key) {
    std::string value;
    if (!PrefsGetString(key, value)) value.clear();
    return value;
}

// The path of a text of the program (misc texts hold paths under the server, never a host).
std::string MiscPath(int32_t group, int32_t item) {
    ShortString text;
    text.length = 0;
    GetMiscText(text, group, item);
    return ShortStringToStd(text);
}

// Spaces and other characters a URL path cannot hold are percent-encoded.
std::string EncodePath(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned because isalnum and the hex index need values from 0 to 255. A
    // space (0x20) becomes %20. A percent sign is encoded as well, so the path must arrive
    // unencoded: "%20" would turn into "%2520".
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::string_view("/-._~").find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Unlike EncodePath this also encodes the slash, and with it & and =, so that the text can stand
// as one field value of a mailto link without ending the field.
void AppendEncoded(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// The downloads page: the path the menu's text for the item holds.
std::string DownloadsPagePath() {
    ShortString text;
    text.length = 0;
    GetMenuText(text, kHelpMenu, kHelpDownloads);
    return ShortStringToStd(text);
}

// Without a usable server the URL is empty and nothing is launched.
bool OpenUnderServer(std::string_view path) {
    std::string url = UpdateURL(path);
    return !url.empty() && LaunchURL(url) == kLaunchOK;
}

// The program's documents in the languages of the list, first found first: French, English and (for any other
// language) German names.
struct DocumentNames {
    const char* fr;
    const char* en;
    const char* de;
};
constexpr DocumentNames kShortInstructions{"Raccourcis.pdf", "ShortInstructions.pdf", "Kurzbefehle.pdf"};
constexpr DocumentNames kUserGuide{"Guide de l'utilisateur.pdf", "Users Guide.pdf", "Handbuch.pdf"};

// Tries at most the first three languages of the list and stops at the first document that opens.
// When none opens, nothing further happens and no message appears.
void OpenInLanguageOrder(const DocumentNames& names) {
    for (int32_t i = 0; i < UILanguageCount && i < 3; ++i) {
        uint16_t language = UILanguages[i];
        bool opened = language == kLanguageFrench    ? HelpOpenDocument(names.fr, "fr")
                      : language == kLanguageEnglish ? HelpOpenDocument(names.en, "en")
                                                     : HelpOpenDocument(names.de, "de");
        if (opened) return;
    }
}

bool Shipped(const char* name, const char* localization) {
    std::string path = FilesLocalizedResourcePath(name, localization);
    return !path.empty() && FilesExists(path);
}

bool AnyShipped(const DocumentNames& names) {
    return Shipped(names.fr, "fr") || Shipped(names.en, "en") || Shipped(names.de, "de");
}

} // namespace

// The request holds what the read needs from the preferences, so it can be handed to another
// thread. Its URL is empty when no server is set, which UpdateReadBuildWith checks before reading.
UpdateRequest UpdateRequestFromPreferences() {
    UpdateRequest request;
    request.url = UpdateURL(kBuildFilePath);
    request.user = PrefString(kPrfKeyUpdateUser);
    request.password = PrefString(kPrfKeyUpdatePassword);
    return request;
}

// Reads whatever scheme UpdateServer lets through, not only FTP, bounded in size and time. The
// caller takes 0 as success; the error details are dropped here.
int32_t FTPReadURL(const UpdateRequest& request, std::vector<uint8_t>& data) {
    NetReadLimits limits;
    limits.maxBytes = kBuildFileLimit;
    limits.user = request.user;
    limits.password = request.password;
    NetError error;
    return NetReadURL(request.url, data, kBuildReadSeconds, error, limits);
}

// Gives the server address in the form UpdateURL can extend, or an empty string when the
// preference is missing or unusable. Empty is the sign for "no server" that the menu and the
// update check go by.
std::string UpdateServer() {
    std::string server = PrefString("PrfUpdateServer");
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    bool scheme = false;
    for (std::string_view s : {"http://", "https://", "ftp://", "ftps://"})
        if (server.size() > s.size() && server.compare(0, s.size(), s) == 0) scheme = true;
    if (!scheme) return {};
    // The server goes into the URL unencoded, so spaces, control characters and non-ASCII bytes
    // rule it out.
    for (unsigned char c : server)
        if (c <= 0x20 || c >= 0x7F) return {};
    return server;
}

// Nothing is put between the two parts, and the server has lost its trailing slashes, so the path
// has to bring its own leading slash.
std::string UpdateURL(std::string_view path) {
    std::string server = UpdateServer();
    if (server.empty()) return {};
    return server + EncodePath(path);
}

// Splits the data into a build number, white space and a version that runs to the next control
// character: "1234 7.1" and a line feed give 1234 and "7.1". Fewer than 4 bytes give 0 and an
// empty version.
int32_t UpdateParseBuild(std::string_view data, std::string& version) {
    version.clear();
    if (data.size() < 4) return 0;
    size_t at = 0;
    std::string number;
    // The cast keeps bytes from 0x80 up above the limit where char is signed. Data that starts
    // with white space leaves the number empty, so the build is 0.
    while (at < data.size() && uint8_t(data[at]) >= 33)
        number += data[at++];
    while (at < data.size() && uint8_t(data[at]) < 33)
        ++at;
    while (at < data.size() && uint8_t(data[at]) >= 32)
        version += data[at++];
    int32_t value = 0;
    for (char c : number) {
        // The first non-digit ends the number: "1234b" gives 1234.
        if (c < '0' || c > '9') break;
        // Keeps the next step within 32 bits: from 100000000 the largest result is 1000000009.
        // Further digits are dropped, so "12345678901" gives 123456789.
        if (value > 100000000) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

int32_t UpdateReadBuild(std::string& version) {
    return UpdateReadBuildWith(UpdateRequestFromPreferences(), version);
}

int32_t UpdateReadBuildWith(const UpdateRequest& request, std::string& version) {
    version.clear();
    if (request.url.empty()) return 0;
    std::vector<uint8_t> data;
    int32_t status = FTPReadURL(request, data);
    // A failed read is the same as no newer build; its description is not shown anywhere.
    if (status != 0) return 0;
    return UpdateParseBuild(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), version);
}

// A newer build is announced in either case; showAnswer only decides whether the user also hears
// that there is none.
void UpdateShowAnswer(int32_t build, const std::string& version, bool showAnswer) {
    ShortString text = ShortStringFrom(version.substr(0, 255));
    if (build >= kNewerBuild) {
        // Download: the desktop's default application fetches the current archive.
        if (AlertAskInfo(kAlertNewerVersion, nullptr, &text)) OpenUnderServer(MiscPath(7, 0));
    } else if (showAnswer) {
        AlertAskInfo(kAlertUpToDate, nullptr, &text);
    }
}

void UpdateCheck(bool showAnswer) {
    std::string version;
    int32_t build = UpdateReadBuild(version);
    UpdateShowAnswer(build, version, showAnswer);
}

bool UpdateCheckWeekly(uint32_t today, const std::function<void()>& run) {
    if (UpdateServer().empty()) return false;
    // With a last check on day 100, day 107 still returns here (107 >= 107) and day 108 goes on.
    if (prf.PrfCheckDay + 7 >= today) return false;
    bool due = (prf.PrfAppOption & kPrfAppUpdateCheck) != 0;
    // The day is stored before the read and even when the option is off, so a failed read is not
    // repeated at the next start but waits for the next interval.
    prf.PrfCheckDay = today;
    if (due && run) run();
    return due;
}

void UpdateCheckWeeklyAtStart() {
    UpdateCheckWeekly(DaysSince1904(), [] {
        // The read waits on the network: it runs apart, and only its answer comes back to the main thread. What it
        // needs of the preferences is read here: they are not to be reached from another thread.
        std::thread([request = UpdateRequestFromPreferences()] {
            std::string version;
            int32_t build = UpdateReadBuildWith(request, version);
            // Build and version are copied into the callback, because this thread's locals may be
            // gone by the time the main thread runs it. The false keeps a start without a newer
            // version silent.
            AppRunOnMainThread([build, version] { UpdateShowAnswer(build, version, false); });
        }).detach();
    });
}

void UpdateOpenEditionArchive() {
    std::string path = MiscPath(7, int32_t(EditionSignature()));
    // Falls back to the general archive, the one UpdateShowAnswer opens. If that path is empty
    // too, nothing is opened, since an empty path would lead to the bare server address.
    if (path.empty()) path = MiscPath(7, 0);
    if (!path.empty()) OpenUnderServer(path);
}

// Builds a mail whose body starts with the user's name, the program version and the system
// version, each on its own line, then leaves room for the message. The %0A line breaks are added
// directly, as AppendEncoded would turn their percent sign into %25.
std::string MailComposeSupport() {
    std::string text = "mailto:" + SupportMailAddress + "?subject=Orvanta&body=";
    ShortString name;
    name.length = 0;
    UserGetFullName(name, 32, kTextEncodingUTF8);
    AppendEncoded(text, ShortStringToStd(name));
    text += "%0A";
    ShortString program;
    program.length = 0;
    GetMiscText(program, 10, 0);
    std::string version =
        ShortStringToStd(program) + " " + kAppShortVersion + " (" + std::to_string(kRunningBuild) + ")";
    AppendEncoded(text, version);
    text += "%0A";
    AppendEncoded(text, SysVersionText());
    text += "%0A%0A%0A";
    return text;
}

void HelpMailSupport() {
    static_cast<void>(LaunchURL(MailComposeSupport()));
}

void HelpDownloadsPage() {
    OpenUnderServer(DownloadsPagePath());
}

// With the Option key down the edition's archive opens at once, with no version check. Otherwise
// the build is read on the calling thread, which waits for it, and the user gets an answer even
// when nothing newer exists.
void HelpUpdateCommand() {
    if (KeyIsOptionDown()) {
        UpdateOpenEditionArchive();
        return;
    }
    UpdateCheck(true);
}

void HelpReleaseNotes() {
    OpenUnderServer(kReleaseNotesPath);
}

void HelpShortInstructions() {
    OpenInLanguageOrder(kShortInstructions);
}

void HelpUserGuide() {
    OpenInLanguageOrder(kUserGuide);
}

void HelpNews() {
    OpenUnderServer(kNewsPath);
}

// Every interface language other than French, English included, gets the German document.
void HelpLicenceAgreement() {
    if (UILanguage() == kLanguageFrench)
        HelpOpenDocument("Contrat de licence logiciel.pdf", "fr");
    else
        HelpOpenDocument("Lizenzvertrag.pdf", "de");
}

bool HelpHasShortInstructions() {
    return AnyShipped(kShortInstructions);
}

bool HelpHasUserGuide() {
    return AnyShipped(kUserGuide);
}

bool HelpHasLicence() {
    return Shipped("Contrat de licence logiciel.pdf", "fr") || Shipped("Lizenzvertrag.pdf", "de");
}

namespace {

// The documents the program's resources hold, looked up when the menu is built: they do not change while it runs.
struct ShippedDocuments {
    bool shortInstructions = false, guide = false, licence = false;
};
// Filled by HelpMenuBuild and read by HelpMenuUpdate; until then all three document items count as
// absent.
ShippedDocuments gShipped;

} // namespace

void HelpMenuBuild() {
    // Has to come before the HelpMenuUpdate call at the end, which enables the document items from
    // these values.
    gShipped = {HelpHasShortInstructions(), HelpHasUserGuide(), HelpHasLicence()};
    struct Entry {
        uint32_t code;
        void (*handler)();
    };
    static constexpr Entry kItems[] = {
        {kHelpMail, HelpMailSupport},
        {kSeparatorCode, nullptr},
        {kHelpDownloads, HelpDownloadsPage},
        {kHelpUpdate, HelpUpdateCommand},
        {kHelpReleaseNotes, HelpReleaseNotes},
        {kSeparatorCode, nullptr},
        {kHelpShortInstructions, HelpShortInstructions},
        {kHelpUserGuide, HelpUserGuide},
        {kSeparatorCode, nullptr},
        {kHelpNews, HelpNews},
        {kHelpLicence, HelpLicenceAgreement},
    };
    Menu* menu = MenuCreateTitled(kHelpMenu);
    if (!menu) return;
    MenuSetShowsCheckColumn(menu, false);
    for (const Entry& e : kItems) {
        if (e.code == kSeparatorCode)
            MenuAddSeparator(menu);
        else
            MenuAddItem(menu, kHelpMenu, e.code, 0, e.handler);
    }
    MenuBarAppendMenu(menu, kHelpMenu);
    MenuRelease(menu);
    HelpMenuUpdate();
}

// Can run again after the server preference changes: it finds the menu anew and reads the server
// afresh, but keeps the document lookup made at build time. Does nothing while the menu is not in
// the main menu.
void HelpMenuUpdate() {
    Menu* menu = MenuFindInMainMenu(kHelpMenu);
    if (!menu) return;
    bool server = !UpdateServer().empty();
    MenuEnableItem(menu, kHelpMail, true);
    // These four open or read something under the update server, so they are of use only when one
    // is set; mail needs none.
    for (int item : {kHelpDownloads, kHelpUpdate, kHelpReleaseNotes, kHelpNews})
        MenuEnableItem(menu, item, server);
    MenuEnableItem(menu, kHelpShortInstructions, gShipped.shortInstructions);
    MenuEnableItem(menu, kHelpUserGuide, gShipped.guide);
    MenuEnableItem(menu, kHelpLicence, gShipped.licence);
    // The downloads item names the page it opens; without a server it has none and says what it would open.
    if (MenuItem* downloads = MenuGetItem(menu, kHelpDownloads))
        MenuItemSetTitle(downloads, server ? UpdateServer() + EncodePath(DownloadsPagePath())
                                           : MiscPath(kMiscSingleTexts, kMiscDownloadsPage));
}
