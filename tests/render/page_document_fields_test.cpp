// Fields of the middle edition's page documents: what a dynamic field shows without a project's page table, the
// text tool's field menu without the page-map fields, and label fields that show and store their resolved texts so
// that a page file carries them.
#include <gtest/gtest.h>

#include <string>

#include "core/dates.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "render/fields.h"
#include "render/render_state.h"
#include "support/project_fixture.h"

namespace {

// Checks what fields and labels show on one page record when the global edition is switched
// between Dornel and Zarvo. The fixture gives the record number 7 but registers it under a project
// page numbered 3, so the result tells which source was used. Helpers add a dynamic field or a
// label and return its entry number, through which the tests later read the shown or the stored
// text. Edition, pen and project flags are global, so a test sets the edition before it reads and
// the tear-down puts it back.
class PageDocumentFields : public ProjectTest {
protected:
    GraphicRecord* g = nullptr;
    uint32_t page = 0;
    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
        // The page record the page document was registered with carries another number than the page itself.
        page = AddPage(3);
        g = GraphicCreatePage(7, uint16_t(kPaperA3 | kPaperLandscape));
        GraphicAddDefaultLayer(g);
        // Ties the record to the project page; through it Zarvo arrives at page number 3 where
        // Dornel shows the record's own 7.
        g->owner = int32_t(page);
        g->flags = 0xFFFF;
        g->createDate = DatePack(2025, 3, 14);
        // With this bit set, labels resolve their references. Tests clear it to see the stored
        // texts alone.
        pro.flags |= 0x1;
    }
    void TearDown() override {
        // The page goes before the project it belongs to is torn down.
        GraphicDispose(g);
        PenSetMode(0);
        EditionSet(Edition::Zarvo);
        ProjectTest::TearDown();
    }
    // A dynamic field with its own stored text; the entry's number.
    int32_t AddField(uint16_t code, const std::string& own = "") {
        TextItemHead head{kKindFeld, 0, {10, 10, 80, 12}, code, int16_t(own.size())};
        ObjNewText(g, head, own.data(), FourCC("feld"), 0);
        // Entries are numbered from 1 and a new one goes to the end, so the count is the new
        // entry's number.
        return ObjIndexCount(g);
    }
    // The reference is the record the label takes its text from, 0 for none; the stored text is
    // what it can fall back on.
    int32_t AddLabel(uint16_t kind, uint32_t argument, uint32_t reference, const std::string& stored) {
        FieldItemHead head{kind, 0, {10, 40, 60, 12}, argument, reference};
        ObjNewField(g, head, S(stored), FourCC("sFld"), 0);
        return ObjIndexCount(g);
    }
    // Looks the item up again from the entry's offset at each call, so tests hold entry numbers
    // and not pointers into the record.
    const uint8_t* Item(int32_t entry) { return ObjFindMainItem(g, ObjIndexEntry(g, entry)->offset); }
    std::string FieldText(int32_t entry, uint32_t mode = 0) {
        ShortString out;
        FieldGetText(g, out, Item(entry), mode);
        return Str(out);
    }
    std::string LabelText(int32_t entry) {
        ShortString out;
        SymFieldGetDisplayText(g, out, Item(entry));
        return Str(out);
    }
    std::string Stored(int32_t entry) { return Str(SymFieldStoredText(Item(entry))); }
};

TEST_F(PageDocumentFields, DynamicFieldsComeFromThePageItselfOrTheirOwnText) {
    ProSetString(S("Project string"), 2, 250);
    ShortString created;
    // The expected date comes from the same formatter the field is compared with, so the test does
    // not fix a date format.
    DateFormatText(created, g->createDate, 0);
    struct Case {
        const char* name;
        uint16_t code;
        const char* own;
        // The text expected in each edition. In Dornel, page count and next page stay empty even
        // with a text of their own, while page text, document string and device count show theirs.
        std::string dornel, zarvo;
    };
    const Case cases[] = {
        {"page number", 0x20, "", "7", "3"},
        {"paper format", 0x2F, "", "A3", ""},
        {"creation date", 0x2C, "", Str(created), ""},
        {"page text 5", 0x25, "typed", "typed", ""},
        {"page count", 0x30, "12", "", "1"},
        {"next page", 0x32, "9", "", "-"},
        {"document string", 0x12, "typed", "typed", "Project string"},
        {"device count", 0x80, "typed", "typed", "0"},
        {"own text", 0x00, "typed", "typed", "typed"},
    };
    for (const Case& c : cases) {
        int32_t e = AddField(c.code, c.own);
        EditionSet(Edition::Dornel);
        EXPECT_EQ(FieldText(e), c.dornel) << c.name;
        EditionSet(Edition::Zarvo);
        // These two are checked in Dornel alone; their empty Zarvo column is a filler and not an
        // expected result.
        if (c.code != 0x2F && c.code != 0x2C) {
            EXPECT_EQ(FieldText(e), c.zarvo) << "fullest edition: " << c.name;
        }
    }
}

