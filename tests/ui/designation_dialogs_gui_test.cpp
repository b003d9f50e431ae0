// The naming dialogs answered by scripted users over a project: name ranges with their typed-character filter and
// page range, renumbering with its device-tag pop-up, first number and reserve sign, connection texts and numbers,
// cross-references and contact references with their kind pop-ups; Cancel writes nothing, wrong entries beep and
// keep the dialog open, Return and Escape answer OK and Cancel; and a picture of every dialog in German, English and
// French written to the build folder.
#include "ui/designation_dialogs.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/device_tags.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"

namespace {

// Each test queues a function through DialogScript that plays the user, then calls the dialog,
// which returns 1 for OK and 0 for Cancel. The function types into controls addressed by their
// tags, copies what they show into local variables, and presses a button. The expectations follow
// once the dialog has returned, on those copies and on the record the dialog was given.
// WinBeepCount is read before and after an entry, so that only its own beeps are counted.
std::string PopupTitle(Win* dialog, int64_t tag) {
    return ControlGetText(Control(dialog, tag));
}

class DesignationDialogs : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // Set after the base class has prepared the project, so that this value stands. It is the
        // upper limit that the page range test expects.
        pro.pages = 250;
    }
    // Returns the number KenAdd gives the tag, which is what a RenumberRecord holds as its
    // selection.
    uint32_t Tag(const char* name, uint32_t kind) {
        KenRecord k{};
        k.kind = kind;
        return KenAdd(k, S(name));
    }
    // The expected titles of pop-up items are English, so the language is fixed for the whole
    // test.
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

// A connection number is a Pascal string in a field of 16 bytes: a length byte and up to 15
// characters.
std::string Number(const CrossRefRecord& r, int k) {
    return Str(PStringFromField(r.numbers[k], 16));
}

} // namespace

TEST_F(DesignationDialogs, NameCharactersAreFilteredAsTheyAreTyped) {
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t bmk;
        const char* keys;
        const char* shown;
        uint32_t beeps;
    } cases[] = {
        {"capitals only: small letters become capitals", 10, 0x400, "=a1.b", "=A1.B", 0},
        {"small letters stay without capitals only", 10, 0, "=a1", "=a1", 0},
        {"a minus and a blank are refused", 10, 0x400, "=A-1 2", "=A12", 2},
        {"the other prefix is refused", 10, 0, "+A", "A", 1},
        {"the location prefix in a location name", 11, 0, "+S1", "+S1", 0},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so each case is typed under its own setting; 0x400 is
        // the bit that turns small letters into capitals.
        Override<uint32_t> bmk(pro.bmk, c.bmk);
        NameRangeRecord record{c.kind, 3, 3, 30, S("=OLD")};
        std::string shown;
        uint32_t beeps = 0;
        DialogScript({[&](Win* d) {
                          uint32_t before = WinBeepCount();
                          // In "=A-1 2" the minus and the blank are refused with a beep each,
                          // which leaves "=A12" and a count of 2. A letter changed to a capital
                          // does not beep.
                          TypeKeys(d, 6, c.keys);
                          beeps = WinBeepCount() - before;
                          // Read before Cancel is pressed, while the dialog still has its
                          // controls.
                          shown = Text(d, 6);
                          PressCancel(d);
                      },
                      0});
        // Kind 10 opens dialog 8410 and kind 11 opens 8411. The kind also decides which prefix is
        // let through: "+" is refused for 10 and kept for 11.
        EXPECT_EQ(DialogNameRange(record, 8410 + (c.kind - 10)), 0) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(beeps, c.beeps) << c.what;
        EXPECT_EQ(Str(record.name), "=OLD") << c.what << ": Cancel writes nothing";
    }
}

