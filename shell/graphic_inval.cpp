// Redrawing parts of a drawing window.
#include "shell/graphic_inval.h"

#include "core/graphic_record.h"
#include "platform/win.h"
#include "shell/graphic_window.h"
#include "ui/item_bar.h"

void GraphicInvalRect(const GraphicRecord* g, const FloatRect& rect) {
    if (g == nullptr) return;
    GraphicWindowRecord* w = GraphicWindowRecordOf(g->window);
    if (w == nullptr || w->pageView == nullptr) return;
    ViewInvalRect(w->pageView, GfxRect{rect.x, rect.y, rect.w, rect.h});
}

void GraphicWindowPageFrame(const GraphicWindowRecord* w, FloatRect& out) {
    GfxRect frame = w->pageView ? ViewGetFrame(w->pageView) : GfxRect{};
    out = {float(frame.x), float(frame.y), float(frame.w), float(frame.h)};
    // The rulers lie outside the view, so the left and top edges move out by 16 while the right
    // and bottom stay put: a frame at 16, 70 of 800 by 600 becomes 0, 54 of 816 by 616. Without a
    // page view the growth starts from an empty rect.
    if (w->head.partFlags & kWindowPartRulers) {
        out.x -= 16;
        out.y -= 16;
        out.w += 16;
        out.h += 16;
    }
}

void GraphicWindowRedrawInfoBar(const GraphicWindowRecord* w) {
    if (w != nullptr && w->infoBar != nullptr) ItemBarInvalidate(w->infoBar);
}
