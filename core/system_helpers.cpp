// System helpers: flag words, block operations, ticks, rounding rules, point and rectangle arithmetic, and
// the version, machine and user texts.
#include "core/system_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/number_text.h"
#include "core/view_points.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/sys.h"
#include "platform/win.h"

// Small, mostly stateless helpers sit here between the platform layer and the program's own
// conventions. Key and click tests share one translated modifier mask, rounding shares one clamped
// conversion, and rectangle mapping builds on point mapping. Two values last between calls:
// CurrentCursorId, which lets SetProgramCursor skip a cursor already chosen, and SystemVersion,
// which must be filled before SystemGetVersionText can give more than its short text. The
// functions that can fail to give a name or version leave an empty text and return false.
uint32_t KeyGetModifiers() {
    uint32_t win = WinGetModifiers();
    uint32_t mask = 0;
    if (win & WinModCommand) mask |= kKeyCommand;
    if (win & WinModShift) mask |= kKeyShift;
    if (win & WinModOption) mask |= kKeyOption;
    if (win & WinModControl) mask |= kKeyControl;
    return mask;
}

int KeyIsControlCommand() {
    // Comparing the whole masked value rejects extra keys: Control and Command give 0x1100, and
    // Shift added gives 0x1300.
    return (KeyGetModifiers() & kKeyMask) == (kKeyControl | kKeyCommand) ? -1 : 0;
}

int ClickIsSecondary() {
    return ((KeyGetModifiers() & kKeyMask) == kKeyControl || WinIsSecondaryButtonOnly()) ? -1 : 0;
}

int Beep() {
    WinBeep();
    return 0;
}

uint32_t EventGetTicks() {
    return SysTicks();
}

float AngleNormalize(float degrees) {
    // fmod keeps the sign of its first operand, so the result lies from 0 to below 360 only for
    // angles of at least -360: -90 gives 270, 450 gives 90.
    return std::fmod(degrees + 360.0f, 360.0f);
}

// Coordinates come from files: a value beyond the int32 range (or not a number) is held at the range's end, since
// converting it would be undefined.
static int32_t FloatToIntClamped(double x) {
    // The negated test also catches a value that is not a number, the only one unequal to itself,
    // and gives 0 for it.
    if (!(x > -2147483648.0)) return x != x ? 0 : INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return int32_t(x);
}

int32_t FloatToIntBelow(float x) {
    // A whole number moves too: 5.0 becomes 4.01 and then 4, while 5.6 becomes 4.61 and then 5.
    return FloatToIntClamped(std::rint(x - 0.99f));
}

int32_t FloatToIntAbove(float x) {
    return FloatToIntClamped(std::rint(x + 0.99f));
}

// Negative distances grow the rectangle; a distance over half the size leaves a negative width or
// height, as nothing is clamped.
void RectInset(FloatRect& r, float dx, float dy) {
    r.x += dx;
    r.y += dy;
    r.w -= 2 * dx;
    r.h -= 2 * dy;
}

bool RectContainsPoint(float px, float py, const FloatRect& r) {
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
    // on the border of two adjoining rectangles is in just one.
    return r.x <= px && px < r.x + r.w && r.y <= py && py < r.y + r.h;
}

int RectIntersect(const FloatRect& a, const FloatRect& b, FloatRect& out) {
    float x = std::max(a.x, b.x);
    float y = std::max(a.y, b.y);
    float w = std::min(a.x + a.w, b.x + b.w) - x;
    float h = std::min(a.y + a.h, b.y + b.h) - y;
    // Written without an overlap too, then with a width or height of 0 or less: spans 0 to 10 and
    // 20 to 25 give x 20 and w -10.
    out = {x, y, w, h};
    return (w > 0 && h > 0) ? -1 : 0;
}

// The source's width and height must not be 0, since both are divisors. An x of 15 in a source
// from 10 to 20 lands at 200 in a target from 100 to 300.
void PointMapRect(FloatPoint& p, const FloatRect& source, const FloatRect& target) {
    p.x = target.x + (p.x - source.x) * target.w / source.w;
    p.y = target.y + (p.y - source.y) * target.h / source.h;
}

void RectMapRect(FloatRect& r, const FloatRect& source, const FloatRect& target) {
    FloatPoint origin = {r.x, r.y};
    PointMapRect(origin, source, target);
    r = {origin.x, origin.y, r.w * target.w / source.w, r.h * target.h / source.h};
}

void PointClampToRect(FloatPoint& p, float x, float y, float w, float h) {
    p.x = std::min(std::max(p.x, x), x + w);
    p.y = std::min(std::max(p.y, y), y + h);
}

void ViewPointFromParent(const View* view, FloatPoint& p) {
    if (view == nullptr) return;
    GfxRect frame = ViewGetFrame(view);
    p.x = float(p.x - frame.x);
    p.y = float(p.y - frame.y);
}

void ViewPointToParent(const View* view, FloatPoint& p) {
    if (view == nullptr) return;
    GfxRect frame = ViewGetFrame(view);
    p.x = float(p.x + frame.x);
    p.y = float(p.y + frame.y);
}

int32_t CurrentCursorId = -1;

bool SetThemeCursorById(int32_t themeId) {
    struct ThemeCursor {
        int32_t id;
        WinCursorKind kind;
    };
    static constexpr ThemeCursor kThemeCursors[] = {
        {0, WinCursorKind::Arrow}, {3, WinCursorKind::ContextMenu},      {4, WinCursorKind::IBeam},
        {5, WinCursorKind::Cross}, {8, WinCursorKind::ClosedHand},       {9, WinCursorKind::OpenHand},
        {10, WinCursorKind::Hand}, {17, WinCursorKind::ResizeLeftRight}, {21, WinCursorKind::ResizeUpDown},
    };
    for (const ThemeCursor& t : kThemeCursors) {
        if (t.id != themeId) continue;
        WinCursor* cursor = WinCursorCreate(t.kind);
        if (cursor == nullptr) return false;
        WinSetCursor(cursor);
        WinCursorRelease(cursor);
        return true;
    }
    return false;
}

