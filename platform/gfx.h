// Drawing contexts: paths, stroking and filling, graphics state, transforms, gradients, patterns, shadows,
// images and PDF output. Views draw flipped (origin top-left, y down); PDF and bitmap contexts start with y up
// and the origin at the bottom left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct GfxContext;
struct GfxImage;
struct GfxPath;

struct GfxPoint {
    double x = 0, y = 0;
};

struct GfxSize {
    double width = 0, height = 0;
};

struct GfxRect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct GfxMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Colour components 0..1, alpha not premultiplied.
struct GfxColor {
    double r = 0, g = 0, b = 0, a = 1;
};

enum class GfxLineCap { Butt, Round, Square };
enum class GfxLineJoin { Miter, Round, Bevel };
enum class GfxPathMode { Fill, EOFill, Stroke, FillStroke, EOFillStroke };
enum class GfxBlendMode { Normal, Multiply };

// ---- Matrices ----
GfxMatrix GfxMatrixMakeTranslation(double tx, double ty);
GfxMatrix GfxMatrixMakeScale(double sx, double sy);
GfxMatrix GfxMatrixMakeRotation(double radians);
// first m1, then m2
GfxMatrix GfxMatrixConcat(const GfxMatrix& m1, const GfxMatrix& m2);
GfxPoint GfxMatrixMapPoint(const GfxMatrix& m, GfxPoint p);

// ---- Contexts ----
// A context is released by its owner. Releasing a PDF context that was not finished finishes it.
void GfxContextRelease(GfxContext* ctx);
// Flushes pending output (merged strokes) to the context's surface.
void GfxContextFlush(GfxContext* ctx);

// A view's context drawn into a bitmap of the given pixel size: flipped, origin top-left, y down. The pixels are
// read through the bitmap functions of image.h.
GfxContext* GfxViewBitmapContextCreate(int width, int height);

// PDF output. Document information; empty fields are left out.
struct GfxPDFInfo {
    std::string title, author, subject, creator, keywords;
};
// A PDF context writing to a file (through a temporary name renamed into place on finishing) or into memory.
// The media box is the default for pages begun without one. Null when it cannot be made.
GfxContext* GfxPDFContextCreateFile(const std::string& path, const GfxRect& mediaBox, const GfxPDFInfo& info);
GfxContext* GfxPDFContextCreateData(const GfxRect& mediaBox, const GfxPDFInfo& info);
// Begins a page; the graphics state starts afresh: y up, in the media box's own coordinates (its lower left
// corner is (x, y)). Null mediaBox: the context's default. Drawing outside a page is ignored.
void GfxPDFBeginPage(GfxContext* ctx, const GfxRect* mediaBox = nullptr);
void GfxPDFEndPage(GfxContext* ctx);
// Links and destinations on the current page, in the page's default space (y up, not the current transform).
// Outside a page they are ignored.
void GfxPDFSetURLForRect(GfxContext* ctx, std::string_view url, const GfxRect& rect);
void GfxPDFSetDestinationForRect(GfxContext* ctx, std::string_view name, const GfxRect& rect);
void GfxPDFAddDestinationAtPoint(GfxContext* ctx, std::string_view name, GfxPoint point);
// Ends the document (and an open page). A memory context hands back its bytes; a file context renames its file
// into place and hands back nothing. ok (when given) says whether the document was written.
std::vector<uint8_t> GfxPDFContextFinish(GfxContext* ctx, bool* ok = nullptr);
bool GfxContextIsPDF(const GfxContext* ctx);

// ---- Graphics state ----
void GfxSaveGState(GfxContext* ctx);
void GfxRestoreGState(GfxContext* ctx);
void GfxSetLineWidth(GfxContext* ctx, double width);
void GfxSetLineCap(GfxContext* ctx, GfxLineCap cap);
void GfxSetLineJoin(GfxContext* ctx, GfxLineJoin join);
// Lengths alternately drawn and skipped, starting `phase` into the pattern; the first 16 are kept. No lengths (or
// only zeros, or a negative length): solid lines.
void GfxSetLineDash(GfxContext* ctx, double phase, std::span<const double> lengths);
void GfxSetFillColor(GfxContext* ctx, GfxColor color);
void GfxSetStrokeColor(GfxContext* ctx, GfxColor color);
void GfxSetGrayFillColor(GfxContext* ctx, double gray, double alpha);
void GfxSetGrayStrokeColor(GfxContext* ctx, double gray, double alpha);
GfxColor GfxGetFillColor(const GfxContext* ctx);
GfxColor GfxGetStrokeColor(const GfxContext* ctx);
void GfxSetShouldAntialias(GfxContext* ctx, bool antialias);
// How what is painted combines with what is there (Multiply: a highlight that darkens, never hides).
void GfxSetBlendMode(GfxContext* ctx, GfxBlendMode mode);
void GfxSetFlatness(GfxContext* ctx, double flatness);
// Shadow under everything painted afterwards: offset in the device's upward sense (a positive height moves the
// shadow up, also in a flipped view), blur radius, colour. A colour with alpha 0 turns the shadow off.
void GfxSetShadowWithColor(GfxContext* ctx, GfxSize offset, double blur, GfxColor color);
// Shadow with 1/3 black.
void GfxSetShadow(GfxContext* ctx, GfxSize offset, double blur);
void GfxSetShadowOff(GfxContext* ctx);

// ---- Transform ----
void GfxTranslateCTM(GfxContext* ctx, double tx, double ty);
void GfxScaleCTM(GfxContext* ctx, double sx, double sy);
void GfxRotateCTM(GfxContext* ctx, double radians);
void GfxConcatCTM(GfxContext* ctx, const GfxMatrix& m);
// User space to the context's default space (identity when the context is made or a page begun).
GfxMatrix GfxGetCTM(const GfxContext* ctx);

