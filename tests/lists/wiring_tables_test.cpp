// Terminal plan and connection table computed from the drawn wires of a fixture with terminals, cables, devices and
// wire numbers.
#include "lists/wiring_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/device_tags.h"
#include "core/numbering.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "editing/symbol_place.h"
#include "editing/transform.h"
#include "library/symbol_file.h"
#include "lists/reference_sync.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "support/drawn_page_ink.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/xref_page.h"

namespace {

class WiringTables : public ProjectTest {
protected:
    void TearDown() override {
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        ProjectTest::TearDown();
    }
    // A page whose drawing stays in memory for the commands.
    GraphicRecord* Page(int16_t number) {
        uint32_t p = AddPage(number);
        PgeSetFlags(p, kPageKeep);
        GraphicRecord* g = NewXrefPage(p, number).release();
        PgeSetView(p, g);
        return g;
    }
    uint32_t Terminal(uint32_t page, uint32_t ort) {
        uint32_t t = AddRef(kSymTerminal | kSymOwnTag, page, 10);
        SymRefSetKen(t, AddTag("X1", ort));
        SymRefSetLink(t, KleAdd(t));
        return t;
    }
    uint32_t Device(uint32_t page, const char* name, uint32_t ort = 0) {
        uint32_t d = AddRef(kSymContactor | kSymOwnTag | 1, page, 10);
        SymRefSetKen(d, AddTag(name, ort));
        return d;
    }
    KleRecord Kle(uint32_t terminal) {
        KleRecord r{};
        KleGetRecord(SymRefGetLink(terminal), r);
        return r;
    }
    static uint32_t W(uint32_t ref, uint32_t pin) { return ref << 8 | pin; }
};

TEST_F(WiringTables, ATerminalGetsTheDevicesOnBothSidesAndItsOwnLocationInside) {
    uint32_t here = AddOrt("S1"), there = AddOrt("S2");
    GraphicRecord* g = Page(1);
    uint32_t p = uint32_t(g->owner);
    uint32_t t = Terminal(p, here);
    uint32_t k1 = Device(p, "K1", here), x5 = AddRef(kSymTerminal | kSymOwnTag, p, 10);
    DrawConnectionField(g, 100, 100, t, kSymTerminal | 1);
    DrawWire(g, 100, 100, 50, 100);
    DrawConnectionField(g, 50, 100, k1, kSymContactor | 2);
    DrawWire(g, 100, 100, 200, 100);
    DrawConnectionField(g, 200, 100, x5, kSymTerminal | 1);
    ASSERT_EQ(KleCreatePlanFromWiring(false), 0);
    EXPECT_EQ(Kle(t).intAns, W(k1, 2)) << "found first";
    EXPECT_EQ(Kle(t).extAns, W(x5, 1));
    EXPECT_EQ(Kle(t).kabAns, 0u);

    // The device moves to another location: the two sides are exchanged so that inside is the terminal's own.
    SymRefSetKen(k1, AddTag("K1", there));
    ASSERT_EQ(KleCreatePlanFromWiring(false), 0);
    EXPECT_EQ(Kle(t).intAns, W(x5, 1));
    EXPECT_EQ(Kle(t).extAns, W(k1, 2));
}

TEST_F(WiringTables, ACableConductorOnTheWayIsRecordedWithTheDeviceOutside) {
    GraphicRecord* g = Page(1);
    uint32_t p = uint32_t(g->owner);
    uint32_t t = Terminal(p, 0);
    uint32_t w1 = AddRef(kSymCable | kSymOwnTag, p, 10), m1 = Device(p, "M1");
    DrawConnectionField(g, 100, 100, t, kSymTerminal | 1);
    DrawWire(g, 100, 100, 100, 300);
    DrawConnectionField(g, 100, 300, w1, kSymCable | 3);
    DrawConnectionField(g, 101, 299, m1, kSymContactor | 1);
    ASSERT_EQ(KleCreatePlanFromWiring(false), 0);
    EXPECT_EQ(Kle(t).kabAns, W(w1, 3));
    EXPECT_EQ(Kle(t).extAns, W(m1, 1));
    EXPECT_EQ(Kle(t).intAns, 0u);
}

TEST_F(WiringTables, LockedRecordsKeepTheirConnectionsAndTheClearingVariantLeavesThemToo) {
    GraphicRecord* g = Page(1);
    uint32_t p = uint32_t(g->owner);
    uint32_t t = Terminal(p, 0), locked = Terminal(p, 0), k1 = Device(p, "K1");
    KleRecord r = Kle(locked);
    r.state |= 0x4000;
    r.extAns = 0x777;
    KlePut(SymRefGetLink(locked), r);
    DrawConnectionField(g, 100, 100, t, kSymTerminal | 1);
    DrawConnectionField(g, 300, 100, locked, kSymTerminal | 1);
    DrawWire(g, 100, 100, 300, 100);
    DrawWire(g, 300, 100, 500, 100);
    DrawConnectionField(g, 500, 100, k1, kSymContactor | 1);
    ASSERT_EQ(KleCreatePlanFromWiring(false), 0);
    EXPECT_EQ(Kle(locked).extAns, 0x777u);
    EXPECT_EQ(Kle(t).extAns, W(locked, 1)) << "the neighbouring terminal is reached";
    ASSERT_EQ(KleCreatePlanFromWiring(true), 0);
    EXPECT_EQ(Kle(t).extAns, 0u);
    EXPECT_EQ(Kle(locked).extAns, 0x777u);
}

TEST_F(WiringTables, WithoutTerminalsThePlanReportsIt) {
    Page(1);
    EXPECT_EQ(KleCreatePlanFromWiring(false), kMessageNoTerminal);
}

TEST_F(WiringTables, ConnectionsRunFromWireNumbersToDevicePinsOverPages) {
    GraphicRecord* g1 = Page(1);
    GraphicRecord* g2 = Page(2);
    uint32_t p1 = uint32_t(g1->owner), p2 = uint32_t(g2->owner);
    uint32_t a = Device(p1, "K1"), b = Device(p1, "K2"), c = Device(p2, "K3");
    // Page 1: a wire number in the middle of a wire between two pins.
    uint32_t n1 = AddRef(kSymWireNumber, p1, 13);
    DrawConnectionField(g1, 250, 50, a, kSymContactor | 1);
    DrawWire(g1, 250, 50, 350, 50);
    DrawConnectionField(g1, 350, 50, b, kSymContactor | 2);
    DrawConnectionField(g1, 300, 50, n1, kSymAliasCable | 0);
    // Page 1: a wire number whose wire reaches one pin; its alias on page 2 supplies the other end.
    uint32_t n2 = AddRef(kSymWireNumber, p1, 14);
    DrawWire(g1, 400, 200, 500, 200);
    DrawConnectionField(g1, 500, 200, b, kSymContactor | 3);
    DrawConnectionField(g1, 400, 200, n2, kSymAliasCable | 0);
    uint32_t alias = AddRef(0x20C, p2, 21);
    SymRefSetMain(alias, n2, 0);
    DrawWire(g2, 100, 100, 200, 100);
    DrawConnectionField(g2, 200, 100, c, kSymContactor | 4);
    DrawConnectionField(g2, 100, 100, alias, kSymAliasCable | 0);
    // A main wire number on a wire to nowhere is listed empty; an alias to nowhere is not.
    uint32_t lonely = AddRef(kSymWireNumber, p2, 25);
    DrawWire(g2, 500, 500, 600, 500);
    DrawConnectionField(g2, 500, 500, lonely, kSymAliasCable | 0);
    uint32_t strayAlias = AddRef(0x20C, p2, 26);
    DrawConnectionField(g2, 700, 700, strayAlias, kSymAliasCable | 0);

    ConCalculateFromWiring(false);
    ASSERT_EQ(ConCount(), 3u);
    struct Expect {
        uint32_t sym, fst, sec;
    } expected[] = {{n1, W(a, 1), W(b, 2)}, {n2, W(b, 3), W(c, 4)}, {lonely, 0, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ConGetSym(i + 1), expected[i].sym) << i;
        EXPECT_EQ(ConGetEnd(i + 1, 4), expected[i].fst) << i;
        EXPECT_EQ(ConGetEnd(i + 1, 5), expected[i].sec) << i;
    }
    for (GraphicRecord* g : {g1, g2})
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            EXPECT_EQ(ObjIndexEntry(g, i)->status & 0xF000, 0u) << "every trace mark is cleared";
    ConCalculateFromWiring(true);
    EXPECT_EQ(ConCount(), 0u);
}

TEST_F(WiringTables, CrossingWiresJoinOnlyAtTheTracedSegmentsEnd) {
    GraphicRecord* g = Page(1);
    uint32_t p = uint32_t(g->owner);
    uint32_t a = Device(p, "K1"), b = Device(p, "K2"), crossing = Device(p, "K3");
    uint32_t n = AddRef(kSymWireNumber, p, 13);
    DrawConnectionField(g, 100, 100, a, kSymContactor | 1);
    DrawWire(g, 100, 100, 400, 100);
    DrawConnectionField(g, 400, 100, b, kSymContactor | 1);
    DrawConnectionField(g, 250, 100, n, kSymAliasCable | 0);
    // A vertical wire crossing the horizontal one half-way, with a pin at its lower end.
    DrawWire(g, 180, 0, 180, 300);
    DrawConnectionField(g, 180, 300, crossing, kSymContactor | 1);
    ConCalculateFromWiring(false);
    ASSERT_EQ(ConCount(), 1u);
    EXPECT_EQ(ConGetEnd(1, 4), W(a, 1));
    EXPECT_EQ(ConGetEnd(1, 5), W(b, 1)) << "the crossing away from the segment's end is not a junction";
}

} // namespace

