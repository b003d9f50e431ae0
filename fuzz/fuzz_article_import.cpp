// libFuzzer target: one input through FuzzFeedArticleImport.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedArticleImport(data, size);
    return 0;
}
