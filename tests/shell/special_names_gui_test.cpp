// The Special menu's renaming of "=" and "+" names over pages, where a device that would end up with the same
// designation as another keeps its old name and the user is told, and the designation format, which rewrites the
// designations the pages and the device list show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/names.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/fields.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/special_menu.h"
#include "support/dialog_driver.h"

namespace {

constexpr int64_t kSpecialMenu = 262;

std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}

// The sample project: pages 1 and 2 both under "=A1"; page 1 at "+S1", page 2 at "+Cabinet 2". Device K5 (tag 1)
// is drawn on page 1 with a contact on page 2; strip X2 (tag 2) is drawn on page 2.
class SpecialNames : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        WinShow(ProjectWindow);
        ASSERT_NE(Shown(), nullptr);
        ASSERT_EQ(PgeFindShown(), 1u);
        ShortString k5, x2;
        KenGetName(k5, kK5, 0);
        KenGetName(x2, kX2, 0);
        ASSERT_EQ(Str(k5), "K5");
        ASSERT_EQ(Str(x2), "X2");
    }
    MenuItem* At(int64_t menu, int position) { return MenuGetItem(MenuFindInMainMenu(menu), position); }
    void Choose(MenuItem* item) {
        MenuUpdateFront();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(MenuItemIsEnabled(item)) << MenuItemGetTitle(item);
        ASSERT_TRUE(MenuItemPerform(item)) << MenuItemGetTitle(item);
    }
    // Gives the tag another "-" name, "=" and "+" name, moving the uses of the names along.
    void Retag(uint32_t tag, const char* name, const char* anl, const char* ort) {
        KenRecord k;
        ASSERT_TRUE(KenGetRecord(tag, k));
        uint32_t a = AnlFindOrAdd(ShortStringFrom(anl), 0), o = OrtFindOrAdd(ShortStringFrom(ort), 0);
        AnlDecrement(k.anlRef);
        OrtDecrement(k.ortRef);
        k.anlRef = a;
        k.ortRef = o;
        KenPut(tag, k);
        KenSetName(ShortStringFrom(name), tag);
    }
    std::string TagAnl(uint32_t tag) {
        ShortString s;
        AnlGetText(s, KenGetAnl(tag), 0);
        return Str(s);
    }
    std::string TagOrt(uint32_t tag) {
        ShortString s;
        OrtGetText(s, KenGetOrt(tag), 0);
        return Str(s);
    }
    // The uses each "=" and "+" name counts equal its pages and device tags.
    void ExpectUsesCounted(const char* what) {
        for (bool anl : {true, false}) {
            uint32_t names = anl ? AnlCount() : OrtCount();
            std::vector<int> holders(names + 1, 0);
            for (int32_t n : Pages()) {
                uint32_t p = PgeMapGet(uint32_t(n));
                ++holders[anl ? PgeGetAnl(p) : PgeGetOrt(p)];
            }
            for (uint32_t t = 1; t <= KenCount(); ++t)
                if (KenGetKind(t) != 0) ++holders[anl ? KenGetAnl(t) : KenGetOrt(t)];
            for (uint32_t i = 1; i <= names; ++i)
                EXPECT_EQ(anl ? AnlGetUsed(i) : OrtGetUsed(i), holders[i])
                    << what << (anl ? ": \"=\" name " : ": \"+\" name ") << i;
        }
    }
    static constexpr uint32_t kK5 = 1, kX2 = 2;
};

} // namespace

