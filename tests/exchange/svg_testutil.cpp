// SVG export tests: outside tools, a page's PDF and pixel comparison of renderings.
#include "svg_testutil.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/graphic_record.h"
#include "core/pen_state.h"
#include "fileformats/pdf_export.h"
#include "platform/child_process_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/test_paths.h"

// Takes the first match in PATH order, as a shell would, and falls back to /usr/bin and /bin when
// PATH is unset.
std::string SVGTestFindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // "a::b" yields an empty entry between its colons; joined with the name it would give a
        // bare relative path, looked up in the current directory.
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // Folders can carry the execute bit too, so access alone would accept a folder of that
        // name. The error_code form makes an unreadable PATH entry a miss instead of an exception.
        if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// The output names are fixed, so two runs at the same time need different folders.
int SVGTestRun(const std::vector<std::string>& argv, const std::string& folder, std::string* errors) {
    ChildOptions options;
    options.stdoutPath = folder + "/tool.out";
    options.stderrPath = folder + "/tool.err";
    ChildProcess child(argv, options);
    ChildResult r = child.Wait(std::chrono::seconds(120));
    if (errors) {
        std::ifstream in(options.stderrPath);
        std::stringstream text;
        text << in.rdbuf();
        *errors = text.str();
    }
    // No exit status is negative, so callers that test for 0 count a tool that never started or
    // never exited as failed.
    return r.started && r.exited ? r.exitStatus : -1;
}

std::string SVGTestLint(const std::string& xmllint, const std::string& file, const std::string& folder) {
    std::string errors;
    int status = SVGTestRun({xmllint, "--noout", file}, folder, &errors);
    if (status == 0) return {};
    // An empty string means accepted, so a failure without any message still has to return text,
    // such as "xmllint status -1".
    return errors.empty() ? "xmllint status " + std::to_string(status) : errors;
}

bool SVGTestWritePagePDF(GraphicRecord* g, const std::string& path) {
    // An inch is 101.6 units, so a sheet 840 units wide becomes 840 * 72 / 101.6 = 595.3 points.
    FloatRect sheet = PageSheetRect(g);
    // Document units are quarter millimetres; a point is 1/72 inch.
    GfxRect box{0, 0, sheet.w * 72.0 / 101.6, sheet.h * 72.0 / 101.6};
    GfxContext* ctx = GfxPDFContextCreateFile(path, box, GfxPDFInfo{});
    if (!ctx) return false;
    // RenderContext is shared by the whole program: it is swapped only once the context exists,
    // and put back before returning, so later drawing does not go to the released PDF.
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    PDFDrawPageFitted(g, box); // begins and ends its page
    bool written = false;
    // Whether the file was written is known only here, so this comes before the release and its
    // answer is the result.
    GfxPDFContextFinish(ctx, &written);
    GfxContextRelease(ctx);
    RenderContext = previous;
    return written;
}

// Width and height are both forced because SVGTestPixelDifference compares only pictures of equal
// size.
bool SVGTestRenderSVG(const std::string& rsvg, const std::string& svg, const std::string& png, int width, int height,
                      const std::string& folder) {
    return SVGTestRun({rsvg, "-w", std::to_string(width), "-h", std::to_string(height), "-b", "white", "-o", png, svg},
                      folder) == 0;
}

// pngBase goes without its extension: pdftocairo appends ".png" itself, and -singlefile keeps it
// from adding a page number.
bool SVGTestRenderPDF(const std::string& pdftocairo, const std::string& pdf, const std::string& pngBase, int width,
                      int height, const std::string& folder) {
    return SVGTestRun({pdftocairo, "-png", "-singlefile", "-scale-to-x", std::to_string(width), "-scale-to-y",
                       std::to_string(height), pdf, pngBase},
                      folder) == 0;
}

// Failures are not reported: a file that cannot be copied is skipped and the remaining names are
// still tried.
void SVGTestKeepArtifacts(const std::string& folder, const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    const fs::path artifacts = fs::path(TestBinaryDir()) / "artifacts";
    std::error_code error;
    fs::create_directories(artifacts, error);
    for (const std::string& name : names) {
        // The process id keeps two runs of the suite from writing the same temporary file. It lies
        // in the target folder, so the rename stays within one file system.
        const fs::path part = artifacts / (name + "." + std::to_string(getpid()) + ".part");
        if (fs::copy_file(fs::path(folder) / name, part, fs::copy_options::overwrite_existing, error))
            fs::rename(part, artifacts / name, error);
        // Set by whichever of the copy and the rename ran last, so neither failure leaves a
        // partial file behind.
        if (error) fs::remove(part, error);
    }
}

SVGTestBitmap SVGTestDrawPage(GraphicRecord* g, double scale) {
    SVGTestBitmap out;
    FloatRect sheet = PageSheetRect(g);
    // Rounded to whole pixels: 840 units at scale 0.5 give 420.
    int w = int(std::lround(sheet.w * scale)), h = int(std::lround(sheet.h * scale));
    if (w <= 0 || h <= 0) return out;
    GfxContext* ctx = GfxViewBitmapContextCreate(w, h);
    if (!ctx) return out;
    GfxSetGrayFillColor(ctx, 1.0, 1.0);
    GfxFillRect(ctx, {0, 0, double(w), double(h)});
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    PenReset();
    PenSetMode(kModeColor);
    GfxSaveGState(ctx);
    // Moves the sheet's corner to pixel 0: with sheet.x = 100 and scale 2, x = 100 lands on 200 -
    // 200 = 0.
    GfxConcatCTM(ctx, GfxMatrix{scale, 0, 0, scale, -sheet.x * scale, -sheet.y * scale});
    Pen.drawingScale = 1;
    RenderStyles = g->styles;
    GraphicDrawAll(g);
    RenderStyles = nullptr;
    GfxRestoreGState(ctx);
    RenderContext = previous;
    PenSetMode(0);
    GfxContextFlush(ctx);
    // The size is set only together with the pixels, so a width of 0 tells the caller that nothing
    // was drawn.
    if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
        out.width = w;
        out.height = h;
        out.rgba = GfxImageCopyRGBA(image);
        GfxImageRelease(image);
    }
    GfxContextRelease(ctx);
    return out;
}

