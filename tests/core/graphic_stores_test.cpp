// Layers, named dashes and other style definitions, the undo store, and compaction.
#include "core/graphic_stores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/handle_registry.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "support/graphic_handle.h"

namespace {

// Exercises the layer calls, the style definitions and compaction on small drawing records. Each
// test builds its own TestGraphic, changes its stores through the calls under test, then reads the
// outcome back through other calls or straight from the record bytes. Layers count from 0, while
// object index entries and style records count from 1. Style records are a size word, a tag and a
// name, with or without a body, and are looked up by place, by number among their tag, by name or
// by dash pattern.
std::string Name(GraphicRecord* g, int32_t i) {
    ShortString s;
    LayerGetName(g, i, s);
    return ShortStringToStd(s);
}

// The period is summed while the lengths are copied, so Dash({4, 2}) has count 2 and period 6. Two
// patterns can thus share count and period and still differ.
DashPattern Dash(std::initializer_list<float> lengths) {
    DashPattern d{};
    for (float f : lengths) {
        d.lengths[d.count++] = f;
        d.period += f;
    }
    return d;
}

} // namespace

TEST(GraphicLayers, ShowAndPlotBits) {
    TestGraphic t(2);
    // A new layer starts with show and plot set. The answer is the masked bit itself, not 1, so
    // callers test it against zero or kLayerShow.
    EXPECT_EQ(LayerIsShown(t.g, 0), kLayerShow);
    LayerClearBits(t.g, 0, kLayerShow);
    EXPECT_EQ(LayerIsShown(t.g, 0), 0u);
    EXPECT_EQ(LayerGetBits(t.g, 0), kLayerPlot) << "plot stays while show is cleared";
    // Layer 1 still has show and plot here, so the toggle takes plot away and leaves show alone.
    LayerToggleBits(t.g, 1, kLayerPlot);
    EXPECT_EQ(LayerGetBits(t.g, 1), kLayerShow);
    LayerSetBits(t.g, 1, kLayerDXF);
    EXPECT_EQ(LayerGetBits(t.g, 1), kLayerShow | kLayerDXF);
    LayerShowAll(t.g);
    EXPECT_EQ(LayerIsShown(t.g, 0), kLayerShow);
    // For a row that does not exist the two calls disagree: LayerIsShown gives 256 and
    // LayerGetBits gives 0, so one cannot stand in for the other.
    EXPECT_EQ(LayerIsShown(t.g, 7), 256u) << "a missing layer counts as shown";
    EXPECT_EQ(LayerGetBits(t.g, 7), 0u);
}

TEST(GraphicLayers, RenamingMovesTheNamesBehind) {
    TestGraphic t(3);
    LayerSetName(t.g, 0, ShortStringFrom("ABCDEFGHIJ"));
    EXPECT_EQ(Name(t.g, 0), "ABCDEFGHIJ");
    EXPECT_EQ(Name(t.g, 1), "L1");
    EXPECT_EQ(Name(t.g, 2), "L2");
    // Names lie one after another, each with a length byte. The first starts at 8 and now takes 1
    // + 10 bytes, so the second must start at 19; a row whose offset was not moved would read from
    // inside the longer name.
    EXPECT_EQ(LayerRecord(t.g->layers, 1)->offset, 8u + 11u);
    // Shrinking a name has to pull the later ones back just as growing pushes them on.
    LayerSetName(t.g, 1, ShortStringFrom(""));
    EXPECT_EQ(Name(t.g, 2), "L2");
    // Filled beforehand, so that a length of 0 can come only from the call having cleared it.
    ShortString none = ShortStringFrom("x");
    EXPECT_EQ(LayerNameAtOffset(t.g, 0, none), 0);
    EXPECT_EQ(none.length, 0) << "no name below offset 1";
}

