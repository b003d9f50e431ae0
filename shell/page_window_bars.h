// The toolbars of the smaller editions' windows and the commands they run. A page document's schematic window shows
// one page: the middle edition's toolbar holds Save As, Export, Print, the three list-window buttons and, packed to
// the right edge, the page-number label and field; the smallest edition's only the first three buttons. Neither has
// page navigation.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"

struct GraphicWindowRecord;
struct ItemBar;
struct Win;

// Command numbers of the page document's toolbar.
constexpr int32_t kDocCommandSaveAs = 515, kDocCommandExport = 517, kDocCommandPrint = 518;
// The middle edition's list-window buttons: device list, parts list, connection list.
constexpr int32_t kDocCommandDeviceList = 592, kDocCommandPartsList = 593, kDocCommandConnectionList = 595;
// The label cell before the page-number field, and the room its flexible space leaves for the two.
constexpr int32_t kPageNumberLabelId = 100;
constexpr float kPageNumberRoom = 100;

// The schematic toolbar of the current smaller edition (the middle edition's nine items or the smallest edition's
// three buttons), 54 high, in the frame's width; none when the memory cannot be had.
ItemBar* PageDocumentToolbarCreate(Win* window, const FloatRect& frame);
// Builds the window's toolbar for its kind and the current edition into the record (a bar it had is freed; no bar
// field may be open over it); 0.
int32_t GraphicWindowToolbarCreate(GraphicWindowRecord* w);
// The symbol editor's toolbar; the smallest edition's has no article-types button. 0.
int32_t SymbolWindowToolbarCreate(GraphicWindowRecord* w);
// Gives the toolbar the window's width (height 54), lays its flexible items out again and redraws it.
void GraphicWindowToolbarResize(GraphicWindowRecord* w);
// 515 Save As, 517 Export, 518 Print for the window (the page document's own DocSaveAs, DocExport and DocPrint,
// as the File menu runs them); every other number is ignored. 0.
int32_t DocToolbarCommand(Win* window, int32_t command);
// A numbered command of a page document's toolbar: the middle edition's list buttons open (or bring to the front)
// their list window; everything else goes to DocToolbarCommand.
void PageDocumentToolbarCommand(GraphicWindowRecord* w, int32_t id);
// A click in a page document's toolbar (content coordinates): a button is tracked and its number run when released
// over it; a click on the page-number field opens it for typing.
void PageDocumentToolbarClick(GraphicWindowRecord* w, float x, float y);
