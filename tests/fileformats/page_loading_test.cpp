// Pages of the open project loaded on demand from the sample package, refreshed, and released again.
#include "fileformats/page_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "fileformats/project_package.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/xref_page.h"

namespace {

class PageLoading : public ::testing::Test {
protected:
    void SetUp() override { TestProjectOpen(); }
    void TearDown() override {
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
    static void OpenSample() {
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
    }
};

TEST_F(PageLoading, APageOfThePackageIsLoadedOnDemandAndReleasedAgain) {
    OpenSample();
    ASSERT_GE(PgeCount(), 1u);
    const uint32_t page = 1;
    ASSERT_EQ(PgeGetView(page), nullptr);
    ASSERT_EQ(DocLoadPage(page), 0);
    GraphicRecord* g = PgeGetView(page);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->owner, int32_t(page));
    EXPECT_EQ(g->pageNumber, uint16_t(PgeGetNumber(page)));
    EXPECT_GT(ObjIndexCount(g), 0);
    // Loaded already: the same record, refreshed again.
    ASSERT_EQ(DocLoadPage(page), 0);
    EXPECT_EQ(PgeGetView(page), g);
    // Shown or modified pages are kept; an idle page goes.
    for (uint16_t keep : {kPageShown, kPageModified, kPageKeep}) {
        PgeSetFlags(page, keep);
        PgeDisposeViewIfIdle(page);
        EXPECT_EQ(PgeGetView(page), g) << keep;
        PgeClearFlags(page, keep);
    }
    PgeDisposeViewIfIdle(page);
    EXPECT_EQ(PgeGetView(page), nullptr);
    PgeDisposeViewIfIdle(999); // an unused index is ignored
}

TEST_F(PageLoading, PagesThatCannotBeLoadedGiveAStatusAndNoDrawing) {
    OpenSample();
    EXPECT_EQ(DocLoadPage(0), -1);
    EXPECT_EQ(DocLoadPage(PgeCount() + 1), -1);
    PageRecord unnumbered{};
    unnumbered.state = kPageUsed;
    uint32_t blank = PgeAdd(unnumbered);
    EXPECT_EQ(DocLoadPage(blank), -1);
    PageRecord missing{};
    missing.state = kPageUsed;
    missing.number = 77;
    missing.file = 77; // no such page file in the package
    uint32_t lost = PgeAdd(missing);
    EXPECT_NE(DocLoadPage(lost), 0);
    EXPECT_EQ(PgeGetView(lost), nullptr);
    pro.url.clear();
    EXPECT_NE(DocLoadPage(1), 0);
    EXPECT_EQ(PgeGetView(1), nullptr);
}

TEST_F(PageLoading, RefreshingGivesLogosTheProjectLogoAndTextsAtLeastSingleLineSpacing) {
    pro.logo = SymbolGetSign(ShortStringFrom("EIB007"));
    GraphicRecord* g = GraphicCreatePage(1, 0);
    uint8_t logo[32] = {};
    StoreU32(logo + 20, SymbolGetSign(ShortStringFrom("ETA001")));
    StoreI32(logo + 24, 3);
    StoreI32(logo + 28, 9);
    ObjNewLogo(g, logo, 0);
    ObjNewLogo(g, logo, 0);
    ObjDelete(g, ObjIndexEntry(g, 2));
    Pen.lineSpacing = 128; // half spacing, as older pages may hold
    TextItemHead head{kKindText, 0, {0, 0, 100, 20}, 0, 0};
    ObjNewText(g, head, "Motor", FourCC("text"), 0);
    Pen.lineSpacing = 384;
    ObjNewText(g, head, "Wide", FourCC("text"), 0);
    DocRefreshPageObjects(g);

    auto item = [&](int32_t object, uint16_t code) -> uint8_t* {
        ObjectEntry* e = ObjIndexEntry(g, object);
        for (uint8_t* it = ObjItemFirst(g, e->offset); it; it = ObjItemNext(g, e->offset, it))
            if (LoadU16(it) == code) return it;
        return nullptr;
    };
    uint8_t* shown = item(1, kKindLogo);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(LoadU32(shown + 20), pro.logo);
    EXPECT_EQ(LoadI32(shown + 24), 85);
    EXPECT_EQ(LoadI32(shown + 28), 1);
    uint8_t* deleted = item(2, kKindLogo);
    EXPECT_EQ(LoadI32(deleted + 28), 9) << "deleted objects are left alone";
    EXPECT_EQ(LoadU16(item(3, kItemTextStyle) + 14), 256);
    EXPECT_EQ(LoadU16(item(4, kItemTextStyle) + 14), 384);
    GraphicDispose(g);
}

class PageRefresh : public ProjectTest {};

// The refresh leaves no wire-trace mark on any object, deleted ones included, whether or not the page holds
// interruption points to relink; a page with points has them joined through their wire.
TEST_F(PageRefresh, InterruptionPointsAreRelinkedAndNoTraceMarkIsLeft) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    for (bool points : {false, true}) {
        uint32_t b = AddRef(kRefBackward, p2, 20), f = AddRef(kRefForward, p2, 29);
        GraphicHandle g = NewXrefPage(p2, 2);
        uint8_t logo[32] = {};
        ObjNewLogo(g.get(), logo, 0);
        DrawWire(g.get(), 300, 300, 400, 300);
        ObjDelete(g.get(), ObjIndexEntry(g.get(), 2));
        if (points) DrawConnectionField(g.get(), 10, 50, b, 0x100);
        DrawWire(g.get(), 10, 50, 900, 80);
        if (points) DrawConnectionField(g.get(), 900, 80, f, 0x100);
        int32_t n = ObjIndexCount(g.get());
        for (int32_t i = 1; i <= n; ++i)
            ObjIndexEntry(g.get(), i)->status |= TraceMark; // marks an interrupted trace could have left
        DocRefreshPageObjects(g.get());
        for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i)
            EXPECT_EQ(ObjIndexEntry(g.get(), i)->status & TraceMark, 0u) << "object " << i << ", points " << points;
        EXPECT_EQ(SymRefGetLink(f), points ? b : 0u) << "points " << points;
        EXPECT_EQ(SymRefGetLink(b), points ? f : 0u) << "points " << points;
    }
    static_cast<void>(p1);
}

} // namespace
