// The Help menu and the update check against a small HTTP server of the test's own on 127.0.0.1: the build cases,
// the read limit, the alerts, the weekly rule, the start-up check that runs apart from the first window, the account
// that never shows, the support mail and the program's own documents.
#include "shell/help_menu.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/overlay_menu_items.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/menu.h"
#include "platform/pdf.h"
#include "platform/prefs.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/menu_bar.h"
#include "shell/preferences.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Answers every request with one body; remembers the requests. With `hold` set, each answer waits until Release.
class TinyServer {
public:
    explicit TinyServer(std::string body, bool hold = false) : body_(std::move(body)), hold_(hold) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TinyServer() {
        Release();
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    size_t Sent() const { return sent_; }

private:
    void Serve() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            {
                std::unique_lock lock(mutex_);
                requests_.push_back(request);
                if (hold_) cv_.wait(lock, [this] { return released_; });
            }
            std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                               "\r\nContent-Type: text/plain\r\n\r\n";
            send(c, head.data(), head.size(), MSG_NOSIGNAL);
            for (size_t at = 0; at < body_.size();) {
                ssize_t n = send(c, body_.data() + at, std::min<size_t>(4096, body_.size() - at), MSG_NOSIGNAL);
                if (n <= 0) break;
                at += size_t(n);
                sent_ += size_t(n);
            }
            close(c);
        }
    }
    std::string body_;
    bool hold_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> sent_{0};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::vector<std::string> requests_;
};

class HelpUpdate : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        // What the program hands to the desktop's applications is taken here: nothing starts.
        savedReceiver_ = LaunchSetReceiver([this](const std::string& url) {
            opened_.push_back(url);
            return kLaunchOK;
        });
    }
    void TearDown() override {
        LaunchSetReceiver(savedReceiver_);
        FilesSetResourceFolder("");
        ProjectWindowTest::TearDown();
    }
    void UseServer(const std::string& address) {
        PrefsSetString("PrfUpdateServer", address);
        HelpMenuUpdate();
    }
    // Alerts answered with the given button, their texts kept.
    void AnswerAlerts(int button) {
        // An answer no alert took (a case without an alert) goes first.
        while (AlertScriptedLeft() > 0)
            static_cast<void>(AlertRun(AlertSpec{}));
        alerts_.clear();
        AlertScriptWith([this, button](const AlertSpec& a) {
            alerts_.push_back(a.message + " | " + a.informative);
            return button;
        });
    }
    MenuItem* HelpItem(int position) { return MenuGetItem(MenuFindInMainMenu(264), position); }

    std::vector<std::string> opened_;
    LaunchReceiver savedReceiver_;
    Override<uint32_t> checkDay_{prf.PrfCheckDay, prf.PrfCheckDay};
    Override<uint32_t> appOption_{prf.PrfAppOption, prf.PrfAppOption};
};

} // namespace

