// Older binary files reaching the open project through the File menu: an old page opened as a new page of the
// project and shown converted in the schematic window, and an old clipping converted in place and then handed to
// the clipping reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/designations.h"
#include "core/graphic_record.h"
#include "core/numbering.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/file_header.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/exchange_commands.h"
#include "shell/file_menu.h"
#include "shell/old_project_open.h"
#include "shell/project_lifecycle.h"
#include "shell/special_menu.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/old_file_writer.h"
#include "support/temp_folder.h"
#include "ui/dialog_toolkit.h"
#include "ui/progress_window.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Width(uint32_t fixed) {
    return OldItem(34, BigBytes{}.U32(fixed));
}

std::vector<uint8_t> Text(double x, double y, const std::string& text, uint32_t points) {
    return OldItems({OldItem(64, BigBytes{}.U16(0).U16(0).U32(points << 16).U16(0).U16(256).U32(0)),
                     OldRectItem(174, x, y, 8.0 * text.size(), 2.0 * points, BigBytes{}.U16(0).U16(0).PStr(text))});
}

// An A4 landscape page: a frame of lines, a title block, a motor circuit drawn with lines, a rectangle, an oval, a
// closed polygon, an arc and texts, all inside the part of the old drawing area that the frame holds.
OldPageContent CircuitPage() {
    OldPageContent s;
    s.pageFormat = 8;
    s.draw[0] = 8;
    s.draw[1] = 8;
    s.draw[2] = 587;
    s.draw[3] = 834;
    s.layers = {{10, 0x300, "Layer", {}}};
    auto line = [](double x1, double y1, double x2, double y2) {
        return OldObject{0xA2, "line", OldItem(162, BigBytes{}.Fixed(x1).Fixed(y1).Fixed(x2).Fixed(y2)), {}};
    };
    // Three phases down to a motor.
    for (int k = 0; k < 3; ++k) {
        double x = 200 + 30 * k;
        s.objects.push_back(line(x, 60, x, 300));
    }
    s.objects.push_back({0xA4, "rect", OldItems({Width(0x16AD5), OldRectItem(164, 180, 150, 100, 50)}), {}});
    s.objects.push_back({0xA6, "oval", OldRectItem(166, 200, 300, 60, 60), {}});
    s.objects.push_back({0x4A8, // closed: the index entry's kind flag 0x400
                         "poly",
                         OldItem(168, BigBytes{}.Fixed(400).Fixed(100).Fixed(480).Fixed(100).Fixed(440).Fixed(170)),
                         {}});
    s.objects.push_back({0xA7, "arc ", OldRectItem(167, 500, 100, 80, 80, BigBytes{}.Fixed(0).Fixed(180)), {}});
    s.objects.push_back({0xAE, "text", Text(300, 170, "-Q1 Motor protection", 10), {}});
    s.objects.push_back({0xAE, "text", Text(280, 330, "-M1 3~ 4 kW", 12), {}});
    // The title block at the bottom right.
    s.objects.push_back({0xA4, "rect", OldRectItem(164, 520, 460, 260, 80), {}});
    s.objects.push_back({0xAE, "text", Text(530, 480, "Pump station, main drive", 14), {}});
    return s;
}

class OldFilesWindow : public ProjectWindowTest {};

// The sample project with terminal numbering {"+", all labels, last strip 7, first number 10} and cable numbering
// {"#", only plain numbers, last cable 12, first number 100}.
std::string OldProjectNumberingSample() {
    return OldSampleProject({OldSettingsSubChunk("nkle", BigBytes{}.U16('+').U16(0).U16(7).U16(10)),
                             OldSettingsSubChunk("nkab", BigBytes{}.U16('#').U16(1).U16(12).U16(100))});
}

} // namespace

