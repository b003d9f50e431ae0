// Symbol definition from the symbol editor's canvas: block layout per kind, field order and pin numbers, rails
// moved to the frame's origin, the saved record read back from its file, and the PDF of the drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_fields.h"
#include "library/library_symbols.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Draws small symbols on a canvas, turns them into a definition or a full record and checks the
// bytes, a saved file or a second canvas loaded from the record. A definition starts with a block
// count; from byte 8 on its blocks follow, with a size that includes the 8-byte head, then a tag.
// Blocks walks these sizes, and FieldWord walks the items inside one block. Canvas resets the
// global pen, so pen values are set after it and before the fields are made. The tests release the
// canvases, definitions and records they get.
struct Block {
    uint32_t tag;
    uint32_t size;
    size_t at;
};

std::vector<Block> Blocks(const DataBuffer* def) {
    std::vector<Block> out;
    const uint8_t* b = DataBytes(def);
    // The first block begins behind an 8-byte head. With a size of 76 the next one begins at 84.
    // The walk ends at the stored count or when no full block head fits any more.
    size_t at = 8;
    for (uint32_t i = 0; i < LoadU32(b) && at + 8 <= DataLength(def); ++i) {
        uint32_t size = LoadU32(b + at);
        out.push_back({LoadU32(b + at + 4), size, at});
        at += size;
    }
    return out;
}

// The field word of the block's label field, or ~0.
uint32_t FieldWord(const DataBuffer* def, const Block& block) {
    const uint8_t* b = DataBytes(def) + block.at;
    // Items start behind the block's 8-byte head and carry a code word and a size word. A size
    // below 4 couldn't cover these two words, and a size of 0 would keep the loop in place, so the
    // walk ends there.
    for (size_t at = 8; at + 4 <= block.size;) {
        uint16_t code = LoadU16(b + at), n = LoadU16(b + at + 2);
        if (code == kItemEnd || n < 4) break;
        // The low byte of the code tells the kind, 0xC1 to 0xCF for label fields. The word at byte
        // 20 follows the two head words and the 16 bytes of the frame.
        if ((code & 0xFF) >= 0xC1 && (code & 0xFF) <= 0xCF) return LoadU32(b + at + 20);
        at += n;
    }
    return ~0u;
}

// A symbol canvas of the kind, named, with a rectangle and a line.
GraphicRecord* Canvas(uint32_t kind, uint32_t id, const char* name) {
    GraphicRecord* g = GraphicCreateCanvas(id);
    g->symKind = kind;
    g->symId = id;
    // The name is stored with its length in the first byte and no terminator, so it has to be
    // shorter than 256 characters.
    g->symName[0] = char(std::strlen(name));
    std::memcpy(g->symName + 1, name, std::strlen(name));
    // The pen is global and may hold values from an earlier test.
    PenReset();
    return g;
}

// The words not set here are zero, so argument and reference are 0 unless a test fills them in.
// The frame is 20 by 8.
FieldItemHead Field(uint16_t code, float x, float y) {
    FieldItemHead h{};
    h.code = code;
    h.frame = {x, y, 20, 8};
    return h;
}

// The rectangle comes first and the line second, and together they span 40 by 20.
void AddGraphics(GraphicRecord* g) {
    ObjNewRect(g, 0, 0, 40, 20, 0);
    ObjNewLine(g, 0, 10, 40, 10, 0);
}

