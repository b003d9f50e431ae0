// Designation columns: field texts of symbol references and the orders that sort them.
#include "core/designation_columns.h"

#include <gtest/gtest.h>

#include "core/device_tags.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "core/symbol_refs.h"
#include "support/project_fixture.h"

namespace {

// The key packs leading decimal digits as hex digits, so "13" gives 0x13 and "13a" stops at the
// letter. At most seven digits are taken, which keeps numeric keys below 0x70000000, the key of
// labels that begin without a digit.
TEST(PinSortKey, DigitsSortNumericallyBeforeLetters) {
    struct Case {
        const char* label;
        uint32_t key;
    } cases[] = {{"13", 0x13},       {"9", 0x9},       {"13a", 0x13},
                 {"A1", 0x70000000}, {"", 0x70000000}, {"123456789", 0x1234567}};
    for (const Case& c : cases)
        EXPECT_EQ(PinSortKey(S(c.label)), c.key) << c.label;
}

class DesignationColumns : public ProjectTest {
protected:
    // Adds a main device and gives it a tag record of its own, with plant and location taken from
    // the page. Each tag has the name "n", so an expected order has to come from letter, number or
    // position. Letters count from A = 1: 11 is K and 17 is Q.
    uint32_t Device(uint32_t page, int32_t lage, uint32_t letter, int16_t number, uint16_t keys = 0) {
        uint32_t ref = AddRef(kSymDevice | kSymMain | kSymOwnTag | letter, page, lage);
        KenRecord k{};
        k.used = 1;
        k.kind = letter | 0x1C00;
        k.number = number;
        k.keys = keys;
        k.anlRef = PgeGetAnl(page);
        k.ortRef = PgeGetOrt(page);
        SymRefSetKenRaw(ref, KenAdd(k, S("n")), 0);
        return ref;
    }
};

TEST_F(DesignationColumns, KeyOrdersOfTheNumberingStyles) {
    uint32_t p3 = AddPage(3), p12 = AddPage(12);
    // Position 125 is column 5 of page 12. The two K devices have numbers that run against their
    // columns, so style 5 (page, then column) and style 2 (number) must order them in opposite
    // ways.
    uint32_t q3 = Device(p3, 31, 17, 5);
    uint32_t k12col5 = Device(p12, 125, 11, 1);
    uint32_t k12col3 = Device(p12, 123, 11, 2);
    EXPECT_EQ(SymRefCompareByKey(q3, k12col5, 5), -1); // page 3 before page 12 whatever the letters
    EXPECT_EQ(SymRefCompareByKey(k12col3, k12col5, 5), -1);
    EXPECT_EQ(SymRefCompareByKey(k12col5, k12col3, 5), 1);
    EXPECT_EQ(SymRefCompareByKey(k12col5, q3, 4), -1);      // K before Q
    EXPECT_EQ(SymRefCompareByKey(k12col5, k12col3, 2), -1); // K1 before K2
    // Comparing a device with itself gives 1, so a caller cannot recognise equal keys by a result
    // of 0.
    EXPECT_EQ(SymRefCompareByKey(k12col5, k12col5, 5), 1);  // never 0

    DataBuffer* list = WordListCreate(4);
    // The word at offset 0 is a placeholder. Positions are byte offsets, so the sorted references
    // stand at 4, 8 and 12. They are inserted out of order to make the insertion find each place.
    WordListAppend(list, 0);
    for (uint32_t r : {k12col5, q3, k12col3})
        SymRefInsertByKey(list, r, 5);
    EXPECT_EQ(uint32_t(WordListGet(list, 4)), q3);
    EXPECT_EQ(uint32_t(WordListGet(list, 8)), k12col3);
    EXPECT_EQ(uint32_t(WordListGet(list, 12)), k12col5);
    // The search returns the reference that carries the tag, 0 when none does, and -1 for tag 0,
    // which means no tag at all.
    EXPECT_EQ(WordListFindKen(list, int32_t(SymRefGetKen(q3))), int32_t(q3));
    EXPECT_EQ(WordListFindKen(list, 0), -1);
    EXPECT_EQ(WordListFindKen(list, 99), 0);
    ReleaseRef(list);
}

// Compared as text, "10" would come before "2"; the numeric keys give 2, 10, A1. Connections,
// given by a reference and a pin index, follow the same order.
TEST_F(DesignationColumns, PinLabelsSortNumerically) {
    uint32_t p = AddPage(1);
    uint32_t a = AddRef(kSymContact, p, 11, 0, 0, AddPins({"10"}));
    uint32_t b = AddRef(kSymContact, p, 12, 0, 0, AddPins({"A1"}));
    uint32_t c = AddRef(kSymContact, p, 13, 0, 0, AddPins({"2"}));
    EXPECT_EQ(SymRefComparePinLabel(c, a), -1);
    EXPECT_EQ(SymRefComparePinLabel(a, b), -1);
    EXPECT_EQ(SymRefComparePinLabel(b, c), 1);
    EXPECT_EQ(ConnectionComparePinLabel(ConnectionWord(c, 0), ConnectionWord(a, 0)), -1);
}

// The questions go to the contact, while the article data belongs to the contactor it is linked
// to. Codes 0x20 and 0x24 read the page's number and its text 4, and 0x12 reads project string 2;
// fields without content give an empty text.
TEST_F(DesignationColumns, FieldTextsByCodeAndArticleOfTheDevice) {
    uint32_t p = AddPage(7);
    PgeSetText(S("Motor"), p, 4);
    ProSetString(S("Plant Ost"), 2, 250);
    uint32_t contactor = AddRef(kSymContactor | kSymMain | 11, p, 71);
    uint32_t contact = AddRef(kSymContact | 1, p, 73);
    // This link is what lets the contact find the contactor's article below.
    SymRefSetMain(contact, contactor, 0);
    SymRefSetArticleKey(S("3RT"), contactor);
    TypSetField(S("Contactor"), SymRefGetTyp(contactor), 1);
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {{0x20, "7"}, {0x21, ""}, {0x24, "Motor"}, {0x12, "Plant Ost"}, {0x30, ""}};
    for (const Case& c : cases) {
        ShortString t;
        SymRefGetFieldTextByCode(t, contact, c.code);
        EXPECT_EQ(Str(t), c.text) << std::hex << c.code;
    }
    ShortString t;
    SymRefGetArticleField(t, contact, 1);
    EXPECT_EQ(Str(t), "Contactor");
    // Code 0x100 with index 2 reads the text stored on the contact itself, not one of its main
    // device.
    SymRefSetText(S("own"), contact, 2);
    SymRefGetFieldText(t, contact, 0x100, 2);
    EXPECT_EQ(Str(t), "own");
}

} // namespace
