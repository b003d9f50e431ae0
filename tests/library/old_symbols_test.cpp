// Older binary symbols: the 'v001' fixture (a contactor made by hand from the chunk layout: article types, a chunk of
// an unknown tag, three definition blocks and a drawing stream, all big-endian) reads into host order; the kind is
// derived from the blocks; damaged and foreign files are refused with a status.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/status.h"
#include "library/old_symbols.h"
#include "platform/rsrc.h"
#include "support/rsrc_fork.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

const std::string kFixture = std::string(TestFixturesDir()) + "/old_symbol_contactor_v001.vrs";

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Blocks of a host-order table: offsets of each block.
std::vector<size_t> BlockOffsets(const DataBuffer* table) {
    std::vector<size_t> out;
    size_t at = 8;
    for (uint32_t b = 0; b < LoadU32(DataBytes(table)); ++b) {
        out.push_back(at);
        at += LoadU32(DataBytes(table) + at);
    }
    return out;
}

// The first item of that code in the block at `at`; its offset in the table, 0 when none.
size_t ItemIn(const DataBuffer* table, size_t at, uint16_t code) {
    const uint8_t* b = DataBytes(table);
    size_t end = at + LoadU32(b + at);
    for (size_t i = at + 8; i + 4 <= end;) {
        if (LoadU16(b + i) == code) return i;
        if (LoadU16(b + i) == 15 || LoadU16(b + i + 2) < 4) break;
        i += LoadU16(b + i + 2);
    }
    return 0;
}

float Fixed(const uint8_t* p) {
    return float(LoadI32(p)) / 65536.0f;
}

} // namespace

TEST(OldSymbols, TheBinaryFileReadsIntoHostOrderAndItsKindComesFromItsBlocks) {
    OldSymbolRecord r{};
    ASSERT_EQ(OldSymbolReadURL(kFixture, r), kStatusOK) << "the chunk of an unknown tag is passed over";
    ASSERT_NE(r.types, nullptr);
    EXPECT_EQ(LoadU32(DataBytes(r.types)), 1u) << "{count, word} in host order";
    // Behind the 8-byte head comes the length byte, 7, and then the text: 8 + 1 + 7 makes the 16
    // bytes of the table.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(DataBytes(r.types)) + 9, DataBytes(r.types)[8]), "3RT2015");

    ASSERT_NE(r.blocks, nullptr);
    std::vector<size_t> blocks = BlockOffsets(r.blocks);
    ASSERT_EQ(blocks.size(), 3u);
    const uint8_t* b = DataBytes(r.blocks);
    size_t symb = ItemIn(r.blocks, blocks[0], kOldItemSymb);
    ASSERT_NE(symb, 0u);
    // The item holds x, y, width and height in the words at bytes 4, 8, 12 and 16, and the 16-bit
    // kind at byte 20. The kind is still 0x0D01 here, because reading alone does not derive it.
    EXPECT_FLOAT_EQ(Fixed(b + symb + 4), 10);
    EXPECT_FLOAT_EQ(Fixed(b + symb + 12), 40);
    EXPECT_EQ(LoadU16(b + symb + 20), 0x0D01);
    size_t origin = ItemIn(r.blocks, blocks[0], 98);
    ASSERT_NE(origin, 0u);
    EXPECT_FLOAT_EQ(Fixed(b + origin + 8), 20);
    EXPECT_FLOAT_EQ(Fixed(b + ItemIn(r.blocks, blocks[0], 19) + 4), 90) << "the rotation attribute";
    size_t style = ItemIn(r.blocks, blocks[1], 64);
    ASSERT_NE(style, 0u);
    EXPECT_EQ(LoadU16(b + style + 4), 21) << "font";
    EXPECT_FLOAT_EQ(Fixed(b + style + 8), 12) << "size";
    EXPECT_EQ(LoadU16(b + style + 14), 256) << "line spacing";
    EXPECT_EQ(LoadU32(b + style + 16), 0x00FF0000u) << "colour";
    size_t label = ItemIn(r.blocks, blocks[2], 197);
    ASSERT_NE(label, 0u);
    EXPECT_FLOAT_EQ(Fixed(b + label + 12), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + label + 25), b[label + 24]), "A1") << "texts stay bytes";

    ASSERT_NE(r.stream, nullptr);
    const uint8_t* s = DataBytes(r.stream);
    // Offsets into this buffer count from the 8-byte chunk head: the stream's own header runs from
    // byte 8 to 31 and its first item starts at 32.
    EXPECT_EQ(LoadU32(s), DataLength(r.stream)) << "the chunk head is kept, in host order";
    EXPECT_EQ(LoadU32(s + 12), 0x45544101u) << "the symbol identifier";
    EXPECT_EQ(LoadU16(s + 8 + 20), 20) << "bounds: bottom";
    EXPECT_FLOAT_EQ(Fixed(s + 32 + 4), 1) << "line size attribute";
    EXPECT_EQ(LoadU16(s + 40), 146) << "a line of the stream";
    EXPECT_FLOAT_EQ(Fixed(s + 40 + 12), 40) << "the line's end";

    // A contactor with a designation: the main kind gains the own-designation bit; the tags go into the heads.
    EXPECT_EQ(OldSymbolKind(r), 0x1D01u);
    EXPECT_EQ(r.kind, 0x1D01u);
    EXPECT_EQ(LoadU32(b + blocks[0] + 4), FourCC("symb"));
    EXPECT_EQ(LoadU32(b + blocks[1] + 4), FourCC("sKen"));
    EXPECT_EQ(LoadU32(b + blocks[2] + 4), FourCC("sAns"));
    EXPECT_EQ(LoadU16(s + 8 + 10), 0x1D01) << "the stream's kind";
    OldSymbolRecordRelease(r);
}

