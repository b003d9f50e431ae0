// The pieces of list printing and text export that need no window: the sheet a table is printed on, the map of a
// sheet onto the paper, comma-separated fields and the re-encoding of cell texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/short_string.h"
#include "lists/list_export.h"
#include "lists/list_print.h"
#include "platform/gfx.h"
#include "platform/locale.h"
#include "platform/print.h"

// Checks printing and text export through table-driven cases whose expected numbers are written
// out or computed beside the call. The sheet test gives only a table width and reads back
// orientation, scale, rectangle and sheet size. The fit test reads the map back from the transform
// of a small bitmap context, so nothing is printed. The field and encoding tests compare result
// strings byte by byte. Each case starts from its own input, so cases can be added or reordered
// freely.
TEST(ListPrintSheet, NarrowTablesStayPortraitAndWideOnesTurnToLandscape) {
    struct Case {
        const char* what;
        int32_t width;
        bool landscape;
        float scale;
        FloatRect rect;
    };
    // At scale 1 the table area is 720 x 1108 at (80, 40) on portrait and 1108 x 720 at (40, 80)
    // on landscape. The scale is table width over area width, and the sheet grows with it while
    // the table keeps its size. For 865 the ratio 865 / 720 is just above 1.2, so landscape
    // applies: 865 / 1108 = 0.7807, giving x 31.2, y 62.5 and height 562.1, each rounded.
    const Case cases[] = {
        {"720 fits at scale 1", 720, false, 1, {80, 40, 720, 1108}},
        {"721 is scaled down onto portrait", 721, false, 721.0f / 720, {80, 40, 721, 1110}},
        {"864 (ratio exactly 1.2) stays portrait", 864, false, 1.2f, {96, 48, 864, 1330}},
        {"865 turns to landscape as wide as the table", 865, true, 865.0f / 1108, {31, 62, 865, 562}},
        {"a very wide table", 2216, true, 2, {80, 160, 2216, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListPrintLayout layout = ListPrintSheet(c.width);
        EXPECT_EQ(layout.landscape, c.landscape);
        EXPECT_FLOAT_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.rect.x, c.rect.x);
        EXPECT_EQ(layout.rect.y, c.rect.y);
        EXPECT_EQ(layout.rect.w, c.rect.w);
        EXPECT_EQ(layout.rect.h, c.rect.h);
        // The whole sheet, 840 x 1188 or turned, is scaled by the same factor and rounded: for
        // width 721 it is 840 * 721 / 720 = 841.17, so 841.
        EXPECT_EQ(layout.sheetWidth, std::round((c.landscape ? 1188 : 840) * c.scale));
        EXPECT_EQ(layout.sheetHeight, std::round((c.landscape ? 840 : 1188) * c.scale));
    }
}

TEST(PrintFitSheet, FillsThePaperWidthOrTurnsTheSheetAQuarter) {
    struct Case {
        const char* what;
        double paperW, paperH;
        float sheetW, sheetH;
        GfxMatrix expected;
    };
    // The matrix maps x' = a*x + c*y + tx and y' = b*x + d*y + ty. Unturned sheets need a negative
    // d because their y runs down while the paper's runs up, so ty is the height of the top edge:
    // (842 + 841.5) / 2 = 841.75, rounded to 842. Turned sheets swap the axes, so a and d are 0.
    const Case cases[] = {
        // Portrait sheet on portrait A4 paper: s = 595 / 840, centred vertically, y flipped.
        {"portrait on portrait", 595, 842, 840, 1188, {595.0 / 840, 0, 0, -595.0 / 840, 0, 842}},
        // A landscape sheet on portrait paper: s = 595 / 840, top edge along the paper's left edge.
        {"landscape on portrait",
         595,
         842,
         1188,
         840,
         {0, 595.0 / 840, 595.0 / 840, 0, 0, std::round((842 - 595.0 / 840 * 1188) / 2)}},
        // A sheet narrower for its height than the paper is centred with the offset rounded.
        {"portrait on landscape paper",
         842,
         595,
         840,
         1188,
         {0, 842.0 / 1188, 842.0 / 1188, 0, std::round((842 - 842.0) / 2), std::round((595 - 842.0 / 1188 * 840) / 2)}},
        {"landscape on landscape",
         842,
         595,
         1188,
         840,
         {842.0 / 1188, 0, 0, -842.0 / 1188, 0, std::round((842.0 / 1188 * 840 + 595) / 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxContext* ctx = GfxViewBitmapContextCreate(10, 10);
        ASSERT_NE(ctx, nullptr);
        PrintFormatValues format;
        // The paper rectangle starts 18 before the origin both ways, so its sides come out as
        // differences: paperH - 18 - (-18) = paperH. The expected offsets contain no 18.
        format.adjPaper = {-18, -18, c.paperH - 18, c.paperW - 18};
        // A fresh context's transform is the identity (its flip lies below it): the map is the whole transform.
        GfxMatrix before = GfxGetCTM(ctx);
        ASSERT_EQ(std::vector<double>({before.a, before.b, before.c, before.d, before.tx, before.ty}),
                  std::vector<double>({1, 0, 0, 1, 0, 0}));
        ASSERT_EQ(PrintFitSheet(format, ctx, c.sheetW, c.sheetH), 0);
        GfxMatrix fit = GfxGetCTM(ctx);
        // Factors get the tighter tolerance because they multiply coordinates up to 1188, where an
        // error of 1e-5 already moves an edge by about 0.01.
        EXPECT_NEAR(fit.a, c.expected.a, 1e-5);
        EXPECT_NEAR(fit.b, c.expected.b, 1e-5);
        EXPECT_NEAR(fit.c, c.expected.c, 1e-5);
        EXPECT_NEAR(fit.d, c.expected.d, 1e-5);
        EXPECT_NEAR(fit.tx, c.expected.tx, 1e-3);
        EXPECT_NEAR(fit.ty, c.expected.ty, 1e-3);
        GfxContextRelease(ctx);
    }
    GfxContext* ctx = GfxViewBitmapContextCreate(10, 10);
    // With no paper set there is no side to derive a scale from, so an error code is expected
    // where the fits above return 0.
    PrintFormatValues empty;
    EXPECT_EQ(PrintFitSheet(empty, ctx, 840, 1188), kPrintErrorBadValue) << "paper without area";
    GfxContextRelease(ctx);
}

TEST(CsvPrepareField, DecimalCommasBecomePointsOtherCommasQuoteAndQuotesBecomeApostrophes) {
    struct Case {
        const char* what;
        const char* text;
        const char* field;
    };
    // A comma turns into a point only with a digit on both sides. In "12,5, spare" the first one
    // does, while the second is followed by a blank, stays a comma and forces the quotes. Inner
    // double quotes have become apostrophes, so the enclosing quotes need no escaping.
    const Case cases[] = {
        {"plain", "K12", "K12"},
        {"comma between digits", "1,5", "1.5"},
        {"several decimal commas", "0,25 / 1,5", "0.25 / 1.5"},
        {"comma before a letter", "Motor,left", "\"Motor,left\""},
        {"comma before a blank", "12,5, spare", "\"12.5, spare\""},
        {"comma at the end", "end,", "\"end,\""},
        {"double quote", "say \"on\"", "say 'on'"},
        {"quote and comma", "\"a\",b", "\"'a',b\""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CsvPrepareField(ShortStringFrom(c.text)), c.field);
    }
}

// ASCII is copied without the converter: each byte must come out as the converter gives it in both 8-bit encodings.
TEST(ListEncodeText, AsciiComesOutAsTheConverterGivesIt) {
    for (auto [code, encoding] : {std::pair{0u, kTextEncodingMacRoman}, std::pair{1u, kTextEncodingWindowsLatin1}}) {
        for (int c = 0; c < 0x80; ++c) {
            // Built by length, so byte 0 is kept as a character; a C string would end before it.
            std::string one(1, char(c));
            std::string expected;
            ASSERT_TRUE(LocaleEncodeFromUTF8(one, encoding, expected)) << c;
            // The appended C3 A9 (e with acute) makes the text one that has to be converted. Both
            // encodings have that character, so the replacement count stays 0, and only the first
            // byte is compared.
            ShortString text = ShortStringFrom(one + "\xC3\xA9");
            EXPECT_EQ(ListEncodeText(text, code), 0) << c;
            EXPECT_EQ(ShortStringToStd(text).substr(0, 1), expected) << "encoding " << code << ", byte " << c;
        }
    }
}

TEST(ListEncodeText, TextsAreWrittenInTheFormatsEncodingAndMissingCharactersAreReplacedAndCounted) {
    struct Case {
        const char* what;
        const char* text;
        uint32_t code;
        std::string bytes;
        int32_t replaced = 0;
    };
    // Literals are split before "e" and "b" because a hex escape swallows every hex digit that
    // follows it. Only the low two bits of the code choose the encoding: 5 & 3 = 1 is Windows
    // Latin 1, 7 & 3 = 3 is UTF-8, and no BOM is put into the text itself.
    const Case cases[] = {
        {"Mac OS Roman",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         0,
         "Gr\x9A\xA7"
         "e"},
        {"Windows Latin 1",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         1,
         "Gr\xF6\xDF"
         "e"},
        {"csv in Windows Latin 1 by its low bits", "\xC3\xB6", 5, "\xF6"},
        {"UTF-8 stays",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         2,
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"UTF-8 with BOM stays", "\xC3\xB6", 7, "\xC3\xB6"},
        {"Omega is in Mac OS Roman", "\xCE\xA9", 0, "\xBD"},
        {"Omega is not in Windows Latin 1: replaced, the rest converted", "\xC3\xB6 \xCE\xA9 \xC3\xB6", 1,
         "\xF6 ? \xF6", 1},
        {"the euro sign in Windows Latin 1", "\xE2\x82\xAC", 1, "\x80"},
        {"a CJK character and an emoji in Mac OS Roman",
         "a\xE4\xB8\xAD"
         "b\xF0\x9F\x98\x80",
         0, "a?b?", 2},
        {"a stray byte that is no UTF-8", "x\xFFy", 1, "x?y", 1},
        {"UTF-8 keeps what 8-bit lacks", "\xCE\xA9", 3, "\xCE\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortString text = ShortStringFrom(c.text);
        // The text is converted in place and the result counts replaced characters, not bytes: the
        // three-byte CJK character and the four-byte emoji together give 2.
        EXPECT_EQ(ListEncodeText(text, c.code), c.replaced);
        EXPECT_EQ(ShortStringToStd(text), c.bytes);
    }
}
