// Page table of the open project and the page map from page number to record index.
#include "core/page_table.h"

#include "core/page_limits.h"

#include <algorithm>
#include <array>

#include "core/dates.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/handle_registry.h"
#include "core/names.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "platform/win.h"

namespace {

// Record indexes by page number, 0 for an empty entry. The map is kept beside the page table, not
// derived from it on reading: adding, renumbering or removing a record in pgeData leaves it
// unchanged until one of the PgeMap functions is called. Two of the editions use these words,
// while the smallest counts in byteMap instead.
std::array<uint16_t, kPageMapSlots> PageMap{};
[[maybe_unused]] auto& PgeMap = PageMap;
// The smallest edition's map: how many open documents carry each page number.
std::array<uint8_t, kPageMapSlotsSmall> byteMap{};

bool ByteMapEdition() {
    return EditionCurrent() == Edition::Fennik;
}
// Also true in the smallest edition, so a function that treats the byte map differently has to
// test ByteMapEdition first.
bool SmallMapEdition() {
    return EditionCurrent() != Edition::Zarvo;
}
bool InSmallRange(uint32_t number) {
    return number >= 1 && number <= kPageNumberLimitSmall;
}

// A loaded drawing record is held by a handle of the shared registry (registered without a release function: the
// page table disposes it itself); a cached preview by the handle its maker registered with its release function.
GraphicRecord* DrawingOf(uint32_t handle) {
    return static_cast<GraphicRecord*>(HandleGet(handle));
}

bool Get(uint32_t i, PageRecord& r) {
    return TableGet(pro.pgeData, i, r);
}
void Put(uint32_t i, const PageRecord& r) {
    TablePut(pro.pgeData, i, r);
}

// Stores a new value in one field of an existing record and returns the value it replaced (zero when the record
// does not exist).
template <class T> T SwapField(uint32_t i, T PageRecord::*field, T value) {
    // The whole record is copied out, changed and written back, so a PageRecord copy that a caller
    // read earlier is stale afterwards and would undo the change if it were put back.
    PageRecord r;
    if (!Get(i, r)) return T{};
    T old = r.*field;
    r.*field = value;
    Put(i, r);
    return old;
}

// The largest page number allowed in the project, not the number of records, which PgeCount
// returns.
uint32_t Pages() {
    return pro.pages;
}

void NumberText(ShortString& out, int32_t value) {
    FillNumberTemplateText(out, "####", value);
}

// Works on the caller's copy of the record: the caller must Put it back, or the table keeps a
// handle that has been released. The pointer is fetched before the handle is released, because
// GraphicDispose still needs it afterwards.
void DisposeDrawingOf(PageRecord& r) {
    if (r.context) {
        GraphicRecord* g = DrawingOf(r.context);
        HandleRelease(r.context);
        r.context = 0;
        GraphicDispose(g);
    }
}

// Ends the link from both sides without disposing the drawing: its owner goes to 0, so it no
// longer names a page record, and the handle is dropped. As with DisposeDrawingOf, the caller
// stores the changed copy.
void DetachDrawingOf(PageRecord& r) {
    if (r.context) {
        if (GraphicRecord* g = DrawingOf(r.context)) g->owner = 0;
        HandleRelease(r.context);
        r.context = 0;
    }
}

// Releasing the handle is enough here, since the preview was registered with its own release
// function. The caller stores the changed copy.
void ReleasePreviewOf(PageRecord& r) {
    if (r.preview) {
        HandleRelease(r.preview);
        r.preview = 0;
    }
}

} // namespace

// Index 0 would read as an empty entry, so record indexes passed here start at 1. The mapped-page
// count rises even when the number already had an entry, so it counts calls and not distinct
// numbers.
void PgeMapSet(uint32_t number, uint32_t index) {
    if (ByteMapEdition()) {
        PgeMapSet(number);
        return;
    }
    if (SmallMapEdition()) {
        // A later page with a number already mapped takes the entry.
        if (!InSmallRange(number)) return;
        PageMap[number] = uint16_t(index);
        pro.mappedPages++;
        return;
    }
    if (number >= kPageMapSlots) return;
    if (number > 0) PageMap[number] = uint16_t(index);
    pro.mappedPages++;
}

