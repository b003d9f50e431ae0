// The default library the build puts beside the programs: it opens as the program opens it, every symbol reads
// back under the identifier its place gives it, carries the fields its kind needs, connects on the grid and has its
// name in three languages; the symbols a motor starter and its control circuit need are there. A sheet of all of
// them is drawn into the build folder to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/dates.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_id.h"
#include "editing/wires.h"
#include "fileformats/page_file.h"
#include "library/library_folder.h"
#include "library/library_window.h"
#include "library/symbol_file.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/renderer.h"
#include "render/stream_drawing.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// What a symbol file says of itself, read from its text: its kind word, and per label field object its tag with
// the point or frame numbers of its "pt" line and its text.
struct FileObject {
    std::string tag;
    std::vector<double> point; // the "pt" line's numbers
    std::string kind;          // the "kind" line's value
    std::string text;          // the default text after a "text" line
};

struct SymbolText {
    std::string kind;
    std::vector<FileObject> objects;
};

// Numbers written one after another, a sign standing for the blank ("0-60" is 0 and -60).
std::vector<double> NumbersOf(const std::string& value) {
    std::vector<double> numbers;
    std::string spaced;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '-' && i > 0 && value[i - 1] != ' ') spaced += ' ';
        spaced += value[i];
    }
    std::istringstream in(spaced);
    for (double d; in >> d;)
        numbers.push_back(d);
    return numbers;
}

SymbolText ReadSymbolText(const std::string& path) {
    SymbolText s;
    std::istringstream in(ReadBytes(path));
    bool objects = false;
    FileObject* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        if (key == "OBJECTS") objects = true;
        if (!objects) continue;
        if (key == "Obj") {
            s.objects.push_back(FileObject{value, {}, {}, {}});
            current = &s.objects.back();
        } else if (current && key == "text") {
            // "text" with the byte count n, then n bytes and a line feed.
            size_t n = size_t(std::atoi(value.c_str()));
            current->text.resize(n);
            in.read(current->text.data(), std::streamsize(n));
            in.ignore(1);
        } else if (key == "End") {
            current = nullptr;
        } else if (current && key == "pt") {
            current->point = NumbersOf(value);
        } else if (current && key == "kind") {
            current->kind = value;
            if (current->tag == "Symb" || current->tag == "Work") s.kind = value; // a symbol, or a cabinet's rails
        }
    }
    return s;
}

// The English and French forms of the names "Library.txt" knows.
std::map<std::string, std::vector<std::string>> Translations() {
    std::map<std::string, std::vector<std::string>> names;
    std::istringstream in(ReadBytes(std::string(TestSourceDir()) + "/resources/Library.txt"));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream l(line);
        for (std::string f; std::getline(l, f, '\t');)
            fields.push_back(f);
        if (fields.size() == 3) names[fields[0]] = {fields[1], fields[2]};
    }
    return names;
}

struct Shipped {
    uint32_t id;
    std::string name;
    std::string path;
};

class DefaultLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        path = std::string(TestBinaryDir()) + "/Symbols.vrl";
        ASSERT_TRUE(fs::is_directory(path)) << "the build makes " << path;
        LibrarySetURL(path);
        LibraryStateInit(state);
        ASSERT_EQ(LibraryLoadFile(state, path), kStatusOK);
        for (int32_t s = 0; s < state.sectorCount; ++s) {
            ASSERT_EQ(LibrarySelectSector(state, s), kStatusOK);
            for (int32_t g = 0; g < state.groupCount; ++g) {
                ASSERT_EQ(LibrarySelectGroup(state, g), kStatusOK);
                for (int32_t i = 0; i < state.symbolCount; ++i) {
                    uint32_t id = state.symbols[i];
                    SymbolRecord r{};
                    std::string file = LibrarySymbolPath(state, id);
                    EXPECT_EQ(SymbolReadPath(file, r, kSymbolReadLibrary), kStatusOK) << file;
                    std::string name = SymbolRecordName(r);
                    EXPECT_EQ(r.id, id) << file << ": the drawing names its own identifier";
                    symbols.push_back(Shipped{id, name, file});
                    SymbolRecordRelease(r);
                }
            }
        }
    }
    void TearDown() override {
        LibraryStateInit(state);
        PrfURLRelease(prf.PrfLibraryURL);
    }

    std::string path;
    LibraryState state{};
    std::vector<Shipped> symbols;
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    Override<int32_t> sector{prf.PrfLibSector, 0};
    Override<int32_t> group{prf.PrfLibGroup, 0};
};

} // namespace

TEST_F(DefaultLibrary, EverySymbolIsNamedInThreeLanguagesAndConnectsOnTheGrid) {
    ASSERT_GE(symbols.size(), 40u);
    std::map<std::string, std::vector<std::string>> names = Translations();
    // Sector and group names are translated too.
    ASSERT_EQ(LibrarySelectSector(state, 0), kStatusOK);
    for (int32_t g = 0; g < state.groupCount; ++g) {
        ShortString entry;
        LibraryGroupName(state.groups, g, entry, true);
        if (entry.length > 0) {
            EXPECT_EQ(names.count(ShortStringToStd(entry)), 1u) << ShortStringToStd(entry);
        }
    }
    std::set<std::string> seen;
    for (const Shipped& s : symbols) {
        SCOPED_TRACE(s.path);
        EXPECT_TRUE(seen.insert(s.name).second) << "one name per symbol: " << s.name;
        ASSERT_EQ(names.count(s.name), 1u) << s.name << " has no line in Library.txt";
        EXPECT_FALSE(names[s.name][0].empty());
        EXPECT_FALSE(names[s.name][1].empty());
        SymbolText text = ReadSymbolText(s.path);
        int points = 0;
        for (const FileObject& o : text.objects) {
            if (o.tag != "sAns" && o.tag != "sPnt") continue; // labelled and bare connection points
            ++points;
            ASSERT_EQ(o.point.size(), 2u);
            // Wires are drawn on the 2.5 mm grid (10 units); a symbol placed on it meets them at its pins.
            EXPECT_EQ(std::fmod(o.point[0], 10.0), 0.0) << o.point[0];
            EXPECT_EQ(std::fmod(o.point[1], 10.0), 0.0) << o.point[1];
        }
        // Page frames, the cabinet's mounting plate and the pictures of devices in it have no connections.
        bool drawingOnly = s.name.rfind("Rahmen", 0) == 0 || text.kind.rfind("MCom", 0) == 0 || text.kind == "lCom";
        EXPECT_EQ(points > 0, !drawingOnly) << "every symbol but a frame or a cabinet drawing connects";
    }
}

