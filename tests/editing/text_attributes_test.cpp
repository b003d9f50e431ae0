// Text attribute commands on the selection by object kind, the Hyperlink toggle and date formats.
#include "editing/text_attributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "render/bounds.h"
#include "render/list_table.h"

namespace {

struct TextAttrs : EditFixture {
    GraphicWindowRecord window{};
    void SetUp() override {
        EditFixture::SetUp();
        window.graphic = g;
        Pen.textSize = 12;
        Pen.lineSpacing = 256;
    }
    uint8_t* Style(int32_t i) { return ItemOf(i, kItemTextStyle); }
    int16_t Face(int32_t i) { return ItemI16(Style(i), 6); }
    float Size(int32_t i) { return ItemF32(Style(i), 8); }
    int16_t Spacing(int32_t i) { return ItemI16(Style(i), 14); }
    // A text whose style is split into font, size, view and colour items.
    int32_t SplitText() {
        int32_t i = Text(0, 200, 100, "split");
        uint8_t* block = ObjGetBlock(g, Entry(i)->offset);
        (void)block;
        uint8_t items[32];
        uint8_t* p = items;
        p += ItemWriteValue(p, kItemTextFont, 0x00010015); // font 21, face 1
        p += ItemWriteFloat(p, kItemTextSize, 10);
        p += ItemWriteValue(p, kItemTextView, 0x01000000); // left, spacing 256
        p += ItemWriteValue(p, kItemTextColor, 0x00112233);
        // Replace the style item by the four split items.
        std::vector<uint8_t> copy(block, block + LoadU32(block));
        uint8_t* style = ItemOf(i, kItemTextStyle);
        size_t at = size_t(style - block);
        copy.erase(copy.begin() + long(at), copy.begin() + long(at) + 20);
        copy.insert(copy.begin() + long(at), items, items + 32);
        StoreU32(copy.data(), uint32_t(copy.size()));
        ObjReplaceBlock(g, Entry(i)->offset, copy.data(), int32_t(copy.size()));
        return i;
    }
};

} // namespace

TEST_F(TextAttrs, FaceTogglesByTheUnionOfGatheredFaces) {
    Pen.face = 1;
    int32_t bold = Text(0, 0, 100, "bold");
    Pen.face = 0;
    int32_t plain = Text(0, 50, 100, "plain");
    Select({bold, plain});
    AttributeSet set{};
    WindowGatherTextAttributes(&window, set);
    EXPECT_TRUE(set.mask & (kSlot2 << kMixedShift));
    TextFaceCommand(&window, 2); // Bold: the union has it, so it goes from both
    EXPECT_EQ(Face(bold), 0);
    EXPECT_EQ(Face(plain), 0);
    TextFaceCommand(&window, 3); // Italic is added to both
    EXPECT_EQ(Face(bold), 2);
    EXPECT_EQ(Face(plain), 2);
}

TEST_F(TextAttrs, CondensedAndExtendedReplaceEachOther) {
    Pen.face = 1 | 2;
    int32_t t = Text(0, 0, 100, "bi");
    SelectOnly({t});
    GraphicTextFace(g, 32);
    EXPECT_EQ(Face(t), 1 | 2 | 32);
    GraphicTextFace(g, 64);
    EXPECT_EQ(Face(t), 1 | 2 | 64);
}

TEST_F(TextAttrs, LineSpacingKeepsItsSignAndZeroStaysZero) {
    struct Case {
        int16_t old, set, result;
    } cases[] = {{-384, 512, -512}, {256, 384, 384}, {0, 512, 0}};
    for (const Case& c : cases) {
        Pen.lineSpacing = uint16_t(c.old);
        int32_t t = Text(0, 0, 100, "x");
        SelectOnly({t});
        GraphicTextLineStep(g, c.set);
        EXPECT_EQ(Spacing(t), c.result) << c.old;
    }
}

TEST_F(TextAttrs, ASpacingFromTheDialogIsCutToAWholeStepAndKeepsItsSign) {
    // The dialog gives points; the text keeps 1/256 lines of its own size, the fraction cut off.
    struct Case {
        float size;
        int16_t old;
        float value;
        int16_t result;
    } cases[] = {
        {12, 256, 14, 298},     // 298.67: cut, not rounded up
        {12, 256, 13, 277},     // 277.33
        {12, -256, 14, -298},   // the sign stays, the magnitude is cut
        {10, 384, 15, 384},     // a whole step stays as it is
        {10, 256, 15.1f, 386},  // 386.56
        {12, 256, 0.04f, 0},    // less than one step
    };
    for (const Case& c : cases) {
        Pen.textSize = c.size;
        Pen.lineSpacing = uint16_t(c.old);
        int32_t t = Text(0, 0, 100, "x");
        SelectOnly({t});
        GraphicTextLineValue(g, c.value);
        EXPECT_EQ(Spacing(t), c.result) << c.value << " at size " << c.size;
    }
}

TEST_F(TextAttrs, AlignmentOnASplitTextTouchesOnlyItsViewItem) {
    int32_t t = SplitText();
    SelectOnly({t});
    std::vector<uint8_t> colour(ItemOf(t, kItemTextColor), ItemOf(t, kItemTextColor) + 8);
    TextJustCommand(&window, 3);
    EXPECT_EQ(ItemU16(ItemOf(t, kItemTextView), 4), 2);
    EXPECT_EQ(std::vector<uint8_t>(ItemOf(t, kItemTextColor), ItemOf(t, kItemTextColor) + 8), colour);
    TextLineCommand(&window, 3);
    EXPECT_EQ(ItemI16(ItemOf(t, kItemTextView), 6), 512);
    // The dialog's spacing converts by the size met before the view item: 15 units at size 10 is 384/256.
    GraphicTextLineValue(g, 15);
    EXPECT_EQ(ItemI16(ItemOf(t, kItemTextView), 6), 384);
}

