// Render state shared by the drawing operations during one drawing pass.
#include "render/render_state.h"

TextEncoding RenderTextEncoding = kTextEncodingUTF8;
