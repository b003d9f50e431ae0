// Legacy page files read into page drawing records: the codings of the record words, every object kind of a sample
// page in its place, the upgrade of record version 6, and files whose counts, sizes or blocks do not fit refused or
// their objects dropped, never read outside the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "exchange/legacy_pages.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"
#include "support/graphic_handle.h"
#include "support/legacy_file_writer.h"
#include "support/symbol_builder.h"
#include "support/test_library.h"

namespace {

// Reads legacy page bytes into a page record and compares the objects made with the values put
// into the bytes. Read passes the bytes to LegacyReadPage, and Objects then lists the record's
// index as Obj entries, whose items the tests load and compare. Positions are scaled by 0.3125 and
// moved by the page's drawing origin, while lengths are only scaled. AddCoil needs an open
// TestLibrary, and the symbol it makes must exist before the page is read. Files that are damaged
// as a whole are refused with no object made, while a single object whose data do not fit is
// dropped and counted.
struct Obj {
    uint32_t status;
    uint32_t tag;
    std::vector<const uint8_t*> items;
    const uint8_t* Item(uint16_t code) const {
        for (const uint8_t* i : items)
            if (ItemCode(i) == code) return i;
        return nullptr;
    }
    const uint8_t* Main() const {
        for (const uint8_t* i : items)
            if (ItemIsMain(ItemCode(i))) return i;
        return nullptr;
    }
};

// The items are pointers to what ObjGetItems returns, not copies, so the list is to be used only
// while the page record lives and stays unchanged.
std::vector<Obj> Objects(GraphicRecord* g) {
    std::vector<Obj> out;
    // The object index is numbered from 1, so the last entry is the count itself.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        Obj o{e->status, ObjBlockTag(g, e->offset), {}};
        uint8_t* items = ObjGetItems(g, e->offset);
        uint32_t size = ObjBlockSize(g, e->offset);
        // The position counts from the start of the block, whose first 12 bytes are its head,
        // while the items pointer already stands behind that head; hence the 12 taken off below.
        // Four bytes must remain, enough for an item's code and size.
        for (uint32_t at = 12; items && at + 4 <= size;) {
            uint8_t* item = items + (at - 12);
            // An item smaller than its own code and size ends the walk; with a size of 0 the
            // position would never move on.
            if (ItemCode(item) == kItemEnd || ItemSize(item) < 4) break;
            o.items.push_back(item);
            at += uint32_t(ItemSize(item));
        }
        out.push_back(o);
    }
    return out;
}

// A status other than kStatusOK does not mean an empty page: with a picture, the other objects are
// still made.
OSStatusCode Read(GraphicRecord* g, const std::string& bytes, LegacyPageReport* report = nullptr) {
    return LegacyReadPage(g, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), report);
}

// A coil symbol of that kind, with its symbol block, in the open test library; its identifier.
uint32_t AddCoil(uint32_t kind) {
    uint32_t id = LibraryNewSymbolId(libraryState);
    SymbolRecord r{};
    BuildTestSymbol(r, id, kind, "Spule", "3RT");
    // The symbol's file is saved first, and only then does its identifier enter the library's
    // list, which is written last.
    EXPECT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, id), r), kStatusOK);
    SymbolRecordRelease(r);
    LibraryAddSymbolId(libraryState, id);
    EXPECT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
    return id;
}

// The tag's first character is in the highest byte: 0x706E7420 gives "pnt " with its blank.
std::string Tag(uint32_t t) {
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

} // namespace

