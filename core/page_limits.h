// The project's page limit against the page numbers in use.
#pragma once

#include <cstdint>

// The highest number any page record of the project carries; 0 without pages.
int32_t PgeGetMaxNumber();
// Raises the project's largest page number to the smallest limit class (999, 1999, 3999, 5999, 7999, else 9999 or
// the highest number) that holds the highest page number in use; never lowers it.
void MaxPagesApply();
