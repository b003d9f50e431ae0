// orvanta-library-build: makes the default symbol library "Symbols.vrl" from its readable source in symbols/.
//
//   orvanta-library-build SOURCE-FOLDER LIBRARY-FOLDER TEMPLATES-FOLDER
//
// The source holds "sectors.txt" (one line per sector: its two-letter prefix and name), and per sector a folder
// with "groups.txt" (one line per group: its letter and name) and a folder per group letter with one description
// per symbol, "NNN.sym", NNN its number in the group. Each symbol is drawn on a symbol editor's canvas with the
// program's own object constructors, checked as the editor checks it before a save, and written with the symbol
// writer the library uses; the indexes are written by the library's own index writers. So the library always has
// the current file format. The library is built under a temporary name and renamed into place when whole.
//
// A symbol may also be written as a page template (a page file in TEMPLATES-FOLDER, opened or inserted as a page):
// the page frames, whose title blocks show fields of the page and the project. A symbol's drawing keeps shapes and
// plain texts only, so the frame symbols show the title block's labels and leave its values to the templates. A
// template is written once per interface language, into TEMPLATES-FOLDER/de, /en and /fr under its name in that
// language, with its texts in that language.
//
// What the tool writes comes out the same byte for byte whoever builds it, wherever and whenever: every file is
// made at one fixed moment (SOURCE_DATE_EPOCH when it is set, else a fixed date) by one fixed user, in the neutral
// locale and universal time, and the page templates' dates name the program's own first date pattern.
//
// A description has one statement per line; "#" begins a comment. Coordinates are document units (4 to the
// millimetre), y downwards, from the symbol's reference point. Statements:
//   name TEXT                      the symbol's name (German; Library.txt gives the English and French)
//   kind WORD [ARG]                graphic | device L | contactor L | plc-module L | cabinet L | cabinet-part |
//                                  contact C | plc-point C | alias | terminal | alias-terminal | cable |
//                                  wire-number | wire-number-alias | page-prev | page-next (L a device letter, C a
//                                  contact word as for xref); a cabinet is a mounting plate whose rails the project's
//                                  devices fill, a cabinet-part the picture of a device in it, drawn to scale
//   article TEXT                   an article type the symbol offers (main kinds); every article goes into the
//                                  article master "Articles.vra" in LIBRARY-FOLDER, which the program reads when
//                                  the user has chosen none, and needs the two statements that follow
//   article-denotation TEXT        the article just named: its denotation (German, as the names)
//   layout W H [CODE]              the article just named as a cabinet holds it: its width and height in
//                                  millimetres and the code of its picture ("ETL002"); without a code the cabinet
//                                  shows the device as a framed box of that size
//   width W                        line width of the shapes that follow (default 1)
//   dash N                         line kind of the shapes that follow (0 solid)
//   line X1 Y1 X2 Y2 [X3 Y3 ...]   connected straight lines
//   rect X Y W H, fillrect X Y W H
//   circle CX CY R, fillcircle CX CY R
//   arc CX CY R START SWEEP        degrees
//   fillpoly X1 Y1 X2 Y2 X3 Y3 ... a filled polygon
//   text X Y SIZE l|c|r TEXT       drawing text; X is its left end, centre or right end; a text of the form
//                                  German|English|French takes the form of the template's language (German in
//                                  the symbol)
//   page-field X Y SIZE l|c|r CODE [TEXT]  a field the page fills in (CODE hexadecimal); page templates only
//   template FORMAT DE|EN|FR       also write the drawing as a page template of that page format, named
//                                  DE.vrd, EN.vrd and FR.vrd in the languages' folders
//   designation X Y                the designation field, ending at X above Y, with the location (main kinds) or
//                                  position field (others) at X, Y
//   position X Y, location X Y, denotation X Y
//   pin X Y LABEL [l]              a connection point with its label (right of the point, or left with "l")
//   point X Y                      a bare connection point
//   rail X Y W H TYPE              a mounting rail of a cabinet (TYPE 35 top-hat rail, 32 G-rail, its height in
//                                  millimetres), the rectangle X Y W H, its longer side the rail's length
//   duct X Y W H WIDTH             a wire duct of a cabinet (WIDTH 30, 40, 60, 80 or 100 millimetres)
//   xref X Y C PIN [PIN ...]       one contact of a main device's contact image: the cross-reference field ending
//                                  at X, Y, the contact word C (no, nc, co, tno, tnc, tco, main12, main34, main56,
//                                  main78, main3, main4, di, do, ai, ao) and up to four pin labels; on a PLC module
//                                  also the point's address field (contact description 0) right of the pins
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/designations.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/pstring_table.h"
#include "core/text_encoding.h"
#include "core/text_metrics.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_editor_fields.h"
#include "editing/symbol_fields.h"
#include "editing/wires.h"
#include "fileformats/key_lines.h"
#include "fileformats/page_file.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "library/library_folder.h"
#include "library/library_sectors.h"
#include "library/symbol_file.h"
#include "platform/file_io.h"
#include "platform/locale.h"
#include "platform/sys.h"
#include "render/bounds.h"
#include "shell/preferences.h"
#include "shell/project_reset.h"

