// The toolbars of the smaller editions' windows and the commands they run.
#include "shell/page_window_bars.h"

#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/window_kinds.h"
#include "core/window_parts.h"
#include "editing/page_number_field.h"
#include "editing/text_edit_hooks.h"
#include "lists/list_window.h"
#include "platform/win.h"
#include "shell/doc_commands.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "ui/item_bar.h"

namespace {

// Builds the toolbars of drawing windows and runs what is clicked in them. The finished bar is
// kept in the window record's toolBar; the two functions that store one dispose of the old bar
// first, and a resize recomputes the frame and lays the items out again. A click passes from
// PageDocumentToolbarClick, which ends any editing and finds the item, to
// PageDocumentToolbarCommand, which opens a list window or hands the number on to
// DocToolbarCommand. A null window or record makes these entry points return without doing
// anything.
constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;
// Icon buttons of the smallest edition's toolbar: visible and enabled.
constexpr uint32_t kShortToolbarButton = 16640;
// Stops the build if the flag values change so that the literal 16640 no longer equals their
// combination.
static_assert(kShortToolbarButton == kVisibleEnabled);

// The middle edition's toolbar: six buttons, a flexible space that leaves the page-number label and field their room
// at the right edge, the label and the field.
ItemBar* MiddleToolbarCreate(Win* window, const FloatRect& frame) {
    // The 9 matches the items appended below: two groups of three buttons, the space, the label
    // and the field. Change both together.
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 9);
    if (bar == nullptr) return nullptr;
    float x = 8;
    for (int32_t id : {kDocCommandSaveAs, kDocCommandExport, kDocCommandPrint})
        x = ItemBarAppendIconButton(bar, x, 4, id, 0, kVisibleEnabled);
    x += 20;
    for (int32_t id : {kDocCommandDeviceList, kDocCommandPartsList, kDocCommandConnectionList})
        x = ItemBarAppendIconButton(bar, x, 4, id, 0, kVisibleEnabled);
    // The returned x is not taken here, so the label is appended at the same x as the space; the
    // flexible layout in PageDocumentToolbarCreate runs afterwards.
    ItemBarAppendCell(bar, x, 4, 0, 0, 1, int32_t(kPageNumberRoom), 0x4001);
    x = ItemBarAppendCell(bar, x, 20, 40, 17, kPageNumberLabelId, kWindowSchematic, 0x4030);
    ItemBarAppendEditField(bar, x, 20, 40, kPageNumberFieldId, kItemVisible);
    return bar;
}

ItemBar* SmallestToolbarCreate(Win* window, const FloatRect& frame) {
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 3);
    if (bar == nullptr) return nullptr;
    float x = 8;
    for (int32_t id : {kDocCommandSaveAs, kDocCommandExport, kDocCommandPrint})
        x = ItemBarAppendIconButton(bar, x, 4, id, 0, kShortToolbarButton);
    return bar;
}

} // namespace

ItemBar* PageDocumentToolbarCreate(Win* window, const FloatRect& frame) {
    // Every edition other than Fennik gets the nine-item bar.
    ItemBar* bar =
        EditionCurrent() == Edition::Fennik ? SmallestToolbarCreate(window, frame) : MiddleToolbarCreate(window, frame);
    if (bar == nullptr) return nullptr;
    FloatRect laid = frame;
    ItemBarLayoutFlexible(bar, laid);
    ItemBarSetHeight(bar, kToolbarHeight);
    return bar;
}

int32_t GraphicWindowToolbarCreate(GraphicWindowRecord* w) {
    if (w == nullptr) return 0;
    ItemBarDispose(w->toolBar);
    // Cleared before the frame is computed and the new bar is built, so the record never points at
    // the freed bar. It also keeps SymbolWindowToolbarCreate, which disposes of toolBar itself,
    // from freeing the same bar twice.
    w->toolBar = nullptr;
    FloatRect frame;
    GraphicWindowToolbarFrame(frame, w);
    if (WindowRecordKind(&w->head) == kWindowSchematic)
        w->toolBar = SchematicToolbarCreate(w->head.window, frame);
    else
        SymbolWindowToolbarCreate(w);
    return 0;
}

int32_t SymbolWindowToolbarCreate(GraphicWindowRecord* w) {
    if (w == nullptr) return 0;
    ItemBarDispose(w->toolBar);
    w->toolBar = SymbolToolbarCreate(w->head.window, FloatRect{0, 0, 0, 0});
    return 0;
}

void GraphicWindowToolbarResize(GraphicWindowRecord* w) {
    if (w == nullptr || w->toolBar == nullptr) return;
    FloatRect frame;
    GraphicWindowToolbarFrame(frame, w);
    // The height is fixed, whatever height the computed frame came with.
    frame.h = kToolbarHeight;
    ItemBarSetFrame(w->toolBar, frame);
    FloatRect laid = frame;
    ItemBarLayoutFlexible(w->toolBar, laid);
    ItemBarInvalidate(w->toolBar);
}

int32_t DocToolbarCommand(Win* window, int32_t command) {
    if (window == nullptr) return 0;
    // The results of the three commands are dropped, so the 0 returned says nothing about success.
    switch (command) {
    case kDocCommandSaveAs:
        static_cast<void>(DocSaveAs(window));
        break;
    case kDocCommandExport:
        static_cast<void>(DocExport(window));
        break;
    case kDocCommandPrint:
        static_cast<void>(DocPrint(window));
        break;
    default:
        break;
    }
    return 0;
}

void PageDocumentToolbarCommand(GraphicWindowRecord* w, int32_t id) {
    if (w == nullptr) return;
    // In other editions the three list numbers fall through to DocToolbarCommand, which ignores
    // them.
    if (EditionCurrent() == Edition::Dornel &&
        (id == kDocCommandDeviceList || id == kDocCommandPartsList || id == kDocCommandConnectionList)) {
        // The list windows of the middle edition: 592 device list (kind 5), 593 parts list (6), 595 connections (8).
        static_cast<void>(ListWindowShow(uint32_t(id - 587)));
    } else {
        DocToolbarCommand(w->head.window, id);
    }
    MenuUpdateFront();
}

void PageDocumentToolbarClick(GraphicWindowRecord* w, float x, float y) {
    // A window without a drawing record ignores the click.
    if (w == nullptr || w->graphic == nullptr || w->toolBar == nullptr) return;
    // A nonzero result abandons the click before any item is looked up, so no command runs while
    // editing has not ended.
    if (GraphicWindowEndEditing(w) != 0) return;
    int32_t i = 0;
    int32_t hit = ItemBarHitTest(w->toolBar, x, y, i);
    if (hit == kHitPress) {
        // Tracking gives 0 when no command is to run.
        int32_t id = ItemBarTrack(w->toolBar, FloatPoint{x, y}, i);
        if (id != 0) PageDocumentToolbarCommand(w, id);
    } else if (hit == kHitField && ItemBarGetItemId(w->toolBar, i) == kPageNumberFieldId) {
        if (PageNumberFieldOpen(w, i) != nullptr) MenuUpdateFront();
    }
}
