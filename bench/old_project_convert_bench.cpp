// Converting an old single-file project: generated projects of 250 and 500 pages (four references, designations and
// pins per page, 60 objects on each page) read from their bytes and written as today's project index and page files
// into a file in memory, side by side with the floor of any conversion (the same bytes copied and every 32-bit word
// turned to host order). The two sizes show whether the time grows linearly with the pages.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/edition.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_projects.h"
#include "support/old_file_writer.h"

namespace {

// Each of the 20 rounds adds a line, a rectangle and a text, which gives the 60 objects. Pages
// differ only in their number, so every page carries the same load and the time per page can be
// compared between the two sizes.
std::string OnePage(int n) {
    OldPageContent s;
    s.pageNumber = uint16_t(n);
    s.layers = {{1, 0x300, "Layer", {}}};
    for (int k = 0; k < 20; ++k) {
        double x = 20 + 30 * k;
        s.objects.push_back({0xA2, "line", OldItem(162, BigBytes{}.Fixed(x).Fixed(20).Fixed(x).Fixed(500)), {}});
        s.objects.push_back({0xA4, "rect", OldRectItem(164, x, 100, 20, 40), {}});
        s.objects.push_back(
            {0xAE,
             "text",
             OldItems({OldItem(64, BigBytes{}.U16(0).U16(0).U32(10 << 16).U16(0).U16(256).U32(0)),
                       OldRectItem(174, x, 200, 60, 20, BigBytes{}.U16(0).U16(0).PStr("-K" + std::to_string(k)))}),
             {}});
    }
    return OldPageFile(s);
}

// The project file of `pages` pages: per page a contactor with a contact slot, its contact, a terminal and a motor,
// each with a designation, two pins and a text.
std::string OneProject(int pages) {
    // One buffer per table. The cross-references written below are record positions counted from
    // 1, so the order of appending is what makes them point at the right record.
    BigBytes pge, ken, sym, ans, que, kle, bezRecords, bezTexts;
    BigBytes anl, ort;
    anl.U16(0).U16(0).PStr("A1", 16);
    ort.U16(0).U16(0).PStr("S1", 28);
    uint32_t texts = 0;
    std::vector<std::string> textRuns;
    for (int p = 1; p <= pages; ++p) {
        pge.U16(8)
            .U16(0)
            .U32(kOldSampleDate)
            .U32(kOldSampleDate)
            .U16(1)
            .U16(1)
            .U16(uint16_t(p))
            .U16(0)
            .U32(0)
            .U32(0)
            .U32(0);
        for (int k = 0; k < 4; ++k) {
            // Position of this reference in the whole project, counted from 1: page 2 with k = 1
            // gives 4 * 1 + 1 + 1 = 6.
            uint16_t index = uint16_t(4 * (p - 1) + k + 1);
            static constexpr uint16_t kKinds[4] = {0x0D01, 0x0501, 0x0B01, 0x0101};
            ken.I16(1).I16(0).I16(int16_t(index)).U16(0).U16(1).U16(1).PStr("K" + std::to_string(index), 8);
            // The contact (k = 1) links back to the contactor just before it, and the contactor's
            // slot names the que record of its page. On page 2 contact 6 links to 5, and contactor
            // 5 has slot 2.
            uint16_t link = k == 1 ? uint16_t(index - 1) : 0, slot = k == 0 ? uint16_t(p) : 0;
            sym.U16(0).U16(kKinds[k]).U16(5).U16(uint16_t(k)).U16(uint16_t(100 + 10 * k)).U16(200).U16(uint16_t(p));
            // The contact has no text and stores 0. The others take the next text number, in step
            // with the push to textRuns below, so text n is textRuns[n - 1].
            sym.U16(index).U16(link).U16(slot).U16(0).U16(uint16_t(k == 1 ? 0 : ++texts));
            // Two pins per reference, so reference i owns pin records 2i - 1 and 2i.
            ans.U16(index).U32(0x01000001).U16(index).U32(0x01000002);
            if (k != 1) textRuns.push_back("Device " + std::to_string(index));
        }
        // Record p names the contact of page p, the other end of the contactor's slot.
        que.U16(1).U16(0).U16(uint16_t(4 * (p - 1) + 2));
        // First pin of the page's terminal: on page 1 the terminal is reference 3, and 2 * 2 + 1 =
        // 5 is its first pin record.
        kle.U16(0).U16(0).U16(uint16_t(2 * (4 * (p - 1) + 2) + 1)).U16(0).U16(0).U16(0);
    }
    // Texts start after 16 bytes and one 4-byte offset per text, so the count must be final here:
    // 250 pages have 750 texts and start at 3016.
    uint32_t offset = 8 + 8 + 4 * texts;
    for (const std::string& t : textRuns) {
        bezRecords.U32(offset);
        BigBytes run;
        run.PStr(t).PStr("").PStr("").PStr("");
        offset += uint32_t(run.size());
        bezTexts.Raw(run.b);
    }
    std::string titTexts = ToString(BigBytes{}.PStr("").PStr("Plant").PStr("Hall").b);
    return OldProjectFile({{"Proj", OldProjectSettings(kOldSampleDate, kOldSampleDate, 0, 0)},
                           {"aPge", ToString(pge.b)},
                           {"aAnl", ToString(anl.b)},
                           {"aOrt", ToString(ort.b)},
                           {"aKen", ToString(ken.b)},
                           {"aSym", ToString(sym.b)},
                           {"aAns", ToString(ans.b)},
                           {"aQue", ToString(que.b)},
                           {"aKle", ToString(kle.b)},
                           {"hBez", OldTextTable(4, texts, ToString(bezRecords.b), ToString(bezTexts.b))},
                           {"hTit", OldTextTable(0, 0, "", titTexts)}});
}

} // namespace

