// The readers of older binary pages, clippings and projects fed with every single-byte damage and every cut of
// generated files: each is refused or read in part, never read outside its data (the sanitizer run checks that).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "support/old_file_writer.h"

namespace {

// Builds a page, a clipping and a sample project in the older layouts and feeds each to its own
// fuzz entry, whole first, then damaged and cut. The builders mix nested streams, single items,
// item lists and a preview, so that the damage falls into many kinds of data. FuzzSetUp has to run
// before the first feed. The test holds no expectations of its own: an input passes when its entry
// returns.
std::string Page() {
    OldPageContent s;
    s.layers = {{1, 0x304, "Wires", {1, 2, 3, 4}}};
    // The leading 28 is the record's whole length with itself counted: seven values of four bytes.
    s.styles = {BigBytes{}.U32(28).Tag("dash").U32(0).U32(0).U32(1).U32(0).U32(4).b};
    const int16_t sb[4] = {0, 0, 10, 10};
    s.extensions = {
        {"xStm", 1, OldStream(7, 0x1802, {OldRectItem(148, 0, 0, 10, 10), OldItem(18, BigBytes{}.F32(2))}, sb)},
        {"xPng", 1, {0x89, 'P', 'N', 'G'}}};
    // Poly and text hold a single item, while list, work and symb hold two each, so both shapes
    // get damaged.
    s.objects = {
        {0x4A8, "poly", OldItem(168, BigBytes{}.Fixed(1).Fixed(2).Fixed(3).Fixed(4)), {}},
        {0xB6,
         "list",
         OldItems(
             {OldRectItem(
                  182, 1, 1, 50, 50,
                  BigBytes{}.Fixed(1).Fixed(1).U16(0x400).U16(0).U16(0).U16(0).U16(0).U16(2).U16(1).U16(0).U16(3).U16(
                      4)),
              OldItem(102, BigBytes{}
                               .Fixed(9)
                               .U16(0)
                               .U16(0)
                               .U16(0)
                               .U16(0)
                               .Fixed(9)
                               .U32(0)
                               .U32(0)
                               .U32(0)
                               .Fixed(9)
                               .U32(0)
                               .U32(0)
                               .U32(0)
                               .PStr("T"))}),
         {}},
        {0xB2,
         "work",
         OldItems({OldRectItem(178, 1, 1, 9, 9,
                               BigBytes{}.U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).F32(1).F32(2).PStr("R")),
                   OldRectItem(209, 1, 1, 2, 2, BigBytes{}.U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).F32(1).F32(2))}),
         {}},
        {0xB1,
         "symb",
         OldItems(
             {OldPointItem(98, 5, 5), OldRectItem(177, 5, 5, 10, 10, BigBytes{}.U16(0x1802).U16(1).U16(0).U16(1))}),
         {}},
        {0xAE, "text", OldRectItem(174, 1, 1, 9, 9, BigBytes{}.U16(0).U16(0).PStr("abc")), {}},
    };
    s.preview = "%PDF";
    return OldPageFile(s);
}

std::string Clip() {
    const int16_t b[4] = {0, 0, 10, 10};
    return OldClipFile({{"line", OldItem(162, BigBytes{}.Fixed(1).Fixed(1).Fixed(2).Fixed(2))},
                        {"xStm", OldStream(9, 0, {OldRectItem(148, 0, 0, 1, 1)}, b)},
                        {"sFld", OldRectItem(193, 1, 1, 2, 2, BigBytes{}.U16(0).U16(0).PStr("x"))}},
                       b, "%PDF");
}

// The length goes along because the bytes contain zeros. The pointer is good only until the call
// returns, since callers pass temporaries.
void Feed(FuzzEntry feed, const std::string& bytes) {
    feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

TEST(OldFormatsFuzz, EveryDamagedByteAndEveryCutIsReadSafely) {
    FuzzSetUp();
    struct Case {
        const char* what;
        std::string file;
        FuzzEntry feed;
    } cases[] = {{"page", Page(), FuzzFeedOldPage},
                 {"clipping", Clip(), FuzzFeedOldClip},
                 {"project", OldSampleProject(), FuzzFeedOldProject}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Feed(c.feed, c.file);
        // The first 256 bytes stay intact in every input and no cut is shorter than that. A file
        // of 300 bytes gives 44 offsets with five feeds each, 220 besides the whole file.
        for (size_t at = 256; at < c.file.size(); ++at) {
            // As the top byte of a big-endian number, 0x7F makes a huge positive value and 0xFF a
            // negative one if read as signed.
            for (uint8_t v : {uint8_t(0x00), uint8_t(0x02), uint8_t(0x7F), uint8_t(0xFF)}) {
                std::string damaged = c.file;
                damaged[at] = char(v);
                Feed(c.feed, damaged);
            }
            Feed(c.feed, c.file.substr(0, at));
        }
    }
}
