// Placing library symbols on a page as the placing tool's click does (the symbol's group added at the press point,
// fitted to the page's scale, its reference registered and the page's references and label fields brought in step,
// the selection recalculated), next to the floor of a placement: a bare loop appending the same blocks to a page.
// Two series, each in the designation style the shipped page templates write (numbered) and in the positional style
// new projects take from the default preferences: 1,000, 2,000, 4,000 and 8,000 placements on one page, and one
// placement on a page of 50 symbols and more while 0, 20,000, 40,000 and 80,000 references (devices with their tags,
// every fourth with a contact slot) lie on the project's other pages. The ratio ours / floor stays flat from size to
// size when a placement costs what it touches. Then the same placements in the numbered style on pages that also hold
// what makes a click reach beyond its symbol: four wires joining interruption points whose potential goes on to a later
// page, a PLC module with its points and a module part, a symbol whose reference carries a change mark when the click
// comes, a list table on a page shown in a window (that one needs a display: run under xvfb-run), and wires beside the
// clicks with the placed symbols inserted into wires (the window's view option 0x80), each beside
// appending the same blocks to a page holding the same. Times are the process's processor time.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "bench/bench_project.h"
#include "core/contact_slots.h"
#include "core/data_buffer.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_census.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_fields.h"
#include "editing/symbol_place.h"
#include "editing/tools.h"
#include "editing/wires.h"
#include "library/symbol_file.h"
#include "lists/reference_sync.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

constexpr int kPages = 100;

double ProcessNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A library symbol of that kind: a box, a designation field when `ken` is not 0 (its field kind), `pins` pins whose
// field kind is `pinKind`, and the image of its contacts (a contact slot for each placement) when `slot` is.
SymbolRecord MakeSymbolOf(uint32_t kind, uint32_t ken, int pins, uint32_t pinKind, bool slot) {
    GraphicRecord* c = GraphicCreateCanvas(0);
    c->symKind = kind;
    std::memcpy(c->symName + 1, "Spule", 5);
    c->symName[0] = 5;
    SymbolFieldAllowances(c);
    PenReset();
    ObjNewRect(c, 0, 0, 20, 40, 0);
    if (ken) {
        FieldItemHead h{};
        h.code = 0xC1;
        h.frame = {22, 0, 20, 8};
        h.argument = ken;
        ObjNewField(c, h, ShortStringFrom("-K"), FourCC("sKen"), 0);
    }
    for (int pin = 0; pin < pins; ++pin) {
        FieldItemHead a{};
        a.code = kKindAns;
        a.frame = {12, float(pin * 40 - 4), 10, 8};
        a.argument = pinKind;
        ObjNewAns(c, a, {10, float(pin * 40)}, ShortStringFrom(pin ? "A2" : "A1"), 0);
    }
    if (slot) {
        FieldItemHead q{};
        q.code = 0xC6;
        q.frame = {-10, 44, 30, 8};
        q.argument = kind;
        ObjNewField(c, q, ShortString{}, FourCC("sQue"), 0);
    }
    for (int32_t i = 1; i <= ObjIndexCount(c); ++i)
        ObjUpdateBounds(c, ObjIndexEntry(c, i));
    SymbolRecord record{};
    SymbolRecordFromCanvas(c, record, false);
    GraphicDispose(c);
    return record;
}

// A contactor's coil symbol as the library gives it: a box, its designation field (the device's own, given when it is
// placed), two pins and the image of its contacts.
SymbolRecord MakeSymbol() {
    return MakeSymbolOf(kSymContactor | 1, kSymContactor | kSymMain | 1, 2, 0, true);
}

// The designation style of the project: the one the shipped page templates write ("knn_pre_upr_din": by number,
// signs shown, capitals, terminals in the compact form), or the style new projects take from the default
// preferences: positional (the page and column, and a free index).
constexpr uint32_t kTemplateStyle = 2 | 0x10 | 0x400 | 0x800;
constexpr uint32_t kDefaultStyle = 3077;
uint32_t gStyle = kDefaultStyle;
bool gReport = false;      // the profiling run tells what the placements made
uint32_t gViewOptions = 0; // the page window's view options: 0x80 inserts placed symbols into the wires

