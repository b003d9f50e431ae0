// System helpers shared by the whole program: flag words, block compare and exchange, byte order,
// ticks, angle and rounding rules, float and 16-bit point and rectangle arithmetic, and the version, machine and
// user texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "platform/locale.h"

// ---- Bits and blocks
// Flag words: settings, view-option and element flag words. Both names call one function.
inline void FlagsSet(uint32_t& flags, uint32_t mask) {
    flags |= mask;
}
inline void FlagsClear(uint32_t& flags, uint32_t mask) {
    flags &= ~mask;
}
inline void FlagsToggle(uint32_t& flags, uint32_t mask) {
    flags ^= mask;
}
inline constexpr auto& BitsSet32 = FlagsSet;
inline constexpr auto& BitsClear32 = FlagsClear;
inline constexpr auto& BitsToggle32 = FlagsToggle;

// ---- Modifier keys of the current event, as the classic mask: Command 0x100, Shift 0x200, Option 0x800,
// Control 0x1000. The tests look at these four bits only.
constexpr uint32_t kKeyCommand = 0x100;
constexpr uint32_t kKeyShift = 0x200;
constexpr uint32_t kKeyOption = 0x800;
constexpr uint32_t kKeyControl = 0x1000;
constexpr uint32_t kKeyMask = kKeyCommand | kKeyShift | kKeyOption | kKeyControl;
uint32_t KeyGetModifiers();
inline uint32_t KeyIsCommandDown() {
    return KeyGetModifiers() & kKeyCommand;
}
inline uint32_t KeyIsOptionDown() {
    return KeyGetModifiers() & kKeyOption;
}
inline uint32_t KeyIsControlDown() {
    return KeyGetModifiers() & kKeyControl;
}
inline uint32_t KeyIsShiftDown() {
    return KeyGetModifiers() & kKeyShift;
}
// True (-1) when exactly Control and Command are held.
int KeyIsControlCommand();
// True (-1) when exactly Control is held or the secondary mouse button alone is down: a context click.
int ClickIsSecondary();
// The same two questions under the names the key helpers give them.
inline constexpr auto& KeyIsCommandControl = KeyIsControlCommand;
inline constexpr auto& KeyIsContextClick = ClickIsSecondary;

// ---- Clock and alerts
uint32_t EventGetTicks(); // the current time in ticks of 1/60 s
// Plays the system alert sound; returns 0.
int Beep();

// ---- Angles and rounding
float AngleNormalize(float degrees); // fmod(angle + 360, 360)
int32_t FloatToIntBelow(float x);    // nearest integer to x - 0.99: always below x
int32_t FloatToIntAbove(float x);    // nearest integer to x + 0.99: always above x

// ---- Points and rectangles (floats; x, y, width, height, y downwards)
inline void PointOffset(FloatPoint& p, float dx, float dy) {
    p.x += dx;
    p.y += dy;
}
inline constexpr auto& PointAdd = PointOffset;
void RectInset(FloatRect& r, float dx, float dy);
bool RectContainsPoint(float px, float py, const FloatRect& r);
// The overlap; true (-1) when it has a positive width and height, else 0.
int RectIntersect(const FloatRect& a, const FloatRect& b, FloatRect& out);
void PointMapRect(FloatPoint& p, const FloatRect& source, const FloatRect& target);
void RectMapRect(FloatRect& r, const FloatRect& source, const FloatRect& target);
void PointClampToRect(FloatPoint& p, float x, float y, float w, float h);

// ---- Cursors by number: ids below 128 the system's cursors (0 arrow, 3 contextual-menu arrow, 4 I-beam,
// 5 crosshair, 8 closed hand, 9 open hand, 10 pointing hand, 17 resize left-right, 21 resize up-down), ids from 128
// the program's image cursors. The cursor is set only when the id differs from CurrentCursorId.
extern int32_t CurrentCursorId; // -1 after start-up: the first call always sets a cursor
// Afterwards CurrentCursorId is the id, also when nothing was set; returns whether a cursor was set.
bool SetProgramCursor(int32_t id);
// One of the system's standard cursors by theme id 0 to 127; ids without a cursor set nothing. True when set.
bool SetThemeCursorById(int32_t themeId);
// A cursor from the application's image of that name with its hot spot in points from the top-left corner; false
// when the image cannot be had.
bool SetImageCursor(const char* imageName, int hotX, int hotY);

// ---- Versions and names
// The program's version 6.4.0 as hexadecimal digit groups, its short version text and build number.
constexpr uint32_t kAppVersionMajor = 0x6;
constexpr uint32_t kAppVersionMinor = 0x64;
constexpr uint32_t kAppVersionPatch = 0x640;
constexpr uint32_t kAppBuildNumber = 419;
constexpr char kAppShortVersion[] = "6.4.0";

// The running system's version, major * 10000 + minor * 100 + patch level; 0 before start-up reads it.
extern uint32_t SystemVersion;
// "MacOS X ##.##.##" filled from SystemVersion; "OS X" when that is 0.
void SystemGetVersionText(ShortString& out);
// The short version string when it fits into maxLength bytes; false and an empty text otherwise.
bool AppGetShortVersion(ShortString& out, int maxLength);
// The short version (at most 31 bytes) and " (419)".
void AppGetVersionText(ShortString& out);
// Appends " 6" (kind 1), " 6.4" (kind 2), " 6.4.0" (kind 3), or a blank and AppGetVersionText (other kinds).
void AppendVersionSuffix(ShortString& text, int kind);
inline constexpr auto& AppAppendVersion = AppendVersionSuffix;
// The computer's name, UTF-8 of at most 31 bytes; false and an empty text when it has none.
bool MachineGetName(ShortString& out);
// The user's account name, UTF-8 of at most 31 bytes.
bool UserGetShortName(ShortString& out);
// The user's full name in an encoding, at most maxLength - 1 bytes; false and an empty text when it does not fit or
// cannot be converted.
bool UserGetFullName(ShortString& out, int maxLength, TextEncoding encoding);
