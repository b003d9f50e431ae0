// libFuzzer target: one input through FuzzFeedTranslation.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedTranslation(data, size);
    return 0;
}
