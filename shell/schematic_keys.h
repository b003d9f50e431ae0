// Keys of the schematic window that its own shortcuts leave: the layer keys.
#pragma once

#include <cstdint>

#include "core/status.h"

struct Win;

// Virtual key codes of the layer keys: F moves the current layer one place up, B one place down.
constexpr uint16_t kLayerKeyUp = 3, kLayerKeyDown = 11;

// With the Command and Option keys held: F and B move the current layer up or down. Handled (0) only when the
// window shows a drawing and the layer moved; eventNotHandledErr otherwise.
OSStatusCode SchematicLayerKey(Win* window, uint32_t modifiers, uint16_t keyCode);
