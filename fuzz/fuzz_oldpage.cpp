// libFuzzer target: one input through FuzzFeedOldPage.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedOldPage(data, size);
    return 0;
}
