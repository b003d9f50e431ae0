// Path data: command letters, point writers into a bounded point buffer, elliptical arcs as quadratic pieces of at
// most 45 degrees, and path data as a platform path for pattern tiles.
#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "exchange/svg_values.h"
#include "platform/gfx.h"

namespace {

// Angles in this code are kept in degrees and turned into radians only where a sine or cosine is
// taken.
constexpr double kPi = 3.14159265359;

// Valid slots run from 0 to kSVGPathCapacity - 1, so a count equal to the capacity means there is
// no room for one more point. The error is left in the import-wide SVGImportError because the
// writers return only a count.
bool Full(int32_t n) {
    if (n < kSVGPathCapacity) return false;
    SVGImportError = kSVGPathOverflow;
    return true;
}

// The current point of the path. An empty path counts as standing at the origin, so relative
// commands work before any move.
FloatPoint Last(const FloatPoint* points, int32_t n) {
    return n > 0 ? points[n - 1] : FloatPoint{0, 0};
}

double Rad(double degrees) {
    return degrees * kPi / 180;
}

// Rotates p about a centre, with a positive angle turning the x axis towards the y axis: (1, 0)
// about the origin by 90 degrees gives (0, 1). SVGArcCenter calls it with the negated angle, and
// the arc writers undo that with the plain one.
FloatPoint Turn(FloatPoint p, FloatPoint about, double degrees) {
    double a = Rad(degrees), u = p.x - about.x, v = p.y - about.y;
    return {float(u * std::cos(a) - v * std::sin(a) + about.x), float(u * std::sin(a) + v * std::cos(a) + about.y)};
}

} // namespace

// Blanks are stepped over, then a byte of 65 or more is taken as a command and consumed. Any other
// byte leaves both the position and the command alone, so the caller keeps the command it passed
// in. Command 0 is set only when nothing but blanks was left.
int32_t SVGPathCommand(const uint8_t* bytes, int32_t start, int32_t end, uint16_t& command) {
    int32_t p = start;
    while (p < end) {
        uint8_t b = bytes[p];
        if (b <= 32) {
            ++p;
            continue;
        }
        if (b >= 65) {
            command = b;
            return p + 1;
        }
        return p; // a number: the previous command repeats
    }
    command = 0;
    return p;
}

// Every point goes through here, so this one test bounds both arrays, which must each hold
// kSVGPathCapacity entries. When they are full the point is dropped and n comes back unchanged, so
// callers can go on chaining n without testing for failure.
int32_t SVGPathAdd(FloatPoint* points, uint8_t* kinds, FloatPoint point, int32_t n, uint8_t kind) {
    if (Full(n)) return n;
    points[n] = point;
    kinds[n] = kind;
    return n + 1;
}

int32_t SVGPathAddRelative(FloatPoint* points, uint8_t* kinds, FloatPoint delta, int32_t n, int32_t ref, uint8_t kind) {
    // The clamp makes ref safe to index with even when the caller computed n - 1 or kept an older
    // index. With no points yet the delta is taken from the origin.
    FloatPoint base = (n > 0) ? points[std::clamp(ref, 0, n - 1)] : FloatPoint{0, 0};
    return SVGPathAdd(points, kinds, {base.x + delta.x, base.y + delta.y}, n, kind);
}

int32_t SVGPathAddH(FloatPoint* points, uint8_t* kinds, float x, int32_t n) {
    return SVGPathAdd(points, kinds, {x, Last(points, n).y}, n, kSVGPointLine);
}

int32_t SVGPathAddV(FloatPoint* points, uint8_t* kinds, float y, int32_t n) {
    return SVGPathAdd(points, kinds, {Last(points, n).x, y}, n, kSVGPointLine);
}

int32_t SVGPathAddHRel(FloatPoint* points, uint8_t* kinds, float dx, int32_t n) {
    FloatPoint l = Last(points, n);
    return SVGPathAdd(points, kinds, {l.x + dx, l.y}, n, kSVGPointLine);
}

int32_t SVGPathAddVRel(FloatPoint* points, uint8_t* kinds, float dy, int32_t n) {
    FloatPoint l = Last(points, n);
    return SVGPathAdd(points, kinds, {l.x, l.y + dy}, n, kSVGPointLine);
}

