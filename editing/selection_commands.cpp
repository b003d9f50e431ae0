// Edit commands on the selection of a page or symbol canvas: clipboard, Duplicate, Lock, stacking order, dates.
#include "editing/selection_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/dates.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_census.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "editing/clipboard.h"
#include "editing/info_bar_hooks.h"
#include "editing/selection_delete.h"
#include "editing/symbol_editor_fields.h"
#include "editing/text_attributes.h"
#include "editing/text_edit_hooks.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "editing/wires.h"
#include "lists/reference_sync.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "ui/text_field.h"

namespace {

constexpr uint32_t kFieldKen = 0xC1, kFieldOrt = 0xC3, kFieldQue = 0xC6, kFieldQueBez = 0xCF;

bool IsPage(const GraphicRecord* g) {
    return (g->kind & kGraphicPage) != 0;
}

bool Chosen(GraphicRecord* g, const ObjectEntry* e) {
    return e && !(e->status & kStatusDeleted) && (e->status & kStatusSelected) && ObjIsEditable(g, e);
}

// The closing steps of a command that changed the drawing.
void ChangedDrawing(GraphicRecord* g) {
    GraphicWindowUpdateMenus(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
}

// The last entry of the group that opens at index i (i itself for an entry that opens none).
int32_t UnitEnd(GraphicRecord* g, int32_t i, int32_t n) {
    int32_t depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, i)->status), 0);
    while (depth > 0 && i < n)
        depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, ++i)->status), depth);
    return i;
}

// Whether a canvas may take another label field of the entry's kind; a page takes every copy.
bool SymbolMayDuplicate(GraphicRecord* g, const ObjectEntry* e) {
    uint32_t kind = ObjStatusKind(e->status);
    if (IsPage(g) || !KindIsLabelField(kind)) return true;
    return g->fieldSlots[kind - kKindFieldFirst] != 0;
}

// Copies the entry at index i at the end of the index, undeleted into the source's layer and unlocked; the
// source loses its Selected mark. Returns the copy's index, 0 when there was no room.
int32_t DuplicateEntry(GraphicRecord* g, int32_t i) {
    ObjectEntry source = *ObjIndexEntry(g, i);
    uint32_t offset = ObjDuplicateBlock(g, source.offset);
    if (!offset) return 0;
    ObjectEntry copy = source;
    copy.offset = offset;
    copy.status = (source.status & ~kStatusLocked) | kStatusDeleted;
    if (ObjIndexAppend(g, copy) < 1) return 0;
    int32_t at = ObjIndexCount(g);
    ObjUndelete(g, ObjIndexEntry(g, at));
    ObjIndexEntry(g, i)->status &= ~kStatusSelected;
    uint32_t kind = ObjStatusKind(copy.status);
    if (kind == kFieldKen || kind == kFieldOrt || kind == kFieldQue || kind == kFieldQueBez)
        ObjClearItemString(g, offset);
    return at;
}

// The stacking commands reorder units: a group with its members, or a single entry. A unit counts as selected when
// its first entry is selected and editable.
struct Unit {
    std::vector<ObjectEntry> entries;
    bool selected;
};

std::vector<Unit> IndexUnits(GraphicRecord* g) {
    std::vector<Unit> units;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        int32_t end = UnitEnd(g, i, n);
        Unit u;
        u.selected = Chosen(g, ObjIndexEntry(g, i));
        // A canvas moves its label fields only with the rest of the drawing, never by themselves.
        if (!IsPage(g) && KindIsLabelField(ObjStatusKind(ObjIndexEntry(g, i)->status))) u.selected = false;
        for (int32_t k = i; k <= end; ++k)
            u.entries.push_back(*ObjIndexEntry(g, k));
        units.push_back(std::move(u));
        i = end;
    }
    return units;
}

