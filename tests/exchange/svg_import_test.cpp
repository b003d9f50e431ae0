// Importing SVG documents into a page: the page set-up of the program's own files and of foreign ones, shapes and
// paths as objects, texts and fields, definitions, symbols with their desk markers, markers, and bounded nesting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "exchange/svg_import.h"
#include "support/graphic_handle.h"
#include "support/test_paths.h"

namespace {

struct Made {
    uint8_t kind;
    uint32_t status;
    const uint8_t* item;
};

// Imports the text into a new page whose paper is not set; the objects it made, in order.
struct Imported {
    GraphicHandle g{GraphicCreatePage(0, uint16_t(0xFFFF))};
    SVGImportReport report;
    explicit Imported(const std::string& svg, GraphicRecord* into = nullptr) {
        GraphicRecord* target = into ? into : g.get();
        EXPECT_EQ(SVGImportData(target, reinterpret_cast<const uint8_t*>(svg.data()), int32_t(svg.size()), &report),
                  kStatusOK);
    }
    std::vector<Made> Objects() {
        std::vector<Made> out;
        for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i) {
            ObjectEntry* e = ObjIndexEntry(g.get(), i);
            out.push_back({ObjStatusKind(e->status), e->status, ObjFindMainItem(g.get(), e->offset)});
        }
        return out;
    }
    std::vector<int> Kinds() {
        std::vector<int> k;
        for (const Made& m : Objects())
            k.push_back(m.kind);
        return k;
    }
};

std::string Foreign(const std::string& body) {
    // One user unit per document unit, drawn at the sheet's top left (the sheet is exactly the view box).
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"840\" height=\"1188\" "
           "viewBox=\"0 0 840 1188\">\n" +
           body + "\n</svg>\n";
}

// The fill kind an object was made with (its fill style item).
uint32_t FillKindOf(GraphicRecord* g, int32_t i) {
    uint32_t block = ObjIndexEntry(g, i)->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item))
        if (ItemCode(item) == kItemFillStyle) return ItemU16(item, 4);
    return 0;
}

void ExpectRect(const FloatRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01);
    EXPECT_NEAR(r.y, y, 0.01);
    EXPECT_NEAR(r.w, w, 0.01);
    EXPECT_NEAR(r.h, h, 0.01);
}

TEST(SvgImport, OwnFilesSetTheSheetFromTheRoot) {
    std::string own = "<svg width=\"42cm\" height=\"29.7cm\" viewBox=\"0 0 1680 1188\" format=\"A3\" border=\"80 80\" "
                      "page=\"7\" grid=\"10\" unit=\"mm\" plan=\"1 2 3 4\"><rect x=\"10\" y=\"20\" width=\"30\" "
                      "height=\"40\" fill=\"red\"/></svg>";
    Imported in(own);
    GraphicRecord* g = in.g.get();
    EXPECT_EQ(g->pageFormat, 1 | kPaperLandscape);
    ExpectRect(g->page, 0, 0, 1680, 1188);
    ExpectRect(g->draw, 80, 80, 1520, 1028);
    EXPECT_EQ(g->pageNumber, 7);
    EXPECT_EQ(g->grid, 10);
    EXPECT_EQ(g->unit, 1);
    ExpectRect(g->pfad, 1, 2, 3, 4);
    // Coordinates are document units, unscaled.
    ASSERT_EQ(in.Kinds(), std::vector<int>{kKindRect});
    ExpectRect(ItemRect(in.Objects()[0].item), 10, 20, 30, 40);
    EXPECT_TRUE(in.Objects()[0].status & kStatusSelected);

    // Into a page whose paper is set: paper, grid and unit stay.
    GraphicHandle set = NewTestPage(0, 0);
    float grid = set->grid;
    Imported again("<svg width=\"42cm\" height=\"29.7cm\" format=\"own\" grid=\"99\" page=\"3\"></svg>", set.get());
    EXPECT_EQ(set->pageFormat, 0);
    EXPECT_EQ(set->grid, grid);
    EXPECT_EQ(set->pageNumber, 3);
}

