// Window records of schematic and symbol-editor windows.
#include "shell/graphic_window.h"

GraphicWindowRecord* GraphicWindowRecordOf(Win* window) {
    WindowRecord* r = WindowGetRecord(window);
    uint32_t kind = WindowRecordKind(r);
    if (kind != kWindowSymbolEditor && kind != kWindowSchematic) return nullptr;
    return reinterpret_cast<GraphicWindowRecord*>(r);
}
