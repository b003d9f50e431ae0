// Reading small files over the network (FTP and HTTP) with a time-out, for the update check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What went wrong with a read: a code (the library's error number) and its description.
struct NetError {
    int32_t code = 0;
    std::string description;
};

// Reads the whole resource at the URL ("ftp:", "ftps:", "http:" or "https:") and appends what arrives to data,
// also when the read fails part way. Waits at most `timeoutSeconds` for the whole transfer. Returns 0 on success,
// -1 when the text is no URL of those kinds, else the error code, with the error filled in.
int32_t NetReadURL(std::string_view url, std::vector<uint8_t>& data, int timeoutSeconds, NetError& error);

// What a bounded read asks for: at most `maxBytes` bytes are kept (the transfer stops there and counts as whole), and
// the account, when given, goes to the server apart from the URL so that it never shows in the URL or an error.
struct NetReadLimits {
    size_t maxBytes = 0; // 0: no limit
    std::string user;
    std::string password;
};
int32_t NetReadURL(std::string_view url, std::vector<uint8_t>& data, int timeoutSeconds, NetError& error,
                   const NetReadLimits& limits);
