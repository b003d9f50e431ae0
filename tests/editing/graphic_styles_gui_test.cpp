// Named graphic styles: the built-in list, the stored list and its older form read back, the styles equal to the
// gathered attributes checked in the Line, Fill and Text pop-ups with "Delete Style" enabled only then, deleting the
// marked style after the question, saving a style under a name and applying one to the selection as one undo step,
// the colour picker behind the colour items, the text pop-up gathered from and applied to an open in-place editor,
// and Style Copy / Style Paste.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "core/window_record.h"
#include "editing/attribute_commands.h"
#include "editing/graphic_styles.h"
#include "editing/text_attributes.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/window_shot.h"
#include "ui/popup_menus.h"
#include "ui/text_field.h"
#include "support/test_paths.h"

namespace {

// Exercises named graphic styles from the stored bytes up to the pop-up commands that apply, save
// and delete them. The global style list holds entries tagged as line, fill or text; the pop-ups
// read the selection or an open text editor into the pen, compare that with the list, and write
// chosen values to the window record and the objects. The fixture swaps in a new built-in list and
// a window record joined to the page. Dialogs, alerts and the colour panel are answered by
// scripts, which must be set before the command that opens them. Undo is checked by comparing page
// images.
std::vector<std::string> Names(uint32_t tag) {
    std::vector<std::string> out;
    for (const ShortString& s : StyleNames(StyleList, tag))
        out.push_back(ShortStringToStd(s));
    return out;
}

// Copies the bytes out, so the result can still be compared after the list is changed or replaced.
std::vector<uint8_t> Bytes(const DataBuffer* list) {
    return std::vector<uint8_t>(DataBytes(list), DataBytes(list) + DataLength(list));
}

// The checked items of a menu.
std::vector<int> Checked(Menu* menu) {
    // Items count from 1, and a null menu gives an empty result.
    std::vector<int> out;
    for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) == 1) out.push_back(i);
    return out;
}

// Holds the window record the pop-up commands work on, and puts a private style list in place of
// the global one for the length of a test. The global pointer must be cleared before
// StyleListCreate, which keeps a list that is already there. At the end the private list is
// disposed before the saved pointer returns, so the saved list is not the one freed. The language
// is set to English because titles and prompts are compared as text.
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
    // Wraps entries in the older form's 16-byte head: the tag at 4, the count as a 16-bit number
    // at 14, the rest zero.
    std::vector<uint8_t> Stored(std::vector<uint8_t> entries, uint32_t count) {
        std::vector<uint8_t> out(16 + entries.size(), 0);
        StoreU32(out.data() + 4, FourCC("styl"));
        int16_t n = int16_t(count);
        std::memcpy(out.data() + 14, &n, 2);
        if (!entries.empty()) std::memcpy(out.data() + 16, entries.data(), entries.size());
        return out;
    }
};

// T must be the attribute struct that belongs to the entry's tag, as the raw values are copied
// into it unchecked. The index runs over the whole list from 1, not within one kind.
template <class T> T ValuesAt(int32_t index) {
    StyleEntry e;
    EXPECT_TRUE(StyleEntryAt(StyleList, index, e));
    T v{};
    std::memcpy(&v, e.values, sizeof v);
    return v;
}

// The name dialog's field.
constexpr int64_t kNameField = 6;

// Answers the next name dialog: notes the name it offers and the title, then types the name and presses OK, or
// presses Cancel for an empty one.
struct NameAnswer {
    std::string offered, title;
    std::string picture; // where the dialog's picture goes, if anywhere
    bool pictured = false;
    // The script holds a pointer to this object and runs later, when the command opens the dialog,
    // so the object has to live until then.
    void Script(const std::string& typed) {
        DialogScript({[this, typed](Win* d) {
                          offered = Text(d, kNameField);
                          title = WinGetTitle(d);
                          // The window is shown and its events are run before the picture is
                          // taken, so that it has been drawn.
                          if (!picture.empty()) {
                              WinShow(d);
                              WinProcessEvents();
                              pictured = WriteWindowPNG(d, picture);
                          }
                          if (typed.empty()) {
                              // Returns at once, since the dialog has been answered and nothing
                              // more may be typed into it.
                              PressCancel(d);
                              return;
                          }
                          TypeOver(d, kNameField, typed);
                          PressOK(d);
                      },
                      0});
    }
};

