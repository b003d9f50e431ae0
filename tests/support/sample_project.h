// The sample project of the test corpus opened from a copy of its package in a temporary folder, for tests that
// export, print or read back its pages without changing the corpus.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

// A GoogleTest fixture: the copy `package` is the open project (`pro.url`); every page view it loaded is disposed
// and the project closed after the test.
class SampleProjectTest : public ::testing::Test {
protected:
    TempFolder temp;
    std::string package = temp / "Sample.vrf";

    void SetUp() override;
    void TearDown() override;
};
