// The symbol library window on a generated library beside a project's schematic window: what it shows (title,
// group header, cells with preview, code and scale, article and translated name, symbol count), clicks that choose a
// symbol and hand the schematic window its symbol tool, keys, wheel and scrolling by rows, Window > Library, the
// relayout after the column preference, a placed symbol's entry shown again, and symbol files opened in symbol
// windows. Screenshots of the window go into the build folder.
#include <glib.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/current_context.h"
#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/page_format.h"
#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_info_hooks.h"
#include "core/window_layer.h"
#include "diagnostics/app_info.h"
#include "library/library_actions.h"
#include "library/library_folder.h"
#include "library/library_names.h"
#include "library/library_print.h"
#include "library/library_symbols.h"
#include "library/library_window.h"
#include "library/symbol_file.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/print.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/file_menu.h"
#include "shell/library_commands.h"
#include "shell/menu_bar.h"
#include "shell/print_commands.h"
#include "shell/symbol_export.h"
#include "support/project_fixture.h"
#include "support/test_library.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "support/x_input.h"
#include "ui/item_bar.h"

namespace {

// The front document window when it is a symbol editor (the one just opened comes to the front), else none.
Win* FrontSymbolEditor() {
    Win* front = FrontDocumentWindow();
    return GetWindowKind(front) == kWindowSymbolEditor ? front : nullptr;
}

namespace fs = std::filesystem;

class LibraryWindowTest : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        LibraryNamesForget();
        library = std::make_unique<TestLibrary>();
        ids = library->Add(TestLibrary::Mixed());
        prf.PrfLibOption = 0x103; // three columns at the right edge
        library->Reload();
    }
    void TearDown() override {
        LibraryCloseWindow();
        ProjectWindowTest::TearDown();
        library.reset();
        LibraryNamesForget();
        LibraryPreviewCacheClear();
    }
    void Open() {
        ASSERT_EQ(LibraryOpenFile(library->path), kStatusOK);
        ASSERT_NE(LibraryWindowRef, nullptr);
        Pump();
    }
    static void Pump() {
        for (int i = 0; i < 10; ++i)
            WinProcessEvents();
    }
    // The open library window in front for real input: selected, and its X window found while the program's events
    // are handled; when `active`, also the active window. 0 when the session or a wait failed, which is said.
    static xinput::XWindow Front(xinput::XSession& x, bool active = false) {
        WinSelect(LibraryWindowRef);
        Pump();
        if (!x.Ready()) {
            ADD_FAILURE() << "no X server with the XTest extension on DISPLAY";
            return 0;
        }
        std::function<bool()> ready;
        if (active) ready = [] { return WinIsActive(LibraryWindowRef); };
        return x.WaitForOwnWindow("Electrical engineering", Pump, ready);
    }
    LibraryWindowRecord* Record() { return LibraryWindowRecordOf(LibraryWindowRef); }
    // The centre of cell i in content coordinates.
    GfxPoint CellCentre(int32_t i) {
        LibraryWindowRecord* r = Record();
        return GfxPoint{r->origin.x + (i % r->columns) * 128 + 64, r->origin.y + (i / r->columns) * 128 + 64};
    }
    void Shot(const std::string& name) {
        Pump();
        std::string path = std::string(TestBinaryDir()) + "/" + name + ".png";
        EXPECT_TRUE(WriteWindowPNG(LibraryWindowRef, path)) << path;
    }
    // The window drawn at twice the size, as on a screen of double resolution.
    void ShotDouble(const std::string& name) {
        LibraryWindowRecord* r = Record();
        GfxRect bounds = ViewGetBounds(r->content);
        GfxContext* ctx = GfxViewBitmapContextCreate(int(bounds.w * 2), int(bounds.h * 2));
        ASSERT_NE(ctx, nullptr);
        GfxScaleCTM(ctx, 2, 2);
        LibraryDraw(r, ctx, bounds);
        GfxImage* image = GfxBitmapContextCreateImage(ctx);
        EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name + ".png"));
        GfxImageRelease(image);
        GfxContextRelease(ctx);
    }
    std::unique_ptr<TestLibrary> library;
    std::vector<uint32_t> ids;
};

// Counts the dark pixels of a rectangle of the window as drawn now.
int DarkPixels(Win* window, const GfxRect& rect) {
    GfxContext* ctx = WinRenderToBitmap(window);
    if (!ctx) return -1;
    double scale = GfxBitmapContextGetWidth(ctx) / WinGetContentBounds(window).w;
    int dark = 0;
    for (int y = int(rect.y * scale); y < int((rect.y + rect.h) * scale); ++y)
        for (int x = int(rect.x * scale); x < int((rect.x + rect.w) * scale); ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            if (p.a > 200 && p.r < 90 && p.g < 90 && p.b < 90) ++dark;
        }
    GfxContextRelease(ctx);
    return dark;
}

TEST_F(LibraryWindowTest, TheWindowShowsTheGroupsSymbolsInCells) {
    UILanguages[0] = kLanguageGerman;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(WinGetTitle(LibraryWindowRef), "Elektrotechnik");
    EXPECT_EQ(WindowGetTag(LibraryWindowRef), WindowTagForKind(kWindowLibrary));
    LibraryWindowRecord* r = Record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->columns, 3);
    GfxRect bounds = WinGetContentBounds(LibraryWindowRef);
    EXPECT_DOUBLE_EQ(bounds.w, 3 * 128 + 18);
    EXPECT_DOUBLE_EQ(std::fmod(bounds.h - 72, 128), 0.0);
    // Cells with a symbol carry its drawing; the cell after the last one stays empty.
    int withSymbol = DarkPixels(LibraryWindowRef, GfxRect{CellCentre(0).x - 50, CellCentre(0).y - 40, 100, 60});
    int empty = DarkPixels(LibraryWindowRef, GfxRect{CellCentre(8).x - 50, CellCentre(8).y - 40, 100, 60});
    EXPECT_GT(withSymbol, 20);
    EXPECT_EQ(empty, 0);
    Shot("library-window-de-100");
    ShotDouble("library-window-de-200");

    UILanguages[0] = kLanguageEnglish;
    LibraryCloseWindow();
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(WinGetTitle(LibraryWindowRef), "Electrical engineering");
    Shot("library-window-en-100");
    ShotDouble("library-window-en-200");
}