// An entry of the older stored form: size, tag, the name at 16 and the values from 48.
std::vector<uint8_t> OldEntry(uint32_t size, uint32_t tag, const char* name,
                              std::vector<std::pair<int, uint32_t>> words,
                              std::vector<std::pair<int, uint16_t>> halves) {
    std::vector<uint8_t> e(size, 0);
    StoreU32(e.data(), size);
    StoreU32(e.data() + 4, tag);
    // The name is a length byte at 16 with its text from 17. As the values start at 48, it can
    // hold 31 characters at most.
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
    // The order matters as well as the names, because the style items of a pop-up follow it:
    // "Neutral", second here, is the second style item of the Line menu.
    EXPECT_EQ(Names(kStyleLine), (std::vector<std::string>{"Wire", "Neutral", "Ground", "Dashed"}));
    EXPECT_EQ(Names(kStyleText),
              (std::vector<std::string>{"Designation", "Location", "Position", "Connection", "Article", "Text"}));
    EXPECT_TRUE(Names(kStyleFill).empty());
    StyleEntry e;
    // StyleFindIndex counts from 1 and gives 0 when no entry has both this name and this tag, as
    // the two lookups further down show.
    ASSERT_TRUE(StyleEntryAt(StyleList, StyleFindIndex(StyleList, ShortStringFrom("Article"), kStyleText), e));
    TextAttributes article;
    std::memcpy(&article, e.values, sizeof article);
    EXPECT_EQ(article.font, 21);
    EXPECT_EQ(article.face, 2) << "italic";
    EXPECT_FLOAT_EQ(article.size, 9);
    EXPECT_EQ(StyleFindIndex(StyleList, ShortStringFrom("article"), kStyleText), 0) << "names compare exactly";
    EXPECT_EQ(StyleFindIndex(StyleList, ShortStringFrom("Wire"), kStyleText), 0) << "tags are apart";

    // The list's bytes come back as they were; of a list whose last entry runs past its end the whole entries are
    // kept and the cut one is dropped.
    std::vector<uint8_t> bytes = Bytes(StyleList);
    FillAttributes red{1, 0, 0xFF0000};
    StyleAppend(StyleList, StyleMake(kStyleFill, ShortStringFrom("Red"), &red, sizeof red));
    // This longer list is kept for the damaged cases below; loading the earlier bytes first shows
    // that a load replaces the list and does not add to it.
    std::vector<uint8_t> withFill = Bytes(StyleList);
    EXPECT_EQ(withFill.size(), bytes.size() + 52) << "a fill entry is 52 bytes";
    ASSERT_TRUE(StyleListLoad(bytes));
    EXPECT_EQ(Bytes(StyleList), bytes);
    // Four bytes short, the 52-byte fill entry has only 48 left. It is dropped and the count
    // corrected, which leaves exactly the list without "Red".
    std::vector<uint8_t> cut(withFill.begin(), withFill.end() - 4);
    EXPECT_TRUE(StyleListLoad(cut));
    EXPECT_EQ(Bytes(StyleList), bytes) << "the whole entries, counted anew";
    // Nothing whole at all is no list: it is refused and the list is left alone.
    std::vector<uint8_t> nothing(withFill.begin(), withFill.begin() + 12);
    EXPECT_FALSE(StyleListLoad(nothing));
    EXPECT_EQ(Bytes(StyleList), bytes) << "a refused list leaves the list alone";
    // With a list present this call must change nothing; otherwise the styles a user had stored
    // would be overwritten by the built-in ones.
    StyleListCreate();
    EXPECT_EQ(Bytes(StyleList), bytes) << "a loaded list is kept at start-up";
}

