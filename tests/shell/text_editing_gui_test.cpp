// In-place text editing in the program's own schematic window on the sample project: the editor laid over a text,
// a page field, a memo, a list cell and a designation field, typing through the key filters, Return, Enter, Tab,
// Shift-Tab, Escape and clicks, following zoom and scroll, designations that rename a device or are refused, and
// screenshots of the editor and of a context menu in English and German.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "editing/apply_page_fields.h"
#include "editing/object_clicks.h"
#include "editing/text_edit_hooks.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "lists/reference_sync.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "shell/page_view.h"
#include "support/menu_shot.h"
#include "support/test_paths.h"
#include "ui/text_field.h"

namespace {

std::string StoredText(GraphicRecord* g, int32_t index) {
    const uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, index)->offset);
    return std::string(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(ItemTextLength(item)));
}

std::string KenName(uint32_t ref) {
    ShortString s;
    SymRefGetKenName(s, ref, 0);
    return std::string(ShortStringView(s));
}

struct TextEditing : ProjectWindowTest {
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w, nullptr);
        g = w->graphic;
        ASSERT_NE(g, nullptr);
        Pump();
    }
    void TearDown() override {
        if (g) EditCancel(g);
        ProjectWindowTest::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
    }
    int32_t First(uint8_t kind) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) == kind && !(e->status & kStatusDeleted)) return i;
        }
        return 0;
    }
    int32_t Open(int32_t index) {
        g->selIndex = index;
        return EditOpenObject(g);
    }
    void Type(const std::u16string& text) {
        for (char16_t c : text)
            (void)EditHandleKey(w, c, c < 128 ? c : 0, 0);
    }
    int32_t Key(uint32_t keyByte, uint32_t modifiers = 0) { return EditHandleKey(w, keyByte, keyByte, modifiers); }
    std::string EditorText() { return TextFieldCopyUTF8(g->textField); }
    GfxRect EditorFrame() { return ViewGetFrame(g->textField); }
    // A document rectangle in page-view points, as the page view shows it now.
    FloatRect InView(const FloatRect& r) {
        float sx = g->view.w / g->page.w, sy = g->view.h / g->page.h;
        return {g->view.x + (r.x - g->page.x) * sx, g->view.y + (r.y - g->page.y) * sy, r.w * sx, r.h * sy};
    }
    // A designation field bound to the reference, in a symbol of its own on the shown page; the field's index.
    int32_t DesignationField(uint32_t ref, float x, float y, const char* text = "") {
        ObjNewSymbolBegin(g, {x - 10, y - 10, 80, 50}, 0, 0);
        SymbItem item{};
        item.head = {kKindSymb, sizeof(SymbItem)};
        item.frame = {x - 10, y - 10, 20, 20};
        item.kind = SymRefGetKind(ref);
        item.symbol = int32_t(ref);
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, y});
        FieldItemHead h{};
        h.code = 0xC1;
        h.frame = {x, y + 20, 60, 10};
        h.argument = SymRefGetKind(ref);
        h.reference = ref;
        ObjNewField(g, h, ShortStringFrom(text), FourCC('s', 'K', 'e', 'n'), 0);
        int32_t field = ObjIndexCount(g);
        ObjNewSymbolEnd(g);
        ObjUpdateBounds(g, ObjIndexEntry(g, field));
        return field;
    }
    uint32_t FirstRefOfClass(uint32_t cls) {
        for (uint32_t i = 1; i <= SymRefCount(); ++i)
            if ((SymRefGetKind(i) & kSymClassMask) == cls && SymRefGetKen(i) != 0) return i;
        return 0;
    }

    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
};

