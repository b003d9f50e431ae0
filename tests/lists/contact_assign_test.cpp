// Contact-slot assignment: contacts and PLC points on the slots of their contactor or module.
#include "lists/contact_assign.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/symbol_refs.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"

namespace {

// The own-tag bit tells the head from other parts of the same contactor. The part drawn beside it
// in ByDesignationFindsTheContactorThroughItsHead carries kSymMain and kSymContactor but not this
// bit.
constexpr uint32_t kHead = kSymMain | kSymOwnTag | kSymContactor;

// One contact slot to put on the device. The low five bits of the word are the contact kind, and
// the bits above them carry the pin numbering, so a bare kind such as 10 is a slot without
// numbering.
struct Slot {
    int16_t word;
    bool taken;
};

// Each test starts with one contactor head tagged K1 on page 1 and no slots. A test adds slots
// with AddSlots, makes a contact reference and hands both to one of the assign functions, then
// reads the links back from the slot side (QueGetContact) and the contact side (SymRefGetMain,
// SymRefGetLink). Both sides need checking because a general slot is named by the contact without
// holding it.
class ContactAssign : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        page = AddPage(1);
        tag = AddTag("K1", 0);
        device = AddTaggedRef(kHead, tag, 14, page);
    }
    // Slots of the device in ascending order; a taken slot holds a contact of its own.
    std::vector<uint32_t> AddSlots(std::initializer_list<Slot> slots) {
        std::vector<uint32_t> made;
        for (const Slot& s : slots) {
            uint32_t q = QueAdd(device, s.word);
            // The mask keeps the kind and drops the numbering bits, so the occupying contact is of
            // the slot's own kind: word 3361 (13 << 8 | 1 << 5 | 1) gives kind 1. Only the slot is
            // linked to this contact; its main reference is not set.
            if (s.taken) QueSetContact(q, AddRef(kSymContact | uint32_t(s.word & 0x1F), page, 30), 0);
            made.push_back(q);
        }
        return made;
    }
    std::string Text(uint32_t ref, int n) {
        ShortString s;
        SymRefGetText(s, ref, n);
        return Str(s);
    }
    std::string Pin(uint32_t ref, int n) {
        ShortString s;
        SymRefGetPinLabel(s, ref, n);
        return Str(s);
    }
    // Overwritten by every SetUp, so a reference saved from one project must not be used after the
    // next SetUp.
    uint32_t page = 0, tag = 0, device = 0;
};

TEST_F(ContactAssign, ResultsAndChosenSlotsByContactKind) {
    // Rows are tried in slot order, and the message depends on what follows the taken slots: {1
    // taken, 1 taken} says no free contact, while a free slot of kind 2 behind them changes it to
    // no free contact of this kind. Kinds 10 to 13 are single main contacts, 14 and 15 three and
    // four poles at once, 16 and 17 PLC input and output.
    struct Case {
        const char* proves;
        std::initializer_list<Slot> slots;
        int kind;
        int32_t result;
        int linkedSlot; // 1-based position in the slot list the contact ends in; 0 none
    } cases[] = {
        {"a general slot takes any contact and stays free", {{0, false}, {1, false}}, 1, 0, 0},
        {"the first taken, the second free", {{1, true}, {1, false}}, 1, 0, 2},
        {"both taken, another kind after them", {{1, true}, {1, true}, {2, false}}, 1, kMessageNoFreeSuchContact, 0},
        {"only taken slots", {{1, true}, {1, true}}, 1, kMessageNoFreeContact, 0},
        {"a device without slots", {}, 1, kMessageNoContactMissing, 0},
        {"single main contact of its kind", {{11, false}, {10, false}}, 10, 0, 2},
        {"single main: the last slot examined decides", {{10, true}, {11, false}}, 10, kMessageNoSuchContact, 0},
        {"three poles on one four-pole slot", {{15, false}}, 14, 0, 1},
        {"a taken main slot after enough free ones",
         {{10, false}, {11, false}, {12, false}, {13, true}},
         14,
         kMessageMainContactsTaken,
         0},
        {"too few main poles", {{10, false}}, 14, kMessageNoMainContacts, 0},
        {"a device without main slots", {{1, false}}, 15, kMessageNoMainContacts, 0},
        {"PLC output on an input slot", {{16, false}}, 17, kMessageNoSuchContact, 0},
        {"PLC slot of the kind taken", {{17, true}}, 17, kMessageNoFreeSuchContact, 0},
        {"PLC slot of the kind free", {{16, false}, {17, false}}, 17, 0, 2},
    };
    for (const Case& c : cases) {
        // Each case on a fresh project.
        TearDown();
        SetUp();
        std::vector<uint32_t> slots = AddSlots(c.slots);
        // Kinds below 16 are contacts of a contactor, those from 16 up are PLC points, and the two
        // need different symbol bits around the same kind number.
        uint32_t contact = AddRef(uint32_t(c.kind < 16 ? kSymContact : kSymPlcPoint) | uint32_t(c.kind), page, 57);
        EXPECT_EQ(QueAssignToDevice(contact, device, c.kind), c.result) << c.proves;
        if (c.result == 0) {
            // Success joins the contact to the device in two ways, by its main reference and by
            // taking over the device's tag.
            EXPECT_EQ(SymRefGetMain(contact), device) << c.proves;
            EXPECT_EQ(SymRefGetKen(contact), tag) << c.proves;
        } else {
            EXPECT_EQ(SymRefGetMain(contact), 0u) << "a failure leaves the links: " << c.proves;
        }
        // A linkedSlot of 0 skips this check, also in the first row, which succeeds without any
        // slot holding the contact.
        if (c.linkedSlot > 0) {
            EXPECT_EQ(QueGetContact(slots[size_t(c.linkedSlot - 1)]), contact) << c.proves;
        }
        ExpectUseCountsRight();
    }
}

