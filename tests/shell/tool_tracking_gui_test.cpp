// The page view's tools in a schematic window, driven through scripted tracking: every tool of the tool column draws
// its object, a press and release on one spot leaves nothing, the selection tool clicks, drags and marquees, the
// rotate and zoom tools, autoscroll, the keys, and screenshots of what the tools show.
#include "shell/tool_tracking.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "editing/handle_drag.h"
#include "editing/hit_test.h"
#include "editing/text_edit_hooks.h"
#include "editing/tool_snap.h"
#include "editing/tools.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "library/library_folder.h"
#include "library/library_sectors.h"
#include "library/library_symbols.h"
#include "library/symbol_file.h"
#include "platform/image.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/list_table.h"
#include "render/rail_editing.h"
#include "render/selection.h"
#include "shell/graphic_window_bars.h"
#include "shell/page_view.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/x_input.h"
#include "ui/item_bar.h"

namespace {

constexpr uint32_t kParts = 10211;

class ToolTracking : public ::testing::Test {
protected:
    void SetUp() override {
        TestProjectOpen();
        PrfSetDefaults(prf);
        prf.PrfGraOption = kParts;
        prf.PrfSnap = 8;
        ZoomStepsInit();
        ToolTrackingInstall();
        WinScriptModifiers(0);
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
        window = GraphicWindowCreate(40, 40, 1000, 700, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(window, nullptr);
        w = GraphicWindowRecordOf(window);
        WinShow(window);
        WinRunUntil([&] { return ViewGetBounds(WinGetContentView(window)).w > 0; }, 5);
        GraphicWindowRelayout(window);
        ASSERT_EQ(DocLoadPage(1), 0);
        g = PgeGetView(1);
        ASSERT_NE(g, nullptr);
        PgeSetFlags(1, kPageShown);
        GraphicWindowSetGraphic(window, g);
        GraphicWindowRefreshPage(window);
        // An empty sheet: the tests count what they draw.
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status |= kStatusDeleted;
        GraphicPurgeDeleted(g);
        GraphicDeselectAll(g);
        w->option &= ~(0x10u | 0x8u | 0x40u | 0x80u);
        // 75 %: the tests' drawing (1000 by 700 units) lies inside the view, so no drag scrolls it.
        SetZoom(3);
        FloatPoint far = Px(1000, 700);
        GfxRect bounds = ViewGetBounds(w->pageView);
        ASSERT_LT(far.x, bounds.w);
        ASSERT_LT(far.y, bounds.h);
        Settle();
    }
    void TearDown() override {
        ToolTrackingPollObserver = nullptr;
        while (WinScriptedTrackingLeft() > 0)
            WinTrackMouse(nullptr, nullptr, 0);
        WinScriptModifiers(-1);
        if (window) GraphicWindowDispose(window);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
    }
    void SetZoom(int16_t index) {
        ZoomToStep(w, index);
        // The sheet's top-left corner at the view's top-left: page-view pixels map simply onto the sheet.
        GraphicWindowScrollBy(w, -g->view.x, -g->view.y);
    }
    // The page-view pixel of a document point.
    FloatPoint Px(float x, float y) {
        FloatPoint p{x, y};
        PointMapRect(p, g->page, g->view);
        return p;
    }
    static WinTrackStep Step(FloatPoint p, WinTrackResult r = WinTrackMouseDragged, uint32_t mods = 0) {
        return WinTrackStep{r, GfxPoint{p.x, p.y}, mods};
    }
    // A press at `from` with the tool, the pointer moved through `path` (the last point released).
    void Press(uint32_t tool, FloatPoint from, std::vector<WinTrackStep> steps, uint32_t mods = 0, int clicks = 1) {
        GraphicWindowSetTool(w, tool);
        WinScriptModifiers(mods);
        for (WinTrackStep& step : steps)
            step.modifiers |= mods;
        WinScriptTracking(steps);
        WinMouseEvent event;
        event.where = {from.x, from.y};
        event.clickCount = clicks;
        PageViewToolClick(w, event, GfxPoint{from.x, from.y}, clicks);
        EXPECT_EQ(WinScriptedTrackingLeft(), 0u) << "tool " << tool << " left steps unread";
        WinScriptModifiers(0);
    }
    void Drag(uint32_t tool, FloatPoint from, FloatPoint to, uint32_t mods = 0) {
        FloatPoint mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        Press(tool, from,
              {Step(mid, WinTrackMouseDragged, mods), Step(to, WinTrackMouseDragged, mods),
               Step(to, WinTrackMouseUp, mods)},
              mods);
    }
    int32_t Live() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            if (!(ObjIndexEntry(g, i)->status & kStatusDeleted)) ++n;
        return n;
    }
    uint8_t* Main(int32_t i) { return ObjFindMainItem(g, ObjIndexEntry(g, i)->offset); }
    uint32_t UndoKind() {
        const UndoAction* a = UndoCurrentAction(g);
        return a ? a->kind & 127 : 0;
    }
    void Shot(const std::string& name) {
        Settle();
        GfxContext* shot = WinRenderToBitmap(window);
        ASSERT_NE(shot, nullptr);
        GfxImage* image = GfxBitmapContextCreateImage(shot);
        GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name);
        GfxImageRelease(image);
        GfxContextRelease(shot);
    }
    void SetVariant(uint32_t tool, int32_t value) { ItemBarSetItemValue(w->toolColumn, int32_t(tool) + 1, value); }
    Override<PrfRecord> prefs{prf};
    Win* window = nullptr;
    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
};

TEST_F(ToolTracking, EveryToolOfTheColumnDrawsItsObjectAndOneUndoStep) {
    struct Case {
        const char* what;
        uint32_t tool;
        int32_t variant;
        uint8_t kind;
        FloatPoint from, to;
        uint32_t arrows; // status flag expected
    } cases[] = {
        {"line", kToolLine, 0, kKindLine, {40, 40}, {200, 50}, 0},
        {"plain line variant", kToolLineVariant, 0, kKindLine, {40, 80}, {200, 120}, 0},
        {"arrowed line", kToolLineVariant, 1, kKindLine, {40, 140}, {200, 140}, kFlagArrows},
        {"dimension line", kToolLineVariant, 2, kKindLine, {40, 190}, {200, 190}, 0},
        {"curve", kToolCurve, 0, kKindCrve, {240, 40}, {380, 120}, 0},
        {"arrowed curve", kToolCurve, 1, kKindCrve, {240, 140}, {380, 200}, kFlagArrows},
        {"rectangle", kToolRect, 0, kKindRect, {420, 40}, {520, 100}, 0},
        {"rounded rectangle", kToolRRect, 0, kKindRRct, {420, 120}, {520, 180}, 0},
        {"oval", kToolOval, 0, kKindOval, {560, 40}, {660, 100}, 0},
        {"quarter arc", kToolArc, 0, kKindArc, {560, 120}, {620, 180}, 0},
        {"form", kToolForm, 0, kKindForm, {700, 40}, {780, 120}, 0},
        {"star form", kToolStar, 0, kKindForm, {700, 140}, {780, 220}, 0},
        {"point", kToolPoint, 0, kKindPnt, {820, 40}, {840, 60}, 0},
    };
    for (const Case& c : cases) {
        SetVariant(c.tool, c.variant);
        int32_t before = Live();
        Drag(c.tool, Px(c.from.x, c.from.y), Px(c.to.x, c.to.y));
        ASSERT_EQ(Live(), before + 1) << c.what;
        ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
        EXPECT_EQ(ObjStatusKind(e->status), c.kind) << c.what;
        EXPECT_TRUE(e->status & kStatusSelected) << c.what;
        EXPECT_EQ(e->status & kFlagArrows, c.arrows) << c.what;
        EXPECT_EQ(UndoKind(), 1u) << c.what;
        if (c.kind != kKindPnt) {
            EXPECT_GT(e->right - e->left + e->bottom - e->top, 10) << c.what;
        }
    }
    // The point follows the pointer to where it is released.
    FloatPoint point = ItemPointAt(Main(ObjIndexCount(g)), 0);
    EXPECT_NEAR(point.x, 840, 1);
    EXPECT_NEAR(point.y, 60, 1);

    // Arcs with arrows and dimension arcs: the circle while held, then the sweep up to the next press.
    for (int32_t variant : {1, 2}) {
        SetVariant(kToolArc, variant);
        FloatPoint c = Px(900, 100 + 120 * float(variant - 1)), r = Px(940, 100 + 120 * float(variant - 1));
        FloatPoint sweep = Px(900, 140 + 120 * float(variant - 1));
        Press(kToolArc, c,
              {Step(r), Step(r, WinTrackMouseUp), Step(sweep, WinTrackMouseMoved), Step(sweep, WinTrackMouseDown),
               Step(sweep, WinTrackMouseUp)});
        uint8_t* arc = Main(ObjIndexCount(g));
        EXPECT_NEAR(ItemRect(arc).w, 80, 1) << "variant " << variant;
        EXPECT_NEAR(ItemF32(arc, 24), 90, 1) << "variant " << variant << ": a quarter sweep";
    }

    // Points lists: click by click, closed on the first point or ended on the last fixed one.
    struct Clicks {
        const char* what;
        uint32_t tool;
        uint8_t kind;
        FloatPoint first;
        std::vector<FloatPoint> clicks; // after the first press; the last one ends the shape
        int32_t count;                  // points in the finished item
    } lists[] = {
        {"polygon closed on its first point", kToolPoly, kKindPoly, {40, 300}, {{100, 320}, {60, 380}, {40, 300}}, 4},
        {"rounded polygon ended on its last point",
         kToolRoundPoly,
         kKindPoly,
         {160, 300},
         {{220, 320}, {180, 380}, {180, 380}},
         3},
        {"open path ended on its last point",
         kToolPath,
         kKindPath,
         {280, 300},
         {{340, 330}, {300, 380}, {300, 380}},
         5},
        {"filled path closed on its first point",
         kToolFilledPath,
         kKindPath,
         {400, 300},
         {{460, 330}, {420, 380}, {400, 300}},
         7},
    };
    for (const Clicks& l : lists) {
        FloatPoint first = Px(l.first.x, l.first.y);
        std::vector<WinTrackStep> steps{Step(first, WinTrackMouseUp)};
        for (FloatPoint q : l.clicks) {
            FloatPoint p = Px(q.x, q.y);
            steps.push_back(Step(p, WinTrackMouseMoved));
            steps.push_back(Step(p, WinTrackMouseDown));
            steps.push_back(Step(p, WinTrackMouseUp));
        }
        int32_t before = Live();
        Press(l.tool, first, steps);
        ASSERT_EQ(Live(), before + 1) << l.what;
        EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, ObjIndexCount(g))->status), l.kind) << l.what;
        EXPECT_EQ(ItemPointCount(Main(ObjIndexCount(g))), l.count) << l.what;
    }
    GraphicDeselectAll(g);
    SetZoom(4);
    Shot("tools_every_object_100.png");
    SetZoom(5);
    Shot("tools_every_object_200.png");
}

