// The program-wide pen and drawing mode.
#include "core/pen_state.h"

#include "core/graphic_window.h"
#include "core/point_buffer.h"

// All zero at start, including opacity and drawing scale, until PenReset sets its defaults.
PenState Pen = {};
uint32_t DrawMode = 0;
uint32_t PaperColor = 0xFFFFFF;
uint32_t InkColor = 0;

void PenReset() {
    // Clearing the whole record first means a newly added field starts at zero unless it is set
    // below.
    Pen = PenState{};
    Pen.opacity = 1.0f;
    Pen.drawingScale = 1.0f;
    Pen.lineCaps = 1;
    Pen.lineSpacing = 256;
    PolyBufReset();
}

void PenResetAttributes(float lineWidth, uint32_t color) {
    Pen.rotation = 0;
    Pen.radius = 0;
    Pen.lineKind = 0;
    // Butt caps here, unlike the round caps PenReset chooses.
    Pen.lineCaps = 0;
    Pen.lineWidth = lineWidth;
    Pen.lineColor = color;
    Pen.beginArrow = 0;
    Pen.endArrow = 0;
    Pen.fillKind = 0;
    Pen.fillWide = 0;
    Pen.fillColor = color;
    Pen.font = 0;
    Pen.face = 0;
    Pen.textSize = 0;
    Pen.justification = 0;
    Pen.lineSpacing = 256;
    Pen.textColor = color;
}

// Derives both colours from DrawMode, so it must run after DrawMode changes.
static void PenSetPaperAndInk() {
    bool inverted = (DrawMode & kModeInverted) != 0;
    PaperColor = inverted ? 0x000000 : 0xFFFFFF;
    InkColor = inverted ? 0xFFFFFF : 0x000000;
}

void PenSetMode(uint32_t mode) {
    DrawMode = mode;
    // Each mode change restores full opacity; a pass that wants less must set it afterwards.
    Pen.opacity = 1.0f;
    PenSetPaperAndInk();
}

// Without a drawing record or window record nothing changes. Otherwise it also copies the window's
// line count and delta into the drawing record; the pen's radius and drawing scale stay as they
// were.
void PenLoadFromWindow(GraphicRecord* g) {
    if (!g) return;
    GraphicWindowRecord* w = GraphicWindowRecordOf(g->window);
    if (!w) return;
    Pen.rotation = 0;
    Pen.lineWidth = w->lineSize;
    Pen.lineKind = w->lineDash;
    Pen.lineCaps = w->lineCaps;
    Pen.lineColor = w->lineColor;
    // Only the low 12 bits are kept as the arrow code: 0x1005 becomes 0x005.
    Pen.beginArrow = w->lineFore & 0xFFF;
    Pen.endArrow = w->lineBack & 0xFFF;
    Pen.fillKind = w->fillKind;
    Pen.fillWide = w->fillWide;
    Pen.fillColor = w->fillColor;
    Pen.font = w->textFont;
    Pen.face = w->textFace;
    Pen.textSize = w->textSize;
    Pen.justification = w->textJust;
    Pen.lineSpacing = w->textLine;
    Pen.textColor = w->textColor;
    g->lineCount = uint16_t(w->lineCount);
    g->lineDelta = {w->lineDeltaX, w->lineDeltaY};
    // This replaces DrawMode and so also resets opacity, paper and ink.
    PenSetMode(w->option);
    // The top four bits decide, so 0x2003 matches. This must follow the plain fill copy above,
    // whose width and colour it overrides.
    if ((Pen.fillKind & 0xF000) == 0x2000) { // built-in gradient: the window keeps its two colours apart
        Pen.fillWide = 0;
        Pen.fillColor = w->gradColors;
    }
}

GraphicRecord* GraphicOfWindow(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    return w ? w->graphic : nullptr;
}

void PenGetLineStyle(LineAttributes& values) {
    // Values are assigned by position and must follow the field order of LineAttributes.
    values = {Pen.lineKind, Pen.lineCaps, Pen.lineWidth, Pen.lineColor, Pen.beginArrow, Pen.endArrow};
}

void PenSetLineStyle(const LineAttributes& values) {
    Pen.lineKind = values.kind;
    Pen.lineCaps = values.caps;
    Pen.lineWidth = values.width;
    Pen.lineColor = values.color;
    Pen.beginArrow = values.beginArrow;
    Pen.endArrow = values.endArrow;
}

void PenGetFillStyle(FillAttributes& values) {
    values = {Pen.fillKind, Pen.fillWide, Pen.fillColor};
}

void PenSetFillStyle(const FillAttributes& values) {
    Pen.fillKind = values.kind;
    Pen.fillWide = values.wide;
    Pen.fillColor = values.color;
}

void PenGetTextStyle(TextAttributes& values) {
    // Font and face are narrowed to 16 bits, so a larger font number does not survive a get and
    // set round trip.
    values = {int16_t(Pen.font), int16_t(Pen.face), Pen.textSize, Pen.justification, Pen.lineSpacing, Pen.textColor};
}

void PenSetTextStyle(const TextAttributes& values) {
    Pen.font = values.font; // widened with its sign
    Pen.face = values.face;
    Pen.textSize = values.size;
    Pen.justification = values.justification;
    Pen.lineSpacing = values.lineSpacing;
    Pen.textColor = values.color;
}
