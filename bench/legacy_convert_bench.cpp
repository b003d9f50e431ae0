// Converting legacy documents: generated documents of 250 and 500 pages (60 records each: lines, rectangles, texts)
// converted into a package on disk (index and page files) and completed as File > Convert Schematic completes it
// (interruption points linked, every page read and written again, the Quick Look preview written), side by side with
// the floor of any conversion: every page file read, its 32-bit words turned to host order and its bytes written
// durably (fsync) into a file of the output folder, as the package's page files are. The two sizes show whether the
// time grows linearly with the pages.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/edition.h"
#include "core/preferences_record.h"
#include "exchange/legacy_documents.h"
#include "shell/legacy_convert.h"
#include "shell/project_reset.h"
#include "support/legacy_file_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

LegacyPage OnePage() {
    LegacyPage p;
    p.format = 3;
    for (int k = 0; k < 20; ++k) {
        int16_t x = int16_t(100 + 100 * k);
        LegacyRecord line = LegacyRec(3);
        line.w[8] = 4, line.w[10] = 100, line.w[11] = x, line.w[12] = 1500, line.w[13] = x;
        p.records.push_back(line);
        LegacyRecord rect = LegacyRec(4, 1600, x, 1700, int16_t(x + 60));
        rect.w[8] = 4;
        p.records.push_back(rect);
        std::string name = "-K" + std::to_string(k);
        LegacyRecord text = LegacyWithBlock(LegacyRec(8, 1800, x, 1840, int16_t(x + 90)), LegacyBytes(name));
        text.w[8] = 21, text.w[10] = 32, text.w[13] = uint16_t(name.size());
        p.records.push_back(text);
    }
    return p;
}

// A document of `count` pages and its page files in the folder.
void WriteDocument(const std::string& folder, int count) {
    LegacyDocument d;
    for (int n = 1; n <= count; ++n)
        LegacyAppend(d.tables[0], LegacyPageEntry(3, int16_t(n), 0, 3'000'000'000u, 0, 0, 0));
    std::ofstream(folder + "/Plant", std::ios::binary) << LegacyDocumentBytes(d);
    std::string page = LegacyPageBytes(OnePage());
    for (int n = 1; n <= count; ++n)
        std::ofstream(folder + "/" + LegacyPageName("Plant:  0", n), std::ios::binary) << page;
}

} // namespace

int main(int argc, char** argv) {
    EditionSet(Edition::Zarvo);
    prf.PrfAppOption |= kPrfAppQuickLook;
    int runs = BenchRuns(argc, argv, 5);
    TempFolder temp;
    uint32_t sink = 0;
    BenchFigures f[2];
    int sizes[2] = {250, 500};
    for (int i = 0; i < 2; ++i) {
        int count = sizes[i];
        std::string folder = temp / ("doc" + std::to_string(count));
        fs::create_directory(folder);
        WriteDocument(folder, count);
        std::string copies = temp / ("copy" + std::to_string(count));
        std::string name = "convert " + std::to_string(count) + " pages";
        f[i] = BenchCompare(
            name.c_str(), runs,
            [&] {
                fs::remove_all(folder + "/Plant.vrf");
                std::string package;
                if (LegacyImportToPackage(folder + "/Plant", package) != kStatusOK) std::abort();
                if (LegacyFinishPackage(package) != kStatusOK) std::abort();
                ProjectDispose();
            },
            [&] {
                fs::remove_all(copies);
                fs::create_directory(copies);
                for (int n = 1; n <= count; ++n) {
                    std::string page = LegacyPageName("Plant:  0", n);
                    std::ifstream in(folder + "/" + page, std::ios::binary);
                    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    for (size_t k = 0; k + 4 <= bytes.size(); k += 4)
                        sink += __builtin_bswap32(*reinterpret_cast<uint32_t*>(bytes.data() + k));
                    // Written durably, as every page file of a package is.
                    int fd = ::open((copies + "/" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
                        std::abort();
                    ::close(fd);
                }
            },
            "read+swap+fsync");
    }
    std::printf("time per page: %.3f ms at 250 pages, %.3f ms at 500 pages (ratio %.2f)\n", f[0].ours * 1e3 / 250,
                f[1].ours * 1e3 / 500, (f[1].ours / 500) / (f[0].ours / 250));
    return sink == 1 ? 1 : 0;
}
