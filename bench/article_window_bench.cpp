// The article master window at several sizes, each side by side with a yardstick in the same run:
// - Sorting by each sortable column: ours is the window's own sort (a stable n log n sort of each article's text and
//   key, taken once); the yardstick is the floor of that sort: each text and key read and folded once into plain
//   strings, the indexes ordered by std::stable_sort. Both compare numbers with the window's CompareNumerically and
//   must give the same order; the bench says so when they do not.
// - Filtering by the search field as a user types "r", "re", "rel", "rela" and then empties it: the window's filter
//   against a plain scan of the same fields held as folded strings in memory (the floor a filter can reach).
// - The list's text export (csv, Windows Latin 1) of every row and of the rows a search leaves: the engine's export
//   walk against the same rows exported after one walk over the row map. Both must write the same bytes.
//   article_window_bench [RUNS]
#include <algorithm>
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
#include "tests/support/list_columns.h"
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

// The yardstick: the floor of a stable sort by the window's rule. Each article's text and key are read and folded
// once into plain strings, then the indexes are sorted by them with std::stable_sort.
std::vector<int32_t> PlainSort(uint32_t field) {
    bool numeric = Numeric(field);
    int32_t n = ArtIndexCount();
    std::vector<std::string> texts(size_t(n) + 1), keys(size_t(n) + 1);
    for (int32_t a = 1; a <= n; ++a) {
        texts[size_t(a)] = numeric ? Text(a, field) : Fold(Text(a, field));
        keys[size_t(a)] = Fold(Text(a, 4));
    }
    std::vector<int32_t> rows;
    for (int32_t a = 1; a <= n; ++a)
        rows.push_back(a);
    std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
        int c = Compare(texts[size_t(a)], texts[size_t(b)], numeric);
        if (c == 0) c = Compare(keys[size_t(a)], keys[size_t(b)], false);
        return c < 0;
    });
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

// The yardstick: the shown rows' articles taken in one walk over the row map, then each row exported.
std::string PlainExport(ListWindowRecord* r) {
    TextOutputBuffer* buffer = TextOutputBufferCreate(int32_t(r->exportOptions & 3));
    int32_t entries = ListRowMapCount(r->rowMap);
    for (int32_t p = 1; p <= entries; ++p)
        if (int32_t article = ListRowGet(r->rowMap, p); article >= 1)
            static_cast<void>(ListExportRow(r, buffer, article));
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
        if (bytes != PlainExport(r)) std::fprintf(stderr, "export of %d articles: the bytes differ\n", n);
        std::snprintf(name, sizeof name, "export %d of %d articles (%zu KB)", r->rowCount, n, bytes.size() / 1024);
        BenchCompare(
            name, runs, [&] { static_cast<void>(WindowExport(r)); }, [&] { static_cast<void>(PlainExport(r)); },
            "one walk of the row map");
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
        for (uint32_t field : kSortFields) {
            if (WindowSort(r, field) != PlainSort(field)) std::fprintf(stderr, "field %u: the orders differ\n", field);
        }
        char name[64];
        std::snprintf(name, sizeof name, "sort %d articles by 18 columns", n);
        BenchCompare(
            name, runs,
            [&] {
                for (uint32_t field : kSortFields)
                    static_cast<void>(WindowSort(r, field));
            },
            [&] {
                for (uint32_t field : kSortFields)
                    static_cast<void>(PlainSort(field));
            },
            "stable sort of prepared strings");
        if (n >= 5000) BenchFilterAndExport(r, n, runs);
        ListWindowRecordDispose(r);
    }
    ListFindTextRelease();
    ArtFree();
    return 0;
}