// Page 1 takes the new name through the menu's dialog. Device K5 on it moves along unless a device of the same
// designation already carries the new name: then K5 keeps its old name, the program beeps and says so with
// message 4608, and the page is renamed all the same.
TEST_F(SpecialNames, RenamingPagesKeepsDevicesWhoseDesignationWouldRepeat) {
    struct Case {
        const char* what;
        int item;                           // 6 "=", 7 "+"
        const char *x2Name, *x2Anl, *x2Ort; // strip X2 made ready for the case
        const char *k5Name, *k5Ort;         // K5 keeps "=A1"
        const char* typed;
        bool conflict;
        const char* k5After; // K5's "=" (item 6) or "+" (item 7) afterwards
    } cases[] = {
        {"\"=\": K5 exists under =B", 6, "K5", "B", "S1", "K5", "S1", "=B", true, "A1"},
        {"\"=\": no K5 under =B", 6, "X2", "B", "S1", "K5", "S1", "=B", false, "B"},
        {"\"=\": an unnamed device clashes by its \"+\"", 6, "", "B", "S1", "", "S1", "=B", true, "A1"},
        {"\"=\": unnamed at another \"+\"", 6, "", "B", "Other", "", "S1", "=B", false, "B"},
        {"\"+\": a named device never clashes", 7, "K5", "A1", "C", "K5", "S1", "+C", false, "C"},
        {"\"+\": an unnamed device under =A1 at +C", 7, "", "A1", "C", "", "S1", "+C", true, "S1"},
        {"\"+\": unnamed under another \"=\"", 7, "", "B", "C", "", "S1", "+C", false, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        std::filesystem::remove_all(std::string(tmp_ / "Works.vrf"));
        SetUp();
        Retag(kX2, c.x2Name, c.x2Anl, c.x2Ort);
        Retag(kK5, c.k5Name, "A1", c.k5Ort);
        ExpectUsesCounted("made ready");
        uint32_t beeps = WinBeepCount();
        pro.flags &= ~kProModified;
        CountAlerts();
        std::string offered;
        DialogScript({[&](Win* d) {
                          offered = Text(d, 6);
                          TypeKeys(d, 6, c.typed);
                          PressOK(d);
                      },
                      0});
        Choose(At(kSpecialMenu, c.item));
        EXPECT_EQ(offered, c.item == 6 ? "=A1" : "+S1") << "the shown page's name is offered";

        bool anl = c.item == 6;
        std::string pageName;
        {
            ShortString s;
            if (anl)
                AnlGetText(s, PgeGetAnl(1), 0);
            else
                OrtGetText(s, PgeGetOrt(1), 0);
            pageName = Str(s);
        }
        EXPECT_EQ(pageName, std::string(c.typed + 1)) << "the page takes the name in any case";
        EXPECT_EQ(anl ? TagAnl(kK5) : TagOrt(kK5), c.k5After);
        if (c.conflict) {
            ASSERT_EQ(alerts_.size(), 1u);
            EXPECT_NE(alerts_[0].find(std::string("\u201C") + c.typed + "\u201D"), std::string::npos)
                << alerts_[0] << ": message 4608 names what was typed";
            EXPECT_NE(alerts_[0].find("Identical designations"), std::string::npos) << alerts_[0];
            EXPECT_GT(WinBeepCount(), beeps);
        } else {
            EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
        }
        EXPECT_TRUE(pro.flags & kProModified);
        ExpectUsesCounted("renamed");
    }
}

// A range of pages renamed at once: each device moves or stays by itself, and the result tells of any that stayed.
TEST_F(SpecialNames, ARangeRenamedReportsTheDevicesThatStayed) {
    Retag(kX2, "K5", "B", "S1");
    Retag(kK5, "K5", "A1", "S1");
    EXPECT_TRUE(AnlRenamePages(ShortStringFrom("B"), 1, 2)) << "K5 on page 1 meets K5 under =B";
    EXPECT_EQ(TagAnl(kK5), "A1");
    EXPECT_EQ(PgeGetAnl(1), PgeGetAnl(2));
    ExpectUsesCounted("pages 1 and 2 under =B");
    EXPECT_FALSE(AnlRenamePages(ShortStringFrom("D"), 2, 2)) << "X2 alone on page 2 moves freely";
    EXPECT_FALSE(AnlRenamePages(ShortStringFrom("D"), 3, 9)) << "no pages in the range";
    EXPECT_FALSE(OrtRenamePages(ShortStringFrom("E"), 2, 1)) << "an empty range";
    ExpectUsesCounted("after the ranges");
}

namespace {

struct DesignationField {
    std::string stored, current, shown;
};

// The designation fields of the drawing: the text each one keeps (and saves), the text its device has now and the
// text the page shows.
std::vector<DesignationField> DesignationFields(GraphicRecord* g) {
    std::vector<DesignationField> fields;
    for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e->status & kStatusDeleted) continue;
        const uint8_t* item = ObjFindMainItem(g, e->offset);
        if (!item || uint8_t(ItemCode(item)) != 0xC1) continue;
        ShortString current;
        if (SymFieldGetText(current, item, pro.bmk) < 0) continue;
        ShortString shown;
        SymFieldGetDisplayText(g, shown, item);
        fields.push_back({Str(SymFieldStoredText(item)), Str(current), Str(shown)});
    }
    return fields;
}

