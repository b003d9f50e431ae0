// Icons: state colours, picture icons from the resources recoloured per state, and the vector icons and glyphs.
#include "ui/icons.h"

#include "core/current_context.h"
#include "core/debug.h"
#include "core/number_text.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "ui/item_bar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Paints icons, marks, picture files and list-row backgrounds into a graphics context, with the
// pressed and active bits of a state word choosing colour and opacity. Shapes are offsets from a
// rectangle's centre or corner, with y growing downwards. ToolIconDraw and IconDrawById take
// CurrentContext, set colours, begin a path and dispatch on an id: the tool painters paint their
// own path, while the info painters append to one that is stroked at the end. Filling or stroking
// ends a path, so a new one is begun before more is added. The int32_t results are 0 whether or
// not anything was drawn.
bool Pressed(uint32_t state) {
    return (state & kDrawPressed) != 0;
}

// Saves the graphics state for the life of the scope.
class GState {
public:
    // The context is used without a null test. ToolIconDraw and IconDrawById therefore test
    // CurrentContext before they build a GState.
    explicit GState(GfxContext* ctx) : ctx_(ctx) { GfxSaveGState(ctx_); }
    ~GState() { GfxRestoreGState(ctx_); }
    GState(const GState&) = delete;
    GState& operator=(const GState&) = delete;

private:
    // Borrowed: the class saves and restores on this context but does not release it, so it has to
    // outlive the scope.
    GfxContext* ctx_;
};

// Also used as a plain origin: several tool icons store a corner or a foot point here and pass it
// to the helpers that add offsets.
struct Centre {
    double x, y;
};
// Keeps fractions: x 10 with width 25 gives 22.5, so where edges fall within a pixel depends on
// the rectangle's size.
Centre CentreOf(const FloatRect& r) {
    return {r.x + r.w / 2.0, r.y + r.h / 2.0};
}
// Snaps to whole coordinates, so that a horizontal or vertical stroke of width 2 has its edges on
// whole units as well. In the default rounding mode halves go to the even number: 22.5 becomes 22
// and 23.5 becomes 24.
Centre RoundedCentreOf(const FloatRect& r) {
    Centre c = CentreOf(r);
    return {std::rint(c.x), std::rint(c.y)};
}

// Sets fill and stroke alike because many icons mix the two. The ink is black with a varying
// alpha, so the background shows through, unlike the opaque greys of SetDrawFillForState.
void SetInk(GfxContext* ctx, uint32_t state) {
    double a = IconInkAlpha(state);
    GfxSetGrayFillColor(ctx, 0, a);
    GfxSetGrayStrokeColor(ctx, 0, a);
}

// Appends a separate subpath with offsets from c. Nothing shows until the caller strokes the path.
void Line(GfxContext* ctx, Centre c, double x0, double y0, double x1, double y1) {
    GfxMoveToPoint(ctx, c.x + x0, c.y + y0);
    GfxAddLineToPoint(ctx, c.x + x1, c.y + y1);
}

struct Pt {
    double x, y;
};

// The first point is a move, so each call starts a new subpath and several outlines can share one
// fill or stroke. An empty list adds no points.
void Polygon(GfxContext* ctx, Centre c, std::initializer_list<Pt> points, bool close) {
    bool first = true;
    for (Pt p : points) {
        if (first)
            GfxMoveToPoint(ctx, c.x + p.x, c.y + p.y);
        else
            GfxAddLineToPoint(ctx, c.x + p.x, c.y + p.y);
        first = false;
    }
    if (close) GfxClosePath(ctx);
}

// Ink strokes of width 2 through the centre: the plus, minus and chevrons.
int32_t InkStrokes(GfxContext* ctx, const FloatRect& rect, uint32_t state, std::initializer_list<Pt> a,
                   std::initializer_list<Pt> b = {}) {
    GState g(ctx);
    SetInk(ctx, state);
    GfxSetLineWidth(ctx, 2);
    Centre c = CentreOf(rect);
    GfxBeginPath(ctx);
    Polygon(ctx, c, a, false);
    // The second polyline is needed for the plus alone; the minus and chevrons leave the default
    // empty list, which is skipped here.
    if (b.size() > 0) Polygon(ctx, c, b, false);
    GfxStrokePath(ctx);
    return 0;
}

// Shows text with its baseline at (x, y) under a text matrix, in the named font and the given grey.
void ShowText(GfxContext* ctx, const char* font, double size, double x, double y, const std::string& text,
              const GfxMatrix& matrix, GfxColor color) {
    // If no font comes back, no string is made and the drawing is skipped. Each later object is
    // likewise tested before use, and what was created is released in reverse order.
    TextFont* f = TextFontCreate(font, size);
    TextAttrString* s = f ? TextAttrStringCreate(text) : nullptr;
    if (s != nullptr) {
        size_t n = TextAttrStringGetLength(s);
        TextAttrStringSetFont(s, 0, n, f);
        TextAttrStringSetColor(s, 0, n, TextColor{color.r, color.g, color.b, color.a});
        if (TextLine* line = TextLineCreate(s)) {
            TextSetMatrix(ctx, matrix);
            TextSetPosition(ctx, x, y);
            TextLineDraw(line, ctx);
            // Puts the default matrix back so that a flipped or rotated matrix does not carry over
            // to text drawn later in the same context.
            TextSetMatrix(ctx, GfxMatrix{});
            TextLineRelease(line);
        }
        TextAttrStringRelease(s);
    }
    TextFontRelease(f);
}

// Uses the same three greys as SetDrawFillForState, so letters in an icon match its filled shapes.
// Pressed wins over active.
GfxColor StateFillGrey(uint32_t state) {
    double g = Pressed(state) ? 0 : (state & kDrawActive) ? 0.1 : 0.5;
    return {g, g, g, 1};
}

// ox and oy give the upper left corner as offsets from c. With -5, -6, 9, 12, 4 the body's inner
// corner is at (-1, -1), while the flap has corners (0, -6), (0, -2) and (4, -2). The strip one
// unit wide left between them shows as the fold line, so both parts can go into one fill.
void PagePath(GfxContext* ctx, Centre c, double ox, double oy, double w, double h, double fold) {
    // Body with the cut corner, then the folded flap.
    Polygon(ctx, c,
            {{ox + fold, oy},
             {ox, oy},
             {ox, oy + h},
             {ox + w, oy + h},
             {ox + w, oy + fold + 1},
             {ox + fold, oy + fold + 1}},
            true);
    Polygon(ctx, c, {{ox + fold + 1, oy}, {ox + fold + 1, oy + fold}, {ox + w, oy + fold}}, true);
}

void StateStroke(GfxContext* ctx, uint32_t state, double g) {
    SetDrawStrokeForState(ctx, state, g);
}

// The move to the point at angle 0 keeps the arc from being joined by a line to whatever was added
// before. 6.2832 is just over a full turn, so the circle leaves no gap.
void AddCircle(GfxContext* ctx, double x, double y, double r) {
    GfxMoveToPoint(ctx, x + r, y);
    GfxAddArc(ctx, x, y, r, 0, 6.2832, false);
    GfxClosePath(ctx);
}

// Reads the list in pairs, a control point and then an end point, and continues from the current
// point, so the caller must move to the start first. Four points give two curves; an odd last
// point is ignored.
void QuadFrom(GfxContext* ctx, Centre b, std::initializer_list<Pt> controlsAndEnds) {
    const Pt* p = controlsAndEnds.begin();
    for (size_t i = 0; i + 1 < controlsAndEnds.size(); i += 2)
        GfxAddQuadCurveToPoint(ctx, b.x + p[i].x, b.y + p[i].y, b.x + p[i + 1].x, b.y + p[i + 1].y);
}

// The matrix combines a rotation with the vertical flip that upright text needs in y-down
// coordinates. With cs 1 and sn 0 it becomes the plain flip 1, 0, 0, -1; with 0.87 and -0.49 the
// baseline climbs to the right at about 29 degrees.
void RotatedLabel(GfxContext* ctx, double px, double py, double cs, double sn, const std::string& text,
                  uint32_t state) {
    ShowText(ctx, "Helvetica-Bold", 7, px, py, text, GfxMatrix{cs, sn, sn, -cs, 0, 0}, StateFillGrey(state));
}

