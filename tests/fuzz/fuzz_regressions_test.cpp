// Every input that ever made a fuzz target crash, hang or leak, fed again to the reader it broke. The files live in
// fuzz/regressions/<target>/; a reader that breaks on one of them again fails this suite (or is stopped by its
// time-out) in the normal test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> RegressionFiles(const std::string& target) {
    std::vector<fs::path> files;
    fs::path folder = fs::path(TestSourceDir()) / "fuzz" / "regressions" / target;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegressions : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegressions, EveryKeptInputIsReadSafely) {
    const FuzzTarget& target = GetParam();
    // The inputs are fed as the fuzz targets ran them, with their settings.
    FuzzSetUp();
    for (const fs::path& file : RegressionFiles(target.name)) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(in.bad());
        target.feed(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

} // namespace
