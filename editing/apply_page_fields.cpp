// Applying the texts of a page's dynamic fields and of the symbol editor's label fields.
#include "editing/apply_page_fields.h"

#include "core/dates.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "fileformats/page_loading.h"
#include "lists/apply_texts.h"
#include "lists/label_refresh.h"
#include "lists/reference_sync.h"
#include "lists/renumbering.h"
#include "render/fields.h"
#include "render/list_editing.h"
#include "render/list_table.h"
#include "ui/alerts.h"

void (*EditPageNumberSaveHook)() = nullptr;

namespace {

constexpr uint32_t kPrefSaveAfterPageNumber = 0x200;

int32_t ApplyPageName(const ShortString& typed, uint32_t page, uint32_t flags, bool anl) {
    ShortString text = typed;
    if (anl)
        AnlCleanText(text, flags);
    else
        OrtCleanText(text, flags);
    uint32_t old = anl ? PgeGetAnl(page) : PgeGetOrt(page);
    if (text.length == 0) {
        if (anl) {
            PgeSetAnl(page, 0);
            AnlRelease(old);
        } else {
            PgeSetOrt(page, 0);
            OrtRelease(old);
        }
        return 0;
    }
    // The page takes the name; its devices under the old name follow it unless that would repeat a designation.
    return int32_t(anl ? PgeSetAnlText(text, page) : PgeSetOrtText(text, page));
}

} // namespace

void EditApplyPageIndex(const ShortString& text, uint32_t page) {
    PgeSetText(text.length ? text : ShortStringFrom("-"), page, 1);
}

void EditApplyPageSign(const ShortString& text, uint32_t page) {
    EditApplyPageText2(text, page);
}

void EditApplyPageText2(const ShortString& text, uint32_t page) {
    PgeSetText(text, page, 2);
}

void EditApplyPageCreated(const ShortString& text, uint32_t page) {
    PgeSetCreate(page, DateParseText(text));
}

void EditApplyPageModified(const ShortString& text, uint32_t page) {
    PgeSetModify(page, DateParseText(text));
}

int32_t EditApplyPageAnl(const ShortString& text, uint32_t page, uint32_t flags) {
    return ApplyPageName(text, page, flags, true);
}

int32_t EditApplyPageOrt(const ShortString& text, uint32_t page, uint32_t flags) {
    return ApplyPageName(text, page, flags, false);
}

int32_t EditApplyPageText(const ShortString& text, uint32_t page, int n) {
    if (n >= 0 && n <= 7) PgeSetText(text, page, n);
    return 0;
}

int32_t EditApplyPageNumber(GraphicRecord* g, ShortString& text) {
    if (g && EditionCurrent() == Edition::Fennik) {
        // The smallest edition's page knows only its own number, checked against the numbers of the open pages.
        int32_t number = PStringToInt(text);
        if (number == g->pageNumber) return 0;
        int32_t refusal = PgeCheckNumber(number);
        if (refusal != 0) return refusal;
        g->pageNumber = int16_t(number);
        GraphicWindowsInvalidate();
        PgeMapRebuild();
        return 0;
    }
    if (!g || g->owner < 1) return 0;
    auto page = uint32_t(g->owner);
    int32_t number = PStringToInt(text), old = PgeGetNumber(page);
    if (number == old) return 0;
    int32_t refusal = PgeCheckNumber(number);
    if (refusal != 0) return refusal;
    g->pageNumber = int16_t(number);
    text = ShortStringFrom("####");
    FillNumberTemplate(text, number);
    if (PgeSetNumber(page, number) == 0) return 0;
    // Single pages have no interruption points on other pages to relink.
    if (EditionCurrent() == Edition::Zarvo) SymRefRelinkAllPages();
    GraphicWindowsInvalidate();
    PgeNumbersChanged();
    if ((prf.PrfAppOption & kPrefSaveAfterPageNumber) && (pro.flags & kProModified) && EditPageNumberSaveHook)
        EditPageNumberSaveHook();
    return 0;
}

