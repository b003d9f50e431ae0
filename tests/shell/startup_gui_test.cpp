// Start-up and shut-down of the three programs: each starts, receives its first application event and quits cleanly.
// The programs run as separate processes with their event log switched on; every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/child_process_testutil.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

constexpr auto kTimeout = std::chrono::seconds(60);

const char* const kPrograms[] = {"orvanta-zarvo", "orvanta-dornel", "orvanta-fennik"};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The environment of a program under test: its own event log, no hand-over to another running instance, and
// configuration and data folders inside the test's temporary folder.
ChildOptions ProgramOptions(const TempFolder& tmp, const std::string& log, bool quitAfterFirstEvent) {
    ChildOptions options;
    options.env = {
        {"ORVANTA_EVENT_LOG", log},      {"ORVANTA_NON_UNIQUE", "1"},       {"XDG_CONFIG_HOME", tmp / "config"},
        {"XDG_DATA_HOME", tmp / "data"}, {"XDG_CACHE_HOME", tmp / "cache"}, {"NO_AT_BRIDGE", "1"},
        {"GSETTINGS_BACKEND", "memory"},
    };
    if (quitAfterFirstEvent)
        options.env["ORVANTA_QUIT_AFTER_EVENTS"] = "1";
    else
        options.unsetEnv.push_back("ORVANTA_QUIT_AFTER_EVENTS");
    options.workingFolder = tmp.Path();
    return options;
}

std::string ProgramPath(const char* name) {
    return std::string(TestBinaryDir()) + "/" + name;
}

// Waits until the file holds `text` somewhere, at most `timeout`.
bool WaitForText(const std::string& path, const std::string& text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

TEST(Startup, EachProgramReceivesItsFirstEventAndQuitsCleanly) {
    TempFolder tmp;
    // Files handed to the program are opened: real project packages, so that no alert waits for the user.
    const std::string sample = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
    for (const char* name : {"project.vrf", "page with blank.vrf", "print.vrf"})
        std::filesystem::copy(sample, tmp / name, std::filesystem::copy_options::recursive);
    // Printing a page file on its own is refused with a message that waits for the user, and a project package
    // opens the print dialog; a library is passed over silently, so the print cases hand libraries.
    FilesWriteAtomic(tmp / "print.vrl", "");
    FilesWriteAtomic(tmp / "other.vrl", "");
    // The single-page editions answer every file they are asked to open with a message that waits for the user: only
    // the fullest edition opens files here.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string log; // expected event log
        bool opens = false;
    } cases[] = {
        {"no arguments", {}, "open-application\nquit\n"},
        {"files by absolute and relative path",
         {tmp / "project.vrf", "page with blank.vrf"},
         "open-documents " + (tmp / "project.vrf") + " " + (tmp / "page with blank.vrf") + "\nquit\n",
         true},
        {"a file after --", {"--", "print.vrf"}, "open-documents " + (tmp / "print.vrf") + "\nquit\n", true},
        {"--print with files",
         {"--print", "print.vrl", tmp / "other.vrl"},
         "print-documents " + (tmp / "print.vrl") + " " + (tmp / "other.vrl") + "\nquit\n"},
        {"files before --print", {"print.vrl", "--print"}, "print-documents " + (tmp / "print.vrl") + "\nquit\n"},
    };
    for (const char* program : kPrograms) {
        for (const Case& c : cases) {
            if (c.opens && std::string(program) != "orvanta-zarvo") continue;
            std::string log = tmp / "events.log";
            FilesRemove(log);
            std::vector<std::string> argv = {ProgramPath(program)};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            ChildProcess child(argv, ProgramOptions(tmp, log, true));
            ASSERT_TRUE(child.Started()) << argv[0];
            ChildResult r = child.Wait(kTimeout);
            EXPECT_FALSE(r.timedOut) << program << ": " << c.what;
            EXPECT_TRUE(r.exited) << program << ": " << c.what << " (signal " << r.signal << ")";
            EXPECT_EQ(r.exitStatus, 0) << program << ": " << c.what;
            EXPECT_EQ(ReadFile(log), c.log) << program << ": " << c.what;
        }
    }
}

