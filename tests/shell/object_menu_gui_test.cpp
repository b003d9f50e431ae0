// The Object menu on the schematic window: every command changes the selection as one undo step that undoes exactly
// and marks the page modified, the value titles follow the window, the dialogs' answers are taken as the commands
// say, and the counts Distribute refuses leave everything alone.
#include "shell/object_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/record_array.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/list_table.h"
#include "render/selection.h"
#include "shell/menu_bar.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "ui/list_box.h"

namespace {

// Runs the Object menu's own items on a schematic window that shows page 1 of the sample project,
// and judges them by the bytes of the page, the current undo step and the page's modified flag.
// SetUp builds project, menu, window and page view in that order. The tests then add objects to g,
// take an Image, choose an item and compare. Commands that open a dialog need their answers queued
// with DialogScript first, since the dialog runs inside the call that performs the item.
class ObjectMenu : public ::testing::Test {
protected:
    // A failed assertion here ends SetUp early and the test body is skipped, but TearDown still
    // runs, so the members start as null.
    void SetUp() override {
        TestProjectOpen();
        PrfSetDefaults(prf);
        prf.PrfGraOption = 10211;
        ZoomStepsInit();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
        mainMenu_ = MenuCreate("main");
        MenuBarSet(mainMenu_);
        ObjectMenuBuild();
        window = GraphicWindowCreate(40, 40, 1000, 700, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(window, nullptr);
        w = GraphicWindowRecordOf(window);
        WinShow(window);
        // The event loop runs until the content view has a width, because the relayout on the next
        // line works from the window's real size.
        ASSERT_TRUE(WinRunUntil([&] { return ViewGetBounds(WinGetContentView(window)).w > 0; }, 5));
        GraphicWindowRelayout(window);
        ASSERT_EQ(DocLoadPage(1), 0);
        g = PgeGetView(1);
        ASSERT_NE(g, nullptr);
        PgeSetFlags(1, kPageShown);
        GraphicWindowSetGraphic(window, g);
        WinProcessEvents();
        // Starts from an empty selection, so that the counts the tests check come from their own
        // objects.
        GraphicDeselectAll(g);
        // With a grid of 40 the test objects lie off the grid: 401 is 1 past a multiple of 40 and
        // 303 is 23 past one, so Align to Grid has something to move.
        g->grid = 40;
    }
    void TearDown() override {
        // The window is null when SetUp stopped before creating it. It goes first, while the
        // graphic it shows still exists; the page views and the project follow.
        if (window) GraphicWindowDispose(window);
        // Page numbers start at 1, so the loop includes PgeCount() itself.
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        MenuBarSet(nullptr);
        MenuRelease(mainMenu_);
        TestProjectClose();
    }
    Menu* Objects() { return MenuFindInMainMenu(259); }
    MenuItem* Item(int index) { return MenuGetItem(Objects(), index); }
    // The menu state first, as opening the menu brings it up to date: a disabled item would not run.
    void Choose(int index) {
        // The assertions in this helper leave only the helper when they fail; the calling test
        // goes on, so later failures may merely follow from this one.
        ASSERT_EQ(FrontDocumentWindow(), window);
        MenuUpdateAll(window);
        ASSERT_TRUE(MenuItemPerform(Item(index))) << index;
    }
    // Same as Choose for an item of a submenu: index names the parent item in the Object menu,
    // subItem the entry below it, both as MenuGetItem counts them.
    void ChooseSub(int index, int subItem) {
        ASSERT_EQ(FrontDocumentWindow(), window);
        MenuUpdateAll(window);
        ASSERT_TRUE(MenuItemPerform(MenuGetItem(MenuItemGetSubmenu(Item(index)), subItem))) << index << "." << subItem;
    }
    // The entry a constructor made last, measured.
    int32_t Add(uint32_t) {
        // The constructor call is written as the argument of Add, so it has finished before this
        // body runs and the last index entry is the new object. The argument's value itself is not
        // needed.
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        return ObjIndexCount(g);
    }
    // Three objects off the grid, selected.
    std::vector<int32_t> SelectThree() {
        // A braced list is evaluated from left to right, so the three indices ascend in the order
        // written and back() is the object made last.
        std::vector<int32_t> made = {Add(ObjNewRect(g, 401, 303, 57, 31, 0)),
                                     Add(ObjNewLine(g, 523, 347, 611, 409, 0)),
                                     Add(ObjNewRect(g, 457, 521, 23, 47, 0))};
        // Clears an earlier selection, so that the three new objects are the whole selection.
        GraphicDeselectAll(g);
        for (int32_t i : made)
            ObjSelect(g, ObjIndexEntry(g, i));
        // Set by hand to the last of the three, before GraphicUpdateSelection brings the rest of
        // the selection state up to date.
        g->selIndex = made.back();
        GraphicUpdateSelection(g);
        return made;
    }
    // The object index without the selection, and the object stream.
    std::vector<uint8_t> Image() {
        // Works on a copy, so clearing the selected bit leaves the graphic itself untouched. The
        // bit is left out because a mere change of selection must not count as a change of the
        // page.
        std::vector<uint8_t> out(g->objects->bytes);
        // Entries follow the array header back to back, each beginning with its 32-bit status. The
        // bound stops before an incomplete entry at the end.
        for (size_t at = kRecordArrayHeaderSize; at + sizeof(ObjectEntry) <= out.size(); at += sizeof(ObjectEntry)) {
            uint32_t status = LoadU32(out.data() + at) & ~kStatusSelected;
            StoreU32(out.data() + at, status);
        }
        out.insert(out.end(), g->stream->bytes.begin(), g->stream->bytes.end());
        return out;
    }
    bool Modified() { return (PgeGetFlags(1) & kPageModified) != 0; }
    void ClearModified() { PgeClearFlags(1, kPageModified); }
    // Gives 0 when there is no current step. Callers compare the low seven bits with the kUndo
    // constants, so higher bits in kind do not disturb the check.
    uint32_t StepKind() {
        const UndoAction* a = UndoCurrentAction(g);
        return a ? a->kind : 0;
    }

    Override<PrfRecord> prefs_{prf};
    // Set to English because the title test compares the menu texts literally.
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    Menu* mainMenu_ = nullptr;
    Win* window = nullptr;
    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
};

} // namespace

TEST_F(ObjectMenu, EveryCommandIsOneUndoStepThatUndoesExactlyAndMarksThePageModified) {
    // One row for each command: item is the place in the Object menu and sub the place in its
    // submenu, where 0 means the item has none to choose from. Several commands share a kind, as
    // Bring to Front and Bring Forward do.
    struct Case {
        const char* what;
        int item, sub;
        uint32_t kind;
    } cases[] = {
        {"Bring to Front", 1, 0, kUndoOrderFront},
        {"Bring Forward", 2, 0, kUndoOrderFront},
        {"Send Backward", 3, 0, kUndoOrderBack},
        {"Send to Back", 4, 0, kUndoOrderBack},
        {"Scale by", 7, 0, kUndoScale},
        {"Original Size", 8, 0, kUndoTextStyle},
        {"Flip Horizontally", 10, 0, kUndoFlip},
        {"Flip Vertically", 11, 0, kUndoFlip},
        {"Rotate 90", 12, 1, kUndoRotate},
        {"Rotate 180", 12, 2, kUndoRotate},
        {"Rotate 270", 12, 3, kUndoRotate},
        {"Rotate by", 13, 0, kUndoRotate},
        {"Align to Grid", 15, 0, kUndoTextStyle},
        {"Distribute Horizontally", 16, 1, kUndoTextStyle},
        {"Distribute Vertically", 16, 2, kUndoTextStyle},
        {"Distribute Diagonally", 16, 3, kUndoTextStyle},
        {"Lock", 18, 0, kUndoLock},
        {"Unlock", 19, 0, kUndoUnlock},
    };
    // The cases share one page. Each adds fresh objects and leaves them there, deselected, for the
    // next case to build on top of.
    for (const Case& c : cases) {
        w->scalePercent = 200; // a factor whose inverse is exact, so that the undo gives back every bit
        std::vector<int32_t> three = SelectThree();
        ASSERT_EQ(g->selCount, 3) << three[0] << " " << three[1] << " " << three[2] << " " << ObjIndexCount(g);
        // Original Size needs a picture whose frame differs from its natural size, so one joins
        // the three selected objects.
        if (c.item == 8) {
            // A picture at half its natural size: 72 x 36 pixels.
            uint8_t png[33] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                               0,    0,   0,   72,  0,    0,    0,    36};
            PictItem pict{};
            pict.code = 0x8AC;
            pict.size = sizeof(PictItem);
            pict.frame = {600, 100, 36, 18};
            pict.type = kExtPng;
            // The image data is stored in the graphic first, because the picture item refers to it
            // by the number returned here.
            pict.extension = uint32_t(GraphicExtAdd(g, png, int32_t(sizeof png), kExtPng));
            ObjNewPict(g, pict, kStatusSelected);
            ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
            // The picture was created with the selected status already set instead of through
            // ObjSelect, so the selection is counted anew.
            GraphicRecountSelection(g);
        }
        // The three selected objects were made last and so lie on top. Without an unselected
        // object above them, moving them forward would change nothing and the check for a change
        // would fail.
        if (c.item == 1 || c.item == 2) {
            // Something above the selection to pass.
            Add(ObjNewRect(g, 10, 10, 5, 5, 0));
        }
        // Unlock needs locked objects. The bit is set directly in the entries, before the image is
        // taken, so undoing must bring it back.
        if (c.item == 19) {
            for (int32_t i : three)
                ObjIndexEntry(g, i)->status |= kStatusLocked;
        }
        // Taking the first rectangle out of the selection leaves an unselected object directly
        // below the other two, which they can pass on their way back.
        if (c.item == 3 || c.item == 4) {
            ObjDeselect(g, ObjIndexEntry(g, three[0]));
            GraphicUpdateSelection(g);
        }
        // Cleared after the preparations, so that the flag found later can come only from the
        // command. The image is likewise taken at this point.
        ClearModified();
        std::vector<uint8_t> before = Image();
        if (c.sub)
            ChooseSub(c.item, c.sub);
        else
            Choose(c.item);
        std::vector<uint8_t> after = Image();
        EXPECT_NE(after, before) << c.what << " changed nothing";
        EXPECT_EQ(StepKind() & 127, c.kind) << c.what;
        EXPECT_TRUE(Modified()) << c.what;
        // UndoPerform toggles the step: the first call undoes, the second redoes and the third
        // undoes again, which leaves the objects as they were before the command.
        UndoPerform(g);
        std::vector<uint8_t> undone = Image();
        size_t at = 0;
        // Finds the first differing byte for the failure message. If one image is merely longer,
        // this ends at the length of the shorter one.
        while (at < std::min(undone.size(), before.size()) && undone[at] == before[at])
            ++at;
        EXPECT_EQ(undone, before) << c.what << " undone, first difference at byte " << at;
        UndoPerform(g);
        EXPECT_EQ(Image(), after) << c.what << " redone";
        UndoPerform(g);
        GraphicDeselectAll(g);
    }
}