// The current fill colour as a text colour (menu-item images draw in the bitmap's default black).
GfxColor FillOf(GfxContext* ctx) {
    return GfxGetFillColor(ctx);
}

// Arrowheads of the info family: small closed triangles stroked with their path.
void HeadLeft(GfxContext* ctx, double x, double y) {
    // Here and in the next three heads, (x, y) is the middle of the base and the tip lies 3 units
    // beyond it. A shaft is therefore drawn up to (x, y), not to the tip.
    GfxMoveToPoint(ctx, x - 3, y);
    GfxAddLineToPoint(ctx, x, y + 3);
    GfxAddLineToPoint(ctx, x, y - 3);
    GfxClosePath(ctx);
}
void HeadRight(GfxContext* ctx, double x, double y) {
    GfxMoveToPoint(ctx, x + 3, y);
    GfxAddLineToPoint(ctx, x, y + 3);
    GfxAddLineToPoint(ctx, x, y - 3);
    GfxClosePath(ctx);
}
void HeadUp(GfxContext* ctx, double x, double y) {
    GfxMoveToPoint(ctx, x, y - 3);
    GfxAddLineToPoint(ctx, x + 3, y);
    GfxAddLineToPoint(ctx, x - 3, y);
    GfxClosePath(ctx);
}
void HeadDown(GfxContext* ctx, double x, double y) {
    GfxMoveToPoint(ctx, x, y + 3);
    GfxAddLineToPoint(ctx, x + 3, y);
    GfxAddLineToPoint(ctx, x - 3, y);
    GfxClosePath(ctx);
}
// For the two diagonal heads (x, y) is the tip itself. Legs of 4.2 give a base of about 5.9 and a
// height of about 3, matching the 6 by 3 of the straight heads, so a shaft has to stop about 2
// units short of the tip in x and y.
void HeadUpLeft(GfxContext* ctx, double x, double y) {
    GfxMoveToPoint(ctx, x, y);
    GfxAddLineToPoint(ctx, x, y + 4.2);
    GfxAddLineToPoint(ctx, x + 4.2, y);
    GfxClosePath(ctx);
}
void HeadDownRight(GfxContext* ctx, double x, double y) {
    GfxMoveToPoint(ctx, x, y);
    GfxAddLineToPoint(ctx, x, y - 4.2);
    GfxAddLineToPoint(ctx, x - 4.2, y);
    GfxClosePath(ctx);
}
// Takes absolute coordinates, whereas Line takes offsets from a centre.
void Seg(GfxContext* ctx, double x0, double y0, double x1, double y1) {
    GfxMoveToPoint(ctx, x0, y0);
    GfxAddLineToPoint(ctx, x1, y1);
}

} // namespace

// ---- State colours ----

double IconInkAlpha(uint32_t state) {
    // Pressed is tested first and so wins over active: 1.0 when pressed, 0.66 when active, 0.40
    // otherwise.
    if (Pressed(state)) return 1.0;
    static constexpr double kAlphas[2] = {0.66, 0.40};
    return kAlphas[(state & kDrawActive) ? 0 : 1];
}

void SetDrawFillForState(GfxContext* ctx, uint32_t state) {
    GfxSetGrayFillColor(ctx, Pressed(state) ? 0 : (state & kDrawActive) ? 0.1 : 0.5, 1);
}

void SetDrawStrokeForState(GfxContext* ctx, uint32_t state, double g) {
    GfxSetGrayStrokeColor(ctx, Pressed(state) ? 0 : (state & kDrawActive) ? g : 0.5, 1);
}

// Unpacks red, green and blue from the low 24 bits and ignores the top byte. Only the active bit
// matters here: without it the colour keeps its hue at alpha 0.4, pressed or not.
static GfxColor StateRGB(uint32_t rgb, uint32_t state) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
            (state & kDrawActive) ? 1.0 : 0.4};
}

// Unlike the two setters above it works on CurrentContext, and does nothing when there is none.
void SetDrawRGBStrokeForState(uint32_t rgb, uint32_t state) {
    if (CurrentContext) GfxSetStrokeColor(CurrentContext, StateRGB(rgb, state));
}

// ---- Picture icons ----

GfxImage* IconLoadPNG(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    std::string name(fileName);
    // The cut comes before the checks and takes bytes off the end, so a longer name loses its
    // extension. No extension is added here; the caller passes the full file name.
    if (name.size() > 31) name.resize(31);
    // A name with a slash is refused, so the lookup stays with a single file name rather than a
    // path.
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    std::string path = FilesResourcePath(name);
    if (path.empty()) return nullptr;
    std::vector<uint8_t> data;
    if (FilesReadAll(path, data) != 0) return nullptr;
    return GfxImageCreateWithPNGData(data);
}

// Takes over the caller's image. On success the old image is released and a new one returned; on
// failure the same image comes back unchanged. The caller must therefore replace its pointer with
// the result and release that one once.
GfxImage* IconTintImage(GfxImage* image, uint32_t state) {
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    int w = GfxImageGetWidth(image), h = GfxImageGetHeight(image);
    // The loop steps four bytes per pixel, so a copy that is empty or does not match width times
    // height times four is left alone.
    if (rgba.size() != size_t(w) * size_t(h) * 4 || rgba.empty()) return image;
    // Pressed halves the colour; otherwise opaque parts are washed half towards white (alpha included), and the
    // half-transparent edge keeps its colour and loses half its alpha. Computed on premultiplied values, as a
    // bitmap context holds them, except for that edge, whose colour a premultiplied halving of alpha alone would
    // push past full brightness.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        uint8_t* p = &rgba[i];
        uint32_t a = p[3];
        // Fully transparent pixels have no visible colour and stay as they are, which also keeps
        // them transparent: the wash below would raise their alpha.
        if (a == 0) continue;
        if (Pressed(state)) {
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(p[k] / 2);
            continue;
        }
        // Alpha 100 becomes 50 with the colour unchanged. The boundary is sharp: 127 drops to 63,
        // while 128 goes on to the wash and rises to 192.
        if (a < 128) {
            p[3] = uint8_t(a / 2);
            continue;
        }
        // Mixes alpha half and half with opaque, so 255 stays 255 and 128 becomes 192.
        uint32_t na = 128 + a / 2;
        for (int k = 0; k < 3; ++k) {
            // Premultiplies with rounding, mixes half with white, then divides by the new alpha to
            // get straight colour again. For an opaque 200: premultiplied 200, mixed 128 + 100 =
            // 228, result 228. For black at alpha 128: mixed 128, divided by 192/255, result 170.
            // The limit guards the conversion to a byte.
            uint32_t premultiplied = (p[k] * a + 127) / 255;
            p[k] = uint8_t(std::min<uint32_t>(255, ((128 + premultiplied / 2) * 255 + na / 2) / na));
        }
        p[3] = uint8_t(na);
    }
    GfxImage* tinted = GfxImageCreateWithRGBA(w, h, rgba);
    if (tinted == nullptr) return image;
    GfxImageRelease(image);
    return tinted;
}

// Maps y to 2 * r.y + r.h - y, so the rectangle lands on itself upside down: with y 10 and height
// 20, 10 becomes 30 and 30 becomes 10. The change stays in the context, so the caller has to save
// the graphics state before and restore it after.
void IconFlipRect(GfxContext* ctx, const FloatRect& r) {
    GfxConcatCTM(ctx, GfxMatrix{1, 0, 0, -1, 0, 2.0 * r.y + r.h});
}

