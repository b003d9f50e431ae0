// The modifier keys as a window hears of them while the pointer rests: a press or release of Shift, Control, Alt or
// Super alone reaches no key handler, since it types nothing.
#pragma once

#include <cstdint>
#include <functional>

struct Win;

// Called when a modifier key goes down or up while the window has the keyboard, with the modifiers held from then on
// (WinMod bits). An empty function removes it; the window's disposal does too.
void WinSetModifiersHandler(Win* win, std::function<void(uint32_t modifiers)> handler);
