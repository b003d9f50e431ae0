// Zooming and scrolling the sample project's page in the program's own schematic window, through what the user
// touches: the Layout menu's zoom items and their keys, the wheel over the page view (Ctrl zooms), the scroll bars and
// the arrow keys; the Layout menu's view toggles and what they leave for the next window; screenshots of page 1
// fitted, at 50 % and at 200 %.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/page_view.h"
#include "shell/schematic_window.h"

namespace {

constexpr int64_t kLayoutMenu = 260;
constexpr int kRulersItem = 5, kInfoItem = 10, kPageListItem = 11, kLayerListItem = 12, kTextFramesItem = 14,
              kColoursItem = 15, kFitItem = 18;

class PageZoom : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->graphic, nullptr);
        WinRunUntil([&] { return ViewGetBounds(w->pageView).w > 200; }, 5);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        ASSERT_GT(ViewGetBounds(w->pageView).w, 200);
        SetZoom(4); // 100 %, the sheet at the top left
    }
    // The key as the window hands it to the menu bar first: Ctrl is the Command key, Alt the Option key; `base` is
    // what the key types without Shift (on a U.S. layout "=" for "+").
    bool Key(uint32_t character, uint32_t modifiers, uint32_t base = 0) {
        WinKeyEvent key;
        key.character = character;
        key.baseCharacter = base ? base : character;
        key.modifiers = modifiers;
        return MenuBarHandleKey(key);
    }
    MenuItem* Layout(int position) { return MenuGetItem(MenuFindInMainMenu(kLayoutMenu), position); }
    bool Perform(int position) {
        MenuUpdateFront();
        return MenuItemPerform(Layout(position));
    }
    void SetZoom(int16_t index) {
        ZoomToStep(w, index);
        WinProcessEvents();
    }
    GfxRect Bounds() { return ViewGetBounds(w->pageView); }
    // The document point under a point of the page view.
    FloatPoint DocumentAt(double x, double y) {
        GraphicRecord* g = w->graphic;
        return {g->page.x + float(x - g->view.x) * g->page.w / g->view.w,
                g->page.y + float(y - g->view.y) * g->page.h / g->view.h};
    }
    // The wheel over the page view at a point of it, as the display delivers it to the pane.
    bool Wheel(double x, double y, double dy, uint32_t modifiers = 0) {
        WinWheelEvent e;
        e.where = {x, y};
        e.dy = dy;
        e.modifiers = modifiers;
        return ViewSendWheel(w->pageView, e);
    }
    // Whether the whole sheet lies in the page view.
    bool SheetFits() {
        GfxRect b = Bounds();
        const FloatRect& v = w->graphic->view;
        return v.x >= 0 && v.y >= 0 && v.x + v.w <= b.w && v.y + v.h <= b.h;
    }
    GraphicWindowRecord* w = nullptr;
};

} // namespace

