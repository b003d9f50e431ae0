/*
 * Runs the modal dialogs that ask for page numbers and, for a new page, its format. Each one
 * builds a window from controls with numeric tags, and its OK handler reads the values back by the
 * same tags, so the tags in both places must agree. A handler that returns without calling
 * DialogEnd keeps the dialog open for a correction. The upper limit for numbers comes from the
 * open project, and the page map tells which numbers are taken. The caller's record is handed to
 * the handler by address and has to stay valid until DialogRun returns.
 */
#include "ui/page_dialogs.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/modified_marks.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/status.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/alerts.h"
#include "ui/dialog_toolkit.h"
#include "ui/icons.h"
#include "ui/list_box.h"
#include "ui/popup_menus.h"

namespace {

constexpr int32_t kMessagePagesInUse = 16645;
constexpr int32_t kPageMapLimit = 9999;

// The handlers capture nothing, so they find the other fields through the window of the control
// that called them.
View* Content(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

// Every page-number field keeps at most four digits inside 1 to the largest page number, corrected as it is typed.
void CheckPageNumber(View* field, int event, void*) {
    // Other events leave the field as it is.
    if (event != 1) return;
    FieldCheckInt(field, 1, int32_t(pro.pages), 4);
    DialogInvalidateControl(field);
}

View* AddPageNumberField(View* content, GfxRect rect, int64_t tag, int32_t number) {
    return DialogAddIntField(content, rect, tag, number, CheckPageNumber, nullptr);
}

// The "(1 … n)" hint right of the number field.
void AddRangeHint(View* content, int32_t dialogId) {
    DialogAddLabel(content, GfxRect{184, 40, 80, 20}, dialogId, 15, 0);
}

// The "To" field of a range is raised to the first page with a beep; false when it had to be.
bool CheckRangeEnd(View* content, int32_t first, int32_t& last) {
    if (last >= first) return true;
    last = first;
    WinBeep();
    DialogSetText(content, 8, ShortStringFrom(std::to_string(last)));
    DialogFocusControl(content, 8);
    return false;
}

bool PageInUse(int32_t number) {
    // The range is tested before the cast, because a negative number would turn into a huge
    // unsigned one. A map entry of 0 means that no page has this number.
    return number >= 1 && number <= kPageMapLimit && PgeMapGet(uint32_t(number)) != 0;
}

} // namespace

int DialogRunNewPage(NewPageRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 340, 220}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 96, 20}, dialogId, 5, 1);
    AddPageNumberField(content, GfxRect{120, 40, 60, 20}, 6, record.number);
    AddRangeHint(content, dialogId);
    DialogAddLabel(content, GfxRect{20, 80, 96, 20}, dialogId, 7, 1);
    DialogAddPopup(content, GfxRect{120, 80, 200, 20}, 8, PageFormatMenu(528));
    // The format packs two choices. For 10, the low three bits give paper 2 and bit 3 gives 1,
    // landscape. The OK handler puts it together again as 2 + 8.
    DialogSetPopupIndex(content, 8, record.format & 7);
    DialogAddLabel(content, GfxRect{20, 120, 96, 20}, dialogId, 9, 1);
    DialogAddRadioRow(content, GfxRect{120, 120, 20, 20}, dialogId, 10, 2, 80, (record.format >> 3) & 1);
    View* portrait = DialogAddImageRadio(content, GfxRect{140, 120, 40, 34}, 11, IconLoadPNG("810.png"));
    View* landscape = DialogAddImageRadio(content, GfxRect{220, 120, 40, 34}, 12, IconLoadPNG("811.png"));
    ControlSetValue(((record.format >> 3) & 1) ? landscape : portrait, 1);
    // A click on a picture also selects the matching radio button of row 10, which is the control
    // that OK reads. The data pointer carries the column number itself, 0 or 1, and is not an
    // address.
    auto pick = [](View* radio, int, void* column) {
        DialogSelectRadio(ViewGetWindow(radio), 10, 0, int(reinterpret_cast<intptr_t>(column)));
    };
    DialogSetHandler(portrait, pick, reinterpret_cast<void*>(intptr_t(0)));
    DialogSetHandler(landscape, pick, reinterpret_cast<void*>(intptr_t(1)));
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<NewPageRecord*>(data);
            View* view = Content(ok);
            int32_t number = DialogGetInt(view, 6);
            // A refused number shows its message and leaves the dialog open. The record is written
            // only after the check, so it still holds the proposals if the user then cancels.
            int32_t status = PgeCheckNumber(number);
            if (status != 0) {
                AlertMessageBeep(status);
                return;
            }
            r.number = number;
            r.format = DialogGetPopupIndex(view, 8) + (DialogGetRadioRow(view, 10) == 1 ? 8 : 0);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

