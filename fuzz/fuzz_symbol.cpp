// libFuzzer target: one input through FuzzFeedSymbol.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFeedSymbol(data, size);
    return 0;
}
