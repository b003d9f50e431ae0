// Alerts and messages: every question, confirmation and notice, named by its alert or message number, with its
// texts in the user-interface language and at most two arguments put into "^1" and "^2".
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"

// Message groups: the number of a file-operation failure is the group plus the status code's low byte.
constexpr int32_t kMessageGeneral = 512;
constexpr int32_t kMessageCannotOpenKind = 768;
constexpr int32_t kMessageOpenError = 1024;
constexpr int32_t kMessageExportError = 1536;
constexpr int32_t kMessageSaveError = 1792;
constexpr int32_t kMessageConvertError = 2048;
constexpr int32_t kMessagePrintError = 2304;
constexpr int32_t kMessageReadError = 5120;

// Answers of the save-changes question.
constexpr int kSaveChangesSave = 1;
constexpr int kSaveChangesCancel = 2;
constexpr int kSaveChangesDontSave = 3;

// Questions by alert number (9100 to 9222). Style 1 informational, 2 critical. True when button 1 was chosen;
// false also when no alert can be shown.
bool AlertAsk(int style, int32_t alert, const ShortString* arg1, const ShortString* arg2);
bool AlertConfirm(int32_t alert, const ShortString* arg1 = nullptr, const ShortString* arg2 = nullptr);
bool AlertConfirmChange(int32_t alert, const ShortString* arg1 = nullptr, const ShortString* arg2 = nullptr);
bool AlertAskInfo(int32_t alert, const ShortString* arg1 = nullptr, const ShortString* arg2 = nullptr);
// Alert 9140 for one page, 9141 with the count for more.
bool AlertConfirmDeletePages(int32_t count);

// Notices by message number: the title and the informative text with ^1 and ^2 put in, one OK button.
// Each returns the message number.
int32_t AlertShowMessage(int32_t message, const ShortString* arg1 = nullptr, const ShortString* arg2 = nullptr);
int32_t AlertMessage(int32_t message, const ShortString* arg1 = nullptr, const ShortString* arg2 = nullptr);
int32_t AlertMessageBeep(int32_t message, const ShortString* arg1 = nullptr, const ShortString* arg2 = nullptr);
// The arguments cut to 31 bytes each.
int32_t AlertMessageStrings(int32_t message, const ShortString* arg1 = nullptr, const ShortString* arg2 = nullptr);

// The save-changes question for a document: 1 save, 2 cancel, 3 don't save. 1 when no alert can be shown.
int AlertSaveChanges(const ShortString& documentName);
int AlertSaveChangesFor(const ShortString& name);
int AlertSaveChangesURL(const std::string& url);

// File-operation failures: nothing for 128 (the user cancelled); else the beep and message base + (code & 255)
// with the file name as ^2. Return the code.
int32_t AlertFileError(const std::string& url, int32_t base, int32_t code);
int32_t AlertFileErrorText(const std::string& url, int32_t base, int32_t code, const ShortString& text);
// ^1 the number as the program writes numbers into texts, a blank before a number that is not negative (empty for
// 0), ^2 the file name. Returns 0.
int32_t AlertFileErrorNumber(const std::string& url, int32_t base, int32_t code, int32_t number);
// The message with the file name as ^2, without sound; nothing when the path names no file. Returns 0.
int32_t AlertFileMessage(const std::string& url, int32_t message);

// A note with OK and Cancel: 1 OK, 2 Cancel, 0 when it cannot be shown.
int AlertNote(const std::string& message, const std::string& informative);
int32_t AlertNoteStrings(const ShortString& message, const ShortString& informative);