void PgeMapSet(uint32_t number) {
    if (!ByteMapEdition() || !InSmallRange(number)) return;
    // The count stops at 255 instead of wrapping to 0, which would make a number in use look free.
    // mappedPages still goes up, and PgeMapRelease lowers it again for a saturated entry too, so
    // the two stay in step.
    if (byteMap[number] < 255) byteMap[number]++;
    pro.mappedPages++;
}

// Outside the smallest edition the entry is emptied whatever record it names, and no other page
// with the same number takes it over; PgeMapDropRecord is the function that looks for one. An
// empty entry is left alone, so releasing a number twice lowers the count once.
void PgeMapRelease(uint32_t number) {
    if (ByteMapEdition()) {
        if (!InSmallRange(number) || byteMap[number] == 0) return;
        // A saturated count no longer knows how many documents carry the number: it stays marked.
        if (byteMap[number] < 255) byteMap[number]--;
        if (pro.mappedPages > 0) pro.mappedPages--;
        return;
    }
    uint32_t limit = SmallMapEdition() ? kPageNumberLimitSmall : uint32_t(kPageMapSlots - 1);
    if (number < 1 || number > limit || PageMap[number] == 0) return;
    PageMap[number] = 0;
    if (pro.mappedPages > 0) pro.mappedPages--;
}

// Clears just the part of the map that the running edition uses; the mapped-page count starts
// again from 0 with it.
void PgeMapClear() {
    if (ByteMapEdition())
        byteMap.fill(0);
    else if (SmallMapEdition())
        std::fill_n(PageMap.begin(), kPageMapSlotsSmall, uint16_t(0));
    else
        PageMap.fill(0);
    pro.mappedPages = 0;
}

// A number beyond the edition's range gives 0, the same answer as an unused number, so a caller
// cannot tell the two apart.
uint32_t PgeMapGet(uint32_t number) {
    if (ByteMapEdition()) return number < uint32_t(kPageMapSlotsSmall) ? byteMap[number] : 0;
    if (SmallMapEdition() && number >= uint32_t(kPageMapSlotsSmall)) return 0;
    return number < kPageMapSlots ? PageMap[number] : 0;
}

void PgeMapRebuild() {
    PgeMapClear();
    if (ByteMapEdition()) {
        // Two documents with one number mark it twice; each counts.
        for (Win* window : WinList()) {
            if (WindowRecordKind(WindowGetRecord(window)) != kWindowSchematic) continue;
            if (GraphicRecord* g = GraphicOfWindow(window); g && g->pageNumber > 0) PgeMapSet(uint32_t(g->pageNumber));
        }
        return;
    }
    if (SmallMapEdition()) {
        // The direction of the walk decides who wins a shared number, as the last write stays. If
        // records 2 and 5 both carry number 7, this upward walk leaves 7 mapped to 5.
        for (uint32_t i = 1; i <= PgeCount(); ++i) {
            int16_t n = PgeGetNumber(i);
            if (n > 0) PgeMapSet(uint32_t(n), i);
        }
        return;
    }
    // Walks downward so that the lowest record writes last: with records 2 and 5 both carrying
    // number 7, the entry ends as 2. The unsigned index stops at 0, so an empty table is skipped.
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        int16_t n = PgeGetNumber(i);
        if (n > 0) PgeMapSet(uint32_t(n), i);
    }
}

int32_t PgeMapFindFree() {
    // pro.pages may exceed what the map can hold, so the search is capped at the last slot: with
    // 12000 pages allowed, numbers 1 to 9999 are tried.
    uint32_t pages = std::min<uint32_t>(pro.pages, SmallMapEdition() ? kPageNumberLimitSmall : kPageMapSlots - 1);
    for (uint32_t n = 1; n <= pages; ++n)
        if (PgeMapGet(n) == 0) return int32_t(n);
    return 0;
}

