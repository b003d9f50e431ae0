// Named graphic styles: the built-in list, the stored list and its older form read back, the styles equal to the
// gathered attributes checked in the Line, Fill and Text pop-ups with "Delete Style" enabled only then, deleting the
// marked style after the question, the colour picker behind the colour items, and the text pop-up gathered from an
// open in-place editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "editing/attribute_commands.h"
#include "editing/graphic_styles.h"
#include "editing/text_attributes.h"
#include "editing_testutil.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "ui/popup_menus.h"
#include "ui/text_field.h"

namespace {

std::vector<std::string> Names(uint32_t tag) {
    std::vector<std::string> out;
    for (const ShortString& s : StyleNames(StyleList, tag))
        out.push_back(ShortStringToStd(s));
    return out;
}

std::vector<uint8_t> Bytes(const DataBuffer* list) {
    return std::vector<uint8_t>(DataBytes(list), DataBytes(list) + DataLength(list));
}

// The checked items of a menu.
std::vector<int> Checked(Menu* menu) {
    std::vector<int> out;
    for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) == 1) out.push_back(i);
    return out;
}

struct GraphicStyles : EditFixture {
    GraphicWindowRecord window{};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Override<int32_t> colorTable{prf.PrfColorTable, 1001};
    DataBuffer* saved = nullptr;
    void SetUp() override {
        EditFixture::SetUp();
        saved = StyleList;
        StyleList = nullptr;
        StyleListCreate();
        window.head.kindWord = kWindowSchematic;
        window.graphic = g;
        window.lineSize = 1;
        window.lineCaps = 1;
        window.textSize = 12;
        window.textLine = 256;
    }
    void TearDown() override {
        StyleListDispose();
        StyleList = saved;
        EditFixture::TearDown();
    }
    std::vector<uint8_t> Stored(std::vector<uint8_t> entries, uint32_t count) {
        std::vector<uint8_t> out(16 + entries.size(), 0);
        StoreU32(out.data() + 4, FourCC("styl"));
        int16_t n = int16_t(count);
        std::memcpy(out.data() + 14, &n, 2);
        if (!entries.empty()) std::memcpy(out.data() + 16, entries.data(), entries.size());
        return out;
    }
};

// An entry of the older stored form: size, tag, the name at 16 and the values from 48.
std::vector<uint8_t> OldEntry(uint32_t size, uint32_t tag, const char* name,
                              std::vector<std::pair<int, uint32_t>> words,
                              std::vector<std::pair<int, uint16_t>> halves) {
    std::vector<uint8_t> e(size, 0);
    StoreU32(e.data(), size);
    StoreU32(e.data() + 4, tag);
    e[16] = uint8_t(std::strlen(name));
    std::memcpy(e.data() + 17, name, std::strlen(name));
    for (auto [at, v] : words)
        StoreU32(e.data() + at, v);
    for (auto [at, v] : halves)
        std::memcpy(e.data() + at, &v, 2);
    return e;
}

} // namespace