void StoreUnits(GraphicRecord* g, const std::vector<Unit>& units) {
    GraphicCensusForget(g);
    int32_t i = 0;
    for (const Unit& u : units)
        for (const ObjectEntry& e : u.entries)
            *ObjIndexEntry(g, ++i) = e;
    g->selIndex = 0;
    i = 0;
    for (const Unit& u : units) {
        if (u.selected) g->selIndex = i + 1;
        i += int32_t(u.entries.size());
    }
    GraphicInvalSelection(g);
    GraphicUpdateSelection(g);
}

// How the wires attached to the selection behave while it is cut, deleted or duplicated, from the window's trace and
// break switches.
void GraphicPrepareConnections(GraphicRecord* g, uint32_t windowOptions) {
    GraphicWireModeReset(g, windowOptions);
}

void GraphicPrepareConnectionsForMove(GraphicRecord* g, uint32_t windowOptions) {
    GraphicWireModeBegin(g, windowOptions);
}

void GraphicRecalcSelectionBounds(GraphicRecord* g) {
    GraphicRecalcSelection(g);
}

// The copies of symbols take their places among the project's references and their label fields follow.
void GraphicRelinkDuplicatedSymbols(GraphicRecord* g) {
    SymRefSyncAfterEdit(g);
    SymbolSyncFields(g);
}

} // namespace

// ---- Clipboard commands

OSStatusCode GraphicCopyToClipboard(GraphicRecord* g) {
    if (!g) return kStatusSilent;
    if (IsPage(g)) GraphicRefreshSelectedFields(g);
    return ClipboardCopy(g);
}

OSStatusCode EditDrawingCut(GraphicRecord* g, uint32_t windowOptions) {
    if (!g) return kStatusSilent;
    GraphicPrepareConnections(g, windowOptions);
    GraphicCompact(g);
    // Only what reached the clipboard may go: a copy that failed leaves the drawing as it was.
    if (GraphicCopyToClipboard(g) != kStatusOK) return kStatusSilent;
    UndoRecordDelete(g);
    SelectionDelete(g);
    ChangedDrawing(g);
    return kStatusOK;
}

void GraphicDeleteSelection(GraphicRecord* g, uint32_t windowOptions) {
    if (!g) return;
    GraphicPrepareConnections(g, windowOptions);
    GraphicCompact(g);
    UndoRecordDelete(g);
    SelectionDelete(g);
    ChangedDrawing(g);
}

int32_t GraphicPasteFromClipboard(GraphicRecord* g, int32_t inPlace) {
    if (!g) return 0;
    int32_t pasted = ClipboardPaste(g, inPlace);
    if (pasted < 1) return 0;
    SymRefRelinkDeletedContacts(g);
    UndoRecordSelection(g);
    ChangedDrawing(g);
    g->kind |= kGraphicDuplicateStarted | kGraphicDuplicateMoved;
    return pasted;
}

// ---- Duplicate

void DuplicateOffset(GraphicRecord* g, const FloatBounds& box) {
    GraphicUpdateDuplicateOffset(g, box);
}

void SelectionDuplicate(GraphicRecord* g, FloatPoint offset) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!Chosen(g, e) || !SymbolMayDuplicate(g, e)) continue;
        int32_t end = UnitEnd(g, i, n);
        for (int32_t k = i; k <= end; ++k) {
            bool head = k == i;
            bool wasSelected = (ObjIndexEntry(g, k)->status & kStatusSelected) != 0;
            int32_t copy = DuplicateEntry(g, k);
            // Members keep their own Selected state in the copy, as in the source.
            if (copy && !head && !wasSelected) ObjIndexEntry(g, copy)->status &= ~kStatusSelected;
        }
        i = end;
    }
    GraphicRecountSelection(g);
    GraphicMoveSelection(g, offset.x, offset.y);
    GraphicRelinkDuplicatedSymbols(g);
}

