// The shared project record of the single-page editions: start-up and shut-down of `pro`, and what a page document
// adds to it when it opens and takes out of it when it closes.
#include "shell/page_registry.h"

#include <cstddef>
#include <vector>

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/file_numbers.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "core/xref_links.h"
#include "editing/apply_page_fields.h"
#include "fileformats/page_loading.h"
#include "lists/apply_texts.h"
#include "lists/part_attach.h"
#include "lists/reference_sync.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "shell/page_actions.h"
#include "shell/project_reset.h"
#include "shell/project_restore.h"

namespace {

// Label field codes.
constexpr uint8_t kFieldDesignation = 0xC1;
constexpr uint8_t kFieldPosition = 0xC4;
constexpr uint8_t kFieldConnection = 0xC5;
// The kind of a wire number drawn without the main-reference bit: it names a wire that another symbol numbers.
constexpr uint32_t kWireNumberAlias = 524;
// Page field codes (group 32).
constexpr uint16_t kPageFieldNumber = 32;
constexpr uint16_t kPageFieldText4 = 36, kPageFieldText7 = 39;
constexpr uint16_t kPageFieldPlant = 42, kPageFieldLocation = 43;
constexpr uint16_t kPageFieldLast = 47;
// The designation check flag: a designation applied again joins the tag it names.
constexpr uint32_t kDesignationFlagCheck = 0x10000;

bool RefExists(uint32_t r) {
    return r >= 1 && r <= SymRefCount() && SymRefGetKind(r) != 0;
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

// Every label field item of the members of one symbol group.
template <class Visit> void ForEachGroupField(GraphicRecord* g, ObjectEntry* head, Visit visit) {
    int32_t first = ObjIndexOfEntry(g, head);
    if (first < 1) return;
    int32_t end = SymbolEnd(g, first);
    for (int32_t i = first + 1; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & 0x80)) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code >= 0xC1 && code <= 0xCF && ItemSize(item) >= sizeof(FieldItemHead)) visit(item);
        }
    }
}

// Every label field item of the page's objects that are not deleted.
template <class Visit> void ForEachPageField(GraphicRecord* g, Visit visit) {
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code >= 0xC1 && code <= 0xCF && ItemSize(item) >= sizeof(FieldItemHead)) visit(item);
        }
    }
}

ShortString FieldText(const uint8_t* item) {
    return ItemShortString(item, sizeof(FieldItemHead));
}

// A page number field's text as a number: its leading digits, blanks before them skipped; -1 without digits.
int32_t PageNumberFromText(const ShortString& text) {
    int k = 0;
    while (k < text.length && text.text[k] == ' ')
        ++k;
    int32_t value = -1;
    for (; k < text.length && text.text[k] >= '0' && text.text[k] <= '9'; ++k) {
        value = (value < 0 ? 0 : value) * 10 + (text.text[k] - '0');
        if (value > 32767) return -1;
    }
    return value;
}

// A wire number's pin list made from its connection label's text; the reference keeps it when one was made.
void PinListFromText(const ShortString& text, uint32_t ref) {
    SymRef r{};
    if (!SymRefGetRecord(ref, r)) return;
    r.ansRef = PinAppendLabel(0, text);
    if (r.ansRef != 0) SymRefPut(ref, r);
}

// The page pass after a page's references were made: list tables that name a tag of the project the page was saved
// with show their whole kind again, symbols that name their main reference by link number are linked on this page,
// and the list refresh flags are cleared.
void SymRefPagePass(GraphicRecord* g) {
    PageRecheckLists(g);
    SymRefLinkPageDevices(g);
    GraphicAttachIfRequested(g);
    RefreshFlags = 0;
}

// The pass after a page's references were taken out: the links of the other pages and the list windows follow.
void SymRefPageRemovePass() {
    SymRefRelinkAllIfRequested();
    ListsRebuildIfRequested();
    RefreshFlags = 0;
}