namespace {

// A wire number on a curved wire: the curve as drawn decides, not the polygon of its control points. A quadratic
// path bends through the middle of each pair of control points, a cubic one through its own two.
TEST_F(WiringTables, AWireNumberOnACurvedWireReachesBothEndsWhereTheCurveRuns) {
    struct Curve {
        const char* name;
        std::vector<FloatPoint> points;
        uint16_t code;
        FloatPoint onCurve, offCurve;
    };
    const Curve curves[] = {
        // From K1 to K2 through (200, 200), pulled towards the control point (200, 300); (150, 200) lies on the line
        // from the start to the control point, 25 units beside the curve.
        {"quadratic", {{100, 100}, {200, 300}, {300, 100}}, kKindPath, {200, 200}, {150, 200}},
        // Through (200, 250) halfway; (200, 300) is where the same points read as quadratic would pass.
        {"cubic", {{100, 100}, {100, 300}, {300, 300}, {300, 100}}, kKindPath | 0x100, {200, 250}, {200, 300}},
    };
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.name);
        GraphicRecord* g = Page(1);
        uint32_t p = uint32_t(g->owner);
        uint32_t a = Device(p, "K1"), b = Device(p, "K2");
        ObjNewPath(g, c.points.data(), int32_t(c.points.size()), c.code, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        DrawConnectionField(g, 100, 100, a, kSymContactor | 1);
        DrawConnectionField(g, 300, 100, b, kSymContactor | 2);
        uint32_t onCurve = AddRef(kSymWireNumber, p, 13);
        DrawConnectionField(g, c.onCurve.x, c.onCurve.y, onCurve, kSymAliasCable | 0);
        uint32_t offCurve = AddRef(kSymWireNumber, p, 14);
        DrawConnectionField(g, c.offCurve.x, c.offCurve.y, offCurve, kSymAliasCable | 0);

        ConCalculateFromWiring(false);
        ASSERT_EQ(ConCount(), 2u);
        struct Expect {
            uint32_t sym, fst, sec;
        } expected[] = {{onCurve, W(a, 1), W(b, 2)}, {offCurve, 0, 0}};
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(ConGetSym(i + 1), expected[i].sym) << i;
            EXPECT_EQ(ConGetEnd(i + 1, 4), expected[i].fst) << i;
            EXPECT_EQ(ConGetEnd(i + 1, 5), expected[i].sec) << i;
        }
        // Each curve on a project of its own.
        TearDown();
        SetUp();
    }
}

} // namespace

