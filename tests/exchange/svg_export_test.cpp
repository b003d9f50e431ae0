// SVG export of pages: the document's frame and the program's own markup (root attributes, definition groups of the
// used drawings, symbol references and desk markers), escaping of every text, files of one page or a range, and
// whole pages checked by the tools users trust: xmllint accepts them and rsvg-convert draws them like the page's PDF.
#include "exchange/svg_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "dxf/dxf_export.h"
#include "exchange/svg_import.h"
#include "fileformats/page_loading.h"
#include "fileformats/pdf_export.h"
#include "fileformats/project_package.h"
#include "platform/image.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "support/graphic_handle.h"
#include "support/image_ssim.h"
#include "support/project_fixture.h"
#include "support/sample_project.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "svg_testutil.h"

namespace {

std::string Artifacts() {
    std::string folder = std::string(TestBinaryDir()) + "/artifacts";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// The lines of the document that start with the piece, in order.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& piece) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(piece, 0) == 0) lines.push_back(line);
    return lines;
}

// Renders the SVG and the PDF at the same size and compares them pixel by pixel and by their shade over blocks of
// 4 x 4 pixels; page < 0 when a tool is missing (the caller skips).
struct Comparison {
    SVGTestDifference pixels, blocks;
};
Comparison CompareRenderings(const std::string& svg, const std::string& pdf, const std::string& name, int width,
                             int height, const std::string& scratch) {
    std::string rsvg = SVGTestFindTool("rsvg-convert"), pdftocairo = SVGTestFindTool("pdftocairo");
    if (rsvg.empty() || pdftocairo.empty()) return {{-1, -1}, {-1, -1}};
    // Rendered and compared in the case's own folder, so that another run writing the same names cannot change what
    // is read; the files to look at go to artifacts/ afterwards.
    std::string base = scratch + "/" + name;
    EXPECT_TRUE(SVGTestRenderSVG(rsvg, svg, base + "_svg.png", width, height, scratch)) << svg;
    EXPECT_TRUE(SVGTestRenderPDF(pdftocairo, pdf, base + "_pdf", width, height, scratch)) << pdf;
    Comparison c{SVGTestPixelDifference(base + "_svg.png", base + "_pdf.png", 48, base + "_diff.png"),
                 SVGTestPixelDifference(base + "_svg.png", base + "_pdf.png", 40, base + "_diff_blocks.png", 4)};
    std::vector<std::string> kept{name + "_svg.png", name + "_pdf.png", name + "_diff.png", name + "_diff_blocks.png"};
    for (const std::string& file : {svg, pdf})
        if (std::filesystem::path(file).parent_path() == std::filesystem::path(scratch))
            kept.push_back(std::filesystem::path(file).filename().string());
    SVGTestKeepArtifacts(scratch, kept);
    return c;
}

void Report(const char* what, const Comparison& c) {
    std::printf("%s: %.3f%% of the page's pixels differ (%.2f%% of its inked pixels); by 4 x 4 blocks %.3f%% "
                "(%.2f%% of the inked blocks)\n",
                what, c.pixels.page * 100, c.pixels.inked * 100, c.blocks.page * 100, c.blocks.inked * 100);
}

// The share of inked blocks that may differ: fonts, hatch phases and hairline widths of the two renderers differ a
// little; a missing, misplaced or wrongly filled object differs by far more (an empty or shifted drawing: all).
constexpr double kInkedBlocksLimit = 0.2;
// The sample pages are compared at twice the size of the page above: their hatches and table rules are lines of a
// quarter to half a unit, which the PDF renderer widens to a whole pixel at smaller sizes and the SVG renderer does
// not. At this size what differs is type (other fonts for the same names) and the phases of dashes; a hatch drawn
// in other cells or a drawing placed elsewhere shows pixel by pixel (the shade of 4 x 4 blocks hides both).
constexpr double kSampleInkedPixelsLimit = 0.36;
constexpr double kSampleInkedBlocksLimit = 0.12;

class SVGPage : public ::testing::Test {
protected:
    OpenTestProject project;
    GraphicHandle page = NewTestPage(1, 0);
    GraphicRecord* g = page.get();
    TempFolder temp;
    uint32_t streams = 0;
    void SetUp() override { PenReset(); }

    std::string Export() {
        SVGWriter w;
        SVGPageToData(w, g);
        return w.out;
    }
    // A drawing stream of a frame and a diagonal as an extension of the page; its record number.
    int32_t AddStream(float w, float h, uint32_t kind = 0, FloatPoint origin = {0, 0}) {
        // a drawing of its own, not shared
        DataBuffer* s = StreamCreate(origin.x, origin.y, w, h, ++streams, 0, kind);
        StreamSetLineSize(s, 0.5f);
        StreamAddRect(s, origin.x, origin.y, w, h);
        StreamAddLine(s, origin, {origin.x + w, origin.y + h});
        StreamAddMark(s, kStmEnd);
        StreamSetLength(s);
        int32_t i = GraphicExtAddStream(g, s);
        ReleaseRef(s);
        return i;
    }
    void AddSymbol(float x, float y, int32_t ext, float rotation = 0, uint32_t kind = 0) {
        Pen.rotation = rotation;
        ObjNewSymbolBegin(g, {x, y, 40, 20}, 0, 0);
        SymbItem symb{};
        symb.head = {uint16_t(0x800 | kKindSymb), sizeof(SymbItem)};
        symb.frame = {x, y, 40, 20};
        symb.kind = kind;
        symb.extension = uint32_t(ext);
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {x, y});
        FieldItemHead field{0xCD, 0, {x, y + 25, 60, 10}, 0, 0};
        ObjNewField(g, field, ShortStringFrom("note"), FourCC("sBem"), 0);
        ObjNewAnsPoint(g, {x + 40, y + 10}, 0);
        ObjNewSymbolEnd(g);
        GraphicExtRetain(g->extensions, ext);
        Pen.rotation = 0;
    }
    // A symbol of the drawing whose frame and reference point are given apart.
    void PlaceSymbol(const FloatRect& frame, FloatPoint reference, int32_t ext, float rotation) {
        Pen.rotation = rotation;
        ObjNewSymbolBegin(g, frame, 0, 0);
        SymbItem symb{};
        symb.head = {uint16_t(0x800 | kKindSymb), sizeof(SymbItem)};
        symb.frame = frame;
        symb.extension = uint32_t(ext);
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), reference);
        ObjNewSymbolEnd(g);
        GraphicExtRetain(g->extensions, ext);
        Pen.rotation = 0;
    }
    void AddText(FloatRect frame, const std::string& text, uint32_t tag = FourCC("text")) {
        TextItemHead head{kKindText, 0, frame, 0, int16_t(text.size())};
        ObjNewText(g, head, text.data(), tag, 0);
    }
};

