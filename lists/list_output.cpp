// List printing and export: the forms first, then the installed print or export job.
#include "lists/list_output.h"

#include <utility>

#include "core/window_record.h"
#include "lists/list_window.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/list_output_dialogs.h"

namespace {

constexpr int32_t kListOutputForm = 8280;
constexpr int32_t kMessageNotSupported = 833;

ListOutputJobs gJobs;

// The list's name in the message that the job is not available.
void TellNotAvailable(ListWindowRecord* r) {
    ShortString name{};
    GetListText(name, int32_t(WindowRecordKind(&r->head)), 10, 0);
    AlertShowMessage(kMessageNotSupported, nullptr, &name);
}

} // namespace

ListOutputJobs ListOutputJobsInstall(ListOutputJobs jobs) {
    return std::exchange(gJobs, std::move(jobs));
}

int32_t ListPrint(ListWindowRecord* r) {
    if (!r || DialogRunListPrint(r, kListOutputForm) < 1) return 0;
    if (gJobs.print)
        gJobs.print(r);
    else
        TellNotAvailable(r);
    return 0;
}

int32_t ListExport(ListWindowRecord* r) {
    if (!r || DialogRunListExport(r, kListOutputForm) < 1) return 0;
    if (gJobs.exportText)
        gJobs.exportText(r);
    else
        TellNotAvailable(r);
    return 0;
}

void ListPrintWindow(Win* window) {
    static_cast<void>(ListPrint(ListRecordOf(window)));
}

void ListExportWindow(Win* window) {
    static_cast<void>(ListExport(ListRecordOf(window)));
}
