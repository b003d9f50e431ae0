// The DXF import under a seeded mutation loop: small drawings with bytes changed, inserted, removed and lines
// repeated, each imported into a new page. Every input must come back with a status, whatever it holds; the
// sanitizer build turns any memory or undefined-behaviour fault into a failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/object_store.h"
#include "dxf_testutil.h"
#include "support/test_paths.h"

namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(TestFixturesDir()) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One mutation of the text, chosen by the generator.
void Mutate(std::string& text, std::mt19937& random) {
    if (text.empty()) {
        text = "0\nSECTION\n";
        return;
    }
    auto at = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    static const char* const kTokens[] = {"0\n",       "SECTION\n", "ENDSEC\n", "ENTITIES\n",  "HATCH\n",
                                          "92\n2\n",   "42\n",      "1e308\n",  "-0\n",        "VERTEX\n",
                                          "\r",        "%%",        "\\P",      "66\n1\n",     "93\n99999\n",
                                          "10\nnan\n", "BLOCK\n",   "ENDBLK\n", "9\n$EXTMAX\n"};
    switch (random() % 6) {
    case 0:
        text[at(text.size())] = char(random());
        break;
    case 1:
        text.insert(at(text.size()), 1, char(random()));
        break;
    case 2:
        text.erase(at(text.size()), 1 + at(16));
        break;
    case 3:
        text.insert(at(text.size()), kTokens[at(std::size(kTokens))]);
        break;
    case 4: {
        // A run of the text repeated: many entities, paths or vertices.
        size_t from = at(text.size()), length = std::min<size_t>(1 + at(200), text.size() - from);
        std::string run = text.substr(from, length);
        for (int i = 0, n = 1 + int(at(20)); i < n && text.size() < 200000; ++i)
            text.insert(from, run);
        break;
    }
    default: {
        // Digits of a number changed.
        size_t p = at(text.size());
        if (text[p] >= '0' && text[p] <= '9') text[p] = char('0' + random() % 10);
        break;
    }
    }
}

TEST(DXFMutations, EveryMutatedDrawingImportsOrIsRefused) {
    const std::vector<std::string> seeds = {ReadFixture("dxf_every_geometry.dxf"),
                                            ReadFixture("dxf_header_closed_early_crlf.dxf"),
                                            ReadFixture("dxf_texts_symbols.dxf")};
    for (const std::string& seed : seeds)
        ASSERT_FALSE(seed.empty());
    std::mt19937 random(20261214);
    constexpr int kIterations = 1500;
    int imported = 0;
    for (int i = 0; i < kIterations; ++i) {
        std::string text = seeds[size_t(i) % seeds.size()];
        for (int k = 0, n = 1 + int(random() % 8); k < n; ++k)
            Mutate(text, random);
        GraphicRecord* g = DXFTestNewPage();
        ASSERT_NE(g, nullptr);
        OSStatusCode status = DXFTestImport(text, g, DXFImportOptions::ShowFillings | DXFImportOptions::ShowLineWeight);
        imported += status == kStatusOK;
        // What was made is a sound object index: every entry's block lies in the stream.
        for (int32_t e = 1; e <= ObjIndexCount(g); ++e) {
            ObjectEntry* entry = ObjIndexEntry(g, e);
            ASSERT_NE(entry, nullptr);
            if (!(entry->status & kStatusDeleted)) {
                ASSERT_NE(ObjGetBlock(g, entry->offset), nullptr) << i;
            }
        }
        GraphicDispose(g);
    }
    // Most small changes leave a drawing that still imports.
    EXPECT_GT(imported, kIterations / 4);
}

} // namespace
