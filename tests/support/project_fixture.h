// An open, empty project for tests that read or fill the project record `pro` and its tables, with builders that
// make a page, a name, a device tag, a symbol reference, a pin list or an article type in one line each.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/short_string.h"

// A zeroed project record with fresh tables and extension store, every part shown; closed again by
// TestProjectClose, which releases everything the tables and extensions hold.
void TestProjectOpen();
void TestProjectClose();

// The same for a scope: the project is closed when the scope ends, also when an assertion ends a test early.
class OpenTestProject {
public:
    OpenTestProject() { TestProjectOpen(); }
    ~OpenTestProject() { TestProjectClose(); }
    OpenTestProject(const OpenTestProject&) = delete;
    OpenTestProject& operator=(const OpenTestProject&) = delete;
};

// A GoogleTest fixture around an open project of up to 999 pages, sorted devices, and its builders.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A page record with that number taking the "=" and "+" names of the page before it, as a new page does,
    // entered in the page map; its index.
    uint32_t AddPage(int16_t number);
    // A "+" location name; its index.
    uint32_t AddOrt(const std::string& name);
    // A device tag with the "-" name at the "+" location; its index.
    uint32_t AddTag(const std::string& name, uint32_t ort);
    // A symbol reference of that kind at a position on a page record; its index.
    uint32_t AddRef(uint32_t kind, uint32_t page, int32_t lage, int16_t h = 0, int16_t v = 0, uint32_t pins = 0);
    // A symbol reference of that kind linked to the device tag, at position lage on the page record; its index.
    uint32_t AddTaggedRef(uint32_t kind, uint32_t tag, int32_t lage = 0, uint32_t page = 0, int16_t h = 0);
    // A pin list holding the labels; its index.
    uint32_t AddPins(std::initializer_list<const char*> labels);
    // An article type with the key and field values {field number, text}; its index.
    uint32_t AddType(const std::string& key, std::initializer_list<std::pair<int, const char*>> fields = {});
    // Every "=" and "+" name, device tag and article type counts exactly its holders.
    void ExpectUseCountsRight();
};

inline ShortString S(const std::string& s) {
    return ShortStringFrom(s);
}
inline std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}