namespace fs = std::filesystem;

namespace {

// The languages of the interface, in the order of a text's forms, with their templates' folder names.
constexpr const char* kLanguages[] = {"de", "en", "fr"};

// Form n of a text "German|English|French"; a text without forms is the same in every language.
std::string FormOf(const std::string& text, size_t n) {
    size_t start = 0;
    for (size_t k = 0; k < n; ++k) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) return text.find('|') == std::string::npos ? text : std::string();
        start = bar + 1;
    }
    return text.substr(start, text.find('|', start) - start);
}

struct Failure {
    std::string what;
};

// An article of the library as a cabinet holds it.
struct ArticleLayout {
    std::string key, denotation, width, height, code;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw Failure{where + ": " + what};
}

std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path);
    if (!in) Fail(path.string(), "cannot be read");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        lines.push_back(start == std::string::npos ? std::string() : line.substr(start));
    }
    return lines;
}

// "ET Elektrotechnik" or "A Motoren": the key before the first blank and the rest.
std::pair<std::string, std::string> KeyAndRest(const std::string& line) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) return {line, {}};
    size_t rest = line.find_first_not_of(' ', blank);
    return {line.substr(0, blank), rest == std::string::npos ? std::string() : line.substr(rest)};
}

int ContactCode(const std::string& word) {
    static const std::map<std::string, int> codes = {{"no", 1},      {"nc", 2},      {"co", 3},      {"tno", 4},
                                                     {"tnc", 5},     {"tco", 6},     {"main12", 10}, {"main34", 11},
                                                     {"main56", 12}, {"main78", 13}, {"main3", 14},  {"main4", 15},
                                                     {"di", 16},     {"do", 17},     {"ai", 18},     {"ao", 19}};
    auto found = codes.find(word);
    return found == codes.end() ? -1 : found->second;
}

// The symbol kind of a "kind" statement, -1 when it names none.
int64_t KindOf(const std::string& word, const std::string& arg) {
    auto letter = [&](uint32_t base) -> int64_t {
        if (arg.size() != 1 || arg[0] < 'A' || arg[0] > 'Z') return -1;
        return base + uint32_t(arg[0] - 'A' + 1);
    };
    if (word == "graphic") return 0x000;
    if (word == "device") return letter(0xC00);
    if (word == "contactor") return letter(0xD00);
    if (word == "plc-module") return letter(0xE00);
    if (word == "cabinet") return letter(0x4800);
    if (word == "cabinet-part") return 0x020;
    if (word == "contact") {
        int code = ContactCode(arg);
        return code < 0 || code > 15 ? -1 : 0x500 + code;
    }
    if (word == "plc-point") {
        int code = ContactCode(arg);
        return code < 16 ? -1 : 0x600 + code;
    }
    if (word == "alias") return 0x400;
    if (word == "terminal") return 0xB18;
    if (word == "alias-terminal") return 0x318;
    if (word == "cable") return 0xA17;
    if (word == "wire-number") return 0xA0C;
    if (word == "wire-number-alias") return 0x20C;
    if (word == "page-prev") return 0x101;
    if (word == "page-next") return 0x102;
    return -1;
}

// One symbol drawn on a canvas from its description.
class SymbolDrawer {
public:
    SymbolDrawer(const std::string& where, uint32_t id) : where_(where), canvas_(GraphicCreateCanvas(id)) {
        if (!canvas_) Fail(where, "no canvas");
        canvas_->symId = id;
        PenReset();
    }
    // The drawing alone, with its page fields, on a page of that format as the program makes a new page: a page
    // template.
    SymbolDrawer(const std::string& where, uint16_t pageFormat, size_t language)
        : where_(where), page_(true), language_(language) {
        canvas_ = GraphicCreatePage(1, pageFormat);
        if (!canvas_) Fail(where, "no page");
        GraphicSetPageFormat(canvas_, pageFormat);
        GraphicAddDefaultLayer(canvas_);
        PenReset();
    }
    ~SymbolDrawer() {
        if (canvas_) GraphicDispose(canvas_);
    }
    SymbolDrawer(const SymbolDrawer&) = delete;
    SymbolDrawer& operator=(const SymbolDrawer&) = delete;

