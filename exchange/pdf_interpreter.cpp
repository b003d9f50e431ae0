/*
 * Runs the bytes of a page's content as a sequence of operators and turns them into objects of the
 * drawing. PDFBeginPage resets the working storage, sets the starting state and runs the content;
 * PDFRunContent then reads one operator at a time and dispatches on its word. Graphics and text
 * state live in one PDFImportState per q level, while tokens, path, counters and budgets are
 * shared by the levels through the PdfImportWork they point to. Painted paths go to PDFFlushPath,
 * and text, fonts, images and patterns to the hooks, which may be null and are tested before a
 * call.
 */
#include "exchange/pdf_interpreter.h"

#include <algorithm>

#include <cmath>
#include <vector>

#include "core/char_table.h"
#include "core/pen_state.h"
#include "exchange/pdf_colors.h"
#include "exchange/pdf_encodings.h"
#include "exchange/pdf_hatches.h"
#include "exchange/pdf_import_utils.h"
#include "exchange/pdf_paths.h"
#include "exchange/pdf_readers.h"
#include "platform/pdf.h"

PdfImportHooks gPdfImportHooks = PDFReaderHooks();

// The result applies m1 first and m2 second, so the order of the arguments matters: a move by 10
// followed by a scale of 2 gives tx = 20, the other way round tx = 10.
PdfMatrix PdfMatrixConcat(const PdfMatrix& m1, const PdfMatrix& m2) {
    PdfMatrix r;
    r.a = m1.a * m2.a + m1.b * m2.c;
    r.b = m1.a * m2.b + m1.b * m2.d;
    r.c = m1.c * m2.a + m1.d * m2.c;
    r.d = m1.c * m2.b + m1.d * m2.d;
    r.tx = m1.tx * m2.a + m1.ty * m2.c + m2.tx;
    r.ty = m1.tx * m2.b + m1.ty * m2.d + m2.ty;
    return r;
}

// Moves the origin by x and y measured in the matrix's own units: with a = 2 and tx = 5, x = 3
// gives tx = 11.
PdfMatrix PdfMatrixTranslate(const PdfMatrix& m, double x, double y) {
    PdfMatrix r = m;
    r.tx = x * m.a + y * m.c + m.tx;
    r.ty = x * m.b + y * m.d + m.ty;
    return r;
}

