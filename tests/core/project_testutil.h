// An open, empty project for tests of the project tables, and small builders for its records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/short_string.h"

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A page with that number taking the names of the page before it, as a new page does; its record index.
    uint32_t AddPage(int16_t number);
    // A symbol reference of that kind at a position on a page record; its index.
    uint32_t AddRef(uint32_t kind, uint32_t page, int32_t lage, int16_t h = 0, int16_t v = 0, uint32_t pins = 0);
    // A pin list holding the labels; its index.
    uint32_t AddPins(std::initializer_list<const char*> labels);
    // Every "=" and "+" name, device tag and article type counts exactly its holders.
    void ExpectUseCountsRight();
};

inline ShortString S(const std::string& s) {
    return ShortStringFrom(s);
}
inline std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}
