// Open and save panels: each kind of file is looked for where one of its kind was last found, also after a restart;
// other kinds keep their own folder, and a cancelled panel changes nothing.
#include "ui/panels.h"

#include <string>

#include <gtest/gtest.h>

#include "core/ui_languages.h"
#include "platform/files.h"
#include "platform/panel.h"
#include "platform/prefs.h"
#include "support/temp_folder.h"

namespace {

// Each test runs against a preferences file and folder tree of its own inside the temporary
// folder, with the UI language fixed to English because the tests compare panel titles and
// messages word for word.
class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UILanguages[0];
        UILanguages[0] = kLanguageEnglish;
        PrefsSetFilePath(tmp_ / "prefs.conf");
        PanelClearFolders();
        for (const char* folder : {"A", "B", "Libs"})
            FilesMakeFolder(tmp_ / folder);
        for (const char* file : {"A/one.vrf", "B/two.vrf", "B/three.vrs", "A/four.vrs"})
            FilesWriteAtomic(tmp_ / file, "");
        // The library is made as a folder although it is named like a file, so the library test
        // shows that a folder can be chosen and returned whole.
        FilesMakeFolder(tmp_ / "Libs/Main.vrl");
    }
    void TearDown() override {
        PanelClearFolders();
        PrefsDiscard();
        PrefsSetFilePath("");
        UILanguages[0] = saved_;
    }
    // The folder the next (cancelled) panel of the code starts in.
    static std::string StartFolder(PanelCode code) {
        // An empty script answers the panel with Cancel, so asking for the start folder does not
        // itself change what is remembered.
        PanelScript({});
        PanelOpenFile("", code);
        return PanelLastOptions().startFolder;
    }
    // As the next start finds the folders.
    void Restart() {
        // The folders in memory have to be emptied before they are read back. Otherwise a folder
        // that never reached the preferences file would still be found and the test would pass.
        PrefsDiscard();
        PanelClearFolders();
        PrfGetDirURLs();
    }
    uint16_t saved_ = 0;
    TempFolder tmp_;
};

} // namespace

TEST_F(Panels, TheFolderOfAChosenSchematicIsWhereTheNextSchematicPanelsStartAfterARestart) {
    PanelScript({tmp_ / "A/one.vrf"});
    EXPECT_EQ(PanelOpenFile("", 17), tmp_ / "A/one.vrf");
    EXPECT_EQ(PanelLastOptions().title, "Open Schematic");
    Restart();
    // These codes and the 17 used for opening all leave 1 when divided by 16 (33 = 2 * 16 + 1, 65
    // = 4 * 16 + 1), and all are expected to share one folder.
    struct Case {
        const char* what;
        int32_t code;
    } cases[] = {{"save as", 33}, {"new", 1}, {"PDF export", 65}};
    for (const Case& c : cases) {
        PanelScript({});
        EXPECT_EQ(PanelSaveFile("untitled", "vrf", c.code), "") << c.what;
        EXPECT_EQ(PanelLastOptions().startFolder, tmp_ / "A") << c.what;
    }
}

TEST_F(Panels, EachKindKeepsItsOwnFolderAndACancelChangesNothing) {
    PanelScript({tmp_ / "A/one.vrf"});
    PanelOpenFile("", 17);
    PanelScript({tmp_ / "Libs/Main.vrl"});
    EXPECT_EQ(PanelOpenFile("vrl", 19), tmp_ / "Libs/Main.vrl");
    EXPECT_EQ(StartFolder(19), tmp_ / "Libs");
    EXPECT_EQ(StartFolder(17), tmp_ / "A") << "the library panel does not move the schematic folder";
    PanelScript({});
    EXPECT_EQ(PanelOpenFile("", 17), "");
    EXPECT_EQ(StartFolder(17), tmp_ / "A") << "a cancelled panel leaves its folder";
}

TEST_F(Panels, SeveralFilesRememberTheFolderOfTheFirst) {
    // The two files lie in different folders, so remembering the last choice would give A instead
    // of B.
    PanelScript({tmp_ / "B/three.vrs", tmp_ / "A/four.vrs"});
    auto chosen = PanelOpenFiles("vrs", 21);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(PanelLastOptions().multiple);
    Restart();
    EXPECT_EQ(StartFolder(21), tmp_ / "B");
}

TEST_F(Panels, ANamedSaveShowsItsMessageAndRemembersNothing) {
    PanelScript({tmp_ / "B/Group"});
    EXPECT_EQ(PanelSaveNamed("Group", 69), tmp_ / "B/Group");
    EXPECT_EQ(PanelLastOptions().message, "Choose a folder. The symbols are saved in this folder.");
    // Codes 21 and 69 both leave 5 when divided by 16, so a folder kept by the named save would
    // show up here.
    EXPECT_EQ(StartFolder(21), "");
}
