// Window layer: window queries through the records behind the windows' reference constants, titles, the cascade of
// new windows, drag thresholds, scroll-bar steps and the page-map walks.
#include "core/window_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "core/edition.h"
#include "core/file_services.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/status.h"
#include "platform/files.h"
#include "platform/win.h"
#include "texts/text_lookup.h"

Win* TextFieldOwnerWindow = nullptr;
Win* LastClickedWindow = nullptr;

namespace {
constexpr uint32_t kWindowTagKey = FourCC('K', 'i', 'n', 'd');
int32_t gUntitledSymbols = 0;
int32_t gUntitledSchematics = 0;

// The walk from a starting window through every window behind it.
template <typename F> Win* WindowWalk(Win* start, F&& match) {
    // The start window is tested too, and a null start simply yields null, so callers can pass the
    // front window without checking it.
    for (Win* w = start; w; w = WinNext(w)) {
        if (match(w)) return w;
    }
    return nullptr;
}

// Folds only the ASCII letters A to Z; other bytes, such as those of accented letters, must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root "/" keeps its only slash and
// gives an empty name, which callers have to handle.
std::string LastComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}
} // namespace

uint32_t GetWindowKind(Win* window) {
    return window ? WindowRecordKind(WindowGetRecord(window)) : 0;
}

void WindowSetNumber(Win* window, uint32_t number) {
    if (WindowRecord* r = window ? WindowGetRecord(window) : nullptr) r->number = number;
}

uint32_t WindowGetNumber(Win* window) {
    WindowRecord* r = window ? WindowGetRecord(window) : nullptr;
    return r ? r->number : 0;
}

void WindowSetTag(Win* window, uint32_t tag) {
    if (window) WinSetProperty(window, EditionSignature(), kWindowTagKey, &tag, sizeof tag);
}

uint32_t WindowGetTag(Win* window) {
    uint32_t tag = 0;
    if (!window || !WinGetProperty(window, EditionSignature(), kWindowTagKey, &tag, sizeof tag, nullptr)) return 0;
    return tag;
}

uint32_t WindowTagForKind(uint32_t kind) {
    switch (kind) {
    case kWindowLibrary:
        return FourCC('w', 'L', 'i', 'b');
    case kWindowSymbolEditor:
        return FourCC('w', 'S', 'y', 'm');
    case kWindowSchematic:
        return FourCC('w', 'D', 'o', 'c');
    default:
        // The seven list kinds, 4 to 10, share one tag, so the tag alone cannot tell them apart.
        return kind >= kWindowPageIndex && kind <= kWindowArticles ? FourCC('w', 'T', 'a', 'b') : 0;
    }
}

Win* FrontDocumentWindow() {
    return WindowWalk(WinFrontOfClass(WinClass::Document, true), [](Win* w) { return GetWindowKind(w) != 0; });
}

Win* FrontDocumentWindowAny() {
    return WindowWalk(WinFrontOfClass(WinClass::Document, false), [](Win* w) { return GetWindowKind(w) != 0; });
}

uint32_t FrontWindowKind() {
    return GetWindowKind(FrontDocumentWindow());
}

Win* WindowFindByNumber(int32_t number) {
    Win* front = WinFrontOfClass(WinClass::Document, false);
    if (number < 1) return front;
    // A window without a record reads as number 0, which cannot match here because number is at
    // least 1.
    return WindowWalk(front, [number](Win* w) { return WindowGetNumber(w) == uint32_t(number); });
}

int WindowCountKind(uint32_t kind) {
    int count = 0;
    // Windows passed over before the starting one have kind 0, so starting there misses none of a
    // real kind. Hidden windows are counted too.
    for (Win* w = FrontDocumentWindowAny(); w; w = WinNext(w))
        count += GetWindowKind(w) == kind;
    return count;
}

void WindowShowAndSelect(Win* window) {
    if (!window) return;
    // Skips the selection when the window is already visible and the foremost one with a kind.
    if (window != FrontDocumentWindowAny() || !WinIsVisible(window)) WinSelect(window);
}

bool WindowIsActive(Win* window) {
    return window && WinIsActive(window);
}