namespace {

// Operator words of up to three bytes packed with their length, for one switch over all operators.
constexpr uint32_t Op(std::string_view w) {
    // The length fills the low byte and the characters the three bytes above it, first character
    // on top: "re" becomes 0x72650002. A longer word gives 0, which matches no case and falls to
    // the default. Two operators with the same key would not compile as case labels.
    uint32_t key = uint32_t(w.size());
    for (size_t k = 0; k < 3; ++k)
        key |= uint32_t(k < w.size() ? uint8_t(w[k]) : 0) << (24 - 8 * k);
    return w.size() <= 3 ? key : 0;
}

void EmptyRun(PdfImportWork& work) {
    work.tokens.textCount = 0;
}

// The hook reads the state as it is at this moment, so a caller that changes position, rise or
// render mode shows the pending run first. An empty run returns early and is not counted as
// skipped.
void ShowRun(PDFImportState& state, bool tj) {
    PdfImportWork& work = *state.work;
    if (work.tokens.textCount == 0) return;
    if (gPdfImportHooks.showText)
        gPdfImportHooks.showText(state, tj);
    else
        ++work.skipped.textRuns;
    EmptyRun(work);
}

// Adds the subpath's start once more as a point of its own, so that the closing side is an
// explicit segment. Nothing happens when the path is full or has no point since subpathStart.
void ClosePath(PDFImportState& state) {
    PdfPath& path = state.work->path;
    if (path.count < kPdfPathCapacity && path.subpathStart < path.count) {
        path.kinds[path.count] = kPdfPointClose;
        path.points[path.count] = path.points[path.subpathStart];
        ++path.count;
    }
}

// After a curve: a curve that ends where it started is taken out again.
void DropClosedCurve(PdfPath& path) {
    // A curve adds three points, so count - 4 is the point it started from: with 7 points, point 6
    // is compared with point 3 and the count falls to 4.
    if (path.count >= 4 && PDFPointsEqual(path, path.count - 1, path.count - 4)) path.count -= 3;
}

// A matrix that only moves along the line of the line matrix (same a, b, c, d and f) keeps the pending run.
bool PDFSameTextLine(const PdfMatrix& m, const PdfMatrix& l) {
    return m.a == l.a && m.b == l.b && m.c == l.c && m.d == l.d && m.ty == l.ty;
}

void PDFSetTextMatrix(PDFImportState& s, const PdfMatrix& m) {
    // This has to come before the assignments below, because the pending run still belongs to the
    // old matrices.
    if (!PDFSameTextLine(m, s.lineMatrix)) PDFFlushTextRun(s);
    s.textMatrix = m;
    s.lineMatrix = m;
    s.textAdvance = 0;
}

void PDFSetRenderMode(PDFImportState& s, uint32_t mode) {
    if (mode != s.renderMode) {
        PDFFlushTextRun(s);
        s.renderMode = mode;
    }
    // Done even when the mode stays the same, so a repeated Tr picks up a colour set in between.
    // Modes other than these four leave the text colour as it was.
    if (mode == 0 || mode == 4) s.textColor = s.fillColor;
    if (mode == 1 || mode == 5) s.textColor = s.strokeColor;
}

// textLeading is the signed vertical step, not the operand of TL: TL 12 is stored as -12, and the
// line moves down by 12. The step starts from the line matrix, not from where the last text ended.
void NextLine(PDFImportState& s) {
    s.lineMatrix = PdfMatrixTranslate(s.lineMatrix, 0, s.textLeading);
    s.textAdvance = 0;
}

uint32_t Truncated(float v) {
    // Converting a float outside the range of uint32_t is undefined. The bound is the largest
    // float below 2^32, and NaN fails the comparison, so negative, huge and NaN operands all
    // become 0.
    return v > 0 && v < 4294967040.0f ? uint32_t(v) : 0;
}

} // namespace

void PDFFlushTextRun(PDFImportState& state) {
    ShowRun(state, false);
}

void PDFShowTextRun(PDFImportState& state) {
    ShowRun(state, true);
}

void PDFSetFont(PDFImportState& state, std::string_view name, float size) {
    int16_t font = state.textFont;
    uint16_t face = state.textFace;
    if (gPdfImportHooks.setFont) {
        // The hook fills in a copy, so the font and face in force can still be compared with the
        // new ones below. Font, face, size and encoding are taken over from it; what the hook sets
        // in other members of the copy is lost.
        PDFImportState request = state;
        request.textSize = size;
        gPdfImportHooks.setFont(request, name, size);
        font = request.textFont;
        face = request.textFace;
        size = request.textSize;
        state.textEncoding = request.textEncoding;
    } else {
        // Without a hook the font and face stay as they are and the size alone changes.
        ++state.work->skipped.fonts;
    }
    // The same font and face only change the size of a pending run; another font shows the run first.
    if (!(state.work->tokens.textCount > 0 && font == state.textFont && face == state.textFace)) PDFFlushTextRun(state);
    state.textFont = font;
    state.textFace = face;
    state.textSize = size;
}

void PDFResetPen(PdfImportWork& work) {
    PenResetAttributes(0, 0);
    work.path.count = 0;
    work.path.subpathStart = 0;
    work.tokens = PdfTokens{};
    // Must follow the line above, which would overwrite the encoding held in the tokens.
    PDFResetEncoding(work.tokens);
    work.skipped = PdfSkipCounts{};
    work.operators = 0;
    work.objects = 0;
    work.fontPrograms.clear();
    work.formDepth = 0;
    work.formRuns = 0;
    work.inlineImages = 0;
    work.decodedBytes = 0;
    work.decodedCeiling = PdfDecodedCeiling();
    work.runBytes = 0;
    // Both ceilings are copied here once per page, so a value given to PDFSetRunCeiling takes
    // effect with the next page and not within the running one.
    work.runCeiling = PDFRunCeiling();
    work.forms.clear();
}

