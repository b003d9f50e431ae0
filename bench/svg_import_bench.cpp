// Import of SVG files into new pages next to a bare reader of the same files in the same process: libxml2 parsing
// each file into a tree, then a walk over every element that reads each attribute and converts the numbers of the
// geometry attributes and of the path data, and reads the character data; nothing is drawn or kept. The reader's work
// is the floor of any importer of the same bytes. Three sets: every SVG of a folder (the W3C files of the outside
// corpus by default), and generated drawings of 5,000, 10,000 and 20,000 elements (rectangles, lines, circles,
// paths, polylines and texts in transformed groups), so that the ratio shows how the import grows, and drawings of
// 4,000 and 16,000 rectangles each filled by a gradient of its own, and of 4,000 and 16,000 rectangles under a style
// sheet of half as many class rules. Both sides are the process's processor time.
//   svg_import_bench [runs] [folder] [elements]
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/svg_import.h"

namespace fs = std::filesystem;

namespace {

// What both sides produced, kept so that no work is left out.
double gSink = 0;

long ImportAll(const std::vector<std::string>& files) {
    long objects = 0;
    for (const std::string& file : files) {
        GraphicRecord* g = GraphicCreatePage(0, uint16_t(0xFFFF));
        if (!g) continue;
        SVGImportReport report;
        if (SVGImportURL(file, g, &report) == kStatusOK) objects += report.objects;
        GraphicDispose(g);
    }
    return objects;
}

// What the bare reader saw, summed so that no step can be left out.
struct Seen {
    long elements = 0, attributes = 0, numbers = 0;
    size_t characters = 0;
    double sum = 0;
};

// The attributes whose values are numbers or lists of numbers (path data, point lists, transforms, view boxes).
bool HoldsNumbers(const xmlChar* name) {
    static const char* const kNames[] = {
        "x",      "y",         "width",   "height",       "cx",        "cy",      "r",      "rx",
        "ry",     "x1",        "y1",      "x2",           "y2",        "d",       "dx",     "dy",
        "points", "transform", "viewBox", "stroke-width", "font-size", "opacity", "offset", "stroke-miterlimit"};
    const char* n = reinterpret_cast<const char*>(name);
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* k) { return std::strcmp(k, n) == 0; });
}

// Every number of the text: letters, commas, blanks and brackets between them are passed over.
void Numbers(const char* p, Seen& seen) {
    while (*p) {
        if (!std::strchr("+-.0123456789", *p)) {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        seen.sum += v;
        ++seen.numbers;
        p = end;
    }
}

void Walk(xmlNode* node, Seen& seen) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            ++seen.elements;
            for (xmlAttr* a = n->properties; a; a = a->next) {
                ++seen.attributes;
                xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
                if (!value) continue;
                if (HoldsNumbers(a->name))
                    Numbers(reinterpret_cast<const char*>(value), seen);
                else
                    seen.characters += size_t(xmlStrlen(value));
                xmlFree(value);
            }
        } else if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
            seen.characters += size_t(xmlStrlen(n->content));
        }
        Walk(n->children, seen);
    }
}

// Entities are expanded, as the importer expands those a file declares; nothing is fetched from the network.
Seen ReadAll(const std::vector<std::string>& files) {
    Seen seen;
    for (const std::string& file : files) {
        xmlDoc* doc = xmlReadFile(file.c_str(), nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
        if (!doc) continue;
        Walk(xmlDocGetRootElement(doc), seen);
        xmlFreeDoc(doc);
    }
    return seen;
}

// A drawing of n elements: groups of 50 under a translation each, the shapes taking turns.
std::string Drawing(int n) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\" "
                    "viewBox=\"0 0 2000 2000\">\n";
    char line[256];
    for (int i = 0; i < n; ++i) {
        if (i % 50 == 0) {
            if (i > 0) s += "</g>\n";
            std::snprintf(line, sizeof line, "<g transform=\"translate(%d,%d)\" stroke=\"#000000\" fill=\"none\">\n",
                          (i / 50) % 20 * 90, (i / 1000) * 90);
            s += line;
        }
        double x = (i % 10) * 8.5, y = (i % 50) / 10 * 16.25;
        switch (i % 6) {
        case 0:
            std::snprintf(line, sizeof line, "<rect x=\"%.2f\" y=\"%.2f\" width=\"6.5\" height=\"4.25\" />\n", x, y);
            break;
        case 1:
            std::snprintf(line, sizeof line,
                          "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke-width=\"0.5\" />\n", x, y,
                          x + 7, y + 3);
            break;
        case 2:
            std::snprintf(line, sizeof line, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"2.5\" fill=\"#2080C0\" />\n", x, y);
            break;
        case 3:
            std::snprintf(line, sizeof line, "<path d=\"M%.2f %.2f L%.2f %.2f C%.2f %.2f %.2f %.2f %.2f %.2f Z\" />\n",
                          x, y, x + 6, y, x + 7, y + 2, x + 3, y + 5, x, y + 4);
            break;
        case 4:
            std::snprintf(line, sizeof line, "<polyline points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" />\n", x, y,
                          x + 2, y + 4, x + 4, y, x + 6, y + 4);
            break;
        default:
            std::snprintf(line, sizeof line,
                          "<text x=\"%.2f\" y=\"%.2f\" font-family=\"Helvetica\" font-size=\"4\">K%d</text>\n", x,
                          y + 4, i);
            break;
        }
        s += line;
    }
    s += "</g>\n</svg>\n";
    return s;
}

