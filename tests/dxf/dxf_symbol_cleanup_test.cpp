// What the DXF import does to the symbols it made once the file is read: symbols the page cannot show as one are
// dissolved into their members, a symbol whose head lies outside the sheet goes whole, and every selected symbol
// gets its kind word from its element and designation field, passed on to its label fields, with its connection
// fields numbered and no references kept.
#include <gtest/gtest.h>

#include <vector>

#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/short_string.h"
#include "core/system_helpers.h"
#include "dxf/dxf_import.h"
#include "dxf_testutil.h"
#include "render/bounds.h"

namespace {

struct Page {
    GraphicRecord* g = DXFTestNewPage();
    Page() { GraphicSetFormatRects(g, 0, 0, 0); }
    ~Page() { GraphicDispose(g); }

    int32_t Finish(uint32_t status = kStatusSelected) {
        int32_t n = ObjIndexCount(g);
        ObjectEntry* e = ObjIndexEntry(g, n);
        ObjUpdateBounds(g, e);
        e->status |= status;
        Pen.rotation = 0;
        return n;
    }
    uint8_t* Main(int32_t entry) { return ObjFindMainItem(g, ObjIndexEntry(g, entry)->offset); }
    uint8_t Kind(int32_t entry) { return uint8_t(ObjStatusKind(ObjIndexEntry(g, entry)->status)); }
    bool Deleted(int32_t entry) { return ObjIndexEntry(g, entry)->status & kStatusDeleted; }

    int32_t Head(float x, float y, uint32_t status = kStatusSelected) {
        ObjNewSymbolBegin(g, {x, y, 40, 20}, 0, 0);
        return Finish(status);
    }
    int32_t Symb(float x, float y, uint32_t kind, uint32_t status = kStatusSelected) {
        SymbItem symb{};
        symb.head = {kKindSymb, sizeof(SymbItem)};
        symb.frame = {x, y, 40, 20};
        symb.kind = kind;
        symb.symbol = 77;
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {x, y});
        return Finish(status);
    }
    int32_t Field(uint16_t code, float x, float y, uint32_t word, uint32_t status = kStatusSelected) {
        FieldItemHead field{code, 0, {x, y, 20, 8}, word, 55};
        if (code == kKindAns)
            ObjNewAns(g, field, {x, y}, ShortStringFrom("1"), 0);
        else
            ObjNewField(g, field, ShortStringFrom("K1"), FourCC("sKen"), 0);
        return Finish(status);
    }
    int32_t Rect(float x, float y, uint32_t status = kStatusSelected) {
        ObjNewRect(g, x, y, 10, 10, 0);
        return Finish(status);
    }
    int32_t Feld(float x, float y) {
        TextItemHead head{kKindFeld, 0, {x, y, 60, 12}, 0x20, 0};
        ObjNewText(g, head, "", FourCC("feld"), 0);
        return Finish();
    }
    int32_t End(uint32_t status = kStatusSelected) {
        ObjNewSymbolEnd(g);
        return Finish(status);
    }
    void Frame(int32_t head) { SymbolUpdateFrame(g, ObjIndexEntry(g, head)); }
    int32_t Live(uint8_t kind) { return DXFTestCountKind(g, kind); }
};

TEST(DXFSymbolCleanup, TheSymbolKindComesFromItsElementAndDesignation) {
    struct Case {
        const char* what;
        uint32_t element;    // the element's kind word as read
        bool designation;    // a designation field is a member
        uint32_t designWord; // its kind word (the designation letter)
        uint32_t kind;       // the symbol's kind afterwards
    } cases[] = {
        {"a kind with a sub-kind gets the designated bit", 0xD0B, true, 0x0B, 0x1D0B},
        {"a kind without a sub-kind takes the designation's letter", 0x1A00, true, 0x0B, 0x100B},
        {"no designation field keeps the kind", 0xD0B, false, 0, 0xD0B},
        {"no kind at all stays none", 0, true, 0x0B, 0},
    };
    for (const Case& c : cases) {
        Page p;
        p.Head(100, 100);
        int32_t symb = p.Symb(100, 100, c.element);
        int32_t design = c.designation ? p.Field(0xC1, 100, 125, c.designWord) : 0;
        int32_t pin1 = p.Field(kKindAns, 95, 105, 9);
        int32_t pin2 = p.Field(kKindAns, 145, 105, 9);
        int32_t article = p.Field(0xC7, 100, 135, 0x1203);
        int32_t location = p.Field(0xC3, 100, 145, 4);
        p.End();
        DXFRepairSymbols(p.g);
        EXPECT_EQ(ItemU32(p.Main(symb), 20), c.kind) << c.what;
        EXPECT_EQ(ItemU32(p.Main(symb), 24), 0u) << c.what << ": no reference into another project's table";
        if (design) {
            EXPECT_EQ(ItemU32(p.Main(design), 20), c.kind) << c.what;
            EXPECT_EQ(ItemU32(p.Main(design), 24), 0u) << c.what;
        }
        EXPECT_EQ(ItemU32(p.Main(location), 20), c.kind) << c.what;
        // Connections numbered from 0 in order, with the kind's class bits.
        EXPECT_EQ(ItemU32(p.Main(pin1), 20), 0u | (c.kind & 0x1F00)) << c.what;
        EXPECT_EQ(ItemU32(p.Main(pin2), 20), 1u | (c.kind & 0x1F00)) << c.what;
        EXPECT_EQ(ItemU32(p.Main(pin1), 24), 0u) << c.what;
        // Other fields keep their own low byte and take the class bits.
        EXPECT_EQ(ItemU32(p.Main(article), 20), 0x03u | (c.kind & 0x1F00)) << c.what;
        for (int32_t field : {pin2, article, location})
            EXPECT_EQ(ItemU32(p.Main(field), 24), 0u) << c.what << " entry " << field;
    }
}