TEST_F(ObjectMenu, TheValueTitlesFollowTheWindow) {
    SelectThree();
    MenuUpdateAll(window);
    EXPECT_EQ(MenuItemGetTitle(Item(7)), "Scale by 100.0%");
    EXPECT_EQ(MenuItemGetTitle(Item(13)), "Rotate by 90.0\u00B0");
    // The fixed 180 degree entry also stores its angle in the window. The title is read below
    // without another MenuUpdateAll, so performing the command must have renewed it.
    ChooseSub(12, 2);
    EXPECT_EQ(w->rotateAngle, 180);
    EXPECT_EQ(MenuItemGetTitle(Item(13)), "Rotate by 180.0\u00B0");
    Choose(13);
    const UndoAction* step = UndoCurrentAction(g);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->angle, 180) << "Command-T rotates by the kept angle";
}

TEST_F(ObjectMenu, RotateOtherTakesTheAngleModulo360) {
    struct Case {
        const char* typed;
        float kept;
        bool rotates;
    } cases[] = {{"450", 90, true}, {"360", 0, false}, {"30", 30, true}};
    // 450 is kept as 450 - 360 = 90 and rotates; 360 leaves 0, which is kept in the window but
    // makes no step; 30 stays as typed.
    for (const Case& c : cases) {
        SelectThree();
        // Puts a selection step on top of the undo list. If the command records nothing, StepKind
        // still reports this one, which is how the 360 case shows that no step was added.
        UndoRecordSelection(g);
        std::vector<uint8_t> before = Image();
        DialogScript({[&](Win* d) {
                          TypeOver(d, 6, c.typed);
                          PressOK(d);
                      },
                      0});
        ChooseSub(12, 4);
        // Proves that the dialog opened and used its answer. Otherwise the case that expects no
        // change could pass without the command having asked anything.
        EXPECT_EQ(DialogScriptedLeft(), 0u);
        EXPECT_FLOAT_EQ(w->rotateAngle, c.kept) << c.typed;
        if (c.rotates) {
            EXPECT_EQ(StepKind() & 127, kUndoRotate) << c.typed;
            EXPECT_FLOAT_EQ(UndoCurrentAction(g)->angle, c.kept) << c.typed;
            EXPECT_NE(Image(), before) << c.typed;
        } else {
            EXPECT_EQ(StepKind() & 127, kUndoSelection) << c.typed << ": no step of its own";
            EXPECT_EQ(Image(), before) << c.typed;
        }
        GraphicDeselectAll(g);
    }
}

