// Schematic-like pages for the benchmarks, drawn through the renderer and straight with cairo.
#include "bench_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/status.h"
#include "render/bounds.h"
#include "render/line_styles.h"

namespace {

// Colours are packed as 0xRRGGBB, the order in which SetColor takes them apart.
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000C0, kRed = 0xC00000;

// Takes two end points but stores the second as an offset from the first, so w and h may be zero
// or negative for a line. BenchBuildRecord and AddShape add the start back to get the end point.
BenchPrim Line(float x0, float y0, float x1, float y1, float width, uint32_t color = kBlack, uint16_t dash = 0) {
    return {BenchPrimKind::Line, x0, y0, x1 - x0, y1 - y0, width, color, dash, 0, {}};
}

BenchPrim Shape(BenchPrimKind kind, float x, float y, float w, float h, float width) {
    return {kind, x, y, w, h, width, kBlack, 0, 0, {}};
}

// The size is stored twice: as the height of the frame that BenchBuildRecord gives the text
// object, and as the font size for the pen and the Pango layout.
BenchPrim Text(float x, float y, float w, float size, std::string text, uint32_t color = kBlack) {
    return {BenchPrimKind::Text, x, y, w, size, 0, color, 0, size, std::move(text)};
}

// The result is cut at 63 characters. Formats that use fewer than two numbers are fine, since
// snprintf ignores surplus arguments; the plain names in kFunctions pass through unchanged.
std::string Format(const char* format, int a, int b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

constexpr const char* kFunctions[] = {"Motor protection", "Main contactor", "Pump control", "Fan relay",
                                      "Emergency stop",   "Heater",         "Valve open",   "Valve closed"};

} // namespace

// The page size follows from the grid: 4 columns and 4 rows give 120 + 560 = 680 wide and 80 + 760
// + 160 = 1000 high. The content depends only on the arguments and BENCH_KINDS, so repeated runs
// measure the same page.
BenchPage BenchMakePage(int pageNumber, int columns, int rows) {
    BenchPage page;
    const float cellW = 140, cellH = 190, left = 60, top = 80;
    page.width = left * 2 + cellW * float(columns);
    page.height = top + cellH * float(rows) + 160;
    auto& p = page.prims;
    // Frame, inner frame, column numbers and the title block.
    p.push_back(Shape(BenchPrimKind::Rect, 10, 10, page.width - 20, page.height - 20, 1.0f));
    p.push_back(Shape(BenchPrimKind::Rect, 40, 40, page.width - 80, page.height - 80, 0.5f));
    // There are ten column numbers whatever the number of symbol columns; they divide the width
    // between the margins evenly.
    for (int c = 0; c < 10; ++c)
        p.push_back(Text(left + (page.width - 2 * left) * float(c) / 10, 16, 40, 12, Format("%d", c + 1)));
    // With a height of 1000 the title block starts at 850. Its rows lie 20 apart down to 950, and
    // its upright lines end at 960, the bottom edge of the inner frame.
    float tb = page.height - 150;
    for (int i = 0; i < 6; ++i)
        p.push_back(Line(page.width - 700, tb + 20.0f * float(i), page.width - 40, tb + 20.0f * float(i), 0.5f));
    for (int i = 0; i < 5; ++i)
        p.push_back(Line(page.width - 700 + 130.0f * float(i), tb, page.width - 700 + 130.0f * float(i),
                         page.height - 40, 0.5f));
    p.push_back(Text(page.width - 690, tb + 4, 300, 12, Format("Page %d of the control cabinet", pageNumber)));
    p.push_back(Text(page.width - 690, tb + 24, 300, 10,
                     Format("Drawn 2026-12-%02d, revision %d", 1 + pageNumber % 28, pageNumber % 7)));
    p.push_back(Text(page.width - 560, tb + 44, 300, 10, Format("Project %d / sheet %d", 4711, pageNumber)));
    // Symbols in rows, each joined to the next by a wire; every third wire blue, every fifth a dashed link.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            float x = left + cellW * float(c) + 40, y = top + cellH * float(r) + 40;
            // Gives a device number from 1 to 97 for page numbers from 0 up. Page 1, first cell:
            // 131 % 97 + 1 = 35, so the labels read "-K35.1" and, as 35 % 8 is 3, "Fan relay 35".
            int n = (pageNumber * 131 + r * columns + c) % 97 + 1;
            p.push_back(Shape(BenchPrimKind::Rect, x, y, 40, 60, 0.7f));
            p.push_back(Shape(BenchPrimKind::Oval, x + 14, y + 8, 12, 12, 0.7f));
            p.push_back(Line(x + 20, y - 30, x + 20, y, 0.7f));
            p.push_back(Line(x + 20, y + 60, x + 20, y + 90, 0.7f));
            p.push_back(Text(x + 46, y + 4, 90, 10, Format("-K%d.%d", n, r + 1), kRed));
            p.push_back(Text(x + 46, y + 20, 90, 8, Format(kFunctions[n % 8], 0) + Format(" %d", n)));
            // The colour goes to the upper wire and the dash to the lower one, so a cell such as 0
            // or 15 gets both a blue wire and a dashed one.
            uint32_t color = (r * columns + c) % 3 == 0 ? kBlue : kBlack;
            uint16_t dash = (r * columns + c) % 5 == 0 ? 2 : 0;
            p.push_back(Line(x + 20, y - 30, x + 20 + cellW, y - 30, 0.5f, color));
            p.push_back(Line(x + 20, y + 90, x + 20 + cellW, y + 90, 0.5f, kBlack, dash));
        }
    }
    // BENCH_KINDS limits the page to the kinds whose letters it contains: "lt" keeps lines and
    // texts. The lookup in "lrot" needs the enum values to run from 0 in the order line, rect,
    // oval, text; a new kind needs a letter here.
    if (const char* only = std::getenv("BENCH_KINDS")) {
        std::string keep = only;
        std::erase_if(page.prims,
                      [&](const BenchPrim& p) { return keep.find("lrot"[int(p.kind)]) == std::string::npos; });
    }
    return page;
}

