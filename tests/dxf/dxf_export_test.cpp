// DXF export of pages: the file's frame (sections, header, handles, handle seed), the entities each kind of object
// becomes, geometry that meets on the page meeting in the file, layer names, symbols with ATTRIBs, and whole exports
// of the sample project to one file or a new folder; files are audited by ezdxf.
#include "dxf/dxf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "dxf/dxf_entities_out.h"
#include "dxf/dxf_import.h"
#include "dxf_testutil.h"
#include "fileformats/page_loading.h"
#include "fileformats/pdf_export.h"
#include "fileformats/project_package.h"
#include "platform/child_process_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/locale.h"
#include "render/bounds.h"
#include "render/cabinet_lists.h"
#include "render/drawing_stream.h"
#include "render/line_styles.h"
#include "render/list_table.h"
#include "render/text_drawing.h"
#include "support/graphic_handle.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/sample_project.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

using Groups = std::vector<std::pair<int, std::string>>;

// The groups of a file; a line without its CR LF or a code that is no number fails the test.
Groups ParseGroups(const std::string& text) {
    Groups groups;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(lines.size() % 2, 0u);
    for (size_t k = 0; k + 1 < lines.size(); k += 2)
        groups.push_back({std::stoi(lines[k]), lines[k + 1]});
    return groups;
}

// Entity names of the ENTITIES section with their counts (VERTEX and SEQEND of polylines included).
std::map<std::string, int> EntityCounts(const Groups& groups) {
    std::map<std::string, int> counts;
    bool inside = false;
    for (size_t k = 0; k < groups.size(); ++k) {
        if (groups[k].first == 2 && k > 0 && groups[k - 1].second == "SECTION") inside = groups[k].second == "ENTITIES";
        if (groups[k].first == 0 && groups[k].second == "ENDSEC") inside = false;
        if (inside && groups[k].first == 0) ++counts[groups[k].second];
    }
    return counts;
}

// The groups of the n-th entity of that name in the ENTITIES section (from its group 0 to the next group 0).
Groups Entity(const Groups& groups, const std::string& name, int n = 0) {
    bool inside = false;
    for (size_t k = 0; k < groups.size(); ++k) {
        if (groups[k].first == 2 && k > 0 && groups[k - 1].second == "SECTION") inside = groups[k].second == "ENTITIES";
        if (!inside || groups[k].first != 0 || groups[k].second != name || n-- > 0) continue;
        Groups entity{groups[k]};
        for (size_t j = k + 1; j < groups.size() && groups[j].first != 0; ++j)
            entity.push_back(groups[j]);
        return entity;
    }
    return {};
}

std::vector<double> Reals(const Groups& entity, int code) {
    std::vector<double> values;
    for (const auto& [c, v] : entity)
        if (c == code) values.push_back(std::stod(v));
    return values;
}

std::string Value(const Groups& entity, int code) {
    for (const auto& [c, v] : entity)
        if (c == code) return v;
    return "<none>";
}

std::string ExportPage(GraphicRecord* g, uint32_t options = kDXFOptionsPage) {
    DXFExportContext c;
    DXFContextInitPage(c, g, options);
    DXFWriteDocument(c);
    DXFContextDispose(c);
    return c.out;
}

// Runs the audit script on files; its exit status (0: ezdxf found neither errors nor repairs), -1 when not run.
int Audit(const std::vector<std::string>& files, std::string& report, const std::string& scratch) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     std::string(TestSourceDir()) + "/tests/scripts/dxf_export_audit.py", "--files"};
    argv.insert(argv.end(), files.begin(), files.end());
    ChildOptions options;
    options.stdoutPath = scratch + "/audit.txt";
    ChildProcess child(argv, options);
    ChildResult r = child.Wait(std::chrono::seconds(120));
    std::ifstream in(options.stdoutPath);
    std::stringstream ss;
    ss << in.rdbuf();
    report = ss.str();
    return r.started && r.exited ? r.exitStatus : -1;
}

class DXFPage : public ::testing::Test {
protected:
    OpenTestProject project;
    GraphicHandle page = NewTestPage(1, 0);
    GraphicRecord* g = page.get();
    void SetUp() override { PenReset(); }
    float SheetBottom() const {
        FloatRect sheet = PageSheetRect(g);
        return sheet.y + sheet.h;
    }
    // A drawing stream of one line as an extension of the page; its record number.
    int32_t AddStream(float w, float h) {
        DataBuffer* s = StreamCreate(0, 0, w, h, 0, 0, 0);
        StreamAddLine(s, {0, 0}, {w, h});
        StreamAddMark(s, kStmEnd);
        StreamSetLength(s);
        int32_t i = GraphicExtAddStream(g, s);
        ReleaseRef(s);
        return i;
    }
    void AddSymbol(float x, float y, int32_t ext, bool withField) {
        ObjNewSymbolBegin(g, {x, y, 40, 20}, 0, 0);
        SymbItem symb{};
        symb.head = {uint16_t(0x800 | kKindSymb), sizeof(SymbItem)};
        symb.frame = {x, y, 40, 20};
        symb.extension = uint32_t(ext);
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {x, y});
        if (withField) {
            FieldItemHead field{0xCD, 0, {x, y + 25, 60, 10}, 0, 0};
            ObjNewField(g, field, ShortStringFrom("note"), FourCC("sBem"), 0);
            ObjNewAnsPoint(g, {x + 40, y + 10}, 0);
        }
        ObjNewSymbolEnd(g);
        GraphicExtRetain(g->extensions, ext);
    }
};

