// Converting the symbol kinds of older pages while they are read: PLC cross points and PLC points take their
// present kinds from their library symbol, a cross point is linked to its PLC point, and the text fields of older
// PLC symbols are numbered.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/symbol_refs.h"
#include "fileformats/page_file.h"
#include "render/fields.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"

namespace {

// Checks DocConvertSymbolKinds on pages built in memory, without reading a file. The fixture ties
// an empty page record to a project page and sets the flag that asks for conversion. Each test
// adds references to the project, draws symbol groups that name them together with a drawing
// stream, then converts by the group's head entry. The results are read back both from the page
// items and from the project's references, since conversion changes the two together.
class SymbolKindConversion : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        page = AddPage(1);
        g = NewTestPage(1);
        g->owner = int32_t(page);
        g->importWord |= kGraphicConvertSymbolKinds;
    }
    void TearDown() override {
        // Members outlive TearDown, so the page record is released here by hand while the project
        // is still open.
        g.reset();
        ProjectTest::TearDown();
    }
    // A drawing stream with that identifier and stamp; its extension index.
    int32_t Stream(uint32_t id, uint32_t stamp) {
        // Identifier and stamp are the second and fourth words; bytes 16 to 31 stay zero, and the
        // closing four bytes at 32 fill the stream up to the 36 its first word states.
        uint8_t bytes[36] = {};
        uint32_t words[4] = {36, id, 0, stamp};
        std::memcpy(bytes, words, sizeof words);
        uint16_t end[2] = {15, 4};
        std::memcpy(bytes + 32, end, sizeof end);
        return GraphicExtAdd(g.get(), bytes, 36, kExtStream);
    }
    // A symbol group: its placed-symbol item of that kind and reference, then text fields (0xC8) with those texts;
    // the head's entry number.
    int32_t Symbol(uint32_t kind, uint32_t ref, int32_t ext, std::vector<const char*> texts) {
        ObjNewSymbolBegin(g.get(), {0, 0, 20, 20}, 0, 0);
        // Counted after the group is begun and before its items are added, so the placed symbol is
        // entry head + 1 and the texts follow from head + 2.
        int32_t head = ObjIndexCount(g.get());
        SymbItem item{};
        item.head = {kKindSymb, sizeof(SymbItem)};
        item.frame = {0, 0, 20, 20};
        item.kind = kind;
        item.symbol = int32_t(ref);
        item.extension = uint32_t(ext);
        ObjNewSymb(g.get(), reinterpret_cast<const uint8_t*>(&item), {10, 10});
        for (const char* t : texts) {
            FieldItemHead h{};
            h.code = 0xC8;
            h.frame = {0, 22, 20, 8};
            h.reference = ref;
            ObjNewField(g.get(), h, S(t), FourCC('s', 'F', 'l', 'd'), 0);
        }
        ObjNewSymbolEnd(g.get());
        return head;
    }
    // The offset is looked up in the index on each call, so a check made after conversion follows
    // the entry as it stands then.
    uint8_t* Main(int32_t i) { return ObjFindMainItem(g.get(), ObjIndexEntry(g.get(), i)->offset); }
    uint32_t page = 0;
    GraphicHandle g;
};

TEST_F(SymbolKindConversion, ACrossPointTakesItsKindAndIsLinkedToItsPlcPoint) {
    uint32_t point = AddRef(kSymPlcPoint | 16, page, 15);
    SymRefSetKen(point, AddTag("A1", 0));
    SymRefSetText(S("E0.1"), point, 0);
    uint32_t cross = AddRef(0x110, page, 12);
    // The cross point gets no tag of its own here; the tag expected below can only come through
    // this link to the point.
    SymRefSetMain(cross, point, 0);
    int32_t head = Symbol(0x110, cross, Stream(FourCC('E', 'T', '4', 9), 0), {"E0.1"});
    uint32_t out = AddRef(0x110, page, 13);
    int32_t second = Symbol(0x110, out, Stream(FourCC('E', 'T', '4', 18), 0), {});

    DocConvertSymbolKinds(g.get(), head);
    DocConvertSymbolKinds(g.get(), second);
    EXPECT_EQ(ItemU32(Main(head + 1), offsetof(SymbItem, kind)), 0x1111u);
    EXPECT_EQ(SymRefGetKind(cross), 0x1111u);
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g.get(), head + 2)->status), 0xC1) << "its text field shows the tag now";
    EXPECT_EQ(SymRefGetKen(cross), SymRefGetKen(point));
    ShortString text;
    SymRefGetText(text, cross, 0);
    EXPECT_EQ(Str(text), "E0.1");
    EXPECT_EQ(SymRefGetKind(out), 0x1112u);
    // The cross point now shares the point's tag, so the use counts must have followed.
    ExpectUseCountsRight();
}

TEST_F(SymbolKindConversion, OlderPlcSymbolsNumberTheirTextFields) {
    uint32_t ref = AddRef(kSymPlcPoint, page, 15);
    int32_t head = Symbol(0x500, ref, Stream(FourCC('K', 'T', '6', 0x13), 0xC25F9320), {"I0.0", "Start", "Stop"});
    DocConvertSymbolKinds(g.get(), head);
    EXPECT_EQ(SymRefGetKind(ref), 0x600u);
    std::vector<uint32_t> numbers;
    // Three texts occupy entries head + 2 to head + 4; the mask compares just the low byte of each
    // argument.
    for (int k = 2; k <= 4; ++k)
        numbers.push_back(ItemU32(Main(head + k), offsetof(FieldItemHead, argument)) & 0xFF);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2}));
    ShortString text;
    SymRefGetText(text, ref, 2);
    EXPECT_EQ(Str(text), "Stop");
    SymRefGetText(text, ref, 0);
    EXPECT_EQ(Str(text), "") << "the first field keeps its own text";
}

TEST_F(SymbolKindConversion, NothingChangesUnlessTheRecordAsksOrTheStampMatches) {
    uint32_t ref = AddRef(kSymPlcPoint, page, 15);
    // The flag from SetUp is still on. Taken as signed numbers, 12345 is later than the 0xC25F9320
    // of the test above, which is negative.
    int32_t stamped = Symbol(0x500, ref, Stream(FourCC('K', 'T', '6', 4), 12345), {});
    DocConvertSymbolKinds(g.get(), stamped);
    EXPECT_EQ(SymRefGetKind(ref), uint32_t(kSymPlcPoint)) << "a newer stamp keeps the kind";
    g->importWord = 0;
    uint32_t cross = AddRef(0x110, page, 12);
    // The same identifier and stamp gave 0x1111 in the first test, so here the cleared flag is
    // what keeps 0x110.
    int32_t head = Symbol(0x110, cross, Stream(FourCC('E', 'T', '4', 9), 0), {});
    DocConvertSymbolKinds(g.get(), head);
    EXPECT_EQ(SymRefGetKind(cross), 0x110u);
    // Only two streams were added to this page, so 77 names none; the flag is set again so that it
    // cannot be the reason for the unchanged kind.
    int32_t missing = Symbol(0x110, cross, 77, {});
    g->importWord = kGraphicConvertSymbolKinds;
    DocConvertSymbolKinds(g.get(), missing);
    EXPECT_EQ(SymRefGetKind(cross), 0x110u) << "a symbol without its drawing is left alone";
}

} // namespace
