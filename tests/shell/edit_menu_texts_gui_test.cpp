// The Edit menu's text services on the sample project in its window: Translate with the translation file chosen
// through Edit > Translation File, Check Spelling in the in-place editor (never in the find field), the find options
// pop-up of the find bar, and the paste of a page's objects into a symbol editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/preferences_record.h"
#include "editing/clipboard.h"
#include "editing/find_replace.h"
#include "editing/text_edit_hooks.h"
#include "platform/locale.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "render/translation.h"
#include "shell/edit_commands.h"
#include "shell/find_commands.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "support/graphic_handle.h"
#include "ui/item_bar.h"
#include "ui/popup_menus.h"
#include "ui/text_field.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t C(const char (&s)[5]) {
    return FourCC(s);
}

// A UTF-16 little-endian file with a byte-order mark, as the translation files are.
void WriteUtf16(const std::string& path, const std::string& text) {
    std::u16string u;
    LocaleUTF8ToUTF16(text, u);
    u.insert(u.begin(), char16_t(0xFEFF));
    std::ofstream out(path, std::ios::binary);
    for (char16_t c : u) {
        char pair[2] = {char(uint16_t(c) & 0xFF), char(uint16_t(c) >> 8)};
        out.write(pair, 2);
    }
}

std::string ReadUtf16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::u16string u;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        u.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    std::string out;
    LocaleUTF16ToUTF8(u, out);
    return out;
}

class EditMenuTexts : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w, nullptr);
        g = w->graphic;
        ASSERT_NE(g, nullptr);
    }
    void TearDown() override {
        if (GraphicWindowRecord* now = ProjectWindow ? GraphicWindowRecordOf(ProjectWindow) : nullptr) {
            if (now->graphic) EditCancel(now->graphic);
            if (now->barField) GraphicWindowCommitFindField(now);
        }
        TranslationClose();
        Translation.state &= ~(kTranslationAvailable | kTranslationOn);
        Translation.url.clear();
        prf.PrfAppOption = savedOptions_;
        SearchOptions = savedSearch_;
        FindSetTextUTF8("");
        ProjectWindowTest::TearDown();
    }

    // The Edit menu's item of that tag, its marks and title brought up to date.
    MenuItem* EditItem(int64_t tag) {
        MenuUpdateFront();
        Menu* bar = MenuBarGet();
        Menu* edit = nullptr;
        for (int i = 1; bar && i <= MenuCountItems(bar); ++i)
            if (MenuItemGetTag(MenuGetItem(bar, i)) == 258) edit = MenuItemGetSubmenu(MenuGetItem(bar, i));
        if (!edit) return nullptr;
        EditMenuUpdateTextItems(edit);
        for (int i = 1; i <= MenuCountItems(edit); ++i)
            if (MenuItemGetTag(MenuGetItem(edit, i)) == tag) return MenuGetItem(edit, i);
        return nullptr;
    }

    int32_t First(uint8_t kind) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) == kind && !(e->status & kStatusDeleted)) return i;
        }
        return 0;
    }

    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
    uint32_t savedOptions_ = prf.PrfAppOption;
    uint32_t savedSearch_ = SearchOptions;
};

TEST_F(EditMenuTexts, TranslateDrawsThroughTheChosenTranslationFileAndWritesItsNewTextsBack) {
    std::string dictionary = tmp_ / "Deutsch.txt";
    WriteUtf16(dictionary, "Deutsch\n*Hello\n>Hallo\n");
    MenuItem* translate = EditItem(21);
    ASSERT_NE(translate, nullptr);
    EXPECT_FALSE(EditMenuItemEnabled(ProjectWindow, 21)) << "no file chosen yet";

    // Choosing the file runs the translation over the project: the file gains the pages' texts it lacked, and a
    // note names the file and counts them.
    CountAlerts();
    PanelScript({dictionary});
    EditMenuCommandOn(ProjectWindow, 22);
    EXPECT_EQ(PanelScriptedLeft(), 0u);
    ASSERT_TRUE(Translation.state & kTranslationAvailable);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("Deutsch.txt"), std::string::npos) << alerts_[0];
    EXPECT_NE(alerts_[0].find("were added"), std::string::npos) << alerts_[0];
    std::string collected = ReadUtf16(dictionary);
    EXPECT_EQ(collected.rfind("\uFEFFDeutsch\n*Hello\n>Hallo\n", 0), 0u) << collected;
    EXPECT_GT(collected.size(), std::string("\uFEFFDeutsch\n*Hello\n>Hallo\n").size()) << "the project's texts";
    alerts_.clear();
    EXPECT_TRUE(EditMenuItemEnabled(ProjectWindow, 21));
    translate = EditItem(21);
    EXPECT_EQ(MenuItemGetTitle(translate), "Translate into \u201CDeutsch\u201D");
    EXPECT_EQ(MenuItemGetState(translate), 0);

    // On: the dictionary is loaded, the page is drawn through it, and the texts it did not know are added.
    EditMenuCommandOn(ProjectWindow, 21);
    EXPECT_TRUE(Translation.state & kTranslationOn);
    EXPECT_TRUE(Translation.loaded);
    EXPECT_EQ(MenuItemGetState(EditItem(21)), 1);
    std::string drawn = "Hello";
    TranslateUTF8(drawn, 256);
    EXPECT_EQ(drawn, "Hallo");
    Screenshot("translate_on");
    // Off: the grown dictionary is written back to the chosen file, the known entry kept.
    EditMenuCommandOn(ProjectWindow, 21);
    EXPECT_FALSE(Translation.state & kTranslationOn);
    EXPECT_FALSE(Translation.loaded);
    std::string written = ReadUtf16(dictionary);
    EXPECT_EQ(written.rfind("\uFEFFDeutsch\n*Hello\n>Hallo\n", 0), 0u) << written;
    EXPECT_GT(written.size(), std::string("\uFEFFDeutsch\n*Hello\n>Hallo\n").size())
        << "the page's other texts were added as entries";

    // A file that is no translation file: its message, and Translate is off and disabled.
    std::string broken = tmp_ / "broken.txt";
    std::ofstream(broken, std::ios::binary) << "abc";
    CountAlerts();
    PanelScript({broken});
    EditMenuCommandOn(ProjectWindow, 22);
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_FALSE(Translation.state & kTranslationAvailable);
    EXPECT_FALSE(EditMenuItemEnabled(ProjectWindow, 21));
    EditMenuCommandOn(ProjectWindow, 21);
    EXPECT_FALSE(Translation.state & kTranslationOn);
}

