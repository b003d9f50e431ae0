// Pages of a star-delta starter written as SVG and read back into their page with File > Import, the page's objects
// deleted first, page after page in either order: the devices come back with the tags they showed, the contacts on
// the other pages join their coil again and fill its contact image, every symbol keeps its article type (so the
// project keeps its types and terminal rows), a cabinet's enclosure keeps its tag and a two-colour earth conductor
// its two colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/designation_columns.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "dxf/dxf_import.h"
#include "editing/selection_commands.h"
#include "editing/symbol_place.h"
#include "exchange/svg_export.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "library/symbol_file.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "shell/exchange_commands.h"
#include "shell/page_registry.h"
#include "support/drawn_page_ink.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kDesignation = 0xC1, kContactImage = 0xC6;
constexpr uint32_t kEarthColors = 0x0FFF00; // green and yellow packed by nibbles

// What a user sees of one placed symbol: the designation it shows, the places its contact image names, the
// designation of the device it belongs to and its article type.
struct Seen {
    std::string designation;
    std::vector<std::string> image;
    std::string device;
    std::string type;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    os << "'" << s.designation << "' device '" << s.device << "' type '" << s.type << "' image";
    for (const std::string& p : s.image)
        os << " '" << p << "'";
    return os;
}

std::string Shown(GraphicRecord* g, const uint8_t* item) {
    ShortString text;
    SymFieldGetDisplayText(g, text, item);
    return Str(text);
}

std::string Designation(uint32_t ref) {
    ShortString text;
    if (ref >= 1 && SymRefGetKen(ref)) KenGetDesignationCol(text, ref, pro.bmk);
    return Str(text);
}

class SVGPageReplace : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        fs::copy(std::string(TestSourceDir()) + "/tests/fixtures/star_delta.vrf", package, fs::copy_options::recursive);
        TestProjectOpen();
        ExchangeCommandsInstall();
        pro.url = package;
        ASSERT_EQ(ProOpenMain(package), 0);
        for (uint32_t p = 1; p <= PgeCount(); ++p)
            ASSERT_EQ(DocLoadPage(p), kStatusOK);
        ASSERT_GE(PgeCount(), 5u);
        // Page 5 gets the cabinet's mounting plate and a green-yellow earth conductor.
        GraphicRecord* g = PgeGetView(5);
        SymbolRecord plate{};
        ASSERT_EQ(SymbolReadPath(std::string(TestBinaryDir()) + "/Symbols.vrl/ET/L/001.vrs", plate, kSymbolReadLibrary),
                  kStatusOK);
        int32_t head = GraphicInsertSymbol(g, 200, 200, plate);
        SymbolRecordRelease(plate);
        ASSERT_GT(head, 0);
        PgeRegisterSymbolGroup(g, ObjIndexEntry(g, head));
        SymbolRefreshFields(g, ObjIndexEntry(g, head));
        PenReset();
        Pen.lineKind = 0x20; // a wire
        Pen.lineWidth = 2;
        Pen.lineColor = kEarthColors;
        ObjNewLine(g, 100, 700, 600, 700, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        PenReset();
    }
    void TearDown() override {
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
        // The DXF import's dialog goes back to what the other tests of the binary expect.
        DXFSetImportDialog(nullptr);
    }
    // Every page's symbols in drawing order, as seen.
    static std::vector<std::vector<Seen>> Symbols() {
        std::vector<std::vector<Seen>> pages;
        for (uint32_t p = 1; p <= PgeCount(); ++p) {
            GraphicRecord* g = PgeGetView(p);
            pages.emplace_back();
            for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
                ObjectEntry* e = ObjIndexEntry(g, i);
                if (!e || (e->status & kStatusDeleted)) continue;
                uint8_t kind = ObjStatusKind(e->status);
                const uint8_t* item = ObjFindMainItem(g, e->offset);
                if (kind == kKindBegSymbol) {
                    pages.back().emplace_back();
                } else if (!pages.back().empty() && item && kind == kDesignation) {
                    uint32_t ref = ItemU32(item, offsetof(FieldItemHead, reference));
                    Seen& s = pages.back().back();
                    s.designation = Shown(g, item);
                    if (ref >= 1 && ref <= SymRefCount()) {
                        s.device = Designation(SymRefGetMain(ref) ? SymRefGetMain(ref) : ref);
                        ShortString key;
                        if (uint32_t typ = SymRefGetTyp(ref)) TypGetField(key, typ, 0);
                        s.type = Str(key);
                    }
                } else if (!pages.back().empty() && item && kind == kContactImage) {
                    pages.back().back().image.push_back(Shown(g, item));
                }
            }
        }
        return pages;
    }
    static std::set<std::string> Types() {
        std::set<std::string> keys;
        for (uint32_t t = 1; t <= TypCount(); ++t) {
            ShortString key;
            TypGetField(key, t, 0);
            keys.insert(Str(key));
        }
        return keys;
    }
    // The lines of the page drawn as wires, with their colour words.
    static std::vector<uint32_t> Wires(GraphicRecord* g) {
        std::vector<uint32_t> colors;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || (e->status & kStatusDeleted) || ObjStatusKind(e->status) != kKindLine) continue;
            for (uint8_t* it = ObjItemFirst(g, e->offset); it; it = ObjItemNext(g, e->offset, it))
                if (ItemCode(it) == kItemLineStyle && (ItemU16(it, offsetof(LineStyleItem, dash)) & 0x20))
                    colors.push_back(ItemU32(it, offsetof(LineStyleItem, color)));
        }
        return colors;
    }

    TempFolder temp;
    std::string package = temp / "StarDelta.vrf";
};

} // namespace

