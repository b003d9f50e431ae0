// The schematic window on the sample project: the parts' rectangles, the record a new window gets, scrolling by
// bars, wheel and hand, zooming through the steps and fit, the key routing, and screenshots of the window.
#include "shell/schematic_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_zoom.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "platform/image.h"
#include "platform/win.h"
#include "render/rulers.h"
#include "render/selection.h"
#include "shell/layer_list.h"
#include "shell/page_editing.h"
#include "shell/page_view.h"
#include "shell/preferences.h"
#include "shell/project_lifecycle.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// The layer list and the find bar are not in this set, so tests that need them switch them on
// first. Frame numbers further down hold for this set in a 1000 by 700 window.
constexpr uint32_t kDefaultParts = 10211; // toolbar, style, info, tools, rulers, zoom box clicks, thumbnails

// Waits until layout has given the content view a real size, then runs five more rounds of events
// so that work queued by the showing is done too. The extra rounds run even after a timeout; the
// result tells whether the size arrived within the limit.
bool ShowAndSettle(Win* win) {
    WinShow(win);
    bool shown = WinRunUntil(
        [&] {
            GfxRect b = ViewGetBounds(WinGetContentView(win));
            return b.w > 0 && b.h > 0;
        },
        5);
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    return shown;
}

// Gives each test a fresh project and known preferences, plus at most one window at a time. Tests
// usually go through OpenSample, MakeWindow and ShowPage; those that call SchematicWindowOpen or
// ProjectOpenPackage instead must store the window here themselves, so that TearDown can find it.
class SchematicWindow : public ::testing::Test {
protected:
    void SetUp() override {
        TestProjectOpen();
        PrfSetDefaults(prf);
        // Comes after the defaults so that the known part set stands whatever the defaults hold.
        prf.PrfGraOption = kDefaultParts;
        ZoomStepsInit();
    }
    // The order matters: disposing the window lets go of the page it shows, the remaining page
    // views go next, and the project closes last because PgeCount and the views belong to it. Page
    // numbers start at 1 and run up to and including the count.
    void TearDown() override {
        if (window) GraphicWindowDispose(window);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
    // A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. The url is set once the open has returned 0, and SchematicWindowOpen
    // is later given it.
    void OpenSample() {
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
    }
    // A schematic window with a content area of the given size, shown.
    void MakeWindow(float width, float height, uint32_t parts = kDefaultParts) {
        // A new window copies its part flags from the preferences, so this must be written before
        // the window is created.
        prf.PrfGraOption = parts;
        window = GraphicWindowCreate(40, 40, width, height, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(window, nullptr);
        w = GraphicWindowRecordOf(window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(ShowAndSettle(window));
        // Laid out again once the content view has its final size; the frames that tests read from
        // the views depend on it.
        GraphicWindowRelayout(window);
    }
    // Page record index `page` shown in the window.
    void ShowPage(uint32_t page) {
        // The page must be loaded before its view is asked for. A result of 0 means success.
        ASSERT_EQ(DocLoadPage(page), 0);
        GraphicRecord* g = PgeGetView(page);
        ASSERT_NE(g, nullptr);
        // Marks the page as shown; disposing the window is what clears this flag again.
        PgeSetFlags(page, kPageShown);
        GraphicWindowSetGraphic(window, g);
        GraphicWindowRefreshPage(window);
        WinProcessEvents();
    }
    // Reads the view's frame at the moment of the call. A copy kept in a local goes stale as soon
    // as a bar is shown or hidden, which some tests use to compare before and after.
    GfxRect PageFrame() const { return ViewGetFrame(w->pageView); }
    // Being a member, this lives from before SetUp until after TearDown, so tests can write to prf
    // freely.
    Override<PrfRecord> prefs{prf};
    // TearDown disposes whatever is still stored here. A test that disposes or closes the window
    // itself must set this to null, or it would be disposed twice.
    Win* window = nullptr;
    // Belongs to the window and dies with it. It is not reset along with the window pointer, so
    // fetch it again for each new window.
    GraphicWindowRecord* w = nullptr;
};

// Compares exactly, with no tolerance, because the frames are whole points. The checks do not stop
// at the first difference, so one run reports each wrong side under the rectangle's name.
void ExpectRect(const FloatRect& r, float x, float y, float width, float height, const char* what) {
    EXPECT_EQ(r.x, x) << what;
    EXPECT_EQ(r.y, y) << what;
    EXPECT_EQ(r.w, width) << what;
    EXPECT_EQ(r.h, height) << what;
}

// The frames build on one another, so one changed height or width shifts several of these numbers.
// From top to bottom: toolbar to 54, style bar to 80, info bar to 106, then the page area down to
// 700.
TEST_F(SchematicWindow, PartsOfA1000By700ContentFollowThePartFlags) {
    MakeWindow(1000, 700);
    FloatPoint size = GraphicWindowContentSize(w);
    ASSERT_EQ(size.x, 1000);
    ASSERT_EQ(size.y, 700);
    EXPECT_EQ(w->head.partFlags, kDefaultParts);
    FloatRect r;
    GraphicWindowToolbarFrame(r, w);
    ExpectRect(r, 0, 0, 1000, 54, "toolbar");
    GraphicWindowThumbnailsFrame(r, w);
    ExpectRect(r, 0, 54, 176, 646, "thumbnails");
    GraphicWindowToolColumnFrame(r, w);
    // Neighbouring bars share a one-point border: the column starts at 175 and 53, one point
    // inside the thumbnails' right edge at 176 and the toolbar's bottom at 54. The style bar
    // likewise starts at 207, one point before the column ends at 208.
    ExpectRect(r, 175, 53, 33, 633, "tool column");
    GraphicWindowStyleBarFrame(r, w);
    ExpectRect(r, 207, 53, 795, 27, "style bar");
    GraphicWindowInfoBarFrame(r, w);
    ExpectRect(r, 208, 80, 792, 26, "info bar");
    GraphicWindowZoomBoxFrame(r, w);
    ExpectRect(r, 175, 685, 49, 16, "zoom box");
    GraphicWindowPageArea(r, w);
    ExpectRect(r, 208, 106, 792, 594, "page area");
    PageViewGetFrame(r, w);
    // The page area less 16 for the rulers at the left and top and 15 for the scroll bars at the
    // right and bottom: 208 + 16 = 224, 106 + 16 = 122, 792 - 16 - 15 = 761 and 594 - 16 - 15 =
    // 563.
    ExpectRect(r, 224, 122, 761, 563, "page view");
    GfxRect view = PageFrame();
    EXPECT_EQ(view.x, 224);
    EXPECT_EQ(view.y, 122);
    EXPECT_EQ(view.w, 761);
    EXPECT_EQ(view.h, 563);
    GfxRect h = ViewGetFrame(w->hScroll), v = ViewGetFrame(w->vScroll);
    EXPECT_EQ(h.x, 224);
    EXPECT_EQ(h.y, 685);
    EXPECT_EQ(h.w, 761);
    // The vertical bar starts where the page view ends: 224 + 761 = 985.
    EXPECT_EQ(v.x, 985);
    EXPECT_EQ(v.h, 563);

    // The layer list takes 252 from the info bar and the page area; the style bar ends one point inside it.
    w->head.partFlags |= kWindowPartLayers;
    // The frame functions work from the flags at each call, so setting the bit directly is enough
    // for them. The views themselves are not laid out again by that.
    GraphicWindowInfoBarFrame(r, w);
    // The list begins at 1000 - 252 = 748, which leaves 748 - 208 = 540 for the info bar.
    ExpectRect(r, 208, 80, 540, 26, "info bar beside the layer list");
    GraphicWindowPageArea(r, w);
    ExpectRect(r, 208, 106, 540, 594, "page area beside the layer list");
    GraphicWindowPageListFrame(r, w);
    ExpectRect(r, 748, 53, 252, 647, "layer list");
    FloatRect style;
    GraphicWindowStyleBarFrame(style, w);
    EXPECT_EQ(style.x + style.w, r.x + 1);

    // Without rulers the page view grows by 16 to the left and top, while the horizontal bar keeps its start.
    w->head.partFlags &= ~kWindowPartLayers;
    // Unlike a bit set by hand, the toggle also moves the views, which is why PageFrame can be
    // checked right after it.
    WindowToggleRulers(w);
    view = PageFrame();
    EXPECT_EQ(view.x, 208);
    EXPECT_EQ(view.y, 106);
    EXPECT_EQ(ViewGetFrame(w->hScroll).x, 224);
    WindowToggleRulers(w);
    EXPECT_EQ(PageFrame().x, 224);
}

// Works with 26-point bars: showing the find bar moves the page area from 106 to 132 and cuts its
// height from 594 to 568. Hiding the info bar gives the same 26 points back.
TEST_F(SchematicWindow, ShowingAndHidingBarsMovesWhatLiesBelowThem) {
    MakeWindow(1000, 700);
    FloatRect before, after;
    GraphicWindowFindBarFrame(before, w);
    WindowToggleFindBar(w);
    EXPECT_TRUE(w->head.partFlags & kWindowPartFindBar);
    GraphicWindowPageArea(after, w);
    ExpectRect(after, 208, 132, 792, 568, "page area under the find bar");
    // 132 for the page area's top plus 16 for the ruler.
    EXPECT_EQ(PageFrame().y, 148);
    GfxRect withFind = PageFrame();
    WindowToggleInfoBar(w);
    EXPECT_FALSE(w->head.partFlags & kWindowPartInfoBar);
    GraphicWindowFindBarFrame(after, w);
    EXPECT_EQ(after.y, 80) << "the find bar moves up into the info bar's place";
    EXPECT_EQ(PageFrame().y, withFind.y - 26);
    FloatRect style;
    GraphicWindowStyleBarFrame(style, w);
    EXPECT_EQ(style.y, 53) << "the bars above stay";
    WindowToggleInfoBar(w);
    WindowToggleFindBar(w);
    // Toggling both bars back restores the starting layout, so no offset is left over from the
    // changes in between.
    EXPECT_EQ(PageFrame().y, 122);
}

TEST_F(SchematicWindow, PointTestsAndCursorsFollowTheShownParts) {
    MakeWindow(1000, 700);
    // The points follow from the frames of the default parts. For example, (190, 690) lies in the
    // zoom box, which spans 175 to 224 and 685 to 701, and (500, 110) would lie in the find bar if
    // that were shown below the info bar at 106.
    struct Case {
        const char* what;
        bool (*test)(const GraphicWindowRecord*, float, float);
        float x, y;
        bool inside;
    } cases[] = {
        {"toolbar", GraphicWindowInToolbar, 500, 10, true},
        {"tool column", GraphicWindowInToolColumn, 190, 300, true},
        {"style bar", GraphicWindowInStyleBar, 500, 60, true},
        {"info bar", GraphicWindowInInfoBar, 500, 90, true},
        {"find bar, hidden", GraphicWindowInFindBar, 500, 110, false},
        {"zoom box", GraphicWindowInZoomBox, 190, 690, true},
        {"page view is no bar", GraphicWindowInInfoBar, 500, 400, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(w, c.x, c.y), c.inside) << c.what;
    w->head.partFlags &= ~(kWindowPartToolbar | kWindowPartZoomBoxClicks);
    EXPECT_TRUE(GraphicWindowInToolbar(w, 500, 10)) << "the toolbar's rectangle counts whatever the flag";
    EXPECT_FALSE(GraphicWindowInZoomBox(w, 190, 690)) << "a zoom box that takes no clicks";

    // With no drawing shown only the toolbar classifies; with one, the ruler corner gives the zero-point cursor.
    EXPECT_EQ(GraphicWindowHitParts(w, 216, 114, nullptr), 0);
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    ShowPage(1);
    // (216, 114) is the middle of the 16 by 16 corner between the rulers, which spans 208 to 224
    // and 106 to 122.
    EXPECT_EQ(GraphicWindowHitParts(w, 216, 114, nullptr), kHitRulerCorner);
    EXPECT_EQ(GraphicWindowPartsCursor(w, 216, 114), 144);
    // Over the page view this function answers 0, as no surrounding part claims the point.
    EXPECT_EQ(GraphicWindowPartsCursor(w, 600, 400), 0);
}

TEST_F(SchematicWindow, ANewWindowStartsWithTheDefaultsOfItsKind) {
    // With the low 16 bits all set, the expected values show which parts a kind refuses: 0x1000
    // for the schematic window, and 0x1000, 0x0800 and 0x0080 for the symbol editor.
    prf.PrfGraOption = 0xFFFF;
    prf.PrfLineCount = 3;
    pro.bmk = 0x4000;
    prf.PrfKenFmtIdx = 7;
    // The schematic window keeps the option it is given and takes its display flags from the
    // project. The symbol editor replaces the option with 0x530 and takes its display flags from
    // the preferences, here 7.
    struct Case {
        uint32_t kind;
        uint32_t option;
        uint32_t parts;
        int16_t zoomIndex, zoom;
        uint32_t expectOption, display;
    } cases[] = {
        {kWindowSchematic, 0x123, 0xFFFF & ~0x1000u, 4, 100, 0x123, 0x4000},
        {kWindowSymbolEditor, 0x123, 0xFFFF & ~0x1880u, 5, 200, 0x530, 7},
    };
    for (const auto& c : cases) {
        // The record is created without a window, so TearDown does not know about it and the loop
        // has to dispose it.
        GraphicWindowRecord* r = GraphicWindowRecordCreate(c.kind, c.option);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->head.partFlags, c.parts) << c.kind;
        EXPECT_EQ(r->zoomIndex, c.zoomIndex);
        EXPECT_EQ(r->zoomPercent, c.zoom);
        EXPECT_EQ(r->option, c.expectOption);
        EXPECT_EQ(r->displayFlags, c.display);
        EXPECT_EQ(r->lineCount, 3);
        EXPECT_EQ(r->lineFore, 67);
        EXPECT_EQ(r->textFont, 21);
        EXPECT_FLOAT_EQ(r->rotateAngle, 90);
        EXPECT_FLOAT_EQ(r->layerPanelWidth, 252);
        EXPECT_FLOAT_EQ(r->thumbWidth, 176);
        EXPECT_EQ(r->graphic, nullptr);
        GraphicWindowRecordDispose(r);
    }
}

TEST_F(SchematicWindow, OpeningTheProjectWindowTitlesItAfterThePackage) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    window = SchematicWindowOpen(pro.url);
    ASSERT_NE(window, nullptr);
    // Nothing is shown by the opening itself, so the test shows the window before it puts page 1
    // in.
    EXPECT_FALSE(WinIsVisible(window)) << "made hidden; the caller shows the first page";
    EXPECT_TRUE(pro.flags & kProWindowOpen);
    EXPECT_EQ(GetWindowKind(window), kWindowSchematic);
    EXPECT_NE(WinGetTitle(window).find("sample_project.vrf"), std::string::npos) << WinGetTitle(window);
    EXPECT_EQ(WinGetProxyPath(window), pro.url);
    w = GraphicWindowRecordOf(window);
    ASSERT_TRUE(ShowAndSettle(window));
    ShowPage(1);
    // The link runs both ways: the window's record points to the drawing and the drawing points
    // back to the window.
    EXPECT_EQ(w->graphic->window, window);
    EXPECT_TRUE(PgeGetFlags(1) & kPageShown);
    // Disposing the window lets the page go: no longer shown, its drawing released.
    GraphicWindowDispose(window);
    window = nullptr;
    EXPECT_FALSE(PgeGetFlags(1) & kPageShown);
    EXPECT_EQ(PgeGetView(1), nullptr);
}

TEST_F(SchematicWindow, ScrollBarsStepPageAndClampAtTheDrawingsEdges) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MakeWindow(1000, 700);
    ShowPage(1);
    GraphicRecord* g = w->graphic;
    GfxRect view = PageFrame();
    // Without this the horizontal bar would have no range and the steps below would move nothing.
    ASSERT_GT(g->view.w, view.w) << "an A3 sheet at 100 % is wider than the view";
    // The drawing's origin moves to negative values as one scrolls forward, so the bar's value is
    // its negation. An origin of -32 gives a value of 32.
    EXPECT_EQ(ScrollBarGetValue(w->hScroll), int32_t(-g->view.x));
    // The range ends 8 points past the drawing's far edge, so a small margin stays visible there.
    EXPECT_EQ(ScrollBarGetMaximum(w->hScroll), int32_t(g->view.w + 8 - view.w));

    float x0 = g->view.x;
    ScrollBarPress(w->hScroll, ScrollPartStepForward);
    EXPECT_EQ(g->view.x, x0 - 32);
    ScrollBarPress(w->hScroll, ScrollPartPageForward);
    // A page step is the view's size less one point, which keeps one point of the old content in
    // sight: 760 for a view 761 wide.
    EXPECT_EQ(g->view.x, x0 - 32 - float(view.w - 1));
    ScrollBarPress(w->vScroll, ScrollPartPageForward);
    EXPECT_EQ(g->view.y, -float(view.h - 1));
    EXPECT_EQ(ScrollBarGetValue(w->vScroll), int32_t(view.h - 1));
    // Far more page steps than the sheet needs; the surplus ones must stop at the maximum.
    for (int i = 0; i < 100; ++i)
        ScrollBarPress(w->hScroll, ScrollPartPageForward);
    EXPECT_EQ(ScrollBarGetValue(w->hScroll), ScrollBarGetMaximum(w->hScroll));
    EXPECT_EQ(g->view.x + g->view.w + 8, float(view.w)) << "the far edge plus its margin at the view's edge";
    // At 32 points a step this covers up to 3200 points, enough to come back to the start from the
    // far end.
    for (int i = 0; i < 100; ++i)
        ScrollBarPress(w->hScroll, ScrollPartStepBack);
    EXPECT_EQ(g->view.x, 0);
    float before = g->view.x;
    ScrollBarPress(w->hScroll, ScrollPartStepBack);
    EXPECT_EQ(g->view.x, before) << "nothing beyond the start";
}

TEST_F(SchematicWindow, WheelStepsFollowPaperAndZoom) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MakeWindow(1000, 700);
    ShowPage(1);
    GraphicRecord* g = w->graphic;
    // The distance per wheel unit depends on the paper format and on the zoom. Three units on
    // format 4 at 200 % move 3 * 16 = 48 points, while format 0 at 25 % moves 3.
    struct Case {
        int16_t format;
        int16_t zoom;
        float perUnit;
    } cases[] = {{0, 100, 2}, {4, 200, 16}, {0, 25, 1}, {1, 100, 4}};
    for (const Case& c : cases) {
        // The format sits in the low three bits; the other bits are kept as they are.
        g->pageFormat = int16_t((g->pageFormat & ~7) | c.format);
        // Sets the number alone. The drawing is not rescaled, so its size stays the same from case
        // to case.
        w->zoomPercent = c.zoom;
        ScrollBarSetValue(w->vScroll, 0);
        // Brings the drawing back to the top, so that each case has the same room to scroll and
        // the last check can test the upper limit.
        GraphicWindowScrollBy(w, 0, -g->view.y);
        float y0 = g->view.y;
        PageViewScrollWheel(w, -3, 1);
        EXPECT_EQ(g->view.y, y0 - 3 * c.perUnit) << "format " << c.format << " at " << c.zoom;
        PageViewScrollWheel(w, 3, 1);
        EXPECT_EQ(g->view.y, y0);
        PageViewScrollWheel(w, 3, 1);
        EXPECT_EQ(g->view.y, y0) << "nothing above the top";
    }
}