// Links the first designation field of the drawing to the reference, as a field placed with its symbol is.
bool LinkDesignationField(GraphicRecord* g, uint32_t ref) {
    for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = (e->status & kStatusDeleted) ? nullptr : ObjFindMainItem(g, e->offset);
        if (!item || uint8_t(ItemCode(item)) != 0xC1) continue;
        std::memcpy(item + offsetof(FieldItemHead, reference), &ref, sizeof ref);
        return true;
    }
    return false;
}

} // namespace

// Choosing another designation format renames the devices at once: the fields of the shown page keep the new
// designations, those of another page follow when it is shown, and the device list shows them.
TEST_F(SpecialNames, AFormatChangeRewritesTheDesignationsOfPagesAndLists) {
    Win* list = ListWindowShow(kWindowDeviceList);
    ASSERT_NE(list, nullptr);
    ListWindowRecord* r = ListRecordOf(list);
    const ListKindHooks* hooks = ListHooksOf(kWindowDeviceList);
    ASSERT_TRUE(hooks && hooks->cellString && hooks->rowRecord);
    auto listNames = [&] {
        std::vector<std::string> names;
        for (int32_t row = 1; row <= r->rowCount; ++row) {
            std::string text;
            int32_t record = hooks->rowRecord(r, row);
            if (record >= 1 && hooks->cellString(r, record, 7, text)) names.push_back(text);
        }
        return names;
    };
    WindowShowAndSelect(ProjectWindow);
    GraphicWindowRecord* w = GraphicWindowRecordOf(ProjectWindow);
    // The sample's designation fields stand alone: page 1's becomes K5's, page 2's that of K5's contact.
    ASSERT_EQ(DocShowPage(ProjectWindow, PgeMapGet(2)), 0);
    ASSERT_TRUE(LinkDesignationField(Shown(), 2));
    GraphicMarkModified(Shown());
    ASSERT_EQ(DocShowPage(ProjectWindow, PgeMapGet(1)), 0);
    ASSERT_TRUE(LinkDesignationField(Shown(), 1));
    auto tagName = [] {
        ShortString s;
        KenGetName(s, kK5, 0);
        return Str(s);
    };
    struct Case {
        int item;
        const char* k5;
    } cases[] = {{2, "CM5"}, {4, "CM123"}, {5, "12CM3"}, {2, "CM5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string before = tagName();
        std::vector<DesignationField> shownBefore = DesignationFields(Shown());
        Choose(MenuGetItem(MenuItemGetSubmenu(At(kSpecialMenu, 4)), c.item));
        EXPECT_EQ(tagName(), c.k5);
        ASSERT_NE(before, tagName()) << "each case changes the name";
        std::vector<DesignationField> shown = DesignationFields(Shown());
        ASSERT_FALSE(shown.empty()) << "page 1 shows K5's designation";
        bool k5Shown = false;
        for (const DesignationField& f : shown) {
            EXPECT_EQ(f.stored, f.current) << "the field keeps the device's designation now";
            EXPECT_EQ(f.shown, f.current);
            k5Shown = k5Shown || f.stored.find(c.k5) != std::string::npos;
        }
        EXPECT_TRUE(k5Shown);
        std::vector<std::string> names = listNames();
        EXPECT_NE(std::find_if(names.begin(), names.end(),
                               [&](const std::string& n) { return n.find(c.k5) != std::string::npos; }),
                  names.end())
            << "the device list shows the new name";
        EXPECT_EQ(std::find_if(names.begin(), names.end(), [&](const std::string& n) { return n == before; }),
                  names.end())
            << "the device list no longer shows " << before;
    }
    // Page 2 holds K5's contact: its field shows the new name once the page is shown.
    ASSERT_EQ(DocShowPage(ProjectWindow, PgeMapGet(2)), 0);
    std::vector<DesignationField> second = DesignationFields(Shown());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0].shown, "CM5");
    EXPECT_EQ(w->displayFlags, pro.bmk);
}