TEST_F(DXFPage, FileHasItsSectionsHeaderAndUniqueHandlesWithThePatchedSeed) {
    ObjNewLine(g, 100, 100, 300, 100, 0);
    std::string out = ExportPage(g);
    Groups groups = ParseGroups(out);
    ASSERT_GE(groups.size(), 4u);
    EXPECT_EQ(groups[0], (std::pair<int, std::string>{0, "SECTION"}));
    EXPECT_EQ(groups[2], (std::pair<int, std::string>{9, "$ACADVER"}));
    EXPECT_EQ(groups[3], (std::pair<int, std::string>{1, "AC1015"}));
    EXPECT_EQ(groups.back(), (std::pair<int, std::string>{0, "EOF"}));

    std::vector<std::string> sections;
    std::set<std::string> variables;
    int variableGroups = 0;
    std::set<std::string> handles;
    uint32_t highest = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        const auto& [code, value] = groups[k];
        if (code == 2 && k > 0 && groups[k - 1].second == "SECTION") sections.push_back(value);
        if (code == 9) {
            variables.insert(value);
            ++variableGroups;
        }
        bool isHandle = code == 5 || code == 105;
        if (isHandle && groups[k - 1].second != "$HANDSEED") {
            EXPECT_TRUE(handles.insert(value).second) << "handle " << value << " twice";
            highest = std::max(highest, uint32_t(std::stoul(value, nullptr, 16)));
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
    EXPECT_EQ(variableGroups, 198);
    EXPECT_EQ(variables.size(), 198u);
    char seed[8];
    std::snprintf(seed, sizeof seed, "%05X", highest + 1);
    size_t at = out.find("$HANDSEED\r\n  5\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at + 16, 5), seed) << "the seed follows the last handle written";
    EXPECT_EQ(Value(Entity(groups, "LINE"), 8), "0");
}

TEST_F(DXFPage, TableHeadsCountTheRecordsThatFollow) {
    // A picture of the page, a picture of the project and a dash style of the page: every table has records that
    // depend on the drawing.
    int32_t ext = AddStream(40, 20);
    AddSymbol(100, 100, ext, false);
    DataBuffer* logo = StreamCreate(0, 0, 10, 10, 0, 0, 0);
    StreamAddMark(logo, kStmEnd);
    StreamSetLength(logo);
    ProjectExtPutStream(logo, 0);
    ReleaseRef(logo);
    DashPattern dash{2, 10, {6, 4}};
    ASSERT_GT(StyleAddDash(g, dash), 0);
    Groups groups = ParseGroups(ExportPage(g));
    std::map<std::string, std::pair<int, int>> tables; // name: {head count, records}
    std::string table;
    for (size_t k = 0; k + 1 < groups.size(); ++k) {
        if (groups[k] == std::pair<int, std::string>{0, "TABLE"}) {
            table = groups[k + 1].second;
            tables[table].first = std::stoi(Value(Groups(groups.begin() + long(k), groups.begin() + long(k) + 6), 70));
        } else if (groups[k] == std::pair<int, std::string>{0, "ENDTAB"}) {
            table.clear();
        } else if (!table.empty() && groups[k].first == 0) {
            ++tables[table].second;
        }
    }
    ASSERT_EQ(tables.size(), 9u);
    for (const auto& [name, counts] : tables)
        EXPECT_EQ(counts.first, counts.second) << name;
    EXPECT_EQ(tables["LTYPE"].second, 17) << "3 fixed, 12 dash kinds, kind 33 and the page's dash";
    EXPECT_EQ(tables["BLOCK_RECORD"].second, 4) << "model, paper, the page's and the project's picture";
}

TEST_F(DXFPage, EachKindOfObjectBecomesItsEntities) {
    struct Case {
        const char* what;
        void (*build)(GraphicRecord*);
        std::map<std::string, int> entities;
    } cases[] = {
        {"a point is a dot",
         [](GraphicRecord* g) {
             ObjNewPoint(g, {50, 50}, 0);
         },
         {{"CIRCLE", 1}}},
        {"a line", [](GraphicRecord* g) { ObjNewLine(g, 10, 10, 90, 10, 0); }, {{"LINE", 1}}},
        {"a rect outline", [](GraphicRecord* g) { ObjNewRect(g, 10, 10, 40, 20, 0); }, {{"LWPOLYLINE", 1}}},
        {"a solid rect adds its SOLID",
         [](GraphicRecord* g) {
             Pen.fillKind = 1;
             Pen.fillColor = 0xFF0000;
             ObjNewRect(g, 10, 10, 40, 20, 0);
         },
         {{"SOLID", 1}, {"LWPOLYLINE", 1}}},
        {"a circle",
         [](GraphicRecord* g) {
             ObjNewOval(g, {10, 10, 40, 40}, 0);
         },
         {{"CIRCLE", 1}}},
        {"an oval",
         [](GraphicRecord* g) {
             ObjNewOval(g, {10, 10, 40, 20}, 0);
         },
         {{"ELLIPSE", 1}}},
        {"a filled circle is a POLYLINE",
         [](GraphicRecord* g) {
             Pen.fillKind = 1;
             ObjNewOval(g, {10, 10, 40, 40}, 0);
         },
         {{"POLYLINE", 1}, {"VERTEX", -1}, {"SEQEND", 1}}},
        {"a circular arc",
         [](GraphicRecord* g) {
             ObjNewArc(g, {10, 10, 40, 40}, 0, 90, 0);
         },
         {{"ARC", 1}}},
        {"a closed pentagon",
         [](GraphicRecord* g) {
             FloatPoint p[5] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
             ObjNewPoly(g, p, 5, 0x4A8, 0);
         },
         {{"LWPOLYLINE", 1}}},
        {"a solid triangle is one SOLID",
         [](GraphicRecord* g) {
             Pen.fillKind = 1;
             FloatPoint p[3] = {{0, 0}, {40, 0}, {20, 30}};
             ObjNewPoly(g, p, 3, 0x4A8, 0);
         },
         {{"SOLID", 1}}},
        {"a line with a triangle head",
         [](GraphicRecord* g) {
             Pen.beginArrow = 0x0033;
             Pen.lineWidth = 1;
             ObjNewLine(g, 10, 10, 50, 10, 0x400);
         },
         {{"SOLID", 1}, {"LINE", 1}}},
        {"a text",
         [](GraphicRecord* g) {
             TextItemHead head{kKindText, 0, {10, 10, 200, 12}, 0, 5};
             ObjNewText(g, head, "Hello", FourCC("text"), 0);
         },
         {{"TEXT", 1}}},
        {"a memo writes nothing",
         [](GraphicRecord* g) {
             TextItemHead head{kKindMemo, 0, {10, 10, 200, 12}, 0, 4};
             ObjNewMemo(g, head, "memo", 0);
         },
         {}},
    };
    for (const Case& k : cases) {
        GraphicHandle one = NewTestPage(1, 0);
        PenReset();
        k.build(one.get());
        std::map<std::string, int> counts = EntityCounts(ParseGroups(ExportPage(one.get())));
        for (const auto& [name, n] : k.entities)
            if (n < 0) {
                EXPECT_GT(counts[name], 0) << k.what << ": " << name;
            }
        std::map<std::string, int> expected;
        for (const auto& [name, n] : k.entities)
            expected[name] = n < 0 ? counts[name] : n;
        EXPECT_EQ(counts, expected) << k.what;
    }
}

TEST_F(DXFPage, EndsThatMeetOnThePageMeetInTheFile) {
    // A line ending where an arc starts and a rect's corner lies, at coordinates that are no whole millimetres.
    const float x = 300.1f, y = 200.7f;
    ObjNewLine(g, 100.3f, y, x, y, 0);
    ObjNewArc(g, {x - 100, y - 50, 100, 100}, 0, 90, 0); // centre (x - 50, y), radius 50: the arc's end is (x, y)
    ObjNewRect(g, x, y, 33.3f, 17.1f, 0);
    Groups groups = ParseGroups(ExportPage(g));
    Groups line = Entity(groups, "LINE"), arc = Entity(groups, "ARC"), rect = Entity(groups, "LWPOLYLINE");
    double fx = double(x) * 0.25, fy = (double(SheetBottom()) - y) * 0.25;
    EXPECT_EQ(Reals(line, 11)[0], fx);
    EXPECT_EQ(Reals(line, 21)[0], fy);
    EXPECT_EQ(Reals(rect, 10)[0], fx);
    EXPECT_EQ(Reals(rect, 20)[0], fy);
    double cx = Reals(arc, 10)[0], cy = Reals(arc, 20)[0], r = Reals(arc, 40)[0];
    double start = Reals(arc, 50)[0], end = Reals(arc, 51)[0];
    EXPECT_EQ(start, 270.0);
    EXPECT_EQ(end, 360.0);
    EXPECT_NEAR(cx + r * std::cos(end * M_PI / 180), fx, 1e-9);
    EXPECT_NEAR(cy + r * std::sin(end * M_PI / 180), fy, 1e-9);
}

TEST_F(DXFPage, ArrowheadsShortenTheLineByTheirLength) {
    // A 40-unit line with a triangle head of size 3 and length 3 at its start: the head's base lies 9 units along.
    Pen.beginArrow = 0x0033;
    Pen.lineWidth = 1;
    ObjNewLine(g, 100, 100, 140, 100, 0x400);
    Groups groups = ParseGroups(ExportPage(g));
    Groups line = Entity(groups, "LINE"), solid = Entity(groups, "SOLID");
    EXPECT_DOUBLE_EQ(Reals(line, 10)[0], 109 * 0.25);
    EXPECT_DOUBLE_EQ(Reals(line, 11)[0], 140 * 0.25);
    std::vector<double> xs = Reals(solid, 10), ys = Reals(solid, 20);
    EXPECT_DOUBLE_EQ(xs[0], 100 * 0.25) << "the tip";
    std::vector<double> base = Reals(solid, 11);
    EXPECT_DOUBLE_EQ(base[0], 109 * 0.25);
    EXPECT_DOUBLE_EQ(std::fabs(Reals(solid, 21)[0] - ys[0]), 3 * 0.25) << "half-width of three units";
}

TEST_F(DXFPage, LayerNamesAreValidDistinctAndUsedByTheEntities) {
    struct Named {
        const char* name;
        const char* file;
    } layers[] = {{"Netz/Versorgung", "Netz_Versorgung"},
                  {"netz_versorgung", "netz_versorgung_2"},
                  {"K\xC3\xBChlung", "K\xFChlung"},
                  {"0", "0"}};
    if (LayerCount(g) == 0) GraphicAddDefaultLayer(g);
    for (const Named& l : layers) {
        GraphicLayer record{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0};
        int32_t index = LayerAdd(g, record, ShortStringFrom(l.name));
        ASSERT_GT(index, 0);
        g->layer = int16_t(LayerCount(g) - 1);
        ObjNewLine(g, 10, 10, 20, 20, 0);
    }
    Groups groups = ParseGroups(ExportPage(g));
    std::vector<std::string> tableNames;
    bool inLayers = false;
    for (size_t k = 0; k < groups.size(); ++k) {
        if (groups[k].first == 2 && groups[k - 1].second == "TABLE") inLayers = groups[k].second == "LAYER";
        if (inLayers && groups[k].first == 2 && groups[k - 1].first == 100) tableNames.push_back(groups[k].second);
    }
    EXPECT_EQ(tableNames, (std::vector<std::string>{"0", "Netz_Versorgung", "netz_versorgung_2", "K\xFChlung"}));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(Value(Entity(groups, "LINE", n), 8), layers[n].file) << n;
}

TEST_F(DXFPage, SymbolsBecomeInsertsWithTextsOrAttributes) {
    int32_t ext = AddStream(40, 20);
    ASSERT_GT(ext, 0);
    AddSymbol(100, 100, ext, true);
    ObjNewLine(g, 0, 0, 10, 10, 0);

    Groups plain = ParseGroups(ExportPage(g));
    Groups insert = Entity(plain, "INSERT");
    EXPECT_EQ(Value(insert, 2), "SYM_" + std::string(4 - std::to_string(ext).size(), '0') + std::to_string(ext));
    EXPECT_EQ(Value(insert, 66), "     0");
    EXPECT_EQ(Value(Entity(plain, "TEXT"), 1), "note");
    EXPECT_EQ(EntityCounts(plain)["ATTRIB"], 0);

    Groups full = ParseGroups(ExportPage(g, kDXFOptionsFull));
    std::vector<std::string> order;
    bool inside = false;
    for (size_t k = 0; k < full.size(); ++k) {
        if (full[k].first == 2 && full[k - 1].second == "SECTION") inside = full[k].second == "ENTITIES";
        if (inside && full[k].first == 0) order.push_back(full[k].second);
        if (full[k].first == 0 && full[k].second == "ENDSEC") inside = false;
    }
    // Between the INSERT and its SEQEND only ATTRIBs: the connection point follows the SEQEND.
    EXPECT_EQ(order, (std::vector<std::string>{"INSERT", "ATTRIB", "SEQEND", "POINT", "LINE", "ENDSEC"}));
    EXPECT_EQ(Value(Entity(full, "INSERT"), 66), "     1");
    EXPECT_EQ(Value(Entity(full, "INSERT"), 999), "QRB_opSymPict");
    EXPECT_EQ(Value(Entity(full, "ATTRIB"), 2), "QRB_opSymBem");
    EXPECT_EQ(Value(Entity(full, "ATTRIB"), 1), "note");
    EXPECT_EQ(Value(Entity(full, "LINE"), 370), "<none>") << "no lineweights in the full mode";
}

// Where pages are documents of their own, a label field is written with the text stored in it (the text the page
// shows there), and a list table with its frame and titles but without the rows, whose texts belong to a project.
TEST_F(DXFPage, WherePagesAreDocumentsLabelFieldsAndListTablesWriteWhatThePageKeeps) {
    int32_t ext = AddStream(40, 20);
    ASSERT_GT(ext, 0);
    ObjNewSymbolBegin(g, {100, 100, 40, 20}, 0, 0);
    SymbItem symb{};
    symb.head = {uint16_t(0x800 | kKindSymb), sizeof(SymbItem)};
    symb.frame = {100, 100, 40, 20};
    symb.extension = uint32_t(ext);
    ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {100, 100});
    // A text-column field bound to no reference: resolved it is empty; its stored text is what the page keeps.
    FieldItemHead field{0xC8, 0, {100, 125, 60, 10}, 0, 0};
    ObjNewField(g, field, ShortStringFrom("Motor 3"), FourCC("sTxt"), 0);
    ObjNewSymbolEnd(g);
    GraphicExtRetain(g->extensions, ext);

    // A page table of two rows (pages 3 and 4) under the title "Page".
    Override<uint32_t> pages(pro.pages, 999u);
    ListItemHead h{};
    h.kind = kListPge | kListFrame | kListColumnLines;
    h.frame = {300, 300, 200, 16 + 2 * 16};
    h.header = 16;
    h.height = 16;
    h.rows = 2;
    h.columns = 1;
    uint8_t head[48];
    std::memcpy(head, &h, sizeof head);
    const uint32_t rows[] = {3, 4};
    ObjNewList(g, head, rows, 0);
    ColumnItemHead c{};
    c.width = 200;
    c.column = kListPge;
    c.titleFont = c.cellFont = 21;
    c.titleSize = c.cellSize = 12;
    c.titleLines = 1;
    c.titleLength = 4;
    uint8_t column[48];
    std::memcpy(column, &c, sizeof column);
    ObjAddColumn(g, column, "Page");

    auto texts = [&] {
        std::vector<std::string> out;
        Groups groups = ParseGroups(ExportPage(g));
        for (int n = 0; !Entity(groups, "TEXT", n).empty(); ++n)
            out.push_back(Value(Entity(groups, "TEXT", n), 1));
        std::sort(out.begin(), out.end());
        return out;
    };
    const Edition before = EditionCurrent();
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        EditionSet(edition);
        std::vector<std::string> written = texts();
        EditionSet(before);
        EXPECT_EQ(written, (std::vector<std::string>{"Motor 3", "Page"}));
    }
    // The fullest edition resolves the field from its (missing) reference and writes the rows.
    EXPECT_EQ(texts(), (std::vector<std::string>{"3", "4", "Page"}));
}