TEST(SvgImport, ForeignFilesAreScaledAndCentred) {
    Imported in("<svg width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"><rect x=\"10\" y=\"10\" width=\"20\" "
                "height=\"20\"/></svg>");
    GraphicRecord* g = in.g.get();
    ExpectRect(g->page, 0, 0, 840, 1188);
    ASSERT_EQ(in.Kinds(), std::vector<int>{kKindRect});
    ExpectRect(ItemRect(in.Objects()[0].item), 40, 40, 80, 80);
    // A size in percent of the viewer's window leaves the view box to give the size.
    Imported percent("<svg width=\"100%\" height=\"100%\" viewBox=\"0 0 480 360\"><rect width=\"10\" "
                     "height=\"10\"/></svg>");
    ASSERT_EQ(percent.Kinds(), std::vector<int>{kKindRect});
    EXPECT_NEAR(ItemRect(percent.Objects()[0].item).w, 10, 0.01);
    // Without any size: one user unit per unit, on an A4-sized area.
    Imported bare("<svg><line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"black\"/></svg>");
    ASSERT_EQ(bare.Kinds(), std::vector<int>{kKindLine});
    EXPECT_NEAR(ItemPointAt(bare.Objects()[0].item, 1).x - ItemPointAt(bare.Objects()[0].item, 0).x, 10, 1e-4);
}

TEST(SvgImport, ShapesBecomeObjects) {
    struct Case {
        std::string element;
        std::vector<int> kinds;
    } cases[] = {
        {"<rect width=\"10\" height=\"10\" rx=\"5\" ry=\"10\"/>", {kKindRRct}},
        {"<rect width=\"10\" height=\"10\" ry=\"10\"/>", {kKindRect}},
        {"<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"blue\"/>", {kKindPnt}},
        {"<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"blue\" stroke=\"red\"/>", {kKindOval}},
        {"<ellipse cx=\"5\" cy=\"5\" rx=\"4\"/>", {kKindOval}},
        {"<polygon points=\"0,0 10,0 10,10\"/>", {kKindPoly}},
        {"<path d=\"M0,0 C 1,1 2,1 3,0 Q 4,1 5,0\" fill=\"none\" stroke=\"black\"/>", {kKindPath, kKindPath}},
        {"<path d=\"M0,0 C 1,1 2,1 3,0 Q 4,1 5,0\"/>", {kKindPath}},
        {"<g display=\"none\"><rect width=\"1\" height=\"1\"/></g>", {}},
        {"<switch><a><rect width=\"1\" height=\"1\"/></a></switch>", {kKindRect}},
        // A switch draws its first child whose conditions hold, and nothing of the others.
        {"<switch><rect width=\"1\" height=\"1\" requiredExtensions=\"http://example.org/x\"/><ellipse rx=\"2\" "
         "ry=\"1\"/><rect width=\"1\" height=\"1\"/></switch><line x2=\"1\"/>",
         {kKindOval, kKindLine}},
        {"<switch><g systemLanguage=\"fr\"><rect width=\"1\" height=\"1\"/></g><g systemLanguage=\"de, en-US\">"
         "<line x2=\"1\"/><g><line x2=\"2\"/></g></g><g><rect width=\"1\" height=\"1\"/></g></switch>",
         {kKindLine, kKindLine}},
        {"<rect width=\"1\" height=\"1\" transform=\"rotate(30)\"/>", {kKindRect}},
    };
    for (const Case& c : cases) {
        Imported in(Foreign(c.element));
        EXPECT_EQ(in.Kinds(), c.kinds) << c.element;
    }
    // The closed polygon gets its first point again; an unfilled path of lines is one polygon.
    Imported polygon(Foreign("<polygon points=\"0,0 10,0 10,10\"/>"));
    EXPECT_EQ(ItemPointCount(polygon.Objects()[0].item), 4);
    Imported closed(Foreign("<path d=\"M 0 0 L 10 0 L 10 10 Z\" fill=\"none\" stroke=\"black\"/>"));
    ASSERT_EQ(closed.Kinds(), std::vector<int>{kKindPoly});
    EXPECT_EQ(ItemPointCount(closed.Objects()[0].item), 4);
    // Filled: mixed segments raised to one cubic path (4 points of the cubic, 3 more for the raised quadratic).
    Imported mixed(Foreign("<path d=\"M0,0 C 1,1 2,1 3,0 Q 4,1 5,0\"/>"));
    EXPECT_EQ(ItemPointCount(mixed.Objects()[0].item), 7);
}

