// DXF dimensions read into the page and into block streams: extension lines with their gap and overshoot and their
// suppression, dimension lines and arcs with arrow words and text overrides, pictures of the dimension's own block,
// measurement texts, and the angle and segment helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_format.h"
#include "core/pen_state.h"
#include "dxf/dxf_dimensions_in.h"
#include "dxf_page_run_testutil.h"
#include "render/drawing_stream.h"

namespace {

// A rotated dimension measuring from (0, 0) to (40, 0) with its line 20 units above (DXF y up).
std::string Horizontal(std::initializer_list<std::pair<int, std::string>> more) {
    return DXFGroups({{0, "DIMENSION"},
                      {70, "0"},
                      {10, "40"},
                      {20, "20"},
                      {11, "20"},
                      {21, "22"},
                      {13, "0"},
                      {23, "0"},
                      {14, "40"},
                      {24, "0"}}) +
           DXFGroups(more);
}

std::vector<FloatPoint> Points(DXFPageRun& r, int32_t i) {
    return ItemPoints(r.Main(i));
}

TEST(DXFDimensions, LinearDimensionsBecomeExtensionAndDimensionLines) {
    DXFPageRun r;
    r.Run(Horizontal({}));
    ASSERT_EQ(r.Objects(), 3);
    // Page: y = 1000 - DXF y. The extension lines start 10 off the measured points and end 4 beyond the line.
    std::vector<FloatPoint> first = Points(r, 1), second = Points(r, 2), line = Points(r, 3);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FLOAT_EQ(first[0].x, 0);
    EXPECT_FLOAT_EQ(first[0].y, 990);
    EXPECT_FLOAT_EQ(first[1].y, 976);
    EXPECT_FLOAT_EQ(second[0].x, 40);
    EXPECT_FLOAT_EQ(second[0].y, 990);
    EXPECT_FLOAT_EQ(second[1].y, 976);
    EXPECT_EQ(r.Entry(3)->status & kFlagArrows, kFlagArrows);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_FLOAT_EQ(line[0].x, 0);
    EXPECT_FLOAT_EQ(line[0].y, 980);
    EXPECT_FLOAT_EQ(line[1].x, 40);
    uint8_t* arrows = r.Attribute(3, kItemLineArrow);
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(ItemU16(arrows, 4), kDXFArrowLinearFore);
    EXPECT_EQ(ItemU16(arrows, 6), kDXFArrowLinearBack);
    EXPECT_EQ(ItemSize(r.Main(3)), 20u); // no text of its own: it measures itself
}

TEST(DXFDimensions, SuppressedExtensionLinesOnThePageAndInBlocks) {
    const std::pair<int, int> cases[] = {{0, 2}, {1, 1}, {2, 1}, {3, 0}};
    for (const char* kind : {"0", "1"}) {
        for (auto [flags, lines] : cases) {
            SCOPED_TRACE(std::string("kind ") + kind + " flags " + std::to_string(flags));
            DXFPageRun r;
            r.Reset("");
            r.c().dimStyles.push_back(DXFDimStyleRecord{ShortStringFrom("S")});
            r.c().dimStyles.back().flags = uint16_t(flags);
            std::vector<DXFDimStyleRecord> styles = r.c().dimStyles;
            std::string groups = Horizontal({{3, "S"}});
            groups.replace(groups.find(" 70\n0\n"), 7, std::string(" 70\n") + kind + "\n");
            // The styles belong to the context of each run.
            r.Reset(groups);
            r.c().dimStyles = styles;
            int32_t result = DXFReadGroupName(r.c());
            while (result > 0 && !DXFNameIs(r.c().entityName, "EOF"))
                result = DXFDispatchEntity(r.c(), DXFPass::Page, nullptr);
            int32_t plain = 0;
            for (int32_t i = 1; i <= r.Objects(); ++i)
                plain += !(r.Entry(i)->status & kFlagArrows);
            EXPECT_EQ(plain, lines);
            EXPECT_EQ(r.Objects(), lines + 1);

            DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 0, 0);
            StreamResetPen(0);
            r.Reset(groups);
            r.c().dimStyles = styles;
            result = DXFReadGroupName(r.c());
            while (result > 0 && !DXFNameIs(r.c().entityName, "EOF"))
                result = DXFDispatchEntity(r.c(), DXFPass::Block, s);
            StreamAddMark(s, kStmEnd);
            int32_t streamLines = 0;
            const uint8_t* bytes = DataBytes(s);
            size_t limit = StreamLimit(bytes, DataLength(s));
            for (size_t at = kStreamHeaderSize; at && StreamItemSpan(bytes, limit, at);
                 at = StreamNextOffset(bytes, limit, at))
                streamLines += ItemCode(bytes + at) == kStmLine;
            // The extension lines, the two short lines outside the ends of the dimension line (40 units, too short
            // for its ticks between them) and its two ticks.
            EXPECT_EQ(streamLines, lines + 4);
            ReleaseRef(s);
        }
    }
}

