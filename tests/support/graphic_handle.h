// Drawing records for tests that dispose of themselves, so that an assertion that ends a test early leaks nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "core/graphic_record.h"

struct GraphicDisposer {
    void operator()(GraphicRecord* g) const;
};
// A page drawing record (GraphicCreatePage), disposed of with GraphicDispose.
using GraphicHandle = std::unique_ptr<GraphicRecord, GraphicDisposer>;
GraphicHandle NewTestPage(uint16_t pageNumber = 0, uint16_t pageFormat = 0);

// A bare drawing record with all its stores and a number of shown layers, for tests of the stores themselves.
struct TestGraphic {
    explicit TestGraphic(int layers, uint32_t kind = 1);
    ~TestGraphic();
    TestGraphic(const TestGraphic&) = delete;
    TestGraphic& operator=(const TestGraphic&) = delete;
    GraphicRecord* g;
};
