// Entry bounds, visual bounds, geometric box, normalising and symbol frames of page elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "page_elements_testutil.h"
#include "render/bounds.h"

using Bounds = PageFixture;

namespace {

struct Box16 {
    int top, left, bottom, right;
};

// The object made last and a copy of its block with one spare word after its end item (counted by the block's size,
// never reached by the item walk): the first takes its bounds straight from its block as a constructor wrote it, the
// copy from the item walk. Both start from any pen (every field set, none to what the blocks hold) and must leave the
// same pen and the same bounds. Returns the first one's bounds.
Box16 PlainAgainstWalk(GraphicRecord* g, const char* what) {
    ObjectEntry* made = ObjIndexEntry(g, ObjIndexCount(g));
    const uint8_t* block = made ? ObjGetBlock(g, made->offset) : nullptr;
    if (!block) {
        ADD_FAILURE() << what << ": no block made";
        return {};
    }
    uint32_t size = LoadU32(block);
    std::vector<uint8_t> bytes(block, block + size);
    bytes.resize(size + 4, 0xEE);
    StoreU32(bytes.data(), size + 4);
    uint32_t offset = ObjNew(g, int32_t(size + 4), made->status & ~(uint32_t(0xFF) << kStatusLayerShift));
    uint8_t* copy = StreamPtr(g, offset, int32_t(size + 4));
    if (!copy) {
        ADD_FAILURE() << what << ": no copy made";
        return {};
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    int32_t n = ObjIndexCount(g);
    ObjectEntry* plain = ObjIndexEntry(g, n - 1);
    ObjectEntry* walked = ObjIndexEntry(g, n);
    PenState start;
    std::memset(&start, 0x5A, sizeof start);
    Pen = start;
    ObjUpdateBounds(g, plain);
    PenState afterPlain = Pen;
    Pen = start;
    ObjUpdateBounds(g, walked);
    EXPECT_EQ(std::memcmp(&afterPlain, &Pen, sizeof Pen), 0) << what;
    EXPECT_EQ(plain->top, walked->top) << what;
    EXPECT_EQ(plain->left, walked->left) << what;
    EXPECT_EQ(plain->bottom, walked->bottom) << what;
    EXPECT_EQ(plain->right, walked->right) << what;
    return {plain->top, plain->left, plain->bottom, plain->right};
}

} // namespace

// One object per case, made with the pen as given, then ObjUpdateBounds; the expected 16-bit bounds include line
// widths and arrowheads and are rounded outward (an edge on a whole number moves by one unit).
TEST_F(Bounds, EntryBoundsByKind) {
    struct Case {
        const char* what;
        std::function<void(GraphicRecord*)> make;
        Box16 expected;
    };
    const Case cases[] = {
        {"rect with width 2",
         [](GraphicRecord* g) {
             Pen.lineWidth = 2;
             ObjNewRect(g, 10, 20, 30, 40, 0);
         },
         {18, 8, 62, 42}},
        {"point with width 1 reaches 2w",
         [](GraphicRecord* g) {
             Pen.lineWidth = 1;
             ObjNewPoint(g, {100, 100}, 0);
         },
         {97, 97, 103, 103}},
        {"plain line",
         [](GraphicRecord* g) {
             Pen.lineWidth = 0;
             ObjNewLine(g, 0.5f, 0.5f, 10.5f, 0.5f, 0);
         },
         {0, 0, 1, 11}},
        {"line with a triangle arrow at its start",
         [](GraphicRecord* g) {
             Pen.lineWidth = 1;
             Pen.beginArrow = 0x023; // half-width 3 line widths, length 2 half-widths
             Pen.endArrow = 0;
             ObjNewLine(g, 0, 50, 100, 50, kFlagArrows);
         },
         {46, -1, 54, 101}},
        {"short line: arrowheads flipped outward",
         [](GraphicRecord* g) {
             Pen.lineWidth = 1;
             Pen.beginArrow = 0x023;
             Pen.endArrow = 0x023;
             ObjNewLine(g, 0, 50, 2, 50, kFlagArrows);
         },
         // Tips moved back by 3 * ((c >> 3) & 14) = 3 * 4 = 12 line widths beyond each end.
         {46, -13, 54, 15}},
        {"line with an arrowhead of shape 5 at its end: its base lies behind the end",
         [](GraphicRecord* g) {
             Pen.lineWidth = 1;
             Pen.beginArrow = 0;
             Pen.endArrow = 0x503;
             ObjNewLine(g, 0, 50, 100, 50, kFlagArrows);
         },
         // The base (103, 50), the corners (103, 47) and (103, 53).
         {46, -1, 54, 104}},
        {"curve with a slash at its end, which points towards the control point",
         [](GraphicRecord* g) {
             Pen.lineWidth = 1;
             Pen.beginArrow = 0;
             Pen.endArrow = 0x303; // the base lies 3 line widths back from the tip
             const float p[6] = {0, 50, 50, 0, 100, 50};
             ObjNewCurve(g, p, kFlagArrows);
         },
         // The base (100, 50) + 3 * (0.7071, 0.7071): corners (100, 54.24) and (104.24, 50); grown by 0.5.
         {-1, -1, 56, 106}},
        {"rect rotated 90 about its origin",
         [](GraphicRecord* g) {
             Pen.lineWidth = 0;
             Pen.rotation = 90;
             ObjNewRect(g, 0, 0, 20, 10, 0);
             Pen.rotation = 0;
         },
         {-1, -11, 21, 1}},
        {"polygon grows by half the width",
         [](GraphicRecord* g) {
             Pen.lineWidth = 4;
             FloatPoint p[3] = {{0, 0}, {10, 0}, {10, 10}};
             ObjNewPoly(g, p, 3, 0xA8, 0);
         },
         {-3, -3, 13, 13}},
        {"list grows by half the width",
         [](GraphicRecord* g) {
             Pen.lineWidth = 4;
             ListItemHead h{};
             h.frame = FloatRect{10, 10, 150, 72};
             h.header = 40;
             h.height = 16;
             h.rows = 2;
             h.columns = 1;
             uint8_t head[48];
             std::memcpy(head, &h, sizeof head);
             const uint32_t rows[2] = {1, 2};
             ObjNewList(g, head, rows, 0);
         },
         {7, 7, 85, 163}},
        {"picture not grown by the line width",
         [](GraphicRecord* g) {
             Pen.lineWidth = 8;
             PictItem item{0x8AC, 32, {10, 10, 20, 20}, kKindPict, 0, 0};
             ObjNewPict(g, item, 0);
         },
         {9, 9, 31, 31}},
    };
    for (const Case& c : cases) {
        PenReset();
        c.make(g);
        ObjectEntry* e = Last();
        ObjUpdateBounds(g, e);
        EXPECT_EQ(e->top, c.expected.top) << c.what;
        EXPECT_EQ(e->left, c.expected.left) << c.what;
        EXPECT_EQ(e->bottom, c.expected.bottom) << c.what;
        EXPECT_EQ(e->right, c.expected.right) << c.what;
    }
}

TEST_F(Bounds, EntryBoundsStayInsideTheShortRange) {
    Pen.lineWidth = 0;
    ObjNewRect(g, -1e9f, -1e9f, 2e9f, 2e9f, 0);
    ObjUpdateBounds(g, Last());
    EXPECT_EQ(Last()->top, -32768);
    EXPECT_EQ(Last()->right, 32767);
}

// Entry edges are the float edges moved outward by 0.99, rounded half to even and held to 16 bits, also where the
// moved value lies on a half, right at the ends of the range, or is not a number.
TEST_F(Bounds, EntryEdgesRoundTheMovedValueHalfToEven) {
    struct Case {
        float value;
        int below, above; // top and left; bottom and right
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, -1, 1},
        {2.49f, 2, 3}, // moved down onto 1.5: to the even 2
        {1.49f, 0, 2}, // moved down onto 0.5: to the even 0
        {0.49f, 0, 1},
        {0.51f, 0, 2}, // moved up onto 1.5: to the even 2
        {-1.49f, -2, 0},
        {3.0f, 2, 4},
        {-3.0f, -4, -2},
        {10.2f, 9, 11},
        {-10.2f, -11, -9},
        {32767.5f, 32767, 32767},
        {-32767.5f, -32768, -32767},
        {32766.6f, 32766, 32767},
        {-32768.6f, -32768, -32768},
        {40000.0f, 32767, 32767},
        {-40000.0f, -32768, -32768},
        {inf, 32767, 32767},
        {-inf, -32768, -32768},
        {nan, 0, 0},
    };
    for (const Case& c : cases) {
        // The expectations follow from rint itself; the table's own numbers guard the rounding of halves.
        auto expected = [](float moved) {
            double r = std::rint(moved);
            return r != r ? 0 : int(std::clamp(r, -32768.0, 32767.0));
        };
        EXPECT_EQ(c.below, expected(c.value - 0.99f)) << c.value;
        EXPECT_EQ(c.above, expected(c.value + 0.99f)) << c.value;
        ObjectEntry e{};
        EntrySetBounds(&e, FloatBounds{c.value, c.value, c.value, c.value});
        EXPECT_EQ(e.left, c.below) << c.value;
        EXPECT_EQ(e.top, c.below) << c.value;
        EXPECT_EQ(e.right, c.above) << c.value;
        EXPECT_EQ(e.bottom, c.above) << c.value;
    }
}

