// Drawing contexts on cairo: graphics state, paths, painting, gradients, patterns, shadows and images. PDF output
// and path objects live in gfx_pdf.cpp and gfx_path.cpp; the shared record is in gfx_context.h.
#include "platform/gfx_context.h"
#include "platform/gfx_sharp_image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// ---- Matrices ----

GfxMatrix GfxMatrixMakeTranslation(double tx, double ty) {
    return {1, 0, 0, 1, tx, ty};
}
GfxMatrix GfxMatrixMakeScale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}
GfxMatrix GfxMatrixMakeRotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

GfxMatrix GfxMatrixConcat(const GfxMatrix& m1, const GfxMatrix& m2) {
    return {m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d,           m1.c * m2.a + m1.d * m2.c,
            m1.c * m2.b + m1.d * m2.d, m1.tx * m2.a + m1.ty * m2.c + m2.tx, m1.tx * m2.b + m1.ty * m2.d + m2.ty};
}

GfxPoint GfxMatrixMapPoint(const GfxMatrix& m, GfxPoint p) {
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

cairo_matrix_t GfxToCairoMatrix(const GfxMatrix& m) {
    cairo_matrix_t r;
    cairo_matrix_init(&r, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return r;
}

GfxMatrix GfxFromCairoMatrix(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// ---- Context set-up ----

// Narrowest to widest scale below which a transform is taken as flattening everything into a line.
constexpr double kGfxFlattestScaleRatio = 1e-7;

void GfxContextApplyMatrix(GfxContext* ctx) {
    GfxMatrix full = GfxMatrixConcat(ctx->st.ctm, GfxFromCairoMatrix(ctx->base));
    // Invertible when the determinant is finite and not zero, without working out the inverse, and not so flat that it
    // squeezes the plane into a line: the determinant over the square of the largest coefficient is about the
    // ratio of the narrowest to the widest scale.
    double det = full.a * full.d - full.b * full.c;
    bool ok = det != 0 && std::isfinite(det);
    double largest = 0;
    for (double v : {full.a, full.b, full.c, full.d, full.tx, full.ty})
        if (!std::isfinite(v)) ok = false;
    for (double v : {full.a, full.b, full.c, full.d})
        largest = std::max(largest, std::fabs(v));
    if (ok && std::fabs(det) / largest < kGfxFlattestScaleRatio * largest) ok = false;
    // cairo refuses a matrix that cannot be inverted and stops drawing for good; such a transform draws
    // nothing here until it is restored away. A nearly flat one would draw nothing visible either, but cairo
    // dashes and strokes through it at a cost that grows with the flatness (seconds to minutes) and may give up
    // on the context for lack of memory.
    ctx->st.singular = !ok;
    if (ok) {
        cairo_matrix_t m = GfxToCairoMatrix(full);
        cairo_set_matrix(ctx->cr, &m);
    }
}

// The cairo state for a fresh graphics state: CG's defaults.
void GfxContextResetState(GfxContext* ctx) {
    ctx->st = GfxState{};
    ctx->stack.clear();
    ctx->patterns.clear();
    ctx->pending.clear();
    cairo_t* cr = ctx->cr;
    ctx->cairoLine.known = false;
    GfxContextSyncLine(ctx);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    GfxContextApplyMatrix(ctx);
}

void GfxContextAttach(GfxContext* ctx, cairo_t* cr, const cairo_matrix_t& base) {
    ctx->cr = cr;
    ctx->base = base;
    GfxContextResetState(ctx);
}

GfxContext* GfxContextCreateForCairo(cairo_t* cr, const GfxCairoOptions& options) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    auto* ctx = new GfxContext;
    ctx->kind = GfxContextKind::Cairo;
    ctx->mergeStrokes = options.mergeStrokes;
    cairo_matrix_t base;
    cairo_get_matrix(cr, &base);
    if (!options.flipped) {
        cairo_matrix_t flip;
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, options.height);
        cairo_matrix_multiply(&base, &flip, &base);
    }
    cairo_save(cr); // the owner's state comes back on release
    ctx->ownerSaved = true;
    GfxContextAttach(ctx, cairo_reference(cr), base);
    return ctx;
}

GfxContext* GfxContextCreateForImageSurface(cairo_surface_t* surface, bool flipped, GfxContextKind kind) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* ctx = new GfxContext;
    ctx->kind = kind;
    ctx->surface = surface;
    ctx->width = cairo_image_surface_get_width(surface);
    ctx->height = cairo_image_surface_get_height(surface);
    cairo_matrix_t base;
    if (flipped)
        cairo_matrix_init_identity(&base);
    else
        cairo_matrix_init(&base, 1, 0, 0, -1, 0, ctx->height);
    GfxContextAttach(ctx, cr, base);
    return ctx;
}

GfxContext* GfxViewBitmapContextCreate(int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    return GfxContextCreateForImageSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), true,
                                           GfxContextKind::Bitmap);
}

void GfxContextRelease(GfxContext* ctx) {
    if (!ctx) return;
    if (ctx->kind == GfxContextKind::PDF && !ctx->finished) GfxPDFContextFinish(ctx);
    GfxContextFlushPendingStrokes(ctx);
    if (ctx->cr) {
        if (ctx->ownerSaved) {
            for (; !ctx->stack.empty(); ctx->stack.pop_back())
                if (ctx->stack.back().cairoSaved) cairo_restore(ctx->cr);
            cairo_new_path(ctx->cr);
            cairo_restore(ctx->cr);
        }
        cairo_destroy(ctx->cr);
    }
    if (ctx->surface) cairo_surface_destroy(ctx->surface);
    delete ctx;
}

void GfxContextFlush(GfxContext* ctx) {
    if (!ctx) return;
    GfxContextFlushPendingStrokes(ctx);
    if (ctx->cr) cairo_surface_flush(cairo_get_target(ctx->cr));
}

bool GfxContextCanDraw(const GfxContext* ctx) {
    if (!ctx || !ctx->cr || ctx->st.singular) return false;
    if (ctx->kind == GfxContextKind::PDF && !ctx->inPage) return false;
    return true;
}

cairo_surface_t* GfxContextBitmapSurface(const GfxContext* ctx) {
    return ctx && ctx->kind == GfxContextKind::Bitmap ? ctx->surface : nullptr;
}

// ---- Merged strokes ----

