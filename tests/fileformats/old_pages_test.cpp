// Old binary pages: the old settings coded as today's, a generated page with every object kind converted and read
// back in place, the same page saved and reopened unchanged, and damaged counts, offsets and sizes refused or left
// out without reading outside the data.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/ui_languages.h"
#include "fileformats/file_header.h"
#include "fileformats/old_pages.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "texts/text_lookup.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// An old object of one main item (and attributes before it).
OldObject Obj(uint32_t status, const char* tag, std::vector<std::vector<uint8_t>> items) {
    OldObject o;
    o.status = status;
    o.tag = tag;
    for (const auto& i : items)
        o.items.insert(o.items.end(), i.begin(), i.end());
    return o;
}

std::vector<uint8_t> LineStyle(uint16_t kind, uint32_t width) {
    return OldItem(32, BigBytes{}.U16(kind).U16(0).U32(width).U32(0));
}

std::vector<uint8_t> TextStyle(uint32_t sizeFixed) {
    return OldItem(64, BigBytes{}.U16(0).U16(0).U32(sizeFixed).U16(0).U16(256).U32(0));
}

// A page with layers, a style table, a drawing-stream extension and objects of many kinds; objects are listed in the
// order their kinds appear in `kKinds`.
OldPageContent SamplePage() {
    OldPageContent s;
    s.layers = {{3, 0x300, "Old name", {}}, {1, 0x304, "Wires", {1, 7, 2, 3}}};
    s.styles = {BigBytes{}.U32(36).Tag("dash").U32(0).U32(0).U32(3).U32(0).U32(4).U32(2).U32(1).b};
    const int16_t sb[4] = {0, 0, 20, 20};
    s.extensions = {{"xStm", 1, OldStream(0x12345, 0x1802, {OldRectItem(148, 0, 0, 20, 20)}, sb)}};
    uint32_t layer1 = 1u << 24;
    s.objects = {
        Obj(layer1 | 0xA2, "line", {LineStyle(0, 0x16AD5), OldItem(162, BigBytes{}.Fixed(8).Fixed(8).Fixed(108).Fixed(8))}),
        Obj(layer1 | 0xA4, "rect", {OldItem(49, BigBytes{}.U16(0).U16(9)), OldRectItem(164, 108, 60, 40, 20)}),
        Obj(0xAE, "text", {TextStyle(10 << 16), OldRectItem(174, 200, 300, 80, 20, BigBytes{}.U16(0).U16(0).PStr("Motor \x80"))}),
        Obj(0x4A8, "poly", {OldItem(168, BigBytes{}.Fixed(50).Fixed(50).Fixed(90).Fixed(50).Fixed(70).Fixed(80))}),
        Obj(0xA6, "oval", {OldRectItem(166, 300.5, 400, 10, 10)}),
        Obj(0xA7, "arc ", {OldRectItem(167, 300, 500, 40, 40, BigBytes{}.Fixed(90).Fixed(45))}),
        Obj(0xB8, "feld", {OldRectItem(184, 400, 700, 100, 12, BigBytes{}.U16(0x210).U16(0).PStr("12"))}),
        Obj(0xB6, "list",
            {OldRectItem(182, 40, 100, 300, 200,
                         BigBytes{}.Fixed(12).Fixed(10).U16(0x400).U16(0).U16(0).U16(7).U16(1).U16(2).U16(1).U16(0)
                             .U16(5).U16(6)),
             OldItem(102, BigBytes{}.Fixed(60).U16(8).U16(0).U16(0).U16(0).Fixed(9).U16(0).U16(0).U32(0).U16(0)
                              .U16(1).Fixed(9).U16(0).U16(1).U32(0).U16(0).U16(0).PStr("Name", 4))}),
        Obj(0x84, "sBeg", {OldRectItem(132, 500, 100, 40, 40)}),
        Obj(0xB1, "symb",
            {OldPointItem(98, 520, 120), OldRectItem(177, 500, 100, 20, 20, BigBytes{}.U16(0x1802).U16(1).U16(0).U16(1))}),
        Obj(0xC1, "sFld", {OldRectItem(193, 530, 100, 30, 10, BigBytes{}.U16(0).U16(0).PStr("-K1"))}),
        Obj(0x7B, "sEnd", {}),
        Obj(0x84, "sBeg", {OldRectItem(132, 600, 100, 40, 40)}), // an empty group, dropped
        Obj(0x7B, "sEnd", {}),
    };
    return s;
}