TEST_F(SchematicWindow, HandScrollFollowsThePointerUntilTheLimits) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MakeWindow(1000, 700);
    ShowPage(1);
    GraphicRecord* g = w->graphic;
    float x0 = g->view.x, y0 = g->view.y;
    // The hand scroll runs its own tracking loop, so the mouse steps must be queued before the
    // call.
    WinScriptTracking(
        {{WinTrackMouseDragged, {300, 250}}, {WinTrackMouseDragged, {320, 200}}, {WinTrackMouseUp, {320, 200}}});
    PageViewHandScroll(w, GfxPoint{300, 300});
    // Movement counts from the starting point: from (300, 300) to (320, 200) is 100 up and 20 to
    // the right. The 20 are refused because the sheet already stands at the left.
    EXPECT_EQ(g->view.y, y0 - 100) << "dragging straight up scrolls from the first movement";
    EXPECT_EQ(g->view.x, x0) << "the drawing's left edge does not come past the view's";
    WinScriptTracking({{WinTrackMouseDragged, {260, 300}}, {WinTrackMouseUp, {250, 300}}});
    PageViewHandScroll(w, GfxPoint{300, 300});
    // The release counts as a movement too: the last drag stood at 260, yet the result follows the
    // 250 of the mouse-up, 50 left of the start.
    EXPECT_EQ(g->view.x, x0 - 50);
    EXPECT_EQ(ScrollBarGetValue(w->hScroll), 50);
    EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
}

