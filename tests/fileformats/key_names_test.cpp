// Keyword tables: each family written by its writer and read by its parser, with the defaults of unknown names.
#include <gtest/gtest.h>

#include <string>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "fileformats/key_lines.h"
#include "fileformats/key_names.h"

namespace {

std::string S(const ShortString& s) {
    return ShortStringToStd(s);
}

// Accepts only writers with exactly this signature; others go through a captureless lambda or
// their own DataBuffer. The result is the whole line, key and newline included, so a value with no
// name still shows as "k\n".
std::string Line(int32_t (*writer)(DataBuffer*, std::string_view, uint32_t), uint32_t value) {
    DataBuffer b;
    writer(&b, "k", value);
    return std::string(b.bytes.begin(), b.bytes.end());
}

} // namespace

TEST(KeyNames, NameHelpers) {
    // Parts are split at the underscore and counted from 0, so index 2 of 8_3_1_3 is the "1". An
    // index past the last part gives an empty string rather than the nearest part.
    EXPECT_EQ(S(NameGetPart("8_3_1_3", 2)), "1");
    EXPECT_EQ(S(NameGetPart("8_3_1_3", 5)), "");
    // The number ends at the first character that is not a digit, so part 1, "48x", gives 48.
    EXPECT_EQ(NameGetNumber("GL_48x_3", 1), 48);
    ShortString t = ShortStringFrom("GL_xxx_yyy");
    // The whole run of the place letter is replaced without padding, so three x become the two
    // digits of 48. The string is changed in place, and the next call works on this result.
    NameFillPlaces(t, 48, 'x');
    EXPECT_EQ(S(t), "GL_48_yyy");
    NameFillPlaces(t, 0, 'y');
    EXPECT_EQ(S(t), "GL_48_0");
}