constexpr uint32_t kKinds[] = {0xA2, 0xA4, 0xAE, 0xA8, 0xA6, 0xA7, 0xB8, 0xB6, 0x84, 0xB1, 0xC1, 0x7B};

class OldPages : public ::testing::Test {
protected:
    TempFolder temp;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
    }
    void TearDown() override {
        OldConvertSetFault(nullptr);
        TestProjectClose();
    }
    // Imports the bytes and writes today's page file; its path.
    std::string Convert(const std::string& bytes, OSStatusCode expected = kStatusOK) {
        OldPageImport page{};
        OSStatusCode status = DocImportImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), page);
        EXPECT_EQ(status, kStatusOK);
        std::string out = temp / "converted.vrd";
        EXPECT_EQ(DocConvertWriteFile(out, page), expected);
        DocImportRelease(page);
        return out;
    }
};

FloatRect MainFrame(GraphicRecord* g, int32_t i) {
    ObjectEntry* e = ObjIndexEntry(g, i);
    uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
    FloatRect r{};
    if (item) std::memcpy(&r, item + 4, sizeof r);
    return r;
}

} // namespace

TEST_F(OldPages, GridCodes) {
    struct Case {
        uint32_t old;
        int32_t code;
    } cases[] = {{0x10000, 1},    {0x16AD5, 2},     {0, 10},         {0x2D5AA, 4},     {0x5AB54, 8},
                 {0xE2C52, 20},   {0x100000, 20},   {0x20000, 2},    {0x40000, 5},     {0x30000, 10},
                 {0x12345, 10},   {0xFFFFFFFF, 10}, {0xFFFFFFF3, 4}, {0x12000000, 0},  {0x80000005, 8},
                 {0x80000007, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(DocImportGrid(int32_t(c.old)), c.code) << std::hex << c.old;
}

TEST_F(OldPages, UnitsAndScales) {
    for (auto [text, unit] : {std::pair{"mm", 1}, {"cm", 2}, {"dm", 3}, {"m", 4}, {"pt", 0}, {"", 0}, {"MM", 0}})
        EXPECT_EQ(DocImportUnit(ShortStringFrom(text)), unit) << text;
    for (auto [scale, expected] : {std::pair{0.0005f, 1.0f}, {5000.0f, 1.0f}, {2.34567f, 2.346f}, {1000.0f, 1000.0f},
                                   {0.001f, 0.001f}, {NAN, 1.0f}})
        EXPECT_FLOAT_EQ(DocImportScale(scale), expected) << scale;
}

TEST_F(OldPages, GeometryPlacesTheDrawingAreaOnTheFrame) {
    struct Case {
        const char* what;
        uint16_t format;
        int16_t left, top;
        float pathsShift[2]; // added to the paths origin by the A4 conventions
        bool fromZero[2];    // the writer offset computed from 0 instead of the area
    } cases[] = {
        {"A4 portrait", 0, 8, 8, {0, 0}, {false, false}},
        {"A4 portrait at left 32", 0, 32, 8, {40, 0}, {true, false}},
        {"A4 landscape at top 32", 8, 8, 32, {0, 40}, {false, true}},
        {"A3 at left 32 is not moved", 1, 32, 8, {0, 0}, {false, false}},
    };
    for (const Case& c : cases) {
        OldPageImport page{};
        page.pageFormat = c.format;
        int16_t draw[4] = {c.top, c.left, 792, 1128}, paths[4] = {10, -56, 128, 128};
        DocImportGeometry(page, draw, paths);
        FloatRect sheet{}, frame{};
        PaperGetFramePt(sheet, frame, c.format, 1.25f);
        EXPECT_EQ(page.res, 90) << c.what;
        EXPECT_FLOAT_EQ(page.paths[0], frame.x - std::nearbyint((c.left + 56) * 1.25) + c.pathsShift[0]) << c.what;
        EXPECT_FLOAT_EQ(page.paths[1], frame.y - std::nearbyint((c.top - 10) * 1.25) + c.pathsShift[1]) << c.what;
        EXPECT_FLOAT_EQ(page.paths[2], 160) << c.what;
        EXPECT_FLOAT_EQ(page.dx, frame.x - (c.fromZero[0] ? 0 : std::nearbyint(c.left * 1.25))) << c.what;
        EXPECT_FLOAT_EQ(page.dy, sheet.h - frame.y + (c.fromZero[1] ? 0 : std::nearbyint(c.top * 1.25))) << c.what;
        EXPECT_GE(page.zero[0], 0) << c.what;
    }
}

TEST_F(OldPages, EveryObjectLandsInPlaceAndReadsBack) {
    std::string path = Convert(OldPageFile(SamplePage()));
    std::string text = ReadFile(path);
    ASSERT_EQ(text.substr(4, 8), "xDocv100");
    // Values coded the old way, as today's.
    for (const char* line : {"\nlsize 2\n", "\ntsize 12\n", "\nfkind HLh_8\n", "\ngrid 5pt\n", "\nunit mm\n",
                             "\nname Wires\n", "\nstate dxf show plot\n", "\ncolor 7\n",
                             "\nsymbol ", "\nkind Pge_num\n", "\ncolumns 1\n", "\nrow 5\n", "\nrow 6\n",
                             // The old system font (0) stands for the default face, which draws.
                             "\ntfont Helvetica\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Layer 1, which holds all objects, is named as the list of layers names it in the program's language.
    ShortString all;
    GetListText(all, 3, 22, -1);
    EXPECT_NE(text.find("\nname " + std::string(ShortStringView(all)) + "\n"), std::string::npos);
    EXPECT_EQ(text.find("Old name"), std::string::npos);
    EXPECT_NE(text.find("Motor \xC3\x84"), std::string::npos); // Mac OS Roman 0x80 as UTF-8

    GraphicHandle g = NewTestPage();
    ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g.get()), int32_t(std::size(kKinds)));
    for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i)
        EXPECT_EQ(ObjIndexEntry(g.get(), i)->status & 0xFF, kKinds[i - 1]) << i;
    EXPECT_EQ(ObjIndexEntry(g.get(), 1)->status >> 24, 1u);

    // The old drawing area's corner (8, 8) is the frame's corner; one point is 1.25 units.
    float fx = g->draw.x, fy = g->draw.y;
    FloatRect rect = MainFrame(g.get(), 2);
    EXPECT_FLOAT_EQ(rect.x, fx + 125);
    EXPECT_FLOAT_EQ(rect.y, fy + 65);
    EXPECT_FLOAT_EQ(rect.w, 50);
    EXPECT_FLOAT_EQ(rect.h, 25);
    // A fraction is kept.
    FloatRect oval = MainFrame(g.get(), 5);
    EXPECT_FLOAT_EQ(oval.x, fx + (300.5f - 8) * 1.25f);
    // The polygon closed by its index entry repeats its first point.
    EXPECT_NE(text.find("\npoly 4\n"), std::string::npos);
}

TEST_F(OldPages, ConvertedPageSavesAndReopensUnchanged) {
    // The converted page is of release 1, which the page reader brings up to date once; from the first save on, a
    // save and a reopen change nothing.
    std::string path = Convert(OldPageFile(SamplePage()));
    std::string files[2];
    for (int round = 0; round < 2; ++round) {
        TestProjectClose();
        TestProjectOpen();
        GraphicHandle g = NewTestPage();
        ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK) << round;
        ASSERT_EQ(ObjIndexCount(g.get()), int32_t(std::size(kKinds))) << round;
        std::string saved = temp / ("saved" + std::to_string(round) + ".vrd");
        ASSERT_EQ(DocWriteFile(saved, g.get()), kStatusOK) << round;
        files[round] = ReadFile(saved);
        path = saved;
    }
    EXPECT_EQ(files[1].substr(files[1].find("\nHEADER\n")), files[0].substr(files[0].find("\nHEADER\n")));
}

