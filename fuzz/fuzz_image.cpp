// libFuzzer target: one input through FuzzFeedImage.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedImage(data, size);
    return 0;
}
