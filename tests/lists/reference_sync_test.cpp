// Reference sync: registering placed symbols, deleting the references of deleted symbols and pages, position
// updates after moves, and the label fields that show the results.
#include "lists/reference_sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/pending_texts.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "editing/apply_page_fields.h"
#include "editing/arrange.h"
#include "editing/symbol_place.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "library/symbol_file.h"
#include "lists/contact_assign.h"
#include "lists/label_refresh.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "support/library_placing.h"
#include "support/project_fixture.h"
#include "support/xref_page.h"

namespace {

constexpr uint32_t kContactorKind = kSymContactor | 1; // main contactor, sub-kind 1
// K is the eleventh letter with A counted as 1. The tests OR this number into the argument of a
// 0xC1 field, and the first tag a sync makes from it reads K1.
constexpr uint32_t kLetterK = 11;

// One label field for DrawSymbol to draw. The kind becomes the item's argument, whose meaning
// depends on the code: a symbol kind, a text number in the low bits or, for 0xC6, a contact
// sub-kind. For kKindAns the text is the pin label.
struct Field {
    uint8_t code;
    uint32_t kind;
    const char* text;
};

// Tests name a symbol by the entry number of its head. The entry after the head holds the
// reference number, the drawn fields follow from head + 2 in the order given to DrawSymbol, and a
// kKindSymbolEnd entry closes the group. The helpers and the fixed offsets in the tests depend on
// this layout.
class ReferenceSync : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        pro.bmk = kBmkStyleNumbered;
        // Derived from pro.bmk, so it has to be set after it; a test that changes one must
        // recompute the other.
        pro.bmkCompact = KenCompactFlags(pro.bmk);
        // The flags are a global that outlives a test. A request left by an earlier test would
        // make the checks on RefreshFlags meaningless.
        RefreshFlags = 0;
    }
    // A selected symbol of that kind at (x, y) with its label fields; the entry number of its head.
    int32_t DrawSymbol(GraphicRecord* g, uint32_t kind, float x, float y, std::initializer_list<Field> fields) {
        // The symbol starts out selected, as a freshly placed one is. A test that wants it to
        // count as an older symbol calls Deselect after its sync.
        int32_t head = DrawSymbolHead(g, kind, x, y, kStatusSelected);
        for (const Field& f : fields) {
            FieldItemHead h{};
            h.code = f.code;
            // Fields of one symbol share the same frame, 12 units further along y than the
            // symbol's point: a symbol at (440, 100) gets fields at (440, 112), 20 wide and 8
            // high. The tests tell fields apart by code and order, not by place.
            h.frame = {x, y + 12, 20, 8};
            h.argument = f.kind;
            if (f.code == kKindAns)
                ObjNewAns(g, h, {x, y}, S(f.text), 0);
            else
                ObjNewField(g, h, S(f.text), FourCC('s', 'F', 'l', 'd'), 0);
        }
        // Closes the group. ShownField and DeleteSymbol stop at this entry; without it they would
        // run on into the next symbol on the page.
        ObjNewSymbolEnd(g);
        return head;
    }
    uint32_t RefOfSymbol(GraphicRecord* g, int32_t head) {
        // The reference number is a 32-bit value at byte 24 of the main item. It reads 0 for a
        // symbol that has no reference, such as pure graphics or one whose reference was deleted.
        return ItemU32(ObjFindMainItem(g, ObjIndexEntry(g, head + 1)->offset), 24);
    }
    // The text the symbol's first label field of that code shows.
    std::string ShownField(GraphicRecord* g, int32_t head, uint8_t code) {
        for (int32_t i = head + 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) == kKindSymbolEnd) break;
            if (ObjStatusKind(e->status) != code) continue;
            ShortString text;
            SymFieldGetText(text, ObjFindMainItem(g, e->offset), pro.bmk);
            return Str(text);
        }
        return "<none>";
    }
    uint32_t FieldRef(GraphicRecord* g, int32_t head, uint8_t code) {
        // Reads the same byte 24 as RefOfSymbol, but from a field's item. In a 0xC6 field the
        // number is a contact slot, in the others used here a symbol reference. Not finding the
        // code gives 0xFFFFFFFF, because 0 is a valid answer meaning no reference.
        for (int32_t i = head + 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) == code) return ItemU32(ObjFindMainItem(g, e->offset), 24);
        }
        return 0xFFFFFFFF;
    }
    void Deselect(GraphicRecord* g) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status &= ~kStatusSelected;
        // The count must agree with the status bits just cleared. The selection index and bounds
        // keep their old values, so a test that needs them sets them itself or has the selection
        // recounted.
        g->selCount = 0;
    }
    void DeleteSymbol(GraphicRecord* g, int32_t head) {
        for (int32_t i = head; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            // Taken before the status changes, and acted on only after it, so that the closing
            // entry is flagged as deleted together with the rest of its group. The entries stay in
            // the index; GraphicDeleteSymbolRefs releases their references afterwards.
            bool end = ObjStatusKind(e->status) == kKindSymbolEnd;
            e->status |= kStatusDeleted;
            if (end) break;
        }
    }
};