TEST_F(SchematicWindow, ZoomStepsAndFitKeepTheSheetPlacedAndTheBarsRight) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MakeWindow(1000, 700);
    ShowPage(1);
    GraphicRecord* g = w->graphic;
    GfxRect view = PageFrame();
    std::vector<int16_t> seen;
    // The step returns false once there is no larger zoom, which ends the loop. The starting 100 %
    // is not in the list because values are recorded after a step.
    while (PageViewZoomStep(w, true))
        seen.push_back(w->zoomPercent);
    EXPECT_EQ(seen, (std::vector<int16_t>{200, 300, 400, 600, 800, 1200, 1600}));
    EXPECT_FLOAT_EQ(g->view.w, g->page.w * 16);
    EXPECT_EQ(ScrollBarGetMaximum(w->hScroll), int32_t(g->view.w + 8 - view.w));
    while (PageViewZoomStep(w, false)) {
    }
    EXPECT_LE(w->zoomPercent, 50);

    // Step 0 is no fixed percentage but the value that fits the sheet into the current view.
    ZoomToStep(w, 0);
    int32_t fit = GraphicZoomFitValue(g, float(view.w), float(view.h));
    EXPECT_EQ(w->zoomPercent, fit);
    EXPECT_LE(g->view.w, view.w);
    EXPECT_LE(g->view.h, view.h);
    EXPECT_EQ(g->view.x, 0) << "a drawing narrower than the view stands at its left edge";
    ZoomToStep(w, 1);
    EXPECT_EQ(w->zoomPercent, 25);
    EXPECT_EQ(g->view.x, 0);
    // When the sheet fits, the bar's maximum collapses onto its value instead of going negative.
    EXPECT_EQ(ScrollBarGetMaximum(w->hScroll), ScrollBarGetValue(w->hScroll)) << "nothing to scroll";
    EXPECT_EQ(ScrollBarGetMaximum(w->vScroll), ScrollBarGetValue(w->vScroll));

    // Back to 100 % around a point: that point lands in the middle of the view.
    w->zoomIndex = 4;
    // Setting the index alone changes nothing visible; this brings the percentage into line with
    // it before the zoom is applied around the point.
    GraphicWindowUpdateZoom(w);
    PageViewApplyZoom(w, g->page.w / 2, g->page.h / 2);
    // Maps the page's middle into view coordinates: its share of the page width times the drawn
    // width, plus the drawing's origin. With page.x at 0 that is view.x + view.w / 2.
    float middleX = g->view.x + (g->page.w / 2 - g->page.x) * g->view.w / g->page.w;
    EXPECT_NEAR(middleX, view.w / 2, 1);
}

