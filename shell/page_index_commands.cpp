// Page commands of the page index: each ends an open cell or search first, then works on the project through the
// schematic window's page actions.
#include "shell/page_index_commands.h"

#include <vector>

#include "core/graphic_window.h"
#include "core/page_table.h"
#include "core/window_layer.h"
#include "editing/apply_page_fields.h"
#include "library/library_folder.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/page_index.h"
#include "platform/win.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/print_commands.h"
#include "shell/project_lifecycle.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {

constexpr int32_t kPanelInsertPage = 18;
constexpr int32_t kMessageNoExtension = 840;

// The open field of the index is closed first; false when it stays open (its text was refused).
bool EndEditing(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    return r == nullptr || ListEndEditingOrSearch(r) == 0;
}

void AfterChange(Win* window) {
    if (ListRecordOf(window)) {
        CatalogRefreshWindow(window);
        ListRedrawTable(window);
    }
    MenuUpdateFront();
}

} // namespace

void CatalogNewPage(Win* window) {
    Win* schematic = GraphicSchematicWindow();
    if (!EndEditing(window) || !schematic) return;
    PageNewCommand(schematic);
    AfterChange(window);
}

void CatalogInsertFile(Win* window) {
    Win* schematic = GraphicSchematicWindow();
    if (!EndEditing(window) || !schematic) return;
    PageInsertCommand(schematic);
    AfterChange(window);
}

void CatalogDeleteMarked(Win* window) {
    Win* schematic = GraphicSchematicWindow();
    if (!EndEditing(window) || !schematic) return;
    std::vector<int32_t> numbers;
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if ((PgeGetFlags(i) & kPageMarked) && PgeGetNumber(i) > 0) numbers.push_back(PgeGetNumber(i));
    if (numbers.empty() || !AlertConfirmDeletePages(int32_t(numbers.size()))) return;
    for (int32_t n : numbers) {
        PageRangeAnswer answer{};
        answer.first = answer.last = n;
        answer.confirmed = true;
        PageDeleteCommand(schematic, answer);
    }
    AfterChange(window);
}

void CatalogGoToPage(int32_t number) {
    Win* schematic = GraphicSchematicWindow();
    if (!schematic || PgeMapGet(uint32_t(number)) == 0) return;
    WindowShowAndSelect(schematic);
    // The page shown before is left (its mark cleared, its drawing let go when unchanged) and an open text edit is
    // committed first.
    GraphicWindowRecord* w = GraphicWindowRecordOf(schematic);
    if (schematic == ProjectWindow)
        WindowGoToPage(w ? w->graphic : nullptr, number);
    else
        DocShowPageNumber(schematic, number);
}

void CatalogInsertFileAt(Win* window, int32_t number) {
    Win* schematic = GraphicSchematicWindow();
    if (!EndEditing(window) || !schematic) return;
    // The panel starts where a template was last opened or saved, else in the templates shipped with the program.
    std::string file = PanelOpenAny(PageFileTypes(), kPanelInsertPage, LibraryTemplatesFolder());
    if (file.empty()) return;
    if (FileNameExtension(file).empty()) {
        AlertFileMessage(file, kMessageNoExtension);
        return;
    }
    PageNewAnswer answer;
    answer.confirmed = true;
    answer.number = number;
    answer.format = PageNewProposal(schematic).format;
    PageInsertCommand(schematic, file, answer);
    AfterChange(window);
}

void CatalogPrintMarked() {
    if (GraphicSchematicWindow() && PgeCountMarked() > 0) static_cast<void>(PageIndexPrintPages());
}

void PageIndexCommandsInstall() {
    CatalogPageCommandsInstall({CatalogNewPage, CatalogInsertFile, CatalogDeleteMarked,
                                [](Win*) { CatalogPrintMarked(); }, CatalogGoToPage, CatalogInsertFileAt,
                                [](Win* window) {
                                    MenuUpdateFileMenu(window);
                                    MenuUpdatePageMenu(window);
                                }});
    CatalogPageEdits edits{};
    edits.index = EditApplyPageIndex;
    edits.sign = EditApplyPageSign;
    edits.created = EditApplyPageCreated;
    edits.modified = EditApplyPageModified;
    edits.anl = EditApplyPageAnl;
    edits.ort = EditApplyPageOrt;
    edits.text = EditApplyPageText;
    edits.afterRenumber = [] {
        if (EditPageNumberSaveHook) EditPageNumberSaveHook();
    };
    CatalogPageEditsInstall(edits);
}