// A contactor on page 1 and its closing contact on page 2: registered, assigned by designation, and each shows
// where the other lies.
TEST_F(ReferenceSync, PlacedSymbolsAreRegisteredAndShowTheirPartnersPosition) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    GraphicHandle g1 = NewXrefPage(p1, 1), g2 = NewXrefPage(p2, 2);
    int32_t coil = DrawSymbol(g1.get(), kContactorKind, 440, 100,
                              {{0xC1, kSymMain | kSymContactor | kLetterK, ""},
                               {0xC6, 1, ""},
                               {kKindAns, kSymContactor, "A1"},
                               {kKindAns, kSymContactor, "A2"}});
    // The coil has to be registered before the contact is assigned below, because the assignment
    // looks for the device by the name K1, and that tag comes into being here.
    SymRefSyncView(g1.get());
    uint32_t coilRef = RefOfSymbol(g1.get(), coil);
    ASSERT_GE(coilRef, 1u);
    // The position codes in these tests fit page number times ten plus the column, a column being
    // 100 units wide: x 440 on page 1 gives 14, and the contact at x 250 on page 2 gives 22.
    EXPECT_EQ(SymRefGetLage(coilRef), 14);
    EXPECT_EQ(SymRefGetKind(coilRef), kContactorKind | kSymOwnTag) << "a symbol with a designation field owns a tag";
    ShortString name;
    SymRefGetKenName(name, coilRef, 0);
    EXPECT_EQ(Str(name), "K1");
    EXPECT_EQ(ShownField(g1.get(), coil, 0xC1), "K1") << "the designation field shows the new tag";
    uint32_t slot = FieldRef(g1.get(), coil, 0xC6);
    EXPECT_EQ(QueGetOwner(slot), coilRef);
    EXPECT_EQ(FieldRef(g1.get(), coil, kKindAns), coilRef);
    ShortString pin;
    // Pins count from 0 in the order their connection points were drawn, so 1 is the second one,
    // A2.
    SymRefGetPinLabel(pin, coilRef, 1);
    EXPECT_EQ(Str(pin), "A2");

    int32_t contact =
        DrawSymbol(g2.get(), kSymContact | 1, 250, 60, {{0xC4, kSymContact, ""}, {kKindAns, kSymContact, "13"}});
    SymRefSyncView(g2.get());
    uint32_t contactRef = RefOfSymbol(g2.get(), contact);
    Designation d;
    ASSERT_TRUE(KenParseDesignation(d, S("-K1"), 2));
    ASSERT_EQ(QueAssignByDesignation(d, contactRef, kBmkNameOnly), 0);
    // The assignment changes what fields on both pages show but leaves their stored texts alone.
    // Each page rewrites its own marked fields, so both drawings need a refresh.
    GraphicRefreshMarkedFields(g2.get());
    GraphicRefreshMarkedFields(g1.get());
    ShortString coilCode, contactCode;
    LageText(coilCode, 14, pro.bmk);
    LageText(contactCode, 22, pro.bmk);
    EXPECT_EQ(ShownField(g2.get(), contact, 0xC4), Str(coilCode)) << "the contact shows its coil's position";
    // Entry contact + 1 carries the reference, so contact + 2 is the 0xC4 field, the first one
    // drawn. Reading the stored text proves the item itself was changed, which ShownField cannot,
    // since it computes the text.
    EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(g2.get(), ObjIndexEntry(g2.get(), contact + 2)->offset))),
              Str(coilCode))
        << "the marked field was rewritten";
    ShortString slotText;
    QueGetLageText(slotText, slot, pro.bmk);
    EXPECT_EQ(Str(slotText), Str(contactCode)) << "the coil's contact mirror shows the contact's position";
    // The mask covers the low twelve bits only. The move mark 0x2000 lies outside it and is
    // checked on its own in the tests of moves below.
    EXPECT_EQ(SymRefGetFlags(contactRef) & 0xFFF, 0) << "the marks are cleared";
    ExpectUseCountsRight();
}

// A placement brings up to date what it changed elsewhere on its page too: the fields of another symbol whose
// reference or contact slot carries a mark, a part waiting for the head placed next to it, and the interruption
// points joined by the page's wires, none of them part of the placed symbol.
TEST_F(ReferenceSync, APlacementUpdatesWhatItsPageShowsBesideThePlacedSymbol) {
    struct Case {
        const char* what;
        // Draws and registers what the page holds before the placement; returns a check to run after it.
        std::function<std::function<void()>(uint32_t page, GraphicRecord* g)> before;
        bool drawsPlacement = false; // else a coil of its own far from the rest is placed
    };
    // Each setup returns its check as a closure, so the check can use entry and reference numbers
    // that are known only after the setup has drawn and registered its symbols.
    const Case cases[] = {
        {"a marked text of another symbol",
         [&](uint32_t, GraphicRecord* g) -> std::function<void()> {
             int32_t other = DrawSymbol(
                 g, kContactorKind, 300, 100,
                 {{0xC1, kSymMain | kSymContactor | kLetterK, ""}, {0xC8, kSymMain | kSymContactor, "Pump"}});
             SymRefSyncView(g);
             // Leaves this symbol unselected, so the symbol placed later is the one the search for
             // a selected head finds, and the rewrite of this one is a side effect on the page.
             Deselect(g);
             uint32_t ref = RefOfSymbol(g, other);
             // Changes the text in the reference table only; the drawn field still stores "Pump".
             // The mark set next is what tells the placement that the field is out of date.
             SymRefSetText(S("Fan"), ref, 0);
             SymRefMarkText(ref, 0);
             // Captured by value, because the locals of the setup are gone when the check runs.
             // The drawing behind g is held by the loop below until after the check.
             return [=] {
                 EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(g, ObjIndexEntry(g, other + 3)->offset))), "Fan");
                 EXPECT_EQ(SymRefGetFlags(ref) & 0xFFF, 0);
             };
         }},
        {"a marked text of another symbol moved to the back of the page's order",
         [&](uint32_t, GraphicRecord* g) -> std::function<void()> {
             // Gives the symbol something to go behind. Once it is sent to the back its head is
             // entry 1, so its reference item is entry 2, the 0xC1 field entry 3 and the 0xC8
             // field entry 4, which the check reads.
             ObjNewRect(g, 10, 10, 40, 20, 0);
             int32_t other = DrawSymbol(
                 g, kContactorKind, 300, 100,
                 {{0xC1, kSymMain | kSymContactor | kLetterK, ""}, {0xC8, kSymMain | kSymContactor, "Pump"}});
             SymRefSyncView(g);
             uint32_t ref = RefOfSymbol(g, other);
             Deselect(g);
             // GraphicSendToBack works on the selection, which is built by hand here: the status
             // bit on the head, the count and the index have to agree.
             ObjIndexEntry(g, other)->status |= kStatusSelected;
             g->selCount = 1;
             g->selIndex = other;
             GraphicSendToBack(g);
             Deselect(g);
             EXPECT_EQ(RefOfSymbol(g, 1), ref);
             SymRefSetText(S("Fan"), ref, 0);
             SymRefMarkText(ref, 0);
             return [=] { EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(g, ObjIndexEntry(g, 4)->offset))), "Fan"); };
         }},
        {"a marked contact slot of another symbol",
         [&](uint32_t, GraphicRecord* g) -> std::function<void()> {
             int32_t coil = DrawSymbol(g, kContactorKind, 440, 100,
                                       {{0xC1, kSymMain | kSymContactor | kLetterK, ""}, {0xC6, 1, ""}});
             SymRefSyncView(g);
             Deselect(g);
             uint32_t p2 = AddPage(2);
             // The contact exists only as a reference, without a drawing. Its code 22 is what the
             // coil's 0xC6 field must show in the end; since no refresh follows the assignment,
             // that is left to the placement.
             uint32_t contact = AddRef(kSymContact | 1, p2, 22, 250, 60);
             Designation d;
             EXPECT_TRUE(KenParseDesignation(d, S("-K1"), 2));
             EXPECT_EQ(QueAssignByDesignation(d, contact, kBmkNameOnly), 0);
             return [=] {
                 ShortString code;
                 LageText(code, 22, pro.bmk);
                 EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(g, ObjIndexEntry(g, coil + 3)->offset))), Str(code));
             };
         }},
        {"a terminal waiting for its head",
         [&](uint32_t, GraphicRecord* g) -> std::function<void()> {
             int32_t part = DrawSymbol(g, kSymTerminal | 2, 160, 200, {});
             SymRefSyncView(g);
             Deselect(g);
             uint32_t ref = RefOfSymbol(g, part);
             // With no head on the page yet the first sync leaves the part without a tag, so a tag
             // found later can only come from the placement.
             EXPECT_EQ(SymRefGetKen(ref), 0u);
             // The placement is its head, to the part's left in its row.
             int32_t head = DrawSymbol(g, kSymTerminal | 2, 100, 200, {{0xC1, kSymMain | kSymTerminal | 24, ""}});
             // The head's reference is looked up inside the check, because the head is merely
             // drawn at this point and gets its reference from the sync of the placement.
             return [=, this] {
                 uint32_t tag = SymRefGetKen(RefOfSymbol(g, head));
                 EXPECT_GE(tag, 1u);
                 EXPECT_EQ(SymRefGetKen(ref), tag);
             };
         },
         true},
        {"interruption points joined by a wire",
         [&](uint32_t page, GraphicRecord* g) -> std::function<void()> {
             // The codes match the ends of the wire on page 3: x 10 is column 0, code 30, and x
             // 900 is column 9, code 39. The two points start unlinked, and the wire from one
             // field to the other is the only thing that relates them.
             uint32_t back = AddRef(kRefBackward, page, 30);
             uint32_t forward = AddRef(kRefForward, page, 39);
             DrawConnectionField(g, 10, 500, back, 0x100);
             DrawWire(g, 10, 500, 900, 500);
             DrawConnectionField(g, 900, 500, forward, 0x100);
             return [=] {
                 EXPECT_EQ(SymRefGetLink(forward), back);
                 EXPECT_EQ(SymRefGetLink(back), forward);
             };
         }},
    };
    // The sync of the whole page, and the placement's own, which looks for the new symbol from its head on.
    for (bool fromHead : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromHead ? ", from the placed head" : ", whole page"));
            // Each case needs an empty project, or tags and references of the case before would
            // still be there. The test starts set up, so it is torn down first, and the last SetUp
            // is matched by the framework's own TearDown. The drawing handle is local to the pass
            // and gone by then.
            TearDown();
            SetUp();
            uint32_t page = AddPage(3);
            GraphicHandle g = NewXrefPage(page, 3);
            std::function<void()> check = c.before(page, g.get());
            if (!c.drawsPlacement)
                DrawSymbol(g.get(), kContactorKind, 700, 300, {{0xC1, kSymMain | kSymContactor | kLetterK, ""}});
            // For a whole-page sync this stays 1. Otherwise it stops at the first selected entry,
            // which is the placed symbol's head where the setup deselected what it drew before.
            int32_t first = 1;
            while (fromHead && first <= ObjIndexCount(g.get()) &&
                   !(ObjIndexEntry(g.get(), first)->status & kStatusSelected))
                ++first;
            SymRefSyncViewFrom(g.get(), first);
            check();
            ExpectUseCountsRight();
        }
}