TEST_F(SVGPage, RootCarriesTheSheetFormatBorderPageGridAndPlan) {
    g->grid = 10;
    g->pfad = {40, 30, 100, 20};
    std::string svg = Export();
    FloatRect sheet = PageSheetRect(g);
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<svg ", 0), 0u) << svg.substr(0, 80);
    std::vector<std::string> root = LinesStarting(svg, "<svg ");
    ASSERT_EQ(root.size(), 1u);
    const std::string& r = root[0];
    for (const char* piece : {"xmlns=\"http://www.w3.org/2000/svg\" ", "xmlns:xlink=\"http://www.w3.org/1999/xlink\" ",
                              "version=\"1.2\" baseProfile=\"tiny\" ", "format=\"A4\" ", "page=\"1\" ", "unit=\"pt\" ",
                              "grid=\"10\" ", "plan=\"40 30 100 20\" "})
        EXPECT_NE(r.find(piece), std::string::npos) << piece << " in " << r;
    char size[64];
    std::snprintf(size, sizeof size, "width=\"%gcm\" ", double(sheet.w / 40));
    EXPECT_NE(r.find(size), std::string::npos) << r;
    EXPECT_NE(r.find("border=\""), std::string::npos);
    EXPECT_NE(svg.find("-->\n<defs>\n</defs>\n</svg>\n"), std::string::npos)
        << "a page without objects or drawings: defs on two lines, then the end";

    g->pageFormat = 7;
    EXPECT_NE(Export().find("format=\"own\" "), std::string::npos);
    g->pageFormat = 1 | 8; // landscape A3: the orientation bit is not written
    EXPECT_NE(Export().find("format=\"A3\" "), std::string::npos);
}

TEST_F(SVGPage, UsedDrawingsAreDefinedOnceAndSymbolsPlacedByReferenceWithTheirMarkers) {
    int32_t unused = AddStream(10, 10);
    int32_t drawing = AddStream(40, 20, 0x801);
    EXPECT_EQ(unused, 1);
    EXPECT_EQ(GraphicExtRelease(g->extensions, unused), 0) << "no object uses the first drawing";
    AddSymbol(100, 50, drawing, 0, 0x801);
    Pen.lineColor = 0x0000FF;
    AddSymbol(200, 50, drawing, 30, 0x801);
    Pen.lineColor = 0;
    std::string svg = Export();

    EXPECT_EQ(svg.find("id=\"ext_1\""), std::string::npos) << "a drawing no object uses gets no group";
    EXPECT_EQ(Count(svg, "<g id=\"ext_2\" "), 1u) << "the number keeps the gap of the unused record";
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"none\" stroke=\"currentColor\" "),
              std::string::npos)
        << "the drawing's own shapes inside its group, its black taking the colour of the placing object";

    // Each symbol: its head, the reference, its shown label field, the connection point, its end, in index order.
    std::vector<std::string> marks;
    std::stringstream in(svg);
    for (std::string line; std::getline(in, line);) {
        for (const char* start :
             {"<desk type=\"sBeg\"", "<use ", "<text ", "<desk type=\"sPnt\"", "<desk type=\"sEnd\""})
            if (line.rfind(start, 0) == 0) marks.push_back(start);
    }
    std::vector<std::string> one = {"<desk type=\"sBeg\"", "<use ", "<text ", "<desk type=\"sPnt\"",
                                    "<desk type=\"sEnd\""};
    std::vector<std::string> both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(marks, both);

    std::vector<std::string> uses = LinesStarting(svg, "<use ");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].find("<use xlink:href=\"#ext_2\" x=\"100\" y=\"50\" kind=\""), 0u) << uses[0];
    EXPECT_EQ(uses[1].find("<use xlink:href=\"#ext_2\" transform=\"translate(200 50) rotate(30)\" x=\"0\" y=\"0\" "),
              0u)
        << "a turned symbol is placed by its transform: " << uses[1];
    EXPECT_EQ(uses[0].find("color="), std::string::npos) << "a black symbol";
    EXPECT_NE(uses[1].find("color=\"#0000ff\" "), std::string::npos) << uses[1];
    EXPECT_NE(svg.find("<desk type=\"sPnt\" x=\"140\" y=\"60\" ></desk>\n"), std::string::npos);
    EXPECT_NE(svg.find("type=\"sBem\""), std::string::npos) << "the label field carries its tag";

    EXPECT_EQ(Export(), svg) << "a second export gives the same file: the page is not changed by writing it";
}

