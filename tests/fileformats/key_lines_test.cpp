// Key/value lines and the file header: exact bytes written, lines parsed back, numbers tokenized, blocks bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/file_services.h"
#include "fileformats/file_header.h"
#include "fileformats/key_lines.h"
#include "platform/file_io.h"
#include "support/temp_folder.h"

namespace {

std::string Text(const DataBuffer& b) {
    return std::string(b.bytes.begin(), b.bytes.end());
}

// A reader over the given body, placed after a 256-byte header as in a file.
struct ImageReader {
    std::string bytes;
    KeyReader reader;
    explicit ImageReader(const std::string& body) : bytes(std::string(256, '\0') + body) {
        KeyReaderInit(reader, -1, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    }
};

// The same in an allocation of exactly the image's bytes, so that the sanitizer build finds any read past its end.
struct ExactImageReader {
    std::unique_ptr<uint8_t[]> bytes;
    KeyReader reader;
    explicit ExactImageReader(const std::string& body) : bytes(new uint8_t[256 + body.size()]) {
        std::memset(bytes.get(), 0, 256);
        std::memcpy(bytes.get() + 256, body.data(), body.size());
        KeyReaderInit(reader, -1, bytes.get(), int32_t(256 + body.size()));
    }
};

} // namespace

TEST(KeyLines, NumberTextsFollowTheirRules) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{1.5f, " 1.5"},   {-2, " -2"}, {0.25f, " 0.25"},  {0.05f, " 0.05"},    {0.0004f, " 0"},
                 {3.00004f, " 3"}, {0, " 0"},   {-0.00049f, " 0"}, {9999.5f, " 9999.5"}};
    for (const Case& c : cases) {
        DataBuffer b;
        DataWriteFloat(&b, "lsize", c.value);
        EXPECT_EQ(Text(b), std::string("lsize") + c.text + "\n") << c.value;
    }
    struct IntCase {
        int32_t value;
        const char* line;
    } ints[] = {{0, "k 0\n"}, {7, "k 7\n"}, {-7, "k -7\n"}, {INT32_MIN, "k -2147483648\n"}};
    for (const IntCase& c : ints) {
        DataBuffer b;
        DataWriteInt(&b, "k", c.value);
        EXPECT_EQ(Text(b), c.line);
    }
    DataBuffer b;
    DataWriteHex(&b, "c", 0);
    DataWriteHex(&b, "c", 255);
    DataWriteDate(&b, "d", 0);
    DataWriteDate(&b, "d", DatePack(2024, 5, 6));
    DataWriteCount(&b, "n", 5400);
    DataWritePositive(&b, "p", 0);
    DataWriteText(&b, "t", "");
    DataWriteTextIfAny(&b, "u", "");
    EXPECT_EQ(Text(b), "c 0\nc &000000FF\nd yyyy-mm-dd\nd 2024-05-06\nn 5400\nt \n");
    struct ReadCase {
        const char* text;
        double value;
    } reads[] = {{"&000000FF", 255},
                 {"&H1f", 31},
                 {"&O17", 15},
                 {"&X101", 5},
                 {"0x10", 16},
                 {"abc", 0},
                 {"inf", 0},
                 // Leading blanks and one sign; a second sign makes no number.
                 {"  12", 12},
                 {"+5", 5},
                 {"+-5", 0},
                 {"++5", 0},
                 {"-+5", 0},
                 {"1e3", 1000},
                 {"5.", 5},
                 {".5", 0.5},
                 // The digits before a byte that is no digit.
                 {"5:3", 5},
                 {"7/2", 7}};
    for (const ReadCase& c : reads)
        EXPECT_EQ(KeyNumberFromText(c.text), c.value) << c.text;
}

// The '&' and "0x" forms read each digit as the value so far times the radix plus the digit, in doubles, up to the
// first byte that is no digit of the radix, the result held to the float range: digit runs of every length from none to
// far beyond a double's exact whole numbers, in every radix, each compared with those steps taken one by one.
TEST(KeyLines, RadixFormsReadDigitByDigit) {
    auto stepwise = [](const std::string& digits, int radix) {
        double v = 0;
        for (char c : digits) {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : 99;
            if (d >= radix) break;
            v = v * radix + d;
        }
        constexpr double kLimit = std::numeric_limits<float>::max();
        return std::clamp(v, -kLimit, kLimit);
    };
    struct Form {
        const char* prefix;
        int radix;
        const char* alphabet;
    } forms[] = {{"&", 16, "0123456789ABCDEFabcdef"},
                 {"&H", 16, "0123456789abcdefABCDEF"},
                 {"&h", 16, "0123456789ABCDEF"},
                 {"0x", 16, "0123456789abcdef"},
                 {"0X", 16, "FEDCBA9876543210"},
                 {"&O", 8, "01234567"},
                 {"&o", 8, "76543210"},
                 {"&X", 2, "01"},
                 {"&x", 2, "10"}};
    uint32_t seed = 3;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 9) % n;
    };
    for (const Form& f : forms) {
        std::string alphabet = f.alphabet;
        for (int length = 0; length <= 40; ++length) {
            for (int round = 0; round < 20; ++round) {
                std::string digits;
                for (int k = 0; k < length; ++k)
                    digits += alphabet[next(uint32_t(alphabet.size()))];
                // Most runs end with the text; some go on with a byte that is no digit of the radix, and more digits.
                std::string tail = round % 4 == 3 ? std::string(1, "G9:8 "[next(5)]) + "123" : "";
                std::string text = f.prefix + digits + tail;
                double expected = stepwise(digits + tail, f.radix), got = KeyNumberFromText(text);
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                    << text << " read " << got << ", not " << expected;
            }
        }
        std::string ones(40, '1');
        for (std::string digits : {std::string(13, 'F'), "1" + std::string(13, 'F'), "2" + std::string(13, '0') + "1",
                                   std::string(17, 'F'), ones}) {
            double expected = stepwise(digits, f.radix), got = KeyNumberFromText(f.prefix + digits);
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << f.prefix << digits;
        }
    }
}

