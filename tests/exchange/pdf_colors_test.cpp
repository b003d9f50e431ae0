// Colour spaces named by a page's resources, the colours their operands give, rendering intents and dash arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphic_stores.h"
#include "exchange/pdf_colors.h"
#include "pdf_testutil.h"
#include "support/graphic_handle.h"

namespace {

// The fill colour of a rectangle filled after the content's colour operators.
uint32_t FillAfter(const std::string& colour, const std::string& resources, const std::vector<std::string>& extra) {
    GraphicHandle g = NewTestPage(1, 0);
    TestPdfPage page;
    page.content = colour + " 0 0 10 10 re f";
    page.resources = resources;
    ContentRun r = RunTestContent(g.get(), page, extra);
    return r.objects.size() == 1 ? r.objects[0].fillColor : 0xDEADBEEF;
}

TEST(PdfColors, NamedColourSpacesConvertByTheirKind) {
    // Object 100: an ICC profile stream with an Alternate; 101 without one (its data is not a real profile: only
    // the dictionary is read).
    const std::vector<std::string> extra = {
        "<< /N 3 /Alternate /DeviceRGB /Length 4 >>\nstream\nabcd\nendstream",
        "<< /N 3 /Length 4 >>\nstream\nabcd\nendstream",
        "<< /Length 6 >>\nstream\n" + std::string("\xff\0\0\0\0\xff", 6) + "\nendstream",
    };
    const std::string spaces = "/ColorSpace << /Icc [/ICCBased 100 0 R] /IccBare [/ICCBased 101 0 R] "
                               "/Cyan [/Separation /Cyan /DeviceCMYK 102 0 R] "
                               "/Spot [/Separation /PANTONE#20123 /DeviceCMYK 102 0 R] "
                               "/Idx [/Indexed /DeviceRGB 1 102 0 R] "
                               "/IdxCmyk [/Indexed /DeviceCMYK 0 <00FFFF00>] "
                               "/Duo [/DeviceN [/Red /Blue] /DeviceRGB 102 0 R] "
                               "/Pat [/Pattern /DeviceRGB] /Rgb /DeviceRGB >>";
    struct Case {
        const char* colour;
        uint32_t expected;
    } cases[] = {
        {"/Icc cs 0.2 0.4 0.6 sc", 0x336699},
        {"/IccBare cs 0.2 0.4 0.6 sc", 0x000000}, // an ICC space without Alternate gives black
        {"/Cyan cs 0.5 sc", 0x007F7F},
        {"/Cyan cs 1 sc", 0x00FFFF},
        {"/Cyan cs 0 sc", 0x000000},
        {"/Spot cs 0.5 sc", 0x7F7F7F}, // unknown colourant: the CMYK alternate, one operand read as grey
        {"/Idx cs 1 sc", 0x0000FF},
        {"/Idx cs 0 sc", 0xFF0000},
        {"/Idx cs 300 sc", 0x000000}, // an index beyond the table
        {"/IdxCmyk cs 0 sc", 0xFF0000},
        {"/Duo cs 1 1 scn", 0xFF00FF},
        {"/Duo cs 0.5 0 scn", 0x7F0000},
        {"/Pat cs 0.5 sc", 0x7F7F7F},
        {"/Rgb cs 0.5 sc", 0x7F7F7F}, // a device name is not an array: kind 0, by operand count
        {"/Missing cs 1 0 0 sc", 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(FillAfter(c.colour, spaces, extra), c.expected);
    }
}

TEST(PdfColors, OperandCountsAndTints) {
    PDFImportState state;
    PdfImportWork work;
    state.work = &work;
    const float o[5] = {0.2f, 0.4f, 0.6f, 0.0f, 1.0f};
    EXPECT_EQ(PDFColorToRGB(state, o, 1), 0x333333u);
    EXPECT_EQ(PDFColorToRGB(state, o, 3), 0x336699u);
    EXPECT_EQ(PDFColorToRGB(state, o, 4), 0xCC9966u);
    EXPECT_EQ(PDFColorToRGB(state, o, 5), 0u);
    EXPECT_EQ(PDFColorToRGB(state, o, 0), 0u);
    EXPECT_EQ(PDFTintColor(0x00FFFF, 127), 0x007F7Fu);
    EXPECT_EQ(PDFTintColor(0x123456, 255), 0x123456u);
    EXPECT_EQ(PDFTintColor(0x123456, 0), 0u);
}

TEST(PdfColors, IndexedLookupByLength) {
    PdfImportWork work;
    const uint8_t cmyk[] = {0, 255, 255, 0, 0, 0, 0, 255};
    PDFSetIndexedColor(work, cmyk, sizeof cmyk, 2);
    EXPECT_EQ(work.colorTable[0], 0xFF000000u);
    EXPECT_EQ(work.colorTable[1], 0x00000000u);
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    PDFSetIndexedColor(work, rgb, sizeof rgb, 2);
    EXPECT_EQ(work.colorTable[1], 0x04050600u);
    // Too short for three bytes an entry: the table stays as it was.
    PDFSetIndexedColor(work, rgb, 5, 2);
    EXPECT_EQ(work.colorTable[1], 0x04050600u);
    // More entries than the table holds: only the 256 that fit are written.
    std::vector<uint8_t> big(3 * 1000, 7);
    PDFSetIndexedColor(work, big.data(), big.size(), 1000);
    EXPECT_EQ(work.colorTable[255], 0x07070700u);
}

TEST(PdfColors, RenderingIntents) {
    EXPECT_EQ(PDFRenderingIntent("Perceptual"), 3u);
    EXPECT_EQ(PDFRenderingIntent("Saturation"), 4u);
    EXPECT_EQ(PDFRenderingIntent("AbsoluteColorimetric"), 1u);
    EXPECT_EQ(PDFRenderingIntent("RelativeColorimetric"), 2u);
    EXPECT_EQ(PDFRenderingIntent("Whatever"), 0u);
}

TEST(PdfColors, DashArraysBecomeLineKinds) {
    GraphicHandle g = NewTestPage(1, 0);
    PDFImportState state;
    PdfImportWork work;
    state.work = &work;
    state.drawing = g.get();
    auto dash = [&](std::vector<float> lengthsAndPhase, float width) {
        work.tokens.count = int32_t(lengthsAndPhase.size());
        for (size_t k = 0; k < lengthsAndPhase.size() && k < 9; ++k)
            work.tokens.operands[k] = lengthsAndPhase[k];
        state.lineWidth = width;
        return PDFSetDash(state);
    };
    EXPECT_EQ(dash({0}, 1), 0); // empty array: solid
    // One length 3 at width 2: the pattern 1.5, 1.5 (in line widths), stored as the drawing's own dash.
    uint16_t kind = dash({3, 0}, 2);
    ASSERT_GE(kind, 256);
    DashPattern stored{};
    StyleGetDash(g.get()->styles, stored, kind - 256);
    ASSERT_EQ(stored.count, 2);
    EXPECT_FLOAT_EQ(stored.lengths[0], 1.5f);
    EXPECT_FLOAT_EQ(stored.lengths[1], 1.5f);
    EXPECT_FLOAT_EQ(stored.period, 3.0f);
    // The same pattern again finds the same definition instead of adding one.
    EXPECT_EQ(dash({3, 0}, 2), kind);
    EXPECT_EQ(dash({6, 6, 0}, 4), kind);
    // A pattern without length stays solid.
    EXPECT_EQ(dash({0, 0, 0}, 1), 0);
}

} // namespace
