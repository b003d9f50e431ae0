// The single undo step of a drawing record: recording and reversing.
#include "editing/undo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_census.h"
#include "core/record_array.h"
#include "core/refresh_flags.h"
#include "core/shape_geometry.h"
#include "editing/apply_page_fields.h"
#include "editing/handle_drag.h"
#include "editing/info_bar_hooks.h"
#include "editing/selection_delete.h"
#include "editing/symbol_editor_fields.h"
#include "editing/transform.h"
#include "editing/wires.h"
#include "lists/apply_texts.h"
#include "lists/reference_sync.h"
#include "render/bounds.h"
#include "render/rail_editing.h"
#include "render/selection.h"

namespace {

UndoAction* Action(GraphicRecord* g) {
    if (!g || !g->undo || DataLength(g->undo) < size_t(kUndoDataAt)) return nullptr;
    if (RecordArrayHeaderCount(g->undo) != 1) return nullptr;
    return reinterpret_cast<UndoAction*>(DataBytes(g->undo) + kUndoActionAt);
}

uint8_t* StepData(GraphicRecord* g) {
    return DataBytes(g->undo) + kUndoDataAt;
}

size_t StepDataLength(GraphicRecord* g) {
    return DataLength(g->undo) - size_t(kUndoDataAt);
}

template <class T> void Append(GraphicRecord* g, const T& value) {
    DataAppendBytes(g->undo, &value, int32_t(sizeof value));
}

UndoAction NewAction(GraphicRecord* g, uint32_t kind) {
    UndoAction a{};
    a.kind = kind;
    a.layer = uint32_t(g->layer);
    return a;
}

// Selected and not locked, on the current layer (any layer while the current layer is 0). The lock steps are
// recorded after Lock has locked the selection, so they count locked entries as well.
bool Counts(GraphicRecord* g, const ObjectEntry* e, bool withLocked) {
    uint32_t mask = withLocked ? kStatusSelected : (kStatusSelected | kStatusLocked);
    if ((e->status & mask) != kStatusSelected) return false;
    return g->layer == 0 || ObjStatusLayer(e->status) == g->layer;
}

std::vector<int32_t> CountedEntries(GraphicRecord* g, bool sameKind, bool withLocked = false, int32_t first = 1) {
    std::vector<int32_t> out;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = std::max(first, 1); i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !Counts(g, e, withLocked)) continue;
        if (sameKind && ObjStatusKind(e->status) != uint8_t(g->objKind & 0xFF)) continue;
        out.push_back(i);
    }
    return out;
}

// The selection saved into the step (UndoSaveSelection): the counted entries' indexes, and their number as its count.
void SaveIndexList(GraphicRecord* g, bool sameKind, bool withLocked = false, int32_t first = 1) {
    std::vector<int32_t> list = CountedEntries(g, sameKind, withLocked, first);
    for (int32_t i : list)
        Append(g, uint32_t(i));
    if (UndoAction* a = Action(g)) a->count = int32_t(list.size());
}

void RecordIndexList(GraphicRecord* g, UndoAction a, bool sameKind = false, bool withLocked = false,
                     int32_t first = 1) {
    if (!GraphicUndoToWrite(g)) return;
    UndoBegin(g, a);
    SaveIndexList(g, sameKind, withLocked, first);
}

// Attribute items of a group and the fields each one carries.
enum class AttrGroup { Arrows, Line, Fill, Text };

bool InGroup(AttrGroup group, uint16_t code) {
    switch (group) {
    case AttrGroup::Arrows:
        return code == kItemLineArrow;
    case AttrGroup::Line:
        return code == kItemLineStyle || code == kItemLineKind || code == kItemLineSize || code == kItemLineColor;
    case AttrGroup::Fill:
        return code == kItemFillStyle || code == kItemFillKind || code == kItemFillColor;
    case AttrGroup::Text:
        return code >= kItemTextStyle && code <= kItemTextColor;
    }
    return false;
}