size_t BenchCountObjects(const BenchPage& page) {
    return page.prims.size();
}

// Returns null when the page can't be created. The object constructors are given no style
// arguments, so the style goes through the global Pen, which is reset before and after; pen
// settings made by the caller are lost.
GraphicRecord* BenchBuildRecord(const BenchPage& page) {
    GraphicRecord* g = GraphicCreatePage(1, 0);
    if (!g) return nullptr;
    g->page = FloatRect{0, 0, page.width, page.height};
    PenReset();
    for (const BenchPrim& prim : page.prims) {
        // Set afresh for each primitive, because Pen keeps its values: without this the dash of
        // one wire would carry over to the next symbol.
        Pen.rotation = 0;
        Pen.lineKind = prim.dash;
        Pen.lineCaps = 0;
        Pen.lineWidth = prim.lineWidth;
        Pen.lineColor = prim.color;
        Pen.beginArrow = Pen.endArrow = 0;
        Pen.fillKind = 0;
        Pen.fillColor = 0;
        switch (prim.kind) {
        case BenchPrimKind::Line:
            ObjNewLine(g, prim.x, prim.y, prim.x + prim.w, prim.y + prim.h, 0);
            break;
        case BenchPrimKind::Rect:
            ObjNewRect(g, prim.x, prim.y, prim.w, prim.h, 0);
            break;
        case BenchPrimKind::Oval:
            ObjNewOval(g, FloatRect{prim.x, prim.y, prim.w, prim.h}, 0);
            break;
        case BenchPrimKind::Text: {
            Pen.font = 21;
            Pen.face = 0;
            Pen.textSize = prim.textSize;
            Pen.justification = 0;
            Pen.lineSpacing = 256;
            Pen.textColor = prim.color;
            TextItemHead head{};
            head.code = kKindText;
            head.frame = FloatRect{prim.x, prim.y, prim.w, prim.textSize};
            // The length is a 16-bit count of bytes, so a text must stay below 32768 bytes; the
            // labels made here are far shorter.
            head.length = int16_t(prim.text.size());
            ObjNewText(g, head, prim.text.data(), FourCC('t', 'e', 'x', 't'), 0);
            break;
        }
        }
    }
    // The object index counts from 1, and an entry may be null. Bounds are computed once all
    // objects exist.
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i)
        if (ObjectEntry* e = ObjIndexEntry(g, i)) ObjUpdateBounds(g, e);
    PenReset();
    return g;
}

