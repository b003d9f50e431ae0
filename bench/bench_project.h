// An empty project record for the benchmarks that fill the project tables themselves: every page shown, page
// numbers up to 9999, the tables and the project extension made.
#pragma once

#include "core/page_table.h"
#include "core/project.h"

inline void BenchOpenEmptyProject() {
    ProZeroRecord();
    PgeMapClear();
    pro.hide = 65535;
    pro.pages = 9999;
    ProCreateTables();
    ProjectExtCreate();
}
