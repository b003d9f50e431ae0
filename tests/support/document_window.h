// A schematic window showing a page with a line and a text, made without the program's window constructor: the
// front document of the export tests.
#pragma once

#include "core/graphic_window.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "platform/win.h"
#include "support/graphic_handle.h"

struct DocumentWindow {
    GraphicHandle page = NewTestPage(1, 0);
    GraphicWindowRecord record{};
    Win* window = WinCreate(WinOptions{});
    DocumentWindow() {
        PenReset();
        Pen.lineWidth = 2;
        Pen.textSize = 24;
        ObjNewLine(page.get(), 100, 100, 300, 200, 0);
        TextItemHead head{kKindText, 0, {100, 220, 200, 30}, 0, 5};
        ObjNewText(page.get(), head, "Motor", FourCC("text"), 0);
        page->window = window;
        record.head.kindWord = kWindowSchematic;
        record.graphic = page.get();
        WindowSetRecord(window, &record.head);
    }
    ~DocumentWindow() {
        WindowSetRecord(window, nullptr);
        WinDispose(window);
    }
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;
};