// The page draws a placed drawing into its item's frame: the drawing's bounds scaled onto the frame and turned about
// the frame's corner. The use puts the drawing there (by the reference point where that is the same place), and the
// import brings back the frame, the rotation and the point the drawing's origin lands on.
TEST_F(SVGPage, DrawingsArePlacedWhereThePageDrawsThemAndComeBackThere) {
    struct Case {
        FloatPoint origin; // the drawing's bounds begin here
        FloatRect frame;
        FloatPoint reference;
        float rotation;
        const char* use; // what follows the reference in the use
        const char* why;
    } cases[] = {
        {{0, 0}, {100, 50, 40, 20}, {100, 50}, 0, "x=\"100\" y=\"50\" ", "the drawing's origin at the reference"},
        {{0, 0}, {100, 150, 40, 20}, {110, 155}, 0, "x=\"100\" y=\"150\" ", "a reference off the origin"},
        {{-10, -5}, {100, 250, 40, 20}, {110, 255}, 0, "x=\"110\" y=\"255\" ", "bounds that do not begin at 0"},
        {{-10, -5},
         {100, 350, 40, 20},
         {95, 360},
         90,
         "transform=\"translate(95 360) rotate(90)\" x=\"0\" y=\"0\" ",
         "turned about the frame's corner"},
        {{-10, -5},
         {100, 450, 40, 20},
         {0, 0},
         90,
         "transform=\"translate(95 460) rotate(90)\" x=\"0\" y=\"0\" ",
         "turned, with a reference elsewhere"},
        {{0, 0},
         {100, 550, 80, 40},
         {100, 550},
         0,
         "transform=\"translate(100 550) scale(2 2)\" x=\"0\" y=\"0\" ",
         "bounds scaled onto a larger frame"},
    };
    for (const Case& c : cases)
        PlaceSymbol(c.frame, c.reference, AddStream(40, 20, 0x801, c.origin), c.rotation);
    int32_t drawing = AddStream(40, 20, 0, {-10, -5});
    ObjNewStreamPict(g, {300, 50, 40, 20}, uint32_t(drawing), 0);
    GraphicExtRetain(g->extensions, drawing);

    std::string svg = Export();
    std::vector<std::string> uses = LinesStarting(svg, "<use ");
    ASSERT_EQ(uses.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string start = "<use xlink:href=\"#ext_" + std::to_string(i + 1) + "\" " + cases[i].use;
        EXPECT_EQ(uses[i].rfind(start, 0), 0u) << cases[i].why << ": " << uses[i];
    }
    EXPECT_EQ(uses.back().rfind("<use xlink:href=\"#ext_7\" x=\"310\" y=\"55\" width=\"40\" height=\"20\" ", 0), 0u)
        << "a picture of a drawing too: " << uses.back();

    // Read back: each drawing in the frame it was drawn in, turned as it was.
    GraphicHandle back{GraphicCreatePage(0, uint16_t(0xFFFF))};
    ASSERT_EQ(SVGImportData(back.get(), reinterpret_cast<const uint8_t*>(svg.data()), int32_t(svg.size())), kStatusOK);
    std::vector<FloatRect> frames;
    std::vector<float> turns;
    std::vector<FloatPoint> references;
    for (int32_t i = 1; i <= ObjIndexCount(back.get()); ++i) {
        ObjectEntry* e = ObjIndexEntry(back.get(), i);
        uint8_t kind = ObjStatusKind(e->status);
        if (kind != kKindSymb && kind != kKindPict) continue;
        float turn = 0;
        FloatPoint reference{0, 0};
        for (uint8_t* p = ObjItemFirst(back.get(), e->offset); p; p = ObjItemNext(back.get(), e->offset, p)) {
            if (ItemCode(p) == kItemRotate) turn = ItemF32(p, 4);
            if (ItemCode(p) == kItemSymRefPt) reference = ItemPointAt(p, 0);
        }
        frames.push_back(ItemRect(ObjFindMainItem(back.get(), e->offset)));
        turns.push_back(turn);
        references.push_back(reference);
    }
    ASSERT_EQ(frames.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_NEAR(frames[i].x, c.frame.x, 1e-3) << c.why;
        EXPECT_NEAR(frames[i].y, c.frame.y, 1e-3) << c.why;
        EXPECT_NEAR(frames[i].w, c.frame.w, 1e-3) << c.why;
        EXPECT_NEAR(frames[i].h, c.frame.h, 1e-3) << c.why;
        EXPECT_NEAR(turns[i], c.rotation, 1e-3) << c.why;
    }
    EXPECT_NEAR(references[0].x, 100, 1e-3) << "a reference point at the drawing's origin comes back";
    EXPECT_NEAR(references[0].y, 50, 1e-3);
    EXPECT_NEAR(references[3].x, 95, 1e-3);
    EXPECT_NEAR(references[3].y, 360, 1e-3);
    EXPECT_NEAR(frames.back().x, 300, 1e-3) << "the picture";
    EXPECT_NEAR(frames.back().y, 50, 1e-3);
}

TEST_F(SVGPage, DeletedObjectsAreLeftOutHiddenLayersAndMemosAreNot) {
    ObjNewLine(g, 10, 10, 50, 10, 0);
    ObjNewLine(g, 10, 20, 50, 20, 0);
    ObjNewRect(g, 60, 60, 10, 10, 0);
    ObjectEntry* second = ObjIndexEntry(g, 2);
    ASSERT_NE(second, nullptr);
    ObjDelete(g, second);
    ObjectEntry* third = ObjIndexEntry(g, 3);
    ASSERT_NE(third, nullptr);
    third->status |= uint32_t(3) << kStatusLayerShift; // on a layer that may be hidden
    TextItemHead memo{kKindMemo, 0, {10, 100, 50, 20}, 0, 4};
    ObjNewMemo(g, memo, "memo", 0);
    std::string svg = Export();
    EXPECT_EQ(Count(svg, "<line "), 1u);
    EXPECT_EQ(Count(svg, "<rect "), 1u);
    EXPECT_EQ(svg.find("memo"), std::string::npos);
}

// A page list's rows are written as texts; the smallest edition, which keeps no tables, writes the table's frame and
// titles alone.
TEST_F(SVGPage, TheSmallestEditionWritesATableWithoutRows) {
    uint32_t pages[3];
    for (int16_t n : {1, 2, 3}) {
        PageRecord r{};
        r.state = kPageUsed;
        r.number = n;
        pages[n - 1] = PgeAdd(r);
    }
    PgeMapRebuild();
    pro.pages = 999;
    g->owner = int32_t(pages[0]);
    ListItemHead h{};
    h.frame = {20, 20, 150, 40 + 3 * 16};
    h.kind = kListPge | kListFrame;
    h.first = 1;
    h.rows = 3;
    h.header = 40;
    h.height = 16;
    h.columns = 1;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    uint32_t rows[] = {1, 2, 3};
    ObjNewList(g, head, rows, 0);
    ColumnItemHead col{};
    col.width = 150;
    col.column = 0x100;
    col.cellSize = col.titleSize = 12;
    col.titleLength = 4;
    uint8_t ch[48 + 4];
    std::memcpy(ch, &col, 48);
    std::memcpy(ch + 48, "Page", 4);
    ObjAddColumn(g, ch, nullptr);
    const std::string fullest = Export();
    EditionSet(Edition::Fennik);
    const std::string smallest = Export();
    EditionSet(Edition::Zarvo);
    g->owner = 0;
    EXPECT_EQ(Count(fullest, ">2</text>"), 1u) << fullest;
    EXPECT_EQ(Count(smallest, ">2</text>"), 0u) << smallest;
    EXPECT_EQ(Count(smallest, "<line "), Count(fullest, "<line ")) << "the grid is written all the same";
}

TEST_F(SVGPage, EveryTextIsEscapedIntoWellFormedXML) {
    const std::string hostile = "a<b & \"c\" 'd' > e\x01\x07\x1B"
                                "f ]]> <!-- x";
    Pen.textSize = 10;
    Pen.lineSpacing = 256;
    AddText({20, 20, 200, 12}, hostile);
    AddText({20, 60, 30, 60}, "wrapped <&> over \"several\" lines & more");
    TextItemHead link{kKindText, 0, {20, 140, 200, 12}, 0, int16_t(hostile.size())};
    Pen.lineKind = 0;
    ObjNewText(g, link, hostile.data(), FourCC("text"), 0);
    ObjIndexEntry(g, ObjIndexCount(g))->status |= kFlagLink;
    FieldItemHead field{0xCD, 0, {20, 180, 200, 12}, 0, 0};
    ObjNewField(g, field, ShortStringFrom("x<y&z\"\x02"), FourCC("sBem"), 0);
    std::string svg = Export();

    EXPECT_NE(svg.find("a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt; ef ]]&gt; &lt;!-- x"), std::string::npos) << svg;
    EXPECT_NE(svg.find("xlink:href=\"a&lt;b &amp; &quot;c&quot;"), std::string::npos) << "the link's address too";
    EXPECT_NE(svg.find("x&lt;y&amp;z&quot;<"), std::string::npos) << "a label field";
    for (char c = 1; c < 0x20; ++c)
        if (c != '\n') {
            EXPECT_EQ(svg.find(c), std::string::npos) << "control character " << int(c);
        }

    std::string file = temp / "escaped.svg";
    ASSERT_EQ(SVGExportPageToFile(file, g), kStatusOK);
    std::string xmllint = SVGTestFindTool("xmllint");
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(SVGTestLint(xmllint, file, temp.Path()), "");
}

