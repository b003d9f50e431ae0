// Named pop-up menus, their swatch grids and item pictures: the builders' entries and submenu tags, the check
// helpers' marks, choices read back through submenus, swatch cells that apply their value to the front drawing
// window when the mouse is released over them (and nothing from the margin or an empty grid), the preselection,
// the pictures' bitmap sizes, and renderings of every grid and picture written to the build folder.
#include "ui/popup_menus.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device_tags.h"
#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/palette.h"
#include "core/preferences_record.h"
#include "core/status.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "editing/attribute_commands.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/list_table.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "ui/menu_build.h"
#include "ui/menu_item_images.h"
#include "ui/swatch_grid.h"
#include "ui/text_field.h"

namespace {

// The folder is made on every call, which does no harm when it exists already, so a picture can be
// written whichever test runs first.
std::string ArtifactPath(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "popups";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// Releases the menu at the end of the scope, also when a failed ASSERT leaves the test early.
// Copying is forbidden because two holders would release the same menu twice.
struct MenuHolder {
    explicit MenuHolder(Menu* m) : menu(m) {}
    ~MenuHolder() { MenuRelease(menu); }
    MenuHolder(const MenuHolder&) = delete;
    MenuHolder& operator=(const MenuHolder&) = delete;
    Menu* menu;
};

std::string Title(Menu* menu, int item) {
    return MenuItemGetTitle(MenuGetItem(menu, item));
}

// Any state other than 0 counts as marked, so an item with the mixed mark -1 is listed too.
// Positions start at 1, as in the menu calls.
std::vector<int> Checked(Menu* menu) {
    std::vector<int> items;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) != 0) items.push_back(i);
    return items;
}

// A shown schematic window with a window record and no page: the target of the swatch choices, which the grids apply
// through the handler that start-up installs.
class FrontSchematic : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous handler is kept and put back in TearDown, so later tests do not inherit
        // this one.
        savedChoose_ = SwatchSetChooseHandler(SwatchApplyChoice);
        WinOptions options;
        options.content = {80, 80, 300, 200};
        window_ = WinCreate(options);
        ASSERT_NE(window_, nullptr);
        record_.head.kindWord = kWindowSchematic;
        record_.head.window = window_;
        // The top byte is the transparency and the rest the colour. Starting with 0x22 over black
        // lets a test see that a colour choice leaves the transparency alone and the reverse.
        record_.lineColor = 0x22000000;
        WindowSetRecord(window_, &record_.head);
        WinShow(window_);
    }
    void TearDown() override {
        // The window points at a record that is a member of the fixture, so the link is cut before
        // the window is disposed of and the record goes away.
        WindowSetRecord(window_, nullptr);
        WinDispose(window_);
        SwatchSetChooseHandler(savedChoose_);
    }
    // The centre of a cell (1-based) of the grid in the menu's item.
    static GfxPoint CellCentre(Menu* menu, int item, int32_t cell) {
        // Cells are counted from 1 in the tests but from 0 in SwatchCellRect, so cell 5 asks for
        // index 4. The centre keeps the point clear of the cell's borders.
        SwatchGrid* grid = SwatchGridOfItem(menu, item);
        FloatRect r = SwatchCellRect(*grid, cell - 1, 0);
        return GfxPoint{r.x + r.w / 2, r.y + r.h / 2};
    }
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    // Which cell holds a colour depends on the palette, so both palette settings are fixed for the
    // test and restored after it.
    Override<int32_t> palette_{CurrentPaletteId, kPaletteStandard};
    Override<int32_t> swatchPalette_{SwatchPaletteId, kPaletteStandard};
    Win* window_ = nullptr;
    GraphicWindowRecord record_{};
    SwatchChooseHandler savedChoose_;
};

