// Copy, Cut and Paste of a page's selection through a private clipboard, the object stream's checks, and pasted
// text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "editing/clipboard.h"
#include "editing/selection_commands.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pasteboard.h"
#include "render/bounds.h"
#include "render/renderer.h"
#include "support/hostile_pdfs.h"

namespace {

struct Clipboard : EditFixture {
    void SetUp() override {
        EditFixture::SetUp();
        g->draw = {40, 40, 1920, 1320};
        PasteboardUsePrivateClipboard(true);
    }
    void TearDown() override {
        PasteboardUsePrivateClipboard(false);
        EditFixture::TearDown();
    }

    // The object stream of the current selection, as Copy puts it on the clipboard.
    std::vector<uint8_t> StreamOfSelection() {
        FloatRect frame{};
        GraphicGetFrame(g, frame, 1);
        std::vector<uint8_t> s = ScrapStreamCreate(frame);
        ScrapAppendSelection(g, s);
        return s;
    }

    std::string TextOf(int32_t i) {
        const uint8_t* item = Main(i);
        TextItemHead head;
        std::memcpy(&head, item, sizeof head);
        return std::string(reinterpret_cast<const char*>(item) + sizeof head, size_t(head.length));
    }

    int32_t SelectedCount() {
        int32_t n = 0;
        for (int32_t i = 1; i <= Count(); ++i)
            if (Entry(i)->status & kStatusSelected) ++n;
        return n;
    }

    int32_t Undeleted() {
        int32_t n = 0;
        for (int32_t i = 1; i <= Count(); ++i)
            if (!(Entry(i)->status & kStatusDeleted)) ++n;
        return n;
    }
};

TEST_F(Clipboard, CopyAndPasteGivesSelectedCopiesCentredOnFortyUnitStepsInOneUndoStep) {
    int32_t rect = Rect(100, 100, 90, 50);
    Text(300, 300, 100, "Motor");
    int32_t group = Group(2, 500, 500);
    SelectOnly({rect, group});
    ASSERT_EQ(GraphicCopyToClipboard(g), kStatusOK);
    int32_t before = Count();
    ASSERT_EQ(GraphicPasteFromClipboard(g, 0), 1);
    // The rect and the group (head, two members, end) came back; only the new heads are selected.
    EXPECT_EQ(Count(), before + 5);
    for (int32_t i = 1; i <= before; ++i)
        EXPECT_FALSE(Entry(i)->status & kStatusSelected) << i;
    EXPECT_TRUE(Entry(before + 1)->status & kStatusSelected);
    EXPECT_TRUE(Entry(before + 2)->status & kStatusSelected);
    // Moved by a whole number of 40-unit steps from where they were copied.
    FloatRect copy = Frame(before + 1);
    EXPECT_FLOAT_EQ(std::fmod(copy.x - 100, 40.0f), 0.0f);
    EXPECT_FLOAT_EQ(std::fmod(copy.y - 100, 40.0f), 0.0f);
    UndoPerform(g);
    EXPECT_EQ(Undeleted(), before);
}

TEST_F(Clipboard, TheCopiedStreamIsItsHeaderAndTheObjectsBlocksAsStored) {
    int32_t rect = Rect(100, 100, 90, 50);
    int32_t oval = Oval(300, 200, 40, 40);
    SelectOnly({rect, oval});
    ASSERT_EQ(GraphicCopyToClipboard(g), kStatusOK);
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    ASSERT_NE(board, nullptr);
    std::vector<uint8_t> s;
    ASSERT_TRUE(PasteboardCopyItemFlavourData(board, 1, kFlavourObjects, s));
    PasteboardRelease(board);
    ASSERT_GE(s.size(), 32u);
    // Header, native (little-endian) words: length 32, 'scrp' held in a u32, 0, two blocks, then the frame.
    const uint8_t head[16] = {32, 0, 0, 0, 'p', 'r', 'c', 's', 0, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.data(), head, 16), 0);
    FloatRect frame{};
    GraphicGetFrame(g, frame, 1);
    float stored[4];
    std::memcpy(stored, s.data() + 16, sizeof stored);
    EXPECT_FLOAT_EQ(stored[0], frame.x);
    EXPECT_FLOAT_EQ(stored[1], frame.y);
    EXPECT_FLOAT_EQ(stored[2], frame.w);
    EXPECT_FLOAT_EQ(stored[3], frame.h);
    // The blocks follow back to back, each the object's block exactly as the drawing stores it.
    size_t at = 32;
    for (int32_t i : {rect, oval}) {
        SCOPED_TRACE(i);
        const uint8_t* block = ObjGetBlock(g, Entry(i)->offset);
        ASSERT_NE(block, nullptr);
        uint32_t length = 0;
        std::memcpy(&length, block, 4);
        ASSERT_LE(at + length, s.size());
        EXPECT_EQ(std::memcmp(s.data() + at, block, length), 0);
        at += length;
    }
    EXPECT_EQ(at, s.size());
}