TEST_F(DesignationDialogs, ANameRangeCoversAllPagesOrTheTypedRange) {
    NameRangeRecord all{10, 3, 3, 30, S("=A1")};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 6, "=B2");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogNameRange(all, 8410), 1);
    EXPECT_EQ(Str(all.name), "=B2");
    // The record came in with pages 3 to 3. As no page number was typed, the range is stored as
    // all pages, from 1 to pro.pages.
    EXPECT_EQ(all.firstPage, 1);
    EXPECT_EQ(all.lastPage, 250) << "the largest allowed page number, whatever pages exist";

    NameRangeRecord range{11, 3, 3, 30, S("+S1")};
    int rowAfterTyping = -1;
    bool stayed = false;
    std::string raisedEnd;
    uint32_t beeps = 0;
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 10, "12");
                      // Read straight after typing the start page, before anything else could move
                      // the radio buttons.
                      rowAfterTyping = DialogGetRadioColumn(Content(d), 8);
                      // An end of 7 lies before the start of 12. OK then beeps once, raises the
                      // field to 12 and leaves the dialog running, so the same script can correct
                      // it.
                      TypeKeys(d, 12, "7");
                      uint32_t before = WinBeepCount();
                      PressOK(d);
                      beeps = WinBeepCount() - before;
                      stayed = DialogIsRunning(d);
                      raisedEnd = Text(d, 12);
                      // TypeKeys replaces what the field holds: the raised 12 gives way to 20 and
                      // is not extended to 1220.
                      TypeKeys(d, 12, "20");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogNameRange(range, 8411), 1);
    EXPECT_EQ(rowAfterTyping, 1) << "typing a page number chooses From:";
    EXPECT_TRUE(stayed) << "an end before the start keeps the dialog open";
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(raisedEnd, "12");
    EXPECT_EQ(range.firstPage, 12);
    EXPECT_EQ(range.lastPage, 20);

    NameRangeRecord clamped{10, 3, 3, 30, S("=A")};
    std::string shown;
    DialogScript({[&](Win* d) {
                      // 999 is above the limit of 250 and is cut down while typing, before any
                      // button is pressed.
                      TypeKeys(d, 12, "999");
                      shown = Text(d, 12);
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogNameRange(clamped, 8410), 0);
    EXPECT_EQ(shown, "250") << "page numbers stay within the project's largest page number";
    EXPECT_EQ(clamped.lastPage, 3);
}

TEST_F(DesignationDialogs, RenumberingOffersTheTagsOfItsKindAndReadsItsSettings) {
    // X2 is added before X1 on purpose: the menu must list X1 first, so its order cannot be the
    // order of adding.
    uint32_t x2 = Tag("X2", 0x300 | 24);
    uint32_t x1 = Tag("X1", 0x300 | 24);
    // A tag of the other kind, which must not turn up among the terminal strips.
    Tag("W1", 0x200 | 23);

    RenumberRecord terminals{0x300, int32_t(x2), 10, uint16_t('#')};
    std::vector<std::string> titles;
    std::string shownTitle;
    DialogScript({[&](Win* d) {
                      // Menu items are counted from 1 here, while titles and DialogSetPopupIndex
                      // count from 0. Index 2 is therefore X1: All is 0 and the separator is 1.
                      Menu* menu = DialogGetPopupMenu(Content(d), 6);
                      for (int i = 1; i <= MenuCountItems(menu); ++i)
                          titles.push_back(MenuItemGetTitle(MenuGetItem(menu, i)));
                      shownTitle = PopupTitle(d, 6);
                      DialogSetPopupIndex(Content(d), 6, 2); // X1
                      TypeKeys(d, 8, "5");
                      TypeKeys(d, 10, "");
                      // This choice adds 256 to the stored reserve sign. With the field left
                      // empty, the result is '*' + 256, which is 42 + 256 = 298.
                      DialogSelectRadio(d, 12, 1, 0);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRenumber(terminals, 8420), 1);
    ASSERT_EQ(titles.size(), 4u) << "All, separator, two terminal strips; no cable";
    EXPECT_EQ(titles[0], "All");
    EXPECT_NE(titles[2].find("X1"), std::string::npos);
    EXPECT_NE(titles[3].find("X2"), std::string::npos);
    EXPECT_NE(shownTitle.find("X2"), std::string::npos) << "the record's selection is shown";
    // The selection is stored as the tag's number, not as its position in the menu.
    EXPECT_EQ(terminals.selection, int32_t(x1));
    EXPECT_EQ(terminals.first, 5);
    EXPECT_EQ(terminals.reserve, uint16_t('*' + 256)) << "an empty reserve sign stores '*'; only in number fields";

    // First number and reserve sign both start at 0, outside their ranges, to show that the dialog
    // replaces them with 1 and '*' for display.
    RenumberRecord cables{0x200, 0, 0, 0};
    std::string shownFirst, shownSign, tooLong, tooBig;
    uint32_t beeps = 0;
    DialogScript({[&](Win* d) {
                      shownFirst = Text(d, 8);
                      shownSign = Text(d, 10);
                      uint32_t before = WinBeepCount();
                      // The field holds one character, so the b is refused and "a" stays.
                      TypeKeys(d, 10, "ab");
                      tooLong = Text(d, 10);
                      // 70000 does not fit into 16 bits and becomes 65535, the largest value that
                      // does.
                      TypeKeys(d, 8, "70000");
                      tooBig = Text(d, 8);
                      beeps = WinBeepCount() - before;
                      DialogSetPopupIndex(Content(d), 6, 0);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRenumber(cables, 8421), 1);
    EXPECT_EQ(shownFirst, "1") << "a first number below 1 is shown as 1";
    EXPECT_EQ(shownSign, "*") << "a reserve sign below a blank is shown as '*'";
    EXPECT_EQ(tooLong, "a");
    EXPECT_EQ(tooBig, "65535") << "the stored first number has 16 bits";
    EXPECT_GE(beeps, 2u);
    EXPECT_EQ(cables.selection, 0) << "All";
    EXPECT_EQ(cables.first, 65535);
    EXPECT_EQ(cables.reserve, uint16_t('a'));

    // The sign carries the added 256 here, so Cancel has to preserve both parts of the value, 35 +
    // 256 = 291.
    RenumberRecord kept{0x300, int32_t(x1), 7, uint16_t('#' + 256)};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 8, "99");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRenumber(kept, 8420), 0);
    EXPECT_EQ(kept.first, 7);
    EXPECT_EQ(kept.reserve, uint16_t('#' + 256));
    EXPECT_EQ(kept.selection, int32_t(x1));
}

TEST_F(DesignationDialogs, ConnectionNumbersKeepDigitsAndCapitalsAndAnEmptyTextIsRefused) {
    struct Case {
        const char* what;
        int32_t dialogId;
        std::string keys;
        std::string shown;
        uint32_t beeps;
    } cases[] = {
        {"a number with a small letter and a plus", 8620, "24v+", "24", 2},
        {"capitals are numbers too", 8620, "X1A", "X1A", 0},
        {"a 31st character is cut", 8620, std::string(31, '7'), std::string(30, '7'), 1},
        {"a potential keeps every character", 8610, "24V+", "24V+", 0},
    };
    for (const Case& c : cases) {
        NameDialogRecord record{30, S("")};
        std::string shown;
        uint32_t beeps = 0, emptyBeeps = 0;
        bool stayed = false;
        DialogScript({[&](Win* d) {
                          uint32_t before = WinBeepCount();
                          // OK is pressed on the empty field first. The refusal leaves the dialog
                          // running, and the case's keys go into that same dialog.
                          PressOK(d);
                          emptyBeeps = WinBeepCount() - before;
                          stayed = DialogIsRunning(d);
                          // Taken again so that the beep for the empty text is not added to the
                          // beeps for the keys.
                          before = WinBeepCount();
                          TypeKeys(d, 6, c.keys);
                          beeps = WinBeepCount() - before;
                          shown = Text(d, 6);
                          PressOK(d);
                      },
                      0});
        EXPECT_EQ(DialogRunConnectionText(record, c.dialogId), 1) << c.what;
        EXPECT_TRUE(stayed) << c.what << ": an empty text keeps the dialog open";
        EXPECT_EQ(emptyBeeps, 1u) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(beeps, c.beeps) << c.what;
        // The field takes 30 characters, but the record's buffer of 30 bytes also holds the length
        // byte. Of 31 typed sevens, 30 are shown and 29 are stored.
        EXPECT_EQ(Str(record.name), c.shown.substr(0, 29)) << c.what << ": read with the record's buffer";
    }
    NameDialogRecord kept{30, S("L1")};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 6, "N");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunConnectionText(kept, 8610), 0);
    EXPECT_EQ(Str(kept.name), "L1");
}

TEST_F(DesignationDialogs, CrossReferenceKindsMapToTheirPopupItemsAndBack) {
    struct Case {
        const char* what;
        uint16_t code;
        const char* shown;
        uint16_t stored;
    } cases[] = {
        {"a PLC analog input", 0x600 | 18, "Analog Input", 18},
        {"a PLC digital input", 0x600 | 16, "Digital Input", 16},
        {"a closing contact", 0x500 | 1, "Closing Contact", 1},
        {"a contact's analog input keeps its own code", 0x500 | 18, "Analog Input", 18},
        {"an analog output written as 28 reads as analog output", 0x500 | 28, "Analog Output", 19},
        {"an addition switchgear", 0x500 | 31, "Addition Switchgear", 31},
    };
    for (const Case& c : cases) {
        CrossRefRecord record{};
        // The record arrives with a group in the high byte and the kind in the low byte; OK stores
        // the kind alone, so 0x600 | 18 comes back as 18. The code 28 is read as an analog output
        // and is stored as 19.
        record.code = c.code;
        // A marker value: the dialog must leave this field as it found it.
        record.unused = 0xBEEF;
        PStringCopyToField(record.numbers[0], 16, S("13"));
        PStringCopyToField(record.numbers[1], 16, S("14"));
        std::string shown;
        DialogScript({[&](Win* d) {
                          shown = PopupTitle(d, 6);
                          PressOK(d);
                      },
                      0});
        EXPECT_EQ(DialogRunCrossRef(record, 8631), 1) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(record.code, c.stored) << c.what << ": the kind code alone";
        EXPECT_EQ(record.unused, 0xBEEF) << c.what;
        EXPECT_EQ(Number(record, 0), "13") << c.what;
        EXPECT_EQ(Number(record, 1), "14") << c.what;
        EXPECT_EQ(Number(record, 2), "") << c.what;
    }
    // Each item must lead to a code that leads back to the same item. Code 28 does not take part,
    // since it is only read and never produced by an item.
    for (int item = 0; item <= 21; ++item) {
        if (item == 19) continue; // the separator
        EXPECT_EQ(ContactKindItem(ContactKindCode(item)), item) << item;
    }

    CrossRefRecord typed{};
    typed.code = 0x500 | 1;
    DialogScript({[&](Win* d) {
                      // The controls with tags 8 to 11 belong to numbers[0] to numbers[3], so this
                      // entry is expected in numbers[1].
                      TypeKeys(d, 9, "21");
                      // The letters are dropped while typing, which leaves "22".
                      TypeKeys(d, 11, "a22b");
                      // Twenty digits are more than the field of 16 bytes can hold, so 15 remain
                      // beside the length byte.
                      TypeKeys(d, 10, std::string(20, '9'));
                      // Item 20 comes right after the separator at 19 and stands for code 30.
                      DialogSetPopupIndex(Content(d), 6, 20);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunCrossRef(typed, 8630), 1);
    EXPECT_EQ(typed.code, 30) << "Alias Switchgear";
    EXPECT_EQ(Number(typed, 1), "21");
    EXPECT_EQ(Number(typed, 3), "22");
    EXPECT_EQ(Number(typed, 2), std::string(15, '9')) << "a connection number keeps 15 bytes";

    CrossRefRecord kept{};
    kept.code = 0x600 | 17;
    PStringCopyToField(kept.numbers[0], 16, S("1"));
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 8, "5");
                      DialogSetPopupIndex(Content(d), 6, 0);
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunCrossRef(kept, 8631), 0);
    // The group in the high byte is still there, which shows that Cancel did not even store the
    // unchanged kind.
    EXPECT_EQ(kept.code, 0x600 | 17);
    EXPECT_EQ(Number(kept, 0), "1");
}

TEST_F(DesignationDialogs, AContactReferenceJoinsKindNumberAndNumbering) {
    // The code packs three values: the kind in the low five bits, the numbering from bit 5 and the
    // number from bit 8. Here 3 + 64 + 3328 = 3395 must be shown as numbering 2 and number 13.
    ContactRefRecord record{uint16_t(3 + (2 << 5) + (13 << 8))};
    std::string kind, number, numbering, cut;
    uint32_t beeps = 0;
    DialogScript({[&](Win* d) {
                      kind = PopupTitle(d, 6);
                      number = Text(d, 8);
                      numbering = PopupTitle(d, 9);
                      uint32_t before = WinBeepCount();
                      // The field takes two digits, so the 3 is cut off with one beep and "21"
                      // stays.
                      TypeKeys(d, 8, "213");
                      beeps = WinBeepCount() - before;
                      cut = Text(d, 8);
                      DialogSetPopupIndex(Content(d), 6, 0);
                      DialogSetPopupIndex(Content(d), 9, 1);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunContactRef(record, 8640), 1);
    EXPECT_EQ(number, "13");
    EXPECT_EQ(numbering, "# +2 (1,3,5\xE2\x80\xA6)");
    EXPECT_FALSE(kind.empty());
    EXPECT_EQ(cut, "21") << "a third digit is cut off";
    EXPECT_EQ(beeps, 1u);
    // Item 0 of the kind pop-up is stored as 1, while item 1 of the numbering pop-up is stored as
    // 1. With 21 in the upper byte this gives 1 + 32 + 5376 = 5409.
    EXPECT_EQ(record.code, 1 + (1 << 5) + (21 << 8));

    ContactRefRecord kept{uint16_t(5 + (7 << 8))};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 8, "9");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunContactRef(kept, 8640), 0);
    EXPECT_EQ(kept.code, 5 + (7 << 8));
}

TEST_F(DesignationDialogs, ReturnAndEscapeAnswerOkAndCancelAndEveryDialogIsPicturedInEachLanguage) {
    // Two terminal strips exist so that the pop-up of the renumbering dialog has tags to list in
    // its picture.
    Tag("X1", 0x300 | 24);
    Tag("X2", 0x300 | 24);
    NameRangeRecord name{10, 3, 3, 30, S("=A1")};
    NameRangeRecord location{11, 3, 3, 30, S("+S1")};
    RenumberRecord terminals{0x300, 0, 1, uint16_t('*')};
    RenumberRecord cables{0x200, 0, 1, uint16_t('*')};
    NameDialogRecord potential{30, S("L1")};
    NameDialogRecord connection{30, S("13")};
    CrossRefRecord create{};
    create.code = 0x500 | 1;
    PStringCopyToField(create.numbers[0], 16, S("13"));
    PStringCopyToField(create.numbers[1], 16, S("14"));
    CrossRefRecord change{};
    change.code = 0x600 | 16;
    ContactRefRecord contact{uint16_t(1 + (13 << 8))};
    // The entries refer to the records above and are run by both helpers below, so the records
    // have to live until the end of the test.
    const ShownDialog runs[] = {
        {"name_range_8410", [&] { return DialogNameRange(name, 8410); }},
        {"name_range_8411", [&] { return DialogNameRange(location, 8411); }},
        {"renumber_8420", [&] { return DialogRenumber(terminals, 8420); }},
        {"renumber_8421", [&] { return DialogRenumber(cables, 8421); }},
        {"connection_8610", [&] { return DialogRunConnectionText(potential, 8610); }},
        {"connection_8620", [&] { return DialogRunConnectionText(connection, 8620); }},
        {"cross_ref_8630", [&] { return DialogRunCrossRef(create, 8630); }},
        {"cross_ref_8631", [&] { return DialogRunCrossRef(change, 8631); }},
        {"contact_ref_8640", [&] { return DialogRunContactRef(contact, 8640); }},
    };
    ExpectCancelGivesZero(runs, [](Win* d, const ShownDialog& r) {
        View* focus = WinGetFocusView(d);
        // The first field that takes typing has tag 6 in the name and text dialogs, but 8 where
        // tag 6 is a pop-up, as in renumbering and the references. The range accepts both.
        EXPECT_TRUE(focus && ViewGetTag(focus) >= 6 && ViewGetTag(focus) <= 8)
            << r.name << ": the first field takes the typing";
    });
    WriteDialogPictures(runs, {},
                        [](Win* d, const std::string& path) { EXPECT_FALSE(WinGetTitle(d).empty()) << path; });
}
