// Typed info-bar values: conversion from the drawing's unit and scale, what each field writes into each kind of
// object, the values refused, the undo step, and the key filter of the field.
#include "editing/info_typing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/page_format.h"
#include "editing/info_fields.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "platform/dialog.h"

namespace {

// Types values into the info fields and checks what arrives in the object, the undo step and the
// modification date. A typed value passes through two stages: the store converts it from the
// drawing's unit and checks its range, and the apply step writes it into the picked object and
// records the undo. The apply step runs only when the store returns 0, so a refused value never
// reaches the object. The fixture starts in points, where a typed length equals document units;
// tests that need the conversion set another unit themselves.
struct InfoTyping : EditFixture {
    void SetUp() override {
        // The base set-up has to come first, because setting the unit needs the graphic `g`.
        EditFixture::SetUp();
        GraphicSetUnit(g, kUnitPoints);
    }
    // Picks the entry as a click does and types the value into the field: the status of the store.
    int32_t Type(int32_t entry, int32_t field, float value) {
        SelectOnly({entry});
        g->selIndex = entry;
        // The object's current values are read before the new one is stored, so the other fields
        // describe this object and not the one picked before.
        InfoFromSelection(g);
        int32_t status = InfoStoreValue(g, value, field);
        if (status == 0) InfoApply(g, field);
        return status;
    }
    std::string FieldText(int32_t field) {
        // The selection is read again first, so the text shows what the object now holds rather
        // than what was typed.
        InfoFromSelection(g);
        ShortString out;
        InfoFieldText(g, field, out);
        return ShortStringToStd(out);
    }
};

} // namespace

TEST_F(InfoTyping, ValuesAreTakenInTheDrawingsUnitAndScale) {
    struct Case {
        int32_t unit;
        float scale;
        float typed, expected;
    } cases[] = {
        {kUnitPoints, 1, 12.5f, 12.5f},  {kUnitPoints, 0.5f, 12.5f, 12.5f}, // pt ignores the scale
        {kUnitMillimetres, 1, 12.5f, 50}, {kUnitMillimetres, 0.5f, 12.5f, 25}, {kUnitMillimetres, 2, 1, 8},
        {kUnitCentimetres, 1, 1.25f, 50}, {kUnitDecimetres, 1, 0.125f, 50},   {kUnitMetres, 1, 0.0125f, 50},
    };
    // Millimetres are multiplied by 4 and by the scale: 12.5 gives 50 at scale 1 and 25 at scale
    // 0.5. Centimetres, decimetres and metres use 40, 400 and 4000.
    for (const Case& c : cases) {
        GraphicSetUnit(g, c.unit);
        GraphicSetScale(g, c.scale);
        EXPECT_FLOAT_EQ(InfoValueToDocument(g, c.typed), c.expected) << "unit " << c.unit << " scale " << c.scale;
    }
}

