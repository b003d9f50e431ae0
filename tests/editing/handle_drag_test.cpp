// Handle drags per shape: special handles, point and corner handles, and one handle on several objects.
#include "editing/handle_drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "editing_testutil.h"
#include "platform/win.h"
#include "render/list_table.h"

using HandleDrag = EditFixture;

// The 100 by 40 rect limits the radius to half its shorter side, so a drag to 70 gives 20.
TEST_F(HandleDrag, CornerRadiusIsCappedAndSnapsToFourWithShift) {
    int32_t rr = RRect(0, 0, 100, 40, 0);
    GraphicDragSpecialHandle(g, {70, 70}, rr, kHandleRadius);
    EXPECT_FLOAT_EQ(ItemF32(Main(rr), 20), 20);
    // Scripted only after the cap check, so the first drag runs without Shift and every case in
    // the loop runs with it.
    WinScriptModifiers(WinModShift);
    struct Case {
        float at, radius;
    } cases[] = {{13.9f, 12}, {14.1f, 16}};
    for (const Case& c : cases) {
        GraphicDragSpecialHandle(g, {c.at, c.at}, rr, kHandleRadius);
        EXPECT_FLOAT_EQ(ItemF32(Main(rr), 20), c.radius) << c.at;
    }
}

// Offset 20 holds the start angle and offset 24 the sweep, not the end angle. Moving the start
// from 0 to 30 must therefore cut the sweep from 90 to 60, or the end would leave 90.
TEST_F(HandleDrag, ArcAnglesKeepTheOtherEnd) {
    int32_t arc = Arc(0, 0, 100, 100, 0, 90);
    FloatPoint at30{50 + 50 * float(std::cos(M_PI / 6)), 50 + 50 * float(std::sin(M_PI / 6))};
    GraphicDragSpecialHandle(g, at30, arc, kHandleArcStart);
    EXPECT_NEAR(ItemF32(Main(arc), 20), 30, 1e-3);
    EXPECT_NEAR(ItemF32(Main(arc), 24), 60, 1e-3);
    // This point is at -10 degrees. The sweep has to come out positive, so the end counts as 350
    // and 350 - 30 gives 320 rather than -40.
    FloatPoint at350{50 + 50 * float(std::cos(-M_PI / 18)), 50 + 50 * float(std::sin(-M_PI / 18))};
    GraphicDragSpecialHandle(g, at350, arc, kHandleArcEnd);
    EXPECT_NEAR(ItemF32(Main(arc), 24), 320, 1e-3); // from 30 round to 350
}

TEST_F(HandleDrag, FormCornerCountsAndStarRadiusAreClamped) {
    int32_t polygon = Form(0, 0, 64, 64, 6, 0);
    int32_t star = Form(100, 0, 64, 64, 5, 128);
    struct Case {
        const char* what;
        int32_t entry;
        uint32_t sub;
        float y;
        size_t at;
        uint16_t value;
    } cases[] = {
        {"polygon above 3/32", polygon, kHandleFormCount, 1, offsetof(FormItem, corners), 3},
        {"polygon below the bottom", polygon, kHandleFormCount, 200, offsetof(FormItem, corners), 30},
        {"polygon at half", polygon, kHandleFormCount, 32, offsetof(FormItem, corners), 16},
        {"star below the bottom", star, kHandleFormCount, 200, offsetof(FormItem, corners), 60},
        {"star radius half a height up", star, kHandleRadius, 0, offsetof(FormItem, depth), 256},
        {"star radius at the centre", star, kHandleRadius, 32, offsetof(FormItem, depth), 1},
    };
    for (const Case& c : cases) {
        GraphicDragSpecialHandle(g, {c.entry == star ? 100.0f : 0.0f, c.y}, c.entry, c.sub);
        EXPECT_EQ(ItemU16(Main(c.entry), c.at), c.value) << c.what;
    }
}

