// Drives a real program the way a user does: the program runs as a separate process on the test's X server, and the
// test reaches it only through synthesized input (the XTest extension) and through what the server shows (its
// window list and screen contents). Every wait is bounded, and one that runs out writes what it waited for to the
// error output, where the assertion that fails after it is read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// Xlib's own names stay out of the tests that include this header.
typedef struct _XDisplay Display;

namespace xinput {

using XWindow = unsigned long;
using Millis = std::chrono::milliseconds;

// Long enough for a loaded machine; a condition that holds returns at once.
constexpr Millis kWait{30000};

// Polls `condition` until it holds or `timeout` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, Millis timeout = kWait);

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Pixels read from the screen, 0xRRGGBB each, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    Image Crop(const Rect& r) const;
    // Writes the image as a PNG file; false when it could not.
    bool WritePNG(const std::string& path) const;
};

// How many pixels differ between two images of one size; -1 when the sizes differ.
long DifferingPixels(const Image& a, const Image& b);

// The bounding box of the pixels that differ (empty when none do or the sizes differ).
Rect DifferingArea(const Image& a, const Image& b);

// Whether the program has painted the part of a window the image shows: more than one colour, and less than a quarter
// of it the black the X server shows where a window has not been painted yet. On a busy machine a program may stop
// halfway through painting (a page's edge drawn, its paper not yet) for longer than the two grabs that find a part
// standing still, so a few lines over black are not a part drawn. For parts whose finished look is mostly light (the
// page's paper, the bars).
bool Painted(const Image& image);

// The connection to the test's X server (DISPLAY) and the synthesized input sent through it. Points handed to the
// input calls are relative to the client area of the window named.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Whether the server could be reached and offers the XTest extension.
    bool Ready() const { return display_ != nullptr && hasXTest_; }
    Display* XDisplay() const { return display_; }

    // Whether a window manager that follows the extended hints runs on the server.
    bool HasWindowManager();

    // The top-level client windows of a process (by _NET_WM_PID) that are mapped and viewable.
    std::vector<XWindow> WindowsOf(pid_t pid);
    // Waits for a viewable window of the process whose title contains `titlePart`; 0 after the time-out.
    XWindow WaitForWindow(pid_t pid, const std::string& titlePart, Millis timeout = kWait);
    // One of this test process's own windows, brought within reach of real input: `pump` runs the process's event
    // loop (its windows map, and answer the window manager, only while it runs) during the waits for a viewable
    // window whose title contains `titlePart` and then, when given, until `ready` holds (the window active, say).
    // The window; 0 when a wait ran out, which is said.
    XWindow WaitForOwnWindow(const std::string& titlePart, const std::function<void()>& pump,
                             const std::function<bool()>& ready = {}, Millis timeout = kWait);
    // Waits for a viewable window of the process that is not among `known`, pop-up menus and tooltips left out; 0 after
    // the time-out.
    XWindow WaitForNewWindow(pid_t pid, const std::vector<XWindow>& known, Millis timeout = kWait);
    // Waits until the window is no longer viewable (closed or hidden).
    bool WaitForWindowGone(XWindow window, Millis timeout = kWait);
    bool Viewable(XWindow window);
    // Waits until the keyboard focus is in the window (the window manager gives it some time after mapping; until
    // then the program draws the window in its inactive look and keys go elsewhere).
    bool WaitForFocus(XWindow window, Millis timeout = kWait);
    // Waits until one of the process's windows has the keyboard focus and keeps it from one look to the next, and
    // returns that window; 0 after the time-out. For a program that opens more than one window at its start and may
    // close one of them again at once (a window of its own that gives way to another): the window to type into is the
    // one the focus settles on, not the first one shown.
    XWindow WaitForFocusedWindow(pid_t pid, Millis timeout = kWait);
    // Whether the keyboard focus is in the window now (a program in the test's own process must handle its events
    // while it waits for this: the window manager may ask it to take the focus).
    bool HasFocus(XWindow window);
    // Whether the window manager has taken the window in (put it into a frame of its own). A window mapped before
    // the window manager came is moved into its frame later: until then where it lies on the screen may change.
    bool Managed(XWindow window);
    // Takes the window off the screen as another client may (the pointer grab of its program ends with it), and puts
    // it back.
    void Withdraw(XWindow window);
    void Map(XWindow window);
    std::string Title(XWindow window);
    // Waits until the window's title contains `part` (a program may map a window before it sets the title); the
    // title read last, whether it matched or not.
    std::string WaitForTitle(XWindow window, const std::string& part, Millis timeout = kWait);
    // The client area of the window in screen coordinates.
    Rect Frame(XWindow window);

    void MoveTo(XWindow window, Point at);
    void Press(int button);
    void Release(int button);
    // Moves to the point and presses and releases the button there. The program may handle the press only after
    // both have been sent and then ask where the pointer is: leave it at the point until the click has shown its
    // effect.
    void Click(XWindow window, Point at, int button = 1);
    // The same with the modifier keys named ("Shift_L", ...) held around the click.
    void Click(XWindow window, Point at, const std::vector<std::string>& modifiers, int button = 1);
    // Two clicks at the point as one double-click, with the modifier keys named held around both. The four button
    // events go to the server in one batch: sent as two clicks with a wait between, a busy machine may put more than
    // the double-click time between them on the server's clock, and the program sees two single clicks.
    void DoubleClick(XWindow window, Point at, const std::vector<std::string>& modifiers = {}, int button = 1);
    // Turns the wheel at the point: `steps` notches away from the user (negative: towards), or to the right with
    // `horizontal`, with the modifier keys named ("Control_L", ...) held around it.
    void Wheel(XWindow window, Point at, int steps, bool horizontal = false,
               const std::vector<std::string>& modifiers = {});
    // Opens the in-place editor on a label field of a placed symbol by the user's gesture: a double-click on the field
    // with Option (Alt) and Control (Super) held. Option gives the click to the selection tool whatever tool is
    // chosen, Control picks the label field alone instead of its symbol. `at` is a point of the field's text that no
    // other label field of the symbol (its description field) covers; the page must show designations for the
    // designation field to be hit. The caller waits for the editor as it can see it.
    void DoubleClickField(XWindow window, Point at);
    // Presses at `from`, moves in `moves` steps to `to` and releases there. The moves follow the press only once a
    // window manager has let the press through (see PressFirst).
    void Drag(XWindow window, Point from, Point to, int moves = 8);
    // Presses the button at the point and returns once a window manager on the server has handled the press. A
    // manager that takes presses in client windows (openbox raises and focuses the window it was pressed in) holds
    // the pointer's further events back until it lets the press go on to the program, and the server then reports
    // the held moves and the release where the pointer is by then: a gesture sent whole behind the press would reach
    // the program as if it had ended where the pointer went last. False when the manager did not catch up.
    bool PressFirst(XWindow window, Point at, int button = 1);
    // Chooses an item of a menu of the window's menu bar as a user does: a click on the menu's title, and once the
    // menu shows below it, the pointer onto the item, and once the item lights up under it, a click there. The
    // toolkit's menu takes a release within half a second of the press that opened it for the end of that press, not
    // for a choice, unless the pointer has moved over its items in between; and a menu shown but not yet drawn whole
    // on a busy machine may stand still between two grabs. False, written to the error output, when the menu did
    // not show or the item did not light up.
    bool ChooseFromMenu(XWindow window, Point title, Point item);
    // Presses and releases a key (a keysym name such as "Escape", "Next", "a"), with the modifier keys named
    // ("Control_L", "Shift_L", ...) held around it.
    void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
    // Types the text as a user does on the server's keyboard: each character as the key that gives it, with Shift
    // held for a character on a key's shifted level ("A", "_"). Printable ASCII only; false (nothing typed) when a
    // character has no key, which is written to the error output.
    bool TypeText(const std::string& text);
    // Presses a key and leaves it down, or lets it go (a keysym name such as "Shift_L").
    void KeyDown(const std::string& keysym);
    void KeyUp(const std::string& keysym);

    // What the screen shows of the window's client area, or of a part of it (window-relative).
    Image Grab(XWindow window);
    Image Grab(XWindow window, const Rect& part);
    // Waits until the part of the window differs from `before` and stands still (two grabs in a row alike); the
    // last grab, or an empty image after the time-out.
    Image WaitForChange(XWindow window, const Rect& part, const Image& before, Millis timeout = kWait);
    // The whole screen as it shows now: grabbed before a window opens, it tells later what the window covers.
    Image GrabScreen();
    // Waits until the window shows something other than what `screenBefore` (GrabScreen before the window opened)
    // showed where the window lies, and stands still: the program has drawn it. A window that is mapped, and even
    // has the focus, may not be drawn yet, and the program may not yet have given the focus to the field of it that
    // keys are meant for. The last grab, or an empty image after the time-out.
    Image WaitForDrawn(XWindow window, const Image& screenBefore, Millis timeout = kWait);
    // Waits until the part stands still: two grabs a short while apart alike.
    Image WaitForStill(XWindow window, const Rect& part, Millis timeout = kWait);
    // Waits until the part is painted (see Painted) and stands still. A window mapped and focused may not be painted
    // yet on a busy machine, and its unpainted black stands still as well. For parts whose finished look is mostly
    // light; the last grab, or an empty image after the time-out.
    Image WaitForPainted(XWindow window, const Rect& part, Millis timeout = kWait);

