// Page documents of the middle edition: 100 page files of about 200 objects each opened one after another, every
// document staying open, then closed again; side by side with the baseline of one document opened and closed again
// and again with no other open. Reports the time per document, the first and the last ten of the growing run, so
// that an open that slows as documents accumulate (the shared project record, the page map, the Window menu, the
// cascade) shows; at a quarter, a half and all of the documents in one run. Opens windows, so it needs a display
// (run under xvfb-run). Argument: the number of documents.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/page_file.h"
#include "platform/menu.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "shell/page_documents.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

double Mean(const std::vector<double>& v, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < v.size(); ++i)
        sum += v[i];
    return count ? sum / double(count) : 0;
}

// Lets the toolkit handle what the opens queued (window maps, redraws), as the event loop would between two files.
void Settle() {
    WinProcessEvents();
}

} // namespace

int main(int argc, char** argv) {
    int documents = BenchRuns(argc, argv, 100);
    fs::path folder = fs::temp_directory_path() / ("page_documents_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    PrefsSetFilePath((folder / "prefs.conf").string());
    EditionSet(Edition::Dornel);
    AppInit();

    // The files: 22 symbols of 8 objects and the 27 of the frame, 203 objects, page numbers 1 to N.
    BenchPage page = BenchMakePage(1, 11, 2);
    std::vector<std::string> files;
    for (int n = 1; n <= documents; ++n) {
        GraphicRecord* g = BenchBuildRecord(BenchMakePage(n, 11, 2));
        g->pageNumber = int16_t(n);
        std::string path = (folder / ("page" + std::to_string(n) + ".vrd")).string();
        if (DocWriteFile(path, g) != 0) {
            std::printf("page documents: cannot write %s\n", path.c_str());
            return 1;
        }
        GraphicDispose(g);
        files.push_back(path);
    }
    std::printf("Page documents: %d files of %zu objects, middle edition\n", documents, BenchCountObjects(page));

    auto front = [] {
        for (Win* w : WinList())
            if (GetWindowKind(w) == kWindowSchematic) return w;
        return static_cast<Win*>(nullptr);
    };

    // One run at a quarter, a half and all of the documents: the time per document stays flat from one to the next
    // when an open or a close costs the same however many documents are open.
    for (int count : {std::max(1, documents / 4), std::max(1, documents / 2), documents}) {
        // Baseline: the first file opened and closed, again and again, with no other document open.
        std::vector<double> alone;
        for (int i = 0; i < count; ++i) {
            double start = BenchNow();
            DocOpenPageFile(files[0]);
            Settle();
            Win* w = front();
            if (w) static_cast<void>(DocClose(w));
            Settle();
            alone.push_back(BenchNow() - start);
        }

        // Ours: each file opened while all before it stay open; then all closed, the front one first.
        std::vector<double> opens, closes;
        for (int i = 0; i < count; ++i) {
            double start = BenchNow();
            DocOpenPageFile(files[size_t(i)]);
            Settle();
            opens.push_back(BenchNow() - start);
        }
        int open = WindowCountKind(kWindowSchematic);
        for (Win* w = front(); w; w = front()) {
            double start = BenchNow();
            static_cast<void>(DocClose(w));
            Settle();
            closes.push_back(BenchNow() - start);
        }

        size_t tenth = std::max<size_t>(1, size_t(count) / 10);
        std::printf("\n%d documents (open at the end of the growing run: %d)\n", count, open);
        std::printf("%-44s %9.2f ms per document (median)\n", "baseline: open and close one, alone",
                    BenchMedian(alone) * 1e3);
        std::printf("%-44s %9.2f ms per document (median)\n", "ours: open with the others staying open",
                    BenchMedian(opens) * 1e3);
        std::printf("%-44s %9.2f ms per document (median)\n", "ours: close, front first", BenchMedian(closes) * 1e3);
        std::printf("%-44s %9.2f ms\n", "ours: open of the first document", opens.front() * 1e3);
        std::printf("%-44s %9.2f ms\n", "ours: open of the last document", opens.back() * 1e3);
        double firstTen = Mean(opens, 0, tenth), lastTen = Mean(opens, opens.size() - tenth, tenth);
        std::printf("%-44s %9.2f ms   last %zu: %9.2f ms   ratio %.3f\n", "ours: mean open of the first",
                    firstTen * 1e3, tenth, lastTen * 1e3, firstTen > 0 ? lastTen / firstTen : 0);
        double openClose = BenchMedian(opens) + BenchMedian(closes);
        std::printf("%-44s %9.2f ms   baseline %9.2f ms   ratio %.3f\n", "open and close per document", openClose * 1e3,
                    BenchMedian(alone) * 1e3, BenchMedian(alone) > 0 ? openClose / BenchMedian(alone) : 0);
        std::fflush(stdout);
    }
    AppShutdown();
    PrefsSetFilePath("");
    fs::remove_all(folder);
    return 0;
}
