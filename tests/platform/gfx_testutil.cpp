// Helpers for the drawing tests: running command-line tools, rendering PDF pages to pixels.
#include "gfx_testutil.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

// Draws test content into a PDF, bitmap or view context and turns the result into an image whose
// pixels can be inspected or compared. Bitmap and view contexts yield their image directly, while
// finished PDF bytes go through a file and the external pdftoppm tool, which must be on the PATH,
// and come back as a PNG. The function below runs such a tool, captures its standard output and
// returns its exit code, or -1 if the pipe or fork fails or the child ends abnormally.
int GfxTestRun(const std::vector<std::string>& argv, std::string* output) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails; 127 is the shell's code for a command not found, and
        // _exit skips the parent's inherited exit handlers and stdio buffers.
        _exit(127);
    }
    // The parent must drop its own write end, or read would never see end of file.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Drain the pipe before waiting: a child blocked on a full pipe would never exit.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = std::move(text);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool GfxTestWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> GfxTestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// At 72 dpi one PDF point becomes one pixel, so a 100 by 50 point page gives a 100 by 50 image.
// With -singlefile the tool adds no page number, hence the fixed name out.png.
GfxImage* GfxTestRenderPDFPage(const std::vector<uint8_t>& pdf, int page) {
    TempFolder dir;
    std::string input = dir / "in.pdf";
    if (!GfxTestWriteFile(input, pdf)) return nullptr;
    std::string number = std::to_string(page);
    if (GfxTestRun(
            {"pdftoppm", "-png", "-r", "72", "-f", number, "-l", number, "-singlefile", input, dir / "out"}) != 0)
        return nullptr;
    return GfxImageCreateWithFile(dir / "out.png");
}

GfxRGBA8 GfxTestImagePixel(const GfxImage* image, int x, int row) {
    int w = GfxImageGetWidth(image), h = GfxImageGetHeight(image);
    if (x < 0 || row < 0 || x >= w || row >= h) return {};
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    // Four bytes per pixel, rows packed without padding: at width 10, x 3 and row 2 start at byte
    // (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(size_t(row) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool GfxTestNear(GfxRGBA8 p, GfxRGBA8 e, int tolerance) {
    return std::abs(p.r - e.r) <= tolerance && std::abs(p.g - e.g) <= tolerance && std::abs(p.b - e.b) <= tolerance &&
           std::abs(p.a - e.a) <= tolerance;
}

std::string GfxTestDescribe(GfxRGBA8 p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

const char* GfxTestKindName(GfxTestKind kind) {
    return kind == GfxTestKind::PDF ? "PDF" : kind == GfxTestKind::Bitmap ? "bitmap" : "view";
}

GfxTestImagePtr GfxTestSnapshot(GfxTestKind kind, int width, int height, const std::function<void(GfxContext*)>& draw) {
    GfxContext* ctx = nullptr;
    GfxRect box{0, 0, double(width), double(height)};
    switch (kind) {
    case GfxTestKind::PDF:
        ctx = GfxPDFContextCreateData(box, {});
        GfxPDFBeginPage(ctx);
        break;
    case GfxTestKind::Bitmap:
        ctx = GfxBitmapContextCreate(width, height);
        break;
    case GfxTestKind::View:
        ctx = GfxViewBitmapContextCreate(width, height);
        break;
    }
    if (!ctx) return nullptr;
    // The white background is painted inside a save and restore so that draw doesn't inherit the
    // white fill color.
    GfxSaveGState(ctx);
    GfxSetFillColor(ctx, {1, 1, 1, 1});
    GfxFillRect(ctx, box);
    GfxRestoreGState(ctx);
    draw(ctx);
    GfxTestImagePtr image;
    if (kind == GfxTestKind::PDF) {
        GfxPDFEndPage(ctx);
        bool ok = false;
        // The page has to be ended before the document is finished; if finishing fails, the image
        // stays null.
        std::vector<uint8_t> pdf = GfxPDFContextFinish(ctx, &ok);
        if (ok) image.reset(GfxTestRenderPDFPage(pdf));
    } else {
        image.reset(GfxBitmapContextCreateImage(ctx));
    }
    GfxContextRelease(ctx);
    return image;
}

// Returns -1 when the buffers differ in size. A pixel counts once however many channels exceed the
// tolerance; a difference equal to it still matches.
int GfxTestCountDifferentPixels(const GfxImage* a, const GfxImage* b, int tolerance) {
    std::vector<uint8_t> pa = GfxImageCopyRGBA(a), pb = GfxImageCopyRGBA(b);
    if (pa.size() != pb.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < pa.size(); i += 4) {
        for (int k = 0; k < 4; ++k) {
            if (std::abs(pa[i + k] - pb[i + k]) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}