// The smallest edition keeps no article types: a cell shows the symbol's drawing, code and name, but no line for its
// first article type.
TEST_F(LibraryWindowTest, TheSmallestEditionsCellsHaveNoArticleLine) {
    UILanguages[0] = kLanguageEnglish;
    ASSERT_NO_FATAL_FAILURE(Open());
    GfxPoint c = CellCentre(0); // "Drehstrommotor" with the article "M3-0,75kW"
    const GfxRect articleLine{c.x - 58, c.y + 39, 116, 10};
    const GfxRect nameLine{c.x - 58, c.y + 50, 116, 10};
    const int fullest = DarkPixels(LibraryWindowRef, articleLine);
    const int fullestName = DarkPixels(LibraryWindowRef, nameLine);
    EditionSet(Edition::Fennik);
    const int smallest = DarkPixels(LibraryWindowRef, articleLine);
    const int smallestName = DarkPixels(LibraryWindowRef, nameLine);
    Shot("library-window-smallest-edition");
    EditionSet(Edition::Zarvo);
    EXPECT_GT(fullest, 10) << "the fullest edition writes the article";
    EXPECT_EQ(smallest, 0);
    EXPECT_GT(fullestName, 10);
    EXPECT_EQ(smallestName, fullestName) << "the name stays";
}

TEST_F(LibraryWindowTest, AClickChoosesTheSymbolAndHandsTheSchematicItsSymbolTool) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    GraphicWindowRecord* schematic = GraphicWindowRecordOf(ProjectWindow);
    ASSERT_NE(schematic, nullptr);
    schematic->tool = 0;
    ASSERT_NO_FATAL_FAILURE(Open());
    xinput::XSession x;
    const xinput::XWindow window = Front(x);
    ASSERT_NE(window, 0u);
    GfxPoint at = CellCentre(4);
    x.Click(window, xinput::Point{int(at.x), int(at.y)});
    EXPECT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return libraryState.currentSymbol == 4 && schematic->tool == 2;
    })) << "current "
        << libraryState.currentSymbol << " tool " << schematic->tool;
    // The chosen symbol is what the symbol tool places.
    SymbolRecord chosen{};
    ASSERT_EQ(LibraryGetChosenSymbol(chosen), 1);
    EXPECT_EQ(SymbolRecordName(chosen), "Motor");
    SymbolRecordRelease(chosen);

    // A click on an empty cell neither chooses nor switches.
    schematic->tool = 0;
    GfxPoint none = CellCentre(8);
    LibraryClick(LibraryWindowRef, float(none.x), float(none.y), 1);
    EXPECT_EQ(libraryState.currentSymbol, 4);
    EXPECT_EQ(schematic->tool, 0u);
    Shot("library-window-chosen");
}

// The diagnostics viewer's library block tells the window's current sector, group and symbol and their counts.
TEST_F(LibraryWindowTest, TheDiagnosticsViewerReadsTheWindowsSectorGroupAndSymbol) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(LibraryKeyDown(LibraryWindowRef, 'a'), kStatusOK);
    ASSERT_EQ(LibraryKeyDown(LibraryWindowRef, 31), kStatusOK);
    LibraryWindowInfo info{};
    ASSERT_TRUE(LibraryWindowGetInfo(LibraryWindowRef, info));
    EXPECT_EQ(info.secIndex, libraryState.currentSector);
    EXPECT_EQ(info.secCount, libraryState.sectorCount);
    EXPECT_EQ(info.gruIndex, 0);
    EXPECT_EQ(info.gruCount, libraryState.groupCount);
    EXPECT_EQ(info.symIndex, 1);
    EXPECT_EQ(info.symCount, 8);
    std::string text;
    AppInfoDumpLibraryWindow(text, LibraryWindowRef);
    for (const char* field : {"secIndex", "secCount", "gruIndex", "gruCount", "symIndex", "symCount"})
        EXPECT_NE(text.find(field), std::string::npos) << field << " in " << text;
    Win* other = WinCreate(WinOptions{});
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(LibraryWindowGetInfo(other, info)) << "another window tells nothing";
    WinDispose(other);
}

TEST_F(LibraryWindowTest, KeysStepSymbolsGroupsAndSectors) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Win* w = LibraryWindowRef;
    EXPECT_EQ(LibraryKeyDown(w, 31), kStatusOK);
    EXPECT_EQ(libraryState.currentSymbol, 1);
    EXPECT_EQ(LibraryKeyDown(w, 30), kStatusOK);
    EXPECT_EQ(LibraryKeyDown(w, 30), kStatusOK);
    EXPECT_EQ(libraryState.currentSymbol, 0) << "the up arrow at the first symbol does nothing";
    EXPECT_EQ(LibraryKeyDown(w, 'm'), kStatusOK);
    EXPECT_EQ(libraryState.currentGroup, 12);
    EXPECT_EQ(LibraryKeyDown(w, '3'), kStatusOK);
    EXPECT_EQ(libraryState.currentGroup, 28);
    EXPECT_EQ(LibraryKeyDown(w, '7'), -9874);
    EXPECT_EQ(LibraryKeyDown(w, 28), kStatusOK);
    EXPECT_EQ(libraryState.currentGroup, 27);
    EXPECT_EQ(ItemBarTestItemFlags(LibraryWindowRecordOf(w)->toolbar, 1, 0xFFFF0000), 0u)
        << "the arrow button the key flashed is released again";
    // The letters choose the groups 0 to 25, the digits 1 to 6 the groups 26 to 31; the right arrow stops at 31.
    struct GroupKey {
        uint32_t key;
        int32_t group;
    } groupKeys[] = {{'Z', 25}, {'1', 26}, {'6', 31}, {29, 31}, {'b', 1}};
    for (const GroupKey& k : groupKeys) {
        EXPECT_EQ(LibraryKeyDown(w, k.key), kStatusOK) << k.key;
        EXPECT_EQ(libraryState.currentGroup, k.group) << k.key;
    }
    EXPECT_EQ(LibraryKeyDown(w, '0'), -9874);
    EXPECT_EQ(LibraryKeyDown(w, 'a'), kStatusOK);
    EXPECT_EQ(libraryState.symbolCount, 8);
    // Command-Option with a digit of the main row or the keypad chooses the sector; the shown one declines.
    EXPECT_EQ(LibraryKeySector(WinKey2, WinModCommand | WinModOption), kStatusOK);
    EXPECT_EQ(libraryState.currentSector, 1);
    EXPECT_EQ(WinGetTitle(LibraryWindowRef), "Fluid engineering");
    EXPECT_EQ(LibraryKeySector(WinKeyPad2, WinModCommand | WinModOption), -9874);
    EXPECT_EQ(LibraryKeySector(WinKeyPad1, WinModCommand | WinModOption), kStatusOK);
    EXPECT_EQ(libraryState.currentSector, 0);
    EXPECT_EQ(LibraryKeySector(WinKey3, WinModCommand), -9874) << "without Option";
    EXPECT_EQ(LibraryKeySector(WinKey9, WinModCommand | WinModOption), -9874) << "no ninth sector";
}