// A placement moves the new symbol alone to the press point, whatever was selected before, and counts the selection
// as a recount of the whole page does; with nothing selected before, it registers the new symbol as the sync of the
// whole page would.
TEST_F(ReferenceSync, APlacementMovesAndCountsTheNewSymbolAlone) {
    SymbolRecord coil{};
    // The record read here serves all placements below and is owned by the test, which releases it
    // once after the last of them.
    ASSERT_EQ(SymbolReadPath(DefaultLibrarySymbolPath("D", 1), coil, kSymbolReadLibrary), kStatusOK);
    auto groupBounds = [](GraphicRecord* g, int32_t head) {
        std::vector<int32_t> bounds;
        for (int32_t i = head; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            bounds.insert(bounds.end(), {e->left, e->top, e->right, e->bottom});
            // A plain object is a single entry, so the walk ends after it. When the first entry
            // begins a symbol, the walk goes on until the closing entry has been added. The one
            // helper thus serves both the rectangle and the placed symbols.
            if (ObjStatusKind(ObjIndexEntry(g, head)->status) != kKindBegSymbol ||
                ObjStatusKind(e->status) == kKindSymbolEnd)
                break;
        }
        return bounds;
    };
    auto expectFullRecount = [](GraphicRecord* g) {
        int32_t count = g->selCount, index = g->selIndex;
        // Count, index and bounds are copied first because the recount overwrites them in the
        // record. Afterwards the record holds the recounted values, which the following steps
        // build on.
        FloatBounds b = g->selBounds;
        GraphicRecalcSelection(g);
        EXPECT_EQ(count, g->selCount);
        EXPECT_EQ(index, g->selIndex);
        EXPECT_EQ(std::vector<float>({b.left, b.top, b.right, b.bottom}),
                  std::vector<float>({g->selBounds.left, g->selBounds.top, g->selBounds.right, g->selBounds.bottom}));
    };
    uint32_t page = AddPage(3);
    GraphicHandle alone = NewXrefPage(page, 3);
    ASSERT_TRUE(GraphicPlaceSymbol(alone.get(), 400, 300, coil));
    int32_t aloneHead = alone->selIndex;
    expectFullRecount(alone.get());

    GraphicHandle g = NewXrefPage(AddPage(4), 4);
    ObjNewRect(g.get(), 100, 100, 40, 20, kStatusSelected);
    int32_t rect = ObjIndexCount(g.get());
    // The rectangle's bounds and the selection are brought up to date before the placement, so the
    // bounds noted next are a valid base for showing that it did not move.
    ObjUpdateBounds(g.get(), ObjIndexEntry(g.get(), rect));
    GraphicUpdateSelection(g.get());
    std::vector<int32_t> rectBounds = groupBounds(g.get(), rect);
    ASSERT_TRUE(GraphicPlaceSymbol(g.get(), 400, 300, coil));
    EXPECT_EQ(groupBounds(g.get(), rect), rectBounds) << "the object selected before stays where it was";
    EXPECT_TRUE(ObjIndexEntry(g.get(), rect)->status & kStatusSelected);
    // The new symbol is added behind the rectangle, so its head is rect + 1. Both pages were
    // pressed at (400, 300), hence equal bounds: a selected neighbour must not shift the new
    // symbol.
    EXPECT_EQ(groupBounds(g.get(), rect + 1), groupBounds(alone.get(), aloneHead));
    // The rectangle and the symbol. A symbol counts once, however many entries its group has.
    EXPECT_EQ(g->selCount, 2);
    expectFullRecount(g.get());

    // One after another with nothing selected in between: each new symbol is registered and counted alone.
    std::vector<uint32_t> refs;
    for (float x : {200.f, 600.f}) {
        GraphicDeselectAll(g.get());
        ASSERT_TRUE(GraphicPlaceSymbol(g.get(), x, 500, coil));
        EXPECT_EQ(g->selCount, 1);
        expectFullRecount(g.get());
        // After a placement with nothing else selected, the selection index is the head of the new
        // symbol, so it leads straight to the reference.
        refs.push_back(RefOfSymbol(g.get(), g->selIndex));
    }
    SymbolRecordRelease(coil);
    std::vector<std::string> names;
    for (uint32_t ref : refs) {
        ShortString name;
        SymRefGetKenName(name, ref, 0);
        names.push_back(Str(name));
    }
    // The first symbol, placed with the rectangle selected, is K2 after the lone page's K1.
    EXPECT_EQ(names, (std::vector<std::string>{"K3", "K4"}));
    int onPage = 0;
    // Free slots have kind 0 and are skipped. The first page holds the one coil placed there, so
    // any more would mean that a later placement was registered on the wrong page.
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        onPage += SymRefGetKind(i) != 0 && SymRefGetPage(i) == page;
    EXPECT_EQ(onPage, 1);
    ExpectUseCountsRight();
}

