// Output over every open page document: the documents taken from the Window menu in its order (each once, only
// schematic windows), drawn into one PDF of one page each, and printed in one session.
#include "fileformats/page_document_output.h"

#include <gtest/gtest.h>

#include <chrono>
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
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/pdf_export.h"
#include "platform/child_process_testutil.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/pdf.h"
#include "platform/print.h"
#include "platform/win.h"
#include "render/fields.h"
#include "render/render_state.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

// One page document: a window of the schematic kind showing a page with its name written on it.
struct Document {
    // The fixture's TearDown frees the page and the window, because the struct has no destructor
    // of its own.
    GraphicRecord* g = nullptr;
    // The window is given a pointer into this record, so the Document has to stay at its address
    // until TearDown takes the record off the window again.
    GraphicWindowRecord record{};
    Win* window = nullptr;
};

// Each test gets an open project and a menu bar whose Window menu holds three fixed items. Open
// makes a document without listing it, and List adds its menu item, so a test chooses the menu's
// order, and any repeats, independently of the order of creation.
class PageDocumentsOutput : public ::testing::Test {
protected:
    TempFolder temp;
    // Owns every document that Open made, listed in the menu or not.
    std::vector<Document*> documents;
    Menu* bar = nullptr;
    Menu* windowMenu = nullptr;
    void SetUp() override {
        TestProjectOpen();
        EditionSet(Edition::Dornel);
        bar = MenuCreate("bar");
        MenuBarSet(bar);
        windowMenu = MenuCreate("Window");
        MenuItem* item = MenuAppendItem(bar, "Window");
        MenuItemSetSubmenu(item, windowMenu);
        MenuItemSetTag(item, 263);
        // The fixed items before the documents.
        for (const char* fixed : {"Library", "Symbols", "Articles"})
            MenuAppendItem(windowMenu, fixed);
    }
    // The record comes off the window first, since it lies inside the Document deleted at the end
    // of the loop. The menus are released only once the bar is no longer set, and the render
    // context, pen mode and edition are put back for the next test.
    void TearDown() override {
        for (Document* d : documents) {
            WindowSetRecord(d->window, nullptr);
            WinDispose(d->window);
            GraphicDispose(d->g);
            delete d;
        }
        MenuBarSet(nullptr);
        MenuRelease(windowMenu);
        MenuRelease(bar);
        RenderContext = nullptr;
        PenSetMode(0);
        EditionSet(Edition::Zarvo);
        TestProjectClose();
    }
    // The kind decides whether the window counts as a page document, and the name serves both as
    // window title and as the text drawn on the page, so output can be matched to its document.
    Document* Open(const std::string& name, uint16_t format, uint32_t kind = kWindowSchematic) {
        auto* d = new Document;
        documents.push_back(d);
        d->g = GraphicCreatePage(0, format);
        GraphicSetFormatRects(d->g, 0, 0, format);
        GraphicAddDefaultLayer(d->g);
        // Objects are drawn with the global pen, so it is reset and set before the rectangle and
        // the text are made.
        PenReset();
        Pen.lineWidth = 1;
        Pen.font = 21;
        Pen.textSize = 24;
        ObjNewRect(d->g, 20, 20, 300, 100, 0);
        // The head carries the text's length, because ObjNewText receives only a bare pointer to
        // the characters.
        TextItemHead head{kKindText, 0, {40, 40, 260, 30}, 0, int16_t(name.size())};
        ObjNewText(d->g, head, name.data(), FourCC("text"), 0);
        WinOptions options;
        options.title = name;
        d->window = WinCreate(options);
        d->record.head.kindWord = kind;
        d->record.head.window = d->window;
        d->record.graphic = d->g;
        d->g->window = d->window;
        WindowSetRecord(d->window, &d->record.head);
        WinShow(d->window);
        // The counter is static and runs on from test to test, starting at 9001, so no two windows
        // opened here get the same number.
        static uint32_t number = 9000;
        WindowSetNumber(d->window, ++number);
        return d;
    }
    // Every item has the same title, so only the tag, the window's number, ties it to its
    // document. Listing a document twice makes two items with one tag.
    void List(Document* d) {
        MenuItem* item = MenuAppendItem(windowMenu, "document");
        MenuItemSetTag(item, WindowGetNumber(d->window));
    }
    // The text pdftotext finds on every page, pages separated by form feeds.
    std::string Texts(const std::string& pdf) {
        std::string out = temp / "texts.txt";
        ChildResult r = RunChild({"/usr/bin/pdftotext", pdf, out}, {}, std::chrono::seconds(60));
        // The failure marker contains no document name, so a failed conversion makes the searches
        // for names fail and shows up in their messages.
        return r.exited && r.exitStatus == 0 ? ReadBytes(out) : "<pdftotext failed>";
    }
};

