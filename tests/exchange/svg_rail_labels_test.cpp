// The labels of a mounting-rail object in the SVG export, compared with the page's own drawing: the file is drawn by
// rsvg-convert and the page by the renderer at the same scale, and the labels, the only ink of their colour, must
// cover the same pixels. Narrow articles alternate their labels below and above the rail, and that alternation runs
// on from one rail of the object to the next; the row of articles runs half the rail type's height below the rail's
// top edge, whatever thickness the rail is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "exchange/svg_export.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "support/cabinet_page.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"
#include "svg_testutil.h"

namespace {

constexpr uint32_t kLabelColor = 0x00B000; // a green nothing else of the rail object is drawn in
constexpr double kScale = 3;               // pixels per document unit

// Where the labels' ink is, pixel by pixel.
struct Ink {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x]; }
    int Count() const { return int(std::count(on.begin(), on.end(), 1)); }
};

Ink GreenInk(int width, int height, const std::vector<uint8_t>& rgba) {
    Ink ink{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
    for (size_t k = 0; k < ink.on.size() && k * 4 + 3 < rgba.size(); ++k) {
        int a = rgba[k * 4 + 3];
        int r = (rgba[k * 4] * a + 255 * (255 - a)) / 255, g = (rgba[k * 4 + 1] * a + 255 * (255 - a)) / 255,
            b = (rgba[k * 4 + 2] * a + 255 * (255 - a)) / 255;
        ink.on[k] = g > r + 60 && g > b + 60;
    }
    return ink;
}

// The share of a's ink that has no ink of b within the radius.
double Unmatched(const Ink& a, const Ink& b, int radius) {
    int total = 0, lone = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.At(x, y)) continue;
            ++total;
            bool near = false;
            for (int dy = -radius; dy <= radius && !near; ++dy)
                for (int dx = -radius; dx <= radius && !near; ++dx)
                    near = b.At(x + dx, y + dy);
            lone += !near;
        }
    return total ? double(lone) / total : 1;
}

// The rail object's region of the page drawn by the renderer (the page's units from x0, y0 over w, h), the file's
// labels in magenta over it where the file has them and the page not.
void WriteOverlay(const SVGTestBitmap& page, const Ink& file, FloatRect units, const std::string& path) {
    int x0 = int(units.x * kScale), y0 = int(units.y * kScale);
    int width = std::min(int(units.w * kScale), page.width - x0),
        height = std::min(int(units.h * kScale), page.height - y0);
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* from = &page.rgba[(size_t(y + y0) * size_t(page.width) + size_t(x + x0)) * 4];
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            std::copy(from, from + 4, p);
            if (file.At(x + x0, y + y0) && !(p[1] > p[0] + 60 && p[1] > p[2] + 60)) {
                p[0] = 255;
                p[1] = 0;
                p[2] = 255;
                p[3] = 255;
            }
        }
    if (GfxImage* image = GfxImageCreateWithRGBA(width, height, rgba)) {
        GfxImageWritePNGFile(image, path);
        GfxImageRelease(image);
    }
}

class SVGRailLabels : public CabinetPageTest {
protected:
    // The rail object at (100, 100): its rails (frames relative to it, type height 35) and label mode; the labels
    // in the pen's text style as the test set it.
    void Work(GraphicRecord* g, const std::vector<FloatRect>& rails, uint32_t numbering) {
        PenState style = Pen;
        DataBuffer* s = StreamCreate(0, 0, 500, 300, 0, 0, 0);
        StreamAddLine(s, {0, 0}, {500, 300});
        StreamAddMark(s, kStmEnd);
        StreamSetLength(s);
        int32_t ext = GraphicExtAddStream(g, s);
        ReleaseRef(s);
        Pen = style;
        uint32_t cabinet = AddTaggedRef(kSymDevice | kSymMain, AddTag("S1", ort), 1);
        SymRefSetLink(cabinet, 1);
        WorkItem w{};
        w.code = uint16_t(0x800 | kKindWork);
        w.size = sizeof w;
        w.frame = {100, 100, 500, 300};
        w.sym = cabinet;
        w.ext = uint32_t(ext);
        w.ort = 1;
        w.label = numbering;
        w.scale = 1;
        ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {100, 100});
        for (const FloatRect& rect : rails) {
            RailItem r{};
            r.code = kKindRail;
            r.size = sizeof r;
            r.rect = rect;
            r.color = 0xC0C0C0;
            r.type = '#';
            r.ort = 1;
            r.module = 18;
            r.height = 35;
            ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
        }
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
    }
    TempFolder temp;
};