TEST(GraphicLayers, FindByNameLiveIndexesAndEditability) {
    TestGraphic t(3);
    LayerSetBits(t.g, 2, kLayerDXF);

    // Live numbers count from 1 and skip deleted rows, while indexes count from 0 and keep them.
    // With row 1 deleted, live 1 is row 0 and live 2 is row 2; 0 and 3 are outside the range and
    // give -1.
    LayerSetBits(t.g, 1, kLayerDeleted);
    EXPECT_EQ(LayerCountLive(t.g), 2);
    EXPECT_EQ(LayerLiveToIndex(t.g, 1), 0);
    EXPECT_EQ(LayerLiveToIndex(t.g, 2), 2);
    EXPECT_EQ(LayerLiveToIndex(t.g, 3), -1);
    EXPECT_EQ(LayerLiveToIndex(t.g, 0), -1);

    t.g->layer = 1;
    // The top byte of the status is the layer, so these two entries lie on layers 1 and 2.
    ObjectEntry onCurrent{0x010000A4, 8, 0, 0, 0, 0}, onOther{0x020000A4, 8, 0, 0, 0, 0};
    // The yes answers are -1 on the current layer and the option bit when all layers are editable,
    // so the result is to be tested for non-zero, not compared with 1.
    EXPECT_EQ(ObjIsEditable(t.g, &onCurrent), -1);
    EXPECT_EQ(ObjIsEditable(t.g, &onOther), 0);
    t.g->layerOptions = kLayerAllLayers;
    EXPECT_EQ(ObjIsEditable(t.g, &onOther), kLayerAllLayers);

    t.g->layer = 2;
    onOther.status |= kStatusSelected | kStatusLocked | TraceMark;
    t.g->layer = 0;
}

TEST(GraphicLayers, CompactionKeepsLaterObjectsOnTheirLayers) {
    TestGraphic t(4);
    PenReset();
    // Each point gets its layer number as x, which still tells the objects apart once the layers
    // have been renumbered.
    for (int16_t layer = 0; layer < 4; ++layer) {
        t.g->layer = layer;
        ObjNewPoint(t.g, {float(layer), 0}, 0);
    }
    // Deleting layer 1 as the layer command does: its objects deleted, the layer marked.
    ObjDelete(t.g, ObjIndexEntry(t.g, 2));
    LayerSetBits(t.g, 1, kLayerDeleted);
    // The last row is made current so that removing row 1 has to shift it, from 3 to 2.
    t.g->layer = 3;
    GraphicCompact(t.g);

    ASSERT_EQ(LayerCount(t.g), 3);
    EXPECT_EQ(Name(t.g, 0), "L0");
    EXPECT_EQ(Name(t.g, 1), "L2");
    EXPECT_EQ(Name(t.g, 2), "L3");
    ASSERT_EQ(ObjIndexCount(t.g), 3);
    // Old layers 0, 2 and 3 close up to 0, 1 and 2, while the x values stay 0, 2 and 3. A status
    // left with its old layer number would put the object on the wrong row or past the last one.
    const int32_t expectedLayer[3] = {0, 1, 2};
    const float expectedX[3] = {0, 2, 3};
    for (int32_t i = 1; i <= 3; ++i) {
        ObjectEntry* e = ObjIndexEntry(t.g, i);
        EXPECT_EQ(ObjStatusLayer(e->status), expectedLayer[i - 1]) << i;
        uint8_t* point = ObjFindMainItem(t.g, e->offset);
        // The x coordinate is read 4 bytes into the point's item, found through the entry's
        // offset, which also shows that the offsets still fit after the move.
        EXPECT_EQ(LoadF32(point + 4), expectedX[i - 1]) << i;
        // One point remains on each surviving layer, so the use counts must have moved with their
        // rows.
        EXPECT_EQ(LayerRecord(t.g->layers, expectedLayer[i - 1])->used, 1u);
    }
    EXPECT_EQ(t.g->layer, 2) << "the current layer moves with its row";
}

