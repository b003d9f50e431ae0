// Text boxes: placing a box inside an element by justification, anchor and rotation; list-table cell insets.
#include "core/text_box.h"

#include "core/pen_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Checks where a text box lands inside an element and how far a table cell's text is inset. Item
// builds the raw element bytes that both functions read: a zeroed block with the frame at offset 4
// and the row height at offset 24, offsets that must match the layout the tested code expects.
// TextPlaceBox also takes its justification and rotation from the global Pen, which has to be set
// before each call.
struct Item {
    uint8_t bytes[48] = {};
    explicit Item(FloatRect r, float rowHeight = 0) {
        std::memcpy(bytes + 4, &r, sizeof r);
        std::memcpy(bytes + 24, &rowHeight, 4);
    }
};
} // namespace

TEST(TextPlaceBox, ByJustificationAnchorAndRotation) {
    // The element spans x 100 to 200 and y 50 to 80. A box 40 wide leaves 60 free: centring adds
    // 30, right alignment 60. Turning by 180 degrees reverses that offset, 100 - 60 = 40, and at
    // 90 degrees nothing of it remains in x. Height -12 starts at 80 - 12 = 68 and comes back
    // positive.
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
    PenState saved = Pen;
    Item item(FloatRect{100, 50, 100, 30});
    for (const Case& c : cases) {
        Pen.justification = c.justification;
        Pen.rotation = c.rotation;
        FloatRect f{};
        TextPlaceBox(item.bytes, f, c.bw, c.bh, c.anchor);
        EXPECT_NEAR(f.x, c.frame.x, 1e-4) << c.what;
        EXPECT_NEAR(f.y, c.frame.y, 1e-4) << c.what;
        EXPECT_NEAR(f.w, c.frame.w, 1e-4) << c.what;
        EXPECT_NEAR(f.h, c.frame.h, 1e-4) << c.what;
    }
    Pen = saved;
}

TEST(TableCellInset, HalfOfTheRowBeyondEightUnits) {
    // Half of the height minus 8, rounded to a whole number with ties going to the even one: 13
    // gives 2.5 and so 2, 15 gives 3.5 and so 4. Rows lower than 8 give a negative inset.
    struct Case {
        float rowHeight, inset;
    } cases[] = {{20, 6}, {8, 0}, {13, 2}, {15, 4}, {4, -2}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TableCellInset(Item(FloatRect{}, c.rowHeight).bytes), c.inset) << c.rowHeight;
}