bool WindowClickLatch(Win* window) {
    // Decided before the window is remembered below. With the text field in A and the last click
    // in B, a click in A gives false; the next one in A gives true, because A is then the last
    // clicked.
    bool pass = !(window == TextFieldOwnerWindow && window != LastClickedWindow);
    LastClickedWindow = window;
    return pass;
}

bool WindowGetTitle(Win* window, ShortString& out, int maximumLength) {
    out.length = 0;
    if (!window) return false;
    std::string title = WinGetTitle(window);
    // A title that is too long is refused, not cut, and leaves out empty. The 255 limit holds
    // whatever maximum the caller passes, since a ShortString's length has to fit in one byte.
    if (int(title.size()) > maximumLength || title.size() > 255) return false;
    out = ShortStringFrom(title);
    return true;
}

std::string WindowCopyTitleTrimmed(Win* window) {
    std::string title = window ? WinGetTitle(window) : std::string();
    // Titles of list windows end in " (" and six characters and ")": the document name is what stands before.
    if (title.size() > 9) title.resize(title.size() - 9);
    return title;
}

int WindowSetTitle(Win* window, const ShortString& title) {
    if (!window) return -1;
    WinSetTitle(window, ShortStringToStd(title));
    return 0;
}

int WindowSetTitleFromURL(Win* window, const std::string& path) {
    std::string name = LastComponent(path);
    if (!window || name.empty()) return -1;
    WinSetTitle(window, name);
    return 0;
}

void WindowSetModified(Win* window, bool modified) {
    if (window) WinSetModified(window, modified);
}

void WindowSetProxyURL(Win* window, const std::string& path) {
    if (!window || path.empty() || !FilesExists(path)) return;
    WinSetProxyPath(window, path);
}

std::string WindowCopyProxyURL(Win* window) {
    return window ? WinGetProxyPath(window) : std::string();
}

bool WindowIsShowingURL(Win* window, const std::string& path) {
    std::string proxy = WindowCopyProxyURL(window);
    // Compares path text, not file identity, so two spellings of one file's path differ here. A
    // window without a proxy matches nothing, not even an empty path.
    return !proxy.empty() && EqualNoCase(proxy, path);
}

std::string WindowCopyDocumentName(Win* window) {
    std::string proxy = WindowCopyProxyURL(window);
    std::string name = proxy.empty() ? std::string() : LastComponent(proxy);
    if (name.empty()) return WindowCopyTitleTrimmed(window);
    size_t dot = name.rfind('.');
    // Only the last extension goes: "plan.v2.doc" becomes "plan.v2". A leading dot is no
    // extension, so ".plan" keeps its name.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void WindowGetDocumentFileName(Win* window, ShortString& out) {
    std::string proxy = WindowCopyProxyURL(window);
    if (proxy.empty()) {
        WindowGetTitle(window, out, 255);
        return;
    }
    URLGetFileNameFromPath(proxy, out);
}

// Walks from the front window, floating windows left out, and selects the first window of the kind whose proxy file
// is the same file as the existing file given.
static bool WindowSelectForFSRef(const std::string& path, uint32_t kind) {
    std::error_code ec;
    for (Win* w : WinList()) {
        if (WinGetClass(w) == WinClass::Floating) continue;
        if (GetWindowKind(w) != kind) continue;
        std::string proxy = WinGetProxyPath(w);
        if (proxy.empty() || !FilesExists(proxy)) continue;
        // Compares file identity, so links and differently spelled paths to one file match. With
        // the error code passed in, a file that vanishes after the existence check counts as no
        // match instead of throwing.
        if (std::filesystem::equivalent(proxy, path, ec)) {
            WinSelect(w);
            return true;
        }
    }
    return false;
}

bool WindowSelectForURL(const std::string& path, uint32_t kind) {
    if (path.empty() || !FilesExists(path)) return false;
    return WindowSelectForFSRef(path, kind);
}

int32_t& DocUntitledCounter(uint32_t kind) {
    // Every kind but the symbol editor gets the schematic counter. The reference is to the live
    // counter, so writing through it changes the next untitled name.
    return kind == kWindowSymbolEditor ? gUntitledSymbols : gUntitledSchematics;
}

