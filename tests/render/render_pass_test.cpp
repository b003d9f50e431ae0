// The state a drawing pass changes (pen, DrawMode, render context, point buffer) is put back when the pass ends, so
// that a redraw in the middle of a mouse drag leaves the tool that is tracking the mouse as it was.
#include <cstring>
#include <functional>
#include <vector>

#include "core/data_buffer.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "platform/win.h"
#include "render/pdf_pages.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render_testutil.h"

namespace {

// The pen and points a tool holds while it drags: values no object on the page has.
struct ToolState {
    PenState pen;
    uint32_t mode;
    std::vector<FloatPoint> points;
};

struct RenderPass : RenderFixture {
    // A page whose drawing loads the pen with other values and flattens a star through the point buffer: a thick
    // red line, a star, a blue text.
    void SetUp() override {
        RenderFixture::SetUp();
        PenLine(0, 0, 4, 0xFF0000);
        ObjNewLine(g, 10, 20, 190, 20, 0);
        PenLine(0, 0, 1, 0x000000);
        PenFill(1, 0, 0x00A000);
        ObjNewForm(g, FloatRect{20, 40, 80, 80}, 5, 110, kStatusSelected);
        Pen.font = 21;
        Pen.textSize = 14;
        Pen.textColor = 0x0000FF;
        const char text[] = "Relay";
        TextItemHead head{kKindText, 0, {110, 60, 80, 14}, 0, int16_t(std::strlen(text))};
        ObjNewText(g, head, text, FourCC('t', 'e', 'x', 't'), 0);
    }
    // Puts the tool's state in place: its pen, its mode and a rubber band of three points.
    ToolState Tool() {
        PenReset();
        Pen.rotation = 30;
        Pen.lineWidth = 7.5f;
        Pen.lineColor = 0x123456;
        Pen.lineKind = 3;
        Pen.fillKind = 0;
        Pen.textSize = 33;
        Pen.textColor = 0x654321;
        PenSetMode(kModeColor | kModeSnapGrid);
        PolyBufSetLine(FloatPoint{1, 2}, FloatPoint{3, 4});
        PolyBufAddPoint(PolyBufEnd(), 5, 6);
        ToolState t{Pen, DrawMode, {}};
        t.points.assign(gPointBuffer.points, gPointBuffer.points + gPointBuffer.count);
        return t;
    }
    ::testing::AssertionResult Kept(const ToolState& t) {
        if (std::memcmp(&Pen, &t.pen, sizeof Pen) != 0)
            return ::testing::AssertionFailure() << "the pen changed (line width " << Pen.lineWidth << ", colour "
                                                 << std::hex << Pen.lineColor << ")";
        if (DrawMode != t.mode) return ::testing::AssertionFailure() << "DrawMode changed to " << std::hex << DrawMode;
        if (RenderContext != ctx) return ::testing::AssertionFailure() << "the render context changed";
        if (gPointBuffer.count != int32_t(t.points.size()))
            return ::testing::AssertionFailure() << "the point buffer holds " << gPointBuffer.count << " points";
        for (size_t i = 0; i < t.points.size(); ++i)
            if (gPointBuffer.points[i].x != t.points[i].x || gPointBuffer.points[i].y != t.points[i].y)
                return ::testing::AssertionFailure() << "point " << i << " of the point buffer changed";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(RenderPass, ARedrawInTheMiddleOfADragKeepsTheToolsPenAndPoints) {
    ToolState tool = Tool();
    WinScriptTracking({{WinTrackMouseDragged, {10, 10}, 0},
                       {WinTrackMouseDragged, {20, 25}, 0},
                       {WinTrackMouseDragged, {30, 40}, 0},
                       {WinTrackMouseUp, {40, 50}, 0}});
    int steps = 0;
    for (;;) {
        GfxPoint where;
        WinTrackResult r = WinTrackMouse(nullptr, &where, 0);
        // The tool stretches its rubber band to the mouse.
        PolyBufAddPoint(PolyBufEnd(), float(where.x), float(where.y));
        tool.points.push_back(FloatPoint{float(where.x), float(where.y)});
        if (++steps == 2) {
            // The platform redraws the window while the mouse is tracked.
            GfxRect all{0, 0, double(width), double(height)};
            GraphicDraw(g, std::span<const GfxRect>(&all, 1));
            EXPECT_TRUE(IsColor(At(60, 20), 0xFF0000)) << "the redraw drew the page";
        }
        EXPECT_TRUE(Kept(tool)) << "after step " << steps;
        if (r == WinTrackMouseUp || steps > 10) break;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
}

TEST_F(RenderPass, EveryDrawEntryPutsThePassStateBack) {
    struct Case {
        const char* entry;
        std::function<void(RenderPass&)> draw;
    } const cases[] = {
        {"screen pass",
         [](RenderPass& t) {
             GfxRect all{0, 0, double(t.width), double(t.height)};
             GraphicDraw(t.g, std::span<const GfxRect>(&all, 1));
         }},
        {"every object", [](RenderPass& t) { GraphicDrawAll(t.g); }},
        {"one object", [](RenderPass& t) { GraphicDrawObject(t.g, ObjIndexEntry(t.g, 2)); }},
        {"the selection", [](RenderPass& t) { GraphicDrawSelected(t.g); }},
        {"output pass", [](RenderPass& t) { EXPECT_TRUE(GraphicDrawForOutput(t.g)); }},
        {"another context",
         [](RenderPass& t) {
             GfxContext* other = GfxViewBitmapContextCreate(50, 50);
             GraphicDrawObjects(t.g, other, 0);
             GfxContextRelease(other);
         }},
        {"the page as a PDF",
         [](RenderPass& t) {
             DataBuffer* pdf = GraphicPageToPDFData(t.g, 0);
             ASSERT_NE(pdf, nullptr);
             EXPECT_GT(DataLength(pdf), 0);
             ReleaseRef(pdf);
         }},
    };
    for (const Case& c : cases) {
        ToolState tool = Tool();
        RecordArray* styles = RenderStyles;
        c.draw(*this);
        EXPECT_TRUE(Kept(tool)) << c.entry;
        EXPECT_EQ(RenderStyles, styles) << c.entry;
        // Every pass closed: a new one is the outermost again and puts the mode back.
        uint32_t mode = DrawMode;
        {
            RenderPassScope probe;
            DrawMode = mode ^ 0x200;
        }
        EXPECT_EQ(DrawMode, mode) << c.entry << ": a pass left open";
    }
}

} // namespace