// What a motor starter with its control circuit needs, each as the kind the cross-references and lists read.
TEST_F(DefaultLibrary, AMotorStarterAndItsControlCircuitFindTheirSymbols) {
    struct Need {
        const char* name;
        const char* kind;                  // the kind word of the file
        std::vector<std::string> contacts; // the contact image of a main device: the kind words of its slots
        std::vector<std::string> fields;   // label fields it carries besides
    };
    const Need needs[] = {
        // A contactor with three main contacts and an auxiliary block of two make and two break contacts (13-14,
        // 21-22, 31-32, 43-44): a starter's holding contact and its lamp contact each find a make contact.
        {"Schützspule", "MKon_K", {"L1_0", "L2_0", "L3_0", "NC_0", "NO_0", "NO_0", "NC_0"}, {"sKen", "sOrt"}},
        {"Hilfsschützspule", "MKon_K", {"NC_0", "NO_0", "NO_0", "NC_0"}, {"sKen"}},
        // A relay with four changeover contacts, a time relay with two delayed ones; the on-delay relay also with a
        // delayed break (55-56) and a delayed make contact (67-68), which the on-delay break and make symbols take.
        {"Relaisspule", "MKon_K", {"NS_0", "NS_0", "NS_0", "NS_0"}, {"sKen"}},
        {"Zeitrelais anzugsverzögert", "MKon_K", {"TS_0", "TS_0", "TO_0", "TC_0"}, {"sKen"}},
        {"Zeitrelais abfallverzögert", "MKon_K", {"TS_0", "TS_0"}, {"sKen"}},
        {"Motorschutzrelais", "MKon_F", {"NO_0", "NC_0"}, {"sKen"}},
        {"Schließer", "LKon_NC", {}, {"sKen", "sLge"}},
        {"Öffner", "LKon_NO", {}, {"sKen", "sLge"}},
        {"Wechsler", "LKon_NS", {}, {"sKen", "sLge"}},
        {"Wechsler anzugsverzögert", "LKon_TS", {}, {"sKen", "sLge"}},
        {"Schließer anzugsverzögert", "LKon_TC", {}, {"sKen", "sLge"}},
        {"Öffner anzugsverzögert", "LKon_TO", {}, {"sKen", "sLge"}},
        {"Hauptkontakt 1-2", "LKon_L1", {}, {"sKen", "sLge"}},
        {"Hauptkontakte 3-polig", "LKon_3L", {}, {"sKen", "sLge"}},
        {"Motorschutzrelais Öffner", "LKon_NO", {}, {"sKen", "sLge"}},
        {"Taster Schließer", "MGer_S", {}, {"sKen"}},
        {"Taster Öffner", "MGer_S", {}, {"sKen"}},
        {"Not-Halt", "MGer_S", {}, {"sKen"}},
        {"Wahlschalter", "MGer_S", {}, {"sKen"}},
        {"Positionsschalter Schließer", "MGer_B", {}, {"sKen"}},
        {"Leitungsschutzschalter 1-polig", "MGer_F", {}, {"sKen"}},
        {"Leitungsschutzschalter 3-polig", "MGer_F", {}, {"sKen"}},
        {"Motorschutzschalter 3-polig", "MGer_Q", {}, {"sKen"}},
        {"Sicherung", "MGer_F", {}, {"sKen"}},
        {"Drehstrommotor", "MGer_M", {}, {"sKen"}},
        {"Wechselstrommotor", "MGer_M", {}, {"sKen"}},
        {"Meldeleuchte", "MGer_P", {}, {"sKen"}},
        {"Hupe", "MGer_P", {}, {"sKen"}},
        {"Transformator", "MGer_T", {}, {"sKen"}},
        {"Netzgerät 24 V DC", "MGer_T", {}, {"sKen"}},
        {"Klemme", "MKle_X", {}, {"sKen"}},
        {"Steckverbindung", "MGer_X", {}, {"sKen"}},
        {"SPS-Eingang", "LMod_DI", {}, {"sKen", "sLge"}},
        {"SPS-Ausgang", "LMod_DO", {}, {"sKen", "sLge"}},
        {"Unterbrechungsstelle vorwärts", "LAbb_nxt", {}, {"sKen", "sLge"}},
        {"Unterbrechungsstelle rückwärts", "LAbb_prv", {}, {"sKen", "sLge"}},
        {"Motorschutzschalter 1-polig", "MGer_Q", {}, {"sKen"}},
        {"SPS-Eingangskarte 8 DI",
         "MMod_K",
         {"DI_0", "DI_1", "DI_2", "DI_3", "DI_4", "DI_5", "DI_6", "DI_7"},
         {"sKen"}},
        {"SPS-Ausgangskarte 8 DO",
         "MMod_K",
         {"DO_0", "DO_1", "DO_2", "DO_3", "DO_4", "DO_5", "DO_6", "DO_7"},
         {"sKen"}},
        // A wire number numbers its wire; the reference shows that number again elsewhere.
        {"Leitungsnummer", "mKab_L", {}, {"sAns"}},
        {"Leitungsnummer Verweis", "lKab_L", {}, {"sAns"}},
        // The cabinet a switchbox shows: a mounting plate with a top-hat rail, and the pictures of the devices its
        // rail carries, each drawn to scale.
        {"Montageplatte mit Hutschiene", "MCom_A", {}, {"sKen"}},
        {"Aufbau Schütz", "lCom", {}, {}},
        {"Aufbau Relais", "lCom", {}, {}},
        {"Aufbau Zeitrelais", "lCom", {}, {}},
        {"Aufbau Motorschutzschalter", "lCom", {}, {}},
        {"Aufbau Leitungsschutzschalter", "lCom", {}, {}},
        {"Aufbau Klemme", "lCom", {}, {}},
        {"Rahmen A4 quer", "", {}, {}},
        {"Rahmen A3 quer", "", {}, {}},
    };
    for (const Need& need : needs) {
        SCOPED_TRACE(need.name);
        auto found =
            std::find_if(symbols.begin(), symbols.end(), [&](const Shipped& s) { return s.name == need.name; });
        ASSERT_NE(found, symbols.end());
        SymbolText text = ReadSymbolText(found->path);
        EXPECT_EQ(text.kind, need.kind);
        std::vector<std::string> contacts;
        for (const FileObject& o : text.objects)
            if (o.tag == "sQue") contacts.push_back(o.kind);
        EXPECT_EQ(contacts, need.contacts);
        for (const std::string& field : need.fields)
            EXPECT_TRUE(std::any_of(text.objects.begin(), text.objects.end(), [&](const FileObject& o) {
                return o.tag == field;
            })) << field;
    }
}

