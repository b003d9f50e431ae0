// The symbol editor's label fields on a canvas: the kind change drops the fields a kind does not allow and brings
// them back when a kind allows them again; the Insert pop-up's items place their fields where the insert point
// is (designation with location or position, labelled connections, cross-references with pins and descriptions,
// texts, article fields, rails and conduits), the menu follows the allowances, selected texts are converted; the
// double-click dialogs change connection labels and cross-references; mounting rails are numbered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/designations.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "editing/arrange.h"
#include "editing/selection_commands.h"
#include "editing/selection_delete.h"
#include "editing/symbol_editor_fields.h"
#include "editing/symbol_fields.h"
#include "editing/undo.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "render/selection.h"
#include "support/dialog_driver.h"
#include "support/drawn_page_ink.h"
#include "support/overrides.h"
#include "ui/designation_dialogs.h"
#include "ui/dialog_toolkit.h"
#include "ui/popup_menus.h"

namespace {

// Fixture that gives each test a fresh canvas in g. Tests that need several symbol kinds dispose g
// and create it again themselves, and TearDown then disposes whichever canvas is current. Entry
// pointers taken from the old canvas must not be used after such a swap.
struct SymbolCanvas : ::testing::Test {
    GraphicRecord* g = nullptr;
    // Titles such as "KNX Address" are compared in English, so the language is fixed for the life
    // of the fixture.
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};

    void SetUp() override { g = GraphicCreateCanvas(0); }
    void TearDown() override {
        // A script left in the queue means that a dialog a test expected never opened.
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "every scripted dialog was asked";
        GraphicDispose(g);
    }
    // Writes the kind word directly and recomputes the allowances from it, without going through
    // SymbolSetKind. Call it before inserting fields, because the inserts are checked against
    // these allowances.
    void Kind(uint32_t kind) {
        g->symKind = kind;
        SymbolFieldAllowances(g);
    }
    FloatPoint Insert() {
        FloatPoint at{};
        GraphicGetInsertPoint(g, at);
        return at;
    }
    // The live (not deleted) entries of the field code, in index order.
    std::vector<ObjectEntry*> Live(uint8_t code) {
        std::vector<ObjectEntry*> out;
        // Index entries count from 1, and the upper bound is included.
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            // The status word carries the field code together with the flags, so the code has to
            // be extracted before comparing. The pointers lead into the index itself: a flag set
            // through one of them changes the canvas.
            if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == code) out.push_back(e);
        }
        return out;
    }
    // Copies the head out of the item's bytes. The result is a snapshot, so call it again after an
    // edit to see new values.
    FieldItemHead Head(ObjectEntry* e) {
        FieldItemHead h{};
        std::memcpy(&h, ObjFindMainItem(g, e->offset), sizeof h);
        return h;
    }
    std::string TextOf(ObjectEntry* e) {
        // The text is length-prefixed: byte 28 holds the length and the characters start at byte
        // 29, with the length and not a terminator marking the end.
        const uint8_t* item = ObjFindMainItem(g, e->offset);
        return std::string(reinterpret_cast<const char*>(item + 29), item[28]);
    }
    // Serves conduits as well as rails, as the tests read both through RailItem. Like Head, it
    // returns a snapshot.
    RailItem Rail(ObjectEntry* e) {
        RailItem r{};
        std::memcpy(&r, ObjFindMainItem(g, e->offset), sizeof r);
        return r;
    }
    // Makes e the sole selection and keeps the three places that record it in step: the status
    // flag, the recounted selection count and selIndex, the entry's position counted from 1.
    // Setting only the flag would leave the other two stale.
    void SelectOnly(ObjectEntry* e) {
        GraphicDeselectAll(g);
        e->status |= kStatusSelected;
        GraphicRecountSelection(g);
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            if (ObjIndexEntry(g, i) == e) g->selIndex = i;
    }
};

