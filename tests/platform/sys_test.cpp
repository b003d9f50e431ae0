// System facts: the running system, machine and user are named; version texts are read as the system writes them.
#include "platform/sys.h"

#include <gtest/gtest.h>

// Facts about the running system are checked only for being present, since their values differ
// from machine to machine. The two parsers take their text as an argument and are compared with
// exact results.
TEST(Sys, FactsAboutThisSystemAreKnown) {
    EXPECT_FALSE(SysVersionText().empty());
    EXPECT_GT(SysVersionNumber(), 0u);
    EXPECT_FALSE(SysMachineName().empty());
    EXPECT_FALSE(SysUserShortName().empty());
    EXPECT_FALSE(SysUserFullName().empty());
}

TEST(Sys, VersionNumbersPackMajorMinorPatch) {
    // The number is major * 10000 + minor * 100 + patch: "10.9.5" gives 100000 + 900 + 5 = 100905.
    // Missing parts count as 0, a fourth part is ignored, and a text without a usable major number
    // gives 0.
    struct Case {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"12", 120000},     {"22.04", 220400}, {"10.9.5", 100905}, {"6.1.0-13-amd64", 60100}, {"3.18", 31800},
        {"1.2.3.4", 10203}, {"5.150", 59900}, // a minor number past 99 cannot be told apart in two places: capped
        {"rolling", 0},     {"", 0},           {"99999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysParseVersionNumber(c.text), c.number) << c.text;
}

TEST(Sys, OsReleaseValuesLoseTheirQuotes) {
    const char* text = "NAME=\"Debian GNU/Linux\"\n"
                       "VERSION_ID=\"12\"\n"
                       "PRETTY_NAME='Debian GNU/Linux 12 (bookworm)'\r\n"
                       "ID=debian\n"
                       "VARIANT=\"say \\\"hi\\\"\"\n"
                       "ID_LIKE=\n";
    // Keys must match whole: "I" must not find ID, nor "VERSION" find VERSION_ID. A missing key
    // and an empty value both give an empty text.
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"NAME", "Debian GNU/Linux"},
        {"VERSION_ID", "12"},
        {"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
        {"ID", "debian"},
        {"VARIANT", "say \"hi\""},
        {"ID_LIKE", ""},
        {"VERSION", ""},
        {"I", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysOsReleaseValue(text, c.key), c.value) << c.key;
}