namespace {

// How many label fields of each kind a symbol of a kind may carry: designation, location, position, connection
// labels (bare connection points count as such), cross-references, article fields, denotation, each of the texts 1
// to 4, remarks, contact pins and contact texts. Written out from the symbol kinds' table, by the kind word the file
// carries (its first letter's case left aside).
struct Allowance {
    int ken, ort, lge, ans, que, typ, bez, tx, bem, pin, qbez;
};

bool AllowanceOf(const std::string& kind, Allowance& a) {
    if (kind.empty()) { // graphic: remarks and bare connection points only
        a = {0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0};
        return true;
    }
    if (kind == "lCom") { // the picture of a device in a cabinet: up to 8 bare points
        a = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
        return true;
    }
    if (kind.rfind("MCom", 0) == 0) { // a cabinet: its designation only
        a = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        return true;
    }
    std::string word = kind;
    word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
    std::string cls = word.substr(0, 4);
    if (cls == "MGer")
        a = {1, 1, 0, 128, 0, 9, 1, 1, 16, 0, 0};
    else if (cls == "MKon")
        a = {1, 1, 0, 128, 16, 9, 1, 1, 16, 64, 128};
    else if (cls == "MMod")
        a = {1, 1, 0, 128, 32, 9, 1, 1, 16, 128, 128};
    else if (word == "MKab_L" || word == "LKab_L") // wire numbers
        a = {0, 0, 0, 1, 0, 9, 0, 1, 16, 0, 0};
    else if (cls == "MKab" || cls == "LKab" || cls == "MKle" || cls == "LKle")
        a = {1, 1, 0, 1, 0, 9, 0, 1, 16, 0, 0};
    else if (cls == "LGer" || cls == "LZus")
        a = {1, 1, 1, 128, 0, 9, 0, 1, 16, 0, 0};
    else if (cls == "LKon")
        a = {1, 0, 1, 8, 0, 0, 0, 1, 16, 0, 0};
    else if (cls == "LMod")
        a = {1, 0, 1, 4, 0, 0, 1, 1, 16, 0, 0};
    else if (word == "LAbb_prv" || word == "LAbb_nxt")
        a = {1, 0, 1, 32, 0, 0, 0, 1, 16, 0, 0};
    else
        return false;
    return true;
}

// The pins a contact image names for one contact of that kind word ("NO_3": an opening contact): two for a make,
// break or main contact, three for a changeover, one or two for a PLC point.
std::pair<size_t, size_t> PinsOfContact(const std::string& word) {
    std::string kind = word.substr(0, word.find('_'));
    if (kind == "NS" || kind == "TS" || kind == "SS") return {3, 3};
    if (kind == "DI" || kind == "DO" || kind == "AI" || kind == "AO") return {1, 2};
    if (kind == "NC" || kind == "NO" || kind == "TC" || kind == "TO" || kind == "SC" || kind == "SO") return {2, 2};
    if (kind == "L1" || kind == "L2" || kind == "L3" || kind == "L4") return {2, 2};
    return {0, 0};
}

} // namespace