// Output contexts pay for every drawing operation, and cairo's cost per stroke grows with the number of strokes on
// a page. Consecutive opaque strokes that look alike are therefore collected into one path, kept in device space
// together with the state they were made in, and stroked once. Changing the line state, the colour or the transform
// does not write them out: the next stroke joins them when its state matches theirs (a transform that differs only
// by its translation matches), and else writes them out before it is collected. They are written out before
// anything else is painted (so that what is painted later stays on top), before the clip changes and at the end of
// a page.

// The parts of two states that decide how a stroke looks, the transform's translation left out.
static bool GfxStrokeStyleEqual(const GfxState& a, const GfxState& b) {
    auto sameLinear = [](const GfxMatrix& m, const GfxMatrix& n) {
        return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d;
    };
    auto sameColor = [](const GfxColor& x, const GfxColor& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    };
    return sameColor(a.stroke, b.stroke) && a.lineWidth == b.lineWidth && a.cap == b.cap && a.join == b.join &&
           a.miterLimit == b.miterLimit && a.dash == b.dash && a.dashPhase == b.dashPhase && sameLinear(a.ctm, b.ctm) &&
           a.clipId == b.clipId && a.antialias == b.antialias && a.blend == b.blend && a.shadow.on == b.shadow.on;
}

static cairo_line_cap_t GfxCairoCap(GfxLineCap cap) {
    return cap == GfxLineCap::Round    ? CAIRO_LINE_CAP_ROUND
           : cap == GfxLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                       : CAIRO_LINE_CAP_BUTT;
}

static cairo_line_join_t GfxCairoJoin(GfxLineJoin join) {
    return join == GfxLineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
           : join == GfxLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                        : CAIRO_LINE_JOIN_MITER;
}

// cairo steps through every dash of a dashed stroke, also where the stroke is outside the view. Drawings put at most
// some thousands of dashes on a path (a dotted line across the largest sheet); a path of far more is damaged data or
// a size no drawing has, and is stroked solid rather than stepping through millions of dashes.
constexpr double kGfxMostDashesOnPath = 100000;

// Whether the current dash pattern, in user space as the path is, repeats more often than that along the path (its
// length measured along the lines and the control polygons of its curves, which are never shorter than the curves).
static bool GfxDashesTooMany(cairo_t* cr) {
    int count = cairo_get_dash_count(cr);
    if (count <= 0) return false;
    std::vector<double> dashes(static_cast<size_t>(count));
    double offset = 0;
    cairo_get_dash(cr, dashes.data(), &offset);
    double period = 0;
    for (double d : dashes)
        period += d;
    // An odd pattern repeats with its on and off parts exchanged.
    if (count % 2) period *= 2;
    if (!(period > 0)) return false;
    cairo_path_t* path = cairo_copy_path(cr);
    double length = 0;
    if (path && path->status == CAIRO_STATUS_SUCCESS) {
        cairo_path_data_t start{}, last{};
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                start = last = d[1];
                break;
            case CAIRO_PATH_LINE_TO:
            case CAIRO_PATH_CURVE_TO:
                for (int p = 1; p < d->header.length; ++p) {
                    length += std::hypot(d[p].point.x - last.point.x, d[p].point.y - last.point.y);
                    last = d[p];
                }
                break;
            case CAIRO_PATH_CLOSE_PATH:
                length += std::hypot(start.point.x - last.point.x, start.point.y - last.point.y);
                last = start;
                break;
            }
        }
    }
    cairo_path_destroy(path);
    return !(length / period <= kGfxMostDashesOnPath);
}

static void GfxStrokeDashesBounded(cairo_t* cr) {
    if (!GfxDashesTooMany(cr)) {
        cairo_stroke(cr);
        return;
    }
    int count = cairo_get_dash_count(cr);
    std::vector<double> dashes(static_cast<size_t>(count));
    double offset = 0;
    cairo_get_dash(cr, dashes.data(), &offset);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, dashes.data(), count, offset);
}

// A line width of 0 asks for the thinnest line the device shows: one device pixel (one point on a page). cairo
// would draw nothing, so the width is set for the stroke only.
static void GfxStrokeWithWidth(cairo_t* cr, double lineWidth) {
    if (lineWidth > 0) {
        GfxStrokeDashesBounded(cr);
        return;
    }
    double dx = 1, dy = 0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    cairo_set_line_width(cr, std::hypot(dx, dy));
    GfxStrokeDashesBounded(cr);
    cairo_set_line_width(cr, 0);
}

static void GfxStrokeWithWidth(GfxContext* ctx) {
    GfxStrokeWithWidth(ctx->cr, ctx->st.lineWidth);
}

// False when the context holds no path, known without copying it: every path this file builds has a current point
// (a path object that adds nothing leaves the path as it was).
static bool GfxPathHeld(cairo_t* cr) {
    return cairo_has_current_point(cr);
}

// The current path in device space (cairo's matrix is left as it was).
static cairo_path_t* GfxCopyDevicePath(cairo_t* cr) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_matrix(cr, &matrix);
    return path;
}

static void GfxAppendDevicePath(cairo_t* cr, const cairo_path_t* path) {
    if (path->status != CAIRO_STATUS_SUCCESS || path->num_data <= 0) return;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    cairo_append_path(cr, path);
    cairo_set_matrix(cr, &matrix);
}

void GfxContextFlushPendingStrokes(GfxContext* ctx) {
    if (!ctx || !ctx->cr || ctx->pending.empty()) return;
    cairo_t* cr = ctx->cr;
    const GfxState& style = ctx->pendingStyle;
    cairo_path_t* current = GfxPathHeld(cr) ? GfxCopyDevicePath(cr) : nullptr;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_path_t merged{CAIRO_STATUS_SUCCESS, ctx->pending.data(), int(ctx->pending.size())};
    cairo_append_path(cr, &merged);
    cairo_matrix_t m = GfxToCairoMatrix(GfxMatrixConcat(style.ctm, GfxFromCairoMatrix(ctx->base)));
    cairo_set_matrix(cr, &m);
    cairo_set_line_width(cr, style.lineWidth);
    cairo_set_line_cap(cr, GfxCairoCap(style.cap));
    cairo_set_line_join(cr, GfxCairoJoin(style.join));
    cairo_set_miter_limit(cr, style.miterLimit);
    cairo_set_dash(cr, style.dash.empty() ? nullptr : style.dash.data(), int(style.dash.size()), style.dashPhase);
    cairo_set_antialias(cr, style.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, style.blend == GfxBlendMode::Multiply ? CAIRO_OPERATOR_MULTIPLY : CAIRO_OPERATOR_OVER);
    const GfxColor& c = style.stroke;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    GfxStrokeWithWidth(cr, style.lineWidth);
    cairo_restore(cr);
    ctx->pending.clear();
    if (!current) return;
    GfxAppendDevicePath(cr, current);
    cairo_path_destroy(current);
}

