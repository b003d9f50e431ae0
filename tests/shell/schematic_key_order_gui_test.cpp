// Command-Option-F belongs to two commands: the Edit menu's Find & Replace and the schematic window's layer key that
// moves the current layer up. The window looks first: the layer moves when it can, and the key opens the find bar
// only when it cannot.
#include <gtest/gtest.h>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/window_layer.h"
#include "platform/win_gui_testutil.h"
#include "project_window_testutil.h"
#include "shell/layer_list.h"
#include "shell/menu_bar.h"

namespace {

class SchematicKeyOrder : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        ASSERT_TRUE(ShowAndWait(ProjectWindow));
        WindowShowAndSelect(ProjectWindow);
        MenuUpdateFront();
    }
    GraphicWindowRecord* W() { return GraphicWindowRecordOf(ProjectWindow); }
    bool FindBarShown() { return W()->head.partFlags & kWindowPartFindBar; }
};

} // namespace

TEST_F(SchematicKeyOrder, CommandOptionFMovesTheLayerUpAndFindsOnlyWhenItCannot) {
    GraphicRecord* g = Shown();
    while (LayerCount(g) < 3)
        ASSERT_GE(LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, ShortStringFrom("L")), 1);
    ASSERT_FALSE(FindBarShown());
    struct Case {
        const char* what;
        int16_t current;
        int16_t after; // the current layer afterwards
        bool finds;
    } cases[] = {
        {"a lower layer moves up", 1, 2, false},
        {"the top layer cannot: Find & Replace", int16_t(LayerCount(g)), int16_t(LayerCount(g)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->layer = c.current;
        SendKey(ProjectWindow, GDK_KEY_f, GDK_CONTROL_MASK | GDK_MOD1_MASK);
        WinProcessEvents();
        EXPECT_EQ(g->layer, c.after);
        EXPECT_EQ(FindBarShown(), c.finds);
    }
}