// The values an item carries, read into the record (a later item overwrites the fields it has).
void ReadItem(const uint8_t* item, UndoArrowRecord& r) {
    r.fore = ItemU16(item, 4);
    r.back = ItemU16(item, 6);
}
void WriteItem(uint8_t* item, const UndoArrowRecord& r) {
    ItemSetU16(item, 4, r.fore);
    ItemSetU16(item, 6, r.back);
}
void ReadItem(const uint8_t* item, UndoLineRecord& r) {
    switch (ItemCode(item)) {
    case kItemLineStyle:
        r.dash = ItemU16(item, 4);
        r.caps = ItemU16(item, 6);
        r.width = ItemF32(item, 8);
        r.color = ItemU32(item, 12);
        break;
    case kItemLineKind:
        r.dash = ItemU16(item, 4);
        r.caps = ItemU16(item, 6);
        break;
    case kItemLineSize:
        r.width = ItemF32(item, 4);
        break;
    case kItemLineColor:
        r.color = ItemU32(item, 4);
        break;
    }
}
void WriteItem(uint8_t* item, const UndoLineRecord& r) {
    switch (ItemCode(item)) {
    case kItemLineStyle:
        ItemSetU16(item, 4, r.dash);
        ItemSetU16(item, 6, r.caps);
        ItemSetF32(item, 8, r.width);
        ItemSetU32(item, 12, r.color);
        break;
    case kItemLineKind:
        ItemSetU16(item, 4, r.dash);
        ItemSetU16(item, 6, r.caps);
        break;
    case kItemLineSize:
        ItemSetF32(item, 4, r.width);
        break;
    case kItemLineColor:
        ItemSetU32(item, 4, r.color);
        break;
    }
}
void ReadItem(const uint8_t* item, UndoFillRecord& r) {
    switch (ItemCode(item)) {
    case kItemFillStyle:
        r.kind = ItemU16(item, 4);
        r.wide = ItemU16(item, 6);
        r.color = ItemU32(item, 8);
        break;
    case kItemFillKind:
        r.kind = ItemU16(item, 4);
        r.wide = ItemU16(item, 6);
        break;
    case kItemFillColor:
        r.color = ItemU32(item, 4);
        break;
    }
}
void WriteItem(uint8_t* item, const UndoFillRecord& r) {
    switch (ItemCode(item)) {
    case kItemFillStyle:
        ItemSetU16(item, 4, r.kind);
        ItemSetU16(item, 6, r.wide);
        ItemSetU32(item, 8, r.color);
        break;
    case kItemFillKind:
        ItemSetU16(item, 4, r.kind);
        ItemSetU16(item, 6, r.wide);
        break;
    case kItemFillColor:
        ItemSetU32(item, 4, r.color);
        break;
    }
}
// The entry's values of the group, read in block order; false when it has no item of the group.
template <class Record> bool ReadEntry(GraphicRecord* g, ObjectEntry* e, AttrGroup group, Record& r) {
    bool found = false;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        if (!InGroup(group, ItemCode(item))) continue;
        ReadItem(item, r);
        found = true;
    }
    return found;
}

// The counted entries followed by the members of the groups they open.
std::vector<int32_t> WithMembers(GraphicRecord* g, const std::vector<int32_t>& entries) {
    std::vector<int32_t> out;
    int32_t n = ObjIndexCount(g);
    for (int32_t i : entries) {
        if (!out.empty() && i <= out.back()) continue; // already taken as a member of a group before it
        out.push_back(i);
        int32_t depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, i)->status), 0);
        for (int32_t k = i + 1; depth > 0 && k <= n; ++k) {
            out.push_back(k);
            depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, k)->status), depth);
        }
    }
    return out;
}

// Appends a record of the group's values for each of the entries that has an item of the group; their number.
template <class Record>
int32_t AppendAttributes(GraphicRecord* g, AttrGroup group, const std::vector<int32_t>& entries) {
    int32_t count = 0;
    for (int32_t i : entries) {
        Record r{};
        r.index = uint32_t(i);
        if (!ReadEntry(g, ObjIndexEntry(g, i), group, r)) continue;
        Append(g, r);
        count += 1;
    }
    return count;
}

template <class Record> void RecordAttributes(GraphicRecord* g, uint32_t kind, AttrGroup group, bool members = false) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, kind);
    a.index = g->selIndex;
    UndoBegin(g, a);
    std::vector<int32_t> entries = CountedEntries(g, false);
    if (members) entries = WithMembers(g, entries);
    int32_t count = AppendAttributes<Record>(g, group, entries);
    Action(g)->count = count;
}