// ---- Graphics state ----

void GfxSaveGState(GfxContext* ctx) {
    if (!ctx || !ctx->cr) return;
    ctx->stack.push_back(GfxSavedState{ctx->st, false});
}

// cairo's save for the innermost saved level, before that level changes what only cairo's restore can undo (the
// clip).
static void GfxSaveCairoForLevel(GfxContext* ctx) {
    if (ctx->stack.empty() || ctx->stack.back().cairoSaved) return;
    cairo_save(ctx->cr);
    ctx->stack.back().cairoSaved = true;
}

// The line settings with the join the stroke uses, which may differ from the state's where no join shows.
static void GfxContextSyncLineWithJoin(GfxContext* ctx, GfxLineJoin join) {
    if (!ctx || !ctx->cr) return;
    cairo_t* cr = ctx->cr;
    const GfxState& st = ctx->st;
    GfxCairoLine& in = ctx->cairoLine;
    bool all = !in.known;
    if (all || in.width != st.lineWidth) cairo_set_line_width(cr, in.width = st.lineWidth);
    if (all || in.cap != st.cap) cairo_set_line_cap(cr, GfxCairoCap(in.cap = st.cap));
    if (all || in.join != join) cairo_set_line_join(cr, GfxCairoJoin(in.join = join));
    if (all || in.miterLimit != st.miterLimit) cairo_set_miter_limit(cr, in.miterLimit = st.miterLimit);
    if (all || in.dash != st.dash || in.dashPhase != st.dashPhase) {
        in.dash = st.dash;
        in.dashPhase = st.dashPhase;
        cairo_set_dash(cr, in.dash.empty() ? nullptr : in.dash.data(), int(in.dash.size()), in.dashPhase);
    }
    in.known = true;
}

void GfxContextSyncLine(GfxContext* ctx) {
    if (ctx) GfxContextSyncLineWithJoin(ctx, ctx->st.join);
}

