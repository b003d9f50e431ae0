// Bundle resources, text-table lookups, the support mail text and text reports.
#include "core/bundle_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/net.h"
#include "support/overrides.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

ShortString S(const std::string& s) {
    return ShortStringFrom(s);
}

DataBuffer* Data(const std::string& text) {
    DataBuffer* d = DataCreate();
    DataAppendBytes(d, text.data(), int32_t(text.size()));
    return d;
}

std::string Lookup(const DataBuffer* table, const std::string& key, int column, int capacity = 64) {
    uint8_t buffer[256] = {};
    std::memcpy(buffer, key.data(), key.size());
    int n = TextTableLookup(table, buffer, int(key.size()), column, capacity);
    return std::string(reinterpret_cast<char*>(buffer), size_t(n));
}

TEST(TextTableLookup, KeysColumnsAndShortLines) {
    DataBuffer* table = Data("Elektrotechnik\tElectrical\t\xC3\x89lectrique\r\n"
                             "Elektro\tElectro\n"
                             "Hydraulik\n"
                             "Pneumatik\tPneumatics\n");
    struct Case {
        const char* key;
        int column;
        const char* found;
    } cases[] = {
        {"Elektro", 1, "Electrical"}, // a prefix of the first key field matches, and the first match counts
        {"Elektrotechnik", 2, "\xC3\x89lectrique"}, // the CR before the LF ends the field
        {"Elektrotechnik", 0, "Elektrotechnik"},
        {"Hydraulik", 1, ""}, // a line holding only its key
        {"Pneumatik", 2, ""}, // fewer fields than asked, also with the next line right behind
        {"Pneumatik", 1, "Pneumatics"},
        {"Mechanik", 1, ""},
        {"", 1, "Electrical"}, // an empty key matches the first line
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lookup(table, c.key, c.column), c.found) << c.key << " " << c.column;
    EXPECT_EQ(Lookup(table, "Pneumatik", 1, 5), "Pneum"); // never more than the buffer holds
    EXPECT_EQ(Lookup(nullptr, "x", 1), "");
    ReleaseRef(table);
}

class TextReports : public ::testing::Test {
protected:
    TempFolder temp;
    std::string folder = temp.Path();
    void TearDown() override { TextReportEnd(); }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(TextReports, LinesEndWithCRAndShareTheLineLimit) {
    TextReportAddLine(S("before the report")); // ignored: no report is open
    TextReportBegin(folder);
    TextReportAddLine(S("converted 3 symbols"));
    TextReportAddLine(S(""));
    TextReportAddLine(S(std::string(255, 'x')));
    TextReportAddLine(S("last"));
    EXPECT_EQ(TextReportWrite(S("Log")), 0);
    EXPECT_EQ(Read(folder + "/Log.txt"), "converted 3 symbols\r\r" + std::string(255, 'x') + "last\r");
    // The file name with ".txt" is cut at 31 bytes.
    EXPECT_EQ(TextReportWrite(S(std::string(40, 'L'))), 0);
    EXPECT_TRUE(fs::exists(folder + "/" + std::string(31, 'L')));
    TextReportEnd();
    EXPECT_EQ(TextReportWrite(S("Log")), -1);
    EXPECT_EQ(TextReportOpen(S("Log")), -1);
}

TEST(BundleResources, MissingAndBadNames) {
    EXPECT_EQ(BundleResourceURL(S("no-such-resource.txt")), "");
    EXPECT_EQ(BundleReadResource(S("no-such-resource.txt")), nullptr);
    EXPECT_EQ(BundleResourceURL(S("../CMakeLists.txt")), "");
    EXPECT_EQ(BundleResourceURL(S(std::string(32, 'r'))), "");
    EXPECT_FALSE(BundleOpenResource(S("no-such-manual.pdf"), "de"));
}

TEST(BundleResources, ReadsAResourceFile) {
    TempFolder temp;
    std::ofstream(temp / "Library.txt") << "Elektro\tElectrical\tElectrique\n";
    FilesSetResourceFolder(temp.Path());
    AtScopeEnd putBack([] { FilesSetResourceFolder(""); });
    DataBuffer* data = BundleReadResource(S("Library.txt"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Lookup(data, "Elektro", 2), "Electrique");
    ReleaseRef(data);
}

} // namespace

namespace {} // namespace
