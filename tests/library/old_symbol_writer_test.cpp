// Converting older symbols: a binary 'v001' file becomes a symbol file in place (the old one kept beside it with
// "*" in front) that the current reader takes with its drawing, fields, article type and kind; the conversion's
// kind rules and numbering; files that cannot be converted stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/object_items.h"
#include "core/pstring_table.h"
#include "core/status.h"
#include "core/symbol_id.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/old_pages.h"
#include "library/old_symbol_writer.h"
#include "library/old_symbols.h"
#include "library/symbol_file.h"
#include "render/drawing_stream.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixture = std::string(TestFixturesDir()) + "/old_symbol_contactor_v001.vrs";
// One point in 16.16 fixed point: 20 * kPt is 1310720, the old form of a width of 20 points.
constexpr int32_t kPt = 65536;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Block {
    uint32_t tag;
    std::vector<uint8_t> bytes;
};

// Splits a definition table in host order: an 8-byte head whose first word is the block count,
// then blocks that begin with their size and tag. The size counts the block's own 8-byte head. A
// null or too short table gives no blocks, and a size under 8 or past the end stops the walk, so
// the callers' checks of the block count catch a broken table.
std::vector<Block> Blocks(const DataBuffer* def) {
    std::vector<Block> out;
    if (!def || DataLength(def) < 8) return out;
    const uint8_t* b = DataBytes(def);
    size_t at = 8;
    for (uint32_t i = 0; i < LoadU32(b) && at + 8 <= DataLength(def); ++i) {
        uint32_t size = LoadU32(b + at);
        if (size < 8 || at + size > DataLength(def)) break;
        out.push_back({LoadU32(b + at + 4), std::vector<uint8_t>(b + at, b + at + size)});
        at += size;
    }
    return out;
}

// Walks the items behind the block's 8-byte head, each a 16-bit code and a 16-bit length that
// counts these four bytes. Only the low byte of the code is compared, so the upper byte may hold
// anything. The end item, or a length under 4 that could not move the walk on, gives null. The
// result points into block.bytes and lives only as long as the block.
const uint8_t* FindItem(const Block& block, uint16_t low) {
    for (size_t at = 8; at + 4 <= block.bytes.size();) {
        const uint8_t* item = block.bytes.data() + at;
        uint16_t code = LoadU16(item), n = LoadU16(item + 2);
        if (code == kItemEnd || n < 4) break;
        if ((code & 0xFF) == low) return item;
        at += n;
    }
    return nullptr;
}

std::string FieldText(const uint8_t* field) {
    return ShortStringToStd(ItemShortString(field, sizeof(FieldItemHead)));
}

// Old definition blocks in host order, as the reader leaves them: items of 32-bit words and an optional tail.
struct OldItem {
    uint16_t code;
    std::vector<int32_t> words;
    std::string tail;
};
// Builds the table that Convert puts in place of the fixture's own; the caller owns the result.
// Block tags stay 0, since deriving the kind is what fills them in.
DataBuffer* OldBlocks(const std::vector<std::vector<OldItem>>& blocks) {
    std::vector<uint8_t> bytes(8, 0);
    uint32_t head[2] = {uint32_t(blocks.size()), 0};
    std::memcpy(bytes.data(), head, 8);
    for (const std::vector<OldItem>& items : blocks) {
        size_t start = bytes.size();
        bytes.resize(start + 8, 0);
        for (const OldItem& item : items) {
            // Head, words and tail, rounded up to a multiple of four: Field(193, "X1") has 4 + 20
            // + 3 = 27 bytes and takes 28. The padding stays 0.
            size_t at = bytes.size(), n = (4 + 4 * item.words.size() + item.tail.size() + 3) & ~size_t(3);
            bytes.resize(at + n, 0);
            uint16_t h[2] = {item.code, uint16_t(n)};
            std::memcpy(bytes.data() + at, h, 4);
            std::memcpy(bytes.data() + at + 4, item.words.data(), 4 * item.words.size());
            std::memcpy(bytes.data() + at + 4 + 4 * item.words.size(), item.tail.data(), item.tail.size());
        }
        uint16_t end[2] = {15, 4};
        bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(end), reinterpret_cast<uint8_t*>(end) + 4);
        // The size is known only now, so it is written back into the head reserved at start. A
        // block with just a Symb item has 8 + 28 + 4 = 40 bytes.
        uint32_t size = uint32_t(bytes.size() - start);
        std::memcpy(bytes.data() + start, &size, 4);
    }
    DataBuffer* table = DataCreate(bytes.size());
    DataAppendBytes(table, bytes.data(), int32_t(bytes.size()));
    return table;
}

