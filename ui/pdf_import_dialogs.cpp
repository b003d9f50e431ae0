/*
 * Builds and runs two dialogs that edit a record owned by the caller. The record supplies the
 * starting values, then travels as callback data to the field handlers, which hold typed numbers
 * to its page count, and to the OK handler, which writes the choices back and ends the dialog with
 * 1. It must therefore stay alive until DialogRun returns. If the dialog cannot be created, the
 * result is 0 and the record keeps its values.
 */
#include "ui/pdf_import_dialogs.h"

#include <algorithm>
#include <string>

#include "platform/dialog.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"

namespace {

// Control numbers inside the dialogs. The two radio buttons take 6 and 7, so the first field
// starts at 8; 9 is the label between the two fields.
constexpr int64_t kRangeRadios = 6, kFirstField = 8, kLastField = 10, kPictures = 11;

View* Content(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

// A page count of 0 or less still gives 1, so the allowed range never has its upper end below its
// lower end.
int32_t UpperBound(int32_t pageCount) {
    return std::max(pageCount, 1);
}

// Typing a page number chooses "From:"; the number stays inside 1 to the page count.
void RangeFieldChanged(View* field, int event, void* data) {
    if (event != 1) return;
    DialogSelectRadio(ViewGetWindow(field), kRangeRadios, 1, 0);
    FieldCheckInt(field, 1, UpperBound(static_cast<const PdfPageRangeRecord*>(data)->pageCount), 4);
    DialogInvalidateControl(field);
}

void PageFieldChanged(View* field, int event, void* data) {
    if (event != 1) return;
    FieldCheckInt(field, 1, UpperBound(static_cast<const PdfPageRecord*>(data)->pageCount), 4);
    DialogInvalidateControl(field);
}

} // namespace

int DialogRunPdfRange(PdfPageRangeRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 360, 250}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 76, 20}, dialogId, 5, 1);
    // The radio titles get 76 points so that the longest of the three languages shows whole; the fields follow.
    DialogAddRadioColumn(content, GfxRect{100, 40, 76, 20}, dialogId, int32_t(kRangeRadios), 2, 25, 0);
    // The row at 65 lies 25 points below the top of the radio column, level with the second
    // button, the one these fields belong to.
    DialogAddIntField(content, GfxRect{180, 65, 60, 20}, kFirstField, record.first, RangeFieldChanged, &record);
    DialogAddLabel(content, GfxRect{240, 65, 36, 20}, dialogId, 9, 1);
    DialogAddIntField(content, GfxRect{280, 65, 60, 20}, kLastField, record.last, RangeFieldChanged, &record);
    DialogAddCheckBox(content, GfxRect{100, 100, 240, 20}, dialogId, int32_t(kPictures),
                      (record.options & kPdfAsPictures) ? 1 : 0);
    DialogAddStyledLabel(content, GfxRect{40, 140, 280, 32}, dialogId, 12, 2, 2);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<PdfPageRangeRecord*>(data);
            View* view = Content(ok);
            // Radio button 0 keeps these defaults whatever the fields hold; button 1 replaces them
            // with the two fields.
            int32_t first = 1, last = r.pageCount;
            if (DialogGetRadioColumn(view, kRangeRadios) == 1) {
                first = DialogGetInt(view, kFirstField);
                last = DialogGetInt(view, kLastField);
                // With 7 and 3 entered, the last field becomes 7 and takes the focus. Returning
                // here skips both the record and DialogEnd, so a second OK accepts 7 to 7.
                if (last < first) {
                    WinBeep();
                    DialogSetText(view, kLastField, ShortStringFrom(std::to_string(first)));
                    DialogFocusControl(view, kLastField);
                    return;
                }
            }
            r.first = first;
            r.last = last;
            // Sets or clears the one bit and keeps the other option bits as the caller passed
            // them.
            if (DialogGetIntValue(view, kPictures))
                r.options |= kPdfAsPictures;
            else
                r.options &= ~kPdfAsPictures;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    return DialogRun(dialog);
}

int DialogRunPdfPage(PdfPageRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 180}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 76, 20}, dialogId, 5, 1);
    DialogAddIntField(content, GfxRect{100, 40, 60, 20}, 6, record.page, PageFieldChanged, &record);
    // The string goes in holding the page count and comes back holding the finished text, so it
    // must be filled before the lookup.
    ShortString of = ShortStringFrom(std::to_string(record.pageCount)); // the text's argument
    GetDialogText(of, dialogId, 5, 0);
    DialogAddStaticText(content, GfxRect{164, 40, 100, 20}, 7, ShortStringToStd(of), 0);
    DialogAddCheckBox(content, GfxRect{100, 80, 200, 20}, dialogId, int32_t(kPictures),
                      (record.options & kPdfAsPictures) ? 1 : 0);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<PdfPageRecord*>(data);
            View* view = Content(ok);
            r.page = DialogGetInt(view, 6);
            if (DialogGetIntValue(view, kPictures))
                r.options |= kPdfAsPictures;
            else
                r.options &= ~kPdfAsPictures;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

int DialogRunPdfPageRange(PdfPageRangeRecord& record) {
    return DialogRunPdfRange(record, 8150);
}
