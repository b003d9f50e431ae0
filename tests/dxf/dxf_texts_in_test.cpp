// DXF texts read into the page and into block streams: TEXT placement by alignment points, rotation and mirroring;
// faces from width factor and oblique angle; which object a text, attribute definition or attribute becomes; the
// attribute mode; MTEXT paragraphs, line spacing, attachment, direction and formatting codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/pen_state.h"
#include "core/project.h"
#include "core/text_measure.h"
#include "dxf/dxf_blocks_symbols.h"
#include "dxf/dxf_mtext_in.h"
#include "dxf/dxf_tables_in.h"
#include "dxf/dxf_texts_in.h"
#include "dxf_page_run_testutil.h"
#include "render/drawing_stream.h"
#include "support/overrides.h"

namespace {

// Checks how TEXT, ATTDEF, ATTRIB and MTEXT entities turn into page objects or block stream items.
// Most tests assemble an entity from groups, run it through a DXFPageRun and then read the placed
// object's frame, its attribute items and the text state left in the import context. Block tests
// read the texts back from the block's stream, and pre-scan tests look at the extents instead. A
// few tests call DXFTextPlacement or DXFReadTextEntity directly, and must then fill the context or
// read the entity name first. Object numbers start at 1 and follow file order.
std::string Text(std::initializer_list<std::pair<int, std::string>> groups) {
    return DXFGroups({{0, "TEXT"}}) + DXFGroups(groups);
}

FloatRect Frame(DXFPageRun& r, int32_t i) {
    return ItemRect(r.Main(i));
}

// Reads the 16-bit value at byte 12 of the text style item; the tests expect 0 for left, 1 for
// centred and 2 for right.
uint16_t Justification(DXFPageRun& r, int32_t i) {
    return ItemU16(r.Attribute(i, kItemTextStyle), 12);
}

TEST(DXFTexts, AlignmentPointsPlaceAndJustifyText) {
    // Height 10 at scale 1: the box's top lies one height above the insertion point (page y grows downwards).
    DXFPageRun r;
    r.Run(Text({{1, "Motor"}, {10, "100"}, {20, "200"}, {40, "10"}, {72, "1"}, {11, "110"}, {21, "200"}}));
    ASSERT_EQ(r.Objects(), 1);
    ASSERT_EQ(r.Kind(1), kKindText);
    EXPECT_EQ(r.Text(1), "Motor");
    FloatRect box = Frame(r, 1);
    // The width depends on the font's measurements, so the expected left edge is worked out from
    // the measured box instead of being a fixed number.
    float w = box.w;
    EXPECT_GT(w, 0);
    EXPECT_FLOAT_EQ(box.x, 110 - w / 2); // centred on the alignment point
    // Page y is 1000 minus drawing y here: 1000 - 200 = 800, less the height of 10, puts the top
    // at 790.
    EXPECT_FLOAT_EQ(box.y, 800 - 10);
    EXPECT_EQ(Justification(r, 1), 1);

    struct Case {
        const char* what;
        std::string groups;
        float x; // expected left edge, NAN for "right-aligned on 110"
        uint16_t just;
    };
    // The coinciding points ask for right alignment with group 72 but expect justification 0,
    // since there is no distance to align over. The turned text keeps justification 1 although its
    // box stays at the insertion point.
    const Case cases[] = {
        {"turned texts keep the insertion point",
         Text({{1, "Motor"}, {10, "100"}, {20, "200"}, {40, "10"}, {72, "1"}, {11, "110"}, {21, "200"}, {50, "30"}}),
         100, 1},
        {"no offset when the points coincide",
         Text({{1, "Motor"}, {10, "100"}, {20, "200"}, {40, "10"}, {72, "2"}, {11, "100"}, {21, "200"}}), 100, 0},
        {"right alignment",
         Text({{1, "Motor"}, {10, "100"}, {20, "200"}, {40, "10"}, {72, "2"}, {11, "110"}, {21, "200"}}), NAN, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A fresh run for each case, so that object 1 is the text of this case.
        DXFPageRun t;
        t.Run(test.groups);
        ASSERT_EQ(t.Objects(), 1);
        FloatRect b = Frame(t, 1);
        // Right alignment fixes the right edge, so the box is checked there. For the turned text
        // the top corner lies 10 above the insertion point; turning it by 30 degrees moves it 10 *
        // sin(30) = 5 to the left, to x 95.
        if (std::isnan(test.x))
            EXPECT_FLOAT_EQ(b.x + b.w, 110);
        else if (test.just == 1 && t.c().rotation != 0)
            EXPECT_NEAR(b.x, 100 + 10 * std::sin(-30 * 0.0174532925), 0.01); // the top corner turned about it
        else
            EXPECT_FLOAT_EQ(b.x, test.x);
        EXPECT_EQ(Justification(t, 1), test.just);
    }
}

TEST(DXFTexts, VerticalAlignmentMirroringAndRotation) {
    DXFTestContext t("");
    DXFTextRecord rec;
    rec.insertX = rec.alignX = 0;
    rec.insertY = 0;
    rec.alignY = 20;
    // The height is negative because page y grows downwards and the text rises from its baseline.
    rec.height = -10;
    // DXFTextPlacement works from the context's text, size and line count, so they are set by
    // hand; 14 is the height of 10 times 10/7, rounded.
    t.c.text = ShortStringFrom("ab");
    t.c.textSize = 14;
    t.c.textLines = 1;
    // Vertical 0 measures from insertY, giving 0 - 10. The others measure from alignY 20: 2 lies
    // half a height above it at 15, 3 starts right on it, and 7, which is none of the codes 0 to
    // 3, lies a full height above at 10.
    const std::pair<uint16_t, float> vertical[] = {{0, -10}, {1, -13 + 20}, {2, -5 + 20}, {3, 20}, {7, 10}};
    for (auto [v, y] : vertical) {
        rec.vertical = v;
        FloatRect box;
        DXFTextPlacement(t.c, rec, box);
        EXPECT_FLOAT_EQ(box.y, y) << "vertical " << v;
    }
    rec.alignY = 0;
    rec.vertical = 0;
    // Bit 2 mirrors the text in x and bit 4 turns it upside down; both are set, so that both sides
    // of the box come out negative.
    rec.generation = 2 | 4;
    FloatRect box;
    DXFTextPlacement(t.c, rec, box);
    EXPECT_LT(box.w, 0); // mirrored in x: the box runs leftwards from its right edge
    EXPECT_FLOAT_EQ(box.x, -box.w);
    EXPECT_LT(box.h, 0); // upside down
    // The upside-down box starts at its lower edge, -10 + 14 = 4, and its negative height leads
    // back up to -10.
    EXPECT_FLOAT_EQ(box.y, -10 + 14);

    // Group 50 counter-clockwise in degrees becomes the page's clockwise rotation.
    const std::pair<const char*, float> angles[] = {{"90", 270}, {"-30", 30}, {"0", 0}, {"450", -90}};
    // A positive angle is taken from 360, so 90 gives 270. The result is not wrapped into one
    // turn: 450 gives 360 - 450 = -90.
    for (auto [value, expected] : angles) {
        DXFPageRun r;
        r.Run(Text({{1, "x"}, {40, "5"}, {50, value}}));
        EXPECT_FLOAT_EQ(r.c().rotation, expected) << value;
        EXPECT_FLOAT_EQ(ItemF32(r.Attribute(1, kItemRotate), 4), expected) << value;
    }
}

TEST(DXFTexts, WidthFactorAndObliqueAngleChooseFontAndFace) {
    struct Case {
        const char* width;
        const char* oblique;
        int16_t font;
        int16_t face;
    };
    // The factors lie on both sides of the limits: 0.8 changes the font, 1.3 sets the extended
    // face, and 1.1 is still close enough to normal to change nothing.
    const Case cases[] = {
        {"0.8", "0", kDXFFontArialNarrow, 0}, // condensed: the narrow font, the bit cleared
        {"1.3", "0", kDXFFontHelvetica, kFaceExtended}, // no style in the drawing: Helvetica
        {"1.0", "15", kDXFFontHelvetica, kFaceItalic},
        {"1.1", "0", kDXFFontHelvetica, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.width);
        DXFPageRun r;
        r.Run(Text({{1, "K1"}, {40, "5"}, {41, test.width}, {51, test.oblique}}));
        EXPECT_EQ(r.c().textFont, test.font);
        EXPECT_EQ(r.c().textFace, test.face);
        ASSERT_EQ(r.Objects(), 1);
        // Font and face are stored as 16-bit values at bytes 4 and 6 of the style item; the cast
        // gives them back the sign type of the context's fields.
        EXPECT_EQ(int16_t(ItemU16(r.Attribute(1, kItemTextStyle), 4)), test.font);
        EXPECT_EQ(int16_t(ItemU16(r.Attribute(1, kItemTextStyle), 6)), test.face);
    }
    // A text style fills what the text leaves unset; the size is the style's height times 10/7.
    DXFPageRun r;
    // Reset prepares the text without reading it, which leaves room to add a text style before the
    // entity is read.
    r.Reset(Text({{1, "x"}, {7, "A"}}));
    // Bit 32 of the style's face asks for the condensed form: it becomes the narrow font and is
    // cleared, so face 2 remains.
    r.c().textStyles.push_back(DXFTextStyleRecord{ShortStringFrom("A"), 0, 2 | 32, 2.5f});
    DXFTextRecord rec;
    // The entity name comes first in the text and has to be read before DXFReadTextEntity takes
    // the groups behind it.
    DXFReadGroupName(r.c());
    DXFReadTextEntity(r.c(), rec);
    EXPECT_EQ(r.c().textFont, kDXFFontArialNarrow);
    EXPECT_EQ(r.c().textFace, 2);
    // The text has no group 40, so the style's height of 2.5 counts: 2.5 * 10 / 7 is about 3.57.
    EXPECT_FLOAT_EQ(r.c().textSize, 2.5f * 10 / 7);
    // Without a style name the drawing's standard style applies.
    r.Reset(Text({{1, "x"}, {40, "5"}}));
    r.c().textStyles.push_back(DXFTextStyleRecord{ShortStringFrom("Standard"), kDXFFontCourier, 1, 0});
    DXFReadGroupName(r.c());
    DXFReadTextEntity(r.c(), rec);
    EXPECT_EQ(r.c().textFont, kDXFFontCourier);
    EXPECT_EQ(r.c().textFace, 1);
}

TEST(DXFTexts, TagsAndOptionsChooseTheObject) {
    // The title-block case writes into the global project, so the test works on an empty project
    // record of its own.
    Override<ProjectRecord> project(pro, ProjectRecord{});
    pro.pages = 999;
    struct Case {
        const char* what;
        uint32_t options;
        std::string groups;
        uint8_t kind;    // 0: nothing is placed
        uint32_t status; // status bits besides the kind
        uint16_t code;   // field code of a field object
    };
    // Group 1000 carries the object name. With ObjectDefinition a known name gives a locked field
    // with its code, a foreign one a locked field with code 0, and an unknown one places nothing.
    // With kDXFAlwaysOn alone the same title name gives an unlocked field with code 0.
    const Case cases[] = {
        {"plain text", 0, Text({{1, "Pump"}, {40, "5"}}), kKindText, kStatusSelected, 0},
        {"a title-block name", DXFImportOptions::ObjectDefinition, Text({{1, "Plant"}, {40, "5"}, {1000, "?TITLE01"}}),
         kKindFeld, kStatusSelected | kStatusLocked, 0x11},
        {"an own page field", DXFImportOptions::ObjectDefinition,
         Text({{1, "Title"}, {40, "5"}, {1000, "QRB_opObjFeld_pgeTitle_2"}}), kKindFeld,
         kStatusSelected | kStatusLocked, 0x26},
        {"a foreign name", DXFImportOptions::ObjectDefinition, Text({{1, "x"}, {40, "5"}, {1000, "ECS_anything"}}),
         kKindFeld, kStatusSelected | kStatusLocked, 0},
        {"an unknown name", DXFImportOptions::ObjectDefinition, Text({{1, "x"}, {40, "5"}, {1000, "OTHER_name"}}), 0, 0,
         0},
        {"a name without object definition", kDXFAlwaysOn, Text({{1, "x"}, {40, "5"}, {1000, "?TITLE01"}}), kKindFeld,
         kStatusSelected, 0},
        {"an empty value", 0, Text({{40, "5"}}), 0, 0, 0},
        {"no height", 0, Text({{1, "x"}}), 0, 0, 0},
        {"hidden", 0, Text({{1, "x"}, {40, "5"}, {60, "1"}}), 0, 0, 0},
        {"an attribute definition", 0, DXFGroups({{0, "ATTDEF"}, {1, "Default"}, {2, "TAG"}, {40, "5"}}), kKindFeld,
         kStatusSelected, 0},
        {"an attribute outside symbols", kDXFAlwaysOn, DXFGroups({{0, "ATTRIB"}, {1, "Value"}, {40, "5"}}), kKindFeld,
         kStatusSelected, 0},
        {"an untagged attribute without options", 0, DXFGroups({{0, "ATTRIB"}, {1, "Value"}, {40, "5"}}), kKindText,
         kStatusSelected, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DXFPageRun r(test.options);
        r.Run(test.groups);
        // Reaching EOF shows that the reader got past the entity's groups, also in the cases that
        // place nothing.
        EXPECT_TRUE(DXFNameIs(r.c().entityName, "EOF"));
        if (!test.kind) {
            EXPECT_EQ(r.Objects(), 0);
            continue;
        }
        ASSERT_EQ(r.Objects(), 1);
        EXPECT_EQ(r.Kind(1), test.kind);
        // The mask leaves the selected and locked bits, as the status also holds the kind, which
        // is checked separately.
        EXPECT_EQ(r.Entry(1)->status & (kStatusSelected | kStatusLocked), test.status);
        if (test.kind == kKindFeld) {
            EXPECT_EQ(ItemU16(r.Main(1), 20), test.code);
        }
    }
    // The title-block case stored its value here. The later case with the same name but no
    // ObjectDefinition has the value "x" and must leave the title alone.
    EXPECT_EQ(ShortStringView(pro.titles[1]), "Plant");
}

TEST(DXFTexts, AttributeModeDecidesWhatAttributesShow) {
    // Group 70 holds the flags: 2 makes a definition constant, 1 makes an attribute invisible.
    const std::string attdefVariable = DXFGroups({{0, "ATTDEF"}, {1, "v"}, {2, "T"}, {40, "5"}, {70, "0"}});
    const std::string attdefConstant = DXFGroups({{0, "ATTDEF"}, {1, "c"}, {2, "T"}, {40, "5"}, {70, "2"}});
    const std::string attribVisible = DXFGroups({{0, "ATTRIB"}, {1, "a"}, {40, "5"}, {70, "0"}});
    const std::string attribInvisible = DXFGroups({{0, "ATTRIB"}, {1, "i"}, {40, "5"}, {70, "1"}});
    const std::string all = attdefVariable + attdefConstant + attribVisible + attribInvisible;
    struct Case {
        int16_t mode;
        std::vector<std::string> shown;
    };
    // Mode 0 shows nothing, mode 1 the constant definition and the visible attribute, and mode 2
    // all four, in file order.
    const Case cases[] = {{0, {}}, {1, {"c", "a"}}, {2, {"v", "c", "a", "i"}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        DXFPageRun page;
        page.attribMode = test.mode;
        page.Run(all);
        std::vector<std::string> texts;
        for (int32_t i = 1; i <= page.Objects(); ++i)
            texts.push_back(page.Text(i));
        EXPECT_EQ(texts, test.shown);

        // The same entities inside a block must obey the mode too, although they end up in a
        // stream and not as page objects.
        DXFPageRun block;
        block.attribMode = test.mode;
        block.DefineBlock("B", all);
        EXPECT_EQ(DXFStreamTexts(block.c().blocks[0].stream), test.shown);

        // The pre-scan counts every insertion point, whatever the mode.
        DXFPageRun scan;
        scan.attribMode = test.mode;
        scan.Run(DXFGroups({{0, "ATTRIB"}, {1, "a"}, {10, "-7"}, {20, "3"}, {70, "1"}}), DXFPass::Prescan);
        EXPECT_FLOAT_EQ(scan.c().extMinX, -7);
    }
    // A hidden text grows nothing.
    DXFPageRun scan;
    // The minimum stays at 0; a counted insertion point would have pulled it down to -50.
    scan.Run(Text({{1, "x"}, {10, "-50"}, {20, "-50"}, {60, "1"}}), DXFPass::Prescan);
    EXPECT_EQ(scan.c().extMinX, 0);
}

TEST(DXFTexts, BlockTextsCarryTheirStyleIntoTheStream) {
    DXFPageRun r;
    r.DefineBlock(
        "B", Text({{1, "%%c50 %%d"}, {10, "5"}, {20, "5"}, {40, "3.5"}, {62, "1"}, {72, "1"}, {11, "9"}, {21, "5"}}));
    DataBuffer* s = r.c().blocks[0].stream;
    // The literal is split because a hex escape would otherwise swallow the digits 5 and 0 that
    // follow it.
    EXPECT_EQ(DXFStreamTexts(s), std::vector<std::string>{"\xC3\xB8"
                                                          "50 \xC2\xB0"});
    // The text's size and colour items precede it.
    const uint8_t* bytes = DataBytes(s);
    size_t limit = StreamLimit(bytes, DataLength(s));
    float size = 0;
    uint32_t color = 0;
    // The walk ends when the next offset is 0 or an item does not fit within the limit. If a size
    // or colour item occurs more than once, the last one is kept.
    for (size_t at = kStreamHeaderSize; at && StreamItemSpan(bytes, limit, at);
         at = StreamNextOffset(bytes, limit, at)) {
        if (ItemCode(bytes + at) == kStmTextSize) size = ItemF32(bytes + at, 4);
        if (ItemCode(bytes + at) == kStmTextColor) color = ItemU32(bytes + at, 4);
    }
    // 3.5 * 10 / 7 is a text size of 5.
    EXPECT_FLOAT_EQ(size, 3.5f * 10 / 7);
    // Colour number 1 is red; the mask leaves out the top byte, which is not part of the RGB
    // value.
    EXPECT_EQ(color & 0xFFFFFF, 0xFF0000u);
}

// MTEXT

std::string MText(std::initializer_list<std::pair<int, std::string>> groups) {
    return DXFGroups({{0, "MTEXT"}}) + DXFGroups(groups);
}

TEST(DXFMText, ParagraphsBecomeLinesSteppedByTheLineSpacing) {
    struct Case {
        const char* what;
        std::string groups;
        float step; // in heights
    };
    // Without group 44 the step is 426/256 heights, about 16.64 for height 10; a factor of 1 gives
    // 20. The empty paragraph between two breaks yields neither an object nor an additional step.
    const Case cases[] = {
        {"one break", MText({{1, "First\\PSecond"}, {10, "0"}, {20, "100"}, {40, "10"}}), 426.0f / 256},
        {"two breaks", MText({{1, "First\\P\\PSecond"}, {10, "0"}, {20, "100"}, {40, "10"}}), 426.0f / 256},
        {"spacing factor 1", MText({{1, "First\\PSecond"}, {10, "0"}, {20, "100"}, {40, "10"}, {44, "1"}}), 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DXFPageRun r;
        r.Run(test.groups);
        ASSERT_EQ(r.Objects(), 2);
        EXPECT_EQ(r.Text(1), "First");
        EXPECT_EQ(r.Text(2), "Second");
        EXPECT_NEAR(Frame(r, 2).y - Frame(r, 1).y, 10 * test.step, 0.01);
        EXPECT_FLOAT_EQ(Frame(r, 1).y, 900); // attachment 0: the box starts at the insertion point
    }
}

TEST(DXFMText, AttachmentDirectionAndRotation) {
    DXFPageRun r;
    // Attachment 5 is the middle centre. The reference width of 40 reaches 20 to either side of x
    // 100, and 1000 - 100 = 900 is the middle line.
    r.Run(MText({{1, "Centre"}, {10, "100"}, {20, "100"}, {40, "10"}, {41, "40"}, {71, "5"}}));
    ASSERT_EQ(r.Objects(), 1);
    FloatRect box = Frame(r, 1);
    EXPECT_FLOAT_EQ(box.x, 80);      // centred on the reference width
    EXPECT_FLOAT_EQ(box.y, 900 - 5); // half a height above
    EXPECT_EQ(Justification(r, 1), 1);

    // MTEXT angles come out negated, and 450 is first reduced to 90. Without group 50 the
    // direction vector in groups 11 and 21 gives the angle: 0.866 and 0.5 make 30 degrees.
    const std::pair<std::string, float> turns[] = {
        {MText({{1, "x"}, {40, "5"}, {50, "30"}}), -30},
        {MText({{1, "x"}, {40, "5"}, {50, "90"}}), -90},
        {MText({{1, "x"}, {40, "5"}, {50, "450"}}), -90},
        {MText({{1, "x"}, {40, "5"}, {11, "0.866"}, {21, "0.5"}}), -30},
        {MText({{1, "x"}, {40, "5"}, {11, "0"}, {21, "1"}}), 0},
    };
    for (const auto& [groups, angle] : turns) {
        DXFPageRun t;
        t.Run(groups);
        EXPECT_NEAR(t.c().rotation, angle, 0.01);
    }
}

// A drawing sheet's margin text: MTEXT turned by 90 degrees at the left edge of the frame reads upwards along the
// edge, inside the frame, as the sheet's own writer drew it.
TEST(DXFMText, MarginTextTurnedByARightAngleStaysUprightInsideTheFrame) {
    // The four frame lines come first in the file, so they are objects 1 to 4 and the text is
    // object 5.
    std::string frame;
    const char* edges[][4] = {
        {"5", "5", "415", "5"}, {"415", "5", "415", "292"}, {"415", "292", "5", "292"}, {"5", "292", "5", "5"}};
    for (const auto& e : edges)
        frame += DXFGroups({{0, "LINE"}, {10, e[0]}, {20, e[1]}, {11, e[2]}, {21, e[3]}});
    struct Case {
        const char* angle;
        const char* x; // of the insertion point, beside the edge the text runs along
        const char* y;
        float rotation;
    } cases[] = {
        {"90", "12", "60", -90},
        {"90.0", "12", "60", -90},
        {"270", "408", "240", -270},
        {"180", "300", "280", -180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        DXFPageRun r;
        r.Run(frame + MText({{1, "Margin text along the edge"},
                             {10, c.x},
                             {20, c.y},
                             {40, "2.8"},
                             {41, "100"},
                             {71, "7"},
                             {50, c.angle}}));
        ASSERT_EQ(r.Objects(), 5);
        ASSERT_EQ(r.Kind(5), kKindText);
        // Stops the test before the next line reads through a null item.
        ASSERT_NE(r.Attribute(5, kItemRotate), nullptr);
        EXPECT_NEAR(ItemF32(r.Attribute(5, kItemRotate), offsetof(ValueItem, value)), c.rotation, 0.001);
        // Page y runs downwards from 1000: the frame spans x 5 to 415 and y 708 to 995. The text's far end, its
        // length along the turned baseline from its frame's corner, stays inside too.
        FloatRect box = Frame(r, 5);
        // The turn is the drawing's counter-clockwise angle in radians. Page y runs downwards, so
        // the sine is subtracted: at 90 degrees the far end lies box.w above the corner, at 270
        // degrees below it.
        double turn = -c.rotation * 3.14159265358979 / 180;
        double endX = box.x + box.w * std::cos(turn), endY = box.y - box.w * std::sin(turn);
        for (auto [x, y] : {std::pair{double(box.x), double(box.y)}, std::pair{endX, endY}}) {
            EXPECT_GE(x, 5);
            EXPECT_LE(x, 415);
            EXPECT_GE(y, 708);
            EXPECT_LE(y, 995);
        }
    }
}

TEST(DXFMText, ChunksFormattingCodesAndHiddenTexts) {
    DXFPageRun r;
    // The chunks break in the middle of a word and right after a stacking code, so a separator
    // added while joining would show up in the text.
    r.Run(MText({{3, "{\\fArial|b1|i0;Bold} \\A1;x\\S1/2;"}, {3, "y %%d \\Lund"}, {1, "erlined\\~end"}, {40, "5"}}));
    ASSERT_EQ(r.Objects(), 1);
    // Font codes set the face, alignment and stacking codes vanish as the decoder drops them, and the chunks
    // join in file order.
    EXPECT_EQ(r.Text(1), "Bold xy \xC2\xB0 underlined\xC2\xA0"
                         "end");
    EXPECT_EQ(r.c().textFace & 1, 1);

    DXFPageRun hidden;
    hidden.Run(MText({{1, "x"}, {40, "5"}, {60, "1"}}));
    EXPECT_EQ(hidden.Objects(), 0);
    DXFPageRun block;
    block.DefineBlock("M", MText({{1, "a\\Pb"}, {40, "5"}}));
    EXPECT_EQ(DXFStreamTexts(block.c().blocks[0].stream), (std::vector<std::string>{"a", "b"}));
}

TEST(DXFMText, AParagraphTooLongForATextIsSkipped) {
    std::string longParagraph(300, 'x');
    std::string groups = DXFGroups({{0, "MTEXT"}, {40, "5"}});
    // The 300 characters come in two chunks of 150, so it is the joined paragraph that is too long
    // and not a single group.
    for (int i = 0; i < 2; ++i)
        groups += DXFGroups({{3, longParagraph.substr(size_t(i) * 150, 150)}});
    // The short paragraph shows that reading goes on after the skipped one, and that it becomes
    // object 1.
    groups += DXFGroups({{1, "\\Pshort"}});
    DXFPageRun r;
    r.Run(groups);
    ASSERT_EQ(r.Objects(), 1);
    EXPECT_EQ(r.Text(1), "short");
}

} // namespace