void PDFGetResources(PDFImportState& state) {
    state.resources = state.contentStream ? PdfContentGetResources(state.contentStream) : nullptr;
}

void PDFRunPageContent(PDFImportState& state) {
    std::vector<uint8_t> bytes;
    if (!state.contentStream || !PdfContentCopyData(state.contentStream, &bytes) || bytes.empty()) return;
    // The decoded budget is all or nothing: content that does not fit draws nothing, unlike the
    // run budget below, which lets a first part through.
    if (!PDFSpendDecoded(state.work, bytes.size())) return;
    // Content beyond what the page may run is left out; what comes before it is drawn.
    PdfImportWork* work = state.work;
    // Has to be read before PDFSpendRun, which fills the budget when it refuses and would leave 0
    // here. With 64 MiB left and 70 MiB of content, the first 64 MiB are run.
    uint64_t left = work ? work->runCeiling - std::min(work->runBytes, work->runCeiling) : bytes.size();
    size_t run = PDFSpendRun(work, bytes.size()) ? bytes.size() : size_t(std::min<uint64_t>(left, bytes.size()));
    PDFRunContent(state, bytes.data(), 0, run);
}

void PDFBeginPage(GraphicRecord* drawing, PDFImportState& state, PdfImportWork& work) {
    PDFResetPen(work);
    state.work = &work;
    state.drawing = drawing;
    state.contentStream = state.page ? PdfContentCreateWithPage(state.page) : nullptr;
    state.lineWidth = 1.0f;
    state.textFont = 21;
    state.textFace = 0;
    state.textSize = 1.0f;
    state.fillKind = 1;
    state.renderIntent = 0;
    state.textEncoding = 256;
    state.ctm = PdfMatrix{};
    state.lineMatrix = PdfMatrix{};
    // All members stay zero until BT or Tm sets a text matrix.
    state.textMatrix = PdfMatrix{0, 0, 0, 0, 0, 0};
    if (!state.contentStream) return;
    PDFGetResources(state);
    PDFRunPageContent(state);
    // The resources were obtained through this stream, so it is released after the run, and both
    // pointers are cleared with it.
    PdfContentRelease(state.contentStream);
    state.contentStream = nullptr;
    state.resources = nullptr;
}

