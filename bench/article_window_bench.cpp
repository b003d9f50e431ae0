// Sorts the article master window's rows by each sortable column at three sizes. Ours is the window's own sort (a
// stable n log n sort of each article's text and key, taken once); the yardstick is an insertion sort that moves
// each article up past the rows whose text compares greater, reading the texts at every comparison, as a plain
// reading of the window's ordering rule would. Both must give the same order; the bench says so when they do not.
// The insertion sort is quadratic, so the yardstick runs at 500 and 2,000 articles only.
//   article_window_bench [RUNS]
#include <cstdio>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/window_kinds.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/list_cells.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "ui/item_bar.h"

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
    if (!numeric) return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (int c = a.compare(si, ei - si, b, sj, ej - sj)) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return uint8_t(a[i]) < uint8_t(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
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

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 3);
    for (int n : {500, 2000, 5000, 50000}) {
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
        ListWindowRecordDispose(r);
    }
    ArtFree();
    return 0;
}