int DialogRunPageNumber(InsertPageRecord& record, int32_t dialogId) {
    return DialogRunInsertPage(record, dialogId);
}

int DialogRunInsertPage(InsertPageRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 140}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 96, 20}, dialogId, 5, 1);
    AddPageNumberField(content, GfxRect{120, 40, 60, 20}, 6, record.number);
    AddRangeHint(content, dialogId);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<InsertPageRecord*>(data);
            int32_t number = DialogGetInt(Content(ok), 6);
            // The number must pass the same check as that of a new page before the record changes.
            int32_t status = PgeCheckNumber(number);
            if (status != 0) {
                AlertMessageBeep(status);
                return;
            }
            r.number = number;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

int DialogRunOpenPage(OpenPageRecord& record, int32_t dialogId) {
    ListBox* list = ListBoxCreate(FourCC("List"), ListSelect | ListStripes, 20);
    ListBoxSetColumnCount(list, 2);
    ListBoxSetColumn(list, 0, 40, 1);
    ListBoxSetColumn(list, 1, 360, 0x201);
    // With 12000 pages allowed, the list would still stop at 9999.
    int32_t limit = std::min<int32_t>(int32_t(pro.pages), kPageMapLimit);
    int32_t count = 0;
    // The pages are counted first because the row count is set before the rows are filled. If only
    // pages 1, 3 and 7 exist, the list gets three rows, and row 2 stands for page 3.
    for (int32_t n = 1; n <= limit; ++n)
        count += PgeMapGet(uint32_t(n)) != 0;
    ListBoxSetRowCount(list, count);
    int32_t row = 0;
    for (int32_t n = 1; n <= limit; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        // A row stores the page's record index, not its number; the cell text and the result are
        // both derived from it.
        ListBoxSetRow(list, ++row, int32_t(index));
        if (int32_t(index) == record.pageIndex) list->currentRow = row;
    }
    // This callback is a global shared by list boxes, so it must be set before the list is shown.
    // It captures nothing and works from the list it is given. Rows below 1 get no text from it.
    ListBoxCellText = [](ListBox* l, int32_t r, int32_t column, std::string& text) {
        if (r < 1) return false;
        uint32_t index = uint32_t(ListBoxGetRow(l, r));
        ShortString s;
        s.length = 0;
        if (column == 0)
            PgeNumberToText(s, PgeGetNumber(index));
        else
            PgeGetText(s, index, 4);
        text = ShortStringToStd(s);
        return true;
    };
    Win* dialog = DialogCreate(GfxRect{0, 0, 440, 360}, dialogId, 8);
    if (!dialog) {
        ListBoxDispose(list);
        return 0;
    }
    WinHandlers handlers;
    // The window handlers keep the bare list pointer, so the list may be disposed only after
    // DialogRun has returned.
    handlers.keyDown = [list](const WinKeyEvent& key) { return ListBoxOnKeyDown(list, key) != 0; };
    handlers.resized = [list](double, double) { ListBoxFitColumns(list); };
    WinSetHandlers(dialog, handlers);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) { DialogEnd(ViewGetWindow(ok), static_cast<ListBox*>(data)->currentRow); }, list);
    DialogAddCancelButton(dialog, dialogId);
    View* content = WinGetContentView(dialog);
    ListBoxBuildViews(content, GfxRect{20, 40, 400, 240}, list);
    ListBoxFitColumns(list);
    ListBoxScrollToRow(list, list->currentRow);
    ListBoxSetWindowLimits(dialog, list, 440, 600);
    int chosen = DialogRun(dialog);
    // The row is turned into a record index while the list still exists. Cancel also overwrites
    // the field, with 0, so the index of the shown page is gone afterwards.
    record.pageIndex = chosen >= 1 ? ListBoxGetRow(list, chosen) : 0;
    ListBoxCellText = nullptr;
    ListBoxDispose(list);
    return chosen;
}

