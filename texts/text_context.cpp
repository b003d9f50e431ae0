// Readers of the program state that texts depend on, with the values used before their owners install them.
#include "texts/text_context.h"

#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "platform/win.h"

// Starts with null readers, so texts can be looked up before anything is installed.
static TextContext gTextContext;

// Replaces the whole set: a reader left null in the new one also drops the reader installed
// before.
TextContext TextContextInstall(const TextContext& context) {
    TextContext previous = gTextContext;
    gTextContext = context;
    return previous;
}

int32_t TextContextFrontWindowKind() {
    // Asked again on each call, so a text follows a change of the front window.
    return gTextContext.frontWindowKind ? gTextContext.frontWindowKind() : int32_t(FrontWindowKind());
}

ShortString TranslationTitle() {
    ShortString title;
    if (gTextContext.translationTitle) gTextContext.translationTitle(title);
    return title;
}

int32_t TextContextPageLimit() {
    return int32_t(pro.pages);
}

void TextContextBeep() {
    if (gTextContext.beep)
        gTextContext.beep();
    else
        WinBeep();
}

int32_t TextContextNormIndex() {
    return int32_t(prf.PrfKenNormIdx);
}

// Returns the whole field; the caller masks the bit it needs.
uint32_t TextContextWireDash() {
    return prf.PrfWireDash;
}