TEST(LegacyPageCodings, TablesOfTheWordsCodings) {
    // Four bits for each of red, green and blue are doubled to eight: 0x0A5 becomes 00, AA, 55.
    // The top four bits do not count, as 0xFFFF shows.
    for (auto [word, color] : std::vector<std::pair<uint16_t, uint32_t>>{
             {0xF00, 0xFF0000}, {0x0A5, 0x00AA55}, {0x3A7, 0x33AA77}, {0xFFFF, 0xFFFFFF}, {0, 0}})
        EXPECT_EQ(LegacyColor(word), color) << std::hex << word;
    // The dash number is in the high byte. The low byte holds 4 in these calls, so the result must
    // not depend on it being zero.
    uint16_t dashes[][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 6}, {4, 7}, {5, 9}, {6, 8}, {7, 12}, {8, 8}};
    for (auto& d : dashes)
        EXPECT_EQ(LegacyDash(uint16_t(d[0] << 8 | 0x04)), d[1]) << d[0];
    // Codes without another meaning keep their value, such as 8, 28 and -2; others move by amounts
    // that differ, as 17 to 32 but 32 to 48. The result is cast to int16_t so that -2 compares as
    // a negative number.
    int16_t fields[][2] = {{0, 0},   {1, 16},  {7, 22},  {8, 8},   {16, 16}, {17, 32}, {18, 33}, {19, 47},
                           {20, 44}, {21, 45}, {22, 42}, {23, 43}, {24, 36}, {27, 39}, {28, 28}, {31, 31},
                           {32, 48}, {33, 49}, {34, 50}, {35, 52}, {36, 56}, {37, 57}, {38, 38}, {-2, -2}};
    for (auto& f : fields)
        EXPECT_EQ(int16_t(LegacyFieldCode(f[0])), f[1]) << f[0];
    // Several old kinds can share a new one: 0x100 and 0x101 both give 0x200, so the way back is
    // not unique. The bit 0x2000 is left out of the result, as 0x2084 shows with 0x085.
    uint16_t columns[][2] = {{0x000, 0x001}, {0x002, 0x003}, {0x007, 0x006}, {0x025, 0x025}, {0x083, 0x084},
                             {0x2084, 0x085}, {0x101, 0x200}, {0x103, 0x20F}, {0x10F, 0x202}, {0x10C, 0x20C},
                             {0x100, 0x200}, {0x108, 0x204}};
    for (auto& c : columns)
        EXPECT_EQ(LegacyColumnKind(c[0]), c[1]) << std::hex << c[0];
    uint16_t kinds[][2] = {{0x40, 0x10}, {0xC1, 0x9F}, {0x64, 0x21}, {0x75, 0x32}, {0x4A, 0x00},
                           {0x31, 0x4F}, {0x1D, 0x5E}, {0x13, 0x53}, {0x05, 0x05}};
    for (auto& k : kinds)
        EXPECT_EQ(LegacySymbolKindV6(k[0]), k[1]) << std::hex << k[0];
    // For 0x102 the shifted bit falls outside the mask 0x300 and adds nothing, which leaves 0x30 +
    // 2 + 3 = 0x35.
    EXPECT_EQ(LegacyArrowStyle(0x100 | 2), ((0x100 << 2) & 0x300) + 0x30 + 2 + 3);
    // The characters are read from the low byte up and blanks are left out, so 'A', '1' and two
    // blanks become "1A".
    EXPECT_EQ(LegacyPinLabel(uint32_t('A') << 24 | uint32_t('1') << 16 | 0x2020), "1A");
    EXPECT_EQ(LegacyPinLabel(0x20202020), "");
}

TEST(LegacyPageCodings, RotatedBoxes) {
    // The box is top, left, bottom, right: 100 is the height and gives 31.25, 40 is the width and
    // gives 12.5. At 90 and 270 degrees width and height change places, and the frame's origin
    // moves to the corner the turn starts from, such as x = 12.5 at 90 degrees. The bit 0x400 lies
    // outside the two rotation bits and turns nothing.
    int16_t box[4] = {0, 0, 100, 40};
    struct Case {
        uint16_t bits;
        float frame[4];
        float angle;
    } cases[] = {
        {0x100, {12.5f, 0, 31.25f, 12.5f}, 90},
        {0x200, {12.5f, 31.25f, 12.5f, 31.25f}, 180},
        {0x300, {0, 31.25f, 31.25f, 12.5f}, 270},
        {0x000, {0, 0, 12.5f, 31.25f}, 0},
        {0x400, {0, 0, 12.5f, 31.25f}, 0},
    };
    for (const Case& c : cases) {
        float frame[4], angle;
        LegacyRotatedBox(box, c.bits, frame, angle);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(frame[k], c.frame[k]) << std::hex << c.bits << " part " << k;
        EXPECT_EQ(angle, c.angle);
    }
}

class LegacyPages : public ::testing::Test {
protected:
    GraphicHandle g{GraphicCreatePage(1, 0)};
};