// Sets cairo's operator and antialiasing to `to`, where cairo holds those of `from` (both when `all`). The line
// settings follow when something strokes.
static void GfxCairoSetLineState(cairo_t* cr, const GfxState& from, const GfxState& to, bool all) {
    if (all || from.antialias != to.antialias)
        cairo_set_antialias(cr, to.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (all || from.blend != to.blend)
        cairo_set_operator(cr, to.blend == GfxBlendMode::Multiply ? CAIRO_OPERATOR_MULTIPLY : CAIRO_OPERATOR_OVER);
}

static bool GfxMatrixEqual(const GfxMatrix& m, const GfxMatrix& n) {
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty;
}

void GfxRestoreGState(GfxContext* ctx) {
    if (!ctx || !ctx->cr || ctx->stack.empty()) return;
    cairo_t* cr = ctx->cr;
    // Merged strokes are drawn under the clip they were made in.
    if (!ctx->pending.empty() && ctx->pendingStyle.clipId != ctx->stack.back().st.clipId)
        GfxContextFlushPendingStrokes(ctx);
    bool builtSingular = ctx->st.singular;
    if (!ctx->stack.back().cairoSaved) {
        const GfxState& restored = ctx->stack.back().st;
        GfxCairoSetLineState(cr, ctx->st, restored, false);
        bool transformed = builtSingular != restored.singular || !GfxMatrixEqual(ctx->st.ctm, restored.ctm);
        ctx->st = restored;
        ctx->stack.pop_back();
        if (transformed) GfxContextApplyMatrix(ctx);
        // A path begun under a transform that could not be inverted does not outlive it.
        if (builtSingular && GfxPathHeld(cr)) cairo_new_path(cr);
        return;
    }
    // The path is not part of the graphics state: it stays where it was built on the page across cairo's restore.
    cairo_path_t* path = GfxPathHeld(cr) ? cairo_copy_path(cr) : nullptr;
    cairo_matrix_t builtIn;
    cairo_get_matrix(cr, &builtIn);
    cairo_restore(cr);
    ctx->cairoLine.known = false;
    // cairo is back where it was when the level set its clip, which need not be where the level began.
    GfxState inCairo = std::move(ctx->st);
    ctx->st = std::move(ctx->stack.back().st);
    ctx->stack.pop_back();
    GfxCairoSetLineState(cr, inCairo, ctx->st, true);
    GfxContextApplyMatrix(ctx);
    cairo_new_path(cr);
    if (!path) return;
    if (!builtSingular && path->status == CAIRO_STATUS_SUCCESS && path->num_data > 0) {
        cairo_matrix_t restored;
        cairo_get_matrix(cr, &restored);
        cairo_set_matrix(cr, &builtIn);
        cairo_append_path(cr, path);
        cairo_set_matrix(cr, &restored);
    }
    cairo_path_destroy(path);
}

void GfxSetLineWidth(GfxContext* ctx, double width) {
    if (!ctx || !ctx->cr || !std::isfinite(width)) return;
    width = std::max(width, 0.0);
    if (width == ctx->st.lineWidth) return;
    ctx->st.lineWidth = width;
}

void GfxSetLineCap(GfxContext* ctx, GfxLineCap cap) {
    if (!ctx || !ctx->cr || cap == ctx->st.cap) return;
    ctx->st.cap = cap;
}

void GfxSetLineJoin(GfxContext* ctx, GfxLineJoin join) {
    if (!ctx || !ctx->cr || join == ctx->st.join) return;
    ctx->st.join = join;
}

void GfxSetLineDash(GfxContext* ctx, double phase, std::span<const double> lengths) {
    if (!ctx || !ctx->cr) return;
    // Solid lines asked for where they are set already: the common case, known without building a dash.
    if (lengths.empty() && ctx->st.dash.empty() && ctx->st.dashPhase == 0) return;
    GfxDash dash;
    dash.count = std::min(lengths.size(), GfxDash::kMost);
    std::copy_n(lengths.begin(), dash.count, dash.lengths);
    // cairo stops drawing for good on a negative or all-zero dash; such a dash draws solid lines.
    bool usable = !dash.empty();
    bool anyPositive = false;
    for (double v : std::span<const double>(dash.lengths, dash.count)) {
        if (!std::isfinite(v) || v < 0) usable = false;
        if (v > 0) anyPositive = true;
    }
    if (!usable || !anyPositive || !std::isfinite(phase)) {
        dash = GfxDash{};
        phase = 0;
    }
    if (dash == ctx->st.dash && phase == ctx->st.dashPhase) return;
    ctx->st.dash = dash;
    ctx->st.dashPhase = phase;
}

static GfxColor GfxClampColor(GfxColor c) {
    auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return {clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
}

void GfxSetFillColor(GfxContext* ctx, GfxColor color) {
    if (!ctx) return;
    ctx->st.fill = GfxClampColor(color);
    ctx->st.fillPattern = nullptr;
}

void GfxSetStrokeColor(GfxContext* ctx, GfxColor color) {
    if (!ctx) return;
    color = GfxClampColor(color);
    const GfxColor& s = ctx->st.stroke;
    if (color.r == s.r && color.g == s.g && color.b == s.b && color.a == s.a) return;
    ctx->st.stroke = color;
}

void GfxSetGrayFillColor(GfxContext* ctx, double gray, double alpha) {
    GfxSetFillColor(ctx, {gray, gray, gray, alpha});
}
void GfxSetGrayStrokeColor(GfxContext* ctx, double gray, double alpha) {
    GfxSetStrokeColor(ctx, {gray, gray, gray, alpha});
}
GfxColor GfxGetFillColor(const GfxContext* ctx) {
    return ctx ? ctx->st.fill : GfxColor{};
}
GfxColor GfxGetStrokeColor(const GfxContext* ctx) {
    return ctx ? ctx->st.stroke : GfxColor{};
}

void GfxSetShouldAntialias(GfxContext* ctx, bool antialias) {
    if (!ctx || !ctx->cr || antialias == ctx->st.antialias) return;
    ctx->st.antialias = antialias;
    cairo_set_antialias(ctx->cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void GfxSetBlendMode(GfxContext* ctx, GfxBlendMode mode) {
    if (!ctx || !ctx->cr || mode == ctx->st.blend) return;
    ctx->st.blend = mode;
    cairo_set_operator(ctx->cr, mode == GfxBlendMode::Multiply ? CAIRO_OPERATOR_MULTIPLY : CAIRO_OPERATOR_OVER);
}

// cairo flattens curves to device resolution by its own tolerance, finer than any flatness a caller asks for, so
// the setting has no visible effect to emulate.
void GfxSetFlatness(GfxContext*, double) {}

void GfxSetShadowWithColor(GfxContext* ctx, GfxSize offset, double blur, GfxColor color) {
    if (!ctx) return;
    color = GfxClampColor(color);
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height) || !std::isfinite(blur) || color.a == 0) {
        GfxSetShadowOff(ctx);
        return;
    }
    ctx->st.shadow = {true, offset, std::max(blur, 0.0), color};
}

void GfxSetShadow(GfxContext* ctx, GfxSize offset, double blur) {
    GfxSetShadowWithColor(ctx, offset, blur, {0, 0, 0, 1.0 / 3.0});
}

void GfxSetShadowOff(GfxContext* ctx) {
    if (!ctx || !ctx->st.shadow.on) return;
    ctx->st.shadow = {};
}

// ---- Transform ----

void GfxConcatCTM(GfxContext* ctx, const GfxMatrix& m) {
    if (!ctx || !ctx->cr) return;
    if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0) return;
    // The current path keeps its place on the page, as it was built in device space.
    cairo_path_t* path = nullptr;
    if (!ctx->st.singular && GfxPathHeld(ctx->cr)) path = cairo_copy_path(ctx->cr);
    bool wasSingular = ctx->st.singular;
    ctx->st.ctm = GfxMatrixConcat(m, ctx->st.ctm);
    cairo_matrix_t oldMatrix;
    cairo_get_matrix(ctx->cr, &oldMatrix);
    GfxContextApplyMatrix(ctx);
    if (path) {
        if (!wasSingular && !ctx->st.singular && path->status == CAIRO_STATUS_SUCCESS && path->num_data > 0) {
            // Re-add the old path mapped through old user space -> device -> new user space.
            cairo_matrix_t newMatrix;
            cairo_get_matrix(ctx->cr, &newMatrix);
            cairo_set_matrix(ctx->cr, &oldMatrix);
            cairo_new_path(ctx->cr);
            cairo_append_path(ctx->cr, path);
            cairo_set_matrix(ctx->cr, &newMatrix);
        }
        cairo_path_destroy(path);
    }
}

void GfxTranslateCTM(GfxContext* ctx, double tx, double ty) {
    GfxConcatCTM(ctx, GfxMatrixMakeTranslation(tx, ty));
}
void GfxScaleCTM(GfxContext* ctx, double sx, double sy) {
    GfxConcatCTM(ctx, GfxMatrixMakeScale(sx, sy));
}
void GfxRotateCTM(GfxContext* ctx, double radians) {
    GfxConcatCTM(ctx, GfxMatrixMakeRotation(radians));
}
GfxMatrix GfxGetCTM(const GfxContext* ctx) {
    return ctx ? ctx->st.ctm : GfxMatrix{};
}

// ---- Path ----

static bool GfxCanBuildPath(const GfxContext* ctx) {
    return ctx && ctx->cr && !ctx->st.singular;
}

static bool GfxFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

void GfxBeginPath(GfxContext* ctx) {
    if (!ctx || !ctx->cr) return;
    cairo_new_path(ctx->cr);
    ctx->pathShape = GfxPathShape::Empty;
}

void GfxMoveToPoint(GfxContext* ctx, double x, double y) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({x, y})) return;
    cairo_move_to(ctx->cr, x, y);
    ctx->pathShape = ctx->pathShape == GfxPathShape::Empty ? GfxPathShape::Moved : GfxPathShape::Other;
}

void GfxAddLineToPoint(GfxContext* ctx, double x, double y) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({x, y}) || !cairo_has_current_point(ctx->cr)) return;
    cairo_line_to(ctx->cr, x, y);
    ctx->pathShape = ctx->pathShape == GfxPathShape::Moved ? GfxPathShape::OneLine : GfxPathShape::Other;
}

