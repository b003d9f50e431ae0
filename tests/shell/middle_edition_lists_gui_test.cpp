// The middle edition's list windows over the page documents that are open: the device, parts and connection lists
// and the article master open on their own offsets with plain titles, the device list lists the devices of every open
// document without a page filter, and a closed document's rows are gone at the next refresh; the Window menu checks
// the list in front. A screenshot of the device list over two documents goes to the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "fileformats/page_file.h"
#include "lists/article_window.h"
#include "lists/device_list.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/shell_state.h"
#include "support/graphic_handle.h"
#include "support/page_document_windows.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"

namespace fs = std::filesystem;

namespace {

class MiddleEditionLists : public ::testing::Test {
protected:
    void SetUp() override {
        edition_.Start(Edition::Dornel, tmp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
    }
    void TearDown() override { edition_.Stop(); }
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message);
        return 1;
    }

    static std::vector<Win*> Documents() { return PageDocumentWindows(); }
    static Win* DocumentTitled(const std::string& prefix) { return PageDocumentTitled(prefix); }

    // A page file with one device per designation, as the program writes its pages.
    std::string WritePage(const std::string& name, int16_t number, std::initializer_list<const char*> designations) {
        GraphicHandle page = NewTestPage(uint16_t(number), 0);
        GraphicRecord* g = page.get();
        GraphicAddDefaultLayer(g);
        float x = 60;
        for (const char* designation : designations) {
            const uint32_t kind = kSymMain | kSymDevice;
            ObjNewSymbolBegin(g, {x - 10, 60, 20, 20}, 0, 0);
            SymbItem item{};
            item.head = {kKindSymb, sizeof(SymbItem)};
            item.frame = {x - 10, 60, 20, 20};
            item.kind = kind;
            ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, 70});
            FieldItemHead field{};
            field.code = 0xC1;
            field.frame = {x, 82, 20, 8};
            field.argument = kind;
            ObjNewField(g, field, S(designation), FourCC("sFld"), 0);
            ObjNewSymbolEnd(g);
            x += 60;
        }
        std::string path = tmp_ / name;
        EXPECT_EQ(DocWriteFile(path, g), kStatusOK);
        return path;
    }

    // The designations the device list shows, sorted. The shared record numbers designations by page (page number,
    // letter, count), so "-K1" on page 1 is listed as 1K1.
    static std::vector<std::string> ListedDevices() {
        std::vector<std::string> out;
        ListWindowRecord* r = ListRecordOf(ListWindowOfKind(kWindowDeviceList));
        if (r == nullptr) return out;
        for (int32_t row = 1; row <= r->rowCount; ++row) {
            ShortString text;
            GerCellText(text, uint32_t(GerRowRecord(r, row)), kGerDesignation);
            out.push_back(Str(text));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    TempFolder tmp_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
};

TEST_F(MiddleEditionLists, TheListsCoverEveryOpenDocumentAndLoseAClosedOnesRows) {
    const std::string motor = WritePage("Motor.vrd", 1, {"1K1", "1K2"});
    const std::string pumpe = WritePage("Pumpe.vrd", 2, {"-Q1", "-Q2", "-K3"});
    ShellOpenFiles({motor, pumpe});
    ASSERT_EQ(Documents().size(), 2u);
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();

    // Each list opens on its own offset from the inset screen frame, titled plainly: no document is named.
    const GfxRect screen = WinScreenAvailableBounds();
    struct Case {
        uint32_t kind;
        int32_t offset;
        const char* title;
    } const cases[] = {
        {kWindowDeviceList, 20, "List of Devices"},
        {kWindowPartsList, 40, "Parts List"},
        {kWindowConnectionList, 0, "Connection List"},
        {kWindowArticles, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ListWindowOffset(c.kind), c.offset);
        Win* window = c.kind == kWindowArticles ? ArtWindowNew() : ListWindowShow(c.kind);
        ASSERT_NE(window, nullptr);
        const GfxRect bounds = WinGetContentBounds(window);
        EXPECT_NEAR(bounds.x, screen.x + 64 + c.offset, 1);
        const std::string title = WinGetTitle(window);
        if (c.title) {
            EXPECT_EQ(title, c.title);
        }
        for (const char* document : {"Motor", "Pumpe"})
            EXPECT_EQ(title.find(document), std::string::npos) << title;
    }

    // The device list was opened with a document in front and still has no page filter: both documents' devices.
    ListWindowRecord* devices = ListRecordOf(ListWindowOfKind(kWindowDeviceList));
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->pageNumber, 0) << "no page filter";
    EXPECT_EQ(ListedDevices(), (std::vector<std::string>{"1K1", "1K2", "2K3", "2Q1", "2Q2"}));
    WinSelect(ListWindowOfKind(kWindowDeviceList));
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    const std::string folder = std::string(TestBinaryDir()) + "/middle_edition_lists/";
    fs::create_directories(folder);
    EXPECT_TRUE(WriteWindowPNG(ListWindowOfKind(kWindowDeviceList), folder + "device_list_two_documents.png"));

    // Closing one document takes its devices out of the list at the refresh that follows.
    Win* closed = DocumentTitled("Pumpe");
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(DocClose(closed), kStatusOK);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(ListedDevices(), (std::vector<std::string>{"1K1", "1K2"}));
    EXPECT_EQ(devices, ListRecordOf(ListWindowOfKind(kWindowDeviceList))) << "the same window, refreshed";

    // Opened again, its devices come back; closing the other leaves them alone.
    ShellOpenFiles({pumpe});
    ASSERT_EQ(Documents().size(), 2u);
    ASSERT_EQ(DocClose(DocumentTitled("Motor")), kStatusOK);
    EXPECT_EQ(ListedDevices(), (std::vector<std::string>{"2K3", "2Q1", "2Q2"}));
}

// The Window menu checks the list in front, whichever way it came there: shown from the menu, or brought to the
// front again while another list was in front.
TEST_F(MiddleEditionLists, TheWindowMenuChecksTheListInFront) {
    ShellOpenFiles({WritePage("Motor.vrd", 1, {"1K1"})});
    ASSERT_EQ(Documents().size(), 1u);
    Win* devices = ListWindowShow(kWindowDeviceList);
    Win* parts = ListWindowShow(kWindowPartsList);
    ASSERT_TRUE(devices && parts);
    Menu* window = MenuFindInMainMenu(263);
    ASSERT_NE(window, nullptr);
    // Items 5, 6 and 7 are the device list, the parts list and the connection list.
    auto checked = [&] {
        std::vector<int> out;
        for (int i = 5; i <= 7; ++i)
            out.push_back(MenuItemGetState(MenuGetItem(window, i)));
        return out;
    };
    // The state right as the list comes to the front: the desktop's own focus events that may follow are not
    // waited for.
    for (Win* front : {devices, parts, devices}) {
        WinSelect(front);
        const std::vector<int> want = front == devices ? std::vector<int>{1, 0, 0} : std::vector<int>{0, 1, 0};
        EXPECT_EQ(checked(), want) << WinGetTitle(front) << " in front";
    }
}

} // namespace
