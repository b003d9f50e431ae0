// Numbers, lengths, transforms, colours and paint of the SVG reader, and its definitions store.
#include "exchange/svg_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/number_text.h"

namespace {

// Turns the text of SVG attributes into numbers, matrices, colours and fill codes, and keeps the
// gradients and patterns that paints refer to. The byte readers hand back the position where they
// stopped, so callers chain one read into the next; the ShortString versions do the same with
// positions counted from 1. Transforms and paints are written straight into the SVGState passed
// in. A url(#id) paint is resolved at the moment it is read, so its definition has to be in
// state.defs by then. Storing and looking up both shorten the id through SVGDefinitionName, which
// is what makes them meet.
constexpr double kPi = 3.14159265359;

// The conversion of a collected number text, with '.' as the decimal point whatever the user's locale: stops at the
// first character that cannot continue a number; no digits give 0.
float ConvertNumber(const char* text, size_t n) {
    // Goes by the length given, so the collected text needs no terminating zero.
    return TextLeadingFloat(std::string_view(text, n));
}

} // namespace

// ---- Numbers

int32_t SVGReadNumber(const uint8_t* bytes, int32_t start, int32_t end, float& number) {
    // Bytes beyond the 255th of one number are still consumed but not stored, so an overlong
    // number cannot leave its tail behind for the next read.
    char text[256];
    size_t n = 0;
    int32_t p = start;
    while (p < end) {
        uint8_t b = bytes[p];
        if (b >= 46 && b <= 57) { // '.', '/', digits
            if (n < 255) text[n++] = char(b);
        } else if (b == 'e' || b == 'E') {
            if (n < 255) text[n++] = 'e';
        } else if (b == '+' || b == '-') {
            // A sign belongs to the number at its start or right after an exponent. Elsewhere it
            // begins the next number: "10-20" gives 10 and stops at the '-', and the following
            // call reads -20, while "1e-5" stays whole.
            if (n == 0 || text[n - 1] == 'e') {
                if (n < 255) text[n++] = char(b);
            } else {
                break;
            }
        } else if (n > 0) {
            // Before the number has begun, other bytes are skipped, which is how the comma left by
            // the previous read disappears; once it has begun they end it.
            break;
        }
        ++p;
    }
    // A slash counts for nothing: the number text ends at it for the conversion.
    size_t used = 0;
    while (used < n && text[used] != '/')
        ++used;
    number = ConvertNumber(text, used);
    // One blank after the number is consumed, but a comma or '%' is left for the caller to see;
    // SVGRgbColor depends on finding the '%'.
    if (p < end && bytes[p] == ' ') ++p;
    return p;
}

// Skips to the first digit, so a sign is passed over and not applied. Without digits the number is
// 0 and the result is end.
int32_t SVGReadInteger(const uint8_t* bytes, int32_t start, int32_t end, int32_t& number) {
    int32_t p = start;
    while (p < end && !(bytes[p] >= '0' && bytes[p] <= '9'))
        ++p;
    // Summing in a double keeps a long run of digits from overflowing; the result stops at
    // 2147483647.
    double value = 0;
    while (p < end && bytes[p] >= '0' && bytes[p] <= '9')
        value = value * 10 + (bytes[p++] - '0');
    number = int32_t(std::min(value, 2147483647.0));
    return p;
}

// In "10,20" the first read stops at the comma and the second skips it. A missing coordinate comes
// out as 0.
int32_t SVGReadPoint(const uint8_t* bytes, int32_t start, int32_t end, FloatPoint& point) {
    int32_t p = SVGReadNumber(bytes, start, end, point.x);
    return SVGReadNumber(bytes, p, end, point.y);
}

// The index and the result count from 1, while the byte reader counts from 0. In "10 20" index 1
// reads 10, takes the blank and returns 4, the place of the '2'.
int32_t SVGStringNumber(const ShortString& text, int32_t index, float& number) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.text);
    int32_t p = SVGReadNumber(bytes, std::max(index - 1, 0), text.length, number);
    return p + 1;
}

// Numbers missing from the text are set to 0, so both values are written whatever the text holds.
void SVGStringPoint(const ShortString& text, float (&values)[2]) {
    int32_t i = 1;
    for (float& v : values)
        i = SVGStringNumber(text, i, v);
}