TEST_F(GraphicStyles, TheOlderStoredFormIsConvertedEntryByEntry) {
    std::vector<uint8_t> entries;
    // Appends an entry's bytes directly behind the last one, so the reader must use the size in
    // each entry to reach the next.
    auto add = [&](const std::vector<uint8_t>& e) {
        size_t at = entries.size();
        entries.resize(at + e.size());
        std::memcpy(entries.data() + at, e.data(), e.size());
    };
    // The width 0x00028000 is 163840, and divided by 65536 it gives 2.5. The style kind stands at
    // 48, the caps at 50, the width at 52, the colour at 56 and the first arrow at 60.
    add(OldEntry(64, kStyleLine, "Thick", {{52, 0x00028000}, {56, 0xFF}}, {{48, 3}, {50, 2}, {60, 0x143}, {62, 0}}));
    // An unknown tag in the middle: it must be stepped over by its size, so that the two entries
    // behind it are still found.
    add(OldEntry(56, FourCC("what"), "Skipped", {}, {}));
    // The older fill entry has the wide value at 48 and the kind at 50, so 8 and 1 must come back
    // as wide 8 and kind 1.
    add(OldEntry(56, kStyleFill, "Grey", {{52, 0x808080}}, {{48, 8}, {50, 1}}));
    // The text size is in the same fixed-point form: 0x00070000 is 7. Font and face stand at 48
    // and 50, justification and spacing at 56 and 58.
    add(OldEntry(64, kStyleText, "Small", {{52, 0x00070000}, {60, 0xAA}}, {{48, 21}, {50, 1}, {56, 2}, {58, 256}}));
    ASSERT_TRUE(StyleListLoadOld(Stored(entries, 4)));
    // Four entries are announced and three arrive, so the count is of what was converted and not
    // the stored number.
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
    // In a line style item the kind lies at 4, the caps at 6, the width at 8 and the colour at 12.
    // All four must agree with "Neutral" for its menu item to be checked.
    ItemSetU16(style, 4, 4);
    ItemSetU16(style, 6, 1);
    ItemSetF32(style, 8, 1);
    ItemSetU32(style, 12, 0);
    int32_t plain = Line(0, 20, 100, 20);
    // A width of 3 is enough to differ from the built-in line styles, so nothing may be checked.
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
        // The items have to exist before the update can check them, so filling comes first. With
        // four line styles from item 11 on, "Neutral" is item 12.
        LinePopupFill(menu, 32, &window, StyleNames(StyleList, kStyleLine));
        LinePopupUpdate(menu, &window);
        std::vector<int> styles;
        // Checked items below the styles belong to single attributes such as the width and say
        // nothing about a matching style.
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
    // Read between filling and updating, to learn what the update started from; a mixed selection
    // must leave exactly that.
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
    // Taken before either command, so the cancelled deletion can be compared byte for byte.
    std::vector<uint8_t> before = Bytes(StyleList);
    std::string asked;
    AlertScriptWith([&](const AlertSpec& a) {
        asked = a.message + " " + a.informative;
        return 2; // Cancel
    });
    TextPopupCommand(&window, 9);
    EXPECT_NE(asked.find("Location"), std::string::npos) << asked;
    EXPECT_EQ(Bytes(StyleList), before) << "cancelled: nothing deleted";

    // Answer 1 confirms the question, where 2 above cancelled it.
    AlertScript(1);
    TextPopupCommand(&window, 9);
    // "Connection" has the same values as "Location" but stands later in the list, so it must
    // survive.
    EXPECT_EQ(Names(kStyleText), (std::vector<std::string>{"Designation", "Position", "Connection", "Article", "Text"}))
        << "the first style equal to the pen, and no other";
    EXPECT_EQ(Names(kStyleLine).size(), 4u);

    // Only the size changes, from 9 to 11, which is enough for no text style to match.
    PenSetTextStyle(TextAttributes{21, 0, 11, 0, 256, 0});
    // An alert would use up a scripted answer, so an unchanged number left over shows that no
    // question was put.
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
        // The top byte, 0x44, is the window's transparency. A picked red must change only the
        // lower three bytes, giving 0x44FF0000.
        window.lineColor = 0x44123456;
        // The picker opens on the pen's colour, not the window's: with 0x3300FF00 in the pen it
        // starts at green, and the top byte is left out.
        Pen.lineColor = c.penColor;
        PanelColor seen{};
        // The script writes a colour even when it answers false, so the cancelled case also proves
        // that a colour left behind by Cancel is ignored.
        PanelScriptColor([&](PanelColor& color) {
            seen = color;
            color = PanelColor{0xFFFF, 0x00FF, 0x0000};
            return c.choose;
        });
        LinePopupCommand(&window, 3);
        EXPECT_EQ(PanelColorScriptedLeft(), 0u);
        EXPECT_EQ(PanelLastColorPrompt(), "Choose a color:");
        // The picker works with 16 bits a channel. Multiplying by 257 stretches the range exactly:
        // 0xFF becomes 0xFFFF and 0 stays 0.
        EXPECT_EQ(seen.red, uint16_t(((c.start >> 16) & 0xFF) * 257));
        EXPECT_EQ(seen.green, uint16_t(((c.start >> 8) & 0xFF) * 257));
        EXPECT_EQ(seen.blue, uint16_t((c.start & 0xFF) * 257));
        // The green of 0x00FF falls to 0 when cut to 8 bits. In the inverted case only the
        // starting colour is turned round; the red is stored as it was picked.
        EXPECT_EQ(window.lineColor, c.window) << std::hex << window.lineColor << " (transparency kept)";
    }
    // Fill and text colours take their own items.
    window.option = 0;
    window.fillColor = 0;
    // A transparency of 0x10 is put in first, so the check at the end can tell that the green was
    // merged in and did not replace the whole value.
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
    // The selected text is made at 30 points, far from the editor's size, so the two possible
    // sources cannot be confused.
    Pen.textSize = 30;
    int32_t big = Text(0, 0, 200, "Selected");
    Entry(big)->status |= kStatusSelected;
    g->selCount = 1;
    Win* host = WinCreate(WinOptions{GfxRect{60, 60, 400, 200}, "host"});
    ASSERT_NE(host, nullptr);
    // The view shows the page at twice its size: 18 points on screen are 9 on the page.
    g->page = {0, 0, 500, 700};
    // The editor works in view pixels, so its size is brought back to the page by 500 / 1000: 18
    // becomes 9.
    g->view = {0, 0, 1000, 1400};
    View* editor = TextFieldCreate(WinGetContentView(host), FloatRect{10, 10, 200, 30}, 18, 18, 0);
    ASSERT_NE(editor, nullptr);
    TextFieldSetFont(editor, 21, 0);
    TextFieldSetColor(editor, 0x000000);
    TextFieldSetJust(editor, 0);
    // From here on the page counts as being edited in place, and the update reads the editor
    // although an object is still selected.
    g->textField = editor;
    Menu* menu = MenuCreate("Text");
    TextPopupFill(menu, 64, StyleNames(StyleList, kStyleText));
    TextPopupUpdate(menu, &window);
    EXPECT_FLOAT_EQ(Pen.textSize, 9) << "the edited text's size on the page";
    EXPECT_EQ(Pen.font, 21);
    std::vector<int> styles;
    for (int item : Checked(menu))
        if (item >= kTextFirstStyleItem) styles.push_back(item);
    // Both styles have equal values, so both are checked: the second and the fourth text style,
    // with the first at item 11.
    EXPECT_EQ(styles, (std::vector<int>{12, 14})) << "Location and Connection: 21, plain, 9 pt, black";
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 9)));
    MenuRelease(menu);
    // The page must let go of the editor before its window is disposed, or the record would keep a
    // pointer to a view that is gone.
    g->textField = nullptr;
    WinDispose(host);

    Menu* selection = MenuCreate("Text");
    TextPopupFill(selection, 64, StyleNames(StyleList, kStyleText));
    TextPopupUpdate(selection, &window);
    // The selection has not changed since the first update, so only the missing editor can account
    // for the new size.
    EXPECT_FLOAT_EQ(Pen.textSize, 30) << "without the editor the selection counts";
    MenuRelease(selection);
}