void OpenProject(int refsElsewhere) {
    BenchOpenEmptyProject();
    ProSetBmkFlags(gStyle);
    for (int p = 1; p <= kPages; ++p) {
        PageRecord r{};
        r.state = kPageUsed;
        r.number = int16_t(p);
        r.file = int16_t(p);
        PgeAdd(r);
    }
    PgeMapRebuild();
    // References of the other pages: contactors with their tags (numbered from 1, as placing them gave them),
    // every fourth with a contact slot, spread over pages 2 to 100.
    for (int i = 0; i < refsElsewhere; ++i) {
        SymRef r{};
        int page = 2 + i % (kPages - 1);
        r.kind = kSymContactor | kSymOwnTag | kSymMain | 1;
        r.pgeRef = uint32_t(page);
        r.lage = page * 10 + i % 10;
        r.ptH = int16_t(i % 400), r.ptV = int16_t(i / 400 % 300);
        uint32_t ref = SymRefAdd(r);
        KenRecord tag{};
        tag.kind = kSymContactor | kSymOwnTag | 11;
        tag.number = int16_t(1 + i % 30000);
        SymRefSetKen(ref, KenAdd(tag, ShortStringFrom("K" + std::to_string(tag.number))));
        if (i % 4 == 0) QueCreate(ref, int16_t(kSymContactor | 1));
    }
}

GraphicRecord* NewPage() {
    GraphicRecord* g = GraphicCreatePage(1, 0);
    g->owner = 1;
    g->pageNumber = 1;
    g->pfad = {0, 0, 100, 100};
    return g;
}

FloatPoint Spot(int k) {
    return {float(40 + (k % 40) * 25), float(60 + (k / 40 % 60) * 15)};
}

// One placement as the placing tool's click makes it on the page's record (the library's copy of the symbol and the
// window's menus and info bar aside): the symbol placed before deselected, the new one placed, its undo step
// recorded, the page marked modified and the selection counted, and in the insert mode the wires under it cut between
// its pins; its processor time.
double Place(GraphicRecord* g, const SymbolRecord& symbol, int k) {
    FloatPoint p = Spot(k);
    double start = ProcessNow();
    if (GraphicSelectionCount(g) > 0) GraphicDeselectAll(g);
    const int32_t first = ObjIndexCount(g) + 1;
    GraphicWireModeReset(g, gViewOptions);
    GraphicPlaceSymbol(g, p.x, p.y, symbol);
    GraphicInsertSymbolsInWires(g);
    ToolFinishCreation(g, first);
    GraphicUpdateSelectionFrom(g, first);
    return ProcessNow() - start;
}

// The floor: the blocks of the symbol's definition appended to the page as new objects.
double Append(GraphicRecord* g, const SymbolRecord& symbol) {
    double start = ProcessNow();
    const uint8_t* def = DataBytes(symbol.definition);
    int64_t length = DataLength(symbol.definition);
    uint32_t count = length >= 8 ? LoadU32(def) : 0;
    int64_t at = 8;
    for (uint32_t b = 0; b < count && at + 12 <= length; ++b) {
        uint32_t size = LoadU32(def + at);
        if (size < 12 || at + size > length) break;
        uint32_t offset = ObjNew(g, int32_t(size), 0);
        uint8_t* to = offset ? StreamPtr(g, offset, int32_t(size)) : nullptr;
        if (to) std::memcpy(to, def + at, size);
        at += size;
    }
    return ProcessNow() - start;
}

// What the page holds besides the placed symbols.
enum class Mix { Plain, Wires, Plc, Marks, ListInWindow, InsertIntoWires };
constexpr Mix kMixes[] = {Mix::Wires, Mix::Plc, Mix::Marks, Mix::ListInWindow, Mix::InsertIntoWires};

const char* MixName(Mix m) {
    switch (m) {
    case Mix::Wires:
        return "4 wires, each from an interruption point going on to a later page to one coming from it";
    case Mix::Plc:
        return "a PLC module with 16 points and a module part";
    case Mix::Marks:
        return "a coil whose reference carries a change mark at each click";
    case Mix::ListInWindow:
        return "a list table, the page shown in a window";
    case Mix::InsertIntoWires:
        return "40 wires beside the clicks, placed symbols inserted into wires";
    default:
        return "nothing else";
    }
}

// A schematic window without views, which the page is bound to: what the placement redraws there is marked in the
// window's record alone.
struct BenchWindow {
    GraphicWindowRecord record{};
    Win* window = nullptr;
    BenchWindow() {
        window = WinCreate(WinOptions{});
        if (!window) return;
        record.head.kindWord = kWindowSchematic;
        WindowSetRecord(window, &record.head);
    }
    ~BenchWindow() {
        if (!window) return;
        WindowSetRecord(window, nullptr);
        WinDispose(window);
    }
};

struct MixState {
    uint32_t marked = 0; // the reference marked before each click
    std::unique_ptr<BenchWindow> window;
};