TEST_F(TextEditing, ATextIsEditedWhereItStandsInItsOwnLookAndCommittedOrCancelled) {
    int32_t text = First(kKindText);
    ASSERT_GT(text, 0);
    std::string original = StoredText(g, text);
    FloatRect frame = ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, text)->offset));

    ASSERT_EQ(Open(text), -1);
    ASSERT_TRUE(EditIsActive(g));
    EXPECT_EQ(EditorText(), original);
    EXPECT_EQ(g->editIndex, text);
    EXPECT_TRUE(ObjIndexEntry(g, text)->status & kStatusDeleted) << "the editor stands in for the text";
    // Placed over the text's frame, at the text's size times the view's scale.
    FloatRect expected = InView(frame);
    GfxRect f = EditorFrame();
    EXPECT_NEAR(f.x, expected.x, 2);
    EXPECT_NEAR(f.y, expected.y, 2);
    float scale = g->view.h / g->page.h;
    const uint8_t* style = nullptr;
    for (uint8_t* item = ObjItemFirst(g, ObjIndexEntry(g, text)->offset); item;
         item = ObjItemNext(g, ObjIndexEntry(g, text)->offset, item))
        if (ItemCode(item) == kItemTextStyle) style = item;
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(TextFieldGetFontSize(g->textField), int32_t(std::lround(ItemF32(style, 8) * scale)));

    // Typing replaces the selection; Return makes a new line in a text, Enter commits.
    EditSelectAll(g);
    Type(u"Motor");
    EXPECT_EQ(Key(13), 0);
    Type(u"M1");
    EXPECT_EQ(EditorText(), "Motor\rM1");
    EXPECT_EQ(Key(3), 0);
    EXPECT_FALSE(EditIsActive(g));
    EXPECT_EQ(StoredText(g, text), "Motor\rM1");
    EXPECT_FALSE(ObjIndexEntry(g, text)->status & kStatusDeleted);

    // The opening recorded the step that gives the former text back.
    UndoPerform(g);
    EXPECT_EQ(StoredText(g, text), original);

    // Escape drops what was typed.
    ASSERT_EQ(Open(text), -1);
    Type(u"zzz");
    EXPECT_EQ(Key(27), 0);
    EXPECT_FALSE(EditIsActive(g));
    EXPECT_EQ(StoredText(g, text), original);
    EXPECT_FALSE(ObjIndexEntry(g, text)->status & kStatusDeleted) << "the text shows again";

    // A text emptied in the editor is deleted at the commit.
    ASSERT_EQ(Open(text), -1);
    EditSelectAll(g);
    EXPECT_TRUE(EditClear(g));
    EXPECT_EQ(EditCommit(g), 0);
    EXPECT_TRUE(ObjIndexEntry(g, text)->status & kStatusDeleted);
}

TEST_F(TextEditing, PageFieldsMemosAndListCellsTakeWhatTheirKindAllows) {
    // A page-index field: one letter at most; a second one beeps and goes nowhere.
    int32_t field = First(kKindFeld);
    ASSERT_GT(field, 0);
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x21);
    ASSERT_EQ(Open(field), -1);
    EditSelectAll(g);
    uint32_t beeps = WinBeepCount();
    Type(u"ab");
    EXPECT_EQ(EditorText(), "a");
    EXPECT_EQ(WinBeepCount(), beeps + 1) << "the character over the limit beeps";
    EXPECT_EQ(Key(3), 0);
    ShortString index;
    PgeGetText(index, uint32_t(g->owner), 1);
    EXPECT_EQ(std::string(ShortStringView(index)), "a") << "the page took the typed index";

    // Pasted into a page-number field, at most four characters go in.
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x20);
    ASSERT_EQ(Open(field), -1);
    EditSelectAll(g);
    ASSERT_TRUE(ClipboardPutText("123456"));
    EditPaste(g);
    EXPECT_EQ(EditorText(), "1234");
    EditCancel(g);

    // A memo: its box inset by 4, any character.
    int32_t memo = First(kKindMemo);
    ASSERT_GT(memo, 0);
    ASSERT_EQ(Open(memo), -1);
    FloatRect box = ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, memo)->offset));
    FloatRect inset = InView({box.x + 4, box.y + 4, box.w - 8, box.h - 8});
    EXPECT_NEAR(EditorFrame().x, inset.x, 2);
    EXPECT_FALSE(ObjIndexEntry(g, memo)->status & kStatusDeleted) << "a memo stays drawn";
    EditSelectAll(g);
    Type(u"Check");
    EXPECT_EQ(Key(3), 0);
    EXPECT_EQ(StoredText(g, memo), "Check");

    // A list cell: the editor covers one cell inside the table, which stays drawn.
    int32_t list = First(kKindList);
    ASSERT_GT(list, 0);
    g->objPart = 0;
    ASSERT_EQ(Open(list), -1);
    FloatRect table = InView(ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, list)->offset)));
    GfxRect cell = EditorFrame();
    EXPECT_GE(cell.x, table.x - 2);
    EXPECT_LE(cell.x + cell.w, table.x + table.w + 2);
    EXPECT_GE(cell.y, table.y - 2);
    EXPECT_FALSE(ObjIndexEntry(g, list)->status & kStatusDeleted);
    EditCancel(g);
}

