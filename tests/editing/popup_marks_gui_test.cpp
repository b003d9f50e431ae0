// Marking the Line, Fill and Text pop-ups before they open: every value of the selection is marked in its submenu
// (a check for one value, the mixed mark on each of several), the swatch grids show the gathered colour, pattern and
// gradient, and the pen takes the gathered values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "editing/attribute_commands.h"
#include "editing/text_attributes.h"
#include "editing_testutil.h"
#include "platform/menu.h"
#include "render/line_styles.h"
#include "support/overrides.h"
#include "ui/popup_menus.h"
#include "ui/swatch_grid.h"

namespace {

// Puts attributes on drawn objects or on the window, fills a fresh Line, Fill or Text menu, runs
// the matching update on it and compares the result with expected (item, state) pairs. Values run
// from the stored style items, or from the window record when nothing is selected, into menu
// marks, swatch grids and the global pen. The fill has to come before the update, which marks
// items that are already there. MenuHolder owns a menu for the length of a scope and can't be
// copied, so the menu is released once.
struct MenuHolder {
    explicit MenuHolder(Menu* m) : menu(m) {}
    ~MenuHolder() { MenuRelease(menu); }
    MenuHolder(const MenuHolder&) = delete;
    MenuHolder& operator=(const MenuHolder&) = delete;
    Menu* menu;
};

// The marked items of a menu as (item, state) pairs.
std::vector<std::pair<int, int>> Marks(Menu* menu) {
    // A null menu gives an empty list. Items count from 1 and state 0 is dropped, so in the
    // expected lists 1 stands for a check and -1 for the mixed mark.
    std::vector<std::pair<int, int>> out;
    for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
        if (int state = MenuItemGetState(MenuGetItem(menu, i)); state != 0) out.emplace_back(i, state);
    return out;
}

using MarkList = std::vector<std::pair<int, int>>;

// The window gets line and text attributes of its own, which count when no object is selected. The
// colour table is non-zero here; one test sets it to 0 to get the other form of the colour title.
struct PopupMarks : EditFixture {
    GraphicWindowRecord window{};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Override<int32_t> colorTable{prf.PrfColorTable, 1001};
    void SetUp() override {
        EditFixture::SetUp();
        window.head.kindWord = kWindowSchematic;
        window.graphic = g;
        window.lineSize = 1;
        window.textSize = 12;
        window.textLine = 256;
    }
    Menu* LinePopup(MenuHolder& h) {
        LinePopupFill(h.menu, 32, &window);
        LinePopupUpdate(h.menu, &window);
        return h.menu;
    }
    static Menu* Sub(Menu* menu, int item) { return MenuGetItemSubmenu(menu, item); }
    // The status bits are set by hand, so the count is written by hand too, from the length of the
    // list. An index given twice would make selCount larger than the number of selected objects.
    void SelectList(const std::vector<int32_t>& entries) {
        GraphicDeselectAll(g);
        for (int32_t i : entries)
            Entry(i)->status |= kStatusSelected;
        g->selCount = int32_t(entries.size());
        GraphicUpdateSelection(g);
    }
    // Writes straight into the stored line style: kind at byte 4, width at 8, colour at 12. A
    // failed ASSERT leaves this helper before the first write, but the calling test goes on.
    void SetLineStyle(int32_t i, uint16_t kind, float width, uint32_t color) {
        uint8_t* style = ItemOf(i, kItemLineStyle);
        ASSERT_NE(style, nullptr);
        ItemSetU16(style, 4, kind);
        ItemSetF32(style, 8, width);
        ItemSetU32(style, 12, color);
    }
    // A fill has no width, so its colour sits at byte 8, right after the kind word at 4.
    void SetFill(int32_t i, uint16_t kind, uint32_t color) {
        uint8_t* fill = ItemOf(i, kItemFillStyle);
        ASSERT_NE(fill, nullptr);
        ItemSetU16(fill, 4, kind);
        ItemSetU32(fill, 8, color);
    }
};

} // namespace