// State changes made by the content end with this run, since it works on copies. Path points,
// tokens, counters and spent bytes do reach the caller, because they sit in the shared work.
size_t PDFRunContent(const PDFImportState& handed, const uint8_t* bytes, size_t start, size_t end) {
    if (start >= end || !handed.work) return start;
    PdfImportWork& work = *handed.work;
    PdfTokens& t = work.tokens;
    PdfPath& path = work.path;
    // The q levels of this run: the last is the state in force. Their room is taken once, so the reference to the
    // state in force stays valid until the next q or Q.
    std::vector<PDFImportState> levels;
    levels.reserve(kPdfMaxNesting);
    levels.push_back(handed);
    ++levels.back().depth;
    int32_t ignoredSaves = 0;
    size_t pos = start;
    while (pos < end) {
        pos = PDFNextToken(t, bytes, pos, end);
        // No operator word was found up to the end, so nothing is left to run.
        if (t.wordLength == 0) break;
        ++work.operators;
        PDFImportState& s = levels.back();
        const float* o = t.operands;
        auto O = [&t](int32_t k) { return t.Operand(k); };
        switch (Op(t.Word())) {
        case Op("w"):
            s.lineWidth = O(0);
            break;
        case Op("J"):
            s.lineCap = uint16_t(Truncated(O(0)));
            break;
        case Op("d"):
            s.lineKind = PDFSetDash(s);
            break;
        case Op("ri"):
            s.renderIntent = PDFRenderingIntent(t.Name());
            break;
        case Op("gs"):
            // The value is clamped to 0..1 and put into the top byte of the colour: 0.5 * 255 =
            // 127.5 is cut to 127.
            PDFSetExtGState(s, t.Name());
            // The transparency replaces the one the colour held before.
            s.fillColor = (s.fillColor & 0xFFFFFF) |
                          (Truncated(std::fmin(std::fmax(s.fillTransparency, 0.0f), 1.0f) * 255) << 24);
            break;
        case Op("q"):
            // The run's own level is one of the 64, so 63 nested q are kept. The next one raises
            // ignoredSaves instead, and since ignored saves are the innermost, Q takes them back
            // first before it pops a level.
            if (int32_t(levels.size()) < kPdfMaxNesting) {
                levels.push_back(levels.back());
                ++levels.back().depth;
            } else {
                ++ignoredSaves;
                ++work.skipped.nesting;
            }
            break;
        case Op("Q"):
            if (ignoredSaves > 0)
                --ignoredSaves;
            else if (levels.size() > 1)
                levels.pop_back();
            else
                return pos;
            break;
        case Op("cm"): {
            PdfMatrix m{O(0), O(1), O(2), O(3), O(4), O(5)};
            // The new matrix acts first, then the one in force. Points already in the path keep
            // their place, as they were transformed when they were added.
            s.ctm = PdfMatrixConcat(m, s.ctm);
            break;
        }
        case Op("m"):
            // Taken before the point is added, so it is the index of the move point that ClosePath
            // returns to.
            path.subpathStart = path.count;
            PDFAddPathPoint(path, s.ctm, O(0), O(1), kPdfPointMove);
            break;
        case Op("l"):
            PDFAddPathPoint(path, s.ctm, O(0), O(1), kPdfPointLine);
            // A line that ends within 0.0005 of the point before it adds nothing and is taken out
            // again.
            if (path.count >= 2 && PDFPointsEqual(path, path.count - 1, path.count - 2)) --path.count;
            break;
        case Op("c"):
            PDFAddPathPoint(path, s.ctm, O(0), O(1), kPdfPointCurveControl);
            PDFAddPathPoint(path, s.ctm, O(2), O(3), kPdfPointCurveControl);
            PDFAddPathPoint(path, s.ctm, O(4), O(5), kPdfPointCurveEnd);
            DropClosedCurve(path);
            break;
        case Op("v"):
            // The first control point of v is the current point. It is copied as already
            // transformed, past PDFAddPathPoint and its capacity check, hence the check here.
            if (path.count > 0 && path.count < kPdfPathCapacity) {
                path.kinds[path.count] = kPdfPointCurveControl;
                path.points[path.count] = path.points[path.count - 1];
                ++path.count;
            }
            PDFAddPathPoint(path, s.ctm, O(0), O(1), kPdfPointCurveControl);
            PDFAddPathPoint(path, s.ctm, O(2), O(3), kPdfPointCurveEnd);
            DropClosedCurve(path);
            break;
        case Op("y"):
            PDFAddPathPoint(path, s.ctm, O(0), O(1), kPdfPointCurveControl);
            PDFAddPathPoint(path, s.ctm, O(2), O(3), kPdfPointCurveControl);
            // The second control point and the end of y are the same point, so operands 2 and 3
            // are used twice.
            PDFAddPathPoint(path, s.ctm, O(2), O(3), kPdfPointCurveEnd);
            DropClosedCurve(path);
            break;
        case Op("h"):
            ClosePath(s);
            break;
        case Op("re"):
            // The page's own background rectangle is left out.
            if (O(0) == 0 && O(1) == 0 && O(2) == s.mediaBox.w && O(3) == s.mediaBox.h) break;
            // Under a matrix without shear or odd angle this adds an origin and a size, which lets
            // PDFFlushPath make real rectangle objects; otherwise it adds a chain of five points.
            PDFAddRectangle(path, s.ctm, O(0), O(1), O(2), O(3));
            break;
        case Op("S"):
            PDFFlushPath(s, kPdfPaintStroke);
            break;
        case Op("s"):
            // The closing point has to be added before the flush, which empties the path.
            ClosePath(s);
            PDFFlushPath(s, kPdfPaintStroke | kPdfPaintClosed);
            break;
        case Op("f"):
        case Op("F"):
            PDFFlushPath(s, kPdfPaintFill);
            break;
        case Op("f*"):
            PDFFlushPath(s, kPdfPaintFill | kPdfPaintEvenOdd);
            break;
        case Op("B"):
            PDFFlushPath(s, kPdfPaintFill | kPdfPaintStroke);
            break;
        case Op("B*"):
            PDFFlushPath(s, kPdfPaintFill | kPdfPaintStroke | kPdfPaintEvenOdd);
            break;
        case Op("b"):
            ClosePath(s);
            PDFFlushPath(s, kPdfPaintFill | kPdfPaintStroke | kPdfPaintClosed);
            break;
        case Op("b*"):
            ClosePath(s);
            PDFFlushPath(s, kPdfPaintFill | kPdfPaintStroke | kPdfPaintClosed | kPdfPaintEvenOdd);
            break;
        case Op("n"):
            // A clip that is being turned into a hatch keeps its path for the W that follows.
            if (work.clipHatch) break;
            path.count = 0;
            path.subpathStart = 0;
            break;
        case Op("W"):
        case Op("W*"): {
            // Outside a hatch conversion a clip operator has no effect here, and what follows is
            // drawn unclipped.
            if (!work.clipHatch) break;
            HatchRecord hatch{};
            uint32_t mode = t.Word() == "W*" ? kPdfPaintFill | kPdfPaintEvenOdd : kPdfPaintFill;
            // The conversion reads on through the content itself and returns the position at which
            // this loop continues.
            pos = PDFConvertClipHatch(s, bytes, pos, end, mode, hatch);
            // The Q that ended the group was read with the hatch: its level ends here.
            if (levels.size() > 1) levels.pop_back();
            break;
        }
        case Op("BT"):
            s.textColor = s.fillColor;
            s.textMatrix = PdfMatrix{};
            s.lineMatrix = PdfMatrix{};
            s.textAdvance = 0;
            // A run and operands left over from before the text object are dropped, not shown.
            EmptyRun(work);
            t.count = 0;
            break;
        case Op("ET"):
            EmptyRun(work);
            break;
        case Op("Tc"):
            s.charSpacing = O(0);
            break;
        case Op("Tw"):
            s.wordSpacing = O(0);
            break;
        case Op("TL"):
            s.textLeading = -O(0);
            break;
        case Op("Tf"):
            PDFSetFont(s, t.Name(), O(0));
            break;
        case Op("Tr"):
            PDFSetRenderMode(s, Truncated(O(0)));
            break;
        case Op("Ts"):
            if (O(0) != s.textRise) {
                // Shown at the old rise, before the new one is stored.
                PDFFlushTextRun(s);
                s.textRise = O(0);
            }
            break;
        case Op("Td"):
            // The pending run belongs to the position before the move.
            PDFFlushTextRun(s);
            s.lineMatrix = PdfMatrixTranslate(s.lineMatrix, O(0), O(1));
            s.textAdvance = 0;
            break;
        case Op("TD"):
            // Stored with the operand's own sign, as NextLine expects: TD 0 -14 makes a later T*
            // move down by 14.
            s.textLeading = O(1);
            PDFFlushTextRun(s);
            s.lineMatrix = PdfMatrixTranslate(s.lineMatrix, O(0), O(1));
            s.textAdvance = 0;
            break;
        case Op("Tm"):
            PDFSetTextMatrix(s, PdfMatrix{O(0), O(1), O(2), O(3), O(4), O(5)});
            break;
        case Op("T*"):
            NextLine(s);
            break;
        case Op("Tj"):
            PDFFlushTextRun(s);
            break;
        case Op("TJ"):
            PDFShowTextRun(s);
            break;
        case Op("'"):
            // The string was read as an operand before this word, so it is already pending; moving
            // first puts it on the new line.
            NextLine(s);
            PDFFlushTextRun(s);
            break;
        case Op("\""):
            // Both spacings are set before the run is shown, so they already apply to this string.
            s.wordSpacing = O(0);
            s.charSpacing = O(1);
            NextLine(s);
            PDFShowTextRun(s);
            break;
        case Op("cs"):
            s.fillSpace = PDFSetColorSpaceByName(s, t.Name());
            break;
        case Op("CS"):
            s.strokeSpace = PDFSetColorSpaceByName(s, t.Name());
            break;
        case Op("sc"):
        case Op("scn"):
            s.fillColor = PDFColorToRGB(s, o, t.count);
            // Puts a plain fill back in place of a pattern from an earlier scn, as g, rg and k do
            // too. It comes before the pattern hook, which may set its own kind.
            s.fillKind = 1;
            s.fillWide = 0;
            if (t.nameLength > 0 && t.Word() == "scn") {
                if (gPdfImportHooks.setPattern)
                    gPdfImportHooks.setPattern(s, t.Name());
                else
                    ++work.skipped.patterns;
            }
            break;
        case Op("SC"):
        case Op("SCN"):
            s.strokeColor = PDFColorToRGB(s, o, t.count);
            break;
        case Op("g"):
            s.fillColor = PDFGrayToRGB(O(0));
            s.fillKind = 1;
            s.fillWide = 0;
            break;
        case Op("G"):
            s.strokeColor = PDFGrayToRGB(O(0));
            break;
        case Op("rg"):
            s.fillColor = PDFComponentsToRGB(O(0), O(1), O(2));
            s.fillKind = 1;
            s.fillWide = 0;
            break;
        case Op("RG"):
            s.strokeColor = PDFComponentsToRGB(O(0), O(1), O(2));
            break;
        case Op("k"):
            s.fillColor = PDFCmykToRGB(O(0), O(1), O(2), O(3));
            s.fillKind = 1;
            s.fillWide = 0;
            break;
        case Op("K"):
            s.strokeColor = PDFCmykToRGB(O(0), O(1), O(2), O(3));
            break;
        case Op("sh"):
            if (gPdfImportHooks.paintShading)
                gPdfImportHooks.paintShading(s, t.Name());
            else
                ++work.skipped.shadings;
            path.count = 0;
            break;
        case Op("BI"):
            if (gPdfImportHooks.inlineImage) {
                size_t next = gPdfImportHooks.inlineImage(s, bytes, pos, end);
                // The hook's position counts when it lies ahead of pos and not beyond end.
                // Otherwise the end of the image is searched for, so that its binary data are not
                // read as operators and the loop moves on.
                pos = next > pos && next <= end ? next : PDFInlineImageEnd(bytes, pos, end);
            } else {
                ++work.skipped.inlineImages;
                pos = PDFInlineImageEnd(bytes, pos, end);
            }
            break;
        case Op("Do"):
            if (gPdfImportHooks.doXObject)
                gPdfImportHooks.doXObject(s, t.Name());
            else
                ++work.skipped.xobjects;
            break;
        case Op("BDC"):
            if (gPdfImportHooks.beginMarkedContent)
                gPdfImportHooks.beginMarkedContent(s, t.Name());
            else
                ++work.skipped.markedContent;
            break;
        case Op("EMC"):
            // Not counted without a hook, since the skip count is kept at BDC.
            if (gPdfImportHooks.endMarkedContent) gPdfImportHooks.endMarkedContent(s);
            break;
        default:
            break; // j, M, i, Tz, d0, d1, BMC, ID, EI and unknown words change nothing here
        }
    }
    return pos;
}
