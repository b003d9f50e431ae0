// The relink of a page's wires at each placement, through the page's wire census: after every edit of a sequence the
// references of the whole project (every field of every record, its pin labels and tag) and the page's trace marks
// are what the walk of the page gives for the same sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "editing/clipboard.h"
#include "editing/selection_commands.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "lists/reference_sync.h"
#include "lists/renumbering.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "support/project_fixture.h"
#include "support/xref_page.h"

namespace {

// K is the eleventh letter counted from A; a designation field carries it in the low bits of its
// argument.
constexpr uint32_t kLetterK = 11;
// kSymMain is what makes Place add a designation field. The low 1 vanishes in that field's
// argument, since 1 | 11 is 11.
constexpr uint32_t kDevice = kSymContactor | kSymMain | 1;

// The position is in page coordinates, not relative to the symbol, so a step can aim a pin
// straight at a wire end.
struct Pin {
    float x, y;
    const char* label;
};

class WireRelinkCensus : public ProjectTest {
protected:
    // The compact flags are worked out from pro.bmk, so the style has to be set first. The test
    // body calls this again to get a fresh project for each pass.
    void SetUp() override {
        ProjectTest::SetUp();
        pro.bmk = kBmkStyleNumbered;
        pro.bmkCompact = KenCompactFlags(pro.bmk);
        RefreshFlags = 0;
    }
    // The switch belongs to no page or project and would outlast the test, whose second pass
    // leaves it off. Because this turns it on again, a pass must choose its way of relinking after
    // calling TearDown, not before.
    void TearDown() override {
        GraphicSetRelinkByCensus(true);
        ProjectTest::TearDown();
    }

    // A symbol group of that kind placed as the placing tool leaves it: its head selected, registered by the sync the
    // placement runs from its head on, then deselected. Its pins are connection fields of the symbol's class; a
    // device gets its designation field. The entry of its head.
    static int32_t Place(GraphicRecord* g, uint32_t kind, float x, float y, std::initializer_list<Pin> pins) {
        GraphicDeselectAll(g);
        int32_t head = DrawSymbolHead(g, kind, x, y, kStatusSelected);
        if (kind & kSymMain) {
            FieldItemHead h{};
            h.code = 0xC1;
            h.frame = {x, y + 12, 20, 8};
            h.argument = kind | kLetterK;
            ObjNewField(g, h, S(""), FourCC('s', 'K', 'e', 'n'), 0);
        }
        // The connection point is handed over separately from the frame: a pin at (100, 100) gets
        // a frame from (102, 96), 10 wide and 8 high, which only places the label.
        for (const Pin& p : pins) {
            FieldItemHead h{};
            h.code = kKindAns;
            h.frame = {p.x + 2, p.y - 4, 10, 8};
            // Keeps bits 8 to 12 of the kind without kSymOwnTag; the low byte and the kSymMain
            // marking of the device do not belong in a pin's argument.
            h.argument = kind & 0x1F00 & ~kSymOwnTag;
            ObjNewAns(g, h, {p.x, p.y}, S(p.label), 0);
        }
        // The group has to be closed and its bounds brought up to date before the sync, which is
        // the step that relinks the page's wires around the new symbol.
        ObjNewSymbolEnd(g);
        for (int32_t i = head; i <= ObjIndexCount(g); ++i)
            ObjUpdateBounds(g, ObjIndexEntry(g, i));
        SymRefSyncViewFrom(g, head);
        GraphicDeselectAll(g);
        return head;
    }
    // The single pin lies on the symbol's own position, so a wire ending at (x, y) meets the
    // point.
    static int32_t Point(GraphicRecord* g, uint32_t kind, float x, float y, const char* label) {
        return Place(g, kind, x, y, {{x, y, label}});
    }
    // Asks for no relink itself. A step that draws a wire relies on the next placement to take it
    // into the links. Returns the index of the new entry.
    static int32_t Wire(GraphicRecord* g, float x1, float y1, float x2, float y2) {
        DrawWire(g, x1, y1, x2, y2);
        int32_t i = ObjIndexCount(g);
        ObjUpdateBounds(g, ObjIndexEntry(g, i));
        return i;
    }
    // Selects the entry alone, a symbol's head with its members.
    static void Select(GraphicRecord* g, int32_t i) {
        GraphicDeselectAll(g);
        // Starts at the entry itself. For a symbol's head it runs on through the closing entry,
        // which is selected too; for anything else it stops after the first round.
        for (int32_t k = i; k <= ObjIndexCount(g); ++k) {
            ObjSelect(g, ObjIndexEntry(g, k));
            uint8_t kind = ObjStatusKind(ObjIndexEntry(g, k)->status);
            if (ObjStatusKind(ObjIndexEntry(g, i)->status) != kKindBegSymbol || kind == kKindSymbolEnd) break;
        }
        GraphicUpdateSelection(g);
    }
    // The move command's steps on the selection.
    static void Move(GraphicRecord* g, float dx, float dy) {
        // Flags left by earlier steps are dropped, so that the list refresh below acts on what
        // this move raises. The move is recorded for undo before the relink, and a later step
        // takes it back with UndoPerform.
        RefreshFlags = 0;
        GraphicMoveSelection(g, dx, dy);
        UndoRecordMove(g, dx, dy, 0);
        GraphicRelinkAfterMove(g);
        ListsRefreshAfterMove();
        GraphicDeselectAll(g);
    }
    // The entry after the head holds the symbol element, and the 32 bits at byte 24 of its main
    // item are the reference number. The argument must be the index of a symbol's head.
    static uint32_t RefOf(GraphicRecord* g, int32_t head) {
        return ItemU32(ObjFindMainItem(g, ObjIndexEntry(g, head + 1)->offset), 24);
    }