int32_t MovePageCheckTarget(int32_t first, int32_t last, int32_t target) {
    // A range moved onto itself changes nothing, and a reversed one has no pages to test.
    if (target == first || first > last) return 0;
    for (int32_t k = 0; k <= last - first; ++k) {
        int32_t source = first + k, destination = target + k;
        // Numbers inside the range are vacated by the move itself, so they cannot clash. Moving
        // 3-5 to 4 sends 3 to 4 and 4 to 5, both skipped, and leaves only 5 to 6 to be tested.
        // That is a clash only when pages 5 and 6 both exist, as an empty source number brings
        // nothing along.
        if (destination >= first && destination <= last) continue;
        if (PageInUse(source) && PageInUse(destination)) return kMessagePagesInUse;
    }
    return 0;
}

int DialogRunMovePage(MovePageRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 340, 220}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddStyledLabel(content, GfxRect{30, 26, 280, 30}, dialogId, 15, 2, 2);
    DialogAddLabel(content, GfxRect{20, 80, 116, 20}, dialogId, 5, 1);
    AddPageNumberField(content, GfxRect{140, 80, 60, 20}, 6, record.first);
    DialogAddLabel(content, GfxRect{200, 80, 36, 20}, dialogId, 7, 1);
    AddPageNumberField(content, GfxRect{240, 80, 60, 20}, 8, record.last);
    DialogAddLabel(content, GfxRect{20, 120, 116, 20}, dialogId, 9, 1);
    AddPageNumberField(content, GfxRect{140, 120, 60, 20}, 10, record.target);
    DialogAddLabel(content, GfxRect{204, 120, 140, 20}, dialogId, 11, 0);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<MovePageRecord*>(data);
            View* view = Content(ok);
            // The numbers go into the record before they are checked, so after a refusal followed
            // by Cancel it holds what was typed. The caller may use them only when the result is
            // 1.
            r.first = DialogGetInt(view, 6);
            r.last = DialogGetInt(view, 8);
            r.target = DialogGetInt(view, 10);
            // This test has to come first, because MovePageCheckTarget answers 0 for a range that
            // ends before it starts.
            if (!CheckRangeEnd(view, r.first, r.last)) return;
            if (MovePageCheckTarget(r.first, r.last, r.target) != 0) {
                AlertMessageBeep(kMessagePagesInUse);
                DialogFocusControl(view, 10);
                return;
            }
            DialogEnd(ViewGetWindow(ok), r.target != r.first ? 1 : 0);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

int DialogRunDeletePage(DeletePageRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 340, 180}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddStyledLabel(content, GfxRect{30, 26, 280, 32}, dialogId, 15, 2, 2);
    DialogAddLabel(content, GfxRect{20, 80, 116, 20}, dialogId, 5, 1);
    AddPageNumberField(content, GfxRect{140, 80, 60, 20}, 6, record.first);
    DialogAddLabel(content, GfxRect{200, 80, 36, 20}, dialogId, 7, 1);
    AddPageNumberField(content, GfxRect{240, 80, 60, 20}, 8, record.last);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<DeletePageRecord*>(data);
            View* view = Content(ok);
            // Both numbers stay in locals until the range is in order, so a refused range leaves
            // the record alone. Whether pages with these numbers exist is not looked up here.
            int32_t first = DialogGetInt(view, 6), last = DialogGetInt(view, 8);
            if (!CheckRangeEnd(view, first, last)) return;
            r.first = first;
            r.last = last;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}
