/*
 * Turns PDF names and text strings into short strings, splits a matrix into origin, scales and
 * angle, places image data as a picture, and keeps a page's byte budgets. PdfImportWork holds two
 * budgets: decoded bytes and content bytes to run. A request that does not fit fills its budget to
 * the ceiling and counts a skip, so later requests with data are refused too.
 */
#include "exchange/pdf_import_utils.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/debug.h"
#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/pen_state.h"
#include "platform/pdf.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void AppendImage(PDFImportState& state, const uint8_t* data, size_t length, uint32_t type, bool report) {
    if (!data || length == 0 || !state.drawing || length > size_t(INT32_MAX)) return;
    int32_t index = GraphicExtAdd(state.drawing, data, int32_t(length), type);
    if (index < 1) {
        if (report) DebugMessage(ShortStringFrom("PDFImage Append Error"));
        return;
    }
    PdfPlacement p;
    // The unit square under the matrix has the scales as its width and height. The angle has no
    // place in that rectangle and goes through the shared Pen, so it is set before the object is
    // made.
    Pen.rotation = PDFMatrixDecompose(state.ctm, p);
    PictItem item{0x8AC, 32, {p.x, p.y, p.sx, p.sy}, type, 0, uint32_t(index)};
    ObjNewPict(state.drawing, item, kStatusSelected);
}

} // namespace

ShortString PDFNameToString(std::string_view name) {
    size_t n = 0;
    while (n < name.size() && n < 255 && uint8_t(name[n]) >= 32)
        ++n;
    return ShortStringFrom(name.substr(0, n));
}

ShortString PDFStringToShort(std::string_view bytes) {
    std::string text = PdfStringToText(bytes);
    // text[n] is the first byte left out. With a two-byte character at 249 and 250 a cut at 250
    // would split it, so n steps back to 249 and the whole character goes.
    size_t n = std::min<size_t>(text.size(), 250);
    // Never cut inside a character: step back over continuation bytes.
    if (n < text.size())
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
    return ShortStringFrom(std::string_view(text).substr(0, n));
}

// Angle and sx come from the first axis (a, b), sy from the second (c, d). The angle stays between
// -45 and 135 degrees, so a reversed axis shows as a negative scale: a = -2, b = 0 gives sx = -2
// at 0 degrees. A shear is not reported.
float PDFMatrixDecompose(const PdfMatrix& m, PdfPlacement& out) {
    out.x = float(m.tx);
    out.y = float(m.ty);
    double angle = 0;
    if (m.b == 0) {
        out.sx = float(m.a);
    } else if (m.a == 0) {
        out.sx = float(m.b);
        angle = 90;
    } else if (std::fabs(m.a) > std::fabs(m.b)) {
        double r = std::atan(m.b / m.a);
        out.sx = float(m.a / std::cos(r));
        angle = r * 180 / kPi;
    } else {
        // Dividing by the larger component keeps the quotient within 1 and the sine away from
        // zero: a = 3, b = 4 gives 53.13 degrees and sx = 4 / 0.8 = 5.
        double r = kPi / 2 - std::atan(m.a / m.b);
        out.sx = float(m.b / std::sin(r));
        angle = r * 180 / kPi;
    }
    if (m.c == 0)
        out.sy = float(m.d);
    else if (m.d == 0)
        out.sy = float(-m.c);
    else if (std::fabs(m.d) > std::fabs(m.c))
        out.sy = float(m.d / std::cos(std::atan(m.c / m.d)));
    else
        out.sy = float(-m.c / std::cos(std::atan(m.d / m.c)));
    return float(angle);
}

void PDFAppendPdfImage(PDFImportState& state, const uint8_t* data, size_t length) {
    AppendImage(state, data, length, kExtPdf, true);
}

void PDFAppendJpegImage(PDFImportState& state, const uint8_t* data, size_t length) {
    AppendImage(state, data, length, kExtJpeg, false);
}

void PDFAppendJpeg2000Image(PDFImportState& state, const uint8_t* data, size_t length) {
    AppendImage(state, data, length, kExtJpeg2000, false);
}

bool PDFSpendDecoded(PdfImportWork* work, uint64_t bytes) {
    if (!work) return true;
    // Comparing with the room left avoids an overflowing sum, and min keeps the subtraction from
    // wrapping. With a ceiling of 100 and 80 spent, 30 more are refused and the budget jumps to
    // 100, so a later 10 is refused as well.
    if (bytes > work->decodedCeiling - std::min(work->decodedBytes, work->decodedCeiling)) {
        work->decodedBytes = work->decodedCeiling;
        ++work->skipped.overBudget;
        return false;
    }
    work->decodedBytes += bytes;
    return true;
}

namespace {
uint64_t gPdfRunCeiling = uint64_t(64) << 20;
} // namespace

uint64_t PDFRunCeiling() {
    return gPdfRunCeiling;
}

uint64_t PDFSetRunCeiling(uint64_t bytes) {
    return std::exchange(gPdfRunCeiling, bytes);
}

bool PDFSpendRun(PdfImportWork* work, uint64_t bytes) {
    if (!work) return true;
    if (bytes > work->runCeiling - std::min(work->runBytes, work->runCeiling)) {
        work->runBytes = work->runCeiling;
        ++work->skipped.overBudget;
        return false;
    }
    work->runBytes += bytes;
    return true;
}

bool PDFDecodedSpent(const PdfImportWork* work) {
    return work && work->decodedBytes >= work->decodedCeiling;
}

bool PDFDecodeStream(PdfImportWork* work, const PdfStream* stream, std::vector<uint8_t>& data, PdfDataFormat& format) {
    format = PdfDataFormat::Raw;
    if (!stream) return false;
    if (!work) return PdfStreamCopyData(stream, &data, &format);
    uint64_t left = work->decodedCeiling - std::min(work->decodedBytes, work->decodedCeiling);
    bool exceeded = false;
    // Data that cannot be decoded for another reason than their size leave exceeded false and the
    // budget untouched.
    if (left > 0 && PdfStreamCopyDataWithin(stream, &data, &format, left, &exceeded))
        return PDFSpendDecoded(work, data.size());
    if (exceeded || left == 0) {
        work->decodedBytes = work->decodedCeiling;
        ++work->skipped.overBudget;
    }
    return false;
}

bool PDFDecodeContentStream(PdfImportWork* work, const PdfStream* stream, std::vector<uint8_t>& data,
                            PdfDataFormat& format) {
    format = PdfDataFormat::Raw;
    if (!stream) return false;
    if (!work) return PdfStreamCopyData(stream, &data, &format);
    uint64_t decodedLeft = work->decodedCeiling - std::min(work->decodedBytes, work->decodedCeiling);
    uint64_t runLeft = work->runCeiling - std::min(work->runBytes, work->runCeiling);
    // The decoding stops as soon as its data pass the smaller of the two: a form too large to run is not decoded
    // whole to be refused afterwards.
    if (runLeft < decodedLeft) {
        bool exceeded = false;
        if (runLeft > 0 && PdfStreamCopyDataWithin(stream, &data, &format, runLeft, &exceeded))
            return PDFSpendDecoded(work, data.size()) && PDFSpendRun(work, data.size());
        if (exceeded || runLeft == 0) {
            work->runBytes = work->runCeiling;
            ++work->skipped.overBudget;
        }
        return false;
    }
    // Here the decoded room is at most the run room, so data that fit the first also fit the
    // second.
    return PDFDecodeStream(work, stream, data, format) && PDFSpendRun(work, data.size());
}