TEST_F(SchematicWindow, KeysRouteToToolsPagesAndTheEditClear) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MakeWindow(1000, 700);
    // The Clear the page editing installs at start-up.
    PageEditingInstall();

    // The same key turns the page once a drawing is shown, so the refusal here comes from the
    // missing drawing.
    EXPECT_EQ(GraphicWindowKeyDown(window, 0, 12, 12), kWindowEventNotHandled) << "no drawing shown";
    ShowPage(1);
    GraphicRecord* g = w->graphic;
    // Home on the first page is the page actions' key: taken, and the page shown already beeps.
    const uint32_t beeps = WinBeepCount();
    // A result of 0 means the key was taken, even though there is nowhere to go and the window
    // just beeps.
    EXPECT_EQ(GraphicWindowKeyDown(window, 0, 1, 1), 0);
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    EXPECT_EQ(w->graphic, g);
    EXPECT_EQ(GraphicWindowKeyDown(window, 0, 'q', 'q'), kWindowEventNotHandled);

    // Backspace and Delete clear the selection, one object each.
    auto live = [g] {
        std::vector<int32_t> entries;
        // Index entries count from 1. Deleted and locked objects are filtered by status, so the
        // size of this list, not the index count, tells what a clear removed.
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            if (!(ObjIndexEntry(g, i)->status & (kStatusDeleted | kStatusLocked))) entries.push_back(i);
        return entries;
    };
    for (uint32_t key : {8u, 127u}) {
        const std::vector<int32_t> before = live();
        // With two or more objects, at least one must survive, so clearing everything would be
        // noticed.
        ASSERT_GE(before.size(), 2u);
        GraphicDeselectAll(g);
        ObjIndexEntry(g, before.back())->status |= kStatusSelected;
        // The status bit was set directly, so the selection count has to be brought up to date
        // before the key arrives.
        GraphicRecountSelection(g);
        EXPECT_EQ(GraphicWindowKeyDown(window, 0, key, key), 0) << key;
        EXPECT_EQ(live().size(), before.size() - 1) << key << " clears the selected object and nothing else";
        EXPECT_EQ(g->selCount, 0) << key;
    }
    EXPECT_EQ(GraphicWindowCommandKey(window, kKeyCommand, 29), kWindowEventNotHandled) << "arrows nudge elsewhere";

    // Option with a letter chooses a tool and leaves the key unhandled; the same letter without Option does not.
    struct Case {
        uint32_t letter;
        uint32_t tool;
    } tools[] = {{'t', 1}, {'s', 2}, {'l', 5}, {'r', 9}, {'y', 17}, {'z', 18}, {',', 0}};
    for (const Case& c : tools) {
        uint32_t code = KeyOptionCharacter(c.letter);
        // The result does not reveal that a tool was chosen, so the tool itself is checked next.
        EXPECT_EQ(GraphicWindowKeyDown(window, kKeyOption, c.letter, code), kWindowEventNotHandled);
        EXPECT_EQ(w->tool, c.tool) << char(c.letter);
    }
    // The last row of the table left tool 0, so finding 5 afterwards proves that this call made
    // the change.
    EXPECT_EQ(GraphicWindowToolShortcut(w, kKeyOption, 0x40), 0) << "commercial at of the German layout";
    EXPECT_EQ(w->tool, 5u);
    EXPECT_EQ(GraphicWindowToolShortcut(w, 0, 0xA0), kWindowEventNotHandled) << "only with Option";
    EXPECT_EQ(GraphicWindowToolShortcut(w, kKeyOption, 'a'), kWindowEventNotHandled);
}

