// The head of every window record and the link from a window to its record.
#pragma once

#include <cstdint>

#include "core/window_kinds.h"

struct Win; // platform window

struct WindowRecord {
    uint32_t kindWord;  // WindowKind in the low 4 bits; higher bits belong to the record's owner
    uint32_t number;    // Window-menu number; 0 when not listed
    uint32_t partFlags; // document windows: the parts shown
    Win* window;        // the window the record belongs to
};

inline uint32_t WindowRecordKind(const WindowRecord* r) {
    return r ? (r->kindWord & kWindowKindMask) : kWindowNone;
}

// Stores the record as the window's reference constant (none unbinds); the record stays owned by the window's owner.
void WindowSetRecord(Win* window, WindowRecord* record);
// The record of a window; none for no window or no record.
WindowRecord* WindowGetRecord(Win* window);
