// The record of one PDF page import and the working storage that every nesting level of the content reader
// shares: the scanner's buffers, the path being collected, the colour table, the hooks that later readers (text,
// fonts, images, shadings, optional content) fill, and what the page skipped for want of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/geometry_types.h"
#include "core/status.h"
#include "exchange/pdf_tokenizer.h"
#include "platform/pdf.h"

struct GraphicRecord;
struct PdfContent;

// An affine matrix in double precision: x' = a x + c y + tx, y' = b x + d y + ty.
struct PdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// m1 applied first, then m2.
PdfMatrix PdfMatrixConcat(const PdfMatrix& m1, const PdfMatrix& m2);
PdfMatrix PdfMatrixTranslate(const PdfMatrix& m, double x, double y);
inline bool operator==(const PdfMatrix& p, const PdfMatrix& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}

// Kinds of colour space, as four-character codes; 0 not resolved.
constexpr uint32_t kPdfSpaceGray = FourCC('G', 'r', 'a', 'y');
constexpr uint32_t kPdfSpaceRGB = FourCC('R', 'G', 'B', ' ');
constexpr uint32_t kPdfSpaceCMYK = FourCC('C', 'M', 'Y', 'K');
constexpr uint32_t kPdfSpaceCalGray = FourCC('g', 'r', 'a', 'y');
constexpr uint32_t kPdfSpaceCalRGB = FourCC('r', 'g', 'b', ' ');
constexpr uint32_t kPdfSpaceLab = FourCC('L', 'a', 'b', ' ');
constexpr uint32_t kPdfSpaceICC = FourCC('I', 'C', 'C', ' ');
constexpr uint32_t kPdfSpaceIndexed = FourCC('I', 'n', 'd', 'x');
constexpr uint32_t kPdfSpaceSeparation = FourCC('S', 'e', 'p', 'a');
constexpr uint32_t kPdfSpaceDeviceN = FourCC('D', 'e', 'v', 'N');
constexpr uint32_t kPdfSpacePattern = FourCC('P', 'a', 't', 'n');

// Point kinds of a collected path.
constexpr uint8_t kPdfPointCurveControl = 0;
constexpr uint8_t kPdfPointMove = 1;
constexpr uint8_t kPdfPointLine = 2;
constexpr uint8_t kPdfPointCurveEnd = 8;
constexpr uint8_t kPdfPointRectOrigin = 0x20;
constexpr uint8_t kPdfPointRectSize = 0x40;
constexpr uint8_t kPdfPointClose = 0x80;

// Paint modes of the painting operators.
constexpr uint32_t kPdfPaintClosed = 0x100;
constexpr uint32_t kPdfPaintStroke = 0x200;
constexpr uint32_t kPdfPaintFill = 0x400;
constexpr uint32_t kPdfPaintEvenOdd = 0x800;

constexpr int32_t kPdfPathCapacity = 2047;

// What a point of the path is (kPdfPoint...), one byte beside each point.
using PathPointKind = uint8_t;

// The path being collected, in page space (the ctm applied as points are added).
struct PdfPath {
    int32_t count = 0;
    int32_t subpathStart = 0;
    FloatPoint points[kPdfPathCapacity];
    PathPointKind kinds[kPdfPathCapacity];
};

// A colour space as a four-character code (device spaces, Indexed, Separation, DeviceN, Pattern...).
using PDFColorSpaceKind = uint32_t;
// 0xRRGGBB00 entries: Indexed entries from 0, colourants of Separation/DeviceN from 200.
using PDFColorTable = uint32_t[256];

// What a page skipped because no reader for it is installed, or because a limit of this reader was reached.
struct PdfSkipCounts {
    int32_t textRuns = 0;      // shown text (Tj, TJ, ', ")
    int32_t fonts = 0;         // Tf
    int32_t xobjects = 0;      // Do
    int32_t shadings = 0;      // sh
    int32_t patterns = 0;      // scn naming a pattern
    int32_t inlineImages = 0;  // BI ... EI
    int32_t markedContent = 0; // BDC naming optional content
    int32_t nesting = 0;       // q beyond the nesting limit
    int32_t damagedFonts = 0;  // font programs that cannot be decoded or do not look like their kind
    int32_t damagedImages = 0; // images whose data cannot be decoded or does not cover their size
    int32_t overBudget = 0;    // streams left unread because the page's decoded bytes reached their ceiling
    int32_t Total() const {
        return textRuns + fonts + xobjects + shadings + patterns + inlineImages + markedContent + nesting +
               damagedFonts + damagedImages + overBudget;
    }
};

struct PDFImportState;
struct PdfImportWork;

