// Applying edited texts of label fields: designations rename or link devices, positions link interruption points,
// texts and pins spread to the references that share them, refusals leave the tables as they were.
#include "lists/apply_texts.h"

#include <gtest/gtest.h>

#include "core/contact_slots.h"
#include "core/designation_columns.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/numbering.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "lists/contact_assign.h"
#include "platform/dialog.h"
#include "render/fields.h"
#include "support/graphic_handle.h"
#include "support/overrides.h"
#include "support/project_fixture.h"

namespace {

// The coil of these tests: a contactor with a tag of its own, which contacts can find by its
// designation.
constexpr uint32_t kCoil = kSymContactor | kSymOwnTag | 1;

// Starts each test with page 1 and the numbered designation style. The helpers build references
// with tags directly in the tables, so a test goes through the edit functions only for the step it
// checks.
class ApplyTexts : public ProjectTest {
protected:
    // The base class has to set up the project before a page can be added. Tests that loop over
    // formats call TearDown and SetUp themselves to get an empty project for each case.
    void SetUp() override {
        ProjectTest::SetUp();
        pro.bmk = kBmkStyleNumbered;
        pro.bmkCompact = kBmkStyleNumbered;
        page = AddPage(1);
    }
    // Adds a reference and gives it a new tag with that name. No check for duplicates is made
    // here, so tests can set up whatever state they need. The position counts page and column
    // together: 12 is page 1, column 2.
    uint32_t Device(uint32_t kind, const char* name, int32_t lage = 12) {
        uint32_t r = AddRef(kind, page, lage);
        KenRecord k{};
        // The tag's kind joins the class bits of the symbol with the number of the first letter:
        // 'K' is 0x4B, and its low five bits give 11, the same 11 that the label fields below
        // carry.
        k.kind = (kind & 0x1F00) | uint32_t(name[0] & 31);
        // Tags carry the "=" and "+" names of their page, as tags made on a page do.
        k.anlRef = PgeGetAnl(page);
        k.ortRef = PgeGetOrt(page);
        // The tag holds its own use of each name, beside that of the page. Without this the use
        // counts checked at the end of the tests would not add up.
        if (k.anlRef) AnlRetain(k.anlRef);
        if (k.ortRef) OrtRetain(k.ortRef);
        uint32_t t = KenAdd(k, S(name));
        SymRefSetKen(r, t);
        return r;
    }
    // The flags are 0, so the name comes back without signs whatever format the project has. A
    // device renamed with "-K7" reads as K7.
    std::string TagName(uint32_t ref) {
        ShortString s;
        SymRefGetKenName(s, ref, 0);
        return Str(s);
    }
    // Text 0 is the one EditApplyDenotation sets; the others are the texts of the symbol.
    std::string Text(uint32_t ref, int n) {
        ShortString s;
        SymRefGetText(s, ref, n);
        return Str(s);
    }
    uint32_t page = 0;
};

TEST_F(ApplyTexts, DesignationsRenameOrAreRefusedByClass) {
    uint32_t k1 = Device(kCoil, "K1"), k2 = Device(kCoil, "K2");
    // The name belongs to another coil, and a device does not share its designation, so the rename
    // is refused before either tag changes.
    EXPECT_EQ(EditApplyKenField(S("-K2"), k1, page, kBmkStyleNumbered), kMessageDesignationUsed);
    EXPECT_EQ(TagName(k1), "K1") << "a refusal leaves both tags";
    EXPECT_EQ(TagName(k2), "K2");
    EXPECT_EQ(EditApplyKenField(S("-K7"), k1, page, kBmkStyleNumbered), 0);
    EXPECT_EQ(TagName(k1), "K7");
    // A device cannot lose its designation, while a contact's may be emptied, which unlinks it.
    EXPECT_EQ(EditApplyKenField(S(""), k1, page, kBmkStyleNumbered), kMessageDesignationNotDeletable);
    // A kind that takes no designation and a reference that does not exist get the same answer.
    EXPECT_EQ(EditApplyKenField(S("x"), AddRef(0x700, page, 10), page, kBmkStyleNumbered),
              kMessageUnknownSymbolKind);
    EXPECT_EQ(EditApplyKenField(S("x"), 999, page, kBmkStyleNumbered), kMessageUnknownSymbolKind)
        << "no such reference";
    // Refused edits must leave the use counts as right as successful ones do.
    ExpectUseCountsRight();
}

TEST_F(ApplyTexts, ATerminalJoinsAnExistingStripAndAContactLinksToItsCoil) {
    uint32_t x1 = Device(kSymTerminal | kSymOwnTag, "X1");
    uint32_t x9 = Device(kSymTerminal | kSymOwnTag, "X9");
    // The very case refused for coils is allowed for terminals: a name already in use means
    // joining that strip, so x9 gives up its tag X9 for the one of x1.
    EXPECT_EQ(EditApplyKenField(S("-X1"), x9, page, kBmkStyleNumbered), 0);
    EXPECT_EQ(SymRefGetKen(x9), SymRefGetKen(x1)) << "the terminal joins the strip's tag";

    uint32_t coil = Device(kCoil, "K1");
    // A contact needs a free slot at the coil. It is made before the edit so that the link has
    // somewhere to go.
    uint32_t slot = QueAdd(coil, 1);
    uint32_t contact = AddRef(kSymContact | 1, page, 25);
    // The contact has no tag of its own, so the name typed picks the device to link to and renames
    // nothing.
    EXPECT_EQ(EditApplyKenField(S("-K1"), contact, page, kBmkStyleNumbered), 0);
    EXPECT_EQ(SymRefGetMain(contact), coil);
    // The link is kept on both sides, the main reference in the contact and the contact in the
    // slot, and both are checked here and again after the unlinking.
    EXPECT_EQ(QueGetContact(slot), contact);
    // A name that no device carries is refused; a contact does not create a device.
    EXPECT_EQ(EditApplyKenField(S("-K5"), AddRef(kSymContact | 1, page, 26), page, kBmkStyleNumbered),
              kMessageNoDevice);
    EXPECT_EQ(EditApplyKenField(S(""), contact, page, kBmkStyleNumbered), 0);
    EXPECT_EQ(SymRefGetMain(contact), 0u) << "emptying a contact's designation unlinks it";
    EXPECT_EQ(QueGetContact(slot), 0u);
    ExpectUseCountsRight();
}

TEST_F(ApplyTexts, PositionsLinkInterruptionPointsInPageOrder) {
    // The forward point is at 1.9 (position 19) and the backward one at 2.1 (position 21). A
    // forward point accepts only a larger position, a backward point only a smaller one.
    uint32_t fwd = AddRef(kRefForward, page, 19);
    uint32_t back = AddRef(kRefBackward, AddPage(2), 21);
    // The text is a variable because the function may rewrite it. Here 1.5 becomes 15, which is
    // less than 19, so the link is refused and the text comes back in the form LageText gives.
    ShortString typed = S("1.5");
    EXPECT_EQ(EditApplyLgeField(typed, fwd, page, kBmkStyleNumbered), kMessagePositionLarger);
    ShortString shown;
    LageText(shown, 15, 0);
    EXPECT_EQ(Str(typed), Str(shown)) << "the refused text is shown as a position number";
    typed = S("2.2");
    // Position 22 lies in the right direction, but no backward point waits there.
    EXPECT_EQ(EditApplyLgeField(typed, fwd, page, kBmkStyleNumbered), kMessageNoTerminationPoint);
    typed = S("2.1");
    EXPECT_EQ(EditApplyLgeField(typed, fwd, page, kBmkStyleNumbered), 0);
    // One edit links both points, each naming the other as its main reference.
    EXPECT_EQ(SymRefGetMain(fwd), back);
    EXPECT_EQ(SymRefGetMain(back), fwd);
    typed = S("2.5");
    // For the point at 21 the rule is turned round: 2.5 is 25 and not smaller.
    EXPECT_EQ(EditApplyLgeField(typed, back, page, kBmkStyleNumbered), kMessagePositionSmaller);
}

TEST_F(ApplyTexts, AnInterruptionPointRefusesItsOwnPositionAndTakesTheNextOne) {
    // Partners of both kinds wait at the points' own positions and one position beyond them.
    uint32_t fwd = AddRef(kRefForward, page, 15);
    // A backward point at the very position of fwd. If the comparison let equal positions through,
    // the first case would link to it.
    uint32_t backAtFwd = AddRef(kRefBackward, page, 15);
    uint32_t backAfter = AddRef(kRefBackward, page, 16);
    uint32_t back = AddRef(kRefBackward, page, 18);
    uint32_t fwdAtBack = AddRef(kRefForward, page, 18);
    uint32_t fwdBefore = AddRef(kRefForward, page, 17);
    struct Case {
        uint32_t ref;
        const char* typed;
        int32_t message;
        uint32_t partner;
    } cases[] = {
        {fwd, "1.5", kMessagePositionLarger, 0},   // its own position
        {fwd, "1.6", 0, backAfter},                // the next one
        {back, "1.8", kMessagePositionSmaller, 0}, // its own position
        {back, "1.7", 0, fwdBefore},               // the one before
    };
    // The cases build on each other: each point is first refused and then linked, so a refusal
    // must not keep the next entry from working.
    for (const Case& c : cases) {
        // A fresh copy for each case, since the call may rewrite the text it is given.
        ShortString typed = S(c.typed);
        EXPECT_EQ(EditApplyLgeField(typed, c.ref, page, kBmkStyleNumbered), c.message) << c.typed;
        // A partner of 0 marks a refusal, for which there is no link to check.
        if (c.partner) {
            EXPECT_EQ(SymRefGetMain(c.ref), c.partner) << c.typed;
            EXPECT_EQ(SymRefGetMain(c.partner), c.ref) << c.typed;
        }
    }
    EXPECT_EQ(SymRefGetMain(backAtFwd), 0u) << "the point at the same position is never linked";
    EXPECT_EQ(SymRefGetMain(fwdAtBack), 0u);
}

TEST_F(ApplyTexts, WireNumbersRefuseUsedLabelsAndAliasesNeedTheirWire) {
    // Wire numbers keep their text as a pin label and not as a tag, so the tests set and read
    // labels.
    uint32_t w1 = AddRef(kSymWireNumber, page, 11, 0, 0, AddPins({"101"}));
    uint32_t w2 = AddRef(kSymWireNumber, page, 12, 0, 0, AddPins({"102"}));
    uint32_t alias = AddRef(0x20C, page, 13, 0, 0, AddPins({""}));
    // A wire number must be unique, so w2 cannot take the 101 of w1.
    EXPECT_EQ(EditApplyWireNumber(S("101"), w2, 0), kMessageWireNumberUsed);
    EXPECT_EQ(EditApplyWireNumber(S("777"), alias, 0), kMessageNoSuchWire);
    // For an alias it is the other way round: the label must already belong to a wire number, and
    // 101, refused for w2, is what links the alias to w1.
    EXPECT_EQ(EditApplyWireNumber(S("101"), alias, 0), 0);
    EXPECT_EQ(SymRefGetMain(alias), w1);
    // Renumbering the wire passes the new label on to the alias, which is not edited itself.
    EXPECT_EQ(EditApplyWireNumber(S("105"), w1, 0), 0);
    ShortString label;
    SymRefGetPinLabel(label, alias, 0);
    EXPECT_EQ(Str(label), "105") << "the alias follows its wire number";
}

TEST_F(ApplyTexts, TextsOfAContactReachItsCoilAndEveryContactOfIt) {
    uint32_t coil = Device(kCoil, "K1");
    uint32_t a = AddRef(kSymContact | 1, page, 20), b = AddRef(kSymContact | 2, page, 21);
    // The coil has one slot for each kind of contact, 1 and 2, so both contacts can be linked.
    QueAdd(coil, 1);
    QueAdd(coil, 2);
    // The links must stand before a text is typed, because the texts spread along them.
    ASSERT_EQ(QueAssignToDevice(a, coil, 1), 0);
    ASSERT_EQ(QueAssignToDevice(b, coil, 2), 0);
    // Typed at one contact, the text goes to the coil and from there to the other contact.
    EditApplySymbolText(S("Fan"), a, 2);
    EXPECT_EQ(Text(coil, 2), "Fan");
    EXPECT_EQ(Text(b, 2), "Fan");
    // Contact b was not edited itself, so the mark shows that the spreading also marks the
    // references it changes.
    EXPECT_TRUE(SymRefGetFlags(b) & 0x200);
    // Here the text starts at the coil and reaches both contacts, so it spreads from either end.
    EXPECT_EQ(EditApplyDenotation(S("Pump"), coil), 0);
    EXPECT_EQ(Text(a, 0), "Pump");
    EXPECT_EQ(Text(b, 0), "Pump");
}

TEST_F(ApplyTexts, ALabelFieldCommitStoresTheTextOrKeepsItAndShowsTheRefusal) {
    uint32_t k1 = Device(kCoil, "K1");
    Device(kCoil, "K2");
    GraphicHandle g = NewTestPage(1);
    // Ties the graphic to the page in the tables, on which the designation is then judged.
    g->owner = int32_t(page);
    FieldItemHead h{};
    h.code = 0xC1;
    h.frame = {10, 10, 30, 8};
    // The field names the class of device it stands for: a main contactor with the letter number
    // 11, that is K.
    h.argument = kSymMain | kSymContactor | 11;
    h.reference = k1;
    ObjNewField(g.get(), h, S("K1"), FourCC('s', 'K', 'e', 'n'), 0);
    // The field starts with the text that the tag has, so a refused entry has something to fall
    // back to.
    ObjectEntry* field = ObjIndexEntry(g.get(), 1);

    // One answer is laid ready for the alert. That none is left afterwards proves that the message
    // was shown.
    AlertScript(1);
    EXPECT_EQ(EditApplyLabelField(g.get(), field, S("K2")), kMessageDesignationUsed);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the refusal was shown";
    EXPECT_NE(AlertLastShown().informative.find("K2"), std::string::npos) << "with the typed text";
    // The entry is fetched again after each commit, so no pointer from before the change to the
    // graphic is used.
    field = ObjIndexEntry(g.get(), 1);
    // After a refusal the field still stores the old designation; the typed K2 appears only in the
    // alert.
    EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(g.get(), field->offset))), "K1");

    EXPECT_EQ(EditApplyLabelField(g.get(), field, S("K3")), 0);
    field = ObjIndexEntry(g.get(), 1);
    EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(g.get(), field->offset))), "K3");
    EXPECT_EQ(TagName(k1), "K3") << "typing the designation renamed the device";
    // The low twelve bits hold the marks, among them the 0x200 checked in the test above. None may
    // be left over, or the reference would still count as changed.
    EXPECT_EQ(SymRefGetFlags(k1) & 0xFFF, 0) << "the marks are consumed by the refresh";
}