// The middle edition: a list table opens no editor, a page number takes three digits, a designation without a
// reference opens with its own text, and position fields open whatever their class.
TEST_F(TextEditing, TheMiddleEditionsEditorOpensWhereItsPagesAllowIt) {
    struct Restore {
        ~Restore() { EditionSet(Edition::Zarvo); }
    } restore;
    int32_t list = First(kKindList);
    int32_t field = First(kKindFeld);
    ASSERT_GT(list, 0);
    ASSERT_GT(field, 0);
    // A designation field with its own text and no reference, and a position field of a contactor.
    int32_t designation = DesignationField(0, 600, 700, "-K9");
    uint32_t device = FirstRefOfClass(kSymContactor);
    ASSERT_NE(device, 0u);
    FieldItemHead h{};
    h.code = 0xC4;
    h.frame = {600, 800, 60, 10};
    h.argument = 0x200;
    h.reference = device;
    ObjNewField(g, h, ShortStringFrom(""), FourCC('s', 'L', 'g', 'e'), 0);
    int32_t position = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, position));
    struct Case {
        Edition edition;
        bool table, designation, position;
        const char* typed;
    } const cases[] = {
        {Edition::Zarvo, true, false, false, "1234"},
        {Edition::Dornel, false, true, true, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edition));
        EditionSet(c.edition);
        g->objPart = 0;
        EXPECT_EQ(Open(list) == -1, c.table) << "a list table";
        EditCancel(g);
        EXPECT_EQ(Open(designation) == -1, c.designation) << "a designation without a reference";
        if (c.designation) {
            EXPECT_EQ(EditorText(), "-K9");
        }
        EditCancel(g);
        EXPECT_EQ(Open(position) == -1, c.position) << "a position field of class 0x200";
        EditCancel(g);
        // A page number, typed and pasted.
        ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x20);
        ASSERT_EQ(Open(field), -1);
        EditSelectAll(g);
        Type(u"12345");
        EXPECT_EQ(EditorText(), c.typed);
        EditSelectAll(g);
        ASSERT_TRUE(ClipboardPutText("567890"));
        EditPaste(g);
        EXPECT_EQ(EditorText(), std::string("567890").substr(0, std::string(c.typed).size()));
        EditCancel(g);
    }
}

// The smallest edition keeps what is typed: a designation is stored as the label's text (no device is renamed),
// within its limits; a page number is checked against the range and the index letter becomes one character.
TEST_F(TextEditing, TheSmallestEditionsLabelsAndPageFieldsKeepWhatIsTyped) {
    struct Restore {
        ~Restore() { EditionSet(Edition::Zarvo); }
    } restore;
    uint32_t coil = FirstRefOfClass(kSymContactor);
    ASSERT_NE(coil, 0u);
    const std::string before = KenName(coil);
    int32_t ken = DesignationField(coil, 600, 700, "-K7");
    int32_t field = First(kKindFeld);
    ASSERT_GT(field, 0);
    EditionSet(Edition::Fennik);
    ASSERT_EQ(Open(ken), -1);
    EXPECT_EQ(EditorText(), "-K7") << "the stored text, not the device's name";
    EditSelectAll(g);
    Type(u"-Q1\u0001");
    Type(std::u16string(40, u'x'));
    EXPECT_EQ(EditorText().size(), 30u) << "at most 30 characters, control characters left out";
    EditSelectAll(g);
    Type(u"-Q1");
    EXPECT_EQ(Key(3), 0);
    EXPECT_EQ(ShortStringToStd(SymFieldStoredText(ObjFindMainItem(g, ObjIndexEntry(g, ken)->offset))), "-Q1");
    EXPECT_EQ(KenName(coil), before) << "no device is renamed";

    // The page number: digits only, three at most; out of range refused with 16642.
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x20);
    ASSERT_EQ(Open(field), -1);
    EditSelectAll(g);
    Type(u"12a3");
    EXPECT_EQ(EditorText(), "123");
    EditCancel(g);
    g->pageNumber = 5;
    const uint32_t pages = pro.pages;
    pro.pages = 999; // as the smallest edition keeps it
    const int16_t number = g->pageNumber;
    for (const char* refused : {"0", "1000"}) {
        ShortString text = ShortStringFrom(refused);
        EXPECT_EQ(EditApplyPageNumber(g, text), 16642) << refused;
        EXPECT_EQ(g->pageNumber, number) << refused;
    }
    pro.pages = pages;
    // Page text 1: one character, "-" for nothing.
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x21);
    EXPECT_EQ(EditApplyPageField(g, ObjIndexEntry(g, field), ShortStringFrom("")), 0);
    EXPECT_EQ(StoredText(g, field), "-");
    EXPECT_EQ(EditApplyPageField(g, ObjIndexEntry(g, field), ShortStringFrom("Bx")), 0);
    EXPECT_EQ(StoredText(g, field), "B");
}