TEST_F(GraphicStyles, SaveStyleOffersANameFromTheSelectionAndStoresTheGatheredValues) {
    // Loaded into the pen for the next line alone; it goes back to 1 before the rectangle is made.
    Pen.lineWidth = 0.5f;
    int32_t thin = Line(0, 0, 100, 0);
    ItemSetU32(ItemOf(thin, kItemLineStyle), 12, 0x00FF0000);
    Pen.lineWidth = 1;
    int32_t box = Rect(0, 20, 50, 50);
    uint8_t* fill = ItemOf(box, kItemFillStyle);
    ASSERT_NE(fill, nullptr);
    // A fill style item has its kind at 4 and its colour at 8, unlike a line style item with its
    // colour at 12.
    ItemSetU16(fill, 4, 1);
    ItemSetU32(fill, 8, 0x00808080);
    int32_t label = Text(0, 100, 200, "Motor");
    uint8_t* text = ItemOf(label, kItemTextStyle);
    ASSERT_NE(text, nullptr);
    // In a text style item the font lies at 4, the face at 6 and the size at 8.
    ItemSetU16(text, 4, 21);
    ItemSetU16(text, 6, 0);
    ItemSetF32(text, 8, 12);
    struct Case {
        const char* what;
        int32_t object;
        void (*command)(GraphicWindowRecord*, int32_t);
        int32_t item;
        uint32_t tag;
        const char* title;
        const char* typed;
    };
    const Case cases[] = {
        {"line", thin, LinePopupCommand, 8, kStyleLine, "Save Line Style", "Red thin"},
        {"fill", box, FillPopupCommand, 7, kStyleFill, "Save Fill Style", "Grey"},
        {"text", label, TextPopupCommand, 8, kStyleText, "Save Text Style", "Label"},
    };
    std::vector<std::string> offered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectOnly({c.object});
        size_t before = Names(c.tag).size();
        // Made anew in each pass and alive until the command returns, as the script set below
        // writes its findings into it.
        NameAnswer answer;
        std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
        std::filesystem::create_directories(folder);
        answer.picture = (folder / (std::string("save_style_") + c.what + ".png")).string();
        answer.Script(c.typed);
        c.command(&window, c.item);
        // A script still waiting here would mean that the command never opened its dialog.
        EXPECT_EQ(DialogScriptedLeft(), 0u);
        EXPECT_TRUE(answer.pictured) << answer.picture;
        EXPECT_EQ(answer.title, c.title);
        offered.push_back(answer.offered);
        std::vector<std::string> names = Names(c.tag);
        ASSERT_EQ(names.size(), before + 1);
        // A name not yet in use for the kind is added behind the others, so it must come out last.
        EXPECT_EQ(names.back(), c.typed);
    }
    // The offered name carries the width of a line or the size of a text; a fill has no such
    // number and gets the bare name.
    EXPECT_EQ(offered[0], "Style name 0.5pt");
    EXPECT_EQ(offered[1], "Style name");
    EXPECT_NE(offered[2].find(" 12pt"), std::string::npos) << offered[2];
    // Searching backwards from position 0 can only match at the very start, so npos means that the
    // name does not begin with "Style".
    EXPECT_EQ(offered[2].rfind("Style", 0), std::string::npos) << "the font's family, not the stand-in: " << offered[2];

    // Looked up by name and tag, because the index runs across the kinds and depends on how many
    // entries stand before this one.
    LineAttributes line = ValuesAt<LineAttributes>(StyleFindIndex(StyleList, ShortStringFrom("Red thin"), kStyleLine));
    EXPECT_FLOAT_EQ(line.width, 0.5f);
    EXPECT_EQ(line.color, 0x00FF0000u);
    FillAttributes grey = ValuesAt<FillAttributes>(StyleFindIndex(StyleList, ShortStringFrom("Grey"), kStyleFill));
    EXPECT_EQ(grey.kind, 1);
    EXPECT_EQ(grey.color, 0x00808080u);
    TextAttributes motor = ValuesAt<TextAttributes>(StyleFindIndex(StyleList, ShortStringFrom("Label"), kStyleText));
    EXPECT_EQ(motor.font, 21);
    EXPECT_FLOAT_EQ(motor.size, 12);

    // Cancelling the dialog stores nothing.
    std::vector<uint8_t> bytes = Bytes(StyleList);
    NameAnswer cancel;
    // An empty text makes the script press Cancel. The line is gathered as before, but not a byte
    // of the list may change.
    cancel.Script("");
    LinePopupCommand(&window, 8);
    EXPECT_EQ(Bytes(StyleList), bytes);
}

