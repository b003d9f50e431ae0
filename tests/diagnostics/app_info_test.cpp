// The diagnostics viewer's text: value forms, 255-byte blocks, table head lines, and the dumps of project tables,
// drawing-record stores and object blocks, read back from fixtures whose values are known. Damaged records and
// blocks show as missing or end the listing, never as bytes read past their end.
#include "diagnostics/app_info.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/contact_slots.h"
#include "core/data_buffer.h"
#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/pstring_table.h"
#include "core/record_array.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "editing/undo.h"
#include "library/articles.h"
#include "platform/win.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Builds an object block item by item.
struct BlockBuilder {
    // The block as the dumps read it: total size at byte 0, four-letter tag at byte 4, items from
    // byte 8 on.
    std::vector<uint8_t> bytes;
    explicit BlockBuilder(const char* tag) {
        // The size word stays zero here, because the total is known once Finish has added the end
        // item.
        bytes.resize(8);
        StoreU32(bytes.data() + 4, FourCC(tag[0], tag[1], tag[2], tag[3]));
    }
    // An item of the size with the payload words written at their offsets.
    uint8_t* Item(uint16_t code, uint16_t size) {
        // The new item starts at the old end of the vector. resize fills it with zeros, so any
        // payload a test does not write reads as 0.
        size_t at = bytes.size();
        bytes.resize(at + size);
        StoreU16(bytes.data() + at, code);
        StoreU16(bytes.data() + at + 2, size);
        // This pointer holds until the vector next grows, since resize may move the bytes. Tests
        // that write fields later go through Last instead.
        return bytes.data() + at;
    }
    // Adds an item and returns its offset, which stays valid when further items are added. Payload
    // fields are then reached as offset plus 4 or more, past the item's code and size words.
    size_t Last(uint16_t code, uint16_t size) {
        size_t at = bytes.size();
        Item(code, size);
        return at;
    }
    // The offset counts from the start of the block, not of the item, and the item must already
    // exist because nothing here grows the vector.
    void F32(size_t at, float v) { StoreF32(bytes.data() + at, v); }
    void U32(size_t at, uint32_t v) { StoreU32(bytes.data() + at, v); }
    void U16(size_t at, uint16_t v) { StoreU16(bytes.data() + at, v); }
    // Closes the block: the end item goes in first, so that the size word stored afterwards counts
    // its 4 bytes too. Call it once, after the last item; anything added later would lie behind
    // the end item and outside the stored size.
    const uint8_t* Finish() {
        Item(kItemEnd, 4);
        StoreU32(bytes.data(), uint32_t(bytes.size()));
        return bytes.data();
    }
};

// Finish has to run before bytes.size() is read, otherwise the length passed would miss the end
// item. That is why the two stand in separate statements.
std::string Listing(BlockBuilder& b) {
    std::string text;
    const uint8_t* block = b.Finish();
    AppInfoDumpObjectBlock(text, block, b.bytes.size());
    return text;
}

// Dumps the block without a drawing record. A state is passed when a test wants to see which
// record numbers the dump remembers for other topics.
std::string ObjectText(BlockBuilder& b, AppInfosState* state = nullptr) {
    std::string text;
    const uint8_t* block = b.Finish();
    AppInfoDumpObject(text, nullptr, block, b.bytes.size(), state);
    return text;
}

} // namespace

