// Label refresh of page views and of the open windows after a change of the project's tables.
#include "lists/label_refresh.h"

#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/page_loading.h"
#include "lists/list_window_refresh.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_table.h"

namespace {

// Turns a change in the project's tables into redraws of what shows it. The page refreshers walk a
// record's entries by number, pick them by kind and by words of the main item, and either
// invalidate them through Redraw or first form symbol texts again through RewriteSymbolFields. The
// window forms only fetch the page record of a window and pass it on; a window without one gives
// null, which the page refreshers accept. The functions at the end walk the window list and choose
// by window kind between a page refresh and list columns. The observer held here is the only state
// of its own.
std::function<void(const GraphicRecord*, int32_t)> gRedrawObserver;

constexpr int32_t kToolbarPageNumber = 139;

// Works from the entry number, so callers need not hold a pointer. A number without an entry is
// dropped before the observer hears of it.
void Redraw(GraphicRecord* g, int32_t i) {
    ObjectEntry* e = ObjIndexEntry(g, i);
    if (!e) return;
    if (gRedrawObserver) gRedrawObserver(g, i);
    GraphicInvalEntry(g, e);
}

// Takes the result of an index lookup directly: a missing entry counts as not live.
bool Live(const ObjectEntry* e) {
    return e && !(e->status & kStatusDeleted);
}

uint8_t* MainItem(GraphicRecord* g, ObjectEntry* e) {
    return e ? ObjFindMainItem(g, e->offset) : nullptr;
}

// The low 16 bits of the word at byte 20: 0x0012002A gives 0x002A, code 42. A missing item gives
// 0.
uint16_t TextFieldCode(const uint8_t* item) {
    return item ? uint16_t(ItemU32(item, 20) & 0xFFFF) : 0;
}

// The kind stays in its bit position, so compare it with 0x100, 0x200 and so on: a word of 0x1534
// gives 0x500. A missing item gives 0, the same as kind 0.
uint32_t ListTableKind(const uint8_t* item) {
    return item ? ItemU32(item, 28) & 0xF00 : 0;
}

// Every live entry of the record with its number, kind and main item.
template <class Visit> void ForEachEntry(GraphicRecord* g, Visit visit) {
    // This test lets refreshers without a null check of their own, such as GraphicRefreshAnl, be
    // called with null.
    if (!g) return;
    // The count is read once and numbers start at 1, so entries appended by a visitor would not be
    // visited in the same walk.
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!Live(e)) continue;
        // The item may be null; visitors have to read it through helpers that allow this, or not
        // at all.
        visit(i, ObjStatusKind(e->status), MainItem(g, e));
    }
}

// With the default minimum of 0 every list passes, even one without a main item, because its kind
// reads as 0.
void RedrawListTables(GraphicRecord* g, uint32_t minimumKind = 0) {
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t* item) {
        if (kind == kKindList && ListTableKind(item) >= minimumKind) Redraw(g, i);
    });
}

// The match is a plain function pointer, so a lambda passed here cannot capture; a value it
// depends on has to travel in arg.
void RedrawTextFields(GraphicRecord* g, bool (*match)(uint16_t code, uint16_t arg), uint16_t arg) {
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t* item) {
        if (kind == kKindFeld && match(TextFieldCode(item), arg)) Redraw(g, i);
    });
}

// Only the high byte of the field's code is ignored: 0x012A matches 42. The argument is not
// masked, so it must fit in one byte to match.
bool CodeByteIs(uint16_t code, uint16_t arg) {
    return (code & 0xFF) == arg;
}
// Tests one bit, so the codes 32 to 63 all match, among them 42, 43 and 56, while 16 does not.
bool IsPageField(uint16_t code, uint16_t) {
    return (code & 0x20) != 0;
}

void RedrawLabelFields(GraphicRecord* g, std::initializer_list<uint8_t> kinds) {
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t*) {
        for (uint8_t k : kinds)
            if (kind == k) Redraw(g, i);
    });
}

