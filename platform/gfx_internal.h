// What other platform files need of drawing contexts and images: the cairo handles behind them. Only platform/
// includes this header.
#pragma once

#include "platform/gfx.h"

#include <cairo.h>

// An image: premultiplied ARGB32 pixels in a cairo image surface, and its resolution.
struct GfxImage {
    cairo_surface_t* surface = nullptr; // CAIRO_FORMAT_ARGB32, owned
    int width = 0, height = 0;
    double dpiX = 72, dpiY = 72;
    int refCount = 1;
};

// Wraps an image surface (the image takes over the caller's reference).
GfxImage* GfxImageFromSurface(cairo_surface_t* surface, double dpiX = 72, double dpiY = 72);

struct GfxCairoOptions {
    bool flipped = true;       // true: y down, origin top-left (a view); false: y up over `height` device units
    double height = 0;         // device height used when not flipped
    bool mergeStrokes = false; // an output context (print): merge consecutive strokes of the same state
};
// A context drawing into a cairo context that the caller owns (a view's draw handler, a print session). The
// GfxContext keeps its own reference to cr.
GfxContext* GfxContextCreateForCairo(cairo_t* cr, const GfxCairoOptions& options);

// The cairo context behind a context, with pending merged strokes written out first, its matrix set to the
// current transform and its source set to the fill colour. Null when nothing can be drawn
// now (a PDF context outside a page, a transform that cannot be inverted). Use it at once; do not keep it across
// other Gfx calls.
cairo_t* GfxContextCairoForDrawing(GfxContext* ctx);
// Writes out the strokes the context merged and still holds.
void GfxContextFlushPendingStrokes(GfxContext* ctx);
// The cairo surface a bitmap context draws into (null for other contexts).
cairo_surface_t* GfxContextBitmapSurface(const GfxContext* ctx);
