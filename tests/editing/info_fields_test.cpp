// The info fields: the values and layout each kind of object gives, the box round several objects, and the texts the
// fields show in the drawing's unit.
#include "editing/info_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/page_format.h"
#include "editing_testutil.h"

namespace {

// Makes objects of various kinds, lets the info code read them, and checks the numbers, the layout
// and the formatted texts that result. Reading the selection fills `g->infoValues`, puts the
// layout into `g->infoField` and marks changed fields in `g->infoFlags`; the texts are then
// formatted from that state with the unit, scale and user origin. The values stay in `g` from one
// reading to the next, so an object's result can depend on what was shown before it. Tests
// therefore set up the selection and `selIndex` first, read the object next and look at the fields
// last.
struct InfoFields : EditFixture {
    std::string FieldText(int32_t field) {
        ShortString out;
        InfoFieldText(g, field, out);
        return ShortStringToStd(out);
    }
    float Value(InfoValue v) { return g->infoValues[v]; }
    // The layout occupies the low four bits of `infoField`; the mask drops whatever else is stored
    // there.
    int32_t Layout() { return g->infoField & 0xF; }
    // Makes the entry the only selected one and the current object, as a click does.
    void Pick(int32_t entry) {
        SelectOnly({entry});
        // `selIndex` must be set before the reading, because selecting the entry does not stand in
        // for making it the current object.
        g->selIndex = entry;
        InfoFromSelection(g);
    }
};

} // namespace

// The cases run in one drawing and build on each other. The plain rectangle has to follow the
// rotated one to show that the rotation is cleared, and the point expects 20 and 27 because these
// are the width and height left by the polygon before it.
TEST_F(InfoFields, EachKindOfObjectShowsItsOwnValues) {
    GraphicSetUnit(g, kUnitPoints);
    struct Case {
        const char* what;
        std::function<int32_t(InfoFields&)> make;
        int32_t layout;
        float x, y, w, h;
        std::function<void(InfoFields&)> more;
    } cases[] = {
        {"rotated rectangle", [](InfoFields& t) { return t.Rect(10, 20, 40, 30, 45); }, kInfoLayoutBox, 10, 20, 40, 30,
         [](InfoFields& t) { EXPECT_FLOAT_EQ(t.Value(infoRotation), 45); }},
        {"plain rectangle after the rotated one", [](InfoFields& t) { return t.Rect(1, 2, 3, 4); }, kInfoLayoutBox, 1,
         2, 3, 4,
         [](InfoFields& t) { EXPECT_EQ(t.FieldText(kInfoRotation), "0.00\u00B0") << "no rotation carried over"; }},
        {"rounded rectangle", [](InfoFields& t) { return t.RRect(0, 0, 80, 40, 8); }, kInfoLayoutRounded, 0, 0, 80, 40,
         [](InfoFields& t) { EXPECT_FLOAT_EQ(t.Value(infoRadius), 8); }},
        {"line", [](InfoFields& t) { return t.Line(10, 10, 40, 50); }, kInfoLayoutLine, 10, 10, 30, 40,
         [](InfoFields& t) {
             // The sides are 30 and 40, so the length is 50.
             EXPECT_FLOAT_EQ(t.Value(infoLength), 50);
             // The line runs down the page, from y 10 to y 50, so its angle atan(40 / 30) = 53.13
             // degrees is shown as negative.
             EXPECT_EQ(t.FieldText(kInfoAngle), "-53.13\u00B0") << "the y axis points up";
         }},
        {"curve from its first to its third point",
         [](InfoFields& t) {
             return t.Curve({0, 0}, {50, 80}, {30, 0});
         },
         kInfoLayoutLine, 0, 0, 30, 0, [](InfoFields& t) { EXPECT_FLOAT_EQ(t.Value(infoLength), 30); }},
        {"arc", [](InfoFields& t) { return t.Arc(0, 0, 100, 60, 30, 90); }, kInfoLayoutArc, 0, 0, 100, 60,
         [](InfoFields& t) {
             EXPECT_EQ(t.FieldText(kInfoAngle), "30.00\u00B0");
             EXPECT_EQ(t.FieldText(kInfoSweep), "90.00\u00B0");
         }},
        {"polygon",
         [](InfoFields& t) {
             // The box spans x 5 to 25 and y 3 to 30, which gives a width of 20 and a height of
             // 27. The corner (5, 3) is not itself one of the points.
             return t.Poly({{5, 7}, {25, 3}, {15, 30}});
         },
         kInfoLayoutPoints, 5, 3, 20, 27, nullptr},
        {"point", [](InfoFields& t) { return t.PointObject(12, 34); }, kInfoLayoutPoint, 12, 34, 20, 27, nullptr},
        {"text", [](InfoFields& t) { return t.Text(100, 200, 60, "Motor"); }, kInfoLayoutBox, 100, 200, 60, -1,
         nullptr},
    };
    for (const Case& c : cases) {
        Pick(c.make(*this));
        EXPECT_EQ(Layout(), c.layout) << c.what;
        EXPECT_FLOAT_EQ(Value(kInfoValueX), c.x) << c.what;
        EXPECT_FLOAT_EQ(Value(kInfoValueY), c.y) << c.what;
        EXPECT_FLOAT_EQ(Value(kInfoValueW), c.w) << c.what;
        // A negative expected height means that the height is not compared, as for the text, whose
        // case fixes only its position and width.
        if (c.h >= 0) {
            EXPECT_FLOAT_EQ(Value(kInfoValueH), c.h) << c.what;
        }
        // A case given `nullptr` holds an empty function, and calling that would throw.
        if (c.more) c.more(*this);
    }
}

