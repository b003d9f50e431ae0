// Text layout: font resolution and metrics, attributed strings, line breaking, truncation, justification, flush.
#include "platform/text.h"
#include "platform/text_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises the text layout calls with real fonts and checks what comes back. Most tests take one
// path: a string gets a font, a line is laid out from it, and the line's width or text is
// compared. Widths depend on the fonts installed, so many checks compare one measurement with
// another, within a tolerance, instead of using fixed numbers. Offsets and lengths passed to the
// string and typesetter calls are UTF-8 bytes. Owning pointers release each object at the end of
// its scope or expression, which the cache tests at the end depend on.
struct FontDeleter {
    // unique_ptr skips its deleter when it holds null, so a create call that fails leads to no
    // release call. The tests can therefore wrap a result first and check it afterwards.
    void operator()(TextFont* f) const { TextFontRelease(f); }
};
struct StringDeleter {
    void operator()(TextAttrString* s) const { TextAttrStringRelease(s); }
};
struct LineDeleter {
    void operator()(TextLine* l) const { TextLineRelease(l); }
};
struct TypesetterDeleter {
    void operator()(TextTypesetter* t) const { TextTypesetterRelease(t); }
};
using FontPtr = std::unique_ptr<TextFont, FontDeleter>;
using StringPtr = std::unique_ptr<TextAttrString, StringDeleter>;
using LinePtr = std::unique_ptr<TextLine, LineDeleter>;
using TypesetterPtr = std::unique_ptr<TextTypesetter, TypesetterDeleter>;

// The ellipsis U+2026 takes three bytes in UTF-8, which is where the 3 in the truncation test's
// substr calls comes from.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Sets one font over the whole text. The local font handle is released on return, so the string
// has to keep what it needs of the font by itself.
StringPtr Styled(const std::string& text, const char* font, double size) {
    StringPtr s(TextAttrStringCreate(text));
    FontPtr f(TextFontCreate(font, size));
    TextAttrStringSetFont(s.get(), 0, text.size(), f.get());
    return s;
}

// The styled string is a temporary that is released once the line exists, so each test using this
// also relies on a line outliving the string it was made from.
LinePtr LineOf(const std::string& text, const char* font = "Helvetica", double size = 12) {
    return LinePtr(TextLineCreate(Styled(text, font, size).get()));
}

// The three null arguments skip ascent, descent and leading. The width returned includes trailing
// spaces.
double Width(const TextLine* line) {
    return TextLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
}

// Takes off the trailing spaces, because fitting, truncation, flush and justification are all
// judged by the ink-bearing part: "Pump" and "Pump   " count as equally wide here.
double VisibleWidth(const TextLine* line) {
    return Width(line) - TextLineGetTrailingWhitespaceWidth(line);
}

double WidthOf(const std::string& text, const char* font, double size = 12) {
    return Width(LineOf(text, font, size).get());
}

// Breaks a whole text into lines of a width, as a caller of the typesetter walks it.
std::vector<std::string> BreakLines(const TextAttrString* string, double width) {
    TypesetterPtr ts(TextTypesetterCreate(string));
    std::vector<std::string> lines;
    size_t length = TextAttrStringGetLength(string);
    // The suggested count is in bytes and is added to start, so the lines follow each other
    // without gaps. For "ab\xC3\xA9" at width 0 the starts are 0, 1 and 2 and the counts 1, 1 and
    // 2.
    for (size_t start = 0; start < length;) {
        size_t n = TextTypesetterSuggestLineBreak(ts.get(), start, width);
        // A count of 0 would leave start where it is and loop forever. Stopping here makes the
        // caller's comparison of the lines fail instead.
        if (n == 0) break;
        LinePtr line(TextTypesetterCreateLine(ts.get(), start, n));
        lines.push_back(TextLineCopyText(line.get()));
        start += n;
    }
    return lines;
}