TEST_F(EditMenuTexts, CheckSpellingFollowsThePreferenceInTheEditorOnly) {
    prf.PrfAppOption &= ~kPrfAppSpelling;
    int32_t text = First(kKindText);
    ASSERT_GT(text, 0);
    g->selIndex = text;
    ASSERT_EQ(EditOpenObject(g), -1);
    View* editor = g->textField;
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(TextViewGetSpellCheck(editor));
    EXPECT_EQ(MenuItemGetState(EditItem(C("aspc"))), 0);

    // Switched on while the editor is open: the preference bit, the mark and the open editor follow.
    EditMenuCommandOn(ProjectWindow, C("aspc"));
    EXPECT_TRUE(prf.PrfAppOption & kPrfAppSpelling);
    EXPECT_EQ(MenuItemGetState(EditItem(C("aspc"))), 1);
    EXPECT_TRUE(TextViewGetSpellCheck(editor));
    if (TextViewSpellingAvailable()) {
        TextFieldSetText(editor, "Motor qzxwvkj");
        EXPECT_TRUE(WinRunUntil([&] { return !TextViewMisspelledRanges(editor).empty(); }, 5))
            << "the made-up word is marked";
    }
    EditCancel(g);

    // An editor and a find field opened while it is on check from the start.
    g->selIndex = text;
    ASSERT_EQ(EditOpenObject(g), -1);
    EXPECT_TRUE(TextViewGetSpellCheck(g->textField));
    // Off again with the editor open: it stops checking.
    EditMenuCommandOn(ProjectWindow, C("aspc"));
    EXPECT_FALSE(prf.PrfAppOption & kPrfAppSpelling);
    EXPECT_FALSE(TextViewGetSpellCheck(g->textField));
    EXPECT_EQ(MenuItemGetState(EditItem(C("aspc"))), 0);
    EditCancel(g);

    // The find field holds a search text: it never checks spelling, whether it opens with the preference on or
    // the preference changes while it is open.
    EditMenuCommandOn(ProjectWindow, C("aspc"));
    EditMenuCommandOn(ProjectWindow, 16);
    ASSERT_EQ(GraphicWindowOpenFindField(w, kFindFieldItem), -1);
    EXPECT_FALSE(TextViewGetSpellCheck(static_cast<View*>(w->barField)));
    EditMenuCommandOn(ProjectWindow, C("aspc"));
    EditMenuCommandOn(ProjectWindow, C("aspc"));
    EXPECT_TRUE(prf.PrfAppOption & kPrfAppSpelling);
    EXPECT_FALSE(TextViewGetSpellCheck(static_cast<View*>(w->barField)));
}

