// Find and replace across a generated project, and copy and paste of many objects, each side by side with the bare
// work underneath: find next from page 1 of projects of 250, 500 and 1,000 pages whose only match is on the last page
// (the cost grows with the pages), against a plain byte search over the same texts; Replace All of a word found on
// every page, against the same texts replaced in place; copy and paste of 1,250, 2,500 and 5,000 objects through a
// private clipboard (the pasted objects taken out again between runs, outside the time), against the selection's PDF
// and the block bytes copied twice.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "editing/clipboard.h"
#include "editing/find_replace.h"
#include "platform/pasteboard.h"
#include "render/pdf_pages.h"
#include "render/selection.h"
#include "shell/find_commands.h"
#include "shell/graphic_window_bars.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"
#include "ui/text_field.h"

namespace {

void AddText(GraphicRecord* g, const std::string& text) {
    TextItemHead head{kKindText, 0, {200, 200, 400, 12}, 0, int16_t(text.size())};
    ObjNewText(g, head, text.data(), FourCC("text"), 0);
}

// A project of `pages` generated pages kept in memory; `everyPage` goes onto every page, `lastPage` onto the last.
void MakeProject(int pages, const std::string& everyPage, const std::string& lastPage) {
    ProjectPrepare("/tmp/orvanta-find-bench.vrf");
    pro.pages = pages > 999 ? 1999 : 999;
    for (int n = 1; n <= pages; ++n) {
        GraphicRecord* g = BenchBuildRecord(BenchMakePage(n, 3, 3));
        g->pageNumber = int16_t(n);
        if (!everyPage.empty()) AddText(g, everyPage);
        if (n == pages && !lastPage.empty()) AddText(g, lastPage);
        PgeAddForView(g, kPageKeep);
    }
    PgeMapRebuild();
}

// A window record without a window: the search shows a page by making it the record's drawing.
GraphicWindowRecord gWindow{};

bool ShowPage(GraphicWindowRecord* w, int32_t number) {
    uint32_t page = PgeMapGet(uint32_t(number));
    if (!page) return false;
    w->graphic = PgeGetView(page);
    return w->graphic != nullptr;
}

void ShowFirstPage() {
    gWindow.graphic = PgeGetView(PgeMapGet(1));
    FindRewindPage(gWindow.graphic, kFindForward);
    pro.findStartPage = 0;
}

// The bare search: every text object's bytes of every page searched for the word.
int BareSearch(const std::string& word) {
    int found = 0;
    for (uint32_t n = 1; n <= PgeHighestNumber(); ++n) {
        GraphicRecord* g = PgeGetView(PgeMapGet(n));
        for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) != kKindText) continue;
            const uint8_t* item = ObjFindMainItem(g, e->offset);
            TextItemHead head;
            std::memcpy(&head, item, sizeof head);
            std::string_view text(reinterpret_cast<const char*>(item) + sizeof head, size_t(head.length));
            if (text.find(word) != std::string_view::npos) ++found;
        }
    }
    return found;
}

// The bare replacement: every text object holding `from` takes `to` in place of it.
int BareReplace(const std::string& from, const std::string& to) {
    int replaced = 0;
    for (uint32_t n = 1; n <= PgeHighestNumber(); ++n) {
        GraphicRecord* g = PgeGetView(PgeMapGet(n));
        for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) != kKindText) continue;
            const uint8_t* item = ObjFindMainItem(g, e->offset);
            TextItemHead head;
            std::memcpy(&head, item, sizeof head);
            std::string text(reinterpret_cast<const char*>(item) + sizeof head, size_t(head.length));
            size_t at = text.find(from);
            if (at == std::string::npos) continue;
            text.replace(at, from.size(), to);
            ObjSetTextData(g, e->offset, text.data(), int32_t(text.size()));
            ++replaced;
        }
    }
    return replaced;
}

void FindAcrossPages(int runs) {
    SearchOptions = kFindIgnoreCase | kFindAllPages;
    for (int pages : {250, 500, 1000}) {
        MakeProject(pages, "", "Zielmotor M9");
        FindSetTextUTF8("zielmotor");
        char name[64];
        std::snprintf(name, sizeof name, "find next, %d pages", pages);
        BenchCompare(
            name, runs,
            [] {
                ShowFirstPage();
                if (FindNext(&gWindow, kFindForward) == 0) std::fprintf(stderr, "not found\n");
            },
            [] {
                if (BareSearch("Zielmotor") != 1) std::fprintf(stderr, "bare: not found\n");
            },
            "bare byte search");
        ProjectDispose();
    }
}

