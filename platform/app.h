// Application run-time: the main loop and the four application events (open application, open documents,
// print documents, quit). One running instance per edition: files given to a second start are handed to the first.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The program's handlers. Paths are absolute UTF-8 paths.
struct AppHandlers {
    std::function<void()> openApplication;                               // started without documents
    std::function<void(const std::vector<std::string>&)> openDocuments;  // files to open
    std::function<void(const std::vector<std::string>&)> printDocuments; // files to print ("--print FILE...")
    std::function<bool()> quitRequested; // the user, the window manager or the session asks to quit; true: go on
};

struct AppConfig {
    std::string applicationId;   // reverse-DNS name that makes the instance unique, e.g. "com.example.app"
    std::string windowTitle;     // title of the main window
    std::string printOptionHelp; // description of --print shown by --help; the option is hidden without one
    // false: every start runs on its own (G_APPLICATION_NON_UNIQUE). The environment variable ORVANTA_NON_UNIQUE
    // set to anything but "" or "0" has the same effect, so that tests never hand files to an unrelated instance.
    bool unique = true;
    // true: an empty main window is shown at the first event, so that a program without windows of its own can be
    // quit by the user. A program that makes its windows through win.h sets false.
    bool placeholderWindow = true;
};

// Runs the application until it quits. A start that finds a running instance hands over its events and returns at
// once. The result is the process exit status: 0 after a clean quit, non-zero when the display or the options fail.
// argv may be rearranged.
int AppRun(const AppConfig& config, const AppHandlers& handlers, int argc, char** argv);

// Asks the program's quit handler, as a quit from the desktop would, and ends the main loop when it agrees.
// Returns the handler's answer (true also when no handler is installed).
bool AppRequestQuit();
// Ends the main loop without asking.
void AppQuit();
// True while a termination request (SIGTERM, SIGINT, SIGHUP) is being answered: a question that cannot be shown
// then counts as "don't save", since nobody is there to answer it.
bool AppTerminating();
// True while AppRun runs.
bool AppIsRunning();
// Runs the work on the main thread's loop, from any thread: at the loop's next turn (or the next event processing of
// a test). The work is never run twice.
void AppRunOnMainThread(std::function<void()> work);
// Runs the work on the main loop once it has nothing else to do, never from inside this call, even on the main
// thread: for what must not run in the middle of the caller's work (an alert asked for while a window draws).
void AppRunWhenIdle(std::function<void()> work);