// A filled path of several subpaths or mixed segments is one path object: every point after the first appends its
// segment, in cubic form (three points each) when a cubic segment is present, else in quadratic form (two each). A
// move appends a degenerate segment at the new point, a line or close one with its controls at the midpoint.
TEST(SvgImport, FilledMixedPathsAppendEverySegmentInOneForm) {
    struct Case {
        const char* d;
        uint16_t code;
        std::vector<FloatPoint> points;
    } cases[] = {
        {"M0,0 L 8,0 C 8,4 4,8 0,8 M 20,20 Q 24,20 24,24",
         0x1A9,
         {{0, 0},
          {4, 0},
          {4, 0},
          {8, 0},
          {8, 4},
          {4, 8},
          {0, 8},
          {20, 20},
          {20, 20},
          {20, 20},
          {22, 20},
          {24, 22},
          {24, 24}}},
        {"M0,0 L 8,0 Q 8,8 0,8 Z M 20,20 L 24,20",
         0xA9,
         {{0, 0}, {4, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 4}, {0, 0}, {20, 20}, {20, 20}, {22, 20}, {24, 20}}},
        // Three points, the fewest a quadratic path of mixed segments is made of: a stray move at the end.
        {"M0,0 L 4,0 M 8,8", 0xA9, {{0, 0}, {2, 0}, {4, 0}, {8, 8}, {8, 8}}},
        // Four points with a cubic segment, the fewest a cubic one is made of: data that begins with the curve
        // itself, without a move, starts at its first control point and has no earlier point for the curve.
        {"C 2,0 4,2 4,4 L 0,4", 0x1A9, {{2, 0}, {2, 4}, {2, 4}, {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        Imported in(Foreign(std::string("<path fill=\"black\" d=\"") + c.d + "\"/>"));
        ASSERT_EQ(in.Kinds(), std::vector<int>{kKindPath});
        const uint8_t* item = in.Objects()[0].item;
        EXPECT_EQ(ItemCode(item), c.code);
        ASSERT_EQ(ItemPointCount(item), int32_t(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(ItemPointAt(item, int32_t(i)).x, c.points[i].x, 1e-4) << "point " << i;
            EXPECT_NEAR(ItemPointAt(item, int32_t(i)).y, c.points[i].y, 1e-4) << "point " << i;
        }
    }
}

TEST(SvgImport, LongPathsStopAtTheBufferAndReportIt) {
    std::string d = "M0 0";
    for (int i = 0; i < 3000; ++i)
        d += " L" + std::to_string(i) + " " + std::to_string(i % 7);
    Imported in(Foreign("<path fill=\"none\" stroke=\"black\" d=\"" + d + "\"/><rect width=\"1\" height=\"1\"/>"));
    EXPECT_EQ(in.report.error, kSVGPathOverflow);
    std::vector<Made> made = in.Objects();
    ASSERT_EQ(made.size(), 2u); // the path, cut, and the element after it
    EXPECT_EQ(ItemPointCount(made[0].item), kSVGPathCapacity);
}

TEST(SvgImport, TextsFieldsAndLabelFields) {
    Imported run(Foreign("<text x=\"10\" y=\"20\" font-size=\"12\">Hello</text>"));
    ASSERT_EQ(run.Kinds(), std::vector<int>{kKindText});
    FloatRect r = ItemRect(run.Objects()[0].item);
    EXPECT_NEAR(r.x, 10, 0.01);
    EXPECT_NEAR(r.y, 11, 0.01);
    EXPECT_GT(r.w, 10);
    Imported end(Foreign("<text x=\"10\" y=\"20\" font-size=\"12\" text-anchor=\"end\">Hello</text>"));
    EXPECT_NEAR(ItemRect(end.Objects()[0].item).x, 10 - r.w, 0.01);

    Imported spans(Foreign("<text x=\"0\" y=\"20\">A<tspan>B</tspan><tspan>C</tspan></text>"));
    std::vector<Made> three = spans.Objects();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_LT(ItemRect(three[0].item).x, ItemRect(three[1].item).x);
    EXPECT_LT(ItemRect(three[1].item).x, ItemRect(three[2].item).x);

    Imported box(Foreign("<text x=\"0\" y=\"20\" width=\"100\" height=\"40\">one<tspan>two</tspan><tspan>three"
                         "</tspan></text>"));
    ASSERT_EQ(box.Kinds(), std::vector<int>{kKindText});
    const uint8_t* item = box.Objects()[0].item;
    TextItemHead head;
    ASSERT_TRUE(ItemLoad(item, head));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item) + sizeof head, size_t(head.length)), "one\rtwo\rthree");

    Imported field(Foreign("<text x=\"0\" y=\"20\" type=\"feld\" kind=\"Pro_3\">x</text>"));
    ASSERT_EQ(field.Kinds(), std::vector<int>{kKindFeld});
    ASSERT_TRUE(ItemLoad(field.Objects()[0].item, head));
    EXPECT_EQ(head.fieldCode, 19);
    EXPECT_TRUE(field.Objects()[0].status & kStatusLocked);

    Imported label(Foreign("<text x=\"0\" y=\"20\" type=\"sKen\">-K1</text><text type=\"sXyz\">?</text>"));
    EXPECT_EQ(label.Kinds(), (std::vector<int>{193, 0}));
    // Self-closing: nothing, and the element after it is read.
    Imported empty(Foreign("<text x=\"1\"/><rect width=\"1\" height=\"1\"/>"));
    EXPECT_EQ(empty.Kinds(), std::vector<int>{kKindRect});
    Imported foreign(Foreign("<foreignObject><html:b>x</html:b></foreignObject><rect width=\"1\" height=\"1\"/>"));
    EXPECT_EQ(foreign.Kinds(), std::vector<int>{kKindRect});
}

TEST(SvgImport, DefinitionsStyleSheetsAndReuse) {
    Imported sheet(Foreign("<style><![CDATA[rect { fill: red }]]></style><defs><style><![CDATA[rect { fill: red }]]>"
                           "</style><rect id=\"r1\" width=\"5\" height=\"5\"/></defs>"
                           "<rect width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\" fill=\"blue\"/>"
                           "<use xlink:href=\"#r1\" x=\"100\" y=\"50\"/><use xlink:href=\"#nothing\"/>"));
    std::vector<Made> made = sheet.Objects();
    // The rect inside defs is a definition: only the two rects and the reused one are drawn.
    ASSERT_EQ(made.size(), 3u);
    ExpectRect(ItemRect(made[2].item), 100, 50, 5, 5);

    Imported grad(Foreign("<defs><linearGradient id=\"LG_12_abc\"><stop offset=\"0\" stop-color=\"red\"/>"
                          "<stop offset=\"1\" stop-color=\"blue\"/></linearGradient><linearGradient id=\"LG_12_x\"/>"
                          "<pattern id=\"p\" width=\"4\" height=\"4\"><rect width=\"2\" height=\"2\" fill=\"blue\"/>"
                          "</pattern></defs><rect width=\"9\" height=\"9\" fill=\"url(#LG_12_zz)\"/>"
                          "<rect width=\"9\" height=\"9\" fill=\"url(#p)\"/>"));
    EXPECT_EQ(GraphicStyleCount(grad.g.get(), kStyleGradient), 1);
    EXPECT_EQ(GraphicStyleCount(grad.g.get(), kStylePattern), 1);

    // A gradient of many stops is a definition of the page: a second import into the same page appends its own,
    // and its objects refer to that one, not to the first import's.
    std::string stops;
    for (const char* c : {"red", "lime", "blue", "black"})
        stops += std::string("<stop offset=\"0.5\" stop-color=\"") + c + "\"/>";
    std::string file = Foreign("<defs><linearGradient id=\"g\">" + stops +
                               "</linearGradient></defs><rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>");
    Imported first(file);
    Imported second(file, first.g.get());
    EXPECT_EQ(GraphicStyleCount(first.g.get(), kStyleGradient), 2);
    std::vector<uint32_t> fills;
    for (int32_t i = 1; i <= ObjIndexCount(first.g.get()); ++i)
        fills.push_back(FillKindOf(first.g.get(), i));
    EXPECT_EQ(fills, (std::vector<uint32_t>{0x6101, 0x6102}));
}

// Gradients, patterns and markers are definitions wherever they stand, not only inside defs; a gradient that
// refers to another by xlink:href without stops of its own takes that one's stops, even when it is self-closing.
TEST(SvgImport, PaintServersOutsideDefsAndGradientReferences) {
    std::string stops;
    for (const char* c : {"red", "lime", "blue", "black"})
        stops += std::string("<stop offset=\"0.5\" stop-color=\"") + c + "\"/>";
    Imported in(Foreign("<g><radialGradient id=\"a\">" + stops +
                        "</radialGradient><radialGradient id=\"b\" xlink:href=\"#a\" r=\"40\"/>"
                        "<linearGradient id=\"c\" xlink:href=\"#a\"></linearGradient>"
                        "<marker id=\"m\"><rect width=\"3\" height=\"3\"/></marker></g>"
                        "<rect width=\"9\" height=\"9\" fill=\"url(#a)\"/><rect width=\"9\" height=\"9\" "
                        "fill=\"url(#b)\"/><rect width=\"9\" height=\"9\" fill=\"url(#c)\"/>"));
    EXPECT_EQ(GraphicStyleCount(in.g.get(), kStyleGradient), 3);
    std::vector<uint32_t> fills;
    for (int32_t i = 1; i <= ObjIndexCount(in.g.get()); ++i)
        fills.push_back(FillKindOf(in.g.get(), i));
    // The marker's content is not drawn where the marker is defined.
    EXPECT_EQ(fills, (std::vector<uint32_t>{0x7101, 0x7102, 0x6103}));
}

// A ">" in character data (a style sheet's child selector, in a CDATA section or not, a comment, a text) ends no
// tag: everything after it is read.
TEST(SvgImport, AGreaterThanSignInCharacterDataEndsNoTag) {
    std::string file = std::string(TestFixturesDir()) + "/svg-style-child-selector.svg";
    GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
    ASSERT_EQ(SVGImportURL(file, g.get()), kStatusOK);
    std::vector<int> kinds;
    for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i)
        kinds.push_back(ObjStatusKind(ObjIndexEntry(g.get(), i)->status));
    EXPECT_EQ(kinds, (std::vector<int>{kKindText, kKindRect, kKindPnt, kKindLine}));
    TextItemHead head;
    const uint8_t* text = kinds.empty() ? nullptr : ObjFindMainItem(g.get(), ObjIndexEntry(g.get(), 1)->offset);
    if (text && ItemLoad(text, head)) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text) + sizeof head, size_t(head.length)), "1 > 0");
    }

    // The same in a CDATA section that holds a "<" too, and a CDATA section's "]]>" in a text.
    for (const char* sheet : {"<![CDATA[ a > b { fill: red } ]]>", "<![CDATA[ a < b { fill: red } ]]>",
                              "<![CDATA[ x > y ]]><![CDATA[ rect { fill: red } ]]>"}) {
        Imported in(Foreign(std::string("<defs><style>") + sheet +
                            "</style></defs><rect width=\"1\" height=\"1\"/>"
                            "<circle cx=\"5\" cy=\"5\" r=\"4\" stroke=\"red\"/>"));
        EXPECT_EQ(in.Kinds(), (std::vector<int>{kKindRect, kKindOval})) << sheet;
    }
}

