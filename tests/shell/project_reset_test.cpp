// A fresh project record from the preferences, filled, then closed back to nothing.
#include "shell/project_reset.h"

#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "shell/preferences.h"
#include "support/overrides.h"

// Fills the preferences with recognisable values and checks that ProjectReset carries them into
// the global project record, then fills a project with tables, a print record and one page and
// checks that ProjectDispose empties it again.
TEST(ProInitFromPreferences, AFreshRecordComesFromThePreferences) {
    Override<PrfRecord> preferences(prf);
    PrfSetDefaults(prf);
    prf.PrfDocOption = 0x1234;
    prf.PrfPageFormat = 9;
    prf.PrfKenNormIdx = 1;
    prf.PrfLogo = 0x45544101;
    prf.PrfMaxPages = 2500;
    prf.PrfConNumber = 2;
    prf.PrfKenFmtIdx = 0xC05;
    // Stale values go in first, so the zeros expected below prove that the reset clears these
    // fields.
    pro.flags = 0xFFFF;
    pro.docTime = 77;
    ProjectReset();
    EXPECT_EQ(pro.flags, 0u);
    EXPECT_EQ(pro.docTime, 0u);
    EXPECT_EQ(pro.create, DateGetToday());
    EXPECT_EQ(pro.modify, pro.create);
    EXPECT_EQ(pro.option, 0x1234u);
    EXPECT_EQ(pro.newPageFormat, 9);
    EXPECT_EQ(pro.norm, 1u);
    // The test sets neither this value nor the device sort through prf; both must come out of the
    // defaults or the reset itself.
    EXPECT_EQ(pro.hide, 65535u);
    EXPECT_EQ(pro.deviceSort, 4u);
    EXPECT_EQ(pro.logo, 0x45544101u);
    EXPECT_EQ(pro.pages, 2500u);
    EXPECT_EQ(pro.connum, 2u);
    EXPECT_EQ(pro.bmk, 0xC05u);
    // Not a plain copy of bmk: 0xC05 there goes with 0x402 here.
    EXPECT_EQ(pro.bmkCompact, 0x402u);
    EXPECT_EQ(pro.pgeData, nullptr); // no table is made here
}

TEST(ProInitFromPreferences, ClosingReleasesEverything) {
    ProjectReset();
    pro.url = "/tmp/Project.vrf";
    ProCreateTables();
    ProjectExtCreate();
    ProTimeStart();
    pro.print = GraphicPrintNew(0);
    GraphicRecord* page = GraphicCreatePage(1, 0);
    ASSERT_NE(page, nullptr);
    uint32_t p = PgeAddForView(page, kPageMarked);
    // The first page gets index 1, as 0 stands for no page.
    ASSERT_EQ(p, 1u);
    EXPECT_EQ(PgeGetView(p), page);
    EXPECT_EQ(page->owner, 1);
    EXPECT_EQ(PgeGetNumber(p), 1);
    // Masked, so other flags may be set as well.
    EXPECT_EQ(PgeGetFlags(p) & (kPageUsed | kPageMarked), kPageUsed | kPageMarked);
    EXPECT_EQ(AnlCount(), 1u); // the first page names the project's first "=" and "+" names
    EXPECT_EQ(OrtCount(), 1u);
    // Run before disposal so that the map checks at the end have page 1's entry to see removed.
    PgeMapRebuild();
    ProjectDispose(); // disposes the page's drawing record with the page table
    EXPECT_EQ(pro.pgeData, nullptr);
    EXPECT_EQ(pro.extensions, nullptr);
    EXPECT_EQ(pro.print, nullptr);
    EXPECT_TRUE(pro.url.empty());
    EXPECT_EQ(pro.mappedPages, 0u);
    EXPECT_EQ(PgeMapGet(1), 0u);
}
