// Text boxes: placing a box inside an element by justification, anchor and rotation; list-table cell insets.
#include "render/text_box.h"

#include "core/pen_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/text_measure.h"

namespace {
// A list table's item (its head says 48 bytes), read for its frame and its row height.
struct Item {
    // The head is written as bytes, low byte first: code 0xB6 in the first word and size 48 in the
    // second. The initializer zeroes everything after them.
    uint8_t bytes[48] = {0xB6, 0, 48, 0};
    // The frame goes in at +4 and the row height at +24. A test that leaves out the height gets 0
    // there.
    explicit Item(FloatRect r, float rowHeight = 0) {
        std::memcpy(bytes + 4, &r, sizeof r);
        std::memcpy(bytes + 24, &rowHeight, 4);
    }
};
} // namespace

// The item is 100 wide at x 100, so a box 40 wide leaves 60 free: x becomes 100, 130 or 160 for
// left, centred and right. A turn applies to that offset and not to the box: 60 turned by 180
// degrees is -60, hence x 40, and turned by 90 it adds nothing to x. A height of -12 measures up
// from the bottom edge, 50 + 30 - 12 = 68, and comes back positive.
TEST(TextPlaceBox, ByJustificationAnchorAndRotation) {
    struct Case {
        const char* what;
        uint16_t justification;
        float rotation;
        int32_t anchor;
        float bw, bh;
        FloatRect frame;
    } cases[] = {
        {"left", 0, 0, 0, 40, 12, {100, 50, 40, 12}},
        {"centred", 1, 0, 0, 40, 12, {130, 50, 40, 12}},
        {"right", 2, 0, 0, 40, 12, {160, 50, 40, 12}},
        {"justification 5 counts as right", 5, 0, 0, 40, 12, {160, 50, 40, 12}},
        {"anchor 3 right-aligns whatever the justification", 0, 0, 3, 40, 12, {160, 50, 40, 12}},
        {"anchor 9 as well", 1, 0, 9, 40, 12, {160, 50, 40, 12}},
        {"other anchors left-align", 2, 0, 6, 40, 12, {100, 50, 40, 12}},
        {"negative height hangs from the bottom edge", 0, 0, 0, 40, -12, {100, 68, 40, 12}},
        {"the item's own width keeps the item's x", 2, 0, 0, 100, 12, {100, 50, 100, 12}},
        {"rotated by 90: x from the turned anchor point", 2, 90, 0, 40, 12, {100, 50 + 0, 40, 12}},
        {"rotated by 180: the anchor turns to the left", 2, 180, 0, 40, 12, {40, 50, 40, 12}},
    };
    // The pen is global, so its state is copied here and put back after the loop. The EXPECT
    // checks do not return early, so the restore is reached even when a case fails.
    PenState saved = Pen;
    Item item(FloatRect{100, 50, 100, 30});
    for (const Case& c : cases) {
        Pen.justification = c.justification;
        Pen.rotation = c.rotation;
        FloatRect f{};
        // The results are compared with a tolerance because the turned cases go through
        // floating-point angles.
        TextPlaceBox(item.bytes, f, c.bw, c.bh, c.anchor);
        EXPECT_NEAR(f.x, c.frame.x, 1e-4) << c.what;
        EXPECT_NEAR(f.y, c.frame.y, 1e-4) << c.what;
        EXPECT_NEAR(f.w, c.frame.w, 1e-4) << c.what;
        EXPECT_NEAR(f.h, c.frame.h, 1e-4) << c.what;
    }
    Pen = saved;
}

// The inset is (row height - 8) / 2, rounded to a whole number with halves going to the even
// neighbour: 13 gives 2.5 and then 2, while 15 gives 3.5 and then 4. Rows lower than 8 are not
// clamped, so 4 gives -2.
TEST(TableCellInset, HalfOfTheRowBeyondEightUnits) {
    struct Case {
        float rowHeight, inset;
    } cases[] = {{20, 6}, {8, 0}, {13, 2}, {15, 4}, {4, -2}};
    // The temporary Item lives until the call that uses its bytes has finished, so the pointer
    // stays valid while the inset is read.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TableCellInset(Item(FloatRect{}, c.rowHeight).bytes), c.inset) << c.rowHeight;
}