class PopupMenus : public ::testing::Test {
protected:
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(PopupMenus, AttributePopupsHoldTheirSubmenusUnderTheAttributeTags) {
    MenuHolder line(MenuCreate("Line"));
    // No window record is given here, so this is the line menu without a drawing behind it. The
    // one style name becomes the last item.
    LinePopupFill(line.menu, 32, nullptr, {ShortStringFrom("Thin red")});
    struct Case {
        const char* what;
        Menu* menu;
        int item;
        int64_t tag;
        const char* title;
    };
    MenuHolder fill(MenuCreate("Fill"));
    FillPopupFill(fill.menu, 48);
    MenuHolder text(MenuCreate("Text"));
    TextPopupFill(text.menu, 64);
    // Each tag is the number given to the builder plus an offset: 32 gives 33 to 38, 48 gives 49
    // to 53 and 64 gives 65 to 70. The offsets do not follow the item order: line colour is item 3
    // with tag 36, line caps item 4 with tag 35. Code that finds a submenu must therefore go by
    // tag, not by position.
    const Case cases[] = {
        {"line type", line.menu, 1, 33, "Line Type"},     {"line width", line.menu, 2, 34, "Line Width"},
        {"line colour", line.menu, 3, 36, "Line Color"},  {"line caps", line.menu, 4, 35, "Line Caps"},
        {"begin arrow", line.menu, 5, 37, "Begin Arrow"}, {"end arrow", line.menu, 6, 38, "End Arrow"},
        {"pattern", fill.menu, 2, 49, "Fill Pattern"},    {"hatch", fill.menu, 3, 50, "Hatch"},
        {"fill colour", fill.menu, 4, 52, "Fill Color"},  {"gradient", fill.menu, 5, 53, "Gradient"},
        {"font", text.menu, 1, 65, "Text Font"},          {"size", text.menu, 3, 67, nullptr},
        {"text colour", text.menu, 4, 68, nullptr},       {"spacing", text.menu, 6, 70, "Line Spacing"},
    };
    for (const Case& c : cases) {
        MenuItem* item = MenuGetItem(c.menu, c.item);
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(MenuItemGetTag(item), c.tag) << c.what;
        EXPECT_NE(MenuItemGetSubmenu(item), nullptr) << c.what;
        // The size and text colour entries have no title in the table; for them only the tag and
        // the submenu are compared.
        if (c.title) {
            EXPECT_EQ(MenuItemGetTitle(item), c.title) << c.what;
        }
    }
    EXPECT_EQ(MenuCountItems(line.menu), 11) << "six submenus, separator, two style commands, separator, one style";
    EXPECT_EQ(Title(line.menu, 11), "Thin red");
    EXPECT_EQ(Title(fill.menu, 1), "Without Filling");
    // The gradient menu has tags of its own that continue the fill numbering: 58 and 59 on its
    // first two items, then 54 and 55 on items 4 and 5.
    Menu* gradient = MenuItemGetSubmenu(MenuGetItem(fill.menu, 5));
    EXPECT_EQ(MenuGetItemTag(gradient, 1), 58);
    EXPECT_EQ(MenuGetItemTag(gradient, 2), 59);
    EXPECT_EQ(MenuGetItemTag(gradient, 4), 54);
    EXPECT_EQ(MenuGetItemTag(gradient, 5), 55);
    EXPECT_EQ(Title(gradient, 6), "Swap colors");
}

TEST_F(PopupMenus, PictureMenusHaveOneImageAnEntryAndTheWireColoursOnlyInSchematics) {
    // The two records differ only in their window kind, so that alone decides whether the wire
    // colours are added: 13 dashes for the symbol editor, and 13 + 1 separator + 17 = 31 items for
    // the schematic.
    GraphicWindowRecord schematic{};
    schematic.head.kindWord = kWindowSchematic;
    GraphicWindowRecord symbol{};
    symbol.head.kindWord = kWindowSymbolEditor;
    struct Case {
        const char* what;
        Menu* menu;
        int count;
        int separatorAt; // 0 none
    } cases[] = {
        {"dashes of a symbol editor", LineDashMenu(&symbol, 33), 13, 0},
        {"dashes and wire colours of a schematic", LineDashMenu(&schematic, 33), 13 + 1 + 17, 14},
        {"hatches and the two spacing pictures", FillHatchMenu(50), 16 + 1 + 2, 17},
        {"caps", LineCapsMenu(35), 3, 0},
        {"arrows", ArrowBegMenu(37), 22, 10},
    };
    // The menus are created while the table is filled; each is handed to a holder in its own pass
    // and released at the end of it.
    for (const Case& c : cases) {
        MenuHolder holder(c.menu);
        ASSERT_EQ(MenuCountItems(c.menu), c.count) << c.what;
        if (c.separatorAt) {
            EXPECT_TRUE(MenuItemIsSeparator(MenuGetItem(c.menu, c.separatorAt))) << c.what;
        }
    }
    // Separators at 10 and 16 divide the 22 items into groups of 9, 5 and 6. The arrow marks
    // checked in the next test rely on these positions.
    MenuHolder arrows(ArrowEndMenu(38));
    EXPECT_EQ(Title(arrows.menu, 1), "None");
    EXPECT_TRUE(MenuItemHasImage(MenuGetItem(arrows.menu, 2)));
    EXPECT_EQ(Title(arrows.menu, 11), "1 short");
    EXPECT_EQ(Title(arrows.menu, 16), "") << "the second separator";
    EXPECT_EQ(Title(arrows.menu, 22), "7 large");
}

TEST_F(PopupMenus, CheckHelpersMarkTheItemOfTheValueOrElseOther) {
    MenuHolder line(MenuCreate("Line"));
    LinePopupFill(line.menu, 32, nullptr);
    MenuHolder text(MenuCreate("Text"));
    TextPopupFill(text.menu, 64);
    // The submenus are reached through their parent menus and get no holder of their own; they are
    // used only while the parents are held.
    Menu* widths = MenuGetItemSubmenu(line.menu, 2);
    Menu* sizes = MenuGetItemSubmenu(text.menu, 3);
    Menu* begin = MenuGetItemSubmenu(line.menu, 5);
    Menu* spacing = MenuGetItemSubmenu(text.menu, 6);
    Menu* faces = MenuGetItemSubmenu(text.menu, 2);
    struct Case {
        const char* what;
        std::function<void()> check;
        Menu* submenu;
        std::vector<int> marked;
    };
    // An arrow code is read by hexadecimal digits. In 0x223 the high 2 marks item 2 + 2 = 4, the
    // middle 2 marks item 10 + 2 = 12 and the low 3 marks item 15 + 3 = 18. In 0x1A3 the middle
    // digit A has no item, so only 3 and 18 are marked. The face value is a set of bits: 3 marks
    // bold and italic together, while 0 marks the plain item.
    const Case cases[] = {
        {"0.25 mm is one unit", [&] { LineSizeMenuCheck(line.menu, 1.0f, 1); }, widths, {5}},
        {"a width without an item", [&] { LineSizeMenuCheck(line.menu, 0.3f, 1); }, widths, {MenuCountItems(widths)}},
        {"hairline", [&] { LineSizeMenuCheck(line.menu, 4096 / 65536.0f, 1); }, widths, {2}},
        {"size 36", [&] { TextSizeMenuCheck(text.menu, 36, 1); }, sizes, {9}},
        {"size 12.5", [&] { TextSizeMenuCheck(text.menu, 12.5f, 1); }, sizes, {15}},
        {"arrow 0x223: shape, length and width", [&] { ArrowMenuCheck(line.menu, 5, 0x223, 1); }, begin, {4, 12, 18}},
        {"no arrow", [&] { ArrowMenuCheck(line.menu, 5, 0x8000, 1); }, begin, {1}},
        {"a length without an item", [&] { ArrowMenuCheck(line.menu, 5, 0x1A3, 1); }, begin, {3, 18}},
        {"double spacing", [&] { TextLineMenuCheck(text.menu, 512, 1); }, spacing, {3}},
        {"other spacing", [&] { TextLineMenuCheck(text.menu, 300, 1); }, spacing, {5}},
        {"bold italic", [&] { TextFaceMenuCheck(text.menu, 3, 1); }, faces, {2, 3}},
        {"plain", [&] { TextFaceMenuCheck(text.menu, 0, 1); }, faces, {1}},
    };
    for (const Case& c : cases) {
        // Several cases share a submenu, so old marks are cleared first and the list compared
        // below holds just what this check has set.
        for (int i = 1; i <= MenuCountItems(c.submenu); ++i)
            MenuItemSetState(MenuGetItem(c.submenu, i), 0);
        c.check();
        EXPECT_EQ(Checked(c.submenu), c.marked) << c.what;
    }
    GraphicWindowRecord schematic{};
    schematic.head.kindWord = kWindowSchematic;
    MenuHolder wires(MenuCreate("Line"));
    LinePopupFill(wires.menu, 32, &schematic);
    // Here 33 is the line type, not a menu tag, and the last argument is the mark to set. Wire 1
    // is 32 + 1 and lies at item 14 + 1 = 15, after the 13 dashes and the separator.
    LineDashMenuCheck(wires.menu, 33, -1);
    EXPECT_EQ(Checked(MenuGetItemSubmenu(wires.menu, 1)), (std::vector<int>{15})) << "wire 1 follows the separator";
    EXPECT_EQ(MenuItemGetState(MenuGetItem(MenuGetItemSubmenu(wires.menu, 1), 15)), -1) << "the mixed mark";
    // A plain dash is one item further down than its value: 4 marks item 5.
    LineDashMenuCheck(wires.menu, 4, 1);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(MenuGetItemSubmenu(wires.menu, 1), 5)), 1);
}

