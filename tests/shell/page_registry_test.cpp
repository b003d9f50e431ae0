// The shared project record of the single-page editions: pages of open documents entering and leaving `pro`, the
// middle edition's word page map and the smallest edition's byte map, with the edition set for each case and put
// back afterwards.
#include "shell/page_registry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "lists/device_list.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "lists/parts_list.h"
#include "render/fields.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"

namespace {

constexpr uint16_t kDesignationField = 0xC1;

// One placed symbol: its kind and the text of its designation field.
struct Placed {
    uint32_t kind;
    const char* designation;
    const char* connection = nullptr; // the text of a connection-label field, when the symbol has one
};

// The record `pro` as a single-page edition makes it at start-up; the edition and an empty fullest-edition map are
// restored at the end.
class PageRegistry : public ::testing::Test {
protected:
    void Use(Edition edition) {
        EditionSet(edition);
        ProReset();
    }
    void TearDown() override {
        for (GraphicHandle& g : pages_)
            if (g && g->owner > 0) PgeUnregisterView(g.get());
        pages_.clear();
        ProRelease();
        EditionSet(saved_);
        PgeMapClear();
    }

    // A page document's drawing record as a page file gives it: one symbol group per entry with a designation
    // field, and a page-number field when `numberText` is given. Not registered yet; the test keeps it as the
    // document's window would.
    GraphicRecord* MakePage(int16_t number, std::initializer_list<Placed> symbols, const char* numberText = nullptr) {
        pages_.push_back(NewTestPage(uint16_t(number), 0));
        GraphicRecord* g = pages_.back().get();
        g->pageNumber = number;
        float x = 40;
        for (const Placed& s : symbols) {
            ObjNewSymbolBegin(g, {x - 10, 40, 20, 20}, 0, 0);
            SymbItem item{};
            item.head = {kKindSymb, sizeof(SymbItem)};
            item.frame = {x - 10, 40, 20, 20};
            item.kind = s.kind;
            ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, 50});
            FieldItemHead field{};
            field.code = kDesignationField;
            field.frame = {x, 62, 20, 8};
            field.argument = s.kind;
            ObjNewField(g, field, S(s.designation), FourCC("sFld"), 0);
            if (s.connection) {
                FieldItemHead label{};
                label.code = 0xC5;
                label.frame = {x, 72, 20, 8};
                ObjNewField(g, label, S(s.connection), FourCC("sFld"), 0);
            }
            ObjNewSymbolEnd(g);
            x += 40;
        }
        if (numberText) {
            std::string text = numberText;
            TextItemHead head{};
            head.code = kMainItemBit | kKindFeld;
            head.frame = {400, 300, 60, 12};
            head.fieldCode = kFieldGroupPage;
            head.length = int16_t(text.size());
            ObjNewText(g, head, text.data(), FourCC("feld"), 0);
        }
        return g;
    }
    // The reference of the page's n-th symbol (from 0).
    static uint32_t RefOf(GraphicRecord* g, int n) {
        int seen = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || ObjStatusKind(e->status) != kKindSymb) continue;
            if (seen++ == n) return ItemU32(ObjFindMainItem(g, e->offset), offsetof(FieldItemHead, reference));
        }
        return 0;
    }
    // Live references carrying a tag, and the tags with their use counts.
    static std::vector<int16_t> TagUses() {
        std::vector<int16_t> uses;
        for (uint32_t t = 1; t <= KenCount(); ++t)
            if (KenGetUsed(t) > 0) uses.push_back(KenGetUsed(t));
        return uses;
    }

    Edition saved_ = EditionCurrent();
    std::vector<GraphicHandle> pages_;
};