// Mirrors the point before the last through the last one, which gives the implied control of a
// smooth curve: control (8, 5) and end (10, 0) give (12, -5). The caller must first make sure that
// the last two points are a control and the end of a curve of the same sort. With a single point
// the result is that point itself.
int32_t SVGPathAddReflected(FloatPoint* points, uint8_t* kinds, int32_t n) {
    FloatPoint c = Last(points, n);
    FloatPoint b = n > 1 ? points[n - 2] : c;
    return SVGPathAdd(points, kinds, {2 * c.x - b.x, 2 * c.y - b.y}, n, kSVGPointControl);
}

// Closing writes a copy of the sub-path's first point. That makes it the last point of the buffer,
// so a relative command after Z starts from there, as SVG wants.
int32_t SVGPathClose(FloatPoint* points, uint8_t* kinds, int32_t n, int32_t start) {
    if (n == 0) return n;
    return SVGPathAdd(points, kinds, points[std::clamp(start, 0, n - 1)], n, kSVGPointClose);
}

// The seven values come in the fixed order of the A command, and each reader starts where the one
// before it stopped. For a relative arc, x and y are still offsets at this stage.
int32_t SVGReadArc(const uint8_t* bytes, int32_t start, int32_t end, SVGArc& arc) {
    int32_t p = SVGReadNumber(bytes, start, end, arc.rx);
    p = SVGReadNumber(bytes, p, end, arc.ry);
    p = SVGReadNumber(bytes, p, end, arc.phi);
    p = SVGReadInteger(bytes, p, end, arc.large);
    p = SVGReadInteger(bytes, p, end, arc.sweep);
    p = SVGReadNumber(bytes, p, end, arc.x);
    return SVGReadNumber(bytes, p, end, arc.y);
}

// The start of an arc isn't in its data. It must be copied from the current point before the
// centre can be worked out.
int32_t SVGPathArc(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n) {
    FloatPoint s = Last(points, n);
    arc.x0 = s.x;
    arc.y0 = s.y;
    return SVGArcCenter(points, kinds, arc, n);
}

int32_t SVGPathArcRelative(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n) {
    FloatPoint s = Last(points, n);
    arc.x0 = s.x;
    arc.y0 = s.y;
    // Only the end point is relative. The radii, the angle and the two flags mean the same in both
    // forms of the command.
    arc.x += s.x;
    arc.y += s.y;
    return SVGArcCenter(points, kinds, arc, n);
}

// Finds the ellipse's centre from the two end points, the radii and the flags, then passes the arc
// on to be cut into curves. The arc is changed on the way: its end is moved into the unrotated
// frame, and the radii become positive.
int32_t SVGArcCenter(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n) {
    if (arc.phi != 0) {
        // Turning the end back by phi about the start brings the ellipse's axes parallel to the
        // coordinate axes, so the formulas below need no rotation terms. The start is the pivot
        // and doesn't move. Whatever is written to the buffer later has to be turned forward again
        // by phi.
        FloatPoint e = Turn({arc.x, arc.y}, {arc.x0, arc.y0}, -arc.phi);
        arc.x = e.x;
        arc.y = e.y;
    }
    double x0 = arc.x0, y0 = arc.y0, x = arc.x, y = arc.y;
    // Half the chord, measured from the end towards the start. The sums are done in double because
    // the products below are of fourth degree in the coordinates.
    double hx = (x0 - x) / 2, hy = (y0 - y) / 2;
    double rx = std::fabs(arc.rx), ry = std::fabs(arc.ry);
    double q = hx * hx * ry * ry + rx * rx * hy * hy;
    // An arc that ends where it starts, or has no radius, draws nothing but a line to its end.
    if (q == 0 || rx == 0 || ry == 0) {
        // This leaves before the divisions by q, rx and ry further down. The end was already
        // turned by -phi, so it is turned back before it is written.
        arc.rx = float(rx);
        arc.ry = float(ry);
        arc.t1 = arc.t2 = 0;
        FloatPoint e{arc.x, arc.y};
        if (arc.phi != 0) e = Turn(e, {arc.x0, arc.y0}, arc.phi);
        return SVGPathAdd(points, kinds, e, n, kSVGPointLine);
    }
    // Positive when the given radii are more than enough to span the chord; the centre then lies
    // off the chord, on one of two sides.
    double k2 = (rx * rx * ry * ry - q) / q;
    double cx, cy;
    if (k2 > 0) {
        double k = std::sqrt(k2), ox, oy;
        // Two ellipses of these radii pass through both ends, and the flags pick one. For an arc
        // from (0, 0) to (10, 10) with radii 10, large 0 and sweep 1, hx and hy are -5, q is 5000
        // and k is 1, so the offset is (-5, 5) and the centre (0, 10). With equal flags the offset
        // changes sign and the centre is (10, 0).
        if (arc.large != arc.sweep) {
            ox = k * rx * hy / ry;
            oy = -k * ry * hx / rx;
        } else {
            ox = -k * rx * hy / ry;
            oy = k * ry * hx / rx;
        }
        cx = (x0 + x) / 2 + ox;
        cy = (y0 + y) / 2 + oy;
    } else {
        double d = std::sqrt(hx * hx + hy * hy);
        if (rx > ry) {
            if (d > rx) rx = d;
        } else if (d > ry) {
            ry = d;
        }
        cx = (x0 + x) / 2;
        cy = (y0 + y) / 2;
    }
    arc.rx = float(rx);
    arc.ry = float(ry);
    arc.cx = float(cx);
    arc.cy = float(cy);
    arc.t1 = float(GeoVectorAngle(x0 - cx, y0 - cy));
    arc.t2 = float(GeoVectorAngle(x - cx, y - cy));
    return SVGArcToCurves(points, kinds, arc, n);
}