// Short decimals take a quicker way than the full conversion; both must give the same double, bit for bit, for
// every form a file may hold: signs, leading and trailing zeros, a point at either end, 15 digits and more.
TEST(KeyLines, ShortDecimalsReadAsTheFullConversionReadsThem) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "7",
                                      "-37.5",
                                      "120.",
                                      ".5",
                                      "-.25",
                                      "0.1",
                                      "0.3",
                                      "2.675",
                                      "1.005",
                                      "0.0001",
                                      "00012.50",
                                      "999999999999999",
                                      "9007199254740993",
                                      "123456789012345.6",
                                      "0.000000000000001",
                                      "1.7976931348623157",
                                      "12abc",
                                      "1.2.3",
                                      "5-",
                                      "4e2",
                                      "-",
                                      "."};
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 9) % n;
    };
    for (int k = 0; k < 20000; ++k) {
        std::string t = next(3) == 0 ? "-" : "";
        int whole = int(next(10)), part = int(next(10));
        for (int d = 0; d < whole; ++d)
            t += char('0' + next(10));
        if (part > 0 || next(4) == 0) t += '.';
        for (int d = 0; d < part; ++d)
            t += char('0' + next(10));
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double expected = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), expected, std::chars_format::general);
        if (ec != std::errc()) expected = 0;
        double got = KeyNumberFromText(t);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << "\"" << t << "\" read " << got << ", not " << expected;
        // The tokenizer, which reads short tokens its own way, takes the same value as a float.
        ImageReader r("v " + t + "\n");
        ASSERT_EQ(ReadKeyLine(r.reader), 1) << t;
        float token = KeyReaderNextNumber(r.reader), want = float(expected);
        ASSERT_EQ(std::memcmp(&token, &want, sizeof token), 0) << "\"" << t << "\" as a token read " << token;
    }
}

// Numbers read from a line's value, one token after the other, as the full conversion reads each token: digit runs of
// every length from 0 to 20 on either side of the point, each token with others after it (so that the digits run
// across the bytes that follow) or last in its value.
TEST(KeyLines, NumberRunsOfALineReadAsTheFullConversionReadsThem) {
    uint32_t seed = 11;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 9) % n;
    };
    for (int line = 0; line < 4000; ++line) {
        std::vector<std::string> tokens;
        std::string value;
        int count = 1 + int(next(6));
        for (int k = 0; k < count; ++k) {
            std::string t = next(3) == 0 ? "-" : "";
            int whole = int(next(21)), part = next(2) == 0 ? 0 : int(next(21));
            if (whole + part > 29) part = 29 - whole; // a token keeps its first 31 bytes
            for (int d = 0; d < whole; ++d)
                t += char('0' + next(10));
            if (part > 0) t += '.';
            for (int d = 0; d < part; ++d)
                t += char('0' + next(10));
            if (whole + part == 0) t += char('0' + next(10));
            tokens.push_back(t);
            // As the writer puts them: a blank between numbers, the minus alone before a negative one.
            value += (k == 0 || t[0] == '-' ? "" : " ") + t;
        }
        ImageReader r("v " + value + "\n");
        ReadKeyLine(r.reader);
        std::vector<float> got(tokens.size());
        KeyReaderReadNumbers(r.reader, got.data(), int32_t(got.size()));
        for (size_t k = 0; k < tokens.size(); ++k) {
            double expected = 0;
            std::from_chars(tokens[k].data(), tokens[k].data() + tokens[k].size(), expected);
            ASSERT_EQ(got[k], float(expected)) << "token " << k << " of \"" << value << "\"";
        }
    }
}

