// The content scanner: operands, names, strings, arrays and keywords as the content reader sees them, and every
// scan bounded by the end of its data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/char_table.h"
#include "exchange/pdf_tokenizer.h"

namespace {

// Feeds short literal content to the scanner and compares what it leaves in its token record.
// ScanOnce makes a single PDFNextToken call from offset 0 and copies operands, keyword, name and
// text into a Scan, which therefore outlives the local PdfTokens. Tests that need repeated calls
// or a buffer of exact size work on PdfTokens directly. The last test covers PDFInlineImageEnd,
// which takes a start offset and returns a position without any token record.
struct Scan {
    std::vector<float> operands;
    std::string word, name;
    std::u16string text;
    size_t end = 0;
};

Scan ScanOnce(const std::string& content, bool twoByte = false) {
    PdfTokens t;
    t.encoding = CharTableSetMacRoman(1);
    t.PDFTwoByteCodes = twoByte;
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    Scan s;
    s.end = PDFNextToken(t, bytes, 0, content.size());
    s.operands.assign(t.operands, t.operands + t.count);
    s.word = std::string(t.Word());
    s.name = std::string(t.Name());
    s.text.assign(t.text, t.text + t.textCount);
    return s;
}

struct ScanCase {
    const char* what;
    std::string content;
    std::vector<float> operands;
    std::string word, name;
    std::u16string text;
};

TEST(PdfTokenizer, ScansOperandsUpToTheKeyword) {
    // Some expected values by calculation: octal 501 is 0x141, whose low byte 0x41 is A. A missing
    // second hex digit counts as 0, so 4 becomes 0x40, the @ sign, in strings and names alike.
    // Between the strings of a TJ array 120 and 200 add nothing, -250 and 400 add a space, and 500
    // adds a tab and stays behind as an operand.
    const ScanCase cases[] = {
        {"six numbers and cm", "1 0 0 1 10.5 -20 cm", {1, 0, 0, 1, 10.5f, -20}, "cm", "", u""},
        {"q alone", "q\n", {}, "q", "", u""},
        {"the tenth number is dropped", "1 2 3 4 5 6 7 8 9 10 Xx", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "Xx", "", u""},
        {"name, number, Tf", "/F1 12 Tf", {12}, "Tf", "F1", u""},
        {"number-sign escape in a name", "/A#20B gs", {}, "gs", "A B", u""},
        {"one hex digit after the sign", "/A#4 gs", {}, "gs", "A@", u""},
        {"a name keeps a string that follows", "/N(ab) Do", {}, "Do", "N(ab)", u""},
        {"escaped parenthesis", "(a\\)b) Tj", {}, "Tj", "", u"a)b"},
        {"unknown escape disappears", "(a\\qb) Tj", {}, "Tj", "", u"ab"},
        {"octal escape through the table", "(\\101\\0) Tj", {}, "Tj", "", u"A"},
        {"octal escape above 0377 keeps its low byte", "(\\501) Tj", {}, "Tj", "", u"A"},
        {"Mac Roman byte", "(\x8a) Tj", {}, "Tj", "", u"\u00e4"},
        {"odd hex string", "<414> Tj", {}, "Tj", "", u"A@"},
        {"white space inside hex", "<4 1\n42> Tj", {}, "Tj", "", u"AB"},
        {"dash array and phase", "[3 2] 0 d", {3, 2, 0}, "d", "", u""},
        {"TJ displacements", "[(A)120(B)-250(C)500(D)] TJ", {500}, "TJ", "", u"AB C\tD"},
        {"kerning bounds are strict", "[(A)400(B)200(C)] TJ", {}, "TJ", "", u"A BC"},
        {"dictionary skipped", "/P <</MCID 0>> BDC", {}, "BDC", "P", u""},
        {"comment skipped", "% 1 2 3 m\n4 w", {4}, "w", "", u""},
        {"keyword cut at 15", "abcdefghijklmnopqrst", {}, "abcdefghijklmno", "", u""},
        {"keyword runs into a closing bracket", "Q]x", {}, "Q]x", "", u""},
        {"plus sign is a keyword", "+5 w", {}, "+5", "", u""},
        {"irregular numbers", "1.2.3 --4 -.5 w", {1.2f, -4, -0.5f}, "w", "", u""},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scan s = ScanOnce(c.content);
        // Floats are compared exactly, so 1.2.3 has to scan to the same float as the literal 1.2f,
        // not to a neighbour.
        EXPECT_EQ(s.operands, c.operands);
        EXPECT_EQ(s.word, c.word);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.text, c.text);
    }
}

