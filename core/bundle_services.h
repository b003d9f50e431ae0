// Bundle resources, opening things with the desktop's applications, the support mail, and plain-text reports
// (batch logs) whose lines end with CR.
#pragma once

#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/short_string.h"

// Bundle resources.
std::string BundleFolderURL();
std::string BundleResourceURL(const ShortString& name);
DataBuffer* BundleReadResource(const ShortString& name);
// Looks a key up in a text table (LF-ended lines; fields end at any byte below 32; the first field is the key).
// The key buffer holds the key on entry and the field found on return, at most `capacity` bytes; the field's
// length, 0 when there is none.
int TextTableLookup(const DataBuffer* data, uint8_t* keyBuffer, int keyLength, int column, int capacity);

bool BundleOpenResource(const ShortString& name, const char* localization);
inline bool BundleOpenLocalized(const ShortString& name, const char* localization) {
    return BundleOpenResource(name, localization);
}
bool BundleOpenResourceForUILanguage(const ShortString& name);
inline constexpr auto& BundleOpenForLanguage = BundleOpenResourceForUILanguage;
// The support mail's address; a setting of the program with this default.
extern std::string SupportMailAddress;

// Download: the description of the last download error; empty after a download without one.
extern ShortString LastErrorText;
struct NetError;

// Text reports: one at a time, lines gathered in memory and written as "<name>.txt" into the report folder.
void TextReportBegin(const std::string& folder);
void TextReportAddLine(const ShortString& text);
int TextReportWrite(const ShortString& name);
int TextReportOpen(const ShortString& name);
void TextReportEnd();
