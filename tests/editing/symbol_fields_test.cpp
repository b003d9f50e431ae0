// Label-field allowances follow the symbol kind: the row is chosen by class, with the sub-kinds that differ; and the
// check before a save that a symbol placed under a device carries the field that finds the device.
#include "editing/symbol_fields.h"

#include <gtest/gtest.h>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/short_string.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_editor_fields.h"
#include "editing/symbol_place.h"
#include "library/symbol_file.h"

// Checks, on canvases built in memory, how a symbol's kind decides which label fields it may have.
// Each test sets symKind first and then lets SymbolFieldAllowances derive the field slots and the
// article mask from it, directly or through CanvasWith. The later tests add fields and check that
// SymbolCheckDesignationField returns its result and brings the designation bit of symKind up to
// date, and that SymbolFieldsPlaced lowers the slots of fields already there. The canvas belongs
// to the test, which disposes of it.
TEST(SymbolFieldAllowances, TheKindChoosesItsRow) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t designation, location, position, labels, crossRefs, articles, denotation, remarks, points;
        uint16_t articleMask;
    };
    // Some kinds share a class but not a row: 0x000 and 0x020 both have class 0, yet differ in
    // remarks (16 and 0) and points (32 and 8). Within class 1, kind 0x100 allows 32 labels and no
    // designation, while 0x111 allows 8 labels and one designation.
    const Case cases[] = {
        {"graphic", 0x000, 0, 0, 0, 0, 0, 0, 0, 16, 32, 0},
        {"switchbox component", 0x020, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0},
        {"switchbox", 0x4801, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"manual interruption point", 0x100, 0, 0, 1, 32, 0, 0, 1, 16, 32, 0},
        {"page-to-page point with its designation bit", 0x1102, 1, 0, 1, 32, 0, 0, 0, 16, 32, 0},
        {"PLC cross point", 0x111, 1, 0, 1, 8, 0, 0, 0, 16, 32, 0},
        {"external point", 0x900, 1, 1, 0, 128, 0, 0, 0, 16, 32, 0},
        {"wire number", 0xA0C, 0, 0, 0, 1, 0, 9, 0, 16, 32, 0x7FFF},
        {"alias terminal", 0x318, 1, 1, 0, 1, 0, 9, 0, 16, 32, 0x7FFF},
        {"auxiliary switchgear", 0x480, 1, 1, 1, 128, 0, 9, 0, 16, 32, 0x7FFF},
        {"contact", 0x501, 1, 0, 1, 8, 0, 0, 0, 16, 32, 0},
        {"PLC point", 0x610, 1, 0, 1, 4, 0, 0, 1, 16, 32, 0},
        {"contactor", 0xD01, 1, 1, 0, 128, 16, 9, 1, 16, 32, 0x7FFF},
        {"PLC module", 0xE01, 1, 1, 0, 128, 32, 9, 1, 16, 32, 0x7FFF},
        {"class 0x700 allows nothing", 0x700, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GraphicRecord* g = GraphicCreateCanvas(1);
        g->symKind = c.kind;
        SymbolFieldAllowances(g);
        // A label field's slot is the low four bits of its code: 0xC1 & 15 is 1 for the
        // designation, 0xC4 & 15 is 4 for the position.
        const uint8_t* s = g->fieldSlots;
        EXPECT_EQ(s[kAllowancePoints], c.points) << c.what;
        EXPECT_EQ(s[1], c.designation) << c.what;
        EXPECT_EQ(s[3], c.location) << c.what;
        EXPECT_EQ(s[4], c.position) << c.what;
        EXPECT_EQ(s[5], c.labels) << c.what;
        EXPECT_EQ(s[6], c.crossRefs) << c.what;
        EXPECT_EQ(s[7], c.articles) << c.what;
        EXPECT_EQ(s[8], c.denotation) << c.what;
        EXPECT_EQ(s[13], c.remarks) << c.what;
        EXPECT_EQ(g->symFields, c.articleMask) << c.what;
        GraphicDispose(g);
    }
}