// ---- Path ----
void GfxBeginPath(GfxContext* ctx);
void GfxMoveToPoint(GfxContext* ctx, double x, double y);
void GfxAddLineToPoint(GfxContext* ctx, double x, double y);
void GfxAddCurveToPoint(GfxContext* ctx, double c1x, double c1y, double c2x, double c2y, double x, double y);
void GfxAddQuadCurveToPoint(GfxContext* ctx, double cx, double cy, double x, double y);
void GfxClosePath(GfxContext* ctx);
void GfxAddRect(GfxContext* ctx, const GfxRect& rect);
void GfxAddEllipseInRect(GfxContext* ctx, const GfxRect& rect);
// Arc around (x, y) from startAngle to endAngle (radians, measured from the x axis towards the y axis); clockwise
// means decreasing angles. A line joins the current point to the arc's start.
void GfxAddArc(GfxContext* ctx, double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
// Rounded corner: a line from the current point towards (x1, y1) and an arc of the radius tangent to the lines
// current point -> (x1, y1) and (x1, y1) -> (x2, y2). Collinear points or radius 0: a line to (x1, y1).
void GfxAddArcToPoint(GfxContext* ctx, double x1, double y1, double x2, double y2, double radius);
void GfxAddPath(GfxContext* ctx, const GfxPath* path);
// Bounding box of the current path in user space (control points included); an empty rect for an empty path.
GfxRect GfxGetPathBoundingBox(const GfxContext* ctx);

// ---- Painting (each clears the current path) ----
void GfxDrawPath(GfxContext* ctx, GfxPathMode mode);
void GfxFillPath(GfxContext* ctx);
void GfxEOFillPath(GfxContext* ctx);
void GfxStrokePath(GfxContext* ctx);
void GfxFillRect(GfxContext* ctx, const GfxRect& rect);
void GfxStrokeRect(GfxContext* ctx, const GfxRect& rect);
void GfxClearRect(GfxContext* ctx, const GfxRect& rect);
// Intersects the clip with the current path.
void GfxClip(GfxContext* ctx);
void GfxEOClip(GfxContext* ctx);
void GfxClipToRect(GfxContext* ctx, const GfxRect& rect);
// Clip bounds in user space.
GfxRect GfxGetClipBoundingBox(const GfxContext* ctx);
// Clip bounds in device space (pixels of a bitmap).
GfxRect GfxGetDeviceClipBoundingBox(const GfxContext* ctx);

// ---- Gradients: painted over the whole clip area, the path is not used ----
struct GfxGradientStop {
    double location = 0; // 0..1 along the gradient
    GfxColor color;
};
// extendStart / extendEnd: the area before the start point (after the end point) keeps the first (last) colour.
void GfxDrawLinearGradient(GfxContext* ctx, std::span<const GfxGradientStop> stops, GfxPoint start, GfxPoint end,
                           bool extendStart, bool extendEnd);
void GfxDrawRadialGradient(GfxContext* ctx, std::span<const GfxGradientStop> stops, GfxPoint startCenter,
                           double startRadius, GfxPoint endCenter, double endRadius, bool extendStart, bool extendEnd);

// ---- Patterns: stencils coloured by a colour, used as the fill until the fill colour is set again ----
// A tiled cell drawn by a callback into the pattern's space; cells repeat at (i xStep, j yStep) and each is
// cut to `bounds`. The matrix maps pattern space to the context's default space (pass GfxGetCTM to anchor the
// pattern to the current user space). Only the coverage of what the callback draws counts.
using GfxPatternDrawFunc = void (*)(void* info, GfxContext* cell);
void GfxSetFillPattern(GfxContext* ctx, const GfxRect& bounds, const GfxMatrix& matrix, double xStep, double yStep,
                       GfxPatternDrawFunc draw, void* info, GfxColor color);
// Paints what the callback draws into the context, cut to the current path by the even-odd rule, and clears the
// path. The drawing is gathered apart and then filled through the path once: no clip to the path is set while it is
// drawn (X servers' render surfaces let strokes through such a clip in places). The callback leaves the graphics
// state as it found it.
void GfxEOFillPathWithDrawing(GfxContext* ctx, GfxPatternDrawFunc draw, void* info);

// ---- Images ----
// Draws the image scaled into rect, upright in a y-up user space (its first row at the rect's top, max y).
// In a flipped space it therefore appears upside down unless the caller flips the rect first.
void GfxDrawImage(GfxContext* ctx, const GfxRect& rect, const GfxImage* image);

// ---- Paths as objects ----
GfxPath* GfxPathCreate();
GfxPath* GfxPathCreateCopy(const GfxPath* path);
// A path object holding the context's current path in user space (empty when there is none); the context keeps it.
GfxPath* GfxCopyPath(const GfxContext* ctx);
void GfxPathRelease(GfxPath* path);
void GfxPathMoveToPoint(GfxPath* path, double x, double y);
void GfxPathAddLineToPoint(GfxPath* path, double x, double y);
void GfxPathAddCurveToPoint(GfxPath* path, double c1x, double c1y, double c2x, double c2y, double x, double y);
void GfxPathAddQuadCurveToPoint(GfxPath* path, double cx, double cy, double x, double y);
void GfxPathAddRect(GfxPath* path, const GfxRect& rect);
void GfxPathAddEllipseInRect(GfxPath* path, const GfxRect& rect);
void GfxPathAddArc(GfxPath* path, double x, double y, double radius, double startAngle, double endAngle,
                   bool clockwise);
void GfxPathCloseSubpath(GfxPath* path);
bool GfxPathIsEmpty(const GfxPath* path);
// Control points included; an empty rect for an empty path.
GfxRect GfxPathGetBoundingBox(const GfxPath* path);
