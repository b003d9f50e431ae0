// Alerts and messages by number, texts from the text tables of the user-interface language.
#include "ui/alerts.h"

#include <vector>

#include "core/file_services.h"
#include "core/status.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "texts/text_lookup.h"

namespace {

std::string AlertFill(ShortString text, const ShortString* arg1, const ShortString* arg2) {
    PStringSubstitute(text, arg1, arg2);
    return ShortStringToStd(text);
}

std::string AlertFileName(const std::string& url) {
    std::string path = url;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back(); // a package folder's URL may end in a slash
    ShortString name;
    name.length = 0;
    URLGetFileNameFromPath(path, name);
    return ShortStringToStd(name);
}

} // namespace

bool AlertAsk(int style, int32_t alert, const ShortString* arg1, const ShortString* arg2) {
    ShortString message, informative, button1, button2;
    message.length = informative.length = button1.length = button2.length = 0;
    GetAlertTexts(message, informative, button1, button2, alert);
    AlertSpec request;
    request.style = style == 1 ? AlertStyle::Informational : AlertStyle::Critical;
    request.message = ShortStringToStd(message);
    request.informative = AlertFill(informative, arg1, arg2);
    // A button without a title is left out; Escape chooses the second when it is there.
    if (button1.length) request.buttons.push_back(ShortStringToStd(button1));
    if (button2.length) request.buttons.push_back(ShortStringToStd(button2));
    if (request.buttons.empty()) return false;
    if (request.buttons.size() == 2) request.cancelButton = 2;
    return AlertRun(request) == 1 && button1.length;
}

bool AlertConfirm(int32_t alert, const ShortString* arg1, const ShortString* arg2) {
    return AlertAsk(2, alert, arg1, arg2);
}

bool AlertConfirmChange(int32_t alert, const ShortString* arg1, const ShortString* arg2) {
    return AlertConfirm(alert, arg1, arg2);
}

bool AlertAskInfo(int32_t alert, const ShortString* arg1, const ShortString* arg2) {
    return AlertAsk(1, alert, arg1, arg2);
}

bool AlertConfirmDeletePages(int32_t count) {
    if (count == 1) return AlertConfirm(9140);
    // The count stands after a word without a blank of its own, as the program writes numbers into texts.
    ShortString number = ShortStringFrom(" " + std::to_string(count));
    return AlertConfirm(9141, &number);
}

int32_t AlertShowMessage(int32_t message, const ShortString* arg1, const ShortString* arg2) {
    ShortString title, text;
    title.length = text.length = 0;
    GetMessageText(title, text, message);
    AlertSpec request;
    request.style = AlertStyle::Warning;
    request.message = AlertFill(title, arg1, arg2);
    request.informative = AlertFill(text, arg1, arg2);
    AlertRun(request);
    return message;
}

int32_t AlertMessage(int32_t message, const ShortString* arg1, const ShortString* arg2) {
    return AlertShowMessage(message, arg1, arg2);
}

int32_t AlertMessageBeep(int32_t message, const ShortString* arg1, const ShortString* arg2) {
    WinBeep();
    return AlertShowMessage(message, arg1, arg2);
}

int32_t AlertMessageStrings(int32_t message, const ShortString* arg1, const ShortString* arg2) {
    ShortString a, b;
    if (arg1) a = ShortStringFrom(ShortStringView(*arg1), 31);
    if (arg2) b = ShortStringFrom(ShortStringView(*arg2), 31);
    return AlertShowMessage(message, arg1 ? &a : nullptr, arg2 ? &b : nullptr);
}

int AlertSaveChanges(const ShortString& documentName) {
    ShortString message, dontSave, save, cancel;
    message.length = dontSave.length = save.length = cancel.length = 0;
    GetAlertTexts(message, dontSave, save, cancel, 9100);
    WinBeep();
    AlertSpec request;
    request.style = AlertStyle::Informational;
    request.message = AlertFill(message, &documentName, nullptr);
    request.buttons = {ShortStringToStd(save), ShortStringToStd(cancel), ShortStringToStd(dontSave)};
    request.cancelButton = 2;
    int button = AlertRun(request);
    // No alert could be shown: keep the work, unless the program is being terminated, where nobody could answer
    // the questions that saving may lead to (a name for an untitled document): it ends without writing.
    if (button == 0) return AppTerminating() ? kSaveChangesDontSave : kSaveChangesSave;
    if (button == 1) return kSaveChangesSave;
    if (button == 3) return kSaveChangesDontSave;
    return kSaveChangesCancel;
}

int AlertSaveChangesFor(const ShortString& name) {
    ShortString copy = name;
    return AlertSaveChanges(copy);
}

int AlertSaveChangesURL(const std::string& url) {
    return AlertSaveChanges(ShortStringFrom(AlertFileName(url)));
}

int32_t AlertFileError(const std::string& url, int32_t base, int32_t code) {
    if (code == kStatusCancel) return code;
    ShortString name = ShortStringFrom(AlertFileName(url));
    ShortString number = ShortStringFrom(std::to_string(code));
    WinBeep();
    AlertShowMessage(base + (code & 255), code < 0 ? &number : nullptr, &name);
    return code;
}

int32_t AlertFileErrorText(const std::string& url, int32_t base, int32_t code, const ShortString& text) {
    if (code == kStatusCancel) return code;
    ShortString name = ShortStringFrom(AlertFileName(url));
    WinBeep();
    AlertShowMessage(base + (code & 255), &name, &text);
    return code;
}

int32_t AlertFileErrorNumber(const std::string& url, int32_t base, int32_t code, int32_t number) {
    if (code == kStatusCancel) return 0;
    // The texts put ^1 right after a word: the number brings the blank that the program's number texts lead with.
    ShortString digits =
        ShortStringFrom(number == 0 ? std::string() : (number > 0 ? " " : "") + std::to_string(number));
    ShortString name = ShortStringFrom(AlertFileName(url));
    WinBeep();
    AlertShowMessage(base + (code & 255), &digits, &name);
    return 0;
}

int32_t AlertFileMessage(const std::string& url, int32_t message) {
    std::string name = AlertFileName(url);
    if (name.empty()) return 0;
    ShortString text = ShortStringFrom(name);
    AlertShowMessage(message, nullptr, &text);
    return 0;
}

int AlertNote(const std::string& message, const std::string& informative) {
    ShortString okTitle, cancelTitle, unused1, unused2;
    okTitle.length = cancelTitle.length = unused1.length = unused2.length = 0;
    // The OK and Cancel titles of the UI language, which every alert lookup sets first.
    GetAlertTexts(unused1, unused2, okTitle, cancelTitle, 0);
    AlertSpec request;
    request.style = AlertStyle::Informational;
    request.message = message;
    request.informative = informative;
    request.buttons = {ShortStringToStd(okTitle), ShortStringToStd(cancelTitle)};
    request.cancelButton = 2;
    return AlertRun(request);
}

int32_t AlertNoteStrings(const ShortString& message, const ShortString& informative) {
    AlertNote(ShortStringToStd(message), ShortStringToStd(informative));
    return 0;
}