// The label fields of each symbol that `pick` selects are rewritten from the tables; a symbol with such a field has
// its frames recomputed and is redrawn before and after.
template <class Pick> void RewriteSymbolFields(GraphicRecord* g, Pick pick) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t head = 1; head <= n; ++head) {
        ObjectEntry* h = ObjIndexEntry(g, head);
        // Only a symbol's head entry starts a scan; the fields after it are reached by the inner
        // loop.
        if (!Live(h) || ObjStatusKind(h->status) != kKindBegSymbol) continue;
        bool any = false;
        for (int32_t i = head + 1; i <= n; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            // A symbol's fields lie between its head and its end entry. A missing entry also ends
            // the run, which keeps the scan from running on past a gap.
            if (!e || ObjStatusKind(e->status) == kKindSymbolEnd) break;
            uint8_t kind = ObjStatusKind(e->status);
            if (!KindIsLabelField(kind)) continue;
            uint8_t* item = MainItem(g, e);
            if (!item || !pick(kind, item)) continue;
            // The area has to be invalidated while the symbol still has its old frame, otherwise
            // remains of a longer text could stay on screen. Doing it at the first picked field
            // leaves symbols without a match alone.
            if (!any) Redraw(g, head);
            any = true;
            SymFieldRefresh(g, ObjIndexEntry(g, i));
        }
        if (!any) continue;
        // The order matters: fields first, then the frame that depends on them, and the redraw
        // last so that it covers the new extent.
        SymbolRefreshFields(g, ObjIndexEntry(g, head));
        SymbolUpdateFrame(g, ObjIndexEntry(g, head));
        Redraw(g, head);
    }
}

// A symbol's free text field (texts 1 to 4) that shows a page field: the code in the low byte of its kind word.
uint8_t BoundPageFieldCode(uint8_t kind, const uint8_t* item) {
    // The result 0 means "no bound field", and it is also what a label field of another kind
    // gives, so 0 is no usable code to search for.
    return kind >= 0xC9 && kind <= 0xCC ? uint8_t(TextFieldCode(item) & 0xFF) : 0;
}

// The symbols whose free text fields show the page field of the code take its new value, laid out again.
void RewriteBoundTextFields(GraphicRecord* g, uint8_t code) {
    // The code must not be 0, since BoundPageFieldCode gives 0 for other label fields too and
    // their symbols would all be rewritten.
    RewriteSymbolFields(g,
                        [code](uint8_t kind, const uint8_t* item) { return BoundPageFieldCode(kind, item) == code; });
}

GraphicRecord* GraphicOf(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    return w ? w->graphic : nullptr;
}

// The windows from the front one on.
template <class Act> void ForEachWindow(Act act) {
    for (Win* w : WinList())
        act(w, GetWindowKind(w));
}

// The kind test sits here so that callers can list one line per window kind; a mask of 0 redraws
// nothing.
void RedrawColumns(uint32_t kind, uint32_t mask, Win* w, uint32_t windowKind) {
    if (windowKind == kind && mask) ListWindowRedrawItems(w, mask);
}

} // namespace

void LabelRefreshSetRedrawObserver(std::function<void(const GraphicRecord*, int32_t)> observer) {
    // There is one observer at a time; a new one replaces the old.
    gRedrawObserver = std::move(observer);
}

void LabelRefreshNoteRedraw(const GraphicRecord* g, int32_t i) {
    // Only reports. The caller invalidates the element itself.
    if (gRedrawObserver) gRedrawObserver(g, i);
}

// ---- Page views ----

void GraphicRefreshDesignations(GraphicRecord* g) {
    if (!g) return;
    // Only fields of kind 0xC1 get new text here. The kinds 0xC4 and 0xC6 are merely redrawn in
    // the walk below.
    RewriteSymbolFields(g, [](uint8_t kind, const uint8_t*) { return kind == 0xC1; });
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t* item) {
        if (kind == kKindList) {
            // The list is refreshed before its area is invalidated, so the redraw covers the list
            // as it is afterwards.
            ObjListRefresh(g, ObjIndexEntry(g, i), true);
            Redraw(g, i);
        } else if (kind == kKindFeld) {
            uint16_t code = TextFieldCode(item) & 0xFF;
            if (code == 56 || code == 42 || code == 43) Redraw(g, i);
        } else if (kind == 0xC4 || kind == 0xC6) {
            Redraw(g, i);
        }
    });
}

