// Symbol files: a symbol written and read back keeps its drawing, binding blocks and article types; the reader's
// handling of block names, texts, rail components and damaged or foreign files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "library/symbol_file.h"
#include "render/drawing_stream.h"
#include "render/stream_objects.h"
#include "support/project_fixture.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"

namespace {

// Binary mode keeps the fixed-size header and the line ends byte for byte, so callers can cut at
// kFileHeaderSize. A path that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts a valid symbol header before the body, so a test spells out only the text after it. Passing
// another version gives a file whose body is fine and whose header alone is out of date.
void WriteText(const std::string& path, const std::string& body, uint32_t version = kFileVersionText) {
    std::vector<uint8_t> bytes(kFileHeaderSize);
    FileBuildHeader(bytes.data(), kFileTypeSymbol, version);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out << body;
}

// A copy of one block of a definition. The bytes still include the 8-byte head of size and tag,
// which is why item offsets in them start at 8.
struct Block {
    uint32_t tag;
    std::vector<uint8_t> bytes; // the whole block
};

// Splits a definition into copies of its blocks. The count stands in the first 4 bytes and the
// blocks start at 8. Each size includes its own head: a block of 24 bytes at 8 puts the next one
// at 32. A null or too short definition gives an empty list.
std::vector<Block> Blocks(const DataBuffer* def) {
    std::vector<Block> out;
    if (!def || DataLength(def) < 8) return out;
    const uint8_t* b = DataBytes(def);
    size_t at = 8;
    // Both the stored count and the data length bound the walk, so a count that is too high ends
    // at the last whole head.
    for (uint32_t i = 0; i < LoadU32(b) && at + 8 <= DataLength(def); ++i) {
        uint32_t size = LoadU32(b + at);
        // A size below 8 would not cover the block's own head, and a size of 0 would read the same
        // block again. The blocks gathered so far are still returned.
        if (size < 8 || at + size > DataLength(def)) break;
        out.push_back({LoadU32(b + at + 4), std::vector<uint8_t>(b + at, b + at + size)});
        at += size;
    }
    return out;
}

// The first item of a block with that code (low byte), or none.
const uint8_t* FindItem(const Block& block, uint16_t low) {
    // Items follow the 8-byte block head, each opening with a 2-byte code and a 2-byte length that
    // counts these 4 bytes. The pointer returned leads into the block's bytes and is good only as
    // long as that Block lives.
    for (size_t at = 8; at + 4 <= block.bytes.size();) {
        const uint8_t* item = block.bytes.data() + at;
        uint16_t code = LoadU16(item), n = LoadU16(item + 2);
        // A length of 0 would keep the loop on the same item for ever. The end code is compared
        // whole, before the low byte is looked at.
        if (code == kItemEnd || n < 4) break;
        // The high byte is left out of the comparison, so 0x02C1 would be found under 0xC1.
        if ((code & 0xFF) == low) return item;
        at += n;
    }
    return nullptr;
}

// The record to write and the record read back belong to the fixture, so they are released even
// when an ASSERT leaves a test early. Records that a test declares itself must be released by that
// test.
class SymbolFile : public ::testing::Test {
protected:
    TempFolder folder;
    SymbolRecord record{};
    SymbolRecord back{};
    void TearDown() override {
        SymbolRecordRelease(record);
        SymbolRecordRelease(back);
    }
    // Writes the record, reads it back into `back` with the option; the status of reading.
    OSStatusCode SaveAndRead(int32_t options, std::string* text = nullptr) {
        // The name is the same on every call, so a second save in one test replaces the first
        // file. A test that compares the two takes the text through the pointer each time.
        std::string path = folder / "symbol.vrs";
        EXPECT_EQ(SymbolSaveRecord(path, record), kStatusOK);
        if (text) *text = ReadText(path);
        // What an earlier read left is released and zeroed first, so a field the reader does not
        // fill cannot pass with an old value.
        SymbolRecordRelease(back);
        back = SymbolRecord{};
        return SymbolReadPath(path, back, options);
    }
};

TEST_F(SymbolFile, AMainSymbolComesBackWithItsBlocksAndTypes) {
    BuildTestSymbol(record, 0x45544101, 0xD01, "Contactor", "K-1");
    std::string first;
    ASSERT_EQ(SaveAndRead(kSymbolReadLibrary, &first), kStatusOK);
    EXPECT_EQ(back.kind, 0xD01u);
    EXPECT_EQ(SymbolRecordName(back), "Contactor");
    EXPECT_EQ(back.id, 0x45544101u);
    ASSERT_NE(back.types, nullptr);
    ASSERT_EQ(RecordArrayCount(back.types), 2);
    // Blocks are compared byte for byte and in order. The counts must agree before the loop,
    // because it indexes the blocks read by the index of those written.
    std::vector<Block> want = Blocks(record.definition), got = Blocks(back.definition);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].tag, want[i].tag) << i;
        EXPECT_EQ(got[i].bytes, want[i].bytes) << "block " << i;
    }
    // The objSymb item of a main kind carries the article key.
    const uint8_t* symb = FindItem(got[0], kKindSymb);
    ASSERT_NE(symb, nullptr);
    // The size tells the two item forms apart: a main kind gives the longer SymbMainItem, whose
    // key starts right after the SymbItem part.
    EXPECT_EQ(ItemSize(symb), sizeof(SymbMainItem));
    EXPECT_EQ(Str(ItemShortString(symb, sizeof(SymbItem))), "K-1");
    // Written again, the file is the same text: nothing is lost or changed on the way.
    SymbolRecordRelease(record);
    record = back;
    back = SymbolRecord{};
    std::string second;
    ASSERT_EQ(SaveAndRead(kSymbolReadLibrary, &second), kStatusOK);
    // The preview is made afresh on every write; everything after it must be the same.
    EXPECT_NE(first.find("PREVIEW pdf"), std::string::npos);
    // This must hold before the next line, since substr throws when find gives npos.
    ASSERT_NE(first.find("GRAPHIC"), std::string::npos);
    EXPECT_EQ(first.substr(first.find("GRAPHIC")), second.substr(second.find("GRAPHIC")));
}