TEST_F(HandleDrag, ListColumnsAndHeaderKeepTheirMinimum) {
    ListCreate(g, 0, 2, 60);
    ListAddColumns(g, 0, 2, 60);
    int32_t list = Count();
    uint8_t* item = Main(list);
    ASSERT_NE(item, nullptr);
    FloatRect r = ItemRect(item);
    // Five units from the left edge asks for a first column 5 wide, which the minimum raises to
    // 24. The header drag below asks for 3 and gets 16.
    GraphicDragSpecialHandle(g, {r.x + 5, r.y}, list, 1);
    item = Main(list);
    uint8_t* first = ListColumnAt(g, Entry(list)->offset, item, 1);
    EXPECT_FLOAT_EQ(ItemF32(first, offsetof(ColumnItemHead, width)), 24);
    GraphicDragSpecialHandle(g, {r.x, r.y + 3}, list, kHandleListHeader);
    item = Main(list);
    EXPECT_FLOAT_EQ(ItemF32(item, offsetof(ListItemHead, header)), 16);
    // The table's width is the sum of its columns.
    uint8_t* second = ListColumnAt(g, Entry(list)->offset, item, 2);
    EXPECT_FLOAT_EQ(ItemRect(item).w, 24 + ItemF32(second, offsetof(ColumnItemHead, width)));
}

// Handle numbers start at 1 while Point() counts from 0, so handle 3 moves point 2.
TEST_F(HandleDrag, PointHandlesByShape) {
    int32_t line = Line(0, 0, 100, 0);
    int32_t curve = Curve({0, 100}, {50, 150}, {100, 100});
    int32_t path = Path({{0, 200}, {10, 190}, {20, 200}, {30, 210}, {40, 200}});
    int32_t cubic = Path({{0, 300}, {10, 290}, {20, 300}, {30, 310}}, 0x100);
    GraphicDragObjectHandle(g, {110, 0}, curve, 1); // the start moves, the control by half of it
    EXPECT_FLOAT_EQ(Point(curve, 0).x, 110);
    EXPECT_FLOAT_EQ(Point(curve, 1).x, 105);
    // The anchor moves by 8, from 20 to 28, and the controls on both sides follow by half: 10
    // becomes 14 and 30 becomes 34.
    GraphicDragObjectHandle(g, {28, 200}, path, 3);
    EXPECT_FLOAT_EQ(Point(path, 1).x, 14);
    EXPECT_FLOAT_EQ(Point(path, 3).x, 34);
    // With 0x100 set, the same drag leaves the neighbouring points where they were.
    GraphicDragObjectHandle(g, {28, 300}, cubic, 3);
    EXPECT_FLOAT_EQ(Point(cubic, 1).x, 10);
    EXPECT_FLOAT_EQ(Point(cubic, 3).x, 30);
    WinScriptModifiers(WinModShift);
    GraphicDragObjectHandle(g, {60, 55}, line, 2); // snaps to 45 degrees from the start
    EXPECT_FLOAT_EQ(Point(line, 1).x, 60);
    EXPECT_FLOAT_EQ(Point(line, 1).y, 60);
}

TEST_F(HandleDrag, SmoothPathsAreSmoothedAgainAfterADrag) {
    int32_t path = Path({{0, 0}, {10, 10}, {20, 0}, {30, -10}, {40, 0}}, 0x200);
    GraphicDragObjectHandle(g, {20, 20}, path, 3);
    FloatPoint p1 = Point(path, 1), p3 = Point(path, 3);
    EXPECT_FLOAT_EQ(Point(path, 2).y, 20);
    // The controls on both sides of the moved anchor lie on one line through it.
    float cross = (p1.x - 20) * (p3.y - 20) - (p1.y - 20) * (p3.x - 20);
    EXPECT_NEAR(cross, 0, 1e-3);
}

TEST_F(HandleDrag, CornersResizeAroundTheFixedOppositeCorner) {
    int32_t rect = Rect(10, 10, 40, 20);
    int32_t oval = Oval(100, 100, 40, 20);
    // Code 12 moves the bottom right corner and keeps (10, 10), so the size is 70 - 10 by 50 - 10.
    // Code 3 then moves the top left and keeps (70, 50).
    GraphicDragObjectHandle(g, {70, 50}, rect, 12);
    EXPECT_TRUE(RectEqual(Frame(rect), {10, 10, 60, 40}));
    GraphicDragObjectHandle(g, {0, 0}, rect, 3);
    EXPECT_TRUE(RectEqual(Frame(rect), {0, 0, 70, 50}));
    GraphicDragObjectHandle(g, {140, 140}, oval, 12);
    EXPECT_TRUE(ItemCode(Main(oval)) & 0x200); // equal sides set the circle flag
    GraphicDragObjectHandle(g, {150, 130}, oval, 12);
    EXPECT_FALSE(ItemCode(Main(oval)) & 0x200);
}