TEST(SymbolDefinition, AContactWritesItsFieldsBehindTheSymbolBlockInOrder) {
    // The kind decides which blocks are written. For this one a symbol block is followed by a
    // block for the designation, the connection labels and the connection point.
    GraphicRecord* g = Canvas(0x501, 0x45544101, "Contact");
    // The designation is drawn first, before the graphics; the index is put in order.
    ObjNewField(g, Field(0xC1, 44, 0), S("-K"), FourCC("sKen"), 0);
    AddGraphics(g);
    ObjNewAns(g, Field(0xC5, 0, -8), {0, 10}, S("13"), 0);
    ObjNewAnsPoint(g, {20, 0}, 0);
    ObjNewAns(g, Field(0xC5, 40, -8), {40, 10}, S("14"), 0);
    ObjNewAns(g, Field(0xC5, 40, 20), {40, 20}, S("x"), 0);
    DataBuffer* def = SymbolDefinition(g, 0, 0, 40, 20);
    std::vector<Block> blocks = Blocks(def);
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[0].tag, FourCC("symb"));
    EXPECT_EQ(blocks[0].size, 76u);
    EXPECT_EQ(blocks[1].tag, FourCC("sKen"));
    std::vector<uint32_t> tags, pins;
    // Blocks 0 and 1 are checked above, so the walk starts at 2. The point block is listed among
    // the tags but adds no pin.
    for (size_t k = 2; k < blocks.size(); ++k) {
        tags.push_back(blocks[k].tag);
        if (blocks[k].tag == FourCC("sAns")) pins.push_back(FieldWord(def, blocks[k]));
    }
    EXPECT_EQ(tags, (std::vector<uint32_t>{FourCC("sAns"), FourCC("sPnt"), FourCC("sAns"), FourCC("sAns")}));
    // The pins count the labels alone: the point between the first and the second label takes no
    // number, so the labels get 0, 1 and 2.
    EXPECT_EQ(pins, (std::vector<uint32_t>{0, 1, 2}));
    // Graphics first in the canvas index now.
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, 1)->status), kKindRect);
    // The rectangle and the line moved to 1 and 2, so the designation drawn first now stands at 3.
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, 3)->status), 0xC1);
    // The definition belongs to the test and is released apart from the canvas.
    ReleaseRef(def);
    GraphicDispose(g);
}

TEST(SymbolDefinition, AMainKindCarriesItsArticleKeyAndTypes) {
    GraphicRecord* g = Canvas(0xD01, 0x45544102, "Contactor");
    AddGraphics(g);
    // The articles are strings appended to a record array. Their order matters: the key read back
    // below is the first of them.
    g->articles = RecordArrayCreate(1, 0);
    PStringTableAppendString(g->articles, S("K-1"));
    PStringTableAppendString(g->articles, S("K-2"));
    SymbolRecord r{};
    ASSERT_EQ(SymbolRecordFromCanvas(g, r, false), 1);
    std::vector<Block> blocks = Blocks(r.definition);
    ASSERT_EQ(blocks.size(), 1u);
    // The symbol block is 64 bytes longer than the 76 bytes of the contact. There are no fields on
    // this canvas, so it is the only block.
    EXPECT_EQ(blocks[0].size, 140u);
    EXPECT_EQ(Str(r.name), "Contactor");
    ASSERT_NE(r.types, nullptr);
    EXPECT_EQ(RecordArrayCount(r.types), 2);
    StreamHeader h;
    std::memcpy(&h, DataBytes(r.stream), sizeof h);
    // The drawing stream carries the canvas's symbol id in its header.
    EXPECT_EQ(h.stream, 0x45544102u);
    // The frame holds the drawing, its strokes included.
    EXPECT_LE(h.frame.x, 0);
    // The strokes reach beyond the 40 units of the rectangle, so the frame may be wider, but by
    // less than 2 units in total.
    EXPECT_GE(h.frame.x + h.frame.w, 40);
    EXPECT_LT(h.frame.w, 42);

    // Saved, read back: the kind, the key, the types and the drawing come back.
    TempFolder folder;
    ASSERT_EQ(SymbolSaveRecord(folder / "c.vrs", r), kStatusOK);
    // The record read from the file is a second one with its own contents, so both are released at
    // the end.
    SymbolRecord back{};
    ASSERT_EQ(SymbolReadPath(folder / "c.vrs", back, kSymbolReadWindow), kStatusOK);
    EXPECT_EQ(back.kind, 0xD01u);
    EXPECT_EQ(Str(SymbolArticleKey(back.types)), "K-1");
    EXPECT_EQ(Blocks(back.definition)[0].size, 140u);
    EXPECT_EQ(SymbolRecordName(back), "Contactor");
    SymbolRecordRelease(r);
    SymbolRecordRelease(back);
    GraphicDispose(g);
}