TEST_F(InfoTyping, EachFieldWritesItsValueIntoTheObject) {
    struct Case {
        const char* what;
        std::function<int32_t(InfoTyping&)> make;
        int32_t field;
        float typed;
        std::function<void(InfoTyping&, int32_t)> check;
    } cases[] = {
        {"rectangle width in mm", [](InfoTyping& t) { return t.Rect(10, 20, 40, 30); }, kInfoW, 12.5f,
         [](InfoTyping& t, int32_t e) {
             // 12.5 mm become 50 units; the text then checks the way back to millimetres.
             EXPECT_FLOAT_EQ(t.Frame(e).w, 50);
             EXPECT_EQ(t.FieldText(kInfoW), "12.50mm");
         }},
        {"rectangle x from the page's left", [](InfoTyping& t) { return t.Rect(10, 20, 40, 30); }, kInfoX, 5,
         [](InfoTyping& t, int32_t e) { EXPECT_FLOAT_EQ(t.Frame(e).x, 20); }},
        {"rounded rectangle radius", [](InfoTyping& t) { return t.RRect(0, 0, 80, 40, 8); }, kInfoRadius, 3,
         [](InfoTyping& t, int32_t e) { EXPECT_FLOAT_EQ(ItemF32(t.Main(e), 20), 12); }},
        {"line angle keeps the length", [](InfoTyping& t) { return t.Line(0, 0, 40, -40); }, kInfoAngle, 90,
         [](InfoTyping& t, int32_t e) {
             // The line is 40·√2 long at 45 degrees. At 90 degrees it points up the page, which is
             // negative y, with its start and length unchanged.
             EXPECT_FLOAT_EQ(t.Point(e, 1).x, 0) << "vertical";
             EXPECT_FLOAT_EQ(t.Point(e, 1).y, -40 * std::sqrt(2.0f));
         }},
        {"line length keeps the direction", [](InfoTyping& t) { return t.Line(0, 0, 30, 40); }, kInfoLength, 25,
         [](InfoTyping& t, int32_t e) {
             // 25 mm are 100 units, twice the old length of 50, so the end point (30, 40) moves to
             // (60, 80).
             EXPECT_FLOAT_EQ(t.Point(e, 1).x, 60);
             EXPECT_FLOAT_EQ(t.Point(e, 1).y, 80);
         }},
        {"line height moves the end point", [](InfoTyping& t) { return t.Line(0, 0, 30, 40); }, kInfoH, -5,
         [](InfoTyping& t, int32_t e) { EXPECT_FLOAT_EQ(t.Point(e, 1).y, -20); }},
        {"arc sweep", [](InfoTyping& t) { return t.Arc(0, 0, 100, 60, 30, 90); }, kInfoSweep, 45,
         [](InfoTyping& t, int32_t e) { EXPECT_FLOAT_EQ(ItemF32(t.Main(e), 24), 45); }},
        {"arc start angle", [](InfoTyping& t) { return t.Arc(0, 0, 100, 60, 30, 90); }, kInfoAngle, -15,
         [](InfoTyping& t, int32_t e) { EXPECT_FLOAT_EQ(ItemF32(t.Main(e), 20), -15); }},
        {"polygon x moves every point", [](InfoTyping& t) { return t.Poly({{10, 10}, {30, 0}, {50, 40}}); }, kInfoX,
         25,
         [](InfoTyping& t, int32_t e) {
             // 25 mm put the left edge at 100. It was at 10, so the points shift by 90 and the
             // third goes from 50 to 140.
             EXPECT_FLOAT_EQ(t.Point(e, 0).x, 100);
             EXPECT_FLOAT_EQ(t.Point(e, 2).x, 140);
         }},
        {"polygon width scales about the left", [](InfoTyping& t) { return t.Poly({{10, 10}, {30, 0}, {50, 40}}); },
         kInfoW, 20,
         [](InfoTyping& t, int32_t e) {
             // 20 mm are 80 units against an old width of 40, a factor of 2 about the left edge at
             // 10: 30 becomes 10 + 20 · 2 = 50, and 50 becomes 90.
             EXPECT_FLOAT_EQ(t.Point(e, 1).x, 50);
             EXPECT_FLOAT_EQ(t.Point(e, 2).x, 90);
         }},
        {"polygon without height keeps its points",
         [](InfoTyping& t) { return t.Poly({{10, 10}, {30, 10}, {50, 10}}); }, kInfoH, 20,
         [](InfoTyping& t, int32_t e) {
             // The points share one y, so the old height is 0 and a scale factor would divide by
             // it. The value is accepted with status 0, yet the points must stay finite and
             // unmoved.
             for (int k = 0; k < 3; ++k) {
                 EXPECT_TRUE(std::isfinite(t.Point(e, k).y));
                 EXPECT_FLOAT_EQ(t.Point(e, k).y, 10);
             }
         }},
        {"path without width keeps its points", [](InfoTyping& t) { return t.Path({{10, 0}, {10, 30}, {10, 60}}); },
         kInfoW, 20,
         [](InfoTyping& t, int32_t e) {
             // The same rule for the other axis: a path of zero width cannot be scaled to 80 units
             // and keeps its x values.
             for (int k = 0; k < 3; ++k)
                 EXPECT_FLOAT_EQ(t.Point(e, k).x, 10);
         }},
        {"rotation of a rotated rectangle", [](InfoTyping& t) { return t.Rect(10, 20, 40, 30, 45); }, kInfoRotation,
         30, [](InfoTyping& t, int32_t e) { EXPECT_FLOAT_EQ(t.Rotation(e), 30); }},
    };
    for (const Case& c : cases) {
        // The unit is set in each round because the fixture starts in points, and the user origin
        // is put at 0 so that a typed x counts from the page's left.
        GraphicSetUnit(g, kUnitMillimetres);
        GraphicSetScale(g, 1);
        g->null = {0, 0};
        int32_t e = c.make(*this);
        ASSERT_EQ(Type(e, c.field, c.typed), 0) << c.what;
        const UndoAction* step = UndoCurrentAction(g);
        // This has to stop the test on failure, since the next check reads through the pointer.
        ASSERT_NE(step, nullptr) << c.what;
        EXPECT_EQ(step->kind, uint32_t(kUndoObject)) << c.what;
        c.check(*this, e);
    }
}