TEST(UpdateParseBuild, NumberAndVersionText) {
    struct Case {
        const char* what;
        std::string data;
        int32_t build;
        std::string version;
    } cases[] = {
        {"the running build", "419 6.3", 419, "6.3"},
        {"a newer one, CR LF ended", "425 6.4.2\r\nmore", 425, "6.4.2"},
        {"fewer than four bytes", "42", 0, ""},
        {"blank lines before the version", "425\r\n\r\n6.4", 425, "6.4"},
        {"number only", "4250", 4250, ""},
        {"no digits", "abcd efg", 0, "efg"},
        {"empty", "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string version = "left";
        EXPECT_EQ(UpdateParseBuild(c.data, version), c.build) << c.what;
        EXPECT_EQ(version, c.version) << c.what;
    }
}

// Without an address nothing reaches out: the check, the web pages and the weekly rule are off.
TEST_F(HelpUpdate, WithoutAServerTheNetworkItemsAreOffAndTheWeeklyCheckDoesNothing) {
    PrefsRemove("PrfUpdateServer");
    HelpMenuUpdate();
    for (int item : {3, 4, 5, 10})
        EXPECT_FALSE(MenuItemIsEnabled(HelpItem(item))) << item;
    EXPECT_TRUE(MenuItemIsEnabled(HelpItem(1))) << "the mail needs no server";
    // The downloads item says what it opens, in the language of the menu, and shows no path of the server.
    const uint16_t language = UILanguages[0];
    const std::pair<uint16_t, const char*> titles[] = {{kLanguageEnglish, "Downloads Page \xE2\x80\xA6"},
                                                       {kLanguageGerman, "Download-Seite \xE2\x80\xA6"},
                                                       {kLanguageFrench, "Page de t\xC3\xA9l\xC3\xA9"
                                                                         "chargement \xE2\x80\xA6"}};
    for (const auto& [each, title] : titles) {
        UILanguages[0] = each;
        HelpMenuUpdate();
        EXPECT_EQ(MenuItemGetTitle(HelpItem(3)), title);
    }
    UILanguages[0] = language;
    HelpMenuUpdate();
    prf.PrfCheckDay = 100;
    prf.PrfAppOption |= kPrfAppUpdateCheck;
    bool ran = false;
    EXPECT_FALSE(UpdateCheckWeekly(200, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(prf.PrfCheckDay, 100u);
    // An address that is no web or file-server address counts as none.
    UseServer("file:///etc/passwd");
    EXPECT_FALSE(MenuItemIsEnabled(HelpItem(4)));
    EXPECT_EQ(UpdateURL("/x"), "");
}

TEST_F(HelpUpdate, BuildCasesGiveTheirAlerts) {
    struct Case {
        const char* what;
        std::string body;
        bool show;
        std::vector<std::string> alerts;
    } cases[] = {
        {"up to date, asked",
         "419 6.3\n",
         true,
         {"This version is up-to-date! | Orvanta 6.3 is currently the newest version available."}},
        {"up to date, weekly", "419 6.3\n", false, {}},
        {"newer, asked", "425 6.4.2\n", true, {"Newer version available!"}},
        {"newer, weekly", "425 6.4.2\n", false, {"Newer version available!"}},
        {"too short",
         "42",
         true,
         {"This version is up-to-date! | Orvanta  is currently the newest version available."}},
    };
    for (const Case& c : cases) {
        TinyServer server(c.body);
        UseServer(server.Address() + "/");
        EXPECT_TRUE(MenuItemIsEnabled(HelpItem(4))) << c.what;
        AnswerAlerts(2); // Cancel the download
        UpdateCheck(c.show);
        ASSERT_EQ(alerts_.size(), c.alerts.size()) << c.what;
        for (size_t i = 0; i < alerts_.size(); ++i)
            EXPECT_EQ(alerts_[i].substr(0, c.alerts[i].size()), c.alerts[i]) << c.what;
        if (c.body.rfind("425", 0) == 0) {
            EXPECT_NE(alerts_[0].find("6.4.2"), std::string::npos) << c.what;
        }
        ASSERT_EQ(server.Requests().size(), 1u) << c.what;
        EXPECT_NE(server.Requests()[0].find("GET /public_html/Downloads/Build_640.txt "), std::string::npos);
        EXPECT_TRUE(opened_.empty()) << c.what << ": Cancel downloads nothing";
    }
    // Download opens the current archive under the server.
    TinyServer server("425 6.4.2\n");
    UseServer(server.Address());
    AnswerAlerts(1);
    UpdateCheck(true);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], server.Address() + "/Downloads/Orvanta_64.zip");
}

// A server that sends far more than a build file: at most 4 KB is read.
TEST_F(HelpUpdate, AtMostFourKilobytesAreRead) {
    TinyServer server("425 " + std::string(200000, 'x'));
    UseServer(server.Address());
    std::string version;
    EXPECT_EQ(UpdateReadBuild(version), 425);
    EXPECT_LE(version.size() + 4, kBuildFileLimit);
    EXPECT_GE(version.size(), 1000u);
}

TEST_F(HelpUpdate, TheWeeklyRuleRunsOnTheEighthDay) {
    TinyServer server("419 6.3");
    UseServer(server.Address());
    prf.PrfAppOption |= kPrfAppUpdateCheck;
    prf.PrfCheckDay = 1000;
    int runs = 0;
    auto run = [&] { ++runs; };
    EXPECT_FALSE(UpdateCheckWeekly(1007, run));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(prf.PrfCheckDay, 1000u);
    EXPECT_TRUE(UpdateCheckWeekly(1008, run));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(prf.PrfCheckDay, 1008u);
    // Switched off: no check, but the day moves on.
    prf.PrfAppOption &= ~kPrfAppUpdateCheck;
    EXPECT_FALSE(UpdateCheckWeekly(1020, run));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(prf.PrfCheckDay, 1020u);
}

// The start-up check returns while the server still holds its answer; the alert comes once the answer is in.
TEST_F(HelpUpdate, TheStartUpCheckNeverHoldsUpTheFirstWindow) {
    TinyServer server("425 6.4.2\n", true);
    UseServer(server.Address());
    prf.PrfAppOption |= kPrfAppUpdateCheck;
    prf.PrfCheckDay = 0;
    AnswerAlerts(2);
    UpdateCheckWeeklyAtStart();
    EXPECT_TRUE(alerts_.empty()) << "nothing shown before the server answered";
    // The request reaches the held server while the main thread is free.
    for (int i = 0; i < 2000 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(alerts_.empty());
    server.Release();
    for (int i = 0; i < 2000 && alerts_.empty(); ++i) {
        WinProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("6.4.2"), std::string::npos);
}

// The account signs in apart from the URL: the server sees it, no alert and no error text shows the password.
TEST_F(HelpUpdate, TheAccountsPasswordNeverShows) {
    const std::string password = "pw-Never-Shown-7";
    PrefsSetString(kPrfKeyUpdateUser, "orvantax");
    PrefsSetString(kPrfKeyUpdatePassword, password);
    {
        TinyServer server("419 6.3");
        UseServer(server.Address());
        AnswerAlerts(1);
        UpdateCheck(true);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_NE(server.Requests()[0].find("Authorization: Basic "), std::string::npos) << "the account is sent";
        EXPECT_EQ(server.Requests()[0].find(password), std::string::npos) << "never in the clear in the request line";
        EXPECT_EQ(server.Requests()[0].find("GET /public_html/Downloads/Build_640.txt "), 0u);
    }
    // A server that is gone: the up-to-date answer with an empty version, nothing of the account.
    UseServer("http://127.0.0.1:1");
    AnswerAlerts(1);
    UpdateCheck(true);
    ASSERT_EQ(alerts_.size(), 1u);
    for (const std::string& a : alerts_)
        EXPECT_EQ(a.find(password), std::string::npos) << a;
    EXPECT_EQ(MailComposeSupport().find(password), std::string::npos);
}

TEST_F(HelpUpdate, TheSupportMailNamesTheProgramAndTheSystem) {
    std::string mail = MailComposeSupport();
    EXPECT_EQ(mail.rfind("mailto:", 0), 0u);
    EXPECT_NE(mail.find("?subject=Orvanta&body="), std::string::npos);
    EXPECT_NE(mail.find("Orvanta%20Zarvo%206.4.0%20%28419%29%0A"), std::string::npos) << mail;
    std::string system = SysVersionText();
    ASSERT_FALSE(system.empty());
    std::string first = system.substr(0, system.find(' '));
    EXPECT_NE(mail.find(first), std::string::npos) << mail << " names " << system;
    EXPECT_EQ(mail.find("MacOS"), std::string::npos);
    EXPECT_EQ(mail.find(' '), std::string::npos) << "a valid link";
    HelpMailSupport();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], mail);
}