// Call this after the record has left the table, with the index it had before. With index 3
// removed, an entry holding 5 becomes 4, an entry holding 2 stays, and an entry holding 3 goes to
// an heir or to 0. Running it before the removal would find the old record as its own heir.
void PgeMapDropRecord(uint32_t number, uint32_t index) {
    if (ByteMapEdition() || index == 0) return;
    uint32_t limit = SmallMapEdition() ? kPageNumberLimitSmall : uint32_t(kPageMapSlots - 1);
    if (number >= 1 && number <= limit && pro.mappedPages > 0) pro.mappedPages--;
    for (uint32_t n = 1; n <= limit; ++n) {
        if (PageMap[n] == index) {
            // Another open page with the number takes the entry over: the newest, the highest record. The records
            // above the removed one have moved down already, so the index found is final.
            uint32_t heir = 0;
            for (uint32_t i = PgeCount(); i >= 1 && heir == 0; --i)
                if (PgeGetNumber(i) == int16_t(n)) heir = i;
            // The heir is stored in the branch that does not decrement, since its index was
            // already read from the shortened table.
            PageMap[n] = uint16_t(heir);
        } else if (PageMap[n] > index) {
            PageMap[n]--;
        }
    }
}

uint32_t PgeCount() {
    return TableCount(pro.pgeData);
}

// Returns the new record's index, or 0 without a page table or when no text record can be
// appended. An offset in the caller's record is ignored and replaced by that of the new texts, of
// which text 1 starts as "-".
uint32_t PgeAdd(const PageRecord& record) {
    if (!pro.pgeData) return 0;
    uint32_t offset = TextAppendEmpty(pro.pgeTexts);
    if (offset == 0) {
        Beep();
        return 0;
    }
    TextReplace(pro.pgeTexts, offset, 1, ShortStringFrom("-"));
    PageRecord r = record;
    r.offset = offset;
    return TableAppend(pro.pgeData, r);
}

// Builds the page record from the drawing and links the two: the record holds a handle to the
// drawing, and the drawing's owner holds the record index. The page map is not updated here.
uint32_t PgeAddForView(GraphicRecord* drawing, uint16_t flags) {
    if (!drawing || !pro.pgeData) return 0;
    // A new page created marked is the only marked one.
    PgeClearMarks();
    PageRecord r{};
    r.state = uint16_t(flags | kPageUsed);
    // kPageKeepSymbol is one of the bits that stop PgeDisposeViewIfIdle from disposing the
    // drawing.
    if (drawing->kind & 0x2000) r.state |= kPageUsed | kPageKeepSymbol;
    r.format = drawing->pageFormat;
    r.number = drawing->pageNumber;
    r.create = drawing->createDate;
    r.modify = drawing->modifyDate;
    r.anlRef = PgeAnlForNumber(uint32_t(r.number > 0 ? r.number : 0));
    r.ortRef = PgeOrtForNumber(uint32_t(r.number > 0 ? r.number : 0));
    r.context = HandleRegister(drawing, nullptr);
    uint32_t i = PgeAdd(r);
    // Without a record nothing would hold the handle and the two name references taken above, so
    // they are given back. The drawing itself is untouched and stays with the caller.
    if (i == 0) {
        HandleRelease(r.context);
        AnlRelease(r.anlRef);
        OrtRelease(r.ortRef);
        return 0;
    }
    drawing->owner = int32_t(i);
    return i;
}

void PgeGetCreateText(ShortString& out, uint32_t i, int dateFormat) {
    out.length = 0;
    PageRecord r;
    if (Get(i, r)) DateFormatText(out, r.create, dateFormat);
}

void PgeGetModifyText(ShortString& out, uint32_t i, int dateFormat) {
    out.length = 0;
    PageRecord r;
    if (Get(i, r)) DateFormatText(out, r.modify, dateFormat);
}