// A contactor's fields go when the symbol becomes a contact and come back, in their places, when it is a
// contactor again.
TEST_F(SymbolCanvas, AKindChangeDropsTheFieldsItDoesNotAllowAndRestoresThemLater) {
    // The low twelve bits of the kind word name the kind, and bit 0x1000 says that the symbol has
    // a designation. The checks below mask the two parts separately.
    Kind(0xD03);
    ASSERT_TRUE(SymbolInsertField(g, 3)); // designation and location
    // The script is queued before the insert because the dialog runs inside SymbolInsertField,
    // which returns only after it has been answered.
    DialogScript({[](Win* d) { PressOK(d); }, 0});
    ASSERT_TRUE(SymbolInsertField(g, 8)); // cross-reference, pins 13 and 14, three descriptions
    // Item 11 places text 1 (code 0xC9), which a contact also allows. It is there to show that a
    // permitted field survives the change.
    ASSERT_TRUE(SymbolInsertField(g, 11));
    ASSERT_EQ(Live(0xC3).size(), 1u);
    ASSERT_EQ(Live(0xC6).size(), 1u);
    ASSERT_EQ(Live(0xCE).size(), 2u);
    // Copied before the kind change, so that the restored location can be compared with its old
    // place.
    FloatRect location = Head(Live(0xC3)[0]).frame;
    // Everything is selected, including the fields about to be dropped: designation, location,
    // cross-reference, two pins, three descriptions and the text. Only the designation and the
    // text outlive the change, hence the selection count of 2 below.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        ObjIndexEntry(g, i)->status |= kStatusSelected;
    GraphicRecountSelection(g);

    // The numbers are a menu and an item in it; the result tells whether the kind changed.
    EXPECT_TRUE(SymbolSetKind(g, 117, 1)); // "Closing Contact"
    EXPECT_EQ(g->symKind & 0xFFF, 0x501u);
    EXPECT_EQ(g->symKind & 0x1000, 0x1000u) << "the designation stays";
    EXPECT_EQ(Live(0xC1).size(), 1u);
    EXPECT_EQ(Live(0xC9).size(), 1u);
    EXPECT_TRUE(Live(0xC3).empty()) << "a contact has no location";
    EXPECT_TRUE(Live(0xC6).empty());
    EXPECT_TRUE(Live(0xCE).empty());
    EXPECT_TRUE(Live(0xCF).empty());
    // fieldSlots holds how many fields of a code may still be added, indexed by the code's low
    // digit: 0xC1 uses slot 1, 0xC6 slot 6 and 0xCB slot 11.
    EXPECT_EQ(g->fieldSlots[1], 0) << "the kept designation used the allowance up";
    EXPECT_EQ(g->selCount, 2) << "dropped fields are no longer selected";

    EXPECT_FALSE(SymbolSetKind(g, 117, 1)) << "the same kind changes nothing";
    EXPECT_TRUE(SymbolSetKind(g, 114, 3)); // contactor "C"
    EXPECT_EQ(g->symKind & 0xFFF, 0xD03u);
    // These counts match those from before the fields were dropped, pins and descriptions
    // included.
    EXPECT_EQ(Live(0xC3).size(), 1u);
    EXPECT_EQ(Live(0xC6).size(), 1u);
    EXPECT_EQ(Live(0xCE).size(), 2u);
    EXPECT_EQ(Live(0xCF).size(), 3u);
    FloatRect back = Head(Live(0xC3)[0]).frame;
    EXPECT_EQ(back.x, location.x);
    EXPECT_EQ(back.y, location.y);
    EXPECT_EQ(g->fieldSlots[6], 15) << "the restored cross-reference counts against the allowance";

    EXPECT_TRUE(SymbolSetKind(g, 530, 1)); // graphic
    EXPECT_TRUE(Live(0xC1).empty());
    EXPECT_EQ(g->symKind, 0u) << "a graphic has no designation bit";
    EXPECT_FALSE(SymbolSetKind(g, 530, 2)) << "a separator chooses nothing";

    // The kinds drawn to scale measure in millimetres at least.
    g->unit = 0;
    EXPECT_TRUE(SymbolSetKind(g, 530, 26)); // switchbox component
    EXPECT_EQ(g->unit, 1);
}

