// Reference sync: registration of placed symbols, deletion of the references of deleted symbols, position updates
// after moves, the rewrite of changed label fields and the refresh of the list windows.
#include "lists/reference_sync.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/names.h"
#include "core/numbering.h"
#include "core/object_items.h"
#include "core/page_census.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/refresh_flags.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "library/articles.h"
#include "lists/label_refresh.h"
#include "lists/list_window_refresh.h"
#include "lists/part_attach.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/cabinet_lists.h"
#include "render/fields.h"

namespace {

bool Exists(uint32_t i) {
    return i >= 1 && i <= SymRefCount() && SymRefGetKind(i) != 0;
}

uint32_t PageOf(const GraphicRecord* g) {
    return g && g->owner > 0 ? uint32_t(g->owner) : 0;
}

// The entry number of the symbol's end entry; the last entry when it has none.
int32_t SymbolEnd(GraphicRecord* g, int32_t head) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = head + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && ObjStatusKind(e->status) == kKindSymbolEnd) return i;
    }
    return n;
}

template <class Visit> void ForEachMemberItem(GraphicRecord* g, ObjectEntry* head, Visit visit) {
    int32_t first = ObjIndexOfEntry(g, head);
    if (first < 1) return;
    int32_t end = SymbolEnd(g, first);
    for (int32_t i = first + 1; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & 0x80)) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            visit(i, item);
    }
}

void InvalEntry(GraphicRecord* g, const ObjectEntry* e) {
    if (!g || !e || !g->window) return;
    QDRect q{e->top, e->left, e->bottom, e->right};
    GraphicInvalRect(g, GraphicEntryInvalRect(g, q));
}

} // namespace

bool FieldCodeGetText(ShortString& out, uint32_t ref, uint32_t code) {
    out.length = 0;
    uint32_t page = SymRefGetPage(ref);
    uint32_t group = code & 0xF0, item = code & 0x0F;
    if (group == 0x20) {
        // The items of a page field as the page shows them: 0 the number, 2 and 4 to 7 the page's texts of that
        // number, 10 and 11 its "=" and "+" names.
        if (item == 0) {
            PgeGetNumberText(out, page);
        } else if (item == 2 || (item >= 4 && item <= 7)) {
            PgeGetText(out, page, int(item));
        } else if (item == 10) {
            PgeGetAnlText(out, page, 0);
        } else if (item == 11) {
            PgeGetOrtText(out, page, 0);
        }
    } else if (group == 0x10) {
        ProGetString(out, int(item), 255);
    }
    return out.length > 0;
}

namespace {

void AutoDesignate(uint32_t ref, uint32_t fieldKind) {
    Designation d{};
    d.letter1 = uint8_t(fieldKind & 0x1F);
    uint32_t cls = fieldKind & 0x700;
    if (cls == 0x300)
        SymRefAutoDesignateTerminal(d, ref, pro.bmkCompact);
    else
        SymRefAutoDesignate(d, ref, cls == 0x200 ? pro.bmkCompact : pro.bmk);
    SymRefSetKind(ref, SymRefGetKind(ref) | kSymOwnTag);
}

// The mark that says a label field of that kind shows changed data (slot flags for the contact-slot fields).
bool FieldChanged(uint8_t kind, const uint8_t* item) {
    uint32_t ref = ItemU32(item, 24);
    if (kind == 0xC6 || kind == 0xCF) return ref && (QueGetFlags(ref) & kQueChanged);
    if (kind == 0xCE) return ref && (QueGetFlags(ref) & 0x40);
    if (!Exists(ref)) return false;
    uint16_t marks = SymRefGetFlags(ref);
    switch (kind) {
    case 0xC1:
    case 0xC4:
        return marks & kSymMarkTag;
    case 0xC3:
        return marks & kSymMarkTagEdited;
    case 0xC5:
        return marks & kSymMarkPins;
    case 0xC7:
        return marks & 0x10;
    case 0xC8:
        return marks & kSymMarkText0;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        return marks & (0x100 << (kind - 0xC9));
    default:
        return false;
    }
}

// The list windows by kind, front to back.
template <class Act> void ForEachWindow(Act act) {
    for (Win* w : WinList())
        act(w, GetWindowKind(w));
}

void RedrawColumns(uint32_t kind, uint32_t deviceMask, uint32_t terminalMask, uint32_t connectionMask) {
    ForEachWindow([&](Win* w, uint32_t k) {
        if (k == kWindowDeviceList && deviceMask) ListWindowRedrawItems(w, deviceMask);
        if (k == kWindowTerminalPlan && terminalMask) ListWindowRedrawItems(w, terminalMask);
        if (k == kWindowConnectionList && connectionMask) ListWindowRedrawItems(w, connectionMask);
    });
    (void)kind;
}

} // namespace