// Slot word 0 is the general kind. It comes first here and wins over the free slot of the exact
// kind 1 behind it, so the contact's link names slots[0] while neither slot records a contact.
// Later contacts can therefore use the same general slot again.
TEST_F(ContactAssign, AGeneralSlotIsNamedButStaysFree) {
    std::vector<uint32_t> slots = AddSlots({{0, false}, {1, false}});
    uint32_t contact = AddRef(kSymContact | 1, page, 57);
    ASSERT_EQ(QueAssignToDevice(contact, device, 1), 0);
    EXPECT_EQ(SymRefGetLink(contact), slots[0]);
    EXPECT_EQ(QueGetContact(slots[0]), 0u);
    EXPECT_EQ(QueGetContact(slots[1]), 0u);
}

// Kind 14 has three poles, so it takes the slots of kinds 10, 11 and 12. The make contact slot in
// front is passed over and kind 13 stays free for another contact.
TEST_F(ContactAssign, MultiPoleContactTakesFreeMainSlotsUntilItsPolesAreCovered) {
    std::vector<uint32_t> slots = AddSlots({{1, false}, {10, false}, {11, false}, {12, false}, {13, false}});
    uint32_t contact = AddRef(kSymContact | 14, page, 57);
    // Any value that the assignment would not write by itself serves here; it only has to be
    // recognisable afterwards.
    uint32_t before = 77;
    SymRefSetLink(contact, before);
    ASSERT_EQ(QueAssignToDevice(contact, device, 14), 0);
    EXPECT_EQ(QueGetContact(slots[0]), 0u);
    EXPECT_EQ(QueGetContact(slots[1]), contact);
    EXPECT_EQ(QueGetContact(slots[3]), contact);
    EXPECT_EQ(QueGetContact(slots[4]), 0u) << "three poles need three slots";
    EXPECT_EQ(SymRefGetLink(contact), before) << "the second link of a multi-pole contact is left as it was";
}

TEST_F(ContactAssign, TextsAndPinsTravelBetweenDeviceContactAndSlot) {
    // The device has text 0 but no text 1, and the contact the reverse, so one assignment shows
    // both directions of the copy.
    SymRefSetText(S("Pump"), device, 0);
    // Slot word: closing contact numbered from 13 in steps of 1.
    std::vector<uint32_t> slots = AddSlots({{int16_t(13 << 8 | 1 << 5 | 1), false}});
    QueSetText(S("slot note"), slots[0], 2);
    // The pins start with labels that differ from the expected numbers, so 13 and 14 can only come
    // from the slot word: the start 13, then 13 plus the step 1.
    uint32_t contact = AddRef(kSymContact | 1, page, 57, 0, 0, AddPins({"a", "b"}));
    SymRefSetText(S("own note"), contact, 1);
    ASSERT_EQ(QueAssignToDevice(contact, device, 1), 0);
    EXPECT_EQ(Text(contact, 0), "Pump") << "the device's text goes to the contact";
    EXPECT_EQ(Text(device, 1), "own note") << "an empty device text is filled from the contact";
    EXPECT_EQ(Pin(contact, 0), "13");
    EXPECT_EQ(Pin(contact, 1), "14");
    EXPECT_TRUE(SymRefGetFlags(contact) & kSymMarkPins);

    // Ordinal numbering without a step: the ordinal and the last character of the old label.
    uint32_t second = AddRef(kSymContact | 2, page, 58, 0, 0, AddPins({"1", "2"}));
    // Word 514 holds ordinal 2 above the low byte, no step, and kind 2. The old labels "1" and "2"
    // give the last characters, so the pins become "21" and "22". The slot is added behind the one
    // of kind 1 that the first contact already holds.
    AddSlots({{int16_t(2 << 8 | 2), false}});
    ASSERT_EQ(QueAssignToDevice(second, device, 2), 0);
    EXPECT_EQ(Pin(second, 0), "21");
    EXPECT_EQ(Pin(second, 1), "22");
}