// A frame of 20 by 10 points at 0, 0, then the kind. As the fifth word the kind lies at byte 20 of
// the item, and on a little-endian host its low half is the 16-bit kind word found there.
OldItem Symb(uint16_t kind) {
    return {177, {0, 0, 20 * kPt, 10 * kPt, kind, 0}, ""};
}
// The text is a length byte and the characters, starting at byte 24 behind a rectangle and one
// zero word. Without text there is no length byte either, and the item ends at 24 bytes.
OldItem Field(uint16_t code, const std::string& text = "") {
    std::string tail;
    if (!text.empty()) tail = char(text.size()) + text;
    return {code, {2 * kPt, 4 * kPt, 8 * kPt, 4 * kPt, 0}, tail};
}

class OldSymbolConversion : public ::testing::Test {
protected:
    TempFolder folder;
    SymbolRecord record{};
    OldSymbolRecord old{};
    // Both records own buffers. A test that calls Convert twice has to release them in between,
    // because Convert fills them again.
    void TearDown() override {
        SymbolRecordRelease(record);
        OldSymbolRecordRelease(old);
    }
    std::string CopyFixture(const std::string& name) {
        std::string path = folder / name;
        fs::copy_file(kFixture, path);
        return path;
    }
    // The fixture's drawing and types with the given blocks (none: no definition), written and read back.
    std::string Convert(DataBuffer* blocks) {
        // These are EXPECT checks because ASSERT returns without a value and works only in
        // functions that return void.
        EXPECT_EQ(OldSymbolReadURL(kFixture, old), kStatusOK);
        // The reader's own blocks are let go before the pointer is replaced. From here on, old
        // owns the given table and releases it.
        ReleaseRef(old.blocks);
        old.blocks = blocks;
        std::string path = folder / "s.vrs";
        EXPECT_EQ(OldSymbolWriteURL(path, old), kStatusOK);
        EXPECT_EQ(SymbolReadPath(path, record, kSymbolReadWindow), kStatusOK);
        return ReadText(path);
    }
};

} // namespace