// Designation with location on main kinds and with position on the others; the designation above the point.
TEST_F(SymbolCanvas, TheDesignationComesWithLocationOrPositionAtTheSamePoint) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t second;
    } cases[] = {{"contactor", 0xD01, 0xC3}, {"contact", 0x501, 0xC4}, {"PLC point", 0x610, 0xC4}};
    for (const Case& c : cases) {
        // Each case needs a new canvas, because the designation of the previous case has used up
        // its allowance.
        GraphicDispose(g);
        g = GraphicCreateCanvas(0);
        Kind(c.kind);
        FloatPoint at = Insert();
        // One item creates two fields: the designation and the companion whose code the case names
        // in second.
        ASSERT_TRUE(SymbolInsertField(g, 3)) << c.what;
        ASSERT_EQ(Live(0xC1).size(), 1u) << c.what;
        ASSERT_EQ(Live(c.second).size(), 1u) << c.what;
        // Y grows downwards. With the point at (100, 100), a designation 40 wide and 18 high has
        // its frame at x 60, y 82, while the second field has its top edge at y 100 and its right
        // edge at x 100.
        FloatRect d = Head(Live(0xC1)[0]).frame, s = Head(Live(c.second)[0]).frame;
        EXPECT_FLOAT_EQ(d.x + d.w, at.x) << c.what << ": the designation ends at the point";
        EXPECT_FLOAT_EQ(d.y + d.h, at.y) << c.what << ": and stands above it";
        EXPECT_FLOAT_EQ(s.x + s.w, at.x) << c.what;
        EXPECT_FLOAT_EQ(s.y, at.y) << c.what;
        EXPECT_EQ(g->selCount, 2) << c.what << ": both new fields selected";
        EXPECT_EQ(g->symKind & 0x1000, 0x1000u) << c.what;
        EXPECT_FALSE(SymbolInsertField(g, 3)) << c.what << ": a second designation is not allowed";
        EXPECT_EQ(Live(0xC1).size(), 1u) << c.what;

        Menu* menu = MenuCreate("Insert");
        InsertPopupFill(menu, 104);
        // The update takes the item states from the canvas, so it must follow the insert. Item
        // numbers in this menu are the ones SymbolInsertField takes, which is why item 3 is
        // disabled just when a second designation would be refused.
        SymbolInsertMenuUpdate(menu, g);
        EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 3))) << c.what;
        EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 16))) << c.what << ": rails only on layout symbols";
        MenuRelease(menu);
    }
}

// The rows of the drawn picture that hold ink, gathered into runs of neighbouring rows: one run per line of text.
std::vector<std::pair<int, int>> InkLines(const DrawnInk& ink) {
    std::vector<std::pair<int, int>> lines;
    for (int y = 0; y < ink.height; ++y) {
        bool any = false;
        for (int x = 0; x < ink.width && !any; ++x)
            any = ink.At(x, y);
        // An empty row adds nothing, which ends the current run: the next row with ink no longer
        // adjoins it.
        if (!any) continue;
        // Rows 3, 4, 5 and 9 with ink give the runs (3, 5) and (9, 9). A blank row within one line
        // of text would split that line in two.
        if (!lines.empty() && lines.back().second == y - 1)
            lines.back().second = y;
        else
            lines.push_back({y, y});
    }
    return lines;
}

