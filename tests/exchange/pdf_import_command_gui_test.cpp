// File > Import of a PDF answered through the page dialog: holding Option (Alt) as the page is read turns a clipped
// group of parallel strokes into one hatched object; without it the strokes come in as lines, and a page taken as
// a picture stays one picture whatever is held.
#include "exchange/pdf_import_command.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/object_store.h"
#include "core/page_format.h"
#include "pdf_testutil.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "support/dialog_driver.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"

namespace {

TEST(PdfImportCommand, HoldingOptionTurnsClippedStrokesIntoAHatch) {
    TempFolder folder;
    std::string path = folder / "hatch.pdf";
    TestPdfPage page;
    page.content = "q 10 10 100 100 re W n 10 10 m 110 10 l S 10 15 m 110 15 l S 10 20 m 110 20 l S Q";
    {
        std::ofstream out(path, std::ios::binary);
        out << MakeTestPdf({page});
    }
    struct Case {
        const char* what;
        bool option;
        bool asPicture;
        size_t objects;
        uint8_t kind;
    } cases[] = {
        {"Option held: one hatched rectangle", true, false, 1, kKindRect},
        {"nothing held: the strokes as lines", false, false, 3, kKindLine},
        {"Option held with the picture box ticked: one picture", true, true, 1, kKindPict},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
        // The page dialog opens with the picture box ticked.
        DialogScript({[&](Win* d) {
                          if (!c.asPicture) ControlClick(Control(d, 11));
                          PressOK(d);
                      },
                      0});
        WinScriptModifiers(c.option ? WinModOption : 0);
        OSStatusCode status = PDFImportFile(path, g.get());
        WinScriptModifiers(-1);
        ASSERT_EQ(status, kStatusOK);
        std::vector<MadeObject> made = ObjectsOf(g.get());
        ASSERT_EQ(made.size(), c.objects);
        EXPECT_EQ(made[0].kind, c.kind);
        if (c.kind == kKindRect) {
            EXPECT_GE(made[0].fillKind, kFillPattern);
        }
    }
}

} // namespace
