// Editing paths whose cost must grow with their work, each at three sizes next to a bare yardstick of the same work.
// The ratio ours / yardstick stays flat from size to size when the path grows linearly.
//
//   build/bench/edit_paths_bench [runs]
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pending_texts.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "library/articles.h"
#include "lists/contact_assign.h"
#include "lists/reference_sync.h"

namespace {

struct PairTimes {
    double ours = 0, floor = 0; // median seconds
    double ratio = 0;           // median of ours / yardstick, pair by pair
};

// Times `ours` and then `floor` once per run, each after `prepare` (untimed), so that a drift in the machine's speed
// touches both alike; gives the medians and the median of the paired ratios.
PairTimes TimePairs(int runs, const std::function<void()>& prepare, const std::function<void()>& ours,
                    const std::function<void()>& floor) {
    std::vector<double> a, b, ratios;
    for (int i = 0; i < runs; ++i) {
        prepare();
        double ta = BenchTime(ours);
        prepare();
        double tb = BenchTime(floor);
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    return {BenchMedian(a), BenchMedian(b), BenchMedian(ratios)};
}

void Report(const char* what, int size, const PairTimes& t) {
    std::printf("%-34s %7d   ours %9.3f ms   yardstick %9.3f ms   ratio %7.2f\n", what, size, t.ours * 1e3,
                t.floor * 1e3, t.ratio);
    std::fflush(stdout);
}

// A page of n point objects of 16 to 32 bytes with every other object deleted.
GraphicRecord* PageWithDeletedHalf(int n) {
    GraphicRecord* g = GraphicCreatePage(1, 0);
    for (int k = 0; k < n; ++k) {
        int32_t size = 16 + 4 * (k % 5);
        uint32_t at = ObjNew(g, size, kKindPnt);
        uint8_t* b = StreamPtr(g, at, size);
        StoreU32(b, uint32_t(size));
        StoreU32(b + 4, 0x706E7420);
        StoreU16(b + 8, kKindPnt);
        StoreU16(b + 10, uint16_t(size - 12));
        StoreU16(b + size - 4, kItemEnd);
        StoreU16(b + size - 2, 4);
    }
    for (int k = 1; k <= n; k += 2)
        ObjDelete(g, ObjIndexEntry(g, k));
    return g;
}

// Purging the deleted half of a page; yardstick: the kept blocks copied into a fresh buffer with their new offsets.
void BenchPurge(int runs) {
    for (int n : {20000, 40000, 80000}) {
        GraphicRecord* g = nullptr;
        auto prepare = [&] {
            if (g) GraphicDispose(g);
            g = PageWithDeletedHalf(n);
        };
        std::vector<uint8_t> out;
        std::vector<ObjectEntry> entries;
        PairTimes t = TimePairs(
            runs, prepare, [&] { GraphicPurgeDeleted(g); },
            [&] {
                out.assign(8, 0);
                entries.clear();
                for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
                    ObjectEntry e = *ObjIndexEntry(g, i);
                    if (e.status & kStatusDeleted) continue;
                    uint8_t* b = ObjGetBlock(g, e.offset);
                    uint32_t size = LoadU32(b);
                    e.offset = uint32_t(out.size());
                    out.insert(out.end(), b, b + size);
                    entries.push_back(e);
                }
            });
        if (g) GraphicDispose(g);
        g = nullptr;
        Report("purge half of the objects", n, t);
    }
}

void OpenProject() {
    ProZeroRecord();
    PgeMapClear();
    ProCreateTables();
    pro.pages = 999;
}

void CloseProject() {
    ProDisposeTables();
    ProZeroRecord();
    PgeMapClear();
}

std::string RefText(int k, int n, int round) {
    return std::string(size_t((k + n + round) % 9 + 1), char('a' + n)) + std::to_string(k);
}

// n references on 20 pages with six texts each.
void ProjectOfReferences(int n) {
    OpenProject();
    std::vector<uint32_t> pages;
    for (int p = 1; p <= 20; ++p) {
        PageRecord r{};
        r.state = kPageUsed;
        r.number = int16_t(p);
        pages.push_back(PgeAdd(r));
    }
    for (int k = 0; k < n; ++k) {
        SymRef r{};
        r.kind = kSymContact | 1;
        r.pgeRef = pages[size_t(k % 20)];
        r.lage = 10 * (k % 20 + 1);
        uint32_t ref = SymRefAdd(r);
        for (int t = 0; t < kSymRefTexts; ++t)
            SymRefSetText(ShortStringFrom(RefText(k, t, 0)), ref, t);
    }
}

// Every reference's second text changed once, the references visited in a scattered order, as renaming and
// renumbering over the references do, and the table taken whole once afterwards. Yardstick: the same work done the
// plain way, with one record of six text slots per reference in a flat table: the same texts changed in the same
// scattered order into their slots, then every slot taken once into one packed table of length-prefixed texts (sized
// first), each reference's new start noted as the rebuild moves the references' offsets.
void BenchTextChanges(int runs) {
    using Slots = std::array<std::string, kSymRefTexts>;
    for (int n : {8000, 16000, 32000}) {
        std::vector<Slots> slots;
        std::vector<uint32_t> starts;
        std::vector<uint8_t> packed;
        auto prepare = [&] {
            CloseProject();
            ProjectOfReferences(n);
            slots.assign(size_t(n), Slots{});
            for (int k = 0; k < n; ++k)
                for (int t = 0; t < kSymRefTexts; ++t)
                    slots[size_t(k)][size_t(t)] = RefText(k, t, 0);
            starts.assign(size_t(n), 0);
            packed = std::vector<uint8_t>();
        };
        auto ours = [&] {
            for (int k = 0; k < n; ++k) {
                uint32_t ref = uint32_t((int64_t(k) * 7919) % n) + 1;
                SymRefSetText(ShortStringFrom(RefText(int(ref), 1, 1)), ref, 1);
            }
            TextFlush(pro.symTexts);
        };
        auto yardstick = [&] {
            for (int k = 0; k < n; ++k) {
                uint32_t ref = uint32_t((int64_t(k) * 7919) % n) + 1;
                slots[ref - 1][1] = RefText(int(ref), 1, 1);
            }
            size_t size = 0;
            for (const Slots& r : slots)
                for (const std::string& text : r)
                    size += text.size() + 1;
            packed.reserve(size);
            for (size_t k = 0; k < slots.size(); ++k) {
                starts[k] = uint32_t(packed.size());
                for (const std::string& text : slots[k]) {
                    packed.push_back(uint8_t(text.size()));
                    packed.insert(packed.end(), text.begin(), text.end());
                }
            }
        };
        PairTimes t = TimePairs(runs, prepare, ours, yardstick);
        CloseProject();
        Report("change a text of every reference", n, t);
    }
}

// A project of 20 pages, each with n / 20 devices (a contactor with its own tag, one of its contacts on the next page
// and a terminal); the references of one page in the middle removed, as closing or deleting a page does; yardstick:
// one walk over every reference reading its page, and one copy of the reference text table.
void BenchPageRemoval(int runs) {
    for (int n : {4000, 8000, 16000}) {
        uint32_t middle = 0;
        auto prepare = [&] {
            CloseProject();
            OpenProject();
            std::vector<uint32_t> pages;
            for (int p = 1; p <= 20; ++p) {
                PageRecord r{};
                r.state = kPageUsed;
                r.number = int16_t(p);
                pages.push_back(PgeAdd(r));
            }
            middle = pages[10];
            for (int k = 0; k < n / 3; ++k) {
                uint32_t page = pages[size_t(k % 20)];
                KenRecord kr{};
                kr.kind = kSymContactor | 11;
                uint32_t tag = KenAdd(kr, ShortStringFrom("K" + std::to_string(k)));
                SymRef coil{};
                coil.kind = kSymContactor | 1 | kSymMain | kSymOwnTag;
                coil.pgeRef = page;
                coil.lage = 10 * (k % 20 + 1) + 1;
                uint32_t c = SymRefAdd(coil);
                SymRefSetKen(c, tag);
                SymRefSetText(ShortStringFrom("coil " + std::to_string(k)), c, 1);
                SymRef contact{};
                contact.kind = kSymContact | 1;
                contact.pgeRef = pages[size_t((k + 1) % 20)];
                contact.lage = 10 * ((k + 1) % 20 + 1) + 2;
                uint32_t ct = SymRefAdd(contact);
                SymRefSetText(ShortStringFrom("contact " + std::to_string(k)), ct, 2);
                QueAssignToDevice(ct, c, 1);
                SymRef terminal{};
                terminal.kind = kSymTerminal | 1;
                terminal.pgeRef = page;
                terminal.lage = 10 * (k % 20 + 1) + 3;
                SymRefSetText(ShortStringFrom("X" + std::to_string(k)), SymRefAdd(terminal), 1);
            }
            TextFlush(pro.symTexts);
        };
        std::vector<uint8_t> copy;
        uint32_t found = 0;
        PairTimes t = TimePairs(
            runs, prepare, [&] { PgeDeleteSymRefs(middle); },
            [&] {
                found = 0;
                for (uint32_t i = 1; i <= SymRefCount(); ++i)
                    found += SymRefGetPage(i) == middle;
                copy.assign(pro.symTexts->bytes.begin(), pro.symTexts->bytes.end());
            });
        CloseProject();
        Report("remove the references of a page", n, t);
    }
}

// Looking up 200 article keys spread over n articles without the display index, as the article import and applying
// articles to the project's types do; yardstick: the same keys searched in a plain array of the folded keys.
void BenchArticleLookup(int runs) {
    for (int n : {2000, 4000, 8000}) {
        ArtFree();
        ArtCreateTable();
        std::vector<std::string> keys;
        for (int k = 0; k < n; ++k) {
            int32_t record = ArtAppendRecord();
            ArtSetFlagsChar(record, 0);
            std::string key = "ART-" + std::to_string(k * 37 % 100003);
            ArtFillField(ShortStringFrom(key), record, 4);
            ArtFillField(ShortStringFrom("Contactor " + std::to_string(k % 50)), record, 5);
            ArtFillField(ShortStringFrom(std::string(size_t(k % 30), 'd')), record, 12);
            keys.push_back(key);
        }
        int32_t hits = 0;
        std::vector<std::string> folded;
        for (const std::string& key : keys) {
            std::string f = key;
            for (char& c : f)
                c = char(uint8_t(c) & 0x5F);
            folded.push_back(f);
        }
        PairTimes t = TimePairs(
            runs, [] {},
            [&] {
                for (int q = 0; q < 200; ++q)
                    hits += ArtFindRecord(ShortStringFrom(keys[size_t(q * (n / 200))]), 4) != 0;
            },
            [&] {
                for (int q = 0; q < 200; ++q) {
                    std::string want = folded[size_t(q * (n / 200))];
                    for (const std::string& f : folded)
                        if (f == want) {
                            ++hits;
                            break;
                        }
                }
            });
        ArtFree();
        Report("look up 200 articles", n, t);
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    BenchPurge(runs);
    BenchTextChanges(runs);
    BenchPageRemoval(runs);
    BenchArticleLookup(runs);
    return 0;
}
