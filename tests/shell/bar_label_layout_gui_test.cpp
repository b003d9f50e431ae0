// The schematic window's bars on the sample project, drawn as the window shows them: an open find-bar field keeps
// within its cell (the ruler below the bar stays as it was), and the find bar's buttons and the toolbar's buttons are
// as wide as the labels they show, in German as in English, with the English layout kept as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/graphic_window.h"
#include "core/ui_languages.h"
#include "core/window_parts.h"
#include "editing/find_replace.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/edit_commands.h"
#include "support/overrides.h"
#include "support/test_paths.h"
#include "support/x_input.h"
#include "texts/text_lookup.h"
#include "ui/icons.h"
#include "ui/item_bar.h"

namespace {

// The window drawn into a bitmap, its pixels kept.
struct Drawn {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Drawn DrawWindow(Win* window) {
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    Drawn d;
    GfxContext* ctx = WinRenderToBitmap(window);
    if (!ctx) return d;
    GfxContextFlush(ctx);
    int stride = 0;
    const uint32_t* words = GfxBitmapContextGetPixels(ctx, &stride);
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    d.width = int(GfxImageGetWidth(image));
    d.height = int(GfxImageGetHeight(image));
    GfxImageRelease(image);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            d.pixels.push_back(words[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF);
    GfxContextRelease(ctx);
    return d;
}

// Whether two drawings are alike outside `skip` (window pixels; an empty rectangle skips nothing).
bool AlikeOutside(const Drawn& a, const Drawn& b, const FloatRect& skip) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool skipped = x >= skip.x && x < skip.x + skip.w && y >= skip.y && y < skip.y + skip.h;
            if (!skipped && a.At(x, y) != b.At(x, y)) return false;
        }
    return true;
}

// The window drawn once it has settled: on a fresh display the window manager may still be placing and sizing it
// while the first drawings are made, so the window is drawn until two drawings in a row are alike outside `skip`
// (a part that may blink, such as an open field with its caret). The last drawing, even when it did not settle.
Drawn DrawSettled(Win* window, const FloatRect& skip = {}) {
    Drawn last = DrawWindow(window);
    xinput::WaitUntil([&] {
        Drawn now = DrawWindow(window);
        bool alike = AlikeOutside(now, last, skip);
        last = std::move(now);
        return alike;
    });
    return last;
}

// The top rows of the window (the toolbar and the bars under it) written as NAME.png into the build folder.
void WriteBarsPNG(Win* window, const std::string& name, int rows) {
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    GfxContext* ctx = WinRenderToBitmap(window);
    ASSERT_NE(ctx, nullptr);
    GfxContextFlush(ctx);
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    float width = float(GfxImageGetWidth(image)), height = float(GfxImageGetHeight(image));
    GfxContext* crop = GfxViewBitmapContextCreate(int(width), rows);
    FloatRect whole{0, 0, width, height};
    GfxSaveGState(crop);
    IconFlipRect(crop, whole);
    GfxDrawImage(crop, GfxRect{whole.x, whole.y, whole.w, whole.h}, image);
    GfxRestoreGState(crop);
    GfxImageRelease(image);
    GfxContextFlush(crop);
    GfxImage* out = GfxBitmapContextCreateImage(crop);
    EXPECT_TRUE(GfxImageWritePNGFile(out, std::string(TestBinaryDir()) + "/" + name + ".png"));
    GfxImageRelease(out);
    GfxContextRelease(crop);
    GfxContextRelease(ctx);
}

// How many pixels of the rectangle differ between two drawings.
int Differing(const Drawn& a, const Drawn& b, int left, int top, int width, int height) {
    int n = 0;
    for (int y = std::max(0, top); y < std::min({a.height, b.height, top + height}); ++y)
        for (int x = std::max(0, left); x < std::min({a.width, b.width, left + width}); ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

// The label width a button needs in the user-interface font it is drawn in.
int LabelWidth(int32_t group, int32_t id) {
    ShortString label;
    GetKindText(label, group, id);
    return TextMeasureUIWidth(label, 4);
}

struct Button {
    int32_t id;
    FloatRect frame;
};

// The buttons of a bar sized by a label of the group, left to right.
std::vector<Button> Buttons(const ItemBar* bar, uint32_t kind, const std::vector<int32_t>& ids) {
    std::vector<Button> out;
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        const ItemBarItem* item = ItemBarGetItem(bar, i);
        if (ItemBarKindOf(item) != kind) continue;
        for (int32_t id : ids)
            if (item->id == id) out.push_back({id, FloatRect{item->x, item->y, item->w, item->h}});
    }
    return out;
}

class BarLabelLayout : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w, nullptr);
        EditMenuCommandOn(ProjectWindow, 16);
        ASSERT_TRUE(w->findBar && (w->head.partFlags & kWindowPartFindBar));
    }
    void TearDown() override {
        if (GraphicWindowRecord* now = ProjectWindow ? GraphicWindowRecordOf(ProjectWindow) : nullptr)
            if (now->barField) GraphicWindowCommitFindField(now);
        ProjectWindowTest::TearDown();
    }

    // Every label fits its button, and no button runs into the next item of its bar.
    void ExpectLabelsFit(const ItemBar* bar, uint32_t kind, int32_t group, const std::vector<int32_t>& ids,
                         int margin) {
        std::vector<Button> buttons = Buttons(bar, kind, ids);
        ASSERT_EQ(buttons.size(), ids.size());
        for (const Button& b : buttons)
            EXPECT_LE(LabelWidth(group, b.id) + margin, int(b.frame.w)) << "label of " << b.id << " fits";
        for (int32_t i = 1; i < ItemBarCount(bar); ++i) {
            const ItemBarItem* item = ItemBarGetItem(bar, i);
            const ItemBarItem* next = ItemBarGetItem(bar, i + 1);
            if (ItemBarKindOf(item) != kind || ItemBarKindOf(next) == kItemKindSpace) continue;
            EXPECT_LE(item->x + item->w, next->x + 1) << "item " << item->id << " runs into " << next->id;
        }
    }

    GraphicWindowRecord* w = nullptr;
};