int32_t CGDrawTaskImage(const FloatRect& rect, int32_t id, uint32_t state) {
    ShortString name = ShortStringFrom("###");
    FillNumberTemplate(name, id);
    std::string file = ShortStringToStd(name);
    std::string path = file.empty() ? std::string() : FilesResourcePath(file + ".png");
    std::vector<uint8_t> data;
    // A file that is missing or cannot be read is reported by its number only; the caller still
    // gets 0.
    if (path.empty() || FilesReadAll(path, data) != 0) {
        DebugMessage2(ShortStringFrom("CGDrawTaskImage: Icon fehlt:"), name);
        return 0;
    }
    GfxImage* image = GfxImageCreateWithPNGData(data);
    GfxContext* ctx = CurrentContext;
    if (image == nullptr || ctx == nullptr) {
        // Reached with no context as well as with no image, so a picture already decoded is
        // released here too.
        GfxImageRelease(image);
        return 0;
    }
    GfxSaveGState(ctx);
    // Compares the whole state, not just the active bit, so active together with another bit is
    // tinted as well. The result must be assigned, as the old image may be gone.
    if (state != kDrawActive) image = IconTintImage(image, state);
    // The flip maps rect onto itself, so the same rectangle can be passed to the draw call. It
    // must come after the save, or it would stay in force for later drawing.
    IconFlipRect(ctx, rect);
    GfxDrawImage(ctx, GfxRect{rect.x, rect.y, rect.w, rect.h}, image);
    GfxRestoreGState(ctx);
    GfxImageRelease(image);
    return 0;
}

// ---- Marks ----

int32_t IconDrawPlus(GfxContext* ctx, const FloatRect& r, uint32_t s) {
    return InkStrokes(ctx, r, s, {{-5, 0}, {5, 0}}, {{0, -5}, {0, 5}});
}
int32_t IconDrawMinus(GfxContext* ctx, const FloatRect& r, uint32_t s) {
    return InkStrokes(ctx, r, s, {{-5, 0}, {5, 0}});
}
int32_t IconDrawChevronUp(GfxContext* ctx, const FloatRect& r, uint32_t s) {
    // With y downwards the tip at -2 lies above the ends at 3.
    return InkStrokes(ctx, r, s, {{-5, 3}, {0, -2}, {5, 3}});
}
int32_t IconDrawChevronDown(GfxContext* ctx, const FloatRect& r, uint32_t s) {
    return InkStrokes(ctx, r, s, {{-5, -2}, {0, 3}, {5, -2}});
}

int32_t IconDrawGear(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    GfxSetLineWidth(ctx, 3);
    const double dash[] = {5, 4};
    GfxSetLineDash(ctx, 0, dash);
    Centre c = CentreOf(r);
    // 7 divided by the square root of 2, so the diagonals are 14 long like the upright lines. A
    // length of 14 is exactly dash 5, gap 4, dash 5: each line leaves a tooth at either end and a
    // hole of radius 2 in the middle. Changing a length or the dash pattern breaks the eight even
    // teeth.
    const double d = 4.9497476;
    GfxBeginPath(ctx);
    Line(ctx, c, 0, -7, 0, 7);
    Line(ctx, c, -7, 0, 7, 0);
    Line(ctx, c, -d, -d, d, d);
    Line(ctx, c, d, -d, -d, d);
    GfxStrokePath(ctx);
    return 0;
}

int32_t IconDrawFirst(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    Centre c = CentreOf(r);
    // The tip sits on the middle of the bar. The 2-wide bar covers -4 to -2 and the triangle
    // reaches to 5.
    double a = -3;
    GfxBeginPath(ctx);
    Polygon(ctx, c, {{a, 0}, {a + 8, -4}, {a + 8, 4}}, true);
    GfxFillPath(ctx);
    GfxSetLineWidth(ctx, 2);
    GfxBeginPath(ctx);
    Line(ctx, c, a, -5, a, 5);
    GfxStrokePath(ctx);
    return 0;
}

int32_t IconDrawLast(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    Centre c = CentreOf(r);
    // The tip is at 2, not 3, so the icon spans -6 to 3, one unit further left than an exact
    // mirror of IconDrawFirst.
    double a = 2;
    GfxBeginPath(ctx);
    Polygon(ctx, c, {{a, 0}, {a - 8, -4}, {a - 8, 4}}, true);
    GfxFillPath(ctx);
    GfxSetLineWidth(ctx, 2);
    GfxBeginPath(ctx);
    Line(ctx, c, a, -5, a, 5);
    GfxStrokePath(ctx);
    return 0;
}

static int32_t ArrowTriangle(GfxContext* ctx, const FloatRect& r, uint32_t state, double dir) {
    GState g(ctx);
    SetInk(ctx, state);
    Centre c = CentreOf(r);
    // dir is 1 or -1 and turns the triangle about. The tip is rounded to a whole x and the base
    // lies 8 units behind it: with the centre at 12.5 and dir 1, 16.5 rounds to 16 and the base is
    // at 8. In rectangles lower than 18 the triangle moves down half a unit.
    double ax = std::rint(c.x + 4 * dir), ay = c.y + (r.h < 18 ? 0.5 : 0);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, ax, ay);
    GfxAddLineToPoint(ctx, ax - 8 * dir, ay - 4);
    GfxAddLineToPoint(ctx, ax - 8 * dir, ay + 4);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
    return 0;
}
int32_t IconDrawPrevious(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    return ArrowTriangle(ctx, r, state, -1);
}
int32_t IconDrawNext(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    return ArrowTriangle(ctx, r, state, 1);
}

int32_t IconDrawReturn(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    GfxSetLineWidth(ctx, 2);
    Centre c = CentreOf(r);
    // Multiplying the offsets by side turns the second arrow half a turn about the centre, so one
    // set of numbers serves both.
    for (double side : {1.0, -1.0}) {
        // The lower arrow points left and bends up at the right; the upper one mirrors it.
        Centre p{c.x - 2 * side, c.y + 4 * side};
        GfxBeginPath(ctx);
        Polygon(ctx, p, {{-6 * side, 0}, {0, -3.5}, {0, 3.5}}, true);
        GfxFillPath(ctx);
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, p.x, p.y);
        // The arc stops where it touches the second edge: with radius 5 it ends 5 units above or
        // below the corner, and no line is added towards the point 6 units away.
        GfxAddArcToPoint(ctx, p.x + 9 * side, p.y, p.x + 9 * side, p.y - 6 * side, 5);
        GfxStrokePath(ctx);
    }
    return 0;
}

int32_t IconDrawPage(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    GfxBeginPath(ctx);
    PagePath(ctx, CentreOf(r), -5, -6, 9, 12, 4);
    GfxFillPath(ctx);
    return 0;
}

int32_t IconDrawPageSmall(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    GfxBeginPath(ctx);
    PagePath(ctx, CentreOf(r), -4, -5, 8, 11, 3);
    GfxFillPath(ctx);
    return 0;
}

int32_t IconDrawTwoPages(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    Centre c = CentreOf(r);
    GfxBeginPath(ctx);
    // The left page is the right one mirrored about x 0.5, with the fold at its outer side. One
    // unit stays free between the pages, from 0 to 1, so all outlines can share one fill without
    // overlap.
    Polygon(ctx, c, {{-4, -6}, {0, -6}, {0, 6}, {-9, 6}, {-9, -1}, {-4, -1}}, true);
    Polygon(ctx, c, {{-5, -6}, {-5, -2}, {-9, -2}}, true);
    PagePath(ctx, c, 1, -6, 9, 12, 4);
    GfxFillPath(ctx);
    return 0;
}

// ---- Toggle icons ----

int32_t IconDrawGrid(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    StateStroke(ctx, state, 0);
    Centre c = CentreOf(r);
    GfxBeginPath(ctx);
    // Four lines each way, 4 units apart, enclose three by three cells.
    for (double d : {-6.0, -2.0, 2.0, 6.0}) {
        Line(ctx, c, -6, d, 6, d);
        Line(ctx, c, d, -6, d, 6);
    }
    GfxStrokePath(ctx);
    return 0;
}