// The refusal names the designation as the document shows designations, whatever was typed for it.
TEST_F(ApplyTexts, TheDesignationRefusalNamesItAsTheDocumentShowsDesignations) {
    struct Case {
        const char* what;
        uint32_t flags;
        const char* typed;
        bool signShown; // the alert names "-K2", else "K2" alone
    };
    const Case cases[] = {
        {"signs shown, none typed", kBmkStyleNumbered | kBmkShowSigns, "K2", true},
        {"a sign typed, none shown", kBmkStyleNumbered, "-K2", false},
    };
    // The project is not reset between the cases; each adds its own K1, K2 and test page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The format is set in the project itself, since committing a label field takes no format
        // argument.
        pro.bmk = c.flags;
        uint32_t k1 = Device(kCoil, "K1");
        Device(kCoil, "K2");
        GraphicHandle g = NewTestPage(1);
        g->owner = int32_t(page);
        FieldItemHead h{};
        h.code = 0xC1;
        h.frame = {10, 10, 30, 8};
        h.argument = kSymMain | kSymContactor | 11;
        h.reference = k1;
        ObjNewField(g.get(), h, S("K1"), FourCC('s', 'K', 'e', 'n'), 0);
        AlertScript(1);
        EXPECT_EQ(EditApplyLabelField(g.get(), ObjIndexEntry(g.get(), 1), S(c.typed)), kMessageDesignationUsed);
        const std::string& told = AlertLastShown().informative;
        EXPECT_NE(told.find("K2"), std::string::npos) << told;
        // Checks both directions: the sign must appear where the document shows signs, though K2
        // was typed without one, and must be missing where it does not, though -K2 was typed.
        EXPECT_EQ(told.find("-K2") != std::string::npos, c.signShown) << told;
    }
}

} // namespace

