// The table of list-window kinds the engine serves and their hooks.
#include "core/window_kinds.h"
#include "lists/article_window.h"
#include "lists/cabinet_window.h"
#include "lists/connection_list.h"
#include "lists/device_list.h"
#include "lists/list_window.h"
#include "lists/page_index.h"
#include "lists/parts_list.h"
#include "lists/terminal_plan.h"

// Maps a window kind to the hook table through which the shared list code reaches what differs by
// kind, such as the record output in a row and its cell texts. Any other kind gives nullptr, so
// callers must test the result before using a hook.
const ListKindHooks* ListHooksOf(uint32_t kind) {
    switch (kind) {
    case kWindowPageIndex:
        return &kPageIndexHooks;
    case kWindowDeviceList:
        return &kDeviceListHooks;
    case kWindowPartsList:
        return &kPartsListHooks;
    case kWindowTerminalPlan:
        return &kTerminalPlanHooks;
    case kWindowConnectionList:
        return &kConnectionListHooks;
    case kWindowCabinet:
        return &kCabinetHooks;
    case kWindowArticles:
        return &kArticleWindowHooks;
    default:
        return nullptr;
    }
}