// Numbers read several at once from an image's line take the same values and leave the same token position as the
// same count read one by one: every value below, asked for from 1 to 8 numbers, from the first byte and after one
// number read singly, with the line placed so that its value lies at each distance from the end of the image (where
// fewer bytes than a reading of many bytes at once needs remain), and after a value of the 250 bytes kept, whose next
// byte is no LF.
TEST(KeyLines, NumbersReadTogetherReadAsSingleNumbers) {
    const std::vector<std::string> values = {
        "172 1352 40 12",
        "400 1290 540 1290",
        "-20 150-20 40",
        "-1-2 -3 4",
        "1  2 3",                          // two separators: an empty token between them
        "1 2 ",                            // a separator last
        " 5 6",                            // a separator first
        "7",                               // one token, fewer than asked
        "0 -0 00 007",                     // zeros and leading zeros, the sign kept on zero
        "12345678 87654321 1",             // the longest digit runs taken at once
        "1234567 7654321 1234567 76543 1", // a token at the end of one look
        "1 -1234567 7654321 12345678 -1",  //
        "123456789 2",                     // one digit more
        "999999999999999 1",               // the longest short decimal
        "16777217 -16777217",              // beyond a float's whole numbers: rounded as the full conversion rounds
        "1.5 2 3",                         // a fraction
        "10.25-3.5 .5 5.",                 // fraction forms
        "4e2 5",                           // an exponent
        "&00C00000 1",                     // the hexadecimal form
        "0x1F 2",                          //
        "12abc 3",                         // letters after digits
        "5:3 2",                           // a byte above '-' ends no token
        "1,2\t3\r4",                       // other separators below '-'
        "1+2",                             // '+' separates
        "-",                               // a sign alone
        "- 3",                             //
        "--4 5",                           //
        "1\x80 2",                         // a byte of 0x80 and more
        "1 2 3 4 5 6 7 8 9 10 11",         // more tokens than asked
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", // a value longer than one look
        std::string(31, '1'),                        // a token of 31 bytes
        std::string(33, '2') + " 3",                 // a token longer than 31 bytes
        "",
    };
    // Reads the line after skipLines others, from the token position `from` (0: as the line was read; -1: after
    // one number read singly), with both kinds of reading.
    auto check = [](const std::string& body, size_t skipLines, int32_t from, const std::string& what) {
        for (int32_t n = 1; n <= 8; ++n) {
            ExactImageReader together(body), single(body);
            for (size_t k = 0; k <= skipLines; ++k) {
                ReadKeyLine(together.reader);
                ReadKeyLine(single.reader);
            }
            if (from < 0) {
                KeyReaderNextNumber(together.reader);
                KeyReaderNextNumber(single.reader);
            } else if (from > 0) {
                together.reader.tokenPosition = single.reader.tokenPosition = uint32_t(from);
            }
            float got[8], want[8];
            KeyReaderReadNumbers(together.reader, got, n);
            for (int32_t k = 0; k < n; ++k)
                want[k] = KeyReaderNextNumber(single.reader);
            SCOPED_TRACE(testing::Message() << what << ", " << n << " numbers from " << from);
            ASSERT_EQ(std::memcmp(got, want, sizeof(float) * size_t(n)), 0)
                << testing::PrintToString(std::vector<float>(got, got + n)) << " not "
                << testing::PrintToString(std::vector<float>(want, want + n));
            ASSERT_EQ(together.reader.tokenPosition, single.reader.tokenPosition);
            if (n != 4) continue;
            // A rectangle read and mapped at once is mapped as its single numbers are, signed zeros included, under
            // transforms of signed zero shifts, fractions that round and a scale that overflows.
            AffineMatrix transforms[4];
            TransformSetScaleFlip(transforms[0], 0, 1380, 1.0f);
            TransformSetScaleFlip(transforms[1], 12.5f, -3.3f, 0.3f);
            TransformSetScaleFlip(transforms[2], -0.0f, -0.0f, 3e38f);
            TransformSetScaleFlip(transforms[3], 0.0f, 0.0f, -0.0f);
            for (const AffineMatrix& t : transforms) {
                ExactImageReader mapped(body);
                for (size_t k = 0; k <= skipLines; ++k)
                    ReadKeyLine(mapped.reader);
                if (from < 0)
                    KeyReaderNextNumber(mapped.reader);
                else if (from > 0)
                    mapped.reader.tokenPosition = uint32_t(from);
                mapped.reader.transform = t;
                float rect[4], alone[4];
                std::memcpy(alone, want, sizeof alone);
                KeyReaderReadRectMapped(mapped.reader, rect);
                TransformRect(t, alone);
                ASSERT_EQ(std::memcmp(rect, alone, sizeof rect), 0)
                    << "mapped " << testing::PrintToString(std::vector<float>(rect, rect + 4)) << " not "
                    << testing::PrintToString(std::vector<float>(alone, alone + 4));
                ASSERT_EQ(mapped.reader.tokenPosition, single.reader.tokenPosition);
            }
        }
    };
    for (const std::string& value : values) {
        std::string line = "v " + value + "\n";
        // The value in a long image, then with 0 to 48 bytes after its LF up to the image's end.
        for (int32_t from : {0, -1}) {
            check(line + std::string(64, 'x') + "\n", 0, from, testing::PrintToString(value));
            for (size_t tail = 0; tail <= 48; ++tail)
                check(line + std::string(tail, '9'), 0, from,
                      testing::PrintToString(value) + " and " + std::to_string(tail) + " bytes");
        }
    }
    // Digits right after the value's LF; a value that ends the image without a LF; a value cut to the 250 bytes kept
    // inside a number, whose next byte is a digit of it.
    check("v 12 34\n5678 9\n", 0, 0, "digits after the line end");
    check("k 1\nv 12 34", 1, 0, "no LF at the image's end");
    std::string ones;
    for (int k = 0; k < 123; ++k)
        ones += "1 ";
    check("v " + ones + "123456\n" + std::string(64, '\n'), 0, 246, "a value cut inside a number");
}

// Numbers from a file may lie far beyond any drawing: reading holds them to the float range, the writer puts any
// float into a text that the tokenizer reads back as the same float, and integers taken from them are held at the
// ends of their type.
TEST(KeyLines, NumbersBeyondTheirRangesAreHeldAndWrittenBackExactly) {
    constexpr float kMax = std::numeric_limits<float>::max();
    EXPECT_EQ(KeyNumberFromText("1e300"), kMax);
    EXPECT_EQ(KeyNumberFromText("-1e39"), -kMax);
    for (float value : {1e14f, 123456789e7f, 1e28f, -9.999999e27f, 3e38f, -kMax, 65504.25f}) {
        DataBuffer b;
        float p[2] = {value, value};
        DataWritePoint(&b, "zero", p);
        ImageReader r(Text(b));
        ASSERT_EQ(ReadKeyLine(r.reader), 1);
        EXPECT_EQ(KeyReaderNextNumber(r.reader), value) << Text(b);
        EXPECT_EQ(KeyReaderNextNumber(r.reader), value) << Text(b);
    }
    struct Case {
        double value;
        int64_t asInt16, asUInt32, asInt64;
    } cases[] = {
        {1e10, 32767, 4294967295, 10000000000},
        {-1e10, -32768, 0, -10000000000},
        {3.4e38, 32767, 4294967295, INT64_MAX},
        {-3.4e38, -32768, 0, INT64_MIN},
        {-2.7, -2, 0, -2},
        {65535.9, 32767, 65535, 65535},
        {std::nan(""), 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyNumberClamp<int16_t>(c.value), c.asInt16) << c.value;
        EXPECT_EQ(KeyNumberClamp<uint32_t>(c.value), c.asUInt32) << c.value;
        EXPECT_EQ(KeyNumberClamp<int64_t>(c.value), c.asInt64) << c.value;
    }
    ImageReader r("n 1e30\n");
    ReadKeyLine(r.reader);
    EXPECT_EQ(KeyReaderValueInt(r.reader), INT32_MAX);
}

