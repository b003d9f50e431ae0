// Launching: invalid URLs are refused; a valid one reaches the application the desktop names for its kind.
#include "platform/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/child_process_testutil.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kLaunchedFlag = "--orvanta-test-launched";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// This test binary plays two extra parts, chosen before the tests start:
// - the launcher: with ORVANTA_TEST_LAUNCH_URL set it calls LaunchURL in a process whose desktop folders
//   (read once per process) lie in the test's temporary folder, and exits with the status;
// - the launched application: started by the desktop with kLaunchedFlag and the URL, it writes the URL into
//   the marker file.
struct LaunchChild {
    LaunchChild() {
        std::string cmdline = ReadFile("/proc/self/cmdline");
        std::vector<std::string> args;
        for (size_t pos = 0; pos < cmdline.size();) {
            size_t end = cmdline.find('\0', pos);
            if (end == std::string::npos) end = cmdline.size();
            args.push_back(cmdline.substr(pos, end - pos));
            pos = end + 1;
        }
        const char* marker = std::getenv("ORVANTA_TEST_LAUNCH_MARKER");
        if (marker && args.size() == 3 && args[1] == kLaunchedFlag) _exit(FilesWriteAtomic(marker, args[2]));
        if (const char* url = std::getenv("ORVANTA_TEST_LAUNCH_URL")) _exit(LaunchURL(url) == kLaunchOK ? 0 : 1);
    }
} gLaunchChild;

} // namespace

TEST(Launch, TextsThatAreNoURLOpenNothing) {
    const char* bad[] = {
        "",
        "no scheme at all",
        "www.example.com",
        "mailto:support@example.com?subject=Orvanta&body=Anna Muster%0A", // blanks are not encoded
        "https://exa mple.com/",
        "://missing-scheme",
        "https://example.com/\xc3\xa4",
        "https://example.com/a\"b",
        "file:///tmp/a\nb",
    };
    for (const char* url : bad)
        EXPECT_EQ(LaunchURL(url), kLaunchBadURL) << url;
    TempFolder tmp;
    EXPECT_EQ(LaunchFile(tmp / "missing.pdf"), kLaunchBadURL);
    EXPECT_EQ(LaunchFile(""), kLaunchBadURL);
}

TEST(Launch, AValidURLReachesTheDesktopsApplicationForIt) {
    TempFolder tmp;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_EQ(FilesMakeFolder(tmp / "data/applications"), 0);
    ASSERT_EQ(FilesMakeFolder(tmp / "config"), 0);
    ASSERT_EQ(FilesWriteAtomic(tmp / "data/applications/orvanta-test-handler.desktop",
                               "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + self + " " +
                                   kLaunchedFlag + " %u\nMimeType=x-scheme-handler/orvanta-test;\nNoDisplay=true\n"),
              0);
    ASSERT_EQ(FilesWriteAtomic(tmp / "config/mimeapps.list",
                               "[Default Applications]\nx-scheme-handler/orvanta-test=orvanta-test-handler.desktop\n"),
              0);
    const std::string url = "orvanta-test://host/path?x=1&y=%20";
    std::string marker = tmp / "launched";
    ChildResult r = RunChild({self},
                             {{"ORVANTA_TEST_LAUNCH_URL", url},
                              {"ORVANTA_TEST_LAUNCH_MARKER", marker},
                              {"XDG_DATA_HOME", tmp / "data"},
                              {"XDG_DATA_DIRS", tmp / "data"},
                              {"XDG_CONFIG_HOME", tmp / "config"},
                              {"XDG_CONFIG_DIRS", tmp / "config"}},
                             std::chrono::seconds(30));
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.exitStatus, 0);
    // The application runs on its own after the launch; wait a bounded time for its mark.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!FilesExists(marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(marker), url);
}
