// The Help menu: the support mail, the program's own documents, the web pages under the update server the user
// names, and the update check that reads the build-number file from that server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Menu;

// The build this program is; a build file announcing a higher number names a newer version.
constexpr int32_t kRunningBuild = 419;
// The first build number that counts as newer.
constexpr int32_t kNewerBuild = 420;
// The most of the build file that is read.
constexpr size_t kBuildFileLimit = 4096;
// Seconds a read of the build file may take.
constexpr int kBuildReadSeconds = 3;

// Paths under the update server.
constexpr std::string_view kBuildFilePath = "/public_html/Downloads/Build_640.txt";
constexpr std::string_view kReleaseNotesPath = "/Downloads/Release_Notes_64.txt";
constexpr std::string_view kNewsPath = "/Downloads/Orvanta_News.pdf";

// The server address of the preference PrfUpdateServer without a trailing slash; empty when it is not set or is no
// http, https, ftp or ftps address of printable characters.
std::string UpdateServer();
// The server address followed by the path; empty without a server.
std::string UpdateURL(std::string_view path);

// The build number at the start of the data and the version text after it (up to the first control character);
// 0 for data shorter than 4 bytes. Never reads past the data.
int32_t UpdateParseBuild(std::string_view data, std::string& version);
// What a read of the build file needs of the preferences: the file's address under the server (empty without a
// server) and the account PrfUpdateUser and PrfUpdatePassword, read on the main thread before a read that runs apart.
struct UpdateRequest {
    std::string url;
    std::string user;
    std::string password;
};
UpdateRequest UpdateRequestFromPreferences();
// Reads the build file from the server (at most kBuildFileLimit bytes, signing in with PrfUpdateUser and
// PrfUpdatePassword when set); 0 when it cannot be read. The second form takes nothing from the preferences and
// may run on any thread.
int32_t UpdateReadBuild(std::string& version);
int32_t UpdateReadBuildWith(const UpdateRequest& request, std::string& version);
// The request's file read from the update server into the empty buffer with its account, at most the build file's
// size and within the check's time-out; 0 or the read's error code. Takes nothing from the preferences, so that the
// weekly check's thread may run it.
int32_t FTPReadURL(const UpdateRequest& request, std::vector<uint8_t>& data);
// What a read found: alert 9210 for a newer build (its Download button opens the edition's archive), alert 9211 for
// none when the answer is to be shown.
void UpdateShowAnswer(int32_t build, const std::string& version, bool showAnswer);
// Reads the build file and shows the answer.
void UpdateCheck(bool showAnswer);
// The weekly rule on day `today` (days since 1904): with a server, and more than seven days after PrfCheckDay, a
// check runs when the preference switches it on, and PrfCheckDay becomes today either way. Without a server nothing
// happens. True when a check is due; `run` does the reading (the start-up passes one that reads away from the main
// thread).
bool UpdateCheckWeekly(uint32_t today, const std::function<void()>& run);
// The start-up form: the read runs on a thread of its own and the answer is shown on the main thread, so that the
// first window is never held up.
void UpdateCheckWeeklyAtStart();
// Opens the download archive of the running edition.
void UpdateOpenEditionArchive();

// The mailto: link of the support mail: the user's name, the program's name, version and build, the system's name
// and version.
std::string MailComposeSupport();
void HelpMailSupport();
void HelpDownloadsPage();
void HelpUpdateCommand();
void HelpReleaseNotes();
void HelpShortInstructions();
void HelpUserGuide();
void HelpNews();
void HelpLicenceAgreement();
// Whether the program ships the short instructions, the user guide or the licence agreement in any language.
bool HelpHasShortInstructions();
bool HelpHasUserGuide();
bool HelpHasLicence();

// Builds the Help menu (264) and appends it to the menu bar.
void HelpMenuBuild();
// Enables the items that can work now: the web-page items and the check only with a server, the documents only when
// shipped; the downloads item is titled with its address.
void HelpMenuUpdate();

// Opens the program's document of that name in the localization's folder of the resources (else the one beside
// them) with the desktop's reader; true when something opened.
bool HelpOpenDocument(const std::string& name, const char* localization);
