// A cabinet page as the exports' tests draw it: one mounting-rail object whose enclosure drawing fills its frame,
// with two rail profiles, a wire duct and a conductor bar, and a cabinet list of devices with articles standing on
// the rails.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "support/project_fixture.h"

class CabinetPageTest : public ProjectTest {
protected:
    void SetUp() override;
    // Builds the rail object on the page at the frame (the enclosure drawing is frame-sized, scale 1: articles are
    // drawn a document unit per millimetre); the frame of the page's object.
    FloatRect BuildCabinet(GraphicRecord* g, FloatPoint at);
    // A device with an article of that width and height (mm); its symbol reference.
    uint32_t Device(const char* width, const char* height);
    uint32_t ort = 0, listOffset = 0;
    int devices = 0;
};
