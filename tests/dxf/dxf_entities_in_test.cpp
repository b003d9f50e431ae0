// DXF entities read into page objects and block items: placement, degenerate shapes, arcs and ellipses, splines,
// solids, polylines with bulges and widths, hatches with their fills, and what is read past.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/point_buffer.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_reader.h"
#include "dxf_testutil.h"
#include "render/drawing_stream.h"

namespace {

// Owns one page record for the length of a test and disposes it at the end. The pointer has one
// owner, so a PageHolder must not be copied: both copies would dispose the same page. EntityRun
// declares it ahead of the context, and members are destroyed in reverse order, so the context
// goes before the page it was given.
struct PageHolder {
    GraphicRecord* g = DXFTestNewPage();
    ~PageHolder() { GraphicDispose(g); }
};

// Runs one entity given by its groups through the dispatcher of a pass, with a placement transform.
struct EntityRun {
    PageHolder page;
    // The context of the latest run, kept after dispatch so that tests can read the extents, the
    // fill or the next entity name from it. It is null until a run has started, and each new run
    // replaces it while the page and its objects stay.
    std::unique_ptr<DXFTestContext> t;

    // The groups leave out the entity's own group 0, so its name is set by hand, as if the reader
    // had just met it. The EOF added at the end gives the entity something to stop at. The context
    // keeps its initial transform here; a test that needs a placement goes through RunPlaced.
    int32_t Run(const std::string& name, const std::string& groups, DXFPass pass = DXFPass::Page,
                DataBuffer* stream = nullptr, uint32_t options = 0) {
        t = std::make_unique<DXFTestContext>(groups + DXFGroups({{0, "EOF"}}), page.g, options);
        t->c.entityName = ShortStringFrom(name);
        return DXFDispatchEntity(t->c, pass, stream);
    }
    // The y scale is negated because drawings count y upward and pages downward: x becomes offsetX
    // + scale * x, and y becomes offsetY - scale * y. With scale 3 and offsets of 50, the point
    // (2, 0) lands on (56, 50). The context must exist already.
    void Place(float scale, float offsetX, float offsetY) {
        t->c.scaleX = scale;
        t->c.scaleY = -scale;
        t->c.offsetX = offsetX;
        t->c.offsetY = offsetY;
    }
    int32_t Objects() const { return ObjIndexCount(page.g); }
    // Objects are counted from 1, so the default is the first one the run made.
    ObjectEntry* Entry(int32_t i = 1) const { return ObjIndexEntry(page.g, i); }
    // Gives null when there is no such object. The tests check the object count with ASSERT first,
    // since they hand the result straight on to be read.
    uint8_t* Main(int32_t i = 1) const {
        ObjectEntry* e = Entry(i);
        return e ? ObjFindMainItem(page.g, e->offset) : nullptr;
    }
    // The attribute item of a code in an object's block.
    uint8_t* Attribute(uint16_t code, int32_t i = 1) const {
        // A missing object starts the walk at null, so the loop is skipped and the result is null,
        // the same as for an attribute that is not there. The whole item code is compared, and the
        // first match wins.
        ObjectEntry* e = Entry(i);
        for (uint8_t* item = e ? ObjItemFirst(page.g, e->offset) : nullptr; item;
             item = ObjItemNext(page.g, e->offset, item))
            if (ItemCode(item) == code) return item;
        return nullptr;
    }
};

// A run whose transform is set before the entity is read.
int32_t RunPlaced(EntityRun& r, const std::string& name, const std::string& groups, float scale, float ox, float oy,
                  uint32_t options = 0) {
    // Run cannot serve here, as it builds the context and dispatches in one go. The transform has
    // to be set between those two steps, because a new context would lose an earlier one.
    r.t = std::make_unique<DXFTestContext>(groups + DXFGroups({{0, "EOF"}}), r.page.g, options);
    r.Place(scale, ox, oy);
    r.t->c.entityName = ShortStringFrom(name);
    return DXFDispatchEntity(r.t->c, DXFPass::Page, nullptr);
}

TEST(DXFGeometricEntities, LinesArePlacedAndDegenerateOnesDropped) {
    EntityRun r;
    // At scale 4 and offset (100, 500), the end at x = 10 goes to 100 + 4 * 10 = 140, and y = 0
    // stays on 500.
    RunPlaced(r, "LINE", DXFGroups({{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}), 4, 100, 500);
    ASSERT_EQ(r.Objects(), 1);
    EXPECT_EQ(ObjStatusKind(r.Entry()->status), kKindLine);
    EXPECT_TRUE(r.Entry()->status & kStatusSelected);
    std::vector<FloatPoint> points = ItemPoints(r.Main());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, 100);
    EXPECT_FLOAT_EQ(points[0].y, 500);
    EXPECT_FLOAT_EQ(points[1].x, 140);
    EXPECT_FLOAT_EQ(points[1].y, 500);
    // The dispatcher reads up to the next group 0 and leaves that name in the context, which is
    // how a caller knows what to dispatch next.
    EXPECT_EQ(ShortStringView(r.t->c.entityName), "EOF");

    struct Case {
        const char* name;
        std::string groups;
    };
    // Entities that are read but leave no object: a line whose ends coincide, circles and arcs of
    // radius 0, a spline of degree 5, entities hidden by group 60 or by a negative colour, a face
    // with edges marked invisible, an image whose definition 2A is not among the groups, and a
    // text met in the page pass.
    const Case dropped[] = {
        {"LINE", DXFGroups({{10, "5"}, {20, "5"}, {11, "5"}, {21, "5"}})},
        {"CIRCLE", DXFGroups({{10, "5"}, {20, "5"}, {40, "0"}})},
        {"ARC", DXFGroups({{10, "5"}, {20, "5"}, {40, "0"}, {50, "0"}, {51, "90"}})},
        {"SPLINE", DXFGroups({{71, "5"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}})},
        {"LINE", DXFGroups({{60, "1"}, {10, "0"}, {20, "0"}, {11, "9"}, {21, "9"}})},
        {"CIRCLE", DXFGroups({{62, "-3"}, {10, "0"}, {20, "0"}, {40, "9"}})},
        {"3DFACE", DXFGroups({{10, "0"}, {20, "0"}, {11, "9"}, {21, "0"}, {12, "9"}, {22, "9"}, {70, "3"}})},
        {"IMAGE", DXFGroups({{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {340, "2A"}})},
        {"TEXT", DXFGroups({{1, "later"}, {10, "0"}, {20, "0"}})},
    };
    for (const Case& test : dropped) {
        SCOPED_TRACE(test.name);
        EntityRun d;
        // Dropping an entity is not a failure: the result stays positive and the reader stands on
        // the next entity. If it stopped halfway, the leftover groups would be taken for something
        // else.
        EXPECT_GT(d.Run(test.name, test.groups), 0);
        EXPECT_EQ(d.Objects(), 0);
        EXPECT_EQ(ShortStringView(d.t->c.entityName), "EOF");
    }
}

// The prescan only measures, so it needs no stream. Extents of 0 here mean that nothing was
// counted; a hidden line reaching from -50 to 900 must leave them so.
TEST(DXFGeometricEntities, HiddenEntitiesDoNotGrowTheExtents) {
    EntityRun r;
    r.Run("LINE", DXFGroups({{60, "1"}, {10, "-50"}, {20, "-50"}, {11, "900"}, {21, "900"}}), DXFPass::Prescan);
    EXPECT_EQ(r.t->c.extMinX, 0);
    EXPECT_EQ(r.t->c.extMaxX, 0);
    // Every Run starts a new context, so this checks the image by itself and not what the hidden
    // line left behind.
    r.Run("IMAGE", DXFGroups({{60, "1"}, {10, "-50"}, {20, "-50"}}), DXFPass::Prescan);
    EXPECT_EQ(r.t->c.extMinX, 0);
    // The same kind of line without group 60 does count, which shows that the zeros above come
    // from the hiding and not from a prescan that measures nothing.
    r.Run("LINE", DXFGroups({{10, "-50"}, {20, "-60"}, {11, "900"}, {21, "800"}}), DXFPass::Prescan);
    EXPECT_EQ(r.t->c.extMinX, -50);
    EXPECT_EQ(r.t->c.extMinY, -60);
    EXPECT_EQ(r.t->c.extMaxX, 900);
    EXPECT_EQ(r.t->c.extMaxY, 800);
}

TEST(DXFGeometricEntities, ArcsGrowTheExtentsByWhatIsDrawn) {
    // A short arc of a large circle: its ends, and the leftmost point of the circle that it passes.
    EntityRun r;
    // The arc runs from 170 to 190 degrees about (1000, 0). Its ends lie at x = 1000 - 984.8 =
    // 15.2 and y = 173.6 above and below the axis, and at 180 degrees it touches x = 0. Measuring
    // the whole circle would give a right edge of 2000, and measuring the ends alone a left edge
    // of 15.2.
    r.Run("ARC", DXFGroups({{10, "1000"}, {20, "0"}, {40, "1000"}, {50, "170"}, {51, "190"}}), DXFPass::Prescan);
    EXPECT_NEAR(r.t->c.extMinX, 0, 1e-3);
    EXPECT_NEAR(r.t->c.extMaxX, 1000 - 1000 * std::cos(10 * M_PI / 180), 1e-2);
    EXPECT_NEAR(r.t->c.extMaxY, 1000 * std::sin(10 * M_PI / 180), 1e-2);
    // Half an ellipse above its major axis.
    EntityRun e;
    // The major axis is 10 long and the ratio 0.5 makes the minor one 5. The parameters 0 to pi
    // draw the upper half only, so the lowest y is 0 where the whole ellipse would reach -5.
    e.Run("ELLIPSE",
          DXFGroups({{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "3.14159265"}}),
          DXFPass::Prescan);
    EXPECT_NEAR(e.t->c.extMinX, -10, 1e-3);
    EXPECT_NEAR(e.t->c.extMaxX, 10, 1e-3);
    EXPECT_NEAR(e.t->c.extMinY, 0, 1e-3);
    EXPECT_NEAR(e.t->c.extMaxY, 5, 1e-3);
}

TEST(DXFGeometricEntities, CirclesAndTheirDotsOnSheets) {
    EntityRun r;
    // The radius of 2.5 becomes 10 at scale 4, so the box is 20 wide about x = 10 * 4 = 40.
    RunPlaced(r, "CIRCLE", DXFGroups({{10, "10"}, {20, "10"}, {40, "2.5"}}), 4, 0, 0);
    ASSERT_EQ(r.Objects(), 1);
    FloatRect box = ItemRect(r.Main());
    EXPECT_FLOAT_EQ(box.w, 20);
    EXPECT_FLOAT_EQ(box.h, 20);
    EXPECT_FLOAT_EQ(box.x + box.w / 2, 40);
    // On a sheet drawing a circle no larger than its line weight is a dot of half that weight.
    EntityRun dot;
    // Group 370 counts in hundredths of a millimetre, so 300 is a weight of 3. At scale 4 that is
    // 12, and half of it is the expected size of 6. The circle without a weight and without these
    // options stayed an oval above.
    RunPlaced(dot, "CIRCLE", DXFGroups({{10, "10"}, {20, "10"}, {40, "2.5"}, {370, "300"}}), 4, 0, 0,
              DXFImportOptions::SheetMatch | DXFImportOptions::ShowLineWeight);
    ASSERT_EQ(dot.Objects(), 1);
    EXPECT_EQ(ObjStatusKind(dot.Entry()->status), kKindPnt);
    uint8_t* size = dot.Attribute(kItemLineSize);
    ASSERT_NE(size, nullptr);
    EXPECT_FLOAT_EQ(ItemF32(size, 4), 6.0f);
}

// The sweep is taken counter-clockwise from start to end. From 350 to 10 it passes zero and gives
// 10 - 350 + 360 = 20. Equal angles mean a full circle and not an empty arc. A negative start is
// kept as it is: -30 is not turned into 330.
TEST(DXFGeometricEntities, ArcSweepsAndFullCircles) {
    struct Case {
        const char* start;
        const char* end;
        uint8_t kind;
        // The expected start angle and sweep, read for arcs only; the oval case leaves them at 0.
        float a0, sweep;
    };
    const Case cases[] = {{"350", "10", kKindArc, 350, 20},
                          {"90", "90", kKindOval, 0, 0},
                          {"0", "270", kKindArc, 0, 270},
                          {"-30", "30", kKindArc, -30, 60}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.start) + " to " + test.end);
        EntityRun r;
        // At a scale of 3 the radius of 5 becomes 15 about the placed centre (56, 50).
        RunPlaced(r, "ARC", DXFGroups({{10, "2"}, {20, "0"}, {40, "5"}, {50, test.start}, {51, test.end}}), 3, 50, 50);
        ASSERT_EQ(r.Objects(), 1);
        EXPECT_EQ(ObjStatusKind(r.Entry()->status), test.kind);
        FloatRect box = ItemRect(r.Main());
        EXPECT_FLOAT_EQ(box.w, 30);
        EXPECT_FLOAT_EQ(box.x + box.w / 2, 56);
        EXPECT_FLOAT_EQ(box.y + box.h / 2, 50);
        if (test.kind == kKindArc) {
            // The main item of an arc holds the start angle at offset 20 and the sweep at 24, both
            // in degrees.
            EXPECT_FLOAT_EQ(ItemF32(r.Main(), 20), test.a0);
            EXPECT_FLOAT_EQ(ItemF32(r.Main(), 24), test.sweep);
            EXPECT_FLOAT_EQ(box.h, -30); // runs upward: angles turn counter-clockwise
        } else {
            // For a full circle only the size of the height is fixed here, not its sign.
            EXPECT_FLOAT_EQ(std::fabs(box.h), 30);
        }
    }
}

