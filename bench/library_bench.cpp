// Loads a generated symbol library of 5,000 symbols in 200 groups: first the indexes only (sectors, every group's
// index and symbol list), then every symbol file read into a symbol record. The yardstick is reading the same
// files' bytes without parsing them, run side by side.
//   library_bench [RUNS]
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/data_buffer.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"
#include "render/drawing_stream.h"
#include "render/stream_objects.h"

namespace fs = std::filesystem;

namespace {

// Builds a throwaway symbol library on disk, then times loading it through the library code
// against reading the same bytes plainly. SymbolText produces the text of one symbol through the
// real save path, and Generate copies that text into every symbol file and writes the index files
// around them. It also collects the paths that ReadBytes and the load loops walk later. The two
// counters in main are reset inside the timed functions, so after each comparison they hold the
// last run's result, and the exit code depends on both matching the number of generated files.
constexpr int kGroups = 200;
constexpr int kSymbolsPerGroup = 25;
const char* const kPrefixes[] = {"ET", "ES", "KT", "EI", "VT", "ST", "FT"};

// One symbol file's text: a drawing of a few shapes, a symbol block, a designation and two connection labels.
std::string SymbolText(const std::string& dir) {
    // Each part is built in memory and hung on this one record. The release after saving is the
    // only cleanup here, so a part added later must also be reachable from the record.
    SymbolRecord r{};
    r.name = ShortStringFrom("Bench symbol");
    DataBuffer* s = StreamCreate(0, 0, 40, 20, 0x45544101, 0, 0xD01);
    StreamAddName(s, r.name);
    StreamAddOrigin(s, 0, 0);
    StreamAddRect(s, 0, 0, 40, 20);
    // Eight vertical lines at x = 0, 5, ... 35, inside the 40 by 20 rectangle.
    for (int k = 0; k < 8; ++k)
        StreamAddLine(s, {float(k * 5), 0}, {float(k * 5), 20});
    StreamAddOval(s, 15, 5, 10, 10);
    // The end mark closes the drawing before the length is set, so anything drawn must be added
    // above this line.
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    r.stream = s;
    PenReset();
    r.definition = SymbolDefinitionCreate(0xD01);
    SymbMainItem symb{};
    // The item carries its own size in its head, so the size has to follow the struct it is taken
    // from.
    symb.symb.head = {uint16_t(0x800 | kKindSymb), uint16_t(sizeof symb)};
    symb.symb.frame = {0, 0, 40, 20};
    symb.symb.kind = 0xD01;
    SymDefAddSymb(r.definition, reinterpret_cast<const uint8_t*>(&symb), {0, 0});
    FieldItemHead field{0xC1, sizeof(FieldItemHead), {42, 0, 24, 8}, 0xD01, 0};
    SymDefAddField(r.definition, reinterpret_cast<const uint8_t*>(&field), ShortStringFrom("-K"), FourCC("sKen"));
    // Two pins at x = 0 and x = 40, halfway down the 20 high frame, labelled "1" and "2". The pin
    // index is also merged into the low bits of the item's argument.
    for (int pin = 0; pin < 2; ++pin) {
        FieldItemHead ans{0xC5, sizeof(FieldItemHead), {float(pin * 40), -8, 24, 8}, uint32_t(pin) | 0x500, 0};
        SymDefAddAns(r.definition, reinterpret_cast<const uint8_t*>(&ans), {float(pin * 40), 10},
                     ShortStringFrom(std::to_string(pin + 1)));
    }
    r.types = RecordArrayCreate(1, 0);
    PStringTableAppendString(r.types, ShortStringFrom("K-1"));
    std::string path = dir + "/template.vrs";
    if (SymbolSaveRecord(path, r) != 0) std::fprintf(stderr, "template not written\n");
    SymbolRecordRelease(r);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The template lies inside the library folder, so it is removed once read and only index and
    // symbol files remain there.
    fs::remove(path);
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the file's bytes are handed over
// before the caller goes on.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The library folder with its indexes and symbol files; the list of every symbol file and index file.
void Generate(const std::string& library, std::vector<std::string>& symbols, std::vector<std::string>& indexes) {
    fs::create_directories(library);
    // Needs the library folder to exist already, because the template is saved into it.
    std::string symbol = SymbolText(library);
    // Rounded up, so a partly filled last sector counts. With 32 groups to a sector, 200 groups
    // give (200 + 31) / 32 = 7 sectors, one for each entry of kPrefixes. More groups than those
    // sectors hold need more prefixes.
    int sectors = (kGroups + kLibraryGroups - 1) / kLibraryGroups;
    std::string sectorIndex = "SECTORS " + std::to_string(sectors) + "\n";
    for (int s = 0; s < sectors; ++s) {
        std::string prefix = kPrefixes[s];
        sectorIndex += "name " + prefix + " Sector " + std::to_string(s + 1) + "\n";
        std::string sector = library + "/" + prefix;
        // The last sector takes what is left: with 32 to a sector, 200 - 6 * 32 = 8 groups.
        int groups = std::min(kLibraryGroups, kGroups - s * kLibraryGroups);
        std::string groupIndex = "GROUPS " + std::to_string(groups) + "\n";
        for (int g = 0; g < groups; ++g) {
            std::string letter(1, SymbolGroupLetter(g));
            groupIndex += "name " + letter + " Group " + letter + "\n";
            std::string group = sector + "/" + letter;
            // Creates the sector's folder along with the group's, which is why the sector index
            // can be written after the loop without a call of its own.
            fs::create_directories(group);
            std::string items = "SYMBOLS " + std::to_string(kSymbolsPerGroup) + "\n";
            for (int n = 1; n <= kSymbolsPerGroup; ++n) {
                std::string file = group + "/" + ShortStringToStd(SymbolFileName(uint32_t(n)));
                Write(file, symbol);
                symbols.push_back(file);
                items += "item " + ShortStringToStd(SymbolNumberText(uint32_t(n))) + "\n";
            }
            Write(group + "/_index.txt", items + "END\nEOF\n");
            indexes.push_back(group + "/_index.txt");
        }
        Write(sector + "/_index.txt", groupIndex + "END\nEOF\n");
        indexes.push_back(sector + "/_index.txt");
    }
    Write(library + "/_index.txt", sectorIndex + "END\nEOF\n");
    indexes.push_back(library + "/_index.txt");
}

size_t ReadBytes(const std::vector<std::string>& files) {
    size_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary);
        // The last read of a file usually comes up short and fails, yet gcount still holds its
        // bytes, hence the second condition. A file of 70,000 bytes counts 65,536, then 4,464, and
        // the next read yields 0 and ends the loop. A file that cannot be opened adds nothing.
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
            total += size_t(in.gcount());
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    // The process id keeps two benches running at once out of each other's folder.
    std::string library = (fs::temp_directory_path() / ("orvanta-library-bench-" + std::to_string(getpid()))).string();
    std::vector<std::string> symbols, indexes;
    Generate(library + "/Bench.vrl", symbols, indexes);
    prf.PrfLibraryURL = PrfURLCreate(library + "/Bench.vrl");
    std::printf("library: %zu symbols, %d groups, %zu index files\n", symbols.size(), kGroups, indexes.size());

    int loaded = 0;
    auto loadIndexes = [&]() {
        LibraryState state{};
        LibraryStateInit(state);
        if (LibraryLoadSectors(state, library + "/Bench.vrl") != 0) std::fprintf(stderr, "no sectors\n");
        loaded = 0;
        for (int s = 0; s < state.sectorCount; ++s) {
            // The group count is read only after the sector is selected, and the symbol count only
            // after the group is. A sector or group that fails to load is left out of the total,
            // which then falls short of 200 * 25 = 5,000 and turns the exit code to 1.
            if (LibrarySelectSector(state, s) != 0) continue;
            for (int g = 0; g < state.groupCount; ++g)
                if (LibrarySelectGroup(state, g) == 0) loaded += state.symbolCount;
        }
        LibraryStateInit(state);
    };
    BenchCompare(
        "indexes only", runs, loadIndexes, [&]() { ReadBytes(indexes); }, "bytes only");
    std::printf("  symbols listed: %d\n", loaded);

    int read = 0;
    auto loadAll = [&]() {
        // The index pass is part of this figure too, so the cost of the symbol files alone is
        // roughly the difference from the first comparison.
        loadIndexes();
        read = 0;
        for (const std::string& f : symbols) {
            // A fresh record for every file, released whether or not the read succeeded, so
            // nothing carries over to the next one.
            SymbolRecord r{};
            if (SymbolReadPath(f, r, kSymbolReadLibrary) == 0) ++read;
            SymbolRecordRelease(r);
        }
    };
    BenchCompare(
        "indexes and every symbol", runs, loadAll,
        [&]() {
            // Reads both sets, matching the files that loadAll goes through.
            ReadBytes(indexes);
            ReadBytes(symbols);
        },
        "bytes only");
    std::printf("  symbols read: %d\n", read);
    PrfURLRelease(prf.PrfLibraryURL);
    fs::remove_all(library);
    return read == int(symbols.size()) && loaded == int(symbols.size()) ? 0 : 1;
}
