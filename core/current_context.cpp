// The current graphics context of the draw event in progress.
#include "core/current_context.h"

GfxContext* CurrentContext = nullptr;