// Each edge takes its own value, whether the four are converted together (all well inside the 16-bit range) or one by
// one (one of them near or past the range's ends, or not a number).
TEST_F(Bounds, EntryEdgesEachTakeTheirOwnEdge) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FloatBounds cases[] = {
        {10.2f, -3.0f, 2.49f, 0.51f},  {-10.2f, 1.49f, 32766.6f, -32767.5f},
        {-32768.6f, 4.0f, 5.0f, 6.0f}, {1.0f, 2.0f, 40000.0f, 3.0f},
        {7.5f, nan, 8.5f, 9.5f},       {-1.49f, 0.49f, 32767.5f, 100.25f},
    };
    auto expected = [](float moved) {
        double r = std::rint(moved);
        return r != r ? 0 : int(std::clamp(r, -32768.0, 32767.0));
    };
    for (const FloatBounds& b : cases) {
        ObjectEntry e{};
        EntrySetBounds(&e, b);
        EXPECT_EQ(e.left, expected(b.left - 0.99f)) << b.left;
        EXPECT_EQ(e.top, expected(b.top - 0.99f)) << b.top;
        EXPECT_EQ(e.right, expected(b.right + 0.99f)) << b.right;
        EXPECT_EQ(e.bottom, expected(b.bottom + 0.99f)) << b.bottom;
    }
}

