// The texts of every page of the outside PDF corpus (folder from ORVANTA_PDF_CORPUS, skipped when unset) against
// what pdftotext reads from the same page: the share of pdftotext's words that the imported text objects hold as
// well. Each file's figures go to pdf-text-words.txt in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "exchange/pdf_import.h"
#include "platform/child_process_testutil.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// One long file adds at most 20 pages to the totals.
constexpr size_t kPagesPerFile = 20;
constexpr char kPdfToText[] = "/usr/bin/pdftotext";

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Puts a space after each text object, so words of different objects never run together. A word
// split over two objects therefore counts as two words here and matches neither as a whole.
std::string ImportedText(GraphicRecord* g) {
    std::string all;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* entry = ObjIndexEntry(g, i);
        if (!entry || ObjStatusKind(entry->status) != kKindText) continue;
        const uint8_t* item = ObjFindMainItem(g, entry->offset);
        if (!item || !ItemFits(item)) continue;
        all.append(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(ItemTextLength(item)));
        all += ' ';
    }
    return all;
}

// pdftotext's words of page n, run without a shell; false when it fails.
bool ReferenceWords(const fs::path& pdf, size_t n, const fs::path& out, std::vector<std::string>& words) {
    std::string page = std::to_string(n);
    // The page number is given as both first and last page, so exactly one page is written.
    ChildProcess child({kPdfToText, "-q", "-f", page, "-l", page, pdf.string(), out.string()});
    ChildResult result = child.Wait(std::chrono::seconds(60));
    if (!result.exited || result.exitStatus != 0) return false;
    // The same output file serves every page, so it is read only after an exit status of 0;
    // otherwise words left by an earlier page could be counted.
    std::ifstream in(out);
    words = Words({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    return true;
}

// Words of the reference also found among the imported words, each imported word counted once.
size_t Matching(const std::vector<std::string>& reference, const std::vector<std::string>& imported) {
    // Holds how many of each imported word are still unmatched. For the reference a a b and the
    // imported a b b, the first a and the b match, the second a finds none left, and the result is
    // 2. Word order plays no part.
    std::map<std::string, int> have;
    for (const std::string& w : imported)
        ++have[w];
    size_t n = 0;
    for (const std::string& w : reference)
        if (have[w] > 0) {
            --have[w];
            ++n;
        }
    return n;
}

// The share of matching words is reported but not held to a limit. The test fails when a page
// import does not return its page number or when no reference words turn up at all.
TEST(PdfTextCorpus, ImportedTextsHoldTheWordsPdftotextReads) {
    const char* folder = std::getenv("ORVANTA_PDF_CORPUS");
    if (!folder || !*folder) GTEST_SKIP() << "ORVANTA_PDF_CORPUS is not set";
    if (!fs::exists(kPdfToText)) GTEST_SKIP() << "pdftotext is not installed";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the summary list the files alike in
    // each run.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;

    TempFolder temp;
    fs::path out = temp.FsPath() / "page.txt";
    std::ofstream summary(std::string(TestBinaryDir()) + "/pdf-text-words.txt");
    size_t referenceTotal = 0, matchedTotal = 0, pages = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        PdfDoc* doc = PdfDocCreateWithFile(file.string());
        // A file that does not open is left out and does not fail the test.
        if (!doc) continue;
        size_t reference = 0, matched = 0, imported = 0;
        for (size_t n = 1; n <= std::min(PdfDocGetPageCount(doc), kPagesPerFile); ++n) {
            std::vector<std::string> words;
            // A page the tool fails on adds to neither count, so it does not lower the share.
            if (!ReferenceWords(file, n, out, words)) continue;
            // A fresh drawing for each page keeps the texts of earlier pages out of the
            // comparison.
            GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
            ASSERT_EQ(PDFImportPage(g.get(), doc, int32_t(n), 0), int32_t(n));
            std::vector<std::string> ours = Words(ImportedText(g.get()));
            reference += words.size();
            imported += ours.size();
            matched += Matching(words, ours);
            ++pages;
        }
        PdfDocRelease(doc);
        // Files without any reference words get no line in the summary.
        if (reference == 0) continue;
        summary << fs::relative(file, folder).string() << ": " << matched << " of " << reference << " words match, "
                << imported << " words imported\n";
        referenceTotal += reference;
        matchedTotal += matched;
    }
    // Guards the division below.
    ASSERT_GT(referenceTotal, 0u);
    double share = double(matchedTotal) / double(referenceTotal);
    // The percentage is cut, not rounded, to one decimal: a share of 0.98765 gives 987 and prints
    // as 98.7.
    summary << "all: " << matchedTotal << " of " << referenceTotal << " words match (" << int(share * 1000) / 10.0
            << "%) over " << pages << " pages\n";
    std::cout << "pdf text words: " << matchedTotal << " of " << referenceTotal << " match (" << share * 100 << "%)\n";
    RecordProperty("wordShare", std::to_string(share));
}

} // namespace