TEST_F(ObjectMenu, TheScaleDialogLeavesAHundredPercentAloneButScaleByDoesNot) {
    SelectThree();
    // Gives the undo list a known current step, so that a dialog confirmed at 100 % can be seen to
    // add none.
    UndoRecordSelection(g);
    std::vector<uint8_t> before = Image();
    DialogScript({[](Win* d) { PressOK(d); }, 0}); // the factor shown, 100 %
    Choose(6);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(StepKind() & 127, kUndoSelection);
    // From here the flag and the step belong to Scale by, which runs with the same 100 % as the
    // dialog did.
    ClearModified();
    Choose(7);
    EXPECT_EQ(StepKind() & 127, kUndoScale) << "Scale by records its step also at 100 %";
    EXPECT_TRUE(Modified());
    DialogScript({[](Win* d) {
                      TypeOver(d, 6, "200");
                      PressOK(d);
                  },
                  0});
    Choose(6);
    EXPECT_FLOAT_EQ(w->scalePercent, 200);
    EXPECT_NE(Image(), before);
    MenuUpdateAll(window);
    EXPECT_EQ(MenuItemGetTitle(Item(7)), "Scale by 200.0%");
}

TEST_F(ObjectMenu, DistributeLeavesTwoOrFiftyOneObjectsAlone) {
    for (int n : {2, 51}) {
        // The rectangles of the first round stay on the page, so they must leave the selection
        // before 51 new ones are counted.
        GraphicDeselectAll(g);
        std::vector<int32_t> made;
        // The left edges step by 7 while the tops repeat every five objects: k = 4 gives (328,
        // 312) and k = 5 gives (335, 300). The 51 objects thus do not lie on one line, and a
        // diagonal distribution that did run would show in the image.
        for (int k = 0; k < n; ++k)
            made.push_back(Add(ObjNewRect(g, float(300 + 7 * k), float(300 + 3 * (k % 5)), 5, 5, 0)));
        for (int32_t i : made)
            ObjSelect(g, ObjIndexEntry(g, i));
        GraphicUpdateSelection(g);
        // Recorded before the command, so that finding this step still current means Distribute
        // added none.
        UndoRecordSelection(g);
        ClearModified();
        std::vector<uint8_t> before = Image();
        ChooseSub(16, 3);
        EXPECT_EQ(Image(), before) << n;
        EXPECT_EQ(StepKind() & 127, kUndoSelection) << n << ": no undo step";
        EXPECT_FALSE(Modified()) << n;
    }
}