// Checks each form against literal text. A number keeps one leading place for its sign, a space
// when it is not negative, and shows six significant digits: 1234.5678 becomes " 1234.57".
TEST(AppInfoValues, NumbersHexBinaryAndCodesHaveTheirFixedForms) {
    struct Case {
        double v;
        const char* text;
    } numbers[] = {{3, " 3"},       {-3, "-3"},         {0.5, " 0.5"},     {1234.5678, " 1234.57"}, {0, " 0"},
                   {2.25, " 2.25"}, {-0.125, "-0.125"}, {1e6, " 1000000"}, {0.01, " 0.01"}};
    for (const Case& c : numbers)
        EXPECT_EQ(AppInfoNumber(c.v), c.text) << c.v;
    // Outside 2^-8 <= |v| < 2^31 the exponent form is used, keeping the sign convention.
    for (double v : {0.001, 4294967296.0, -1e-9}) {
        // 0.001 lies below 2^-8 (about 0.0039) and 4294967296 is 2^32, so both leave the plain
        // range, while 0.01 and 1e6 above stay inside it.
        std::string s = AppInfoNumber(v);
        EXPECT_NE(s.find('e'), std::string::npos) << v;
        EXPECT_EQ(s[0], v < 0 ? '-' : ' ') << v;
    }
    // Four digits hold the low 16 bits, so the leading 1 of 0x12345 drops out.
    EXPECT_EQ(AppInfoHex4(0x12345), "2345");
    EXPECT_EQ(AppInfoHex4(0xab), "00AB");
    EXPECT_EQ(AppInfoHex8(0xab), "000000AB");
    // The casts widen -2 with its sign, so the upper half fills with F instead of zeros.
    EXPECT_EQ(AppInfoHex8(uint32_t(int32_t(int16_t(-2)))), "FFFFFFFE");
    EXPECT_EQ(AppInfoBinary32(5), std::string(29, '0') + "101");
    EXPECT_EQ(AppInfoUnsigned10(42), "0000000042");
    EXPECT_EQ(AppInfoCode(FourCC("xStm")), "xStm");
}

TEST(AppInfoValues, BlocksStopAt255BytesOnACharacterBoundaryAndTheNextStartsAfresh) {
    AppInfoBlock block;
    // 254 bytes plus the two of the degree sign would make 256, so the sign is left out whole. The
    // block stays open after that, and "b" takes byte 255.
    block.Add(std::string(254, 'a')).Add("\xC2\xB0").Add("b");
    EXPECT_EQ(block.Text(), std::string(254, 'a') + "b"); // the two-byte degree sign does not fit and is not split
    AppInfoBlock full;
    // A single piece that is too long is cut at the limit rather than dropped: 255 of the 300
    // bytes remain.
    full.Add(std::string(300, 'x'));
    EXPECT_EQ(full.Text().size(), 255u);
    std::string text;
    AppInfoAppend(text, full);
    AppInfoBlock next;
    next.Line("label ", "value");
    AppInfoAppend(text, next);
    // The limit applies to each block, not to the collected text, so the second block arrives
    // complete behind a full first one.
    EXPECT_EQ(text, std::string(255, 'x') + "label value\r");
}

TEST(AppInfoValues, TheTextAreaGetsLineBreaksAndValidTextWhateverTheRecordsHold) {
    // The explicit length of 5 keeps the zero byte and the "c" behind it; without it the string
    // would end at "b".
    std::string raw = std::string("a\rb\0c", 5) + "\xC2\xB0" + "\xFF" + "\xE2\x82";
    // A carriage return becomes a line feed and the zero byte a dot. Each byte that is not part of
    // a complete UTF-8 character becomes its own question mark: FF, then E2 and 82 of a cut
    // three-byte sequence, three in all.
    EXPECT_EQ(AppInfoDisplayText(raw), "a\nb.c\xC2\xB0???");
}

TEST(AppInfoValues, TableHeadLineCountsRecordsOrSaysTheTableIsMissing) {
    RecordArray* table = RecordArrayCreate(24, 12);
    ASSERT_NE(table, nullptr);
    std::string text;
    // The result is the table's record count, not the index asked for. The size shown is an 8-byte
    // head plus 12 records of 24 bytes: 8 + 288 = 296.
    EXPECT_EQ(AppInfoTableHead(text, "DATA:", table, 3), 12);
    EXPECT_EQ(text, "DATA: 3 von 12  bytes 24  size 296\r");
    ReleaseRef(table);
    text.clear();
    // A missing table returns 0, so a caller sees no records, and its line has no line end.
    EXPECT_EQ(AppInfoTableHead(text, "TEXT:", nullptr, 1), 0);
    EXPECT_EQ(text, "TEXT:  Nicht vorhanden!");
}

