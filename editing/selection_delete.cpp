// Deleting and undeleting the selection of a page or symbol canvas.
#include "editing/selection_delete.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/designation_columns.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "editing/info_bar_hooks.h"
#include "editing/symbol_editor_fields.h"
#include "editing/wires.h"
#include "lists/contact_assign.h"
#include "lists/reference_sync.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

constexpr float kBevelSize = 10.0f;
constexpr uint8_t kFieldKen = 193;
constexpr uint8_t kFieldQue = 198;
constexpr uint8_t kFieldQuePin = 206;
constexpr uint8_t kFieldQueBez = 207;

bool IsPage(const GraphicRecord* g) {
    return (g->kind & kGraphicPage) != 0;
}

// The contacts of the devices a deletion took from a page, by the devices' designations: deleting a device unlinks
// its contacts and takes their designation, so that the device's undelete (Undo) or its paste after a Cut gives each
// contact still without a device back to the device that comes back under that designation. Kept until the next
// deletion of a device with contacts.
struct DeletedDevice {
    std::string project; // the package the device was deleted from: references count only there
    std::string designation;
    std::vector<std::pair<uint32_t, int>> contacts; // reference and contact kind
};
std::vector<DeletedDevice> gDeletedDevices;

// Every symbol reference of the page's selected symbols, by their body items, with the text their designation field
// holds: the text a copy carries and an undeleted or pasted symbol takes its designation from again.
template <class Visit> void ForSelectedSymbolRefs(GraphicRecord* g, Visit visit) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* head = ObjIndexEntry(g, i);
        if (!head || ObjStatusKind(head->status) != kKindBegSymbol || !(head->status & kStatusSelected)) continue;
        ObjectEntry* body = ObjIndexEntry(g, i + 1);
        uint8_t* item = body ? ObjFindMainItem(g, body->offset) : nullptr;
        if (!item || uint8_t(ItemCode(item)) != kKindSymb || ItemSize(item) < sizeof(SymbItem)) continue;
        std::string designation;
        for (int32_t m = i + 2; m <= n; ++m) {
            ObjectEntry* e = ObjIndexEntry(g, m);
            if (!e || ObjStatusKind(e->status) == kKindSymbolEnd) break;
            uint8_t* field = ObjFindMainItem(g, e->offset);
            if (field && uint8_t(ItemCode(field)) == kFieldKen && ItemSize(field) > sizeof(FieldItemHead)) {
                designation = ShortStringToStd(ItemShortString(field, sizeof(FieldItemHead)));
                break;
            }
        }
        visit(ItemU32(item, offsetof(SymbItem, symbol)), designation);
    }
}

bool RefIsDevice(uint32_t r) {
    return r >= 1 && r <= SymRefCount() && (SymRefGetKind(r) & kSymMain) && SymRefGetKen(r) != 0;
}

bool IsContact(uint32_t c) {
    uint32_t kind = SymRefGetKind(c);
    return (kind & kSymClassMask) == kSymContact && !(kind & kSymMain);
}

void RememberContactsOfDeleted(GraphicRecord* g) {
    std::vector<DeletedDevice> devices;
    ForSelectedSymbolRefs(g, [&](uint32_t r, const std::string& designation) {
        if (!RefIsDevice(r)) return;
        DeletedDevice d{pro.url, designation, {}};
        for (uint32_t c = 1; c <= SymRefCount(); ++c)
            if (c != r && IsContact(c) && SymRefGetMain(c) == r)
                d.contacts.push_back({c, int(SymRefGetKind(c) & 0x1F)});
        if (!d.contacts.empty() && !d.designation.empty()) devices.push_back(std::move(d));
    });
    if (!devices.empty()) gDeletedDevices = std::move(devices);
}

bool InsertMode(const GraphicRecord* g) {
    return (g->objPart & DragModeInsert) != 0;
}

// The line item of a bevel: a line whose ends differ by exactly the bevel size on both axes.
const uint8_t* BevelLine(GraphicRecord* g, ObjectEntry* e) {
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        if (ItemCode(item) != kKindLine || ItemPointCount(item) < 2) continue;
        FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1);
        if (std::fabs(a.x - b.x) == kBevelSize && std::fabs(a.y - b.y) == kBevelSize) return item;
    }
    return nullptr;
}