TEST(KeyNames, AttributeNamesRoundTrip) {
    EXPECT_EQ(S(DashGetName(13)), "0");
    // Built-in dash names resolve without a record; a pattern outside that table needs one to hold
    // its definition.
    EXPECT_EQ(DashFromName(nullptr, "5_3"), 2u);
    EXPECT_EQ(DashFromName(nullptr, "0"), 0u);
    struct ArrowCase {
        uint16_t word;
        const char* name;
    } arrows[] = {{0x8343, "S1_12_3"}, {0x0000, "Af_0_0"}, {0x0D27, "Ff_14_7"}, {0x0E35, "Es_15_5"}};
    // The low four bits are the last number of the name: 0x8343 ends in 3 and 0x0D27 in 7. Word 0
    // is checked only in the writing direction.
    for (const ArrowCase& c : arrows) {
        EXPECT_EQ(S(ArrowGetName(c.word)), c.name);
        if (c.word) {
            EXPECT_EQ(ArrowFromName(c.name), c.word) << c.name;
        }
    }
    struct WireCase {
        uint32_t kind;
        const char* name;
    } wires[] = {{0x180D, "gnge_4"}, {0x1801, "sw"}, {0x1000, "co"}, {0x1011, "co"}};
    for (const WireCase& c : wires)
        EXPECT_EQ(S(WireColorGetName(c.kind)), c.name);
    // The reader takes the name with a W_ prefix, which the written names lack. Black comes back
    // as 0x1001 although 0x1801 is also written as sw, so the 0x800 bit is not always recovered.
    // An unknown colour falls back to 0x1000, which is written as co.
    EXPECT_EQ(WireColorFromName("W_sw"), 0x1001u);
    EXPECT_EQ(WireColorFromName("W_xx"), 0x1000u);
    EXPECT_EQ(WireColorFromName("W_gnge_4"), 0x180Du);
    EXPECT_EQ(S(PatternGetName(3)), " 3");
    EXPECT_EQ(S(PatternGetName(21)), "HShh_8");
    // The size sits in the upper 16 bits and the kind in the lower 16. HSh_4 reads as kind 21 with
    // size 8, the size in that kind's own name, while unknown letters keep the size and give kind
    // 0.
    EXPECT_EQ(HatchFromName("HLf_4"), (4u << 16) | 15);
    EXPECT_EQ(HatchFromName("HSh_4"), (8u << 16) | 21);
    EXPECT_EQ(HatchFromName("HQq_6"), 6u << 16);
    // The mask drops the size, so the loop pins only that each kind from 9 to 32 finds itself
    // again.
    for (uint32_t kind = 9; kind <= 32; ++kind)
        EXPECT_EQ(HatchFromName(S(PatternGetName(kind))) & 0xFFFF, kind);
    EXPECT_EQ(S(PatternGetSizedName(1, 8)), "HLh_8");
    EXPECT_EQ(S(PatternGetSizedName(1, 0)), "HLh_0");
    EXPECT_EQ(PatternFromName("HLc_12"), 4096u + 6 + (12u << 16));
    // Each of the two low hex digits is a value divided by 16: in 0x28F3, F gives 240 and 3 gives
    // 48. Bit 0x800 is set for GR and clear for GL.
    EXPECT_EQ(S(GradientGetName(0x28F3)), "GR_240_48");
    EXPECT_EQ(S(GradientGetName(0x2035)), "GL_48_80");
    EXPECT_EQ(GradientFromName("GR_240_48"), 0x28F3u);
    EXPECT_EQ(GradientFromName("GL_48_80"), 0x2035u);
    EXPECT_EQ(FillFromName("F_50"), 4u);
    EXPECT_EQ(FillFromName("Fx"), 1u);
    EXPECT_EQ(UnitCodeFromName("km"), 0);
    EXPECT_EQ(UnitCodeFromName("dm"), 3);
    DataBuffer b;
    DataWriteUnit(&b, "unit", 7);
    EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), "unit pt\n");
    EXPECT_EQ(ExtensionKindFromValue("xJp1"), FourCC('x', 'J', 'p', '1'));
    EXPECT_EQ(ExtensionKindFromValue("jpeg"), FourCC('j', 'p', 'e', 'g'));
    // A kind packs four characters, so a value of five gives 0 instead of being cut.
    EXPECT_EQ(ExtensionKindFromValue("gif2x"), 0u);
    EXPECT_EQ(S(ExtensionKindName(FourCC('x', 'P', 'i', 'c'))), "pdf");
}

TEST(KeyNames, CustomDashesAreStoredAsDefinitions) {
    GraphicRecord g{};
    // The styles must exist before a custom dash is read, because the reader stores the new
    // definition in this record.
    GraphicCreateStyles(&g);
    uint32_t code = DashFromName(&g, "6_2");
    // Codes from 256 up are custom, and code minus 256 is the definition's index. The test stops
    // here on a smaller code, since the subtraction below would wrap.
    ASSERT_GE(code, 256u);
    EXPECT_EQ(S(DashGetCustomName(&g, int32_t(code - 256))), " 6_2");
    EXPECT_EQ(DashFromName(&g, "6_2"), code) << "an equal definition is found again";
    uint32_t other = DashFromName(&g, "8_3.5_1_3");
    EXPECT_NE(other, code);
    EXPECT_EQ(S(DashGetCustomName(&g, int32_t(other - 256))), " 8_3.5_1_3");
    EXPECT_EQ(DashFromName(&g, "7"), 0u) << "a single length names no pattern";
    GraphicDisposeStyles(&g);
}

