// Synthesized X input, window look-up and screen grabs for the tests that drive a real program.
#include "support/x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/test_paths.h"

// Drives a separate program over an X display as a user would and reads back what the screen
// shows. A child process is started with its own environment, its windows are found by the process
// id they carry, input is synthesized through XTest at places relative to a window, and pixels are
// read from the root window. X and the program react asynchronously, so results are awaited by
// polling up to a deadline; a wait that runs out notes it on standard error, and its caller must
// still check the result. Keys go to whatever holds the focus, so focus is awaited before typing.
extern char** environ;

namespace xinput {

namespace {

using Clock = std::chrono::steady_clock;
// Pause between two tries of WaitUntil: a condition that comes true is noticed about this much
// later at worst, plus the time the condition itself takes.
constexpr Millis kPoll{20};

// Keeps a protocol error (a window that went away between listing and asking) from ending the test program.
int IgnoreXError(::Display*, XErrorEvent*) {
    // Xlib ignores the value returned here. The failed request still reports through its own
    // result, such as a zero from XGetWindowAttributes, and that is what the callers test.
    return 0;
}

// Starts `argv` with fork and exec, never through a shell; the environment is the caller's with `env` set over it (an
// empty value removes the variable).
// Standard output and error go to `errPath` when it is given.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& folder, const std::string& errPath) {
    // Everything the child needs is built before the fork, because allocating memory between fork
    // and exec is not async-signal-safe.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // An inherited entry is dropped when `env` names it, so that no name is passed twice:
        // "HOME=/x" is cut at the first '=' to "HOME" and looked up.
        if (!env.count(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) envStrings.push_back(name + "=" + value);
    // These arrays hold pointers into the strings of envStrings and argCopies, so neither vector
    // may grow or change once its pointers are taken. The arguments are copied because execve
    // wants pointers to writable characters.
    std::vector<char*> envp, args;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    // execve finds the end of both arrays by a null pointer.
    envp.push_back(nullptr);
    std::vector<std::string> argCopies = argv;
    for (std::string& s : argCopies)
        args.push_back(s.data());
    args.push_back(nullptr);
    pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 when the fork failed; callers
    // therefore test for an id above zero.
    if (pid != 0) return pid;
    // Only async-signal-safe calls from here on.
    if (!errPath.empty()) {
        // Opened before the change of folder, so a relative path counts from the caller's folder.
        // The descriptor itself closes at exec, while its duplicates on 1 and 2 stay open. When
        // opening fails the child keeps the caller's output.
        int file = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file >= 0) {
            dup2(file, 1);
            dup2(file, 2);
        }
    }
    // A child that cannot start ends with 127, as shells report a command they could not run. The
    // parent sees a valid process id and learns of the failure from the exit status alone. _exit
    // skips the exit handlers and stream buffers copied from the parent.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    // A process group of its own, so that ending it reaches nothing of the test's.
    setpgid(0, 0);
    // No search through PATH takes place: the first argument must be a path, and a relative one
    // counts from `folder`. execve returns only when it failed.
    execve(args[0], args.data(), envp.data());
    _exit(127);
}

// Waits for a child with a time-out; true when it was reaped, with its status.
bool Reap(pid_t pid, Millis timeout, int& status) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        // There is no such child to wait for, so waiting longer would not help; `status` keeps the
        // value the caller gave it.
        if (r < 0) return true; // gone already
        // Looked at after the try, so even a time-out of zero asks once.
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(Millis(10));
    }
}

