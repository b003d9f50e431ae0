// libFuzzer target: one input through FuzzFeedPdf.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedPdf(data, size);
    return 0;
}
