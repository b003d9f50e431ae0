// Dumps of state that is no table record: the edit, selection and view fields of a drawing record and its window,
// a list window's and the library window's position, the project's editing clock and facts about the machine.
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/window_info_hooks.h"
#include "core/window_record.h"
#include "diagnostics/app_info.h"
#include "library/articles.h"
#include "platform/sys.h"
#include "platform/win.h"

namespace {

void RectLine(AppInfoBlock& block, std::string_view label, const FloatRect& r) {
    block.Rect(label, {r.x, r.y, r.w, r.h});
}

// Both callers come here after ListWindowGetInfo has returned true, so info holds real values when
// the five numbers are read.
void ListBlock(std::string& text, const ListWindowInfo& info) {
    AppInfoBlock block;
    block.CR()
        .Number("Rows count ", info.rows)
        .Number("count ", info.count)
        .Number("entry ", info.entry)
        .Number("col ", info.col)
        .Number("row ", info.row);
    AppInfoAppend(text, block);
}

// The name as a short string of at most n bytes, cut at a character boundary.
std::string Cut(const std::string& s, size_t n) {
    return ShortStringToStd(ShortStringFrom(s, n));
}

} // namespace

// A null record adds nothing. Otherwise three blocks are filled side by side and appended at the
// end in the order edit, page, view, so the order of the text depends on the three appends and not
// on the order of filling.
void AppInfoDumpEditState(std::string& text, const GraphicRecord* g) {
    if (!g) return;
    AppInfoBlock edit, page, view;
    edit.Number("editIndex ", g->editIndex)
        .Number("editCaret ", g->editCaret)
        .Number("editRange.loc ", g->editRangeLoc)
        .Number("editRange.len ", g->editRangeLen)
        .Number("selIndex ", g->selIndex)
        .Number("selCount ", g->selCount)
        .Number("objIndex ", g->objIndex)
        .Number("objPart ", g->objPart)
        .Number("objKind ", g->objKind)
        .Number("fldKind ", g->fldKind);
    page.Number("pageFormat ", g->pageFormat).Number("pageNumber ", g->pageNumber).Number("dateFormat ", g->dateFormat);
    view.Number("res ", g->res);
    RectLine(view, "view ", g->view);
    RectLine(view, "page ", g->page);
    RectLine(view, "draw ", g->draw);
    RectLine(view, "pfad ", g->pfad);
    view.Point("null ", g->null.x, g->null.y).Number("grid ", g->grid);
    // The unit value is itself the index into this table: 0 gives "unit [pt]" and 4 gives "unit
    // [m]". The range test has to stay in step with the table's length; a value outside 0 to 4 is
    // written as a plain number instead of being looked up.
    static constexpr const char* kUnits[] = {"unit [pt]", "unit [mm]", "unit [cm]", "unit [dm]", "unit [m]"};
    if (g->unit >= 0 && g->unit <= 4)
        view.Line(kUnits[g->unit]);
    else
        view.Number("unit ", g->unit);
    view.Number("scale ", g->scale).Line("flags ", AppInfoBinary32(g->flags));
    AppInfoAppend(text, edit);
    AppInfoAppend(text, page);
    AppInfoAppend(text, view);
}

void AppInfoDumpGraphicWindow(std::string& text, WindowRecord* record) {
    uint32_t kind = WindowRecordKind(record);
    // The kind test must come before the cast below: a record of one of these two kinds is what
    // may be read as a GraphicWindowRecord.
    if (kind != kWindowSymbolEditor && kind != kWindowSchematic) return;
    auto* w = reinterpret_cast<GraphicWindowRecord*>(record);
    if (!w->graphic) return;
    AppInfoDumpEditState(text, w->graphic);
    // A window without a page view still gets its option bits and shows a clip of four zeros.
    GfxRect frame = w->pageView ? ViewGetFrame(w->pageView) : GfxRect{0, 0, 0, 0};
    AppInfoBlock window;
    window.Line("option ", AppInfoBinary32(w->option))
        .Rect("clip ", {float(frame.x), float(frame.y), float(frame.w), float(frame.h)});
    AppInfoAppend(text, window);
}

