// Status codes and four-character codes shared by every subsystem.
// Operations report failure with these small codes; callers turn them into alerts.
#pragma once

#include <cstdint>

using OSStatusCode = int32_t;

// The status codes the program passes around. The alert for a failed file operation is the operation's message group
// plus the code's low byte, so the positive codes name the failure to the user.
constexpr OSStatusCode kStatusOK = 0;
constexpr OSStatusCode kStatusSilent = -1;            // failed, nothing to tell the user
constexpr OSStatusCode kStatusCancel = 128;           // the user cancelled; no alert
constexpr OSStatusCode kStatusNoDatabase = 5;         // no article database
constexpr OSStatusCode kStatusFolderNotMade = 9;      // a folder could not be made
constexpr OSStatusCode kStatusBadVersion = 16;        // version not recognised
constexpr OSStatusCode kStatusFileDamaged = 32;       // cannot be loaded, or its data end before "EOF"
constexpr OSStatusCode kStatusSectionNotWritten = 33; // a section, or the project index's header, not written
constexpr OSStatusCode kStatusCannotOpen = 34;        // cannot open, or wrong version
constexpr OSStatusCode kStatusCannotCreate = 35;      // the named file cannot be created
constexpr OSStatusCode kStatusCannotDelete = 36;      // a page file cannot be deleted
constexpr OSStatusCode kStatusCannotRename = 37;      // a page file cannot be renamed
constexpr OSStatusCode kStatusCreatePageFile = 38;    // a page file or the package folder cannot be created
constexpr OSStatusCode kStatusUpdatePageFile = 39;    // a page file cannot be rewritten
constexpr OSStatusCode kStatusFileProtected = 40;     // an output file (PDF) cannot be created or written
constexpr OSStatusCode kStatusWriteError = 41;        // a section buffer not made (a page file: or its header)
constexpr OSStatusCode kStatusPrintFailed = 42;       // the print service could not make or run the print job
constexpr OSStatusCode kStatusStreamDamaged = 44;     // a drawing stream's lengths do not fit its bytes
constexpr OSStatusCode kStatusNoLibraryOpen = 8713;   // a symbol editor saved without an open library (alert 8713)

// Codes that name the failure of one operation. Their values are fixed: alerts are found by them and tests and
// callers compare with them. Three share the value of a code above; a caller tells them apart by what it called.
constexpr OSStatusCode kStatusClippingUnreadable = 1; // a clipping file whose version cannot be read
constexpr OSStatusCode kStatusPdfNotOpened = -1;      // not a PDF document the program can open (shares kStatusSilent)
constexpr OSStatusCode kStatusExportNotCreated = 40;  // a symbol's PDF file not written (shares kStatusFileProtected)
constexpr OSStatusCode kStatusNoTextBuffer = 41;      // list export: no header, no buffer (shares kStatusWriteError)

// A four-character code as the program stores it: the first character in the high byte.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

constexpr uint32_t FourCC(const char (&s)[5]) {
    return FourCC(s[0], s[1], s[2], s[3]);
}