TEST_F(OldSymbolConversion, ABinaryFileIsConvertedInPlaceAndReadWithItsDrawingFieldsAndKind) {
    std::string path = CopyFixture("K1.vrs");
    ASSERT_EQ(SymbolLoadURL(path, record), kStatusOK);
    std::string backup = folder / "*K1.vrs";
    ASSERT_TRUE(fs::exists(backup)) << "the old file stays beside the new one";
    EXPECT_EQ(ReadText(backup), ReadText(kFixture));
    EXPECT_EQ(FileReadVersion(path), kFileVersionText);

    EXPECT_EQ(record.kind, 0x1D01u) << "the derived kind: a contactor with its own designation";
    ASSERT_NE(record.stream, nullptr);
    const StreamHeader* h = reinterpret_cast<const StreamHeader*>(DataBytes(record.stream));
    EXPECT_EQ(h->stream, SymbolConvertID(int32_t(0x45544101)));
    EXPECT_EQ(h->kind, 0x1D01u);
    EXPECT_FLOAT_EQ(h->frame.w, 50) << "40 points at 1.25 units per point";
    EXPECT_FLOAT_EQ(h->frame.h, 25);

    ASSERT_NE(record.types, nullptr);
    ASSERT_EQ(RecordArrayCount(record.types), 1);
    ShortString type;
    PStringTableGet(record.types, PStringTableRecordOffset(record.types, 1), 0, type);
    EXPECT_EQ(ShortStringToStd(type), "3RT2015");

    std::vector<Block> blocks = Blocks(record.definition);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].tag, FourCC("symb"));
    const uint8_t* symb = FindItem(blocks[0], kKindSymb);
    ASSERT_NE(symb, nullptr);
    FloatRect frame = ItemRect(symb);
    // 10 points at 1.25 are 12.5 and become 12, while the 30-point field below has 37.5 and
    // becomes 38. Both halves go to the even number, where rounding up would give 13 for the
    // first.
    EXPECT_FLOAT_EQ(frame.x, 12) << "placed at its origin (10, 20) points, whole units";
    EXPECT_FLOAT_EQ(frame.y, 25);
    EXPECT_FLOAT_EQ(frame.w, 50);
    EXPECT_FLOAT_EQ(frame.h, 25);
    EXPECT_EQ(ShortStringToStd(ItemShortString(symb, sizeof(SymbItem), 63)), "3RT2015")
        << "a main reference takes the first article type";

    EXPECT_EQ(blocks[1].tag, FourCC("sKen"));
    const uint8_t* ken = FindItem(blocks[1], 0xC1);
    ASSERT_NE(ken, nullptr);
    EXPECT_EQ(FieldText(ken), "-K");
    EXPECT_FLOAT_EQ(ItemRect(ken).w, 38) << "30 points: 37.5 on a whole unit";

    EXPECT_EQ(blocks[2].tag, FourCC("sAns"));
    const uint8_t* ans = FindItem(blocks[2], 0xC5);
    ASSERT_NE(ans, nullptr);
    EXPECT_EQ(FieldText(ans), "A1");
    EXPECT_EQ(ItemU32(ans, offsetof(FieldItemHead, argument)) & 0xFF, 0u) << "the first answer field";

    // Loading it again reads the converted file; the old file beside it is left alone.
    SymbolRecord again{};
    EXPECT_EQ(SymbolLoadURL(path, again), kStatusOK);
    EXPECT_EQ(again.kind, 0x1D01u);
    SymbolRecordRelease(again);
    EXPECT_EQ(ReadText(backup), ReadText(kFixture));
}

TEST_F(OldSymbolConversion, AnswerFieldsAreNumberedAndAnInterruptionPointsDesignationIsItsDenotation) {
    std::string text = Convert(
        OldBlocks({{Symb(0x0501)}, {Field(197, "1")}, {Field(193, "K")}, {Field(197, "2")}, {Field(197, "3")}}));
    std::vector<Block> blocks = Blocks(record.definition);
    ASSERT_EQ(blocks.size(), 5u);
    // Field writes 0 into the word at byte 20 of each item, so the 1 and 2 can come only from the
    // conversion, which counts on across the designation between the first and second answer
    // field.
    std::vector<uint32_t> numbers;
    for (const Block& b : blocks)
        if (const uint8_t* ans = FindItem(b, 0xC5)) numbers.push_back(ItemU32(ans, 20) & 0xFF);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2})) << text;
    EXPECT_EQ(record.kind, 0x1501u) << "a contact with a designation";
    OldSymbolRecordRelease(old);
    SymbolRecordRelease(record);

    // 0x0180 loses its 0x80 and stays 0x100. Here the designation block turns into a denotation
    // and the kind does not gain 0x1000, whereas 0x0501 above became 0x1501.
    text = Convert(OldBlocks({{Symb(0x0180)}, {Field(193, "X1")}}));
    EXPECT_NE(text.find("Obj sBez"), std::string::npos) << text;
    EXPECT_EQ(text.find("Obj sKen"), std::string::npos) << text;
    blocks = Blocks(record.definition);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].tag, FourCC("sBez"));
    EXPECT_EQ(record.kind & 0xFFF, 0x100u) << "the interruption point keeps its kind";
    EXPECT_EQ(record.kind & 0x1000, 0u);
}

