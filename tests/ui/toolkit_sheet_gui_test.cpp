// The drawing toolkit in a window: a sheet of every picture and vector icon in every state, item bars of each
// kind, fields and widget backgrounds, shown in a window and written to the build folder at 100 % and 200 %; and
// item bars hit-tested and tracked by scripted mouse drags.
#include "core/current_context.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/test_paths.h"
#include "ui/icons.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"
#include "ui/widget_drawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The sections of DrawSheet sit at fixed positions that just fit this size. The lowest parts, the
// second list row (852 + 20 + 18) and the grip lines (852 + 38), both end at exactly 890, so
// anything added below them needs a taller sheet.
constexpr float kSheetWidth = 1000;
constexpr float kSheetHeight = 890;
// The order is the order of the rows in the icon grids: row s of a grid is drawn with kStates[s].
constexpr uint32_t kStates[] = {0, kDrawActive, kDrawPressed, kDrawPressed | kDrawActive};
// The position in this list matters as well as the id. The first kToolbarIcons entries also go
// into the toolbars, and ToolbarRow picks its pressed, disabled and pop-up examples by index. All
// 27 entries at a pitch of 36 end at 8 + 26 * 36 + 32 = 976, inside the sheet.
constexpr int32_t kPictureIds[] = {514, 516, 518, 525, 528, 533, 534, 538, 539, 540, 541, 544, 545, 548,
                                   549, 554, 562, 563, 591, 592, 593, 594, 595, 596, 128, 803, 871};

struct BarDeleter {
    // Lets a unique_ptr own a bar, so that it goes back through ItemBarDispose at the end of its
    // scope. A temporary such as ToolbarRow(row) in DrawSheet lives until the whole DrawBar call
    // has returned.
    void operator()(ItemBar* bar) const { ItemBarDispose(bar); }
};
using BarPtr = std::unique_ptr<ItemBar, BarDeleter>;

// Takes no context because ItemBarDrawText takes none; it may be called only while the
// CurrentContextScope of DrawSheet is in force.
void Caption(float x, float y, const char* text) {
    ItemBarDrawText(x, y, 300, 14, ShortStringFrom(text), 10, 0, 0, kDrawActive);
}

// A bar over its background, drawn by the owners' loop.
void DrawBar(GfxContext* ctx, const ItemBar* bar, bool active) {
    // The background has to come first, since it covers the whole frame of the bar and would hide
    // items drawn before it.
    WidgetDrawBarBackground(ctx, ItemBarGetFrame(bar), active ? kDrawActive : 0);
    ItemBarDrawItems(bar, active, nullptr);
}

using GlyphFn = int32_t (*)(GfxContext*, const FloatRect&, uint32_t);
struct NamedGlyph {
    GlyphFn draw;
};
// The index in this table is the column on the sheet. Another entry needs the count asserted in
// DrawSheet raised and room before kGlyphExtrasLeft.
constexpr GlyphFn kGlyphs[] = {
    IconDrawPlus,
    IconDrawMinus,
    IconDrawChevronUp,
    IconDrawChevronDown,
    IconDrawGear,
    IconDrawFirst,
    IconDrawPrevious,
    IconDrawReturn,
    IconDrawNext,
    IconDrawLast,
    IconDrawPage,
    IconDrawTwoPages,
    IconDrawPageSmall,
    IconDrawGrid,
    IconDrawMagnet,
    IconDrawConnection,
    IconDrawBolt,
    IconDrawOffCross,
    IconDrawCornerPopupMark,
    DrawCrossMark,
    DrawPadlockOpen,
    DrawCheckMark,
    DrawSearchGlass,
    DrawRemoveMark,
    DrawSubmenuTriangle,
};

// The toolbar icons flowed into two bars of buttons, as many to a row as fit within the margins.
constexpr int kToolbarRows = 2;
// Both the number of entries read from the front of kPictureIds and the capacity of each row's
// bar, so it must not exceed the length of that list.
constexpr int kToolbarIcons = 24;
constexpr float kMargin = 8;

