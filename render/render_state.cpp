// Render state shared by the drawing operations during one drawing pass.
#include "render/render_state.h"

GfxContext* RenderContext = nullptr;
TextEncoding RenderTextEncoding = kTextEncodingUTF8;
RecordArray* RenderStyles = nullptr;
float LineWidthDivisor = 1.0f;
RenderTranslationProc RenderTranslationPrepare = nullptr;
RenderTranslationProc RenderTranslationRelease = nullptr;
RenderTranslateProc RenderTranslate = nullptr;