// Every zoom item of the Layout menu answers its key (Ctrl for Command, Ctrl+Alt for Zoom In and Out), keeps the
// middle of the view where it was and checks its own item; Ctrl++ and Ctrl+- page instead, as the Page menu shows.
TEST_F(PageZoom, ZoomItemsAndTheirKeysScaleAroundTheMiddle) {
    struct Case {
        const char* what;
        uint32_t character;
        uint32_t modifiers;
        uint32_t base;
        int16_t index;
        int16_t percent;
    } cases[] = {
        {"Ctrl+5: 50 %", '5', WinModCommand, 0, 2, 50},
        {"Ctrl+2: 200 %", '2', WinModCommand, 0, 5, 200},
        {"Ctrl+Alt++ (Shift typing +): Zoom In to 300 %", '+', WinModCommand | WinModOption | WinModShift, '=', 6, 300},
        {"Ctrl+Alt+-: Zoom Out to 200 %", '-', WinModCommand | WinModOption, 0, 5, 200},
        {"Ctrl+8: 800 %", '8', WinModCommand, 0, 9, 800},
        {"Zoom In (a + key of its own): 1200 %", '+', WinModCommand | WinModOption, 0, 10, 1200},
        {"Zoom In: 1600 %", '+', WinModCommand | WinModOption, 0, 11, 1600},
        {"Zoom In at 1600 % stays", '+', WinModCommand | WinModOption, 0, 11, 1600},
        {"Ctrl+7: 75 %", '7', WinModCommand, 0, 3, 75},
        {"Ctrl+1: 100 %", '1', WinModCommand, 0, 4, 100},
    };
    GfxRect b = Bounds();
    int centred = 0; // the steps whose middle could be kept and was checked
    for (const Case& c : cases) {
        FloatPoint before = DocumentAt(b.w / 2, b.h / 2);
        bool limited = w->zoomIndex == c.index;
        EXPECT_TRUE(Key(c.character, c.modifiers, c.base)) << c.what;
        EXPECT_EQ(w->zoomIndex, c.index) << c.what;
        EXPECT_EQ(w->zoomPercent, c.percent) << c.what;
        EXPECT_FLOAT_EQ(w->graphic->view.w, w->graphic->page.w * float(c.percent) / 100) << c.what;
        MenuUpdateFront();
        EXPECT_EQ(MenuItemGetState(Layout(kFitItem + c.index)), 1) << c.what;
        // The middle stays, along each axis where the sheet at the new zoom reaches far enough beyond that point on
        // both sides (else the sheet's edge holds the view, or a sheet narrower than the view sits at its left or top).
        FloatPoint after = DocumentAt(b.w / 2, b.h / 2);
        const GraphicRecord* g = w->graphic;
        float z = float(c.percent) / 100, tolerance = 2 / z + 1;
        auto centrable = [z](float point, float origin, float extent, double visible) {
            float shift = (point - origin) * z - float(visible) / 2;
            return shift > 2 && shift < extent * z - float(visible) - 2;
        };
        if (!limited && centrable(before.x, g->page.x, g->page.w, b.w)) {
            EXPECT_NEAR(after.x, before.x, tolerance) << c.what;
            ++centred;
        }
        if (!limited && centrable(before.y, g->page.y, g->page.h, b.h)) {
            EXPECT_NEAR(after.y, before.y, tolerance) << c.what;
            ++centred;
        }
    }
    EXPECT_GE(centred, 4) << "the steps kept a middle that the sheet's edges left free";

    // The 25 % item has no key; Zoom Out stops there.
    EXPECT_TRUE(Perform(kFitItem + 1));
    EXPECT_EQ(w->zoomPercent, 25);
    EXPECT_TRUE(Key('-', WinModCommand | WinModOption));
    EXPECT_EQ(w->zoomIndex, 1);

    // Fit Page shows the whole sheet; Zoom In from there goes to 25 %.
    EXPECT_TRUE(Key('0', WinModCommand));
    EXPECT_EQ(w->zoomIndex, 0);
    EXPECT_TRUE(SheetFits());
    EXPECT_GT(w->zoomPercent, 25);
    MenuUpdateFront();
    EXPECT_EQ(MenuItemGetState(Layout(kFitItem)), 1);
    EXPECT_TRUE(Key('+', WinModCommand | WinModOption));
    EXPECT_EQ(w->zoomIndex, 1);

    // Ctrl++ and Ctrl+- are Next Page and Previous Page: they page and leave the zoom alone, also where typing "+"
    // takes Shift; Ctrl+Shift with the keypad's "+" stays the grid colour's Darker.
    SetZoom(4);
    int32_t first = w->graphic->owner;
    struct Paging {
        const char* what;
        uint32_t character, modifiers, base;
        bool first;
    } paging[] = {
        {"Ctrl++ on a U.S. layout", '+', WinModCommand | WinModShift, '=', false},
        {"Ctrl+-", '-', WinModCommand, 0, true},
        {"Ctrl++ on a layout with a + key", '+', WinModCommand, 0, false},
        {"Ctrl+- again", '-', WinModCommand, 0, true},
    };
    for (const Paging& p : paging) {
        EXPECT_TRUE(Key(p.character, p.modifiers, p.base)) << p.what;
        EXPECT_EQ(w->graphic->owner == first, p.first) << p.what;
        EXPECT_EQ(w->zoomPercent, 100) << p.what;
    }
    float dark = prf.PrfGridDark;
    EXPECT_TRUE(Key('+', WinModCommand | WinModShift, '+'));
    EXPECT_EQ(w->graphic->owner, first);
    EXPECT_LT(prf.PrfGridDark, dark);
}