// The order matters: drawing, preview and names are released while the record still exists, then
// its texts go and the offsets behind them are moved, and the record itself is deleted last. The
// page map is not adjusted here; PgeMapDropRecord or PgeMapRebuild does that afterwards.
void PgeRemoveRecord(uint32_t i) {
    PageRecord r;
    if (!Get(i, r)) return;
    // In the single-page editions the document's window owns the drawing record: the page lets go of it only.
    if (SmallMapEdition())
        DetachDrawingOf(r);
    else
        DisposeDrawingOf(r);
    ReleasePreviewOf(r);
    // Stored before the names are released, so that the table no longer shows the released
    // handles. The record is read again after each release, so that the Put below cannot write
    // back values which a release may have changed in the table.
    Put(i, r);
    AnlRelease(r.anlRef);
    Get(i, r);
    OrtRelease(r.ortRef);
    Get(i, r);
    r.anlRef = r.ortRef = 0;
    Put(i, r);
    int32_t change = TextDeleteRecord(pro.pgeTexts, r.offset);
    // The texts behind the deleted ones have moved by this change; without the shift their pages
    // would read from the wrong place.
    PgeShiftTextOffsets(r.offset, change);
    if (!TableDelete(pro.pgeData, i)) return;
    uint32_t n = PgeCount();
    // Runs after the deletion, so k counts the remaining records by their new indexes while i is
    // still the old index of the removed one.
    for (uint32_t k = 1; k <= n; ++k)
        HookDrawingPageDeleted(PgeGetView(k), i);
    SymRefPageFix(i);
}

void PgeDropUnnumbered() {
    // Goes from the last record to the first because a removal moves the later records down: only
    // records already visited change place. A record with either a page number or a file number is
    // kept.
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        Get(i, r);
        if (r.number == 0 && r.file == 0) PgeRemoveRecord(i);
    }
}

// Handles are released record by record before the tables go, since the table holds the only copy
// of them in each record. Text edits still pending are dropped, not carried out, before the text
// table is released.
void PgeDispose() {
    uint32_t n = PgeCount();
    for (uint32_t i = 1; i <= n; ++i) {
        PageRecord r;
        Get(i, r);
        if (SmallMapEdition())
            DetachDrawingOf(r);
        else
            DisposeDrawingOf(r);
        ReleasePreviewOf(r);
        Put(i, r);
    }
    TextDropPending(pro.pgeTexts);
    pro.pgeData = ReleaseRef(pro.pgeData);
    pro.pgeTexts = ReleaseRef(pro.pgeTexts);
}

void PgeGrow(uint32_t n) {
    if (pro.pgeData && n >= 1) RecordArrayGrow(pro.pgeData, int32_t(n));
}

void PgePut(uint32_t i, const PageRecord& record) {
    Put(i, record);
}
bool PgeGet(uint32_t i, PageRecord& out) {
    return Get(i, out);
}

uint32_t PgeAppendTextRecord() {
    return TextAppendEmpty(pro.pgeTexts);
}

uint32_t PgeAppendTextRecord(std::span<const std::string_view> texts) {
    DataBuffer* table = pro.pgeTexts;
    // The single-step append needs exactly one text for each field, a table with that many texts
    // per record, no edits pending on it, and no text over the length limit. Otherwise the texts
    // are set one at a time, each cut to kPageTextMax bytes.
    bool whole = texts.size() == size_t(kPageTexts) && table && RecordArrayElementSize(table) == kPageTexts &&
                 !(TextPendingTables && TextHasPending(table));
    for (std::string_view t : texts)
        whole = whole && t.size() <= size_t(kPageTextMax);
    if (!whole) {
        uint32_t offset = PgeAppendTextRecord();
        for (size_t k = 0; k < texts.size(); ++k)
            if (!texts[k].empty()) PgeSetTextAt(offset, int(k), ShortStringFrom(texts[k], size_t(kPageTextMax)));
        return offset;
    }
    // Each text as its length byte and its bytes, one after the other.
    uint8_t bytes[kPageTexts * (kPageTextMax + 1)];
    int32_t n = 0;
    for (std::string_view t : texts) {
        // The length fits its byte because kPageTextMax is 250. The texts "ab" and "" become the
        // bytes 2, 'a', 'b', 0. An empty view may have a null data pointer, so nothing is copied
        // for it.
        bytes[n++] = uint8_t(t.size());
        if (!t.empty()) std::memcpy(bytes + n, t.data(), t.size());
        n += int32_t(t.size());
    }
    int32_t offset = PStringTableAppendRecord(table, bytes, n);
    // A zero or negative result becomes 0, the value that also means no text record in PgeAdd.
    return offset > 0 ? uint32_t(offset) : 0;
}

