// Opening web pages, mail links and files with the desktop's default applications. No shell is ever started.
#pragma once

#include <string_view>

constexpr int kLaunchOK = 0;
constexpr int kLaunchBadURL = -1; // the text is no valid absolute URL, or the file does not exist
constexpr int kLaunchFailed = 1;  // no application for it, or it could not be started

// Opens a URL ("https:", "mailto:", "file:" ...) with the application the desktop has for its kind.
int LaunchURL(std::string_view url);
// Opens a file or folder by path with its default application.
int LaunchFile(std::string_view path);