// The lines of a stream, each as its two points.
std::vector<std::pair<FloatPoint, FloatPoint>> StreamLines(DataBuffer* s) {
    std::vector<std::pair<FloatPoint, FloatPoint>> lines;
    const uint8_t* bytes = DataBytes(s);
    size_t limit = StreamLimit(bytes, DataLength(s));
    for (size_t at = kStreamHeaderSize; at && StreamItemSpan(bytes, limit, at); at = StreamNextOffset(bytes, limit, at))
        if (ItemCode(bytes + at) == kStmLine) {
            std::vector<FloatPoint> p = ItemPoints(bytes + at);
            if (p.size() == 2) lines.emplace_back(p[0], p[1]);
        }
    return lines;
}

// Inside a block a linear dimension line holds its two ticks between its ends when it is at least two mark lengths
// (48 units) long; a shorter one becomes two lines of one mark length outside its ends, which carry the ticks.
TEST(DXFDimensions, ShortDimensionLinesInBlocksHaveTheirTicksOutside) {
    struct Case {
        const char* what;
        std::string groups;
        std::vector<std::pair<FloatPoint, FloatPoint>> dimension; // the lines after the two extension lines
    } cases[] = {
        {"40 units, horizontal", Horizontal({}), {{{-24, 980}, {0, 980}}, {{40, 980}, {64, 980}}}},
        {"47 units, vertical",
         DXFGroups({{0, "DIMENSION"},
                    {70, "0"},
                    {50, "90"},
                    {10, "20"},
                    {20, "47"},
                    {11, "22"},
                    {21, "20"},
                    {13, "0"},
                    {23, "0"},
                    {14, "0"},
                    {24, "47"}}),
         {{{20, 1024}, {20, 1000}}, {{20, 953}, {20, 929}}}},
        {"48 units",
         DXFGroups({{0, "DIMENSION"}, {70, "0"}, {10, "48"}, {20, "20"}, {13, "0"}, {23, "0"}, {14, "48"}, {24, "0"}}),
         {{{0, 980}, {48, 980}}}},
        {"100 units",
         DXFGroups(
             {{0, "DIMENSION"}, {70, "0"}, {10, "100"}, {20, "20"}, {13, "0"}, {23, "0"}, {14, "100"}, {24, "0"}}),
         {{{0, 980}, {100, 980}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DXFPageRun r;
        DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 0, 0);
        StreamResetPen(0);
        r.Run(c.groups, DXFPass::Block, s);
        StreamAddMark(s, kStmEnd);
        std::vector<std::pair<FloatPoint, FloatPoint>> lines = StreamLines(s);
        ReleaseRef(s);
        // The extension lines, the dimension line or its two parts, and the two ticks.
        ASSERT_EQ(lines.size(), 2 + c.dimension.size() + 2);
        for (size_t i = 0; i < c.dimension.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(lines[2 + i].first.x, c.dimension[i].first.x, 1e-3);
            EXPECT_NEAR(lines[2 + i].first.y, c.dimension[i].first.y, 1e-3);
            EXPECT_NEAR(lines[2 + i].second.x, c.dimension[i].second.x, 1e-3);
            EXPECT_NEAR(lines[2 + i].second.y, c.dimension[i].second.y, 1e-3);
        }
    }
    // The cases as blocks placed side by side on a small sheet, drawn three times enlarged, for the eye.
    DXFPageRun shown;
    GraphicSetFormatRects(shown.g, 0, 0, 8);
    shown.g->page = FloatRect{0, 0, 460, 150};
    shown.offsetY = 110;
    std::string inserts;
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::string name = "DIM" + std::to_string(k);
        shown.DefineBlock(name, cases[k].groups);
        inserts += DXFGroups({{0, "INSERT"}, {2, name}, {10, std::to_string(40 + 105 * k)}, {20, "0"}});
    }
    shown.Run(inserts);
    ASSERT_EQ(shown.Objects(), int32_t(std::size(cases)));
    EXPECT_GT(DXFTestRenderPNG(shown.g, 3.0f, "dxf-block-dimension-ticks"), 100);

    FloatPoint out{};
    EXPECT_TRUE(DXFDimArrowOffset(90, 47.9, out));
    EXPECT_NEAR(out.x, 24, 1e-5);
    EXPECT_NEAR(out.y, 0, 1e-5);
    EXPECT_FALSE(DXFDimArrowOffset(180, 48, out));
    EXPECT_NEAR(out.x, 0, 1e-5);
    EXPECT_NEAR(out.y, 24, 1e-5);
}

TEST(DXFDimensions, TextsArrowsAndPictures) {
    // An override reaches the page object as it is; in a block "<>" becomes the measured value.
    DXFPageRun r;
    r.Run(Horizontal({{1, "<> mm"}}));
    ASSERT_EQ(r.Objects(), 3);
    EXPECT_EQ(ItemSize(r.Main(3)), 36u);
    EXPECT_EQ(ShortStringView(ItemShortString(r.Main(3), 20, 15)), "<> mm");

    DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 0, 0);
    StreamResetPen(0);
    r.Run(Horizontal({{1, "<> mm"}}), DXFPass::Block, s);
    StreamAddMark(s, kStmEnd);
    EXPECT_EQ(DXFStreamTexts(s), std::vector<std::string>{" 40 mm"});
    ReleaseRef(s);

    // Radius dimensions: arrow words of their own; ordinate dimensions draw nothing.
    DXFPageRun radius;
    radius.Run(DXFGroups({{0, "DIMENSION"}, {70, "4"}, {10, "0"}, {20, "0"}, {15, "10"}, {25, "0"}}));
    ASSERT_EQ(radius.Objects(), 1);
    EXPECT_EQ(ItemU16(radius.Attribute(1, kItemLineArrow), 4), kDXFArrowRadiusFore);
    EXPECT_EQ(ItemU16(radius.Attribute(1, kItemLineArrow), 6), kDXFArrowRadiusBack);
    DXFPageRun ordinate;
    ordinate.Run(DXFGroups({{0, "DIMENSION"}, {70, "6"}, {10, "0"}, {20, "0"}}));
    EXPECT_EQ(ordinate.Objects(), 0);

    // A dimension with a block of its own is a picture of it, placed by the block's insertion point.
    DXFPageRun picture;
    picture.DefineBlock("*D1", DXFGroups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}));
    picture.Run(DXFGroups({{0, "DIMENSION"}, {2, "*D1"}, {70, "32"}, {12, "5"}, {22, "5"}}) +
                DXFGroups({{0, "DIMENSION"}, {2, "*none"}, {70, "32"}}));
    ASSERT_EQ(picture.Objects(), 1);
    EXPECT_EQ(picture.Kind(1), kKindPict);
    EXPECT_NEAR(ItemRect(picture.Main(1)).x, 5, 1.01);
    EXPECT_NEAR(ItemRect(picture.Main(1)).y, 995, 1.01);
}