TEST_F(GraphicStyles, TheBuiltInListHoldsTheLineAndTextStylesAndAStoredListReplacesIt) {
    EXPECT_EQ(Names(kStyleLine), (std::vector<std::string>{"Wire", "Neutral", "Ground", "Dashed"}));
    EXPECT_EQ(Names(kStyleText),
              (std::vector<std::string>{"Designation", "Location", "Position", "Connection", "Article", "Text"}));
    EXPECT_TRUE(Names(kStyleFill).empty());
    StyleEntry e;
    ASSERT_TRUE(StyleEntryAt(StyleList, StyleFindIndex(StyleList, ShortStringFrom("Article"), kStyleText), e));
    TextAttributes article;
    std::memcpy(&article, e.values, sizeof article);
    EXPECT_EQ(article.font, 21);
    EXPECT_EQ(article.face, 2) << "italic";
    EXPECT_FLOAT_EQ(article.size, 9);
    EXPECT_EQ(StyleFindIndex(StyleList, ShortStringFrom("article"), kStyleText), 0) << "names compare exactly";
    EXPECT_EQ(StyleFindIndex(StyleList, ShortStringFrom("Wire"), kStyleText), 0) << "tags are apart";

    // The list's bytes come back as they were; a list whose last entry runs past its end is refused.
    std::vector<uint8_t> bytes = Bytes(StyleList);
    FillAttributes red{1, 0, 0xFF0000};
    StyleAppend(StyleList, StyleMake(kStyleFill, ShortStringFrom("Red"), &red, sizeof red));
    std::vector<uint8_t> withFill = Bytes(StyleList);
    EXPECT_EQ(withFill.size(), bytes.size() + 52) << "a fill entry is 52 bytes";
    ASSERT_TRUE(StyleListLoad(bytes));
    EXPECT_EQ(Bytes(StyleList), bytes);
    std::vector<uint8_t> cut(withFill.begin(), withFill.end() - 4);
    EXPECT_FALSE(StyleListLoad(cut));
    EXPECT_EQ(Bytes(StyleList), bytes) << "a refused list leaves the list alone";
    StyleListCreate();
    EXPECT_EQ(Bytes(StyleList), bytes) << "a loaded list is kept at start-up";
}

TEST_F(GraphicStyles, TheOlderStoredFormIsConvertedEntryByEntry) {
    std::vector<uint8_t> entries;
    auto add = [&](const std::vector<uint8_t>& e) {
        size_t at = entries.size();
        entries.resize(at + e.size());
        std::memcpy(entries.data() + at, e.data(), e.size());
    };
    add(OldEntry(64, kStyleLine, "Thick", {{52, 0x00028000}, {56, 0xFF}}, {{48, 3}, {50, 2}, {60, 0x143}, {62, 0}}));
    add(OldEntry(56, FourCC("what"), "Skipped", {}, {}));
    add(OldEntry(56, kStyleFill, "Grey", {{52, 0x808080}}, {{48, 8}, {50, 1}}));
    add(OldEntry(64, kStyleText, "Small", {{52, 0x00070000}, {60, 0xAA}}, {{48, 21}, {50, 1}, {56, 2}, {58, 256}}));
    ASSERT_TRUE(StyleListLoadOld(Stored(entries, 4)));
    ASSERT_EQ(StyleCount(StyleList), 3);
    StyleEntry e;
    ASSERT_TRUE(StyleEntryAt(StyleList, 1, e));
    LineAttributes line;
    std::memcpy(&line, e.values, sizeof line);
    EXPECT_EQ(e.size, 56u);
    EXPECT_EQ(line.kind, 3);
    EXPECT_EQ(line.caps, 2);
    EXPECT_FLOAT_EQ(line.width, 2.5f) << "16.16 fixed point";
    EXPECT_EQ(line.color, 0xFFu);
    EXPECT_EQ(line.beginArrow, 0x143);
    ASSERT_TRUE(StyleEntryAt(StyleList, 2, e));
    FillAttributes fill;
    std::memcpy(&fill, e.values, sizeof fill);
    EXPECT_EQ(e.size, 52u);
    EXPECT_EQ(fill.kind, 1) << "kind and wide swap places";
    EXPECT_EQ(fill.wide, 8);
    EXPECT_EQ(fill.color, 0x808080u);
    ASSERT_TRUE(StyleEntryAt(StyleList, 3, e));
    TextAttributes text;
    std::memcpy(&text, e.values, sizeof text);
    EXPECT_EQ(ShortStringToStd(StyleNames(StyleList, kStyleText)[0]), "Small");
    EXPECT_EQ(text.font, 21);
    EXPECT_EQ(text.face, 1);
    EXPECT_FLOAT_EQ(text.size, 7);
    EXPECT_EQ(text.justification, 2);
    EXPECT_EQ(text.lineSpacing, 256);
    EXPECT_EQ(text.color, 0xAAu);
}