TEST_F(PageRegistry, StartUpMakesEachEditionsTablesAndShutDownReleasesThem) {
    struct Case {
        Edition edition;
        bool pages, tags, terminals, boxes;
    } cases[] = {
        {Edition::Dornel, true, true, false, false},
        {Edition::Fennik, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edition));
        Use(c.edition);
        EXPECT_EQ(pro.flags, 1u);
        EXPECT_EQ(pro.pages, 999u) << "fixed, whatever the preferences say";
        EXPECT_NE(pro.symData, nullptr);
        EXPECT_NE(pro.symTexts, nullptr);
        EXPECT_EQ(pro.pgeData != nullptr, c.pages);
        EXPECT_EQ(pro.anlData != nullptr, c.pages);
        EXPECT_EQ(pro.kenData != nullptr, c.tags);
        EXPECT_EQ(pro.queData != nullptr, c.tags);
        EXPECT_EQ(pro.conData != nullptr, c.tags);
        EXPECT_EQ(pro.kleData != nullptr, c.terminals);
        EXPECT_EQ(pro.boxData != nullptr, c.boxes);
        if (c.edition == Edition::Fennik) { EXPECT_EQ(pro.newPageFormat, 0); }
        EXPECT_EQ(pro.mappedPages, 0u);
        ProRelease();
        EXPECT_EQ(pro.symData, nullptr);
        EXPECT_EQ(pro.pgeData, nullptr);
        EXPECT_EQ(pro.conData, nullptr);
        EXPECT_EQ(pro.flags, 0u);
    }
}

TEST_F(PageRegistry, TwoDocumentsPlacingOneDeviceShareItsTagAndClosingOneLeavesOneUse) {
    Use(Edition::Dornel);
    GraphicRecord* one = MakePage(1, {{kSymMain | kSymDevice, "-K1"}});
    GraphicRecord* two = MakePage(2, {{kSymMain | kSymDevice, "-K1"}, {kSymMain | kSymDevice, "-K2"}});
    ASSERT_EQ(PgeRegisterView(one), 0);
    ASSERT_EQ(PgeRegisterView(two), 0);
    uint32_t k1 = SymRefGetKen(RefOf(one, 0));
    ASSERT_NE(k1, 0u);
    EXPECT_EQ(SymRefGetKen(RefOf(two, 0)), k1) << "one tag for -K1";
    EXPECT_EQ(KenGetUsed(k1), 2);
    EXPECT_NE(SymRefGetKen(RefOf(two, 1)), k1);
    EXPECT_EQ(TagUses(), (std::vector<int16_t>{2, 1})) << "-K1 twice, -K2 once, no other tag";

    ASSERT_EQ(PgeUnregisterView(two), 0);
    EXPECT_EQ(KenGetUsed(k1), 1);
    EXPECT_EQ(TagUses(), (std::vector<int16_t>{1})) << "-K2 went with its page";
    EXPECT_EQ(SymRefCountUsed(), 1u);
    EXPECT_EQ(PgeCount(), 1u);
    EXPECT_EQ(two->owner, 0);
}

// Terminals of two strips on one page document: each strip's terminals share one tag named as their fields show,
// whatever strip a terminal would have been given when it was placed.
TEST_F(PageRegistry, TerminalsOfTwoStripsKeepTheirOwnStripsTags) {
    Use(Edition::Dornel);
    constexpr uint32_t kTerminal = kSymTerminal | 24;
    GraphicRecord* g = MakePage(1, {{kTerminal, "-X1"}, {kTerminal, "-X1"}, {kTerminal, "-X2"}, {kTerminal, "-X2"}});
    ASSERT_EQ(PgeRegisterView(g), 0);
    uint32_t x1 = SymRefGetKen(RefOf(g, 0)), x2 = SymRefGetKen(RefOf(g, 2));
    ASSERT_NE(x1, 0u);
    ASSERT_NE(x2, 0u);
    EXPECT_NE(x1, x2);
    EXPECT_EQ(SymRefGetKen(RefOf(g, 1)), x1);
    EXPECT_EQ(SymRefGetKen(RefOf(g, 3)), x2);
    ShortString name;
    KenGetName(name, x1, 0);
    EXPECT_NE(std::string(ShortStringView(name)).find("X1"), std::string::npos) << ShortStringView(name);
    KenGetName(name, x2, 0);
    EXPECT_NE(std::string(ShortStringView(name)).find("X2"), std::string::npos) << ShortStringView(name);
    EXPECT_EQ(TagUses(), (std::vector<int16_t>{2, 2}));
}