TEST_F(PopupMenus, FontListsSearchOptionsAndShowMarks) {
    // Bit 0x8000 is cleared for the test, so the list does not depend on the option's current
    // value.
    Override<uint32_t> options(prf.PrfAppOption, prf.PrfAppOption & ~0x8000u);
    MenuHolder fonts(TextFontMenu());
    ASSERT_EQ(MenuCountItems(fonts.menu), 6) << "six fonts whatever is installed";
    // Each font item carries its font number as its tag, and looking that number up must lead back
    // to the same position. A number outside the list gives 0, which is not a valid item.
    for (int item = 1; item <= 6; ++item)
        EXPECT_EQ(FontItemForNumber(int32_t(MenuGetItemTag(fonts.menu, item))), item);
    EXPECT_EQ(FontItemForNumber(3), 0);

    MenuHolder two(SearchMenu(72, false));
    EXPECT_EQ(MenuCountItems(two.menu), 2);
    MenuHolder three(SearchMenu(72, true));
    // Bit 0x1 works the other way round: while it is set, case sensitive is unmarked. The first
    // toggle clears it, which marks item 1. The override also undoes both toggles when the test
    // ends.
    Override<uint32_t> search(SearchOptions, 0x10000u | 0x1u);
    SearchMenuUpdate(three.menu, true);
    EXPECT_EQ(Checked(three.menu), (std::vector<int>{3})) << "case sensitive is off while 0x1 is set";
    SearchOptionToggle(1);
    SearchOptionToggle(2);
    SearchMenuUpdate(three.menu, true);
    EXPECT_EQ(Checked(three.menu), (std::vector<int>{1, 2, 3}));

    MenuHolder show(MenuCreate("Show"));
    ShowPopupFill(show.menu, 98);
    EXPECT_EQ(Title(show.menu, 19), "Watermark");
    // A null record means that no drawing is in front; the update must accept it and disable the
    // items.
    ShowMenuUpdate(show.menu, nullptr);
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(show.menu, 1))) << "no drawing: all disabled";
}

