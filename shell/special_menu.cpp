// The Special menu's commands on the front document window.
#include "shell/special_menu.h"

#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/names.h"
#include "core/numbering.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "editing/page_number_field.h"
#include "editing/text_edit_hooks.h"
#include "lists/label_refresh.h"
#include "lists/list_window_refresh.h"
#include "lists/reference_sync.h"
#include "lists/renumbering.h"
#include "platform/win.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/page_registry.h"
#include "ui/alerts.h"
#include "ui/designation_dialogs.h"
#include "ui/item_bar.h"
#include "ui/layout_dialogs.h"

namespace {

// Changes designation, numbering, naming and path settings from the Special menu and brings the
// open windows back in step. The commands first look at the front window and leave their data
// alone when its kind does not fit. They then compute new settings or ask for them in a dialog,
// and store them in the window, the preferences prf or the project record pro. The table routines
// rework the stored entries next, and the label and list refreshes follow, because they show what
// the tables hold at that moment. Completed commands end with MenuUpdateFront, so the menus match
// the new state.
constexpr int32_t kAlertRenumberDesignations = 9130;
constexpr int32_t kMessageNameConflict = 4608;
constexpr int32_t kDialogAnlRange = 8410, kDialogOrtRange = 8411;
constexpr int32_t kDialogRenumberTerminals = 8420, kDialogRenumberCables = 8421;
constexpr int32_t kDialogPaths = 8460;
// The ids of a device list's bars whose items show position codes.
constexpr uint32_t kDeviceListPathItems = 656;

// The record of the front window when its kind is one of the two given; none otherwise.
GraphicWindowRecord* FrontOfKinds(uint32_t a, uint32_t b) {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    // A caller that serves a single kind passes it twice, as FrontSchematicRecord does.
    if (kind != a && kind != b) return nullptr;
    return GraphicWindowRecordOf(front);
}

GraphicWindowRecord* FrontSchematicRecord() {
    return FrontOfKinds(kWindowSchematic, kWindowSchematic);
}

} // namespace

// Items 1, 4 and 5 replace the numbering bits but carry over the signs and capitals bits. Items 2
// and 3 ignore the old flags and give a fixed value. Items 6, 8 and 9 flip one bit, so choosing
// the same item twice restores the old flags. From flags 0, item 4 gives 4 and item 5 gives 5.
uint32_t KenFormatFlags(uint32_t old, int item) {
    constexpr uint32_t kKeep = kBmkShowSigns | kBmkCapitals;
    switch (item) {
    case 1:
        return old & kKeep;
    case 2:
        return 0x402;
    case 3:
        return 0x4412;
    case 4:
        return (old & kKeep) | 4;
    case 5:
        return (old & kKeep) | 5;
    case 6:
        return old ^ kBmkNormTerminals;
    case 8:
        return old ^ kBmkShowSigns;
    case 9:
        return old ^ kBmkCapitals;
    default:
        return old;
    }
}

void KenApplyFormat(uint32_t flags, uint32_t page) {
    DocRenameAll(flags, page);
}

void GraphicRefreshKenLabels(GraphicRecord* g) {
    if (g) GraphicRefreshDesignations(g);
}

void KenRefreshListWindows() {
    DesignationsChanged();
}

// A symbol editor's canvas shows its designation labels in the window's new format; nothing else changed.
void CanvasRefreshKenLabels(GraphicRecord* g) {
    GraphicRefreshWindowDesignations(g);
}

// The designation labels of the page the window shows.
void WindowRefreshKenLabels(GraphicWindowRecord* w) {
    GraphicRefreshKenLabels(w->graphic);
}

// Renumbered terminals or cables: the changed labels of every open page and the list columns that show them.
void KleRefreshWindows() {
    TerminalsRenumbered();
}
void KabRefreshWindows() {
    CablesRenumbered();
}

void KleRenumber(int32_t scope, int32_t start, bool onlyNumbers, uint32_t flags) {
    TerminalsRenumber(scope, start, onlyNumbers, flags);
}
void KabRenumber(int32_t scope, int32_t start, bool onlyNumbers, uint32_t flags) {
    CablesRenumber(scope, start, onlyNumbers, flags);
}