TEST_F(LibraryWindowTest, TheGridScrollsByRowsToFollowTheSelection) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // One row high: the third row is out of sight.
    GfxRect b = WinGetContentBounds(LibraryWindowRef);
    WinSetContentBounds(LibraryWindowRef, GfxRect{b.x, b.y, 3 * 128 + 18, 128 + 72});
    ASSERT_TRUE(WinRunUntil([&] { return Record()->rows == 1 && WinGetContentBounds(LibraryWindowRef).h == 200; }, 5))
        << WinGetContentBounds(LibraryWindowRef).h;
    Pump();
    LibraryWindowRecord* r = Record();
    for (int i = 0; i < 3; ++i)
        LibraryNextSymbol();
    EXPECT_EQ(libraryState.currentSymbol, 3);
    EXPECT_DOUBLE_EQ(r->grid.y - r->origin.y, 128) << "one row down";
    LibraryWheel(LibraryWindowRef, float(CellCentre(3).x), float(r->grid.y + 20), -1);
    LibraryWheel(LibraryWindowRef, float(CellCentre(3).x), float(r->grid.y + 20), -1);
    LibraryWheel(LibraryWindowRef, float(CellCentre(3).x), float(r->grid.y + 20), -1);
    EXPECT_EQ(libraryState.currentSymbol, 6);
    EXPECT_DOUBLE_EQ(r->grid.y - r->origin.y, 256);
    Shot("library-window-scrolled");
    LibraryPreviousSymbol();
    EXPECT_DOUBLE_EQ(r->grid.y - r->origin.y, 128);
    EXPECT_EQ(ScrollBarGetValue(r->scrollBar), 1);
}

TEST_F(LibraryWindowTest, WindowLibraryAndTheColumnPreferenceRelayTheWindowOut) {
    ASSERT_NO_FATAL_FAILURE(Open());
    LibraryCloseWindow();
    EXPECT_EQ(LibraryWindowRef, nullptr);
    WindowLibraryCommand();
    ASSERT_NE(LibraryWindowRef, nullptr);
    EXPECT_EQ(WinGetTitle(LibraryWindowRef), "Electrical engineering");
    PrefsChooseLibrary(5); // two columns
    EXPECT_EQ(Record()->columns, 2);
    EXPECT_TRUE(WinRunUntil([&] { return WinGetContentBounds(LibraryWindowRef).w == 2 * 128 + 18; }, 5))
        << WinGetContentBounds(LibraryWindowRef).w;
    EXPECT_EQ(Record()->columns, 2);
    Shot("library-window-two-columns");
}

TEST_F(LibraryWindowTest, APlacedSymbolsEntryIsShownAgain) {
    ASSERT_NO_FATAL_FAILURE(Open());
    LibraryShowGroup(5);
    EXPECT_EQ(libraryState.symbolCount, 0);
    EXPECT_TRUE(LibraryRevealSymbol(ids[6]));
    EXPECT_EQ(libraryState.currentGroup, 0);
    EXPECT_EQ(LibraryCurrentSymbol(libraryState), ids[6]);
    // A sector the library does not have beeps and changes nothing.
    EXPECT_FALSE(LibraryRevealSymbol(SymbolGetSign(S("KTA001"))));
    EXPECT_EQ(LibraryCurrentSymbol(libraryState), ids[6]);
}

TEST_F(LibraryWindowTest, ReorderingByDragRewritesTheGroup) {
    ASSERT_NO_FATAL_FAILURE(Open());
    LibraryWindowRecord* r = Record();
    GfxPoint from = CellCentre(0), to = CellCentre(5);
    EXPECT_EQ(LibraryDropIndex(r, float(to.x), float(to.y)), 5);
    EXPECT_EQ(LibraryDropIndex(r, float(to.x), 5000), 7) << "below the last cell: the end";

    // A press that moves two points and is released is a click: nothing moves.
    WinScriptTracking({{WinTrackMouseDragged, {from.x + 2, from.y + 2}}, {WinTrackMouseUp, {from.x + 2, from.y}}});
    LibraryClick(LibraryWindowRef, float(from.x), float(from.y), 1);
    EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
    EXPECT_EQ(LibraryDragOverlay(), nullptr);
    library->Reload();
    EXPECT_EQ(libraryState.symbols[0], ids[0]);

    // Two and a half points start the drag, which ends with the release over cell 5.
    ASSERT_NO_FATAL_FAILURE(Open());
    r = Record();
    LibraryClick(LibraryWindowRef, float(from.x), float(from.y), 1);
    ASSERT_EQ(libraryState.currentSymbol, 0);
    WinScriptTracking({{WinTrackMouseDragged, {from.x + 2.5, from.y}},
                       {WinTrackMouseDragged, {to.x - 30, to.y}},
                       {WinTrackTimedOut, {}},
                       {WinTrackMouseUp, {to.x, to.y}}});
    LibraryClick(LibraryWindowRef, float(from.x), float(from.y), 1);
    EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
    EXPECT_EQ(LibraryDragOverlay(), nullptr) << "the overlay is closed with the drop";
    EXPECT_EQ(libraryState.currentSymbol, 5);
    library->Reload();
    EXPECT_EQ(libraryState.symbols[5], ids[0]);
    EXPECT_EQ(libraryState.symbols[0], ids[1]) << "the cells between move one place towards the start";
}