// Entries inside a group or symbol: restored with their group, but never selected on their own.
std::vector<bool> GroupMembers(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g);
    std::vector<bool> member(size_t(n) + 1, false);
    int32_t depth = 0;
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t kind = ObjStatusKind(ObjIndexEntry(g, i)->status);
        int32_t next = GroupNestingStep(kind, depth);
        member[size_t(i)] = depth > 0 && next > 0;
        depth = std::max(next, 0);
    }
    return member;
}

void SelectRestored(ObjectEntry* e, const std::vector<bool>& members, int32_t index) {
    if (size_t(index) < members.size() && !members[size_t(index)]) e->status |= kStatusSelected;
}

// Exchanges the saved values with the entry's items: the items take the saved values, the record the values the
// items held, so that a second exchange puts everything back.
// Exchanges `count` records (the step's count when negative) from byte `first` of the step's data with the
// entries' current values.
template <class Record>
void ExchangeAttributes(GraphicRecord* g, AttrGroup group, bool normalize, bool bounds, size_t first = 0,
                        int32_t count = -1) {
    UndoAction* a = Action(g);
    std::vector<bool> members = GroupMembers(g);
    size_t length = StepDataLength(g);
    size_t room = first < length ? (length - first) / sizeof(Record) : 0;
    size_t n = std::min(size_t(std::max(count < 0 ? a->count : count, 0)), room);
    for (size_t k = 0; k < n; ++k) {
        uint8_t* at = StepData(g) + first + k * sizeof(Record);
        Record saved;
        std::memcpy(&saved, at, sizeof saved);
        ObjectEntry* e = ObjIndexEntry(g, int32_t(saved.index));
        if (!e) continue;
        SelectRestored(e, members, int32_t(saved.index));
        Record current = saved;
        ReadEntry(g, e, group, current);
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            if (InGroup(group, ItemCode(item))) WriteItem(item, saved);
        std::memcpy(at, &current, sizeof current);
        GraphicInvalEntry(g, e);
        if (normalize)
            ObjNormalize(g, e);
        else if (bounds)
            ObjUpdateBounds(g, e);
        GraphicInvalEntry(g, e);
    }
}

void RecordBlock(GraphicRecord* g, uint32_t kind) {
    if (!GraphicUndoToWrite(g)) return;
    if (const UndoAction* last = Action(g)) {
        if (last->kind == kind && last->index == g->selIndex && last->count == g->selCount) return;
    }
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    UndoAction a = NewAction(g, kind);
    a.part = uint32_t(g->objPart);
    a.data = uint32_t(uint16_t(g->objKind));
    a.index = g->selIndex;
    a.count = 1;
    UndoBegin(g, a);
    uint8_t* block = e ? ObjGetBlock(g, e->offset) : nullptr;
    if (block) DataAppendBytes(g->undo, block, int32_t(LoadU32(block)));
}

// Takes index and count (and part and object kind where asked) back into the record, then selects every saved
// index of an index list.
void Reselect(GraphicRecord* g, const UndoAction& a, bool withPart, bool withKind, bool indexList,
              bool keepDeleted = false) {
    g->selIndex = a.index;
    g->selCount = a.count;
    if (withPart) g->objPart = int32_t(a.part);
    if (withKind) g->objKind = int16_t(a.data);
    if (indexList) {
        size_t n = std::min(size_t(std::max(a.count, 0)), StepDataLength(g) / 4);
        for (size_t k = 0; k < n; ++k) {
            ObjectEntry* e = ObjIndexEntry(g, int32_t(LoadU32(StepData(g) + 4 * k)));
            if (!e) continue;
            e->status |= kStatusSelected;
            if (!keepDeleted) e->status &= ~kStatusDeleted;
        }
    }
    GraphicUpdateSelection(g);
}

void RestoreBlock(GraphicRecord* g, const UndoAction& a) {
    g->objPart = int32_t(a.part);
    g->objKind = int16_t(a.data);
    g->selIndex = a.index;
    g->selCount = a.count;
    ObjectEntry* e = ObjIndexEntry(g, a.index);
    if (!e || !ObjGetBlock(g, e->offset) || StepDataLength(g) < 8) return;
    uint32_t size = LoadU32(StepData(g));
    if (size < 8 || size > StepDataLength(g)) return;
    std::vector<uint8_t> copy(StepData(g), StepData(g) + size);
    GraphicInvalEntry(g, e);
    ObjReplaceBlock(g, e->offset, copy.data(), int32_t(size));
    e = ObjIndexEntry(g, a.index);
    if (e->status & kStatusDeleted) return;
    e->status |= kStatusSelected;
    g->objKind = int16_t(e->status & 0xFF);
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
    GraphicRefreshSelectionBoth(g);
}

