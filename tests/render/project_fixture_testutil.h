// A small open project for tests of the page elements that read the project tables: pages, "+" locations, device
// tags, symbol references, terminals and article types made in a line each.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/short_string.h"

struct ProjectFixture : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    // A page record with that number, entered in the page map; its index.
    uint32_t AddPage(int16_t number);
    // A "+" location name; its index.
    uint32_t AddOrt(const std::string& name);
    // A device tag with the "-" name at the "+" location; its index.
    uint32_t AddTag(const std::string& name, uint32_t ort);
    // A symbol reference of that kind with the tag, at position code lage on the page record; its index.
    uint32_t AddRef(uint32_t kind, uint32_t tag, int32_t lage = 0, uint32_t page = 0, int16_t h = 0);
    // An article type with the key and field values {field number, text}; its index.
    uint32_t AddType(const std::string& key, std::initializer_list<std::pair<int, const char*>> fields = {});
};

inline ShortString PS(const std::string& s) {
    return ShortStringFrom(s);
}
inline std::string Std(const ShortString& s) {
    return ShortStringToStd(s);
}