TEST_F(TextAttrs, SpacingSkipsRailsAndSizeReachesEverySymbolField) {
    int32_t text = Text(0, 0, 100, "t");
    int32_t head = Symbol(200, 200, 40, 40, 0x100);
    Select({text, head});
    GraphicTextLineStep(g, 512);
    EXPECT_EQ(Spacing(text), 512);
    EXPECT_EQ(ItemI16(ItemOf(head + 2, kItemTextStyle), 14), 256); // not through the symbol head
    TextSizeCommand(&window, 7);                                   // "24 (5mm)"
    EXPECT_FLOAT_EQ(Size(text), 24);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(head + 2, kItemTextStyle), 8), 24);
    EXPECT_FLOAT_EQ(window.textSize, 24);
    EXPECT_EQ(UndoCurrentAction(g)->kind, kUndoTextStyle);
}

TEST_F(TextAttrs, LockedAndUnselectedTextsKeepTheirStyle) {
    int32_t locked = Text(0, 0, 100, "l");
    int32_t loose = Text(0, 50, 100, "u");
    Entry(locked)->status |= kStatusLocked;
    Select({locked});
    std::vector<uint8_t> before = Image();
    TextSizeCommand(&window, 13);
    TextFontCommand(&window, 22);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(window.textFont, 22);
    (void)loose;
}

TEST_F(TextAttrs, HyperlinkMakesTextsBlueAndUnderlinedAndBackToBlack) {
    Pen.textColor = 0x00FF0000;
    int32_t t = Text(0, 0, 100, "www.example.org");
    g->selIndex = t;
    HyperlinkToggle(g);
    EXPECT_TRUE(Entry(t)->status & 0x400);
    EXPECT_EQ(ItemU32(Style(t), 16), 0x000000FFu);
    EXPECT_TRUE(Face(t) & 4);
    HyperlinkToggle(g);
    EXPECT_FALSE(Entry(t)->status & 0x400);
    EXPECT_EQ(ItemU32(Style(t), 16), 0u);
    EXPECT_FALSE(Face(t) & 4);
    int32_t rect = Rect(0, 0, 10, 10);
    g->selIndex = rect;
    std::vector<uint8_t> before = Image();
    HyperlinkToggle(g);
    EXPECT_EQ(Image(), before);
}

TEST_F(TextAttrs, DateFormatsOfSelectedDateFields) {
    auto field = [&](uint16_t code) {
        TextItemHead head{kKindFeld, 0, {0, 0, 60, 12}, code, 0};
        ObjNewText(g, head, "", FourCC("feld"), 0);
        return Count();
    };
    int32_t a = field(0x032C); // page field group 2, creation date (12), format 3
    int32_t b = field(0x032D); // modification date (13), format 3
    int32_t other = field(0x0011);
    g->dateFormat = 5;
    EXPECT_EQ(DateFormatMarks(g), 1u << 5); // nothing selected: the default
    Select({a, b});
    EXPECT_EQ(DateFormatMarks(g), (1u << 3) | kDateFormatMixed);
    EXPECT_TRUE(GraphicSetDateFormat(g, 7));
    EXPECT_EQ(ItemU16(Main(a), offsetof(TextItemHead, fieldCode)), 0x072C);
    EXPECT_EQ(ItemU16(Main(b), offsetof(TextItemHead, fieldCode)), 0x072D);
    EXPECT_FALSE(GraphicSetDateFormat(g, 7));
    SelectOnly({other});
    EXPECT_EQ(DateFormatMarks(g), 1u << 5);
}

// Without projects the text attributes pass list tables by: a selection of a text and a table changes the text, the
// table keeps every byte, and the table's columns do not take part in the menu's check marks.
TEST_F(TextAttrs, TheSmallerEditionsLeaveListTablesAlone) {
    int32_t text = Text(0, 0, 100, "t");
    ListItemHead h{};
    h.kind = kListPge;
    h.frame = {200, 200, 100, 56};
    h.header = 40;
    h.height = 16;
    h.first = 1;
    h.rows = 1;
    h.columns = 1;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    uint32_t row = 0;
    ObjNewList(g, head, &row, 0);
    ColumnItemHead c{};
    c.width = 100;
    c.column = 0x101;
    c.cellSize = c.titleSize = 9;
    uint8_t column[48];
    std::memcpy(column, &c, 48);
    ObjAddColumn(g, column, nullptr);
    int32_t table = Count();
    auto block = [&] {
        const uint8_t* b = ObjGetBlock(g, Entry(table)->offset);
        return std::vector<uint8_t>(b, b + LoadU32(b));
    };
    const std::vector<uint8_t> before = block();
    Select({text, table});
    EditionSet(Edition::Dornel);
    AttributeSet onlyText{};
    GraphicGatherTextAttributes(g, onlyText);
    TextSizeCommand(&window, 7); // "24 (5mm)"
    EditionSet(Edition::Zarvo);
    EXPECT_FLOAT_EQ(Size(text), 24);
    EXPECT_EQ(block(), before);
    AttributeSet both{};
    GraphicGatherTextAttributes(g, both);
    EXPECT_NE(std::memcmp(&onlyText, &both, sizeof both), 0) << "the fullest edition looks at the table's columns";
    TextSizeCommand(&window, 7);
    EXPECT_NE(block(), before) << "and sets their size";
}