TEST_F(PageDocumentsOutput, TheDocumentsAreTheWindowMenusItemsInItsOrderEachOnce) {
    Document* a = Open("Alpha", kPaperA4);
    Document* b = Open("Bravo", uint16_t(kPaperA3 | kPaperLandscape));
    Document* c = Open("Charlie", kPaperA4);
    Document* symbol = Open("Symbol", kPaperA4, kWindowSymbolEditor);
    // Sorted by name is not the order the windows were made in.
    for (Document* d : {b, symbol, a, c, b})
        List(d);
    // Items count from 1 and the fixed ones take 1 to 3, so the documents stand as 4 Bravo, 5
    // Symbol, 6 Alpha, 7 Charlie and 8 Bravo again. The symbol editor's window is passed over and
    // the second Bravo dropped.
    std::vector<Win*> expected = {b->window, a->window, c->window};
    EXPECT_EQ(PageDocumentWindows(4), expected);
    EXPECT_EQ(PageDocumentWindows(1), expected) << "the fixed items name no window";
    // Starting at item 6 skips the first Bravo, so the one at item 8 counts and comes last.
    std::vector<Win*> fromSecond = {a->window, c->window, b->window};
    EXPECT_EQ(PageDocumentWindows(6), fromSecond);
    // The menu has eight items, so a start at 10 lies past its end.
    EXPECT_TRUE(PageDocumentWindows(10).empty());
}

TEST_F(PageDocumentsOutput, ExportAllCombinedDrawsEveryDocumentAsOnePageInMenuOrder) {
    Document* a = Open("Alpha", kPaperA4);
    Document* b = Open("Bravo", uint16_t(kPaperA3 | kPaperLandscape));
    Document* c = Open("Charlie", kPaperA4);
    for (Document* d : {b, a, c})
        List(d);
    // The box of the front document's page.
    GfxRect box;
    // The result is the scale from page units to points, 72 divided by the page's resolution, and
    // is 0 for a page without a resolution.
    ASSERT_GT(PDFPageBox(box, b->g), 0.0f);
    std::string pdf = temp / "all.pdf";
    GfxContext* ctx = GfxPDFContextCreateFile(pdf, box, GfxPDFInfo{});
    ASSERT_NE(ctx, nullptr);
    // PDFWriteAllDocuments is not handed the context, so it has to be set here before the call.
    RenderContext = ctx;
    EXPECT_EQ(PDFWriteAllDocuments(box, 4), 0);
    bool ok = false;
    // The file is finished before it is opened for reading below, and ok tells whether that
    // worked.
    GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    // The context was just released, so the global must not keep pointing to it.
    RenderContext = nullptr;
    ASSERT_TRUE(ok);
    PdfDoc* doc = PdfDocCreateWithFile(pdf);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PdfDocGetPageCount(doc), 3u);
    PdfDocRelease(doc);
    std::string texts = Texts(pdf);
    size_t bravo = texts.find("Bravo"), alpha = texts.find("Alpha"), charlie = texts.find("Charlie");
    ASSERT_NE(bravo, std::string::npos) << texts;
    ASSERT_NE(alpha, std::string::npos) << texts;
    ASSERT_NE(charlie, std::string::npos) << texts;
    EXPECT_LT(bravo, alpha);
    EXPECT_LT(alpha, charlie);
}