TEST_F(ReferenceSync, PureGraphicsGetNoReferenceAndFreedRecordsAreReused) {
    uint32_t p = AddPage(1);
    GraphicHandle g = NewXrefPage(p, 1);
    int32_t art = DrawSymbol(g.get(), 0, 100, 100, {{0xC8, 0, "note"}});
    int32_t a = DrawSymbol(g.get(), kSymContact | 1, 200, 100, {});
    int32_t b = DrawSymbol(g.get(), kSymContact | 2, 300, 100, {});
    SymRefSyncView(g.get());
    EXPECT_EQ(RefOfSymbol(g.get(), art), 0u);
    EXPECT_EQ(FieldRef(g.get(), art, 0xC8), 0u);
    uint32_t ra = RefOfSymbol(g.get(), a), rb = RefOfSymbol(g.get(), b);
    // One reference each for the two contacts; the drawing of kind 0 used up no number, although
    // it was synced with them.
    EXPECT_EQ(SymRefCount(), 2u);
    EXPECT_TRUE(RefreshFlags == 0) << "the sync sequence ends with the flags cleared";

    // The numbers run like this: a has 1 and b has 2. Deleting b trims the table to one record, so
    // c gets 2 again. Deleting a then leaves slot 1 free beneath c, the count stays 2, and d takes
    // slot 1.
    Deselect(g.get());
    DeleteSymbol(g.get(), b);
    GraphicDeleteSymbolRefs(g.get());
    EXPECT_EQ(SymRefCount(), 1u) << "a freed record at the end is dropped";
    EXPECT_EQ(RefOfSymbol(g.get(), b), 0u);
    int32_t c = DrawSymbol(g.get(), kSymContact | 1, 400, 100, {});
    SymRefSyncView(g.get());
    EXPECT_EQ(RefOfSymbol(g.get(), c), 2u);
    Deselect(g.get());
    DeleteSymbol(g.get(), a);
    GraphicDeleteSymbolRefs(g.get());
    EXPECT_EQ(SymRefCount(), 2u) << "a freed record in the middle stays as a free slot";
    EXPECT_EQ(SymRefGetKind(ra), 0u);
    int32_t d = DrawSymbol(g.get(), kSymContact | 1, 500, 100, {});
    SymRefSyncView(g.get());
    EXPECT_EQ(RefOfSymbol(g.get(), d), ra) << "the next reference takes the freed record";
    (void)rb;
}

TEST_F(ReferenceSync, DeletingADeviceOrItsPageLeavesNoLinkBehind) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    GraphicHandle g1 = NewXrefPage(p1, 1), g2 = NewXrefPage(p2, 2);
    int32_t coil = DrawSymbol(g1.get(), kContactorKind, 440, 100,
                              {{0xC1, kSymMain | kSymContactor | kLetterK, ""}, {0xC6, 1, ""}});
    SymRefSyncView(g1.get());
    int32_t contact = DrawSymbol(g2.get(), kSymContact | 1, 250, 60, {{0xC4, kSymContact, ""}});
    SymRefSyncView(g2.get());
    uint32_t coilRef = RefOfSymbol(g1.get(), coil), contactRef = RefOfSymbol(g2.get(), contact);
    ASSERT_EQ(QueAssignToDevice(contactRef, coilRef, 1), 0);
    // The assignment itself marks the contact. Clearing that here means the mark found after the
    // deletion was set by the deletion.
    SymRefClearMarks(0);

    // The coil's page goes: its references first, then the page record.
    PgeDeleteSymRefs(p1);
    g1.reset();
    PgeRemoveRecord(p1);
    ASSERT_EQ(PgeCount(), 1u);
    contactRef = RefOfSymbol(g2.get(), contact);
    EXPECT_EQ(SymRefGetMain(contactRef), 0u) << "the contact no longer names the deleted coil";
    EXPECT_TRUE(SymRefGetFlags(contactRef) & kSymMarkTag) << "its label fields are due for a rewrite";
    EXPECT_EQ(SymRefGetPage(contactRef), 1u) << "the contact's page record moved down with the table";
    // Either outcome counts as released: the slot table has shrunk to nothing, or its first slot
    // remains without an owner.
    EXPECT_EQ(QueCount() == 0 || QueGetOwner(1) == 0, true) << "the coil's slots went with it";
    // Removing the record of page 1 moved page 2 down to index 1. The drawing keeps its own copy
    // of the page index, which has to follow by hand before the page is refreshed.
    g2->owner = 1;
    GraphicRefreshMarkedFields(g2.get());
    EXPECT_EQ(ShownField(g2.get(), contact, 0xC4), "");
    ExpectUseCountsRight();
}

TEST_F(ReferenceSync, MovesUpdatePositionsAndMarkWhatShowsThem) {
    uint32_t p = AddPage(3);
    GraphicHandle g = NewXrefPage(p, 3);
    uint32_t fwd = AddRef(kRefForward, p, 32, 250, 100);
    RefreshFlags = 0;
    // Only y changes, from 100 to 180, so the column and with it the code 32 stay the same. The
    // reference is marked as moved all the same.
    SymRefUpdatePosition(g.get(), {250, 180}, fwd);
    EXPECT_EQ(SymRefGetLage(fwd), 32) << "a vertical move keeps the code";
    EXPECT_TRUE(SymRefGetFlags(fwd) & 0x2000);
    EXPECT_TRUE(RefreshFlags & kRefreshMoved);

    uint32_t coil = AddRef(kContactorKind | kSymOwnTag, p, 32, 250, 50);
    uint32_t contact = AddRef(kSymContact | 1, p, 35, 550, 50);
    uint32_t slot = QueAdd(coil, 1);
    QueSetContact(slot, contact, 0);
    // Assigning and adding may leave marks and requests behind. Both are cleared so that what is
    // found next comes from the one move.
    SymRefClearMarks(0);
    RefreshFlags = 0;
    // From x 550 to x 750 on page 3 the column goes from 5 to 7, the code from 35 to 37.
    SymRefUpdatePosition(g.get(), {750, 50}, contact);
    EXPECT_EQ(SymRefGetLage(contact), 37);
    EXPECT_TRUE(RefreshFlags & kRefreshMoved);
    // The position update only sets the mark on the moved reference and the global request. This
    // step passes it on to the slots that show the reference and then takes the mark away.
    SymRefDispatchMovedIfRequested();
    EXPECT_EQ(SymRefGetFlags(contact) & 0x2000, 0) << "the move mark is consumed";
    EXPECT_TRUE(QueGetFlags(slot) & kQueChanged) << "the coil's slot that shows the contact is marked";

    RefreshFlags = kRefreshCreated;
    ListsRefreshAfterMove();
    EXPECT_EQ(RefreshFlags, 0) << "cleared also when neither moved nor attach was asked";
}