    void Run(const std::vector<std::string>& lines) {
        for (size_t n = 0; n < lines.size(); ++n) {
            if (lines[n].empty()) continue;
            line_ = n + 1;
            Statement(lines[n]);
        }
        if (page_) return;
        if (name_.empty()) Fail(where_, "no name");
        if (!kindGiven_) Fail(where_, "no kind");
        CheckArticleWhole();
    }

    // Writes the page of a template drawer as a page file.
    void WritePage(const std::string& path) {
        canvas_->owner = 0;
        if (DocWriteFile(path, canvas_) != kStatusOK) Fail(path, "page template not written");
    }

    // The record the editor's save would build, checked as the editor checks it.
    void Record(SymbolRecord& record) {
        canvas_->symName[0] = char(std::min<size_t>(name_.size(), 63));
        std::memcpy(canvas_->symName + 1, name_.data(), size_t(uint8_t(canvas_->symName[0])));
        if (SymbolCheckDesignationField(canvas_) != 0) Fail(where_, "needs its designation or position field");
        SymbolRenumberSlots(canvas_);
        if (!types_.empty()) {
            canvas_->articles = RecordArrayCreate(1, 0);
            for (const std::string& t : types_)
                PStringTableAppendString(canvas_->articles, ShortStringFrom(t, 63));
        }
        if (SymbolRecordFromCanvas(canvas_, record, false) != 1) Fail(where_, "no record");
    }

    const std::string& Name() const { return name_; }
    // The page template the drawing is also written as ("template FORMAT NAMES"): its names, German, English and
    // French; empty when none.
    const std::string& TemplateName() const { return templateName_; }
    uint16_t TemplateFormat() const { return templateFormat_; }
    const std::vector<ArticleLayout>& Layouts() const { return layouts_; }

private:
    std::string At() const { return where_ + ":" + std::to_string(line_); }

    // The article named last carries what the article master gives every article: a denotation and a size.
    void CheckArticleWhole() const {
        if (layouts_.empty()) return;
        const ArticleLayout& a = layouts_.back();
        if (a.denotation.empty()) Fail(where_, "the article " + a.key + " has no article-denotation");
        // A cable is laid, not mounted: the cabinet holds no place for it.
        if (a.width.empty() && (canvas_->symKind & 0xFFF) != 0xA17)
            Fail(where_, "the article " + a.key + " has no layout");
    }

    // A rail or wire duct of a cabinet, as the symbol editor inserts one: a rail's spaces 18 mm wide, its height its
    // type; a duct's width its type. Its short side must be the type's size at the drawing's 4 units to the mm.
    void Component(bool rail, const std::vector<float>& v) {
        if (!(canvas_->symKind & 0x4000)) Fail(At(), "rails and ducts belong to a cabinet");
        uint32_t type = uint32_t(v[4]);
        static const uint32_t kRails[] = {35, 32}, kDucts[] = {30, 40, 60, 80, 100};
        bool known = rail ? std::count(std::begin(kRails), std::end(kRails), type) > 0
                          : std::count(std::begin(kDucts), std::end(kDucts), type) > 0;
        if (!known || float(type) != v[4]) Fail(At(), "no such rail or duct");
        if (std::min(std::fabs(v[2]), std::fabs(v[3])) != float(type) * 4) Fail(At(), "its short side is its size");
        RailItem item{};
        item.code = uint16_t(0x80 | (rail ? kKindRail : kKindCond));
        item.size = sizeof item;
        item.rect = FloatRect{v[0], v[1], v[2], v[3]};
        item.color = rail ? 0xFFFFFF : 0x919089;
        item.first = 1;
        item.type = type;
        item.module = rail ? 18.0f : 0.0f;
        item.height = float(type);
        PenState saved = Pen;
        Pen.fillColor = item.color;
        ObjNewComponent(canvas_, reinterpret_cast<const uint8_t*>(&item), 0);
        Pen = saved;
        Normalize();
        if (rail) SymbolRenumberRails(canvas_);
    }

    std::vector<float> Numbers(std::istringstream& in, size_t least, size_t most = 0) {
        std::vector<float> v;
        for (float f; (most == 0 || v.size() < most) && in >> f;)
            v.push_back(f);
        if (v.size() < least) Fail(At(), "numbers missing");
        if (most == 0) {
            in.clear();
            std::string extra;
            if (in >> extra) Fail(At(), "not a number: " + extra);
        }
        return v;
    }

