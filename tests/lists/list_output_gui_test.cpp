// The print and export forms of a list window answered by scripted users over the sample project's device list:
// the ticked columns, rows, title, column-title line and text format written back on OK, Cancel changing nothing,
// a form with no column acting as Cancel, and the File menu's Print and Export running the form and then the
// installed job (or telling the user that there is none). Pictures of both forms in three languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphic_window.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "fileformats/project_package.h"
#include "lists/list_cells.h"
#include "lists/list_output.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "shell/exchange_commands.h"
#include "shell/preferences.h"
#include "shell/print_commands.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "ui/dialog_toolkit.h"
#include "ui/item_bar.h"
#include "ui/list_box.h"
#include "ui/list_output_dialogs.h"

namespace {

ListBox* ListOf(Win* dialog) {
    return ListBoxOfView(Control(dialog, FourCC("List")));
}

// A click on the tick of a row of the column list.
void Tick(ListBox* list, int32_t row) {
    ListBoxClick(list, GfxPoint{14, (row - 0.5) * list->rowHeight}, 1);
}

class ListOutput : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        std::string folder = std::string(ORVANTA_SOURCE_DIR) + "/tests/corpus/sample_project.vrf";
        TestProjectClose();
        TestProjectOpen();
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
        window = ListShowWindow(kWindowDeviceList);
        ASSERT_NE(window, nullptr);
        record = ListRecordOf(window);
        ASSERT_NE(record, nullptr);
        ASSERT_GE(ItemBarCount(record->header), 5) << "the device list has columns to choose from";
    }
    void TearDown() override {
        if (window) ListCloseWindow(window);
        ProjectTest::TearDown();
    }
    // The header items (from item 2 on) that carry the bit.
    std::vector<int32_t> ItemsWith(int32_t bit) const {
        std::vector<int32_t> items;
        for (int32_t i = 2; i <= ItemBarCount(record->header); ++i)
            if (ItemBarGetItemId(record->header, i) & bit) items.push_back(i);
        return items;
    }
    void SetItems(int32_t bit, std::vector<int32_t> items) {
        for (int32_t i = 1; i <= ItemBarCount(record->header); ++i)
            ItemBarGetItem(record->header, i)->id &= ~bit;
        for (int32_t i : items)
            ItemBarGetItem(record->header, i)->id |= bit;
    }
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    ListWindowRecord* record = nullptr;
};

} // namespace

TEST_F(ListOutput, TheFormsShowTheColumnsRowsAndChoicesOfTheRecordAndWriteThemBackOnOK) {
    struct Case {
        const char* what;
        bool exporting;
        int32_t bit;
    };
    const Case cases[] = {{"print", false, kColumnPrinted}, {"export", true, kColumnExported}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record->recordCount = 12;
        record->markedCount = 0;
        record->title = ShortStringFrom("Plant A");
        record->flags |= kListExportTitles;
        record->flags &= ~kListOutputMarked;
        record->exportOptions = 5; // csv, Windows Latin 1
        SetItems(c.bit, {3, 5});
        std::string title, allTitle, markedTitle, firstColumn;
        std::vector<int32_t> ticked;
        bool markedEnabled = true;
        int popup = -1;
        DialogScript({[&](Win* d) {
                          title = WinGetTitle(d);
                          View* rows = Control(d, 8);
                          allTitle = rows ? ControlGetRadioCellTitle(rows, 0) : "";
                          markedTitle = rows ? ControlGetRadioCellTitle(rows, 1) : "";
                          markedEnabled = rows && ControlIsRadioCellEnabled(rows, 1);
                          ListBox* list = ListOf(d);
                          ASSERT_NE(list, nullptr);
                          for (int32_t r = 1; r <= list->rowCount; ++r)
                              if (ListBoxMarkRow(list, r, 1)) ticked.push_back(r);
                          ASSERT_TRUE(ListBoxCellText && ListBoxCellText(list, 1, 1, firstColumn));
                          if (c.exporting) {
                              popup = DialogGetPopupIndex(Content(d), 12);
                              ControlClick(Control(d, 6)); // no title line
                              DialogSetPopupIndex(Content(d), 12, 8);
                          } else {
                              TypeOver(d, 6, "Cabinet wiring of the whole plant, revision seven, checked and approved by the office");
                          }
                          Tick(list, 2); // item 3 off
                          Tick(list, 1); // item 2 on
                          Tick(list, 5); // item 6 on; item 5 stays
                          PressOK(d);
                      },
                      0});
        int chosen = c.exporting ? DialogRunListExport(record, 8280) : DialogRunListPrint(record, 8280);
        EXPECT_EQ(title, c.exporting ? "Export \u201CDevices List\u201D" : "Print \u201CDevices List\u201D");
        EXPECT_EQ(allTitle, "All (12)");
        EXPECT_EQ(markedTitle, "Only marked (0)");
        EXPECT_FALSE(markedEnabled) << "no marked row to output";
        EXPECT_EQ(ticked, (std::vector<int32_t>{2, 4})) << "row k stands for header item k + 1";
        EXPECT_FALSE(firstColumn.empty());
        EXPECT_EQ(chosen, 3);
        EXPECT_EQ(ItemsWith(c.bit), (std::vector<int32_t>{2, 5, 6}));
        if (c.exporting) {
            EXPECT_EQ(popup, 6) << "code 5 sits behind the separator";
            EXPECT_EQ(record->exportOptions, 7u) << "the last entry: csv, UTF-8 with BOM";
            EXPECT_FALSE(record->flags & kListExportTitles);
            EXPECT_EQ(ShortStringToStd(record->title), "Plant A");
        } else {
            EXPECT_EQ(ShortStringToStd(record->title).size(), 63u) << "a title keeps at most 63 bytes";
            EXPECT_TRUE(record->flags & kListExportTitles) << "the print form leaves the export's choices";
        }
        EXPECT_FALSE(record->flags & kListOutputMarked);
    }
}

