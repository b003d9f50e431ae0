// Small PDF files whose drawing asks the renderer for unbounded work or takes down the process that draws them, each
// a few lines of generator and a few kilobytes at most. None of them is refused by measuring its content's forms and
// operators: what they ask lies in fonts, masks, images and functions. The measure refuses the Type3 fonts whose
// glyphs show text for what drawing them at many scales does to the drawing library (see pdf_trial_test.cpp).
#pragma once

#include <string>
#include <vector>

struct HostilePdf {
    const char* kind;
    std::string bytes;
};

// A Type3 font whose glyph shows text in the same font.
std::string HostileType3Recursion();
// Eight Type3 fonts, each glyph of one showing eight glyphs of the next.
std::string HostileType3Chain();
// A Type3 glyph painting forms that paint forms, eight of them eight deep.
std::string HostileType3NestedForms();
// A soft mask whose group paints forms that paint forms, eight of them eight deep.
std::string HostileSoftMaskNestedForms();
// A JBIG2 image of 1 x 1 pixel whose stream declares a page and a region of 20000 x 20000.
std::string HostileJbig2Oversize();
// An inline image of 20000 x 20000 RGB pixels with three bytes of data.
std::string HostileInlineImage();
// A JPX image of 1 x 1 pixel whose codestream declares 30000 x 30000.
std::string HostileJpxMismatch();
// A function-based shading whose sampled function has 8000 x 8000 samples of three outputs.
std::string HostileSampledShading();

// Each of the above, named by its kind.
std::vector<HostilePdf> HostilePdfs();