// Each symbol as the library holds it, after the build: its kind word is one the symbols' kinds name; it carries no
// more fields of a kind than its kind allows, the designation where the kind has one (with the location on a main
// device and the position elsewhere), labelled pins, and on a contactor or PLC module a contact image whose contacts
// name their pins; a terminal's pin carries its number.
TEST_F(DefaultLibrary, EverySymbolCarriesWhatItsKindAllows) {
    ASSERT_FALSE(symbols.empty());
    for (const Shipped& s : symbols) {
        SCOPED_TRACE(s.name + " (" + s.path + ")");
        SymbolText text = ReadSymbolText(s.path);
        Allowance a{};
        ASSERT_TRUE(AllowanceOf(text.kind, a)) << "no symbol kind is named " << text.kind;
        std::map<std::string, int> count;
        for (const FileObject& o : text.objects)
            ++count[o.tag];
        bool graphic = text.kind.empty();
        bool main = !graphic && (text.kind[0] == 'M' || text.kind[0] == 'm');
        // The kind word's capital first letter says the symbol has its designation field.
        if (!graphic) {
            EXPECT_EQ(std::isupper(static_cast<unsigned char>(text.kind[0])) != 0, count["sKen"] == 1);
        }
        EXPECT_LE(count["sKen"], a.ken);
        EXPECT_LE(count["sOrt"], a.ort);
        EXPECT_LE(count["sLge"], a.lge);
        EXPECT_LE(count["sAns"] + (graphic ? 0 : count["sPnt"]), a.ans) << "connection labels";
        EXPECT_LE(count["sPnt"], 32);
        EXPECT_LE(count["sQue"], a.que);
        EXPECT_LE(count["sTyp"], a.typ);
        EXPECT_LE(count["sBez"], a.bez);
        for (const char* tx : {"sTx1", "sTx2", "sTx3", "sTx4"})
            EXPECT_LE(count[tx], a.tx) << tx;
        EXPECT_LE(count["sBem"], a.bem);
        EXPECT_LE(count["qPin"], a.pin);
        EXPECT_LE(count["qBez"], a.qbez);
        // What the kind allows of designation, location and position, the symbol has.
        if (a.ken > 0) {
            EXPECT_EQ(count["sKen"], 1) << "the designation";
            if (main && a.ort > 0) {
                EXPECT_EQ(count["sOrt"], 1) << "the location beside the designation";
            }
            if (!main && a.lge > 0) {
                EXPECT_EQ(count["sLge"], 1) << "the position beside the designation";
            }
        }
        // Pins carry their labels; a terminal's is its number.
        bool terminal = text.kind.rfind("MKle", 0) == 0 || text.kind.rfind("LKle", 0) == 0;
        for (const FileObject& o : text.objects) {
            if (o.tag != "sAns") continue;
            EXPECT_FALSE(o.text.empty()) << "a pin without its label";
            if (terminal) {
                EXPECT_TRUE(std::all_of(o.text.begin(), o.text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    << o.text;
            }
        }
        // The contact image: every contact names its pins in the contact pin fields that follow it; a PLC module's
        // points carry their address field too.
        bool image = text.kind.rfind("MKon", 0) == 0 || text.kind.rfind("MMod", 0) == 0;
        EXPECT_EQ(count["sQue"] > 0, image) << "a contactor or PLC module shows its contacts";
        for (size_t i = 0; i < text.objects.size(); ++i) {
            if (text.objects[i].tag != "sQue") continue;
            std::string word = text.objects[i].kind;
            auto [least, most] = PinsOfContact(word);
            EXPECT_GT(least, 0u) << "no contact kind: " << word;
            bool plc = word.rfind("DI", 0) == 0 || word.rfind("DO", 0) == 0 || word.rfind("AI", 0) == 0 ||
                       word.rfind("AO", 0) == 0;
            EXPECT_EQ(plc, text.kind.rfind("MMod", 0) == 0)
                << word << ": PLC points on modules, contacts on contactors";
            size_t pins = 0, descriptions = 0;
            for (size_t j = i + 1; j < text.objects.size() && text.objects[j].tag != "sQue"; ++j) {
                if (text.objects[j].tag == "qPin") {
                    ++pins;
                    EXPECT_FALSE(text.objects[j].text.empty()) << word << ": a contact pin without its label";
                }
                if (text.objects[j].tag == "qBez") ++descriptions;
            }
            EXPECT_GE(pins, least) << word;
            EXPECT_LE(pins, most) << word;
            if (plc) {
                EXPECT_GE(descriptions, 1u) << word << ": the point's address";
            }
        }
    }
}

namespace {

// A shape in the drawing stream's terms (y upwards), its numbers to a hundredth: "Line x1 y1 x2 y2" for a straight
// segment, "Arc x y w h start sweep" for an arc in its bounding square.
std::string Shape(const std::string& kind, const std::vector<double>& numbers) {
    std::ostringstream out;
    out << kind;
    for (double n : numbers)
        out << ' ' << std::lround(n * 100);
    return out.str();
}

// The segments and arcs a symbol's source describes: every segment of a "line" statement (a run of points is a run
// of segments, each from one point to the next) and every "arc" (centre, radius, start and sweep in degrees).
std::multiset<std::string> SourceShapes(const fs::path& source) {
    std::multiset<std::string> shapes;
    std::istringstream in(ReadBytes(source));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string op;
        words >> op;
        std::vector<double> v;
        for (double d; words >> d;)
            v.push_back(d);
        if (op == "line") {
            for (size_t i = 2; i + 1 < v.size(); i += 2)
                shapes.insert(Shape("Line", {v[i - 2], -v[i - 1], v[i], -v[i + 1]}));
        } else if (op == "arc" && v.size() == 5) {
            shapes.insert(Shape("Arc", {v[0] - v[2], -(v[1] + v[2]), 2 * v[2], 2 * v[2], v[3], v[4]}));
        }
    }
    return shapes;
}

// The segments and arcs of a symbol file's drawing stream (the "stream" of its GRAPHIC section up to "End").
std::multiset<std::string> FileShapes(const std::string& path) {
    std::multiset<std::string> shapes;
    std::istringstream in(ReadBytes(path));
    bool stream = false;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        if (key == "stream") stream = true;
        if (!stream) continue;
        if (key == "End") break;
        if (key == "Line" || key == "Arc") shapes.insert(Shape(key, NumbersOf(line.substr(key.size() + 1))));
    }
    return shapes;
}

} // namespace

