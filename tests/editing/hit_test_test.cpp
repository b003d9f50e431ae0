// Handle and object hit testing at a point (view pixels are document units here: the tolerance is 4).
#include "editing/hit_test.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "editing_testutil.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"

using HitTest = EditFixture;

// Checks the geometric probes on bare shapes first, then the tests that search the entries of `g`
// and answer with a handle number or a hit code. Handle tests need a selection made beforehand,
// while object tests also find unselected objects. Besides the returned code, a hit leaves its
// findings in `g`, such as `selIndex`, `objIndex` and `handlePoint`, so several tests read those
// right after the call. Line width and fill are taken from the pen when an object is made, so the
// pen has to be set before the object is added.
TEST(HitPrimitives, SegmentsScaleTheToleranceByTheirSideLengths) {
    struct Case {
        const char* what;
        Probe probe;
        float x1, y1, x2, y2;
        int32_t hit;
    } cases[] = {
        {"on a horizontal segment", {50, 3, 4}, 0, 0, 100, 0, kHitLine},
        {"beyond the end", {105, 0, 4}, 0, 0, 100, 0, 0},
        {"1.5 tolerances off a 45-degree segment",
         {50 + 3 * 0.7071f, 50 - 3 * 0.7071f, 4},
         0,
         0,
         100,
         100,
         kHitOutline},
        {"2 tolerances off a 45-degree segment", {50 + 5.7f, 50 - 5.7f, 4}, 0, 0, 100, 100, 0},
        {"on the edge of the tolerance box", {104, 0, 4}, 0, 0, 100, 0, 0},
    };
    // The slanted cases lie 3 and about 8.06 units from the diagonal, measured at right angles.
    // The first is 4.24 units off vertically, more than the tolerance of 4, so a purely vertical
    // check would miss it. At (104, 0) the distance past the end equals the tolerance, and that
    // already counts as a miss.
    for (const Case& c : cases)
        EXPECT_EQ(ProbeNearSegment(c.probe, c.x1, c.y1, c.x2, c.y2), c.hit) << c.what;
}

TEST(HitPrimitives, EllipsePolygonDiscAndHalfOpenRect) {
    FloatRect oval{0, 0, 100, 40};
    EXPECT_EQ(ProbeInEllipse({50, 20, 0}, oval), kHitInside);
    // The centre is (50, 20) and the radii are 50 and 20, so the point gives 0.9² + 0.9² = 1.62,
    // which is more than 1.
    EXPECT_EQ(ProbeInEllipse({5, 2, 0}, oval), 0); // inside the box, outside the ellipse
    // The first point is repeated at the end to close the outline, hence the count of 5 for four
    // corners.
    FloatPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(ProbeInPolygon({5, 5, 0}, square, 5), kHitInside);
    EXPECT_EQ(ProbeInPolygon({15, 5, 0}, square, 5), 0);
    EXPECT_EQ(ProbeInDisc({3, 0, 0}, {0, 0}, 3), 0); // strictly inside only
    EXPECT_EQ(ProbeInDisc({2.9f, 0, 0}, {0, 0}, 3), kHitOutline);
    // The probe sits exactly on the single point, so the count alone causes the miss.
    EXPECT_EQ(ProbeNearPolyline({0, 0, 4}, square, 1), 0); // fewer than two points
}

TEST_F(HitTest, TheTopmostSelectedUnlockedObjectAnswersTheHandleTest) {
    // The two rects meet at (50, 50), where the lower one has its handle 12 and the upper one its
    // handle 3. The returned number therefore tells which of them answered.
    int32_t low = Rect(0, 0, 50, 50);
    int32_t high = Rect(50, 50, 50, 50);
    Select({low, high});
    EXPECT_EQ(GraphicHitHandle(g, 50, 50), 3); // the origin corner of the upper rect
    EXPECT_EQ(g->selIndex, high);
    EXPECT_EQ(g->objKind, kKindRect);
    // A locked entry stays selected but is passed over, so the same point now falls through to the
    // lower rect.
    Entry(high)->status |= kStatusLocked;
    EXPECT_EQ(GraphicHitHandle(g, 50, 50), 12);
    EXPECT_EQ(g->selIndex, low);
    GraphicDeselectAll(g);
    EXPECT_EQ(GraphicHitHandle(g, 50, 50), 0);
    // A miss also resets `selIndex`, so the entry found by the earlier call does not linger.
    EXPECT_EQ(g->selIndex, 0);
}

