// Zoom steps of a drawing window.
#include "core/graphic_zoom.h"

#include <gtest/gtest.h>

#include "core/graphic_record.h"
#include "core/graphic_window.h"

// Steps drawing windows through the zoom table and checks the percentages that fit a sheet into a
// given area. The window records are plain zeroed structures with no page view, so no window is
// opened; ZoomStepsInit has to fill the table first.
TEST(GraphicZoom, StepsUpAndDown) {
    struct Case {
        const char* name;
        int32_t (*op)(GraphicWindowRecord*);
        int16_t index, percent;
        int32_t changed;
        int16_t expectedIndex, expectedPercent;
    };
    // Index -1 stands for a percentage that is no step, so the next step is found by value: from
    // 130, in gives 200 and out gives 100.
    const Case cases[] = {
        {"in from 1600 stays", GraphicZoomIn, 11, 1600, 0, 11, 1600},
        {"in from 100 goes to 200", GraphicZoomIn, 4, 100, 1, 5, 200},
        {"in from a fitted 130 goes to 200", GraphicZoomIn, -1, 130, 1, 5, 200},
        {"out from 6400 goes to 1200", GraphicZoomOut, 15, 6400, 1, 10, 1200},
        {"out from 100 goes to 75", GraphicZoomOut, 4, 100, 1, 3, 75},
        {"out from a fitted 130 goes to 100", GraphicZoomOut, -1, 130, 1, 4, 100},
    };
    ZoomStepsInit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicRecord g{};
        g.page = {0, 0, 840, 1188};
        GraphicWindowRecord w{};
        w.graphic = &g;
        w.zoomIndex = c.index;
        w.zoomPercent = c.percent;
        EXPECT_EQ(c.op(&w), c.changed);
        EXPECT_EQ(w.zoomIndex, c.expectedIndex);
        EXPECT_EQ(w.zoomPercent, c.expectedPercent);
    }
}

TEST(GraphicZoom, FitValueAndZoomSteps) {
    ZoomStepsInit();
    GraphicRecord g{};
    g.page = {0, 0, 840, 1188};
    EXPECT_EQ(GraphicZoomFitValue(&g, 420, 1188), 50);
    // The height decides here: 1000 * 100 / 1188 is 84, less than the 119 the width would allow.
    EXPECT_EQ(GraphicZoomFitValue(&g, 1000, 1000), 84);
    GraphicRecord empty{};
    EXPECT_EQ(GraphicZoomFitValue(&empty, 100, 100), 0) << "no sheet, no division by zero";

    GraphicWindowRecord w{};
    w.graphic = &g;
    for (int16_t index : {0, 1, 11, 12, 15}) {
        w.zoomIndex = index;
        GraphicWindowUpdateZoom(&w);
        // Index 0 means fit, 1 to 11 read the table, and 12 and 15 fall back to 100.
        int16_t expected = index < 1 ? 0 : index <= 11 ? ZoomSteps[index] : 100; // no page view: fit 0
        EXPECT_EQ(w.zoomPercent, expected) << index;
    }
}