// An auxiliary drawn on one document names a device that a document opened later carries: the later registration
// applies the designations of every open page again, and closing the device's document takes the link away again.
TEST_F(PageRegistry, AReferenceFindsItsDeviceOnADocumentOpenedLater) {
    Use(Edition::Dornel);
    GraphicRecord* one = MakePage(1, {{kSymAliasDevice, "-F7"}, {kSymAliasDevice, "-F99"}});
    ASSERT_EQ(PgeRegisterView(one), 0);
    uint32_t alias = RefOf(one, 0), lonely = RefOf(one, 1);
    EXPECT_EQ(SymRefGetKen(alias), 0u) << "no device -F7 is open yet";

    GraphicRecord* two = MakePage(2, {{kSymMain | kSymDevice, "-F7"}});
    ASSERT_EQ(PgeRegisterView(two), 0);
    uint32_t device = RefOf(two, 0);
    ASSERT_NE(SymRefGetKen(device), 0u);
    EXPECT_EQ(SymRefGetKen(alias), SymRefGetKen(device)) << "the auxiliary belongs to the device now";
    EXPECT_EQ(SymRefGetKen(lonely), 0u);

    PgeUnregisterView(two);
    EXPECT_EQ(SymRefGetKen(alias), 0u) << "the device's document closed";
    EXPECT_TRUE(TagUses().empty());
}

// A page document with two PLC modules in one row and PLC points between and after them: each point in a module's
// area (from 8 units left of and above the module, up to 8 units before the next module more than 32 units to the
// right) is linked to that module, takes its tag and is numbered by its place among the module's points.
TEST_F(PageRegistry, PlcPointsAreNumberedAndLinkedByTheirPlaceInTheirModulesArea) {
    Use(Edition::Dornel);
    constexpr uint32_t kModule = kSymPlcModule | 1, kInput = kSymPlcPoint | 16;
    // Symbols at x = 40, 80, 120, 160, 200, 240 on one row.
    GraphicRecord* g =
        MakePage(1, {{kModule, "-A1"}, {kInput, ""}, {kInput, ""}, {kModule, "-A2"}, {kInput, ""}, {kInput, ""}});
    ASSERT_EQ(PgeRegisterView(g), 0);
    uint32_t a1 = RefOf(g, 0), a2 = RefOf(g, 3);
    ASSERT_NE(SymRefGetKen(a1), 0u);
    ASSERT_NE(SymRefGetKen(a2), 0u);
    ASSERT_NE(SymRefGetKen(a1), SymRefGetKen(a2));
    struct Expect {
        int symbol;
        uint32_t module;
        uint32_t number;
    } expected[] = {{1, a1, 0}, {2, a1, 1}, {4, a2, 0}, {5, a2, 1}};
    for (const Expect& e : expected) {
        uint32_t point = RefOf(g, e.symbol);
        SCOPED_TRACE(e.symbol);
        EXPECT_EQ(SymRefGetKind(point), kSymPlcPoint + e.number) << "its number among the module's points";
        EXPECT_EQ(SymRefGetLink(point), e.module) << "linked to the module whose area holds it";
        EXPECT_EQ(SymRefGetKen(point), SymRefGetKen(e.module)) << "the module's tag";
    }
}

