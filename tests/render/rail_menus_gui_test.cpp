// The rail object's context menu and the rail and duct pop-ups, answered by scripted pop-up choices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "platform/menu.h"
#include "render/cabinet_lists.h"
#include "render/rail_editing.h"
#include "render/rail_object.h"
#include "support/project_fixture.h"
#include "ui/rail_menus.h"

namespace {

// Drives the pop-up menus of a cabinet object without a mouse: a test queues the positions to
// choose, calls the menu, then checks the return value and what the object stores. Setup builds a
// small project with three locations and a cabinet device, and a page object that holds a cabinet
// item, two rails and a duct. The tests reach that object through its index in the page record.
struct RailMenuTest : ProjectTest {
    GraphicRecord* g = nullptr;
    uint16_t language = 0;
    int32_t element = 0;
    void SetUp() override {
        ProjectTest::SetUp();
        language = UILanguages[0];
        UILanguages[0] = kLanguageEnglish;
        PenReset();
        g = GraphicCreatePage(1, 0);
        uint32_t a = AddOrt("A1");
        AddOrt("B2");
        AddOrt("C3");
        CabRebuild();
        uint32_t cabinet = AddTaggedRef(kSymDevice | kSymMain, AddTag("S1", a), 1);
        SymRefSetLink(cabinet, 1);
        WorkItem w{};
        w.code = kFlagExtension | kKindWork; // the code a cabinet element is stored with
        w.size = sizeof w;
        w.frame = {0, 0, 500, 300};
        w.sym = cabinet;
        w.scale = 1;
        ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {0, 0});
        for (uint32_t type : {35u, 32u}) {
            RailItem r{};
            r.code = 0xD1;
            r.size = sizeof r;
            r.rect = {10, 20, 400, 35};
            r.type = type;
            ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
        }
        RailItem d{};
        d.code = 0xD2;
        d.size = sizeof d;
        d.rect = {460, 0, 60, 300};
        d.type = 60;
        ObjAddItem(g, reinterpret_cast<uint8_t*>(&d));
        element = ObjIndexCount(g);
        // WorkContextMenu is handed no entry, unlike the rail and duct menus, so the record's own
        // indexes have to point at the object.
        g->objIndex = g->selIndex = element;
    }
    void TearDown() override {
        GraphicDispose(g);
        // The language entry is global, so the saved value goes back for tests that run later.
        UILanguages[0] = language;
        ProjectTest::TearDown();
    }
    // Looks the entry up afresh, so no pointer is held across a menu call that changes the object.
    ObjectEntry* E() { return ObjIndexEntry(g, element); }
};

TEST_F(RailMenuTest, ContextMenuChoosesListAndNumbering) {
    struct Case {
        std::vector<int> path;
        bool chosen;
        int32_t list;
        uint32_t label;
    } const cases[] = {
        {{7}, true, 2, 0},                       // entry k + 5 is list k
        {{3, 3}, true, 2, 2},                    // Inscription > Position number
        {{3, 1}, true, 2, 0},                    // Inscription > Without
        {{8}, true, 3, 0},    {{}, false, 3, 0}, // dismissed
    };
    // The cases build on each other: both inscription cases expect list 2 because the first case
    // chose it, and the dismissed pop-up must leave the 3 chosen just before. Reordering them
    // changes the expected values.
    for (const Case& c : cases) {
        MenuScriptPopUp({c.path, {}});
        EXPECT_EQ(WorkContextMenu(g, nullptr, {0, 0}), c.chosen);
        EXPECT_EQ(WorkGetBoxList(g, E()), c.list);
        uint8_t* work = ObjItemFirst(g, E()->offset);
        // The stored code carries flag bits above the kind, so only its low byte is compared.
        while (work && uint8_t(ItemCode(work)) != kKindWork)
            work = ObjItemNext(g, E()->offset, work);
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(ItemU32(work, offsetof(WorkItem, label)), c.label);
    }
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
}

TEST_F(RailMenuTest, RailAndDuctPopUps) {
    // The result is the chosen position itself; an empty path, a dismissed pop-up, gives 0.
    MenuScriptPopUp({{1}, {}});
    EXPECT_EQ(RailTypeMenu(g, E(), nullptr, {0, 0}), 1);
    MenuScriptPopUp({{4}, {}});
    EXPECT_EQ(CondWidthMenu(g, E(), nullptr, {0, 0}), 4);
    MenuScriptPopUp({{}, {}});
    EXPECT_EQ(CondWidthMenu(g, E(), nullptr, {0, 0}), 0);
}

} // namespace