TEST(SvgImport, SymbolsAndDeskMarkersComeBack) {
    std::string defs = "<defs><g id=\"ext_1\" viewBox=\"0 0 40 20\" kind=\"Sch\"><line x1=\"0\" y1=\"0\" x2=\"40\" "
                       "y2=\"20\" stroke=\"black\"/></g></defs>";
    Imported in("<svg width=\"21cm\" height=\"29.7cm\" format=\"A4\" border=\"0 0\">" + defs +
                "<desk type=\"sBeg\" x=\"100\" y=\"50\" width=\"40\" height=\"20\"></desk>"
                "<use xlink:href=\"#ext_1\" x=\"100\" y=\"50\"/><desk type=\"sPnt\" x=\"10\" y=\"10\"></desk>"
                "<desk type=\"sEnd\"></desk><use xlink:href=\"#ext_1\" x=\"0\" y=\"0\"/></svg>");
    GraphicRecord* g = in.g.get();
    int32_t stream = SVGFindStream(g, ShortStringFrom("ext_1"));
    ASSERT_EQ(stream, 1);
    EXPECT_EQ(GraphicExtStreamId(g->extensions, stream), 0x53564701u);
    ExpectRect(GraphicExtStreamBounds(g->extensions, stream), 0, 0, 40, 20);
    EXPECT_EQ(in.Kinds(), (std::vector<int>{kKindBegSymbol, kKindSymb, kKindAns, kKindSymbolEnd, kKindPict}));
    std::vector<Made> made = in.Objects();
    ExpectRect(ItemRect(made[1].item), 100, 50, 40, 20);
    EXPECT_EQ(ItemU32(made[1].item, offsetof(SymbItem, extension)), 1u);
    ExpectRect(ItemRect(made[4].item), 0, 0, 40, 20);

    // Another file's ext_1 imported into the same page: its use places its own drawing, not the first file's.
    Imported other("<svg width=\"21cm\" height=\"29.7cm\" format=\"A4\"><defs><g id=\"ext_1\" viewBox=\"0 0 8 "
                   "6\"><rect width=\"8\" height=\"6\"/></g></defs><use xlink:href=\"#ext_1\"/></svg>",
                   g);
    std::vector<Made> all = in.Objects();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(ItemU32(all[5].item, offsetof(PictItem, extension)), 2u);
    ExpectRect(ItemRect(all[5].item), 0, 0, 8, 6);
}

