// libFuzzer target: one input through FuzzFeedClip.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedClip(data, size);
    return 0;
}
