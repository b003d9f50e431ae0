// Object items: the kind table agrees with the blocks the constructors make, and the size-checked accessors never
// read or write outside the item they are given.
#include "core/object_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object_constructors.h"
#include "core/pen_state.h"
#include "support/graphic_handle.h"

namespace {

// An item of `size` bytes with `code`, followed by guard bytes that no accessor may touch.
struct GuardedItem {
    // The item's bytes come first and the guard bytes after them in one buffer, so a write just
    // past the item lands in memory the test owns and can check.
    std::vector<uint8_t> bytes;
    // The head is the code at +0 and the size at +2. A 20-byte item then holds 4, 8, 12 and 16 in
    // its four words, so a value read back tells which offset it came from.
    GuardedItem(uint16_t code, uint16_t size, size_t guard = 16) : bytes(size + guard, 0xEE) {
        std::fill(bytes.begin(), bytes.begin() + size, 0);
        StoreU16(bytes.data(), code);
        StoreU16(bytes.data() + 2, size);
        for (size_t k = 4; k + 4 <= size; k += 4)
            StoreF32(bytes.data() + k, float(k)); // each word holds its own offset
    }
    uint8_t* item() { return bytes.data(); }
    // The size comes from the caller and not from the item's head, so the check still starts at
    // the right byte if an accessor has damaged the head.
    bool GuardIntact(uint16_t size) const {
        for (size_t k = size; k < bytes.size(); ++k)
            if (bytes[k] != 0xEE) return false;
        return true;
    }
};

} // namespace

// Makes objects through the constructors, then walks the index and compares three things: the kind
// table, the kind in each entry's status and the tag of each block. A new constructor needs a call
// here to be covered.
TEST(ObjectItems, EveryConstructedBlockMatchesTheTable) {
    TestGraphic t(1);
    GraphicRecord* g = t.g;
    PenReset();
    const FloatPoint pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    const float curve[6] = {0, 0, 5, 5, 10, 0};
    ObjNewPoint(g, {1, 2}, 0);
    ObjNewLine(g, 0, 0, 10, 10, 0);
    ObjNewMeasureLine(g, 0, 0, 10, 10, nullptr, 0x400);
    ObjNewCurve(g, curve, 0x400);
    ObjNewRect(g, 0, 0, 10, 10, 0);
    ObjNewRRect(g, {0, 0, 10, 10}, 2, 0);
    ObjNewOval(g, {0, 0, 10, 10}, 0);
    ObjNewArc(g, {0, 0, 10, 10}, 0, 90, 0);
    ObjNewMeasureArc(g, {0, 0, 10, 10}, 0, 90, nullptr, 0x400);
    ObjNewPoly(g, pts, 3, kKindPoly, 0);
    ObjNewFilledPath(g, pts, 3, kKindPath, 0);
    ObjNewForm(g, {0, 0, 10, 10}, 5, 0, 0);
    ObjNewPict(g, PictItem{0x8AC, 32, {0, 0, 10, 10}, 0, 0, 0}, 0);
    ObjNewText(g, TextItemHead{kKindText, 0, {0, 0, 10, 10}, 0, 3}, "abc", FourCC("text"), 0);
    ObjNewMemo(g, TextItemHead{kKindMemo, 0, {0, 0, 10, 10}, 1, 2}, "hi", 0);
    ObjNewSymbolBegin(g, {0, 0, 10, 10}, 0, 0);
    // The constructor gets only a byte pointer and no length, so the head must already carry the
    // item's size, here 36.
    SymbItem symb{{0x8B1, 36}, {0, 0, 10, 10}, 0x1501, 0, 0, 0};
    ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {0, 0});
    ObjNewField(g, FieldItemHead{0xC1, 0, {0, 0, 10, 4}, 0, 0}, ShortStringFrom("-K1"), FourCC("sKen"), 0);
    ObjNewAns(g, FieldItemHead{kKindAns, 0, {0, 0, 10, 4}, 0, 0}, {1, 1}, ShortStringFrom("1"), 0);
    ObjNewAnsPoint(g, {2, 2}, 0);
    ObjNewSymbolEnd(g);
    WorkItem work{0x8B2, 116, {0, 0, 100, 30}, 0, 0, 0, 0, 0, 0, 1, 35, {}};
    ObjNewWork(g, reinterpret_cast<const uint8_t*>(&work), {0, 0});

    int32_t n = ObjIndexCount(g);
    // There are 22 constructor calls above. Without this check a constructor that made nothing
    // would simply leave fewer entries for the loop to look at.
    ASSERT_GE(n, 22);
    // Index entries count from 1, so the last one is n itself.
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* main = ObjFindMainItem(g, e->offset);
        if (!main) {
            // Symbol ends and bare connection points carry only marks.
            for (uint8_t* it = ObjItemFirst(g, e->offset); it; it = ObjItemNext(g, e->offset, it))
                EXPECT_NE(ItemKindOf(ItemCode(it)), nullptr) << "entry " << i << " code " << ItemCode(it);
            continue;
        }
        const ItemKindInfo* kind = ItemKindOf(ItemCode(main));
        // This has to stop the test, because kind is dereferenced in the checks that follow.
        ASSERT_NE(kind, nullptr) << "entry " << i;
        EXPECT_EQ(kind->code, ObjStatusKind(e->status)) << kind->name;
        EXPECT_EQ(kind->tag, ObjBlockTag(g, e->offset)) << kind->name;
        for (uint8_t* it = ObjItemFirst(g, e->offset); it; it = ObjItemNext(g, e->offset, it)) {
            const ItemKindInfo* k = ItemKindOf(ItemCode(it));
            ASSERT_NE(k, nullptr) << kind->name << " item " << ItemCode(it);
            EXPECT_TRUE(ItemFits(it)) << kind->name << " item " << k->name;
            // A dimension line or arc carries its text part beyond the table's size.
            bool dimension = (ItemCode(it) & kFlagArrows) && (k->code == kKindLine || k->code == kKindArc);
            // Kinds whose size depends on their content have no single size to compare, so only
            // the fixed ones are held to the table.
            if (k->fixed && !dimension) {
                EXPECT_EQ(ItemSize(it), k->size) << kind->name << " item " << k->name;
            }
        }
    }
}