TEST(SvgImport, MarkersAreDrawnAtTheVertices) {
    std::string marker = "<defs><marker id=\"m\" markerWidth=\"1\" markerHeight=\"1\" viewBox=\"0 0 1 1\" "
                         "orient=\"auto\"><rect width=\"1\" height=\"1\"/></marker></defs>";
    Imported mid(Foreign(marker + "<polyline points=\"0,0 10,0 20,0 30,0\" marker-mid=\"url(#m)\" fill=\"none\" "
                                  "stroke=\"black\"/>"));
    EXPECT_EQ(mid.Kinds(), (std::vector<int>{kKindPoly, kKindRect, kKindRect}));
    Imported path(Foreign(marker + "<path d=\"M 0 0 C 10 10 20 10 30 0 L 40 0\" marker-mid=\"url(#m)\" "
                                   "fill=\"none\" stroke=\"black\"/>"));
    std::vector<Made> made = path.Objects();
    ASSERT_EQ(made.size(), 3u); // the cubic, the line, one marker at (30, 0)
    ExpectRect(ItemRect(made[2].item), 30, 0, 1, 1);
    Imported hidden(Foreign(marker + "<polyline display=\"none\" points=\"0,0 10,0\" marker-end=\"url(#m)\"/>"));
    EXPECT_EQ(hidden.Kinds(), std::vector<int>{kKindRect});
    Imported undefined(Foreign(marker + "<line x2=\"5\" marker-start=\"url(#zz)\" stroke=\"black\"/>"));
    EXPECT_EQ(undefined.Kinds(), std::vector<int>{kKindLine});
}

