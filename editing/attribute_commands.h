// Line and fill attribute commands: gathering the attributes of the selection into an attribute set (one value per
// slot, with a mixed bit when the selection disagrees), the window's current attributes that new objects get, and
// the appliers that write a chosen value into the selected objects after recording the undo step.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

struct GraphicWindowRecord;
struct Menu;
struct SwatchGrid;

// The record the Format pop-ups gather into; a named style entry has the same value layout behind its head.
struct AttributeSet {
    uint32_t head;     // 0 while gathering
    uint32_t mask;     // present bits 0x01 .. 0x20 for slots 1 .. 6, mixed bits 0x100 .. 0x2000
    uint8_t marks[32]; // pop-up items to mark (fill gathering)
    uint8_t values[16];
};
static_assert(sizeof(AttributeSet) == 56);

// Slot layouts of the values.
struct LineSlots {
    int16_t kind;
    int16_t caps;
    float size;
    uint32_t color;
    uint16_t fore;
    uint16_t back;
};
static_assert(sizeof(LineSlots) == 16);
struct FillSlots {
    int16_t kind;
    int16_t wide;
    uint32_t color;
    uint32_t gradient;
    uint32_t unused;
};
static_assert(sizeof(FillSlots) == 16);

constexpr uint32_t kSlot1 = 0x01, kSlot2 = 0x02, kSlot3 = 0x04, kSlot4 = 0x08, kSlot5 = 0x10, kSlot6 = 0x20;
constexpr uint32_t kMixedShift = 8;

bool AttributeMarked(const AttributeSet& set, int32_t bit);

// Gathering: the selection (and the members of the groups it opens, locked objects included), then the empty
// slots from the window's current attributes.
void ObjGatherLineAttributes(GraphicRecord* g, struct ObjectEntry* entry, AttributeSet& set);
void GraphicGatherLineAttributes(GraphicRecord* g, AttributeSet& set);
void WindowGatherLineAttributes(GraphicWindowRecord* w, AttributeSet& set);
void ObjGatherFillAttributes(GraphicRecord* g, struct ObjectEntry* entry, AttributeSet& set);
void GraphicGatherFillAttributes(GraphicRecord* g, AttributeSet& set);
void WindowGatherFillAttributes(GraphicWindowRecord* w, AttributeSet& set);
// Gathers into an empty set and loads the pen from it.
void WindowLoadLinePen(GraphicWindowRecord* w);
void WindowLoadFillPen(GraphicWindowRecord* w);

// ---- Marking the Line and Fill pop-ups before they open
// The pop-up that gets the mixed mark of every further value met while an update gathers; none outside an update.
extern Menu* AttributeMarkMenu;
// Items 1..count get the marks of the set's bits base + 1 .. base + count: a check when exactly one of them is set,
// the mixed mark on each when more are.
void MenuMarkFromBits(Menu* menu, const AttributeSet& set, int32_t base, int32_t count);
// The 64 marks from `first` on as one word (bit 0 is mark `first`), as the swatch grids take them.
uint64_t AttributeMarkWord(const AttributeSet& set, int32_t first);
// A colour as the window shows it: an inverted view exchanges black and white, keeping the transparency.
uint32_t WindowShownColor(const GraphicWindowRecord* w, uint32_t color);
// A colour menu (palette grid, separator, transparency grid) shows the colour's swatch and transparency step.
void ColorMenuMarkShown(Menu* colors, const GraphicWindowRecord* w, uint32_t color);
// Gather the selection (the window's attributes where it says nothing), mark the pop-up's submenus and load the pen.
// The colour item's title gets "…" when colours are chosen in the system panel.
void LinePopupUpdate(Menu* menu, GraphicWindowRecord* w);
void FillPopupUpdate(Menu* menu, GraphicWindowRecord* w);
// The check marks (a dash for a mixed value) of the pop-up's submenus from a gathered set.
void LinePopupMarks(Menu* menu, const GraphicWindowRecord* w, const AttributeSet& set);
void FillPopupMarks(Menu* menu, const GraphicWindowRecord* w, const AttributeSet& set);

// Value helpers.
uint16_t ArrowCombine(uint16_t old, uint16_t keep, uint16_t value);
uint16_t FillKindForColor(uint16_t kind);
uint16_t FillDefaultWide(uint16_t kind);

// Appliers on the selected, unlocked objects on editable layers; each returns whether it wrote an item.
constexpr uint32_t kLineAttrKind = 0x121;
constexpr uint32_t kLineAttrCaps = 0x221;
constexpr uint32_t kLineAttrSize = 34;
constexpr uint32_t kLineAttrFore = 0x126;
constexpr uint32_t kLineAttrBack = 0x226;
constexpr uint32_t kLineAttrArrows = 0x326;
bool GraphicSetLineAttribute(GraphicRecord* g, uint16_t keep, uint32_t code);
bool GraphicSetLineColor(GraphicRecord* g, uint32_t value, uint32_t keep); // group members too
bool GraphicApplyLinePen(GraphicRecord* g);
bool GraphicApplyFillKind(GraphicRecord* g);
bool GraphicSetHatchSpacing(GraphicRecord* g, uint16_t wide);
bool GraphicSetFillColor(GraphicRecord* g, uint32_t value, uint32_t keep);
bool GraphicApplyFillPen(GraphicRecord* g);
bool GraphicSetGradientKind(GraphicRecord* g);
bool GraphicSetGradientColors(GraphicRecord* g, uint32_t value, uint32_t keep);
bool GraphicSwapGradientColors(GraphicRecord* g);

