/*
 * Adapts the page view's clicks and keys to the editing layer, and gives that layer the shell
 * actions it needs. The static functions are reached only through the handler sets that the
 * install function fills, so none of them takes effect before it has run.
 */
#include "shell/page_editing.h"

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "editing/delete_command.h"
#include "editing/object_clicks.h"
#include "editing/text_edit_hooks.h"
#include "platform/launch.h"
#include "platform/win.h"
#include "shell/graphic_window_bars.h"
#include "shell/page_actions.h"
#include "shell/page_view.h"
#include "shell/schematic_window.h"

namespace {

void ContextMenuAt(GraphicWindowRecord* w, const WinMouseEvent&, GfxPoint where) {
    ContextClick(w, float(where.x), float(where.y));
}

bool FollowLinkAt(GraphicWindowRecord* w, GfxPoint where) {
    return CommandClickLink(w, float(where.x), float(where.y));
}

bool EditorClickAt(GraphicWindowRecord* w, const WinMouseEvent&, GfxPoint where) {
    // Only the result 128 counts as a click taken by the editor; a window without a drawing record
    // gives false.
    return w && w->graphic && EditHandleClick(w->graphic, float(where.x), float(where.y)) == 128;
}

// Backspace and Delete in a page: the open editor deletes in its text, else the selection is deleted.
void EditClearCommand(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic) return;
    // The open editor must be asked first, or Backspace while typing would delete the selected
    // objects.
    if (EditIsActive(w->graphic)) {
        EditClear(w->graphic);
        return;
    }
    if (SelectionDeleteCommand(w->graphic, w->option) && w->pageView) ViewInvalidate(w->pageView);
}

int32_t PageGoTo(GraphicRecord* g, uint32_t page) {
    // Page 0, or the page already shown, gives 0 without a page change: with owner 3, asking for 3
    // stops here.
    if (!g || page < 1 || int32_t(page) == g->owner) return 0;
    return DocGoToPage(g, page) == page ? 1 : 0;
}

void SelectTextTool(GraphicWindowRecord* w) {
    GraphicWindowSetTool(w, 1);
}

// The address goes to the desktop as one URL; it is never handed to a shell.
bool OpenInBrowser(const std::string& url) {
    return LaunchURL(url) == kLaunchOK;
}

} // namespace

void PageEditingInstall() {
    // The returned set is the base for the second install, so handlers other than these three are
    // carried over.
    PageViewToolHandlers tools = PageViewToolHandlersInstall({});
    tools.contextMenu = ContextMenuAt;
    tools.followLink = FollowLinkAt;
    tools.editorClick = EditorClickAt;
    PageViewToolHandlersInstall(tools);
    SchematicPartHandlers parts = SchematicPartHandlersGet();
    parts.editClear = EditClearCommand;
    SchematicPartHandlersInstall(parts);
    ObjectClickServices services;
    services.pageGoTo = PageGoTo;
    services.selectTextTool = SelectTextTool;
    services.openURL = OpenInBrowser;
    ObjectClickServicesInstall(services);
    EditScrollPageView = GraphicWindowScrollBy;
}