TEST(SvgImport, NestingAndSelfReferencesAreBounded) {
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<g>";
    deep += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < 5000; ++i)
        deep += "</g>";
    Imported in(Foreign(deep));
    EXPECT_GT(in.report.skipped, 0);
    // A marker whose content uses itself, and a use of its own ancestor, end.
    Imported loop(Foreign("<defs><marker id=\"m\" markerWidth=\"1\" markerHeight=\"1\"><line x2=\"1\" "
                          "marker-end=\"url(#m)\" stroke=\"black\"/></marker><rect id=\"u\" width=\"1\" "
                          "height=\"1\"/></defs><line x2=\"5\" marker-end=\"url(#m)\" stroke=\"black\"/>"
                          "<g id=\"self\"><use xlink:href=\"#self\"/></g>"));
    EXPECT_GT(ObjIndexCount(loop.g.get()), 1);
    // A marker that draws itself at every vertex would multiply the work with each level: inside its own content
    // it is passed over, also through a second marker. 20 points have 18 inner vertices.
    std::string points;
    for (int i = 0; i < 20; ++i)
        points += std::to_string(i * 10) + "," + std::to_string(i % 2) + " ";
    auto list = [&](const char* id) {
        return "<polyline points=\"" + points + "\" marker-mid=\"url(#" + id + ")\" stroke=\"black\" fill=\"none\"/>";
    };
    Imported storm(Foreign("<defs><marker id=\"m\" markerWidth=\"1\" markerHeight=\"1\">" + list("m") +
                           "</marker></defs>" + list("m")));
    EXPECT_EQ(ObjIndexCount(storm.g.get()), 1 + 18);
    EXPECT_EQ(storm.report.skipped, 18 * 18);
    Imported pair(Foreign("<defs><marker id=\"a\" markerWidth=\"1\" markerHeight=\"1\">" + list("b") +
                          "</marker><marker id=\"b\" markerWidth=\"1\" markerHeight=\"1\">" + list("a") +
                          "</marker></defs>" + list("a")));
    EXPECT_EQ(ObjIndexCount(pair.g.get()), 1 + 18 + 18 * 18);
    EXPECT_EQ(pair.report.skipped, 18 * 18 * 18);
    // Distinct markers nested in one another still multiply: their levels and the elements read are bounded.
    std::string chain = "<defs>";
    for (int level = 0; level < 10; ++level)
        chain += "<marker id=\"c" + std::to_string(level) + "\" markerWidth=\"1\" markerHeight=\"1\">" +
                 list(("c" + std::to_string(level + 1)).c_str()) + "</marker>";
    Imported deepChain(Foreign(chain + "</defs>" + list("c0")));
    EXPECT_TRUE(deepChain.report.stopped || deepChain.report.skipped > 0);
    EXPECT_LE(deepChain.report.objects, kSVGMaxObjects + kSVGPathCapacity);
}

} // namespace

