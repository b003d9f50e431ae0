// The library's sector and group commands as the action pop-up runs them, with their dialogs answered: a new
// sector, deleting the current sector, importing a sector of another library, renaming sectors and groups; what
// each leaves in the library's index files and folders, read back from disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui_languages.h"
#include "library/library_actions.h"
#include "library/library_commands.h"
#include "library/library_folder.h"
#include "library/library_window.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/textview.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_library.h"
#include "ui/list_box.h"

namespace {

namespace fs = std::filesystem;

ListBox* ListOf(Win* dialog) {
    return ListBoxOfView(Control(dialog, FourCC("List")));
}

// Renames a row the way a user would: opens the row's edit field, replaces its text and ends the
// edit. A failed ASSERT leaves only this helper, so the calling dialog script still presses its
// button and the dialog does not stay open.
void Rename(ListBox* list, int32_t row, const std::string& text) {
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ListBoxBeginEdit(list, row), row);
    // The selection has to cover the old name, otherwise the insert would add to it instead of
    // replacing it. With an empty text the insert then leaves the field empty.
    TextViewSetSelection(list->editField, 0, 1000);
    TextViewInsert(list->editField, text);
    ListBoxOnEditEnd(list, 0);
}

// Copies a table into plain strings, so the result can still be compared after the table has
// changed or been released. Records count from 1, and a null table gives an empty list.
std::vector<std::string> Entries(const PStringTable* table) {
    std::vector<std::string> out;
    for (int32_t i = 1; table && i <= RecordArrayCount(table); ++i) {
        ShortString s;
        PStringTableGet(table, PStringTableRecordOffset(table, i), 0, s);
        out.push_back(ShortStringToStd(s));
    }
    return out;
}

// The Trash of the tests: the folder goes into a folder of their own.
std::string gTrashFolder;
// Keeps the last part of the path, so the sector folder ET ends up as ET inside gTrashFolder. The
// folder comes from a global because the function's only argument is the path. It returns 0 or an
// errno value, as a mover is expected to.
int TrashInto(std::string_view path) {
    std::error_code error;
    fs::rename(std::string(path), gTrashFolder + "/" + fs::path(std::string(path)).filename().string(), error);
    return error ? EIO : 0;
}
// Fails without touching the folder, to drive the path where a sector cannot be put in the Trash.
int NoTrash(std::string_view) {
    return ENOTSUP;
}

// Gives each test a filled library, a copy of it to import from and a Trash folder of its own.
class LibrarySectorCommands : public ProjectTest {
public:
    // The base fixture is set up first. The copy is taken before a command has run, so it holds
    // the same ET and FL sectors as the library.
    void SetUp() override {
        ProjectTest::SetUp();
        library = std::make_unique<TestLibrary>();
        ids = library->Add(TestLibrary::Mixed());
        // Another library to import from: a copy of this one as it stands.
        fs::copy(library->path, source / "Other.vrl", fs::copy_options::recursive);
        gTrashFolder = trash.Path();
    }
    // Alert answers that were not used are run off here, so they cannot answer an alert of a later
    // test. The library goes before the base fixture is torn down, the reverse of the order in
    // SetUp.
    void TearDown() override {
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        library.reset();
        ProjectTest::TearDown();
    }
    std::unique_ptr<TestLibrary> library;
    std::vector<uint32_t> ids;
    TempFolder source, trash;
    Override<uint16_t> english{UILanguages[0], kLanguageEnglish};
};

} // namespace

