// libFuzzer target: one input through FuzzFeedLegacy.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedLegacy(data, size);
    return 0;
}