private:
    void Sync();
    void Clicks(XWindow window, Point at, const std::vector<std::string>& modifiers, int button, int count);
    Display* display_ = nullptr;
    bool hasXTest_ = false;
};

// A window manager on the test's X server for as long as the object lives, unless one runs there already (scripts/test
// may give every server one). Without a window manager nothing would give the program's windows keyboard focus or
// stack a dialog above its owner.
class WindowManager {
public:
    explicit WindowManager(XSession& session);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Whether a window manager runs now (started here or found running) and takes newly mapped windows in.
    bool Running() const { return running_; }

    // A window manager names itself on the screen before it has finished starting, and a window mapped in between
    // may never be taken in (openbox on a busy machine left a dialog's map request unhandled in its queue until the
    // dialog was closed, or dropped it, so that the dialog never showed and never had the focus). Maps a window of
    // its own and waits until the manager has put it into a frame, waking the manager meanwhile and mapping the window
    // again now and then; since a manager handles events and requests in order, it has then also handled every one
    // that came before. False after the time-out.
    static bool WaitUntilItManagesWindows(XSession& session);

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

// One of the edition programs of this build, started as a separate process with its configuration, data and cache
// folders inside a temporary folder of its own and no hand-over to an instance already running. Ends it at
// destruction: a termination request first, then a kill after the time-out.
class Program {
public:
    // `env` is set over the test's own environment; an empty value removes the variable.
    Program(const std::string& executable, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running();
    // The folder the program runs in and keeps its preferences in.
    const TempFolder& Folder() const { return folder_; }
    // What the program wrote to its standard error so far, for failure messages.
    std::string Errors() const;
    // Asks the program to quit and waits for it; true when it exited with status 0.
    bool Quit(Millis timeout = kWait);

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// The path of an edition executable of this build ("orvanta-zarvo").
std::string ProgramPath(const std::string& name);

// A file in the build folder for screenshots of the window tests ("<build>/screenshots/<name>").
std::string ScreenshotPath(const std::string& name);

} // namespace xinput
