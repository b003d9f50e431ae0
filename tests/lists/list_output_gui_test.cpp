// The print and export forms of a list window answered by scripted users over the sample project's device list:
// the ticked columns, rows, title, column-title line and text format written back on OK, Cancel changing nothing,
// a form with no column acting as Cancel, and the File menu's Print and Export running the form and then the
// print into a PDF file or the export into a text file. Pictures of both forms in three languages. Then the jobs
// themselves: the text export's bytes in every format, and the print job into PDF files read back with pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/device_tags.h"
#include "core/graphic_window.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "fileformats/project_package.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/device_list.h"
#include "lists/list_cells.h"
#include "lists/list_export.h"
#include "lists/list_output.h"
#include "lists/list_output_dialogs.h"
#include "lists/list_print.h"
#include "lists/list_window.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/pdf.h"
#include "platform/print.h"
#include "platform/win.h"
#include "shell/exchange_commands.h"
#include "shell/preferences.h"
#include "shell/print_commands.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/pdf_bytes.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/dialog_toolkit.h"
#include "ui/item_bar.h"
#include "ui/list_box.h"

namespace {

// A Print dialog answered with every page (or the range given) printed into a PDF file.
PrintDialogAnswer ToFile(const std::string& path, uint32_t first = 0, uint32_t last = 0) {
    PrintDialogAnswer a;
    a.firstPage = first;
    a.lastPage = last;
    // Page numbers start at 1, so a first page of 0, the default, stands for no range and asks for
    // every page. ToFile(pdf, 2, 2) asks for page 2 alone.
    a.allPages = first == 0;
    a.pdfPath = path;
    return a;
}

// The forms share the four-character id of their column list, so one lookup serves both print and
// export. Callers that go on to read the list check the result for null first.
ListBox* ListOf(Win* dialog) {
    return ListBoxOfView(Control(dialog, FourCC("List")));
}

// A click on the tick of a row of the column list.
void Tick(ListBox* list, int32_t row) {
    // Rows count from 1, so subtracting a half aims at the middle of the row's height: with rows
    // 20 units high, row 3 is hit at y = 50. The x of 14 has to stay within the tick column,
    // otherwise the click would not switch the tick.
    ListBoxOnMouseDown(list, GfxPoint{14, (row - 0.5) * list->rowHeight}, 1);
}

// Opens the sample project with its device list window for each test and keeps the window and its
// record at hand. Tests set up the record directly, script the answers, run a form or a File menu
// command and then read the same record back.
class ListOutput : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // Starts from default preferences, so that no setting of an earlier test reaches the
        // forms. The prefs member below holds the override of the same global.
        PrfSetDefaults(prf);
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        TestProjectClose();
        TestProjectOpen();
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
        window = ListWindowShow(kWindowDeviceList);
        ASSERT_NE(window, nullptr);
        record = ListRecordOf(window);
        ASSERT_NE(record, nullptr);
        ASSERT_GE(ItemBarCount(record->header), 5) << "the device list has columns to choose from";
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the window may still be
        // null here.
        if (window) ListCloseWindow(window);
        ProjectTest::TearDown();
    }
    // The header items (from item 2 on) that carry the bit.
    std::vector<int32_t> ItemsWith(int32_t bit) const {
        std::vector<int32_t> items;
        // Item 1 is left out because the forms offer columns from item 2 on.
        for (int32_t i = 2; i <= ItemBarCount(record->header); ++i)
            if (ItemBarGetItemId(record->header, i) & bit) items.push_back(i);
        return items;
    }
    void SetItems(int32_t bit, std::vector<int32_t> items) {
        // Clears the bit on every item, item 1 included, before setting it on the chosen ones, so
        // the result does not depend on what the window had stored. Only this one bit changes: the
        // column number in the low bits and the other output's choice share the same id and must
        // survive.
        for (int32_t i = 1; i <= ItemBarCount(record->header); ++i)
            ItemBarGetItem(record->header, i)->id &= ~bit;
        for (int32_t i : items)
            ItemBarGetItem(record->header, i)->id |= bit;
    }
    Override<PrfRecord> prefs{prf};
    // The expected titles, radio labels and page texts in these tests are English, so the language
    // is fixed for them.
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    ListWindowRecord* record = nullptr;
};

} // namespace