int main(int argc, char** argv) {
    EditionSet(Edition::Zarvo);
    int runs = BenchRuns(argc, argv, 5);
    std::vector<std::string> pages;
    for (int n = 1; n <= 500; ++n)
        pages.push_back(OnePage(n));
    // One memory file takes every output in turn, which keeps the disk out of the timing.
    int fd = ::memfd_create("bench", MFD_CLOEXEC);
    if (fd < 0) return 1;
    std::vector<uint8_t> copy;
    // Read again in the exit status, so the compiler cannot drop the swapping loop.
    uint32_t sink = 0;
    BenchFigures f[2];
    int sizes[2] = {250, 500};
    bool failed = false;
    for (int i = 0; i < 2; ++i) {
        int count = sizes[i];
        std::string project = OneProject(count);
        std::string name = "convert " + std::to_string(count) + " pages";
        auto swapCopy = [&](const std::string& b) {
            copy.assign(b.begin(), b.end());
            // One to three bytes left over at the end are copied but not swapped.
            for (size_t k = 0; k + 4 <= copy.size(); k += 4)
                sink += __builtin_bswap32(*reinterpret_cast<uint32_t*>(copy.data() + k));
        };
        f[i] = BenchCompare(
            name.c_str(), runs,
            [&] {
                // Zeroed first, since the release below runs even when the import failed.
                OldProjectRecord r{};
                if (ProImportChunks(reinterpret_cast<const uint8_t*>(project.data()), project.size(), r) != kStatusOK)
                    failed = true;
                ::ftruncate(fd, 0);
                ::lseek(fd, 0, SEEK_SET);
                if (ProConvertWriteIndex(fd, r) != kStatusOK) failed = true;
                ProImportRelease(r);
                for (int n = 0; n < count; ++n) {
                    OldPageImport page{};
                    const std::string& b = pages[size_t(n)];
                    if (DocImportImage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), page) == kStatusOK) {
                        ::ftruncate(fd, 0);
                        ::lseek(fd, 0, SEEK_SET);
                        // Truncating leaves the file position where it was; without the seek
                        // before this, a write there would leave a gap of zeros in front.
                        static_cast<void>(DocConvertWrite(page, fd));
                    } else {
                        // A failed page skips its write and would make the run look faster, so the
                        // flag is reported at the end.
                        failed = true;
                    }
                    DocImportRelease(page);
                }
            },
            [&] {
                // The same bytes as the conversion reads: the project once, then its pages.
                swapCopy(project);
                for (int n = 0; n < count; ++n)
                    swapCopy(pages[size_t(n)]);
            },
            "copy+swap");
    }
    // A ratio near 1 means linear growth: 50 ms for 250 pages and 110 ms for 500 give 0.200 and
    // 0.220 ms per page, ratio 1.10.
    std::printf("time per page: %.3f ms at 250 pages, %.3f ms at 500 pages (ratio %.2f)\n", f[0].ours * 1e3 / 250,
                f[1].ours * 1e3 / 500, (f[1].ours / 500) / (f[0].ours / 250));
    ::close(fd);
    if (failed) std::printf("a conversion failed\n");
    return failed || sink == 1 ? 1 : 0;
}