void DocGetUntitledName(ShortString& out, uint32_t kind) {
    out.length = 0;
    GetFileDialogText(out, 10, 0);
    int32_t& counter = DocUntitledCounter(kind);
    // With no window of the kind left open, numbering starts over and the plain name is used.
    if (WindowCountKind(kind) == 0) {
        counter = 0;
        return;
    }
    // The counter is only read here. At 0 the name stays plain, at 1 it ends in " 2", at 2 in "
    // 3".
    if (counter >= 1) PStringAppend(out, " " + std::to_string(counter + 1));
}

std::string DefaultFileNameCreate(int32_t id) {
    ShortString text;
    text.length = 0;
    GetFileDialogText(text, 10, id);
    return ShortStringToStd(text);
}

void ScreenGetAvailableBounds(GfxRect& out, double dx, double dy) {
    GfxRect b = WinScreenAvailableBounds();
    // Without a usable screen area out keeps its old contents, so callers need to fill it
    // beforehand.
    if (b.w <= 0 || b.h <= 0) return;
    // The extra 22 comes off the height as well, which keeps the bottom margin at dy. A 1000 x 800
    // screen at the origin with dx = dy = 10 gives x 10, y 32, w 980, h 758, ending at 790.
    out = GfxRect{b.x + dx, b.y + dy + 22, b.w - 2 * dx, b.h - 2 * dy - 22};
}

View* WindowGetContentView(Win* window) {
    return window ? WinGetContentView(window) : nullptr;
}

void WindowInvalRect(Win* window, const GfxRect& rect) {
    if (View* content = WindowGetContentView(window)) ViewInvalRect(content, rect);
}

void WindowCascadeRect(GfxRect& rect, GfxPoint limit, uint32_t kind) {
    Win* start = FrontDocumentWindow();
    if (!start) return;
    // One flag for each 20-unit step below the proposed position, 0 to 30. Only the vertical
    // distance decides the step; x is not compared.
    bool taken[31] = {};
    for (Win* w = start; w; w = WinNext(w)) {
        if (GetWindowKind(w) != kind) continue;
        GfxRect bounds = WinGetContentBounds(w);
        // Because of the truncation, a window less than 20 units above the proposed top also falls
        // in slot 0: -19 / 20 becomes 0.
        int slot = int((bounds.y - rect.y) / 20); // truncated toward zero
        if (slot >= 0 && slot <= 30) taken[slot] = true;
    }
    if (!taken[0]) return;
    // Used when all steps from 0 to 30 are taken; the new window then goes 620 units down and
    // right.
    int n = 31;
    for (int i = 1; i <= 30; ++i) {
        if (!taken[i]) {
            n = i;
            break;
        }
    }
    double d = 20.0 * n;
    rect.x += d;
    rect.y += d;
    // Taking the shift off the width puts the right edge back where it was. With x 100, w 800,
    // limit 1000 and a shift of 120, the edge would reach 1020; w becomes 680 and the edge returns
    // to 900. The height works the same way.
    if (rect.x + rect.w > limit.x) rect.w -= d;
    if (rect.y + rect.h > limit.y) rect.h -= d;
}

int ViewTrackMouse(View* view, GfxPoint& where, double timeoutSeconds) {
    // Reporting a release for a missing view lets a caller that loops until the button is up come
    // to an end.
    if (!view) return WinTrackMouseUp;
    return WinTrackMouse(view, &where, timeoutSeconds);
}

int WindowTrackMouse(Win* window, GfxPoint& where, double timeoutSeconds) {
    return ViewTrackMouse(WindowGetContentView(window), where, timeoutSeconds);
}

int WindowDragThreshold(Win* window, double x, double y, double threshold) {
    View* view = WindowGetContentView(window);
    if (!view) return 0;
    GfxPoint where{x, y};
    for (;;) {
        WinTrackResult result = WinTrackMouse(view, &where, 0);
        if (result == WinTrackMouseUp) return 0;
        double dx = std::fabs(where.x - x), dy = std::fabs(where.y - y);
        // The distance is measured from the press, not from the last event, so slow movement adds
        // up. With threshold 3, a drag from (10, 10) to (15, 12) gives 2; equal distances give 1.
        if (result == WinTrackMouseDragged && (dx > threshold || dy > threshold)) return dx > dy ? 2 : 1;
    }
}