// Exchanges each saved block with the entry's block of the same size; the entry's bounds follow. The records start
// at byte `first` of the step's data; there are `count` of them, or as many as the data holds when count is negative.
void ExchangeBlocks(GraphicRecord* g, int32_t count, size_t first = 0) {
    std::vector<bool> members = GroupMembers(g);
    size_t at = first;
    size_t length = StepDataLength(g);
    for (int32_t k = 0; (count < 0 || k < count) && at + 12 <= length; ++k) {
        uint8_t* saved = StepData(g) + at;
        int32_t index = int32_t(LoadU32(saved));
        uint32_t size = LoadU32(saved + 4);
        if (size < 8 || at + 4 + size > length) return;
        at += 4 + size;
        ObjectEntry* e = ObjIndexEntry(g, index);
        uint8_t* block = e ? ObjGetBlock(g, e->offset) : nullptr;
        if (!block || LoadU32(block) != size) continue;
        std::vector<uint8_t> held(block, block + size);
        std::memcpy(block, saved + 4, size);
        std::memcpy(saved + 4, held.data(), size);
        SelectRestored(e, members, index);
        GraphicInvalEntry(g, e);
        ObjUpdateBounds(g, e);
        GraphicInvalEntry(g, e);
    }
}

void ToggleLocks(GraphicRecord* g, UndoAction& a) {
    a.kind = (a.kind & kUndoUndone) | (((a.kind & 127) == kUndoLock) ? kUndoUnlock : kUndoLock);
    g->selIndex = a.index;
    g->selCount = a.count;
    std::vector<bool> members = GroupMembers(g);
    size_t n = std::min(size_t(std::max(a.count, 0)), StepDataLength(g) / 4);
    for (size_t k = 0; k < n; ++k) {
        int32_t index = int32_t(LoadU32(StepData(g) + 4 * k));
        ObjectEntry* e = ObjIndexEntry(g, index);
        if (!e) continue;
        SelectRestored(e, members, index);
        e->status ^= kStatusLocked;
    }
    GraphicRefreshSelectionBoth(g);
}

void ExchangeOrder(GraphicRecord* g, const UndoAction& a) {
    GraphicCensusForget(g);
    g->selIndex = a.index;
    g->selCount = a.count;
    constexpr size_t kEntry = sizeof(ObjectEntry);
    int32_t n = std::min<int32_t>(ObjIndexCount(g), int32_t(StepDataLength(g) / kEntry));
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* at = StepData(g) + size_t(i - 1) * kEntry;
        uint8_t held[kEntry];
        std::memcpy(held, e, kEntry);
        std::memcpy(e, at, kEntry);
        std::memcpy(at, held, kEntry);
    }
    // The entries come back whole, bounds included: nothing needs measuring again.
    GraphicRefreshSelectionBoth(g);
}

UndoLayerSteps gLayerSteps;

void LayerDeleteStep(GraphicRecord* g, const UndoAction& a, bool redo) {
    g->objPart = int32_t(a.part);
    g->layer = int16_t(a.layer);
    if (void (*step)(GraphicRecord*) = redo ? gLayerSteps.deleteCurrent : gLayerSteps.undeleteCurrent) step(g);
}

} // namespace

void UndoBegin(GraphicRecord* g, const UndoAction& block) {
    if (!GraphicUndoToWrite(g)) return;
    GraphicReleaseEditText(g);
    g->undo->bytes.resize(kRecordArrayHeaderSize);
    Append(g, block);
    RecordArraySetCount(g->undo, 1);
}

const UndoAction* UndoActionBlock(const DataBuffer* undo) {
    if (!undo || DataLength(undo) < size_t(kUndoActionAt) + sizeof(UndoAction)) return nullptr;
    return reinterpret_cast<const UndoAction*>(DataBytes(undo) + kUndoActionAt);
}

const UndoAction* UndoCurrentAction(GraphicRecord* g) {
    return Action(g);
}

void UndoRecordSelection(GraphicRecord* g, int32_t first) {
    if (!g) return;
    UndoAction a = NewAction(g, kUndoSelection);
    a.part = uint32_t(g->objPart);
    a.index = g->selIndex;
    RecordIndexList(g, a, false, false, first);
}