namespace {
// A text or memo item: rect at +4, text length at +22, the text at +24, its size word covering the text.
std::vector<uint8_t> TextItem(uint16_t code, FloatRect r, std::string_view text, int16_t claimedLength = -1) {
    // The text is padded with zeros to a multiple of 4 after the 24-byte head, so "Hi" makes an
    // item of 28 bytes.
    std::vector<uint8_t> item(24 + ((text.size() + 3) & ~size_t(3)), 0);
    uint16_t size = uint16_t(item.size());
    // A negative claimed length means the real one. Any other value goes into the length word
    // only, while the size word still gives the true size of the buffer, so the two can disagree.
    int16_t length = claimedLength >= 0 ? claimedLength : int16_t(text.size());
    std::memcpy(item.data(), &code, 2);
    std::memcpy(item.data() + 2, &size, 2);
    std::memcpy(item.data() + 4, &r, sizeof r);
    std::memcpy(item.data() + 22, &length, 2);
    std::memcpy(item.data() + 24, text.data(), text.size());
    return item;
}

struct PenText : ::testing::Test {
    // Copied when the fixture is constructed, which is before SetUp changes the pen.
    PenState saved = Pen;
    void SetUp() override {
        Pen.font = 21;
        Pen.face = 0;
        Pen.textSize = 10;
        // 256 is single spacing: with text size 10 a line is 10 high, and 512 makes it 20.
        Pen.lineSpacing = 256;
        Pen.rotation = 0;
        Pen.justification = 0;
    }
    void TearDown() override { Pen = saved; }
};
} // namespace

using TextFrames = PenText;

TEST_F(TextFrames, ATrailingReturnAddsALine) {
    const char plain[] = "Motor M1";
    const char withReturn[] = "Motor M1\r";
    int32_t base = TextCountLinesPen(500, reinterpret_cast<const uint8_t*>(plain), 8);
    EXPECT_EQ(base, 1);
    // The byte counter does not count the line opened by a final return, so the pen variant must
    // come out one higher for the same size, width, font and face. A null text of length 0 still
    // counts as one line.
    EXPECT_EQ(TextCountLinesPen(500, reinterpret_cast<const uint8_t*>(withReturn), 9),
              TextCountLinesBytes(withReturn, 9, 10, 500, 21, 0, kTextEncodingUTF8) + 1);
    EXPECT_EQ(TextCountLinesPen(500, nullptr, 0), 1);
}

// A rect 20 wide at x 100 has its right edge at 120, so widening it to 32 from the right moves x
// to 88. Anchors 3 and 9 do this, while anchor 6 leaves x alone. The height comes from the text,
// lines times line height plus 8, and not from the rect.
TEST_F(TextFrames, MemoFramesAreAtLeast32Wide) {
    struct Case {
        const char* what;
        FloatRect r;
        int32_t anchor;
        float x, w;
    } cases[] = {
        {"narrow memo anchored right keeps its right edge", {100, 40, 20, 10}, 3, 88, 32},
        {"anchor 9 as well", {100, 40, 20, 10}, 9, 88, 32},
        {"narrow memo anchored left keeps its left edge", {100, 40, 20, 10}, 6, 100, 32},
        {"wide memo keeps its rect", {100, 40, 120, 10}, 3, 100, 120},
    };
    for (const Case& c : cases) {
        auto memo = TextItem(0xB9, c.r, "Hi");
        FloatRect f{};
        MemoGetFrame(memo.data(), f, c.anchor);
        EXPECT_EQ(f.x, c.x) << c.what;
        EXPECT_EQ(f.w, c.w) << c.what;
        EXPECT_EQ(f.y, c.r.y) << c.what;
        EXPECT_EQ(f.h, 1 * 10 + 8) << c.what;
    }
    Pen.lineSpacing = 512;
    auto twoLines = TextItem(0xB9, {0, 0, 200, 10}, "a\r");
    FloatRect f{};
    MemoGetFrame(twoLines.data(), f, 0);
    EXPECT_EQ(f.h, 2 * 20 + 8) << "two lines at double spacing";
    // The item is only 28 bytes long but claims 30000 bytes of text. The length has to be limited
    // by the size word, or counting lines would read far past the vector.
    auto lying = TextItem(0xB9, {0, 0, 200, 10}, "abcd", 30000);
    MemoGetFrame(lying.data(), f, 0);
    EXPECT_EQ(f.h, 1 * 20 + 8) << "a text length beyond the item is cut to the item";
}