TEST_F(GraphicStyles, SavingUnderAnExistingNameOfTheKindAsksBeforeReplacingInPlace) {
    // Differs from the stored "Neutral" in kind, caps, width, colour and arrow, so a replacement
    // that missed a value would show.
    LineAttributes thick{3, 2, 4.0f, 0x0000FF, 0x143, 0};
    std::vector<uint8_t> before = Bytes(StyleList);
    std::string asked;
    AlertScriptWith([&](const AlertSpec& a) {
        asked = a.message + " " + a.informative;
        return 2; // Cancel
    });
    // Returns false when the user declines, which tells the caller that nothing was saved.
    EXPECT_FALSE(StyleSaveLine(ShortStringFrom("Neutral"), thick));
    EXPECT_EQ(asked, "Replace Style: Is the style “Neutral” to be really replaced?");
    EXPECT_EQ(Bytes(StyleList), before) << "cancelled: the style stays";

    AlertScript(1);
    EXPECT_TRUE(StyleSaveLine(ShortStringFrom("Neutral"), thick));
    EXPECT_EQ(Names(kStyleLine), (std::vector<std::string>{"Wire", "Neutral", "Ground", "Dashed"}))
        << "replaced where it stood";
    // Index 2 is the place "Neutral" had before, so the entry was overwritten there and not
    // removed and added again at the end.
    LineAttributes now = ValuesAt<LineAttributes>(2);
    EXPECT_FLOAT_EQ(now.width, 4.0f);
    EXPECT_EQ(now.beginArrow, 0x143);
    // Entries of one kind have the same size, so a replacement must leave the length of the list
    // as it was.
    EXPECT_EQ(Bytes(StyleList).size(), before.size());

    // Names are compared within one kind: a fill style may share a line style's name. A long name is cut to 31.
    size_t alerts = AlertScriptedLeft();
    FillAttributes blue{1, 8, 0x0000FF};
    EXPECT_TRUE(StyleSaveFill(ShortStringFrom("Neutral"), blue));
    EXPECT_EQ(AlertScriptedLeft(), alerts) << "nothing asked";
    EXPECT_EQ(Names(kStyleFill), (std::vector<std::string>{"Neutral"}));
    // Forty letters go in and 31 come out, the most that the entry's name holds.
    std::string longName(40, 'n');
    EXPECT_TRUE(StyleSaveFill(ShortStringFrom(longName), blue));
    EXPECT_EQ(Names(kStyleFill).back(), std::string(31, 'n'));

    // Without a list nothing is asked or stored.
    DataBuffer* list = StyleList;
    // The pointer is kept aside and put back at the end of the test, since TearDown disposes
    // whatever StyleList points to.
    StyleList = nullptr;
    EXPECT_FALSE(StyleSaveText(ShortStringFrom("X"), TextAttributes{21, 0, 9, 0, 256, 0}));
    LinePopupCommand(&window, 8);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    StyleList = list;
}

TEST_F(GraphicStyles, ApplyingAStyleSetsTheWindowAndTheUnlockedSelectionAsOneUndoStep) {
    LineAttributes arrowed{2, 0, 2.5f, 0x00FF00, 0x243, 0x143};
    // Becomes the fifth line style behind the four built-in ones, which is why its menu item is
    // the first style item plus 4.
    StyleAppend(StyleList, StyleMake(kStyleLine, ShortStringFrom("Arrowed"), &arrowed, sizeof arrowed));
    FillAttributes hatch{0x1003, 12, 0x0000FF};
    StyleAppend(StyleList, StyleMake(kStyleFill, ShortStringFrom("Hatch"), &hatch, sizeof hatch));

    Pen.beginArrow = 0x0101;
    Pen.endArrow = 0;
    // The flag gives the line an arrow item, filled from the pen's arrows, so those are set
    // beforehand. Without that item the style's arrows would have nowhere to go.
    ObjNewLine(g, 0, 0, 100, 0, kFlagArrows);
    int32_t line = Count();
    // This line was made without the fixture's builder, so its bounds have to be computed by hand.
    ObjUpdateBounds(g, Entry(line));
    int32_t box = Rect(0, 20, 50, 50);
    int32_t locked = Rect(100, 20, 50, 50);
    Entry(locked)->status |= kStatusLocked;

    struct Case {
        const char* what;
        void (*command)(GraphicWindowRecord*, int32_t);
        int32_t item;
        int32_t undoKind;
    };
    const Case cases[] = {
        {"line style 5 (Arrowed)", LinePopupCommand, kLineFirstStyleItem + 4, kUndoLineStyle},
        {"fill style 1 (Hatch)", FillPopupCommand, kFillFirstStyleItem, kUndoFill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selected anew for each case, because the undo steps of the previous case have set their
        // own selection.
        Select({line, box, locked});
        // Images leave out the selected bits, so only changes to the drawing itself count in the
        // comparisons.
        std::vector<uint8_t> before = Image();
        c.command(&window, c.item);
        ASSERT_NE(UndoCurrentAction(g), nullptr);
        EXPECT_EQ(UndoCurrentAction(g)->kind, c.undoKind);
        std::vector<uint8_t> after = Image();
        EXPECT_NE(after, before);
        // The first call undoes and the second does it again. The line style therefore stays on
        // the objects when the fill case begins.
        UndoPerform(g);
        EXPECT_EQ(Image(), before) << FirstDifference(Image(), before);
        UndoPerform(g);
        EXPECT_EQ(Image(), after) << FirstDifference(Image(), after);
    }
    // The window's attributes and the unlocked objects hold the styles; the locked rectangle kept its own.
    EXPECT_EQ(window.lineDash, 2);
    EXPECT_FLOAT_EQ(window.lineSize, 2.5f);
    EXPECT_EQ(window.lineFore, 0x243);
    EXPECT_EQ(window.fillKind, 0x1003);
    EXPECT_EQ(window.fillWide, 12);
    EXPECT_EQ(ItemU16(ItemOf(line, kItemLineArrow), 4), 0x243);
    EXPECT_EQ(ItemU16(ItemOf(line, kItemLineArrow), 6), 0x143);
    // A rectangle takes the width from the line style as well, though it has no arrows to change.
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(box, kItemLineStyle), 8), 2.5f);
    EXPECT_EQ(ItemU16(ItemOf(box, kItemFillStyle), 4), 0x1003);
    // Still the width of 1 that the pen had when the rectangle was made.
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(locked, kItemLineStyle), 8), 1.0f);
    EXPECT_NE(ItemU16(ItemOf(locked, kItemFillStyle), 4), 0x1003);

    // A style item past the list's styles changes nothing, not even the window.
    window.lineSize = 7;
    // Zero serves as a marker: a command that touches the drawing sets a date here.
    g->modifyDate = 0;
    // This asks for the 21st line style where only five exist.
    LinePopupCommand(&window, kLineFirstStyleItem + 20);
    EXPECT_FLOAT_EQ(window.lineSize, 7);
    EXPECT_EQ(g->modifyDate, 0u);

    // Nothing selected: only the window takes the style, and no step is recorded.
    GraphicDeselectAll(g);
    g->selCount = 0;
    const UndoAction* last = UndoCurrentAction(g);
    // The kind is copied out, so the comparison after the command does not depend on the old
    // action still being there.
    uint32_t lastKind = last ? last->kind : 0;
    std::vector<uint8_t> image = Image();
    LinePopupCommand(&window, kLineFirstStyleItem + 1); // Neutral
    // Kind 4 and size 1 are the values of "Neutral", so the choice still reached the window
    // without a selection.
    EXPECT_EQ(window.lineDash, 4);
    EXPECT_FLOAT_EQ(window.lineSize, 1);
    EXPECT_EQ(Image(), image);
    EXPECT_EQ(UndoCurrentAction(g) ? UndoCurrentAction(g)->kind : 0, lastKind);
}