// The project opened through its lifecycle shows page 1 in the window; the page keys walk its pages.
TEST_F(SchematicWindow, AnOpenedProjectShowsPageOneAndPagesByKeys) {
    TempFolder temp;
    std::string folder = temp / "sample_project.vrf";
    // Works on a copy, so whatever opening or closing writes stays out of the corpus.
    std::filesystem::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", folder,
                          std::filesystem::copy_options::recursive);
    SchematicWindowInstall();
    TestProjectClose(); // the package opens a project of its own
    ASSERT_EQ(ProjectOpenPackage(folder), 0);
    // Stored in the fixture as well, so that TearDown still disposes the window if a check below
    // stops the test.
    window = ProjectWindow;
    ASSERT_NE(window, nullptr);
    w = GraphicWindowRecordOf(window);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(WinIsVisible(window));
    ASSERT_NE(w->graphic, nullptr);
    EXPECT_EQ(WindowGetPageNumber(window), 1);
    // The second 12 stays on page 2 because there is no later page. Keys 1 and 4 jump to the first
    // and last page, 11 goes back one, and Command with plus or minus turns a page forward or
    // back.
    struct Step {
        uint32_t key, modifiers;
        int32_t page;
    } steps[] = {{12, 0, 2},           {12, 0, 2}, {1, 0, 1}, {4, 0, 2}, {11, 0, 1}, {'+', kKeyCommand, 2},
                 {'-', kKeyCommand, 1}};
    for (const Step& s : steps) {
        if (s.modifiers & kKeyCommand)
            static_cast<void>(GraphicWindowCommandKey(window, s.modifiers, s.key));
        else
            EXPECT_EQ(GraphicWindowKeyDown(window, s.modifiers, s.key, s.key), 0) << s.key;
        EXPECT_EQ(WindowGetPageNumber(window), s.page) << "after key " << s.key;
        // The page that was turned to must have taken over the link to the window.
        EXPECT_EQ(w->graphic ? w->graphic->window : nullptr, window);
    }
    EXPECT_EQ(ProjectCloseWindow(window), 0);
    // Closing has already disposed the window, so TearDown must not see it.
    window = nullptr;
    EXPECT_EQ(ProjectWindow, nullptr);
}

