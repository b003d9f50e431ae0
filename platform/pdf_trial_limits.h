// The limits under which a PDF page is first drawn in a process of its own (orvanta-pdf-trial) before the program
// draws it: a page that passes one of them is refused.
#pragma once

#include <cstdint>

// Processor time: the process is ended by SIGXCPU past this many seconds.
constexpr int kPdfTrialCpuSeconds = 1;
// Address space, the program's libraries included.
constexpr uint64_t kPdfTrialMemoryBytes = uint64_t(512) << 20;
// Stack of the thread that draws.
constexpr uint64_t kPdfTrialStackBytes = uint64_t(4) << 20;
// Time on the clock, for a process that waits instead of working: the program ends it past this many
// milliseconds.
constexpr int kPdfTrialWallMilliseconds = 3000;
// The side of the bitmap the page is drawn into.
constexpr int kPdfTrialBitmapSize = 64;
