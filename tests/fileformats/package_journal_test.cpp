// Save journal of project packages: the journal a save writes reads back step for step, and a journal that is cut
// short or names anything but the package's page files and main.vrm is refused, so that a file found in a package
// can never make the recovery rename or remove anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileformats/package_journal.h"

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