// The page's index letter typed into its page field on the page, in the fullest edition: "A" is a letter and stays
// one, what lies below it becomes "-", a second key and a sign above the capitals go nowhere (the letter before
// stays); Enter stores the letter as the page's index and as the field's text.
TEST_F(TextEditing, APageFieldTakesTheIndexLetterTypedOnThePage) {
    int32_t field = First(kKindFeld);
    ASSERT_GT(field, 0);
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x21);
    const uint32_t page = uint32_t(g->owner);
    ASSERT_GE(page, 1u);
    struct Case {
        std::u16string typed;
        const char* shown;  // in the editor
        const char* stored; // as the page's index and the field's text
    } cases[] = {{u"A", "A", "A"}, {u"@", "-", "-"}, {u"z", "z", "z"}, {u"AB", "A", "A"}, {u"[", "A", "A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed ") + std::string(c.typed.begin(), c.typed.end()));
        ASSERT_EQ(Open(field), -1);
        EditSelectAll(g);
        Type(c.typed);
        EXPECT_EQ(EditorText(), c.shown);
        EXPECT_EQ(Key(3), 0);
        ShortString index;
        PgeGetText(index, page, 1);
        EXPECT_EQ(std::string(ShortStringView(index)), c.stored) << "the page's index";
        EXPECT_EQ(StoredText(g, field), c.stored) << "the field's text";
    }
}

TEST_F(TextEditing, ADesignationTypedIntoItsFieldRenamesTheDeviceOrIsRefused) {
    // Names typed as they stand: the numbered style, as the sample's device tags carry plain numbered names.
    ProSetBmkFlags((pro.bmk & ~kBmkStyleMask) | kBmkStyleNumbered);
    w->displayFlags = (w->displayFlags & ~kBmkStyleMask) | kBmkStyleNumbered;
    uint32_t coil = FirstRefOfClass(kSymContactor);
    ASSERT_GE(coil, 1u);
    int32_t field = DesignationField(coil, 400, 300);
    std::string before = KenName(coil);
    ASSERT_FALSE(before.empty());

    // Escape: nothing changes.
    ASSERT_EQ(Open(field), -1);
    EditSelectAll(g);
    Type(u"Q77");
    Key(27);
    EXPECT_EQ(KenName(coil), before);

    // In designation mode 2 Return does nothing and "," types "."; Enter commits the new name, which the device
    // tag carries.
    ASSERT_EQ(Open(field), -1);
    EditSelectAll(g);
    Type(u"K42,");
    EXPECT_EQ(EditorText(), "K42.");
    EXPECT_EQ(Key(13), 0);
    EXPECT_TRUE(EditIsActive(g)) << "Return is ignored in mode 2";
    EditSelectAll(g);
    Type(u"K42");
    EXPECT_EQ(Key(3), 0);
    EXPECT_FALSE(EditIsActive(g));
    EXPECT_EQ(KenName(coil), "K42");

    // A name another device holds: the message is shown, the editor closes, the name stays.
    uint32_t other = 0;
    for (uint32_t i = 1; i <= SymRefCount() && !other; ++i)
        if (SymRefGetKen(i) != 0 && SymRefGetKen(i) != SymRefGetKen(coil) && !KenName(i).empty()) other = i;
    ASSERT_NE(other, 0u) << "the sample holds a second device";
    std::string taken = KenName(other);
    CountAlerts();
    ASSERT_EQ(Open(field), -1);
    EditSelectAll(g);
    for (char c : taken)
        Key(uint8_t(c));
    EXPECT_NE(Key(3), 0) << "the refusal's message number";
    EXPECT_FALSE(EditIsActive(g));
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(KenName(coil), "K42");
}

