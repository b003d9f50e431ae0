// The info fields of a drawing window's info bar: the position and geometry of the selection (X, Y, W, H, length,
// radius, angle, sweep and rotation) computed from the selected objects, which fields the bar shows for the kind of
// object selected, and the texts the fields show in the drawing's unit.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/short_string.h"

struct GraphicRecord;
struct GraphicWindowRecord;
struct ItemBar;

// Field ids: the ids of the info bar's edit fields and the bits of the record's changed-value word.
constexpr int32_t kInfoX = 1;
constexpr int32_t kInfoY = 2;
constexpr int32_t kInfoW = 4;
constexpr int32_t kInfoH = 8;
constexpr int32_t kInfoAngle = 16;
constexpr int32_t kInfoSweep = 32;
constexpr int32_t kInfoRotation = 64;
constexpr int32_t kInfoRadius = 128;
constexpr int32_t kInfoLength = 256;

// Where each value is kept in the record's infoValues.
enum InfoValue : int32_t {
    kInfoValueX,
    kInfoValueY,
    kInfoValueW,
    kInfoValueH,
    infoRadius, // -1 when the object has none
    infoRotation,
    infoLength,
    infoAngle,
    infoSweep,
};

// Layout codes: which fields the bar shows (the record's infoField keeps the code, 0x1000 added while the bar still
// has to be redrawn in full; negative until a layout has been chosen).
constexpr int32_t kInfoLayoutNothing = 0;  // X, Y, W, H, no texts
constexpr int32_t kInfoLayoutPoint = 1;    // X, Y
constexpr int32_t kInfoLayoutLine = 2;     // X, Y, length, angle
constexpr int32_t kInfoLayoutBox = 4;      // X, Y, W, H, rotation
constexpr int32_t kInfoLayoutRounded = 5;  // X, Y, W, H, radius, rotation
constexpr int32_t kInfoLayoutRadiused = 6; // point lists with a corner radius: X, Y, W, H, radius
constexpr int32_t kInfoLayoutArc = 7;      // X, Y, W, H, angle, sweep, rotation
constexpr int32_t kInfoLayoutPoints = 8;   // point lists, paths: X, Y, W, H
constexpr int32_t kInfoLayoutSeveral = 15; // the box round several objects
constexpr int32_t kInfoRedrawAll = 0x1000;

// The bar's positions (0 to 21) each layout shows, one bit per position.
uint32_t InfoLayoutMask(int32_t layout);

// Computes the values and the layout for the selection: one selected object that is the current one gives its own
// values; several give the box round them; nothing selected (or an open text editor) gives the user origin and no
// texts.
void InfoFromSelection(GraphicRecord* g);
// The values of one object, by its main item.
void InfoFromObject(GraphicRecord* g, int32_t entry);
// The values of an object being shaped by its handle: a point list shows its last segment (X, Y, length, angle),
// any other object what InfoFromObject shows.
void InfoFromDraggedObject(GraphicRecord* g, int32_t entry);
// A new layout code arranges the window's info bar for it and asks for a full redraw.
void InfoSetLayout(GraphicRecord* g, int32_t layout);
// Shows the positions of the mask and hides the others, packing the shown items from the left; the close box keeps
// its place at the right end.
void InfoBarArrange(ItemBar* bar, uint32_t mask);
// Redraws the whole bar after a new layout, else the fields whose values changed.
void InfoBarUpdate(GraphicRecord* g, GraphicWindowRecord* w);
// The position and size fields take the rect's values; each changed value marks its field for redrawing.
void InfoSetRect(GraphicRecord* g, const FloatRect& r);
// Lets the rail object's drags show the dragged item's rect in the info bar of the window showing the record.
void InfoInstallHooks();
void InfoBarRedrawChanged(GraphicRecord* g, ItemBar* bar);
// A layout is chosen afresh for the record's selection and the bar redrawn (the window's drawing record when one is
// attached to it).
void InfoRelayout(GraphicRecord* g);
inline constexpr auto& InfoFieldsResetState = InfoRelayout;
void InfoForceLayout(GraphicWindowRecord* w);
inline constexpr auto& InfoFieldsRefresh = InfoForceLayout;

// The text a field shows: lengths in the drawing's unit with its name, angles in degrees with two decimals; empty
// without a unit record, before a layout has been chosen and while nothing is selected.
void InfoFieldText(const GraphicRecord* g, int32_t field, ShortString& out);
// The unit's template filled with |value| x factor, rounded, "-" in front of a negative value, the unit name after
// it; trailing zeros stay (40 units in millimetres read "10.00mm").
void InfoFormatLength(const GraphicRecord* g, ShortString& out, float value);
// "##0.00°" filled with |angle| x 100, rounded, "-" in front of a negative angle ("30.50°").
void InfoFormatAngle(ShortString& out, float angle);
