// The terminal plan computed with a display: the progress window steps once per page record and is gone when the
// command returns.
#include <gtest/gtest.h>

#include <vector>

#include "core/page_table.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "lists/wiring_tables.h"
#include "platform/dialog.h"
#include "support/project_fixture.h"
#include "support/xref_page.h"
#include "ui/progress_window.h"

namespace {

class WiringProgress : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // The bar is read at each step while the window is still open; afterwards there is none to
        // ask.
        ProgressSetStepObserver([this] { steps.push_back(ControlGetProgress(ProgressCurrentBar())); });
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it has to go before the fixture does.
        ProgressSetStepObserver({});
        // The test released its pages into the page table, so they are disposed of here, while the
        // project still exists.
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        ProjectTest::TearDown();
    }
    std::vector<double> steps;
};

TEST_F(WiringProgress, ThePlanStepsThroughEveryPageRecord) {
    for (int16_t n = 1; n <= 4; ++n) {
        uint32_t p = AddPage(n);
        PgeSetFlags(p, kPageKeep | kPageUsed);
        PgeSetView(p, NewXrefPage(p, n).release());
    }
    // Without a terminal the command would return kMessageNoTerminal instead of 0.
    uint32_t t = AddRef(kSymTerminal | kSymOwnTag, 1, 10);
    SymRefSetLink(t, KleAdd(t));
    EXPECT_EQ(KleCreatePlanFromWiring(false), 0);
    // Four page records give four steps, with the bar counting from 0 to 3.
    EXPECT_EQ(steps, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(ProgressCurrentBar(), nullptr) << "the window is closed when the plan is done";
}

} // namespace