TEST_F(ToolTracking, APressAndReleaseOnOneSpotLeavesNoObjectAndNoUndoStep) {
    for (uint32_t tool : {kToolRect, kToolOval, kToolLineVariant, kToolCurve, kToolArc, kToolForm, kToolLine}) {
        UndoRecordMove(g, 0, 0, 0); // a step that a creation would replace
        FloatPoint p = Px(300, 300);
        Press(tool, p, {Step(p, WinTrackMouseUp)});
        EXPECT_EQ(Live(), 0) << "tool " << tool;
        EXPECT_EQ(g->selCount, 0) << "tool " << tool;
        EXPECT_EQ(UndoKind(), 3u) << "tool " << tool << ": no new step";
    }
    // The text tool makes a box only when dragged; a drag makes an empty text box for the in-place editor.
    FloatPoint p = Px(300, 300);
    Press(kToolText, p, {Step(p, WinTrackMouseUp)});
    EXPECT_EQ(Live(), 0);
    Press(kToolText, p, {Step(Px(310, 305)), Step(Px(400, 330)), Step(Px(400, 330), WinTrackMouseUp)});
    // The new box is handed to the in-place editor; what is typed there stays in it.
    ASSERT_TRUE(EditIsActive(g));
    ASSERT_TRUE(EditInsertText(g, "AB"));
    ASSERT_EQ(GraphicWindowEndEditing(w), kStatusOK);
    EXPECT_FALSE(EditIsActive(g));
    ASSERT_EQ(Live(), 1);
    ObjectEntry* text = ObjIndexEntry(g, ObjIndexCount(g));
    EXPECT_EQ(ObjStatusKind(text->status), kKindText);
    FloatRect box = ItemRect(ObjFindMainItem(g, text->offset));
    EXPECT_NEAR(box.w, 100, 1) << "the width follows the drag; the height follows the text's lines";
}

// A text box's corner follows the pointer snapped as any point is; Shift does not bend it to 45 degrees.
TEST_F(ToolTracking, ATextBoxCornerFollowsThePointerWithShiftHeldToo) {
    FloatPoint p = Px(300, 300);
    Press(kToolText, p, {Step(Px(330, 350)), Step(Px(360, 400)), Step(Px(360, 400), WinTrackMouseUp)}, WinModShift);
    ASSERT_TRUE(EditIsActive(g));
    ASSERT_TRUE(EditInsertText(g, "AB"));
    ASSERT_EQ(GraphicWindowEndEditing(w), kStatusOK);
    ASSERT_EQ(Live(), 1);
    FloatRect box = ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, ObjIndexCount(g))->offset));
    EXPECT_NEAR(box.x, 300, 1);
    EXPECT_NEAR(box.w, 60, 1) << "the width is the drag's, not widened to the diagonal";
}

TEST_F(ToolTracking, ParallelLinesWaitForTheDragAndFollowItsDirection) {
    w->lineCount = 3;
    w->lineDeltaX = 0;
    w->lineDeltaY = 20;
    FloatPoint p = Px(100, 100);
    Press(kToolLine, p, {Step(Px(101, 101), WinTrackMouseUp)});
    EXPECT_EQ(Live(), 0) << "released before the 3-pixel threshold";
    Press(kToolLine, p, {Step(Px(120, 101)), Step(Px(300, 140)), Step(Px(300, 140), WinTrackMouseUp)});
    ASSERT_EQ(Live(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_NEAR(ItemPointAt(Main(i), 1).x, 300, 1) << i;
        EXPECT_FLOAT_EQ(ItemPointAt(Main(i), 1).y, ItemPointAt(Main(i), 0).y) << i << ": horizontal";
    }
    EXPECT_NE(ItemPointAt(Main(1), 0).y, ItemPointAt(Main(2), 0).y) << "apart by the line offset";
    EXPECT_EQ(UndoKind(), 1u);
}

TEST_F(ToolTracking, ASingleLineKeepsToFortyFiveDegreesAtTheRatioOfTwo) {
    FloatPoint a = Px(200, 200);
    Drag(kToolLine, a, Px(390, 300)); // 190 by 100: ratio 1.9
    FloatPoint end = ItemPointAt(Main(ObjIndexCount(g)), 1);
    EXPECT_NEAR(end.x - 200, end.y - 200, 1) << "diagonal";
    Drag(kToolLine, Px(200, 500), Px(410, 600)); // 210 by 100: ratio 2.1
    end = ItemPointAt(Main(ObjIndexCount(g)), 1);
    EXPECT_NEAR(end.y, 500, 1) << "horizontal";
}

TEST_F(ToolTracking, ClickShiftClickAndMarqueeSelect) {
    ObjNewRect(g, 100, 100, 50, 50, 0);
    ObjNewRect(g, 300, 100, 50, 50, 0);
    ObjNewRect(g, 500, 100, 50, 50, 0);
    for (int32_t i = 1; i <= 3; ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i));
    auto selected = [&](int32_t i) { return (ObjIndexEntry(g, i)->status & kStatusSelected) != 0; };
    FloatPoint one = Px(125, 125), two = Px(325, 125);
    Press(kToolSelect, one, {Step(one, WinTrackMouseUp)});
    EXPECT_TRUE(selected(1));
    Press(kToolSelect, two, {Step(two, WinTrackMouseUp)}, WinModShift);
    EXPECT_TRUE(selected(1) && selected(2)) << "Shift adds";
    Press(kToolSelect, one, {}, WinModShift); // no drag follows: the release is not waited for
    EXPECT_FALSE(selected(1)) << "Shift-click on a selected object deselects it";
    EXPECT_TRUE(selected(2));
    // A marquee round the first two: without Shift it replaces the selection, with Shift it toggles.
    FloatPoint from = Px(80, 80), to = Px(380, 180);
    Press(kToolSelect, from, {Step(to), Step(to, WinTrackMouseUp)});
    EXPECT_TRUE(selected(1) && selected(2) && !selected(3));
    FloatPoint from2 = Px(280, 80), to2 = Px(580, 180);
    Press(kToolSelect, from2, {Step(to2), Step(to2, WinTrackMouseUp)}, WinModShift);
    EXPECT_TRUE(selected(1) && !selected(2) && selected(3)) << "Shift toggles";
    FloatPoint empty = Px(900, 900);
    Press(kToolSelect, empty, {Step(empty, WinTrackMouseUp)});
    EXPECT_EQ(GraphicSelectionCount(g), 0) << "a click on nothing selects nothing";
    // The rubber band in the overlay, for the screenshot.
    MarqueeDraw(w, FloatBounds{Px(80, 80).x, Px(80, 80).y, Px(380, 180).x, Px(380, 180).y});
    Shot("tools_marquee.png");
    ToolOverlayClear(w);
}

