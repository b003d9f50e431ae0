// The life of the open project's record.
#include "shell/project_reset.h"

#include "core/dates.h"
#include "core/designations.h"
#include "core/page_table.h"
#include "core/project.h"
#include "shell/preferences.h"

// Starts and ends the global project record: both paths zero it and clear the page map, but only
// the start then sets defaults, so a negative page limit such as -1 becomes 0 instead of wrapping
// to 4294967295.
void ProInitFromPreferences() {
    ProZeroRecord();
    PackedDate today = DateGetToday();
    pro.create = today;
    pro.modify = today;
    pro.option = prf.PrfDocOption;
    pro.newPageFormat = int16_t(prf.PrfPageFormat);
    pro.norm = prf.PrfKenNormIdx;
    pro.hide = 65535;
    pro.deviceSort = 4;
    pro.logo = prf.PrfLogo;
    pro.pages = prf.PrfMaxPages > 0 ? uint32_t(prf.PrfMaxPages) : 0;
    pro.connum = prf.PrfConNumber;
    ProSetBmkFlags(prf.PrfKenFmtIdx);
    PgeMapClear();
}

// Releases come before the zeroing, which would wipe what the record still holds. A caller that
// passed pro.url by reference, as ProjectRestoreChoose does, finds that string empty afterwards.
void ProjectDispose() {
    pro.url.clear();
    ProDisposeTables();
    ProFreePrint();
    ProjectExtFree();
    ProZeroRecord();
    PgeMapClear();
}
