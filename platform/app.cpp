// Application run-time on GtkApplication: activate is open application, open is open documents, a command line with
// --print is print documents; quit requests come from the main window, the desktop session and termination signals.
#include "platform/app.h"
#include "platform/win_internal.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

struct AppState {
    GtkApplication* app = nullptr;
    GtkWidget* mainWindow = nullptr; // the empty window shown once the first event arrived
    AppConfig config;
    AppHandlers handlers;
    bool quitting = false;    // a quit request is being answered
    bool terminating = false; // that request came from a termination signal
    guint signalSources[3] = {};
};

AppState* gApp = nullptr;

bool AppNonUniqueFromEnvironment() {
    const char* v = std::getenv("ORVANTA_NON_UNIQUE");
    return v && *v && std::strcmp(v, "0") != 0;
}

gboolean AppOnMainWindowDelete(GtkWidget*, GdkEvent*, gpointer) {
    AppRequestQuit();
    return TRUE; // the window goes with the application, not on its own
}

// Every event first makes sure there is a window: a program without windows could not be quit by the user.
void AppEnsureMainWindow() {
    if (!gApp || gApp->mainWindow || !gApp->config.placeholderWindow) return;
    GtkWidget* window = gtk_application_window_new(gApp->app);
    gtk_window_set_title(GTK_WINDOW(window), gApp->config.windowTitle.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    g_signal_connect(window, "delete-event", G_CALLBACK(AppOnMainWindowDelete), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                         if (gApp) gApp->mainWindow = nullptr;
                     }),
                     nullptr);
    gApp->mainWindow = window;
    gtk_widget_show_all(window);
}

void AppDeliverOpenApplication() {
    AppEnsureMainWindow();
    if (gApp->handlers.openApplication) gApp->handlers.openApplication();
}

void AppDeliverDocuments(const std::vector<std::string>& paths, bool print) {
    AppEnsureMainWindow();
    if (print) {
        if (gApp->handlers.printDocuments) gApp->handlers.printDocuments(paths);
    } else if (gApp->handlers.openDocuments) {
        gApp->handlers.openDocuments(paths);
    }
}

void AppOnStartup(GApplication* app, gpointer) {
    // The program lives without windows until it is told to quit, as a document-based application does.
    g_application_hold(app);
    // The application's start has set the toolkit up; the program's own event handler takes over from its default.
    static_cast<void>(WinEnsureGtk());
}

void AppOnActivate(GApplication*, gpointer) {
    AppDeliverOpenApplication();
}

void AppOnOpen(GApplication*, GFile** files, gint count, const gchar*, gpointer) {
    std::vector<std::string> paths;
    for (gint i = 0; i < count; ++i) {
        if (gchar* path = g_file_get_path(files[i])) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    if (paths.empty())
        AppDeliverOpenApplication();
    else
        AppDeliverDocuments(paths, false);
}

// A command line, from this start or handed over by a later one: its file arguments are resolved against the folder
// it was given in.
int AppOnCommandLine(GApplication*, GApplicationCommandLine* commandLine, gpointer) {
    GVariantDict* options = g_application_command_line_get_options_dict(commandLine);
    bool print = g_variant_dict_contains(options, "print");
    gint argc = 0;
    gchar** argv = g_application_command_line_get_arguments(commandLine, &argc);
    std::vector<std::string> paths;
    bool afterDashes = false;
    for (gint i = 1; i < argc; ++i) {
        if (!afterDashes && std::strcmp(argv[i], "--") == 0) {
            afterDashes = true;
            continue;
        }
        GFile* file = g_application_command_line_create_file_for_arg(commandLine, argv[i]);
        if (gchar* path = g_file_get_path(file)) {
            paths.emplace_back(path);
            g_free(path);
        }
        g_object_unref(file);
    }
    g_strfreev(argv);
    if (paths.empty())
        AppDeliverOpenApplication();
    else
        AppDeliverDocuments(paths, print);
    return 0;
}

// The desktop session is ending: the program may save its work; a refusal cannot stop the session here.
void AppOnQueryEnd(GtkApplication*, gpointer) {
    AppRequestQuit();
}

// A termination request is a quit: the quit steps run with the save question for each changed document. The
// signal itself only wakes the main loop (g_unix_signal_add), and the quit runs from an idle source of its own, so
// that a further request reaches the program while a question of the quit waits. Where no question can be shown
// safely (a modal dialog or menu runs, or a question of an earlier request still waits for its answer), the program
// ends at once without writing anything: closing windows under a running modal loop would pull them from under it,
// and a request nobody answers would keep the program for ever.
gboolean AppTerminateNow(gpointer) {
    if (!gApp) return G_SOURCE_REMOVE;
    gApp->terminating = true;
    static_cast<void>(AppRequestQuit());
    if (gApp) gApp->terminating = false;
    return G_SOURCE_REMOVE;
}

gboolean AppOnTerminationSignal(gpointer) {
    if (!gApp) return G_SOURCE_CONTINUE;
    if (gApp->quitting || gtk_grab_get_current() || g_main_depth() > 1) _exit(0);
    g_idle_add(AppTerminateNow, nullptr);
    return G_SOURCE_CONTINUE;
}

} // namespace