TEST_F(PopupMenus, AChoiceIsReadAsTheDeepestSubmenuTagAndThePositionInIt) {
    MenuHolder line(MenuCreate("Line"));
    LinePopupFill(line.menu, 32, nullptr);
    struct Case {
        // The path lists the position at each level from the top menu down: {6, 12} opens the End
        // Arrow submenu and picks its item 12, which is read back as tag 38 and index 12.
        const char* what;
        std::vector<int> path;
        int64_t tag;
        int index;
    } cases[] = {
        {"a width", {2, 5}, 34, 5},
        {"an arrow length", {6, 12}, 38, 12},
        {"a style command in the top menu", {8}, 0, 8},
    };
    for (const Case& c : cases) {
        // The script has to be set before MenuPopUp, which then takes its answer from it instead
        // of waiting for a mouse.
        MenuScriptPopUp({c.path, {}});
        ASSERT_TRUE(MenuPopUp(line.menu, nullptr, GfxPoint{0, 0})) << c.what;
        int index = 0;
        int64_t tag = MenuGetChosen(line.menu, index);
        // A 0 in the table means that the tag is not compared: the style command sits in the top
        // menu itself, so no submenu tag belongs to it.
        if (c.tag != 0) {
            EXPECT_EQ(tag, c.tag) << c.what;
        }
        EXPECT_EQ(index, c.index) << c.what;
    }
    MenuHolder text(MenuCreate("Text"));
    TextPopupFill(text.menu, 64);
    // The path picks the fifth font, yet the index read back is not 5. For the font menu the
    // item's own number is returned, so callers must not treat this index as a position.
    MenuScriptPopUp({{1, 5}, {}});
    ASSERT_TRUE(MenuPopUp(text.menu, nullptr, GfxPoint{0, 0}));
    int index = 0;
    EXPECT_EQ(MenuGetChosen(text.menu, index), 65);
    EXPECT_EQ(index, 4684) << "inside the font menu the index is the font number";
}