TEST_F(HitTest, HandlesByShape) {
    struct Case {
        const char* what;
        int32_t entry;
        FloatPoint at;
        int32_t handle;
    };
    // Each corner of this 3 by 3 rect is within the tolerance of (201, 201), so the case fixes
    // which handle wins when several are in reach.
    int32_t tiny = Rect(200, 200, 3, 3);
    // The rotation turns about the rect's origin, not its centre: the far corner is offset by (40,
    // 20), which becomes (-20, 40) after 90 degrees and lands on (80, 140).
    int32_t rotated = Rect(100, 100, 40, 20, 90);
    // The radius of 50 exceeds half the shorter side, so the handle sits at 20 units in from both
    // edges, at (320, 20).
    int32_t rrect = RRect(300, 0, 100, 40, 50);
    // Handle numbers of points count from 1, so the third point (20, 300) answers 3. The second
    // point answers nothing here, while the second point of the path made with 0 answers 2.
    int32_t smooth = Path({{0, 300}, {10, 290}, {20, 300}, {30, 310}, {40, 300}, {50, 290}, {60, 300}}, 0x200);
    int32_t plain = Path({{0, 400}, {10, 390}, {20, 400}}, 0);
    // The centre is (550, 50) and the radius 50. Angle 0 is at (600, 50) and angle 90 at (550,
    // 100), below the centre, because y grows downwards.
    int32_t arc = Arc(500, 0, 100, 100, 0, 90);
    int32_t form = Form(600, 0, 64, 64, 8, 0);
    int32_t line = Line(0, 500, 100, 550);
    Case cases[] = {
        {"a tiny rect answers its last corner", tiny, {201, 201}, 9},
        {"rotated corner 12 where it is drawn", rotated, {80, 140}, 12},
        {"radius handle at half the shorter side", rrect, {320, 20}, kHandleCornerRadius},
        {"smooth path anchor", smooth, {20, 300}, 3},
        {"smooth path control offers nothing", smooth, {10, 290}, 0},
        {"plain path control point", plain, {10, 390}, 2},
        {"arc start angle", arc, {600, 50}, kHandleArcStartAngle},
        {"arc end angle", arc, {550, 100}, kHandleArcEndAngle},
        {"form corner count", form, {600, 16}, kHandleFormCorners},
        {"line end", line, {100, 550}, 2},
    };
    for (const Case& c : cases) {
        SelectOnly({c.entry});
        EXPECT_EQ(GraphicHitHandle(g, c.at.x, c.at.y), c.handle) << c.what;
    }
    SelectOnly({rotated});
    GraphicHitHandle(g, 80, 140);
    // The handle's position is stored as drawn, after the rotation; the small tolerance allows for
    // rounding in the rotated coordinates.
    EXPECT_NEAR(g->handlePoint.x, 80, 1e-4);
    EXPECT_NEAR(g->handlePoint.y, 140, 1e-4);
}

TEST_F(HitTest, LabelFieldsOfferCornersByKind) {
    struct Case {
        uint16_t kind;
        bool corners;
    } cases[] = {{0xC1, false}, {0xC3, false}, {0xC4, false}, {0xC6, false}, {0xC2, true},
                 {0xC7, true},  {0xC8, true},  {0xC9, true},  {0xCD, true},  {0xCF, true}};
    for (const Case& c : cases) {
        FieldItemHead field{c.kind, 0, {0, 0, 40, 10}, 0, 0};
        ObjNewField(g, field, ShortStringFrom("K1"), FourCC("sTx1"), 0);
        // The new field is the last entry, so the count is also its index.
        int32_t i = Count();
        ObjectEntry* e = Entry(i);
        // The bounds reach beyond the 40 by 10 frame on each side, so the probed corner lies well
        // inside them and the kind is what differs between cases.
        e->left = -10;
        e->top = -10;
        e->right = 60;
        e->bottom = 20;
        SelectOnly({i});
        // The comparison asks whether handle 12 answered; for a kind without corners, another
        // result than 12 also passes.
        EXPECT_EQ(GraphicHitHandle(g, 40, 10) == 12, c.corners) << std::hex << c.kind;
    }
}

