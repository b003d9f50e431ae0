// The census of a page's wires, list tables and symbol heads stays what a walk of the page finds,
// whatever the edits between two looks did to its index: objects added, deleted ones purged, the stacking order
// changed and undone, the index made anew.
#include "core/page_census.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/object_constructors.h"
#include "core/object_items.h"
#include "editing/arrange.h"
#include "editing/undo.h"
#include "editing_testutil.h"

namespace {

struct PageCensusTest : EditFixture {
    int32_t List(float x, float y) {
        ListItemHead h{};
        h.head = {kKindList, 0};
        h.frame = {x, y, 100, 40};
        h.kind = 0x100;
        h.header = 20;
        h.height = 10;
        uint8_t bytes[48];
        std::memcpy(bytes, &h, 48);
        ObjNewList(g, bytes, nullptr, 0);
        return Count();
    }
    // A symbol with two pins whose placed-symbol item names reference `ref`.
    int32_t Device(float x, float y, uint32_t ref) {
        int32_t head = Symbol(x, y, 20, 40, 0xD01, {{x, y}, {x, y + 40}});
        ItemSetU32(Main(head + 1), 24, ref);
        return head;
    }
    // The entries of that kind a walk of the page finds.
    std::vector<int32_t> Walked(uint8_t kind) {
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= Count(); ++i)
            if (ObjStatusKind(Entry(i)->status) == kind) out.push_back(i);
        return out;
    }
    void ExpectCensusAsWalked(const char* what) {
        for (uint8_t kind : {uint8_t(kKindLine), uint8_t(kKindList), uint8_t(kKindBegSymbol)})
            EXPECT_EQ(GraphicEntriesOfKind(g, kind), Walked(kind)) << what << ": kind " << int(kind);
        for (int32_t head : Walked(kKindBegSymbol)) {
            uint32_t ref = GraphicSymbolRefAt(g, head);
            if (ref) {
                EXPECT_EQ(GraphicCensusHeadOf(g, ref), head) << what << ": the head of reference " << ref;
            }
        }
    }
};

TEST_F(PageCensusTest, StaysWhatAWalkFindsAcrossEditsOfTheIndex) {
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    int32_t line = 0, last = 0, device = 0;
    const Case cases[] = {
        {"objects added",
         [&] {
             Line(0, 500, 100, 500);
             List(300, 300);
             Device(600, 100, 7);
         }},
        {"deleted objects purged, then as many added",
         [&] {
             // The last object goes; the list added brings the count back to what the census saw, and the entries
             // it noted still hold their kinds: only the purge tells that a new list lies among them.
             Entry(last)->status |= kStatusDeleted;
             GraphicPurgeDeleted(g);
             List(10, 700);
         }},
        {"a wire brought to the front",
         [&] {
             SelectOnly({line});
             UndoRecordOrderFront(g);
             GraphicBringToFront(g);
         }},
        {"a device sent to the back",
         [&] {
             SelectOnly({device});
             UndoRecordOrderBack(g);
             GraphicSendToBack(g);
         }},
        {"a stacking change undone",
         [&] {
             SelectOnly({device});
             UndoRecordOrderBack(g);
             GraphicSendToBack(g);
             ExpectCensusAsWalked("sent to the back before the undo");
             UndoPerform(g);
         }},
        {"the index made anew with as many objects",
         [&] {
             int32_t n = Count();
             GraphicDisposeIndex(g);
             GraphicCreateIndex(g);
             for (int32_t k = 0; k < n; ++k)
                 if (k % 3 == 0)
                     List(float(k), 0);
                 else
                     Line(float(k), 0, float(k), 50);
         }},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Rect(0, 0, 10, 10);
        line = Line(0, 100, 200, 100);
        List(10, 200);
        device = Device(200, 100, 3);
        Device(400, 100, 5);
        Line(200, 140, 400, 140);
        last = Rect(500, 500, 10, 10);
        ExpectCensusAsWalked("before");
        c.edit();
        ExpectCensusAsWalked(c.what);
    }
}

} // namespace
