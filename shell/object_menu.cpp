// The Object menu's commands.
#include "shell/object_menu.h"

#include <cmath>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/arrange.h"
#include "editing/object_clicks.h"
#include "editing/info_bar_hooks.h"
#include "editing/text_edit_hooks.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "lists/reference_sync.h"
#include "render/bounds.h"
#include "render/list_editing.h"
#include "render/list_table.h"
#include "render/selection.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/menu_state_hooks.h"
#include "ui/item_bar.h"
#include "ui/layout_dialogs.h"
#include "ui/value_dialogs.h"

namespace {

// The item of the tool column whose value is the parallel-lines count.
constexpr int32_t kLineCountItem = 5;
// This bit has the same place in the window's option word, in the scale dialog's options and in
// the options passed to the scaling and its undo step, so it is masked and handed on without
// shifting.
constexpr uint32_t kScaleLinesOption = 0x10000;

// The front document window's drawing window record when it is a symbol editor or (unless schematicOnly) the
// schematic window and shows a drawing; none otherwise.
GraphicWindowRecord* FrontDrawing(bool schematicOnly = false) {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    // The schematic window passes either way; the symbol editor passes only while schematicOnly is
    // false.
    if (kind != kWindowSchematic && (schematicOnly || kind != kWindowSymbolEditor)) return nullptr;
    GraphicWindowRecord* w = GraphicWindowRecordOf(front);
    // Callers test only the returned pointer and then use its graphic unchecked, so a record
    // without a drawing has to come back as null here.
    return w && w->graphic ? w : nullptr;
}

// The common end of the commands that change the drawing's geometry, order or lists. It runs after
// the change, so that the preview and the menu state are computed from the new drawing.
void Finish(GraphicWindowRecord* w) {
    GraphicMarkModified(w->graphic);
    GraphicUpdatePreview(w->graphic);
    MenuUpdateFront();
}

// The point starts at 0, 0, so it has a defined value even if the call leaves it untouched.
FloatPoint Centre(GraphicRecord* g) {
    FloatPoint centre{0, 0};
    GraphicSelectionCenter(g, centre);
    return centre;
}

// The centre is taken once, before the objects change, and the same point goes into the undo step.
// The scaling takes a factor and the undo step the percentage: 150 is applied as 1.5 and recorded
// as 150.
void ScaleBy(GraphicWindowRecord* w) {
    GraphicRecord* g = w->graphic;
    FloatPoint centre = Centre(g);
    uint32_t options = w->option & kScaleLinesOption;
    GraphicScaleSelection(g, centre, w->scalePercent / 100.0f, options);
    UndoRecordScale(g, centre, w->scalePercent, options);
    Finish(w);
}

// The angle is a parameter and is not stored here; callers that want Rotate By to repeat it set
// w->rotateAngle themselves.
void RotateBy(GraphicWindowRecord* w, float angle) {
    GraphicRecord* g = w->graphic;
    FloatPoint centre = Centre(g);
    GraphicRotateSelection(g, centre.x, centre.y, angle);
    UndoRecordRotate(g, centre, angle);
    Finish(w);
}

// The undo steps of the stacking commands: forwards for Bring to Front and Bring Forward, backwards for the others.
void UndoRecordArrangeForward(GraphicRecord* g) {
    UndoRecordOrderFront(g);
}
void UndoRecordArrangeBackward(GraphicRecord* g) {
    UndoRecordOrderBack(g);
}

void GraphicRestoreOriginalSize(GraphicRecord* g) {
    GraphicOriginalSize(g);
}

// A new list table in two steps, the table and its columns, then laid out.
uint32_t ListTableCreate(GraphicRecord* g, uint32_t kind, int32_t columns, float size) {
    return ListCreate(g, kind, columns, size);
}
int32_t ListTableFill(GraphicRecord* g, uint32_t kind, int32_t columns, float size) {
    return ListAddColumns(g, kind, columns, size);
}
void ListTableLayout(GraphicRecord* g) {
    GraphicRefreshNewLists(g);
}

// The settings dialog of the list table at the index applied as one undo step; false when cancelled.
bool ListTableChange(GraphicRecord* g, int32_t index) {
    return ListSettingsEdit(g, index);
}

} // namespace

