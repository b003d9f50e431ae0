// Line and fill attribute commands: gathering, the window's attributes and the appliers on the selection.
#include "editing/attribute_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "platform/win.h"

namespace {

// Tests draw objects with the current Pen, select some of them, run a command on a window record
// and read the outcome from both the objects' stored items and the window's fields; the last test
// calls value helpers directly. SetUp runs the base fixture first and only then hands its g to the
// window. The small readers fetch values at fixed byte offsets, so they depend on the item layout.
// An object takes its style from Pen when it is created, so pen assignments must come before the
// object they are meant for.
struct Attributes : EditFixture {
    GraphicWindowRecord window{};
    void SetUp() override {
        EditFixture::SetUp();
        window.graphic = g;
        window.lineSize = 1;
    }
    float Width(int32_t i) { return ItemF32(ItemOf(i, kItemLineStyle), 8); }
    uint16_t Fill(int32_t i) { return ItemU16(ItemOf(i, kItemFillStyle), 4); }
    uint16_t Wide(int32_t i) { return ItemU16(ItemOf(i, kItemFillStyle), 6); }
    uint32_t FillColor(int32_t i) { return ItemU32(ItemOf(i, kItemFillStyle), 8); }
    // Reads the leading bytes of the gathered values as line slots. This name hides the base
    // fixture's Line, so tests that draw a line must write EditFixture::Line.
    LineSlots Line(const AttributeSet& set) {
        LineSlots s;
        std::memcpy(&s, set.values, sizeof s);
        return s;
    }
};

} // namespace

TEST_F(Attributes, GatheringMarksDifferingWidthsMixedAndFillsEmptySlotsFromTheWindow) {
    Pen.lineWidth = 1;
    int32_t a = EditFixture::Line(0, 0, 10, 0);
    Pen.lineWidth = 3;
    int32_t b = Rect(0, 10, 10, 10);
    Select({a, b});
    AttributeSet set{};
    WindowGatherLineAttributes(&window, set);
    // A slot's mixed mark is its own bit shifted up by kMixedShift; the value slot is still
    // filled, here with 1.
    EXPECT_TRUE(set.mask & (kSlot3 << kMixedShift)); // two widths
    EXPECT_FALSE(set.mask & (kSlot4 << kMixedShift));
    EXPECT_FLOAT_EQ(Line(set).size, 1);
    EXPECT_EQ(Line(set).fore, 0); // objects without arrows note none

    Entry(b)->status |= kStatusLocked; // locked objects still count for the marks
    SelectOnly({b});
    Entry(b)->status |= kStatusLocked;
    AttributeSet one{};
    WindowGatherLineAttributes(&window, one);
    EXPECT_FALSE(one.mask & (kSlot3 << kMixedShift));
    EXPECT_FLOAT_EQ(Line(one).size, 3);

    GraphicDeselectAll(g);
    // 7 differs from both objects' widths, 1 and 3, so it can only have come from the window.
    window.lineSize = 7;
    AttributeSet empty{};
    WindowGatherLineAttributes(&window, empty);
    EXPECT_FLOAT_EQ(Line(empty).size, 7);
}

TEST_F(Attributes, WidthCommandChangesUnlockedSelectedObjectsAfterRecordingUndo) {
    int32_t a = Rect(0, 0, 10, 10);
    int32_t locked = Rect(20, 0, 10, 10);
    int32_t other = Rect(40, 0, 10, 10);
    Entry(locked)->status |= kStatusLocked;
    Select({a, locked});
    // Taken after the lock and the selection are set, so that undoing the command alone must give
    // back this exact image.
    std::vector<uint8_t> before = Image();
    LineSizeCommand(&window, 9); // "1.0mm (4pt)"
    EXPECT_FLOAT_EQ(window.lineSize, 4);
    EXPECT_EQ(window.sizeMetric, 1);
    EXPECT_FLOAT_EQ(Width(a), 4);
    EXPECT_FLOAT_EQ(Width(locked), 1);
    EXPECT_FLOAT_EQ(Width(other), 1);
    ASSERT_NE(UndoCurrentAction(g), nullptr);
    EXPECT_EQ(UndoCurrentAction(g)->kind, kUndoLineStyle);
    UndoPerform(g);
    EXPECT_EQ(Image(), before);

    GraphicDeselectAll(g);
    LineSizeCommand(&window, 3); // "0.5pt": points, no selection: only the window changes
    EXPECT_FLOAT_EQ(window.lineSize, 0.5f);
    EXPECT_EQ(window.sizeMetric, 0);
    // The undo above put this width back to 1, so 1 here shows that 0.5 did not reach the object.
    EXPECT_FLOAT_EQ(Width(a), 1);
}

