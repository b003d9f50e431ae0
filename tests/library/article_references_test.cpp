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
            ArtFillField(S("45"), r, kArtFieldWidth);
            ArtFillField(S("Master " + std::string(row[1])), r, kArtFieldDenotation);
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

// A placed symbol whose type is new to the project takes the master data of its key; a type the project has keeps
// its own fields, whichever place it has among the project's types: the first, one in between or the last.
TEST_F(ArticleReferences, OnlyATypeNewToTheProjectTakesTheMasterData) {
    GraphicRecord* page = GraphicCreatePage(1, 0);
    auto place = [&](const char* text) {
        SymbMainItem item{};
        item.symb.head = {uint16_t(0x800 | 0xB1), uint16_t(sizeof item)};
        item.symb.kind = 0xD01;
        item.type[0] = uint8_t(std::strlen(text));
        std::memcpy(item.type + 1, text, std::strlen(text));
        return SymRefCreateForSymbol(page, reinterpret_cast<uint8_t*>(&item), {10, 10});
    };
    auto field = [](uint32_t typ, int n) {
        ShortString text;
        TypGetField(text, typ, n);
        return Str(text);
    };
    // The project's own types, each with a width of its own (the master says 45 for both keys it knows).
    for (const char* key : {"M-100", "X-1", "M-200"}) {
        uint32_t typ = SymRefGetTyp(place(key));
        ASSERT_NE(typ, 0u) << key;
        TypSetField(S("60"), typ, kArtFieldWidth - 4);
        TypSetField(S("own"), typ, kArtFieldDenotation - 4);
    }
    ASSERT_EQ(TypCount(), 3u);
    for (const char* key : {"M-100", "M-200"}) {
        SCOPED_TRACE(key);
        uint32_t typ = SymRefGetTyp(place(key));
        EXPECT_EQ(TypCount(), 3u) << "the project's type is taken";
        EXPECT_EQ(field(typ, kArtFieldWidth - 4), "60");
        EXPECT_EQ(field(typ, kArtFieldDenotation - 4), "own");
    }
    // A key new to the project: its type has the master's fields.
    TypDelete(SymRefGetTyp(place("M-200")));
    ASSERT_EQ(TypCount(), 2u);
    uint32_t fresh = SymRefGetTyp(place("M-200"));
    EXPECT_EQ(fresh, 3u);
    EXPECT_EQ(field(fresh, kArtFieldWidth - 4), "45");
    EXPECT_EQ(field(fresh, kArtFieldDenotation - 4), "Master M-200");
    GraphicDispose(page);
}

} // namespace
