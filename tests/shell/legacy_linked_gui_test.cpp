// A legacy document converted by File > Convert Schematic in the program's own schematic window: its interruption
// points on pages 1 and 3 show each other's page and column once the package opens, and a step after the page
// conversion that fails is told with the document's name and leaves no package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "project_window_testutil.h"
#include "render/fields.h"
#include "render/text_box.h"
#include "shell/file_menu.h"
#include "shell/legacy_convert.h"
#include "support/legacy_file_writer.h"
#include "support/symbol_builder.h"
#include "support/test_library.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != "prefs.conf")
            files[fs::relative(e.path(), folder).string()] = ReadFile(e.path().string());
    return files;
}

// The text the position field of the symbol reference shows on the drawing.
std::string PositionShown(GraphicRecord* g, uint32_t symbol) {
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item || ObjStatusKind(e->status) != 0xC4 || ItemU32(item, 24) != symbol) continue;
        ShortString text;
        SymFieldGetText(text, item, pro.bmk);
        return std::string(ShortStringView(text));
    }
    return "(none)";
}

// The connection label of the page's symbol as the window lays it out: its text and the frame drawn around it.
struct LabelShown {
    std::string text;
    FloatRect frame{};
    float textWidth = 0;
};

LabelShown PinLabelShown(GraphicRecord* g) {
    LabelShown shown{"(none)"};
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item || ObjStatusKind(e->status) != kKindAns || ItemCode(item) != kKindAns) continue;
        ShortString text;
        SymFieldGetDisplayText(g, text, item);
        shown.text = std::string(ShortStringView(text));
        SymFieldGetFrame(g, item, shown.frame, 0);
        shown.textWidth = TextMinLineWidth(text, 0);
        return shown;
    }
    return shown;
}

class LegacyLinkedWindow : public ProjectWindowTest {
protected:
    // The library the points' symbols come from, and the document with its two page files.
    void MakeDocument() {
        uint32_t ids[3] = {};
        const uint32_t kinds[3] = {0xC0D, 0x102, 0x101};
        const char* names[3] = {"Spule", "Weiter", "Von"};
        for (int k = 0; k < 3; ++k) {
            uint32_t id = LibraryNewSymbolId(libraryState);
            SymbolRecord record{};
            BuildTestSymbol(record, id, kinds[k], names[k], "");
            ASSERT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, id), record), kStatusOK);
            SymbolRecordRelease(record);
            LibraryAddSymbolId(libraryState, id);
            ids[k] = id & 0xFF;
        }
        ASSERT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
        std::ofstream(document_, std::ios::binary) << LegacyDocumentBytes(LegacyLinkedDocument(ids[1], ids[2]));
        for (int n : {1, 3})
            std::ofstream(tmp_ / ("Motor:  " + std::to_string(n)), std::ios::binary)
                << LegacyPageBytes(LegacyLinkedPage(n, ids[1], ids[2]));
    }
    void Convert() {
        PanelScript({document_});
        FileConvertCommand();
        EXPECT_EQ(PanelScriptedLeft(), 0u);
    }
    void TearDown() override {
        LegacySetFinishFault(nullptr);
        ProjectWindowTest::TearDown();
    }
    std::string document_ = tmp_ / "Motor";
};

} // namespace

TEST_F(LegacyLinkedWindow, TheConvertedPageShowsWhereItsInterruptionPointContinues) {
    TestLibrary library;
    MakeDocument();
    CountAlerts(); // the library check, answered "Though convert"
    Convert();
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 3}));
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(SymRefGetMain(3), 4u);
    EXPECT_EQ(PositionShown(g, 3), "3.2") << "page 1's point continues on page 3, column 2";
    EXPECT_TRUE(fs::is_regular_file(tmp_ / "Motor.vrf/QuickLook/Preview.pdf"));
    LabelShown label = PinLabelShown(g);
    EXPECT_EQ(label.text, "1A");
    EXPECT_GE(label.frame.w, label.textWidth) << "the frame holds the whole label";
    Screenshot("legacy_linked_page");
}

TEST_F(LegacyLinkedWindow, AFailingStepAfterThePagesIsToldAndLeavesNothing) {
    TestLibrary library;
    MakeDocument();
    std::map<std::string, std::string> before = Files(tmp_.Path());
    LegacySetFinishFault([](const char* step, const std::string&) { return std::string(step) == "rewrite" ? 38 : 0; });
    CountAlerts(); // the library check
    AlertScriptWith([this](const AlertSpec& a) {
        alerts_.push_back(a.message + " " + a.informative);
        return 1;
    });
    Convert();
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_EQ(ProjectWindow, nullptr);
    ASSERT_EQ(alerts_.size(), 2u);
    EXPECT_NE(alerts_[1].find("Convert document"), std::string::npos) << alerts_[1];
    EXPECT_NE(alerts_[1].find("Motor"), std::string::npos) << alerts_[1];
    EXPECT_FALSE(fs::exists(tmp_ / "Motor.vrf"));
    EXPECT_EQ(Files(tmp_.Path()), before);
}