// ---- The baseline ----

namespace {

void SetColor(cairo_t* cr, uint32_t color) {
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
}

// The dash our renderer gives the line kind at the pen's width, so that both sides stroke the same dashes.
void SetDash(cairo_t* cr, uint16_t dash, float width) {
    // Zeroed first, so that line kind 0 leaves the count at 0 and takes the branch that clears the
    // dash. Clearing is needed because cairo keeps a dash from one stroke to the next.
    DashPattern d{};
    if (dash != 0) DashForLine(d, width, dash);
    if (d.count <= 0) {
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    // Room for ten lengths; the loop and the count passed to cairo are both capped at ten, so a
    // longer pattern is cut.
    double lengths[10];
    for (int32_t i = 0; i < d.count && i < 10; ++i)
        lengths[i] = d.lengths[i];
    cairo_set_dash(cr, lengths, std::min(d.count, 10), 0);
}

// An ellipse in the rect as four Béziers, so that no save and restore is needed for its scale.
void AddOval(cairo_t* cr, const BenchPrim& p) {
    // The usual factor for approximating a quarter circle by one Bézier. For a 12 by 12 oval the
    // radius is 6 and the control points lie about 3.31 from the axis points.
    constexpr double k = 0.5522847498;
    double rx = p.w / 2, ry = p.h / 2, cx = p.x + rx, cy = p.y + ry;
    cairo_move_to(cr, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    cairo_close_path(cr);
}

// Only appends to the current path; the caller sets the style and strokes. Each shape starts its
// own subpath, so many can share one stroke.
void AddShape(cairo_t* cr, const BenchPrim& p) {
    switch (p.kind) {
    case BenchPrimKind::Line:
        cairo_move_to(cr, p.x, p.y);
        cairo_line_to(cr, p.x + p.w, p.y + p.h);
        break;
    case BenchPrimKind::Rect:
        cairo_rectangle(cr, p.x, p.y, p.w, p.h);
        break;
    case BenchPrimKind::Oval:
        AddOval(cr, p);
        break;
    case BenchPrimKind::Text:
        break;
    }
}

// An absolute size is in device units, not points, so the font resolution does not scale it: 10
// becomes 10 * PANGO_SCALE. The caller frees the description.
PangoFontDescription* FontFor(float size) {
    PangoFontDescription* font = pango_font_description_from_string("Helvetica");
    pango_font_description_set_absolute_size(font, double(size) * PANGO_SCALE);
    return font;
}

// The layout keeps its own copy of the font description, so ours can be freed at once. The caller
// owns the layout and must unref it.
PangoLayout* LayoutFor(PangoContext* context, const BenchPrim& p) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = FontFor(p.textSize);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, p.text.data(), int(p.text.size()));
    return layout;
}

// Pango places the layout's top left corner, not its baseline, at the current point.
void ShowLayout(cairo_t* cr, const BenchPrim& p, PangoLayout* layout) {
    SetColor(cr, p.color);
    cairo_move_to(cr, p.x, p.y);
    pango_cairo_show_layout(cr, layout);
}

} // namespace

// Hinting is off for glyph shapes and metrics, so advances are not rounded to whole pixels. The
// caller unrefs the context; the default font map belongs to Pango and is not released here.
PangoContext* BenchMakePangoContext() {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    return context;
}

// Draws all strokes first and all texts after them, so the painting order differs from the page's
// where primitives overlap.
void BenchDrawCairoBatched(cairo_t* cr, const BenchPage& page) {
    // Strokes grouped by style, in the order each style first appears.
    using Style = std::tuple<float, uint32_t, uint16_t>;
    std::map<Style, std::vector<const BenchPrim*>> groups;
    std::vector<Style> order;
    for (const BenchPrim& p : page.prims) {
        if (p.kind == BenchPrimKind::Text) continue;
        Style s{p.lineWidth, p.color, p.dash};
        // The map sorts by style, so the separate list records the order of first appearance; a
        // style joins it only when its group is new.
        auto [it, added] = groups.try_emplace(s);
        if (added) order.push_back(s);
        it->second.push_back(&p);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Style& s : order) {
        cairo_new_path(cr);
        for (const BenchPrim* p : groups[s])
            AddShape(cr, *p);
        cairo_set_line_width(cr, std::get<0>(s));
        SetColor(cr, std::get<1>(s));
        SetDash(cr, std::get<2>(s), std::get<0>(s));
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0);
    PangoContext* context = pango_cairo_create_context(cr);
    for (const BenchPrim& p : page.prims) {
        if (p.kind != BenchPrimKind::Text) continue;
        PangoLayout* layout = LayoutFor(context, p);
        ShowLayout(cr, p, layout);
        g_object_unref(layout);
    }
    g_object_unref(context);
}

