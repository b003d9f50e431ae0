/*
 * Copies the corpus project into the test's own folder and opens that copy, on top of a blank
 * project that must be set up first.
 */
#include "support/sample_project.h"

#include <filesystem>

#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/project_package.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"

void SampleProjectTest::SetUp() {
    std::filesystem::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", package);
    TestProjectOpen();
    pro.url = package;
    ASSERT_EQ(ProOpenMain(package), 0);
}

void SampleProjectTest::TearDown() {
    // The views go first, while the page table still lists them.
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    TestProjectClose();
}
