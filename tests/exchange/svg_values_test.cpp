// The SVG reader's scanner and value layer: tags, attributes, character data, numbers, lengths, transforms,
// colours, gradients as fills, style declarations and path data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphic_stores.h"
#include "core/pen_state.h"
#include "exchange/svg_scan.h"
#include "exchange/svg_values.h"
#include "support/graphic_handle.h"

namespace {

std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}

ShortString SS(std::string_view v) {
    return ShortStringFrom(v);
}

// Points the source at the text for the scanners that read it.
struct Source {
    std::string text;
    explicit Source(std::string t) : text(std::move(t)) {
        SVGSetSource(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), 0);
    }
    int32_t end() const { return int32_t(text.size()); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(text.data()); }
};

// A state whose defs store is released with it.
struct State {
    SVGState s;
    State() { SVGStateInit(s, nullptr); }
    ~State() { SVGStateDispose(s); }
};

TEST(SvgScan, TagsAndAttributes) {
    Source src("<rect x=\"1\" y='2'/><g/><!DOCTYPE svg [<!ENTITY a \"fill:red\">]><" + std::string(40, 'n') +
               " a=\"b\">");
    SVGTag tag;
    int32_t p = SVGNextTag(0, src.end(), tag);
    EXPECT_EQ(Str(tag.name), "rect");
    std::vector<std::pair<std::string, std::string>> attributes;
    SVGAttribute a;
    for (int32_t q = tag.attrStart; q < tag.attrEnd;) {
        q = SVGNextAttribute(q, tag.attrEnd, a);
        attributes.push_back({Str(a.name), Str(a.value)});
    }
    // The slash of a self-closing tag becomes an attribute of its own with an empty value.
    std::vector<std::pair<std::string, std::string>> expected = {{"x", "1"}, {"y", "2"}, {"/", ""}};
    EXPECT_EQ(attributes, expected);
    EXPECT_TRUE(SVGTagIsEmpty(tag));
    p = SVGNextTag(p, src.end(), tag);
    EXPECT_EQ(Str(tag.name), "g/");
    // The declaration with its internal subset is one tag; its range holds the entity.
    p = SVGNextTag(p, src.end(), tag);
    EXPECT_EQ(Str(tag.name), "DOCTYPE");
    SVGTag inner;
    SVGNextTag(tag.attrStart, tag.attrEnd, inner);
    EXPECT_EQ(Str(inner.name), "ENTITY");
    // A long name is cut to 31; the attributes begin after the whole name.
    SVGNextTag(p, src.end(), tag);
    EXPECT_EQ(tag.name.length, 31);
    EXPECT_EQ(src.text[size_t(tag.attrStart)], ' ');
    // An unclosed tag: empty name, no end, the range's end returned.
    Source open("<rect x=\"1\"");
    EXPECT_EQ(SVGNextTag(0, open.end(), tag), open.end());
    EXPECT_EQ(tag.attrEnd, 0);
}

TEST(SvgScan, AttributeValuesAndCharacterData) {
    std::string longValue(300, 'v');
    Source src("a=\"x &amp; y\" b=\"" + longValue + "\" c=\"  lead\" d=novalue");
    SVGAttribute a;
    int32_t p = SVGNextAttribute(0, src.end(), a);
    EXPECT_EQ(Str(a.value), "x &amp; y"); // attribute values stay raw
    p = SVGNextAttribute(p, src.end(), a);
    EXPECT_EQ(a.value.length, 255);
    EXPECT_EQ(src.text[size_t(a.valueEnd)], '"');
    p = SVGNextAttribute(p, src.end(), a);
    EXPECT_EQ(Str(a.value), "lead");
    SVGNextAttribute(p, src.end(), a);
    EXPECT_EQ(a.valueStart, src.end());

    struct Case {
        std::string data, text;
    } cases[] = {
        {"a &amp; b<", "a & b"},    {"&lt;&gt;&quot;&apos;<", "<>\"'"},    {"&#65;x<", "&x"},
        {"tab\there<", "tab here"}, {"stray & then<tag>", "stray & then"}, // no ';' before the tag: the tag is kept
    };
    for (const Case& c : cases) {
        Source text(c.data);
        ShortString out;
        int32_t at = SVGReadText(text.bytes(), 0, text.end(), out);
        EXPECT_EQ(Str(out), c.text) << c.data;
        EXPECT_EQ(text.text[size_t(at)], '<') << c.data;
    }
}