void GfxAddCurveToPoint(GfxContext* ctx, double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({c1x, c1y, c2x, c2y, x, y}) || !cairo_has_current_point(ctx->cr)) return;
    ctx->pathShape = GfxPathShape::Other;
    cairo_curve_to(ctx->cr, c1x, c1y, c2x, c2y, x, y);
}

void GfxAddQuadCurveToPoint(GfxContext* ctx, double cx, double cy, double x, double y) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({cx, cy, x, y}) || !cairo_has_current_point(ctx->cr)) return;
    ctx->pathShape = GfxPathShape::Other;
    double x0, y0;
    cairo_get_current_point(ctx->cr, &x0, &y0);
    // The quadratic's control point two thirds of the way from each end gives the same curve as a cubic.
    cairo_curve_to(ctx->cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0), x + 2.0 / 3.0 * (cx - x),
                   y + 2.0 / 3.0 * (cy - y), x, y);
}

void GfxClosePath(GfxContext* ctx) {
    if (!GfxCanBuildPath(ctx) || !cairo_has_current_point(ctx->cr)) return;
    cairo_close_path(ctx->cr);
    ctx->pathShape = GfxPathShape::Other;
}

void GfxAddRect(GfxContext* ctx, const GfxRect& r) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({r.x, r.y, r.w, r.h})) return;
    cairo_rectangle(ctx->cr, r.x, r.y, r.w, r.h);
    ctx->pathShape = GfxPathShape::Other;
}

void GfxAddEllipseInRect(GfxContext* ctx, const GfxRect& r) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({r.x, r.y, r.w, r.h})) return;
    GfxPath* path = GfxPathCreate();
    GfxPathAddEllipseInRect(path, r);
    GfxAddPath(ctx, path);
    GfxPathRelease(path);
}

void GfxAddArc(GfxContext* ctx, double x, double y, double radius, double startAngle, double endAngle, bool clockwise) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({x, y, radius, startAngle, endAngle})) return;
    ctx->pathShape = GfxPathShape::Other;
    radius = std::fabs(radius);
    if (clockwise)
        cairo_arc_negative(ctx->cr, x, y, radius, startAngle, endAngle);
    else
        cairo_arc(ctx->cr, x, y, radius, startAngle, endAngle);
}