TEST_F(FrontSchematic, ReleasingOverACellAppliesItsValueToTheFrontWindow) {
    // The cell of pure red is looked up, not written as a number, so the test does not depend on
    // where the palette places it.
    int32_t red = PaletteFindColor(0xFF0000, kPaletteStandard);
    MenuHolder line(MenuCreate("Line"));
    LinePopupFill(line.menu, 32, &record_);
    Menu* colors = MenuGetItemSubmenu(line.menu, 3);
    // Item 1 of the colour submenu is a single item holding the whole grid. The path therefore
    // only reaches the grid, and the release point decides which cell is chosen.
    MenuScriptPopUp({{3, 1}, CellCentre(colors, 1, red)});
    ASSERT_TRUE(MenuPopUp(line.menu, nullptr, GfxPoint{0, 0}));
    EXPECT_EQ(record_.lineColor, 0x22FF0000u) << "the colour changes, the transparency stays";

    // Item 3 is the shade grid. Cell 1 is level 0, so cell 5 is level 4, which is stored as 4 *
    // 0x11 = 0x44 in the top byte while the red chosen before stays.
    MenuScriptPopUp({{3, 3}, CellCentre(colors, 3, 5)});
    ASSERT_TRUE(MenuPopUp(line.menu, nullptr, GfxPoint{0, 0}));
    EXPECT_EQ(record_.lineColor, 0x44FF0000u) << "shade 5 is transparency level 4";

    MenuHolder fill(MenuCreate("Fill"));
    FillPopupFill(fill.menu, 48);
    // The radial grid lies two submenus deep, at item 5 and then item 2, so the path needs a third
    // step to reach the grid item.
    Menu* radial = MenuGetItemSubmenu(MenuGetItemSubmenu(fill.menu, 5), 2);
    MenuScriptPopUp({{5, 2, 1}, CellCentre(radial, 1, 8)});
    ASSERT_TRUE(MenuPopUp(fill.menu, nullptr, GfxPoint{0, 0}));
    EXPECT_EQ(record_.fillKind, 0x2842);

    // A pattern goes into the same field as a gradient: choosing cell 12 replaces 0x2842 with
    // plain 12.
    Menu* pattern = MenuGetItemSubmenu(fill.menu, 2);
    MenuScriptPopUp({{2, 1}, CellCentre(pattern, 1, 12)});
    ASSERT_TRUE(MenuPopUp(fill.menu, nullptr, GfxPoint{0, 0}));
    EXPECT_EQ(record_.fillKind, 12);

    // The path is the one that set the red above. Only the release point differs, so an unchanged
    // colour shows that the margin is not counted as part of the nearest cell.
    uint32_t before = record_.lineColor;
    MenuScriptPopUp({{3, 1}, GfxPoint{2, 2}});
    MenuPopUp(line.menu, nullptr, GfxPoint{0, 0});
    EXPECT_EQ(record_.lineColor, before) << "the margin chooses nothing";
}

TEST_F(FrontSchematic, TheColourPanelGivesAnEmptyGridThatChoosesNothing) {
    // This override lies on top of the fixture's own and ends first, so the palette returns to the
    // fixture's value and then to the one before the test.
    Override<int32_t> panel(CurrentPaletteId, 0);
    MenuHolder colors(ColorMenu(52));
    SwatchGrid* grid = SwatchGridOfItem(colors.menu, 1);
    // The grid itself must still exist, with 0 cells. Code that handles the mouse has to cope with
    // an empty grid and cannot rely on a missing one.
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cells, 0);
    uint32_t before = record_.fillColor;
    MenuScriptPopUp({{1}, GfxPoint{10, 10}});
    MenuPopUp(colors.menu, nullptr, GfxPoint{0, 0});
    EXPECT_EQ(record_.fillColor, before);
}