namespace {

// A page drawn from the library the build ships, as a user draws it: a terminal, a fuse below it, a main contact
// beside the fuse, and wires from pin to pin drawn with the line tool, a wire number placed on the middle of the
// wire from the fuse to the contact. The symbols come with their drawings, whose own lines lie on the pins too.
class ShippedLibraryWiring : public WiringTables {
protected:
    void SetUp() override {
        WiringTables::SetUp();
        g = Page(1);
        g->pfad = {0, 0, 1000, 1000};
    }
    // Places the library symbol of the group letter and number at the point; the symbol reference it got.
    uint32_t Place(const char* symbol, float x, float y) {
        uint32_t ref = PlaceAny(symbol, x, y);
        if (!ref) ADD_FAILURE() << symbol << " has no connection field";
        return ref;
    }
    // The same for any symbol of the library; 0 for one without connection fields.
    uint32_t PlaceAny(const char* symbol, float x, float y) {
        SymbolRecord record{};
        const std::string path = std::string(TestBinaryDir()) + "/Symbols.vrl/ET/" + symbol + ".vrs";
        EXPECT_EQ(SymbolReadPath(path, record, kSymbolReadLibrary), kStatusOK) << path;
        const int32_t before = ObjIndexCount(g);
        EXPECT_TRUE(GraphicPlaceSymbol(g, x, y, record)) << symbol;
        SymbolRecordRelease(record);
        GraphicDeselectAll(g);
        // The symbol's reference: the one its connection fields name.
        for (int32_t i = before + 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) != kKindAns) continue;
            for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
                if (ItemCode(item) == (kMainItemBit | kKindAns) && ItemU32(item, 24) != 0) return ItemU32(item, 24);
        }
        return 0;
    }
    // The pin number of the reference whose label is the text.
    static uint32_t Pin(uint32_t ref, const char* label) {
        for (uint32_t pin = 0; pin < 16; ++pin) {
            ShortString text;
            text.length = 0;
            SymRefGetPinLabel(text, ref, pin);
            if (Str(text) == label) return pin;
        }
        ADD_FAILURE() << "no pin " << label;
        return 0xFF;
    }
    GraphicRecord* g = nullptr;
};

} // namespace

