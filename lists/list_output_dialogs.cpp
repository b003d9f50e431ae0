// The print and export forms of the list windows: a check list of the header's columns, the row choice with the
// counts of all and marked rows, and the title field (print) or the title-line box and text format (export).
#include "lists/list_output_dialogs.h"

#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/status.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"
#include "ui/item_bar.h"
#include "ui/list_box.h"
#include "ui/popup_menus.h"

namespace {

constexpr int64_t kTitleControl = 6, kRowRadios = 8, kFormatPopup = 12;
constexpr int32_t kArticleFieldKind = 0x600; // the parts list's columns are the article fields
constexpr uint32_t kPrintForm = 0x1000, kExportForm = 0x2000;

struct ListForm {
    ListWindowRecord* record;
    ListBox* list;
    int32_t bit; // the column id bit of the operation: printed or exported
    bool exporting;
};

uint32_t KindOf(const ListWindowRecord* r) {
    return WindowRecordKind(&r->head) & kWindowKindMask;
}

// "All (12)": the radio title and the count in its brackets.
std::string CountedTitle(int32_t dialogId, int32_t item, int32_t count) {
    ShortString title{}, number = ShortStringFrom(" (#####0)");
    GetDialogText(title, dialogId, 8, item);
    FillNumberTemplate(number, count);
    return ShortStringToStd(title) + ShortStringToStd(number);
}

// A column's title in the list texts of the list whose field it shows; an article field shown in another kind's
// list says that it is one.
bool ColumnTitle(const ListForm& form, int32_t word, std::string& out) {
    if (word <= 0) return false;
    ShortString title{};
    GetListText(title, (word >> 8) & kWindowKindMask, 3, word & 31);
    if ((word & 0xF00) == kArticleFieldKind && KindOf(form.record) != kWindowPartsList)
        GetDialogText(title, 8280, 5, 0);
    out = ShortStringToStd(title);
    return !out.empty();
}

ListForm* gForm = nullptr; // the form whose list the cell-text hook serves

// Reads the choices into the record and the header: kept also when no column is ticked.
void StoreChoices(View* content, ListForm& form) {
    ListWindowRecord* r = form.record;
    if (form.exporting) {
        if (DialogGetIntValue(content, kTitleControl))
            r->flags |= kListExportTitles;
        else
            r->flags &= ~kListExportTitles;
        r->exportOptions = ListFormatFromPopupIndex(DialogGetPopupIndex(content, kFormatPopup));
    } else {
        DialogGetText(content, kTitleControl, r->title, 64);
    }
    if (DialogGetRadioColumn(content, kRowRadios) == 1)
        r->flags |= kListOutputMarked;
    else
        r->flags &= ~kListOutputMarked;
}

int RunListForm(ListWindowRecord* r, int32_t dialogId, bool exporting) {
    if (!r || !r->header) return 0;
    ListForm form{r, nullptr, exporting ? kColumnExported : kColumnPrinted, exporting};
    int32_t columns = ItemBarCount(r->header) - 1;
    if (columns < 0) columns = 0;
    form.list = ListBoxCreate(FourCC("List"), ListMarkAll, 20);
    if (!form.list) return 0;
    ListBoxSetColumnCount(form.list, 2);
    ListBoxSetColumn(form.list, 0, 28, 0x110);
    ListBoxSetColumn(form.list, 1, 200, 0x201);
    ListBoxSetRowCount(form.list, columns);
    for (int32_t k = 1; k <= columns; ++k) {
        int32_t id = ItemBarGetItemId(r->header, k + 1);
        int32_t word = id & ~(kColumnPrinted | kColumnExported);
        ListBoxSetRow(form.list, k, (id & form.bit) ? (word | kListRowMark) : word);
    }
    Win* dialog = DialogCreate(GfxRect{0, 0, 360, 480}, dialogId, 8);
    if (!dialog) {
        ListBoxDispose(form.list);
        return 0;
    }
    uint32_t kind = KindOf(r);
    DialogSetTitleItem(dialog, dialogId, int32_t(exporting ? kind + kExportForm : kind | kPrintForm));
    gForm = &form;
    ListBoxCellText = [](ListBox*, int32_t row, int32_t column, std::string& text) {
        return gForm && column == 1 && ColumnTitle(*gForm, ListBoxGetRow(gForm->list, row) & ~kListRowMark, text);
    };
    ListBoxInstallHandlers(dialog, form.list);
    View* content = WinGetContentView(dialog);
    GfxRect bounds = ViewGetBounds(content);
    DialogAddLabel(content, GfxRect{20, 40, 76, 20}, dialogId, 5, 1);
    if (exporting)
        DialogAddCheckBox(content, GfxRect{100, 40, 240, 20}, dialogId, 6, (r->flags & kListExportTitles) ? 1 : 0);
    else
        DialogAddEditField(content, GfxRect{100, 40, 240, 20}, kTitleControl, r->title, nullptr, nullptr);
    DialogAddLabel(content, GfxRect{20, 80, 76, 20}, dialogId, 7, 1);
    const int32_t counts[2] = {r->recordCount, r->markedCount};
    std::vector<std::string> titles = {CountedTitle(dialogId, 8, counts[0]), CountedTitle(dialogId, 9, counts[1])};
    View* rows =
        ControlRadioGroupCreate(content, GfxRect{100, 82, 240, 50}, titles, 2, 1, GfxSize{240, 18}, GfxSize{0, 7}, 0);
    ViewSetTag(rows, kRowRadios);
    for (int k = 0; k < 2; ++k)
        if (counts[k] == 0) ControlSetRadioCellEnabled(rows, k, false);
    DialogAddLabel(content, GfxRect{20, 150, 76, 20}, dialogId, 10, 1);
    double listHeight = bounds.h - (exporting ? 270 : 230);
    ListBoxBuildViews(content, GfxRect{100, 150, bounds.w - 120, listHeight}, form.list);
    if (exporting) {
        DialogAddLabel(content, GfxRect{20, bounds.h - 100, 76, 20}, dialogId, 11, 1);
        DialogSetAutoresize(content, 11, 8);
        DialogAddPopup(content, GfxRect{100, bounds.h - 100, 200, 20}, kFormatPopup,
                       TextFormatMenu(ListFormatPopupIndex(r->exportOptions)));
        DialogSetPopupIndex(content, kFormatPopup, ListFormatPopupIndex(r->exportOptions));
        DialogSetAutoresize(content, kFormatPopup, 8);
    }
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& f = *static_cast<ListForm*>(data);
            StoreChoices(WinGetContentView(ViewGetWindow(ok)), f);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &form);
    DialogAddCancelButton(dialog, dialogId);
    ListBoxFitColumns(form.list);
    ListBoxSetWindowLimits(dialog, form.list, 360, 360);
    int result = DialogRun(dialog);
    int chosen = 0;
    if (result == 1) {
        // Row k stands for header item k + 1.
        for (int32_t k = 1; k <= columns; ++k) {
            ItemBarItem* item = ItemBarGetItem(r->header, k + 1);
            if (ListBoxMarkRow(form.list, k, 1)) {
                item->id |= form.bit;
                ++chosen;
            } else {
                item->id &= ~form.bit;
            }
        }
    }
    ListBoxCellText = nullptr;
    gForm = nullptr;
    ListBoxDispose(form.list);
    return chosen;
}

} // namespace

int DialogRunListPrint(ListWindowRecord* record, int32_t dialogId) {
    return RunListForm(record, dialogId, false);
}

int DialogRunListExport(ListWindowRecord* record, int32_t dialogId) {
    return RunListForm(record, dialogId, true);
}