TEST_F(Bounds, SelectionBoxOfOnePointIsThatPoint) {
    ObjNewPoint(g, {5, 7}, kStatusSelected);
    FloatBounds b;
    GraphicGetSelectionBox(g, b);
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.right, 5);
    EXPECT_EQ(b.top, 7);
    EXPECT_EQ(b.bottom, 7);
}

TEST_F(Bounds, SelectionBoxIgnoresMemosAndCurveControls) {
    TextItemHead memo{kKindMemo, 0, {0, 0, 50, 50}, 0, 1};
    ObjNewMemo(g, memo, "m", kStatusSelected);
    FloatBounds b;
    GraphicGetSelectionBox(g, b);
    EXPECT_EQ(b.left, kEmptyBounds.left);
    EXPECT_EQ(b.bottom, kEmptyBounds.bottom);

    const float curve[6] = {0, 0, 50, 500, 100, 0};
    ObjNewCurve(g, curve, kStatusSelected);
    GraphicGetSelectionBox(g, b);
    EXPECT_EQ(b.bottom, 0); // the control point does not count
    EXPECT_EQ(b.right, 100);
}

TEST_F(Bounds, VisualBoundsIncludeWidthsButNotArrowsAndGiveWholeFrames) {
    Line(4, 0x023, 0x023);
    ObjNewLine(g, 0, 0, 100, 0, kFlagArrows | kStatusSelected);
    FloatBounds b;
    GraphicVisualBoundsSelected(g, b);
    EXPECT_EQ(b.left, -2);
    EXPECT_EQ(b.right, 102);
    EXPECT_EQ(b.top, -2); // arrowheads reach 12 units sideways, yet do not count
    FloatRect frame;
    GraphicGetFrame(g, frame, 1);
    EXPECT_EQ(frame.x, -3);
    EXPECT_EQ(frame.w, 105);
}