TEST_F(Clipboard, ANormalPastePlacesTheCentreOfTheStreamsFrameOnTheVisibleCentre) {
    // Without a window the visible centre is the page's centre: (1000, 800), already on the 40-unit grid.
    g->page = {0, 0, 2000, 1600};
    int32_t rect = Rect(100, 100, 90, 50);
    SelectOnly({rect});
    const FloatRect copied = Frame(rect);
    std::vector<uint8_t> stream = StreamOfSelection();
    ASSERT_GT(stream.size(), 32u);
    struct Case {
        FloatRect frame; // stored in the stream's header
        float dx, dy;    // the move: visible centre minus the frame's centre snapped to 40 units
    };
    const Case cases[] = {
        {{100, 100, 440, 120}, 1000 - 320, 800 - 160}, // wide: centre (320, 160)
        {{100, 100, 120, 440}, 1000 - 160, 800 - 320}, // tall: centre (160, 320)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.w) + " x " + std::to_string(c.frame.h));
        // The header as laid out by hand: length 32, tag 'scrp', 0, block count, then the frame's four floats.
        std::vector<uint8_t> data(stream);
        const uint32_t head[4] = {32, 0x73637270u /* 'scrp' */, 0, 1};
        const float frame[4] = {c.frame.x, c.frame.y, c.frame.w, c.frame.h};
        std::memcpy(data.data(), head, sizeof head);
        std::memcpy(data.data() + 16, frame, sizeof frame);
        ASSERT_TRUE(ScrapPaste(g, data.data(), data.size(), 0));
        FloatRect pasted = Frame(Count());
        EXPECT_FLOAT_EQ(pasted.x, copied.x + c.dx);
        EXPECT_FLOAT_EQ(pasted.y, copied.y + c.dy);
        EXPECT_FLOAT_EQ(pasted.w, copied.w);
        EXPECT_FLOAT_EQ(pasted.h, copied.h);
    }
}

TEST_F(Clipboard, PasteAtSamePositionPullsObjectsBackOntoThePageInFortyUnitSteps) {
    int32_t rect = Rect(1900, 100, 100, 50); // reaches 40 units past the drawing frame's right edge (1960)
    SelectOnly({rect});
    ASSERT_EQ(GraphicCopyToClipboard(g), kStatusOK);
    ASSERT_EQ(GraphicPasteFromClipboard(g, 1), 1);
    FloatRect pasted = Frame(Count());
    EXPECT_FLOAT_EQ(pasted.x, 1860.0f);
    EXPECT_FLOAT_EQ(pasted.y, 100.0f);
}

TEST_F(Clipboard, CutDeletesNothingWhenTheCopyDidNotReachTheClipboard) {
    int32_t rect = Rect(100, 100, 90, 50);
    SelectOnly({rect});
    PasteboardUsePrivateClipboard(true, /*failing=*/true);
    EXPECT_NE(EditDrawingCut(g, 0), kStatusOK);
    EXPECT_FALSE(Entry(rect)->status & kStatusDeleted);
    EXPECT_TRUE(Entry(rect)->status & kStatusSelected);
    // With a clipboard that works the same Cut deletes the rect, and Undo brings it back.
    PasteboardUsePrivateClipboard(true);
    EXPECT_EQ(EditDrawingCut(g, 0), kStatusOK);
    EXPECT_TRUE(Entry(rect)->status & kStatusDeleted);
    UndoPerform(g);
    EXPECT_FALSE(Entry(rect)->status & kStatusDeleted);
}

TEST_F(Clipboard, AClipboardOfSeveralItemsPastesAllSelectedAndUndoesThemInOneStep) {
    int32_t rect = Rect(100, 100, 90, 50);
    SelectOnly({rect});
    std::vector<uint8_t> stream = StreamOfSelection();
    GraphicDeselectAll(g);
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(PasteboardClear(board), kPasteboardOK);
    const std::string text = "first item";
    PasteboardPutItemFlavour(board, 1, kFlavourText, text.data(), text.size());
    PasteboardPutItemFlavour(board, 2, kFlavourObjects, stream.data(), stream.size());
    PasteboardPutItemFlavour(board, 3, kFlavourText, "third", 5);
    PasteboardRelease(board);
    ASSERT_EQ(GraphicPasteFromClipboard(g, 0), 3);
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(SelectedCount(), 3);
    EXPECT_EQ(TextOf(2), text);
    UndoPerform(g);
    EXPECT_EQ(Undeleted(), 1);
}