namespace {

// Three bytes a pixel, row after row without padding; width 0 stands for a picture that could not
// be loaded.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // flattened on white
};

Pixels Load(const std::string& png) {
    Pixels p;
    GfxImage* image = GfxImageCreateWithFile(png);
    if (!image) return p;
    p.width = GfxImageGetWidth(image);
    p.height = GfxImageGetHeight(image);
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    GfxImageRelease(image);
    p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
    // The second condition keeps the reads inside a buffer shorter than the size promises.
    for (size_t k = 0; k < size_t(p.width) * size_t(p.height) && k * 4 + 3 < rgba.size(); ++k) {
        int a = rgba[k * 4 + 3];
        // Blends over white by alpha: a black pixel with alpha 128 becomes 255 * 127 / 255 = 127.
        for (int c = 0; c < 3; ++c)
            p.rgb[k * 3 + size_t(c)] = uint8_t((rgba[k * 4 + size_t(c)] * a + 255 * (255 - a)) / 255);
    }
    return p;
}

// i and j count pixels, not bytes. A channel off by exactly the tolerance still matches.
bool Near(const Pixels& a, size_t i, const Pixels& b, size_t j, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a.rgb[i * 3 + size_t(c)]) - int(b.rgb[j * 3 + size_t(c)])) > tolerance) return false;
    return true;
}

// Each block of n x n pixels averaged into one: fine patterns such as hatches compare by their shade.
Pixels Shrink(const Pixels& in, int n) {
    if (n <= 1 || in.width == 0) return in;
    Pixels out;
    // Whole blocks only: 101 pixels in blocks of 4 give 25, and the last column is left out.
    out.width = in.width / n;
    out.height = in.height / n;
    out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx)
                        sum += in.rgb[(size_t(y * n + dy) * size_t(in.width) + size_t(x * n + dx)) * 3 + size_t(c)];
                // The average is rounded down: two black and two white pixels give 510 / 4 = 127.
                out.rgb[(size_t(y) * size_t(out.width) + size_t(x)) * 3 + size_t(c)] = uint8_t(sum / (n * n));
            }
    return out;
}

} // namespace

SVGTestDifference SVGTestPixelDifference(const std::string& a, const std::string& b, int tolerance,
                                         const std::string& diffPng, int block) {
    Pixels p = Shrink(Load(a), block), q = Shrink(Load(b), block);
    SVGTestDifference result;
    // The result still holds its initial shares of 1, so an unreadable picture counts as wholly
    // different.
    if (p.width == 0 || p.width != q.width || p.height != q.height) return result;
    std::vector<uint8_t> diff(size_t(p.width) * size_t(p.height) * 4, 255);
    size_t differing = 0, inked = 0;
    auto white = [](const Pixels& image, size_t i) {
        return image.rgb[i * 3] > 240 && image.rgb[i * 3 + 1] > 240 && image.rgb[i * 3 + 2] > 240;
    };
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            size_t i = size_t(y) * size_t(p.width) + size_t(x);
            if (!white(p, i) || !white(q, i)) ++inked;
            // Fades the first image to 191 for black up to 254 for white, which fits a byte and
            // lets the red stand out.
            uint8_t grey = uint8_t(191 + (p.rgb[i * 3] + p.rgb[i * 3 + 1] + p.rgb[i * 3 + 2]) / 12);
            diff[i * 4] = diff[i * 4 + 1] = diff[i * 4 + 2] = grey;
            // Each image's pixel must find its match near the same place in the other one.
            bool inQ = false, inP = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= p.width || yy >= p.height) continue;
                    size_t j = size_t(yy) * size_t(p.width) + size_t(xx);
                    // Both directions are needed: where only q has a thin line, p's white pixel
                    // still finds white beside that line, and only the search from q fails.
                    inQ = inQ || Near(p, i, q, j, tolerance);
                    inP = inP || Near(q, i, p, j, tolerance);
                }
            if (inQ && inP) continue;
            ++differing;
            diff[i * 4] = 255;
            diff[i * 4 + 1] = diff[i * 4 + 2] = 0;
        }
    }
    // The picture has the size after averaging, so 400 pixels in blocks of 4 give one 100 wide.
    if (!diffPng.empty()) {
        if (GfxImage* image = GfxImageCreateWithRGBA(p.width, p.height, diff)) {
            GfxImageWritePNGFile(image, diffPng);
            GfxImageRelease(image);
        }
    }
    result.page = double(differing) / (double(p.width) * double(p.height));
    // Two blank pages have no inked pixel and give 0 instead of a division by zero.
    result.inked = inked ? double(differing) / double(inked) : 0;
    return result;
}