namespace {

// A canvas of the kind with the label fields of the given codes; a field code with 0x100 added is there but
// deleted.
GraphicRecord* CanvasWith(uint32_t kind, std::initializer_list<uint32_t> fields) {
    GraphicRecord* g = GraphicCreateCanvas(1);
    g->symKind = kind;
    SymbolFieldAllowances(g);
    ObjNewRect(g, 0, 0, 40, 20, 0);
    for (uint32_t code : fields) {
        FieldItemHead head{};
        head.code = uint16_t(code & 0xFF);
        head.frame = {42, 0, 20, 8};
        // Codes such as 0xC1 already have the 0x80 bit, so the lookup gets them unchanged; a code
        // without a known item kind gives tag 0.
        const ItemKindInfo* info = ItemKindOf(uint16_t(0x80 | (code & 0xFF)));
        ObjNewField(g, head, ShortStringFrom("-K1"), info ? info->tag : 0, 0);
        // The index counts from 1 and the new field is its last entry, so the count is also its
        // position. For 0x1C4 a field of code 0xC4 is made and then marked, so the entry stays in
        // the index with its deleted bit.
        if (code & 0x100) ObjIndexEntry(g, ObjIndexCount(g))->status |= kStatusDeleted;
    }
    return g;
}

} // namespace

TEST(SymbolCheckDesignationField, SymbolsPlacedUnderADeviceNeedTheFieldThatFindsIt) {
    struct Case {
        const char* what;
        uint32_t kind;
        std::initializer_list<uint32_t> fields;
        int32_t result;
        uint32_t kindAfter;
    };
    // 0x1000 in the kind is the designation bit. A field 0xC1 that is present sets it (0x501
    // becomes 0x1501), and a deleted one clears it (0x1501 becomes 0x501). The position field 0xC4
    // is enough for a result of 0 but does not set the bit, so 0x502 stays 0x502.
    const Case cases[] = {
        {"a contact without designation and position", 0x501, {}, 8710, 0x501},
        {"a contact with a position field only", 0x502, {0xC4}, 0, 0x502},
        {"a contact with its designation", 0x501, {0xC1, 0xC4}, 0, 0x1501},
        {"a deleted designation does not count", 0x1501, {0x1C1}, 8710, 0x501},
        {"an alias without either", 0x400, {}, 8710, 0x400},
        {"an auxiliary switchgear with its designation", 0x480, {0xC1}, 0, 0x1480},
        {"a PLC point without either", 0x610, {0xC8}, 8710, 0x610},
        {"a page-to-page point without either", 0x102, {}, 8710, 0x102},
        {"a manual interruption point has no designation to carry", 0x100, {}, 0, 0x100},
        {"an alias terminal may carry no position", 0x318, {}, 0, 0x318},
        {"a graphic", 0x000, {}, 0, 0x000},
        {"a device without its designation field", 0xC0B, {0xC3}, 0, 0xC0B},
        {"a contactor without it", 0xD0B, {}, 0, 0xD0B},
        {"a contactor with it", 0xD0B, {0xC1, 0xC3}, 0, 0x1D0B},
        {"a PLC module without it", 0xE01, {}, 0, 0xE01},
        {"an external interruption point", 0x900, {}, 0, 0x900},
    };
    for (const Case& c : cases) {
        GraphicRecord* g = CanvasWith(c.kind, c.fields);
        EXPECT_EQ(SymbolCheckDesignationField(g), c.result) << c.what;
        // The kind is compared for refused symbols too, since the bit is corrected even when the
        // result is 8710.
        EXPECT_EQ(g->symKind, c.kindAfter) << c.what;
        GraphicDispose(g);
    }
}

// Label fields placed in a symbol editor's drawing (selected, as a placement leaves them) use up their kinds'
// allowances, so that no second designation can be inserted beside one that was placed; fields not selected and
// deleted ones do not count.
TEST(SymbolFieldsPlaced, PlacedFieldsCountAgainstTheAllowance) {
    GraphicRecord* canvas = CanvasWith(0x501, {0xC1, 0xC4, 0x1C4});
    // Both slots must start at 1, or the zeros expected below would prove nothing. It also shows
    // that ObjNewField by itself uses up no allowance.
    ASSERT_EQ(canvas->fieldSlots[0xC1 & 15], 1);
    ASSERT_EQ(canvas->fieldSlots[0xC4 & 15], 1);
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        if (ObjStatusKind(e->status) == 0xC1 || ObjStatusKind(e->status) == 0xC4) e->status |= kStatusSelected;
    }
    SymbolFieldsPlaced(canvas);
    EXPECT_EQ(canvas->fieldSlots[0xC1 & 15], 0) << "the designation's allowance is used up";
    EXPECT_EQ(canvas->fieldSlots[0xC4 & 15], 0) << "the position's allowance is used up once, not for the deleted one";
    EXPECT_FALSE(SymbolInsertField(canvas, 3)) << "no second designation field";
    GraphicDispose(canvas);
}