TEST_F(OldPages, OutdatedPicturesFailWith17AfterWriting) {
    OldPageContent s = SamplePage();
    s.extensions.push_back({"xPic", 1, {1, 2, 3, 4}});
    std::string path = Convert(OldPageFile(s), 17);
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("\nEXTENSION 2\n"), std::string::npos);
    EXPECT_EQ(text.find("\nExt 2\n"), std::string::npos);
}

TEST_F(OldPages, DamagedDataIsRefusedOrLeftOut) {
    std::string good = OldPageFile(SamplePage());
    size_t stream = good.find("gStm") - 4, index = good.find("gObj") - 4, layers = good.find("layr") - 4;
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::string b = good;
        for (size_t k = 0; k < bytes.size(); ++k)
            b[at + k] = char(bytes[k]);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        OSStatusCode status;
    } cases[] = {
        {"wrong version", with(8, {'v', '1', '0', '0'}), kStatusBadVersion},
        {"chunk beyond the file", with(layers, {0x7F, 0xFF, 0xFF, 0xFF}), kStatusFileDamaged},
        {"layer count beyond the chunk", with(layers + 12, {0, 0, 0, 9}), kStatusFileDamaged},
        {"index count beyond the chunk", with(index + 12, {0, 0, 0, 99}), kStatusFileDamaged},
        {"block size beyond the stream", with(stream + 16, {0x00, 0x7F, 0xFF, 0xFF}), kStatusFileDamaged},
        {"item size below 4", with(stream + 24 + 2, {0, 2}), kStatusOK},
        {"item size beyond its block", with(stream + 24 + 2, {0x7F, 0xF0}), kStatusOK},
        {"index offset beyond the stream", with(index + 16 + 4, {0x7F, 0, 0, 0}), kStatusOK},
        {"cut in the middle", good.substr(0, stream + 40), kStatusFileDamaged},
    };
    for (const Case& c : cases) {
        OldPageImport page{};
        OSStatusCode status = DocImportImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), page);
        EXPECT_EQ(status, c.status) << c.what;
        if (status == kStatusOK) {
            std::string out = temp / "damaged.vrd";
            EXPECT_EQ(DocConvertWriteFile(out, page), kStatusOK) << c.what;
            EXPECT_EQ(page.dropped, 1u) << c.what; // the first object is left out, the rest stays
            GraphicHandle g = NewTestPage();
            EXPECT_EQ(DocReadFile(out, g.get()), kStatusOK) << c.what;
            EXPECT_EQ(ObjIndexCount(g.get()), int32_t(std::size(kKinds)) - 1) << c.what;
        }
        DocImportRelease(page);
    }
}

