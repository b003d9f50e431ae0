// Render state shared by the drawing operations during one drawing pass.
#pragma once

#include "platform/locale.h"

// The text encoding in force: the encoding of the drawing record being drawn or laid out (UTF-8 for the records
// this program makes); texts are decoded with it.
extern TextEncoding RenderTextEncoding;