// ---- Project tables ----

class AppInfoProject : public ProjectTest {
protected:
    // Collects the indexes that dumps leave for other topics. Each test gets a fresh fixture, so
    // it starts zeroed and carries nothing over from another test.
    AppInfosState state{};
};

// Builds one symbol with every linked record the dump follows, then checks both the text and the
// indexes left in the state. The expected lines include their carriage returns so that a longer
// value cannot match by accident.
TEST_F(AppInfoProject, SymbolDumpShowsItsFieldsAndTextsAndPointsTheOtherTopicsAtItsRecords) {
    uint32_t page = AddPage(4);
    uint32_t ort = AddOrt("S1");
    uint32_t tag = AddTag("K7", ort);
    uint32_t pins = AddPins({"A1", "A2"});
    uint32_t type = AddType("3RT2015");
    uint32_t ref = AddTaggedRef(0xC05, tag, 41, page);
    SymRefSetText(ShortStringFrom("Motor"), ref, 2);
    // The pin and type links are set afterwards, since the helper that adds the reference takes a
    // tag, a position and a page but neither of these.
    TableChange<SymRef>(pro.symData, ref, [&](SymRef& r) {
        r.ansRef = pins;
        r.typRef = type;
    });
    std::string text;
    AppInfoDumpSymRef(text, state, int32_t(ref));
    EXPECT_TRUE(Has(text, "DATA:")) << text;
    EXPECT_TRUE(Has(text, "TEXT:")) << text;
    EXPECT_TRUE(Has(text, "\rkind   0C05 E\r")) << text;
    EXPECT_TRUE(Has(text, "lage    41\r")) << text;
    EXPECT_TRUE(Has(text, "kenRef  " + std::to_string(tag) + " K7\r")) << text;
    EXPECT_TRUE(Has(text, "typRef  " + std::to_string(type) + " 3RT2015\r")) << text;
    EXPECT_TRUE(Has(text, " 2:  Motor\r")) << text;
    EXPECT_EQ(state.remembered[kInfoPage], int32_t(page));
    EXPECT_EQ(state.remembered[kInfoKen], int32_t(tag));
    EXPECT_EQ(state.remembered[kInfoPins], int32_t(pins));
    EXPECT_EQ(state.remembered[kInfoTyp], int32_t(type));

    // An index past the table gives the two head lines alone.
    std::string past;
    AppInfoDumpSymRef(past, state, 123456);
    EXPECT_EQ(std::count(past.begin(), past.end(), '\r'), 2) << past;
}

// The dump counts the references itself and compares the result with the stored count; a
// difference gives a marked line and one beep.
TEST_F(AppInfoProject, DeviceTagWithAWrongUseCountIsToldAndBeeps) {
    uint32_t ort = AddOrt("S1");
    uint32_t tag = AddTag("K1", ort);
    for (int k = 0; k < 3; ++k)
        AddTaggedRef(0x500 + 1, tag, 10 + k);
    // Three references were added, and the stored count is then forced to 2, so the dump must
    // report the 3 it found.
    TableChange<KenRecord>(pro.kenData, tag, [](KenRecord& r) { r.used = 2; });
    std::string text;
    // The beep counter runs on across tests, so the difference is checked and not its value.
    uint32_t beeps = WinBeepCount();
    AppInfoDumpKen(text, state, int32_t(tag));
    EXPECT_TRUE(Has(text, "ken  K1\r")) << text;
    EXPECT_TRUE(Has(text, "> used count: 3 !\r")) << text;
    EXPECT_EQ(WinBeepCount() - beeps, 1u);
    EXPECT_EQ(state.remembered[kInfoOrt], int32_t(ort));
    // The designation ends the text without a line end.
    EXPECT_NE(text.back(), '\r');
}