namespace {

TEST_F(ApplyTexts, ALocationTypedForADeviceMovesItsTagAndMarksItsOtherParts) {
    uint32_t coil = Device(kCoil, "K1");
    uint32_t part = AddRef(kSymContactor | 1, page, 13);
    // The second symbol shares the coil's tag and has none of its own, so a location given to the
    // tag applies to both.
    SymRefSetKen(part, SymRefGetKen(coil));
    uint32_t tag = SymRefGetKen(coil);
    // Building the symbols may have left marks. They are cleared so that a mark found later can
    // come only from the edit.
    SymRefClearMarks(0);
    // The format asks for capitals, so s9 is stored as S9.
    EXPECT_EQ(EditApplyOrtField(S("s9"), coil, page, kBmkCapitals), 0);
    ShortString ort;
    KenGetOrtText(ort, tag, 0);
    EXPECT_EQ(Str(ort), "S9");
    EXPECT_TRUE(SymRefGetFlags(part) & kSymMarkTagEdited) << "the device's other part shows the location";
    EXPECT_EQ(EditApplyOrtField(S("x"), AddRef(kSymContact | 1, page, 20), page, 0), 0) << "no tag, no change";
    KenRecord k{};
    k.kind = kSymContactor | 11;
    uint32_t nameless = AddRef(kCoil, page, 30);
    // A tag with an empty name: a location typed for it is refused, because no designation stands
    // behind it.
    SymRefSetKen(nameless, KenAdd(k, S("")));
    EXPECT_EQ(EditApplyOrtField(S("S1"), nameless, page, 0), kMessageLocationInName);
    ExpectUseCountsRight();
}

TEST_F(ApplyTexts, StoredDesignationsJoinMatchingTagsOrNameTheirOwn) {
    uint32_t x1 = Device(kSymTerminal | kSymOwnTag, "X1");
    uint32_t imported = AddRef(kSymTerminal | kSymOwnTag, page, 14);
    // A stored designation that matches an existing strip joins it, as a typed one does.
    EXPECT_EQ(EditApplyStoredCableOrTerminal(S("-X1"), imported, page), 0);
    EXPECT_EQ(SymRefGetKen(imported), SymRefGetKen(x1)) << "the imported terminal joins the strip";
    uint32_t fresh = AddRef(kSymTerminal | kSymOwnTag, page, 15);
    EXPECT_EQ(EditApplyStoredCableOrTerminal(S("-X4"), fresh, page), 0);
    EXPECT_EQ(TagName(fresh), "X4") << "a reference without a tag gets one";
    // An empty text for a terminal without a tag is accepted and leaves nothing to do.
    EXPECT_EQ(EditApplyStoredCableOrTerminal(S(""), AddRef(kSymTerminal, page, 16), page), 0);
    // Unlike the terminals above, a device without a tag is refused and gets no new one.
    EXPECT_EQ(EditApplyStoredDevice(S("-K3"), AddRef(kCoil, page, 17), page), kMessageDesignationInvalid)
        << "a device must come with its tag";
    uint32_t coil = Device(kCoil, "K1");
    EXPECT_EQ(EditApplyStoredDevice(S("-K8"), coil, page), 0);
    EXPECT_EQ(TagName(coil), "K8");
    ExpectUseCountsRight();
}

} // namespace