int32_t IconDrawMagnet(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    Centre c = CentreOf(r);
    // Adds both halves of the horseshoe, each from the foot of a leg up to the top, and strokes
    // them in whatever colour and width are set. It is called twice, with the leg length as the
    // only difference.
    auto legs = [&](double endY) {
        GfxBeginPath(ctx);
        for (double s : {-1.0, 1.0}) {
            // The legs lean: x runs from 4.5 at the centre line to 3.5 at 7.5 below it. Halfway
            // down, at 3.75, that is 4, so the short inner stroke lies exactly on the long outer
            // one.
            GfxMoveToPoint(ctx, c.x + s * (endY > 4 ? 3.5 : 4), c.y + endY);
            GfxAddLineToPoint(ctx, c.x + s * 4.5, c.y);
            GfxAddArcToPoint(ctx, c.x + s * 5.5, c.y - 5.5, c.x, c.y - 5.5, 5);
        }
        GfxStrokePath(ctx);
    };
    StateStroke(ctx, state, 0.1);
    GfxSetLineWidth(ctx, 4);
    legs(7.5);
    // A white stroke of width 2 over the one of width 4 leaves a rim of 1 on each side. As it ends
    // at 3.75, the lower halves of the legs stay solid. It is white in all states.
    GfxSetGrayStrokeColor(ctx, 1, 1);
    GfxSetLineWidth(ctx, 2);
    legs(3.75);
    return 0;
}

int32_t IconDrawConnection(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    StateStroke(ctx, state, 0);
    Centre c = CentreOf(r);
    GfxBeginPath(ctx);
    GfxAddArc(ctx, c.x - 6, c.y - 4, 1, 0, 6.2832, false);
    Polygon(ctx, c, {{-5, -4}, {0, -4}, {0, 4}, {5, 4}}, false);
    // The arc starts at angle pi, its leftmost point (5, 4), which is where the polyline ends, so
    // no stray joining line appears. The first circle likewise starts at (-5, -4), the start of
    // the polyline.
    GfxAddArc(ctx, c.x + 6, c.y + 4, 1, 3.1416, -3.1416, false);
    GfxStrokePath(ctx);
    return 0;
}

int32_t IconDrawBolt(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetDrawFillForState(ctx, state);
    GfxBeginPath(ctx);
    // The points come in opposite pairs, such as (6.5, -7.5) and (-6.5, 7.5), so the shape is
    // unchanged by half a turn about the centre.
    Polygon(ctx, CentreOf(r), {{6.5, -7.5}, {-5.5, -0.5}, {0.5, 1.5}, {-6.5, 7.5}, {5.5, 0.5}, {-0.5, -1.5}}, true);
    GfxFillPath(ctx);
    return 0;
}

int32_t IconDrawOffCross(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    // The red is partly transparent unless pressed, so whatever was drawn beneath stays visible.
    double a = Pressed(state) ? 1.0 : (state & kDrawActive) ? 0.8 : 0.4;
    GfxSetStrokeColor(ctx, GfxColor{1, 0, 0, a});
    GfxSetLineWidth(ctx, 2);
    Centre c = CentreOf(r);
    GfxBeginPath(ctx);
    Line(ctx, c, -8, -8, 8, 8);
    Line(ctx, c, 8, -8, -8, 8);
    GfxStrokePath(ctx);
    return 0;
}

int32_t IconDrawCornerPopupMark(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    return DrawPopupTriangle(ctx, r.x + r.w - 7, r.y + r.h - 6, 3, state);
}

// ---- Glyphs ----

int32_t DrawCrossMark(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    StateStroke(ctx, state, 0);
    GfxSetLineWidth(ctx, 2);
    Centre c = RoundedCentreOf(r);
    GfxBeginPath(ctx);
    Line(ctx, c, -4, -4, 4, 4);
    Line(ctx, c, -4, 4, 4, -4);
    GfxStrokePath(ctx);
    return 0;
}

// legY is both the end of the right leg and the top of the body. leftLegY is where the left leg
// ends: equal to legY it meets the body, smaller it hangs free above it.
static void Padlock(GfxContext* ctx, Centre c, double legY, double topY, double leftLegY) {
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, c.x - 2.5, c.y + leftLegY);
    GfxAddArcToPoint(ctx, c.x - 2.5, c.y + topY, c.x, c.y + topY, 2);
    GfxAddArcToPoint(ctx, c.x + 2.5, c.y + topY, c.x + 2.5, c.y + legY, 2);
    GfxAddLineToPoint(ctx, c.x + 2.5, c.y + legY);
    GfxStrokePath(ctx);
    GfxFillRect(ctx, GfxRect{c.x - 4, c.y + legY, 8, 6});
}

int32_t DrawPadlockOpen(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    SetInk(ctx, state);
    // The left leg ends at -3 and the body begins at -1, which leaves the gap of 2 that makes the
    // lock look open.
    Padlock(ctx, RoundedCentreOf(r), -1, -5.5, -3);
    return 0;
}

int32_t DrawPadlockLocked(GfxContext* ctx, const FloatRect& r) {
    GState g(ctx);
    GfxSetGrayFillColor(ctx, 0, 0.8);
    GfxSetGrayStrokeColor(ctx, 0, 0.8);
    Padlock(ctx, RoundedCentreOf(r), 0, -3.5, 0);
    return 0;
}

int32_t DrawCheckMark(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    StateStroke(ctx, state, 0);
    GfxSetLineWidth(ctx, 2);
    GfxBeginPath(ctx);
    Polygon(ctx, RoundedCentreOf(r), {{-4, 0}, {-1, 3}, {6, -4}}, false);
    GfxStrokePath(ctx);
    return 0;
}

int32_t DrawDashMark(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    StateStroke(ctx, state, 0);
    GfxSetLineWidth(ctx, 2);
    GfxBeginPath(ctx);
    Line(ctx, RoundedCentreOf(r), -4, 0, 4, 0);
    GfxStrokePath(ctx);
    return 0;
}

// (px, py) is the middle of the upper edge; the tip points down s units below it and the edge is 2
// * s wide.
int32_t DrawPopupTriangle(GfxContext* ctx, float px, float py, float s, uint32_t state) {
    GState g(ctx);
    SetDrawFillForState(ctx, state);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, px, py + s);
    GfxAddLineToPoint(ctx, px + s, py);
    GfxAddLineToPoint(ctx, px - s, py);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
    return 0;
}

// (px, py) is the middle of the left edge, with the tip s units to the right.
int32_t DrawRightTriangle(GfxContext* ctx, float px, float py, float s, uint32_t state) {
    GState g(ctx);
    SetDrawFillForState(ctx, state);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, px + s, py);
    GfxAddLineToPoint(ctx, px, py - s);
    GfxAddLineToPoint(ctx, px, py + s);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
    return 0;
}

// reserve is the distance from the right edge to the triangle's middle, so it should be at least 4
// to keep the triangle inside the rectangle.
int32_t DrawPopupTriangleAtRight(GfxContext* ctx, const FloatRect& r, float reserve, uint32_t state) {
    return DrawPopupTriangle(ctx, r.x + r.w - reserve, r.y + r.h / 2 - 1, 4, state);
}

int32_t DrawSubmenuTriangle(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    return DrawRightTriangle(ctx, r.x + r.w - 8, r.y + r.h / 2, 4, state);
}

int32_t DrawSearchGlass(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    StateStroke(ctx, state, 0.3);
    GfxSetLineWidth(ctx, 2);
    // x is taken from the height, not the width, so the glass sits in a square at the left end
    // however wide the rectangle is.
    double mx = r.x + r.h / 2, my = r.y + r.h / 2;
    GfxBeginPath(ctx);
    AddCircle(ctx, mx, my, 3.5);
    Seg(ctx, mx + 3, my + 3, mx + 6, my + 6);
    GfxStrokePath(ctx);
    return 0;
}

int32_t DrawRemoveMark(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GState g(ctx);
    Centre c = CentreOf(r);
    // Only the pressed bit matters; an inactive mark looks the same as an active one.
    GfxSetGrayFillColor(ctx, Pressed(state) ? 0.4 : 0.7, 1);
    GfxBeginPath(ctx);
    AddCircle(ctx, c.x, c.y, 7);
    GfxFillPath(ctx);
    GfxSetGrayStrokeColor(ctx, 1, 1);
    GfxSetLineWidth(ctx, 1.5);
    GfxBeginPath(ctx);
    Line(ctx, c, -3, -3, 3, 3);
    Line(ctx, c, 3, -3, -3, 3);
    GfxStrokePath(ctx);
    return 0;
}