TEST_F(Bounds, UpdateSelectedBoundsCountsAGroupOnceAndBoundsItsMembers) {
    int32_t head = AddGroup(3);
    Entry(head)->status |= kStatusSelected;
    for (int i = head; i <= head + 4; ++i)
        Entry(i)->top = Entry(i)->bottom = 0;
    GraphicUpdateSelectedBounds(g);
    EXPECT_EQ(g->selCount, 1);
    EXPECT_EQ(g->nesting, 0);
    for (int i = head + 1; i <= head + 3; ++i)
        EXPECT_GT(Entry(i)->bottom, 0) << "member " << i;
    EXPECT_GT(Entry(head)->bottom, 100); // the head's frame grown by 4
}

// Normalising a point, line, arc or polygon leaves it the bounds the bounds walk gives it.
TEST_F(Bounds, NormalizeGivesStrokedShapesTheWalksBounds) {
    struct Case {
        const char* what;
        std::function<void(GraphicRecord*)> make;
    };
    const Case cases[] = {
        {"point",
         [](GraphicRecord* g) {
             ObjNewPoint(g, {100, 100}, 0);
         }},
        {"line with arrows",
         [](GraphicRecord* g) {
             Pen.beginArrow = 0x023;
             Pen.endArrow = 0x023;
             ObjNewLine(g, 0, 50, 100, 50, kFlagArrows);
         }},
        {"arc",
         [](GraphicRecord* g) {
             ObjNewArc(g, {10, 10, 40, 30}, 20, 200, 0);
         }},
        {"polygon",
         [](GraphicRecord* g) {
             FloatPoint p[3] = {{0, 0}, {10, 0}, {10, 10}};
             ObjNewPoly(g, p, 3, 0xA8, 0);
         }},
    };
    for (const Case& c : cases) {
        PenReset();
        Pen.lineWidth = 3;
        c.make(g);
        ObjectEntry* e = Last();
        ObjUpdateBounds(g, e);
        Box16 walk{e->top, e->left, e->bottom, e->right};
        e->top = e->left = e->bottom = e->right = 0;
        ObjNormalize(g, e);
        EXPECT_EQ(e->top, walk.top) << c.what;
        EXPECT_EQ(e->left, walk.left) << c.what;
        EXPECT_EQ(e->bottom, walk.bottom) << c.what;
        EXPECT_EQ(e->right, walk.right) << c.what;
        EXPECT_GT(walk.bottom, walk.top) << c.what;
    }
}

TEST_F(Bounds, NormalizeTurnsNegativeSizesAndSetsTheCircleFlag) {
    Pen.lineWidth = 0;
    ObjNewOval(g, {50, 50, -50, -50}, 0);
    ObjectEntry* e = Last();
    ObjNormalize(g, e);
    uint8_t* item = Main(e);
    FloatRect r;
    std::memcpy(&r, item + 4, 16);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 50);
    EXPECT_TRUE(LoadU16(item) & kFlagCircle);
    EXPECT_TRUE(e->status & kFlagCircle);
    StoreF32(item + 16, 40); // resized to 50 x 40
    ObjNormalize(g, e);
    EXPECT_FALSE(LoadU16(Main(e)) & kFlagCircle);
    EXPECT_FALSE(e->status & kFlagCircle);
}

