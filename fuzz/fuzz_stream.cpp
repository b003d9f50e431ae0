// libFuzzer target: one input through FuzzFeedStream.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedStream(data, size);
    return 0;
}
