// Pop-ups and printed cells of the list windows over the sample project: the parts list's mounting cell offers the
// mounting choices with the current one checked and writes the chosen one into the article type, and every list
// draws its cells for printing inside their rectangles. Pictures of the printed rows go to the build folder.
#include <gtest/gtest.h>

#include <string>

#include "core/current_context.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "fileformats/project_package.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/mounting_popup.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/preferences.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "ui/item_bar.h"

namespace {

// Checks what list cells do on a click and on paper. The mounting tests first compare the two
// mappings between text and menu item, then click a real parts list cell with a scripted pop-up
// and read the article type's field back. The printing test needs no window: it draws texts into a
// bitmap and looks for ink inside and outside their cells. The fixture opens the sample project
// for each test and afterwards closes the lists by window kind, so a test that stops early leaves
// none open.
class ListCellPopups : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        TestProjectClose();
        TestProjectOpen();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
    }
    void TearDown() override {
        for (uint32_t kind = kWindowDeviceList; kind <= kWindowCabinet; ++kind)
            if (Win* w = ListWindowOfKind(kind)) ListCloseWindow(w);
        ProjectTest::TearDown();
    }
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
};

TEST_F(ListCellPopups, EachMountingTextChecksItsItemAndEachItemStoresItsText) {
    struct Case {
        const char* text;
        int32_t item;
    };
    const Case cases[] = {{"", 1},    {"A-FL", 3}, {"A-FC", 4}, {"A-FR", 5}, {"A-A", 6},
                          {"A-B", 7}, {"EXT", 9},  {"XYZ", 1},  {"A-SL", 0}, {"A-SR", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(MountingItemOf(S(c.text)), c.item) << c.text;
        // No way back for these: item 0 means that nothing is checked, and the unknown XYZ falls
        // to item 1, which stores an empty text.
        if (c.item == 0 || std::string(c.text) == "XYZ") continue;
        ShortString stored;
        ASSERT_TRUE(MountingValueOf(c.item, stored)) << c.item;
        EXPECT_EQ(Str(stored), c.text) << "choosing the item stores the text it checks";
    }
    // Numbers without a mounting choice behind them must be refused, so that no text is written
    // for them.
    ShortString none;
    for (int32_t item : {0, 2, 8, 10})
        EXPECT_FALSE(MountingValueOf(item, none)) << item;
}

TEST_F(ListCellPopups, TheMountingButtonWritesTheChoiceIntoTheTypeAndADismissKeepsTheText) {
    Win* window = ListOpenWindow(kWindowPartsList);
    ASSERT_NE(window, nullptr);
    ListWindowRecord* r = ListRecordOf(window);
    ASSERT_GE(r->rowCount, 1);
    uint32_t type = uint32_t(ListHooksOf(kWindowPartsList)->rowRecord(r, 1));
    ASSERT_GE(type, 1u);
    int32_t item = ListColumnItem(r->header, 18);
    ASSERT_GE(item, 1);
    // The button sits at the right end of the cell: 6 points in from its edge and 10 below the top
    // of the row.
    FloatPoint button{ListColumnX(r, item) + ItemBarGetItemWidth(r->header, item) - 6, ListRowY(r, 1) + 10};
    // Reads the field again on each call, so it shows what the last click stored.
    auto mounting = [&] {
        ShortString text;
        TypGetField(text, type, 15);
        return Str(text);
    };
    // Item 4 is A-FC in the table of the test above.
    MenuScriptPopUp({{4}, {}});
    ListClickTable(r, button, 1, 0);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "the button opened the pop-up";
    EXPECT_EQ(mounting(), "A-FC");
    EXPECT_EQ(r->openField, nullptr) << "the button does not open the editor";
    // A-SL has no menu item, so if a dismissed menu wrote a choice, this text would be lost.
    TypSetField(S("A-SL"), type, 15);
    MenuScriptPopUp({{}, {}});
    ListClickTable(r, button, 1, 0);
    EXPECT_EQ(mounting(), "A-SL") << "closing the menu without a choice changes nothing";
    MenuScriptPopUp({{1}, {}});
    ListClickTable(r, button, 1, 0);
    EXPECT_EQ(mounting(), "") << "the rail stores no text";
}

// Ink of a bitmap in a rect: whether any pixel there is not white.
bool Ink(GfxContext* bitmap, int x0, int y0, int x1, int y1) {
    // The right and bottom bounds are left out. A channel below 200 counts as ink, so faint
    // smoothing around the letters does not.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            GfxRGBA8 c = GfxBitmapContextGetPixel(bitmap, x, y);
            if (c.r < 200 || c.g < 200 || c.b < 200) return true;
        }
    return false;
}

TEST_F(ListCellPopups, PrintedTextsStayInsideTheirCells) {
    GfxContext* bitmap = GfxViewBitmapContextCreate(400, 120);
    ASSERT_NE(bitmap, nullptr);
    GfxSetGrayFillColor(bitmap, 1, 1);
    // Ink looks for dark pixels, so the ground has to be white first.
    GfxFillRect(bitmap, {0, 0, 400, 120});
    {
        // ListDrawText is given no context and draws into the current one, which this scope sets
        // to the bitmap.
        CurrentContextScope scope(bitmap);
        PenReset();
        Pen.font = 21;
        Pen.textSize = 10;
        std::string long_text(80, 'W');
        // One line cut at the cell's right edge; a higher rect wraps into lines 12 points apart.
        ListDrawText(10, 10, 100, 16, S(long_text), 0);
        // At 12 points a line, a height of 30 has room for two lines, where the 16 above holds
        // one.
        ListDrawText(10, 40, 100, 30, S("Motor protection switch with auxiliary contact"), 0);
        ListDrawText(200, 10, 100, 16, S("right"), 2);
    }
    EXPECT_TRUE(Ink(bitmap, 10, 10, 110, 26)) << "the first line is drawn";
    EXPECT_FALSE(Ink(bitmap, 111, 0, 199, 120)) << "nothing beyond the cells";
    EXPECT_TRUE(Ink(bitmap, 10, 40, 110, 54)) << "the first wrapped line";
    EXPECT_TRUE(Ink(bitmap, 10, 54, 110, 70)) << "and the second";
    // The short word needs less than 40 of its cell's 100 points, so the first 60 stay white.
    EXPECT_FALSE(Ink(bitmap, 200, 10, 260, 26)) << "right aligned text keeps the left of its cell free";
    EXPECT_TRUE(Ink(bitmap, 260, 10, 300, 26));
    GfxContextRelease(bitmap);
}

} // namespace