// The wheel over the page view scrolls it; with Ctrl it zooms by steps around the pointer, a smooth wheel's
// fractions adding up to whole notches.
TEST_F(PageZoom, WheelScrollsAndWithCtrlZoomsAroundThePointer) {
    ASSERT_EQ(ScrollBarGetValue(w->vScroll), 0);
    EXPECT_TRUE(Wheel(300, 300, 1));
    int32_t down = ScrollBarGetValue(w->vScroll);
    EXPECT_GT(down, 0) << "a notch down shows more of the sheet below";
    EXPECT_EQ(w->graphic->view.y, -float(down));
    EXPECT_EQ(w->zoomPercent, 100);

    FloatPoint under = DocumentAt(400, 300);
    EXPECT_TRUE(Wheel(400, 300, -1, WinModCommand));
    EXPECT_EQ(w->zoomPercent, 200);
    FloatPoint after = DocumentAt(400, 300);
    EXPECT_NEAR(after.x, under.x, 1.0f) << "the point under the pointer stays";
    EXPECT_NEAR(after.y, under.y, 1.0f);

    EXPECT_TRUE(Wheel(400, 300, 0.5, WinModCommand));
    EXPECT_EQ(w->zoomPercent, 200) << "half a notch does nothing yet";
    EXPECT_TRUE(Wheel(400, 300, 0.5, WinModCommand));
    EXPECT_EQ(w->zoomPercent, 100);
    EXPECT_TRUE(Wheel(400, 300, 1, WinModCommand));
    EXPECT_EQ(w->zoomPercent, 75);
}

// At 100 % the scroll bars, their thumbs and the arrow keys reach every edge of the A3 sheet, the title block in its
// bottom right corner included.
TEST_F(PageZoom, ScrollBarsAndArrowKeysReachEveryEdgeOfTheSheet) {
    GraphicRecord* g = w->graphic;
    GfxRect b = Bounds();
    ASSERT_GT(g->view.w, b.w) << "the A3 sheet is wider than the view at 100 %";
    ASSERT_GT(g->view.h, b.h);

    for (int i = 0; i < 50; ++i) {
        ScrollBarPress(w->hScroll, ScrollPartPageForward);
        ScrollBarPress(w->vScroll, ScrollPartPageForward);
    }
    EXPECT_EQ(ScrollBarGetValue(w->hScroll), ScrollBarGetMaximum(w->hScroll));
    EXPECT_NEAR(g->view.x + g->view.w + 8, float(b.w), 1) << "the right edge with its margin at the view's right";
    EXPECT_NEAR(g->view.y + g->view.h + 8, float(b.h), 1) << "the bottom edge with its margin at the view's bottom";

    // The thumb dragged to a value: the content follows it exactly.
    ScrollBarSetValue(w->vScroll, 100);
    ScrollBarPress(w->vScroll, ScrollPartThumb);
    EXPECT_EQ(g->view.y, -100.0f);

    struct Arrow {
        uint32_t character;
        float dx, dy;
    } arrows[] = {{30, 0, 32}, {31, 0, -32}, {28, 32, 0}, {29, -32, 0}};
    for (const Arrow& a : arrows) {
        FloatRect before = g->view;
        EXPECT_EQ(GraphicWindowKeyDown(ProjectWindow, 0, a.character, a.character), 0) << a.character;
        EXPECT_EQ(g->view.x - before.x, a.dx) << a.character;
        EXPECT_EQ(g->view.y - before.y, a.dy) << a.character;
    }
    // At the top edge the up arrow changes nothing.
    ScrollBarSetValue(w->vScroll, 0);
    ScrollBarPress(w->vScroll, ScrollPartThumb);
    EXPECT_EQ(GraphicWindowKeyDown(ProjectWindow, 0, 30, 30), 0);
    EXPECT_EQ(g->view.y, 0.0f);
}

