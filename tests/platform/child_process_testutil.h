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

struct ChildOptions {
    std::map<std::string, std::string> env; // variables set or replaced
    std::vector<std::string> unsetEnv;      // variables removed
    std::string workingFolder;              // empty: the current folder
    std::string stdoutPath, stderrPath;     // files that take the child's output; empty: the caller's
};

// A started child; Wait() must be called once to reap it.
class ChildProcess {
public:
    // Starts `argv` (argv[0] is the program's path) with the current environment changed as the options say.
    ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {}) {
        // Everything the child needs is built before fork: after fork only async-signal-safe calls are made.
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            std::string name = entry.substr(0, entry.find('='));
            bool drop = options.env.count(name) > 0;
            for (const std::string& u : options.unsetEnv)
                drop = drop || u == name;
            if (!drop) envStrings.push_back(entry);
        }
        for (const auto& [name, value] : options.env)
            envStrings.push_back(name + "=" + value);
        std::vector<char*> envp, args;
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> argCopies = argv;
        for (std::string& s : argCopies)
            args.push_back(s.data());
        args.push_back(nullptr);
        const char* folder = options.workingFolder.empty() ? nullptr : options.workingFolder.c_str();
        const char* outPath = options.stdoutPath.empty() ? nullptr : options.stdoutPath.c_str();
        const char* errPath = options.stderrPath.empty() ? nullptr : options.stderrPath.c_str();

        int errPipe[2];
        if (pipe2(errPipe, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ < 0) {
            close(errPipe[0]);
            close(errPipe[1]);
            return;
        }
        if (pid_ == 0) {
            auto redirect = [](const char* path, int fd) {
                if (!path) return true;
                int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                return file >= 0 && dup2(file, fd) == fd;
            };
            bool redirected = redirect(outPath, 1) && redirect(errPath, 2);
            if (redirected && (!folder || chdir(folder) == 0)) execve(args[0], args.data(), envp.data());
            int err = errno;
            (void)!write(errPipe[1], &err, sizeof err);
            _exit(127);
        }
        close(errPipe[1]);
        int execErr = 0;
        started_ = read(errPipe[0], &execErr, sizeof execErr) != sizeof execErr;
        close(errPipe[0]);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) Wait(std::chrono::milliseconds(0));
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Started() const { return started_; }
    bool Running() const { return pid_ > 0 && !reaped_ && kill(pid_, 0) == 0; }
    void Signal(int sig) {
        if (pid_ > 0 && !reaped_) kill(pid_, sig);
    }

    // Waits at most `timeout` for the child to end; a child still running then is killed.
    ChildResult Wait(std::chrono::milliseconds timeout) {
        ChildResult result;
        result.started = started_;
        if (pid_ <= 0 || reaped_) return result;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        int pidfd = int(syscall(SYS_pidfd_open, pid_, 0));
        for (;;) {
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) break;
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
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
        if (pidfd >= 0) close(pidfd);
        reaped_ = true;
        if (WIFEXITED(status)) {
            result.exited = !result.timedOut;
            result.exitStatus = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal = WTERMSIG(status);
        }
        return result;
    }

private:
    pid_t pid_ = -1;
    bool started_ = false;
    bool reaped_ = false;
};

// Starts a program and waits for it: at most `timeout`, then it is killed.
inline ChildResult RunChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                            std::chrono::milliseconds timeout) {
    ChildOptions options;
    options.env = env;
    ChildProcess child(argv, options);
    return child.Wait(timeout);
}