// Runs both forms through the same steps. Items 3 and 5 start ticked, which are rows 2 and 4 of
// the form's list. The script clicks rows 2, 1 and 5, which turns item 3 off and items 2 and 6 on,
// so items 2, 5 and 6 remain and the form returns 3.
TEST_F(ListOutput, TheFormsShowTheColumnsRowsAndChoicesOfTheRecordAndWriteThemBackOnOK) {
    struct Case {
        const char* what;
        bool exporting;
        int32_t bit;
    };
    // Print and export keep their column choice in separate bits of the header item ids, so each
    // case sets and reads back its own bit.
    const Case cases[] = {{"print", false, kColumnPrinted}, {"export", true, kColumnExported}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are written straight into the record because the form builds its radio labels
        // from them: 12 rows give "All (12)", and no marked row gives a second choice that is
        // shown but disabled.
        record->recordCount = 12;
        record->markedCount = 0;
        record->title = ShortStringFrom("Plant A");
        record->flags |= kListExportTitles;
        record->flags &= ~kListOutputMarked;
        record->exportOptions = 5; // csv, Windows Latin 1
        SetItems(c.bit, {3, 5});
        std::string title, allTitle, markedTitle, firstColumn;
        std::vector<int32_t> ticked;
        // These start with values the checks below reject, so a script that never ran or stopped
        // early cannot pass by accident.
        bool markedEnabled = true;
        int popup = -1;
        // The script is queued first and runs while the form is open, inside the DialogRun call
        // below. It captures locals by reference, so they have to outlive that call.
        DialogScript(
            {[&](Win* d) {
                 title = WinGetTitle(d);
                 View* rows = Control(d, 8);
                 allTitle = rows ? ControlGetRadioCellTitle(rows, 0) : "";
                 markedTitle = rows ? ControlGetRadioCellTitle(rows, 1) : "";
                 markedEnabled = rows && ControlIsRadioCellEnabled(rows, 1);
                 ListBox* list = ListOf(d);
                 // A failed ASSERT leaves only this lambda, not the test, so the checks after the
                 // form still run and report as well.
                 ASSERT_NE(list, nullptr);
                 for (int32_t r = 1; r <= list->rowCount; ++r)
                     if (ListBoxMarkRow(list, r, 1)) ticked.push_back(r);
                 // The cell text comes through a hook that may be unset, so it is tested before it
                 // is called.
                 ASSERT_TRUE(ListBoxCellText && ListBoxCellText(list, 1, 1, firstColumn));
                 if (c.exporting) {
                     // Popup entries count from 0 and a separator takes index 4. Codes 0 to 3 sit
                     // at the same index and codes 4 to 7 one further down, so code 5 is read as
                     // index 6 and choosing index 8 stores code 7.
                     popup = DialogGetPopupIndex(Content(d), 12);
                     ControlClick(Control(d, 6)); // no title line
                     DialogSetPopupIndex(Content(d), 12, 8);
                 } else {
                     // The text is 85 bytes long, well over the 63 a title can hold, so that the
                     // cut on OK shows in the record.
                     TypeOver(d, 6,
                              "Cabinet wiring of the whole plant, revision seven, checked and approved by the office");
                 }
                 Tick(list, 2); // item 3 off
                 Tick(list, 1); // item 2 on
                 Tick(list, 5); // item 6 on; item 5 stays
                 PressOK(d);
             },
             0});
        // The form returns the number of ticked columns on OK and 0 when the caller should stop.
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
            // The export form has to leave the title alone, since that belongs to the print form.
            // The other branch checks the reverse for the export's title-line flag.
            EXPECT_EQ(ShortStringToStd(record->title), "Plant A");
        } else {
            EXPECT_EQ(ShortStringToStd(record->title).size(), 63u) << "a title keeps at most 63 bytes";
            EXPECT_TRUE(record->flags & kListExportTitles) << "the print form leaves the export's choices";
        }
        EXPECT_FALSE(record->flags & kListOutputMarked);
    }
}

// With 3 marked rows the second radio cell can be chosen, and OK turns it into the
// kListOutputMarked flag. The result of 1 is the number of ticked columns, not of marked rows.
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