    std::string Rest(std::istringstream& in) {
        std::string rest;
        std::getline(in, rest);
        size_t start = rest.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : rest.substr(start);
    }

    // The form of a "German|English|French" text in the drawer's language; a text without forms is the same in all.
    std::string InLanguage(const std::string& text) const { return FormOf(text, language_); }

    uint16_t Justification(const std::string& word) {
        if (word == "l") return 0;
        if (word == "c") return 1;
        if (word == "r") return 2;
        Fail(At(), "alignment is l, c or r");
    }

    void Shape() {
        Pen.lineWidth = width_;
        Pen.lineKind = dash_;
        Pen.lineColor = 0;
        Pen.fillKind = 0;
    }

    void Normalize() {
        if (ObjectEntry* e = ObjIndexEntry(canvas_, ObjIndexCount(canvas_))) ObjNormalize(canvas_, e);
    }

    // A label field as the editor inserts it: the narrow face, the size and alignment of its kind, the frame
    // `chars` average characters wide with the point at its left end, centre or right end, its top at y.
    void Field(uint8_t code, float x, float y, float size, uint16_t justification, int chars, uint32_t word,
               const std::string& text = {}) {
        Pen.rotation = 0;
        Pen.font = -25408;
        Pen.face = code == 0xC7 ? 2 : 0;
        Pen.textColor = 0;
        Pen.textSize = size;
        Pen.justification = justification;
        float width = TextLineHeight(size, chars);
        float left = justification == 0 ? x : justification == 1 ? x - width / 2 : x - width;
        FieldItemHead head{code, 0, FloatRect{left, y, width, size}, word, 0};
        const ItemKindInfo* info = ItemKindOf(uint16_t(0x80 | code));
        ObjNewField(canvas_, head, ShortStringFrom(text, 63), info ? info->tag : 0, 0);
        Normalize();
    }

