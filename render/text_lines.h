// Fitting a text line into a width (squeezed or cut with a truncation token) and the text matrix of y-down
// contexts.
#pragma once

#include "platform/text.h"

// The plain line when the string has fewer than 3 characters or fits the width; a line truncated at the kind's
// place with the token when 0.9 x its width still exceeds the width; else the line justified into the width. The
// plain line when the new one cannot be made; none only when no line can be made. The caller releases it.
TextLine* TextFitLine(const TextAttrString* string, double width, const TextLine* token, TextTruncation kind);
// The plain line when the string has fewer than 3 characters or fits the width; else the line justified
// (squeezed) into the width. The caller releases it.
TextLine* TextFitLineJustified(const TextAttrString* string, double width);

// Text matrix (1, 0, 0, -1, 0, 0) for text shown in a y-down context, and back to the identity.
void TextSetMatrixFlipped(GfxContext* ctx);
void TextSetMatrixIdentity(GfxContext* ctx);