// GraphicResizeSelection takes an offset, not a target point as the single-object drags do.
// objKind is set along with each selection to match the kind of the selected objects.
TEST_F(HandleDrag, SeveralObjectsTakeTheSameOffsetAlongTheirOwnAxes) {
    int32_t a = Rect(0, 0, 40, 20);
    int32_t b = Rect(100, 0, 40, 20, 90);
    int32_t vertical = Line(0, 100, 0, 200);
    int32_t head = Symbol(300, 300, 40, 40, 0x100);
    Select({a, b});
    g->objKind = kKindRect;
    GraphicResizeSelection(g, 10, 5, 12);
    EXPECT_TRUE(RectEqual(Frame(a), {0, 0, 50, 25}));
    EXPECT_TRUE(RectEqual(Frame(b), {100, 0, 50, 25}));
    GraphicResizeSelection(g, 10, 5, 3);
    EXPECT_TRUE(RectEqual(Frame(a), {10, 5, 40, 20}));
    // Turned by 90 degrees, the offset (10, 5) becomes (-5, 10), which takes the origin from (100,
    // 0) to (95, 10).
    EXPECT_NEAR(Frame(b).x, 95, 1e-4); // the offset turned with the rect
    EXPECT_NEAR(Frame(b).y, 10, 1e-4);

    SelectOnly({vertical});
    g->objKind = kKindLine;
    WinScriptModifiers(WinModShift);
    GraphicResizeSelection(g, 7, 9, 2);
    EXPECT_FLOAT_EQ(Point(vertical, 1).x, 0); // Shift keeps it vertical
    EXPECT_FLOAT_EQ(Point(vertical, 1).y, 209);

    SelectOnly({head + 1});
    g->objKind = kKindSymb;
    std::vector<uint8_t> before = Image();
    GraphicResizeSelection(g, 10, 10, 12); // not a stretchable cabinet symbol
    EXPECT_EQ(Image(), before);
}

TEST_F(HandleDrag, LockedMissingAndNonFiniteInputChangeNothing) {
    int32_t rect = Rect(10, 10, 40, 20);
    Entry(rect)->status |= kStatusLocked;
    std::vector<uint8_t> before = Image();
    GraphicDragObjectHandle(g, {70, 50}, rect, 12);
    GraphicDragSpecialHandle(g, {70, 50}, rect, kHandleRadius);
    GraphicDragObjectHandle(g, {70, 50}, 99, 12);
    EXPECT_EQ(Image(), before);
    Entry(rect)->status &= ~kStatusLocked;
    // Taken again after unlocking, because the comparison below should see only what the remaining
    // calls change.
    before = Image();
    GraphicDragObjectHandle(g, {NAN, 50}, rect, 12);
    GraphicDragObjectHandle(g, {70, 50}, rect, 77); // a code the kind does not know
    Select({rect});
    g->objKind = kKindRect;
    GraphicResizeSelection(g, INFINITY, 0, 12);
    EXPECT_EQ(Image(), before);
}

TEST_F(HandleDrag, ZRailsSnapTheirLengthToEightPitches) {
    RailItem rail{};
    rail.code = kKindRail;
    rail.size = sizeof(RailItem);
    rail.rect = {0, 0, 100, 10};
    rail.type = 'Z';
    rail.module = 5;
    g->kind = kGraphicCanvas;
    g->scale = 1;
    ObjNewComponent(g, reinterpret_cast<const uint8_t*>(&rail), 0);
    int32_t i = Count();
    // Eight pitches of module 5 make steps of 40, so a length of 97 becomes 80.
    GraphicDragObjectHandle(g, {97, 5}, i, 2);
    EXPECT_FLOAT_EQ(Frame(i).w, 80);
    // The minimum wins over the step: 1.2 times the height of 10 is 12, which is not a multiple of
    // 40.
    GraphicDragObjectHandle(g, {5, 5}, i, 2); // below the minimum 1.2 x height
    EXPECT_FLOAT_EQ(Frame(i).w, 12);
}
