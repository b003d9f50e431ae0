// libFuzzer target: one input through FuzzFeedKeyLines.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedKeyLines(data, size);
    return 0;
}