void PgeGetTextAt(uint32_t offset, int n, ShortString& out) {
    out.length = 0;
    if (n >= 0 && n < kPageTexts) TextGet(pro.pgeTexts, offset, n, out, kPageTextMax);
}

// Addresses the text by offset and leaves the page records alone. PgeSetText, in contrast, passes
// a callback that corrects their offsets, so use that one for a page already in the table.
void PgeSetTextAt(uint32_t offset, int n, const ShortString& text) {
    if (n >= 0 && n < kPageTexts) TextReplace(pro.pgeTexts, offset, n, text);
}

void PgeClearTexts(uint32_t offset) {
    int32_t change = TextClearFields(pro.pgeTexts, offset, 0, kPageTexts);
    PgeShiftTextOffsets(offset, change);
}

void PgeGetText(ShortString& out, uint32_t i, int n) {
    out.length = 0;
    PageRecord r;
    if (Get(i, r)) PgeGetTextAt(r.offset, n, out);
}

void PgeSetText(const ShortString& text, uint32_t i, int n) {
    PageRecord r;
    if (!Get(i, r) || n < 0 || n >= kPageTexts) return;
    // The edit may be deferred, and the page offsets must follow whenever texts really move. The
    // callback does this by mapping the offset of every page record through the shift it is given.
    TextSetDeferred(pro.pgeTexts, r.offset, n, text,
                    [](const PStringShift& shift) { TableMapOffsets<PageRecord>(pro.pgeData, shift); });
}

void PgeShiftTextOffsets(uint32_t offset, int32_t change) {
    TableShiftOffsets<PageRecord>(pro.pgeData, offset, change);
}

uint16_t PgeGetFlags(uint32_t i) {
    return TableField(pro.pgeData, i, &PageRecord::state);
}

void PgeSetFlags(uint32_t i, uint16_t mask) {
    PageRecord r;
    if (Get(i, r)) {
        r.state |= mask;
        Put(i, r);
    }
}

void PgeClearFlags(uint32_t i, uint16_t mask) {
    PageRecord r;
    if (Get(i, r)) {
        r.state &= uint16_t(~mask);
        Put(i, r);
    }
}

int16_t PgeGetFormat(uint32_t i) {
    return TableField(pro.pgeData, i, &PageRecord::format);
}

int16_t PgeGetNumber(uint32_t i) {
    return TableField(pro.pgeData, i, &PageRecord::number);
}

int16_t PgeGetFileNumber(uint32_t i) {
    return TableField(pro.pgeData, i, &PageRecord::file);
}

void PgeSetFileNumber(uint32_t i, int16_t file) {
    // Only the file number changes: a loaded drawing record stays attached, since it may hold edits not written
    // yet and may be the page a window shows; the page table keeps owning it.
    SwapField(i, &PageRecord::file, file);
}

uint32_t PgeGetCreate(uint32_t i) {
    return TableField(pro.pgeData, i, &PageRecord::create);
}

void PgeSetCreate(uint32_t i, uint32_t date) {
    SwapField(i, &PageRecord::create, date);
}

uint32_t PgeGetModify(uint32_t i) {
    return TableField(pro.pgeData, i, &PageRecord::modify);
}

void PgeSetModify(uint32_t i, uint32_t date) {
    SwapField(i, &PageRecord::modify, date);
}

// A missing record yields index 1 and not 0, and so does PgeGetOrt.
uint32_t PgeGetAnl(uint32_t i) {
    PageRecord r;
    return Get(i, r) ? r.anlRef : 1;
}

uint32_t PgeGetOrt(uint32_t i) {
    PageRecord r;
    return Get(i, r) ? r.ortRef : 1;
}

// Stores the index without taking or releasing a name reference. The replaced index is returned so
// that the caller can release it; 0 comes back when the record does not exist.
uint32_t PgeSetAnl(uint32_t i, uint32_t index) {
    return SwapField(i, &PageRecord::anlRef, index);
}

uint32_t PgeSetOrt(uint32_t i, uint32_t index) {
    return SwapField(i, &PageRecord::ortRef, index);
}