// Each symbol's drawing holds the segments and arcs its source describes, no more and no fewer: a run of lines keeps
// its last segment, an arc its start and sweep, every point its place.
// The mounting plate placed on a page is a rail object: its article, and a 35 mm top-hat rail of 18 mm spaces between
// two 30 mm wire ducts, the rail numbered 1, all inside the plate.
TEST_F(DefaultLibrary, TheMountingPlateCarriesATopHatRailBetweenTwoDucts) {
    auto plate = std::find_if(symbols.begin(), symbols.end(),
                              [](const Shipped& s) { return s.name == "Montageplatte mit Hutschiene"; });
    ASSERT_NE(plate, symbols.end());
    // The rail object of the file: "Obj Work" with its lines, then one "comp" block per rail, then per duct.
    std::istringstream in(ReadBytes(plate->path));
    bool work = false;
    std::string type;
    std::vector<std::map<std::string, std::string>> parts;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        if (key == "Obj") work = value == "Work";
        if (!work) continue;
        if (key == "typ" && parts.empty()) type = value;
        if (key == "comp")
            parts.push_back({{"comp", value}});
        else if (!parts.empty() && key != "end")
            parts.back().emplace(key, value);
    }
    EXPECT_EQ(type, "Montageplatte 300x140");
    ASSERT_EQ(parts.size(), 3u);
    std::vector<std::string> kinds;
    for (const auto& p : parts)
        kinds.push_back(p.at("comp"));
    EXPECT_EQ(kinds, (std::vector<std::string>{"rail", "cond", "cond"}));
    const auto& rail = parts[0];
    EXPECT_EQ(rail.at("width"), "35");
    EXPECT_EQ(rail.at("space"), "18");
    EXPECT_EQ(rail.at("label"), "35");
    for (const auto& p : parts) {
        std::vector<double> r = NumbersOf(p.at("rect"));
        ASSERT_EQ(r.size(), 4u);
        // Inside the plate (1200 by 560 units, y upwards in the file), the long side across it.
        EXPECT_GE(r[0], 0);
        EXPECT_LE(r[0] + r[2], 1201);
        EXPECT_GE(r[1], -561);
        EXPECT_LE(r[1] + r[3], 1);
        EXPECT_GT(r[2], r[3]);
    }
    // The rail lies between the ducts: one above it, one below.
    double railY = NumbersOf(rail.at("rect"))[1], first = NumbersOf(parts[1].at("rect"))[1],
           second = NumbersOf(parts[2].at("rect"))[1];
    EXPECT_LT(std::min(first, second), railY);
    EXPECT_GT(std::max(first, second), railY);
}

namespace {

// The article types a symbol file offers: the "typ" lines of its TYPES section.
std::vector<std::string> FileTypes(const std::string& path) {
    std::vector<std::string> types;
    std::istringstream in(ReadBytes(path));
    bool section = false;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        if (key == "TYPES")
            section = true;
        else if (key == "END")
            section = false;
        else if (section && key == "typ")
            types.push_back(line.substr(4));
    }
    return types;
}

// The articles of an article master file, by type: the field lines of each "Art" up to its "End".
std::map<std::string, std::map<std::string, std::string>> MasterArticles(const std::string& file) {
    std::map<std::string, std::map<std::string, std::string>> articles;
    std::istringstream in(file.substr(std::min(file.size(), size_t(256))));
    std::map<std::string, std::string> current;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        if (key == "Art")
            current.clear();
        else if (key == "End")
            articles[current["typ"]] = current;
        else
            current[key] = value;
    }
    return articles;
}

} // namespace

// The library's article master holds every article a shipped device offers, with its denotation and its width and
// height in millimetres, so that the lists describe it and a cabinet draws it to size; a cable, which no cabinet
// holds, has a denotation only. A picture code names a cabinet part of the library.
TEST_F(DefaultLibrary, ItsArticleMasterDescribesAndSizesEveryDeviceArticle) {
    std::string file = ReadBytes(path + "/Articles.vra");
    ASSERT_FALSE(file.empty()) << "the build writes the article master into the library";
    auto articles = MasterArticles(file);
    int devices = 0;
    for (const Shipped& s : symbols) {
        SymbolText text = ReadSymbolText(s.path);
        // The main kinds: devices, contactors, PLC modules, terminals, cabinets and cables.
        if (text.kind.rfind("M", 0) != 0) continue;
        SCOPED_TRACE(s.name);
        ++devices;
        std::vector<std::string> types = FileTypes(s.path);
        ASSERT_FALSE(types.empty()) << "a device offers an article";
        for (const std::string& type : types) {
            ASSERT_EQ(articles.count(type), 1u) << type;
            auto& a = articles[type];
            EXPECT_FALSE(a["bez"].empty()) << type << " has a denotation";
            if (text.kind.rfind("MKab", 0) == 0) continue;
            EXPECT_GT(std::atof(a["wid"].c_str()), 0) << type;
            EXPECT_GT(std::atof(a["hig"].c_str()), 0) << type;
        }
    }
    EXPECT_GE(devices, 30);
    // The pictures the cabinet draws, and one device that has none and shows as a box of its size.
    const std::map<std::string, std::string> pictures = {
        {"Leistungsschütz 4 kW 2S 2Ö", "45 x 82 ETL002"},   {"Relais 24 V DC 4W", "27 x 80 ETL003"},
        {"Zeitrelais anzugsverzögert", "22.5 x 90 ETL004"}, {"Motorschutzschalter 1,6-2,5 A", "45 x 97 ETL005"},
        {"LS-Schalter 3x B16", "54 x 90 ETL006"},           {"Durchgangsklemme 2,5 mm²", "5 x 45 ETL007"},
        {"Motorschutzrelais 1,6-2,5 A", "45 x 70 "},
    };
    for (const auto& [type, layout] : pictures) {
        auto& a = articles[type];
        EXPECT_EQ(a["wid"] + " x " + a["hig"] + " " + a["sym"], layout) << type;
    }
    for (auto& [type, a] : articles) {
        const std::string& code = a["sym"];
        if (code.empty()) continue;
        std::string symbol = path + "/" + code.substr(0, 2) + "/" + code.substr(2, 1) + "/" + code.substr(3) + ".vrs";
        EXPECT_EQ(ReadSymbolText(symbol).kind, "lCom") << type << ": " << symbol;
    }
}

namespace {

struct Box {
    double x, y, w, h; // y upwards, as a symbol file writes frames
    bool Meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool HoldsInside(double px, double py) const { return px > x && px < x + w && py > y && py < y + h; }
};

} // namespace