// Checks the frame by its height and the drawing by its rows of ink, since a frame tall enough for
// two lines does not prove that the lines are drawn apart.
TEST_F(SymbolCanvas, TheDesignationDrawsTheAspectOnItsOwnLineAboveTheTemplateInAFrameForBoth) {
    struct Case {
        const char* what;
        // In these cases bit 0x4000 is what puts the aspect on its own line; without it one line
        // is expected.
        uint32_t bmk;
        size_t lines;
    } cases[] = {{"aspect on its own line", 0x4000 | kBmkShowSigns | 5, 2},
                 {"aspect on its own line, no signs", 0x4000 | 5, 2},
                 {"one line", kBmkShowSigns | 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be in force for the insert, which sizes the frame, and for the drawing further
        // down. It lasts for one pass of the loop.
        Override<uint32_t> flags(pro.bmk, c.bmk);
        GraphicDispose(g);
        g = GraphicCreateCanvas(0);
        Kind(0xD01);
        FloatPoint at = Insert();
        ASSERT_TRUE(SymbolInsertField(g, 3));
        ObjectEntry* e = Live(0xC1)[0];
        FloatRect f = Head(e).frame;
        const float size = 18;
        // For two lines the height must lie from 35.5 to below 54, for one line from 17.5 to below
        // 36. The half unit allows for rounding.
        EXPECT_GE(f.h + 0.5f, c.lines * size) << "the frame holds every line";
        EXPECT_LT(f.h, (c.lines + 1) * size);
        EXPECT_FLOAT_EQ(f.y + f.h, at.y) << "the designation still ends above the insert point";
        // Only the designation is drawn: the location beside it is deleted.
        for (ObjectEntry* other : Live(0xC3))
            other->status |= kStatusDeleted;
        // The insert leaves its new fields selected. Deselecting keeps anything drawn for a
        // selection out of the ink count.
        GraphicDeselectAll(g);
        // Four units of margin on each side, so that ink spilling slightly over the frame is seen
        // too.
        FloatRect area{f.x - 4, f.y - 4, f.w + 8, f.h + 8};
        std::string name = c.lines == 2 && (c.bmk & kBmkShowSigns) ? "symbol_editor_designation_two_lines" : "";
        DrawnInk ink = DrawnPageInk(g, area, 4, name);
        std::vector<std::pair<int, int>> lines = InkLines(ink);
        // Stops the test on a wrong count, because lines[1] is read next.
        ASSERT_EQ(lines.size(), c.lines) << "each line drawn apart from the other";
        if (c.lines == 2) {
            // The picture is drawn at 4 pixels per unit, so a line is 72 pixels high. The tops of
            // the two runs must be more than 50 rows apart (18 * 4 * 0.7, truncated).
            EXPECT_GT(lines[1].first - lines[0].first, int(size * 4 * 0.7)) << "a line's height apart";
        }
    }
}

TEST_F(SymbolCanvas, ACrossReferencePlacesPinsSideBySideAndThreeDescriptions) {
    Kind(0xD01);
    FloatPoint at = Insert();
    DialogScript({[](Win* d) { PressOK(d); }, 0});
    ASSERT_TRUE(SymbolInsertField(g, 8));
    auto refs = Live(0xC6);
    auto pins = Live(0xCE);
    auto descriptions = Live(0xCF);
    ASSERT_EQ(refs.size(), 1u);
    ASSERT_EQ(pins.size(), 2u);
    ASSERT_EQ(descriptions.size(), 3u);
    FieldItemHead ref = Head(refs[0]);
    // The reference ends at the insert point, while its pins and descriptions are placed to the
    // right of it.
    EXPECT_FLOAT_EQ(ref.frame.x + ref.frame.w, at.x);
    EXPECT_EQ(ref.argument, 1u) << "the contact kind of the default dialog";
    EXPECT_EQ(TextOf(pins[0]), "13");
    EXPECT_EQ(TextOf(pins[1]), "14");
    FieldItemHead p0 = Head(pins[0]), p1 = Head(pins[1]);
    EXPECT_FLOAT_EQ(p0.frame.x, at.x + 5);
    // The first pin starts 5 units right of the point and the second 30 units, on the same row.
    EXPECT_FLOAT_EQ(p1.frame.x - p0.frame.x, 25);
    EXPECT_FLOAT_EQ(p1.frame.y, p0.frame.y);
    // The argument tells the two pins apart, counting from 0.
    EXPECT_EQ(p0.argument, 0u);
    EXPECT_EQ(p1.argument, 1u);
    // The rows lie 0, 15 and 30 units below the point. The arguments run from 1 to 3, as
    // description 0 belongs to PLC modules.
    for (int n = 0; n < 3; ++n) {
        FieldItemHead h = Head(descriptions[size_t(n)]);
        EXPECT_FLOAT_EQ(h.frame.x, at.x + 45) << n;
        EXPECT_FLOAT_EQ(h.frame.y, at.y + 15 * n) << n;
        EXPECT_EQ(h.argument, uint32_t(n + 1)) << n;
    }
    EXPECT_EQ(g->fieldSlots[6], 15);

    // A cancelled dialog makes nothing.
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    EXPECT_FALSE(SymbolInsertField(g, 8));
    // The one left is from the first insert.
    EXPECT_EQ(Live(0xC6).size(), 1u);
}

// A PLC module takes 32 cross-references, numbered by slot; the 33rd is refused.
TEST_F(SymbolCanvas, APlcModulesCrossReferencesAreNumberedBySlotUpToItsAllowance) {
    Kind(0xE01);
    for (int n = 0; n < 32; ++n) {
        // Each insert opens its own dialog, so each needs its own script.
        DialogScript({[](Win* d) { PressOK(d); }, 0});
        ASSERT_TRUE(SymbolInsertField(g, 8)) << n;
    }
    auto refs = Live(0xC6);
    ASSERT_EQ(refs.size(), 32u);
    // The slot, counted from 0, sits above the low byte and the kind of connection within it: slot
    // 2 with kind 16 gives 2 * 256 + 16 = 528.
    EXPECT_EQ(Head(refs[2]).argument, (2u << 8) | 16u) << "third slot, digital input";
    EXPECT_EQ(Live(0xCF).size(), 32u * 4u) << "PLC modules get description 0 besides 1 to 3";
    // Description 0 comes first in the index, so entry 0 is the centred one and entry 1 is
    // description 1.
    FieldItemHead ref = Head(refs[0]), first = Head(Live(0xCF)[0]), second = Head(Live(0xCF)[1]);
    // The reference's right edge stands for the insert point; descriptions 1 to 3 begin 45 units
    // from it, as on a contactor.
    float start = ref.frame.x + ref.frame.w + 45;
    EXPECT_FLOAT_EQ(second.frame.x, start);
    EXPECT_FLOAT_EQ(first.frame.x + first.frame.w / 2, start + 30)
        << "description 0 is centred on seven characters from where the others start";
    EXPECT_FLOAT_EQ(second.frame.y, first.frame.y + 15);
    // No script is queued here, so the refusal has to come before any dialog is opened.
    EXPECT_FALSE(SymbolInsertField(g, 8)) << "no dialog for the 33rd";
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    Menu* menu = MenuCreate("Insert");
    InsertPopupFill(menu, 104);
    SymbolInsertMenuUpdate(menu, g);
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 8)));
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 10)), "KNX Address");
    MenuRelease(menu);
}

