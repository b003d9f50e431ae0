// Start-up shared by every fuzz target: PDF streams are refused at 2 MB instead of 256 MB. Decompression bombs up to
// the program's own ceiling take about a minute each under the sanitizers, longer than the fuzzer's time-out, and
// the same checks refuse them at either size.
#include "platform/pdf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PdfSetDecodedCeiling(uint64_t(2) << 20);
    return 0;
}