// Angular dimensions, worked out by hand. Two-line ones measure between the line p13-p14, from (10, 0) to (30, 0),
// and the line p15-p10, from (0, 10) to (0, 30) or at 60 degrees; three-point ones the angle at p15 = (0, 0)
// between p13 = (20, 0) and p14 = (0, 20). On the page y = 1000 - DXF y, so the centre lies at (0, 1000) and the
// arc's angles grow clockwise from the right: DXF up is 270, DXF left 180, DXF down 90.
struct AngularCase {
    const char* what;
    int type;
    FloatPoint p13, p14, p15, p10, p16;
    double start, sweep, radius;
    std::vector<std::pair<FloatPoint, FloatPoint>> extensions; // page points, in the order they are drawn
};

const FloatPoint kAt60{5, 8.660254f}, kFar60{15, 25.980762f};

// clang-format off
const AngularCase kAngularCases[] = {
    {"arc point up and right", 2, {10, 0}, {30, 0}, {0, 10}, {0, 30}, {30, 40}, 270, 90, 50,
     {{{0, 970}, {0, 946}}, {{30, 1000}, {54, 1000}}}},
    {"arc point up and left", 2, {10, 0}, {30, 0}, {0, 10}, {0, 30}, {-30, 40}, 180, 90, 50,
     {{{10, 1000}, {-54, 1000}}, {{0, 970}, {0, 946}}}},
    {"arc point down and left", 2, {10, 0}, {30, 0}, {0, 10}, {0, 30}, {-30, -40}, 90, 90, 50,
     {{{0, 990}, {0, 1054}}, {{10, 1000}, {-54, 1000}}}},
    {"arc point down and right", 2, {10, 0}, {30, 0}, {0, 10}, {0, 30}, {30, -40}, 0, 90, 50,
     {{{30, 1000}, {54, 1000}}, {{0, 990}, {0, 1054}}}},
    {"arc inside both lines", 2, {10, 0}, {30, 0}, {0, 10}, {0, 30}, {3, 4}, 270, 90, 5,
     {{{0, 990}, {0, 999}}, {{10, 1000}, {1, 1000}}}},
    {"arc crossing both lines", 2, {10, 0}, {30, 0}, {0, 10}, {0, 30}, {12, 16}, 270, 90, 20, {}},
    {"lines drawn towards the centre", 2, {30, 0}, {10, 0}, {0, 30}, {0, 10}, {30, 40}, 270, 90, 50,
     {{{0, 970}, {0, 946}}, {{30, 1000}, {54, 1000}}}},
    {"60 degrees, the angle itself", 2, {10, 0}, {30, 0}, kAt60, kFar60, {34.641016f, 20}, 300, 60, 40,
     {{{15, 974.019238f}, {22, 961.894882f}}, {{30, 1000}, {44, 1000}}}},
    {"60 degrees, its supplement", 2, {10, 0}, {30, 0}, kAt60, kFar60, {-20, 34.641016f}, 180, 120, 40,
     {{{10, 1000}, {-44, 1000}}, {{15, 974.019238f}, {22, 961.894882f}}}},
    {"three points, inside the angle", 5, {20, 0}, {0, 20}, {0, 0}, {10, 10}, {}, 270, 90, 14.142136,
     {{{20, 1000}, {10.142136f, 1000}}, {{0, 980}, {0, 989.857864f}}}},
    {"three points, the larger angle", 5, {20, 0}, {0, 20}, {0, 0}, {-10, -10}, {}, 0, 270, 14.142136,
     {{{20, 1000}, {10.142136f, 1000}}, {{0, 980}, {0, 989.857864f}}}},
    {"three points, arc beyond the points", 5, {20, 0}, {0, 20}, {0, 0}, {30, 40}, {}, 270, 90, 50,
     {{{20, 1000}, {54, 1000}}, {{0, 980}, {0, 946}}}},
};
// clang-format on