TEST_F(SymbolCanvas, TextItemsConvertSelectedTextsInsteadOfInserting) {
    Kind(0xC01);
    ASSERT_TRUE(SymbolInsertField(g, 11));
    ObjectEntry* text = Live(0xC9)[0];
    SelectOnly(text);
    // An unchanged index count shows that the conversion reuses the entry instead of deleting one
    // and adding another.
    int32_t count = ObjIndexCount(g);
    // With a text selected, item 13 turns text 1 (0xC9) into text 3 (0xCB) and moves the allowance
    // along with it.
    EXPECT_TRUE(SymbolInsertField(g, 13));
    EXPECT_EQ(ObjIndexCount(g), count) << "nothing new";
    EXPECT_TRUE(Live(0xC9).empty());
    ASSERT_EQ(Live(0xCB).size(), 1u);
    EXPECT_EQ(g->fieldSlots[9], 1) << "text 1 given back";
    EXPECT_EQ(g->fieldSlots[11], 0) << "text 3 taken";
    // Without a selection the item inserts; text 3 is used up, text 1 is free again.
    GraphicDeselectAll(g);
    EXPECT_FALSE(SymbolInsertField(g, 13));
    EXPECT_TRUE(SymbolInsertField(g, 11));
    EXPECT_EQ(Live(0xC9).size(), 1u);

    // Article fields: the submenu item converts the selected one, else inserts with its field number.
    ASSERT_TRUE(SymbolInsertArticleField(g, 3)); // "Current I", field 9
    ObjectEntry* article = Live(0xC7)[0];
    EXPECT_EQ(Head(article).argument, 9u);
    // symFields has one bit per article field number that is still available; inserting field 9
    // clears bit 9.
    EXPECT_EQ(g->symFields & (1u << 9), 0u);
    SelectOnly(article);
    // Submenu positions are not field numbers: item 3 stands for field 9 and item 9 for field 3.
    EXPECT_TRUE(SymbolInsertArticleField(g, 9)); // "Producer", field 3
    EXPECT_EQ(Live(0xC7).size(), 1u);
    EXPECT_EQ(Head(article).argument, 3u);
    Menu* menu = MenuCreate("Insert");
    InsertPopupFill(menu, 104);
    SymbolInsertMenuUpdate(menu, g);
    // The converted article field is still selected, so both the parent item and its submenu entry
    // carry a check mark.
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 9)), 1);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(MenuGetItemSubmenu(menu, 9), 9)), 1);
    MenuRelease(menu);
}