// A text and a dynamic field whose pen names no font and no size are laid out as the page draws them, in the default
// text style: normalising gives each the height of its line at 12 points, not a frame of height 0.
TEST_F(Bounds, NormalizeLaysOutTextsAndFieldsWhosePenNamesNoFontOrSize) {
    const std::string text = "Motor starter";
    PenReset();
    TextItemHead head{kKindText, 0, {100, 200, 200, 1}, 0, int16_t(text.size())};
    ObjNewText(g, head, text.data(), FourCC("text"), 0);
    int32_t textIndex = LastIndex();
    int32_t fieldIndex = AddField(0, text.c_str(), 100, 300, 200);
    for (int32_t index : {textIndex, fieldIndex}) {
        const char* what = index == textIndex ? "text" : "field";
        ObjectEntry* e = Entry(index);
        ObjNormalize(g, e);
        FloatRect r;
        std::memcpy(&r, Main(e) + 4, 16);
        EXPECT_EQ(r.w, 200) << what;
        EXPECT_EQ(r.h, kPenDefaultTextSize) << what << ": one line";
        EXPECT_GE(e->bottom - e->top, int(kPenDefaultTextSize)) << what << ": its bounds";
    }
}

TEST_F(Bounds, SymbolFrameSurroundsItsElementAndFields) {
    int32_t head = AddSymbol(100, 100);
    EXPECT_EQ(SymbolUpdateFrame(g, Entry(head)), -1);
    FloatRect r;
    std::memcpy(&r, Main(Entry(head)) + 4, 16);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.w, 40);
    EXPECT_EQ(r.h, 55); // the label field below reaches 145 + 10

    // A symbol without element and fields has no frame.
    ObjNewSymbolBegin(g, {0, 0, 10, 10}, 0, 0);
    int32_t empty = LastIndex();
    ObjNewSymbolEnd(g);
    EXPECT_EQ(SymbolUpdateFrame(g, Entry(empty)), 0);
}

TEST_F(Bounds, DamagedItemsAreSkipped) {
    Pen.lineWidth = 0;
    ObjNewRect(g, 10, 10, 10, 10, 0);
    ObjectEntry* e = Last();
    uint8_t* item = Main(e);
    StoreU16(item + 2, 8); // a rect item too short for its frame
    e->top = e->left = e->bottom = e->right = 7;
    ObjUpdateBounds(g, e);
    EXPECT_EQ(e->top, 7);
    FloatBounds b = kEmptyBounds;
    ObjVisualBounds(g, e, b);
    EXPECT_EQ(b.left, kEmptyBounds.left);
}

// A block exactly as a constructor writes it and the same block with a spare word after its end item (which the item
// walk never reaches) take the same entry bounds and leave the same pen, whatever pen the walk starts from: the
// bounds of the blocks the constructors write are those of the item walk.
TEST_F(Bounds, ConstructorBlocksTakeTheItemWalksBoundsAndPen) {
    struct Case {
        const char* what;
        std::function<void(GraphicRecord*)> make;
    };
    auto text = [](float rotation, const char* chars, uint32_t flags) {
        return [=](GraphicRecord* g) {
            Pen.rotation = rotation;
            Pen.font = -3; // a negative font number stays negative through the 16-bit item
            Pen.face = 5;
            Pen.textSize = 9.5f;
            Pen.justification = 2;
            Pen.lineSpacing = 300;
            Pen.textColor = 0xC00000;
            TextItemHead head{};
            head.code = kKindText;
            head.frame = {12.25f, 40, 90, -9.5f};
            head.length = int16_t(std::strlen(chars));
            ObjNewText(g, head, chars, FourCC("text"), flags);
        };
    };
    const Case cases[] = {
        {"line, odd width, ends in any order",
         [](GraphicRecord* g) {
             Pen.lineKind = 2;
             Pen.lineCaps = 1;
             Pen.lineWidth = 0.7f;
             Pen.lineColor = 0x0000C0;
             ObjNewLine(g, 30.3f, -4.6f, -12.1f, 7.9f, 0);
         }},
        {"line with arrows (walked both times)",
         [](GraphicRecord* g) {
             Pen.lineWidth = 1;
             Pen.beginArrow = 0x023;
             Pen.endArrow = 0x503;
             ObjNewLine(g, 0, 50, 100, 50, kFlagArrows);
         }},
        {"rect, negative height, fill",
         [](GraphicRecord* g) {
             Pen.lineWidth = 1.5f;
             Pen.fillKind = 3;
             Pen.fillWide = 7;
             Pen.fillColor = 0x123456;
             ObjNewRect(g, 10.5f, 20, 30, -40.25f, 0);
         }},
        {"rect turned by 30 degrees",
         [](GraphicRecord* g) {
             Pen.rotation = 30;
             Pen.lineWidth = 2;
             ObjNewRect(g, 100, 100, 60, 20, 0);
         }},
        {"oval",
         [](GraphicRecord* g) {
             Pen.lineWidth = 0.5f;
             ObjNewOval(g, {14.2f, 8, 12, 18}, 0);
         }},
        {"circle turned by 45 degrees",
         [](GraphicRecord* g) {
             Pen.rotation = 45;
             Pen.lineWidth = 3;
             ObjNewOval(g, {-20, -20, 12, 12}, 0);
         }},
        {"text", text(0, "Motor protection 7", 0)},
        {"text without characters", text(0, "", 0)},
        {"text turned a quarter", text(90, "-K12.3", 0)},
        {"text as a link", text(0, "page 4", kFlagLink)},
    };
    for (const Case& c : cases) {
        PenReset();
        c.make(g);
        Box16 plain = PlainAgainstWalk(g, c.what);
        EXPECT_LT(plain.top, plain.bottom) << c.what; // bounds were set, not left as they were made
    }
}

