// The location a rail object or a rail names in a page file ("ort"). The fullest edition keeps it as the index of
// the name in the project's location table, where the cabinet lists are. The editions without projects show no
// cabinet lists and the smallest has no location table at all: there the item keeps a number that stands for the
// name the file gave, so that saving the page writes the name back as it was read. Such a number has the top bit
// set, which no location index has; nothing but the page file's reader and writer looks at the word.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/short_string.h"

// The word a rail object or rail item keeps for the location name read from a page file.
uint32_t PageLocationFromName(std::string_view name);
// The location name the page file gets for the word; empty for none.
ShortString PageLocationName(uint32_t word);