TEST_F(ShippedLibraryWiring, AWireNumberInTheMiddleOfAWireGetsBothEndsAndTheTerminalItsDevice) {
    const uint32_t x1 = Place("H/001", 100, 40);  // terminal, its pin at the point
    const uint32_t f2 = Place("B/001", 100, 100); // fuse: pin 1 at the point, pin 2 60 below
    const uint32_t k9 = Place("E/006", 300, 160); // main contact: pin 1 at the point, pin 2 60 below
    const uint32_t wire = Place("J/002", 200, 160);
    ASSERT_TRUE(x1 && f2 && k9 && wire);
    DrawWire(g, 100, 40, 100, 100);
    DrawWire(g, 100, 160, 300, 160);
    ASSERT_NE(SymRefGetLink(x1), 0u) << "the terminal has its record";

    ConCalculateFromWiring(false);
    ASSERT_EQ(ConCount(), 1u);
    EXPECT_EQ(ConGetSym(1), wire);
    EXPECT_EQ(ConGetEnd(1, 4), W(f2, Pin(f2, "2")));
    EXPECT_EQ(ConGetEnd(1, 5), W(k9, Pin(k9, "1")));

    ASSERT_EQ(KleCreatePlanFromWiring(false), 0);
    EXPECT_EQ(Kle(x1).extAns, W(f2, Pin(f2, "1")));
    EXPECT_EQ(Kle(x1).intAns, 0u);
}