void UndoRecordDelete(GraphicRecord* g) {
    if (!g) return;
    UndoAction a = NewAction(g, kUndoDelete);
    a.part = uint32_t(g->objPart);
    a.index = g->selIndex;
    RecordIndexList(g, a);
}

void UndoRecordMove(GraphicRecord* g, float dx, float dy, uint32_t part) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, kUndoMove);
    a.part = part;
    a.x = dx;
    a.y = dy;
    RecordIndexList(g, a);
    GraphicAddDuplicateOffset(g, dx, dy);
}

std::vector<uint8_t> UndoCopyResizeBlocks(GraphicRecord* g) {
    std::vector<uint8_t> out;
    if (!GraphicUndoToWrite(g) || !GraphicResizeSquares(g)) return out;
    for (int32_t i : CountedEntries(g, true)) {
        const uint8_t* block = ObjGetBlock(g, ObjIndexEntry(g, i)->offset);
        if (!block) continue;
        uint32_t index = uint32_t(i);
        const auto* head = reinterpret_cast<const uint8_t*>(&index);
        out.insert(out.end(), head, head + sizeof index);
        out.insert(out.end(), block, block + LoadU32(block));
    }
    return out;
}

void UndoRecordResize(GraphicRecord* g, float dx, float dy, uint32_t part, const std::vector<uint8_t>& before) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, kUndoResize);
    a.part = part;
    a.data = uint32_t(uint16_t(g->objKind));
    a.x = dx;
    a.y = dy;
    RecordIndexList(g, a, true);
    if (!before.empty()) DataAppendBytes(g->undo, before.data(), int32_t(before.size()));
}

void UndoRecordFlip(GraphicRecord* g, FloatPoint centre, int32_t direction) {
    if (!g) return;
    UndoAction a = NewAction(g, kUndoFlip);
    a.part = uint32_t(direction);
    a.x = centre.x;
    a.y = centre.y;
    RecordIndexList(g, a);
}

void UndoRecordRotate(GraphicRecord* g, FloatPoint centre, float angle) {
    if (!g) return;
    UndoAction a = NewAction(g, kUndoRotate);
    a.part = uint32_t(g->objPart);
    a.angle = angle;
    a.x = centre.x;
    a.y = centre.y;
    RecordIndexList(g, a);
}

void UndoRecordScale(GraphicRecord* g, FloatPoint centre, float percent, uint32_t options) {
    if (!g) return;
    UndoAction a = NewAction(g, kUndoScale);
    a.part = uint32_t(g->objPart);
    a.data = options & kScaleLineWidths;
    a.value = percent;
    a.x = centre.x;
    a.y = centre.y;
    RecordIndexList(g, a);
}

void UndoRecordLockChange(GraphicRecord* g, bool lock) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, lock ? kUndoLock : kUndoUnlock);
    a.index = g->selIndex;
    UndoBegin(g, a);
    std::vector<int32_t> selected;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && (e->status & (kStatusSelected | kStatusDeleted)) == kStatusSelected && ObjIsEditable(g, e) &&
            ((e->status & kStatusLocked) != 0) != lock)
            selected.push_back(i);
    }
    int32_t count = 0;
    for (int32_t i : WithMembers(g, selected)) {
        if (((ObjIndexEntry(g, i)->status & kStatusLocked) != 0) == lock) continue;
        Append(g, uint32_t(i));
        count += 1;
    }
    Action(g)->count = count;
}

static void RecordOrder(GraphicRecord* g, uint32_t kind) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, kind);
    a.index = g->selIndex;
    a.count = g->selCount;
    UndoBegin(g, a);
    // Whole entries: a group's end entry has no geometry to measure its bounds from again, so they are kept too.
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i)
        DataAppendBytes(g->undo, ObjIndexEntry(g, i), int32_t(sizeof(ObjectEntry)));
}

void UndoRecordOrderFront(GraphicRecord* g) {
    RecordOrder(g, kUndoOrderFront);
}

void UndoRecordOrderBack(GraphicRecord* g) {
    RecordOrder(g, kUndoOrderBack);
}

void UndoRecordArrows(GraphicRecord* g) {
    RecordAttributes<UndoArrowRecord>(g, kUndoArrows, AttrGroup::Arrows);
}