TEST(PdfTokenizer, TwoByteCodesPairTheBytesWithoutTheTable) {
    EXPECT_EQ(ScanOnce("<00410042> Tj", true).text, u"AB");
    // Bytes 01 02 pair high byte first into 0x0102; the odd byte left over becomes 0x0003, not
    // 0x0300.
    EXPECT_EQ(ScanOnce("(\x01\x02\x03) Tj", true).text, std::u16string({0x0102, 0x03}));
}

TEST(PdfTokenizer, KeywordStopsBeforeTheNextTokenAndTheScanContinuesThere) {
    std::string content = "BT/F1 12 Tf(Hi)Tj ET";
    PdfTokens t;
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    std::vector<std::string> words;
    // The loop has no step of its own: it ends because a call returns a position beyond the one it
    // was given. One PdfTokens serves all calls.
    for (size_t pos = 0; pos < content.size();) {
        pos = PDFNextToken(t, bytes, pos, content.size());
        if (t.wordLength) words.push_back(std::string(t.Word()));
    }
    EXPECT_EQ(words, (std::vector<std::string>{"BT", "Tf", "Tj", "ET"}));
    // ET is scanned after Tj, so this also shows that a keyword without a string leaves the
    // earlier text in place.
    EXPECT_EQ(std::u16string(t.text, t.text + t.textCount), u"Hi");
}

TEST(PdfTokenizer, UnclosedTokensStopAtTheEndOfTheData) {
    // Each input ends inside a token; the scan must end at the data's end without a keyword and without reading
    // beyond it (the sanitizer build checks the last part).
    const std::string cases[] = {"(abc",      "(abc\\",  "<4142", "[1 2 (x", "<< /A 1", "{ 1 2",
                                 "% comment", "/Name#4", "[<41",  "-",       "[[[[["};
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        // A std::string keeps a terminating zero behind its characters, where a read one byte too
        // far would go unnoticed. The copy in a vector has no such byte.
        std::vector<uint8_t> exact(c.begin(), c.end());
        PdfTokens t;
        size_t end = PDFNextToken(t, exact.data(), 0, exact.size());
        EXPECT_EQ(end, exact.size());
        EXPECT_EQ(t.wordLength, 0);
    }
}

TEST(PdfTokenizer, TextRunAndOperandsNeverOverflow) {
    std::string longString = "(" + std::string(1000, 'x') + ") ";
    std::string manyNumbers;
    for (int k = 0; k < 100; ++k)
        manyNumbers += "[" + std::to_string(k) + "] ";
    std::string longName = "/" + std::string(500, 'n') + " ";
    // All of this precedes one keyword, so a single scan has to fill the three buffers. Finding Tj
    // intact afterwards shows that the excess is dropped while scanning goes on.
    Scan s = ScanOnce(manyNumbers + longString + longString + longName + "Tj");
    EXPECT_EQ(s.text.size(), size_t(kPdfTextRunCapacity));
    EXPECT_EQ(s.operands.size(), size_t(kPdfOperandCapacity));
    EXPECT_EQ(s.name.size(), size_t(kPdfNameCapacity));
    EXPECT_EQ(s.word, "Tj");
}

TEST(PdfTokenizer, InlineImageEndIsTheWordEIOnItsOwn) {
    // The first literal is split after \xff because a hex escape takes in all hex digits that
    // follow, and the E of EIX is one.
    struct Case {
        std::string data;
        size_t expected; // position of the byte behind EI
    } cases[] = {
        {"BI /W 1 ID \x01\x02\xff"
         "EIX EI Q",
         20},                         // a longer word holding EI is not the end
        {"BI ID abcEI def EI\n", 18}, // nor is "abcEI"
        {"BI ID no end here", 17},    // none: the data's end
        {"BI ID EI", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.data.data());
        // In the first case EIX fills bytes 14 to 16 and the real EI bytes 18 and 19, which gives
        // 20. In the last, EI ends the data, so no white space is needed behind it.
        EXPECT_EQ(PDFInlineImageEnd(bytes, 1, c.data.size()), c.expected);
    }
}

} // namespace