TEST(DXFGeometricEntities, EllipsesTakeTheirAxisAngleAsRotation) {
    EntityRun full;
    // The major axis (0, 10) points straight up. The box is still laid out as if the axis were
    // level, 20 wide and 10 high, and the turn is left to the rotation attribute.
    RunPlaced(full, "ELLIPSE",
              DXFGroups({{10, "0"}, {20, "0"}, {11, "0"}, {21, "10"}, {40, "0.5"}, {41, "0"}, {42, "6.2831853"}}), 1,
              100, 100);
    ASSERT_EQ(full.Objects(), 1);
    EXPECT_EQ(ObjStatusKind(full.Entry()->status), kKindOval);
    uint8_t* rotate = full.Attribute(kItemRotate);
    ASSERT_NE(rotate, nullptr);
    float angle = ItemF32(rotate, 4);
    // An axis at 90 degrees with y up is at -90 with y down. 270 is the same turn, so either form
    // passes.
    EXPECT_TRUE(std::fabs(angle - 270) < 1e-3 || std::fabs(angle + 90) < 1e-3) << angle;
    FloatRect box = ItemRect(full.Main());
    EXPECT_FLOAT_EQ(box.w, 20);
    EXPECT_FLOAT_EQ(box.h, -10);
    EntityRun half;
    RunPlaced(half, "ELLIPSE",
              DXFGroups({{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "3.14159265"}}), 1,
              100, 100);
    ASSERT_EQ(half.Objects(), 1);
    EXPECT_EQ(ObjStatusKind(half.Entry()->status), kKindArc);
    // The parameters are in radians, and 0 to pi comes out as a sweep of 180 degrees.
    EXPECT_NEAR(ItemF32(half.Main(), 24), 180, 1e-3);
}

