// DXF block references read into the page: pictures and their arrays, symbols opened by INSERTs with attributes and
// closed by SEQEND, the symbol kinds of own and foreign names, the label fields attributes become, page and
// title-block fields, and nested inserts flattened into block streams.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/project.h"
#include "dxf/dxf_blocks_in.h"
#include "dxf/dxf_blocks_symbols.h"
#include "dxf/dxf_import.h"
#include "dxf_page_run_testutil.h"
#include "render/drawing_stream.h"
#include "support/overrides.h"

namespace {

const std::string kSquare = DXFGroups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}) +
                            DXFGroups({{0, "LINE"}, {10, "10"}, {20, "0"}, {11, "10"}, {21, "10"}});

std::string Insert(const std::string& block, std::initializer_list<std::pair<int, std::string>> groups) {
    return DXFGroups({{0, "INSERT"}, {2, block}}) + DXFGroups(groups);
}

std::string Attrib(const std::string& tag, const std::string& value) {
    return DXFGroups({{0, "ATTRIB"}, {1, value}, {2, tag}, {10, "0"}, {20, "0"}, {40, "5"}});
}

const std::string kSeqend = DXFGroups({{0, "SEQEND"}, {8, "0"}});

std::vector<uint32_t> Tags(DXFPageRun& r) {
    std::vector<uint32_t> tags;
    for (int32_t i = 1; i <= r.Objects(); ++i)
        tags.push_back(r.Tag(i));
    return tags;
}