std::string Number(float v) {
    return std::to_string(v);
}

std::string AngularGroups(const AngularCase& a) {
    return DXFGroups({{0, "DIMENSION"},
                      {70, std::to_string(a.type)},
                      {13, Number(a.p13.x)},
                      {23, Number(a.p13.y)},
                      {14, Number(a.p14.x)},
                      {24, Number(a.p14.y)},
                      {15, Number(a.p15.x)},
                      {25, Number(a.p15.y)},
                      {10, Number(a.p10.x)},
                      {20, Number(a.p10.y)},
                      {16, Number(a.p16.x)},
                      {26, Number(a.p16.y)}});
}

TEST(DXFDimensions, AngularArcsSpanTheAngleThatHoldsTheArcPoint) {
    for (const AngularCase& a : kAngularCases) {
        SCOPED_TRACE(a.what);
        DXFPageRun r;
        r.Run(AngularGroups(a));
        int32_t lines = int32_t(a.extensions.size());
        ASSERT_EQ(r.Objects(), lines + 1);
        for (int32_t i = 0; i < lines; ++i) {
            EXPECT_EQ(r.Kind(i + 1), kKindLine);
            std::vector<FloatPoint> p = Points(r, i + 1);
            ASSERT_EQ(p.size(), 2u);
            EXPECT_NEAR(p[0].x, a.extensions[size_t(i)].first.x, 1e-3);
            EXPECT_NEAR(p[0].y, a.extensions[size_t(i)].first.y, 1e-3);
            EXPECT_NEAR(p[1].x, a.extensions[size_t(i)].second.x, 1e-3);
            EXPECT_NEAR(p[1].y, a.extensions[size_t(i)].second.y, 1e-3);
        }
        int32_t arc = lines + 1;
        ASSERT_EQ(r.Kind(arc), kKindArc);
        EXPECT_EQ(r.Entry(arc)->status & kFlagArrows, kFlagArrows);
        FloatRect box = ItemRect(r.Main(arc));
        EXPECT_NEAR(box.x + box.w / 2, 0, 1e-3);
        EXPECT_NEAR(box.y + box.h / 2, 1000, 1e-3);
        EXPECT_NEAR(box.w / 2, a.radius, 1e-3);
        EXPECT_NEAR(box.h / 2, a.radius, 1e-3);
        EXPECT_NEAR(ItemF32(r.Main(arc), 20), a.start, 1e-3);
        EXPECT_NEAR(ItemF32(r.Main(arc), 24), a.sweep, 1e-3);
    }
}

