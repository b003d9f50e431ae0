// Opening web pages, mail links and files with the desktop's default applications. No shell is ever started.
#pragma once

#include <functional>
#include <string>
#include <string_view>

constexpr int kLaunchOK = 0;
constexpr int kLaunchBadURL = -1; // the text is no valid absolute URL, or the file does not exist
constexpr int kLaunchFailed = 1;  // no application for it, or it could not be started

// Opens a URL ("https:", "mailto:", "file:" ...) with the application the desktop has for its kind.
int LaunchURL(std::string_view url);
// Opens a file or folder by path with its default application.
int LaunchFile(std::string_view path);

// While set, a valid URL goes to the receiver instead of the desktop's application, and its answer is LaunchURL's:
// the seam through which a test takes what the program would open without starting a browser, mail program or
// reader. The previous receiver is returned; an empty one lets the desktop open the URLs again.
using LaunchReceiver = std::function<int(const std::string& url)>;
LaunchReceiver LaunchSetReceiver(LaunchReceiver receiver);