TEST_F(SVGPage, LinksFieldsAndBoxTextsCarryTheirOwnAttributes) {
    Pen.textSize = 10;
    Pen.lineSpacing = 256;
    AddText({20, 20, 200, 12}, "www.example.org");
    ObjIndexEntry(g, ObjIndexCount(g))->status |= kFlagLink;
    AddText({20, 40, 200, 12}, "http://example.org/a");
    ObjIndexEntry(g, ObjIndexCount(g))->status |= kFlagLink;
    AddText({20, 100, 40, 36}, "one two three four five six seven eight nine ten");
    std::string svg = Export();
    EXPECT_NE(svg.find("<a xlink:href=\"http://www.example.org\" >\n<text "), std::string::npos) << svg;
    EXPECT_NE(svg.find("<a xlink:href=\"http://example.org/a\" >\n"), std::string::npos);
    // A box of three lines' height with a longer text: every line is written, as the page draws them all.
    size_t box = svg.find(">one ");
    ASSERT_NE(box, std::string::npos) << svg;
    size_t end = svg.find("</text>", box);
    std::string element = svg.substr(box, end - box);
    EXPECT_GE(Count(element, "<tspan "), 3u) << element;
    EXPECT_NE(element.find("ten</tspan>"), std::string::npos) << "the last word is kept: " << element;
}

TEST(SVGMarkup, FieldCodesHaveTheirExchangeNames) {
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x11, "Pro_1"}, {0x19, "Pro_1"},   {0x20, "Pge_num"}, {0x26, "Pge_tit_2"},
        {0x23, "Pge_0"}, {0x2F, "Pge_fmt"}, {0x30, "Pge_cnt"}, {0x3A, "Pge_link"},
        {0x3B, "Pge_0"}, {0x89, "Mod_tx1"}, {0x80, "Mod_all"}, {0x40, ""},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortStringToStd(SVGFieldName(c.code)), c.name) << c.code;
    EXPECT_EQ(ShortStringToStd(SVGFieldName(0x2C)).rfind("Pge_cre_", 0), 0u) << "a date field names its pattern";
    for (auto [format, name] : {std::pair{0, "A4"}, {1, "A3"}, {4, "A0"}, {5, "own"}, {7, "own"}, {1 | 8 | 16, "A3"}})
        EXPECT_EQ(SVGFormatName(format), name) << format;
}

// A page with one object of every kind, written to the build folder: xmllint accepts it and rsvg-convert draws it
// like the page's own PDF.
TEST_F(SVGPage, EveryKindOfObjectIsWellFormedAndDrawnLikeThePDF) {
    int32_t ext = AddStream(40, 20, 0x801);
    ObjNewPoint(g, {120, 80}, 0);
    Pen.lineWidth = 1;
    ObjNewLine(g, 130, 80, 190, 80, 0);
    Pen.beginArrow = 0x4033;
    Pen.endArrow = 0x0533;
    ObjNewLine(g, 130, 100, 290, 100, 0x400);
    Pen.beginArrow = 0;
    Pen.endArrow = 0x0044;
    ObjNewLine(g, 130, 120, 290, 120, 0x400);
    Pen.endArrow = 0;
    float curve[6] = {120, 160, 160, 200, 200, 160};
    ObjNewCurve(g, curve, 0);
    Pen.lineKind = 2;
    ObjNewRect(g, 220, 160, 40, 30, 0);
    Pen.lineKind = 0;
    Pen.lineColor = 0x00C03030;
    ObjNewRRect(g, {270, 160, 40, 30}, 6, 0);
    Pen.lineColor = 0;
    ObjNewOval(g, {120, 220, 40, 40}, 0);
    ObjNewOval(g, {170, 220, 60, 30}, 0);
    ObjNewArc(g, {240, 220, 40, 40}, 30, 120, 0);
    Pen.endArrow = 0x0033;
    ObjNewArc(g, {290, 220, 60, 30}, 30, 120, 0x400);
    Pen.endArrow = 0;
    FloatPoint poly[4] = {{120, 280}, {160, 280}, {160, 320}, {130, 330}};
    ObjNewPoly(g, poly, 4, 0x4A8, 0);
    FloatPoint free[4] = {{170, 280}, {200, 300}, {180, 320}, {210, 330}};
    ObjNewPoly(g, free, 4, 0xAA, 0);
    FloatPoint path[7] = {{220, 300}, {230, 270}, {240, 310}, {250, 300}, {260, 270}, {270, 310}, {280, 300}};
    ObjNewPath(g, path, 7, 0x1A9, 0);
    ObjNewForm(g, {290, 280, 40, 40}, 5, 128, 0);
    const uint16_t fills[] = {1, 3, 8, 12, 0x1005, 0x1001, 0x2010, 0x2855};
    float x = 120;
    for (uint16_t fill : fills) {
        Pen.fillKind = fill;
        Pen.fillWide = 8;
        Pen.fillColor = 0x2080C0;
        ObjNewRect(g, x, 350, 30, 20, 0);
        ObjNewOval(g, {x, 380, 30, 20}, 0);
        x += 40;
    }
    Pen.fillKind = 0;
    Pen.textSize = 10;
    Pen.lineSpacing = 256;
    AddText({120, 420, 80, 40}, "A text that is wrapped over several lines \xE2\x82\xAC \xCE\xA9");
    Pen.justification = 1;
    AddText({220, 420, 100, 12}, "Centred");
    Pen.justification = 0;
    Pen.rotation = 30;
    AddText({340, 420, 80, 12}, "Turned");
    Pen.rotation = 0;
    TextItemHead field{kKindFeld, 0, {120, 470, 80, 12}, 0x20, 0};
    ObjNewText(g, field, "", FourCC("feld"), 0);
    PictItem pict{uint16_t(0x800 | kKindPict), sizeof(PictItem), {350, 80, 40, 20}, kExtStream, 0, uint32_t(ext)};
    ObjNewPict(g, pict, 0);
    GraphicExtRetain(g->extensions, ext);
    AddSymbol(350, 140, ext, 0, 0x801);
    AddSymbol(420, 140, ext, 90, 0x801);

    std::string svg = temp / "svg_every_kind.svg";
    ASSERT_EQ(SVGExportPageToFile(svg, g), kStatusOK);
    std::string xmllint = SVGTestFindTool("xmllint");
    if (!xmllint.empty()) {
        EXPECT_EQ(SVGTestLint(xmllint, svg, temp.Path()), "");
    }

    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i)); // the page draws only what its bounds show
    std::string pdf = temp / "svg_every_kind.pdf";
    ASSERT_TRUE(SVGTestWritePagePDF(g, pdf));
    FloatRect sheet = PageSheetRect(g);
    int width = 1200, height = int(std::lround(1200.0 * sheet.h / sheet.w));
    Comparison d = CompareRenderings(svg, pdf, "svg_every_kind", width, height, temp.Path());
    if (d.pixels.page < 0) GTEST_SKIP() << "rsvg-convert or pdftocairo is not installed";
    Report("every kind of object", d);
    EXPECT_LT(d.blocks.inked, kInkedBlocksLimit) << "see artifacts/svg_every_kind_diff_blocks.png";
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
}