// While a new object is shaped by its handle, a point list shows the segment that follows the pointer, as a line
// does; other objects show what they show when picked.
TEST_F(InfoFields, AnObjectBeingShapedShowsAPointListsLastSegment) {
    GraphicSetUnit(g, kUnitPoints);
    struct Case {
        const char* what;
        std::function<int32_t(InfoFields&)> make;
        int32_t layout;
        float x, y, w, h, length;
    } cases[] = {
        {"polygon of three points",
         [](InfoFields& t) {
             // The last segment runs from (30, 40) to (60, 40), so the fields show its start, a
             // width of 30, a height of 0 and a length of 30, rather than the box of the whole
             // polygon.
             return t.Poly({{0, 0}, {30, 40}, {60, 40}});
         },
         kInfoLayoutLine, 30, 40, 30, 0, 30},
        {"polygon of two points",
         [](InfoFields& t) {
             return t.Poly({{10, 10}, {40, 50}});
         },
         kInfoLayoutLine, 10, 10, 30, 40, 50},
        {"freehand line of three points",
         [](InfoFields& t) {
             return t.Poly({{0, 0}, {30, 40}, {60, 40}}, kKindFree);
         },
         kInfoLayoutLine, 30, 40, 30, 0, 30},
        {"rectangle", [](InfoFields& t) { return t.Rect(1, 2, 3, 4); }, kInfoLayoutBox, 1, 2, 3, 4, -1},
    };
    for (const Case& c : cases) {
        int32_t entry = c.make(*this);
        SelectOnly({entry});
        g->selIndex = entry;
        // This takes the entry as an argument, unlike the reading of the selection, which would
        // show a polygon as a point list with its box.
        InfoFromDraggedObject(g, entry);
        EXPECT_EQ(Layout(), c.layout) << c.what;
        EXPECT_FLOAT_EQ(Value(kInfoValueX), c.x) << c.what;
        EXPECT_FLOAT_EQ(Value(kInfoValueY), c.y) << c.what;
        EXPECT_FLOAT_EQ(Value(kInfoValueW), c.w) << c.what;
        EXPECT_FLOAT_EQ(Value(kInfoValueH), c.h) << c.what;
        // The rectangle gives -1, since a box has no length to compare.
        if (c.length >= 0) {
            EXPECT_FLOAT_EQ(Value(infoLength), c.length) << c.what;
        }
    }
}

