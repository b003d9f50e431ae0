// A small side-by-side timing harness for the benchmarks: runs our code and its baseline in turn, reports the
// median time of each and the median of the paired ratios (ours / baseline). Times are the process's processor time,
// which a busy machine disturbs far less than the wall clock and which holds the work of every thread of the process
// (a thread that reads ahead or lays out fonts beside the timed code is counted). `BenchWallNow` gives the wall clock
// for the figures that also want the time spent waiting for the disk.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

struct BenchFigures {
    double ours = 0;     // median seconds
    double baseline = 0; // median seconds
    double ratio = 0;    // median of ours / baseline, pair by pair
};

inline double BenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double BenchNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double BenchWallNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class Work> double BenchTime(Work& work) {
    double start = BenchNow();
    work();
    return BenchNow() - start;
}

// One unrecorded warm-up of each, then `runs` pairs, ours and the baseline alternating so that a drift in the
// machine's speed touches both alike. Each side times itself and returns the seconds of its timed part, so that what
// it does before or after (closing what it opened, releasing what it read) stays out of the figure.
template <class Ours, class Baseline>
BenchFigures BenchCompareTimed(const char* name, int runs, Ours ours, Baseline baseline,
                               const char* baselineName = "raw cairo") {
    ours();
    baseline();
    std::vector<double> a, b, ratios;
    for (int i = 0; i < runs; ++i) {
        double ta = ours();
        double tb = baseline();
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    BenchFigures f{BenchMedian(a), BenchMedian(b), BenchMedian(ratios)};
    std::printf("%-28s ours %9.2f ms   %s %9.2f ms   ratio %.3f   (%d runs, medians)\n", name, f.ours * 1e3,
                baselineName, f.baseline * 1e3, f.ratio, runs);
    std::fflush(stdout);
    return f;
}

// The same with each side timed whole.
template <class Ours, class Baseline>
BenchFigures BenchCompare(const char* name, int runs, Ours ours, Baseline baseline,
                          const char* baselineName = "raw cairo") {
    return BenchCompareTimed(
        name, runs, [&] { return BenchTime(ours); }, [&] { return BenchTime(baseline); }, baselineName);
}

// The number of runs: the first argument, else the default.
inline int BenchRuns(int argc, char** argv, int fallback) {
    if (argc > 1) {
        int n = std::atoi(argv[1]);
        if (n > 0) return n;
    }
    return fallback;
}