void GraphicRefreshWindowDesignations(GraphicRecord* g) {
    if (!g) return;
    // Invalidates the 0xC1 fields themselves while they still hold the old text; the rewriting
    // that follows redraws their symbols. List tables and dynamic text fields are left alone,
    // unlike in GraphicRefreshDesignations.
    RedrawLabelFields(g, {0xC1});
    RewriteSymbolFields(g, [](uint8_t kind, const uint8_t*) { return kind == 0xC1; });
    RedrawLabelFields(g, {0xC3, 0xC4, 0xC6});
}

void GraphicRefreshDesignationFormat(GraphicRecord* g) {
    if (!g) return;
    RewriteSymbolFields(g, [](uint8_t kind, const uint8_t*) { return kind == 0xC1; });
    RedrawLabelFields(g, {0xC1, 0xC4, 0xC6});
    // Compares the upper half of the code's low byte: 56 is 0x38 and falls in group 48, 42 is 0x2A
    // and falls in group 32. A code of 0x60 matches neither, though IsPageField would accept it.
    RedrawTextFields(
        g, [](uint16_t code, uint16_t) { return (code & 0xF0) == 32 || (code & 0xF0) == 48; }, 0);
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t* item) {
        if (kind == kKindList && (ListTableKind(item) == 0x500 || ListTableKind(item) == 0xE00)) Redraw(g, i);
    });
}

// Text fields with code 42, every list table and the symbols with a 0xC1 field are affected.
// GraphicRefreshOrt has the same shape with code 43 and kind 0xC3.
void GraphicRefreshAnl(GraphicRecord* g) {
    RedrawTextFields(g, CodeByteIs, 42);
    RedrawListTables(g);
    RewriteSymbolFields(g, [](uint8_t kind, const uint8_t*) { return kind == 0xC1; });
}

void GraphicRefreshOrt(GraphicRecord* g) {
    RedrawTextFields(g, CodeByteIs, 43);
    RedrawListTables(g);
    RewriteSymbolFields(g, [](uint8_t kind, const uint8_t*) { return kind == 0xC3; });
}

namespace {

// List tables with a column of the article kind (column type 7).
void RedrawArticleLists(GraphicRecord* g) {
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t*) {
        if (kind != kKindList) return;
        ObjectEntry* e = ObjIndexEntry(g, i);
        for (uint8_t* p = ObjItemFirst(g, e->offset); p; p = ObjItemNext(g, e->offset, p)) {
            // The column type is in the low four bits, so 0x27 counts as type 7. Returning at the
            // first hit redraws a table once, however many such columns it has.
            if (ItemCode(p) == kItemColumn && (ItemU32(p, 8) & 15) == 7) {
                Redraw(g, i);
                return;
            }
        }
    });
}

} // namespace

void GraphicRefreshArticleFields(GraphicRecord* g, int32_t ref) {
    if (!g) return;
    RedrawArticleLists(g);
    RewriteSymbolFields(g, [ref](uint8_t kind, const uint8_t* item) {
        if (kind != 0xC7) return false;
        if (ref < 0) return true;
        uint32_t r = ItemU32(item, 24);
        // A field matches by its own reference or by the main reference of it: for ref 12, a field
        // holding 15 is rewritten if the main reference of 15 is 12. The range test must come
        // before SymRefGetMain, as a field may hold 0 or a number beyond the table.
        return r == uint32_t(ref) || (r >= 1 && r <= SymRefCount() && SymRefGetMain(r) == uint32_t(ref));
    });
}

void GraphicRefreshArticleOfType(GraphicRecord* g, int32_t type) {
    if (!g) return;
    RedrawArticleLists(g);
    RewriteSymbolFields(g, [type](uint8_t kind, const uint8_t* item) {
        if (kind != 0xC7) return false;
        if (type < 0) return true;
        uint32_t r = ItemU32(item, 24);
        if (r < 1 || r > SymRefCount()) return false;
        uint32_t owner = SymRefGetOwner(r);
        // The type is read from the owner of the field's reference, not from that reference
        // itself; without an owner the field does not match.
        return owner >= 1 && SymRefGetTyp(owner) == uint32_t(type);
    });
}