// A text line is built as a short string: key, blank, text and LF together take at most 255 bytes, and a cut never
// ends inside a UTF-8 sequence.
TEST(KeyLines, TextLinesAreCutAtExactlyTheShortStringLimit) {
    const std::string e2 = "\xC3\xA9"; // two-byte é
    struct Case {
        const char* what;
        std::string text;
        std::string expectedText;
    } cases[] = {
        {"one byte short of the limit", std::string(251, 'a'), std::string(251, 'a')},
        {"exactly at the limit", std::string(252, 'a'), std::string(252, 'a')},
        {"one byte over", std::string(253, 'a'), std::string(252, 'a')},
        {"far over", std::string(1000, 'a'), std::string(252, 'a')},
        {"a sequence across the limit goes whole", std::string(251, 'a') + e2, std::string(251, 'a')},
        {"a sequence ending at the limit stays", std::string(250, 'a') + e2 + "z", std::string(250, 'a') + e2},
    };
    for (const Case& c : cases) {
        DataBuffer b;
        DataWriteText(&b, "t", c.text);
        EXPECT_EQ(Text(b), "t " + c.expectedText + "\n") << c.what;
        EXPECT_LE(Text(b).size(), 255u) << c.what;
    }
}

TEST(KeyLines, NumberListsKeepOneSeparatorAndReadBack) {
    struct Case {
        float x, y;
        const char* line;
    } cases[] = {{10.5f, -3, "zero 10.5-3\n"}, {-1, -2, "zero -1-2\n"}, {4, 5, "zero 4 5\n"}};
    for (const Case& c : cases) {
        DataBuffer b;
        float p[2] = {c.x, c.y};
        DataWritePoint(&b, "zero", p);
        ASSERT_EQ(Text(b), c.line);
        ImageReader r(Text(b));
        ASSERT_EQ(ReadKeyLine(r.reader), 1);
        EXPECT_EQ(KeyReaderNextNumber(r.reader), c.x);
        EXPECT_EQ(KeyReaderNextNumber(r.reader), c.y);
        EXPECT_EQ(KeyReaderNextNumber(r.reader), 0) << "beyond the last number";
    }
    DataBuffer b;
    float rect[4] = {-1, -2, 3, 4};
    DataWriteRect(&b, "frame", rect);
    EXPECT_EQ(Text(b), "frame -1-2 3 4\n");
}

TEST(KeyLines, TokenizerSplitsAtBlanksAndBeforeMinus) {
    struct Case {
        const char* value;
        float numbers[3];
    } cases[] = {{"1.5-2", {1.5f, -2, 0}},
                 {"-1.5 2", {-1.5f, 2, 0}},
                 {"1  2", {1, 0, 2}},
                 {"12\r", {12, 0, 0}},
                 // A token keeps its first 31 bytes; the rest of it is passed over, and the next token follows.
                 {"10000000000000000000000000000000 7", {1e30f, 7, 0}},
                 {"0.00000000000000000000000000000012345-2", {0, -2, 0}},
                 // A token is converted as a whole: its digits up to the first byte that is no digit.
                 {"5:3 2", {5, 2, 0}},
                 {"12.5/4-1", {12.5f, -1, 0}}};
    for (const Case& c : cases) {
        ImageReader r(std::string("v ") + c.value + "\n");
        ReadKeyLine(r.reader);
        for (float expected : c.numbers)
            EXPECT_EQ(KeyReaderNextNumber(r.reader), expected) << c.value;
    }
    ImageReader r("a 5\nb\n");
    ReadKeyLine(r.reader);
    ReadKeyLine(r.reader);
    EXPECT_EQ(KeyReaderNextNumber(r.reader), 0) << "a line without value reads 0 whatever came before";
}

TEST(KeyLines, ParserBoundsKeysValuesAndTheImage) {
    std::string longKey(40, 'K');
    // 300 value bytes: 250 kept, the 251st dropped, the rest read as the next line.
    std::string longValue = std::string(251, 'v') + "N " + std::string(47, 'w');
    ImageReader r(longKey + "\n" + "val " + longValue + "\nEND\r\nlkind 5_3\r\nlast 9");
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), std::string(31, 'K'));
    EXPECT_EQ(r.reader.value.length, 0);
    ASSERT_EQ(ReadKeyLine(r.reader), 1); // the 8 key bytes after the 32nd
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), std::string(8, 'K'));
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "val");
    EXPECT_EQ(r.reader.value.length, 250);
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "N");
    EXPECT_EQ(std::string(ShortStringView(r.reader.value)), std::string(47, 'w'));
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "END");
    EXPECT_EQ(r.reader.value.length, 0);
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(r.reader.key.length, 0) << "the LF after CR is an empty line";
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "lkind");
    EXPECT_EQ(std::string(ShortStringView(r.reader.value)), "5_3\r");
    EXPECT_EQ(KeyReaderNextNumber(r.reader), 5);
    EXPECT_EQ(ReadKeyLine(r.reader), 0) << "the last line without LF reports the end";
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "last");
    EXPECT_EQ(std::string(ShortStringView(r.reader.value)), "9");
    EXPECT_EQ(ReadKeyLine(r.reader), 0);
    EXPECT_EQ(r.reader.key.length, 0);

    ImageReader ends("END\n");
    EXPECT_EQ(ReadKeyLine(ends.reader), 1);
    EXPECT_EQ(ReadKeyLine(ends.reader), 0);
}