// One quadratic piece. Its control is where the tangents at both ends meet, which lies at the
// middle angle, further out by 1 / cos of half the step. For radii of 10 about the origin from 0
// to 45 degrees, the control is about (10, 4.14) and the end (7.07, 7.07). The step must stay well
// below 180 degrees, where that cosine reaches zero.
void SVGArcSegment(FloatPoint& control, FloatPoint& end, const SVGArc& arc, double a, double b) {
    double h = Rad((b - a) / 2), m = Rad((a + b) / 2);
    control = {float(arc.cx + arc.rx / std::cos(h) * std::cos(m)), float(arc.cy + arc.ry / std::cos(h) * std::sin(m))};
    end = {float(arc.cx + arc.rx * std::cos(Rad(b))), float(arc.cy + arc.ry * std::sin(Rad(b)))};
    // The centre and radii belong to the unrotated frame, so both points are turned about the
    // arc's start into the path's own frame.
    if (arc.phi != 0) {
        control = Turn(control, {arc.x0, arc.y0}, arc.phi);
        end = Turn(end, {arc.x0, arc.y0}, arc.phi);
    }
}

int32_t SVGArcToCurves(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n) {
    // The angle swept from the start to the end in the arc's direction; the centre was chosen for the large or the
    // small arc, so an arc whose ends nearly meet sweeps nearly all the way round when it is the large one (a circle
    // drawn as one arc), and hardly at all when it is the small one.
    double t1 = arc.t1, sweep = double(arc.t2) - t1;
    // The difference of two angles may have the wrong sign for the wanted direction, so whole
    // turns are added or taken away: from 270 to 0 with the sweep flag set, -270 becomes 90.
    if (arc.sweep) {
        while (sweep < 0)
            sweep += 360;
    } else {
        while (sweep > 0)
            sweep -= 360;
    }
    // The margin of a thousandth of a degree leaves half circles alone. Their sweep is 180 for
    // either value of the large flag, and rounding could otherwise push it over the limit.
    if (arc.large && std::fabs(sweep) < 180 - 1e-3) sweep = sweep > 0 ? sweep - 360 : sweep + 360;
    if (!arc.large && std::fabs(sweep) > 180 + 1e-3) sweep = sweep > 0 ? sweep - 360 : sweep + 360;
    // An arc of two degrees or less is so flat that a single line to its end replaces it.
    if (std::fabs(sweep) > 2) {
        FloatPoint control, end;
        // Rounding up keeps each piece at 45 degrees or less: a sweep of 90 gives 2 pieces and one
        // of 100 gives 3 of about 33.3. A piece takes two slots of the buffer.
        int32_t pieces = int32_t(std::ceil(std::fabs(sweep) / 45));
        for (int32_t i = 1; i <= pieces; ++i) {
            // Each angle is worked out from t1 rather than added to the one before, so rounding
            // errors don't build up along the arc.
            double t = t1 + sweep * i / pieces;
            SVGArcSegment(control, end, arc, t - sweep / pieces, t);
            n = SVGPathAdd(points, kinds, control, n, kSVGPointControl);
            n = SVGPathAdd(points, kinds, end, n, kSVGPointQuad);
        }
        return n;
    }
    FloatPoint e{arc.x, arc.y};
    if (arc.phi != 0) e = Turn(e, {arc.x0, arc.y0}, arc.phi);
    return SVGPathAdd(points, kinds, e, n, kSVGPointLine);
}