TEST_F(OldFilesWindow, AnOldPageOpensConvertedAsANewPage) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    std::vector<int32_t> before = Pages();
    std::string path = tmp_ / "Pump station.vrd";
    OldPageContent content = CircuitPage();
    std::ofstream(path, std::ios::binary) << OldPageFile(content);
    CountAlerts();
    DialogScript({PressOK, 0}); // the page dialog with the number it proposes
    FileOpenByKind(path);
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    std::vector<int32_t> after = Pages();
    ASSERT_EQ(after.size(), before.size() + 1);
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ObjIndexCount(g), int32_t(content.objects.size()));
    // Every object lies on the sheet.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        EXPECT_GE(e->left, 0) << i;
        EXPECT_GE(e->top, 0) << i;
        EXPECT_LE(e->right, g->page.w) << i;
        EXPECT_LE(e->bottom, g->page.h) << i;
    }
    Screenshot("old_page_converted");
}

TEST_F(OldFilesWindow, AnOldClippingIsConvertedAndReadByTheClippingReader) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    const int16_t bounds[4] = {0, 0, 50, 100};
    std::string path = tmp_ / "Motor.vrc";
    std::string old = OldClipFile({{"rect", OldRectItem(164, 0, 0, 100, 50)}}, bounds, "");
    std::ofstream(path, std::ios::binary) << old;
    const int32_t before = Live();
    CountAlerts();
    EXPECT_EQ(FileImportByKind(path, Shown()), kStatusOK);
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(FileReadVersion(path), kFileVersionText) << "the file is today's now";
    EXPECT_EQ(Live(), before + 1) << "its rectangle is placed";
    EXPECT_EQ(LiveSelected(), 1);
    EXPECT_TRUE(fs::is_regular_file(tmp_ / "*Motor.vrc"));

    // A damaged old clipping is told and left as it was.
    std::string damaged = tmp_ / "Broken.vrc";
    std::string bytes = old;
    bytes[bytes.find("scrp") + 8 + 3] = 99; // more blocks than the scrap holds
    std::ofstream(damaged, std::ios::binary) << bytes;
    const int32_t placed = Live();
    EXPECT_EQ(FileImportByKind(damaged, Shown()), kStatusFileDamaged);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("Broken.vrc"), std::string::npos) << alerts_[0];
    EXPECT_EQ(Live(), placed) << "nothing is placed";
    EXPECT_EQ(ReadBytes(damaged), bytes);
    EXPECT_FALSE(fs::exists(tmp_ / "*Broken.vrc"));
}

TEST_F(OldFilesWindow, AnOldProjectOpensAsAPackageBesideIt) {
    std::string project = tmp_ / "Motor.vrm";
    std::ofstream(project, std::ios::binary) << OldSampleProject();
    std::ofstream(tmp_ / "Motor_001.vrp", std::ios::binary) << OldSamplePage(1);
    std::ofstream(tmp_ / "Motor_003.vrp", std::ios::binary) << OldSamplePage(3);
    CountAlerts();
    // Opening one of its page files converts the whole project.
    FileOpenByKind(tmp_ / "Motor_003.vrp");
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(fs::is_directory(tmp_ / "Motor.vrf"));
    EXPECT_TRUE(fs::is_regular_file(tmp_ / "*Motor/Motor.vrm"));
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ObjIndexCount(g), 4);
    Screenshot("old_project_converted");

    // A second time the package exists: the user is told its name and nothing changes.
    std::ofstream(tmp_ / "Motor.vrm", std::ios::binary) << OldSampleProject();
    alerts_.clear();
    FileOpenByKind(tmp_ / "Motor.vrm");
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("Motor.vrf"), std::string::npos) << alerts_[0];
    EXPECT_TRUE(fs::is_regular_file(tmp_ / "Motor.vrm"));
}