TEST(GraphicLayers, CompactionCutsTheUndoStep) {
    TestGraphic t(1);
    uint8_t step[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    RecordArrayAppend(t.g->undo, step);
    t.g->editText = DataCreate();
    GraphicCompact(t.g);
    // An emptied store still has its 8-byte header, so the length is 8 and not 0 when no record is
    // left.
    EXPECT_EQ(DataLength(t.g->undo), 8u);
    EXPECT_EQ(RecordArrayCount(t.g->undo), 0);
    GraphicReleaseEditText(t.g);
    // The pointer is cleared along with the release, so nothing can reach the freed text through
    // the graphic.
    EXPECT_EQ(t.g->editText, nullptr);
}

TEST(GraphicStyles, NamedDashesAreFoundOrAdded) {
    TestGraphic t(1);
    // Both have two lengths and a period of 6, so only a comparison of the lengths themselves
    // tells them apart.
    DashPattern a = Dash({4, 2}), b = Dash({3, 3});
    EXPECT_EQ(DashEqual(a, b), 0) << "same count and period, other lengths";
    // The answer is 256 plus the number among the dashes, so the first dash is 257 and the second
    // 258. Asking for an equal pattern again gives the old number and adds no record.
    EXPECT_EQ(StyleFindOrAddDash(t.g, a), 257);
    EXPECT_EQ(StyleFindOrAddDash(t.g, b), 258);
    EXPECT_EQ(StyleFindOrAddDash(t.g, b), 258);
    EXPECT_EQ(GraphicStyleCount(t.g, kStyleDash), 2);
    EXPECT_EQ(RecordArrayCount(t.g->styles), 2);

    DashPattern got;
    // The answer is the size of the body: 8 bytes ahead of the lengths and two floats of 4 make
    // 16. With the 40-byte head this gives the size word of 56 checked below.
    EXPECT_EQ(StyleGetDash(t.g->styles, got, 2), 16);
    EXPECT_EQ(DashEqual(got, b), 1);
    EXPECT_EQ(LoadU32(StyleRecordAt(t.g->styles, 2)), 56u);
}

// A named definition's number among those of its tag is what a fill kind refers to it by; a name no definition of
// that tag carries counts them all.
TEST(GraphicStyles, CountUpToGivesTheNumberAmongTheTagOrTheTagsCount) {
    TestGraphic t(1);
    // A name of 31 bytes, the most a definition holds, and one that differs from it in its last byte only.
    const char* longest = "Gradient-from-red-to-blue-at-45";
    const char* other = "Gradient-from-red-to-blue-at-46";
    const std::pair<uint32_t, const char*> records[] = {
        {kStylePattern, "A"}, {kStyleGradient, "X"},     {kStylePattern, "B"}, {kStyleGradient, "A"},
        {kStylePattern, "B"}, {kStyleGradient, longest}, {kStyleGradient, "Y"}};
    for (auto [tag, name] : records) {
        StyleHead head{};
        head.size = sizeof head;
        head.tag = tag;
        ShortString n = ShortStringFrom(name);
        // The name field is 32 bytes, the length byte and up to 31 characters, which is why the
        // longest name here has 31.
        std::memcpy(head.name, &n, 32);
        StyleAddHead(t.g->styles, head);
    }
    // The patterns in order are A, B, B, so B gives 2, its first place, and the absent Z gives 3,
    // their count. Capitals matter, as b is not B. The gradients are X, A, the longest name and Y,
    // so the name differing in its last byte gives 4. No dash exists, hence 0.
    const struct {
        const char* name;
        uint32_t tag;
        int32_t count;
    } cases[] = {
        {"A", kStylePattern, 1},      {"B", kStylePattern, 2},    {"A", kStyleGradient, 2}, {"X", kStyleGradient, 1},
        {"Z", kStylePattern, 3},      {"b", kStylePattern, 3},    {"X", kStylePattern, 3},  {"A", kStyleDash, 0},
        {longest, kStyleGradient, 3}, {other, kStyleGradient, 4}, {"Y", kStyleGradient, 4},
    };
    // The same answers from the walk and from the index of a store kept indexed.
    for (bool kept : {false, true}) {
        // Keeping is paired with forgetting within the same pass, while the store still exists.
        if (kept) StyleKeepIndexed(t.g->styles);
        for (const auto& c : cases)
            EXPECT_EQ(StyleCountUpTo(t.g->styles, ShortStringFrom(c.name), c.tag), c.count) << c.name << kept;
        if (kept) StyleForgetIndexed(t.g->styles);
    }
}

// The first record of a name, of one tag or any, with its place among every record and among its tag's: the walk's
// answers and a kept index's agree, also for records added after a look-up, records too short for a head (passed
// over) and a size word that ends the store; a store no longer kept is walked again, so that what changed in it
// since is seen.
TEST(GraphicStyles, FirstNamedByWalkAndByKeptIndex) {
    auto add = [](RecordArray* store, uint32_t tag, const char* name, uint32_t size = sizeof(StyleHead)) {
        StyleHead head{};
        head.size = size;
        head.tag = tag;
        ShortString n = ShortStringFrom(name);
        std::memcpy(head.name, &n, 32);
        StyleAddHead(store, head);
        // A size beyond the head is backed by that many zero bytes, so that the next record begins
        // where the size word says it does.
        if (size > sizeof head) {
            std::vector<uint8_t> body(size - sizeof head, 0);
            StyleAddBody(store, body.data(), int32_t(body.size()));
        }
    };
    struct Case {
        const char* name;
        uint32_t tag;
        bool anyTag;
        int32_t position, ordinal;
    };
    auto check = [](RecordArray* store, const std::vector<Case>& cases, const char* when) {
        for (const Case& c : cases) {
            StyleFound f = StyleFirstNamed(store, ShortStringFrom(c.name), c.tag, c.anyTag);
            EXPECT_EQ(f.position, c.position) << when << " " << c.name;
            EXPECT_EQ(f.ordinal, c.ordinal) << when << " " << c.name;
            // Position 0 and a null record go together: either one alone tells that nothing was
            // found.
            EXPECT_EQ(f.record != nullptr, c.position != 0) << when << " " << c.name;
            if (f.record) {
                // The name is read from the raw record: its length at byte 8, behind the size and
                // tag words, and its characters from byte 9.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.record + 9), f.record[8]), c.name) << when;
            }
        }
    };
    // The store holds pattern A, gradient B, gradient A. Gradient A is thus third of all and
    // second of its tag. With anyTag the tag asked for is ignored, and the ordinal is the one
    // among the found record's own tag. When nothing matches, the ordinal is the count of the tag:
    // 1 for patterns, 0 for dashes.
    const std::vector<Case> first = {
        {"A", kStylePattern, false, 1, 1}, {"A", kStyleGradient, false, 3, 2}, {"A", 0, true, 1, 1},
        {"B", kStyleGradient, true, 2, 1}, {"B", kStylePattern, false, 0, 1},  {"C", kStyleDash, false, 0, 0},
    };
    // The missing E gives 2, for patterns A and D; the short record with a pattern tag must not
    // raise that to 3.
    const std::vector<Case> later = {
        {"C", kStyleDash, false, 4, 1}, {"C", 0, true, 4, 1}, {"D", kStylePattern, false, 5, 2},
        {"E", kStylePattern, false, 0, 2}, {"A", kStyleGradient, false, 3, 2},
    };
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "walked");
        TestGraphic t(1);
        RecordArray* store = t.g->styles;
        // Keeping begins on an empty store, so every record has to reach the index by being added
        // later.
        if (kept) StyleKeepIndexed(store);
        add(store, kStylePattern, "A");
        add(store, kStyleGradient, "B", 48);
        add(store, kStyleGradient, "A");
        check(store, first, "first");
        add(store, kStyleDash, "C", 56);
        add(store, kStylePattern, "D");
        add(store, kStylePattern, "A", 8); // too short for a head: not a definition
        check(store, later, "later");
        // A size word of 2 ends the walk: what follows it is no definition.
        uint32_t broken[2] = {2, kStylePattern};
        // Used here to append raw bytes without a head, which is how a bad size word gets in.
        StyleAddBody(store, broken, 8);
        add(store, kStylePattern, "F");
        check(store, {{"F", kStylePattern, false, 0, 2}, {"D", kStylePattern, false, 5, 2}}, "ended");
        if (kept) {
            // Renamed in place, which only the walk of a store no longer kept sees.
            StyleForgetIndexed(store);
            // Byte 9 is the first character of the name, so record 1 turns from A into Q without
            // any style call that could tell an index.
            StyleRecordAt(store, 1)[9] = 'Q';
            check(store, {{"Q", kStylePattern, false, 1, 1}, {"A", kStylePattern, false, 0, 2}}, "forgotten");
        }
    }
}