TEST_F(DXFPage, TextsOutsideTheCodePageAreEscapedNotLost) {
    const char* text = "Motor \xCE\xA9 \xC3\x84";
    TextItemHead head{kKindText, 0, {10, 10, 400, 12}, 0, int16_t(std::strlen(text))};
    ObjNewText(g, head, text, FourCC("text"), 0);
    Groups groups = ParseGroups(ExportPage(g));
    EXPECT_EQ(Value(Entity(groups, "TEXT"), 1), "Motor \\U+03A9 \xC4");
}

// A text's lines stand where the page shows them: left-aligned at the box's left edge, centred with half the room to
// spare on their left, right-aligned ending at the right edge; so for a single line and for each line of a text
// broken over several.
TEST_F(DXFPage, CentredAndRightAlignedTextsLandWhereThePageShowsThem) {
    const float left = 10, width = 200;
    struct Case {
        const char* what;
        int16_t justification;
        float share; // of the room the line leaves in the box, put before it
    } cases[] = {{"left", 0, 0}, {"centred", 1, 0.5f}, {"right", 2, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GraphicHandle one = NewTestPage(1, 0);
        PenReset();
        Pen.justification = k.justification;
        Pen.textSize = 10;
        // Measured in the style the page draws the texts in: a pen without a font stands for the default font.
        auto measure = [](std::string_view t) {
            PenTextStyleDefaultsScope style;
            return TextMeasureBytes(t.data(), int32_t(t.size()), Pen.textSize, Pen.font, Pen.face, kTextEncodingUTF8);
        };
        // One line in a box lower than a line, and two lines in a tall box.
        const std::string single = "Motor", broken = "Mains\rEmergency stop";
        TextItemHead head{kKindText, 0, {left, 10, width, 8}, 0, int16_t(single.size())};
        ObjNewText(one.get(), head, single.c_str(), FourCC("text"), 0);
        TextItemHead tall{kKindText, 0, {left, 100, width, 60}, 0, int16_t(broken.size())};
        ObjNewText(one.get(), tall, broken.c_str(), FourCC("text"), 0);
        float wSingle = measure(single), wFirst = measure("Mains"), wSecond = measure("Emergency stop");
        ASSERT_GT(wSingle, 0);
        Groups groups = ParseGroups(ExportPage(one.get()));
        ASSERT_EQ(EntityCounts(groups)["TEXT"], 3);
        const struct {
            int n;
            const char* text;
            float lineWidth;
        } lines[] = {{0, "Motor", wSingle}, {1, "Mains", wFirst}, {2, "Emergency stop", wSecond}};
        for (const auto& line : lines) {
            Groups text = Entity(groups, "TEXT", line.n);
            EXPECT_EQ(Value(text, 1), line.text);
            double expected = (left + (width - line.lineWidth) * k.share) * 0.25;
            EXPECT_NEAR(Reals(text, 10)[0], expected, 0.05) << line.text;
        }
    }
}

// The label of an arc drawn as an angle dimension is its sweep in degrees, written with '.' under every locale (the
// degree sign in the file's code page).
TEST_F(DXFPage, AngleDimensionLabelsAreWrittenAlikeUnderEveryLocale) {
    struct CLocaleAfterwards {
        ~CLocaleAfterwards() {
            unsetenv("LC_ALL");
            std::setlocale(LC_ALL, "C");
        }
    } restore;
    const struct {
        float sweep;
        const char* label;
    } cases[] = {{90, "90\xB0"}, {22.5f, "22.5\xB0"}, {-37.25f, "-37.25\xB0"}};
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        ASSERT_TRUE(LocaleStartUp()) << "scripts/install-deps generates this locale";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            GraphicHandle one = NewTestPage(1, 0);
            PenReset();
            Pen.beginArrow = 0x4033;
            ObjNewArc(one.get(), {100, 100, 80, 80}, 0, c.sweep, kFlagArrows);
            PenReset();
            EXPECT_EQ(Value(Entity(ParseGroups(ExportPage(one.get())), "TEXT"), 1), c.label);
        }
    }
}

