// A drawing record with all its stores and a number of shown layers, for tests of the stores.
#pragma once

#include "core/graphic_record.h"

struct TestGraphic {
    explicit TestGraphic(int layers, uint32_t kind = 1);
    ~TestGraphic();
    TestGraphic(const TestGraphic&) = delete;
    TestGraphic& operator=(const TestGraphic&) = delete;
    GraphicRecord* g;
};
