// A fixed number of mutated SVG documents through the import, from the SVG fixtures, with a fixed seed: every run
// feeds the same inputs, so a failure here repeats. The fuzz target fuzz_svg explores further; what it finds is kept
// in fuzz/regressions and replayed by the regression suite.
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

// Reads the SVG fixtures as seeds, changes a copy of one seed per iteration and hands the result
// to the SVG fuzz entry. The seeds are taken in turn, and one random generator runs through all
// mutations, so each input depends on the draws made before it. Nothing is checked about the
// result of an import: an input passes when the entry returns.
std::vector<std::string> SvgSeeds() {
    std::vector<std::string> seeds;
    for (const auto& entry : fs::directory_iterator(TestFixturesDir()))
        if (entry.path().extension() == ".svg") {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return seeds;
}

// Pieces that take the readers into nesting, unbalanced brackets, entities, references and long numbers.
const char* const kPieces[] = {"<g>",
                               "</g>",
                               "<",
                               ">",
                               "\"",
                               "'",
                               "&",
                               "&amp;",
                               ";",
                               "[",
                               "]",
                               "(",
                               ")",
                               "{",
                               "}",
                               "url(#",
                               "#ext_1",
                               "<use xlink:href=\"#",
                               "<marker id=\"arrow\">",
                               "marker-mid=\"url(#arrow)\"",
                               " d=\"M0 0",
                               " A",
                               " 1e38",
                               " -",
                               "..",
                               "<text>",
                               "<tspan>",
                               "</text>",
                               "<defs>",
                               "</defs>",
                               "<desk type=\"sBeg\">",
                               "<![CDATA[",
                               "]]>",
                               "<!DOCTYPE svg [",
                               "<!ENTITY x \"",
                               " transform=\"scale(0)\""};

// Works on its own copy, so the seed stays as it was, and applies one to four steps. The generator
// comes by reference, because a copy would repeat the same draws in the next call.
std::string Mutate(std::string s, std::mt19937& random) {
    int steps = 1 + int(random() % 4);
    for (int k = 0; k < steps; ++k) {
        // The position may equal the size, which suits inserting at the end. Steps that touch an
        // existing byte reduce it again: with 10 bytes, position 10 becomes 0.
        size_t at = s.empty() ? 0 : random() % (s.size() + 1);
        switch (random() % 6) {
        case 0:
            if (!s.empty()) s[at % s.size()] = char(random());
            break;
        case 1:
            s.insert(at, kPieces[random() % std::size(kPieces)]);
            break;
        case 2:
            // A count that runs past the end is clipped by erase, but the start must lie inside
            // the text.
            if (!s.empty()) s.erase(at % s.size(), random() % 64);
            break;
        case 3: { // a range repeated many times: deep nesting, long paths and lists
            if (s.empty()) break;
            // At most 24 bytes repeated up to 399 times, so one step adds no more than 9576 bytes.
            size_t from = at % s.size(), n = 1 + random() % 24;
            std::string piece = s.substr(from, n), many;
            for (int r = 0, times = int(random() % 400); r < times; ++r)
                many += piece;
            s.insert(from, many);
            break;
        }
        case 4:
            // Position 0 leaves an empty text, which is why the other steps test for one.
            s.resize(at);
            break;
        default:
            for (int r = 0, n = int(random() % 8); r < n; ++r)
                s.insert(s.begin() + long(at), char(random()));
            break;
        }
        // The cap holds after each step, so repeats cannot multiply without bound.
        if (s.size() > 64 * 1024) s.resize(64 * 1024);
    }
    return s;
}

TEST(SvgFuzz, MutatedDocumentsImportSafely) {
    std::vector<std::string> seeds = SvgSeeds();
    // Also keeps the remainder by the number of seeds below from dividing by zero.
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(20261214);
    constexpr int kIterations = 3000;
    for (int i = 0; i < kIterations; ++i) {
        std::string input = Mutate(seeds[size_t(i) % seeds.size()], random);
        // 600 of the 3000 inputs pass through twice and so take two to eight steps.
        if (i % 5 == 0) input = Mutate(input, random);
        FuzzFeedSvg(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

} // namespace
