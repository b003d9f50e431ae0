// libFuzzer target: one input through FuzzFeedHeader.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedHeader(data, size);
    return 0;
}
