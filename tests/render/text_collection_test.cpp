/*
 * Runs the text-collecting pass over a page and reads back what it added to the translation
 * dictionary. The fixture writes a small dictionary file, loads it into the global translation
 * state and then creates the page. The test fills that page with texts and a list column, collects
 * them, and checks the added count and the dictionary text. Teardown disposes of the page and
 * closes the translation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "platform/locale.h"
#include "render/list_table.h"
#include "render/text_collection.h"
#include "render/translation.h"
#include "support/temp_folder.h"

namespace {

struct TextCollectionTest : ::testing::Test {
    TempFolder folder;
    GraphicRecord* g = nullptr;
    void SetUp() override {
        TranslationClose();
        PenReset();
        std::u16string text = u"\uFEFFDE\n*Known words\n>Bekannte Wörter\n";
        std::ofstream out(folder / "d.txt", std::ios::binary);
        // Each unit is written low byte first, so the leading U+FEFF marks the file as
        // little-endian UTF-16.
        for (char16_t c : text) {
            out.put(char(uint16_t(c) & 0xFF));
            out.put(char(uint16_t(c) >> 8));
        }
        // Closing flushes the stream, so the sync below finds the complete file.
        out.close();
        Translation.url = folder / "d.txt";
        Translation.state |= kTranslationAvailable | kTranslationOn;
        TranslationSync();
        ASSERT_TRUE(Translation.loaded);
        g = GraphicCreatePage(1, 0);
    }
    void TearDown() override {
        GraphicDispose(g);
        TranslationClose();
    }
    void Text(const char* s, uint32_t status = 0) {
        TextItemHead head{kKindText, 0, {0, 0, 100, 12}, 0, int16_t(std::strlen(s))};
        ObjNewText(g, head, s, FourCC("text"), status);
    }
    std::string Dictionary() {
        std::string out;
        LocaleUTF16ToUTF8(Translation.data, out);
        return out;
    }
};

TEST_F(TextCollectionTest, OffersEveryTextThatDrawingWould) {
    Text("Main switch 3");
    Text("Known words");
    Text("Gone text", kStatusDeleted);
    Text("K1");
    Text("");
    ListItemHead h{};
    h.kind = kListPge;
    h.rows = 0;
    h.columns = 1;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    ObjNewList(g, head, nullptr, 0);
    ColumnItemHead c{};
    c.width = 80;
    c.titleLength = 12;
    uint8_t ch[48];
    std::memcpy(ch, &c, 48);
    ObjAddColumn(g, ch, "Column title");
    Text("Main switch 7"); // the same key again

    GraphicCollectTexts(g);
    // Two keys are new: "Main switch", shared by the texts ending in 3 and 7, and "Column title".
    // The known, deleted and empty texts and "K1" add nothing.
    EXPECT_EQ(Translation.state & kTranslationAddedMask, 2u);
    std::string dict = Dictionary();
    EXPECT_NE(dict.find("\n\n*Main switch\n>"), std::string::npos);
    EXPECT_NE(dict.find("\n\n*Column title\n>"), std::string::npos);
    EXPECT_EQ(dict.find("Gone"), std::string::npos);
    EXPECT_EQ(dict.find("*K\n"), std::string::npos);
    EXPECT_LT(dict.find("Main switch"), dict.find("Column title"));
}

} // namespace
