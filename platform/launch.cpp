// Opening web pages, mail links and files with the desktop's default applications.
#include "platform/launch.h"

#include <gio/gio.h>

#include <string>

#include "platform/files.h"

namespace {

LaunchReceiver gReceiver;

// A URL is written in printable ASCII without blanks and without the characters that RFC 3986 leaves out; anything
// else must be percent-encoded. GLib's parser is lenient about blanks, so they are checked here.
bool LaunchIsURLText(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;
        if (std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) return false;
    }
    return true;
}

} // namespace

int LaunchURL(std::string_view url) {
    std::string text(url);
    if (!LaunchIsURLText(text) || !g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) return kLaunchBadURL;
    gchar* scheme = g_uri_parse_scheme(text.c_str());
    if (!scheme) return kLaunchBadURL;
    g_free(scheme);
    if (gReceiver) return gReceiver(text);
    GError* error = nullptr;
    gboolean ok = g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error);
    g_clear_error(&error);
    return ok ? kLaunchOK : kLaunchFailed;
}

LaunchReceiver LaunchSetReceiver(LaunchReceiver receiver) {
    LaunchReceiver previous = std::move(gReceiver);
    gReceiver = std::move(receiver);
    return previous;
}

int LaunchFile(std::string_view path) {
    if (path.empty() || !FilesExists(path)) return kLaunchBadURL;
    GFile* file = g_file_new_for_path(std::string(path).c_str());
    gchar* uri = g_file_get_uri(file);
    g_object_unref(file);
    int status = uri ? LaunchURL(uri) : kLaunchBadURL;
    g_free(uri);
    return status;
}