// ---- Registration ----

void SymRefRequestAttach(uint32_t kind) {
    if ((kind & kSymMain) || (kind & 0x700) == 0x600) RefreshFlags |= kRefreshAttach;
}

uint32_t SymRefNewSymb(GraphicRecord* g, uint8_t* item, FloatPoint point) {
    uint32_t kind = ItemU32(item, 20);
    if (kind == 0) {
        ItemSetU32(item, 24, 0);
        return 0;
    }
    SymRef r{};
    r.kind = kind;
    r.ptH = int16_t(std::lrint(point.x));
    r.ptV = int16_t(std::lrint(point.y));
    r.lage = GraphicPositionCode(g, r.ptH);
    r.pgeRef = PageOf(g);
    uint32_t ext = ItemU32(item, 28);
    r.sign = g ? GraphicExtStreamId(g->extensions, int32_t(ext)) : 0;
    if (kind & kSymMain) {
        ShortString key = ItemShortString(item, 36);
        // An article group in angle brackets resolves through the article master data to the group's first typed
        // article, which then stands in the symbol; a group that resolves to nothing gives no type.
        if (key.length > 0 && key.text[0] == '<' && ItemHas(item, 36, 64)) {
            ShortString group = ArtStripBrackets(key);
            if (group.length > 0) {
                ArtResolveGroupReference(key, group);
                ItemSetShortString(item, 36, key, 63);
            }
        }
        if (key.length > 0 && key.text[0] != '<') {
            uint32_t known = TypCount();
            r.typRef = TypTakeByKey(key);
            // A type new to the project takes the article master's data of its key, as an article chosen for a
            // device does: a device placed from the library comes with its size and its picture in a cabinet. A type
            // the project has keeps its fields.
            if (r.typRef > known) ArtApplyToType(key, r.typRef);
        }
    }
    SymRefRequestAttach(kind);
    uint32_t i = SymRefAppend(r);
    if (i == 0) {
        if (r.typRef) TypRelease(r.typRef);
        ItemSetU32(item, 24, 0);
        return 0;
    }
    if (g) {
        ShortString name = GraphicExtStreamName(g->extensions, int32_t(ext));
        if (name.length > 0) SymRefSetText(name, i, 5);
    }
    RefreshFlags |= kRefreshCreated;
    ItemSetU32(item, 24, i);
    return i;
}

uint32_t SymRefCreateForSymbol(GraphicRecord* g, uint8_t* item, FloatPoint point) {
    uint32_t i = SymRefNewSymb(g, item, point);
    // Terminals and alias terminals get their record of the terminal plan.
    if (i != 0 && (SymRefGetKind(i) & 0x700) == 0x300) SymRefSetLink(i, KleAppendTerminal(i));
    return i;
}

uint32_t SymRefNewWork(GraphicRecord* g, uint8_t* item, FloatPoint point) {
    uint32_t kind = ItemU32(item, 20);
    if (kind == 0) {
        ItemSetU32(item, 24, 0);
        return 0;
    }
    SymRef r{};
    r.kind = kind;
    r.ptH = int16_t(std::lrint(point.x));
    r.ptV = int16_t(std::lrint(point.y));
    r.lage = GraphicPositionCode(g, r.ptH);
    r.pgeRef = PageOf(g);
    r.spzRef = 1;
    uint32_t ext = ItemU32(item, 28);
    r.sign = g ? GraphicExtStreamId(g->extensions, int32_t(ext)) : 0;
    ShortString key = ItemShortString(item, 52);
    if (key.length > 0 && key.text[0] != '<') r.typRef = TypTakeByKey(key);
    uint32_t i = SymRefAppend(r);
    if (i == 0) {
        if (r.typRef) TypRelease(r.typRef);
        ItemSetU32(item, 24, 0);
        return 0;
    }
    // A rail object without a location takes the first; one read from its page keeps the location its file named.
    if (ItemU32(item, 36) == 0) ItemSetU32(item, 36, 1);
    if (g) {
        ShortString name = GraphicExtStreamName(g->extensions, int32_t(ext));
        if (name.length > 0) SymRefSetText(name, i, 5);
    }
    ItemSetU32(item, 24, i);
    return i;
}

uint32_t SymRefCreateForRail(GraphicRecord* g, uint8_t* item, FloatPoint point) {
    uint32_t i = SymRefNewWork(g, item, point);
    // The middle edition keeps no cabinet lists.
    if (i != 0 && EditionCurrent() != Edition::Dornel) CabRebuildLists();
    return i;
}

