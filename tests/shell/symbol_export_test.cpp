// The file name the symbol export panels offer for a symbol window's canvas.
#include "shell/symbol_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/graphic_record.h"
#include "core/ui_languages.h"
#include "support/overrides.h"

namespace {

TEST(SymbolExportName, TheSymbolsNameOrTheUntitledTextWhenItHasNone) {
    // The expected "untitled" is the English wording, so the interface language is set before any
    // name is asked for.
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    struct Case {
        const char* name;
        const char* offered;
    };
    const Case cases[] = {
        {"Motor", "Motor"},
        {"", "untitled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicRecord* canvas = GraphicCreateCanvas(0);
        ASSERT_NE(canvas, nullptr);
        // symName holds its length in byte 0 and the characters from byte 1, without a terminating
        // zero: "Motor" stores 5 and five letters, the empty name stores 0 and copies nothing.
        canvas->symName[0] = char(std::strlen(c.name));
        std::memcpy(canvas->symName + 1, c.name, std::strlen(c.name));
        EXPECT_EQ(SymbolExportName(canvas), c.offered);
        GraphicDispose(canvas);
    }
}

} // namespace