TEST_F(LibraryWindowTest, TheDraggedCellFollowsInTheOverlayAndTheGridScrollsWhileThePointerRestsPastItsEdge) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // One row high: two more rows lie below.
    GfxRect b = WinGetContentBounds(LibraryWindowRef);
    WinSetContentBounds(LibraryWindowRef, GfxRect{b.x, b.y, 3 * 128 + 18, 128 + 72});
    ASSERT_TRUE(WinRunUntil([&] { return Record()->rows == 1 && WinGetContentBounds(LibraryWindowRef).h == 200; }, 5));
    Pump();
    LibraryWindowRecord* r = Record();
    auto rowsScrolled = [&] { return int((r->grid.y - r->origin.y) / 128); };
    GfxPoint from = CellCentre(1);
    LibraryClick(LibraryWindowRef, float(from.x), float(from.y), 1);
    ASSERT_EQ(libraryState.currentSymbol, 1);

    ASSERT_TRUE(LibraryDragBegin(r, float(from.x), float(from.y)));
    WinOverlay* overlay = LibraryDragOverlay();
    ASSERT_NE(overlay, nullptr);
    GfxRect cell = WinOverlayGetFrame(overlay);
    EXPECT_DOUBLE_EQ(cell.x, r->origin.x + 128);
    EXPECT_DOUBLE_EQ(cell.y, r->origin.y);
    EXPECT_EQ(cell.w, 131);

    // The overlay follows the pointer, kept within the grid's three columns.
    struct Pass {
        const char* what;
        GfxPoint pointer;
        GfxPoint kept;
        int scrolled;
    } const passes[] = {
        {"within the grid", {from.x + 100, from.y + 10}, {from.x + 100, from.y + 10}, 0},
        {"right of the last column", {from.x + 900, from.y}, {from.x + 128, from.y}, 0},
        {"left of the first column", {-50, from.y}, {from.x - 128, from.y}, 0},
        // Below the grid: one row a pass, also when the pointer has not moved, until the last row shows.
        // Below the grid the pointer is kept in the last row shown whole.
        {"below the grid", {from.x, r->grid.y + r->grid.h + 40}, {from.x, r->grid.y + 127}, 1},
        {"resting below", {from.x, r->grid.y + r->grid.h + 40}, {from.x, r->grid.y + 127}, 2},
        {"resting below at the end", {from.x, r->grid.y + r->grid.h + 40}, {from.x, r->grid.y + 127}, 2},
        {"above the grid", {from.x, r->grid.y - 30}, {from.x, r->grid.y}, 1},
        {"resting above", {from.x, r->grid.y - 30}, {from.x, r->grid.y}, 0},
        {"resting above at the top", {from.x, r->grid.y - 30}, {from.x, r->grid.y}, 0},
    };
    GfxPoint offset{cell.x - from.x, cell.y - from.y};
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.what);
        GfxPoint kept = LibraryDragPass(r, p.pointer);
        EXPECT_DOUBLE_EQ(kept.x, p.kept.x);
        EXPECT_DOUBLE_EQ(kept.y, p.kept.y);
        EXPECT_EQ(rowsScrolled(), p.scrolled);
        GfxRect at = WinOverlayGetFrame(overlay);
        EXPECT_DOUBLE_EQ(at.x, kept.x + offset.x);
        EXPECT_DOUBLE_EQ(at.y, kept.y + offset.y);
    }
    // Seen mid-drag: the carried cell over the grid, at the pointer in the first column.
    LibraryDragPass(r, GfxPoint{CellCentre(0).x - 20, from.y + 30});
    Shot("library-window-drag");
    LibraryDragCancel();
    EXPECT_EQ(LibraryDragOverlay(), nullptr);
    EXPECT_EQ(libraryState.currentSymbol, 1) << "a cancelled drag moves nothing";

    // The whole drag through the tracking: resting below the grid scrolls a row for every time-out, and the drop
    // lands in the row that came into view.
    LibraryClick(LibraryWindowRef, float(from.x), float(from.y), 1);
    GfxPoint below{from.x - 128, r->grid.y + r->grid.h + 20};
    WinScriptTracking({{WinTrackMouseDragged, {from.x, from.y + 10}},
                       {WinTrackMouseDragged, below},
                       {WinTrackTimedOut, {}},
                       {WinTrackMouseUp, below}});
    LibraryClick(LibraryWindowRef, float(from.x), float(from.y), 1);
    EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
    EXPECT_EQ(rowsScrolled(), 2) << "a row on entering, a row on the time-out";
    EXPECT_EQ(libraryState.currentSymbol, 6) << "the first cell of the third row";
    library->Reload();
    EXPECT_EQ(libraryState.symbols[6], ids[1]);
}

TEST_F(LibraryWindowTest, TheDragImageIsTheCellWithoutTheWhiteUnderItsTexts) {
    ASSERT_NO_FATAL_FAILURE(Open());
    LibraryClick(LibraryWindowRef, float(CellCentre(0).x), float(CellCentre(0).y), 1);
    GfxContext* ctx = GfxViewBitmapContextCreate(131 * 2, 131 * 2);
    ASSERT_NE(ctx, nullptr);
    GfxScaleCTM(ctx, 2, 2);
    GfxSetFillColor(ctx, GfxColor{1.0, 0.85, 0.85, 1.0});
    GfxFillRect(ctx, GfxRect{0, 0, 131, 131});
    LibraryDrawDragImage(ctx, 0);
    // The motor's circle is drawn, and the code line keeps the background the image is laid on.
    int dark = 0, white = 0;
    for (int y = 0; y < 262; ++y)
        for (int x = 0; x < 262; ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            if (p.r < 90 && p.g < 90 && p.b < 90) ++dark;
            if (p.r > 250 && p.g > 250 && p.b > 250) ++white;
        }
    EXPECT_GT(dark, 200);
    EXPECT_EQ(white, 0);
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/library-drag-image.png"));
    GfxImageRelease(image);
    GfxContextRelease(ctx);
}