// A wire number drawn without its own tag (kind 524) takes its pins from its connection-label field when the
// designations of the open pages are applied again and it has none; a reference of another kind, or one that
// already has its pins, is left as it is.
TEST_F(PageRegistry, AWireNumbersConnectionLabelMakesItsMissingPinList) {
    Use(Edition::Dornel);
    constexpr uint32_t kWireAlias = 524;
    GraphicRecord* g =
        MakePage(1, {{kWireAlias, "-W1", "12"}, {kSymAliasDevice | 0xC, "-F1", "13"}, {kWireAlias, "-W2", "14"}});
    ASSERT_EQ(PgeRegisterView(g), 0);
    uint32_t wire = RefOf(g, 0), device = RefOf(g, 1), kept = RefOf(g, 2);
    ASSERT_EQ(SymRefGetKind(wire), kWireAlias);
    auto pins = [](uint32_t ref) {
        std::vector<std::string> out;
        uint32_t p = SymRefGetPins(ref);
        for (int k = 0; p && k < PinGetCount(p); ++k) {
            ShortString label;
            PinGetLabel(label, p, k);
            out.push_back(ShortStringToStd(label));
        }
        return out;
    };
    const std::vector<std::string> keptPins = pins(kept);
    ASSERT_EQ(keptPins, (std::vector<std::string>{"14"})) << "registration gave it its label";
    for (uint32_t ref : {wire, device}) {
        SymRef r{};
        ASSERT_TRUE(SymRefGetRecord(ref, r));
        r.ansRef = 0;
        SymRefPut(ref, r);
    }
    PgeApplyDesignationsAll();
    EXPECT_EQ(pins(wire), (std::vector<std::string>{"12"}));
    EXPECT_TRUE(pins(device).empty()) << "not a wire number";
    EXPECT_EQ(pins(kept), keptPins) << "a pin list that exists is not made again";
}

// The designation fields applied again at every document's registration, on a page whose designation field text is
// changed after its registration so that it differs from the stored tag: only a reference that has no tag of its own
// takes the text; a tagged one, a device among them, keeps its tag.
TEST_F(PageRegistry, ReapplyingDesignationsLeavesTaggedReferencesAsTheyAre) {
    struct Row {
        const char* what;
        uint32_t kind;
        bool deviceOpenFirst; // the page holding the device "-F1" registers before this one
        std::string tagAfter; // the name of the reference's tag after the field reads "-F2"; empty: none
    } rows[] = {
        {"a device", kSymDevice | 0xC, false, "-F1"},
        {"an alias of a device opened before", kSymAliasDevice | 0xC, true, "-F1"},
        {"an alias whose device was not open", kSymAliasDevice | 0xC, false, "-F2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Use(Edition::Dornel);
        if (row.deviceOpenFirst) {
            ASSERT_EQ(PgeRegisterView(MakePage(2, {{kSymDevice | 0xC, "-F1"}})), 0);
        }
        GraphicRecord* g = MakePage(1, {{row.kind, "-F1"}});
        ASSERT_EQ(PgeRegisterView(g), 0);
        uint32_t ref = RefOf(g, 0);
        // The field now reads -F2, and a device -F2 is open.
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && ObjStatusKind(e->status) == kDesignationField) ObjSetItemString(g, e->offset, S("-F2"));
        }
        ASSERT_EQ(PgeRegisterView(MakePage(3, {{kSymDevice | 0xC, "-F2"}})), 0);
        PgeApplyDesignationsAll();
        ShortString name;
        name.length = 0;
        if (uint32_t tag = SymRefGetKen(ref)) {
            KenGetName(name, tag, 0);
        }
        EXPECT_EQ(ShortStringToStd(name), row.tagAfter);
        for (GraphicHandle& page : pages_)
            if (page && page->owner > 0) PgeUnregisterView(page.get());
        pages_.clear();
    }
}

TEST_F(PageRegistry, WithNoDocumentOpenTheDeviceAndPartsListsAreEmpty) {
    Use(Edition::Dornel);
    auto rows = [](int32_t (*filter)(ListWindowRecord*)) {
        ListWindowRecord r{};
        int32_t shown = filter(&r);
        ListRowMapDispose(r.rowMap);
        return shown;
    };
    EXPECT_EQ(rows(GerFilterRows), 0);
    EXPECT_EQ(rows(StkFilterRows), 0);
    GraphicRecord* one = MakePage(4, {{kSymMain | kSymDevice, "-K1"}, {kSymMain | kSymDevice, "-Q3"}});
    ASSERT_EQ(PgeRegisterView(one), 0);
    EXPECT_GT(rows(GerFilterRows), 0);
    PgeUnregisterView(one);
    EXPECT_EQ(rows(GerFilterRows), 0) << "the last document closed takes its devices along";
    EXPECT_EQ(rows(StkFilterRows), 0);
    EXPECT_TRUE(TagUses().empty());
    EXPECT_EQ(PgeCount(), 0u);
    EXPECT_EQ(pro.mappedPages, 0u);
}