namespace {

// An alias of a device takes the device's tag, its first free alias slot and its pins; an auxiliary switch takes an
// auxiliary slot and keeps its own pins; linking again gives the earlier slot back.
TEST_F(ApplyTexts, AliasesAndAuxiliariesTakeTheirSlotOfTheDevice) {
    uint32_t device = Device(kSymMain | kSymDevice | kSymOwnTag | 1, "M1");
    // Appending to 0 starts a new list of labels and gives its number. The second label joins that
    // list, so V1 is label 1.
    uint32_t pins = PinAppendLabel(0, S("U1"));
    PinAppendLabel(pins, S("V1"));
    SymRef rec;
    // The record is fetched, changed and put back, so the rest of the reference keeps its values.
    SymRefGetRecord(device, rec);
    rec.ansRef = pins;
    SymRefPut(device, rec);
    // Slots of kind 30 are for aliases and kind 31 for auxiliaries. The two of kind 30 show that
    // the first free one is taken.
    uint32_t aliasSlot = QueAdd(device, 30), auxSlot = QueAdd(device, 31), second = QueAdd(device, 30);
    // The alias has two empty labels to be filled from the device. The auxiliary differs by the
    // 0x80 bit and brings its own label, 13.
    uint32_t alias = AddRef(kSymAliasDevice | 1, page, 22, 0, 0, PinAppendLabel(PinAppendLabel(0, S("")), S("")));
    uint32_t aux = AddRef(kSymAliasDevice | 0x80 | 1, page, 23, 0, 0, PinAppendLabel(0, S("13")));

    EXPECT_EQ(EditApplyKenField(S("M1"), alias, page, pro.bmk), 0);
    EXPECT_EQ(SymRefGetMain(alias), device);
    EXPECT_EQ(SymRefGetKen(alias), SymRefGetKen(device));
    EXPECT_EQ(QueGetContact(aliasSlot), alias);
    // The reference names its slot as well, so the link can be followed from both ends.
    EXPECT_EQ(SymRefGetLink(alias), aliasSlot);
    ShortString pin;
    SymRefGetPinLabel(pin, alias, 1);
    EXPECT_EQ(Str(pin), "V1") << "an alias shows the device's pins";

    EditLinkAuxiliary(aux, device);
    EXPECT_EQ(QueGetContact(auxSlot), aux);
    SymRefGetPinLabel(pin, aux, 0);
    EXPECT_EQ(Str(pin), "13") << "an auxiliary keeps its own pins";

    // Moves the alias by hand from the first slot to the second. Linking again must then free the
    // second slot and take the first, and not occupy both.
    QueSetContact(aliasSlot, 0, 0);
    QueSetContact(second, alias, 0);
    EditLinkAuxiliary(alias, device);
    EXPECT_EQ(QueGetContact(second), 0u) << "the slot held before is given back";
    EXPECT_EQ(QueGetContact(aliasSlot), alias);
    EXPECT_EQ(EditApplyKenField(S("M9"), alias, page, pro.bmk), kMessageNoDevice);
    ExpectUseCountsRight();
}

// Denotations of interruption points and PLC points: manual points pair by their common text, cross points link to
// the PLC point of that text, and the points of a module group take consecutive addresses.
TEST_F(ApplyTexts, DenotationsLinkPointsAndNumberModuleGroups) {
    uint32_t a = AddRef(kRefManual, page, 20), b = AddRef(kRefManual, AddPage(2), 33), c = AddRef(kRefManual, page, 25);
    EXPECT_EQ(EditApplyDenotation(S("L1"), a), 0) << "a text nobody has is the point's own";
    // The first point with a text waits alone; the second with the same text finds it and both are
    // linked.
    EXPECT_EQ(Text(a, 0), "L1");
    EXPECT_EQ(EditApplyDenotation(S("L1"), b), 0);
    EXPECT_EQ(SymRefGetMain(b), a);
    EXPECT_EQ(SymRefGetMain(a), b);
    // L1 is already shared by a pair, so a third point cannot join.
    EXPECT_EQ(EditApplyDenotation(S("L1"), c), kMessageTerminationPointTaken);
    EXPECT_EQ(EditApplyDenotation(S(""), b), 0);
    EXPECT_EQ(SymRefGetMain(b), 0u);

    uint32_t module = Device(kSymMain | kSymPlcModule | kSymOwnTag | 1, "A1");
    // The group symbol stands at position 40 and its two inputs at 41 and 42.
    uint32_t group = AddRef(kSymPlcPoint, page, 40);
    uint32_t p1 = AddRef(kSymPlcPoint | kContactDigitalInput, page, 41);
    uint32_t p2 = AddRef(kSymPlcPoint | kContactDigitalInput, page, 42);
    for (uint32_t p : {group, p1, p2})
        SymRefSetKen(p, SymRefGetKen(module));
    // The override lasts until the end of the test and then restores the preference.
    Override radix(prf.PrfSPSNumber, decltype(prf.PrfSPSNumber)(8));
    // The address typed at the group is its own, and the points count on from it: 0.6, then 0.7,
    // then 1.0, because 7 is the last bit number in base 8.
    EXPECT_EQ(EditApplyDenotation(S("E0.6"), group), 0);
    EXPECT_EQ(Text(group, 0), "E0.6");
    EXPECT_EQ(Text(p1, 0), "E0.7");
    EXPECT_EQ(Text(p2, 0), "E1.0") << "octal addresses carry into the byte";
    // E0.7 went to p1 by counting and was never typed, yet it counts as used.
    EXPECT_EQ(EditApplyDenotation(S("E0.7"), AddRef(kSymPlcPoint | 1, page, 43)), kMessagePlcDesignationUsed);

    uint32_t cross = AddRef(0x111, AddPage(3), 31), other = AddRef(0x111, page, 26);
    // The text is set before the link is made, to show that linking carries it over to the PLC
    // point.
    SymRefSetText(S("Level"), cross, 2);
    EXPECT_EQ(EditApplyDenotation(S("E9.9"), cross), kMessageModuleIONotFound);
    EXPECT_EQ(EditApplyDenotation(S("E0.7"), cross), 0);
    EXPECT_EQ(SymRefGetMain(cross), p1);
    EXPECT_EQ(SymRefGetKen(cross), SymRefGetKen(p1)) << "the cross point shows the point's tag";
    EXPECT_EQ(Text(cross, 0), "E0.7");
    EXPECT_EQ(Text(p1, 2), "Level") << "the point shows the cross point's texts";
    // A PLC point takes only one cross point at a time.
    EXPECT_EQ(EditApplyDenotation(S("E0.7"), other), kMessageModuleIOTaken);
    // Unlinking works on both ends but must leave p1 the tag it shares with its module.
    SymRefUnlinkPlcPoint(cross);
    EXPECT_EQ(SymRefGetMain(cross), 0u);
    EXPECT_EQ(SymRefGetMain(p1), 0u) << "the point no longer names the cross point";
    EXPECT_EQ(SymRefGetKen(p1), SymRefGetKen(module)) << "and keeps its module's tag";
    ExpectUseCountsRight();
}

// Text 0 typed into the first slot of a coil numbers it and the slots after it of the same owner.
TEST_F(ApplyTexts, AContactDescriptionNumbersTheSlotsOfItsOwner) {
    uint32_t coil = Device(kCoil, "K1"), other = Device(kCoil, "K2");
    uint32_t first = QueAdd(coil, 1);
    for (int k = 0; k < 3; ++k)
        QueAdd(coil, 1);
    // A slot of the same kind that follows directly but belongs to K2. Numbering has to stop
    // before it.
    uint32_t foreign = QueAdd(other, 1);
    uint32_t contact = AddRef(kSymContact | 1, page, 20);
    // Fills the third slot and leaves the others empty. The slots were added one after another, so
    // the loop below and first + 2 count on consecutive numbers.
    QueSetContact(first + 2, contact, 0);
    // In base 10 the count simply goes on from the number at the end of the text: NO1, NO2, NO3,
    // NO4.
    Override radix(prf.PrfSPSNumber, decltype(prf.PrfSPSNumber)(10));
    EditApplySlotText(S("NO1"), first, 0);
    std::vector<std::string> texts;
    for (uint32_t q = first; q <= foreign; ++q) {
        ShortString t;
        QueGetText(t, q, 0);
        texts.push_back(Str(t));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"NO1", "NO2", "NO3", "NO4", ""}));
    EXPECT_EQ(Text(contact, 0), "NO3") << "the contact in the third slot shows its number";
}

