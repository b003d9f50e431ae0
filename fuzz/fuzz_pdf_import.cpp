// libFuzzer target: one input through FuzzFeedPdfContent.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedPdfContent(data, size);
    return 0;
}