    // Every reference of the project, field by field, with its pin labels and tag name; and the page's trace marks.
    static std::string Dump(GraphicRecord* g) {
        std::string out;
        // Numbers without a record are left out, but each line keeps its own number, so a
        // reference that comes back under a different number in one pass shows up as a difference.
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            SymRef r;
            if (!SymRefGetRecord(i, r)) continue;
            out += "#" + std::to_string(i) + " kind " + std::to_string(r.kind) + " lage " + std::to_string(r.lage) +
                   " pge " + std::to_string(r.pgeRef) + " sym " + std::to_string(r.verRef) + " abb " +
                   std::to_string(r.spzRef) + " ken " + std::to_string(r.kenRef) + " state " + std::to_string(r.state) +
                   " pt " + std::to_string(r.ptH) + "," + std::to_string(r.ptV);
            uint32_t pins = SymRefGetPins(i);
            // A reference without a pin table has 0 here and skips the loop.
            for (int n = 0; pins && n < PinGetCount(pins); ++n) {
                ShortString label;
                PinGetLabel(label, pins, n);
                out += " pin " + Str(label);
            }
            ShortString name;
            SymRefGetKenName(name, i, 0);
            out += " name " + Str(name);
            // The fields above make a failure readable; the raw bytes also catch a difference in a
            // field that is not spelled out.
            std::vector<uint8_t> bytes(sizeof(SymRef));
            std::memcpy(bytes.data(), &r, sizeof r);
            // Each byte becomes two letters from a to p, low half first: 0x2F gives "pc".
            for (uint8_t b : bytes)
                out += char('a' + (b & 15)), out += char('a' + (b >> 4));
            out += "\n";
        }
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            if (ObjIndexEntry(g, i)->status & TraceMark) out += "marked " + std::to_string(i) + "\n";
        return out;
    }
    // The links and tags of the interruption points.
    static std::string Links() {
        // Kept much shorter than Dump: it serves to prove that an edit had an effect on the
        // points, not to compare the two passes.
        std::string out;
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            SymRef r;
            if (SymRefGetRecord(i, r) && (r.kind == kRefForward || r.kind == kRefBackward))
                out += std::to_string(i) + ":" + std::to_string(r.verRef) + "," + std::to_string(r.spzRef) + "," +
                       std::to_string(r.kenRef) + " ";
        }
        return out;
    }
};

