// libFuzzer target: one input through FuzzFeedPage.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedPage(data, size);
    return 0;
}
