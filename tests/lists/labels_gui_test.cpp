// Marker labels printed from the sample project's device list into PDF files and read back with pdftotext -bbox:
// numbered sheets with every number in its place, labels from a column and from marked rows, the start position
// that only a printer uses up, and formats that cannot be printed or labels that do not fit.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/page_table.h"
#include "core/project.h"
#include "core/short_string.h"
#include "core/status.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "fileformats/project_package.h"
#include "lists/device_list.h"
#include "lists/label_formats.h"
#include "lists/labels.h"
#include "lists/labels_dialog.h"
#include "lists/list_window.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/print.h"
#include "platform/win.h"
#include "shell/preferences.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Prints labels and then measures the result: a test adjusts a format, queues scripted dialog
// answers, runs LabelPrintFormat or the label dialog, and reads the PDF back. RunTool runs the
// command line tools, with -1 for a child that did not start or exit; ReadWords turns the output
// of pdftotext into word boxes, and PositionOf maps a box back to a label position with the
// measures of the printed format. The Labels fixture opens the sample project and its device list
// and builds the formats anew before each test. Answers must be queued before the call that asks
// for them.
int RunTool(const std::vector<std::string>& argv) {
    ChildResult r = RunChild(argv, {}, std::chrono::seconds(60));
    return r.started && r.exited ? r.exitStatus : -1;
}

// One word of a PDF page as pdftotext -bbox gives it, in points from the page's top left.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
    double X() const { return (xMin + xMax) / 2; }
    double Y() const { return (yMin + yMax) / 2; }
};
// Zero width and height mean that no page was read, so tests check the width before they trust an
// empty word list.
struct PdfWords {
    double width = 0, height = 0;
    std::vector<Word> words;
};

