// Window records of schematic and symbol-editor windows, and the redraws the document model asks of them.
#include "core/graphic_window.h"

#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "platform/win.h"

// Finds the drawing record behind a platform window and passes redraw requests from the document
// model on to it. A window's record is cast to the larger drawing-window type only after its kind
// is checked, which works because the common head is its first member; other windows give null,
// and callers treat that as nothing to do. Page view redraws go straight to the platform view,
// while bars, menus and page lists are reached through one shared set of handlers. Until
// GraphicWindowHooksInstall has filled that set, those requests do nothing.
GraphicWindowRecord* GraphicWindowRecordOf(Win* window) {
    WindowRecord* r = WindowGetRecord(window);
    uint32_t kind = WindowRecordKind(r);
    if (kind != kWindowSymbolEditor && kind != kWindowSchematic) return nullptr;
    return reinterpret_cast<GraphicWindowRecord*>(r);
}

int32_t WindowGetPageNumber(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (w && WindowRecordKind(&w->head) == kWindowSchematic && w->graphic && w->graphic->owner > 0) {
        int16_t number = PgeGetNumber(uint32_t(w->graphic->owner));
        // A number of 0 or less counts as no page and falls through to the first page in use.
        if (number > 0) return number;
    }
    return PgeMapFirstUsed();
}

uint32_t KenGetDisplayFlags(Win* window) {
    GraphicWindowRecord* w = window ? GraphicWindowRecordOf(window) : nullptr;
    return w ? w->displayFlags : pro.bmk;
}

void WindowSyncViewFlag(GraphicWindowRecord* w, uint32_t mask) {
    if (!w || WindowRecordKind(&w->head) != kWindowSchematic) return;
    // The whole option word goes to the project, but only the bits in mask reach the preference;
    // its other bits keep their values.
    pro.option = w->option;
    if (w->option & mask)
        prf.PrfDocOption |= mask;
    else
        prf.PrfDocOption &= ~mask;
    ProMarkModified();
}

Win* GraphicSchematicWindow() {
    for (Win* window : WinList())
        if (WindowRecordKind(WindowGetRecord(window)) == kWindowSchematic) return window;
    return nullptr;
}

void GraphicInvalRect(const GraphicRecord* g, const FloatRect& rect) {
    if (g == nullptr) return;
    GraphicWindowRecord* w = GraphicWindowRecordOf(g->window);
    if (w == nullptr || w->pageView == nullptr) return;
    ViewInvalRect(w->pageView, GfxRect{rect.x, rect.y, rect.w, rect.h});
}

void GraphicWindowPageFrame(const GraphicWindowRecord* w, FloatRect& out) {
    GfxRect frame = w->pageView ? ViewGetFrame(w->pageView) : GfxRect{};
    out = {float(frame.x), float(frame.y), float(frame.w), float(frame.h)};
    if (w->head.partFlags & kWindowPartRulers) {
        // The origin moves back by 16 and the size grows by the same, so the right and bottom
        // edges stay put: x 100, width 500 becomes x 84, width 516, both ending at 600.
        out.x -= 16;
        out.y -= 16;
        out.w += 16;
        out.h += 16;
    }
}

static GraphicWindowHooks gGraphicWindowHooks;

GraphicWindowHooks GraphicWindowHooksInstall(const GraphicWindowHooks& hooks) {
    GraphicWindowHooks previous = gGraphicWindowHooks;
    // Replaces the whole set, so a handler left null in hooks is switched off and not kept from
    // before.
    gGraphicWindowHooks = hooks;
    return previous;
}

void GraphicWindowRedrawInfoBar(const GraphicWindowRecord* w) {
    if (w != nullptr && gGraphicWindowHooks.redrawInfoBar) gGraphicWindowHooks.redrawInfoBar(w);
}

void GraphicWindowRedrawFormatItems(const GraphicRecord* g) {
    if (g != nullptr && g->window != nullptr && gGraphicWindowHooks.redrawFormatItems)
        gGraphicWindowHooks.redrawFormatItems(g);
}

void GraphicWindowRedrawToolbarItem(const GraphicWindowRecord* w, int32_t item) {
    if (w != nullptr && gGraphicWindowHooks.redrawToolbarItem) gGraphicWindowHooks.redrawToolbarItem(w, item);
}

void WindowRefreshPageList(const GraphicWindowRecord* w) {
    if (w != nullptr && gGraphicWindowHooks.refreshPageList) gGraphicWindowHooks.refreshPageList(w);
}

void GraphicWindowUpdateMenus(GraphicRecord* g) {
    // Unlike in the neighbouring functions, a null g is passed on, since it asks for every menu.
    if (gGraphicWindowHooks.updateMenus) gGraphicWindowHooks.updateMenus(g);
}

void WindowRefreshThumbnail(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || w->head.partFlags < 128) return;
    if (gGraphicWindowHooks.refreshThumbnail) {
        gGraphicWindowHooks.refreshThumbnail(window);
        // The handler takes over both the redraw and the dropping of the preview, so the fallback
        // below must not run as well.
        return;
    }
    ViewInvalidate(w->contentView);
    if (w->graphic && (w->graphic->kind & kGraphicPage) && w->graphic->owner > 0)
        PgeReleasePreview(uint32_t(w->graphic->owner));
}
