// libFuzzer target: one input through FuzzFeedOldClip.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedOldClip(data, size);
    return 0;
}