TEST(KeyNames, HeaderWords) {
    struct PaperCase {
        int32_t format;
        const char* line;
    } papers[] = {{0, "k A4_hoch\n"}, {9, "k A3_quer\n"}, {15, "k A-_quer\n"}, {18, "k A2_hoch\n"}};
    for (const PaperCase& c : papers) {
        DataBuffer b;
        DataWritePaper(&b, "k", c.format);
        EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), c.line);
    }
    // Bit 8 means quer, so A3 is 1 and A3_quer is 9. In quer_A3 the orientation is not at the end
    // and is ignored, leaving 1. The unknown A5 gives 0, the same value as A4_hoch.
    EXPECT_EQ(PaperFromName("A3_quer"), 9);
    EXPECT_EQ(PaperFromName("quer"), 8);
    EXPECT_EQ(PaperFromName("quer_A3"), 1);
    EXPECT_EQ(PaperFromName("A5"), 0);
    EXPECT_EQ(NormFromName("EN 81346-2"), 2u);
    EXPECT_EQ(NormFromName("EN81346-2"), 0u);
    // The lambda adapts a writer whose signature differs from the one Line takes. Norm 9 has no
    // name, so only the key is written.
    EXPECT_EQ(Line(
                  +[](DataBuffer* b, std::string_view k, uint32_t v) { return DataWriteNorm(b, k, v); }, 9),
              "k\n");
    EXPECT_EQ(Line(DataWriteBmk, 0x4415), "k bks_pre_anl_upr\n");
    EXPECT_EQ(BmkFromName("bks_pre_anl_upr"), 0x4415u);
    EXPECT_EQ(Line(DataWriteBmk, 3), "k man\n");
    EXPECT_EQ(OptionsFromName("snap grid watermark"), 0x2019u);
    EXPECT_EQ(Line(DataWriteOptions, 0), "k\n");
    EXPECT_EQ(Line(DataWriteOptions, 0x918), "k snap grid color memos\n");
    // The mask works in reverse: a written word stands for a cleared bit. All bits set therefore
    // writes no word, and ken with typ clears 0x41, turning 0xFFFF into 0xFFBE.
    EXPECT_EQ(Line(DataWriteHide, 0xFFFF), "k\n");
    EXPECT_EQ(HideFromName(""), 0xFFFFu);
    EXPECT_EQ(HideFromName("ken typ"), 0xFFBEu);
    // Only whole words count: a longer or shorter token that begins like one, or one in another case, is none.
    EXPECT_EQ(HideFromName("kenx ke ORT ort_tx4"), 0xF7FBu);
    for (uint32_t hide : {0x8000u, 0xFFBEu, 0x8FF0u})
        EXPECT_EQ(HideFromName(Line(DataWriteHide, hide).substr(2)), hide | 0x8000);
    EXPECT_EQ(Line(DataWriteConnum, 1), "k path\n");
    EXPECT_EQ(ConnumFromName("page"), 2u);
    DataBuffer b;
    DataWriteGrid(&b, "k", 3);
    EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), "k 1pt\n");
    EXPECT_EQ(GridFromName("2.5mm"), 10);
    EXPECT_EQ(GridFromName("0.5pt"), 0.5f);
    EXPECT_EQ(Line(DataWriteSide, 3), "k R\n");
    EXPECT_EQ(Line(DataWriteSymbolId, 0), "k 0\n");
    uint32_t id = SymbolIdFromText("ETA001");
    // Id 0 is written as a plain 0, so the text check below only means something for a nonzero id.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Line(DataWriteSymbolId, id), "k ETA001\n");
}

