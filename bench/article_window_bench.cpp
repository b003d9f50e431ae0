// The article master window at several sizes, each side by side with a yardstick in the same run:
// - Sorting by each sortable column: ours is the window's own sort (a stable n log n sort of each article's text and
//   key, taken once); the yardstick is an insertion sort that moves each article up past the rows whose text
//   compares greater, reading the texts at every comparison, as a plain reading of the window's ordering rule
//   would. Both compare numbers with the window's CompareNumerically and must give the same order; the bench says
//   so when they do not. The insertion sort is quadratic, so it runs at 500 and 2,000 articles only.
// - Filtering by the search field as a user types "r", "re", "rel", "rela" and then empties it: the window's filter
//   against a plain scan of the same fields held as folded strings in memory (the floor a filter can reach).
// - The list's text export (csv, Windows Latin 1) of every row and of the rows a search leaves: the engine's export
//   walk against the same export finding each row's article by counting the shown rows from the top, row by row.
//   Both must write the same bytes.
//   article_window_bench [RUNS]
#include <cstdio>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/record_array.h"
#include "core/window_kinds.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/list_cells.h"
#include "lists/list_export.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

namespace {

constexpr uint32_t kSortFields[] = {2, 4, 5, 6, 10, 12, 13, 14, 16, 15, 9, 7, 8, 24, 20, 21, 22, 11};

bool Numeric(uint32_t field) {
    for (uint32_t f : {9u, 12u, 13u, 14u, 15u, 16u, 20u, 21u, 22u, 24u})
        if (f == field) return true;
    return false;
}

void Fill(int n) {
    ArtFree();
    ArtCreateTable();
    ArtIndexRebuild();
    for (int i = 0; i < n; ++i) {
        int32_t record = ArtAppendRecord();
        ArtSetFlagsChar(record, 0);
        int32_t index = ArtIndexCount();
        auto set = [&](int32_t field, const std::string& text) {
            ArtReplaceField(ShortStringFrom(text), ArtRecordAt(index), field);
        };
        int k = i * 7919 % 1000003;
        set(2, "Group " + std::to_string(k % 50));
        set(4, "3RT" + std::to_string(k));
        set(5, (k % 2 ? "contactor " : "Relay ") + std::to_string(k % 997));
        set(6, std::to_string(k % 9973));
        set(7, "Maker " + std::to_string(k % 40));
        set(9, std::to_string(k % 500) + "." + std::to_string(k % 10));
        for (int32_t field : {8, 10, 11})
            set(field, "v" + std::to_string(k % 311));
        for (int32_t field : {12, 13, 14, 15, 16, 20, 21, 22, 24})
            set(field, std::to_string(k % (field * 13)) + "." + std::to_string(k % 7));
    }
}

// The fields folded as the window compares them: ASCII letters in lower case.
std::string Fold(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

std::string Text(int32_t article, uint32_t field) {
    ShortString s;
    ArtGetFieldAt(s, article, int32_t(field));
    return ShortStringToStd(s);
}

int Compare(const std::string& a, const std::string& b, bool numeric) {
    if (numeric) return CompareNumerically(a, b);
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// The yardstick: insertion of each article in index order behind every row that does not compare greater.
std::vector<int32_t> InsertionSort(uint32_t field) {
    bool numeric = Numeric(field);
    std::vector<int32_t> rows;
    for (int32_t a = 1; a <= ArtIndexCount(); ++a) {
        size_t at = rows.size();
        while (at > 0) {
            int32_t b = rows[at - 1];
            std::string ta = Text(a, field), tb = Text(b, field);
            int c = numeric ? Compare(ta, tb, true) : Compare(Fold(ta), Fold(tb), false);
            if (c == 0) c = Compare(Fold(Text(a, 4)), Fold(Text(b, 4)), false);
            if (c >= 0) break;
            --at;
        }
        rows.insert(rows.begin() + std::ptrdiff_t(at), a);
    }
    return rows;
}

// The window's record without a window: its header and row map, as the window has them.
ListWindowRecord* Record() {
    ListWindowRecord* r = ListWindowRecordCreate(kWindowArticles);
    const ListKindHooks* h = ListHooksOf(kWindowArticles);
    h->init(r);
    h->bind(r);
    return r;
}

std::vector<int32_t> WindowSort(ListWindowRecord* r, uint32_t field) {
    ItemBarSetActive(r->header, ListColumnItem(r->header, field));
    ArtSortRows(r);
    std::vector<int32_t> rows;
    for (int32_t row = 1; row <= r->rowCount; ++row)
        rows.push_back(ArtRowArticle(r, row));
    return rows;
}

// The search texts a user types, then the search ended.
const char* const kSearches[] = {"r", "re", "rel", "rela", ""};

void WindowFilter(ListWindowRecord* r) {
    for (const char* text : kSearches) {
        ListFindSetTextUTF8(text);
        ArtFilterRows(r);
    }
}

// The floor: the searched fields of every article as folded strings, scanned for the prefix.
struct PlainTable {
    std::vector<uint32_t> fields;
    std::vector<std::vector<std::string>> rows;
};

PlainTable PlainTableOf(ListWindowRecord* r) {
    PlainTable t;
    for (int32_t item = 1; item <= ItemBarCount(r->header); ++item) {
        uint32_t field = ListColumnCode(r->header, item);
        if (field && ItemBarTestItemFlags(r->header, item, kItemVisible) &&
            ItemBarTestItemFlags(r->header, item, kColumnEditable))
            t.fields.push_back(field);
    }
    for (int32_t a = 1; a <= ArtIndexCount(); ++a) {
        std::vector<std::string> row;
        for (uint32_t field : t.fields)
            row.push_back(Fold(Text(a, field)));
        t.rows.push_back(std::move(row));
    }
    return t;
}

size_t PlainShown(const PlainTable& t, const std::string& search) {
    size_t shown = 0;
    for (const auto& row : t.rows) {
        bool match = search.empty();
        for (size_t f = 0; !match && f < row.size(); ++f)
            match = row[f].size() >= search.size() && row[f].compare(0, search.size(), search) == 0;
        shown += match;
    }
    return shown;
}

size_t PlainFilter(const PlainTable& t) {
    size_t shown = 0;
    for (const char* text : kSearches)
        shown = PlainShown(t, text);
    return shown;
}

std::string Exported(TextOutputBuffer* buffer) {
    std::string bytes(reinterpret_cast<const char*>(DataBytes(buffer)), size_t(DataLength(buffer)));
    ReleaseRef(buffer);
    return bytes;
}

std::string WindowExport(ListWindowRecord* r) {
    TextOutputBuffer* buffer = TextOutputBufferCreate(int32_t(r->exportOptions & 3));
    static_cast<void>(ListExportRows(r, buffer));
    return Exported(buffer);
}

// The yardstick: each row's article found by counting the shown rows from the top of the map.
std::string CountingExport(ListWindowRecord* r) {
    TextOutputBuffer* buffer = TextOutputBufferCreate(int32_t(r->exportOptions & 3));
    int32_t entries = ListRowMapCount(r->rowMap);
    for (int32_t row = 1; row <= r->rowCount; ++row) {
        int32_t article = 0;
        for (int32_t p = 1, left = row; p <= entries && article == 0; ++p)
            if (int32_t v = ListRowGet(r->rowMap, p); v >= 1 && --left == 0) article = v;
        if (article >= 1) static_cast<void>(ListExportRow(r, buffer, article));
    }
    return Exported(buffer);
}

void BenchFilterAndExport(ListWindowRecord* r, int n, int runs) {
    char name[96];
    PlainTable table = PlainTableOf(r);
    ListFindSetTextUTF8("rel");
    ArtFilterRows(r);
    int32_t shown = r->rowCount;
    ListFindSetTextUTF8("");
    ArtFilterRows(r);
    if (size_t(shown) != PlainShown(table, "rel"))
        std::fprintf(stderr, "filter of %d articles: the shown rows differ\n", n);
    std::snprintf(name, sizeof name, "filter %d articles (%d shown for \"rel\")", n, shown);
    BenchCompare(
        name, runs, [&] { WindowFilter(r); }, [&] { static_cast<void>(PlainFilter(table)); },
        "plain scan of folded strings");

    // Every field column is exported.
    r->exportOptions = kExportCommaSeparated | 1;
    for (int32_t item = 1; item <= ItemBarCount(r->header); ++item)
        if (ListColumnCode(r->header, item) != 0) ItemBarGetItem(r->header, item)->id |= kColumnExported;
    for (const char* search : {"", "rel"}) {
        ListFindSetTextUTF8(search);
        ArtFilterRows(r);
        std::string bytes = WindowExport(r);
        if (bytes != CountingExport(r)) std::fprintf(stderr, "export of %d articles: the bytes differ\n", n);
        std::snprintf(name, sizeof name, "export %d of %d articles (%zu KB)", r->rowCount, n, bytes.size() / 1024);
        BenchCompare(
            name, runs, [&] { static_cast<void>(WindowExport(r)); }, [&] { static_cast<void>(CountingExport(r)); },
            "counting the shown rows per row");
    }
    ListFindSetTextUTF8("");
    ArtFilterRows(r);
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 3);
    ListFindTextCreate();
    for (int n : {500, 2000, 5000, 20000, 50000}) {
        Fill(n);
        ListWindowRecord* r = Record();
        bool yardstick = n <= 2000;
        for (uint32_t field : kSortFields) {
            if (yardstick && WindowSort(r, field) != InsertionSort(field))
                std::fprintf(stderr, "field %u: the orders differ\n", field);
        }
        char name[64];
        std::snprintf(name, sizeof name, "sort %d articles by 18 columns", n);
        if (yardstick) {
            BenchCompare(
                name, runs,
                [&] {
                    for (uint32_t field : kSortFields)
                        static_cast<void>(WindowSort(r, field));
                },
                [&] {
                    for (uint32_t field : kSortFields)
                        static_cast<void>(InsertionSort(field));
                },
                "insertion sort");
        } else {
            double start = BenchNow();
            for (uint32_t field : kSortFields)
                static_cast<void>(WindowSort(r, field));
            std::printf("%s: ours %.1f ms (the insertion sort is not run at this size)\n", name,
                        (BenchNow() - start) * 1000);
        }
        if (n >= 5000) BenchFilterAndExport(r, n, runs);
        ListWindowRecordDispose(r);
    }
    ListFindTextRelease();
    ArtFree();
    return 0;
}