namespace {

// The connection points of the symbol placed last (the entries after `before`), in page order, with the symbol
// reference their fields name.
struct PlacedPin {
    FloatPoint at;
    uint32_t word; // symbol reference << 8 | pin number
};

std::vector<PlacedPin> PinsAfter(GraphicRecord* g, int32_t before) {
    std::vector<PlacedPin> pins;
    for (int32_t i = before + 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) != kKindAns) continue;
        FloatPoint at{0, 0};
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            if (ItemCode(item) == kItemAnsRefPt) at = ItemPointAt(item, 0);
            if (ItemCode(item) == (kMainItemBit | kKindAns))
                pins.push_back({at, ItemU32(item, 24) << 8 | (ItemU32(item, 20) & 0xFF)});
        }
    }
    return pins;
}

// The box of the connection points.
FloatBounds PinBox(const std::vector<PlacedPin>& pins) {
    FloatBounds box{pins[0].at.x, pins[0].at.y, pins[0].at.x, pins[0].at.y};
    for (const PlacedPin& p : pins) {
        box.left = std::min(box.left, p.at.x), box.right = std::max(box.right, p.at.x);
        box.top = std::min(box.top, p.at.y), box.bottom = std::max(box.bottom, p.at.y);
    }
    return box;
}

// A wire from every pin straight away from the symbol (out of the side of the pins' box the pin lies on) to a
// terminal, a wire number on its middle, placed by `place` (library symbol, point; its reference): each wire lists
// the pin and the terminal as its two ends.
void ExpectEachPinWiredToATerminalListsBothEnds(GraphicRecord* g, const std::vector<PlacedPin>& pins,
                                                const FloatBounds& box,
                                                const std::function<uint32_t(const char*, FloatPoint)>& place) {
    struct Wired {
        uint32_t number, terminal, pin;
    };
    std::vector<Wired> wired;
    for (const PlacedPin& p : pins) {
        FloatPoint d = p.at.y == box.top      ? FloatPoint{0, -60}
                       : p.at.y == box.bottom ? FloatPoint{0, 60}
                       : p.at.x == box.left   ? FloatPoint{-60, 0}
                                              : FloatPoint{60, 0};
        FloatPoint end{p.at.x + d.x, p.at.y + d.y}, middle{p.at.x + d.x / 2, p.at.y + d.y / 2};
        DrawWire(g, p.at.x, p.at.y, end.x, end.y);
        const uint32_t terminal = place("H/001", end);
        const uint32_t number = place("J/002", middle);
        wired.push_back({number, terminal, p.word});
    }
    ConCalculateFromWiring(false);
    for (const Wired& w : wired) {
        uint32_t row = 0;
        for (uint32_t c = 1; c <= ConCount(); ++c)
            if (ConGetSym(c) == w.number) row = c;
        ASSERT_NE(row, 0u);
        std::vector<uint32_t> ends{ConGetEnd(row, 4), ConGetEnd(row, 5)};
        std::sort(ends.begin(), ends.end());
        std::vector<uint32_t> expected{w.pin, w.terminal << 8};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ends, expected) << "pin " << (w.pin & 0xFF);
    }
}