TEST(SymbolDefinition, RailsFollowTheWorkItemMovedToTheFrameOrigin) {
    GraphicRecord* g = Canvas(0x4801, 0x45544103, "Box");
    ObjNewRect(g, 10, 20, 200, 100, 0);
    RailItem rail{};
    rail.code = kKindRail;
    // Items are walked by their size word, so it has to be filled in before the rail is handed
    // over as bytes.
    rail.size = sizeof rail;
    rail.rect = {10, 40, 200, 10};
    ObjNewComponent(g, reinterpret_cast<const uint8_t*>(&rail), 0);
    // The origin passed here is the rectangle's corner, not 0, 0, so the shift of the rail shows
    // in the result.
    DataBuffer* def = SymbolDefinition(g, 10, 20, 200, 100);
    std::vector<Block> blocks = Blocks(def);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].tag, FourCC("work"));
    const uint8_t* b = DataBytes(def) + blocks[0].at;
    bool found = false;
    for (size_t at = 8; at + 4 <= blocks[0].size;) {
        uint16_t code = LoadU16(b + at), n = LoadU16(b + at + 2);
        if (code == kItemEnd || n < 4) break;
        // The rail's rectangle starts at byte 4. From 10, 40 the origin 10, 20 is taken away,
        // which leaves 0, 20.
        if ((code & 0xFF) == kKindRail) {
            EXPECT_FLOAT_EQ(LoadF32(b + at + 4), 0);
            EXPECT_FLOAT_EQ(LoadF32(b + at + 8), 20);
            found = true;
        }
        at += n;
    }
    // Without this check a block that holds no rail would pass, since the comparisons above would
    // not run.
    EXPECT_TRUE(found);
    ReleaseRef(def);
    GraphicDispose(g);
}

TEST(SymbolDefinition, ASavedCanvasReadsBackAsALibrarySymbol) {
    GraphicRecord* g = Canvas(0x501, 0x45544105, "Contact");
    AddGraphics(g);
    ObjNewField(g, Field(0xC1, 44, 0), S("-K"), FourCC("sKen"), 0);
    ObjNewAns(g, Field(0xC5, 0, -8), {0, 10}, S("13"), 0);
    TempFolder folder;
    // Saving goes straight from the canvas to the file, without a record in between; the name and
    // the id have to come back from the file alone.
    ASSERT_EQ(SymbolSaveCanvas(folder / "saved.vrs", g), kStatusOK);
    SymbolRecord back{};
    ASSERT_EQ(SymbolReadPath(folder / "saved.vrs", back, kSymbolReadLibrary), kStatusOK);
    std::vector<Block> blocks = Blocks(back.definition);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].tag, FourCC("sKen"));
    EXPECT_EQ(blocks[2].tag, FourCC("sAns"));
    EXPECT_EQ(SymbolRecordName(back), "Contact");
    EXPECT_EQ(back.id, 0x45544105u);
    SymbolRecordRelease(back);
    // The parent folder doesn't exist and isn't made on the way, so saving reports that the file
    // can't be created.
    EXPECT_EQ(SymbolSaveCanvas(folder / "no folder/x.vrs", g), kStatusCannotCreate);
    GraphicDispose(g);
}

TEST(SymbolDefinition, TheDrawingExportsAsOnePagePDF) {
    GraphicRecord* g = Canvas(0x501, 0x45544104, "Contact");
    Pen.lineWidth = 1;
    AddGraphics(g);
    ObjNewOval(g, {15, 5, 10, 10}, 0);
    std::string path = std::string(TestBinaryDir()) + "/symbol_export.pdf";
    ASSERT_EQ(SymbolExportPDF(path, g), kStatusOK);
    std::ifstream in(path, std::ios::binary);
    // The string has its five bytes before the read. If the file is missing or shorter, zero bytes
    // remain and the comparison fails.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    GraphicDispose(g);
}

