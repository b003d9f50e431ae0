// libFuzzer target: one input through FuzzFeedArticles.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedArticles(data, size);
    return 0;
}