// Works like SVGStringPoint with four values: "0 0 840" gives 0, 0, 840, 0.
void SVGStringRect(const ShortString& text, float (&values)[4]) {
    int32_t i = 1;
    for (float& v : values)
        i = SVGStringNumber(text, i, v);
}

// Cuts the trailing run of '%' and bytes from 65 up off the text and returns it: "12mm" leaves
// "12" and returns "mm". In "1e3" the last byte is a digit, so the exponent is not mistaken for a
// unit.
ShortString SVGSplitUnit(ShortString& text) {
    int32_t i = text.length;
    while (i > 0 && (text.text[i - 1] == '%' || uint8_t(text.text[i - 1]) >= 65))
        --i;
    ShortString unit = ShortStringFrom(std::string_view(text.text + i, size_t(text.length - i)), 15);
    // When the whole text is unit it is left as it was, so the caller has to detect that case
    // itself, as SVGLength does.
    if (i > 0) text.length = uint8_t(i);
    return unit;
}

// Converts to drawing units, four to the millimetre: "2cm" gives 80 and "1in" gives 101.6. A
// percentage becomes a fraction, so "50%" gives 0.5 and the caller must multiply it by its
// reference length. Other units, px among them, and plain numbers keep their value.
float SVGLength(const ShortString& value) {
    ShortString text = value;
    // A text that is all unit has no number part (the split leaves it whole).
    bool allUnit = true;
    // Starts from true, so an empty text also counts as having no number and gives 0.
    for (int32_t i = 0; i < text.length; ++i)
        allUnit &= text.text[i] == '%' || uint8_t(text.text[i]) >= 65;
    ShortString unit = SVGSplitUnit(text);
    float number = 0;
    if (text.length > 0 && !allUnit) SVGStringNumber(text, 1, number);
    std::string_view u = ShortStringView(unit);
    double factor = 1;
    if (u == "cm")
        factor = 40.0;
    else if (u == "mm")
        factor = 4.0;
    else if (u == "in")
        factor = 101.6;
    else if (u == "%")
        factor = 0.01;
    else if (u == "pt")
        factor = 1.25;
    return float(double(number) * factor);
}

// Reads the first number and ignores what follows it, units included.
float SVGPlainNumber(const ShortString& text) {
    float number = 0;
    SVGStringNumber(text, 1, number);
    return number;
}

// Sets a scale per axis from the stated size and the view box: size 420 with box 840 gives 0.5. If
// the box is missing it takes the size; if the size is missing the scale is 1. The box is
// therefore changed for the caller as well.
bool SVGViewportScale(float (&scale)[2], const float (&size)[2], float (&box)[2]) {
    // At four units to the millimetre this is 210 by 297 mm, used for an axis that has neither
    // size nor box.
    const float defaults[2] = {840, 1188};
    for (int i = 0; i < 2; ++i) {
        if (size[i] > 0 && box[i] > 0) {
            scale[i] = size[i] / box[i];
        } else if (size[i] > 0) {
            box[i] = size[i];
            scale[i] = 1;
        } else {
            if (box[i] == 0) box[i] = defaults[i];
            scale[i] = 1;
        }
    }
    // The division can still run to 0 or to infinity with extreme values; false tells the caller
    // that the scale is unusable.
    return scale[0] != 0 && scale[1] != 0 && std::isfinite(scale[0]) && std::isfinite(scale[1]);
}

// The product applies m first and then n, so the order of the arguments matters. Moving by 10 and
// then scaling by 2 gives tx = 10 * 2 = 20, and the point x = 1 lands on 22.
AffineMatrix SVGMatrixConcat(const AffineMatrix& m, const AffineMatrix& n) {
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,          m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d, m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
}