// Lines at and around the key and value limits, each alone in its image or followed by more: what is kept, where
// the next line starts and whether the line counts as ended.
TEST(KeyLines, LinesAtTheirLimitsKeepTheirBytesAndEndWhereTheyShould) {
    const std::string k31(31, 'K'), v250(250, 'v');
    struct Case {
        std::string image, key, value;
        uint32_t next;
        int32_t read; // what ReadKeyLine returns for the line
    };
    const Case cases[] = {
        {k31 + " v\n", k31, "v", 34, 1},
        {k31, k31, "", 31, 0},          // a key that reaches the end: not ended
        {k31 + "KK\n", k31, "", 32, 1}, // the 32nd key byte is dropped
        {std::string(30, 'K') + "\n", std::string(30, 'K'), "", 31, 1},
        {"k " + v250 + "\nx", "k", v250, 253, 1}, // a value of exactly 250 bytes takes its LF
        {"k " + v250, "k", v250, 252, 0},         // and at the end of the image is not ended
        {"k " + std::string(249, 'v') + "\n", "k", std::string(249, 'v'), 252, 1},
        {"k " + v250 + "w\n", "k", v250, 253, 1}, // the 251st byte is dropped, its LF starts a line
        {"k " + v250 + "wz", "k", v250, 253, 1},
        {"k\tvalue\n", "k", "", 2, 1}, // a control separator ends the line
        {"k ", "k", "", 2, 0},
        {"k", "k", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line of " << c.image.size() << " bytes: " << c.image.substr(0, 40));
        ShortString key, value;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.image.data());
        EXPECT_EQ(DataParseKeyLine(bytes, uint32_t(c.image.size()), 0, key, value), c.next);
        EXPECT_EQ(ShortStringToStd(key), c.key);
        EXPECT_EQ(ShortStringToStd(value), c.value);
        ImageReader r(c.image);
        EXPECT_EQ(ReadKeyLine(r.reader), c.read);
        EXPECT_EQ(std::string(ShortStringView(r.reader.key)), c.key);
        EXPECT_EQ(std::string(ShortStringView(r.reader.value)), c.value);
        EXPECT_EQ(r.reader.position, 256 + c.next);
    }
}

// A key ends at its first byte below '0' wherever that byte lies among the key's first bytes: the key's length on
// either side of a multiple of eight, bytes next to '0', bytes of 0x80 and above (UTF-8, and 0xB0 to 0xFF, which lie
// 0x80 or more above '0') inside the key, and a key running into the end of the image.
TEST(KeyLines, KeysEndAtTheFirstByteBelowZeroWhereverItLies) {
    struct Case {
        std::string image, key, value;
    };
    const std::string u = "\xC3\xA4"; // UTF-8 of a letter with diaeresis
    const Case cases[] = {
        {"Obj Line\n", "Obj", "Line"},
        {"abcdefg 1\n", "abcdefg", "1"},
        {"abcdefgh 2\n", "abcdefgh", "2"},
        {"abcdefghi 3\n", "abcdefghi", "3"},
        {std::string(15, 'k') + " 4\n", std::string(15, 'k'), "4"},
        {std::string(16, 'k') + " 5\n", std::string(16, 'k'), "5"},
        {std::string(17, 'k') + " 6\n", std::string(17, 'k'), "6"},
        {std::string(24, 'k') + " 7\n", std::string(24, 'k'), "7"},
        {std::string(29, 'k') + "/8\n", std::string(29, 'k'), "8"}, // '/' is the byte below '0'
        {"0123456789 9\n", "0123456789", "9"},                      // '0' and '9' are key bytes
        {"ab" + u + "cdef" + u + "gh x\n", "ab" + u + "cdef" + u + "gh", "x"},
        {"k\xB0\xFF\x80z\xBF key\n", "k\xB0\xFF\x80z\xBF", "key"},
        {"\xB0\xB0\xB0\xB0\xB0\xB0\xB0/\xB0 v\n", "\xB0\xB0\xB0\xB0\xB0\xB0\xB0", "\xB0 v"},
        {"tail", "tail", ""},
        {"eightkey", "eightkey", ""},
        {"ninebytes", "ninebytes", ""},
        {"\n", "", ""},
        {"key\tvalue\n", "key", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "image " << testing::PrintToString(c.image));
        ShortString key, value;
        DataParseKeyLine(reinterpret_cast<const uint8_t*>(c.image.data()), uint32_t(c.image.size()), 0, key, value);
        EXPECT_EQ(ShortStringToStd(key), c.key);
        EXPECT_EQ(ShortStringToStd(value), c.value);
        ImageReader r(c.image);
        ReadKeyLine(r.reader);
        EXPECT_EQ(std::string(ShortStringView(r.reader.key)), c.key);
        EXPECT_EQ(std::string(ShortStringView(r.reader.value)), c.value);
    }
}