TEST_F(LegacyPages, EveryObjectOfTheSampleIsMadeInItsPlace) {
    // The library must stay open while the page is read; without it the symbol object is missing,
    // as the next test shows.
    TestLibrary library;
    ASSERT_EQ(AddCoil(0xC0D) & 0xFF, 1u); // the legacy library word 0 names symbol 1 of the first group
    LegacyPageReport report{};
    ASSERT_EQ(Read(g.get(), LegacyPageBytes(LegacySamplePage(1)), &report), kStatusOK);
    EXPECT_EQ(report.dropped, 0);
    // The drawing origin is added to positions but not to lengths: a legacy x of 300 becomes 93.75
    // + dx, while a width of 500 is just 156.25.
    float dx = g->draw.x, dy = g->draw.y;
    std::vector<Obj> objs = Objects(g.get());
    std::vector<std::string> tags;
    for (const Obj& o : objs) {
        tags.push_back(Tag(o.tag));
        EXPECT_TRUE(o.status & kStatusSelected) << Tag(o.tag);
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"pnt ", "line", "rect", "rrct", "oval", "arc ", "poly", "text", "feld",
                                              "sBeg", "symb", "sKen", "sAns", "sEnd", "list"}));
    // The comparison of tags above does not stop the test when it fails, so the count is asserted
    // before the objects are taken by their index.
    ASSERT_EQ(objs.size(), 15u);
    PointItem p;
    ASSERT_TRUE(ItemLoad(objs[0].Main(), p));
    EXPECT_FLOAT_EQ(p.point.x, 300 * 0.3125f + dx);
    EXPECT_FLOAT_EQ(p.point.y, 400 * 0.3125f + dy);

    LineItem line;
    ASSERT_TRUE(ItemLoad(objs[1].Main(), line));
    EXPECT_FLOAT_EQ(line.p1.x, 300 * 0.3125f + dx);
    EXPECT_FLOAT_EQ(line.p2.x, 1500 * 0.3125f + dx);
    EXPECT_TRUE(objs[1].status & kFlagArrows);
    LineStyleItem ls;
    ASSERT_TRUE(ItemLoad(objs[1].Item(kItemLineStyle), ls));
    EXPECT_EQ(ls.dash, 2);
    EXPECT_FLOAT_EQ(ls.width, 2.0f);
    // Only red, green and blue are compared; the top byte is masked out.
    EXPECT_EQ(ls.color & 0xFFFFFF, 0xFF0000u);
    PairItem arrows;
    ASSERT_TRUE(ItemLoad(objs[1].Item(kItemLineArrow), arrows));
    // The expected value comes from the same coding function, whose result for 0x102 is checked by
    // number in TablesOfTheWordsCodings.
    EXPECT_EQ(arrows.first, LegacyArrowStyle(0x302));
    EXPECT_EQ(arrows.second, LegacyArrowStyle(0x302));

    FrameItem rect;
    ASSERT_TRUE(ItemLoad(objs[2].Main(), rect));
    EXPECT_FLOAT_EQ(rect.frame.x, 300 * 0.3125f + dx);
    EXPECT_FLOAT_EQ(rect.frame.y, 700 * 0.3125f + dy);
    EXPECT_FLOAT_EQ(rect.frame.w, 500 * 0.3125f);
    FillStyleItem fill;
    ASSERT_TRUE(ItemLoad(objs[2].Item(kItemFillStyle), fill));
    EXPECT_EQ(fill.kind, 1);
    EXPECT_EQ(fill.color & 0xFFFFFF, 0x00AA55u);
    ASSERT_TRUE(ItemLoad(objs[2].Item(kItemLineStyle), ls));
    EXPECT_FLOAT_EQ(ls.width, 1.0f);
    RRectItem rr;
    ASSERT_TRUE(ItemLoad(objs[3].Main(), rr));
    EXPECT_FLOAT_EQ(rr.radius, 40 * 0.3125f);

    ArcItem arc;
    ASSERT_TRUE(ItemLoad(objs[5].Main(), arc));
    EXPECT_FLOAT_EQ(arc.frame.x, 300 * 0.3125f + dx);
    EXPECT_FLOAT_EQ(arc.frame.y, 1100 * 0.3125f + dy);
    EXPECT_FLOAT_EQ(arc.frame.w, 400 * 0.3125f);
    EXPECT_FLOAT_EQ(arc.sweep, 90.0f);

    EXPECT_EQ(ItemCode(objs[6].Main()), 0x4A8); // closed
    // Three points of 8 bytes behind a head of 4 bytes make 28.
    EXPECT_EQ(ItemSize(objs[6].Main()), 4u + 8 * 3); // the closing point is left out

    TextItemHead text;
    ASSERT_TRUE(ItemLoad(objs[7].Main(), text));
    // The text follows a head of 24 bytes, and its length counts bytes, not characters: 15 up to
    // the blank and 2 for the last letter in UTF-8 make 17.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(objs[7].Main() + 24), size_t(text.length)),
              "Motorsteuerung \xC3\xA4");
    EXPECT_FALSE(objs[7].status & kStatusLocked);
    TextItemHead field;
    ASSERT_TRUE(ItemLoad(objs[8].Main(), field));
    EXPECT_EQ(field.fieldCode, 16);
    EXPECT_TRUE(objs[8].status & kStatusLocked); // length word below 256: the block's length, locked

    SymbMainItem symb;
    ASSERT_TRUE(ItemLoad(objs[10].Main(), symb));
    // The symbol and its tag field below both carry 0xC0D, the kind AddCoil gave to the library's
    // symbol.
    EXPECT_EQ(symb.symb.kind, 0xC0Du);
    EXPECT_EQ(symb.symb.symbol, 1);
    EXPECT_GT(symb.symb.extension, 0u);
    FieldItemHead ken;
    ASSERT_TRUE(ItemLoad(objs[11].Main(), ken));
    EXPECT_EQ(ken.argument, 0xC0Du);
    // In a symbol's field the byte at 28 is the length of the text, which starts at 29.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(objs[11].Main() + 29), objs[11].Main()[28]), "-K1");
    const uint8_t* ans = objs[12].Main();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ans + 29), ans[28]), "1A");

    ListItemHead list;
    ASSERT_TRUE(ItemLoad(objs[14].Main(), list));
    EXPECT_EQ(list.columns, 2);
    EXPECT_EQ(list.rows, 3);
    EXPECT_EQ(list.choice, 16);
    EXPECT_EQ(list.number, 2);
    EXPECT_FLOAT_EQ(list.header, 40 * 0.3125f);
    std::vector<const uint8_t*> columns;
    // The columns are items of the list's own object, not objects of their own, so they are
    // collected from its items.
    for (const uint8_t* i : objs[14].items)
        if (ItemCode(i) == kItemColumn) columns.push_back(i);
    ASSERT_EQ(columns.size(), 2u);
    ColumnItemHead c;
    ASSERT_TRUE(ItemLoad(columns[1], c));
    EXPECT_EQ(c.column, 0x20Fu);
    EXPECT_FLOAT_EQ(c.width, 600 * 0.3125f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(columns[1] + 48), size_t(c.titleLength)), "Bezeichnung");
}