// A range that starts below 1 or ends before it starts changes nothing and returns false, the same
// answer as a rename without a conflict. The test comes before the casts, since a negative number
// would become a huge unsigned one. OrtRenamePages keeps the same rule.
bool AnlRenamePages(const ShortString& name, int32_t first, int32_t last) {
    if (first < 1 || last < first) return false;
    return PgeSetAnlRange(name, uint32_t(first), uint32_t(last)) != 0;
}

bool OrtRenamePages(const ShortString& name, int32_t first, int32_t last) {
    if (first < 1 || last < first) return false;
    return PgeSetOrtRange(name, uint32_t(first), uint32_t(last)) != 0;
}

void SymRefRelinkPage(uint32_t page) {
    PgeRelinkForwardRefs(page);
}

// The page table's number for the owner page comes first, and the record's own pageNumber serves
// when there is no owner or its number is not positive. On page 12 with paths starting at 100 and
// 50 wide, x = 230 lies 2.6 widths in, which is cut to column 2 and gives 122.
int32_t SymRefPathCode(const GraphicRecord* g, float x) {
    if (!g) return 0;
    int32_t page = g->owner > 0 ? PgeGetNumber(uint32_t(g->owner)) : 0;
    if (page <= 0) page = g->pageNumber;
    // Without a positive path width there is no column to compute, so the bare page code is
    // returned and the division is avoided.
    if (!(g->pfad.w > 0)) return page * 10;
    return page * 10 + int32_t((x - g->pfad.x) / g->pfad.w);
}

// The reference's new position code and what follows from it.
void SymRefUpdate(uint32_t i, uint32_t kind, int32_t code) {
    // The code is stored before SymRefPositionChanged runs, so that whatever follows from the
    // change can read the new position.
    SymRefSetLage(i, code);
    SymRefSetFlags(i, 0x2000);
    SymRefPositionChanged(kind, i);
}

// The page's path strip and rulers are drawn again.
void GraphicRedrawPaths(GraphicRecord* g) {
    GraphicInvalFrame(g);
}

// The shown page after its interruption points were relinked.
void SymRefRefreshPage(GraphicRecord* g) {
    GraphicRefreshDesignations(g);
    GraphicInvalFrame(g);
}

// Recomputes the position codes after the path grid of a page has changed, and leaves a record
// without an owner page untouched. The labels, frame and device lists are refreshed even when the
// result is 0, because the grid itself may have moved without any reference changing its column.
int32_t PfadApply(GraphicRecord* g) {
    if (!g || g->owner <= 0) return 0;
    uint32_t page = uint32_t(g->owner);
    int32_t changed = 0;
    uint32_t n = SymRefCount();
    // Symbol references count from 1, so the loop includes n. Entries of kind 0 and those of other
    // pages are passed over.
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (!SymRefGetRecord(i, r) || r.kind == 0 || r.pgeRef != page) continue;
        int32_t code = SymRefPathCode(g, float(r.ptH));
        // An unchanged code is skipped, which keeps its flags as they are and keeps it out of the
        // returned count.
        if (code == r.lage) continue;
        SymRefUpdate(i, r.kind, code);
        ++changed;
    }
    GraphicRefreshDesignations(g);
    GraphicRedrawPaths(g);
    GraphicMarkModified(g);
    for (Win* w = FrontDocumentWindow(); w; w = WinNext(w))
        if (GetWindowKind(w) == kWindowDeviceList) ListWindowRedrawItems(w, kDeviceListPathItems);
    return changed;
}

void SpecialToggleTrace() {
    if (GraphicWindowRecord* w = FrontSchematicRecord()) WindowToggleTrace(w);
    MenuUpdateFront();
}

void SpecialToggleBreak() {
    if (GraphicWindowRecord* w = FrontSchematicRecord()) WindowToggleBreak(w);
    MenuUpdateFront();
}

namespace {

// A page document's window after the designation format changed: the fields and list tables of its page that show
// designations, and the toolbar's page-number field.
void PageDocumentFormatChanged(GraphicWindowRecord* w) {
    if (!w) return;
    GraphicRefreshDesignationFormat(w->graphic);
    if (w->toolBar) ItemBarRedrawId(w->toolBar, kPageNumberFieldId);
}

} // namespace

