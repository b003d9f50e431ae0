// The SVG export of a cabinet page: the enclosure drawing at the size the page draws it, the rail profiles with
// their centre lines, the ducts with their slots, checked in the markup and by rsvg-convert's drawing against the
// page's own PDF.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/page_format.h"
#include "core/pen_state.h"
#include "exchange/svg_export.h"
#include "fileformats/pdf_export.h"
#include "support/cabinet_page.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"
#include "svg_testutil.h"

namespace {

std::vector<std::string> LinesWith(const std::string& text, const std::string& piece) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(piece) != std::string::npos) lines.push_back(line);
    return lines;
}

class SVGCabinetExport : public CabinetPageTest {
protected:
    TempFolder temp;
};

TEST_F(SVGCabinetExport, EnclosureRailsAndDuctsAreDrawnAsOnThePage) {
    GraphicHandle page = NewTestPage(1, 8);
    GraphicRecord* g = page.get();
    GraphicSetFormatRects(g, 0, 0, 8);
    BuildCabinet(g, {g->draw.x + 80, g->draw.y + 80});
    SVGWriter w;
    SVGPageToData(w, g);
    std::string svg = w.out;

    // The enclosure's drawing is as large as the object's frame: the use is not scaled down.
    std::vector<std::string> uses = LinesWith(svg, "<use ");
    ASSERT_EQ(uses.size(), 1u) << svg;
    EXPECT_NE(uses[0].find("scale(1)"), std::string::npos) << uses[0];
    // Both rail profiles carry their dash-dotted centre line; each duct its lines along and its slots across.
    EXPECT_EQ(LinesWith(svg, "stroke-dasharray").size(), 2u);
    EXPECT_GT(LinesWith(svg, "<line ").size(), 2u + 2 * 4 + 20);

    // The files compared are the case's own: another run writing the same names into the build folder must not
    // change what is read here. The pictures to look at go to artifacts/ at the end.
    const std::string work = temp.Path();
    std::string file = work + "/svg_cabinet.svg", pdf = work + "/svg_cabinet.pdf";
    ASSERT_EQ(SVGExportPageToFile(file, g), kStatusOK);
    ASSERT_TRUE(SVGTestWritePagePDF(g, pdf));
    std::string rsvg = SVGTestFindTool("rsvg-convert"), pdftocairo = SVGTestFindTool("pdftocairo");
    if (rsvg.empty() || pdftocairo.empty()) GTEST_SKIP() << "rsvg-convert or pdftocairo is not installed";
    FloatRect sheet = PageSheetRect(g);
    int width = 1600, height = int(std::lround(1600.0 * sheet.h / sheet.w));
    std::string base = work + "/svg_cabinet";
    ASSERT_TRUE(SVGTestRenderSVG(rsvg, file, base + "_svg.png", width, height, work));
    ASSERT_TRUE(SVGTestRenderPDF(pdftocairo, pdf, base + "_pdf", width, height, work));
    SVGTestDifference d =
        SVGTestPixelDifference(base + "_svg.png", base + "_pdf.png", 40, base + "_diff_blocks.png", 4);
    SVGTestKeepArtifacts(work, {"svg_cabinet.svg", "svg_cabinet.pdf", "svg_cabinet_svg.png", "svg_cabinet_pdf.png",
                                "svg_cabinet_diff_blocks.png"});
    EXPECT_LT(d.inked, 0.1) << (d.page == 1 ? "the two renderings could not be read or differ in size"
                                            : "see artifacts/svg_cabinet_diff_blocks.png");
}

} // namespace
