// Layers of a drawing record and the layer list: the optional panel at the right edge of a schematic or symbol
// window with four cells (new, delete, move down, move up), a header row "All Layer", one row per layer with its
// visibility dot and name, a scroll bar and a count strip. The layer operations behind the panel and the style
// bar's layer pop-up live here too.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "core/status.h"

struct GraphicRecord;
struct GraphicWindowRecord;
struct Menu;
struct Win;

// ---- Layer operations on a drawing record ----
// The current layer becomes index (below the store's count), then GraphicLayersChanged.
void GraphicSetLayer(GraphicRecord* g, int32_t index);
// Redraws the style bar's layer cell of the record's window, then LayerPanelUpdate.
void GraphicLayersChanged(GraphicRecord* g);
// After a change of what is shown or editable: recounts the selection, updates the list, redraws the drawing.
void GraphicLayerViewChanged(GraphicRecord* g);
// The name a new layer is proposed under: "Layer N", N being the store's record count.
void LayerProposedName(GraphicRecord* g, ShortString& out);
// A new shown and plotted layer with the name becomes current. 0; -50 for an empty name or one longer than 250
// bytes, -108 when the store cannot take it.
[[nodiscard]] OSStatusCode LayerNew(GraphicRecord* g, const ShortString& name);
// The longest layer name in bytes, and the name dialogs that ask for new and changed names.
constexpr uint8_t kLayerNameMaximum = 250;
constexpr int32_t kDialogNewLayer = 8810;
constexpr int32_t kDialogRenameLayer = 8811;
// The new-layer dialog proposes the name LayerProposedName gives; on OK the layer is made (LayerNew). True when it
// was made.
bool LayerNewAsk(GraphicRecord* g);
// The rename dialog on the layer's name; on OK the layer is renamed. True when it was.
bool LayerRenameAsk(GraphicRecord* g, int32_t index);
// Renames layer index; the same checks as LayerNew; -50 also for no such layer.
[[nodiscard]] OSStatusCode LayerRename(GraphicRecord* g, int32_t index, const ShortString& name);
// Asks whether to delete the current layer with its objects and deletes it on confirmation, as one undo step (the
// drawing is compacted first); layer 0 is refused with a beep. True when it was deleted.
bool LayerDeleteAsk(GraphicRecord* g);
// Deletes every object on the current layer and marks the layer deleted; layer 0 becomes current.
void LayerDeleteCurrent(GraphicRecord* g);
// Undoes LayerDeleteCurrent for the current layer: its objects come back selected.
void LayerUndeleteCurrent(GraphicRecord* g);
// The two as the undo's layer steps.
void LayerListInstall();
// Shows or hides a layer; hiding it deselects its objects.
void LayerToggleShow(GraphicRecord* g, int32_t index);
// Every layer shown, "show only the current layer" off; the drawing and rows redrawn.
void LayerCommandShowAll(GraphicRecord* g);
// Exchange the current layer with the one below (Down) or above (Up) it in the store. Layer 0 never moves and no
// layer moves into place 0. The old index, or 0 (and a beep) when the move is not allowed.
int32_t LayerMoveDown(GraphicRecord* g);
int32_t LayerMoveUp(GraphicRecord* g);
// Exchanges store records a and b and the layer numbers of their objects; b becomes current.
void LayerSwap(GraphicRecord* g, int32_t a, int32_t b);
// Moves the selected objects of the current layer, with the members of selected groups, to the target layer.
void LayerMoveSelection(GraphicRecord* g, int32_t target);
// The commands of the layer-edit menu by item (1 new, 2 delete, 3 rename, 5 show all, 6 only current, 7 others
// grey, 8 hide/show current, 10 down, 11 up). New and renamed layers take the given name, or ask for one.
void LayerCommand(GraphicRecord* g, int32_t item, const ShortString* name = nullptr);
// Item 3 of the layer pop-up: all layers active; item k >= 4: the (k - 3)-th listed layer becomes current.
void LayerMenuSelect(GraphicWindowRecord* w, int32_t item);
// Fills the layer items of the layer pop-up (from item 4) and updates its layer-edit submenu (item 1) and the
// move-to-layer submenu (its item 12).
void LayerMenuUpdate(Menu* menu, GraphicWindowRecord* w);
// Moves the selection to layer item - 1 (an item of the move-to-layer submenu).
void LayerMenuMoveObjects(GraphicWindowRecord* w, int32_t item);
// An item of the layer-edit submenu on the window's drawing (LayerCommand).
void LayerMenuCommand(GraphicWindowRecord* w, int32_t item);
// The layer pop-up of the style bar's layer cell under the frame.
void LayerPopup(GraphicWindowRecord* w, const FloatRect& frame);
// The pop-up's layer item texts: a dot (filled with objects, hollow when empty) or a hyphen when hidden, two
// blanks, the name.
void LayerMenuItemText(GraphicRecord* g, int32_t index, ShortString& out);

