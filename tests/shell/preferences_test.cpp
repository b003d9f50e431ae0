// Preferences record: layout, defaults per edition, and the URL references it owns.
#include "shell/preferences.h"

#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "core/edition.h"
#include "core/short_string.h"
#include "core/ui_languages.h"
#include "support/overrides.h"

namespace {

// Fields whose offset other records or callers rely on: the watermark block is read as one record by its dialog.
TEST(PrfRecord, WatermarkFieldsFollowEachOther) {
    // Offsets are taken from PrfWaterSize, so fields ahead of the block may change freely. Inside
    // it, angle, color and text must start 4, 8 and 12 bytes in: a field inserted or widened here
    // shifts what the dialog reads.
    EXPECT_EQ(offsetof(PrfRecord, PrfWaterAngle), offsetof(PrfRecord, PrfWaterSize) + 4);
    EXPECT_EQ(offsetof(PrfRecord, PrfWaterColor), offsetof(PrfRecord, PrfWaterSize) + 8);
    EXPECT_EQ(offsetof(PrfRecord, PrfWaterText), offsetof(PrfRecord, PrfWaterSize) + 12);
    // The page limit fills the last four bytes, so nothing may be added after it, not even tail
    // padding.
    EXPECT_EQ(offsetof(PrfRecord, PrfMaxPages), sizeof(PrfRecord) - 4);
}

TEST(PrfRecord, DefaultsOfTheFullestEdition) {
    // PrfSetDefaults takes no edition argument; it goes by the one set here, so this must come
    // first.
    EditionSet(Edition::Zarvo);
    PrfRecord r;
    // The filler makes a field that PrfSetDefaults leaves untouched read as 0xA5 bytes, so the
    // zeros expected below cannot come from memory that happened to be clear.
    std::memset(&r, 0xA5, sizeof r);
    PrfSetDefaults(r);
    EXPECT_EQ(std::memcmp(r.PrfCountry, "**", 2), 0);
    EXPECT_EQ(std::memcmp(r.PrfLanguage, "**", 2), 0);
    EXPECT_EQ(r.PrfCheckDay, 0u);
    EXPECT_EQ(r.PrfAppOption, 0x01000400u);
    EXPECT_EQ(r.PrfGraOption, 0x27E3u);
    EXPECT_EQ(r.PrfDocOption, 0x0D30u);
    EXPECT_EQ(r.PrfLibOption, 0x0102u);
    EXPECT_EQ(r.dxfOptions, 0x1F00u);
    EXPECT_EQ(r.dxfArea[2], 0.0f);
    EXPECT_EQ(r.PrfPageFormat, 9u);
    EXPECT_EQ(r.PrfPfadNumber, 8u);
    EXPECT_EQ(r.PrfBackColor, 0xFFFFFFu);
    EXPECT_EQ(r.PrfGridColor, 0xFFFFu);
    // 9/16 and 25/32 are exact in binary, so comparing the floats for equality is sound.
    EXPECT_EQ(r.PrfGridDark, 0.5625f);
    EXPECT_EQ(r.PrfGridLight, 0.78125f);
    EXPECT_EQ(r.PrfGridSpace, 40);
    EXPECT_EQ(r.PrfGridWidth, 10.0f);
    EXPECT_EQ(r.PrfSnap, 6.0f);
    EXPECT_EQ(r.PrfUnit, 0);
    EXPECT_EQ(r.PrfWireDash, 33u);
    EXPECT_EQ(r.PrfLineCount, 1);
    EXPECT_EQ(r.PrfLineDelta.x, 20.0f);
    EXPECT_EQ(r.PrfLineDelta.y, 20.0f);
    EXPECT_EQ(r.PrfColorTable, 1001);
    EXPECT_EQ(r.PrfKenFmtIdx, 3077u);
    EXPECT_EQ(r.PrfKenNormIdx, 0u);
    EXPECT_EQ(r.PrfConNumber, 1u);
    EXPECT_EQ(r.PrfSPSNumber, 16);
    EXPECT_EQ(r.PrfFldProject, 2);
    EXPECT_EQ(r.PrfFldClient, 3);
    EXPECT_EQ(r.PrfCabExport, 0u);
    EXPECT_EQ(r.PrfWaterSize, 48.0f);
    EXPECT_EQ(r.PrfWaterAngle, 30.0f);
    EXPECT_EQ(r.PrfWaterColor, 0xB7000000u);
    EXPECT_EQ(r.PrfArticleURL, 0u);
    EXPECT_EQ(r.PrfLibraryURL, 0u);
    EXPECT_EQ(r.PrfMaxPages, 999);
}

// The two masks differ in a single bit: 10211 is 0x27E3, 10083 is 0x2763, and the difference is
// 0x80.
TEST(PrfRecord, SmallerEditionsDefaultWithoutPageColumns) {
    struct Case {
        Edition edition;
        uint32_t graOption;
    } cases[] = {{Edition::Zarvo, 10211}, {Edition::Dornel, 10083}, {Edition::Fennik, 10083}};
    for (const Case& c : cases) {
        EditionSet(c.edition);
        PrfRecord r;
        PrfSetDefaults(r);
        EXPECT_EQ(r.PrfGraOption, c.graOption) << int(c.edition);
    }
    // The edition outlives the test, so the fullest one is put back for whatever runs next in this
    // process.
    EditionSet(Edition::Zarvo);
}

TEST(PrfRecord, WatermarkTextFollowsTheUILanguage) {
    struct Case {
        uint16_t language;
        const char* text;
    } cases[] = {{kLanguageGerman, "Wasserzeichen"}, {kLanguageEnglish, "Watermark"}, {kLanguageFrench, "Filigrane"}};
    // Guards the global language slot, which the loop overwrites directly, so the last case's
    // French does not leak into other tests.
    Override<uint16_t> language(UILanguages[0]);
    for (const Case& c : cases) {
        UILanguages[0] = c.language;
        PrfRecord r;
        PrfSetDefaults(r);
        EXPECT_EQ(ShortStringToStd(PStringFromField(r.PrfWaterText, sizeof r.PrfWaterText)), c.text);
    }
}

TEST(PrfRecord, ReleasingURLsForgetsTheirPaths) {
    PrfRecord r;
    // Sets both references to 0 before they are assigned, since the record starts uninitialised.
    PrfSetDefaults(r);
    r.PrfArticleURL = PrfURLCreate("/home/a/articles.db");
    r.PrfLibraryURL = PrfURLCreate("/home/a/Library/");
    ASSERT_NE(r.PrfArticleURL, 0u);
    ASSERT_NE(r.PrfArticleURL, r.PrfLibraryURL);
    EXPECT_EQ(PrfURLGetPath(r.PrfLibraryURL), "/home/a/Library/");
    // Releasing zeroes the field, so the old reference is copied first; the copy then shows that
    // the path itself is gone as well.
    uint32_t article = r.PrfArticleURL;
    PrfReleaseURLs(r);
    EXPECT_EQ(r.PrfArticleURL, 0u);
    EXPECT_EQ(r.PrfLibraryURL, 0u);
    EXPECT_EQ(PrfURLGetPath(article), "");
    // An empty path gets no reference: the result is 0, the same value an unset field holds.
    EXPECT_EQ(PrfURLCreate(""), 0u);
}

} // namespace
