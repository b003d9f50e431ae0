// Wires attached to moved symbols: following in follow mode, cutting and healing in insert mode.
#include "editing/wires.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/edition.h"
#include "core/object_items.h"
#include "editing/arrange.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "platform/win.h"
#include "support/drawn_page_ink.h"

namespace {

struct Wires : EditFixture {
    // One drag step as the selection tool runs it: mode, begin, move the selection, let the wires follow, end.
    void Drag(uint32_t options, float dx, float dy) {
        GraphicWireModeBegin(g, options);
        WireFollowBegin(g);
        GraphicDragSelectionBy(g, dx, dy);
        WireFollowMove(g, dx, dy);
        WireFollowEnd(g);
    }
    void ExpectLine(int32_t i, FloatPoint a, FloatPoint b, const char* what) {
        EXPECT_FLOAT_EQ(Point(i, 0).x, a.x) << what;
        EXPECT_FLOAT_EQ(Point(i, 0).y, a.y) << what;
        EXPECT_FLOAT_EQ(Point(i, 1).x, b.x) << what;
        EXPECT_FLOAT_EQ(Point(i, 1).y, b.y) << what;
    }
};

} // namespace

TEST_F(Wires, StraightWiresStayStraightAndCarryTheMovementOn) {
    // Pins on the right (140, 120) and at the bottom (120, 140).
    int32_t head = Symbol(100, 100, 40, 40, 0x100, {{140, 120}, {120, 140}});
    int32_t horizontal = Line(140, 120, 200, 120);
    int32_t hanging = Line(200, 120, 200, 200);
    int32_t diagonal = Line(120, 140, 160, 180);
    int32_t junction = PointObject(160, 180);
    int32_t slanted = Line(120, 140, 180, 170);
    int32_t apart = Line(500, 500, 600, 500);
    SelectOnly({head});
    Drag(kWindowWiresFollow, 5, -10);
    ExpectLine(horizontal, {145, 110}, {200, 110}, "the horizontal wire keeps level");
    ExpectLine(hanging, {200, 110}, {200, 200}, "the hanging wire stretches");
    ExpectLine(diagonal, {125, 130}, {165, 170}, "a 45-degree wire moves whole");
    EXPECT_FLOAT_EQ(Point(junction, 0).x, 165);
    EXPECT_FLOAT_EQ(Point(junction, 0).y, 170);
    ExpectLine(slanted, {125, 130}, {180, 170}, "a slanted wire only stretches");
    ExpectLine(apart, {500, 500}, {600, 500}, "an unattached wire stays");
    // The marks are gone after the drag.
    for (int32_t i : {horizontal, hanging, diagonal, junction, slanted}) {
        EXPECT_FALSE(Entry(i)->status & FollowMark) << i;
        EXPECT_EQ(ItemCode(Main(i)) & FollowBits, 0) << i;
    }
}

TEST_F(Wires, OptionHeldAtTheStartLeavesWiresInPlace) {
    int32_t head = Symbol(100, 100, 40, 40, 0x100, {{140, 120}});
    int32_t wire = Line(140, 120, 200, 120);
    SelectOnly({head});
    WinScriptModifiers(WinModOption);
    Drag(kWindowWiresFollow, 0, -10);
    ExpectLine(wire, {140, 120}, {200, 120}, "Option");
    // The first drag of fresh copies neither: the record's skip flag.
    WinScriptModifiers(0);
    g->kind |= SkipFollowOnce;
    Drag(kWindowWiresFollow, 0, -10);
    ExpectLine(wire, {140, 120}, {200, 120}, "fresh copies");
}

TEST_F(Wires, TerminalsAtAWireEndFollowAndDevicesStay) {
    int32_t head = Symbol(100, 100, 40, 40, 0x100, {{140, 120}});
    Line(140, 120, 200, 120);
    int32_t terminal = Symbol(200, 120, 10, 10, 0x300);
    Line(140, 120, 140, 60);
    int32_t device = Symbol(140, 60, 10, 10, 0x100);
    SelectOnly({head});
    Drag(kWindowWiresFollow, 0, -10);
    EXPECT_FLOAT_EQ(Frame(terminal + 1).y, 110); // the body
    EXPECT_FLOAT_EQ(Frame(terminal + 2).y, 125); // its label field came along
    EXPECT_FLOAT_EQ(Frame(device + 1).y, 60);
}