// The label fields of a canvas by code, in index order, with their stored texts.
std::vector<std::pair<uint32_t, std::string>> Fields(GraphicRecord* g) {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // Missing entries, deleted ones and objects that are no label fields are passed over.
        if (!e || (e->status & kStatusDeleted) || !KindIsLabelField(ObjStatusKind(e->status))) continue;
        out.emplace_back(ObjStatusKind(e->status), Str(SymFieldStoredText(ObjFindMainItem(g, e->offset))));
    }
    return out;
}

int32_t CountKind(GraphicRecord* g, uint8_t kind) {
    int32_t n = 0;
    // Goes by the kind alone; unlike Fields it doesn't look at the deleted bit.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        if (ObjStatusKind(ObjIndexEntry(g, i)->status) == kind) ++n;
    return n;
}

using FieldList = std::vector<std::pair<uint32_t, std::string>>;

TEST(SymbolDefinition, ALoadedSymbolGivesBackItsDrawingKindFieldsAndTypes) {
    GraphicRecord* g = Canvas(0xD01, 0x45544106, "Contactor");
    AddGraphics(g);
    ObjNewField(g, Field(0xC1, 44, 0), S("-K"), FourCC("sKen"), 0);
    ObjNewField(g, Field(0xC3, 44, 10), S("+S1"), FourCC("sOrt"), 0);
    ObjNewAns(g, Field(0xC5, 0, -8), {0, 10}, S("A1"), 0);
    ObjNewAns(g, Field(0xC5, 40, -8), {40, 10}, S("A2"), 0);
    FieldItemHead denotation = Field(0xC8, 0, 30);
    // The argument picks the free text this field turns into on loading: code 0xC8 with argument 2
    // comes back as 0xCA.
    denotation.argument = 2; // stands for free text 2
    ObjNewField(g, denotation, S("Motor"), FourCC("sBez"), 0);
    ObjNewField(g, Field(0xCE, 0, 40), S("13"), FourCC("qPin"), 0);
    g->articles = RecordArrayCreate(1, 0);
    PStringTableAppendString(g->articles, S("3RT2015"));
    SymbolRecord r{};
    ASSERT_EQ(SymbolRecordFromCanvas(g, r, false), 1);

    // The flags have to be in place before the load, because the placeholder of the designation is
    // built from them at that moment.
    Override<uint32_t> flags(pro.bmk, 0x12); // numbered designations, signs shown
    GraphicRecord* loaded = GraphicCreateCanvas(0x45544106);
    EXPECT_EQ(SymbolRecordToCanvas(loaded, r), 0) << "every field is within the allowances";
    // The kind gets bit 0x1000 on top, so 0xD01 becomes 0x1D01.
    EXPECT_EQ(loaded->symKind, 0xD01u | 0x1000u) << "a designation field marks the kind";
    EXPECT_EQ(std::string(loaded->symName + 1, size_t(uint8_t(loaded->symName[0]))), "Contactor");
    EXPECT_EQ(CountKind(loaded, kKindRect), 1);
    EXPECT_EQ(CountKind(loaded, kKindLine), 1);
    EXPECT_EQ(Fields(loaded),
              (FieldList{{0xC1, "-?###"}, {0xC3, ""}, {0xC5, "A1"}, {0xC5, "A2"}, {0xCA, "Motor"}, {0xCE, "13"}}))
        << "designation and location are the placed symbol's; the denotation became text 2";
    std::vector<FloatPoint> points; // the connection points the labels belong to
    for (int32_t i = 1; i <= ObjIndexCount(loaded); ++i) {
        ObjectEntry* e = ObjIndexEntry(loaded, i);
        if (ObjStatusKind(e->status) != 0xC5) continue;
        // A label and its connection point are items of the same object. The point is found by
        // walking that object's items, not by taking the label's frame.
        for (uint8_t* item = ObjItemFirst(loaded, e->offset); item; item = ObjItemNext(loaded, e->offset, item))
            if (ItemCode(item) == kItemAnsRefPt) points.push_back(ItemPointAt(item, 0));
    }
    // The points are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, 0);
    EXPECT_FLOAT_EQ(points[1].x, 40);
    EXPECT_FLOAT_EQ(points[1].y, 10);
    // The slots are numbered by the last digit of the field code: slot 1 belongs to 0xC1 and slot
    // 5 to 0xC5. They hold what may still be placed, so the fields just loaded are already taken
    // off.
    EXPECT_EQ(loaded->fieldSlots[1], 0) << "the designation allowance is used up";
    EXPECT_EQ(loaded->fieldSlots[5], 126);
    ASSERT_NE(loaded->articles, nullptr);
    EXPECT_EQ(RecordArrayCount(loaded->articles), 1);
    EXPECT_GT(loaded->selCount, 0) << "the loaded objects are selected";

    // The loaded canvas writes the same kind of definition again.
    SymbolRecord again{};
    ASSERT_EQ(SymbolRecordFromCanvas(loaded, again, false), 1);
    std::vector<uint32_t> tags, tagsAgain;
    for (const Block& b : Blocks(r.definition))
        tags.push_back(b.tag);
    for (const Block& b : Blocks(again.definition))
        tagsAgain.push_back(b.tag);
    // The blocks are symb, sKen, sOrt, two sAns, sBez and qPin, so index 5 is the denotation. It
    // was loaded as free text 2 and is written as such; the other tags must be the same as before.
    tags[5] = FourCC("sTx2");
    EXPECT_EQ(tagsAgain, tags);
    SymbolRecordRelease(r);
    SymbolRecordRelease(again);
    GraphicDispose(g);
    GraphicDispose(loaded);
}

