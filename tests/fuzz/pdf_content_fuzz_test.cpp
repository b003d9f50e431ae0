// A fixed number of mutated page contents through the content reader, from the content fixtures, with a fixed
// seed: every run feeds the same inputs, so a failure here repeats. The fuzz target fuzz_pdf_import explores
// further; what it finds is kept in fuzz/regressions and replayed by the regression suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ContentSeeds() {
    std::vector<std::string> seeds;
    for (const auto& entry : fs::directory_iterator(TestFixturesDir()))
        if (entry.path().extension() == ".content") {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return seeds;
}

// Pieces that take the reader into its nesting, string, array, inline image and number paths when spliced in.
const char* const kPieces[] = {"q ",  "Q ",  "(",   ")",    "\\",  "[",   "]",    "<",
                               ">",   "<<",  "{",   "%",    "/",   "#4",  "BI ",  " EI ",
                               "ID ", "re ", "cm ", "c ",   "v ",  "y ",  "h ",   "m ",
                               "l ",  "f* ", "d ",  "1e9 ", "-0 ", "...", "--1 ", "99999999999999999999 ",
                               "TJ ", "Tf ", "gs "};

std::string Mutate(std::string s, std::mt19937& random) {
    int steps = 1 + int(random() % 4);
    for (int k = 0; k < steps; ++k) {
        size_t at = s.empty() ? 0 : random() % (s.size() + 1);
        switch (random() % 6) {
        case 0: // flip a byte
            if (!s.empty()) s[at % s.size()] = char(random());
            break;
        case 1: // splice in a piece
            s.insert(at, kPieces[random() % std::size(kPieces)]);
            break;
        case 2: // cut a range
            if (!s.empty()) s.erase(at % s.size(), random() % 32);
            break;
        case 3: { // repeat a range many times (deep nesting, long paths)
            if (s.empty()) break;
            size_t from = at % s.size(), n = 1 + random() % 16;
            std::string piece = s.substr(from, n);
            std::string many;
            for (int r = 0, times = int(random() % 400); r < times; ++r)
                many += piece;
            s.insert(from, many);
            break;
        }
        case 4: // end the data inside whatever token is there
            s.resize(at);
            break;
        default: // a run of random bytes
            for (int r = 0, n = int(random() % 8); r < n; ++r)
                s.insert(s.begin() + long(at), char(random()));
            break;
        }
        if (s.size() > 64 * 1024) s.resize(64 * 1024);
    }
    return s;
}

TEST(PdfContentFuzz, MutatedContentIsReadSafely) {
    std::vector<std::string> seeds = ContentSeeds();
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(20261214);
    constexpr int kIterations = 20000;
    for (int i = 0; i < kIterations; ++i) {
        std::string input = Mutate(seeds[size_t(i) % seeds.size()], random);
        // Every fifth input is mutated again, so that mutations pile up.
        if (i % 5 == 0) input = Mutate(input, random);
        FuzzFeedPdfContent(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

} // namespace
