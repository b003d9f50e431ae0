// Every PDF of the outside corpus (folder from ORVANTA_PDF_CORPUS, skipped when unset): each page imports, or the
// file is refused with a status, never a crash, a hang or memory without bound. A summary of what each file gave
// is written to the build folder.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_import_command.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Pages imported of one file at most: the corpus files are test reductions of a few pages.
constexpr size_t kPagesPerFile = 20;

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(PdfCorpus, EveryFileImportsOrIsRefused) {
    const char* folder = std::getenv("ORVANTA_PDF_CORPUS");
    if (!folder || !*folder) GTEST_SKIP() << "ORVANTA_PDF_CORPUS is not set";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;

    std::ofstream summary(std::string(TestBinaryDir()) + "/pdf-corpus-summary.txt");
    int imported = 0, refused = 0;
    long before = PeakKilobytes();
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        GraphicHandle probe = NewTestPage(1, 0);
        PdfDoc* doc = PdfDocCreateWithFile(file.string());
        if (!doc) {
            // The same refusal through the import entry: the status the shell turns into its alert.
            EXPECT_EQ(PDFImportFile(file.string(), probe.get()), kStatusPdfNotOpened);
            summary << fs::relative(file, folder).string() << " refused status " << kStatusPdfNotOpened << "\n";
            ++refused;
            continue;
        }
        size_t pages = std::min(PdfDocGetPageCount(doc), kPagesPerFile);
        for (size_t n = 1; n <= pages; ++n) {
            GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
            PdfPageReport report;
            EXPECT_EQ(PDFImportPage(g.get(), doc, int32_t(n), 0, &report), int32_t(n));
            summary << fs::relative(file, folder).string() << " page " << n << " objects " << ObjIndexCount(g.get())
                    << " operators " << report.operators << " skipped " << report.skipped.Total() << " (text "
                    << report.skipped.textRuns << ", xobjects " << report.skipped.xobjects << ", shadings "
                    << report.skipped.shadings << ", images " << report.skipped.inlineImages << ", damaged fonts "
                    << report.skipped.damagedFonts << ", damaged images " << report.skipped.damagedImages << ")\n";
        }
        PdfDocRelease(doc);
        ++imported;
    }
    summary << "files " << files.size() << " imported " << imported << " refused " << refused << "\n";
    // The whole corpus is a few megabytes: the import must not hold more than a modest multiple of it.
    EXPECT_LT(PeakKilobytes() - before, 512 * 1024);
}

} // namespace
