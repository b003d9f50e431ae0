// File > Convert Schematic through the program: a legacy document, or one of its page files, chosen in the open
// panel becomes a package beside it that opens in the schematic window; the symbol-library question decides; a
// package of that name is told and left alone; a failure is told with the document's name and leaves nothing.
#include "shell/legacy_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/package_journal.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/project_lifecycle.h"
#include "shell/startup.h"
#include "support/legacy_file_writer.h"
#include "support/old_file_writer.h"
#include "support/temp_folder.h"
#include "ui/progress_window.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LegacyConvert : public ::testing::Test {
protected:
    void SetUp() override {
        // The alerts are read in English.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? v : "", v != nullptr});
        }
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_GB.UTF-8", 1);
        setenv("LANGUAGE", "en", 1);
        PrefsSetFilePath(prefs_ / "prefs.conf");
        EditionSet(Edition::Zarvo);
        PrefsDiscard();
        MenuBarSet(nullptr);
        AppInit();
        prf.PrfAppOption &= ~kPrfAppSaveOnClose;
        WriteFile(document_, LegacyDocumentBytes(LegacySampleDocument()));
        WriteFile(tmp_ / "Motor:  1", LegacyPageBytes(LegacySamplePage(1)));
        WriteFile(tmp_ / "Motor:  3", LegacyPageBytes(LegacySamplePage(3)));
    }
    void TearDown() override {
        if (ProjectWindow) {
            pro.flags &= ~kProModified;
            static_cast<void>(ProjectCloseWindow(ProjectWindow));
        }
        for (Win* w : WinList())
            WinDispose(w);
        MenuBarSet(nullptr);
        PrefsDiscard();
        PrefsSetFilePath("");
        for (const Saved& v : saved_) {
            if (v.had)
                setenv(v.name, v.value.c_str(), 1);
            else
                unsetenv(v.name);
        }
        saved_.clear();
    }
    // File > Convert Schematic with the panel answering `path`.
    void Convert(const std::string& path) {
        PanelScript({path});
        FileConvertCommand();
        EXPECT_EQ(PanelScriptedLeft(), 0u);
    }
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved_;
    TempFolder prefs_;
    TempFolder tmp_;
    std::string document_ = tmp_ / "Motor";
};

} // namespace

TEST_F(LegacyConvert, TheDocumentOrOneOfItsPagesOpensAsAPackageAfterTheLibraryCheck) {
    for (const std::string& chosen : {document_, tmp_ / "Motor:  3"}) {
        SCOPED_TRACE(chosen);
        fs::remove_all(tmp_ / "Motor.vrf");
        // No library is open: both symbols differ from it, and the question says so.
        AlertScriptWith([](const AlertSpec& a) {
            EXPECT_EQ(a.message, "Symbol library check:");
            EXPECT_EQ(a.informative, "2 symbols checked of2 do not correspond with the library!");
            EXPECT_EQ(a.buttons.front(), "Though convert");
            return 1;
        });
        Convert(chosen);
        EXPECT_EQ(AlertScriptedLeft(), 0u);
        ASSERT_NE(ProjectWindow, nullptr);
        EXPECT_EQ(fs::path(pro.url).lexically_normal(), fs::path(tmp_ / "Motor.vrf").lexically_normal());
        EXPECT_NE(PgeMapGet(1), 0u);
        EXPECT_NE(PgeMapGet(3), 0u);
        EXPECT_EQ(PgeMapGet(2), 0u);
        pro.flags &= ~kProModified;
        ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    }
}

TEST_F(LegacyConvert, DecliningTheLibraryCheckLeavesNothing) {
    std::vector<std::string> before = Names(tmp_.Path());
    AlertScript(2);
    Convert(document_);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_EQ(ProjectWindow, nullptr);
    EXPECT_EQ(Names(tmp_.Path()), before);
}

TEST_F(LegacyConvert, AnExistingPackageAndAFailureAreToldByName) {
    fs::create_directory(tmp_ / "Motor.vrf");
    WriteFile(tmp_ / "Motor.vrf/mine", "kept");
    AlertScript(1);
    Convert(document_);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_NE(AlertLastShown().message.find("Motor.vrf"), std::string::npos) << AlertLastShown().message;
    EXPECT_EQ(Names(tmp_ / "Motor.vrf"), std::vector<std::string>{"mine"});
    EXPECT_EQ(ProjectWindow, nullptr);
    fs::remove_all(tmp_ / "Motor.vrf");

    fs::remove(tmp_ / "Motor:  3");
    std::vector<std::string> before = Names(tmp_.Path());
    AlertScript(1); // the library check
    AlertScript(1); // the failure
    Convert(document_);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_NE(AlertLastShown().message.find("Motor"), std::string::npos) << AlertLastShown().message;
    EXPECT_EQ(Names(tmp_.Path()), before);
    EXPECT_EQ(ProjectWindow, nullptr);

    // Something that is no legacy document is refused before anything happens.
    WriteFile(tmp_ / "notes", "plain text");
    AlertScript(1);
    Convert(tmp_ / "notes");
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_EQ(Names(tmp_.Path()).size(), before.size() + 1);
}