// (dx, dy) points from the tip back along the shaft and sets the size. The tip is at p - d, the
// base at p + 1.5 d, and the base reaches one length of d to either side. For p (8, -6) and d (-2,
// 0) that is tip (10, -6) and base corners (5, -4) and (5, -8). It begins and fills its own path,
// so an outline already under way would be lost: draw heads first and begin the path again
// afterwards.
void IconArrowHead(GfxContext* ctx, double px, double py, double dx, double dy) {
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, px - dx, py - dy);
    GfxAddLineToPoint(ctx, px + 1.5 * dx + dy, py + 1.5 * dy - dx);
    GfxAddLineToPoint(ctx, px + 1.5 * dx - dy, py + 1.5 * dy + dx);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
}

// ---- Tool icons ----

static void ToolIconArrow(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    Polygon(ctx, Centre{c.x - 3.5, c.y - 7.5}, {{0, 0}, {9, 9}, {5, 9}, {7, 14}, {7, 15}, {5, 15}, {3, 9.5}, {0, 12.5}},
            true);
    GfxFillPath(ctx);
}

static void ToolIconText(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // Placed from the rectangle's corner, not its centre, with the baseline 21 below the top, so
    // it fits one icon size only. The grey is passed in because ShowText sets its own text colour.
    ShowText(ctx, "Times-Roman", 22, r.x + 9, r.y + 21, "A", GfxMatrix{1, 0, 0, -1, 0, 0}, StateFillGrey(state));
}

static void ToolIconStamp(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // The origin is 6 below the centre, on the foot of the stamp, so the handle is built upwards
    // with negative y.
    Centre b{c.x, c.y + 6};
    GfxMoveToPoint(ctx, b.x - 2, b.y - 3);
    QuadFrom(ctx, b,
             {{-0.75, -4.5},
              {-1.5, -6},
              {-3, -9},
              {-3, -10.5},
              {-3, -13},
              {0, -13},
              {3, -13},
              {3, -10.5},
              {3, -9},
              {1.5, -6},
              {0.75, -4.5},
              {2, -3}});
    Polygon(ctx, b, {{-6, -3}, {6, -3}, {7, 1}, {-7, 1}}, true);
    Line(ctx, b, -5, 2, 5, 2);
    GfxStrokePath(ctx);
}

static void ToolIconPoint(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // 0 gives the dot; other values give a diagonal stroke.
    if (value == 0) {
        AddCircle(ctx, c.x, c.y, 2.5);
        GfxFillPath(ctx);
    } else {
        Line(ctx, c, -4, -4, 4, 4);
        GfxStrokePath(ctx);
    }
}

// The number of parallel lines the tool draws, as one digit in the icon's lower left corner.
static void ToolIconCountBadge(GfxContext* ctx, const FloatRect& r, int32_t value, uint32_t state) {
    // Makes the digit by adding to the character 0, so value has to be 0 to 9; 3 gives "3". The
    // only caller passes 2 or more.
    ShowText(ctx, "Geneva", 9, r.x + 3, r.y + r.h - 3, std::string(1, char('0' + value)), GfxMatrix{1, 0, 0, -1, 0, 0},
             StateFillGrey(state));
}

static void ToolIconLines(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    Line(ctx, c, -8.5, 0, 8.5, 0);
    Line(ctx, c, 0, -8.5, 0, 8.5);
    GfxStrokePath(ctx);
    if (value >= 2) ToolIconCountBadge(ctx, r, value, state);
}

static void ToolIconLine(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // A nonzero value adds heads at both ends, and bit 2 adds the label as well: 1 is heads only,
    // 2 and 3 are heads with label. The path is begun again after the heads because IconArrowHead
    // uses up the one ToolIconDraw began.
    if (value != 0) {
        IconArrowHead(ctx, c.x - 8, c.y + 4.5, 1.75, -1);
        IconArrowHead(ctx, c.x + 8, c.y - 4.5, -1.75, 1);
        GfxBeginPath(ctx);
        Line(ctx, c, -8, 4.5, 8, -4.5);
    } else {
        Line(ctx, c, -8.5, 4.5, 8.5, -4.5);
    }
    GfxStrokePath(ctx);
    // 0.49 to 0.87 is the line's own slope of 9 to 16, so the label runs parallel to it.
    if (value & 2) RotatedLabel(ctx, c.x - 5, c.y, 0.87, -0.49, "20", state);
}

static void ToolIconCurve(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    if (value != 0) {
        IconArrowHead(ctx, c.x - 1, c.y + 6, -2, -0.33);
        IconArrowHead(ctx, c.x + 8, c.y - 6, -2, 0);
        GfxBeginPath(ctx);
    }
    // Stands outside the branch because both forms need a start point; without heads the path
    // begun by ToolIconDraw is still empty.
    GfxMoveToPoint(ctx, c.x - 1, c.y + 6);
    QuadFrom(ctx, c, {{-8, 5.5}, {-8, 1.5}, {-8, -5.5}, {8, -6}});
    GfxStrokePath(ctx);
}

static void ToolIconPath(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // The lower left corner of a box 16 wide and 12 high around the centre, so x offsets run from
    // 0 to 16 and y offsets from 0 up to -12. The icons below that use the same origin share this
    // box.
    Centre b{c.x - 8, c.y + 6};
    GfxMoveToPoint(ctx, b.x, b.y - 10);
    QuadFrom(ctx, b, {{4, -12}, {8, -12}, {16, -12}, {16, -8}, {16, -6}, {10, -6}, {4, -6}, {4, -4}, {4, 0}, {16, 0}});
    GfxStrokePath(ctx);
}

static void ToolIconRoundedPolyline(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    Centre b{c.x - 8, c.y + 6};
    GfxMoveToPoint(ctx, b.x, b.y);
    GfxAddArcToPoint(ctx, b.x, b.y - 12, b.x + 8, b.y - 12, 3);
    GfxAddArcToPoint(ctx, b.x + 8, b.y - 12, b.x + 8, b.y - 4, 3);
    GfxAddArcToPoint(ctx, b.x + 8, b.y - 4, b.x + 16, b.y - 4, 3);
    // The last arc ends 3 units past its corner, at x 11, so the rest up to 16 needs a line of its
    // own.
    GfxAddLineToPoint(ctx, b.x + 16, b.y - 4);
    GfxStrokePath(ctx);
}

static void ToolIconRect(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    GfxAddRect(ctx, GfxRect{c.x - 8, c.y - 6, 16, 12});
    GfxStrokePath(ctx);
}

static void ToolIconRoundRect(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    double x = c.x - 8, y = c.y - 6;
    // Starts at x + 4, where the last corner of radius 4 ends, so closing the path adds no visible
    // line.
    GfxMoveToPoint(ctx, c.x - 4, y);
    GfxAddArcToPoint(ctx, x + 16, y, x + 16, y + 12, 4);
    GfxAddArcToPoint(ctx, x + 16, y + 12, x, y + 12, 4);
    GfxAddArcToPoint(ctx, x, y + 12, x, y, 4);
    GfxAddArcToPoint(ctx, x, y, x + 16, y, 4);
    GfxClosePath(ctx);
    GfxStrokePath(ctx);
}

static void ToolIconOval(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    GfxAddEllipseInRect(ctx, GfxRect{c.x - 8, c.y - 6, 16, 12});
    GfxStrokePath(ctx);
}

static void ToolIconArc(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    if (value == 0) {
        GfxMoveToPoint(ctx, c.x - 8, c.y + 6);
        GfxAddQuadCurveToPoint(ctx, c.x - 8, c.y - 6, c.x + 8, c.y - 6);
        GfxStrokePath(ctx);
    } else {
        // The centre of a circle of radius 13. The quarter from angle pi to 3 pi / 2 runs from
        // (m.x - 13, m.y) to (m.x, m.y - 13), the points where the two heads are placed.
        Centre m{c.x + 7, c.y + 7};
        IconArrowHead(ctx, m.x, m.y - 13, -2, 0.33);
        IconArrowHead(ctx, m.x - 13, m.y, 0.33, -2);
        GfxBeginPath(ctx);
        GfxAddArc(ctx, m.x, m.y, 13, 3.1416, 4.7124, false);
        GfxStrokePath(ctx);
        if (value & 2) RotatedLabel(ctx, m.x - 13, m.y - 8, 0.7, -0.7, "90\xC2\xB0", state);
    }
}

