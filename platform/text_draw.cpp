// Drawing text lines into drawing contexts: the text matrix and position kept with the context, glyphs upright in
// the y-up space the text matrix maps from.
#include "platform/gfx_context.h"
#include "platform/text.h"
#include "platform/text_internal.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The text state lives on the context's cairo context, so that it goes when the context goes.
struct TextState {
    GfxMatrix matrix;
};

const cairo_user_data_key_t kTextStateKey{};

TextState* TextStateOf(GfxContext* ctx) {
    // Straight from the record: asking for the context ready to draw would write out merged strokes.
    cairo_t* cr = ctx ? ctx->cr : nullptr;
    if (!cr) return nullptr;
    auto* state = static_cast<TextState*>(cairo_get_user_data(cr, &kTextStateKey));
    if (!state) {
        state = new TextState;
        if (cairo_set_user_data(cr, &kTextStateKey, state, [](void* p) { delete static_cast<TextState*>(p); }) !=
            CAIRO_STATUS_SUCCESS) {
            delete state;
            return nullptr;
        }
    }
    return state;
}

// Whether lines drawn into the context's target may show their cached glyph runs: pango's renderer shows plain
// glyphs there too (targets that embed the text with its glyphs, such as PDF, keep going through pango).
bool TextDrawnFromRuns(cairo_t* cr) {
    return TextGlyphRunDrawing() && !cairo_surface_has_show_text_glyphs(cairo_get_target(cr));
}

// Glyphs larger than this many pixels to the em are filled as outlines. cairo would otherwise render each into a mask
// of its full size (up to about ten thousand pixels square) however little of it the view shows, which a deep zoom
// or a text scaled up by damaged data turns into seconds per glyph.
constexpr double kTextGlyphMaskMost = 1024;

// Outlines are made at no more than this many pixels to the em. FreeType scales a face to at most 65535 pixels, and
// cairo, asked for a larger scaled font, fails half-way and loses what it had made. Larger outlines are made under
// the current matrix scaled down and put back under the full one: a path copied out of cairo is in user space, so the
// glyphs land at the size and place the full matrix gives them.
constexpr double kTextOutlinePixelsMost = 16384;

// Appends glyph outlines through makePath (which adds them from cairo's current point), pixels being their size to the
// em under the current matrix. Outlines of no finite size, or too large to scale down to an invertible matrix, are
// left out: they could not be drawn, and a failed matrix would put the whole context into cairo's error state.
template <class MakePath> void TextAppendOutlines(cairo_t* cr, double pixels, MakePath makePath) {
    if (pixels <= kTextOutlinePixelsMost) {
        makePath();
        return;
    }
    if (!std::isfinite(pixels)) return;
    cairo_matrix_t user, reduced, check;
    cairo_get_matrix(cr, &user);
    reduced = user;
    double k = kTextOutlinePixelsMost / pixels;
    cairo_matrix_scale(&reduced, k, k);
    check = reduced;
    if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) return;
    cairo_set_matrix(cr, &reduced);
    makePath();
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_matrix(cr, &user);
    cairo_new_path(cr);
    if (path && path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

// The largest pixel size, to the em, of the current font under the current matrix.
double TextDevicePixelsPerEm(cairo_t* cr) {
    cairo_matrix_t font, user;
    cairo_get_font_matrix(cr, &font);
    cairo_get_matrix(cr, &user);
    cairo_matrix_multiply(&font, &font, &user);
    return std::max(std::hypot(font.xx, font.yx), std::hypot(font.xy, font.yy));
}

// The height of a pango line in pixels under the current matrix.
double TextLinePixelHeight(cairo_t* cr, PangoLayoutLine* line) {
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    double scale = std::max(std::hypot(user.xx, user.yx), std::hypot(user.xy, user.yy));
    return double(logical.height) / PANGO_SCALE * scale;
}

void TextSetFirstRunColor(cairo_t* cr, PangoLayoutLine* line) {
    for (GSList* l = line->runs; l; l = l->next) {
        auto* run = static_cast<PangoGlyphItem*>(l->data);
        if (!run || !run->item) continue;
        for (GSList* a = run->item->analysis.extra_attrs; a; a = a->next) {
            auto* attr = static_cast<PangoAttribute*>(a->data);
            if (attr->klass->type == PANGO_ATTR_FOREGROUND) {
                const PangoColor& c = reinterpret_cast<PangoAttrColor*>(attr)->color;
                cairo_set_source_rgb(cr, c.red / 65535., c.green / 65535., c.blue / 65535.);
                return;
            }
        }
    }
}

// A pango line from cairo's current point: glyphs past the mask size as filled outlines, in the colour of the line's
// first coloured run.
void TextShowLine(cairo_t* cr, PangoLayoutLine* pangoLine) {
    double pixels = TextLinePixelHeight(cr, pangoLine);
    if (pixels > kTextGlyphMaskMost) {
        TextSetFirstRunColor(cr, pangoLine);
        TextAppendOutlines(cr, pixels, [&] { pango_cairo_layout_line_path(cr, pangoLine); });
        cairo_fill(cr);
    } else {
        pango_cairo_show_layout_line(cr, pangoLine);
    }
}

// The line's runs as pango's cairo renderer shows them, under the current matrix with the origin at (0, 0): the
// origin goes through cairo's current point as there, each run sets its colour (black where it has none) and
// font and shows its glyphs. Nothing is saved and restored around the runs; the path is left empty.
void TextShowGlyphRuns(cairo_t* cr, const TextGlyphRuns& runs) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    double originX = 0, originY = 0;
    cairo_get_current_point(cr, &originX, &originY);
    cairo_new_path(cr);
    constexpr size_t kStackGlyphs = 128;
    cairo_glyph_t stackGlyphs[kStackGlyphs];
    std::vector<cairo_glyph_t> heapGlyphs;
    for (const TextGlyphRun& run : runs.runs) {
        if (!run.colored && !run.alpha) {
            cairo_set_source_rgb(cr, 0, 0, 0);
        } else {
            double red = 0, green = 0, blue = 0, alpha = 1;
            if (run.colored) {
                red = run.red / 65535.;
                green = run.green / 65535.;
                blue = run.blue / 65535.;
            }
            if (run.alpha) alpha = run.alpha / 65535.;
            cairo_set_source_rgba(cr, red, green, blue, alpha);
        }
        cairo_set_scaled_font(cr, run.font);
        cairo_glyph_t* glyphs = stackGlyphs;
        if (run.count > kStackGlyphs) {
            heapGlyphs.resize(run.count);
            glyphs = heapGlyphs.data();
        }
        double baseX = originX + double(run.x) / PANGO_SCALE, baseY = originY + double(run.y) / PANGO_SCALE;
        for (size_t i = 0; i < run.count; ++i) {
            const TextGlyph& g = runs.glyphs[run.first + i];
            glyphs[i].index = g.index;
            glyphs[i].x = baseX + double(g.x) / PANGO_SCALE;
            glyphs[i].y = g.y == 0 ? baseY : baseY + double(g.y) / PANGO_SCALE;
        }
        double pixels = TextDevicePixelsPerEm(cr);
        if (pixels > kTextGlyphMaskMost) {
            TextAppendOutlines(cr, pixels, [&] { cairo_glyph_path(cr, glyphs, int(run.count)); });
            cairo_fill(cr);
        } else {
            cairo_show_glyphs(cr, glyphs, int(run.count));
        }
    }
}

} // namespace