// The pages are converted under the progress window "Convert Schematic …", a step for each page with a number (the
// sample's second page record has none); the window is gone afterwards, also when a page file is missing.
TEST_F(LegacyConvert, ThePagesAreConvertedUnderAProgressWindowThatAlwaysCloses) {
    std::vector<int> steps;
    ProgressSetStepObserver([&steps] {
        View* bar = ProgressCurrentBar();
        if (bar && WinGetTitle(ViewGetWindow(bar)) == "Convert Schematic …")
            steps.push_back(int(ControlGetProgress(bar)));
    });
    struct Row {
        const char* what;
        bool pageThreeMissing;
        std::vector<int> steps;
    } rows[] = {
        {"every page file there", false, {0, 1, 2}},
        {"page 3 missing", true, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        steps.clear();
        fs::remove_all(tmp_ / "Motor.vrf");
        if (row.pageThreeMissing) fs::remove(tmp_ / "Motor:  3");
        AlertScript(1);                           // the library check
        if (row.pageThreeMissing) AlertScript(1); // the failure
        Convert(document_);
        EXPECT_EQ(AlertScriptedLeft(), 0u);
        EXPECT_EQ(steps, row.steps);
        EXPECT_EQ(ProgressCurrentBar(), nullptr);
        for (Win* w : WinList())
            EXPECT_NE(WinGetTitle(w), "Convert Schematic …") << "the progress window stays open";
        EXPECT_EQ(ProjectWindow != nullptr, !row.pageThreeMissing);
        if (ProjectWindow) {
            pro.flags &= ~kProModified;
            ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
        }
    }
    ProgressSetStepObserver({});
}

// Converting a legacy document or opening an old project while the open project cannot be saved: the failed save is
// told, the project stays open with its changes and nothing is converted, so that the changes are not dropped with
// the project record.
TEST_F(LegacyConvert, AProjectWhoseSaveFailsStaysOpenAndNothingIsConverted) {
    WriteFile(tmp_ / "Pump", LegacyDocumentBytes(LegacySampleDocument()));
    WriteFile(tmp_ / "Pump:  1", LegacyPageBytes(LegacySamplePage(1)));
    WriteFile(tmp_ / "Pump:  3", LegacyPageBytes(LegacySamplePage(3)));
    const std::string old = tmp_ / "old";
    fs::create_directory(old);
    WriteFile(old + "/Fan", OldSampleProject());
    WriteFile(old + "/Fan_001", OldSamplePage(1));
    WriteFile(old + "/Fan_003", OldSamplePage(3));
    struct Row {
        const char* what;
        std::function<void()> open;
        std::string package;
    } rows[] = {
        {"a legacy document", [this] { Convert(tmp_ / "Pump"); }, tmp_ / "Pump.vrf"},
        {"an old project", [&old] { FileOpenByKind(old + "/Fan"); }, old + "/Fan.vrf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(tmp_ / "Motor.vrf");
        AlertScript(1); // the library check
        Convert(document_);
        ASSERT_EQ(AlertScriptedLeft(), 0u);
        ASSERT_NE(ProjectWindow, nullptr);
        Win* open = ProjectWindow;
        const std::string url = pro.url;
        ProMarkModified();
        // The save on closing cannot stage the project index: a folder stands where its staged file goes.
        const fs::path blocker = fs::path(url) / PackageStagedName("main.vrm");
        ASSERT_TRUE(fs::create_directory(blocker));
        prf.PrfAppOption |= kPrfAppSaveOnClose;
        AlertScript(1); // the failed save
        AlertScript(1); // the library check, were the conversion to go on
        row.open();
        EXPECT_EQ(AlertScriptedLeft(), 1u) << "only the failed save is told";
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        prf.PrfAppOption &= ~kPrfAppSaveOnClose;
        EXPECT_EQ(ProjectWindow, open);
        EXPECT_EQ(pro.url, url);
        EXPECT_TRUE(pro.flags & kProModified) << "the changes are kept";
        EXPECT_NE(PgeMapGet(1), 0u);
        EXPECT_FALSE(fs::exists(row.package)) << "nothing converted";
        fs::remove(blocker);
        pro.flags &= ~kProModified;
        if (ProjectWindow) {
            ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
        }
    }
}

// Old pages of type 'ePge' written without an extension open by their type: with their project beside them (also
// without an extension) the project is converted and opens; a lone page without an open project is told.
using OldPagesByType = LegacyConvert;

TEST_F(OldPagesByType, APageWithoutExtensionOpensItsProject) {
    std::string folder = tmp_ / "old";
    fs::create_directory(folder);
    WriteFile(folder + "/Motor", OldSampleProject());
    WriteFile(folder + "/Motor_001", OldSamplePage(1));
    WriteFile(folder + "/Motor_003", OldSamplePage(3));
    FileOpenByKind(folder + "/Motor_003");
    ASSERT_NE(ProjectWindow, nullptr) << AlertLastShown().message << " " << AlertLastShown().informative;
    EXPECT_EQ(fs::path(pro.url).lexically_normal(), fs::path(folder + "/Motor.vrf").lexically_normal());
    EXPECT_NE(PgeMapGet(1), 0u);
    EXPECT_NE(PgeMapGet(3), 0u);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"*Motor", "Motor.vrf"}));
}

TEST_F(OldPagesByType, ALonePageWithoutAProjectIsTold) {
    std::string folder = tmp_ / "lone";
    fs::create_directory(folder);
    WriteFile(folder + "/Plan_002", OldSamplePage(2));
    AlertScript(1);
    FileOpenByKind(folder + "/Plan_002");
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_NE(AlertLastShown().informative.find("schematic is open"), std::string::npos)
        << AlertLastShown().informative;
    EXPECT_EQ(ProjectWindow, nullptr);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Plan_002"});
}