// The conversion runs under the progress window "Convert Schematic …"; the converted project has its interruption
// points linked across its pages and is therefore marked modified; Option held during a conversion switches how
// field codes are converted, for that conversion and the later ones, until Option switches it back.
TEST_F(OldFilesWindow, AConversionShowsItsProgressRelinksAndTakesOptionAsTheFieldCodeSwitch) {
    std::vector<std::string> titles;
    ProgressSetStepObserver([&titles] {
        if (View* bar = ProgressCurrentBar()) titles.push_back(WinGetTitle(ViewGetWindow(bar)));
    });
    struct Restore {
        bool conversion = FieldCodeConversion();
        ~Restore() {
            FieldCodeConversionSet(conversion);
            WinScriptModifiers(-1);
            ProgressSetStepObserver({});
        }
    } restore;
    const bool start = FieldCodeConversion();
    struct Row {
        const char* what;
        bool option;
        bool conversionAfter;
    } rows[] = {
        {"Option held", true, !start},
        {"no key", false, !start},
        {"Option held again", true, start},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (ProjectWindow) {
            pro.flags &= ~kProModified;
            ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
        }
        fs::remove_all(tmp_ / "Motor.vrf");
        fs::remove_all(tmp_ / "*Motor");
        std::ofstream(tmp_ / "Motor.vrm", std::ios::binary) << OldSampleProject();
        std::ofstream(tmp_ / "Motor_001.vrp", std::ios::binary) << OldSamplePage(1);
        std::ofstream(tmp_ / "Motor_003.vrp", std::ios::binary) << OldSamplePage(3);
        titles.clear();
        CountAlerts();
        WinScriptModifiers(row.option ? WinModOption : 0);
        FileOpenByKind(tmp_ / "Motor.vrm");
        WinScriptModifiers(0);
        EXPECT_TRUE(alerts_.empty()) << alerts_.front();
        ASSERT_NE(ProjectWindow, nullptr);
        EXPECT_EQ(FieldCodeConversion(), row.conversionAfter);
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Convert Schematic …"), titles.end()) << "no progress window";
        EXPECT_EQ(ProgressCurrentBar(), nullptr) << "the progress window stays";
        EXPECT_TRUE(pro.flags & kProModified) << "relinked, the project is to be saved";
        EXPECT_TRUE(WinIsModified(ProjectWindow));
    }
}

// Objects of the old pages that did not fit their data are left out: the user is told their number when the
// converted project opens, and again by a save with Shift held; every save clears the count.
TEST_F(OldFilesWindow, AConversionWithDamagedObjectsReportsThem) {
    OldPageContent damaged;
    damaged.pageFormat = 8;
    damaged.layers = {{4, 0x300, "Layer", {}}};
    // An item shorter than its own head: its object cannot be read.
    std::vector<uint8_t> broken = {0x00, 0xA4, 0x00, 0x02};
    damaged.objects = {{0xA4, "rect", OldRectItem(164, 100, 100, 120, 60), {}},
                       {0xA4, "rect", broken, {}},
                       {0xA4, "rect", broken, {}}};
    std::ofstream(tmp_ / "Motor.vrm", std::ios::binary) << OldSampleProject();
    std::ofstream(tmp_ / "Motor_001.vrp", std::ios::binary) << OldPageFile(damaged);
    std::ofstream(tmp_ / "Motor_003.vrp", std::ios::binary) << OldSamplePage(3);
    CountAlerts();
    FileOpenByKind(tmp_ / "Motor.vrm");
    ASSERT_NE(ProjectWindow, nullptr);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("Motor.vrf"), std::string::npos) << alerts_[0];
    EXPECT_NE(alerts_[0].find("2 incorrect objects"), std::string::npos) << alerts_[0];
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ObjIndexCount(g), 1);

    // A save with Shift reports the count; the next one has nothing left to report.
    CountAlerts();
    pro.flags |= kProModified;
    ASSERT_EQ(ProjectSave(ProjectWindow, kSaveShiftKey), kStatusOK);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("2 incorrect objects"), std::string::npos) << alerts_[0];
    CountAlerts();
    ASSERT_EQ(ProjectSave(ProjectWindow, kSaveShiftKey), kStatusOK);
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
}