// The new flags go into the window first. A schematic then passes them on to the project and its
// pages, while a symbol editor just redraws its own canvas labels.
void SpecialKenFormatChoose(int item) {
    GraphicWindowRecord* w = FrontOfKinds(kWindowSymbolEditor, kWindowSchematic);
    if (!w) return;
    uint32_t flags = KenFormatFlags(w->displayFlags, item);
    // Choosing the format already in force ends here, before any renaming or marking as modified.
    if (flags == w->displayFlags) return;
    w->displayFlags = flags;
    if (WindowRecordKind(&w->head) == kWindowSchematic) {
        if (w->graphic && EditionCurrent() == Edition::Zarvo) {
            // Page 0 makes KenApplyFormat cover the whole project. The names must be formed before
            // the labels and list windows are refreshed, or these would show the old ones.
            ProSetBmkFlags(flags);
            KenApplyFormat(flags, 0);
            GraphicRefreshKenLabels(w->graphic);
            KenRefreshListWindows();
            ProMarkModified();
        } else if (w->graphic) {
            // A page document reformats its own page's designations; with Option every open page's. The shared
            // project record is no document: nothing is marked modified.
            ProSetBmkFlags(flags);
            // With Option held, the designations are reformed once for all pages, and then each
            // open schematic window and device list is brought up to date.
            if (KeyIsOptionDown()) {
                KenApplyFormat(flags, 0);
                KenRefreshListWindows();
                for (Win* other = FrontDocumentWindow(); other; other = WinNext(other))
                    if (GetWindowKind(other) == kWindowSchematic)
                        PageDocumentFormatChanged(GraphicWindowRecordOf(other));
                for (Win* other = FrontDocumentWindow(); other; other = WinNext(other))
                    if (GetWindowKind(other) == kWindowDeviceList) ListWindowRedrawItems(other, kDeviceListPathItems);
                PgeMapRebuild();
            } else {
                KenApplyFormat(flags, w->graphic->owner > 0 ? uint32_t(w->graphic->owner) : 0);
                PageDocumentFormatChanged(w);
                KenRefreshListWindows();
            }
        }
        // A schematic's choice is also kept as the preference; a symbol editor's choice stays in
        // its window.
        prf.PrfKenFmtIdx = flags;
    } else if (w->graphic) {
        CanvasRefreshKenLabels(w->graphic);
    }
    MenuUpdateFront();
}

void SpecialKenRenumber() {
    GraphicWindowRecord* w = FrontSchematicRecord();
    if (!w || !AlertConfirmChange(kAlertRenumberDesignations)) return;
    uint32_t saved = pro.bmk;
    // The devices are numbered afresh per letter in position order, their names formed by the window's flags.
    pro.bmk = KenGetDisplayFlags(w->head.window);
    KenRenumberDevices(pro.bmk);
    pro.bmk = saved;
    WindowRefreshKenLabels(w);
    KenRefreshListWindows();
    ProMarkModified();
    MenuUpdateFront();
}

namespace {

// Serves both the "=" and the "+" names; anl selects the text, dialog, rename and refresh. The
// dialog opens with the shown page's name and a range of just that page, so confirming it
// unchanged touches no other page. Anything but 1 from the dialog leaves the names alone.
void RenameNames(bool anl) {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (kind != kWindowSchematic && kind != kWindowPageIndex) return;
    uint32_t page = PgeFindShown();
    if (page == 0) return;
    int32_t number = PgeGetNumber(page);
    NameRangeRecord record{};
    record.kind = anl ? 10 : 11;
    record.firstPage = number;
    record.lastPage = number;
    record.maximumLength = 31;
    if (anl)
        PgeGetAnlText(record.name, page, pro.bmk);
    else
        PgeGetOrtText(record.name, page, pro.bmk);
    if (DialogNameRange(record, anl ? kDialogAnlRange : kDialogOrtRange) != 1) return;
    bool conflict = anl ? AnlRenamePages(record.name, record.firstPage, record.lastPage)
                        : OrtRenamePages(record.name, record.firstPage, record.lastPage);
    // The conflict is reported before the refresh, and the refresh still runs because other pages
    // of the range may have taken the name.
    if (conflict) AlertMessageBeep(kMessageNameConflict, nullptr, &record.name);
    if (anl)
        AnlRefreshWindows();
    else
        OrtRefreshWindows();
    ProMarkModified();
    MenuUpdateFront();
}

void RenumberTags(bool cables) {
    GraphicWindowRecord* w = FrontSchematicRecord();
    if (!w) return;
    // References pick the cable or terminal settings in the project record, so the dialog starts
    // from the last values and the confirmed ones are written back to the same place. A cancelled
    // dialog leaves them as they were.
    uint16_t& format = cables ? pro.cableRenumberOption : pro.terminalRenumberOption;
    uint16_t& start = cables ? pro.cableRenumberStart : pro.terminalRenumberStart;
    RenumberRecord record{cables ? 0x200u : 0x300u, 0, start, format};
    if (DialogRenumber(record, cables ? kDialogRenumberCables : kDialogRenumberTerminals) != 1) return;
    start = record.first;
    format = record.reserve;
    uint32_t flags = KenGetDisplayFlags(w->head.window);
    // The upper byte of reserve carries the numbers-only choice: 0x0100 gives true, 0x00FF gives
    // false.
    bool onlyNumbers = (record.reserve >> 8) != 0;
    if (cables) {
        KabRenumber(record.selection, record.first, onlyNumbers, flags);
        KabRefreshWindows();
    } else {
        KleRenumber(record.selection, record.first, onlyNumbers, flags);
        KleRefreshWindows();
    }
    ProMarkModified();
    MenuUpdateFront();
}

} // namespace

