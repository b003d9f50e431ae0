// Window records of schematic and symbol-editor windows.
#include "shell/graphic_window.h"

#include "core/graphic_record.h"
#include "core/page_table.h"
#include "platform/win.h"

GraphicWindowRecord* GraphicWindowRecordOf(Win* window) {
    WindowRecord* r = WindowGetRecord(window);
    uint32_t kind = WindowRecordKind(r);
    // This test guards the cast below. The cast also relies on the window's head standing first in
    // GraphicWindowRecord, so nothing may be placed before it.
    if (kind != kWindowSymbolEditor && kind != kWindowSchematic) return nullptr;
    return reinterpret_cast<GraphicWindowRecord*>(r);
}

Win* GraphicSchematicWindow() {
    for (Win* window : WinList())
        if (WindowRecordKind(WindowGetRecord(window)) == kWindowSchematic) return window;
    return nullptr;
}

void WindowRefreshThumbnail(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // The flags are compared as one number: any flag of 0x80 or above lets the refresh through,
    // while a window with just lower flags is skipped.
    if (!w || w->head.partFlags < 128) return;
    ViewInvalidate(w->contentView);
    if (w->graphic && (w->graphic->kind & kGraphicPage) && w->graphic->owner > 0)
        PgeReleasePreview(uint32_t(w->graphic->owner));
}