// An old project file of kind 'ePro' without an extension: it and its page files get their extensions (none
// replacing a file that is there) and the project converts as a vrm file does.
TEST_F(OldFilesWindow, AnOldProjectWithoutExtensionsGetsThemAndOpens) {
    std::ofstream(tmp_ / "Motor", std::ios::binary) << OldSampleProject();
    std::ofstream(tmp_ / "Motor_001", std::ios::binary) << OldSamplePage(1);
    std::ofstream(tmp_ / "Motor_003", std::ios::binary) << OldSamplePage(3);
    CountAlerts();
    FileOpenByKind(tmp_ / "Motor");
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 3}));
    std::vector<std::string> moved;
    for (const auto& e : fs::directory_iterator(tmp_ / "*Motor"))
        moved.push_back(e.path().filename().string());
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"Motor.vrm", "Motor_001.vrp", "Motor_003.vrp"}));
}

// The renumbering dialogs of the converted project offer the first numbers, reserve signs and modes of the old
// project, and a terminal placed in it takes the strip number the old project last used.
TEST_F(OldFilesWindow, AConvertedProjectKeepsItsNumberingSettings) {
    std::string project = tmp_ / "Motor.vrm";
    std::ofstream(project, std::ios::binary) << OldProjectNumberingSample();
    std::ofstream(tmp_ / "Motor_001.vrp", std::ios::binary) << OldSamplePage(1);
    std::ofstream(tmp_ / "Motor_003.vrp", std::ios::binary) << OldSamplePage(3);
    CountAlerts();
    FileOpenByKind(project);
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    ASSERT_NE(ProjectWindow, nullptr);
    struct Offer {
        std::string first, sign;
        int onlyNumbers;
    };
    auto offered = [](void (*command)()) {
        Offer o{};
        DialogScript({[&](Win* dialog) {
                          o.first = Text(dialog, 8);
                          o.sign = Text(dialog, 10);
                          o.onlyNumbers = DialogGetRadioColumn(Content(dialog), 12);
                          PressCancel(dialog);
                      },
                      0});
        command();
        return o;
    };
    Offer terminals = offered(SpecialRenumberTerminals), cables = offered(SpecialRenumberCables);
    EXPECT_EQ(terminals.first, "10");
    EXPECT_EQ(terminals.sign, "+");
    EXPECT_EQ(terminals.onlyNumbers, 0);
    EXPECT_EQ(cables.first, "100");
    EXPECT_EQ(cables.sign, "#");
    EXPECT_EQ(cables.onlyNumbers, 1);
    EXPECT_EQ(pro.lastCable, 12);
    Designation d{};
    KenParseDesignation(d, ShortStringFrom("-X"), 2);
    KenCreateForTerminal(d, 3, 2);
    ShortString name;
    SymRefGetKenName(name, 3, 0);
    EXPECT_EQ(ShortStringToStd(name), "X7");
}

// An old project of two pages, its tables written byte by byte: a contactor on page 1 whose one contact slot holds
// its contact on page 2, and an interruption point continuing on page 1 (column 8) whose partner, the point coming
// from an earlier page, stands on page 2 (column 2). The old file links the contact to its contactor; the two
// points carry no link, which the conversion has to find.
std::string OldLinkedPagesProject() {
    BigBytes pages;
    for (uint16_t number : {uint16_t(1), uint16_t(2)})
        pages.U16(8)
            .U16(0)
            .U32(kOldSampleDate)
            .U32(kOldSampleDate)
            .U16(0)
            .U16(0)
            .U16(number)
            .U16(0x20)
            .U32(0)
            .U32(0)
            .U32(0);
    BigBytes ken;
    ken.I16(2).I16(0x0D01).I16(1).U16(0).U16(0).U16(0).PStr("K1", 8);
    // marks, kind, library symbol, position code, y, x, page index, device tag, "sym" link, second link, type, text
    BigBytes sym;
    sym.U16(0).U16(0x0D01).U16(0).I16(13).U16(100).U16(120).U16(1).U16(1).U16(0).U16(1).U16(0).U16(0);
    sym.U16(0).U16(0x0501).U16(0).I16(25).U16(100).U16(200).U16(2).U16(1).U16(1).U16(0).U16(0).U16(0);
    sym.U16(0).U16(258).U16(0).I16(18).U16(200).U16(600).U16(1).U16(0).U16(0).U16(0).U16(0).U16(0);
    sym.U16(0).U16(257).U16(0).I16(22).U16(200).U16(40).U16(2).U16(0).U16(0).U16(0).U16(0).U16(0);
    // contact kind, next slot (none), linked contact
    BigBytes que;
    que.U16(0x0001).U16(0).U16(2);
    return OldProjectFile({{"Proj", OldProjectSettings(kOldSampleDate, kOldSampleDate, 0x0011, 0)},
                           {"aPge", ToString(pages.b)},
                           {"aKen", ToString(ken.b)},
                           {"aSym", ToString(sym.b)},
                           {"aQue", ToString(que.b)}});
}