TEST(KeyLines, DataBlocksAndPreviewBlocks) {
    DataBuffer b;
    DataWriteBlock(&b, "text", "abc", 3);
    DataWriteBlock(&b, "none", nullptr, 0);
    DataWritePreview(&b, nullptr, "pdf");
    EXPECT_EQ(Text(b), "text 3\nabc\nnone 0\n\nPREVIEW pdf\nEND\n");

    ImageReader r(Text(b) + "more 99\nxy");
    ReadKeyLine(r.reader);
    const uint8_t* data = KeyReaderGetData(r.reader, KeyReaderValueInt(r.reader));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 3), "abc");
    ReadKeyLine(r.reader);
    uint32_t before = r.reader.position;
    EXPECT_NE(KeyReaderGetData(r.reader, 0), nullptr);
    EXPECT_EQ(r.reader.position, before + 1) << "a block of 0 bytes moves past one byte";
    ReadKeyLine(r.reader);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "PREVIEW");
    ReadKeyLine(r.reader);
    ReadKeyLine(r.reader);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "more");
    EXPECT_EQ(KeyReaderGetData(r.reader, 99), nullptr) << "a count past the data gives none";
    EXPECT_TRUE(r.reader.damaged);
    EXPECT_EQ(ReadKeyLine(r.reader), 0);
    EXPECT_EQ(KeyReaderGetData(r.reader, -5), nullptr);
}

TEST(KeyLines, PointListsStopStoringAtTheBufferButReadToEnd) {
    std::string body;
    for (int k = 0; k < kReaderPointMax + 3; ++k)
        body += "pt " + std::to_string(k) + " 1\n";
    body += "end\nafter\n";
    ImageReader r(body);
    std::vector<float> points(2 * kReaderPointMax);
    int32_t n = 0;
    KeyReaderReadPoints(r.reader, points.data(), &n);
    EXPECT_EQ(n, kReaderPointMax);
    EXPECT_EQ(points[2 * (kReaderPointMax - 1)], kReaderPointMax - 1);
    ReadKeyLine(r.reader);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "after");
}

TEST(KeyLines, TransformsTurnTheYAxis) {
    AffineMatrix m;
    TransformSetScale(m, 1.0f);
    float rect[4] = {10, 20, 30, 40};
    TransformRect(m, rect);
    EXPECT_EQ(rect[0], 10);
    EXPECT_EQ(rect[1], -60);
    EXPECT_EQ(rect[2], 30);
    EXPECT_EQ(rect[3], 40);
    TransformSetScaleFlip(m, 0, 2000, 1.0f);
    float page[4] = {0, 100, 10, 40};
    TransformRect(m, page);
    EXPECT_EQ(page[1], 1860);

    // A run of points turns each point exactly as TransformPoint turns it alone, whatever the count: signed zeros,
    // fractions that round, the float range's ends and values below its normal range, under several transforms.
    const float kMax = std::numeric_limits<float>::max(), kTiny = std::numeric_limits<float>::denorm_min();
    const float values[] = {0.0f, -0.0f, 1.5f, -37.25f, 0.1f, 1e-30f, kTiny, -kTiny, kMax, -kMax, 16777217.0f, 1380};
    AffineMatrix transforms[3];
    TransformSetScaleFlip(transforms[0], 0, 1380, 1.0f);
    TransformSetScaleFlip(transforms[1], 12.5f, -3.3f, 0.3f);
    TransformSetScaleFlip(transforms[2], -0.0f, 0.0f, 3e38f);
    for (const AffineMatrix& t : transforms) {
        for (int32_t n = 0; n <= 7; ++n) {
            std::vector<float> run(size_t(2 * n) + 2), alone;
            for (size_t k = 0; k < run.size(); ++k)
                run[k] = values[(k * 5 + size_t(n)) % std::size(values)];
            alone = run;
            TransformPoints(t, run.data(), n);
            for (int32_t k = 0; k < n; ++k)
                TransformPoint(t, alone.data() + 2 * k);
            // The floats after the n points stay as they were.
            EXPECT_EQ(std::memcmp(run.data(), alone.data(), run.size() * sizeof(float)), 0) << n << " points";
        }
    }
}

TEST(KeyLines, FlushOfAnEmptySectionCountsAsFailure) {
    KeyWriter w;
    KeyWriterInit(w, -1, 2, 0);
    KeyWriterOpenBuffer(w);
    EXPECT_LE(KeyWriterFlush(w), 0);
    EXPECT_EQ(w.status, -1);
    EXPECT_EQ(w.buffer, nullptr);
}

TEST(FileHeader, BytesOfAPageFileFromTheFullestEdition) {
    EditionSet(Edition::Zarvo);
    uint8_t h[kFileHeaderSize];
    FileBuildHeader(h, kFileTypePage, kFileVersionText);
    const uint8_t start[16] = {0, 0, 1, 0, 'x', 'D', 'o', 'c', 'v', '1', '0', '0', 'Q', 'R', 'B', 'Z'};
    EXPECT_EQ(std::memcmp(h, start, 16), 0);
    EXPECT_EQ(h[16], '\n');
    EXPECT_EQ(h[255], '\n');
    // The text: seven lines, lines 2 and 3 empty.
    std::string text(reinterpret_cast<const char*>(h + 17), 238);
    text = text.substr(0, text.find('\0'));
    size_t first = text.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.substr(first, 3), "\n\n\n");
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 7);
}

