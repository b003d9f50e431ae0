/*
 * Tests a rail object on a page: how it is laid out, hit-tested and edited by keyboard and mouse.
 * The fixture fills a cabinet list, builds an object whose items refer to it and draws once,
 * because drawing writes into each rail item which entries it shows. A hit test leaves what it
 * found in the graphic record, and the mouse code then works from that record, so a test hit-tests
 * before it presses. Edits change the cabinet list, the selected range or the item bytes, which
 * the tests read back. The derived fixture repeats this under an edition without articles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/win.h"
#include "render/cabinet_lists.h"
#include "render/rail_editing.h"
#include "render/rail_object.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/project_fixture.h"
#include "ui/rail_menus.h"

namespace {

// A rail object at (100, 100), 500 x 300, scale 1, with one horizontal rail of 432 mm at (10, 20) and a vertical
// duct at (460, 0), showing cabinet list 1: a 45 mm contactor, a space, a 17.5 mm device.
struct RailEditingTest : ProjectTest {
    GraphicRecord* g = nullptr;
    GfxContext* ctx = nullptr;
    // offset locates list 1 in the cabinet data. contactor and device are symbol reference
    // indices, the same values that the list stores as its entries.
    uint32_t offset = 0, contactor = 0, device = 0;
    // Index of the rail object, counted from 1.
    int32_t element = 0;

    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
        g = GraphicCreatePage(1, 0);
        ctx = GfxViewBitmapContextCreate(20, 20);
        uint32_t ort = AddOrt("S1");
        contactor = Ref("45", "K1", ort);
        device = Ref("17.5", "K2", ort);
        BoxDispose();
        BoxReset();
        CabAddList();
        offset = CabGetListOffset(1);
        // Entries are appended in display order; the 0 in the middle is the space.
        for (uint32_t e : {contactor, 0u, device})
            CabAppendEntry(offset, e);
        uint32_t cabinet = AddTaggedRef(kSymDevice | kSymMain, AddTag("S1", ort), 1);
        // Links the cabinet's own reference to list 1; the work item below names that reference in
        // sym.
        SymRefSetLink(cabinet, 1);

        WorkItem w{};
        w.code = kKindWork;
        w.size = sizeof w;
        w.frame = {100, 100, 500, 300};
        w.sym = cabinet;
        w.ort = 1;
        w.scale = 1;
        ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {100, 100});
        RailItem r{};
        r.code = 0xD1;
        r.size = sizeof r;
        r.rect = {10, 20, 432, 35};
        r.color = 0xFFFFFF;
        r.ort = 1;
        r.type = 35;
        r.module = 18;
        r.height = 35;
        // Items keep the order in which they are added. The tests rely on the rail coming straight
        // after the work item, with the duct behind it.
        ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
        RailItem d{};
        d.code = 0xD2;
        d.size = sizeof d;
        d.rect = {460, 0, 30, 300};
        d.type = 30;
        d.height = 30;
        ObjAddItem(g, reinterpret_cast<uint8_t*>(&d));
        // The object just added is the last one, so the count is also its index.
        element = ObjIndexCount(g);
        // WorkMouseDown, WorkSetBoxList and WorkMenuAction receive only g, so the current object
        // has to be set here.
        g->selIndex = g->objIndex = element;
        Draw();
    }
    // Releases the page before the base class takes down the project tables that the page's object
    // refers to.
    void TearDown() override {
        GfxContextRelease(ctx);
        GraphicDispose(g);
        ProjectTest::TearDown();
    }
    // Makes an article type with the width as text in field 16 and a tagged device reference that
    // uses it. The width is also part of the key, so "45" and "17.5" give the separate types T45
    // and T17.5.
    uint32_t Ref(const char* width, const char* tag, uint32_t ort) {
        uint32_t t = AddType(std::string("T") + width, {{16, width}, {17, "80"}});
        uint32_t r = AddTaggedRef(kSymDevice | kSymMain, AddTag(tag, ort), 10);
        SymRefSetTyp(r, t);
        return r;
    }
    ObjectEntry* E() { return ObjIndexEntry(g, element); }
    // Walks the object's items to the one whose whole code word is kKindWork. It returns a pointer
    // into the object's own data, so writes through it change the object.
    uint8_t* Work() {
        for (uint8_t* p = ObjItemFirst(g, E()->offset); p; p = ObjItemNext(g, E()->offset, p))
            if (LoadU16(p) == kKindWork) return p;
        return nullptr;
    }
    // Called for the layout it stores in the rail items, not for its pixels: ctx is 20 x 20, far
    // smaller than the object.
    void Draw() { WorkDraw(ctx, g, E()->offset, Work(), 0xF0000); }
    // Copies list 1 in order, whichever list the object shows. The list's first word is the entry
    // count, and entries are numbered from 1.
    std::vector<uint32_t> Entries() {
        std::vector<uint32_t> out;
        uint32_t o = CabGetListOffset(1);
        for (uint32_t j = 1; j <= CabGetWord(o); ++j)
            out.push_back(*CabGetEntryPtr(o, int32_t(j)));
        return out;
    }
};

TEST_F(RailEditingTest, DrawingRecordsWhatEachRailShowed) {
    uint8_t* rail = ObjItemNext(g, E()->offset, Work());
    ASSERT_EQ(LoadU16(rail), 0xD1);
    // Bytes 28 and 32 hold the first entry shown and the number shown. The 432 mm rail has room
    // for all three entries, hence 1 and 3.
    EXPECT_EQ(LoadI32(rail + 28), 1);
    EXPECT_EQ(LoadI32(rail + 32), 3);
}

// Drawn by the renderer, a selected rail object shades the entries of its selected range; an unselected one does not.
TEST_F(RailEditingTest, OnlyASelectedRailObjectShadesItsSelectedEntries) {
    g->editRangeLoc = 1; // the contactor
    g->editRangeLen = 1;
    struct Sample {
        GfxRGBA8 inRange; // inside the contactor's article box, below the rail
        GfxRGBA8 outside; // right of the contactor
    };
    // Draws the same object with its selected bit set or cleared, so the two samples differ by
    // that bit alone. The render context is a global and is put back before the pixels are read.
    auto draw = [&](bool selected) {
        if (selected)
            E()->status |= kStatusSelected;
        else
            E()->status &= ~kStatusSelected;
        GfxContext* view = GfxViewBitmapContextCreate(700, 500);
        GfxContext* previous = RenderContext;
        RenderContext = view;
        PenSetMode(kModeColor);
        GraphicDrawObject(g, E());
        RenderContext = previous;
        GfxContextFlush(view);
        // The contactor covers x 110 to 155 and the rail ends at y = 155. So (130, 170) is below
        // the rail within the contactor's width, and (165, 170) is past its right edge.
        Sample s{GfxBitmapContextGetPixel(view, 130, 170), GfxBitmapContextGetPixel(view, 165, 170)};
        GfxContextRelease(view);
        return s;
    };
    Sample plain = draw(false), selected = draw(true);
    EXPECT_EQ(plain.inRange.a, 255);
    EXPECT_GT(plain.inRange.r, 245) << "an unselected article box is white";
    EXPECT_GT(plain.inRange.b, 245);
    EXPECT_EQ(selected.inRange.a, 255);
    EXPECT_LT(selected.inRange.r, 190) << "the selected entry is shaded blue";
    EXPECT_GT(selected.inRange.b, selected.inRange.r + 50);
    EXPECT_EQ(selected.outside.r, plain.outside.r) << "the shade stays on the selected entry";
    EXPECT_EQ(selected.outside.b, plain.outside.b);
    EXPECT_EQ(selected.outside.a, plain.outside.a);
}

// A cabinet element whose item is too short for its record (a damaged block) draws nothing: the rest of its fields
// would otherwise be taken from the rail item behind it, which would then be laid out and rewritten.
TEST_F(RailEditingTest, AnElementTooShortForItsRecordDrawsNothing) {
    WorkItem w{};
    w.code = kFlagExtension | kKindWork;
    // This size, not sizeof w, decides how many bytes the stored item has.
    w.size = 52;
    w.frame = {100, 100, 500, 300};
    w.ort = 1;
    w.scale = 1;
    ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {100, 100});
    RailItem r{};
    r.code = kKindRail;
    r.size = sizeof r;
    r.rect = {10, 20, 432, 35};
    r.ort = 1;
    r.type = 35;
    r.module = 18;
    r.height = 35;
    ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
    ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
    uint8_t* work = ObjItemFirst(g, e->offset);
    // The code also carries kFlagExtension, so only its low byte is compared; Work() compares the
    // whole word.
    while (work && uint8_t(ItemCode(work)) != kKindWork)
        work = ObjItemNext(g, e->offset, work);
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(ItemSize(work), 52u);
    WorkDraw(ctx, g, e->offset, work, 0xF0000);
    uint8_t* rail = ObjItemNext(g, e->offset, work);
    ASSERT_NE(rail, nullptr);
    // Both fields were zero in r, so zero here shows that no layout was written to the rail.
    EXPECT_EQ(ItemU32(rail, offsetof(RailItem, first)), 0u);
    EXPECT_EQ(ItemU32(rail, offsetof(RailItem, count)), 0u);
}

TEST_F(RailEditingTest, HitTestParts) {
    // The rail's centre line runs at y = 100 + 20 + 17.5 from x = 110 to 542.
    struct Case {
        const char* name;
        FloatPoint p;
        // A -1 means the value is not checked. sub is 2 for the rail and 3 for the duct. caret is
        // the gap before that entry number, so 4 lies behind the third entry. under is the entry
        // at the point, with 0 for none. The contactor's middle is at x = 132.5, so x = 120 gives
        // caret 1 and x = 150 gives caret 2, both over entry 1.
        int32_t part, sub, caret, under;
    } const cases[] = {
        {"outside", {50, 50}, 0, -1, -1, -1},
        {"rail start", {111, 137}, kWorkPartStart, 2, -1, -1},
        {"rail end", {541, 138}, kWorkPartEnd, 2, -1, -1},
        {"duct end", {575, 399}, kWorkPartEnd, 3, -1, -1},
        {"left half of the contactor", {120, 137.5}, kWorkPartEntry, 2, 1, 1},
        {"right half of the contactor", {150, 137.5}, kWorkPartEntry, 2, 2, 1},
        {"on the space", {160, 137.5}, kWorkPartEntry, 2, 2, 2},
        {"past the last entry", {300, 137.5}, kWorkPartEntry, 2, 4, 0},
        {"inside, off every rail", {300, 350}, kWorkPartInside, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Reset so that a value left by the previous case cannot satisfy this one.
        g->fldKind = -1;
        g->editCaret = -1;
        g->editIndex = -1;
        EXPECT_EQ(WorkHitTest(g, E()->offset, Work(), c.p, 4), c.part) << c.name;
        if (c.sub >= 0) {
            EXPECT_EQ(g->fldKind, c.sub) << c.name;
        }
        if (c.caret >= 0) {
            EXPECT_EQ(g->editCaret, c.caret) << c.name;
        }
        if (c.under >= 0) {
            EXPECT_EQ(g->editIndex, c.under) << c.name;
        }
    }
}

TEST_F(RailEditingTest, KeyboardMovesSelectsInsertsAndDeletes) {
    // Each step starts from the list and selection left by the step before, so their order
    // matters. A count of 0 is a plain caret in front of entry start.
    struct Step {
        uint32_t modifiers;
        int32_t key;
        int32_t start, count;
        std::vector<uint32_t> entries;
    };
    const uint32_t C = contactor, D = device, B = kCabRowBreak;
    // Inserting moves the caret behind the new entry: Return at 2 leaves it at 3, and Backspace
    // takes it back to 2. Shift+Home keeps the far end of the range: entry 3 alone (3, 1) becomes
    // entries 1 to 3 (1, 3). With four entries End stops at 4, in front of the last one, and one
    // more step right reaches 5.
    const Step steps[] = {
        {0x200, 4, 1, 3, {C, 0, D}},                                     // Shift+End: the whole list
        {0, 1, 1, 0, {C, 0, D}},                                         // Home
        {0, 29, 2, 0, {C, 0, D}},                                        // right to the next stop
        {0, 13, 3, 0, {C, B, 0, D}},                                     // Return: a row break before the space
        {0, 8, 2, 0, {C, 0, D}},                                         // Backspace removes it again
        {0, 32, 3, 0, {C, 0, 0, D}},                                     // Space
        {0x200, 29, 3, 1, {C, 0, 0, D}}, {0x200, 1, 1, 3, {C, 0, 0, D}}, // Shift+Home extends to the first entry
        {0, 4, 4, 0, {C, 0, 0, D}},                                      // End
        {0, 29, 5, 0, {C, 0, 0, D}},                                     // after the last entry
        {0, 32, 5, 0, {C, 0, 0, D}},                                     // nothing is inserted there
    };
    g->editRangeLoc = 1;
    g->editRangeLen = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // The answer is 0 even for the last step, which inserts nothing.
        EXPECT_EQ(WorkKeyDown(g, E(), s.modifiers, s.key), 0) << i;
        EXPECT_EQ(g->editRangeLoc, s.start) << "step " << i;
        EXPECT_EQ(g->editRangeLen, s.count) << "step " << i;
        EXPECT_EQ(Entries(), s.entries) << "step " << i;
    }
    EXPECT_EQ(WorkKeyDown(g, E(), 0, 'a'), kKeyNotHandled);
}

TEST_F(RailEditingTest, ShownListAndNumberingMode) {
    AddOrt("S2");
    CabAddList();
    // The list number is stored in the work item and copied to its rail item, both at byte 36. The
    // rail's entry count follows only at the next drawing.
    WorkSetBoxList(g, 2);
    EXPECT_EQ(WorkGetBoxList(g, E()), 2);
    EXPECT_EQ(LoadU32(Work() + 36), 2u);
    EXPECT_EQ(LoadU32(ObjItemNext(g, E()->offset, Work()) + 36), 2u);
    Draw();
    EXPECT_EQ(LoadI32(ObjItemNext(g, E()->offset, Work()) + 32), 0); // the empty list shows nothing
    // Action 6 takes the object from list 2 back to list 1.
    WorkMenuAction(g, 6);
    EXPECT_EQ(WorkGetBoxList(g, E()), 1);
    WorkSetLabelMode(g, 2);
    EXPECT_EQ(LoadU32(Work() + 40), 2u);
}

TEST_F(RailEditingTest, MouseClicksSelectMoveAndResize) {
    const uint32_t C = contactor, D = device;
    // The hit test must come first, since it records in g the part and caret that WorkMouseDown
    // acts on. The mouse steps are queued before the press because tracking reads them from the
    // script, and the final check proves that the press consumed them all.
    auto press = [&](FloatPoint at, std::vector<WinTrackStep> steps, int64_t modifiers = 0) {
        WinScriptModifiers(modifiers);
        WorkHitTest(g, E()->offset, Work(), at, 4);
        for (WinTrackStep& s : steps)
            s.modifiers = uint32_t(modifiers);
        WinScriptTracking(steps);
        WorkMouseDown(g, at);
        WinScriptModifiers(-1);
        EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
    };
    auto up = [](double x, double y) { return WinTrackStep{WinTrackMouseUp, {x, y}, 0}; };
    auto drag = [](double x, double y) { return WinTrackStep{WinTrackMouseDragged, {x, y}, 0}; };
    struct Case {
        const char* name;
        FloatPoint at;
        std::vector<WinTrackStep> steps;
        int64_t modifiers;
        int32_t start, count;
    };
    // The cases build on each other: the first click leaves the caret at 2, and the shift-click at
    // position 4 extends it to entries 2 and 3, giving (2, 2). A start of 0 means no selection.
    const Case cases[] = {
        {"click between entries", {150, 137.5}, {up(150, 137.5)}, 0, 2, 0},
        {"shift-click extends", {300, 137.5}, {up(300, 137.5)}, WinModShift, 2, 2},
        {"drag selects", {120, 137.5}, {drag(160, 137.5), up(300, 137.5)}, 0, 1, 3},
        {"drag backwards is turned round", {300, 137.5}, {drag(150, 137.5), up(150, 137.5)}, 0, 2, 2},
        {"inside off every part clears", {300, 350}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        press(c.at, c.steps, c.modifiers);
        EXPECT_EQ(g->editRangeLoc, c.start) << c.name;
        EXPECT_EQ(g->editRangeLen, c.count) << c.name;
    }
    // Selecting alone must leave the list unchanged.
    EXPECT_EQ(Entries(), (std::vector<uint32_t>{C, 0, D}));

    // The selected contactor dragged behind the last entry.
    g->editRangeLoc = 1;
    g->editRangeLen = 1;
    // The same press point selected a range above; now the entry under it is already selected, so
    // the drag moves it. The selection follows the contactor to entry 3.
    press({120, 137.5}, {drag(200, 137.5), up(300, 137.5)});
    EXPECT_EQ(Entries(), (std::vector<uint32_t>{0, D, C}));
    EXPECT_EQ(g->editRangeLoc, 3);
    EXPECT_EQ(g->editRangeLen, 1);
    // Dropped inside its own range it stays.
    Draw();
    press({180, 137.5}, {up(181, 137.5)});
    EXPECT_EQ(Entries(), (std::vector<uint32_t>{0, D, C}));

    uint8_t* rail = ObjItemNext(g, E()->offset, Work());
    // Dragging the start end moves the whole rail. The pointer goes 20 right and 23 down, but with
    // Shift held only x changes, from 10 to 30.
    press({111, 137}, {drag(121, 150), up(131, 160)}, WinModShift); // a horizontal rail moves only along x
    EXPECT_FLOAT_EQ(LoadF32(rail + 4), 30);
    EXPECT_FLOAT_EQ(LoadF32(rail + 8), 20);
    // Without Shift both axes move: x goes 20 back to 10 and y goes 10 down to 30. The centre line
    // is now at 147.5, which is why the next presses use y = 147.
    press({131, 137}, {up(111, 147)});
    EXPECT_FLOAT_EQ(LoadF32(rail + 4), 10);
    EXPECT_FLOAT_EQ(LoadF32(rail + 8), 30);
    press({541, 147}, {up(300, 147)}); // the far end: a shorter rail
    EXPECT_FLOAT_EQ(LoadF32(rail + 12), 432 - 241);
    // The rail is 191 long and ends at x = 301. A drag of 300 to the left would make the length
    // negative, so it stops at 2 x 35 = 70.
    press({300, 147}, {up(0, 147)}); // never shorter than twice its thickness
    EXPECT_FLOAT_EQ(LoadF32(rail + 12), 70);
}

// Dragging an end of a rail shows the rail's rect (document units) after every step of the drag, the far end's
// drag its new length.
TEST_F(RailEditingTest, DraggingARailShowsItsRectAfterEveryStep) {
    // Static so that the hook's lambda can reach it without a capture. It outlives the test body,
    // so it is cleared first.
    static std::vector<FloatRect> shown;
    shown.clear();
    // The hook is global, so the earlier one is kept and put back after the presses.
    WorkInfoShower previous = WorkInfoHook;
    WorkInfoHook = [](GraphicRecord*, const FloatRect& r) { shown.push_back(r); };
    auto press = [&](FloatPoint at, std::vector<WinTrackStep> steps) {
        WorkHitTest(g, E()->offset, Work(), at, 4);
        WinScriptTracking(steps);
        WorkMouseDown(g, at);
    };
    // Each step is measured from the press point, not from the step before: 10 right gives x =
    // 120, then 20 right and 10 down gives (130, 130).
    press({111, 137}, {{WinTrackMouseDragged, {121, 137}, 0}, {WinTrackMouseUp, {131, 147}, 0}});
    // The moved rail now ends at 130 + 432 = 562. Pulling that end 41 to the left leaves a length
    // of 391.
    press({562, 147}, {{WinTrackMouseUp, {521, 147}, 0}});
    WorkInfoHook = previous;
    // Two steps of the first press and one of the second: releasing the button reports a rect too.
    ASSERT_EQ(shown.size(), 3u);
    const FloatRect expected[] = {{120, 120, 432, 35}, {130, 130, 432, 35}, {130, 130, 391, 35}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(shown[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(shown[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(shown[i].w, expected[i].w) << i;
        EXPECT_FLOAT_EQ(shown[i].h, expected[i].h) << i;
    }
}

// The middle edition has no articles on its rails: the same object (as the fullest edition wrote it) draws its rails
// and ducts only, hits and keys never reach an article, and drawing leaves the object's bytes as they were read.
struct RailWithoutArticlesTest : RailEditingTest {
    void SetUp() override {
        // The base set-up runs before the edition changes, so the object already carries the
        // layout words of a drawing with articles.
        RailEditingTest::SetUp();
        EditionSet(Edition::Dornel);
    }
    void TearDown() override {
        // The edition is a global setting and must be put back for the tests that follow.
        EditionSet(Edition::Zarvo);
        RailEditingTest::TearDown();
    }
    // A copy of the object's whole block, whose first 32-bit word is its length in bytes.
    std::vector<uint8_t> Bytes() {
        const uint8_t* block = ObjGetBlock(g, E()->offset);
        return {block, block + LoadU32(block)};
    }
    // The object drawn by the renderer into a 700 x 500 bitmap, read back at a few points.
    std::vector<GfxRGBA8> DrawnAt(std::initializer_list<std::pair<int, int>> points) {
        GfxContext* view = GfxViewBitmapContextCreate(700, 500);
        GfxContext* previous = RenderContext;
        RenderContext = view;
        PenSetMode(kModeColor);
        GraphicDrawObject(g, E());
        RenderContext = previous;
        GfxContextFlush(view);
        std::vector<GfxRGBA8> out;
        for (auto [x, y] : points)
            out.push_back(GfxBitmapContextGetPixel(view, x, y));
        GfxContextRelease(view);
        return out;
    }
};

TEST_F(RailWithoutArticlesTest, DrawsRailsAndDuctsOnlyAndLeavesTheObjectAsItWasRead) {
    // As a page file of the fullest edition carries it: the layout words of its last drawing.
    uint8_t* rail = ObjItemNext(g, E()->offset, Work());
    ASSERT_EQ(ItemU32(rail, offsetof(RailItem, count)), 3u);
    // 7 and 9 cannot result from laying out a list of three entries, so a drawing that rewrote
    // these words would show up in the comparison.
    ItemSetU32(rail, offsetof(RailItem, first), 7);
    ItemSetU32(rail, offsetof(RailItem, count), 9);
    const std::vector<uint8_t> read = Bytes();
    // (130, 170) lies in the contactor's article box below the rail, (300, 137) on the rail, (575, 300) in the duct.
    std::vector<GfxRGBA8> middle = DrawnAt({{130, 170}, {300, 137}, {575, 300}});
    EXPECT_EQ(Bytes(), read) << "nothing is laid out or numbered";
    // Alpha 0 means that nothing was painted at this point of the bitmap.
    EXPECT_EQ(middle[0].a, 0) << "no article box below the rail";
    EXPECT_EQ(middle[1].a, 255) << "the rail is drawn";
    EXPECT_EQ(middle[2].a, 255) << "the duct is drawn";
    // The counter-check: the same point is painted once articles are allowed, so the empty pixel
    // above was not just a badly chosen point.
    EditionSet(Edition::Zarvo);
    std::vector<GfxRGBA8> fullest = DrawnAt({{130, 170}});
    EXPECT_EQ(fullest[0].a, 255) << "the fullest edition draws the article there";
    EXPECT_EQ(ItemU32(rail, offsetof(RailItem, count)), 3u) << "and lays its rail out again";
}

TEST_F(RailWithoutArticlesTest, HitsAndKeysNeverReachAnArticle) {
    struct Case {
        const char* name;
        FloatPoint p;
        int32_t part;
    } const cases[] = {
        {"rail start", {111, 137}, kWorkPartStart},
        {"duct end", {575, 399}, kWorkPartEnd},
        {"on the contactor", {120, 137.5}, kWorkPartInside},
        {"on the space", {160, 137.5}, kWorkPartInside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkHitTest(g, E()->offset, Work(), c.p, 4), c.part) << c.name;
    // A valid caret, so that a refused key is not down to a missing selection.
    g->editRangeLoc = 1;
    g->editRangeLen = 0;
    const std::vector<uint32_t> entries = Entries();
    // Includes the keys that move, insert and delete in the keyboard test above.
    for (int32_t key : {1, 4, 8, 13, 28, 29, 32, 127}) {
        EXPECT_EQ(WorkKeyDown(g, E(), 0, key), kKeyNotHandled) << key;
        EXPECT_EQ(Entries(), entries) << key;
    }
    EXPECT_EQ(g->editRangeLoc, 1);
}

} // namespace
