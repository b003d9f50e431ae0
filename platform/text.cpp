// Text layout on pango: fonts resolved through fontconfig, attributed strings, line breaking, lines with their
// bounds, truncation and justification. Layouts are laid out once and cached by their text and attributes.
#include "platform/text.h"
#include "platform/text_internal.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

// The font configuration of the text engine's font map. The font map loads it in a thread of its own as it is made,
// and asking the font map for it waits for that load; the font library asked directly, while that thread still
// works, would read the whole configuration a second time beside it.
FcConfig* TextFontConfig();

// ---- Font names ----

// Free faces that stand in for fonts a document names but this system lacks: metric-compatible clones first.
struct TextSubstitute {
    const char* family;
    const char* replacements;
};
constexpr TextSubstitute kTextSubstitutes[] = {
    {"Helvetica", "Nimbus Sans,Liberation Sans,DejaVu Sans"},
    {"Helvetica Neue", "Nimbus Sans,Liberation Sans,DejaVu Sans"},
    {"Arial", "Liberation Sans,Nimbus Sans,DejaVu Sans"},
    {"Arial Narrow", "Liberation Sans Narrow,Nimbus Sans Narrow,DejaVu Sans Condensed"},
    {"Helvetica Narrow", "Nimbus Sans Narrow,Liberation Sans Narrow,DejaVu Sans Condensed"},
    {"Lucida Grande", "DejaVu Sans,Liberation Sans"},
    {"Geneva", "DejaVu Sans,Liberation Sans"},
    {"Verdana", "DejaVu Sans,Liberation Sans"},
    {"Times", "Nimbus Roman,Liberation Serif,DejaVu Serif"},
    {"Times New Roman", "Liberation Serif,Nimbus Roman,DejaVu Serif"},
    {"Courier", "Nimbus Mono PS,Liberation Mono,DejaVu Sans Mono"},
    {"Courier New", "Liberation Mono,Nimbus Mono PS,DejaVu Sans Mono"},
    {"Monaco", "DejaVu Sans Mono,Liberation Mono"},
    {"Menlo", "DejaVu Sans Mono,Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
    {"Zapf Dingbats", "D050000L"},
    {"Palatino", "P052"},
    {"Bookman", "URW Bookman"},
    {"Avant Garde", "URW Gothic"},
    {"New Century Schoolbook", "C059"},
    {"Zapf Chancery", "Z003"},
};

// The design a font name stands for.
struct TextFace {
    std::string family;   // the family the name stands for, e.g. "Helvetica"
    std::string families; // the family list pango searches, substitutes included
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
    PangoStretch stretch = PANGO_STRETCH_NORMAL;
};

bool TextEndsWith(const std::string& s, std::string_view tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool TextContainsNoCase(const std::string& s, std::string_view word) {
    auto it = std::search(s.begin(), s.end(), word.begin(), word.end(),
                          [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
    return it != s.end();
}

// "HelveticaNeue" -> "Helvetica Neue": PostScript names run the words of the family name together.
std::string TextSplitWords(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (i > 0 && std::isupper(uint8_t(c)) && std::islower(uint8_t(s[i - 1]))) out += ' ';
        out += c;
    }
    return out;
}

PangoStretch TextStretchFromWidth(int width) {
    struct Step {
        int width;
        PangoStretch stretch;
    };
    constexpr Step steps[] = {
        {50, PANGO_STRETCH_ULTRA_CONDENSED}, {63, PANGO_STRETCH_EXTRA_CONDENSED}, {75, PANGO_STRETCH_CONDENSED},
        {87, PANGO_STRETCH_SEMI_CONDENSED},  {100, PANGO_STRETCH_NORMAL},         {113, PANGO_STRETCH_SEMI_EXPANDED},
        {125, PANGO_STRETCH_EXPANDED},       {150, PANGO_STRETCH_EXTRA_EXPANDED}, {200, PANGO_STRETCH_ULTRA_EXPANDED},
    };
    const Step* best = &steps[4];
    for (const Step& s : steps) {
        if (std::abs(s.width - width) < std::abs(best->width - width)) best = &s;
    }
    return best->stretch;
}

// An installed font whose PostScript name is exactly this one.
bool TextFaceFromInstalled(const std::string& postScriptName, TextFace* face) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* fonts = FcFontList(TextFontConfig(), pattern, objects);
    bool found = false;
    if (fonts && fonts->nfont > 0) {
        FcPattern* font = fonts->fonts[0];
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) {
            found = true;
            face->family = reinterpret_cast<const char*>(family);
            face->families = face->family;
            int weight = 0, slant = 0, width = 0;
            if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch)
                face->weight = PangoWeight(FcWeightToOpenType(weight));
            if (FcPatternGetInteger(font, FC_SLANT, 0, &slant) == FcResultMatch) {
                face->style = slant == FC_SLANT_ITALIC    ? PANGO_STYLE_ITALIC
                              : slant == FC_SLANT_OBLIQUE ? PANGO_STYLE_OBLIQUE
                                                          : PANGO_STYLE_NORMAL;
            }
            if (FcPatternGetInteger(font, FC_WIDTH, 0, &width) == FcResultMatch)
                face->stretch = TextStretchFromWidth(width);
        }
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Reads a PostScript name ("Arial-BoldItalicMT", "Times-Roman") or a family name as family and style.
TextFace TextFaceFromName(const std::string& name) {
    TextFace face;
    if (TextFaceFromInstalled(name, &face)) return face;
    std::string family = name, style;
    if (name.find(' ') == std::string::npos) {
        size_t dash = name.find('-');
        if (dash != std::string::npos) {
            family = name.substr(0, dash);
            style = name.substr(dash + 1);
        }
        for (std::string_view tail : {"PSMT", "MT", "PS"}) {
            if (TextEndsWith(family, tail)) family.resize(family.size() - tail.size());
        }
        family = TextSplitWords(family);
    }
    if (TextContainsNoCase(style, "Bold") || TextContainsNoCase(style, "Heavy")) face.weight = PANGO_WEIGHT_BOLD;
    if (TextContainsNoCase(style, "Black")) face.weight = PANGO_WEIGHT_HEAVY;
    if (TextContainsNoCase(style, "Semibold") || TextContainsNoCase(style, "Demi")) face.weight = PANGO_WEIGHT_SEMIBOLD;
    if (TextContainsNoCase(style, "Medium")) face.weight = PANGO_WEIGHT_MEDIUM;
    if (TextContainsNoCase(style, "Light")) face.weight = PANGO_WEIGHT_LIGHT;
    if (TextContainsNoCase(style, "Italic")) face.style = PANGO_STYLE_ITALIC;
    if (TextContainsNoCase(style, "Oblique")) face.style = PANGO_STYLE_OBLIQUE;
    if (TextContainsNoCase(style, "Condensed") || TextContainsNoCase(style, "Narrow"))
        face.stretch = PANGO_STRETCH_CONDENSED;
    if (family == "ZapfDingbats" || family == "Zapf Dingbats") family = "Zapf Dingbats";
    face.family = family;
    face.families = family;
    for (const TextSubstitute& s : kTextSubstitutes) {
        if (g_ascii_strcasecmp(s.family, family.c_str()) == 0) {
            face.families += ',';
            face.families += s.replacements;
            break;
        }
    }
    return face;
}

} // namespace

// ---- Engine: one pango context for all layout, and the caches ----

struct TextFontData {
    std::string name;
    std::string family;
    double size = 0;
    PangoFontDescription* description = nullptr;
    bool measured = false;
    double ascent = 0, descent = 0, leading = 0, capHeight = 0;
    ~TextFontData() {
        if (description) pango_font_description_free(description);
    }
};

struct TextFont {
    std::shared_ptr<TextFontData> data;
};

namespace {

constexpr size_t kTextFontCacheLimit = 1024;
// The layout cache starts at this many layouts and doubles (up to the most) whenever a layout it had to forget is
// asked for again, so that it grows to hold all the lines one redraw of the largest page lays out.
constexpr size_t kTextLayoutCacheStart = 512;
constexpr size_t kTextLayoutCacheMost = size_t(1) << 16;
// The kept widths of strings measured again are forgotten all at once when their keys would pass this many bytes
// (long texts make long keys).
constexpr size_t kTextWidthKeyBytesMost = size_t(16) << 20;
constexpr const char* kTextDefaultFont = "Helvetica";
constexpr double kTextDefaultSize = 12;
// Sizes are held to what the font engine can set: far beyond it (a size read from damaged data) the font cannot be
// made at all, and pango's own size units overflow. No page is large enough to show a text this size.
constexpr double kTextFontSizeMost = 4096;

// Letter spacing in pango units, held to what its int attribute takes.
int TextSpacingUnits(double points) {
    return int(std::clamp(std::round(points * PANGO_SCALE), double(-kTextFontSizeMost * PANGO_SCALE),
                          double(kTextFontSizeMost * PANGO_SCALE)));
}

// A single-line layout and its measures, taken once when first asked for and shared by every line made from it.
struct TextLayoutData {
    PangoLayout* layout = nullptr; // owned reference
    bool measured = false;
    double width = 0;   // logical width, trailing spaces included
    double visible = 0; // width without trailing spaces
    double ascent = 0, descent = 0;
    bool leadingKnown = false;
    double leading = 0;
    // The glyph runs for drawing, taken when first drawn: 0 not yet, 1 taken, -1 the line needs pango's renderer.
    int glyphRunsState = 0;
    TextGlyphRuns glyphRuns;
    explicit TextLayoutData(PangoLayout* l) : layout(l) {}
    TextLayoutData(const TextLayoutData&) = delete;
    TextLayoutData& operator=(const TextLayoutData&) = delete;
    ~TextLayoutData() {
        if (layout) g_object_unref(layout);
    }
};

struct TextLayoutEntry {
    std::shared_ptr<TextLayoutData> data;
    std::list<std::string>::iterator age;
};

struct TextEngine {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    std::unordered_map<std::string, TextFace> faces;
    std::unordered_map<std::string, std::shared_ptr<TextFontData>> fonts;
    std::unordered_map<std::string, TextLayoutEntry> layouts;
    std::list<std::string> layoutAges; // most recently used first
    size_t layoutLimit = kTextLayoutCacheStart;
    // Hashes of the keys forgotten last, oldest first.
    std::unordered_set<size_t> forgotten;
    std::deque<size_t> forgottenOrder;
    std::shared_ptr<TextFontData> defaultFont;
    // The single-line layout that measuring lays out every string it is given into, one after the other, and the
    // hashes of the strings measured there, each in one of the two slots its hash names (a later string of the same
    // slots takes one of them over).
    PangoLayout* measuring = nullptr;
    std::vector<size_t> measuredOnce;
    // The widths of strings measured more than once, by the hash of their text and attributes, each with its whole
    // layout key (a width answers only a string of the same key); forgotten all at once when full.
    struct KeptWidth {
        std::string key;
        double width;
    };
    std::unordered_map<size_t, KeptWidth> widths;
    size_t widthKeyBytes = 0; // the bytes of the keys held there
};

TextEngine& TextEngineGet() {
    // Made once and kept for the life of the program, so that nothing depends on the order of static teardown.
    static TextEngine* engine = [] {
        auto* e = new TextEngine;
        e->fontMap = pango_cairo_font_map_new();
        e->context = pango_font_map_create_context(e->fontMap);
        // Layout in unhinted outline units, so that widths are the same on screen, in PDF and at every scale.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(e->context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(e->context, FALSE);
        return e;
    }();
    return *engine;
}

FcConfig* TextFontConfig() {
    return pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(TextEngineGet().fontMap));
}

std::shared_ptr<TextFontData> TextFontLookup(const std::string& name, double size) {
    TextEngine& e = TextEngineGet();
    std::string key = name;
    key += '\0';
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    auto found = e.fonts.find(key);
    if (found != e.fonts.end()) return found->second;
    auto faceIt = e.faces.find(name);
    if (faceIt == e.faces.end()) faceIt = e.faces.emplace(name, TextFaceFromName(name)).first;
    const TextFace& face = faceIt->second;
    auto data = std::make_shared<TextFontData>();
    data->name = name;
    data->family = face.family;
    data->size = size;
    data->description = pango_font_description_new();
    pango_font_description_set_family(data->description, face.families.c_str());
    pango_font_description_set_weight(data->description, face.weight);
    pango_font_description_set_style(data->description, face.style);
    pango_font_description_set_stretch(data->description, face.stretch);
    pango_font_description_set_absolute_size(data->description, size * PANGO_SCALE);
    // Fonts in use keep their data; the cache only forgets its own references.
    if (e.fonts.size() >= kTextFontCacheLimit) e.fonts.clear();
    e.fonts.emplace(std::move(key), data);
    return data;
}

const std::shared_ptr<TextFontData>& TextDefaultFont() {
    TextEngine& e = TextEngineGet();
    if (!e.defaultFont) e.defaultFont = TextFontLookup(kTextDefaultFont, kTextDefaultSize);
    return e.defaultFont;
}

void TextFontMeasure(TextFontData& font) {
    if (font.measured) return;
    font.measured = true;
    TextEngine& e = TextEngineGet();
    if (PangoFont* loaded = pango_font_map_load_font(e.fontMap, e.context, font.description)) {
        PangoFontMetrics* metrics = pango_font_get_metrics(loaded, nullptr);
        font.ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        font.descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        double height = double(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
        font.leading = std::max(0.0, height - font.ascent - font.descent);
        pango_font_metrics_unref(metrics);
        g_object_unref(loaded);
    }
    // The cap height is the ink height of a capital H above the baseline.
    PangoLayout* layout = pango_layout_new(e.context);
    pango_layout_set_font_description(layout, font.description);
    pango_layout_set_text(layout, "H", 1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    font.capHeight = double(pango_layout_get_baseline(layout) - ink.y) / PANGO_SCALE;
    g_object_unref(layout);
}

} // namespace

// ---- Attributed text ----

namespace {

template <typename T> struct TextSpan {
    size_t start;
    size_t end;
    T value;
};

struct TextAttrData {
    std::string text;
    std::vector<TextSpan<std::shared_ptr<TextFontData>>> fonts;
    std::vector<TextSpan<TextColor>> colors;
    std::vector<TextSpan<double>> kerning;
    std::vector<TextSpan<bool>> underline;
};

size_t TextCharStart(const std::string& text, size_t index) {
    index = std::min(index, text.size());
    while (index > 0 && index < text.size() && (uint8_t(text[index]) & 0xC0) == 0x80)
        --index;
    return index;
}

size_t TextCharEnd(const std::string& text, size_t index) {
    if (index >= text.size()) return text.size();
    ++index;
    while (index < text.size() && (uint8_t(text[index]) & 0xC0) == 0x80)
        ++index;
    return index;
}

template <typename T>
void TextSpansCopy(const std::vector<TextSpan<T>>& from, size_t start, size_t end, size_t shift,
                   std::vector<TextSpan<T>>* to) {
    for (const TextSpan<T>& s : from) {
        size_t a = std::max(s.start, start), b = std::min(s.end, end);
        if (a < b) to->push_back({a - start + shift, b - start + shift, s.value});
    }
}

// Appends the range [start, end) of a string, with its attributes, to another.
void TextAttrAppend(TextAttrData* to, const TextAttrData& from, size_t start, size_t end) {
    size_t shift = to->text.size();
    to->text.append(from.text, start, end - start);
    TextSpansCopy(from.fonts, start, end, shift, &to->fonts);
    TextSpansCopy(from.colors, start, end, shift, &to->colors);
    TextSpansCopy(from.kerning, start, end, shift, &to->kerning);
    TextSpansCopy(from.underline, start, end, shift, &to->underline);
}

TextAttrData TextAttrSub(const TextAttrData& from, size_t start, size_t end) {
    TextAttrData out;
    TextAttrAppend(&out, from, start, end);
    return out;
}

template <typename T> void TextKeyAppend(std::string* key, const T& value) {
    key->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Identifies a layout by everything that shapes it.
std::string TextLayoutKey(const TextAttrData& d, double extra, bool singleLine) {
    std::string key;
    key.reserve(d.text.size() + 64);
    key += singleLine ? 'L' : 'P';
    TextKeyAppend(&key, extra);
    TextKeyAppend(&key, d.text.size());
    key += d.text;
    for (const auto& s : d.fonts) {
        TextKeyAppend(&key, s.start);
        TextKeyAppend(&key, s.end);
        TextKeyAppend(&key, s.value->size);
        key += s.value->name;
        key += '\0';
    }
    key += 'c';
    for (const auto& s : d.colors) {
        TextKeyAppend(&key, s.start);
        TextKeyAppend(&key, s.end);
        TextKeyAppend(&key, s.value);
    }
    key += 'k';
    for (const auto& s : d.kerning) {
        TextKeyAppend(&key, s.start);
        TextKeyAppend(&key, s.end);
        TextKeyAppend(&key, s.value);
    }
    key += 'u';
    for (const auto& s : d.underline) {
        TextKeyAppend(&key, s.start);
        TextKeyAppend(&key, s.end);
        TextKeyAppend(&key, s.value);
    }
    return key;
}

guint16 TextChannel(double v) {
    return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

void TextAttrChange(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end) {
    attribute->start_index = guint(start);
    attribute->end_index = guint(end);
    pango_attr_list_change(list, attribute);
}

// Sets the text and attributes into a layout, new or laid out before.
void TextLayoutFill(PangoLayout* layout, const TextAttrData& d, double extra, bool singleLine) {
    std::string text = d.text;
    if (singleLine) {
        // A line shows line break characters as spaces of the same byte length (U+2028 and U+2029 as U+200B).
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' || text[i] == '\r' || text[i] == '\v' || text[i] == '\f') text[i] = ' ';
            if (i + 2 < text.size() && uint8_t(text[i]) == 0xE2 && uint8_t(text[i + 1]) == 0x80 &&
                (uint8_t(text[i + 2]) == 0xA8 || uint8_t(text[i + 2]) == 0xA9))
                text[i + 2] = char(0x8B);
        }
    }
    pango_layout_set_text(layout, text.data(), int(text.size()));
    pango_layout_set_font_description(layout, TextDefaultFont()->description);
    PangoAttrList* list = pango_attr_list_new();
    TextAttrChange(list, pango_attr_insert_hyphens_new(FALSE), 0, text.size());
    if (extra != 0) TextAttrChange(list, pango_attr_letter_spacing_new(TextSpacingUnits(extra)), 0, text.size());
    for (const auto& s : d.fonts)
        TextAttrChange(list, pango_attr_font_desc_new(s.value->description), s.start, s.end);
    for (const auto& s : d.colors) {
        const TextColor& c = s.value;
        TextAttrChange(list, pango_attr_foreground_new(TextChannel(c.red), TextChannel(c.green), TextChannel(c.blue)),
                       s.start, s.end);
        // Pango takes an alpha of 0 as "not set"; the least it can draw stands for fully transparent.
        TextAttrChange(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, TextChannel(c.alpha))), s.start,
                       s.end);
    }
    for (const auto& s : d.kerning) {
        TextAttrChange(list, pango_attr_letter_spacing_new(TextSpacingUnits(s.value + extra)), s.start, s.end);
    }
    for (const auto& s : d.underline) {
        TextAttrChange(list, pango_attr_underline_new(s.value ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE), s.start,
                       s.end);
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

PangoLayout* TextLayoutBuild(const TextAttrData& d, double extra, bool singleLine) {
    PangoLayout* layout = pango_layout_new(TextEngineGet().context);
    TextLayoutFill(layout, d, extra, singleLine);
    return layout;
}

void TextLayoutForget(TextEngine& e) {
    auto oldest = e.layouts.find(e.layoutAges.back());
    size_t hash = std::hash<std::string>{}(oldest->first);
    e.layouts.erase(oldest);
    e.layoutAges.pop_back();
    if (e.forgotten.insert(hash).second) e.forgottenOrder.push_back(hash);
    // A page drawn over and over asks for each layout again only after all the others: the forgotten keys are kept
    // long enough (several cache sizes) to see that happen.
    size_t keep = std::min(8 * e.layoutLimit, kTextLayoutCacheMost);
    while (e.forgottenOrder.size() > keep) {
        e.forgotten.erase(e.forgottenOrder.front());
        e.forgottenOrder.pop_front();
    }
}

// A single-line layout from the cache, or made and cached.
std::shared_ptr<TextLayoutData> TextLayoutGet(const TextAttrData& d, double extra) {
    TextEngine& e = TextEngineGet();
    std::string key = TextLayoutKey(d, extra, true);
    auto found = e.layouts.find(key);
    if (found != e.layouts.end()) {
        e.layoutAges.splice(e.layoutAges.begin(), e.layoutAges, found->second.age);
        return found->second.data;
    }
    // A layout forgotten not long ago is needed again: the work no longer fits, so the cache grows.
    if (!e.forgotten.empty() && e.layoutLimit < kTextLayoutCacheMost &&
        e.forgotten.count(std::hash<std::string>{}(key))) {
        e.layoutLimit *= 2;
        e.forgotten.clear();
        e.forgottenOrder.clear();
    }
    auto data = std::make_shared<TextLayoutData>(TextLayoutBuild(d, extra, true));
    while (e.layouts.size() >= e.layoutLimit)
        TextLayoutForget(e);
    e.layoutAges.push_front(key);
    e.layouts.emplace(std::move(key), TextLayoutEntry{data, e.layoutAges.begin()});
    return data;
}

bool TextIsSpaceAt(const std::string& text, size_t index) {
    gunichar c = g_utf8_get_char(text.c_str() + index);
    return g_unichar_isspace(c) || c == 0x200B;
}

// The index just after the last non-space character before index.
size_t TextTrimEnd(const std::string& text, size_t index) {
    while (index > 0) {
        size_t prev = TextCharStart(text, index - 1);
        if (!TextIsSpaceAt(text, prev)) break;
        index = prev;
    }
    return index;
}

// The index of the first non-space character at or after index.
size_t TextTrimStart(const std::string& text, size_t index) {
    while (index < text.size() && TextIsSpaceAt(text, index))
        index = TextCharEnd(text, index);
    return index;
}

} // namespace

void TextCachesForget() {
    TextEngine& e = TextEngineGet();
    e.layouts.clear();
    e.layoutAges.clear();
    e.layoutLimit = kTextLayoutCacheStart;
    e.forgotten.clear();
    e.forgottenOrder.clear();
    e.measuredOnce.clear();
    e.widths.clear();
    e.widthKeyBytes = 0;
    e.fonts.clear();
}

struct TextAttrString {
    TextAttrData data;
};

struct TextLine {
    TextAttrData data;
    double extra = 0; // letter spacing added by justification, in points
    std::shared_ptr<TextLayoutData> laid;
};

struct TextTypesetter {
    TextAttrData data;
    PangoLayout* layout = nullptr; // the text from layoutStart on, broken to layoutWidth
    size_t layoutStart = 0;
    double layoutWidth = 0;
    ~TextTypesetter() {
        if (layout) g_object_unref(layout);
    }
};

namespace {

TextLine* TextLineMake(TextAttrData data, double extra) {
    auto* line = new TextLine;
    line->data = std::move(data);
    line->extra = extra;
    line->laid = TextLayoutGet(line->data, extra);
    return line;
}

PangoLayoutLine* TextPangoLine(const TextLine* line) {
    return pango_layout_get_line_readonly(line->laid->layout, 0);
}

// The pen position before the character at a byte index, from the line's start.
double TextLineXUncached(const TextLine* line, size_t index) {
    int x = 0;
    pango_layout_line_index_to_x(TextPangoLine(line), int(index), FALSE, &x);
    return double(x) / PANGO_SCALE;
}

// Measures the line's layout once; every line made from the same cached layout reads them from there.
const TextLayoutData& TextLineMeasures(const TextLine* line) {
    TextLayoutData& d = *line->laid;
    if (!d.measured) {
        d.measured = true;
        PangoRectangle logical;
        pango_layout_line_get_extents(TextPangoLine(line), nullptr, &logical);
        d.width = double(logical.width) / PANGO_SCALE;
        d.ascent = -double(logical.y) / PANGO_SCALE;
        d.descent = double(logical.height + logical.y) / PANGO_SCALE;
        const std::string& text = line->data.text;
        size_t end = TextTrimEnd(text, text.size());
        d.visible = end >= text.size() ? d.width : TextLineXUncached(line, end);
    }
    return d;
}

double TextLineWidth(const TextLine* line) {
    return TextLineMeasures(line).width;
}

// The pen position before the character at a byte index, from the line's start.
double TextLineX(const TextLine* line, size_t index) {
    if (index >= line->data.text.size()) return TextLineWidth(line);
    return TextLineXUncached(line, index);
}

double TextLineVisibleWidth(const TextLine* line) {
    return TextLineMeasures(line).visible;
}

// Byte offsets where the line may be cut: grapheme cluster boundaries, both ends included.
std::vector<size_t> TextLineBoundaries(const TextLine* line) {
    std::vector<size_t> bounds;
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(line->laid->layout, &count);
    const char* text = pango_layout_get_text(line->laid->layout);
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        if (attrs[i].is_cursor_position) bounds.push_back(size_t(p - text));
        if (*p) p = g_utf8_next_char(p);
    }
    if (bounds.empty() || bounds.front() != 0) bounds.insert(bounds.begin(), 0);
    if (bounds.back() != line->data.text.size()) bounds.push_back(line->data.text.size());
    return bounds;
}

// The ellipsis in the attributes of the character at an index.
TextAttrData TextEllipsisAt(const TextAttrData& d, size_t index) {
    TextAttrData token;
    if (!d.text.empty()) {
        index = TextCharStart(d.text, std::min(index, d.text.size() - 1));
        token = TextAttrSub(d, index, TextCharEnd(d.text, index));
    }
    size_t length = token.text.size();
    token.text = "\xE2\x80\xA6";
    auto stretch = [&](auto& spans) {
        for (auto& s : spans) {
            s.start = 0;
            s.end = token.text.size();
        }
    };
    if (length > 0) {
        stretch(token.fonts);
        stretch(token.colors);
        stretch(token.kerning);
        stretch(token.underline);
    }
    return token;
}

constexpr double kTextFitSlack = 1e-3;

} // namespace

// ---- Fonts ----

TextFont* TextFontCreate(std::string_view name, double size) {
    if (name.empty() || !(size > 0) || !std::isfinite(size)) return nullptr;
    return new TextFont{TextFontLookup(std::string(name), std::min(size, kTextFontSizeMost))};
}

TextFont* TextFontCreateUI(TextUIFontType type, double size) {
    double standard = type == TextUIFontType::System ? 13 : type == TextUIFontType::SmallSystem ? 11 : 10;
    return TextFontCreate("LucidaGrande", size > 0 ? size : standard);
}

void TextFontRelease(TextFont* font) {
    delete font;
}

double TextFontGetSize(const TextFont* font) {
    return font ? font->data->size : 0;
}
std::string TextFontGetName(const TextFont* font) {
    return font ? font->data->name : std::string();
}
std::string TextFontGetFamilyName(const TextFont* font) {
    return font ? font->data->family : std::string();
}

double TextFontGetCapHeight(const TextFont* font) {
    if (!font) return 0;
    TextFontMeasure(*font->data);
    return font->data->capHeight;
}

std::vector<std::string> TextCopyFontFamilies() {
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(TextFontConfig(), pattern, objects);
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                families.emplace_back(reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end(),
              [](const std::string& a, const std::string& b) { return g_ascii_strcasecmp(a.c_str(), b.c_str()) < 0; });
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

// ---- Attributed strings ----

TextAttrString* TextAttrStringCreate(std::string_view text) {
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return nullptr;
    auto* string = new TextAttrString;
    string->data.text.assign(text);
    return string;
}

void TextAttrStringRelease(TextAttrString* string) {
    delete string;
}

size_t TextAttrStringGetLength(const TextAttrString* string) {
    return string ? string->data.text.size() : 0;
}

std::string TextAttrStringCopyText(const TextAttrString* string) {
    return string ? string->data.text : std::string();
}

namespace {

template <typename T>
void TextAttrSet(TextAttrString* string, size_t start, size_t length, std::vector<TextSpan<T>>* spans, T value) {
    if (!string) return;
    const std::string& text = string->data.text;
    size_t a = TextCharStart(text, start);
    size_t b = TextCharStart(text, length > text.size() - a ? text.size() : a + length);
    if (a < b) spans->push_back({a, b, std::move(value)});
}

} // namespace

void TextAttrStringSetFont(TextAttrString* string, size_t start, size_t length, const TextFont* font) {
    if (string && font) TextAttrSet(string, start, length, &string->data.fonts, font->data);
}

void TextAttrStringSetColor(TextAttrString* string, size_t start, size_t length, const TextColor& color) {
    if (string) TextAttrSet(string, start, length, &string->data.colors, color);
}

void TextAttrStringSetKerning(TextAttrString* string, size_t start, size_t length, double kerning) {
    if (string && std::isfinite(kerning)) TextAttrSet(string, start, length, &string->data.kerning, kerning);
}

void TextAttrStringSetUnderline(TextAttrString* string, size_t start, size_t length, bool underline) {
    if (string) TextAttrSet(string, start, length, &string->data.underline, underline);
}

// ---- Typesetter ----

TextTypesetter* TextTypesetterCreate(const TextAttrString* string) {
    if (!string) return nullptr;
    auto* typesetter = new TextTypesetter;
    typesetter->data = string->data;
    return typesetter;
}

void TextTypesetterRelease(TextTypesetter* typesetter) {
    delete typesetter;
}

size_t TextTypesetterSuggestLineBreak(TextTypesetter* ts, size_t start, double width) {
    if (!ts) return 0;
    const std::string& text = ts->data.text;
    start = TextCharStart(text, start);
    if (start >= text.size()) return 0;
    if (!std::isfinite(width)) width = 0;
    // Breaking the rest of the text once answers every following call that walks the lines in order.
    PangoLayoutLine* line = nullptr;
    if (ts->layout && ts->layoutWidth == width && start >= ts->layoutStart) {
        for (GSList* l = pango_layout_get_lines_readonly(ts->layout); l; l = l->next) {
            auto* candidate = static_cast<PangoLayoutLine*>(l->data);
            if (size_t(pango_layout_line_get_start_index(candidate)) == start - ts->layoutStart) {
                line = candidate;
                break;
            }
        }
    }
    if (!line) {
        if (ts->layout) g_object_unref(ts->layout);
        ts->layout = TextLayoutBuild(TextAttrSub(ts->data, start, text.size()), 0, false);
        ts->layoutStart = start;
        ts->layoutWidth = width;
        double units = std::clamp(width * PANGO_SCALE, 1.0, double(G_MAXINT));
        pango_layout_set_width(ts->layout, int(units));
        pango_layout_set_wrap(ts->layout, PANGO_WRAP_WORD_CHAR);
        line = pango_layout_get_line_readonly(ts->layout, 0);
    }
    int count = pango_layout_get_line_count(ts->layout);
    size_t lineStart = size_t(pango_layout_line_get_start_index(line));
    size_t next = text.size() - ts->layoutStart;
    for (int i = 0; i < count - 1; ++i) {
        if (pango_layout_get_line_readonly(ts->layout, i) == line) {
            next = size_t(pango_layout_line_get_start_index(pango_layout_get_line_readonly(ts->layout, i + 1)));
            break;
        }
    }
    size_t length = next > lineStart ? next - lineStart : 0;
    return length > 0 ? length : TextCharEnd(text, start) - start;
}

TextLine* TextTypesetterCreateLine(TextTypesetter* ts, size_t start, size_t length) {
    if (!ts) return nullptr;
    const std::string& text = ts->data.text;
    start = TextCharStart(text, start);
    size_t end = length == 0 || length > text.size() - start ? text.size() : TextCharStart(text, start + length);
    return TextLineMake(TextAttrSub(ts->data, start, end), 0);
}

// ---- Lines ----

TextLine* TextLineCreate(const TextAttrString* string) {
    if (!string) return nullptr;
    return TextLineMake(string->data, 0);
}

TextLine* TextLineCreateTruncated(const TextLine* line, double width, TextTruncation kind, const TextLine* token) {
    if (!line || !std::isfinite(width)) return nullptr;
    const TextAttrData& d = line->data;
    const std::string& text = d.text;
    double visible = TextLineVisibleWidth(line);
    if (visible <= width + kTextFitSlack) return TextLineMake(d, line->extra);
    std::vector<size_t> bounds = TextLineBoundaries(line);
    size_t visibleEnd = TextTrimEnd(text, text.size());
    double endX = TextLineX(line, visibleEnd);

    // Builds a candidate from a kept head [0, head) and tail [tail, end) around the token; null when too wide.
    auto attempt = [&](size_t head, size_t tail) -> TextLine* {
        TextAttrData tokenData = token ? token->data
                                       : TextEllipsisAt(d, kind == TextTruncation::Start ? tail
                                                           : head > 0                    ? head - 1
                                                                                         : 0);
        TextAttrData result;
        TextAttrAppend(&result, d, 0, head);
        TextAttrAppend(&result, tokenData, 0, tokenData.text.size());
        TextAttrAppend(&result, d, tail, text.size());
        TextLine* candidate = TextLineMake(std::move(result), line->extra);
        if (TextLineVisibleWidth(candidate) <= width + kTextFitSlack) return candidate;
        TextLineRelease(candidate);
        return nullptr;
    };
    TextLine* tokenLine = token ? nullptr : TextLineMake(TextEllipsisAt(d, 0), line->extra);
    double tokenWidth = TextLineVisibleWidth(token ? token : tokenLine);
    TextLineRelease(tokenLine);
    if (tokenWidth > width + kTextFitSlack) return nullptr;

    if (kind == TextTruncation::End) {
        size_t tried = SIZE_MAX;
        for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
            size_t head = TextTrimEnd(text, *it);
            if (head == tried || TextLineX(line, head) + tokenWidth > width + kTextFitSlack) continue;
            tried = head;
            if (TextLine* result = attempt(head, text.size())) return result;
        }
        return attempt(0, text.size());
    }
    if (kind == TextTruncation::Start) {
        size_t tried = SIZE_MAX;
        for (size_t b : bounds) {
            size_t tail = std::min(TextTrimStart(text, b), visibleEnd);
            if (tail == tried || tokenWidth + endX - TextLineX(line, tail) > width + kTextFitSlack) continue;
            tried = tail;
            if (TextLine* result = attempt(0, tail)) return result;
        }
        return attempt(0, text.size());
    }
    // Middle: keep about half of the room for the head, the rest for the tail.
    double room = width - tokenWidth;
    for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
        size_t head = TextTrimEnd(text, *it);
        double headWidth = TextLineX(line, head);
        if (headWidth > room / 2 + kTextFitSlack) continue;
        for (size_t b : bounds) {
            if (b < *it) continue;
            size_t tail = std::min(TextTrimStart(text, b), visibleEnd);
            if (headWidth + endX - TextLineX(line, tail) > room + kTextFitSlack) continue;
            if (TextLine* result = attempt(head, tail)) return result;
            break;
        }
    }
    return attempt(0, text.size());
}

TextLine* TextLineCreateJustified(const TextLine* line, double factor, double width) {
    if (!line || !(factor > 0) || !std::isfinite(width)) return nullptr;
    double natural = TextLineVisibleWidth(line);
    double target = natural + (width - natural) * std::min(factor, 1.0);
    // The width grows linearly with the spacing between characters; one probe gives the rate.
    TextLine* probe = TextLineMake(line->data, line->extra + 1);
    double rate = TextLineVisibleWidth(probe) - natural;
    TextLineRelease(probe);
    if (rate < 1e-6) return TextLineMake(line->data, line->extra);
    return TextLineMake(line->data, line->extra + (target - natural) / rate);
}

namespace {

// The width of a string laid out into the layout kept for measuring, which is used again for every string.
double TextMeasureInPlace(TextEngine& e, const TextAttrData& d) {
    if (!e.measuring) e.measuring = pango_layout_new(e.context);
    // A string in one font and nothing else (as measuring makes them) takes that font as the layout's own, with no
    // attributes to itemize: the same runs and widths. A line break character turns into a space on a line, so such
    // a text goes the way the line's layout goes.
    bool plain = d.fonts.size() == 1 && d.fonts[0].start == 0 && d.fonts[0].end == d.text.size() && d.colors.empty() &&
                 d.kerning.empty() && d.underline.empty() && d.text.find_first_of("\n\r\v\f\xE2") == std::string::npos;
    if (plain) {
        pango_layout_set_attributes(e.measuring, nullptr);
        pango_layout_set_font_description(e.measuring, d.fonts[0].value->description);
        pango_layout_set_text(e.measuring, d.text.data(), int(d.text.size()));
    } else {
        TextLayoutFill(e.measuring, d, 0, true);
    }
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(e.measuring, 0), nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

} // namespace

double TextAttrStringMeasureLine(const TextAttrString* string) {
    if (!string) return 0;
    TextEngine& e = TextEngineGet();
    const TextAttrData& d = string->data;
    // A string measured again (as a page's texts are at each layout of the page) gets its width kept by the hash of
    // its text and attributes with its whole key, which answers every later measure at once; one measured for the
    // first time is laid out into the layout kept for measuring and only noted, by that hash, in one of two slots
    // that two parts of the hash name (two strings of one hash only share the way they are measured, never a width).
    // With one slot per string, strings sharing it and measured by turns took it from each other and were laid out
    // at every measure, a quarter of 10,000 texts measured again and again; two slots to choose from leave very few
    // such. A kept width is looked up before the slots, so a string once kept never takes a slot again. Measuring never
    // builds a line of the layout cache: a drawing that measures more strings than that cache holds would build and
    // forget a layout for every one of them.
    size_t hash = std::hash<std::string_view>{}(d.text);
    for (const auto& f : d.fonts)
        hash = hash * 31 + std::hash<const void*>{}(f.value.get()) + f.start * 7 + f.end;
    hash += d.colors.size() + d.kerning.size() * 3 + d.underline.size() * 5;
    std::string key;
    auto kept = e.widths.find(hash);
    if (kept != e.widths.end()) {
        key = TextLayoutKey(d, 0, true);
        if (kept->second.key == key) return kept->second.width;
    }
    if (e.measuredOnce.empty()) e.measuredOnce.assign(kTextLayoutCacheMost, 0);
    size_t& first = e.measuredOnce[hash & (kTextLayoutCacheMost - 1)];
    size_t& second = e.measuredOnce[(hash >> 20) & (kTextLayoutCacheMost - 1)];
    bool again = first == hash || second == hash;
    if (!again) {
        // Noted in a free one of its two slots, else in the one another bit of the hash names.
        size_t& slot = first == 0 ? first : second == 0 ? second : ((hash >> 40) & 1) ? first : second;
        slot = hash;
    }
    double width = TextMeasureInPlace(e, d);
    // Measured again: the width is kept, so that the next measure only looks it up.
    if (again) {
        if (key.empty()) key = TextLayoutKey(d, 0, true);
        if (kept != e.widths.end()) {
            // Another string of the same hash held the place: this one takes it over.
            e.widthKeyBytes -= kept->second.key.size();
            e.widths.erase(kept);
        }
        if (e.widths.size() >= kTextLayoutCacheMost || e.widthKeyBytes + key.size() > kTextWidthKeyBytesMost) {
            e.widths.clear();
            e.widthKeyBytes = 0;
        }
        e.widthKeyBytes += key.size();
        e.widths.emplace(hash, TextEngine::KeptWidth{std::move(key), width});
    }
    return width;
}

void TextLineRelease(TextLine* line) {
    delete line;
}

std::string TextLineCopyText(const TextLine* line) {
    return line ? line->data.text : std::string();
}

double TextLineGetTypographicBounds(const TextLine* line, double* ascent, double* descent, double* leading) {
    if (!line) {
        if (ascent) *ascent = 0;
        if (descent) *descent = 0;
        if (leading) *leading = 0;
        return 0;
    }
    const TextLayoutData& measures = TextLineMeasures(line);
    if (ascent) *ascent = measures.ascent;
    if (descent) *descent = measures.descent;
    if (leading && measures.leadingKnown) {
        *leading = measures.leading;
    } else if (leading) {
        PangoLayoutLine* pl = TextPangoLine(line);
        double most = 0;
        bool any = false;
        for (GSList* l = pl->runs; l; l = l->next) {
            PangoFont* font = static_cast<PangoGlyphItem*>(l->data)->item->analysis.font;
            if (!font) continue;
            PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
            double gap = double(pango_font_metrics_get_height(m) - pango_font_metrics_get_ascent(m) -
                                pango_font_metrics_get_descent(m)) /
                         PANGO_SCALE;
            pango_font_metrics_unref(m);
            most = std::max(most, gap);
            any = true;
        }
        if (!any) {
            TextFontMeasure(*TextDefaultFont());
            most = TextDefaultFont()->leading;
        }
        *leading = most;
        line->laid->leading = most;
        line->laid->leadingKnown = true;
    }
    return measures.width;
}

double TextLineGetTrailingWhitespaceWidth(const TextLine* line) {
    if (!line) return 0;
    return TextLineWidth(line) - TextLineVisibleWidth(line);
}

double TextLineGetPenOffsetForFlush(const TextLine* line, double factor, double width) {
    if (!line || !std::isfinite(factor) || !std::isfinite(width)) return 0;
    double room = width - TextLineVisibleWidth(line);
    return room > 0 ? room * std::clamp(factor, 0.0, 1.0) : 0;
}

double TextLineGetOffsetForIndex(const TextLine* line, size_t index) {
    if (!line) return 0;
    const std::string& text = line->data.text;
    return TextLineX(line, TextCharStart(text, std::min(index, text.size())));
}

size_t TextLineGetIndexForOffset(const TextLine* line, double offset) {
    if (!line || line->data.text.empty() || !std::isfinite(offset)) return 0;
    const std::string& text = line->data.text;
    int index = 0, trailing = 0;
    double units = std::clamp(offset * PANGO_SCALE, double(G_MININT), double(G_MAXINT));
    pango_layout_line_x_to_index(TextPangoLine(line), int(units), &index, &trailing);
    const char* p = text.c_str() + std::min(size_t(std::max(index, 0)), text.size());
    for (; trailing > 0 && *p; --trailing)
        p = g_utf8_next_char(p);
    return size_t(p - text.c_str());
}

// ---- Shared with the drawing side ----

namespace {

bool gTextGlyphRunDrawing = true;

// The glyphs pango's cairo renderer shows for the line, run by run, with the same origins, offsets and colours;
// false when a run needs more than its glyphs in one colour (decorations, shapes, boxes for missing glyphs).
bool TextGlyphRunsTake(PangoLayoutLine* line, TextGlyphRuns& out) {
    if (!line) return false;
    int lineX = 0;
    for (GSList* l = line->runs; l; l = l->next) {
        auto* run = static_cast<PangoGlyphItem*>(l->data);
        PangoItem* item = run ? run->item : nullptr;
        if (!item || !run->glyphs || !item->analysis.font ||
            (item->analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE))
            return false;
        TextGlyphRun r;
        // The last attribute of a kind wins, as when the renderer prepares the run.
        for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
            auto* attr = static_cast<PangoAttribute*>(a->data);
            switch (int(attr->klass->type)) {
            case PANGO_ATTR_FOREGROUND: {
                const PangoColor& c = reinterpret_cast<PangoAttrColor*>(attr)->color;
                r.colored = true;
                r.red = c.red;
                r.green = c.green;
                r.blue = c.blue;
                break;
            }
            case PANGO_ATTR_FOREGROUND_ALPHA:
                r.alpha = uint16_t(reinterpret_cast<PangoAttrInt*>(attr)->value);
                break;
            case PANGO_ATTR_LETTER_SPACING:
            case PANGO_ATTR_INSERT_HYPHENS:
                break;
            case PANGO_ATTR_UNDERLINE:
                if (reinterpret_cast<PangoAttrInt*>(attr)->value != PANGO_UNDERLINE_NONE) return false;
                break;
            default:
                return false;
            }
        }
        r.font = pango_cairo_font_get_scaled_font(reinterpret_cast<PangoCairoFont*>(item->analysis.font));
        if (!r.font || cairo_scaled_font_status(r.font) != CAIRO_STATUS_SUCCESS) return false;
        r.x = lineX + run->start_x_offset;
        r.y = -run->y_offset;
        r.first = out.glyphs.size();
        int position = 0;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = run->glyphs->glyphs[i];
            if (gi.glyph != PANGO_GLYPH_EMPTY) {
                if (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
                out.glyphs.push_back(TextGlyph{gi.glyph, position + gi.geometry.x_offset, gi.geometry.y_offset});
            }
            position += gi.geometry.width;
        }
        r.count = out.glyphs.size() - r.first;
        out.runs.push_back(r);
        lineX += run->start_x_offset + pango_glyph_string_get_width(run->glyphs) + run->end_x_offset;
    }
    return true;
}

} // namespace

const TextGlyphRuns* TextLineGlyphRuns(const TextLine* line) {
    if (!line || !line->laid) return nullptr;
    TextLayoutData& d = *line->laid;
    if (d.glyphRunsState == 0) {
        d.glyphRunsState = TextGlyphRunsTake(TextPangoLine(line), d.glyphRuns) ? 1 : -1;
        if (d.glyphRunsState < 0) d.glyphRuns = TextGlyphRuns{};
    }
    return d.glyphRunsState > 0 ? &d.glyphRuns : nullptr;
}

bool TextSetGlyphRunDrawing(bool on) {
    bool before = gTextGlyphRunDrawing;
    gTextGlyphRunDrawing = on;
    return before;
}

bool TextGlyphRunDrawing() {
    return gTextGlyphRunDrawing;
}

PangoLayoutLine* TextLinePangoLine(const TextLine* line) {
    return line ? TextPangoLine(line) : nullptr;
}

double TextLineAdvance(const TextLine* line) {
    return line ? TextLineWidth(line) : 0;
}
