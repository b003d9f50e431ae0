// The PDF import dialogs answered by scripted users: a page range with "All", with typed pages that choose "From:"
// and are kept inside the document, an end raised to the start while the dialog stays open, one page with its
// count, the pictures option, Cancel writing nothing; and a picture of both dialogs in German, English and French.
#include "ui/pdf_import_dialogs.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"

namespace {

// The override puts the previous UI language back when the test's fixture is destroyed.
class PdfImportDialogs : public ::testing::Test {
protected:
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(PdfImportDialogs, APageRangeIsAllPagesOrTheTypedOnes) {
    struct Case {
        // Each action starts from a record of pages 1 to 12 without options. Expected values are
        // what OK must write back, so an empty action has to return the record as it was.
        const char* what;
        std::function<void(Win*)> act;
        int32_t first, last;
        uint32_t options;
    } cases[] = {
        {"all pages", [](Win*) {}, 1, 12, 0},
        {"typed pages choose From",
         [](Win* d) {
             // Item 8 is the first page and item 10 the last one. Typing also moves the radio
             // choice, so no click on "From:" is needed for 3 to 5 to count.
             TypeKeys(d, 8, "3");
             TypeKeys(d, 10, "5");
         },
         3, 5, 0},
        {"typed, then All again",
         [](Win* d) {
             // Column 0 of radio group 6 is "All". Choosing it after typing must win over the 5
             // left in the field, so the result is 1 to 12 again.
             TypeKeys(d, 8, "5");
             DialogSelectRadio(d, 6, 0, 0);
         },
         1, 12, 0},
        {"as pictures", [](Win* d) { ControlClick(Control(d, 11)); }, 1, 12, kPdfAsPictures},
    };
    for (const Case& c : cases) {
        PdfPageRangeRecord record{1, 12, 12, 0};
        // The script is called while the dialog runs, so it must end with a button that closes it.
        // It captures the case by reference, which holds because the dialog returns within the
        // same loop pass.
        DialogScript({[&](Win* d) {
                          c.act(d);
                          PressOK(d);
                      },
                      0});
        EXPECT_EQ(DialogRunPdfRange(record, 8150), 1) << c.what;
        EXPECT_EQ(record.first, c.first) << c.what;
        EXPECT_EQ(record.last, c.last) << c.what;
        EXPECT_EQ(record.options, c.options) << c.what;
    }
}

TEST_F(PdfImportDialogs, AnEndBeforeTheStartIsRaisedAndPagesStayInsideTheDocument) {
    PdfPageRangeRecord record{1, 12, 12, 1};
    // The script stores what it sees in these locals, since the fields can be read only while the
    // dialog is open; the checks follow once it has closed.
    int radio = -1;
    std::string clamped, raised;
    bool stayed = false;
    uint32_t beeps = 0;
    DialogScript({[&](Win* d) {
                      // 40 is cut to 12 as it is typed. The text is read before any button is
                      // pressed, so the correction cannot come from OK.
                      TypeKeys(d, 10, "40");
                      clamped = Text(d, 10);
                      radio = DialogGetRadioColumn(WinGetContentView(d), 6);
                      // Start 9 and end 4 are each valid alone but in the wrong order. The first
                      // OK beeps once, raises the end to 9 and keeps the dialog open; the second
                      // accepts 9 to 9.
                      TypeKeys(d, 8, "9");
                      TypeKeys(d, 10, "4");
                      uint32_t before = WinBeepCount();
                      PressOK(d);
                      beeps = WinBeepCount() - before;
                      stayed = DialogIsRunning(d);
                      raised = Text(d, 10);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunPdfRange(record, 8150), 1);
    EXPECT_EQ(clamped, "12") << "not past the document's last page";
    EXPECT_EQ(radio, 1) << "typing chose From:";
    EXPECT_TRUE(stayed);
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(raised, "9");
    EXPECT_EQ(record.first, 9);
    EXPECT_EQ(record.last, 9);
    EXPECT_EQ(record.options, kPdfAsPictures) << "the option shown on stays on";

    // Both a typed page and a ticked option are thrown away by Cancel: the run returns 0 and the
    // record keeps page 1 and options 0.
    PdfPageRangeRecord kept{1, 12, 12, 0};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 8, "4");
                      ControlClick(Control(d, 11));
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunPdfRange(kept, 8150), 0);
    EXPECT_EQ(kept.first, 1);
    EXPECT_EQ(kept.options, 0u);
}

TEST_F(PdfImportDialogs, OnePageOfTheDocument) {
    PdfPageRecord record{1, 4, 4, 1};
    std::string clamped;
    std::string count;
    DialogScript({[&](Win* d) {
                      // In this dialog item 6 is the page field, not the radio group it is in the
                      // range dialog. 9 becomes 4, the last page.
                      TypeKeys(d, 6, "9");
                      clamped = Text(d, 6);
                      TypeKeys(d, 6, "3");
                      // The record came in with the option on, so a single click turns it off and
                      // OK writes 0.
                      ControlClick(Control(d, 11));
                      count = Text(d, 7);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunPdfPage(record, 8210), 1);
    EXPECT_EQ(clamped, "4");
    EXPECT_EQ(record.page, 3);
    EXPECT_EQ(record.options, 0u) << "the pictures box unticked";
    EXPECT_EQ(count, "of 4");

    PdfPageRecord kept{2, 4, 4, 0};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 6, "3");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunPdfPage(kept, 8210), 0);
    EXPECT_EQ(kept.page, 2);
}

TEST_F(PdfImportDialogs, ReturnAndEscapeAnswerOkAndCancelAndBothArePicturedInEachLanguage) {
    PdfPageRangeRecord range{1, 12, 12, 0};
    PdfPageRecord page{1, 4, 4, 1};
    // The lambdas hold the two records by reference, so the records must outlive both helper calls
    // below. Each lambda passes on the dialog's own result, which is what the Cancel check
    // compares with zero.
    const ShownDialog runs[] = {
        {"pdf_pages_8150", [&] { return DialogRunPdfRange(range, 8150); }},
        {"pdf_page_8210", [&] { return DialogRunPdfPage(page, 8210); }},
    };
    ExpectCancelGivesZero(runs);
    WriteDialogPictures(runs);
}