// The dumps append to the text they are given, hence the clear before each new one; old lines
// could otherwise satisfy a later check.
TEST_F(AppInfoProject, TerminalConnectionCabinetAndPageDumpsWriteTheirEndsEntriesAndBits) {
    KleRecord terminal{};
    terminal.symRef = 5;
    // The word packs two numbers, and the dump must take them apart again as "12 3".
    terminal.kleAns = ConnectionWord(12, 3);
    uint32_t k = TableAppend(pro.kleData, terminal);
    std::string text;
    AppInfoDumpKle(text, state, int32_t(k));
    EXPECT_TRUE(Has(text, "kleAns  12 3\r")) << text;
    EXPECT_EQ(state.remembered[kInfoSymbol], 5);

    ConRecord connection{};
    connection.fst = ConnectionWord(4, 1);
    connection.sec = ConnectionWord(9, 2);
    uint32_t c = TableAppend(pro.conData, connection);
    text.clear();
    AppInfoDumpConnection(text, int32_t(c));
    EXPECT_TRUE(Has(text, "Ziel 1: 4 1 (")) << text;
    EXPECT_TRUE(Has(text, "Ziel 2: 9 2 (")) << text;

    CabAddList();
    // The list just added is the last one, so the count is also its number.
    uint32_t list = CabGetListCount();
    // Entries 1 to 6 are zero and read as spaces; the seventh is a row break. Line numbers start
    // at 001.
    for (uint32_t j = 1; j <= 7; ++j)
        CabAppendEntry(CabGetListOffset(list), j == 7 ? kCabRowBreak : 0);
    text.clear();
    AppInfoDumpCabinet(text, int32_t(list));
    EXPECT_TRUE(Has(text, "count  7\r")) << text;
    EXPECT_TRUE(Has(text, "001:  space\r")) << text;
    EXPECT_TRUE(Has(text, "007:  break\r")) << text;

    uint32_t page = AddPage(1);
    TableChange<PageRecord>(pro.pgeData, page, [](PageRecord& r) {
        // 0x2900 has three bits set (0x2000, 0x0800 and 0x0100), which give the three names
        // checked below. A bit that is not set must add no name, as "Select" shows.
        r.state = 0x2900;
        // A creation date of zero must print the placeholder date instead of a computed one.
        r.create = 0;
    });
    text.clear();
    AppInfoDumpPage(text, int32_t(page));
    EXPECT_TRUE(Has(text, "create  yyyy-mm-dd 0000\r")) << text;
    EXPECT_TRUE(Has(text, "\r\rExtant\rModify\rVisible\r")) << text;
    EXPECT_FALSE(Has(text, "Select")) << text;
}

TEST_F(AppInfoProject, EmptyOrMissingTablesGiveOnlyTheirHeadLine) {
    std::string text;
    AppInfoDumpTyp(text, 0);
    // The empty table still has its 8-byte head, so the size is 8 and not 0.
    EXPECT_EQ(text, "DATA: 0 von 0  bytes 12  size 8\r");
    // The table's pointer is kept aside and put back after the check, so the fixture has its table
    // again for the rest of the test and for teardown.
    DataBuffer* kept = pro.kleData;
    pro.kleData = nullptr;
    text.clear();
    AppInfoDumpKle(text, state, 1);
    EXPECT_EQ(text, "DATA:  Nicht vorhanden!");
    pro.kleData = kept;
    // Index 0 of the page table: the project's title strings when there are pages, only the head otherwise.
    text.clear();
    AppInfoDumpPage(text, 0);
    EXPECT_EQ(text, "DATA: 0 von 0  bytes 36  size 8\r");
    // One page is enough to switch index 0 from the bare head to the project's titles.
    AddPage(1);
    pro.titles[3] = ShortStringFrom("Plant 3");
    text.clear();
    AppInfoDumpPage(text, 0);
    EXPECT_TRUE(Has(text, "Pro 3:  Plant 3\r")) << text;
    EXPECT_TRUE(Has(text, "projectRec size:")) << text;
}

