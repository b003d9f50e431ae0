/*
 * Turns the run waiting in the scanner's tokens into text objects of the drawing.
 * PDFShowTextReader picks the route: one object for the run, one per piece between tabs, or one
 * per character. Each route loads the shared Pen from the import state, places the text through
 * the line matrix and the ctm, and moves textAdvance on, so the order of the calls decides where
 * the next piece lands. Nothing here empties the token run.
 */
#include "exchange/pdf_text.h"

#include <cmath>
#include <string>

#include "core/geometry.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/text_measure.h"
#include "platform/locale.h"
#include "render/text_lines.h"

namespace {

constexpr uint32_t kTextTag = FourCC('t', 'e', 'x', 't');

// The matrix that places text at the current advance: the line matrix moved along the line, then the ctm.
PdfMatrix PlacementMatrix(const PDFImportState& s) {
    // The advance is added before the ctm is applied, so textAdvance is kept in unscaled text
    // units and must not be multiplied by the matrix scale beforehand.
    return PdfMatrixConcat(PdfMatrixTranslate(s.lineMatrix, s.textAdvance, 0), s.ctm);
}

double VerticalScale(const PdfMatrix& m) {
    return std::sqrt(m.c * m.c + m.d * m.d);
}

// Condensed when the text matrix squeezes the text, extended when it widens it.
void ApplyStyleTest(PDFImportState& s) {
    // The negated test also turns away a NaN ratio. A text matrix with a = 0.7 and d = 1 gives 0.7
    // and sets condensed; ratios from 0.81 to 1.2 leave the face alone. The bits are only added
    // here, never cleared.
    double r = PDFMatrixAspect(s.textMatrix);
    if (!(r > 0)) return;
    if (r < 0.81) s.textFace |= uint16_t(kFaceCondensed);
    if (r > 1.2) s.textFace |= uint16_t(kFaceExtended);
}

void SetPenText(const PDFImportState& s) {
    Pen.font = s.textFont;
    Pen.face = s.textFace;
    Pen.justification = 0;
    Pen.lineSpacing = 256;
    Pen.textColor = s.fillColor;
}

// The codes as UTF-8 for measuring; a unit that is no character (a lone surrogate) becomes U+FFFD.
std::string CodesToUTF8(const uint16_t* codes, int32_t n) {
    std::u16string units(codes, codes + n);
    std::string utf8;
    if (LocaleUTF16ToUTF8(units, utf8)) return utf8;
    for (char16_t& u : units)
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    LocaleUTF16ToUTF8(units, utf8);
    return utf8;
}

float MeasureCodes(const PDFImportState& s, const uint16_t* codes, int32_t n) {
    if (n <= 0) return 0;
    return TextMeasureWidth(CodesToUTF8(codes, n), s.textSize, s.textFont, s.textFace);
}

// Adds the text object at the origin unless the text is empty, one blank or one control character.
void AddTextObject(PDFImportState& s, const uint16_t* codes, int32_t n, FloatPoint origin, float width) {
    ShortString text{};
    if (n <= 0 || !PStringFromUniChars(reinterpret_cast<const char16_t*>(codes), size_t(n), text, kTextEncodingUTF8))
        return;
    // Only a text of length 1 is tested for its content; two or more blanks still make an object.
    if (!(text.length >= 2 || (text.length == 1 && uint8_t(text.text[0]) >= 33))) return;
    TextItemHead head{kKindText, 0, FloatRect{origin.x, origin.y, width, Pen.textSize}, 0, int16_t(text.length)};
    if (ObjNewText(s.drawing, head, text.text, kTextTag, kStatusSelected) && s.work) ++s.work->objects;
}

std::vector<uint16_t> PendingRun(const PDFImportState& s) {
    const PdfTokens& t = s.work->tokens;
    return std::vector<uint16_t>(t.text, t.text + t.textCount);
}

} // namespace

double PDFMatrixAspect(const PdfMatrix& m) {
    auto scale = [](double p, double q) {
        if (q == 0) return p;
        if (p == 0) return q;
        double larger = std::fabs(p) >= std::fabs(q) ? p : q;
        double smaller = std::fabs(p) >= std::fabs(q) ? q : p;
        // This is the length of the vector (p, q), with the sign of its larger part: for 3 and 4
        // it is 4 / cos(atan(0.75)) = 5. Dividing by the larger part keeps the quotient within 1.
        return larger / std::cos(std::atan(smaller / larger));
    };
    double h = scale(m.a, m.b), v = scale(m.d, m.c);
    if (v == 0 || h == 0) return 0;
    return std::fabs(h / v);
}

