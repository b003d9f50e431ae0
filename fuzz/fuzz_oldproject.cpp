// libFuzzer target: one input through FuzzFeedOldProject.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedOldProject(data, size);
    return 0;
}