TEST_F(FrontSchematic, TheCurrentValueIsFramedUntilTheMouseMovesAndAgainWhenItLeaves) {
    MenuHolder colors(ColorMenu(36));
    // The top byte 0x12 is transparency and plays no part in finding the colour's cell. The shade
    // grid uses only that byte: 0x30 leads to cell 4, which is level 3.
    ColorSwatchPreselect(colors.menu, 0x12FF0000, kPaletteStandard);
    ShadeSwatchPreselect(colors.menu, 0x30000000);
    SwatchGrid* grid = SwatchGridOfItem(colors.menu, 1);
    SwatchGrid* shades = SwatchGridOfItem(colors.menu, 3);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(shades, nullptr);
    int32_t red = PaletteFindColor(0xFF0000, kPaletteStandard);
    EXPECT_EQ(grid->current, uint64_t(red));
    EXPECT_EQ(shades->current, 4u);
    // Drawing has a side effect that matters here: with no cell under the mouse, it sets the
    // hovered cell to the current one. The context is only needed to trigger it and is released at
    // once.
    GfxContext* ctx = MenuItemRenderView(MenuGetItem(colors.menu, 1));
    EXPECT_EQ(grid->hover, red) << "drawing frames the current colour";
    GfxContextRelease(ctx);
    SwatchTrack(*grid, CellCentre(colors.menu, 1, 2));
    EXPECT_EQ(grid->hover, 2);
    // Leaving is followed by another drawing before the check, because it is the drawing that
    // brings the frame back to the current colour.
    SwatchLeave(*grid);
    ctx = MenuItemRenderView(MenuGetItem(colors.menu, 1));
    EXPECT_EQ(grid->hover, red) << "after leaving, the current colour is framed again";
    GfxContextRelease(ctx);

    MenuHolder pattern(PatternMenu(49));
    // For patterns the current value is a set of bits, so several cells can be framed at once:
    // bits 3 and 31 give 0x8 + 0x80000000. The one is widened before the shift because bit 31 does
    // not fit a signed int.
    PatternSwatchPreselect(pattern.menu, (uint64_t(1) << 3) | (uint64_t(1) << 31));
    EXPECT_EQ(SwatchGridOfItem(pattern.menu, 1)->current, 0x80000008u);
}

TEST_F(PopupMenus, PicturesAreDrawnAtTheBackingScale) {
    struct Case {
        const char* what;
        int32_t w, h, id, value;
        double scale;
        int pixelsWide, pixelsHigh;
    } cases[] = {
        {"tool variant at 2x", 32, 23, 163, 0, 2.0, 64, 46},
        {"tool variant at 1x", 32, 23, 163, 0, 1.0, 32, 23},
        {"dash", 160, 18, 33, 3, 1.0, 160, 18},
        {"an unknown menu gives an empty picture", 20, 10, 999, 1, 1.0, 20, 10},
    };
    for (const Case& c : cases) {
        // Width and height are given in points and multiplied by the scale, so 32 by 23 at 2.0
        // becomes 64 by 46 pixels. An unknown menu number still returns an image, so callers get a
        // picture of the right size instead of null.
        GfxImage* image = MenuItemImageCreateAtScale(c.w, c.h, c.id, c.value, c.scale);
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(GfxImageGetWidth(image), c.pixelsWide) << c.what;
        EXPECT_EQ(GfxImageGetHeight(image), c.pixelsHigh) << c.what;
        GfxImageRelease(image);
    }
    // Arrow kinds 2 to 9 are the menu positions of the shapes, and the high digit of the code is
    // the kind less 2: kind 7 gives 5 in 0x532. Kind 10 lies outside, and its high digit is 0.
    EXPECT_EQ(ArrowCodeForKind(10), 0x23);
    EXPECT_EQ(ArrowCodeForKind(7), 0x532);
    // Compares whole pictures byte by byte, which works because all of them are made with the same
    // size and scale.
    auto pixels = [](int32_t kind) {
        GfxImage* image = MenuItemImageCreateAtScale(58, 20, 37, kind, 1.0);
        std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
        GfxImageRelease(image);
        return rgba;
    };
    EXPECT_EQ(pixels(1), pixels(12)) << "kinds outside 2 to 9 draw the same arrowhead";
    // Without this check the equality above would also hold if every arrow picture came out the
    // same or blank.
    EXPECT_NE(pixels(2), pixels(1));
}