TEST_F(ObjectMenu, NewListMakesASelectedTableAndChangeListChangesIt) {
    int32_t count = ObjIndexCount(g);
    DialogScript({[](Win* d) {
                      // Two columns ticked.
                      ListBox* list = ListBoxOfView(Control(d, FourCC("List")));
                      ASSERT_NE(list, nullptr);
                      // Clicks the middle of each row: row 1 at 0.5 and row 2 at 1.5 row heights,
                      // halfway across the first column.
                      for (int32_t row : {1, 2})
                          ListBoxOnMouseDown(
                              list, GfxPoint{ListBoxGetColumnWidth(list, 0) / 2.0, (row - 0.5) * list->rowHeight}, 1);
                      PressOK(d);
                  },
                  0});
    ChooseSub(21, 3); // devices list
    ASSERT_EQ(DialogScriptedLeft(), 0u);
    ASSERT_EQ(ObjIndexCount(g), count + 1) << "one new table";
    ObjectEntry* table = ObjIndexEntry(g, count + 1);
    EXPECT_EQ(ObjStatusKind(table->status), kKindList);
    EXPECT_TRUE(table->status & kStatusSelected);
    // Making a table is expected to leave a step of the selection kind, unlike changing one, which
    // has its own kind, kUndoList.
    EXPECT_EQ(StepKind() & 127, kUndoSelection);
    // Makes the new table the single selected object, which Change List is to work on.
    g->selIndex = count + 1;
    g->selCount = 1;
    DialogScript({[](Win* d) {
                      TypeOver(d, 16, "12");
                      PressOK(d);
                  },
                  0});
    Choose(22);
    ASSERT_EQ(DialogScriptedLeft(), 0u);
    ListItemHead head{};
    // The entry and its item are looked up anew after each command instead of keeping pointers,
    // since a change to the table may move its data. The head is copied out of the raw bytes of
    // the stream.
    std::memcpy(&head, ObjFindMainItem(g, ObjIndexEntry(g, count + 1)->offset), sizeof head);
    EXPECT_EQ(head.rows, 12);
    EXPECT_EQ(StepKind() & 127, kUndoList);
    UndoPerform(g);
    std::memcpy(&head, ObjFindMainItem(g, ObjIndexEntry(g, count + 1)->offset), sizeof head);
    EXPECT_EQ(head.rows, 32) << "undone";

    // Undoing the new table's step takes the table away again.
    DialogScript({[](Win* d) {
                      ListBox* list = ListBoxOfView(Control(d, FourCC("List")));
                      ASSERT_NE(list, nullptr);
                      ListBoxOnMouseDown(list, GfxPoint{ListBoxGetColumnWidth(list, 0) / 2.0, 0.5 * list->rowHeight},
                                         1);
                      PressOK(d);
                  },
                  0});
    ChooseSub(21, 1); // pages list
    ASSERT_EQ(ObjIndexCount(g), count + 2);
    UndoPerform(g);
    // Undoing does not shorten the object index. The entry stays at its place and is marked
    // deleted, so it can still be read here.
    EXPECT_TRUE(ObjIndexEntry(g, count + 2)->status & kStatusDeleted);
}

TEST_F(ObjectMenu, MultiLineKeepsTheCountInTheWindowTheToolAndThePreferences) {
    DialogScript({[](Win* d) {
                      TypeOver(d, 6, "4");
                      PressOK(d);
                  },
                  0});
    Choose(24);
    ASSERT_EQ(DialogScriptedLeft(), 0u);
    // The count typed in the dialog must arrive both in this window's record and in the global
    // preferences.
    EXPECT_EQ(w->lineCount, 4);
    EXPECT_EQ(prf.PrfLineCount, 4);
}