// The contact image of a placed PLC module as the program writes it: each contact field followed by its pins and
// its texts. A pin and a text take their number from the contact field they follow, counted from 0 up to the last
// one written (a contact's texts 4 to 7 keep their numbers, which show no text), and each contact field its slot.
TEST(SvgImport, ContactImageFieldsAreNumberedFromTheContactTheyFollow) {
    auto field = [](const char* type, int y, const char* text) {
        return std::string("<text x=\"150\" y=\"") + std::to_string(y) + "\" width=\"40\" height=\"14\" type=\"" +
               type + "\" font-size=\"14\">" + text + "</text>";
    };
    std::string body = "<desk type=\"sBeg\" x=\"100\" y=\"50\" width=\"40\" height=\"20\"></desk>"
                       "<use xlink:href=\"#ext_1\" x=\"100\" y=\"50\" kind=\"MMod_K\"/>";
    int y = 80;
    body += field("sQue", y += 16, "");
    for (const char* pin : {"1", "2", "3"})
        body += field("qPin", y += 16, pin);
    for (int n = 0; n < 7; ++n)
        body += field("qBez", y += 16, "");
    body += field("sQue", y += 16, "");
    body += field("qPin", y += 16, "9");
    for (int n = 0; n < 2; ++n)
        body += field("qBez", y += 16, "");
    body += "<desk type=\"sEnd\"></desk>";
    Imported in("<svg width=\"21cm\" height=\"29.7cm\" format=\"A4\" border=\"0 0\"><defs><g id=\"ext_1\" "
                "viewBox=\"0 0 40 20\" kind=\"MMod_K\"><rect width=\"40\" height=\"20\"/></g></defs>" +
                body + "</svg>");
    std::vector<std::pair<int, uint32_t>> seen;
    for (const Made& m : in.Objects())
        if (m.kind == 0xC6 || m.kind == 0xCE || m.kind == 0xCF)
            seen.push_back({m.kind, ItemU32(m.item, offsetof(FieldItemHead, argument))});
    const std::vector<std::pair<int, uint32_t>> expected = {
        {0xC6, 0},      {0xCE, 0}, {0xCE, 1}, {0xCE, 2}, {0xCF, 0}, {0xCF, 1},
        {0xCF, 2},      {0xCF, 3}, {0xCF, 4}, {0xCF, 5}, {0xCF, 6}, // the first contact's texts, 4 to 6 beyond the four
                                                                    // a slot holds
        {0xC6, 1 << 8}, {0xCE, 0}, {0xCF, 0}, {0xCF, 1},            // the second contact: slot 1, its own pin and texts
    };
    EXPECT_EQ(seen, expected);
}