TEST_F(PageRegistry, ThePageNumberFieldNamesThePage) {
    struct Case {
        const char* field;
        int16_t header;
        int16_t registered;
    } cases[] = {{"12", 3, 12}, {" 7", 0, 7}, {"-", 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Use(Edition::Dornel);
        GraphicRecord* g = MakePage(c.header, {{kSymMain | kSymDevice, "-K1"}}, c.field);
        ASSERT_EQ(PgeRegisterView(g), 0);
        EXPECT_EQ(g->pageNumber, c.registered);
        EXPECT_EQ(PgeGetNumber(uint32_t(g->owner)), c.registered);
        EXPECT_EQ(PgeMapGet(uint32_t(c.registered)), uint32_t(g->owner));
        if (c.header != c.registered) { EXPECT_EQ(PgeMapGet(uint32_t(c.header)), 0u); }
        EXPECT_EQ(SymRefGetLage(RefOf(g, 0)) / 10, c.registered) << "the symbol's position is on that page";
        PgeUnregisterView(g);
        ProRelease();
    }
}

TEST_F(PageRegistry, RemovingAMiddlePageMovesTheLaterPagesIndexesDown) {
    Use(Edition::Dornel);
    GraphicRecord* g1 = MakePage(1, {{kSymMain | kSymDevice, "-K1"}});
    GraphicRecord* g2 = MakePage(2, {{kSymMain | kSymDevice, "-K2"}});
    GraphicRecord* g3 = MakePage(3, {{kSymMain | kSymDevice, "-K3"}});
    for (GraphicRecord* g : {g1, g2, g3})
        ASSERT_EQ(PgeRegisterView(g), 0);
    ASSERT_EQ(g3->owner, 3);
    ASSERT_EQ(pro.mappedPages, 3u);

    PgeUnregisterView(g2);
    EXPECT_EQ(PgeCount(), 2u);
    EXPECT_EQ(g1->owner, 1);
    EXPECT_EQ(g3->owner, 2) << "the drawing record follows its page record";
    EXPECT_EQ(PgeGetView(2), g3);
    EXPECT_EQ(SymRefGetPage(RefOf(g3, 0)), 2u) << "the reference follows as well";
    EXPECT_EQ(PgeMapGet(1), 1u);
    EXPECT_EQ(PgeMapGet(2), 0u);
    EXPECT_EQ(PgeMapGet(3), 2u);
    EXPECT_EQ(pro.mappedPages, 2u);
    EXPECT_EQ(PgeCheckNumber(2), 0) << "the number is free again";
    EXPECT_EQ(PgeCheckNumber(3), kMessagePageNumberUsed);
}

// Two open documents carrying one page number: the newest maps the number, and closing either leaves the other one
// mapped, at its own record.
TEST_F(PageRegistry, TwoDocumentsWithOnePageNumberKeepTheSurvivorMapped) {
    for (bool closeNewest : {true, false}) {
        SCOPED_TRACE(closeNewest ? "the newest closes" : "the oldest closes");
        Use(Edition::Dornel);
        GraphicRecord* other = MakePage(1, {{kSymMain | kSymDevice, "-K9"}});
        GraphicRecord* a = MakePage(5, {{kSymMain | kSymDevice, "-K1"}});
        GraphicRecord* b = MakePage(5, {{kSymMain | kSymDevice, "-K1"}});
        for (GraphicRecord* g : {other, a, b})
            ASSERT_EQ(PgeRegisterView(g), 0);
        EXPECT_EQ(PgeMapGet(5), uint32_t(b->owner)) << "the newest page wins";
        EXPECT_EQ(PgeCheckNumber(5), kMessagePageNumberUsed);
        GraphicRecord* closing = closeNewest ? b : a;
        GraphicRecord* staying = closeNewest ? a : b;
        PgeUnregisterView(closing);
        ASSERT_EQ(PgeCount(), 2u);
        EXPECT_EQ(PgeMapGet(5), uint32_t(staying->owner));
        EXPECT_EQ(PgeGetView(PgeMapGet(5)), staying);
        EXPECT_EQ(PgeGetView(PgeMapGet(1)), other);
        EXPECT_EQ(PgeCheckNumber(5), kMessagePageNumberUsed) << "the survivor still holds the number";
        EXPECT_EQ(KenGetUsed(SymRefGetKen(RefOf(staying, 0))), 1);
        PgeUnregisterView(staying);
        EXPECT_EQ(PgeMapGet(5), 0u);
        EXPECT_EQ(PgeCheckNumber(5), 0);
        PgeUnregisterView(other);
        EXPECT_EQ(pro.mappedPages, 0u);
        ProRelease();
    }
}

TEST_F(PageRegistry, ANewPageTakesItsFormatAndNumber) {
    Use(Edition::Dornel);
    GraphicRecord* g = MakePage(7, {});
    ASSERT_EQ(PgeRegisterNewView(g, 3), 0);
    EXPECT_EQ(g->pageFormat, 3);
    EXPECT_EQ(PgeGetFormat(uint32_t(g->owner)), 3);
    EXPECT_EQ(PgeMapGet(7), uint32_t(g->owner));
    EXPECT_EQ(PgeMapNextFree(0), 1);
}

// New registers its page before the window is made; when no window can be made the record is released, and its
// page must not stay behind.
TEST_F(PageRegistry, ARecordReleasedWhileRegisteredTakesItsPageAlong) {
    Use(Edition::Dornel);
    GraphicRecord* kept = MakePage(4, {});
    ASSERT_EQ(PgeRegisterNewView(kept, 0), 0);
    GraphicRecord* g = GraphicCreatePage(1, 0);
    ASSERT_NE(g, nullptr);
    g->pageNumber = 1;
    ASSERT_EQ(PgeRegisterNewView(g, 0), 0);
    ASSERT_EQ(PgeCount(), 2u);
    GraphicDispose(g);
    EXPECT_EQ(PgeCount(), 1u);
    EXPECT_EQ(PgeMapGet(1), 0u);
    EXPECT_EQ(PgeMapGet(4), 1u);
    EXPECT_EQ(PgeGetView(1), kept);
    EXPECT_EQ(pro.mappedPages, 1u);
}

TEST_F(PageRegistry, WithoutPageTableARegistrationFailsWith41) {
    Use(Edition::Dornel);
    PgeDispose();
    GraphicRecord* g = MakePage(2, {{kSymMain | kSymDevice, "-K1"}});
    EXPECT_EQ(PgeRegisterView(g), kStatusPageNotRegistered);
    EXPECT_EQ(PgeRegisterNewView(g, 0), kStatusPageNotRegistered);
    EXPECT_EQ(g->owner, 0);
    EXPECT_EQ(PgeMapGet(2), 0u);
    EXPECT_EQ(SymRefCountUsed(), 0u);
}

TEST_F(PageRegistry, TheNextFreeNumberSearchEndsWhenEveryNumberIsTaken) {
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        SCOPED_TRACE(int(edition));
        Use(edition);
        EXPECT_EQ(PgeMapFindFree(), 1) << "an empty map";
        EXPECT_EQ(PgeMapNextFree(0), 1);
        for (uint32_t n = 1; n <= 999; ++n)
            if (n != 537) PgeMapSet(n, 1);
        EXPECT_EQ(PgeMapFindFree(), 537);
        EXPECT_EQ(PgeMapNextFree(0), 537);
        PgeMapSet(537, 1);
        EXPECT_EQ(pro.mappedPages, 999u);
        EXPECT_EQ(PgeMapFindFree(), 0) << "none is free";
        EXPECT_EQ(PgeMapNextFree(0), 0);
        EXPECT_EQ(PgeCheckNumber(999), kMessagePageNumberUsed);
        PgeMapRelease(1);
        EXPECT_EQ(PgeMapFindFree(), 1);
        ProRelease();
    }
}