TEST(SymbolDefinition, FieldsBeyondTheAllowancesAreLeftOutWithANote) {
    GraphicRecord* g = Canvas(0x501, 0x45544107, "Contact");
    AddGraphics(g);
    Pen.textSize = 18;
    ObjNewField(g, Field(0xC1, 44, 0), S("-K1"), FourCC("sKen"), 0);
    // A contact has room for one designation, so this second one is the field that must be
    // dropped.
    ObjNewField(g, Field(0xC1, 44, 10), S("-K2"), FourCC("sKen"), 0);
    ObjNewField(g, Field(0xCD, 0, 30), S("remark"), FourCC("sBem"), 0);
    SymbolRecord r{};
    ASSERT_EQ(SymbolRecordFromCanvas(g, r, false), 1);
    GraphicRecord* loaded = GraphicCreateCanvas(0x45544107);
    EXPECT_EQ(SymbolRecordToCanvas(loaded, r), kNoteSymbolFieldsRemoved);
    EXPECT_EQ(Fields(loaded), (FieldList{{0xC1, "???"}, {0xCD, "remark"}}));
    for (int32_t i = 1; i <= ObjIndexCount(loaded); ++i) {
        // The first designation ends at 0 + 8 = 8 and the second at 10 + 8 = 18, so the bottom
        // edge tells which of the two was kept. Its top may move, because the frame is set anew on
        // loading.
        if (ObjStatusKind(ObjIndexEntry(loaded, i)->status) != 0xC1) continue;
        FloatRect kept{};
        ItemGetRect(ObjFindMainItem(loaded, ObjIndexEntry(loaded, i)->offset), kept);
        EXPECT_FLOAT_EQ(kept.y + kept.h, 8) << "the first designation is kept, its bottom edge where it was";
    }

    // A definition whose block runs past its end loads what comes before it and nothing else.
    DataBuffer* damaged = DataCreate(0);
    DataAppendBytes(damaged, DataBytes(r.definition), int32_t(DataLength(r.definition)));
    // The second block starts behind the first, at 8 plus its size, and its size word comes first.
    // At 4000 it reaches past the end of the data, while the symbol block before it stays whole.
    StoreU32(DataBytes(damaged) + 8 + Blocks(r.definition)[0].size, 4000);
    // This is a plain copy that shares its other members with r. It isn't released itself: the
    // damaged definition is released on its own and the shared members go with r.
    SymbolRecord broken = r;
    broken.definition = damaged;
    GraphicRecord* partial = GraphicCreateCanvas(0x45544107);
    EXPECT_EQ(SymbolRecordToCanvas(partial, broken), 0);
    // No designation was loaded, so the kind stays without the bit 0x1000. The symbol block in
    // front of the damage still gives the kind.
    EXPECT_EQ(partial->symKind, 0x501u);
    EXPECT_TRUE(Fields(partial).empty());
    // The canvas from the damaged load is used again: an empty record has neither a definition nor
    // a drawing, and loading it reports no note.
    SymbolRecord empty{};
    EXPECT_EQ(SymbolRecordToCanvas(partial, empty), 0) << "an empty record adds nothing";
    ReleaseRef(damaged);
    SymbolRecordRelease(r);
    GraphicDispose(g);
    GraphicDispose(loaded);
    GraphicDispose(partial);
}