// Exports of the sample project from a copy of its package.
class SVGSampleExport : public SampleProjectTest {};

TEST_F(SVGSampleExport, OnePageToAFileARangeToANewFolder) {
    int32_t files = 0;
    std::string one = temp / "one.svg";
    ASSERT_EQ(SVGExportPages(one, 2, 2, &files), kStatusOK);
    EXPECT_EQ(files, 1);
    EXPECT_NE(ReadFile(one).find("page=\"2\" "), std::string::npos);

    std::string folder = temp / "Pages";
    int steps = 0;
    static int* counter = nullptr;
    counter = &steps;
    ASSERT_EQ(SVGExportPages(folder, 1, 9, &files, [] { ++*counter; }), kStatusOK);
    EXPECT_EQ(files, 2);
    EXPECT_EQ(steps, 2) << "the progress moves once per page";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1.svg", "2.svg"})) << "named by page number, nothing left behind";

    std::string existing = temp / "Existing";
    std::filesystem::create_directories(existing);
    EXPECT_EQ(SVGExportPages(existing, 1, 2, &files), kStatusFolderNotMade);
    EXPECT_TRUE(std::filesystem::is_empty(existing)) << "nothing is mixed into a folder that exists";
    EXPECT_EQ(SVGExportPages(temp / "missing/x.svg", 1, 1, &files), kStatusCannotCreate);
    EXPECT_EQ(SVGExportPages(temp / "none.svg", 50, 60, &files), kStatusOK);
    EXPECT_FALSE(std::filesystem::exists(temp / "none.svg")) << "a range without a page in use writes nothing";
}

// Every page of the sample project: accepted by xmllint and drawn by rsvg-convert like the page's PDF.
TEST_F(SVGSampleExport, EveryPageIsWellFormedAndDrawnLikeItsPDF) {
    std::string xmllint = SVGTestFindTool("xmllint");
    PgeMapRebuild();
    int pages = 0;
    for (int32_t n = 1; n < kPageMapSlots; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        ++pages;
        std::string name = "svg_sample_page_" + std::to_string(n);
        std::string svg = temp / (name + ".svg"), pdf = temp / (name + ".pdf");
        ASSERT_EQ(SVGExportPages(svg, n, n), kStatusOK);
        if (!xmllint.empty()) {
            EXPECT_EQ(SVGTestLint(xmllint, svg, temp.Path()), "") << name;
        }
        // The PDF export's drawing of the page on a sheet of its own size (the export of a range fits every page
        // into the first one's paper).
        ASSERT_EQ(DocLoadPage(index), kStatusOK);
        FloatRect sheet = PageSheetRect(PgeGetView(index));
        ASSERT_TRUE(SVGTestWritePagePDF(PgeGetView(index), pdf));
        PgeDisposeViewIfIdle(index);
        int width = 2800, height = int(std::lround(2800.0 * sheet.h / sheet.w));
        Comparison d = CompareRenderings(svg, pdf, name, width, height, temp.Path());
        if (d.pixels.page < 0) GTEST_SKIP() << "rsvg-convert or pdftocairo is not installed";
        Report(("sample project page " + std::to_string(n)).c_str(), d);
        EXPECT_LT(d.pixels.inked, kSampleInkedPixelsLimit) << "see artifacts/" << name << "_diff.png";
        EXPECT_LT(d.blocks.inked, kSampleInkedBlocksLimit) << "see artifacts/" << name << "_diff_blocks.png";
    }
    EXPECT_GE(pages, 2);
}

// The bytes the export writes for each page of the sample project stay those it wrote before numbers were formatted
// by to_chars and the font family escaped once per font: each page's length and FNV-1a digest, taken from that
// writer's output.
TEST_F(SVGSampleExport, PagesAreWrittenByteForByteAsBefore) {
    struct Expected {
        int32_t page;
        size_t length;
        uint64_t digest;
    };
    const Expected expected[] = {
        {1, 6900, 0xe3028398f49d13cdull},
        {2, 6900, 0xc410598a671a6a66ull},
    };
    auto digest = [](const std::string& bytes) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : bytes)
            h = (h ^ c) * 1099511628211ull;
        return h;
    };
    PgeMapRebuild();
    std::vector<Expected> got;
    for (int32_t n = 1; n < kPageMapSlots; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        ASSERT_EQ(DocLoadPage(index), kStatusOK);
        SVGWriter w;
        SVGPageToData(w, PgeGetView(index));
        got.push_back({n, w.out.size(), digest(w.out)});
    }
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].page, expected[i].page);
        EXPECT_EQ(got[i].length, expected[i].length) << "page " << got[i].page;
        EXPECT_EQ(got[i].digest, expected[i].digest) << "page " << got[i].page;
    }
}