TEST_F(GraphicStyles, ATextStyleGoesToTheSelectionAsOneStepOrToTheOpenEditorWithoutOne) {
    int32_t label = Text(0, 0, 200, "Motor");
    // The label starts at 15 points, away from the 9 of "Article", so that applying the style
    // makes a visible change.
    ItemSetF32(ItemOf(label, kItemTextStyle), 8, 15);
    SelectOnly({label});
    std::vector<uint8_t> before = Image();
    TextPopupCommand(&window, kTextFirstStyleItem + 4); // Article: Helvetica, italic, 9 pt
    ASSERT_NE(UndoCurrentAction(g), nullptr);
    EXPECT_EQ(UndoCurrentAction(g)->kind, kUndoTextStyle);
    EXPECT_EQ(window.textFace, 2);
    EXPECT_FLOAT_EQ(window.textSize, 9);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(label, kItemTextStyle), 8), 9);
    // A face of 2 is italic, and it must reach the object as well as the window.
    EXPECT_EQ(ItemI16(ItemOf(label, kItemTextStyle), 6), 2);
    std::vector<uint8_t> after = Image();
    UndoPerform(g);
    EXPECT_EQ(Image(), before) << FirstDifference(Image(), before);
    UndoPerform(g);
    EXPECT_EQ(Image(), after) << FirstDifference(Image(), after);

    // The same text edited in place: the view shows the page at twice its size, in colour.
    Override<uint32_t> colour{DrawMode, DrawMode | 0x100};
    Win* host = WinCreate(WinOptions{GfxRect{60, 60, 400, 200}, "host"});
    ASSERT_NE(host, nullptr);
    g->page = {0, 0, 500, 700};
    g->view = {0, 0, 1000, 1400};
    View* editor = TextFieldCreate(WinGetContentView(host), FloatRect{10, 10, 200, 30}, 18, 18, 0);
    ASSERT_NE(editor, nullptr);
    TextFieldSetFont(editor, 21, 0);
    TextFieldSetColor(editor, 0x000000);
    // An editor that exists is not enough: editing counts as active only once the page has been
    // told of it.
    EXPECT_FALSE(EditIsActive(g));
    EXPECT_FALSE(EditIsActive(nullptr));
    g->textField = editor;
    // Names the object behind the editor, which is how a command knows where to store the new
    // style.
    g->editIndex = label;
    EXPECT_TRUE(EditIsActive(g));
    const UndoAction* step = UndoCurrentAction(g);
    // The label's earlier step is still the current one. Its kind is noted to show that nothing of
    // another kind is recorded during editing.
    uint32_t stepKind = step ? step->kind : 0;
    g->modifyDate = 0;

    TextPopupCommand(&window, kTextFirstStyleItem + 5); // Text: Helvetica, italic, 12 pt
    // The view is 1000 wide for a page of 500, so 12 points are shown as 24, while the object
    // itself stores 12.
    EXPECT_EQ(TextFieldGetFontSize(editor), 24) << "12 points on the page at the view's zoom";
    int32_t font = 0, face = 0;
    TextFieldGetFontAndFace(editor, font, face);
    EXPECT_EQ(face & 2, 2) << "italic";
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(label, kItemTextStyle), 8), 12) << "the edited object follows";
    EXPECT_NE(g->modifyDate, 0u);

    struct Case {
        const char* what;
        std::function<void()> command;
        int32_t editorSize;
        uint32_t editorColor;
        float objectSize;
        uint32_t objectColor;
    };
    // The cases run in order on the same text and build on each other: the size of 18, shown as
    // 36, stays through the colour cases. The last argument is the mask of bits to keep, so
    // 0x00FF0000 with 0x33000000 becomes 0x33FF0000.
    const Case cases[] = {
        {"a size", [&] { TextSizeCommand(&window, 5); }, 36, 0x000000, 18, 0},
        {"a colour", [&] { GraphicTextColor(g, 0xFF0000, 0xFF000000); }, 36, 0xFF0000, 18, 0xFF0000},
        {"a transparency is the object's alone", [&] { GraphicTextTransparency(g, 0x33000000, 0x00FFFFFF); }, 36,
         0xFF0000, 18, 0x33FF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.command();
        EXPECT_EQ(TextFieldGetFontSize(editor), c.editorSize);
        EXPECT_EQ(TextFieldGetColor(editor), c.editorColor);
        EXPECT_FLOAT_EQ(ItemF32(ItemOf(label, kItemTextStyle), 8), c.objectSize);
        EXPECT_EQ(ItemU32(ItemOf(label, kItemTextStyle), 16), c.objectColor);
    }
    step = UndoCurrentAction(g);
    EXPECT_EQ(step ? step->kind : 0, stepKind) << "no undo step while editing in place";

    g->textField = nullptr;
    WinDispose(host);
}