TEST(SymbolDefinition, ALoadedSwitchboxPutsItsRailsBackAtTheFrame) {
    GraphicRecord* g = Canvas(0x4801, 0x45544108, "Box");
    ObjNewRect(g, 10, 20, 200, 100, 0);
    RailItem rail{};
    rail.code = kKindRail;
    rail.size = sizeof rail;
    rail.rect = {10, 40, 200, 10};
    ObjNewComponent(g, reinterpret_cast<const uint8_t*>(&rail), 0);
    SymbolRecord r{};
    // The rail is stored relative to the frame, so loading has to add the same origin that saving
    // took away. The checks below expect the position it was drawn at, 10, 40.
    ASSERT_EQ(SymbolRecordFromCanvas(g, r, false), 1);
    GraphicRecord* loaded = GraphicCreateCanvas(0x45544108);
    EXPECT_EQ(SymbolRecordToCanvas(loaded, r), 0);
    // A layout kind doesn't get the bit 0x1000 that a loaded designation adds to other kinds.
    EXPECT_EQ(loaded->symKind, 0x4801u) << "the layout kind stays the kind it was";
    bool found = false;
    for (int32_t i = 1; i <= ObjIndexCount(loaded); ++i) {
        ObjectEntry* e = ObjIndexEntry(loaded, i);
        if (ObjStatusKind(e->status) != kKindRail) continue;
        const uint8_t* item = ObjFindMainItem(loaded, e->offset);
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(ItemF32(item, 4), 10);
        EXPECT_FLOAT_EQ(ItemF32(item, 8), 40);
        found = true;
    }
    EXPECT_TRUE(found);
    SymbolRecordRelease(r);
    GraphicDispose(g);
    GraphicDispose(loaded);
}

// The frame and stored text of the canvas's first label field of that code.
std::pair<FloatRect, std::string> FieldFrame(GraphicRecord* g, uint8_t code) {
    // The first match in index order is taken. The text "(none)" sets a missing field apart from a
    // field whose text was emptied.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) != code) continue;
        const uint8_t* item = ObjFindMainItem(g, e->offset);
        FloatRect r{};
        ItemGetRect(item, r);
        return {r, Str(SymFieldStoredText(item))};
    }
    return {FloatRect{}, "(none)"};
}