TEST_F(OldSymbolConversion, ASymbolWithoutDefinitionGetsOneSymbolBlockOverItsDrawing) {
    std::string text = Convert(nullptr);
    std::vector<Block> blocks = Blocks(record.definition);
    ASSERT_EQ(blocks.size(), 1u) << text;
    EXPECT_EQ(blocks[0].tag, FourCC("symb"));
    const uint8_t* symb = FindItem(blocks[0], kKindSymb);
    ASSERT_NE(symb, nullptr);
    FloatRect frame = ItemRect(symb);
    EXPECT_FLOAT_EQ(frame.w, 50) << "the drawing's bounds (40 by 20 points)";
    EXPECT_FLOAT_EQ(frame.h, 25);
    EXPECT_NE(text.find("pt 0 0"), std::string::npos) << text;
}

TEST_F(OldSymbolConversion, FilesThatCannotBeConvertedStayAsTheyWere) {
    std::vector<uint8_t> fixture;
    {
        std::ifstream in(kFixture, std::ios::binary);
        fixture.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        OSStatusCode status;
    };
    // The fixture has 552 bytes and its end chunk is the last 8. Cut at 544, the file stops
    // exactly behind the drawing stream, so only the missing end chunk can be the reason for the
    // refusal.
    std::vector<uint8_t> noEnd(fixture.begin(), fixture.end() - 8);
    std::vector<uint8_t> future = fixture;
    std::memcpy(future.data() + 8, "v200", 4);
    const Case cases[] = {
        {"an old file whose chunks end without the end chunk", noEnd, kStatusFileDamaged},
        {"a version this program does not know", future, kStatusBadVersion},
        {"shorter than a header", std::vector<uint8_t>(fixture.begin(), fixture.begin() + 100), kStatusCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder / "x.vrs";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
        SymbolRecord r{};
        EXPECT_EQ(SymbolLoadURL(path, r), c.status);
        SymbolRecordRelease(r);
        EXPECT_FALSE(fs::exists(folder / "*x.vrs")) << "no backup made";
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), c.bytes) << "the file is unchanged";
    }
    EXPECT_EQ(SymbolLoadURL(folder / "missing.vrs", record), kStatusCannotOpen);

    // The backup name is taken by a folder: the file cannot be moved aside and nothing is written.
    std::string path = CopyFixture("K2.vrs");
    std::string taken = folder / "*K2.vrs";
    fs::create_directory(taken);
    std::ofstream(taken + "/keep") << "x";
    EXPECT_EQ(ConvertSymbol(path), kStatusSilent);
    EXPECT_EQ(ReadText(path), ReadText(kFixture));
    EXPECT_EQ(ReadText(taken + "/keep"), "x");
}

namespace {

// Handed to OldConvertSetFault, it makes the conversion fail at the point where the hook is
// called, whatever path it gets.
OSStatusCode FailAfterMove(const std::string&) {
    return kStatusSilent;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so two listings of the same folder can be compared
    // only once they are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(OldSymbolConversion, AFailureAfterTheMoveAsideLeavesTheOldFileUnderItsName) {
    std::string path = CopyFixture("K3.vrs");
    std::vector<std::string> before = FolderNames(folder.Path());
    // The hook stays set until it is cleared. The check below is an EXPECT so that a failure still
    // reaches the reset; otherwise later conversions would fail too.
    OldConvertSetFault(FailAfterMove);
    EXPECT_EQ(ConvertSymbol(path), kStatusSilent);
    OldConvertSetFault(nullptr);
    EXPECT_EQ(ReadText(path), ReadText(kFixture));
    EXPECT_EQ(FolderNames(folder.Path()), before) << "no backup and no temporary file left";
    // Without the fault the same file converts.
    EXPECT_EQ(ConvertSymbol(path), kStatusOK);
    EXPECT_EQ(ReadText(folder / "*K3.vrs"), ReadText(kFixture));
}