TEST_F(LegacyPages, ASymbolWithoutLibraryKeepsItsGroupAndFields) {
    ASSERT_EQ(Read(g.get(), LegacyPageBytes(LegacySamplePage(1))), kStatusOK);
    std::vector<std::string> tags;
    for (const Obj& o : Objects(g.get()))
        tags.push_back(Tag(o.tag));
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "symb"), 0);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "sBeg"), 1);
    // The pin's label comes from the page file and not from the library, so it remains without the
    // symbol.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "sAns"), 1);
}

TEST_F(LegacyPages, DataBlocksFollowTheDeclaredTableSize) {
    LegacyPage page;
    // The declared table is longer than its records, so a reader that looked for the blocks right
    // behind the last record would start too early.
    page.tablePadding = 64;
    LegacyRecord empty = LegacyWithBlock(LegacyRec(8, 0, 0, 50, 500), {});
    // The word w[13] holds the text's length: 0 for the empty text and 2 for "AB".
    empty.w[10] = 40, empty.w[13] = 0;
    LegacyRecord text = LegacyWithBlock(LegacyRec(8, 0, 0, 50, 500), LegacyBytes("AB"));
    text.w[10] = 40, text.w[13] = 2;
    page.records = {empty, text};
    ASSERT_EQ(Read(g.get(), LegacyPageBytes(page)), kStatusOK);
    std::vector<Obj> objs = Objects(g.get());
    ASSERT_EQ(objs.size(), 1u); // a text without a block makes nothing; the next block is still found
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(objs[0].Main() + 24), 2), "AB");
}