TEST(SymbolDefinition, ALoadedDesignationAndLocationShowThePlaceholdersOfTheDesignationFlags) {
    // The library's own texts never come back: the designation takes the placeholder of its kind word under the
    // flags in force, the location is emptied, and both frames are at least five characters of their size wide
    // (5 x 18 x 0.55 and 5 x 15 x 0.55, rounded to 5 units), the designation keeping its bottom edge.
    struct Case {
        uint32_t flags;
        uint32_t kindWord;
        const char* designation;
        const char* why;
    };
    const Case cases[] = {
        {0x00, 0, "???", "manual designations"},
        {0x12, 0, "-?###", "numbered, with signs; the field names no kind"},
        {0x14, 0x80B, "-K####", "numbered by path; a main kind gives its letter"},
        {0x05, 0x80B, "###K#", "numbered by page"},
    };
    for (const Case& c : cases) {
        // The checks below carry no name of the case, so the trace adds it to their failure
        // messages.
        SCOPED_TRACE(c.why);
        GraphicRecord* g = Canvas(0xD01, 0x45544109, "Contactor");
        AddGraphics(g);
        Pen.font = -25408; // the label fields' own font: 0.55 of the size per character
        // A field takes font, size and justification from the pen when it is made, so the size is
        // 18 for the designation and is changed to 15 just before the location.
        Pen.textSize = 18;
        Pen.justification = 2;
        FieldItemHead designation = Field(0xC1, 60, 0);
        // The frame is too narrow and too high on purpose: 12 wide against the minimum of 50, and
        // 30 high against one line of 18. With its bottom edge kept at 30 the top ends up at 12.
        designation.frame = {60, 0, 12, 30};
        // The kind word is what gives the letter in the placeholder. With 0 there is a question
        // mark in its place.
        designation.argument = c.kindWord;
        ObjNewField(g, designation, S("-K7"), FourCC("sKen"), 0);
        Pen.textSize = 15;
        FieldItemHead location = Field(0xC3, 60, 40);
        location.frame = {60, 40, 12, 15};
        ObjNewField(g, location, S("+S1"), FourCC("sOrt"), 0);
        SymbolRecord r{};
        ASSERT_EQ(SymbolRecordFromCanvas(g, r, false), 1);

        // The record was made before the flags change, so the placeholder can only come from the
        // load. The scope of the loop keeps the flags of one case from the next.
        Override<uint32_t> flags(pro.bmk, c.flags);
        GraphicRecord* loaded = GraphicCreateCanvas(0x45544109);
        EXPECT_EQ(SymbolRecordToCanvas(loaded, r), 0);
        auto [dFrame, dText] = FieldFrame(loaded, 0xC1);
        EXPECT_EQ(dText, c.designation);
        EXPECT_GE(dFrame.w, 50);
        EXPECT_LT(dFrame.w, 120);
        EXPECT_FLOAT_EQ(dFrame.h, 18) << "one line of the field's size";
        EXPECT_FLOAT_EQ(dFrame.y + dFrame.h, 30) << "the bottom edge stays";
        auto [lFrame, lText] = FieldFrame(loaded, 0xC3);
        EXPECT_EQ(lText, "");
        EXPECT_FLOAT_EQ(lFrame.w, 45) << "\"Loc\" is narrower than five characters";
        EXPECT_FLOAT_EQ(lFrame.h, 15);
        SymbolRecordRelease(r);
        GraphicDispose(g);
        GraphicDispose(loaded);
    }
}

