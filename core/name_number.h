// Numbers carried in names, such as the 7 of "dash_7".
#pragma once

#include <cstdint>

#include "core/short_string.h"

// The decimal number formed by the digits that follow the k-th underscore of the name, read up to the next
// underscore or the end of the name; 0 when there are none.
int32_t NameNumberAfter(const ShortString& name, int32_t k);
