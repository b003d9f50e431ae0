// Preferences: typed values under ASCII keys in a GLib key file, one file per edition.
#include "platform/prefs.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/files.h"

namespace {

constexpr const char* kPrefsGroup = "Preferences";

std::string gDomain;
std::string gPathOverride;
GKeyFile* gKeyFile = nullptr; // the values in memory; null until first needed
bool gChanged = false;        // something was set or removed since the file was read or written

// The values in memory are GLib's, which does not make them safe to reach from two threads: only the thread that
// started the program (whose thread id is the process id) reads or changes them.
bool PrefsOnOwnThread() {
    return gettid() == getpid();
}

bool PrefsKeyIsValid(std::string_view key) {
    if (!PrefsOnOwnThread()) return false;
    if (key.empty() || key.size() > 255) return false;
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

// Reads the file the first time a value is asked for or set. A missing or unreadable file, or one that is not a
// key file, gives empty preferences: every getter then leaves its default.
GKeyFile* PrefsKeyFile() {
    if (gKeyFile) return gKeyFile;
    gKeyFile = g_key_file_new();
    gChanged = false;
    std::string path = PrefsFilePath();
    if (!path.empty()) {
        std::vector<uint8_t> data;
        if (FilesReadAll(path, data) == 0 && !data.empty()) {
            if (!g_key_file_load_from_data(gKeyFile, reinterpret_cast<const gchar*>(data.data()), data.size(),
                                           G_KEY_FILE_NONE, nullptr)) {
                g_key_file_free(gKeyFile);
                gKeyFile = g_key_file_new();
            }
        }
    }
    return gKeyFile;
}

// True when the key is valid and stored; `k` receives it as a terminated string.
bool PrefsHasValue(std::string_view key, std::string& k) {
    if (!PrefsKeyIsValid(key)) return false;
    k.assign(key);
    return g_key_file_has_key(PrefsKeyFile(), kPrefsGroup, k.c_str(), nullptr);
}

bool PrefsIsBase64(const char* text) {
    size_t n = std::strlen(text);
    if (n % 4 != 0) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // '=' only pads the end: at most two of them.
        if (c == '=') ok = i + 2 >= n && (i + 1 == n || text[i + 1] == '=');
        if (!ok) return false;
    }
    return true;
}

} // namespace

void PrefsSetDomain(std::string_view domain) {
    PrefsDiscard();
    gDomain.assign(domain);
}

void PrefsSetFilePath(std::string_view path) {
    PrefsDiscard();
    gPathOverride.assign(path);
}

std::string PrefsFilePath() {
    if (!gPathOverride.empty()) return gPathOverride;
    if (gDomain.empty()) return {};
    const char* config = g_get_user_config_dir();
    if (!config || !*config) return {};
    return std::string(config) + "/orvanta/" + gDomain + ".conf";
}

bool PrefsGetInt(std::string_view key, int32_t& value) {
    std::string k;
    if (!PrefsHasValue(key, k)) return false;
    GError* error = nullptr;
    gint v = g_key_file_get_integer(PrefsKeyFile(), kPrefsGroup, k.c_str(), &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    value = v;
    return true;
}

bool PrefsGetDouble(std::string_view key, double& value) {
    std::string k;
    if (!PrefsHasValue(key, k)) return false;
    GError* error = nullptr;
    gdouble v = g_key_file_get_double(PrefsKeyFile(), kPrefsGroup, k.c_str(), &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    value = v;
    return true;
}

bool PrefsGetFloat(std::string_view key, float& value) {
    double v;
    if (!PrefsGetDouble(key, v)) return false;
    value = float(v);
    return true;
}

bool PrefsGetString(std::string_view key, std::string& value) {
    std::string k;
    if (!PrefsHasValue(key, k)) return false;
    gchar* v = g_key_file_get_string(PrefsKeyFile(), kPrefsGroup, k.c_str(), nullptr);
    if (!v) return false;
    value = v;
    g_free(v);
    return true;
}

bool PrefsGetData(std::string_view key, std::vector<uint8_t>& value) {
    std::string k;
    if (!PrefsHasValue(key, k)) return false;
    gchar* text = g_key_file_get_string(PrefsKeyFile(), kPrefsGroup, k.c_str(), nullptr);
    if (!text) return false;
    bool ok = PrefsIsBase64(text);
    if (ok) {
        gsize size = 0;
        guchar* bytes = g_base64_decode(text, &size);
        value.assign(bytes, bytes + size);
        g_free(bytes);
    }
    g_free(text);
    return ok;
}

bool PrefsHasKey(std::string_view key) {
    std::string k;
    return PrefsHasValue(key, k);
}

bool PrefsSetInt(std::string_view key, int32_t value) {
    if (!PrefsKeyIsValid(key)) return false;
    g_key_file_set_integer(PrefsKeyFile(), kPrefsGroup, std::string(key).c_str(), value);
    gChanged = true;
    return true;
}

bool PrefsSetDouble(std::string_view key, double value) {
    if (!PrefsKeyIsValid(key)) return false;
    // The key file writes doubles with enough digits to read back the same value.
    g_key_file_set_double(PrefsKeyFile(), kPrefsGroup, std::string(key).c_str(), value);
    gChanged = true;
    return true;
}

bool PrefsSetFloat(std::string_view key, float value) {
    return PrefsSetDouble(key, double(value));
}

bool PrefsSetString(std::string_view key, std::string_view value) {
    if (!PrefsKeyIsValid(key) || !g_utf8_validate(value.data(), gssize(value.size()), nullptr)) return false;
    g_key_file_set_string(PrefsKeyFile(), kPrefsGroup, std::string(key).c_str(), std::string(value).c_str());
    gChanged = true;
    return true;
}

bool PrefsSetData(std::string_view key, const void* bytes, size_t size) {
    if (!PrefsKeyIsValid(key)) return false;
    gchar* text = g_base64_encode(static_cast<const guchar*>(bytes), size);
    g_key_file_set_string(PrefsKeyFile(), kPrefsGroup, std::string(key).c_str(), text);
    g_free(text);
    gChanged = true;
    return true;
}

void PrefsRemove(std::string_view key) {
    std::string k;
    if (!PrefsHasValue(key, k)) return;
    g_key_file_remove_key(PrefsKeyFile(), kPrefsGroup, k.c_str(), nullptr);
    gChanged = true;
}

int PrefsSynchronize() {
    if (!PrefsOnOwnThread()) return EPERM;
    if (!gKeyFile || !gChanged) return 0;
    std::string path = PrefsFilePath();
    if (path.empty()) return ENOENT;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        int err = FilesMakeFolder(path.substr(0, slash));
        if (err != 0) return err;
    }
    gsize length = 0;
    gchar* text = g_key_file_to_data(gKeyFile, &length, nullptr);
    // The preferences may hold the password of the update account: the file is the user's alone.
    int err = FilesWriteAtomicPrivate(path, text, length, 0600);
    g_free(text);
    if (err == 0) gChanged = false;
    return err;
}

void PrefsDiscard() {
    if (!PrefsOnOwnThread()) return;
    if (gKeyFile) g_key_file_free(gKeyFile);
    gKeyFile = nullptr;
    gChanged = false;
}