uint32_t SymRefBindField(uint8_t* item, uint32_t ref, int n) {
    uint8_t code = uint8_t(ItemCode(item));
    uint32_t fieldKind = ItemU32(item, 20);
    ShortString text = ItemShortString(item, 28);
    switch (code) {
    case 0xC5:
        // A connection label: the reference's pin list gains the field's text.
        if (ref >= 1) {
            uint32_t pins = PinAppendLabel(SymRefGetPins(ref), text);
            SymRef r;
            if (SymRefGetRecord(ref, r) && r.ansRef != pins) {
                r.ansRef = pins;
                SymRefPut(ref, r);
            }
        }
        break;
    case 0xC6: {
        // A contact slot of the reference, its contact word in the field kind's low half; the field names the slot.
        uint32_t slot = ref >= 1 ? QueCreate(ref, int16_t(fieldKind & 0xFFFF)) : 0;
        ItemSetU32(item, 24, slot);
        return slot;
    }
    case 0xC7:
        if (ref >= 1 && text.length > 0) TypSetField(text, SymRefGetTyp(ref), int(fieldKind & 15));
        break;
    case 0xC8:
        if (ref >= 1 && (fieldKind & kSymMain) && text.length > 0) SymRefSetText(text, ref, int(fieldKind & 7));
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC: {
        // Text n of the reference: the page or document text the field's code names, else the field's own text.
        ShortString shown;
        if (fieldKind & 0xFF) {
            if (ref >= 1 && FieldCodeGetText(shown, ref, fieldKind & 0xFF)) SymRefSetText(shown, ref, n);
        } else if (ref >= 1 && text.length > 0 &&
                   ((fieldKind & kSymMain) || (fieldKind & 0xF00) == 0x100 || (fieldKind & 0xF00) == 0x600)) {
            SymRefSetText(text, ref, n);
        }
        break;
    }
    default:
        break;
    }
    ItemSetU32(item, 24, ref);
    return ref;
}

namespace {

// How a symbol group is registered: as placed in the fullest edition's project (its follow-ups included, its wire
// numbers numbered for their place), or as a page document stores it (its wire numbers keep their saved labels,
// and the references are made without the terminal and cabinet follow-ups that page documents do not keep), or as
// read from a drawing file (placed, but its wire numbers keep the labels the file shows).
enum class RegisterForm { Placed, Stored, Imported };

void RegisterSymbol(GraphicRecord* g, ObjectEntry* head, RegisterForm form) {
    if (!g || !head) return;
    uint32_t ref = 0, slot = 0, rail = 0;
    FloatPoint point{0, 0};
    const bool placed = form != RegisterForm::Stored;
    ForEachMemberItem(g, head, [&](int32_t entry, uint8_t* item) {
        uint16_t code = ItemCode(item);
        // The fields name their references anew: the wire trace notes again which connection fields name which.
        if (uint8_t(code) == kKindAns) GraphicWireCensusTouch(g, ObjIndexEntry(g, entry));
        if (code == kItemSymRefPt) {
            point = {std::nearbyint(ItemF32(item, 4)), std::nearbyint(ItemF32(item, 8))};
            return;
        }
        if (!ItemIsMain(code)) return;
        uint32_t fieldKind = ItemU32(item, 20);
        ShortString text = ItemShortString(item, 28);
        switch (uint8_t(code)) {
        case kKindSymb:
            ref = placed ? SymRefCreateForSymbol(g, item, point) : SymRefNewSymb(g, item, point);
            return;
        case kKindWork:
            ref = placed ? SymRefCreateForRail(g, item, point) : SymRefNewWork(g, item, point);
            rail = ItemU32(item, 36);
            return;
        case kKindRail:
            // A rail of a placed cabinet is at the cabinet's location; one read from its page keeps its own.
            if (placed) ItemSetU32(item, 36, rail);
            return;
        case 0xC1:
            if (ref >= 1 && (fieldKind & kSymMain)) AutoDesignate(ref, fieldKind);
            break;
        case 0xC5:
        case 0xC7:
        case 0xC8:
            SymRefBindField(item, ref);
            return;
        case 0xC6:
            slot = SymRefBindField(item, ref);
            return;
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xCC:
            SymRefBindField(item, ref, int(uint8_t(code) - 0xC9) + 1);
            return;
        case 0xCE:
            if (slot >= 1) {
                QueRecord q;
                QueGetRecord(slot, q);
                QueSetPins(slot, PinAppendLabel(q.ansRef, text));
            }
            ItemSetU32(item, 24, slot);
            return;
        case 0xCF:
            ItemSetU32(item, 24, slot);
            return;
        case 0xC3:
        case 0xC4:
        case 0xCD:
            break;
        default:
            return;
        }
        ItemSetU32(item, 24, ref);
    });
    if (form == RegisterForm::Placed) {
        WireNumberInitLabel(ref);
        // A device, terminal or PLC module placed in the project, its designation given, joins the cabinet list of
        // its "+" location.
        if (ref >= 1) CabAddReference(ref);
    }
}

} // namespace