// A drawing of `n` rectangles each filled by a gradient of its own, defined before them: the import looks each
// definition up by its id, so that the ratio shows whether a look-up grows with the definitions before it.
std::string Definitions(int n) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">\n<defs>\n";
    char line[256];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line,
                      "<linearGradient id=\"shade%d\"><stop offset=\"0\" stop-color=\"#%06X\"/>"
                      "<stop offset=\"1\" stop-color=\"#0000FF\"/></linearGradient>\n",
                      i, (i * 7919) & 0xFFFFFF);
        s += line;
    }
    s += "</defs>\n";
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line,
                      "<rect x=\"%d\" y=\"%d\" width=\"15\" height=\"8\" fill=\"url(#shade%d)\"/>\n",
                      i % 100 * 20, i / 100 * 10, i);
        s += line;
    }
    return s + "</svg>\n";
}

// A drawing of `n` rectangles under a style sheet of n / 2 class rules, each rectangle of one class: every shape
// looks up the rule of its element name and of its class, so that the ratio shows whether a look-up grows with the
// rules of the sheet. Selector words are letters, so the classes are named by letters.
std::string ClassRules(int n) {
    auto word = [](int k) {
        std::string w = "c";
        for (int i = 0; i < 4; ++i, k /= 26)
            w += char('a' + k % 26);
        return w;
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">\n"
                    "<defs><style type=\"text/css\"><![CDATA[\n";
    char line[256];
    for (int i = 0; i < n / 2; ++i) {
        std::snprintf(line, sizeof line, ".%s{fill:#%06X;stroke:#000000;stroke-width:0.5}\n", word(i).c_str(),
                      (i * 7919) & 0xFFFFFF);
        s += line;
    }
    s += "]]></style></defs>\n";
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "<rect class=\"%s\" x=\"%d\" y=\"%d\" width=\"15\" height=\"8\"/>\n",
                      word((i * 31) % (n / 2)).c_str(), i % 100 * 20, i / 100 * 10);
        s += line;
    }
    return s + "</svg>\n";
}

void Compare(const char* name, int runs, const std::vector<std::string>& files) {
    long objects = ImportAll(files);
    Seen seen = ReadAll(files);
    std::printf("%s: %zu files; our import made %ld objects; the reader saw %ld elements, %ld attributes, %ld "
                "numbers\n",
                name, files.size(), objects, seen.elements, seen.attributes, seen.numbers);
    BenchCompare(
        name, runs, [&] { gSink += double(ImportAll(files)); }, [&] { gSink += ReadAll(files).sum; }, "libxml2 reader");
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    std::string folder = argc > 2 ? argv[2] : "/work/shared/corpus/svg/w3c";
    EditionSet(Edition::Zarvo);
    PenReset();
    xmlInitParser();
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "svg_import_bench: no SVG files in %s\n", folder.c_str());
        return 1;
    }
    // A third argument times a generated drawing of that many elements alone (for profiling one size).
    std::vector<int> sizes = {5000, 10000, 20000};
    if (argc > 3 && std::atoi(argv[3]) > 0)
        sizes = {std::atoi(argv[3])};
    else
        Compare("svg import, folder", runs, files);

    fs::path scratch = fs::temp_directory_path() / ("svg_import_bench_" + std::to_string(getpid()));
    fs::create_directories(scratch, error);
    for (int n : sizes) {
        std::string file = (scratch / ("drawing_" + std::to_string(n) + ".svg")).string();
        std::ofstream(file, std::ios::binary) << Drawing(n);
        std::string name = "svg import, " + std::to_string(n) + " elements";
        Compare(name.c_str(), runs, {file});
    }
    if (argc <= 3) {
        for (int n : {4000, 16000}) {
            std::string file = (scratch / ("definitions_" + std::to_string(n) + ".svg")).string();
            std::ofstream(file, std::ios::binary) << Definitions(n);
            std::string name = "svg import, " + std::to_string(n) + " gradients referred to";
            Compare(name.c_str(), runs, {file});
        }
        for (int n : {4000, 16000}) {
            std::string file = (scratch / ("classes_" + std::to_string(n) + ".svg")).string();
            std::ofstream(file, std::ios::binary) << ClassRules(n);
            std::string name = "svg import, " + std::to_string(n) + " shapes, " + std::to_string(n / 2) + " class rules";
            Compare(name.c_str(), runs, {file});
        }
    }
    fs::remove_all(scratch, error);
    xmlCleanupParser();
    return 0;
}
