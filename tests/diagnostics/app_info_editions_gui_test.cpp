// What the diagnostics viewer's topics show in each edition, over one project that holds a symbol reference, a
// connection and a cabinet list, with a device list window as the inspected window: the middle edition has no
// cabinet dump, the smallest no connection, cabinet or window dump and no page or main-reference line in the symbol
// dump; everything else is the fullest edition's. The edition is put back after each test.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/contact_slots.h"
#include "core/edition.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "diagnostics/app_info.h"
#include "editing/graphic_styles.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class AppInfoEditions : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        uint32_t page = AddPage(3);
        uint32_t tag = AddTag("K4", AddOrt("S1"));
        symbol = AddTaggedRef(0xC05, tag, 21, page);
        ConRecord connection{};
        connection.fst = ConnectionWord(4, 1);
        connection.sec = ConnectionWord(9, 2);
        this->connection = TableAppend(pro.conData, connection);
        CabAddList();
        cabinet = CabGetListCount();
        CabAppendEntry(CabGetListOffset(cabinet), 0);
        ListWindowInfoInstall();
        window = ListOpenWindow(kWindowDeviceList);
        ASSERT_NE(window, nullptr);
        madeStyles = StyleList == nullptr;
        StyleListCreate();
    }
    void TearDown() override {
        EditionSet(edition);
        if (ListWindowOfKind(kWindowDeviceList)) ListCloseWindow(window);
        if (madeStyles) StyleListDispose();
        ProjectTest::TearDown();
    }
    std::string Topic(int32_t topic, int32_t index) {
        AppInfosState state{};
        state.window = window;
        state.windowRecord = WindowGetRecord(window);
        state.topic = topic;
        return AppInfoTopicText(state, index);
    }
    Edition edition = EditionCurrent();
    Win* window = nullptr;
    uint32_t symbol = 0, connection = 0, cabinet = 0;
    bool madeStyles = false;
};

TEST_F(AppInfoEditions, EachEditionShowsTheTopicsItKeeps) {
    struct Case {
        Edition edition;
        bool connections, cabinet, window, links;
    } cases[] = {
        {Edition::Zarvo, true, true, true, true},
        {Edition::Dornel, true, false, true, true},
        {Edition::Fennik, false, false, false, false},
    };
    for (const Case& c : cases) {
        EditionSet(c.edition);
        SCOPED_TRACE(std::string(EditionShortName()));
        std::string text = Topic(kInfoConnection, int32_t(connection));
        EXPECT_EQ(Has(text, "Ziel 1: 4 1 ("), c.connections) << text;
        if (!c.connections) {
            EXPECT_EQ(text, "");
        }
        text = Topic(kInfoCabinet, int32_t(cabinet));
        EXPECT_EQ(Has(text, "001:  space"), c.cabinet) << text;
        if (!c.cabinet) {
            EXPECT_EQ(text, "");
        }
        text = Topic(kInfoWindow, 0);
        EXPECT_EQ(!text.empty(), c.window) << text;
        text = Topic(kInfoSymbol, int32_t(symbol));
        EXPECT_TRUE(Has(text, "kenRef ")) << text;
        EXPECT_TRUE(Has(text, "ansRef ")) << text;
        EXPECT_EQ(Has(text, "pgeRef "), c.links) << text;
        EXPECT_EQ(Has(text, "verRef "), c.links) << text;
        // The other topics are the fullest edition's.
        EXPECT_TRUE(Has(Topic(kInfoKen, 1), "ken  K4")) << Topic(kInfoKen, 1);
        EXPECT_EQ(Topic(kInfoPotential, 1), "Kein Handle vorhanden!");
        EXPECT_TRUE(Has(Topic(kInfoProjectStyle, 1), "name '")) << Topic(kInfoProjectStyle, 1);
    }
}

// The named styles the application keeps from start-up on are listed by the project style topic, each entry with
// its name and values.
TEST_F(AppInfoEditions, TheProjectStyleTopicListsTheApplicationsStyles) {
    int32_t count = StyleCount(StyleList);
    ASSERT_GE(count, 2);
    std::string head = Topic(kInfoProjectStyle, 0);
    EXPECT_FALSE(Has(head, "Nicht vorhanden!")) << head;
    EXPECT_TRUE(Has(head, "DATA: 0 von " + std::to_string(count) + "  bytes")) << head;
    for (int32_t index : {1, count}) {
        StyleEntry entry{};
        ASSERT_TRUE(StyleEntryAt(StyleList, index, entry));
        std::string name(reinterpret_cast<const char*>(entry.name + 1), entry.name[0]);
        std::string text = Topic(kInfoProjectStyle, index);
        EXPECT_TRUE(Has(text, "name '" + name + "'\r")) << text;
        EXPECT_TRUE(Has(text, entry.tag == kStyleText ? "font" : "dash")) << text;
    }
}

// The viewer itself, over the device list: the middle edition's cabinet topic shows an empty text area, the smallest
// edition's symbol topic has no page or main-reference line. Pictures of both go to the build folder.
TEST_F(AppInfoEditions, TheViewerShowsTheEditionsTopicsInItsTextArea) {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "diagnostics";
    std::filesystem::create_directories(folder);
    struct Case {
        Edition edition;
        int32_t topic, index;
        const char* picture;
    } cases[] = {
        {Edition::Dornel, kInfoCabinet, 1, "viewer-cabinet-dornel.png"},
        {Edition::Fennik, kInfoSymbol, 1, "viewer-symbol-fennik.png"},
        {Edition::Zarvo, kInfoSymbol, 1, "viewer-symbol-zarvo.png"},
    };
    for (const Case& c : cases) {
        EditionSet(c.edition);
        SCOPED_TRACE(c.picture);
        std::string shown;
        bool written = false;
        DialogScript({[&](Win* d) {
                          View* view = WinGetContentView(d);
                          DialogSetPopupIndex(view, kAppInfoTopicTag, c.topic - 1);
                          AppInfoTopicChosen(ViewFindByTag(view, kAppInfoTopicTag));
                          View* field = ViewFindByTag(view, kAppInfoIndexTag);
                          ControlSetText(field, std::to_string(c.index));
                          AppInfoIndexTyped(field);
                          shown = TextViewGetText(ViewFindByTag(view, kAppInfoTextTag));
                          WinShow(d);
                          WinProcessEvents();
                          written = WriteWindowPNG(d, (folder / c.picture).string());
                          ControlClick(WinGetDefaultButton(d));
                      },
                      0});
        AppInfoOpen(window, kAppInfoDialog);
        EXPECT_EQ(DialogScriptedLeft(), 0u);
        EXPECT_TRUE(written);
        if (c.topic == kInfoCabinet) {
            EXPECT_EQ(shown, "");
        } else {
            EXPECT_TRUE(Has(shown, "kenRef ")) << shown;
            EXPECT_EQ(Has(shown, "pgeRef "), c.edition == Edition::Zarvo) << shown;
            EXPECT_EQ(Has(shown, "verRef "), c.edition == Edition::Zarvo) << shown;
        }
    }
}

} // namespace