// Goes by patterns over the bbox file rather than an HTML parser. The size comes from the first
// page element found, while words are collected from the whole file. If the tool fails, the result
// stays empty with a zero size.
PdfWords ReadWords(const std::string& pdf, const std::string& html) {
    PdfWords out;
    if (RunTool({"/usr/bin/pdftotext", "-bbox", pdf, html}) != 0) return out;
    std::string bytes = ReadBytes(html);
    std::smatch m;
    if (std::regex_search(bytes, m, std::regex(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re"))) {
        out.width = std::stod(m[1]);
        out.height = std::stod(m[2]);
    }
    std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), word); it != std::sregex_iterator(); ++it)
        out.words.push_back(
            {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return out;
}

// The answer queued for the print dialog. The path is set whatever the destination, so that a job
// sent to a printer or a preview can also be read back as a PDF.
PrintDialogAnswer ToFile(const std::string& path, uint16_t destination = 0) {
    PrintDialogAnswer a;
    a.allPages = true;
    a.pdfPath = path;
    a.destination = destination;
    return a;
}

class Labels : public ProjectTest {
protected:
    // A failed ASSERT in here skips the test body but still runs TearDown, which is why the window
    // is checked for null there.
    void SetUp() override {
        ProjectTest::SetUp();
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
        // Tests write into the formats through the pointer below, so the list is built anew to
        // keep one test's changes out of the next.
        LabelFormatsDispose();
        LabelFormatsCreate();
        // Formats count from 1. The pointer leads into the shared list: what a test writes here is
        // what LabelPrintFormat(record, 1) prints.
        format = LabelFormatGet(1);
        ASSERT_NE(format, nullptr);
    }
    void TearDown() override {
        LabelFormatsDispose();
        if (window) ListCloseWindow(window);
        ProjectTest::TearDown();
    }
    // Contactors "-K<n>" on the first page; the list shows every device again. Their references.
    std::vector<uint32_t> AddDevices(int count) {
        // A count of 3 makes K701, K702 and K703. The references come back in that order, for use
        // with MarkOnly and Designation.
        std::vector<uint32_t> refs;
        for (int n = 1; n <= count; ++n)
            refs.push_back(
                AddTaggedRef(kSymContactor | 11, AddTag("K" + std::to_string(700 + n), 0), 10 + n, PgeMapGet(1)));
        // Choosing the tab again refills the rows, so that the references just added have rows
        // when a job runs.
        GerChooseTab(record, 1);
        return refs;
    }
    // Makes the marks match the given list exactly: references in it get the mark, the others lose
    // it, and an empty list clears every mark. The rows are then refilled from the changed
    // records.
    void MarkOnly(const std::vector<uint32_t>& marked) {
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            SymRef rec;
            if (!SymRefGetRecord(i, rec)) continue;
            bool on = std::find(marked.begin(), marked.end(), i) != marked.end();
            // Touches the mark bit alone and keeps the rest of the state; the cast brings the
            // result back from int after promotion.
            rec.state = uint16_t(on ? rec.state | kGerMarked : rec.state & ~kGerMarked);
            SymRefPut(i, rec);
        }
        GerChooseTab(record, 1);
    }
    // Asks the list's own cell text, so the expected label is what the designation column shows
    // for the reference.
    std::string Designation(uint32_t ref) const {
        ShortString t{};
        GerCellText(t, ref, kGerDesignation);
        return Str(t);
    }
    // The texts of the labels in the order the rows give them.
    std::vector<std::string> RowTexts() const {
        // The result depends on the format's source, so set that first. Rows that give no text are
        // left out, as they take up no label; with marked rows only, this drops the unmarked ones.
        std::vector<std::string> texts;
        for (int32_t row = 1; row <= record->rowCount; ++row)
            if (std::string t = LabelRowText(format, record, row); !t.empty()) texts.push_back(t);
        return texts;
    }
    // The position (from 1) of the label under a word of the sheet printed on the page: the sheet fills the
    // paper's width and is centred on it.
    int32_t PositionOf(const PdfWords& page, const Word& w) const {
        // Points per unit of the format's measures, which are millimetres. Dividing by it brings
        // the word's centre back to the sheet.
        double k = page.width / format->sheetWidth;
        double top = (page.height - format->sheetHeight * k) / 2;
        double x = w.X() / k, y = (w.Y() - top) / k;
        // The pitch is label plus gap, so a word in a gap counts for the label before it. Floor
        // matters left of the margin: -0.1 becomes -1 and is refused below, where a plain cast
        // would give column 0.
        int32_t column = int32_t(std::floor((x - format->leftMargin) / (format->labelWidth + format->horizontalGap)));
        int32_t row = int32_t(std::floor((y - format->topMargin) / (format->labelHeight + format->verticalGap)));
        // Positions count from 1, so 0 is free to say that the word lies outside the grid.
        if (column < 0 || column >= format->columns || row < 0 || row >= format->rows) return 0;
        // Counts along the rows: with 12 columns, the second column of the second row is 1 * 12 +
        // 1 + 1 = 14.
        return row * format->columns + column + 1;
    }
    // Pictures to look at go to the build folder instead of the test's temporary folder; a folder
    // that exists already is no error.
    std::string Artifacts() const {
        std::string folder = std::string(TestBinaryDir()) + "/artifacts";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // As members, the two overrides are set up before SetUp loads the default preferences and end
    // after TearDown has closed the window.
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    ListWindowRecord* record = nullptr;
    LabelFormat* format = nullptr;
    TempFolder temp;
};

} // namespace