TEST(DXFDimensions, AngularExtensionLinesFollowTheStyleFlags) {
    // Bit 0 leaves out the line along p10-p15, bit 1 the one along p13-p14; the arc stays.
    const AngularCase& a = kAngularCases[0];
    for (auto [flags, kept] : {std::pair{1, 1}, {2, 0}, {3, -1}}) {
        SCOPED_TRACE(flags);
        DXFPageRun r;
        r.Reset("");
        r.c().dimStyles.push_back(DXFDimStyleRecord{ShortStringFrom("S")});
        r.c().dimStyles.back().flags = uint16_t(flags);
        std::vector<DXFDimStyleRecord> styles = r.c().dimStyles;
        r.Reset(AngularGroups(a) + DXFGroups({{3, "S"}}));
        r.c().dimStyles = styles;
        int32_t result = DXFReadGroupName(r.c());
        while (result > 0 && !DXFNameIs(r.c().entityName, "EOF"))
            result = DXFDispatchEntity(r.c(), DXFPass::Page, nullptr);
        ASSERT_EQ(r.Objects(), kept < 0 ? 1 : 2);
        EXPECT_EQ(r.Kind(r.Objects()), kKindArc);
        if (kept >= 0) {
            EXPECT_NEAR(Points(r, 1)[0].x, a.extensions[size_t(kept)].first.x, 1e-3);
            EXPECT_NEAR(Points(r, 1)[0].y, a.extensions[size_t(kept)].first.y, 1e-3);
        }
    }
}