TEST_F(InfoFields, SeveralObjectsShowTheirBoxAndNothingSelectedShowsNoText) {
    GraphicSetUnit(g, kUnitMillimetres);
    int32_t a = Rect(40, 40, 40, 40);
    int32_t b = Rect(200, 100, 20, 20);
    SelectOnly({a, b});
    g->selIndex = b;
    // In millimetres one unit is a quarter millimetre: x is 40 / 4 = 10, the width (220 - 40) / 4
    // = 45 and the height (120 - 40) / 4 = 20.
    InfoFromSelection(g);
    EXPECT_EQ(Layout(), kInfoLayoutSeveral);
    EXPECT_EQ(FieldText(kInfoX), "10.00mm");
    EXPECT_EQ(FieldText(kInfoW), "45.00mm") << "from 40 to 220 units";
    EXPECT_EQ(FieldText(kInfoH), "20.00mm");

    // Only the changed values are marked for redrawing.
    SelectOnly({a});
    g->selIndex = a;
    // The flags compare with the values of the previous reading: the width goes from 180 to 40
    // units and the height from 80 to 40, while x and y stay at 40.
    InfoFromSelection(g);
    EXPECT_EQ(g->infoFlags, kInfoW | kInfoH | kInfoRadius)
        << "the box and the object share their top-left corner; a rectangle has no radius";
    int32_t c = Rect(40, 40, 40, 40);
    Pick(c);
    // A result of 0 also shows that the marks of the previous reading are not carried along.
    EXPECT_EQ(g->infoFlags, 0) << "an object just like the one before changes no field";

    GraphicDeselectAll(g);
    g->selCount = 0;
    InfoFromSelection(g);
    EXPECT_EQ(Layout(), kInfoLayoutNothing);
    for (int32_t field : {kInfoX, kInfoY, kInfoW, kInfoH})
        EXPECT_EQ(FieldText(field), "") << field;
    // The low four bits of -1 would read as layout 15, so this value has to be recognised before a
    // layout is taken from it.
    g->infoField = -1;
    EXPECT_EQ(FieldText(kInfoX), "") << "no layout chosen yet";
}

TEST_F(InfoFields, LengthsFollowTheUnitTheScaleAndTheUserOrigin) {
    // The negative height is kept on purpose: its sign has to survive the conversion into each
    // unit.
    int32_t r = Rect(60, 100, 40, -20);
    struct Case {
        int32_t unit;
        float scale;
        const char* x;
        const char* w;
        const char* h;
    } cases[] = {
        {kUnitPoints, 1, "60.00pt", "40.00pt", "-20.00pt"},
        {kUnitMillimetres, 1, "15.00mm", "10.00mm", "-5.00mm"},
        {kUnitCentimetres, 1, "1.500cm", "1.000cm", "-0.500cm"},
        {kUnitMillimetres, 0.5f, "30.00mm", "20.00mm", "-10.00mm"},
    };
    // The same 60 units read 60 in points, 60 / 4 = 15 in millimetres and 1.5 in centimetres,
    // which get a third decimal. At scale 0.5 the millimetres are divided by the scale, giving 30.
    for (const Case& c : cases) {
        GraphicSetUnit(g, c.unit);
        GraphicSetScale(g, c.scale);
        Pick(r);
        EXPECT_EQ(FieldText(kInfoX), c.x) << c.unit << " " << c.scale;
        EXPECT_EQ(FieldText(kInfoW), c.w) << c.unit << " " << c.scale;
        EXPECT_EQ(FieldText(kInfoH), c.h) << c.unit << " " << c.scale;
    }
    GraphicSetUnit(g, kUnitMillimetres);
    GraphicSetScale(g, 1);
    // The origin is subtracted before the conversion: (60 - 20) / 4 = 10 and (100 - 120) / 4 = -5.
    // Unlike angles, y is not turned round and grows downwards.
    g->null = FloatPoint{20, 120};
    Pick(r);
    EXPECT_EQ(FieldText(kInfoX), "10.00mm") << "measured from the user origin";
    EXPECT_EQ(FieldText(kInfoY), "-5.00mm");

    struct Angle {
        float degrees;
        const char* text;
    } angles[] = {{30.5f, "30.50\u00B0"}, {-45, "-45.00\u00B0"}, {0, "0.00\u00B0"}, {359.996f, "360.00\u00B0"}};
    // Angles are rounded to two decimals without wrapping, so 359.996 becomes 360.00 and not 0.00,
    // and negative angles keep their sign.
    for (const Angle& a : angles) {
        ShortString out;
        InfoFormatAngle(out, a.degrees);
        EXPECT_EQ(ShortStringToStd(out), a.text) << a.degrees;
    }

    // The pointer is set aside and put back, so the graphic has its unit record again when the
    // fixture is torn down.
    UnitRecord* unit = g->unitRecord;
    g->unitRecord = nullptr;
    EXPECT_EQ(FieldText(kInfoX), "") << "without a unit record";
    g->unitRecord = unit;
}