// A bevel cut a corner off two lines; when it goes, the line that ends at its first point is extended to the
// corner again along its own axis.
void BevelGiveBack(GraphicRecord* g, ObjectEntry* bevel) {
    const uint8_t* line = BevelLine(g, bevel);
    if (!line) return;
    FloatPoint from = ItemPointAt(line, 0), to = ItemPointAt(line, 1);
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || e == bevel || (e->status & (kStatusLocked | kStatusDeleted)) || ObjStatusKind(e->status) != kKindLine)
            continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            if (ItemCode(item) != kKindLine || ItemPointCount(item) < 2) continue;
            FloatPoint p0 = ItemPointAt(item, 0), p1 = ItemPointAt(item, 1);
            bool vertical = p0.x == p1.x, horizontal = p0.y == p1.y;
            if (!vertical && !horizontal) continue;
            int32_t end = p0.x == from.x && p0.y == from.y ? 0 : p1.x == from.x && p1.y == from.y ? 1 : -1;
            if (end < 0) continue;
            FloatPoint p = end == 0 ? p0 : p1;
            if (vertical)
                p.y = to.y;
            else
                p.x = to.x;
            GraphicInvalEntry(g, e);
            ItemSetPointAt(item, end, p);
            ObjUpdateBounds(g, e);
            GraphicInvalEntry(g, e);
            return;
        }
    }
}

// Deletes the members that follow a group head up to its end mark.
void DeleteMembers(GraphicRecord* g, int32_t& i) {
    int32_t n = ObjIndexCount(g);
    int32_t depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, i)->status), 0);
    while (depth > 0 && i < n) {
        ObjectEntry* member = ObjIndexEntry(g, ++i);
        ObjDelete(g, member);
        depth = GroupNestingStep(ObjStatusKind(member->status), depth);
    }
}

} // namespace

void ObjDeleteChecked(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    uint8_t kind = ObjStatusKind(entry->status);
    if (IsPage(g)) {
        bool onlyWithHead = (kind >= 0xD0 && kind <= 0xDF) || kind == 193 || kind == 194 || kind == 195 ||
                            kind == 196 || kind == kFieldQue || kind == kKindSymb;
        if (onlyWithHead) {
            WinBeep();
            return;
        }
        ObjDelete(g, entry);
        return;
    }
    ObjDelete(g, entry);
    if (kind != kFieldQue) return;
    // The pin and description fields of a connection follow it directly.
    int32_t i = ObjIndexOfEntry(g, entry);
    int32_t n = ObjIndexCount(g);
    while (++i <= n) {
        ObjectEntry* next = ObjIndexEntry(g, i);
        uint8_t k = ObjStatusKind(next->status);
        if (k != kFieldQuePin && k != kFieldQueBez) break;
        GraphicInvalEntry(g, next);
        ObjDelete(g, next);
    }
}

void SelectionDelete(GraphicRecord* g) {
    if (!g || !g->objects) return;
    g->selCount = 0;
    g->nesting = 0;
    if (InsertMode(g)) GraphicHealWires(g);
    if (IsPage(g)) RememberContactsOfDeleted(g);
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusSelected) || (e->status & kStatusDeleted) || !ObjIsEditable(g, e)) continue;
        if (e->status & kStatusLocked) {
            g->selCount += 1;
            continue;
        }
        GraphicInvalEntry(g, e);
        BevelGiveBack(g, e);
        ObjDeleteChecked(g, e);
        if (e->status & kStatusDeleted) DeleteMembers(g, i);
    }
    if (IsPage(g)) SymRefSyncAfterDelete(g);
    SymbolEditorSyncDelete(g);
    GraphicRefreshSelection(g);
    GraphicRefreshInfo(g);
}

void SelectionUndelete(GraphicRecord* g) {
    if (!g || !g->objects) return;
    g->selCount = 0;
    g->nesting = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & (kStatusSelected | kStatusLocked)) != kStatusSelected || !ObjIsEditable(g, e)) continue;
        g->selCount += 1;
        ObjUndelete(g, e);
        int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
        while (depth > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            ObjUndelete(g, member);
            member->status &= ~kStatusSelected;
            depth = GroupNestingStep(ObjStatusKind(member->status), depth);
        }
        GraphicInvalEntry(g, e);
    }
    if (InsertMode(g)) GraphicInsertSymbolsInWires(g);
    if (IsPage(g)) {
        SymRefSyncAfterEdit(g);
        SymRefRelinkDeletedContacts(g);
    }
    SymbolEditorSync(g);
    GraphicRecalcSelection(g);
}

void SymRefRelinkDeletedContacts(GraphicRecord* g) {
    if (!g || !IsPage(g) || gDeletedDevices.empty()) return;
    bool linked = false;
    ForSelectedSymbolRefs(g, [&](uint32_t r, const std::string& designation) {
        if (!RefIsDevice(r) || designation.empty()) return;
        for (auto d = gDeletedDevices.begin(); d != gDeletedDevices.end(); ++d) {
            if (d->designation != designation || d->project != pro.url) continue;
            for (auto [c, kind] : d->contacts)
                if (c <= SymRefCount() && IsContact(c) && SymRefGetMain(c) == 0 && SymRefGetKen(c) == 0)
                    linked = QueAssignToDevice(c, r, kind) == 0 || linked;
            gDeletedDevices.erase(d);
            return;
        }
    });
    if (linked) GraphicRefreshChangedFields(g);
}
