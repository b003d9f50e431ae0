// The W3C files of the outside corpus (folder from ORVANTA_SVG_CORPUS, skipped when unset), each imported, its page
// drawn and scored against the file's -ref.png by structural similarity. The scores go to svg-w3c-scores.txt in the
// build folder (with rsvg-convert's score of the same file beside them when ORVANTA_SVG_COMPARE_RSVG is set and the
// tool is installed: it costs a process per file) and a picture of reference, our drawing and the difference side by
// side to svg-w3c/NAME.png. A file fails when it scores below its
// floor in tests/fixtures/svg-w3c-floors.txt: the floors hold what the import has reached, so a change that draws a
// file worse than before shows at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/pen_state.h"
#include "exchange/svg_import.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/graphic_handle.h"
#include "support/image_ssim.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "svg_testutil.h"

namespace fs = std::filesystem;

namespace {

// The part of the page the drawing was centred on, drawn at one pixel per user unit (the W3C files are 480 x 360
// units) on white, as RGBA bytes.
std::vector<uint8_t> DrawPage(GraphicRecord* g, int w, int h) {
    std::vector<uint8_t> rgba;
    GfxContext* ctx = GfxViewBitmapContextCreate(w, h);
    if (!ctx) return rgba;
    GfxSetGrayFillColor(ctx, 1.0, 1.0);
    GfxFillRect(ctx, {0, 0, double(w), double(h)});
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    PenReset();
    PenSetMode(kModeColor);
    GfxSaveGState(ctx);
    GfxConcatCTM(ctx, GfxMatrix{1, 0, 0, 1, -(g->page.w - w) / 2, -(g->page.h - h) / 2});
    Pen.drawingScale = 1;
    RenderStyles = g->styles;
    GraphicDrawAll(g);
    RenderStyles = nullptr;
    GfxRestoreGState(ctx);
    RenderContext = previous;
    PenSetMode(0);
    GfxContextFlush(ctx);
    if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
        rgba = GfxImageCopyRGBA(image);
        GfxImageRelease(image);
    }
    GfxContextRelease(ctx);
    return rgba;
}

std::vector<uint8_t> ReadPNG(const std::string& path, int* w, int* h) {
    std::vector<uint8_t> rgba;
    GfxImage* image = GfxImageCreateWithFile(path);
    if (!image) return rgba;
    *w = GfxImageGetWidth(image);
    *h = GfxImageGetHeight(image);
    rgba = GfxImageCopyRGBA(image);
    GfxImageRelease(image);
    return rgba;
}

// Reference and ours in colour (over white) and the lightness difference (dark where they differ) in one row.
void WriteSideBySide(int w, int h, const std::vector<uint8_t>& ref, const std::vector<uint8_t>& mine,
                     const GreyImage& refGrey, const GreyImage& mineGrey, const std::string& path) {
    int gap = 8, total = 3 * w + 2 * gap;
    std::vector<uint8_t> rgba(size_t(total) * size_t(h) * 4, 160);
    auto put = [&](int x, int y, const uint8_t* rgb, int alpha) {
        size_t i = (size_t(y) * size_t(total) + size_t(x)) * 4;
        for (int c = 0; c < 3; ++c)
            rgba[i + size_t(c)] = uint8_t((rgb[c] * alpha + 255 * (255 - alpha)) / 255);
        rgba[i + 3] = 255;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t k = size_t(y) * size_t(w) + size_t(x);
            put(x, y, &ref[k * 4], ref[k * 4 + 3]);
            put(w + gap + x, y, &mine[k * 4], mine[k * 4 + 3]);
            uint8_t d = uint8_t(255 - std::min(255.0f, std::abs(refGrey.value[k] - mineGrey.value[k])));
            const uint8_t grey[3] = {d, d, d};
            put(2 * (w + gap) + x, y, grey, 255);
        }
    if (GfxImage* image = GfxImageCreateWithRGBA(total, h, rgba)) {
        GfxImageWritePNGFile(image, path);
        GfxImageRelease(image);
    }
}

std::map<std::string, double> ReadFloors(const std::string& path) {
    std::map<std::string, double> floors;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        double floor = 0;
        if (fields >> name >> floor) floors[name] = floor;
    }
    return floors;
}

TEST(SvgW3C, ImportedPagesScoreAtLeastTheirFloorsAgainstTheReferences) {
    const char* root = std::getenv("ORVANTA_SVG_CORPUS");
    if (!root || !*root) GTEST_SKIP() << "ORVANTA_SVG_CORPUS is not set";
    fs::path folder = fs::path(root) / "w3c";
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".svg" &&
                fs::exists(folder / (entry.path().stem().string() + "-ref.png")))
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;

    std::map<std::string, double> floors = ReadFloors(std::string(TestFixturesDir()) + "/svg-w3c-floors.txt");
    fs::path out = fs::path(TestBinaryDir()) / "svg-w3c";
    fs::create_directories(out);
    TempFolder temp;
    const char* compare = std::getenv("ORVANTA_SVG_COMPARE_RSVG");
    std::string rsvg = compare && *compare ? SVGTestFindTool("rsvg-convert") : std::string();
    std::ofstream scores(std::string(TestBinaryDir()) + "/svg-w3c-scores.txt");
    scores << "# file ours floor" << (rsvg.empty() ? "" : " rsvg-convert") << "\n";
    std::vector<double> ours, theirs;
    int below = 0;
    for (const fs::path& file : files) {
        std::string name = file.stem().string();
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        std::vector<uint8_t> refRGBA = ReadPNG((folder / (name + "-ref.png")).string(), &w, &h);
        ASSERT_FALSE(refRGBA.empty());
        GreyImage ref = GreyFromRGBA(w, h, refRGBA);

        GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
        ASSERT_EQ(SVGImportURL(file.string(), g.get()), kStatusOK);
        std::vector<uint8_t> mineRGBA = DrawPage(g.get(), w, h);
        GreyImage mine = GreyFromRGBA(w, h, mineRGBA);
        double score = StructuralSimilarity(ref, mine);
        if (!mine.value.empty()) WriteSideBySide(w, h, refRGBA, mineRGBA, ref, mine, (out / (name + ".png")).string());
        ours.push_back(score);

        double floor = floors.count(name) ? floors[name] : 0;
        scores << name << " " << score << " " << floor;
        if (!rsvg.empty()) {
            std::string png = temp.Path() + "/rsvg.png";
            fs::remove(png);
            double other = -1;
            if (SVGTestRenderSVG(rsvg, file.string(), png, w, h, temp.Path())) {
                int rw = 0, rh = 0;
                std::vector<uint8_t> rgba = ReadPNG(png, &rw, &rh);
                other = StructuralSimilarity(ref, GreyFromRGBA(rw, rh, rgba));
            }
            theirs.push_back(other);
            scores << " " << other;
        }
        scores << "\n";
        if (score < floor) ++below;
        EXPECT_GE(score, floor) << name << " draws less like its reference than it did";
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) return -1.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto under = [](const std::vector<double>& v, double limit) {
        return std::count_if(v.begin(), v.end(), [&](double s) { return s < limit; });
    };
    scores << "# median ours " << median(ours) << ", " << under(ours, 0.8) << " of " << ours.size() << " below 0.8";
    if (!theirs.empty()) scores << "; rsvg-convert " << median(theirs) << ", " << under(theirs, 0.8) << " below 0.8";
    scores << "\n";
    std::printf("SVG W3C: median similarity %.3f, %ld of %zu below 0.8, %d below their floors\n", median(ours),
                long(under(ours, 0.8)), ours.size(), below);
}

} // namespace