TEST_F(AppInfoProject, ArticleListingShowsTheStatusAnd31NumberedFields) {
    ArtDatabase database{};
    database.articles = RecordArrayCreate(32, 0);
    std::vector<uint8_t> record;
    for (int n = 0; n < 32; ++n) {
        std::string field = n == 0 ? std::string("\x11") : "f" + std::to_string(n);
        record.push_back(uint8_t(field.size()));
        record.insert(record.end(), field.begin(), field.end());
    }
    PStringTableAppendRecord(database.articles, record.data(), int32_t(record.size()));
    std::string text;
    AppInfoDumpArticle(text, database, 1);
    EXPECT_TRUE(Has(text, "Status: 0011 1\r")) << text;
    EXPECT_TRUE(Has(text, " 1: f1\r")) << text;
    EXPECT_TRUE(Has(text, " 31: f31\r")) << text;
    EXPECT_FALSE(Has(text, " 32:")) << text;
    ReleaseRef(database.articles);
}

// ---- Drawing-record stores ----

TEST(AppInfoStores, ObjectEntriesShowTheirMarksAndBlockAndTheStreamCountsBlocksInStreamOrder) {
    TestGraphic page(1);
    GraphicRecord* g = page.g;
    ObjNewRect(g, 10, 20, 30, 40, 0);
    ObjNewOval(g, FloatRect{1, 2, 3, 4}, 0);
    ASSERT_EQ(ObjIndexCount(g), 2);
    ObjectEntry* entry = ObjIndexEntry(g, 1);
    // The marks are added with OR so that the bits the constructor set stay in place. The expected
    // text is built from the entry itself for the same reason.
    entry->status |= kStatusSelected | kStatusLocked;
    AppInfosState state{};
    std::string text;
    AppInfoDumpObjectEntry(text, g, state, 1);
    EXPECT_TRUE(Has(text, "status " + AppInfoHex8(entry->status) + " Selected Locked\r")) << text;
    EXPECT_TRUE(Has(text, "layer  0\r")) << text;
    EXPECT_TRUE(Has(text, "objRect ")) << text;

    // A deleted entry keeps its block, and the dump still shows the oval behind the mark.
    ObjIndexEntry(g, 2)->status |= kStatusDeleted;
    text.clear();
    AppInfoDumpObjectEntry(text, g, state, 2);
    EXPECT_TRUE(Has(text, " Deleted\r")) << text;
    EXPECT_TRUE(Has(text, "objOval ")) << text;

    // Stream index 2 is the second block in the stream whatever the index entries say.
    ObjectEntry swapped = *ObjIndexEntry(g, 1);
    *ObjIndexEntry(g, 1) = *ObjIndexEntry(g, 2);
    *ObjIndexEntry(g, 2) = swapped;
    // After the swap, index entry 2 points at the rectangle while the second block in the stream
    // is still the oval. A dump that went through the index would print the wrong type here.
    text.clear();
    AppInfoDumpStreamBlock(text, g, 2);
    EXPECT_TRUE(Has(text, "TYPE: oval")) << text;
    EXPECT_TRUE(Has(text, "Oval \r")) << text;
}