TEST(SvgValues, NumbersAndLengths) {
    struct Number {
        std::string text;
        std::vector<float> values;
    } numbers[] = {
        {"M10,20", {10, 20}}, {"1e-3", {0.001f}}, {"1.5.5", {1.5f}}, {".5.5", {0.5f}}, {"10-5", {10, -5}},
    };
    for (const Number& c : numbers) {
        Source src(c.text);
        std::vector<float> read;
        for (int32_t p = 0; p < src.end() && read.size() < c.values.size();) {
            float v = 0;
            p = SVGReadNumber(src.bytes(), p, src.end(), v);
            read.push_back(v);
        }
        EXPECT_EQ(read, c.values) << c.text;
    }
    struct Length {
        const char* text;
        float units;
    } lengths[] = {{"10mm", 40}, {"1in", 101.6f}, {"12pt", 15}, {"50%", 0.5f}, {"3pc", 3},
                   {"2em", 2},   {"7", 7},        {"", 0},      {"1cm", 40}};
    for (const Length& c : lengths)
        EXPECT_NEAR(SVGLength(SS(c.text)), c.units, 1e-4) << c.text;
    int32_t integer = 0;
    Source flags("-1.5");
    int32_t after = SVGReadInteger(flags.bytes(), 0, flags.end(), integer);
    EXPECT_EQ(integer, 1);
    EXPECT_EQ(flags.text[size_t(after)], '.');
}

TEST(SvgValues, ViewportScaleAndMatrixScale) {
    float scale[2], size[2] = {0, 0}, box[2] = {0, 0};
    ASSERT_TRUE(SVGViewportScale(scale, size, box));
    EXPECT_EQ(box[0], 840);
    EXPECT_EQ(box[1], 1188);
    float size2[2] = {840, 0}, box2[2] = {210, 297};
    ASSERT_TRUE(SVGViewportScale(scale, size2, box2));
    EXPECT_EQ(scale[0], 4);
    EXPECT_EQ(scale[1], 1);
    EXPECT_FLOAT_EQ(SVGMatrixScale(2, 0, 0, 4), 3);
    EXPECT_FLOAT_EQ(SVGMatrixScale(0, 1, -1, 0), 1);
}

TEST(SvgValues, TransformLists) {
    struct Case {
        const char* list;
        FloatPoint in, out;
        float rotation;
    } cases[] = {
        {"translate(10,0) scale(2)", {1, 1}, {12, 2}, 0}, // the scale acts first
        {"scale(3)", {1, 2}, {3, 6}, 0},
        {"scale(2,3) translate(5)", {0, 0}, {10, 0}, 0}, // one number translates by (n, 0)
        {"rotate(30 5 5)", {1, 1}, {1, 1}, 30},          // rotation kept aside, matrix untouched
        {"skewX(30) translate(1,2)", {0, 0}, {1, 2}, 0},
        {"matrix(1 0 0 1 7 8)", {1, 1}, {8, 9}, 0},
    };
    for (const Case& c : cases) {
        State st;
        SVGTransformList(st.s, SS(c.list));
        FloatPoint p = SVGMapPoint(st.s.matrix, c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-4) << c.list;
        EXPECT_NEAR(p.y, c.out.y, 1e-4) << c.list;
        EXPECT_EQ(st.s.rotation, c.rotation) << c.list;
    }
}