// The x and y of the first item with that code in the first block with that tag, or none.
float* PointItem(DataBuffer* def, uint32_t tag, uint16_t code) {
    // Walks the definition itself and not the copies made by Blocks, so a caller can change the
    // stored point through the pointer.
    if (!def || DataLength(def) < 8) return nullptr;
    uint8_t* b = DataBytes(def);
    size_t at = 8;
    for (uint32_t i = 0; i < LoadU32(b) && at + 8 <= DataLength(def); ++i) {
        uint32_t size = LoadU32(b + at);
        if (size < 8 || at + size > DataLength(def)) break;
        // A block with the right tag but without the item does not end the search; the next block
        // of that tag is tried.
        if (LoadU32(b + at + 4) == tag)
            for (size_t k = at + 8; k + 12 <= at + size;) {
                uint16_t c = LoadU16(b + k), n = LoadU16(b + k + 2);
                if (c == kItemEnd || n < 4) break;
                // The whole code must match here, unlike in FindItem. The pointer skips the 4-byte
                // item head, and the loop's k + 12 leaves room for that head and two 4-byte
                // floats.
                if (c == code) return reinterpret_cast<float*>(b + k + 4);
                k += n;
            }
        at += size;
    }
    return nullptr;
}

TEST_F(SymbolFile, ReferencePointsComeBackWhereTheyWere) {
    // Points off the origin with x and y apart, so that neither a lost nor a swapped coordinate goes unseen.
    BuildTestSymbol(record, 0x45544103, 0xD01, "Contactor", "K-1");
    // The coordinates have exact binary values (12.5, -7.25, 31, 4.5), so the test can compare
    // them with plain equality after the way through the text.
    struct Case {
        const char* what;
        uint32_t tag;
        uint16_t code;
        float x, y;
    } cases[] = {{"the symbol's reference point", FourCC("symb"), kItemSymRefPt, 12.5f, -7.25f},
                 {"a bare connection point", FourCC("sPnt"), uint16_t(kItemAnsPnt), 31.0f, 4.5f}};
    for (const Case& c : cases) {
        float* p = PointItem(record.definition, c.tag, c.code);
        ASSERT_NE(p, nullptr) << c.what;
        // The floats lie inside a byte buffer, so they are written and read through the byte
        // helpers. p + 1 is the y, 4 bytes after the x.
        StoreF32(reinterpret_cast<uint8_t*>(p), c.x);
        StoreF32(reinterpret_cast<uint8_t*>(p + 1), c.y);
    }
    ASSERT_EQ(SaveAndRead(kSymbolReadLibrary), kStatusOK);
    for (const Case& c : cases) {
        float* p = PointItem(back.definition, c.tag, c.code);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(LoadF32(reinterpret_cast<uint8_t*>(p)), c.x) << c.what;
        EXPECT_EQ(LoadF32(reinterpret_cast<uint8_t*>(p + 1)), c.y) << c.what;
    }
}

