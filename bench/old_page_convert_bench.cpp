// Converting old binary pages: 250 and 500 generated pages of 60 objects each, each read from its bytes and written
// as today's page file into a file in memory, side by side with the floor of any conversion (the same bytes copied
// and every 32-bit word turned to host order). The two sizes show whether the time grows linearly with the pages.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/edition.h"
#include "fileformats/old_pages.h"
#include "support/old_file_writer.h"

namespace {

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

} // namespace

int main(int argc, char** argv) {
    EditionSet(Edition::Zarvo);
    int runs = BenchRuns(argc, argv, 5);
    std::vector<std::string> pages;
    for (int n = 1; n <= 500; ++n)
        pages.push_back(OnePage(n));
    int fd = ::memfd_create("bench", MFD_CLOEXEC);
    if (fd < 0) return 1;
    std::vector<uint8_t> copy;
    uint32_t sink = 0;
    BenchFigures f[2];
    int sizes[2] = {250, 500};
    for (int i = 0; i < 2; ++i) {
        int count = sizes[i];
        std::string name = "convert " + std::to_string(count) + " pages";
        f[i] = BenchCompare(
            name.c_str(), runs,
            [&] {
                for (int n = 0; n < count; ++n) {
                    OldPageImport page{};
                    const std::string& b = pages[size_t(n)];
                    if (DocImportImage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), page) == kStatusOK) {
                        ::ftruncate(fd, 0);
                        ::lseek(fd, 0, SEEK_SET);
                        static_cast<void>(DocConvertWrite(page, fd));
                    }
                    DocImportRelease(page);
                }
            },
            [&] {
                for (int n = 0; n < count; ++n) {
                    const std::string& b = pages[size_t(n)];
                    copy.assign(b.begin(), b.end());
                    for (size_t k = 0; k + 4 <= copy.size(); k += 4)
                        sink += __builtin_bswap32(*reinterpret_cast<uint32_t*>(copy.data() + k));
                }
            },
            "copy+swap");
    }
    std::printf("time per page: %.3f ms at 250 pages, %.3f ms at 500 pages (ratio %.2f)\n", f[0].ours * 1e3 / 250,
                f[1].ours * 1e3 / 500, (f[1].ours / 500) / (f[0].ours / 250));
    ::close(fd);
    return sink == 1 ? 1 : 0;
}