// False has the server create a name it does not know yet, so the atom can be used for setting a
// property as well as for asking.
Atom InternAtom(::Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

// A window property of 32-bit items; empty when the window has none.
std::vector<unsigned long> CardinalProperty(::Display* d, Window w, Atom property, Atom type) {
    std::vector<unsigned long> out;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in units of 32 bits, so at most 1024 items are read. A property of
    // another type than `type` comes back with a count of zero and so gives an empty result.
    if (XGetWindowProperty(d, w, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        // Xlib hands out 32-bit items as an array of C longs, which take 8 bytes each on 64-bit
        // Linux; reading them as uint32_t would mix up the values.
        auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

// The client windows below the root: with a window manager they sit inside its frames, one level or more down, and
// carry WM_STATE; without one they are the root's children.
void CollectClients(::Display* d, Window w, Atom wmState, int depth, std::vector<Window>& out) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Zero means the window is gone; its branch is left out and the rest of the walk goes on.
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // A read of length zero fetches no data and only tells whether the property exists: the
        // type stays None when it does not.
        bool client = XGetWindowProperty(d, children[i], wmState, 0, 0, False, AnyPropertyType, &type, &format, &n,
                                         &after, &data) == Success &&
                      type != None;
        if (data) XFree(data);
        // Children of the root are taken even without WM_STATE, for the case that no manager runs.
        // With a manager this lists its frames too, which WindowsOf later drops unless they carry
        // the wanted process id.
        if (client || depth == 0) out.push_back(children[i]);
        // The walk stops at a client, so the windows inside a program's window are not listed.
        // Depth 0 is the root's children, so clients are found down to four levels below the root.
        if (!client && depth < 3) CollectClients(d, children[i], wmState, depth + 1, out);
    }
    if (children) XFree(children);
}

// A wait that ran out says what it waited for, so that the assertion failing after it is read with its cause (a
// probe whose "no" is an answer says so too, harmlessly).
void NoteTimeOut(const std::string& what, Millis timeout) {
    std::cerr << "[ timed out ] waited " << timeout.count() << " ms for " << what << std::endl;
}

// Hexadecimal, as X tools print window ids, so that a message can be matched with their output.
std::string WindowName(XWindow window) {
    std::ostringstream name;
    name << "0x" << std::hex << window;
    return name.str();
}

// {10, 20, 300, 40} reads "300x40 at 10,20".
std::string RectName(const Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + " at " + std::to_string(r.x) + "," + std::to_string(r.y);
}

} // namespace

// The condition is tried before the clock is looked at, so a time-out of zero still tries once and
// a change during the last pause still counts. It runs on the calling thread and may therefore
// pump events; a slow condition lengthens the wait beyond `timeout`.
bool WaitUntil(const std::function<bool()>& condition, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

// The rectangle is cut to the image, so the result may be smaller than asked for: from a 100x80
// image, {-10, 70, 50, 30} gives columns 0 to 39 and rows 70 to 79, a 40x10 image. Without any
// overlap the result is empty.
Image Image::Crop(const Rect& r) const {
    Image out;
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(width, r.x + r.w), y1 = std::min(height, r.y + r.h);
    if (x1 <= x0 || y1 <= y0) return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.pixels.reserve(size_t(out.width) * size_t(out.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.pixels.push_back(At(x, y));
    return out;
}

bool Image::WritePNG(const std::string& path) const {
    if (Empty()) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo returns a surface object even when creating it failed, and that object has to be
    // destroyed as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    // Writing to the memory directly needs a flush before it and mark_dirty after it, so that
    // cairo neither has drawing pending nor relies on old contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // A row may be padded, so each one is found by the stride and not by the width.
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // RGB24 keeps a pixel in a native 32-bit word with the upper byte unused, the same layout
        // Grab stores, so pixels are copied without conversion.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x)
            row[x] = At(x, y);
    }
    cairo_surface_mark_dirty(surface);
    // Creates the missing folders above the file; folders that exist already are left as they are.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Images of different sizes give -1, which the waits below read as "not the same". Two empty
// images give 0, so a caller looking for equality has to rule out empty grabs first.
long DifferingPixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) ++count;
    return count;
}

// Tells a drawn window from one the server shows before the program has painted it: a single
// colour throughout does not count, nor does an image with too much pure black.
bool Painted(const Image& image) {
    if (image.Empty() || std::all_of(image.pixels.begin(), image.pixels.end(),
                                     [&](uint32_t pixel) { return pixel == image.pixels.front(); }))
        return false;
    // Black must cover less than a quarter: of 100 pixels, 24 black ones pass (96 < 100) and 25 do
    // not.
    const auto unpainted = std::count(image.pixels.begin(), image.pixels.end(), 0x000000u);
    return unpainted * 4 < std::ssize(image.pixels);
}

// The smallest rectangle around all differing pixels: differences at (3,5) and (7,6) give {3, 5,
// 5, 2}. Images of different sizes give the same empty result as equal ones; DifferingPixels tells
// the two apart.
Rect DifferingArea(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return {};
    // The bounds start inside out, so the first differing pixel sets all four, and x1 still at -1
    // afterwards means there was none.
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// ---- XSession ----

XSession::XSession() {
    // The handler holds for the whole process, not just this connection. Xlib's default one would
    // print the error and exit.
    XSetErrorHandler(IgnoreXError);
    // A null name takes the display from the DISPLAY variable. When that fails the object still
    // exists without a connection, which many methods answer with an empty or false result.
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XSession::~XSession() {
    if (display_) XCloseDisplay(display_);
}

// Sends what is buffered and waits until the server has processed it; events received meanwhile
// stay queued. It does not mean that the driven program has reacted, which is why tests wait for a
// visible effect afterwards. Needs an open display.
void XSession::Sync() {
    XSync(display_, False);
}

bool XSession::HasWindowManager() {
    if (!display_) return false;
    Window root = DefaultRootWindow(display_);
    // A manager following the EWMH convention names a window of its own in this property of the
    // root, and that window carries the same property naming itself. Both halves are required
    // here.
    Atom check = InternAtom(display_, "_NET_SUPPORTING_WM_CHECK");
    std::vector<unsigned long> w = CardinalProperty(display_, root, check, XA_WINDOW);
    if (w.empty()) return false;
    // A stale property of a manager that has gone names a window that no longer carries it.
    std::vector<unsigned long> self = CardinalProperty(display_, Window(w[0]), check, XA_WINDOW);
    return !self.empty() && self[0] == w[0];
}

std::vector<XWindow> XSession::WindowsOf(pid_t pid) {
    std::vector<XWindow> out;
    if (!display_) return out;
    // The round trip makes the server process this connection's earlier requests before the
    // windows are listed.
    Sync();
    Atom wmState = InternAtom(display_, "WM_STATE");
    Atom wmPid = InternAtom(display_, "_NET_WM_PID");
    std::vector<Window> clients;
    CollectClients(display_, DefaultRootWindow(display_), wmState, 0, clients);
    for (Window w : clients) {
        std::vector<unsigned long> p = CardinalProperty(display_, w, wmPid, XA_CARDINAL);
        // Windows without a process id are passed over; the property is set by the program itself,
        // usually through its toolkit.
        if (p.empty() || pid_t(p[0]) != pid) continue;
        // Hidden and minimized windows are left out. The order is that of the window tree, bottom
        // to top, so raising a window can change the list without adding anything to it.
        if (Viewable(w) && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    }
    return out;
}

// Returns the first window whose title contains the part, or 0 after the time-out. An empty part
// matches every title.
XWindow XSession::WaitForWindow(pid_t pid, const std::string& titlePart, Millis timeout) {
    XWindow found = 0;
    if (!WaitUntil(
            [&] {
                for (XWindow w : WindowsOf(pid))
                    if (Title(w).find(titlePart) != std::string::npos) {
                        found = w;
                        return true;
                    }
                return false;
            },
            timeout))
        NoteTimeOut("a window of process " + std::to_string(pid) + " whose title holds \"" + titlePart + "\"", timeout);
    return found;
}

XWindow XSession::WaitForOwnWindow(const std::string& titlePart, const std::function<void()>& pump,
                                   const std::function<bool()>& ready, Millis timeout) {
    XWindow found = 0;
    const pid_t pid = getpid();
    if (!WaitUntil(
            [&] {
                // The window belongs to this very process, so its events are handled only if the
                // waiting loop does it: without the pump the window would never come up.
                pump();
                for (XWindow w : WindowsOf(pid))
                    if (Title(w).find(titlePart) != std::string::npos) {
                        found = w;
                        return true;
                    }
                return false;
            },
            timeout)) {
        NoteTimeOut("a window of this process whose title holds \"" + titlePart + "\"", timeout);
        return 0;
    }
    // Readiness gets the full time-out anew, so the whole call can take twice `timeout`.
    if (ready && !WaitUntil(
                     [&] {
                         pump();
                         return ready();
                     },
                     timeout)) {
        NoteTimeOut("the window \"" + titlePart + "\" to be ready for input", timeout);
        return 0;
    }
    return found;
}

// `known` is the list taken with WindowsOf before the action that opens the window; a window
// already open but missing from it would be taken for the new one.
XWindow XSession::WaitForNewWindow(pid_t pid, const std::vector<XWindow>& known, Millis timeout) {
    XWindow found = 0;
    if (!WaitUntil(
            [&] {
                for (XWindow w : WindowsOf(pid)) {
                    if (std::find(known.begin(), known.end(), w) != known.end()) continue;
                    // Pop-up menus and tooltips are windows of their own but no window the program opened: on a slow
                    // machine the menu whose item opened the window may still show.
                    XWindowAttributes a;
                    if (XGetWindowAttributes(display_, Window(w), &a) && a.override_redirect) continue;
                    found = w;
                    return true;
                }
                return false;
            },
            timeout))
        NoteTimeOut("a new window of process " + std::to_string(pid) + " beside its " + std::to_string(known.size()) +
                        " known ones",
                    timeout);
    return found;
}

// Returns the title last read, also after a time-out, so the caller has to compare it; an
// assertion then shows the actual title.
std::string XSession::WaitForTitle(XWindow window, const std::string& part, Millis timeout) {
    std::string title;
    if (!WaitUntil(
            [&] {
                title = Title(window);
                return title.find(part) != std::string::npos;
            },
            timeout))
        NoteTimeOut("the title of window " + WindowName(window) + " to hold \"" + part + "\" (it reads \"" + title +
                        "\")",
                    timeout);
    return title;
}

// Gone covers unmapped and destroyed windows alike, as Viewable is false for both.
bool XSession::WaitForWindowGone(XWindow window, Millis timeout) {
    if (WaitUntil([&] { return !Viewable(window); }, timeout)) return true;
    NoteTimeOut("window " + WindowName(window) + " (\"" + Title(window) + "\") to be gone from the screen", timeout);
    return false;
}

// IsViewable requires every ancestor to be mapped too, so a window inside a hidden frame does not
// count, while one covered by other windows does. For a destroyed window the attributes cannot be
// read, which gives false.
bool XSession::Viewable(XWindow window) {
    XWindowAttributes a;
    if (!display_ || !XGetWindowAttributes(display_, Window(window), &a)) return false;
    return a.map_state == IsViewable;
}

bool XSession::HasFocus(XWindow window) {
    if (!display_) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // The focus may rest on a child of the window: walk up to the root.
    for (Window w = focus; w != None && w != PointerRoot;) {
        if (w == Window(window)) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        // The top of this branch is reached without meeting the window, so the focus lies
        // elsewhere.
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

// Judged by reparenting: a manager puts the window into a frame, after which its parent is no
// longer the root. A manager that does not use frames would never satisfy this.
bool XSession::Managed(XWindow window) {
    if (!display_) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, Window(window), &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return parent != root;
}

bool XSession::WaitForFocus(XWindow window, Millis timeout) {
    if (WaitUntil([&] { return HasFocus(window); }, timeout)) return true;
    NoteTimeOut("the keyboard focus on window " + WindowName(window) + " (\"" + Title(window) + "\")", timeout);
    return false;
}

// Returns the focused window once two looks in a row agree, or 0 after the time-out. Focus can
// pass over several windows while a dialog opens or closes, so a single look might catch one in
// passing.
XWindow XSession::WaitForFocusedWindow(pid_t pid, Millis timeout) {
    // A look: the process's windows and the one of them with the focus. Two looks a short while apart alike, as the
    // screen grabs that find a part standing still.
    struct Look {
        std::vector<XWindow> windows;
        XWindow focused = 0;
    };
    auto look = [&] {
        Look now;
        now.windows = WindowsOf(pid);
        for (XWindow w : now.windows)
            if (HasFocus(w)) now.focused = w;
        return now;
    };
    auto deadline = Clock::now() + timeout;
    Look last;
    for (;;) {
        Look now = look();
        // The first look cannot match, since `last` starts without a focused window. The lists are
        // compared in order, so a change of stacking also counts as movement.
        if (now.focused != 0 && now.focused == last.focused && now.windows == last.windows) return now.focused;
        last = std::move(now);
        if (Clock::now() >= deadline) {
            NoteTimeOut("the keyboard focus to settle on one of the " + std::to_string(last.windows.size()) +
                            " windows of process " + std::to_string(pid) + " (last on " + WindowName(last.focused) +
                            ")",
                        timeout);
            return 0;
        }
        std::this_thread::sleep_for(Millis(100));
    }
}

std::string XSession::Title(XWindow window) {
    if (!display_) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The UTF-8 title is preferred. The limit of 4096 counts units of 32 bits, so up to 16384
    // bytes are read.
    if (XGetWindowProperty(display_, Window(window), InternAtom(display_, "_NET_WM_NAME"), 0, 4096, False,
                           InternAtom(display_, "UTF8_STRING"), &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    // A missing or empty UTF-8 title falls back to the older WM_NAME, which programs without the
    // newer property set.
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display_, Window(window), &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The area of the window itself in screen coordinates, without the manager's decoration. A window
// that is gone gives the Rect as constructed.
Rect XSession::Frame(XWindow window) {
    Rect r;
    if (!display_) return r;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, Window(window), &a)) return r;
    Window child = 0;
    // The attributes hold a position relative to the parent, which may be the manager's frame, so
    // the window's origin is translated to the root instead.
    XTranslateCoordinates(display_, Window(window), DefaultRootWindow(display_), 0, 0, &r.x, &r.y, &child);
    r.w = a.width;
    r.h = a.height;
    return r;
}

void XSession::MoveTo(XWindow window, Point at) {
    Rect f = Frame(window);
    // `at` counts from the window's top left corner: with the window at 100,50 the point {10, 5}
    // puts the pointer at 110,55. The position is read anew at each move. The last argument of the
    // XTest calls is a delay, and CurrentTime is zero, hence none.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), f.x + at.x, f.y + at.y, CurrentTime);
    Sync();
}

// The server keeps the button down until Release is called with the same number, which lets the
// pointer move in between.
void XSession::Press(int button) {
    XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
    Sync();
}

void XSession::Release(int button) {
    XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
    Sync();
}

void XSession::Click(XWindow window, Point at, int button) {
    MoveTo(window, at);
    XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
    Sync();
}

void XSession::Click(XWindow window, Point at, const std::vector<std::string>& modifiers, int button) {
    Clicks(window, at, modifiers, button, 1);
}

void XSession::DoubleClick(XWindow window, Point at, const std::vector<std::string>& modifiers, int button) {
    Clicks(window, at, modifiers, button, 2);
}

void XSession::Clicks(XWindow window, Point at, const std::vector<std::string>& modifiers, int button, int count) {
    MoveTo(window, at);
    // Remembers just the keys really pressed, so that the same ones are released below and none
    // stays down for later input.
    std::vector<KeyCode> held;
    for (const std::string& m : modifiers) {
        KeySym sym = XStringToKeysym(m.c_str());
        // A modifier with an unknown name, or one the keyboard does not have, is skipped without a
        // message.
        if (KeyCode c = sym == NoSymbol ? KeyCode(0) : XKeysymToKeycode(display_, sym)) {
            XTestFakeKeyEvent(display_, c, True, CurrentTime);
            held.push_back(c);
        }
    }
    // The clicks follow one another without delay and at the same spot, which is what makes two of
    // them a double click to the program.
    for (int click = 0; click < count; ++click) {
        XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
        XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    Sync();
}

// Beside unmapping the window, XWithdrawWindow sends the root a notice, so that a manager lets go
// of the window even if it was not mapped.
void XSession::Withdraw(XWindow window) {
    if (!display_) return;
    XWithdrawWindow(display_, Window(window), DefaultScreen(display_));
    Sync();
}

void XSession::Map(XWindow window) {
    if (!display_) return;
    XMapRaised(display_, Window(window));
    Sync();
}

void XSession::Wheel(XWindow window, Point at, int steps, bool horizontal, const std::vector<std::string>& modifiers) {
    MoveTo(window, at);
    std::vector<KeyCode> held;
    for (const std::string& m : modifiers) {
        KeySym sym = XStringToKeysym(m.c_str());
        if (KeyCode c = sym == NoSymbol ? KeyCode(0) : XKeysymToKeycode(display_, sym)) {
            XTestFakeKeyEvent(display_, c, True, CurrentTime);
            held.push_back(c);
        }
    }
    // Buttons 4 and 5 turn the wheel up and down, 6 and 7 left and right.
    int button = horizontal ? (steps > 0 ? 7 : 6) : (steps > 0 ? 5 : 4);
    // X reports a wheel as one press and release for each notch: -3 steps vertically send button 4
    // three times, 2 steps horizontally send button 7 twice, and 0 sends no button.
    for (int i = 0; i < std::abs(steps); ++i) {
        Press(button);
        Release(button);
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    Sync();
}

void XSession::DoubleClickField(XWindow window, Point at) {
    DoubleClick(window, at, {"Super_L", "Alt_L"});
}

// Returns with the button still down; the caller releases it. With a window manager running, the
// wait for a framed probe window gives the manager time to handle the press before the pointer
// moves on. False means the probe was not framed in time.
bool XSession::PressFirst(XWindow window, Point at, int button) {
    MoveTo(window, at);
    Press(button);
    return !HasWindowManager() || WindowManager::WaitUntilItManagesWindows(*this);
}

void XSession::Drag(XWindow window, Point from, Point to, int moves) {
    PressFirst(window, from);
    // At least one move, as the count is divided by. Going from x 10 to x 110 in 4 moves passes
    // 35, 60, 85 and 110; the last step lands exactly on `to`, whatever the integer division cuts
    // off before.
    moves = std::max(1, moves);
    for (int i = 1; i <= moves; ++i)
        MoveTo(window, {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
    Release(1);
}

// Each step is confirmed on the screen before the next, so a slow program does not receive a click
// meant for a menu that is not there yet. True says that the item was clicked, not that its
// command has finished.
bool XSession::ChooseFromMenu(XWindow window, Point title, Point item) {
    // Below the menu bar, from the title's left to the item's right and down past the item.
    const Rect frame = Frame(window);
    // With the title at {60, 10}, the item at {80, 90} and an 800x600 window, left is 40 and top
    // 30, the right edge 260 and the bottom 230: a part of 220x200. Starting below the title keeps
    // the title's own highlight from passing for an open menu.
    const int left = std::max(0, std::min(title.x, item.x) - 20), top = title.y + 20;
    const Rect below{left, top, std::min(frame.w, std::max(title.x, item.x) + 180) - left,
                     std::min(frame.h, std::max(item.y + 20, top + 200)) - top};
    // Has to be grabbed before the click, as it is what the open menu is compared with.
    const Image closed = Grab(window, below);
    Click(window, title);
    const Image open = WaitForChange(window, below, closed);
    if (open.Empty()) {
        std::cerr << "[ no menu ] under the title at " << title.x << "," << title.y << std::endl;
        return false;
    }
    MoveTo(window, item);
    // The highlight shows that the menu follows the pointer, so the click that comes next reaches
    // the item.
    if (WaitForChange(window, below, open).Empty()) {
        std::cerr << "[ no highlight ] of the menu item at " << item.x << "," << item.y << std::endl;
        return false;
    }
    Click(window, item);
    return true;
}

// Takes no window: the keys go to whichever one has the focus. A keysym stands for a key and not
// for a character, so "A" without "Shift_L" among the modifiers types what the unshifted key
// gives.
void XSession::Key(const std::string& keysym, const std::vector<std::string>& modifiers) {
    auto code = [&](const std::string& name) {
        KeySym sym = XStringToKeysym(name.c_str());
        return sym == NoSymbol ? KeyCode(0) : XKeysymToKeycode(display_, sym);
    };
    std::vector<KeyCode> held;
    for (const std::string& m : modifiers)
        if (KeyCode c = code(m)) {
            XTestFakeKeyEvent(display_, c, True, CurrentTime);
            held.push_back(c);
        }
    // A name that gives no key code sends nothing but the modifiers.
    if (KeyCode c = code(keysym)) {
        XTestFakeKeyEvent(display_, c, True, CurrentTime);
        XTestFakeKeyEvent(display_, c, False, CurrentTime);
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    Sync();
}

bool XSession::TypeText(const std::string& text) {
    if (!display_) return false;
    struct Stroke {
        KeyCode code;
        bool shifted;
    };
    // All strokes are worked out before the first is sent, so text with a character the keyboard
    // lacks is refused as a whole and never typed in part.
    std::vector<Stroke> strokes;
    for (char c : text) {
        // Printable ASCII characters are their own keysyms.
        const auto sym = KeySym(static_cast<unsigned char>(c));
        // Line breaks, tabs and the bytes of non-ASCII characters get code 0 and are refused
        // below.
        const KeyCode code = c >= 0x20 && c < 0x7F ? XKeysymToKeycode(display_, sym) : KeyCode(0);
        // Level 0 is the key alone and level 1 the key with Shift, both in the first layout group.
        // On a US layout 'a' is found at level 0 and 'A' at level 1 of the same key. A character
        // that needs another modifier is refused.
        const bool plain = code && XkbKeycodeToKeysym(display_, code, 0, 0) == sym;
        if (!code || (!plain && XkbKeycodeToKeysym(display_, code, 0, 1) != sym)) {
            std::cerr << "[ no key ] for the character '" << c << "' of \"" << text << "\"" << std::endl;
            return false;
        }
        strokes.push_back({code, !plain});
    }
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const Stroke& s : strokes) {
        // Shift is held for this one stroke only, so it does not affect the next character.
        if (s.shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, s.code, True, CurrentTime);
        XTestFakeKeyEvent(display_, s.code, False, CurrentTime);
        if (s.shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    Sync();
    return true;
}

// The key stays down through later calls until KeyUp gets the same name, for instance to hold a
// modifier during a drag.
void XSession::KeyDown(const std::string& keysym) {
    KeySym sym = XStringToKeysym(keysym.c_str());
    if (KeyCode c = sym == NoSymbol ? KeyCode(0) : XKeysymToKeycode(display_, sym))
        XTestFakeKeyEvent(display_, c, True, CurrentTime);
    Sync();
}

void XSession::KeyUp(const std::string& keysym) {
    KeySym sym = XStringToKeysym(keysym.c_str());
    if (KeyCode c = sym == NoSymbol ? KeyCode(0) : XKeysymToKeycode(display_, sym))
        XTestFakeKeyEvent(display_, c, False, CurrentTime);
    Sync();
}

Image XSession::Grab(XWindow window) {
    Rect f = Frame(window);
    return Grab(window, Rect{0, 0, f.w, f.h});
}

// `part` counts from the window's corner. Whatever covers the window at that moment is in the
// picture as well.
Image XSession::Grab(XWindow window, const Rect& part) {
    Image out;
    if (!display_ || part.w <= 0 || part.h <= 0) return out;
    Sync();
    // Read from the root window: what the screen shows, as the user sees it.
    Rect f = Frame(window);
    // The server refuses an area reaching beyond the screen, which gives no image at all; a window
    // partly off the screen therefore yields an empty result, not a cropped one.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), f.x + part.x, f.y + part.y, unsigned(part.w),
                              unsigned(part.h), AllPlanes, ZPixmap);
    if (!image) return out;
    out.width = part.w;
    out.height = part.h;
    out.pixels.resize(size_t(part.w) * size_t(part.h));
    for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x)
            out.pixels[size_t(y) * size_t(part.w) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

Image XSession::WaitForChange(XWindow window, const Rect& part, const Image& before, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    Image last;
    for (;;) {
        Image now = Grab(window, part);
        // The grab must differ from `before` and equal the one 50 ms earlier, so a half-drawn
        // state is not returned. On the first pass `last` is empty and compares as -1, so at least
        // two grabs are needed. A `before` of another size counts as changed.
        if (!now.Empty() && DifferingPixels(now, before) != 0 && DifferingPixels(now, last) == 0) return now;
        last = std::move(now);
        if (Clock::now() >= deadline) {
            NoteTimeOut(RectName(part) + " of window " + WindowName(window) + " to change and then stand still",
                        timeout);
            return {};
        }
        std::this_thread::sleep_for(Millis(50));
    }
}

// The root is treated as a window at 0,0. Taken before a window opens, the result serves as
// `screenBefore` in WaitForDrawn.
Image XSession::GrabScreen() {
    if (!display_) return {};
    const Window root = DefaultRootWindow(display_);
    Rect f = Frame(root);
    return Grab(root, Rect{0, 0, f.w, f.h});
}

Image XSession::WaitForDrawn(XWindow window, const Image& screenBefore, Millis timeout) {
    // Read once, so the window should already have its final place and size: the same area of the
    // earlier picture is what the new contents are compared with.
    const Rect f = Frame(window);
    const Image behind = screenBefore.Crop(f);
    Image drawn = WaitForChange(window, Rect{0, 0, f.w, f.h}, behind, timeout);
    if (drawn.Empty())
        NoteTimeOut("window " + WindowName(window) + " (\"" + Title(window) + "\") to be drawn over what lay behind it",
                    timeout);
    return drawn;
}

// Asks for no change, unlike WaitForChange: right after an input it may return the picture from
// before the program reacted.
Image XSession::WaitForStill(XWindow window, const Rect& part, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    Image last;
    for (;;) {
        Image now = Grab(window, part);
        // Without the check for empty, two failed grabs in a row would compare as equal and pass
        // for a still picture.
        if (!now.Empty() && DifferingPixels(now, last) == 0) return now;
        last = std::move(now);
        if (Clock::now() >= deadline) {
            NoteTimeOut(RectName(part) + " of window " + WindowName(window) + " to stand still", timeout);
            return {};
        }
        std::this_thread::sleep_for(Millis(100));
    }
}

Image XSession::WaitForPainted(XWindow window, const Rect& part, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    Image last;
    for (;;) {
        Image now = Grab(window, part);
        // Standing still is not enough here, as a window not painted yet stands still too. Painted
        // also turns down empty grabs.
        if (Painted(now) && DifferingPixels(now, last) == 0) return now;
        last = std::move(now);
        if (Clock::now() >= deadline) {
            NoteTimeOut(RectName(part) + " of window " + WindowName(window) + " to be painted and stand still",
                        timeout);
            return {};
        }
        std::this_thread::sleep_for(Millis(100));
    }
}

// ---- WindowManager ----

WindowManager::WindowManager(XSession& session) {
    // A manager that is already running is used as it is. No process id is recorded for it, so the
    // destructor leaves it alone.
    if (session.HasWindowManager()) {
        running_ = WaitUntilItManagesWindows(session);
        return;
    }
    for (const char* path : {"/usr/bin/openbox"}) {
        if (access(path, X_OK) != 0) continue;
        // No session manager, and a configuration folder of its own so that no user's settings apply.
        static TempFolder home;
        // The static folder is shared by all managers this test program starts and outlives each
        // of them; every start begins the log afresh.
        pid_ = Spawn({path, "--sm-disable"}, {{"XDG_CONFIG_HOME", home / "config"}, {"HOME", home.Path()}}, "",
                     home / "wm.log");
        if (pid_ <= 0) continue;
        running_ = WaitUntil([&] { return session.HasWindowManager(); });
        if (!running_) NoteTimeOut("the window manager " + std::string(path) + " to take the screen", kWait);
        // Announcing itself on the root comes before the manager really frames windows, so both
        // are awaited before a test opens any.
        running_ = running_ && WaitUntilItManagesWindows(session);
        return;
    }
}

WindowManager::~WindowManager() {
    if (pid_ <= 0) return;
    // A connection of its own: the session the manager was started with may be gone (a suite may keep one manager
    // for all its cases).
    XSession session;
    // Windows the program has hidden but whose hiding the manager has not handled yet would be put back on the
    // screen as the manager ends (it maps every window it manages as it leaves): it catches up first.
    if (session.Ready()) static_cast<void>(WaitUntilItManagesWindows(session));
    kill(pid_, SIGTERM);
    int status = 0;
    // The termination request gets the usual time; after that the process is killed, and reaped so
    // that it does not stay behind as a zombie.
    if (!Reap(pid_, kWait, status)) {
        kill(pid_, SIGKILL);
        Reap(pid_, kWait, status);
    }
    // The server may still show the manager's check window for a moment after the process has ended; the next
    // manager started must not take it for a manager still running.
    if (session.Ready() && !WaitUntil([&] { return !session.HasWindowManager(); }))
        NoteTimeOut("the window manager to be gone from the server", kWait);
}

// Maps a small probe window and waits until it sits in a frame. That shows the manager is handling
// requests at this moment, which is why it also serves as a way to let the manager catch up.
bool WindowManager::WaitUntilItManagesWindows(XSession& session) {
    ::Display* d = session.XDisplay();
    if (!d) return false;
    const Window root = DefaultRootWindow(d);
    XSetWindowAttributes attributes{};
    const Window probe =
        XCreateWindow(d, root, 0, 0, 8, 8, 0, CopyFromParent, InputOutput, CopyFromParent, 0, &attributes);
    XStoreName(d, probe, "window manager probe");
    // Neither the focus nor keys: a user time of 0 asks the manager not to focus the window as it maps it.
    XWMHints hints{};
    // The input hint set to False states that the probe does not want the keyboard focus, so the
    // focus under test stays where it is.
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(d, probe, &hints);
    // A long, because Xlib expects the items of a 32-bit property as C longs.
    const long userTime = 0;
    XChangeProperty(d, probe, InternAtom(d, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&userTime), 1);
    // A manager still starting may also drop a map request (openbox then reports that it failed to manage the
    // window, which stays unmapped): the probe is mapped again after a while.
    constexpr Millis kRemap{1000};
    // Set one interval back, so that the first pass maps the probe at once.
    auto mapped = Clock::now() - kRemap;
    bool managed = WaitUntil([&] {
        if (session.Managed(probe)) return true;
        if (Clock::now() - mapped >= kRemap) {
            // Mapping a window that is mapped already does nothing, so it is unmapped first to
            // produce a new map request.
            XUnmapWindow(d, probe);
            XMapWindow(d, probe);
            mapped = Clock::now();
        }
        // A window made and destroyed is an event on the screen that reaches the manager and wakes its loop.
        const Window wake =
            XCreateWindow(d, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, &attributes);
        XDestroyWindow(d, wake);
        XSync(d, False);
        return false;
    });
    // Destroyed whether or not it was framed, and the sync has the server do so before the caller
    // goes on.
    XDestroyWindow(d, probe);
    XSync(d, False);
    if (!managed) NoteTimeOut("the window manager to take a newly mapped window into a frame", kWait);
    return managed;
}

// ---- Program ----

Program::Program(const std::string& executable, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env) {
    // Each program gets folders of its own for configuration, data and cache, so runs do not see
    // one another's settings or the user's.
    std::map<std::string, std::string> all = {
        {"ORVANTA_NON_UNIQUE", "1"},
        {"XDG_CONFIG_HOME", folder_ / "config"},
        {"XDG_DATA_HOME", folder_ / "data"},
        {"XDG_CACHE_HOME", folder_ / "cache"},
        {"NO_AT_BRIDGE", "1"},
        {"GSETTINGS_BACKEND", "memory"},
    };
    // The caller's values win over these defaults. An empty value is passed on and makes Spawn
    // remove the variable.
    for (const auto& [name, value] : env)
        all[name] = value;
    std::vector<std::string> argv = {executable};
    argv.insert(argv.end(), args.begin(), args.end());
    // The program runs inside its own folder, so a relative path to the executable would be looked
    // up there; ProgramPath builds one from the build folder. An executable that cannot be run
    // ends with status 127.
    pid_ = Spawn(argv, all, folder_.Path(), folder_ / "output.log");
}

Program::~Program() {
    // Once reaped, the process id may belong to another process, so no signal may be sent to it
    // any more.
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGTERM);
    // A program that a question keeps from quitting is killed after a while.
    if (Reap(pid_, Millis(10000), status_)) return;
    kill(pid_, SIGKILL);
    Reap(pid_, kWait, status_);
}

bool Program::Running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    // A process that has ended is reaped by this very call, and its status can be fetched only
    // once; it is stored so that Quit can still judge it.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    reaped_ = true;
    status_ = status;
    return false;
}

// Holds standard output and error together, as far as written: it can be read while the program
// still runs. A file that cannot be opened gives an empty string.
std::string Program::Errors() const {
    std::ifstream in(folder_ / "output.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Program::Quit(Millis timeout) {
    if (pid_ <= 0) return false;
    // A program that ended on its own earlier gets no signal and is judged by its stored status.
    if (!reaped_) {
        kill(pid_, SIGTERM);
        if (!Reap(pid_, timeout, status_)) {
            NoteTimeOut("process " + std::to_string(pid_) + " to end after a termination request", timeout);
            // The program is still running then, and the destructor ends it.
            return false;
        }
        reaped_ = true;
    }
    // Success needs a regular exit with code 0: a program that the signal itself killed did not
    // exit and gives false, so the program has to handle the termination request.
    return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

std::string ProgramPath(const std::string& name) {
    return std::string(TestBinaryDir()) + "/" + name;
}

// Image::WritePNG creates the artifacts folder when it is missing.
std::string ScreenshotPath(const std::string& name) {
    return std::string(TestBinaryDir()) + "/artifacts/" + name;
}

} // namespace xinput