TEST_F(PopupMarks, LineWidthsOfTheSelectionAreCheckedWhenOneAndDashedWhenSeveral) {
    struct Case {
        const char* what;
        std::vector<float> widths;
        MarkList expected; // Line Width items: 0.25mm is item 5, 0.7mm item 8, 1.0mm item 9
        float pen;         // the pen keeps the first width met
    };
    // For widths 3, 1, 4 the marks come in item order (5, 8, 9), while the pen is expected to hold
    // 3, the first width in object order. Repeating a width, as in 1, 3, 1, adds no further mark.
    const Case cases[] = {
        {"one width", {1, 1}, {{5, 1}}, 1},
        {"two widths", {1, 3}, {{5, -1}, {8, -1}}, 1},
        {"back to the first width", {1, 3, 1}, {{5, -1}, {8, -1}}, 1},
        {"three widths", {3, 1, 4}, {{5, -1}, {8, -1}, {9, -1}}, 3},
        {"a width of no item marks Other", {2.5f}, {{13, 1}}, 2.5f},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> made;
        for (float w : c.widths) {
            // A new rectangle takes its width from the pen, so the pen is left at the last width
            // of the case. In the case 1, 3 it holds 3 here and has to be back at 1 after the
            // update.
            Pen.lineWidth = w;
            made.push_back(Rect(float(made.size()) * 20, 0, 10, 10));
        }
        // Rectangles of earlier cases are still on the page; selecting just the new ones keeps
        // their widths out of the marks.
        SelectList(made);
        MenuHolder line(MenuCreate("Line"));
        LinePopup(line);
        EXPECT_EQ(Marks(Sub(line.menu, 2)), c.expected) << c.what;
        EXPECT_FLOAT_EQ(Pen.lineWidth, c.pen) << c.what;
    }
}

TEST_F(PopupMarks, LineKindsCapsAndArrowsAreMarkedInTheirSubmenus) {
    int32_t wire = Line(0, 0, 100, 0);
    SetLineStyle(wire, 33, 1, WireColorRGB(3)); // a red wire
    Pen.beginArrow = 0x143;                     // second shape, length 4, width 3
    // The line takes its arrow from the pen, so beginArrow has to be set first. The new object is
    // the last in the index, which is why Count() gives its number.
    ObjNewLine(g, 0, 50, 100, 50, kFlagArrows);
    int32_t arrow = Count();
    ASSERT_NE(ItemOf(arrow, kItemLineArrow), nullptr);

    SelectOnly({wire});
    MenuHolder one(MenuCreate("Line"));
    LinePopup(one);
    EXPECT_EQ(Marks(Sub(one.menu, 1)), (MarkList{{17, 1}})) << "kind 32 + red (3) is the \"rd\" item";
    EXPECT_EQ(Marks(Sub(one.menu, 5)), (MarkList{{1, 1}})) << "no arrow item: \"None\"";

    SelectOnly({arrow});
    MenuHolder two(MenuCreate("Line"));
    LinePopup(two);
    // In 0x143 the shape digit 1 marks item 3, because "None" holds item 1; length 4 marks item 14
    // and width 3 marks item 18.
    EXPECT_EQ(Marks(Sub(two.menu, 5)), (MarkList{{3, 1}, {14, 1}, {18, 1}})) << "shape, length and width items";
    EXPECT_EQ(Marks(Sub(two.menu, 6)), (MarkList{{1, 1}}));
    EXPECT_EQ(Pen.beginArrow, 0x143);

    Select({wire, arrow});
    MenuHolder both(MenuCreate("Line"));
    LinePopup(both);
    EXPECT_EQ(Marks(Sub(both.menu, 1)), (MarkList{{1, -1}, {17, -1}})) << "solid and red wire";
    // The wire adds "None" and the arrowed line adds its shape, length and width. Length and width
    // come from one object alone, yet they get the mixed mark as well.
    EXPECT_EQ(Marks(Sub(both.menu, 5)), (MarkList{{1, -1}, {3, -1}, {14, -1}, {18, -1}}));
}