TEST_F(LibraryWindowTest, OpenLibraryChoosesTheLibraryFolder) {
    // A library is a folder: the panel of File > Open Library takes it as one document.
    std::string copy = tmp_ / "Copy.vrl";
    fs::copy(library->path, copy, fs::copy_options::recursive);
    PanelScript({copy});
    LibraryOpenCommand();
    EXPECT_EQ(PanelScriptedLeft(), 0u);
    EXPECT_TRUE(PanelAccepts(PanelLastOptions(), copy));
    // The copy is the library now, shown in the library window.
    EXPECT_TRUE(fs::equivalent(LibraryGetPath(), copy)) << LibraryGetPath();
    ASSERT_NE(LibraryWindowRef, nullptr);
    EXPECT_TRUE(WindowIsShowingURL(LibraryWindowRef, copy));
}

TEST_F(LibraryWindowTest, SymbolFilesOpenInSymbolWindows) {
    ASSERT_NO_FATAL_FAILURE(Open());
    std::string file = tmp_ / "Lampe.vrs";
    SymbolRecord r{};
    BuildShapeSymbol(r, 0, {"Lampe", "", 60, 3});
    ASSERT_EQ(SymbolSaveRecord(file, r), kStatusOK);
    SymbolRecordRelease(r);
    FileOpenByKind(file);
    Win* editor = FrontSymbolEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(WinGetTitle(editor), "Lampe.vrs");
    FileOpenByKind(file);
    EXPECT_EQ(WindowCountKind(kWindowSymbolEditor), 1) << "the same file comes to the front";

    std::string bad = tmp_ / "Kaputt.vrs";
    std::ofstream(bad) << "nothing";
    CountAlerts();
    FileOpenByKind(bad);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("Kaputt.vrs"), std::string::npos) << alerts_[0];
    EXPECT_EQ(WindowCountKind(kWindowSymbolEditor), 1);

    // A double click opens the library symbol, titled with its code and name.
    GfxPoint at = CellCentre(1);
    LibraryClick(LibraryWindowRef, float(at.x), float(at.y), 2);
    EXPECT_EQ(WindowCountKind(kWindowSymbolEditor), 2);
    Win* front = FrontSymbolEditor();
    ASSERT_NE(front, nullptr);
    // The name stands in the quotation marks of the interface language: English here.
    EXPECT_EQ(WinGetTitle(front), "ETA002 \xE2\x80\x9C"
                                  "Sch\xC3\xBCtz\xE2\x80\x9D");
    const uint16_t language = UILanguages[0];
    const std::pair<uint16_t, const char*> others[] = {
        {kLanguageGerman, "ETA002 \xE2\x80\x9ESch\xC3\xBCtz\xE2\x80\x9C"},
        {kLanguageFrench, "ETA002 \xC2\xAB\xC2\xA0Sch\xC3\xBCtz\xC2\xA0\xC2\xBB"}};
    for (const auto& [other, title] : others) {
        UILanguages[0] = other;
        SymbolWindowSetTitle(GraphicWindowRecordOf(front)->graphic);
        EXPECT_EQ(WinGetTitle(front), title) << other;
    }
    UILanguages[0] = language;
    LibraryClick(LibraryWindowRef, float(at.x), float(at.y), 2);
    EXPECT_EQ(WindowCountKind(kWindowSymbolEditor), 2) << "an open symbol comes to the front";
}

TEST_F(LibraryWindowTest, TheActionAndGroupPopUpsRunTheirCommands) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Menu* menu = LibraryActionMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 1)), "New Symbol \xE2\x80\xA6");
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 2)));
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 13)), 1) << "the current sector is checked";
    EXPECT_EQ(MenuCountItems(menu), 14);
    MenuRelease(menu);

    // The action button: the second sector.
    MenuScriptPopUp({{14}, {}});
    LibraryClick(LibraryWindowRef, 100, 20, 1);
    EXPECT_EQ(libraryState.currentSector, 1);
    EXPECT_EQ(WinGetTitle(LibraryWindowRef), "Fluid engineering");
    menu = LibraryActionMenu();
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 2))) << "no symbol to modify";
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 3)));
    MenuRelease(menu);
    MenuScriptPopUp({{13}, {}});
    LibraryClick(LibraryWindowRef, 100, 20, 1);
    EXPECT_EQ(libraryState.currentSector, 0);

    // Delete Symbol asks, then removes the current symbol.
    EXPECT_EQ(LibraryKeyDown(LibraryWindowRef, 31), kStatusOK);
    uint32_t doomed = LibraryCurrentSymbol(libraryState);
    CountAlerts();
    MenuScriptPopUp({{3}, {}});
    LibraryClick(LibraryWindowRef, 100, 20, 1);
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(libraryState.symbolCount, 7);
    for (int32_t i = 0; i < libraryState.symbolCount; ++i)
        EXPECT_NE(libraryState.symbols[i], doomed);

    // The header's pop-up chooses the group.
    GfxRect bounds = WinGetContentBounds(LibraryWindowRef);
    MenuScriptPopUp({{3}, {}});
    LibraryClick(LibraryWindowRef, float(bounds.w - 8), 45, 1);
    EXPECT_EQ(libraryState.currentGroup, 2);
    // The previous-group button steps back, and beeps at the first group.
    LibraryClick(LibraryWindowRef, 20, 20, 1);
    EXPECT_EQ(libraryState.currentGroup, 1);
    LibraryClick(LibraryWindowRef, 20, 20, 1);
    LibraryClick(LibraryWindowRef, 20, 20, 1);
    EXPECT_EQ(libraryState.currentGroup, 0);
    Shot("library-window-bars");
}

