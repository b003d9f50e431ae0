// Every SVG of the outside corpus (folder from ORVANTA_SVG_CORPUS, skipped when unset). The W3C files import, and
// each imported page is drawn and compared with the file's -ref.png with a tolerance: how many match is printed and
// written, with the files that differ, to svg-corpus-summary.txt in the build folder, and each drawing to
// svg-corpus/NAME.png. The hostile files import or are refused with a status, without a crash, a hang or memory
// without bound.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/svg_import.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/graphic_handle.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::vector<fs::path> SvgFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The part of the page the drawing was centred on, drawn at one pixel per unit (the W3C files are 480 x 360 user
// units at one unit each); the share of pixels that differ clearly from the reference.
double DrawAndCompare(GraphicRecord* g, GfxImage* reference, const std::string& out) {
    int w = GfxImageGetWidth(reference), h = GfxImageGetHeight(reference);
    GfxContext* ctx = GfxViewBitmapContextCreate(w, h);
    if (!ctx) return 1;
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
    double share = 1;
    if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
        GfxImageWritePNGFile(image, out);
        std::vector<uint8_t> mine = GfxImageCopyRGBA(image), theirs = GfxImageCopyRGBA(reference);
        if (mine.size() == theirs.size() && !mine.empty()) {
            size_t differ = 0, pixels = mine.size() / 4;
            for (size_t i = 0; i < pixels; ++i) {
                int most = 0;
                for (int c = 0; c < 3; ++c) {
                    // The reference may carry transparency: it is seen over white.
                    int a = theirs[4 * i + 3];
                    int ref = (theirs[4 * i + size_t(c)] * a + 255 * (255 - a)) / 255;
                    most = std::max(most, std::abs(int(mine[4 * i + size_t(c)]) - ref));
                }
                if (most > 96) ++differ;
            }
            share = double(differ) / double(pixels);
        }
        GfxImageRelease(image);
    }
    GfxContextRelease(ctx);
    return share;
}

TEST(SvgCorpus, W3CFilesImportAndAreComparedWithTheirReferences) {
    const char* root = std::getenv("ORVANTA_SVG_CORPUS");
    if (!root || !*root) GTEST_SKIP() << "ORVANTA_SVG_CORPUS is not set";
    std::vector<fs::path> files = SvgFiles(fs::path(root) / "w3c");
    ASSERT_FALSE(files.empty()) << root;
    fs::create_directories(fs::path(TestBinaryDir()) / "svg-corpus");
    std::ofstream summary(std::string(TestBinaryDir()) + "/svg-corpus-summary.txt");
    int matched = 0, compared = 0, withReference = 0;
    std::vector<std::string> differing;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
        SVGImportReport report;
        ASSERT_EQ(SVGImportURL(file.string(), g.get(), &report), kStatusOK);
        fs::path refPath = file.parent_path() / (file.stem().string() + "-ref.png");
        if (!fs::exists(refPath)) continue; // a file other tests refer to
        ++withReference;
        GfxImage* reference = GfxImageCreateWithFile(refPath.string());
        ASSERT_NE(reference, nullptr) << refPath;
        double share = DrawAndCompare(g.get(), reference,
                                      (fs::path(TestBinaryDir()) / "svg-corpus" / (file.stem().string() + ".png")));
        GfxImageRelease(reference);
        ++compared;
        bool match = share < 0.08;
        if (match)
            ++matched;
        else
            differing.push_back(file.stem().string());
        summary << file.filename().string() << " objects " << report.objects << " differing " << share
                << (match ? " match" : " differs") << "\n";
    }
    summary << "matched " << matched << " of " << compared << "\n";
    std::printf("SVG corpus: %d of %d W3C files match their reference drawing\n", matched, compared);
    for (const std::string& name : differing)
        std::printf("  differs: %s\n", name.c_str());
    EXPECT_EQ(compared, withReference);
    EXPECT_GT(compared, 0);
}

TEST(SvgCorpus, HostileFilesAreBounded) {
    const char* root = std::getenv("ORVANTA_SVG_CORPUS");
    if (!root || !*root) GTEST_SKIP() << "ORVANTA_SVG_CORPUS is not set";
    std::vector<fs::path> files = SvgFiles(fs::path(root) / "hostile");
    ASSERT_FALSE(files.empty()) << root;
    long before = PeakKilobytes();
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
        auto start = std::chrono::steady_clock::now();
        OSStatusCode status = SVGImportURL(file.string(), g.get());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Imported, or refused with the status of a file that cannot be read (an empty file, or one whose first
        // element is not "svg").
        EXPECT_TRUE(status == kStatusOK || status == kStatusCannotOpen) << status;
        EXPECT_LT(seconds, 10.0);
        EXPECT_LT(ObjIndexCount(g.get()), 100000);
    }
    EXPECT_LT(PeakKilobytes() - before, 512 * 1024);
}

} // namespace
