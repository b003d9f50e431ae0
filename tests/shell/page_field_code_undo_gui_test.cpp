// A page's dynamic field given another field code from the window's field pop-up: one Undo gives the old code back
// and the page draws the field's old text again.
#include <gtest/gtest.h>

#include <string>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/status.h"
#include "core/window_layer.h"
#include "editing/field_commands.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/fields.h"
#include "render/selection.h"
#include "shell/edit_commands.h"
#include "shell/graphic_window_bars.h"
#include "support/drawn_page_ink.h"

namespace {

struct PageFieldCodeUndo : ProjectWindowTest {};

std::string ShownText(GraphicRecord* g, int32_t index) {
    ShortString s{};
    FieldGetText(g, s, ObjFindMainItem(g, ObjIndexEntry(g, index)->offset), 0);
    return std::string(s.text, s.length);
}

TEST_F(PageFieldCodeUndo, OneUndoGivesTheFieldItsOldCodeAndThePageDrawsItsOldText) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    GraphicWindowRecord* w = GraphicWindowRecordOf(ProjectWindow);
    ASSERT_NE(w, nullptr);
    GraphicRecord* g = w->graphic;
    // A page number field placed from the pop-up (item 13), selected.
    ASSERT_TRUE(FieldInsert(g, 13));
    int32_t field = ObjIndexCount(g);
    ASSERT_EQ(ObjGetFieldCode(g, ObjIndexEntry(g, field)), 32);
    std::string before = ShownText(g, field);
    ASSERT_FALSE(before.empty());
    ObjectEntry* e = ObjIndexEntry(g, field);
    FloatRect area{float(e->left) - 10, float(e->top) - 10, float(e->right - e->left) + 200,
                   float(e->bottom - e->top) + 20};
    DrawnInk inkBefore = DrawnPageInk(g, area, 2);
    ASSERT_GT(inkBefore.Count(), 0);
    WindowSetModified(ProjectWindow, false);

    // The pop-up's item 19 makes it the project's field 42: it shows other text.
    PageFieldCommand(w, 19);
    ASSERT_EQ(ObjGetFieldCode(g, ObjIndexEntry(g, field)), 42);
    EXPECT_TRUE(WinIsModified(ProjectWindow));
    EXPECT_NE(ShownText(g, field), before);
    EXPECT_LT(DrawnInkCovered(inkBefore, DrawnPageInk(g, area, 2), 1), 0.9) << "the page draws the new text";

    // Edit > Undo, once.
    EditMenuCommandOn(ProjectWindow, FourCC("undo"));
    EXPECT_EQ(ObjGetFieldCode(g, ObjIndexEntry(g, field)), 32);
    EXPECT_EQ(ShownText(g, field), before);
    DrawnInk inkAfter = DrawnPageInk(g, area, 2, "page_field_code_undone_ink");
    EXPECT_GE(DrawnInkCovered(inkBefore, inkAfter, 1), 0.99);
    EXPECT_GE(DrawnInkCovered(inkAfter, inkBefore, 1), 0.99);
    Screenshot("page_field_code_undone");
}

} // namespace
