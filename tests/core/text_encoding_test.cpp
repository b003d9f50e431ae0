// Re-encoding short strings and byte runs, and short strings from substrings.
#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks conversions between text encodings, in place for short strings and into a new buffer for
// byte runs, and the cutting of short strings out of longer texts. Bytes fills a ShortString with
// raw bytes and no regard to encoding, so tests can start from invalid text; its input must not
// exceed 255 bytes, because the length is stored in one byte. A short string that cannot be
// converted is left whole, whereas a byte run yields no buffer.
ShortString Bytes(const std::string& bytes) {
    ShortString s;
    s.length = uint8_t(bytes.size());
    std::memcpy(s.text, bytes.data(), bytes.size());
    return s;
}

} // namespace

TEST(TextEncoding, MacRomanShortStringsConvertToUTF8AndBack) {
    struct Case {
        const char* what;
        std::string macRoman;
        std::string utf8;
    } cases[] = {
        {"plain ASCII", "K1 Motor", "K1 Motor"},
        {"umlauts and the bullet", "M\x9Ator \x80 \xA5", "M\xC3\xB6tor \xC3\x84 \xE2\x80\xA2"},
        {"the modifier macron of 0xF8", "\xF8", "\xCB\x89"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        ShortString s = Bytes(c.macRoman);
        // Converts s in place and returns the new byte count, so the second call starts from the
        // UTF-8 text made here. The umlaut case grows from 9 bytes to 12 and shrinks back to 9.
        EXPECT_EQ(PStringConvert(s, kTextEncodingMacRoman, kTextEncodingUTF8), int(c.utf8.size())) << c.what;
        EXPECT_EQ(ShortStringToStd(s), c.utf8) << c.what;
        EXPECT_EQ(PStringConvert(s, kTextEncodingUTF8, kTextEncodingMacRoman), int(c.macRoman.size())) << c.what;
        EXPECT_EQ(ShortStringToStd(s), c.macRoman) << c.what;
    }
}

TEST(TextEncoding, TextsThatCannotBeConvertedStayAsTheyAre) {
    // Conversion is all or nothing: Mac OS Roman has the euro sign but not the arrow, and the euro
    // stays unconverted too. In the last case 130 umlauts would need 260 bytes. The return value
    // is the unchanged length, so it does not tell the caller that nothing was converted.
    struct Case {
        const char* what;
        std::string text;
        TextEncoding from, to;
    } cases[] = {
        {"a character Mac OS Roman lacks", "\xE2\x82\xAC\xE2\x86\x92 arrow", kTextEncodingUTF8, kTextEncodingMacRoman},
        {"bytes that are not UTF-8", "\xA5\xFF", kTextEncodingUTF8, kTextEncodingWindowsLatin1},
        {"the same encoding", "\xA5\xFF", kTextEncodingMacRoman, kTextEncodingMacRoman},
        {"a result longer than 254 bytes", std::string(130, '\x8A'), kTextEncodingMacRoman, kTextEncodingUTF8},
    };
    for (const Case& c : cases) {
        ShortString s = Bytes(c.text);
        EXPECT_EQ(PStringConvert(s, c.from, c.to), int(c.text.size())) << c.what;
        EXPECT_EQ(ShortStringToStd(s), c.text) << c.what;
    }
}

TEST(TextEncoding, ByteRunsConvertIntoANewBufferOrNone) {
    DataBuffer* latin1 =
        DataConvertEncoding("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", 10, kTextEncodingUTF8, kTextEncodingWindowsLatin1);
    ASSERT_NE(latin1, nullptr);
    EXPECT_EQ(std::string(latin1->bytes.begin(), latin1->bytes.end()), "Gr\xFC\xDF \x80");
    // The caller owns the returned buffer and has to release it.
    ReleaseRef(latin1);
    // A character the target lacks and a lead byte without its continuation both give nullptr; no
    // replacement character is put in.
    EXPECT_EQ(DataConvertEncoding("\xE2\x86\x92", 3, kTextEncodingUTF8, kTextEncodingWindowsLatin1), nullptr);
    EXPECT_EQ(DataConvertEncoding("\xC3", 1, kTextEncodingUTF8, kTextEncodingMacRoman), nullptr);
}

TEST(TextEncoding, MakeUTF8ReadsInvalidBytesAsMacRoman) {
    ShortString s = Bytes("\xA5");
    PStringMakeUTF8(s);
    EXPECT_EQ(ShortStringToStd(s), "\xE2\x80\xA2");
    PStringMakeUTF8(s);
    EXPECT_EQ(ShortStringToStd(s), "\xE2\x80\xA2"); // valid UTF-8 stays
    // As bullets these would need 600 bytes; 85 of them fill the 255 available exactly.
    s = Bytes(std::string(200, '\xA5'));
    PStringMakeUTF8(s);
    EXPECT_EQ(s.length, 255 / 3 * 3); // cut after the last whole bullet
}

TEST(TextEncoding, SubstringsLoseTrailingControlBytesAndRefuseCutCharacters) {
    // The ö takes bytes 7 and 8, the line break bytes 10 and 11, and the text ends at 16. A length
    // of 11 therefore takes in the carriage return, which is dropped while the space before it
    // stays. A range reaching past 16 gives nothing instead of being shortened.
    const std::string text = "Motor M\xC3\xB6 \r\nnext";
    struct Case {
        size_t start, length;
        std::string result;
    } cases[] = {
        {0, 9, "Motor M\xC3\xB6"},
        {0, 11, "Motor M\xC3\xB6 "},
        {6, 3, "M\xC3\xB6"},
        {10, 2, ""},
        {12, 4, "next"},
        {7, 1, ""},  // ends inside the ö
        {14, 9, ""}, // past the end
    };
    for (const Case& c : cases) {
        // Old contents show that a refused substring empties the output as well.
        ShortString out = ShortStringFrom("stale");
        EXPECT_EQ(PStringFromSubstring(text, c.start, c.length, out), int(c.result.size())) << c.start;
        EXPECT_EQ(ShortStringToStd(out), c.result) << c.start;
    }
    ShortString out;
    // A length of 256 is refused outright, not cut to 255, the longest a short string can hold.
    EXPECT_EQ(PStringFromSubstring(std::string(300, 'x'), 0, 256, out), 0);
    EXPECT_EQ(PStringFromSubstring(std::string(300, 'x'), 10, 255, out), 255);
}