// The designations of one page's references that have no tag of their own (contacts, aliases and the like) applied
// again from their fields: a device opened on another page since is found now. Interruption points whose partner
// text is empty take their position field again, and wire numbers without pins their connection label.
// The rerun passes over more than "every reference without a device of its own and without a link": a reference that
// carries a tag already, an interruption point's designation and an empty field are left out. Each was applied when
// its own page was registered; the rerun, which runs at every later document's registration over all open pages, is
// there for the references whose device was not open then. A tagged reference whose field now reads otherwise keeps
// its tag, since an edit in place or in the device list applies at once and rewrites the fields from the tag.
void ApplyDesignationsOfPage(GraphicRecord* g, uint32_t page) {
    uint32_t flags = pro.bmk | kDesignationFlagCheck;
    ForEachPageField(g, [&](uint8_t* item) {
        uint8_t code = uint8_t(ItemCode(item));
        uint32_t ref = ItemU32(item, offsetof(FieldItemHead, reference));
        if (!RefExists(ref)) return;
        uint32_t kind = SymRefGetKind(ref), cls = kind & kSymClassMask;
        ShortString text = FieldText(item);
        if (text.length == 0 || (kind & kSymMain)) return;
        if (code == kFieldConnection) {
            // A wire number without its own tag has no pins of its own until its connection label gives them.
            if (kind != kWireNumberAlias || SymRefGetPins(ref) != 0) return;
            PinListFromText(text, ref);
        } else if (code == kFieldDesignation) {
            if (cls <= kSymInterruptIn || SymRefGetMain(ref) != 0 || SymRefGetKen(ref) != 0) return;
            EditApplyKenField(text, ref, page, flags);
        } else if (code == kFieldPosition && cls == kSymInterruptIn && SymRefGetMain(ref) == 0 &&
                   SymRefGetOwner(ref) == 0) {
            ShortString first;
            first.length = 0;
            SymRefGetText(first, ref, 0);
            if (first.length == 0) EditApplyLgeField(text, ref, page, flags);
        }
    });
}

// Every open page's changed label fields rewritten and redrawn, the change marks cleared.
void RefreshOpenPages() {
    for (uint32_t page = PgeCount(); page >= 1; --page)
        if (GraphicRecord* view = PgeGetView(page)) GraphicRefreshChangedFields(view);
    SymRefClearMarks(0);
}

// After another document closed: every open page redraws the fields whose data left with it, and changes nothing.
// A field whose reference has nothing to show any more shows its stored text, which stays as its file had it; the
// document was not touched, so it is not marked modified.
void RedrawOpenPages() {
    for (uint32_t page = PgeCount(); page >= 1; --page)
        if (GraphicRecord* view = PgeGetView(page)) GraphicInvalChangedFields(view);
    SymRefClearMarks(0);
}

} // namespace

// ---- The record

int32_t ProReset() {
    // A second start-up in one process lets the first record's tables go before the record is zeroed.
    if (pro.symData) ProRelease();
    ProInitFromPreferences();
    pro.flags = 1;
    pro.pages = kPageNumberLimitSmall;
    // New proposes A4 portrait at every launch in the smallest edition, whatever the preferences hold.
    if (EditionCurrent() == Edition::Fennik) pro.newPageFormat = 0;
    ProCreateTables();
    PgeMapClear();
    return 0;
}

int32_t ProRelease() {
    ProjectDispose();
    return 0;
}

// ---- Middle edition

int32_t PgeRegisterNewView(GraphicRecord* g, uint16_t pageFormat) {
    uint32_t page = g ? PgeAddForView(g, 0) : 0;
    if (page == 0) return kStatusPageNotRegistered;
    GraphicSetPageFormat(g, pageFormat);
    PageRecord r{};
    if (PgeGet(page, r)) {
        r.format = g->pageFormat;
        PgePut(page, r);
    }
    PgeMapSet(uint32_t(g->pageNumber > 0 ? g->pageNumber : 0), page);
    return 0;
}

uint32_t PDFRegisterPage(GraphicRecord* g) {
    uint32_t page = g ? PgeAddForView(g, kPageKeep) : 0;
    if (page != 0) PgeMapSet(uint32_t(g->pageNumber > 0 ? g->pageNumber : 0), page);
    return page;
}

int32_t PgeRegisterView(GraphicRecord* g) {
    uint32_t page = g ? PgeAddForView(g, 0) : 0;
    if (page == 0) return kStatusPageNotRegistered;
    GraphicResetPrint(g);
    // Opening changes nothing by itself: a contact position whose contact lies on a page that is not open keeps the
    // text its file stored. What changes once the page is open is written into its fields as it happens.
    const uint32_t keep = g->importWord & kGraphicKeepContactTexts;
    g->importWord |= kGraphicKeepContactTexts;
    PgeRegisterObjects(g);
    PgeRelinkForwardRefs(page);
    SymRefLinkPagePLC(page);
    PgeApplyDesignationsAll();
    g->importWord = (g->importWord & ~kGraphicKeepContactTexts) | keep;
    PgeMapSet(uint32_t(g->pageNumber > 0 ? g->pageNumber : 0), page);
    return 0;
}