TEST(DeadKeys, OnlyTheListedKeysOfEachLayoutCompose) {
    // A 0 means the key does not compose. The answer depends on keyboard type, key and modifiers
    // together: key 24 on type 205 gives 171 plain, 96 with Shift and nothing with Option, while
    // key 30 composes on type 41 but not on type 205.
    struct Case {
        uint32_t type, code, modifiers, character;
    } cases[] = {
        {205, 10, 0, 94},
        {205, 22, kKeyShift | kKeyOption, 94},
        {205, 24, 0, 171},
        {205, 24, kKeyShift, 96},
        {205, 32, kKeyOption, 172},
        {205, 45, kKeyOption, 126},
        {41, 24, 0, 94},
        {44, 24, kKeyShift, 96},
        {47, 24, kKeyOption, 171},
        {41, 30, 0, 172},
        {47, 45, kKeyOption, 126},
        {205, 10, kKeyCommand, 94}, // Command does not count
        {205, 30, 0, 0},
        {41, 10, 0, 0},
        {12, 24, 0, 0},
        {205, 24, kKeyOption, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyIsDeadKey(c.type, c.code, c.modifiers), c.character)
            << c.type << "/" << c.code << "/" << c.modifiers;
}

TEST_F(SchematicWindow, PageViewCursorFollowsToolAndModifiers) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MakeWindow(1000, 700);
    EXPECT_EQ(PageViewCursor(w, 0), kCursorArrow) << "no drawing";
    ShowPage(1);
    // Held modifiers can override the tool's own cursor: tool 5 shows an arrow with Option, a
    // context menu with Control and a pointing hand with Command. Shift turns the zoom tool's
    // cursor from in to out.
    struct Case {
        uint32_t tool;
        uint32_t modifiers;
        int16_t lineCount;
        int32_t cursor;
    } cases[] = {
        {0, kKeyCommand | kKeyControl, 1, kCursorOpenHand},
        {5, kKeyOption, 1, kCursorArrow},
        {5, kKeyControl, 1, kCursorContextMenu},
        {4, kKeyControl, 2, kCursorCross},
        {5, kKeyCommand, 1, kCursorPointingHand},
        {0, 0, 1, kCursorArrow},
        {1, 0, 1, kCursorIBeam},
        {2, 0, 1, kCursorCenter},
        {18, 0, 1, kCursorZoomIn},
        {18, kKeyShift, 1, kCursorZoomOut},
        {7, 0, 1, kCursorCross},
    };
    for (const Case& c : cases) {
        w->tool = c.tool;
        w->lineCount = c.lineCount;
        EXPECT_EQ(PageViewCursor(w, c.modifiers), c.cursor) << c.tool << "/" << c.modifiers;
    }
}

