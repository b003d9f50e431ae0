// Text fields: the platform text views that the program opens over an element or a bar item for typing.
#pragma once

struct View;

// Hides the text view, removes it from its parent and releases it; nothing for none.
void TextFieldDispose(View* textView);
