// The drawing toolkit: a full item bar of 40 items drawn by the per-kind drawers into a view bitmap, side by side
// with raw cairo painting the same number of gradient cells and labels; and 2,500, 5,000 and 10,000 text runs
// measured by font number, new ones at each pass and the same ones again, side by side with one pango layout
// measuring the same runs in a font made once.
#include <cstdio>
#include <string>
#include <vector>

#include <pango/pangocairo.h>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/current_context.h"
#include "core/text_measure.h"
#include "platform/gfx.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"
#include "ui/widget_drawing.h"

namespace {

constexpr int kItems = 40;
constexpr int kRuns = 10000;
constexpr int kWidth = 1600, kHeight = 40;

ItemBar* MakeBar() {
    ItemBar* bar = ItemBarCreate(nullptr, 0, 0, kWidth, kHeight, kItems);
    float x = 4;
    for (int i = 0; i < kItems; ++i) {
        switch (i % 5) {
        case 0:
            x = ItemBarAppendTextButton(bar, x, 10, 120 + i % 3, 0, kItemVisible) + 2;
            break;
        case 1:
            x = ItemBarAppendCell(bar, x, 8, 28, 22, 134 + i % 5, 2, kItemVisible | kItemKindIconCell | kItemEnabled);
            break;
        case 2:
            x = ItemBarAppendCell(bar, x, 6, 28, 27, 160 + i % 17, 0, kItemVisible | kItemKindTool | kItemEnabled) + 2;
            break;
        case 3:
            x = ItemBarAppendCell(bar, x, 6, 28, 24, 143 + i % 4, 0, kItemVisible | kItemKindToggle | kItemEnabled) + 2;
            break;
        default:
            x = ItemBarAppendCell(bar, x, 10, 36, 17, (2 << 8) | (i % 6 + 1), 0,
                                  kItemVisible | kItemEnabled | kItemKindSegment);
            break;
        }
    }
    return bar;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 9);

    // A full item bar.
    ItemBar* bar = MakeBar();
    GfxContext* ctx = GfxViewBitmapContextCreate(kWidth, kHeight);
    GfxRect all{0, 0, double(kWidth), double(kHeight)};
    auto ours = [&] {
        GfxClearRect(ctx, all);
        CurrentContextScope scope(ctx);
        WidgetDrawBarBackground(ctx, ItemBarGetFrame(bar), kDrawActive);
        ItemBarDrawItems(bar, true, nullptr);
        GfxContextFlush(ctx);
    };
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = BenchMakePangoContext();
    PangoLayout* label = pango_layout_new(context);
    PangoFontDescription* small = pango_font_description_from_string("DejaVu Sans 11px");
    pango_layout_set_font_description(label, small);
    auto baseline = [&] {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        for (int i = 0; i < kItems; ++i) {
            ItemBarItem* item = ItemBarGetItem(bar, i + 1);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, item->y, 0, item->y + item->h);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(g, 0.5, 0.95, 0.95, 0.95);
            cairo_pattern_add_color_stop_rgb(g, 0.5, 0.92, 0.92, 0.92);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.95, 0.95);
            cairo_rectangle(cr, item->x + 0.5, item->y + 0.5, item->w - 1, item->h - 1);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
            cairo_stroke(cr);
            pango_layout_set_text(label, "Label", -1);
            cairo_move_to(cr, item->x + 4, item->y + 2);
            cairo_set_source_rgb(cr, 0, 0, 0);
            pango_cairo_show_layout(cr, label);
        }
        cairo_surface_flush(surface);
    };
    std::printf("Item bar: %d items (text buttons, icon cells, tools, toggles, headers) into a %d x %d bitmap\n",
                kItems, kWidth, kHeight);
    BenchCompare("item bar, 40 items", runs, ours, baseline);

    // Text runs measured by font number, at three counts: the ratio stays flat when measuring grows linearly.
    double sink = 0;
    PangoFontDescription* helvetica = pango_font_description_from_string("Nimbus Sans 12px");
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, helvetica);
    // Texts measured for the first time, as a page read or imported measures its texts: a set of its own for every
    // pass (the warm-up and the runs) and every count, taken in turn by both sides. Then the same texts measured again
    // pass after pass, as the texts of a page are at each layout of it.
    auto makeSets = [&](int count) {
        std::vector<std::vector<std::string>> sets(size_t(runs) + 1);
        for (size_t k = 0; k < sets.size(); ++k)
            for (int i = 0; i < count; ++i)
                sets[k].push_back("-K" + std::to_string(i) + "." + std::to_string(k) + " Motor " +
                                  std::to_string(i * 7 % 1000) + "/" + std::to_string(count));
        return sets;
    };
    auto rawMeasure = [&](const std::vector<std::string>& texts) {
        for (const std::string& t : texts) {
            pango_layout_set_text(layout, t.data(), int(t.size()));
            int w = 0, h = 0;
            pango_layout_get_size(layout, &w, &h);
            sink += w / double(PANGO_SCALE);
        }
    };
    for (bool again : {false, true}) {
        std::printf("Measuring text runs in Helvetica 12 by font number, %s\n",
                    again ? "the same texts again at each pass" : "new texts at each pass");
        for (int count : {kRuns / 4, kRuns / 2, kRuns}) {
            std::vector<std::vector<std::string>> sets = makeSets(count);
            size_t oursPass = 0, rawPass = 0;
            auto measure = [&] {
                for (const std::string& t : sets[again ? 0 : oursPass++ % sets.size()])
                    sink += TextMeasureWidth(t, 12, 21, 0);
            };
            auto raw = [&] { rawMeasure(sets[again ? 0 : rawPass++ % sets.size()]); };
            std::string name = "measure " + std::to_string(count) + (again ? " again" : " new");
            BenchCompare(name.c_str(), runs, measure, raw, "one layout");
        }
    }
    std::printf("(checksum %.0f)\n", sink);

    g_object_unref(layout);
    g_object_unref(label);
    pango_font_description_free(helvetica);
    pango_font_description_free(small);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    GfxContextRelease(ctx);
    ItemBarDispose(bar);
    return 0;
}