TEST(SvgValues, Colours) {
    struct Case {
        const char* value;
        uint32_t color;
    } cases[] = {
        {"#f80", 0xFF8800},
        {"#FF8000", 0xFF8000},
        {"#12FF8000", 0xFF8000},
        {"rgb(255, 128, 0)", 0xFF8000},
        {"rgb(100%, 50%, 0%)", 0xFF7F00},
        {"rgb(10, 20)", 0x000A14},
        {"rgb(300, 0, 0)", 0xFF0000}, // an out-of-range component does not spill into the next channel
        {"Red", 0},
        {"cyan", 0},
        {"aqua", 0x00FFFF},
        {"grey", 0x808080},
        {"gray", 0x808080},
        {"mediumpurple", 0x9370D8},
        {"zzz", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SVGColor(SS(c.value)), c.color) << c.value;
    EXPECT_EQ(Str(SVGPaintId(SS("url(# arrow)"))), "arrow");
    EXPECT_EQ(Str(SVGPaintId(SS("none"))), "");
}

TEST(SvgValues, GradientsBecomeFills) {
    State st;
    SVGGradient three;
    three.x2 = 1;
    three.count = 3;
    three.offsets[1] = 0.5f;
    three.offsets[2] = 1;
    three.colors[0] = 0xFF0000;
    three.colors[1] = 0x0000FF;
    SVGAddGradient(st.s, three, SS("grad_1_a"));
    // A second definition under the same name is dropped; both ids find the first.
    SVGGradient other = three;
    other.colors[0] = 0x00FF00;
    SVGAddGradient(st.s, other, SS("grad_1_b"));
    SVGSetFill(st.s, SS("url(#grad_1_b)"));
    EXPECT_EQ(st.s.fillKind, 0x2040);
    EXPECT_EQ(st.s.fillColor, 0xF0000Fu);
    // A gradient that fits no two-colour kind is the named definition.
    SVGGradient many = three;
    many.count = 5;
    SVGAddGradient(st.s, many, SS("many"));
    SVGSetFill(st.s, SS("url(#many)"));
    EXPECT_EQ(st.s.fillKind, 0x6100 + 2);
    // A reference to nothing the file defines fills nothing.
    SVGSetFill(st.s, SS("url(#none)"));
    EXPECT_EQ(st.s.fillKind, 0);
}

// Look-ups in the definitions store: the first record of a name (whatever its tag, or of one tag), its place among
// every record and among those of its tag, made while records are still being added, and nothing of a store that
// was let go found in the next one.
TEST(SvgValues, DefinitionLookups) {
    struct Def {
        uint32_t tag;
        std::string name;
        uint32_t body;
    };
    const std::string longName(40, 'q');
    const std::vector<Def> defs = {
        {kSVGDefGradient, "a", 1}, {kSVGDefPattern, "a", 2}, {kSVGDefMarker, "m1", 3}, {kSVGDefGradient, "b", 4},
        {kSVGDefElement, "a", 5},  {kSVGDefGradient, "a", 6}, {kSVGDefPattern, "p", 7}, {kSVGDefElement, longName, 8},
    };
    auto bodyOf = [](const SVGDefinition& d) {
        uint32_t v = 0;
        if (d.body && d.size == 4) std::memcpy(&v, d.body, 4);
        return v;
    };
    {
        State st;
        RecordArray* store = st.s.defs;
        for (const Def& d : defs) {
            // Each new record is found at once, after look-ups made before it was added.
            EXPECT_EQ(StyleIndexByName(store, SS(d.name + "-later"), d.tag), 0);
            SVGDefsAdd(store, d.tag, SS(d.name), &d.body, 4);
        }
        EXPECT_EQ(bodyOf(StyleGetBodyByName(store, SS("a"))), 1u);
        EXPECT_EQ(StyleGetBodyByName(store, SS("a")).tag, kSVGDefGradient);
        EXPECT_EQ(StyleGetBodyByName(store, SS("none")).body, nullptr);
        struct Case {
            std::string name;
            uint32_t tag;
            uint32_t body;     // of the record found, 0 for none
            int32_t position;  // among every record
            int32_t ordinal;   // among the records of the tag; their count when none has the name
        } cases[] = {
            {"a", kSVGDefGradient, 1, 1, 1}, {"a", kSVGDefPattern, 2, 2, 1}, {"a", kSVGDefElement, 5, 5, 1},
            {"a", kSVGDefMarker, 0, 0, 1},   {"m1", kSVGDefMarker, 3, 3, 1}, {"b", kSVGDefGradient, 4, 4, 2},
            {"p", kSVGDefPattern, 7, 7, 2},  {"zz", kSVGDefGradient, 0, 0, 3}, {"zz", kSVGDefStream, 0, 0, 0},
            // Names are kept to 31 bytes: the longer name and its first 31 bytes find one record.
            {longName, kSVGDefElement, 8, 8, 2}, {longName.substr(0, 31), kSVGDefElement, 8, 8, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.substr(0, 8) + " " + std::string(reinterpret_cast<const char*>(&c.tag), 4));
            EXPECT_EQ(bodyOf(SVGDefsFindTagged(store, SS(c.name), c.tag)), c.body);
            EXPECT_EQ(StyleIndexByName(store, SS(c.name), c.tag), c.position);
            EXPECT_EQ(SVGDefsHas(store, SS(c.name), c.tag), c.position != 0);
            EXPECT_EQ(StyleOrdinalByName(store, SS(c.name), c.tag), c.ordinal);
        }
    }
    // The next import's store, which the allocator may well place where the last one was, holds only its own, also
    // when it grows past the size the last one had.
    for (int round = 0; round < 3; ++round) {
        State st;
        for (uint32_t k = 0; k < 12; ++k) {
            uint32_t body = 10 + k;
            SVGDefsAdd(st.s.defs, kSVGDefPattern, SS("x" + std::to_string(k)), &body, 4);
        }
        EXPECT_EQ(StyleGetBodyByName(st.s.defs, SS("a")).body, nullptr);
        EXPECT_EQ(StyleOrdinalByName(st.s.defs, SS("a"), kSVGDefGradient), 0);
        EXPECT_EQ(StyleIndexByName(st.s.defs, SS("x0"), kSVGDefPattern), 1);
        EXPECT_EQ(StyleIndexByName(st.s.defs, SS("x11"), kSVGDefPattern), 12);
        EXPECT_EQ(StyleOrdinalByName(st.s.defs, SS("x11"), kSVGDefPattern), 12);
        EXPECT_EQ(bodyOf(StyleGetBodyByName(st.s.defs, SS("x11"))), 21u);
    }
}

TEST(SvgValues, StyleDeclarationsAndAttributes) {
    struct Case {
        std::string declarations;
        uint16_t fillKind;
        uint32_t fillColor, strokeColor;
        float strokeWidth;
    } cases[] = {
        {"fill:red;stroke:blue;stroke-width:2mm", 1, 0xFF0000, 0x0000FF, 8},
        {"fill: inherit", 1, 0, kSVGNoStroke, 1},
        {"fill: red ;", 1, 0, kSVGNoStroke, 1},           // the blank stays in the value: no keyword
        {"fill red; stroke:blue", 1, 0, kSVGNoStroke, 1}, // the name runs to the next colon
        {"fill:none;stroke:red;stroke:none", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Source src(c.declarations);
        State st;
        SVGStyleDeclarations(st.s, 0, src.end());
        EXPECT_EQ(st.s.fillKind, c.fillKind) << c.declarations;
        EXPECT_EQ(st.s.fillColor, c.fillColor) << c.declarations;
        EXPECT_EQ(st.s.strokeColor, c.strokeColor) << c.declarations;
        EXPECT_FLOAT_EQ(st.s.strokeWidth, c.strokeWidth) << c.declarations;
    }
    State st;
    auto apply = [&](const char* name, const char* value) { SVGApplyProperty(st.s, SS(name), SS(value), false); };
    apply("fill-opacity", "0.5");
    EXPECT_EQ(st.s.fillAlpha, 0x7F000000u);
    // The whole element's opacity fades fill and stroke on top of their own opacities.
    apply("opacity", "0.5");
    EXPECT_EQ(st.s.fillAlpha, 0xBF000000u);
    EXPECT_EQ(st.s.strokeAlpha, 0x7F000000u);
    apply("fill-opacity", "0.5");
    apply("font-weight", "700");
    EXPECT_EQ(st.s.face, 0);
    apply("font-weight", "bolder");
    apply("font-style", "normal");
    EXPECT_EQ(st.s.face, 1);
    apply("font-family", "'Helvetica Neue', Arial");
    EXPECT_EQ(int16_t(st.s.font), 4684);
    apply("visibility", "hidden");
    EXPECT_FALSE(st.s.flags & kSVGVisible);
    apply("visibility", "visible");
    EXPECT_TRUE(st.s.flags & kSVGVisible);
    apply("line-height", "150");
    EXPECT_EQ(st.s.lineHeight, 384);
    apply("text-anchor", "end");
    EXPECT_EQ(st.s.textAlign, 2);
    apply("marker-end", "url(#arrow)");
    EXPECT_EQ(Str(st.s.markerEnd), "arrow");
    apply("marker-end", "none");
    EXPECT_EQ(Str(st.s.markerEnd), "");
    ShortString key = SS("Times New Roman, serif");
    SVGFontFamilyKey(key);
    EXPECT_EQ(Str(key), "timesnewroman");
}

TEST(SvgValues, ClassRulesAndDashes) {
    Source src(".warn{fill:red} .st0{fill:blue}");
    State st;
    SVGClassStyle(st.s, 0, src.end(), SS("warn"));
    EXPECT_EQ(st.s.fillColor, 0xFF0000u);
    // Digits end a selector word: .st0 files under st.
    SVGClassStyle(st.s, 0, src.end(), SS("st"));
    EXPECT_EQ(st.s.fillColor, 0x0000FFu);

    TestGraphic page(1);
    State dashed;
    dashed.s.drawing = page.g;
    dashed.s.strokeWidth = 2;
    DashPattern dash;
    ASSERT_EQ(SVGDashArray(dashed.s, SS("5, 3"), dash), 2);
    EXPECT_FLOAT_EQ(dash.lengths[0], 2.5f);
    EXPECT_FLOAT_EQ(dash.lengths[1], 1.5f);
    EXPECT_EQ(SVGSetDash(dashed.s, SS("5")), 0);
    // Lengths no built-in kind has become a dash definition of the drawing.
    uint16_t kind = SVGSetDash(dashed.s, SS("17 3 1 3"));
    EXPECT_GE(kind, 256);
    EXPECT_EQ(GraphicStyleCount(page.g, kStyleDash), 1);
}

struct PathBuffer {
    std::vector<FloatPoint> points = std::vector<FloatPoint>(kSVGPathCapacity);
    std::vector<uint8_t> kinds = std::vector<uint8_t>(kSVGPathCapacity);
    int32_t n = 0;
    void Read(const std::string& d) {
        Source src(d);
        n = SVGReadPathData(src.bytes(), 0, src.end(), points.data(), kinds.data(), n);
    }
    std::vector<int> Kinds() const { return std::vector<int>(kinds.begin(), kinds.begin() + n); }
};

// Rules and ids of style sheets: the first rule of a selector word, nothing past a rule left open, only the rules
// of the range asked for, ids named outside the blocks, and a sheet of thousands of rules whose last is found; a
// new source's sheet at the same place gives its own rules, not those of the source read before.
TEST(SvgValues, StyleSheetRulesAndIds) {
    auto fillOf = [](const Source& src, int32_t start, int32_t end, const char* name) {
        State st;
        st.s.fillColor = 0x123456;
        SVGClassStyle(st.s, start, end, SS(name));
        return st.s.fillColor;
    };
    {
        Source src(".a{fill:red} .a{fill:blue} .b{fill:lime} .c{fill:blue; .d{fill:red}} .e{fill:lime");
        const struct {
            const char* name;
            uint32_t fill;
        } cases[] = {{"a", 0xFF0000}, {"b", 0x00FF00}, {"c", 0x0000FF}, {"d", 0x123456}, {"e", 0x123456},
                     {"", 0x123456},  {"f", 0x123456}};
        for (const auto& c : cases)
            EXPECT_EQ(fillOf(src, 0, src.end(), c.name), c.fill) << c.name;
        // The range after the first two rules: its first rule of "a" is none, "b" is there.
        int32_t from = int32_t(src.text.find(".b"));
        EXPECT_EQ(fillOf(src, from, src.end(), "a"), 0x123456u);
        EXPECT_EQ(fillOf(src, from, src.end(), "b"), 0x00FF00u);
        EXPECT_EQ(fillOf(src, 0, from, "b"), 0x123456u);
    }
    {
        Source src("#one, .x{fill:red} #two{fill:blue} .y{ #inside{} } #three-3 ");
        for (const auto& [id, named] : std::vector<std::pair<const char*, bool>>{
                 {"one", true}, {"two", true}, {"three-3", true}, {"inside", false}, {"on", false}, {"", false}})
            EXPECT_EQ(SVGSheetNamesId(0, src.end(), SS(id)), named) << id;
    }
    {
        // Selector words are letters: 3,000 rules named by letters only, the last of which is found.
        auto word = [](int n) {
            std::string w;
            for (int k = 0; k < 3; ++k, n /= 26)
                w += char('a' + n % 26);
            return w;
        };
        std::string sheet;
        for (int n = 0; n < 3000; ++n)
            sheet += "." + word(n) + "{fill:" + (n == 2999 ? "lime" : "red") + "}\n";
        Source src(sheet);
        EXPECT_EQ(fillOf(src, 0, src.end(), word(2999).c_str()), 0x00FF00u);
        EXPECT_EQ(fillOf(src, 0, src.end(), word(0).c_str()), 0xFF0000u);
    }
    // Two sources of one length whose sheets lie at the same place.
    std::string first = ".a{fill:red}", second = ".a{fill:lime}";
    first.resize(second.size(), ' ');
    for (const std::string& text : {first, second, first}) {
        Source src(text);
        EXPECT_EQ(fillOf(src, 0, src.end(), "a"), text == second ? 0x00FF00u : 0xFF0000u);
    }
}

TEST(SvgPath, CommandsAndImplicitRepeats) {
    struct Case {
        std::string d;
        std::vector<int> kinds;
        FloatPoint last;
    } cases[] = {
        {"M10 10 20 20 30 10", {1, 2, 2}, {30, 10}},
        {"m10 10 5 0", {1, 2}, {15, 10}},
        {"M0 0 L Z", {1, 2}, {0, 0}}, // L takes the numbers it lacks as zeros, Z is skipped
        {"M0 0 L10 0 L10 10 Z", {1, 2, 2, 128}, {0, 0}},
        {"M0,0 C 1,1 2,1 3,0 S 5,-1 6,0", {1, 0, 0, 8, 0, 0, 8}, {6, 0}},
        {"M0 0 Q 1 1 2 0 T 4 0", {1, 0, 4, 0, 4}, {4, 0}},
        {"M0 0 h5 v5 H0 V0", {1, 2, 2, 2, 2}, {0, 0}},
        {"M0 0 B L5 5", {1, 2}, {5, 5}},          // a letter that is no command is passed over
        {"M0 0 Z 5 5 L1 1", {1, 128, 2}, {1, 1}}, // a number after Z does not stall the reader
    };
    for (const Case& c : cases) {
        PathBuffer b;
        b.Read(c.d);
        EXPECT_EQ(b.Kinds(), c.kinds) << c.d;
        ASSERT_GT(b.n, 0) << c.d;
        EXPECT_NEAR(b.points[size_t(b.n - 1)].x, c.last.x, 1e-4) << c.d;
        EXPECT_NEAR(b.points[size_t(b.n - 1)].y, c.last.y, 1e-4) << c.d;
    }
}

TEST(SvgPath, ArcsBecomeQuadraticPieces) {
    PathBuffer quarter;
    quarter.Read("M10 0 A10 10 0 0 1 0 10");
    EXPECT_EQ(quarter.Kinds(), (std::vector<int>{1, 0, 4, 0, 4}));
    // Every piece's end lies on the circle.
    for (int i : {2, 4})
        EXPECT_NEAR(std::hypot(quarter.points[size_t(i)].x, quarter.points[size_t(i)].y), 10, 1e-3);
    PathBuffer half;
    half.Read("M0 0 A5 5 0 0 1 10 0");
    ASSERT_EQ(half.n, 9);
    EXPECT_NEAR(half.points[4].x, 5, 1e-3);
    EXPECT_NEAR(half.points[4].y, -5, 1e-3);
    // Flags written together read as one integer: the next number becomes the sweep flag.
    Source flags("10 10 0 11 20 30");
    SVGArc arc;
    SVGReadArc(flags.bytes(), 0, flags.end(), arc);
    EXPECT_EQ(arc.large, 11);
    EXPECT_EQ(arc.sweep, 20);
    // An arc ending where it starts is a line to its end, not a division by zero.
    PathBuffer same;
    same.Read("M3 3 A5 5 0 0 1 3 3");
    EXPECT_EQ(same.Kinds(), (std::vector<int>{1, 2}));
}

// An arc whose ends nearly meet: the large one goes nearly all the way round (a circle written as one arc), the
// small one hardly at all; either way round, and on a turned ellipse.
TEST(SvgPath, ArcsWhoseEndsNearlyMeet) {
    struct Case {
        std::string d;
        float width, height; // of the points' bounds
    } cases[] = {
        {"M25 70 A40 40 0 1 0 25 69", 80, 80},
        {"M25 70 A40 40 0 1 1 25 69", 80, 80},
        {"M300 125 A50 50 0 1 0 299.9999 125", 100, 100},
        {"M60 305 A50 80 0 1 0 59.9999 305 Z", 100, 160},
        {"M60 305 A50 80 90 1 0 59.9999 305", 160, 100},
        {"M25 70 A40 40 0 0 0 25 69", 0, 1},
    };
    for (const Case& c : cases) {
        PathBuffer b;
        b.Read(c.d);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int32_t i = 0; i < b.n; ++i) {
            if (b.kinds[size_t(i)] == 0) continue; // controls lie outside the curve
            x0 = std::min(x0, b.points[size_t(i)].x);
            x1 = std::max(x1, b.points[size_t(i)].x);
            y0 = std::min(y0, b.points[size_t(i)].y);
            y1 = std::max(y1, b.points[size_t(i)].y);
        }
        EXPECT_NEAR(x1 - x0, c.width, 0.1f * c.width + 0.1f) << c.d;
        EXPECT_NEAR(y1 - y0, c.height, 0.1f * c.height + 0.1f) << c.d;
    }
}

TEST(SvgPath, TheBufferStopsAtItsCapacity) {
    PathBuffer b;
    b.n = kSVGPathCapacity - 1;
    SVGImportError = 0;
    b.n = SVGPathAdd(b.points.data(), b.kinds.data(), {1, 1}, b.n, kSVGPointLine);
    EXPECT_EQ(b.n, kSVGPathCapacity);
    EXPECT_EQ(SVGImportError, 0u);
    b.Read("L2 2 L3 3");
    EXPECT_EQ(b.n, kSVGPathCapacity);
    EXPECT_EQ(SVGImportError, kSVGPathOverflow);
}

} // namespace