TEST_F(SymbolFile, AKindWithoutMainBitWritesNoArticleKey) {
    // 0x501 is the 0xD01 of the tests above without the 0x800 bit. A key is handed over all the
    // same, to show that the kind decides whether it is written.
    BuildTestSymbol(record, 0x45544102, 0x501, "Contact", "ignored");
    std::string text;
    ASSERT_EQ(SaveAndRead(kSymbolReadLibrary, &text), kStatusOK);
    size_t symb = text.find("Obj Symb\n");
    ASSERT_NE(symb, std::string::npos);
    // Only the text from the block's first line to its first End is searched, since typ lines also
    // stand in the list of article types.
    EXPECT_EQ(text.substr(symb, text.find("End\n", symb) - symb).find("typ "), std::string::npos);
    std::vector<Block> blocks = Blocks(back.definition);
    ASSERT_FALSE(blocks.empty());
    const uint8_t* item = FindItem(blocks[0], kKindSymb);
    ASSERT_NE(item, nullptr);
    // Read back, the item has the short form, which has no place for a key.
    EXPECT_EQ(ItemSize(item), sizeof(SymbItem));
}

TEST_F(SymbolFile, AnEmptyRecordGivesHeaderAndEndOnly) {
    std::string text;
    ASSERT_EQ(SaveAndRead(kSymbolReadLibrary, &text), kStatusOK);
    // Empty parts are left out altogether: there is no section with a count of 0, only the closing
    // line after the header.
    EXPECT_EQ(text.substr(kFileHeaderSize), "EOF\n");
    // Parts that the file lacks come back as null pointers and not as empty containers.
    EXPECT_EQ(back.stream, nullptr);
    EXPECT_EQ(back.definition, nullptr);
    EXPECT_EQ(back.types, nullptr);
}

// One Work block with a rail and a conductor component inside. A lowercase end closes a label or a
// component, End the block and END the section. The string is built before main runs, so
// SymKindGetName has to work without any project set up.
const std::string kRailSymbol = "OBJECTS 1\n"
                                "Obj Work\n"
                                "pt 0 0\n"
                                "rect 0 -40 200 40\n"
                                "kind " +
                                Str(SymKindGetName(0x801)) +
                                "\n"
                                "label ken\n"
                                "end\n"
                                "fcolor 0xFF0000\n"
                                "comp rail\n"
                                "rect 0 -10 200 10\n"
                                "color 0x00FF00\n"
                                "width 35\n"
                                "end\n"
                                "comp cond\n"
                                "rect 0 -40 200 20\n"
                                "width 60\n"
                                "end\n"
                                "End\n"
                                "END\n"
                                "EOF\n";

TEST_F(SymbolFile, RailComponentsJoinTheWorkBlockOrBecomeTheirOwn) {
    std::string path = folder / "rail.vrs";
    WriteText(path, kRailSymbol);
    // The same text is read twice. For the library the rail and the conductor become items of the
    // work block, which gives 1 block. For the window each gets its own after it, which gives 3.
    struct Case {
        int32_t options;
        size_t blocks;
    } cases[] = {{kSymbolReadLibrary, 1}, {kSymbolReadWindow, 3}};
    for (const Case& c : cases) {
        SymbolRecord r{};
        ASSERT_EQ(SymbolReadPath(path, r, c.options), kStatusOK);
        std::vector<Block> blocks = Blocks(r.definition);
        ASSERT_EQ(blocks.size(), c.blocks) << c.options;
        EXPECT_EQ(blocks[0].tag, FourCC("work"));
        // The component blocks follow the work block in file order, so the rail is at 1 and the
        // conductor at 2.
        const Block& railBlock = c.options == kSymbolReadWindow ? blocks[1] : blocks[0];
        const uint8_t* rail = FindItem(railBlock, kKindRail);
        ASSERT_NE(rail, nullptr) << c.options;
        RailItem item{};
        ASSERT_TRUE(ItemLoad(rail, item));
        // The fill colour read before the component decides, not its own colour line.
        EXPECT_EQ(item.color, 0xFF0000u);
        // The width line, 35, ends up in the low byte of the type.
        EXPECT_EQ(item.type & 0xFF, 35u);
        EXPECT_NE(FindItem(c.options == kSymbolReadWindow ? blocks[2] : blocks[0], kKindCond), nullptr);
        if (c.options == kSymbolReadWindow) {
            EXPECT_EQ(blocks[1].tag, FourCC("sCom"));
        }
        SymbolRecordRelease(r);
    }
}