TEST(ObjectItems, FieldsOutsideTheItemReadAsZeroAndAreNeverWritten) {
    struct Case {
        const char* what;
        uint16_t code;
        uint16_t size;
        bool frameFits; // 16 bytes of frame from +4
        // Whole points the accessors may use. A polygon of 4 + 3 * 8 = 28 bytes gives 3. A
        // rectangle cut to 16 bytes has 12 left after its head, which is room for one point of 8
        // bytes.
        int32_t points;
    };
    const Case cases[] = {
        {"a point holds one point and no frame", kKindPnt, 12, false, 1},
        {"a line holds two points", kKindLine, 20, true, 2},
        {"a dimension line still holds two points", uint16_t(kFlagArrows | kKindLine), 36, true, 2},
        {"a curve cut short holds none", kKindCrve, 20, true, 0},
        {"a polygon holds what its size gives", kKindPoly, 4 + 3 * 8, true, 3},
        {"an empty polygon holds none", kKindPoly, 4, false, 0},
        {"a rectangle has its frame", kKindRect, 20, true, 2},
        {"a rectangle cut short has none", kKindRect, 16, false, 1},
        {"a connection point mark holds one point", kItemAnsPnt, 12, false, 1},
    };
    for (const Case& c : cases) {
        GuardedItem g(c.code, c.size);
        uint8_t* item = g.item();
        FloatRect r;
        EXPECT_EQ(ItemGetRect(item, r), c.frameFits) << c.what;
        if (c.frameFits) {
            // The frame starts at +4, and the word there holds its own offset, so x must be 4.
            EXPECT_EQ(r.x, 4.0f) << c.what;
        }
        EXPECT_EQ(ItemPointCount(item), c.points) << c.what;
        EXPECT_EQ(ItemPoints(item).size(), size_t(c.points)) << c.what;
        // The last word inside reads; the first word outside reads as zero.
        EXPECT_EQ(ItemF32(item, c.size - 4u), c.size > 4 ? float(c.size - 4) : 0.0f) << c.what;
        EXPECT_EQ(ItemF32(item, c.size), 0.0f) << c.what;
        // This word straddles the end: in a 20-byte item it covers bytes 18 to 21, two inside and
        // two in the guard. A partly readable word must count as outside.
        EXPECT_EQ(ItemU32(item, c.size - 2u), 0u) << c.what;
        // The index equal to the count is the first one refused. In the 16-byte rectangle that
        // point's x at +12 lies inside but its y at +16 does not, so x must read as zero too.
        EXPECT_EQ(ItemPointAt(item, c.points).x, 0.0f) << c.what;
        // Writes outside the item change nothing.
        ItemSetF32(item, c.size, 1);
        ItemSetU32(item, c.size - 2u, 1);
        ItemSetPointAt(item, c.points, {1, 1});
        // Eight points take 64 bytes, more than the largest item in the table, which has 36. The
        // call therefore has to cut the list in each case.
        std::vector<FloatPoint> many(8, FloatPoint{1, 1});
        ItemSetPoints(item, many.data(), 8);
        // Where the frame fits, writing it is allowed and would show nothing about the limits.
        if (!c.frameFits) ItemSetRect(item, {1, 1, 1, 1});
        EXPECT_TRUE(g.GuardIntact(c.size)) << c.what;
    }
}