TEST_F(ContactAssign, ByDesignationFindsTheContactorThroughItsHead) {
    AddSlots({{1, false}});
    // A part of the contactor drawn beside it, attached to the head and carrying the same tag.
    uint32_t part = AddTaggedRef(kSymMain | kSymContactor, tag, 15, page);
    // The part is linked to the head but has no slots itself, so an assignment that stopped at the
    // part would not end with the device as the contact's main reference.
    SymRefSetMain(part, device, 0);
    uint32_t contact = AddRef(kSymContact | 1, page, 57);
    Designation d;
    ASSERT_TRUE(KenParseDesignation(d, S("-K1"), 2));
    EXPECT_EQ(QueAssignByDesignation(d, contact, kBmkNameOnly), 0);
    EXPECT_EQ(SymRefGetMain(contact), device);

    Designation other;
    ASSERT_TRUE(KenParseDesignation(other, S("-K7"), 2));
    uint32_t stray = AddRef(kSymContact | 1, page, 58);
    EXPECT_EQ(QueAssignByDesignation(other, stray, kBmkNameOnly), kMessageNoDevice);
    // The call is given no kind, so it depends on the contact's own symbol code. Kind 0 is refused
    // with the same message as an unknown tag, although K1 exists and has a free slot.
    uint32_t kindless = AddRef(kSymContact, page, 59);
    EXPECT_EQ(QueAssignByDesignation(d, kindless, kBmkNameOnly), kMessageNoDevice) << "a contact of kind 0";
    ExpectUseCountsRight();
}

TEST_F(ContactAssign, ModuleAddressesMatchWithoutCaseAndReportTheSlotKind) {
    uint32_t module = AddTaggedRef(kSymMain | kSymOwnTag | kSymPlcModule, AddTag("A1", 0), 20, page);
    uint32_t in = QueAdd(module, 16), out = QueAdd(module, 17);
    QueSetText(S("E1.0"), in, 0);
    QueSetText(S("A1.0"), out, 0);
    uint32_t point = AddRef(kSymPlcPoint | 16, page, 61);
    // The rows share one module and one point and depend on their order: the third fills the input
    // slot, and only then can the fourth find it taken, even though the same point holds it.
    struct Case {
        const char* address;
        int kind;
        int32_t result;
    } cases[] = {
        {"A1.0", 16, kMessageModuleIODigitalOutput},
        {"E9.9", 16, kMessageModuleIONotFound},
        {"e1.0", 16, 0},
        {"E1.0", 16, kMessageModuleIOTaken},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, because a successful call rewrites the address in place.
        ShortString address = S(c.address);
        EXPECT_EQ(QueAssignModuleIO(address, point, c.kind), c.result) << c.address;
        if (c.result == 0) {
            EXPECT_EQ(Str(address), "E1.0") << "the address takes the slot's own text";
            EXPECT_EQ(QueGetContact(in), point);
            EXPECT_EQ(SymRefGetMain(point), module);
        }
    }
}

// Both references carry the tag K1, but only the first has the device as its main reference. The
// tag alone is not enough to receive the text.
TEST_F(ContactAssign, SetTextOfTaggedReachesLinkedReferencesOnly) {
    uint32_t linked = AddTaggedRef(kSymContact | 1, tag, 30, page);
    SymRefSetMain(linked, device, 0);
    uint32_t loose = AddTaggedRef(kSymContact | 1, tag, 31, page);
    SymRefSetTextForTag(S("Fan"), tag, 0);
    EXPECT_EQ(Text(linked, 0), "Fan");
    EXPECT_EQ(Text(loose, 0), "");
    EXPECT_TRUE(SymRefGetFlags(linked) & kSymMarkText0);
}

} // namespace

