// Replacing texts and strings inside object blocks moves the later blocks.
#include <gtest/gtest.h>

#include <string>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "support/graphic_handle.h"

namespace {

// Checks that replacing a text or label string inside a block resizes it by whole four-byte words
// and shifts the block behind it, and that a stored length which does not fit its item leaves the
// data as it was. Each test builds a small graphic whose first block starts at offset 8, edits
// that block and reads the raw bytes back. TextOf finds a block through the offset index, then
// takes the length from byte 22 of its item and the characters from byte 24.
std::string TextOf(GraphicRecord* g, int32_t i) {
    uint32_t at = ObjIndexOffset(g, i);
    uint8_t* item = DataBytes(g->stream) + ObjFirstMainItemOffset(g, at);
    return std::string(reinterpret_cast<char*>(item + 24), size_t(LoadI16(item + 22)));
}

} // namespace

TEST(BlockText, ReplacingATextResizesByWholeWords) {
    struct Case {
        const char* name;
        std::string replacement;
        int32_t growth;
    };
    // Growth is the difference of the padded lengths: "hello" takes 8 bytes, 9 characters take 12
    // (+4), 7 still take 8, none take 0 and 13 take 16 (+8).
    const Case cases[] = {
        {"5 to 9 bytes grows by 4", "123456789", 4},
        {"5 to 7 bytes changes no size", "1234567", 0},
        {"5 to 0 bytes shrinks by 8", "", -8},
        {"5 to 13 bytes grows by 8", "0123456789abc", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraphic t(1);
        PenReset();
        ObjNewText(t.g, TextItemHead{kKindText, 0, {0, 0, 10, 10}, 0, 5}, "hello", FourCC("text"), 0);
        // The neighbour behind the edited block; reading it back as "after" shows that its bytes
        // moved intact along with its offset.
        ObjNewText(t.g, TextItemHead{kKindText, 0, {0, 0, 10, 10}, 0, 5}, "after", FourCC("text"), 0);
        uint32_t firstSize = ObjBlockSize(t.g, 8);
        uint32_t second = ObjIndexOffset(t.g, 2);
        ObjSetTextData(t.g, 8, c.replacement.data(), int32_t(c.replacement.size()));
        // A growth of -8 turns unsigned in this sum, which wraps round to firstSize - 8 as wanted.
        EXPECT_EQ(ObjBlockSize(t.g, 8), firstSize + c.growth);
        EXPECT_EQ(ObjIndexOffset(t.g, 2), second + c.growth);
        EXPECT_EQ(TextOf(t.g, 1), c.replacement);
        EXPECT_EQ(TextOf(t.g, 2), "after");
        uint8_t* item = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, 8);
        EXPECT_EQ(LoadU16(item + 2), 24 + RoundUp4(int32_t(c.replacement.size())));
        // The 8 leading bytes and the two blocks must add up to the whole stream, so a resize
        // leaves neither a gap nor a stale tail.
        EXPECT_EQ(DataLength(t.g->stream), 8 + ObjBlockSize(t.g, 8) + ObjBlockSize(t.g, ObjIndexOffset(t.g, 2)));
    }
}

TEST(BlockText, ReplacingALabelStringMovesLaterBlocks) {
    TestGraphic t(1);
    PenReset();
    ObjNewField(t.g, FieldItemHead{0xC1, 0, {}, 0, 0}, ShortStringFrom("K1"), FourCC("sKen"), 0);
    ObjNewPoint(t.g, {3, 4}, 0);
    uint32_t second = ObjIndexOffset(t.g, 2);
    // The string is stored behind a length byte: "K1" needs 3 bytes, padded to 4, and "K1000"
    // needs 6, padded to 8, hence the shift by 4.
    ObjSetItemString(t.g, 8, ShortStringFrom("K1000"));
    EXPECT_EQ(ObjIndexOffset(t.g, 2), second + 4);
    uint8_t* item = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, 8);
    EXPECT_EQ(LoadU16(item + 2), 28 + 8);
    EXPECT_EQ(item[28], 5);
    // The length byte remains and is padded to 4, the same room "K1" took, so the later block
    // returns to its first offset and the item to 28 + 4 bytes.
    ObjClearItemString(t.g, 8);
    EXPECT_EQ(ObjIndexOffset(t.g, 2), second - 0);
    EXPECT_EQ(LoadU16(DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, 8) + 2), 32);
    EXPECT_EQ(ObjBlockTag(t.g, ObjIndexOffset(t.g, 2)), FourCC("pnt "));
}

TEST(BlockText, ADamagedStoredLengthChangesNothing) {
    TestGraphic t(1);
    PenReset();
    ObjNewText(t.g, TextItemHead{kKindText, 0, {0, 0, 10, 10}, 0, 5}, "hello", FourCC("text"), 0);
    uint8_t* item = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, 8);
    StoreI16(item + 22, 3000); // longer than its item
    size_t before = DataLength(t.g->stream);
    ObjSetTextData(t.g, 8, "x", 1);
    EXPECT_EQ(DataLength(t.g->stream), before);
    // Here the offset itself lies far past the end of the small stream, and both calls answer 0.
    EXPECT_EQ(StreamReplaceCountedText(t.g, 100000, "x", 1), 0);
    EXPECT_EQ(StreamReplaceString(t.g, 100000, ShortStringFrom("x")), 0);
}

// A stored length is taken only when its padded text fits the item: at the edge the text is replaced, one byte
// beyond it (or below zero) the block is left as it was.
TEST(BlockText, AStoredLengthMustFitItsItem) {
    struct Case {
        const char* what;
        int16_t stored;
        bool replaced;
    };
    // The item has room for 8 text bytes. A stored 5 pads to 8 and fits, while 9 pads to 12 and
    // does not.
    const Case cases[] = {
        {"the whole padded room", 8, true},
        {"fewer bytes than the room", 5, true},
        {"one word beyond the room", 9, false},
        {"a negative length", -1, false},
    };
    for (const Case& c : cases) {
        TestGraphic t(1);
        PenReset();
        ObjNewText(t.g, TextItemHead{kKindText, 0, {0, 0, 10, 10}, 0, 8}, "abcdefgh", FourCC("text"), 0);
        ObjNewPoint(t.g, {1, 1}, 0);
        uint8_t* item = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, 8);
        ASSERT_EQ(LoadU16(item + 2), 32) << c.what;
        // Only the length changes; the item size stays 32, which is what the length is measured
        // against.
        StoreI16(item + 22, c.stored);
        uint32_t second = ObjIndexOffset(t.g, 2);
        ObjSetTextData(t.g, 8, "a longer text", 13);
        if (c.replaced) {
            EXPECT_EQ(TextOf(t.g, 1), "a longer text") << c.what;
            // The 13 new bytes pad to 16, 8 more than the old room, whether 8 or 5 was stored.
            EXPECT_EQ(ObjIndexOffset(t.g, 2), second + 8) << c.what;
        } else {
            EXPECT_EQ(LoadI16(DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, 8) + 22), c.stored) << c.what;
            EXPECT_EQ(ObjIndexOffset(t.g, 2), second) << c.what;
        }
        EXPECT_EQ(ObjBlockTag(t.g, ObjIndexOffset(t.g, 2)), FourCC("pnt ")) << c.what;
    }
}