TEST_F(GraphicStyles, StylesEqualToTheGatheredAttributesAreCheckedAndEnableDeleteStyle) {
    // "Neutral" is line kind 4, round caps, size 1, black, no arrows.
    int32_t neutral = Line(0, 0, 100, 0);
    uint8_t* style = ItemOf(neutral, kItemLineStyle);
    ASSERT_NE(style, nullptr);
    ItemSetU16(style, 4, 4);
    ItemSetU16(style, 6, 1);
    ItemSetF32(style, 8, 1);
    ItemSetU32(style, 12, 0);
    int32_t plain = Line(0, 20, 100, 20);
    ItemSetF32(ItemOf(plain, kItemLineStyle), 8, 3);
    struct Case {
        const char* what;
        std::vector<int32_t> selected;
        std::vector<int> checked;
        bool deleteEnabled;
    };
    const Case cases[] = {
        {"the neutral line", {neutral}, {12}, true},
        {"a line of no style", {plain}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicDeselectAll(g);
        for (int32_t i : c.selected)
            Entry(i)->status |= kStatusSelected;
        g->selCount = int32_t(c.selected.size());
        Menu* menu = MenuCreate("Line");
        LinePopupFill(menu, 32, &window, StyleNames(StyleList, kStyleLine));
        LinePopupUpdate(menu, &window);
        std::vector<int> styles;
        for (int item : Checked(menu))
            if (item >= kLineFirstStyleItem) styles.push_back(item);
        EXPECT_EQ(styles, c.checked);
        EXPECT_EQ(MenuItemIsEnabled(MenuGetItem(menu, 9)), c.deleteEnabled);
        MenuRelease(menu);
    }

    // Two different sizes: nothing is compared, "Delete Style" keeps its plain state.
    GraphicDeselectAll(g);
    Entry(neutral)->status |= kStatusSelected;
    Entry(plain)->status |= kStatusSelected;
    g->selCount = 2;
    Menu* mixed = MenuCreate("Line");
    LinePopupFill(mixed, 32, &window, StyleNames(StyleList, kStyleLine));
    bool plainState = MenuItemIsEnabled(MenuGetItem(mixed, 9));
    LinePopupUpdate(mixed, &window);
    EXPECT_EQ(MenuItemIsEnabled(MenuGetItem(mixed, 9)), plainState);
    for (int item : Checked(mixed))
        EXPECT_LT(item, kLineFirstStyleItem);
    MenuRelease(mixed);
}

TEST_F(GraphicStyles, DeleteStyleRemovesTheMarkedStyleOnlyWhenTheUserConfirms) {
    // The pen holds the "Location" text style (font 21, plain, 9 pt, black) as an update leaves it.
    PenSetTextStyle(TextAttributes{21, 0, 9, 0, 256, 0});
    std::vector<uint8_t> before = Bytes(StyleList);
    std::string asked;
    AlertScriptWith([&](const AlertSpec& a) {
        asked = a.message + " " + a.informative;
        return 2; // Cancel
    });
    TextPopupCommand(&window, 9);
    EXPECT_NE(asked.find("Location"), std::string::npos) << asked;
    EXPECT_EQ(Bytes(StyleList), before) << "cancelled: nothing deleted";

    AlertScript(1);
    TextPopupCommand(&window, 9);
    EXPECT_EQ(Names(kStyleText), (std::vector<std::string>{"Designation", "Position", "Connection", "Article", "Text"}))
        << "the first style equal to the pen, and no other";
    EXPECT_EQ(Names(kStyleLine).size(), 4u);

    PenSetTextStyle(TextAttributes{21, 0, 11, 0, 256, 0});
    size_t alerts = AlertScriptedLeft();
    std::vector<uint8_t> unchanged = Bytes(StyleList);
    TextPopupCommand(&window, 9);
    EXPECT_EQ(Bytes(StyleList), unchanged) << "no style equals the pen: nothing asked, nothing deleted";
    EXPECT_EQ(AlertScriptedLeft(), alerts);
}

TEST_F(GraphicStyles, TheColourItemsRunTheColourPickerOnTheWindowsColour) {
    struct Case {
        const char* what;
        bool inverted;
        uint32_t penColor;
        uint32_t start; // the colour the picker opens on, 8 bits
        bool choose;
        uint32_t window; // the window's line colour after
    };
    const Case cases[] = {
        {"a red picked", false, 0x3300FF00, 0x00FF00, true, 0x44FF0000},
        {"cancelled", false, 0x00000000, 0x000000, false, 0x44123456},
        {"an inverted view shows black as white", true, 0x00000000, 0xFFFFFF, true, 0x44FF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.option = c.inverted ? kModeInverted : 0;
        window.lineColor = 0x44123456;
        Pen.lineColor = c.penColor;
        PanelColor seen{};
        PanelScriptColor([&](PanelColor& color) {
            seen = color;
            color = PanelColor{0xFFFF, 0x00FF, 0x0000};
            return c.choose;
        });
        LinePopupCommand(&window, 3);
        EXPECT_EQ(PanelColorScriptedLeft(), 0u);
        EXPECT_EQ(PanelLastColorPrompt(), "Choose a color:");
        EXPECT_EQ(seen.red, uint16_t(((c.start >> 16) & 0xFF) * 257));
        EXPECT_EQ(seen.green, uint16_t(((c.start >> 8) & 0xFF) * 257));
        EXPECT_EQ(seen.blue, uint16_t((c.start & 0xFF) * 257));
        EXPECT_EQ(window.lineColor, c.window) << std::hex << window.lineColor << " (transparency kept)";
    }
    // Fill and text colours take their own items.
    window.option = 0;
    window.fillColor = 0;
    window.textColor = 0x10000000;
    PanelScriptColor([](PanelColor& color) {
        color = PanelColor{0, 0, 0xFFFF};
        return true;
    });
    FillPopupCommand(&window, 4);
    PanelScriptColor([](PanelColor& color) {
        color = PanelColor{0, 0xFFFF, 0};
        return true;
    });
    TextPopupCommand(&window, 4);
    EXPECT_EQ(window.fillColor, 0x0000FFu);
    EXPECT_EQ(window.textColor, 0x1000FF00u);
}

TEST_F(GraphicStyles, TheTextPopupGathersFromAnOpenEditorNotFromTheSelection) {
    Pen.textSize = 30;
    int32_t big = Text(0, 0, 200, "Selected");
    Entry(big)->status |= kStatusSelected;
    g->selCount = 1;
    Win* host = WinCreate(WinOptions{GfxRect{60, 60, 400, 200}, "host"});
    ASSERT_NE(host, nullptr);
    // The view shows the page at twice its size: 18 points on screen are 9 on the page.
    g->page = {0, 0, 500, 700};
    g->view = {0, 0, 1000, 1400};
    View* editor = TextFieldCreate(WinGetContentView(host), FloatRect{10, 10, 200, 30}, 18, 18, 0);
    ASSERT_NE(editor, nullptr);
    TextFieldSetFont(editor, 21, 0);
    TextFieldSetColor(editor, 0x000000);
    TextFieldSetJust(editor, 0);
    g->textField = editor;
    Menu* menu = MenuCreate("Text");
    TextPopupFill(menu, 64, StyleNames(StyleList, kStyleText));
    TextPopupUpdate(menu, &window);
    EXPECT_FLOAT_EQ(Pen.textSize, 9) << "the edited text's size on the page";
    EXPECT_EQ(Pen.font, 21);
    std::vector<int> styles;
    for (int item : Checked(menu))
        if (item >= kTextFirstStyleItem) styles.push_back(item);
    EXPECT_EQ(styles, (std::vector<int>{12, 14})) << "Location and Connection: 21, plain, 9 pt, black";
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 9)));
    MenuRelease(menu);
    g->textField = nullptr;
    WinDispose(host);

    Menu* selection = MenuCreate("Text");
    TextPopupFill(selection, 64, StyleNames(StyleList, kStyleText));
    TextPopupUpdate(selection, &window);
    EXPECT_FLOAT_EQ(Pen.textSize, 30) << "without the editor the selection counts";
    MenuRelease(selection);
}