// A page with one object of every kind the program draws, written to the build folder and audited by ezdxf.
TEST_F(DXFPage, PageWithEveryKindOfObjectPassesTheAudit) {
    int32_t ext = AddStream(40, 20);
    DataBuffer* logo = StreamCreate(0, 0, 100, 50, 0, 0, 0);
    StreamAddRect(logo, 0, 0, 100, 50);
    StreamAddText(logo, 5, 5, 90, 12, ShortStringFrom("Logo"));
    StreamAddMark(logo, kStmEnd);
    StreamSetLength(logo);
    ProjectExtPutStream(logo, 0);
    ReleaseRef(logo);

    ObjNewPoint(g, {20, 20}, 0);
    ObjNewLine(g, 30, 20, 90, 20, 0);
    Pen.beginArrow = 0x4033;
    Pen.endArrow = 0x0533;
    ObjNewLine(g, 30, 40, 190, 40, 0x400);
    Pen.beginArrow = Pen.endArrow = 0;
    float curve[6] = {20, 60, 60, 100, 100, 60};
    ObjNewCurve(g, curve, 0);
    Pen.lineKind = 2;
    ObjNewRect(g, 120, 60, 40, 30, 0);
    Pen.lineKind = 0x21;
    Pen.lineColor = 0x00F0F0F0;
    ObjNewLine(g, 120, 100, 220, 100, 0);
    Pen.lineKind = 0;
    Pen.lineColor = 0;
    ObjNewRRect(g, {170, 60, 40, 30}, 6, 0);
    ObjNewOval(g, {20, 120, 40, 40}, 0);
    ObjNewOval(g, {70, 120, 60, 30}, 0);
    ObjNewArc(g, {140, 120, 40, 40}, 30, 120, 0);
    ObjNewArc(g, {190, 120, 60, 30}, 30, 120, 0);
    FloatPoint poly[4] = {{20, 180}, {60, 180}, {60, 220}, {30, 230}};
    ObjNewPoly(g, poly, 4, 0x4A8, 0);
    ObjNewPoly(g, poly, 4, 0xAA, 0);
    FloatPoint path[7] = {{80, 180}, {90, 170}, {100, 190}, {110, 180}, {120, 170}, {130, 190}, {140, 180}};
    ObjNewPath(g, path, 7, 0x1A9, 0);
    ObjNewForm(g, {150, 170, 40, 40}, 5, 128, 0);
    for (uint16_t fill : {uint16_t(1), uint16_t(3), uint16_t(8), uint16_t(0x1005)}) {
        Pen.fillKind = fill;
        Pen.fillWide = 32;
        Pen.fillColor = 0x00FF00;
        ObjNewRect(g, 20 + float(fill & 0xFF) * 10, 250, 30, 20, 0);
        ObjNewOval(g, {200 + float(fill & 0xFF) * 10, 250, 30, 20}, 0);
    }
    Pen.fillKind = 0;
    Pen.textSize = 10;
    Pen.lineSpacing = 256;
    TextItemHead head{kKindText, 0, {20, 300, 60, 40}, 0, 0};
    const char* text = "A text that is wrapped over several lines \xE2\x82\xAC \xCE\xA9";
    head.length = int16_t(std::strlen(text));
    ObjNewText(g, head, text, FourCC("text"), 0);
    Pen.rotation = 30;
    head.frame = {120, 300, 120, 12};
    head.length = 6;
    ObjNewText(g, head, "Turned", FourCC("text"), 0);
    Pen.rotation = 0;
    TextItemHead field{kKindFeld, 0, {250, 300, 80, 12}, 0x20, 0};
    ObjNewText(g, field, "", FourCC("feld"), 0);
    PictItem pict{uint16_t(0x800 | kKindPict), sizeof(PictItem), {250, 20, 80, 40}, kExtStream, 0, uint32_t(ext)};
    ObjNewPict(g, pict, 0);
    GraphicExtRetain(g->extensions, ext);
    uint8_t logoItem[32] = {};
    LogoItem l{{uint16_t(0x800 | kKindLogo), 32}, {300, 200, 50, 25}, 1, 0, 1};
    std::memcpy(logoItem, &l, sizeof l);
    ObjNewLogo(g, logoItem, 0);
    AddSymbol(300, 100, ext, true);
    AddSymbol(300, 150, ext, false);

    std::map<std::string, int> counts;
    TempFolder temp;
    std::string artifacts = std::string(TestBinaryDir()) + "/artifacts";
    std::filesystem::create_directories(artifacts);
    std::vector<std::string> files;
    for (uint32_t options : {kDXFOptionsPage, kDXFOptionsFull}) {
        std::string file =
            artifacts + (options == kDXFOptionsPage ? "/dxf_every_kind.dxf" : "/dxf_every_kind_full.dxf");
        ASSERT_EQ(DXFExportPageFile(g, file, options), kStatusOK);
        files.push_back(file);
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        counts = EntityCounts(ParseGroups(ss.str()));
        EXPECT_EQ(counts["INSERT"], 4) << "a picture, a logo and two symbols";
        // Every filled shape but the solid rect, which is a SOLID, gets a HATCH in the full mode.
        EXPECT_EQ(counts["HATCH"], options == kDXFOptionsFull ? 7 : 0);
        EXPECT_EQ(counts["ATTRIB"], options == kDXFOptionsFull ? 1 : 0);
        EXPECT_GE(counts["TEXT"], 4) << "wrapped lines, the turned text and the field";
    }
    std::string report;
    EXPECT_EQ(Audit(files, report, temp.Path()), 0) << report;
}

