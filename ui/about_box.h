// The About box: the program's icon and the maker's logo, the edition's name, its version and build, and the
// copyright lines. Any click, key or the close box dismisses it.
#pragma once

#include <cstdint>

constexpr int32_t kAboutDialog = 8000;
// The view that draws the pictures and takes the dismissing click or key.
constexpr int64_t kAboutPaneTag = 10;

// Builds and runs the About box modally; 0 when it is dismissed.
int DialogRunAbout(int32_t dialogId);