// Uses the same layout as SVGMatrixConcat: a and b carry x, c and d carry y.
FloatPoint SVGMapPoint(const AffineMatrix& m, FloatPoint p) {
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// Works through the list from left to right, one name and one bracket at a time, and stops at the
// first part without a name or bracket; what was applied before that stays in the matrix.
void SVGTransformList(SVGState& state, const ShortString& value) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(value.text);
    int32_t end = value.length, p = 0;
    while (p < end) {
        ShortString name;
        p = SVGReadWord(bytes, p, end, name);
        if (name.length == 0) break;
        SVGRange args;
        int32_t next = SVGBracketRange(bytes, p, end, args, '(', ')');
        // The range starts out as 0, 0, so an end still at 0 means that no bracket pair was found.
        if (args.end == 0) break;
        float slot[6] = {};
        int32_t count = 0;
        // Stops at six numbers, the size of slot; arguments that are missing remain 0.
        for (int32_t q = args.start; q < args.end && count < 6;) {
            float v = 0;
            int32_t after = SVGReadNumber(bytes, q, args.end, v);
            if (after == q) break;
            // Nothing but separators left: no further number.
            bool digits = false;
            // SVGReadNumber reports 0 even when it has merely skipped separators. Without this
            // test the second blank in "scale(2  )" would count as a second argument and flatten
            // the y axis to 0.
            for (int32_t k = q; k < after; ++k)
                digits |= (bytes[k] >= '0' && bytes[k] <= '9');
            if (!digits) break;
            slot[count++] = v;
            q = after;
        }
        std::string_view n = ShortStringView(name);
        AffineMatrix f{1, 0, 0, 1, 0, 0};
        bool apply = true;
        if (n == "matrix")
            f = {slot[0], slot[1], slot[2], slot[3], slot[4], slot[5]};
        else if (n == "translate")
            f = {1, 0, 0, 1, slot[0], slot[1]};
        else if (n == "scale")
            f = count <= 1 ? AffineMatrix{slot[0], 0, 0, slot[0], 0, 0} : AffineMatrix{slot[0], 0, 0, slot[1], 0, 0};
        else if (n == "rotate") {
            // The angle is kept apart from the matrix; SVGRotateMatrix turns it into one later.
            state.rotation = slot[0];
            apply = false;
        } else
            apply = false;
        // The new transform goes in front of what is already there, so the last one in the list
        // meets the points first. With "translate(10,0) scale(2)" the point x = 1 becomes 2 and
        // then 12.
        if (apply) state.matrix = SVGMatrixConcat(f, state.matrix);
        p = next;
    }
}

// Boils a matrix down to one factor for quantities that have no direction. Without rotation or
// skew it is the mean of both axes, so scales 2 and 4 give 3. Otherwise it is the length of (a,
// b): 3 and 4 give 3 / 0.6 = 5.
float SVGMatrixScale(float a, float b, float c, float d) {
    double r;
    if (b == 0 && c == 0)
        r = (std::fabs(double(a)) + std::fabs(double(d))) / 2;
    else if (std::fabs(b) < 0.001)
        r = std::fabs(double(a));
    else if (std::fabs(a) < 0.001)
        r = std::fabs(double(b));
    else
        r = std::fabs(double(a) / std::cos(std::atan(double(b) / double(a))));
    return float(r);
}

// Changes the points in place. Pure moves and pure scales have shorter branches, and an identity
// matrix leaves the array untouched.
void SVGTransformPoints(float a, float b, float c, float d, float tx, float ty, FloatPoint* points, int32_t count) {
    if (count < 1) return;
    if (b == 0 && c == 0 && a == 1 && d == 1) {
        if (tx == 0 && ty == 0) return;
        for (int32_t i = 0; i < count; ++i)
            points[i] = {points[i].x + tx, points[i].y + ty};
    } else if (b == 0 && c == 0) {
        for (int32_t i = 0; i < count; ++i)
            points[i] = {a * points[i].x + tx, d * points[i].y + ty};
    } else {
        // Both coordinates are computed before the point is assigned, so the new y still uses the
        // old x.
        for (int32_t i = 0; i < count; ++i)
            points[i] = {a * points[i].x + c * points[i].y + tx, b * points[i].x + d * points[i].y + ty};
    }
}

// The position is mapped as a point, while width and height share the single factor of
// SVGMatrixScale. The rectangle thus stays upright even under a rotation.
void SVGTransformRect(float a, float b, float c, float d, float tx, float ty, FloatRect& rect) {
    float s = SVGMatrixScale(a, b, c, d);
    FloatPoint p = SVGMapPoint({a, b, c, d, tx, ty}, {rect.x, rect.y});
    rect = {p.x, p.y, rect.w * s, rect.h * s};
}

