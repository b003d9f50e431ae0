// Page actions on the open project without a window: the page limit, new, deleted, moved and inserted pages, and
// the opening of files by their kind.
#include "shell/page_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/dates.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/xref_links.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "shell/file_menu.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"

namespace {

// Ends in a slash, so a file name is appended to it directly.
const std::string kCorpus = std::string(TestSourceDir()) + "/tests/corpus/";

// The informative text of a message as the alert shows it, with ^2 standing for the file name.
std::string MessageText(int32_t number, const std::string& name = "") {
    // Both lengths are zeroed before the lookup, so the strings are valid and empty even if
    // nothing is written to them. Only the first ^2 is replaced; a text without one comes back
    // unchanged.
    ShortString title, text;
    title.length = text.length = 0;
    GetMessageText(title, text, number);
    std::string s = ShortStringToStd(text);
    if (size_t at = s.find("^2"); at != std::string::npos) s.replace(at, 2, name);
    return s;
}

class PageActions : public ProjectTest {
protected:
    // The messages these cases read are the English ones, whatever language an earlier case left.
    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
    // Probes the number map from 1 to 999, so the result is in ascending page number whatever the
    // order of the page records. Records whose number is 0, such as deleted pages, do not appear.
    std::vector<int16_t> UsedNumbers() {
        std::vector<int16_t> numbers;
        for (uint32_t n = 1; n <= 999; ++n)
            if (PgeMapGet(n)) numbers.push_back(int16_t(n));
        return numbers;
    }
};

// The limit is reached when the pages in use equal pro.pages, not when they exceed it: with
// pro.pages 3, two pages pass and the third makes PageCheckLimit return 1.
TEST_F(PageActions, TheLimitCountsPagesInUseAndNamesTheLargestNumber) {
    pro.pages = 3;
    AddPage(1);
    AddPage(2);
    EXPECT_EQ(PageCountUsed(), 2u);
    EXPECT_EQ(PageCheckLimit(), 0);
    EXPECT_EQ(AlertScriptedLeft(), 0u);

    AddPage(3);
    // The beep count runs on across calls, so it is read beforehand and only the difference is
    // checked.
    uint32_t beeps = WinBeepCount();
    // Queues one answer for the next alert. The alert takes it, so a count of 0 left over
    // afterwards shows that the alert really appeared.
    AlertScript(1);
    EXPECT_EQ(PageCheckLimit(), 1);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the limit is shown";
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    EXPECT_NE(AlertLastShown().informative.find("max. 3"), std::string::npos) << AlertLastShown().informative;

    // A page made while at the limit is refused by the new-page command.
    AlertScript(1);
    // The first field tells whether the dialog was confirmed, the second is the page number asked
    // for. The dialog is confirmed here, so it is the limit that keeps page 4 from being made.
    PageNewCommand(nullptr, {true, 4, 0});
    EXPECT_EQ(PgeMapGet(4), 0u);
}

TEST_F(PageActions, ANewPageHasItsNumberFormatDefaultLayerAndMarksTheProject) {
    // PageCreate returns the index of the page record, not the page number: the record is looked
    // up by that index and must report number 7.
    uint32_t page = PageCreate(7, 2);
    ASSERT_GE(page, 1u);
    EXPECT_EQ(PgeGetNumber(page), 7);
    EXPECT_EQ(PgeGetFormat(page), 2);
    EXPECT_TRUE(PgeGetFlags(page) & kPageUsed);
    EXPECT_TRUE(PgeGetFlags(page) & kPageKeep) << "a new page is written at the next save";
    GraphicRecord* g = PgeGetView(page);
    ASSERT_NE(g, nullptr);
    // The graphic points back to its page by record index, so owner is compared with page and not
    // with the number 7.
    EXPECT_EQ(g->owner, int32_t(page));
    EXPECT_GE(LayerCount(g), 1);
    EXPECT_TRUE(pro.flags & kProModified);

    // Through the command: a cancelled dialog makes nothing; a confirmed one the page asked for.
    PageNewCommand(nullptr, {false, 8, 0});
    EXPECT_EQ(PgeMapGet(8), 0u);
    PageNewCommand(nullptr, {true, 8, 0});
    EXPECT_NE(PgeMapGet(8), 0u);
}

TEST_F(PageActions, DeletedPagesLoseNumberAndReferencesAndKeepTheirFileForTheSave) {
    // The numbers have gaps, so the range 3 to 5 takes out three neighbouring pages while 1 and 7
    // on either side must stay.
    for (int16_t n : {1, 3, 4, 5, 7})
        AddPage(n);
    // The record index is taken while the number still leads to it; after the deletion
    // PgeMapGet(4) can no longer find the record.
    uint32_t four = PgeMapGet(4);
    // The reference is checked to lie on page 4 before the deletion, otherwise the search at the
    // end would pass without proving anything.
    uint32_t ref = AddRef(kSymDevice | 11, four, 10);
    ASSERT_EQ(SymRefGetPage(ref), four);

    PageDeleteCommand(nullptr, {false, 3, 5, 0});
    EXPECT_EQ(UsedNumbers(), (std::vector<int16_t>{1, 3, 4, 5, 7})) << "cancelled";

    PageDeleteCommand(nullptr, {true, 3, 5, 0});
    EXPECT_EQ(UsedNumbers(), (std::vector<int16_t>{1, 7}));
    // The record outlives its page: number goes to 0 and the used flag is cleared, while file
    // keeps 4, which is how the save still knows the file to remove.
    PageRecord r;
    ASSERT_TRUE(PgeGet(four, r));
    EXPECT_EQ(r.number, 0);
    EXPECT_EQ(r.file, 4) << "the save removes the page's file";
    EXPECT_FALSE(r.state & kPageUsed);
    EXPECT_EQ(PageCountUsed(), 2u);
    // References are numbered from 1. One of kind 0 is taken as free and its page is not read; 0
    // stands in for it, which is no page record.
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        EXPECT_NE(SymRefGetKind(i) != 0 ? SymRefGetPage(i) : 0u, four) << "the page's references are gone";
    EXPECT_TRUE(pro.flags & kProModified);
}

// The command takes the first page, the last page and the target number. With 3, 5 and 10, page 3
// becomes 10, 4 becomes 11 and 5 becomes 12, while 1 and 9 keep their numbers.
TEST_F(PageActions, MovedPagesTakeTheTargetNumbersInOrder) {
    for (int16_t n : {1, 3, 4, 5, 9})
        AddPage(n);
    // Record indexes stay the same when pages are renumbered, so they show which page received
    // which number.
    uint32_t three = PgeMapGet(3), five = PgeMapGet(5);
    PageMoveCommand(nullptr, {true, 3, 5, 10});
    EXPECT_EQ(UsedNumbers(), (std::vector<int16_t>{1, 9, 10, 11, 12}));
    EXPECT_EQ(PgeGetNumber(three), 10);
    EXPECT_EQ(PgeGetNumber(five), 12);
    // A move past the largest page number is refused as a whole.
    pro.pages = 12;
    // Four pages from 11 on would need 11 to 14, and the largest is now 12. Pages 9 and 10 would
    // still fit as 11 and 12, yet they must not move either.
    PageMoveCommand(nullptr, {true, 9, 12, 11});
    EXPECT_EQ(UsedNumbers(), (std::vector<int16_t>{1, 9, 10, 11, 12}));
}

// A forward point pairs with the nearest backward point on a later page, by page number and not by
// record order. The link is mutual, so both ends are checked after each move.
TEST_F(PageActions, MovedPagesRelinkTheInterruptionPointsInTheNewPageOrder) {
    uint32_t one = AddPage(1), two = AddPage(2), three = AddPage(3);
    uint32_t forward = AddRef(kRefForward, one, 15);
    uint32_t onTwo = AddRef(kRefBackward, two, 25);
    uint32_t onThree = AddRef(kRefBackward, three, 35);
    // Sets the starting pairs from the order 1, 2, 3. It is asserted, so that a different partner
    // later can only come from the move.
    SymRefRelinkAllPages();
    ASSERT_EQ(SymRefGetMain(forward), onTwo);

    // Page 2 goes behind page 3: the next backward point after page 1 is now the one on page 3.
    PageMoveCommand(nullptr, {true, 2, 2, 5});
    ASSERT_EQ(PgeGetNumber(two), 5);
    EXPECT_EQ(SymRefGetMain(forward), onThree);
    EXPECT_EQ(SymRefGetMain(onThree), forward);
    EXPECT_EQ(SymRefGetMain(onTwo), 0u) << "the point on the moved page lost its partner";

    // Moved back in front, it is the nearest again.
    PageMoveCommand(nullptr, {true, 5, 5, 2});
    EXPECT_EQ(SymRefGetMain(forward), onTwo);
    EXPECT_EQ(SymRefGetMain(onTwo), forward);
}

TEST_F(PageActions, InsertedFilesByKind) {
    TempFolder folder;
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before it is inserted.
    std::ofstream(folder / "notes.doc") << "text";
    std::ofstream(folder / "Template") << "text";
    std::ofstream(folder / "drawing.PDF") << "%PDF-1.4";
    // A picture renamed to the page file's extension is no page; a page file of a later version is too new.
    std::ofstream(folder / "picture.vrd", std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << std::string(300, 'x');
    // The length 12 is given because the literal begins with zero bytes and would otherwise end at
    // once. With 244 zeros the header is 256 bytes long, the length its first four bytes state,
    // and HEADER follows straight after it.
    std::ofstream(folder / "later.vrd", std::ios::binary)
        << std::string("\0\0\1\0xDocv200", 12) << std::string(244, '\0') << "HEADER\nEND\nEOF\n";
    // kStatusSilent covers two outcomes: notes.doc is passed over with nothing shown, while
    // Template and picture.vrd have already been answered by a message of their own.
    struct Case {
        std::string file;
        OSStatusCode status;
        int32_t message; // 0: nothing shown
        int32_t code;    // with message base 1024: the failure's code
    } cases[] = {
        {folder / "notes.doc", kStatusSilent, 0, 0},
        {folder / "Template", kStatusSilent, 840, 0},
        {folder / "drawing.PDF", kStatusCannotOpen, 1024, kStatusCannotOpen},
        {folder / "missing.vrd", kStatusCannotOpen, 1024, kStatusCannotOpen},
        {folder / "picture.vrd", kStatusSilent, 841, 0},
        {folder / "later.vrd", kStatusBadVersion, 1024, kStatusBadVersion},
        {kCorpus + "damaged_truncated.vrd", kStatusFileDamaged, 1024, kStatusFileDamaged},
        {folder / "missing.SVG", kStatusCannotOpen, 1024, kStatusCannotOpen},
        {folder / "missing.dxf", kStatusCannotOpen, 1024, kStatusCannotOpen},
    };
    // Each case asks for page 2 and must leave it unmapped, so the next case, and the good file
    // after the loop, find the number free.
    for (const Case& c : cases) {
        std::string name = c.file.substr(c.file.rfind('/') + 1);
        if (c.message) AlertScript(1);
        EXPECT_EQ(PageInsertFile(c.file, 2), c.status) << name;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << name;
        // Messages on base 1024 are checked only for the file name in their main text; the others
        // must match the whole informative text.
        if (c.message == 1024) {
            EXPECT_NE(AlertLastShown().message.find(name), std::string::npos) << name;
        } else if (c.message) {
            EXPECT_EQ(AlertLastShown().informative, MessageText(c.message, name)) << name;
        }
        EXPECT_EQ(PgeMapGet(2), 0u) << name << ": no page made";
    }

    ASSERT_EQ(PageInsertFile(kCorpus + "sample_page.vrd", 2), kStatusOK);
    uint32_t page = PgeMapGet(2);
    ASSERT_NE(page, 0u);
    GraphicRecord* g = PgeGetView(page);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pageNumber, 2) << "the page takes the number asked for, not the file's";
    EXPECT_GT(ObjIndexCount(g), 0);
    EXPECT_TRUE(PgeGetFlags(page) & kPageKeep);
    // Object indexes start at 1 and include the count. A freshly inserted page must come without a
    // selection.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        EXPECT_FALSE(ObjIndexEntry(g, i)->status & kStatusSelected);
}

TEST_F(PageActions, DrawingFilesBecomePagesOnPaperOfTheirOwn) {
    const std::string fixtures = std::string(TestSourceDir()) + "/tests/fixtures/";
    // The two files get different numbers because both pages end up in the same project.
    struct Case {
        std::string file;
        int32_t number;
    } cases[] = {
        {fixtures + "svg-import-sample.svg", 2},
        {fixtures + "dxf_every_geometry.dxf", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // An ASSERT leaves the whole test, so a failure with the first drawing means that the
        // second is not tried; the trace names the file.
        ASSERT_EQ(PageInsertFile(c.file, c.number), kStatusOK);
        uint32_t page = PgeMapGet(uint32_t(c.number));
        ASSERT_NE(page, 0u) << "the page is mapped under its number";
        GraphicRecord* g = PgeGetView(page);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->pageNumber, c.number);
        EXPECT_GE(g->pageFormat, 0) << "the drawing set the paper";
        EXPECT_GT(g->page.w, 0);
        EXPECT_GT(ObjIndexCount(g), 3) << "the drawing's objects are on the page";
        EXPECT_EQ(g->createDate, DateGetToday());
        EXPECT_TRUE(PgeGetFlags(page) & kPageKeep);
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            EXPECT_FALSE(ObjIndexEntry(g, i)->status & kStatusSelected);
    }
}

TEST_F(PageActions, AnSvgPathTooLongToHoldIsToldAndTheRestOfThePageKept) {
    TempFolder folder;
    std::string path = "M0 0";
    // Adds 2100 line segments that stay inside the 400 by 300 drawing: x wraps at 400 and y rises
    // by one every ten steps up to 210. For i = 405 the segment is L5 40.
    for (int i = 1; i <= 2100; ++i)
        path += " L" + std::to_string(i % 400) + " " + std::to_string(i / 10);
    std::ofstream(folder / "long.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
                                       << "<rect x=\"10\" y=\"10\" width=\"50\" height=\"20\"/><path d=\"" << path
                                       << "\"/></svg>";
    AlertScript(1);
    // Too long a path is no failure of the insertion: the status is OK although an alert is shown.
    ASSERT_EQ(PageInsertFile(folder / "long.svg", 2), kStatusOK);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the overflow is told";
    EXPECT_NE(AlertLastShown().message.find("SVG"), std::string::npos) << AlertLastShown().message;
    uint32_t page = PgeMapGet(2);
    ASSERT_NE(page, 0u) << "the page is made all the same";
    // At least two objects: the rectangle and something of the path, which is therefore not
    // dropped altogether.
    EXPECT_GE(ObjIndexCount(PgeGetView(page)), 2);
}

// Runs without the project fixture and its English override; the expected texts come from
// GetMessageText instead of being written out here.
TEST(FileOpenByKind, EachKindThatCannotBeOpenedHereIsToldWithItsMessage) {
    TempFolder folder;
    // Writes the file in binary, so zero bytes and line ends stay as given, and returns its path
    // for use in the table.
    auto make = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder / name, std::ios::binary) << content;
        return folder / name;
    };
    // A 256-byte header with its tag at bytes 4 to 7. The file called Clipping has no extension,
    // so only this content can earn it the same message as Clip.vrc, whereas NoExtension with
    // plain text cannot be opened.
    std::string oldHeader(256, '\0');
    oldHeader.replace(4, 4, "eClp");
    struct Case {
        std::string path;
        int32_t message;
    } cases[] = {
        {make("Clip.vrc", "x"), kMessageOnlyImported},
        {make("Page.vrd", "x"), kMessageTemplateNeedsSchematic},
        {make("Page2.vrd", std::string("\0\0\1\0xDocv100", 12) + std::string(244, '\0') + "HEADER\nEND\nEOF\n"),
         kMessageTemplateNeedsSchematic},
        // A picture renamed to the page file's extension is no page, and is told so.
        {make("Picture.vrd", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300, 'x')),
         kMessageCannotOpenDocument},
        {make("Plan.DWG", "x"), kMessageConvertDWG},
        {make("Old.vrm", "x"), kMessageCannotOpenDocument},
        {make("Unknown.xyz", "plain text that is no document"), kMessageCannotOpenDocument},
        {make("NoExtension", "plain text that is no document"), kMessageCannotOpenDocument},
        {make("Clipping", oldHeader), kMessageOnlyImported},
        {folder / "Missing.xyz", kMessageCannotOpenDocument},
    };
    for (const Case& c : cases) {
        std::string name = c.path.substr(c.path.rfind('/') + 1);
        AlertScript(1);
        FileOpenByKind(c.path);
        EXPECT_EQ(AlertScriptedLeft(), 0u) << name << ": something is shown";
        EXPECT_EQ(AlertLastShown().informative, MessageText(c.message, name)) << name;
    }
    // A PDF, a DXF or an SVG file, whatever the case of its extension, starts a new project: the package is asked
    // for first.
    for (const char* name : {"Report.PDF", "1.Dxf", "1.SVG"}) {
        // Queues one answer for the panel and one for an alert. After the call the panel's must be
        // used up and the alert's still waiting, which shows that the panel came and no message
        // followed.
        PanelScript({""});
        AlertScript(1);
        FileOpenByKind(make(name, "x"));
        EXPECT_EQ(PanelScriptedLeft(), 0u) << name;
        EXPECT_EQ(AlertScriptedLeft(), 1u) << name << ": a cancelled panel is not told";
        // Uses up the alert answer that was left waiting, so that it cannot answer an alert in the
        // next round or in a later test.
        AlertRun(AlertSpec{});
    }
}

} // namespace