void ObjectArrangeCommand(int item) {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w || item < 1 || item > 4) return;
    GraphicRecord* g = w->graphic;
    // The step is recorded before the stacking order changes, whereas scaling, rotating and
    // flipping are recorded afterwards from their centre and value.
    if (item <= 2)
        UndoRecordArrangeForward(g);
    else
        UndoRecordArrangeBackward(g);
    switch (item) {
    case 1:
        GraphicBringToFront(g);
        break;
    case 2:
        GraphicBringForward(g);
        break;
    case 3:
        GraphicSendBackward(g);
        break;
    // Only item 4 gets here, as the range was checked on entry.
    default:
        GraphicSendToBack(g);
        break;
    }
    Finish(w);
    GraphicWindowSetTool(w, 0);
}

void ObjectScaleDialogCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    ScaleDialogRecord record{{w->scalePercent, 5.0f, 50000.0f, 6}, w->option & kScaleLinesOption};
    // A result of 0 leaves the window's factor and option as they were.
    if (DialogScale(record, 8320) == 0) return;
    w->scalePercent = record.value.value;
    // Only the one bit is taken from the dialog and the window's other options stay: 0x30001 with
    // the bit cleared in the dialog becomes 0x20001.
    w->option = (w->option & ~kScaleLinesOption) | (record.options & kScaleLinesOption);
    // The title is renewed before the test for 100 %, because that return skips the menu update in
    // Finish although the stored factor may have changed.
    ObjectMenuUpdateTitle(w, 7);
    if (w->scalePercent == 100.0f) return;
    ScaleBy(w);
    GraphicWindowSetTool(w, 0);
}

void ObjectScaleByCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    ScaleBy(w);
    GraphicWindowSetTool(w, 0);
}

void ObjectOriginalSizeCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    // The sizes change in ways no matrix of the whole selection describes: the blocks are kept whole.
    UndoRecordBlocks(w->graphic);
    GraphicRestoreOriginalSize(w->graphic);
    Finish(w);
}

void ObjectFlipCommand(int direction) {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w || (direction != 1 && direction != 2)) return;
    GraphicRecord* g = w->graphic;
    FloatPoint centre = Centre(g);
    GraphicFlipSelection(g, centre, direction);
    UndoRecordFlip(g, centre, direction);
    Finish(w);
    GraphicWindowSetTool(w, 0);
}

void ObjectRotateCommand(int item) {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w || item < 1 || item > 4) return;
    if (item <= 3) {
        // Items 1, 2 and 3 give 90, 180 and 270; the angle is kept in the window so that Rotate By
        // can repeat it.
        w->rotateAngle = 90.0f * float(item);
        RotateBy(w, w->rotateAngle);
        ObjectMenuUpdateTitle(w, 13);
        return;
    }
    ValueDialogRecord record{w->rotateAngle, 0.0f, 999.0f, 7};
    if (DialogRunValue(record, 8330) == 0) return;
    // Whole turns are dropped: 450 becomes 90, while 360 and 720 become 0. The reduced angle is
    // what the window keeps and the menu title is renewed from, even when it is 0 and nothing is
    // rotated.
    float angle = std::fmod(record.value, 360.0f);
    w->rotateAngle = angle;
    ObjectMenuUpdateTitle(w, 13);
    if (angle == 0) return;
    RotateBy(w, angle);
    GraphicWindowSetTool(w, 0);
}

void ObjectRotateByCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    RotateBy(w, w->rotateAngle);
    GraphicWindowSetTool(w, 0);
}

void ObjectAlignCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    UndoRecordBlocks(w->graphic);
    GraphicAlignToGrid(w->graphic);
    Finish(w);
}

void ObjectDistributeCommand(int item) {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w || item < 1 || item > 3) return;
    // The count is tested before the undo step is recorded, so a selection that is too small or
    // too large leaves no step behind.
    int32_t n = GraphicDistributeCount(w->graphic);
    if (n < 3 || n > 50) return;
    // Groups move with all their members and point lists with all their points: the blocks are kept whole, so
    // that the undo puts back every point, not only the first ones.
    UndoRecordBlocks(w->graphic);
    GraphicDistribute(w->graphic, item);
    Finish(w);
}

void ObjectLockCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    // The flag tells the two directions apart, true for locking and false for unlocking; the step
    // is recorded before the change.
    UndoRecordLockChange(w->graphic, true);
    GraphicLockSelection(w->graphic);
    // Locking and unlocking mark the drawing and update the menus themselves instead of calling
    // Finish, which would also renew the preview.
    GraphicMarkModified(w->graphic);
    MenuUpdateFront();
    GraphicWindowSetTool(w, 0);
}

void ObjectUnlockCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    UndoRecordLockChange(w->graphic, false);
    GraphicUnlockSelection(w->graphic);
    GraphicMarkModified(w->graphic);
    MenuUpdateFront();
    GraphicWindowSetTool(w, 0);
}

uint32_t ObjectNewListKind(int item) {
    // The middle edition's three list tables: devices, parts and connections.
    if (EditionCurrent() == Edition::Dornel) {
        // This submenu has no separators, so its numbers differ from the full one: parts (0xA00)
        // is item 2 here and item 5 below.
        static constexpr uint32_t kDocKinds[] = {0x500, 0xA00, 0xE00};
        return item >= 1 && item <= 3 ? kDocKinds[item - 1] : 0;
    }
    // The zeros at items 2, 6 and 10 hold the places of the separators, so that item - 1 stays the
    // index: item 7 reads entry 6, 0x600.
    static constexpr uint32_t kKinds[] = {0x100, 0, 0x500, 0x900, 0xA00, 0, 0x600, 0x700, 0xE00, 0, 0xC00};
    return item >= 1 && item <= 11 ? kKinds[item - 1] : 0;
}

void ObjectNewListCommand(int item) {
    GraphicWindowRecord* w = FrontDrawing(true);
    uint32_t kind = ObjectNewListKind(item);
    if (!w || kind == 0) return;
    GraphicRecord* g = w->graphic;
    int32_t columns = DialogNewList(kind, 8430);
    if (columns >= 1) {
        // The old selection is dropped first, because the undo step below is recorded from the
        // selection and should cover the new table alone.
        GraphicDeselectAll(g);
        // The columns are added only once the table exists, and the steps below run only if at
        // least one was added.
        if (ListTableCreate(g, kind, columns, 80.0f) != 0 && ListTableFill(g, kind, columns, 80.0f) > 0) {
            ListTableLayout(g);
            UndoRecordSelection(g);
            GraphicUpdateSelectedBounds(g);
            SymRefSyncView(g);
            GraphicRecalcSelection(g);
            EditObjectMenusUpdate(g);
            Finish(w);
        }
    }
    // This also runs when the dialog was cancelled or no table came about.
    GraphicRefreshInfo(g);
}

void ObjectChangeListCommand() {
    GraphicWindowRecord* w = FrontDrawing(true);
    if (!w) return;
    GraphicRecord* g = w->graphic;
    // The index is looked up only when exactly one object is selected; the next line then checks
    // that the entry really is selected and is a list.
    ObjectEntry* e = g->selCount == 1 ? ObjIndexEntry(g, g->selIndex) : nullptr;
    if (!e || !(e->status & kStatusSelected) || ObjStatusKind(e->status) != kKindList) return;
    // The same settings dialog as a double-click on the table, one undo step.
    if (!ListTableChange(g, g->selIndex)) return;
    GraphicRefreshSelectionBoth(g);
    GraphicRefreshInfo(g);
    Finish(w);
}

// Only settings change here, not the drawing, so there is no undo step and nothing is marked
// modified.
void ObjectMultiLineCommand() {
    GraphicWindowRecord* w = FrontDrawing();
    if (!w) return;
    MultiLineRecord record{w->lineDeltaX, w->lineDeltaY, 0, w->lineCount, GraphicGetUnit(w->graphic) + 1};
    if (DialogMultiLine(record, 8380) == 0) return;
    w->lineDeltaX = record.dx;
    w->lineDeltaY = record.dy;
    // The window keeps the count in 16 bits, while the tool column and the preference receive the
    // dialog's value unconverted.
    w->lineCount = int16_t(record.count);
    ItemBarChangeItemValue(w->toolColumn, kLineCountItem, record.count);
    prf.PrfLineCount = record.count;
}