// Dragging a placed symbol on its page tells its reference the new place: the position code follows the column.
TEST_F(ReferenceSync, DraggingAPlacedSymbolMovesItsReference) {
    uint32_t p = AddPage(3);
    GraphicHandle g = NewXrefPage(p, 3);
    int32_t contact = DrawSymbol(g.get(), kSymContact | 1, 550, 50, {{kKindAns, kSymContact, "13"}});
    SymRefSyncView(g.get());
    uint32_t r = RefOfSymbol(g.get(), contact);
    ASSERT_NE(r, 0u);
    ASSERT_EQ(SymRefGetLage(r), 35);
    SymRefClearMarks(0);
    RefreshFlags = 0;
    // The contact is still selected from being drawn, so the drag takes it along: x 550 becomes
    // 750.
    GraphicDragSelectionBy(g.get(), 200, 0);
    EXPECT_EQ(SymRefGetLage(r), 37);
    EXPECT_TRUE(SymRefGetFlags(r) & 0x2000) << "the partners' texts are due for a rewrite";
    EXPECT_TRUE(RefreshFlags & kRefreshMoved);
}

// Undoing a move puts the reference back where it was and rewrites the fields that show it, as the move did.
TEST_F(ReferenceSync, UndoingAMoveMovesTheReferenceBackAndRewritesItsMirror) {
    uint32_t p = AddPage(3);
    GraphicHandle g = NewXrefPage(p, 3);
    int32_t coil =
        DrawSymbol(g.get(), kContactorKind, 150, 100, {{0xC1, kSymMain | kSymContactor | kLetterK, ""}, {0xC6, 1, ""}});
    int32_t contact = DrawSymbol(g.get(), kSymContact | 1, 550, 100, {{0xC4, kSymContact, ""}});
    SymRefSyncView(g.get());
    uint32_t coilRef = RefOfSymbol(g.get(), coil), contactRef = RefOfSymbol(g.get(), contact);
    ASSERT_EQ(QueAssignToDevice(contactRef, coilRef, 1), 0);
    GraphicRefreshMarkedFields(g.get());
    // Reads the stored text of the coil's 0xC6 field. A computed text would follow the reference
    // at once and hide a rewrite that never happened.
    auto mirror = [&] {
        for (int32_t i = coil + 1; i <= ObjIndexCount(g.get()); ++i) {
            ObjectEntry* e = ObjIndexEntry(g.get(), i);
            if (ObjStatusKind(e->status) == 0xC6) return Str(SymFieldStoredText(ObjFindMainItem(g.get(), e->offset)));
        }
        return std::string("<none>");
    };
    auto code = [](int32_t lage) {
        ShortString s;
        LageText(s, lage, pro.bmk);
        return Str(s);
    };
    ASSERT_EQ(mirror(), code(35));

    // The drag: move, record, relink and refresh the lists at its end.
    Deselect(g.get());
    // Only the contact is selected, so the coil stays put and its mirror can change for no other
    // reason than the contact's new position.
    ObjIndexEntry(g.get(), contact)->status |= kStatusSelected;
    g->selCount = 1;
    RefreshFlags = 0;
    GraphicDragSelectionBy(g.get(), 200, 0);
    // Takes the same displacement as the drag, since undo has to move the symbol back by exactly
    // that much. Relinking and the list refresh follow, which bring the mirror to 37 before the
    // undo is tried.
    UndoRecordMove(g.get(), 200, 0, 0);
    GraphicRelinkAfterMove(g.get());
    ListsRefreshAfterMove();
    ASSERT_EQ(SymRefGetLage(contactRef), 37);
    ASSERT_EQ(mirror(), code(37));

    UndoPerform(g.get());
    EXPECT_EQ(SymRefGetLage(contactRef), 35);
    EXPECT_EQ(mirror(), code(35)) << "the coil's mirror was rewritten";
    EXPECT_EQ(SymRefGetFlags(contactRef) & 0x2000, 0) << "the move was passed on";
    EXPECT_EQ(RefreshFlags, 0) << "the list windows were told";
    // A second call redoes what the first took back, so the mirror goes from 37 to 35 and to 37
    // again.
    UndoPerform(g.get());
    EXPECT_EQ(mirror(), code(37)) << "and redone";
    ExpectUseCountsRight();
}

TEST_F(ReferenceSync, ATerminalGetsItsTerminalRecordAndLosesItWithItsReference) {
    uint32_t p = AddPage(1);
    GraphicHandle g = NewXrefPage(p, 1);
    int32_t t = DrawSymbol(g.get(), kSymMain | kSymTerminal | 24, 100, 100,
                           {{0xC1, kSymMain | kSymTerminal | 24, ""}, {kKindAns, kSymTerminal, "1"}});
    SymRefSyncView(g.get());
    uint32_t ref = RefOfSymbol(g.get(), t);
    // For a terminal the link of its reference is the number of its terminal record, and the
    // record names the reference in turn. Deleting the symbol has to release both sides, which the
    // count of 0 below shows.
    ASSERT_GE(SymRefGetLink(ref), 1u);
    EXPECT_EQ(KleGetSym(SymRefGetLink(ref)), ref);
    Deselect(g.get());
    DeleteSymbol(g.get(), t);
    GraphicDeleteSymbolRefs(g.get());
    EXPECT_EQ(KleCount(), 0u);
    ExpectUseCountsRight();
}

