// Scripted users for the dialog tests: finding controls by tag, typing into fields, pressing OK and Cancel, and the
// check every dialog passes (Return and Escape on tagged OK and Cancel buttons, pictures in each language).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct Win;
struct View;

View* Content(Win* dialog);
View* Control(Win* dialog, int64_t tag);
std::string Text(Win* dialog, int64_t tag);
// Empties the field and types the keys one at a time at its end, each one edit as a key press is.
void TypeKeys(Win* dialog, int64_t tag, const std::string& keys);
// Selects the field's whole text and types the text over it.
void TypeOver(Win* dialog, int64_t tag, const std::string& text);
void PressOK(Win* dialog);
void PressCancel(Win* dialog);

struct ShownDialog {
    const char* name;
    std::function<int()> run;
};
// Each dialog, answered with Cancel, returns 0; its default button is tagged 1 and its cancel button 2. `look` sees
// the window before Cancel is pressed.
void ExpectCancelGivesZero(std::span<const ShownDialog> runs,
                           const std::function<void(Win*, const ShownDialog&)>& look = {});
// Shows each dialog in German, English and French and writes its picture to artifacts/dialogs/NAME_LANG.png in the
// build folder; `prepare` may change the window first, `look` sees it once it is shown.
void WriteDialogPictures(std::span<const ShownDialog> runs, const std::function<void(Win*)>& prepare = {},
                         const std::function<void(Win*, const std::string& path)>& look = {});