TEST(DXFInserts, AnInsertWithAttributesOpensASymbolThatSeqendCloses) {
    DXFPageRun r(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
    r.DefineBlock("SCH-D_F12", kSquare);
    r.Run(Insert("SCH-D_F12", {{10, "50"}, {20, "50"}, {66, "1"}}) + Attrib("BMK", "-F1") + Attrib("$REM", "x") +
          kSeqend + kSeqend);
    EXPECT_EQ(Tags(r),
              (std::vector<uint32_t>{FourCC("sBeg"), FourCC("symb"), FourCC("sKen"), FourCC("sBem"), FourCC("sEnd")}));
    EXPECT_FALSE(r.c().options & DXFImportOptions::insideSymbol);
    // The symbol item: the block's extension, its kind (a fuse by the foreign name), the size of a device item.
    uint8_t* symb = r.Main(2);
    ASSERT_NE(symb, nullptr);
    EXPECT_EQ(ItemCode(symb), 0x8B1);
    EXPECT_EQ(ItemSize(symb), 100u);
    EXPECT_EQ(ItemU32(symb, 20), 0xC06u);
    uint32_t extension = ItemU32(symb, 28);
    EXPECT_GE(extension, 1u);
    EXPECT_EQ(GraphicExtRecord(r.g->extensions, int32_t(extension))->type, kExtStream);
    EXPECT_EQ(r.Text(3), "-F1");
    // The placed box of the block: from (50, 950) to 10 units right and up.
    FloatRect box = ItemRect(r.Main(1));
    // (The block's bounds take in the line width, rounded outwards.)
    EXPECT_NEAR(box.x, 50, 1.01);
    EXPECT_NEAR(box.y, 940, 1.01);
    EXPECT_NEAR(box.w, 10, 2.01);
    EXPECT_NEAR(box.h, 10, 2.01);

    // A kind without the device flag makes the short item; an unknown block opens nothing and its attributes
    // are plain texts or fields.
    DXFPageRun s(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
    s.DefineBlock("W", kSquare);
    s.Run(Insert("W", {{66, "1"}}) + kSeqend + Insert("missing", {{66, "1"}}) + Attrib("?TITLE03", "P-1") + kSeqend);
    EXPECT_EQ(Tags(s), (std::vector<uint32_t>{FourCC("sBeg"), FourCC("symb"), FourCC("sEnd"), FourCC("feld")}));
    EXPECT_EQ(ItemSize(s.Main(2)), 36u);
}

TEST(DXFInserts, TextCarriersAndMissingSeqend) {
    DXFPageRun r(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
    r.DefineBlock("__TEXT_", kSquare);
    r.DefineBlock("B", kSquare);
    // A text carrier opens nothing; its attributes become fields or texts by their tags.
    r.Run(Insert("__TEXT_", {{66, "1"}}) + Attrib("?PAGE", "7") + DXFGroups({{0, "ATTRIB"}, {1, "plain"}, {40, "5"}}) +
          kSeqend);
    EXPECT_EQ(Tags(r), (std::vector<uint32_t>{FourCC("feld"), FourCC("feld")}));
    // A symbol whose SEQEND is missing ends at the next INSERT; that one's attributes are its own.
    DXFPageRun m(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
    m.DefineBlock("B", kSquare);
    m.Run(Insert("B", {{66, "1"}}) + Insert("B", {}) + Attrib("BMK", "-K1"));
    EXPECT_EQ(Tags(m), (std::vector<uint32_t>{FourCC("sBeg"), FourCC("symb"), FourCC("pict")}));
}

TEST(DXFInserts, ArraysPlaceOnePicturePerCellOfOneExtension) {
    DXFPageRun r;
    r.scale = 2;
    r.DefineBlock("B", kSquare);
    r.Run(Insert("B", {{10, "0"}, {20, "0"}, {70, "3"}, {71, "2"}, {44, "10"}, {45, "5"}, {62, "1"}}));
    ASSERT_EQ(r.Objects(), 6);
    std::vector<FloatPoint> corners;
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(r.Kind(i), kKindPict);
        EXPECT_EQ(ItemU32(r.Main(i), 28), 1u); // the one extension
        FloatRect box = ItemRect(r.Main(i));
        corners.push_back({box.x, box.y});
    }
    EXPECT_EQ(GraphicExtRecord(r.g->extensions, 1)->uses, 6);
    // Column by column; rows go up the page for a positive spacing.
    EXPECT_FLOAT_EQ(corners[1].x, corners[0].x);
    EXPECT_FLOAT_EQ(corners[1].y, corners[0].y - 10);
    EXPECT_FLOAT_EQ(corners[2].x, corners[0].x + 20);
    EXPECT_FLOAT_EQ(corners[5].x, corners[0].x + 40);
    EXPECT_EQ(ItemU32(r.Attribute(1, kItemLineColor), 4) & 0xFFFFFF, 0xFF0000u);

    // Arrays whose size is outside data are bounded; none without columns.
    DXFPageRun big;
    big.DefineBlock("B", kSquare);
    big.Run(Insert("B", {{70, "1000000"}, {71, "1000000"}}) + Insert("B", {{70, "0"}}) + Insert("B", {{70, "-4"}}));
    EXPECT_EQ(big.Objects(), kDXFMaxInsertCells);
}

TEST(DXFInserts, GroupsOfTheInsert) {
    const std::pair<const char*, float> angles[] = {{"90", 270}, {"-30", 30}};
    for (auto [value, expected] : angles) {
        DXFPageRun r;
        r.Run(Insert("none", {{50, value}}));
        EXPECT_FLOAT_EQ(r.c().rotation, expected) << value;
    }
    DXFPageRun r;
    DXFInsertRecord rec;
    r.Reset(Insert("B", {{360, "1A"}, {1000, "QRB_opSymPict_MGer_K"}, {41, "2"}, {42, "3"}, {45, "4"}}));
    DXFReadGroupName(r.c());
    DXFReadInsert(r.c(), rec);
    EXPECT_EQ(r.c().ownerHandle, 26u);
    EXPECT_EQ(ShortStringView(r.c().text), "QRB_opSymPict_MGer_K");
    EXPECT_FLOAT_EQ(rec.scaleX, 2);
    EXPECT_FLOAT_EQ(rec.scaleY, 3);
    EXPECT_FLOAT_EQ(rec.rowSpacing, -4);
}

TEST(DXFInserts, NestedInsertsAreFlattenedIntoTheBlock) {
    DXFPageRun r;
    r.DefineBlock("Inner", DXFGroups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}) +
                               DXFGroups({{0, "LINE"}, {62, "3"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "10"}}) +
                               DXFGroups({{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"}}) +
                               DXFGroups({{0, "TEXT"}, {1, "t"}, {40, "7"}}));
    r.DefineBlock("Outer", Insert("Inner", {{10, "100"}, {20, "0"}, {41, "2"}, {42, "3"}, {62, "1"}}));
    DataBuffer* s = r.c().blocks[1].stream;
    const uint8_t* bytes = DataBytes(s);
    size_t limit = StreamLimit(bytes, DataLength(s));
    std::vector<uint32_t> colors;
    std::vector<FloatPoint> lineStarts;
    float textSize = 0, ovalW = 0;
    for (size_t at = kStreamHeaderSize; at && StreamItemSpan(bytes, limit, at);
         at = StreamNextOffset(bytes, limit, at)) {
        const uint8_t* item = bytes + at;
        if (ItemCode(item) == kStmLineColor) colors.push_back(ItemU32(item, 4) & 0xFFFFFF);
        if (ItemCode(item) == kStmLine) lineStarts.push_back(ItemPointAt(item, 1));
        if (ItemCode(item) == kStmTextSize) textSize = ItemF32(item, 4);
        if (uint8_t(ItemCode(item)) == kStmOval) ovalW = ItemF32(item, 12);
    }
    // Black items turn red, coloured ones stay; scaled by the insert's factors and moved to its point.
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0], 0xFF0000u);
    EXPECT_EQ(colors[1], 0x00FF00u);
    ASSERT_EQ(lineStarts.size(), 2u);
    EXPECT_FLOAT_EQ(lineStarts[0].x, 120);
    EXPECT_FLOAT_EQ(lineStarts[1].y, -30);
    EXPECT_FLOAT_EQ(textSize, 7 * 10.0f / 7 * 3);
    EXPECT_FLOAT_EQ(ovalW, 4);
}

TEST(DXFSymbols, KindsFromOwnAndForeignNames) {
    const std::pair<const char*, uint32_t> own[] = {
        {"QRB_opSymPict_MGer_K", 0xC0B}, {"QRB_opSymPict_LAbb_Next", 258}, {"QRB_opSymPict_LAbb_prv", 257},
        {"QRB_opSymPict_LAbb_out", 274}, {"QRB_opSymPict_LAbb_x", 256},    {"QRB_opSymPict_LKab_C", 515},
        {"QRB_opSymPict_LGer_Z", 1152},  {"QRB_opSymPict_LKon_NO", 1282},  {"QRB_opSymPict_MKon_A", 3329},
        {"QRB_opSymPict_Other_A", 0},    {"QRB_opSymBild_MGer_K", 0},
    };
    for (auto [name, kind] : own)
        EXPECT_EQ(DXFOwnSymbolKind(ShortStringFrom(name)), kind) << name;
    const std::pair<const char*, uint32_t> foreign[] = {
        {"SCH-D_F12", 0xC06},   {"SCH-D_2_F12", 0xC06}, {"SCH-D_2_f12", 0},  {"SEBO5_cs1", 0xD0B},
        {"SDYNAMIC_CQ", 0xD11}, {"SCH-D_KSWO", 0x1503}, {"SCH-D_KSX", 0},    {"SCH-D_LABW3", 258},
        {"SCH-D_T1", 0x1D14},   {"SCH-D_XK", 0xB18},    {"SCH-D_X1", 0xC18}, {"SCH-D_D1", 0},
        {"SCH-D", 0},
    };
    for (auto [name, kind] : foreign)
        EXPECT_EQ(DXFForeignSymbolKind(ShortStringFrom(name)), kind) << name;
    EXPECT_EQ(DXFLibrarySymbolKind(ShortStringFrom("SBIB1_nivuplus")), 3339u);
    EXPECT_EQ(DXFLibrarySymbolKind(ShortStringFrom("SBIB1_XSBU")), 3096u);
    EXPECT_EQ(DXFLibrarySymbolKind(ShortStringFrom("SBIB1_CP")), 0u);
    EXPECT_EQ(DXFBoxSymbolKind(ShortStringFrom("BOX")), 0xC00u);
    EXPECT_EQ(DXFBoxSymbolKind(ShortStringFrom("box")), 0u);

    // The whole rule: XDATA first, then the block name's family; nothing without object definition.
    DXFTestContext t("");
    t.c.text = ShortStringFrom("QRB_opSymPict_LAbb_Next");
    t.c.tagName = ShortStringFrom("SCH-D_F1");
    EXPECT_EQ(DXFSymbolKind(t.c), 0u);
    t.c.options = DXFImportOptions::ObjectDefinition;
    EXPECT_EQ(DXFSymbolKind(t.c), 258u);
    t.c.text.length = 0;
    EXPECT_EQ(DXFSymbolKind(t.c), 0xC06u);
}

TEST(DXFSymbols, AttributesBecomeTheSymbolsLabelFields) {
    DXFPageRun r(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
    r.DefineBlock("B", kSquare);
    r.Run(Insert("B", {{66, "1"}, {1000, "QRB_opSymPict_MGer_K"}}) + Attrib("QRB_opSymKen_Anlage", "=A1") +
          Attrib("QRB_opSymKen", "-K1") + Attrib("QRB_opSymBez_2", "Pump") + Attrib("QRB_opSymBez_2", "again") +
          Attrib("QRB_opSymAns", "") + Attrib("QRB_opSymTyp_typHersteller", "Maker") + Attrib("QRB_opSymQue_NC", "") +
          Attrib("QRB_opSymTx3", "t3") + Attrib("QRB_opSymStr", "s") + Attrib("QRB_opQuePin", "1") +
          Attrib("ECS_T_CRP_x_3", "11") + kSeqend);
    EXPECT_EQ(Tags(r), (std::vector<uint32_t>{FourCC("sBeg"), FourCC("symb"), FourCC("sKen"), FourCC("sBez"),
                                              FourCC("sBem"), FourCC("sTyp"), FourCC("sQue"), FourCC("sTx3"),
                                              FourCC("sBem"), FourCC("sQue"), FourCC("sEnd")}));
    // Two lines of designation in a box two sizes high, moved up by one.
    EXPECT_EQ(r.Text(3), "=A1\r-K1");
    FloatRect single = ItemRect(r.Main(4));
    FloatRect ken = ItemRect(r.Main(3));
    float size = 5 * 10.0f / 7;
    EXPECT_FLOAT_EQ(ken.h, 2 * size);
    EXPECT_FLOAT_EQ(ken.y, single.y - size);
    // Kind words: description number, article field, contact kind, the foreign contact number.
    EXPECT_EQ(ItemU32(r.Main(4), 20), 2u);
    EXPECT_EQ(ItemU32(r.Main(6), 20), 3u);
    EXPECT_EQ(ItemU32(r.Main(7), 20), 1u);
    EXPECT_EQ(ItemU32(r.Main(10), 20), 3u << 8);
    EXPECT_EQ(r.c().symbolKind, 0xC0Bu);

    // Without object definition every attribute is a remark, and the kind is 0.
    DXFPageRun plain(kDXFAlwaysOn);
    plain.DefineBlock("B", kSquare);
    plain.Run(Insert("B", {{66, "1"}, {1000, "QRB_opSymPict_MGer_K"}}) + Attrib("QRB_opSymKen", "-K1") +
              Attrib("BMK", "x") + kSeqend);
    EXPECT_EQ(Tags(plain),
              (std::vector<uint32_t>{FourCC("sBeg"), FourCC("symb"), FourCC("sBem"), FourCC("sBem"), FourCC("sEnd")}));
    EXPECT_EQ(ItemU32(plain.Main(2), 20), 0u);
}

TEST(DXFSymbols, ForeignDesignationsAndConnectionPoints) {
    DXFPageRun r(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
    r.DefineBlock("BOX", kSquare);
    r.DefineBlock("SCH-D_LABW", kSquare);
    r.Run(Insert("BOX", {{66, "1"}, {10, "20"}, {20, "30"}, {360, "2B"}}) + Attrib("ECS_T_DEVID_1", "-K1") +
          Attrib("ECS_T_DEVID_2", "no") + Attrib("ECS_T_CPOINT_4", "A1") + Attrib("ECS_T_CPOINT_5", "") +
          Attrib("ECS_X_DEVID_1", "r") + kSeqend);
    EXPECT_EQ(Tags(r), (std::vector<uint32_t>{FourCC("sBeg"), FourCC("symb"), FourCC("sKen"), FourCC("sAns"),
                                              FourCC("sBem"), FourCC("sEnd")}));
    // The connection field's reference point is the symbol's origin; its number is kept for the OBJECTS section.
    uint8_t* ref = r.Attribute(4, kItemAnsRefPt);
    ASSERT_NE(ref, nullptr);
    EXPECT_FLOAT_EQ(ItemF32(ref, 4), 20);
    EXPECT_FLOAT_EQ(ItemF32(ref, 8), 970);
    ASSERT_EQ(r.c().handleMap.size(), 1u);
    EXPECT_EQ(r.c().handleMap[0].owner, 0x2Bu);
    EXPECT_EQ(r.c().handleMap[0].connection, 4u);
    EXPECT_EQ(r.c().handleMap[0].entry, 4u);
    // A device box without a letter takes the designation's first capital, and is marked as designated.
    EXPECT_EQ(ItemU32(r.Main(3), 20), 0x1C0Bu);

    // Interruption points show their designation as a connection field at the origin.
    r.Run(Insert("SCH-D_LABW", {{66, "1"}}) + Attrib("ECS_T_DEVID_1", "3.1") + kSeqend);
    EXPECT_EQ(r.Tag(r.Objects() - 1), FourCC("sAns"));
}

TEST(DXFFields, TitleBlockFieldsFillDocumentStringsAndThePageNumber) {
    Override<ProjectRecord> project(pro, ProjectRecord{});
    pro.pages = 999;
    pro.titles[1] = ShortStringFrom("kept");
    struct Case {
        const char* tag;
        const char* value;
        uint16_t code; // 0xFFFF: nothing placed
        int string;    // document string set to the value; -1 none
        int16_t page;  // page number afterwards
    };
    const Case cases[] = {
        {"?PAGE", "12", 0x20, 0, 12},
        {"?PAGE", "0", 0x20, 0, 1},
        {"?PAGE", "1000", 0x20, 0, 1},
        {"?TITLE01", " ", 0xFFFF, -1, 1},
        {"?TITLE02", "Client", 0x14, 4, 1},
        {"?title04", "x", 0x16, 6, 1},
        {"?PGDESCR01_0.2", "d", 0x26, -1, 1},
        {"?PGDESCR05", "d", 0, -1, 1},
        {"QRB_opObjFeld_proNumber", "42", 0x10, 0, 42},
        {"QRB_opObjFeld_pgeTitle_2", "T", 0x26, -1, 1},
        {"QRB_opObjFeld_pgePfad", "p", 0x38, -1, 1},
        {"QRB_opObjBild_pgeTitle", "p", 0, -1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.tag);
        for (ShortString& s : pro.titles)
            s.length = 0;
        pro.titles[1] = ShortStringFrom("kept");
        DXFPageRun r(kDXFAlwaysOn | DXFImportOptions::ObjectDefinition);
        r.g->pageNumber = 1;
        r.Run(Attrib(test.tag, test.value));
        if (test.code == 0xFFFF) {
            EXPECT_EQ(r.Objects(), 0);
            EXPECT_EQ(ShortStringView(pro.titles[1]), "kept");
            continue;
        }
        ASSERT_EQ(r.Objects(), 1);
        EXPECT_EQ(r.Kind(1), kKindFeld);
        EXPECT_EQ(ItemU16(r.Main(1), 20), test.code);
        EXPECT_EQ(r.Entry(1)->status & (kStatusSelected | kStatusLocked), kStatusSelected | kStatusLocked);
        if (test.string >= 0) {
            EXPECT_EQ(ShortStringView(pro.titles[test.string]), test.value);
        }
        EXPECT_EQ(r.g->pageNumber, test.page);
    }
}

} // namespace