static void ToolIconPolygon(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // Left open: the outline stops at (5, 0), 5 units short of its start. ToolIconFilledPath ends
    // with the same gap.
    Polygon(ctx, Centre{c.x - 8, c.y + 6}, {{0, 0}, {0, -6}, {6, -12}, {16, -12}, {10, -6}, {16, 0}, {5, 0}}, false);
    GfxStrokePath(ctx);
}

static void ToolIconFilledPath(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    Centre b{c.x - 8, c.y + 6};
    GfxMoveToPoint(ctx, b.x, b.y);
    QuadFrom(ctx, b, {{0, -12}, {6, -12}, {8, -12}, {8, -8}, {8, -6}, {11, -6}, {14, -6}, {16, -12}});
    GfxAddLineToPoint(ctx, b.x + 16, b.y);
    GfxAddLineToPoint(ctx, b.x + 5, b.y);
    GfxStrokePath(ctx);
}

static void ToolIconHexagon(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    Polygon(ctx, c, {{0, 7}, {6, 3.5}, {6, -3.5}, {0, -7}, {-6, -3.5}, {-6, 3.5}}, true);
    GfxStrokePath(ctx);
}

static void ToolIconStar(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // The star reaches from -8 to 6.5, so the shift of half a unit brings it to -7.5 to 7, closer
    // to the middle.
    Polygon(ctx, Centre{c.x, c.y + 0.5},
            {{0, -8}, {-2, -2.5}, {-7.6, -2.5}, {-3, 1}, {-5, 6.5}, {0, 2.6}, {5, 6.5}, {3, 1}, {7.6, -2.5}, {2, -2.5}},
            true);
    GfxStrokePath(ctx);
}

static void ToolIconRotate(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // The start point of the arc at 45 degrees. From there it runs 315 degrees round through the
    // bottom, left and top to the right-hand side, where the triangle points down into the
    // remaining gap.
    GfxMoveToPoint(ctx, c.x + 7 * std::cos(0.7854), c.y + 7 * std::sin(0.7854));
    GfxAddArc(ctx, c.x, c.y, 7, 0.7854, 6.2832, false);
    Line(ctx, c, -2.5, 0, 2.5, 0);
    Line(ctx, c, 0, -2.5, 0, 2.5);
    Polygon(ctx, c, {{5, 0}, {7, 3}, {9, 0}}, true);
    GfxStrokePath(ctx);
}

static void ToolIconZoom(GfxContext* ctx, Centre c, const FloatRect& r, int32_t value, uint32_t state) {
    // Replaces the state's fill with half-transparent white for the lens. The caller's GState
    // undoes this and the wider line.
    GfxSetGrayFillColor(ctx, 1, 0.5);
    AddCircle(ctx, c.x - 1.5, c.y - 1.5, 5.5);
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    GfxSetLineWidth(ctx, 2.6);
    GfxBeginPath(ctx);
    Line(ctx, c, 2.5, 2.5, 8, 8);
    GfxStrokePath(ctx);
}

int32_t ToolIconDraw(const ItemBarItem* item, const FloatRect& r, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || item == nullptr) return 0;
    int32_t id = item->id, value = item->value;
    // Ids outside 160 to 179, and 177 within them, are turned away before the state is saved. A
    // new icon needs this test changed as well as a case below.
    if (id < 160 || id > 179 || id == 177) return 0;
    GState g(ctx);
    // Colours and an empty path are prepared once for all the painters, which rely on them.
    // Nothing is painted after the switch, so a painter must fill or stroke what it adds.
    StateStroke(ctx, state, 0);
    SetDrawFillForState(ctx, state);
    Centre c = CentreOf(r);
    GfxBeginPath(ctx);
    switch (id) {
    case 160:
        ToolIconArrow(ctx, c, r, value, state);
        break;
    case 161:
        ToolIconText(ctx, c, r, value, state);
        break;
    case 162:
        ToolIconStamp(ctx, c, r, value, state);
        break;
    case 163:
        ToolIconPoint(ctx, c, r, value, state);
        break;
    case 164:
        ToolIconLines(ctx, c, r, value, state);
        break;
    case 165:
        ToolIconLine(ctx, c, r, value, state);
        break;
    case 166:
        ToolIconCurve(ctx, c, r, value, state);
        break;
    case 167:
        ToolIconPath(ctx, c, r, value, state);
        break;
    case 168:
        ToolIconRoundedPolyline(ctx, c, r, value, state);
        break;
    case 169:
        ToolIconRect(ctx, c, r, value, state);
        break;
    case 170:
        ToolIconRoundRect(ctx, c, r, value, state);
        break;
    case 171:
        ToolIconOval(ctx, c, r, value, state);
        break;
    case 172:
        ToolIconArc(ctx, c, r, value, state);
        break;
    case 173:
        ToolIconPolygon(ctx, c, r, value, state);
        break;
    case 174:
        ToolIconFilledPath(ctx, c, r, value, state);
        break;
    case 175:
        ToolIconHexagon(ctx, c, r, value, state);
        break;
    case 176:
        ToolIconStar(ctx, c, r, value, state);
        break;
    case 178:
        ToolIconRotate(ctx, c, r, value, state);
        break;
    case 179:
        ToolIconZoom(ctx, c, r, value, state);
        break;
    default:
        break;
    }
    return 0;
}

int32_t ToolIconDrawPopupMark(const FloatRect& r, uint32_t state) {
    if (CurrentContext == nullptr) return 0;
    return DrawRightTriangle(CurrentContext, r.x + r.w - 7, r.y + r.h - 6, 4, state);
}

// ---- Info and format icons ----

static void InfoIconX(GfxContext* ctx, double x, double y, uint32_t state) {
    // The info and format painters measure from the rectangle's upper left corner. The halves put
    // strokes of width 1 onto whole pixels when that corner has whole coordinates.
    Seg(ctx, x + 3.5, y + 4.5, x + 3.5, y + 12.5);
    Seg(ctx, x + 3.5, y + 8.5, x + 10.5, y + 8.5);
    HeadRight(ctx, x + 10.5, y + 8.5);
}

static void InfoIconY(GfxContext* ctx, double x, double y, uint32_t state) {
    Seg(ctx, x + 4.5, y + 3.5, x + 12.5, y + 3.5);
    Seg(ctx, x + 8.5, y + 3.5, x + 8.5, y + 10.5);
    HeadDown(ctx, x + 8.5, y + 10.5);
}

static void InfoIconWidth(GfxContext* ctx, double x, double y, uint32_t state) {
    Seg(ctx, x + 5.5, y + 8.5, x + 11.5, y + 8.5);
    HeadLeft(ctx, x + 5.5, y + 8.5);
    HeadRight(ctx, x + 11.5, y + 8.5);
}

static void InfoIconHeight(GfxContext* ctx, double x, double y, uint32_t state) {
    Seg(ctx, x + 8.5, y + 5.5, x + 8.5, y + 11.5);
    HeadUp(ctx, x + 8.5, y + 5.5);
    HeadDown(ctx, x + 8.5, y + 11.5);
}

static void InfoIconRotation(GfxContext* ctx, double x, double y, uint32_t state) {
    // The bottom of a circle of radius 5 about (8.5, 8.5), which is angle pi / 2. The arc covers
    // three quarters and ends at the right, where the head sits.
    GfxMoveToPoint(ctx, x + 8.5, y + 13.5);
    GfxAddArc(ctx, x + 8.5, y + 8.5, 5, 1.5708, 6.2832, false);
    HeadDown(ctx, x + 13.5, y + 8.5);
}

static void InfoIconAngle(GfxContext* ctx, double x, double y, uint32_t state) {
    // The arc runs from 260 to 325 degrees with radius 10 about the corner (5.5, 14.5). The two
    // legs lie at 270 and 315 degrees, so it sticks out 10 degrees past each. The move uses the
    // same angle and radius as the arc's start.
    GfxMoveToPoint(ctx, x + 5.5 + 10 * std::cos(4.5378), y + 14.5 + 10 * std::sin(4.5378));
    GfxAddArc(ctx, x + 5.5, y + 14.5, 10, 4.5378, 5.6723, false);
    GfxMoveToPoint(ctx, x + 5.5, y + 2.5);
    GfxAddLineToPoint(ctx, x + 5.5, y + 14.5);
    GfxAddLineToPoint(ctx, x + 14, y + 6);
}