void GfxAddArcToPoint(GfxContext* ctx, double x1, double y1, double x2, double y2, double radius) {
    if (!GfxCanBuildPath(ctx) || !GfxFinite({x1, y1, x2, y2, radius})) return;
    cairo_t* cr = ctx->cr;
    if (!cairo_has_current_point(cr)) return;
    ctx->pathShape = GfxPathShape::Other;
    double x0, y0;
    cairo_get_current_point(cr, &x0, &y0);
    // Unit vectors from the corner (x1, y1) back to the current point and on to (x2, y2).
    double ux = x0 - x1, uy = y0 - y1, vx = x2 - x1, vy = y2 - y1;
    double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    radius = std::fabs(radius);
    if (lu == 0 || lv == 0 || radius == 0) {
        cairo_line_to(cr, x1, y1);
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    double cross = ux * vy - uy * vx;
    double cosAngle = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
    double angle = std::acos(cosAngle); // angle at the corner between the two lines
    if (std::fabs(cross) < 1e-12 || angle < 1e-9) {
        cairo_line_to(cr, x1, y1);
        return;
    }
    double tangentDistance = radius / std::tan(angle / 2);
    double t1x = x1 + ux * tangentDistance, t1y = y1 + uy * tangentDistance;
    double t2x = x1 + vx * tangentDistance, t2y = y1 + vy * tangentDistance;
    // The centre lies on the bisector, radius / sin(angle / 2) from the corner.
    double bx = ux + vx, by = uy + vy, lb = std::hypot(bx, by);
    double centerDistance = radius / std::sin(angle / 2);
    double cx = x1 + bx / lb * centerDistance, cy = y1 + by / lb * centerDistance;
    double a1 = std::atan2(t1y - cy, t1x - cx), a2 = std::atan2(t2y - cy, t2x - cx);
    cairo_line_to(cr, t1x, t1y);
    // Turning from u towards v: the arc runs the short way round.
    if (cross < 0)
        cairo_arc(cr, cx, cy, radius, a1, a2);
    else
        cairo_arc_negative(cr, cx, cy, radius, a1, a2);
}

GfxRect GfxGetPathBoundingBox(const GfxContext* ctx) {
    if (!ctx || !ctx->cr || ctx->st.singular) return {};
    cairo_path_t* path = cairo_copy_path(ctx->cr);
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    if (path->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t& head = path->data[i];
            for (int k = 1; k < head.header.length; ++k) {
                const auto& p = path->data[i + k].point;
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        }
    }
    cairo_path_destroy(path);
    if (minX > maxX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

// ---- Painting ----

// Runs `draw` (which paints with the current path and source) with the context's shadow under it.
template <typename Draw> static void GfxPaintWithShadow(GfxContext* ctx, Draw draw) {
    cairo_t* cr = ctx->cr;
    if (!ctx->st.shadow.on) {
        draw();
        return;
    }
    cairo_push_group(cr);
    draw();
    cairo_pattern_t* group = cairo_pop_group(cr);
    // The offset is in device space with y up; cairo's device space has y down.
    double dx = ctx->st.shadow.offset.width, dy = -ctx->st.shadow.offset.height;
    cairo_device_to_user_distance(cr, &dx, &dy);
    const GfxColor& c = ctx->st.shadow.color;
    double blur = ctx->st.shadow.blur;
    cairo_save(cr);
    if (blur <= 0) {
        cairo_translate(cr, dx, dy);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_mask(cr, group);
    } else {
        // A soft edge: nine faint copies of the silhouette spread over the blur radius and added up, so that the
        // inside keeps the full shadow colour and the edge fades.
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                double sx = i * blur / 2, sy = j * blur / 2;
                cairo_device_to_user_distance(cr, &sx, &sy);
                cairo_save(cr);
                cairo_translate(cr, dx + sx, dy + sy);
                cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a / 9);
                cairo_mask(cr, group);
                cairo_restore(cr);
            }
        }
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_set_source(cr, group);
    cairo_paint(cr);
    cairo_pattern_destroy(group);
}

static void GfxSetSourceColor(GfxContext* ctx, const GfxColor& c) {
    cairo_set_source_rgba(ctx->cr, c.r, c.g, c.b, c.a);
}

// A fill pattern's transform (its own matrix after the one to the device) within the sizes a page can have: finite,
// no factor beyond a million and a determinant not vanishing.
static bool PatternTransformUsable(const cairo_matrix_t& toDevice, cairo_pattern_t* pattern) {
    cairo_matrix_t own, inverse, whole;
    cairo_pattern_get_matrix(pattern, &own);
    inverse = own;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_multiply(&whole, &inverse, &toDevice);
    const cairo_matrix_t* both[] = {&toDevice, &whole};
    for (const cairo_matrix_t* m : both) {
        for (double v : {m->xx, m->yx, m->xy, m->yy, m->x0, m->y0})
            if (!std::isfinite(v) || std::fabs(v) > 1e6) return false;
        if (std::fabs(m->xx * m->yy - m->xy * m->yx) < 1e-9) return false;
    }
    return true;
}

static void GfxFillCurrentPath(GfxContext* ctx, bool evenOdd, bool preserve) {
    cairo_t* cr = ctx->cr;
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (ctx->st.fillPattern) {
        const GfxFillPattern& fp = *ctx->st.fillPattern;
        cairo_matrix_t toDevice = GfxToCairoMatrix(GfxMatrixConcat(fp.matrix, GfxFromCairoMatrix(ctx->base)));
        cairo_path_t* path = preserve ? cairo_copy_path(cr) : nullptr;
        GfxPaintWithShadow(ctx, [&] {
            cairo_save(cr);
            cairo_clip(cr);
            // Cairo asserts (and aborts) on a pattern whose transform to the device it cannot invert on its own,
            // which a damaged drawing's scale can give even when this matrix still inverts: paint only transforms
            // of a size a page can have.
            cairo_matrix_t check = toDevice;
            if (PatternTransformUsable(toDevice, fp.pattern) && cairo_matrix_invert(&check) == CAIRO_STATUS_SUCCESS) {
                cairo_set_matrix(cr, &toDevice);
                cairo_set_source(cr, fp.pattern);
                cairo_paint(cr);
            }
            cairo_restore(cr);
        });
        if (path) {
            if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
            cairo_path_destroy(path);
        }
        return;
    }
    GfxSetSourceColor(ctx, ctx->st.fill);
    if (ctx->st.shadow.on) {
        cairo_path_t* path = preserve ? cairo_copy_path(cr) : nullptr;
        GfxPaintWithShadow(ctx, [&] { cairo_fill(cr); });
        if (path) {
            if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
            cairo_path_destroy(path);
        }
        return;
    }
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
}

static void GfxStrokeCurrentPath(GfxContext* ctx) {
    cairo_t* cr = ctx->cr;
    const GfxState& st = ctx->st;
    if (ctx->mergeStrokes && !st.shadow.on && st.stroke.a == 1) {
        // Opaque strokes of one style look the same stroked one by one or as one path.
        if (!ctx->pending.empty() && !GfxStrokeStyleEqual(st, ctx->pendingStyle)) GfxContextFlushPendingStrokes(ctx);
        cairo_path_t* path = GfxCopyDevicePath(cr);
        if (path->status == CAIRO_STATUS_SUCCESS && path->num_data > 0) {
            if (ctx->pending.empty()) ctx->pendingStyle = st;
            ctx->pending.insert(ctx->pending.end(), path->data, path->data + path->num_data);
        }
        cairo_path_destroy(path);
        cairo_new_path(cr);
        return;
    }
    GfxContextFlushPendingStrokes(ctx);
    // A single straight segment has no joins, so a round join shows nothing. cairo still builds a round pen for
    // each such stroke, and strokes an axis-parallel segment as a box only under a mitred join: most lines of a
    // schematic are such segments.
    bool noJoins = ctx->pathShape == GfxPathShape::OneLine && st.cap != GfxLineCap::Round;
    GfxContextSyncLineWithJoin(ctx, noJoins ? GfxLineJoin::Miter : st.join);
    GfxSetSourceColor(ctx, st.stroke);
    GfxPaintWithShadow(ctx, [&] { GfxStrokeWithWidth(ctx); });
}

void GfxDrawPath(GfxContext* ctx, GfxPathMode mode) {
    if (!ctx || !ctx->cr) return;
    if (!GfxContextCanDraw(ctx)) {
        cairo_new_path(ctx->cr);
        return;
    }
    if (mode != GfxPathMode::Stroke) GfxContextFlushPendingStrokes(ctx);
    switch (mode) {
    case GfxPathMode::Fill:
        GfxFillCurrentPath(ctx, false, false);
        break;
    case GfxPathMode::EOFill:
        GfxFillCurrentPath(ctx, true, false);
        break;
    case GfxPathMode::Stroke:
        GfxStrokeCurrentPath(ctx);
        break;
    case GfxPathMode::FillStroke:
    case GfxPathMode::EOFillStroke:
        GfxFillCurrentPath(ctx, mode == GfxPathMode::EOFillStroke, true);
        GfxStrokeCurrentPath(ctx);
        break;
    }
    cairo_new_path(ctx->cr);
    ctx->pathShape = GfxPathShape::Empty;
}

void GfxFillPath(GfxContext* ctx) {
    GfxDrawPath(ctx, GfxPathMode::Fill);
}
void GfxEOFillPath(GfxContext* ctx) {
    GfxDrawPath(ctx, GfxPathMode::EOFill);
}
void GfxStrokePath(GfxContext* ctx) {
    GfxDrawPath(ctx, GfxPathMode::Stroke);
}

void GfxFillRect(GfxContext* ctx, const GfxRect& rect) {
    GfxBeginPath(ctx);
    GfxAddRect(ctx, rect);
    GfxFillPath(ctx);
}

void GfxStrokeRect(GfxContext* ctx, const GfxRect& rect) {
    GfxBeginPath(ctx);
    GfxAddRect(ctx, rect);
    GfxStrokePath(ctx);
}

void GfxClearRect(GfxContext* ctx, const GfxRect& r) {
    if (!GfxContextCanDraw(ctx) || !GfxFinite({r.x, r.y, r.w, r.h})) return;
    GfxContextFlushPendingStrokes(ctx);
    cairo_t* cr = ctx->cr;
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    if (ctx->kind == GfxContextKind::PDF) {
        // A page has no transparency to clear to; it becomes white paper.
        cairo_set_source_rgb(cr, 1, 1, 1);
    } else {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

static void GfxClipWithRule(GfxContext* ctx, bool evenOdd) {
    if (!ctx || !ctx->cr) return;
    if (ctx->st.singular) {
        cairo_new_path(ctx->cr);
        return;
    }
    GfxContextFlushPendingStrokes(ctx);
    GfxSaveCairoForLevel(ctx);
    cairo_set_fill_rule(ctx->cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(ctx->cr);
    ctx->st.clipId = ++ctx->nextClipId;
}

void GfxClip(GfxContext* ctx) {
    GfxClipWithRule(ctx, false);
}
void GfxEOClip(GfxContext* ctx) {
    GfxClipWithRule(ctx, true);
}

void GfxClipToRect(GfxContext* ctx, const GfxRect& rect) {
    if (!ctx || !ctx->cr) return;
    cairo_path_t* path = cairo_copy_path(ctx->cr);
    cairo_new_path(ctx->cr);
    GfxAddRect(ctx, rect);
    GfxClip(ctx);
    if (path->status == CAIRO_STATUS_SUCCESS && !ctx->st.singular) cairo_append_path(ctx->cr, path);
    cairo_path_destroy(path);
}

GfxRect GfxGetClipBoundingBox(const GfxContext* ctx) {
    if (!ctx || !ctx->cr || ctx->st.singular) return {};
    double x1, y1, x2, y2;
    cairo_clip_extents(ctx->cr, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

GfxRect GfxGetDeviceClipBoundingBox(const GfxContext* ctx) {
    if (!ctx || !ctx->cr || ctx->st.singular) return {};
    cairo_matrix_t user;
    cairo_get_matrix(ctx->cr, &user);
    cairo_identity_matrix(ctx->cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(ctx->cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(ctx->cr, &user);
    return {x1, y1, x2 - x1, y2 - y1};
}

// ---- Gradients ----

// cairo extends a gradient on both sides or on neither. One-sided extension: the gradient's geometry is lengthened
// on the side that is not extended, the stops squeezed into the original part, and the added part made
// transparent with a hard step; then both sides are padded.
static void GfxDrawGradient(GfxContext* ctx, std::span<const GfxGradientStop> stops, bool radial, GfxPoint p0,
                            double r0, GfxPoint p1, double r1, bool extendStart, bool extendEnd) {
    if (!GfxContextCanDraw(ctx) || stops.empty()) return;
    if (!GfxFinite({p0.x, p0.y, p1.x, p1.y, r0, r1}) || r0 < 0 || r1 < 0) return;
    GfxContextFlushPendingStrokes(ctx);
    double before = 0, after = 0; // added lengths in units of the gradient's parameter
    if (extendStart != extendEnd) {
        double& grow = extendStart ? after : before;
        grow = 1;
        if (radial) {
            // The radius must stay non-negative; where it would reach zero, the unextended side holds no circle
            // beyond that point anyway.
            double dr = r1 - r0;
            if (!extendStart && dr > 0) grow = std::min(grow, r0 / dr);
            if (!extendEnd && dr < 0) grow = std::min(grow, r1 / -dr);
        }
    }
    double span = 1 + before + after;
    GfxPoint q0{p0.x - before * (p1.x - p0.x), p0.y - before * (p1.y - p0.y)};
    GfxPoint q1{p1.x + after * (p1.x - p0.x), p1.y + after * (p1.y - p0.y)};
    double s0 = std::max(r0 - before * (r1 - r0), 0.0), s1 = std::max(r1 + after * (r1 - r0), 0.0);
    cairo_pattern_t* pattern = radial ? cairo_pattern_create_radial(q0.x, q0.y, s0, q1.x, q1.y, s1)
                                      : cairo_pattern_create_linear(q0.x, q0.y, q1.x, q1.y);
    auto add = [&](double location, const GfxColor& c) {
        GfxColor k = GfxClampColor(c);
        cairo_pattern_add_color_stop_rgba(pattern, location, k.r, k.g, k.b, k.a);
    };
    auto transparent = [&](double location) { cairo_pattern_add_color_stop_rgba(pattern, location, 0, 0, 0, 0); };
    std::vector<GfxGradientStop> sorted(stops.begin(), stops.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GfxGradientStop& a, const GfxGradientStop& b) { return a.location < b.location; });
    if (before > 0) {
        transparent(0);
        transparent(before / span);
    }
    for (const GfxGradientStop& s : sorted) {
        double t = std::isfinite(s.location) ? std::clamp(s.location, 0.0, 1.0) : 0.0;
        add((t + before) / span, s.color);
    }
    if (after > 0) {
        transparent((1 + before) / span);
        transparent(1);
    }
    bool pad = extendStart || extendEnd;
    cairo_pattern_set_extend(pattern, pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_t* cr = ctx->cr;
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_set_source(cr, pattern);
    GfxPaintWithShadow(ctx, [&] { cairo_paint(cr); });
    cairo_pattern_destroy(pattern);
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

void GfxDrawLinearGradient(GfxContext* ctx, std::span<const GfxGradientStop> stops, GfxPoint start, GfxPoint end,
                           bool extendStart, bool extendEnd) {
    GfxDrawGradient(ctx, stops, false, start, 0, end, 0, extendStart, extendEnd);
}

void GfxDrawRadialGradient(GfxContext* ctx, std::span<const GfxGradientStop> stops, GfxPoint startCenter,
                           double startRadius, GfxPoint endCenter, double endRadius, bool extendStart, bool extendEnd) {
    GfxDrawGradient(ctx, stops, true, startCenter, startRadius, endCenter, endRadius, extendStart, extendEnd);
}

// ---- Patterns ----

GfxFillPattern::~GfxFillPattern() {
    if (pattern) cairo_pattern_destroy(pattern);
}

// Makes the pattern (taking over its reference) the fill of the current state, and lets go of the patterns that
// neither the current state nor a saved one uses any more.
static void GfxContextAddFillPattern(GfxContext* ctx, cairo_pattern_t* pattern, const GfxMatrix& matrix) {
    auto used = [ctx](const GfxFillPattern* p) {
        if (ctx->st.fillPattern == p) return true;
        for (const GfxSavedState& saved : ctx->stack)
            if (saved.st.fillPattern == p) return true;
        return false;
    };
    std::erase_if(ctx->patterns, [&](const std::unique_ptr<GfxFillPattern>& p) { return !used(p.get()); });
    auto fp = std::make_unique<GfxFillPattern>();
    fp->pattern = pattern;
    fp->matrix = matrix;
    ctx->st.fillPattern = fp.get();
    ctx->patterns.push_back(std::move(fp));
}

// Drawn into pixels, a pattern's tile is made whole at the size it has there, however little of it shows. A tile of
// more pixels than this (a spacing or scale from damaged data, or far beyond any zoom) fills nothing rather than ask
// for gigabytes. PDF output keeps the tile as drawing and is not bounded.
constexpr double kGfxPatternTilePixelsMost = double(1 << 26);

void GfxSetFillPattern(GfxContext* ctx, const GfxRect& bounds, const GfxMatrix& matrix, double xStep, double yStep,
                       GfxPatternDrawFunc draw, void* info, GfxColor color) {
    if (!ctx || !draw) return;
    if (!GfxFinite({bounds.x, bounds.y, bounds.w, bounds.h, xStep, yStep}) || bounds.w <= 0 || bounds.h <= 0) return;
    xStep = std::fabs(xStep);
    yStep = std::fabs(yStep);
    if (xStep == 0) xStep = bounds.w;
    if (yStep == 0) yStep = bounds.h;
    double tilePixels = xStep * yStep * std::fabs(matrix.a * matrix.d - matrix.b * matrix.c);
    if (ctx->kind != GfxContextKind::PDF && !(tilePixels <= kGfxPatternTilePixelsMost)) {
        GfxContextAddFillPattern(ctx, cairo_pattern_create_rgba(0, 0, 0, 0), matrix);
        return;
    }
    // One tile of size xStep x yStep holds every cell's share that falls into it: cells are drawn at the
    // neighbouring offsets, each cut to its bounds.
    cairo_rectangle_t extents{0, 0, xStep, yStep};
    cairo_surface_t* tile = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(tile);
    auto* cell = new GfxContext;
    cell->kind = GfxContextKind::Cairo;
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    GfxContextAttach(cell, cr, identity);
    // Cells at offsets i * step whose bounds reach into [0, step): from -(lo + size) / step up to (step - lo) / step,
    // at most 8 cells either way for bounds far larger than the steps.
    auto first = [](double lo, double size, double step) { return std::max(int(std::floor(-(lo + size) / step)), -8); };
    auto last = [](double lo, double step) { return std::min(int(std::ceil((step - lo) / step)), 8); };
    int i0 = first(bounds.x, bounds.w, xStep), i1 = last(bounds.x, xStep);
    int j0 = first(bounds.y, bounds.h, yStep), j1 = last(bounds.y, yStep);
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            GfxSaveGState(cell);
            GfxTranslateCTM(cell, i * xStep, j * yStep);
            GfxClipToRect(cell, bounds);
            draw(info, cell);
            GfxContextFlushPendingStrokes(cell);
            GfxRestoreGState(cell);
        }
    }
    GfxContextRelease(cell);
    // The tile is used as a stencil: its coverage, painted in the pattern's colour, becomes the repeated source.
    // (cairo's PDF output would write a repeated stencil mask as a single image mask.)
    color = GfxClampColor(color);
    cairo_surface_t* colored = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* painter = cairo_create(colored);
    cairo_set_source_rgba(painter, color.r, color.g, color.b, color.a);
    cairo_mask_surface(painter, tile, 0, 0);
    cairo_destroy(painter);
    cairo_surface_destroy(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(colored);
    cairo_surface_destroy(colored);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    GfxContextAddFillPattern(ctx, pattern, matrix);
}

void GfxEOFillPathWithDrawing(GfxContext* ctx, GfxPatternDrawFunc draw, void* info) {
    if (!ctx || !ctx->cr) return;
    if (!draw || !GfxContextCanDraw(ctx) || !GfxPathHeld(ctx->cr)) {
        GfxBeginPath(ctx);
        return;
    }
    GfxContextFlushPendingStrokes(ctx);
    cairo_t* cr = ctx->cr;
    cairo_path_t* path = GfxCopyDevicePath(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    // The gathered drawing covers no more than the path's box, in whole device pixels (a clip of whole pixels is a
    // plain region on every surface).
    cairo_identity_matrix(cr);
    cairo_append_path(cr, path);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    cairo_rectangle(cr, std::floor(x1), std::floor(y1), std::ceil(x2) - std::floor(x1), std::ceil(y2) - std::floor(y1));
    cairo_clip(cr);
    GfxContextApplyMatrix(ctx);
    cairo_push_group(cr);
    draw(info, ctx);
    GfxContextFlushPendingStrokes(ctx);
    cairo_new_path(cr);
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_append_path(cr, path);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_path_destroy(path);
    // cairo's line settings went back with its state; they are set again at the next stroke.
    ctx->cairoLine.known = false;
    ctx->pathShape = GfxPathShape::Empty;
}

// ---- Images ----

namespace {

void DrawImageFiltered(GfxContext* ctx, const GfxRect& r, const GfxImage* image, bool smooth) {
    if (!GfxContextCanDraw(ctx) || !image || !image->surface || image->width <= 0 || image->height <= 0) return;
    if (!GfxFinite({r.x, r.y, r.w, r.h}) || r.w == 0 || r.h == 0) return;
    GfxContextFlushPendingStrokes(ctx);
    cairo_t* cr = ctx->cr;
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    // The image's first row goes to the rect's top in a y-up space: flip the rect's interior.
    cairo_translate(cr, r.x, r.y + r.h);
    cairo_scale(cr, r.w / image->width, -r.h / image->height);
    cairo_rectangle(cr, 0, 0, image->width, image->height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    // Padding keeps the edges sharp where the image is scaled.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    GfxPaintWithShadow(ctx, [&] { cairo_paint(cr); });
    cairo_restore(cr);
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

} // namespace

void GfxDrawImage(GfxContext* ctx, const GfxRect& r, const GfxImage* image) {
    DrawImageFiltered(ctx, r, image, true);
}

void GfxDrawImageSharp(GfxContext* ctx, const GfxRect& r, const GfxImage* image) {
    DrawImageFiltered(ctx, r, image, false);
}

// ---- For other platform files ----

cairo_t* GfxContextCairoForDrawing(GfxContext* ctx) {
    if (!GfxContextCanDraw(ctx)) return nullptr;
    GfxContextFlushPendingStrokes(ctx);
    GfxContextSyncLine(ctx);
    // cairo's matrix already is the current transform: every change of the transform sets it, and everything here
    // that moves it for its own drawing puts it back.
    GfxSetSourceColor(ctx, ctx->st.fill);
    return ctx->cr;
}
