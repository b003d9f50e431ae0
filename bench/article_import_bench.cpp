// Imports a generated csv of N rows into article data that already holds N / 2 of its articles (half the rows
// update, half add), at three sizes; the ratio stays flat when the import grows as n log n. The yardstick is the same
// bytes split into lines and fields and merged into a hash table of plain strings. At small sizes the import is also
// timed with the lookup it uses without the display index (a search through every article per row), which grows
// much faster.
//   article_import_bench [RUNS]
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench_harness.h"
#include "core/data_buffer.h"
#include "library/article_import.h"
#include "library/articles.h"

namespace {

std::string Key(int i) {
    return "3RT" + std::to_string(100000 + i * 7919 % 1000003);
}

std::string Csv(int rows) {
    std::string csv = "Typ;Bezeichnung;Preis;Hersteller;Gruppe\n";
    for (int i = 0; i < rows; ++i)
        csv += Key(i) + ";Contactor " + std::to_string(i) + " kW;" + std::to_string(10 + i % 90) + ",5;Maker " +
               std::to_string(i % 40) + ";Relays\n";
    return csv;
}

void FreshMaster(int articles) {
    ArtFree();
    ArtCreateTable();
    ArtIndexRebuild();
    for (int i = 0; i < articles; ++i) {
        int32_t record = ArtAppendRecord();
        ArtSetFlagsChar(record, 0);
        ArtFillField(ShortStringFrom(Key(i)), record, 4);
        ArtFillField(ShortStringFrom("old"), record, 5);
    }
}

int32_t Import(const std::string& csv, bool withIndex) {
    if (!withIndex) {
        artDatabase.index = ReleaseRef(artDatabase.index);
    }
    ArtImport context;
    ArtImportBegin(context, "");
    context.bytes.assign(csv.begin(), csv.end());
    ArtImportRecognise(context);
    ArtImportTextBytes(context);
    return context.added + context.updated;
}

// The yardstick: lines and fields split, the rows merged by key into a hash table of plain strings.
size_t PlainMerge(const std::string& csv, int existing) {
    std::unordered_map<std::string, std::vector<std::string>> table;
    for (int i = 0; i < existing; ++i)
        table[Key(i)] = {Key(i), "old"};
    std::string_view text = csv;
    size_t line = text.find('\n') + 1;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string_view::npos) break;
        std::vector<std::string> fields;
        size_t at = line;
        while (at <= end) {
            size_t cut = text.find(';', at);
            if (cut == std::string_view::npos || cut > end) cut = end;
            fields.emplace_back(text.substr(at, cut - at));
            at = cut + 1;
        }
        std::vector<std::string>& row = table[fields[0]];
        if (row.size() < fields.size()) row.resize(fields.size());
        for (size_t k = 0; k < fields.size(); ++k)
            if (!fields[k].empty()) row[k] = fields[k];
        line = end + 1;
    }
    return table.size();
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    for (int rows : {5000, 20000, 50000}) {
        std::string csv = Csv(rows);
        char name[64];
        std::snprintf(name, sizeof name, "import %d rows", rows);
        BenchCompare(
            name, runs,
            [&] {
                FreshMaster(rows / 2);
                if (Import(csv, true) != rows) std::fprintf(stderr, "wrong count\n");
            },
            [&] { static_cast<void>(PlainMerge(csv, rows / 2)); }, "plain merge");
    }
    for (int rows : {250, 500, 1000}) {
        std::string csv = Csv(rows);
        char name[64];
        std::snprintf(name, sizeof name, "search per row, %d rows", rows);
        BenchCompare(
            name, runs,
            [&] {
                FreshMaster(rows / 2);
                static_cast<void>(Import(csv, false));
            },
            [&] {
                FreshMaster(rows / 2);
                static_cast<void>(Import(csv, true));
            },
            "key table");
    }
    ArtFree();
    return 0;
}