// A symbol's designation and location fields lie clear of its drawing: no rectangle, circle or line of the symbol
// runs under the text a placed device shows there.
TEST_F(DefaultLibrary, DesignationFieldsLieClearOfTheDrawing) {
    for (const Shipped& s : symbols) {
        SCOPED_TRACE(s.name);
        std::vector<std::pair<std::string, std::vector<double>>> shapes;
        std::vector<Box> fields;
        std::istringstream in(ReadBytes(s.path));
        bool stream = false;
        std::string object;
        for (std::string line; std::getline(in, line);) {
            std::string key = line.substr(0, line.find(' '));
            std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
            if (key == "stream") {
                stream = true;
            } else if (stream) {
                if (key == "End") stream = false;
                if (key == "Rect" || key == "Oval" || key == "Line") shapes.push_back({key, NumbersOf(value)});
            } else if (key == "Obj") {
                object = value;
            } else if ((object == "sKen" || object == "sOrt") && key == "rect") {
                std::vector<double> v = NumbersOf(value);
                ASSERT_EQ(v.size(), 4u);
                fields.push_back(Box{v[0], v[1], v[2], v[3]});
            }
        }
        for (const Box& field : fields)
            for (const auto& [kind, v] : shapes) {
                ASSERT_EQ(v.size(), 4u) << kind;
                if (kind == "Line") {
                    bool crosses = false;
                    for (int i = 1; i < 64 && !crosses; ++i)
                        crosses = field.HoldsInside(v[0] + (v[2] - v[0]) * i / 64, v[1] + (v[3] - v[1]) * i / 64);
                    EXPECT_FALSE(crosses) << "a line under the field at " << field.x << " " << field.y;
                } else {
                    EXPECT_FALSE(field.Meets(Box{v[0], v[1], v[2], v[3]}))
                        << "a " << kind << " under the field at " << field.x << " " << field.y;
                }
            }
    }
}

// The groups the library window steps through each have a name and symbols: the sector lists no empty letter
// after its last group, so that stepping on from it comes back to the first.
TEST_F(DefaultLibrary, EveryListedGroupIsNamedAndHoldsSymbols) {
    for (int32_t s = 0; s < state.sectorCount; ++s) {
        ASSERT_EQ(LibrarySelectSector(state, s), kStatusOK);
        EXPECT_LT(state.groupCount, kLibraryGroups);
        for (int32_t g = 0; g < state.groupCount; ++g) {
            ShortString entry;
            LibraryGroupName(state.groups, g, entry, true);
            EXPECT_GT(entry.length, 0) << "group " << g;
            ASSERT_EQ(LibrarySelectGroup(state, g), kStatusOK);
            EXPECT_GT(state.symbolCount, 0) << ShortStringToStd(entry);
        }
    }
}

// Every symbol shows itself in its library cell: its drawing, scaled to the cell, leaves marks inside the cell's
// drawing area (the origin's red cross aside), as the library window draws the cell. The cells are drawn into a
// sheet to look at.
TEST_F(DefaultLibrary, EverySymbolDrawsANonEmptyLibraryCell) {
    constexpr int kCell = 131, kColumns = 8;
    // The cell's drawing area as the window lays it out: between the code line at the top and the article and name
    // lines at the bottom.
    constexpr int kAreaLeft = 5, kAreaTop = 17, kAreaWidth = 121, kAreaHeight = 86;
    LibraryState saved = libraryState;
    libraryState = LibraryState{};
    LibraryStateInit(libraryState);
    ASSERT_EQ(LibraryLoadFile(libraryState, path), kStatusOK);
    std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>> cells; // group path, sector, index
    std::vector<std::string> names;
    for (int32_t s = 0; s < libraryState.sectorCount; ++s) {
        ASSERT_EQ(LibrarySelectSector(libraryState, s), kStatusOK);
        for (int32_t g = 0; g < libraryState.groupCount; ++g) {
            ASSERT_EQ(LibrarySelectGroup(libraryState, g), kStatusOK);
            for (int32_t i = 0; i < libraryState.symbolCount; ++i) {
                cells.push_back({LibraryGroupPath(libraryState), {g, i}});
                names.push_back(std::string(ShortStringView(SymbolGetCode(libraryState.symbols[i]))));
            }
        }
    }
    ASSERT_EQ(cells.size(), symbols.size());
    int rows = int((cells.size() + kColumns - 1) / kColumns);
    GfxContext* ctx = GfxViewBitmapContextCreate(kCell * kColumns, kCell * rows);
    ASSERT_NE(ctx, nullptr);
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, double(kCell * kColumns), double(kCell * rows)});
    for (size_t n = 0; n < cells.size(); ++n) {
        ASSERT_EQ(LibrarySelectGroup(libraryState, cells[n].second.first), kStatusOK);
        GfxRect frame{double(n % kColumns) * kCell, double(n / kColumns) * kCell, kCell, kCell};
        LibraryDrawCellAt(ctx, cells[n].first, frame, cells[n].second.second);
    }
    GfxContextFlush(ctx);
    for (size_t n = 0; n < cells.size(); ++n) {
        int x0 = int(n % kColumns) * kCell + kAreaLeft, y0 = int(n / kColumns) * kCell + kAreaTop;
        int marks = 0;
        for (int y = y0; y < y0 + kAreaHeight; ++y)
            for (int x = x0; x < x0 + kAreaWidth; ++x) {
                GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
                bool white = p.r > 240 && p.g > 240 && p.b > 240;
                bool red = p.r > 200 && p.g < 120 && p.b < 120; // the origin's cross
                if (!white && !red) ++marks;
            }
        EXPECT_GT(marks, 4) << names[n] << " draws nothing into its cell";
    }
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    std::string shot = std::string(TestBinaryDir()) + "/screenshots/default-library-cells.png";
    fs::create_directories(fs::path(shot).parent_path());
    EXPECT_TRUE(GfxImageWritePNGFile(image, shot));
    GfxImageRelease(image);
    GfxContextRelease(ctx);
    LibraryPreviewCacheClear();
    LibraryStateInit(libraryState);
    libraryState = saved;
}