// Joins only neighbouring strokes of equal style, which keeps the page's painting order. In the
// first cell the rect, oval and two lines at 0.7 make one stroke; the texts end that run, and the
// blue wire and the dashed black one take a stroke each.
void BenchDrawCairoInRuns(cairo_t* cr, const BenchPage& page) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    PangoContext* context = pango_cairo_create_context(cr);
    using Style = std::tuple<float, uint32_t, uint16_t>;
    bool open = false;
    Style current{};
    auto stroke = [&] {
        // With no run open there is nothing to stroke, as between two texts in a row.
        if (!open) return;
        cairo_set_line_width(cr, std::get<0>(current));
        SetColor(cr, std::get<1>(current));
        SetDash(cr, std::get<2>(current), std::get<0>(current));
        cairo_stroke(cr);
        open = false;
    };
    for (const BenchPrim& p : page.prims) {
        if (p.kind == BenchPrimKind::Text) {
            stroke();
            cairo_set_dash(cr, nullptr, 0, 0);
            PangoLayout* layout = LayoutFor(context, p);
            ShowLayout(cr, p, layout);
            g_object_unref(layout);
            continue;
        }
        Style s{p.lineWidth, p.color, p.dash};
        // The old run must be stroked before current is overwritten, since stroke reads its style
        // from there. It also clears open, so the next test starts a new path.
        if (open && s != current) stroke();
        if (!open) {
            cairo_new_path(cr);
            current = s;
            open = true;
        }
        AddShape(cr, p);
    }
    // A page can end in a stroke, as the wires of the last cell do; without this call the last run
    // would be missing.
    stroke();
    cairo_set_dash(cr, nullptr, 0, 0);
    g_object_unref(context);
}

// The layouts run parallel to page.prims, as BenchMakeLayouts builds them. A text whose layout is
// null or beyond the end of the vector is left out.
void BenchDrawCairoInOrder(cairo_t* cr, const BenchPage& page, const std::vector<PangoLayout*>& layouts,
                           float minimumWidth) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < page.prims.size(); ++i) {
        const BenchPrim& p = page.prims[i];
        if (p.kind == BenchPrimKind::Text) {
            if (i < layouts.size() && layouts[i]) ShowLayout(cr, p, layouts[i]);
            continue;
        }
        cairo_new_path(cr);
        AddShape(cr, p);
        float width = std::max(p.lineWidth, minimumWidth);
        cairo_set_line_width(cr, width);
        SetColor(cr, p.color);
        // The dash follows the primitive's own width, not the raised one: a 0.5 line with a
        // minimum of 1 is stroked 1 wide with the dashes of a 0.5 line.
        SetDash(cr, p.dash, p.lineWidth);
        cairo_stroke(cr);
    }
}

// One slot per primitive, null for those that are not text, so an index into the page also finds
// its layout. Release them with BenchReleaseLayouts.
std::vector<PangoLayout*> BenchMakeLayouts(PangoContext* context, const BenchPage& page) {
    std::vector<PangoLayout*> layouts(page.prims.size(), nullptr);
    for (size_t i = 0; i < page.prims.size(); ++i)
        if (page.prims[i].kind == BenchPrimKind::Text) layouts[i] = LayoutFor(context, page.prims[i]);
    return layouts;
}

void BenchReleaseLayouts(std::vector<PangoLayout*>& layouts) {
    for (PangoLayout* layout : layouts)
        if (layout) g_object_unref(layout);
    // Emptied so that no released pointer stays behind and a second call does nothing.
    layouts.clear();
}
