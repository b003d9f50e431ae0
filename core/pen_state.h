// The program-wide pen (the attributes new objects are made with and the renderer draws with), the DrawMode word
// that says for whom a pass draws, and the small operations that mark a drawing record, a page or the project
// modified.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/short_string.h"

struct PenState {
    float rotation;         // degrees, of the object being made or drawn
    float radius;           // corner radius of polygons
    float opacity;          // opacity applied to drawing
    float drawingScale;     // the renderer divides line widths and aid sizes by it
    uint16_t lineKind;      // dash number (0 solid); 0x20 a wire line
    uint16_t lineCaps;      // 0 butt, 1 round, 2 square
    float lineWidth;        // document units
    uint32_t lineColor;     // packed colour 0xTTRRGGBB
    uint16_t beginArrow;    // arrow code of the line's start
    uint16_t endArrow;      // arrow code of the line's end
    uint16_t fillKind;      // 0 no fill; the class in the high bits selects the fill
    uint16_t fillWide;      // hatch spacing or width of the fill
    uint32_t fillColor;     // packed colour; two colours by nibbles for built-in gradients
    int32_t font;           // font number
    int32_t face;           // face bits
    float textSize;         // points
    uint16_t justification; // text alignment
    uint16_t lineSpacing;   // 1/256 of the text size; 256 single spacing
    uint32_t textColor;     // packed colour
};

extern PenState Pen;
extern uint32_t DrawMode;
extern uint32_t PaperColor; // white, black when inverted
extern uint32_t InkColor;   // black, white when inverted

// DrawMode bits.
constexpr uint32_t kModeOutput = 0x1;
constexpr uint32_t kModePdfLinks = 0x2;
constexpr uint32_t kModeSnapPoints = 0x8;
constexpr uint32_t kModeSnapGrid = 0x10;
constexpr uint32_t kModeColor = 0x100;
constexpr uint32_t kModeInverted = 0x200;
constexpr uint32_t kModeEditAids = 0x400;
constexpr uint32_t kModeMemos = 0x800;
constexpr uint32_t kModePdfPaper = 0x1000;
constexpr uint32_t kModePdfWatermark = 0x2000;
constexpr uint32_t kModeHideSmallText = 0x4000;

// The values areas of the attribute commands' sets: line, fill and text attributes.
struct LineAttributes {
    uint16_t kind;       // line kind
    uint16_t caps;       // line caps
    float width;         // line width
    uint32_t color;      // line colour
    uint16_t beginArrow; // begin arrow code
    uint16_t endArrow;   // end arrow code
};
static_assert(sizeof(LineAttributes) == 16);

struct FillAttributes {
    uint16_t kind;  // fill kind
    uint16_t wide;  // fill wide
    uint32_t color; // fill colour
};
static_assert(sizeof(FillAttributes) == 8);

struct TextAttributes {
    int16_t font;           // font number
    int16_t face;           // face bits
    float size;             // text size
    uint16_t justification; // text alignment
    uint16_t lineSpacing;   // 1/256 of the size
    uint32_t color;         // text colour
};
static_assert(sizeof(TextAttributes) == 16);

// The defaults: everything zero but full opacity, drawing scale 1, round caps and single line spacing; the point
// buffer is emptied too.
void PenReset();
// The attributes that drawing streams, imports and exports start from: no rotation, radius, dash, caps, arrows, fill,
// font, face, text size or alignment; lines `lineWidth` wide; line, fill and text in `color`; single line spacing.
// The opacity and the drawing scale belong to the pass that draws and stay as they are.
void PenResetAttributes(float lineWidth, uint32_t color);
void PenSetMode(uint32_t mode);
void PenLoadFromWindow(GraphicRecord* g);
GraphicRecord* GraphicOfWindow(Win* window);
void PenGetLineStyle(LineAttributes& values);
void PenSetLineStyle(const LineAttributes& values);
void PenGetFillStyle(FillAttributes& values);
void PenSetFillStyle(const FillAttributes& values);
void PenGetTextStyle(TextAttributes& values);
void PenSetTextStyle(const TextAttributes& values);