void ReplaceAllPages(int runs) {
    SearchOptions = kFindIgnoreCase | kFindAllPages;
    MakeProject(1000, "Zylinderhub M1", "");
    // Each run turns the word into the other one, so every run replaces on every page.
    static bool toMotor = false;
    BenchCompare(
        "replace all, 1000 pages", runs,
        [] {
            FindSetTextUTF8(toMotor ? "kolbenweg" : "zylinderhub");
            ReplaceSetTextUTF8(toMotor ? "Zylinderhub" : "Kolbenweg");
            toMotor = !toMotor;
            ShowFirstPage();
            FindReplaceAll(&gWindow);
        },
        [] {
            BareReplace("Zylinderhub", "Kolbenweg");
            BareReplace("Kolbenweg", "Zylinderhub");
        },
        "bare replace (twice)");
    std::printf("  texts with Zylinderhub: %d, with Kolbenweg: %d\n", BareSearch("Zylinderhub"),
                BareSearch("Kolbenweg"));
    ProjectDispose();
}

void CopyPaste(int runs) {
    PasteboardUsePrivateClipboard(true);
    for (int count : {1250, 2500, 5000}) {
        GraphicRecord* g = GraphicCreatePage(1, 0);
        g->page = {0, 0, 4000, 3000};
        g->draw = {40, 40, 3920, 2920};
        PenReset();
        for (int i = 0; i < count; ++i) {
            float x = float(40 + (i % 100) * 38), y = float(40 + (i / 100) * 56);
            if (i % 2)
                ObjNewRect(g, x, y, 30, 20, kStatusSelected);
            else
                ObjNewLine(g, x, y, x + 30, y + 40, kStatusSelected);
        }
        int32_t objects = ObjIndexCount(g);
        auto ours = [&] {
            ClipboardCopy(g);
            ClipboardPaste(g, 0);
        };
        // Outside the time: the page's own objects selected again, and after a paste the pasted objects taken out,
        // so that every run copies the same page.
        auto prepare = [&] {
            GraphicSelectAll(g);
            for (int32_t i = objects + 1; i <= ObjIndexCount(g); ++i)
                ObjIndexEntry(g, i)->status &= ~kStatusSelected;
        };
        auto removePasted = [&] {
            for (int32_t i = ObjIndexCount(g); i > objects; --i)
                ObjDelete(g, ObjIndexEntry(g, i));
            GraphicPurgeDeleted(g);
        };
        auto baseline = [&] {
            DataBuffer* pdf = GraphicSelectionToPDFData(g);
            ReleaseRef(pdf);
            std::vector<uint8_t> once(DataBytes(g->stream), DataBytes(g->stream) + DataLength(g->stream));
            std::vector<uint8_t> twice(once);
            if (twice.size() != once.size()) std::fprintf(stderr, "copy\n");
        };
        std::vector<double> a, b, ratios;
        for (int run = 0; run <= runs; ++run) {
            prepare();
            double ta = BenchTime(ours);
            removePasted();
            prepare();
            double tb = BenchTime(baseline);
            if (run == 0) continue; // warm-up
            a.push_back(ta);
            b.push_back(tb);
            ratios.push_back(tb > 0 ? ta / tb : 0);
        }
        std::printf("copy and paste, %-12d ours %9.2f ms   selection PDF + bytes %9.2f ms   ratio %.3f   (%d runs, "
                    "medians)\n",
                    objects, BenchMedian(a) * 1e3, BenchMedian(b) * 1e3, BenchMedian(ratios), runs);
        std::fflush(stdout);
        GraphicDispose(g);
    }
    PasteboardUsePrivateClipboard(false);
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    WindowBarActions actions;
    actions.showPage = ShowPage;
    WindowBarActionsInstall(actions);
    FindTextCreate();
    ReplaceTextCreate();
    FindAcrossPages(runs);
    ReplaceAllPages(runs);
    CopyPaste(runs);
    return 0;
}