namespace {

// The slot words of a shipped contactor's contact image, read from its symbol file in the default library the build
// makes: the kind word of each contact field ("NC_0" a make contact, "NO_0" a break contact, "L1_0" the first main
// contact ...) as the contact kind it stands for.
std::vector<int16_t> ShippedContactImage(const std::string& symbol) {
    static const std::map<std::string, int16_t> kinds = {{"NC", 1},  {"NO", 2},  {"NS", 3},  {"TC", 4},
                                                         {"TO", 5},  {"TS", 6},  {"L1", 10}, {"L2", 11},
                                                         {"L3", 12}, {"L4", 13}, {"3L", 14}, {"4L", 15}};
    std::istringstream in(ReadBytes(std::string(TestBinaryDir()) + "/Symbols.vrl/" + symbol));
    std::vector<int16_t> words;
    bool contactField = false;
    for (std::string line; std::getline(in, line);) {
        // Each "Obj " line opens another object, so the flag is set or cleared here and "kind "
        // lines of other objects are not counted.
        if (line.rfind("Obj ", 0) == 0) contactField = line == "Obj sQue";
        if (!contactField || line.rfind("kind ", 0) != 0) continue;
        // The word between "kind " and the underscore is looked up: in "kind NC_0" the underscore
        // is at 7, so 7 - 5 = 2 characters give "NC". An unknown word is kept as -1, so the image
        // still has one entry per contact field.
        auto kind = kinds.find(line.substr(5, line.find('_') - 5));
        words.push_back(kind == kinds.end() ? int16_t(-1) : kind->second);
    }
    return words;
}

} // namespace

// A motor starter's control circuit on the shipped contactor: the holding contact and the lamp's contact (two make
// contacts) and an interlock (a break contact) each find a free slot of their kind; a third make contact does not.
TEST_F(ContactAssign, TheShippedContactorTakesAStartersHoldingLampAndInterlockContacts) {
    std::vector<int16_t> image = ShippedContactImage("ET/D/001.vrs");
    ASSERT_FALSE(image.empty()) << "the build makes the default library";
    for (int16_t word : image)
        QueAdd(device, word);
    // The contacts stay assigned from row to row, so the order counts: the two make contacts use
    // up both slots of kind 1 before the third one asks.
    struct Contact {
        const char* what;
        int kind;
        int32_t result;
    } contacts[] = {
        {"the three main contacts", 14, 0}, {"the holding contact", 1, 0},
        {"the lamp's contact", 1, 0},       {"the interlock", 2, 0},
        {"a second break contact", 2, 0},   {"a third make contact", 1, kMessageNoFreeContact},
    };
    for (const Contact& c : contacts) {
        uint32_t contact = AddRef(kSymContact | uint32_t(c.kind), page, 57);
        EXPECT_EQ(QueAssignToDevice(contact, device, c.kind), c.result) << c.what;
    }
    ExpectUseCountsRight();
}

// The shipped on-delay time relay: the on-delay make and break contact symbols and the delayed changeovers each find
// a slot of their kind (55-56 the delayed break, 67-68 the delayed make); a second delayed make finds none.
TEST_F(ContactAssign, TheShippedOnDelayTimeRelayTakesDelayedMakeBreakAndChangeoverContacts) {
    std::vector<int16_t> image = ShippedContactImage("ET/D/004.vrs");
    ASSERT_FALSE(image.empty()) << "the build makes the default library";
    for (int16_t word : image)
        QueAdd(device, word);
    // Kinds 4, 5 and 6 are separate: the changeovers use slots of kind 6 and leave those of 4 and
    // 5 alone. The last row fails because the first has already taken the one slot of kind 4.
    struct Contact {
        const char* what;
        int kind;
        int32_t result;
    } contacts[] = {
        {"the on-delay make contact", 4, 0},
        {"the on-delay break contact", 5, 0},
        {"a delayed changeover", 6, 0},
        {"the second delayed changeover", 6, 0},
        {"a second on-delay make contact", 4, kMessageNoFreeContact},
    };
    for (const Contact& c : contacts) {
        uint32_t contact = AddRef(kSymContact | uint32_t(c.kind), page, 57);
        EXPECT_EQ(QueAssignToDevice(contact, device, c.kind), c.result) << c.what;
    }
    ExpectUseCountsRight();
}