// Each page of the sample project written as SVG and read back by the program's own import into a new page: the
// sheet comes back, and every object the markup carries as itself comes back as that kind in the same place (lines,
// rectangles, rounded rectangles, ovals with their rotation, points, pictures, placed symbols with their head, kind,
// drawing and connection points, texts with their content and box).
TEST_F(SVGSampleExport, PagesComeBackThroughTheImportWithTheirObjectsInPlace) {
    struct Shape {
        uint8_t kind = 0;
        std::vector<float> numbers; // the main item's geometry
        float rotation = 0;
        uint32_t symKind = 0;
        FloatRect drawing{};
        std::string text;
    };
    // The objects of the page that the markup writes as themselves; lines with arrowheads are shortened by their
    // heads and are left out, as are label fields (written only when shown) and fields (their shown text).
    auto shapes = [](GraphicRecord* r) {
        std::vector<Shape> out;
        for (int32_t i = 1; i <= ObjIndexCount(r); ++i) {
            ObjectEntry* e = ObjIndexEntry(r, i);
            if (!e || (e->status & kStatusDeleted)) continue;
            Shape s;
            s.kind = ObjStatusKind(e->status);
            int32_t count = 0;
            switch (s.kind) {
            case kKindPnt:
                count = 2;
                break;
            case kKindLine:
            case kKindRect:
            case kKindOval:
            case kKindPict:
            case kKindSymb:
            case kKindBegSymbol:
                count = 4;
                break;
            case kKindRRct:
                count = 5;
                break;
            case kKindText:
            case kKindAns:
                break;
            default:
                continue;
            }
            bool arrows = false;
            const uint8_t* main = ObjFindMainItem(r, e->offset);
            for (uint8_t* p = ObjItemFirst(r, e->offset); p; p = ObjItemNext(r, e->offset, p)) {
                if (ItemCode(p) == kItemLineArrow && (ItemU16(p, 4) || ItemU16(p, 6))) arrows = true;
                if (ItemCode(p) == kItemRotate) s.rotation = ItemF32(p, 4);
                if (ItemCode(p) == kItemAnsPnt && s.kind == kKindAns) {
                    FloatPoint at = ItemPointAt(p, 0);
                    s.numbers = {at.x, at.y};
                }
            }
            if (s.kind == kKindLine && arrows) continue;
            if (s.kind == kKindAns && s.numbers.empty()) continue; // a label field without its point
            if (!main && s.kind != kKindAns) continue;
            for (int32_t k = 0; k < count; ++k)
                s.numbers.push_back(ItemF32(main, 4 + 4 * size_t(k)));
            if (s.kind == kKindText) {
                FloatRect f = ItemRect(main);
                s.numbers = {f.x, f.y, f.w, f.h};
                s.text.assign(reinterpret_cast<const char*>(ItemTextBytes(main)), size_t(ItemTextLength(main)));
                if (s.text.empty()) continue;
            }
            if (s.kind == kKindPict) {
                // A picture's data is not written: a picture comes back as one of an empty drawing at its place.
                int32_t ext = int32_t(ItemU32(main, offsetof(PictItem, extension)));
                ExtensionHead* head = GraphicExtRecord(r->extensions, ext);
                FloatRect bounds = GraphicExtStreamBounds(r->extensions, ext);
                if (!head || head->type != kExtStream || bounds.w == 0 || bounds.h == 0) s.numbers.resize(2);
            }
            if (s.kind == kKindSymb) {
                s.symKind = ItemU32(main, offsetof(SymbItem, kind));
                s.drawing =
                    GraphicExtStreamBounds(r->extensions, int32_t(ItemU32(main, offsetof(SymbItem, extension))));
            }
            out.push_back(s);
        }
        return out;
    };
    // The same kind, geometry within a thousandth of a unit (a text's start within 2 units: its tracking is not in
    // the markup, and the reader places the line by the font's own spacing), the same rotation, content and drawing.
    auto same = [](const Shape& a, const Shape& b) {
        if (a.kind != b.kind || a.numbers.size() != b.numbers.size() || a.text != b.text) return false;
        for (size_t k = 0; k < a.numbers.size(); ++k) {
            double tolerance = a.kind == kKindText && k == 0 ? 2 : 1e-3;
            if (!(std::fabs(a.numbers[k] - b.numbers[k]) <= tolerance)) return false;
        }
        if (std::fabs(std::remainder(a.rotation - b.rotation, 360.0f)) > 1e-3f) return false;
        if (a.symKind != b.symKind) return false;
        return std::fabs(a.drawing.x - b.drawing.x) < 1e-3 && std::fabs(a.drawing.y - b.drawing.y) < 1e-3 &&
               std::fabs(a.drawing.w - b.drawing.w) < 1e-3 && std::fabs(a.drawing.h - b.drawing.h) < 1e-3;
    };

    PgeMapRebuild();
    int pages = 0;
    for (int32_t n = 1; n < kPageMapSlots; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        ++pages;
        ASSERT_EQ(DocLoadPage(index), kStatusOK);
        GraphicRecord* g = PgeGetView(index);
        ASSERT_NE(g, nullptr);
        SVGWriter w;
        SVGPageToData(w, g);
        GraphicHandle back{GraphicCreatePage(0, uint16_t(0xFFFF))};
        SVGImportReport report;
        ASSERT_EQ(
            SVGImportData(back.get(), reinterpret_cast<const uint8_t*>(w.out.data()), int32_t(w.out.size()), &report),
            kStatusOK);
        EXPECT_EQ(report.error, 0u) << "page " << n;
        EXPECT_EQ(report.skipped, 0) << "page " << n;

        GraphicRecord* r = back.get();
        FloatRect sheet = PageSheetRect(g), again = PageSheetRect(r);
        EXPECT_EQ(std::vector<float>({again.x, again.y, again.w, again.h}),
                  std::vector<float>({sheet.x, sheet.y, sheet.w, sheet.h}))
            << "page " << n;
        EXPECT_EQ(r->pageFormat, g->pageFormat) << "page " << n;
        EXPECT_EQ(r->pageNumber, g->pageNumber);
        EXPECT_EQ(r->grid, g->grid);
        EXPECT_EQ(std::vector<float>({r->pfad.x, r->pfad.y, r->pfad.w, r->pfad.h}),
                  std::vector<float>({g->pfad.x, g->pfad.y, g->pfad.w, g->pfad.h}))
            << "the column area";

        std::vector<Shape> written = shapes(g), read = shapes(r);
        std::vector<bool> used(read.size(), false);
        std::set<uint8_t> kinds;
        std::string missing;
        for (const Shape& s : written) {
            kinds.insert(s.kind);
            bool found = false;
            for (size_t k = 0; k < read.size() && !found; ++k)
                if (!used[k] && same(s, read[k])) used[k] = found = true;
            if (!found) missing += " " + std::to_string(s.kind) + (s.text.empty() ? "" : " '" + s.text + "'");
        }
        EXPECT_GE(kinds.size(), 9u) << "page " << n << ": the page holds objects of most kinds";
        EXPECT_EQ(missing, "") << "page " << n << ": objects of these kinds did not come back in place";
        // What the markup leaves out: memos and logos, and the symbol's label fields that are not shown.
        int32_t symbols = 0, symbolsBack = 0;
        for (const Shape& s : written)
            symbols += s.kind == kKindSymb;
        for (const Shape& s : read)
            symbolsBack += s.kind == kKindSymb;
        EXPECT_EQ(symbolsBack, symbols) << "no symbol is made twice";
        PgeDisposeViewIfIdle(index);
    }
    EXPECT_GE(pages, 2);
}

} // namespace