FloatPoint PDFOffsetPoint(FloatPoint p, float s, float a) {
    // The quarter turns are handled exactly, without sine and cosine rounding. With y growing
    // downwards, a distance of 3 at angle 0 lowers y by 3, and at 90 raises x by 3.
    if (a == 0) {
        p.y -= s;
    } else if (a == 90) {
        p.x += s;
    } else if (a == 180) {
        p.y += s;
    } else if (a == 270) {
        p.x -= s;
    } else {
        double r = GeoDegToRad(a);
        p.x = float(p.x + std::sin(r) * s);
        p.y = float(p.y - std::cos(r) * s);
    }
    return p;
}

void PDFEmitTextRun(PDFImportState& s, const uint16_t* codes, int32_t n) {
    PdfMatrix m = PlacementMatrix(s);
    float angle = float(GeoVectorAngle(m.a, m.b));
    ApplyStyleTest(s);
    SetPenText(s);
    double vs = VerticalScale(m);
    Pen.rotation = angle;
    Pen.textSize = float(vs * s.textSize);
    // The width is measured at the unscaled text size: the object gets it times the vertical
    // scale, while textAdvance takes it as it is.
    float w = MeasureCodes(s, codes, n);
    FloatPoint origin = PDFOffsetPoint(FloatPoint{float(m.tx), float(m.ty)}, Pen.textSize * 0.25f, angle);
    AddTextObject(s, codes, n, origin, float(vs * w));
    s.textAdvance += w;
}

void PDFEmitGlyphs(PDFImportState& s, const uint16_t* codes, int32_t n) {
    ApplyStyleTest(s);
    SetPenText(s);
    for (int32_t k = 0; k < n; ++k) {
        // The matrix is built anew for each code because textAdvance has moved since the last one.
        PdfMatrix m = PlacementMatrix(s);
        float angle = float(GeoVectorAngle(m.a, m.b));
        double vs = VerticalScale(m);
        Pen.rotation = angle;
        Pen.textSize = float(vs * s.textSize);
        float w = MeasureCodes(s, codes + k, 1);
        FloatPoint origin = PDFOffsetPoint(FloatPoint{float(m.tx), float(m.ty)}, Pen.textSize * 0.25f, angle);
        AddTextObject(s, codes + k, 1, origin, float(vs * w));
        s.textAdvance += s.charSpacing * s.textSize + w;
    }
}

void PDFFlushTextRunNow(PDFImportState& s) {
    if (!s.work || s.work->tokens.textCount == 0 || s.renderMode == kPdfRenderInvisible) return;
    std::vector<uint16_t> run = PendingRun(s);
    if (s.charSpacing > kPdfGlyphSpacing)
        PDFEmitGlyphs(s, run.data(), int32_t(run.size()));
    else
        PDFEmitTextRun(s, run.data(), int32_t(run.size()));
}

void PDFShowKernedRun(PDFImportState& s) {
    s.textAdvance = 0;
    if (!s.work || s.work->tokens.textCount == 0 || s.renderMode == kPdfRenderInvisible) return;
    const PdfTokens& t = s.work->tokens;
    std::vector<uint16_t> run = PendingRun(s);
    int32_t start = 0;
    // The loop runs one step past the last code so that the piece behind the last tab is output
    // too. Adjacent tabs give an empty piece, which has no width and makes no object.
    for (int32_t i = 0; i <= int32_t(run.size()); ++i) {
        bool atTab = i < int32_t(run.size()) && run[size_t(i)] == '\t';
        if (!atTab && i < int32_t(run.size())) continue;
        PDFEmitTextRun(s, run.data() + start, i - start);
        // The gap is in thousandths of the text size and counts backwards: -500 at size 12 moves
        // the text on by 6. Run and gaps share the index, as the run is copied from the start of
        // the tokens.
        if (atTab) s.textAdvance += -t.gaps[i] * s.textSize / 1000 + s.textSize * s.charSpacing;
        start = i + 1;
    }
}

void PDFShowTextReader(PDFImportState& s, bool tj) {
    if (tj && s.charSpacing <= kPdfGlyphSpacing)
        PDFShowKernedRun(s);
    else
        PDFFlushTextRunNow(s);
}
