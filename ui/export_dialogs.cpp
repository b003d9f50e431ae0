/*
 * Runs two modal dialogs, one asking for a page range and one for one of four export formats. Each
 * builds its controls from the caller's record, runs modally and returns 1 for OK, or 0 for Cancel
 * or when no window could be made. The handlers hold a pointer to that record, so it must outlive
 * the run. Only the OK handlers write to it, which leaves it untouched after Cancel.
 */
#include "ui/export_dialogs.h"

#include <string>

#include "core/window_layer.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"

namespace {

// The radio group's tag is its first text item, so its titles are items 6 and 7; the tags 8 and 10
// leave 9 to the label between the fields.
constexpr int64_t kRangeRadios = 6, kFirstField = 8, kLastField = 10;
constexpr int32_t kPageRangeTexts = 8250;

View* Content(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

// Typing a page number chooses "From:"; the number stays inside 1 to the highest page in use (1 when none).
void PageFieldChanged(View* field, int event, void* data) {
    if (event != 1) return;
    DialogSelectRadio(ViewGetWindow(field), kRangeRadios, 1, 0);
    const auto* range = static_cast<const PageRangeRecord*>(data);
    // With a highest page of 12, typing 40 gives 12.
    FieldCheckInt(field, 1, range->highest >= 1 ? range->highest : 1, 4);
    DialogInvalidateControl(field);
}

} // namespace

int DialogRunPageRange(PageRangeRecord& range, int32_t dialogId) {
    // The three exports share the texts of the first; only the title names the format.
    Win* dialog = DialogCreate(GfxRect{0, 0, 360, 170}, kPageRangeTexts, 0);
    if (!dialog) return 0;
    DialogSetTitleItem(dialog, kPageRangeTexts, dialogId);
    // The parameter served as the title's item number; from here on it is the table for all other
    // texts.
    dialogId = kPageRangeTexts;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 76, 20}, dialogId, 5, 1);
    // The radio titles get 76 points so that the longest of the three languages shows whole; the fields follow.
    DialogAddRadioColumn(content, GfxRect{100, 40, 76, 20}, dialogId, int32_t(kRangeRadios), 2, 25, 0);
    DialogAddIntField(content, GfxRect{180, 65, 60, 20}, kFirstField, range.first, PageFieldChanged, &range);
    DialogAddLabel(content, GfxRect{240, 65, 36, 20}, dialogId, 9, 1);
    DialogAddIntField(content, GfxRect{280, 65, 60, 20}, kLastField, range.last, PageFieldChanged, &range);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<PageRangeRecord*>(data);
            View* view = Content(ok);
            if (DialogGetRadioColumn(view, kRangeRadios) == 1) {
                int32_t first = DialogGetInt(view, kFirstField), last = DialogGetInt(view, kLastField);
                // A reversed range keeps the dialog open: 5 to 3 becomes 5 to 5, and a second OK
                // accepts it.
                if (last < first) {
                    WinBeep();
                    DialogSetText(view, kLastField, ShortStringFrom(std::to_string(first)));
                    DialogFocusControl(view, kLastField);
                    return;
                }
                r.first = first;
                r.last = last;
            } else {
                // Row 0 takes the used pages, with the first at least 1 and the last never below
                // it; results of 0 and 0 give 1 to 1.
                int32_t lowest = PgeMapFirstUsed();
                r.first = lowest >= 1 ? lowest : 1;
                r.last = PgeMapLastUsed();
                if (r.last < r.first) r.last = r.first;
            }
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &range);
    DialogAddCancelButton(dialog, dialogId);
    return DialogRun(dialog);
}

int DialogRunExportFormat(ExportFormatRecord& record, int32_t dialogId, int32_t forAll) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 340, 270}, dialogId, 0);
    if (!dialog) return 0;
    DialogSetTitleItem(dialog, dialogId, forAll);
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 76, 20}, dialogId, 5, 1);
    // A stored format outside 0 to 3 preselects row 0; the record itself changes only on OK.
    int32_t format = record.format >= 0 && record.format <= 3 ? record.format : 0;
    DialogAddRadioColumn(content, GfxRect{100, 40, 200, 20}, dialogId, 6, 4, 40, format);
    // Each caption sits 20 points below its radio button, so the step of 40 must match the
    // column's row height.
    for (int32_t k = 0; k < 4; ++k)
        DialogAddStyledLabel(content, GfxRect{118, 60 + 40.0 * k, 216, 16}, dialogId, 10 + k, 2, 0);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            // The row index is the format value, so reordering the titles changes what is stored.
            static_cast<ExportFormatRecord*>(data)->format = DialogGetRadioColumn(Content(ok), 6);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    return DialogRun(dialog);
}