static void InfoIconCorner(GfxContext* ctx, double x, double y, uint32_t state) {
    GfxMoveToPoint(ctx, x + 5.5, y + 5.5);
    GfxAddArcToPoint(ctx, x + 11.5, y + 5.5, x + 11.5, y + 11.5, 5);
    HeadLeft(ctx, x + 5.5, y + 5.5);
    HeadDown(ctx, x + 11.5, y + 11.5);
}

static void InfoIconRadius(GfxContext* ctx, double x, double y, uint32_t state) {
    GfxMoveToPoint(ctx, x + 2.5, y + 12.5);
    GfxAddArc(ctx, x + 12.5, y + 12.5, 10, 3.1416, 4.7124, false);
    // The spoke stops at 8.5, about at the base of the head whose tip is at 6.5, just inside the
    // arc, which crosses the diagonal near 5.4.
    Seg(ctx, x + 12.5, y + 12.5, x + 8.5, y + 8.5);
    HeadUpLeft(ctx, x + 6.5, y + 6.5);
}

static void InfoIconDiagonal(GfxContext* ctx, double x, double y, uint32_t state) {
    Seg(ctx, x + 5.5, y + 5.5, x + 11.5, y + 11.5);
    HeadUpLeft(ctx, x + 3.5, y + 3.5);
    HeadDownRight(ctx, x + 13.5, y + 13.5);
}

static void FormatIconFill(GfxContext* ctx, double x, double y, uint32_t state) {
    Centre o{x + 9.5, y + 9.5};
    AddCircle(ctx, o.x, o.y, 1.5);
    GfxMoveToPoint(ctx, o.x, o.y - 5);
    GfxAddLineToPoint(ctx, o.x + 5, o.y);
    GfxAddLineToPoint(ctx, o.x - 1, o.y + 6);
    GfxAddQuadCurveToPoint(ctx, o.x - 5, o.y + 5, o.x - 6, o.y + 1);
    GfxClosePath(ctx);
    GfxMoveToPoint(ctx, o.x, o.y - 1);
    GfxAddLineToPoint(ctx, o.x, o.y - 5.5);
    // The current point is already the arc's start at angle 0. The last argument true makes it run
    // through the top; false would bend it downwards.
    GfxAddArc(ctx, o.x - 1.5, o.y - 5.5, 1.5, 0, 3.1415, true);
    GfxAddLineToPoint(ctx, o.x - 3, o.y - 2);
    GfxMoveToPoint(ctx, o.x + 2.5, o.y - 2.5);
    GfxAddQuadCurveToPoint(ctx, o.x + 7.5, o.y - 3, o.x + 5, o.y + 7);
    GfxAddLineToPoint(ctx, o.x + 5, o.y);
}

static void FormatIconLine(GfxContext* ctx, double x, double y, uint32_t state) {
    Centre o{x + 3.5, y + 16.5};
    // The origin is at the lower left. Both rectangles are centred on x 9, where the polyline
    // ends, and continue it upwards.
    Polygon(ctx, o, {{0, 0}, {9, 0}, {9, -3}}, false);
    GfxAddRect(ctx, GfxRect{o.x + 8, o.y - 6, 2, 3});
    GfxAddRect(ctx, GfxRect{o.x + 7, o.y - 14, 4, 8});
}

static void FormatIconText(GfxContext* ctx, double x, double y, uint32_t state) {
    ShowText(ctx, "Times-Roman", 20.5, x + 4.5, y + 16.5, "T", GfxMatrix{1, 0, 0, -1, 0, 0}, StateFillGrey(state));
}

int32_t IconDrawById(const FloatRect& r, int32_t id, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    // Accepts 181 to 193 without 190; other ids draw nothing and leave the graphics state
    // untouched.
    if (ctx == nullptr || id < 181 || id > 193 || id == 190) return 0;
    GState g(ctx);
    StateStroke(ctx, state, 0);
    double x = r.x, y = r.y;
    GfxBeginPath(ctx);
    switch (id) {
    case 181:
        InfoIconX(ctx, x, y, state);
        break;
    case 182:
        InfoIconY(ctx, x, y, state);
        break;
    case 183:
        InfoIconWidth(ctx, x, y, state);
        break;
    case 184:
        InfoIconHeight(ctx, x, y, state);
        break;
    case 185:
        InfoIconRotation(ctx, x, y, state);
        break;
    case 186:
        InfoIconAngle(ctx, x, y, state);
        break;
    case 187:
        InfoIconCorner(ctx, x, y, state);
        break;
    case 188:
        InfoIconRadius(ctx, x, y, state);
        break;
    case 189:
        InfoIconDiagonal(ctx, x, y, state);
        break;
    case 191:
        FormatIconFill(ctx, x, y, state);
        break;
    case 192:
        FormatIconLine(ctx, x, y, state);
        break;
    case 193:
        FormatIconText(ctx, x, y, state);
        // The letter is painted by ShowText and nothing was added to the path, so the common
        // stroke is passed over.
        return 0;
    default:
        return 0;
    }
    // Strokes the paths of the other painters, which only append. One that began or painted a path
    // itself would lose what it had added.
    GfxStrokePath(ctx);
    return 0;
}

void IconDrawRotatedLabel(GfxContext* ctx, double px, double py, double cs, double sn, const char* text,
                          int32_t length) {
    if (text == nullptr || length <= 0) return;
    std::string utf8;
    // Reads up to 4 bytes without looking for a terminator, so text must hold at least the smaller
    // of length and 4. The bytes are Mac Roman and become UTF-8 here; if that fails no label is
    // drawn.
    if (!LocaleDecodeToUTF8(std::string_view(text, size_t(std::min(length, 4))), kTextEncodingMacRoman, utf8)) return;
    ShowText(ctx, "Helvetica-Bold", 7, px, py, utf8, GfxMatrix{cs, sn, sn, -cs, 0, 0}, FillOf(ctx));
}

// ---- Menu-item images ----

static void CapAxisAndTick(GfxContext* ctx, const FloatRect& r, double axisStart) {
    double mid = r.y + r.h / 2;
    GfxSetGrayStrokeColor(ctx, 0.8, 1);
    GfxBeginPath(ctx);
    Seg(ctx, r.x + axisStart, mid, r.x + r.w, mid);
    // The tick marks where the sampled line itself ends, 5.5 from the left, and is drawn over the
    // black bar. The grey stroke colour is not restored, and the samples leave the fill black too.
    Seg(ctx, r.x + 5.5, mid - 2.5, r.x + 5.5, mid + 2.5);
    GfxStrokePath(ctx);
}

void DrawCapSampleButt(GfxContext* ctx, const FloatRect& r) {
    double mid = r.y + r.h / 2;
    GfxSetGrayFillColor(ctx, 0, 1);
    // The bar begins at the tick: a butt cap adds no length.
    GfxFillRect(ctx, GfxRect{r.x + 5.0, mid - 5.5, r.w - 5.0, 11});
    CapAxisAndTick(ctx, r, 5);
}

void DrawCapSampleRound(GfxContext* ctx, const FloatRect& r) {
    double mid = r.y + r.h / 2;
    GfxSetGrayFillColor(ctx, 0, 1);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, r.x + r.w, mid - 5.5);
    GfxAddLineToPoint(ctx, r.x + r.w, mid + 5.5);
    GfxAddLineToPoint(ctx, r.x + 5.5, mid + 5.5);
    // Two quarter arcs of radius 5.5, half the bar's height, form a half circle about the tick and
    // reach out to the rectangle's left edge.
    GfxAddArcToPoint(ctx, r.x, mid + 5.5, r.x, mid, 5.5);
    GfxAddArcToPoint(ctx, r.x, mid - 5.5, r.x + r.w, mid - 5.5, 5.5);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
    CapAxisAndTick(ctx, r, 3);
}