    void Statement(const std::string& line) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        // A page template takes the drawing and its page fields; what binds a symbol is not its.
        static const char* const kSymbolOnly[] = {"name",     "kind",     "article",    "designation",
                                                  "position", "location", "denotation", "pin",
                                                  "point",    "xref",     "template"};
        if (page_ && std::find(std::begin(kSymbolOnly), std::end(kSymbolOnly), op) != std::end(kSymbolOnly)) return;
        // A symbol's drawing keeps no field of the page it is placed on (its stream holds shapes and plain texts
        // only): the page fields of a title block reach a page through the drawing's page template.
        if (!page_ && op == "page-field") return;
        if (op == "template") {
            std::vector<float> v = Numbers(in, 1, 1);
            std::string names = Rest(in);
            if (std::count(names.begin(), names.end(), '|') != 2) Fail(At(), "a template needs its three names");
            for (size_t n = 0; n < 3; ++n)
                if (FormOf(names, n).empty() || FormOf(names, n).find('/') != std::string::npos)
                    Fail(At(), "a template's name is a file name");
            templateName_ = names;
            templateFormat_ = uint16_t(v[0]);
            return;
        }
        if (op == "name") {
            name_ = Rest(in);
        } else if (op == "kind") {
            std::string word, arg;
            in >> word >> arg;
            int64_t kind = KindOf(word, arg);
            if (kind < 0) Fail(At(), "unknown kind " + word + " " + arg);
            canvas_->symKind = uint32_t(kind);
            SymbolFieldAllowances(canvas_);
            kindGiven_ = true;
        } else if (op == "article") {
            CheckArticleWhole();
            types_.push_back(Rest(in));
            layouts_.push_back(ArticleLayout{types_.back(), {}, {}, {}, {}});
        } else if (op == "article-denotation") {
            if (layouts_.empty()) Fail(At(), "a denotation follows its article");
            layouts_.back().denotation = Rest(in);
            if (layouts_.back().denotation.empty()) Fail(At(), "an article's denotation is a text");
        } else if (op == "layout") {
            if (layouts_.empty()) Fail(At(), "a layout follows its article");
            std::vector<float> v = Numbers(in, 2, 2);
            std::string code = Rest(in);
            if (v[0] <= 0 || v[1] <= 0) Fail(At(), "an article has a size");
            if (!code.empty() && (code.size() != 6 || code.find(' ') != std::string::npos))
                Fail(At(), "a picture's code is like ETL002");
            std::ostringstream w, h;
            w << v[0];
            h << v[1];
            layouts_.back().width = w.str();
            layouts_.back().height = h.str();
            layouts_.back().code = code;
        } else if (op == "width") {
            width_ = Numbers(in, 1, 1)[0];
        } else if (op == "dash") {
            dash_ = uint16_t(Numbers(in, 1, 1)[0]);
        } else if (op == "line") {
            std::vector<float> v = Numbers(in, 4);
            if (v.size() % 2 != 0) Fail(At(), "points come in pairs");
            Shape();
            for (size_t i = 2; i + 1 < v.size(); i += 2)
                ObjNewLine(canvas_, v[i - 2], v[i - 1], v[i], v[i + 1], 0);
        } else if (op == "rect" || op == "fillrect") {
            std::vector<float> v = Numbers(in, 4, 4);
            Shape();
            if (op == "fillrect") Pen.fillKind = 1, Pen.fillColor = 0;
            ObjNewRect(canvas_, v[0], v[1], v[2], v[3], 0);
        } else if (op == "circle" || op == "fillcircle") {
            std::vector<float> v = Numbers(in, 3, 3);
            Shape();
            if (op == "fillcircle") Pen.fillKind = 1, Pen.fillColor = 0;
            ObjNewOval(canvas_, FloatRect{v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2]}, 0);
        } else if (op == "arc") {
            std::vector<float> v = Numbers(in, 5, 5);
            Shape();
            ObjNewArc(canvas_, FloatRect{v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2]}, v[3], v[4], 0);
        } else if (op == "fillpoly") {
            std::vector<float> v = Numbers(in, 6);
            if (v.size() % 2 != 0) Fail(At(), "points come in pairs");
            std::vector<FloatPoint> points;
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                points.push_back(FloatPoint{v[i], v[i + 1]});
            points.push_back(points.front()); // closed
            Shape();
            Pen.fillKind = 1;
            Pen.fillColor = 0;
            ObjNewPoly(canvas_, points.data(), int32_t(points.size()), kKindPoly, 0);
        } else if (op == "text" || op == "page-field") {
            std::vector<float> v = Numbers(in, 3, 3);
            std::string align;
            in >> align;
            uint16_t justification = Justification(align);
            uint16_t code = 0;
            if (op == "page-field") {
                std::string hex;
                in >> hex;
                code = uint16_t(std::stoul(hex, nullptr, 16));
            }
            std::string text = InLanguage(Rest(in));
            Pen.rotation = 0;
            Pen.font = -25408;
            Pen.face = 0;
            Pen.textColor = 0;
            Pen.textSize = v[2];
            Pen.justification = justification;
            // A page field's frame holds a value of 16 characters, whatever text it keeps.
            size_t chars = op == "page-field" ? std::max<size_t>(text.size(), 16) : std::max<size_t>(text.size(), 2);
            float w = TextLineHeight(v[2], int32_t(chars));
            float left = justification == 0 ? v[0] : justification == 1 ? v[0] - w / 2 : v[0] - w;
            TextItemHead head{};
            head.code = uint16_t(op == "page-field" ? 0x80 | kKindFeld : 0x80 | kKindText);
            head.frame = FloatRect{left, v[1], w, v[2]};
            head.fieldCode = code;
            head.length = int16_t(text.size());
            const ItemKindInfo* info = ItemKindOf(head.code);
            ObjNewText(canvas_, head, text.data(), info ? info->tag : 0, 0);
            Normalize();
        } else if (op == "designation") {
            std::vector<float> v = Numbers(in, 2, 2);
            Field(0xC1, v[0], v[1] - 18, 18, 2, 5, 0);
            canvas_->symKind |= 0x1000;
            bool main = (canvas_->symKind & 0x800) != 0;
            if (canvas_->fieldSlots[main ? 3 : 4] > 0) Field(main ? 0xC3 : 0xC4, v[0], v[1], 15, 2, 5, 0);
        } else if (op == "position" || op == "location") {
            std::vector<float> v = Numbers(in, 2, 2);
            Field(op == "position" ? 0xC4 : 0xC3, v[0], v[1], 15, 2, 5, 0);
        } else if (op == "denotation") {
            std::vector<float> v = Numbers(in, 2, 2);
            uint32_t cls = canvas_->symKind & 0xF00;
            Field(0xC8, v[0], v[1], 15, 1, cls == 0x600 ? 6 : 8, cls >= 0xC00 && cls <= 0xE00 ? 8 : 0);
        } else if (op == "pin") {
            std::vector<float> v = Numbers(in, 2, 2);
            std::string label, side;
            in >> label >> side;
            if (label.empty()) Fail(At(), "a pin needs its label");
            Pen.rotation = 0;
            Pen.font = -25408;
            Pen.face = 0;
            Pen.textColor = 0;
            Pen.textSize = 12;
            Pen.justification = side == "l" ? 2 : 0;
            // A wire number's label is at least four characters wide, any other at least two (as the editor makes
            // them).
            int32_t least = (canvas_->symKind & 0x71F) == 0x20C ? 4 : 2;
            float w = std::max(TextLineHeight(12, int32_t(label.size())), TextLineHeight(12, least));
            float left = side == "l" ? v[0] - 2 - w : v[0] + 2;
            FieldItemHead head{0xC5, 0, FloatRect{left, v[1] - 12, w, 12}, 0, 0};
            ObjNewAns(canvas_, head, FloatPoint{v[0], v[1]}, ShortStringFrom(label, 31), 0);
            Normalize();
        } else if (op == "rail" || op == "duct") {
            Component(op == "rail", Numbers(in, 5, 5));
        } else if (op == "point") {
            std::vector<float> v = Numbers(in, 2, 2);
            ObjNewAnsPoint(canvas_, FloatPoint{v[0], v[1]}, 0);
            Normalize();
        } else if (op == "xref") {
            std::vector<float> v = Numbers(in, 2, 2);
            std::string word;
            in >> word;
            int code = ContactCode(word);
            if (code < 0) Fail(At(), "unknown contact " + word);
            std::vector<std::string> pins;
            for (std::string pin; in >> pin;)
                pins.push_back(pin);
            if (pins.empty() || pins.size() > 4) Fail(At(), "one to four pins");
            Field(0xC6, v[0], v[1], 15, 2, 5, uint32_t(code));
            // The contact pins start 5 units right of the field, two to a row 25 apart; each is right-justified in
            // a frame that starts there, as the editor's cross-reference insert lays them out.
            float x = v[0] + 5, y = v[1];
            for (size_t n = 0; n < pins.size(); ++n) {
                int chars = int(std::max<size_t>(pins[n].size(), 2));
                float left = n % 2 == 0 ? x : x + 25;
                Field(0xCE, left + TextLineHeight(9, chars), y, 9, 2, chars, uint32_t(n), pins[n]);
                if (n % 2 == 1) y += 15;
            }
            // A PLC module's point carries its address text (description 0), centred, 45 units right of the field.
            if ((canvas_->symKind & 0xF00) == 0xE00)
                Field(0xCF, v[0] + 45 + TextLineHeight(15, 7) / 2, v[1], 15, 1, 7, 0);
        } else {
            Fail(At(), "unknown statement " + op);
        }
    }

    std::string where_;
    GraphicRecord* canvas_ = nullptr;
    bool page_ = false;
    size_t language_ = 0; // 0 German, 1 English, 2 French
    std::string templateName_;
    uint16_t templateFormat_ = 0;
    std::vector<ArticleLayout> layouts_;
    size_t line_ = 0;
    std::string name_;
    std::vector<std::string> types_;
    bool kindGiven_ = false;
    float width_ = 1;
    uint16_t dash_ = 0;
};