TEST_F(ListOutput, OnlyMarkedRowsAreChosenWhenThereAreSome) {
    record->recordCount = 12;
    record->markedCount = 3;
    SetItems(kColumnPrinted, {2});
    DialogScript({[&](Win* d) {
                      DialogSelectRadio(d, 8, 1, 0);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunListPrint(record, 8280), 1);
    EXPECT_TRUE(record->flags & kListOutputMarked);
}

TEST_F(ListOutput, CancelChangesNothingAndAFormWithoutColumnsStoresItsOtherChoices) {
    record->title = ShortStringFrom("Before");
    record->exportOptions = 2;
    record->flags |= kListExportTitles;
    SetItems(kColumnExported, {2, 4});
    DialogScript({[&](Win* d) {
                      ControlClick(Control(d, 6));
                      Tick(ListOf(d), 1);
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunListExport(record, 8280), 0);
    EXPECT_EQ(ItemsWith(kColumnExported), (std::vector<int32_t>{2, 4}));
    EXPECT_TRUE(record->flags & kListExportTitles);

    DialogScript({[&](Win* d) {
                      ControlClick(Control(d, 6));
                      DialogSetPopupIndex(Content(d), 12, 0);
                      Tick(ListOf(d), 1);
                      Tick(ListOf(d), 3);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunListExport(record, 8280), 0) << "no column: acts as Cancel for the caller";
    EXPECT_TRUE(ItemsWith(kColumnExported).empty());
    EXPECT_FALSE(record->flags & kListExportTitles);
    EXPECT_EQ(record->exportOptions, 0u);
}

TEST_F(ListOutput, FilePrintAndExportRunTheFormThenTheJobOrSayThatThereIsNone) {
    SetItems(kColumnPrinted, {2});
    SetItems(kColumnExported, {3});
    WinSelect(window);
    ASSERT_EQ(FrontDocumentWindow(), window);
    struct Case {
        const char* what;
        void (*command)();
        bool install;
        bool ok;
        int printed, exported, alerts;
    };
    const Case cases[] = {
        {"print, no job", FilePrintCommand, false, true, 0, 0, 1},
        {"export, no job", FileExportCommand, false, true, 0, 0, 1},
        {"print", FilePrintCommand, true, true, 1, 0, 0},
        {"export", FileExportCommand, true, true, 0, 1, 0},
        {"export cancelled", FileExportCommand, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int printed = 0, exported = 0, alerts = 0;
        ListOutputJobs jobs;
        if (c.install) {
            jobs.print = [&](ListWindowRecord* r) { printed += r == record; };
            jobs.exportText = [&](ListWindowRecord* r) { exported += r == record; };
        }
        ListOutputJobs before = ListOutputJobsInstall(jobs);
        AtScopeEnd restore([&] { ListOutputJobsInstall(before); });
        std::string message;
        AlertScriptWith([&](const AlertSpec& a) {
            ++alerts;
            message = a.message + " " + a.informative;
            return 1;
        });
        DialogScript({[&](Win* d) { c.ok ? PressOK(d) : PressCancel(d); }, 0});
        c.command();
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "the form was shown";
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(exported, c.exported);
        EXPECT_EQ(alerts, c.alerts);
        if (c.alerts) {
            EXPECT_NE(message.find("List of Devices"), std::string::npos) << message;
        }
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
    }
}

TEST_F(ListOutput, BothFormsAreAnsweredAndPicturedInEveryLanguage) {
    record->recordCount = 27;
    record->markedCount = 4;
    SetItems(kColumnPrinted, {2, 3});
    SetItems(kColumnExported, {2, 3, 4});
    const ShownDialog runs[] = {
        {"list_print_8280", [&] { return DialogRunListPrint(record, 8280); }},
        {"list_export_8280", [&] { return DialogRunListExport(record, 8280); }},
    };
    ExpectCancelGivesZero(runs);
    WriteDialogPictures(runs);
}