TEST_F(FrontSchematic, EveryGridAndPictureIsWrittenToTheBuildFolder) {
    struct Grid {
        const char* name;
        Menu* menu;
        int item;
    };
    // The override also covers the direct change to the other palette further down, since it
    // restores the value it found when the test ends.
    Override<int32_t> ral(CurrentPaletteId, kPaletteStandard);
    std::vector<Grid> grids = {{"pattern", PatternMenu(49), 1},
                               {"colour_standard", ColorMenu(36), 1},
                               {"shades", ColorMenu(36), 3},
                               {"gradient_linear", GradientMenu(58), 1},
                               {"gradient_radial", GradientMenu(59), 1}};
    // The palette is switched only after the first five menus are built, so just the menu added
    // next is built under it.
    CurrentPaletteId = kPaletteRAL;
    grids.push_back({"colour_ral", ColorMenu(52), 1});
    // The preselections come before the rendering, so the written pictures also show the frame
    // around a current cell.
    PatternSwatchPreselect(grids[0].menu, 1u << 9);
    ColorSwatchPreselect(grids[1].menu, 0xFF0000, kPaletteStandard);
    for (const Grid& g : grids) {
        GfxContext* ctx = MenuItemRenderView(MenuGetItem(g.menu, g.item));
        ASSERT_NE(ctx, nullptr) << g.name;
        // The image is taken from the context before the context is released, and the menu goes
        // last, after its grid has been drawn. These menus have no holder, so the loop releases
        // them itself.
        GfxImage* image = GfxBitmapContextCreateImage(ctx);
        EXPECT_TRUE(GfxImageWritePNGFile(image, ArtifactPath(std::string("swatch_") + g.name + ".png"))) << g.name;
        GfxImageRelease(image);
        GfxContextRelease(ctx);
        MenuRelease(g.menu);
    }
    struct Sheet {
        const char* name;
        int32_t w, h, id, first, last;
    } sheets[] = {
        {"dash", 160, 18, 33, 1, 31},    {"caps", 32, 21, 35, 1, 3},   {"arrow_begin", 58, 20, 37, 2, 9},
        {"arrow_end", 58, 20, 38, 2, 9}, {"hatch", 32, 17, 50, 1, 18}, {"tool_line", 32, 23, 165, 0, 5},
    };
    for (const Sheet& s : sheets) {
        int count = s.last - s.first + 1;
        // One row for each picture at double size, with 4 pixels between rows and 4 on either
        // side. For the caps this is 2 * 32 + 8 = 72 wide and 3 * (2 * 21 + 4) = 138 high.
        GfxContext* sheet = GfxBitmapContextCreate(2 * s.w + 8, count * (2 * s.h + 4));
        ASSERT_NE(sheet, nullptr);
        GfxSetFillColor(sheet, GfxColor{1, 1, 1, 1});
        GfxFillRect(sheet, GfxRect{0, 0, 2.0 * s.w + 8, count * (2.0 * s.h + 4)});
        for (int v = s.first; v <= s.last; ++v) {
            // Drawn at scale 2.0 into a rectangle of twice the size, so each picture pixel lands
            // on one sheet pixel without resampling.
            GfxImage* image = MenuItemImageCreateAtScale(s.w, s.h, s.id, v, 2.0);
            ASSERT_NE(image, nullptr) << s.name << " " << v;
            double top = (v - s.first) * (2.0 * s.h + 4);
            // The first value is to appear at the top, so the row offset is turned round. For the
            // caps the first row gets y = 138 - 0 - 42 = 96 and the last 138 - 92 - 42 = 4.
            double y = count * (2.0 * s.h + 4) - top - 2.0 * s.h; // bitmap contexts run y up
            GfxDrawImage(sheet, GfxRect{4, y, 2.0 * s.w, 2.0 * s.h}, image);
            GfxImageRelease(image);
        }
        GfxImage* out = GfxBitmapContextCreateImage(sheet);
        EXPECT_TRUE(GfxImageWritePNGFile(out, ArtifactPath(std::string("pictures_") + s.name + ".png")));
        GfxImageRelease(out);
        GfxContextRelease(sheet);
    }
}

