/*
 * Checks how the rail kind and duct width of a work object follow from its sub-items. Each case
 * makes a page with one work object, adds its 0xD1 and 0xD2 items in order and queries the last
 * index entry. The later known type wins: 35 then 32 gives rail kind 2, while 90 after 32 leaves
 * it at 2.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "render/rail_object.h"
#include "render/sub_item_kinds.h"

namespace {

TEST(SubItemKinds, LastRailTypeAndDuctWidthDecide) {
    struct Case {
        std::vector<std::pair<uint16_t, uint32_t>> items; // code, type word
        int32_t rail, cond;
    } const cases[] = {
        {{}, 0, 0},
        {{{0xD1, 35}}, 1, 0},
        {{{0xD1, 35}, {0xD1, 32}}, 2, 0},
        {{{0xD1, 32}, {0xD1, 90}}, 2, 0}, // a SMISSLINE rail is none of the two
        {{{0xD2, 30}, {0xD2, 100}}, 0, 5},
        {{{0xD2, 40}, {0xD1, 35}, {0xD2, 35}}, 1, 2}, // a duct's 35 is no rail type
    };
    // The work object is made before its items, since ObjAddItem is not told which object they
    // belong to.
    for (const Case& c : cases) {
        PenReset();
        GraphicRecord* g = GraphicCreatePage(1, 0);
        WorkItem w{};
        w.code = kKindWork;
        w.size = sizeof w;
        w.frame = {0, 0, 100, 100};
        ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {0, 0});
        for (auto [code, type] : c.items) {
            RailItem r{};
            r.code = code;
            r.size = sizeof r;
            r.type = type;
            ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
        }
        ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
        EXPECT_EQ(SymbolRailKind(g, e), c.rail);
        EXPECT_EQ(SymbolConduitWidthItem(g, e), c.cond);
        GraphicDispose(g);
    }
}

} // namespace
