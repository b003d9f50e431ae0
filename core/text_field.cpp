// Text fields opened for typing.
#include "core/text_field.h"

#include "platform/win.h"

void TextFieldDispose(View* textView) {
    if (!textView) return;
    ViewSetVisible(textView, false);
    ViewDispose(textView);
}