// Both runs make changes in the form. The first ends in Cancel and must leave the record as it
// was, which is also the starting point of the second. The second unticks the last columns and
// presses OK: it returns 0 like Cancel, yet the empty column choice, the title-line flag and the
// format are stored. A caller therefore cannot take 0 to mean that the record is unchanged.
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
                      // Rows 1 and 3 are items 2 and 4, the only two ticked, so no column is left.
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

TEST_F(ListOutput, FilePrintAndExportRunTheFormThenThePrintOrTheExport) {
    SetItems(kColumnPrinted, {2});
    SetItems(kColumnExported, {3});
    // The File menu commands take no argument and work on the front document window, so the list
    // must be in front before they run.
    WinSelect(window);
    ASSERT_EQ(FrontDocumentWindow(), window);
    TempFolder temp;
    struct Case {
        const char* what;
        void (*command)();
        bool ok;
        bool printed, exported;
    };
    const Case cases[] = {
        {"print", FilePrintCommand, true, true, false},
        {"print cancelled", FilePrintCommand, false, false, false},
        {"export", FileExportCommand, true, false, true},
        {"export cancelled", FileExportCommand, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = temp / "devices.pdf", text = temp / "devices.txt";
        // All cases use the same two paths, so a file left by the case before would make a
        // cancelled command look as if it had written one.
        std::filesystem::remove(pdf);
        std::filesystem::remove(text);
        // The print job's dialog and the export's save panel are answered only when the form was confirmed.
        if (c.printed) PrintScriptDialog(ToFile(pdf));
        if (c.exported) PanelScript({text});
        DialogScript({[&](Win* d) { c.ok ? PressOK(d) : PressCancel(d); }, 0});
        c.command();
        // A scripted answer that nobody asked for stays queued. Counts of 0 prove that the form,
        // and after it the Print dialog or the save panel, really appeared, and keep leftovers out
        // of the next case.
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "the form was shown";
        EXPECT_EQ(PrintScriptedLeft(), 0u);
        EXPECT_EQ(PanelScriptedLeft(), 0u);
        EXPECT_EQ(std::filesystem::exists(pdf), c.printed);
        if (c.printed) {
            EXPECT_GE(PdfTestPageCount(pdf), 1u);
        }
        EXPECT_EQ(std::filesystem::exists(text), c.exported);
        if (c.exported) {
            const std::string bytes = ReadBytes(text);
            // Each line, the last one included, ends with a line feed, so 10 output rows together
            // with the title line give 11 of them.
            EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\n')), size_t(ListOutputCount(record)) + 1)
                << "the title line and one line a row";
        }
    }
}

// File > Print, Export and Page Setup act on the list window in front, of whichever kind, while other list windows
// stand behind it: the page index, the lists, the terminal plan, the cabinet and the article master alike.
TEST_F(ListOutput, TheFileMenuPrintsExportsAndSetsUpTheListWindowInFrontOfEveryKind) {
    // Starts with a fresh article table, because the article window shows that table and not the
    // sample project.
    ArtFree();
    ArtCreateTable();
    // Runs on every way out, including a failed ASSERT. The window is closed before the table is
    // freed because it shows the table's rows.
    AtScopeEnd articles([] {
        if (Win* w = ArtWindowGet()) ListCloseWindow(w);
        ArtFree();
    });
    TempFolder temp;
    const uint32_t kinds[] = {kWindowPageIndex,      kWindowPartsList, kWindowTerminalPlan,
                              kWindowConnectionList, kWindowCabinet,   kWindowArticles};
    for (uint32_t kind : kinds) {
        SCOPED_TRACE(kind);
        // The article window has its own function to open it, while the other kinds go through
        // ListWindowShow.
        Win* front = kind == kWindowArticles ? ArtWindowNew() : ListWindowShow(kind);
        ASSERT_NE(front, nullptr);
        WinSelect(front);
        ASSERT_EQ(FrontDocumentWindow(), front);
        ListWindowRecord* r = ListRecordOf(front);
        ASSERT_NE(r, nullptr);
        ASSERT_GE(ItemBarCount(r->header), 2);
        // Every offered column gets both bits. A list without a ticked column would make its form
        // act as Cancel, and then neither file would be written. The bits are added with OR, so
        // the column number in the id stays.
        for (int32_t i = 2; i <= ItemBarCount(r->header); ++i)
            ItemBarGetItem(r->header, i)->id |= kColumnPrinted | kColumnExported;
        // Printed into a PDF file and exported into a text file, each through its form.
        const std::string pdf = temp / "front.pdf", text = temp / "front.txt";
        // Each kind writes to the same two names, so the files of the kind before have to go for
        // the checks to mean anything.
        std::filesystem::remove(pdf);
        std::filesystem::remove(text);
        PrintScriptDialog(ToFile(pdf));
        DialogScript({[&](Win* d) { PressOK(d); }, 0});
        FilePrintCommand();
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "the print form was shown";
        EXPECT_EQ(PrintScriptedLeft(), 0u) << "the Print dialog was shown";
        EXPECT_GE(PdfTestPageCount(pdf), 1u);
        PanelScript({text});
        DialogScript({[&](Win* d) { PressOK(d); }, 0});
        FileExportCommand();
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "the export form was shown";
        EXPECT_EQ(PanelScriptedLeft(), 0u) << "the save panel was shown";
        EXPECT_TRUE(std::filesystem::exists(text));
        // Page Setup keeps its choice in the list's own print record.
        PageSetupAnswer landscape;
        // Landscape is handed in through the scripted answer and looked for in the record of this
        // very window, which shows that the command reached the front list and not one behind it.
        landscape.orientation = kPrintLandscape;
        PrintScriptPageSetup(landscape);
        FilePageSetupCommand();
        EXPECT_EQ(PrintScriptedLeft(), 0u) << "the page setup was shown";
        ASSERT_NE(r->print, nullptr);
        EXPECT_EQ(r->print->orientation, kPrintLandscape);
        // Closes this kind before the next one opens. The fixture's device list stays open behind
        // each of them.
        ListCloseWindow(front);
    }
}

TEST_F(ListOutput, BothFormsAreAnsweredAndPicturedInEveryLanguage) {
    // With marked rows present, both radio choices are enabled in the pictures.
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

namespace {

int RunTool(const std::vector<std::string>& argv) {
    ChildResult r = RunChild(argv, {}, std::chrono::seconds(60));
    // A tool that did not start or did not exit by itself gives -1, which no caller can mistake
    // for the success status 0.
    return r.started && r.exited ? r.exitStatus : -1;
}

std::string PdfText(const std::string& pdf, const std::string& txt) {
    // A failure comes back as a marker text, so the searches that follow fail with a readable
    // cause. The -layout option keeps the cells of one printed row on one line, and pdftotext ends
    // each page with a form feed, which the tests use to split pages.
    if (RunTool({"/usr/bin/pdftotext", "-layout", pdf, txt}) != 0) return "<pdftotext failed>";
    return ReadBytes(txt);
}

// The device list over the sample project, with devices added as a test needs them and the columns it outputs.
class ListJobs : public ListOutput {
protected:
    void SetUp() override {
        ListOutput::SetUp();
        // Header positions are looked up by column code rather than assumed. Both have to be 2 or
        // more because item 1 is not offered for output.
        designation = ListColumnItem(record->header, kGerDesignation);
        denotation = ListColumnItem(record->header, kGerDenotation);
        ASSERT_GE(designation, 2);
        ASSERT_GE(denotation, 2);
    }
    // A contactor "-K<n>" on the first page with its denotation; the list shows every device again.
    uint32_t AddDevice(int n, const std::string& text) {
        uint32_t ref = AddTaggedRef(kSymContactor | 11, AddTag("K" + std::to_string(n), 0), 10 + n, PgeMapGet(1));
        // The text is set before the tab is chosen again, since that is the step that brings the
        // list up to date with the device.
        SymRefSetText(S(text), ref, 0);
        GerChooseTab(record, 1);
        return ref;
    }
    void AddDevices(int count) {
        // Numbers start at K1001, apart from the small numbers given to AddDevice, so a search for
        // one tag does not meet the other group. The list is rebuilt once after the loop instead
        // of once for each device.
        for (int n = 1; n <= count; ++n)
            AddTaggedRef(kSymContactor | 11, AddTag("K" + std::to_string(1000 + n), 0), 10 + n, PgeMapGet(1));
        GerChooseTab(record, 1);
    }
    void MarkOnly(uint32_t ref) {
        // Walks all symbol references, sets the mark on the given one and clears it on the others,
        // leaving the remaining state bits as they are. References count from 1, so MarkOnly(0)
        // clears every mark. Numbers without a record are skipped.
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            SymRef rec;
            if (!SymRefGetRecord(i, rec)) continue;
            rec.state = uint16_t(i == ref ? rec.state | kGerMarked : rec.state & ~kGerMarked);
            SymRefPut(i, rec);
        }
        GerChooseTab(record, 1);
    }
    std::string Title(int32_t item) const {
        ShortString t{};
        // The low five bits of a header item id hold the column number and the output bits lie
        // above them, so the mask keeps a ticked column from asking for a wrong text.
        GetListText(t, kWindowDeviceList, 3, ItemBarGetItemId(record->header, item) & 31);
        return Str(t);
    }
    std::string Cell(uint32_t ref, uint32_t code) const {
        ShortString t{};
        GerCellText(t, ref, code);
        return Str(t);
    }
    TempFolder temp;
    int32_t designation = 0, denotation = 0;
};

} // namespace

// Exports one marked device in all eight formats and compares whole files byte by byte. Codes 0 to
// 3 separate with tabs and 4 to 7 with commas. Within each group the order is Mac OS Roman with
// CR, Windows Latin 1 with CR LF, UTF-8 with LF, and UTF-8 with a byte-order mark and LF.
TEST_F(ListJobs, ExportWritesEachFormatsBytesSeparatorsLineEndsAndByteOrderMark) {
    // A tab, quotes, a decimal comma, a comma before a blank and a letter beyond ASCII in one cell.
    uint32_t ref = AddDevice(77, "L\xC3\xBC"
                                 "fter 1,5 kW, \"left\"\tfront");
    MarkOnly(ref);
    record->flags |= kListOutputMarked | kListExportTitles;
    SetItems(kColumnExported, {designation, denotation});
    std::string tag = Cell(ref, kGerDesignation);
    ASSERT_FALSE(tag.empty());
    struct Case {
        uint32_t code;
        std::string bom, end, text;
        char separator;
    };
    // In both kinds a tab inside a cell becomes a blank, so that it cannot pass for a separator.
    // The csv form also puts the cell in double quotes, turns inner double quotes into single ones
    // and writes the decimal comma of 1,5 as a point, while the comma before a blank stays. The
    // opening quote belongs in front of the L, hence the substr(1) below.
    const std::string txt = " 1,5 kW, \"left\" front", csv = "\" 1.5 kW, 'left' front\"";
    // The literals are split after the escaped byte because f is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    const Case cases[] = {
        {0, "", "\r",
         "L\x9F"
         "fter" +
             txt,
         '\t'},
        {1, "", "\r\n",
         "L\xFC"
         "fter" +
             txt,
         '\t'},
        {2, "", "\n",
         "L\xC3\xBC"
         "fter" +
             txt,
         '\t'},
        {3, "\xEF\xBB\xBF", "\n",
         "L\xC3\xBC"
         "fter" +
             txt,
         '\t'},
        {4, "", "\r",
         "\"L\x9F"
         "fter" +
             csv.substr(1),
         ','},
        {5, "", "\r\n",
         "\"L\xFC"
         "fter" +
             csv.substr(1),
         ','},
        {6, "", "\n",
         "\"L\xC3\xBC"
         "fter" +
             csv.substr(1),
         ','},
        {7, "\xEF\xBB\xBF", "\n",
         "\"L\xC3\xBC"
         "fter" +
             csv.substr(1),
         ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        record->exportOptions = c.code;
        std::string path = temp / ("list" + std::to_string(c.code));
        ASSERT_EQ(ListExportToURL(record, path), 0);
        // Column titles and the tag stay without quotes even in the csv formats; only the cell
        // that holds a comma is quoted.
        std::string expected =
            c.bom + Title(designation) + c.separator + Title(denotation) + c.end + tag + c.separator + c.text + c.end;
        EXPECT_EQ(ReadBytes(path), expected);
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0644));
    }
}

