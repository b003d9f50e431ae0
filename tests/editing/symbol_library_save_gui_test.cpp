// The symbol editor's Save into the library: the checks before the dialog (a library must be open, a contact or PLC
// point needs its designation or position field), saving as a new symbol of the chosen group under its new
// identifier, replacing the symbol the canvas came from, a full group, and a cancelled dialog; what each leaves in the
// library's files and on the canvas.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/symbol_id.h"
#include "core/ui_languages.h"
#include "editing/symbol_library_save.h"
#include "library/library_commands.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"
#include "platform/dialog.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_library.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"

namespace {

// Runs LibrarySaveCanvas once for each row of a table, with the alert and the dialog answered by
// scripts, and compares the library on disk before and after. Answer says which button the
// scripted dialog presses; None means that the dialog must not appear at all. The fixture sets up
// a project and a test library, and its helpers build the canvas, read a stored symbol's name and
// identifier back from its file, and fill a group. Counts are taken through separate LibraryState
// objects loaded from the file, so they show what was written and not what the shared libraryState
// holds in memory.
enum class Answer { None, Cancel, SaveInGroup, Replace };

class SymbolLibrarySave : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        library = std::make_unique<TestLibrary>();
        ids = library->Add(TestLibrary::Mixed());
    }
    void TearDown() override {
        // Scripted alert answers outlive the test that set them, so those left over are used up
        // here before the next test runs.
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        // The library goes before the project it was set up on, the reverse of the order in SetUp.
        library.reset();
        ProjectTest::TearDown();
    }
    // A canvas of the kind opened from library symbol `id`, named "Pumpe", with a drawing and, when asked, one label
    // field of the code (0 none).
    static GraphicRecord* Canvas(uint32_t kind, uint32_t id, uint8_t field) {
        GraphicRecord* g = GraphicCreateCanvas(id);
        g->symKind = kind;
        g->symId = id;
        // The name is a length-prefixed string: the characters take bytes 1 to 5 and byte 0 holds
        // the length 5, with no terminator needed.
        std::memcpy(g->symName + 1, "Pumpe", 5);
        g->symName[0] = 5;
        PenReset();
        ObjNewRect(g, 0, 0, 40, 20, 0);
        if (field != 0) {
            FieldItemHead h{};
            h.code = field;
            h.frame = {42, 0, 20, 8};
            // The field code must be one that ItemKindOf knows, because its result is dereferenced
            // at once; the table passes 0xC1 and 0xC4.
            ObjNewField(g, h, ShortStringFrom("-K"), ItemKindOf(uint16_t(0x80 | field))->tag, 0);
        }
        return g;
    }
    static std::string NameIn(const std::string& path) {
        SymbolRecord r{};
        // A file that cannot be read gives an empty name, so a missing symbol fails the comparison
        // with "Pumpe 2". The name is copied into the std::string before the record is released.
        std::string name = SymbolReadPath(path, r, kSymbolReadLibrary) == kStatusOK ? SymbolRecordName(r) : "";
        SymbolRecordRelease(r);
        return name;
    }
    // The identifier a stored symbol names itself by: its drawing's, read from the file.
    static uint32_t IdIn(const std::string& path) {
        SymbolRecord r{};
        uint32_t id = 0;
        if (SymbolReadPath(path, r, kSymbolReadLibrary) == kStatusOK) {
            // The returned name is dropped; the call is made for what it does to the record before
            // r.id is taken, so the two lines must keep this order. A failed read leaves the
            // result 0.
            SymbolRecordName(r);
            id = r.id;
        }
        SymbolRecordRelease(r);
        return id;
    }
    static std::string MessageText(int32_t message) {
        ShortString title, text;
        GetMessageText(title, text, message);
        return ShortStringToStd(text);
    }
    // Fills the current group's list to 255 entries and writes its index.
    void FillCurrentGroup() {
        // Candidates already in the list are skipped, so no identifier is entered twice: with two
        // of the 255 listed, 253 are added.
        for (uint32_t n = 1; n <= 255; ++n) {
            uint32_t candidate = LibraryMakeSymbolId(libraryState, n);
            bool listed = false;
            for (int32_t i = 0; i < libraryState.symbolCount; ++i)
                listed = listed || libraryState.symbols[i] == candidate;
            if (!listed) LibraryAddSymbolId(libraryState, candidate);
        }
        ASSERT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
        // An identifier of 0 means that the group has no room left. A failed ASSERT here leaves
        // this helper but not the test that called it.
        ASSERT_EQ(LibraryNewSymbolId(libraryState), 0u);
    }

    std::unique_ptr<TestLibrary> library;
    std::vector<uint32_t> ids;
    Override<uint16_t> english{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(SymbolLibrarySave, EachPathLeavesTheLibraryAndTheCanvasAsItSays) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t field;
        bool libraryOpen;
        bool fullGroup;
        Answer answer;
        OSStatusCode status;
        int32_t message; // the one alert shown, 0 none
    } const cases[] = {
        {"without a library nothing is asked", 0xC01, 0xC1, false, false, Answer::None, kStatusNoLibraryOpen, 8713},
        {"a contact without designation and position", 0x501, 0, true, false, Answer::None, kMessageNoDesignationField,
         kMessageNoDesignationField},
        {"a PLC point without either", 0x610, 0, true, false, Answer::None, kMessageNoDesignationField,
         kMessageNoDesignationField},
        {"a contact with its position field", 0x501, 0xC4, true, false, Answer::SaveInGroup, kStatusOK, 0},
        {"a device gets its designation when placed", 0xC01, 0, true, false, Answer::SaveInGroup, kStatusOK, 0},
        {"a contactor too", 0xD01, 0, true, false, Answer::SaveInGroup, kStatusOK, 0},
        {"an interruption point needs none", 0x901, 0, true, false, Answer::SaveInGroup, kStatusOK, 0},
        {"saved as a new symbol of the third group", 0xC01, 0xC1, true, false, Answer::SaveInGroup, kStatusOK, 0},
        {"saved over the symbol it came from", 0xC01, 0xC1, true, false, Answer::Replace, kStatusOK, 0},
        {"replacing in a full group needs no room", 0xC01, 0xC1, true, true, Answer::Replace, kStatusOK, 0},
        {"a new symbol in a full group", 0xC01, 0xC1, true, true, Answer::SaveInGroup, kStatusSilent,
         kMessageGroupFull},
        {"cancelled", 0xC01, 0xC1, true, false, Answer::Cancel, kStatusCancel, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library->Reload();
        ASSERT_EQ(LibrarySelectGroup(libraryState, 0), kStatusOK); // the group the canvas's symbol is in
        uint32_t from = ids[1];
        std::string fromFile = LibrarySymbolPath(libraryState, from);
        // The file's bytes are read anew for each case, so the later comparison does not depend on
        // what an earlier case saved over this symbol.
        std::string before = ReadBytes(fromFile);
        // The full group is the one the symbol came from; the new symbol goes there, else to the third group.
        if (c.fullGroup) FillCurrentGroup();
        int32_t group = c.fullGroup ? 0 : 2;
        int32_t inGroupBefore = 0;
        {
            // A separate state counts the target group's symbols, so libraryState keeps group 0
            // selected. It must come after FillCurrentGroup, whose entries belong to the count
            // before the save.
            LibraryState probe{};
            LibraryStateInit(probe);
            ASSERT_EQ(LibraryLoadFile(probe, LibraryGetPath()), kStatusOK);
            ASSERT_EQ(LibrarySelectGroup(probe, group), kStatusOK);
            inGroupBefore = probe.symbolCount;
            LibraryReleaseGroups(probe);
            LibraryReleaseSectors(probe);
        }
        GraphicRecord* canvas = Canvas(c.kind, from, c.field);
        std::vector<std::string> alerts;
        AlertScriptWith([&](const AlertSpec& a) {
            alerts.push_back(a.message + " | " + a.informative);
            return 1;
        });
        bool asked = false;
        if (c.answer != Answer::None)
            DialogScript({[&](Win* d) {
                              asked = true;
                              TypeOver(d, 6, "Pumpe 2");
                              // The group index counts from 0, as SymbolGroupIndex does below.
                              // Replace must ignore this choice: with the popup at group 2, the
                              // symbol is still written to its own file in group 0 and group 2
                              // gains no entry.
                              DialogSetPopupIndex(Content(d), 8, group);
                              if (c.answer == Answer::Cancel) PressCancel(d);
                              if (c.answer == Answer::SaveInGroup) PressOK(d);
                              if (c.answer == Answer::Replace) ControlClick(Control(d, 3));
                          },
                          0});
        OSStatusCode status;
        {
            // The override ends with this block, so the checks that follow run with the library's
            // former open state.
            Override<bool> open(libraryOpen, c.libraryOpen);
            status = LibrarySaveCanvas(canvas);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(asked, c.answer != Answer::None);
        EXPECT_EQ(DialogScriptedLeft(), 0u);
        if (c.message == 0) {
            // The streamed text is evaluated when the check fails, so front() is not called on an
            // empty list. The check must come before the loop below, because using up the script
            // can call the handler and add to alerts.
            EXPECT_TRUE(alerts.empty()) << alerts.front();
            // The handler was not needed in this case and holds a reference to alerts, which ends
            // with this pass of the loop, so it must not stay scripted.
            while (AlertScriptedLeft() > 0)
                AlertRun(AlertSpec{});
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            std::string text = MessageText(c.message);
            size_t caret = text.find("^2");
            // The alert shows the message with ^2 filled in, so the stored text is compared only
            // up to that mark.
            if (caret != std::string::npos) text = text.substr(0, caret);
            EXPECT_NE(alerts[0].find(text), std::string::npos) << alerts[0] << " / " << text;
            if (c.message == kMessageNoDesignationField) {
                EXPECT_NE(alerts[0].find("Pumpe"), std::string::npos) << "the symbol's name";
            }
        }

        LibraryState after{};
        LibraryStateInit(after);
        ASSERT_EQ(LibraryLoadFile(after, LibraryGetPath()), kStatusOK);
        ASSERT_EQ(LibrarySelectGroup(after, group), kStatusOK);
        // The status is needed as well as the answer: a new symbol in a full group is also
        // SaveInGroup, but ends with kStatusSilent and belongs to the last branch, where nothing
        // may have changed.
        if (c.answer == Answer::SaveInGroup && c.status == kStatusOK) {
            uint32_t stored = canvas->symId;
            EXPECT_NE(stored, from);
            EXPECT_EQ(SymbolGroupIndex(stored), group);
            EXPECT_EQ(after.symbolCount, inGroupBefore + 1) << "the group's index lists the new symbol";
            EXPECT_EQ(after.symbols[after.symbolCount - 1], stored);
            EXPECT_EQ(NameIn(LibrarySymbolPath(libraryState, stored)), "Pumpe 2");
            // Placed symbols find their drawing by it; the canvas's former identifier would make the new symbol
            // draw as the old one.
            EXPECT_EQ(IdIn(LibrarySymbolPath(libraryState, stored)), stored);
            EXPECT_EQ(ReadBytes(fromFile), before) << "the symbol it came from stays";
        } else if (c.answer == Answer::Replace) {
            EXPECT_EQ(canvas->symId, from);
            EXPECT_EQ(NameIn(fromFile), "Pumpe 2");
            EXPECT_EQ(IdIn(fromFile), from);
            EXPECT_EQ(after.symbolCount, inGroupBefore) << "a replacement adds no entry";
        } else {
            EXPECT_EQ(canvas->symId, from) << "the canvas keeps its identifier";
            EXPECT_EQ(ReadBytes(fromFile), before);
            EXPECT_EQ(after.symbolCount, inGroupBefore) << "nothing was added";
        }
        LibraryReleaseGroups(after);
        LibraryReleaseSectors(after);
        GraphicDispose(canvas);
    }
}
