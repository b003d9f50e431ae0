// Starts a program with fork and exec (never through a shell) and waits for it with a time-out.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct ChildResult {
    bool started = false;  // fork and exec succeeded
    bool exited = false;   // ended by exit(), not by a signal
    int exitStatus = -1;   // exit status when exited
    int signal = 0;        // the signal that ended it otherwise
    bool timedOut = false; // killed after the time-out
};

// Runs `argv` (argv[0] is the program's path) with the current environment, where `extraEnv` sets or replaces
// variables and the names in `unsetEnv` are removed. Waits at most `timeout`; a child still running then is killed.
inline ChildResult RunChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv,
                            std::chrono::milliseconds timeout, const std::vector<std::string>& unsetEnv = {}) {
    ChildResult result;
    // Everything the child needs is built before fork: after fork only async-signal-safe calls are made.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        bool drop = extraEnv.count(name) > 0;
        for (const std::string& u : unsetEnv)
            drop = drop || u == name;
        if (!drop)
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : extraEnv)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopies = argv;
    for (std::string& s : argCopies)
        args.push_back(s.data());
    args.push_back(nullptr);

    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    pid_t pid = fork();
    if (pid < 0) {
        close(errPipe[0]);
        close(errPipe[1]);
        return result;
    }
    if (pid == 0) {
        execve(args[0], args.data(), envp.data());
        int err = errno;
        (void)!write(errPipe[1], &err, sizeof err);
        _exit(127);
    }
    close(errPipe[1]);
    int execErr = 0;
    result.started = read(errPipe[0], &execErr, sizeof execErr) != sizeof execErr;
    close(errPipe[0]);

    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, int(left.count()));
        } else {
            usleep(10000); // kernels without pidfd: look again shortly
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    if (WIFEXITED(status)) {
        result.exited = !result.timedOut;
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}