// The designation editor starts with the tag's whole designation by the display flags: the plain "-" name in
// mode 0; with "=" names shown, the "=" part too, which the field on the page leaves out where the page shares it.
TEST_F(TextEditing, TheDesignationEditorStartsWithTheWholeDesignation) {
    uint32_t coil = FirstRefOfClass(kSymContactor);
    ASSERT_GE(coil, 1u);
    uint32_t tag = SymRefGetKen(coil);
    ShortString plant;
    KenGetAnlText(plant, tag, kBmkShowSigns);
    ASSERT_GT(plant.length, 1) << "the sample's devices have a plant name";
    ASSERT_EQ(KenGetAnl(tag), PgeGetAnl(SymRefGetPage(coil))) << "the one of their page";
    int32_t field = DesignationField(coil, 400, 300);
    const std::string name = KenName(coil);
    struct Case {
        const char* what;
        uint32_t flags;
        std::string starts, ends;
    } cases[] = {
        {"mode 0: the plain name", 0, name, name},
        {"plant names shown", kBmkStyleNumbered | kBmkShowSigns | kBmkShowAnl, std::string(ShortStringView(plant)),
         "-" + name},
    };
    for (const Case& c : cases) {
        ProSetBmkFlags(c.flags);
        w->displayFlags = c.flags;
        ShortString shown;
        SymFieldGetText(shown, ObjFindMainItem(g, ObjIndexEntry(g, field)->offset), c.flags);
        ASSERT_EQ(Open(field), -1) << c.what;
        std::string text = EditorText();
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.what << ": " << text;
        EXPECT_TRUE(text.size() >= c.ends.size() &&
                    text.compare(text.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
            << c.what << ": " << text;
        EXPECT_EQ(std::string(ShortStringView(shown)).find('='), std::string::npos)
            << c.what << ": the page's field shows no \"=\" part";
        Key(27);
        EXPECT_EQ(KenName(coil), name) << c.what;
    }
}

TEST_F(TextEditing, TabAndShiftTabWalkTheObjectsOfTheSameKind) {
    int32_t first = First(kKindText);
    ASSERT_GT(first, 0);
    TextItemHead h{};
    h.code = 0x80 | kKindText;
    h.frame = {20, 800, 200, 30};
    h.length = 6;
    ObjNewText(g, h, "Second", FourCC('t', 'e', 'x', 't'), 0);
    int32_t second = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, second));

    ASSERT_EQ(Open(first), -1);
    EXPECT_EQ(Key(9), 0);
    ASSERT_TRUE(EditIsActive(g));
    EXPECT_EQ(g->editIndex, second);
    EXPECT_EQ(TextFieldGetSelection(g->textField) >> 32, uint64_t(6)) << "all text selected";
    EXPECT_EQ(Key(9, kKeyShift), 0);
    EXPECT_EQ(g->editIndex, first) << "Shift-Tab walks back";
    EXPECT_EQ(Key(9, kKeyShift), 0);
    EXPECT_EQ(g->editIndex, second) << "and wraps from the first to the last";

    // The only object of its kind: Tab reopens it.
    int32_t memo = First(kKindMemo);
    EditCancel(g);
    ASSERT_EQ(Open(memo), -1);
    EXPECT_EQ(Key(9), 0);
    EXPECT_EQ(g->editIndex, memo);
}

TEST_F(TextEditing, TheEditorFollowsZoomAndScrollAndClicksOutsideCommit) {
    int32_t text = First(kKindText);
    ASSERT_EQ(Open(text), -1);
    FloatRect frame = ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, text)->offset));
    int32_t size = TextFieldGetFontSize(g->textField);
    ZoomToStep(w, 5); // 200 %
    Pump();
    ASSERT_TRUE(EditIsActive(g));
    FloatRect expected = InView(frame);
    EXPECT_NEAR(EditorFrame().x, expected.x, 2);
    EXPECT_NEAR(EditorFrame().y, expected.y, 2);
    EXPECT_GT(TextFieldGetFontSize(g->textField), size) << "the text grows with the zoom";
    GraphicWindowScrollBy(w, -30, -40);
    expected = InView(frame);
    EXPECT_NEAR(EditorFrame().x, expected.x, 2);
    EXPECT_NEAR(EditorFrame().y, expected.y, 2);

    // A press 2 points outside the editor stays in it; 3 points outside commits.
    GfxRect f = EditorFrame();
    EXPECT_EQ(EditHandleClick(g, float(f.x - 1.5), float(f.y + 2)), 128);
    EXPECT_TRUE(EditIsActive(g));
    EXPECT_EQ(EditHandleClick(g, float(f.x + f.w + 3), float(f.y + 2)), 0);
    EXPECT_FALSE(EditIsActive(g));
}