TEST_F(HitTest, ObjectsByKind) {
    struct Case {
        const char* what;
        FloatPoint at;
        int32_t hit;
    };
    // The pen changes between the objects below, and their order matters because each one keeps
    // the width and fill in force when it was made.
    Pen.lineWidth = 0;
    Rect(0, 0, 100, 100); // no line width: the whole box hits
    Pen.lineWidth = 2;
    Rect(200, 0, 100, 100); // unfilled with a width: only the outline
    Line(0, 200, 100, 200);
    Line(0, 300, 100, 400);
    Pen.lineWidth = 0;
    Oval(400, 0, 100, 50); // unfilled without width cannot be hit
    Pen.fillKind = 1;
    Oval(400, 100, 100, 50);
    Pen.fillKind = 0;
    Text(600, 0, 100, "abc");
    Case cases[] = {
        {"inside a rect of width 0", {50, 50}, kHitInside},
        {"interior of an outlined rect", {250, 50}, 0},
        {"outline of an outlined rect", {201, 50}, kHitOutline},
        {"horizontal line", {50, 202}, kHitLine},
        {"slanted line", {50, 350}, kHitOutline},
        {"unfilled oval of width 0", {450, 25}, 0},
        {"filled oval", {450, 125}, kHitInside},
        {"text box", {650, 5}, kHitText},
        {"nothing", {700, 700}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicHitObject(g, c.at.x, c.at.y), c.hit) << c.what;
}

TEST_F(HitTest, AGroupMemberAnswersItsHeadUnlessControlPicksALabelField) {
    int32_t group = Group(2, 100, 100);
    Pen.lineWidth = 0;
    EXPECT_NE(GraphicHitObject(g, 102, 102), 0);
    EXPECT_EQ(g->selIndex, group);
    // `selIndex` names the group's head, while `objIndex` names the member that was actually hit.
    EXPECT_EQ(g->objIndex, group + 1);

    int32_t head = Symbol(300, 300, 40, 40, 0x100);
    int32_t field = head + 2;
    // The probe is taken from the field's own frame, so the test does not depend on where the
    // symbol places its label.
    FloatRect f = Frame(field);
    float x = f.x + 2, y = f.y + 2;
    EXPECT_EQ(GraphicHitObject(g, x, y), kHitText);
    EXPECT_EQ(g->selIndex, head);
    // The returned code is the same with and without Control; only the indexes show that the field
    // itself is picked instead of its head.
    WinScriptModifiers(WinModControl);
    EXPECT_EQ(GraphicHitObject(g, x, y), kHitText);
    EXPECT_EQ(g->selIndex, field);
    EXPECT_EQ(g->objIndex, field);
}

TEST_F(HitTest, MemosAreInvisibleToHitsWhileHidden) {
    DrawMode &= ~kModeMemos;
    int32_t memo = Memo(0, 0, 80, "note");
    ObjectEntry* e = Entry(memo);
    // The bounds are set by hand so that (10, 5) lies inside the memo and (80, 12) is exactly its
    // far corner.
    e->left = 0;
    e->top = 0;
    e->right = 80;
    e->bottom = 12;
    SelectOnly({memo});
    EXPECT_EQ(GraphicHitObject(g, 10, 5), 0);
    EXPECT_EQ(GraphicHitHandle(g, 80, 12), 0);
    DrawMode |= kModeMemos;
    EXPECT_EQ(GraphicHitObject(g, 10, 5), kHitText);
    EXPECT_EQ(GraphicHitHandle(g, 80, 12), 12);
    DrawMode &= ~kModeMemos;
}

TEST_F(HitTest, LinksOnTextsNeedTheLinkMark) {
    int32_t text = Text(0, 0, 100, "www.example.org");
    EXPECT_EQ(GraphicHitLink(g, 10, 5), 0);
    Entry(text)->status |= 0x400;
    EXPECT_EQ(GraphicHitLink(g, 10, 5), kHitLink);
    EXPECT_EQ(g->selIndex, text);
    // The editable test answers the text at the same point, independently of the link answer.
    EXPECT_EQ(GraphicHitEditable(g, 10, 5), kHitText);
}

TEST_F(HitTest, AnEmptyRecordAnswersNothing) {
    EXPECT_EQ(GraphicHitObject(g, 0, 0), 0);
    EXPECT_EQ(GraphicHitEditable(g, 0, 0), 0);
    EXPECT_EQ(GraphicHitLink(g, 0, 0), 0);
    g->selCount = 1; // a stale count finds no entry
    EXPECT_EQ(GraphicHitHandle(g, 0, 0), 0);
}