TEST(AppInfoStores, StylesLayersUndoAndPrintRecordsReadTheirFields) {
    TestGraphic page(2);
    GraphicRecord* g = page.g;
    DashPattern dash{2, 6, {4, 2}};
    // The mask takes off the 256, so line kind 257 would give style number 1, the index the dump
    // expects.
    int32_t n = StyleAddDash(g, dash) & 0xFF; // the line kind of the new dash: 256 + its number
    ASSERT_GT(n, 0);
    std::string text;
    AppInfoDumpGraphicStyle(text, g, n);
    EXPECT_TRUE(Has(text, "type dash\r")) << text;
    EXPECT_TRUE(Has(text, "count  2\r")) << text;
    EXPECT_TRUE(Has(text, "dash0  4\r")) << text;
    // The pattern gives two lengths; the unused places must print as 0.
    EXPECT_TRUE(Has(text, "dash9  0\r")) << text;

    // Named styles of the application: a 'text' entry stores its line value times 256, a 'grad' shows its head.
    RecordArray* styles = RecordArrayCreate(0, 0);
    // A 40-byte head followed by 16 bytes of values: size at 0, tag at 4, name length at 8 and
    // name from 9. The line value sits 10 bytes into the values, at byte 50.
    std::vector<uint8_t> entry(40 + 16, 0);
    StoreU32(entry.data(), uint32_t(entry.size()));
    StoreU32(entry.data() + 4, FourCC("text"));
    entry[8] = 4;
    std::memcpy(entry.data() + 9, "Body", 4);
    // 384 is 1.5 times 256, and the dump shows the whole part, 1.
    StoreI16(entry.data() + 40 + 10, 384);
    RecordArrayAppendBytes(styles, entry.data(), int32_t(entry.size()));
    // Same bytes with another tag, so the missing font line in the second dump comes from the tag
    // alone and not from different data.
    StoreU32(entry.data() + 4, FourCC("grad"));
    RecordArrayAppendBytes(styles, entry.data(), int32_t(entry.size()));
    text.clear();
    AppInfoDumpProjectStyle(text, styles, 1);
    EXPECT_TRUE(Has(text, "name 'Body'\r")) << text;
    EXPECT_TRUE(Has(text, "line 1\r")) << text;
    text.clear();
    AppInfoDumpProjectStyle(text, styles, 2);
    EXPECT_TRUE(Has(text, "type grad\rname 'Body'\r")) << text;
    EXPECT_FALSE(Has(text, "font")) << text;
    ReleaseRef(styles);

    text.clear();
    AppInfoDumpLayer(text, g, 1);
    EXPECT_TRUE(Has(text, "bits ")) << text;
    EXPECT_TRUE(Has(text, " Show")) << text;

    // The undo topic shows the one action block for every index once there is undo data.
    if (DataLength(g->undo) < size_t(kUndoActionAt) + sizeof(UndoAction))
        DataSetLength(g->undo, size_t(kUndoActionAt) + sizeof(UndoAction));
    // The first word is set and the action copied in at its fixed offset, both within the length
    // ensured just above.
    StoreU32(DataBytes(g->undo), 1);
    UndoAction action{};
    action.kind = kUndoMove;
    action.x = 2.5f;
    std::memcpy(DataBytes(g->undo) + kUndoActionAt, &action, sizeof action);
    std::string at0, at7;
    AppInfoDumpUndo(at0, g, 0);
    AppInfoDumpUndo(at7, g, 7);
    EXPECT_TRUE(Has(at0, "kind   3\r")) << at0;
    EXPECT_TRUE(Has(at0, "pnt.x  2.5\r")) << at0;
    // The head lines differ because they name the index, 0 or 7. Comparison starts at the first
    // line end, and everything after it must be the same.
    EXPECT_EQ(at0.substr(at0.find('\r')), at7.substr(at7.find('\r')));
}

TEST(AppInfoStores, EditStateWritesUnitsAndFlagsInTheirForms) {
    GraphicHandle page = NewTestPage();
    GraphicRecord* g = page.get();
    // Unit 7 has no name here and prints as a number, while unit 1 further down prints as "[mm]".
    g->unit = 7;
    g->objKind = 5;
    g->fldKind = 7;
    // The highest and lowest bits are set, so the flags line must show all 32 digits: a 1, thirty
    // zeros and a 1.
    g->flags = 0x80000001;
    std::string text;
    AppInfoDumpEditState(text, g);
    EXPECT_TRUE(Has(text, "unit  7\r")) << text;
    EXPECT_TRUE(Has(text, "objKind  5\r")) << text;
    EXPECT_TRUE(Has(text, "fldKind  7\r")) << text;
    EXPECT_TRUE(Has(text, "flags 10000000000000000000000000000001\r")) << text;
    g->unit = 1;
    text.clear();
    AppInfoDumpEditState(text, g);
    EXPECT_TRUE(Has(text, "\runit [mm]\r")) << text;
}

