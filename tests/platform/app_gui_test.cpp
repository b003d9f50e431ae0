// Application run-time: events reach the program's handlers, and a refused quit request keeps the program running.
#include "platform/app.h"
#include "platform/win_internal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int RunApp(const AppHandlers& handlers, std::vector<std::string> args, bool placeholder = true) {
    setenv("ORVANTA_NON_UNIQUE", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    AppConfig config;
    config.applicationId = "com.brenlow.orvanta.apptest";
    config.windowTitle = "test";
    config.placeholderWindow = placeholder;
    args.insert(args.begin(), "app_gui_tests");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return AppRun(config, handlers, int(args.size()), argv.data());
}

} // namespace

TEST(App, ARefusedQuitKeepsTheProgramRunningUntilTheHandlerAgrees) {
    std::vector<std::string> events;
    int quitAnswers = 0;
    AppHandlers handlers;
    handlers.quitRequested = [&] {
        events.push_back("quit asked");
        return ++quitAnswers > 1; // the first request is refused, as when the user cancels saving
    };
    handlers.openApplication = [&] {
        events.push_back("open-application");
        EXPECT_FALSE(AppRequestQuit());
        // A termination request arrives through the main loop: it is only seen if the loop goes on after the refusal.
        raise(SIGTERM);
    };
    EXPECT_FALSE(AppIsRunning());
    EXPECT_EQ(RunApp(handlers, {}), 0);
    EXPECT_FALSE(AppIsRunning());
    EXPECT_EQ(events, (std::vector<std::string>{"open-application", "quit asked", "quit asked"}));
}

TEST(App, OnlyTheInstalledHandlersAreCalledAndAQuitWithoutHandlerGoesOn) {
    std::vector<std::string> printed;
    AppHandlers printOnly;
    printOnly.printDocuments = [&](const std::vector<std::string>& paths) {
        printed = paths;
        EXPECT_TRUE(AppRequestQuit());
    };
    EXPECT_EQ(RunApp(printOnly, {"--print", "/tmp/one.vrd", "/tmp/two.vrd"}), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{"/tmp/one.vrd", "/tmp/two.vrd"}));
}

TEST(App, WindowsOfTheProgramBelongToTheApplicationAndNoPlaceholderIsShownWhenAskedNot) {
    for (bool placeholder : {true, false}) {
        int toplevels = -1;
        bool attached = false;
        AppHandlers handlers;
        handlers.openApplication = [&] {
            // Only shown windows of the toplevel kind count: the toolkit keeps hidden popup windows of its own (the
            // tooltip window, made once any earlier window showed a tooltip) for the rest of the process.
            GList* tops = gtk_window_list_toplevels();
            toplevels = 0;
            for (GList* l = tops; l; l = l->next)
                if (gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL &&
                    gtk_widget_get_visible(GTK_WIDGET(l->data)))
                    ++toplevels;
            g_list_free(tops);
            WinOptions o;
            o.menuBar = false;
            Win* w = WinCreate(o);
            attached = gtk_window_get_application(GTK_WINDOW(w->window)) == AppGtkApplication();
            WinDispose(w);
            AppQuit();
        };
        EXPECT_EQ(RunApp(handlers, {}, placeholder), 0);
        EXPECT_EQ(toplevels, placeholder ? 1 : 0);
        EXPECT_TRUE(attached);
    }
}
