// A placed symbol whose article text names an article group in angle brackets takes the group's first typed
// article from the article master data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "lists/reference_sync.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

class ArticleReferences : public ProjectTest {
protected:
    TempFolder folder;
    void SetUp() override {
        ProjectTest::SetUp();
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        const char* rows[][2] = {{"Motors", ""}, {"motors", "M-100"}, {"Motors", "M-200"}};
        for (auto& row : rows) {
            int32_t r = ArtAppendRecord();
            ArtSetFlagsChar(r, 0);
            ArtFillField(S(row[0]), r, kArtFieldGroup);
            ArtFillField(S(row[1]), r, kArtFieldType);
        }
        ArtSetURL(folder / "articles.vra");
        ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
        ArtFree();
    }
    void TearDown() override {
        ArtFree();
        artDatabase.file.clear();
        ProjectTest::TearDown();
    }
};

TEST_F(ArticleReferences, AGroupInBracketsBecomesItsFirstTypedArticle) {
    struct Case {
        const char* text;
        const char* itemAfter;
        const char* type; // key of the reference's article type, empty for none
    } cases[] = {
        {"<Motors>", "M-100", "M-100"},
        {"<Relays>", "<Relays>", ""},
        {"<>", "<>", ""},
        {"K-7", "K-7", "K-7"},
    };
    GraphicRecord* page = GraphicCreatePage(1, 0);
    for (const Case& c : cases) {
        SymbMainItem item{};
        item.symb.head = {uint16_t(0x800 | 0xB1), uint16_t(sizeof item)};
        item.symb.kind = 0xD01;
        item.type[0] = uint8_t(std::strlen(c.text));
        std::memcpy(item.type + 1, c.text, std::strlen(c.text));
        uint32_t ref = SymRefCreateForSymbol(page, reinterpret_cast<uint8_t*>(&item), {10, 10});
        ASSERT_NE(ref, 0u) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.type + 1), item.type[0]), c.itemAfter) << c.text;
        uint32_t typ = SymRefGetTyp(ref);
        ShortString key;
        if (typ) TypGetField(key, typ, 0);
        EXPECT_EQ(Str(key), c.type) << c.text;
    }
    EXPECT_NE(artDatabase.articles, nullptr) << "the master data is kept for the next lookup";
    GraphicDispose(page);
}

} // namespace