TEST(OldSymbols, AnInterruptionPointsDesignationIsItsDenotation) {
    struct Case {
        uint16_t kindWord;
        uint32_t kind;
        uint32_t secondTag;
        const char* what;
    };
    // 0x0101 and 0x0501 gain 0x1000 for their designation, while 0x0180 loses 0x80 and gains
    // nothing. 0xF501 has the 0x1000 bit already, so only the sign extension shows.
    const Case cases[] = {
        {0x0180, 0x100, FourCC("sBez"), "kind 0x100 after the mask: the designation block becomes a denotation"},
        {0x0101, 0x1101, FourCC("sKen"), "another interruption kind keeps its designation"},
        {0x0501, 0x1501, FourCC("sKen"), "a contact"},
        {0xF501, 0xFFFFF501, FourCC("sKen"), "the kind word is sign-extended"},
    };
    std::vector<uint8_t> bytes = ReadAll(kFixture);
    ASSERT_GT(bytes.size(), 0x166u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> changed = bytes;
        // The objSymb kind word of the first block, big-endian.
        changed[0x164] = uint8_t(c.kindWord >> 8);
        changed[0x165] = uint8_t(c.kindWord);
        OldSymbolRecord r{};
        // 256 is 0x100, where the file header ends and the first chunk starts. The bytes are read
        // from memory, so no file is written.
        ASSERT_EQ(OldSymbolReadChunks(r, changed.data(), changed.size(), 256), kStatusOK);
        EXPECT_EQ(OldSymbolKind(r), c.kind);
        std::vector<size_t> blocks = BlockOffsets(r.blocks);
        EXPECT_EQ(LoadU32(DataBytes(r.blocks) + blocks[1] + 4), c.secondTag);
        OldSymbolRecordRelease(r);
    }
}