void AppInfoDumpListWindow(std::string& text, Win* window) {
    ListWindowInfo info;
    // When the window yields no list information, nothing is appended, not even a heading.
    if (ListWindowGetInfo(window, info)) ListBlock(text, info);
}

void AppInfoDumpArticleWindow(std::string& text, Win* window, const ArtDatabase& database) {
    std::string file = database.file;
    // Keeps what follows the last slash: "a/b/parts.db" becomes "parts.db". A name without a slash
    // is kept whole.
    size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) file = file.substr(slash + 1);
    uint32_t count = database.articles ? uint32_t(RecordArrayCount(database.articles)) : 0;
    AppInfoBlock block;
    // The line labelled Status carries the article count in hexadecimal, so ten articles show as a
    // value ending in A. A database whose article array is null counts as 0.
    block.Line(Cut(file, 255)).Line("Status     ", AppInfoHex8(count));
    AppInfoAppend(text, block);
    ListWindowInfo info;
    // The list part is independent of the block above: if the window gives no information, the
    // file name and the count remain in the text.
    if (ListWindowGetInfo(window, info)) ListBlock(text, info);
}

void AppInfoDumpLibraryWindow(std::string& text, Win* libraryWindow) {
    LibraryWindowInfo info;
    // Leaves before the version line is written, so a failed query adds nothing at all.
    if (!LibraryWindowGetInfo(libraryWindow, info)) return;
    AppInfoBlock first, second;
    first.Line("Version 6").Number("secIndex", info.secIndex).Number("secCount", info.secCount);
    second.Number("gruIndex", info.gruIndex)
        .Number("gruCount", info.gruCount)
        .Number("symIndex", info.symIndex)
        .Number("symCount", info.symCount);
    AppInfoAppend(text, first);
    AppInfoAppend(text, second);
}

void AppInfoDumpProjectTime(std::string& text) {
    AppInfoBlock block;
    // Ticks are divided by 60 as integers, which drops the part of a second: 659 ticks show as 10.
    block.Number("Time start ", pro.timeStart)
        .Number("Time delay ", pro.timeDelay)
        .Number("Current sec", int32_t(SysTicks() / 60))
        .Number("doc time  ", int32_t(pro.docTime));
    AppInfoAppend(text, block);
}

void AppInfoDumpMachine(std::string& text) {
    ShortString machine, user;
    // Both short strings are filled by these calls and must be, before the block below converts
    // them.
    MachineGetName(machine);
    UserGetShortName(user);
    AppInfoBlock names;
    // The full name is limited to 31 bytes through Cut, so a multi-byte character at the limit is
    // dropped whole and not split.
    names.Line(ShortStringToStd(machine))
        .Line(ShortStringToStd(user))
        .Line(Cut(SysUserFullName(), 31))
        .Line(SysVersionText());
    AppInfoAppend(text, names);

    // The processor facts Linux tells; what it has no value for reads "unknown".
    const std::string unknown = " unknown";
    AppInfoBlock facts;
    facts.Line("MacOS", unknown);
    uint64_t hz = SysProcessorHz();
    // A speed of 0 stands for "not known" and gives one line instead of the two for Hz and MHz.
    if (hz > 0) {
        // Clocks above 2^31 Hz are common: the speed is written as an unsigned number, never wrapped.
        facts.Line("CPU Speed", " " + std::to_string(hz) + " Hz");
        // Integer division rounds down: 2999999999 Hz is written as 2999 MHz.
        facts.Line("CPU Speed", " " + std::to_string(hz / 1000000) + " MHz");
    } else {
        facts.Line("CPU Speed", unknown);
    }
    facts.Line("Bus Speed", unknown).Line("Mac Type", unknown);
    std::string architecture = SysMachineArchitecture();
    facts.Line("CPU Type ", architecture.empty() ? "unknown" : architecture);
    int32_t family = SysProcessorFamily();
    // The test is for a negative family, so 0 is still shown as a value.
    facts.Line("CPU Family ", family >= 0 ? AppInfoHex4(uint32_t(family)) : "unknown");
    facts.Line("Carbon", unknown);
    AppInfoAppend(text, facts);
}
