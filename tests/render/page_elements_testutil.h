// A page drawing record for tests of bounds, selection, fields and stream conversion, with object builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"

struct PageFixture : ::testing::Test {
    GraphicRecord* g = nullptr;

    void SetUp() override;
    void TearDown() override;

    // The entry made last and its number.
    ObjectEntry* Last();
    int32_t LastIndex();
    ObjectEntry* Entry(int32_t i);
    // The main item of an entry.
    uint8_t* Main(ObjectEntry* e);
    // Pen line width, colour and arrows for the next objects.
    void Line(float width, uint16_t fore = 0, uint16_t back = 0, uint32_t color = 0);
    // A dynamic text element with that code and stored text; its entry number.
    int32_t AddField(uint16_t code, const char* text = "", float x = 100, float y = 100, float w = 60);
    // A symbol of four entries (head, symbol element, one label field, end) at (x, y); the head's number.
    int32_t AddSymbol(float x, float y);
    // A run of a head, n rects and the end entry (heads nest alike whether they open a group or a symbol); the
    // head's number.
    int32_t AddGroup(int n);
};