TEST(OldSymbols, DamagedAndForeignFilesAreRefused) {
    std::vector<uint8_t> bytes = ReadAll(kFixture);
    TempFolder folder;
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        OSStatusCode status;
    };
    // Without its last 8 bytes, the end chunk, the file still ends on a chunk boundary.
    std::vector<uint8_t> noEnd(bytes.begin(), bytes.end() - 8);
    std::vector<uint8_t> longChunk = bytes;
    // The chunk starts at 0x124 with a big-endian length of 0xBC. This byte makes it 0x1BC, so the
    // chunk would reach to 0x2E0 in a file that ends at 0x228.
    longChunk[0x126] = 0x01; // the object chunk claims more than the file holds
    std::vector<uint8_t> newer = bytes;
    std::memcpy(newer.data() + 8, "v100", 4);
    std::vector<uint8_t> brokenBlock = bytes;
    // The block starts at 0x134 and its chunk ends at 0x1E0, which leaves 172 bytes, but the size
    // now says 240.
    brokenBlock[0x137] = 0xF0; // the first block runs past its chunk
    const Case cases[] = {
        {"chunks end cleanly without the end chunk", noEnd, kStatusFileDamaged},
        {"a chunk longer than the file", longChunk, kStatusFileDamaged},
        {"a definition block longer than its chunk", brokenBlock, kStatusFileDamaged},
        {"a text symbol file", newer, kStatusCannotOpen},
        {"shorter than a header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), kStatusCannotOpen},
    };
    for (const Case& c : cases) {
        std::string path = folder / "s.vrs";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.data.data()), c.data.size());
        OldSymbolRecord r{};
        EXPECT_EQ(OldSymbolReadURL(path, r), c.status) << c.what;
        // Released after a refusal too, since chunks before the damaged one may already be in the
        // record.
        OldSymbolRecordRelease(r);
    }
    OldSymbolRecord none{};
    EXPECT_EQ(OldSymbolReadURL(folder / "missing.vrs", none), kStatusCannotOpen);
}

// The same symbol kept as resources of an old library, in sector slot 1 (ids from 0x2000): 'Sym2' holds the stream
// without its chunk head and names the symbol, 'Ext2' and 'Typ2' hold the tables behind eight unused bytes.
TEST(OldSymbols, ALibrarysResourcesGiveTheSameSymbol) {
    std::vector<uint8_t> bytes = ReadAll(kFixture);
    ASSERT_EQ(bytes.size(), 552u);
    auto slice = [&](size_t from, size_t to) { return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + to); };
    std::vector<uint8_t> ext(8, 0), typ(8, 0);
    // The chunks' contents without their 8-byte heads: the definition table is 180 bytes from
    // 0x12C, the types are 16 bytes from 0x108.
    std::vector<uint8_t> objects = slice(0x12C, 0x1E0), types = slice(0x108, 0x118);
    ext.insert(ext.end(), objects.begin(), objects.end());
    typ.insert(typ.end(), types.begin(), types.end());
    // Each sector slot has 0x2000 identifiers, so 0x2005 is number 5 of slot 1, whose resource
    // types end in 2. The 0x0005 used further down is number 5 of slot 0, which has no resources
    // here.
    const int16_t id = 0x2005;
    RsrcFile* f = RsrcOpenBytes(Fork({{Tag("Sym2"), id, "Sch\x81tz", slice(0x1E8, 0x220)},
                                      {Tag("Ext2"), id, "", ext},
                                      {Tag("Typ2"), id, "", typ},
                                      {Tag("Sym2"), 0x2006, "No drawing", {}}}));
    ASSERT_NE(f, nullptr);
    OldSymbolRecord r{};
    ASSERT_EQ(ResSymbolRead(f, id, r), kStatusOK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.name.text), r.name.length), "Sch\x81tz")
        << "the name stays Mac OS Roman until it is written";
    ASSERT_NE(r.stream, nullptr);
    // The same offset as in the stream read from the file: the resource has no chunk head, so the
    // reader puts 8 bytes in front.
    EXPECT_EQ(LoadU32(DataBytes(r.stream) + 12), 0x45544101u);
    ASSERT_NE(r.blocks, nullptr);
    // The count is the first word of the table, so the eight unused bytes were dropped.
    EXPECT_EQ(LoadU32(DataBytes(r.blocks)), 3u);
    ASSERT_NE(r.types, nullptr);
    EXPECT_EQ(LoadU32(DataBytes(r.types)), 1u);
    EXPECT_EQ(OldSymbolKind(r), 0x1D01u);
    OldSymbolRecordRelease(r);

    OldSymbolRecord empty{};
    EXPECT_EQ(ResSymbolRead(f, 0x2006, empty), kStatusCannotCreate) << "a symbol without drawing";
    EXPECT_EQ(ResSymbolRead(f, 0x0005, empty), kStatusCannotCreate) << "no such symbol in sector slot 0";
    EXPECT_EQ(ResSymbolObjects(f, 0x0005), nullptr);
    OldSymbolRecordRelease(empty);
    RsrcClose(f);
}