TEST(ObjectItems, TextsAndStringsAreCutToTheirItem) {
    struct Case {
        const char* what;
        uint16_t size;
        int16_t length;
        // The text starts at +24, so a 28-byte item has room for 28 - 24 = 4 characters, whatever
        // length it claims.
        int32_t expected;
    };
    const Case cases[] = {
        {"a length that fits", 32, 5, 5},
        {"a length beyond the item", 28, 100, 4},
        {"a negative length", 28, -3, 0},
        {"an item shorter than its head", 20, 5, 0},
    };
    for (const Case& c : cases) {
        GuardedItem g(kKindText, c.size);
        // The length word sits at +22. In the 20-byte item that is already guard space, so the
        // word is left out and the accessor must not look for it.
        if (c.size >= 24) StoreI16(g.item() + 22, c.length);
        EXPECT_EQ(ItemTextLength(g.item()), c.expected) << c.what;
    }
    // A short string's length byte is cut to the item and to the limit asked for.
    GuardedItem field(0xC1, 32);
    // The length byte at +28 leaves bytes 29 to 31 for text in a 32-byte item, so a claimed 200
    // must come back as 3.
    field.item()[28] = 200;
    std::memcpy(field.item() + 29, "abc", 3);
    EXPECT_EQ(ShortStringToStd(ItemShortString(field.item(), 28)), "abc");
    EXPECT_EQ(ShortStringToStd(ItemShortString(field.item(), 28, 2)), "ab");
    // Offset 32 is the item's end, where not even a length byte can be read, so the string is
    // empty.
    EXPECT_EQ(ItemShortString(field.item(), 32).length, 0);

    // Writing one is cut the same way and never passes the item's end.
    ShortString word = ShortStringFrom("abcdef");
    GuardedItem target(0xC1, 32);
    // Of the six characters only three fit behind the length byte at +28.
    ItemSetShortString(target.item(), 28, word);
    EXPECT_EQ(ShortStringToStd(ItemShortString(target.item(), 28)), "abc") << "cut to the item";
    EXPECT_TRUE(target.GuardIntact(32));
    ItemSetShortString(target.item(), 28, word, 2);
    // The read passes no limit, so getting two characters shows that the stored length byte itself
    // was cut.
    EXPECT_EQ(ShortStringToStd(ItemShortString(target.item(), 28)), "ab") << "cut to the limit";
    ItemSetShortString(target.item(), 32, word);
    EXPECT_TRUE(target.GuardIntact(32)) << "not even the length byte fits";
}