TEST_F(ToolTracking, AGroupMemberSelectsItsGroup) {
    ObjNewSymbolBegin(g, {100, 100, 200, 50}, 0, 0);
    ObjectEntry* head = ObjIndexEntry(g, 1);
    head->status = (head->status & ~0xFFu) | kKindBegGroup;
    ObjNewRect(g, 100, 100, 50, 50, 0);
    ObjNewRect(g, 250, 100, 50, 50, 0);
    ObjNewSymbolEnd(g);
    ObjIndexEntry(g, 4)->status = (ObjIndexEntry(g, 4)->status & ~0xFFu) | kKindGroupEnd;
    for (int32_t i = 1; i <= 4; ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i));
    FloatPoint member = Px(275, 125);
    Press(kToolSelect, member, {Step(member, WinTrackMouseUp)});
    EXPECT_TRUE(ObjIndexEntry(g, 1)->status & kStatusSelected) << "the head";
    EXPECT_EQ(g->selIndex, 1);
}

TEST_F(ToolTracking, LiveDragUpToFiveHundredAndAnOutlineFromFiveHundredAndOne) {
    // Where a dragged rectangle stands while the drag runs tells a live drag (it moves with every step) from an
    // outline drag (it stays until the release).
    static GraphicRecord* dragged = nullptr;
    static std::vector<float> seen;
    dragged = g;
    ToolTrackingPollObserver = [](GraphicWindowRecord*) {
        seen.push_back(ItemRect(ObjFindMainItem(dragged, ObjIndexEntry(dragged, 4)->offset)).x);
    };
    AtScopeEnd stopWatching([] { ToolTrackingPollObserver = nullptr; });
    ObjNewSymbolBegin(g, {60, 60, 20, 20}, 0, 0);
    SymbItem symb{};
    symb.head = {kKindSymb, sizeof(SymbItem)};
    symb.frame = {60, 60, 20, 20};
    symb.kind = 0x10;
    symb.symbol = 3;
    ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {60, 60});
    ObjNewSymbolEnd(g);
    for (int32_t i = 0; i < 500; ++i)
        ObjNewRect(g, 100 + float(i % 40) * 24, 300 + float(i / 40) * 24, 20, 20, 0);
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i));
    struct Case {
        const char* what;
        int32_t rects; // selected besides the symbol
        bool live;
    } cases[] = {{"500 objects: live", 499, true}, {"501 objects: outline", 500, false}};
    for (const Case& c : cases) {
        GraphicDeselectAll(g);
        ObjIndexEntry(g, 1)->status |= kStatusSelected;
        for (int32_t i = 0; i < c.rects; ++i)
            ObjIndexEntry(g, 4 + i)->status |= kStatusSelected;
        GraphicRecountSelection(g);
        GraphicUpdateSelection(g);
        ASSERT_EQ(GraphicSelectionCount(g), c.rects + 1) << c.what;
        float x0 = ItemRect(Main(4)).x;
        seen.clear();
        FloatPoint from = Px(110, 310);
        Press(kToolSelect, from,
              {Step(Px(116, 310)), Step(Px(126, 316)), Step(Px(136, 326)), Step(Px(146, 336)),
               Step(Px(146, 336), WinTrackMouseUp)});
        // The polls before the release's: moved in steps (three of them past the drag's threshold), or not at all.
        ASSERT_GE(seen.size(), 4u) << c.what;
        std::vector<float> during(seen.begin(), seen.end() - 1);
        std::sort(during.begin(), during.end());
        const size_t places = size_t(std::unique(during.begin(), during.end()) - during.begin());
        if (c.live)
            EXPECT_GE(places, 3u) << c.what << ": the rectangle follows the steps";
        else
            EXPECT_EQ(places, 1u) << c.what << ": the rectangle stays where it was until the release";
        EXPECT_NEAR(ItemRect(Main(4)).x - x0, 36, 1) << c.what;
        EXPECT_EQ(UndoKind(), 3u) << c.what;
        UndoPerform(g);
        EXPECT_NEAR(ItemRect(Main(4)).x, x0, 0.01) << c.what << ": undone in one step";
    }
    // The outline in the overlay as the drag shows it, for the screenshot.
    SelectionOutlineDraw(w, 60, 40);
    Shot("tools_outline_drag.png");
    ToolOverlayClear(w);
}

TEST_F(ToolTracking, CommandKeepsTheAxisTheDragBeganOn) {
    ObjNewRect(g, 100, 100, 50, 50, 0);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    FloatPoint from = Px(125, 125);
    Press(kToolSelect, from, {Step(Px(140, 126)), Step(Px(200, 160)), Step(Px(200, 160), WinTrackMouseUp)},
          WinModCommand);
    FloatRect r = ItemRect(Main(1));
    EXPECT_NEAR(r.x, 175, 1);
    EXPECT_FLOAT_EQ(r.y, 100) << "the horizontal start keeps y";
}

TEST_F(ToolTracking, HandleDragsOfOneObjectAndOfASelectionRecordOneStep) {
    ObjNewRect(g, 100, 100, 100, 100, 0);
    ObjNewRect(g, 300, 100, 100, 100, 0);
    for (int32_t i = 1; i <= 2; ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i));
    ObjSelectOnly(g, 1);
    GraphicUpdateSelection(g);
    FloatPoint corner = Px(200, 200);
    Press(kToolSelect, corner, {Step(Px(220, 230)), Step(Px(250, 260)), Step(Px(250, 260), WinTrackMouseUp)});
    EXPECT_NEAR(ItemRect(Main(1)).w, 150, 1);
    EXPECT_NEAR(ItemRect(Main(1)).h, 160, 1);
    UndoPerform(g);
    EXPECT_NEAR(ItemRect(Main(1)).w, 100, 0.01) << "one step undoes the drag";
    // Both selected: the same corner of each moves by the pointer's offset.
    GraphicSelectAll(g);
    GraphicUpdateSelection(g);
    FloatPoint corner2 = Px(400, 200);
    Press(kToolSelect, corner2, {Step(Px(420, 220)), Step(Px(420, 220), WinTrackMouseUp)});
    EXPECT_NEAR(ItemRect(Main(1)).w, 120, 1);
    EXPECT_NEAR(ItemRect(Main(2)).w, 120, 1);
    EXPECT_EQ(UndoKind(), 4u);
}