TEST_F(SymbolFile, BlockNamesAndTextsAreReadByTheirRules) {
    std::string path = folder / "names.vrs";
    // The first text counts 5 characters over two lines: K1, the line break and X2. The unknown
    // Line block holds a text of 3 characters that is itself "End", so it must be skipped by its
    // length; stopping at the first End would leave the reader in the middle of the block. The
    // last text is empty.
    WriteText(path, "TYPES 3\ntyp A-1\ntyp\ntyp B-2\nEND\n"
                    "OBJECTS 4\n"
                    "Obj Symb\nkind " +
                        Str(SymKindGetName(0x501)) +
                        "\nrect 0 -10 10 10\nEnd\n"
                        "Obj sKen_2\nrect 0 -5 10 5\ntext 5\nK1\nX2\nEnd\n"
                        "Obj Line\ntext 3\nEnd\nEnd\n"
                        "Obj sBem\nrect 0 -5 10 5\ntext 0\n\nEnd\n"
                        "END\nEOF\n");
    SymbolRecord r{};
    ASSERT_EQ(SymbolReadPath(path, r, kSymbolReadLibrary), kStatusOK);
    std::vector<Block> blocks = Blocks(r.definition);
    // Four blocks are announced and three arrive, since the name Line has no tag.
    ASSERT_EQ(blocks.size(), 3u);
    // The ending _2 of the name is not part of the tag.
    EXPECT_EQ(blocks[1].tag, FourCC("sKen"));
    const uint8_t* ken = FindItem(blocks[1], 0xC1);
    ASSERT_NE(ken, nullptr);
    EXPECT_EQ(Str(ItemShortString(ken, sizeof(FieldItemHead))), "K1\nX2");
    EXPECT_EQ(ItemU32(ken, offsetof(FieldItemHead, argument)), 0x501u); // the designation takes the owner's kind
    const uint8_t* bem = FindItem(blocks[2], 0xCD);
    ASSERT_NE(bem, nullptr);
    EXPECT_EQ(Str(ItemShortString(bem, sizeof(FieldItemHead))), "");
    ASSERT_NE(r.types, nullptr);
    EXPECT_EQ(RecordArrayCount(r.types), 2); // the empty type is dropped
    SymbolRecordRelease(r);

    // Reading the types alone gives the same two entries from the same file and leaves the
    // definition null, although the file has blocks.
    SymbolRecord typesOnly{};
    ASSERT_EQ(SymbolReadTypes(path, typesOnly), kStatusOK);
    ASSERT_NE(typesOnly.types, nullptr);
    EXPECT_EQ(RecordArrayCount(typesOnly.types), 2);
    EXPECT_EQ(typesOnly.definition, nullptr);
    SymbolRecordRelease(typesOnly);
}

TEST_F(SymbolFile, DamagedAndForeignFilesAreRefused) {
    std::string cut = folder / "cut.vrs";
    // The data stops inside a block, before its End.
    WriteText(cut, "OBJECTS 1\nObj Symb\nkind " + Str(SymKindGetName(0x501)) + "\n");
    std::string noEof = folder / "noeof.vrs";
    // The list of types is complete here; the missing EOF line alone makes the file count as
    // damaged.
    WriteText(noEof, "TYPES 1\ntyp A\nEND\n");
    std::string longText = folder / "longtext.vrs";
    WriteText(longText, "OBJECTS 1\nObj sBem\ntext 999\nabc\nEnd\nEND\nEOF\n");
    std::string old = folder / "old.vrs";
    // The body is valid, so the version in the header alone causes the refusal, and its status
    // differs from that of damaged data.
    WriteText(old, "EOF\n", kFileVersionOld1);
    struct Case {
        std::string path;
        OSStatusCode status;
    } cases[] = {
        {cut, kStatusFileDamaged},      {noEof, kStatusFileDamaged},
        {longText, kStatusFileDamaged}, // a text block that runs past the data
        {old, kStatusCannotOpen},       {folder / "missing.vrs", kStatusCannotOpen},
    };
    for (const Case& c : cases) {
        SymbolRecord r{};
        EXPECT_EQ(SymbolReadPath(c.path, r, kSymbolReadLibrary), c.status) << c.path;
        SymbolRecordRelease(r);
    }
    SymbolRecord r{};
    // The reader of types gives the silent status for the same two files for which the full reader
    // reports that they cannot be opened.
    EXPECT_EQ(SymbolReadTypes(old, r), kStatusSilent);
    EXPECT_EQ(SymbolReadTypes(folder / "missing.vrs", r), kStatusSilent);
    SymbolRecordRelease(r);
    // Saving does not make the missing folder. The empty record of the fixture is enough, since it
    // can be saved elsewhere without error.
    EXPECT_EQ(SymbolSaveRecord(folder / "no folder/x.vrs", record), kStatusCannotCreate);
}

TEST_F(SymbolFile, BlockNamesMapBothWays) {
    // The mapping is not a strict inverse. An unknown name gives 0 even when it has four letters,
    // while a tag without a name of its own falls back to sBem, so zzzz would come back as the tag
    // sBem.
    EXPECT_EQ(SymbolBlockTag("sKen_2"), FourCC("sKen"));
    EXPECT_EQ(SymbolBlockTag("Line"), 0u);
    EXPECT_STREQ(SymbolBlockName(FourCC("qBez")), "qBez");
    EXPECT_STREQ(SymbolBlockName(FourCC("zzzz")), "sBem");
    EXPECT_STREQ(SymbolBlockName(FourCC("sStr")), "sBem");
}

} // namespace