TEST(GraphicStyles, ManyDashesAreEachFoundAgainByNumberAndByPattern) {
    // A page may name hundreds of distinct dashes; each keeps its number, between other kinds of style.
    TestGraphic t(1);
    StyleHead other{};
    other.size = 40 + kGradientBodySize;
    other.tag = kStyleGradient;
    uint8_t gradient[kGradientBodySize] = {};
    for (int i = 0; i < 400; ++i) {
        // A gradient goes in ahead of every fiftieth dash, eight in all, so a dash's place in the
        // store drifts away from its number among the dashes.
        if (i % 50 == 0) {
            StyleAddHead(t.g->styles, other);
            StyleAddBody(t.g->styles, gradient, sizeof gradient);
        }
        ASSERT_EQ(StyleFindOrAddDash(t.g, Dash({1, float(i + 2)})), 257 + i);
    }
    EXPECT_EQ(GraphicStyleCount(t.g, kStyleDash), 400);
    for (int i : {0, 1, 199, 398, 399}) {
        EXPECT_EQ(StyleFindDash(t.g, Dash({1, float(i + 2)})), 257 + i) << i;
        DashPattern got;
        // StyleGetDash takes the plain number from 1, without the 256 that StyleFindDash adds: 257
        // + i there is i + 1 here.
        StyleGetDash(t.g->styles, got, i + 1);
        EXPECT_EQ(DashEqual(got, Dash({1, float(i + 2)})), 1) << i;
    }
}

