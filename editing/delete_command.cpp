/*
 * Deletes a record's selection as one command: it refuses an empty selection, records the undo
 * step while the objects still exist, then deletes them and refreshes marks, preview and info.
 */
#include "editing/delete_command.h"

#include "core/modified_marks.h"
#include "core/object_store.h"
#include "editing/info_bar_hooks.h"
#include "editing/selection_delete.h"
#include "editing/undo.h"
#include "editing/wires.h"
#include "render/selection.h"

bool SelectionDeleteCommand(GraphicRecord* g, uint32_t windowOptions) {
    if (!g || !g->objects || GraphicSelectionCount(g) < 1) return false;
    GraphicWireModeReset(g, windowOptions);
    GraphicCompact(g);
    UndoRecordDelete(g);
    SelectionDelete(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    GraphicRefreshInfo(g);
    return true;
}