// Draws the mix on the page, placed by the placing tool's own code to the right of where the clicks go; the page's
// selection is cleared again.
void DrawMix(GraphicRecord* g, Mix mix, MixState& state) {
    auto place = [&](const SymbolRecord& s, float x, float y) {
        if (GraphicSelectionCount(g) > 0) GraphicDeselectAll(g);
        GraphicPlaceSymbol(g, x, y, s);
        uint32_t ref = GraphicSymbolRefAt(g, g->selIndex);
        GraphicDeselectAll(g);
        return ref;
    };
    switch (mix) {
    case Mix::Wires: {
        SymbolRecord forward = MakeSymbolOf(0x102, 0, 1, 0x100, false);
        SymbolRecord backward = MakeSymbolOf(0x101, 0, 1, 0x100, false);
        for (int k = 0; k < 4; ++k) {
            float y = float(60 + 20 * k);
            place(forward, 1090, y);
            place(backward, 1390, y);
            PenReset();
            ObjNewLine(g, 1100, y, 1400, y, 0);
            ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        }
        GraphicRelinkWires(g);
        SymbolRecordRelease(forward);
        SymbolRecordRelease(backward);
        break;
    }
    case Mix::Plc: {
        SymbolRecord module = MakeSymbolOf(kSymPlcModule | 1, kSymPlcModule | 5, 0, 0, false);
        SymbolRecord part = MakeSymbolOf(kSymPlcModule | 1, 0, 0, 0, false);
        SymbolRecord point = MakeSymbolOf(kSymPlcPoint | 1, 0, 1, kSymPlcPoint, false);
        place(module, 1100, 100);
        for (int k = 0; k < 16; ++k)
            place(point, 1120, float(140 + 20 * k));
        place(part, 1100, 600);
        SymbolRecordRelease(module);
        SymbolRecordRelease(part);
        SymbolRecordRelease(point);
        break;
    }
    case Mix::Marks: {
        SymbolRecord coil = MakeSymbol();
        state.marked = place(coil, 1100, 100);
        SymbolRecordRelease(coil);
        break;
    }
    case Mix::ListInWindow: {
        ListItemHead h{};
        h.head = {kKindList, 0};
        h.frame = {1100, 100, 200, 400};
        h.kind = 0x100;
        h.header = 20;
        h.height = 10;
        uint8_t bytes[48];
        std::memcpy(bytes, &h, 48);
        PenReset();
        ObjNewList(g, bytes, nullptr, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        state.window = std::make_unique<BenchWindow>();
        if (state.window->window) {
            state.window->record.graphic = g;
            state.window->record.displayFlags = gStyle;
            g->window = state.window->window;
        }
        break;
    }
    case Mix::InsertIntoWires:
        PenReset();
        for (int k = 0; k < 40; ++k) {
            ObjNewLine(g, float(1100 + 10 * k), 0, float(1100 + 10 * k), 1000, 0);
            ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        }
        break;
    default:
        break;
    }
    gViewOptions = mix == Mix::InsertIntoWires ? 0x80 : 0;
    RefreshFlags = 0;
}

// `placements` placements on one fresh page of a fresh project holding the mix, or their floor.
double ManyPlacements(const SymbolRecord& symbol, int placements, bool floor, Mix mix = Mix::Plain) {
    OpenProject(0);
    GraphicRecord* g = NewPage();
    MixState state;
    DrawMix(g, mix, state);
    RefreshFlags = 0;
    double total = 0;
    for (int k = 0; k < placements; ++k) {
        if (!floor && state.marked) SymRefMarkText(state.marked, 0);
        total += floor ? Append(g, symbol) : Place(g, symbol, k);
    }
    if (gReport) std::printf("%u references, %u tags, %u contact slots\n", SymRefCount(), KenCount(), QueCount());
    g->window = nullptr;
    GraphicDispose(g);
    ProDisposeTables();
    return total;
}

// 1k, 2k, 4k and 8k placements on one page holding `mix`, each beside appending the same blocks; the four ratios.
std::array<double, 4> PlacementSeries(const SymbolRecord& symbol, int runs, Mix mix) {
    const int counts[4] = {1000, 2000, 4000, 8000};
    std::array<double, 4> ratios{};
    for (int s = 0; s < 4; ++s) {
        int n = counts[s];
        std::string name = std::to_string(n) + " placements";
        BenchFigures f = BenchCompareTimed(
            name.c_str(), runs, [&] { return ManyPlacements(symbol, n, false, mix); },
            [&] { return ManyPlacements(symbol, n, true, mix); }, "appending");
        ratios[s] = f.ratio;
    }
    return ratios;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    SymbolRecord symbol = MakeSymbol();
    if (argc > 3 && std::strcmp(argv[2], "series") == 0) {
        // The 1k-8k series of one page alone, in the templates' style: its mix as the profiling run numbers it.
        gStyle = kTemplateStyle;
        Mix mix = Mix(std::atoi(argv[3]));
        std::printf("placements on a page that also holds %s, designation style %u (process processor time)\n",
                    MixName(mix), gStyle);
        std::array<double, 4> ratios = PlacementSeries(symbol, runs, mix);
        std::printf("ratio growth 1k -> 2k -> 4k -> 8k: %.2f %.2f %.2f\n", ratios[1] / ratios[0], ratios[2] / ratios[0],
                    ratios[3] / ratios[0]);
        SymbolRecordRelease(symbol);
        return 0;
    }
    if (argc > 2) {
        // That many placements on one page alone, for profiling; a third argument names the style, a fourth the mix
        // of the page (1 wires, 2 PLC, 3 marks, 4 list table in a window, 5 insert mode beside wires).
        int n = std::atoi(argv[2]);
        if (argc > 3) gStyle = uint32_t(std::atoi(argv[3]));
        Mix mix = argc > 4 ? Mix(std::atoi(argv[4])) : Mix::Plain;
        gReport = true;
        std::printf("%d placements: %.2f ms\n", n, ManyPlacements(symbol, n, false, mix) * 1e3);
        SymbolRecordRelease(symbol);
        return 0;
    }
    for (uint32_t style : {kTemplateStyle, kDefaultStyle}) {
        gStyle = style;
        const char* what =
            style & kBmkPositional ? "positional, as new projects take it" : "numbered, as the templates";
        std::printf("placements on one page, designation style %u (%s; process processor time)\n", style, what);
        std::array<double, 4> ratios = PlacementSeries(symbol, runs, Mix::Plain);
        std::printf("ratio growth 1k -> 2k -> 4k -> 8k: %.2f %.2f %.2f (1.00 = a placement costs the same however "
                    "full the page)\n",
                    ratios[1] / ratios[0], ratios[2] / ratios[0], ratios[3] / ratios[0]);

        std::printf("one click on a page of 50 symbols and more with references elsewhere, designation style %u "
                    "(%s; process processor time)\n",
                    style, what);
        const int elsewhere[4] = {0, 20000, 40000, 80000};
        double clickRatios[4] = {};
        for (int s = 0; s < 4; ++s) {
            OpenProject(elsewhere[s]);
            GraphicRecord* g = NewPage();
            RefreshFlags = 0;
            for (int k = 0; k < 50; ++k)
                Place(g, symbol, k);
            GraphicRecord* floorPage = NewPage();
            for (int k = 0; k < 50; ++k)
                Append(floorPage, symbol);
            // Each run times 20 clicks (the page grows by 20 symbols a run), and its floor appends as many.
            int k = 50;
            std::string name = "click, " + std::to_string(elsewhere[s]) + " refs elsewhere";
            BenchFigures f = BenchCompareTimed(
                name.c_str(), runs,
                [&] {
                    double t = 0;
                    for (int i = 0; i < 20; ++i)
                        t += Place(g, symbol, k++);
                    return t / 20;
                },
                [&] {
                    double t = 0;
                    for (int i = 0; i < 20; ++i)
                        t += Append(floorPage, symbol);
                    return t / 20;
                },
                "appending");
            std::printf("    a click %.1f us, its floor %.2f us\n", f.ours * 1e6, f.baseline * 1e6);
            clickRatios[s] = f.ratio;
            GraphicDispose(g);
            GraphicDispose(floorPage);
            ProDisposeTables();
        }
        std::printf("ratio growth 0 -> 20k -> 40k -> 80k: %.2f %.2f %.2f (1.00 = a click costs the same however many "
                    "references the other pages hold)\n",
                    clickRatios[1] / clickRatios[0], clickRatios[2] / clickRatios[0], clickRatios[3] / clickRatios[0]);
    }
    gStyle = kTemplateStyle;
    for (Mix mix : kMixes) {
        std::printf("placements on a page that also holds %s, designation style %u (process processor time)\n",
                    MixName(mix), gStyle);
        if (mix == Mix::ListInWindow && !BenchWindow().window) {
            std::printf("    no display: run under xvfb-run\n");
            continue;
        }
        std::array<double, 4> ratios = PlacementSeries(symbol, runs, mix);
        std::printf("ratio growth 1k -> 2k -> 4k -> 8k: %.2f %.2f %.2f\n", ratios[1] / ratios[0], ratios[2] / ratios[0],
                    ratios[3] / ratios[0]);
    }
    SymbolRecordRelease(symbol);
    return 0;
}