TEST_F(DefaultLibrary, EverySymbolDrawsTheLinesAndArcsOfItsSource) {
    const fs::path sources = fs::path(TestSourceDir()) / "symbols";
    int compared = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(sources)) {
        if (e.path().extension() != ".sym") continue;
        fs::path relative = fs::relative(e.path(), sources);
        std::string built = path + "/" + relative.replace_extension(".vrs").string();
        ASSERT_TRUE(fs::is_regular_file(built)) << built;
        std::multiset<std::string> expected = SourceShapes(e.path()), drawn = FileShapes(built);
        EXPECT_EQ(drawn, expected) << e.path();
        compared += expected.empty() ? 0 : 1;
    }
    EXPECT_GE(compared, 50) << "the symbols with lines or arcs";
}

// A sheet of every shipped symbol, drawn as the library window draws a cell: to look at.
TEST_F(DefaultLibrary, EverySymbolDrawsIntoASheet) {
    constexpr int kCell = 160, kColumns = 8;
    int rows = int((symbols.size() + kColumns - 1) / kColumns);
    GfxContext* ctx = GfxBitmapContextCreate(kCell * kColumns, kCell * rows);
    ASSERT_NE(ctx, nullptr);
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, double(kCell * kColumns), double(kCell * rows)});
    GfxTranslateCTM(ctx, 0, kCell * rows);
    GfxScaleCTM(ctx, 1, -1);
    for (size_t i = 0; i < symbols.size(); ++i) {
        SymbolRecord r{};
        ASSERT_EQ(SymbolReadPath(symbols[i].path, r, kSymbolReadLibrary), kStatusOK);
        ASSERT_NE(r.stream, nullptr);
        StreamHeader h;
        std::memcpy(&h, DataBytes(r.stream), sizeof h);
        EXPECT_GT(h.frame.w, 0) << symbols[i].name;
        // Scaled to fit the cell with a margin, at most twice its size.
        double scale = std::min(2.0, (kCell - 24) / std::max<double>(std::max(h.frame.w, h.frame.h), 1));
        double w = h.frame.w * scale, hgt = h.frame.h * scale;
        double x = double(i % kColumns) * kCell + (kCell - w) / 2, y = double(i / kColumns) * kCell + (kCell - hgt) / 2;
        GfxSaveGState(ctx);
        EXPECT_EQ(StreamDraw(ctx, DataBytes(r.stream), DataLength(r.stream),
                             FloatRect{float(x), float(y), float(w), float(hgt)}, 0, 0, false),
                  kStatusOK)
            << symbols[i].name;
        GfxRestoreGState(ctx);
        SymbolRecordRelease(r);
    }
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    std::string shot = std::string(TestBinaryDir()) + "/screenshots/default-library-symbols.png";
    fs::create_directories(fs::path(shot).parent_path());
    EXPECT_TRUE(GfxImageWritePNGFile(image, shot));
    GfxImageRelease(image);
    GfxContextRelease(ctx);
}

namespace {

struct Frame {
    const char* file[3]; // the page template beside the programs: Templates/de, /en and /fr hold it by these names
    uint16_t format;     // its page format
    int width, height;   // the page in document units
};

// The captions of the title block in each language: German, English, French.
const char* const kLanguages[3] = {"de", "en", "fr"};
const std::set<std::string> kCaptions[3] = {
    {"Projekt", "Kunde", "Schema", "Blatt Titel", "Titel 2", "Erstellt", "Blatt", "Index", "Geändert"},
    {"Project", "Client", "Schematic", "Page title", "Title 2", "Created", "Page", "Index", "Modified"},
    {"Projet", "Client", "Schéma", "Titre de la feuille", "Titre 2", "Création", "Feuille", "Index", "Modifié"}};

// The page frames of the library as page templates, one per interface language: a page made from one shows in its
// title block the project's strings and the page's own number, titles and dates, as the page fields give them,
// under captions in the template's language.
class DefaultFrameTemplate : public ::testing::TestWithParam<std::tuple<Frame, int>> {
protected:
    void SetUp() override {
        TestProjectOpen();
        pro.pages = 999;
        PageRecord r{};
        r.state = kPageUsed;
        r.number = 7;
        r.file = 7;
        r.create = DatePack(2026, 3, 14);
        r.modify = DatePack(2026, 11, 2);
        page_ = PgeAdd(r);
        PgeMapRebuild();
        PgeSetText(ShortStringFrom("B"), page_, 1);
        PgeSetText(ShortStringFrom("Motor starter M1"), page_, 4);
        PgeSetText(ShortStringFrom("Control circuit"), page_, 5);
        ProSetString(ShortStringFrom("S-2026-17"), 0, 250);
        ProSetString(ShortStringFrom("Mill 3 conveyor"), 1, 250);
        ProSetString(ShortStringFrom("Northwind Milling"), 2, 250);
        DateFormatTableFromLocale(); // as the program at its start
        PenReset();
    }
    void TearDown() override {
        if (g_) GraphicDispose(g_);
        TestProjectClose();
        PenReset();
        PenSetMode(0);
    }

    uint32_t page_ = 0;
    GraphicRecord* g_ = nullptr;
};

} // namespace