// Each view toggle of the Layout menu switches its part or option, turns its title to the other form and leaves the
// choice for later: the parts in the preferences for the next window, the options in the project.
TEST_F(PageZoom, ViewTogglesSwitchTheirTitlesAndAreRemembered) {
    struct Part {
        int item;
        uint32_t flag;
        const char* shown;
        const char* hidden;
    } parts[] = {
        {kRulersItem, kWindowPartRulers, "Hide Rulers", "Show Rulers"},
        {kInfoItem, kWindowPartInfoBar, "Hide Object Size", "Show Object Size"},
        {kPageListItem, kWindowPartThumbs, "Hide Page List", "Show Page List"},
        {kLayerListItem, kWindowPartLayers, "Hide Layer List", "Show Layer List"},
    };
    for (const Part& p : parts) {
        for (int round = 0; round < 2; ++round) {
            GfxRect frameBefore = ViewGetFrame(w->pageView);
            EXPECT_TRUE(Perform(p.item)) << p.shown;
            bool shown = w->head.partFlags & p.flag;
            EXPECT_EQ((prf.PrfGraOption & p.flag) != 0, shown) << p.shown;
            EXPECT_EQ(MenuItemGetTitle(Layout(p.item)), shown ? p.shown : p.hidden);
            GfxRect frame = ViewGetFrame(w->pageView);
            EXPECT_TRUE(frame.x != frameBefore.x || frame.y != frameBefore.y || frame.w != frameBefore.w ||
                        frame.h != frameBefore.h)
                << p.shown << ": the page view makes room or takes it";
        }
    }
    struct Option {
        int item;
        uint32_t bit;
        const char* shown;
        const char* hidden;
    } options[] = {
        {kTextFramesItem, kModeEditAids, "Hide Text Frames", "Show Text Frames"},
        {kColoursItem, kModeColor, "Hide Colors", "Show Colors"},
    };
    for (const Option& o : options) {
        for (int round = 0; round < 2; ++round) {
            uint32_t before = w->option;
            EXPECT_TRUE(Perform(o.item)) << o.shown;
            EXPECT_EQ(w->option, before ^ o.bit) << o.shown;
            EXPECT_EQ(pro.option, w->option) << o.shown << ": the project keeps the window's options";
            EXPECT_EQ(MenuItemGetTitle(Layout(o.item)), (w->option & o.bit) ? o.shown : o.hidden);
        }
    }
    // The next window opens with the parts last chosen.
    EXPECT_TRUE(Perform(kRulersItem));
    uint32_t chosen = w->head.partFlags;
    pro.flags &= ~kProModified;
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), 0);
    FileOpenByKind(tmp_ / "Works.vrf");
    ASSERT_NE(ProjectWindow, nullptr);
    w = GraphicWindowRecordOf(ProjectWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->head.partFlags, chosen);
}

// Screenshots of page 1 fitted, at 50 % and at 200 %, into the build folder.
TEST_F(PageZoom, ScreenshotsOfPageOneFittedAtHalfAndAtDouble) {
    struct Shot {
        const char* key;
        const char* name;
        int16_t percent;
    } shots[] = {{"0", "page_zoom_fit", 0}, {"2", "page_zoom_200", 200}, {"5", "page_zoom_50", 50}};
    for (const Shot& s : shots) {
        EXPECT_TRUE(Key(uint32_t(s.key[0]), WinModCommand)) << s.name;
        if (s.percent != 0) {
            EXPECT_EQ(w->zoomPercent, s.percent) << s.name;
        }
        Screenshot(s.name);
    }
}
