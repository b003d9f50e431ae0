// List printing and export: the forms first, then the print session or the text export.
#include "lists/list_output.h"


#include "core/window_record.h"
#include "lists/list_export.h"
#include "lists/list_output_dialogs.h"
#include "lists/list_print.h"
#include "lists/list_window.h"
#include "ui/item_bar.h"

namespace {

constexpr int32_t kListOutputForm = 8280;

} // namespace

int32_t ListPrint(ListWindowRecord* r) {
    if (!r || DialogRunListPrint(r, kListOutputForm) < 1) return 0;
    static_cast<void>(ListPrintJob(r));
    return 0;
}

int32_t ListExport(ListWindowRecord* r) {
    if (!r || DialogRunListExport(r, kListOutputForm) < 1) return 0;
    static_cast<void>(ListExportJob(r));
    return 0;
}

void ListPrintWindow(Win* window) {
    static_cast<void>(ListPrint(ListRecordOf(window)));
}

void ListExportWindow(Win* window) {
    static_cast<void>(ListExport(ListRecordOf(window)));
}

int32_t ListOutputRecord(ListWindowRecord* r, int32_t row) {
    if (!r || row < 1 || row > r->rowCount) return 0;
    const ListKindHooks* h = ListHooksOf(WindowRecordKind(&r->head));
    return h && h->outputRecord ? h->outputRecord(r, row) : row;
}

int32_t ListOutputCount(ListWindowRecord* r) {
    int32_t n = 0;
    for (int32_t row = 1; r && row <= r->rowCount; ++row)
        if (ListOutputRecord(r, row) >= 1) ++n;
    return n;
}

int32_t ListOutputPageEnd(ListWindowRecord* r, float height, int32_t startRow) {
    // The same walk as the printing of a page, so that a page begun later starts exactly where the page before it
    // would have ended.
    int32_t row = startRow;
    for (float top = 0; r && row < r->rowCount && top < height;)
        if (ListOutputRecord(r, ++row) >= 1) top += 16;
    return row;
}

void ListOutputCellText(ListWindowRecord* r, ShortString& out, int32_t record, int32_t columnId) {
    out.length = 0;
    const ListKindHooks* h = r ? ListHooksOf(WindowRecordKind(&r->head)) : nullptr;
    if (h && h->outputCellText && record >= 1) h->outputCellText(r, out, record, columnId);
}

bool ListOutputColumn(const ListWindowRecord* r, int32_t item, int32_t bit) {
    return r && r->header && item >= 2 && item <= ItemBarCount(r->header) && (ItemBarGetItemId(r->header, item) & bit);
}