// The special handles, each pressed where the page shows it and dragged through the selection tool's loop. Grid
// snapping is on: the handles take the pointer as it is (a list table snaps its own values to the grid).
TEST_F(ToolTracking, SpecialHandlesFollowTheirOwnRulesAndUndoInOneStep) {
    FloatPoint null = g->null;
    float grid = g->grid;
    g->null = {0, 0};
    g->grid = 10;
    w->option |= kModeGridSnap;
    auto made = [&] {
        int32_t n = ObjIndexCount(g);
        ObjUpdateBounds(g, ObjIndexEntry(g, n));
        return n;
    };
    auto list = [&] {
        ListCreate(g, 0, 2, 60);
        ListAddColumns(g, 0, 2, 60);
        return made();
    };
    auto listFrame = [&](int32_t e) { return ItemRect(Main(e)); };
    auto column = [&](int32_t e, int32_t k) {
        return ItemF32(ListColumnAt(g, ObjIndexEntry(g, e)->offset, Main(e), k), offsetof(ColumnItemHead, width));
    };
    auto arcAt = [](double degrees) {
        double a = degrees * M_PI / 180;
        return FloatPoint{float(350 + 50 * std::cos(a)), float(150 + 50 * std::sin(a))};
    };
    struct Case {
        const char* what;
        std::function<int32_t()> make;
        std::function<FloatPoint(int32_t)> handle; // where the handle lies
        FloatPoint by;                             // the drag's offset
        std::function<void(int32_t)> check;
    };
    auto rrect = [&](float h, float radius) {
        ObjNewRRect(g, {100, 100, 100, h}, radius, 0);
        return made();
    };
    auto radiusOf = [&](int32_t e) { return ItemF32(Main(e), offsetof(RRectItem, radius)); };
    auto arc = [&] {
        ObjNewArc(g, {300, 100, 100, 100}, 0, 90, 0);
        return made();
    };
    auto form = [&](uint16_t corners, uint16_t depth) {
        ObjNewForm(g, {500, 100, 80, 80}, corners, depth, 0);
        return made();
    };
    auto formValue = [&](int32_t e, size_t at) { return ItemU16(Main(e), at); };
    std::vector<Case> cases = {
        {"corner radius, capped at half the height",
         [&] { return rrect(40, 10); },
         [](int32_t) {
             return FloatPoint{110, 110};
         },
         {60, 60},
         [&](int32_t e) { EXPECT_FLOAT_EQ(radiusOf(e), 20); }},
        {"corner radius off the grid",
         [&] { return rrect(60, 10); },
         [](int32_t) {
             return FloatPoint{110, 110};
         },
         {7, 7},
         [&](int32_t e) { EXPECT_NEAR(radiusOf(e), 17, 0.01); }},
        {"arc start: the end stays", arc, [&](int32_t) { return arcAt(0); },
         FloatPoint{arcAt(30).x - arcAt(0).x, arcAt(30).y - arcAt(0).y},
         [&](int32_t e) {
             EXPECT_NEAR(ItemF32(Main(e), offsetof(ArcItem, start)), 30, 0.1);
             EXPECT_NEAR(ItemF32(Main(e), offsetof(ArcItem, sweep)), 60, 0.1);
         }},
        {"arc end", arc, [&](int32_t) { return arcAt(90); },
         FloatPoint{arcAt(350).x - arcAt(90).x, arcAt(350).y - arcAt(90).y},
         [&](int32_t e) {
             EXPECT_NEAR(ItemF32(Main(e), offsetof(ArcItem, start)), 0, 0.1);
             EXPECT_NEAR(ItemF32(Main(e), offsetof(ArcItem, sweep)), 350, 0.1);
         }},
        {"polygon corner count",
         [&] { return form(6, 0); },
         [](int32_t) {
             return FloatPoint{500, 115};
         },
         {0, 11},
         [&](int32_t e) { EXPECT_EQ(formValue(e, offsetof(FormItem, corners)), 10); }},
        {"polygon corner count at its least",
         [&] { return form(6, 0); },
         [](int32_t) {
             return FloatPoint{500, 115};
         },
         {0, -14},
         [&](int32_t e) { EXPECT_EQ(formValue(e, offsetof(FormItem, corners)), 3); }},
        {"star corner count",
         [&] { return form(12, 128); },
         [](int32_t) {
             return FloatPoint{500, 115};
         },
         {0, 10.5f},
         [&](int32_t e) { EXPECT_EQ(formValue(e, offsetof(FormItem, corners)), 20); }},
        {"star inner radius",
         [&] { return form(12, 128); },
         [](int32_t) {
             return FloatPoint{540, 120};
         },
         {0, 11},
         [&](int32_t e) { EXPECT_EQ(formValue(e, offsetof(FormItem, depth)), 57); }},
        {"list header height, snapped as a value",
         list,
         [&](int32_t e) {
             FloatRect r = listFrame(e);
             return FloatPoint{r.x + r.w / 2, r.y + 40};
         },
         {0, 23},
         [&](int32_t e) {
             EXPECT_FLOAT_EQ(ItemF32(Main(e), offsetof(ListItemHead, header)), 60);
             EXPECT_FLOAT_EQ(listFrame(e).h, 32 * 16 + 60) << "the rows follow";
         }},
        {"list column boundary",
         list,
         [&](int32_t e) {
             return FloatPoint{listFrame(e).x + column(e, 1), listFrame(e).y};
         },
         {33, 0},
         [&](int32_t e) {
             EXPECT_FLOAT_EQ(column(e, 1), 90);
             EXPECT_FLOAT_EQ(listFrame(e).w, column(e, 1) + column(e, 2)) << "the table is as wide as its columns";
         }},
    };
    for (const Case& c : cases) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status |= kStatusDeleted;
        GraphicPurgeDeleted(g);
        int32_t e = c.make();
        ObjSelectOnly(g, e);
        GraphicUpdateSelection(g);
        uint8_t* item = Main(e);
        std::vector<uint8_t> before(item, item + ItemSize(item));
        FloatPoint h = c.handle(e);
        ASSERT_NE(GraphicHitHandle(g, Px(h.x, h.y).x, Px(h.x, h.y).y) & kHandleSpecial, 0) << c.what;
        UndoRecordMove(g, 0, 0, 0); // a step the drag replaces
        FloatPoint mid = Px(h.x + c.by.x / 2, h.y + c.by.y / 2), to = Px(h.x + c.by.x, h.y + c.by.y);
        Press(kToolSelect, Px(h.x, h.y), {Step(mid), Step(to), Step(to, WinTrackMouseUp)});
        c.check(e);
        EXPECT_EQ(UndoKind(), 25u) << c.what;
        EXPECT_TRUE(ObjIndexEntry(g, e)->status & kStatusSelected) << c.what;
        UndoPerform(g);
        item = Main(e);
        EXPECT_EQ(std::vector<uint8_t>(item, item + ItemSize(item)), before) << c.what << ": one step undoes the drag";
    }
    g->null = null;
    g->grid = grid;
}