TEST(GraphicStyles, LookUpsPassOverShortRecordsAndStopAtABrokenSize) {
    TestGraphic t(1);
    StyleFindOrAddDash(t.g, Dash({4, 2}));
    uint32_t shortRecord[2] = {8, kStyleDash}; // too short for a style head
    RecordArrayAppendBytes(t.g->styles, shortRecord, sizeof shortRecord);
    StyleFindOrAddDash(t.g, Dash({5, 1}));
    EXPECT_EQ(GraphicStyleCount(t.g, kStyleDash), 2);
    // The dash after the short record is number 258, not 259, because a record that cannot hold a
    // head gets no number.
    EXPECT_EQ(StyleFindDash(t.g, Dash({5, 1})), 258);
    DashPattern got;
    EXPECT_EQ(StyleGetDash(t.g->styles, got, 2), 16);
    EXPECT_EQ(DashEqual(got, Dash({5, 1})), 1);

    uint32_t broken[2] = {2, kStyleDash}; // no record is shorter than its size word
    RecordArrayAppendBytes(t.g->styles, broken, sizeof broken);
    // The record is still appended, but it lies behind the size that stops the walk, so the count
    // stays at 2.
    StyleFindOrAddDash(t.g, Dash({6, 6}));
    EXPECT_EQ(GraphicStyleCount(t.g, kStyleDash), 2) << "nothing after the broken size is reached";
    // A failed read also empties the pattern: got held two lengths from the read before and must
    // not keep them.
    EXPECT_EQ(StyleGetDash(t.g->styles, got, 3), 0);
    EXPECT_EQ(got.count, 0);
}

TEST(GraphicStyles, FindVisitsWholeRecordsInOrderUntilTold) {
    TestGraphic t(1);
    for (int i = 1; i <= 5; ++i)
        StyleFindOrAddDash(t.g, Dash({float(i), 1}));
    uint32_t shortRecord[2] = {8, kStyleDash};
    RecordArrayAppendBytes(t.g->styles, shortRecord, sizeof shortRecord);
    StyleFindOrAddDash(t.g, Dash({9, 9}));
    std::vector<uint8_t*> seen;
    EXPECT_EQ(StyleFind(t.g->styles,
                        [&](uint8_t* r) {
                            seen.push_back(r);
                            return false;
                        }),
              nullptr);
    ASSERT_EQ(seen.size(), 6u) << "the short record is passed over";
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(seen[size_t(n - 1)], StyleRecordAt(t.g->styles, n));
    // StyleRecordAt does count the short record, as number 6, so the last dash is number 7
    // although it was only the sixth visited.
    EXPECT_EQ(seen[5], StyleRecordAt(t.g->styles, 7));
    int visits = 0;
    // The walk stops at the first true and returns that record; a visit count of 3 shows that it
    // went no further.
    EXPECT_EQ(StyleFind(t.g->styles, [&](uint8_t*) { return ++visits == 3; }), seen[2]);
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(StyleFind(nullptr, [](uint8_t*) { return true; }), nullptr);
}

TEST(GraphicStyles, StoredDashCountNeverReachesPastTheBody) {
    TestGraphic t(1);
    StyleHead head{};
    // A body of 16 bytes has room for two lengths after its first 8 bytes, so the stored 200 is
    // cut to (16 - 8) / 4 = 2.
    head.size = 40 + 16;
    head.tag = kStyleDash;
    head.name[0] = 1;
    head.name[1] = 'x';
    StyleAddHead(t.g->styles, head);
    uint32_t body[4] = {200, 0, 0, 0}; // claims 200 lengths
    StyleAddBody(t.g->styles, body, sizeof body);
    DashPattern d;
    StyleGetDash(t.g->styles, d, 1);
    EXPECT_EQ(d.count, 2);
}

TEST(GraphicStyles, PatternsReleaseTheirDecodedObject) {
    // Static, so that the release callback can reach it without capturing anything.
    static int released = 0;
    TestGraphic t(1);
    StyleHead head{};
    head.size = 40 + kPatternBodySize;
    head.tag = kStylePattern;
    StyleAddHead(t.g->styles, head);
    uint8_t body[kPatternBodySize] = {};
    // The word at byte 28 of a pattern's body is the handle of its decoded object, and disposing
    // of the styles releases what is registered under it.
    StoreU32(body + 28, HandleRegister(&released, [](void*) { ++released; }));
    StyleAddBody(t.g->styles, body, sizeof body);
    uint8_t got[kPatternBodySize];
    EXPECT_EQ(StyleGetPattern(t.g->styles, got, 1), kPatternBodySize);
    uint8_t grad[kGradientBodySize];
    // The numbers count within one tag: the only record is a pattern, so there is no gradient 1.
    EXPECT_EQ(StyleGetGradient(t.g->styles, grad, 1), 0);
    GraphicDisposeStyles(t.g);
    // Exactly one release: the bytes copied into got do not count as a second owner.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(t.g->styles, nullptr);
}