// Runs the same flow over all the icons for either row and keeps just the buttons that fall into
// the requested one. The two calls therefore agree on where the line breaks without sharing any
// state. The caller owns the returned bar.
BarPtr ToolbarRow(int row) {
    BarPtr bar(ItemBarCreate(nullptr, 0, row * 56.0f, kSheetWidth, 56, kToolbarIcons));
    int current = 0;
    float x = kMargin;
    for (int i = 0; i < kToolbarIcons; ++i) {
        // A throwaway bar measures the button: appended at x = 0, the returned right edge is its
        // width. The width is needed before it is known whether the button still fits in this row.
        BarPtr probe(ItemBarCreate(nullptr, 0, 0, kSheetWidth, 56, 1));
        float w = ItemBarAppendIconButton(probe.get(), 0, 4, kPictureIds[i], 0, 0);
        // The first button of a row is never wrapped, however wide it is; otherwise a button wider
        // than the sheet would use up the rows without being placed. With the margin of 8 a row
        // ends at 992.
        if (x > kMargin && x + w > kSheetWidth - kMargin) {
            if (++current == kToolbarRows) break; // the rest show in the grid of picture icons only
            x = kMargin;
        }
        // Buttons of the other row still move x on by their width and the gap of 4, just as a real
        // append does below, so the break comes at the same icon in both calls.
        if (current != row) {
            x += w + 4;
            continue;
        }
        // The special states go by the index in the whole flow, not by the place in the row, so
        // each of the three appears once over both toolbars.
        uint32_t flags = kItemVisible | kItemEnabled;
        if (i == 2) flags |= kItemPressed;
        if (i == 4) flags &= ~kItemEnabled;
        if (i == 6) flags |= kItemPopup;
        x = ItemBarAppendIconButton(bar.get(), x, 4, kPictureIds[i], 0, flags) + 4;
    }
    return bar;
}

// Vector glyphs in columns; beside them the triangles, padlock and badge, then the info and format icons.
constexpr float kGlyphPitch = 24;
// The 25 glyph columns end at 8 + 25 * 24 = 608. Starting at column 26, which is 632, leaves one
// column free before the triangles and the padlock.
constexpr float kGlyphExtrasLeft = kMargin + 26 * kGlyphPitch;
// The extras reach 632 + 52 + 24 = 708, so the info icons can start at 742. Thirteen of them at a
// pitch of 19 end at 989, and the limit is 992.
constexpr float kInfoIconsLeft = kGlyphExtrasLeft + 110;
constexpr float kInfoIconPitch = 19;
static_assert(kInfoIconsLeft + 13 * kInfoIconPitch <= kSheetWidth - kMargin, "the info icons fit the sheet");