TEST_P(SVGPageReplace, WhatThePageShowsComesBackAndLinks) {
    const std::vector<std::vector<Seen>> before = Symbols();
    const std::set<std::string> types = Types();
    const uint32_t terminals = KleCount();
    ASSERT_EQ(Wires(PgeGetView(5)), std::vector<uint32_t>{kEarthColors});
    // Sanity of the fixture: the coil -K1 on page 2 shows the contacts of page 1 in its image, and the plate its tag.
    ASSERT_FALSE(before[1].empty());
    bool image = false;
    for (const Seen& s : before[1])
        image = image || (s.designation == "K1" && !s.image.empty() && s.image[0] == "1.1");
    ASSERT_TRUE(image);
    ASSERT_EQ(before[4].size(), 1u);
    const std::string plate = before[4][0].designation;
    ASSERT_FALSE(plate.empty()) << "the plate is named where it is placed";

    // The pages as drawn before, each written into the build folder to look at.
    const std::string order = GetParam();
    std::vector<DrawnInk> drawn;
    for (uint32_t p = 1; p <= PgeCount(); ++p) {
        GraphicRecord* g = PgeGetView(p);
        drawn.push_back(DrawnPageInk(g, g->draw, 1.0f,
                                     "artifacts/svg-page-replace-" + order + "-" + std::to_string(p) + "-before"));
    }
    // Every page written as SVG first, as a user exports the schematic's pages.
    for (uint32_t p = 1; p <= PgeCount(); ++p) {
        SVGWriter w;
        SVGPageToData(w, PgeGetView(p));
        std::string file = w.out;
        // The plate's file names it -U1, as a file of a plate named so elsewhere does: the enclosure takes that tag.
        if (p == 5) {
            size_t at = file.find(">" + plate + "<");
            ASSERT_NE(at, std::string::npos) << "the plate's tag is written";
            file.replace(at, plate.size() + 2, ">U1<");
        }
        std::ofstream(temp / ("page" + std::to_string(p) + ".svg"), std::ios::binary) << file;
    }
    // Then each page of the order replaced by its file: all of its objects deleted, the file imported into it.
    for (const char* c = order.c_str(); *c; ++c) {
        uint32_t p = uint32_t(*c - '0');
        SCOPED_TRACE("page " + std::to_string(p));
        GraphicRecord* g = PgeGetView(p);
        GraphicSelectAll(g);
        GraphicDeleteSelection(g, 0);
        ASSERT_EQ(FileImportByKind(temp / ("page" + std::to_string(p) + ".svg"), g), kStatusOK);
    }
    std::vector<std::vector<Seen>> after = Symbols();
    std::vector<std::vector<Seen>> expected = before;
    if (order.find('5') != std::string::npos) expected[4][0].designation = expected[4][0].device = "U1";
    ASSERT_EQ(after.size(), before.size());
    for (size_t p = 0; p < before.size(); ++p) {
        ASSERT_EQ(after[p].size(), before[p].size()) << "page " << p + 1;
        for (size_t s = 0; s < before[p].size(); ++s)
            EXPECT_EQ(after[p][s], expected[p][s]) << "page " << p + 1 << ", symbol " << s + 1;
    }
    // Each page draws what it drew: the contacts' tags and the coils' images are back on every page. Page 5 holds a
    // placed picture, which the markup does not carry (it comes back as an empty drawing), and its plate's new tag.
    for (uint32_t p = 1; p <= PgeCount(); ++p) {
        GraphicRecord* g = PgeGetView(p);
        DrawnInk again =
            DrawnPageInk(g, g->draw, 1.0f, "artifacts/svg-page-replace-" + order + "-" + std::to_string(p) + "-after");
        if (p == 5) continue;
        EXPECT_GT(DrawnInkCovered(drawn[p - 1], again, 2), 0.97) << "page " << p << " draws what it drew";
        EXPECT_GT(DrawnInkCovered(again, drawn[p - 1], 2), 0.97) << "page " << p << " draws nothing it did not";
    }
    EXPECT_EQ(Types(), types) << "the project keeps its article types";
    EXPECT_EQ(KleCount(), terminals) << "and its terminal rows";
    EXPECT_EQ(Wires(PgeGetView(5)), std::vector<uint32_t>{kEarthColors}) << "the earth conductor keeps both colours";
}

INSTANTIATE_TEST_SUITE_P(Orders, SVGPageReplace, ::testing::Values("2", "12", "21", "25", "5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("pages_") + info.param;
                         });