// ---- Object blocks ----

TEST(AppInfoBlocks, RawListingNamesMainItemsAndDecodesAttributes) {
    BlockBuilder b("rect");
    // Code 36 is 0x24, the form the listing prints. The colour goes at offset 4, behind the item's
    // code and size words.
    size_t colour = b.Last(36, 8);
    b.U32(colour + 4, 0xFF00AA);
    b.Last(35, 8); // an attribute without a decoder: its Code/Size line only
    size_t style = b.Last(64, 20);
    b.U16(style + 14, 384);
    size_t rect = b.Last(0xA4, 20);
    b.F32(rect + 4, 10);
    b.Last(0xC7, 28);
    std::string text = Listing(b);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the text begins with the type line.
    EXPECT_EQ(text.rfind("TYPE: rect    SIZE: ", 0), 0u) << text;
    EXPECT_TRUE(Has(text, "\rCode: 0024 Size:  8\rlineColor: 00FF00AA\r")) << text;
    EXPECT_TRUE(Has(text, "\rCode: 0023 Size:  8\r\rCode: 0040")) << text;
    EXPECT_TRUE(Has(text, "textStyle.line:  1\r")) << text;
    EXPECT_TRUE(Has(text, "Code: 00A4 Size:  20\rRect \rx 10\r")) << text;
    EXPECT_TRUE(Has(text, "Code: 00C7 Size:  28\rTyp\r")) << text;
}

TEST(AppInfoBlocks, ObjectDumpAppliesAttributesAndPrintsEachKind) {
    // The object dump applies attribute items to the global pen as it goes, so the pen is copied
    // here and compared once all kinds have been dumped.
    PenState before = Pen;
    {
        BlockBuilder b("attr");
        size_t size = b.Last(34, 8);
        b.F32(size + 4, 0.75f);
        std::string text = ObjectText(b);
        // The size is 8 bytes of block head, 8 of the attribute and 4 of the end item: 20.
        EXPECT_EQ(text, "size  20  attr\r"); // attributes alone write the size line only
    }
    {
        BlockBuilder b("arc ");
        b.Last(0xA7, 28);
        std::string text = ObjectText(b);
        EXPECT_TRUE(Has(text, "objArc 00A7  28\r\rx")) << text; // no circle or arrow flag: an empty line
    }
    {
        BlockBuilder b("poly");
        // The 0x400 bit in the item code marks the polygon as closed. The dump works out the point
        // count from the size: 44 less the 4-byte item head is 40 bytes, or five points of 8
        // bytes.
        size_t poly = b.Last(0xA8 | 0x400, 44);
        b.F32(poly + 4 + 8 * 4, 9); // the fifth point's x
        std::string text = ObjectText(b);
        EXPECT_TRUE(Has(text, " close\r")) << text;
        EXPECT_TRUE(Has(text, "points 5\r")) << text;
        EXPECT_TRUE(Has(text, "lst x 9\r")) << text;
        EXPECT_TRUE(Has(text, "length 0\r")) << text;
    }
    {
        AppInfosState state{};
        BlockBuilder b("symb");
        size_t symbol = b.Last(0xB1, 28);
        // The symbol item carries its kind at offset 20 and the symbol's number at 24; the number
        // is what the dump remembers for the symbol topic.
        b.U32(symbol + 20, 0xC05);
        b.U32(symbol + 24, 17);
        std::string text = ObjectText(b, &state);
        EXPECT_TRUE(Has(text, "kind 0C05 Gerät E\r")) << text;
        EXPECT_FALSE(Has(text, "type ")) << text;
        EXPECT_EQ(state.remembered[kInfoSymbol], 17);
    }
    {
        AppInfosState state{};
        BlockBuilder b("fld ");
        size_t field = b.Last(0xCD, 32);
        b.U32(field + 24, 8);
        // The field's text has its length byte at offset 28 and its characters from 29, so the
        // dump must stop after "ok" and not run into the zero byte behind it.
        b.bytes[field + 28] = 2;
        b.bytes[field + 29] = 'o';
        b.bytes[field + 30] = 'k';
        std::string text = ObjectText(b, &state);
        EXPECT_TRUE(Has(text, "symFeld 00CD  32 All\r")) << text;
        EXPECT_TRUE(Has(text, "length 2\r")) << text;
        EXPECT_EQ(text.substr(text.size() - 2), "ok"); // the field's text ends the dump without a line end
        EXPECT_EQ(state.remembered[kInfoSymbol], 8);
    }
    EXPECT_EQ(std::memcmp(&Pen, &before, sizeof Pen), 0); // looking at objects leaves the pen as it was
}

