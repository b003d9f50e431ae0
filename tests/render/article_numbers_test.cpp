// Numbers in article fields ("17.5" mm wide) are read with '.' as the decimal point whatever the user's locale, set
// up the way the program sets its locale at start-up: the rail layout's dimensions and the parts list's numeric
// order come out the same under German and French locales as under "C".
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/number_text.h"
#include "core/parts_list_order.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "platform/locale.h"
#include "render/rail_articles.h"
#include "support/project_fixture.h"

namespace {

class ArticleNumbers : public ProjectTest {
protected:
    void TearDown() override {
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
        ProjectTest::TearDown();
    }
    static constexpr const char* kLocales[] = {"C", "de_DE.UTF-8", "fr_FR.UTF-8"};
    static void Use(const char* locale) {
        setenv("LC_ALL", locale, 1);
        ASSERT_TRUE(LocaleStartUp()) << "scripts/install-deps generates this locale";
    }
};

TEST_F(ArticleNumbers, LeadingNumbersReadAlikeUnderEveryLocale) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"17.5", 17.5},     {"17.5 mm", 17.5}, {"  -0.25e1x", -2.5}, {"+3.75", 3.75}, {".5", 0.5},
        {"17,5", 17},       {"", 0},           {"mm 4", 0},          {"+-1", 0},      {"1e", 1},
        {"2e999", inf},     {"-2e999", -inf},  {"2e-999", 0},        {"\t12", 12},    {"0x10", 0},
    };
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        Use(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(TextLeadingNumber(c.text), c.value);
            EXPECT_EQ(TextLeadingFloat(c.text), float(c.value));
        }
        EXPECT_EQ(TextLeadingFloat("3.4e39"), std::numeric_limits<float>::infinity()) << "beyond a float";
    }
}

TEST_F(ArticleNumbers, DimensionsAndTheNumericOrderOfThePartsListDoNotDependOnTheLocale) {
    uint32_t wide = AddType("A", {{kArticleWidth, "17.5"}});
    uint32_t narrow = AddType("B", {{kArticleWidth, "17.2"}});
    uint32_t small = AddType("C", {{kArticleWidth, "9"}});
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        Use(locale);
        EXPECT_FLOAT_EQ(TypGetDimension(wide, kArticleWidth, 2), 35);
        IndexArray* order = IndexArrayCreate(3);
        PartsListOrder(order, kArticleWidth + 3);
        std::vector<uint32_t> got;
        for (int32_t i = 1; i <= 3; ++i)
            got.push_back(IndexArrayGet(order, i));
        ReleaseRef(order);
        EXPECT_EQ(got, (std::vector<uint32_t>{small, narrow, wide}));
    }
}

} // namespace
