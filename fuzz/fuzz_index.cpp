// libFuzzer target: one input through FuzzFeedIndex.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedIndex(data, size);
    return 0;
}