TEST_F(OldFilesWindow, AConvertedProjectLinksContactsAndInterruptionPointsAcrossItsPages) {
    std::ofstream(tmp_ / "Relay.vrm", std::ios::binary) << OldLinkedPagesProject();
    std::ofstream(tmp_ / "Relay_001.vrp", std::ios::binary) << OldSamplePage(1);
    std::ofstream(tmp_ / "Relay_002.vrp", std::ios::binary) << OldSamplePage(2);
    CountAlerts();
    FileOpenByKind(tmp_ / "Relay.vrm");
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    ASSERT_NE(ProjectWindow, nullptr);
    ASSERT_EQ(Pages(), (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(SymRefCount(), 4u);
    const uint32_t coil = 1, contact = 2, onward = 3, back = 4;
    EXPECT_EQ(SymRefGetKind(onward) & 0xFFF, 0x102u);
    EXPECT_EQ(SymRefGetKind(back) & 0xFFF, 0x101u);
    struct Link {
        const char* what;
        uint32_t from, to, page;
        const char* shown; // the partner's position the reference shows
    } links[] = {
        {"contact to its coil", contact, coil, 1, "1.3"},
        {"continuing point to its partner", onward, back, 2, "2.2"},
        {"point from an earlier page to its partner", back, onward, 1, "1.8"},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(SymRefGetMain(l.from), l.to);
        ShortString shown;
        SymRefGetMainLageText(shown, l.from, 0);
        EXPECT_EQ(ShortStringToStd(shown), l.shown);
    }
    // The links are the project's own now: saved and opened again, they are still there.
    ASSERT_EQ(ProjectSave(ProjectWindow, 0), kStatusOK);
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    ASSERT_EQ(ProjectOpenPackage(tmp_ / "Relay.vrf"), kStatusOK);
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(SymRefGetMain(onward), back);
    EXPECT_EQ(SymRefGetMain(back), onward);
    EXPECT_EQ(SymRefGetMain(contact), coil);
}

TEST(OldProjectNames, FilesGetTheirExtensionsWithoutReplacingAny) {
    TempFolder temp;
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(temp / name, std::ios::binary) << text;
    };
    auto read = [&](const std::string& name) {
        std::ifstream in(temp / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write("Plant", "project");
    write("Plant_001", "page 1");
    write("Plant_012", "page 12");
    write("Plant_012.vrp", "the user's own");
    EXPECT_EQ(ProjectConvertOldNames(temp / "Plant"), temp / "Plant.vrm");
    EXPECT_EQ(read("Plant.vrm"), "project");
    EXPECT_EQ(read("Plant_001.vrp"), "page 1");
    EXPECT_EQ(read("Plant_012.vrp"), "the user's own");
    EXPECT_EQ(read("Plant_012"), "page 12");
    EXPECT_FALSE(fs::exists(temp / "Plant_001"));

    // A project file of that name is there already: nothing is renamed.
    write("Pump", "project");
    write("Pump.vrm", "another");
    write("Pump_001", "page 1");
    EXPECT_EQ(ProjectConvertOldNames(temp / "Pump"), temp / "Pump");
    EXPECT_EQ(read("Pump.vrm"), "another");
    EXPECT_EQ(read("Pump"), "project");
    EXPECT_TRUE(fs::exists(temp / "Pump_001"));
}