namespace {

// Each test has its own open project to hold the tags it adds, and the project starts without any
// device tags.
class DeviceTagMenus : public PopupMenus {
protected:
    // Returns the index of the new tag, which the tests use both as the current tag and as the
    // expected item tag.
    uint32_t Tag(const char* name, uint32_t kind) {
        KenRecord k{};
        k.kind = kind;
        return KenAdd(k, ShortStringFrom(name));
    }
    OpenTestProject project_;
};

std::vector<std::string> Titles(Menu* menu) {
    std::vector<std::string> titles;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        titles.push_back(MenuItemGetTitle(MenuGetItem(menu, i)));
    return titles;
}

} // namespace

TEST_F(DeviceTagMenus, TagItemsByKindListOnlyThatKindSortedByName) {
    {
        // The returned number is the position to show as chosen, not a count, so it is 1 even when
        // nothing was added.
        MenuHolder empty(MenuCreate("k"));
        EXPECT_EQ(MenuAddKenItemsByKind(empty.menu, 0, 0x700, 0x300), 1) << "no device tags";
        EXPECT_EQ(MenuCountItems(empty.menu), 0);
    }
    // The tags are added out of name order, so a menu that kept the order of entry would fail the
    // comparison.
    uint32_t x10 = Tag("X10", 0x300 | 24);
    Tag("W1", 0x200 | 23);
    uint32_t x2 = Tag("X2", 0x300 | 24);
    Tag("K1", 11);
    uint32_t x1 = Tag("X1", 0x300 | 24);
    Tag("XF", 0x1300 | 24); // a terminal strip of another owner kind still counts: the mask decides

    // An entry is listed when its kind word and the mask give the value. XF has 0x1318, and 0x1318
    // & 0x700 = 0x300, so it counts as a strip; under the mask 0xFFFF it no longer equals 0x318
    // and drops out. Names are sorted character by character, which puts X10 before X2 and makes
    // X2, the current one, item 3.
    struct Case {
        const char* what;
        uint32_t mask, value, current;
        std::vector<std::string> titles;
        int checked;
    } cases[] = {
        {"terminal strips, the current one checked", 0x700, 0x300, x2, {"X1", "X10", "X2", "XF"}, 3},
        {"cables", 0x700, 0x200, x10, {"W1"}, 1},
        {"an exact kind word", 0xFFFF, 0x300 | 24, x10, {"X1", "X10", "X2"}, 2},
        {"a current tag of another kind checks the first", 0x700, 0x300, 9999, {"X1", "X10", "X2", "XF"}, 1},
        {"no tag of the kind", 0x700, 0x500, x1, {}, 1},
    };
    for (const Case& c : cases) {
        MenuHolder m(MenuCreate("k"));
        EXPECT_EQ(MenuAddKenItemsByKind(m.menu, c.current, c.mask, c.value), c.checked) << c.what;
        std::vector<std::string> titles = Titles(m.menu);
        // The sizes must agree before the loop, which uses the same index for both lists.
        ASSERT_EQ(titles.size(), c.titles.size()) << c.what;
        for (size_t i = 0; i < titles.size(); ++i)
            EXPECT_EQ(titles[i], c.titles[i]) << c.what;
        // With no entries the function still answers 1, but there is no item that could carry the
        // mark.
        if (!titles.empty()) {
            EXPECT_EQ(Checked(m.menu), (std::vector<int>{c.checked})) << c.what;
        }
    }
    // X1 was added last of the three numbered strips but is listed first, so its item tag cannot
    // be confused with its position.
    MenuHolder strips(MenuCreate("k"));
    MenuAddKenItemsByKind(strips.menu, 0, 0x700, 0x300);
    EXPECT_EQ(MenuGetItemTag(strips.menu, 1), int64_t(x1)) << "items are tagged with the device tag index";
}
