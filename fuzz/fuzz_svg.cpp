// libFuzzer target: one input through FuzzFeedSvg.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedSvg(data, size);
    return 0;
}