TEST_F(GraphicStyles, StyleCopyPicksUpAnObjectsAttributesAndStylePasteLaysThemOntoOthers) {
    Win* host = WinCreate(WinOptions{GfxRect{60, 60, 400, 200}, "host"});
    ASSERT_NE(host, nullptr);
    // StyleCopy and StylePaste are given only the page and reach the window's attributes through
    // it, so the window must be tied to both its record and the page.
    WindowSetRecord(host, &window.head);
    g->window = host;

    Pen.beginArrow = 0x243;
    Pen.endArrow = 0;
    ObjNewLine(g, 0, 0, 100, 0, kFlagArrows);
    int32_t source = Count();
    uint8_t* style = ItemOf(source, kItemLineStyle);
    ItemSetU16(style, 4, 2);
    ItemSetU16(style, 6, 0);
    ItemSetF32(style, 8, 3);
    ItemSetU32(style, 12, 0xFF0000);
    int32_t plain = Line(0, 20, 100, 20);
    // These arrow values have bits set in the top four, so the paste can be seen to replace only
    // the lower twelve.
    Pen.beginArrow = 0xF101;
    Pen.endArrow = 0x8101;
    ObjNewLine(g, 0, 40, 100, 40, kFlagArrows);
    int32_t arrows = Count();
    Pen.beginArrow = Pen.endArrow = 0;
    int32_t locked = Rect(0, 60, 50, 50);
    Entry(locked)->status |= kStatusLocked;
    uint16_t lockedFill = ItemU16(ItemOf(locked, kItemFillStyle), 4);

    // Copy: nothing without a current object, else the line attributes and their flag.
    g->selIndex = 0;
    // A value to recognise: it must stay while no object is current, and be replaced, not added
    // to, once a line is copied.
    window.copyFlags = 0x7000;
    StyleCopy(g);
    EXPECT_EQ(window.copyFlags, 0x7000u);
    g->selIndex = source;
    StyleCopy(g);
    EXPECT_EQ(window.copyFlags, kCopiedLine);
    EXPECT_EQ(window.lineDash, 2);
    EXPECT_FLOAT_EQ(window.lineSize, 3);
    EXPECT_EQ(window.lineColor, 0xFF0000u);
    EXPECT_EQ(window.lineFore, 0x243);

    // Paste onto three selected objects: the locked one keeps its attributes.
    uint8_t* lockedStyle = ItemOf(locked, kItemLineStyle);
    // The bytes are copied out, because the paste could otherwise change both sides of the
    // comparison.
    std::vector<uint8_t> lockedBefore(lockedStyle, lockedStyle + ItemSize(lockedStyle));
    Select({plain, arrows, locked});
    g->modifyDate = 0;
    EXPECT_TRUE(StylePaste(g));
    EXPECT_NE(g->modifyDate, 0u);
    // Looked up again, as the pointer from before the paste need not still be valid.
    lockedStyle = ItemOf(locked, kItemLineStyle);
    EXPECT_EQ(std::vector<uint8_t>(lockedStyle, lockedStyle + ItemSize(lockedStyle)), lockedBefore)
        << "a locked object is left as it is";
    for (int32_t i : {plain, arrows}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ItemU16(ItemOf(i, kItemLineStyle), 4), 2);
        EXPECT_FLOAT_EQ(ItemF32(ItemOf(i, kItemLineStyle), 8), 3);
        EXPECT_EQ(ItemU32(ItemOf(i, kItemLineStyle), 12), 0xFF0000u);
    }
    EXPECT_EQ(ItemOf(plain, kItemLineArrow), nullptr) << "a line without arrows gets none";
    // From 0xF101 the paste keeps 0xF000 and adds the copied 0x243, giving 0xF243. The other end
    // keeps 0x8000 and takes no arrow.
    EXPECT_EQ(ItemU16(ItemOf(arrows, kItemLineArrow), 4), 0xF243) << "bits 12..15 kept";
    EXPECT_EQ(ItemU16(ItemOf(arrows, kItemLineArrow), 6), 0x8000);
    EXPECT_EQ(ItemU16(ItemOf(locked, kItemFillStyle), 4), lockedFill) << "no fill was picked up";

    // Texts: the spacing keeps its sign; the current object alone takes the paste when fewer than two are selected.
    int32_t from = Text(0, 200, 200, "From");
    uint8_t* t = ItemOf(from, kItemTextStyle);
    ItemSetU16(t, 6, 1);
    ItemSetF32(t, 8, 15);
    ItemSetU16(t, 14, 384);
    int32_t to = Text(0, 300, 200, "To");
    // A negative spacing on the target: the copied 384 gives only the amount, so the result must
    // be -384 and not 384.
    ItemSetU16(ItemOf(to, kItemTextStyle), 14, uint16_t(int16_t(-256)));
    int32_t other = Text(0, 400, 200, "Other");
    float otherSize = ItemF32(ItemOf(other, kItemTextStyle), 8);
    g->selIndex = from;
    StyleCopy(g);
    EXPECT_TRUE(window.copyFlags & kCopiedText);
    EXPECT_EQ(window.textLine, 384);
    GraphicDeselectAll(g);
    g->selCount = 0;
    // With nothing selected, the current object is the one that receives the paste.
    g->selIndex = to;
    EXPECT_TRUE(StylePaste(g));
    EXPECT_EQ(ItemI16(ItemOf(to, kItemTextStyle), 14), -384);
    EXPECT_EQ(ItemI16(ItemOf(to, kItemTextStyle), 6), 1);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(to, kItemTextStyle), 8), 15);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(other, kItemTextStyle), 8), otherSize) << "not the current object: untouched";

    // No current object and fewer than two selected: nothing changes and the drawing is not marked.
    g->selIndex = 0;
    // Cleared again after the earlier paste had set it, so that any new mark would be noticed.
    g->modifyDate = 0;
    std::vector<uint8_t> image = Image();
    EXPECT_FALSE(StylePaste(g));
    EXPECT_EQ(Image(), image);
    EXPECT_EQ(g->modifyDate, 0u);

    // The ties are cut before the window goes, and the record belongs to the fixture, so neither
    // side is left pointing at the other.
    g->window = nullptr;
    WindowSetRecord(host, nullptr);
    WinDispose(host);
}