// Every symbol of the shipped library with more than two connection points, by its file in the library folder.
std::vector<std::string> MultiPoleSymbols() {
    std::vector<std::string> out;
    const std::filesystem::path root = std::string(TestBinaryDir()) + "/Symbols.vrl/ET";
    for (const auto& group : std::filesystem::directory_iterator(root)) {
        if (!group.is_directory()) continue;
        for (const auto& file : std::filesystem::directory_iterator(group.path())) {
            if (file.path().extension() != ".vrs") continue;
            SymbolRecord record{};
            if (SymbolReadPath(file.path().string(), record, kSymbolReadLibrary) != kStatusOK) continue;
            // Counted on a page of its own, as placing makes the fields.
            out.push_back(group.path().filename().string() + "/" + file.path().stem().string());
            SymbolRecordRelease(record);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Every pin of every multi-pole symbol the build ships, wired as a user wires it: a wire drawn from the pin straight
// away from the symbol to a terminal, a wire number on its middle. Each wire lists both its ends: the terminal and
// that pin, whichever side of the symbol the pin lies on. Then two of each symbol that has pins above and below,
// one under the other, the lower ends of the wires on the upper pins of the symbol below (as in a star-delta
// starter's main circuit): both ends again.
TEST_F(ShippedLibraryWiring, EveryPinOfEveryMultiPoleSymbolListsBothEndsOfItsWire) {
    int multiPole = 0;
    for (const std::string& symbol : MultiPoleSymbols()) {
        SCOPED_TRACE(symbol);
        const int32_t before = ObjIndexCount(g);
        const uint32_t ref = PlaceAny(symbol.c_str(), 400, 400);
        std::vector<PlacedPin> pins = PinsAfter(g, before);
        if (!ref || pins.size() <= 2) {
            TearDown();
            SetUp();
            continue;
        }
        ++multiPole;
        const FloatBounds box = PinBox(pins);
        ExpectEachPinWiredToATerminalListsBothEnds(g, pins, box,
                                                   [&](const char* s, FloatPoint at) { return Place(s, at.x, at.y); });
        TearDown();
        SetUp();

        // One above the other when the symbol has pins on both rows that face each other.
        std::vector<FloatPoint> upper, lower;
        for (const PlacedPin& p : pins) {
            if (p.at.y == box.top) upper.push_back(p.at);
            if (p.at.y == box.bottom) lower.push_back(p.at);
        }
        if (upper.empty() || lower.empty() || box.top == box.bottom) continue;
        const float height = box.bottom - box.top, gap = 60;
        const int32_t first = ObjIndexCount(g);
        const uint32_t above = Place(symbol.c_str(), 400, 400);
        std::vector<PlacedPin> abovePins = PinsAfter(g, first);
        const int32_t second = ObjIndexCount(g);
        const uint32_t below = Place(symbol.c_str(), 400, 400 + height + gap);
        std::vector<PlacedPin> belowPins = PinsAfter(g, second);
        ASSERT_TRUE(above && below);
        struct Wired {
            uint32_t number, terminal, pin;
        };
        std::vector<Wired> stacked;
        for (const PlacedPin& from : abovePins) {
            if (from.at.y != box.bottom) continue;
            for (const PlacedPin& to : belowPins) {
                if (to.at.x != from.at.x || to.at.y != box.top + height + gap) continue;
                DrawWire(g, from.at.x, from.at.y, to.at.x, to.at.y);
                const uint32_t number = Place("J/002", from.at.x, from.at.y + gap / 2);
                stacked.push_back({number, from.word, to.word});
            }
        }
        EXPECT_FALSE(stacked.empty()) << "no pins face each other";
        ConCalculateFromWiring(false);
        for (const Wired& w : stacked) {
            uint32_t row = 0;
            for (uint32_t c = 1; c <= ConCount(); ++c)
                if (ConGetSym(c) == w.number) row = c;
            ASSERT_NE(row, 0u);
            EXPECT_EQ(ConGetEnd(row, 4), w.terminal) << "the upper symbol's lower pin " << (w.terminal & 0xFF);
            EXPECT_EQ(ConGetEnd(row, 5), w.pin) << "the lower symbol's upper pin " << (w.pin & 0xFF);
        }
        TearDown();
        SetUp();
    }
    EXPECT_GE(multiPole, 5) << "the library's main contacts, circuit breakers and overload relays";
}

namespace {

// How a placed symbol is turned: by the Arrange commands a user gives it after placing, about its reference point.
struct Pose {
    const char* name;
    float angle;     // degrees, 0 for none
    int32_t mirror;  // 0 none, 1 left to right, 2 top to bottom
    float scale = 1; // Layout > Scale about the reference point
};

} // namespace

// Every pin of every multi-pole symbol of the shipped library, placed plain, turned, mirrored and scaled: the drawing
// the page shows reaches each connection point (a pin is drawn where its wire must end), and a wire drawn from the pin
// straight away from the symbol lists the pin and the terminal at its far end as its two ends. Where the pins are
// drawn is not taken from the library: the page's own picture is looked at, label texts hidden.
TEST_F(ShippedLibraryWiring, EveryPinOfEveryMultiPoleSymbolConnectsWhereItIsDrawnTurnedMirroredAndScaled) {
    static constexpr Pose kPoses[] = {{"plain", 0, 0},
                                      {"turned 90", 90, 0},
                                      {"turned 180", 180, 0},
                                      {"turned 270", 270, 0},
                                      {"mirrored", 0, 1},
                                      {"mirrored upside down", 0, 2},
                                      {"turned 90 and mirrored", 90, 1},
                                      {"scaled to 150 %", 0, 0, 1.5f}};
    const FloatPoint at{500, 500};
    int symbols = 0;
    for (const std::string& symbol : MultiPoleSymbols()) {
        for (const Pose& pose : kPoses) {
            SCOPED_TRACE(symbol + " " + pose.name);
            SymbolRecord record{};
            const std::string path = std::string(TestBinaryDir()) + "/Symbols.vrl/ET/" + symbol + ".vrs";
            ASSERT_EQ(SymbolReadPath(path, record, kSymbolReadLibrary), kStatusOK);
            const int32_t before = ObjIndexCount(g);
            ASSERT_GT(GraphicInsertSymbol(g, at.x, at.y, record), 0);
            SymbolRecordRelease(record);
            SymRefSyncView(g);
            if (pose.angle != 0) GraphicRotateSelection(g, at.x, at.y, pose.angle);
            if (pose.mirror != 0) GraphicFlipSelection(g, at, pose.mirror);
            if (pose.scale != 1) GraphicScaleSelection(g, at, pose.scale, 0);
            GraphicDeselectAll(g);
            std::vector<PlacedPin> pins = PinsAfter(g, before);
            if (pins.size() <= 2) {
                TearDown();
                SetUp();
                break;
            }
            if (pose.angle == 0 && pose.mirror == 0 && pose.scale == 1) ++symbols;
            const FloatBounds box = PinBox(pins);

            // The drawing at each connection point, before any wire is drawn: ink within a unit of it.
            const float scale = 4, margin = 80;
            const FloatRect area{box.left - margin, box.top - margin, box.right - box.left + 2 * margin,
                                 box.bottom - box.top + 2 * margin};
            g->flags = 0;
            const bool shown = symbol == "E/009" && pose.angle == 180;
            DrawnInk ink = DrawnPageInk(g, area, scale, shown ? "main_contacts_turned_180" : "");
            g->flags = 0xFFFF;
            for (const PlacedPin& p : pins) {
                const int px = int(std::lround((p.at.x - area.x) * scale));
                const int py = int(std::lround((p.at.y - area.y) * scale));
                bool drawn = false;
                for (int dy = -4; dy <= 4 && !drawn; ++dy)
                    for (int dx = -4; dx <= 4 && !drawn; ++dx)
                        drawn = ink.At(px + dx, py + dy);
                EXPECT_TRUE(drawn) << "pin " << (p.word & 0xFF) << " at " << p.at.x << ", " << p.at.y
                                   << " is not where the symbol is drawn";
            }

            ExpectEachPinWiredToATerminalListsBothEnds(g, pins, box,
                                                       [&](const char* s, FloatPoint p) { return Place(s, p.x, p.y); });
            TearDown();
            SetUp();
        }
    }
    EXPECT_GE(symbols, 5) << "the library's main contacts, circuit breakers and overload relays";
}