// A text field of a placed symbol whose code names a page field takes that field's text for the symbol's
// reference: the page number, page texts 2 and 4 to 7 by their number, the page's "=" and "+" names.
TEST_F(ReferenceSync, TextFieldsNamingAPageFieldTakeThatFieldsText) {
    uint32_t p = AddPage(7);
    PgeSetText(S("Feeder"), p, 2);
    PgeSetText(S("Drive"), p, 4);
    PgeSetText(S("Sheet"), p, 7);
    ASSERT_EQ(EditApplyPageAnl(S("PLANT"), p, 0), 0);
    ASSERT_EQ(EditApplyPageOrt(S("CAB"), p, 0), 0);
    GraphicHandle g = NewXrefPage(p, 7);
    constexpr uint32_t kDevice = kSymMain | kSymDevice | 3;
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {{0x20, "7"}, {0x22, "Feeder"}, {0x24, "Drive"}, {0x27, "Sheet"}, {0x2A, "PLANT"}, {0x2B, "CAB"}};
    for (const Case& c : cases) {
        // The page field's code travels as the argument of a 0xC9 field. For the page texts it is
        // 0x20 plus the text number: 0x24 asks for text 4, "Drive". The symbol's reference
        // receives it as its text 1.
        int32_t s = DrawSymbol(g.get(), kDevice, 100, 100, {{0xC9, c.code, ""}});
        SymRefSyncView(g.get());
        // The cases pile up symbols on one page. Deselecting leaves only the next new symbol
        // selected when its own sync runs.
        Deselect(g.get());
        ShortString text;
        SymRefGetText(text, RefOfSymbol(g.get(), s), 1);
        EXPECT_EQ(Str(text), c.text) << "page field " << std::hex << c.code;
    }
}

// A page deleted by the page actions keeps its record, flagged deleted and emptied, so that page indexes held
// elsewhere stay valid; everything that pointed into the page is released.
TEST_F(ReferenceSync, ADeletedPageIsFlaggedAndReleasesWhatHungOnIt) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    PgeSetText(S("Motor"), p1, 1);
    PgeSetFileNumber(p1, 1);
    GraphicHandle g2 = NewXrefPage(p2, 2);
    // Ownership leaves the handle here and passes to the page table through PgeSetView. PgeDelete
    // disposes of the record, so g1 must not be used after that call, and no handle may free it
    // again.
    GraphicRecord* g1 = NewXrefPage(p1, 1).release();
    PgeSetView(p1, g1);
    int32_t coil =
        DrawSymbol(g1, kContactorKind, 440, 100, {{0xC1, kSymMain | kSymContactor | kLetterK, ""}, {0xC6, 1, ""}});
    SymRefSyncView(g1);
    int32_t contact = DrawSymbol(g2.get(), kSymContact | 1, 250, 60, {{0xC4, kSymContact, ""}});
    SymRefSyncView(g2.get());
    uint32_t coilRef = RefOfSymbol(g1, coil), contactRef = RefOfSymbol(g2.get(), contact);
    ASSERT_EQ(QueAssignToDevice(contactRef, coilRef, 1), 0);
    SymRefClearMarks(0);

    PgeDelete(p1);
    ASSERT_EQ(PgeCount(), 2u) << "the record keeps its place";
    EXPECT_EQ(PgeGetFlags(p1), kPageDeleted);
    EXPECT_EQ(PgeGetNumber(p1), 0);
    EXPECT_EQ(PgeGetFileNumber(p1), 1) << "saving still knows which page file to remove";
    EXPECT_EQ(PgeGetAnl(p1), 0u);
    EXPECT_EQ(PgeGetOrt(p1), 0u);
    EXPECT_EQ(PgeGetView(p1), nullptr) << "its drawing record is disposed";
    ShortString text;
    PgeGetText(text, p1, 1);
    EXPECT_EQ(Str(text), "");
    EXPECT_EQ(SymRefGetKind(coilRef), 0u) << "the page's references are gone";
    EXPECT_EQ(SymRefGetMain(contactRef), 0u) << "the contact elsewhere no longer names the coil";
    // Unlike the removal of a record by PgeRemoveRecord, nothing moves down, so page 2 is still
    // found under its old index.
    EXPECT_EQ(SymRefGetPage(contactRef), p2) << "other pages keep their indexes";
    GraphicRefreshMarkedFields(g2.get());
    EXPECT_EQ(ShownField(g2.get(), contact, 0xC4), "");
    ExpectUseCountsRight() /* the page's "=" and "+" names lost their use */;
    PgeDelete(p1); // twice: nothing left to release
    // There are only two page records. A number beyond them has to be ignored without touching any
    // use count.
    PgeDelete(99);
    ExpectUseCountsRight();
}

// An article placed on a mounting rail gets a reference with rail link 1 and its article type.
TEST_F(ReferenceSync, ARailArticleIsRegisteredWithItsRailLink) {
    uint32_t p = AddPage(1);
    GraphicHandle g = NewXrefPage(p, 1);
    // Built by hand because DrawSymbol draws label fields only, whereas a rail article is carried
    // by a work item.
    ObjNewSymbolBegin(g.get(), {90, 90, 40, 20}, 0, kStatusSelected);
    int32_t head = ObjIndexCount(g.get());
    WorkItem item{};
    item.code = kKindWork;
    item.size = sizeof(WorkItem);
    item.frame = {90, 90, 40, 20};
    item.kind = kSymMain | kSymCabinetPart | 3;
    // The key is a length byte followed by the characters: 5, then the five characters of RL-35,
    // without a terminating zero.
    item.typeKey[0] = 5;
    std::memcpy(item.typeKey + 1, "RL-35", 5);
    ObjNewWork(g.get(), reinterpret_cast<const uint8_t*>(&item), {100, 100});
    ObjNewSymbolEnd(g.get());
    RefreshFlags = 0;
    // Registers this one symbol directly instead of syncing the page, so the flags checked below
    // show what the registration alone asked for.
    GraphicRegisterSymbol(g.get(), ObjIndexEntry(g.get(), head));
    // The work item is the entry after the head and keeps the reference at byte 24 like other
    // items. The rail link stands at byte 36 as well as in the reference, and the two must agree.
    uint8_t* work = ObjFindMainItem(g.get(), ObjIndexEntry(g.get(), head + 1)->offset);
    uint32_t ref = ItemU32(work, 24);
    ASSERT_GE(ref, 1u);
    EXPECT_EQ(SymRefGetLink(ref), 1u);
    EXPECT_EQ(ItemU32(work, 36), 1u);
    ShortString key;
    SymRefGetTypField(key, ref, 0);
    EXPECT_EQ(Str(key), "RL-35");
    EXPECT_EQ(RefreshFlags & (kRefreshCreated | kRefreshAttach), 0) << "a rail article asks for no list rebuild";
    Deselect(g.get());
    DeleteSymbol(g.get(), head);
    GraphicDeleteSymbolRefs(g.get());
    EXPECT_EQ(SymRefGetKind(ref), 0u);
    ExpectUseCountsRight();
}