// A handle of a multiple selection moves the same handle of every selected object of the hit object's kind by the
// pointer's offset; selected objects of another kind stay. One step undoes it.
TEST_F(ToolTracking, AHandleOfAMultipleSelectionMovesThatHandleOnEveryObjectOfItsKind) {
    auto made = [&] {
        int32_t n = ObjIndexCount(g);
        ObjUpdateBounds(g, ObjIndexEntry(g, n));
        return n;
    };
    auto curve = [&](float y) {
        const float pts[6] = {100, y, 150, y + 40, 200, y};
        ObjNewCurve(g, pts, 0);
        return made();
    };
    auto poly = [&](float y) {
        FloatPoint pts[3] = {{100, y}, {160, y + 20}, {120, y + 60}};
        ObjNewPoly(g, pts, 3, kKindPoly, 0);
        return made();
    };
    auto point = [&](int32_t e, int32_t k) { return ItemPointAt(Main(e), k); };
    auto frame = [&](int32_t e) { return ItemRect(Main(e)); };
    struct Case {
        const char* what;
        std::function<int32_t(float)> make; // one object with its top at y
        std::function<FloatPoint(int32_t)> handle;
        std::function<void(int32_t)> check; // each object after a drag by (20, 10)
    };
    std::vector<Case> cases = {
        {"line ends",
         [&](float y) {
             ObjNewLine(g, 100, y, 200, y + 30, 0);
             return made();
         },
         [&](int32_t e) { return point(e, 1); },
         [&](int32_t e) {
             EXPECT_FLOAT_EQ(point(e, 1).x, 220);
             EXPECT_NEAR(point(e, 1).y - point(e, 0).y, 40, 0.01);
             EXPECT_FLOAT_EQ(point(e, 0).x, 100) << "the other end stays";
         }},
        {"oval corners",
         [&](float y) {
             ObjNewOval(g, {100, y, 60, 40}, 0);
             return made();
         },
         [&](int32_t e) {
             return FloatPoint{frame(e).x + frame(e).w, frame(e).y + frame(e).h};
         },
         [&](int32_t e) {
             EXPECT_FLOAT_EQ(frame(e).w, 80);
             EXPECT_FLOAT_EQ(frame(e).h, 50);
         }},
        {"arrowed arcs stay square",
         [&](float y) {
             ObjNewArc(g, {100, y, 60, 60}, 0, 90, kFlagArrows);
             return made();
         },
         [&](int32_t e) {
             return FloatPoint{frame(e).x + frame(e).w, frame(e).y + frame(e).h};
         },
         [&](int32_t e) {
             EXPECT_FLOAT_EQ(frame(e).w, 80);
             EXPECT_FLOAT_EQ(frame(e).h, 80) << "the larger offset on both axes";
         }},
        {"curve starts pull their control points by half", curve, [&](int32_t e) { return point(e, 0); },
         [&](int32_t e) {
             EXPECT_FLOAT_EQ(point(e, 0).x, 120);
             EXPECT_FLOAT_EQ(point(e, 1).x, 160);
             EXPECT_FLOAT_EQ(point(e, 2).x, 200);
         }},
        {"polygon points", poly, [&](int32_t e) { return point(e, 1); },
         [&](int32_t e) {
             EXPECT_FLOAT_EQ(point(e, 1).x, 180);
             EXPECT_FLOAT_EQ(point(e, 0).x, 100);
         }},
    };
    for (const Case& c : cases) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status |= kStatusDeleted;
        GraphicPurgeDeleted(g);
        int32_t a = c.make(100), b = c.make(300);
        ObjNewRect(g, 400, 100, 50, 50, 0);
        int32_t other = made();
        GraphicSelectAll(g);
        GraphicUpdateSelection(g);
        auto bytes = [&](int32_t e) {
            uint8_t* item = Main(e);
            return std::vector<uint8_t>(item, item + ItemSize(item));
        };
        std::vector<uint8_t> beforeA = bytes(a), beforeB = bytes(b), beforeOther = bytes(other);
        FloatPoint h = c.handle(a);
        ASSERT_GT(GraphicHitHandle(g, Px(h.x, h.y).x, Px(h.x, h.y).y), 0) << c.what;
        ASSERT_EQ(g->selIndex, a) << c.what;
        Press(
            kToolSelect, Px(h.x, h.y),
            {Step(Px(h.x + 8, h.y + 4)), Step(Px(h.x + 20, h.y + 10)), Step(Px(h.x + 20, h.y + 10), WinTrackMouseUp)});
        c.check(a);
        c.check(b);
        std::vector<uint8_t> afterA = bytes(a), afterB = bytes(b);
        EXPECT_EQ(bytes(other), beforeOther) << c.what << ": another kind stays";
        EXPECT_EQ(UndoKind(), 4u) << c.what;
        UndoPerform(g);
        EXPECT_EQ(bytes(a), beforeA) << c.what << ": undone";
        EXPECT_EQ(bytes(b), beforeB) << c.what << ": undone";
        UndoPerform(g);
        EXPECT_EQ(bytes(a), afterA) << c.what << ": redone";
        EXPECT_EQ(bytes(b), afterB) << c.what << ": redone";
    }
}

// What the loops show while they run: the observer looks at the window after a given poll.
struct PollWatch {
    static inline int polls = 0;
    static inline int at = 0;
    static inline bool rotateMarker = false;
    static inline FloatPoint snapMark{};
    static inline std::string shot;
    static inline Win* window = nullptr;
    static void Observe(GraphicWindowRecord* w) {
        if (++polls != at) return;
        rotateMarker = w->graphic->rotationMark != nullptr;
        snapMark = w->graphic->markPoint;
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        if (shot.empty()) return;
        GfxContext* bitmap = WinRenderToBitmap(window);
        if (!bitmap) return;
        GfxImage* image = GfxBitmapContextCreateImage(bitmap);
        GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + shot);
        GfxImageRelease(image);
        GfxContextRelease(bitmap);
    }
    PollWatch(Win* win, int poll, std::string name) {
        polls = 0;
        at = poll;
        rotateMarker = false;
        snapMark = {};
        shot = std::move(name);
        window = win;
        ToolTrackingPollObserver = Observe;
    }
    ~PollWatch() { ToolTrackingPollObserver = nullptr; }
};

TEST_F(ToolTracking, TheRotateToolTurnsInFifteenDegreeStepsFromTheStartAngleWithShift) {
    ObjNewRect(g, 200, 200, 200, 100, 0);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    ObjSelectOnly(g, 1);
    GraphicUpdateSelection(g);
    // Centre (300, 250); the press lies at 10 degrees, the pointer goes to 62 degrees: 52 on, 45 in steps.
    auto at = [&](double degrees) {
        double a = degrees * M_PI / 180;
        return Px(float(300 + 150 * std::cos(a)), float(250 + 150 * std::sin(a)));
    };
    {
        PollWatch watch(window, 3, "tools_rotate_marker.png");
        Press(kToolRotate, at(10),
              {Step(at(30), WinTrackMouseDragged, WinModShift), Step(at(62), WinTrackMouseDragged, WinModShift),
               Step(at(62), WinTrackMouseDragged, WinModShift), Step(at(62), WinTrackMouseUp, WinModShift)},
              WinModShift);
        EXPECT_TRUE(PollWatch::rotateMarker) << "the marker shows while the tool turns";
    }
    EXPECT_EQ(g->rotationMark, nullptr) << "and goes at the release";
    EXPECT_EQ(UndoKind(), 9u);
    float rotation = 0;
    for (uint8_t* item = ObjItemFirst(g, ObjIndexEntry(g, 1)->offset); item;
         item = ObjItemNext(g, ObjIndexEntry(g, 1)->offset, item))
        if (ItemCode(item) == kItemRotate) rotation = ItemF32(item, 4);
    EXPECT_NEAR(std::fabs(rotation), 45, 0.5);
    UndoPerform(g);
    EXPECT_NEAR(ItemRect(Main(1)).w, 200, 0.01);
}

TEST_F(ToolTracking, TheZoomToolStepsAtAClickAndFitsARectangleWiderAndTallerThanEightPixels) {
    SetZoom(5);
    FloatPoint p = Px(300, 300);
    Press(kToolZoom, p, {Step(p, WinTrackMouseUp)});
    EXPECT_EQ(w->zoomIndex, 6) << "a click zooms in one step";
    p = Px(300, 300);
    Press(kToolZoom, p, {Step(p, WinTrackMouseUp)}, WinModShift);
    EXPECT_EQ(w->zoomIndex, 5) << "Shift-click zooms out";
    p = Px(300, 300);
    Press(kToolZoom, p, {Step({p.x + 8, p.y + 100}), Step({p.x + 8, p.y + 100}, WinTrackMouseUp)});
    EXPECT_EQ(w->zoomIndex, 6) << "8 by 100 pixels: one step in";
    p = Px(300, 300);
    Press(kToolZoom, p, {Step({p.x + 100, p.y + 60}), Step({p.x + 100, p.y + 60}, WinTrackMouseUp)});
    EXPECT_EQ(w->zoomIndex, -1) << "a rectangle fits the view";
    EXPECT_GT(w->zoomPercent, ZoomSteps[6]);
    SetZoom(11);
    uint32_t beeps = WinBeepCount();
    p = Px(300, 300);
    Press(kToolZoom, p, {Step(p, WinTrackMouseUp)});
    EXPECT_EQ(w->zoomIndex, 11);
    EXPECT_EQ(WinBeepCount(), beeps + 1) << "beep at the largest step";
}

// The zoom menu's steps keep what the user works on in sight: the selection's middle comes to the middle of the
// view; with nothing selected the middle of the view stays where it was.
TEST_F(ToolTracking, AZoomStepCentresTheSelectionOrKeepsTheMiddleOfTheView) {
    ObjNewRect(g, 800, 500, 40, 20, kStatusSelected);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    GraphicRecountSelection(g);
    GraphicUpdateSelection(g);
    ZoomToStep(w, 7);
    Settle();
    GfxRect bounds = ViewGetBounds(w->pageView);
    FloatPoint centre = Px(820, 510);
    EXPECT_NEAR(centre.x, bounds.w / 2, 2) << "the selection's middle is the view's middle";
    EXPECT_NEAR(centre.y, bounds.h / 2, 2);
    Shot("zoom_step_selection.png");

    GraphicDeselectAll(g);
    FloatPoint middle{float(bounds.w / 2), float(bounds.h / 2)};
    PointMapRect(middle, g->view, g->page);
    ZoomToStep(w, 6);
    Settle();
    bounds = ViewGetBounds(w->pageView);
    FloatPoint after = Px(middle.x, middle.y);
    EXPECT_NEAR(after.x, bounds.w / 2, 2) << "without a selection the view's middle stays";
    EXPECT_NEAR(after.y, bounds.h / 2, 2);
}