TEST_F(PageRegistry, TheMiddleEditionsNextFreeNumberWrapsFrom999To1) {
    Use(Edition::Dornel);
    GraphicRecord* last = MakePage(999, {});
    GraphicRecord* first = MakePage(1, {});
    ASSERT_EQ(PgeRegisterNewView(last, 0), 0);
    ASSERT_EQ(PgeRegisterNewView(first, 0), 0);
    EXPECT_EQ(PgeMapNextFree(uint32_t(last->owner)), 2);
    GraphicRecord* beyond = MakePage(1000, {});
    ASSERT_EQ(PgeRegisterNewView(beyond, 0), 0);
    EXPECT_EQ(PgeMapGet(1000), 0u) << "numbers above 999 are never mapped";
    EXPECT_EQ(pro.mappedPages, 2u);
    EXPECT_EQ(PgeCheckNumber(1000), kMessagePageNumberRange);
}

TEST_F(PageRegistry, TheByteMapMarksNumbersFrom1To999) {
    Use(Edition::Fennik);
    struct Case {
        uint32_t number;
        bool mapped;
        int32_t check; // PgeCheckNumber afterwards
    } cases[] = {
        {0, false, kMessagePageNumberRange},
        {1, true, kMessagePageNumberUsed},
        {999, true, kMessagePageNumberUsed},
        {1000, false, kMessagePageNumberRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        uint32_t before = pro.mappedPages;
        EXPECT_EQ(PgeCheckNumber(int32_t(c.number)), c.mapped ? 0 : kMessagePageNumberRange);
        PgeMapSet(c.number);
        EXPECT_EQ(PgeMapGet(c.number) != 0, c.mapped);
        EXPECT_EQ(pro.mappedPages, before + (c.mapped ? 1 : 0));
        EXPECT_EQ(PgeCheckNumber(int32_t(c.number)), c.check);
        PgeMapRelease(c.number);
        EXPECT_EQ(PgeMapGet(c.number), 0u);
        EXPECT_EQ(pro.mappedPages, before);
    }
    EXPECT_EQ(PgeCount(), 0u) << "the smallest edition keeps no page records";
}

// Two documents of the smallest edition with one page number: closing either leaves the number marked.
TEST_F(PageRegistry, TheByteMapKeepsANumberWhileADocumentStillCarriesIt) {
    Use(Edition::Fennik);
    GraphicRecord* a = MakePage(5, {});
    GraphicRecord* b = MakePage(5, {});
    GraphicRecord* untitled = MakePage(0, {});
    for (GraphicRecord* g : {a, b, untitled})
        EXPECT_EQ(DocRegisterView(g), 0);
    EXPECT_EQ(pro.mappedPages, 2u) << "page number 0 is never mapped";
    EXPECT_EQ(PgeCheckNumber(5), kMessagePageNumberUsed);
    DocUnregisterView(b);
    EXPECT_EQ(PgeCheckNumber(5), kMessagePageNumberUsed) << "a still carries 5";
    EXPECT_EQ(PgeMapFindFree(), 1);
    DocUnregisterView(a);
    EXPECT_EQ(PgeCheckNumber(5), 0);
    DocUnregisterView(untitled);
    EXPECT_EQ(pro.mappedPages, 0u);
}

TEST_F(PageRegistry, ModifiedMarksOfTheSingePageEditionsStampNothing) {
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        SCOPED_TRACE(int(edition));
        Use(edition);
        GraphicRecord* g = MakePage(3, {});
        if (edition == Edition::Dornel) { ASSERT_EQ(PgeRegisterNewView(g, 0), 0); }
        g->modifyDate = 17;
        GraphicMarkModified(g);
        ProMarkModified();
        GraphicUpdatePreview(g);
        EXPECT_EQ(g->modifyDate, 17u) << "no date";
        EXPECT_EQ(pro.flags & kProModified, 0u) << "no project flag";
        if (g->owner > 0) { EXPECT_EQ(PgeGetFlags(uint32_t(g->owner)) & kPageModified, 0); }
        if (g->owner > 0) PgeUnregisterView(g);
        ProRelease();
    }
}

} // namespace