namespace {

// A page written as SVG and read back by the program's own import into a new page.
GraphicHandle RoundTrip(GraphicRecord* g) {
    SVGWriter w;
    SVGPageToData(w, g);
    GraphicHandle back{GraphicCreatePage(0, uint16_t(0xFFFF))};
    EXPECT_EQ(SVGImportData(back.get(), reinterpret_cast<const uint8_t*>(w.out.data()), int32_t(w.out.size())),
              kStatusOK);
    return back;
}

// Both pages drawn by the renderer at the scale: their structural similarity and the share of the pixels inked in
// either drawing whose lightness differs clearly. The page, the page after the round trip and their difference (in
// red) are written side by side to artifacts/NAME.png.
struct DrawnDifference {
    double similarity = -1, inked = 1;
};
DrawnDifference CompareDrawnPages(GraphicRecord* g, GraphicRecord* back, double scale, const std::string& name) {
    DrawnDifference result;
    SVGTestBitmap before = SVGTestDrawPage(g, scale), after = SVGTestDrawPage(back, scale);
    if (before.width == 0 || after.width != before.width || after.height != before.height) return result;
    GreyImage a = GreyFromRGBA(before.width, before.height, before.rgba);
    GreyImage b = GreyFromRGBA(after.width, after.height, after.rgba);
    int width = before.width, height = before.height, total = 3 * width;
    std::vector<uint8_t> side(size_t(total) * size_t(height) * 4, 255);
    size_t inked = 0, differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t k = size_t(y) * size_t(width) + size_t(x), row = size_t(y) * size_t(total);
            std::memcpy(&side[(row + size_t(x)) * 4], &before.rgba[k * 4], 4);
            std::memcpy(&side[(row + size_t(width + x)) * 4], &after.rgba[k * 4], 4);
            bool ink = a.value[k] < 200 || b.value[k]<200, differs = std::fabs(a.value[k] - b.value[k])> 96;
            inked += ink;
            differing += differs;
            if (differs) {
                uint8_t* d = &side[(row + size_t(2 * width + x)) * 4];
                d[1] = d[2] = 0;
            }
        }
    if (GfxImage* image = GfxImageCreateWithRGBA(total, height, side)) {
        GfxImageWritePNGFile(image, Artifacts() + "/" + name + ".png");
        GfxImageRelease(image);
    }
    result.similarity = StructuralSimilarity(a, b);
    result.inked = inked ? double(differing) / double(inked) : 0;
    std::printf("SVG round trip, %s: similarity %.4f, %.2f%% of the inked pixels differ\n", name.c_str(),
                result.similarity, 100 * result.inked);
    return result;
}

// Each page of the sample project with every kind of label shown, through the round trip into a new page of a
// project that hides every label on new pages, both drawn: the page that comes back looks like the page that went
// out, its symbols' labels too (artifacts/svg-round-trip-N.png).
TEST_F(SVGSampleExport, PagesDrawnAfterTheRoundTripLookLikeThePages) {
    PgeMapRebuild();
    int pages = 0;
    for (int32_t n = 1; n < kPageMapSlots; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        ++pages;
        SCOPED_TRACE("page " + std::to_string(n));
        ASSERT_EQ(DocLoadPage(index), kStatusOK);
        GraphicRecord* g = PgeGetView(index);
        ASSERT_NE(g, nullptr);
        g->flags = 0xFFFF;
        uint32_t hide = pro.hide;
        pro.hide = 0;
        GraphicHandle back = RoundTrip(g);
        pro.hide = hide;
        DrawnDifference d = CompareDrawnPages(g, back.get(), 0.5, "svg-round-trip-" + std::to_string(n));
        EXPECT_GT(d.similarity, 0.99);
        EXPECT_LT(d.inked, 0.03);
        PgeDisposeViewIfIdle(index);
    }
    EXPECT_GE(pages, 2);
}

// Symbols whose labels the page shows, through the round trip into a new page of a project that hides every label
// on new pages: each label the file holds was shown on its page and comes back shown, with its text, and drawn
// (artifacts/svg-round-trip-labels.png).
TEST_F(SVGPage, SymbolLabelsComeBackShown) {
    g->flags = 0xFFFF;
    int32_t ext = AddStream(40, 20, 0x801);
    Pen.textSize = 10;
    const char* notes[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        float x = 100 + 150 * float(i), y = 100;
        Pen.rotation = 0;
        ObjNewSymbolBegin(g, {x, y, 40, 20}, 0, 0);
        SymbItem symb{};
        symb.head = {uint16_t(0x800 | kKindSymb), sizeof(SymbItem)};
        symb.frame = {x, y, 40, 20};
        symb.kind = 0x801;
        symb.extension = uint32_t(ext);
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {x, y});
        FieldItemHead field{0xCD, 0, {x, y + 25, 60, 10}, 0, 0};
        ObjNewField(g, field, ShortStringFrom(notes[i]), FourCC("sBem"), 0);
        ObjNewSymbolEnd(g);
        GraphicExtRetain(g->extensions, ext);
    }
    uint32_t hide = pro.hide;
    pro.hide = 0;
    GraphicHandle back = RoundTrip(g);
    pro.hide = hide;
    GraphicRecord* r = back.get();
    std::vector<std::string> shown;
    for (int32_t i = 1; i <= ObjIndexCount(r); ++i) {
        ObjectEntry* e = ObjIndexEntry(r, i);
        const uint8_t* item = ObjFindMainItem(r, e->offset);
        if (!item || !KindIsLabelField(uint8_t(ItemCode(item)))) continue;
        ShortString text;
        SymFieldGetText(text, item, 0);
        if (SymFieldIsShown(r, item)) shown.push_back(ShortStringToStd(text));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third"}));
    // Drawn: ink in each label's box, below its symbol.
    SVGTestBitmap drawn = SVGTestDrawPage(r, 2);
    ASSERT_GT(drawn.width, 0);
    if (GfxImage* image = GfxImageCreateWithRGBA(drawn.width, drawn.height, drawn.rgba)) {
        GfxImageWritePNGFile(image, Artifacts() + "/svg-round-trip-labels.png");
        GfxImageRelease(image);
    }
    for (int i = 0; i < 3; ++i) {
        int inked = 0;
        for (int y = 2 * 125; y < 2 * 137; ++y)
            for (int x = 2 * (100 + 150 * i); x < 2 * (160 + 150 * i); ++x)
                inked += drawn.rgba[(size_t(y) * size_t(drawn.width) + size_t(x)) * 4] < 128;
        EXPECT_GT(inked, 20) << notes[i] << " is drawn (artifacts/svg-round-trip-labels.png)";
    }
}

