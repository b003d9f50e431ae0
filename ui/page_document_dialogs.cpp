// The smallest edition's new-page dialog.
#include "ui/page_document_dialogs.h"

#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"
#include "ui/icons.h"
#include "ui/popup_menus.h"

// The controls keep the tags and text numbers 7 to 12 of DialogRunNewPage, and each row sits 40
// points higher because the number row is left out.
int NewPageDialogRun(NewPageRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 340, 180}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 96, 20}, dialogId, 7, 1);
    DialogAddPopup(content, GfxRect{120, 40, 200, 20}, 8, PageFormatMenu(528));
    // Format 9, for example, selects paper 1 here, and its bit 3 selects landscape below.
    DialogSetPopupIndex(content, 8, record.format & 7);
    DialogAddLabel(content, GfxRect{20, 80, 96, 20}, dialogId, 9, 1);
    bool landscape = ((record.format >> 3) & 1) != 0;
    DialogAddRadioRow(content, GfxRect{120, 80, 20, 20}, dialogId, 10, 2, 80, landscape ? 1 : 0);
    View* portraitImage = DialogAddImageRadio(content, GfxRect{140, 80, 40, 34}, 11, IconLoadPNG("810.png"));
    View* landscapeImage = DialogAddImageRadio(content, GfxRect{220, 80, 40, 34}, 12, IconLoadPNG("811.png"));
    // The pictures are controls of their own, so the one matching the radio row has to be switched
    // on separately.
    ControlSetValue(landscape ? landscapeImage : portraitImage, 1);
    // Clicking a picture moves the selection in row 10. The orientation is read from that row, so
    // without this handler the click would not count.
    auto pick = [](View* radio, int, void* column) {
        DialogSelectRadio(ViewGetWindow(radio), 10, 0, int(reinterpret_cast<intptr_t>(column)));
    };
    DialogSetHandler(portraitImage, pick, reinterpret_cast<void*>(intptr_t(0)));
    DialogSetHandler(landscapeImage, pick, reinterpret_cast<void*>(intptr_t(1)));
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<NewPageRecord*>(data);
            View* view = WinGetContentView(ViewGetWindow(ok));
            // Nothing can be refused here, so OK closes the dialog at once. Paper 1 with landscape
            // is written as 1 + 8 = 9.
            r.format = DialogGetPopupIndex(view, 8) + (DialogGetRadioRow(view, 10) == 1 ? 8 : 0);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    return DialogRun(dialog);
}
