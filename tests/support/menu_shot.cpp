// Renderings of pop-up menus.
#include "support/menu_shot.h"

#include <algorithm>
#include <vector>

#include "core/current_context.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "render/text_lines.h"

namespace {

// The separator's 9 puts its line, drawn 4.5 below the row's top, in the middle. kColumn is the
// least width of a menu, and kMarkWidth is kept free before a title whether or not the entry has a
// mark, so that titles line up.
constexpr double kRow = 20, kSeparatorRow = 9, kColumn = 240, kMarkWidth = 18;

// A custom-drawn entry is rendered just to be measured and then released; the 4 leaves 2 above and
// below its picture. When the rendering gives null, the entry counts as a text row. MenuHeight and
// DrawColumn both take heights from here, so the frame and the rows agree.
double EntryHeight(MenuItem* item) {
    if (MenuItemIsSeparator(item)) return kSeparatorRow;
    if (MenuItemHasView(item)) {
        if (GfxContext* view = MenuItemRenderView(item)) {
            double h = GfxBitmapContextGetHeight(view);
            GfxContextRelease(view);
            return h + 4;
        }
    }
    return kRow;
}

// Adds 4 above and below the rows: two text entries and a separator give 4 + 20 + 20 + 9 + 4 = 57.
double MenuHeight(Menu* menu) {
    double h = 4;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        h += EntryHeight(MenuGetItem(menu, i));
    return h + 4;
}

// Titles are not measured, since DrawColumn cuts them to the column. Just a view wider than 232
// widens it, as 4 is kept free on either side.
double MenuWidth(Menu* menu) {
    double w = kColumn;
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (!MenuItemHasView(item)) continue;
        if (GfxContext* view = MenuItemRenderView(item)) {
            w = std::max(w, double(GfxBitmapContextGetWidth(view)) + 8);
            GfxContextRelease(view);
        }
    }
    return w;
}

// Draws one menu column at x; returns the top of the row of entry `openItem` (or 0).
double DrawColumn(GfxContext* ctx, Menu* menu, double x, double top, int openItem, const TextFont* font) {
    double w = MenuWidth(menu), h = MenuHeight(menu);
    GfxSetFillColor(ctx, GfxColor{0.96, 0.96, 0.96, 1});
    GfxFillRect(ctx, GfxRect{x, top, w, h});
    GfxSetStrokeColor(ctx, GfxColor{0.6, 0.6, 0.6, 1});
    GfxSetLineWidth(ctx, 1);
    // The inset of a half keeps the line, 1 wide, inside the filled rectangle.
    GfxStrokeRect(ctx, GfxRect{x + 0.5, top + 0.5, w - 1, h - 1});
    TextColor black{0, 0, 0, 1}, grey{0.6, 0.6, 0.6, 1};
    double y = top + 4, openTop = 0;
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        double rowHeight = EntryHeight(item);
        // Filled before the entry's content, which would otherwise be covered, and 1 short on
        // either side so that the frame stays visible.
        if (i == openItem) {
            openTop = y;
            GfxSetFillColor(ctx, GfxColor{0.75, 0.83, 0.95, 1});
            GfxFillRect(ctx, GfxRect{x + 1, y, w - 2, rowHeight});
        }
        if (MenuItemIsSeparator(item)) {
            GfxSetStrokeColor(ctx, GfxColor{0.75, 0.75, 0.75, 1});
            GfxBeginPath(ctx);
            GfxMoveToPoint(ctx, x + 6, y + 4.5);
            GfxAddLineToPoint(ctx, x + w - 6, y + 4.5);
            GfxStrokePath(ctx);
        } else if (MenuItemHasView(item)) {
            if (GfxContext* view = MenuItemRenderView(item)) {
                GfxImage* image = GfxBitmapContextCreateImage(view);
                GfxDrawImage(ctx,
                             GfxRect{x + 4, y + 2, double(GfxBitmapContextGetWidth(view)),
                                     double(GfxBitmapContextGetHeight(view))},
                             image);
                GfxImageRelease(image);
                GfxContextRelease(view);
            }
        } else {
            const TextColor* ink = MenuItemIsEnabled(item) ? &black : &grey;
            int state = MenuItemGetState(item);
            // A positive state gives the check, a negative one the mixed mark.
            if (state != 0)
                TextDrawLineAt(float(x + 4), float(y + 14), float(kMarkWidth), float(kRow), state > 0 ? "✓" : "–", font,
                               ink, 0);
            std::string title = MenuItemGetTitle(item);
            if (title.empty() && MenuItemHasImage(item)) title = "[picture]";
            // In a column of 240 the title runs from 22 to 220 and the triangle starts at 224, so
            // a long title is cut before it.
            TextDrawLine(float(x + 4 + kMarkWidth), float(y + 14), float(w - kMarkWidth - 24), float(kRow), title, font,
                         ink, 0, TextTruncation::End);
            if (MenuItemGetSubmenu(item) != nullptr)
                TextDrawLineAt(float(x + w - 16), float(y + 14), 10, float(kRow), "▸", font, ink, 0);
        }
        y += rowHeight;
    }
    return openTop;
}

} // namespace

bool WriteMenuPNG(Menu* menu, const std::string& path, int openItem) {
    if (menu == nullptr) return false;
    MenuItem* open = openItem > 0 ? MenuGetItem(menu, openItem) : nullptr;
    Menu* sub = open ? MenuItemGetSubmenu(open) : nullptr;
    double width = MenuWidth(menu) + (sub ? MenuWidth(sub) + 2 : 0);
    // The submenu starts at the top of the open row, which lies inside the menu, so the two
    // heights together are enough whichever entry is open.
    double height = std::max(MenuHeight(menu), sub ? MenuHeight(sub) + MenuHeight(menu) : 0.0);
    GfxContext* ctx = GfxViewBitmapContextCreate(int(width) + 1, int(height) + 1);
    if (ctx == nullptr) return false;
    TextFont* font = TextFontCreateUI(TextUIFontType::System, 13);
    {
        CurrentContextScope scope(ctx);
        GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
        GfxFillRect(ctx, GfxRect{0, 0, width + 1, height + 1});
        double openTop = DrawColumn(ctx, menu, 0, 0, openItem, font);
        // The 0 highlights no row; a submenu inside this one shows only as a triangle.
        if (sub) DrawColumn(ctx, sub, MenuWidth(menu) + 2, openTop, 0, font);
    }
    TextFontRelease(font);
    GfxContextFlush(ctx);
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    bool written = image != nullptr && GfxImageWritePNGFile(image, path);
    GfxImageRelease(image);
    GfxContextRelease(ctx);
    return written;
}
