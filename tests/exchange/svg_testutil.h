// SVG export tests: the outside tools that check the files (xmllint, rsvg-convert, pdftocairo) run without a shell,
// a page drawn into a PDF of its sheet's size, and PNG renderings compared pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GraphicRecord;

// The program's path when it is installed on PATH; empty otherwise (the test then skips what needs it).
std::string SVGTestFindTool(const std::string& name);

// Runs the tool (argv[0] a full path) with its output to files in the folder; exit status, -1 when it could not be
// started or ran over the time-out. `errors` receives its standard error.
int SVGTestRun(const std::vector<std::string>& argv, const std::string& folder, std::string* errors = nullptr);

// xmllint --noout on the file: "" when it is accepted, else xmllint's complaint.
std::string SVGTestLint(const std::string& xmllint, const std::string& file, const std::string& folder);

// The page drawn by the PDF export's page drawing into a one-page PDF of the sheet's size, written to the file.
bool SVGTestWritePagePDF(GraphicRecord* g, const std::string& path);

// Renderings of the same size: the SVG by rsvg-convert on white, the PDF's first page by pdftocairo. False when
// the tool failed.
bool SVGTestRenderSVG(const std::string& rsvg, const std::string& svg, const std::string& png, int width, int height,
                      const std::string& folder);
bool SVGTestRenderPDF(const std::string& pdftocairo, const std::string& pdf, const std::string& pngBase, int width,
                      int height, const std::string& folder);

// How two renderings differ: a pixel differs when it is off by more than the tolerance in some channel from the
// same pixel and from its eight neighbours of the other image (anti-aliased edges of two renderers fall a pixel
// apart), both flattened on white.
// Copies the named files of `folder` into artifacts/ of the build folder for a person to look at, each under a
// temporary name first and renamed into place, so that a reader never sees half a file when another run of the suite
// writes the same names. Compare the case's own files, never the copies.
void SVGTestKeepArtifacts(const std::string& folder, const std::vector<std::string>& names);

struct SVGTestDifference {
    double page = 1;  // share of all pixels that differ
    double inked = 1; // share of the pixels inked in either image that differ
};
// Both shares 1 when the sizes differ or a file cannot be read. `diffPng`, when given, receives a picture of the
// differing pixels in red over the first image in grey. With a block size above 1 both images are first averaged
// over blocks of that many pixels square, so that fine patterns (hatches, glyph edges) compare by their shade.
SVGTestDifference SVGTestPixelDifference(const std::string& a, const std::string& b, int tolerance,
                                         const std::string& diffPng = "", int block = 1);

// The page drawn by the program's renderer, as the window draws it without its handles, at the scale (pixels per
// document unit) into a bitmap of the sheet's size on white; RGBA bytes, width and height.
struct SVGTestBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
SVGTestBitmap SVGTestDrawPage(GraphicRecord* g, double scale);