void GraphicRefreshText(GraphicRecord* g, uint32_t ref, int n) {
    if (!g) return;
    RedrawListTables(g);
    RewriteSymbolFields(g, [ref, n](uint8_t kind, const uint8_t* item) {
        // The text number is in the low three bits: a word of 0x0A means text 2. An n outside 0 to
        // 7 matches nothing.
        return kind == 0xC8 && ItemU32(item, 24) == ref && int(ItemU32(item, 20) & 7) == n;
    });
}

void GraphicRefreshPageNumber(GraphicRecord* g) {
    if (!g) return;
    // Up to 999 pages only the fields showing a position or page are redrawn; from 1000 on each
    // symbol is laid out again.
    if (pro.pages < 1000) {
        RedrawLabelFields(g, {0xC1, 0xC4, 0xC5, 0xC6});
        RedrawListTables(g);
        RedrawTextFields(g, IsPageField, 0);
    } else {
        // Position codes of four-digit page numbers can change the width of every field of a symbol.
        RedrawTextFields(g, IsPageField, 0);
        RedrawListTables(g);
        ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t*) {
            if (kind != kKindBegSymbol) return;
            SymbolRefreshFields(g, ObjIndexEntry(g, i));
            ObjNormalizeTextItems(g, ObjIndexEntry(g, i));
        });
    }
    RewriteBoundTextFields(g, 32);
    // The record keeps its own copy of the page number, read again here through its owner. A
    // record without an owner keeps the number it had.
    if (g->owner > 0) g->pageNumber = PgeGetNumber(uint32_t(g->owner));
}

void GraphicRefreshListTables(GraphicRecord* g, uint32_t tableKind) {
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t* item) {
        // The argument is masked like the item's word, so 0x612 selects the same tables as 0x600.
        if (kind == kKindList && ListTableKind(item) == (tableKind & 0xF00)) Redraw(g, i);
    });
}

void GraphicRefreshListElements(GraphicRecord* g) {
    RedrawListTables(g);
}

void GraphicRefreshMemos(GraphicRecord* g) {
    ForEachEntry(g, [&](int32_t i, uint8_t kind, uint8_t*) {
        if (kind == kKindMemo) Redraw(g, i);
    });
}

void GraphicRefreshFieldCode(GraphicRecord* g, uint16_t code) {
    GraphicRefreshListTables(g, 0x100);
    RedrawTextFields(g, CodeByteIs, code);
    // The guard keeps code 0 away from RewriteBoundTextFields, where it would match label fields
    // that show no page field.
    if (code & 0xFF) RewriteBoundTextFields(g, uint8_t(code));
}

void GraphicInvalLabelFields(GraphicRecord* g, int32_t kind) {
    if (!g) return;
    g->objPart = 0;
    ForEachEntry(g, [&](int32_t i, uint8_t k, uint8_t*) {
        if (KindIsLabelField(k) && (kind < 0 || k == kind)) Redraw(g, i);
    });
    // These two kinds, and the call for all kinds, also reach the text fields with codes 42 and
    // 43, which are no label fields and so are missed by the walk above. No text is formed again
    // here.
    if (kind < 0 || kind == 0xC2 || kind == 0xC3) {
        RedrawTextFields(g, CodeByteIs, 42);
        RedrawTextFields(g, CodeByteIs, 43);
    }
}

// ---- Window forms ----

void WindowRefreshAnl(Win* window) {
    GraphicRefreshAnl(GraphicOf(window));
}
void WindowRefreshOrt(Win* window) {
    GraphicRefreshOrt(GraphicOf(window));
}
void WindowRefreshArticleOfRef(Win* window, int32_t ref) {
    GraphicRefreshArticleFields(GraphicOf(window), ref);
}
void WindowRefreshArticleOfType(Win* window, int32_t type) {
    GraphicRefreshArticleOfType(GraphicOf(window), type);
}
void WindowRefreshText(Win* window, uint32_t ref, int n) {
    GraphicRefreshText(GraphicOf(window), ref, n);
}
void WindowRefreshFieldCode(Win* window, uint16_t code) {
    GraphicRefreshFieldCode(GraphicOf(window), code);
}
void WindowRefreshListTables(Win* window, uint32_t tableKind) {
    GraphicRefreshListTables(GraphicOf(window), tableKind);
}