TEST(FileHeader, ReadersOfVersionAndKind) {
    TempFolder tmp;
    std::string page = (tmp.FsPath() / "p.vrd").string();
    int32_t fd = URLCreateFile(page);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileWriteHeader(fd, kFileTypePage, kFileVersionText), 256);
    ASSERT_EQ(FileClose(fd), 0);
    EXPECT_EQ(FileReadVersion(page), kFileVersionText);
    EXPECT_EQ(FileReadKind(page), kFileTypePage);

    struct Case {
        std::string bytes;
        uint32_t kind;
    } cases[] = {
        {"", 0},
        {std::string("\0\0\0\0xD", 6), FourCC('x', 'D', 0, 0)},
        {std::string("abcd\0\0\x03\xE7", 8), 0x64636261}, // 999: bytes 0-3 little-endian
        {std::string("abcd\0\0\x03\xE8", 8), 1000},
    };
    for (const Case& c : cases) {
        std::string path = (tmp.FsPath() / "k").string();
        std::filesystem::remove(path);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        EXPECT_EQ(FileReadKind(path), c.kind);
    }
    EXPECT_EQ(FileReadVersion((tmp.FsPath() / "missing").string()), 0u);

    std::string shortFile = (tmp.FsPath() / "short").string();
    std::string bytes(100, 'z');
    std::memcpy(bytes.data() + 8, "v001", 4);
    FILE* f = std::fopen(shortFile.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    fd = URLOpenFile(shortFile, kFileReadOnly);
    uint8_t h[kFileHeaderSize];
    EXPECT_EQ(FileReadHeader(fd, h), kFileVersionOld1);
    FileClose(fd);
    for (int k = 100; k < 256; ++k)
        ASSERT_EQ(h[k], 0) << k;
}

namespace {

struct FileLine {
    int64_t got;
    std::string key, value;
    int64_t position; // the descriptor's position once the line is read
    bool operator==(const FileLine&) const = default;
};

std::string WriteBytes(const TempFolder& tmp, const std::string& name, const std::string& bytes) {
    std::string path = tmp / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Every line of the file through the single-line reader, up to and including the read that ends it.
std::vector<FileLine> SingleLines(const std::string& path) {
    std::vector<FileLine> lines;
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    EXPECT_GE(fd, 0);
    ShortString key, value;
    for (;;) {
        int64_t got = FileReadKeyLine(fd, key, value);
        lines.push_back({got, std::string(ShortStringView(key)), std::string(ShortStringView(value)),
                         FileIOSeek(fd, 0, kFileSeekCurrent)});
        if (got <= 0) break;
    }
    FileIOClose(fd);
    return lines;
}

// The same through the buffered reader; after every `syncEvery`th line the descriptor is put back and asked for
// its position (which then goes on from there), otherwise the position is taken from the line before's sync.
std::vector<FileLine> BufferedLines(const std::string& path, int syncEvery) {
    std::vector<FileLine> lines;
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    EXPECT_GE(fd, 0);
    KeyLineFile file;
    KeyLineFileInit(file, fd);
    ShortString key, value;
    for (int n = 1;; ++n) {
        int64_t got = KeyLineFileRead(file, key, value);
        int64_t position = n % syncEvery == 0 || got <= 0 ? KeyLineFileSync(file) : -1;
        lines.push_back({got, std::string(ShortStringView(key)), std::string(ShortStringView(value)), position});
        if (got <= 0) break;
    }
    FileIOClose(fd);
    return lines;
}

} // namespace

TEST(KeyLines, DescriptorLinesCutKeysValuesAndLongLines) {
    TempFolder tmp;
    std::string key40(40, 'k'), value300(300, 'v'), line600 = "a " + std::string(598, 'x');
    std::string path = WriteBytes(tmp, "lines",
                                  "name value 1\n" + key40 + " v\n" + "k\x01 dropped\n" + "k " + value300 + "\n" +
                                      line600 + "\nlast no end");
    struct Expected {
        std::string key, value;
    } expected[] = {
        {"name", "value 1"},
        {std::string(31, 'k'), "v"},
        {"k", ""}, // a control separator ends the line before its value
        {"", "dropped"},
        {"k", std::string(250, 'v')}, // the 256 bytes looked at hold no LF: the rest of the line comes next
        {std::string(31, 'v'), ""},
        {"a", std::string(250, 'x')},
        {std::string(31, 'x'), ""},
        {std::string(31, 'x'), ""},
        {"last", "no end"},
    };
    std::vector<FileLine> single = SingleLines(path);
    ASSERT_EQ(single.size(), std::size(expected) + 1);
    for (size_t n = 0; n < std::size(expected); ++n) {
        EXPECT_EQ(single[n].key, expected[n].key) << n;
        EXPECT_EQ(single[n].value, expected[n].value) << n;
    }
    EXPECT_EQ(single.back().got, 0);
    EXPECT_EQ(BufferedLines(path, 1), single);
    // A reader without an image in memory takes the same keys and values from the descriptor.
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    ASSERT_GE(fd, 0);
    KeyReader reader;
    KeyReaderInit(reader, fd, nullptr, 0);
    for (size_t n = 0; n < std::size(expected); ++n) {
        EXPECT_EQ(ReadKeyLine(reader), 1) << n;
        EXPECT_EQ(std::string(ShortStringView(reader.key)), expected[n].key) << n;
        EXPECT_EQ(std::string(ShortStringView(reader.value)), expected[n].value) << n;
    }
    EXPECT_EQ(ReadKeyLine(reader), 0) << "after the last line";
    FileIOClose(fd);
}

TEST(KeyLines, BufferedDescriptorLinesMatchTheSingleLineReader) {
    TempFolder tmp;
    // Lines of every length up to past the 256 bytes looked at, running over many buffer fills; then bytes of every
    // value with LFs now and then, which cross the buffer's edges at other places.
    std::string lengths;
    for (int length = 0; length < 300; ++length)
        lengths += "key" + std::to_string(length) + " " + std::string(size_t(length), 'a' + char(length % 26)) + "\n";
    std::string noise;
    uint32_t seed = 12345;
    for (int n = 0; n < 20000; ++n) {
        seed = seed * 1103515245u + 12345u;
        uint8_t byte = uint8_t(seed >> 16);
        noise += byte % 29 == 0 ? '\n' : char(byte);
    }
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one LF", "\n"},
        {"lines of every length", lengths},
        {"bytes", noise},
        {"one line of 9000 bytes", "k " + std::string(9000, 'z')},
    };
    for (const Case& c : cases) {
        std::string path = WriteBytes(tmp, "f", c.bytes);
        std::vector<FileLine> single = SingleLines(path);
        EXPECT_GT(single.size(), 0u);
        // Only the lines after a sync carry a position; the others must match the single reader's in all else.
        for (int syncEvery : {1, 7, 1000000}) {
            std::vector<FileLine> buffered = BufferedLines(path, syncEvery);
            ASSERT_EQ(buffered.size(), single.size()) << c.what << " " << syncEvery;
            for (size_t n = 0; n < single.size(); ++n) {
                FileLine expected = single[n];
                if (buffered[n].position == -1) expected.position = -1;
                ASSERT_EQ(buffered[n], expected) << c.what << " line " << n << " sync every " << syncEvery;
            }
        }
    }
}