// The line colour reaches the members of selected groups, so their values are kept as well.
// A line style also sets the arrow heads of the lines that have them: their words follow the line records, their
// number in the step's part word.
void UndoRecordLineStyle(GraphicRecord* g) {
    RecordAttributes<UndoLineRecord>(g, kUndoLineStyle, AttrGroup::Line, true);
    if (!Action(g)) return;
    // Appending may move the undo store, so the step is looked up again afterwards.
    uint32_t arrows = uint32_t(AppendAttributes<UndoArrowRecord>(g, AttrGroup::Arrows, CountedEntries(g, false)));
    if (UndoAction* a = Action(g)) a->part = arrows;
}

void UndoRecordFill(GraphicRecord* g) {
    RecordAttributes<UndoFillRecord>(g, kUndoFill, AttrGroup::Fill);
}

// A text attribute change lays texts out again, reaches the label fields of selected symbols and recomputes the
// symbols' frames; only whole copies of those blocks give the frames back exactly. The step keeps, for every
// counted entry and the members of the groups it opens, {u32 index, block}.
void UndoRecordTextStyle(GraphicRecord* g) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, kUndoTextStyle);
    a.index = g->selIndex;
    UndoBegin(g, a);
    int32_t count = 0;
    for (int32_t i : WithMembers(g, CountedEntries(g, false))) {
        uint8_t* block = ObjGetBlock(g, ObjIndexEntry(g, i)->offset);
        if (!block) continue;
        Append(g, uint32_t(i));
        DataAppendBytes(g->undo, block, int32_t(LoadU32(block)));
        count += 1;
    }
    Action(g)->count = count;
}

void UndoRecordBlocks(GraphicRecord* g) {
    UndoRecordTextStyle(g);
}

void UndoRecordObject(GraphicRecord* g) {
    RecordBlock(g, kUndoObject);
}

void UndoRecordList(GraphicRecord* g) {
    RecordBlock(g, kUndoList);
}

void UndoRecordListEdit(GraphicRecord* g) {
    RecordBlock(g, kUndoRail);
}

void UndoRecordTextEdit(GraphicRecord* g, const ShortString& text) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, kUndoTextEdit);
    a.part = uint32_t(g->objPart);
    a.data = uint32_t(uint16_t(g->objKind));
    a.index = g->selIndex;
    a.count = 1;
    UndoBegin(g, a);
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    uint8_t* block = e ? ObjGetBlock(g, e->offset) : nullptr;
    if (block) DataAppendBytes(g->undo, block, int32_t(LoadU32(block)));
    // Kept after UndoBegin, which releases the text of the step before.
    g->editText = DataCreate();
    DataAppendBytes(g->editText, text.text, int32_t(text.length));
}

void EditReapplyText(GraphicRecord* g) {
    const UndoAction* a = Action(g);
    if (!g || !g->editText || !a) return;
    ObjectEntry* e = ObjIndexEntry(g, a->index);
    if (!e || (e->status & kStatusDeleted)) return;
    ShortString text = ShortStringFrom(
        std::string_view(reinterpret_cast<const char*>(DataBytes(g->editText)), DataLength(g->editText)));
    g->editIndex = a->index;
    uint8_t kind = ObjStatusKind(e->status);
    bool page = (g->kind & kGraphicPage) != 0;
    // The same routes as the commit of the in-place editor; plain texts and memos carry their text in the block.
    if (kind == kKindList && page)
        (void)EditApplyListCell(g, e, text);
    else if (kind == kKindFeld && page)
        (void)EditApplyPageField(g, e, text);
    else if (KindIsLabelField(kind) && page)
        (void)EditApplyLabelField(g, e, text);
    else if (KindIsLabelField(kind) && (g->kind & kGraphicCanvas))
        EditApplyCanvasField(g, e, text);
}

void UndoInstallHooks() {
    WorkUndoHook = UndoRecordListEdit;
}

void UndoLayerStepsInstall(const UndoLayerSteps& steps) {
    gLayerSteps = steps;
}

void UndoRecordLayerDelete(GraphicRecord* g) {
    if (!GraphicUndoToWrite(g)) return;
    UndoAction a = NewAction(g, kUndoLayerDelete);
    a.part = uint32_t(g->objPart);
    UndoBegin(g, a);
}

