// Modified marks of drawing records, pages and the project.
#include "core/modified_marks.h"

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "platform/win.h"

namespace {

// The single-page editions keep the modified state in the document's window alone.
bool PageDocuments() {
    // Any edition other than the one named here counts as single-page, so an added edition gets
    // the window-only marks by default.
    return EditionCurrent() != Edition::Zarvo;
}

} // namespace

void GraphicMarkModified(GraphicRecord* g) {
    if (!g) return;
    if (PageDocuments()) {
        if (g->window) WinSetModified(g->window, true);
        return;
    }
    g->modifyDate = DateGetToday();
    if (g->window) WinSetModified(g->window, true);
    // The page is marked through the record's owner, so a page view without a positive owner marks
    // only its date and window.
    if ((g->kind & kGraphicPage) && g->owner > 0) {
        PgeSetFlags(uint32_t(g->owner), kPageModified);
        pro.flags |= kProModified;
    }
}

void GraphicClearModified(GraphicRecord* g) {
    if (g && g->window) WinSetModified(g->window, false);
}

void GraphicUpdatePreview(GraphicRecord* g) {
    // Page documents have no page previews.
    if (!g || !(g->kind & kGraphicPage) || PageDocuments()) return;
    // The thumbnail belongs to the schematic window, which need not be the window of the record
    // that changed.
    WindowRefreshThumbnail(GraphicSchematicWindow());
}

void ProMarkModified() {
    if (PageDocuments()) {
        Win* front = FrontDocumentWindow();
        // The kind is checked because the front document window may show something other than a
        // schematic.
        if (front && WindowRecordKind(WindowGetRecord(front)) == kWindowSchematic) WinSetModified(front, true);
        return;
    }
    pro.modify = DateGetToday();
    if (Win* window = GraphicSchematicWindow()) WinSetModified(window, true);
    pro.flags |= kProModified;
}

void ProMarkSaved() {
    if (Win* window = GraphicSchematicWindow()) WinSetModified(window, false);
    // Only the project's flag is cleared; the kPageModified flags set by GraphicMarkModified stay
    // on the pages.
    pro.flags &= ~kProModified;
}

int32_t PgeCheckNumber(int32_t number) {
    // The range is checked first, so the page map is asked only about numbers from 1 to pro.pages.
    if (number < 1 || uint32_t(number) > pro.pages) return kMessagePageNumberRange;
    if (PgeMapGet(uint32_t(number)) != 0) return kMessagePageNumberUsed;
    return 0;
}
