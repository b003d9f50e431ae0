// Selection and hit testing: the Selected bit of each entry and the drawing record's summary (count, last index,
// bounds) kept consistent; click, Shift-click, Select All, Deselect All and marquee selection; groups and symbols
// selected by their head and expanded to their members for the commands that move entries.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"

// Selection state.
int32_t GraphicSelectionCount(const GraphicRecord* g);
void GraphicUpdateSelection(GraphicRecord* g);
void GraphicRecountSelection(GraphicRecord* g);
void GraphicSelectFirst(GraphicRecord* g, ObjectEntry* entry);
inline constexpr auto& GraphicSelectEntry = GraphicSelectFirst;
void GraphicInvalSelection(GraphicRecord* g);
inline constexpr auto& GraphicInvalSelectionRect = GraphicInvalSelection;
void GraphicRefreshSelection(GraphicRecord* g);
void GraphicRecalcSelection(GraphicRecord* g);
// The same for a record none of whose entries before entry `first` is selected: only the entries from there on are
// counted.
void GraphicRecalcSelectionFrom(GraphicRecord* g, int32_t first);
void GraphicUpdateSelectionFrom(GraphicRecord* g, int32_t first);
void GraphicRefreshSelectionBoth(GraphicRecord* g);
void GraphicRefreshSelectionRect(GraphicRecord* g, bool update);
inline constexpr auto& GraphicRefreshSelectionIf = GraphicRefreshSelectionRect;
void GraphicInvalSelectionRotated(GraphicRecord* g, float cx, float cy, float degrees);
void GraphicOffsetSelectionRect(GraphicRecord* g, float dx, float dy);
inline constexpr auto& GraphicOffsetSelectionBounds = GraphicOffsetSelectionRect;
void ObjMarkDeleted(GraphicRecord* g, ObjectEntry* entry);

// Single entries.
void ObjSelect(GraphicRecord* g, ObjectEntry* entry);
void ObjDeselect(GraphicRecord* g, ObjectEntry* entry);
void ObjSelectOnly(GraphicRecord* g, int32_t n);
void GraphicSelectMarked(GraphicRecord* g);
void ObjSelectWireNet(GraphicRecord* g, ObjectEntry* entry);
void ObjSelectSlotCompanions(GraphicRecord* g, ObjectEntry* entry);
// With Command held: a contact slot takes its companion fields, a line its whole wire net.
void ObjSelectExtras(GraphicRecord* g, ObjectEntry* entry);
// Click on entry n (Shift toggles); 1 when entry n is selected afterwards.
int32_t GraphicClickSelect(GraphicRecord* g, int32_t n);

// Whole selection.
void GraphicDeselectAll(GraphicRecord* g);
void GraphicDeselectAllLayers(GraphicRecord* g);
void GraphicSelectAll(GraphicRecord* g);
// True when the element lies in the marquee (document units): enclosed, or touched while Option is held.
bool ObjHitRect(GraphicRecord* g, ObjectEntry* entry, const FloatBounds& marquee);
// Marquee in the page view's coordinates; toggles the elements it finds.
void GraphicMarqueeToggle(GraphicRecord* g, const FloatBounds& marquee);
inline constexpr auto& GraphicMarqueeSelect = GraphicMarqueeToggle;
void GraphicSelectGroups(GraphicRecord* g);
inline constexpr auto& GraphicExpandGroupSelection = GraphicSelectGroups;
void GraphicUnselectMembers(GraphicRecord* g);
inline constexpr auto& GraphicCollapseGroupSelection = GraphicUnselectMembers;