TEST(ObjectItems, RecordsLoadOnlyFromItemsLongEnough) {
    // An arc needs 28 bytes: head 4, frame 16, start 4 and sweep 4. With 24 the sweep is missing,
    // and the whole load or store is refused, not done in part.
    GuardedItem shortArc(kKindArc, 24);
    ArcItem arc{};
    EXPECT_FALSE(ItemLoad(shortArc.item(), arc));
    EXPECT_FALSE(ItemStore(shortArc.item(), arc));
    EXPECT_TRUE(shortArc.GuardIntact(24));
    GuardedItem fullArc(kKindArc, 28);
    ASSERT_TRUE(ItemLoad(fullArc.item(), arc));
    EXPECT_EQ(arc.frame.x, 4.0f);
    // Each word holds its offset, so these values also pin the record's layout: start at +20,
    // sweep at +24.
    EXPECT_EQ(arc.start, 20.0f);
    EXPECT_EQ(arc.sweep, 24.0f);
}

// The walk over the items after a table's item stops at the end item and at anything that does not lie whole inside
// the bytes the caller may read.
TEST(ObjectItems, ItemAfterStaysInsideTheBytesGiven) {
    // A 12-byte item, then an 8-byte item, then the end item: 24 bytes.
    std::vector<uint8_t> b(24, 0);
    // Rewrites just the four head bytes at a position, so one item can be damaged while its
    // neighbours stay as they are.
    auto head = [&](size_t at, uint16_t code, uint16_t size) {
        StoreU16(b.data() + at, code);
        StoreU16(b.data() + at + 2, size);
    };
    head(0, kKindPnt, 12);
    head(12, kItemLineSize, 8);
    head(20, kItemEnd, 4);
    const uint8_t* first = b.data();
    const uint8_t* limit = b.data() + b.size();
    EXPECT_EQ(ItemAfter(first, limit), b.data() + 12);
    EXPECT_EQ(ItemAfter(b.data() + 12, limit), nullptr) << "the end item ends the walk";
    EXPECT_EQ(ItemAfter(first, b.data() + 16), nullptr) << "an item reaching past the limit is not given";
    // The limit of 10 falls inside the first item, which is 12 bytes long, so its end cannot be
    // stepped over.
    EXPECT_EQ(ItemAfter(first, b.data() + 10), nullptr) << "nor one after an item that reaches past it";
    struct Case {
        const char* what;
        uint16_t size; // of the second item
    } const damaged[] = {
        {"a size below the head", 2}, {"a size not a multiple of four", 6}, {"a size past the end", 40}};
    for (const Case& c : damaged) {
        // The first item stays good, so the walk does reach the second head and has to refuse it
        // by its size alone. A size of 40 at offset 12 would end at 52, past the 24 bytes.
        head(12, kItemLineSize, c.size);
        EXPECT_EQ(ItemAfter(first, limit), nullptr) << c.what;
    }
}

TEST(ObjectItems, ListRowsOutsideTheItemReadAsZero) {
    GuardedItem list(kKindList, sizeof(ListItemHead) + 2 * 4);
    uint8_t* item = list.item();
    // Rows are 4-byte words behind the head, so 8 bytes beyond it make two slots. Rows count from
    // 1.
    EXPECT_EQ(ListItemRowSlots(item), 2);
    ItemSetU32(item, ListItemRowAt(1), 7);
    ItemSetU32(item, ListItemRowAt(2), 8);
    // Row 3 would be the first four guard bytes. The write must be dropped, which the guard check
    // at the end confirms.
    ItemSetU32(item, ListItemRowAt(3), 9);
    ItemSetU32(item, ListItemRowAt(0), 9); // no row 0: nothing in the head is touched
    EXPECT_EQ(ItemU32(item, ListItemRowAt(1)), 7u);
    EXPECT_EQ(ItemU32(item, ListItemRowAt(2)), 8u);
    EXPECT_EQ(ItemU32(item, ListItemRowAt(3)), 0u);
    EXPECT_EQ(ItemCode(item), kKindList);
    EXPECT_EQ(ItemSize(item), sizeof(ListItemHead) + 8);
    EXPECT_TRUE(list.GuardIntact(uint16_t(sizeof(ListItemHead) + 8)));
    // Taking the head's size from 40 would go below zero, so the count has to stop at 0.
    GuardedItem bare(kKindList, 40);
    EXPECT_EQ(ListItemRowSlots(bare.item()), 0) << "an item shorter than its head holds no rows";
}