TEST(KeyNames, SymbolKindsAndContacts) {
    struct Case {
        uint32_t kind;
        const char* name;
        uint32_t readBack;
    } cases[] = {{0x1C01, "MGer_A", 0x1C01},
                 {0x0C01, "mGer_A", 0x0C01},
                 {0x1480, "LZus", 0x1480},
                 {0x0300, "lKle", 0x0300},
                 {0x1505, "LKon_TO", 0x1505},
                 {0x0611, "lMod_017", 0x0611},
                 {0x1611, "LMod_DO", 0x1611},
                 {32, "lCom", 32},
                 {0x1020, "", 0},
                 {0x1111, "LAbb_inp", 0x1111},
                 {0x1203, "LKab_C", 0x1203},
                 {0x1E02, "MMod_B", 0x1E02}};
    // Bit 0x1000 makes the first letter a capital and 0x800 turns L into M. The three bits below
    // choose the family, so 0x1E02 is M, family 6, MMod_B. Low byte 0x11 is written as DO with the
    // capital but as the number 017 without it.
    for (const Case& c : cases) {
        EXPECT_EQ(S(SymKindGetName(c.kind)), c.name) << std::hex << c.kind;
        if (*c.name) {
            EXPECT_EQ(SymKindFromName(c.name), c.readBack) << c.name;
        }
    }
    EXPECT_EQ(SymKindFromName("LCom"), 32u);
    EXPECT_EQ(SymKindFromName("MGer"), 0x1000u);
    EXPECT_EQ(SymKindFromName("Lx"), 0u);
    EXPECT_EQ(SymKindFromName("XGer_A"), 0u);
    EXPECT_EQ(SymKindFromName("LMod_AI"), 0x1612u);
    // An unknown suffix keeps the family and the capital bit, so only the low byte is lost.
    EXPECT_EQ(SymKindFromName("LAbb_xyz"), 0x1100u);
    EXPECT_EQ(SymKindFromName("lAbb_inp"), 0x0111u);
    EXPECT_EQ(ContactKindFromName("NO", 0), 2u);
    ShortString n;
    ContactKindAppendName(n, 25);
    EXPECT_EQ(n.length, 0);
    // The number is the high byte, so 0x0D gives 13, and the low four bits are the contact kind.
    // The bits between carry the variant, as the 0x20 in 0x0122 shows.
    EXPECT_EQ(Line(DataWriteContactLabel, 0x0D02), "k NO_13\n");
    EXPECT_EQ(Line(DataWriteContactLabel, 0x0122), "k NO_1_1\n");
    EXPECT_EQ(ContactLabelFromName("NO_1_1"), 0x0122u) << "the variant is read back";
    EXPECT_EQ(ContactLabelFromName("NC_120"), 0x7801u) << "numbers above 99 keep their value";
    EXPECT_EQ(TextFieldKindFromName("knx"), 64u);
    EXPECT_EQ(TextFieldKindFromName("8"), 64u);
    EXPECT_EQ(TextFieldKindFromName("3"), 3u);
    EXPECT_EQ(MarkFromName("x sel"), 0x1000u);
    EXPECT_EQ(MarkFromName("  sel"), 0u);
    // A zero mark writes no line at all, unlike the unnamed rail kind below, which still writes
    // its key.
    EXPECT_EQ(Line(DataWriteMark, 0), "");
    EXPECT_EQ(Line(DataWriteRailKind, 5), "k\n");
    EXPECT_EQ(RailKindFromName("cond"), 210u);
}