// The ceiling of the content bytes one page runs (pdf_import_utils.h).
uint64_t PDFRunCeiling();

// Readers that other parts of the import install; none installed means the operator is skipped and counted.
struct PdfImportHooks {
    // A pending text run shown (tj false: Tj and '; true: TJ and "); the run is emptied by the caller afterwards.
    void (*showText)(PDFImportState& state, bool tj) = nullptr;
    // Tf: the font resource of the name at the size; fills textFont and textFace and the encoding.
    void (*setFont)(PDFImportState& state, std::string_view name, float size) = nullptr;
    void (*doXObject)(PDFImportState& state, std::string_view name) = nullptr;
    void (*paintShading)(PDFImportState& state, std::string_view name) = nullptr;
    void (*setPattern)(PDFImportState& state, std::string_view name) = nullptr;
    // BI: the inline image starting at pos; returns where the content goes on.
    size_t (*inlineImage)(PDFImportState& state, const uint8_t* bytes, size_t pos, size_t end) = nullptr;
    void (*beginMarkedContent)(PDFImportState& state, std::string_view name) = nullptr;
    void (*endMarkedContent)(PDFImportState& state) = nullptr;
};
// The program-wide hooks; the readers of the import are installed from the start.
extern PdfImportHooks gPdfImportHooks;

// Working storage shared by every nesting level of one page's content.
struct PdfImportWork {
    PdfTokens tokens;
    PdfPath path;
    PDFColorTable colorTable = {};
    PdfSkipCounts skipped;
    int64_t operators = 0;                 // operators carried out
    int32_t objects = 0;                   // objects made
    std::vector<const void*> fontPrograms; // font programs looked at on this page
    // The own encodings of the Type 1 programs read on this page (entries as PDFReadBuiltInEncoding gives them).
    std::vector<std::pair<const void*, std::vector<uint32_t>>> builtInEncodings;
    int32_t formDepth = 0; // forms being run inside each other
    int32_t formRuns = 0;  // forms run on this page
    // The bytes the page has decoded or run: its content, every use of a form and every stream read for images,
    // fonts, colours and shadings, against one ceiling per page (the platform's decoded ceiling).
    uint64_t decodedBytes = 0;
    uint64_t decodedCeiling = PdfDecodedCeiling();
    // The content bytes the page runs, operator by operator: its own content and every use of a form, against a
    // ceiling of their own far below the decoded one (PDFRunCeiling). A real page runs a few megabytes; a form of
    // hundreds of megabytes is refused when its decoding reaches that ceiling, before anything of it is run.
    uint64_t runBytes = 0;
    uint64_t runCeiling = PDFRunCeiling();
    // The decoded content of each form the page has drawn, kept for its further uses; none for a form that could
    // not be decoded.
    std::map<const PdfStream*, std::shared_ptr<const std::vector<uint8_t>>> forms;
    int32_t inlineImages = 0; // inline images read on this page
    bool clipHatch = false;   // clips become objects filled with the hatch their strokes draw
};

// One page import. Created zeroed by the page import, completed by PDFBeginPage; each nesting level works on a
// copy.
struct PDFImportState {
    GraphicRecord* drawing = nullptr;
    PdfContent* contentStream = nullptr;
    PdfDict* resources = nullptr;
    PdfPage* page = nullptr;
    FloatRect mediaBox{}; // x, y, width, height; exchanged for a rotation of 90 or 270
    int32_t rotation = 0; // degrees
    PdfMatrix ctm;
    PdfMatrix textMatrix{0, 0, 0, 0, 0, 0};
    PdfMatrix lineMatrix;
    PDFColorSpaceKind strokeSpace = 0;
    PDFColorSpaceKind fillSpace = 0;
    float fillTransparency = 0;
    uint16_t lineKind = 0;
    uint16_t lineCap = 0;
    float lineWidth = 0;
    uint32_t strokeColor = 0; // 0x00RRGGBB
    uint16_t fillKind = 0;
    uint16_t fillWide = 0;
    uint32_t fillColor = 0; // 0xTTRRGGBB, TT the transparency
    int16_t textFont = 0;
    uint16_t textFace = 0;
    float textSize = 0;
    uint32_t textColor = 0;
    uint32_t textEncoding = 0;
    float textAdvance = 0;
    float textLeading = 0;
    float charSpacing = 0;
    float wordSpacing = 0;
    float unitScale = 0; // document units per point
    uint32_t renderMode = 0;
    float textRise = 0;
    uint32_t renderIntent = 0;
    int32_t depth = 0;
    PdfImportWork* work = nullptr;
};
