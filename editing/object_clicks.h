// Gestures that act on one object rather than on the selection: the context menu made for the object under the
// pointer, the double-click that opens the object's editor (in-place text editing, the list settings or the logo
// dialog, the rail element's own handling), and the Command-click that follows an object's link to another page of
// the project or, for texts marked as hyperlinks, to a web address in the desktop's browser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "platform/gfx.h"

struct GraphicWindowRecord;
struct Menu;
struct View;
struct WinMouseEvent;

// ---- What the shell does for these gestures; installed at start-up ----
struct ObjectClickServices {
    // Shows the page record index in the record's window: 0 when it is the record's own page or below 1, else 1.
    int32_t (*pageGoTo)(GraphicRecord* g, uint32_t pageIndex) = nullptr;
    // Makes the text tool the window's current tool.
    void (*selectTextTool)(GraphicWindowRecord* w) = nullptr;
    // Hands a web address to the desktop's browser; true when it was opened.
    bool (*openURL)(const std::string& url) = nullptr;
};
ObjectClickServices ObjectClickServicesInstall(const ObjectClickServices& services);

// ---- Context menu ----
// A context click at (x, y) in page-view points: the object there is selected for its menu, which pops up; the
// selection is dropped afterwards except on a rail element.
void ContextClick(GraphicWindowRecord* w, float x, float y);
inline constexpr auto& ToolContextClick = ContextClick;
// The menu for the record's current object (selIndex); none when the object has none. The items carry their
// actions.
Menu* ContextMenuFor(GraphicRecord* g);
// The menu of a field object or a list table, which the editions make differently; none for other objects.
Menu* ObjContextMenu(GraphicRecord* g, ObjectEntry* e);
// That menu popped up at the point in the view (the page view of a context click).
void ObjectContextMenu(GraphicRecord* g, View* view, GfxPoint where);

// ---- Double-click ----
// Opens the in-place editor on the entry and makes the text tool current; the index of the edited entry, 0 when no
// editor opened.
int32_t EditTextAt(GraphicRecord* g, int32_t index);
// The list table's settings dialog; on OK one undo step and the settings applied. True when applied.
bool ListSettingsEdit(GraphicRecord* g, int32_t index);
// The logo dialog; on OK with a logo the project holds, the project's logo, the preference and the page's logos
// follow. True when the logo was set.
bool LogoChoose(GraphicRecord* g, int32_t index);

// ---- Links ----
// A Command-click at (x, y) in page-view points on a page: true when a link there was followed.
bool CommandClickLink(GraphicWindowRecord* w, float x, float y);
inline constexpr auto& ToolFollowLink = CommandClickLink;
// Follows the link of entry index: a hyperlink text to its web address, anything else to the page it refers to.
bool FollowLink(GraphicRecord* g, int32_t index);
// The page number the entry refers to (a partner's page, a list row's page, a page field's neighbour); 0 none.
int32_t SymRefPartnerPage(GraphicRecord* g, ObjectEntry* entry);
// Goes to the page the entry refers to; beeps when that is the page shown. True when another page was shown.
bool JumpToReferencedPage(GraphicRecord* g, ObjectEntry* entry);
// The web address text of a hyperlink entry (UTF-8); empty when it has none.
std::string HyperlinkText(GraphicRecord* g, ObjectEntry* entry);
// The address as the browser gets it: "http://" in front of one that begins with "www". Empty when it cannot be
// a web address (fewer than 4 characters, control characters) or is of a kind a page's link may not open: only
// http, https and mailto addresses, and file addresses of the program's own documents, are opened.
std::string HyperlinkURL(std::string_view text);
// Opens the address through the installed service; false when it was refused or failed (nothing is shown).
bool OpenHyperlink(std::string_view text);