void TextSetMatrix(GfxContext* ctx, const GfxMatrix& matrix) {
    if (TextState* state = TextStateOf(ctx)) state->matrix = matrix;
}

GfxMatrix TextGetMatrix(GfxContext* ctx) {
    TextState* state = TextStateOf(ctx);
    return state ? state->matrix : GfxMatrix{};
}

void TextSetPosition(GfxContext* ctx, double x, double y) {
    if (TextState* state = TextStateOf(ctx)) {
        state->matrix.tx = x;
        state->matrix.ty = y;
    }
}

void TextLineDraw(const TextLine* line, GfxContext* ctx) {
    TextState* state = TextStateOf(ctx);
    if (!line || !state) return;
    cairo_t* cr = GfxContextCairoForDrawing(ctx);
    if (!cr) return;
    const GfxMatrix& m = state->matrix;
    // Glyph space: the text matrix, then y up (pango lays out with y down).
    cairo_matrix_t text;
    cairo_matrix_init(&text, m.a, m.b, -m.c, -m.d, m.tx, m.ty);
    if (const TextGlyphRuns* runs = TextDrawnFromRuns(cr) ? TextLineGlyphRuns(line) : nullptr) {
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        cairo_transform(cr, &text);
        TextShowGlyphRuns(cr, *runs);
        cairo_set_matrix(cr, &user);
    } else {
        // Drawn without saving cairo's whole state: only the matrix is changed and put back, and the path the line
        // leaves is cleared (every drawing operation sets its own source again).
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        cairo_transform(cr, &text);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        if (PangoLayoutLine* pangoLine = TextLinePangoLine(line)) {
            TextShowLine(cr, pangoLine);
        }
        cairo_new_path(cr);
        cairo_set_matrix(cr, &user);
    }
    double advance = TextLineAdvance(line);
    state->matrix.tx += m.a * advance;
    state->matrix.ty += m.b * advance;
}

void TextLineDrawOutline(const TextLine* line, GfxContext* ctx) {
    PangoLayoutLine* pangoLine = TextLinePangoLine(line);
    TextState* state = TextStateOf(ctx);
    if (!pangoLine || !state) return;
    cairo_t* cr = GfxContextCairoForDrawing(ctx);
    if (!cr) return;
    const GfxMatrix& m = state->matrix;
    // The outline path is made under the text matrix and stroked in user space, so the line width is the user
    // space's, as for any other stroke.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_matrix_t text;
    cairo_matrix_init(&text, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &text);
    cairo_scale(cr, 1, -1);
    cairo_move_to(cr, 0, 0);
    TextAppendOutlines(cr, TextLinePixelHeight(cr, pangoLine), [&] { pango_cairo_layout_line_path(cr, pangoLine); });
    cairo_restore(cr);
    const GfxColor& c = ctx->st.stroke;
    cairo_save(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr, ctx->st.lineWidth);
    cairo_set_line_join(cr, ctx->st.join == GfxLineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : ctx->st.join == GfxLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
    cairo_restore(cr);
    double advance = TextLineAdvance(line);
    state->matrix.tx += m.a * advance;
    state->matrix.ty += m.b * advance;
}