TEST_F(InfoTyping, ATypedValueIsOneUndoStepAndMarksTheDrawingModified) {
    int32_t r = Rect(10, 20, 40, 30);
    std::vector<uint8_t> before = Image();
    // The date is cleared so that a value other than 0 afterwards can only come from the typing.
    g->modifyDate = 0;
    ASSERT_EQ(Type(r, kInfoW, 70), 0);
    EXPECT_NE(g->modifyDate, 0u);
    // One undo has to bring back the whole image, which shows that the typing left no second step
    // behind.
    UndoPerform(g);
    EXPECT_EQ(Image(), before) << FirstDifference(Image(), before);
}

TEST_F(InfoTyping, ValuesOutsideTheDrawingAreRefusedWithTheirMessage) {
    struct Case {
        const char* what;
        int32_t field;
        float typed;
    } cases[] = {
        {"left of the page", kInfoX, -5},
        {"above the page", kInfoY, -5},
        {"not a number", kInfoW, std::numeric_limits<float>::quiet_NaN()},
        {"infinite", kInfoH, std::numeric_limits<float>::infinity()},
        {"far beyond the coordinates", kInfoW, 1e20f},
        {"a width that pushes the right edge out", kInfoW, 32760},
        {"a length beyond the coordinates", kInfoLength, 40000},
    };
    // With the user origin at 0, a typed -5 really lies off the page; another origin could make it
    // a valid position.
    g->null = {0, 0};
    // The left edge at 100 matters for the width of 32760, which puts the right edge at 32860.
    int32_t r = Rect(100, 20, 40, 30);
    int32_t line = Line(0, 0, 30, 40);
    for (const Case& c : cases) {
        // The length is typed into the line, because a rectangle has no length field.
        int32_t target = c.field == kInfoLength ? line : r;
        UndoRecordSelection(g); // some earlier step
        const UndoAction* earlier = UndoCurrentAction(g);
        // The kind is copied as a number before the typing, with 0 for no action, so it can be
        // compared afterwards without keeping the older pointer.
        uint32_t earlierKind = earlier ? earlier->kind : 0;
        // The image is taken after the earlier step is recorded, so a difference can only come
        // from the refused value.
        std::vector<uint8_t> before = Image();
        // One alert answer is prepared; that none is left afterwards proves the message really
        // appeared.
        AlertScript(1);
        EXPECT_EQ(Type(target, c.field, c.typed), kInfoOutOfRangeMessage) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << c.what << ": the message was shown";
        EXPECT_EQ(Image(), before) << c.what;
        const UndoAction* now = UndoCurrentAction(g);
        EXPECT_EQ(now ? now->kind : 0, earlierKind) << c.what << ": no undo step";
        // NaN and infinity must not get into the stored values either, where a later reading would
        // find them.
        EXPECT_TRUE(std::isfinite(g->infoValues[kInfoValueW])) << c.what;
    }
}

TEST_F(InfoTyping, ALockedObjectKeepsItsValuesAndRecordsNoUndoStep) {
    int32_t r = Rect(10, 20, 40, 30);
    Entry(r)->status |= kStatusLocked;
    std::vector<uint8_t> before = Image();
    g->modifyDate = 0;
    // The status is 0 although nothing changes: the store accepts the value, and the lock takes
    // effect without a message when it is applied.
    ASSERT_EQ(Type(r, kInfoW, 70), 0);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(UndoCurrentAction(g), nullptr) << "no undo step";
    EXPECT_EQ(g->modifyDate, 0u);
}

TEST_F(InfoTyping, WithTwoObjectsSelectedATypedValueChangesNothing) {
    int32_t a = Rect(10, 20, 40, 30), b = Rect(100, 20, 40, 30);
    SelectOnly({a, b});
    std::vector<uint8_t> before = Image();
    // The two stages are called directly, because `Type` would first reduce the selection to a
    // single entry.
    ASSERT_EQ(InfoStoreValue(g, 70, kInfoW), 0);
    InfoApply(g, kInfoW);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(UndoCurrentAction(g), nullptr);
}

TEST_F(InfoTyping, TheKeyFilterTakesDigitsSignAndOneKindOfDecimalPoint) {
    struct Case {
        std::string current, typed, expected;
    } cases[] = {
        {"", "12,5", "12.5"},
        {"", "-3.25", "-3.25"},
        {"", "abc", ""},
        {"", "1e5", "15"},
        {"", "4 mm", "4"},
        {"12345678901234", "56", "5"}, // the sixteenth character is refused
        {"123456789012345", "6", ""},
    };
    // The filter returns just the part of the typed text that is let in, not the joined text. A
    // comma comes back as a point, refused characters are dropped one by one ("1e5" gives "15"),
    // and with 14 characters present only the first of "56" still fits.
    for (const Case& c : cases)
        EXPECT_EQ(InfoFieldFilterTyped(c.current, c.typed), c.expected) << c.current << " + " << c.typed;
}
