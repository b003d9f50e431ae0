// Reading small files over the network with libcurl.
#include "platform/net.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

// Reads a URL into a byte vector with libcurl's blocking easy interface. The short form of
// NetReadURL passes default limits to the full one, which checks the scheme, sets up one handle,
// runs the transfer and turns the outcome into an error code and text. During the transfer libcurl
// hands each arriving block to a write callback: this one appends everything, the limited one
// stops at a byte count. Bytes go straight into the caller's vector, so what came before a failure
// stays there.
size_t NetAppend(char* bytes, size_t size, size_t count, void* user) {
    auto* data = static_cast<std::vector<uint8_t>*>(user);
    data->insert(data->end(), reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + size * count);
    return size * count;
}

// Lives on the stack of NetReadURL during the transfer. The full flag lets the reader tell a stop
// at the limit from a real write error, since libcurl reports both alike.
struct NetSink {
    std::vector<uint8_t>* data;
    size_t maxBytes;
    bool full = false;
};

// Keeps at most the sink's limit; once it is reached the transfer is stopped.
size_t NetAppendLimited(char* bytes, size_t size, size_t count, void* user) {
    auto* sink = static_cast<NetSink*>(user);
    size_t n = size * count;
    // Bytes already in the vector before the read count towards the limit. The inner min keeps the
    // unsigned subtraction from wrapping when there are more of them than maxBytes. With a limit
    // of 100, 90 held and a block of 30, room is 10, so 10 are kept and the transfer ends.
    size_t room = sink->maxBytes - std::min(sink->maxBytes, sink->data->size());
    size_t taken = std::min(n, room);
    sink->data->insert(sink->data->end(), reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + taken);
    if (sink->data->size() >= sink->maxBytes) {
        sink->full = true;
        return 0; // stops the transfer
    }
    return n;
}

// The comparison is case-sensitive, and a bare scheme with nothing after it is refused.
bool NetSchemeAllowed(std::string_view url) {
    for (std::string_view scheme : {"ftp://", "ftps://", "http://", "https://"})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    return false;
}

} // namespace

int32_t NetReadURL(std::string_view url, std::vector<uint8_t>& data, int timeoutSeconds, NetError& error) {
    return NetReadURL(url, data, timeoutSeconds, error, NetReadLimits{});
}

int32_t NetReadURL(std::string_view url, std::vector<uint8_t>& data, int timeoutSeconds, NetError& error,
                   const NetReadLimits& limits) {
    error = {};
    // A refused URL returns -1 with the error still cleared, so the caller has to look at the
    // return value.
    if (!NetSchemeAllowed(url) || url.find_first_of(" \t\r\n") != std::string_view::npos) return -1;
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    // libcurl needs a terminated string, which a string_view does not promise.
    std::string text(url);
    char message[CURL_ERROR_SIZE] = {};
    // Zero would mean no time limit to libcurl, so zero and negative values become one second.
    long seconds = timeoutSeconds > 0 ? timeoutSeconds : 1;
    curl_easy_setopt(curl, CURLOPT_URL, text.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps,http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "ftp,ftps,http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, seconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, seconds);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    NetSink sink{&data, limits.maxBytes};
    if (limits.maxBytes > 0) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, NetAppendLimited);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, NetAppend);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &data);
    }
    if (!limits.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, limits.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, limits.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    CURLcode result = curl_easy_perform(curl);
    // Stopping at the limit is the end of a whole read.
    if (result == CURLE_WRITE_ERROR && sink.full) result = CURLE_OK;
    long status = 0;
    // An HTTP error page counts as a successful transfer for libcurl, so the status is checked
    // here; a 404 gives code 404 and "HTTP 404", with the page's bytes left in data. The prefix
    // covers https too, while FTP reply codes are not looked at.
    if (result == CURLE_OK && text.rfind("http", 0) == 0) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400) {
            error.code = int32_t(status);
            error.description = "HTTP " + std::to_string(status);
        }
    }
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        error.code = int32_t(result);
        error.description = message[0] ? message : curl_easy_strerror(result);
    }
    return error.code;
}