// A whole ellipse whose end parameter went through rounding (2 pi with more or fewer digits) leaves a sweep of a
// few millionths of a degree: it is a whole oval, on the page and in a block, not an arc too short to see. A short
// arc that is meant stays an arc.
TEST(DXFGeometricEntities, EllipsesAndArcsOfAlmostAWholeTurnAreWhole) {
    struct Case {
        const char* entity;
        const char* start;
        const char* end;
        uint8_t kind;
    };
    // The near-whole cases run slightly past a full turn: 6.2831855 is about 0.00001 degrees over,
    // which would leave only that much sweep once 360 is taken off. The cases of about half a
    // degree guard the other side, so the tolerance must not grow to swallow them.
    const Case cases[] = {{"ELLIPSE", "0", "6.28318530718", kKindOval}, // 2e-11 degrees over
                          {"ELLIPSE", "0", "6.2831855", kKindOval},     // 2 pi as a 32-bit float
                          {"ELLIPSE", "1.5707963268", "7.8539816340", kKindOval},
                          {"ELLIPSE", "0", "0.01", kKindArc}, // about half a degree
                          {"ARC", "0", "360.00000000002", kKindOval},
                          {"ARC", "45", "45.5", kKindArc}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.entity) + " " + test.start + " to " + test.end);
        // The two entities give their ends differently: an ellipse by parameters in radians in
        // groups 41 and 42, an arc by degrees in 50 and 51.
        bool ellipse = std::string(test.entity) == "ELLIPSE";
        std::string groups =
            ellipse ? DXFGroups(
                          {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "0.5"}, {41, test.start}, {42, test.end}})
                    : DXFGroups({{10, "0"}, {20, "0"}, {40, "5"}, {50, test.start}, {51, test.end}});
        EntityRun page;
        RunPlaced(page, test.entity, groups, 1, 100, 100);
        ASSERT_EQ(page.Objects(), 1);
        EXPECT_EQ(ObjStatusKind(page.Entry()->status), test.kind);

        EntityRun block;
        // The same groups go through the block pass, which writes items to a stream where the page
        // pass makes objects. The ASSERT above comes before the stream is created, so leaving the
        // test there drops no reference.
        DataBuffer* s = StreamCreate(0, 0, 100, 100, 0, 0, 0);
        block.Run(test.entity, groups, DXFPass::Block, s);
        // The stream is finished before it is walked, first the end mark and then the length,
        // since the limit below is worked out from the finished bytes.
        StreamAddMark(s, kStmEnd);
        StreamSetLength(s);
        const uint8_t* bytes = DataBytes(s);
        size_t limit = StreamLimit(bytes, DataLength(s));
        int32_t ovals = 0, arcs = 0;
        // The walk ends when the next offset is 0 or when no whole item fits below the limit.
        for (size_t at = kStreamHeaderSize; at && StreamItemSpan(bytes, limit, at);
             at = StreamNextOffset(bytes, limit, at)) {
            // Only the low byte of the code names the kind of item, so the cast drops the rest.
            // Both kinds are counted, so an oval with an arc beside it would fail too.
            ovals += uint8_t(ItemCode(bytes + at)) == kStmOval;
            arcs += uint8_t(ItemCode(bytes + at)) == kStmArc;
        }
        EXPECT_EQ(ovals, test.kind == kKindOval ? 1 : 0);
        EXPECT_EQ(arcs, test.kind == kKindArc ? 1 : 0);
        // The bytes belong to the stream, so it is released only after the walk.
        ReleaseRef(s);
    }
}