// Keys handed to the editor's text view as typed: the view's own key handling and typing pass the same filters.
TEST_F(TextEditing, KeysTypedIntoTheTextViewPassTheFieldsFilters) {
    auto Press = [&](uint32_t character) {
        WinKeyEvent key;
        key.character = character;
        if (character >= 32 && character != 127) key.text = std::string(1, char(character));
        TextViewKeyPress(g->textField, key);
        Pump();
    };
    CountAlerts();
    // A position field of an internal interruption point: digits and "." only, "," becomes ".", at most 14.
    FieldItemHead h{};
    h.code = 0xC4;
    h.frame = {400, 1100, 60, 10};
    h.argument = 0x100;
    ObjNewField(g, h, ShortStringFrom(""), FourCC('s', 'L', 'g', 'e'), 0);
    int32_t position = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, position));
    ASSERT_EQ(Open(position), -1);
    EditSelectAll(g);
    for (char c : std::string("1a2,3"))
        Press(uint8_t(c));
    EXPECT_EQ(EditorText(), "12.3");
    for (char c : std::string("4567890123"))
        Press(uint8_t(c));
    EXPECT_EQ(EditorText().size(), 14u);
    uint32_t beeps = WinBeepCount();
    Press('9');
    EXPECT_EQ(EditorText().size(), 14u) << "a 15th character does not go in";
    EXPECT_EQ(WinBeepCount(), beeps + 1) << "and beeps";
    Press(13);
    EXPECT_FALSE(EditIsActive(g)) << "Return commits a position";

    // A location field: a 31st character beeps; Escape drops the text.
    uint32_t coil = FirstRefOfClass(kSymContactor);
    ASSERT_GE(coil, 1u);
    h.code = 0xC3;
    h.frame = {400, 1130, 60, 10};
    h.argument = SymRefGetKind(coil);
    h.reference = coil;
    ObjNewField(g, h, ShortStringFrom(""), FourCC('s', 'O', 'r', 't'), 0);
    int32_t location = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, location));
    ASSERT_EQ(Open(location), -1);
    EditSelectAll(g);
    for (int i = 0; i < 30; ++i)
        Press(i % 2 ? 'B' : '7');
    EXPECT_EQ(EditorText().size(), 30u);
    beeps = WinBeepCount();
    Press('C');
    EXPECT_EQ(EditorText().size(), 30u);
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    Press(27);
    EXPECT_FALSE(EditIsActive(g)) << "Escape closes the editor";
    EXPECT_EQ(g->kind & kGraphicEditTextChanged, 0u);
}

// The editor on a turned text at 200 %, on a label field and on a list cell, and the context menu of a text, in
// English and German.
TEST_F(TextEditing, ScreenshotsOfTheEditorAndOfAContextMenu) {
    uint32_t coil = FirstRefOfClass(kSymContactor);
    int32_t field = coil ? DesignationField(coil, 420, 640) : 0;
    int32_t text = First(kKindText);
    int32_t list = First(kKindList);
    GraphicDeselectAll(g);
    ObjIndexEntry(g, text)->status |= kStatusSelected;
    g->selCount = 1;
    g->selIndex = text;
    FloatRect frame = ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, text)->offset));
    GraphicRotateSelection(g, frame.x, frame.y, 30);
    GraphicDeselectAll(g);
    for (uint16_t language : {kLanguageEnglish, kLanguageGerman}) {
        UILanguages[0] = language;
        std::string tag = language == kLanguageEnglish ? "en" : "de";
        ZoomToStep(w, 5);
        ASSERT_EQ(Open(text), -1);
        FloatRect shown = InView(frame);
        GraphicWindowScrollBy(w, 200 - shown.x, 200 - shown.y);
        Pump();
        Screenshot("text_editor_rotated_200_" + tag);
        EditCancel(g);
        ZoomToStep(w, 4);
        if (field) {
            ASSERT_EQ(Open(field), -1);
            Screenshot("text_editor_label_field_" + tag);
            EditCancel(g);
        }
        g->objPart = 0x101;
        ASSERT_EQ(Open(list), -1);
        Screenshot("text_editor_list_cell_" + tag);
        EditCancel(g);
        g->selIndex = text;
        Menu* menu = ContextMenuFor(g);
        ASSERT_NE(menu, nullptr);
        EXPECT_GE(MenuCountItems(menu), 4);
        EXPECT_TRUE(WriteMenuPNG(menu, std::string(TestBinaryDir()) + "/context_menu_text_" + tag + ".png"));
        MenuRelease(menu);
    }
}

} // namespace