// Puts the stored angle, in degrees, in front of the matrix so that it acts before it. The angle
// stays in the state, so calling this twice on one state turns it twice.
void SVGRotateMatrix(SVGState& state) {
    if (state.rotation == 0) return;
    double r = double(state.rotation) * kPi / 180;
    float co = float(std::cos(r)), si = float(std::sin(r));
    // With 90 degrees the point (1, 0) goes to (0, 1), which is clockwise where y runs downwards.
    state.matrix = SVGMatrixConcat({co, si, -si, co, 0, 0}, state.matrix);
}

double SVGVectorAngle(double dx, double dy) {
    return GeoVectorAngle(dx, dy);
}

// ---- Colours

namespace {

// The colour is packed as 0xRRGGBB, the same form that SVGHexColor and SVGRgbColor return.
struct NamedColor {
    std::string_view name;
    uint32_t color;
};

// The colour keywords, sorted by name for the binary search (cornsilk and cyan are not among them).
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"crimson", 0xDC143C},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370D8},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xD87093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

// A text shorter than the prefix compares as unequal, since substr cuts at its end.
bool StartsWith(const ShortString& s, std::string_view prefix) {
    return ShortStringView(s).substr(0, prefix.size()) == prefix;
}

} // namespace

// Unknown names give 0, the same value as black, so the caller cannot tell them apart. The
// comparison is case-sensitive and the table is in lower case.
uint32_t SVGNamedColor(const ShortString& value) {
    // The table's names begin with letters from a to y, so other texts need no search.
    if (value.length == 0 || value.text[0] < 'a' || value.text[0] > 'y') return 0;
    std::string_view v = ShortStringView(value);
    auto it = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), v,
                               [](const NamedColor& c, std::string_view n) { return c.name < n; });
    // lower_bound gives the place where the name would stand, so a match still has to be
    // confirmed.
    return (it != std::end(kNamedColors) && it->name == v) ? it->color : 0;
}