void GraphicRegisterSymbol(GraphicRecord* g, ObjectEntry* head) {
    RegisterSymbol(g, head, RegisterForm::Placed);
}

void GraphicRegisterStoredSymbol(GraphicRecord* g, ObjectEntry* head) {
    RegisterSymbol(g, head, RegisterForm::Stored);
}

void GraphicRegisterImportedSymbol(GraphicRecord* g, ObjectEntry* head) {
    RegisterSymbol(g, head, RegisterForm::Imported);
}

namespace {
void RefreshFieldsOfRegistered(GraphicRecord* g, const std::vector<int32_t>& heads);
} // namespace

void SymRefSyncView(GraphicRecord* g) {
    SymRefSyncViewFrom(g, 1);
}

void SymRefSyncViewFrom(GraphicRecord* g, int32_t first) {
    if (!g) return;
    RefreshFlags = 0;
    int32_t n = ObjIndexCount(g);
    std::vector<int32_t> registered;
    for (int32_t i = std::max(first, 1); i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !ObjIsEditable(g, e) || (e->status & 0x1000FF) != (kStatusSelected | kKindBegSymbol)) continue;
        GraphicRegisterSymbol(g, e);
        GraphicSymbolRelink(g, ObjIndexEntry(g, i));
        SymbolRefreshFields(g, ObjIndexEntry(g, i));
        registered.push_back(i);
    }
    GraphicAttachIfRequested(g);
    RefreshFieldsOfRegistered(g, registered);
    SymRefClearMarks(0);
    ListsRebuildIfRequested();
    RefreshFlags = 0;
    // Only the page's points whose potential continues on a later page are linked through its wires.
    if (PageOf(g) < 1 || SymRefPageHasForwardPoint(PageOf(g))) GraphicRelinkWiresByCensus(g);
}

void SymRefSyncAfterEdit(GraphicRecord* g) {
    // A symbol canvas keeps no references in the project's tables.
    if (g && (g->kind & kGraphicPage)) SymRefSyncView(g);
}

void SymRefSyncAfterDelete(GraphicRecord* g) {
    if (g && (g->kind & kGraphicPage)) GraphicDeleteSymbolRefs(g);
}

// ---- Deletion ----

void SymRefUnlinkSymb(GraphicRecord* g, uint8_t* item) {
    uint32_t ref = item ? ItemU32(item, 24) : 0;
    if (!g || ref < 1) return;
    SymRefRequestAttach(ItemU32(item, 20));
    SymRefDelete(ref);
    RefreshFlags |= kRefreshDeleted;
    ItemSetU32(item, 24, 0);
}

void SymRefUnlinkWork(GraphicRecord* g, uint8_t* item) {
    uint32_t ref = item ? ItemU32(item, 24) : 0;
    if (!g || ref < 1) return;
    SymRefDelete(ref);
    RefreshFlags |= kRefreshDeleted;
    ItemSetU32(item, 24, 0);
}

void GraphicDeleteSymbolRefs(GraphicRecord* g) {
    if (!g) return;
    RefreshFlags = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & 0x8000FF) != (kStatusDeleted | kKindBegSymbol)) continue;
        ForEachMemberItem(g, e, [&](int32_t, uint8_t* item) {
            uint16_t code = ItemCode(item);
            // A placed library symbol's item also carries the bit of its drawing's extension record.
            if (!ItemIsMain(code)) return;
            if (uint8_t(code) == kKindSymb) SymRefUnlinkSymb(g, item);
            if (uint8_t(code) == kKindWork) SymRefUnlinkWork(g, item);
        });
    }
    GraphicAttachIfRequested(g);
    GraphicInvalChangedFields(g);
    ListsRebuildIfRequested();
    SymRefRelinkAllIfRequested();
    RefreshFlags = 0;
}