// An item narrower than the text size of 10 is widened to 10, and the missing 6 is taken by
// justification: right gives 50 - 6 = 44, centred 50 - 3 = 47. Turning by 90 degrees makes the
// shift of (-6, 0) into (0, -6), so y becomes 54 and x stays. The height of 0 is replaced by one
// line.
TEST_F(TextFrames, TextFramesWidenToTheTextSizeAndTurn) {
    struct Case {
        const char* what;
        FloatRect r;
        uint16_t justification;
        float rotation;
        int32_t anchor;
        FloatRect frame;
    } cases[] = {
        {"wide item keeps its rect", {50, 60, 100, 0}, 2, 0, 0, {50, 60, 100, 10}},
        {"narrow item, right justified", {50, 60, 4, 0}, 2, 0, 0, {44, 60, 10, 10}},
        {"narrow item, centred", {50, 60, 4, 0}, 1, 0, 0, {47, 60, 10, 10}},
        {"narrow item, anchor 9", {50, 60, 4, 0}, 0, 0, 9, {44, 60, 10, 10}},
        {"narrow item turned by 90 about its origin", {50, 60, 4, 0}, 2, 90, 0, {50, 54, 10, 10}},
    };
    const uint8_t* text = reinterpret_cast<const uint8_t*>("X");
    for (const Case& c : cases) {
        Pen.justification = c.justification;
        Pen.rotation = c.rotation;
        auto item = TextItem(0xAE, c.r, "X");
        FloatRect f{};
        TextGetFrame(item.data(), f, text, 1, c.anchor);
        EXPECT_NEAR(f.x, c.frame.x, 1e-4) << c.what;
        EXPECT_NEAR(f.y, c.frame.y, 1e-4) << c.what;
        EXPECT_NEAR(f.w, c.frame.w, 1e-4) << c.what;
        EXPECT_NEAR(f.h, c.frame.h, 1e-4) << c.what;
    }
}

TEST_F(TextFrames, OneLineWidthsAndMultiLineMeasure) {
    ShortString shortText = ShortStringFrom("K1");
    float measured = TextMeasurePString(shortText, 10, 21, 0, kTextEncodingUTF8);
    EXPECT_EQ(TextMinLineWidth(shortText, 200), 200) << "the minimum wins";
    // The width is the measured text plus 2.5 with the fraction dropped, unless the minimum is
    // larger.
    EXPECT_EQ(TextMinLineWidth(shortText, 0), std::trunc(2.5f + measured));

    ShortString lines = ShortStringFrom("K1\rMotor protection\rX");
    // Both values are input and output: the width is a running maximum, and the height starts at
    // one line, to which the two returns add 10 each.
    float w = 0, h = 10;
    TextMeasureLines(lines, w, h, kTextEncodingUTF8);
    EXPECT_EQ(h, 30) << "each return adds a line height, the last line adds none";
    float widest = TextMeasurePString(ShortStringFrom("Motor protection"), 10, 21, 0, kTextEncodingUTF8);
    EXPECT_EQ(w, std::trunc(2.5f + widest));
    float keep = 500, kh = 10;
    TextMeasureLines(lines, keep, kh, kTextEncodingUTF8);
    EXPECT_EQ(keep, 500) << "a wider start stays";
}