namespace {

int32_t RegisterSymbolGroup(GraphicRecord* g, ObjectEntry* entry, bool imported) {
    uint32_t page = PageOf(g);
    if (!g || !entry || page == 0) return 0;
    // A page document opened keeps its wire numbers as saved. The fullest edition's page insertion registers the
    // symbols as placed, which numbers their wires for the page's new number; a drawing imported into a page keeps
    // the wire numbers it shows.
    if (EditionCurrent() != Edition::Zarvo)
        GraphicRegisterStoredSymbol(g, entry);
    else if (imported)
        GraphicRegisterImportedSymbol(g, entry);
    else
        GraphicRegisterSymbol(g, entry);
    // The designation a device's field shows names its tag: a tag of that designation from another open page is
    // shared (its use count goes up), else the reference's own tag takes the designation. The "+" location follows.
    ForEachGroupField(g, entry, [&](uint8_t* item) {
        uint8_t code = uint8_t(ItemCode(item));
        uint32_t ref = ItemU32(item, offsetof(FieldItemHead, reference));
        if (!RefExists(ref)) return;
        ShortString text = FieldText(item);
        if (text.length == 0) return;
        // Devices, contactors, PLC modules and enclosures (the cabinets' mounting plates) are named by the tag
        // they show.
        uint32_t kind = SymRefGetKind(ref);
        bool device = (kind & kSymMain) && (((kind & 0xF00) >= 0xC00 && (kind & 0xF00) <= 0xE00) ||
                                            (kind & kSymClassMask) == kSymCabinetPart);
        if (code == kFieldDesignation && (ItemU32(item, offsetof(FieldItemHead, argument)) & kSymMain)) {
            if (imported && device)
                EditApplyShownDevice(text, ref, page);
            else
                ApplyStoredDesignation(text, ref, page);
        } else if (code == 0xC3)
            EditApplyOrtField(text, ref, page, pro.bmk);
    });
    return 0;
}

} // namespace

int32_t PgeRegisterSymbolGroup(GraphicRecord* g, ObjectEntry* entry) {
    return RegisterSymbolGroup(g, entry, false);
}

int32_t PgeRegisterImportedSymbolGroup(GraphicRecord* g, ObjectEntry* entry) {
    return RegisterSymbolGroup(g, entry, true);
}

int32_t PgeApplyPageFields(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || ObjStatusKind(entry->status) != kKindFeld) return 0;
    uint32_t page = PageOf(g);
    for (uint8_t* item = ObjItemFirst(g, entry->offset); item; item = ObjItemNext(g, entry->offset, item)) {
        if (ItemCode(item) != (kMainItemBit | kKindFeld) || ItemSize(item) < sizeof(TextItemHead)) continue;
        uint16_t code = ItemU16(item, offsetof(TextItemHead, fieldCode));
        if (code < kPageFieldNumber || code > kPageFieldLast) continue;
        ShortString text;
        FieldGetOwnText(text, item);
        if (code == kPageFieldNumber) {
            int32_t number = PageNumberFromText(text);
            if (number < 0) continue;
            g->pageNumber = int16_t(number);
            PageRecord r{};
            if (page && PgeGet(page, r)) {
                r.number = int16_t(number);
                PgePut(page, r);
            }
        } else if (code >= kPageFieldText4 && code <= kPageFieldText7) {
            if (page) PgeSetText(text, page, int(code - kPageFieldNumber));
        } else if (code == kPageFieldPlant) {
            if (page) EditApplyPageAnl(text, page, pro.bmk);
        } else if (code == kPageFieldLocation) {
            if (page) EditApplyPageOrt(text, page, pro.bmk);
        }
    }
    return 0;
}

namespace {

// The numbers a symbol group's items carry: its reference (a contact slot for the contact fields) and, for the
// symbol's body, its main reference; a symbol's rail object, its reference.
struct ItemNumbers {
    int32_t entry;
    uint8_t code;
    uint32_t number, main;
};

// The numbers of one item of a symbol group; code 0 for an item that carries none.
ItemNumbers NumbersOf(int32_t entry, const uint8_t* item) {
    const auto code = uint8_t(ItemCode(item));
    if (code == kKindSymb && ItemSize(item) >= sizeof(SymbItem))
        return {entry, code, ItemU32(item, offsetof(SymbItem, symbol)), ItemU32(item, offsetof(SymbItem, reference))};
    if (code == kKindWork && ItemSize(item) >= sizeof(WorkItem))
        return {entry, code, ItemU32(item, offsetof(WorkItem, sym)), 0};
    if (code >= 0xC1 && code <= 0xCF && ItemSize(item) >= sizeof(FieldItemHead))
        return {entry, code, ItemU32(item, offsetof(FieldItemHead, reference)), 0};
    return {entry, 0, 0, 0};
}

std::vector<ItemNumbers> GroupNumbers(GraphicRecord* g, int32_t head) {
    std::vector<ItemNumbers> out;
    const int32_t end = SymbolEnd(g, head);
    for (int32_t i = head + 1; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        const uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item) continue;
        if (ItemNumbers n = NumbersOf(i, item); n.code != 0) out.push_back(n);
    }
    return out;
}