// Screenshots of the window on page 1 at 100 % and fitted, in German and English, into the build folder.
TEST_F(SchematicWindow, ScreenshotsAtHundredPercentAndFitted) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    struct Shot {
        uint16_t language;
        const char* name;
    } shots[] = {{kLanguageGerman, "de"}, {kLanguageEnglish, "en"}};
    for (const Shot& s : shots) {
        // Set before the window is opened and kept until it is disposed at the end of the round,
        // so one window is built and drawn in a single language.
        Override<uint16_t> language(UILanguages[0], s.language);
        window = SchematicWindowOpen(pro.url);
        ASSERT_NE(window, nullptr);
        WinSetContentBounds(window, GfxRect{20, 20, 1200, 800});
        w = GraphicWindowRecordOf(window);
        w->option |= 0x20; // grid on
        ASSERT_TRUE(ShowAndSettle(window));
        // Being shown just means a size above zero; this waits for the requested width, so that
        // the relayout does not work from an earlier size.
        ASSERT_TRUE(WinRunUntil([&] { return ViewGetBounds(w->contentView).w == 1200; }, 5));
        GraphicWindowRelayout(window);
        ShowPage(1);
        // Step 4 is 100 % and step 0 is fit, which also decides the file name:
        // schematic_window_de_100.png, then schematic_window_de_fit.png.
        for (int16_t zoom : {int16_t(4), int16_t(0)}) {
            ZoomToStep(w, zoom);
            for (int i = 0; i < 5; ++i)
                WinProcessEvents();
            GfxContext* shot = WinRenderToBitmap(window);
            ASSERT_NE(shot, nullptr);
            GfxImage* image = GfxBitmapContextCreateImage(shot);
            ASSERT_NE(image, nullptr);
            std::string path =
                std::string(TestBinaryDir()) + "/schematic_window_" + s.name + (zoom == 0 ? "_fit.png" : "_100.png");
            EXPECT_TRUE(GfxImageWritePNGFile(image, path)) << path;
            // Both the image and the bitmap context belong to the test and are released in every
            // round.
            GfxImageRelease(image);
            GfxContextRelease(shot);
        }
        // Disposed inside the loop because the fixture holds just one window; the next round would
        // overwrite the pointer and lose this one.
        GraphicWindowDispose(window);
        window = nullptr;
    }
}

