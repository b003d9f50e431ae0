// orvanta-doc-pdf, the build's layout tool for the bundle documents, run as the build runs it: the guides it made
// pass qpdf's check and carry their titles; its page breaks, the heading kept with what follows, and its refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process_testutil.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Runs the layout tool as a child process and judges its PDFs through outside programs: qpdf for
// the structure, pdftotext for the words on each page, pdfinfo for title and paper size. The
// helpers turn a child's result into a plain value, so a failed child shows up as a nonzero
// status, an empty list or an empty string. Tests pass their own TempFolder to the helpers that
// need files; these write under fixed names in it, so a later call replaces what an earlier one
// left there.
const std::string kTool = std::string(TestBinaryDir()) + "/tools/orvanta-doc-pdf";

// Gives -1 when the child did not start or is not reported as exited. No real exit status has that
// value, so a test expecting the refusal status 1 is not met by a crash or a missing program.
int RunTool(const std::vector<std::string>& argv) {
    ChildResult r = RunChild(argv, {}, std::chrono::seconds(60));
    return r.started && r.exited ? r.exitStatus : -1;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What pdftotext finds on every page, one string a page.
std::vector<std::string> Pages(const std::string& pdf, const TempFolder& scratch) {
    std::string out = scratch / "text.txt";
    if (RunTool({"/usr/bin/pdftotext", "-layout", pdf, out}) != 0) return {};
    std::vector<std::string> pages;
    std::string text = Read(out);
    size_t start = 0;
    // pdftotext ends each page with a form feed, so there is one string per form feed: "a\fb\f"
    // gives "a" and "b". Whatever follows the last form feed is dropped, and a page without text
    // still counts as an empty string.
    for (size_t at; (at = text.find('\f', start)) != std::string::npos; start = at + 1)
        pages.push_back(text.substr(start, at - start));
    return pages;
}

std::string Info(const std::string& pdf, const TempFolder& scratch) {
    // pdfinfo prints its report on standard output, so the child is started here with that stream
    // sent to a file, which RunTool has no way to ask for.
    ChildOptions options;
    options.stdoutPath = scratch / "info.txt";
    ChildProcess child({"/usr/bin/pdfinfo", pdf}, options);
    ChildResult r = child.Wait(std::chrono::seconds(60));
    return r.started && r.exited && r.exitStatus == 0 ? Read(options.stdoutPath) : std::string();
}

std::string Make(const TempFolder& folder, const std::string& text) {
    std::string input = folder / "in.txt";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path reaches the tool. A second call in the same folder overwrites in.txt.
    std::ofstream(input, std::ios::binary) << text;
    return input;
}

TEST(BuiltGuides, EachLanguagesInfoPassesTheCheckAndCarriesItsHeadings) {
    struct Case {
        const char* language;
        const char* title;
        const char* heading;
    } cases[] = {
        {"de", "Der Symboleditor", "Sichern in die Bibliothek"},
        {"en", "The Symbol Editor", "Saving into the library"},
        {"fr", "L'éditeur de symboles", "Enregistrer dans la bibliothèque"},
    };
    TempFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        std::string pdf = std::string(TestBinaryDir()) + "/resources/" + c.language + "/Info.pdf";
        ASSERT_TRUE(std::filesystem::is_regular_file(pdf)) << pdf;
        EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
        std::vector<std::string> pages = Pages(pdf, scratch);
        // Stops the test before pages[0] is read below, since Pages gives an empty list when
        // pdftotext fails.
        ASSERT_GE(pages.size(), 1u);
        EXPECT_LE(pages.size(), 2u) << "a short guide";
        EXPECT_NE(pages[0].find(c.title), std::string::npos) << pages[0];
        // The pages are joined because the section heading may stand on either of the two pages
        // allowed, while the title must be on the first.
        std::string all;
        for (const std::string& p : pages)
            all += p;
        EXPECT_NE(all.find(c.heading), std::string::npos);
        std::string info = Info(pdf, scratch);
        // The blanks are the padding pdfinfo puts after its label, so the title has to begin right
        // at the start of the value.
        EXPECT_NE(info.find(std::string("Title:           ") + c.title), std::string::npos) << info;
        EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    }
}

// An explicit break starts a page; a paragraph longer than a page flows on over the next one.
TEST(DocPdfTool, PagesBreakWhereAskedAndWhereTheTextRunsOver) {
    TempFolder folder;
    std::string longParagraph;
    // Numbered words make both ends of the paragraph findable: word0 must be on the page where it
    // starts, word599 on the page where it ends.
    for (int i = 0; i < 600; ++i)
        longParagraph += "word" + std::to_string(i) + " ";
    std::string input = Make(folder, "# Title\n\nFirst page.\n---\n## Second\n" + longParagraph + "\n\nEnd of text.\n");
    std::string pdf = folder / "out.pdf";
    ASSERT_EQ(RunTool({kTool, input, pdf}), 0);
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
    std::vector<std::string> pages = Pages(pdf, folder);
    // One page before the break and two for the paragraph; the exact count also catches an extra
    // blank page and guards the indexing below.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("First page."), std::string::npos);
    EXPECT_EQ(pages[0].find("Second"), std::string::npos) << "the break comes before the heading";
    EXPECT_NE(pages[1].find("Second"), std::string::npos);
    EXPECT_NE(pages[1].find("word0 "), std::string::npos);
    EXPECT_NE(pages[2].find("word599"), std::string::npos) << "the paragraph runs over";
    EXPECT_NE(pages[2].find("End of text."), std::string::npos);
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_NE(pages[p].find(std::to_string(p + 1)), std::string::npos) << "page number " << p + 1;
}

// However much text stands above it, a heading is never the last thing on its page: it moves on with the first
// lines of its section.
TEST(DocPdfTool, AHeadingStaysWithTheTextBelowIt) {
    TempFolder folder;
    // Each round puts one more short paragraph above the heading, so thirteen starting heights are
    // tried and the test need not know how many lines fit on a page.
    for (int lines = 24; lines <= 36; ++lines) {
        SCOPED_TRACE(lines);
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "Line " + std::to_string(i) + ".\n\n";
        text += "## Heading\nBody of the section.\n";
        std::string pdf = folder / "out.pdf";
        ASSERT_EQ(RunTool({kTool, Make(folder, text), pdf}), 0);
        for (const std::string& page : Pages(pdf, folder)) {
            if (page.find("Heading") != std::string::npos) {
                EXPECT_NE(page.find("Body of the section."), std::string::npos) << page;
            }
        }
    }
}

TEST(DocPdfTool, AnInputOrOutputItCannotUseFailsAndLeavesNothing) {
    TempFolder folder;
    std::string pdf = folder / "out.pdf";
    EXPECT_EQ(RunTool({kTool, folder / "missing.txt", pdf}), 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // This input is usable, so the next failure can only come from the output path, whose folder
    // does not exist.
    std::string input = Make(folder, "# Title\n");
    EXPECT_EQ(RunTool({kTool, input, folder / "no-folder/out.pdf"}), 1);
    EXPECT_EQ(RunTool({kTool, input}), 1) << "usage";
    // The braces make the end iterator, so the vector holds each entry of the folder. A partial
    // out.pdf or a newly created no-folder would raise the count above one.
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(folder.FsPath()), {}).size(), 1u)
        << "only the input is left";
}

} // namespace