TEST_F(GraphicStyles, StylePasteIsOneUndoStepAndLeavesLockedObjectsAlone) {
    Win* host = WinCreate(WinOptions{GfxRect{60, 60, 400, 200}, "host"});
    ASSERT_NE(host, nullptr);
    WindowSetRecord(host, &window.head);
    g->window = host;

    int32_t source = Rect(0, 0, 40, 40);
    uint8_t* style = ItemOf(source, kItemLineStyle);
    // A width of 4 against the usual 1 marks every object that the paste has reached.
    ItemSetF32(style, 8, 4);
    ItemSetU32(style, 12, 0x0000FF);
    int32_t a = Rect(0, 60, 40, 40);
    int32_t b = Rect(60, 60, 40, 40);
    int32_t locked = Rect(120, 60, 40, 40);
    Entry(locked)->status |= kStatusLocked;
    g->selIndex = source;
    StyleCopy(g);

    // Several selected, and the locked one alone as the current object.
    struct Case {
        const char* what;
        std::vector<int32_t> selected;
        int32_t current;
        bool pasted;
    };
    // The second object appears in two cases, so each case has to leave the drawing as it found
    // it. The last case has a current object, but a locked one, and must report that nothing was
    // pasted.
    const Case cases[] = {
        {"three selected, one locked", {a, b, locked}, a, true},
        {"one selected", {b}, b, true},
        {"the locked one alone", {locked}, locked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears what the undo of the previous case selected, so that only this case's
        // objects are chosen.
        GraphicDeselectAll(g);
        for (int32_t i : c.selected)
            Entry(i)->status |= kStatusSelected;
        g->selCount = int32_t(c.selected.size());
        g->selIndex = c.current;
        const UndoAction* last = UndoCurrentAction(g);
        uint32_t lastKind = last ? last->kind : 0;
        std::vector<uint8_t> before = Image();
        EXPECT_EQ(StylePaste(g), c.pasted);
        EXPECT_FLOAT_EQ(ItemF32(ItemOf(locked, kItemLineStyle), 8), 1.0f) << "the locked object kept its width";
        if (!c.pasted) {
            EXPECT_EQ(Image(), before);
            // An empty step would cost the user an undo that does nothing, so the last action must
            // be of the same kind as before.
            EXPECT_EQ(UndoCurrentAction(g) ? UndoCurrentAction(g)->kind : 0, lastKind) << "no step for nothing";
            continue;
        }
        std::vector<uint8_t> after = Image();
        // Without a real change the undo comparisons below would hold for any result, so the test
        // stops here.
        ASSERT_NE(after, before);
        for (int32_t i : c.selected) {
            if (i != locked) {
                EXPECT_FLOAT_EQ(ItemF32(ItemOf(i, kItemLineStyle), 8), 4);
            }
        }
        // One undo gives everything back, a second one pastes again.
        UndoPerform(g);
        EXPECT_EQ(Image(), before) << FirstDifference(Image(), before);
        UndoPerform(g);
        EXPECT_EQ(Image(), after) << FirstDifference(Image(), after);
        // A third call takes the paste away once more. Otherwise the second case would paste onto
        // an object that already has the style, and its image would not change.
        UndoPerform(g);
    }

    // Released in the same order as in the previous test: page and record first, then the window.
    g->window = nullptr;
    WindowSetRecord(host, nullptr);
    WinDispose(host);
}
