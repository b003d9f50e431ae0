// Window kinds: the low four bits of every window record's kind word, which decide the subsystem that serves the
// window. 0 stands for no window or a window without a record.
#pragma once

#include <cstdint>

enum WindowKind : uint32_t {
    kWindowNone = 0,
    kWindowLibrary = 1,      // symbol library window
    kWindowSymbolEditor = 2, // symbol editor, window tag 'wSym'
    kWindowSchematic = 3,    // the project's schematic window, tag 'wDoc'
    kWindowPageIndex = 4,    // list windows 4 to 9 and the article master, tag 'wTab'
    kWindowDeviceList = 5,
    kWindowPartsList = 6,
    kWindowTerminalPlan = 7,
    kWindowConnectionList = 8,
    kWindowCabinet = 9,
    kWindowArticles = 10, // article master window
};

// The kind bits of a record's kind word.
constexpr uint32_t kWindowKindMask = 0xF;