// One page with one element of every kind the label refreshers look at; each refresher redraws exactly the
// elements that show what changed.
class LabelRefresh : public ReferenceSync {
protected:
    // Gives each element of interest a readable name by its entry number. The observer turns
    // redrawn entries into these names, so the tests compare sets of names instead of numbers that
    // shift whenever the drawing changes.
    void SetUp() override {
        ReferenceSync::SetUp();
        page = AddPage(3);
        g = NewXrefPage(page, 3);
        coil = DrawSymbol(g.get(), kContactorKind, 440, 100,
                          {{0xC1, kSymMain | kSymContactor | kLetterK, ""},
                           {0xC3, kSymContactor, ""},
                           {0xC4, kSymContactor, ""},
                           {0xC6, 1, ""},
                           {0xC7, kSymContactor, ""},
                           {0xC8, kSymMain | kSymContactor | 1, "Pump"},
                           {0xC8, kSymMain | kSymContactor | 2, "Hall"},
                           {kKindAns, kSymContactor, "A1"}});
        SymRefSyncView(g.get());
        coilRef = RefOfSymbol(g.get(), coil);
        Deselect(g.get());
        // The names use the decimal value: 0x21 becomes feld33, 0x2C feld44 and 0x22 feld34. The
        // name is stored after the item is made, since only then is the entry count the number of
        // the new entry.
        for (uint16_t code : {42, 43, 0x21, 56, 0x2C, 0x22}) {
            TextItemHead h{kKindFeld, 0, {10, 10, 40, 10}, code, 0};
            ObjNewText(g.get(), h, "", FourCC('f', 'e', 'l', 'd'), 0);
            names[ObjIndexCount(g.get())] = "feld" + std::to_string(code);
        }
        for (uint32_t kind : {0x100u, 0x600u, 0xE00u}) {
            ListItemHead h{};
            h.head = {kKindList, 0};
            h.frame = {10, 300, 100, 40};
            h.kind = kind;
            h.header = 20;
            h.height = 10;
            uint8_t bytes[48];
            // Copies 48 bytes out of the head, so ListItemHead must be at least that large.
            std::memcpy(bytes, &h, 48);
            ObjNewList(g.get(), bytes, nullptr, 0);
            names[ObjIndexCount(g.get())] = "list" + std::to_string(kind >> 8);
        }
        TextItemHead memo{kKindMemo, 0, {10, 400, 40, 10}, 0, 1};
        ObjNewMemo(g.get(), memo, "m", 0);
        names[ObjIndexCount(g.get())] = "memo";
        for (int32_t i = coil; i <= ObjIndexCount(g.get()); ++i) {
            uint8_t kind = ObjStatusKind(ObjIndexEntry(g.get(), i)->status);
            // Entries that get no name, such as connection points, are reported as "?" when
            // redrawn and so fail a comparison of sets instead of going unnoticed. The two 0xC8
            // fields share the name C8.
            if (kind == kKindBegSymbol) names[i] = "symbol";
            if (KindIsLabelField(kind)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%X", kind);
                names[i] = hex;
            }
        }
        LabelRefreshSetRedrawObserver([this](const GraphicRecord* r, int32_t i) {
            if (r == g.get()) redrawn.insert(names.count(i) ? names[i] : "?");
        });
    }
    void TearDown() override {
        // The observer refers to this fixture and its maps, so it is taken out before anything is
        // destroyed. The drawing goes next, ahead of the project it belongs to.
        LabelRefreshSetRedrawObserver({});
        g.reset();
        ReferenceSync::TearDown();
    }
    uint32_t page = 0, coilRef = 0;
    int32_t coil = 0;
    GraphicHandle g;
    std::map<int32_t, std::string> names;
    std::set<std::string> redrawn;
};

TEST_F(LabelRefresh, EachRefresherRedrawsWhatShowsItsData) {
    using Set = std::set<std::string>;
    struct Case {
        const char* what;
        std::function<void(GraphicRecord*)> run;
        Set expected;
    };
    const Set lists{"list1", "list6", "list14"};
    auto with = [](Set a, const Set& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // Keeps page numbers to three digits, for which a new page number merely redraws the fields.
    // The next test sets 2000 and gets the other path, where they are laid out again.
    pro.pages = 999;
    const Case cases[] = {
        {"page number", GraphicRefreshPageNumber,
         with(lists, {"C1", "C4", "C5", "C6", "feld33", "feld42", "feld43", "feld44", "feld34", "feld56"})},
        {"terminal tables", [](GraphicRecord* r) { GraphicRefreshListTables(r, 0x600); }, {"list6"}},
        {"connection tables", [](GraphicRecord* r) { GraphicRefreshListTables(r, 0xE00); }, {"list14"}},
        {"memos", GraphicRefreshMemos, {"memo"}},
        {"field code 34", [](GraphicRecord* r) { GraphicRefreshFieldCode(r, 34); }, {"list1", "feld34"}},
        {"\"=\" names", GraphicRefreshAnl, with(lists, {"feld42", "symbol"})},
        {"location fields", [](GraphicRecord* r) { GraphicInvalLabelFields(r, 0xC3); }, {"C3", "feld42", "feld43"}},
        {"connection fields", [](GraphicRecord* r) { GraphicInvalLabelFields(r, 0xC5); }, {"C5"}},
        {"window designations", GraphicRefreshWindowDesignations, {"C1", "C3", "C4", "C6", "symbol"}},
        {"designation format of a page document",
         GraphicRefreshDesignationFormat,
         {"C1", "C4", "C6", "symbol", "feld33", "feld34", "feld42", "feld43", "feld44", "feld56", "list14"}},
    };
    for (const Case& c : cases) {
        // The set only grows, so it is emptied for each case. The comparison is exact: an element
        // redrawn needlessly fails just as one that was missed.
        redrawn.clear();
        c.run(g.get());
        EXPECT_EQ(redrawn, c.expected) << c.what;
    }
}

TEST_F(LabelRefresh, ChangedTextsAreRewrittenOnlyWhereTheyShow) {
    // Text 1 changed in the tables: the field of text 1 shows it, the field of text 2 keeps its old text.
    SymRefSetText(S("Fan"), coilRef, 1);
    SymRefSetText(S("Roof"), coilRef, 2);
    GraphicRefreshText(g.get(), coilRef, 1);
    std::vector<std::string> stored;
    for (int32_t i = coil + 1; ObjStatusKind(ObjIndexEntry(g.get(), i)->status) != kKindSymbolEnd; ++i)
        if (ObjStatusKind(ObjIndexEntry(g.get(), i)->status) == 0xC8)
            stored.push_back(Str(SymFieldStoredText(ObjFindMainItem(g.get(), ObjIndexEntry(g.get(), i)->offset))));
    EXPECT_EQ(stored, (std::vector<std::string>{"Fan", "Hall"}));
    EXPECT_TRUE(redrawn.count("symbol")) << "the symbol is redrawn around its new frame";
    EXPECT_TRUE(redrawn.count("list1"));

    // Four-digit page numbers: every symbol's fields are laid out again and the cached number follows the record.
    pro.pages = 2000;
    // PgePut writes the whole record, so it is read first and only the number is changed.
    PageRecord r;
    PgeGet(page, r);
    r.number = 1203;
    PgePut(page, r);
    redrawn.clear();
    GraphicRefreshPageNumber(g.get());
    EXPECT_EQ(g->pageNumber, 1203);
    EXPECT_FALSE(redrawn.count("C1")) << "fields are laid out, not merely redrawn";
}

TEST_F(LabelRefresh, ArticleFieldsFollowTheirReferenceOrType) {
    ASSERT_EQ(SymRefSetArticleKey(S("3RT2015"), coilRef), 1);
    // Same kind and same page as the coil, yet no field of the drawing refers to it. The refresher
    // therefore has to go by the reference number.
    uint32_t other = AddRef(kContactorKind | kSymOwnTag, page, 35, 550, 100);
    GraphicRefreshArticleFields(g.get(), int32_t(other));
    EXPECT_FALSE(redrawn.count("symbol")) << "another reference's article changed: nothing here shows it";
    // Goes by the article type instead of the reference: whatever uses the coil's type is
    // rewritten, and the coil itself is among it.
    GraphicRefreshArticleOfType(g.get(), int32_t(SymRefGetTyp(coilRef)));
    EXPECT_TRUE(redrawn.count("symbol"));
    uint8_t* typ = nullptr;
    for (int32_t i = coil + 1; !typ; ++i)
        if (ObjStatusKind(ObjIndexEntry(g.get(), i)->status) == 0xC7)
            typ = ObjFindMainItem(g.get(), ObjIndexEntry(g.get(), i)->offset);
    EXPECT_EQ(Str(SymFieldStoredText(typ)), "3RT2015");
}

} // namespace

