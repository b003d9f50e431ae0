// SVG writer: number and colour formats, escaping, own attributes and transforms, strokes with dashes and their
// offsets, arrowheads, hatch and gradient definitions with their ids, fill attributes, text attributes and the
// shape writers, each checked against the exact text it must append.
#include "exchange/svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <string>

#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/text_measure.h"

namespace {

// Holds the SVG writer to exact text: each check calls a writer that appends to a buffer and
// compares the result with a literal. The writers for strokes, fills, text and shapes take their
// settings from the global Pen, so a fixture test sets Pen fields first and then calls. SetUp
// copies Pen into saved, resets it and zeroes the shared definition counter; TearDown writes the
// copy back. Since writers append, a test clears its buffer between checks. The formatting,
// escaping and attribute tests pass what they need as arguments and do without the fixture.
class SVGWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Pen;
        Pen = PenState{};
        Pen.lineWidth = 1;
        // Line spacing counts in 256ths of the text size, so 256 is plain single spacing, for
        // which no line-increment is written.
        Pen.lineSpacing = 256;
        // Gradient ids are taken from this counter, so the expected "1" and "3" hold only when
        // each test starts from 0, whatever ran before it.
        SVGDefinitionCounter = 0;
    }
    void TearDown() override { Pen = saved; }
    PenState saved{};
    SVGBuffer out;
};

std::string Num(float v) {
    return ShortStringToStd(SVGFormatNumber(v));
}