// Each key typed into the in-place editor, a deleting one too, runs the text-changed handler that brings the Edit
// menu's text items up to date; with none installed a change asks for nothing.
TEST_F(EditMenuTexts, EveryKeyTypedIntoTheEditorRunsTheTextChangedHandler) {
    int32_t text = First(kKindText);
    ASSERT_GT(text, 0);
    g->selIndex = text;
    ASSERT_EQ(EditOpenObject(g), -1);
    View* editor = g->textField;
    ASSERT_NE(editor, nullptr);
    TextFieldSetFocus(editor, true);
    WinProcessEvents();
    int changes = 0;
    TextFieldChangedHandler previous = TextFieldSetChangedHandler([&changes] { ++changes; });
    AtScopeEnd restore([&previous] { TextFieldSetChangedHandler(previous); });
    auto key = [&](uint32_t character) {
        WinKeyEvent k;
        k.character = character;
        if (character >= 32 && character != 127) k.text = std::string(1, char(character));
        TextViewKeyPress(editor, k);
    };
    TextFieldSelectAll(editor);
    changes = 0;
    key('K');
    key('1');
    key(8);
    EXPECT_EQ(TextFieldCopyUTF8(editor), "K");
    EXPECT_GE(changes, 3) << "every key";
    TextFieldSetChangedHandler(nullptr);
    key('2');
    EXPECT_EQ(TextFieldCopyUTF8(editor), "K2") << "the key still types without a handler";
    EditCancel(g);
}

TEST_F(EditMenuTexts, TheFindOptionsPopUpTogglesTheOptionsTheSearchUses) {
    EditMenuCommandOn(ProjectWindow, 16);
    ASSERT_TRUE(w->findBar);
    // The pop-up opens from a click on the find field's left end.
    FloatRect field{};
    ItemBarGetItemFrame(w->findBar, ItemBarGetItem(w->findBar, 1), field);
    float x = field.x + 6, y = field.y + field.h / 2;
    int32_t index = 0;
    ASSERT_EQ(ItemBarHitTest(w->findBar, x, y, index), kHitPopup);
    ASSERT_EQ(index, 1);

    SearchOptions = 0; // match case, this page only
    FindSetTextUTF8("hello");
    FindRewindPage(g, kFindForward);
    EXPECT_EQ(FindNext(w, kFindForward), 0) << "the sample writes \"Hello\"";

    struct Case {
        int item;
        uint32_t options;
    };
    const Case cases[] = {
        {1, kFindIgnoreCase},                                    // "Match case" unchecked
        {3, kFindIgnoreCase | kFindAllPages},                    // "Search in all pages"
        {2, kFindIgnoreCase | kFindAllPages | kFindStartsWith},  // "Starts with"
        {2, kFindIgnoreCase | kFindAllPages},                    // and off again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        MenuScriptPopUp({{c.item}, {}});
        FindBarClick(w, x, y);
        EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "the pop-up opened";
        EXPECT_EQ(SearchOptions, c.options);
    }
    FindRewindPage(w->graphic, kFindForward);
    EXPECT_GT(FindNext(w, kFindForward), 0) << "without case the word is found";
    // The menu shows the options as marks.
    Menu* menu = SearchMenu(72, true); // the find options
    ASSERT_NE(menu, nullptr);
    SearchMenuUpdate(menu, true);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 1)), 0);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 2)), 0);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 3)), 1);
    MenuRelease(menu);
}

TEST_F(EditMenuTexts, APagesSymbolPastesIntoASymbolEditorAsPlainObjects) {
    // Every object of page 1: placed symbols with their label fields, a list table, shapes and texts.
    GraphicDeselectAll(g);
    int32_t symbols = 0, lists = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e->status & kStatusDeleted) continue;
        e->status |= kStatusSelected;
        symbols += ObjStatusKind(e->status) == kKindSymb;
        lists += ObjStatusKind(e->status) == kKindList;
    }
    GraphicRecountSelection(g);
    ASSERT_GT(symbols, 0) << "the sample places symbols";
    ASSERT_GT(lists, 0);
    FloatRect frame{};
    GraphicGetFrame(g, frame, 1);
    std::vector<uint8_t> stream = ScrapStreamCreate(frame);
    ScrapAppendSelection(g, stream);

    TestGraphic canvas(1, kGraphicCanvas);
    GraphicRecord* c = canvas.g;
    c->draw = {0, 0, 2000, 2000};
    ASSERT_TRUE(ScrapPaste(c, stream.data(), stream.size(), 0));
    int32_t fields = 0, plain = 0;
    for (int32_t i = 1; i <= ObjIndexCount(c); ++i) {
        ObjectEntry* e = ObjIndexEntry(c, i);
        uint8_t kind = ObjStatusKind(e->status);
        SCOPED_TRACE(i);
        EXPECT_NE(kind, kKindSymb) << "no placed symbol in a symbol";
        EXPECT_NE(kind, kKindList) << "no list table in a symbol";
        EXPECT_NE(kind, kKindBegSymbol) << "no symbol head";
        if (kind >= 0xC1 && kind <= 0xCF) {
            ++fields;
            EXPECT_TRUE(e->status & kStatusSelected) << "label fields come selected";
        }
        if (kind == kKindLine || kind == kKindRect || kind == kKindOval || kind == kKindArc) ++plain;
    }
    EXPECT_GT(fields, 0);
    EXPECT_GT(plain, 0) << "the symbols' drawings became plain objects";
}

} // namespace