TEST_F(ToolTracking, AutoscrollStepsAtMostSixteenPixelsAPollAlsoWhileThePointerRests) {
    SetZoom(9);
    // Scrolled well into the sheet so that there is room to scroll back left.
    GraphicWindowScrollBy(w, -400, -300);
    float left = g->view.x;
    ASSERT_LT(left, -100);
    FloatPoint press{200, 200}, outside{-40, 200};
    Press(kToolSelect, press, {Step(outside), Step(outside), Step(outside), Step(outside, WinTrackMouseUp)});
    EXPECT_FLOAT_EQ(g->view.x - left, 4 * kAutoScrollStep) << "four polls, one pointer position";
}

TEST_F(ToolTracking, ArrowKeysNudgeTheSelectionAndUndoInOneStep) {
    ObjNewRect(g, 100, 100, 50, 50, 0);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    ObjSelectOnly(g, 1);
    GraphicUpdateSelection(g);
    SetZoom(9); // a pixel is less than a unit
    EXPECT_EQ(GraphicWindowKeyDown(window, 0, 0, 29), 0);
    EXPECT_FLOAT_EQ(ItemRect(Main(1)).x, 101);
    EXPECT_EQ(GraphicWindowKeyDown(window, 0, 0, 31), 0);
    EXPECT_FLOAT_EQ(ItemRect(Main(1)).y, 101);
    UndoPerform(g);
    EXPECT_FLOAT_EQ(ItemRect(Main(1)).y, 100);
}

TEST_F(ToolTracking, SnapMarkerShowsWhereAPointIsHeldAndGoesAtTheRelease) {
    ObjNewLine(g, 40, 40, 100, 40, 0);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    w->option |= 0x8;
    SetZoom(6); // 300 %: the marker stands out round the handle
    FloatPoint from = Px(100, 120);
    {
        // The line being drawn rests 2 units (6 pixels) from the other line's end: the marker shows there.
        PollWatch watch(window, 3, "tools_snap_marker.png");
        Press(kToolLineVariant, from,
              {Step(Px(102, 41)), Step(Px(102, 41)), Step(Px(102, 41)), Step(Px(102, 41), WinTrackMouseUp)});
        EXPECT_FLOAT_EQ(PollWatch::snapMark.x, 100);
        EXPECT_FLOAT_EQ(PollWatch::snapMark.y, 40);
    }
    FloatPoint end = ItemPointAt(Main(2), 1);
    EXPECT_FLOAT_EQ(end.x, 100);
    EXPECT_FLOAT_EQ(end.y, 40);
    EXPECT_FLOAT_EQ(g->markPoint.x, 0) << "cleared at the end of the drag";
}

// What the loops show while they run, at 100 % and 200 %: the rubber band of a marquee, the outline of a drag of
// 501 objects, the rotate tool's marker and the object-snap marker, each taken in the middle of its drag.
TEST_F(ToolTracking, TheMarqueeOutlineRotateAndSnapMarkersAtOneAndTwoHundredPercent) {
    auto clear = [&] {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status |= kStatusDeleted;
        GraphicPurgeDeleted(g);
        GraphicDeselectAll(g);
        PenLoadFromWindow(g); // the window's line, so that the shapes show
    };
    auto made = [&] {
        int32_t n = ObjIndexCount(g);
        ObjUpdateBounds(g, ObjIndexEntry(g, n));
        return n;
    };
    for (int16_t zoom : {int16_t(4), int16_t(5)}) {
        const std::string suffix = zoom == 4 ? "_100.png" : "_200.png";
        SetZoom(zoom);
        Settle();

        // A marquee from above the first rectangle round the first two.
        clear();
        ObjNewRect(g, 60, 60, 40, 40, 0);
        int32_t first = made();
        ObjNewRect(g, 140, 60, 40, 40, 0);
        int32_t second = made();
        ObjNewRect(g, 260, 60, 40, 40, 0);
        int32_t third = made();
        {
            PollWatch watch(window, 3, "tools_marquee" + suffix);
            Press(kToolSelect, Px(40, 40),
                  {Step(Px(120, 90)), Step(Px(200, 120)), Step(Px(200, 120)), Step(Px(200, 120), WinTrackMouseUp)});
        }
        EXPECT_TRUE(ObjIndexEntry(g, first)->status & kStatusSelected) << zoom;
        EXPECT_TRUE(ObjIndexEntry(g, second)->status & kStatusSelected) << zoom;
        EXPECT_FALSE(ObjIndexEntry(g, third)->status & kStatusSelected) << zoom;

        // 513 squares, all selected: the drag shows their outline, and moves them once at the release.
        clear();
        for (int32_t i = 0; i < 513; ++i)
            ObjNewRect(g, 40 + float(i % 27) * 14, 40 + float(i / 27) * 14, 12, 12, 0);
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjUpdateBounds(g, ObjIndexEntry(g, i));
        GraphicSelectAll(g);
        GraphicUpdateSelection(g);
        ASSERT_GT(GraphicSelectionCount(g), 500);
        {
            PollWatch watch(window, 3, "tools_outline_drag" + suffix);
            // On the first square's left edge, away from its corner handles.
            Press(kToolSelect, Px(40, 46),
                  {Step(Px(50, 51)), Step(Px(70, 61)), Step(Px(100, 76)), Step(Px(100, 76)),
                   Step(Px(100, 76), WinTrackMouseUp)});
        }
        EXPECT_NEAR(ItemRect(Main(1)).x, 100, 1) << zoom << ": moved once, by the whole drag";
        EXPECT_EQ(UndoKind(), 3u) << zoom;

        // The rotate tool turning a rectangle about its centre (160, 130).
        clear();
        ObjNewRect(g, 100, 100, 120, 60, 0);
        int32_t turned = made();
        ObjSelectOnly(g, turned);
        GraphicUpdateSelection(g);
        auto at = [&](double degrees) {
            double a = degrees * M_PI / 180;
            return Px(float(160 + 90 * std::cos(a)), float(130 + 90 * std::sin(a)));
        };
        {
            PollWatch watch(window, 3, "tools_rotate_marker" + suffix);
            Press(kToolRotate, at(0), {Step(at(15)), Step(at(30)), Step(at(30)), Step(at(30), WinTrackMouseUp)});
            EXPECT_TRUE(PollWatch::rotateMarker) << zoom;
        }
        EXPECT_EQ(UndoKind(), 9u) << zoom;

        // A line drawn to rest 2 units from another line's end: the marker shows on that end.
        clear();
        ObjNewLine(g, 40, 40, 100, 40, 0);
        made();
        w->option |= 0x8;
        {
            PollWatch watch(window, 3, "tools_snap_marker" + suffix);
            Press(kToolLineVariant, Px(100, 120),
                  {Step(Px(102, 41)), Step(Px(102, 41)), Step(Px(102, 41)), Step(Px(102, 41), WinTrackMouseUp)});
            EXPECT_FLOAT_EQ(PollWatch::snapMark.x, 100) << zoom;
            EXPECT_FLOAT_EQ(PollWatch::snapMark.y, 40) << zoom;
        }
        w->option &= ~0x8u;
    }
}

// A library of one sector with one symbol, chosen in the library window as a user would choose it.
class ToolTrackingLibrary : public ToolTracking {
protected:
    TempFolder folder;
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    Override<int32_t> sector{prf.PrfLibSector, 0};
    Override<int32_t> group{prf.PrfLibGroup, 0};
    Override<bool> keepOpen{libraryOpen};
    uint32_t symbolId = 0;
    void SetUp() override {
        ToolTracking::SetUp();
        std::string library = folder / "Tools.vrl";
        std::filesystem::create_directory(library);
        LibrarySetURL(library);
        ASSERT_EQ(LibraryCreateSector(LibraryGetPath(), S("ET")), kStatusOK);
        LibraryStateInit(libraryState);
        libraryState.sectors = RecordArrayCreate(1, 0);
        libraryState.sectorCount = 0;
        ASSERT_EQ(LibraryAddSector(libraryState, S("ET Elektrotechnik")), kStatusOK);
        ASSERT_EQ(LibrarySelectSector(libraryState, 0), kStatusOK);
        ASSERT_EQ(LibrarySelectGroup(libraryState, 0), kStatusOK);
        symbolId = LibraryNewSymbolId(libraryState);
        SymbolRecord r{};
        BuildTestSymbol(r, symbolId, 0xD01u, "Symbol", "K-1");
        ASSERT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, symbolId), r), kStatusOK);
        SymbolRecordRelease(r);
        LibraryAddSymbolId(libraryState, symbolId);
        ASSERT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
        ASSERT_EQ(LibraryOpenAtStart(), kStatusOK);
    }
    void TearDown() override {
        LibraryStateInit(libraryState);
        PrfURLRelease(prf.PrfLibraryURL);
        ToolTracking::TearDown();
    }
};