void DrawCapSampleSquare(GfxContext* ctx, const FloatRect& r) {
    double mid = r.y + r.h / 2;
    GfxSetGrayFillColor(ctx, 0, 1);
    // Begins 5.5 left of the tick, half the bar's height, as a square cap does.
    GfxFillRect(ctx, GfxRect{r.x, mid - 5.5, r.w, 11});
    CapAxisAndTick(ctx, r, 3);
}

void DrawCapSample(GfxContext* ctx, const FloatRect& r, int32_t cap) {
    // Caps are numbered from 1; other values draw nothing.
    if (cap == 1) DrawCapSampleButt(ctx, r);
    if (cap == 2) DrawCapSampleRound(ctx, r);
    if (cap == 3) DrawCapSampleSquare(ctx, r);
}

static void ArrowPair(GfxContext* ctx, const FloatRect& r, double bar, double shaftFrom, double shaftTo,
                      double headBase) {
    // Only the horizontal middle comes from r; the heights are fixed, so the image must start at y
    // 0. The distances are measured from this middle and mirrored by s. Tips are at shaftTo, so a
    // headBase larger than shaftTo points the arrows inwards and a smaller one outwards.
    double c = r.x + r.w / 2;
    GfxBeginPath(ctx);
    for (double s : {-1.0, 1.0}) {
        Seg(ctx, c + s * bar, 1, c + s * bar, 16);
        Seg(ctx, c + s * shaftFrom, 8.5, c + s * shaftTo, 8.5);
    }
    GfxStrokePath(ctx);
    GfxBeginPath(ctx);
    for (double s : {-1.0, 1.0}) {
        GfxMoveToPoint(ctx, c + s * shaftTo, 8.5);
        GfxAddLineToPoint(ctx, c + s * headBase, 5.5);
        GfxAddLineToPoint(ctx, c + s * headBase, 11.5);
        GfxClosePath(ctx);
    }
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
}

void DrawArrowsInward(GfxContext* ctx, const FloatRect& r) {
    ArrowPair(ctx, r, 2.5, 15.5, 2.5, 8.5);
}

void DrawArrowsOutward(GfxContext* ctx, const FloatRect& r) {
    ArrowPair(ctx, r, 4.5, 4.5, 15.5, 9.5);
}

void ToolImagePoint(GfxContext* ctx, const FloatRect& r, int32_t value) {
    (void)r;
    // The coordinates in the four ToolImage functions are fixed: they are those of the matching
    // tool icons with the centre at (16, 12.5). Changes to one set need the same change in the
    // other. Colours are the context's own, as there is no state.
    GState g(ctx);
    GfxBeginPath(ctx);
    if (value < 1) {
        AddCircle(ctx, 16, 12.5, 2.5);
        GfxFillPath(ctx);
    } else {
        Seg(ctx, 12, 8.5, 20, 16.5);
        GfxStrokePath(ctx);
    }
}

void ToolImageLine(GfxContext* ctx, const FloatRect& r, int32_t value) {
    (void)r;
    // Heads come before the path is begun, because IconArrowHead begins and fills a path of its
    // own.
    if (value > 0) {
        IconArrowHead(ctx, 8, 17, 1.75, -1);
        IconArrowHead(ctx, 24, 8, -1.75, 1);
    }
    GfxBeginPath(ctx);
    Seg(ctx, 7.5, 17, 24.5, 8);
    GfxStrokePath(ctx);
    if (value & 2) IconDrawRotatedLabel(ctx, 11, 12.5, 0.87, -0.49, "20", 2);
}

void ToolImageCurve(GfxContext* ctx, const FloatRect& r, int32_t value) {
    (void)r;
    if (value > 0) {
        IconArrowHead(ctx, 15, 18.5, -2, -0.33);
        IconArrowHead(ctx, 24, 6.5, -2, 0);
    }
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, 15, 18.5);
    GfxAddQuadCurveToPoint(ctx, 8, 18, 8, 14);
    GfxAddQuadCurveToPoint(ctx, 8, 7, 24, 6.5);
    GfxStrokePath(ctx);
}

void ToolImageArc(GfxContext* ctx, const FloatRect& r, int32_t value) {
    (void)r;
    // Without heads this still draws the circular quarter, whereas ToolIconArc uses a different
    // curve for value 0.
    if (value > 0) {
        IconArrowHead(ctx, 23, 6.5, -2, 0.33);
        IconArrowHead(ctx, 10, 19.5, 0.33, -2);
    }
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, 10, 19.5);
    GfxAddArc(ctx, 23, 19.5, 13, 3.1416, 4.7124, false);
    GfxStrokePath(ctx);
    // Byte A1 is the degree sign in Mac Roman, the encoding IconDrawRotatedLabel expects, and the
    // length of 3 counts bytes. ToolIconArc passes the same label as UTF-8 directly to ShowText's
    // path.
    if (value & 2) IconDrawRotatedLabel(ctx, 10, 11.5, 0.7, -0.7, "90\xA1", 3);
}

// ---- List-row painters ----

void ListRowFillSelection(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    if (state & kDrawActive) {
        GfxSetFillColor(ctx, GfxColor{0.27, 0.55, 0.87, 1});
        GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
        // The fill colour is left set on return so that it applies to what is drawn next in the
        // row: white on the blue, black on the grey of an inactive list.
        GfxSetGrayFillColor(ctx, 1, 1);
    } else {
        GfxSetGrayFillColor(ctx, 0.85, 1);
        GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
        GfxSetGrayFillColor(ctx, 0, 1);
    }
}

void ListRowFillDragged(GfxContext* ctx, const FloatRect& r) {
    GfxSaveGState(ctx);
    GfxSetGrayFillColor(ctx, 0.6, 1);
    GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
    struct Rule {
        double grey, y;
    };
    // Two darker rules at the top edge and one at the bottom. The halves centre each line of width
    // 1 within a pixel row when r has whole coordinates.
    const Rule rules[] = {{0.4, r.y + 0.5}, {0.5, r.y + 1.5}, {0.5, r.y + r.h - 0.5}};
    for (const Rule& rule : rules) {
        GfxSetGrayStrokeColor(ctx, rule.grey, 1);
        GfxBeginPath(ctx);
        Seg(ctx, r.x, rule.y, r.x + r.w, rule.y);
        GfxStrokePath(ctx);
    }
    GfxRestoreGState(ctx);
    // Must follow the restore, which would otherwise undo it: the caller goes on with white, as
    // after an active selection.
    GfxSetGrayFillColor(ctx, 1, 1);
}

void DrawCountPill(GfxContext* ctx, const FloatRect& r) {
    GfxSaveGState(ctx);
    // Half the height makes both ends half circles. The rectangle has to be at least as wide as it
    // is high for the corners to fit.
    double rad = r.h / 2;
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, r.x + rad, r.y);
    GfxAddArcToPoint(ctx, r.x + r.w, r.y, r.x + r.w, r.y + r.h, rad);
    GfxAddArcToPoint(ctx, r.x + r.w, r.y + r.h, r.x, r.y + r.h, rad);
    GfxAddArcToPoint(ctx, r.x, r.y + r.h, r.x, r.y, rad);
    GfxAddArcToPoint(ctx, r.x, r.y, r.x + r.w, r.y, rad);
    GfxClosePath(ctx);
    GfxSetGrayFillColor(ctx, 0.5, 1);
    GfxFillPath(ctx);
    GfxRestoreGState(ctx);
    GfxSetGrayFillColor(ctx, 1, 1);
}

void DrawGripLines(GfxContext* ctx, const FloatRect& r) {
    GState g(ctx);
    GfxSetGrayStrokeColor(ctx, 0.7, 1);
    GfxSetLineWidth(ctx, 2);
    // Gives a whole number, so lines of width 2 cover whole pixel rows. With y 0 and height 25,
    // 12.5 is cut to 12 and t is 13, which puts the lines at 9, 13 and 17.
    double t = std::trunc(r.y + r.h / 2) + 1;
    GfxBeginPath(ctx);
    for (double dy : {-4.0, 0.0, 4.0})
        Seg(ctx, r.x + r.w - 30, t + dy, r.x + r.w - 10, t + dy);
    GfxStrokePath(ctx);
}