TEST_F(LegacyPages, RecordsOfVersionSixAreUpgraded) {
    LegacyPage page;
    page.version = 6;
    LegacyRecord line = LegacyRec(3, 100, 200, 300, 400); // the old line keeps its points in the box
    // By the dash table the high byte 1 becomes dash 2, checked below together with the width of
    // 1.
    line.w[6] = 0x0104, line.w[9] = 0x300;
    LegacyRecord symbol = LegacyRec(1, 0, 0, 100, 100);
    symbol.w[7] = 0x10; // old coil kind
    LegacyRecord pin = LegacyRec(18, 0, 0, 20, 0);
    pin.w[10] = 30;
    // LegacyPinLabel takes the characters from the two high bytes, so the upgrade has to move them
    // there before "1A" can come out.
    pin.last = 'A' << 8 | '1'; // one or two characters in the low bytes
    LegacyRecord field = LegacyWithBlock(LegacyRec(9, 0, 0, 40, 400), LegacyBytes("xyz"));
    field.w[7] = 8, field.w[10] = 40;
    LegacyRecord poly = LegacyWithBlock(LegacyRec(7), LegacyPolygonBlock({{0, 0}, {10, 10}, {0, 20}, {0, 0}}));
    page.records = {line, symbol, pin, field, poly};
    ASSERT_EQ(Read(g.get(), LegacyPageBytes(page)), kStatusOK);
    std::vector<Obj> objs = Objects(g.get());
    std::vector<std::string> tags;
    for (const Obj& o : objs)
        tags.push_back(Tag(o.tag));
    // The upgraded polygon has no data any more and gives nothing.
    EXPECT_EQ(tags, (std::vector<std::string>{"line", "sBeg", "sAns", "sEnd", "feld"}));
    LineItem l;
    ASSERT_TRUE(ItemLoad(objs[0].Main(), l));
    EXPECT_FLOAT_EQ(l.p2.x - l.p1.x, 200 * 0.3125f);
    EXPECT_FLOAT_EQ(l.p2.y - l.p1.y, 200 * 0.3125f);
    LineStyleItem ls;
    ASSERT_TRUE(ItemLoad(objs[0].Item(kItemLineStyle), ls));
    EXPECT_FLOAT_EQ(ls.width, 1.0f);
    EXPECT_EQ(ls.dash, 2);
    EXPECT_TRUE(objs[0].status & kFlagArrows);
    const uint8_t* ans = objs[2].Main();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ans + 29), ans[28]), "1A");
    FieldItemHead ah;
    ASSERT_TRUE(ItemLoad(ans, ah));
    // Computed from left to right in whole numbers: 30 * 4 * 2 = 240, divided by 3 is 80, and
    // scaled it is 25.
    EXPECT_FLOAT_EQ(ah.frame.w, 30 * 4 * 2 / 3 * 0.3125f); // box width rewritten for four characters
    TextItemHead f;
    ASSERT_TRUE(ItemLoad(objs[4].Main(), f));
    // Two steps follow each other: the upgrade makes 8 into 32, then the usual field coding makes
    // 32 into 48. Without the upgrade 8 would stay 8.
    EXPECT_EQ(f.fieldCode, 32 + 15 + 1); // old field number 8 became 32, coded as 48
}

TEST_F(LegacyPages, DamagedFilesAreRefusedWithNothingMade) {
    std::string good = LegacyPageBytes(LegacySamplePage(1));
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::string b = good;
        for (size_t k = 0; k < bytes.size(); ++k)
            b[at + k] = char(bytes[k]);
        return b;
    };
    // The data blocks begin behind the header of 512 bytes and the records of 32 bytes each, so
    // this is the length word of the first block.
    size_t table = 512 + 32 * LegacySamplePage(1).records.size();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the header", good.substr(0, 300)},
        {"more records than the table holds", with(192, {0x01, 0x00})},
        {"a table past the file", with(208, {0x00, 0x10, 0x00, 0x00})},
        {"a block length past the file", with(table, {0x00, 0x01, 0x00, 0x00})},
        {"a file cut in a block", good.substr(0, good.size() - 3)},
    };
    for (const Case& c : cases) {
        GraphicHandle page(GraphicCreatePage(1, 0));
        EXPECT_EQ(Read(page.get(), c.bytes), kStatusFileDamaged) << c.what;
        // Even the file cut only in its last block leaves no object behind, so the sizes have to
        // be checked before the first object is made.
        EXPECT_EQ(ObjIndexCount(page.get()), 0) << c.what;
    }
}