TEST(DXFDrawing, ACanvasIsWrittenWithinTheBoundsOfItsObjects) {
    OpenTestProject project;
    GraphicHandle canvas(GraphicCreateCanvas(1));
    ASSERT_NE(canvas, nullptr);
    GraphicRecord* g = canvas.get();
    PenReset();
    ObjNewLine(g, 40, 20, 120, 20, 0);
    ObjNewLine(g, 40, 20, 40, 60, 0);
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i));
    ObjectEntry* first = ObjIndexEntry(g, 1);
    ObjectEntry* second = ObjIndexEntry(g, 2);
    double top = std::min(first->top, second->top), bottom = std::max(first->bottom, second->bottom);
    double left = std::min(first->left, second->left);
    TempFolder temp;
    std::string file = temp / "symbol.dxf";
    ASSERT_EQ(DXFExportDrawing(file, g), kStatusOK);
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Groups groups = ParseGroups(ss.str());
    size_t at = 0;
    while (at < groups.size() && groups[at].second != "$LIMMIN")
        ++at;
    ASSERT_LT(at + 2, groups.size());
    EXPECT_DOUBLE_EQ(std::stod(groups[at + 1].second), left * 0.25);
    EXPECT_DOUBLE_EQ(std::stod(groups[at + 2].second), top * 0.25);
    // The upper line (y 20 on the canvas) lies at the top of the bounds in the file, y up.
    Groups line = Entity(groups, "LINE");
    EXPECT_DOUBLE_EQ(Reals(line, 20)[0], (top + bottom - 20) * 0.25);
    EXPECT_DOUBLE_EQ(Reals(line, 10)[0], 40 * 0.25);
    std::string report;
    EXPECT_EQ(Audit({file}, report, temp.Path()), 0) << report;
}

// Exports of the sample project (two pages) from a copy of its package.
class DXFSampleExport : public SampleProjectTest {};

TEST_F(DXFSampleExport, OnePageToAFileARangeToANewFolder) {
    int32_t files = 0;
    std::string one = temp / "one.dxf";
    ASSERT_EQ(DXFExportPages(one, 2, 2, kDXFOptionsPage, &files), kStatusOK);
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(one));

    std::string folder = temp / "Pages";
    ASSERT_EQ(DXFExportPages(folder, 1, 9, kDXFOptionsPage, &files), kStatusOK);
    EXPECT_EQ(files, 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/1.dxf"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/2.dxf"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";

    std::string report;
    EXPECT_EQ(Audit({one, folder + "/1.dxf", folder + "/2.dxf"}, report, temp.Path()), 0) << report;
}

TEST_F(DXFSampleExport, AFolderThatExistsOrAFileThatCannotBeWrittenIsReported) {
    std::string folder = temp / "Existing";
    std::filesystem::create_directories(folder);
    int32_t files = -1;
    EXPECT_EQ(DXFExportPages(folder, 1, 2, kDXFOptionsPage, &files), kStatusFolderNotMade);
    EXPECT_EQ(files, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing is mixed into a folder that exists";
    EXPECT_EQ(DXFExportPages(temp / "missing/x.dxf", 1, 1, kDXFOptionsPage, &files), kStatusCannotCreate);
    EXPECT_EQ(files, 0);
    EXPECT_EQ(DXFExportPages(temp / "none.dxf", 50, 60, kDXFOptionsPage, &files), kStatusOK);
    EXPECT_FALSE(std::filesystem::exists(temp / "none.dxf")) << "a range without a page in use writes nothing";
}

// Mounting rails: one cabinet list filled by hand, a rail object with two horizontal rails (and one standing
// upright) of a picture with one line; the file shows each placed article as a white SOLID in a closed outline.
class DXFRails : public ProjectTest {
protected:
    GraphicHandle page = NewTestPage(1, 0);
    GraphicRecord* g = page.get();
    uint32_t ort = 0, offset = 0;
    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
        ort = AddOrt("S1");
        BoxDispose();
        BoxReset();
        CabAddList();
        offset = CabGetListOffset(1);
    }
    // A device with an article of that width and height (mm); kind, tag and mounting optional.
    uint32_t Device(const char* width, const char* height, uint32_t kind = kSymDevice | kSymMain, uint32_t tag = 0,
                    const char* mounting = "") {
        uint32_t t =
            AddType(std::string("T") + width + "x" + height + mounting, {{16, width}, {17, height}, {15, mounting}});
        uint32_t r = AddTaggedRef(kind, tag ? tag : AddTag("K" + std::to_string(++devices_), ort), 10);
        SymRefSetTyp(r, t);
        return r;
    }
    void Fill(std::initializer_list<uint32_t> entries) {
        for (uint32_t e : entries)
            CabAppendEntry(offset, e);
    }
    // The rail object at (100, 100) with rails of these frames (relative to it) and numbering mode.
    // The object's text style (its labels) is the pen's as the test set it: building the picture resets the pen.
    void Work(const std::vector<FloatRect>& rails, uint32_t numbering = 0, float module = 18) {
        PenState style = Pen;
        DataBuffer* s = StreamCreate(0, 0, 500, 300, 0, 0, 0);
        StreamAddLine(s, {0, 0}, {500, 300});
        StreamAddMark(s, kStmEnd);
        StreamSetLength(s);
        int32_t ext = GraphicExtAddStream(g, s);
        ReleaseRef(s);
        Pen = style;
        uint32_t cabinet = AddTaggedRef(kSymDevice | kSymMain, AddTag("S1", ort), 1);
        SymRefSetLink(cabinet, 1);
        WorkItem w{};
        w.code = uint16_t(0x800 | kKindWork);
        w.size = sizeof w;
        w.frame = {100, 100, 500, 300};
        w.sym = cabinet;
        w.ext = uint32_t(ext);
        w.ort = 1;
        w.label = numbering;
        w.scale = 1;
        ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {100, 100});
        for (const FloatRect& rect : rails) {
            RailItem r{};
            r.code = kKindRail;
            r.size = sizeof r;
            r.rect = rect;
            r.ort = 1;
            r.module = module;
            r.height = 35;
            ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
        }
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
    }
    // The first and count words of the rails, in item order.
    std::vector<std::pair<int32_t, int32_t>> RailWords() {
        std::vector<std::pair<int32_t, int32_t>> words;
        ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
        for (uint8_t* p = ObjItemFirst(g, e->offset); p; p = ObjItemNext(g, e->offset, p))
            if (ItemCode(p) == kKindRail)
                words.push_back({ItemI32(p, offsetof(RailItem, first)), ItemI32(p, offsetof(RailItem, count))});
        return words;
    }
    // The corners (x, y in the file) of the n-th SOLID.
    std::vector<double> SolidBox(const Groups& groups, int n) {
        Groups solid = Entity(groups, "SOLID", n);
        std::vector<double> xs = Reals(solid, 10), ys = Reals(solid, 20);
        for (int code : {11, 12}) {
            auto x = Reals(solid, code), y = Reals(solid, code + 10);
            xs.insert(xs.end(), x.begin(), x.end());
            ys.insert(ys.end(), y.begin(), y.end());
        }
        if (xs.empty() || ys.empty()) return {};
        return {*std::min_element(xs.begin(), xs.end()), *std::min_element(ys.begin(), ys.end()),
                *std::max_element(xs.begin(), xs.end()), *std::max_element(ys.begin(), ys.end())};
    }
    float SheetBottom() const {
        FloatRect sheet = PageSheetRect(g);
        return sheet.y + sheet.h;
    }
    int devices_ = 0;
};