void UndoPerform(GraphicRecord* g) {
    if (!g) return;
    GraphicDeselectAll(g);
    UndoAction* stored = Action(g);
    if (!stored) return;
    if (int32_t(stored->layer) != g->layer) g->layer = int16_t(stored->layer);
    bool undone = (stored->kind & kUndoUndone) != 0;
    UndoAction& a = *stored;
    switch (a.kind & 127) {
    case kUndoSelection:
    case kUndoDelete: {
        // The entries are selected while still deleted, so that the undelete below restores their layer uses and
        // extensions as it does for any undelete.
        Reselect(g, a, true, false, true, true);
        bool added = (a.kind & 127) == kUndoSelection;
        if (added == undone)
            SelectionUndelete(g);
        else
            SelectionDelete(g);
        break;
    }
    case kUndoMove:
        a.x = -a.x;
        a.y = -a.y;
        ListRefreshFlagsClear();
        Reselect(g, a, true, false, true);
        WireFollowBegin(g);
        GraphicDragSelectionBy(g, a.x, a.y);
        WireFollowMove(g, a.x, a.y);
        GraphicRelinkAfterMove(g);
        WireFollowEnd(g);
        GraphicUpdateSelection(g);
        ListsRefreshAfterMove();
        break;
    case kUndoResize:
        a.x = -a.x;
        a.y = -a.y;
        Reselect(g, a, true, true, true);
        if (StepDataLength(g) > size_t(std::max(a.count, 0)) * 4) {
            // Copies taken before the drag follow the index list: exchanging them gives every shape back exactly,
            // where resizing squared shapes by the negated offset would not.
            ExchangeBlocks(g, -1, size_t(std::max(a.count, 0)) * 4);
            GraphicRefreshSelectionBoth(g);
            break;
        }
        GraphicResizeSelection(g, a.x, a.y, a.part);
        GraphicNormalizeSelection(g);
        GraphicUpdateSelection(g);
        break;
    case kUndoFlip:
        Reselect(g, a, false, false, true);
        GraphicFlipSelection(g, {a.x, a.y}, int32_t(a.part));
        break;
    case kUndoRotate:
        a.angle = -a.angle;
        Reselect(g, a, false, false, true);
        GraphicRotateSelection(g, a.x, a.y, a.angle);
        break;
    case kUndoScale:
        if (a.value != 0) a.value = 10000.0f / a.value;
        Reselect(g, a, false, false, true);
        GraphicScaleSelection(g, {a.x, a.y}, a.value / 100.0f, a.data);
        break;
    case kUndoLock:
    case kUndoUnlock:
        ToggleLocks(g, a);
        break;
    case kUndoOrderFront:
    case kUndoOrderBack:
    case kUndoOrder:
        ExchangeOrder(g, a);
        break;
    case kUndoArrows:
        g->selIndex = a.index;
        g->selCount = a.count;
        ExchangeAttributes<UndoArrowRecord>(g, AttrGroup::Arrows, false, true);
        GraphicRefreshSelectionBoth(g);
        break;
    case kUndoLineStyle:
        g->selIndex = a.index;
        g->selCount = a.count;
        ExchangeAttributes<UndoLineRecord>(g, AttrGroup::Line, false, true);
        ExchangeAttributes<UndoArrowRecord>(g, AttrGroup::Arrows, false, true,
                                            size_t(std::max(a.count, 0)) * sizeof(UndoLineRecord), int32_t(a.part));
        GraphicRefreshSelectionBoth(g);
        break;
    case kUndoFill:
        g->selIndex = a.index;
        g->selCount = a.count;
        ExchangeAttributes<UndoFillRecord>(g, AttrGroup::Fill, false, false);
        GraphicRefreshSelectionBoth(g);
        break;
    case kUndoTextStyle:
        g->selIndex = a.index;
        g->selCount = a.count;
        ExchangeBlocks(g, a.count);
        GraphicRefreshSelectionBoth(g);
        break;
    case kUndoTextEdit:
        RestoreBlock(g, a);
        EditReapplyText(g);
        break;
    case kUndoObject:
    case kUndoList:
    case kUndoRail:
        RestoreBlock(g, a);
        break;
    case kUndoLayerDelete:
        LayerDeleteStep(g, a, undone);
        break;
    default:
        return;
    }
    a.kind ^= kUndoUndone;
    SymbolSyncFields(g);
    GraphicRefreshInfo(g);
}