// Layer 1 of an old page holds all its objects: the converted page names it as the list of layers does in the
// program's language, and the reader gives it the name of layer 0 in that language.
TEST_F(OldPages, TheLayerOfAllObjectsIsNamedInTheProgramsLanguage) {
    uint16_t saved = UILanguages[0];
    for (uint16_t language : {kLanguageEnglish, kLanguageGerman, kLanguageFrench}) {
        UILanguages[0] = language;
        ShortString all, first;
        GetListText(all, 3, 22, -1);
        GetListText(first, 3, 22, 0);
        std::string path = Convert(OldPageFile(SamplePage()));
        EXPECT_NE(ReadFile(path).find("\nname " + std::string(ShortStringView(all)) + "\n"), std::string::npos)
            << language;
        GraphicHandle g = NewTestPage();
        ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
        ShortString name;
        LayerNameAtOffset(g.get(), LayerRecord(g->layers, 0)->offset, name);
        EXPECT_EQ(ShortStringView(name), ShortStringView(first)) << language;
    }
    UILanguages[0] = saved;
}

// The symbols of old pages take their kinds from their label fields and drawing streams: a device tag field makes
// a main reference; under the field-code conversion an alias's device tag becomes its text field 1 and its text
// fields move up by one (text field 4 among them); an interruption point drawn by the manual symbol (identifier 7939 and its stamp) takes the
// kind 0x102 in its stream.
TEST_F(OldPages, SymbolsTakeTheKindsTheirFieldsAndStreamsGive) {
    // A drawing stream head: size, identifier, kind flag, kind, stamp, bounds; then the end item.
    BigBytes manual;
    manual.U32(0).U32(7939).U16(0).U16(0x100).U32(0xC4ACB852).I16(0).I16(0).I16(20).I16(20).Raw(OldEndItem());
    auto symbol = [](uint16_t kind, uint16_t ext) {
        return Obj(0xB1, "symb", {OldRectItem(177, 500, 100, 20, 20, BigBytes{}.U16(kind).U16(0).U16(0).U16(ext))});
    };
    auto field = [](uint32_t code) {
        return Obj(code, "sFld", {OldRectItem(uint16_t(code), 530, 100, 30, 10, BigBytes{}.U16(0).U16(0).PStr("x"))});
    };
    OldPageContent page;
    page.extensions = {{"xStm", 1, manual.b}};
    page.objects = {
        Obj(0x84, "sBeg", {OldRectItem(132, 500, 100, 40, 40)}), symbol(0x0C01, 0), field(193), Obj(0x7B, "sEnd", {}),
        Obj(0x84, "sBeg", {OldRectItem(132, 500, 100, 40, 40)}), symbol(0x0180, 0), field(193), field(201),
        field(204), Obj(0x7B, "sEnd", {}),
        Obj(0x84, "sBeg", {OldRectItem(132, 500, 100, 40, 40)}), symbol(0x0100, 1), Obj(0x7B, "sEnd", {}),
    };
    struct Case {
        bool conversion;
        uint32_t aliasFields[3]; // the kinds of the alias's three fields after reading
    } cases[] = {{true, {0xC9, 0xCA, 0xCD}}, {false, {0xC1, 0xC9, 0xCC}}};
    for (const Case& c : cases) {
        FieldCodeConversionSet(c.conversion);
        std::string path = Convert(OldPageFile(page));
        GraphicHandle g = NewTestPage();
        ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
        std::vector<uint32_t> kinds, symbols;
        for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i) {
            ObjectEntry* e = ObjIndexEntry(g.get(), i);
            kinds.push_back(e->status & 0xFF);
            uint8_t* item = ObjFindMainItem(g.get(), e->offset);
            if ((e->status & 0xFF) == kKindSymb) symbols.push_back(ItemU32(item, offsetof(SymbItem, kind)));
        }
        ASSERT_EQ(kinds.size(), 13u) << c.conversion;
        // The alias, a main reference now, is written as the interruption point its class names (0x1100).
        EXPECT_EQ(symbols, (std::vector<uint32_t>{0x1C01, 0x1100, 0x100})) << c.conversion;
        EXPECT_EQ(kinds[6], c.aliasFields[0]) << c.conversion;
        EXPECT_EQ(kinds[7], c.aliasFields[1]) << c.conversion;
        EXPECT_EQ(kinds[8], c.aliasFields[2]) << c.conversion << ": the alias's text field 4 moves up too";
        // The stream of the interruption point names its direction.
        std::string text = ReadFile(path);
        EXPECT_NE(text.find("\nsecs 3299653714\nkind lAbb_nxt\n"), std::string::npos) << c.conversion;
    }
    FieldCodeConversionSet(true);
}