// As on the page, an article wider than the rest of a rail ends that rail and stands on no rail: the next rail goes
// on after it.
TEST_F(DXFRails, ArticlesFillARailAndTheOneThatDoesNotFitStandsOnNone) {
    uint32_t a = Device("45", "30"), b = Device("45", "30"), c = Device("20", "30");
    uint32_t flat = Device("10", "0"); // no height: no box, but it takes its width
    Fill({a, b, c | kCabMarked, c, flat, a});
    Work({{10, 20, 100, 35}, {10, 100, 100, 35}});
    Groups groups = ParseGroups(ExportPage(g));
    std::map<std::string, int> counts = EntityCounts(groups);
    EXPECT_EQ(counts["INSERT"], 1) << "the rail object's picture";
    // The two bars first, each filled and outlined; then the articles.
    EXPECT_EQ(counts["SOLID"], 2 + 3) << "two on the first rail; the marked entry and c on none; one on the second";
    EXPECT_EQ(counts["LWPOLYLINE"], 2 + 3);
    auto words = RailWords();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], (std::pair<int32_t, int32_t>{1, 2}));
    EXPECT_EQ(words[1], (std::pair<int32_t, int32_t>{5, 2}))
        << "the second rail starts after the entry that did not fit";
    // The first box: 45 x 30 units from the rail's start, centred on its middle line; 0.25 mm a unit, y flipped.
    std::vector<double> box = SolidBox(groups, 2);
    ASSERT_EQ(box.size(), 4u);
    double bottom = SheetBottom();
    EXPECT_NEAR(box[0], 110 * 0.25, 1e-4);
    EXPECT_NEAR(box[2], 155 * 0.25, 1e-4);
    EXPECT_NEAR(box[1], (bottom - (137.5 + 15)) * 0.25, 1e-4);
    EXPECT_NEAR(box[3], (bottom - (137.5 - 15)) * 0.25, 1e-4);
    // On the second rail: the flat article's width skipped, then a.
    box = SolidBox(groups, 2 + 2);
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[0], (110 + 10) * 0.25, 1e-4);

    // The page lays the rails out alike: its drawing leaves the same first entries and counts.
    GfxContext* drawn = DXFTestDrawPage(g, 1, 700, 500);
    ASSERT_NE(drawn, nullptr);
    GfxContextRelease(drawn);
    EXPECT_EQ(RailWords(), words);
}

TEST_F(DXFRails, AccessoriesSitOnTheirContactorAndLabelsNameEachDeviceOnce) {
    uint32_t tag = AddTag("K1", ort);
    uint32_t contactor = Device("45", "60", kSymContactor | kSymMain | kSymOwnTag, tag);
    uint32_t front = Device("10", "20", kSymDevice, tag, "A-FC");
    uint32_t above = Device("45", "10", kSymDevice, tag, "A-A");
    uint32_t part = Device("20", "60", kSymDevice | kSymMain, tag); // another article of the same device
    uint32_t other = Device("20", "60");
    Fill({contactor, front, above, part, other});
    Pen.textSize = 10;
    Work({{10, 20, 400, 35}}, 2);
    Groups groups = ParseGroups(ExportPage(g));
    std::map<std::string, int> counts = EntityCounts(groups);
    EXPECT_EQ(counts["SOLID"], 1 + 5) << "the bar; contactor, its two accessories, the part and the other device";
    EXPECT_EQ(counts["TEXT"], 2) << "one running number per device";
    EXPECT_EQ(Value(Entity(groups, "TEXT", 0), 1), "1");
    EXPECT_EQ(Value(Entity(groups, "TEXT", 1), 1), "2");
    EXPECT_EQ(std::stod(Value(Entity(groups, "TEXT", 0), 50)), 90) << "read upward along the article";
    // The accessories take no rail length: the part follows the contactor directly.
    std::vector<double> contactorBox = SolidBox(groups, 1), frontBox = SolidBox(groups, 2),
                        aboveBox = SolidBox(groups, 3), partBox = SolidBox(groups, 4);
    ASSERT_EQ(partBox.size(), 4u);
    EXPECT_NEAR(partBox[0], contactorBox[2], 1e-4);
    EXPECT_NEAR(frontBox[0], (110 + 17.5) * 0.25, 1e-4) << "centred on the contactor";
    EXPECT_NEAR(aboveBox[1], contactorBox[3], 1e-4) << "standing on the contactor's top edge";
    (void)front;
    (void)above;
    (void)part;
    (void)other;
}

// A rail whose module width is 0: the page gives its spaces no room, so the article after them starts at the
// rail's start, and it and the article after the break are placed as the page places them.
TEST_F(DXFRails, SpacesOfARailWithoutAModuleWidthTakeNoRoom) {
    uint32_t a = Device("40", "30"), b = Device("20", "30");
    Fill({0, 0, a, kCabRowBreak, 0, b});
    Work({{10, 20, 200, 35}, {10, 100, 200, 35}}, 0, 0);
    Groups groups = ParseGroups(ExportPage(g));
    ASSERT_EQ(EntityCounts(groups)["SOLID"], 2 + 2) << "the bars, then the articles";
    std::vector<double> first = SolidBox(groups, 2), second = SolidBox(groups, 3);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NEAR(first[0], 110 * 0.25, 1e-4) << "two spaces before it take no room";
    EXPECT_NEAR(first[2], 150 * 0.25, 1e-4);
    EXPECT_NEAR(second[0], 110 * 0.25, 1e-4) << "on the second rail, after a space of no width";
    // The rail words the export leaves are those the page's drawing leaves.
    std::vector<std::pair<int32_t, int32_t>> written = RailWords();
    GfxContext* drawn = DXFTestDrawPage(g, 1, 700, 500);
    ASSERT_NE(drawn, nullptr);
    GfxContextRelease(drawn);
    EXPECT_EQ(RailWords(), written);
    EXPECT_EQ(written, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {5, 2}}));
}

TEST_F(DXFRails, AnUprightRailRunsDownThePage) {
    uint32_t a = Device("40", "30"), b = Device("40", "30");
    Fill({a, b});
    Work({{10, 20, 35, 200}});
    Groups groups = ParseGroups(ExportPage(g));
    ASSERT_EQ(EntityCounts(groups)["SOLID"], 1 + 2) << "the bar, then the articles";
    std::vector<double> first = SolidBox(groups, 1), second = SolidBox(groups, 2);
    double bottom = SheetBottom();
    // Centred on the rail's middle (x = 127.5), the first from the rail's top 40 units down.
    EXPECT_NEAR(first[0], (127.5 - 15) * 0.25, 1e-4);
    EXPECT_NEAR(first[2], (127.5 + 15) * 0.25, 1e-4);
    EXPECT_NEAR(first[3], (bottom - 120) * 0.25, 1e-4);
    EXPECT_NEAR(first[1], (bottom - 160) * 0.25, 1e-4);
    EXPECT_NEAR(second[3], first[1], 1e-4);
}