TEST(DXFGeometricEntities, SplinesByDegreeAndFitPoints) {
    // Four control points (groups 10 and 20) of degree 3 are kept one for one, while the fit
    // points further down (groups 11 and 21) become an item of another code.
    std::string control = DXFGroups(
        {{71, "3"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "20"}, {20, "0"}, {10, "30"}, {20, "10"}});
    EntityRun poly;
    RunPlaced(poly, "SPLINE", control, 1, 0, 100);
    ASSERT_EQ(poly.Objects(), 1);
    EXPECT_EQ(ItemCode(poly.Main()) & 0xFF, 0xA8);
    EXPECT_EQ(ItemPoints(poly.Main()).size(), 4u);

    std::string fit = DXFGroups({{71, "3"}, {11, "0"}, {21, "0"}, {11, "10"}, {21, "10"}, {11, "20"}, {21, "0"}});
    EntityRun path;
    RunPlaced(path, "SPLINE", fit, 1, 0, 100);
    ASSERT_EQ(path.Objects(), 1);
    EXPECT_EQ(ItemCode(path.Main()), 0x2A9);
    std::vector<FloatPoint> points = ItemPoints(path.Main());
    // Between each two neighbouring fit points one more point is added, so 3 fit points make 3 + 2
    // = 5, with the fit points in slots 0, 2 and 4.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_FLOAT_EQ(points[2].x, 10); // fit points in the even slots
    EXPECT_FLOAT_EQ(points[4].x, 20);

    // More control points than the buffer holds: the rest is read past, the spline keeps the buffer's worth.
    std::string many = DXFGroups({{71, "3"}});
    // The remainders keep neighbouring points apart, so none can be taken for a repeat of the one
    // before. The count of 2100 has to stay above kPointBufferCapacity; if the buffer grows past
    // it, this loop must grow as well.
    for (int i = 0; i < 2100; ++i)
        many += DXFGroups({{10, std::to_string(i % 50)}, {20, std::to_string(i % 7)}});
    EntityRun big;
    RunPlaced(big, "SPLINE", many, 1, 0, 100);
    ASSERT_EQ(big.Objects(), 1);
    EXPECT_EQ(ItemPoints(big.Main()).size(), size_t(kPointBufferCapacity));
    EXPECT_EQ(ShortStringView(big.t->c.entityName), "EOF");
}

