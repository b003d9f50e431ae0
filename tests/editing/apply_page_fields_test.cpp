// Applying the texts of a page's dynamic fields: page numbers with everything that depends on them, page texts and
// the page's "=" name.
#include "editing/apply_page_fields.h"

#include <gtest/gtest.h>

#include "core/modified_marks.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "lists/xref_links.h"
#include "platform/dialog.h"
#include "render/fields.h"
#include "support/graphic_handle.h"
#include "support/overrides.h"
#include "support/project_fixture.h"

namespace {

class ApplyPageFields : public ProjectTest {
protected:
    GraphicHandle PageView(uint32_t page) {
        GraphicHandle g = NewTestPage(uint16_t(PgeGetNumber(page)));
        g->owner = int32_t(page);
        return g;
    }
    std::string PageText(uint32_t page, int n) {
        ShortString s;
        PgeGetText(s, page, n);
        return Str(s);
    }
};

TEST_F(ApplyPageFields, PageNumbersAreCheckedThenMoveEveryCodeOfThePageAndRelink) {
    uint32_t p3 = AddPage(3), p4 = AddPage(4), p6 = AddPage(6);
    pro.pages = 50;
    uint32_t fwd = AddRef(kRefForward, p3, 35);
    uint32_t back = AddRef(kRefBackward, p4, 41);
    uint32_t later = AddRef(kRefBackward, p6, 61);
    SymRefRelinkAllPages();
    ASSERT_EQ(SymRefGetMain(fwd), back);
    GraphicHandle g = PageView(p3);
    struct Case {
        const char* typed;
        int32_t status;
    } refused[] = {{"6", kMessagePageNumberUsed}, {"51", kMessagePageNumberRange}, {"0", kMessagePageNumberRange}};
    for (const Case& c : refused) {
        ShortString text = S(c.typed);
        EXPECT_EQ(EditApplyPageNumber(g.get(), text), c.status) << c.typed;
        EXPECT_EQ(PgeGetNumber(p3), 3) << c.typed;
    }
    ShortString text = S("5");
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0);
    EXPECT_EQ(PgeGetNumber(p3), 5);
    EXPECT_EQ(g->pageNumber, 5);
    EXPECT_EQ(PgeMapGet(5), p3);
    EXPECT_EQ(SymRefGetLage(fwd), 55) << "shifted by 20";
    EXPECT_EQ(SymRefGetMain(fwd), later) << "page 4 now lies before; the next backward point is on page 6";
    EXPECT_EQ(SymRefGetMain(back), 0u);
    EXPECT_TRUE(pro.flags & kProModified);
}

TEST_F(ApplyPageFields, AnAutomaticSaveRunsOnlyWhenAskedAndInstalled) {
    uint32_t p = AddPage(1);
    pro.pages = 50;
    GraphicHandle g = PageView(p);
    int saves = 0;
    Override<void (*)()> hook(EditPageNumberSaveHook, nullptr);
    Override<uint32_t> option(prf.PrfAppOption, prf.PrfAppOption | 0x200);
    ShortString text = S("2");
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0) << "without the project lifecycle nothing is saved";
    static int* counter = nullptr;
    counter = &saves;
    EditPageNumberSaveHook = [] { ++*counter; };
    text = S("3");
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0);
    EXPECT_EQ(saves, 1);
    text = S("3");
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0);
    EXPECT_EQ(saves, 1) << "the same number changes nothing";
}

TEST_F(ApplyPageFields, PageTextsAndTheTypedFieldText) {
    uint32_t p = AddPage(1);
    GraphicHandle g = PageView(p);
    TextItemHead head{};
    head.code = kMainItemBit | kKindFeld;
    head.frame = {10, 10, 100, 12};
    head.fieldCode = kFieldGroupPage | 1;
    ObjNewText(g.get(), head, "", FourCC('f', 'e', 'l', 'd'), 0);
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), 1), S("")), 0);
    EXPECT_EQ(PageText(p, 1), "-") << "an emptied page text 1 shows a dash";
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), 1), S("Motors")), 0);
    EXPECT_EQ(PageText(p, 1), "Motors");
    EditApplyPageText(S("four"), p, 4);
    EXPECT_EQ(PageText(p, 4), "four");
}

TEST_F(ApplyPageFields, ATypedPlantNameIsAddedAndTheOldOneLosesAUse) {
    uint32_t p = AddPage(1);
    uint32_t old = AnlAppend(S("A1"));
    PgeSetAnl(p, old);
    AnlRetain(old); // a second page uses it too
    uint32_t before = AnlCount();
    EXPECT_EQ(EditApplyPageAnl(S("b2"), p, 0x400), 0);
    ASSERT_EQ(AnlCount(), before + 1);
    uint32_t now = PgeGetAnl(p);
    ShortString name;
    AnlGetText(name, now, 0);
    EXPECT_EQ(Str(name), "B2") << "capitals with 0x400";
    EXPECT_EQ(AnlGetUsed(now), 1);
    EXPECT_EQ(AnlGetUsed(old), 1);
}

TEST_F(ApplyPageFields, ACanvasFieldKeepsExactlyTheTypedText) {
    TestGraphic canvas(1, kGraphicCanvas);
    FieldItemHead h{};
    h.code = 0xC1;
    h.frame = {0, 0, 20, 8};
    ObjNewField(canvas.g, h, S("old"), FourCC('s', 'K', 'e', 'n'), 0);
    EditApplyCanvasField(canvas.g, ObjIndexEntry(canvas.g, 1), S("=A1+S2-K 1"));
    EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(canvas.g, ObjIndexEntry(canvas.g, 1)->offset))), "=A1+S2-K 1");
}

} // namespace