TEST(Startup, ATerminationRequestQuitsARunningProgramCleanly) {
    TempFolder tmp;
    for (const char* program : kPrograms) {
        std::string log = tmp / (std::string(program) + ".log");
        ChildProcess child({ProgramPath(program)}, ProgramOptions(tmp, log, false));
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(WaitForText(log, "open-application\n", kTimeout)) << program << " did not start";
        EXPECT_TRUE(child.Running()) << program << " must keep running without a quit request";
        child.Signal(SIGTERM);
        ChildResult r = child.Wait(kTimeout);
        EXPECT_TRUE(r.exited) << program << " (signal " << r.signal << ")";
        EXPECT_EQ(r.exitStatus, 0) << program;
        EXPECT_EQ(ReadFile(log), "open-application\nquit\n") << program;
    }
}

TEST(Startup, AnUnknownOptionFailsWithoutStartingTheProgram) {
    TempFolder tmp;
    std::string log = tmp / "events.log";
    ChildProcess child({ProgramPath("orvanta-zarvo"), "--no-such-option"}, ProgramOptions(tmp, log, true));
    ChildResult r = child.Wait(kTimeout);
    EXPECT_TRUE(r.exited);
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_FALSE(FilesExists(log)) << "no event may be delivered";
}

// With a session bus, a second start hands its files to the running program and ends; the files are resolved against
// the folder of the second start. The test runs its own bus so that no other program sees its messages.
TEST(Startup, ASecondStartHandsItsFilesToTheRunningProgram) {
    const std::string busDaemon = "/usr/bin/dbus-daemon";
    if (!FilesExists(busDaemon)) GTEST_SKIP() << "no message bus daemon installed";
    TempFolder tmp;
    ASSERT_EQ(FilesMakeFolder(tmp / "elsewhere"), 0);
    std::filesystem::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", tmp / "elsewhere/a.vrf",
                          std::filesystem::copy_options::recursive);
    // A library is printed without a dialog that would wait for the user.
    FilesWriteAtomic(tmp / "elsewhere/a.vrl", "");
    std::string socket = tmp / "bus";
    std::string address = "unix:path=" + socket;
    ChildProcess bus({busDaemon, "--session", "--nofork", "--nopidfile", "--address=" + address});
    ASSERT_TRUE(bus.Started());
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!FilesExists(socket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(FilesExists(socket)) << "the message bus did not start";

    std::string log = tmp / "events.log";
    ChildOptions options = ProgramOptions(tmp, log, false);
    options.env.erase("ORVANTA_NON_UNIQUE");
    options.unsetEnv.push_back("ORVANTA_NON_UNIQUE");
    options.env["DBUS_SESSION_BUS_ADDRESS"] = address;
    ChildProcess first({ProgramPath("orvanta-zarvo")}, options);
    ASSERT_TRUE(WaitForText(log, "open-application\n", kTimeout));

    ChildOptions second = options;
    second.env["ORVANTA_EVENT_LOG"] = tmp / "second.log";
    second.workingFolder = tmp / "elsewhere";
    ChildResult r = ChildProcess({ProgramPath("orvanta-zarvo"), "a.vrf"}, second).Wait(kTimeout);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitStatus, 0);
    std::string opened = "open-documents " + (tmp / "elsewhere/a.vrf") + "\n";
    EXPECT_TRUE(WaitForText(log, opened, kTimeout));
    r = ChildProcess({ProgramPath("orvanta-zarvo"), "--print", "a.vrl"}, second).Wait(kTimeout);
    EXPECT_EQ(r.exitStatus, 0);
    std::string printed = "print-documents " + (tmp / "elsewhere/a.vrl") + "\n";
    EXPECT_TRUE(WaitForText(log, printed, kTimeout));
    EXPECT_FALSE(FilesExists(tmp / "second.log")) << "the second start must not handle events itself";

    // Another edition is another program: it does not hand its files to this one (a library to print is passed
    // over without a message).
    r = ChildProcess({ProgramPath("orvanta-fennik"), "--print", "a.vrl"},
                     [&] {
                         ChildOptions o = second;
                         o.env["ORVANTA_QUIT_AFTER_EVENTS"] = "1";
                         return o;
                     }())
            .Wait(kTimeout);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ReadFile(tmp / "second.log"), printed + "quit\n");

    first.Signal(SIGTERM);
    r = first.Wait(kTimeout);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ReadFile(log), "open-application\n" + opened + printed + "quit\n");
    bus.Signal(SIGTERM);
    bus.Wait(kTimeout);
}