// Unturned rectangles, ovals and texts whose frames hold any numbers (negative sizes, halves, signed zeros, the ends
// of the 16-bit range and beyond, infinities, not a number) take the same bounds from their plain blocks as from the
// item walk.
TEST_F(Bounds, UnturnedFramesTakeTheItemWalksBoundsWhateverTheirNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const FloatRect frames[] = {
        {10.5f, 20, 30, -40.25f},
        {-0.0f, 0.0f, -0.0f, 0.0f},
        {1.49f, -2.51f, 0.5f, 2.5f},
        {32766, -32767, 1.5f, -1},
        {32767.5f, 0, 1, 1},
        {-40000, 5, 80000, 3},
        {nan, 5, 6, 7},
        {5, 6, nan, 8},
        {inf, 1, 2, 3},
        {1, 2, -inf, 4},
        {1e30f, -1e30f, 1e30f, 2e30f},
    };
    const float widths[] = {0, 0.7f, 3};
    for (const FloatRect& f : frames) {
        for (float width : widths) {
            for (int kind = 0; kind < 3; ++kind) {
                PenReset();
                Pen.lineWidth = width;
                if (kind == 0) {
                    ObjNewRect(g, f.x, f.y, f.w, f.h, 0);
                } else if (kind == 1) {
                    ObjNewOval(g, f, 0);
                } else {
                    TextItemHead head{};
                    head.code = kKindText;
                    head.frame = f;
                    head.length = 3;
                    ObjNewText(g, head, "-K1", FourCC("text"), 0);
                }
                const char* kinds[] = {"rect", "oval", "text"};
                std::string what = std::string(kinds[kind]) + " " + std::to_string(f.x) + " " + std::to_string(f.y) +
                                   " " + std::to_string(f.w) + " " + std::to_string(f.h) + " width " +
                                   std::to_string(width);
                PlainAgainstWalk(g, what.c_str());
            }
        }
    }
}

