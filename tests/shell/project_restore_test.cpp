// Restoring a project from the page files of its package: readable pages registered and written back, unreadable
// ones moved to the trash and reported, the page limit raised to fit the pages found.
#include "shell/project_restore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/number_text.h"
#include "core/page_table.h"
#include "core/project.h"
#include "platform/dialog.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "texts/text_lookup.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = std::string(TestSourceDir()) + "/tests/corpus/";

// A file-check line of the report: 1 OK, 2 in the trash.
std::string Line(int32_t kind, int32_t number) {
    ShortString text;
    text.length = 0;
    GetMiscText(text, 32, kind);
    FillNumberTemplate(text, number);
    return ShortStringToStd(text);
}

class ProjectRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestProjectOpen();
        pro.pages = 999;
        const char* data = std::getenv("XDG_DATA_HOME");
        savedData_ = data ? data : "";
        hadData_ = data != nullptr;
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        package_ = home_ / "Works.vrf";
        fs::create_directories(package_);
    }
    void TearDown() override {
        if (hadData_)
            setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        TestProjectClose();
    }
    void Put(const std::string& source, const std::string& name) {
        fs::copy_file(source, fs::path(package_) / name, fs::copy_options::overwrite_existing);
    }
    // The report's file name in the user interface's language.
    std::string ReportName() {
        ShortString name;
        name.length = 0;
        GetFileDialogText(name, 10, 15);
        return ShortStringToStd(name) + ".txt";
    }
    std::string Report() {
        std::ifstream in(home_ / ReportName(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder home_;
    std::string package_;
    std::string savedData_;
    bool hadData_ = false;
};

TEST_F(ProjectRestoreTest, ReadablePagesComeBackAndAnUnreadableOneGoesToTheTrashAsOneError) {
    Put(kCorpus + "sample_project.vrf/0001.vrd", "0001.vrd");
    Put(kCorpus + "sample_project.vrf/0002.vrd", "0002.vrd");
    Put(kCorpus + "damaged_truncated.vrd", "0004.vrd");
    Override<int (*)(const ShortString&)> open(ReportOpenFile, [](const ShortString&) { return 0; });

    ReportBegin(package_);
    EXPECT_EQ(ProjectRestoreFromFiles(package_), 0);
    EXPECT_NE(PgeMapGet(1), 0u);
    EXPECT_NE(PgeMapGet(2), 0u);
    EXPECT_EQ(PgeMapGet(4), 0u);
    EXPECT_EQ(PgeGetFileNumber(PgeMapGet(2)), 2);
    EXPECT_EQ(ReportErrorCount(), 1);
    EXPECT_FALSE(fs::exists(fs::path(package_) / "0004.vrd"));
    EXPECT_TRUE(fs::exists(home_ / "data/Trash/files/0004.vrd")) << "the damaged page is kept in the trash";
    EXPECT_TRUE(fs::exists(home_ / "data/Trash/info/0004.vrd.trashinfo"));
    EXPECT_TRUE(fs::exists(fs::path(package_) / "main.vrm")) << "the index is written";

    AlertScript(1);
    ReportEnd();
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the user is told where the report is";
    EXPECT_NE(AlertLastShown().message.find("1"), std::string::npos) << AlertLastShown().message;
    std::string report = Report();
    EXPECT_EQ(report.rfind("Works.vrf\r\r", 0), 0u) << report;
    EXPECT_NE(report.find("\r" + Line(1, 1) + "\r" + Line(1, 2) + "\r" + Line(2, 4) + "\r"), std::string::npos)
        << report;
}

TEST_F(ProjectRestoreTest, APageBeyondTheLimitRaisesItToItsClassAndACleanRestoreReportsNothing) {
    Put(kCorpus + "sample_project.vrf/0001.vrd", "1500.vrd");
    ReportBegin(package_);
    EXPECT_EQ(ProjectRestoreFromFiles(package_), 0);
    EXPECT_NE(PgeMapGet(1500), 0u);
    EXPECT_EQ(pro.pages, 1999u);
    EXPECT_EQ(ReportErrorCount(), 0);
    ReportEnd();
    EXPECT_FALSE(fs::exists(home_ / ReportName())) << "no errors, no report";
}

TEST_F(ProjectRestoreTest, OnlyAPackageCanBeRestored) {
    std::ofstream(home_ / "Works.txt") << "x";
    AlertScript(1);
    ProjectRestoreChoose(home_ / "Works.txt");
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_NE(AlertLastShown().message.find("Works.txt"), std::string::npos);
    // A cancelled rebuild question leaves the package alone.
    AlertScript(2);
    ProjectRestoreChoose(package_);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_FALSE(fs::exists(fs::path(package_) / "main.vrm"));
}

} // namespace