void WriteSymbol(const std::string& path, SymbolRecord& record) {
    int32_t fd = FileIOCreateAtomic(path, 0644);
    if (fd < 0) Fail(path, "cannot be created");
    KeyWriter writer{};
    KeyWriterInit(writer, fd, 0, kTextEncodingUTF8);
    OSStatusCode status = SymbolWriteFile(writer, record);
    if (status != kStatusOK) FileIOAbandon(fd);
    if (FileIOClose(fd) != 0 || status != kStatusOK) Fail(path, "not written");
}

// Replaces the table's entries by the lines, keeping the table's length.
int32_t GroupIndexOf(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= '1' && letter <= '6') return 26 + letter - '1';
    return -1;
}

// The view option "wires follow" and the designation format "numbered, with signs, in capitals, terminals and
// cables by the norm" of the page templates.
constexpr uint32_t kTemplateWiresFollow = kWindowWiresFollow;
constexpr uint32_t kTemplateDesignationFormat = kBmkStyleNumbered | kBmkShowSigns | kBmkCapitals | kBmkNormTerminals;

// A drawing to be written as a page template.
struct PageTemplate {
    std::string where;
    std::vector<std::string> lines;
    std::string name;
    uint16_t format;
};

// The article master of the library's articles, in the order the library names them, written by the program's own
// article writer: the type, denotation, width, height and picture code of each.
void WriteArticles(const fs::path& path, const std::vector<ArticleLayout>& layouts) {
    ArtCreateTable();
    for (const ArticleLayout& a : layouts) {
        int32_t record = ArtAppendRecord();
        if (record < 1) Fail(path.string(), "no article record");
        ArtEnsureFlagsChar(record);
        ArtFillField(ShortStringFrom(a.key, 63), record, kArtFieldType);
        ArtFillField(ShortStringFrom(a.denotation, 250), record, kArtFieldDenotation);
        ArtFillField(ShortStringFrom(a.width), record, kArtFieldWidth);
        ArtFillField(ShortStringFrom(a.height), record, kArtFieldHeight);
        if (!a.code.empty()) ArtFillField(ShortStringFrom(a.code), record, kArtFieldSymbol);
    }
    ArtIndexRebuild(); // the writer walks the records by the index
    ArtSetURL(path.string());
    if (ArtSaveFile(nullptr) != kStatusOK) Fail(path.string(), "article master not written");
    ArtFree();
}

