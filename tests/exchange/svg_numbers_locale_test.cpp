// SVG numbers are read with '.' as the decimal point whatever the user's locale, set up the way the program sets its
// locale at start-up: a file imports under German and French locales exactly as under "C".
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "exchange/svg_import.h"
#include "exchange/svg_values.h"
#include "platform/locale.h"
#include "support/graphic_handle.h"

namespace {

// Checks that SVG number reading and a whole SVG import don't depend on the locale. For each
// locale the test sets LC_ALL and then calls LocaleStartUp, reads single numbers, imports one
// drawing and joins its objects' bounds into a string to compare with the first pass. The guard's
// destructor puts the "C" locale back even when an ASSERT leaves the test early.
struct CLocaleAfterwards {
    ~CLocaleAfterwards() {
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
    }
};

// The result starts at -1, which no check below expects, so a read that stores nothing fails the
// comparison.
float Number(const std::string& text) {
    float value = -1;
    SVGReadNumber(reinterpret_cast<const uint8_t*>(text.data()), 0, int32_t(text.size()), value);
    return value;
}

TEST(SvgNumbersUnderLocales, NumbersAndAnImportedDrawingAreTheSameUnderEveryLocale) {
    CLocaleAfterwards restore;
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300.5\" height=\"200.25\">"
                            "<rect x=\"10.5\" y=\"20.25\" width=\"130.75\" height=\"55.5\"/>"
                            "<path d=\"M 12.5 40.75 L 280.25 180.5\" stroke-width=\"2.5\"/></svg>";
    std::string reference;
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        ASSERT_TRUE(LocaleStartUp()) << "scripts/install-deps generates this locale";
        EXPECT_EQ(Number("17.5"), 17.5f);
        EXPECT_EQ(Number("-0.25e1"), -2.5f);
        // Reading stops at the slash: 3.5, not the quotient 1.75.
        EXPECT_EQ(Number("3.5/2"), 3.5f);
        GraphicHandle g = NewTestPage(1, 0);
        ASSERT_EQ(SVGImportData(g.get(), reinterpret_cast<const uint8_t*>(svg.data()), int32_t(svg.size())), 0);
        std::string bounds;
        // Object indexes run from 1 up to and including the count.
        for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i) {
            ObjectEntry* e = ObjIndexEntry(g.get(), i);
            bounds += std::to_string(e->left) + "," + std::to_string(e->top) + "," + std::to_string(e->right) + "," +
                      std::to_string(e->bottom) + ";";
        }
        // An empty string would pass below for a reference not yet set, and nothing would be
        // compared.
        ASSERT_FALSE(bounds.empty());
        if (reference.empty())
            reference = bounds;
        else
            EXPECT_EQ(bounds, reference);
    }
}

} // namespace