// A held group button steps a group at the press and one more for each pass of the tracking (a move or the 0.3
// seconds' time-out) while the pointer stays over it; it beeps and stops at the first group or the highest index.
TEST_F(LibraryWindowTest, AHeldGroupButtonStepsOnEachPassWhileThePointerStaysOverIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const GfxPoint previous{26, 20}, next{51, 20}, away{51, 120};
    struct Case {
        const char* what;
        int32_t groupCount;
        int32_t from;
        GfxPoint button;
        std::vector<WinTrackStep> steps;
        int32_t to;
        uint32_t beeps;
        size_t left; // tracking steps not used when the stepping stopped by itself
    } const cases[] = {
        {"next, three time-outs",
         32,
         3,
         next,
         {{WinTrackTimedOut, next}, {WinTrackTimedOut, next}, {WinTrackTimedOut, next}, {WinTrackMouseUp, next}},
         7,
         0,
         0},
        {"next in five groups wraps to the first",
         5,
         3,
         next,
         {{WinTrackTimedOut, next}, {WinTrackTimedOut, next}, {WinTrackMouseUp, next}},
         1,
         0,
         0},
        {"previous at the first group beeps at once", 32, 0, previous, {{WinTrackTimedOut, previous}}, 0, 1, 1},
        {"previous stops at the first group",
         32,
         2,
         previous,
         {{WinTrackTimedOut, previous}, {WinTrackTimedOut, previous}, {WinTrackTimedOut, previous}},
         0,
         1,
         1},
        {"next stops at the highest index",
         32,
         30,
         next,
         {{WinTrackTimedOut, next}, {WinTrackTimedOut, next}},
         31,
         1,
         1},
        {"no step while the pointer is off the button",
         32,
         3,
         next,
         {{WinTrackMouseDragged, away},
          {WinTrackTimedOut, away},
          {WinTrackMouseDragged, next},
          {WinTrackMouseUp, next}},
         5,
         0,
         0},
        {"a move over the button is a pass too",
         32,
         3,
         next,
         {{WinTrackMouseDragged, GfxPoint{next.x + 2, next.y}}, {WinTrackMouseUp, next}},
         5,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        libraryState.groupCount = c.groupCount;
        LibraryShowGroup(c.from);
        ASSERT_EQ(libraryState.currentGroup, c.from);
        uint32_t beeps = WinBeepCount();
        WinScriptTracking(c.steps);
        LibraryClick(LibraryWindowRef, float(c.button.x), float(c.button.y), 1);
        EXPECT_EQ(libraryState.currentGroup, c.to);
        EXPECT_EQ(WinBeepCount() - beeps, c.beeps);
        EXPECT_EQ(WinScriptedTrackingLeft(), c.left);
        // Steps left over from a stepping that stopped by itself are not for the next case.
        while (WinScriptedTrackingLeft() > 0) {
            GfxPoint p;
            WinTrackMouse(Record()->content, &p, 0);
        }
        EXPECT_EQ(ItemBarTestItemFlags(Record()->toolbar, 1, kItemPressed), 0u) << "previous drawn released";
        EXPECT_EQ(ItemBarTestItemFlags(Record()->toolbar, 2, kItemPressed), 0u) << "next drawn released";
    }
}

// The next-group button held down on the X server: the groups follow one another every 0.3 seconds, past the last of
// five groups to the first, with the button shown pressed under the pointing hand until the release.
TEST_F(LibraryWindowTest, HoldingTheNextGroupButtonRepeatsUntilTheRelease) {
    ASSERT_NO_FATAL_FAILURE(Open());
    libraryState.groupCount = 5;
    LibraryShowGroup(3);
    xinput::XSession x;
    const xinput::XWindow window = Front(x, true);
    ASSERT_NE(window, 0u) << "the library window active";
    x.MoveTo(window, xinput::Point{51, 20});
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return CurrentCursorId == 10;
    })) << "the pointing hand over the button before the press";

    // The groups are watched from a timer that runs inside the button's tracking; it lets the button go once the
    // fourth step has shown, or when the deadline passes.
    struct Watch {
        xinput::XSession* x;
        xinput::XWindow window;
        std::vector<int32_t> groups;
        std::vector<gint64> times;
        bool pressedLook = true, hand = true, released = false, shot = false;
        gint64 deadline = 0;
    } watch{&x, window, {}, {}};
    gint64 pressedAt = g_get_monotonic_time();
    watch.deadline = pressedAt + gint64(10) * 1000000;
    guint source = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            if (w->released) return G_SOURCE_CONTINUE;
            int32_t group = libraryState.currentGroup;
            if (group != 3 && (w->groups.empty() || w->groups.back() != group)) {
                w->groups.push_back(group);
                w->times.push_back(g_get_monotonic_time());
            }
            if (!w->groups.empty()) {
                LibraryWindowRecord* r = LibraryWindowRecordOf(LibraryWindowRef);
                w->pressedLook = w->pressedLook && r && ItemBarTestItemFlags(r->toolbar, 2, kItemPressed) != 0;
                w->hand = w->hand && CurrentCursorId == 10;
            }
            if (w->groups.size() == 2 && !w->shot) {
                w->shot = true;
                w->x->Grab(w->window).WritePNG(xinput::ScreenshotPath("library-window-group-button-held.png"));
            }
            if (w->groups.size() >= 4 || g_get_monotonic_time() > w->deadline) {
                w->released = true;
                w->x->Release(1);
            }
            return G_SOURCE_CONTINUE;
        },
        &watch);
    x.Press(1);
    bool done = xinput::WaitUntil(
        [&] {
            WinProcessEvents();
            return watch.released && !ItemBarTestItemFlags(Record()->toolbar, 2, kItemPressed);
        },
        xinput::Millis(15000));
    g_source_remove(source);
    ASSERT_TRUE(done) << "the button's tracking ending after the release";
    ASSERT_GE(watch.groups.size(), 4u) << "four steps before the deadline of ten seconds";
    EXPECT_EQ(watch.groups, (std::vector<int32_t>{4, 0, 1, 2})) << "one group a step, the first after the fifth";
    EXPECT_TRUE(watch.pressedLook) << "the button shown pressed while held";
    EXPECT_TRUE(watch.hand) << "the pointing hand while held";
    // Resting, the steps wait for the time-out: three of them lie between the first and the fourth step.
    EXPECT_GE(watch.times[3] - watch.times[0], gint64(850000));
    Pump();
    EXPECT_EQ(libraryState.currentGroup, 2) << "no step after the release";
}