TEST(DXFGeometricEntities, SolidsAreFilledOutlinesInCornerOrder) {
    struct Case {
        const char* what;
        std::string groups;
        std::vector<FloatPoint> outline;
    };
    // A SOLID lists its corners in zigzag order, so the outline takes the fourth before the third:
    // (0,0), (1,0), (1,1), (0,1) and back to the start, with y negated by the placement. In the
    // triangle the fourth corner repeats the third and is left out, which gives 4 points in place
    // of 5. Group 230 of -1 turns the extrusion round, which mirrors x.
    const Case cases[] = {
        {"square",
         DXFGroups({{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}}),
         {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {0, 0}}},
        {"triangle",
         DXFGroups({{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "0"}, {23, "1"}}),
         {{0, 0}, {1, 0}, {0, -1}, {0, 0}}},
        {"mirrored",
         DXFGroups(
             {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}, {230, "-1"}}),
         {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}, {0, 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EntityRun r;
        RunPlaced(r, "SOLID", test.groups + DXFGroups({{62, "1"}}), 1, 0, 0);
        ASSERT_EQ(r.Objects(), 1);
        std::vector<FloatPoint> points = ItemPoints(r.Main());
        ASSERT_EQ(points.size(), test.outline.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_FLOAT_EQ(points[i].x, test.outline[i].x) << i;
            EXPECT_FLOAT_EQ(points[i].y + 0.0f, test.outline[i].y + 0.0f) << i;
        }
        uint8_t* fill = r.Attribute(kItemFillStyle);
        ASSERT_NE(fill, nullptr);
        // In the fill style item the kind stands at offset 4, where 1 is solid, and the colour at
        // offset 8. Colour number 1 is red.
        EXPECT_EQ(ItemU16(fill, 4), 1);
        EXPECT_EQ(ItemU32(fill, 8), 0xFF0000u);
    }
}

TEST(DXFGeometricEntities, PointsInBlocksAddNothingAndByBlockPointsAreKept) {
    EntityRun r;
    DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 0, 0);
    // The length of the empty stream, against which both runs are measured.
    size_t before = DataLength(s);
    r.Run("POINT", DXFGroups({{10, "3"}, {20, "4"}, {62, "0"}}), DXFPass::Block, s);
    EXPECT_EQ(DataLength(s), before);
    // The point adds no item, but its position stays in the context in drawing units, neither
    // scaled nor moved.
    EXPECT_FLOAT_EQ(r.t->c.xdataPoint.x, 3);
    EXPECT_FLOAT_EQ(r.t->c.xdataPoint.y, 4);
    // Lines in a block become line items.
    r.Run("LINE", DXFGroups({{10, "0"}, {20, "0"}, {11, "5"}, {21, "5"}}), DXFPass::Block, s);
    EXPECT_GT(DataLength(s), before);
    s = ReleaseRef(s);
}

TEST(DXFGeometricEntities, PointsOnThePageShowTheMarker) {
    EntityRun r;
    // Both points share one context, because the marker is held there and Run would start a new
    // one without it.
    r.t = std::make_unique<DXFTestContext>(
        DXFGroups({{10, "3"}, {20, "4"}, {0, "POINT"}, {10, "5"}, {20, "5"}, {0, "EOF"}}), r.page.g);
    r.t->c.pointMode = 3;
    r.t->c.pointSize = 2;
    // The marker is made from the mode and size, so they are set first, and it has to exist before
    // the points are read.
    DXFMakePointMarker(r.t->c);
    ASSERT_NE(r.t->c.pointMarker, nullptr);
    r.t->c.entityName = ShortStringFrom("POINT");
    // The first call takes the name set by hand and leaves the next one, POINT again, in the
    // context. The second call therefore needs no set-up.
    DXFDispatchEntity(r.t->c, DXFPass::Page, nullptr);
    DXFDispatchEntity(r.t->c, DXFPass::Page, nullptr);
    EXPECT_EQ(r.Objects(), 2);
    EXPECT_EQ(ObjStatusKind(r.Entry()->status), kKindPict);
}

