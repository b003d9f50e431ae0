// The library window's drawing: a group of 255 symbols drawn and scrolled row by row, and stepping through 32
// groups, each step drawing the window anew. Our drawing runs with the preview cache as the window uses it and,
// for comparison, with every cell's file read again at each draw. The yardstick is raw cairo drawing the same
// previews (the shapes of each symbol, its frame and two lines of text) into a bitmap of the same size, run side by
// side. No display is needed: the window's drawing goes into a bitmap.
//   library_window_bench [RUNS]
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/library_window_hooks.h"
#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "library/library_folder.h"
#include "library/library_names.h"
#include "library/library_sectors.h"
#include "library/library_window.h"
#include "library/symbol_file.h"
#include "support/test_library.h"

namespace fs = std::filesystem;

namespace {

// Generates a one-sector library with the library's own functions, then times LibraryDraw on a
// window record against hand-written cairo drawing of the same cells. Generate fills the shared
// libraryState and the files behind it. MakeRecord derives a window's layout from whichever group
// is selected there, so a group must be selected before a record is made. ShapeOf is used both for
// the symbol files and for the cairo cells, which keeps the two sides drawing equal shapes. The
// scroll functions each keep their own row counter, and main clears the preview cache, the library
// state and the folder at the end.
constexpr int kColumns = 4, kRows = 8, kBigGroup = 255, kGroupSymbols = 24;

struct CellShape {
    float width;
    int shape;
};

CellShape ShapeOf(int i) {
    // Width repeats every 8 symbols and shape every 4, so a width always comes with the same
    // shape: shape 2, for instance, only occurs at widths 100 and 80.
    static const float widths[] = {40, 60, 100, 130, 250, 30, 80, 120};
    return CellShape{widths[i % 8], i % 4};
}

void Generate(const std::string& path) {
    fs::create_directories(path);
    // The path must be set first, since the sector is created under what LibraryGetPath returns.
    LibrarySetURL(path);
    if (LibraryCreateSector(LibraryGetPath(), ShortStringFrom("ET")) != 0) std::fprintf(stderr, "no sector\n");
    LibraryStateInit(libraryState);
    // The state starts with an empty sector list, so the sector added next is number 0, the one
    // selected below.
    libraryState.sectors = RecordArrayCreate(1, 0);
    libraryState.sectorCount = 0;
    if (LibraryAddSector(libraryState, ShortStringFrom("ET Elektrotechnik")) != 0) std::fprintf(stderr, "no index\n");
    static_cast<void>(LibrarySelectSector(libraryState, 0));
    for (int g = 0; g < kLibraryGroups; ++g) {
        static_cast<void>(LibrarySelectGroup(libraryState, g));
        int count = g == 0 ? kBigGroup : kGroupSymbols;
        for (int i = 0; i < count; ++i) {
            // Ids are drawn from the selected group's state, and each is added to it before the
            // next is asked for. The group's index is written once, after its last symbol.
            uint32_t id = LibraryNewSymbolId(libraryState);
            SymbolRecord r{};
            CellShape s = ShapeOf(i);
            BuildShapeSymbol(r, id, {"Symbol " + std::to_string(i), "A-" + std::to_string(i), s.width, s.shape});
            if (SymbolSaveRecord(LibrarySymbolPath(libraryState, id), r) != 0) std::fprintf(stderr, "not written\n");
            SymbolRecordRelease(r);
            LibraryAddSymbolId(libraryState, id);
        }
        if (LibraryWriteSymbols(libraryState) != 0) std::fprintf(stderr, "no group index\n");
    }
    libraryOpen = true;
}

LibraryWindowRecord MakeRecord() {
    LibraryWindowRecord r{};
    r.head.kindWord = kWindowLibrary;
    r.columns = kColumns;
    r.rows = kRows;
    // With 4 columns and 8 rows the window is 530 by 1096. The grid begins at y = 54 and measures
    // 515 by 1027, which is the cells at a pitch of 128 plus 3, leaving 15 free at the right and
    // the bottom.
    double width = kColumns * 128 + 18, height = kRows * 128 + 72;
    r.grid = GfxRect{0, 54, width - 15, height - 69};
    r.origin = GfxPoint{0, 54};
    // Rounded up to whole rows: 255 symbols take (255 + 3) / 4 = 64 rows and an extent 64 * 128 +
    // 57 = 8249 high, while 24 symbols take 6 rows and 825.
    int rows = (libraryState.symbolCount + kColumns - 1) / kColumns;
    r.extent = GfxSize{kColumns * 128.0 + 3, rows * 128.0 + 54 + 3};
    return r;
}

// The same cells in raw cairo: white cell, grey frame, the symbol's shapes scaled to fit, code and name.
void CairoCells(cairo_t* cr, int first, int count, double originY) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
        int index = first + cell;
        double x = (cell % kColumns) * 128, y = originY + (cell / kColumns) * 128;
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Cells are 131 wide at a pitch of 128, so neighbours overlap by 3.
        cairo_rectangle(cr, x, y, 131, 131);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
        cairo_set_line_width(cr, 1);
        // The half pixel offset lets a line of width 1 cover exactly one pixel column or row
        // instead of blurring over two.
        cairo_rectangle(cr, x + 3.5, y + 3.5, 124, 124);
        cairo_stroke(cr);
        // Cells past the last symbol still get their white ground and frame, but no content.
        if (index >= count) continue;
        CellShape s = ShapeOf(index);
        double w = s.width, h = s.shape == 2 ? w / 4 : w * 0.75;
        // Only widths above 120 are shrunk, by a factor cut down to tenths: 250 gives trunc(4.8) *
        // 0.1 = 0.4 and is drawn 100 wide, 130 gives 0.9 and 117. A width of exactly 120 keeps its
        // size.
        double f = w > 120 ? std::trunc(1200 / w) * 0.1 : 1.0;
        cairo_save(cr);
        cairo_translate(cr, x + 64 - w * f / 2, y + 64 - h * f / 2);
        cairo_scale(cr, f, f);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, w, h);
        // The unit circle becomes an ellipse through the scaling. The scaling is undone before the
        // stroke, because cairo shapes the pen by the matrix in force at that time and would
        // otherwise draw the outline unevenly thick.
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_scale(cr, w * 0.3, h * 0.3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, h);
        cairo_stroke(cr);
        cairo_restore(cr);
        std::string code = "ETA" + std::to_string(100 + index);
        cairo_move_to(cr, x + 40, y + 15);
        cairo_show_text(cr, code.c_str());
        std::string name = "Symbol " + std::to_string(index);
        cairo_move_to(cr, x + 30, y + 120);
        cairo_show_text(cr, name.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 7);
    std::string folder = (fs::temp_directory_path() / ("orvanta-libwin-bench-" + std::to_string(getpid()))).string();
    Generate(folder + "/Bench.vrl");
    LibraryTranslateNameInstall(LibraryTranslateWithBundle);
    // Generate leaves the last group selected, so the big one has to be chosen again before the
    // record for the scroll test is made.
    static_cast<void>(LibrarySelectGroup(libraryState, 0));
    std::printf("group of %d symbols, %d columns x %d rows shown, %d groups\n", libraryState.symbolCount, kColumns,
                kRows, kLibraryGroups);

    // The same formulas as in MakeRecord; if one changes, the bitmap and the window layout no
    // longer agree.
    int width = kColumns * 128 + 18, height = kRows * 128 + 72;
    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    GfxRect all{0, 0, double(width), double(height)};
    int totalRows = (kBigGroup + kColumns - 1) / kColumns;

    LibraryWindowRecord r = MakeRecord();
    // One row scroll: the grid drawn with its origin one row further.
    int row = 0;
    auto scrollOurs = [&] {
        // 64 rows less the 8 shown gives 56 positions, 0 to 55, after which the scroll starts
        // again at the top, so the view never runs past the last row.
        row = (row + 1) % (totalRows - kRows);
        // Scrolling moves the origin up while the grid stays put: row 1 puts it at 54 - 128 = -74.
        r.origin.y = r.grid.y - row * 128.0;
        LibraryDraw(&r, ctx, all);
    };
    int cairoRow = 0;
    auto scrollCairo = [&] {
        cairoRow = (cairoRow + 1) % (totalRows - kRows);
        // Here the first symbol's index moves and the origin stays at 54, which shows the same
        // rows.
        CairoCells(cr, cairoRow * kColumns, kBigGroup, 54);
        cairo_surface_flush(surface);
    };
    // One draw is short, so it is repeated 20 times as often as the group stepping: 140 for a run
    // count of 7.
    BenchFigures cached = BenchCompare("row scroll, 255 symbols", runs * 20, scrollOurs, scrollCairo);
    auto scrollUncached = [&] {
        // Emptying the cache is part of the measured time. The row counter is shared with the
        // cached test and simply runs on.
        LibraryPreviewCacheClear();
        scrollOurs();
    };
    BenchCompare("row scroll, files read anew", runs * 4, scrollUncached, scrollCairo);
    std::printf("  one row scroll: %.2f ms (a 60 Hz frame is 16.7 ms)\n", cached.ours * 1e3);

    auto stepOurs = [&] {
        for (int g = 1; g < kLibraryGroups; ++g) {
            static_cast<void>(LibrarySelectGroup(libraryState, g));
            // Made anew for each group, because the extent follows the group's symbol count.
            LibraryWindowRecord gr = MakeRecord();
            LibraryDraw(&gr, ctx, all);
        }
        // Back to the big group, so that every run starts from the same selection. This selection
        // is timed as well.
        static_cast<void>(LibrarySelectGroup(libraryState, 0));
    };
    auto stepCairo = [&] {
        for (int g = 1; g < kLibraryGroups; ++g) {
            CairoCells(cr, 0, kGroupSymbols, 54);
            cairo_surface_flush(surface);
        }
    };
    BenchCompare("step through 32 groups", runs, stepOurs, stepCairo);

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    GfxContextRelease(ctx);
    LibraryPreviewCacheClear();
    LibraryStateInit(libraryState);
    PrfURLRelease(prf.PrfLibraryURL);
    fs::remove_all(folder);
    return 0;
}
