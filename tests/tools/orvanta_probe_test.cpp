// orvanta-probe run as the tests and benchmarks run it: every subcommand on the sample project, and refused inputs
// that end with status 1 and one line on standard error, never a crash.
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

// The paths are put together while the test program starts, before a test runs. The probe is
// looked for in the folder that TestBinaryDir() names.
const std::string kProbe = std::string(TestBinaryDir()) + "/orvanta-probe";
const std::string kSample = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";

// Reads the bytes as they are, so CR LF and Latin 1 bytes reach the comparisons unchanged. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What one run leaves behind: its exit status and the full text of both streams.
struct ProbeRun {
    int status = -1; // exit status; -1 when it did not end by itself
    std::string out, err;
};

// Runs the probe to its end, for at most 120 seconds, with the program's path put before the
// arguments. Both streams go to files whose names are the same for each run in `temp`, so they are
// read into strings before the next run, and runs that share a folder must follow one another.
ProbeRun Probe(const TempFolder& temp, std::vector<std::string> args) {
    args.insert(args.begin(), kProbe);
    ChildOptions options;
    options.stdoutPath = temp / "probe.out";
    options.stderrPath = temp / "probe.err";
    ChildProcess child(args, options);
    ChildResult r = child.Wait(std::chrono::seconds(120));
    ProbeRun run;
    // A probe that did not start or did not exit by itself keeps -1, which equals none of the
    // statuses 0, 1 and 2 the tests expect, so a crash cannot pass as a refusal.
    if (r.started && r.exited) run.status = r.exitStatus;
    run.out = ReadText(options.stdoutPath);
    run.err = ReadText(options.stderrPath);
    return run;
}