TEST_F(PageDocumentFields, AnEmptyFieldShowsItsPlaceholderUnderEditingAids) {
    EditionSet(Edition::Dornel);
    for (uint16_t code : {uint16_t(0x30), uint16_t(0x32), uint16_t(0x12)}) {
        int32_t e = AddField(code);
        // Reset for each code, so that the colour found at the end was set by showing this
        // placeholder.
        Pen.textColor = 0;
        EXPECT_EQ(FieldText(e), "") << code;
        EXPECT_NE(FieldText(e, kModeEditAids), "") << code;
        EXPECT_EQ(Pen.textColor, kColorPlaceholder) << code;
    }
}

TEST_F(PageDocumentFields, PageNumbersInPathNumbersAreThePagesOwn) {
    g->pfad = {0, 0, 100, 20};
    int32_t e = AddField(0x38);
    EditionSet(Edition::Dornel);
    // The result is ten times the page number in use: 7 gives 70 here, and 3 gives 30 in the other
    // edition.
    EXPECT_EQ(FieldGetPathNumber(g, Item(e)), 70);
    EditionSet(Edition::Zarvo);
    EXPECT_EQ(FieldGetPathNumber(g, Item(e)), 30);
}

TEST_F(PageDocumentFields, TheFieldMenuHasNoPageMapFieldsAndEveryFieldIsEditable) {
    EditionSet(Edition::Dornel);
    struct Case {
        // Positions count from 1, and code 0 is expected at several places between the groups and
        // past the end. Menu order is not code order: 31 gives 0x43 and 32 gives 0x42.
        int32_t position;
        uint16_t code;
    } const cases[] = {{1, 0}, {2, 0}, {3, 0x10}, {11, 0x18}, {12, 0}, {13, 0x20}, {17, 0x2C}, {24, 0x27},
                       {25, 0}, {26, 0x38}, {27, 0x39}, {28, 0}, {29, 0x40}, {30, 0x41}, {31, 0x43}, {32, 0x42},
                       {33, 0x44}, {34, 0}, {40, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FieldMenuItemToCode(c.position, 0), c.code) << c.position;
    for (uint16_t code : {0x30, 0x32, 0x38, 0x80, 0x2F})
        EXPECT_TRUE(FieldIsEditable(code)) << code;
    EditionSet(Edition::Zarvo);
    // The same position means another field here: 26 is 0x30 in Zarvo but 0x38 in Dornel.
    EXPECT_EQ(FieldMenuItemToCode(26, 0), 0x30);
    EXPECT_FALSE(FieldIsEditable(0x30));

    // The item checked for a selected field.
    struct Back {
        // The reverse of the table above: 0x13 is three places after 0x10 at position 3, so item
        // 6. Codes 0x30 and 0x32 are not in this menu and give 0.
        uint16_t code;
        int32_t item;
    } const back[] = {{0x00, 1}, {0x13, 6}, {0x20, 13}, {0x38, 26}, {0x39, 27}, {0x30, 0}, {0x32, 0}};
    for (const Back& b : back) {
        int32_t e = AddField(b.code);
        // Fields of earlier rounds stay on the page, so their selection is removed to leave just
        // the new one selected.
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status &= ~kStatusSelected;
        ObjIndexEntry(g, e)->status |= kStatusSelected;
        // The count is kept apart from the status bits and has to agree with them.
        g->selCount = 1;
        EditionSet(Edition::Dornel);
        EXPECT_EQ(FieldGetPopupItem(g), b.item) << b.code;
        EditionSet(Edition::Zarvo);
    }

}

TEST_F(PageDocumentFields, ALabelShowsItsReferenceElseItsStoredTextElseItsPlaceholder) {
    uint32_t tag = AddTag("K1", 0);
    uint32_t device = AddTaggedRef(kSymDevice | kSymMain, tag, 34, page);
    // Its stored text differs from the tag's name, so the text shown tells which of the two was
    // used.
    int32_t resolved = AddLabel(0xC1, 0xC01, device, "K9");
    // The device has nothing to show for this kind of label, which makes it the case for falling
    // back.
    int32_t stored = AddLabel(0xC7, 1, device, "DILM12");
    int32_t free = AddLabel(0xC9, 0, 0, "typed");
    int32_t empty = AddLabel(0xC4, 0x501, device, "");
    EditionSet(Edition::Dornel);
    EXPECT_EQ(LabelText(resolved), "K1");
    EXPECT_EQ(LabelText(stored), "DILM12") << "an empty reference text falls back to the stored text";
    EXPECT_EQ(LabelText(free), "typed") << "without a reference: the stored text";
    Pen.textColor = 0;
    PenSetMode(kModeEditAids);
    EXPECT_NE(LabelText(empty), "") << "the position placeholder";
    EXPECT_EQ(Pen.textColor, kColorPlaceholder);
    PenSetMode(0);
    EXPECT_EQ(LabelText(empty), "");

    // The frame is measured on the text shown.
    FloatRect dornel{}, zarvo{};
    // Dornel measures "DILM12" and Zarvo the empty reference text, hence the wider frame in
    // Dornel.
    SymFieldGetFrame(g, Item(stored), dornel, 0);
    EditionSet(Edition::Zarvo);
    SymFieldGetFrame(g, Item(stored), zarvo, 0);
    EditionSet(Edition::Dornel);
    EXPECT_GT(dornel.w, zarvo.w) << "measured on the stored article field";

    // Before the record resolves references, every label shows its stored text.
    pro.flags &= ~0x1u;
    EXPECT_EQ(LabelText(resolved), "K9");
    pro.flags |= 0x1;
    EditionSet(Edition::Zarvo);
    EXPECT_EQ(LabelText(stored), "") << "the fullest edition shows the reference's empty text";
}

TEST_F(PageDocumentFields, ResolvedLabelTextsAreStoredIntoTheFields) {
    uint32_t tag = AddTag("K1", 0);
    uint32_t device = AddTaggedRef(kSymDevice | kSymMain, tag, 34, page);
    // A contact without a tag and without a main device, so labels that refer to it have nothing
    // to resolve.
    uint32_t loose = AddTaggedRef(kSymContact, 0, 0, page);
    int32_t designation = AddLabel(0xC1, 0xC01, device, "K9");
    int32_t position = AddLabel(0xC4, 0x501, loose, "12.3");
    int32_t unresolved = AddLabel(0xC1, 0xC01, loose, "K5");
    EditionSet(Edition::Dornel);
    // Renames the tag behind the device. The label still stores "K9", and the refresh has to
    // replace that with "K7".
    KenSetName(S("K7"), tag);
    GraphicRefreshFields(g);
    EXPECT_EQ(Stored(designation), "K7") << "the new name goes into the field, so the page file holds it";
    EXPECT_EQ(Stored(position), "12.3") << "a position with no main reference keeps its last text";
    EXPECT_EQ(Stored(unresolved), "K5") << "a designation whose device is on no open page keeps its text";

    // Only the fields whose reference changed are stored by the symbol refresh.
    KenSetName(S("K8"), tag);
    SymRef record{};
    ASSERT_TRUE(SymRefGetRecord(device, record));
    // Clears the change mark, so the call below must leave "K7" in place although the tag is
    // already named "K8".
    record.state = 0;
    SymRefPut(device, record);
    SymFieldStoreChangedText(g, ObjIndexEntry(g, designation));
    EXPECT_EQ(Stored(designation), "K7");
    // Marks the reference as changed; the same call as before now stores "K8".
    SymRefSetFlags(device, 0x1);
    SymFieldStoreChangedText(g, ObjIndexEntry(g, designation));
    EXPECT_EQ(Stored(designation), "K8");

    // Before the record resolves references nothing is stored over what the page brought.
    pro.flags &= ~0x1u;
    // The new name must not arrive in the field while the bit is cleared, so "K8" from the step
    // before remains.
    KenSetName(S("K2"), tag);
    GraphicRefreshFields(g);
    EXPECT_EQ(Stored(designation), "K8");
}

} // namespace