TEST(DXFPolylines, LightPolylinesClosedOpenAndBulged) {
    std::string square = DXFGroups(
        {{90, "4"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}});
    struct Case {
        const char* what;
        std::string groups;
        uint8_t kind;
        size_t points;
    };
    // A closed polyline repeats its first point at the end, hence 5 points for the square and 4
    // when it is open. Two vertices without a bulge become a plain line. With a bulge of 1 there
    // are the 2 vertices and 32 arc points: 32 steps of 0.098175 come to 3.1416, just over pi, so
    // only steps 0 to 31 fit.
    const Case cases[] = {
        {"closed square", DXFGroups({{70, "1"}}) + square, kKindPoly, 5},
        {"open square", DXFGroups({{70, "0"}}) + square, kKindPoly, 4},
        {"two vertices", DXFGroups({{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}}), kKindLine, 2},
        // A bulge of 1 is a half circle: its points every 0.098175 radians from the first vertex replace the
        // straight segment and end on the second.
        {"two vertices with a bulge", DXFGroups({{10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}}), kKindPoly,
         34},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EntityRun r;
        RunPlaced(r, "LWPOLYLINE", test.groups, 1, 0, 100);
        ASSERT_EQ(r.Objects(), 1);
        EXPECT_EQ(ObjStatusKind(r.Entry()->status), test.kind);
        std::vector<FloatPoint> points = ItemPoints(r.Main());
        EXPECT_EQ(points.size(), test.points);
        // The count of 34 picks out the bulged case. Index 0 is the first vertex and the arc
        // starts at index 1, so index 17 is step 16, a quarter turn: the middle of the half
        // circle, 5 below the chord at y = 100.
        if (test.kind == kKindPoly && test.points == 34) {
            // A positive bulge turns counter-clockwise with y up: on the page the arc runs below the chord.
            EXPECT_NEAR(points[17].x, 5, 0.01);
            EXPECT_NEAR(points[17].y, 105, 0.01);
            EXPECT_NEAR(points.back().x, 10, 1e-4);
        }
    }
}

TEST(DXFPolylines, HeavyPolylinesWithVerticesDonutsAndMeshRecords) {
    // Builds the older form of a polyline, in which each vertex is an entity of its own and SEQEND
    // closes the list. Group 66 announces that vertices follow.
    auto heavy = [](const std::string& head, std::initializer_list<std::string> vertices) {
        std::string text = head + DXFGroups({{66, "1"}});
        for (const std::string& v : vertices)
            text += DXFGroups({{0, "VERTEX"}}) + v;
        return text + DXFGroups({{0, "SEQEND"}});
    };
    // Two vertices with a bulge of 1 and width 2: a circle between them, widened by half the width.
    EntityRun donut;
    // Two half circles between x = 0 and x = 10 make a circle 10 wide. Half of the width 2 is
    // added, giving 11, still centred on 5, so the left edge is at -0.5.
    RunPlaced(donut, "POLYLINE",
              heavy(DXFGroups({{40, "2"}, {41, "2"}}),
                    {DXFGroups({{10, "0"}, {20, "0"}, {42, "1"}}), DXFGroups({{10, "10"}, {20, "0"}, {42, "1"}})}),
              1, 0, 100);
    ASSERT_EQ(donut.Objects(), 1);
    EXPECT_EQ(ObjStatusKind(donut.Entry()->status), kKindOval);
    EXPECT_FLOAT_EQ(ItemRect(donut.Main()).w, 11);
    EXPECT_FLOAT_EQ(ItemRect(donut.Main()).x + 5.5f, 5);
    // The page takes the polyline's own width even without shown line weights.
    uint8_t* style = donut.Attribute(kItemLineStyle);
    ASSERT_NE(style, nullptr);
    EXPECT_FLOAT_EQ(ItemF32(style, 8), 2.0f);
    // The polyline takes in its VERTEX entities but stops at SEQEND, which is left for the next
    // dispatch.
    EXPECT_EQ(ShortStringView(donut.t->c.entityName), "SEQEND");

    EntityRun mesh;
    // Vertices with flag 128 belong to a polyface mesh. They are read past, and with none left
    // there is no object.
    RunPlaced(mesh, "POLYLINE",
              heavy("", {DXFGroups({{10, "0"}, {20, "0"}, {70, "128"}}), DXFGroups({{10, "5"}, {20, "0"}, {70, "128"}}),
                         DXFGroups({{10, "5"}, {20, "5"}, {70, "128"}})}),
              1, 0, 100);
    EXPECT_EQ(mesh.Objects(), 0);

    EntityRun three;
    // Closed and straight, three vertices would give 4 points. The bulge of 0.5 on the first one
    // adds an arc of about 106 degrees, which lifts the count above 5.
    RunPlaced(three, "POLYLINE",
              heavy(DXFGroups({{70, "1"}}), {DXFGroups({{10, "0"}, {20, "0"}, {42, "0.5"}}),
                                             DXFGroups({{10, "10"}, {20, "0"}}), DXFGroups({{10, "10"}, {20, "10"}})}),
              1, 0, 100);
    ASSERT_EQ(three.Objects(), 1);
    std::vector<FloatPoint> points = ItemPoints(three.Main());
    EXPECT_GT(points.size(), 5u); // the bulged segment is an arc of points
    EXPECT_FLOAT_EQ(points.back().x, points.front().x);
    EXPECT_FLOAT_EQ(points.back().y, points.front().y);

    // Without a following VERTEX group the polyline has nothing.
    EntityRun none;
    RunPlaced(none, "POLYLINE", DXFGroups({{66, "0"}, {10, "0"}, {20, "0"}}), 1, 0, 100);
    EXPECT_EQ(none.Objects(), 0);
}