namespace {

// The smallest edition's page fields: the page number checked against the open pages, the index one character, the
// dates kept by the page; the other texts are kept as typed in the field itself.
int32_t EditApplyFieldText(GraphicRecord* g, int item, ShortString& text) {
    switch (item) {
    case 0:
        return g ? EditApplyPageNumber(g, text) : 0;
    case 1:
        // One character, "-" for a blank or nothing.
        text = text.length && uint8_t(text.text[0]) >= 33 ? ShortStringFrom(std::string(1, char(text.text[0])))
                                                          : ShortStringFrom("-");
        return 0;
    case 12:
    case 13:
        if (g) (item == 12 ? g->createDate : g->modifyDate) = DateParseText(text);
        return 0;
    default:
        return 0;
    }
}

// A page text by field item (the page-field items of a page, the page columns of a list table) with the refresh of
// what shows it; the refusal of a page number, or 0.
int32_t ApplyPageItem(GraphicRecord* g, uint32_t page, int item, ShortString& text) {
    if (EditionCurrent() == Edition::Fennik) return EditApplyFieldText(g, item, text);
    // The middle edition's page document keeps its dates itself, and its page record (an index from 1 to 999) only
    // while the document is registered.
    const bool middle = EditionCurrent() == Edition::Dornel;
    if (middle && g && (item == 12 || item == 13)) {
        uint32_t date = DateParseText(text);
        (item == 12 ? g->createDate : g->modifyDate) = date;
        if (page >= 1 && page <= 999) (item == 12 ? PgeSetCreate : PgeSetModify)(page, date);
        DocTextChanged(item == 12 ? 44 : 45);
        return 0;
    }
    if (middle && (page < 1 || page > 999)) return 0;
    const uint32_t nameFlags = middle && g ? KenGetDisplayFlags(g->window) : pro.bmk;
    switch (item) {
    case 0:
        return g ? EditApplyPageNumber(g, text) : 0;
    case 1:
        if (middle)
            PgeSetText(text, page, 1); // as typed: an empty index stays empty
        else
            EditApplyPageIndex(text, page);
        DocTextChanged(33);
        break;
    case 2:
        EditApplyPageText2(text, page);
        DocTextChanged(34);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        EditApplyPageText(text, page, item);
        PgeTextChanged(item);
        break;
    case 10:
        EditApplyPageAnl(text, page, nameFlags);
        AnlRefreshWindows();
        break;
    case 11:
        EditApplyPageOrt(text, page, nameFlags);
        OrtRefreshWindows();
        break;
    case 12:
        EditApplyPageCreated(text, page);
        DocTextChanged(44);
        break;
    case 13:
        EditApplyPageModified(text, page);
        DocTextChanged(45);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

int32_t EditApplyPageField(GraphicRecord* g, ObjectEntry* entry, const ShortString& typed) {
    if (!g || !entry) return 0;
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    if (!item || ItemCode(item) != (kMainItemBit | kKindFeld)) return 0;
    uint16_t code = ItemU16(item, 20);
    auto page = g->owner > 0 ? uint32_t(g->owner) : 0;
    ShortString text = typed;
    int32_t status = 0;
    if (FieldGroup(code) == kFieldGroupPage && (page || EditionCurrent() != Edition::Zarvo)) {
        status = ApplyPageItem(g, page, code & 15, text);
    } else if (FieldGroup(code) == kFieldGroupDocString) {
        ShortString cut = text;
        if (cut.length > 250) cut.length = 250;
        ProSetString(cut, code & 15, 250);
    }
    if (status != 0) {
        AlertMessageBeep(status, nullptr, &text);
        return status;
    }
    ObjSetTextData(g, entry->offset, text.text, text.length);
    ObjNormalizeTextItems(g, ObjIndexEntry(g, ObjIndexOfEntry(g, entry)));
    return 0;
}

void EditApplyCanvasField(GraphicRecord* g, ObjectEntry* entry, const ShortString& text) {
    if (!g || !entry) return;
    int32_t index = ObjIndexOfEntry(g, entry);
    ObjSetItemString(g, entry->offset, text);
    ObjNormalizeTextItems(g, ObjIndexEntry(g, index));
}

namespace {

bool RefExists(uint32_t r) {
    return r >= 1 && r <= SymRefCount() && SymRefGetKind(r) != 0;
}

// Text n of a reference typed into a list cell; text 0 of an internal interruption point or a PLC point belongs to
// its link and is refused here.
int32_t ApplyCellText(const ShortString& text, uint32_t ref, int n) {
    if (!RefExists(ref)) return 0;
    uint32_t cls = SymRefGetKind(ref) & kSymClassMask;
    if (n == 0 && (cls == kSymInterruptIn || cls == kSymPlcPoint)) return kMessageTextNotHere;
    SymRefSetText(text, ref, n);
    SymRefMarkText(ref, n);
    SymRefTextChanged(ref, n);
    return 0;
}

void ClearEditedCell(uint8_t* item) {
    if (item) ItemSetU16(item, offsetof(ListItemHead, cell), 0);
}

} // namespace

int32_t EditApplyListCell(GraphicRecord* g, ObjectEntry* entry, const ShortString& typed) {
    if (!g || !entry) return 0;
    int32_t index = ObjIndexOfEntry(g, entry);
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    if (!item || uint8_t(ItemCode(item)) != kKindList) return 0;
    int32_t column = (g->objPart >> 8) & 0x1F, row = g->objPart & 0xFF;
    uint32_t listKind = ItemU32(item, offsetof(ListItemHead, kind)) & 0xF00;
    int32_t columnKind = g->fldKind;
    ShortString text = typed;
    int32_t status = 0;
    if (row == 0) {
        // The heading of the column, wrapped again to the column's width.
        if (uint8_t* col = ListColumnAt(g, entry->offset, item, column)) {
            ObjColnSetTitle(g, entry, col, text.text, text.length);
            entry = ObjIndexEntry(g, index);
            item = ObjFindMainItem(g, entry->offset);
            if (uint8_t* now = ListColumnAt(g, entry->offset, item, column))
                ListColumnTitleLines(now, reinterpret_cast<const uint8_t*>(text.text), text.length);
        }
    } else {
        uint32_t rowRef = ListGetRowRef(item, row);
        switch (listKind) {
        case 0x100:
            if (rowRef >= 1 && rowRef <= PgeCount() && columnKind != 0) {
                GraphicRecord* view = PgeGetView(rowRef);
                status = ApplyPageItem(view, rowRef, columnKind, text);
            }
            break;
        case 0x400:
        case 0x500:
            if (columnKind >= 8 && columnKind <= 12) {
                status = ApplyCellText(text, rowRef, columnKind & 7);
            } else if (columnKind == 7 && listKind == 0x500) {
                EditApplyArticleField(text, rowRef, 0);
                SymRefMarkWithLinked(rowRef, 0x10);
            } else if (columnKind == 1) {
                // The typed designation chooses the device the row shows.
                Designation d;
                if (KenParseDesignation(d, text, pro.bmk)) {
                    uint32_t found =
                        KenLookUpTyped(d, g->owner > 0 ? uint32_t(g->owner) : 0, pro.bmk, 0u,
                                       [](const Designation& r) { return SymRefFindByDesignation(0, r, pro.bmk); });
                    if (found) ListSetRowRef(item, row, found);
                }
            }
            break;
        case 0x600: {
            // A terminal-strip row is a terminal record; the column's group names which of its connections
            // (terminal, cable side, external or internal target) the cell shows.
            uint8_t* col = ListColumnAt(g, entry->offset, item, column);
            uint32_t group = col ? (ItemU32(col, 8) >> 4) & 0xF : 0;
            static constexpr int kConnectionColumns[] = {3, 6, 7, 8};
            if (group < 1 || group > 4 || rowRef < 1 || rowRef > KleCount()) break;
            uint32_t word = KleGetConnection(rowRef, kConnectionColumns[group - 1]);
            uint32_t ref = ConnectionRef(word);
            if (!RefExists(ref)) break;
            if (columnKind >= 8 && columnKind <= 12) {
                status = ApplyCellText(text, ref, columnKind & 7);
            } else if (columnKind == 5) {
                SymRefSetPinLabelMark(ref, int(ConnectionPin(word)), text);
                ListsRefreshPinColumns();
            }
            break;
        }
        case 0x700:
            if (columnKind >= 8 && columnKind <= 12) status = ApplyCellText(text, rowRef, columnKind & 7);
            break;
        case 0x900:
            if (columnKind >= 9 && columnKind <= 12 && RefExists(rowRef)) {
                EditApplySymbolText(text, rowRef, columnKind - 8);
                SymRefTextChanged(rowRef, columnKind - 8);
            }
            break;
        default:
            break;
        }
    }
    entry = ObjIndexEntry(g, index);
    ClearEditedCell(ObjFindMainItem(g, entry->offset));
    if (status != 0) {
        AlertMessageBeep(status, nullptr, &text);
        return status;
    }
    GraphicRefreshMarkedFields(g);
    return 0;
}