// The old page's interruption points name their direction by the whole kind: the two old codes of each incoming and
// outgoing point write the same name as today's code, and a point drawn by the automatic symbol (identifier 7940
// and its stamp) takes the kind 0x101 in its stream.
TEST_F(OldPages, InterruptionPointsKeepTheirDirection) {
    BigBytes automatic;
    automatic.U32(0).U32(7940).U16(0).U16(0x100).U32(0xC4ACB86A).I16(0).I16(0).I16(20).I16(20).Raw(OldEndItem());
    struct Case {
        uint16_t kind;
        const char* name;
    } cases[] = {{257, "lAbb_prv"}, {258, "lAbb_nxt"}, {273, "lAbb_inp"}, {401, "lAbb_inp"},
                 {274, "lAbb_out"}, {402, "lAbb_out"}, {0x103, "lAbb"}};
    OldPageContent page;
    page.extensions = {{"xStm", 1, automatic.b}};
    for (const Case& c : cases) {
        page.objects.push_back(Obj(0x84, "sBeg", {OldRectItem(132, 500, 100, 40, 40)}));
        page.objects.push_back(
            Obj(0xB1, "symb", {OldRectItem(177, 500, 100, 20, 20, BigBytes{}.U16(c.kind).U16(0).U16(0).U16(0))}));
        page.objects.push_back(Obj(0x7B, "sEnd", {}));
    }
    page.objects.push_back(Obj(0x84, "sBeg", {OldRectItem(132, 500, 100, 40, 40)}));
    page.objects.push_back(
        Obj(0xB1, "symb", {OldRectItem(177, 500, 100, 20, 20, BigBytes{}.U16(0x100).U16(0).U16(0).U16(1))}));
    page.objects.push_back(Obj(0x7B, "sEnd", {}));
    std::string text = ReadFile(Convert(OldPageFile(page)));
    std::vector<std::string> names;
    for (size_t at = text.find("\nkind "); at != std::string::npos; at = text.find("\nkind ", at + 1))
        names.push_back(text.substr(at + 6, text.find('\n', at + 1) - at - 6));
    std::vector<std::string> expected;
    // The stream comes first among the extensions; the symbols follow in their order.
    expected.push_back("lAbb_prv");
    for (const Case& c : cases)
        expected.push_back(c.name);
    expected.push_back("lAbb");
    EXPECT_EQ(names, expected);
}