void GraphicDuplicateSelection(GraphicRecord* g, uint32_t windowOptions) {
    if (!g || g->selCount < 1) return;
    g->kind |= kGraphicDuplicating;
    FloatBounds box{};
    GraphicGetSelectionBox(g, box);
    GraphicDuplicateOffset(g, box);
    GraphicPrepareConnectionsForMove(g, windowOptions);
    SelectionDuplicate(g, g->dupOffset);
    GraphicRecalcSelectionBounds(g);
    if (g->objPart & DragModeInsert) GraphicInsertSymbolsInWires(g);
    UndoRecordSelection(g);
    ChangedDrawing(g);
    GraphicRefreshInfo(g);
    g->kind &= ~(kGraphicDuplicateStarted | kGraphicDuplicating);
}

// ---- Lock and Unlock

// The number of selected objects (a group counts once) whose lock changed.
static int32_t SetLocked(GraphicRecord* g, bool lock) {
    int32_t n = ObjIndexCount(g);
    int32_t changed = 0;
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!Chosen(g, e) || bool(e->status & kStatusLocked) == lock) continue;
        int32_t end = UnitEnd(g, i, n);
        for (int32_t k = i; k <= end; ++k) {
            ObjectEntry* m = ObjIndexEntry(g, k);
            m->status = lock ? m->status | kStatusLocked : m->status & ~kStatusLocked;
        }
        changed += 1;
        i = end;
    }
    GraphicInvalSelection(g);
    return changed;
}

int32_t SelectionLock(GraphicRecord* g) {
    return SetLocked(g, true);
}

int32_t SelectionUnlock(GraphicRecord* g) {
    return SetLocked(g, false);
}

// ---- Stacking order

void OrderToFront(GraphicRecord* g) {
    std::vector<Unit> units = IndexUnits(g);
    std::stable_partition(units.begin(), units.end(), [](const Unit& u) { return !u.selected; });
    StoreUnits(g, units);
}

void OrderToBack(GraphicRecord* g) {
    std::vector<Unit> units = IndexUnits(g);
    std::stable_partition(units.begin(), units.end(), [](const Unit& u) { return u.selected; });
    StoreUnits(g, units);
}

void OrderForward(GraphicRecord* g) {
    std::vector<Unit> units = IndexUnits(g);
    // From the end towards the start: a selected unit passes the unit above it; the run already on top stays.
    for (size_t i = units.size(); i-- > 1;)
        if (units[i - 1].selected && !units[i].selected) std::swap(units[i - 1], units[i]);
    StoreUnits(g, units);
}

void OrderBackward(GraphicRecord* g) {
    std::vector<Unit> units = IndexUnits(g);
    for (size_t i = 1; i < units.size(); ++i)
        if (units[i].selected && !units[i - 1].selected) std::swap(units[i - 1], units[i]);
    StoreUnits(g, units);
}

// ---- Dates

void DateInsert(GraphicRecord* g) {
    if (!g) return;
    ShortString text;
    DateFormatText(text, DateGetToday(), g->dateFormat);
    if (EditIsActive(g)) {
        static_cast<void>(EditInsertText(g, std::string_view(reinterpret_cast<const char*>(text.text), text.length)));
        return;
    }
    PenLoadFromWindow(g);
    GraphicDeselectAll(g);
    FloatPoint at{};
    GraphicGetInsertPoint(g, at);
    int32_t before = ObjIndexCount(g);
    TextItemHead head{kKindText, 0, {at.x, at.y, 160.0f, Pen.textSize}, 0, int16_t(text.length)};
    ObjNewText(g, head, text.text, FourCC("text"), kStatusSelected);
    if (ObjIndexCount(g) == before) return;
    if (ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g))) {
        ObjNormalize(g, e);
        GraphicInvalEntry(g, e);
    }
    GraphicUpdateSelection(g);
    UndoRecordSelection(g);
    ChangedDrawing(g);
    GraphicRefreshInfo(g);
}

bool DateFormatCommand(GraphicRecord* g, int32_t format) {
    if (!g || format < 0 || format > 9) return false;
    g->dateFormat = int16_t(format);
    if (g->selCount < 1 || !GraphicSetDateFormat(g, format)) return false;
    GraphicUpdateSelection(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    return true;
}
