// The DXF import over an outside corpus (folder from ORVANTA_DXF_CORPUS; skipped when unset): every file imports or
// is refused with a status and an alert, and the entities of the kinds the import reads are counted as ezdxf counts
// them in the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/object_items.h"
#include "core/object_store.h"
#include "dxf/dxf_import.h"
#include "dxf_testutil.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// The kinds whose readers this import has; the others are read past and counted as skipped.
constexpr const char* kReadKinds[] = {"LINE",   "ARC",    "CIRCLE",     "ELLIPSE",  "SPLINE",   "SOLID", "TRACE",
                                      "3DFACE", "POINT",  "LWPOLYLINE", "POLYLINE", "HATCH",    "IMAGE", "TEXT",
                                      "MTEXT",  "ATTDEF", "ATTRIB",     "INSERT",   "DIMENSION"};

struct Counts {
    int page = 0, block = 0;
};
using FileCounts = std::map<std::string, Counts>; // by kind

std::vector<std::string> CorpusFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// ezdxf's counts per file, or an empty map when ezdxf is not installed.
std::map<std::string, FileCounts> EzdxfCounts(const std::vector<std::string>& files,
                                              std::vector<std::string>& refused) {
    std::map<std::string, FileCounts> counts;
    const char* python = "/usr/bin/python3";
    if (!fs::exists(python)) return counts;
    TempFolder temp;
    std::vector<std::string> args = {python, std::string(TestSourceDir()) + "/tests/dxf/ezdxf_counts.py"};
    args.insert(args.end(), files.begin(), files.end());
    ChildOptions options;
    options.stdoutPath = temp / "counts.txt";
    options.stderrPath = temp / "errors.txt";
    ChildProcess child(args, options);
    ChildResult r = child.Wait(std::chrono::seconds(240));
    if (!r.started || !r.exited || r.exitStatus != 0) return counts;
    std::ifstream in(options.stdoutPath);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string field; std::getline(ss, field, '\t');)
            fields.push_back(field);
        if (fields.size() >= 2 && fields[1] == "!refused") {
            refused.push_back(fields[0]);
            counts[fields[0]];
        } else if (fields.size() == 4) {
            counts[fields[0]][fields[1]] = Counts{std::stoi(fields[2]), std::stoi(fields[3])};
        }
    }
    return counts;
}

TEST(DXFCorpus, EveryFileImportsOrIsRefusedAndCountsMatchEzdxf) {
    const char* folder = std::getenv("ORVANTA_DXF_CORPUS");
    if (!folder || !*folder) GTEST_SKIP() << "ORVANTA_DXF_CORPUS is not set";
    std::vector<std::string> files = CorpusFiles(folder);
    ASSERT_FALSE(files.empty()) << "no DXF files in " << folder;

    std::map<std::string, FileCounts> ours;
    std::vector<std::string> refusedByUs;
    std::map<uint32_t, long> made; // objects on the imported pages, by tag
    int imported = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        GraphicRecord* g = DXFTestNewPage();
        ASSERT_NE(g, nullptr);
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<DXFEntityCount> counts;
        OSStatusCode status =
            DXFTestImport(text, g, DXFImportOptions::ShowFillings | DXFImportOptions::ShowLineWeight, 0, &counts);
        if (status == kStatusOK) {
            ++imported;
            // A rendering of each imported page, to look at.
            fs::create_directories(fs::path(TestBinaryDir()) / "dxf-corpus");
            DXFTestRenderPNG(g, 0.4f, "dxf-corpus/" + fs::path(file).stem().string());
        } else {
            // A refusal comes with the program's file alert.
            AlertSpec shown = AlertLastShown();
            EXPECT_FALSE(shown.message.empty()) << "status " << status;
            std::printf("refused %s: status %d, %s\n", file.c_str(), status, shown.message.c_str());
            refusedByUs.push_back(file);
        }
        // Kinds read past count where they stood in the totals only: their pass is not kept.
        for (const DXFEntityCount& c : counts) {
            Counts& k = ours[file][std::string(ShortStringView(c.name))];
            k.page += c.page + c.skipped;
            k.block += c.block;
        }
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            if (ObjectEntry* e = ObjIndexEntry(g, i); e && !(e->status & kStatusDeleted))
                ++made[ObjBlockTag(g, e->offset)];
        GraphicDispose(g);
    }
    std::printf("DXF corpus: %d of %zu files imported\n", imported, files.size());

    std::vector<std::string> refused;
    std::map<std::string, FileCounts> theirs = EzdxfCounts(files, refused);
    if (theirs.empty()) {
        std::printf("DXF corpus: ezdxf not available, counts not compared\n");
        return;
    }
    for (const std::string& file : refused)
        std::printf("ezdxf refused %s\n", file.c_str());
    // Totals per kind over the files both read, and every difference in a kind the import reads.
    // Totals per kind, over all files and over the symbol library alone.
    std::map<std::string, std::pair<long, long>> totals, symbolTotals;
    int differences = 0;
    for (const std::string& file : files) {
        // Counts are compared where both read the file whole.
        if (!theirs.count(file) || std::find(refused.begin(), refused.end(), file) != refused.end() ||
            std::find(refusedByUs.begin(), refusedByUs.end(), file) != refusedByUs.end())
            continue;
        FileCounts& a = ours[file];
        FileCounts& b = theirs[file];
        std::map<std::string, bool> kinds;
        for (auto& [kind, n] : a)
            kinds[kind] = true;
        for (auto& [kind, n] : b)
            kinds[kind] = true;
        for (auto& [kind, unused] : kinds) {
            long mine = a[kind].page + a[kind].block, theirsTotal = b[kind].page + b[kind].block;
            totals[kind].first += mine;
            totals[kind].second += theirsTotal;
            if (file.find("/symbols/") != std::string::npos) {
                symbolTotals[kind].first += mine;
                symbolTotals[kind].second += theirsTotal;
            }
            bool read = std::find_if(std::begin(kReadKinds), std::end(kReadKinds),
                                     [&](const char* k) { return kind == k; }) != std::end(kReadKinds);
            if (read && (a[kind].page != b[kind].page || a[kind].block != b[kind].block)) {
                ++differences;
                ADD_FAILURE() << file << " " << kind << ": entities " << a[kind].page << " (ezdxf " << b[kind].page
                              << "), in blocks " << a[kind].block << " (ezdxf " << b[kind].block << ")";
            }
        }
    }
    for (const auto* table : {&symbolTotals, &totals}) {
        std::printf("%s\n%-12s %10s %10s\n", table == &totals ? "all files" : "symbols/", "kind", "import", "ezdxf");
        for (auto& [kind, pair] : *table)
            std::printf("%-12s %10ld %10ld\n", kind.c_str(), pair.first, pair.second);
    }
    std::printf("made on the pages: %ld texts, %ld fields, %ld pictures, %ld symbols\n", made[FourCC("text")],
                made[FourCC("feld")], made[FourCC("pict")], made[FourCC("symb")]);
    EXPECT_EQ(differences, 0);
}