// A run of entries takes, entry by entry, the bounds and the pen that ObjUpdateBounds gives each in turn: plain blocks,
// walked blocks (arrowheads, a group head, a symbol, a field, a memo), blocks turned, and entries whose offsets find
// no block (none, inside the stream's header, a head past the end, a size word below a head, a size past the end).
// Every prefix of the run is compared, each from the same pen and the same index.
TEST_F(Bounds, EntriesInARunTakeWhatEachTakesAlone) {
    PenReset();
    Pen.lineWidth = 0.7f;
    ObjNewLine(g, 30.3f, -4.6f, -12.1f, 7.9f, 0);
    Pen.beginArrow = 0x023;
    Pen.endArrow = 0x503;
    ObjNewLine(g, 0, 50, 100, 50, kFlagArrows);
    Pen.rotation = 30;
    Pen.fillColor = 0x123456;
    ObjNewRect(g, 100, 100, 60, 20, 0);
    Pen.rotation = 0;
    ObjNewOval(g, {14.2f, 8, 12, 18}, 0);
    AddGroup(2);
    TextItemHead head{};
    head.code = kKindText;
    head.frame = {12.25f, 40, 90, -9.5f};
    head.length = 6;
    Pen.textSize = 9.5f;
    ObjNewText(g, head, "-K12.3", FourCC("text"), 0);
    Pen.rotation = 90;
    ObjNewText(g, head, "-K12.4", FourCC("text"), 0);
    AddSymbol(200, 200);
    AddField(0xC1, "-Q1");
    TextItemHead memo{};
    memo.frame = {5, 5, 40, 20};
    memo.fieldCode = 3;
    ObjNewMemo(g, memo, "m", 0);
    Pen.lineWidth = 2;
    ObjNewRect(g, -5, -6, 7, 8, 0);
    // Blocks to break: a short one whose size word drops below a head, and the last one, whose size word runs past
    // the stream's end.
    uint32_t shortBlock = ObjNew(g, 12, kKindRect);
    StoreU32(StreamPtr(g, shortBlock, 12), 4);
    ObjNewOval(g, {1, 2, 3, 4}, 0);
    uint32_t lastOffset = ObjIndexEntry(g, ObjIndexCount(g))->offset;
    auto streamLength = uint32_t(DataLength(g->stream));
    uint8_t* last = StreamPtr(g, lastOffset, 8);
    StoreU32(last, streamLength - lastOffset + 4);
    const uint32_t noBlock[] = {0, 4, streamLength - 4, streamLength, 0xFFFFFFF0u};
    for (uint32_t offset : noBlock) {
        ObjNewLine(g, 1, 2, 3, 4, 0);
        ObjIndexEntry(g, ObjIndexCount(g))->offset = offset;
    }
    ObjNewLine(g, -1, -2, 3, 4, 0);

    int32_t n = ObjIndexCount(g);
    ObjectEntry* first = ObjIndexEntry(g, 1);
    ASSERT_EQ(ObjIndexEntry(g, n), first + (n - 1));
    const std::vector<uint8_t> index(g->objects->bytes);
    const std::vector<uint8_t> stream(g->stream->bytes);
    PenState start;
    std::memset(&start, 0x5A, sizeof start);
    for (int32_t k = 1; k <= n; ++k) {
        g->objects->bytes = index;
        g->nesting = 0;
        Pen = start;
        for (int32_t i = 1; i <= k; ++i)
            ObjUpdateBounds(g, ObjIndexEntry(g, i));
        const std::vector<uint8_t> alone(g->objects->bytes);
        const PenState penAlone = Pen;
        const int32_t nestingAlone = g->nesting;
        g->objects->bytes = index;
        g->nesting = 0;
        Pen = start;
        ObjUpdateBoundsOfEntries(g, ObjIndexEntry(g, 1), k);
        EXPECT_EQ(g->objects->bytes, alone) << "entries 1 to " << k;
        EXPECT_EQ(std::memcmp(&Pen, &penAlone, sizeof Pen), 0) << "entries 1 to " << k;
        EXPECT_EQ(g->nesting, nestingAlone) << "entries 1 to " << k;
        EXPECT_EQ(g->stream->bytes, stream) << "entries 1 to " << k;
    }
    // No entries, or none given, change nothing.
    g->objects->bytes = index;
    ObjUpdateBoundsOfEntries(g, ObjIndexEntry(g, 1), 0);
    ObjUpdateBoundsOfEntries(g, nullptr, n);
    EXPECT_EQ(g->objects->bytes, index);
}
