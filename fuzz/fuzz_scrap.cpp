// libFuzzer target: one input through FuzzFeedScrap.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedScrap(data, size);
    return 0;
}