// The angles (group 50, in degrees) of the MTEXT entities of a file's ENTITIES section that have a text, read from
// the file's groups.
std::vector<double> MTextAngles(const std::string& text) {
    std::vector<double> angles;
    std::istringstream in(text);
    std::string code, value;
    bool entities = false, mtext = false, hasText = false;
    double angle = 0;
    auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
            s.pop_back();
        size_t start = s.find_first_not_of(" \t");
        s = start == std::string::npos ? std::string() : s.substr(start);
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        trim(code);
        trim(value);
        if (code == "0") {
            if (mtext && hasText) angles.push_back(angle);
            mtext = entities && value == "MTEXT";
            hasText = false;
            angle = 0;
            if (value == "ENDSEC") entities = false;
        } else if (code == "2" && !mtext && value == "ENTITIES") {
            entities = true;
        } else if (mtext && (code == "1" || code == "3") && !value.empty()) {
            hasText = true;
        } else if (mtext && code == "50") {
            angle = std::strtod(value.c_str(), nullptr);
        }
    }
    return angles;
}

// Rotations of the page's texts, as angles from 0 to 360.
std::vector<double> TextTurns(GraphicRecord* g) {
    std::vector<double> turns;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || ObjBlockTag(g, e->offset) != FourCC("text")) continue;
        double turn = 0;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            if (ItemCode(item) == kItemRotate) turn = ItemF32(item, offsetof(ValueItem, value));
        turns.push_back(std::fmod(std::fmod(turn, 360.0) + 360.0, 360.0));
    }
    return turns;
}

// MTEXT turned by a right angle (the margin texts of drawing sheets) comes out turned by that angle: for each such
// angle, the page holds at least as many texts turned by it as the file has MTEXT entities at it.
TEST(DXFCorpus, MTextTurnedByARightAngleComesOutAtThatAngle) {
    const char* folder = std::getenv("ORVANTA_DXF_CORPUS");
    if (!folder || !*folder) GTEST_SKIP() << "ORVANTA_DXF_CORPUS is not set";
    int checked = 0;
    for (const std::string& file : CorpusFiles(folder)) {
        SCOPED_TRACE(file);
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::map<int, int> wanted; // right angles of the file, in the page's sense (minus the file's angle)
        for (double angle : MTextAngles(text)) {
            double turn = std::fmod(std::fmod(-angle, 360.0) + 360.0, 360.0);
            if (std::fabs(turn - std::round(turn / 90) * 90) < 0.01 && std::lround(turn) % 360 != 0)
                ++wanted[int(std::lround(turn)) % 360];
        }
        if (wanted.empty()) continue;
        GraphicRecord* g = DXFTestNewPage();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(DXFTestImport(text, g, DXFImportOptions::ShowFillings | DXFImportOptions::ShowLineWeight), kStatusOK);
        std::map<int, int> made;
        for (double turn : TextTurns(g))
            if (std::fabs(turn - std::round(turn / 90) * 90) < 0.01) ++made[int(std::lround(turn)) % 360];
        for (const auto& [turn, n] : wanted)
            EXPECT_GE(made[turn], n) << "texts turned by " << turn << " degrees";
        GraphicDispose(g);
        ++checked;
    }
    std::printf("DXF corpus: %d files with MTEXT at right angles checked\n", checked);
}

} // namespace
