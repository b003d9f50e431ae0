// The single undo step of a drawing record: recorders that overwrite it with what an operation needs to be reversed,
// and UndoPerform, which reverses it and, called again, redoes it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/short_string.h"

// The action block after the undo buffer's 8-byte header; fields a kind does not use stay 0.
struct UndoAction {
    uint32_t size;  // 0
    uint32_t kind;  // 1 to 28; kUndoUndone while the step is undone
    uint32_t part;  // handle code or mode bits (objPart), or the kind's own parameter
    uint32_t data;  // object kind byte (objKind) or an option word
    uint32_t layer; // the current layer when the step was recorded
    int32_t index;  // selIndex
    int32_t count;  // entries in the step's data, or the selection count
    float value;    // scale percentage
    float angle;    // rotation angle in degrees
    float x;        // offset or centre
    float y;
};
static_assert(sizeof(UndoAction) == 44);

constexpr uint32_t kUndoUndone = 128;
constexpr int32_t kUndoActionAt = 8; // the action block's offset in the buffer
constexpr int32_t kUndoDataAt = 52;  // the step's data

enum UndoKind : uint32_t {
    kUndoSelection = 1,
    kUndoDelete = 2,
    kUndoMove = 3,
    kUndoResize = 4,
    kUndoFlip = 8,
    kUndoRotate = 9,
    kUndoScale = 10,
    kUndoPositions = 11,
    kUndoLock = 12,
    kUndoUnlock = 13,
    kUndoOrderFront = 17,
    kUndoOrderBack = 18,
    kUndoOrder = 19,
    kUndoArrows = 20,
    kUndoLineStyle = 21,
    kUndoFill = 22,
    kUndoTextStyle = 23,
    kUndoTextEdit = 24,
    kUndoObject = 25,
    kUndoList = 26,
    kUndoRail = 27,
    kUndoLayerDelete = 28,
};

// Records of the attribute steps, one per object, after the action block. The text style step keeps
// {u32 index, whole block} per object instead, since laying texts out again must give their frames back exactly.
struct UndoArrowRecord {
    uint32_t index;
    uint16_t fore;
    uint16_t back;
};
static_assert(sizeof(UndoArrowRecord) == 8);
struct UndoLineRecord {
    uint32_t index;
    uint16_t dash;
    uint16_t caps;
    float width;
    uint32_t color;
};
static_assert(sizeof(UndoLineRecord) == 16);
struct UndoFillRecord {
    uint32_t index;
    uint16_t kind;
    uint16_t wide;
    uint32_t color;
};
static_assert(sizeof(UndoFillRecord) == 12);

// Starts a new step: the kept editor text is released and the buffer holds only this block, step count 1.
void UndoBegin(GraphicRecord* g, const UndoAction& block);
// The stored action block; none when no step is stored.
const UndoAction* UndoCurrentAction(GraphicRecord* g);
// The action block behind the undo data's header; none when the data is too short to hold one.
const UndoAction* UndoActionBlock(const DataBuffer* undo);

// Recorders; each does nothing when the record has no undo buffer.
// After objects were added and left selected (undone by deleting them) / before the selection is deleted. With
// `first`, nothing before that entry is selected: the selection is looked for from there on.
void UndoRecordSelection(GraphicRecord* g, int32_t first = 1);
void UndoRecordDelete(GraphicRecord* g);
void UndoRecordMove(GraphicRecord* g, float dx, float dy, uint32_t part);
// Copies {u32 index, whole block} of the objects a handle drag of a multiple selection is about to resize (the
// selected ones of objKind), taken before the drag; empty when the negated offset reverses the drag exactly.
std::vector<uint8_t> UndoCopyResizeBlocks(GraphicRecord* g);
// After a handle drag of a multiple selection: the offset, the handle code, objKind and the index list of the
// selected objects of that kind. With copies taken before the drag, they follow the index list, and undo and redo
// exchange them with the objects' blocks instead of resizing by the negated offset.
void UndoRecordResize(GraphicRecord* g, float dx, float dy, uint32_t part, const std::vector<uint8_t>& before = {});
void UndoRecordFlip(GraphicRecord* g, FloatPoint centre, int32_t direction);
void UndoRecordRotate(GraphicRecord* g, FloatPoint centre, float angle);
void UndoRecordScale(GraphicRecord* g, FloatPoint centre, float percent, uint32_t options);
// Before Lock (lock true) or Unlock: the entries whose Locked bit the command is about to change, the members of
// the selected groups included, so that undo and redo switch exactly those.
void UndoRecordLockChange(GraphicRecord* g, bool lock);
void UndoRecordOrderFront(GraphicRecord* g);
void UndoRecordOrderBack(GraphicRecord* g);
void UndoRecordArrows(GraphicRecord* g);
void UndoRecordLineStyle(GraphicRecord* g);
void UndoRecordFill(GraphicRecord* g);
void UndoRecordTextStyle(GraphicRecord* g);
// Whole copies of the blocks of the selected objects and of their groups' members, for the commands whose change no
// offset or matrix describes (natural size, grid alignment, distribution). The step is kept and reversed as a text
// style step is: undo and redo exchange the blocks.
void UndoRecordBlocks(GraphicRecord* g);
// Copies of the current object's (selIndex) whole block. A run of the same kind on the same object with the same
// selection count keeps the first copy, so that the run is undone in one go.
void UndoRecordObject(GraphicRecord* g);
// The same step before a change of the single selected element's own (a field's code, a typed value).
inline constexpr auto& UndoRecordObjectChange = UndoRecordObject;
void UndoRecordList(GraphicRecord* g);
void UndoRecordListEdit(GraphicRecord* g);
inline constexpr auto& UndoRecordRail = UndoRecordListEdit;
void UndoRecordLayerDelete(GraphicRecord* g);
// What the undo of a layer deletion runs on the step's layer, made current first: the deletion again (redo), or its
// undoing (undo), each with what follows the layer (the references of its symbols, the current layer, the views).
// The layer list installs its own; without them the step changes nothing.
struct UndoLayerSteps {
    void (*deleteCurrent)(GraphicRecord* g) = nullptr;
    void (*undeleteCurrent)(GraphicRecord* g) = nullptr;
};
void UndoLayerStepsInstall(const UndoLayerSteps& steps);
// When the in-place editor opens on the current object: a copy of its block, and the text it starts with kept in
// the record, so that the undo puts both back.
void UndoRecordTextEdit(GraphicRecord* g, const ShortString& text);
// Applies the kept editor text again to the object of the text-edit step through the commit's routes: list cells,
// page fields and label fields on a page, label fields on a symbol canvas.
void EditReapplyText(GraphicRecord* g);

// Lets the row editor of rail objects record its undo step before a key changes the element.
void UndoInstallHooks();

// Undoes the stored step, or redoes it when it is undone; with no step it only deselects.
void UndoPerform(GraphicRecord* g);
