// A page drawing record for the editing tests, with object builders and the byte image of its objects that undo
// round trips compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "render/selection.h"

struct EditFixture : ::testing::Test {
    GraphicRecord* g = nullptr;

    void SetUp() override;
    void TearDown() override;

    int32_t Count();
    ObjectEntry* Entry(int32_t i);
    // The main item of entry i.
    uint8_t* Main(int32_t i);
    // The first item of that code in entry i's block; none when it has none.
    uint8_t* ItemOf(int32_t i, uint16_t code);
    FloatRect Frame(int32_t i);
    FloatPoint Point(int32_t i, int32_t k);
    float Rotation(int32_t i);

    // Builders; each returns the new entry's number (bounds computed). Line width and fill from the pen.
    int32_t Rect(float x, float y, float w, float h, float rotation = 0);
    int32_t RRect(float x, float y, float w, float h, float radius);
    int32_t Oval(float x, float y, float w, float h);
    int32_t Arc(float x, float y, float w, float h, float start, float sweep);
    int32_t Line(float x1, float y1, float x2, float y2);
    int32_t Curve(FloatPoint a, FloatPoint c, FloatPoint b);
    // A polygon, or with kKindFree a freehand line.
    int32_t Poly(std::vector<FloatPoint> points, uint16_t kind = kKindPoly);
    int32_t Path(std::vector<FloatPoint> points, uint16_t flags = 0);
    int32_t Form(float x, float y, float w, float h, uint16_t corners, uint16_t depth);
    int32_t Text(float x, float y, float w, const char* text);
    int32_t Memo(float x, float y, float w, const char* text);
    int32_t PointObject(float x, float y);
    // A symbol: head, body (symKind), a remark label field and connection labels at the pins, end; the head's
    // number.
    int32_t Symbol(float x, float y, float w, float h, uint32_t symKind, std::vector<FloatPoint> pins = {});
    // A group head, the given rects and the end entry; the head's number.
    int32_t Group(int n, float x = 0, float y = 0);

    void Select(std::initializer_list<int32_t> entries);
    void SelectOnly(std::initializer_list<int32_t> entries);
    // The object index (without the Selected bits) and the object stream, byte for byte.
    std::vector<uint8_t> Image();
};

// Where two images first differ, for failure messages.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
