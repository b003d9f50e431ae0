// The thumbnail column of a real schematic window follows what the window shows: it scrolls to the page the window
// goes to, and a page's picture drops an import again when Edit > Undo takes it back (screenshots into the build
// folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/handle_registry.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "editing/undo.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/selection.h"
#include "shell/menu_bar.h"
#include "shell/page_thumbnails.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"

namespace {

constexpr uint32_t kDefaultParts = 10211; // toolbar, style, info, tools, rulers, zoom box clicks, thumbnails

class ThumbnailFollow : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        prf.PrfGraOption = kDefaultParts;
        ZoomStepsInit();
    }
    void TearDown() override {
        if (window) GraphicWindowDispose(window);
        for (uint32_t i = 1; i <= PgeCount(); ++i) {
            PgeClearFlags(i, kPageShown | kPageModified);
            PgeDisposeView(i);
        }
        ProjectTest::TearDown();
    }
    void MakeWindow() {
        window = GraphicWindowCreate(40, 40, 1000, 700, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(window, nullptr);
        w = GraphicWindowRecordOf(window);
        ASSERT_NE(w, nullptr);
        WinShow(window);
        ASSERT_TRUE(WinRunUntil([&] { return ViewGetBounds(WinGetContentView(window)).w > 0; }, 5));
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        GraphicWindowRelayout(window);
        ASSERT_TRUE(w->head.partFlags & kWindowPartThumbs);
    }
    // The page of that number gets a drawing and is shown in the window, as going to a page does.
    uint32_t GoTo(int32_t number) {
        uint32_t index = PgeMapGet(uint32_t(number));
        EXPECT_NE(index, 0u);
        if (w->graphic && w->graphic->owner > 0) PgeClearFlags(uint32_t(w->graphic->owner), kPageShown);
        GraphicRecord* g = PgeGetView(index);
        if (!g) {
            g = GraphicCreatePage(uint16_t(number), 0);
            g->owner = int32_t(index);
            GraphicAddDefaultLayer(g);
            PgeSetView(index, g);
        }
        PgeSetFlags(index, kPageShown);
        GraphicWindowSetGraphic(window, g);
        GraphicWindowRefreshPage(window);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        return index;
    }
    // The window drawn into a bitmap, written as a PNG into the build folder. A drawing made while the toolkit
    // still lays the window out comes back blank: it is made again until the column's panel shows.
    GfxContext* Shot(const std::string& name) {
        GfxContext* shot = nullptr;
        WinRunUntil(
            [&] {
                shot = WinRenderToBitmap(window);
                if (!shot) return false;
                GfxContextFlush(shot);
                // The panel's blue-grey: RGB (0.87, 0.89, 0.92).
                GfxRGBA8 panel = GfxBitmapContextGetPixel(shot, 4, 400);
                if (panel.a > 250 && panel.b > panel.r + 4 && panel.r > 200) return true;
                GfxContextRelease(shot);
                shot = nullptr;
                return false;
            },
            5);
        EXPECT_NE(shot, nullptr) << name;
        if (!shot) return nullptr;
        GfxImage* image = GfxBitmapContextCreateImage(shot);
        EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name));
        GfxImageRelease(image);
        return shot;
    }
    // The top of the thumbnail cell of the k-th page (from 1) in the column's current scroll position.
    float CellTop(int32_t k) {
        FloatRect area = ThumbArea(w);
        return area.y - float(w->thumbScrollValue) + 120.0f * float(k - 1);
    }

    Override<PrfRecord> prefs{prf};
    Override<uint16_t> english{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    GraphicWindowRecord* w = nullptr;
};

} // namespace

// Page 61 of 200 shown: its thumbnail is in view and framed; going back to page 3 brings the top of the column back.
TEST_F(ThumbnailFollow, TheColumnScrollsToThePageTheWindowShows) {
    for (int16_t n = 1; n <= 200; ++n)
        AddPage(n);
    MakeWindow();
    GoTo(1);
    EXPECT_EQ(w->thumbScrollValue, 0);
    GoTo(61);
    FloatRect area = ThumbArea(w);
    float top = CellTop(61);
    EXPECT_GE(top, area.y) << "page 61 below the top of the column";
    EXPECT_LE(top + 120, area.y + area.h) << "page 61 above its bottom";
    EXPECT_EQ(w->thumbCurrent.y, float(std::rint(top + (120 - 105.25f) / 2))) << "the frame is on page 61";
    if (w->thumbScroll) {
        EXPECT_EQ(ScrollBarGetValue(w->thumbScroll), w->thumbScrollValue);
    }
    GfxContextRelease(Shot("thumbnails_follow_page_61.png"));

    GoTo(3);
    top = CellTop(3);
    EXPECT_GE(top, area.y);
    EXPECT_LE(top + 120, area.y + area.h);
}

// Objects an import placed show in the page's thumbnail; Undo removes them from the page and from the thumbnail.
TEST_F(ThumbnailFollow, UndoOfAnImportRedrawsThePagesThumbnail) {
    AddPage(1);
    MakeWindow();
    uint32_t index = GoTo(1);
    GraphicRecord* g = w->graphic;
    ASSERT_NE(g, nullptr);
    PgeSetFlags(index, kPageModified);
    GfxContext* before = Shot("thumbnails_undo_before.png");
    ASSERT_NE(before, nullptr);
    FloatRect frame = w->thumbCurrent;
    auto differing = [&](GfxContext* a, GfxContext* b) {
        GfxContextFlush(a);
        GfxContextFlush(b);
        int n = 0;
        for (int y = int(frame.y) + 1; y < int(frame.y + frame.h) - 1; ++y)
            for (int x = int(frame.x) + 1; x < int(frame.x + frame.w) - 1; ++x) {
                GfxRGBA8 p = GfxBitmapContextGetPixel(a, x, y), q = GfxBitmapContextGetPixel(b, x, y);
                n += std::abs(int(p.r) - int(q.r)) + std::abs(int(p.g) - int(q.g)) + std::abs(int(p.b) - int(q.b)) > 60;
            }
        return n;
    };

    Override<PenState> pen(Pen, Pen);
    // Objects placed as an import places them: selected, recorded as the one undo step, the page's picture
    // refreshed.
    Pen.lineWidth = 2;
    Pen.fillKind = 1;
    Pen.fillColor = 0x0000FF;
    ObjNewRect(g, 60, 60, 400, 500, kStatusSelected);
    GraphicUpdateSelection(g);
    UndoRecordSelection(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    GfxContext* imported = Shot("thumbnails_undo_imported.png");
    ASSERT_NE(imported, nullptr);
    EXPECT_GT(differing(before, imported), 100) << "the placed objects show on the thumbnail";

    // Undo from the Edit menu, as the user chooses it.
    Menu* edit = MenuCreate("Edit");
    EditMenuFill(edit);
    ASSERT_TRUE(MenuItemPerform(MenuGetItem(edit, 1)));
    MenuRelease(edit);
    GfxContext* undone = Shot("thumbnails_undo_after.png");
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(differing(before, undone), 0) << "the thumbnail shows the page without the import";
    EXPECT_GT(differing(imported, undone), 100);
    for (GfxContext* c : {before, imported, undone})
        GfxContextRelease(c);
}