// A window narrower than the toolbar's and style bar's items: the bars end at their frames, the layer list and the
// right edge stay clear (screenshot into the build folder).
TEST_F(SchematicWindow, BarsOfANarrowWindowEndAtTheirFrames) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    Override<uint16_t> language(UILanguages[0], kLanguageGerman);
    window = SchematicWindowOpen(pro.url);
    ASSERT_NE(window, nullptr);
    WinSetContentBounds(window, GfxRect{20, 20, 1000, 700});
    w = GraphicWindowRecordOf(window);
    ASSERT_TRUE(ShowAndSettle(window));
    ASSERT_TRUE(WinRunUntil([&] { return ViewGetBounds(w->contentView).w == 1000; }, 5));
    GraphicWindowRelayout(window);
    ShowPage(1);
    // The call is a toggle, so it would hide a list that is already shown.
    if (!(w->head.partFlags & kWindowPartLayers)) LayerPanelToggle(w);
    ZoomToStep(w, 4);
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    GfxContext* shot = WinRenderToBitmap(window);
    ASSERT_NE(shot, nullptr);
    GfxImage* image = GfxBitmapContextCreateImage(shot);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/schematic_window_narrow.png"));
    GfxImageRelease(image);
    GfxContextRelease(shot);
    GraphicWindowDispose(window);
    window = nullptr;
}

// The zero-point drag from the rulers' corner shows a blue cross-hair over the page view while it runs and leaves no
// trace after the release (screenshot of the cross-hair into the build folder).
TEST_F(SchematicWindow, TheZeroPointDragShowsACrossHairUntilTheRelease) {
    // The drag reads scripted tracking, which is program-wide: steps and keys another test left must not reach it.
    while (WinScriptedTrackingLeft() > 0)
        WinTrackMouse(nullptr, nullptr, 0);
    // Fixes the modifiers at none held, so keys pressed on the machine cannot influence the drag.
    WinScriptModifiers(0);
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MakeWindow(1000, 700);
    ShowPage(1);
    ZoomToStep(w, 4);
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    GraphicRecord* g = w->graphic;
    ASSERT_NE(g, nullptr);
    GfxRect frame = PageFrame();
    // A point in the middle of what the page view shows; its vertical line is sampled two thirds down the view.
    FloatPoint at{float(std::round(frame.w / 2)), float(std::round(frame.h / 3))};
    // The cross-hair takes its position in page coordinates, so the point is converted from the
    // drawing's place in the view to the page.
    PointMapRect(at, g->view, g->page);
    int lineX = int(frame.x + std::round(frame.w / 2));
    // Two thirds down is clear of the horizontal line one third down: for a view at 122 and 563
    // high, 497 against about 310. The pixel can therefore only be coloured by the vertical line.
    int sampleY = int(frame.y + frame.h * 2 / 3);
    auto blueAt = [&](const std::string& png) {
        GfxContext* shot = WinRenderToBitmap(window);
        if (!shot) return false;
        GfxRGBA8 p = GfxBitmapContextGetPixel(shot, lineX, sampleY);
        if (!png.empty()) {
            GfxImage* image = GfxBitmapContextCreateImage(shot);
            GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + png);
            GfxImageRelease(image);
        }
        GfxContextRelease(shot);
        // Blue must exceed both other channels by more than 40. White and greys have equal
        // channels, so paper and grid lines in those colours do not count.
        return p.b > p.r + 40 && p.b > p.g + 40;
    };
    EXPECT_FALSE(blueAt("")) << "no cross-hair before the drag";
    // Drawn directly, without a drag, so that the cross-hair stands still for the picture.
    RulerDrawCrossHair(w, frame, at);
    WinProcessEvents();
    EXPECT_TRUE(blueAt("schematic_window_ruler_crosshair.png"));

    // A drag from the corner released inside the page view: the zero point moves and the cross-hair goes.
    FloatPoint zero = g->null;
    WinScriptTracking({WinTrackStep{WinTrackMouseDragged, {frame.w / 2, frame.h / 2}, 0},
                       WinTrackStep{WinTrackMouseUp, {frame.w / 2, frame.h / 2}, 0}});
    // Starts 8 points left of and above the page view, the middle of the rulers' corner. The call
    // returns after it has worked through the queued steps.
    EXPECT_TRUE(RulerMouseDown(w, true, frame, frame.x - 8, frame.y - 8, 1));
    EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
    EXPECT_TRUE(g->null.x != zero.x || g->null.y != zero.y);
    WinProcessEvents();
    EXPECT_FALSE(blueAt("")) << "the release clears the cross-hair";
    // Ends the fixed modifiers, which would otherwise carry over into later tests.
    WinScriptModifiers(-1);
}

} // namespace