namespace {

// What deleting many references leaves to one pass at the end: the tags of main references to release, the
// references whose terminal connections go, and the records to free.
struct RefDeleteBatch {
    std::vector<uint32_t> tags;
    std::unordered_map<uint32_t, bool> terminalRefs; // reference, true for a cable's (its cable side goes)
    std::vector<uint32_t> refs;
};

// Terminal connections that name one of the references go: a cable's its cable side, any other its external and
// internal sides.
void ClearTerminalConnections(const std::unordered_map<uint32_t, bool>& refs) {
    if (refs.empty()) return;
    uint32_t terminals = KleCount();
    for (uint32_t k = 1; k <= terminals; ++k) {
        KleRecord kr;
        if (!KleGetRecord(k, kr)) continue;
        bool changed = false;
        auto clear = [&](uint32_t& word, bool cableSide) {
            if (!word) return;
            auto it = refs.find(word >> 8);
            if (it != refs.end() && it->second == cableSide) {
                word = 0;
                changed = true;
            }
        };
        clear(kr.kabAns, true);
        clear(kr.extAns, false);
        clear(kr.intAns, false);
        if (changed) KlePut(k, kr);
    }
}

// Deletes reference r; with a batch, the steps that walk whole tables are left to the batch.
void DeleteReference(uint32_t r, RefDeleteBatch* batch) {
    SymRef rec;
    if (!Exists(r) || !SymRefGetRecord(r, rec)) return;
    // 0. The cabinet lists let go of it: a freed record's index may be taken by a reference made later.
    CabRemoveReference(r);
    uint32_t cls = rec.kind & kSymClassMask;
    // 1. Partner link.
    if (!(rec.kind & kSymMain)) {
        uint32_t p = rec.verRef;
        if (p > 0 && p <= SymRefCount()) {
            if (cls == kSymPlcPoint && !(rec.kind & kSymOwnTag)) {
                SymRefClearKen(p);
                SymRefClearText(p);
            } else if (cls == kSymPlcPoint) {
                SymRefUnlink(r);
            } else if (cls == kSymInterruptIn) {
                SymRefClearExtraTexts(p);
            } else {
                QueReleaseContact(r, 0);
            }
            uint32_t now = SymRefGetMain(r);
            if (now >= 1 && now <= SymRefCount()) SymRefSetMain(now, 0, kSymMarkTag);
            SymRefSetMain(r, 0, 0);
        }
    } else if (rec.kenRef && KenGetUsed(rec.kenRef) >= 2) {
        SymRefUnlinkAliases(r);
    }
    // 2. Tag.
    uint32_t tag = SymRefGetKen(r);
    if (tag) {
        SymRefSetKenRaw(r, 0, 0);
        if ((rec.kind & kSymMain) && batch)
            batch->tags.push_back(tag);
        else if (rec.kind & kSymMain)
            KenDeleteIfUnused(tag);
        else
            KenDropUse(tag);
    }
    // 3. Pin list; 4. article type.
    SymRefGetRecord(r, rec);
    if (rec.ansRef) {
        uint32_t pins = rec.ansRef;
        rec.ansRef = 0;
        SymRefPut(r, rec);
        PinDelete(pins);
    }
    SymRefGetRecord(r, rec);
    if (rec.typRef) {
        uint32_t typ = rec.typRef;
        rec.typRef = 0;
        SymRefPut(r, rec);
        TypRelease(typ);
    }
    // 5. Second link.
    SymRefGetRecord(r, rec);
    if (rec.spzRef >= 1) {
        if (cls == kSymAliasTerminal || cls == kSymTerminal) {
            // The terminal's own row goes, and the terminals of the rows after it are linked to their rows' new
            // places: a page whose terminals are deleted one after another leaves no row behind.
            uint32_t row = rec.spzRef;
            if (KleGetSym(row) != r)
                for (row = 1; row <= KleCount() && KleGetSym(row) != r; ++row) {
                }
            if (row <= KleCount()) KleDeleteAndRelink(row);
        } else if (cls == kSymInterruptIn && rec.spzRef <= SymRefCount()) {
            SymRefSetLink(rec.spzRef, 0);
        }
        SymRefSetLink(r, 0);
    }
    // 6. Slots of contactors and modules.
    if (cls == kSymContactor || cls == kSymPlcModule) QueDeleteByOwner(r);
    // 7. Terminal connections that name r; 8. the record is freed, trailing free records go.
    bool cable = (rec.kind & 0x700) == 0x200;
    if (batch) {
        batch->terminalRefs[r] = cable;
        batch->refs.push_back(r);
        return;
    }
    if (cable)
        KleClearCable(r);
    else
        KleClearConnections(r);
    SymRefFree(r);
}

} // namespace

void SymRefDelete(uint32_t r) {
    DeleteReference(r, nullptr);
}