// Text that another program offers as UTF-16 (with a byte-order mark, or little-endian without one), alone or beside
// its UTF-8 form, lands on the page as the same text.
TEST_F(Clipboard, UTF16TextFromAnotherProgramIsPastedAsTheSameText) {
    const std::vector<uint8_t> marked{0xFF, 0xFE, 'M', 0, 'o', 0, 't', 0, 0xF6, 0, 'r', 0};
    const std::vector<uint8_t> bigEndian{0xFE, 0xFF, 0, 'M', 0, 'o', 0, 't', 0, 0xF6, 0, 'r'};
    const std::vector<uint8_t> plain{'M', 0, 'o', 0, 't', 0, 0xF6, 0, 'r', 0};
    const std::string text = "Mot\xC3\xB6r";
    struct Case {
        const char* what;
        const std::vector<uint8_t>& utf16;
        bool withUTF8;
    };
    const Case cases[] = {{"UTF-16 alone, little-endian mark", marked, false},
                          {"UTF-16 alone, big-endian mark", bigEndian, false},
                          {"UTF-16 alone without a mark", plain, false},
                          {"UTF-8 first, then UTF-16", marked, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(PasteboardClear(board), kPasteboardOK);
        if (c.withUTF8) PasteboardPutItemFlavour(board, 1, kFlavourText, text.data(), text.size());
        PasteboardPutItemFlavour(board, 1, kFlavourUTF16Text, c.utf16.data(), c.utf16.size());
        PasteboardRelease(board);
        ASSERT_EQ(GraphicPasteFromClipboard(g, 0), 1);
        EXPECT_EQ(TextOf(Count()), text);
    }
}

TEST_F(Clipboard, TheOwnStreamIsPreferredToThePDFOfTheSameItem) {
    int32_t rect = Rect(100, 100, 90, 50);
    SelectOnly({rect});
    ASSERT_EQ(GraphicCopyToClipboard(g), kStatusOK);
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    std::vector<std::string> flavours = PasteboardCopyItemFlavours(board, 1);
    PasteboardRelease(board);
    ASSERT_EQ(flavours.size(), 2u);
    EXPECT_EQ(flavours[0], kFlavourPDF);
    EXPECT_EQ(flavours[1], kFlavourObjects);
    ASSERT_EQ(GraphicPasteFromClipboard(g, 0), 1);
    EXPECT_EQ(ObjStatusKind(Entry(2)->status), kKindRect);
}

TEST_F(Clipboard, APictureTravelsWithItsExtension) {
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int32_t ext = GraphicExtAdd(g, bytes, 8, kExtPng);
    PictItem item{0x8AC, 32, {100, 100, 80, 60}, kExtPng, 0, uint32_t(ext)};
    ObjNewPict(g, item, 0);
    SelectOnly({1});
    std::vector<uint8_t> stream = StreamOfSelection();
    ASSERT_TRUE(ScrapPaste(g, stream.data(), stream.size(), 0));
    ASSERT_EQ(Count(), 2);
    EXPECT_TRUE(Entry(2)->status & kFlagExtension);
    uint32_t index;
    std::memcpy(&index, Main(2) + 28, 4);
    ASSERT_EQ(index, 2u);
    ASSERT_GE(GraphicExtDataSize(g->extensions, 2), 8);
    EXPECT_EQ(std::memcmp(GraphicExtData(g->extensions, 2), bytes, 8), 0);
}

// PDF from another program's clipboard is outside data like any file: a PDF whose drawing would take the program
// down or hold it is pasted as a picture, which drawing the page and copying it again leave out, and the program
// goes on.
TEST_F(Clipboard, PastedPdfThatWouldTakeTheProgramDownIsLeftOutWhereverItIsDrawn) {
    for (const HostilePdf& hostile : HostilePdfs()) {
        SCOPED_TRACE(hostile.kind);
        const std::string bytes = hostile.bytes + "% pasted\n";
        Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
        PasteboardClear(board);
        ASSERT_EQ(PasteboardPutItemFlavour(board, 1, kFlavourPDF, bytes.data(), bytes.size()), 0);
        PasteboardRelease(board);
        int32_t before = Count();
        ASSERT_EQ(GraphicPasteFromClipboard(g, 0), 1);
        ASSERT_EQ(Count(), before + 1);
        EXPECT_EQ(ObjStatusKind(Entry(Count())->status), kKindPict);
        GfxContext* bitmap = GfxBitmapContextCreate(200, 200);
        GraphicDrawObjects(g, bitmap, 0);
        GfxContextRelease(bitmap);
        SelectOnly({Count()});
        EXPECT_EQ(GraphicCopyToClipboard(g), kStatusOK);
    }
}

// A stream from the clipboard is outside data: any damage pastes nothing at all.
TEST_F(Clipboard, ADamagedObjectStreamPastesNothing) {
    int32_t a = Rect(100, 100, 90, 50);
    int32_t t = Text(300, 300, 100, "Motor");
    SelectOnly({a, t});
    const std::vector<uint8_t> sound = StreamOfSelection();
    GraphicDeselectAll(g);
    const uint32_t firstBlock = kScrapHeaderSize;
    const uint32_t secondBlock = firstBlock + [&] {
        uint32_t n;
        std::memcpy(&n, sound.data() + firstBlock, 4);
        return n;
    }();
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"header length not 32", 0, 28},
        {"tag not scrp", 4, 0x12345678},
        {"more blocks than the data holds", 12, 0x40000000},
        {"one block more than there are", 12, 3},
        {"block length past the end", firstBlock, 0x7FFFFFF0},
        {"block length below its head", firstBlock, 4},
        {"block length not a multiple of four", firstBlock, 42},
        {"item size zero", firstBlock + 8, 0x00000000 | 0xA4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = sound;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        EXPECT_FALSE(ScrapPaste(g, bad.data(), bad.size(), 0)) << c.what;
        EXPECT_EQ(Count(), 2) << c.what;
    }
    // A text object whose length runs past its item.
    std::vector<uint8_t> longText = sound;
    for (size_t at = secondBlock + 8; at + 4 <= longText.size(); at += ItemSize(longText.data() + at)) {
        uint8_t* item = longText.data() + at;
        if ((ItemCode(item) & 0xFF) != kKindText) continue;
        int16_t huge = 30000;
        std::memcpy(item + offsetof(TextItemHead, length), &huge, 2);
        break;
    }
    EXPECT_FALSE(ScrapPaste(g, longText.data(), longText.size(), 0));
    EXPECT_EQ(Count(), 2);
    // Every truncation of the sound stream is damage too.
    for (size_t n = 0; n < sound.size(); ++n) {
        EXPECT_FALSE(ScrapPaste(g, sound.data(), n, 0)) << n;
        ASSERT_EQ(Count(), 2) << n;
    }
    // A label field no bigger than its fixed part, in the data's last bytes: the length of its string is not there
    // to be read. Laid out as the stream is: the header, one block of its head and the field item, no end item.
    const uint32_t fieldSize = uint32_t(ItemMinSize(0xC1));
    std::vector<uint8_t> cutField(kScrapHeaderSize + sizeof(ObjectBlock) + fieldSize, 0);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(cutField.data() + at, &value, 4); };
    put32(0, kScrapHeaderSize);
    put32(4, kScrapTag);
    put32(12, 1);
    put32(kScrapHeaderSize, uint32_t(sizeof(ObjectBlock)) + fieldSize);
    put32(kScrapHeaderSize + 4, FourCC('s', 'K', 'e', 'n'));
    put32(kScrapHeaderSize + sizeof(ObjectBlock), 0xC1u | fieldSize << 16);
    EXPECT_FALSE(ScrapPaste(g, cutField.data(), cutField.size(), 0));
    EXPECT_EQ(Count(), 2);
    // The stream every damage above was made of pastes whole.
    EXPECT_TRUE(ScrapPaste(g, sound.data(), sound.size(), 0));
    EXPECT_EQ(Count(), 4);
}