bool SetImageCursor(const char* imageName, int hotX, int hotY) {
    std::string path = FilesResourcePath(imageName);
    if (path.empty()) return false;
    GfxImage* image = GfxImageCreateWithFile(path);
    if (image == nullptr) return false;
    // The hot spot is given in points; an image made for a finer screen has more pixels per point.
    GfxSize points = GfxImageGetSizeInPoints(image);
    // For example, 36 pixels over 18 points give 2 and move a hot spot of 9 to 18; a width of 0
    // falls back to 1 instead of being a divisor.
    double scale = points.width > 0 ? GfxImageGetWidth(image) / points.width : 1.0;
    WinCursor* cursor = WinCursorCreateFromImage(image, int(hotX * scale), int(hotY * scale));
    GfxImageRelease(image);
    if (cursor == nullptr) return false;
    WinSetCursor(cursor);
    WinCursorRelease(cursor);
    return true;
}

bool SetProgramCursor(int32_t id) {
    if (id == CurrentCursorId) return false;
    struct ImageCursor {
        int32_t id;
        const char* name;
        int hotX, hotY;
    };
    static constexpr ImageCursor kImageCursors[] = {
        {128, "CenterCursor.png", 9, 9},  {136, "MarkAddCursor.png", 1, 1}, {137, "MarkSubCursor.png", 1, 1},
        {138, "SwapCursor.png", 9, 9},    {144, "SpotCursor.png", 7, 7},    {148, "ZoomInCursor.png", 9, 6},
        {149, "ZoomOutCursor.png", 9, 6}, {150, "ZoomCursor.png", 9, 6},
    };
    bool set = false;
    if (id < 128) {
        set = SetThemeCursorById(id);
    } else {
        // Kept apart from set, so an image cursor that fails to load does not turn into the arrow.
        bool found = false;
        for (const ImageCursor& c : kImageCursors) {
            if (c.id == id) {
                set = SetImageCursor(c.name, c.hotX, c.hotY);
                found = true;
                break;
            }
        }
        // The other ids from 128 on show the arrow.
        if (!found) set = SetThemeCursorById(0);
    }
    // Recorded after a failure too, so repeated calls with the same id do not try to load the
    // image again.
    CurrentCursorId = id;
    return set;
}

uint32_t SystemVersion = 0;

void SystemGetVersionText(ShortString& out) {
    out = ShortString();
    if (SystemVersion != 0) {
        PStringAppend(out, "MacOS X ##.##.##");
        FillNumberTemplateDec(out, int32_t(SystemVersion), ' ');
    } else {
        PStringAppend(out, "OS X");
    }
}

bool AppGetShortVersion(ShortString& out, int maxLength) {
    out = ShortString();
    std::string_view version = kAppShortVersion;
    // The clamp keeps a negative maxLength from turning into a huge size_t. A text that is too
    // long is refused, not cut: the five bytes of "6.4.0" fail at 4.
    if (version.empty() || version.size() > size_t(std::clamp(maxLength, 0, 255))) return false;
    PStringAppend(out, version);
    return true;
}

void AppGetVersionText(ShortString& out) {
    AppGetShortVersion(out, 31);
    ShortString build;
    PStringAppend(build, " (###)");
    FillNumberTemplatePadded(build, int32_t(kAppBuildNumber), '0');
    PStringAppend(out, build);
}

void AppendVersionSuffix(ShortString& text, int kind) {
    ShortString suffix;
    switch (kind) {
    case 1:
        PStringAppend(suffix, " #");
        FillNumberTemplateHex(suffix, int32_t(kAppVersionMajor), '0');
        break;
    case 2:
        PStringAppend(suffix, " #.#");
        FillNumberTemplateHex(suffix, int32_t(kAppVersionMinor), '0');
        break;
    case 3:
        PStringAppend(suffix, " #.#.#");
        // The constant holds one part per hexadecimal digit: 0x640 fills the places as 6.4.0,
        // where its decimal value would be 1600.
        FillNumberTemplateHex(suffix, int32_t(kAppVersionPatch), '0');
        break;
    default: {
        ShortString version;
        AppGetVersionText(version);
        PStringAppend(suffix, " ");
        PStringAppend(suffix, version);
        break;
    }
    }
    PStringAppend(text, suffix);
}

namespace {
// A UTF-8 name as a short string of at most 31 bytes, cut at a character boundary.
bool NameToShortString(const std::string& name, ShortString& out) {
    out = ShortStringFrom(name, 31);
    return out.length > 0;
}
} // namespace

bool MachineGetName(ShortString& out) {
    return NameToShortString(SysMachineName(), out);
}

bool UserGetShortName(ShortString& out) {
    return NameToShortString(SysUserShortName(), out);
}

bool UserGetFullName(ShortString& out, int maxLength, TextEncoding encoding) {
    out = ShortString();
    std::string bytes;
    if (!LocaleEncodeFromUTF8(SysUserFullName(), encoding, bytes)) return false;
    // Measured after encoding, as the byte count depends on the encoding; a maxLength of 32 admits
    // 31 bytes.
    if (bytes.empty() || bytes.size() > size_t(std::clamp(maxLength - 1, 0, 255))) return false;
    PStringAppend(out, bytes);
    return true;
}