TEST_F(SymbolCanvas, AConnectionWithTextAsksForItAndItsDialogChangesIt) {
    Kind(0xC01);
    FloatPoint at = Insert();
    DialogScript({[](Win* d) {
                      TypeKeys(d, 6, "A1");
                      PressOK(d);
                  },
                  0});
    ASSERT_TRUE(SymbolInsertField(g, 7));
    auto labels = Live(0xC5);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(TextOf(labels[0]), "A1");
    EXPECT_FLOAT_EQ(Head(labels[0]).frame.x, at.x + 2);
    // One of 128 connection labels is used.
    EXPECT_EQ(g->fieldSlots[5], 127);

    std::string shown;
    DialogScript({[&](Win* d) {
                      // Read before typing, so it holds the text the dialog took from the field.
                      shown = Text(d, 6);
                      TypeOver(d, 6, "PE");
                      PressOK(d);
                  },
                  0});
    EXPECT_TRUE(SymbolEditFieldDialog(g, labels[0]));
    EXPECT_EQ(shown, "A1");
    EXPECT_EQ(TextOf(Live(0xC5)[0]), "PE");
    DialogScript({[](Win* d) {
                      // The new text is typed before cancelling, to prove that it is discarded and
                      // not merely left unchanged.
                      TypeOver(d, 6, "N");
                      PressCancel(d);
                  },
                  0});
    EXPECT_FALSE(SymbolEditFieldDialog(g, Live(0xC5)[0]));
    EXPECT_EQ(TextOf(Live(0xC5)[0]), "PE");
}

// The cross-reference dialog on a contactor's field shows its pins and writes them back; a contact description
// opens the cross-reference before it.
TEST_F(SymbolCanvas, TheCrossReferenceDialogEditsKindAndPins) {
    Kind(0xD01);
    DialogScript({[](Win* d) { PressOK(d); }, 0});
    ASSERT_TRUE(SymbolInsertField(g, 8));
    std::string first, second;
    DialogScript({[&](Win* d) {
                      first = Text(d, 8);
                      second = Text(d, 9);
                      TypeOver(d, 8, "21");
                      TypeOver(d, 9, "22");
                      // Popup positions count from 0 and the stored kinds from 1, so position 1 is
                      // stored as argument 2.
                      DialogSetPopupIndex(Content(d), 6, 1); // "Opening Contact"
                      PressOK(d);
                  },
                  0});
    // The dialog is opened through the second description, yet the edit must reach the reference
    // and both pins.
    EXPECT_TRUE(SymbolEditFieldDialog(g, Live(0xCF)[1]));
    EXPECT_EQ(first, "13");
    EXPECT_EQ(second, "14");
    EXPECT_EQ(TextOf(Live(0xCE)[0]), "21");
    EXPECT_EQ(TextOf(Live(0xCE)[1]), "22");
    EXPECT_EQ(Head(Live(0xC6)[0]).argument, 2u);

    // A contactor's numbered contact (kind word 256 and above) has the number dialog instead.
    ItemSetU32(ObjFindMainItem(g, Live(0xC6)[0]->offset), offsetof(FieldItemHead, argument), 3u << 8 | 1u);
    DialogScript({[&](Win* d) {
                      first = Text(d, 8);
                      TypeKeys(d, 8, "7");
                      PressOK(d);
                  },
                  0});
    EXPECT_TRUE(SymbolEditFieldDialog(g, Live(0xC6)[0]));
    EXPECT_EQ(first, "3");
    // Only the number above the low byte is compared: it was 3 in the word 3 * 256 + 1 = 769 and
    // is now 7.
    EXPECT_EQ(Head(Live(0xC6)[0]).argument >> 8, 7u);
}