// Window-level setters: the window's current attribute changes; with a selection the objects follow, after the
// undo step is recorded.
void WindowSetLineKind(GraphicWindowRecord* w, uint16_t kind);
void WindowSetWireColor(GraphicWindowRecord* w, int32_t colorCode);
void WindowToggleWireDash(GraphicWindowRecord* w);
void WindowSetLineSize(GraphicWindowRecord* w, float size, uint16_t metric);
// "Other...": asks for a width in millimetres (dialog 8370) and sets it.
void WindowAskLineSize(GraphicWindowRecord* w);
void WindowSetLineCaps(GraphicWindowRecord* w, uint16_t caps);
void WindowSetLineColor(GraphicWindowRecord* w, uint32_t value, uint32_t keep);
void WindowSetArrowFore(GraphicWindowRecord* w, uint16_t mask, uint16_t value);
void WindowSetArrowBack(GraphicWindowRecord* w, uint16_t mask, uint16_t value);
void WindowSetFillKind(GraphicWindowRecord* w, uint16_t kind);
void WindowSetHatch(GraphicWindowRecord* w, uint16_t hatch);
void WindowStepHatchSpacing(GraphicWindowRecord* w, int32_t step);
void WindowSetFillColor(GraphicWindowRecord* w, uint32_t value, uint32_t keep);
void WindowSetGradientKind(GraphicWindowRecord* w, uint16_t kind);
void WindowSetGradientColors(GraphicWindowRecord* w, uint32_t value, uint32_t keep);
void WindowSwapGradientColors(GraphicWindowRecord* w);

// Pop-up commands by 1-based item number within the chosen submenu. The width menu's "Other" item asks for a width.
constexpr int32_t kLineSizeOtherItem = 13;
void LineKindCommand(GraphicWindowRecord* w, int32_t item);
void LineSizeCommand(GraphicWindowRecord* w, int32_t item);
void LineWidthCommand(GraphicWindowRecord* w, int32_t item); // the style bar's width entries: LineSizeCommand
void LineCapsCommand(GraphicWindowRecord* w, int32_t item);  // caps item - 1
void ArrowForeCommand(GraphicWindowRecord* w, int32_t item);
void ArrowBackCommand(GraphicWindowRecord* w, int32_t item);
void ArrowBeginCommand(GraphicWindowRecord* w, int32_t item); // the begin-arrow menu: ArrowForeCommand
void ArrowEndCommand(GraphicWindowRecord* w, int32_t item);   // the end-arrow menu: ArrowBackCommand
// The Line and Fill pop-ups' own items: the colour item chosen itself runs the colour picker, "Without Filling"
// clears the fill; the rest are the style list's items (below).
void LinePopupCommand(GraphicWindowRecord* w, int32_t item);
void FillPopupCommand(GraphicWindowRecord* w, int32_t item);
// The style list's items of the Line and Fill pop-ups: "Save Style …" asks for a name, "Delete Style" deletes the
// style the update marked, a style item applies that style.
void LineStyleCommand(GraphicWindowRecord* w, int32_t item);
void FillStyleCommand(GraphicWindowRecord* w, int32_t item);
// The first style item of each pop-up.
constexpr int32_t kLineFirstStyleItem = 11, kFillFirstStyleItem = 10, kTextFirstStyleItem = 11;
void FillHatchCommand(GraphicWindowRecord* w, int32_t item);
void FillPatternCommand(GraphicWindowRecord* w, int32_t item); // the style bar's hatch entries: FillHatchCommand
void FillGradientCommand(GraphicWindowRecord* w, int32_t item);

// Swatch entry points: they act on the front schematic or symbol-editor window, nothing otherwise.
void LineColorChoose(int32_t swatch, int32_t palette);
void LineTransparencyChoose(int32_t swatch);
void FillColorChoose(int32_t swatch, int32_t palette);
void FillTransparencyChoose(int32_t swatch);
void FillPatternChoose(int32_t swatch);
void GradientKindChoose(uint16_t kind);
void GradientColorChoose(int32_t swatch, uint32_t mask, int32_t palette);
void GradientTransparencyChoose(int32_t swatch, uint32_t mask);
// The swatch grids' choice: the cell under the mouse (hover) of a pattern, colour, shade or gradient grid goes to
// the entry point of the grid's attribute (the line, fill, gradient and text colours by CurrentPaletteId, the
// gradient colours by SwatchPaletteId). SwatchChoiceInstall makes it the grids' choose handler.
void SwatchApplyChoice(const SwatchGrid& grid);
void SwatchChoiceInstall();