void PgeDeleteSymRefs(uint32_t page) {
    if (page < 1) return;
    // The references go one by one from the last, but what walks the whole tables (tags, terminal connections,
    // freeing the records and their texts) is done once for all of them.
    RefDeleteBatch batch;
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        if (i > SymRefCount()) continue;
        if (SymRefGetKind(i) != 0 && SymRefGetPage(i) == page) DeleteReference(i, &batch);
    }
    KenDeleteIfUnusedMany(batch.tags);
    ClearTerminalConnections(batch.terminalRefs);
    SymRefFreeMany(batch.refs);
}

void PgeDropPdfDocument(uint32_t page) {
    PgeReleasePreview(page);
}

void PgeReleasePdf(uint32_t page) {
    PgeDropPdfDocument(page);
}

void PgeDelete(uint32_t page) {
    PageRecord r;
    if (page < 1 || !PgeGet(page, r)) return;
    PgeDeleteSymRefs(page);
    PgeGet(page, r);
    r.state = kPageDeleted;
    PgePut(page, r);
    AnlRelease(PgeGetAnl(page));
    OrtRelease(PgeGetOrt(page));
    PgeDisposeView(page);
    PgeReleasePdf(page);
    PgeGet(page, r);
    r.number = 0;
    r.anlRef = r.ortRef = 0;
    PgePut(page, r);
    PgeRemoveTexts(r.offset);
}

// ---- Moves ----

void SymRefUpdatePosition(GraphicRecord* g, FloatPoint point, uint32_t r) {
    SymRef rec;
    if (!g || !Exists(r) || !SymRefGetRecord(r, rec)) return;
    auto y = int16_t(std::lrint(point.y)), x = int16_t(std::lrint(point.x));
    uint32_t low = rec.kind & 0xFFF;
    if (y != rec.ptV) {
        rec.ptV = y;
        SymRefPut(r, rec);
        SymRefRequestAttach(rec.kind);
        if (low == kRefBackward || low == kRefForward) {
            SymRefSetFlags(r, 0x2000);
            RefreshFlags |= kRefreshMoved;
        }
        if (low == 0x20C && rec.ansRef) WireCopyFromLeft(r, rec.ansRef);
        SymRefGetRecord(r, rec);
    }
    if (x != rec.ptH) {
        rec.ptH = x;
        SymRefPut(r, rec);
        SymRefRequestAttach(rec.kind);
        SymRefGetRecord(r, rec);
    }
    int32_t code = GraphicPositionCode(g, x);
    if (code != rec.lage) {
        SymRefSetLage(r, code);
        SymRefSetFlags(r, 0x2000);
        RefreshFlags |= kRefreshMoved;
        if (rec.kind == kSymWireNumber && rec.ansRef) WireAssign(r, rec.ansRef);
    }
}

void SymRefPositionChanged(uint32_t kind, uint32_t r) {
    bool main = kind & kSymMain, own = kind & kSymOwnTag;
    uint32_t tag = SymRefGetKen(r);
    switch (kind & 0x700) {
    case 0x100:
        if (main) {
            if (own) SymRefRenameByPosition(r, pro.bmk);
        } else if (uint32_t p = SymRefGetMain(r); Exists(p)) {
            SymRefSetFlags(p, kSymMarkTag);
        }
        break;
    case 0x200:
    case 0x300:
        if (main && own) {
            SymRefRenameByPosition(r, pro.bmkCompact);
            SymRefMarkSameKen(r, tag);
        }
        break;
    case 0x400:
    case 0x600:
        if (main && own) {
            SymRefRenameByPosition(r, pro.bmk);
            SymRefMarkSameKen(r, tag);
        } else if (!main && own) {
            QueSetFlags(SymRefGetLink(r), kQueChanged);
        }
        break;
    case 0x500:
        if (main && own) {
            SymRefRenameByPosition(r, pro.bmk);
            SymRefMarkSameKen(r, tag);
        } else if (!main && (kind & 0x1F)) {
            QueMarkByContact(r);
        }
        break;
    default:
        break;
    }
}

void SymRefDispatchMoved() {
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        SymRef rec;
        if (!SymRefGetRecord(i, rec) || rec.kind == 0 || !(rec.state & 0x2000)) continue;
        rec.state &= uint16_t(~0x2000);
        SymRefPut(i, rec);
        SymRefPositionChanged(rec.kind, i);
    }
}

void SymRefDispatchMovedIfRequested() {
    if (RefreshFlags & kRefreshMoved) SymRefDispatchMoved();
}

void GraphicRelinkAfterMove(GraphicRecord* g) {
    if (!g || !(g->kind & kGraphicPage)) return;
    GraphicRelinkSelectedWires(g);
    SymRefDispatchMovedIfRequested();
    GraphicAttachIfRequested(g);
    GraphicRefreshMarkedFields(g);
}

