// orvanta-thumbnailer: a file manager's thumbnail of a page file or a project package, from the preview the item
// already stores (see fileformats/preview_thumbnail.h). Called by the desktop's thumbnail service as
//     orvanta-thumbnailer [-s SIZE] INPUT OUTPUT.png
// Exit status 0 when the PNG was written; 1 when the item has no stored preview (or it cannot be read); 2 for a
// command line it does not understand or a PNG it cannot write.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fileformats/preview_thumbnail.h"
#include "platform/pdf.h"

namespace {

constexpr int kDefaultSize = 256;
// A preview stream that decodes to more than this is refused: a thumbnail needs no more, and the input is untrusted.
constexpr uint64_t kDecodedCeiling = uint64_t(64) << 20;

int Usage() {
    std::fputs("usage: orvanta-thumbnailer [-s SIZE] INPUT OUTPUT.png\n", stderr);
    return 2;
}

// A size of 1 to 5 decimal digits; -1 for anything else.
int ParseSize(std::string_view text) {
    if (text.empty() || text.size() > 5) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value > 0 ? value : -1;
}

} // namespace

int main(int argc, char** argv) {
    int size = kDefaultSize;
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "-s") == 0) {
        if (at + 1 >= argc || (size = ParseSize(argv[at + 1])) < 0) return Usage();
        at += 2;
    }
    if (argc - at != 2 || argv[at][0] == '\0' || argv[at + 1][0] == '\0') return Usage();
    PdfSetDecodedCeiling(kDecodedCeiling);
    int result = ThumbnailWrite(argv[at], argv[at + 1], size);
    if (result == 1) std::fprintf(stderr, "orvanta-thumbnailer: %s has no usable stored preview\n", argv[at]);
    if (result == 2) std::fprintf(stderr, "orvanta-thumbnailer: cannot write %s\n", argv[at + 1]);
    return result;
}
