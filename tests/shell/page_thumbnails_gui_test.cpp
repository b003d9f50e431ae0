// The page thumbnail column: frame sizes by paper, scroll steps and range, bringing the shown page into view, where
// clicks count, the cached picture of a changed page, stored previews that show no page, and screenshots of the
// column in German and English.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/handle_registry.h"
#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/win.h"
#include "shell/graphic_window_bars.h"
#include "shell/page_thumbnails.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "window_parts_testutil.h"
#include "support/test_paths.h"

namespace {

class PageThumbnails : public WindowPartsTest {
protected:
    FloatRect Area() { return ThumbArea(&record); }
    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST(ThumbnailGeometry, FramesByPaperStepsAndNumberPlaces) {
    struct Frame {
        int16_t format;
        float w, h;
    } frames[] = {
        {0, 74.5f, 105.25f}, {8, 105.25f, 74.5f}, {1, 84.2f, 119.2f}, {9, 149.0f, 105.25f}, {7, 84.2f, 119.2f}};
    for (const Frame& f : frames) {
        float w = 0, h = 0;
        ThumbFrameSize(f.format, w, h);
        EXPECT_EQ(w, f.w) << f.format;
        EXPECT_EQ(h, f.h) << f.format;
    }
    // An A3 landscape page is centred in its 160 x 120 cell.
    FloatRect frame = ThumbFrameInCell(FloatRect{0, 240, 160, 120}, 9);
    EXPECT_EQ(frame.x, 6);
    EXPECT_EQ(frame.y, 247);

    struct Step {
        uint32_t pages;
        int32_t step;
    } steps[] = {{300, 18}, {100, 12}, {0, 12}, {1000, 62}};
    for (const Step& s : steps)
        EXPECT_EQ(ThumbLineStep(s.pages), s.step) << s.pages;

    struct Number {
        int32_t number;
        float x;
    } numbers[] = {{5, 80 - 4.8f}, {10, 80 - 9.6f}, {1000, 80 - 19.2f}};
    for (const Number& n : numbers) {
        FloatPoint at = ThumbNumberOrigin(FloatRect{0, 100, 160, 120}, n.number);
        EXPECT_FLOAT_EQ(at.x, n.x) << n.number;
        EXPECT_EQ(at.y, 168) << n.number;
    }
}

TEST_F(PageThumbnails, ScrollRangeStepsAndTheShownPageInView) {
    EXPECT_EQ(ThumbUpdateScroll(&record, Area().h), 0) << "no page shown";
    for (int16_t n = 1; n <= 300; ++n)
        AddPage(n);
    ShowNewPage(301);
    float visible = Area().h;
    int32_t maximum = ThumbUpdateScroll(&record, visible);
    EXPECT_EQ(maximum, int32_t(60 + 301 * 120) - int32_t(visible));

    EXPECT_EQ(ThumbWheel(&record, 50, Area().y + 10, -1, 1), 1);
    EXPECT_EQ(record.thumbScrollValue, 18) << "one wheel unit is one line step of 300 / 16";
    ThumbScrollAction(&record, ScrollPartStepForward);
    EXPECT_EQ(record.thumbScrollValue, 36);
    EXPECT_EQ(ThumbWheel(&record, 500, Area().y + 10, -1, 1), 0) << "outside the column";

    // Locating the shown last page brings its cell into view in half steps.
    ThumbLocateCurrent(&record);
    float cellTop = Area().y - float(record.thumbScrollValue) + 300 * 120;
    EXPECT_GE(cellTop, Area().y);
    EXPECT_LE(cellTop, Area().y + Area().h - 120 - 16);
    EXPECT_EQ(record.thumbCurrent.y, float(std::rint(cellTop + (120 - 105.25f) / 2)));
    EXPECT_EQ(int32_t(record.thumbScrollValue) % 60, 36 % 60) << "moved by whole half steps";
}

// A click counts only inside the shown column's picture area; which page it shows, the page navigation tests see in
// the program's window.
TEST_F(PageThumbnails, ClicksCountInsideTheShownColumnOnly) {
    AddPage(2);
    ShowNewPage(5);
    AddPage(9);
    EXPECT_EQ(ThumbClick(&record, 40, Area().y + 130), 1) << "the shown page's cell";
    EXPECT_EQ(ThumbClick(&record, 40, Area().y + 370), 1) << "below the last page";
    EXPECT_EQ(ThumbClick(&record, 300, Area().y + 10), 0) << "outside the column";
    record.head.partFlags &= ~kWindowPartThumbs;
    EXPECT_EQ(ThumbClick(&record, 40, Area().y + 10), 0) << "a hidden column";
}

TEST_F(PageThumbnails, AChangedPageIsDrawnFromItsDrawingAndCachedUntilItChanges) {
    uint32_t index = ShowNewPage(1);
    ObjNewRect(Graphic(), 100, 100, 400, 300, 0);
    PgeSetFlags(index, kPageModified);
    GfxContext* ctx = DrawParts();
    uint32_t cached = PgeGetPreview(index);
    EXPECT_NE(HandleGet(cached), nullptr) << "the rendered picture is kept";
    GfxContextRelease(ctx);
    ThumbInvalidatePage(win);
    EXPECT_EQ(PgeGetPreview(index), 0u) << "a change drops it";
    ctx = DrawParts();
    EXPECT_NE(PgeGetPreview(index), 0u) << "and the next drawing renders it again";
    GfxContextRelease(ctx);
}

// Blue pixels inside a rectangle of a drawn bitmap.
int BlueIn(GfxContext* ctx, const FloatRect& r) {
    GfxContextFlush(ctx);
    int n = 0;
    for (int y = int(r.y) + 2; y < int(r.y + r.h) - 2; ++y)
        for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            n += p.b > p.r + 80 && p.b > p.g + 80;
        }
    return n;
}

// A page with a large blue rectangle, as the project's page of that number.
GraphicRecord* BluePage(uint32_t index) {
    GraphicRecord* g = GraphicCreatePage(uint16_t(PgeGetNumber(index)), 0);
    g->owner = int32_t(index);
    Pen.lineWidth = 2;
    Pen.fillKind = 1;
    Pen.fillColor = 0x0000FF;
    ObjNewRect(g, 60, 60, 400, 500, 0);
    return g;
}

TEST_F(PageThumbnails, PagesShowTheirStoredPreviewOrTheirChangedDrawing) {
    TempFolder package;
    pro.url = package.Path();
    Override<PenState> pen(Pen, Pen);
    uint32_t first = ShowNewPage(1);
    uint32_t second = AddPage(2);
    uint32_t third = AddPage(3);
    // The first page is changed and drawn from its drawing; the second is saved and not loaded; the third has
    // no file.
    GraphicRecord* shown = Graphic();
    Pen.lineWidth = 2;
    Pen.fillKind = 1;
    Pen.fillColor = 0x0000FF;
    ObjNewRect(shown, 60, 60, 400, 500, 0);
    PgeSetFlags(first, kPageModified);
    PgeSetFileNumber(second, 2);
    GraphicRecord* saved = BluePage(second);
    ASSERT_EQ(DocWritePage(package.Path(), saved, 2), 0);
    GraphicDispose(saved);
    PgeSetFileNumber(third, 3);
    ThumbLocateCurrent(&record);
    struct Language {
        uint16_t code;
        const char* suffix;
    } languages[] = {{kLanguageEnglish, "en"}, {kLanguageGerman, "de"}};
    for (const Language& l : languages) {
        Override<uint16_t> language(UILanguages[0], l.code);
        GfxContext* ctx = DrawParts();
        WriteCrop(ctx, kThumbs, std::string("window-thumbnails-") + l.suffix);
        FloatRect area = ThumbArea(&record);
        struct Case {
            const char* what;
            int k;
            bool blue;
        } cases[] = {{"the changed page from its drawing", 0, true},
                     {"the saved page from its stored preview", 1, true},
                     {"a page without file or drawing: paper only", 2, false}};
        for (const Case& c : cases) {
            FloatRect frame = ThumbFrameInCell(FloatRect{area.x, area.y + 120.0f * float(c.k), area.w, 120}, 0);
            // The rectangle lies in the upper left of its page.
            FloatRect upperLeft{frame.x, frame.y, frame.w / 2, frame.h / 2};
            EXPECT_EQ(BlueIn(ctx, upperLeft) > 300, c.blue) << c.what << " " << l.suffix;
        }
        // The shown page's thumbnail is framed in blue.
        FloatRect f = record.thumbCurrent;
        GfxRGBA8 mark = GfxBitmapContextGetPixel(ctx, int(f.x + f.w / 2), int(f.y - 3));
        EXPECT_GT(mark.b, mark.r + 60) << l.suffix;
        GfxContextRelease(ctx);
    }
    EXPECT_NE(PgeGetPreview(first), 0u) << "the rendered picture is cached";
    EXPECT_EQ(PgeGetPreview(second), 0u) << "a stored preview is not";
}

TEST_F(PageThumbnails, AStoredPreviewWithoutAPageSizeGivesWayToTheLoadedDrawing) {
    // The sample project's page files were saved with a 1 x 1 point preview.
    TempFolder package;
    pro.url = package.Path();
    Override<PenState> pen(Pen, Pen);
    uint32_t first = ShowNewPage(1);
    uint32_t second = AddPage(2);
    uint32_t third = AddPage(3);
    const std::string sample = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf/0001.vrd";
    for (uint32_t index : {second, third}) {
        PgeSetFileNumber(index, int32_t(index == second ? 2 : 3));
        std::filesystem::copy_file(sample, package / (index == second ? "0002.vrd" : "0003.vrd"));
    }
    // The second page is loaded (and unchanged); the third is not.
    PgeSetView(second, BluePage(second));
    ThumbLocateCurrent(&record);
    GfxContext* ctx = DrawParts();
    FloatRect area = ThumbArea(&record);
    auto upperLeft = [&](int k) {
        FloatRect frame = ThumbFrameInCell(FloatRect{area.x, area.y + 120.0f * float(k), area.w, 120}, 0);
        return FloatRect{frame.x, frame.y, frame.w / 2, frame.h / 2};
    };
    EXPECT_GT(BlueIn(ctx, upperLeft(1)), 300) << "the loaded page is drawn from its drawing";
    EXPECT_EQ(BlueIn(ctx, upperLeft(2)), 0) << "a page neither loaded nor previewed shows its paper";
    GfxContextRelease(ctx);
    EXPECT_NE(PgeGetPreview(second), 0u) << "the picture made from the drawing is cached";
    (void)first;
}

// A new project without any page: the column shows its panel and "no page", no paper and no page number.
TEST_F(PageThumbnails, AProjectWithoutPagesShowsNoThumbnail) {
    ASSERT_EQ(PgeCountNumbered(), 0u);
    ThumbLocateCurrent(&record);
    GfxContext* ctx = DrawParts();
    WriteCrop(ctx, kThumbs, "window-thumbnails-no-page");
    GfxContextFlush(ctx);
    FloatRect area = ThumbArea(&record);
    int paper = 0, ink = 0;
    for (int y = int(area.y) + 2; y < int(area.y + 130); ++y)
        for (int x = int(area.x) + 2; x < int(area.x + area.w) - 2; ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            paper += p.r > 250 && p.g > 250 && p.b > 250;
            ink += p.r < 60 && p.g < 60 && p.b < 60;
        }
    EXPECT_EQ(paper, 0) << "no sheet of paper";
    EXPECT_EQ(ink, 0) << "no page number";
    GfxContextRelease(ctx);
    EXPECT_EQ(ThumbClick(&record, 40, area.y + 10), 1) << "a click in the empty column is taken";
}