TEST_F(BarLabelLayout, AnOpenFindBarFieldKeepsWithinItsCell) {
    for (int16_t field : {kFindFieldItem, kReplaceFieldItem}) {
        SCOPED_TRACE(field);
        Drawn closed = DrawSettled(ProjectWindow);
        ASSERT_GT(closed.width, 0);
        // The bar's frame as the settled window lays it out.
        FloatRect bar;
        GraphicWindowFindBarFrame(bar, w);
        ASSERT_EQ(GraphicWindowOpenFindField(w, field), -1);
        FloatRect cell{};
        for (int32_t i = 1; i <= ItemBarCount(w->findBar); ++i)
            if (ItemBarGetItemId(w->findBar, i) == field)
                ItemBarGetItemFrame(w->findBar, ItemBarGetItem(w->findBar, i), cell);
        ASSERT_GT(cell.w, 0);
        int below = int(bar.y + bar.h);
        // From the moment it opens (the toolkit may animate a change of style), the field never reaches the ruler.
        for (int step = 0; step < 10; ++step) {
            Drawn now = DrawWindow(ProjectWindow);
            EXPECT_EQ(Differing(closed, now, int(cell.x), below, int(cell.w), 12), 0) << "drawing " << step;
            WinRunUntil([] { return false; }, 0.025);
        }
        Drawn open = DrawSettled(ProjectWindow, cell);
        // The ruler under the bar, along the field: untouched by the open field.
        EXPECT_EQ(Differing(closed, open, int(cell.x), below, int(cell.w), 12), 0) << "the field reaches the ruler";
        // Above the cell, the info bar's row: untouched too.
        EXPECT_EQ(Differing(closed, open, int(cell.x), int(bar.y) - 8, int(cell.w), 8), 0);
        // The field shows: the cell's own rows changed.
        EXPECT_GT(Differing(closed, open, int(cell.x), int(cell.y), int(cell.w), int(cell.h)), 0);
        GraphicWindowCommitFindField(w);
    }
    ASSERT_EQ(GraphicWindowOpenFindField(w, kReplaceFieldItem), -1);
    Screenshot("find_bar_field_open_en");
    WriteBarsPNG(ProjectWindow, "find_bar_field_open_top_en", 140);
}

TEST_F(BarLabelLayout, TheFindBarAndToolbarButtonsAreAsWideAsTheirShownLabels) {
    const std::vector<int32_t> findButtons{120, 121, 122};
    const std::vector<int32_t> toolButtons{514, 518, 538, 539, 540, 541, 591, 592, 593, 594, 595, 596};
    DrawWindow(ProjectWindow);
    ExpectLabelsFit(w->findBar, kItemKindTextButton, 12, findButtons, 20);
    ExpectLabelsFit(w->toolBar, kItemKindIconButton, 2, toolButtons, 16);
    std::vector<Button> englishFind = Buttons(w->findBar, kItemKindTextButton, findButtons);
    std::vector<Button> englishTools = Buttons(w->toolBar, kItemKindIconButton, toolButtons);
    Screenshot("bars_labels_en");
    WriteBarsPNG(ProjectWindow, "bars_labels_top_en", 140);

    // The window shows German texts from its next drawing on: the buttons follow their labels.
    {
        Override<uint16_t> german(UILanguages[0], kLanguageGerman);
        ViewInvalidate(WinGetContentView(ProjectWindow));
        DrawWindow(ProjectWindow);
        SCOPED_TRACE("German");
        ExpectLabelsFit(w->findBar, kItemKindTextButton, 12, findButtons, 20);
        ExpectLabelsFit(w->toolBar, kItemKindIconButton, 2, toolButtons, 16);
        // The close box stays at the bar's right end.
        const ItemBarItem* last = ItemBarGetItem(w->findBar, ItemBarCount(w->findBar));
        FloatRect bar;
        GraphicWindowFindBarFrame(bar, w);
        EXPECT_LE(last->x + last->w, bar.w + 1);
        ASSERT_EQ(GraphicWindowOpenFindField(w, kReplaceFieldItem), -1);
        Screenshot("bars_labels_de");
        WriteBarsPNG(ProjectWindow, "bars_labels_top_de", 140);
        GraphicWindowCommitFindField(w);
    }
    // Back in English the layout is the one the window began with.
    ViewInvalidate(WinGetContentView(ProjectWindow));
    DrawWindow(ProjectWindow);
    std::vector<Button> againFind = Buttons(w->findBar, kItemKindTextButton, findButtons);
    std::vector<Button> againTools = Buttons(w->toolBar, kItemKindIconButton, toolButtons);
    for (size_t i = 0; i < englishFind.size(); ++i) {
        EXPECT_EQ(againFind[i].frame.x, englishFind[i].frame.x);
        EXPECT_EQ(againFind[i].frame.w, englishFind[i].frame.w);
    }
    for (size_t i = 0; i < englishTools.size(); ++i) {
        EXPECT_EQ(againTools[i].frame.x, englishTools[i].frame.x);
        EXPECT_EQ(againTools[i].frame.w, englishTools[i].frame.w);
    }
}

} // namespace