TEST_F(PopupMarks, WithoutSelectionTheWindowAttributesAreMarkedAndTheColourTitleSaysItAsks) {
    window.lineSize = 4;
    window.lineCaps = 2;
    // The colour word carries the transparency in its top byte, so the colour is looked up as 0
    // while the shade grid shows step 4.
    window.lineColor = 0x33000000; // black, transparency step 4
    MenuHolder line(MenuCreate("Line"));
    LinePopup(line);
    EXPECT_EQ(Marks(Sub(line.menu, 2)), (MarkList{{9, 1}}));
    EXPECT_EQ(Marks(Sub(line.menu, 4)), (MarkList{{3, 1}}));
    SwatchGrid* shades = SwatchGridOfItem(Sub(line.menu, 3), 3);
    ASSERT_NE(shades, nullptr);
    EXPECT_EQ(shades->current, 4u);
    SwatchGrid* colors = SwatchGridOfItem(Sub(line.menu, 3), 1);
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->current, uint64_t(PaletteFindColor(0, colors->paletteId)));
    std::string title = MenuItemGetTitle(MenuGetItem(line.menu, 3));
    EXPECT_EQ(title.find("…"), std::string::npos) << "a palette is in use";

    // The inverted view shows black as white, and so marks the white swatch.
    window.option |= kModeInverted;
    MenuHolder inverted(MenuCreate("Line"));
    LinePopup(inverted);
    // The grid belongs to its menu, so it is fetched again from the new one; the pointer from the
    // first menu would still show the old state.
    colors = SwatchGridOfItem(Sub(inverted.menu, 3), 1);
    ASSERT_NE(colors, nullptr);
    EXPECT_NE(colors->current, 0u);
    EXPECT_EQ(colors->current, uint64_t(PaletteFindColor(0xFFFFFF, colors->paletteId)));

    Override<int32_t> panel{prf.PrfColorTable, 0};
    MenuHolder asking(MenuCreate("Line"));
    LinePopup(asking);
    title = MenuItemGetTitle(MenuGetItem(asking.menu, 3));
    // The ellipsis takes three bytes in UTF-8, so the last three bytes are compared. The title
    // must be at least that long, or substr throws.
    EXPECT_EQ(title.substr(title.size() - 3), "…");

    LinePopupUpdate(nullptr, &window); // nothing without a menu
}