namespace {

std::vector<std::vector<uint8_t>> TableBytes() {
    // Text changes may still be waiting outside the buffers. They are written out first, so that
    // the bytes compared are the final ones.
    for (DataBuffer* texts : {pro.symTexts, pro.kenNames, pro.queTexts})
        TextFlush(texts);
    std::vector<std::vector<uint8_t>> out;
    // The order has to match the names listed in the test below, which label a difference by its
    // position. The bytes are copied because the project they come from is closed before the
    // comparison.
    for (DataBuffer* b : {pro.symData, pro.symTexts, pro.kenData, pro.kenNames, pro.kleData, pro.queData, pro.queTexts,
                          pro.pinData, pro.pinLabels})
        out.emplace_back(DataBytes(b), DataBytes(b) + DataLength(b));
    return out;
}

} // namespace

// Removing a page's references all at once leaves the tables exactly as deleting them one by one does: tags freed or
// kept, slots, terminal connections, freed records in the middle and trailing records gone with their texts.
TEST_F(ReferenceSync, RemovingAPagesReferencesMatchesDeletingThemOneByOne) {
    uint32_t pageToGo = 0;
    auto build = [&](bool lastPageGoes) {
        uint32_t p1 = AddPage(1), p2 = AddPage(2);
        pageToGo = lastPageGoes ? p2 : p1;
        // Each round adds a coil, contact, alias, terminal and cable, so numbers 26 to 30 belong
        // to round 5. There the contact, 27, is on page 1 and the rest on page 2. Removing page 2
        // thus frees 28 to 30 at the end of the table, while removing page 1 leaves 27 as a gap.
        for (int k = 0; k < 6; ++k) {
            uint32_t page = k % 2 ? p2 : p1;
            uint32_t tag = AddTag("K" + std::to_string(k + 1), 0);
            uint32_t coil =
                AddTaggedRef(kContactorKind | kSymMain | kSymOwnTag, tag, 10 * k + 1, page, int16_t(100 + k));
            SymRefSetText(S("coil " + std::to_string(k)), coil, 1);
            SymRefSetText(S("note of coil " + std::to_string(k)), coil, 3);
            // A contact on the other page in one of the coil's slots, and an alias of the device on this page.
            uint32_t contact = AddRef(kSymContact | 1, k % 2 ? p1 : p2, 10 * k + 2, int16_t(200 + k));
            SymRefSetText(S("contact " + std::to_string(k)), contact, 2);
            // Two slots, but only one contact to assign: the removal has to deal with a filled
            // slot and an empty one of the same coil.
            QueAdd(coil, 1);
            QueAdd(coil, 1);
            ASSERT_EQ(QueAssignToDevice(contact, coil, 1), 0);
            uint32_t alias = AddTaggedRef(kSymAliasDevice | 1, tag, 10 * k + 3, page, int16_t(300 + k));
            SymRefSetText(S("alias"), alias, 4);
            // A terminal connected on its outer side to the coil and on its cable side to a cable.
            uint32_t terminal = AddRef(kSymTerminal | 1, page, 10 * k + 4, int16_t(400 + k));
            uint32_t cable = AddRef(kSymCable | 1, page, 10 * k + 5, int16_t(500 + k));
            KleRecord kr{};
            uint32_t kle = KleAdd(terminal);
            KleGetRecord(kle, kr);
            // The reference number sits above the low eight bits: coil 1 gives 1 * 256 + 1 = 257.
            // The record was read first so that KlePut leaves its other fields as they were.
            kr.extAns = coil << 8 | 1;
            kr.kabAns = cable << 8 | 2;
            KlePut(kle, kr);
        }
        // Marks are part of the stored records. Both builds have to start from the same state, or
        // the byte comparison would fail for reasons other than the removal.
        SymRefClearMarks(0);
    };
    for (bool lastPageGoes : {false, true}) {
        SCOPED_TRACE(lastPageGoes ? "the references at the end of the table go" : "references in the middle go");
        build(lastPageGoes);
        // Runs from the top down, because freeing the last record shortens the table. The count is
        // read anew at each step, as one deletion can drop several free records at the end and
        // leave i beyond it.
        for (uint32_t i = SymRefCount(); i >= 1; --i)
            if (i <= SymRefCount() && SymRefGetKind(i) != 0 && SymRefGetPage(i) == pageToGo) SymRefDelete(i);
        auto oneByOne = TableBytes();
        uint32_t refsLeft = SymRefCount();
        // The second build needs an empty project as well. Only then do the same calls hand out
        // the same numbers, which the comparison of raw bytes requires.
        TestProjectClose();
        SetUp();
        build(lastPageGoes);
        PgeDeleteSymRefs(pageToGo);
        EXPECT_EQ(SymRefCount(), refsLeft);
        auto batch = TableBytes();
        const char* names[] = {"references", "reference texts", "tags", "tag names", "terminals",
                               "slots",      "slot texts",      "pins", "pin labels"};
        for (size_t t = 0; t < batch.size(); ++t)
            EXPECT_EQ(batch[t], oneByOne[t]) << names[t];
        ExpectUseCountsRight();
        // Leaves an empty, open project for the next pass, and after the last pass for the
        // framework's TearDown.
        TestProjectClose();
        SetUp();
    }
}