TEST(DXFPolylines, LightPolylineWidthsNeedShownLineWeights) {
    std::string groups = DXFGroups({{43, "1"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {10, "5"}, {20, "5"}});
    // Group 43 gives one width for the whole polyline. It is used only when line weights are
    // shown; otherwise the line is thin. The POLYLINE above differs, as it keeps its width without
    // the option.
    for (uint32_t options : {0u, DXFImportOptions::ShowLineWeight}) {
        EntityRun r;
        RunPlaced(r, "LWPOLYLINE", groups, 1, 0, 100, options);
        uint8_t* style = r.Attribute(kItemLineStyle);
        ASSERT_NE(style, nullptr);
        EXPECT_FLOAT_EQ(ItemF32(style, 8), options ? 1.0f : kDXFThinLine);
    }
}

// Puts the groups in the order a HATCH has them. The path count in group 91 of the head must agree
// with the paths passed in, as it tells how many to read.
std::string Hatch(const std::string& head, const std::string& paths, const std::string& tail = "") {
    return head + paths + DXFGroups({{75, "0"}, {76, "1"}}) + tail + DXFGroups({{98, "0"}});
}

// A boundary path in polyline form, with 4 vertices counter-clockwise from the lower left and a
// bulge after each. bulge2 sits on the second vertex and so bends the right side; since the path
// turns counter-clockwise, a positive value bends it outward.
std::string SquarePath(double x, double y, double size, const char* bulge2 = "0") {
    return DXFGroups({{92, "2"},
                      {72, "1"},
                      {73, "1"},
                      {93, "4"},
                      {10, std::to_string(x)},
                      {20, std::to_string(y)},
                      {42, "0"},
                      {10, std::to_string(x + size)},
                      {20, std::to_string(y)},
                      {42, bulge2},
                      {10, std::to_string(x + size)},
                      {20, std::to_string(y + size)},
                      {42, "0"},
                      {10, std::to_string(x)},
                      {20, std::to_string(y + size)},
                      {42, "0"},
                      {97, "0"}});
}

TEST(DXFHatches, SolidPathsBecomeFilledOutlines) {
    EntityRun r;
    RunPlaced(r, "HATCH", Hatch(DXFGroups({{62, "1"}, {70, "1"}, {91, "1"}}), SquarePath(0, 0, 10)), 1, 0, 100,
              DXFImportOptions::ShowFillings);
    ASSERT_EQ(r.Objects(), 1);
    // The four corners come out without a repeated first point, unlike a closed polyline.
    EXPECT_EQ(ItemPoints(r.Main()).size(), 4u);
    uint8_t* fill = r.Attribute(kItemFillStyle);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(ItemU16(fill, 4), 1);
    EXPECT_EQ(ItemU32(fill, 8), 0xFF0000u);
    uint8_t* style = r.Attribute(kItemLineStyle);
    // The outline gets a line width of 0, so the filling keeps the size of its boundary.
    EXPECT_FLOAT_EQ(ItemF32(style, 8), 0.0f);
    EXPECT_EQ(ShortStringView(r.t->c.entityName), "EOF");

    // Without the fillings option the whole entity is read past.
    EntityRun skipped;
    RunPlaced(skipped, "HATCH", Hatch(DXFGroups({{70, "1"}, {91, "1"}}), SquarePath(0, 0, 10)), 1, 0, 100);
    EXPECT_EQ(skipped.Objects(), 0);
    EXPECT_EQ(ShortStringView(skipped.t->c.entityName), "EOF");
}

TEST(DXFHatches, BulgesHolesAndEdgePaths) {
    // A bulge of 1 on the second vertex: a half circle of points between the second and third vertex.
    EntityRun bulged;
    RunPlaced(bulged, "HATCH", Hatch(DXFGroups({{70, "1"}, {91, "1"}}), SquarePath(0, 0, 10, "1")), 1, 0, 100,
              DXFImportOptions::ShowFillings);
    ASSERT_EQ(bulged.Objects(), 1);
    std::vector<FloatPoint> points = ItemPoints(bulged.Main());
    // The four corners and the 32 arc points that a half circle also gave in the light polyline.
    EXPECT_EQ(points.size(), 4u + 32u);
    float right = 0;
    for (const FloatPoint& p : points)
        right = std::max(right, p.x);
    EXPECT_NEAR(right, 15, 0.01); // the arc bulges out to the right by half the side

    // An outer boundary and a hole: two filled objects; a path of two points adds nothing.
    EntityRun two;
    // Group 91 counts this path too, so it has to be read although it encloses nothing. The hole
    // is not cut out of the outer square but makes a filled object of its own.
    std::string line2 =
        DXFGroups({{92, "2"}, {72, "0"}, {73, "1"}, {93, "2"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}, {97, "0"}});
    RunPlaced(two, "HATCH",
              Hatch(DXFGroups({{70, "1"}, {91, "3"}}), SquarePath(0, 0, 10) + SquarePath(2, 2, 4) + line2), 1, 0, 100,
              DXFImportOptions::ShowFillings);
    EXPECT_EQ(two.Objects(), 2);

    // Edge paths: lines and a full circle arc become outlines of points.
    std::string edges = DXFGroups({{92, "1"},
                                   {93, "1"},
                                   {72, "2"},
                                   {10, "50"},
                                   {20, "50"},
                                   {40, "10"},
                                   {50, "0"},
                                   {51, "360"},
                                   {73, "1"},
                                   {97, "1"},
                                   {330, "2F"}});
    // Three line edges round a triangle, each starting where the one before ended.
    std::string lines = DXFGroups({{92, "1"},
                                   {93, "3"},
                                   {72, "1"},
                                   {10, "0"},
                                   {20, "0"},
                                   {11, "10"},
                                   {21, "0"},
                                   {72, "1"},
                                   {10, "10"},
                                   {20, "0"},
                                   {11, "10"},
                                   {21, "10"},
                                   {72, "1"},
                                   {10, "10"},
                                   {20, "10"},
                                   {11, "0"},
                                   {21, "0"},
                                   {97, "0"}});
    EntityRun edge;
    RunPlaced(edge, "HATCH", Hatch(DXFGroups({{70, "1"}, {91, "2"}}), edges + lines), 1, 0, 100,
              DXFImportOptions::ShowFillings);
    ASSERT_EQ(edge.Objects(), 2);
    EXPECT_GT(ItemPoints(edge.Main(1)).size(), 60u);
    FloatRect circle = {};
    std::vector<FloatPoint> ring = ItemPoints(edge.Main(1));
    // The search starts from a point of the ring, since the initial 0 would be lower than all of
    // them. The leftmost point is the centre less the radius, 50 - 10 = 40.
    circle.x = ring[0].x;
    for (const FloatPoint& p : ring)
        circle.x = std::min(circle.x, p.x);
    EXPECT_NEAR(circle.x, 40, 0.05);
    // Six line ends become 4 points: the first start and then the end of each edge, the last of
    // which returns to (0, 0).
    EXPECT_EQ(ItemPoints(edge.Main(2)).size(), 4u); // corners shared by two edges once
}

TEST(DXFHatches, PatternLinesBecomeTwoFamilyFills) {
    // Angles fall into four directions, and lines half a turn apart are the same: -90 counts as
    // 90, 225 as 45 and 315 as 135. Others, such as 30, fall back to 0.
    EXPECT_EQ(DXFGetHatchAngle(0), 0);
    EXPECT_EQ(DXFGetHatchAngle(-90), 1);
    EXPECT_EQ(DXFGetHatchAngle(225), 2);
    EXPECT_EQ(DXFGetHatchAngle(315), 3);
    EXPECT_EQ(DXFGetHatchAngle(30), 0);

    // The table has to be set up first, as DXFHatchPattern puts its result there and PatternGet
    // reads it back.
    PatternTableInit();
    // No groups are needed, because the pattern lines are handed over directly and nothing is
    // read.
    DXFTestContext t("");
    DXFHatchPatternLine diagonal[2] = {{45, 0, 0, 0, 3.175f, 0, 0}, {135, 0, 0, 0, 3.175f, 0, 0}};
    DXFHatchPattern(t.c, diagonal, 2);
    EXPECT_EQ(t.c.fillWide, 4); // 3.175 times the diagonal factor, rounded
    // Fill kinds from 4096 up refer to the pattern table, and the index is what remains after 4096
    // is taken off.
    ASSERT_GE(t.c.fillKind, 4096);
    uint8_t pattern[8] = {};
    PatternGet(pattern, t.c.fillKind - 4096);
    // Bytes 0 and 4 hold the directions of the two families, 2 for 45 degrees and 3 for 135, as
    // DXFGetHatchAngle numbers them.
    EXPECT_EQ(pattern[0], 2);
    EXPECT_EQ(pattern[1], 16);
    EXPECT_EQ(pattern[4], 3);
    EXPECT_EQ(pattern[5], 16);

    DXFHatchPatternLine parallel[2] = {{0, 0, 0, 0, 9, 0, 0}, {0, 0, 0, 0, 9, 0, 0}};
    DXFHatchPattern(t.c, parallel, 2);
    EXPECT_EQ(t.c.fillWide, 4 * 9 / 9);
    PatternGet(pattern, t.c.fillKind - 4096);
    EXPECT_EQ(pattern[1], 36);
    EXPECT_EQ(pattern[5], 12);

    DXFHatchPatternLine flat[1] = {{0, 0, 0, 0, 0, 0, 0}};
    // The context still holds the table pattern from the call before, so this also shows that the
    // kind is set anew.
    DXFHatchPattern(t.c, flat, 1);
    EXPECT_EQ(t.c.fillKind, 1); // no spacing: solid

    // A pattern hatch without pattern lines takes the first built-in pattern.
    EntityRun r;
    RunPlaced(r, "HATCH", Hatch(DXFGroups({{70, "0"}, {91, "1"}}), SquarePath(0, 0, 10)), 1, 0, 100,
              DXFImportOptions::ShowFillings);
    ASSERT_EQ(r.Objects(), 1);
    uint8_t* fill = r.Attribute(kItemFillStyle);
    // 4097 is 4096 + 1, so the first built-in pattern has index 1.
    EXPECT_EQ(ItemU16(fill, 4), 4097);
    EXPECT_EQ(ItemU16(fill, 6), 8);
}

} // namespace