TEST_F(ToolTrackingLibrary, TheSymbolToolPlacesTheChosenSymbolWhereItIsReleased) {
    FloatPoint p = Px(300, 300);
    libraryOpen = false;
    Press(kToolSymbol, p, {});
    EXPECT_EQ(Live(), 0) << "no library, nothing placed";
    libraryOpen = true;
    LibrarySelectSymbolId(libraryState, symbolId);

    Press(kToolSymbol, p, {Step(Px(320, 310)), Step(Px(340, 320)), Step(Px(340, 320), WinTrackMouseUp)});
    ASSERT_GT(Live(), 2);
    ObjectEntry* head = ObjIndexEntry(g, 1);
    EXPECT_EQ(ObjStatusKind(head->status), kKindBegSymbol);
    EXPECT_TRUE(head->status & kStatusSelected);
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, ObjIndexCount(g))->status), kKindSymbolEnd);
    // The symbol's reference point: placed at the press, moved with the pointer to the release.
    FloatPoint reference{};
    for (uint8_t* item = ObjItemFirst(g, ObjIndexEntry(g, 2)->offset); item;
         item = ObjItemNext(g, ObjIndexEntry(g, 2)->offset, item))
        if (ItemCode(item) == kItemSymRefPt) reference = ItemPointAt(item, 0);
    EXPECT_NEAR(reference.x, 340, 1);
    EXPECT_NEAR(reference.y, 320, 1);
    EXPECT_EQ(UndoKind(), 1u);
    Shot("tools_symbol_placed.png");
    UndoPerform(g);
    EXPECT_EQ(Live(), 0) << "one step removes the symbol";

    // One placed after another: the second click deselects the first symbol, the second is the selection alone,
    // and one step removes the second and leaves the first.
    Press(kToolSymbol, p, {Step(p, WinTrackMouseUp)});
    const int32_t one = Live(), firstHead = ObjIndexCount(g) - one + 1;
    Press(kToolSymbol, Px(600, 300), {Step(Px(600, 300), WinTrackMouseUp)});
    ASSERT_EQ(Live(), 2 * one);
    const int32_t secondHead = firstHead + one;
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, secondHead)->status), kKindBegSymbol);
    EXPECT_FALSE(ObjIndexEntry(g, firstHead)->status & kStatusSelected);
    EXPECT_TRUE(ObjIndexEntry(g, secondHead)->status & kStatusSelected);
    EXPECT_EQ(g->selCount, 1);
    EXPECT_EQ(g->selIndex, secondHead);
    EXPECT_EQ(UndoKind(), 1u);
    UndoPerform(g);
    EXPECT_EQ(Live(), one) << "the step of the second placement removes it alone";
    EXPECT_FALSE(ObjIndexEntry(g, firstHead)->status & kStatusDeleted);
    EXPECT_TRUE(ObjIndexEntry(g, secondHead)->status & kStatusDeleted);
}

// In a symbol editor the symbol tool brings the chosen symbol's drawing in as plain shapes to edit, not as a symbol
// group: its fields and connection points stay in the library.
TEST_F(ToolTrackingLibrary, InASymbolEditorTheSymbolToolBringsInTheSymbolsDrawingAsShapes) {
    constexpr uint32_t kTagSym = 0x7753796D; // 'wSym'
    Win* editor = GraphicWindowCreate(80, 80, 900, 650, kTagSym, kWindowSymbolEditor, 0);
    ASSERT_NE(editor, nullptr);
    GraphicRecord* canvas = GraphicCreateCanvas(1);
    ASSERT_NE(canvas, nullptr);
    GraphicWindowSetGraphic(editor, canvas);
    WinShow(editor);
    WinRunUntil([&] { return ViewGetBounds(WinGetContentView(editor)).w > 0; }, 5);
    GraphicWindowRelayout(editor);
    GraphicWindowRecord* ew = GraphicWindowRecordOf(editor);
    ASSERT_NE(ew->pageView, nullptr);
    ew->option &= ~(0x10u | 0x8u | 0x40u | 0x80u); // no grid or object snap: the shapes land where released
    Settle();
    auto at = [&](float x, float y) {
        FloatPoint p{x, y};
        PointMapRect(p, canvas->page, canvas->view);
        return p;
    };
    auto press = [&](FloatPoint from, std::vector<WinTrackStep> steps) {
        GraphicWindowSetTool(ew, kToolSymbol);
        WinScriptTracking(steps);
        WinMouseEvent event;
        event.where = {from.x, from.y};
        PageViewToolClick(ew, event, GfxPoint{from.x, from.y}, 1);
        EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
    };
    // A shape already on the canvas stays as it is and loses the selection.
    ObjNewRect(canvas, 60, 40, 10, 10, kStatusSelected);
    ObjUpdateBounds(canvas, ObjIndexEntry(canvas, 1));
    GraphicRecountSelection(canvas);

    libraryOpen = false;
    press(at(-60, -40), {});
    EXPECT_EQ(ObjIndexCount(canvas), 1) << "no library, nothing placed";
    libraryOpen = true;
    LibrarySelectSymbolId(libraryState, symbolId);
    press(at(-60, -40), {Step(at(-50, -35)), Step(at(-20, -10)), Step(at(-20, -10), WinTrackMouseUp)});

    // The test symbol's drawing: a 40 by 20 frame, a line across its middle and a circle of 10 in it.
    ASSERT_EQ(ObjIndexCount(canvas), 4);
    EXPECT_FALSE(ObjIndexEntry(canvas, 1)->status & kStatusSelected);
    EXPECT_FLOAT_EQ(ItemRect(ObjFindMainItem(canvas, ObjIndexEntry(canvas, 1)->offset)).x, 60);
    struct Shape {
        uint8_t kind;
        FloatRect box; // of the main item after the drag
    } shapes[] = {
        {kKindRect, {-20, -10, 40, 20}},
        {kKindLine, {-20, 0, 40, 0}},
        {kKindOval, {-5, -5, 10, 10}},
    };
    for (int32_t i = 0; i < 3; ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, 2 + i);
        EXPECT_EQ(ObjStatusKind(e->status), shapes[i].kind) << i;
        EXPECT_TRUE(e->status & kStatusSelected) << i;
        uint8_t* item = ObjFindMainItem(canvas, e->offset);
        FloatRect box = shapes[i].kind == kKindLine ? FloatRect{ItemPointAt(item, 0).x, ItemPointAt(item, 0).y,
                                                                ItemPointAt(item, 1).x - ItemPointAt(item, 0).x,
                                                                ItemPointAt(item, 1).y - ItemPointAt(item, 0).y}
                                                    : ItemRect(item);
        EXPECT_NEAR(box.x, shapes[i].box.x, 0.5) << i;
        EXPECT_NEAR(box.y, shapes[i].box.y, 0.5) << i;
        EXPECT_NEAR(box.w, shapes[i].box.w, 0.01) << i;
        EXPECT_NEAR(box.h, shapes[i].box.h, 0.01) << i;
        EXPECT_GT(e->right, e->left) << i << ": bounds follow the shape";
    }
    EXPECT_EQ(GraphicSelectionCount(canvas), 3);
    const UndoAction* step = UndoCurrentAction(canvas);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->kind & 127, 1u);
    EXPECT_EQ(Live(), 0) << "the schematic page behind is untouched";
    GraphicDeselectAll(canvas);
    Settle();
    {
        GfxContext* bitmap = WinRenderToBitmap(editor);
        ASSERT_NE(bitmap, nullptr);
        GfxImage* image = GfxBitmapContextCreateImage(bitmap);
        GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/tools_symbol_in_editor.png");
        GfxImageRelease(image);
        GfxContextRelease(bitmap);
    }
    UndoPerform(canvas);
    for (int32_t i = 2; i <= 4; ++i)
        EXPECT_TRUE(ObjIndexEntry(canvas, i)->status & kStatusDeleted) << i << ": one step takes the shapes away";
    EXPECT_FALSE(ObjIndexEntry(canvas, 1)->status & kStatusDeleted);
    GraphicWindowDispose(editor);
    GraphicDispose(canvas);
}

