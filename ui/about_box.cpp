/*
 * Runs one modal window whose single pane draws two pictures and holds three labels, and returns 0
 * whichever way it ends. The close request, a key at window or pane level and a click in the pane
 * all call DialogEnd with 0, and DialogRun then disposes the window.
 */
#include "ui/about_box.h"

#include "core/current_context.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"

int DialogRunAbout(int32_t dialogId) {
    constexpr double kWidth = 520, kHeight = 220;
    Win* dialog = DialogCreate(GfxRect{0, 0, kWidth, kHeight}, dialogId, 2);
    if (!dialog) return 0;
    WinHandlers handlers;
    handlers.closeRequested = [dialog] {
        DialogEnd(dialog, 0);
        return false;
    };
    handlers.keyDown = [dialog](const WinKeyEvent&) {
        DialogEnd(dialog, 0);
        return true;
    };
    WinSetHandlers(dialog, handlers);

    View* content = WinGetContentView(dialog);
    ViewHandlers paneHandlers;
    View* pane = nullptr;
    // pane is captured by reference because the view is created only after its handlers; the
    // variable outlives the drawing, since DialogRun disposes the window before this function
    // returns.
    paneHandlers.draw = [&pane](GfxContext* ctx, const GfxRect&) {
        CurrentContextScope scope(ctx);
        DialogDrawIcon(pane, GfxRect{61, 20, 128, 128}, "128.png");
        DialogDrawIcon(pane, GfxRect{40, 165, 170, 34}, "803.png");
    };
    paneHandlers.mouseDown = [dialog](const WinMouseEvent&) {
        DialogEnd(dialog, 0);
        return true;
    };
    paneHandlers.keyDown = [dialog](const WinKeyEvent&) {
        DialogEnd(dialog, 0);
        return true;
    };
    pane = ViewCreate(content, GfxRect{0, 0, kWidth, kHeight}, paneHandlers);
    ViewSetTag(pane, kAboutPaneTag);
    DialogAddStyledLabel(pane, GfxRect{280, 20, 220, 30}, dialogId, 4, 2124, 0);
    DialogAddStyledLabel(pane, GfxRect{280, 60, 220, 15}, dialogId, 5, 2, 0);
    DialogAddStyledLabel(pane, GfxRect{280, 80, 220, 60}, dialogId, 6, 2, 0);
    ViewSetFocus(pane);
    DialogRun(dialog);
    return 0;
}