bool StartsWith(const std::string& s, const std::string& head) {
    // compare shortens the range to what s holds, so an s shorter than head compares unequal and
    // needs no size check.
    return s.compare(0, head.size(), head) == 0;
}
bool EndsWith(const std::string& s, const std::string& tail) {
    // The size check must come first: with a tail longer than s the unsigned subtraction wraps
    // round and compare throws out_of_range.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(TextFont, NamesResolveToFamiliesAndFaces) {
    struct Case {
        const char* name;
        const char* family;
    } cases[] = {
        {"Helvetica", "Helvetica"},
        {"Helvetica-Bold", "Helvetica"},
        {"Helvetica-BoldOblique", "Helvetica"},
        {"Times-Roman", "Times"},
        {"Courier", "Courier"},
        {"ArialMT", "Arial"},
        {"Arial-BoldItalicMT", "Arial"},
        {"ArialNarrow-Bold", "Arial Narrow"},
        {"HelveticaNeue", "Helvetica Neue"},
        {"LucidaGrande", "Lucida Grande"},
        {"Lucida Grande", "Lucida Grande"},
        {"ZapfDingbats", "Zapf Dingbats"},
        {"Symbol", "Symbol"},
        {"Geneva", "Geneva"},
        {"Monaco", "Monaco"},
    };
    for (const Case& c : cases) {
        FontPtr font(TextFontCreate(c.name, 14));
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(TextFontGetFamilyName(font.get()), c.family) << c.name;
        // The font reports the name it was asked for, not the resolved one: "ArialMT" has the
        // family Arial but is still called "ArialMT".
        EXPECT_EQ(TextFontGetName(font.get()), c.name);
        EXPECT_EQ(TextFontGetSize(font.get()), 14);
        EXPECT_GT(TextFontGetCapHeight(font.get()), 14 * 0.5) << c.name;
    }
    // NaN is in the list because every ordered comparison with it is false, so a plain "size <= 0"
    // test would let it through.
    for (double size : {0.0, -3.0, std::nan("")})
        EXPECT_FALSE(TextFontCreate("Helvetica", size)) << size;
    EXPECT_FALSE(TextFontCreate("", 12));
}

TEST(TextFont, SubstitutesKeepTheDesignAndMetrics) {
    const std::string sample = "Motor protection relay 24 V";
    double helvetica = WidthOf(sample, "Helvetica");
    // Metric-compatible stand-ins: Helvetica and Arial set the same text to (almost) the same width.
    EXPECT_NEAR(WidthOf(sample, "ArialMT"), helvetica, helvetica * 0.01);
    // The margins of 3 and 10 percent lie well outside the 1 percent allowed for Arial, so a
    // fallback to the regular Helvetica design fails these checks.
    EXPECT_GT(WidthOf(sample, "Helvetica-Bold"), helvetica * 1.03) << "bold face not chosen";
    EXPECT_LT(WidthOf(sample, "Times-Roman"), helvetica * 0.97) << "serif design not chosen";
    EXPECT_LT(WidthOf(sample, "ArialNarrow"), helvetica * 0.9) << "narrow design not chosen";
    // Courier is monospaced: narrow and wide letters take the same room.
    EXPECT_NEAR(WidthOf("iiiiiiii", "Courier"), WidthOf("MMMMMMMM", "Courier"), 0.01);
    EXPECT_NEAR(WidthOf(sample, "Helvetica", 24), 2 * helvetica, helvetica * 0.01) << "size not honoured";
    // Text without a font is Helvetica 12.
    LinePtr plain(TextLineCreate(StringPtr(TextAttrStringCreate(sample)).get()));
    EXPECT_NEAR(Width(plain.get()), helvetica, 0.01);
}

TEST(TextFont, UserInterfaceFontsAndInstalledFamilies) {
    struct Case {
        TextUIFontType type;
        double size;
    } cases[] = {{TextUIFontType::System, 13}, {TextUIFontType::SmallSystem, 11}, {TextUIFontType::Label, 10}};
    for (const Case& c : cases) {
        // Size 0 asks for the type's own default size, which the table lists. The System font
        // created with 20 further down shows that a given size wins.
        FontPtr font(TextFontCreateUI(c.type, 0));
        ASSERT_TRUE(font);
        EXPECT_EQ(TextFontGetSize(font.get()), c.size);
    }
    FontPtr sized(TextFontCreateUI(TextUIFontType::System, 20));
    EXPECT_EQ(TextFontGetSize(sized.get()), 20);

    std::vector<std::string> families = TextCopyFontFamilies();
    // These two families must be installed on the machine that runs the test.
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Sans"), families.end());
    // adjacent_find compares neighbours, so this check sees a repeated name when both entries
    // stand side by side, as they do in a sorted list.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end()) << "a family listed twice";
}