// A click into the library window while another window is active acts at once, and first sets the cursor for the
// point it lands on: a pointing hand left from elsewhere does not stay over the cells.
TEST_F(LibraryWindowTest, AClickIntoTheInactiveWindowSetsTheCursorFirst) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    ASSERT_NO_FATAL_FAILURE(Open());
    WinSelect(ProjectWindow);
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return WinIsActive(ProjectWindow) && !WinIsActive(LibraryWindowRef);
    })) << "the schematic window active";
    SetProgramCursor(10);
    WinMouseEvent click;
    click.where = CellCentre(2);
    ASSERT_TRUE(ViewSendMouseDown(Record()->content, click));
    EXPECT_EQ(CurrentCursorId, 0) << "the arrow over a cell";
    EXPECT_EQ(libraryState.currentSymbol, 2) << "the click chose the symbol";
}

TEST_F(LibraryWindowTest, AGroupOfOneSymbolOffersEditAndDeleteForIt) {
    library.reset(); // the fixture's library of eight goes before the library of one is made
    library = std::make_unique<TestLibrary>();
    ids = library->Add({TestLibrary::Mixed()[0]});
    library->Reload();
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(libraryState.symbolCount, 1);
    Menu* menu = LibraryActionMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 2))) << "Modify Symbol";
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 3))) << "Delete Symbol";
    MenuRelease(menu);

    // Through the action button: the one symbol opens in a symbol window.
    MenuScriptPopUp({{2}, {}});
    LibraryClick(LibraryWindowRef, 100, 20, 1);
    EXPECT_EQ(WindowCountKind(kWindowSymbolEditor), 1);

    // And it can be deleted, which leaves the group empty and both items disabled.
    CountAlerts();
    MenuScriptPopUp({{3}, {}});
    LibraryClick(LibraryWindowRef, 100, 20, 1);
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(libraryState.symbolCount, 0);
    menu = LibraryActionMenu();
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 2)));
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 3)));
    MenuRelease(menu);
}

// Command-Backspace typed into the library window deletes the current symbol after asking; Command with another key
// is no key of the library. The pointer over a button of the bars shows the pointing hand, over the grid the arrow.
TEST_F(LibraryWindowTest, CommandBackspaceDeletesTheCurrentSymbolAndTheButtonsShowThePointingHand) {
    ASSERT_NO_FATAL_FAILURE(Open());
    xinput::XSession x;
    const xinput::XWindow window = Front(x);
    ASSERT_NE(window, 0u);
    GfxPoint at = CellCentre(2);
    x.Click(window, xinput::Point{int(at.x), int(at.y)});
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return libraryState.currentSymbol == 2;
    })) << "the click chooses the third symbol";
    const uint32_t doomed = LibraryCurrentSymbol(libraryState);
    CountAlerts();
    x.Key("BackSpace", {"Control_L"});
    EXPECT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return libraryState.symbolCount == 7;
    })) << "symbols "
        << libraryState.symbolCount;
    EXPECT_EQ(alerts_.size(), 1u) << "the question comes first";
    for (int32_t i = 0; i < libraryState.symbolCount; ++i)
        EXPECT_NE(libraryState.symbols[i], doomed);
    EXPECT_EQ(LibraryCommandKey(LibraryWindowRef, 'a'), -9874);
    EXPECT_EQ(LibraryCommandKey(nullptr, 8), -9874);

    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        return WinIsActive(LibraryWindowRef);
    })) << "the library window active";
    struct Case {
        GfxPoint where;
        int32_t cursor;
        const char* what;
    };
    GfxRect bounds = WinGetContentBounds(LibraryWindowRef);
    const Case cases[] = {
        {{100, 20}, 10, "the action button"},
        {CellCentre(0), 0, "a cell"},
        {{26, 20}, 10, "the previous-group button"},
        {{200, 20}, 0, "the toolbar beside its buttons"},
        {{bounds.w - 6, 45}, 10, "the group pop-up's triangle"},
        {{40, 45}, 0, "the group's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x.MoveTo(window, xinput::Point{int(c.where.x), int(c.where.y)});
        EXPECT_TRUE(xinput::WaitUntil([&] {
            WinProcessEvents();
            return CurrentCursorId == c.cursor;
        })) << "cursor "
            << CurrentCursorId;
    }
}

// A press becomes a drag only when the pointer moves more than the threshold with the button held; where the button
// is let go does not count.
TEST_F(LibraryWindowTest, APressBecomesADragOnlyByAMoveBeyondTheThresholdBeforeTheRelease) {
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        std::vector<WinTrackStep> steps;
        int started;
        const char* what;
    };
    const Case cases[] = {
        {{{WinTrackMouseDragged, {102, 100}}, {WinTrackMouseUp, {102, 100}}}, 0, "a move of exactly 2 points"},
        {{{WinTrackMouseDragged, {102.5, 101}}}, 2, "2.5 points sideways"},
        {{{WinTrackMouseDragged, {101, 97}}}, 1, "3 points up"},
        {{{WinTrackMouseUp, {140, 130}}}, 0, "a release far off"},
        {{{WinTrackTimedOut, {100, 100}}, {WinTrackMouseDragged, {99, 103}}}, 1, "after a pause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinScriptTracking(c.steps);
        EXPECT_EQ(WindowDragThreshold(LibraryWindowRef, 100, 100, 2.0), c.started);
        EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
    }
}

TEST_F(LibraryWindowTest, AClickRightOfTheLastColumnChoosesNoSymbol) {
    ASSERT_NO_FATAL_FAILURE(Open());
    LibraryWindowRecord* r = Record();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->columns, 3);
    ASSERT_EQ(libraryState.symbolCount, 8);
    // The grid area is a few points wider than its three columns; a click there lies right of the last column.
    const float strip = float(r->origin.x + 3 * 128 + 1);
    ASSERT_LT(strip, float(r->grid.x + r->grid.w));
    struct Case {
        float y;    // the row's middle
        int32_t at; // the symbol at the row's first cell, which the click must not reach
    };
    const Case cases[] = {{float(r->origin.y + 64), 3}, {float(r->origin.y + 128 + 64), 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(LibraryIndexAt(r, strip, c.y), -1);
        LibrarySetSelection(0);
        LibraryClick(LibraryWindowRef, strip, c.y, 1);
        EXPECT_EQ(libraryState.currentSymbol, 0);
    }
    // The last column itself still answers.
    EXPECT_EQ(LibraryIndexAt(r, float(r->origin.x + 2 * 128 + 64), float(r->origin.y + 64)), 2);
}

