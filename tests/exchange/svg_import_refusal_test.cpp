// The SVG import takes SVG markup only: a file whose first element is not "svg" is refused as one that cannot be
// read, so that the import alert tells the user, instead of adding an empty or made-up drawing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/graphic_record.h"
#include "core/status.h"
#include "exchange/svg_import.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"

TEST(SvgImportRefusal, OnlyFilesWhoseFirstElementIsSvgAreImported) {
    struct Case {
        const char* name;
        std::string bytes;
        bool svg;
    };
    const std::string shape = "<rect x='1' y='1' width='10' height='10'/></svg>";
    const Case cases[] = {
        {"plain root", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>" + shape, true},
        {"declaration, comment and white space", "<?xml version='1.0'?>\n<!-- made by hand -->\n\t<svg>" + shape, true},
        {"byte order mark", "\xEF\xBB\xBF<svg>" + shape, true},
        {"document type with an internal subset",
         "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a '<g>'>]><svg>" + shape, true},
        {"namespace prefix", "<svg:svg xmlns:svg='http://www.w3.org/2000/svg'><svg:rect/></svg:svg>", true},
        {"PNG image", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false},
        {"plain text", "just some words\n", false},
        {"HTML page", "<!DOCTYPE html><html><body><svg>" + shape + "</body></html>", false},
        {"other XML", "<?xml version='1.0'?><note><svg>" + shape + "</note>", false},
        {"an element named svgfoo", "<svgfoo>" + shape, false},
        {"declaration only", "<?xml version='1.0'?>", false},
        {"gzip data", std::string("\x1F\x8B\x08\0\0\0\0\0", 8), false},
    };
    TempFolder temp;
    for (const Case& c : cases) {
        std::string path = temp / "file.svg";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
        EXPECT_EQ(SVGImportURL(path, g.get()), c.svg ? kStatusOK : kStatusCannotOpen) << c.name;
    }
}