TEST(TextAttrString, AttributesChangeTheLineAsExpected) {
    const std::string text = "Terminal strip X1";
    double plain = WidthOf(text, "Helvetica");
    // The text is plain ASCII, so its 17 bytes are also 17 characters and can be multiplied by the
    // kerning.
    size_t chars = text.size();

    StringPtr kerned = Styled(text, "Helvetica", 12);
    TextAttrStringSetKerning(kerned.get(), 0, text.size(), 1.0);
    double wider = Width(LinePtr(TextLineCreate(kerned.get())).get());
    // 17 characters at one point each should add about 17. The tolerance of 1.5 also accepts 16,
    // where nothing is added after the last character.
    EXPECT_NEAR(wider - plain, double(chars), 1.5) << "one point more after each character";

    StringPtr condensed = Styled(text, "Helvetica", 12);
    TextAttrStringSetKerning(condensed.get(), 0, text.size(), -0.5);
    // Half a point less on 17 characters takes off about 8.5; the check asks for more than 5.1.
    EXPECT_LT(Width(LinePtr(TextLineCreate(condensed.get())).get()), plain - chars * 0.3);

    StringPtr decorated = Styled(text, "Helvetica", 12);
    TextAttrStringSetUnderline(decorated.get(), 0, 8, true);
    // The range 3 to 103 runs past the 17 bytes of text and overlaps the underlined "Terminal".
    // Neither attribute may move a glyph, so the width has to stay the same.
    TextAttrStringSetColor(decorated.get(), 3, 100, TextColor{1, 0, 0, 0.5});
    EXPECT_NEAR(Width(LinePtr(TextLineCreate(decorated.get())).get()), plain, 0.01);

    // A larger font over part of the text: the line is as high as its tallest run.
    StringPtr mixed = Styled(text, "Helvetica", 12);
    FontPtr big(TextFontCreate("Helvetica", 24));
    // Bytes 9 to 13 are the word "strip", so the big run has small text on both sides.
    TextAttrStringSetFont(mixed.get(), 9, 5, big.get());
    // Leading starts at -1 so that the check for at least 0 fails if the call leaves it unwritten;
    // descent starts at 0 and must become positive for the same reason.
    double ascent = 0, descent = 0, leading = -1;
    TextLineGetTypographicBounds(LinePtr(TextLineCreate(mixed.get())).get(), &ascent, &descent, &leading);
    EXPECT_GE(ascent, TextFontGetCapHeight(big.get())) << "the big font sets the line's height";
    EXPECT_GT(descent, 0);
    EXPECT_GE(leading, 0);

    // \xC3 opens a two-byte character, but a space follows instead of a continuation byte.
    // Creation has to return null.
    EXPECT_FALSE(TextAttrStringCreate("bad \xC3 byte")) << "invalid UTF-8";
    // Ranges that end inside a character or past the end are safe.
    StringPtr accents(TextAttrStringCreate("\xC3\xA9t\xC3\xA9"));
    // The text is five bytes, two for each accented letter. This range covers just the second byte
    // of the first letter, and the next one starts at the last letter and runs far past the end.
    TextAttrStringSetFont(accents.get(), 1, 1, big.get());
    TextAttrStringSetUnderline(accents.get(), 3, 1000, true);
    EXPECT_GT(Width(LinePtr(TextLineCreate(accents.get())).get()), 0);
}