TEST_P(DefaultFrameTemplate, ItsTitleBlockShowsTheProjectAndThePage) {
    const Frame& frame = std::get<0>(GetParam());
    const int language = std::get<1>(GetParam());
    std::string path =
        std::string(TestBinaryDir()) + "/Templates/" + kLanguages[language] + "/" + frame.file[language] + ".vrd";
    ASSERT_TRUE(fs::is_regular_file(path)) << "the build makes " << path;
    g_ = GraphicCreatePage(7, frame.format);
    ASSERT_NE(g_, nullptr);
    ASSERT_EQ(DocReadFile(path, g_), kStatusOK);
    g_->owner = int32_t(page_);

    // Every field of the title block, by its group and item, with the text it shows on page 7 of the project.
    std::map<uint16_t, std::string> shown;
    for (int32_t i = 1; i <= ObjIndexCount(g_); ++i) {
        ObjectEntry* e = ObjIndexEntry(g_, i);
        if (!e || ObjStatusKind(e->status) != kKindFeld) continue;
        ShortString text{};
        FieldGetText(g_, text, ObjFindMainItem(g_, e->offset), 0);
        // (the date fields carry their date format above the code)
        shown[uint16_t(ObjGetFieldCode(g_, e) & 0xFF)] = ShortStringToStd(text);
    }
    EXPECT_EQ(shown[0x10], "S-2026-17") << "schematic number";
    EXPECT_EQ(shown[0x11], "Mill 3 conveyor") << "project";
    EXPECT_EQ(shown[0x12], "Northwind Milling") << "client";
    EXPECT_EQ(shown[0x20], "7") << "page number";
    EXPECT_EQ(shown[0x21], "B") << "index";
    EXPECT_EQ(shown[0x24], "Motor starter M1") << "page title 1";
    EXPECT_EQ(shown[0x25], "Control circuit") << "page title 2";
    ASSERT_EQ(shown.count(0x2C), 1u);
    ASSERT_EQ(shown.count(0x2D), 1u);
    EXPECT_FALSE(shown[0x2C].empty()) << "creation date";
    EXPECT_FALSE(shown[0x2D].empty()) << "modification date";
    EXPECT_NE(shown[0x2C], shown[0x2D]);

    // The frame numbers its columns as the page counts its path columns, which the cross-references name: each
    // number of the top strip stands over the column of that number. Every other text is a caption of the title
    // block, in the template's language.
    int numbers = 0;
    std::set<std::string> captions;
    for (int32_t i = 1; i <= ObjIndexCount(g_); ++i) {
        ObjectEntry* e = ObjIndexEntry(g_, i);
        if (!e || ObjStatusKind(e->status) != kKindText) continue;
        TextItemHead head;
        std::memcpy(&head, ObjFindMainItem(g_, e->offset), sizeof head);
        std::string text(reinterpret_cast<const char*>(ObjFindMainItem(g_, e->offset)) + sizeof head,
                         size_t(head.length));
        if (head.frame.y > 40 && head.frame.y + head.frame.h < frame.height - 40) captions.insert(text);
        if (head.frame.y > 40) continue; // the top strip only
        float centre = head.frame.x + head.frame.w / 2;
        EXPECT_EQ(int((centre - g_->pfad.x) / g_->pfad.w), std::atoi(text.c_str()))
            << "column number " << text << " at " << centre;
        ++numbers;
    }
    EXPECT_EQ(numbers, 8);
    EXPECT_EQ(captions, kCaptions[language]);

    // The page as the renderer draws it, to look at.
    GfxContext* ctx = GfxViewBitmapContextCreate(frame.width, frame.height);
    ASSERT_NE(ctx, nullptr);
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, double(frame.width), double(frame.height)});
    PenSetMode(kModeColor);
    GraphicDrawObjects(g_, ctx, 0);
    GfxContextFlush(ctx);
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    std::string shot = std::string(TestBinaryDir()) + "/screenshots/default-library-" + frame.file[1] + "-" +
                       kLanguages[language] + ".png";
    fs::create_directories(fs::path(shot).parent_path());
    EXPECT_TRUE(image && GfxImageWritePNGFile(image, shot));
    GfxImageRelease(image);
    GfxContextRelease(ctx);
}

// A page document made from the template (the editions without projects take the document's view options and
// designation format from the page they open): the wires follow what they touch, and a contact's position field,
// which names the place of its coil, is shown; the positional formats, whose names carry the place, hide it.
TEST_P(DefaultFrameTemplate, APageDocumentMadeFromItFollowsWiresAndShowsWhereAContactsCoilIs) {
    const Frame& frame = std::get<0>(GetParam());
    const int language = std::get<1>(GetParam());
    std::string path =
        std::string(TestBinaryDir()) + "/Templates/" + kLanguages[language] + "/" + frame.file[language] + ".vrd";
    EditionSet(Edition::Dornel);
    pro.option = 0;
    ProSetBmkFlags(kBmkStyleByPage);
    g_ = GraphicCreatePage(7, frame.format);
    ASSERT_NE(g_, nullptr);
    ASSERT_EQ(DocReadFile(path, g_), kStatusOK);
    EditionSet(Edition::Zarvo);
    EXPECT_TRUE(pro.option & kWindowWiresFollow) << "wires follow";
    EXPECT_EQ(pro.bmk & kBmkStyleMask, kBmkStyleNumbered);
    EXPECT_TRUE(pro.bmk & kBmkShowSigns) << "the position is written \"/2.1\"";
    FieldItemHead lge{0xC4, sizeof(FieldItemHead), {0, 0, 20, 10}, 0x500, 0}; // a contact's position field
    g_->flags = 0xFFFF;
    EXPECT_NE(SymFieldIsShown(g_, reinterpret_cast<const uint8_t*>(&lge)), 0u);
    ProSetBmkFlags(kBmkStyleByPage);
    EXPECT_EQ(SymFieldIsShown(g_, reinterpret_cast<const uint8_t*>(&lge)), 0u) << "by page the name tells the place";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DefaultFrameTemplate,
    ::testing::Combine(::testing::Values(Frame{{"Rahmen A4 quer", "Frame A4 landscape", "Cadre A4 paysage"},
                                               uint16_t(kPaperA4 | kPaperLandscape),
                                               1188,
                                               840},
                                         Frame{{"Rahmen A3 quer", "Frame A3 landscape", "Cadre A3 paysage"},
                                               uint16_t(kPaperA3 | kPaperLandscape),
                                               1680,
                                               1188}),
                       ::testing::Values(0, 1, 2)),
    [](const ::testing::TestParamInfo<std::tuple<Frame, int>>& info) {
        return std::string(std::get<0>(info.param).file[1]).substr(6, 2) + "_" + kLanguages[std::get<1>(info.param)];
    });