TEST_F(SymbolCanvas, RailsAndConduitsKeepTheirCentreLineAndRailsAreNumbered) {
    Kind(0x4801);
    // Set before the inserts because the expected sizes hold for this scale: a type 35 rail is 140
    // units high, four units for each unit of its type.
    g->scale = 1;
    ASSERT_TRUE(SymbolInsertRail(g, 1));
    ASSERT_TRUE(SymbolInsertRail(g, 2));
    ASSERT_TRUE(SymbolInsertConduit(g, 3));
    auto rails = Live(kKindRail);
    ASSERT_EQ(rails.size(), 2u);
    RailItem r = Rail(rails[0]);
    EXPECT_EQ(r.type, 35u);
    EXPECT_FLOAT_EQ(r.rect.h, 140);
    EXPECT_FLOAT_EQ(r.rect.w, 24 * 18 * 4);
    // Rails are numbered from 1 in index order; conduits do not take part in the count checked
    // here.
    EXPECT_EQ(r.ort, 1u);
    EXPECT_EQ(Rail(rails[1]).ort, 2u);
    EXPECT_EQ(Rail(Live(kKindCond)[0]).type, 60u);
    // The centre line must survive a change of height. Going from 140 to 128 therefore moves the
    // top edge down by 6 units.
    float centre = r.rect.y + r.rect.h / 2;

    SelectOnly(rails[0]);
    EXPECT_TRUE(SymbolSetRailKind(g, 2));
    RailItem changed = Rail(Live(kKindRail)[0]);
    EXPECT_EQ(changed.type, 32u);
    EXPECT_FLOAT_EQ(changed.rect.h, 128);
    EXPECT_FLOAT_EQ(changed.rect.y + changed.rect.h / 2, centre);
    EXPECT_FALSE(SymbolSetRailKind(g, 2)) << "the same kind changes nothing";

    SelectOnly(Live(kKindCond)[0]);
    EXPECT_TRUE(SymbolSetConduitWidth(g, 5));
    // Conduits follow the same factor of four, so this height belongs to a width of 100.
    EXPECT_FLOAT_EQ(Rail(Live(kKindCond)[0]).rect.h, 400);

    GraphicDispose(g);
    g = GraphicCreateCanvas(0);
    Kind(0xD01);
    EXPECT_FALSE(SymbolInsertRail(g, 1)) << "rails only on layout symbols";
}

// Rails and contact slots follow deletes, their undo, duplicates and the stacking order.
TEST_F(SymbolCanvas, RailsAndSlotsAreRenumberedAfterEditsThatChangeTheIndex) {
    Kind(0x4801);
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(SymbolInsertRail(g, 1));
    // Reads the numbers afresh in index order on every call, so it shows the state after each
    // edit.
    auto numbers = [&] {
        std::vector<uint32_t> out;
        for (ObjectEntry* e : Live(kKindRail))
            out.push_back(Rail(e).ort);
        return out;
    };
    ASSERT_EQ(numbers(), (std::vector<uint32_t>{1, 2, 3}));
    SelectOnly(Live(kKindRail)[0]);
    // The undo record is taken while the rail still exists, so it has to precede the delete.
    UndoRecordDelete(g);
    SelectionDelete(g);
    // The first rail is gone, and the former 2 and 3 have moved up to 1 and 2.
    EXPECT_EQ(numbers(), (std::vector<uint32_t>{1, 2}));
    UndoPerform(g);
    EXPECT_EQ(numbers(), (std::vector<uint32_t>{1, 2, 3}));
    ObjectEntry* last = Live(kKindRail)[2];
    // The offset identifies the rail after the reordering, when the same index position may hold
    // another entry.
    uint32_t offset = last->offset;
    SelectOnly(last);
    GraphicSendToBack(g); // Object > Send to Back: first in the index
    ASSERT_EQ(Live(kKindRail)[0]->offset, offset);
    // The rail that was number 3 becomes number 1, because the numbers follow the stacking order
    // and not the order of creation.
    EXPECT_EQ(Rail(Live(kKindRail)[0]).ort, 1u);
    EXPECT_EQ(numbers(), (std::vector<uint32_t>{1, 2, 3}));

    GraphicDispose(g);
    g = GraphicCreateCanvas(0);
    Kind(0xE01);
    for (int n = 0; n < 3; ++n) {
        DialogScript({[](Win* d) { PressOK(d); }, 0});
        ASSERT_TRUE(SymbolInsertField(g, 8));
    }
    SelectOnly(Live(0xC6)[0]);
    SelectionDelete(g);
    auto refs = Live(0xC6);
    ASSERT_EQ(refs.size(), 2u);
    // Slots count from 0, unlike rails: with slot 0 deleted, the former slots 1 and 2 become 0 and
    // 1.
    EXPECT_EQ(Head(refs[0]).argument >> 8, 0u) << "the slots close up";
    EXPECT_EQ(Head(refs[1]).argument >> 8, 1u);
}

} // namespace