// ---- Label fields ----

bool SymbolRefreshChangedFields(GraphicRecord* g, ObjectEntry* head) {
    if (!g || !head) return false;
    bool changed = false;
    int32_t first = ObjIndexOfEntry(g, head);
    ForEachMemberItem(g, head, [&](int32_t i, uint8_t* item) {
        uint16_t code = ItemCode(item);
        if (!ItemIsMain(code)) return;
        uint8_t kind = uint8_t(code);
        if (kind == kKindSymb || kind == 0xC1) {
            uint32_t ref = ItemU32(item, 24), word = ItemU32(item, 20);
            if ((word & kSymMain) && Exists(ref) && (SymRefGetFlags(ref) & kSymMarkTag)) {
                uint32_t now = kind == kKindSymb ? SymRefGetKind(ref) : (word & 0xFF) | (SymRefGetKind(ref) & 0x1F00);
                // A page document's symbol keeps the case of the kind its file wrote ("mMod_K" stays so): its
                // designation gives it a tag of its own again at every opening, whichever case the file has.
                if (EditionCurrent() != Edition::Zarvo) now = (now & ~kSymOwnTag) | (word & kSymOwnTag);
                ItemSetU32(item, 20, now);
            }
        }
        if (!KindIsLabelField(kind) || !FieldChanged(kind, item)) return;
        SymFieldRefresh(g, ObjIndexEntry(g, i));
        changed = true;
    });
    // The frames of the rewritten fields follow their new texts.
    if (changed) SymbolRefreshFields(g, ObjIndexEntry(g, first));
    return changed;
}

namespace {

// The bytes of every item of the symbol's members, as the page stores them.
std::vector<uint8_t> SymbolStoredBytes(GraphicRecord* g, ObjectEntry* head) {
    std::vector<uint8_t> bytes;
    ForEachMemberItem(g, head, [&](int32_t, uint8_t* item) { bytes.insert(bytes.end(), item, item + ItemSize(item)); });
    return bytes;
}

// The changed label fields of the symbol whose head is entry i rewritten, its frame and its place redrawn.
void RefreshSymbolAt(GraphicRecord* g, int32_t i, bool pageDocument) {
    ObjectEntry* e = ObjIndexEntry(g, i);
    std::vector<uint8_t> before;
    if (pageDocument) before = SymbolStoredBytes(g, e);
    if (!SymbolRefreshChangedFields(g, e)) return;
    // A page document of the middle edition shows what its file will store: a field rewritten to another
    // text changes it; one rewritten to the text it had does not.
    if (pageDocument && SymbolStoredBytes(g, ObjIndexEntry(g, i)) != before) GraphicMarkModified(g);
    e = ObjIndexEntry(g, i);
    InvalEntry(g, e);
    SymbolUpdateFrame(g, e);
    InvalEntry(g, ObjIndexEntry(g, i));
}

// The reference the placed-symbol item of the symbol at head entry i names; 0 when it has none.
uint32_t SymbolRefAt(GraphicRecord* g, int32_t i) {
    uint32_t ref = 0;
    ForEachMemberItem(g, ObjIndexEntry(g, i), [&](int32_t, uint8_t* item) {
        uint16_t code = ItemCode(item);
        if (!ref && ItemIsMain(code) && (uint8_t(code) == kKindSymb || uint8_t(code) == kKindWork))
            ref = ItemU32(item, 24);
    });
    return ref;
}

// The head entry of the symbol on this page whose placed-symbol item names `ref`, found through the page's census;
// 0 when it is not found there.
int32_t HeadOfRef(GraphicRecord* g, uint32_t ref) {
    int32_t head = GraphicCensusHeadOf(g, ref);
    ObjectEntry* e = head > 0 ? ObjIndexEntry(g, head) : nullptr;
    if (!e || ObjStatusKind(e->status) != kKindBegSymbol || SymbolRefAt(g, head) != ref) return 0;
    return head;
}

// Adds to `heads` the symbols of the page that show a marked reference or contact slot besides those registered
// (nothing when every mark of the page is theirs: each symbol's label fields name its own reference and the slots it
// owns); false when one of them is not found by its reference (a reference shown outside its own symbol, a slot
// without an owner), and the page is walked instead.
bool AddHeadsShowingMarks(GraphicRecord* g, const std::vector<int32_t>& registered, std::vector<int32_t>& heads) {
    uint32_t page = PageOf(g);
    if (page < 1) return false;
    std::vector<uint32_t> own;
    for (int32_t i : registered)
        own.push_back(SymbolRefAt(g, i));
    std::sort(own.begin(), own.end());
    auto add = [&](uint32_t r) {
        if (std::binary_search(own.begin(), own.end(), r)) return true;
        int32_t head = HeadOfRef(g, r);
        if (head < 1) return false;
        heads.push_back(head);
        return true;
    };
    for (uint32_t r : SymRefsMarked())
        if (SymRefGetPage(r) == page && !add(r)) return false;
    for (uint32_t q : QueMarked()) {
        uint32_t owner = QueGetOwner(q);
        if (!Exists(owner)) return false;
        if (SymRefGetPage(owner) == page && !add(owner)) return false;
    }
    return true;
}

// After a sync that registered the symbols at `registered`: the changed label fields rewritten as
// GraphicRefreshChangedFields does, visiting those symbols and the ones whose reference or contact slot carries a
// mark, found by their references, instead of every symbol of the page.
void RefreshFieldsOfRegistered(GraphicRecord* g, const std::vector<int32_t>& registered) {
    std::vector<int32_t> heads = registered;
    if (!AddHeadsShowingMarks(g, registered, heads)) {
        GraphicRefreshChangedFields(g);
        return;
    }
    // In the page's order, as a walk of the page visits them.
    std::sort(heads.begin(), heads.end());
    heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
    const bool pageDocument = EditionCurrent() == Edition::Dornel;
    for (int32_t i : heads) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindBegSymbol)
            RefreshSymbolAt(g, i, pageDocument);
    }
    // The page's lists show what the references hold: they are redrawn at each refresh.
    if (!g->window) return;
    for (int32_t i : GraphicEntriesOfKind(g, kKindList)) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e->status & kStatusDeleted) continue;
        LabelRefreshNoteRedraw(g, i);
        InvalEntry(g, e);
    }
}

} // namespace