TEST_F(DXFRails, WherePagesAreDocumentsTheRailsAreWrittenWithoutTheirArticles) {
    uint32_t a = Device("45", "30"), b = Device("45", "30");
    Fill({a, b});
    Work({{10, 20, 100, 35}}, 1);
    const Edition before = EditionCurrent();
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        EditionSet(edition);
        Groups groups = ParseGroups(ExportPage(g));
        EditionSet(before);
        std::map<std::string, int> counts = EntityCounts(groups);
        EXPECT_EQ(counts["INSERT"], 1) << "the rail object's picture";
        EXPECT_EQ(counts["SOLID"], 1) << "the bar only: no article boxes";
        EXPECT_EQ(counts["TEXT"], 0) << "no article labels";
    }
    // The fullest edition still writes both articles and their labels.
    std::map<std::string, int> counts = EntityCounts(ParseGroups(ExportPage(g)));
    EXPECT_EQ(counts["SOLID"], 1 + 2);
    EXPECT_EQ(counts["TEXT"], 2);
}

// Rail labels as the page draws them and as the file places them, compared by their ink. The page is drawn by the
// renderer; every TEXT of the file is drawn back onto an empty canvas of the same size from its own groups (start
// or end point, height, angle, text, alignment) with the same text drawer; the labels are the only ink of their
// colour, so each label's pixels can be told from the rails and articles.
namespace rail_ink {

constexpr float kPixels = 4;                    // view pixels per document unit: one unit off shows as four pixels
constexpr uint32_t kLabelColor = 0x00B000;      // a green nothing else of the rail object is drawn in
constexpr float kCanvasW = 700, kCanvasH = 500; // the rail object and its labels, in document units

struct PixelBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
    void Add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

struct InkMask {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x]; }
};

InkMask LabelInk(GfxContext* ctx, int width, int height) {
    GfxContextFlush(ctx);
    InkMask mask{width, height, std::vector<uint8_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            mask.on[size_t(y) * width + x] = p.g > p.r + 60 && p.g > p.b + 60;
        }
    return mask;
}

// One TEXT of the file in page units: its anchor (the start, or the end for right alignment), the unit vector of
// its reading direction in the page (y down), the text size it stands for and the text.
struct FileLabel {
    FloatPoint anchor;
    double dx = 1, dy = 0;
    double angle = 0; // degrees anticlockwise, as in the file
    double size = 0;
    bool right = false;
    double fit = 0; // for a text fitted between two points: their distance
    std::string text;
};

FileLabel ReadLabel(const Groups& text, double bottom, double scale) {
    FileLabel l;
    std::vector<double> just = Reals(text, 72);
    l.right = !just.empty() && just[0] == 2;
    std::vector<double> x = Reals(text, l.right ? 11 : 10), y = Reals(text, l.right ? 21 : 20);
    std::vector<double> height = Reals(text, 40), angle = Reals(text, 50);
    if (x.empty() || y.empty() || height.empty()) return l;
    l.anchor = {float(x[0] / scale), float(bottom - y[0] / scale)};
    l.angle = angle.empty() ? 0 : angle[0];
    l.dx = std::cos(l.angle * M_PI / 180);
    l.dy = -std::sin(l.angle * M_PI / 180);
    l.size = height[0] / scale / TextAscent(1);
    l.text = Value(text, 1);
    std::vector<double> x2 = Reals(text, 11), y2 = Reals(text, 21);
    if (!just.empty() && just[0] == 5 && !x2.empty() && !y2.empty())
        l.fit = std::hypot(x2[0] - x[0], y2[0] - y[0]) / scale;
    return l;
}

// The label drawn with its baseline through the anchor, reading along its angle; a fitted one stretched or
// narrowed along its baseline to its length, as a reader of the file shows it.
void DrawLabel(GfxContext* ctx, const FileLabel& l, uint32_t color) {
    constexpr float kRoom = 1000; // wider than any label: nothing is squeezed
    GfxSaveGState(ctx);
    GfxConcatCTM(ctx, GfxMatrix{kPixels, 0, 0, kPixels, 0, 0});
    GfxTranslateCTM(ctx, l.anchor.x, l.anchor.y);
    GfxRotateCTM(ctx, -l.angle * M_PI / 180);
    if (l.fit > 0) {
        float natural = TextMeasureBytes(l.text.data(), int32_t(l.text.size()), float(l.size), Pen.font, Pen.face,
                                         kTextEncodingUTF8);
        if (natural > 0) GfxScaleCTM(ctx, l.fit / natural, 1);
    }
    Pen.textSize = float(l.size);
    Pen.textColor = color;
    Pen.justification = l.right ? 2 : 0;
    DrawConcatTextFlip(ctx, l.right ? -kRoom : 0, -TextAscent(Pen.textSize), 1, 1);
    TextDrawSingle(ctx, 0, 0, kRoom, Pen.textSize, l.text);
    GfxRestoreGState(ctx);
}

// Pixels where the label can stand: along its reading direction from the anchor over at most a full size per
// character, across from below its baseline to above its ascent, with a margin of two units.
PixelBox Region(const FileLabel& l) {
    double length = double(l.text.size()) * l.size;
    double from = l.right ? -length : 0, to = l.right ? 0 : length;
    double ux = l.dy, uy = -l.dx; // the glyphs' up in the page
    PixelBox box;
    for (double t : {from - 2, to + 2})
        for (double u : {-0.4 * l.size - 2, l.size + 2}) {
            double x = l.anchor.x + t * l.dx + u * ux, y = l.anchor.y + t * l.dy + u * uy;
            box.Add(int(std::floor(x * kPixels)), int(std::floor(y * kPixels)));
        }
    return box;
}

PixelBox InkIn(const InkMask& mask, const PixelBox& region) {
    PixelBox box;
    for (int y = region.y0; y <= region.y1; ++y)
        for (int x = region.x0; x <= region.x1; ++x)
            if (mask.At(x, y)) box.Add(x, y);
    return box;
}

} // namespace rail_ink