int AppRun(const AppConfig& config, const AppHandlers& handlers, int argc, char** argv) {
    if (gApp) return 1; // one run at a time
    AppState state;
    state.config = config;
    state.handlers = handlers;
    GApplicationFlags flags = GApplicationFlags(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_HANDLES_COMMAND_LINE);
    if (!config.unique || AppNonUniqueFromEnvironment()) flags = GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE);
    const char* id = g_application_id_is_valid(config.applicationId.c_str()) ? config.applicationId.c_str() : nullptr;
    state.app = gtk_application_new(id, flags);
    if (!state.app) return 1;
    gApp = &state;

    GOptionFlags optionFlags = config.printOptionHelp.empty() ? G_OPTION_FLAG_HIDDEN : G_OPTION_FLAG_NONE;
    g_application_add_main_option(G_APPLICATION(state.app), "print", 'p', optionFlags, G_OPTION_ARG_NONE,
                                  config.printOptionHelp.c_str(), nullptr);
    g_object_set(state.app, "register-session", TRUE, nullptr);
    g_signal_connect(state.app, "startup", G_CALLBACK(AppOnStartup), nullptr);
    g_signal_connect(state.app, "activate", G_CALLBACK(AppOnActivate), nullptr);
    g_signal_connect(state.app, "open", G_CALLBACK(AppOnOpen), nullptr);
    g_signal_connect(state.app, "command-line", G_CALLBACK(AppOnCommandLine), nullptr);
    g_signal_connect(state.app, "query-end", G_CALLBACK(AppOnQueryEnd), nullptr);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i)
        state.signalSources[i] = g_unix_signal_add(signals[i], AppOnTerminationSignal, nullptr);

    int status = g_application_run(G_APPLICATION(state.app), argc, argv);

    for (guint source : state.signalSources)
        if (source) g_source_remove(source);
    if (state.mainWindow) gtk_widget_destroy(state.mainWindow);
    g_object_unref(state.app);
    gApp = nullptr;
    return status;
}

bool AppRequestQuit() {
    if (!gApp) return true;
    if (gApp->quitting) return false; // already asking: a second request while the first is answered changes nothing
    gApp->quitting = true;
    bool goOn = gApp->handlers.quitRequested ? gApp->handlers.quitRequested() : true;
    gApp->quitting = false;
    if (goOn) AppQuit();
    return goOn;
}

void AppQuit() {
    if (gApp && gApp->app) g_application_quit(G_APPLICATION(gApp->app));
}

bool AppTerminating() {
    return gApp && gApp->terminating;
}

bool AppIsRunning() {
    return gApp != nullptr;
}

GtkApplication* AppGtkApplication() {
    return gApp ? gApp->app : nullptr;
}

void AppRunWhenIdle(std::function<void()> work) {
    if (!work) return;
    auto* held = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void AppRunOnMainThread(std::function<void()> work) {
    if (!work) return;
    auto* held = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}
