// Helpers for the drawing tests: running command-line tools, rendering PDF pages to pixels.
#pragma once

#include "platform/gfx.h"
#include "platform/image.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// Runs a program (looked up in PATH) with arguments, without a shell; its standard output goes to *output.
// Returns the exit status, or -1 when it could not be run.
int GfxTestRun(const std::vector<std::string>& argv, std::string* output = nullptr);

bool GfxTestWriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> GfxTestReadFile(const std::string& path);

// Page `page` (from 1) of a PDF rendered at 72 dpi (one pixel per point), or null.
GfxImage* GfxTestRenderPDFPage(const std::vector<uint8_t>& pdf, int page = 1);

// The pixel at column x, row `row` (row 0 at the top) of an image, not premultiplied.
GfxRGBA8 GfxTestImagePixel(const GfxImage* image, int x, int row);

// Colour comparison with a tolerance per channel.
bool GfxTestNear(GfxRGBA8 pixel, GfxRGBA8 expected, int tolerance = 8);
std::string GfxTestDescribe(GfxRGBA8 pixel);

enum class GfxTestKind { PDF, Bitmap, View };
const char* GfxTestKindName(GfxTestKind kind);

struct GfxTestImageDeleter {
    void operator()(GfxImage* image) const { GfxImageRelease(image); }
};
using GfxTestImagePtr = std::unique_ptr<GfxImage, GfxTestImageDeleter>;

// Draws a scene on white into a context of the kind (a PDF page rendered back at 72 dpi) and returns what it
// shows, row 0 at the top; null when it could not be made.
GfxTestImagePtr GfxTestSnapshot(GfxTestKind kind, int width, int height, const std::function<void(GfxContext*)>& draw);

// Pixels that differ by more than the tolerance in any channel; -1 when the sizes differ.
int GfxTestCountDifferentPixels(const GfxImage* a, const GfxImage* b, int tolerance);