TEST_F(SVGRailLabels, LabelsInTheFileStandWhereThePageDrawsThem) {
    std::string rsvg = SVGTestFindTool("rsvg-convert"), xmllint = SVGTestFindTool("xmllint");
    if (rsvg.empty() || xmllint.empty()) GTEST_SKIP() << "rsvg-convert or xmllint is not installed";
    constexpr int kBreak = -1, kSpace = 0;
    struct Case {
        const char* name;
        uint32_t numbering;
        std::vector<FloatRect> rails;
        std::vector<int> widths; // article widths in mm (height 30), kBreak a row break, kSpace one module
    };
    const Case cases[] = {
        // Narrow articles alternate their labels below and above; the row break ends the first rail after one
        // label below, so the second rail's first narrow label goes above.
        {"alternating", 2, {{10, 20, 300, 35}, {10, 160, 300, 35}}, {45, 8, 8, 8, kBreak, 8, 8, 8, 45, 8}},
        // The same on to an upright rail.
        {"upright", 2, {{10, 20, 300, 35}, {400, 20, 35, 250}}, {8, 8, 8, kBreak, 8, 8, 45}},
        {"names", 1, {{10, 150, 300, 35}}, {45, 40, 30}},
        // A rail drawn thicker than its type: the row runs half the type's height below the rail's top edge.
        {"thick", 2, {{10, 20, 300, 60}}, {45, kSpace, 8, 45, 8}},
        // An article longer than a whole rail stands on none: the first rail ends before it and the next goes on
        // after it.
        {"too_long", 2, {{10, 20, 100, 35}, {10, 160, 100, 35}}, {45, 8, 120, 30, 8}},
    };
    // Written, drawn and read back in the case's own folder; what is worth looking at goes to artifacts/ after.
    const std::string folder = temp.Path();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GraphicHandle page = NewTestPage(1, 0);
        GraphicRecord* g = page.get();
        BoxDispose();
        BoxReset();
        CabAddList();
        listOffset = CabGetListOffset(1);
        for (int w : k.widths)
            CabAppendEntry(listOffset, w == kBreak   ? kCabRowBreak
                                       : w == kSpace ? 0
                                                     : Device(std::to_string(w).c_str(), "30"));
        PenReset();
        Pen.font = 21;
        Pen.textSize = 10;
        Pen.textColor = kLabelColor;
        Work(g, k.rails, k.numbering);
        PenReset();

        std::string base = folder + "/svg_rail_labels_" + k.name, file = base + ".svg";
        ASSERT_EQ(SVGExportPageToFile(file, g), kStatusOK);
        EXPECT_EQ(SVGTestLint(xmllint, file, temp.Path()), "");
        SVGTestBitmap drawn = SVGTestDrawPage(g, kScale);
        ASSERT_GT(drawn.width, 0);
        ASSERT_TRUE(SVGTestRenderSVG(rsvg, file, base + ".png", drawn.width, drawn.height, temp.Path()));
        GfxImage* image = GfxImageCreateWithFile(base + ".png");
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(GfxImageGetWidth(image), drawn.width);
        ASSERT_EQ(GfxImageGetHeight(image), drawn.height);
        Ink written = GreenInk(drawn.width, drawn.height, GfxImageCopyRGBA(image));
        GfxImageRelease(image);
        Ink shown = GreenInk(drawn.width, drawn.height, drawn.rgba);
        WriteOverlay(drawn, written, {60, 60, 600, 420}, base + "_over_page.png");
        const std::string name = "svg_rail_labels_" + std::string(k.name);
        SVGTestKeepArtifacts(folder, {name + ".svg", name + ".png", name + "_over_page.png"});

        ASSERT_GT(shown.Count(), 20) << "the page draws its labels";
        ASSERT_GT(written.Count(), 20) << "the file has labels";
        // Two renderers draw the glyphs a little apart: ink counts as matched within a unit and a half.
        int radius = int(std::lround(1.5 * kScale));
        double missing = Unmatched(shown, written, radius), stray = Unmatched(written, shown, radius);
        EXPECT_LT(missing, 0.1) << "label ink of the page the file lacks (" << base << "_over_page.png)";
        EXPECT_LT(stray, 0.1) << "label ink of the file where the page has none (" << base << "_over_page.png)";
    }
}

// The smaller editions keep no cabinet lists: a rail object is written as the use of its drawing and nothing else,
// where the fullest edition adds its bars, ducts, articles and labels.
class SVGRailEditions : public SVGRailLabels {
protected:
    void TearDown() override {
        EditionSet(edition);
        SVGRailLabels::TearDown();
    }
    Edition edition = EditionCurrent();
};

TEST_F(SVGRailEditions, TheSmallerEditionsWriteARailObjectAsItsUseAlone) {
    std::string xmllint = SVGTestFindTool("xmllint");
    struct Case {
        Edition edition;
        bool content; // bars, ducts and articles after the use
    } cases[] = {{Edition::Zarvo, true}, {Edition::Dornel, false}, {Edition::Fennik, false}};
    // Written and read back in the case's own folder; the files go to artifacts/ after.
    const std::string folder = temp.Path();
    for (const Case& c : cases) {
        EditionSet(c.edition);
        SCOPED_TRACE(std::string(EditionShortName()));
        GraphicHandle page = NewTestPage(1, 8);
        GraphicRecord* g = page.get();
        GraphicSetFormatRects(g, 0, 0, 8);
        BoxDispose();
        BoxReset();
        CabAddList();
        listOffset = CabGetListOffset(1);
        BuildCabinet(g, {g->draw.x + 80, g->draw.y + 80});
        SVGWriter w;
        SVGPageToData(w, g);
        std::string svg = w.out;
        size_t use = svg.find("<use ");
        ASSERT_NE(use, std::string::npos) << svg;
        EXPECT_EQ(svg.find("<use ", use + 1), std::string::npos) << "one use: the enclosure's drawing";
        // After the use: the five bars and the three articles as rectangles in the fullest edition, none here.
        size_t after = svg.find('\n', use);
        size_t rects = 0;
        for (size_t at = svg.find("<rect ", after); at != std::string::npos; at = svg.find("<rect ", at + 1))
            ++rects;
        if (c.content)
            EXPECT_EQ(rects, 5u + 3u) << svg.substr(use);
        else
            EXPECT_EQ(rects, 0u) << svg.substr(use);
        EXPECT_EQ(svg.find("stroke-dasharray", after) != std::string::npos, c.content) << "the rails' centre lines";
        std::string file = folder + "/svg_rail_" + std::string(EditionShortName()) + ".svg";
        ASSERT_EQ(SVGExportPageToFile(file, g), kStatusOK);
        if (!xmllint.empty()) {
            EXPECT_EQ(SVGTestLint(xmllint, file, temp.Path()), "");
        }
        SVGTestKeepArtifacts(folder, {"svg_rail_" + std::string(EditionShortName()) + ".svg"});
    }
}

} // namespace