// Both dumps must check sizes against the buffer length they are given, not against the numbers
// stored in the block.
TEST(AppInfoBlocks, DamagedBlocksEndTheListingInsideTheirBytes) {
    BlockBuilder b("line");
    size_t line = b.Last(0xA2, 20);
    b.Finish();
    // An item claiming more bytes than the block has, and a block size word past the buffer.
    StoreU16(b.bytes.data() + line + 2, 400);
    // The true block is 8 + 20 + 4 = 32 bytes, so neither the 400 of the item nor the 10000 of the
    // block can fit.
    StoreU32(b.bytes.data(), 10000);
    std::string listing, object;
    AppInfoDumpObjectBlock(listing, b.bytes.data(), b.bytes.size());
    AppInfoDumpObject(object, nullptr, b.bytes.data(), b.bytes.size(), nullptr);
    // The damaged item is the first one, so no item line may appear at all.
    EXPECT_FALSE(Has(listing, "Code:")) << listing;
    EXPECT_FALSE(Has(object, "objLine")) << object;
    std::string none;
    AppInfoDumpObjectBlock(none, nullptr, 0);
    // A null block of length 0 writes nothing, not even a type or size line.
    AppInfoDumpObject(none, nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(none.empty());
}

// ---- Topics ----

TEST(AppInfoTopics, FirstTopicFollowsTheWindowKindAndTopicTenHasNoHandle) {
    struct Case {
        uint32_t kind;
        int32_t topic;
    } cases[] = {{kWindowLibrary, 25},   {kWindowSymbolEditor, 2}, {kWindowSchematic, 2}, {kWindowDeviceList, 3},
                 {kWindowPartsList, 12}, {kWindowTerminalPlan, 9}, {kWindowArticles, 13}, {kWindowCabinet, 1},
                 {kWindowPageIndex, 1},  {kWindowNone, 1}};
    // Window kinds without a topic of their own fall back to 1, the page topic, as does having no
    // window.
    for (const Case& c : cases)
        EXPECT_EQ(AppInfoFirstTopic(c.kind), c.topic) << c.kind;
    AppInfosState state{};
    state.topic = kInfoPotential;
    // The fixed text comes whatever the index; 3 is an arbitrary choice.
    EXPECT_EQ(AppInfoTopicText(state, 3), "Kein Handle vorhanden!");
    // Topics that need a drawing record write nothing without one.
    state.topic = kInfoLayer;
    EXPECT_EQ(AppInfoTopicText(state, 1), "");
}

TEST(AppInfoTopics, MachineFactsBeginWithTheNamesAndNeverShowANegativeClock) {
    std::string text;
    AppInfoDumpMachine(text);
    // Counts line ends but stops at four. The step moves past the one just found, and the search
    // failing ends the loop early, leaving the count below 4.
    size_t lines = 0, at = 0;
    for (; lines < 4 && (at = text.find('\r', at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 4u);
    EXPECT_TRUE(Has(text, "CPU Speed")) << text;
    // A number has a space in its sign place unless it is negative, so a minus right after the
    // label would mean a negative clock speed.
    EXPECT_FALSE(Has(text, "CPU Speed-")) << text;
    EXPECT_TRUE(Has(text, "CPU Type ")) << text;
}