// After the group's registration: each number the file gave stands for the one the group's item now carries.
void KeepFileNumbers(GraphicRecord* g, const std::vector<ItemNumbers>& file) {
    for (const ItemNumbers& f : file) {
        ObjectEntry* e = ObjIndexEntry(g, f.entry);
        const uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item) continue;
        const ItemNumbers now = NumbersOf(f.entry, item);
        if (now.code != f.code) continue;
        if (f.code == kKindSymb) {
            FileNumbersKeepSymbol(g, now.number, f.number);
            FileNumbersKeepMain(g, now.number, FileNumberReadMain(g, f.number, f.main));
        } else if (f.code == 0xC6 || f.code == 0xCE || f.code == 0xCF) {
            FileNumbersKeepSlot(g, now.number, f.number);
        } else {
            FileNumbersKeepSymbol(g, now.number, f.number);
        }
    }
}

} // namespace

int32_t PgeRegisterObjects(GraphicRecord* g) {
    if (!g) return 0;
    RefreshFlags = 0;
    // The page fields first: the page's number and its "=" and "+" names are what the symbols' positions and
    // designations are made with.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindFeld) PgeApplyPageFields(g, e);
    }
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        switch (ObjStatusKind(e->status)) {
        case kKindBegSymbol: {
            const std::vector<ItemNumbers> file = GroupNumbers(g, i);
            PgeRegisterSymbolGroup(g, e);
            if (ObjectEntry* again = ObjIndexEntry(g, i)) SymbolRefreshFields(g, again);
            KeepFileNumbers(g, file);
            break;
        }
        case kKindList:
            // The table shows what the open pages give; its file's rows are what a save writes back.
            for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
                if (uint8_t(ItemCode(item)) == kKindList) FileNumbersKeepList(g, item);
            ObjListRefresh(g, e, false);
            break;
        case kKindLogo:
            DocSetLogoItems(g, e);
            break;
        default:
            break;
        }
    }
    SymRefPagePass(g);
    FileNumbersForgetRead(g);
    return 0;
}

int32_t PgeApplyDesignationsAll() {
    for (uint32_t page = PgeCount(); page >= 1; --page)
        if (GraphicRecord* view = PgeGetView(page)) ApplyDesignationsOfPage(view, page);
    RefreshOpenPages();
    return 0;
}

int32_t PgeUnregisterView(GraphicRecord* g) {
    uint32_t page = PageOf(g);
    if (page == 0) return 0;
    RefreshFlags = 0;
    // The page's references go: devices lose one use of their tags, contacts on other pages their slots.
    PgeDeleteSymRefs(page);
    RefreshFlags |= kRefreshDeleted;
    int32_t number = g->pageNumber;
    PgeRemoveRecord(page);
    g->owner = 0;
    PgeMapDropRecord(uint32_t(number > 0 ? number : 0), page);
    SymRefPageRemovePass();
    RedrawOpenPages();
    return 0;
}

int32_t DocEnterReferences(Win* window) {
    if (!window || WindowRecordKind(WindowGetRecord(window)) != kWindowSchematic) return 0;
    GraphicRecord* g = GraphicOfWindow(window);
    uint32_t page = PageOf(g);
    if (page == 0) return 0;
    ApplyDesignationsOfPage(g, page);
    SymRefLinkPageDevices(g);
    SymRefRelinkAllPages();
    ProMarkModified();
    RefreshOpenPages();
    ListsRebuildWindows();
    return 0;
}

// ---- Smallest edition

int32_t DocRegisterView(GraphicRecord* g) {
    if (!g) return 0;
    GraphicResetPrint(g);
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindBegSymbol) SymbolRefreshFields(g, e);
    }
    PgeMapSet(uint32_t(g->pageNumber > 0 ? g->pageNumber : 0));
    return 0;
}

int32_t DocUnregisterView(GraphicRecord* g) {
    if (g) PgeMapRelease(uint32_t(g->pageNumber > 0 ? g->pageNumber : 0));
    return 0;
}
