// Window layer: queries over the program's windows through their records (kind, number, tag), titles and the proxy
// file, the cascade of new windows, redraw after a resize, mouse drag thresholds, scroll-bar steps and the page-map
// walks that the page-based windows need.
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"
#include "core/window_record.h"
#include "platform/gfx.h"

struct View;

// ---- Records and queries ----
uint32_t GetWindowKind(Win* window); // 0 for no window or no record
void WindowSetNumber(Win* window, uint32_t number);
uint32_t WindowGetNumber(Win* window);
// The window tag ('wDoc', 'wSym', 'wTab', 'wLib') stored under the edition's signature and 'Kind'.
void WindowSetTag(Win* window, uint32_t tag);
uint32_t WindowGetTag(Win* window); // 0 when none
// The 'wDoc', 'wSym', 'wTab' or 'wLib' tag that belongs to a window kind; 0 for an unknown kind.
uint32_t WindowTagForKind(uint32_t kind);

// First window with a kind, walking from the frontmost visible document window (hidden windows after it count).
Win* FrontDocumentWindow();
// The same walk from the frontmost document window, hidden ones included.
Win* FrontDocumentWindowAny();
uint32_t FrontWindowKind();
// Number below 1: the frontmost document window; else the first window from there whose number matches.
Win* WindowFindByNumber(int32_t number);
int WindowCountKind(uint32_t kind);
void WindowShowAndSelect(Win* window);
bool WindowIsActive(Win* window);

// The window holding the open in-place text field, and the window of the last latched click.
extern Win* TextFieldOwnerWindow;
extern Win* LastClickedWindow;
// False only when the window holds the open text field and was not the last clicked; remembers the window.
bool WindowClickLatch(Win* window);

// ---- Titles, names and the proxy file ----
bool WindowGetTitle(Win* window, ShortString& out, int maximumLength);
std::string WindowCopyTitleTrimmed(Win* window);
int WindowSetTitle(Win* window, const ShortString& title);
int WindowSetTitleFromURL(Win* window, const std::string& path);
void WindowSetModified(Win* window, bool modified);
void WindowSetProxyURL(Win* window, const std::string& path); // nothing for an empty path or a missing file
std::string WindowCopyProxyURL(Win* window);
bool WindowIsShowingURL(Win* window, const std::string& path);
std::string WindowCopyDocumentName(Win* window);
void WindowGetDocumentFileName(Win* window, ShortString& out);
inline constexpr auto& WindowGetDisplayName = WindowGetDocumentFileName;
// Selects the first window of the kind, from the frontmost, that shows the file; true when one was found.
bool WindowSelectForURL(const std::string& path, uint32_t kind);
// "untitled", or "untitled N" while windows of the kind (2 or 3) are open and its counter has counted.
void DocGetUntitledName(ShortString& out, uint32_t kind);
// The counter of untitled windows of the kind (2 or 3); window creation counts it up.
int32_t& DocUntitledCounter(uint32_t kind);
std::string DefaultFileNameCreate(int32_t id);

// ---- Geometry, views and redraw ----
// The available screen area inset by dx and dy, 22 more units taken off the top.
void ScreenGetAvailableBounds(GfxRect& out, double dx, double dy);
View* WindowGetContentView(Win* window);
void WindowInvalRect(Win* window, const GfxRect& rect);
// Moves a new window's rectangle below and to the right of the windows of its kind that sit at the same place.
void WindowCascadeRect(GfxRect& rect, GfxPoint limit, uint32_t kind);

// ---- Mouse tracking ----
// 2 released, else the tracking result; the location in view coordinates.
int ViewTrackMouse(View* view, GfxPoint& where, double timeoutSeconds);
int WindowTrackMouse(Win* window, GfxPoint& where, double timeoutSeconds);
// Whether a press in the window's content becomes a drag: 0 when the button is released before the pointer moves
// beyond the threshold with the button held (only such moves count), else 2 when the x distance is the greater, 1
// otherwise.
int WindowDragThreshold(Win* window, double x, double y, double threshold);

// ---- Scroll bars ----
// Part 20 to 23 steps by a line or a page; returns old value - new value.
int32_t ScrollBarHandlePart(View* bar, int part, int32_t lineStep, int32_t pageStep);
int32_t ScrollBarScrollBy(View* bar, int32_t delta);

// ---- Page numbers in use (the page map of the open project) ----
uint32_t PgeMapCountRange(int32_t first, int32_t last);
int32_t PgeMapFirstUsed();
int32_t PgeMapLastUsed();
int32_t PgeMapPrevUsed(int32_t n);
int32_t PgeMapNextUsed(int32_t n);
int32_t PgeMapNearestUsed(int32_t n);
// The next number after the page's own that is not in use, wrapping from the last to 1; 0 when every one is used.
// In the single-page editions record 0 asks for the lowest free number from 1 up to 999 (0 when all are used).
int32_t PgeMapNextFree(uint32_t pageIndex);