TEST_F(LegacyPages, ObjectsWhoseDataDoNotFitAreDroppedAndCounted) {
    LegacyPage page;
    std::vector<std::pair<int16_t, int16_t>> many;
    for (int k = 0; k < 259; ++k)
        many.push_back({int16_t(k), int16_t(k * 2)});
    page.records.push_back(LegacyWithBlock(LegacyRec(7), LegacyPolygonBlock(many))); // 258 points
    LegacyRecord zero = LegacyWithBlock(LegacyRec(8, 0, 0, 40, 400), LegacyBytes("size 0"));
    // Its length of 6 is right; what is missing is the size in w[10], which the other texts set to
    // 40.
    zero.w[13] = 6;
    page.records.push_back(zero);
    LegacyRecord longer = LegacyWithBlock(LegacyRec(8, 0, 0, 40, 400), LegacyBytes("short"));
    // The block holds 5 bytes, so a length of 500 would read far past it.
    longer.w[10] = 40, longer.w[13] = 500;
    page.records.push_back(longer);
    LegacyRecord field = LegacyWithBlock(LegacyRec(9, 0, 0, 40, 400), LegacyBytes("short"));
    // For a field, a length below 256 means the block's own length; 300 is taken as it stands and
    // does not fit the 5 bytes.
    field.w[10] = 40, field.w[13] = 300;
    page.records.push_back(field);
    LegacyRecord list = LegacyRec(12, 0, 0, 300, 900);
    // This list has one unfit value, the 65, while its column is in order; the second list has a
    // fitting 2 here but a 0 in its column.
    list.w[13] = 65;
    page.records.push_back(list);
    for (auto& c : LegacyColumn(0x10, 300, 1, 32, "A"))
        page.records.push_back(c);
    LegacyRecord list0 = LegacyRec(12, 0, 0, 300, 900);
    list0.w[13] = 2;
    page.records.push_back(list0);
    for (auto& c : LegacyColumn(0x10, 300, 1, 0, "A"))
        page.records.push_back(c);
    LegacyRecord ok = LegacyWithBlock(LegacyRec(8, 0, 0, 40, 400), LegacyBytes("kept"));
    ok.w[10] = 40, ok.w[13] = 4;
    page.records.push_back(ok);
    LegacyPageReport report{};
    ASSERT_EQ(Read(g.get(), LegacyPageBytes(page), &report), kStatusOK);
    // One polygon, two texts, one field and two lists make 6. The column records go with their
    // list and are not counted themselves.
    EXPECT_EQ(report.dropped, 6);
    std::vector<Obj> objs = Objects(g.get());
    // The good text comes last to show that the dropped objects' blocks are still stepped over by
    // their full length.
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(objs[0].Main() + 24), 4), "kept");
}

TEST_F(LegacyPages, APolygonWhoseSizeWordPassesItsBlockIsDropped) {
    LegacyPage page;
    std::vector<uint8_t> block = LegacyPolygonBlock({{0, 0}, {10, 10}, {0, 20}, {0, 0}});
    // The first byte is the high one, so 0x001A becomes 0x011A, which is 282.
    block[0] = 0x01; // 256 + 26 bytes claimed, 26 there
    page.records.push_back(LegacyWithBlock(LegacyRec(7), block));
    LegacyPageReport report{};
    // The block itself still lies inside the file, so only the object is lost; a block length that
    // passes the file refuses the whole page.
    ASSERT_EQ(Read(g.get(), LegacyPageBytes(page), &report), kStatusOK);
    EXPECT_EQ(report.dropped, 1);
    EXPECT_EQ(ObjIndexCount(g.get()), 0);
}

TEST_F(LegacyPages, APictureFailsThePageButTheRestIsMade) {
    LegacyPage page = LegacySamplePage(3);
    page.records.push_back(LegacyWithBlock(LegacyRec(13, 0, 0, 100, 100), {1, 2, 3, 4}));
    LegacyPageReport report{};
    // The picture sets the status, but the page's one other object stays in the record, so a
    // caller has to go by the status and not by what was made.
    EXPECT_EQ(Read(g.get(), LegacyPageBytes(page), &report), 17);
    EXPECT_EQ(report.pictures, 1);
    EXPECT_EQ(ObjIndexCount(g.get()), 1);
}