// ---- The panel (part flag 0x800) ----
// Scroll value 0, the scroll bar and the four cells; the panel's frame comes with LayerPanelLayout.
void LayerPanelCreate(GraphicWindowRecord* w);
void LayerPanelDispose(GraphicWindowRecord* w);
// Places the panel in its rectangle (from the window's layout); hidden: hides the scroll bar.
void LayerPanelLayout(GraphicWindowRecord* w, const FloatRect& panel);
// Shows or hides the panel; the window's layout places the other parts again through the installed handler.
void LayerPanelToggle(GraphicWindowRecord* w);
// Narrows or widens the panel by dx (a move of its left edge); taken only while the width stays above 127.
bool LayerPanelWidenBy(GraphicWindowRecord* w, float dx);
void LayerPanelTrackResize(GraphicWindowRecord* w, float startX);
// 768 over the resize edge of a shown panel, else 0.
int32_t LayerPanelHitResizeEdge(const GraphicWindowRecord* w, float x, float y);
// 10 over a cell, 17 over the resize edge, else 0.
int32_t LayerPanelCursor(const GraphicWindowRecord* w, float x, float y);
// Draws the panel where it meets the region (all when none); state bit 1 = the window is active.
void LayerPanelDraw(GraphicWindowRecord* w, const FloatRect* region, uint32_t state);
// A click on a shown panel; 1 when it took the click.
int32_t LayerPanelClick(GraphicWindowRecord* w, float x, float y, int32_t clickCount);
void LayerPanelClickRow(GraphicWindowRecord* w, float x, float y, int32_t clickCount);
void LayerPanelClickBar(GraphicWindowRecord* w, float x, float y);
// Wheel over the rows (axis 1): scrolls by the delta (already multiplied by the window); 1 over the rows.
int32_t LayerPanelWheel(GraphicWindowRecord* w, float x, float y, float delta, int32_t axis);
void LayerPanelScrollAction(GraphicWindowRecord* w, int32_t part);
// The scroll range for a visible row-area height; returns the maximum.
int32_t LayerPanelUpdateScroll(GraphicWindowRecord* w, float visibleHeight);
void LayerPanelInvalRows(GraphicWindowRecord* w);
void LayerPanelUpdate(GraphicWindowRecord* w);
// Rectangles of the shown panel in the content view.
FloatRect LayerPanelRowArea(const GraphicWindowRecord* w);
FloatRect LayerPanelStatusStrip(const GraphicWindowRecord* w);
// The layer index a row stands for (row 1 the first listed layer); -1 for the header row and rows past the end.
int32_t LayerPanelRowLayer(GraphicRecord* g, int32_t row);

// A handler the window installs to lay out its parts again after the panel or the thumbnails were shown, hidden
// or resized; without one only the panel is redrawn.
void LayerPanelSetRelayout(void (*relayout)(GraphicWindowRecord* w));
void GraphicWindowRelayoutParts(GraphicWindowRecord* w);