void SpecialRenameAnl() {
    RenameNames(true);
}
void SpecialRenameOrt() {
    RenameNames(false);
}
void SpecialRenumberTerminals() {
    RenumberTags(false);
}
void SpecialRenumberCables() {
    RenumberTags(true);
}

void SpecialConNumberChoose(int item) {
    GraphicWindowRecord* w = FrontOfKinds(kWindowSymbolEditor, kWindowSchematic);
    if (!w || !w->graphic || item < 1 || item > 3) return;
    prf.PrfConNumber = uint32_t(item - 1);
    // The mode, 0 to 2, replaces the low three bits of connum and the other bits stay. With connum
    // 0x1B, item 3 gives 0x18 | 2 = 0x1A.
    pro.connum = (pro.connum & ~7u) | uint32_t(item - 1);
    MenuUpdateFront();
}

void SpecialSPSNumberChoose(int item) {
    GraphicWindowRecord* w = FrontOfKinds(kWindowSymbolEditor, kWindowSchematic);
    if (!w || !w->graphic || item < 1 || item > 3) return;
    // The item is used as an index, so the range check above must stay in step with this table.
    // Item 3 stores 16.
    static constexpr int32_t kRadix[] = {8, 10, 16};
    prf.PrfSPSNumber = kRadix[item - 1];
    MenuUpdateFront();
}

void SpecialRelinkInterruptions() {
    GraphicWindowRecord* w = FrontSchematicRecord();
    if (!w) return;
    uint32_t page = w->graphic && w->graphic->owner > 0 ? uint32_t(w->graphic->owner) : 0;
    // The shown page is relinked first, then all pages, and the window is redrawn after both so
    // that it shows the final links.
    SymRefRelinkPage(page);
    SymRefRelinkAllPages();
    if (w->graphic) SymRefRefreshPage(w->graphic);
    MenuUpdateFront();
}

void SpecialEnterReferences() {
    if (Win* front = FrontDocumentWindow(); GetWindowKind(front) == kWindowSchematic)
        static_cast<void>(DocEnterReferences(front));
    MenuUpdateFront();
}

void SpecialPfadChoose(int item) {
    GraphicWindowRecord* w = FrontSchematicRecord();
    if (!w || !w->graphic || item < 1 || item > 3) return;
    // Open text editing has to end before the paths change; if it cannot, the command stops with
    // nothing altered.
    if (GraphicWindowEndEditing(w) != 0) return;
    GraphicRecord* g = w->graphic;
    if (item == 1 || item == 2) {
        prf.PrfPfadNumber = item == 1 ? 8 : 10;
        GraphicSetPfad(g, int32_t(prf.PrfPfadNumber));
    } else {
        // The dialog works with a beginning measured from the drawing's left edge. With draw.x 40
        // and pfad.x 60 it shows 20, and entering 25 puts the paths at 65. A width that is not
        // above zero is refused, as SymRefPathCode divides by it.
        PathRecord record{g->pfad.x - g->draw.x, g->pfad.w, g->draw.w, 0};
        if (DialogPfad(record, kDialogPaths) != 1 || !(record.width > 0)) return;
        g->pfad.x = g->draw.x + record.beginning;
        g->pfad.w = record.width;
        GraphicSetZeroFromPfad(g);
    }
    // All three choices end here, since the stored position codes depend on the path origin and
    // width just set.
    static_cast<void>(PfadApply(g));
    MenuUpdateFront();
}