TEST(DXFDimensions, AngularDimensionsRender) {
    // Every case in a cell of its own with the measured lines and a small circle at the arc point, for the eye.
    DXFPageRun r;
    GraphicSetFormatRects(r.g, 0, 0, 8);
    r.scale = 2;
    int cell = 0;
    for (const AngularCase& a : kAngularCases) {
        r.offsetX = 150 + 290 * float(cell % 4);
        r.offsetY = 150 + 280 * float(cell / 4);
        ++cell;
        auto line = [](FloatPoint p, FloatPoint q) {
            return DXFGroups({{0, "LINE"}, {10, Number(p.x)}, {20, Number(p.y)}, {11, Number(q.x)}, {21, Number(q.y)}});
        };
        FloatPoint mark = a.type == 5 ? a.p10 : a.p16;
        std::string drawing =
            a.type == 5 ? line(a.p15, a.p13) + line(a.p15, a.p14) : line(a.p13, a.p14) + line(a.p15, a.p10);
        drawing += DXFGroups({{0, "CIRCLE"}, {10, Number(mark.x)}, {20, Number(mark.y)}, {40, "1.5"}});
        r.Run(drawing + AngularGroups(a));
    }
    EXPECT_GT(DXFTestRenderPNG(r.g, 1.0f, "dxf-angular-dimensions"), 1000);
}

TEST(DXFDimensions, Helpers) {
    const struct {
        double dx, dy, degrees;
    } angles[] = {{0.5, -10, 0},  {10, 0.5, 90},   {10, -10, 45},  {10, 10, 135},
                  {-10, 10, 225}, {-10, -10, 315}, {0.5, 10, 180}, {-10, 0.5, 270}};
    for (const auto& a : angles)
        EXPECT_NEAR(DXFVectorAngle(a.dx, a.dy), a.degrees, 1e-9) << a.dx << ", " << a.dy;

    const struct {
        FloatPoint a, b, a2, b2;
    } segments[] = {
        {{0, 0}, {0, 20}, {0, 10}, {0, 24}},
        {{0, 20}, {0, 0}, {0, 10}, {0, -4}},
        {{5, 0}, {0, 0}, {-5, 0}, {-4, 0}},
        {{0, 0}, {3, 4}, {6, 8}, {5.4f, 7.2f}},
    };
    for (const auto& s : segments) {
        FloatPoint a = s.a, b = s.b;
        DXFExtendSegment(a, b, 10, 4);
        EXPECT_NEAR(a.x, s.a2.x, 1e-5);
        EXPECT_NEAR(a.y, s.a2.y, 1e-5);
        EXPECT_NEAR(b.x, s.b2.x, 1e-5);
        EXPECT_NEAR(b.y, s.b2.y, 1e-5);
    }

    const std::pair<double, const char*> numbers[] = {
        {40, " 40"}, {2.5, " 2.5"}, {-1.25, "-1.25"}, {0.123456, " 0.12346"}, {12345.678, " 12345.7"}, {0, " 0"}};
    for (auto [value, text] : numbers)
        EXPECT_EQ(ShortStringView(DXFDimNumberText(value)), text) << value;

    DXFTestContext t("");
    const std::pair<const char*, const char*> overrides[] = {
        {"", " 12"}, {"<>", " 12"}, {"{\\H2;<>}\\Pmm", "2; 12}\rmm"}, {"a<b>\\Sx", "ab>x"}, {"\\\\", "\\"},
    };
    for (auto [in, out] : overrides) {
        t.c.text = ShortStringFrom(in);
        DXFDimText(t.c, 12);
        EXPECT_EQ(ShortStringView(t.c.text), out) << in;
    }
}

} // namespace
