// A whole DXF drawing with a title block, a symbol with attributes, texts, a multi-line text and a dimension read
// into a page: what each becomes, the document strings the title block fills, and a rendering of the page.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/project.h"
#include "dxf/dxf_import.h"
#include "dxf_page_run_testutil.h"
#include "support/overrides.h"

namespace {

std::string Drawing() {
    std::string header = DXFGroups({{0, "SECTION"},
                                    {2, "HEADER"},
                                    {9, "$ACADVER"},
                                    {1, "AC1015"},
                                    {9, "$ATTMODE"},
                                    {70, "1"},
                                    {9, "$EXTMIN"},
                                    {10, "0"},
                                    {20, "0"},
                                    {9, "$EXTMAX"},
                                    {10, "280"},
                                    {20, "190"},
                                    {0, "ENDSEC"}});
    std::string tables = DXFGroups({{0, "SECTION"},
                                    {2, "TABLES"},
                                    {0, "TABLE"},
                                    {2, "STYLE"},
                                    {0, "STYLE"},
                                    {2, "Standard"},
                                    {3, "arial.ttf"},
                                    {40, "0"},
                                    {0, "ENDTAB"},
                                    {0, "ENDSEC"}});
    // A title block: a frame with a rule; a contactor symbol: a coil box with two leads and a hidden tag.
    std::string blocks = DXFGroups(
        {{0, "SECTION"},    {2, "BLOCKS"}, {0, "BLOCK"},  {2, "TITLE"},    {70, "2"},       {10, "0"},    {20, "0"},
         {0, "LWPOLYLINE"}, {90, "4"},     {70, "1"},     {10, "0"},       {20, "0"},       {10, "280"},  {20, "0"},
         {10, "280"},       {20, "30"},    {10, "0"},     {20, "30"},      {0, "LINE"},     {10, "180"},  {20, "0"},
         {11, "180"},       {21, "30"},    {0, "ATTDEF"}, {1, "title"},    {2, "?TITLE01"}, {3, "Title"}, {10, "185"},
         {20, "20"},        {40, "4"},     {70, "0"},     {0, "TEXT"},     {1, "Sheet"},    {10, "185"},  {20, "5"},
         {40, "3"},         {0, "ENDBLK"}, {0, "BLOCK"},  {2, "SCH-D_K1"}, {70, "2"},       {10, "0"},    {20, "0"},
         {0, "LWPOLYLINE"}, {90, "4"},     {70, "1"},     {10, "-8"},      {20, "-5"},      {10, "8"},    {20, "-5"},
         {10, "8"},         {20, "5"},     {10, "-8"},    {20, "5"},       {0, "LINE"},     {10, "0"},    {20, "5"},
         {11, "0"},         {21, "15"},    {0, "LINE"},   {10, "0"},       {20, "-5"},      {11, "0"},    {21, "-15"},
         {0, "ENDBLK"},     {0, "ENDSEC"}});
    // The title block with its attributes; two contactors, one with its designation and a note.
    std::string entities =
        DXFGroups({{0, "SECTION"}, {2, "ENTITIES"}}) +
        DXFGroups({{0, "INSERT"}, {2, "TITLE"}, {10, "0"}, {20, "0"}, {66, "1"}}) +
        DXFGroups({{0, "ATTRIB"}, {1, "Pump station"}, {2, "?TITLE01"}, {10, "185"}, {20, "20"}, {40, "4"}}) +
        DXFGroups({{0, "ATTRIB"}, {1, "12"}, {2, "?PAGE"}, {10, "250"}, {20, "5"}, {40, "4"}}) +
        DXFGroups({{0, "SEQEND"}}) + DXFGroups({{0, "INSERT"}, {2, "SCH-D_K1"}, {10, "60"}, {20, "120"}, {66, "1"}}) +
        DXFGroups({{0, "ATTRIB"}, {1, "-K1"}, {2, "ECS_T_DEVID_1"}, {10, "70"}, {20, "118"}, {40, "4"}}) +
        DXFGroups({{0, "ATTRIB"}, {1, "Main"}, {2, "$NOTE"}, {10, "70"}, {20, "112"}, {40, "3"}}) +
        DXFGroups({{0, "SEQEND"}}) + DXFGroups({{0, "INSERT"}, {2, "SCH-D_K1"}, {10, "120"}, {20, "120"}, {50, "90"}});
    std::string more =
        DXFGroups({{0, "TEXT"}, {1, "Supply 400 V"}, {10, "20"}, {20, "170"}, {40, "5"}, {62, "1"}}) +
        DXFGroups(
            {{0, "TEXT"}, {1, "Centred"}, {10, "140"}, {20, "150"}, {11, "150"}, {21, "150"}, {40, "4"}, {72, "1"}}) +
        DXFGroups({{0, "MTEXT"},
                   {1, "{\\fArial|b1;Notes:}\\PMotor %%c 12\\PCable 4x2.5"},
                   {10, "180"},
                   {20, "170"},
                   {40, "4"},
                   {71, "1"}}) +
        // A horizontal dimension of 80 units, 20 above its points.
        DXFGroups({{0, "DIMENSION"},
                   {70, "0"},
                   {10, "220"},
                   {20, "60"},
                   {11, "180"},
                   {21, "62"},
                   {13, "140"},
                   {23, "40"},
                   {14, "220"},
                   {24, "40"}}) +
        DXFGroups({{0, "ENDSEC"}, {0, "EOF"}});
    return header + tables + blocks + entities + more;
}

TEST(DXFSymbolImport, TitleBlockSymbolsTextsAndDimensionsComeInAndRender) {
    Override<ProjectRecord> project(pro, ProjectRecord{});
    pro.pages = 999;
    GraphicRecord* g = DXFTestNewPage();
    ASSERT_NE(g, nullptr);
    std::vector<DXFEntityCount> counts;
    ASSERT_EQ(DXFTestImport(Drawing(), g, kDXFObjectDefinition | kDXFShowLineWeight, 0, &counts), kStatusOK);

    std::map<uint32_t, int> tags;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        if (ObjectEntry* e = ObjIndexEntry(g, i); e && !(e->status & kStatusDeleted)) ++tags[ObjBlockTag(g, e->offset)];
    EXPECT_EQ(tags[FourCC("sBeg")], 2);
    EXPECT_EQ(tags[FourCC("symb")], 2);
    EXPECT_EQ(tags[FourCC("sEnd")], 2);
    EXPECT_EQ(tags[FourCC("feld")], 2); // the title and the page number
    EXPECT_EQ(tags[FourCC("sKen")], 1);
    EXPECT_EQ(tags[FourCC("sBem")], 1);
    EXPECT_EQ(tags[FourCC("pict")], 1);     // the turned contactor
    EXPECT_EQ(tags[FourCC("text")], 2 + 3); // two texts, three lines of notes
    EXPECT_EQ(tags[FourCC("line")], 3);     // two extension lines and the dimension line
    EXPECT_EQ(ShortStringView(pro.titles[1]), "Pump station");
    EXPECT_EQ(ShortStringView(pro.titles[0]), "12");
    EXPECT_EQ(g->pageNumber, 12);
    for (const DXFEntityCount& c : counts)
        EXPECT_EQ(c.skipped, 0) << ShortStringView(c.name);

    int32_t inked = DXFTestRenderPNG(g, 1.0f, "dxf-symbols-texts");
    EXPECT_GT(inked, 2000);
    GraphicDispose(g);
}

} // namespace
