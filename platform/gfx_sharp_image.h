// Drawing an image whose pixels stay sharp squares where it is scaled, for pictures made from PDF images that do not
// ask to be interpolated. Kept apart from gfx.h, which nearly every file includes, for the one reader that needs it.
#pragma once

#include "platform/gfx.h"

// As GfxDrawImage, without interpolation; a PDF context marks the image as not to be interpolated.
void GfxDrawImageSharp(GfxContext* ctx, const GfxRect& rect, const GfxImage* image);