void DrawSheet(GfxContext* ctx) {
    // Many calls below, among them CGDrawTaskImage, IconDrawById and the item bar functions, are
    // given no context. They depend on this scope, which has to last until the end of the
    // function.
    CurrentContextScope scope(ctx);
    // The whole sheet is painted white first, so that the translucent edges of the icons blend
    // with a known colour and the sampled pixels do not depend on what the bitmap held before.
    GfxSetGrayFillColor(ctx, 1, 1);
    GfxFillRect(ctx, GfxRect{0, 0, kSheetWidth, kSheetHeight});

    // Toolbars of icon buttons: active window (one pressed, one disabled, one with a pop-up), inactive window.
    for (int row = 0; row < kToolbarRows; ++row)
        DrawBar(ctx, ToolbarRow(row).get(), row == 0);

    // Every picture icon in every state: inactive, active, pressed, pressed and active.
    float y = 120;
    // The grid starts 16 below its caption. Four rows at a pitch of 36 end at 136 + 108 + 32 =
    // 276, just above the next section at 280.
    Caption(8, y, "Picture icons: inactive, active, pressed, pressed active");
    for (size_t i = 0; i < std::size(kPictureIds); ++i)
        for (int s = 0; s < 4; ++s)
            CGDrawTaskImage(FloatRect{8 + i * 36.0f, y + 16 + s * 36.0f, 32, 32}, kPictureIds[i], kStates[s]);

    // Vector icons and glyphs, one column per icon, one row per state.
    y = 280;
    Caption(8, y, "Vector icons and glyphs by state");
    // Guards the layout: with more columns the glyphs would run towards the extras at 632, so the
    // count and kGlyphExtrasLeft have to be changed together.
    static_assert(std::size(kGlyphs) == 25);
    for (size_t i = 0; i < std::size(kGlyphs); ++i)
        for (int s = 0; s < 4; ++s)
            kGlyphs[i](ctx, FloatRect{kMargin + i * kGlyphPitch, y + 16 + s * 26.0f, 24, 24}, kStates[s]);
    // The extras use the same row pitch of 26 as the glyphs, so a row shows one state all the way
    // across. The locked padlock takes no state and looks the same in each row.
    for (int s = 0; s < 4; ++s) {
        float gx = kGlyphExtrasLeft;
        DrawPopupTriangle(ctx, gx + 12, y + 26 + s * 26.0f, 4, kStates[s]);
        DrawRightTriangle(ctx, gx + 36, y + 28 + s * 26.0f, 4, kStates[s]);
        DrawPadlockLocked(ctx, FloatRect{gx + 52, y + 16 + s * 26.0f, 24, 24});
    }
    // Info and format icons.
    for (int32_t id = 181; id <= 193; ++id)
        for (int s = 0; s < 4; ++s)
            IconDrawById(FloatRect{kInfoIconsLeft + (id - 181) * kInfoIconPitch, y + 16 + s * 26.0f + 3, 17, 17}, id,
                         kStates[s]);

    // Tool column buttons in a row: inactive, active, current, pressed, disabled.
    y = 400;
    Caption(8, y, "Tool buttons: inactive, active, current, pressed, disabled; variants");
    // These 19 buttons at a pitch of 34 end at 8 + 18 * 34 + 33 = 653, which leaves the space from
    // 700 on for the variants.
    const int32_t tools[] = {160, 161, 162, 163, 164, 165, 166, 167, 168, 169,
                             170, 171, 172, 173, 174, 175, 176, 178, 179};
    // The second and the last entry are the same on purpose of the layout: the disabled row is
    // drawn as active, and what sets it apart is the missing kItemEnabled flag in the item below.
    const uint32_t toolStates[] = {0, kDrawActive, kDrawActive | kDrawCurrent, kDrawPressed, kDrawActive};
    for (int s = 0; s < 5; ++s)
        for (size_t i = 0; i < std::size(tools); ++i) {
            int32_t value = (tools[i] == 164) ? 3 : 0;
            uint32_t flags = kItemVisible | kItemKindTool | (s == 4 ? 0 : kItemEnabled);
            if (tools[i] == 163 || tools[i] == 165 || tools[i] == 172) flags |= kItemPopup;
            // The item is built on the stack and belongs to no bar. ItemBarDrawToolButton gets its
            // position and size as arguments, so no bar has to be created or laid out for these
            // buttons.
            ItemBarItem item{flags, tools[i], value, 0, 0, 0, 33, 27};
            ItemBarDrawToolButton(&item, 8 + i * 34.0f, y + 16 + s * 28.0f, 33, 27, toolStates[s]);
        }
    // The same tools with other values, set in three columns and two rows. Entry 4, for example,
    // is {172, 1} and goes to column 1, row 1, which is x = 734.
    const struct { int32_t id, value; } variants[] = {{163, 1}, {165, 1}, {165, 2}, {166, 1}, {172, 1}, {172, 2}};
    for (size_t i = 0; i < std::size(variants); ++i) {
        ItemBarItem item{
            kItemVisible | kItemEnabled | kItemKindTool, variants[i].id, variants[i].value, 0, 0, 0, 33, 27};
        ItemBarDrawToolButton(&item, 700 + (i % 3) * 34.0f, y + 16 + (i / 3) * 28.0f, 33, 27, kDrawActive);
    }

    // A navigation bar: segmented icon cells, a pop-up cell, toggle icons, mark buttons and a close box.
    y = 560;
    // Each append below returns the right edge of the new item, which becomes the starting point
    // of the next one. An added 8 makes a gap between groups, and -1 lets neighbours share a
    // border line.
    Caption(8, y, "Bars: icon cells, pop-up cells, toggles, marks, close box; tabs; column headers; find bar");
    {
        // Twenty items are appended to this bar, which has room for 24. Item numbers start at 1
        // and follow the order of the appends, so inserting one shifts the numbers 2, 3 and 9 used
        // below.
        BarPtr bar(ItemBarCreate(nullptr, 0, y + 16, kSheetWidth, 30, 24));
        float x = 8;
        // The value gives the place in the segmented group: 1 for the first cell, 3 for the last
        // and 2 for those between, so only the group's ends are drawn as ends.
        for (int32_t id = 134; id <= 138; ++id)
            x = ItemBarAppendCell(bar.get(), x, 4, 28, 22, id,
                                  id == 134   ? 1
                                  : id == 138 ? 3
                                              : 2,
                                  kItemVisible | kItemKindIconCell | kItemEnabled);
        // Item 3 is the cell with id 136. The test samples its colour in the finished bitmap, so
        // it has to stay the third cell from the left.
        ItemBarGetItem(bar.get(), 3)->flags |= kItemPressed;
        x = ItemBarAppendCell(bar.get(), x + 8, 4, 40, 22, 139, 0,
                              kItemVisible | kItemKindIconCell | kItemPopup | kItemEnabled);
        x = ItemBarAppendCell(bar.get(), x + 8, 4, 28, 22, 140, 0, kItemVisible | kItemKindIconCell | kItemEnabled);
        x = ItemBarAppendCell(bar.get(), x + 8, 4, 40, 22, 141, 0, kItemVisible | kItemKindIconCell | kItemEnabled);
        x = ItemBarAppendCustomCell(bar.get(), x + 8, 4, 110, 200, 0, kItemVisible);
        x = ItemBarAppendCustomCell(bar.get(), x + 4, 4, 110, 201, 0, kItemVisible | kItemPressed);
        // The odd ids 143 and 145 are on, the even ids 144 and 146 off. The test searches for the
        // red cross of an off toggle, so at least one has to stay off.
        for (int32_t id = 143; id <= 146; ++id)
            x = ItemBarAppendCell(
                bar.get(), x + (id == 143 ? 8 : -1), 3, 28, 24, id, 0,
                (kItemVisible | kItemKindToggle | (id % 2 ? kItemOn : 0) | (id == 146 ? kItemPopup : 0)) |
                    kItemEnabled);
        // The group opens with a gap of 8 before id 130, and the later cells overlap their left
        // neighbour by one point. Id 141 is given 36 instead of 24 points.
        for (int32_t id : {130, 131, 132, 133, 141})
            x = ItemBarAppendCell(bar.get(), x + (id == 130 ? 8 : -1), 4, id == 141 ? 36 : 24, 22, id, 0,
                                  kItemVisible | kItemKindMark | kItemEnabled);
        ItemBarAppendCell(bar.get(), x + 8, 6, 17, 17, 142, 0, 0x412F);
        // The current cell is item 2, next to the pressed item 3, so both looks can be compared
        // side by side.
        ItemBarSetActive(bar.get(), 2);
        DrawBar(ctx, bar.get(), true);
        FloatRect cell;
        // Item 9 is the first custom cell, the one with id 200: five icon cells and three single
        // cells come before it. Its text is drawn after the bar, because drawing the bar later
        // would cover it.
        ItemBarGetItemRect(bar.get(), 9, cell);
        ItemBarGetPopupTextRect(cell);
        ItemBarDrawText(cell.x, cell.y, cell.w, cell.h, ShortStringFrom("Helvetica 12"), 4, 0, 1, kDrawActive);
    }
    // Tabs, the second current.
    {
        // Tabs and column headers share a strip: this bar takes x = 0 to 500 and the header bar
        // starts at 500. Neither goes through DrawBar, so they show without a bar background.
        BarPtr bar(ItemBarCreate(nullptr, 0, y + 53, 500, 22, 7));
        float x = 8;
        for (int32_t id = 1; id <= 5; ++id)
            x = ItemBarAppendTab(bar.get(), x, 0, id, 0, kItemVisible);
        ItemBarSetActive(bar.get(), 2);
        ItemBarDrawItems(bar.get(), true, nullptr);
    }
    // Column headers laid out in a row: sorted column, pressed column, padlock and cross icon cells.
    {
        BarPtr bar(ItemBarCreate(nullptr, 500, y + 55, 480, 17, 8));
        // List cells are appended with a width but no position. The five columns take 110 + 4 * 80
        // = 430 and the two icon cells 48 more, 478 of the bar's 480.
        for (int32_t col = 1; col <= 5; ++col)
            ItemBarAppendListCell(bar.get(), col == 1 ? 110 : 80, (5 << 8) | col, 0,
                                  kItemVisible | kItemEnabled | kItemResizable);
        ItemBarAppendListCell(bar.get(), 24, 0x80, 149, kItemVisible | kItemEnabled);
        ItemBarAppendListCell(bar.get(), 24, 0x81, 147, kItemVisible | kItemEnabled);
        // This gives the appended cells their positions, so it has to run after the last append
        // and before the drawing.
        ItemBarLayout(bar.get());
        ItemBarSetActive(bar.get(), 1);
        ItemBarGetItem(bar.get(), 3)->flags |= kItemPressed;
        ItemBarDrawItems(bar.get(), true, nullptr);
    }
    // The find-and-replace bar with the find field focused, in an active and an inactive window.
    for (int row = 0; row < 2; ++row) {
        BarPtr bar(ItemBarCreateFindBar(nullptr, FloatRect{0, y + 84 + row * 27.0f, kSheetWidth, 26}));
        // Only the bar of the active window gets a current item. Both bars come from the same
        // call, so the two rows differ just in focus and window state.
        if (row == 0) ItemBarSetActive(bar.get(), 1);
        DrawBar(ctx, bar.get(), row == 0);
        FloatRect field;
        // The sample text goes into item 4 after the bar is drawn, so that it lies on top, and is
        // inset by 4 at the sides and 1 above and below to stay clear of the frame.
        ItemBarGetItemRect(bar.get(), 4, field);
        ItemBarDrawText(field.x + 4, field.y + 1, field.w - 8, field.h - 2, ShortStringFrom("K1"), 4, 0, 1,
                        row == 0 ? kDrawActive : 0);
    }

    // Text buttons by segment position and state, edit and search frames, and the widget backgrounds.
    y = 720;
    Caption(8, y, "Buttons, fields and backgrounds");
    const uint32_t buttonStates[] = {0, kDrawActive, kDrawPressed};
    // Each button is moved left by one point per position, so neighbours share a border: with a
    // width of 42 they start at 8, 49, 90 and 131.
    for (int s = 0; s < 3; ++s)
        for (int position = 0; position < 4; ++position)
            WidgetDrawTextButton(
                ctx, FloatRect{8 + position * 42.0f + (position ? -1.0f * position : 0), y + 18 + s * 22.0f, 42, 18},
                position, buttonStates[s]);
    const uint32_t fieldStates[] = {0, kDrawActive, kDrawActive | kDrawCurrent};
    for (int s = 0; s < 3; ++s) {
        WidgetDrawEditFrame(ctx, FloatRect{200, y + 20 + s * 24.0f, 120, 17}, fieldStates[s]);
        WidgetDrawSearchFrame(ctx, FloatRect{340, y + 20 + s * 24.0f, 120, 17}, fieldStates[s]);
        // The glass is drawn over the finished search frame, two points to its right, since the
        // frame would otherwise cover it.
        DrawSearchGlass(ctx, FloatRect{342, y + 20 + s * 24.0f, 120, 17}, fieldStates[s]);
    }
    WidgetDrawBox(ctx, FloatRect{480, y + 18, 90, 60}, kDrawActive);
    WidgetDrawPanel(ctx, 590, y + 18, 90, 60);
    WidgetDrawHeaderCell(ctx, 700, y + 18, 90, 20);
    // WidgetSetDeskColor changes the fill colour of the context. The saved state keeps that change
    // from reaching the drawing that follows.
    GfxSaveGState(ctx);
    WidgetSetDeskColor(ctx);
    GfxFillRect(ctx, GfxRect{810, y + 18, 80, 60});
    GfxRestoreGState(ctx);
    WidgetDrawFocusRing(ctx, 910, y + 30, 70, 30, 4);
    for (int s = 0; s < 3; ++s)
        WidgetDrawCloseBox(ctx, FloatRect{480 + s * 22.0f, y + 90, 17, 17}, buttonStates[s]);

    // Menu-item images (cap samples, arrows, tool variants) and list-row backgrounds.
    y = 852;
    Caption(8, y - 14, "Menu images and list rows");
    // Draws one menu image with its top left corner at (x, y). The image functions get a rectangle
    // at the origin, so the context is moved instead, and black is set for both fill and stroke.
    // Without the restore the moves would add up from image to image. It captures y by reference
    // and must be used while y is still 852.
    auto image = [&](float x, auto draw) {
        GfxSaveGState(ctx);
        GfxTranslateCTM(ctx, x, y);
        GfxSetGrayFillColor(ctx, 0, 1);
        GfxSetGrayStrokeColor(ctx, 0, 1);
        draw(FloatRect{0, 0, 32, 23});
        GfxRestoreGState(ctx);
    };
    for (int32_t cap = 1; cap <= 3; ++cap)
        image(8 + (cap - 1) * 40.0f, [&](FloatRect r) { DrawCapSample(ctx, r, cap); });
    image(128, [&](FloatRect r) { DrawArrowsInward(ctx, r); });
    image(168, [&](FloatRect r) { DrawArrowsOutward(ctx, r); });
    const struct {
        void (*draw)(GfxContext*, const FloatRect&, int32_t);
        int32_t value;
    } toolImages[] = {{ToolImagePoint, 0}, {ToolImagePoint, 1}, {ToolImageLine, 0},  {ToolImageLine, 1},
                      {ToolImageLine, 2},  {ToolImageCurve, 0}, {ToolImageCurve, 1}, {ToolImageArc, 0},
                      {ToolImageArc, 1},   {ToolImageArc, 2}};
    // Ten images at a pitch of 36 end at 220 + 9 * 36 + 32 = 576, before the list rows at 600.
    for (size_t i = 0; i < std::size(toolImages); ++i)
        image(220 + i * 36.0f, [&](FloatRect r) { toolImages[i].draw(ctx, r, toolImages[i].value); });
    ListRowFillSelection(ctx, FloatRect{600, y, 120, 18}, kDrawActive);
    ListRowFillSelection(ctx, FloatRect{600, y + 20, 120, 18}, 0);
    ListRowFillDragged(ctx, FloatRect{730, y, 120, 18});
    DrawCountPill(ctx, FloatRect{730, y + 21, 30, 16});
    DrawGripLines(ctx, FloatRect{860, y, 120, 38});
}