TEST(SymbolDefinition, APLCModulesContactSlotsAreNumberedInIndexOrderWhenLoaded) {
    // Three cross-references saved with stale slot words, each followed by its descriptions; a description before
    // any cross-reference refers to no slot.
    GraphicRecord* g = Canvas(0xE01, 0x4554410A, "Module");
    AddGraphics(g);
    FieldItemHead lone = Field(0xCF, 0, 50);
    // The stale reference must become 0, not stay at 0x777, because no cross-reference stands
    // before this field.
    lone.reference = 0x777;
    ObjNewField(g, lone, S(""), FourCC("qBez"), 0);
    const uint32_t contactKinds[] = {0x610, 0x611, 0x7F2}; // the last with bits above the kind's five
    for (int k = 0; k < 3; ++k) {
        FieldItemHead xref = Field(0xC6, 0, float(60 + 30 * k));
        // The bits above the lowest five are stale and have to go: 0x900 | 0x7F2 = 0xFF2, whose
        // lowest five bits are 0x12. With slot 2 in the digit above, the word becomes 0x212.
        xref.argument = 0x900 | contactKinds[k];
        ObjNewField(g, xref, S(""), FourCC("sQue"), 0);
        FieldItemHead description = Field(0xCF, 50, float(60 + 30 * k));
        description.reference = 0x555;
        ObjNewField(g, description, S(""), FourCC("qBez"), 0);
    }
    SymbolRecord r{};
    ASSERT_EQ(SymbolRecordFromCanvas(g, r, false), 1);
    GraphicRecord* loaded = GraphicCreateCanvas(0x4554410A);
    EXPECT_EQ(SymbolRecordToCanvas(loaded, r), 0);
    std::vector<std::pair<uint32_t, uint32_t>> words; // code, then kind word or reference
    for (int32_t i = 1; i <= ObjIndexCount(loaded); ++i) {
        ObjectEntry* e = ObjIndexEntry(loaded, i);
        uint8_t kind = ObjStatusKind(e->status);
        const uint8_t* item = ObjFindMainItem(loaded, e->offset);
        // The two codes keep the word in different places: a cross-reference in its argument at
        // byte 20, a description in its reference at byte 24.
        if (kind == 0xC6) words.emplace_back(kind, ItemU32(item, 20));
        if (kind == 0xCF) words.emplace_back(kind, ItemU32(item, 24));
    }
    // A description takes the word of the cross-reference before it in the index, so the words
    // come in equal pairs after the first entry. The slots count from 0: 0x010, 0x111, 0x212.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0xCF, 0}, {0xC6, 0x010}, {0xCF, 0x010}, {0xC6, 0x111}, {0xCF, 0x111}, {0xC6, 0x212}, {0xCF, 0x212}};
    EXPECT_EQ(words, expected);

    // A contactor keeps its slot words: only PLC modules are numbered.
    GraphicRecord* contactor = Canvas(0xD01, 0x4554410B, "Contactor");
    FieldItemHead xref = Field(0xC6, 0, 60);
    // Numbering would turn this into 0x001, as the first slot with kind bits 0x01. The unchanged
    // value shows that the kind of the canvas is checked first.
    xref.argument = 0x301;
    ObjNewField(contactor, xref, S(""), FourCC("sQue"), 0);
    SymbolRenumberSlots(contactor);
    EXPECT_EQ(ItemU32(ObjFindMainItem(contactor, ObjIndexEntry(contactor, 1)->offset), 20), 0x301u);
    SymbolRecordRelease(r);
    GraphicDispose(g);
    GraphicDispose(loaded);
    GraphicDispose(contactor);
}

} // namespace

// A definition without a symbol block (a drawing saved with its kind only) still gives the canvas its kind and
// that kind's allowances.
TEST(SymbolDefinition, TheDefinitionsHeadGivesTheKindWhenNoBlockNamesIt) {
    SymbolRecord r{};
    r.kind = 0xD01;
    // The new definition holds its kind but no block. It belongs to the record and is released
    // with it.
    r.definition = SymbolDefinitionCreate(0xD01);
    GraphicRecord* loaded = GraphicCreateCanvas(0);
    EXPECT_EQ(SymbolRecordToCanvas(loaded, r), 0);
    // Without a designation field the kind stays 0xD01, and without fields the allowances are
    // still whole.
    EXPECT_EQ(loaded->symKind, 0xD01u);
    EXPECT_EQ(loaded->fieldSlots[1], 1) << "a designation may be placed";
    EXPECT_EQ(loaded->fieldSlots[6], 16) << "cross-references of a contactor";
    EXPECT_EQ(loaded->symFields, 0x7FFF);
    GraphicDispose(loaded);
    SymbolRecordRelease(r);
}