// With the marked-only flag set and no mark in the project, no row qualifies. The export still
// succeeds and writes whatever does not depend on rows.
TEST_F(ListJobs, OnlyMarkedWithNoRowMarkedLeavesTheTitleLineTheMarkOrAnEmptyFile) {
    MarkOnly(0);
    record->flags |= kListOutputMarked;
    SetItems(kColumnExported, {designation});
    struct Case {
        const char* what;
        uint32_t code;
        bool titles;
        std::string bytes;
    };
    const Case cases[] = {
        {"title line only", 2, true, Title(designation) + "\n"},
        {"the byte-order mark only", 7, false, "\xEF\xBB\xBF"},
        {"an empty file, written without a complaint", 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record->exportOptions = c.code;
        // The flags carry over from case to case, so the title bit is set or cleared explicitly
        // each time.
        record->flags = c.titles ? record->flags | kListExportTitles : record->flags & ~kListExportTitles;
        std::string path = temp / "marked.txt";
        std::filesystem::remove(path);
        EXPECT_EQ(ListExportToURL(record, path), 0);
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST_F(ListJobs, ExportCommandAsksForTheFileAndTellsAFailureWithItsName) {
    SetItems(kColumnExported, {designation, denotation});
    // Code 6 is csv in UTF-8 without a byte-order mark, so the panel must offer the csv type and
    // the first line can be compared without skipping any bytes.
    record->exportOptions = 6;
    WinSelect(window);

    // File > Export: the form, then the save panel offering the list's name as a csv file.
    std::string path = temp / "devices.csv";
    DialogScript({[&](Win* d) { PressOK(d); }, 0});
    PanelScript({path});
    FileExportCommand();
    EXPECT_EQ(PanelScriptedLeft(), 0u);
    EXPECT_EQ(PanelLastOptions().allowedTypes, (std::vector<std::string>{"csv"}));
    EXPECT_NE(PanelLastOptions().defaultName.find("List of"), std::string::npos) << PanelLastOptions().defaultName;
    std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, bytes.find('\n')), Title(designation) + "," + Title(denotation));
    EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\n')), size_t(ListOutputCount(record)) + 1);

    // A cancelled panel writes nothing and says nothing.
    size_t alerts = AlertScriptedLeft();
    PanelScript({""});
    // The job is called directly from here on, which skips the form, so only the save panel needs
    // an answer.
    EXPECT_EQ(ListExportJob(record), kStatusCancel);
    EXPECT_EQ(AlertScriptedLeft(), alerts);

    // A file that cannot be written is told with its name, and the old file stays.
    std::string told;
    AlertScriptWith([&](const AlertSpec& a) {
        told = a.message + " " + a.informative;
        return 1;
    });
    // The folder in this path does not exist, so writing has to fail. The export must not create
    // the folder to get round that.
    PanelScript({temp / "missing-folder/devices.csv"});
    EXPECT_NE(ListExportJob(record), 0);
    EXPECT_NE(told.find("devices.csv"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists(temp / "missing-folder"));
}

TEST_F(ListJobs, An8BitExportReplacesMissingCharactersNeverMixesInUTF8AndSaysHowMany) {
    // Omega exists in Mac OS Roman but not in Windows Latin 1; the CJK character and the emoji exist in neither.
    uint32_t ref = AddDevice(78, "\xC3\xBC \xCE\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");
    MarkOnly(ref);
    record->flags |= kListOutputMarked;
    record->flags &= ~kListExportTitles;
    SetItems(kColumnExported, {denotation});
    struct Case {
        uint32_t code;
        std::string line;
        int32_t replaced;
    };
    // The cell holds ü, Ω, a CJK character and an emoji. Mac OS Roman has the first two, which
    // leaves 2 replaced; Windows Latin 1 has only the ü, which leaves 3. A character counts once
    // however many UTF-8 bytes it has, so the four-byte emoji becomes a single question mark.
    const Case cases[] = {
        {0, "\x9F \xBD ? ?\r", 2},
        {1, "\xFC ? ? ?\r\n", 3},
        {5, "\xFC ? ? ?\r\n", 3},
        {2, "\xC3\xBC \xCE\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        record->exportOptions = c.code;
        std::string path = temp / ("mixed" + std::to_string(c.code));
        // Starting at -1 shows that the export sets the count itself, also when it is 0.
        int32_t replaced = -1;
        ASSERT_EQ(ListExportToURL(record, path, &replaced), 0);
        EXPECT_EQ(ReadBytes(path), c.line);
        EXPECT_EQ(replaced, c.replaced);
    }

    // The export command writes the file and then tells how many characters became question marks.
    std::vector<std::string> told;
    AlertScriptWith([&](const AlertSpec& a) {
        told.push_back(a.message + " " + a.informative);
        return 1;
    });
    record->exportOptions = 1;
    PanelScript({temp / "latin.txt"});
    EXPECT_EQ(ListExportJob(record), 0);
    // Exactly one alert for the whole export, not one for each replaced character.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("3 characters"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("latin.txt"), std::string::npos) << told[0];
    // A UTF-8 export holds every character and says nothing.
    told.clear();
    record->exportOptions = 2;
    PanelScript({temp / "utf8.txt"});
    EXPECT_EQ(ListExportJob(record), 0);
    EXPECT_TRUE(told.empty());
}

TEST_F(ListJobs, PrintJobPrintsHeadingTitleColumnTitlesRowsAndPageTextsOnEveryPage) {
    // One recognisable device is added before the 140 others and one after them, so that finding
    // both shows that the rows printed run from the start of the list to its end.
    uint32_t first = AddDevice(1, "Pump house feed");
    AddDevices(140);
    uint32_t last = AddDevice(999, "Spare drive at the end");
    record->title = ShortStringFrom("Plant A, cabinet 3");
    SetItems(kColumnPrinted, {designation, denotation});
    int32_t rows = ListOutputCount(record);
    ASSERT_GT(rows, 130);
    // Rounds up: 130 rows give 129 / 65 + 1 = 2 pages, and 131 rows give 130 / 65 + 1 = 3. The
    // check above for more than 130 rows thus guarantees at least three pages.
    int32_t pages = (rows - 1) / 65 + 1; // 65 rows of 16 units fit on a portrait page at scale 1
    std::string pdf = temp / "devices.pdf";
    PrintScriptDialog(ToFile(pdf));
    ASSERT_EQ(ListPrintJob(record), 0);
    ASSERT_EQ(PdfTestPageCount(pdf), size_t(pages));
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
    std::string text = PdfText(pdf, temp / "devices.txt");
    std::string heading = "List of Symbols"; // the heading of the tab showing every device
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\f')), size_t(pages));
    for (int32_t p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        // Each page carries the heading, the title, the column titles and "page p of n".
        size_t start = 0;
        // Steps over p - 1 form feeds to the start of page p; the text up to the next form feed is
        // that page.
        for (int32_t k = 1; k < p; ++k)
            start = text.find('\f', start) + 1;
        std::string page = text.substr(start, text.find('\f', start) - start);
        EXPECT_NE(page.find(heading), std::string::npos) << page.substr(0, 400);
        EXPECT_NE(page.find("Plant A, cabinet 3"), std::string::npos);
        EXPECT_NE(page.find(Title(designation)), std::string::npos);
        EXPECT_NE(page.find(Title(denotation)), std::string::npos);
        EXPECT_NE(page.find("page " + std::to_string(p) + " of " + std::to_string(pages)), std::string::npos);
    }
    EXPECT_NE(text.find("Pump house feed"), std::string::npos);
    EXPECT_NE(text.find("Spare drive at the end"), std::string::npos);
    EXPECT_NE(text.find(Cell(first, kGerDesignation)), std::string::npos);
    EXPECT_NE(text.find(Cell(last, kGerDesignation)), std::string::npos);
    std::string artifacts = std::string(TestBinaryDir()) + "/artifacts";
    // The PDF file is copied out of the temporary folder, and its first page is drawn as a picture
    // beside it for looking at later.
    std::filesystem::create_directories(artifacts);
    std::filesystem::copy_file(pdf, artifacts + "/list_print_devices.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(RunTool({"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", pdf,
                       artifacts + "/list_print_devices"}),
              0);
}

TEST_F(ListJobs, APageRangeStartsWhereItsFirstPageBeginsAndKeepsTheTotalInThePageText) {
    AddDevices(140);
    SetItems(kColumnPrinted, {designation});
    int32_t rows = ListOutputCount(record);
    int32_t pages = (rows - 1) / 65 + 1;
    ASSERT_GE(pages, 3);
    // The 66th output row is the first of page 2, the 131st the first of page 3.
    auto nthOutput = [&](int32_t n) {
        for (int32_t row = 1; row <= record->rowCount; ++row)
            if (ListOutputRecord(record, row) >= 1 && --n == 0) return uint32_t(ListOutputRecord(record, row));
        return 0u;
    };
    struct Case {
        const char* what;
        uint32_t first, last;
        int32_t printed, firstPage;
    };
    // A last page beyond the end is cut to the real one, so 3 to 99 prints pages - 2 pages. A
    // range lying wholly outside, such as 50 to 60, counts as no range at all.
    const Case cases[] = {
        {"the second page alone", 2, 2, 1, 2},
        {"from the third page on", 3, 99, pages - 2, 3},
        {"a range outside the pages prints them all", 50, 60, pages, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pdf = temp / "range.pdf";
        std::filesystem::remove(pdf);
        PrintScriptDialog(ToFile(pdf, c.first, c.last));
        ASSERT_EQ(ListPrintJob(record), 0);
        ASSERT_EQ(PdfTestPageCount(pdf), size_t(c.printed));
        std::string text = PdfText(pdf, temp / "range.txt");
        std::string page = text.substr(0, text.find('\f'));
        EXPECT_NE(page.find("page " + std::to_string(c.firstPage) + " of " + std::to_string(pages)), std::string::npos);
        // For page 3 the first row is (3 - 1) * 65 + 1 = 131 and the row before it is 130. The
        // first must be on the page and the other must not, which catches a start that is off by
        // one in either direction.
        std::string firstRow = Cell(nthOutput((c.firstPage - 1) * 65 + 1), kGerDesignation);
        std::string rowBefore = c.firstPage > 1 ? Cell(nthOutput((c.firstPage - 1) * 65), kGerDesignation) : "";
        // Only the designation is printed, so the tag ends its line. Searching with the line feed
        // keeps a tag from matching the beginning of a longer one.
        EXPECT_NE(page.find(firstRow + "\n"), std::string::npos) << firstRow;
        if (!rowBefore.empty()) {
            EXPECT_EQ(page.find(rowBefore + "\n"), std::string::npos) << rowBefore;
        }
    }
}

// More than 140 devices are in the list but only one is marked, so a page count taken from all
// rows would give several pages instead of one.
TEST_F(ListJobs, OnlyMarkedRowsSetThePageCountAndACancelledDialogPrintsNothing) {
    uint32_t ref = AddDevice(5, "The one marked device");
    AddDevices(140);
    MarkOnly(ref);
    record->flags |= kListOutputMarked;
    SetItems(kColumnPrinted, {designation, denotation});
    EXPECT_EQ(ListOutputCount(record), 1);
    std::string pdf = temp / "marked.pdf";
    PrintScriptDialog(ToFile(pdf));
    ASSERT_EQ(ListPrintJob(record), 0);
    ASSERT_EQ(PdfTestPageCount(pdf), 1u);
    std::string text = PdfText(pdf, temp / "marked.txt");
    EXPECT_NE(text.find("The one marked device"), std::string::npos);
    EXPECT_NE(text.find("page 1 of 1"), std::string::npos);
    EXPECT_EQ(text.find("K1001"), std::string::npos) << "unmarked devices stay out";

    PrintDialogAnswer cancel;
    cancel.accept = false;
    PrintScriptDialog(cancel);
    // Copied before the job runs, so the comparison below shows that a cancelled Print dialog
    // leaves every byte of the list's print record as it was.
    GraphicPrint saved = *record->print;
    std::string none = temp / "none.pdf";
    EXPECT_EQ(ListPrintJob(record), kStatusCancel);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(std::memcmp(&saved, record->print, sizeof saved), 0);
}

TEST_F(ListJobs, PageSetupWithAListInFrontKeepsItsChoiceInTheListsOwnPrintRecord) {
    WinSelect(window);
    ASSERT_EQ(FrontDocumentWindow(), window);
    PageSetupAnswer landscape;
    landscape.orientation = kPrintLandscape;
    PrintScriptPageSetup(landscape);
    FilePageSetupCommand();
    EXPECT_EQ(PrintScriptedLeft(), 0u) << "Page Setup was shown";
    EXPECT_EQ(record->print->orientation, kPrintLandscape);

    PageSetupAnswer cancel;
    cancel.accept = false;
    // The cancelled answer carries the opposite orientation, so the record would change visibly if
    // the answer were taken over in spite of the cancel.
    cancel.orientation = kPrintPortrait;
    PrintScriptPageSetup(cancel);
    FilePageSetupCommand();
    EXPECT_EQ(record->print->orientation, kPrintLandscape) << "a cancelled Page Setup changes nothing";
}