TEST_F(Attributes, ArrowCommandsCombineWithTheOldWordAndOnlyTouchExistingArrowItems) {
    // In the arrow word the third hex digit from the right is the shape, the second the length and
    // the last the width. Item 11 turns 0x243 into 0x213, changing the length alone. Item 2 has
    // shape digit 0, so only its sizes, 0x043, tell it from no arrow.
    struct Case {
        const char* what;
        uint16_t old;
        int32_t item;
        uint16_t result;
    } cases[] = {
        {"a shape on no arrow gets length 4 and width 3", 0, 2, 0x043},
        {"another shape keeps length and width", 0x153, 4, 0x253},
        {"a length keeps the rest", 0x243, 11, 0x213},
        {"a width keeps the rest", 0x243, 20, 0x245},
        {"None clears all", 0x243, 1, 0},
    };
    for (const Case& c : cases) {
        Pen.beginArrow = c.old;
        // The flag gives the line an arrow item even when the pen's word is 0, which the first
        // case needs.
        ObjNewLine(g, 0, 0, 10, 10, kFlagArrows);
        int32_t line = Count();
        SelectOnly({line});
        // Window and object start from the same old word, so one expected result serves for both.
        window.lineFore = c.old;
        ArrowForeCommand(&window, c.item);
        EXPECT_EQ(ItemU16(ItemOf(line, kItemLineArrow), 4), c.result) << c.what;
        EXPECT_EQ(window.lineFore, c.result) << c.what;
    }
    Pen.beginArrow = 0;
    // Drawn without the arrow flag: the command must not add an arrow item, so the image stays
    // identical.
    int32_t plain = EditFixture::Line(0, 0, 10, 0);
    SelectOnly({plain});
    std::vector<uint8_t> before = Image();
    ArrowForeCommand(&window, 3);
    EXPECT_EQ(Image(), before);
}

TEST_F(Attributes, FillColourTurnsUnfilledObjectsFilledAndHatchesStayHatches) {
    int32_t empty = Rect(0, 0, 10, 10);
    Pen.fillKind = 0x1002;
    Pen.fillWide = 10;
    int32_t hatched = Rect(20, 0, 10, 10);
    Select({empty, hatched});
    // The last argument is a mask of the old colour bits to keep, here the top byte, which is why
    // the colour check below masks that byte out.
    WindowSetFillColor(&window, 0x00FF00, 0xFF000000);
    EXPECT_EQ(Fill(empty), 1);
    EXPECT_EQ(Fill(hatched), 0x1002);
    EXPECT_EQ(FillColor(empty) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Attributes, HatchSpacingStopsAtItsLimitsAndChangesOnlyHatches) {
    Pen.fillKind = 0x1002;
    Pen.fillWide = 254;
    int32_t hatched = Rect(0, 0, 10, 10);
    Pen.fillKind = 5;
    Pen.fillWide = 8;
    int32_t pattern = Rect(20, 0, 10, 10);
    Select({hatched, pattern});
    // One below the upper limit: the first call reaches 255 and the second must stay there.
    window.fillWide = 254;
    FillHatchCommand(&window, 18);
    FillHatchCommand(&window, 18);
    EXPECT_EQ(window.fillWide, 255);
    EXPECT_EQ(Wide(hatched), 255);
    EXPECT_EQ(Wide(pattern), 8);
    // The hatched object still holds 255 while the window restarts at 3; after three calls both
    // must be at the lower limit, 2.
    window.fillWide = 3;
    for (int i = 0; i < 3; ++i)
        FillHatchCommand(&window, 19);
    EXPECT_EQ(window.fillWide, 2);
    EXPECT_EQ(Wide(hatched), 2);
}

TEST_F(Attributes, GradientColoursChangeOnlyGradientsAndSwapAlwaysSwapsTheWindow) {
    Pen.fillKind = 0x2002;
    Pen.fillColor = 0x0012345F;
    int32_t gradient = Rect(0, 0, 10, 10);
    Pen.fillKind = 1;
    Pen.fillColor = 0x00123456;
    int32_t plain = Rect(20, 0, 10, 10);
    Select({gradient, plain});
    // The mask keeps the low hex digit of each colour byte and the new value fills the high one:
    // 0x0012345F keeps 0x0002040F, and adding 0x00A0A0A0 gives 0x00A2A4AF.
    WindowSetGradientColors(&window, 0x00A0A0A0, ~0x00F0F0F0u);
    EXPECT_EQ(FillColor(gradient), 0x00A2A4AFu);
    EXPECT_EQ(FillColor(plain), 0x00123456u);
    // Swapping exchanges the two hex digits within each byte, so A2 A4 AF becomes 2A 4A FA.
    FillGradientCommand(&window, 6);
    EXPECT_EQ(FillColor(gradient), 0x002A4AFAu);

    GraphicDeselectAll(g);
    window.gradColors = 0x12345678;
    FillGradientCommand(&window, 6);
    EXPECT_EQ(window.gradColors, 0x21436587u);
}

TEST_F(Attributes, ValueHelpers) {
    EXPECT_EQ(FillKindForColor(0), 1);
    EXPECT_EQ(FillKindForColor(8), 1);
    EXPECT_EQ(FillKindForColor(0x2804), 1);
    EXPECT_EQ(FillKindForColor(0x1003), 0x1003);
    EXPECT_EQ(FillKindForColor(5), 5);
    EXPECT_EQ(FillDefaultWide(13), 4);
    EXPECT_EQ(FillDefaultWide(17), 8);
    EXPECT_EQ(FillDefaultWide(1), 8);
    // The second argument masks the old word before the new bits are added: 0x8043 & 0x70FF is
    // 0x0043, and with 0x200 that makes 0x243.
    EXPECT_EQ(ArrowCombine(0x8043, 0x70FF, 0x200), 0x243); // bit 15 cleared, a shape keeps the sizes
}