// A rail object on the page, selected: a click between its entries sets the row editor's insertion point and the
// editing keys reach the row editor, each as one undo step.
TEST_F(ToolTracking, AClickAndTheEditingKeysOnASelectedRailObjectReachTheRowEditor) {
    UndoInstallHooks();
    WorkItem work{};
    work.code = kKindWork;
    work.size = sizeof work;
    work.frame = {100, 100, 500, 300};
    work.scale = 1;
    ObjNewWork(g, reinterpret_cast<uint8_t*>(&work), {100, 100});
    RailItem rail{};
    rail.code = 0xD1;
    rail.size = sizeof rail;
    rail.rect = {10, 20, 432, 35};
    rail.color = 0xFFFFFF;
    rail.type = 35;
    rail.module = 18;
    rail.height = 35;
    ObjAddItem(g, reinterpret_cast<uint8_t*>(&rail));
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    ObjSelectOnly(g, 1);
    GraphicUpdateSelection(g);
    g->editRangeLoc = 5;
    g->editRangeLen = 2;
    // On the rail's centre line, past its (empty) entries: the insertion point goes to the first place.
    FloatPoint onRail = Px(300, 137.5f);
    Press(kToolSelect, onRail, {});
    EXPECT_EQ(g->editRangeLen, 0) << "a click sets an insertion point";
    EXPECT_EQ(g->editRangeLoc, g->editCaret);
    FloatRect before = ItemRect(Main(1));
    EXPECT_EQ(ItemRect(Main(1)).x, before.x) << "the click did not drag the object";
    // A key the row editor takes records its step; the arrows do not move the object.
    UndoRecordMove(g, 0, 0, 0);
    EXPECT_EQ(GraphicWindowKeyDown(window, 0, 0, 13), 0) << "Return: a row break";
    EXPECT_EQ(UndoKind(), 27u);
    EXPECT_EQ(GraphicWindowKeyDown(window, 0, 0, 29), 0);
    EXPECT_FLOAT_EQ(ItemRect(Main(1)).x, before.x) << "right arrow moves the insertion point, not the object";
}

// The whole of a drag reaches the X server before the program reads any of it: the press on a rectangle, a move of
// 40 units, the release there, and then the pointer moving on. Waiting for the drag to pass its threshold takes the
// release in already; the drag still ends where the button went up, not where the pointer went afterwards.
TEST_F(ToolTracking, ADragWhoseReleaseIsReadBeforeItsLoopEndsAtTheRelease) {
    xinput::XSession x;
    ASSERT_TRUE(x.Ready()) << "no X server with the XTest extension on DISPLAY";
    const std::string title = "Drag released before its loop";
    WinSetTitle(window, title);
    xinput::XWindow xw = 0;
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        xw = x.WaitForWindow(getpid(), title, xinput::Millis(50));
        return xw != 0;
    }));
    ObjNewRect(g, 100, 100, 50, 50, 0);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    GraphicWindowSetTool(w, kToolSelect);
    Settle();
    xinput::Rect client = x.Frame(xw);
    GfxRect content = WinGetContentBounds(window);
    GfxPoint origin = ViewConvertPoint(w->pageView, GfxPoint{0, 0}, nullptr);
    auto onScreen = [&](FloatPoint p) {
        return xinput::Point{int(std::lround(content.x - client.x + origin.x + p.x)),
                             int(std::lround(content.y - client.y + origin.y + p.y))};
    };
    // Whole pixels at 75 %: 4 units make 3 pixels.
    FloatPoint press = Px(124, 124), release = Px(164, 124), later = Px(404, 304);
    ASSERT_TRUE(x.PressFirst(xw, onScreen(press)));
    x.MoveTo(xw, onScreen(Px(144, 124)));
    x.MoveTo(xw, onScreen(release));
    x.Release(1);
    x.MoveTo(xw, onScreen(later));
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return UndoKind() == 3;
    })) << "the drag did not end";
    FloatRect r = ItemRect(Main(1));
    EXPECT_NEAR(r.x, 140, 1.5) << "ends at the release";
    EXPECT_NEAR(r.y, 100, 1.5);
}

// The page's cursor follows a modifier key while the pointer rests over the page: the zoom tool's magnifier turns to
// zooming out when Shift goes down and back when it comes up, with no move of the pointer in between.
TEST_F(ToolTracking, TheZoomCursorFollowsShiftWhileThePointerRests) {
    xinput::XSession x;
    ASSERT_TRUE(x.Ready()) << "no X server with the XTest extension on DISPLAY";
    const std::string title = "Cursor follows the modifier keys";
    WinSetTitle(window, title);
    xinput::XWindow xw = 0;
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        xw = x.WaitForWindow(getpid(), title, xinput::Millis(50));
        return xw != 0;
    }));
    GraphicWindowSetTool(w, 18);
    Settle();
    xinput::Rect client = x.Frame(xw);
    GfxRect content = WinGetContentBounds(window);
    GfxPoint origin = ViewConvertPoint(w->pageView, GfxPoint{0, 0}, nullptr);
    FloatPoint rest = Px(500, 350);
    xinput::Point at{int(std::lround(content.x - client.x + origin.x + rest.x)),
                     int(std::lround(content.y - client.y + origin.y + rest.y))};
    // From a point of its own first: a pointer that a test before left on the same spot would make no move.
    x.MoveTo(xw, xinput::Point{at.x - 40, at.y - 40});
    x.MoveTo(xw, at);
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return w->rulerMark.x > 0;
    })) << "the pointer's move did not reach the window";
    struct Step {
        const char* what;
        bool down;
        int32_t cursor;
    } steps[] = {{"Shift down", true, kCursorZoomOut}, {"Shift up", false, kCursorZoomIn}};
    for (const Step& step : steps) {
        if (step.down)
            x.KeyDown("Shift_L");
        else
            x.KeyUp("Shift_L");
        EXPECT_TRUE(xinput::WaitUntil(
            [&] {
                WinProcessEvents();
                return CurrentCursorId == step.cursor;
            },
            xinput::Millis(5000)))
            << step.what << ": the cursor is " << CurrentCursorId;
    }
    x.KeyUp("Shift_L");
}

// The window goes away in the middle of a drag: the loop ends at its next poll without touching the window.
TEST_F(ToolTracking, ADragWhoseWindowGoesAwayEndsAtItsNextPoll) {
    ObjNewRect(g, 100, 100, 50, 50, 0);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    static GraphicWindowRecord* closing = nullptr;
    static int polls = 0;
    closing = w;
    polls = 0;
    ToolTrackingPollObserver = [](GraphicWindowRecord*) {
        if (++polls == 2) ToolTrackingWindowGone(closing);
    };
    FloatPoint from = Px(125, 125);
    WinScriptTracking({Step(Px(130, 130)), Step(Px(140, 140)), Step(Px(150, 150)), Step(Px(160, 160)),
                       Step(Px(160, 160), WinTrackMouseUp)});
    WinMouseEvent event;
    GraphicWindowSetTool(w, kToolSelect);
    PageViewToolClick(w, event, GfxPoint{from.x, from.y}, 1);
    ToolTrackingPollObserver = nullptr;
    EXPECT_EQ(polls, 2) << "no poll after the window went";
    EXPECT_EQ(WinScriptedTrackingLeft(), 2u) << "the steps after the second poll stay unread";
    while (WinScriptedTrackingLeft() > 0)
        WinTrackMouse(nullptr, nullptr, 0);
    // A new gesture tracks again.
    FloatPoint p = Px(400, 400);
    Press(kToolRect, p, {Step(Px(420, 430)), Step(Px(420, 430), WinTrackMouseUp)});
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, ObjIndexCount(g))->status), kKindRect);
}

} // namespace