namespace {

// A letter that takes no numbers, or a number where none is wanted, must still move the reader on.
bool TakesNumbers(uint16_t c) {
    switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'S':
    case 's':
    case 'Q':
    case 'q':
    case 'T':
    case 't':
    case 'A':
    case 'a':
        return true;
    // Z falls here too, so a number after it is skipped and does not close the path again.
    default:
        return false;
    }
}

} // namespace

// Each turn of the loop takes at most one letter and one set of its values. A curve is stored as
// its control points followed by its end, and the kind on the end tells quadratic from cubic. Once
// the buffer is full the text is still read to its end, but n no longer grows.
int32_t SVGReadPathData(const uint8_t* bytes, int32_t start, int32_t end, FloatPoint* points, uint8_t* kinds,
                        int32_t n) {
    uint16_t command = 'M';
    int32_t subpath = n; // index of the current sub-path's first point
    int32_t p = start;
    bool first = true;
    while (p < end) {
        int32_t before = p;
        uint16_t previous = command;
        p = SVGPathCommand(bytes, p, end, command);
        if (command == 0) break;
        // No letter taken: a number follows and the previous command repeats.
        bool repeated = !(p > before && bytes[p - 1] >= 65);
        // Data that opens with a number is read as an absolute move.
        bool implicitMove = first && repeated;
        if (implicitMove) command = 'M';
        first = false;
        if (repeated && !TakesNumbers(command)) {
            // A number after Z or after a letter that is no command: skip it.
            float skip;
            int32_t q = SVGReadNumber(bytes, p, end, skip);
            // When the number reader gets nowhere, one byte is stepped over, so stray characters
            // can't hold up the loop.
            p = q > p ? q : p + 1;
            continue;
        }
        // Further pairs after a move are lines: "M0 0 10 0 10 10" gives one move and two lines.
        // The opening move without a letter is left out, because command starts as 'M' and its
        // first pair would otherwise turn into a line.
        if (repeated && !implicitMove && previous == 'M') command = 'L';
        if (repeated && !implicitMove && previous == 'm') command = 'l';
        FloatPoint a{}, b{}, c{};
        int32_t last = n - 1;
        switch (command) {
        case 'M':
            p = SVGReadPoint(bytes, p, end, a);
            // Taken before the point is added, so that it is the index the move point will get.
            subpath = n;
            n = SVGPathAdd(points, kinds, a, n, kSVGPointMove);
            break;
        case 'm':
            p = SVGReadPoint(bytes, p, end, a);
            subpath = n;
            n = SVGPathAddRelative(points, kinds, a, n, last, kSVGPointMove);
            break;
        case 'L':
            p = SVGReadPoint(bytes, p, end, a);
            n = SVGPathAdd(points, kinds, a, n, kSVGPointLine);
            break;
        case 'l':
            p = SVGReadPoint(bytes, p, end, a);
            n = SVGPathAddRelative(points, kinds, a, n, last, kSVGPointLine);
            break;
        case 'H':
            p = SVGReadNumber(bytes, p, end, a.x);
            n = SVGPathAddH(points, kinds, a.x, n);
            break;
        case 'h':
            p = SVGReadNumber(bytes, p, end, a.x);
            n = SVGPathAddHRel(points, kinds, a.x, n);
            break;
        case 'V':
            p = SVGReadNumber(bytes, p, end, a.y);
            n = SVGPathAddV(points, kinds, a.y, n);
            break;
        case 'v':
            p = SVGReadNumber(bytes, p, end, a.y);
            n = SVGPathAddVRel(points, kinds, a.y, n);
            break;
        case 'C':
        case 'c': {
            p = SVGReadPoint(bytes, p, end, a);
            p = SVGReadPoint(bytes, p, end, b);
            p = SVGReadPoint(bytes, p, end, c);
            // The current point is taken once, before anything is added, since all three points of
            // a relative curve are measured from the curve's start. From (10, 10), "c 0 5 5 10 10
            // 10" gives (10, 15), (15, 20) and (20, 20).
            FloatPoint o = command == 'c' ? Last(points, n) : FloatPoint{0, 0};
            n = SVGPathAdd(points, kinds, {o.x + a.x, o.y + a.y}, n, kSVGPointControl);
            n = SVGPathAdd(points, kinds, {o.x + b.x, o.y + b.y}, n, kSVGPointControl);
            n = SVGPathAdd(points, kinds, {o.x + c.x, o.y + c.y}, n, kSVGPointCubic);
            break;
        }
        case 'S':
        case 's': {
            p = SVGReadPoint(bytes, p, end, b);
            p = SVGReadPoint(bytes, p, end, c);
            FloatPoint o = command == 's' ? Last(points, n) : FloatPoint{0, 0};
            // A cubic end as the last point means that its second control sits just before it,
            // ready to be mirrored. After anything else the first control falls on the current
            // point.
            bool smooth = n >= 2 && kinds[n - 1] == kSVGPointCubic;
            n = smooth ? SVGPathAddReflected(points, kinds, n) : SVGPathAdd(points, kinds, Last(points, n), n, 0);
            n = SVGPathAdd(points, kinds, {o.x + b.x, o.y + b.y}, n, kSVGPointControl);
            n = SVGPathAdd(points, kinds, {o.x + c.x, o.y + c.y}, n, kSVGPointCubic);
            break;
        }
        case 'Q':
        case 'q': {
            p = SVGReadPoint(bytes, p, end, a);
            p = SVGReadPoint(bytes, p, end, b);
            FloatPoint o = command == 'q' ? Last(points, n) : FloatPoint{0, 0};
            n = SVGPathAdd(points, kinds, {o.x + a.x, o.y + a.y}, n, kSVGPointControl);
            n = SVGPathAdd(points, kinds, {o.x + b.x, o.y + b.y}, n, kSVGPointQuad);
            break;
        }
        case 'T':
        case 't': {
            p = SVGReadPoint(bytes, p, end, b);
            FloatPoint o = command == 't' ? Last(points, n) : FloatPoint{0, 0};
            bool smooth = n >= 2 && kinds[n - 1] == kSVGPointQuad;
            // The mirrored control is stored like any other, so a run of T commands mirrors each
            // control from the one before. "M0 0 Q5 5 10 0 T20 0" gets the control (15, -5).
            n = smooth ? SVGPathAddReflected(points, kinds, n) : SVGPathAdd(points, kinds, Last(points, n), n, 0);
            n = SVGPathAdd(points, kinds, {o.x + b.x, o.y + b.y}, n, kSVGPointQuad);
            break;
        }
        case 'A':
        case 'a': {
            SVGArc arc;
            p = SVGReadArc(bytes, p, end, arc);
            n = command == 'a' ? SVGPathArcRelative(points, kinds, arc, n) : SVGPathArc(points, kinds, arc, n);
            break;
        }
        case 'Z':
        case 'z':
            // Nothing is closed unless the sub-path has a point. The start index is kept, so
            // drawing that goes on after Z without a new move closes to the same point.
            if (n > subpath) n = SVGPathClose(points, kinds, n, subpath);
            break;
        default:
            break;
        }
        // Every command reads at least its letter or one number; a reader that could not move on stops.
        if (p <= before) break;
    }
    return n;
}

