// Start-up, event loop and shut-down of the program.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editions/edition.h"
#include "platform/app.h"
#include "platform/prefs.h"
#include "render/placed_images.h"

namespace {

// Test hooks, both off unless their environment variable is set:
// ORVANTA_EVENT_LOG names a file to which every application event received is appended as one line;
// ORVANTA_QUIT_AFTER_EVENTS=N makes the program ask itself to quit once it has handled N events, so that a test can
// run it unattended.
struct ShellEventHooks {
    std::string logPath;
    long quitAfter = 0;
    long handled = 0;
};

ShellEventHooks gHooks;

void ShellReadEventHooks() {
    gHooks = ShellEventHooks{};
    if (const char* log = std::getenv("ORVANTA_EVENT_LOG")) gHooks.logPath = log;
    if (const char* quit = std::getenv("ORVANTA_QUIT_AFTER_EVENTS")) gHooks.quitAfter = std::strtol(quit, nullptr, 10);
}

void ShellLogEvent(const std::string& name, const std::vector<std::string>& paths = {}) {
    if (gHooks.logPath.empty()) return;
    std::string line = name;
    for (const std::string& p : paths)
        line += " " + p;
    line += "\n";
    if (std::FILE* f = std::fopen(gHooks.logPath.c_str(), "a")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

// Called after each open or print event has been handled.
void ShellEventHandled() {
    ++gHooks.handled;
    if (gHooks.quitAfter > 0 && gHooks.handled >= gHooks.quitAfter) AppRequestQuit();
}

void ShellOpenApplication() {
    ShellLogEvent("open-application");
    ShellEventHandled();
}

void ShellOpenDocuments(const std::vector<std::string>& paths) {
    ShellLogEvent("open-documents", paths);
    ShellEventHandled();
}

void ShellPrintDocuments(const std::vector<std::string>& paths) {
    ShellLogEvent("print-documents", paths);
    ShellEventHandled();
}

bool ShellQuitRequested() {
    ShellLogEvent("quit");
    return true;
}

} // namespace

int ShellMain(int argc, char** argv) {
    ShellReadEventHooks();
    PrefsSetDomain(EditionShortName());
    PageElementDrawersInstall();

    AppConfig config;
    config.applicationId = "com.brenlow.orvanta." + std::string(EditionShortName());
    config.windowTitle = std::string(EditionName());
    AppHandlers handlers;
    handlers.openApplication = ShellOpenApplication;
    handlers.openDocuments = ShellOpenDocuments;
    handlers.printDocuments = ShellPrintDocuments;
    handlers.quitRequested = ShellQuitRequested;
    int status = AppRun(config, handlers, argc, argv);

    PrefsSynchronize();
    return status;
}
