// Status codes and four-character codes shared by every subsystem.
// Operations report failure with these small codes; callers turn them into alerts.
#pragma once

#include <cstdint>

using OSStatusCode = int32_t;

constexpr OSStatusCode kStatusOK = 0;
constexpr OSStatusCode kStatusSilent = -1;         // failed, nothing to tell the user
constexpr OSStatusCode kStatusCancel = 128;        // the user cancelled; no alert
constexpr OSStatusCode kStatusNoDatabase = 5;
constexpr OSStatusCode kStatusFolderNotMade = 9;
constexpr OSStatusCode kStatusBadVersion = 16;     // version not recognised
constexpr OSStatusCode kStatusHeaderNotWritten = 33;
constexpr OSStatusCode kStatusCannotOpen = 34;     // cannot open, or wrong version
constexpr OSStatusCode kStatusCannotCreate = 35;
constexpr OSStatusCode kStatusCannotDelete = 36;
constexpr OSStatusCode kStatusCannotRename = 37;
constexpr OSStatusCode kStatusCreatePageFile = 38;
constexpr OSStatusCode kStatusUpdatePageFile = 39;
constexpr OSStatusCode kStatusWriteError = 41;

// A four-character code as the program stores it: the first character in the high byte.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

constexpr uint32_t FourCC(const char (&s)[5]) { return FourCC(s[0], s[1], s[2], s[3]); }