TEST_F(HelpUpdate, DocumentsOpenInTheFirstLanguageThatHasThem) {
    struct Case {
        const char* what;
        std::vector<uint16_t> languages;
        std::vector<std::string> missing;
        void (*command)();
        std::string opened;
    } cases[] = {
        {"licence in French",
         {kLanguageFrench, kLanguageEnglish, kLanguageFrench},
         {},
         HelpLicenceAgreement,
         "fr/Contrat de licence logiciel.pdf"},
        {"licence otherwise German",
         {kLanguageEnglish, kLanguageGerman, kLanguageFrench},
         {},
         HelpLicenceAgreement,
         "de/Lizenzvertrag.pdf"},
        {"guide falls back to German",
         {kLanguageEnglish, kLanguageGerman, kLanguageFrench},
         {"en/Users Guide.pdf"},
         HelpUserGuide,
         "de/Handbuch.pdf"},
        {"short instructions in English",
         {kLanguageEnglish, kLanguageGerman, kLanguageFrench},
         {},
         HelpShortInstructions,
         "en/ShortInstructions.pdf"},
    };
    // The documents a build may ship, in every language.
    const std::string shipped[] = {"fr/Contrat de licence logiciel.pdf",
                                   "de/Lizenzvertrag.pdf",
                                   "fr/Guide de l'utilisateur.pdf",
                                   "en/Users Guide.pdf",
                                   "de/Handbuch.pdf",
                                   "fr/Raccourcis.pdf",
                                   "en/ShortInstructions.pdf",
                                   "de/Kurzbefehle.pdf"};
    for (const Case& c : cases) {
        // A resource folder holding every document but the missing ones.
        TempFolder resources;
        for (const std::string& document : shipped) {
            if (std::find(c.missing.begin(), c.missing.end(), document) != c.missing.end()) continue;
            std::filesystem::create_directories(resources / document.substr(0, 2));
            ASSERT_EQ(FilesWriteAtomic(resources / document, "%PDF-1.4\n"), 0);
        }
        FilesSetResourceFolder(resources.Path());
        for (size_t i = 0; i < 3; ++i)
            UILanguages[i] = c.languages[i];
        UILanguageCount = 3;
        opened_.clear();
        c.command();
        ASSERT_EQ(opened_.size(), 1u) << c.what;
        gchar* path = g_filename_from_uri(opened_[0].c_str(), nullptr, nullptr);
        ASSERT_NE(path, nullptr) << c.what << ": " << opened_[0];
        EXPECT_EQ(std::string(path), resources / c.opened) << c.what;
        g_free(path);
    }
    FilesSetResourceFolder("");
    UILanguages[0] = kLanguageEnglish;
    // A build that ships none of them keeps the items off.
    HelpMenuUpdate();
    EXPECT_EQ(MenuItemIsEnabled(HelpItem(8)), HelpHasUserGuide());
    EXPECT_EQ(MenuItemIsEnabled(HelpItem(11)), HelpHasLicence());
}