// The numbers are object entry indices on the page their symbol or wire was drawn on, valid only
// while no entry is reordered or purged. The steps that do so stand at the end of the list, and no
// stored index is read from there on.
struct World {
    GraphicHandle before, page, after;
    int32_t device = 0, forward = 0, backward = 0, forward2 = 0, spare = 0, wire = 0, wire2 = 0, corner = 0;
    int32_t loose = 0;
};

// A project of three pages: the first brings a potential from a device to the second, the second (where the edits
// go) takes it through a wire to a point going on to the third, and its own device feeds another point.
TEST_F(WireRelinkCensus, EveryEditLeavesTheReferencesTheWalkOfThePageGives) {
    using Step = std::function<void(World&)>;
    // Puts a device clear of the wiring, with its pin 20 below the given point, for the sake of
    // the relink that every placement runs. Each call uses a position of its own, so that no two
    // of these pins meet.
    auto click = [](World& w, float x, float y) { Place(w.page.get(), kDevice, x, y, {{x, y + 20, "A1"}}); };
    struct Edit {
        const char* what;
        bool reaches; // changes what the interruption points link
        Step step;
    };
    const std::vector<Edit> steps = {
        {"a placement away from the wiring", false, [&](World& w) { click(w, 400, 800); }},
        {"a placement with its pin on a forward point", true,
         [&](World& w) {
             // 480 + 20 puts the pin at (900, 500), exactly on the second L2 point of the starting
             // page.
             Place(w.page.get(), kDevice, 900, 480, {{900, 500, "A1"}});
         }},
        {"a new forward point", true, [&](World& w) { Point(w.page.get(), kRefForward, 900, 700, "L3"); }},
        {"a device whose pin a wire will reach", false,
         [&](World& w) {
             Place(w.page.get(), kDevice, 100, 680, {{100, 700, "A1"}});
         }},
        {"a wire drawn onto the new symbol's pin", true,
         [&](World& w) {
             // Joins the pin of the device from the step before, at (100, 700), to the L3 point at
             // (900, 700).
             Wire(w.page.get(), 100, 700, 900, 700);
             click(w, 450, 800);
         }},
        {"a wire moved away from a point", true,
         [&](World& w) {
             // The second segment goes from y 300 to 340, away from both the first segment's end
             // at (500, 300) and the point at (900, 300).
             Select(w.page.get(), w.wire2);
             Move(w.page.get(), 0, 40);
             click(w, 500, 800);
         }},
        {"the move undone, the wire on the point again", true,
         [&](World& w) {
             UndoPerform(w.page.get());
             click(w, 550, 800);
         }},
        {"a device, a point going on and a wire beside both", true,
         [&](World& w) {
             Place(w.page.get(), kDevice, 100, 580, {{100, 600, "A1"}});
             Point(w.page.get(), kRefForward, 900, 600, "L4");
             w.loose = Wire(w.page.get(), 100, 620, 900, 620);
             w.spare = Point(w.page.get(), kRefForward, 850, 790, "L5");
             // These two segments lead from the device's pin down and across to (850, 760), 30
             // short of the spare point at y 790. They are drawn after the last placement here, so
             // the next step's click is the first to see them.
             Wire(w.page.get(), 100, 600, 100, 760);
             Wire(w.page.get(), 100, 760, 850, 760);
         }},
        {"the wire moved onto the device's pin and the point", true,
         [&](World& w) {
             Select(w.page.get(), w.loose);
             // 620 - 20 brings both ends to y 600, on the pin at x 100 and the L4 point at x 900.
             Move(w.page.get(), 0, -20);
             click(w, 600, 800);
         }},
        {"a point moved onto the end of a wire", true,
         [&](World& w) {
             Select(w.page.get(), w.spare);
             // 790 - 30 puts the point on the wire end at (850, 760).
             Move(w.page.get(), 0, -30);
             click(w, 620, 800);
         }},
        {"a symbol moved off its wire", true,
         [&](World& w) {
             Select(w.page.get(), w.backward);
             Move(w.page.get(), 0, 30);
             click(w, 650, 800);
         }},
        {"the symbol moved back", true,
         [&](World& w) {
             Select(w.page.get(), w.backward);
             Move(w.page.get(), 0, -30);
             click(w, 700, 800);
         }},
        {"the device deleted", true,
         [&](World& w) {
             Select(w.page.get(), w.device);
             GraphicDeleteSelection(w.page.get(), 0);
             click(w, 750, 800);
         }},
        {"the delete undone", true,
         [&](World& w) {
             UndoPerform(w.page.get());
             GraphicDeselectAll(w.page.get());
             click(w, 800, 800);
         }},
        {"a wire locked", true,
         [&](World& w) {
             Select(w.page.get(), w.wire);
             SelectionLock(w.page.get());
             GraphicDeselectAll(w.page.get());
             click(w, 850, 800);
         }},
        {"the wire unlocked", true,
         [&](World& w) {
             Select(w.page.get(), w.wire);
             SelectionUnlock(w.page.get());
             GraphicDeselectAll(w.page.get());
             click(w, 400, 850);
         }},
        {"a point coming in turned in the table into one going on, as a page read sets a kind", true,
         [&](World& w) {
             SymRefSetKind(RefOf(w.page.get(), w.backward), kRefForward);
             click(w, 840, 850);
         }},
        {"a point going on deleted, and its number taken by a placement", true,
         [&](World& w) {
             Select(w.page.get(), w.forward2);
             GraphicDeleteSelection(w.page.get(), 0);
             click(w, 860, 850);
         }},
        {"the point's delete undone: it comes back under a new number", true,
         [&](World& w) {
             UndoPerform(w.page.get());
             GraphicDeselectAll(w.page.get());
             click(w, 880, 850);
         }},
        {"a designation changed on the page before", false,
         [&](World& w) {
             Designation d;
             // A failed ASSERT leaves only this lambda; the loop over the steps goes on and still
             // takes its dump.
             ASSERT_TRUE(KenParseDesignation(d, S("-K77"), pro.bmk));
             SymRefApplyDesignation(RefOf(w.before.get(), w.forward), d);
             click(w, 450, 850);
         }},
        {"the page's number changed", true,
         [&](World& w) {
             // The number is held in the page table and in the drawing's record, and both must
             // change before the pages are linked anew.
             PgeSetNumber(uint32_t(w.page->owner), 5);
             w.page->pageNumber = 5;
             SymRefRelinkAllPages();
             click(w, 500, 850);
         }},
        {"the device pasted where it stands", false,
         [&](World& w) {
             Select(w.page.get(), w.device);
             ScrapStream s = ScrapStreamCreate({80, 80, 60, 60});
             ScrapAppendSelection(w.page.get(), s);
             ASSERT_TRUE(ScrapPaste(w.page.get(), s.data(), s.size(), 1));
             GraphicDeselectAll(w.page.get());
             click(w, 550, 850);
         }},
        {"a wire sent to the back", false,
         [&](World& w) {
             // Found by counting back from the last entry. Both passes run the same steps, so it
             // is the same entry in each, but adding objects in an earlier step changes which one
             // it is.
             Select(w.page.get(), ObjIndexCount(w.page.get()) - 20);
             OrderToBack(w.page.get());
             GraphicDeselectAll(w.page.get());
             click(w, 600, 850);
         }},
        {"a point brought to the front", false,
         [&](World& w) {
             Select(w.page.get(), 1);
             OrderToFront(w.page.get());
             GraphicDeselectAll(w.page.get());
             click(w, 650, 850);
         }},
        {"deleted objects purged", false,
         [&](World& w) {
             Select(w.page.get(), ObjIndexCount(w.page.get()) - 12);
             GraphicDeleteSelection(w.page.get(), 0);
             GraphicPurgeDeleted(w.page.get());
             click(w, 700, 850);
         }},
        {"a wire drawn between two forward points and a device", false,
         [&](World& w) {
             // Runs from the L2 point, which also has a device's pin on it since the second step,
             // to the L3 point.
             Wire(w.page.get(), 900, 500, 900, 700);
             click(w, 750, 850);
         }},
    };

    // Index 0 holds the census pass and index 1 the walk, one dump per step; the links are taken
    // in the census pass only.
    std::vector<std::string> dumps[2], links;
    for (bool census : {true, false}) {
        SCOPED_TRACE(census ? "through the census" : "walking the page");
        // Each pass needs an empty project, so that references get the same numbers in both. The
        // first round closes the project the framework has just opened, and the framework closes
        // the last one.
        TearDown();
        SetUp();
        GraphicSetRelinkByCensus(census);
        World w;
        uint32_t p1 = AddPage(1), p2 = AddPage(2), p3 = AddPage(3);
        w.before = NewXrefPage(p1, 1);
        w.page = NewXrefPage(p2, 2);
        w.after = NewXrefPage(p3, 3);
        // Page 1: a device wired to a point going on to page 2.
        Place(w.before.get(), kDevice, 100, 80, {{100, 100, "A1"}});
        w.forward = Point(w.before.get(), kRefForward, 900, 100, "L1");
        Wire(w.before.get(), 100, 100, 900, 100);
        // Page 2: the potential comes in and goes on through a wire of two segments; a device feeds a second point.
        w.backward = Point(w.page.get(), kRefBackward, 100, 300, "L1");
        w.forward2 = Point(w.page.get(), kRefForward, 900, 300, "L1");
        w.wire = Wire(w.page.get(), 100, 300, 500, 300);
        w.wire2 = Wire(w.page.get(), 500, 300, 900, 300);
        w.device = Place(w.page.get(), kDevice, 100, 80, {{100, 100, "A1"}});
        Point(w.page.get(), kRefForward, 900, 100, "L2");
        Wire(w.page.get(), 100, 100, 900, 100);
        // Nothing is wired to this point yet; the second step sets a device's pin on it.
        Point(w.page.get(), kRefForward, 900, 500, "L2");
        w.corner = Wire(w.page.get(), 100, 300, 100, 500);
        // Page 3: where both potentials end.
        Point(w.after.get(), kRefBackward, 100, 300, "L1");
        Point(w.after.get(), kRefBackward, 100, 100, "L2");
        // Each page's own wires are linked first, then the points are linked from page to page.
        for (GraphicRecord* g : {w.before.get(), w.page.get(), w.after.get()})
            GraphicRelinkWires(g);
        SymRefRelinkAllPages();
        for (const Edit& edit : steps) {
            SCOPED_TRACE(edit.what);
            edit.step(w);
            dumps[census ? 0 : 1].push_back(Dump(w.page.get()));
            if (census) links.push_back(Links());
        }
    }
    // The loop below reads both lists by the same index, so unequal lengths must end the test
    // here.
    ASSERT_EQ(dumps[0].size(), dumps[1].size());
    for (size_t k = 0; k < steps.size(); ++k)
        EXPECT_EQ(dumps[0][k], dumps[1][k]) << "after " << steps[k].what;
    // The edits that reach the wiring change the points' links or tags, so that the comparison has something to see.
    for (size_t k = 1; k < steps.size(); ++k)
        if (steps[k].reaches) {
            // Counting starts at 1 because no links are noted before the first step. A step with
            // reaches false is not checked for leaving the links alone.
            EXPECT_NE(links[k - 1], links[k]) << steps[k].what << " changes what the points link";
        }
}

} // namespace
