// Schematic-like pages for the benchmarks: one list of primitives (lines, rectangles, ovals, texts) drawn two ways,
// as objects of a drawing record through the renderer, and straight with cairo and pango as the baseline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

struct GraphicRecord;

enum class BenchPrimKind { Line, Rect, Oval, Text };

// Coordinates in document units (0.25 mm), y down.
struct BenchPrim {
    BenchPrimKind kind;
    float x, y, w, h; // a line runs from (x, y) to (x + w, y + h)
    float lineWidth;  // document units
    uint32_t color;   // 0xRRGGBB, of the line or the text
    uint16_t dash;    // built-in dash number, 0 solid
    float textSize;   // points of the text, in document units
    std::string text;
};

struct BenchPage {
    float width = 0, height = 0;
    std::vector<BenchPrim> prims;
};

// A page with a frame, a title block, column numbers and rows of symbols (a box, an oval contact, two terminal
// stubs, a device tag and a function text) joined by wires, some of them blue or dashed. Every page number gives
// other texts. Eight objects per symbol, plus 27 for the frame.
BenchPage BenchMakePage(int pageNumber, int symbolColumns, int symbolRows);

// The page as objects of a new page drawing record, with their bounds set; the caller disposes it.
GraphicRecord* BenchBuildRecord(const BenchPage& page);

// The baseline, in document units on the cairo context's current transform. Batched: all strokes of one style as one
// path (the fewest strokes raw cairo needs), then the texts. In order: every primitive by itself, in list order.
// Batched texts are laid out on the spot; in order they come from layouts (one per primitive, null for non-texts).
// Lines are at least minimumWidth wide, as the screen pass keeps every line at least half a view point wide.
void BenchDrawCairoBatched(cairo_t* cr, const BenchPage& page);
// In runs: the primitives in list order, as the page stacks them, each run of strokes of one style one path, each
// text laid out on the spot where it comes.
void BenchDrawCairoInRuns(cairo_t* cr, const BenchPage& page);
void BenchDrawCairoInOrder(cairo_t* cr, const BenchPage& page, const std::vector<PangoLayout*>& layouts,
                           float minimumWidth);
// Layouts of the page's texts, one slot per primitive; released with BenchReleaseLayouts.
std::vector<PangoLayout*> BenchMakeLayouts(PangoContext* context, const BenchPage& page);
void BenchReleaseLayouts(std::vector<PangoLayout*>& layouts);
// A pango context for the baseline, laid out in outline units like the renderer's.
PangoContext* BenchMakePangoContext();

// Objects on the page: shapes and texts.
size_t BenchCountObjects(const BenchPage& page);