// Measuring lays every string out into one layout kept for it: each width is that of the string's own line,
// whatever string was measured before (a kerned, larger or longer one leaves nothing behind).
TEST(TextAttrString, MeasuringGivesTheWidthOfTheStringsOwnLine) {
    FontPtr big(TextFontCreate("Helvetica", 24));
    std::vector<StringPtr> strings;
    strings.push_back(Styled("Terminal strip X1", "Helvetica", 12));
    strings.push_back(Styled("Terminal strip X1", "Helvetica", 12));
    TextAttrStringSetKerning(strings.back().get(), 0, 100, 1.0);
    strings.push_back(Styled("Terminal strip X1", "Helvetica", 12));
    TextAttrStringSetFont(strings.back().get(), 9, 5, big.get());
    strings.push_back(Styled("-K1", "Courier", 10));
    // A line feed, and the line separator U+2028 in the next string, could split a layout into
    // several lines. The measured width must still agree with what a single created line reports.
    strings.push_back(Styled("two\nlines and trailing spaces   ", "Times", 14));
    strings.push_back(Styled("\xC3\xA9t\xC3\xA9 \xE2\x80\xA8 break", "Helvetica", 9));
    strings.push_back(StringPtr(TextAttrStringCreate("")));
    strings.push_back(StringPtr(TextAttrStringCreate("default font")));
    // Forwards, backwards, forwards: every string follows another one than before, and is measured for the first
    // time, again, and once more after its width was kept.
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < strings.size(); ++i) {
            // The middle round runs backwards: with eight strings, i = 0 picks index 7. The string
            // at each turning point is thus measured twice in a row.
            const TextAttrString* s = strings[round != 1 ? i : strings.size() - 1 - i].get();
            SCOPED_TRACE(TextAttrStringCopyText(s));
            // The comparison is exact, without a tolerance: measuring and laying out must reach
            // the same double.
            EXPECT_EQ(TextAttrStringMeasureLine(s), Width(LinePtr(TextLineCreate(s)).get()));
        }
    EXPECT_EQ(TextAttrStringMeasureLine(nullptr), 0);
}

TEST(TextTypesetter, BreaksAtWordsAndNarrowerWidthsGiveMoreLines) {
    const std::string text = "The motor starter K1 switches the pump motor M1 on when the level switch S3 closes.";
    StringPtr string = Styled(text, "Helvetica", 12);
    size_t previous = 0;
    for (double width : {1000.0, 300.0, 150.0, 80.0}) {
        std::vector<std::string> lines = BreakLines(string.get(), width);
        std::string joined;
        for (const std::string& l : lines)
            joined += l;
        EXPECT_EQ(joined, text) << "lines must cover the text exactly, width " << width;
        // The widths go from wide to narrow, so each step must give strictly more lines than the
        // one before. Starting from 0 makes the first width need at least one.
        EXPECT_GT(lines.size(), previous) << "width " << width;
        previous = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            LinePtr line = LineOf(lines[i]);
            // Each piece is laid out again on its own in the same font and size. The space at its
            // end may hang over the width, so only the visible part is measured.
            EXPECT_LE(VisibleWidth(line.get()), width + 0.01) << lines[i];
            // Breaks fall between words: every line but the last ends with its space.
            if (i + 1 < lines.size()) {
                EXPECT_TRUE(EndsWith(lines[i], " ")) << "'" << lines[i] << "'";
            }
        }
    }
    EXPECT_EQ(BreakLines(string.get(), 1000).size(), 1u);
}