TEST(KeyNames, ObjectAndFieldKinds) {
    struct Case {
        uint32_t status;
        uint32_t first;
        const char* line;
    } cases[] = {{0x4004A4, 36, "Obj Rect_lck_arr\n"},
                 {0x4004A8, 36, "Obj Poly_lck\n"},
                 {0x3A9, 36, "Obj CPath\n"},
                 {0x2A9, 36, "Obj SPath\n"},
                 {0xC5, 355, "Obj sPnt\n"},
                 {0xC5, 64, "Obj sAns\n"},
                 {0xAD, 36, ""},
                 {0x4000C1, 64, "Obj sKen\n"},
                 {0x7C, 15, "Obj GEnd\n"},
                 {0xE3, 355, "Obj sPnt\n"},
                 {0x400483, 19, "Obj GBeg_lck_arr\n"}};
    // The status alone does not decide the name: 0xC5 is sPnt with 355 but sAns with 64. The
    // return value must equal the bytes written, which is 0 for the status that yields no line.
    for (const Case& c : cases) {
        DataBuffer b;
        int32_t n = DataWriteObjKind(&b, c.status, c.first);
        EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), c.line);
        EXPECT_EQ(n, int32_t(std::string(c.line).size()));
    }
    struct FeldCase {
        uint32_t kind;
        const char* line;
        uint32_t readBack;
    } felds[] = {{0x13, "kind Pro_3\n", 0x13}, {0x26, "kind Pge_tit_2\n", 0x26},
                 {0x23, "kind Pge_0\n", 0},    {0x89, "kind Mod_tx1\n", 0x89},
                 {0x40, "kind 0\n", 0},        {0x3A, "kind Pge_link\n", 0x3A}};
    for (const FeldCase& c : felds) {
        DataBuffer b;
        DataWriteFeldKind(&b, c.kind);
        std::string line(b.bytes.begin(), b.bytes.end());
        EXPECT_EQ(line, c.line);
        // Five characters remove "kind " and the sixth is the newline, so "kind Pro_3\n" leaves
        // Pro_3.
        EXPECT_EQ(FeldKindFromName(line.substr(5, line.size() - 6)), c.readBack) << c.line;
    }
    EXPECT_EQ(FeldKindFromName("Pge_tit"), 0x24u);
    EXPECT_EQ(FeldKindFromName("Mod_xyz"), 0x80u);
    EXPECT_EQ(FeldKindFromName("Pge_zzz"), 0u);
    // A date field carries its pattern and finds it again in the same table.
    DataBuffer b;
    // The low byte 0x2C is the date field and the next byte, 2, the index of its pattern. The
    // expected value looks that pattern up again, so it follows the table if an equal pattern
    // stands earlier.
    DataWriteFeldKind(&b, 0x22C);
    std::string line(b.bytes.begin(), b.bytes.end());
    EXPECT_EQ(FeldKindFromName(line.substr(5, line.size() - 6)),
              uint32_t(0x2C + (DateGetFormatIndex(DateFormatTable[2]) << 8)));
}

TEST(KeyNames, ListKindsAndColumns) {
    EXPECT_EQ(Line(DataWriteListKind, 0x5500), "k Ger_box_row\n");
    EXPECT_EQ(ListKindFromName("Ger_box_row"), 0x5500u);
    EXPECT_EQ(ListKindFromName("Xyz_box"), 0x1000u);
    struct Case {
        uint32_t column;
        const char* name;
    } cases[] = {{0x0501, "ger_ken"}, {0x0A91, "stk_pos"}, {0x0582, "art_num"}, {0x05F2, "pge_vis"},
                 {0x0E41, "sec_ken"}, {0x0C92, "box_cnt"}, {0x0963, "mod_ort"}, {0x0625, "kab_ans"},
                 {0x05E3, "pro_tx3"}, {0x010C, "pge_cre"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Line(DataWriteListColumn, c.column), std::string("k ") + c.name + "\n");
        // The reader gets the list's family from the caller, because the prefix does not settle
        // it: pge_cre belongs to 0x100 here and pge_vis to 0x500.
        EXPECT_EQ(ListColumnFromName(c.name, c.column & 0xF00, 0), c.column) << c.name;
    }
    EXPECT_EQ(ListColumnFromName("stk_cnt", 0x0A00, 0), 0x0A92u);
    EXPECT_EQ(ListColumnFromName("ger_que", 0x0500, 0), 0x0506u);
    // With an unknown prefix the suffix is still tried against the given list: ken gives column 1
    // in 0x600, but 0xC00 returns the bare family.
    EXPECT_EQ(ListColumnFromName("zzz_ken", 0x0600, 0), 0x0601u);
    EXPECT_EQ(ListColumnFromName("zzz_ken", 0x0C00, 0), 0x0C00u);
    EXPECT_EQ(ArticleFieldFromName("wei", 0), 20);
    EXPECT_EQ(ArticleFieldFromName("ean", 0), 23);
    EXPECT_EQ(ArticleFieldFromName("xyz", 0), 0);
    DataBuffer b;
    DataWriteArticleField(&b, "kind", 17);
    EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), "kind bez\n");
    EXPECT_EQ(ListChoiceFromName("ort"), 32u);
}
