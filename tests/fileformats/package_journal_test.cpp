// Save journal of project packages: the journal a save writes reads back step for step, and a journal that is cut
// short or names anything but the package's page files and main.vrm is refused, so that a file found in a package
// can never make the recovery rename or remove anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/status.h"
#include "fileformats/package_journal.h"
#include "support/temp_folder.h"

TEST(PackageJournal, AWrittenJournalReadsBackStepForStep) {
    const std::vector<PackageSaveStep> steps = {
        {false, "0003.vrd"}, {false, "0002.vrd"}, {true, "0007.vrd"}, {false, "main.vrm"}};
    std::vector<PackageSaveStep> read;
    ASSERT_TRUE(PackageJournalParse(PackageJournalText(steps), read));
    ASSERT_EQ(read.size(), steps.size());
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(read[k].remove, steps[k].remove) << k;
        EXPECT_EQ(read[k].name, steps[k].name) << k;
    }
    EXPECT_EQ(PackageStagedName("0003.vrd"), ".0003.vrd.new");
}

TEST(PackageJournal, JournalsThatAreDamagedOrNameOtherFilesAreRefused) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut before its end line", "rename 0001.vrd\n"},
        {"end line without its line feed", "rename 0001.vrd\nend"},
        {"lines after the end", "end\nremove 0001.vrd\n"},
        {"main.vrm removed", "remove main.vrm\nend\n"},
        {"a path out of the package", "rename ../0001.vrd\nend\n"},
        {"a path into a sub-folder", "remove QuickLook/Preview.pdf\nend\n"},
        {"a page number of five digits", "remove 10001.vrd\nend\n"},
        {"a page name that is not a number", "remove 00a1.vrd\nend\n"},
        {"another file of the package", "remove .save-journal\nend\n"},
        {"an unknown step", "delete 0001.vrd\nend\n"},
        {"a carriage return in a name", "remove 0001.vrd\r\nend\n"},
    };
    for (const Case& c : cases) {
        std::vector<PackageSaveStep> steps;
        EXPECT_FALSE(PackageJournalParse(c.text, steps)) << c.name;
    }
}

// A save interrupted after its journal's steps were carried out, up to and including a page file's removal, but
// before the journal itself went: the next open finds the removed page gone and the renamed files in place, takes
// those steps as done, and the package is whole; the next save then journals and applies as ever.
TEST(PackageJournal, RecoveryAfterTheRemoveStepLeavesThePackageWholeAndSavesGoOn) {
    TempFolder package;
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(package / name) << text; };
    auto read = [&](const std::string& name) {
        std::ifstream in(package / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write("main.vrm", "new index");
    write("0001.vrd", "new page 1");
    write(".save-journal", "rename 0001.vrd\nremove 0002.vrd\nrename main.vrm\nend\n");

    EXPECT_EQ(PackageRecover(package.Path()), 0);
    EXPECT_FALSE(std::filesystem::exists(package / ".save-journal"));
    EXPECT_FALSE(std::filesystem::exists(package / "0002.vrd"));
    EXPECT_EQ(read("0001.vrd"), "new page 1");
    EXPECT_EQ(read("main.vrm"), "new index");

    write(PackageStagedName("0003.vrd"), "page 3");
    const std::vector<PackageSaveStep> steps = {{false, "0003.vrd"}, {true, "0001.vrd"}};
    ASSERT_EQ(PackageJournalCommit(package.Path(), steps), 0);
    EXPECT_EQ(PackageJournalApply(package.Path(), steps, nullptr), kStatusOK);
    EXPECT_EQ(read("0003.vrd"), "page 3");
    EXPECT_FALSE(std::filesystem::exists(package / "0001.vrd"));
    EXPECT_FALSE(std::filesystem::exists(package / ".save-journal"));
    EXPECT_EQ(PackageRecover(package.Path()), 0);
}
