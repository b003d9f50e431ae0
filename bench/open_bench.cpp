// Reading page files: 250, 500 and 1,000 schematic pages, written without previews as a user's pages are after an
// in-place save (the reader steps over a preview without reading it, so a preview would only pad the baseline's split),
// read by the page reader, side by side with the floor of any reader (the same files read whole and split into key
// lines in place, nothing copied), first in a process that has read nothing yet and then warmed up; and the number
// conversion of the readers over every number of those files, side by side with the conversion they used before (a copy
// of the token and strtod).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "fileformats/key_lines.h"
#include "fileformats/page_file.h"
#include "platform/files.h"

namespace {

// The conversion the readers used before: the token copied, then strtod (which follows the process locale).
double StrtodNumber(std::string_view text) {
    while (!text.empty() && text[0] == ' ')
        text.remove_prefix(1);
    if (text.empty()) return 0;
    std::string copy(text.substr(0, 63));
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() || !std::isfinite(v) ? 0 : v;
}

// Every number token of the files' lines, split as the readers' tokenizer splits values.
std::vector<std::string> NumberTokens(const std::vector<std::vector<uint8_t>>& files) {
    std::vector<std::string> tokens;
    for (const std::vector<uint8_t>& bytes : files) {
        KeyReader r{};
        KeyReaderInit(r, -1, bytes.data(), int32_t(bytes.size()));
        while (ReadKeyLine(r) > 0) {
            std::string_view value = ShortStringView(r.value);
            size_t k = 0;
            while (k < value.size()) {
                while (k < value.size() && value[k] == ' ')
                    ++k;
                size_t start = k++;
                while (k < value.size() && value[k] > '-')
                    ++k;
                std::string_view token = value.substr(start, k - start);
                if (!token.empty() && (token[0] == '-' || token[0] == '.' || (token[0] >= '0' && token[0] <= '9')))
                    tokens.emplace_back(token);
            }
        }
    }
    return tokens;
}

// The floor of any reader of a page file: every line after the file header split into its key (the bytes up to the
// first one below '0') and its value (after the separator, up to LF), seen in place and never copied. Returns the
// lines, each key and value length folded in so that no line can be skipped.
size_t SplitKeyLines(const std::vector<uint8_t>& bytes) {
    const uint8_t* p = bytes.data() + std::min<size_t>(256, bytes.size());
    const uint8_t* end = bytes.data() + bytes.size();
    size_t lines = 0, seen = 0;
    while (p < end) {
        const uint8_t* key = p;
        while (p < end && *p >= '0')
            ++p;
        size_t keyLength = size_t(p - key);
        const void* feed = p < end ? std::memchr(p, '\n', size_t(end - p)) : nullptr;
        const uint8_t* lineEnd = feed ? static_cast<const uint8_t*>(feed) : end;
        size_t valueLength = p < lineEnd ? size_t(lineEnd - p) - 1 : 0;
        seen += keyLength + valueLength;
        ++lines;
        p = lineEnd + 1;
    }
    return seen > 0 ? lines : 0;
}

template <class Ours, class Baseline>
void Compare(const char* name, const char* baselineName, int runs, Ours ours, Baseline baseline, bool first) {
    // The first pair runs in a process that has read nothing yet, as the first open after a start does; later sizes
    // warm both up once instead.
    double firstOurs = BenchTime(ours), firstBaseline = BenchTime(baseline);
    if (first)
        std::printf("%-24s first: ours %9.2f ms   %s %9.2f ms   ratio %.3f\n", name, firstOurs * 1e3, baselineName,
                    firstBaseline * 1e3, firstBaseline > 0 ? firstOurs / firstBaseline : 0);
    std::vector<double> a, b, ratios;
    for (int i = 0; i < runs; ++i) {
        double ta = BenchTime(ours), tb = BenchTime(baseline);
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    std::printf("%-24s ours %9.2f ms   %s %9.2f ms   ratio %.3f   (%d runs, medians)\n", name, BenchMedian(a) * 1e3,
                baselineName, BenchMedian(b) * 1e3, BenchMedian(ratios), runs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 15);
    // Page counts: the second argument alone (for profiling one size), else three sizes doubling and more.
    std::vector<int> sizes = {250, 500, 1000};
    if (argc > 2 && std::atoi(argv[2]) > 0) sizes = {std::atoi(argv[2])};
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvanta_open_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::string> allPaths;
    std::vector<std::vector<uint8_t>> allFiles;
    DocSetPreviewMaker([](GraphicRecord*) -> DataBuffer* { return nullptr; });
    for (int n = 1; n <= sizes.back(); ++n) {
        GraphicRecord* g = BenchBuildRecord(BenchMakePage(n, 8, 6));
        allPaths.push_back((folder / ("page" + std::to_string(n) + ".vrd")).string());
        if (DocWriteFile(allPaths.back(), g) != 0) return 1;
        GraphicDispose(g);
        allFiles.emplace_back();
        FilesReadAll(allPaths.back(), allFiles.back());
    }
    DocSetPreviewMaker(nullptr);
    bool first = true;
    for (int pages : sizes) {
        std::vector<std::string> paths(allPaths.begin(), allPaths.begin() + pages);
        size_t bytes = 0;
        for (int i = 0; i < pages; ++i)
            bytes += allFiles[size_t(i)].size();
        std::printf("%d page files without previews, %zu KB in all\n", pages, bytes / 1024);
        std::string name = "read " + std::to_string(pages) + " page files";
        Compare(
            name.c_str(), "split lines", runs,
            [&] {
                for (const std::string& path : paths) {
                    GraphicRecord* g = GraphicCreatePage(0, 0);
                    if (DocReadFile(path, g) != 0) std::abort();
                    GraphicDispose(g);
                }
            },
            [&] {
                size_t lines = 0;
                std::vector<uint8_t> bytes;
                for (const std::string& path : paths) {
                    if (FilesReadAll(path, bytes) != 0) std::abort();
                    lines += SplitKeyLines(bytes);
                }
                if (lines == 0) std::abort();
            },
            first);
        first = false;
    }

    std::vector<std::vector<uint8_t>> files(allFiles.begin(),
                                            allFiles.begin() + std::min<size_t>(100, allFiles.size()));
    std::vector<std::string> tokens = NumberTokens(files);
    volatile double sink = 0;
    std::printf("%zu number tokens in %zu files\n", tokens.size(), files.size());
    Compare(
        "convert their numbers", "strtod", runs,
        [&] {
            double sum = 0;
            for (const std::string& t : tokens)
                sum += KeyNumberFromText(t);
            sink = sum;
        },
        [&] {
            double sum = 0;
            for (const std::string& t : tokens)
                sum += StrtodNumber(t);
            sink = sum;
        },
        true);
    (void)sink;
    std::filesystem::remove_all(folder);
    return 0;
}
