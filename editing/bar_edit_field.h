// The text field a window opens over an edit field of one of its item bars (the info bar's values, a page
// document's page-number field): what opening one has in common, whatever the field is for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/short_string.h"

struct GraphicWindowRecord;
struct ItemBar;
struct TextViewHandlers;
struct View;

// What typing adds to a field holding `current` (the selection already taken out).
using BarFieldFilter = std::function<std::string(const std::string& current, const std::string& typed)>;

// Opens the text field over item `item` of `bar` holding `text`, makes it the window's open bar field in mode `mode`,
// installs `handlers` and a typing filter that hands `filter` the field's text without the selection typing replaces,
// and gives it the focus with all of its text selected. None when the bar cannot open a field there.
View* BarEditFieldOpen(GraphicWindowRecord* w, ItemBar* bar, const ShortString& text, int32_t item, int16_t mode,
                       const TextViewHandlers& handlers, BarFieldFilter filter);
