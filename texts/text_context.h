// The pieces of program state that decide a text and that other subsystems own: the front window's kind, the
// loaded translation table's title; and the beep (the system's alert sound unless a test installs its own).
// The designation norm and the wire-dash style are read from the preferences record, the page limit from the
// project record.
// The shell installs its readers at start-up, tests their own; a reader left null gives the value named beside it.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct TextContext {
    int32_t (*frontWindowKind)() = nullptr;               // WindowKind of the front window; null: FrontWindowKind()
    void (*translationTitle)(ShortString& out) = nullptr; // title of the loaded translation table; null: none
    void (*beep)() = nullptr;                             // the beep; null: the system's alert sound
};

// Installs the readers; the previous set is returned so that a caller (a test) can put it back.
TextContext TextContextInstall(const TextContext& context);

int32_t TextContextFrontWindowKind();
// The title of the loaded translation table, as the Edit menu shows it; empty when none is loaded.
ShortString TranslationTitle();
int32_t TextContextPageLimit();
void TextContextBeep();
// The designation norm (PrfKenNormIdx): 0 DIN 40719-2, 1 EN 61346-2, 2 EN 81346-2.
int32_t TextContextNormIndex();
// The wire-dash preference (PrfWireDash); bit 0 set draws two-colour wires striped.
uint32_t TextContextWireDash();