GraphicRecord* PgeGetView(uint32_t i) {
    PageRecord r;
    Get(i, r);
    return DrawingOf(r.context);
}

// Releases the old handle but does not dispose the drawing behind it; PgeDisposeView does both.
// The new drawing's owner field is not set here, unlike in PgeAddForView.
void PgeSetView(uint32_t i, GraphicRecord* drawing) {
    PageRecord r;
    if (!Get(i, r)) return;
    HandleRelease(r.context);
    r.context = HandleRegister(drawing, nullptr);
    Put(i, r);
}

uint32_t PgeGetPreview(uint32_t i) {
    return TableField(pro.pgeData, i, &PageRecord::preview);
}

// Takes over the handle in every case: if the record does not exist, the document is released at
// once and 0 returned, so the caller must not use it further. Setting the handle already stored
// keeps it alive.
uint32_t PgeSetPreview(uint32_t i, uint32_t document) {
    PageRecord r;
    if (!Get(i, r)) {
        HandleRelease(document);
        return 0;
    }
    if (r.preview != document) ReleasePreviewOf(r);
    r.preview = document;
    Put(i, r);
    return document;
}

void PgeDisposeView(uint32_t i) {
    PageRecord r;
    if (!Get(i, r)) return;
    DisposeDrawingOf(r);
    Put(i, r);
}

// An index without a record may get past the flag test, but PgeDisposeView then returns without
// doing anything.
void PgeDisposeViewIfIdle(uint32_t i) {
    if (PgeGetFlags(i) & (kPageKeep | kPageKeepSymbol | kPageModified | kPageShown)) return;
    PgeDisposeView(i);
}

void PgeReleasePreview(uint32_t i) {
    PageRecord r;
    if (!Get(i, r)) return;
    ReleasePreviewOf(r);
    Put(i, r);
}

void PgeGetNumberText(ShortString& out, uint32_t i) {
    out.length = 0;
    PageRecord r;
    if (Get(i, r)) NumberText(out, r.number);
}

void PgeGetFormatText(ShortString& out, uint32_t i) {
    out.length = 0;
    PageRecord r;
    if (!Get(i, r)) return;
    int code = r.format & 7;
    // The paper code counts up while the sheet name counts down: code 0 gives '4' - 0, so "A4",
    // and code 4 gives "A0". Codes 5 to 7 give "A-". The mask removes the landscape and oversize
    // bits.
    char text[2] = {'A', code <= 4 ? char('4' - code) : '-'};
    out = ShortStringFrom(std::string_view(text, 2));
}

void PgeGetAnlText(ShortString& out, uint32_t i, uint32_t flags) {
    AnlGetText(out, PgeGetAnl(i), flags);
}
void PgeGetOrtText(ShortString& out, uint32_t i, uint32_t flags) {
    OrtGetText(out, PgeGetOrt(i), flags);
}
void PgeNumberToText(ShortString& out, int32_t number) {
    NumberText(out, number);
}

uint32_t PgeCountNumbered() {
    uint32_t n = PgeCount(), count = 0;
    for (uint32_t i = 1; i <= n; ++i)
        if (PgeGetNumber(i) > 0) ++count;
    return count;
}

// When no page has a number in range the result lies one past the largest number allowed: with 999
// allowed it is 1000. PgeNextNumber uses the same end value.
uint32_t PgeLowestNumber() {
    uint32_t i = PgeFindFirst();
    return i ? uint32_t(PgeGetNumber(i)) : Pages() + 1;
}

uint32_t PgeHighestNumber() {
    uint32_t i = PgeFindLast();
    return i ? uint32_t(PgeGetNumber(i)) : 0;
}

int32_t PgeGetMaxNumber() {
    int32_t highest = 0;
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PageRecord page{};
        if (PgeGet(i, page) && page.number > highest) highest = page.number;
    }
    return highest;
}