// Counts line ends, not pieces of text: "a\nb" gives 1, and a message without its final line end
// gives 0.
size_t Lines(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

TEST(OrvantaProbe, OpenPrintsThePageCountAndTableSizes) {
    TempFolder temp;
    ProbeRun run = Probe(temp, {"open", kSample});
    ASSERT_EQ(run.status, 0) << run.err;
    // The line end belongs to the search text: without it "pages 20" would match too.
    EXPECT_NE(run.out.find("pages 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("symbol-references "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("device-tags "), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(OrvantaProbe, SavedPackageOpensWithTheSameTables) {
    TempFolder temp;
    ProbeRun tables = Probe(temp, {"tables", kSample});
    ASSERT_EQ(tables.status, 0) << tables.err;
    EXPECT_NE(tables.out.find("page 1 "), std::string::npos);
    std::string copy = temp / "Copy.vrf";
    ProbeRun save = Probe(temp, {"save", kSample, copy});
    ASSERT_EQ(save.status, 0) << save.err;
    // A package is a folder, and main.vrm inside it is the index.
    EXPECT_TRUE(std::filesystem::exists(copy + "/main.vrm"));
    ProbeRun again = Probe(temp, {"open", copy});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("pages 2\n"), std::string::npos) << again.out;
}

TEST(OrvantaProbe, PdfOfARangeIsOneCheckedFile) {
    TempFolder temp;
    std::string pdf = temp / "range.pdf";
    // First and last page both count, so 2 to 2 is a single page.
    ProbeRun run = Probe(temp, {"pdf", kSample, pdf, "2", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pages 1\n");
    // qpdf checks the file's structure independently of the probe and exits with 0 only when it
    // finds neither errors nor warnings.
    ChildResult check = RunChild({"/usr/bin/qpdf", "--check", pdf}, {}, std::chrono::seconds(60));
    EXPECT_TRUE(check.exited && check.exitStatus == 0);
    // Without a range the whole project is exported, here both pages.
    ProbeRun all = Probe(temp, {"pdf", kSample, temp / "all.pdf"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "pages 2\n");
}

TEST(OrvantaProbe, SvgOutWritesOneFilePerPageOfTheRange) {
    TempFolder temp;
    std::string folder = temp / "svg";
    ProbeRun run = Probe(temp, {"svg-out", kSample, folder, "2", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the text.
    EXPECT_EQ(run.out.rfind("page 2 bytes ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("pages 1\n"), std::string::npos) << run.out;
    // The files are named by page number, not by position in the range: the only file of the range
    // 2 to 2 is 2.svg.
    EXPECT_NE(ReadText(folder + "/2.svg").find("page=\"2\" "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "/1.svg")) << "only the range";
    ProbeRun all = Probe(temp, {"svg-out", kSample, temp / "all"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("pages 2\n"), std::string::npos) << all.out;
    // A missing argument is wrong usage and ends with 2, while a well-formed command on a file
    // that does not exist ends with 1.
    EXPECT_EQ(Probe(temp, {"svg-out", kSample}).status, 2);
    EXPECT_EQ(Probe(temp, {"svg-out", temp / "missing.vrf", folder}).status, 1);
}

TEST(OrvantaProbe, RefusedInputsEndWithOneLineAndStatusOne) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "Empty.vrf");
    std::string damaged = temp / "Damaged.vrf";
    std::filesystem::create_directories(damaged);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // probe reads it.
    std::ofstream(damaged + "/main.vrm") << "not a project index";
    // The damaged package is copied, subfolders included, so the probe works on the copy and not
    // on the corpus.
    std::filesystem::copy(std::string(TestSourceDir()) + "/tests/corpus/damaged_no_eof.vrf", temp / "NoEof.vrf",
                          std::filesystem::copy_options::recursive);
    // The cases share the expected status 1, so they hold only a label for the failure message and
    // the arguments. The range 5 to 9 lies wholly behind the sample's two pages.
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"missing package", {"open", temp / "Missing.vrf"}},
        {"folder without an index", {"open", temp / "Empty.vrf"}},
        {"damaged index", {"tables", damaged}},
        {"index without its end", {"open", temp / "NoEof.vrf"}},
        {"range without pages", {"pdf", kSample, temp / "x.pdf", "5", "9"}},
        {"unwritable output", {"pdf", kSample, temp / "no/such/folder/x.pdf"}},
    };
    for (const Case& c : cases) {
        ProbeRun run = Probe(temp, c.args);
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
        // Exactly one line end: a silent refusal fails here just as a longer report does.
        EXPECT_EQ(Lines(run.err), 1u) << c.what << ": " << run.err;
    }
    // A refused range must not leave an empty or partial PDF behind.
    EXPECT_FALSE(std::filesystem::exists(temp / "x.pdf"));
    EXPECT_EQ(Probe(temp, {"frobnicate", kSample}).status, 2);
    EXPECT_EQ(Probe(temp, {"pdf", kSample}).status, 2);
}

// The probe's own export serves as the input, so the test needs no stored PDF. Reading back page 2
// relies on the sample having two pages.
TEST(OrvantaProbe, PdfInReadsTheProgramsOwnExportAndRefusesWhatIsNoPdf) {
    TempFolder temp;
    ASSERT_EQ(Probe(temp, {"pdf", kSample, temp / "sample.pdf"}).status, 0);
    ProbeRun run = Probe(temp, {"pdf-in", temp / "sample.pdf", temp / "page.vrd", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    size_t at = run.out.find("objects ");
    // The test must stop here when the word is missing: npos + 8 wraps round to 7, and the number
    // would be read from an unrelated place.
    ASSERT_NE(at, std::string::npos) << run.out;
    // 8 is the length of "objects " with its space. stoi reads digits up to the first other
    // character, so "objects 37\n" would give 37.
    EXPECT_GT(std::stoi(run.out.substr(at + 8)), 10) << run.out;
    EXPECT_NE(run.out.find("skipped-text "), std::string::npos) << run.out;
    EXPECT_GT(std::filesystem::file_size(temp / "page.vrd"), 100u);

    std::ofstream(temp / "text.pdf") << "plain text, no PDF";
    // Here the status differs by case: a page number that is no number is wrong usage (2), while
    // page 9 is a valid number the PDF has no page for (1).
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"not a PDF", {"pdf-in", temp / "text.pdf", temp / "a.vrd"}, 1},
        {"missing file", {"pdf-in", temp / "none.pdf", temp / "a.vrd"}, 1},
        {"no such page", {"pdf-in", temp / "sample.pdf", temp / "a.vrd", "9"}, 1},
        {"unwritable output", {"pdf-in", temp / "sample.pdf", temp / "no/such/folder/a.vrd"}, 1},
        {"page not a number", {"pdf-in", temp / "sample.pdf", temp / "a.vrd", "two"}, 2},
    };
    for (const Case& c : cases) {
        ProbeRun refused = Probe(temp, c.args);
        EXPECT_EQ(refused.status, c.status) << c.what << ": " << refused.err;
        // The one-line rule is checked for refused inputs only, not for the usage text that goes
        // with status 2.
        if (c.status == 1) {
            EXPECT_EQ(Lines(refused.err), 1u) << c.what << ": " << refused.err;
        }
    }
    // The cases that name a.vrd are all refused, so none of them may have created it.
    EXPECT_FALSE(std::filesystem::exists(temp / "a.vrd"));
}

} // namespace

TEST(OrvantaProbe, ArticlesInWritesTheImportAsADatabaseAndLeavesTheImportedFileAlone) {
    TempFolder temp;
    std::string csv = temp / "prices.csv";
    // Windows Latin 1, titles the import knows, a repeated key that updates the first row's article.
    const std::string bytes = "Typ;Bezeichnung;Preis\nL1;L\xFC" "fter;12,5\nL2;Pumpe;3\nl1;L\xFC" "fter gro\xDF;13\n";
    std::ofstream(csv, std::ios::binary) << bytes;
    std::string vra = temp / "out.vra";
    ProbeRun run = Probe(temp, {"articles-in", csv, vra});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is compared. Of the three data rows, L1 and L2 are added and l1 finds L1
    // despite its small letter, which makes two added, one updated and two articles in the end.
    EXPECT_EQ(run.out, "status 0\nkind csv\nseparator ;\nencoding windows-latin-1\nupdated 1\nadded 2\narticles 2\n");
    EXPECT_EQ(ReadText(csv), bytes);
    std::string database = ReadText(vra);
    // The Latin 1 bytes FC and DF are stored as UTF-8, C3 BC and C3 9F. The literal is split
    // before "fter" because f is a hex digit and would be taken into the escape \xBC.
    EXPECT_NE(database.find("L\xC3\xBC" "fter gro\xC3\x9F"), std::string::npos) << database;
    EXPECT_EQ(database.find("\xFC"), std::string::npos) << "no Latin 1 byte is stored";

    EXPECT_EQ(Probe(temp, {"articles-in", temp / "missing.csv", vra}).status, 1);
    // Separated text like the first file, but with column titles the import does not know, so it
    // gets past the layout check and is refused at the titles.
    std::ofstream(temp / "unknown.csv") << "Artikel;Name;Kosten\nA;b;1\n";
    ProbeRun unknown = Probe(temp, {"articles-in", temp / "unknown.csv", temp / "unknown.vra"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("not recognised"), std::string::npos) << unknown.err;
    EXPECT_EQ(Probe(temp, {"articles-in", csv}).status, 2);
}

TEST(OrvantaProbe, ListOutExportsAListWithoutAWindowInEveryFormat) {
    TempFolder temp;
    std::string out = temp / "pages.csv";
    // The first number selects the list and the second the file format: the loop below changes the
    // first and keeps format 2.
    ProbeRun run = Probe(temp, {"list-out", kSample, "4", "5", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "rows 2\nreplaced 0\n");
    std::string text = ReadText(out);
    EXPECT_EQ(text.rfind("Page,Index,Format,", 0), 0u) << text;
    // The title line and one line for each of the two pages. CR LF counts once because only the LF
    // is counted.
    EXPECT_EQ(Lines(text), 3u);
    EXPECT_NE(text.find("\r\n1,"), std::string::npos) << "Windows Latin 1 ends lines with CR LF";
    for (const char* kind : {"5", "6", "7", "8", "9"}) {
        // Adds the list number to a failure message, which otherwise would not tell the rounds
        // apart.
        SCOPED_TRACE(kind);
        ProbeRun list = Probe(temp, {"list-out", kSample, kind, "2", temp / "list.txt"});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_FALSE(ReadText(temp / "list.txt").empty());
    }
    // List 3 and format 8 are refused as wrong usage, a missing project as a refused input.
    EXPECT_EQ(Probe(temp, {"list-out", kSample, "3", "2", out}).status, 2);
    EXPECT_EQ(Probe(temp, {"list-out", kSample, "4", "8", out}).status, 2);
    EXPECT_EQ(Probe(temp, {"list-out", temp / "missing.vrf", "4", "2", out}).status, 1);
}

// The connection list and the terminal plan are made from the drawing before they are written, as their windows'
// commands make them: the sample stores two connection records, but no wire number is drawn on its pages, so the
// list has none; its terminal record is locked and keeps what it holds.
TEST(OrvantaProbe, ListOutMakesTheWiringListsFromTheDrawing) {
    TempFolder temp;
    // Secures the premise: with two connections stored in the index, the 0 rows below show that
    // the list was made anew and not taken from the stored records.
    ASSERT_NE(ReadText(kSample + "/main.vrm").find("CONNECT 2\n"), std::string::npos);
    ProbeRun connections = Probe(temp, {"list-out", kSample, "8", "2", temp / "connections.txt"});
    ASSERT_EQ(connections.status, 0) << connections.err;
    EXPECT_EQ(connections.out, "rows 0\nreplaced 0\n");
    ProbeRun terminals = Probe(temp, {"list-out", kSample, "7", "2", temp / "terminals.txt"});
    ASSERT_EQ(terminals.status, 0) << terminals.err;
    EXPECT_EQ(terminals.out, "rows 1\nreplaced 0\n");
    EXPECT_NE(ReadText(temp / "terminals.txt").find("=A1-K5"), std::string::npos) << ReadText(temp / "terminals.txt");
}

namespace {

// Each edition exports the same page file, and pdfinfo then tells page count, size and creator. A3
// is 420 by 297 mm, and 420 / 25.4 * 72 gives 1190.55 points, 297 / 25.4 * 72 gives 841.89.
TEST(OrvantaProbe, PdfOfAPageFileIsOnePageOfItsOwnSizeInEveryEdition) {
    TempFolder temp;
    const std::string page = std::string(TestSourceDir()) + "/tests/corpus/sample_page.vrd";
    // An empty `edition` runs the probe without the option and expects the same creator as
    // "zarvo", which makes that the default edition.
    struct Case {
        std::vector<std::string> edition;
        const char* creator;
    } const cases[] = {{{}, "Orvanta Zarvo"}, {{"--edition", "dornel"}, "Orvanta Dornel"},
                       {{"--edition", "fennik"}, "Orvanta Fennik"}, {{"--edition", "zarvo"}, "Orvanta Zarvo"}};
    int k = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own file, page1.pdf to page4.pdf, so no check can read
        // the PDF of an earlier edition.
        std::string pdf = temp / ("page" + std::to_string(++k) + ".pdf");
        // The option comes before the subcommand: the second case runs as --edition dornel pdf,
        // then the page file and page2.pdf.
        std::vector<std::string> args = c.edition;
        for (const std::string& a : {std::string("pdf"), page, pdf})
            args.push_back(a);
        ProbeRun run = Probe(temp, args);
        ASSERT_EQ(run.status, 0) << c.creator << ": " << run.err;
        EXPECT_EQ(run.out, "pages 1\n");
        ChildOptions options;
        options.stdoutPath = temp / "info.txt";
        ChildProcess info({"/usr/bin/pdfinfo", pdf}, options);
        ChildResult r = info.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(r.exited && r.exitStatus == 0) << c.creator;
        std::string text = ReadText(options.stdoutPath);
        // The spaces are those pdfinfo uses to align its values, so they must stay exactly as they
        // are.
        EXPECT_NE(text.find("Pages:           1\n"), std::string::npos) << text;
        // The sample page is an A3 landscape sheet: its box is the sheet's own size in points.
        EXPECT_NE(text.find("1190.55 x 841.89 pts"), std::string::npos) << text;
        EXPECT_NE(text.find(c.creator), std::string::npos) << text;
        ChildProcess check({"/usr/bin/qpdf", "--check", pdf}, ChildOptions{});
        ChildResult checked = check.Wait(std::chrono::seconds(60));
        EXPECT_TRUE(checked.exited && checked.exitStatus == 0) << c.creator;
    }
}

TEST(OrvantaProbe, TheEditionOptionRunsEverySubcommandAndWrongOnesAreRefused) {
    TempFolder temp;
    ProbeRun open = Probe(temp, {"--edition", "dornel", "open", kSample});
    EXPECT_EQ(open.status, 0) << open.err;
    EXPECT_NE(open.out.find("pages 2\n"), std::string::npos) << open.out;
    // The option is also accepted behind the subcommand and its arguments.
    ProbeRun after = Probe(temp, {"open", kSample, "--edition", "fennik"});
    EXPECT_EQ(after.status, 0) << after.err;

    const std::string damaged = std::string(TestSourceDir()) + "/tests/corpus/damaged_truncated.vrd";
    const std::string page = std::string(TestSourceDir()) + "/tests/corpus/sample_page.vrd";
    // Wrong use of the option ends with 2, and so does a range given for a page file, which is a
    // single page. Damaged input and an output that cannot be written end with 1.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    } const cases[] = {
        {"unknown edition", {"--edition", "gold", "open", kSample}, 2},
        {"edition without a name", {"open", kSample, "--edition"}, 2},
        {"edition without a subcommand", {"--edition", "dornel"}, 2},
        {"a damaged page file", {"--edition", "dornel", "pdf", damaged, temp / "d.pdf"}, 1},
        {"a page file with a range", {"pdf", page, temp / "r.pdf", "1", "2"}, 2},
        {"unwritable output", {"--edition", "dornel", "pdf", page, temp / "no/such/folder/x.pdf"}, 1},
    };
    for (const Case& c : cases) {
        ProbeRun run = Probe(temp, c.args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        if (c.status == 1) {
            EXPECT_EQ(Lines(run.err), 1u) << c.what << ": " << run.err;
        }
    }
    // Neither the damaged page nor the refused range may leave a PDF.
    EXPECT_FALSE(std::filesystem::exists(temp / "d.pdf"));
    EXPECT_FALSE(std::filesystem::exists(temp / "r.pdf"));
}

} // namespace