// Reads the same grammar as SVGReadPathData but draws straight into a platform path. The current
// point, the sub-path's start and the last control are kept in variables instead of being looked
// up in a point buffer, so the buffer's capacity doesn't apply here.
GfxPath* SVGPathToCGPath(const ShortString& data) {
    if (data.length == 0) return nullptr;
    GfxPath* path = GfxPathCreate();
    if (!path) return nullptr;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.text);
    int32_t end = data.length, p = 0;
    uint16_t command = 'M', previous = 0;
    FloatPoint cur{0, 0}, start{0, 0}, lastControl{0, 0};
    bool begun = false;
    // A platform path needs a current point before a line or curve can be added. Data that doesn't
    // open with a move gets one here, at the origin if nothing has moved cur yet.
    auto ensure = [&]() {
        if (!begun) {
            GfxPathMoveToPoint(path, cur.x, cur.y);
            begun = true;
        }
    };
    while (p < end) {
        int32_t before = p;
        p = SVGPathCommand(bytes, p, end, command);
        if (command == 0) break;
        bool repeated = !(p > before && bytes[p - 1] >= 65);
        if (repeated && !TakesNumbers(command)) {
            float skip;
            int32_t q = SVGReadNumber(bytes, p, end, skip);
            p = q > p ? q : p + 1;
            continue;
        }
        FloatPoint a{}, b{}, c{};
        // Small letters come after all capitals in ASCII, so one comparison tells relative
        // commands. The base o is a copy, so it stays at the start of the command while cur moves
        // on.
        bool relative = command >= 'a';
        FloatPoint o = relative ? cur : FloatPoint{0, 0};
        switch (command) {
        case 'M':
        case 'm':
            p = SVGReadPoint(bytes, p, end, a);
            cur = start = {o.x + a.x, o.y + a.y};
            GfxPathMoveToPoint(path, cur.x, cur.y);
            begun = true;
            // Pairs that follow without a letter become lines of the same sort, absolute or
            // relative.
            command = relative ? 'l' : 'L';
            break;
        case 'L':
        case 'l':
        case 'r':
            p = SVGReadPoint(bytes, p, end, a);
            if (command == 'r') o = cur;
            ensure();
            cur = {o.x + a.x, o.y + a.y};
            GfxPathAddLineToPoint(path, cur.x, cur.y);
            break;
        case 'H':
        case 'h':
            p = SVGReadNumber(bytes, p, end, a.x);
            ensure();
            cur.x = o.x + a.x;
            GfxPathAddLineToPoint(path, cur.x, cur.y);
            break;
        case 'V':
        case 'v':
            p = SVGReadNumber(bytes, p, end, a.y);
            ensure();
            cur.y = (relative ? cur.y : 0) + a.y;
            GfxPathAddLineToPoint(path, cur.x, cur.y);
            break;
        case 'C':
        case 'c':
            p = SVGReadPoint(bytes, p, end, a);
            p = SVGReadPoint(bytes, p, end, b);
            p = SVGReadPoint(bytes, p, end, c);
            ensure();
            // Kept in absolute coordinates, so that a following S can mirror it whichever form
            // either command has.
            lastControl = {o.x + b.x, o.y + b.y};
            cur = {o.x + c.x, o.y + c.y};
            GfxPathAddCurveToPoint(path, o.x + a.x, o.y + a.y, lastControl.x, lastControl.y, cur.x, cur.y);
            break;
        case 'S':
        case 's': {
            p = SVGReadPoint(bytes, p, end, b);
            p = SVGReadPoint(bytes, p, end, c);
            ensure();
            // Lines and moves leave lastControl as it was, so the previous command has to say
            // whether it still belongs to the curve just drawn.
            bool smooth = previous == 'C' || previous == 'c' || previous == 'S' || previous == 's';
            FloatPoint r = smooth ? FloatPoint{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
            lastControl = {o.x + b.x, o.y + b.y};
            cur = {o.x + c.x, o.y + c.y};
            GfxPathAddCurveToPoint(path, r.x, r.y, lastControl.x, lastControl.y, cur.x, cur.y);
            break;
        }
        case 'Q':
        case 'q':
            p = SVGReadPoint(bytes, p, end, a);
            p = SVGReadPoint(bytes, p, end, b);
            ensure();
            lastControl = {o.x + a.x, o.y + a.y};
            cur = {o.x + b.x, o.y + b.y};
            GfxPathAddQuadCurveToPoint(path, lastControl.x, lastControl.y, cur.x, cur.y);
            break;
        case 'T':
        case 't': {
            p = SVGReadPoint(bytes, p, end, b);
            ensure();
            bool smooth = previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't';
            lastControl = smooth ? FloatPoint{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
            cur = {o.x + b.x, o.y + b.y};
            GfxPathAddQuadCurveToPoint(path, lastControl.x, lastControl.y, cur.x, cur.y);
            break;
        }
        case 'A':
        case 'a': {
            SVGArc arc;
            p = SVGReadArc(bytes, p, end, arc);
            cur = {o.x + arc.x, o.y + arc.y};
            break;
        }
        case 'Z':
        case 'z':
            if (begun) GfxPathCloseSubpath(path);
            // The pen is back at the sub-path's start after closing, and relative commands that
            // follow are measured from there.
            cur = start;
            break;
        default:
            break;
        }
        previous = command;
        // Stops the reading when a turn has used up no bytes, which would otherwise repeat without
        // end.
        if (p <= before) break;
    }
    return path;
}