TEST_F(Clipboard, PastedTextIsValidUTF8CutAtACharacterBoundary) {
    struct Case {
        const char* what;
        std::string in;
        size_t max;
        std::string out;
    } cases[] = {
        {"plain text unchanged", "Motor M1", 100, "Motor M1"},
        {"a stray continuation byte", "a\x80z", 100, "a\xEF\xBF\xBDz"},
        {"a sequence cut short", "a\xC3", 100, "a\xEF\xBF\xBD"},
        {"an overlong slash", "\xC0\xAF", 100, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", 100, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two-byte letters cut whole", "\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9"},
        {"a three-byte sign never split", "ab\xE2\x82\xAC", 4, "ab"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> got = TextValidUTF8(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), c.max);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.out) << c.what;
    }
    // A text longer than a text object holds: 10,667 euro signs are 32,001 bytes, cut to 10,666 of them.
    std::string euros;
    for (int i = 0; i < 10667; ++i)
        euros += "\xE2\x82\xAC";
    ASSERT_TRUE(PasteText(g, reinterpret_cast<const uint8_t*>(euros.data()), euros.size()));
    std::string stored = TextOf(Count());
    EXPECT_EQ(stored.size(), 31998u);
    EXPECT_EQ(stored, euros.substr(0, 31998));
    EXPECT_TRUE(Entry(Count())->status & kStatusSelected);
    EXPECT_FLOAT_EQ(Frame(Count()).w, 256.0f);
}

} // namespace