// The build lays out the user's guide in every language under the name the Help menu opens, beside the programs.
TEST(HelpDocuments, TheBuildShipsTheUsersGuideInEveryLanguage) {
    const std::string shipped = std::string(TestBinaryDir()) + "/resources";
    AtScopeEnd back([] { FilesSetResourceFolder(""); });
    FilesSetResourceFolder(shipped);
    EXPECT_TRUE(HelpHasUserGuide());
    for (const char* file : {"de/Handbuch.pdf", "en/Users Guide.pdf", "fr/Guide de l'utilisateur.pdf"}) {
        PdfDoc* doc = PdfDocCreateWithFile(shipped + "/" + file);
        ASSERT_NE(doc, nullptr) << file;
        EXPECT_GE(PdfDocGetPageCount(doc), 1u) << file;
        PdfDocRelease(doc);
    }
}

// The guide tells what the program does here: a symbol is placed by a click in the library and a click on the page
// (a drag in the library moves it there), and a link follows a click with Ctrl, the key this system has for it.
TEST(HelpDocuments, TheGuidePlacesSymbolsByClicksAndNamesTheKeysOfThisSystem) {
    struct Case {
        const char* language;
        const char* placing;  // the sentence part that says how a symbol comes onto the page
        const char* linkKey;  // the key held for a link
        const char* wrongKey; // the key of another system
        const char* dragging; // dragging a symbol onto the page, which does nothing here
    } cases[] = {
        {"en", "click a symbol in the library, then click on the page", "Ctrl key", "Command key",
         "drag a symbol onto the page"},
        {"de", "Klicken Sie ein Symbol in der Bibliothek an und dann auf die Stelle des Blattes", "Strg-Taste",
         "Befehlstaste", "ziehen Sie ein Symbol auf das Blatt"},
        {"fr", "cliquez sur un symbole dans la biblioth\xC3\xA8que, puis sur l'endroit de la feuille", "touche Ctrl",
         "touche Commande", "glissez un symbole sur la feuille"},
    };
    for (const Case& c : cases) {
        const std::string guide = ReadBytes(std::string(TestSourceDir()) + "/docs/guide/" + c.language + ".txt");
        ASSERT_FALSE(guide.empty()) << c.language;
        EXPECT_NE(guide.find(c.placing), std::string::npos) << c.language;
        EXPECT_NE(guide.find(c.linkKey), std::string::npos) << c.language;
        EXPECT_EQ(guide.find(c.wrongKey), std::string::npos) << c.language;
        EXPECT_EQ(guide.find(c.dragging), std::string::npos) << c.language;
    }
}