TEST_F(PopupMarks, FillKindsMarkTheFillItemsHatchesPatternsAndGradients) {
    // SetFill patches an existing fill item, so the rectangles are made while the pen has a fill
    // kind set.
    Pen.fillKind = 1;
    int32_t hatch = Rect(0, 0, 10, 10);
    SetFill(hatch, 0x1003, 0);
    int32_t pattern = Rect(20, 0, 10, 10);
    SetFill(pattern, 5, 0);
    int32_t gradient = Rect(40, 0, 10, 10);
    SetFill(gradient, uint16_t(0x2000 | (2 << 4) | (1 << 1)), 0x8F00F00F); // column 2, row 1

    struct Case {
        const char* what;
        std::vector<int32_t> selected;
        MarkList fillItems;
        MarkList hatchItems;
        uint64_t patternCells;
        MarkList gradientItems;
        uint64_t linearCells;
    };
    // Hatch 0x1003 marks hatch item 3, and pattern 5 sets bit 4, one below its number. Column 2,
    // row 1 of the linear gradients is cell 1 * 9 + 2 = 11. With a hatch and a pattern selected
    // the fill items are mixed, but the one hatch still gets a plain check in its submenu.
    const Case cases[] = {
        {"one hatch", {hatch}, {{3, 1}}, {{3, 1}}, 0, {}, 0},
        {"hatch and pattern", {hatch, pattern}, {{2, -1}, {3, -1}}, {{3, 1}}, 1u << 4, {}, 0},
        {"a linear gradient", {gradient}, {{5, 1}}, {}, 0, {{1, 1}}, uint64_t(1) << (1 * 9 + 2)},
    };
    for (const Case& c : cases) {
        SelectList(c.selected);
        MenuHolder fill(MenuCreate("Fill"));
        FillPopupFill(fill.menu, 48);
        FillPopupUpdate(fill.menu, &window);
        EXPECT_EQ(Marks(fill.menu), c.fillItems) << c.what;
        EXPECT_EQ(Marks(Sub(fill.menu, 3)), c.hatchItems) << c.what;
        // The grid's current value is a set of bits here, one for a cell. The mask below needs a
        // cell count under 64, since a shift by 64 is undefined.
        SwatchGrid* patterns = SwatchGridOfItem(Sub(fill.menu, 2), 1);
        ASSERT_NE(patterns, nullptr);
        // The hatch and gradient marks above the pattern cells are handed along; the grid leaves them out.
        EXPECT_EQ(patterns->current & ((uint64_t(1) << patterns->cells) - 1), c.patternCells) << c.what;
        Menu* gradients = Sub(fill.menu, 5);
        MarkList gradientItems;
        // Marks beyond the first two gradient items are left out of the comparison.
        for (auto mark : Marks(gradients))
            if (mark.first <= 2) gradientItems.push_back(mark);
        EXPECT_EQ(gradientItems, c.gradientItems) << c.what;
        SwatchGrid* linear = SwatchGridOfItem(Sub(gradients, 1), 1);
        ASSERT_NE(linear, nullptr);
        EXPECT_EQ(linear->current, c.linearCells) << c.what;
    }
    // The last case selected the gradient, so its kind word 0x2022 is what the pen must hold now.
    EXPECT_EQ(Pen.fillKind, 0x2000 | (2 << 4) | (1 << 1)) << "the pen takes the gathered fill";
}

TEST_F(PopupMarks, TextFacesAndSizesOfTheSelectionAreMarked) {
    Pen.textSize = 12;
    Pen.lineSpacing = 256;
    int32_t plain = Text(0, 0, 100, "plain");
    int32_t bold = Text(0, 50, 100, "bold");
    // The face is the word at byte 6 of the text style and the size is the float at byte 8. The
    // plain text keeps the size 12 it took from the pen.
    ItemSetU16(ItemOf(bold, kItemTextStyle), 6, 1);
    ItemSetF32(ItemOf(bold, kItemTextStyle), 8, 18);

    SelectOnly({bold});
    MenuHolder one(MenuCreate("Text"));
    TextPopupFill(one.menu, 64);
    TextPopupUpdate(one.menu, &window);
    EXPECT_EQ(Marks(Sub(one.menu, 2)), (MarkList{{2, 1}}));
    EXPECT_EQ(Marks(Sub(one.menu, 3)), (MarkList{{5, 1}})) << "18 (3.5mm)";
    EXPECT_EQ(Marks(Sub(one.menu, 6)), (MarkList{{1, 1}})) << "single spacing";
    EXPECT_EQ(Pen.face, 1);

    Select({plain, bold});
    MenuHolder both(MenuCreate("Text"));
    TextPopupFill(both.menu, 64);
    TextPopupUpdate(both.menu, &window);
    EXPECT_EQ(Marks(Sub(both.menu, 2)), (MarkList{{1, -1}, {2, -1}})) << "Plain and Bold";
    EXPECT_EQ(Marks(Sub(both.menu, 3)), (MarkList{{3, -1}, {5, -1}}));
    EXPECT_EQ(Marks(Sub(both.menu, 5)), (MarkList{{1, 1}})) << "both left";
    // The plain text adds no face bit and the bold one adds 1, so the union is 1.
    EXPECT_EQ(TextFaceUnion, 1);
}