TEST_F(Labels, TheFirstBuiltInSheetNumbersEveryOneOfItsPositionsInPlace) {
    ASSERT_EQ(format->columns, 12);
    ASSERT_EQ(format->rows, 44);
    // Source 0 prints position numbers in place of texts from the list, so each label says where
    // it ought to stand.
    format->source = 0;
    std::string pdf = temp / "numbers.pdf";
    PrintScriptDialog(ToFile(pdf));
    ASSERT_EQ(LabelPrintFormat(record, 1), kStatusOK);
    // 12 columns times 44 rows.
    EXPECT_EQ(format->count, 528);
    PdfWords page = ReadWords(pdf, temp / "numbers.html");
    ASSERT_GT(page.width, 0);
    std::map<int32_t, int32_t> seen; // number -> position
    for (const Word& w : page.words) {
        SCOPED_TRACE(w.text);
        ASSERT_TRUE(std::regex_match(w.text, std::regex("[0-9]+")));
        seen[std::stoi(w.text)] = PositionOf(page, w);
    }
    // Keyed by number, so a label that is missing or misread leaves the map short of 528.
    ASSERT_EQ(seen.size(), 528u);
    for (auto [number, position] : seen)
        EXPECT_EQ(position, number) << "label " << number;
    std::filesystem::copy_file(pdf, Artifacts() + "/labels_numbers.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    // With -singlefile the tool adds .png to the name but no page number.
    EXPECT_EQ(RunTool({"/usr/bin/pdftoppm", "-png", "-r", "100", "-singlefile", pdf, Artifacts() + "/labels_numbers"}),
              0);
}

// The job prints on paper of the form's sheet size, whatever paper the locale would give, so that the sheet filling
// the paper's width keeps its first and last rows of labels on the page.
TEST_F(Labels, TheSheetIsPrintedOnPaperOfItsOwnSizeWithEveryRowOnThePage) {
    struct Case {
        const char* name;
        // Also the number handed to LabelPrintFormat, so the changed form is the one printed.
        int32_t builtIn; // the built-in form the sheet is given to
        // Millimetres, like the other measures of a format.
        float width, height;
    };
    const Case cases[] = {
        {"A4, first row at the top edge", 3, 210.0f, 297.0f},
        {"Letter", 4, 215.9f, 279.4f},
        {"A3", 2, 297.0f, 420.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PositionOf reads the fixture's pointer, so it has to follow the form of the case.
        format = LabelFormatGet(c.builtIn);
        ASSERT_NE(format, nullptr);
        format->source = 0;
        // Just the sheet size changes; margins, gaps and label sizes remain those of the form.
        format->sheetWidth = c.width;
        format->sheetHeight = c.height;
        std::string pdf = temp / "paper.pdf";
        // The cases share one path. Without this, a job that wrote nothing would be judged by the
        // file of the case before.
        std::filesystem::remove(pdf);
        PrintScriptDialog(ToFile(pdf));
        ASSERT_EQ(LabelPrintFormat(record, c.builtIn), kStatusOK);
        PdfWords page = ReadWords(pdf, temp / "paper.html");
        // Millimetres to points at 72 to the inch: 210 mm gives 595.3 and 279.4 mm gives 792. The
        // 1.5 points allowed are about half a millimetre.
        EXPECT_NEAR(page.width, c.width * 72 / 25.4, 1.5);
        EXPECT_NEAR(page.height, c.height * 72 / 25.4, 1.5);
        int32_t total = format->columns * format->rows, shown = 0;
        std::map<int32_t, int32_t> seen;
        for (const Word& w : page.words) {
            // A word that runs over the page's edge is passed over here, so a cut row of labels
            // shows as a count below the total.
            if (w.yMin < 0 || w.yMax > page.height) continue;
            ++shown;
            seen[std::stoi(w.text)] = PositionOf(page, w);
        }
        EXPECT_EQ(shown, total) << "labels on the page";
        // The two ends of the first row and of the last: a grid of 12 by 44 would check 1, 12, 517
        // and 528. A number not found reads as position 0 and fails.
        for (int32_t n : {1, int32_t(format->columns), total - format->columns + 1, total})
            EXPECT_EQ(seen[n], n) << "label " << n;
        if (c.builtIn == 3) {
            std::filesystem::copy_file(pdf, Artifacts() + "/labels_paper.pdf",
                                       std::filesystem::copy_options::overwrite_existing);
            EXPECT_EQ(
                RunTool({"/usr/bin/pdftoppm", "-png", "-r", "60", "-singlefile", pdf, Artifacts() + "/labels_paper"}),
                0);
        }
    }
}

TEST_F(Labels, LabelsCarryAColumnOfTheRowsOrOfTheMarkedRowsOnlyFromTheStartPosition) {
    std::vector<uint32_t> refs = AddDevices(3);
    struct Case {
        const char* name;
        bool markedOnly;
        std::vector<uint32_t> marked;
        // The number of positions to leave free, so 13 puts the first label on position 14.
        int16_t start;
    };
    std::vector<Case> cases = {
        {"every row", false, {}, 0},
        {"every row from label 14", false, {}, 13},
        {"two marked rows", true, {refs[0], refs[2]}, 5},
        {"no marked row", true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkOnly(c.marked);
        // One field holds both the column and the flag for marked rows.
        format->source = uint16_t(kGerDesignation | (c.markedOnly ? kLabelSourceMarkedOnly : 0));
        format->start = c.start;
        // Taken after the marks and the source are set, because the row texts depend on both.
        std::vector<std::string> expected = RowTexts();
        if (c.markedOnly) {
            // Also fixes the order: the marked devices must come in the order in which their
            // references are listed in the case.
            ASSERT_EQ(expected.size(), c.marked.size());
            for (size_t i = 0; i < c.marked.size(); ++i)
                EXPECT_EQ(expected[i], Designation(c.marked[i]));
        } else {
            // The sample project has rows of its own, so the three added devices set a lower bound
            // and not the exact number.
            ASSERT_GE(expected.size(), 3u);
        }
        std::string pdf = temp / "column.pdf";
        std::filesystem::remove(pdf);
        PrintScriptDialog(ToFile(pdf));
        ASSERT_EQ(LabelPrintFormat(record, 1), kStatusOK);
        EXPECT_EQ(format->count, int16_t(expected.size()));
        EXPECT_EQ(format->start, c.start) << "a file does not use labels up";
        PdfWords page = ReadWords(pdf, temp / "column.html");
        // Holds for the case without a marked row as well: a job with nothing to place succeeds
        // and still writes a page.
        ASSERT_GT(page.width, 0);
        // Label k of the job stands at position start + k; designations are single words.
        std::map<int32_t, std::string> byPosition;
        // Appending makes two labels on one position show up as a joined, wrong text instead of
        // one hiding the other. Words outside the grid gather under 0.
        for (const Word& w : page.words)
            byPosition[PositionOf(page, w)] += w.text;
        ASSERT_EQ(byPosition.size(), expected.size());
        // With a start of 13, the first text (k = 0) is looked up at position 14.
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(byPosition[c.start + int32_t(k) + 1], expected[k]) << "label " << k + 1;
    }
}

TEST_F(Labels, OnlyAPrinterMovesTheStartOnByTheLabelsPlacedAndAFullSheetStartsAgain) {
    std::vector<uint32_t> refs = AddDevices(3);
    MarkOnly(refs);
    format->source = uint16_t(kGerDesignation | kLabelSourceMarkedOnly);
    struct Case {
        const char* name;
        uint16_t destination;
        int16_t start;
        // The start expected after the job. Three labels from 13 give 16; from 526 only two fit,
        // which reaches 528, the end of the sheet, and so gives 0.
        int16_t after;
        size_t notes; // alerts told
    };
    std::vector<Case> cases = {
        {"a PDF file", kLabelDestinationFile, 13, 13, 0},
        {"a preview", kLabelDestinationPreview, 13, 13, 0},
        {"a printer", kLabelDestinationPrinter, 13, 16, 0},
        // Two positions are left on the sheet: two labels are placed, one is told, and the next job starts on a
        // new sheet.
        {"a printer at the end of the sheet", kLabelDestinationPrinter, 526, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        format->start = c.start;
        std::string told;
        size_t notes = 0;
        // The handler writes to told and notes by reference, so it must be used up before this
        // round of the loop ends.
        AlertScriptWith([&](const AlertSpec& a) {
            told = a.message + " " + a.informative;
            ++notes;
            return 1;
        });
        std::string pdf = temp / "start.pdf";
        std::filesystem::remove(pdf);
        PrintScriptDialog(ToFile(pdf, c.destination));
        ASSERT_EQ(LabelPrintFormat(record, 1), kStatusOK);
        EXPECT_EQ(format->start, c.after);
        EXPECT_EQ(notes, c.notes) << told;
        if (c.notes) {
            // Three labels for two free positions leave one over.
            EXPECT_NE(told.find("Not printed: 1"), std::string::npos) << told;
        }
        // Cases that raise no alert leave the handler queued. Running empty alerts uses it up
        // while its variables still exist, and keeps it from answering in the next case. This
        // comes after notes has been checked, as it raises that count.
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        PdfWords page = ReadWords(pdf, temp / "start.html");
        std::vector<int32_t> positions;
        for (const Word& w : page.words)
            positions.push_back(PositionOf(page, w));
        std::vector<int32_t> want;
        // Start 13 wants 14, 15 and 16; start 526 wants 527 and 528, cut off at the last position
        // of the 12 by 44 sheet.
        for (int32_t p = c.start + 1; p <= std::min(c.start + 3, 528); ++p)
            want.push_back(p);
        // Compared as a sequence, so a label printed twice or out of turn fails as well as one out
        // of place.
        EXPECT_EQ(positions, want);
    }
}

TEST_F(Labels, AFormatWithoutColumnsRowsOrSizesIsRefusedWithAMessageAndNothingPrinted) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(LabelFormat*);
        const char* says;
    };
    std::vector<Case> cases = {
        {"no columns", [](LabelFormat* f) { f->columns = 0; }, "no columns"},
        {"no rows", [](LabelFormat* f) { f->rows = 0; }, "no rows"},
        {"no label width", [](LabelFormat* f) { f->labelWidth = 0; }, "no width or height"},
        {"no label height", [](LabelFormat* f) { f->labelHeight = 0; }, "no width or height"},
        {"a new format", [](LabelFormat* f) { *f = LabelFormat{}; }, "no columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The job looks the format up by number, so it has to be spoiled in the list itself and
        // put back at the end of the round. The checks between are non-fatal, so a failed one does
        // not skip that.
        LabelFormat saved = *format;
        c.spoil(format);
        // Set after the spoiling, since the last case replaces the whole record.
        format->source = 0;
        std::string told;
        AlertScriptWith([&](const AlertSpec& a) {
            told = a.message + " " + a.informative;
            return 1;
        });
        std::string pdf = temp / "refused.pdf";
        PrintScriptDialog(ToFile(pdf, kLabelDestinationPrinter));
        EXPECT_NE(LabelPrintFormat(record, 1), kStatusOK);
        EXPECT_NE(told.find("The labels cannot be printed."), std::string::npos) << told;
        EXPECT_NE(told.find(c.says), std::string::npos) << told;
        EXPECT_FALSE(std::filesystem::exists(pdf));
        // The answer still being queued shows that the format was refused before the job asked for
        // a printer.
        EXPECT_EQ(PrintScriptedLeft(), 1u) << "the print dialog is not even shown";
        // Left in the queue, the answer would make the next case count two.
        PrintSession* s = PrintSessionCreate();
        EXPECT_TRUE(PrintSessionPrintDialog(s)); // takes the answer the refused job left
        PrintSessionRelease(s);
        *format = saved;
    }
}

TEST_F(Labels, TheDeviceListsLabelCommandRunsTheDialogAndPrintsTheCurrentFormat) {
    // The label dialog the program's start-up installs, cancelled and then answered with Print.
    LabelDialogInstall();
    std::string pdf = temp / "command.pdf";
    // Answers are used in the order queued: the first command gets Cancel, the second Print.
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    DialogScript({[](Win* d) { PressOK(d); }, 0});
    LabelFormatCurrent = 2;
    LabelFormatGet(2)->source = 0;
    // One print answer for two commands: the cancelled one must leave it for the other.
    PrintScriptDialog(ToFile(pdf));
    const ListKindHooks* hooks = ListHooksOf(kWindowDeviceList);
    ASSERT_TRUE(hooks && hooks->toolbarCommand);
    // Goes through the hook of the list kind, the way a toolbar command reaches the window, rather
    // than calling the dialog directly.
    hooks->toolbarCommand(record, kListCommandLabels);
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "Cancel prints nothing";
    hooks->toolbarCommand(record, kListCommandLabels);
    EXPECT_EQ(DialogScriptedLeft(), 0u) << "the dialog was shown for each command";
    PdfWords page = ReadWords(pdf, temp / "command.html");
    // Numbering from an unused sheet fills every position, so there are as many words as labels in
    // the grid.
    EXPECT_EQ(page.words.size(), size_t(LabelFormatGet(2)->columns * LabelFormatGet(2)->rows));
}

TEST_F(Labels, TheDialogShowsTheCurrentFormatAndWritesEachEditIntoIt) {
    format->source = uint16_t(kGerDesignation | kLabelSourceMarkedOnly);
    // Thirteen used labels make 14 the next one. With 12 columns, 13 = 1 * 12 + 1, so the dialog
    // should show column 2 and row 2.
    format->start = 13;
    std::map<std::string, std::string> shown;
    // Runs inside LabelPrintDialog below. The texts are collected here and compared once the
    // dialog has closed.
    DialogScript({[&](Win* d) {
                      for (auto [tag, name] : std::vector<std::pair<int64_t, std::string>>{{22, "columns"},
                                                                                           {24, "rows"},
                                                                                           {26, "total"},
                                                                                           {30, "width"},
                                                                                           {48, "left"},
                                                                                           {82, "column"},
                                                                                           {84, "row"},
                                                                                           {86, "label"},
                                                                                           {61, "source"}})
                          shown[name] = Text(d, tag);
                      shown["marked"] = std::to_string(ControlGetValue(Control(d, 62)));
                      // Live edits: out of range, too long, a comma for a point.
                      TypeKeys(d, 22, "0");
                      // A zero is raised to 1, the least number of columns.
                      shown["columns 0"] = Text(d, 22);
                      TypeKeys(d, 22, "150");
                      // The field takes two digits, so 150 stays at 15 and the total becomes 15 *
                      // 44 = 660.
                      shown["columns 150"] = Text(d, 22);
                      shown["total 15"] = Text(d, 26);
                      TypeKeys(d, 30, "1,5");
                      TypeKeys(d, 86, "20");
                      // Worked out with the 15 columns just typed: label 20 has 19 before it, and
                      // 19 = 1 * 15 + 4, so column 5 of row 2.
                      shown["column of 20"] = Text(d, 82);
                      shown["row of 20"] = Text(d, 84);
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(LabelPrintDialog(record, 8820), 0);
    EXPECT_EQ(shown["columns"], "12");
    EXPECT_EQ(shown["rows"], "44");
    EXPECT_EQ(shown["total"], "528");
    EXPECT_EQ(shown["width"], "15.24");
    EXPECT_EQ(shown["left"], "20.32");
    EXPECT_EQ(shown["column"], "2");
    EXPECT_EQ(shown["row"], "2");
    EXPECT_EQ(shown["label"], "14");
    EXPECT_EQ(shown["source"], "Designation");
    EXPECT_EQ(shown["marked"], "1");
    EXPECT_EQ(shown["columns 0"], "1");
    EXPECT_EQ(shown["columns 150"], "15");
    EXPECT_EQ(shown["total 15"], "660");
    EXPECT_EQ(shown["column of 20"], "5");
    EXPECT_EQ(shown["row of 20"], "2");
    // Cancel keeps what the edits wrote.
    EXPECT_EQ(format->columns, 15);
    // The comma typed in 1,5 was read as a decimal point.
    EXPECT_FLOAT_EQ(format->labelWidth, 1.5f);
    // The dialog shows the next label, 20, while the format keeps the number used before it.
    EXPECT_EQ(format->start, 19);
}

TEST_F(Labels, NewAndDeleteChangeTheListAndThePopUpAndPrintStoresTheChoices) {
    std::vector<std::string> menu;
    // The outer dialog's script. Its click on New opens the name dialog, which takes the second
    // script queued further down, so the order of the two matters.
    DialogScript({[&](Win* d) {
                      ControlClick(Control(d, 13)); // New, answered below
                      // Held across both deletions below, which works because the pop-up's menu is
                      // changed in place.
                      Menu* m = ControlPopUpGetMenu(Control(d, 12));
                      menu.clear();
                      for (int i = 1; i <= MenuCountItems(m); ++i)
                          menu.push_back(MenuItemGetTitle(MenuGetItem(m, i)));
                      // A new format starts without columns; the dialog shows the 0 as it is.
                      menu.push_back("columns " + Text(d, 22));
                      // Deleting the new last format makes the one before it current.
                      AlertScript(1);
                      // Delete asks first; the alert answer queued just before confirms it.
                      ControlClick(Control(d, 14));
                      menu.push_back(std::to_string(MenuCountItems(m)));
                      // The second format, deleted from the middle.
                      ControlSetValue(Control(d, 12), 1);
                      // The pop-up counts from 0 and the formats from 1, so value 1 and number 2
                      // mean the same format. The fields are then loaded to match.
                      LabelFormatCurrent = 2;
                      LabelFormatToDialog(Content(d));
                      AlertScript(1);
                      ControlClick(Control(d, 14));
                      for (int i = 1; i <= MenuCountItems(m); ++i)
                          menu.push_back(MenuItemGetTitle(MenuGetItem(m, i)));
                      // Back to the first format, so that the choices made next are stored there
                      // when Print is pressed.
                      LabelFormatCurrent = 1;
                      LabelFormatToDialog(Content(d));
                      ControlSetValue(Control(d, 61), 0); // Numbering
                      ControlSetValue(Control(d, 74), 3); // 14 points
                      ControlClick(Control(d, 72));       // Bold
                      PressOK(d);
                  },
                  0});
    DialogScript({[](Win* d) {
                      TypeOver(d, 6, "Shelf tags");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(LabelPrintDialog(record, 8820), 1);
    // Five names after New, the new format's columns, the item count after the first deletion,
    // then the three names left after the second.
    std::vector<std::string> want = {"ELBRO LEB-0615 PW",
                                     "ELBRO LEB-0818 PW",
                                     "LaserMark MT300 15/6",
                                     "LaserMark MT300 17/9",
                                     "Shelf tags",
                                     "columns 0",
                                     "4",
                                     "ELBRO LEB-0615 PW",
                                     "LaserMark MT300 15/6",
                                     "LaserMark MT300 17/9"};
    EXPECT_EQ(menu, want);
    // Four built-in formats, one added and two deleted.
    ASSERT_EQ(RecordArrayCount(LabelFormats), 3);
    EXPECT_EQ(LabelFormatGet(1)->source, 0);
    EXPECT_EQ(LabelFormatGet(1)->size, 14);
    EXPECT_EQ(LabelFormatGet(1)->face, 1);
}

TEST_F(Labels, TheDialogIsPictured) {
    format->start = 13;
    std::vector<ShownDialog> runs = {{"labels_8820", [&] { return LabelPrintDialog(record, 8820); }}};
    // Checks first that a cancelled dialog returns 0; the pictures are taken in runs of their own.
    ExpectCancelGivesZero(runs);
    // Beside each of the label width, height and the two gaps stands the picture of what it measures: left of its
    // field on the field's line, drawn with its red measure.
    WriteDialogPictures(runs, {}, [](Win* d, const std::string& path) {
        View* content = WinGetContentView(d);
        GfxContext* ctx = WinRenderToBitmap(d);
        ASSERT_NE(ctx, nullptr);
        GfxImage* image = GfxBitmapContextCreateImage(ctx);
        GfxContextRelease(ctx);
        std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
        // The size is read before the image is released; the pixels are a copy and stay valid
        // after it.
        int width = GfxImageGetWidth(image), height = GfxImageGetHeight(image);
        GfxImageRelease(image);
        // Bitmap pixels per unit of the view, so that frames can be turned into pixel ranges at
        // whatever scale the window was drawn.
        double scale = double(width) / ViewGetFrame(content).w;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(path + ": size field " + std::to_string(30 + k));
            // Tags run in parallel: picture 90 + k belongs to field 30 + k, for k from 0 to 3.
            View* picture = ViewFindByTag(content, 90 + k);
            View* field = ViewFindByTag(content, 30 + k);
            ASSERT_TRUE(picture && field);
            GfxRect p = ViewGetFrame(picture), f = ViewGetFrame(field);
            EXPECT_EQ(p.w, 32);
            EXPECT_EQ(p.h, 32);
            EXPECT_LE(p.x + p.w, f.x) << "left of its field";
            EXPECT_GT(f.x - (p.x + p.w), -1);
            EXPECT_LT(f.x - (p.x + p.w), 12) << "close to its field";
            EXPECT_LT(std::abs((p.y + p.h / 2) - (f.y + f.h / 2)), 6) << "on the field's line";
            int red = 0;
            // The upper bounds are held to the bitmap, so a frame reaching past its edge does not
            // read beyond the pixel array.
            for (int y = int(p.y * scale); y < int((p.y + p.h) * scale) && y < height; ++y)
                for (int x = int(p.x * scale); x < int((p.x + p.w) * scale) && x < width; ++x) {
                    const uint8_t* px = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    // Adds 1 for a pixel with strong red and weak green and blue; grey and black
                    // lines do not count.
                    red += px[0] > 150 && px[1] < 100 && px[2] < 100;
                }
            EXPECT_GT(red, 10) << "the measure is drawn";
        }
    });
}