void Build(const fs::path& source, const fs::path& target, const fs::path& templates) {
    // The date fields of the page templates name their date pattern, as the program writes them: the first of the
    // program's own table, which every user's table reads back as its own first (short) date form.
    for (int i = 0; i < kDateFormatCount; ++i)
        DateFormatTable[i] = ShortStringFrom(kDateFormatBuiltIn[i]);
    std::vector<std::pair<std::string, std::string>> sectors;
    for (const std::string& line : Lines(source / "sectors.txt"))
        if (!line.empty()) sectors.push_back(KeyAndRest(line));
    if (sectors.empty()) Fail((source / "sectors.txt").string(), "no sector");

    fs::remove_all(target);
    fs::create_directories(target);
    LibrarySetURL(target.string());
    std::string library = LibraryGetPath();
    LibraryStateInit(libraryState);
    libraryState.sectors = RecordArrayCreate(1, 0);
    libraryState.sectorCount = 0;
    for (const auto& [prefix, name] : sectors) {
        if (prefix.size() != 2) Fail((source / "sectors.txt").string(), "a prefix has two letters: " + prefix);
        if (LibraryCreateSector(library, ShortStringFrom(prefix)) != kStatusOK) Fail(prefix, "sector not made");
        if (LibraryAddSector(libraryState, ShortStringFrom(prefix + " " + name)) != kStatusOK)
            Fail(prefix, "sector not listed");
    }
    int symbols = 0;
    std::vector<PageTemplate> pageTemplates;
    std::vector<ArticleLayout> layouts;
    for (size_t s = 0; s < sectors.size(); ++s) {
        const fs::path folder = source / sectors[s].first;
        if (LibrarySelectSector(libraryState, int32_t(s)) != kStatusOK) Fail(folder.string(), "sector not read");
        std::vector<std::string> entries;
        for (int32_t g = 0; g < kLibraryGroups; ++g)
            entries.push_back(std::string(1, LibraryGroupLetter(libraryState, g)));
        // The sector lists its groups up to the last one named, so that stepping through the groups goes from the
        // last one back to the first instead of on through empty letters.
        size_t listed = 0;
        for (const std::string& line : Lines(folder / "groups.txt")) {
            if (line.empty()) continue;
            auto [letter, name] = KeyAndRest(line);
            int32_t g = letter.size() == 1 ? GroupIndexOf(letter[0]) : -1;
            if (g < 0) Fail((folder / "groups.txt").string(), "not a group letter: " + letter);
            entries[size_t(g)] = name.empty() ? letter : letter + " " + name;
            listed = std::max(listed, size_t(g) + 1);
        }
        if (listed == 0) Fail((folder / "groups.txt").string(), "no group");
        for (size_t g = listed; g < entries.size(); ++g)
            if (fs::exists(folder / entries[g]))
                Fail((folder / entries[g]).string(), "a group groups.txt does not list");
        entries.resize(listed);
        LibraryReleaseGroups(libraryState);
        libraryState.groups = RecordArrayCreate(1, 0);
        for (const std::string& entry : entries)
            PStringTableAppendString(libraryState.groups, ShortStringFrom(entry));
        libraryState.groupCount = int32_t(listed);
        if (LibraryWriteGroups(libraryState) != kStatusOK) Fail(folder.string(), "group index not written");
        for (int32_t g = 0; g < int32_t(listed); ++g) {
            if (LibrarySelectGroup(libraryState, g) != kStatusOK) Fail(folder.string(), "group not read");
            fs::path groupFolder = folder / std::string(1, LibraryGroupLetter(libraryState, g));
            std::vector<fs::path> files;
            std::error_code ec;
            if (fs::is_directory(groupFolder, ec))
                for (const fs::directory_entry& e : fs::directory_iterator(groupFolder))
                    if (e.path().extension() == ".sym") files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                std::string stem = file.stem().string();
                int number = std::atoi(stem.c_str());
                if (stem.size() != 3 || number < 1 || number > 255) Fail(file.string(), "named NNN.sym, 001 to 255");
                uint32_t id = LibraryMakeSymbolId(libraryState, uint32_t(number));
                SymbolDrawer drawer(file.string(), id);
                std::vector<std::string> lines = Lines(file);
                drawer.Run(lines);
                for (const ArticleLayout& a : drawer.Layouts()) {
                    auto same = std::find_if(layouts.begin(), layouts.end(),
                                             [&](const ArticleLayout& b) { return b.key == a.key; });
                    if (same == layouts.end())
                        layouts.push_back(a);
                    else if (same->width != a.width || same->height != a.height || same->code != a.code ||
                             same->denotation != a.denotation)
                        Fail(file.string(), "the article " + a.key + " has other data elsewhere");
                }
                if (!drawer.TemplateName().empty())
                    pageTemplates.push_back(
                        PageTemplate{file.string(), lines, drawer.TemplateName(), drawer.TemplateFormat()});
                SymbolRecord record{};
                drawer.Record(record);
                SymbolRecordSetId(record, id);
                WriteSymbol(LibrarySymbolPath(libraryState, id), record);
                SymbolRecordRelease(record);
                LibraryAddSymbolId(libraryState, id);
                ++symbols;
            }
            if (LibraryWriteSymbols(libraryState) != kStatusOK) Fail(groupFolder.string(), "symbol index not written");
        }
    }
    if (LibraryWriteSectors(libraryState) != kStatusOK) Fail(library, "sector index not written");
    LibraryStateInit(libraryState);
    WriteArticles(target / kLibraryArticles, layouts);

    // The page templates, made once the library is whole: pages as a new user's first start makes them, with the
    // preferences' defaults and the project record they set up (its designation display flags among them, which a
    // page file carries).
    PrfSetDefaults(prf);
    // A page document opened from a template takes the template's view options and designation format: wires follow
    // the symbols they touch, and devices are numbered with their signs, so that a contact shows where its coil is
    // ("-K1" over "/2.1"), which the positional formats leave to the name.
    prf.PrfDocOption |= kTemplateWiresFollow;
    prf.PrfKenFmtIdx = kTemplateDesignationFormat;
    ProInitFromPreferences();
    fs::remove_all(templates);
    for (size_t language = 0; language < std::size(kLanguages); ++language) {
        fs::path folder = templates / kLanguages[language];
        fs::create_directories(folder);
        for (const PageTemplate& t : pageTemplates) {
            SymbolDrawer page(t.where, t.format, language);
            page.Run(t.lines);
            page.WritePage((folder / (FormOf(t.name, language) + ".vrd")).string());
        }
    }
    size_t pages = pageTemplates.size() * std::size(kLanguages);
    std::printf("%d symbols in %zu sectors, %zu page templates\n", symbols, sectors.size(), pages);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE-FOLDER LIBRARY-FOLDER TEMPLATES-FOLDER\n", argv[0]);
        return 2;
    }
    // One moment, one user, the neutral locale and universal time for everything written.
    double moment = 1767225600; // 1 January 2026, 00:00 UTC
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* end = nullptr;
        long long seconds = std::strtoll(epoch, &end, 10);
        if (*end != '\0' || seconds < 0) {
            std::fprintf(stderr, "orvanta-library-build: SOURCE_DATE_EPOCH is not a number of seconds\n");
            return 2;
        }
        moment = double(seconds);
    }
    LocaleSetCurrent(kLocalePosix);
    LocaleSetTimeZone("UTC");
    LocaleSetFixedNow(moment);
    SysSetFixedUser("Orvanta");
    fs::path target = fs::path(argv[2]), templates = fs::path(argv[3]);
    fs::path part = target, templatesPart = templates;
    part += ".part";
    templatesPart += ".part";
    try {
        Build(argv[1], part, templatesPart);
        fs::remove_all(target);
        fs::rename(part, target);
        fs::remove_all(templates);
        fs::rename(templatesPart, templates);
    } catch (const Failure& f) {
        std::fprintf(stderr, "orvanta-library-build: %s\n", f.what.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta-library-build: %s\n", e.what());
        return 1;
    }
    return 0;
}