// Values are rounded at the fourth decimal after scaling in single precision. 1234.5678f times
// 10000 lands on 12345677, because floats of that size are a whole unit apart, hence "1234.5677".
// Anything that rounds to 9 ten-thousandths or less becomes "0" without a sign.
TEST(SVGFormat, NumbersHaveAtMostFourDecimalsAndNoTrailingZeros) {
    struct Case {
        float value;
        const char* text;
        const char* why;
    } cases[] = {
        {0, "0", "zero"},
        {3, "3", "a whole number has no point"},
        {100, "100", "zeros before the point stay"},
        {12.5f, "12.5", "trailing zeros go"},
        {-7.5f, "-7.5", "negative"},
        {0.25f, "0.25", "a 0 before the point"},
        {-0.5f, "-0.5", "negative under 1"},
        {841.89f, "841.89", "the width of a sheet in points"},
        {123.45678f, "123.4568", "rounded to four decimals"},
        {0.001f, "0.001", "the smallest that shows"},
        {0.00095f, "0.001", "a half rounds up to an even tenth of a thousandth"},
        {0.0009f, "0", "under the fourth decimal"},
        {-0.0001f, "0", "a vanishing negative has no sign"},
        {1234.5678f, "1234.5677", "single precision shows its neighbour"},
        {150000, "150000", "more integer places than the usual five"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Num(c.value), c.text) << c.why;
}

// The numbers as the writer formatted them with snprintf: every value of a sweep over the magnitudes a page holds
// (both signs, halves of the fourth decimal, whole numbers, the largest places) is written the same.
TEST(SVGFormat, NumbersAreWrittenAsTheFormattedPrintingWroteThem) {
    // A second, slower formatter to compare with. It turns the value into whole ten-thousandths,
    // prints the two halves with snprintf and cuts the zeros: -7.5 gives 75000, then "-7.5000",
    // then "-7.5".
    auto printed = [](float value) {
        float scaled = std::fabs(value) * 10000.0f;
        // Infinity, NaN and values that overflow in the scaling have no valid conversion to long
        // long, so they leave here. The largest finite value of the sweep, 1e14, scales to 1e18
        // and still fits.
        if (!std::isfinite(scaled)) return std::string("0");
        // In the default rounding mode nearbyint takes a half to the even neighbour, so 9.5
        // becomes 10 and 0.00095 is written as 0.001.
        long long n = (long long)std::nearbyint(scaled);
        // Returning before the sign is looked at keeps "-0" out of the text, for negative zero as
        // well as for tiny negatives.
        if (n <= 9) return std::string("0");
        char text[32];
        long long whole = n / 10000, fraction = n % 10000;
        int length;
        // Whole numbers take a branch of their own because the trimming below would otherwise eat
        // into their digits: 100 must not become 1.
        if (fraction == 0) {
            length = std::snprintf(text, sizeof text, "%s%lld", value < 0 ? "-" : "", whole);
        } else {
            // The padding to four digits keeps the zeros right after the point: 0.025 has the
            // fraction 250, printed as 0250 and trimmed to 0.025.
            length = std::snprintf(text, sizeof text, "%s%lld.%04lld", value < 0 ? "-" : "", whole, fraction);
            // The fraction is not 0 here, so the loop stops at one of its digits and never reaches
            // the point.
            while (length > 0 && text[length - 1] == '0')
                --length;
        }
        return std::string(text, size_t(length));
    };
    std::vector<float> values = {0.00095f, 0.00105f, 0.5f,     1e-3f, 12.00005f, 99999.99f, 1e7f,
                                 3e9f,     1e14f,    INFINITY, NAN,   0.0f,      -0.0f};
    // The three steps cover different ranges: up to about 14 in steps finer than the last decimal,
    // up to about 2500 in eightieths, and up to about 7.5 million, where a float has few or no
    // decimals left.
    for (uint32_t i = 0; i < 200000; ++i) {
        values.push_back(float(i) * 0.00007f);
        values.push_back(float(i) * 0.0125f);
        values.push_back(float(i) * 37.3f);
    }
    int wrong = 0;
    for (float magnitude : values)
        for (float v : {magnitude, -magnitude}) {
            // The buffer starts with a character of its own, which shows that the number is
            // appended and does not replace what is there. The comparison skips that character.
            SVGBuffer out = "x";
            SVGAppendNumber(out, v);
            // The count goes up only on a mismatch and only the first five are printed, so a
            // general break does not flood the log with up to 1.2 million messages. The total is
            // checked after the loop.
            if (out.substr(1) != printed(v) && ++wrong <= 5) ADD_FAILURE() << v << ": " << out << " not " << printed(v);
        }
    EXPECT_EQ(wrong, 0);
}

// The top byte of a colour is transparency, not opacity: 0 is opaque and 0xFF invisible. Opacity
// is (255 - byte) / 255, so 0x7F gives 128 / 255 = 0.502 and 0x80 gives 127 / 255 = 0.498.
TEST(SVGFormat, ColoursIgnoreTheTransparencyByteAndOpacityComesFromIt) {
    EXPECT_EQ(ShortStringToStd(SVGFormatColor(0)), "#000000");
    EXPECT_EQ(ShortStringToStd(SVGFormatColor(0xABCDEF)), "#abcdef");
    EXPECT_EQ(ShortStringToStd(SVGFormatColor(0xFF123456)), "#123456");
    EXPECT_EQ(ShortStringToStd(SVGFormatColor(1)), "#000001");
    EXPECT_EQ(ShortStringToStd(SVGFormatOpacity(0x00123456)), "1");
    EXPECT_EQ(ShortStringToStd(SVGFormatOpacity(0x7F123456)), "0.502");
    EXPECT_EQ(ShortStringToStd(SVGFormatOpacity(0x80123456)), "0.498");
    EXPECT_EQ(ShortStringToStd(SVGFormatOpacity(0xFF000000)), "0");
    EXPECT_EQ(ShortStringToStd(SVGFormatColorSuffix(0xFF000000)), "") << "only the low 24 bits count";
    EXPECT_EQ(ShortStringToStd(SVGFormatColorSuffix(0x123456)), "_123456");
}

// Invalid UTF-8 is replaced byte by byte: in C3 followed by "(" only the C3 is lost and the
// bracket stays, while E2 82 without its third byte gives two replacement characters. DEL (0x7F)
// is allowed in XML 1.0 and passes.
TEST(SVGEscape, SpecialCharactersBecomeEntitiesAndWhatXMLCannotCarryIsDropped) {
    struct Case {
        std::string bytes;
        std::string written;
        const char* why;
    } cases[] = {
        {"a\"b&c'd<e>f", "a&quot;b&amp;c&apos;d&lt;e&gt;f", "the five specials"},
        {"\xC3\xA4\xC3\xB6 \xE2\x82\xAC", "\xC3\xA4\xC3\xB6 \xE2\x82\xAC", "UTF-8 passes unchanged"},
        {std::string("a\x01"
                     "b\x1F"
                     "c\x7F",
                     6),
         "abc\x7F", "control characters XML forbids are left out"},
        {"a\tb\nc\rd", "a\tb\nc\rd", "tab, LF and CR stay"},
        {"x\xC3(y\xFFz", "x\xEF\xBF\xBD(y\xEF\xBF\xBDz", "bytes that are not UTF-8 become U+FFFD"},
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD", "a sequence cut short"},
    };
    for (const Case& c : cases) {
        SVGBuffer out;
        // The length is passed apart from the bytes, so the writer does not depend on a
        // terminating zero.
        SVGWriteEscaped(out, c.bytes.data(), int32_t(c.bytes.size()));
        EXPECT_EQ(out, c.written) << c.why;
    }
    // A length of zero or below must write nothing, even though the pointer leads to text.
    SVGBuffer out;
    SVGWriteEscaped(out, "abc", 0);
    SVGWriteEscaped(out, "abc", -1);
    EXPECT_EQ(out, "");
}

TEST(SVGAttributes, PiecesAreCutWhereTheWriterSays) {
    SVGBuffer out;
    // The equals sign belongs to the name the caller passes; the writer adds the quotes and one
    // space after them, so attributes can follow each other directly.
    SVGWriteAttribute(out, "fill=", "#ffffff");
    EXPECT_EQ(out, "fill=\"#ffffff\" ");
    out.clear();
    std::string name(40, 'n');
    SVGWriteAttribute(out, name, "v");
    EXPECT_EQ(out, std::string(31, 'n') + "\"v\" ") << "a name keeps its first 31 bytes";
    out.clear();
    SVGWriteAttribute(out, "d=", std::string(300, 'x'));
    // The sum is the name "d=", the opening quote, 255 bytes of value, then the closing quote and
    // the space: 260 bytes. The cut falls on the value and not on the finished text, which keeps
    // the markup well formed.
    EXPECT_EQ(out.size(), 2 + 1 + 255 + 2u) << "the value is cut at 255 bytes and keeps its closing quote";
    out.clear();
    SVGWriteAttribute4(out, "viewBox=", 0, 0, 841.89f, 595.28f);
    EXPECT_EQ(out, "viewBox=\"0 0 841.89 595.28\" ");
    out.clear();
    // The LF counts towards the 31 bytes a line may have, so a short text gets one and a text that
    // already fills the limit does not.
    SVGAppendLine(out, "/>");
    SVGAppendLine(out, std::string(31, 'x'));
    EXPECT_EQ(out, "/>\n" + std::string(31, 'x')) << "a text of exactly 31 bytes gets no LF";
    out.clear();
    SVGWriteAttributeEscaped(out, "xlink:href=", "a\"b<c&d");
    EXPECT_EQ(out, "xlink:href=\"a&quot;b&lt;c&amp;d\" ");
}

TEST(SVGAttributes, OwnAttributesAndTransforms) {
    SVGBuffer out;
    SVGWriteType(out, 0);
    SVGWriteKind(out, "");
    EXPECT_EQ(out, "") << "no type for 0, no kind for an empty text";
    SVGWriteType(out, FourCC("symb"));
    SVGWriteKind(out, "Pge_num");
    EXPECT_EQ(out, "type=\"symb\" kind=\"Pge_num\" ");
    // Only 1 to 4 name a metric unit. Numbers on either side, here 0, 5 and -1, fall back to
    // points.
    for (auto [unit, name] : {std::pair{1, "mm"}, {2, "cm"}, {3, "dm"}, {4, "m"}, {0, "pt"}, {5, "pt"}, {-1, "pt"}}) {
        out.clear();
        SVGWriteUnit(out, unit);
        EXPECT_EQ(out, std::string("unit=\"") + name + "\" ") << unit;
    }
    out.clear();
    FloatPoint p{3.5f, 4.5f};
    // Without an angle the point must stay as it is, since the caller goes on to draw at it.
    SVGWriteRotation(out, p, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(p.x, 3.5f);
    // With an angle the point moves into the translate and is set to 0,0. The caller then draws
    // from the new origin; keeping the old coordinates would shift the shape twice.
    SVGWriteRotation(out, p, 30);
    EXPECT_EQ(out, "transform=\"translate(3.5 4.5) rotate(30)\" ");
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    out.clear();
    p = {1, 2};
    // Unlike the plain rotation, this one writes its transform at angle 0 too, because the scale
    // still has to be applied.
    SVGWriteRotationScale(out, p, 0, 0.5f);
    EXPECT_EQ(out, "transform=\"translate(1 2) rotate(0) scale(0.5)\" ");
    out.clear();
    // A scale of 0 would make the drawing vanish, so it counts as not set and only the second call
    // leaves text.
    SVGWriteScale(out, 0);
    SVGWriteScale(out, 0.25f);
    EXPECT_EQ(out, "transform=\"scale(0.25)\" ");
}

TEST_F(SVGWriterTest, StrokeWritesColourOpacityWidthAndDashes) {
    Pen.lineWidth = 0;
    Pen.lineKind = 2;
    EXPECT_EQ(SVGWriteStroke(out), 2) << "the kind is returned also without a stroke";
    EXPECT_EQ(out, "stroke=\"none\" ");
    out.clear();
    Pen.lineWidth = 0.5f;
    Pen.lineKind = 0;
    Pen.lineColor = 0x80123456;
    SVGWriteStroke(out);
    EXPECT_EQ(out, "stroke=\"#123456\" stroke-opacity=\"0.498\" stroke-width=\"0.5\" ");
    // Dash lengths grow with the line width but do not shrink below width 1: kind 2 is 5,3 at
    // width 0.5 and 10,6 at width 2. Kinds without a pattern, here 14 and 200, write no attribute,
    // as for a solid line.
    struct Case {
        uint16_t kind;
        float width;
        const char* dashes;
    } cases[] = {
        {1, 1, "1,2"},     {2, 0.5f, "5,3"}, {2, 2, "10,6"}, {5, 1, "8,3,1,3"}, {12, 1, "8,3,8,3,1,3,1,3"},
        {13, 0.5f, "4,4"}, {13, 2, "8,8"},   {14, 1, ""},    {200, 1, ""},
    };
    for (const Case& c : cases) {
        out.clear();
        Pen.lineKind = c.kind;
        Pen.lineWidth = c.width;
        SVGWriteDashArray(out);
        EXPECT_EQ(out, *c.dashes ? std::string("stroke-dasharray=\"") + c.dashes + "\" " : "") << c.kind;
    }
}

TEST_F(SVGWriterTest, DashOffsetLaysThePatternAsThePageDoes) {
    Pen.lineKind = 2;
    Pen.lineWidth = 0.5f;
    // The 5,3 pattern is 8 long. Past the first dash 100 leaves 95, and 95 mod 8 is 7. An offset
    // of 0.5 shortens the first dash to 4.5, and the line ends at 100.5 mod 8 = 4.5 into a dash,
    // so both ends look alike.
    SVGWriteDashOffset(out, 100);
    EXPECT_EQ(out, "stroke-dashoffset=\"0.5\" ") << "m = 95 mod 8 = 7";
    out.clear();
    // 13 is dash, gap, dash (5 + 3 + 5), which already ends on a full dash and needs no shift.
    SVGWriteDashOffset(out, 13);
    EXPECT_EQ(out, "stroke-dashoffset=\"0\" ") << "one pattern and its first dash: m = 0";
}

TEST_F(SVGWriterTest, ArrowheadsAndWhereTheyLeaveTheLineEnd) {
    Pen.lineColor = 0x123456;
    FloatPoint end{100, 50};
    // The end point is passed by reference and moved. The tip stays at 100,50 and the head's base
    // lies at x = 106, where the line now has to start so that it does not show through the tip.
    // The direction 1,0 points from the end into the line.
    EXPECT_EQ(SVGWriteArrowhead(out, end, 1, 0, 0x032), 1.0f);
    EXPECT_EQ(out, "<path d=\"M100,50 L106,48 L106,52 z\" fill=\"#123456\" />\n");
    EXPECT_EQ(end.x, 106);
    EXPECT_EQ(end.y, 50);

    // The oblique tick lengthens the line by one width step, reversed or not.
    for (uint32_t code : {0x312u, 0x8312u}) {
        out.clear();
        end = {100, 50};
        // The two codes differ in their top bit only, and the tick is symmetric about the end
        // point, so both give the same path. The end moves against the direction, from 100 to 98.
        EXPECT_EQ(SVGWriteArrowhead(out, end, 1, 0, code), -1.0f);
        EXPECT_EQ(end.x, 98);
        EXPECT_EQ(out, "<path d=\"M102,48 L98,52\" stroke=\"#123456\" stroke-width=\"1\" />\n");
    }

    // A reversed feather keeps its front notch at the end and its back beyond it.
    out.clear();
    // The point was moved by the call before, so it has to be set again ahead of each arrowhead.
    end = {100, 50};
    EXPECT_EQ(SVGWriteArrowhead(out, end, 1, 0, 0x8D21), -2.5f);
    EXPECT_EQ(out, "<path d=\"M101,50 L100,49 L97,49 L98,50 L97,51 L100,51 z\" fill=\"#123456\" />\n");
    EXPECT_EQ(end.x, 97);

    out.clear();
    Pen.lineWidth = 0;
    end = {10, 10};
    // At line width 0 the size collapses to radius 0, but the element is still written.
    SVGWriteArrowhead(out, end, 1, 0, 0x511);
    EXPECT_EQ(out, "<circle cx=\"10\" cy=\"10\" r=\"0\" fill=\"#123456\" stroke=\"none\" />\n");

    out.clear();
    SVGWriteArrowhead(out, end, 1, 0, 0x711);
    EXPECT_EQ(out, "") << "kinds without a head write nothing";
}

TEST_F(SVGWriterTest, HatchDefinitionIsATileOfItsLinesInTheFillColour) {
    Pen.fillColor = 0x123456;
    // The id is put together from the pattern's name, the spacing and the colour suffix, so the
    // same hatch in two colours gets two ids.
    ShortString id = SVGWriteHatchDef(out, 1, 8);
    EXPECT_EQ(ShortStringToStd(id), "HLh_8_123456");
    EXPECT_EQ(out, "<defs>\n"
                   "<!-- Pattern: HLh_8_123456 -->\n"
                   "<pattern id=\"HLh_8_123456\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"8\" "
                   "height=\"8\" >\n"
                   "<g fill=\"none\" stroke=\"#123456\" stroke-width=\"0.5\" >\n"
                   "<path d=\"M0,0.5 L8,0.5\"/>\n"
                   "</g>\n</pattern>\n</defs>\n");
    // Hatches and gradients share this counter, although a hatch does not show the number in its
    // id.
    EXPECT_EQ(SVGDefinitionCounter, 1u) << "a pattern counts as a definition";

    // The tile must hold a whole number of repeats to join without a seam: index 9 at spacing 8
    // has three lines in a height of 24, and index 7 at spacing 12 is 24 wide and 12 high. Index 0
    // gives the diagonal.
    struct Case {
        int32_t index;
        int32_t spacing;
        const char* tile;
        const char* path;
    } cases[] = {
        {7, 12, "width=\"24\" height=\"12\"", "M0.5,0 L0.5,12M0,0.5 L24,0.5"},
        {9, 8, "width=\"24\" height=\"24\"", "M0,0.5 L24,0.5M0,8.5 L24,8.5M0,16.5 L24,16.5"},
        {0, 8, "width=\"8\" height=\"8\"", "M0,0 L8,8\""},
    };
    for (const Case& c : cases) {
        out.clear();
        Pen.fillColor = 0;
        SVGWriteHatchDef(out, c.index, c.spacing);
        EXPECT_NE(out.find(c.tile), std::string::npos) << c.index << ": " << out;
        EXPECT_NE(out.find(c.path), std::string::npos) << c.index << ": " << out;
    }
}

// The classic patterns are written as the page draws them: the page's own lines in its fixed 8-unit cell, whatever
// the fill spacing or the number in the pattern's name says.
TEST_F(SVGWriterTest, ClassicPatternsAreThePagesOwnCellOfEightUnits) {
    Pen.fillColor = 0xFF000000;
    ShortString dots = SVGWriteFillPatternDef(out, 31);
    EXPECT_EQ(ShortStringToStd(dots), "HDm_8") << "black, also fully transparent, has no suffix";
    EXPECT_NE(out.find("stroke-width=\"1\""), std::string::npos) << "dots are stroked at width 1";
    // Dots are strokes one unit long. The closing quote in the expected text proves that the path
    // ends after the fifth.
    EXPECT_NE(out.find("M0,0.5 L1,0.5M4,2.5 L5,2.5M7,3.5 L8,3.5M2,5.5 L3,5.5M6,7.5 L7,7.5\"/>"), std::string::npos)
        << out;

    struct Case {
        int32_t kind;
        const char* id;
        const char* path;
        const char* why;
    } cases[] = {
        {13, "HLh_4", "M0,0.5 L8,0.5M0,4.5 L8,4.5\"", "two lines a cell: 4 apart"},
        {9, "HLh_8", "M0,0.5 L8,0.5\"", "one line a cell: 8 apart"},
        {11, "HLf_8", "M8,0 L0,8\"", "the cell's diagonal"},
        {20, "HLx_4", "M4,0 L0,4M8,0 L0,8M8,4 L4,8M0,4 L4,8M0,0 L8,8M4,0 L8,4\"", "both ways at half the cell"},
        {23, "HSf_4", "M3.5,0.5 L0.5,3.5M7.5,0.5 L4.5,3.5M3.5,4.5 L0.5,7.5M7.5,4.5 L4.5,7.5\"", "short strokes"},
        {25, "HZh_8", "M0,4 L2,6 L6,2 L8,4\"", "a zigzag in one piece"},
        {27, "HWh_8", "M0,4 C4,8 4,0 8,4\"", "a wave"},
        {0x30, "", "M0,0 L8,8\"", "a kind without a cell: the diagonal"},
    };
    Pen.fillColor = 0x2080C0;
    for (const Case& c : cases) {
        // The spacing may change neither the id nor the 8 by 8 cell nor the path, so three
        // different values must give the same result.
        for (int32_t spacing : {4, 8, 20}) {
            out.clear();
            Pen.fillWide = int16_t(spacing);
            ShortString id = SVGWriteFillPatternDef(out, c.kind);
            EXPECT_EQ(ShortStringToStd(id), std::string(c.id) + "_2080c0") << c.kind;
            EXPECT_NE(out.find("width=\"8\" height=\"8\" >"), std::string::npos)
                << c.kind << " at spacing " << spacing << ": " << out;
            EXPECT_NE(out.find("stroke-width=\"0.5\""), std::string::npos) << c.kind;
            EXPECT_NE(out.find("<path d=\"" + std::string(c.path)), std::string::npos) << c.why << ": " << out;
        }
    }

    // Through the fill kind, as the shape writers ask for it.
    out.clear();
    Pen.fillKind = 13;
    Pen.fillWide = 4;
    EXPECT_EQ(ShortStringToStd(SVGWriteFillDef(out)), "HLh_4_2080c0");
    EXPECT_NE(out.find("width=\"8\" height=\"8\" >"), std::string::npos) << out;
}

TEST_F(SVGWriterTest, GradientsAreNumberedAndFillsReferToTheirDefinitions) {
    Pen.fillKind = 0x2010;
    Pen.fillColor = 0x123456;
    // The stop colours are made from the single digits of the fill colour: 12 34 56 gives 1, 3, 5
    // doubled to #113355 for the ends and 2, 4, 6 doubled to #224466 for the middle.
    ShortString id = SVGWriteFillDef(out);
    EXPECT_EQ(ShortStringToStd(id), "1");
    EXPECT_EQ(out, "<defs>\n<linearGradient id=\"1\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" >\n"
                   "<stop offset=\"0\" stop-color=\"#113355\" />\n"
                   "<stop offset=\"0.875\" stop-color=\"#224466\" />\n"
                   "<stop offset=\"1\" stop-color=\"#113355\" />\n"
                   "</linearGradient>\n</defs>\n");
    out.clear();
    SVGWriteFill(out, ShortStringView(id));
    EXPECT_EQ(out, "fill=\"url(#1)\" ");

    // A hatch between two gradients makes their ids skip one.
    Pen.fillKind = 0x1001;
    Pen.fillWide = 8;
    // Called for its step of the counter alone: the first gradient took 1, this hatch takes 2 and
    // the next gradient gets 3. Its text is thrown away.
    SVGWriteFillDef(out);
    Pen.fillKind = 0x2855;
    out.clear();
    EXPECT_EQ(ShortStringToStd(SVGWriteFillDef(out)), "3");
    EXPECT_NE(out.find("cx=\"0.375\" cy=\"0.375\" r=\"0.5\""), std::string::npos) << out;
    out.clear();
    Pen.fillKind = 0x2800;
    SVGWriteFillDef(out);
    EXPECT_NE(out.find("cx=\"1\" cy=\"1\""), std::string::npos) << "the bottom right corner";
    out.clear();
    Pen.fillKind = 0x20F0;
    SVGWriteFillDef(out);
    // The middle stop is written without being clamped to the range 0 to 1: 0x2010 gave 0.875 and
    // 0x20F0 gives -0.875.
    EXPECT_NE(out.find("offset=\"-0.875\""), std::string::npos) << "a middle stop before the start as it comes";

    for (int direction = 0; direction < 8; ++direction) {
        out.clear();
        Pen.fillKind = uint16_t(0x2000 + direction);
        SVGWriteFillDef(out);
        EXPECT_NE(out.find("y2=\""), std::string::npos) << direction;
        EXPECT_NE(out.find("\" >\n<stop"), std::string::npos) << "the tag is closed before its stops: " << direction;
    }

    // Kinds that need no definition return an empty id. Kinds 4 and 7 bring their own opacity,
    // which replaces that of the colour: 0x80 alone would give 0.498, but kind 4 writes 0.5. Kind
    // 8 is white whatever the colour is.
    struct Case {
        uint16_t kind;
        uint32_t color;
        const char* fill;
    } cases[] = {
        {0, 0x123456, "fill=\"none\" "},
        {1, 0xFF123456, "fill=\"#123456\" "},
        {4, 0x80123456, "fill=\"#123456\" fill-opacity=\"0.5\" "},
        {7, 0x123456, "fill=\"#123456\" fill-opacity=\"0.06\" "},
        {8, 0x123456, "fill=\"#ffffff\" "},
        {0x2100, 0x123456, "fill=\"url(#)\" "},
        {0x3000, 0x123456, ""},
    };
    for (const Case& c : cases) {
        Pen.fillKind = c.kind;
        Pen.fillColor = c.color;
        out.clear();
        ShortString none = SVGWriteFillDef(out);
        EXPECT_EQ(out, "") << "no definition for " << c.kind;
        // The id returned by the definition writer goes straight into the fill writer, the order
        // in which a definition must come before the fill that refers to it.
        SVGWriteFill(out, ShortStringView(none));
        EXPECT_EQ(out, c.fill) << c.kind;
    }
}

TEST_F(SVGWriterTest, TextAttributesFromThePen) {
    Pen.font = 21;
    Pen.face = 3;
    Pen.textSize = 12;
    SVGWriteFont(out);
    EXPECT_NE(out.find("font-size=\"12\" font-weight=\"bold\" font-style=\"italic\" fill=\"#000000\" "),
              std::string::npos)
        << out;
    // Only the start of the family attribute is checked, which also proves that it comes first;
    // the family name itself is left open.
    EXPECT_EQ(out.rfind("font-family=\"", 0), 0u);
    out.clear();
    Pen.face = kFaceUnderline | kFaceCondensed;
    SVGWriteFont(out);
    EXPECT_EQ(out.find("font-weight"), std::string::npos);
    EXPECT_EQ(out.find("font-style"), std::string::npos);

    EXPECT_EQ(ShortStringToStd(SVGFontFamily(-31999)), "Helvetica") << "an unknown number";
    // The increment is text size times spacing / 256: 12 * 300 / 256 = 14.0625. A negative spacing
    // is stored in an unsigned field, is read back as signed and counts by its absolute value.
    for (auto [spacing, increment] : {std::pair{uint16_t(300), "14.0625"},
                                      {uint16_t(128), "6"},
                                      {uint16_t(int16_t(-300)), "14.0625"},
                                      {uint16_t(256), ""}}) {
        out.clear();
        Pen.lineSpacing = spacing;
        SVGWriteLineIncrement(out);
        EXPECT_EQ(out, *increment ? std::string("line-increment=\"") + increment + "\" " : "") << spacing;
    }
    for (auto [just, align] :
         {std::pair{uint16_t(1), "center"}, {uint16_t(2), "end"}, {uint16_t(3), ""}, {uint16_t(0xFFFF), ""}}) {
        out.clear();
        Pen.justification = just;
        SVGWriteTextAlign(out);
        EXPECT_EQ(out, *align ? std::string("text-align=\"") + align + "\" " : "") << just;
    }
    Pen.face = 0;
    // The width is measured and not written down, so the expected offsets hold for whatever font
    // the machine supplies.
    float width = TextMeasureBytes("Wide text", 9, Pen.textSize, Pen.font, 0, kTextEncodingUTF8);
    Pen.justification = 1;
    // Centred text gets half of the 10 units left over; right-aligned text gets all of them.
    EXPECT_FLOAT_EQ(SVGTextAlignOffset(width + 10, "Wide text", 9), 5);
    Pen.justification = 3;
    EXPECT_FLOAT_EQ(SVGTextAlignOffset(width + 10, "Wide text", 9), 10) << "3 acts as right";
    // The justification is still 3, so the offset is about -10: an overlong text sticks out on the
    // left and is not clamped to 0.
    EXPECT_LT(SVGTextAlignOffset(width - 10, "Wide text", 9), 0) << "a text wider than its box";
    Pen.justification = uint16_t(-1);
    EXPECT_EQ(SVGTextAlignOffset(width + 10, "Wide text", 9), 0);
}

TEST_F(SVGWriterTest, ShapeWritersWriteTheirGeometryAndAttributesInOrder) {
    struct Case {
        const char* name;
        void (*write)(SVGBuffer&);
        const char* element;
    } cases[] = {
        {"a normalised rect", [](SVGBuffer& o) { SVGWriteRect(o, 110, 70, -100, -50); },
         "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" "
         "/>\n"},
        {"a turned rect",
         [](SVGBuffer& o) {
             Pen.rotation = 45;
             SVGWriteRect(o, 10, 20, 30, 40);
         },
         "<rect transform=\"translate(10 20) rotate(45)\" x=\"0\" y=\"0\" width=\"30\" height=\"40\" fill=\"none\" "
         "stroke=\"#000000\" stroke-width=\"1\" />\n"},
        {"an open arc",
         [](SVGBuffer& o) {
             // The box at 10,20 of 100 by 50 has its centre at 60,45 and radii 50 and 25. Angle 0
             // is the right end, 110,45, and 90 the bottom, 60,70, since y grows downwards.
             Pen.lineWidth = 0.5f;
             SVGWriteArc(o, 10, 20, 100, 50, 0, 90);
         },
         "<path d=\"M110,45 A50,25 0 0,1 60,70 \" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.5\" />\n"},
        {"a filled arc is a pie",
         [](SVGBuffer& o) {
             // With a fill the path starts at the centre and is closed with z, which adds the two
             // straight edges of the pie.
             Pen.fillKind = 1;
             SVGWriteArc(o, 0, 0, 100, 100, 0, 90);
         },
         "<path d=\"M50,50 L100,50 A50,50 0 0,1 50,100 z\" fill=\"#000000\" stroke=\"#000000\" stroke-width=\"1\" "
         "/>\n"},
        {"a circle of negative width", [](SVGBuffer& o) { SVGWriteCircle(o, 10, 20, -100, 100); },
         "<circle cx=\"-40\" cy=\"70\" r=\"50\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" />\n"},
        {"a turned circle",
         [](SVGBuffer& o) {
             // The corner 10,20 moves into the translate, so the centre is measured from there:
             // 50,50 instead of 60,70.
             Pen.rotation = 10;
             SVGWriteCircle(o, 10, 20, 100, 100);
         },
         "<circle transform=\"translate(10 20) rotate(10)\" cx=\"50\" cy=\"50\" r=\"50\" fill=\"none\" "
         "stroke=\"#000000\" stroke-width=\"1\" />\n"},
        {"a point",
         [](SVGBuffer& o) {
             Pen.lineWidth = 0.5f;
             Pen.fillKind = 1;
             SVGWritePoint(o, 5, 6);
         },
         "<circle cx=\"5\" cy=\"6\" r=\"1\" fill=\"#000000\" stroke=\"none\" />\n"},
        {"a cubic path drops its sixth point",
         [](SVGBuffer& o) {
             // A path takes a start point and then three points for each cubic segment. Six points
             // make one segment, and the two left over do not fill another, so neither is written.
             FloatPoint p[6] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
             SVGWriteCubicPath(o, p, 6);
         },
         "<path d=\"M0,0 C1,1 2,2 3,3\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" />\n"},
        {"a quadratic path of four points",
         [](SVGBuffer& o) {
             // Quadratic segments take two points each after the start, so the fourth point is
             // left over and not written.
             FloatPoint p[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
             SVGWriteQuadPath(o, p, 4);
         },
         "<path d=\"M0,0 Q1,1 2,2\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" />\n"},
        {"a rounded rect has no dash offset",
         [](SVGBuffer& o) {
             Pen.lineKind = 2;
             SVGWriteRoundRect(o, 0, 0, 10, 10, 2);
         },
         "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" rx=\"2\" ry=\"2\" fill=\"none\" stroke=\"#000000\" "
         "stroke-width=\"1\" stroke-dasharray=\"5,3\" />\n"},
        {"a dashed rect takes its offset from the width alone",
         [](SVGBuffer& o) {
             Pen.lineKind = 2;
             Pen.lineWidth = 0.5f;
             SVGWriteRect(o, 0, 0, 100, 10);
         },
         "<rect x=\"0\" y=\"0\" width=\"100\" height=\"10\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.5\" "
         "stroke-dasharray=\"5,3\" stroke-dashoffset=\"0.5\" />\n"},
        {"a line of width 0 keeps its dash offset",
         [](SVGBuffer& o) {
             Pen.lineKind = 2;
             Pen.lineWidth = 0;
             SVGWriteLine(o, 0, 0, 100, 0);
         },
         "<line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\" stroke=\"none\" stroke-dashoffset=\"0.5\" />\n"},
    };
    for (const Case& c : cases) {
        // The cases change Pen inside their lambdas, so it is reset before each; otherwise the
        // rotation of the turned rect would carry over into the arcs.
        SetUp();
        SVGBuffer o;
        c.write(o);
        EXPECT_EQ(o, c.element) << c.name;
    }

    // A curve is never filled, and the objects after it in the same object see no fill either.
    SetUp();
    Pen.fillKind = 1;
    SVGWriteCurve(out, 0, 0, 10, 10, 20, 0);
    EXPECT_NE(out.find("fill=\"none\""), std::string::npos);
    // The curve writer clears the fill kind in the global Pen itself, so a caller that wants a
    // fill afterwards must set it again.
    EXPECT_EQ(Pen.fillKind, 0);
    // From 90 to 0 degrees the arc goes the long way round.
    out.clear();
    SVGWriteArc(out, 0, 0, 100, 100, 90, 0);
    // The sweep from 90 on to 360 is 270 degrees, more than half a turn, so the large-arc flag is
    // 1; the quarter arcs above have 0.
    EXPECT_NE(out.find(" A50,50 0 1,1 "), std::string::npos) << out;
    // The arc writer takes the rotation into its path and clears it.
    out.clear();
    Pen.rotation = 90;
    SVGWriteArc(out, 0, 0, 100, 100, 0, 90);
    // The rotation becomes the third number of the A command, the turn of the ellipse's axes, in
    // place of a transform attribute.
    EXPECT_NE(out.find(" A50,50 90 0,1 "), std::string::npos) << out;
    EXPECT_EQ(Pen.rotation, 0);
}

} // namespace
