// The zoom box's pop-up menu.
#include "shell/zoom_popup.h"

#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "platform/gfx.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/drawing_menu_state.h"
#include "shell/page_view.h"
#include "ui/popup_menus.h"

namespace {

// Turns a press on the zoom box into a new zoom index by way of a pop-up menu. ZoomBoxClick shades
// the box and calls ZoomPopup, which gets the menu and its checked entry from ZoomPopupMenu and
// hands the choice to ZoomPopupChoose. The first ten entries lie one above the index they set, so
// entry 1 sets index 0.
constexpr int32_t kZoomMenuId = 325;
constexpr int32_t kEntryZoomIn = 11, kEntryZoomOut = 12;
constexpr int16_t kZoomIndexLast = 11;

} // namespace

Menu* ZoomPopupMenu(const GraphicWindowRecord* w, int32_t* marked) {
    Menu* menu = MenuCreate("Zoom");
    if (!menu) return nullptr;
    ZoomMenuFill(menu, kZoomMenuId);
    int32_t entry = w ? int32_t(w->zoomIndex) + 1 : 0;
    if (entry >= 1 && entry <= MenuCountItems(menu)) MenuSetItemState(menu, entry, 1);
    if (marked) *marked = entry;
    return menu;
}

bool ZoomPopupChoose(GraphicWindowRecord* w, int32_t entry) {
    if (!w || !w->graphic) return false;
    int16_t index = w->zoomIndex;
    if (entry >= 1 && entry <= 10) {
        index = int16_t(entry - 1);
    } else if (entry == kEntryZoomIn) {
        // At index 10 a step up still passes and gives 11, the last index; 11 itself is refused.
        if (w->zoomIndex > 10) return false;
        index = int16_t(w->zoomIndex + 1);
    } else if (entry == kEntryZoomOut) {
        // Index 1 is refused, so stepping down from it does not lead to index 0, Fit Page.
        if (w->zoomIndex < 2) return false;
        index = int16_t(w->zoomIndex - 1);
    } else {
        return false;
    }
    // Catches Zoom Out from a stored index of 13 or more; the other branches give at most 11.
    if (index > kZoomIndexLast) return false;
    ZoomToStep(w, index);
    LayoutMenuUpdateZoom(w);
    return true;
}

void ZoomPopup(GraphicWindowRecord* w, const FloatRect& box) {
    if (!w || !w->graphic) return;
    int32_t marked = 0;
    Menu* menu = ZoomPopupMenu(w, &marked);
    if (!menu) return;
    // Beside the box, in the content view's own coordinates: the menu opens where the window is, wherever that is.
    View* view = WinGetContentView(w->head.window);
    if (MenuPopUpWithItem(menu, marked, view, GfxPoint{box.x + box.w, box.y}))
        static_cast<void>(ZoomPopupChoose(w, MenuGetChosenIndex(menu)));
    // Released only after the chosen index has been read from it.
    MenuRelease(menu);
}

void ZoomBoxClick(GraphicWindowRecord* w) {
    if (!w) return;
    FloatRect box;
    GraphicWindowZoomBoxFrame(box, w);
    GfxRect rect{box.x, box.y, box.w, box.h};
    if (w->overlay) {
        if (GfxContext* ctx = OverlayBeginDraw(w->overlay)) {
            GfxSetFillColor(ctx, GfxColor{0.3, 0.3, 0.3, 0.5});
            GfxFillRect(ctx, rect);
            OverlayEndDraw(w->overlay, ctx);
        }
    }
    ZoomPopup(w, box);
    // Reached also when no menu opened or nothing was chosen, so the shading does not stay behind.
    if (w->overlay) OverlayClearRect(w->overlay, rect);
}
