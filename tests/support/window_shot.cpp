// Screenshots of windows and dialogs.
#include "support/window_shot.h"

#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/win.h"

// Renders the window into an off-screen bitmap and saves an image of it as PNG, releasing image
// before context whether or not writing succeeded.
bool WriteWindowPNG(Win* window, const std::string& path) {
    GfxContext* ctx = WinRenderToBitmap(window);
    if (!ctx) return false;
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    bool written = GfxImageWritePNGFile(image, path);
    GfxImageRelease(image);
    GfxContextRelease(ctx);
    return written;
}