int32_t ScrollBarScrollBy(View* bar, int32_t delta) {
    if (!bar) return 0;
    int32_t old = ScrollBarGetValue(bar);
    ScrollBarSetValue(bar, old - delta);
    // Reads the value back, so the result is the distance really moved even if the bar limits its
    // value. From 5 with delta 8, a bar that stops at 0 gives 5. A positive delta lowers the
    // value.
    return old - ScrollBarGetValue(bar);
}

int32_t ScrollBarHandlePart(View* bar, int part, int32_t lineStep, int32_t pageStep) {
    switch (part) {
    case 20:
        return ScrollBarScrollBy(bar, lineStep);
    case 21:
        return ScrollBarScrollBy(bar, -lineStep);
    case 22:
        return ScrollBarScrollBy(bar, pageStep);
    case 23:
        return ScrollBarScrollBy(bar, -pageStep);
    default:
        return 0;
    }
}

namespace {
bool PgeMapInUse(int32_t n) {
    // The range test must come first: it keeps 0 and negative numbers from reaching the unsigned
    // map index.
    return n >= 1 && n < kPageMapSlots && PgeMapGet(uint32_t(n)) != 0;
}
int32_t PgeMapPages() {
    // Clamped while still unsigned, so a huge page count cannot turn negative, and walks up to
    // this number stay inside the map.
    return int32_t(std::min<uint32_t>(pro.pages, kPageMapSlots - 1));
}
} // namespace

uint32_t PgeMapCountRange(int32_t first, int32_t last) {
    uint32_t count = 0;
    for (int32_t n = std::max(first, 1); n <= last && n < kPageMapSlots; ++n)
        count += PgeMapInUse(n);
    return count;
}

int32_t PgeMapFirstUsed() {
    // An empty map gives 1 here and 0 in PgeMapLastUsed, so a loop from first to last runs zero
    // times.
    if (int32_t(pro.mappedPages) < 1) return 1;
    for (int32_t n = 1; n <= PgeMapPages(); ++n) {
        if (PgeMapInUse(n)) return n;
    }
    return 1;
}

int32_t PgeMapLastUsed() {
    if (int32_t(pro.mappedPages) < 1) return 0;
    for (int32_t n = PgeMapPages(); n >= 1; --n) {
        if (PgeMapInUse(n)) return n;
    }
    return 0;
}

int32_t PgeMapPrevUsed(int32_t n) {
    if (n < 2) return n;
    for (int32_t k = std::min(n - 1, kPageMapSlots - 1); k >= 1; --k) {
        if (PgeMapInUse(k)) return k;
    }
    // Getting n back means there is no earlier used page; n itself is not checked for use.
    // PgeMapNextUsed answers the same way at the other end.
    return n;
}

int32_t PgeMapNextUsed(int32_t n) {
    int32_t pages = PgeMapPages();
    if (n >= pages) return n;
    for (int32_t k = std::max(n + 1, 1); k <= pages; ++k) {
        if (PgeMapInUse(k)) return k;
    }
    return n;
}

int32_t PgeMapNearestUsed(int32_t n) {
    // A lower number wins however far away it is: with 2 and 11 used, n = 10 gives 2. Only when
    // nothing below n is used does the second loop take the lowest used number from 2 up.
    for (int32_t k = std::min(n - 1, kPageMapSlots - 1); k >= 1; --k) {
        if (PgeMapInUse(k)) return k;
    }
    for (int32_t k = 2; k <= PgeMapPages(); ++k) {
        if (PgeMapInUse(k)) return k;
    }
    return 0;
}

int32_t PgeMapNextFree(uint32_t pageIndex) {
    PageRecord page{};
    // The single-page editions ask from record 0 for the lowest free number: the search starts before 1.
    if (pageIndex == 0 && EditionCurrent() != Edition::Zarvo)
        page.number = 0;
    else if (!PgeGet(pageIndex, page))
        return 0;
    int32_t pages = PgeMapPages();
    if (pages < 1) return 0;
    int32_t n = page.number;
    // Bounded to one round, so that a full map ends the search instead of looping.
    for (int32_t step = 0; step < pages; ++step) {
        // Steps before testing, so the page's own number comes up last in the round. With 5 pages,
        // own number 4 and 5 in use, the search tries 5, wraps to 1 and returns 1 if that is free.
        n = n >= pages ? 1 : n + 1;
        if (!PgeMapInUse(n)) return n;
    }
    return 0;
}