// The sheet drawn into a bitmap at a scale; written to the build folder.
GfxContext* SheetBitmap(double scale) {
    // The bitmap grows with the scale while DrawSheet goes on working in sheet units, because the
    // context is scaled to match: at 2 it has 2000 by 1780 pixels. The caller owns the context and
    // must release it.
    GfxContext* ctx = GfxViewBitmapContextCreate(int(kSheetWidth * scale), int(kSheetHeight * scale));
    GfxScaleCTM(ctx, scale, scale);
    DrawSheet(ctx);
    // Finishes pending drawing, since the caller reads single pixels and makes an image from the
    // bitmap next.
    GfxContextFlush(ctx);
    return ctx;
}

void WriteSheet(GfxContext* ctx, const std::string& name) {
    // The image is a separate object from the context and is released here; the context stays with
    // the caller. A failed ASSERT leaves only this helper, and the calling test goes on to its own
    // checks.
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name));
    GfxImageRelease(image);
}

} // namespace

TEST(ToolkitSheet, EveryIconAndBarIsDrawnAtOneAndTwoTimesScale) {
    // Language and system version are fixed before anything is drawn, so the picture and the
    // sampled colours do not follow the settings of the machine.
    Override<uint16_t> english(UILanguages[0], kLanguageEnglish);
    Override<uint32_t> version(SystemVersion, 101500);
    GfxContext* one = SheetBitmap(1);
    GfxContext* two = SheetBitmap(2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    WriteSheet(one, "ui-toolkit-sheet.png");
    WriteSheet(two, "ui-toolkit-sheet@2x.png");

    // Pressed and active icon cells of the navigation bar: the pressed one is blue, the current one light blue.
    GfxRGBA8 pressedCell = GfxBitmapContextGetPixel(one, 8 + 2 * 28 + 4, 576 + 4 + 5);
    // The pixel is (68, 585). The third cell starts at 8 + 2 * 28 = 64 and is entered by 4; the
    // bar starts at 560 + 16 = 576, the cell 4 lower, and 5 more lead past its border. A grey cell
    // has nearly equal red and blue and would fail.
    EXPECT_GT(pressedCell.b, pressedCell.r + 40) << "pressed cell";
    // The same place at 200 % shows the same colour.
    GfxRGBA8 pressedCell2 = GfxBitmapContextGetPixel(two, 2 * (8 + 2 * 28 + 4), 2 * (576 + 4 + 5));
    // A small tolerance is needed because a pixel at double scale covers only a quarter of the
    // area, so shading within the cell can give a slightly different value.
    EXPECT_NEAR(pressedCell2.b, pressedCell.b, 12);
    EXPECT_NEAR(pressedCell2.r, pressedCell.r, 12);
    // A toggle that is off is crossed out in red.
    bool red = false;
    // Row 591 is the middle of the toggles, which start 3 below the bar's top at 576 and are 24
    // high. The whole width is searched, so the check does not depend on where the toggles end up.
    for (int x = 0; x < int(kSheetWidth) && !red; ++x) {
        GfxRGBA8 p = GfxBitmapContextGetPixel(one, x, 576 + 15);
        red = p.r > 200 && p.g < 90 && p.b < 90;
    }
    EXPECT_TRUE(red);
    GfxContextRelease(one);
    GfxContextRelease(two);
}

TEST(ToolkitSheet, ToolbarRowsFitBetweenTheMargins) {
    Override<uint16_t> english(UILanguages[0], kLanguageEnglish);
    // The bars start at x = 0 and span the sheet, so the item rectangles can be compared with the
    // margins directly.
    for (int row = 0; row < kToolbarRows; ++row) {
        BarPtr bar = ToolbarRow(row);
        for (int32_t i = 1; i <= ItemBarCount(bar.get()); ++i) {
            FloatRect r;
            ItemBarGetItemRect(bar.get(), i, r);
            EXPECT_GE(r.x, kMargin) << "row " << row << " item " << i;
            EXPECT_LE(r.x + r.w, kSheetWidth - kMargin) << "row " << row << " item " << i << " runs off the sheet";
        }
        // Without a minimum count an empty row would pass, since the loop above would have nothing
        // to check.
        EXPECT_GE(ItemBarCount(bar.get()), 8) << "row " << row << " is filled";
    }
}

namespace {

// A window whose content view draws the sheet, for tracking and for a look at the toolkit on screen.
struct SheetWindow : ::testing::Test {
    Win* window = nullptr;
    // Counts the calls of the draw handler; a test waits on it to learn that the window has been
    // painted.
    int draws = 0;
    void SetUp() override {
        window = WinCreate(WinOptions{GfxRect{40, 40, kSheetWidth, kSheetHeight}, "toolkit"});
        ViewHandlers handlers;
        // The handler keeps a pointer to the fixture. That holds because TearDown disposes of the
        // window before the fixture itself is destroyed.
        handlers.draw = [this](GfxContext* ctx, const GfxRect&) {
            ++draws;
            DrawSheet(ctx);
        };
        ViewCreate(WinGetContentView(window), GfxRect{0, 0, kSheetWidth, kSheetHeight}, handlers);
    }
    void TearDown() override {
        // Drops steps a failed test may have left unplayed, which would otherwise be taken as
        // mouse input by the next tracking loop.
        WinScriptTracking({});
        WinDispose(window);
    }
};

WinTrackStep Drag(double x, double y) {
    return WinTrackStep{WinTrackMouseDragged, GfxPoint{x, y}, 0};
}
WinTrackStep Release(double x, double y) {
    return WinTrackStep{WinTrackMouseUp, GfxPoint{x, y}, 0};
}

} // namespace

TEST_F(SheetWindow, TheWindowShowsTheSheet) {
    WinShow(window);
    // Events have to be processed for the window to paint, so the wait runs the event loop and
    // ends as soon as the handler has been called, or fails at the time limit.
    ASSERT_TRUE(WinRunUntil([&] { return draws > 0; }, 5));
}

TEST_F(SheetWindow, PressedItemsTrackTheMouseUntilReleased) {
    // The bar lies at (10, 20) in the window, and the scripted points are in window coordinates,
    // so an item at 100 in the bar is hit from 110 on. The bar is disposed at the end of the test
    // body, before TearDown disposes of the window it refers to.
    BarPtr bar(ItemBarCreate(window, 10, 20, 400, 30, 4));
    ItemBarAppendTextButton(bar.get(), 10, 5, 120, 0, kItemVisible); // (20..60+, 24..42)
    ItemBarAppendCell(bar.get(), 100, 4, 28, 22, 134, 1, kItemVisible | kItemKindIconCell | kItemEnabled);
    ItemBarAppendTab(bar.get(), 200, 2, 1, 0, kItemVisible);
    ItemBarAppendEditField(bar.get(), 300, 5, 80, 113, kItemVisible);
    struct Case {
        int32_t item;
        std::vector<WinTrackStep> steps;
        // The id of the tracked item when the mouse is released inside it, otherwise 0.
        int32_t result;
        // The cursor expected afterwards: 10 while the mouse was last seen inside, 0 once a drag
        // has left the item, and -2 if tracking never touched it. Releasing does not change it,
        // which is why a release at 108.5 returns 0 and still leaves 10.
        int32_t cursor;
        const char* what;
    } cases[] = {
        {1, {Release(30, 30)}, 120, 10, "released over the button"},
        {1, {Drag(300, 30), Release(300, 30)}, 0, 0, "dragged away and released outside"},
        {1,
         {Drag(300, 30), Drag(30, 30), Drag(300, 30), Drag(31, 31), Release(31, 31)},
         120,
         10,
         "out and back in, twice"},
        {2, {Release(109.5, 30)}, 134, 10, "an icon cell takes in the border it shares with its left neighbour"},
        {2, {Release(108.5, 30)}, 0, 10, "but not more; the cursor is left as it was"},
        {3, {Release(212, 23.5)}, 0, 10, "outside the tab's leaning side"},
        {3, {Release(230, 38)}, 1, 10, "inside the tab"},
        {9, {Release(30, 30)}, 0, -2, "an index out of range tracks nothing"},
    };
    for (const Case& c : cases) {
        WinScriptTracking(c.steps);
        // A value that tracking does not set, so an untouched cursor can be told from one that was
        // set to 0 or 10.
        CurrentCursorId = -2;
        // The press has to begin inside the item under test, so the cell and the tab get starting
        // points of their own.
        FloatPoint start{30, 30};
        if (c.item == 2) start = {115, 30};
        if (c.item == 3) start = {230, 35};
        EXPECT_EQ(ItemBarTrack(bar.get(), start, c.item), c.result) << c.what;
        // Normal tracking plays the script to its end. With item 9 of a bar of four it returns at
        // once, and the single step is still there.
        EXPECT_EQ(WinScriptedTrackingLeft(), c.item == 9 ? c.steps.size() : 0u) << c.what;
        EXPECT_EQ(CurrentCursorId, c.cursor) << c.what << ": the pointing hand while pressed";
        // The mask covers the upper half of the flags, where the pressed state is kept. All items
        // are checked, not only the tracked one.
        for (int32_t i = 1; i <= ItemBarCount(bar.get()); ++i)
            EXPECT_EQ(ItemBarTestItemFlags(bar.get(), i, 0xFFFF0000), 0u) << c.what << ": never left pressed";
        // The out-of-range case leaves its step unplayed, so the script is emptied before the next
        // round.
        WinScriptTracking({});
    }

    // Pressing and flashing keep the low half of the flags.
    FloatRect frame;
    ItemBarItem* pressed = ItemBarPressItem(bar.get(), 1, frame);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->flags & 0xFFFF0000, kItemPressed);
    // The frame is in window coordinates: 10 for the bar plus 10 for the item.
    EXPECT_EQ(frame.x, 20.0f);
    ItemBarReleaseItem(bar.get(), pressed, frame);
    // The full value is compared, so a release that cleared or added any other flag would be
    // noticed as well.
    EXPECT_EQ(pressed->flags, 0x412Cu);
    // Flashing with a state sets it and flashing with 0 takes it away again; the item stays
    // pressed between the two calls.
    ItemBarFlashItem(bar.get(), 2, kItemPressed);
    EXPECT_EQ(ItemBarTestItemFlags(bar.get(), 2, kItemPressed), kItemPressed);
    ItemBarFlashItem(bar.get(), 2, 0);
    EXPECT_EQ(ItemBarTestItemFlags(bar.get(), 2, 0xFFFF0000), 0u);
    // Item numbers start at 1, so 0 names no item and gives null.
    EXPECT_EQ(ItemBarPressItem(bar.get(), 0, frame), nullptr);
}