void WindowRefreshPageNumber(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // The window record itself is needed for the tool-bar item, so GraphicOf is not enough here.
    if (!w || !w->graphic) return;
    GraphicRefreshPageNumber(w->graphic);
    GraphicWindowRedrawToolbarItem(w, kToolbarPageNumber);
}

// ---- Every window ----

void PgeNumbersChanged() {
    // The map has to be rebuilt before the windows are visited, so that no view is refreshed
    // against the old numbering.
    PgeMapRebuild();
    ForEachWindow([](Win* w, uint32_t kind) {
        if (kind == kWindowSchematic) {
            WindowRefreshPageNumber(w);
            WindowRefreshPageList(GraphicWindowRecordOf(w));
        } else if (kind == kWindowPageIndex || kind == kWindowTerminalPlan || kind == kWindowConnectionList) {
            ListWindowRedrawTable(w);
        }
        RedrawColumns(kWindowDeviceList, 656, w, kind);
    });
    // The project is marked even when no window is open. The other functions of this group do not
    // mark it.
    ProMarkModified();
}

void SymRefTextChanged(uint32_t ref, int n) {
    ForEachWindow([&](Win* w, uint32_t kind) {
        if (kind == kWindowSchematic) WindowRefreshText(w, ref, n);
        // The texts have consecutive columns in the device list: text 1 is column 12, text 2
        // column 13.
        if (kind == kWindowDeviceList) ListRedrawColumn(w, uint32_t(11 + n));
    });
}

void AnlRefreshWindows() {
    ForEachWindow([](Win* w, uint32_t kind) {
        if (kind == kWindowSchematic) WindowRefreshAnl(w);
        RedrawColumns(kWindowPageIndex, 64, w, kind);
        RedrawColumns(kWindowDeviceList, 32, w, kind);
        RedrawColumns(kWindowTerminalPlan, 456, w, kind);
        RedrawColumns(kWindowConnectionList, 56, w, kind);
    });
}

void OrtRefreshWindows() {
    ForEachWindow([](Win* w, uint32_t kind) {
        if (kind == kWindowSchematic) WindowRefreshOrt(w);
        RedrawColumns(kWindowPageIndex, 128, w, kind);
        RedrawColumns(kWindowDeviceList, 64, w, kind);
        RedrawColumns(kWindowTerminalPlan, 456, w, kind);
        RedrawColumns(kWindowConnectionList, 56, w, kind);
    });
}

void PgeTextChanged(int n) {
    ForEachWindow([&](Win* w, uint32_t kind) {
        // Page text n has the field code n + 32, so text 3 refreshes code 35. DocTextChanged
        // passes its code on unchanged.
        if (kind == kWindowSchematic) WindowRefreshFieldCode(w, uint16_t(n + 32));
        RedrawColumns(kWindowPageIndex, 256, w, kind);
    });
}

void DocTextChanged(uint16_t code) {
    ForEachWindow([&](Win* w, uint32_t kind) {
        if (kind == kWindowSchematic) WindowRefreshFieldCode(w, code);
        RedrawColumns(kWindowPageIndex, 52, w, kind);
    });
}

// A change of designations can alter the width the lists need, so three list kinds have their
// columns fitted. Schematic windows are not touched here.
void DesignationsChanged() {
    ForEachWindow([](Win* w, uint32_t kind) {
        if (kind == kWindowDeviceList) GerFitColumns(w);
        if (kind == kWindowTerminalPlan) KleFitColumns(w);
        if (kind == kWindowConnectionList) ConFitColumns(w);
        RedrawColumns(kWindowCabinet, 4, w, kind);
    });
}