void GraphicRefreshChangedFields(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    const bool pageDocument = EditionCurrent() == Edition::Dornel;
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        uint8_t kind = ObjStatusKind(e->status);
        if (kind == kKindBegSymbol) {
            RefreshSymbolAt(g, i, pageDocument);
        } else if (kind == kKindList) {
            LabelRefreshNoteRedraw(g, i);
            InvalEntry(g, e);
        }
    }
}

void GraphicRefreshMarkedFields(GraphicRecord* g) {
    GraphicRefreshChangedFields(g);
    SymRefClearMarks(0);
}

void GraphicInvalChangedFields(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & (kStatusDeleted | kStatusSelected))) continue;
        uint8_t kind = ObjStatusKind(e->status);
        if (kind == kKindList) {
            uint8_t* item = ObjFindMainItem(g, e->offset);
            if ((ItemU32(item, 28) & 0xF00) >= 0x200) InvalEntry(g, e);
            continue;
        }
        if (!KindIsLabelField(kind) || kind == 0xC2 || kind == 0xCD || kind == 0xCE) continue;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (item && FieldChanged(kind, item)) InvalEntry(g, e);
    }
    SymRefClearMarks(0);
}

void WindowRefreshChangedFieldsAndClear(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (w && w->graphic) GraphicRefreshMarkedFields(w->graphic);
}

void WindowInvalChangedFields(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (w && w->graphic) GraphicInvalChangedFields(w->graphic);
}

// ---- List windows ----

void ListsRefreshAfterMove() {
    if (RefreshFlags & (kRefreshMoved | kRefreshAttach)) RedrawColumns(0, 656, 460, 56);
    RefreshFlags = 0;
}

void ListsRebuildWindows() {
    ForEachWindow([](Win* w, uint32_t k) {
        if (k == kWindowDeviceList) GerRefreshWindow(w);
        if (k == kWindowPartsList) StkRefreshWindow(w);
        if (k == kWindowTerminalPlan) KleRefreshWindow(w);
        if (k == kWindowConnectionList) ConRefreshWindow(w);
    });
}

void ListsRebuildIfRequested() {
    if (RefreshFlags & (kRefreshCreated | kRefreshDeleted)) ListsRebuildWindows();
}

void ListsRefreshPinColumns() {
    RedrawColumns(0, 256, 456, 56);
}

void TerminalsRenumbered() {
    ForEachWindow([](Win* w, uint32_t k) {
        if (k == kWindowSchematic) WindowInvalChangedFields(w);
    });
    RedrawColumns(0, 256, 392, 56);
}

void CablesRenumbered() {
    ForEachWindow([](Win* w, uint32_t k) {
        if (k == kWindowSchematic) WindowInvalChangedFields(w);
    });
    RedrawColumns(0, 256, 64, 0);
}