int RunTool(const std::vector<std::string>& argv) {
    ChildResult r = RunChild(argv, {}, std::chrono::seconds(60));
    return r.started && r.exited ? r.exitStatus : -1;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(LibraryWindowTest, PrintingPutsThirtyTwoSymbolsOnAPageUnderTheHeader) {
    // 33 symbols: two pages, the second with one symbol.
    std::vector<TestSymbolDraft> more;
    for (int i = 0; i < 25; ++i)
        more.push_back({"Extra " + std::to_string(i), "", float(30 + i * 5), i % 4});
    library->Add(more);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(libraryState.symbolCount, 33);
    std::string pdf = tmp_ / "group.pdf";
    PrintDialogAnswer answer;
    answer.allPages = true;
    answer.pdfPath = pdf;
    PrintScriptDialog(answer);
    // Print Library Group (Option-Command-P) prints the group shown.
    FilePrintPageCommand();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
    std::string text = tmp_ / "group.txt";
    ASSERT_EQ(RunTool({"/usr/bin/pdftotext", pdf, text}), 0);
    std::string found = ReadText(text);
    EXPECT_EQ(Count(found, "\f"), 2u) << "two pages";
    EXPECT_EQ(Count(found, "ETA0"), 33u) << found;
    EXPECT_NE(found.find("ETA033"), std::string::npos);
    EXPECT_NE(found.find("Electrical engineering"), std::string::npos);
    EXPECT_NE(found.find("A Motors"), std::string::npos);
    ShortString date;
    DateGetNowText(date);
    EXPECT_NE(found.find(Str(date)), std::string::npos) << Str(date);
    // The second page holds the 33rd symbol alone.
    std::string second = found.substr(found.find('\f'));
    EXPECT_EQ(Count(second, "ETA0"), 1u);
    fs::copy_file(pdf, std::string(TestBinaryDir()) + "/library-print-group.pdf", fs::copy_options::overwrite_existing);

    // Print Library Sector (Command-P) over the groups 1 to 3: the first group's two pages, then one page each; the
    // shown group stays.
    LibraryShowGroup(2);
    std::string all = tmp_ / "all.pdf";
    answer.allPages = false;
    answer.firstPage = 1;
    answer.lastPage = 3;
    answer.pdfPath = all;
    PrintScriptDialog(answer);
    FilePrintCommand();
    std::string allText = tmp_ / "all.txt";
    ASSERT_EQ(RunTool({"/usr/bin/pdftotext", all, allText}), 0);
    found = ReadText(allText);
    EXPECT_EQ(Count(found, "\f"), 4u);
    EXPECT_EQ(Count(found, "ETA0"), 33u);
    EXPECT_NE(found.find("C"), std::string::npos);
    EXPECT_EQ(libraryState.currentGroup, 2);
}

// File > Page Setup with the library in front sets the library's own page format, which its print jobs take; a
// cancelled dialog keeps the format chosen before.
TEST_F(LibraryWindowTest, PageSetupWithTheLibraryInFrontSetsTheLibrarysPageFormat) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(FrontDocumentWindow(), LibraryWindowRef);
    ASSERT_EQ(LibraryPageFormat(), nullptr);
    PageSetupAnswer landscape;
    landscape.orientation = kPrintLandscape;
    PrintScriptPageSetup(landscape);
    FilePageSetupCommand();
    EXPECT_EQ(PrintScriptedLeft(), 0u) << "Page Setup was shown";
    ASSERT_NE(LibraryPageFormat(), nullptr);
    EXPECT_EQ(LibraryPageFormat()->orientation, kPrintLandscape);

    PageSetupAnswer cancel;
    cancel.accept = false;
    cancel.orientation = kPrintPortrait;
    PrintScriptPageSetup(cancel);
    FilePageSetupCommand();
    EXPECT_EQ(LibraryPageFormat()->orientation, kPrintLandscape);
}

TEST_F(LibraryWindowTest, ASymbolWindowExportsAsPdfAndDxfButNotAContactWithoutDesignation) {
    std::string file = tmp_ / "Motor.vrs";
    SymbolRecord r{};
    BuildShapeSymbol(r, 0, {"Motor", "", 100, 0});
    ASSERT_EQ(SymbolSaveRecord(file, r), kStatusOK);
    SymbolRecordRelease(r);
    ASSERT_EQ(SymbolOpenFile(file), kStatusOK);
    Win* editor = FrontSymbolEditor();
    ASSERT_NE(editor, nullptr);

    std::string pdf = tmp_ / "Motor.pdf";
    PanelScript({pdf});
    EXPECT_EQ(SymbolExportAs(editor, 1), kStatusOK);
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
    std::string dxf = tmp_ / "Motor.dxf";
    PanelScript({dxf});
    EXPECT_EQ(SymbolExportAs(editor, 2), kStatusOK);
    EXPECT_EQ(RunTool({"/usr/bin/python3", std::string(TestSourceDir()) + "/tests/scripts/dxf_export_audit.py",
                       "--files", dxf}),
              0);
    // A contact without designation and position field could never find its device: it is no symbol file; the user
    // is told and no panel asks. (A device gets its designation when it is placed and needs none here.)
    GraphicWindowRecordOf(editor)->graphic->symKind = 0x501;
    CountAlerts();
    PanelScript({""});
    EXPECT_EQ(SymbolExportAs(editor, 0), 8710);
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(PanelScriptedLeft(), 1u);
    EXPECT_EQ(SymbolExportAs(editor, 1), kStatusCancel) << "the panel answer left over";
    // SVG is not offered for symbols: nothing is asked.
    EXPECT_EQ(SymbolExportAs(editor, 3), kStatusOK);
    EXPECT_EQ(PanelScriptedLeft(), 0u);
}

} // namespace