TEST(DXFSymbolCleanup, OnlySelectedSymbolsAreRepairedAndEachUpToItsOwnEnd) {
    Page p;
    // A symbol already on the page (not selected), then an imported one right after it.
    p.Head(10, 10, 0);
    int32_t old = p.Symb(10, 10, 0xD0B, 0);
    int32_t oldDesign = p.Field(0xC1, 10, 35, 0x0B, 0);
    int32_t oldPin = p.Field(kKindAns, 5, 15, 9, 0);
    p.End(0);
    p.Head(100, 100);
    int32_t symb = p.Symb(100, 100, 0xC13);
    int32_t pin = p.Field(kKindAns, 95, 105, 9);
    p.End();
    // A connection field after the end mark belongs to no symbol.
    int32_t loose = p.Field(kKindAns, 200, 200, 9);
    DXFRepairSymbols(p.g);
    EXPECT_EQ(ItemU32(p.Main(old), 20), 0xD0Bu);
    EXPECT_EQ(ItemU32(p.Main(oldDesign), 24), 55u);
    EXPECT_EQ(ItemU32(p.Main(oldPin), 20), 9u);
    EXPECT_EQ(ItemU32(p.Main(symb), 20), 0xC13u) << "the old symbol's designation does not count";
    EXPECT_EQ(ItemU32(p.Main(pin), 20), 0xC00u);
    EXPECT_EQ(ItemU32(p.Main(loose), 20), 9u);
    EXPECT_EQ(ItemU32(p.Main(loose), 24), 55u);
}

TEST(DXFSymbolCleanup, SymbolsThePageCannotShowAsOneAreDissolved) {
    Page p;
    // A symbol with a 'feld' object among its members.
    int32_t head = p.Head(100, 100);
    p.Symb(100, 100, 0xD0B);
    p.Rect(100, 100);
    p.Feld(100, 130);
    p.End();
    p.Frame(head);
    // A sound symbol.
    int32_t kept = p.Head(300, 100);
    p.Symb(300, 100, 0xD0B);
    p.Rect(300, 100);
    p.End();
    p.Frame(kept);
    // A symbol without members.
    p.Head(500, 100);
    p.End();
    DXFRemoveOutside(p.g);
    EXPECT_EQ(p.Live(kKindBegSymbol), 1);
    EXPECT_EQ(p.Live(kKindSymbolEnd), 1);
    EXPECT_EQ(p.Live(kKindSymb), 1);
    EXPECT_EQ(p.Live(kKindRect), 2) << "the members stay as separate objects";
    EXPECT_EQ(p.Live(kKindFeld), 1);
}

TEST(DXFSymbolCleanup, ASymbolWhoseHeadLiesOutsideTheSheetGoesWhole) {
    Page p;
    float far = p.g->page.w + 500;
    int32_t head = p.Head(far, 100);
    p.Symb(far, 100, 0xD0B);
    p.Rect(far, 100);
    p.Rect(100, 100); // a member on the sheet goes with its head
    p.End();
    p.Frame(head);
    p.Rect(200, 200);    // after the symbol: stays
    p.Rect(far, 300);    // outside: goes
    p.Rect(far, 320, 0); // outside, but not the import's: stays
    DXFRemoveOutside(p.g);
    EXPECT_EQ(p.Live(kKindBegSymbol), 0);
    EXPECT_EQ(p.Live(kKindSymbolEnd), 0);
    EXPECT_EQ(p.Live(kKindSymb), 0);
    EXPECT_EQ(p.Live(kKindRect), 2);
}

// Through the import: a symbol the import leaves selected is repaired at its end, also when Shift keeps what lies
// outside the sheet.
TEST(DXFSymbolCleanup, TheImportRepairsTheSymbolsItAdded) {
    for (uint32_t keys : {0u, uint32_t(kKeyShift)}) {
        Page p;
        int32_t head = p.Head(100, 100);
        int32_t symb = p.Symb(100, 100, 0xD0B);
        p.Field(0xC1, 100, 125, 0x0B);
        int32_t pin = p.Field(kKindAns, 95, 105, 9);
        p.End();
        p.Frame(head);
        std::string text = DXFGroups({{0, "SECTION"},
                                      {2, "ENTITIES"},
                                      {0, "LINE"},
                                      {8, "0"},
                                      {10, "0"},
                                      {20, "0"},
                                      {11, "100"},
                                      {21, "50"},
                                      {0, "ENDSEC"},
                                      {0, "EOF"}});
        ASSERT_EQ(DXFTestImport(text, p.g, 0, keys), kStatusOK);
        EXPECT_EQ(ItemU32(p.Main(symb), 20), 0x1D0Bu) << keys;
        EXPECT_EQ(ItemU32(p.Main(pin), 20), 0x1D00u) << keys;
    }
}

} // namespace