TEST_F(DXFRails, LabelsInTheFileStandWhereThePageDrawsThem) {
    using namespace rail_ink;
    constexpr int kBreak = -1, kSpace = 0;
    struct Case {
        const char* name;
        uint32_t numbering;
        float rotation; // of the rail object
        std::vector<FloatRect> rails;
        std::vector<int> widths; // article widths in mm (height 30), kBreak a row break, kSpace one module
    };
    const Case cases[] = {
        // Narrow articles alternate their labels below and above; the row break ends the first rail on a label
        // below, so the upright rail's first narrow label goes on with the alternation.
        {"numbers", 2, 0, {{10, 20, 200, 35}, {400, 20, 35, 250}}, {45, 8, 8, 8, kBreak, 8, 45, 8}},
        {"names", 1, 0, {{10, 150, 300, 35}}, {45, 40, 30}},
        // Names wider than the box of a narrow article are squeezed into it (the one-digit numbers of the first
        // case run over theirs, from the box's start).
        {"squeezed", 1, 0, {{10, 150, 300, 35}}, {8, 8, 45}},
        {"turned", 2, 90, {{10, 20, 200, 35}}, {40, 8, 8, 40}},
        // A rail drawn thicker than its type: the row runs half the type's height below the rail's top edge.
        {"thick", 2, 0, {{10, 20, 200, 60}}, {45, kSpace, 8, 45}},
        // An article longer than a whole rail stands on none: the first rail ends before it and the next goes on
        // after it.
        {"too_long", 2, 0, {{10, 20, 100, 35}, {10, 160, 100, 35}}, {45, 8, 120, 30, 8}},
    };
    TempFolder temp;
    std::vector<std::string> files;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GraphicHandle fresh = NewTestPage(1, 0);
        g = fresh.get();
        BoxDispose();
        BoxReset();
        CabAddList();
        offset = CabGetListOffset(1);
        for (int w : k.widths)
            CabAppendEntry(offset, w == kBreak   ? kCabRowBreak
                                   : w == kSpace ? 0
                                                 : Device(std::to_string(w).c_str(), "30"));
        PenReset();
        Pen.font = 21;
        Pen.textSize = 10;
        Pen.textColor = kLabelColor;
        Pen.rotation = k.rotation;
        Work(k.rails, k.numbering);
        PenReset();

        std::string text = ExportPage(g);
        files.push_back(temp / (std::string(k.name) + ".dxf"));
        std::ofstream(files.back(), std::ios::binary) << text;
        Groups groups = ParseGroups(text);
        int labels = EntityCounts(groups)["TEXT"];
        ASSERT_GT(labels, 0);

        GfxContext* page = DXFTestDrawPage(g, kPixels, kCanvasW, kCanvasH);
        ASSERT_NE(page, nullptr);
        int width = int(kCanvasW * kPixels) + 2, height = int(kCanvasH * kPixels) + 2;
        InkMask drawn = LabelInk(page, width, height);
        GfxContext* file = GfxViewBitmapContextCreate(width, height);
        ASSERT_NE(file, nullptr);
        GfxSetFillColor(file, GfxColor{1, 1, 1, 1});
        GfxFillRect(file, GfxRect{0, 0, double(width), double(height)});
        PenSetMode(kModeColor);
        std::vector<FileLabel> read;
        for (int n = 0; n < labels; ++n) {
            read.push_back(ReadLabel(Entity(groups, "TEXT", n), SheetBottom(), 0.25));
            Pen.font = 21;
            DrawLabel(file, read.back(), kLabelColor);
        }
        InkMask written = LabelInk(file, width, height);

        // Every label of the file covers the pixels of a label of the page.
        std::vector<PixelBox> regions;
        for (const FileLabel& l : read) {
            SCOPED_TRACE("label \"" + l.text + "\"");
            PixelBox region = Region(l), mine = InkIn(written, region), theirs = InkIn(drawn, region);
            regions.push_back(region);
            ASSERT_FALSE(mine.Empty());
            ASSERT_FALSE(theirs.Empty()) << "the page draws no label where the file puts it";
            EXPECT_NEAR(mine.x0, theirs.x0, 1.5);
            EXPECT_NEAR(mine.x1, theirs.x1, 1.5);
            EXPECT_NEAR(mine.y0, theirs.y0, 1.5);
            EXPECT_NEAR(mine.y1, theirs.y1, 1.5);
            int both = 0, either = 0;
            for (int y = region.y0; y <= region.y1; ++y)
                for (int x = region.x0; x <= region.x1; ++x) {
                    both += drawn.At(x, y) && written.At(x, y);
                    either += drawn.At(x, y) || written.At(x, y);
                }
            // A squeezed label is narrowed by its spacing on the page and by its glyphs in a reader: only its ends
            // are compared.
            if (l.fit == 0) {
                EXPECT_GT(both, either * 8 / 10) << "the same glyphs, pixel for pixel";
            }
        }
        // ... and the page draws no label the file lacks.
        int stray = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (drawn.At(x, y) && std::none_of(regions.begin(), regions.end(), [&](const PixelBox& r) {
                        return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
                    }))
                    ++stray;
        EXPECT_EQ(stray, 0) << "label ink of the page outside every label of the file";

        // The picture to look at: the file's labels in magenta over the page as drawn.
        for (const FileLabel& l : read) {
            Pen.font = 21;
            DrawLabel(page, l, 0xFF00FF);
        }
        PenSetMode(0);
        DXFTestWritePNG(page, std::string("dxf_rail_labels_") + k.name);
        GfxContextRelease(page);
        GfxContextRelease(file);
        PenReset();
    }
    // Other readers take the files as they are, fitted labels included.
    std::string report;
    EXPECT_EQ(Audit(files, report, temp.Path()), 0) << report;
}

// Each page of the sample project written as DXF and read back by the program's own import into a page of the same
// format: every entity of the file is read, and the lines land where they were drawn.
TEST_F(DXFSampleExport, PagesReadBackThroughTheImportWithTheirEntitiesAndGeometry) {
    for (uint32_t index = 1; index <= PgeCount(); ++index) {
        ASSERT_EQ(DocLoadPage(index), kStatusOK);
        GraphicRecord* g = PgeGetView(index);
        ASSERT_NE(g, nullptr);
        std::string text = ExportPage(g);
        std::map<std::string, int> written = EntityCounts(ParseGroups(text));

        GraphicHandle back = NewTestPage(1, uint16_t(g->pageFormat));
        GraphicSetFormatRects(back.get(), 0, 0, uint16_t(g->pageFormat));
        std::vector<DXFEntityCount> counts;
        ASSERT_EQ(DXFTestImport(text, back.get(), 0, kKeyShift, &counts), kStatusOK) << "page " << index;
        std::map<std::string, DXFEntityCount> read;
        for (const DXFEntityCount& k : counts)
            read[ShortStringToStd(k.name)] = k;
        for (const auto& [name, n] : written) {
            if (name == "VERTEX" || name == "SEQEND" || name == "ATTRIB") continue;
            const DXFEntityCount& k = read[name];
            // A kind the import reads is placed once per entity; a kind it does not read yet is read past (also
            // inside the blocks, which the same count holds).
            if (k.page > 0 || k.skipped == 0)
                EXPECT_EQ(k.page, n) << "page " << index << ": " << name;
            else
                EXPECT_GE(k.skipped, n) << "page " << index << ": " << name;
        }

        // Every line of the page without arrowheads (which shorten it) comes back as a line with the same ends.
        std::vector<std::array<float, 4>> lines, again;
        auto collect = [](GraphicRecord* r, std::vector<std::array<float, 4>>& out) {
            for (int32_t i = 1; i <= ObjIndexCount(r); ++i) {
                ObjectEntry* e = ObjIndexEntry(r, i);
                if (!e || (e->status & kStatusDeleted) || ObjStatusKind(e->status) != kKindLine) continue;
                bool arrows = false;
                for (uint8_t* p = ObjItemFirst(r, e->offset); p; p = ObjItemNext(r, e->offset, p))
                    if (ItemCode(p) == kItemLineArrow && (ItemU16(p, 4) || ItemU16(p, 6))) arrows = true;
                if (arrows) continue;
                uint8_t* item = ObjFindMainItem(r, e->offset);
                if (!item) continue;
                FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1);
                out.push_back({a.x, a.y, b.x, b.y});
            }
        };
        collect(g, lines);
        collect(back.get(), again);
        int32_t matched = 0;
        for (const auto& l : lines) {
            for (const auto& m : again) {
                bool same = std::fabs(l[0] - m[0]) < 1e-3 && std::fabs(l[1] - m[1]) < 1e-3 &&
                            std::fabs(l[2] - m[2]) < 1e-3 && std::fabs(l[3] - m[3]) < 1e-3;
                bool turned = std::fabs(l[0] - m[2]) < 1e-3 && std::fabs(l[1] - m[3]) < 1e-3 &&
                              std::fabs(l[2] - m[0]) < 1e-3 && std::fabs(l[3] - m[1]) < 1e-3;
                if (same || turned) {
                    ++matched;
                    break;
                }
            }
        }
        EXPECT_FALSE(lines.empty()) << "page " << index;
        EXPECT_EQ(matched, int32_t(lines.size()))
            << "page " << index << ": of " << lines.size() << " lines, " << again.size() << " read back";
        PgeDisposeViewIfIdle(index);
    }
}

} // namespace