// In the editions without projects a plain graphic symbol (kind 0) at a wire end is taken along like a terminal.
// A wire end on the pin of a symbol that neither moves nor follows stays on that pin: the wire keeps its axis and a
// new piece from its moving end takes the movement it cannot follow, so the drawing gets a corner instead of a wire
// slid off the pin. Without the moving end's perpendicular movement no piece is left behind.
TEST_F(Wires, AWireEndOnAStandingPinStaysAndTheWireGetsACorner) {
    struct Case {
        const char* what;
        float dx, dy;
        bool corner;
    } const cases[] = {
        {"sideways", 50, 0, true},
        {"sideways and down", 50, 20, true},
        {"down along the wires", 0, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A relay pin (standing) - wire - terminal - wire - motor pin (dragged), all on x = 110.
        int32_t relay = Symbol(100, 0, 40, 40, 0x100, {{110, 40}});
        int32_t upper = Line(110, 40, 110, 100);
        int32_t terminal = Symbol(110, 100, 10, 10, 0x300, {{110, 100}});
        int32_t lower = Line(110, 100, 110, 160);
        int32_t motor = Symbol(100, 160, 40, 40, 0x100, {{110, 160}});
        int32_t before = Count();
        SelectOnly({motor});
        Drag(kWindowWiresFollow, c.dx, c.dy);
        // The vertical wire carries only the sideways part on to the terminal and to the relay's wire.
        ExpectLine(lower, {110 + c.dx, 100}, {110 + c.dx, 160 + c.dy}, "the motor's wire moves along");
        EXPECT_FLOAT_EQ(Frame(terminal + 1).x, 110 + c.dx) << "the terminal follows";
        ExpectLine(upper, {110, 40}, {110, 100}, "the relay's wire stays on its pin and keeps its axis");
        EXPECT_FLOAT_EQ(Frame(relay + 1).x, 100);
        int32_t live = 0;
        for (int32_t i = before + 1; i <= Count(); ++i)
            if (!(Entry(i)->status & kStatusDeleted)) live = i;
        if (c.corner) {
            ASSERT_NE(live, 0) << "a corner piece";
            EXPECT_EQ(ObjStatusKind(Entry(live)->status), kKindLine);
            ExpectLine(live, {110, 100}, {110 + c.dx, 100}, "the corner piece");
            EXPECT_FALSE(Entry(live)->status & FollowMark);
            EXPECT_EQ(ItemCode(Main(live)) & FollowBits, 0);
        } else {
            EXPECT_EQ(live, 0) << "no piece without length";
        }
        // Each case on a page of its own.
        TearDown();
        SetUp();
    }
}

// Three wires from the standing pins of a relay down to a three-pole motor, the motor dragged sideways: moved by more
// than the spacing of the wires, each wire turns at its own height, the one ahead in the direction of the move
// furthest up, so that no corner runs over another wire; moved by less, the corners lie side by side on one line.
// Undo puts the motor back and every wire runs straight from pin to pin again.
TEST_F(Wires, AMultiPoleBundleMovedSidewaysKeepsItsWiresApart) {
    struct Route {
        FloatPoint turn; // where the wire from the relay turns
        FloatPoint over; // where its corner piece ends
    };
    struct Case {
        const char* what;
        float dx;
        Route routes[3]; // for the wires at x = 110, 130 and 150
    } const cases[] = {
        {"right by 50", 50, {{{110, 160}, {160, 160}}, {{130, 140}, {180, 140}}, {{150, 120}, {200, 120}}}},
        {"left by 50", -50, {{{110, 120}, {60, 120}}, {{130, 140}, {80, 140}}, {{150, 160}, {100, 160}}}},
        {"right by 15", 15, {{{110, 160}, {125, 160}}, {{130, 160}, {145, 160}}, {{150, 160}, {165, 160}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Symbol(100, 0, 60, 40, 0x100, {{110, 40}, {130, 40}, {150, 40}});
        int32_t wires[3] = {Line(110, 40, 110, 160), Line(130, 40, 130, 160), Line(150, 40, 150, 160)};
        int32_t motor = Symbol(100, 160, 60, 40, 0x100, {{110, 160}, {130, 160}, {150, 160}});
        int32_t before = Count();
        SelectOnly({motor});
        Drag(kWindowWiresFollow, c.dx, 0);
        std::vector<int32_t> pieces;
        for (int32_t i = before + 1; i <= Count(); ++i)
            if (!(Entry(i)->status & kStatusDeleted)) pieces.push_back(i);
        // Each wire: from its pin to its turn, across to the motor's side, down to the moved pin.
        for (int k = 0; k < 3; ++k) {
            const Route& r = c.routes[k];
            const FloatPoint pin{110 + 20.0f * float(k) + c.dx, 160};
            ExpectLine(wires[k], {110 + 20.0f * float(k), 40}, r.turn, "the wire keeps its pin");
            auto has = [&](FloatPoint a, FloatPoint b) {
                return std::any_of(pieces.begin(), pieces.end(), [&](int32_t i) {
                    return Point(i, 0).x == a.x && Point(i, 0).y == a.y && Point(i, 1).x == b.x && Point(i, 1).y == b.y;
                });
            };
            EXPECT_TRUE(has(r.turn, r.over)) << "wire " << k << ": the corner from " << r.turn.x << ", " << r.turn.y;
            if (r.over.y != pin.y) {
                EXPECT_TRUE(has(r.over, pin)) << "wire " << k << ": on to the pin";
            }
        }
        if (c.dx == 50) DrawnPageInk(g, {60, 0, 200, 220}, 4, "wires_bundle_moved_right");
        size_t expected = c.routes[1].over.y == 160 ? 3 : 5;
        EXPECT_EQ(pieces.size(), expected) << "three corners and the pieces on to the pins";
        // Undo brings the motor back under the relay; every wire runs straight down from its pin to the motor's again.
        UndoRecordMove(g, c.dx, 0, uint32_t(DragModeFollow));
        UndoPerform(g);
        std::vector<std::vector<std::pair<float, float>>> runs(3);
        for (int32_t i = 1; i <= Count(); ++i) {
            if ((Entry(i)->status & kStatusDeleted) || ObjStatusKind(Entry(i)->status) != kKindLine) continue;
            const FloatPoint a = Point(i, 0), b = Point(i, 1);
            const int k = int(a.x - 110) / 20;
            ASSERT_TRUE(a.x == b.x && k >= 0 && k < 3 && a.x == 110 + 20.0f * float(k)) << "undo: a line across";
            runs[size_t(k)].push_back({std::min(a.y, b.y), std::max(a.y, b.y)});
        }
        for (auto& run : runs) {
            std::sort(run.begin(), run.end());
            float reached = 40;
            for (auto [from, to] : run)
                if (from == reached) reached = to;
            EXPECT_EQ(reached, 160) << "undo: the wire at " << &run - runs.data() << " reaches the motor's pin";
        }
        TearDown();
        SetUp();
    }
}

// Undo takes the move back along the same rules: the wires are where they were and the corner piece, now without
// length, is gone; redo makes the corner again.
TEST_F(Wires, UndoOfAMoveWithACornerGivesTheWiresBack) {
    Symbol(100, 0, 40, 40, 0x100, {{110, 40}});
    int32_t upper = Line(110, 40, 110, 100);
    int32_t lower = Line(110, 100, 110, 160);
    int32_t motor = Symbol(100, 160, 40, 40, 0x100, {{110, 160}});
    int32_t before = Count();
    SelectOnly({motor});
    Drag(kWindowWiresFollow, 60, 0);
    UndoRecordMove(g, 60, 0, uint32_t(DragModeFollow));
    auto livePieces = [&] {
        std::vector<int32_t> out;
        for (int32_t i = before + 1; i <= Count(); ++i)
            if (!(Entry(i)->status & kStatusDeleted)) out.push_back(i);
        return out;
    };
    ASSERT_EQ(livePieces().size(), 1u);
    UndoPerform(g);
    ExpectLine(upper, {110, 40}, {110, 100}, "undo: upper");
    ExpectLine(lower, {110, 100}, {110, 160}, "undo: lower");
    EXPECT_TRUE(livePieces().empty());
    UndoPerform(g);
    ExpectLine(lower, {170, 100}, {170, 160}, "redo: lower");
    ExpectLine(upper, {110, 40}, {110, 100}, "redo: upper");
    std::vector<int32_t> pieces = livePieces();
    ASSERT_EQ(pieces.size(), 1u);
    ExpectLine(pieces[0], {110, 100}, {170, 100}, "redo: the corner again");
}

TEST_F(Wires, APlainGraphicSymbolAtAWireEndFollowsOnlyInTheSmallerEditions) {
    struct Case {
        Edition edition;
        bool follows;
    } const cases[] = {{Edition::Zarvo, false}, {Edition::Dornel, true}, {Edition::Fennik, true}};
    float y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edition));
        EditionSet(c.edition);
        int32_t head = Symbol(100, y, 40, 40, 0x100, {{140, y + 20}});
        Line(140, y + 20, 200, y + 20);
        int32_t plain = Symbol(200, y + 20, 10, 10, 0);
        SelectOnly({head});
        Drag(kWindowWiresFollow, 0, -10);
        EXPECT_FLOAT_EQ(Frame(plain + 1).y, c.follows ? y + 10 : y + 20);
        y += 200;
    }
    EditionSet(Edition::Zarvo);
}

TEST_F(Wires, GroupMembersAreNotMarkedToFollowTheirOwnGroup) {
    int32_t group = Group(0, 0, 0);
    // A group of two touching lines: both move once with the group.
    Line(0, 0, 50, 0);
    Line(50, 0, 50, 50);
    int32_t inner = Count();
    std::swap(*Entry(group + 1), *Entry(inner)); // the end entry last: head, line, line, end
    std::swap(*Entry(group + 1), *Entry(inner - 1));
    SelectOnly({group});
    Drag(kWindowWiresFollow, 10, 10);
    ExpectLine(group + 1, {10, 10}, {60, 10}, "first member");
    ExpectLine(group + 2, {60, 10}, {60, 60}, "second member");
}

TEST_F(Wires, ASymbolDroppedOntoAWireCutsItAndLiftingItOutJoinsIt) {
    int32_t wire = Line(300, 0, 300, 300);
    int32_t head = Symbol(280, 100, 40, 40, 0x100, {{300, 100}, {300, 140}});
    SelectOnly({head});
    int32_t before = Count();
    Drag(kWindowSymbolsInWires, 0, 0);
    ASSERT_EQ(Count(), before + 1);
    int32_t piece = Count();
    ExpectLine(wire, {300, 0}, {300, 100}, "cut wire");
    ExpectLine(piece, {300, 140}, {300, 300}, "new piece");
    EXPECT_EQ(Entry(piece)->status & 0xFF, kKindLine);

    Drag(kWindowSymbolsInWires, 200, 0);
    ExpectLine(wire, {300, 0}, {300, 300}, "healed wire");
    EXPECT_TRUE(Entry(piece)->status & kStatusDeleted);
}

// In the insert mode every wire under a placed symbol is cut, wherever it stands in the page's order: one drawn
// before the first placement, one drawn since, one brought to the front, under a symbol placed alone or under each
// of two symbols selected together.
TEST_F(Wires, InsertingCutsTheWiresUnderEachSelectedSymbolWhateverTheirOrder) {
    GraphicWireModeBegin(g, kWindowSymbolsInWires);
    struct Step {
        const char* what;
        float x;
        bool front = false; // the wire is brought to the front before the symbol is placed
        bool pair = false;  // a second symbol and wire 100 to the right, selected with the first
    };
    const Step steps[] = {
        {"a wire drawn before the first placement", 100},
        {"a wire drawn since", 200},
        {"a wire brought to the front", 300, true},
        {"two symbols selected together", 400, false, true},
    };
    Rect(0, 500, 10, 10);
    for (const Step& s : steps) {
        std::vector<float> columns{s.x};
        if (s.pair) columns.push_back(s.x + 100);
        std::vector<int32_t> wires, heads;
        for (float x : columns)
            wires.push_back(Line(x, 0, x, 300));
        if (s.front) {
            SelectOnly({wires[0]});
            GraphicBringToFront(g);
            wires[0] = Count();
        }
        for (float x : columns)
            heads.push_back(Symbol(x - 20, 100, 40, 40, 0x100, {{x, 100}, {x, 140}}));
        GraphicDeselectAll(g);
        for (int32_t h : heads)
            Entry(h)->status |= kStatusSelected;
        g->selCount = int32_t(heads.size());
        GraphicUpdateSelection(g);
        int32_t before = Count();
        GraphicInsertSymbolsInWires(g);
        ASSERT_EQ(Count(), before + int32_t(columns.size())) << s.what;
        for (size_t k = 0; k < columns.size(); ++k) {
            float x = columns[k];
            ExpectLine(wires[k], {x, 0}, {x, 100}, s.what);
            ExpectLine(before + 1 + int32_t(k), {x, 140}, {x, 300}, s.what);
        }
    }
}

TEST_F(Wires, SlantedWiresAndOnePinSymbolsAreNeverCut) {
    int32_t slanted = Line(250, 0, 350, 300);
    int32_t one = Symbol(280, 100, 40, 40, 0x100, {{300, 100}});
    int32_t straight = Line(300, 0, 300, 300);
    SelectOnly({one});
    int32_t before = Count();
    Drag(kWindowSymbolsInWires, 0, 0);
    EXPECT_EQ(Count(), before);
    ExpectLine(slanted, {250, 0}, {350, 300}, "slanted");
    ExpectLine(straight, {300, 0}, {300, 300}, "one pin");
}

TEST_F(Wires, UndoOfAFollowingMoveRestoresTheWiresByteForByte) {
    int32_t head = Symbol(100, 100, 40, 40, 0x100, {{140, 120}});
    Line(140, 120, 200, 120);
    Line(200, 120, 200, 200);
    SelectOnly({head});
    std::vector<uint8_t> before = Image();
    Drag(kWindowWiresFollow, 5, -10);
    UndoRecordMove(g, 5, -10, uint32_t(DragModeFollow));
    std::vector<uint8_t> after = Image();
    UndoPerform(g);
    EXPECT_EQ(Image(), before);
    UndoPerform(g);
    EXPECT_EQ(Image(), after);
}

// The marking pass looks only at the objects near each moving end. On a dense page of wires, chains, diagonals,
// junctions, curves, polygons and terminals, it must mark exactly what marking each moving object on its own (which
// walks every object of the page) marks: the same follow bits on the same items, the same marked entries.
TEST_F(Wires, MarkingNearTheMovingEndsMarksWhatAWalkOverEveryObjectMarks) {
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto at = [&] { return float(20 * next(40)); }; // a lattice, so that ends meet
    std::vector<int32_t> movers;
    for (int k = 0; k < 600; ++k) {
        float x = at(), y = at();
        int32_t i = 0;
        switch (next(8)) {
        case 0:
            i = Line(x, y, at(), y);
            break; // horizontal
        case 1:
            i = Line(x, y, x, at());
            break; // vertical
        case 2: {
            float d = float(20 * next(6));
            i = Line(x, y, x + d, y + d);
            break;
        } // 45 degrees
        case 3:
            i = Line(x, y, at(), at());
            break; // slanted, often long
        case 4:
            i = PointObject(x, y);
            break;
        case 5:
            i = Curve({x, y}, {x + 7, y + 30}, {at(), at()});
            break;
        case 6:
            i = Poly({{x, y}, {x + 13, y + 29}, {at(), at()}});
            break;
        default:
            i = Symbol(x - 5, y - 5, 10, 10, next(2) ? 0x300 : 0x100);
            break;
        }
        if (ObjStatusKind(Entry(i)->status) != kKindBegSymbol && next(5) == 0) movers.push_back(i);
    }
    Line(-30000, 5, 30000, 5); // far longer than any neighbourhood: looked for the slow way
    for (int32_t i : movers)
        Entry(i)->status |= kStatusSelected;
    g->selCount = int32_t(movers.size());

    // Corner pieces that the begin step adds after marking are no marks of the pass; only the page's own objects
    // are compared.
    const int32_t objects = Count();
    auto marks = [&] {
        std::vector<uint32_t> out;
        for (int32_t i = 1; i <= objects; ++i) {
            out.push_back(Entry(i)->status & FollowMark);
            for (uint8_t* item = ObjItemFirst(g, Entry(i)->offset); item; item = ObjItemNext(g, Entry(i)->offset, item))
                out.push_back(ItemCode(item) & FollowBits);
        }
        return out;
    };
    GraphicWireModeBegin(g, kWindowWiresFollow);
    WireFollowBegin(g);
    std::vector<uint32_t> indexed = marks();
    WireFollowEnd(g);
    std::vector<uint32_t> cleared = marks();
    ASSERT_EQ(std::count_if(cleared.begin(), cleared.end(), [](uint32_t m) { return m != 0; }), 0);

    GraphicWireModeBegin(g, kWindowWiresFollow);
    for (int32_t i : movers)
        ObjMarkAttached(g, Entry(i));
    std::vector<uint32_t> walked = marks();
    WireFollowEnd(g);

    EXPECT_GT(std::count_if(walked.begin(), walked.end(), [](uint32_t m) { return m != 0; }), 100);
    ASSERT_EQ(indexed.size(), walked.size());
    for (size_t k = 0; k < walked.size(); ++k)
        ASSERT_EQ(indexed[k], walked[k]) << "at word " << k;
}