// The height (group 40) of the first DXF entity of that name whose text (group 1) is the one given; -1 when the file
// holds no such entity.
double DXFTextHeight(const std::string& dxf, const std::string& entity, const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < dxf.size();) {
        size_t end = dxf.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(dxf.substr(at, end - at));
        at = end + 2;
    }
    for (size_t k = 0; k + 1 < lines.size(); k += 2) {
        if (std::stoi(lines[k]) != 0 || lines[k + 1] != entity) continue;
        std::string value;
        double height = -1;
        for (size_t j = k + 2; j + 1 < lines.size() && std::stoi(lines[j]) != 0; j += 2) {
            if (std::stoi(lines[j]) == 1) value = lines[j + 1];
            if (std::stoi(lines[j]) == 40) height = std::stod(lines[j + 1]);
        }
        if (value == text) return height;
    }
    return -1;
}

std::string DXFOfPage(GraphicRecord* g, uint32_t options) {
    DXFExportContext c;
    DXFContextInitPage(c, g, options);
    DXFWriteDocument(c);
    DXFContextDispose(c);
    return c.out;
}

// Texts, page fields and labels whose pen names no font and no size (the zero state a page file starts from): the
// page draws them in the default text style, ink in each one's box (artifacts/label-pen-zero.png), the SVG writes
// them in that style, never at size 0, and the DXF at the height of a 12-point text (an ascent of 9 units at 0.25 mm
// a unit), as TEXT and a label also as ATTRIB.
TEST_F(SVGPage, TextsFieldsAndLabelsWhosePenNamesNoFontOrSizeAreDrawnAndWritten) {
    g->flags = 0xFFFF;
    int32_t ext = AddStream(40, 20, 0x801);
    enum class Kind { Label, Text, PageField };
    struct Case {
        Kind kind;
        FloatRect box;
        const char* text; // a page field's stored text, which a page outside a project shows
        uint16_t fieldCode;
    } cases[] = {{Kind::Label, {100, 125, 80, 14}, "remark", 0},
                 {Kind::Label, {250, 125, 80, 14}, "second remark", 0},
                 {Kind::Text, {100, 200, 80, 14}, "Motor", 0},
                 {Kind::Text, {250, 200, 80, 40}, "Emergency stop of the whole line", 0},
                 {Kind::PageField, {100, 300, 80, 14}, "17", 0x20},
                 {Kind::PageField, {250, 300, 80, 14}, "Control circuit", 0x24}};
    std::vector<std::string> shown;
    for (const Case& c : cases) {
        PenReset();
        if (c.kind == Kind::Label) {
            ObjNewSymbolBegin(g, {c.box.x, 100, 40, 20}, 0, 0);
            SymbItem symb{};
            symb.head = {uint16_t(0x800 | kKindSymb), sizeof(SymbItem)};
            symb.frame = {c.box.x, 100, 40, 20};
            symb.kind = 0x801;
            symb.extension = uint32_t(ext);
            ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {c.box.x, 100});
            FieldItemHead field{0xCD, 0x100, c.box, 0, 0};
            ObjNewField(g, field, ShortStringFrom(c.text), FourCC("sBem"), 0);
            ObjNewSymbolEnd(g);
            GraphicExtRetain(g->extensions, ext);
            shown.emplace_back(c.text);
        } else if (c.kind == Kind::Text) {
            AddText(c.box, c.text);
            shown.emplace_back(c.text);
        } else {
            TextItemHead field{kKindFeld, 0, c.box, c.fieldCode, int16_t(std::strlen(c.text))};
            ObjNewText(g, field, c.text, FourCC("feld"), 0);
            ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
            ASSERT_NE(e, nullptr);
            uint8_t* item = ObjItemFirst(g, e->offset);
            while (item && !ItemIsMain(ItemCode(item)))
                item = ObjItemNext(g, e->offset, item);
            ASSERT_NE(item, nullptr);
            ShortString text;
            FieldGetText(g, text, item, 0);
            shown.push_back(ShortStringToStd(text));
            ASSERT_FALSE(shown.back().empty()) << "page field " << c.fieldCode << " shows a text";
        }
    }
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i)); // the page draws only what its bounds show
    uint32_t hide = pro.hide;
    pro.hide = 0;
    SVGTestBitmap drawn = SVGTestDrawPage(g, 2);
    const std::string svg = Export();
    const std::string dxf = DXFOfPage(g, kDXFOptionsPage), attributes = DXFOfPage(g, kDXFOptionsFull);
    pro.hide = hide;
    ASSERT_GT(drawn.width, 0);
    if (GfxImage* image = GfxImageCreateWithRGBA(drawn.width, drawn.height, drawn.rgba)) {
        GfxImageWritePNGFile(image, Artifacts() + "/label-pen-zero.png");
        GfxImageRelease(image);
    }
    constexpr double kHeight = 0.75 * 12 * 0.25;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const std::string& text = shown[k];
        SCOPED_TRACE(text);
        int inked = 0;
        for (int y = int(2 * c.box.y); y < int(2 * (c.box.y + c.box.h)); ++y)
            for (int x = int(2 * c.box.x); x < int(2 * (c.box.x + c.box.w)); ++x)
                inked += drawn.rgba[(size_t(y) * size_t(drawn.width) + size_t(x)) * 4] < 128;
        EXPECT_GT(inked, 10) << "drawn (artifacts/label-pen-zero.png)";
        // The first line of the text in its element (a longer text goes on in tspans).
        std::string first = text.substr(0, std::min(text.size(), size_t(9)));
        size_t at = svg.find(">" + first);
        ASSERT_NE(at, std::string::npos) << svg;
        std::string element = svg.substr(svg.rfind("<text ", at), at - svg.rfind("<text ", at));
        EXPECT_NE(element.find("font-family=\"Helvetica\""), std::string::npos) << element;
        EXPECT_NE(element.find("font-size=\"12\""), std::string::npos) << element;
        EXPECT_EQ(element.find("font-size=\"0\""), std::string::npos) << element;
        // A text broken over lines is written line by line: its first line stands for it.
        std::string line = c.kind == Kind::Text && c.box.h > 14 ? "Emergency" : text;
        EXPECT_NEAR(DXFTextHeight(dxf, "TEXT", line), kHeight, 1e-3) << "DXF TEXT";
        if (c.kind == Kind::Label) {
            EXPECT_NEAR(DXFTextHeight(attributes, "ATTRIB", text), kHeight, 1e-3) << "DXF ATTRIB";
        }
    }
}

} // namespace