TEST(TextTypesetter, HardBreaksLongWordsAndTheEnd) {
    struct Case {
        const char* what;
        std::string text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"line feed ends a line", "Cable W1\nCable W2", 1000, {"Cable W1\n", "Cable W2"}},
        {"carriage return and line feed end one line", "A\r\nB", 1000, {"A\r\n", "B"}},
        {"no width: a character per line", "ab\xC3\xA9", 0, {"a", "b", "\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        // Break characters stay with the line they end, and \r\n counts as one break. At width 0 a
        // line still takes one whole character, so the two bytes of the last one stay together.
        EXPECT_EQ(BreakLines(Styled(c.text, "Helvetica", 12).get(), c.width), c.lines) << c.what;
    }
    // A word wider than the width is broken between characters, never into empty lines.
    StringPtr word = Styled("Transformerstation", "Helvetica", 12);
    std::vector<std::string> lines = BreakLines(word.get(), 30);
    EXPECT_GT(lines.size(), 2u);
    for (const std::string& l : lines)
        EXPECT_FALSE(l.empty());

    TypesetterPtr ts(TextTypesetterCreate(word.get()));
    // The word has 18 bytes, so start 18 is exactly the end and 500 is far beyond it. Both answer
    // 0, the value that ends the loop in BreakLines.
    EXPECT_EQ(TextTypesetterSuggestLineBreak(ts.get(), 18, 100), 0u) << "nothing left at the end";
    EXPECT_EQ(TextTypesetterSuggestLineBreak(ts.get(), 500, 100), 0u);
    // Asking out of order gives the same answers as walking in order.
    EXPECT_EQ(TextTypesetterSuggestLineBreak(ts.get(), 5, 1000), 13u);
    // The answer is a count from start, not a position: 13 from byte 5 and 18 from byte 0 both
    // reach the end of the word.
    EXPECT_EQ(TextTypesetterSuggestLineBreak(ts.get(), 0, 1000), 18u);
}

TEST(TextLine, TruncationEndsInEllipsisAndFits) {
    const std::string text = "Emergency stop circuit of conveyor belt 3";
    LinePtr line = LineOf(text);
    double full = VisibleWidth(line.get());
    struct Case {
        TextTruncation kind;
        double fraction;
    } cases[] = {{TextTruncation::End, 0.5},    {TextTruncation::End, 0.2},   {TextTruncation::End, 0.95},
                 {TextTruncation::Start, 0.5},  {TextTruncation::Start, 0.2}, {TextTruncation::Middle, 0.5},
                 {TextTruncation::Middle, 0.3}, {TextTruncation::Middle, 0.9}};
    for (const Case& c : cases) {
        double width = full * c.fraction;
        // A null token selects the ellipsis. The custom "~" line at the end of the test replaces
        // it.
        LinePtr cut(TextLineCreateTruncated(line.get(), width, c.kind, nullptr));
        ASSERT_TRUE(cut) << int(c.kind) << " " << c.fraction;
        std::string result = TextLineCopyText(cut.get());
        EXPECT_LE(VisibleWidth(cut.get()), width + 0.01) << result;
        // The upper limit alone would accept a result that is nothing but the ellipsis; at least
        // 70 percent of the room must be used.
        EXPECT_GT(VisibleWidth(cut.get()), width * 0.7) << "cut far more than needed: " << result;
        switch (c.kind) {
        case TextTruncation::End:
            EXPECT_TRUE(EndsWith(result, kEllipsis)) << result;
            // The arguments are swapped on purpose: with the three ellipsis bytes removed, what is
            // left must be the beginning of the original text.
            EXPECT_TRUE(StartsWith(text, result.substr(0, result.size() - 3))) << result;
            break;
        case TextTruncation::Start:
            EXPECT_TRUE(StartsWith(result, kEllipsis)) << result;
            EXPECT_TRUE(EndsWith(text, result.substr(3))) << result;
            break;
        case TextTruncation::Middle: {
            size_t at = result.find(kEllipsis);
            ASSERT_NE(at, std::string::npos) << result;
            EXPECT_TRUE(StartsWith(text, result.substr(0, at))) << result;
            EXPECT_TRUE(EndsWith(text, result.substr(at + 3))) << result;
            EXPECT_GT(at, 0u) << result;
            // Together with the check above, this demands text on both sides of the ellipsis, so a
            // cut at the start or end does not pass as a middle one.
            EXPECT_LT(at + 3, result.size()) << result;
            break;
        }
        }
    }
    LinePtr fits(TextLineCreateTruncated(line.get(), full + 1, TextTruncation::End, nullptr));
    EXPECT_EQ(TextLineCopyText(fits.get()), text);
    // Truncation returns null when the token itself is wider than the room, so callers have to
    // check the result.
    EXPECT_FALSE(TextLineCreateTruncated(line.get(), 1, TextTruncation::End, nullptr)) << "not even the token fits";
    LinePtr token = LineOf("~");
    LinePtr custom(TextLineCreateTruncated(line.get(), full / 2, TextTruncation::End, token.get()));
    EXPECT_TRUE(EndsWith(TextLineCopyText(custom.get()), "~"));
}

TEST(TextLine, FlushOffsetsIgnoreTrailingSpaces) {
    LinePtr line = LineOf("Pump");
    LinePtr spaced = LineOf("Pump   ");
    double w = VisibleWidth(line.get());
    EXPECT_GT(TextLineGetTrailingWhitespaceWidth(spaced.get()), 0);
    EXPECT_NEAR(VisibleWidth(spaced.get()), w, 0.001);
    struct Case {
        double factor;
        double width;
        double expected;
    } cases[] = {
        {0, 200, 0},       {0.5, 200, (200 - w) / 2},
        {1, 200, 200 - w}, {0.5, w / 2, 0}, // wider than the room: starts at the left edge
        {2, 200, 200 - w},
    };
    for (const Case& c : cases) {
        // The offset is factor times the free room, with the factor limited to 1 and the result to
        // no less than 0. Factor 2 at 200 gives 200 - w, and room of w / 2 gives 0 rather than -w
        // / 4.
        EXPECT_NEAR(TextLineGetPenOffsetForFlush(line.get(), c.factor, c.width), c.expected, 0.001) << c.factor;
        EXPECT_NEAR(TextLineGetPenOffsetForFlush(spaced.get(), c.factor, c.width), c.expected, 0.001) << c.factor;
    }
}

TEST(TextLine, JustificationStretchesAndSqueezesToTheWidth) {
    LinePtr line = LineOf("Main switch Q1");
    double w = VisibleWidth(line.get());
    struct Case {
        double factor;
        double width;
        double expected;
    } cases[] = {{1, w * 1.3, w * 1.3}, {1, w * 0.93, w * 0.93}, {0.5, w + 20, w + 10}, {3, w + 20, w + 20}};
    for (const Case& c : cases) {
        LinePtr justified(TextLineCreateJustified(line.get(), c.factor, c.width));
        ASSERT_TRUE(justified);
        // The factor is the share of the missing width that gets filled: 0.5 with 20 points
        // missing ends at w + 10. Above 1 it counts as 1, so 3 ends at w + 20 and not w + 60.
        EXPECT_NEAR(VisibleWidth(justified.get()), c.expected, 0.05) << c.factor << " " << c.width;
        EXPECT_EQ(TextLineCopyText(justified.get()), "Main switch Q1");
    }
    // With factor 0 there is nothing to justify, and the call returns null rather than a copy of
    // the line.
    EXPECT_FALSE(TextLineCreateJustified(line.get(), 0, w * 2));
}

TEST(TextLine, LinesOutliveTheLayoutCache) {
    // Lines share laid-out text with a cache of limited size; a line kept while many others come and go stays whole.
    LinePtr kept = LineOf("Kept line");
    double width = Width(kept.get());
    // Each line is released at once, so 2000 different texts pass through the cache while the kept
    // line is still held.
    for (int i = 0; i < 2000; ++i)
        LineOf("Line " + std::to_string(i));
    EXPECT_EQ(Width(kept.get()), width);
    EXPECT_EQ(TextLineCopyText(kept.get()), "Kept line");
    LinePtr again = LineOf("Kept line");
    EXPECT_EQ(Width(again.get()), width);
}

TEST(TextLine, ForgettingTheCachesKeepsLinesInUseAndLaysOutAgain) {
    LinePtr kept = LineOf("Kept through forgetting");
    double width = Width(kept.get());
    PangoLayoutLine* before = TextLinePangoLine(kept.get());
    // Two separate line objects made from equal text and font share one Pango line, which is why
    // comparing pointers shows a cache hit.
    EXPECT_EQ(TextLinePangoLine(LineOf("Kept through forgetting").get()), before) << "from the cache";
    TextCachesForget();
    EXPECT_EQ(Width(kept.get()), width);
    EXPECT_EQ(TextLinePangoLine(kept.get()), before);
    LinePtr again = LineOf("Kept through forgetting");
    // The kept line still holds the old Pango line, so its address can't be handed out again. A
    // different pointer therefore proves a new layout.
    EXPECT_NE(TextLinePangoLine(again.get()), before) << "laid out again";
    EXPECT_EQ(Width(again.get()), width);
}

TEST(TextLine, TheLayoutCacheGrowsUntilARepeatedRedrawLaysNothingOutAgain) {
    // A redraw asks for the same lines over and over. After a few redraws of far more lines than the cache first
    // holds, every line comes from the cache: the same laid-out line as last time.
    constexpr int kLines = 3000;
    // These pointers outlive the line objects they came from, so they may be compared but must not
    // be dereferenced.
    std::vector<PangoLayoutLine*> previous(kLines, nullptr);
    int reused = 0;
    for (int pass = 0; pass < 6; ++pass) {
        // The count restarts with each pass, so the final check looks at the sixth pass alone; the
        // earlier ones give the cache time to grow.
        reused = 0;
        for (int i = 0; i < kLines; ++i) {
            LinePtr line = LineOf("Redrawn text " + std::to_string(i));
            PangoLayoutLine* laid = TextLinePangoLine(line.get());
            reused += laid == previous[size_t(i)];
            previous[size_t(i)] = laid;
        }
    }
    EXPECT_EQ(reused, kLines);
}

} // namespace