// The line reader splits most lines from one look at the 32 bytes where they start, and hands every other line to the
// general reader. Each line of the table stands in an image with plenty of bytes after it, then at the image's very
// end, and the whole table is read in one image too: every line must read as the general reader reads it (key, value,
// result, where the next line starts and where the run of bytes without a line end started), including the lines
// at the edges of the 32 bytes, with control separators and with long keys.
TEST(KeyLines, ShortLinesSplitAtOnceReadAsTheGeneralReaderReadsThem) {
    const std::string u = "\xC3\xA4"; // UTF-8 of a letter with diaeresis
    const std::string lines[] = {
        "End\n",
        "Obj Line\n",
        "rect 116 972 40 12\n",
        "line -20 150-20 40\n",
        "\n",
        " value without key\n",
        std::string(29, 'K') + " v\n",       // the LF is the 32nd byte
        std::string(30, 'K') + " v\n",       // the LF lies past the 32 bytes
        std::string(31, 'K') + " v\n",       // the longest key
        std::string(32, 'K') + " v\n",       // the 32nd key byte is dropped
        std::string(40, 'K') + "\n",         // all 32 bytes are key bytes
        "k " + std::string(29, 'v') + "\n",  // a value ending at the 32nd byte
        "k " + std::string(30, 'v') + "\n",  // one byte more
        "k " + std::string(260, 'v') + "\n", // beyond the 250 bytes kept
        "k\tvalue\n",                        // a control separator ends the line
        "END\r\n",                           // CR ends the line, its LF is an empty line
        "lkind 5_3\r\n",                     // a CR inside the value stays in it
        "text a\x01"
        "b\n",                       // so does any other control byte
        "ab" + u + "cd " + u + "\n", // UTF-8 bytes belong to the key
        "k\xB0\xFF/v\n",
        "0123456789 9\n",
    };
    struct Step {
        int32_t read;
        std::string key, value;
        uint32_t position, runStart;
        bool damaged;
        bool operator==(const Step&) const = default;
    };
    auto readAll = [](const std::string& body, bool general) {
        ImageReader r(body);
        std::vector<Step> steps;
        for (int n = 0; n < 1000; ++n) {
            int32_t read = general ? ReadKeyLineGeneral(r.reader) : ReadKeyLine(r.reader);
            steps.push_back({read, std::string(ShortStringView(r.reader.key)),
                             std::string(ShortStringView(r.reader.value)), r.reader.position, r.reader.runStart,
                             r.reader.damaged});
            if (read == 0) break;
        }
        return steps;
    };
    auto same = [&](const std::string& body) {
        std::vector<Step> quick = readAll(body, false), general = readAll(body, true);
        ASSERT_EQ(quick.size(), general.size());
        for (size_t k = 0; k < quick.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "line " << k << " key " << testing::PrintToString(general[k].key));
            EXPECT_EQ(quick[k].read, general[k].read);
            EXPECT_EQ(quick[k].key, general[k].key);
            EXPECT_EQ(quick[k].value, general[k].value);
            EXPECT_EQ(quick[k].position, general[k].position);
            EXPECT_EQ(quick[k].runStart, general[k].runStart);
            EXPECT_EQ(quick[k].damaged, general[k].damaged);
        }
    };
    const std::string after = std::string(40, 'z') + " 1\nEnd\n";
    std::string all;
    for (const std::string& line : lines) {
        SCOPED_TRACE(testing::Message() << "line " << testing::PrintToString(line));
        same(line + after);
        same(after + line);
        all += line;
    }
    same(all + after);

    // Lines split at once, with what they must give whoever reads them.
    ImageReader r("rect 116 972 40 12\nEnd\n" + std::string(29, 'K') + " v\n\n" + after);
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "rect");
    EXPECT_EQ(std::string(ShortStringView(r.reader.value)), "116 972 40 12");
    float rect[4];
    KeyReaderReadNumbers(r.reader, rect, 4);
    EXPECT_EQ(rect[3], 12);
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), "End");
    EXPECT_EQ(r.reader.value.length, 0);
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(std::string(ShortStringView(r.reader.key)), std::string(29, 'K'));
    EXPECT_EQ(std::string(ShortStringView(r.reader.value)), "v");
    ASSERT_EQ(ReadKeyLine(r.reader), 1);
    EXPECT_EQ(r.reader.key.length, 0);
    EXPECT_EQ(r.reader.position, 256 + 19 + 4 + 32 + 1);
}