// The designation editor starts with the designation as the field shows it; without a tag, with the page's "=" name.
TEST_F(ApplyTexts, TheDesignationEditorStartsWithTheShownDesignation) {
    uint32_t coil = Device(kCoil, "K1");
    ShortString out;
    EditGetDesignationText(out, coil, 0);
    EXPECT_EQ(Str(out), "K1");
    // A contact without a tag gets its text from the page, which gives nothing to show here.
    EditGetDesignationText(out, AddRef(kSymContact | 1, page, 20), 0);
    EXPECT_EQ(Str(out), "");
    EditGetDesignationText(out, 999, 0);
    EXPECT_EQ(Str(out), "");
}

} // namespace

TEST_F(ApplyTexts, AnExternalInterruptionPointNamesItselfAndANewLocationMustBeNew) {
    // AddOrt leaves one use with the test. It is given back at the end, when the tags hold their
    // own uses, or the final count would be one too high.
    uint32_t elsewhere = AddOrt("B2");
    uint32_t existing = AddOrt("A1");
    AddTag("K9", existing);
    OrtDecrement(existing); // the tag holds the name's use from now on
    Device(kCoil, "K1");
    auto location = [](uint32_t ref) {
        ShortString s;
        // A tag without a location gives 0, which reads as an empty string.
        uint32_t ort = KenGetOrt(SymRefGetKen(ref));
        if (ort) OrtGetText(s, ort, 0);
        return Str(s);
    };
    // The page's own location is read and not assumed, so the expected names hold whatever page
    // the fixture makes.
    ShortString pageOrt;
    if (PgeGetOrt(page)) OrtGetText(pageOrt, PgeGetOrt(page), 0);
    struct Case {
        const char* what;
        const char* typed;
        int32_t status;
        const char* name;     // the point's "-" name afterwards
        std::string location; // its "+" name afterwards
    };
    const Case cases[] = {
        {"a new name moves it to the page's location", "-E20", 0, "E20", Str(pageOrt)},
        {"another device's designation is refused", "-K1", kMessageDesignationUsed, "E2", "B2"},
        {"a new location is made", "+NEW-E30", 0, "E30", "NEW"},
        {"an existing location is refused", "+A1-E40", kMessageDesignationUsed, "E4", "B2"},
        {"an empty text leaves the tag without a name at the page", "", 0, "", Str(pageOrt)},
        {"a text without a name changes nothing", "=", 0, "E6", "B2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // Each case gets a new point with its own number at the location B2. The second case
        // starts as E2 at B2, so these are the values that a refusal must leave behind.
        uint32_t point = AddRef(kSymInterruptOut | kSymOwnTag | 1, page, 30 + n);
        SymRefSetKen(point, AddTag("E" + std::to_string(n), elsewhere));
        // A designation without a location is looked up at the page's location. That is why -K1
        // meets the device K1 made there, although the point itself stood at B2.
        EXPECT_EQ(EditApplyKenField(S(c.typed), point, page, kBmkStyleNumbered), c.status) << c.what;
        EXPECT_EQ(TagName(point), c.name) << c.what;
        EXPECT_EQ(location(point), c.location) << c.what;
    }
    OrtDecrement(elsewhere); // its tags hold its uses
    ExpectUseCountsRight();
}

namespace {

// The designation formats a project can have, with the norm that splits the letters.
struct Format {
    const char* what;
    uint32_t flags;
    uint8_t norm;
};
// Every format is combined with four typed names, which makes 44 projects in the test below.
constexpr Format kFormats[] = {
    {"manual", 0, 0},
    {"manual with signs", kBmkShowSigns, 0},
    {"numbered", kBmkStyleNumbered, 0},
    {"numbered, capitals", kBmkCapitals | kBmkStyleNumbered, 0},
    {"according to norm", 0x4412, 0},
    {"by path", kBmkStyleByPath, 0},
    {"by path, EN norm", kBmkStyleByPath, 1},
    {"by page", kBmkStyleByPage, 0},
    {"by page with signs", kBmkShowSigns | kBmkStyleByPage, 0},
    {"by page, a new project's format", 0xC05, 0},
    {"by page, EN norm", 0xC05, 1},
};

// An engineer renames the contactor and draws its contacts: a contact given the name the coil shows, or the name
// typed for the coil, joins that coil, whatever the format. A contact linked before the rename stays with it.
TEST_F(ApplyTexts, AContactGivenTheNameItsRenamedCoilShowsJoinsItInEveryFormat) {
    for (const Format& f : kFormats) {
        // The names cover a plain number, a leading sign, a number before the letter and a letter
        // after the number.
        for (const char* typed : {"K1", "-K1", "1K1", "K2A"}) {
            SCOPED_TRACE(std::string(f.what) + ", typed " + typed);
            // The test framework calls these once per test, so the loop does it here to begin each
            // combination with empty tables. The last project is taken down by the framework.
            TearDown();
            SetUp();
            pro.norm = f.norm;
            ProSetBmkFlags(f.flags);
            uint32_t coil = Device(kCoil, "K9", 13);
            // One slot for each of the three contacts, so that none is refused for lack of a slot.
            uint32_t slots[] = {QueAdd(coil, 1), QueAdd(coil, 1), QueAdd(coil, 1)};
            uint32_t before = AddRef(kSymContact | 1, page, 21);
            ASSERT_EQ(QueAssignToDevice(before, coil, 1), 0) << "the contact drawn first";
            ASSERT_EQ(EditApplyKenField(S(typed), coil, page, f.flags), 0) << "the rename";
            ShortString shown;
            KenGetDesignationCol(shown, coil, f.flags);
            // An empty text would unlink a contact and not link it, so the steps below would mean
            // something else.
            ASSERT_GT(shown.length, 0) << "the coil shows its name";
            EXPECT_EQ(SymRefGetMain(before), coil) << "the contact linked before follows the rename";
            // Two new contacts, because the designation can be entered in two ways: as the coil
            // shows it or as it was typed. Both must lead to the same coil.
            uint32_t byShown = AddRef(kSymContact | 1, page, 25), byTyped = AddRef(kSymContact | 1, page, 26);
            EXPECT_EQ(EditApplyKenField(shown, byShown, page, f.flags), 0) << "typed as shown: " << Str(shown);
            EXPECT_EQ(SymRefGetMain(byShown), coil);
            EXPECT_EQ(EditApplyKenField(S(typed), byTyped, page, f.flags), 0) << "typed as for the coil";
            EXPECT_EQ(SymRefGetMain(byTyped), coil);
            // Taken in order, the slots hold the earlier contact, then byShown, then byTyped.
            EXPECT_EQ(QueGetContact(slots[2]), byTyped) << "each contact takes a slot of its own";
            ExpectUseCountsRight();
        }
    }
    // Puts the norm back to 0, so that tests run afterwards do not start with that of the last
    // format.
    pro.norm = 0;
}

// In the styles that name a device by its place, a short name still reads as the device at that column of the page
// (K3 on page 1 is 1K3) when no device carries the name as typed; a device that does carry it is the one meant.
TEST_F(ApplyTexts, AShortNameNamesTheDeviceAtThatColumnUnlessADeviceCarriesItAsTyped) {
    ProSetBmkFlags(0xC05);
    // Position 13 is page 1, column 3, which gives the name 1K3 in this style.
    uint32_t atColumn = Device(kCoil, "1K3", 13);
    QueAdd(atColumn, 1);
    uint32_t contact = AddRef(kSymContact | 1, page, 21);
    // No device is called K3, so the short name is completed with the page of the contact to 1K3.
    EXPECT_EQ(EditApplyKenField(S("K3"), contact, page, pro.bmk), 0);
    EXPECT_EQ(SymRefGetMain(contact), atColumn);

    uint32_t renamed = Device(kCoil, "K9", 17);
    QueAdd(renamed, 1);
    // The device stands at column 7, yet it becomes K3 and not 1K7, because the name was typed
    // with a number.
    ASSERT_EQ(EditApplyKenField(S("K3"), renamed, page, pro.bmk), 0);
    ASSERT_EQ(TagName(renamed), "K3") << "a name typed with its number stands as typed";
    uint32_t second = AddRef(kSymContact | 1, page, 22);
    // Both readings of K3 are now possible, and the exact name comes before the completed one.
    EXPECT_EQ(EditApplyKenField(S("K3"), second, page, pro.bmk), 0);
    EXPECT_EQ(SymRefGetMain(second), renamed) << "the device that carries the typed name";
    // Neither K5 nor 1K5 exists, so the completed name does not create a device either.
    EXPECT_EQ(EditApplyKenField(S("K5"), AddRef(kSymContact | 1, page, 23), page, pro.bmk), kMessageNoDevice);
}

// A letter typed alone (or with its second letter) renames a device in a place-named style by its own place: its
// page and column, never the number it had.
TEST_F(ApplyTexts, ALetterTypedAloneNamesTheDeviceByItsPlace) {
    // All cases use a device at position 13. The styles by page put the page before the letter, as
    // in 1K3, and the styles by path put page and column after it, as in K13.
    struct Case {
        uint32_t flags;
        uint8_t norm;
        const char* typed;
        const char* name;
    } cases[] = {
        {kBmkStyleByPage, 0, "K", "1K3"},   {0xC05, 0, "-K", "1K3"},
        {kBmkStyleByPath, 0, "K", "K13"},   {0xC05, 1, "KF", "1KF3"},
        {kBmkStyleByPath, 1, "KF", "KF13"}, {0xC05, 0, "Q", "1Q3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in format " + std::to_string(c.flags) + " norm " +
                     std::to_string(c.norm));
        TearDown();
        SetUp();
        pro.norm = c.norm;
        ProSetBmkFlags(c.flags);
        uint32_t coil = Device(kCoil, "K9", 13);
        // Gives the tag the old number 9, so that a name built from it, such as 1K9, would show
        // up.
        KenSetNumber(SymRefGetKen(coil), 9);
        ASSERT_EQ(EditApplyKenField(S(c.typed), coil, page, c.flags), 0);
        EXPECT_EQ(TagName(coil), c.name);
        uint32_t contact = AddRef(kSymContact | 1, page, 21);
        // The slot is needed only now, for the contact that is to find the device by its new name.
        QueAdd(coil, 1);
        EXPECT_EQ(EditApplyKenField(S(c.name), contact, page, c.flags), 0) << "the new name names the device";
        EXPECT_EQ(SymRefGetMain(contact), coil);
    }
    pro.norm = 0;
}

} // namespace
