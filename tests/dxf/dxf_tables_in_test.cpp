// DXF entity attributes and named tables: colours, line weights, line types with their dash styles, layers and
// their defaults, text styles and fonts, dimension styles, and blocks placed by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/graphic_stores.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "dxf_testutil.h"
#include "render/drawing_stream.h"

namespace {

struct PageHolder {
    GraphicRecord* g = DXFTestNewPage();
    ~PageHolder() { GraphicDispose(g); }
};

// Reads the table that follows its "TABLE" header in the text.
template <typename Reader> int32_t ReadTable(DXFImportContext& c, Reader reader) {
    return reader(c);
}

TEST(DXFAttributes, ColoursLineWeightsAndHiddenEntities) {
    DXFTestContext t("");
    EXPECT_EQ(DXFColor(t.c, 1), 0xFF0000u);
    EXPECT_EQ(DXFColor(t.c, 7), 0u);
    EXPECT_EQ(DXFColor(t.c, 256), 0u);
    EXPECT_EQ(DXFColor(t.c, 0), 0u);
    EXPECT_EQ(t.c.hidden, 0);
    // A negative index gives the colour of its positive counterpart and sets hidden bit 0, which
    // DXFColor above leaves alone. INT32_MIN has no positive counterpart in int32_t, so negating
    // it would overflow; it gives 0.
    EXPECT_EQ(DXFEntityColor(t.c, -1), 0xFF0000u);
    EXPECT_EQ(t.c.hidden & 1, 1);
    EXPECT_EQ(DXFEntityColor(t.c, INT32_MIN), 0u);

    struct Case {
        int32_t weight;
        bool shown;
        float width;
    };
    // 13 and 200 come out at 0.04 per unit, as 0.52 and 8.0, but 35 gives 1.5 and not 1.4, so the
    // width is no plain product. Negative weights give the thin line, as 35 does without
    // ShowLineWeight.
    const Case cases[] = {{35, true, 1.5f},         {35, false, kDXFThinLine}, {13, true, 0.52f},
                          {-1, true, kDXFThinLine}, {-3, true, kDXFThinLine},  {200, true, 8.0f}};
    for (const Case& test : cases) {
        t.c.options = test.shown ? DXFImportOptions::ShowLineWeight : 0;
        EXPECT_FLOAT_EQ(DXFLineWeight(t.c, test.weight), test.width) << test.weight;
    }
    t.c.options = DXFImportOptions::SheetMatch;
    EXPECT_FLOAT_EQ(DXFLineWeight(t.c, 50), kDXFSheetLine);
}

TEST(DXFAttributes, CommonGroupsActInFileOrder) {
    // A colour before the layer is overridden by the layer's; a colour after it overrides the layer's; a positive
    // colour never clears the hidden bit a switched-off layer set, a later group 60 does.
    PageHolder page;
    // The negative colour marks the layer as switched off: applying it gives the colour of index
    // 5, 0x0000FF, and sets hidden to 1.
    GraphicLayer off{};
    off.bits = kLayerDXF | kLayerShow;
    off.color = -5;
    LayerAdd(page.g, off, ShortStringFrom("Walls"));
    struct Case {
        const char* what;
        std::string groups;
        uint32_t color;
        uint16_t hidden;
    };
    // The names differ from "Walls" in case and still match. In the second case index 3 replaces
    // the layer's blue with green while hidden stays 1; in the third, group 60 with 0 clears it.
    // 16711680 is 0xFF0000 in decimal.
    const Case cases[] = {
        {"colour then layer", DXFGroups({{62, "1"}, {8, "WALLS"}, {0, "X"}}), 0x0000FF, 1},
        {"layer then colour", DXFGroups({{8, "walls"}, {62, "3"}, {0, "X"}}), 0x00FF00, 1},
        {"then visibility", DXFGroups({{8, "Walls"}, {60, "0"}, {0, "X"}}), 0x0000FF, 0},
        {"true colour", DXFGroups({{420, "16711680"}, {0, "X"}}), 0xFF0000, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DXFTestContext t(test.groups, page.g);
        // Groups change only the attributes they name, so an entity needs a known start: the last
        // case names neither layer nor visibility and expects hidden 0.
        DXFResetEntity(t.c);
        ShortString value;
        while (DXFReadGroup(t.c, value) > 0) {
            // The closing 0 group is passed on before the loop ends, and afterwards entityName
            // holds the next entity's name, so that group need not be read again.
            DXFReadCommonGroup(t.c, value);
            if (t.c.groupCode == 0) break;
        }
        EXPECT_EQ(t.c.color, test.color);
        EXPECT_EQ(t.c.hidden, test.hidden);
        EXPECT_EQ(ShortStringView(t.c.entityName), "X");
    }
}

TEST(DXFAttributes, LineTypesBecomeDashStylesOfThePage) {
    PageHolder page;
    std::string table = DXFGroups({{0, "LTYPE"},
                                   {2, "CONTINUOUS"},
                                   {73, "0"},
                                   {40, "0"},
                                   {0, "LTYPE"},
                                   {2, "dash_0003"},
                                   {73, "2"},
                                   {49, "1"},
                                   {49, "-1"},
                                   {0, "LTYPE"},
                                   {2, "Dashed"},
                                   {73, "3"},
                                   {49, "0.5"},
                                   {49, "-0.25"},
                                   {49, "0"},
                                   {0, "ENDTAB"}});
    DXFTestContext t(table, page.g);
    // Lengths are multiplied by the scale: 0.5 gives 2, the gap of -0.25 gives 1 without its sign,
    // and the dot of 0 is raised to 1. The period is their sum, 4.
    t.c.scale = 4;
    EXPECT_GT(DXFReadLineTypes(t.c), 0);
    EXPECT_EQ(ShortStringView(t.c.entityName), "ENDTAB");
    ASSERT_EQ(t.c.lineTypes.size(), 2u); // CONTINUOUS has fewer than two elements
    // The name dash_0003 stands for the style number it carries and adds no style to the page.
    // "Dashed" is stored as the page's dash style 1 and gets 256 + 1. Names must match in case,
    // and 0 means that none was found.
    EXPECT_EQ(DXFFindLineType(t.c, ShortStringFrom("dash_0003")), 3);
    EXPECT_EQ(DXFFindLineType(t.c, ShortStringFrom("Dashed")), 257);
    EXPECT_EQ(DXFFindLineType(t.c, ShortStringFrom("DASHED")), 0);
    EXPECT_EQ(DXFFindLineType(t.c, ShortStringFrom("Continuous")), 0);
    EXPECT_EQ(DXFFindLineType(t.c, ShortStringFrom("BYLAYER")), 0);
    ASSERT_EQ(GraphicStyleCount(page.g, kStyleDash), 1);
    DashPattern dash{};
    ASSERT_GT(StyleGetDash(page.g->styles, dash, 1), 0);
    ASSERT_EQ(dash.count, 3);
    EXPECT_FLOAT_EQ(dash.lengths[0], 2.0f);
    EXPECT_FLOAT_EQ(dash.lengths[1], 1.0f);
    EXPECT_FLOAT_EQ(dash.lengths[2], 1.0f); // a dot keeps one unit
    EXPECT_FLOAT_EQ(dash.period, 4.0f);
}

TEST(DXFAttributes, LayersAreAddedOnceAndGiveTheirDefaults) {
    PageHolder page;
    int32_t before = LayerCount(page.g);
    std::string table = DXFGroups({{0, "LAYER"},
                                   {2, "Walls"},
                                   {62, "1"},
                                   {370, "50"},
                                   {290, "0"},
                                   {0, "LAYER"},
                                   {2, "walls"},
                                   {62, "3"},
                                   {0, "LAYER"},
                                   {62, "2"},
                                   {0, "LAYER"},
                                   {2, "Gr\xFC"
                                       "n"},
                                   {62, "-3"},
                                   {0, "ENDTAB"}});
    DXFTestContext t(table, page.g, DXFImportOptions::ShowLineWeight);
    EXPECT_GT(DXFReadLayers(t.c), 0);
    // Two of the four entries stay: "walls" repeats "Walls" in another case, and the third has no
    // name. The repeat does not change the first entry, whose colour below is still index 1, not
    // 3.
    ASSERT_EQ(LayerCount(page.g), before + 2);
    EXPECT_FALSE(LayerGetBits(page.g, before) & kLayerPlot);
    EXPECT_TRUE(LayerGetBits(page.g, before + 1) & kLayerPlot);
    ShortString name;
    LayerGetName(page.g, before + 1, name);
    EXPECT_EQ(ShortStringView(name), "Gr\xC3\xBCn"); // kept in UTF-8

    EXPECT_EQ(DXFApplyLayer(t.c, ShortStringFrom("WALLS")), before);
    EXPECT_EQ(t.c.color, 0xFF0000u);
    EXPECT_FLOAT_EQ(t.c.lineWidth, 2.0f);
    EXPECT_EQ(t.c.hidden, 0);
    // The name comes in Latin-1 as in the file while the page keeps it in UTF-8, so it has to be
    // converted before it is compared.
    EXPECT_EQ(DXFApplyLayer(t.c, ShortStringFrom("Gr\xFC"
                                                 "n")),
              before + 1);
    EXPECT_EQ(t.c.hidden & 1, 1);
    // An unknown layer goes to the layer that was current when the import began; the attributes stay.
    t.c.color = 0x123456;
    EXPECT_EQ(DXFApplyLayer(t.c, ShortStringFrom("Nowhere")), t.c.layerBase);
    EXPECT_EQ(t.c.color, 0x123456u);
}

// Among thousands of layers an entity finds the first layer of its name as the layer table compares names (letters
// in either case), a layer the page had before the import among them; the table adds a name only no DXF layer
// has; layers added or renamed after a look-up are found by what they are now.
TEST(DXFAttributes, LayersAreFoundByNameAmongThousands) {
    PageHolder page;
    GraphicLayer own{};
    // Without kLayerDXF this counts as the page's own layer. The table therefore adds its "shared"
    // as layer before + 3000, yet a look-up by name finds this one first.
    own.bits = kLayerShow | kLayerPlot;
    LayerAdd(page.g, own, ShortStringFrom("Shared"));
    int32_t shared = LayerCount(page.g) - 1;
    int32_t before = LayerCount(page.g);
    std::string table;
    // Colour indexes run from 1 to 7 in turn, so neighbouring layers differ and a wrong hit shows
    // in the colour: L5 has 6, L2999 has 4.
    for (int k = 0; k < 3000; ++k)
        table += DXFGroups({{0, "LAYER"}, {2, "L" + std::to_string(k)}, {62, std::to_string(1 + k % 7)}});
    for (const char* name : {"shared", "l5"})
        table += DXFGroups({{0, "LAYER"}, {2, name}, {62, "5"}});
    table += DXFGroups({{0, "ENDTAB"}});
    DXFTestContext t(table, page.g);
    EXPECT_GT(DXFReadLayers(t.c), 0);
    ASSERT_EQ(LayerCount(page.g), before + 3001) << "\"shared\" is added beside the page's own layer, \"l5\" is not";
    // The byte 0x11 finds L1 because it differs from "1", 0x31, only in bit 0x20, the bit between
    // upper and lower case letters, which the comparison ignores here too. "l5" gives index 6 from
    // L5, not the 5 of its repeat, and "SHARED" the 0 of the page's own layer.
    const struct {
        const char* name;
        int32_t layer;
        uint32_t color;
    } cases[] = {
        {"L0", before, 0xFF0000},           {"L2999", before + 2999, DXFEntityColor(t.c, 1 + 2999 % 7)},
        {"l5", before + 5, DXFEntityColor(t.c, 6)}, {"L\x11", before + 1, DXFEntityColor(t.c, 2)},
        {"SHARED", shared, 0},              {"L3000", t.c.layerBase, 0x123456},
    };
    for (const auto& c : cases) {
        t.c.color = 0x123456;
        EXPECT_EQ(DXFApplyLayer(t.c, ShortStringFrom(c.name)), c.layer) << c.name;
        EXPECT_EQ(t.c.color, c.color) << c.name;
    }
    // A layer added after the look-ups.
    GraphicLayer added{};
    added.bits = kLayerDXF | kLayerShow | kLayerPlot;
    added.color = 3;
    LayerAdd(page.g, added, ShortStringFrom("L3000"));
    // L3000 was looked up in vain above; that result must not outlast the adding of a layer with
    // this name.
    int32_t late = LayerCount(page.g) - 1;
    EXPECT_EQ(DXFApplyLayer(t.c, ShortStringFrom("l3000")), late);
    EXPECT_EQ(t.c.color, DXFEntityColor(t.c, 3));
    // A layer renamed after it was found is no longer found by its old name, and is by its new one.
    LayerSetName(page.g, before + 7, ShortStringFrom("Moved"));
    // Whatever a look-up keeps about names has to follow a renaming: L7 now leads to the base
    // layer, and "moved" to the unchanged layer number.
    EXPECT_EQ(DXFApplyLayer(t.c, ShortStringFrom("L7")), t.c.layerBase);
    EXPECT_EQ(DXFApplyLayer(t.c, ShortStringFrom("moved")), before + 7);
}

TEST(DXFTextStyles, FontsFromStyleNamesAndFontFiles) {
    struct Case {
        const char* style;
        const char* file;
        int16_t font;
        int16_t face;
    };
    // A font named by the style wins over the file: "Helvetica" ignores cour.ttf, and "CourierB"
    // gives Courier with face 1, bold. "Standard" names no font, so the file decides, "arialbi"
    // giving bold 1 plus italic 2. Files that match nothing, such as ".shx", get Helvetica.
    const Case cases[] = {
        {"Standard", "txt", kDXFFontArialNarrow, 0},
        {"Standard", "isocp.shx", kDXFFontArialNarrow, 0},
        {"Standard", "romand.shx", kDXFFontArial, 1},
        {"Standard", "arial.ttf", kDXFFontArial, 0},
        {"Standard", "times.ttf", kDXFFontTimes, 0},
        {"Helvetica", "cour.ttf", kDXFFontHelvetica, 0},
        {"Standard", "C:\\FONTS\\ARIAL.TTF", kDXFFontHelvetica, 0},
        {"Standard", ".shx", kDXFFontHelvetica, 0},
        {"Standard", "ltypeshp.shx", kDXFFontHelvetica, 0},
        {"Standard", "arialbi.ttf", kDXFFontArial, 3},
        {"CourierB", "arial.ttf", kDXFFontCourier, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.style) + " / " + test.file);
        DXFTestContext t(DXFGroups({{0, "STYLE"}, {2, test.style}, {3, test.file}, {0, "ENDTAB"}}));
        EXPECT_GT(DXFReadTextStyles(t.c), 0);
        ASSERT_EQ(t.c.textStyles.size(), 1u);
        EXPECT_EQ(t.c.textStyles[0].font, test.font);
        EXPECT_EQ(t.c.textStyles[0].face, test.face);
    }
}

TEST(DXFTextStyles, WidthAndObliqueSetFacesAndStylesFillWhatATextLacks) {
    DXFTestContext t(DXFGroups({{0, "STYLE"},
                                {2, "A"},
                                {3, "arial.ttf"},
                                {40, "2.5"},
                                {41, "0.8"},
                                {50, "15"},
                                {0, "STYLE"},
                                {2, "B"},
                                {41, "1.5"},
                                {0, "ENDTAB"}}));
    EXPECT_GT(DXFReadTextStyles(t.c), 0);
    ASSERT_EQ(t.c.textStyles.size(), 2u);
    // Width 0.8 sets bit 32 and the oblique angle bit 2, together 34; width 1.5 sets 64.
    EXPECT_EQ(t.c.textStyles[0].face, 34);
    EXPECT_EQ(t.c.textStyles[1].face, 64);
    t.c.scale = 4;
    t.c.textFont = 0;
    t.c.textFace = 0;
    t.c.textSize = 0;
    EXPECT_EQ(DXFApplyTextStyle(t.c, ShortStringFrom("A")), -1);
    // The style's narrow bit, 32, turns Arial into Arial Narrow and is gone from the face, which
    // keeps only the 2.
    EXPECT_EQ(t.c.textFont, kDXFFontArialNarrow);
    EXPECT_EQ(t.c.textFace, 2);
    EXPECT_FLOAT_EQ(t.c.textSize, 2.5f * 10 / 7 * 4);
    // Style names are matched with their case: -1 reports a hit, 0 a miss.
    EXPECT_EQ(DXFApplyTextStyle(t.c, ShortStringFrom("a")), 0);
}

TEST(DXFDimStyles, DefaultsAndApplication) {
    DXFTestContext t(DXFGroups({{0, "DIMSTYLE"},
                                {2, "ISO"},
                                {40, "0"},
                                {140, "2.5"},
                                {176, "7"},
                                {177, "1"},
                                {75, "1"},
                                {175, "1"},
                                {0, "DIMSTYLE"},
                                {140, "9"},
                                {0, "ENDTAB"}}));
    EXPECT_GT(DXFReadDimStyles(t.c), 0);
    ASSERT_EQ(t.c.dimStyles.size(), 1u);
    // A dimension scale of 0 is read as 1, since a factor of 0 would leave no size at all. The
    // second style has no name and is dropped.
    EXPECT_FLOAT_EQ(t.c.dimStyles[0].dimScale, 1.0f);
    // An odd scale that would show in the result: the text size of 10 is 2.5 times 4, so the 17
    // does not enter into it.
    t.c.scale = 17;
    DXFApplyDimStyle(t.c, ShortStringFrom("ISO"));
    EXPECT_FLOAT_EQ(t.c.textSize, 10.0f);
    EXPECT_EQ(t.c.color, 0u);
    EXPECT_EQ(t.c.dimExtLineColor, 0xFF0000u);
    EXPECT_EQ(t.c.dimFlags, 1 | 8);
}

// The stream header's bounds set exactly (the builder rounds them outward).
void SetFrame(DataBuffer* s, FloatRect frame) {
    std::memcpy(DataBytes(s) + 16, &frame, sizeof frame);
}

TEST(DXFBlocks, PlacedByNameWithScaleAndRotation) {
    DXFTestContext t("");
    DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 0, 0);
    StreamAddOrigin(s, 10, 20);
    StreamAddMark(s, kStmEnd);
    SetFrame(s, {10, 20, 30, 40});
    t.c.blocks.push_back({ShortStringFrom("Door"), s});
    FloatRect box{};
    FloatPoint origin{};
    t.c.tagName = ShortStringFrom("DOOR");
    // Block names are matched with their case; a miss gives a null stream.
    EXPECT_EQ(DXFPlaceBlock(t.c, {100, 200, 0, 0, 2, -2}, box, origin), nullptr);
    t.c.tagName = ShortStringFrom("Door");
    ASSERT_EQ(DXFPlaceBlock(t.c, {100, 200, 0, 0, 2, -2}, box, origin), s);
    // The bounds begin at the block's origin, so the box begins at the insertion point. Its
    // height, 40 times -2, stays negative and keeps the mirroring. The returned origin is the
    // insertion point plus the scaled block origin: 100 + 10 * 2 and 200 - 20 * 2.
    EXPECT_FLOAT_EQ(box.x, 100);
    EXPECT_FLOAT_EQ(box.y, 200);
    EXPECT_FLOAT_EQ(box.w, 60);
    EXPECT_FLOAT_EQ(box.h, -80);
    EXPECT_FLOAT_EQ(origin.x, 120);
    EXPECT_FLOAT_EQ(origin.y, 160);
    // Bounds (20, 20, 30, 40), rotation 90: the offset (20, 0) turns into (0, 20); the origin is not turned.
    SetFrame(s, {20, 20, 30, 40});
    // Before the turn the offset is (20 - 10) * 2 = 20 across and (20 - 20) * 2 = 0 down; the box
    // is compared with a tolerance because turning it rounds.
    t.c.rotation = 90;
    ASSERT_EQ(DXFPlaceBlock(t.c, {100, 200, 0, 0, 2, 2}, box, origin), s);
    EXPECT_NEAR(box.x, 100, 1e-4);
    EXPECT_NEAR(box.y, 220, 1e-4);
    EXPECT_FLOAT_EQ(origin.x, 120);
    EXPECT_FLOAT_EQ(origin.y, 240);
}

} // namespace