// A highest number of 2350 needs the limit 3999, so a limit of 999 rises to it while 5999 stays.
// Above 9999 there are no classes: 12000 gives 12000.
void MaxPagesApply() {
    int32_t highest = PgeGetMaxNumber();
    int32_t needed = highest < 1000   ? 999
                     : highest < 2000 ? 1999
                     : highest < 4000 ? 3999
                     : highest < 6000 ? 5999
                     : highest < 8000 ? 7999
                                      : std::max(9999, highest);
    if (int32_t(pro.pages) < needed) pro.pages = uint32_t(needed);
}

uint32_t PgePrevNumber(uint32_t i) {
    uint32_t j = PgeFindPrev(i);
    // PgeFindPrev returns i itself when nothing comes before it, so j == i means no predecessor
    // and gives 0.
    return j && j != i ? uint32_t(PgeGetNumber(j)) : 0;
}

uint32_t PgeNextNumber(uint32_t i) {
    uint32_t j = PgeFindNext(i);
    return j && j != i ? uint32_t(PgeGetNumber(j)) : Pages() + 1;
}

// Numbers above the largest allowed are passed over here and in PgeFindNext, but not in
// PgeFindLast or PgeFindPrev. If two records share the lowest number, the strict comparison keeps
// the one with the lower index.
uint32_t PgeFindFirst() {
    uint32_t n = PgeCount(), best = 0;
    int32_t bestNumber = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        int32_t number = PgeGetNumber(i);
        if (number >= 1 && uint32_t(number) <= Pages() && (best == 0 || number < bestNumber)) {
            best = i;
            bestNumber = number;
        }
    }
    return best;
}

uint32_t PgeFindLast() {
    uint32_t n = PgeCount(), best = 0;
    int32_t bestNumber = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        int32_t number = PgeGetNumber(i);
        if (number > bestNumber) {
            best = i;
            bestNumber = number;
        }
    }
    return best;
}

// Keeps the largest number still below the page's own: with pages 3, 7 and 12, page 12 finds 7 and
// page 3 finds itself. Records sharing the page's own number are not counted as neighbours, and an
// unnumbered page gets its own index back.
uint32_t PgeFindPrev(uint32_t i) {
    int32_t own = PgeGetNumber(i);
    uint32_t n = PgeCount(), best = i;
    int32_t bestNumber = 0;
    for (uint32_t j = 1; j <= n; ++j) {
        int32_t number = PgeGetNumber(j);
        if (number >= 1 && number < own && number > bestNumber) {
            best = j;
            bestNumber = number;
        }
    }
    return best;
}

// The mirror of PgeFindPrev, with bestNumber 0 meaning none found yet. An unnumbered page counts
// as number 0, so its successor is the page with the lowest number.
uint32_t PgeFindNext(uint32_t i) {
    int32_t own = PgeGetNumber(i);
    uint32_t n = PgeCount(), best = i;
    int32_t bestNumber = 0;
    for (uint32_t j = 1; j <= n; ++j) {
        int32_t number = PgeGetNumber(j);
        if (number > own && uint32_t(number) <= Pages() && (bestNumber == 0 || number < bestNumber)) {
            best = j;
            bestNumber = number;
        }
    }
    return best;
}

// If several records carry the flag, the highest index is returned.
uint32_t PgeFindShown() {
    for (uint32_t i = PgeCount(); i >= 1; --i)
        if (PgeGetFlags(i) & kPageShown) return i;
    return 0;
}

void PgeClearMarks() {
    uint32_t n = PgeCount();
    for (uint32_t i = 1; i <= n; ++i)
        PgeClearFlags(i, kPageMarked);
}

uint32_t PgeCountMarked() {
    uint32_t n = PgeCount(), count = 0;
    for (uint32_t i = 1; i <= n; ++i)
        if (PgeGetFlags(i) & kPageMarked) ++count;
    return count;
}

uint32_t PgeNearestBelow(uint32_t number) {
    if (number >= kPageMapSlots) number = kPageMapSlots - 1;
    // The decrement follows the test, so the body sees number - 1 down to 1: for 5 it tries 4, 3,
    // 2, 1. For 0 and 1 the body never runs.
    for (uint32_t n = number; n-- > 1;)
        if (PageMap[n]) return PageMap[n];
    // No page is used below: the number itself is looked up.
    return PageMap[number];
}
