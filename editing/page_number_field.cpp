// The page-number field of a page document's toolbar.
#include "editing/page_number_field.h"

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/page_table.h"
#include "core/short_string.h"
#include "editing/apply_page_fields.h"
#include "editing/bar_edit_field.h"
#include "editing/text_edit_hooks.h"
#include "platform/sys.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

// Each character is judged alone, so mixed input keeps its digits: with "12" in the field, typing
// "a34" drops the a, keeps the 3 and drops the 4 as a fourth digit, giving "3" and a single beep.
std::string PageNumberFieldFilterTyped(const std::string& current, const std::string& typed) {
    std::string out;
    bool dropped = false;
    for (char c : typed) {
        if (c < '0' || c > '9') {
            dropped = true;
            continue;
        }
        if (current.size() + out.size() >= kPageNumberFieldDigits) {
            dropped = true;
            continue;
        }
        out += c;
    }
    if (dropped) WinBeep();
    return out;
}

View* PageNumberFieldOpen(GraphicWindowRecord* w, int32_t item) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    // The window has one barField slot, so an open bar field of whatever mode blocks this one.
    if (!g || !w->toolBar || w->barField || EditIsActive(g)) return nullptr;
    if (!ItemBarIsEditField(w->toolBar, item) || ItemBarGetItemId(w->toolBar, item) != kPageNumberFieldId)
        return nullptr;
    ShortString text;
    PgeNumberToText(text, g->pageNumber);
    TextViewHandlers handlers;
    // The commit disposes the field whose key is being handled, so nothing after it may use the
    // field. Its result can be dropped because the commit has already shown a refusal.
    handlers.returnKey = [w] {
        static_cast<void>(PageNumberFieldCommit(w));
        return true;
    };
    handlers.tabKey = [w](bool) {
        static_cast<void>(PageNumberFieldCommit(w));
        return true;
    };
    return BarEditFieldOpen(w, w->toolBar, text, item, kFieldModePageNumber, handlers, PageNumberFieldFilterTyped);
}

int32_t PageNumberFieldCommit(GraphicWindowRecord* w) {
    // The mode test keeps this from disposing a bar field of another kind. The 0 here means
    // nothing was open, so 0 alone doesn't prove that a number was applied.
    if (!w || w->fieldMode != kFieldModePageNumber || !w->barField) return 0;
    View* field = static_cast<View*>(w->barField);
    // The text has to be copied out before the view is disposed.
    ShortString text = ShortStringFrom(TextFieldCopyUTF8(field), 255);
    // The field goes first: the commit redraws the windows, and a refusal's alert must not find it still open.
    ViewDispose(field);
    // Once these are cleared, a repeated commit stops at the first test instead of disposing the
    // view twice.
    w->barField = nullptr;
    w->fieldMode = 0;
    w->fieldItem = 0;
    if (w->toolBar) ItemBarClearActive(w->toolBar);
    int32_t refusal = 0;
    // The page fields' commit: the page's own number again changes nothing.
    if (w->graphic) refusal = EditApplyPageNumber(w->graphic, text);
    if (refusal != 0) AlertMessageBeep(refusal);
    // Runs after a refusal too, as the field that lay over this item is gone either way.
    if (w->toolBar) ItemBarRedrawId(w->toolBar, kPageNumberFieldId);
    return refusal;
}
