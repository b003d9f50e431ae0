// Edition facts: signature and names follow the edition set by main().
#include "core/edition.h"

#include <gtest/gtest.h>

#include "core/status.h"

// Switches through the editions and checks that signature and name follow the one set last. The
// edition is shared by the whole process, so the test ends on Zarvo rather than leave Fennik set
// for later tests.
TEST(Edition, EachEditionHasItsSignatureAndName) {
    struct Case {
        Edition edition;
        uint32_t signature;
        const char* name;
    } cases[] = {
        {Edition::Zarvo, FourCC("QRBZ"), "orvanta-zarvo"},
        {Edition::Dornel, FourCC("QRBD"), "orvanta-dornel"},
        {Edition::Fennik, FourCC("QRBF"), "orvanta-fennik"},
    };
    for (const Case& c : cases) {
        EditionSet(c.edition);
        EXPECT_EQ(EditionCurrent(), c.edition);
        EXPECT_EQ(EditionSignature(), c.signature) << c.name;
        EXPECT_EQ(EditionName(), c.name);
    }
    EditionSet(Edition::Zarvo);
}
