// libFuzzer target: one input through FuzzFeedDxfGroup.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedDxfGroup(data, size);
    return 0;
}