// Runs a table of cases, each on a newly made library: the case scripts its dialogs and calls the
// command, then the alerts are counted and the index is loaded from disk into a separate state.
// Comparing that state rather than libraryState proves that the change was written.
TEST_F(LibrarySectorCommands, EachCommandLeavesTheIndexesAsItSays) {
    const std::vector<std::string> start = {"ET Elektrotechnik", "FL Fluidtechnik"};
    struct Case {
        const char* what;
        std::function<void(LibrarySectorCommands&)> run;
        std::vector<std::string> sectors;    // the library's index afterwards
        // When this is empty, the whole group list is compared with the one from before the
        // command, provided the first sector is still ET.
        std::vector<std::string> groupsHead; // the first groups of the first sector afterwards
        int alerts;
        std::vector<std::string> folders; // sector folders that must exist afterwards
        std::vector<std::string> gone;    // and must not
    };
    // Builds the command for a new sector: the returned function scripts the name dialog, then
    // runs the action. Answer 1 presses OK and another value cancels. The text and answer are
    // captured by value because the function runs long after this call has returned.
    auto name = [](const std::string& text, int answer) {
        return [text, answer](LibrarySectorCommands&) {
            DialogScript({[text, answer](Win* d) {
                              TypeOver(d, 6, text);
                              if (answer == 1)
                                  PressOK(d);
                              else
                                  PressCancel(d);
                          },
                          0});
            LibraryDoAction(7);
        };
    };
    const Case cases[] = {
        {"a new sector takes a free prefix and its name",
         name("Pneumatik", 1),
         {"ET Elektrotechnik", "FL Fluidtechnik", "S1 Pneumatik"},
         {},
         0,
         {"S1"},
         {}},
        {"a cancelled new sector", name("Pneumatik", 0), start, {}, 0, {}, {"S1"}},
        {"deleting the current sector",
         [](LibrarySectorCommands&) {
             // The mover is swapped for this one call and put back at once, so the following cases
             // do not inherit it.
             LibraryTrashMover saved = LibraryTrashMoverInstall(TrashInto);
             EXPECT_EQ(LibraryAskDeleteSector(false), kStatusOK);
             LibraryTrashMoverInstall(saved);
         },
         {"FL Fluidtechnik"},
         {},
         0,
         {"FL"},
         {"ET"}},
        {"deleting without a Trash",
         [](LibrarySectorCommands&) {
             LibraryTrashMover saved = LibraryTrashMoverInstall(NoTrash);
             // A failed move has to stop the deletion: the index keeps both sectors, the folder ET
             // stays and one alert is shown.
             EXPECT_NE(LibraryAskDeleteSector(false), kStatusOK);
             LibraryTrashMoverInstall(saved);
         },
         start,
         {},
         1,
         {"ET", "FL"},
         {}},
        {"importing the second sector of another library",
         [](LibrarySectorCommands& t) {
             // The file panel comes first and the sector dialog second, so both answers are queued
             // before the action starts.
             PanelScript({t.source / "Other.vrl"});
             DialogScript({[](Win* d) {
                               ListBox* list = ListOf(d);
                               ASSERT_NE(list, nullptr);
                               // Row 2 is Fluidtechnik. Its prefix FL is already taken in this
                               // library, so it arrives with the free prefix F1.
                               list->currentRow = 2;
                               PressOK(d);
                           },
                           0});
             LibraryDoAction(9);
         },
         {"ET Elektrotechnik", "FL Fluidtechnik", "F1 Fluidtechnik"},
         {},
         0,
         {"F1"},
         {}},
        {"an import cancelled at the choice of sector",
         [](LibrarySectorCommands& t) {
             PanelScript({t.source / "Other.vrl"});
             DialogScript({[](Win* d) { PressCancel(d); }, 0});
             LibraryDoAction(9);
         },
         start,
         {},
         0,
         {},
         {"F1", "E1"}},
        {"renaming a sector keeps its prefix",
         [](LibrarySectorCommands&) {
             DialogScript({[](Win* d) {
                               // The edited text carries no prefix; the command has to put it
                               // back, so Hydraulik is stored as "FL Hydraulik".
                               Rename(ListOf(d), 2, "Hydraulik");
                               PressOK(d);
                           },
                           0});
             LibraryDoAction(10);
         },
         {"ET Elektrotechnik", "FL Hydraulik"},
         {},
         0,
         {"ET", "FL"},
         {}},
        {"renaming groups, one to an empty name that keeps only its code",
         [](LibrarySectorCommands&) {
             DialogScript({[](Win* d) {
                               Rename(ListOf(d), 1, "");
                               Rename(ListOf(d), 2, "Schütze");
                               PressOK(d);
                           },
                           0});
             LibraryDoAction(11);
         },
         start,
         {"A", "B Schütze"},
         0,
         {},
         {}},
        {"renaming cancelled",
         [](LibrarySectorCommands&) {
             DialogScript({[](Win* d) {
                               Rename(ListOf(d), 1, "Nichts");
                               PressCancel(d);
                           },
                           0});
             LibraryDoAction(10);
         },
         start,
         {},
         0,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the library as the fixture made it.
        library.reset();
        // The reset above must come first: a plain assignment would build the new library while
        // the old one still existed, and the old one's cleanup would then run after the new one's
        // setup.
        library = std::make_unique<TestLibrary>();
        ids = library->Add(TestLibrary::Mixed());
        std::vector<std::string> groupsBefore = Entries(libraryState.groups);
        int alerts = 0;
        // Three answers are more than the one alert a case expects at most, so a surplus alert is
        // counted and reported by the comparison below.
        for (int i = 0; i < 3; ++i)
            AlertScriptWith([&alerts](const AlertSpec&) {
                ++alerts;
                return 1;
            });
        c.run(*this);
        // A script that is left over means the command never opened the dialog or panel it was
        // meant to.
        EXPECT_EQ(DialogScriptedLeft(), 0u);
        EXPECT_EQ(PanelScriptedLeft(), 0u);
        EXPECT_EQ(alerts, c.alerts);
        // Running off the unused answers calls the same lambdas and raises alerts again, so the
        // count is compared before this. It must also happen within this pass, because the lambdas
        // refer to the local counter.
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});

        // Read back from the files.
        LibraryState back{};
        LibraryStateInit(back);
        ASSERT_EQ(LibraryLoadFile(back, library->path), kStatusOK);
        EXPECT_EQ(Entries(back.sectors), c.sectors);
        EXPECT_EQ(back.sectorCount, int32_t(c.sectors.size()));
        ASSERT_EQ(LibrarySelectSector(back, 0), kStatusOK);
        std::vector<std::string> groups = Entries(back.groups);
        // Three ways to check the groups: a given head is compared entry by entry and the total
        // must not change; with ET still first the full list must be equal; after ET is deleted
        // the first sector is FL, whose groups groupsBefore does not describe, so nothing is
        // compared.
        if (!c.groupsHead.empty()) {
            ASSERT_GE(groups.size(), c.groupsHead.size());
            EXPECT_EQ(std::vector<std::string>(groups.begin(), groups.begin() + long(c.groupsHead.size())),
                      c.groupsHead);
            EXPECT_EQ(groups.size(), groupsBefore.size());
        } else if (c.sectors.front() == start.front()) {
            EXPECT_EQ(groups, groupsBefore) << "the groups stay as they were";
        }
        LibraryReleaseGroups(back);
        LibraryReleaseSectors(back);
        for (const std::string& f : c.folders)
            EXPECT_TRUE(fs::is_directory(fs::path(library->path) / f)) << f;
        for (const std::string& f : c.gone)
            EXPECT_FALSE(fs::exists(fs::path(library->path) / f)) << f;
    }
}
