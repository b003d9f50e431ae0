// Pattern fills drawn onto a pixmap of the X server through an X surface, as the window's drawing is: a six-pointed
// star filled with a style-store pattern (its cells stroked, then filled) and with a scalable hatch. The fill stays
// inside the star: the corners of the star's box, which lie outside it, stay white, and its middle is filled. Stroked
// cells painted under a clip to the star came through that clip in the corners on X render surfaces. A PNG of each
// case is written to the artifacts folder.
#include <gtest/gtest.h>

#include <cairo-xlib.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "core/data_buffer.h"
#include "core/graphic_stores.h"
#include "core/handle_registry.h"
#include "platform/gfx_context.h"
#include "render/fills.h"
#include "render/render_state.h"
#include "render_testutil.h"
#include "support/x_input.h"

namespace {

constexpr int kSide = 240;

// The star's corner points, centre (120, 120), outer radius 110, inner 55.
void AddStar(GfxContext* ctx) {
    for (int i = 0; i < 12; ++i) {
        double r = i % 2 ? 55 : 110, a = M_PI / 2 + i * M_PI / 6;
        double x = 120 + r * std::cos(a), y = 120 - r * std::sin(a);
        if (i == 0)
            GfxMoveToPoint(ctx, x, y);
        else
            GfxAddLineToPoint(ctx, x, y);
    }
    GfxClosePath(ctx);
}

struct FillsOnX : RenderFixture {
    Display* display = nullptr;

    void SetUp() override {
        RenderFixture::SetUp();
        // One connection for the whole run, as a program has: cairo keeps data per display that closing the
        // connection leaves behind.
        static Display* shared = XOpenDisplay(nullptr);
        display = shared;
        ASSERT_NE(display, nullptr) << "no X server on DISPLAY";
    }

    // A 'patn' definition: a cell of `cell` units holding a path of two crossing strokes, drawn at `size` (0 fills).
    void AddPattern(float cell, float size) {
        StyleHead head{};
        head.size = sizeof(StyleHead) + kPatternBodySize;
        head.tag = kStylePattern;
        StyleAddHead(GraphicStylesToWrite(g), head);
        uint8_t body[kPatternBodySize] = {};
        float values[7] = {0, 0, cell, cell, cell, cell, size};
        std::memcpy(body, values, sizeof values);
        GfxPath* path = GfxPathCreate();
        if (size != 0) {
            GfxPathMoveToPoint(path, 0, 0);
            GfxPathAddLineToPoint(path, cell, cell);
            GfxPathMoveToPoint(path, cell, 0);
            GfxPathAddLineToPoint(path, 0, cell);
        } else {
            GfxPathAddRect(path, GfxRect{0, 0, cell / 2, cell / 2});
        }
        StoreU32(body + 28, HandleRegister(path, [](void* p) { GfxPathRelease(static_cast<GfxPath*>(p)); }));
        StyleAddBody(g->styles, body, kPatternBodySize);
    }

    // Draws onto a pixmap of the X server through an X surface and reads the pixels back into an image surface.
    cairo_surface_t* DrawOnX(const std::function<void(GfxContext*)>& draw) {
        int screen = DefaultScreen(display);
        Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), kSide, kSide,
                                      unsigned(DefaultDepth(display, screen)));
        cairo_surface_t* x =
            cairo_xlib_surface_create(display, pixmap, DefaultVisual(display, screen), kSide, kSide);
        cairo_t* cr = cairo_create(x);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        auto* view = new GfxContext;
        view->kind = GfxContextKind::Cairo;
        view->width = kSide;
        view->height = kSide;
        cairo_matrix_t identity;
        cairo_matrix_init_identity(&identity);
        GfxContextAttach(view, cairo_reference(cr), identity);
        RenderStyles = g->styles;
        draw(view);
        RenderStyles = nullptr;
        GfxContextRelease(view);
        cairo_surface_flush(x);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
        cairo_t* copy = cairo_create(image);
        cairo_set_source_surface(copy, x, 0, 0);
        cairo_paint(copy);
        cairo_destroy(copy);
        cairo_destroy(cr);
        cairo_surface_destroy(x);
        XFreePixmap(display, pixmap);
        cairo_surface_flush(image);
        return image;
    }
};

bool Ink(cairo_surface_t* image, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    int r = int(p >> 16 & 0xFF), gr = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return r < 200 || gr < 200 || b < 200;
}

long InkIn(cairo_surface_t* image, int x0, int y0, int w, int h) {
    long n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += Ink(image, x, y);
    return n;
}

// The star's box runs from x 24.7 to 215.3 and y 10 to 230; a corner square of 30 pixels in each lies outside it.
void ExpectInsideTheStar(cairo_surface_t* image, const std::string& what) {
    const int corners[4][2] = {{27, 12}, {183, 12}, {27, 198}, {183, 198}};
    for (const auto& c : corners)
        EXPECT_EQ(InkIn(image, c[0], c[1], 30, 30), 0)
            << what << ": fill outside the star in the corner at " << c[0] << "," << c[1];
    EXPECT_GT(InkIn(image, 90, 90, 60, 60), 60 * 60 / 20) << what << ": no fill in the star's middle";
}

} // namespace

TEST_F(FillsOnX, PatternFillsStayInsideAStarOnAnXSurface) {
    AddPattern(6, 1);  // stroked cells
    AddPattern(6, 0);  // filled cells
    struct Case {
        const char* name;
        std::function<void(GfxContext*)> fill;
    } cases[] = {
        {"style_pattern_stroked", [](GfxContext* c) { DrawFillStylePatternScreen(c, 0x008000, 1); }},
        {"style_pattern_filled", [](GfxContext* c) { DrawFillStylePatternScreen(c, 0x008000, 2); }},
        {"scalable_hatch", [](GfxContext* c) { DrawFillScalableHatch(c, 0x008000, 3, 6); }},
    };
    for (const Case& k : cases) {
        cairo_surface_t* image = DrawOnX([&](GfxContext* c) {
            AddStar(c);
            k.fill(c);
        });
        cairo_surface_write_to_png(image, xinput::ScreenshotPath(std::string("fills_on_x_") + k.name + ".png").c_str());
        ExpectInsideTheStar(image, k.name);
        cairo_surface_destroy(image);
    }
}