TEST_F(PageDocumentsOutput, PrintAllPrintsEveryDocumentOnceInOneSession) {
    Document* a = Open("Alpha", kPaperA4);
    Document* b = Open("Bravo", uint16_t(kPaperA3 | kPaperLandscape));
    Document* c = Open("Charlie", kPaperA4);
    // Alpha is listed twice, and it is also the window the print starts from, yet it may come out
    // only once and in its menu place, after Charlie.
    for (Document* d : {c, a, b, a})
        List(d);
    std::string pdf = temp / "printed.pdf";
    PrintDialogAnswer answer;
    answer.allPages = true;
    answer.pdfPath = pdf;
    PrintScriptDialog(answer);
    EXPECT_EQ(PrintAllDocuments(a->window, 4), 0);
    // Only one answer was queued for three documents, and it is used up: the dialog is asked once
    // for the whole session.
    EXPECT_EQ(PrintScriptedLeft(), 0u);
    EXPECT_EQ(PrintLastJobPages(), 3);
    std::string texts = Texts(pdf);
    size_t charlie = texts.find("Charlie"), alpha = texts.find("Alpha"), bravo = texts.find("Bravo");
    ASSERT_NE(charlie, std::string::npos) << texts;
    ASSERT_NE(alpha, std::string::npos) << texts;
    ASSERT_NE(bravo, std::string::npos) << texts;
    EXPECT_LT(charlie, alpha);
    EXPECT_LT(alpha, bravo);
    EXPECT_EQ(texts.find("Alpha", alpha + 1), std::string::npos) << "the front document once";

    // A cancelled Print dialog prints nothing.
    std::filesystem::remove(pdf);
    PrintDialogAnswer cancel;
    cancel.accept = false;
    PrintScriptDialog(cancel);
    // Cancelling returns 0 just as a finished print does, so the missing file, removed beforehand,
    // is what shows that nothing was printed.
    EXPECT_EQ(PrintAllDocuments(a->window, 4), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PageDocumentsOutput, ExportNamesTheFileAfterTheDocument) {
    Document* a = Open("Alpha", kPaperA4);
    Document* b = Open("Bravo", uint16_t(kPaperA3 | kPaperLandscape));
    std::string folder = temp / "out";
    std::filesystem::create_directories(folder);
    // These documents are not in the menu: the export works from the window alone and names the
    // file after its title.
    for (Document* d : {a, b})
        EXPECT_EQ(PDFExportDocumentToFolder(d->window, folder), kStatusOK);
    EXPECT_NE(Texts(folder + "/Alpha.pdf").find("Alpha"), std::string::npos);
    EXPECT_NE(Texts(folder + "/Bravo.pdf").find("Bravo"), std::string::npos);

    // Export of one document: the save panel's file, or nothing when it is cancelled.
    std::string chosen = temp / "chosen.pdf";
    PanelScript({chosen});
    EXPECT_EQ(PDFExportDocument(b->window), kStatusOK);
    // The panel's choice decides the file name here, not the window title.
    EXPECT_NE(Texts(chosen).find("Bravo"), std::string::npos);
    PanelScript({""});
    EXPECT_EQ(PDFExportDocument(a->window), kStatusCancel);
    EXPECT_EQ(PanelScriptedLeft(), 0u);
}

TEST_F(PageDocumentsOutput, AFileNameFieldShowsTheDocumentsFileElseItsWindowTitle) {
    Document* a = Open("untitled 2", kPaperA4);
    TextItemHead head{kKindFeld, 0, {10, 10, 80, 12}, 0x39, 0};
    ObjNewText(a->g, head, "", FourCC("feld"), 0);
    // The index counts from 1 and the new field was added last, so the entry at the count is the
    // field's.
    const uint8_t* item = ObjFindMainItem(a->g, ObjIndexEntry(a->g, ObjIndexCount(a->g))->offset);
    ShortString text;
    // No file is set for the window yet, so the field falls back to the title.
    FieldGetText(a->g, text, item, 0);
    EXPECT_EQ(ShortStringToStd(text), "untitled 2");
    std::string file = temp / "Pump control.vrd";
    WriteBytes(file, "page");
    WindowSetProxyURL(a->window, file);
    FieldGetText(a->g, text, item, 0);
    // With a file set, the name replaces the title: the last part of the path, extension included.
    EXPECT_EQ(ShortStringToStd(text), "Pump control.vrd");
}

} // namespace