uint32_t SVGHexColor(const ShortString& value) {
    if (value.length < 5) {
        // The short form; digits missing from a value that is shorter still read as 0.
        int d[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            if (1 + i < value.length) d[i] = std::max(HexDigitValue(uint8_t(value.text[1 + i])), 0);
        // Multiplying by 17 doubles each hex digit: "#f80" gives 0x0F0800 * 17 = 0xFF8800.
        return uint32_t(((d[0] << 16) + (d[1] << 8) + d[2]) * 17) & 0xFFFFFF;
    }
    uint32_t v = 0;
    for (int i = 1; i < value.length; ++i) {
        int h = HexDigitValue(uint8_t(value.text[i]));
        // Characters that are not hex digits are passed over without shifting the value.
        if (h >= 0) v = (v << 4) | uint32_t(h);
    }
    return v & 0xFFFFFF;
}

// Shifts the components into one number, each step multiplying by 256. "rgb(255,128,0)" goes
// through 255 and 65408 to 16744448, which is 0xFF8000. A value without '(' gives 0.
uint32_t SVGRgbColor(const ShortString& value) {
    int32_t i = 1;
    while (i <= value.length && value.text[i - 1] != '(')
        ++i;
    if (i > value.length) return 0;
    float acc = 0;
    // At most a bounded number of components: each read moves on, and the value is at most 255 bytes.
    for (int guard = 0; guard < 64; ++guard) {
        // i is the 1-based place of the last character dealt with, so text[i] is the one after it.
        if (i >= value.length || value.text[i] == ')') break;
        float number = 0;
        int32_t next = SVGStringNumber(value, i + 1, number);
        float component = number;
        // next is 1-based: the character that ended the number is value.text[next - 1].
        if (next - 1 < value.length && value.text[next - 1] == '%') component = number * 255.0f / 100.0f;
        // Components beyond 0..255 are clamped so that they cannot spill into the neighbouring channel.
        component = std::clamp(component, 0.0f, 255.0f);
        // Truncating drops the fraction that a percentage can leave: 50% is 127.5 and becomes 127.
        // Staying below 2^24 keeps the sum exact in a float.
        acc = std::trunc(std::fmod(acc * 256.0f + component, 16777216.0f));
        if (next <= i || (next - 1 < value.length && value.text[next - 1] == ')')) break;
        i = next;
    }
    return uint32_t(acc) & 0xFFFFFF;
}

// The form is chosen by the beginning of the text; what is neither '#' nor "rgb" is looked up as a
// name.
uint32_t SVGColor(const ShortString& value) {
    if (value.length > 0 && value.text[0] == '#') return SVGHexColor(value);
    if (StartsWith(value, "rgb")) return SVGRgbColor(value);
    return SVGNamedColor(value);
}

namespace {

// The id of url(#id): from the sixth character up to ')', leading blanks skipped.
ShortString UrlId(const ShortString& value, int32_t max) {
    ShortString id;
    // Index 5 is the first character behind "url(#", so "url(#g1)" gives "g1". Characters beyond
    // max are dropped.
    for (int32_t i = 5; i < value.length && value.text[i] != ')'; ++i) {
        if (uint8_t(value.text[i]) <= 32 && id.length == 0) continue;
        if (id.length < max) id.text[id.length++] = value.text[i];
    }
    return id;
}

} // namespace

// Gives an empty id for "none" and for plain colours, so an empty result means that the paint
// refers to nothing.
ShortString SVGPaintId(const ShortString& value) {
    if (ShortStringView(value) == "none" || !StartsWith(value, "url")) return ShortString{};
    return UrlId(value, 15);
}

// fillKind decides how the fill is drawn: 0 for no fill, 1 for the plain fillColor, and larger
// codes for patterns and gradients, which SVGPaintServer sets.
void SVGSetFill(SVGState& state, const ShortString& value) {
    if (ShortStringView(value) == "none") {
        state.fillKind = 0;
        state.fillColor = 0;
    } else if (StartsWith(value, "url")) {
        SVGPaintServer(state, value);
    } else {
        state.fillKind = 1;
        state.fillColor = SVGColor(value);
    }
}

void SVGSetStroke(SVGState& state, const ShortString& value) {
    if (ShortStringView(value) == "none") {
        state.strokeColor = 0;
        state.strokeWidth = 0;
    } else if (StartsWith(value, "url")) {
        // A line has one colour: a gradient gives its first stop's, a pattern leaves the colour as it was, and a
        // reference to nothing draws no line.
        SVGDefinition def = StyleGetBodyByName(state.defs, SVGDefinitionName(UrlId(value, 31)));
        if (!def.body) {
            // This value lies above the 24 bits of a colour, so it cannot be confused with one
            // read from the file.
            state.strokeColor = kSVGNoStroke;
        } else if (def.tag == kSVGDefGradient && def.size >= int32_t(sizeof(SVGGradient))) {
            // The size test above keeps this copy inside the record's body.
            SVGGradient g;
            std::memcpy(&g, def.body, sizeof g);
            state.strokeColor = g.count > 0 ? g.colors[0] & 0xFFFFFF : 0;
        } else if (state.strokeColor == kSVGNoStroke) {
            state.strokeColor = 0;
        }
    } else {
        state.strokeColor = SVGColor(value);
    }
}

// Returns the text in front of the n-th underscore: "a_b_c" with n = 2 gives "a_b". With fewer
// underscores the whole text is returned, cut to 31 bytes in both cases.
ShortString PStringUpToUnderscore(const ShortString& text, int n) {
    int underscores = 0;
    for (int32_t i = 0; i < text.length; ++i)
        if (text.text[i] == '_' && ++underscores == n)
            return ShortStringFrom(std::string_view(text.text, size_t(i)), 31);
    return ShortStringFrom(ShortStringView(text), 31);
}

// Ids that differ only after their second underscore share one definition. Adding and looking up
// must both go through here, or references would miss their target.
ShortString SVGDefinitionName(const ShortString& id) {
    return PStringUpToUnderscore(id, 2);
}

namespace {

// Definitions are numbered in the page's style store, where the import appends them behind the ones the page has:
// a reference counts those first.
int32_t PageOrdinal(const SVGState& state, const ShortString& name, uint32_t tag) {
    int32_t n = StyleOrdinalByName(state.defs, name, tag);
    // 0 stays 0 for a name that is not found. With three patterns on the page, the second one of
    // the file gets 5.
    return n == 0 ? 0 : n + GraphicStyleCount(state.drawing, tag);
}

} // namespace

// Looks the name up without regard to its tag and lets the tag found decide between pattern and
// gradient.
void SVGPaintServer(SVGState& state, const ShortString& value) {
    ShortString name = SVGDefinitionName(UrlId(value, 31));
    SVGDefinition def = StyleGetBodyByName(state.defs, name);
    // A paint that refers to nothing the file defines (or to what is no paint) fills nothing.
    if (!def.body || (def.tag != kSVGDefPattern && def.tag != kSVGDefGradient)) {
        state.fillKind = 0;
        return;
    }
    if (def.tag == kSVGDefPattern) {
        // Pattern fills are numbered from 256 upwards: page ordinal 5 gives 261.
        state.fillKind = uint16_t(256 + PageOrdinal(state, name, kSVGDefPattern));
    } else if (def.tag == kSVGDefGradient && def.size >= int32_t(sizeof(SVGGradient))) {
        SVGGradient g;
        std::memcpy(&g, def.body, sizeof g);
        SVGGradientFill(state, g, name);
    }
}

// Tries the built-in gradient codes first and refers to the stored definition by ordinal when the
// gradient does not fit them. A radius other than 0 marks a radial gradient.
void SVGGradientFill(SVGState& state, const SVGGradient& gradient, const ShortString& name) {
    // This has to be cleared first: the two functions below return the current fillKind when they
    // cannot express the gradient, and an old value of 1 would look like success and suppress the
    // reference to the definition.
    state.fillKind = 0;
    state.fillWide = 0;
    // What takes one colour of a gradient fill (a text) takes its first stop's.
    if (gradient.count > 0) state.fillColor = gradient.colors[0] & 0xFFFFFF;
    if (gradient.r != 0) {
        if (SVGRadialGradientFill(state, gradient) == 0)
            state.fillKind = uint16_t(0x7100 + PageOrdinal(state, name, kSVGDefGradient));
    } else {
        if (SVGLinearGradientFill(state, gradient) == 0)
            state.fillKind = uint16_t(0x6100 + PageOrdinal(state, name, kSVGDefGradient));
    }
}

// Packs a simple gradient into fillKind as direction and middle position, and both colours into
// fillColor. When it cannot, the state is left unchanged and the current fillKind is returned.
int16_t SVGLinearGradientFill(SVGState& state, const SVGGradient& g) {
    if (!(g.count <= 3 && g.offsets[0] == 0 && g.offsets[2] == 1.0f)) return int16_t(state.fillKind);
    // Each colour keeps the upper four bits of its channels, the first in the high nibbles and the
    // second in the low ones: 0xFF8000 and 0x0000FF combine to 0xF0800F.
    uint32_t c1 = g.colors[0] & 0xF0F0F0, c2 = (g.colors[1] >> 4) & 0x0F0F0F;
    // Colours that become equal at four bits per channel would show no gradient, so this form is
    // not used for them.
    if (c1 == (c2 << 4)) return int16_t(state.fillKind);
    double a = GeoVectorAngle(double(g.x2) - g.x1, double(g.y2) - g.y1);
    // Sixteen directions of 22.5 degrees: 90 gives 4, and -45 gives -2, which wraps to 14. The
    // mask below turns a full 360 into 0.
    int32_t d = int32_t(a / 22.5);
    if (d < 0) d += 16;
    d &= 15;
    // The middle offset in eighths, counted from the end: 0.5 gives 4. Together with direction 4
    // the code is 0x2000 + 4 + 64 = 0x2044.
    int32_t m = std::clamp(int32_t((1 - g.offsets[1]) * 8), 0, 8);
    state.fillKind = uint16_t(0x2000 + d + 16 * m);
    state.fillColor = c1 | c2;
    return int16_t(state.fillKind);
}

// Follows the same contract as the linear version, but accepts just two stops from 0 to 1 with a
// radius of exactly 0.5.
int16_t SVGRadialGradientFill(SVGState& state, const SVGGradient& g) {
    if (!(g.count == 2 && g.r == 0.5f && g.offsets[0] == 0 && g.offsets[1] == 1.0f)) return int16_t(state.fillKind);
    // The order of the colours is reversed against the linear form: the outer stop takes the high
    // nibbles and the inner one the low.
    uint32_t c1 = g.colors[1] & 0xF0F0F0, c2 = (g.colors[0] >> 4) & 0x0F0F0F;
    if (c1 == (c2 << 4)) return int16_t(state.fillKind);
    // The centre is placed on a grid of nine by nine, counted back from 1: a centre of 0.5, 0.5
    // gives row 4 and column 4, hence 0x2844.
    int32_t row = std::clamp(int32_t((1 - g.y1) * 8), 0, 8), column = std::clamp(int32_t((1 - g.x1) * 8), 0, 8);
    state.fillKind = uint16_t(0x2800 + 16 * row + column);
    state.fillColor = c1 | c2;
    return int16_t(state.fillKind);
}

// The first definition of a name is kept and later gradients with the same shortened name are
// ignored. A pattern of that name does not block it, since the test includes the tag.
void SVGAddGradient(SVGState& state, const SVGGradient& gradient, const ShortString& id) {
    if (!state.defs) return;
    ShortString name = SVGDefinitionName(id);
    if (SVGDefsHas(state.defs, name, kSVGDefGradient)) return;
    SVGDefsAdd(state.defs, kSVGDefGradient, name, &gradient, sizeof gradient);
}

// The body must hold at least kPatternBodySize bytes, as that many are handed to the store.
// Repeated names are treated as in SVGAddGradient.
void SVGAddPattern(SVGState& state, const void* body32, const ShortString& id) {
    if (!state.defs) return;
    ShortString name = SVGDefinitionName(id);
    if (SVGDefsHas(state.defs, name, kSVGDefPattern)) return;
    SVGDefsAdd(state.defs, kSVGDefPattern, name, body32, kPatternBodySize);
}

// ---- Definitions store
// The import keeps its stores indexed by name (SVGStateInit, SVGStateDispose): a file whose thousands of
// definitions are each referred to would otherwise walk every definition before the one it names at each
// reference, and each new definition walks them all to see whether its name is taken.

namespace {

// Gives a view into the store and not a copy. The stored size includes the head, so it is
// subtracted to get the body's length. A name that was not found gives an empty definition, which
// callers recognise by its null body.
SVGDefinition Definition(const StyleFound& found) {
    if (!found.record) return {};
    uint32_t size, tag;
    std::memcpy(&size, found.record, 4);
    std::memcpy(&tag, found.record + 4, 4);
    return {tag, found.record + sizeof(StyleHead), int32_t(size - sizeof(StyleHead))};
}

} // namespace

// Finds a definition of either paint kind, so callers must check the tag before they interpret the
// body.
SVGDefinition StyleGetBodyByName(RecordArray* defs, const ShortString& name) {
    return Definition(StyleFirstNamed(defs, name, 0, true));
}

// For callers that know the kind they want, when a pattern and a gradient may share a name.
SVGDefinition SVGDefsFindTagged(RecordArray* defs, const ShortString& name, uint32_t tag) {
    return Definition(StyleFirstNamed(defs, name, tag, false));
}

// The ordinal counts within one tag, and 0 means not found; PageOrdinal relies on both.
int32_t StyleOrdinalByName(RecordArray* defs, const ShortString& name, uint32_t tag) {
    return defs ? StyleCountUpTo(defs, name, tag) : 0;
}

int32_t StyleIndexByName(RecordArray* defs, const ShortString& name, uint32_t tag) {
    return StyleFirstNamed(defs, name, tag, false).position;
}

// Positions count from 1, which leaves 0 free to mean absent.
bool SVGDefsHas(RecordArray* defs, const ShortString& name, uint32_t tag) {
    return StyleIndexByName(defs, name, tag) != 0;
}

// Does not check for duplicates; callers ask SVGDefsHas first. A null store or a negative size
// adds nothing.
void SVGDefsAdd(RecordArray* defs, uint32_t tag, const ShortString& name, const void* body, int32_t size) {
    if (!defs || size < 0) return;
    StyleHead head{};
    head.size = uint32_t(sizeof(StyleHead) + size_t(size));
    head.tag = tag;
    // Cut to 31 bytes to fit the 32-byte field; SVGDefinitionName cuts at the same length, so a
    // long id is still found.
    PStringCopyToField(head.name, 32, ShortStringFrom(ShortStringView(name), 31));
    StyleAddHead(defs, head);
    // The body must follow its head directly, because Definition expects it right behind the head.
    StyleAddBody(defs, body, size);
}
